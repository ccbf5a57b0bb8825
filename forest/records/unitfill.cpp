/*
 * Fills the protection codes of forest elements, and the category texts of stands, from tables
 * that assign codes to places. A place is a compartment, subcompartment, stand or group; searches
 * go from the most specific place to the whole unit. The searches work by setting a range on a
 * shared table, so a TRangeGuard has to cancel it once the values are read. Protection comes
 * either from one table per kind or from the combined KategPor table, as the storage options
 * choose. Only the KategPor path may ask the user, and a yes-to-all answer is remembered between
 * elements.
 */
#include "forest/records/unitfill.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/text.h"
#include "forest/element/storageoptions.h"
#include "forest/records/multivalue.h"
#include "forest/records/protection.h"
#include "forest/records/records.h"
#include "forest/records/unittables.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

namespace dx::unitfill {

using dx::tables::TDataSet;

namespace {

// Set by a YesToAll answer in DoplnOchrPrirDleKategPor1 and shared by all elements and stands from
// then on; only ResetProtectionQuestion clears it.
bool g_yesToAll = false;

// Takes out the space character everywhere, inside the text too, so "12 / 34" becomes "12/34";
// other white space stays.
QString WithoutBlanks(QString t)
{
    t.remove(QLatin1Char(' '));
    return t;
}

// A code read as an integer: an empty value is 0, a number is truncated,
// anything else gives its digits.
qint32 CodeOf(const QString& value)
{
    const QString t = value.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok) return qint32(d);
    return DigitsAsNumber(t);
}

// The key columns of a table kind.
struct TKeyNames {
    const char* odd;
    const char* dil;
    const char* por;
    const char* psk;  // none: the table has no group key
};
const TKeyNames kWithGroup {"ODDELENI", "DILEC", "POROST", "PSKBzlJP"};
const TKeyNames kByStand {"ODDELENI", "DILEC", "POROST", nullptr};
// There is no group column here although KategPor rows can belong to a group:
// DoplnOchrPrirDleKategPor1 compares PskBzlJp row by row instead.
const TKeyNames kCombined {"ODD", "DIL", "POR", nullptr};

// One end of a range: the key columns' values.
struct TKeyValues {
    QString odd, dil, por, psk;
};

// Applies the range from..to (ID -1 to 99999, or 30999 when the column
// refuses 99999) and tells whether it holds rows; the cursor is on its
// first row.
bool ApplyPlace(TMujTFDQueryTTable table, const TKeyNames& n, const TKeyValues& from, const TKeyValues& to)
{
    TDataSet& ds = *table.DataSet();
    // The values go to whichever end of the range was opened last, so each call has to come
    // directly after its SetRangeStart or SetRangeEnd.
    auto assign = [&](const TKeyValues& k, bool upper) {
        ds.FieldByName(QLatin1String(n.odd)).SetAsString(k.odd);
        ds.FieldByName(QLatin1String(n.dil)).SetAsString(k.dil);
        ds.FieldByName(QLatin1String(n.por)).SetAsString(k.por);
        if (n.psk) ds.FieldByName(QLatin1String(n.psk)).SetAsString(k.psk);
        dx::tables::TField& id = ds.FieldByName(QStringLiteral("ID"));
        // The ID is the last part of the key. Letting it run from -1 up to the top value takes in
        // all rows that share the same place.
        if (!upper) {
            id.SetAsInteger(-1);
            return;
        }
        try {
            id.SetAsInteger(99999);
        } catch (const Exception&) {
            id.SetAsInteger(30999);
        }
    };
    table.SetRangeStart();
    assign(from, false);
    table.SetRangeEnd();
    assign(to, true);
    table.ApplyRange();
    ds.First();
    return !ds.IsEmpty();
}

// With both ends equal only the ID varies, so blank key parts match rows whose parts are blank,
// not every value. For compartment 12 with the rest blank this finds rows assigned to the
// compartment as a whole, and none of its single stands.
bool ApplyExact(TMujTFDQueryTTable table, const TKeyNames& n, const TKeyValues& k)
{
    return ApplyPlace(table, n, k, k);
}

// Ranges need an active table; one that is already open is left as it is.
void Open(TMujTFDQueryTTable table)
{
    if (!table->Active()) table->Open();
}

QString Odd(qint32 odd) { return QString::number(odd); }

// The places of an element (or of a stand when element is none), most
// specific first.
std::vector<std::pair<TLevel, TKeyValues>> Places(
    qint32 odd, const QString& dil, const QString& por, const QString* group)
{
    // For compartment 12, subcompartment A, stand 3 and group 5 the list is 12/A/3/5, 12/A/3,
    // 12/A, 12 and finally 0, which stands for the whole unit. Without a group it starts at
    // 12/A/3. Search depends on this order to let the most specific assignment win.
    std::vector<std::pair<TLevel, TKeyValues>> p;
    if (group) p.push_back({TLevel::Element, {Odd(odd), dil, por, *group}});
    p.push_back({TLevel::Stand, {Odd(odd), dil, por, {}}});
    p.push_back({TLevel::SubCompartment, {Odd(odd), dil, {}, {}}});
    p.push_back({TLevel::Compartment, {Odd(odd), {}, {}, {}}});
    p.push_back({TLevel::Unit, {QStringLiteral("0"), {}, {}, {}}});
    return p;
}

// Stops at the first place that has rows and leaves its range applied with the cursor on the first
// row, so the caller can read from it and must hold the TRangeGuard. The level is written for
// every place tried: after a failed search it names the last one, and only the return value tells
// whether rows were found.
bool Search(TMujTFDQueryTTable table, const TKeyNames& n,
    const std::vector<std::pair<TLevel, TKeyValues>>& places, TLevel* level)
{
    Open(table);
    for (size_t i = 0; i < places.size(); ++i) {
        bool rows = false;
        // A failure at the most specific place is reported and counts as no rows, so the search
        // goes on with the wider places. From the second place on an exception reaches the caller.
        if (i == 0) {
            try {
                rows = ApplyExact(table, n, places[i].second);
            } catch (const Exception&) {
                dx::ui::ui().message(QStringLiteral("Tabulka :") + table.TableName()
                    + QStringLiteral(" chyba při ApplyRange"));
            }
        } else {
            rows = ApplyExact(table, n, places[i].second);
        }
        if (level) *level = places[i].first;
        if (rows) return true;
    }
    return false;
}

// Unlike Search this does not stop at the first hit but gathers the rows of all places, the most
// specific first. Element rows 5 and 7 with a compartment row 9 give "5/7/9". It cancels its range
// itself, so callers need no guard.
QString Collect(TMujTFDQueryTTable table, const TKeyNames& n,
    const std::vector<std::pair<TLevel, TKeyValues>>& places, const QString& column)
{
    Open(table);
    TRangeGuard guard(table);
    QString out;
    for (const auto& place : places) {
        if (!ApplyExact(table, n, place.second)) continue;
        TDataSet& ds = *table.DataSet();
        dx::tables::TField& f = ds.FieldByName(column);
        for (ds.First(); !ds.Eof(); ds.Next()) out += f.AsString() + QLatin1Char('/');
    }
    if (out.endsWith(QLatin1Char('/'))) out.chop(1);
    return out;
}

// The column over the rows of the current range joined by "/".
QString JoinRange(TMujTFDQueryTTable table, const QString& column)
{
    TDataSet& ds = *table.DataSet();
    dx::tables::TField& f = ds.FieldByName(column);
    // The range has to be applied by the caller and stays applied; an empty one gives an empty
    // text.
    QStringList parts;
    for (ds.First(); !ds.Eof(); ds.Next()) parts << f.AsString();
    return parts.join(QLatin1Char('/'));
}

void MarkEdited(TObecnyLesniPrvek* r) { r->SetBylEditovan(true); }

// ---- single-code fills ----

void FillOne(TLesniPlosnyPrvek* e, TCodeList list, qint32 TLesniPlosnyPrvekCols::*field)
{
    const char* column = dx::unittab::AssignmentTable(list).codeColumn;
    TMujTFDQueryTTable t = UnitTable(e, list);
    // Without the table the element keeps its old code; a table without a matching row is
    // different and sets the code to 0.
    if (!t) return;
    const qint32 before = e->m_cPlosny.*field;
    qint32 now = 0;
    {
        // The block ends the range as soon as the code is read. The search leaves the cursor on
        // the first row, so of several rows at one place the first one counts.
        TRangeGuard guard(t);
        if (najdiVtabulcePoSkupinu(e, t)) now = CodeOf(t->FieldByName(QLatin1String(column)).AsString());
    }
    e->m_cPlosny.*field = now;
    if (now != before) MarkEdited(e);
}

// Fills a set of codes through the element's accessor. With whole set, the codes of all places
// from the element up to the unit are joined; otherwise only those of the most specific place that
// has rows.
void FillList(
    TLesniPlosnyPrvek* e, TCodeList list, TNasobny_LongIntMN* (TLesniPlosnyPrvek::*set)(), bool whole)
{
    const char* column = dx::unittab::AssignmentTable(list).codeColumn;
    TMujTFDQueryTTable t = UnitTable(e, list);
    if (!t) return;
    TNasobny_LongIntMN* codes = (e->*set)();
    const QString before = codes->CISLO_LongIntVcetnePrekryvuLom();
    QString text;
    if (whole) {
        text = najdiVtabulcePoSkupinuSamostatneSLomitkama(e, t, QLatin1String(column));
    } else {
        TRangeGuard guard(t);
        // The result can be ignored: when nothing is found, the last range tried is the empty one
        // of the unit, so JoinRange returns an empty text and the set is emptied.
        najdiVtabulcePoSkupinu(e, t);
        text = JoinRange(t, QLatin1String(column));
    }
    codes->SetCISLO_LongIntVcetnePrekryvuLom(WithoutBlanks(text));
    // Reads the text back from the set instead of comparing the table's text, so both sides are in
    // the form the set itself produces and mere differences in spelling do not count as an edit.
    if (codes->CISLO_LongIntVcetnePrekryvuLom() != before) MarkEdited(e);
}

// ---- KategPor ----

// The protection of one counting KategPor row put into the element.
void ApplyKategPorRow(TLesniPlosnyPrvek* e, TDataSet& row)
{
    // Single-code fields are overwritten, so when several rows of one kind count, the last one
    // stays. NPR, NPP and EVL go through the element's sets instead.
    TLesniPlosnyPrvekCols& c = e->m_cPlosny;
    // The protected area's code as the row gives it, blanks removed.
    const QString areaCode = WithoutBlanks(ColumnText(row, "SpecOchr"));
    const qint32 code = CodeOf(areaCode);
    const QString zone = ColumnText(row, "ZONA");
    auto np = [&] {
        // The zone is kept twice, as the text read from the row and as a number made from its
        // digits.
        e->Texts().Set(TLesniPlosnyPrvek_FNP_Z_KOD_2020, zone);
        c.FNP_Z_KOD1 = DigitsAsNumber(zone);
        c.FNP_KOD = code;
    };
    auto chko = [&] {
        c.FCHKO_Z_KOD = DigitsAsNumber(zone);
        c.FCHKO_KOD = code;
    };
    auto add = [&](TNasobny_LongIntMN* set) { set->SetPridejCislo_LongInt(areaCode); };
    const QString kind = WithoutBlanks(ColumnText(row, "ochrPrir"));
    // A filled ochrPrir decides alone: an unknown kind is ignored and Org_Uroven2 is not
    // consulted. A missing or blank column leads on to Org_Uroven2.
    if (!kind.isEmpty()) {
        if (kind == QLatin1String("CHKO"))
            chko();
        else if (kind == QLatin1String("NP"))
            np();
        else if (kind == QLatin1String("NPR"))
            add(e->NPR_KODmn());
        else if (kind == QLatin1String("PR"))
            c.FPR_KOD = code;
        else if (kind == QLatin1String("NPP"))
            add(e->NPP_KODmn());
        else if (kind == QLatin1String("PP"))
            c.FPP_KOD = code;
        else if (kind == QLatin1String("EVL"))
            add(e->EVL_KODmn());
        else if (kind == QLatin1String("PO"))
            c.FPO_KOD = code;
        else if (kind == QLatin1String("SCHU"))
            c.FSCHU_KOD = code;
        return;
    }
    // The number picks the kind, and values not listed, such as 9, change nothing. Example: 6 with
    // SpecOchr "31" and ZONA "2" falls into 5 to 8, so FCHKO_KOD becomes 31 and FCHKO_Z_KOD
    // becomes 2.
    const qint32 k = DigitsAsNumber(WithoutBlanks(ColumnText(row, "Org_Uroven2")));
    if (k >= 1 && k <= 4)
        np();
    else if (k >= 5 && k <= 8)
        chko();
    else if (k == 10)
        add(e->NPR_KODmn());
    else if (k == 11)
        c.FPR_KOD = code;
    else if (k == 12)
        add(e->NPP_KODmn());
    else if (k == 13)
        c.FPP_KOD = code;
    else if (k == 55)
        add(e->EVL_KODmn());
    else if (k == 56)
        c.FPO_KOD = code;
    else if (k == 57)
        c.FSCHU_KOD = code;
}

}  // namespace

