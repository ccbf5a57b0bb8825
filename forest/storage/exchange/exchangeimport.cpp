#include "forest/storage/exchange/exchangeimport.h"

#include "core/values/values.h"
#include "forest/codes/czechtext.h"
#include "forest/codes/text.h"
#include "forest/element/columns.h"
#include "forest/records/records.h"
#include "forest/storage/exchange/exchangedata.h"

#include <QHash>

const char* const kUnit = "ExchangeImport";
KAVRA_IMPLEMENT(TImportStandardPP_FST, kUnit)

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The columns the import knows. The names are those of the file header.
enum TCol { cLHC_KOD, cLHC_NAZ, cLHP_T, cHDR_L, cHDR_I, cMVYCH_DO40, cNone };

const QHash<QString, TCol>& Columns()
{
    static const QHash<QString, TCol> table = [] {
        QHash<QString, TCol> t;
        auto add = [&t](TCol c, std::initializer_list<const char*> names) {
            for (const char* n : names) t.insert(QString::fromLatin1(n), c);
        };
        add(cLHC_KOD, {"LHC_KOD"});
        add(cLHC_NAZ, {"LHC_NAZ"});
        add(cLHP_T,
            {"LHP_OD", "LHP_DO", "LHP_Z_OD", "LHP_Z_DO", "LHP_Z_TAX", "LHP_TAX", "LHP_LIC", "LHP_Z_LIC"});
        add(cHDR_L, {"ETAT_TV", "ETAT_TO", "ETAT_TVYB"});
        add(cHDR_I, {"TEZ_PROC", "NOR_PAS", "LHC_PN_PRO", "LHC_IND", "LHC_MAX"});
        add(cMVYCH_DO40, {"MVYCH_DO40"});
        return t;
    }();
    return table;
}

// ---- conversions -----------------------------------------------------------------------

QString A(const QString& v) { return RemoveSpacesOrZero(v); }

qint64 I(const QString& column, const QString& v)
{
    const QString a = A(v);
    bool ok = false;
    const qint64 n = a.toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX)
        throw Exception(U("Hodnota \"%1\" sloupce %2 není celé číslo.").arg(v, column));
    return n;
}

qint64 L(const QString& v) { return DigitsToIntSafe(A(v)); }

double F(const QString& v) { return TextToFloat(A(v)); }

QString C(const QString& v) { return ConvertCP852ToAnsi(v); }

// Stores the value of the record's property: through the property's write
// routine (rule) or as the stored value. A property the record does not
// have is passed over.
void Store(TElement* r, const QString& property, const TPropValue& v, bool rule)
{
    if (!r) return;
    // The column of a class and name, looked up once (rows repeat them).
    thread_local QHash<QPair<const void*, QString>, const TColumnDef*> columns;
    const QPair<const void*, QString> key(&r->ClassType(), property);
    auto it = columns.constFind(key);
    if (it == columns.constEnd())
        it = columns.insert(key, FindColumn(&r->ClassType(), property.toLatin1().constData()));
    if (const TColumnDef* c = it.value()) {
        if (rule || !c->field)
            WriteColumnValue(r, c, v);
        else
            SetColumnRaw(r, *TableOfColumn(c), *c, v);
        return;
    }
    if (!r->HasPropertyByName(property)) return;
    if (const auto* s = std::get_if<QString>(&v))
        r->SetPropertyStringByName(property, *s);
    else if (const auto* d = std::get_if<double>(&v))
        r->SetPropertyFloatByName(property, *d);
    else if (const auto* i = std::get_if<qint64>(&v))
        r->SetPropertyLongIntByName(property, qint32(*i));
}
void StoreText(TElement* r, const QString& p, const QString& v, bool rule = false)
{
    Store(r, p, TPropValue(v), rule);
}
void StoreInt(TElement* r, const QString& p, qint64 v, bool rule = false)
{
    Store(r, p, TPropValue(v), rule);
}
void StoreFloat(TElement* r, const QString& p, double v, bool rule = false)
{
    Store(r, p, TPropValue(v), rule);
}

}  // namespace

void TImportStandardPP_FST::Process(TElement* element)
{
    auto* value = dynamic_cast<TStringElement*>(element);
    if (!value) return;
    const QString& name = element->GetName();
    // The reader keeps the names upper-cased already.
    bool upper = true;
    for (QChar ch : name)
        if (ch.isLower()) {
            upper = false;
            break;
        }
    Apply(upper ? name : name.toUpper(), value->GetAsString());
}

void TImportStandardPP_FST::ApplyPass(TPrenasecZeStandarduData& reader, bool nastavuj)
{
    Nastavuj = nastavuj;
    Oddelovac = reader.OddelovacMeziNasobnymiHodnotami;
    if (!LesniCelek) return;
    // The same as the walk over NosicHlavicka (Process for each value in
    // header order), with each header name looked up once per reader.
    TStringListElement* header = reader.NosicHlavicka();
    if (m_header != header || int(m_columns.size()) != reader.PocetHodnotHlavicky) {
        m_header = header;
        m_columns.clear();
        for (int i = 0; i < reader.PocetHodnotHlavicky; ++i) {
            const QString name = header->GetNameAtIndex(i).toUpper();
            const auto it = Columns().constFind(name);
            m_columns.push_back({it == Columns().constEnd() ? int(cNone) : int(it.value()), name});
        }
    }
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const auto& [col, name] = m_columns[size_t(i)];
        if (col == cNone) continue;
        if (Nastavuj) KeyPass(col, name, reader.Hodnota(i));
    }
}

void TImportStandardPP_FST::ApplyRow(TPrenasecZeStandarduData& reader)
{
    ApplyPass(reader, true);
    ApplyPass(reader, false);
}

void TImportStandardPP_FST::Apply(const QString& column, const QString& value)
{
    if (!LesniCelek) return;
    const auto it = Columns().constFind(column);
    if (it == Columns().constEnd()) return;
    if (Nastavuj) KeyPass(it.value(), column, value);
}

void TImportStandardPP_FST::KeyPass(int col, const QString& name, const QString& v)
{
    TLHC* lhc = LesniCelek;
    switch (col) {
    case cLHC_KOD:
        StoreInt(lhc, QStringLiteral("LHC_KOD"), L(v));
        StoreText(lhc, QStringLiteral("PUVOD_DAT"), PUVOD_DAT_PP);
        return;
    case cLHC_NAZ:
        StoreText(lhc, QStringLiteral("LHC_NAZ"), C(v));
        return;
    case cLHP_T:
        StoreText(lhc, name, v);
        return;
    case cHDR_L:
        StoreInt(lhc, name, L(v));
        return;
    case cHDR_I:
        StoreInt(lhc, name, I(name, v));
        return;
    case cMVYCH_DO40:
        StoreFloat(lhc, name, F(v));
        return;
    default:
        return;
    }
}
