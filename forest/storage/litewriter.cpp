/*
 * Copies the properties of a forest record into the current row of its plan table, guided by
 * static tables that pair each column with a property, a conversion and a colour mark.
 * UlozPolozkyLite picks the level by the record's class, takes the entries resolved and cached by
 * Resolve, opens the row for editing, writes values and colour twins, adds the designations of the
 * owners and a few derived columns, and posts. The caller must first append or locate the right
 * row, since nothing here moves the dataset. WriteLHCHeaderDB98VCL sends the unit's header through
 * the same column writer, without twins. Columns the opened table lacks are passed over.
 */
#include "forest/storage/litewriter.h"

#include "forest/codes/helpers.h"
#include "forest/model/base/columns.h"
#include "forest/model/records/colourmarks.h"
#include "forest/model/records/records.h"
#include "forest/model/records/stock.h"
#include "platform/errors/exception.h"
#include "platform/tables/detailquery.h"
#include "platform/tables/tables.h"

#include <QHash>

#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

using dx::tables::TDataSet;
using dx::tables::TDataSetState;
using dx::tables::TField;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// How a property's value becomes the stored one.
enum class TConv : quint8 {
    // The value as ToVariant typed it: a number goes in as a number, a text as a text.
    Plain,
    DigitsOrZero,  // the digits of a text, "0" when none
    Round2,        // rounded to hundredths
    Year,          // 1987 -> 87, 2003 -> 3, 850 -> 850; 0 or less: not written
    Imise,         // "0/1" is stored as "01"
    Empty,         // always the empty text (no property)
    NoSpaces,      // every blank removed
    MinusOneEmpty, // -1 (unfilled) is stored as the empty text
    IfNotEmpty,    // written, with its twin, only when the text is not empty
    IfNotEmptyTwinAlways, // the value only when not empty, the twin always
    Text,          // the value as text
};

// Edition switches of the data module a column needs (any of them).
enum : quint8 { ePark = 1, eMorvel = 2, eVRMDolvin = 4, eTalvo = 8, eArdvel = 16 };

// One column entry. The three names may all differ: {"PSK_P", "Plocha", "PSK_P_TAX"} writes the
// property Plocha to PSK_P and the colour mark of PSK_P_TAX to PSK_P_br. An empty colour string
// needs a property, because Resolve falls back on that name.
struct TMap {
    const char* column;    // the table's column
    const char* property;  // nullptr: no value (only the twin, or Empty)
    const char* colour;    // property of the twin column+"_br"; nullptr none; "" the value's property
    TConv conv = TConv::Plain;
    // With 0 the column is written whatever the edition.
    quint8 editions = 0;
};

// ---- The column tables -------------------------------------------------------------

const TMap kOdd[] = {{"ODD", "ODD", ""}};
const TMap kDil[] = {{"DIL", "DIL", ""}};
// The special status is split over two entries: the value goes to ZVL_STATUS, which gets no twin,
// while the ZVL_STATUT entry has no property and so writes only ZVL_STATUT_br. KTG_STR likewise
// fills just its twin. KATEGORIE is not listed because UlozPolozkyLite derives it from the stand's
// categories.
const TMap kPor[] = {
    {"POR", "POR", ""},
    {"MAJ_KOD", "MAJ_KOD", ""},
    {"MAJ_DRUH", "MAJ_DRUH", ""},
    {"PAS_OHR", "PAS_OHR", ""},
    {"LES_OBL", "LES_OBL", ""},
    {"LES_PODOBL", "LES_PODOBL", ""},
    {"KAT_SPEC", "KAT_SPEC", ""},
    {"ZVL_STATUS", "ZVL_STATUT", nullptr, TConv::NoSpaces},
    {"ZVL_STATUT", nullptr, "ZVL_STATUT"},
    {"KTG_STR", nullptr, "KTG_STR"},
    {"POR_TEXT", "POR_TEXT", ""},
    {"Vyb_Les", "Vyb_Les", "", TConv::Plain, eVRMDolvin | eMorvel},
    {"BezPrir", "BezPrir", "", TConv::Plain, eVRMDolvin | eMorvel},
    {"HOS", "HOS", "", TConv::Plain, eVRMDolvin | eMorvel},
    {"ORG_UROVEN1", "ORG_UROVEN1", "", TConv::IfNotEmptyTwinAlways},
    {"ORG_UROVEN2", "ORG_UROVEN2", "", TConv::IfNotEmptyTwinAlways},
    {"ORG_UROVEN3", "ORG_UROVEN3", "", TConv::IfNotEmptyTwinAlways},
    {"SDR_POR", "SDR_POR", ""},
    {"DRUH_POZ", "DRUH_POZ", ""},
    {"OLH", "OLH_98", "OLH"},
    {"ZONACE", "ZONACE", nullptr, TConv::Plain, ePark},
    {"CISLO_ZONY", "CISLO_ZONY", nullptr, TConv::Plain, ePark},
};
// Both the value and the mark come from KATEGORIE, though the column and its twin are named
// KTG_STR and KTG_STR_br.
const TMap kKtg[] = {{"KTG_STR", "KATEGORIE", "KATEGORIE"}};
// UlozPolozkyLite reads ZVL_STATUT back from the row to work out IZVL_STAT, so that number depends
// on this entry having been written first.
const TMap kZvl[] = {{"ZVL_STATUT", "ZVL_STATUT", ""}};

