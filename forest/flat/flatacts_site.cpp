// Site, category and nature-protection completion actions of the flat
// accessor: the stand's categories and special statuses from the unit's
// tables, the protection codes and note from the categories, the site
// series, target management set and site-type set from the forest type,
// the normalised forest type and the terrain group.
#include "forest/flat/flatactions.h"
#include "forest/measures/parkcomposition.h"
#include "forest/measures/standops.h"
#include "forest/records/unitfill.h"
#include "forest/records/unitnotes.h"

#include <optional>
#include <vector>

namespace {

using namespace dx::unitfill;
using dx::unitnotes::DoplnPoznamkuDleKategPor;

// A record of another type casts to null, and the actions below use the result unchecked, so they
// must be called with a TLHC.
TLHC* Unit(TElement* record) { return dynamic_cast<TLHC*>(record); }

// Works on its own copy, so the caller's text stays as it was. Plain spaces go, other white space
// stays.
QString WithoutBlanks(QString s) { return s.remove(QLatin1Char(' ')); }

// The stand's categories (special statuses), last to first, to the
// deleted rows.
void DeleteCategories(TPorost* p)
{
    TKategorie1MN* set = p->Kategorie1Mn();
    // Counting down keeps the indexes still to come valid while rows leave the set.
    for (int i = set->Count() - 1; i >= 0; --i)
        if (TKategorie1* k = set->At(i)) p->PresunDoSmazKategorie1(k);
}

// A row that must outlive this call has to be taken out of the set beforehand, as DoplnZvlSt does.
void DeleteStatuses(TPorost* p)
{
    TZvlStMN* set = p->ZvlStMn();
    for (int i = set->Count() - 1; i >= 0; --i)
        if (TZvlSt* s = set->At(i)) p->PresunDoSmazZvlSt(s);
}

// Compares the categories as one text and deletes rows only when it differs, so rows that already
// agree remain the same objects. The option selects what to compare with: the KTGDlePor text or
// the stand table.
void DoplnKategorii(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TPorost* p = Unit(record)->PorostVzdy();
    const TNastaveniPHS& o = p->StorageOptions();
    const QString current = p->Kategorie1Mn()->KategorieVcetnePrekryvu();
    if (o.DoplnovatKtgZvlOchrZeSamostTabulek) {
        if (current != KTGDlePor(p, o.CelOddZahrn)) DeleteCategories(p);
        // Runs whether or not the old rows were deleted.
        DoplnKTGDlePor(p, false);
    } else {
        const QString table = KategorieVcetnePrekryvu_zTabulkyPorostu(p);
        // The return has to come before the deletion, otherwise equal categories would be deleted
        // and built again.
        if (current == table) return;
        DeleteCategories(p);
        p->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(table);
    }
}

// With the stand table, a blank status row the user has just added is
// kept: it is taken out of the set before the statuses are deleted (a new
// stand frees deleted rows at once) and put back afterwards.
void DoplnZvlSt(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TPorost* p = Unit(record)->PorostVzdy();
    const TNastaveniPHS& o = p->StorageOptions();
    TZvlStMN* set = p->ZvlStMn();
    if (o.DoplnovatKtgZvlOchrZeSamostTabulek) {
        // Here the texts are compared with their blanks, unlike in the stand table branch below.
        if (set->ZvlStVcetnePrekryvu() != ZVLDlePor(p, o.CelOddZahrn)) DeleteStatuses(p);
        DoplnZVLDlePor(p, false);
        return;
    }
    const QString table = ZvlStVcetnePrekryvu_zTabulkyPorostu(p);
    // Blanks do not count as a difference: "5 / 7" and "5/7" are equal, and the rows stay
    // untouched.
    if (WithoutBlanks(set->ZvlStVcetnePrekryvu()) == WithoutBlanks(table)) return;
    TZvlSt* kept = nullptr;
    // The current row is set aside if it is a status, still belongs to this set and has nothing
    // but blanks in ZVL_STATUT. Membership matters because the row is later put back into this
    // very set.
    if (set->Count() > 0)
        if (auto* s = dynamic_cast<TZvlSt*>(set->AktualniPrvek());
            s && set->PrvekJeVMnozine(s) && WithoutBlanks(FlatText(s, "ZVL_STATUT")).isEmpty()) {
            kept = s;
            set->RemoveElement(s);
        }
    DeleteStatuses(p);
    // The current element may be a row just deleted or the one taken out, so it is cleared before
    // new rows are made.
    set->SetAktualniPrvek(nullptr);
    set->SetNovaZvlStVcetnePrekryvu(table);
    // With two rows from "5/7", a blank current row and an empty table text, the blank row is
    // taken out, the two are deleted, none is made, and the blank one returns as the sole and
    // current row.
    if (kept) {
        set->AddElement(kept);
        set->SetAktualniPrvek(kept);
    }
}

// ---- protection codes and note -----------------------------------------------------------------

// The areal records the protection columns work on, each by its
// non-creating lookup.
TLesniPlosnyPrvek* GroupOf(TLHC* u) { return u->PorostniSkupinakdyzJe(); }
TLesniPlosnyPrvek* BarrenOf(TLHC* u) { return u->BezlesikdyzJe(); }
TLesniPlosnyPrvek* OtherLandOf(TLHC* u) { return u->JinyPozemekkdyzJe(); }
TLesniPlosnyPrvek* OtherAreaOf(TLHC* u) { return u->OstatnikdyzJe(); }

// The lookup is a template argument, so Protection<GroupOf> and its siblings are plain functions
// with the signature the action table takes. When the lookup returns null the action does nothing.
template <TLesniPlosnyPrvek* (*of)(TLHC*)>
void Protection(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    if (TLesniPlosnyPrvek* r = of(Unit(record))) DoplnOchrPrirDleKategPor(r, true);
}

// Same scheme as Protection, with the note filled in instead of the codes.
template <TLesniPlosnyPrvek* (*of)(TLHC*)>
void Note(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    if (TLesniPlosnyPrvek* r = of(Unit(record))) DoplnPoznamkuDleKategPor(r);
}

void DoplnOchrPrirDleKategPor_DoPorostu(
    TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    if (TPorost* p = Unit(record)->PorostkdyzJe()) DoplnOchrPrir(p);
}

// ---- site series, target set, forest type ------------------------------------------------------

void SpoctiPLT(TLesniPlosnyPrvek* r)
{
    // The null test sits here so that both callers can hand over their lookup result directly.
    if (r) FlatSetText(r, "PLT", GetPLTdleLT_z_tabulky(r));
}

void SpoctiPLT_PSK(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    SpoctiPLT(Unit(record)->PorostniSkupinakdyzJe());
}

void SpoctiPLT_BZL(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    SpoctiPLT(Unit(record)->BezlesikdyzJe());
}

void SpoctiCIL_HS_PSK(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    if (TPorostniSkupina* g = Unit(record)->PorostniSkupinakdyzJe())
        FlatSetInt(g, "CIL_HS", GetCIL_HSdleLT_z_tabulky(g));
}

void UpravLT(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TPorostniSkupina* g = Unit(record)->PorostniSkupinaVzdy();
    const QString lt = FlatText(g, "LT");
    // Blanks go first because the letter positions count in the closed-up text: "3 k 1 e" becomes
    // "3k1e", then index 1 turns to K and index 3 stays e, giving "3K1e".
    QString n = WithoutBlanks(lt);
    // The length tests protect short entries: " 5 " shrinks to "5", which has no second character.
    if (n.size() > 1) n[1] = n[1].toUpper();
    if (n.size() > 3) n[3] = n[3].toLower();
    if (n != lt) FlatSetText(g, "LT", n);
}

void DoplnSLT(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TPorostniSkupina* g = Unit(record)->PorostniSkupinaVzdy();
    // "3K1" gives "3K"; a shorter LT is taken whole and an empty one clears SLT. Blanks are not
    // removed here, so LT is expected in the form UpravLT leaves.
    const QString slt = FlatText(g, "LT").left(2);
    // An equal value is not written, which leaves the record's edited flag alone.
    if (FlatText(g, "SLT") != slt) FlatSetText(g, "SLT", slt);
}

// The terrain group of a terrain type (its digits as a number); nothing
// for a type the scheme leaves unchanged.
std::optional<QString> TerrainGroup(int type, bool dolvin)
{
    if (dolvin) {
        struct Row {
            std::initializer_list<int> types;
            const char* group;
        };
        // The types are listed singly because a group is not one run of numbers: 13, 23, 31 and 33
        // are all F. Type 14 is in no row, so the caller keeps the group it finds.
        static const Row kRows[] = {{{11, 21}, "U"}, {{12, 22, 32}, "S"}, {{13, 23, 31, 33}, "F"},
            {{15, 16, 25, 26, 35, 36, 45, 46}, "L"}, {{29, 39, 49, 59, 69}, "E"}, {{41, 42, 43}, "K"}};
        for (const Row& r : kRows)
            for (int t : r.types)
                if (t == type) return QString::fromLatin1(r.group);
        return std::nullopt;
    }
    struct Range {
        int from, to;
        const char* group;
    };
    // Both ends belong to the range, so 11, 12 and 13 all give A.
    static const Range kRanges[]
        = {{11, 13, "A"}, {14, 14, "B"}, {15, 15, "C"}, {21, 25, "D"}, {31, 35, "E"}};
    for (const Range& r : kRanges)
        if (type >= r.from && type <= r.to) return QString::fromLatin1(r.group);
    // An unlisted type such as 36 gives an empty text here, not nullopt, so the caller clears the
    // group.
    return QString();
}

void DoplnTerenniSkupinu(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TLHC* u = Unit(record);
    TPorostniSkupina* g = u->PorostniSkupinaVzdy();
    const QString type = FlatText(g, "TER_TYP");
    // Unset means leave the field alone; a set but empty text means clear it.
    std::optional<QString> group;
    if (type.isEmpty()) {
        group = QString();
    } else {
        // Digits are joined whatever stands between them: "4 1" becomes 41, which is K under the
        // dolvin scheme.
        QString digits;
        for (QChar c : type)
            if (c.isDigit()) digits += c;
        // A type without digits counts as 0, which neither scheme lists: the dolvin scheme then
        // keeps the group and the other one clears it.
        group = TerrainGroup(digits.isEmpty() ? 0 : digits.toInt(), u->m_c.FVerzeProVRMDolvin);
    }
    if (group && *group != FlatText(g, "Terenni_skupina")) FlatSetText(g, "Terenni_skupina", *group);
}

void PrvniMistoPSKDleTalvoDoPoznAction(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    if (TPorostniSkupina* g = Unit(record)->PorostniSkupinakdyzJe()) PrvniMistoPSKDleTalvoDoPozn(g);
}

// For actions whose column name differs from the routine's: template instances, the suffixed
// wrapper and the second name of DoplnSLT.
#define DX_FLAT_ACTION_AS(name, routine)                                                                     \
    {                                                                                                        \
        name, TFlatLevel::None, nullptr, TColTyp::Bool, kFlatAction, TFlatLookup::Creating, nullptr,         \
            nullptr, routine                                                                                 \
    }

// Callers run an action by the name text, so renaming an entry breaks them.
const TFlatColumn kSite[] = {
    DX_FLAT_ACTION(DoplnKategorii),
    DX_FLAT_ACTION(DoplnZvlSt),
    DX_FLAT_ACTION_AS("DoplnOchrPrirDleKategPor_PSK", Protection<GroupOf>),
    DX_FLAT_ACTION_AS("DoplnOchrPrirDleKategPor_BZL", Protection<BarrenOf>),
    DX_FLAT_ACTION_AS("DoplnOchrPrirDleKategPor_JP", Protection<OtherLandOf>),
    DX_FLAT_ACTION_AS("DoplnOchrPrirDleKategPor_OST", Protection<OtherAreaOf>),
    DX_FLAT_ACTION(DoplnOchrPrirDleKategPor_DoPorostu),
    DX_FLAT_ACTION_AS("DoplnPoznamkuDleKategPor_PSK", Note<GroupOf>),
    DX_FLAT_ACTION_AS("DoplnPoznamkuDleKategPor_BZL", Note<BarrenOf>),
    DX_FLAT_ACTION_AS("DoplnPoznamkuDleKategPor_JP", Note<OtherLandOf>),
    DX_FLAT_ACTION_AS("DoplnPoznamkuDleKategPor_OST", Note<OtherAreaOf>),
    DX_FLAT_ACTION(SpoctiPLT_PSK),
    DX_FLAT_ACTION(SpoctiPLT_BZL),
    DX_FLAT_ACTION(SpoctiCIL_HS_PSK),
    DX_FLAT_ACTION(UpravLT),
    DX_FLAT_ACTION(DoplnSLT),
    DX_FLAT_ACTION_AS("DoplnSLT1", DoplnSLT),
    DX_FLAT_ACTION(DoplnTerenniSkupinu),
    DX_FLAT_ACTION_AS("PrvniMistoPSKDleTalvoDoPozn", PrvniMistoPSKDleTalvoDoPoznAction),
};

#undef DX_FLAT_ACTION_AS

}  // namespace

TFlatColumnTable FlatActionsOfSite() { return kSite; }
