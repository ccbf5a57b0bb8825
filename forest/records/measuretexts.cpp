/*
 * Reads the raw measure fields of a storey and its group, turns them into exchange,
 * management-book, care-plan and display forms, and takes written values back. The free functions
 * hold the rules; the column routines at the end cast the record, find the cell or convert the
 * property value, and pass it on. Setters that change a field here compare first, so an equal
 * value raises no NoteForestChange. The P0135 functions pick their area through the group's SRAFA,
 * so that code has to be in place before an area is written or added.
 */
#include "forest/records/measuretexts.h"

#include "core/text/textutils.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/changeclock.h"
#include "forest/records/codetexts.h"
#include "forest/records/regeneration.h"
#include "forest/records/storeyareas.h"
#include "forest/records/totals.h"

#include <QSet>

#include <cmath>
#include <cstring>

namespace {

QString Stored(TEtaz* e, quint16 cell) { return e->Texts().Get(cell); }

void StoreText(TEtaz* e, quint16 cell, const QString& v)
{
    // The comparison is exact: storing "2" over "2" signals nothing, while " 2" over "2" counts as
    // a change.
    if (e->Texts().Get(cell) == v) return;
    e->Texts().Set(cell, v);
    NoteForestChange();
}

// The urgency field a derived column reads: the name's stem before the
// form's suffix ("TO_NAL_XML" -> TO_NAL).
int UrgencyCell(const char* name)
{
    // The lengths leave out the suffix, so PRO_NAL_XML, PRO_NAL_HOSP and PRO_NAL_nazev share one
    // cell. No stem is the start of another, so the order of the tests is free. Callers must check
    // for -1 before using the result as a cell.
    if (std::strncmp(name, "PRO_NAL", 7) == 0) return TEtaz_FPRO_NAL;
    if (std::strncmp(name, "TVYB_NAL", 8) == 0) return TEtaz_FTVYB_NAL;
    if (std::strncmp(name, "TV_NAL", 6) == 0) return TEtaz_FTV_NAL;
    if (std::strncmp(name, "TO_NAL", 6) == 0) return TEtaz_FTO_NAL;
    return -1;
}

// A number as the afforestation-area texts read it: as written, else with
// the first "." and "," swapped, else 0.
double AreaNumber(const QString& text)
{
    const QString t = RemoveSpaces(text);
    bool ok = false;
    double v = t.toDouble(&ok);
    if (ok) return v;
    QString swapped = t;
    // Both positions are taken before a character is replaced. Otherwise the comma just written in
    // place of the point could be found as the first comma and turned back.
    const int dot = swapped.indexOf(QLatin1Char('.'));
    const int comma = swapped.indexOf(QLatin1Char(','));
    if (dot >= 0) swapped[dot] = QLatin1Char(',');
    if (comma >= 0) swapped[comma] = QLatin1Char('.');
    v = swapped.toDouble(&ok);
    return ok ? v : 0.0;
}

// Later dashes stay in the text. A name that ends at its first dash gives an empty text.
QString AfterFirstDash(const QString& name)
{
    const int at = name.indexOf(QLatin1Char('-'));
    return at < 0 ? name : name.mid(at + 1);
}

// Only the ends of the key are trimmed; a caller whose key may hold inner blanks, such as
// TO_DUVOD, has to remove them beforehand.
QString MeasureCodeText(TEtaz* e, TCodeList list, const QString& key)
{
    return RecordCodeText(e, list, QStringLiteral("Kod"), key.trimmed(), QStringLiteral("POPIS"));
}

int SpeciesCount(TEtaz* e) { return e->DrevinaMN()->Count(); }

// Which P0135 area of the group its hatch code chooses; none for other codes.
double* P0135Area(TPorostniSkupina* g)
{
    // The result points into the group's own record, so it must not outlive the group, and it
    // names the right field only while SRAFA stays the same. The code sets share no number, so the
    // order of the tests does not matter.
    TPorostniSkupinaCols& c = g->m_c;
    const qint32 s = c.FSRAFA;
    static const QSet<qint32> toCodes = {1, 31002, 31003, 31005, 31020, 31030, 31050, 31051, 31052, 31053,
        31054, 31102, 31103, 31105, 31107, 31112, 31113, 31114, 31115, 31202, 31203, 31205};
    static const QSet<qint32> tvCodes = {31006, 31106, 31109};
    static const QSet<qint32> proCodes = {31004, 31014, 31041, 31104, 31110};
    static const QSet<qint32> domCodes = {31108, 31320, 31330, 31350};
    if (toCodes.contains(s)) return &c.FTO_P_P0135;
    if (tvCodes.contains(s)) return &c.FTV_P_P0135;
    if (proCodes.contains(s)) return &c.FPRO_P_P0135;
    if (s == 31046) return &c.FTV_PRO_P_P0135;
    if (domCodes.contains(s)) return &c.FPomRek_DomVyst_P0135;
    return nullptr;
}

// Expects n of at least 1, since zero and negatives would fall into the "few" form; the callers
// return an empty text for them first. The text for one carries its own "1", the others get the
// number put in front: 4 takes few, 5 takes many.
QString CountInWords(qint32 n, const char* one, const char* few, const char* many)
{
    if (n == 1 && one) return QString::fromUtf8(one);
    return QString::number(n) + QString::fromUtf8(n <= 4 ? few : many);
}

}  // namespace