// Shared by the area records (stand groups, non-forest land, other land;
// other areas take only the protection codes, kProtection).
const TMap kSite[] = {
    {"LT", "LT", ""}, {"LVS", "LVS", ""}, {"PLT", "PLT", ""}, {"SLT", "SLT", ""},
    {"CIL_HS", "CIL_HS", ""}, {"CHS", "CIL_HS", "CIL_HS"},
};
// NP_Z_KOD_2020 is the one entry here that can be passed over by its value: with an empty text
// neither the column nor its twin is touched, and a stored row keeps what it has in both.
const TMap kProtection[] = {
    {"EVL_KOD", "EVL_KOD", ""}, {"NPP_KOD", "NPP_KOD", ""}, {"NPR_KOD", "NPR_KOD", ""},
    {"PO_KOD", "PO_KOD", ""}, {"CHKO_KOD", "CHKO_KOD", ""}, {"CHKO_Z_KOD", "CHKO_Z_KOD", ""},
    {"NP_KOD", "NP_KOD", ""}, {"NP_Z_KOD", "NP_Z_KOD1", "NP_Z_KOD1"},
    {"NP_Z_KOD_2020", "NP_Z_KOD_2020", "", TConv::IfNotEmpty},
    {"PP_KOD", "PP_KOD", ""}, {"PR_KOD", "PR_KOD", ""}, {"SCHU_KOD", "SCHU_KOD", ""},
    {"MNG_REZIM", "MNG_REZIM", ""},
};

// Marks mostly carry the property's own name; PSK_P is the exception, with its value from Plocha
// and its mark from PSK_P_TAX. The entries from Face down depend on edition switches and have no
// twins.
const TMap kPs[] = {
    {"PSK", "PSK", ""},
    {"LES_URAD", "LES_URAD", ""},
    {"KU_KOD", "KU_KOD", ""},
    {"PRIB_VZD", "PRIB_VZD", ""},
    {"HOSP_TVAR", "HOSP_TVAR", ""},
    {"TER_TYP", "TER_TYP", "", TConv::DigitsOrZero},
    {"Terenni_skupina", "Terenni_skupina", ""},
    {"Uzivatel", "Uzivatel", ""},
    {"HOSP_ZP", "HOSP_ZP", ""},
    {"PSK_P", "Plocha", "PSK_P_TAX"},
    {"PSK_P0", "PSK_P0", "", TConv::Round2},
    {"PSK_V", "PSK_V", ""},
    {"KVAL_P", "KVAL_P", ""},
    {"POT_VLAST", "POT_VLAST", ""},
    {"SKUPPARC", "SKUPPARC", ""},
    {"DAN", "DAN", ""},
    {"PocCasti", "PocetCasti", nullptr},
    {"TXTNEPIS", "TxtNepis", "TxtNepis"},
    {"PSK_TEXT", "PSK_TEXT", ""},
    {"StareOzn", "StareOzn", ""},
    {"CISLO_TEL", "CISLO_TEL_XML", nullptr},
    {"Face", "Face", nullptr, TConv::Plain, eTalvo},
    {"BotanLok", "BotanLok", nullptr, TConv::Plain, eTalvo},
    {"ZoolLok", "ZoolLok", nullptr, TConv::Plain, eTalvo},
    {"StupPrir", "StupPrir", nullptr, TConv::Plain, eTalvo},
    {"TypManag", "TypManag", nullptr, TConv::Plain, eTalvo | eArdvel},
    {"KodLokDruh", "KodLokDruh", nullptr, TConv::Plain, eMorvel},
    {"STR_VRS", "STR_VRS", nullptr, TConv::Plain, eMorvel},
    {"DIL_PLO", "DIL_PLO", nullptr, TConv::Plain, ePark},
    {"ST_PR", "ST_PR", nullptr, TConv::Plain, ePark},
    {"SP_MNG", "SP_MNG", nullptr, TConv::Plain, ePark},
    {"NPN_Z_CIS", "NPN_Z_CIS", nullptr, TConv::Plain, ePark},
};