// The lookup passed in does the search and writes its result to out; this function only supplies
// the place and the table and cancels a range the lookup leaves behind. Without a stand or its
// code lists the result is empty.
QString FromKategPor(TPorost* stand, TStandLookup lookup)
{
    tciselnik* facade = stand ? stand->Ciselnik() : nullptr;
    if (!facade) return QString();
    TMujTFDQueryTTable t = facade->Get(TCodeList::TB_PorKtg1);
    const dx::unittab::TStandPlace p = dx::unittab::PlaceOf(stand);
    QString out;
    TRangeGuard guard(t);
    lookup(QString::number(p.odd), p.dil, p.por, out, t);
    return out;
}

// Can run while another exception is unwinding, when a second one leaving the destructor would end
// the program, so errors from cancelling are swallowed. A table closed in the meantime, or without
// a range, is left alone.
TRangeGuard::~TRangeGuard()
{
    if (!m_table) return;
    try {
        if (m_table->Active() && m_table->RangeApplied()) m_table.CancelRange();
    } catch (...) {
    }
}

// Returns the table opened, or null after telling the user that it is not available. Callers test
// for null and leave without a further message.
TMujTFDQueryTTable UnitTable(TObecnyLesniPrvek* record, TCodeList list)
{
    const char* name = dx::unittab::AssignmentTable(list).name;
    tciselnik* facade = record ? record->Ciselnik() : nullptr;
    TMujTFDQueryTTable t = facade ? facade->Get(list) : TMujTFDQueryTTable();
    if (!t) {
        dx::ui::ui().message(
            QStringLiteral("Tabulka ") + QLatin1String(name) + QStringLiteral(" není k dispozici."),
            dx::ui::MessageKind::Error);
        return t;
    }
    Open(t);
    return t;
}

