/*
 * Holds the fixed tables that describe the code lists, their container slots and their wrappers,
 * and translates between enum values and property names. Going from a value to its data is a plain
 * array access, so each table must stand in the order of its enum. Going from a name to a value
 * uses a hash built from the same table on the first call, where letter case and outer spaces do
 * not count. The SQLite module walks the whole catalogue to decide which queries to open, so a
 * change to a row changes what is read from the database.
 */
#include "forest/codes/codelistcatalog.h"

#include <QHash>

namespace {

// A row's position is its TCodeList value: CodeListInfo indexes with it and FindCodeList casts a
// position back to it. A new row therefore goes in at the place of its enum value, not simply at
// the end. Rows with TCodeListDatabase::None carry no SQLite table name, and FormCreate opens no
// query for them. Two rows may share an SQLite slot, as TB_KU6a and TB_KU6b do with FD_KU6; they
// then share one query, though their Paradox slots differ.
const TCodeListInfo kCatalogue[] = {
    {"TB_LT", TTbSlot::Tb_LT, TFdSlot::fd_LT, "CisLT", TCodeListDatabase::CodeLists, "Kod", nullptr, "POPIS",
        "forest type (LT) of a plot: LT_nazev"},
    {"TB_SLT", TTbSlot::Tb_SLT, TFdSlot::fd_SLT, "Cis_SLT", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "forest-type group (SLT): SLT_nazev"},
    {"TB_PLT", TTbSlot::tb_PLT, TFdSlot::fd_PLT, "cis_PLT", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "natural forest type (PLT): PLT_nazev"},
    {"TB_PLT_LT", TTbSlot::tb_PLT_LT, TFdSlot::fd_PLT_LT, "PLT_LT", TCodeListDatabase::CodeLists, "LT;PLO",
        "LT;PLO", "PLT", "forest type to natural forest type within a natural forest region"},
    {"TB_LVS", TTbSlot::tb_LVS, TFdSlot::fd_LVS, "CIS_LVS", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "forest vegetation zone: LVS_Nazev"},
    {"TB_LeOb98", TTbSlot::tb_LeOb98, TFdSlot::fd_LeOb98, "cis_LEOB", TCodeListDatabase::CodeLists, "Kod",
        nullptr, "POPIS", "natural forest region, 1998 list: LES_OBL_nazev"},
    {"TB_LeOb99", TTbSlot::tb_LeOb99, TFdSlot::fd_LeOb99, "CISLOB99", TCodeListDatabase::CodeLists, "KOD",
        nullptr, nullptr, "natural forest region, 1999 list"},
    {"TB_Podob", TTbSlot::tb_Podob, TFdSlot::fd_Podob, "CIS_Podob", TCodeListDatabase::CodeLists, "Kod",
        nullptr, "POPIS", "natural forest sub-region: LES_PODOBL_nazev"},
    {"TB_Ktg", TTbSlot::Tb_Ktg, TFdSlot::fd_Ktg, "KATEGORI", TCodeListDatabase::CodeLists, "KOD", nullptr,
        nullptr, "forest category (KATEGORIE)"},
    {"TB_TeTy1", TTbSlot::tb_TeTy1, TFdSlot::fd_TeTy1, "CIS_TETY", TCodeListDatabase::CodeLists, "Kod",
        nullptr, "POPIS", "terrain type of a stand group: TER_TYP_Nazev"},
    {"TB_tvar", TTbSlot::tb_tvar, TFdSlot::fd_tvar, "tvar", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "management form of a storey: HOSP_TV_nazev"},
    {"TB_HZ", TTbSlot::tb_HZ, TFdSlot::fd_HZ, "zpusob", TCodeListDatabase::CodeLists, "Kod", nullptr, "POPIS",
        "management system of a stand group: HOSP_ZP_Nazev"},
    {"TB_ZJZ", TTbSlot::tb_ZJZ, TFdSlot::fd_ZJZ, "cis_ZJZ", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "how a storey's growing stock was found: M_Z_ZASOBY_nazev"},
    {"TB_nal", TTbSlot::tb_nal, TFdSlot::fd_nal, "cis_nalekomb", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "urgency of a measure: PRO_NAL_nazev, TO_NAL_nazev, TV_NAL_nazev, TVYB_NAL_nazev"},
    {"TB_Duv_tezb", TTbSlot::tb_Duv_tezb, TFdSlot::fd_Duv_tezb, "DUV_TEZB", TCodeListDatabase::CodeLists,
        "Kod", nullptr, "POPIS", "reason of a felling: TO_DUVOD_nazev"},
    {"TB_Zp_TEZBY", TTbSlot::TB_Zp_TEZBY, TFdSlot::fd_Zp_TEZBY, "ZP_TEZBY", TCodeListDatabase::CodeLists,
        "Kod", nullptr, "POPIS", "felling method: TO_ZPUSOB_nazev"},
    {"TB_ODVOZ_TEZ", TTbSlot::TB_ODVOZ_TEZ, TFdSlot::fd_ODVOZ_TEZ, "ODV_TEZ", TCodeListDatabase::CodeLists,
        "KOD", nullptr, nullptr, "transport of felled wood (ODVOZ_TEZ)"},
    {"TB_Druh_Zal", TTbSlot::tb_Druh_Zal, TFdSlot::fd_Druh_Zal, "DRUH_ZAL", TCodeListDatabase::CodeLists,
        "Kod", nullptr, "POPIS", "kind of afforestation: ZAL_DRUH_nazev"},
    {"TB_TypManag", TTbSlot::tb_TypManag, TFdSlot::fd_TypManag, "cismanag", TCodeListDatabase::CodeLists,
        "Kod", nullptr, "POPIS", "management type of a stand group: TypManag_Nazev"},
    {"TB_TechTyp", TTbSlot::tb_TechTyp, TFdSlot::fd_TechTyp, nullptr, TCodeListDatabase::None, nullptr,
        nullptr, nullptr, "technological types"},
    {"TB_Dan", TTbSlot::tb_Dan, TFdSlot::fd_Dan, "CIS_DAN", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "code DAN_Nazev of a stand group"},
    {"TB_Pot_vla", TTbSlot::tb_Pot_vla, TFdSlot::fd_Pot_vla, "Pot_VLA", TCodeListDatabase::CodeLists, "Kod",
        nullptr, "POPIS", "code POT_VLAST_Nazev of a stand group"},
    {"TB_Kval_P", TTbSlot::tb_Kval_P, TFdSlot::fd_Kval_P, "KVAL_P", TCodeListDatabase::CodeLists, "Kod",
        nullptr, "POPIS", "code KVAL_P_nazev of a plot"},
    {"TB_sdr_por", TTbSlot::tb_sdr_por, TFdSlot::fd_sdr_por, "SDR_POR", TCodeListDatabase::CodeLists, "Kod",
        nullptr, "POPIS", "code SDR_POR_nazev of a stand"},
    {"TB_Druh_poz", TTbSlot::tb_Druh_poz, TFdSlot::fd_Druh_poz, "DRUH_POZ", TCodeListDatabase::CodeLists,
        "Kod", nullptr, "POPIS", "land kind: DRUH_POZ_nazev, DRUH_POZ_JP_nazev"},
    {"TB_Cis_Bezl", TTbSlot::TB_Cis_Bezl, TFdSlot::fd_Cis_Bezl, "CIS_BEZL", TCodeListDatabase::CodeLists,
        "Kod", nullptr, "POPIS", "kind of unstocked forest land: BZL_DRUH_nazev"},
    {"TB_Cis_Jine", TTbSlot::TB_Cis_Jine, TFdSlot::fd_Cis_Jine, "Cis_jine", TCodeListDatabase::CodeLists,
        "Kod", nullptr, "POPIS", "kind of other land: JP_DRUH_nazev"},
    {"TB_Cis_Ost", TTbSlot::TB_Cis_Ost, TFdSlot::fd_Cis_Ost, "cis_ost", TCodeListDatabase::CodeLists, "Kod",
        nullptr, "POPIS", "kind of other area: OP_DRUH_nazev"},
    {"TB_Druh_vla", TTbSlot::tb_Druh_vla, TFdSlot::fd_Druh_vla, "DRUH_VLA", TCodeListDatabase::CodeLists,
        "KOD", nullptr, "POPIS", "kind of ownership: MAJ_DR_NAZ"},
    {"TB_ZVL_Stat", TTbSlot::tb_ZVL_Stat, TFdSlot::fd_ZVL_Stat, "ZVL_STAT", TCodeListDatabase::CodeLists,
        "Kod", nullptr, "POPIS", "special status: ZVL_STATUT_nazev"},
    {"TB_ZVL_StatZkr", TTbSlot::tb_ZVL_StatZkr, TFdSlot::fd_ZVL_StatZkr, "ZVL_ST_zkr",
        TCodeListDatabase::CodeLists, "Kod", nullptr, "POPIS",
        "special status, short texts: ZVL_STATUT_nazevZkr"},
    {"TB_PaOh", TTbSlot::Tb_PaOh, TFdSlot::fd_PaOh, "cis_PAOH", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "air-pollution threat zone: PAS_OHR_nazev"},
    {"TB_imise98", TTbSlot::tb_imise98, TFdSlot::fd_imise98, "IMISE", TCodeListDatabase::CodeLists, "Kod",
        nullptr, "POPIS", "air-pollution damage of a species: IMISE_nazev"},
    {"TB_imise99", TTbSlot::tb_imise99, TFdSlot::fd_imise99, "IMISE99", TCodeListDatabase::CodeLists, "KOD",
        nullptr, nullptr, "air-pollution damage, 1999 list"},
    {"TB_posk", TTbSlot::tb_posk, TFdSlot::fd_posk, "CISPOSK1", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "kind of damage: POSKOZ_D_nazev"},
    {"TB_Biotop", TTbSlot::tb_Biotop, TFdSlot::fd_Biotop, nullptr, TCodeListDatabase::None, "KOD", nullptr,
        nullptr, "biotopes"},
    {"TB_DrevCis", TTbSlot::tb_DrevCis, TFdSlot::fd_DrevCis, "CIS_DREV", TCodeListDatabase::CodeLists, "CKOD",
        nullptr, "POPIS_CS;KOD_NEM;POP_NEMEC;Cislo_SLHP;Cislo_Slhp186",
        "tree species: DR_NAZ (Czech name), Zkratka_nebo_Nazev_nemecky and Nazev_nemecky (German short and "
        "full name), Cislo_SLHP96, Cislo_SLHP186 (species numbers); existence test of a species code"},
    {"TB_puvod", TTbSlot::Tb_puvod, TFdSlot::fd_puvod, "Puvod_Dr", TCodeListDatabase::CodeLists, "Kod",
        nullptr, "POPIS", "origin of a species: DR_PUVOD_nazev"},
    {"TB_Gen_PUV", TTbSlot::tb_Gen_PUV, TFdSlot::fd_Gen_PUV, nullptr, TCodeListDatabase::None, "Kod", nullptr,
        "POPIS", "genetic origin: GEN_PUVOD_NAZEV"},
    {"TB_genKl", TTbSlot::tb_genKl, TFdSlot::fd_genKl, "GEN_KLAS", TCodeListDatabase::CodeLists, "Kod",
        nullptr, "POPIS", "genetic classification: GEN_KLAS_nazev"},
    {"TB_RustTab", TTbSlot::Tb_RustTab, TFdSlot::fd_RustTab, "RustTab", TCodeListDatabase::CodeLists,
        "DR_ZKR;BONITA;VEK;VEK_PRED", "DR_ZKR;BONITA;VEK;VEK_PRED", "BEZNPRIR;Z_HR_H;CELKPROD",
        "growth tables"},
    {"TB_PO", TTbSlot::tb_PO, TFdSlot::fd_PO, "c_ochr_po", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "bird areas: PO_Nazev"},
    {"TB_EVL", TTbSlot::tb_EVL, TFdSlot::fd_EVL, "c_ochr_evl", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "sites of community importance: GetIEVL_Nazev"},
    {"TB_CHKO", TTbSlot::tb_CHKO, TFdSlot::fd_CHKO, "c_ochr_chko", TCodeListDatabase::CodeLists, "Kod",
        nullptr, "POPIS", "protected landscape areas: CHKO_Nazev"},
    {"TB_NP", TTbSlot::tb_NP, TFdSlot::fd_NP, "c_ochr_np", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "national parks: NP_Nazev"},
    {"TB_ZONA1", TTbSlot::tb_ZONA1, TFdSlot::fd_ZONA1, "c_ochr_zony", TCodeListDatabase::CodeLists, "Kod",
        nullptr, "POPIS", "zones of protected landscape areas and national parks: CHKO_Z_Nazev, NP_Z_Nazev1"},
    {"TB_ZONA_2020", TTbSlot::tb_ZONA_2020, TFdSlot::fd_ZONA_2020, "C_OCHR_ZONYNP2022",
        TCodeListDatabase::CodeLists, "Kod", nullptr, "POPIS",
        "national-park zones of the 2022 list: NP_Z_Nazev_2020"},
    {"TB_NPP", TTbSlot::tb_NPP, TFdSlot::fd_NPP, "c_ochr_npp", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "national natural monuments: GetINPP_Nazev"},
    {"TB_NPR", TTbSlot::tb_NPR, TFdSlot::fd_NPR, "c_ochr_npr", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "national nature reserves: GetINPR_Nazev"},
    {"TB_PP", TTbSlot::tb_PP, TFdSlot::fd_PP, "c_ochr_pp", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "natural monuments: PP_Nazev"},
    {"TB_PR", TTbSlot::tb_PR, TFdSlot::fd_PR, "c_ochr_pr", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS", "nature reserves: PR_Nazev"},
    {"TB_Schu", TTbSlot::TB_SCHU, TFdSlot::fd_SCHU, "c_ochr_schu", TCodeListDatabase::CodeLists, "Kod",
        nullptr, "POPIS", "contractually protected areas: SCHU_Nazev"},
    {"TB_ORP", TTbSlot::tb_ORP, TFdSlot::fd_ORP, "Orp", TCodeListDatabase::CodeLists, "Kod", nullptr,
        "POPIS;KN",
        "municipality with extended powers, the forest office of a plot: LES_URAD_Nazev, NazevOkresu of a "
        "cadastral record; KRAJ from its \"KN\""},
    {"TB_KuOrpKraj", TTbSlot::tb_KuOrpKraj, TFdSlot::fd_KuOrpKraj, "KuOrpKraj", TCodeListDatabase::CodeLists,
        "KU_KOD", nullptr, "ORP", "cadastral area to ORP"},
    {"TB_KU6a", TTbSlot::tb_KU6a, TFdSlot::FD_KU6, "KU6", TCodeListDatabase::CodeLists, "Kod", "KODKU6",
        "POPIS", "cadastral areas by 6-digit code: NazevKatastru"},
    {"TB_KU6b", TTbSlot::tb_KU6b, TFdSlot::FD_KU6, "KU6", TCodeListDatabase::CodeLists, "KODKU6", "KODKU6",
        "KODOB", "cadastral area to municipality"},
    {"tbObce6", TTbSlot::tbObce6, TFdSlot::FD_Obce6, "Obce", TCodeListDatabase::CodeLists, "KODOB", "KODOB",
        "CISORP", "municipality to its ORP number"},
    {"Tb9_6Win", TTbSlot::Tb9_6Win, TFdSlot::fd9_6Win, "A9_6_win", TCodeListDatabase::CodeLists, nullptr,
        nullptr, nullptr, "a cadastral register table read by no lookup of this subsystem"},
    {"TB_HS", TTbSlot::Tb_HS, TFdSlot::fd_HS, "TAB_HS", TCodeListDatabase::Phs, "CISLO_HS", nullptr,
        "NAZEV_HS;SEST_DTO", "management sets of the unit: HS_nazev, HS_JdeDoSestavDTO"},
    {"TB_Majetky", TTbSlot::tb_Majetky, TFdSlot::fd_Majetky, "MAJETKY", TCodeListDatabase::Phs, "MAJ_KOD",
        "MAJ_KOD", "MAJ_NAZ;OLH;MAJ_DRUH",
        "owners of the unit: MAJ_NAZ, OlH_DleTb_Majetky, GetMAJ_DRUHdleTab"},
    {"TB_OLH", TTbSlot::tb_OLH, TFdSlot::fd_OLH, "OLH", TCodeListDatabase::Phs, "Kod", nullptr,
        "POPIS;OLH;OLH_LIC;OLH_PRAV_TIT;OLH_ID",
        "forest managers: OLH_nazev, OLH_LIC, OLH_XML, OLH_PRAV_TIT, OLH_ID"},
    {"TB_OrgUr1", TTbSlot::Tb_OrgUr1, TFdSlot::fd_OrgUr1, "orgur1", TCodeListDatabase::Phs, "Kod", nullptr,
        "POPIS", "organisational level 1: ORG_UROVEN1_nazev"},
    {"TB_OrgUr2", TTbSlot::Tb_OrgUr2, TFdSlot::fd_OrgUr2, "orgur2", TCodeListDatabase::Phs, "Kod", nullptr,
        "POPIS", "organisational level 2: ORG_UROVEN2_nazev"},
    {"TB_OrgUr3", TTbSlot::Tb_OrgUr3, TFdSlot::fd_OrgUr3, "orgur3", TCodeListDatabase::Phs, "Kod", nullptr,
        "POPIS", "organisational level 3: ORG_UROVEN3_nazev"},
    {"TB_Probir", TTbSlot::Tb_Probir, TFdSlot::fd_Probir, "Probir", TCodeListDatabase::Phs, nullptr, nullptr,
        nullptr, "thinning table of the unit"},
    {"TB_MelDrVyhl", TTbSlot::TB_MelDrVyhl, TFdSlot::fd_MelDrVyhl, "MelDrVyhl", TCodeListDatabase::Phs,
        nullptr, nullptr, "Mel_DR1;Mel_DR10;LT", "decree rows of soil-improving and stabilising species"},
    {"TB_PorKtg1", TTbSlot::Tb_PorKtg1, TFdSlot::fd_PorKtg1, "kategpor", TCodeListDatabase::StandCategories,
        "ODD;DIL;POR;ID", "ODD;DIL;POR;ID", "Kategorie;Poznamka;Org_Uroven2",
        "categories, remarks and special states of stands"},
    {"TB_PorKtg", TTbSlot::Tb_PorKtg, TFdSlot::fd_PorKtg, "PorKtg", TCodeListDatabase::Phs,
        "ODDELENI;DILEC;POROST;ID", "ODDELENI;DILEC;POROST;ID", "KTG;TEXT", "forest categories per stand"},
    {"TB_PorZvl", TTbSlot::Tb_PorZvl, TFdSlot::fd_PorZvl, "PorZvl", TCodeListDatabase::Phs,
        "ODDELENI;DILEC;POROST;ID", "ODDELENI;DILEC;POROST;ID", "ZVL_KOD;TEXT", "special states per stand"},
    {"TB_PorZvlSt", TTbSlot::Tb_PorZvlSt, TFdSlot::fd_PorZvlSt, nullptr, TCodeListDatabase::None, nullptr,
        nullptr, nullptr, "special states of stands (Paradox only)"},
    {"TB_PorPO", TTbSlot::Tb_PorPO, TFdSlot::fd_PorPO, "PorPO", TCodeListDatabase::Phs,
        "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "PO_KOD;TEXT",
        "bird areas per stand"},
    {"TB_PorEVL", TTbSlot::Tb_PorEVL, TFdSlot::fd_PorEVL, "PorEVL", TCodeListDatabase::Phs,
        "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "EVL_KOD;TEXT",
        "sites of community importance per stand"},
    {"TB_PorCHKO", TTbSlot::Tb_PorCHKO, TFdSlot::fd_PorCHKO, "PorCHKO", TCodeListDatabase::Phs,
        "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "CHKO_KOD;CHKO_Z_KOD;TEXT",
        "protected landscape area and zone per stand"},
    {"TB_PorNP", TTbSlot::Tb_PorNP, TFdSlot::fd_PorNP, "PorNP", TCodeListDatabase::Phs,
        "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "NP_KOD;NP_Z_KOD;TEXT",
        "national park and zone per stand"},
    {"TB_PorNPP", TTbSlot::Tb_PorNPP, TFdSlot::fd_PorNPP, "PorNPP", TCodeListDatabase::Phs,
        "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "NPP_KOD;TEXT",
        "national natural monuments per stand"},
    {"TB_PorNPR", TTbSlot::Tb_PorNPR, TFdSlot::fd_PorNPR, "PorNPR", TCodeListDatabase::Phs,
        "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "NPR_KOD;TEXT",
        "national nature reserves per stand"},
    {"TB_PorPP", TTbSlot::Tb_PorPP, TFdSlot::fd_PorPP, "PorPP", TCodeListDatabase::Phs,
        "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "PP_KOD;TEXT",
        "natural monuments per stand"},
    {"TB_PorPR", TTbSlot::Tb_PorPR, TFdSlot::fd_PorPR, "PorPR", TCodeListDatabase::Phs,
        "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "PR_KOD;TEXT",
        "nature reserves per stand"},
    {"TB_PorSCHU", TTbSlot::Tb_PorSCHU, TFdSlot::fd_PorSCHU, "PorSCHU", TCodeListDatabase::Phs,
        "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "ODDELENI;DILEC;POROST;PSKBzlJp;ID", "SCHU_KOD;TEXT",
        "contractually protected areas per stand"},
};
// This catches a missing or surplus row only. Two swapped rows keep the count and still compile,
// yet each list would then answer with the other's tables and fields, so the order has to be
// checked by eye.
static_assert(std::size(kCatalogue) == size_t(TCodeList::Count),
    "one catalogue row per code list, in the order of TCodeList");

// X is defined anew before each expansion to pick out the part of the slot list that is wanted,
// and undefined afterwards so that the next table can give it another shape. Here #name turns the
// identifier into text, so an entry named Tb_LT yields "Tb_LT" with its letter case kept.
const char* const kTbSlotNames[] = {
#define X(name, file) #name,
    DX_CISELNIK_TB_SLOTS(X)
#undef X
};
// Expanded from the same list as kTbSlotNames, so one position means the same slot in both arrays.
// The file argument is used without #, so the list itself has to supply a value that can
// initialise a const char*.
const char* const kTbSlotFiles[] = {
#define X(name, file) file,
    DX_CISELNIK_TB_SLOTS(X)
#undef X
};
// Each entry becomes one aggregate whose values are assigned by position, so their order must
// follow the members of TTbWrapperInfo. The list argument is a bare slot name that gets its
// TTbSlot:: scope here; a name that is no slot fails to compile.
const TTbWrapperInfo kWrappers[] = {
#define X(name, list, element, address, nameField) {#name, TTbSlot::list, element, address, nameField},
    DX_CISELNIK_TB_WRAPPERS(X)
#undef X
};
// The names of the SQLite query slots, from a list of their own. TFdSlot and TTbSlot number their
// slots separately, so a position in this array says nothing about kTbSlotNames.
const char* const kFdSlotNames[] = {
#define X(name) #name,
    DX_CISELNIK_VCL_SLOTS(X)
#undef X
};

// Upper-cased name -> position, built once.
template <size_t N, class Get> QHash<QString, int> BuildNameIndex(Get get)
{
    // Position i is stored under the upper-cased name that get(i) returns. QHash::insert replaces
    // an existing entry, so of two names that differ only in letter case the later position would
    // win; names within one table must therefore differ by more than case.
    QHash<QString, int> index;
    for (size_t i = 0; i < N; ++i) index.insert(QString::fromLatin1(get(i)).toUpper(), int(i));
    return index;
}

// Writes position only when the name is found. The Find functions rely on the result and return
// before touching their own output, so a caller's variable keeps its old value after a failed
// search.
bool Lookup(const QHash<QString, int>& index, const QString& name, int& position)
{
    // The name is folded the same way as the keys in BuildNameIndex, otherwise nothing would
    // match. In the catalogue " tb_slt " becomes "TB_SLT" and gives position 1, the second row.
    // Spaces inside the name are kept and make the search fail, and only a whole name matches,
    // never the start of one.
    auto it = index.constFind(name.trimmed().toUpper());
    if (it == index.constEnd()) return false;
    position = it.value();
    return true;
}

}  // namespace

// The span views the static array, so it stays valid for the whole run and nothing is copied. Rows
// come in TCodeList order, and the index of a row in the span can be cast to its TCodeList.
std::span<const TCodeListInfo> CodeListCatalogue() { return kCatalogue; }

// The value is used as an index without a range check, so it must be below TCodeList::Count; Count
// itself is the number of rows and names none of them. The reference may be kept, since the
// catalogue is never rebuilt.
const TCodeListInfo& CodeListInfo(TCodeList list) { return kCatalogue[int(list)]; }

// Answers for the facade's property names, the first entry of each row, and not for container slot
// names. The two often differ only in letter case, "TB_LT" and "Tb_LT" for instance, but they lead
// to different enums.
bool FindCodeList(const QString& facadeProperty, TCodeList& list)
{
    // Built when the function is first called and kept until the program ends, so later calls cost
    // one hash search. C++ runs the initialisation of a local static once even if several threads
    // arrive together. The lambda needs no capture because kCatalogue has static storage.
    static const auto index
        = BuildNameIndex<std::size(kCatalogue)>([](size_t i) { return kCatalogue[i].facadeProperty; });
    int p = 0;
    if (!Lookup(index, facadeProperty, p)) return false;
    // The cast is valid because the index holds only positions of kCatalogue, whose size the
    // static_assert ties to TCodeList::Count.
    list = TCodeList(p);
    return true;
}

// Tells the lists kept for one unit from the national ones, judged by the database a row names.
// TB_HS in Phs and TB_PorKtg1 in StandCategories give true; TB_LT in CodeLists gives false.
bool IsUnitCodeList(TCodeList list)
{
    // TB_PorZvlSt has to be named separately: it exists only in Paradox, so its row says None and
    // the database test would miss it. Other rows with None, such as TB_Biotop, give false. A
    // further unit list without an SQLite table would need the same special case.
    const TCodeListInfo& info = CodeListInfo(list);
    return info.database == TCodeListDatabase::Phs || info.database == TCodeListDatabase::StandCategories
        || list == TCodeList::TB_PorZvlSt;
}

// Both functions return pointers into static tables, which the caller must not free. The slot must
// be below TTbSlot::Count, as nothing is checked here.
const char* TbSlotName(TTbSlot slot) { return kTbSlotNames[int(slot)]; }
const char* TbSlotFile(TTbSlot slot) { return kTbSlotFiles[int(slot)]; }

// The way from a property name given as text to a container slot. It is the inverse of TbSlotName
// apart from letter case and outer spaces, so "TB_LT" and "tb_lt" both find Tb_LT.
bool FindTbSlot(const QString& property, TTbSlot& slot)
{
    // This index is separate from the one in FindCodeList because the positions count different
    // arrays: a number found here is a TTbSlot and would pick an unrelated row of the catalogue.
    static const auto index
        = BuildNameIndex<std::size(kTbSlotNames)>([](size_t i) { return kTbSlotNames[i]; });
    int p = 0;
    if (!Lookup(index, property, p)) return false;
    slot = TTbSlot(p);
    return true;
}

// Indexed by the wrapper's own enum, not by the slot it reads; the slot is one of the values
// inside the returned entry.
const TTbWrapperInfo& TbWrapperInfo(TTbWrapper wrapper) { return kWrappers[int(wrapper)]; }

// Finds wrapper properties such as "Tb_LTClass". Since whole names are compared, this never
// mistakes the slot name "Tb_LT" for its wrapper, and FindTbSlot does not accept the wrapper's
// name unless the slot list contains it too.
bool FindTbWrapper(const QString& property, TTbWrapper& wrapper)
{
    static const auto index
        = BuildNameIndex<std::size(kWrappers)>([](size_t i) { return kWrappers[i].property; });
    int p = 0;
    if (!Lookup(index, property, p)) return false;
    wrapper = TTbWrapper(p);
    return true;
}

// Gives the name in the spelling of the slot list, which mixes "fd_LT" with "FD_KU6"; compare such
// names without regard to case, as FindFdSlot does.
const char* FdSlotName(TFdSlot slot) { return kFdSlotNames[int(slot)]; }

// The SQLite counterpart of FindTbSlot. "fd_ku6" and "FD_KU6" give the same slot, and for an
// unknown name the result is false with slot unchanged.
bool FindFdSlot(const QString& property, TFdSlot& slot)
{
    // N is taken from the array itself, so a slot added to the list enters the index without a
    // change here.
    static const auto index
        = BuildNameIndex<std::size(kFdSlotNames)>([](size_t i) { return kFdSlotNames[i]; });
    int p = 0;
    if (!Lookup(index, property, p)) return false;
    slot = TFdSlot(p);
    return true;
}