// Non-forest land, other land and other areas: the same columns under the
// level's own names.
const TMap kBzl[] = {
    {"BZL", "BZL", ""},
    {"MAJ_KOD", "MAJ_KOD", "MAJ_KOD"},
    {"MAJ_DRUH", "MAJ_DRUH", "MAJ_DRUH"},
    {"KU_KOD", "KU_KOD", "KU_KOD_BZL"},
    {"LES_URAD", "LES_URAD", "LES_URAD_BZL"},
    {"BZL_P0", "BZL_P0", ""},
    {"BZL_P", "Plocha", "BZL_P_st"},
    {"BZL_V", "BZL_V", "BZL_V_st"},
    {"KVAL_P", "KVAL_P", "KVAL_P_BZL"},
    {"BZL_VYUZ", "BZL_VYUZ", ""},
    {"POT_VLAST", "POT_VLAST", "POT_VLAST_BZL"},
    {"SKUPPARC", "SKUPPARC", "SKUPPARC_BZL"},
    {"BZL_DRUH", "BZL_DRUH", ""},
    {"INV_CIS", "INV_CIS", "INV_CIS_BZL"},
    {"CISLO_TEL", "CISLO_TEL_Lom", nullptr},
};
// Several columns share their name with other levels, but their marks are kept under names ending
// in _JP, so the third field must be spelled out there. DRUH_POZ is reduced to its digits here,
// while kPor and kOst write it as it stands.
const TMap kJp[] = {
    {"JP", "JP", ""},
    {"JP_PUPFL", "JP_PUPFL", ""},
    {"MAJ_KOD", "MAJ_KOD_JP", "MAJ_KOD_JP"},
    {"MAJ_DRUH", "MAJ_DRUH_JP", "MAJ_DRUH_JP"},
    {"KU_KOD", "KU_KOD", "KU_KOD_JP"},
    {"LES_URAD", "LES_URAD", "LES_URAD_JP"},
    {"JP_P0", "JP_P0", ""},
    {"JP_P", "Plocha", "JP_P_st"},
    {"JP_V", "JP_V", "JP_V_st"},
    {"KVAL_P", "KVAL_P", "KVAL_P_JP"},
    {"DRUH_POZ", "DRUH_POZ", "DRUH_POZ_JP", TConv::DigitsOrZero},
    {"JP_VYUZ", "JP_VYUZ", ""},
    {"POT_VLAST", "POT_VLAST", "POT_VLAST_JP"},
    {"SKUPPARC", "SKUPPARC", "SKUPPARC_JP"},
    {"JP_DRUH", "JP_DRUH", ""},
    {"INV_CIS", "INV_CIS", "INV_CIS_JP"},
    {"CISLO_TEL", "CISLO_TEL_Lom", nullptr},
};
// This level is written without kSite, so CIL_HS, CHS and the other site columns are not filled
// for it. VYUZITI takes its mark from OP_DRUH.
const TMap kOst[] = {
    {"OST", "OST", ""},
    {"MAJ_KOD", "MAJ_KOD_OST", "MAJ_KOD_OST"},
    {"MAJ_DRUH", "MAJ_DRUH_OST", "MAJ_DRUH_OST"},
    {"KU_KOD", "KU_KOD", "KU_KOD_OST"},
    {"LES_URAD", "LES_URAD", "LES_URAD_OST"},
    {"OST_P0", "OST_P0", ""},
    {"OST_P", "Plocha", "OST_P_st"},
    {"OST_V", "OST_V", "OST_V_st"},
    {"KVAL_P", "KVAL_P", "KVAL_P_OST"},
    {"DRUH_POZ", "DRUH_POZ", "DRUH_POZ_OST"},
    {"OST_VYUZ", "OST_VYUZ", ""},
    {"POT_VLAST", "POT_VLAST", "POT_VLAST_OST"},
    {"SKUPPARC", "SKUPPARC", "SKUPPARC_OST"},
    {"VYUZITI", "VYUZITI", "OP_DRUH"},
    {"INV_CIS", "INV_CIS", "INV_CIS_OST"},
    {"CISLO_TEL", "CISLO_TEL_Lom", nullptr},
};

// One property may feed two columns: ZAKM goes to both ZAKM_ET and ZAKM, each with its own twin.
// ZAL_P holds the value of ZAL_P_TAX, while the ZAL_P_TAX entry itself adds only the twin
// ZAL_P_TAX_br.
const TMap kEtaz[] = {
    {"ETAZ", "ETAZ", ""},
    {"HS", "HS", ""},
    {"ETAZ_PP", "ETAZ_PP", ""},
    {"ETAZ_PS", "ETAZ_PS", ""},
    {"PODIL_ET", "PODIL_ET", ""},
    {"OBMYTI", "OBMYTI", ""},
    {"OBN_DOBA", "OBN_DOBA", ""},
    {"POC_OBNOVY", "POC_OBNOVY", ""},
    {"PROC_HS", "PROC_HS", ""},
    {"VEK", "VEK", ""},
    {"ZAKM_ET", "ZAKM", "ZAKM"},
    {"ZAKM", "ZAKM", ""},
    {"Metoda_zjisteni_zasoby", "M_Z_ZASOBY", "M_Z_ZASOBY"},
    {"KVAL_HS", "KVAL_HS", ""},
    {"Rok_zjisteni_zasoby", "Rok_zjisteni_zasoby", "", TConv::Year},
    {"MZD", "MZD", "MZDs", TConv::MinusOneEmpty},
    {"HOSP_TV", "HOSP_TV", ""},
    {"EtVedle", "EtVedle", ""},
    {"TO_ZPUSOB", "TO_ZPUSOB", ""},
    {"TO_DUVOD", "TO_DUVOD", ""},
    {"OMEZ_TEZ", "OMEZ_TEZ", ""},
    {"EKOL_HOD", nullptr, "EKOL_HOD"},
    {"TBH_P", "TBH_P", "TBH_P_TAX"},
    {"ProcentoTBH", "ProcentoTBH", ""},
    {"PRO_P", "PRO_P", ""},
    {"TV_P", "TV_P", "TV_P_TAX"},
    {"TO_P", "TO_P", "TO_P_TAX"},
    {"TO_NAL", "TO_NAL", ""},
    {"TV_NAL", "TV_NAL", ""},
    {"PRO_NAL", "PRO_NAL", ""},
    {"PRO_POC", "PRO_POC", ""},
    {"TV_POC", "TV_POC", ""},
    {"ZAL_DRUH", "ZAL_DRUH", ""},
    {"ZAL_P", "ZAL_P_TAX", "ZAL_P_TAX"},
    {"ZAL_P_TAX", nullptr, "ZAL_P_TAX"},
};