void SetTO_P_ZAL(TEtaz* e, double x)
{
    // The comparison needs the old TO_P, so it has to run before the assignment below. With both
    // areas at 0.5 and x = 0.8 both become 0.8; with an afforestation area of 0.3 only TO_P moves.
    if (SameValueToDecimals(3, PlochaZalesneni(e), e->m_c.FTO_P)) SetPlochaZalesneni(e, x);
    if (e->m_c.FTO_P == x) return;
    e->m_c.FTO_P = x;
    NoteForestChange();
}

QString NalehavostXml(const QString& stored)
{
    // Blanks are not removed here, so " 1" has two characters and reads empty.
    if (stored.size() != 1) return QString();
    switch (stored.at(0).unicode()) {
    case '0':
    case '2':
    case '3':
    case '5':
        return QStringLiteral("0");
    case '1':
    case '4':
        return QStringLiteral("1");
    default:
        return QString();
    }
}

QString NalehavostHosp(const QString& stored)
{
    // NalehavostProPlanPece spells out the same grouping on numbers (0 and 3, 1 and 5, 2 and 4); a
    // change here without one there would make the two forms disagree.
    if (stored.size() != 1) return QString();
    switch (stored.at(0).unicode()) {
    case '0':
    case '3':
        return QStringLiteral("3");
    case '1':
    case '5':
        return QStringLiteral("1");
    case '2':
    case '4':
        return QStringLiteral("2");
    default:
        return QString();
    }
}

QString TO_NAL(TEtaz* e) { return RemoveSpaces(Stored(e, TEtaz_FTO_NAL)); }
QString TO_DUVOD(TEtaz* e) { return RemoveSpaces(Stored(e, TEtaz_FTO_DUVOD)); }
QString TO_ZPUSOB(TEtaz* e)
{
    const QString s = Stored(e, TEtaz_FTO_ZPUSOB);
    // The "0" test sees the raw text, before blanks go, so " 0" reads as "0" and not as empty.
    // Callers take an empty result to mean that no felling is planned.
    return s == QLatin1String("0") ? QString() : RemoveSpaces(s);
}

qint32 PRO_NALi(TEtaz* e)
{
    // toInt gives 0 for text that is no number, so such a text reads like an empty one.
    const QString t = RemoveSpaces(Stored(e, TEtaz_FPRO_NAL));
    return t.isEmpty() ? 0 : t.toInt();
}
qint32 TV_NALi(TEtaz* e)
{
    const QString t = RemoveSpaces(Stored(e, TEtaz_FTV_NAL));
    return t.isEmpty() ? 0 : t.toInt();
}

QString ZAL_DRUH_xml(TEtaz* e)
{
    const QString k = Stored(e, TEtaz_FZAL_DRUH);
    return k == QLatin1String("-") ? QString() : k;
}
void SetZAL_DRUH_xml(TEtaz* e, const QString& v)
{
    // A blank value leaves the stored kind alone instead of erasing it. Any other text is stored
    // as given, its blanks included.
    if (RemoveSpaces(v).isEmpty()) return;
    StoreText(e, TEtaz_FZAL_DRUH, v);
}

QString ZAL_DRUH_Norva(TEtaz* e)
{
    // With blanks gone, " 5" reads "P" just as "5" does. Kind 4 has no letter and reads empty like
    // an unknown one.
    const QString k = RemoveSpaces(Stored(e, TEtaz_FZAL_DRUH));
    if (k == QLatin1String("1")) return QStringLiteral("H");
    if (k == QLatin1String("2")) return QStringLiteral("V");
    if (k == QLatin1String("3")) return QStringLiteral("HP");
    if (k == QLatin1String("5")) return QStringLiteral("P");
    return QString();
}

