/*
 * Looks up bitmap symbols by code among the children of a set and remembers the last one found.
 * DoFindCode searches and stores a handle, which ActualSymbol turns back into a symbol, so by name
 * a write to FindCode is followed by a read of ActualSymbol. Children of other classes are passed
 * over.
 */
#include "gis/views/symbolz.h"

#include "core/model/registry.h"

namespace {
const char* const kUnit = "e_SymbolZ";
}  // namespace

// ---------------------------------------------------------------- TKavra_BMSymbol

KAVRA_IMPLEMENT(TKavra_BMSymbol, kUnit)

void TKavra_BMSymbol::DescribeClass(TClassBuilder<TKavra_BMSymbol>& b)
{
    using S = TKavra_BMSymbol;
    b.prop(
        "code", [](S* s) { return s->code; }, [](S* s, qint32 v) { s->code = v; });
    b.prop(
        "FileName", [](S* s) { return s->FileName; }, [](S* s, const QString& v) { s->FileName = v; });
    b.prop(
        "Width", [](S* s) { return s->Width; }, [](S* s, qint32 v) { s->Width = v; });
    b.prop(
        "Height", [](S* s) { return s->Height; }, [](S* s, qint32 v) { s->Height = v; });
    b.prop(
        "X", [](S* s) { return s->X; }, [](S* s, qint32 v) { s->X = v; });
    b.prop(
        "Y", [](S* s) { return s->Y; }, [](S* s, qint32 v) { s->Y = v; });
    b.prop(
        "Comment", [](S* s) { return s->Comment; }, [](S* s, const QString& v) { s->Comment = v; });
}

// Built from the fields at each call, so it follows later changes to them.
QString TKavra_BMSymbol::GetName() const { return QString::number(code) + QStringLiteral(" - ") + FileName; }

// ---------------------------------------------------------------- TKavra_SymbolZ

KAVRA_IMPLEMENT(TKavra_SymbolZ, kUnit)

void TKavra_SymbolZ::DescribeClass(TClassBuilder<TKavra_SymbolZ>& b)
{
    b.readOnly("ActualSymbol", &TKavra_SymbolZ::ActualSymbol).never();
    b.writeOnly("FindCode", &TKavra_SymbolZ::SetFindCode).never();
}

TKavra_BMSymbol* TKavra_SymbolZ::GetSymbolZ(int index)
{
    if (index < 0 || index >= Count()) return nullptr;
    return dynamic_cast<TKavra_BMSymbol*>(Get(index));
}

TKavra_BMSymbol* TKavra_SymbolZ::ActualSymbol() const
{
    return dynamic_cast<TKavra_BMSymbol*>(ElementFromHandle(m_actual));
}

TKavra_BMSymbol* TKavra_SymbolZ::DoFindCode(qint32 aCode)
{
    // The code is compared again because it can change through its property after the symbol was
    // found.
    if (TKavra_BMSymbol* actual = ActualSymbol(); actual && actual->code == aCode) return actual;
    // Cleared before the search, so a code without a symbol does not leave the previous one as
    // actual. Among symbols with the same code the first child wins.
    m_actual = 0;
    for (int i = 0; i < Count(); ++i) {
        auto* symbol = dynamic_cast<TKavra_BMSymbol*>(Get(i));
        if (symbol && symbol->code == aCode) {
            m_actual = ElementHandle(symbol);
            return symbol;
        }
    }
    return nullptr;
}

void RegisterSymbolZClasses()
{
    RegisterKavraClass<TKavra_SymbolZ>();
    RegisterKavraClass<TKavra_BMSymbol>();
}