// The three STAV_ZPRAC columns have no property and are set to the empty text at each save, so
// whatever a stored row held there is overwritten.
const TMap kDrevina[] = {
    {"DR_ZKR", "DR_ZKR", ""},
    {"ZAST", "ZAST", ""},
    {"TLOUSTKA", "TLOUSTKA", ""},
    {"VYSKA", "VYSKA", ""},
    {"BON_A", "BON_A", ""},
    {"ZAS_TAB_HA", "ZAS_TAB_HA", ""},
    {"POCET_KMENU", "POCET_KMENU", ""},
    {"VYCETNI_ZAKLADNA", "VYCETNI_ZAKLADNA", ""},
    {"GEN_KLAS", "GEN_KLAS", ""},
    {"VYB_STR", "VYB_STR", ""},
    {"PUVOD_DR", "DR_PUVOD", "DR_PUVOD"},
    {"IMISE", "IMISE", "", TConv::Imise},
    {"PROC_SOUS", "PROC_SOUS", ""},
    {"DR_KVAL", "DR_KVAL", ""},
    {"BON_R", "BON_R", ""},
    {"Vi", "Vi", ""},
    {"METODA_ZJISTENI_PRIRUSTU", "METODA_ZJISTENI_PRIRUSTU", nullptr},
    {"DR_CBP", "DR_CBP", nullptr},
    {"PLOCHA_DREVINY", "PLOCHA_DREVINY", ""},
    {"ZPZADZAS", "ZPZADZAS", nullptr},
    {"GEN_PUVOD", "GEN_PUVOD", ""},
    {"GEN_PUVOD_OBLAST", "GEN_PUVOD_OBLAST", ""},
    {"RS_KLON", "RS_KLON", ""},
    {"TVyb", "TVyb", nullptr, TConv::Plain, eVRMDolvin},
    {"TL8_16", "TL8_16", nullptr, TConv::Plain, eVRMDolvin},
    {"TL16_24", "TL16_24", nullptr, TConv::Plain, eVRMDolvin},
    {"TL24_36", "TL24_36", nullptr, TConv::Plain, eVRMDolvin},
    {"TL36_52", "TL36_52", nullptr, TConv::Plain, eVRMDolvin},
    {"TL52_72", "TL52_72", nullptr, TConv::Plain, eVRMDolvin},
    {"TL72_plus", "TL72_plus", nullptr, TConv::Plain, eVRMDolvin},
    {"STAV_ZPRAC", nullptr, nullptr, TConv::Empty},
    {"DR_ZAS_HA", "DR_ZAS_HA", ""},
    {"DR_ZAS_CELK", "DR_ZAS_CEL", "DR_ZAS_CEL"},
    {"HMOT", "HMOT", nullptr},
    {"TV_STAV_ZPRAC", nullptr, nullptr, TConv::Empty},
    {"TO_STAV_ZPRAC", nullptr, nullptr, TConv::Empty},
    {"N_ObjemHaTV", "N_ObjemHaTV", ""},
    {"DR_TV", "DR_TV", ""},
    {"DR_TO", "DR_TO", ""},
    {"N_ProcentoTV", "N_ProcentoTV", ""},
    {"ZpZadTv", "ZpZadTV", nullptr},
    {"ZpZadTo", "ZpZadTO", nullptr},
    {"POC_JEHL", "POC_JEHL", ""},
};

// Only the kind and degree come from the damage record; the designations, down to the species code
// DR_ZKR, are added by WriteDesignationPath.
const TMap kPoskoz[] = {
    {"Druh_poskozeni", "POSKOZ_D", "POSKOZ_D"},
    {"Stupen_poskozeni", "POSKOZ_R", "POSKOZ_R"},
};

// ZpZadZal is turned into text before it is stored, whatever type the property has.
const TMap kZalesneni[] = {
    {"ZAL_P", "ZAL_P", ""},
    {"ZAL_DR", "ZAL_DR", ""},
    {"ZAL_DR_P", "ZAL_DR_P", ""},
    {"ZpZadZal", "ZpZadZal", nullptr, TConv::Text},
};