QString ZAL_P_xml(TEtaz* e)
{
    const double a = PlochaZalesneni(e);
    // Zero is tested before rounding, so an area of 0.001 is written as "0.00" and not left empty.
    if (a == 0) return QString();
    // The formatted number is padded to width 6, hence the removal of blanks.
    return RemoveSpaces(FormatFloatWidth(6, 2, a).replace(QLatin1Char(','), QLatin1Char('.')));
}

void SetZAL_P_xml(TEtaz* e, const QString& v)
{
    // The value goes through the ZAL_P_TAX column, not straight into a field; if the column is not
    // found, nothing is written.
    if (const TColumnDef* c = FindColumn(&e->ClassType(), "ZAL_P_TAX"))
        WriteColumnValue(e, c, TPropValue(AreaNumber(v)));
}

QString ZAL_P_st(TZalesneni* z) { return FormatFloatWidth(6, 2, z->m_c.FZAL_P); }
void SetZAL_P_st(TZalesneni* z, const QString& v)
{
    // Text that is no number gives 0, so it clears the row's area and is not ignored.
    const double a = AreaNumber(v);
    if (z->m_c.FZAL_P == a) return;
    z->m_c.FZAL_P = a;
    NoteForestChange();
}

QString TO_ZPUSOB_nazev(TEtaz* e) { return MeasureCodeText(e, TCodeList::TB_Zp_TEZBY, TO_ZPUSOB(e)); }
QString ZAL_DRUH_nazev(TEtaz* e)
{
    // The stored "-" is passed on as a key; PlanovanyZasah filters it out before it asks for the
    // name.
    return MeasureCodeText(e, TCodeList::TB_Druh_Zal, Stored(e, TEtaz_FZAL_DRUH));
}
QString TO_ZPUSOB_JenomNazev(TEtaz* e) { return AfterFirstDash(TO_ZPUSOB_nazev(e)); }
QString ZAL_DRUH_JenomNazev(TEtaz* e) { return AfterFirstDash(ZAL_DRUH_nazev(e)); }

QString HS_nazev(TEtaz* e)
{
    bool listed = false;
    // The flag decides, not the text: a name that is empty but listed is returned as it is,
    // without a look into TB_HS.
    const QString v = HsPodleCiselniku(e, "NAZEV_HS", &listed);
    if (listed) return v;
    return RecordCodeText(
        e, TCodeList::TB_HS, QStringLiteral("CISLO_HS"), Stored(e, TEtaz_FHS), QStringLiteral("NAZEV_HS"));
}

QString TypManag_Nazev(TPorostniSkupina* g)
{
    const QString t = g->Texts().Get(TPorostniSkupina_FTypManag);
    if (RemoveSpaces(t).isEmpty()) return QString();
    return RecordCodeText(g, TCodeList::TB_TypManag, QStringLiteral("Kod"), t, QStringLiteral("POPIS"));
}

QString NalehavostProPlanPece(TEtaz* e)
{
    // -1 means that nothing is planned and ends as an empty text. Each planned measure in turn
    // replaces u unless it is already 1, so the last one decides, not the most urgent. PRO_NAL "3"
    // followed by TV_NAL "4" leaves 4, which gives "2".
    int u = -1;
    if (e->m_c.FVEK == 0 && SpeciesCount(e) == 0) u = 1;
    if (e->m_c.FPRO_P > 0.001 && u != 1) u = DigitsToIntSafe(Stored(e, TEtaz_FPRO_NAL));
    if (e->m_c.FTV_P > 0.001 && u != 1) u = DigitsToIntSafe(Stored(e, TEtaz_FTV_NAL));
    if (!TO_ZPUSOB(e).isEmpty() && u != 1) u = DigitsToIntSafe(Stored(e, TEtaz_FTO_NAL));
    switch (u) {
    case 0:
    case 3:
        return QStringLiteral("3");
    case 2:
    case 4:
        return QStringLiteral("2");
    case 1:
    case 5:
        return QStringLiteral("1");
    default:
        return QString();
    }
}

