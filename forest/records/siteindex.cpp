/*
 * Converts and checks the site index of a species row, and derives a few codes and numbers for
 * storeys, areas and stand groups. The species code gives a growth type, and this type or the code
 * itself selects the curves and tables. FBON_A holds the absolute index; the relative class is
 * either computed from it or converted into it on writing. Setters compare before they store, so
 * the forest change clock moves only on a real change. The column routines at the end pass by-name
 * access on to these functions.
 */
#include "forest/records/siteindex.h"

#include "forest/codes/codelistlookup.h"
#include "forest/codes/codenorm.h"
#include "forest/codes/derivations.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/changeclock.h"
#include "forest/mensuration/growthcurves.h"
#include "forest/mensuration/species.h"
#include "forest/records/codetexts.h"

#include <cmath>

namespace {

QString Code(TDrevina* d) { return d->DR_ZKR(); }

int GrowthType(TDrevina* d) { return GetGrowthSpeciesType(Code(d)); }

// A species outside a storey counts as age 0, and the site index lookups then run with that age.
qint32 StoreyAge(TDrevina* d)
{
    TEtaz* e = d->OwnerEtaz();
    return e ? e->m_c.FVEK : 0;
}

void StoreInt(qint32& field, qint32 v)
{
    if (field == v) return;
    field = v;
    NoteForestChange();
}

// The integer a looked-up text holds (blanks removed, "0" when nothing is
// left); -1 for a failure marker or what is no number.
qint32 LookedUpNumber(const QString& text)
{
    if (text.startsWith(QLatin1Char('*'))) return -1;
    const QString t = RemoveSpacesOrZero(text);
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n : -1;
}

// Both ends belong to the range.
struct TSiteRange {
    int low, high;
};
// Indexed by growth type 0 to 12; BON_AvPoradku handles other types before it reads here.
const TSiteRange kRanges[13] = {
    {14, 38},
    {12, 34},
    {14, 40},
    {18, 40},
    {12, 34},
    {16, 38},
    {18, 34},
    {12, 30},
    {16, 30},
    {16, 30},
    {10, 22},
    {10, 24},
    {26, 40},
};

}  // namespace

// Values 1 to 9 are taken as a relative class and converted; others are stored as they are, so 28
// stays 28.
void SetBON_A(TDrevina* d, qint32 v)
{
    if (v >= 1 && v <= 9) {
        SetBON_RVyhl(d, v);
        return;
    }
    StoreInt(d->m_c.FBON_A, v);
}

// A class outside 0 to 9, or a code of five or more characters, stores 0 and so clears the
// previous index.
void SetBON_RVyhl(TDrevina* d, qint32 v)
{
    qint32 a = 0;
    if (v >= 0 && v <= 9 && Code(d).size() < 5) a = RoundHalfEven(RelToAbsSiteIndex(GrowthType(d), v));
    StoreInt(d->m_c.FBON_A, a);
}

// Computed from the absolute index, not read from FBON_R. Indices 10 and 50 are still converted;
// anything beyond them gives 0.
qint32 BON_RVyhl(TDrevina* d)
{
    const int type = GrowthType(d);
    const qint32 a = d->m_c.FBON_A;
    if (type == 13 || type == 14 || a < 10 || a > 50 || Code(d).size() >= 5) return 0;
    return RoundHalfEven(AbsToRelSiteClass(type, a));
}

// Unlike BON_RVyhl this also depends on the storey's age.
qint32 BON_R(TDrevina* d) { return GetRelSiteClassFromTable(Code(d), StoreyAge(d), d->m_c.FBON_A); }

// For type 0 the even values 14 to 38 pass, while 27 and 40 fail. Types 13 and 14 accept only 0.
bool BON_AvPoradku(TDrevina* d)
{
    const qint32 a = d->m_c.FBON_A;
    if (a % 2 != 0) return false;
    int type = GrowthType(d);
    if (type == 14) type = 13;
    if (type == 13) return a == 0;
    // Keeps the type within the bounds of kRanges.
    if (type < 0 || type > 12) return false;
    return a >= kRanges[type].low && a <= kRanges[type].high;
}

qint32 BON_AVypoctena(TDrevina* d)
{
    double deviation = 0;
    return FindSiteIndexFromAgeHeight(Code(d), StoreyAge(d), d->m_c.FVYSKA, deviation);
}

bool VyskaAVekVPoradku(TDrevina* d)
{
    double deviation = 0;
    FindSiteIndexFromAgeHeight(Code(d), StoreyAge(d), d->m_c.FVYSKA, deviation);
    // A NaN deviation is accepted explicitly, since comparing it with 2 would be false. A
    // deviation of exactly 2 fails.
    return std::isnan(deviation) || deviation < 2;
}

QString BON_A_XML(TDrevina* d) { return d->m_c.FBON_A == 0 ? QString() : QString::number(d->m_c.FBON_A); }
// Stores directly, so a value from 1 to 9 is not converted as SetBON_A would do.
void SetBON_A_XML(TDrevina* d, const QString& text) { StoreInt(d->m_c.FBON_A, DigitsToIntSafe(text)); }
QString BON_R_XML(TDrevina* d) { return d->m_c.FBON_R == 0 ? QString() : QString::number(d->m_c.FBON_R); }
void SetBON_R_XML(TDrevina* d, const QString& text) { StoreInt(d->m_c.FBON_R, DigitsToIntSafe(text)); }