// The header has no colour twins, so each third field is nullptr. The ID is not listed either:
// WriteLHCHeaderDB98VCL sets it from the unit's RId.
const TMap kLhc[] = {
    {"LHC_KOD", "LHC_KOD", nullptr},
    {"LHC_NAZ", "LHC_NAZ", nullptr},
    {"LHP_OD", "LHP_OD", nullptr},
    {"LHP_DO", "LHP_DO", nullptr},
    {"Puv_Dat", "PUVOD_DAT", nullptr},
    {"ETAT_TO", "ETAT_TO", nullptr},
    {"ETAT_TV", "ETAT_TV", nullptr},
    {"ETAT", "ETAT", nullptr},
    {"ETAT_TVYB", "ETAT_TVYB", nullptr},
    {"LHP_Z_OD", "LHP_Z_OD", nullptr},
    {"LHP_Z_DO", "LHP_Z_DO", nullptr},
    {"LHP_Z_TAX", "LHP_Z_TAX", nullptr},
    {"LHP_TAX", "LHP_TAX", nullptr},
    {"TEZ_PROC", "TEZ_PROC", nullptr},
    {"NOR_PAS", "NOR_PAS", nullptr},
    {"LHC_PN_PRO", "LHC_PN_PRO", nullptr},
    {"LHC_IND", "LHC_IND", nullptr},
    {"LHC_MAX", "LHC_MAX", nullptr},
    {"LHP_LIC", "LHP_LIC", nullptr},
    {"LHP_Z_LIC", "LHP_Z_LIC", nullptr},
    {"LHP_NEZDAR", "LHP_NEZDAR", nullptr, TConv::Text},
    {"MVYCH_DO40", "MVYCH_DO40", nullptr},
    {"KU_DATUM", "KU_DATUM", nullptr},
    {"LHC_IND_TO", "LHC_IND_TO", nullptr},
    {"LHC_IND_TV", "LHC_IND_TV", nullptr},
    {"LHC_KOD_ID", "LHC_KOD_ID", nullptr, TConv::Text},
    {"LHO", "LHO", nullptr},
};
// Written only where lhc has LHC_PIL.
const TMap kLhcInventory[] = {
    {"LHC_PIL", "LHC_PIL", nullptr},
    {"LHC_PIL_HA", "LHC_PIL_HA", nullptr},
    {"LHC_PIL_CHYB", "LHC_PIL_CHYB", nullptr},
    {"PRIR_CEL", "PRIR_CEL", nullptr},
    {"PRIR_HA", "PRIR_HA", nullptr},
    {"PRIR_CHYB", "PRIR_CHYB", nullptr},
    {"LHC_INV_ZAS_CEL", "LHC_INV_ZAS_CEL", nullptr},
    {"LHC_INV_ZAS_HA", "LHC_INV_ZAS_HA", nullptr},
    {"LHC_INV_ZAS_CHYB", "LHC_INV_ZAS_CHYB", nullptr},
    {"PLOCHA_PIL", "PLOCHA_PIL", nullptr},
};

// Takes the length from the array type, so entries can be added without keeping a count. The pair
// only points at the array, which must therefore have static storage like the tables above.
template <size_t N>
std::pair<const TMap*, int> Of(const TMap (&a)[N])
{
    return {a, int(N)};
}

// The column tables of a level, in the order they are written.
struct TLevel {
    TLiteTable table;
    // Gives the class on request; LevelOf calls it to match a record and UnresolvedLiteColumns to
    // resolve the entries without one.
    TElementClass (*cls)();
    // The address of this vector's data is half of the key of Resolve's cache, so it must not be
    // rebuilt or moved once in use.
    std::vector<std::pair<const TMap*, int>> parts;
    // After the columns are written, this one is read back to set the record's Puvodni_oznaceni.
    const char* key;      // the column of the record's own designation
    const char* message;  // head of the failure message
};

// Wraps StaticClass, which yields a reference, in a plain function that returns the pointer
// TLevel::cls expects.
template <class T>
TElementClass ClassOf()
{
    return &T::StaticClass();
}

// Built on the first call and constant from then on. LevelOf hands out pointers into it and
// Resolve keys its cache by addresses inside it, so both rely on the list staying unchanged. A new
// record level needs a row here and also a case in OpsOf in litesave.cpp.
const std::vector<TLevel>& Levels()
{
    static const std::vector<TLevel> levels = {
        {TLiteTable::Odd, ClassOf<TOddeleni>, {Of(kOdd)}, "ODD", "Chyba při ukládání oddělení : "},
        {TLiteTable::DL, ClassOf<TDilec>, {Of(kDil)}, "DIL", "chyb UlozPolozkyDilce_DBVCL:"},
        {TLiteTable::POROST, ClassOf<TPorost>, {Of(kPor)}, "POR", "Chyba při ukládání porostu : "},
        {TLiteTable::Prekryv, ClassOf<TKategorie1>, {Of(kKtg)}, "KTG_STR", "Chyba při ukládání kategorie : "},
        {TLiteTable::ZvlSt, ClassOf<TZvlSt>, {Of(kZvl)}, "ZVL_STATUT", "Chyba při ukládání ZvlSt : "},
        {TLiteTable::SK, ClassOf<TPorostniSkupina>, {Of(kPs), Of(kSite), Of(kProtection)}, "PSK",
         "Chyba při ukládání porostní skupiny : "},
        {TLiteTable::BZL, ClassOf<TBezlesi>, {Of(kBzl), Of(kSite), Of(kProtection)}, "BZL",
         "Chyba při ukládání bezlesí : "},
        {TLiteTable::JINE, ClassOf<TJinyPozemek>, {Of(kJp), Of(kSite), Of(kProtection)}, "JP",
         "Chyba při ukládání jiného pozemku : "},
        {TLiteTable::OST, ClassOf<TOstatni>, {Of(kOst), Of(kProtection)}, "OST",
         "Chyba při ukládání ostatní plochy : "},
        {TLiteTable::ETAZ, ClassOf<TEtaz>, {Of(kEtaz)}, "ETAZ", "Nemohu uložit etáž "},
        {TLiteTable::DR, ClassOf<TDrevina>, {Of(kDrevina)}, "DR_ZKR", "Chyba při ukládání dřeviny : "},
        {TLiteTable::Poskoz, ClassOf<TPoskozeni>, {Of(kPoskoz)}, "Druh_poskozeni",
         "Chyba při ukládání poškození : "},
        {TLiteTable::Zalesneni, ClassOf<TZalesneni>, {Of(kZalesneni)}, "ZAL_DR",
         "Chyba při ukládání zalesnění :"},
    };
    return levels;
}

