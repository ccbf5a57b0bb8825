/*
 * Builds the printed protection texts of stands, stand groups and single areal records, and counts
 * the rows or items in them. A question about a stand goes through TSameness to
 * vPoliVsudeStejnaHodnota, which compares one property as text over the areal records. The stand
 * functions write an item when the answer is yes, with values from the first record; the group
 * functions write it when the answer is no, with the group's own values. The two sides complement
 * each other as long as both get the same onlyStandGroups. No result is kept between calls, so a
 * changed record shows at the next call.
 */
#include "forest/records/protectiontexts.h"

#include "forest/records/protection.h"
#include "forest/records/records.h"

#include <algorithm>
#include <vector>

namespace dx::prottext {

namespace {

// The tests compare whole texts with this mark spelled out, so a change here also changes what the
// published columns return.
const QString kBreak = QStringLiteral("@$&");

const QString kChko = QString::fromUtf8("Chráněná krajinná oblast: ");
const QString kNp = QString::fromUtf8("Národní park: ");
const QString kPp = QString::fromUtf8("Přírodní památka: ");
const QString kPr = QString::fromUtf8("Přírodní rezervace: ");
const QString kSchu = QString::fromUtf8("Smluvně chráněné území: ");
const QString kNpp = QString::fromUtf8("Národní přírodní památka: ");
const QString kNpr = QString::fromUtf8("Národní přírodní rezervace: ");
const QString kEvl = QString::fromUtf8("Evropsky významná lokalita: ");
const QString kPo = QString::fromUtf8("Ptačí oblast: ");

// The areal records of a stand in walking order; only its stand groups
// when asked.
std::vector<TLesniPlosnyPrvek*> Records(TPorost* stand, bool onlyStandGroups)
{
    // remove_if keeps the order of the records that stay, so the walking order survives the
    // filter. The cast gives null for a record that is not a stand group, and erasing drops the
    // pointer from this list, not the record from the stand.
    std::vector<TLesniPlosnyPrvek*> out = dx::multi::ArealRecordsOf(stand);
    if (onlyStandGroups)
        out.erase(std::remove_if(out.begin(), out.end(),
                      [](TLesniPlosnyPrvek* r) { return !dynamic_cast<TPorostniSkupina*>(r); }),
            out.end());
    return out;
}

// The stand's first areal record, whose values the stand prints; none when
// the records compared (the stand groups alone when asked) are none, since
// everything is then "the same" only by the placeholder, which is no value.
TLesniPlosnyPrvek* FirstRecord(TPorost* stand, bool onlyStandGroups)
{
    // The filtered list decides: a stand with one piece of non-forest land and no stand group
    // gives null when the switch is on, and that land when it is off.
    if (Records(stand, onlyStandGroups).empty()) return nullptr;
    return dx::multi::ArealRecordsOf(stand).front();
}

// A common value that names something: neither "0", empty nor the
// placeholder of a stand without records.
bool Names(const QString& common)
{
    // A code of 0 reads as "0" and stands for no area, so records that agree on "0" give the stand
    // nothing to print.
    return !common.isEmpty() && common != QLatin1String("0") && common != NoCommonValue();
}
// A common list value that holds numbers.
bool HoldsList(const QString& common) { return !common.isEmpty() && common != NoCommonValue(); }

QString Name(TLesniPlosnyPrvek* r, const char* property)
{
    return r->GetPropertyStringByName(QString::fromLatin1(property));
}

// One line per number of the list, each with the line start and the
// number's code text.
QString ListLines(TLesniPlosnyPrvek* r, TNasobny_LongIntMN* set, QString (TLesniPlosnyPrvek::*name)(int),
    const QString& start)
{
    // set and name must belong to the same list, since an index into the one fetches the text for
    // the other. An empty list gives the empty text, which lets callers append the result without
    // asking first.
    QString out;
    for (int i = 0; i < set->Count(); ++i) out += start + (r->*name)(i) + kBreak;
    return out;
}

QString ChkoWithZone(TLesniPlosnyPrvek* r)
{
    // The zone number is written as it is, so zone 0 comes out as "0.zóna "; a caller that does
    // not want that tests the zone first.
    return kChko + Name(r, "CHKO_Nazev") + QStringLiteral("  ") + QString::number(r->m_cPlosny.FCHKO_Z_KOD)
        + QString::fromUtf8(".zóna ") + kBreak;
}
// Ends in two blanks with no print break, so whatever a caller appends continues on the same line.
QString ChkoWithoutZone(TLesniPlosnyPrvek* r) { return kChko + Name(r, "CHKO_Nazev") + QStringLiteral("  "); }
QString NpWith2020Zone(TLesniPlosnyPrvek* r)
{
    // The zone is the derived text, such as "B", and not the number in FNP_Z_KOD1, hence no dot
    // before the word.
    return kNp + Name(r, "NP_Nazev") + QStringLiteral("  ") + dx::protect::DerivedNpZone(r)
        + QString::fromUtf8(" zóna ") + kBreak;
}

bool NotZero(const QString& zone) { return !zone.isEmpty() && zone != QLatin1String("0"); }

// Sameness in a stand as the texts ask it: what the group's stand answers
// for the property; a group outside a stand has nothing in common.
struct TSameness {
    // Null for a group without a stand.
    TPorost* stand;
    bool onlyStandGroups;
    bool operator()(const char* property, QString* common = nullptr) const
    {
        // Answering no makes the group functions print whatever protection the group has, as there
        // is no stand to print it. common stays as it was in this case.
        if (!stand) return false;
        QString v;
        // Walks the stand's records anew for each property asked.
        const bool same = vPoliVsudeStejnaHodnota(stand, QString::fromLatin1(property), onlyStandGroups, v);
        // Written also when the answer is no, where it is just the last differing text, so callers
        // read it after a yes.
        if (common) *common = v;
        return same;
    }
};

}  // namespace

const QString& NoCommonValue()
{
    // A local static is built at the first call and lives to the end of the program, so the
    // returned reference stays valid and does not depend on the order in which globals of other
    // files are set up.
    static const QString placeholder = QStringLiteral("prvni hodnPole");
    return placeholder;
}

bool vPoliVsudeStejnaHodnota(TPorost* stand, const QString& property, bool onlyStandGroups, QString& value)
{
    // Starting from the placeholder overwrites whatever the caller left in value and marks that no
    // record has been read yet.
    value = NoCommonValue();
    bool same = true;
    for (TLesniPlosnyPrvek* r : Records(stand, onlyStandGroups)) {
        const QString v = r->GetPropertyStringByName(property);
        if (v == value) continue;
        // The first text read replaces the placeholder and is no difference. A later change clears
        // same for good, while value goes on following the records: 1, 2, 1 gives false with "1",
        // since the third text differs from the second.
        if (value != NoCommonValue()) same = false;
        value = v;
    }
    return same;
}

// ---- the three print columns ----------------------------------------------------

QString OchrCHKO_NP_Nazvy(TPorost* stand, bool onlyStandGroups)
{
    TLesniPlosnyPrvek* first = FirstRecord(stand, onlyStandGroups);
    if (!first) return QString();
    const TSameness same {stand, onlyStandGroups};
    QString out, zone, area, np;
    // Area and zone are one item: both must agree, or the whole item is left to the groups. The
    // zone is looked at first, so the line without a zone is for zone 0 in an area that is not 0.
    if (same("CHKO_Z_KOD", &zone) && same("CHKO_KOD", &area)) {
        if (Names(zone))
            out += ChkoWithZone(first);
        else if (Names(area))
            out += ChkoWithoutZone(first);
    }
    if (same("NP_Z_KOD_2020", &np) && Names(np)) out += NpWith2020Zone(first);
    return out;
}

QString OchrMChU_Nazvy(TPorost* stand, bool onlyStandGroups)
{
    TLesniPlosnyPrvek* first = FirstRecord(stand, onlyStandGroups);
    if (!first) return QString();
    const TSameness same {stand, onlyStandGroups};
    QString out, common;
    // common is reused from item to item; same fills it before Names reads it, so the order inside
    // the condition matters.
    if (same("PP_KOD", &common) && Names(common)) out += kPp + Name(first, "PP_Nazev") + kBreak;
    if (same("PR_KOD", &common) && Names(common)) out += kPr + Name(first, "PR_Nazev") + kBreak;
    if (same("SCHU_KOD", &common) && Names(common)) out += kSchu + Name(first, "SCHU_Nazev") + kBreak;
    if (same("NPP_KODLom", &common) && HoldsList(common))
        out += ListLines(first, first->NPP_KODmn(), &TLesniPlosnyPrvek::GetINPP_Nazev, kNpp);
    if (same("NPR_KODLom", &common) && HoldsList(common))
        out += ListLines(first, first->NPR_KODmn(), &TLesniPlosnyPrvek::GetINPR_Nazev, kNpr);
    return out;
}

QString OchrNatura_Nazvy(TPorost* stand, bool onlyStandGroups)
{
    TLesniPlosnyPrvek* first = FirstRecord(stand, onlyStandGroups);
    if (!first) return QString();
    const TSameness same {stand, onlyStandGroups};
    QString out, common;
    if (same("EVL_KODLom", &common) && HoldsList(common))
        out += ListLines(first, first->EVL_KODmn(), &TLesniPlosnyPrvek::GetIEVL_Nazev, kEvl);
    if (same("PO_KOD", &common) && Names(common)) out += kPo + Name(first, "PO_Nazev") + kBreak;
    return out;
}

QString OchrCHKO_NP_Nazvy(TPorostniSkupina* group, bool onlyStandGroups)
{
    const TSameness same {group->OwnerPorost(), onlyStandGroups};
    const TLesniPlosnyPrvekCols& c = group->m_cPlosny;
    QString out;
    // The exact opposite of the stand's condition, so a difference in the zone alone moves the
    // area name to the groups too. Zones 1 and 2 within area 12 give one line on each group and
    // none on the stand.
    if (!same("CHKO_Z_KOD") || !same("CHKO_KOD")) {
        if (c.FCHKO_Z_KOD != 0)
            out += ChkoWithZone(group);
        else if (c.FCHKO_KOD != 0)
            out += ChkoWithoutZone(group);
    }
    if (!same("NP_Z_KOD_2020") && NotZero(dx::protect::DerivedNpZone(group))) out += NpWith2020Zone(group);
    return out;
}

QString OchrMChU_Nazvy(TPorostniSkupina* group, bool onlyStandGroups)
{
    const TSameness same {group->OwnerPorost(), onlyStandGroups};
    const TLesniPlosnyPrvekCols& c = group->m_cPlosny;
    QString out;
    if (!same("PP_KOD") && c.FPP_KOD != 0) out += kPp + Name(group, "PP_Nazev") + kBreak;
    if (!same("PR_KOD") && c.FPR_KOD != 0) out += kPr + Name(group, "PR_Nazev") + kBreak;
    if (!same("SCHU_KOD") && c.FSCHU_KOD != 0) out += kSchu + Name(group, "SCHU_Nazev") + kBreak;
    // No test for an empty list is needed, as ListLines then returns the empty text.
    if (!same("NPP_KODLom"))
        out += ListLines(group, group->NPP_KODmn(), &TLesniPlosnyPrvek::GetINPP_Nazev, kNpp);
    if (!same("NPR_KODLom"))
        out += ListLines(group, group->NPR_KODmn(), &TLesniPlosnyPrvek::GetINPR_Nazev, kNpr);
    return out;
}

QString OchrNatura_Nazvy(TPorostniSkupina* group, bool onlyStandGroups)
{
    const TSameness same {group->OwnerPorost(), onlyStandGroups};
    QString out;
    if (!same("EVL_KODLom"))
        out += ListLines(group, group->EVL_KODmn(), &TLesniPlosnyPrvek::GetIEVL_Nazev, kEvl);
    if (!same("PO_KOD") && group->m_cPlosny.FPO_KOD != 0) out += kPo + Name(group, "PO_Nazev") + kBreak;
    return out;
}

// ---- print rows and counts ---------------------------------------------------------

int OCHR_PRIR_pocet_RadkuProTisk(TPorost* stand, bool onlyStandGroups)
{
    TLesniPlosnyPrvek* first = FirstRecord(stand, onlyStandGroups);
    if (!first) return 0;
    const TSameness same {stand, onlyStandGroups};
    const TLesniPlosnyPrvekCols& c = first->m_cPlosny;
    QString area;
    int c1 = 0;
    if (same("CHKO_Z_KOD") && same("CHKO_KOD", &area)) {
        // Area and zone share one printed line, so they count once here, unlike in the item count
        // of an areal record.
        if (c.FCHKO_Z_KOD != 0 || Names(area)) c1 = 1;
    }
    if (same("NP_Z_KOD1") && c.FNP_Z_KOD1 != 0) ++c1;
    if (same("NP_Z_KOD_2020") && dx::protect::DerivedNpZone(first) != QLatin1String("0")) ++c1;

    int c2 = 0;
    if (same("PP_KOD") && c.FPP_KOD != 0) ++c2;
    if (same("PR_KOD") && c.FPR_KOD != 0) ++c2;
    if (same("SCHU_KOD") && c.FSCHU_KOD != 0) ++c2;
    if (same("NPP_KODLom")) c2 += first->NPP_KODmn()->Count();
    if (same("NPR_KODLom")) c2 += first->NPR_KODmn()->Count();

    int c3 = 0;
    QString po;
    if (same("EVL_KODLom")) c3 += first->EVL_KODmn()->Count();
    if (same("PO_KOD", &po) && Names(po)) ++c3;
    // The columns share the same rows, so the longest decides: counts of 2, 2 and 1 need 2 rows.
    return std::max({0, c1, c2, c3});
}

int OCHR_PRIR_pocet_RadkuProTisk(TPorostniSkupina* group, bool onlyStandGroups)
{
    const TSameness same {group->OwnerPorost(), onlyStandGroups};
    const TLesniPlosnyPrvekCols& c = group->m_cPlosny;
    int c1 = 0;
    // The negation covers both questions together: one of them failing is enough for the group to
    // take the line over from the stand.
    if (!(same("CHKO_Z_KOD") && same("CHKO_KOD")) && (c.FCHKO_Z_KOD != 0 || c.FCHKO_KOD != 0)) c1 = 1;
    if (!same("NP_Z_KOD1") && c.FNP_Z_KOD1 != 0) ++c1;
    if (!same("NP_Z_KOD_2020") && dx::protect::DerivedNpZone(group) != QLatin1String("0")) ++c1;

    int c2 = 0;
    if (!same("PP_KOD") && c.FPP_KOD != 0) ++c2;
    if (!same("PR_KOD") && c.FPR_KOD != 0) ++c2;
    if (!same("SCHU_KOD") && c.FSCHU_KOD != 0) ++c2;
    if (!same("NPP_KODLom")) c2 += group->NPP_KODmn()->Count();
    if (!same("NPR_KODLom")) c2 += group->NPR_KODmn()->Count();

    int c3 = 0;
    if (!same("EVL_KODLom")) c3 += group->EVL_KODmn()->Count();
    if (!same("PO_KOD") && c.FPO_KOD != 0) ++c3;
    return std::max({0, c1, c2, c3});
}

int OCHR_PRIR_pocet_RadkuProTisk(TLesniPlosnyPrvek* r)
{
    const TLesniPlosnyPrvekCols& c = r->m_cPlosny;
    // Items are not lines: a landscape area and its zone count as two though they share a line.
    // Lists with 2, 1 and 1 numbers, seven codes other than 0 and a derived park zone make 4 + 7 +
    // 1 = 12.
    int n = r->EVL_KODmn()->Count() + r->NPP_KODmn()->Count() + r->NPR_KODmn()->Count();
    for (qint32 v :
        {c.FPO_KOD, c.FCHKO_KOD, c.FCHKO_Z_KOD, c.FNP_KOD, c.FNP_Z_KOD1, c.FPP_KOD, c.FPR_KOD, c.FSCHU_KOD})
        if (v != 0) ++n;
    if (dx::protect::DerivedNpZone(r) != QLatin1String("0")) ++n;
    return n;
}

QString OCHR_PRIR_Nazvy(TLesniPlosnyPrvek* r)
{
    const TLesniPlosnyPrvekCols& c = r->m_cPlosny;
    QString out = ListLines(r, r->EVL_KODmn(), &TLesniPlosnyPrvek::GetIEVL_Nazev, kEvl);
    if (c.FPO_KOD != 0) out += kPo + Name(r, "PO_Nazev") + kBreak;
    // Tested on the area alone, so zone 0 is written here, where the column text leaves the zone
    // out.
    if (c.FCHKO_KOD != 0) out += ChkoWithZone(r);
    if (c.FNP_KOD != 0) {
        // The park is named once and its zones follow, both with their own break: zone 3 and
        // derived zone C give "3.zóna @$&C zóna @$&". Without either there is no break and the
        // next item continues the line.
        out += kNp + Name(r, "NP_Nazev") + QStringLiteral("  ");
        if (c.FNP_Z_KOD1 != 0) out += QString::number(c.FNP_Z_KOD1) + QString::fromUtf8(".zóna ") + kBreak;
        const QString zone = dx::protect::DerivedNpZone(r);
        if (zone != QLatin1String("0")) out += zone + QString::fromUtf8(" zóna ") + kBreak;
    }
    out += ListLines(r, r->NPP_KODmn(), &TLesniPlosnyPrvek::GetINPP_Nazev, kNpp);
    out += ListLines(r, r->NPR_KODmn(), &TLesniPlosnyPrvek::GetINPR_Nazev, kNpr);
    if (c.FPP_KOD != 0) out += kPp + Name(r, "PP_Nazev") + kBreak;
    if (c.FPR_KOD != 0) out += kPr + Name(r, "PR_Nazev") + kBreak;
    if (c.FSCHU_KOD != 0) out += kSchu + Name(r, "SCHU_Nazev") + kBreak;
    return out;
}

int pocetSkupBzlJpOst(TPorost* stand) { return int(dx::multi::ArealRecordsOf(stand).size()); }

int pocetSkupBzlJpOst(TDilec* subCompartment)
{
    int n = 0;
    TPorostMN* stands = subCompartment->PorostMN();
    // A null entry in the list is skipped and adds nothing.
    for (int i = 0; i < stands->Count(); ++i)
        if (TPorost* p = stands->At(i)) n += pocetSkupBzlJpOst(p);
    return n;
}

int pocetSkupBzlJpOst(TOddeleni* compartment)
{
    int n = 0;
    TDilecMN* subs = compartment->DilecMN();
    // Adds up the sums of the sub-compartments: 6 and 1 records give 7.
    for (int i = 0; i < subs->Count(); ++i)
        if (TDilec* d = subs->At(i)) n += pocetSkupBzlJpOst(d);
    return n;
}

// ---- column routines (switch on) ---------------------------------------------------

QString StandChkoNpPrint(TPorost* stand) { return OchrCHKO_NP_Nazvy(stand, true); }
// The distinct names tell stand and group apart where the functions they call are overloaded on
// the argument type.
QString StandSmallAreasPrint(TPorost* stand) { return OchrMChU_Nazvy(stand, true); }
QString StandNaturaPrint(TPorost* stand) { return OchrNatura_Nazvy(stand, true); }
qint32 StandProtectionPrintRows(TPorost* stand) { return OCHR_PRIR_pocet_RadkuProTisk(stand, true); }
QString GroupChkoNpPrint(TPorostniSkupina* group) { return OchrCHKO_NP_Nazvy(group, true); }
QString GroupSmallAreasPrint(TPorostniSkupina* group) { return OchrMChU_Nazvy(group, true); }
QString GroupNaturaPrint(TPorostniSkupina* group) { return OchrNatura_Nazvy(group, true); }
// No switch here: the text and the item count look at one record and ask nothing about its stand.
QString ArealProtectionNames(TLesniPlosnyPrvek* record) { return OCHR_PRIR_Nazvy(record); }
qint32 ArealProtectionItems(TLesniPlosnyPrvek* record) { return OCHR_PRIR_pocet_RadkuProTisk(record); }
// The counts take in all four kinds of areal record, also where the print columns compare the
// stand groups alone.
qint32 StandArealCount(TPorost* stand) { return pocetSkupBzlJpOst(stand); }
qint32 SubCompartmentArealCount(TDilec* subCompartment) { return pocetSkupBzlJpOst(subCompartment); }
qint32 CompartmentArealCount(TOddeleni* compartment) { return pocetSkupBzlJpOst(compartment); }

}  // namespace dx::prottext
