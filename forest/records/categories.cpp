/*
 * Turns the category and status rows of a stand into one-line texts, numbers and code-list texts,
 * and builds rows back from such texts. Column routines get a bare record, cast it to a stand or a
 * status and work on the set the stand hands out; the set methods further down use the same
 * helpers. Readers join rows through named properties, so a computed value of a row can shape the
 * text of the stand. Writers that replace a list first hand its stored rows to the stand's
 * deleted-children set, then clear the list, then append new rows, and that order must stay.
 */
#include "forest/records/categories.h"

#include "core/model/messages.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistlookup.h"
#include "forest/records/records.h"

#include <vector>

namespace dx::categ {

namespace {

const QString kKategorie = QStringLiteral("KATEGORIE");
const QString kZvlStatut = QStringLiteral("ZVL_STATUT");

// Takes the text by value, so the caller's string stays as it was. Only the plain space is
// removed; a tab still counts as content.
QString WithoutBlanks(QString t)
{
    t.remove(QLatin1Char(' '));
    return t;
}

// A null record, a record of another class and a row with no stand above it end alike as null, so
// callers must test the result.
TPorost* StandOf(TElement* record)
{
    auto* f = dynamic_cast<TObecnyLesniPrvek*>(record);
    return f ? dynamic_cast<TPorost*>(f->OwnerTypu(&TPorost::StaticClass())) : nullptr;
}

TLHC* UnitOf(TObecnyLesniPrvek* record)
{
    return record ? dynamic_cast<TLHC*>(record->OwnerTypu(&TLHC::StaticClass())) : nullptr;
}

// The pieces of a separated text: the piece after the last separator only
// when it is not empty; the empty text has none.
QStringList Pieces(const QString& text, const QString& sep)
{
    if (text.isEmpty()) return {};
    QStringList p = text.split(sep);
    // Only one empty piece is cut: "10//" splits into "10", "" and "", and leaves "10" and "". A
    // lone separator leaves one empty piece.
    if (p.last().isEmpty()) p.removeLast();
    return p;
}

// Stores the status code and renames the row after it inside a set.
void StoreStatus(TZvlSt* row, const QString& code)
{
    row->Texts().Set(TZvlSt_FZVL_STATUT, code);
    // The name is derived from the code, so both change together here. A row in no set has no
    // prefix to take and keeps its name.
    if (TLesniMnozina* set = row->OwnerLesniMnozina()) row->SetName(set->JmenoProKlic(code));
}

// Moves the stored rows of a stand's own category or status set into the
// stand's deleted-children set, so that the next save deletes them (a row
// only freed would stay stored and come back beside its replacement on the
// next load). Rows never stored, and the sets of other records, are left for
// the caller to free.
void KeepDeletions(TKategorie1MN* set)
{
    auto* stand = dynamic_cast<TPorost*>(set->GetOwnerEntity(0));
    if (!stand) return;
    // RId() below zero marks a row never stored. The loop runs backwards because a moved row
    // leaves the set, and the indexes still to visit stay valid.
    for (int i = set->Count() - 1; i >= 0; --i)
        if (TKategorie1* r = set->At(i); r && r->RId() >= 0) stand->PresunDoSmazKategorie1(r);
}
void KeepDeletions(TZvlStMN* set)
{
    auto* stand = dynamic_cast<TPorost*>(set->GetOwnerEntity(0));
    if (!stand) return;
    for (int i = set->Count() - 1; i >= 0; --i)
        if (TZvlSt* r = set->At(i); r && r->RId() >= 0) stand->PresunDoSmazZvlSt(r);
}

// Takes one row out of a status set: a stored row of a stand's own set into
// the stand's deleted-children set, any other freed.
void DropStatus(TZvlStMN* set, TZvlSt* r)
{
    // Cleared before the row leaves, or the set could go on pointing to a row that is freed or
    // already in the deleted set.
    if (set->AktualniPrvek() == r) set->SetAktualniPrvek(nullptr);
    auto* stand = dynamic_cast<TPorost*>(set->GetOwnerEntity(0));
    // Ownership by a stand is not enough: the set must be the very one ZvlStMn() returns. A row of
    // another set is freed even when it is stored.
    if (stand && r->RId() >= 0 && stand->ZvlStMn() == set) {
        stand->PresunDoSmazZvlSt(r);
        return;
    }
    set->FreeElement(r);
}

template <class Row, class Set> void Rebuild(Set* set, const QString& text, const QString& sep, quint16 cell)
{
    // Must come before the clearing, which frees the rows still in the set, stored ones included.
    KeepDeletions(set);
    set->SmazVsechnyPrvkyVMnozine();
    for (const QString& piece : Pieces(text, sep)) {
        auto* r = new Row();
        // The row is in no set yet, so its name is asked from the set directly; StoreStatus would
        // find no owner and leave the name alone.
        r->SetName(set->JmenoProKlic(piece));
        r->Texts().Set(cell, piece);
        set->AddElement(r);
    }
}

// The row's code in the list of the set; empty for a row past the end.
QString StatusAt(TZvlStMN* set, int i)
{
    TZvlSt* r = set->At(i);
    return r ? r->Texts().Get(TZvlSt_FZVL_STATUT) : QString();
}

// A new row added to the status set however its name stands (the set's
// always-new element operation); the row just made.
TZvlSt* NewStatusRow(TZvlStMN* set)
{
    // The row starts with the name for an empty key. Callers follow with StoreStatus, which gives
    // it its code and final name.
    set->SetNovyPrvekVzdy(set->JmenoProKlic(QString()));
    return set->Current();
}

// These two casts check nothing, so a routine may be listed only for columns of the class it casts
// to.
TPorost* Stand(TElement* record) { return static_cast<TPorost*>(record); }
TZvlSt* Status(TElement* record) { return static_cast<TZvlSt*>(record); }

// The code text of a status through the record's code lists.
QString StatusText(TZvlSt* row, TCodeList list, const char* listName)
{
    // The table is chosen by the enum value alone; listName serves only the message, so callers
    // must keep the two in step.
    return CodeListText(row, list, QString::fromLatin1(listName), row->Texts().Get(TZvlSt_FZVL_STATUT));
}

}  // namespace

// ---- code texts -------------------------------------------------------------------------

QString CodeListText(TObecnyLesniPrvek* record, TCodeList list, const QString& listName, const QString& code)
{
    auto report = [&](const QString& why) {
        record->PostTextMsg(tm_AddToProtocol,
            QStringLiteral("Číselník ") + listName + QStringLiteral(": ") + why + QStringLiteral(" (kód ")
                + code + QStringLiteral(")"));
    };
    try {
        tciselnik* c = record->Ciselnik();
        // A missing code-list object becomes an empty table handle, so it meets the same report as
        // a missing table.
        const TMujTFDQueryTTable table = c ? c->Get(list) : TMujTFDQueryTTable();
        if (!table) {
            report(QStringLiteral("není k dispozici"));
            return QString();
        }
        return LookupCodeListText(table, QStringLiteral("Kod"), code, QStringLiteral("POPIS"));
    } catch (const std::exception& e) {
        // A table that fails while it is fetched or searched ends here, and the caller gets the
        // empty text instead of the exception.
        report(QString::fromUtf8(e.what()));
        return QString();
    }
}

// ---- text forms -------------------------------------------------------------------------

QString JoinCodes(TElement* set, const QString& property, const QString& separator)
{
    auto* s = dynamic_cast<TEntity*>(set);
    if (!s) return QString();
    QString out;
    for (int i = 0; i < s->Count(); ++i) {
        TElement* r = s->Get(i);
        if (!r || !r->HasPropertyByName(property)) continue;
        // Reading by property name lets computed columns be joined too. The blank test below uses
        // a stripped copy, while the value itself goes in with its blanks, as in " 21b /10".
        const QString v = r->GetPropertyStringByName(property);
        if (WithoutBlanks(v).isEmpty()) continue;
        out += v;
        out += separator;
    }
    // Cuts the whole separator, which is two characters for " /". On an empty result chop does
    // nothing.
    out.chop(separator.size());
    return out;
}

void ReplaceCodes(TKategorie1MN* set, const QString& text, const QString& separator)
{
    Rebuild<TKategorie1>(set, text, separator, TKategorie1_FKATEGORIE);
}

void ReplaceCodes(TZvlStMN* set, const QString& text, const QString& separator)
{
    Rebuild<TZvlSt>(set, text, separator, TZvlSt_FZVL_STATUT);
}

// "32a" becomes "32A": 32 gives 320 and "A" (65 - 64) adds 1, so 321. Other lengths use only the
// first two characters: "1234" gives 120 and "x" gives 0.
qint32 CategoryNumber(const QString& category)
{
    const QString c = category.toUpper();
    qint32 n = DigitsAsNumber(c.left(2));
    if (n < 0 || n > 99) n = 0;
    n *= 10;
    // "!" has the character value 33, and 33 - 64 is -31; the lower bound keeps "00!" at 0.
    if (c.size() == 3) n += qMax(0, int(c.at(2).unicode()) - 64);
    return n;
}

QString CategoryNumberText(const QString& category)
{
    const QString c = category.trimmed();
    // The length is checked here because CategoryNumber accepts any: "1234" would come back as
    // 120.
    if (c.size() != 2 && c.size() != 3) return QString();
    return QString::number(CategoryNumber(c));
}

QString ExportedStatus(TZvlSt* row)
{
    const QString code = row->Texts().Get(TZvlSt_FZVL_STATUT);
    // The comparison is exact, so only the plain "29" can change; a code with blanks around it
    // goes out as stored.
    if (code != QLatin1String("29")) return code;
    TLHC* unit = UnitOf(row);
    // A row with no unit above it counts as having the flag off and gives "53".
    return unit && unit->m_c.FExportProQVT ? code : QStringLiteral("53");
}

qint32 StatusSortKey(const QString& code)
{
    const qint32 n = DigitsAsNumber(code);
    // The four codes become -48, -44, -40 and -39 and so keep their order among themselves, while
    // "55" stays 55.
    return (n == 2 || n == 6 || n == 10 || n == 11) ? n - 50 : n;
}

// ---- class descriptions --------------------------------------------------------------

void DescribeCategorySet(TClassBuilder<TKategorie1MN>& b)
{
    b.readOnly("KategorieVcetnePrekryvu", &TKategorie1MN::KategorieVcetnePrekryvu).never();
    b.readOnly("KategorieVcetnePrekryvuSMezerama", &TKategorie1MN::KategorieVcetnePrekryvuSMezerama).never();
    b.writeOnly("NovaKategorieVcetnePrekryvu", &TKategorie1MN::SetNovaKategorieVcetnePrekryvu).never();
    b.writeOnly("NovaKategorieVcetnePrekryvuSCarkama", &TKategorie1MN::SetNovaKategorieVcetnePrekryvuSCarkama)
        .never();
    b.readOnly("KATEGORIEint", &TKategorie1MN::KATEGORIEint).never();
}

// NovaZvlStVcetnePrekryvu and its comma form rebuild the list, while ZvlStVcetnePrekryvuBezMazani
// merges the codes into the rows already there.
void DescribeStatusSet(TClassBuilder<TZvlStMN>& b)
{
    b.readOnly("ZvlStVcetnePrekryvu", &TZvlStMN::ZvlStVcetnePrekryvu).never();
    b.writeOnly("NovaZvlStVcetnePrekryvu", &TZvlStMN::SetNovaZvlStVcetnePrekryvu).never();
    b.writeOnly("NovaZvlStVcetnePrekryvuSCarkama", &TZvlStMN::SetNovaZvlStVcetnePrekryvuSCarkama).never();
    b.writeOnly("ZvlStVcetnePrekryvuBezMazani", &TZvlStMN::SetZvlStVcetnePrekryvuBezMazani).never();
}

void DescribeStandCategories(TClassBuilder<TPorost>& b)
{
    b.writeOnly("ZVL_ST_Pridej", [](TPorost* p, QString v) {
         v.remove(QLatin1Char(' '));
         if (v.isEmpty()) return;
         TZvlStMN* set = p->ZvlStMn();
         set->SetNovyPrvek(v);  // none is current when the code is listed
         // With a listed code there is no current row, so the test stops here and leaves the list
         // unchanged.
         if (TZvlSt* r = set->Current()) StoreStatus(r, v);
     }).never();
}

// ---- column routines -------------------------------------------------------------------

void IgnoreWrite(TElement*, const TColumnDef&, const TPropValue&) { }

TPropValue ReadKatSpecOfStand(TElement* record, const TColumnDef&)
{
    TPorost* p = StandOf(record);
    return TPropValue(qint64(p ? p->m_c.FKAT_SPEC : 0));
}

void WriteStatusCode(TElement* record, const TColumnDef&, const TPropValue& value)
{
    // Goes through StoreStatus rather than setting the text alone, so that the row's name follows
    // the new code.
    StoreStatus(Status(record), PropValueString(value));
}

TPropValue ReadStatusName(TElement* record, const TColumnDef&)
{
    return TPropValue(StatusText(Status(record), TCodeList::TB_ZVL_Stat, "TB_ZVL_Stat"));
}

TPropValue ReadStatusShortName(TElement* record, const TColumnDef&)
{
    return TPropValue(StatusText(Status(record), TCodeList::TB_ZVL_StatZkr, "TB_ZVL_StatZkr"));
}

TPropValue ReadStatusExported(TElement* record, const TColumnDef&)
{
    return TPropValue(ExportedStatus(Status(record)));
}

TPropValue ReadStatusXml(TElement* record, const TColumnDef&)
{
    TZvlSt* row = Status(record);
    const QString mine = ExportedStatus(row);
    if (auto* set = dynamic_cast<TZvlStMN*>(row->OwnerLesniMnozina())) {
        // Only rows before this one are compared, so the first of equal codes keeps its text and
        // later ones read empty. The exported forms are compared: with the flag off, "29" followed
        // by "53" gives "53" and then the empty text.
        for (int i = 0; i < set->Count(); ++i) {
            TZvlSt* other = set->At(i);
            if (other == row) break;
            if (other && ExportedStatus(other) == mine) return TPropValue(QString());
        }
    }
    return TPropValue(mine);
}

TPropValue ReadStatusSortKey(TElement* record, const TColumnDef&)
{
    return TPropValue(qint64(StatusSortKey(Status(record)->Texts().Get(TZvlSt_FZVL_STATUT))));
}

TPropValue ReadStandStatus1(TElement* record, const TColumnDef&)
{
    return TPropValue(StatusAt(Stand(record)->ZvlStMn(), 0));
}
TPropValue ReadStandStatus2(TElement* record, const TColumnDef&)
{
    return TPropValue(StatusAt(Stand(record)->ZvlStMn(), 1));
}
TPropValue ReadStandStatus3(TElement* record, const TColumnDef&)
{
    return TPropValue(StatusAt(Stand(record)->ZvlStMn(), 2));
}

void WriteStandStatus1(TElement* record, const TColumnDef&, const TPropValue& value)
{
    const QString v = PropValueString(value);
    TZvlStMN* set = Stand(record)->ZvlStMn();
    if (set->Count() == 0) {
        // Blank text makes no row in an empty list. With a row already there it is stored, so the
        // code is emptied but the row stays and later positions do not move.
        if (v.trimmed().isEmpty()) return;
        NewStatusRow(set);
    }
    if (TZvlSt* r = set->At(0)) StoreStatus(r, v);
}

void WriteStandStatus2(TElement* record, const TColumnDef& col, const TPropValue& value)
{
    const QString v = PropValueString(value);
    TZvlStMN* set = Stand(record)->ZvlStMn();
    // The placeholder is made before the blank test, so even a blank text leaves one row "0" in a
    // list that was empty.
    if (set->Count() == 0) WriteStandStatus1(record, col, TPropValue(QStringLiteral("0")));
    if (set->Count() == 1) {
        if (v.trimmed().isEmpty()) return;
        NewStatusRow(set);
    }
    if (TZvlSt* r = set->At(1)) StoreStatus(r, v);
}

void WriteStandStatus3(TElement* record, const TColumnDef& col, const TPropValue& value)
{
    const QString v = PropValueString(value);
    TZvlStMN* set = Stand(record)->ZvlStMn();
    // The second routine fills in the first position as well: "7" written to an empty list gives
    // "0", "0", "7". With one row present only the second placeholder is added.
    if (set->Count() < 2) WriteStandStatus2(record, col, TPropValue(QStringLiteral("0")));
    if (set->Count() == 2) {
        if (v.trimmed().isEmpty()) return;
        NewStatusRow(set);
    }
    if (TZvlSt* r = set->At(2)) StoreStatus(r, v);
}

TPropValue ReadStandStatusesSlash(TElement* record, const TColumnDef&)
{
    return TPropValue(JoinCodes(Stand(record)->ZvlStMn(), kZvlStatut, QStringLiteral("/")));
}

TPropValue ReadStandStatusesBlank(TElement* record, const TColumnDef&)
{
    return TPropValue(JoinCodes(Stand(record)->ZvlStMn(), kZvlStatut, QStringLiteral(" ")));
}

TPropValue ReadStandStatusesXml(TElement* record, const TColumnDef&)
{
    return TPropValue(
        JoinCodes(Stand(record)->ZvlStMn(), QStringLiteral("ZVL_STATUT_XML"), QStringLiteral("$")));
}

void WriteStandStatusesXml(TElement* record, const TColumnDef&, const TPropValue& value)
{
    const QString v = PropValueString(value);
    TZvlStMN* set = Stand(record)->ZvlStMn();
    KeepDeletions(set);
    set->SmazVsechnyPrvkyVMnozine();
    // A text of blanks would otherwise be one piece and make a row with a blank code.
    if (v.trimmed().isEmpty()) return;
    // NewStatusRow adds a row without looking for an equal one, so "29$29" gives two rows.
    for (const QString& piece : Pieces(v, QStringLiteral("$")))
        if (TZvlSt* r = NewStatusRow(set)) StoreStatus(r, piece);
}

TPropValue ReadStandStatusNames(TElement* record, const TColumnDef&)
{
    return TPropValue(
        JoinCodes(Stand(record)->ZvlStMn(), QStringLiteral("ZVL_STATUT_nazevZkr"), QStringLiteral(" /")));
}

TPropValue ReadStandMainCategory(TElement* record, const TColumnDef&)
{
    return TPropValue(Stand(record)->HlavniKATEGORIE());
}

TPropValue ReadStandMainCategoryNumber(TElement* record, const TColumnDef&)
{
    return TPropValue(CategoryNumberText(Stand(record)->HlavniKATEGORIE().toUpper()));
}

TPropValue ReadStandMainStatus(TElement* record, const TColumnDef&)
{
    return TPropValue(StatusAt(Stand(record)->ZvlStMn(), 0));
}

}  // namespace dx::categ