// The first level whose class the record has or inherits from wins, so a class derived from a
// listed one must stand before its base to get a table of its own. With no match the result is
// nullptr, which LiteTableOfRecord reports as Count and UlozPolozkyLite as an exception.
const TLevel* LevelOf(const TElement& record)
{
    for (const TLevel& l : Levels())
        if (record.InheritsFrom(l.cls())) return &l;
    return nullptr;
}

// One entry resolved against a record class.
struct TResolved {
    // Points into the static column tables, so it stays valid as long as the cache does.
    const TMap* map;
    const TColumnDef* value;  // nullptr: no value written
    QString column;
    QString twin;             // empty: no twin
    QString colourProperty;
};

// Looks up each property once per class and column list, then answers from the cache. The list is
// recognised by the address of its data, so callers must pass one that lives until the program
// ends: a temporary's address could be reused by another list, which would then get the wrong
// columns. The returned reference stays good when more entries are cached, since a std::map does
// not move its elements. Nothing guards the cache, so calls must not run in parallel.
const std::vector<TResolved>& Resolve(TElementClass cls, const std::vector<std::pair<const TMap*, int>>& parts)
{
    static std::map<std::pair<TElementClass, const void*>, std::vector<TResolved>> cache;
    auto key = std::make_pair(cls, static_cast<const void*>(parts.data()));
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::vector<TResolved> out;
    for (const auto& [maps, count] : parts)
        for (int i = 0; i < count; ++i) {
            const TMap& m = maps[i];
            TResolved r{&m, nullptr, QString::fromLatin1(m.column), QString(), QString()};
            // A property the class does not publish leaves value null. Its column is then left
            // alone, but a twin is still written, and UnresolvedLiteColumns lists the entry.
            if (m.property) r.value = FindColumn(cls, m.property);
            if (m.colour) {
                r.twin = r.column + QStringLiteral("_br");
                // {"ZAST", "ZAST", ""} gives the twin ZAST_br with the mark of ZAST; {"CHS",
                // "CIL_HS", "CIL_HS"} gives CHS_br with the mark of CIL_HS.
                r.colourProperty = QString::fromLatin1(*m.colour ? m.colour : m.property);
            }
            out.push_back(std::move(r));
        }
    return cache.emplace(key, std::move(out)).first->second;
}

// The declared type of the property decides the stored type. Whole numbers and booleans both go in
// as 64-bit integers, which is how ODD comes to be stored as an integer. A type outside the four
// cases would give an invalid variant, meaning nothing is written.
QVariant ToVariant(const TColumnDef* c, const TPropValue& v)
{
    switch (c->typ) {
    case TColTyp::Int:
    case TColTyp::Bool:
        return QVariant(qint64(PropValueOrdinal(v)));
    case TColTyp::Dbl:
        return QVariant(PropValueFloat(v));
    case TColTyp::Text:
        return QVariant(PropValueString(v));
    }
    return {};
}

// The stored form of the entry's value; an invalid variant: nothing written.
QVariant StoredValue(TElement* record, const TResolved& r)
{
    // Has to come before the test for a missing value, because entries of this kind have no
    // property and would otherwise be taken for twin-only ones.
    if (r.map->conv == TConv::Empty) return QVariant(QString());
    // Either a twin-only entry or a property that was not found: the column keeps its content.
    if (!r.value) return {};
    QVariant v = ToVariant(r.value, dx::detail::ReadColumn(record, TableOfColumn(r.value), r.value));
    switch (r.map->conv) {
    case TConv::Plain:
    case TConv::Empty:
        break;
    case TConv::Text:
        v = QVariant(v.toString());
        break;
    case TConv::DigitsOrZero:
        // Works on the text form, so it serves numeric and text properties alike.
        v = QVariant(DigitsOrZero(v.toString()));
        break;
    case TConv::Round2:
        v = QVariant(RoundToPowerOf10(-2, v.toDouble()));
        break;
    case TConv::Year: {
        const qint64 y = v.toLongLong();
        // An unfilled year leaves the column as the row has it instead of storing a zero.
        if (y <= 0) return {};
        // The century is dropped in two steps: 2003 gives 3 and 2000 gives 0 by the first test,
        // 1987 gives 87 by the second, and 1000 or less, such as 850, passes unchanged.
        v = QVariant(y >= 2000 ? y - 2000 : y > 1000 ? y - 1900 : y);
        break;
    }
    case TConv::Imise: {
        const QString s = v.toString();
        // Only the exact text "0/1" is replaced; other values are stored as they are.
        v = QVariant(s == QStringLiteral("0/1") ? QStringLiteral("01") : s);
        break;
    }
    case TConv::NoSpaces:
        v = QVariant(RemoveSpaces(v.toString()));
        break;
    case TConv::MinusOneEmpty:
        // The result is a text in both cases: 5 is stored as "5" and -1 as "". A value that is no
        // number converts to 0 in the comparison, so it is kept too.
        v = QVariant(v.toLongLong() == -1 ? QString() : v.toString());
        break;
    case TConv::IfNotEmpty:
    case TConv::IfNotEmptyTwinAlways:
        // An empty text counts as nothing to write, so a stored row keeps its present value. The
        // two conversions part ways only over the twin, which WriteColumns decides.
        if (v.toString().isEmpty()) return {};
        break;
    }
    return v;
}