void ForRowsAt(TMujTFDQueryTTable table, bool withGroup, qint32 odd, const QString& dil, const QString& por,
    const QString& group, std::initializer_list<TLevel> places, const std::function<void(TDataSet& row)>& row)
{
    Open(table);
    TRangeGuard guard(table);
    const auto all = Places(odd, dil, por, &group);
    // The outer loop follows the caller's list, so the rows come in the order of the levels asked
    // for. Without the group column Element and Stand give the same range, and asking for both
    // would deliver the rows twice. The callback must not move the cursor or change the range,
    // since the loop walks the same table.
    for (TLevel level : places)
        for (const auto& place : all) {
            if (place.first != level) continue;
            if (!ApplyExact(table, withGroup ? kWithGroup : kByStand, place.second)) continue;
            TDataSet& ds = *table.DataSet();
            for (ds.First(); !ds.Eof(); ds.Next()) row(ds);
        }
}

QString ColumnText(TDataSet& row, const char* column)
{
    // FindField gives null for a column the table does not have, which then reads as empty;
    // optional columns need no check by the caller.
    const dx::tables::TField* f = row.FindField(QLatin1String(column));
    return f ? f->AsString() : QString();
}

// ---- searches ---------------------------------------------------------------------------

bool najdiVtabulcePoSkupinu(TLesniPlosnyPrvek* element, TMujTFDQueryTTable table, TLevel* level)
{
    const dx::unittab::TStandPlace p = dx::unittab::PlaceOf(element);
    const QString group = dx::unittab::GroupKey(element);
    return Search(table, kWithGroup, Places(p.odd, p.dil, p.por, &group), level);
}