using namespace dx::categ;

// ---- TKategorie1MN -------------------------------------------------------------------

QString TKategorie1MN::KategorieVcetnePrekryvu()
{
    return JoinCodes(this, QStringLiteral("KATEGORIE"), QStringLiteral("/"));
}
QString TKategorie1MN::KategorieVcetnePrekryvuSMezerama()
{
    return JoinCodes(this, QStringLiteral("KATEGORIE"), QStringLiteral(" "));
}
void TKategorie1MN::SetNovaKategorieVcetnePrekryvu(const QString& v)
{
    ReplaceCodes(this, v, QStringLiteral("/"));
}
void TKategorie1MN::SetNovaKategorieVcetnePrekryvuSCarkama(const QString& v)
{
    ReplaceCodes(this, v, QStringLiteral(","));
}

qint32 TKategorie1MN::KATEGORIEint()
{
    TKategorie1* first = At(0);
    if (!first) return 0;
    TPorost* p = first->OwnerPorost();
    // Within a stand its main category counts, not simply the first row: "31b/31c" gives 313 when
    // the unit's FVerzeProArdvel is set and 312 otherwise.
    return CategoryNumber(p ? p->HlavniKATEGORIE() : first->Texts().Get(TKategorie1_FKATEGORIE));
}

bool TKategorie1MN::ObsahujeKategorii(const QString& code)
{
    // Both sides are trimmed and upper-cased, then compared whole: " 32B " finds "32b", while "32"
    // does not.
    const QString wanted = code.trimmed().toUpper();
    for (int i = 0; i < Count(); ++i)
        if (TKategorie1* r = At(i); r && r->Texts().Get(TKategorie1_FKATEGORIE).trimmed().toUpper() == wanted)
            return true;
    return false;
}