// Gathers the module's edition switches into one mask. Several may be on at once, and each adds
// its bit.
quint8 EditionBits(const TFOVR98VCL& m)
{
    return quint8((m.VerzeProParkV() ? ePark : 0) | (m.VerzeProMorvel() ? eMorvel : 0)
                  | (m.VerzeProVRMDolvin() ? eVRMDolvin : 0) | (m.VerzeProTalvo() ? eTalvo : 0)
                  | (m.VerzeProArdvel() ? eArdvel : 0));
}

// A column the table lacks is silently ignored. WriteColumns relies on this for entries where only
// the twin exists, and the other writers use it so that one routine can serve tables with
// different columns.
void SetField(TDataSet& q, const QString& column, const QVariant& value)
{
    if (TField* f = q.FindField(column)) f->SetValue(value);
}

// Leaves an edit or insert already under way as it is, so values set on a freshly appended row are
// continued. Otherwise the current row is opened, and a new one is started only when the dataset
// is empty. If the caller stands on a different record's row, that row is the one overwritten.
void BeginEdit(TDataSet& q)
{
    if (q.State() != TDataSetState::dsEdit && q.State() != TDataSetState::dsInsert) {
        if (q.IsEmpty())
            q.Insert();
        else
            q.Edit();
    }
}

// Writes value and twin of each entry without posting. With colourSwitchApplies false no twin is
// written, whatever barvy says; the header passes false, so the static_cast to TObecnyLesniPrvek
// below is reached only for records coming from UlozPolozkyLite.
void WriteColumns(TElement* record, TDataSet& q, const std::vector<TResolved>& cols, quint8 editions,
                  TVcetneBarev barvy, bool colourSwitchApplies)
{
    for (const TResolved& r : cols) {
        // One common bit is enough: TypManag has eTalvo | eArdvel, 8 + 16 = 24, so a module with
        // only eArdvel (16) writes it, while one with only ePark (1) skips it.
        if (r.map->editions && !(r.map->editions & editions)) continue;
        // The entry is dropped only when neither column nor twin exists; this also spares reading
        // the property. A table with just one of the two still gets that one.
        if (!q.FindField(r.column) && (r.twin.isEmpty() || !q.FindField(r.twin))) continue;
        const QVariant v = StoredValue(record, r);
        if (v.isValid()) SetField(q, r.column, v);
        if (colourSwitchApplies && barvy == VcetneBarvy1 && !r.twin.isEmpty()) {
            // Keeps value and twin together: a mark must not change beside a value that was left
            // alone. IfNotEmptyTwinAlways does not stop here, so its mark is stored even without a
            // value.
            if (r.map->conv == TConv::IfNotEmpty && !v.isValid()) continue;
            SetField(q, r.twin, LiteColourCode(*static_cast<TObecnyLesniPrvek*>(record), r.colourProperty));
        }
    }
}

// The record's designation path: the designations of the levels above it.
void WriteDesignationPath(TLesniPrvek& record, TDataSet& q)
{
    // Each level is written only if the record has an owner of that class, so the path ends by
    // itself at the record's depth. A damage record under 7, a, 1, 1, 1, SM gets all six
    // designations, while non-forest land directly under the stand stops at POR. Since this runs
    // after WriteColumns, the owner's designation replaces a value already put in the same column.
    if (auto* o = dynamic_cast<TOddeleni*>(record.OwnerTypu(&TOddeleni::StaticClass())))
        SetField(q, QStringLiteral("ODD"), o->ODD());
    if (auto* d = dynamic_cast<TDilec*>(record.OwnerTypu(&TDilec::StaticClass())))
        SetField(q, QStringLiteral("DIL"), d->DIL());
    if (auto* p = dynamic_cast<TPorost*>(record.OwnerTypu(&TPorost::StaticClass())))
        SetField(q, QStringLiteral("POR"), p->POR());
    if (auto* s = dynamic_cast<TPorostniSkupina*>(record.OwnerTypu(&TPorostniSkupina::StaticClass())))
        SetField(q, QStringLiteral("PSK"), s->PSK());
    if (auto* e = dynamic_cast<TEtaz*>(record.OwnerTypu(&TEtaz::StaticClass())))
        SetField(q, QStringLiteral("ETAZ"), e->ETAZ());
    if (auto* d = dynamic_cast<TDrevina*>(record.OwnerTypu(&TDrevina::StaticClass())))
        SetField(q, QStringLiteral("DR_ZKR"), d->DR_ZKR());
}


} // namespace

int LiteColourCode(TObecnyLesniPrvek& record, const QString& propertyName)
{
    const TColor c = GetBarva(&record, propertyName);
    // The plain mark is settled here because its number depends on the storage: 0 for SQLite, -1
    // otherwise. Other colours go through ColorToBarvaCode; the tests expect 5 for aqua and -1 for
    // a record that has no marks at all.
    if (c == cl3DLight) return SQLiteStorage() ? 0 : -1;
    return ColorToBarvaCode(c);
}

