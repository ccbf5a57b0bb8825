/*
 * Answers elements from tables whose entries are written as text. Each text given to NextItem, and
 * each line of the file given to FileName, is split at a comma and added to the table as a child
 * element. A condition row is compiled once, when its text is set; a run of the condition table
 * then binds the Input to the compiled parts as parameter 0 and evaluates them. The answer stays
 * in the table's Result, so it must be read before the next DoIt replaces it.
 */
#include "gis/render/general/interprettables.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "core/values/fileentities.h"
#include "core/values/values.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"

namespace {

const char* const kUnit = "T_itable";

// Only the first character counts, and only 0 to 9: "-5" and ".5" are no constants and go to the
// expression compiler.
bool StartsWithDigit(const QString& text)
{
    return !text.isEmpty() && text.front() >= QLatin1Char('0') && text.front() <= QLatin1Char('9');
}

}  // namespace

// ---------------------------------------------------------------- rows

KAVRA_IMPLEMENT(TITItem, kUnit)

TITItem::TITItem() = default;
TITItem::~TITItem() = default;

void TITItem::DescribeClass(TClassBuilder<TITItem>& b)
{
    b.prop(
        "Result", [](TITItem* e) { return e->Result; }, [](TITItem* e, const QString& v) { e->Result = v; });
    b.prop(
        "Text", [](TITItem* e) { return e->Text(); }, [](TITItem* e, const QString& v) { e->SetText(v); });
}

void TITItem::SetText(const QString& text)
{
    QString condition, result;
    if (!SplitAtChar(text, QLatin1Char(','), condition, result)) return;
    // An expression left over from an earlier text would win over a new constant, because Answer
    // looks at Result only when there is no expression.
    m_condition.reset();
    m_expression.reset();
    try {
        m_condition.reset(CreateCondition(condition));
    } catch (const std::exception&) {
        m_condition.reset();
    }
    // A leading digit settles it for the whole text: "2 * Color" is kept as that very text, while
    // "Color * 2" is compiled and computed.
    if (StartsWithDigit(result)) {
        Result = result;
    } else {
        try {
            std::unique_ptr<TExpressionCreator> creator(new TExpressionCreator());
            creator->SetCommand(result);
            creator->DoIt();
            // An output that is no TOperator casts to null, which leaves the row without an
            // expression just as a raised error does.
            m_expression.reset(dynamic_cast<TOperator*>(creator->Output()));
        } catch (const std::exception&) {
            m_expression.reset();
        }
    }
    SetName(text);
}

bool TITItem::Matches(TElement* element)
{
    if (!m_condition) return false;
    m_condition->SetParamItem(0, element);
    return m_condition->IsTrue();
}

void TITItem::Answer(TElement* element, QString& result)
{
    if (!m_expression) {
        result = Result;
        return;
    }
    m_expression->SetParamItem(0, element);
    try {
        m_expression->DoIt();
        // Without a value the caller's text stands; TInterpretTable::DoIt has put ElseValue there
        // beforehand.
        if (TTypeElement* v = m_expression->Value()) result = v->GetAsString();
    } catch (...) {
        // The data of the run is dropped on the failing path too, before the exception goes on to
        // the table's caller.
        m_expression->CleanData();
        throw;
    }
    m_expression->CleanData();
}

// ---------------------------------------------------------------- simple table

KAVRA_IMPLEMENT(TSimpleInterpretTable, kUnit)

void TSimpleInterpretTable::DescribeClass(TClassBuilder<TSimpleInterpretTable>& b)
{
    using E = TSimpleInterpretTable;
    b.prop(
        "PropertyName", [](E* e) { return e->PropertyName; },
        [](E* e, const QString& v) { e->PropertyName = v; });
    b.prop(
        "ElseValue", [](E* e) { return e->ElseValue; }, [](E* e, const QString& v) { e->ElseValue = v; });
    b.writeOnly("NextItem", [](E* e, const QString& v) { e->SetNextItem(v); }).never();
}

void TSimpleInterpretTable::SetNextItem(const QString& text)
{
    QString key, value;
    if (!SplitAtChar(text, QLatin1Char(','), key, value)) return;
    auto* item = new TStringElement();
    item->SetName(key);
    item->SetAsString(value);
    AddElement(item);
}

void TSimpleInterpretTable::DoIt()
{
    if (PropertyName.isEmpty()) return;
    Result = ElseValue;
    TElement* input = Input();
    if (!input) return;
    const QString key = input->GetPropertyStringByName(PropertyName);
    // Result already holds ElseValue, so a key without an item needs no branch of its own.
    if (auto* item = dynamic_cast<TTypeElement*>(FindElementName(key))) Result = item->GetAsString();
}

// ---------------------------------------------------------------- condition table

KAVRA_IMPLEMENT(TInterpretTable, kUnit)

void TInterpretTable::DescribeClass(TClassBuilder<TInterpretTable>& b)
{
    using E = TInterpretTable;
    b.prop(
        "FileName", [](E* e) { return e->FileName(); }, [](E* e, const QString& v) { e->SetFileName(v); });
    b.prop(
        "ElseValue", [](E* e) { return e->ElseValue; }, [](E* e, const QString& v) { e->ElseValue = v; });
    b.writeOnly("NextItem", [](E* e, const QString& v) { e->SetNextItem(v); }).never();
}

void TInterpretTable::SetFileName(const QString& name)
{
    m_fileName = name;
    if (!TextFileExists(name)) return;
    QStringList lines;
    try {
        // All lines are read before the first row is made, so a read error cannot leave half a
        // file in the table. Rows already present stay, and new ones follow them.
        lines = ReadTextFileLines(name);
    } catch (const std::exception& e) {
        PostTextMsg(tm_AddToProtocol, QString::fromUtf8(e.what()));
        return;
    }
    for (const QString& line : lines) SetNextItem(line);
}

TITItem* TInterpretTable::SetNextItem(const QString& text)
{
    auto* row = new TITItem();
    row->SetText(text);
    // The row is added even when its text was refused, so Count follows the number of texts
    // written.
    AddElement(row);
    return row;
}

void TInterpretTable::DoIt()
{
    Result = ElseValue;
    TElement* input = Input();
    for (int i = 0; i < Count(); ++i) {
        auto* row = dynamic_cast<TITItem*>(Get(i));
        if (!row || !row->Matches(input)) continue;
        row->Answer(input, Result);
        // The first match ends the search even if its expression gave no value; later rows are not
        // tried.
        return;
    }
}

void RegisterInterpretTableClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TITItem>();
    RegisterKavraClass<TSimpleInterpretTable>();
    RegisterKavraClass<TInterpretTable>();
}