QString PlanovanyZasah(TEtaz* e)
{
    QString r;
    // An area of exactly 0.001 does not count as planned. Each part ends with a comma, and the
    // last one is cut off at the end.
    if (e->m_c.FPRO_P > 0.001) r += QString::fromUtf8("prořezávka,");
    if (e->m_c.FTV_P > 0.001)
        r += QStringLiteral("probírka ") + QString::number(Etaz_TV(e)) + QStringLiteral(" m3,");
    if (!TO_ZPUSOB(e).isEmpty())
        r += TO_ZPUSOB_JenomNazev(e) + QStringLiteral(" ") + QString::number(Etaz_TO(e))
            + QStringLiteral(" m3,");
    const QString kind = Stored(e, TEtaz_FZAL_DRUH);
    if (!kind.isEmpty() && kind != QLatin1String("0") && kind != QLatin1String("-"))
        r += QString::fromUtf8("zalesnění ") + ZAL_DRUH_JenomNazev(e) + QStringLiteral(",");
    if (!r.isEmpty()) r.chop(1);
    return r;
}

QString ZalesneniDoPece(TEtaz* e)
{
    QString r;
    TZalesneniMN* rows = e->ZalesneniMN();
    // Each row closes with a comma and a blank, which is why two characters are cut after the
    // loop.
    for (int i = 0; i < rows->Count(); ++i)
        if (auto* z = dynamic_cast<TZalesneni*>(rows->Get(i)))
            r += z->Texts().Get(TZalesneni_FZAL_DR) + QStringLiteral(" ") + QString::number(z->m_c.FZAL_DR_P)
                + QStringLiteral("%, ");
    if (!r.isEmpty()) r.chop(2);
    return r;
}

qint32 PrumernaVyskaProPlanPece(TEtaz* e)
{
    double s = 0;
    TDrevinaMN* set = e->DrevinaMN();
    // The sum is not divided by the total share: heights 30 and 10 with shares 70 and 20 give 21 +
    // 2 = 23. The cast makes the product a floating-point one.
    for (int i = 0; i < set->Count(); ++i)
        if (auto* d = dynamic_cast<TDrevina*>(set->Get(i))) s += double(d->m_c.FVYSKA) * d->m_c.FZAST / 100.0;
    // nearbyint follows the current rounding mode, by default halves to even: 22.5 gives 22 and
    // 23.5 gives 24.
    return qint32(std::nearbyint(s));
}

qint32 PocetRadkuProPlanPece(TPorostniSkupina* g)
{
    qint32 n = 0;
    TEtazMN* set = g->EtazMN();
    for (int i = 0; i < set->Count(); ++i)
        if (auto* e = dynamic_cast<TEtaz*>(set->Get(i))) {
            const int species = SpeciesCount(e);
            // One species gives 2 as well, so a storey counts for at least two rows.
            n += species == 0 ? 2 : species + 1;
        }
    return n;
}

QString PocetCastiSlovne(TPorostniSkupina* g)
{
    const qint32 n = g->m_c.FPocetCasti;
    // A single part gives an empty text, so CountInWords never meets the null passed for its first
    // form.
    return n <= 1 ? QString() : CountInWords(n, nullptr, " části.", " částí.");
}

QString PocetCastiSlovneDleKelmarka(TPorostniSkupina* g)
{
    const qint32 n = g->m_c.FPocetCasti;
    return n <= 0 ? QString() : CountInWords(n, "1 část.", " části.", " částí.");
}

QString PocetCastiTezbySlovne(TPorostniSkupina* g)
{
    const qint32 m = g->m_c.FPocetCastiTezby;
    return m <= 0 ? QString() : CountInWords(m, "1 těžební plocha.", " těžební plochy.", " těžebních ploch.");
}

void SetTO_NAL_P0135(TEtaz* e, const QString& v)
{
    const int n = DigitsToIntSafe(v);
    if (n == 0) return;
    const int current = DigitsToIntSafe(Stored(e, TEtaz_FTO_NAL));
    // The comparison is on numbers, so of several merged records the smallest non-zero one stays,
    // in whatever order they come. An equal value leaves the stored text untouched.
    if (current == 0 || n < current) StoreText(e, TEtaz_FTO_NAL, RemoveSpaces(v));
}

void SetTO_ZPUSOB_P0135(TEtaz* e, const QString& v)
{
    const int n = DigitsToIntSafe(v);
    if (n == 0) return;
    const int current = DigitsToIntSafe(Stored(e, TEtaz_FTO_ZPUSOB));
    // The mirror of SetTO_NAL_P0135: here the largest number stays.
    if (current == 0 || n > current) StoreText(e, TEtaz_FTO_ZPUSOB, RemoveSpaces(v));
}