// Passing no group makes the stand itself the first of four places. As with the element search, a
// range stays applied for the caller to cancel.
bool najdiVtabulcePoPorostu(
    qint32 odd, const QString& dil, const QString& por, TMujTFDQueryTTable table, TLevel* level)
{
    return Search(table, kByStand, Places(odd, dil, por, nullptr), level);
}

QString najdiVtabulcePoSkupinuSamostatneSLomitkama(
    TLesniPlosnyPrvek* element, TMujTFDQueryTTable table, const QString& column)
{
    const dx::unittab::TStandPlace p = dx::unittab::PlaceOf(element);
    const QString group = dx::unittab::GroupKey(element);
    return Collect(table, kWithGroup, Places(p.odd, p.dil, p.por, &group), column);
}

QString najdiVtabulcePoPorostuSamostatneSLomitkama(
    qint32 odd, const QString& dil, const QString& por, const QString& column, TMujTFDQueryTTable table)
{
    return Collect(table, kByStand, Places(odd, dil, por, nullptr), column);
}

// ---- fills from the separate tables --------------------------------------------------

void DoplnPODlePor(TLesniPlosnyPrvek* e, bool)
{
    // The unnamed flag is not used in the fills from separate tables, so they never ask the user.
    // An element with no assignment gets code 0, which removes an outdated one.
    FillOne(e, TCodeList::TB_PorPO, &TLesniPlosnyPrvekCols::FPO_KOD);
}

