// The columns of the current compartment, sub-compartment, stand, category
// and special status, and of the owner row of the current stand.
#include "forest/flat/flataccessor.h"
#include "forest/records/owners.h"

#include <cstring>
#include <vector>

namespace {

using L = TFlatLevel;
using T = TColTyp;
constexpr quint8 R = kFlatRead;
constexpr quint8 W = kFlatWrite;
constexpr quint8 RW = kFlatReadWrite;
constexpr TFlatLookup kCreating = TFlatLookup::Creating;

// ---- routines ----------------------------------------------------------------------------

TPorost* StandOf(TElement* record) { return dynamic_cast<TPorost*>(record); }

bool HasStatuses(TElement* record) { return FlatHasChildSet(record, &TZvlStMN::StaticClass()); }
bool HasCategories(TElement* record) { return FlatHasChildSet(record, &TKategorie1MN::StaticClass()); }

// The stand's columns over its special statuses and categories: a stand
// that has never had any reads the default without being given an empty
// set.
TPropValue ReadIfStatuses(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    if (!HasStatuses(record)) return TLHCPrezCele::MissingValue(col);
    return TLHCPrezCele::ReadField(record, col);
}

TPropValue ReadIfCategories(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    if (!HasCategories(record)) return TLHCPrezCele::MissingValue(col);
    return TLHCPrezCele::ReadField(record, col);
}

// The text of the stand's first special status (the status row's own
// ZVL_STATUT_nazev); empty without statuses.
TPropValue ReadFirstStatusText(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    TPorost* p = StandOf(record);
    if (!p || !HasStatuses(p) || p->ZvlStMn()->Count() == 0) return TLHCPrezCele::MissingValue(col);
    return TLHCPrezCele::ReadField(p->ZvlStMn()->At(0), col);
}

// Every category code of the stand joined by "/"; a write replaces the
// stand's categories by the codes given.
TPropValue ReadCategoriesSlash(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    TPorost* p = StandOf(record);
    if (!p || !HasCategories(p)) return TPropValue(QString());
    return TPropValue(p->Kategorie1Mn()->KategorieVcetnePrekryvu());
}

void WriteCategoriesSlash(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue& value)
{
    if (TPorost* p = StandOf(record))
        p->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(PropValueString(value));
}

// ExistujeZVL_ST_n: one of the stand's special statuses has the code n
// (the column's field holds n in decimal).
TPropValue ReadStatusExists(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    TPorost* p = StandOf(record);
    if (!p || !HasStatuses(p)) return TPropValue(qint64(0));
    const QString code = QString::fromLatin1(col.field);
    TZvlStMN* set = p->ZvlStMn();
    for (int i = 0; i < set->Count(); ++i)
        if (TZvlSt* s = set->At(i); s && s->Texts().Get(TZvlSt_FZVL_STATUT).trimmed() == code)
            return TPropValue(qint64(1));
    return TPropValue(qint64(0));
}

// MAJ_NAZ1..3: the owner's name in consecutive 255-character slices (the
// last character of the column's name is the slice's number).
TPropValue ReadOwnerNameSlice(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    static const TFlatColumn kOwnerName {"MAJ_NAZ", L::Stand, nullptr, T::Text, R};
    constexpr int kSlice = 255;
    const QString name = PropValueString(TLHCPrezCele::ReadField(record, kOwnerName));
    const int slice = col.name[std::strlen(col.name) - 1] - '1';
    return TPropValue(name.mid(qsizetype(slice) * kSlice, kSlice));
}

// The owner row of the stand: the last row of the unit's owner list whose
// trimmed kind and code are the stand's kind (in decimal) and code; none
// when the unit has no owner list or no row matches.
Tmajetky* OwnerRow(TPorost* p)
{
    TOwnerEntity* lists = p ? p->ciselKavraOwnEnt() : nullptr;
    if (!lists || !lists->List()) return nullptr;
    for (TElement* c : *lists->List())
        if (auto* owners = dynamic_cast<TmajetkyMN*>(c))
            return owners->NajdiMAJ_DRUH_MAJ_KOD(
                QString::number(p->m_c.FMAJ_DRUH), p->Texts().Get(TPorost_FMAJ_KOD));
    return nullptr;
}

// X_C: the owner row's property `field` (X_C itself unless named); the
// empty text, 0 or 0.0 without a row.
TPropValue ReadOwnerColumn(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    Tmajetky* row = OwnerRow(StandOf(record));
    if (!row) return TLHCPrezCele::ToColumnType(col.typ, TPropValue());
    return TLHCPrezCele::ReadField(row, col);
}

// ---- the special-status flags, generated ---------------------------------------------

constexpr int kStatusFlags = 62;
struct TStatusFlagNames {
    char name[kStatusFlags][20];
    char code[kStatusFlags][3];
};
constexpr TStatusFlagNames MakeStatusFlagNames()
{
    TStatusFlagNames t {};
    constexpr char prefix[] = "ExistujeZVL_ST_";
    for (int n = 1; n <= kStatusFlags; ++n) {
        int k = 0;
        for (; prefix[k]; ++k) t.name[n - 1][k] = prefix[k];
        int d = 0;
        if (n >= 10) t.code[n - 1][d++] = char('0' + n / 10);
        t.code[n - 1][d++] = char('0' + n % 10);
        for (int i = 0; i < d; ++i) t.name[n - 1][k + i] = t.code[n - 1][i];
    }
    return t;
}
constexpr TStatusFlagNames kStatusFlagNames = MakeStatusFlagNames();

// ---- the tables ------------------------------------------------------------------------

const TFlatColumn kStandColumns[] = {
    // Compartment. ODDEL is the name a condition uses (ODD is a function of
    // the condition language); the key write renames the compartment.
    {"ODD", L::Compartment, nullptr, T::Int, RW},
    {"ODDEL", L::Compartment, "ODD", T::Int, RW},
    {"ODD_ID", L::Compartment, nullptr, T::Int, RW},
    // Sub-compartment and stand; the key writes rename the element (a blank
    // stand mark changes nothing).
    {"DIL", L::SubCompartment, nullptr, T::Text, RW},
    {"POR", L::Stand, nullptr, T::Text, RW},
    {"POR_P", L::Stand, nullptr, T::Dbl, R},
    {"POR_V", L::Stand, nullptr, T::Dbl, R},
    {"PAS_OHR", L::Stand, nullptr, T::Text, RW},
    {"LES_OBL", L::Stand, nullptr, T::Text, RW},
    {"LES_PODOBL", L::Stand, nullptr, T::Text, RW},
    {"ZONACE", L::Stand, nullptr, T::Text, R},
    {"NP_ZONA_2020", L::Stand, "ZONACE", T::Text, R},
    {"CISLO_ZONY", L::Stand, nullptr, T::Int, R},
    {"KAT_SPEC", L::Stand, nullptr, T::Int, RW},
    // The stand's special statuses and categories.
    {"ZVL_STATUT", L::Stand, nullptr, T::Text, RW, kCreating, nullptr, ReadIfStatuses},
    {"ZVL_STATUT_XML", L::Stand, nullptr, T::Text, RW, kCreating, nullptr, ReadIfStatuses},
    {"ZVL_ST_Pridej", L::Stand, nullptr, T::Text, W},
    {"ZVL_STATUT_nazev", L::Stand, nullptr, T::Text, R, kCreating, nullptr, ReadFirstStatusText},
    {"HlavniKATEGORIE", L::Stand, nullptr, T::Text, R, kCreating, nullptr, ReadIfCategories},
    {"KategorieVcetnePrekryvu", L::Stand, nullptr, T::Text, RW, kCreating, nullptr, ReadCategoriesSlash,
        WriteCategoriesSlash},
    // Owner.
    {"MAJ_KOD", L::Stand, nullptr, T::Text, RW},
    {"MAJ_DRUH", L::Stand, nullptr, T::Int, RW},
    {"MAJ_KOD_BAR", L::Stand, "MAJ_KOD", T::Int, R, kCreating, nullptr, FlatReadColourCode},
    {"MAJ_NAZ", L::Stand, nullptr, T::Text, R},
    {"MAJ_NAZ1", L::Stand, nullptr, T::Text, R, kCreating, nullptr, ReadOwnerNameSlice},
    {"MAJ_NAZ2", L::Stand, nullptr, T::Text, R, kCreating, nullptr, ReadOwnerNameSlice},
    {"MAJ_NAZ3", L::Stand, nullptr, T::Text, R, kCreating, nullptr, ReadOwnerNameSlice},
    // Plain fields.
    {"SDR_POR", L::Stand, nullptr, T::Text, RW},
    {"HOS", L::Stand, nullptr, T::Text, RW},
    {"DRUH_POZ", L::Stand, nullptr, T::Text, RW},
    {"OLH", L::Stand, "OLH_98", T::Text, RW},
    {"POR_TEXT_string", L::Stand, "POR_TEXT", T::Text, RW},
    {"HIST_ROZD", L::Stand, nullptr, T::Text, RW},
    {"HIST_LHPOD", L::Stand, nullptr, T::Text, RW},
    {"HIST_LHC", L::Stand, nullptr, T::Int, RW},
    {"KATEG_ST", L::Stand, nullptr, T::Text, RW},
    {"DRUH_UZIV_ST", L::Stand, nullptr, T::Int, RW},
    {"TER_SK_POR_ST", L::Stand, nullptr, T::Text, RW},
    // Organisational levels: read as the level's number, empty without the
    // level; a blank write does nothing, a write of level 2 or 3 makes the
    // missing lower levels with 0 (the stand's own writes).
    {"ORG_UROVEN1", L::Stand, nullptr, T::Text, RW},
    {"ORG_UROVEN2", L::Stand, nullptr, T::Text, RW},
    {"ORG_UROVEN3", L::Stand, nullptr, T::Text, RW},
    {"ORG_UR1", L::Stand, "ORG_UROVEN1", T::Text, RW},
    {"ORG_UR2", L::Stand, "ORG_UROVEN2", T::Text, RW},
    {"ORG_UR3", L::Stand, "ORG_UROVEN3", T::Text, RW},
    // Code texts.
    {"ORG_UROVEN1_nazev", L::Stand, nullptr, T::Text, R},
    {"ORG_UROVEN2_nazev", L::Stand, nullptr, T::Text, R},
    {"ORG_UROVEN3_nazev", L::Stand, nullptr, T::Text, R},
    {"OLH_nazev", L::Stand, nullptr, T::Text, R},
    {"DRUH_POZ_nazev", L::Stand, nullptr, T::Text, R},
    {"LES_OBL_nazev", L::Stand, nullptr, T::Text, R},
    {"LES_PODOBL_nazev", L::Stand, nullptr, T::Text, R},
    // The stand's current category and special status.
    {"KATEGORIE", L::Category, nullptr, T::Text, R},
    {"ZVL_STAT", L::SpecialStatus, "ZVL_STATUT", T::Text, R},
    {"ZVL_ST_naz", L::SpecialStatus, "ZVL_STATUT_nazev", T::Text, R},
    {"ZVL_ST_zkr", L::SpecialStatus, "ZVL_STATUT_nazevZkr", T::Text, R},
};

// The owner row's fields: the row's property of the same name (the row
// publishes its fields with the _C ending).
#define DX_OWNER(Name, Typ)                                                                                  \
    {                                                                                                        \
#Name, L::Stand, nullptr, T::Typ, R, kCreating, nullptr, ReadOwnerColumn                             \
    }
const TFlatColumn kOwnerColumns[] = {
    DX_OWNER(LV_C, Text), DX_OWNER(PARCIS_C, Text), DX_OWNER(PARPOD_C, Text), DX_OWNER(PARDIL_C, Text),
    DX_OWNER(PARVYM_C, Text), DX_OWNER(DRUH_POZ_C, Text), DX_OWNER(PUPFL_C, Text), DX_OWNER(TEZB_VYP_C, Int),
    DX_OWNER(TEZB_MAX_C, Int), DX_OWNER(LesniPoz_C, Dbl),  // the row reads it rounded to four places
    DX_OWNER(JinePoz_C, Dbl), DX_OWNER(RodneCis_C, Text), DX_OWNER(JmePrijm_C, Text), DX_OWNER(ICO_C, Text),
    DX_OWNER(ObchodJm_C, Text), DX_OWNER(Zastupce_C, Text), DX_OWNER(PSC_C, Int), DX_OWNER(AdrObec_C, Text),
    DX_OWNER(AdrUlice_C, Text), DX_OWNER(AdrCDomu_C, Text), DX_OWNER(Obec_C, Text), DX_OWNER(OSTATNI_C, Text),
    DX_OWNER(KOD_C, Int), DX_OWNER(DOPLKOD_C, Int), DX_OWNER(CISJEDN_C, Text), DX_OWNER(DATVYDANI_C, Text),
    DX_OWNER(UZIVATEL_C, Text), DX_OWNER(ZADATEL_C, Text), DX_OWNER(CISORG_C, Text),
    DX_OWNER(ODB_SPR_C, Text), DX_OWNER(NAJDATE_C, Text), DX_OWNER(NAJPLAT_C, Text),
    DX_OWNER(CJ_ROZHOD_C, Text), DX_OWNER(NAHRADA_C, Text), DX_OWNER(POZN_C, Text), DX_OWNER(UZIV_C, Text),
    DX_OWNER(DOHODA_C, Text), DX_OWNER(CjOU_C, Text),
    {"LES_URAD_nazev_C", L::Stand, "LES_URAD_nazev_C1", T::Text, R, kCreating, nullptr, ReadOwnerColumn},
    DX_OWNER(JmePrijmZpln_C, Text), DX_OWNER(PSCZpln_C, Text), DX_OWNER(EMailZpln_C, Text),
    DX_OWNER(ObecZpln_C, Text), DX_OWNER(TelefonZpln_C, Text), DX_OWNER(UliceZpln_C, Text),
    DX_OWNER(CDomuZpln_C, Text), DX_OWNER(FaxZpln_C, Text), DX_OWNER(VPred_C, Text),
    DX_OWNER(DnePred_C, Text), DX_OWNER(PrilohyPred_C, Text), DX_OWNER(ZastOU_C, Text),
    DX_OWNER(TEZB_VYCH_C, Int), DX_OWNER(ZAS_CEL_C, Int),
    DX_OWNER(PSC_txt_C, Text),  // the row's PSC_txt, else its PSC; "0" reads empty
};
#undef DX_OWNER

}  // namespace

TFlatColumnTable FlatColumnsOfStand()
{
    static const std::vector<TFlatColumn> table = [] {
        std::vector<TFlatColumn> t(std::begin(kStandColumns), std::end(kStandColumns));
        for (int n = 0; n < kStatusFlags; ++n)
            t.push_back({kStatusFlagNames.name[n], L::Stand, kStatusFlagNames.code[n], T::Bool, R, kCreating,
                nullptr, ReadStatusExists});
        return t;
    }();
    return table;
}

TFlatColumnTable FlatColumnsOfOwner() { return kOwnerColumns; }