// Count stands for "no table". SaveNew and Resave in litesave.cpp test for it and pass over such a
// record together with its subtree.
TLiteTable LiteTableOfRecord(const TLesniPrvek& record)
{
    const TLevel* l = LevelOf(record);
    return l ? l->table : TLiteTable::Count;
}

// Writes one record, not its children, into the row the caller has made current, and posts it. A
// failure is thrown on with the level's message and the record's designation in front. The row may
// then still be in edit mode and the record already changed; UlozOddeleniLite cancels the one and
// restores the other when it rolls back.
void UlozPolozkyLite(TLesniPrvek& record, TFOVR98VCL& m, TVcetneBarev barvy)
{
    const TLevel* level = LevelOf(record);
    if (!level) throw Exception(U("Záznam třídy ") + record.ClassName() + U(" nemá tabulku v databázi SQLite."));
    std::optional<TStockOverBarkScope> stock;
    // Must be in place before the species' properties are read below. Holding it in an optional at
    // function level keeps it alive until the function is left, also by an exception, while other
    // levels go without it.
    if (level->table == TLiteTable::DR) stock.emplace();
    TDataSet& q = m.RawQuery(level->table);
    try {
        // Uses the record's actual class rather than the level's, so a derived class is resolved,
        // and cached, on its own.
        const auto& cols = Resolve(&record.ClassType(), level->parts);
        BeginEdit(q);
        WriteColumns(&record, q, cols, EditionBits(m), barvy, true);
        WriteDesignationPath(record, q);
        if (level->table == TLiteTable::POROST) {
            // The stand's main category as a number (0 without categories).
            auto& stand = static_cast<TPorost&>(record);
            // kPor has no entry for KATEGORIE, so the value and its twin are both set here, the
            // twin under the same colour switch as in WriteColumns.
            SetField(q, QStringLiteral("KATEGORIE"), stand.Kategorie1Mn()->KATEGORIEint());
            if (barvy == VcetneBarvy1)
                SetField(q, QStringLiteral("KATEGORIE_br"), LiteColourCode(stand, QStringLiteral("KATEGORIE")));
        }
        if (level->table == TLiteTable::ZvlSt) {
            // The status number: the digits of its code, 0 when none.
            const QString digits = KeepDigits(q.FieldByName(QStringLiteral("ZVL_STATUT")).AsString());
            // The code is taken from the row just filled, not from the record. A code without
            // digits makes toInt fail and gives 0, as does a number too large for an int.
            bool ok = false;
            const int n = digits.toInt(&ok);
            SetField(q, QStringLiteral("IZVL_STAT"), ok ? n : 0);
        }
        // The designation as written: the record counts as stored from now.
        if (TField* key = q.FindField(QLatin1String(level->key))) record.SetPuvodni_oznaceni(key->AsString());
        // Comes last so that the derived columns and the path land in the same write. The original
        // designation was set just before, so a refused post leaves it changed until the caller
        // puts the old one back.
        q.Post();
    } catch (const std::exception& e) {
        // The cause's own text is kept at the end, so the user's message still shows what the
        // database refused.
        throw Exception(U(level->message) + record.CeleOznaceni() + U(": ") + QString::fromUtf8(e.what()));
    }
}

// Fills the current row of the unit table, or a new one if the table is empty, and posts it.
// Unlike UlozPolozkyLite it adds no text of its own to an exception.
void WriteLHCHeaderDB98VCL(TLHC& unit, TFOVR98VCL& m)
{
    TDataSet& q = m.RawQuery(TLiteTable::LHC);
    BeginEdit(q);
    SetField(q, QStringLiteral("ID"), unit.RId());
    // Static because Resolve recognises the list by its address; a local vector would break that
    // rule.
    static const std::vector<std::pair<const TMap*, int>> header = {Of(kLhc)};
    static const std::vector<std::pair<const TMap*, int>> inventory = {Of(kLhcInventory)};
    WriteColumns(&unit, q, Resolve(&unit.ClassType(), header), EditionBits(m), BezBarvy1, false);
    // LHC_PIL stands for the whole group: without it none of the inventory columns is written,
    // even if some of the others exist.
    if (q.FindField(QStringLiteral("LHC_PIL")))
        WriteColumns(&unit, q, Resolve(&unit.ClassType(), inventory), EditionBits(m), BezBarvy1, false);
    q.Post();
}

// Resolves the level and header tables as saving does and returns lines such as "table.column <-
// property" for the properties that were not found. Entries without a property are left out, since
// they have nothing to resolve. It needs no open database.
QStringList UnresolvedLiteColumns()
{
    QStringList out;
    for (const TLevel& l : Levels())
        for (const TResolved& r : Resolve(l.cls(), l.parts))
            if (r.map->property && !r.value)
                out << QStringLiteral("%1.%2 <- %3")
                           .arg(QString::fromLatin1(LiteTableInfo(l.table).tableName), r.column,
                                QString::fromLatin1(r.map->property));
    // Joins both header tables in one list, which has its own address and therefore its own cache
    // entry beside those of WriteLHCHeaderDB98VCL.
    static const std::vector<std::pair<const TMap*, int>> header = {Of(kLhc), Of(kLhcInventory)};
    for (const TResolved& r : Resolve(&TLHC::StaticClass(), header))
        if (r.map->property && !r.value)
            out << QStringLiteral("lhc.%1 <- %2").arg(r.column, QString::fromLatin1(r.map->property));
    return out;
}