void DoplnPPDlePor(TLesniPlosnyPrvek* e, bool)
{
    FillOne(e, TCodeList::TB_PorPP, &TLesniPlosnyPrvekCols::FPP_KOD);
}

void DoplnPRDlePor(TLesniPlosnyPrvek* e, bool)
{
    FillOne(e, TCodeList::TB_PorPR, &TLesniPlosnyPrvekCols::FPR_KOD);
}

void DoplnSCHUDlePor(TLesniPlosnyPrvek* e, bool)
{
    FillOne(e, TCodeList::TB_PorSCHU, &TLesniPlosnyPrvekCols::FSCHU_KOD);
}

void DoplnCHKODlePor(TLesniPlosnyPrvek* e, bool)
{
    TMujTFDQueryTTable t = UnitTable(e, TCodeList::TB_PorCHKO);
    if (!t) return;
    TLesniPlosnyPrvekCols& c = e->m_cPlosny;
    // Code and zone are packed into one number so that a change in either shows: code 12 with zone
    // 3 gives 1203. This is unambiguous as long as zones stay within 0 to 99.
    const qint32 before = c.FCHKO_KOD * 100 + c.FCHKO_Z_KOD;
    qint32 code = 0, zone = 0;
    {
        TRangeGuard guard(t);
        if (najdiVtabulcePoSkupinu(e, t)) {
            code = CodeOf(t->FieldByName(QStringLiteral("CHKO_KOD")).AsString());
            zone = CodeOf(t->FieldByName(QStringLiteral("CHKO_Z_KOD")).AsString());
        }
    }
    c.FCHKO_KOD = code;
    c.FCHKO_Z_KOD = zone;
    if (code * 100 + zone != before) MarkEdited(e);
}