double StihlKoef(TDrevina* d)
{
    // The casts keep fractions: 24 over 30 gives 0.8. A zero or negative divisor gives 1.0.
    return d->m_c.FTLOUSTKA > 0 ? double(d->m_c.FVYSKA) / double(d->m_c.FTLOUSTKA) : 1.0;
}

qint32 drevTaxTab(TDrevina* d) { return GrowthType(d); }

void SetIMISE(TDrevina* d, const QString& v)
{
    // Rewritten before the comparison, so writing 0/1 over a stored 01 is no change.
    const QString stored = RemoveSpaces(v) == QLatin1String("0/1") ? QStringLiteral("01") : v;
    if (d->Texts().Get(TDrevina_FIMISE) == stored) return;
    d->Texts().Set(TDrevina_FIMISE, stored);
    NoteForestChange();
}

// Rounds up to whole tens: 60 gives 6, 61 gives 7 and 0 gives 0.
qint32 VekovyStupen(TEtaz* e) { return (e->m_c.FVEK + 9) / 10; }

QString EtazPodleVeku(TEtaz* e)
{
    return NormalizeEtazMarkCopy(QString::number(VekovyStupen(e)) + KeepLetters(e->ETAZ()));
}

QString M_Z_ZASOBY_nazev(TEtaz* e)
{
    return RecordCodeText(e, TCodeList::TB_ZJZ, QStringLiteral("Kod"), QString::number(e->m_c.FM_Z_ZASOBY),
        QStringLiteral("POPIS"));
}

QString CHS(TLesniPlosnyPrvek* p)
{
    const QString t = QString::number(p->m_cPlosny.FCIL_HS);
    // Pads a single digit, so 5 becomes 05.
    return t.size() == 1 ? QStringLiteral("0") + t : t;
}

QString DAN_Vypoctena(TPorostniSkupina* g)
{
    TPorost* p = g->OwnerPorost();
    if (!p) return QStringLiteral("N");
    const QString pasOhr = p->Texts().Get(TPorost_FPAS_OHR);
    if (pasOhr == QLatin1String("A") || pasOhr == QLatin1String("B")) return QStringLiteral("A");
    const QString cats = RemoveSpaces(p->Kategorie1Mn()->KategorieVcetnePrekryvu());
    // Only the exact text 10 is excluded; 10 together with another category still gives A.
    return (!cats.isEmpty() && cats != QLatin1String("10")) ? QStringLiteral("A") : QStringLiteral("N");
}

qint32 CisloEtazeZOznaceni(const QString& mark)
{
    // Cut before blanks are removed: "12a" gives 12, a blank mark 0, and "1a" fails with -2.
    const QString t = RemoveSpacesOrZero(RemoveSpaces(mark.left(2)));
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n : -2;
}

qint32 CisloDreviny(TElement* record, const QString& code)
{
    bool available = true;
    const QString text = RecordCodeText(
        record, TCodeList::TB_DrevCis, QStringLiteral("CKOD"), code, QStringLiteral("NKOD"), &available);
    // An unavailable code list gives -1 whatever text came back.
    return available ? LookedUpNumber(text) : -1;
}

qint32 ZasobaTypuLesa(TMujTFDQueryTTable table, const QString& key)
{
    if (!table) return -1;
    try {
        // Exceptions from the lookup end as -1, the same result as a null table; an empty entry
        // gives 0.
        return LookedUpNumber(
            LookupCodeListText(table, QStringLiteral("TVL"), key, QStringLiteral("ZASOBA")));
    } catch (...) {
        return -1;
    }
}

// ---- column routines ----

void WriteBON_A(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetBON_A(static_cast<TDrevina*>(record), qint32(PropValueOrdinal(value)));
}
TPropValue ReadBON_RVyhl(TElement* record, const TColumnDef&)
{
    return TPropValue(qint64(BON_RVyhl(static_cast<TDrevina*>(record))));
}
void WriteBON_RVyhl(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetBON_RVyhl(static_cast<TDrevina*>(record), qint32(PropValueOrdinal(value)));
}
TPropValue ReadBON_R(TElement* record, const TColumnDef&)
{
    return TPropValue(qint64(BON_R(static_cast<TDrevina*>(record))));
}
TPropValue ReadBON_A_XML(TElement* record, const TColumnDef&)
{
    return TPropValue(BON_A_XML(static_cast<TDrevina*>(record)));
}
void WriteBON_A_XML(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetBON_A_XML(static_cast<TDrevina*>(record), PropValueString(value));
}
TPropValue ReadBON_R_XML(TElement* record, const TColumnDef&)
{
    return TPropValue(BON_R_XML(static_cast<TDrevina*>(record)));
}
void WriteBON_R_XML(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetBON_R_XML(static_cast<TDrevina*>(record), PropValueString(value));
}
void WriteIMISE(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetIMISE(static_cast<TDrevina*>(record), PropValueString(value));
}
TPropValue ReadCHS(TElement* record, const TColumnDef&)
{
    // Checked cast: a record of another type reads as empty text.
    auto* p = dynamic_cast<TLesniPlosnyPrvek*>(record);
    return TPropValue(p ? CHS(p) : QString());
}