// ---- TZvlStMN --------------------------------------------------------------------------

QString TZvlStMN::ZvlStVcetnePrekryvu()
{
    return JoinCodes(this, QStringLiteral("ZVL_STATUT"), QStringLiteral("/"));
}
void TZvlStMN::SetNovaZvlStVcetnePrekryvu(const QString& v) { ReplaceCodes(this, v, QStringLiteral("/")); }
void TZvlStMN::SetNovaZvlStVcetnePrekryvuSCarkama(const QString& v)
{
    ReplaceCodes(this, v, QStringLiteral(","));
}

void TZvlStMN::SetZvlStVcetnePrekryvuBezMazani(const QString& v)
{
    // The old rows are taken out from the last to the first and kept aside.
    std::vector<TZvlSt*> kept;
    for (int i = Count() - 1; i >= 0; --i) {
        TZvlSt* r = At(i);
        if (!r) continue;
        // The row is taken out but not freed. Until AddElement below, only the vector keeps hold
        // of it.
        RemoveElement(r);
        kept.push_back(r);
    }
    SetAktualniDirect(nullptr);
    // The old rows sit in kept, so ReplaceCodes finds none of them to move to the deleted-children
    // set or to free.
    ReplaceCodes(this, v, QStringLiteral("/"));
    // Each old row replaces the new row of its code (so a code present
    // before stays once, as its old row).
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        TZvlSt* old = *it;
        const QString code = old->Texts().Get(TZvlSt_FZVL_STATUT);
        // At most one row is dropped for each old row: with the old "10" and the text "2/10" the
        // new "10" goes, and the list is "2", "10" before sorting.
        if (auto* same = dynamic_cast<TZvlSt*>(PrvekPodleHodnotyProperty(QStringLiteral("ZVL_STATUT"), code)))
            DropStatus(this, same);
        AddElement(old);
    }
    // Sorted as text, so "10" comes before "2".
    if (Count() > 1) setridPodlePropertyString(QStringLiteral("ZVL_STATUT"), true);
}