void DoplnNPDlePor(TLesniPlosnyPrvek* e, bool)
{
    TMujTFDQueryTTable t = UnitTable(e, TCodeList::TB_PorNP);
    if (!t) return;
    TLesniPlosnyPrvekCols& c = e->m_cPlosny;
    const qint32 before = c.FNP_KOD * 100 + c.FNP_Z_KOD1;
    // Taken before any write, because the zone text can change while code and numeric zone stay
    // equal. The comparison at the end has to follow all three writes.
    const QString zoneBefore = dx::protect::DerivedNpZone(e);
    qint32 code = 0, zone = 0;
    // Starts from the present text, which survives when a row is found but the table has no
    // NP_Z_KOD_2020 column. With no row at all it becomes "0".
    QString zone2020 = e->Texts().Get(TLesniPlosnyPrvek_FNP_Z_KOD_2020);
    {
        TRangeGuard guard(t);
        if (najdiVtabulcePoSkupinu(e, t)) {
            code = CodeOf(t->FieldByName(QStringLiteral("NP_KOD")).AsString());
            zone = CodeOf(t->FieldByName(QStringLiteral("NP_Z_KOD")).AsString());
            if (const dx::tables::TField* f = t->FindField(QStringLiteral("NP_Z_KOD_2020")))
                zone2020 = f->AsString();
        } else {
            zone2020 = QStringLiteral("0");
        }
    }
    c.FNP_KOD = code;
    c.FNP_Z_KOD1 = zone;
    e->Texts().Set(TLesniPlosnyPrvek_FNP_Z_KOD_2020, zone2020);
    if (code * 100 + zone != before || dx::protect::DerivedNpZone(e) != zoneBefore) MarkEdited(e);
}

void DoplnEVLDlePor(TLesniPlosnyPrvek* e, bool, bool whole)
{
    FillList(e, TCodeList::TB_PorEVL, &TLesniPlosnyPrvek::EVL_KODmn, whole);
}

void DoplnNPPDlePor(TLesniPlosnyPrvek* e, bool, bool whole)
{
    FillList(e, TCodeList::TB_PorNPP, &TLesniPlosnyPrvek::NPP_KODmn, whole);
}

void DoplnNPRDlePor(TLesniPlosnyPrvek* e, bool, bool whole)
{
    FillList(e, TCodeList::TB_PorNPR, &TLesniPlosnyPrvek::NPR_KODmn, whole);
}

void DoplnOchrPrirDleKategPor2(TLesniPlosnyPrvek* e, bool ask)
{
    // The option affects only the three sets of codes; the single codes always come from the most
    // specific place. Each fill marks the element as edited by itself.
    const bool whole = e->StorageOptions().CelOddZahrn;
    DoplnPODlePor(e, ask);
    DoplnPPDlePor(e, ask);
    DoplnPRDlePor(e, ask);
    DoplnNPPDlePor(e, ask, whole);
    DoplnNPRDlePor(e, ask, whole);
    DoplnEVLDlePor(e, ask, whole);
    DoplnSCHUDlePor(e, ask);
    DoplnNPDlePor(e, ask);
    DoplnCHKODlePor(e, ask);
}

namespace {

QString StandList(TPorost* stand, TCodeList list, bool whole)
{
    const char* column = dx::unittab::AssignmentTable(list).codeColumn;
    TMujTFDQueryTTable t = UnitTable(stand, list);
    if (!t) return QString();
    const dx::unittab::TStandPlace p = dx::unittab::PlaceOf(stand);
    // Collect guards its own range, so the guard below is needed only for the search that stops at
    // the first place with rows.
    if (whole)
        return najdiVtabulcePoPorostuSamostatneSLomitkama(p.odd, p.dil, p.por, QLatin1String(column), t);
    TRangeGuard guard(t);
    if (!najdiVtabulcePoPorostu(p.odd, p.dil, p.por, t)) return QString();
    return JoinRange(t, QLatin1String(column));
}

}  // namespace