double Pl_Zasahu_P0135(TPorostniSkupina* g)
{
    const double* a = P0135Area(g);
    return a ? *a : 0.0;
}

void SetPl_Zasahu_P0135(TPorostniSkupina* g, double x)
{
    double* a = P0135Area(g);
    if (!a || *a == x) return;
    *a = x;
    NoteForestChange();
}

void Pripocti_Pl_P0135(TPorostniSkupina* g, double x)
{
    // Adding needs the old value, so the sum is formed here and stored by the plain setter; adding
    // 0 changes nothing and signals nothing.
    if (double* a = P0135Area(g)) SetPl_Zasahu_P0135(g, *a + x);
}

// ---- column routines ----

TPropValue ReadNalXml(TElement* record, const TColumnDef& col)
{
    const int cell = UrgencyCell(col.name);
    // The cast is unchecked, so this routine may be attached to storey columns only. The same
    // holds for the others below, each with its own record class.
    auto* e = static_cast<TEtaz*>(record);
    return TPropValue(cell < 0 ? QString() : NalehavostXml(Stored(e, quint16(cell))));
}
TPropValue ReadNalHosp(TElement* record, const TColumnDef& col)
{
    const int cell = UrgencyCell(col.name);
    auto* e = static_cast<TEtaz*>(record);
    return TPropValue(cell < 0 ? QString() : NalehavostHosp(Stored(e, quint16(cell))));
}
TPropValue ReadNalNazev(TElement* record, const TColumnDef& col)
{
    const int cell = UrgencyCell(col.name);
    auto* e = static_cast<TEtaz*>(record);
    if (cell < 0) return TPropValue(QString());
    // TO_NAL removes inner blanks too; the other urgencies are merely trimmed later, in
    // MeasureCodeText.
    const QString key = cell == TEtaz_FTO_NAL ? TO_NAL(e) : Stored(e, quint16(cell));
    return TPropValue(MeasureCodeText(e, TCodeList::TB_nal, key));
}
TPropValue ReadTO_DUVOD_nazev(TElement* record, const TColumnDef&)
{
    auto* e = static_cast<TEtaz*>(record);
    return TPropValue(MeasureCodeText(e, TCodeList::TB_Duv_tezb, TO_DUVOD(e)));
}
TPropValue ReadTextNoBlanks(TElement* record, const TColumnDef& col)
{
    auto* e = static_cast<TEtaz*>(record);
    // The cell comes from the column definition, so one routine can serve several text columns of
    // a storey.
    return TPropValue(RemoveSpaces(e->Texts().Get(col.pos)));
}
TPropValue ReadTO_ZPUSOB(TElement* record, const TColumnDef&)
{
    return TPropValue(TO_ZPUSOB(static_cast<TEtaz*>(record)));
}
void WriteZAL_DRUH_xml(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetZAL_DRUH_xml(static_cast<TEtaz*>(record), PropValueString(value));
}
void WriteZAL_P_xml(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetZAL_P_xml(static_cast<TEtaz*>(record), PropValueString(value));
}
TPropValue ReadZAL_P_st(TElement* record, const TColumnDef&)
{
    return TPropValue(ZAL_P_st(static_cast<TZalesneni*>(record)));
}
void WriteZAL_P_st(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetZAL_P_st(static_cast<TZalesneni*>(record), PropValueString(value));
}
void WriteTO_P_ZAL(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetTO_P_ZAL(static_cast<TEtaz*>(record), PropValueFloat(value));
}
void WriteTO_NAL_P0135(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetTO_NAL_P0135(static_cast<TEtaz*>(record), PropValueString(value));
}
void WriteTO_ZPUSOB_P0135(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetTO_ZPUSOB_P0135(static_cast<TEtaz*>(record), PropValueString(value));
}
void WritePl_Zasahu_P0135(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetPl_Zasahu_P0135(static_cast<TPorostniSkupina*>(record), PropValueFloat(value));
}
void WritePripocti_Pl_P0135(TElement* record, const TColumnDef&, const TPropValue& value)
{
    // The written value is an amount to add, so writing the same value twice adds it twice.
    Pripocti_Pl_P0135(static_cast<TPorostniSkupina*>(record), PropValueFloat(value));
}