bool TZvlStMN::ObsahujeZvlSt(const QString& code)
{
    const QString wanted = code.trimmed().toUpper();
    for (int i = 0; i < Count(); ++i)
        if (TZvlSt* r = At(i); r && r->Texts().Get(TZvlSt_FZVL_STATUT).trimmed().toUpper() == wanted)
            return true;
    return false;
}

void TZvlStMN::SmazBileZvlStatuty()
{
    for (int i = Count() - 1; i >= 0; --i) {
        TZvlSt* r = At(i);
        if (!r) continue;
        // MarksOf is asked first, so the colour is read only for a row that has marks. A row
        // without marks counts as not blue and is dropped.
        const bool blue = MarksOf(r) && IsBlueMarkColor(GetBarva(r, QStringLiteral("ZVL_STATUT")));
        if (blue) continue;
        DropStatus(this, r);
    }
}

void TZvlStMN::SetridInduktDopredu()
{
    if (Count() < 2) return;
    qint32 previous = 0;
    bool outOfOrder = false;
    for (int i = 0; i < Count(); ++i) {
        TZvlSt* r = At(i);
        const qint32 key = r ? StatusSortKey(r->Texts().Get(TZvlSt_FZVL_STATUT)) : 0;
        // "55/10/2" has the keys 55, -40 and -48, and -40 after 55 is enough to ask for a sort.
        // Equal keys are not.
        if (i > 0 && key < previous) outOfOrder = true;
        previous = key;
    }
    if (outOfOrder) setridPodlePropertyLongInt(QStringLiteral("CisloZvlStInduktDopredu"), true);
    // The first row becomes current even when no sort was needed; a list of fewer than two rows
    // has returned earlier with its current row as it was.
    SetAktualniDirect(Get(0));
}

// ---- TPorost ----------------------------------------------------------------------------

bool TPorost::EZvl_st(const QString& code) { return ZvlStMn()->ObsahujeZvlSt(code); }

QString TPorost::HlavniKATEGORIE()
{
    TKategorie1MN* set = Kategorie1Mn();
    TKategorie1* first = set->At(0);
    if (!first) return QString();
    const QString main = first->Texts().Get(TKategorie1_FKATEGORIE);
    TLHC* unit = UnitOf(this);
    if (!unit || !unit->m_c.FVerzeProArdvel) return main;
    const QString lower = main.toLower();
    // A leading "31a" or "31b" gives way to a "31c" anywhere in the list, returned in lower case
    // even if stored as "31C". "32a/31c" stays "32a".
    if (lower != QLatin1String("31a") && lower != QLatin1String("31b")) return main;
    for (int i = 0; i < set->Count(); ++i)
        if (TKategorie1* r = set->At(i);
            r && r->Texts().Get(TKategorie1_FKATEGORIE).toLower() == QLatin1String("31c"))
            return QStringLiteral("31c");
    return main;
}