QString KTGDlePor(TPorost* stand, bool whole)
{
    const QString s = StandList(stand, TCodeList::TB_PorKtg, whole);
    // An empty list becomes "10", so the caller never gets an empty category; ZVLDlePor has no
    // such default and can return an empty text.
    return s.isEmpty() ? QStringLiteral("10") : s;
}

QString ZVLDlePor(TPorost* stand, bool whole) { return StandList(stand, TCodeList::TB_PorZvl, whole); }

void DoplnKTGDlePor(TPorost* stand, bool)
{
    const QString t = KTGDlePor(stand, stand->StorageOptions().CelOddZahrn);
    // The setter runs only when the text differs, which leaves an unchanged stand untouched.
    if (t != stand->Kategorie1Mn()->KategorieVcetnePrekryvu())
        stand->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(t);
}

void DoplnZVLDlePor(TPorost* stand, bool)
{
    const QString t = ZVLDlePor(stand, stand->StorageOptions().CelOddZahrn);
    if (t != stand->ZvlStMn()->ZvlStVcetnePrekryvu()) stand->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(t);
}

// ---- fill from KategPor --------------------------------------------------------------

void ForKategPorRows(TLesniPlosnyPrvek* element, TMujTFDQueryTTable table,
    const std::function<bool(TDataSet& row, bool groupMode)>& row)
{
    Open(table);
    TRangeGuard guard(table);
    TDataSet& ds = *table.DataSet();
    const dx::unittab::TStandPlace p = dx::unittab::PlaceOf(element);
    const QString n = Odd(p.odd);
    // Visits every row of the range and tells whether the callback counted at least one; it does
    // not stop at the first.
    auto each = [&](bool group) {
        bool matched = false;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (row(ds, group)) matched = true;
        return matched;
    };
    // A first look over the whole compartment, from blank keys up to Z and z. If it has no rows,
    // the three narrower ranges are skipped and the unit's rows are used at once.
    if (ApplyPlace(table, kCombined, {n, {}, {}, {}}, {n, QStringLiteral("Z"), QStringLiteral("z"), {}})) {
        if (ApplyExact(table, kCombined, {n, p.dil, p.por, {}})) {
            // The group's own rows come before those for the whole stand. With one row for group 5
            // and one with a blank group, an element of group 5 takes the first and an element of
            // group 6 the second.
            if (!each(true)) each(false);
            return;
        }
        if (ApplyExact(table, kCombined, {n, p.dil, {}, {}})) {
            // Rows at this level settle the search even if the callback counts none of them; wider
            // places are not tried after that.
            each(false);
            return;
        }
        if (ApplyExact(table, kCombined, {n, {}, {}, {}})) {
            each(false);
            return;
        }
    }
    if (ApplyExact(table, kCombined, {QStringLiteral("0"), {}, {}, {}})) each(false);
}

void DoplnOchrPrirDleKategPor1(TLesniPlosnyPrvek* e, bool ask)
{
    TMujTFDQueryTTable t = UnitTable(e, TCodeList::TB_PorKtg1);
    if (!t) return;
    // Has to be taken before the codes are cleared: it is the state to restore after an exception
    // or a refusal, and the value the new result is compared with.
    const QString old = dx::protect::Summary(e);
    // ApplyKategPorRow writes only the kinds its rows name, so without clearing first, protection
    // that is no longer assigned would remain.
    e->VynulujOchrPrirDleKategPor();
    const QString key = dx::unittab::GroupKey(e);
    const bool hasSpec = t->FindField(QStringLiteral("SpecOchr")) != nullptr;
    try {
        ForKategPorRows(e, t, [&](TDataSet& row, bool group) {
            // A row without an area code does not count, so it cannot keep the stand-wide rows
            // from being tried.
            if (!hasSpec || WithoutBlanks(ColumnText(row, "SpecOchr")).isEmpty()) return false;
            const QString rowKey = WithoutBlanks(ColumnText(row, "PskBzlJp"));
            // In group mode the row must carry the element's own key and that key must not be
            // blank; otherwise only rows with a blank group count.
            if (group ? rowKey != key || key.isEmpty() : !rowKey.isEmpty()) return false;
            ApplyKategPorRow(e, row);
            return true;
        });
    } catch (...) {
        dx::protect::SetSummary(e, old);  // the element as it was
        throw;
    }
    const QString now = dx::protect::Summary(e);
    if (now != old) MarkEdited(e);
    // The new value stays without a question after an earlier YesToAll, when there was no
    // protection before, when nothing changed, or when the caller does not want to ask.
    if (g_yesToAll || old.isEmpty() || now == old || !ask) return;
    const dx::ui::Answer a = dx::ui::ui().askFourButton(
        QStringLiteral("Vypočtená hodnota ochrany přírody je jiná než hodnota na obrazovce. Má se změnit?\n"
                       "Původní hodnota  :")
            + old + QStringLiteral("\nVypočtená hodnota:") + now,
        false, QStringLiteral("Dotaz na změnu ."));
    if (a == dx::ui::Answer::Yes) return;
    if (a == dx::ui::Answer::YesToAll) {
        g_yesToAll = true;
        return;
    }
    // Any answer other than Yes or YesToAll puts the old protection back.
    dx::protect::SetSummary(e, old);
}

void DoplnOchrPrirDleKategPor(TLesniPlosnyPrvek* e, bool ask)
{
    // Only the KategPor branch makes use of ask.
    if (e->StorageOptions().DoplnovatKtgZvlOchrZeSamostTabulek)
        DoplnOchrPrirDleKategPor2(e, ask);
    else
        DoplnOchrPrirDleKategPor1(e, ask);
}

void DoplnOchrPrir(TPorost* stand)
{
    for (TLesniPlosnyPrvek* e : dx::multi::ArealRecordsOf(stand)) DoplnOchrPrirDleKategPor(e, true);
}

void DoplnOchrPrirJenBzlJineOst(TPorost* stand)
{
    // Elements that are a TPorostniSkupina are skipped; all other areal records of the stand are
    // filled.
    for (TLesniPlosnyPrvek* e : dx::multi::ArealRecordsOf(stand))
        if (!dynamic_cast<TPorostniSkupina*>(e)) DoplnOchrPrirDleKategPor(e, true);
}

bool ProtectionYesToAll() { return g_yesToAll; }

// The fills do not clear the answer themselves, so without this call a YesToAll given for one
// stand also silences the question for the next.
void ResetProtectionQuestion() { g_yesToAll = false; }

// ---- column routines ---------------------------------------------------------------------

QString KategorieVcetnePrekryvu_zTabulkyPorostu(TPorost* stand)
{
    return FromKategPor(stand, &GetPorostKategorieFromTable);
}

QString ZvlStVcetnePrekryvu_zTabulkyPorostu(TPorost* stand)
{
    return FromKategPor(stand, &GetPorostZvlStFromTable);
}

TPropValue ReadKategorieZTabulkyPorostu(TElement* record, const TColumnDef&)
{
    // The cast is unchecked, so the column may be read only on records that are a TPorost. A null
    // record passes through and gives an empty text.
    return TPropValue(KategorieVcetnePrekryvu_zTabulkyPorostu(static_cast<TPorost*>(record)));
}

TPropValue ReadZvlStZTabulkyPorostu(TElement* record, const TColumnDef&)
{
    return TPropValue(ZvlStVcetnePrekryvu_zTabulkyPorostu(static_cast<TPorost*>(record)));
}

}  // namespace dx::unitfill
