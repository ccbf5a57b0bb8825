/*
 * Reads the plan header, or one compartment with everything below it, from a SQLite database into
 * a tree of records. The column lists pair table columns with record properties; Columns and Twins
 * run through them for the current row and turn each stored value into the type its property
 * holds. Table prepares one statement per table on first use, Start binds the parent's row ID to
 * it and Step moves along the rows, so children are found by their VAZBA. BuildCompartment and the
 * Walk methods go down level by level and rely on a parent's row staying current meanwhile. A
 * damaged value raises EBadValue, and the level that catches it decides between a message and
 * giving up the compartment.
 */
#include "forest/storage/litereader.h"

#include "forest/codes/derivations.h"
#include "forest/codes/helpers.h"
#include "forest/model/base/columns.h"
#include "forest/model/records/colourmarks.h"
#include "forest/model/records/records.h"
#include "forest/model/records/stock.h"
#include "forest/storage/litemodule.h"
#include "forest/storage/literows.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <limits>
#include <map>
#include <sqlite3.h>
#include <vector>

namespace {

// The messages hold Czech letters as UTF-8 bytes, which QLatin1String would turn into wrong
// characters; texts in plain ASCII may use either form.
QString U(const char* text) { return QString::fromUtf8(text); }

// A value that cannot be read as what its column holds.
class EBadValue : public Exception {
public:
    using Exception::Exception;
};

// How a column is read.
enum class K : quint8 {
    // Read through Integer: NULL, blank text and a column the table lacks give 0, and a number
    // that does not fit 32 bits counts as damaged.
    Int,     // integer
    Num,     // floating point, as stored
    Round,   // floating point rounded to 6 decimals
    Text,    // text
    // The cell passes through Text first, so a number, a text and a NULL (as an empty string) all
    // reach DigitsToIntSafe in text form.
    Digits,  // text turned into the integer of its digits
};

// Conditions on a column.
enum : quint16 {
    // A column the table lacks is skipped with or without this bit. Without it Columns also tells
    // the user through ReportMissing, so the bit marks columns whose absence is normal.
    kIfPresent = 1,     // read only when the table has it
    // The edition bits are tested one after another, so a column that carries two of them needs
    // both editions at once. This bit is the one either-or case; for another pair the column is
    // listed twice, as TypManag is in kPsAfterOwner, once with kTalvo and once with kArdvel.
    kVrmOrMorvel = 2,   // editions
    kPark = 4,
    kTalvo = 8,
    kArdvel = 16,
    kMorvel = 32,
    kVrm = 64,
    // Only Columns looks at this bit, and only after Applies has confirmed that the column exists.
    // It leaves the property as an earlier entry of the list wrote it, where a plain read would
    // overwrite it with 0 or an empty text.
    kIfValue = 128,     // read only when the row holds a value (not NULL)
};

// One column: the property it goes into ("A|B": the first the class
// publishes), how it is read, its conditions and the step label reported
// when a later column fails (afforestation only).
struct TMap {
    const char* column;
    // Resolve tries the names from left to right and takes the first that FindColumn knows for the
    // record's class: "PSK_P|Plocha" gives PSK_P if the class has it, else Plocha.
    const char* property;
    K kind;
    quint16 flags = 0;
    // Set only once the column has been written, so a failure is reported with the label of the
    // step before it: an unreadable ZAL_DR_P is reported as "a5", the label of ZAL_DR.
    const char* label = nullptr;
};
// A colour twin: its column and the property it marks.
struct TTwin {
    const char* column;
    // Passed to SetBarva as it stands, without Resolve. A name written wrongly here therefore does
    // not turn up in UnresolvedProperties.
    const char* property;
    quint16 flags = 0;
    const char* label = nullptr;
};

// ---- column lists -----------------------------------------------------------------

const std::vector<TMap> kHeader = {
    {"LHC_KOD", "LHC_KOD", K::Int}, {"LHC_NAZ", "LHC_NAZ", K::Text}, {"LHP_OD", "LHP_OD", K::Text},
    {"LHP_DO", "LHP_DO", K::Text}, {"ETAT_TO", "ETAT_TO", K::Int}, {"ETAT_TV", "ETAT_TV", K::Int},
    {"ETAT", "ETAT", K::Int}, {"ETAT_TVYB", "ETAT_TVYB", K::Int}, {"LHP_Z_OD", "LHP_Z_OD", K::Text},
    {"LHP_Z_DO", "LHP_Z_DO", K::Text}, {"LHP_Z_TAX", "LHP_Z_TAX", K::Text}, {"LHP_TAX", "LHP_TAX", K::Text},
    {"TEZ_PROC", "TEZ_PROC", K::Int}, {"NOR_PAS", "NOR_PAS", K::Int}, {"LHC_PN_PRO", "LHC_PN_PRO", K::Int},
    {"LHC_IND", "LHC_IND", K::Int}, {"LHC_MAX", "LHC_MAX", K::Int}, {"LHO", "LHO", K::Text},
    {"LHP_LIC", "LHP_LIC", K::Text}, {"LHP_Z_LIC", "LHP_Z_LIC", K::Text}, {"MVYCH_DO40", "MVYCH_DO40", K::Round},
    {"LHC_IND_TV", "LHC_IND_TV", K::Int}, {"LHC_IND_TO", "LHC_IND_TO", K::Int}, {"KU_DATUM", "KU_DATUM", K::Text},
};
// Read only when the header has LHC_PIL.
const std::vector<TMap> kHeaderSamplePlots = {
    {"LHC_PIL", "LHC_PIL", K::Int}, {"LHC_PIL_HA", "LHC_PIL_HA", K::Num},
    {"LHC_PIL_CHYB", "LHC_PIL_CHYB", K::Num}, {"PRIR_CEL", "PRIR_CEL", K::Int}, {"PRIR_HA", "PRIR_HA", K::Num},
    {"PRIR_CHYB", "PRIR_CHYB", K::Num}, {"LHC_INV_ZAS_CEL", "LHC_INV_ZAS_CEL", K::Int},
    {"LHC_INV_ZAS_HA", "LHC_INV_ZAS_HA", K::Num}, {"LHC_INV_ZAS_CHYB", "LHC_INV_ZAS_CHYB", K::Num},
    {"PLOCHA_PIL", "PLOCHA_PIL", K::Num},
};

// Columns works through a list from top to bottom, so where two entries name the same property the
// later one overwrites the earlier.
const std::vector<TMap> kOddeleni = {{"ODD", "ODD", K::Int}};
const std::vector<TTwin> kOddeleniTwins = {{"ODD_br", "ODD"}};
const std::vector<TMap> kDilec = {{"DIL", "DIL", K::Text}};
const std::vector<TTwin> kDilecTwins = {{"DIL_br", "DIL"}};

// The column ZVL_STATUS fills the property ZVL_STATUT. Writing it can already make a record in the
// stand's set of special states, which is why ReadStand looks at that set after this list and
// WalkStand expects to meet such a record.
const std::vector<TMap> kPorost = {
    {"MAJ_KOD", "MAJ_KOD", K::Text}, {"MAJ_DRUH", "MAJ_DRUH", K::Int}, {"POR", "POR", K::Text},
    {"PAS_OHR", "PAS_OHR", K::Text}, {"LES_OBL", "LES_OBL", K::Text}, {"LES_PODOBL", "LES_PODOBL", K::Text},
    {"KAT_SPEC", "KAT_SPEC", K::Int}, {"ZVL_STATUS", "ZVL_STATUT", K::Text}, {"POR_TEXT", "POR_TEXT", K::Text},
    {"Vyb_Les", "Vyb_Les", K::Text, kVrmOrMorvel}, {"BezPrir", "BezPrir", K::Int, kVrmOrMorvel},
    {"HOS", "HOS", K::Text, kVrmOrMorvel}, {"MAJ_KOD", "MAJ_KOD", K::Text}, {"MAJ_DRUH", "MAJ_DRUH", K::Int},
    {"ORG_UROVEN1", "ORG_UROVEN1", K::Text}, {"ORG_UROVEN2", "ORG_UROVEN2", K::Text},
    {"ORG_UROVEN3", "ORG_UROVEN3", K::Text}, {"SDR_POR", "SDR_POR", K::Text}, {"DRUH_POZ", "DRUH_POZ", K::Text},
    {"OLH", "OLH_98", K::Text}, {"ZONACE", "ZONACE", K::Text, kPark}, {"CISLO_ZONY", "CISLO_ZONY", K::Int, kPark},
};
// Not a mirror of kPorost: KATEGORIE and KTG_STR are marked here although that list does not fill
// them, and the mark for the column OLH goes to OLH while its value goes to OLH_98.
const std::vector<TTwin> kPorostTwins = {
    {"POR_br", "POR"}, {"KATEGORIE_br", "KATEGORIE"}, {"PAS_OHR_br", "PAS_OHR"}, {"LES_OBL_br", "LES_OBL"},
    {"LES_PODOBL_br", "LES_PODOBL"}, {"KAT_SPEC_br", "KAT_SPEC"}, {"ZVL_STATUT_br", "ZVL_STATUT"},
    {"MAJ_KOD_br", "MAJ_KOD"}, {"OLH_br", "OLH"}, {"MAJ_DRUH_br", "MAJ_DRUH"}, {"KTG_STR_br", "KTG_STR"},
    {"ORG_UROVEN1_br", "ORG_UROVEN1"}, {"ORG_UROVEN2_br", "ORG_UROVEN2"}, {"ORG_UROVEN3_br", "ORG_UROVEN3"},
    {"SDR_POR_br", "SDR_POR"}, {"DRUH_POZ_br", "DRUH_POZ"}, {"POR_TEXT_br", "POR_TEXT"},
    {"Vyb_Les_br", "Vyb_Les", kVrmOrMorvel}, {"BezPrir_br", "BezPrir", kVrmOrMorvel},
    {"HOS_br", "HOS", kVrmOrMorvel},
};

// The column KTG_STR goes into KATEGORIE. WalkStand also uses the same column as the key under
// which the record is made.
const std::vector<TMap> kPrekryv = {{"KTG_STR", "KATEGORIE", K::Text}};
const std::vector<TMap> kZvlSt = {{"ZVL_STATUT", "ZVL_STATUT", K::Text}};
const std::vector<TTwin> kZvlStTwins = {{"ZVL_STATUT_br", "ZVL_STATUT"}};

// Shared area columns: forest type and target set (not of other areas) ...
const std::vector<TMap> kAreaLvs = {{"LVS", "LVS", K::Int, kIfPresent}};
// CIL_HS and CHS write the same property, so their order decides. With 45 in CIL_HS and 47 in CHS
// the record ends with 47; with NULL in CHS the second entry is skipped and 45 stays.
const std::vector<TMap> kAreaType = {
    {"LT", "LT", K::Text, kIfPresent}, {"SLT", "SLT", K::Text, kIfPresent}, {"PLT", "PLT", K::Text, kIfPresent},
    // CHS, the newer column, wins; an empty CHS leaves CIL_HS as stored.
    {"CIL_HS", "CIL_HS", K::Int, kIfPresent}, {"CHS", "CIL_HS", K::Int, kIfPresent | kIfValue},
};
// LVS_br must stay the first entry: for areas without a forest type ReadArea takes element 0 of
// this list alone.
const std::vector<TTwin> kAreaTypeTwins = {
    {"LVS_br", "LVS", kIfPresent}, {"LT_br", "LT", kIfPresent}, {"PLT_br", "PLT", kIfPresent}};
// Applied after kAreaTypeTwins to the same row, so LVS_br, LT_br and PLT_br are marked twice, once
// under the shared name and once under the name ending in _BZL. If the table has both CIL_HS_br
// and CHS_br, both mark CIL_HS_BZL and CHS_br is applied last.
const std::vector<TTwin> kBezlesiTypeTwins = {{"LVS_br", "LVS_BZL", kIfPresent}, {"LT_br", "LT_BZL", kIfPresent},
    {"PLT_br", "PLT_BZL", kIfPresent}, {"SLT_br", "SLT_BZL", kIfPresent}, {"CIL_HS_br", "CIL_HS_BZL", kIfPresent},
    {"CHS_br", "CIL_HS_BZL", kIfPresent}};
const std::vector<TTwin> kJineTypeTwins = {{"LVS_br", "LVS_JP", kIfPresent}, {"LT_br", "LT_JP", kIfPresent},
    {"PLT_br", "PLT_JP", kIfPresent}, {"SLT_br", "SLT_JP", kIfPresent}, {"CIL_HS_br", "CIL_HS_JP", kIfPresent},
    {"CHS_br", "CIL_HS_JP", kIfPresent}};
// ... and the protection codes (when the table has EVL_KOD).
const std::vector<TMap> kAreaProtection = {
    {"EVL_KOD", "EVL_KOD", K::Text}, {"NPP_KOD", "NPP_KOD", K::Text}, {"NPR_KOD", "NPR_KOD", K::Text},
    {"PO_KOD", "PO_KOD", K::Int}, {"CHKO_KOD", "CHKO_KOD", K::Int}, {"CHKO_Z_KOD", "CHKO_Z_KOD", K::Int},
    {"NP_KOD", "NP_KOD", K::Int}, {"NP_Z_KOD", "NP_Z_KOD1", K::Int},
    {"NP_Z_KOD_2020", "NP_Z_KOD_2020", K::Text, kIfPresent}, {"PP_KOD", "PP_KOD", K::Int},
    {"PR_KOD", "PR_KOD", K::Int}, {"SCHU_KOD", "SCHU_KOD", K::Int}, {"MNG_REZIM", "MNG_REZIM", K::Text, kIfPresent},
};
// When the table has EVL_KOD_br.
const std::vector<TTwin> kAreaProtectionTwins = {
    {"EVL_KOD_br", "EVL_KOD"}, {"PO_KOD_br", "PO_KOD"}, {"CHKO_KOD_br", "CHKO_KOD"},
    {"CHKO_Z_KOD_br", "CHKO_Z_KOD"}, {"NP_KOD_br", "NP_KOD"}, {"NP_Z_KOD_br", "NP_Z_KOD1"},
    {"NP_Z_KOD_2020_br", "NP_Z_KOD_2020", kIfPresent}, {"NPP_KOD_br", "NPP_KOD"}, {"NPR_KOD_br", "NPR_KOD"},
    {"PP_KOD_br", "PP_KOD"}, {"PR_KOD_br", "PR_KOD"}, {"SCHU_KOD_br", "SCHU_KOD"},
    {"MNG_REZIM_br", "MNG_REZIM", kIfPresent},
};

// BZL must stay the first entry: WalkStand reads element 0 by itself, sets the original
// designation and then reads the rest from element 1 on.
const std::vector<TMap> kBezlesi = {
    {"BZL", "BZL", K::Int}, {"KU_KOD", "KU_KOD", K::Int}, {"LES_URAD", "LES_URAD", K::Int},
    {"BZL_P0", "BZL_P0|Plocha0", K::Round}, {"BZL_P", "BZL_P|Plocha", K::Round},
    {"BZL_V", "BZL_V|Vymera", K::Round}, {"KVAL_P", "KVAL_P", K::Int}, {"BZL_VYUZ", "BZL_VYUZ", K::Text},
    {"BZL_DRUH", "BZL_DRUH", K::Text}, {"POT_VLAST", "POT_VLAST", K::Int}, {"SKUPPARC", "SKUPPARC", K::Text},
    {"INV_CIS", "INV_CIS", K::Text}, {"CISLO_TEL", "CISLO_TEL_Lom", K::Text, kIfPresent},
};
// The marked names often differ from the properties in kBezlesi: the value of KU_KOD is marked as
// KU_KOD_BZL and that of BZL_P as BZL_P_st.
const std::vector<TTwin> kBezlesiTwins = {
    {"BZL_br", "BZL"}, {"MAJ_KOD_br", "MAJ_KOD_BZL"}, {"MAJ_DRUH_br", "MAJ_DRUH_BZL"},
    {"KU_KOD_br", "KU_KOD_BZL"}, {"LES_URAD_br", "LES_URAD_BZL"}, {"BZL_P0_br", "BZL_P0"},
    {"BZL_P_br", "BZL_P_st"}, {"BZL_V_br", "BZL_V_st"}, {"KVAL_P_br", "KVAL_P_BZL"},
    {"BZL_VYUZ_br", "BZL_VYUZ"}, {"BZL_DRUH_br", "BZL_DRUH"}, {"POT_VLAST_br", "POT_VLAST_BZL"},
    {"SKUPPARC_br", "SKUPPARC_BZL"}, {"INV_CIS_BR", "INV_CIS_BZL"},
};

const std::vector<TMap> kJine = {
    {"JP", "JP", K::Int}, {"JP_PUPFL", "JP_PUPFL", K::Text}, {"KU_KOD", "KU_KOD", K::Int},
    {"LES_URAD", "LES_URAD", K::Int}, {"JP_P0", "JP_P0|Plocha0", K::Round}, {"JP_P", "JP_P|Plocha", K::Round},
    {"JP_V", "JP_V|Vymera", K::Round}, {"KVAL_P", "KVAL_P", K::Int}, {"DRUH_POZ", "DRUH_POZ", K::Text},
    {"JP_VYUZ", "JP_VYUZ", K::Text}, {"POT_VLAST", "POT_VLAST", K::Int}, {"SKUPPARC", "SKUPPARC", K::Text},
    {"JP_DRUH", "JP_DRUH", K::Text}, {"INV_CIS", "INV_CIS", K::Text},
    {"CISLO_TEL", "CISLO_TEL_Lom", K::Text, kIfPresent},
};
const std::vector<TTwin> kJineTwins = {
    {"JP_br", "JP"}, {"JP_PUPFL_br", "JP_PUPFL"}, {"MAJ_KOD_br", "MAJ_KOD_JP"}, {"MAJ_DRUH_br", "MAJ_DRUH_JP"},
    {"KU_KOD_br", "KU_KOD_JP"}, {"LES_URAD_br", "LES_URAD_JP"}, {"JP_P0_br", "JP_P0"}, {"JP_P_br", "JP_P_st"},
    {"JP_V_br", "JP_V_st"}, {"KVAL_P_br", "KVAL_P_JP"}, {"DRUH_POZ_br", "DRUH_POZ_JP"}, {"JP_VYUZ_br", "JP_VYUZ"},
    {"POT_VLAST_br", "POT_VLAST_JP"}, {"SKUPPARC_br", "SKUPPARC_JP"}, {"JP_DRUH_br", "JP_DRUH"},
    {"INV_CIS_BR", "INV_CIS_JP"},
};

// The column VYUZITI goes into OP_DRUH, while OST_VYUZ keeps its own name. There is no forest type
// here, and ReadArea is called for these rows without it.
const std::vector<TMap> kOstatni = {
    {"OST", "OST", K::Int}, {"KU_KOD", "KU_KOD", K::Int}, {"LES_URAD", "LES_URAD", K::Int},
    {"OST_P0", "OST_P0|Plocha0", K::Round}, {"OST_P", "OST_P|Plocha", K::Round},
    {"OST_V", "OST_V|Vymera", K::Round}, {"KVAL_P", "KVAL_P", K::Int}, {"DRUH_POZ", "DRUH_POZ", K::Text},
    {"OST_VYUZ", "OST_VYUZ", K::Text}, {"POT_VLAST", "POT_VLAST", K::Int}, {"SKUPPARC", "SKUPPARC", K::Text},
    {"VYUZITI", "OP_DRUH", K::Text}, {"INV_CIS", "INV_CIS", K::Text},
    {"CISLO_TEL", "CISLO_TEL_Lom", K::Text, kIfPresent},
};
const std::vector<TTwin> kOstatniTwins = {
    {"OST_br", "OST"}, {"MAJ_KOD_br", "MAJ_KOD_OST"}, {"MAJ_DRUH_br", "MAJ_DRUH_OST"},
    {"KU_KOD_br", "KU_KOD_OST"}, {"LES_URAD_br", "LES_URAD_OST"}, {"OST_P0_br", "OST_P0"},
    {"OST_P_br", "OST_P_st"}, {"OST_V_br", "OST_V_st"}, {"KVAL_P_br", "KVAL_P_OST"},
    {"DRUH_POZ_br", "DRUH_POZ_OST"}, {"OST_VYUZ_br", "OST_VYUZ"}, {"POT_VLAST_br", "POT_VLAST_OST"},
    {"SKUPPARC_br", "SKUPPARC_OST"}, {"VYUZITI_br", "OP_DRUH"}, {"INV_CIS_BR", "INV_CIS_OST"},
};

// Stand group, before the owner transfer ...
const std::vector<TMap> kPs = {
    {"PSK", "PSK", K::Text}, {"LES_URAD", "LES_URAD", K::Int}, {"KU_KOD", "KU_KOD", K::Int},
    {"PRIB_VZD", "PRIB_VZD", K::Int}, {"HOSP_TVAR", "HOSP_TVAR", K::Text}, {"TER_TYP", "TER_TYP", K::Text},
    {"Terenni_skupina", "Terenni_skupina", K::Text}, {"Uzivatel", "Uzivatel", K::Int},
    {"HOSP_ZP", "HOSP_ZP", K::Int}, {"PSK_P", "PSK_P|Plocha", K::Round}, {"PSK_P0", "PSK_P0|Plocha0", K::Round},
    {"PSK_V", "PSK_V|Vymera", K::Round}, {"KVAL_P", "KVAL_P", K::Int}, {"POT_VLAST", "POT_VLAST", K::Int},
    {"SKUPPARC", "SKUPPARC", K::Text}, {"DAN", "DAN", K::Text}, {"TXTNEPIS", "TxtNepis", K::Text},
    {"PocCasti", "PocetCasti", K::Int},
};
// ... and after it.
const std::vector<TMap> kPsAfterOwner = {
    {"PSK_TEXT", "PSK_TEXT", K::Text}, {"StareOzn", "StareOzn", K::Text, kIfPresent},
    {"CISLO_TEL", "CISLO_TEL_XML", K::Text, kIfPresent},
    {"Face", "Face", K::Text, kIfPresent | kTalvo}, {"BotanLok", "BotanLok", K::Text, kIfPresent | kTalvo},
    {"ZoolLok", "ZoolLok", K::Text, kIfPresent | kTalvo}, {"StupPrir", "StupPrir", K::Text, kIfPresent | kTalvo},
    {"TypManag", "TypManag", K::Text, kIfPresent | kTalvo}, {"TypManag", "TypManag", K::Text, kIfPresent | kArdvel},
    {"KodLokDruh", "KodLokDruh", K::Text, kIfPresent | kMorvel}, {"STR_VRS", "STR_VRS", K::Text, kIfPresent | kMorvel},
    {"DIL_PLO", "DIL_PLO", K::Text, kIfPresent | kPark}, {"ST_PR", "ST_PR", K::Text, kIfPresent | kPark},
    {"SP_MNG", "SP_MNG", K::Text, kIfPresent | kPark}, {"NPN_Z_CIS", "NPN_Z_CIS", K::Text, kIfPresent | kPark},
};
// One column may mark two properties: PSK_P_br colours both PSK_P and PSK_P_TAX.
const std::vector<TTwin> kPsTwins = {
    {"StareOzn_br", "StareOzn", kIfPresent}, {"PSK_br", "PSK"}, {"LES_URAD_br", "LES_URAD"},
    {"KU_KOD_br", "KU_KOD"}, {"LT_br", "LT"}, {"SLT_br", "SLT"}, {"PRIB_VZD_br", "PRIB_VZD"},
    {"HOSP_TVAR_br", "HOSP_TVAR"}, {"TER_TYP_br", "TER_TYP"}, {"Terenni_skupina_br", "Terenni_skupina"},
    {"Uzivatel_br", "Uzivatel"}, {"HOSP_ZP_br", "HOSP_ZP"}, {"PSK_P_br", "PSK_P"}, {"PSK_P_br", "PSK_P_TAX"},
    {"PSK_P0_br", "PSK_P0"}, {"PSK_V_br", "PSK_V"}, {"KVAL_P_br", "KVAL_P"}, {"POT_VLAST_br", "POT_VLAST"},
    {"SKUPPARC_br", "SKUPPARC"}, {"DAN_br", "DAN"}, {"PSK_TEXT_br", "PSK_TEXT"}, {"TXTNEPIS_br", "TxtNepis"},
};

// Rok_zjisteni_zasoby and MZD are not in this list because their values need treatment before they
// are written; ReadStorey handles both by hand and reports them itself when the table lacks them.
const std::vector<TMap> kEtaz = {
    {"ETAZ", "ETAZ", K::Text}, {"HS", "HS", K::Text}, {"ETAZ_PP", "ETAZ_PP", K::Round},
    {"ETAZ_PS", "ETAZ_PS", K::Round}, {"PODIL_ET", "PODIL_ET", K::Int}, {"OBMYTI", "OBMYTI", K::Int},
    {"OBN_DOBA", "OBN_DOBA", K::Int}, {"POC_OBNOVY", "POC_OBNOVY", K::Int}, {"VEK", "VEK", K::Int},
    {"ZAKM", "ZAKM", K::Int}, {"Metoda_zjisteni_zasoby", "M_Z_ZASOBY", K::Int}, {"KVAL_HS", "KVAL_HS", K::Int},
    {"HOSP_TV", "HOSP_TV", K::Text}, {"EtVedle", "EtVedle", K::Text}, {"TO_ZPUSOB", "TO_ZPUSOB", K::Text},
    {"TO_DUVOD", "TO_DUVOD", K::Text}, {"OMEZ_TEZ", "OMEZ_TEZ", K::Int}, {"PRO_P", "PRO_P", K::Num},
    {"TV_P", "TV_P", K::Num}, {"TO_P", "TO_P", K::Num}, {"TO_NAL", "TO_NAL", K::Text},
    {"TV_NAL", "TV_NAL", K::Text}, {"PRO_NAL", "PRO_NAL", K::Text}, {"PRO_POC", "PRO_POC", K::Int},
    {"TV_POC", "TV_POC", K::Int}, {"ZAL_DRUH", "ZAL_DRUH", K::Text}, {"ZAL_P", "ZAL_P_TAX", K::Num},
    {"TBH_P", "TBH_P", K::Num, kIfPresent}, {"ProcentoTBH", "ProcentoTBH", K::Int, kIfPresent},
};
// ZAL_P_TAX_br and ZAL_P_br both mark ZAL_P_TAX. In a table that has both, ZAL_P_br is applied
// last.
const std::vector<TTwin> kEtazTwins = {
    {"ETAZ_br", "ETAZ"}, {"HS_br", "HS"}, {"ETAZ_PP_br", "ETAZ_PP"}, {"ETAZ_PS_br", "ETAZ_PS"},
    {"PODIL_ET_br", "PODIL_ET"}, {"OBMYTI_br", "OBMYTI"}, {"OBN_DOBA_br", "OBN_DOBA"},
    {"POC_OBNOVY_br", "POC_OBNOVY"}, {"VEK_br", "VEK"}, {"ZAKM_br", "ZAKM"},
    {"Metoda_zjisteni_zasoby_br", "M_Z_ZASOBY"}, {"KVAL_HS_br", "KVAL_HS"},
    {"Rok_zjisteni_zasoby_br", "Rok_zjisteni_zasoby"}, {"MZD_br", "MZDs"}, {"HOSP_TV_br", "HOSP_TV"},
    {"EtVedle_br", "EtVedle"}, {"TO_ZPUSOB_br", "TO_ZPUSOB"}, {"TO_DUVOD_br", "TO_DUVOD"},
    {"OMEZ_TEZ_br", "OMEZ_TEZ"}, {"EKOL_HOD_br", "EKOL_HOD"}, {"ZAL_P_TAX_br", "ZAL_P_TAX"},
    {"PRO_P_br", "PRO_P"}, {"TV_P_br", "TV_P_TAX"}, {"TO_P_br", "TO_P_TAX"}, {"PRO_NAL_br", "PRO_NAL"},
    {"TV_NAL_br", "TV_NAL"}, {"TO_NAL_br", "TO_NAL"}, {"PRO_POC_br", "PRO_POC"}, {"TV_POC_br", "TV_POC"},
    {"ZAL_DRUH_br", "ZAL_DRUH"}, {"ZAL_P_br", "ZAL_P_TAX"}, {"ProcentoTBH_br", "ProcentoTBH", kIfPresent},
    {"TBH_P_br", "TBH_P_TAX", kIfPresent},
};

// The labels continue in kZalesneniTwins, with "a8" between the two lists set by Twins when it
// makes the colour marks. WalkStorey puts the last label reached into its message.
const std::vector<TMap> kZalesneni = {
    {"ZAL_P", "ZAL_P", K::Round, 0, "a4"}, {"ZAL_DR", "ZAL_DR", K::Text, 0, "a5"},
    {"ZAL_DR_P", "ZAL_DR_P", K::Int, 0, "a6"}, {"ZpZadZal", "ZpZadZal", K::Digits, 0, "a7"},
};
const std::vector<TTwin> kZalesneniTwins = {
    {"ZAL_P_br", "ZAL_P", 0, "a9"}, {"ZAL_DR_br", "ZAL_DR", 0, "a10"}, {"ZAL_DR_P_br", "ZAL_DR_P", 0, "a12"}};

// Species, up to the edition columns; the tending and regeneration volumes
// follow, each after the bark restoration of the one before.
const std::vector<TMap> kDrevina = {
    {"DR_ZKR", "DR_ZKR", K::Text}, {"ZAST", "ZAST", K::Int}, {"TLOUSTKA", "TLOUSTKA", K::Int},
    {"VYSKA", "VYSKA", K::Int}, {"BON_A", "BON_A", K::Int}, {"ZAS_TAB_HA", "ZAS_TAB_HA", K::Int},
    {"DR_ZAS_HA", "DR_ZAS_HA", K::Int}, {"DR_ZAS_CELK", "DR_ZAS_CEL", K::Int},
    {"POCET_KMENU", "POCET_KMENU", K::Int}, {"VYCETNI_ZAKLADNA", "VYCETNI_ZAKLADNA", K::Round},
    {"GEN_KLAS", "GEN_KLAS", K::Text}, {"VYB_STR", "VYB_STR", K::Text}, {"PUVOD_DR", "DR_PUVOD", K::Text},
    {"IMISE", "IMISE", K::Text}, {"PROC_SOUS", "PROC_SOUS", K::Int}, {"DR_KVAL", "DR_KVAL", K::Text},
    {"BON_R", "BON_R", K::Int}, {"Vi", "Vi", K::Round},
    {"METODA_ZJISTENI_PRIRUSTU", "METODA_ZJISTENI_PRIRUSTU", K::Int}, {"DR_CBP", "DR_CBP", K::Int},
    {"PLOCHA_DREVINY", "PLOCHA_DREVINY", K::Round}, {"ZPZADZAS", "ZPZADZAS", K::Text},
    {"ZpZadTV", "ZpZadTV", K::Text}, {"ZpZadTO", "ZpZadTO", K::Text},
    {"STAV_ZPRAC", "DR_STAV_ZPRAC", K::Text}, {"TO_STAV_ZPRAC", "TO_STAV_ZPRAC", K::Text},
    {"TV_STAV_ZPRAC", "TV_STAV_ZPRAC", K::Text}, {"GEN_PUVOD", "GEN_PUVOD", K::Int},
    {"GEN_PUVOD_OBLAST", "GEN_PUVOD_OBLAST", K::Text}, {"RS_KLON", "RS_KLON", K::Int},
    {"TVyb", "TVyb", K::Int, kVrm}, {"TL8_16", "TL8_16", K::Int, kVrm}, {"TL16_24", "TL16_24", K::Int, kVrm},
    {"TL24_36", "TL24_36", K::Int, kVrm}, {"TL36_52", "TL36_52", K::Int, kVrm},
    {"TL52_72", "TL52_72", K::Int, kVrm}, {"TL72_plus", "TL72_plus", K::Int, kVrm},
};
// Kept apart from kDrevina so that ReadSpecies can convert these volumes directly after reading
// them; overBark works on the value already in the record.
const std::vector<TMap> kDrevinaTV = {
    {"DR_TV", "DR_TV", K::Int}, {"N_ProcentoTV", "N_ProcentoTV", K::Int}, {"N_ObjemHaTV", "N_ObjemHaTV", K::Int}};
const std::vector<TMap> kDrevinaTO = {{"DR_TO", "DR_TO", K::Int}};
const std::vector<TMap> kDrevinaLast = {{"POC_JEHL", "POC_JEHL", K::Int}};
const std::vector<TTwin> kDrevinaTwins = {
    {"DR_ZKR_br", "DR_ZKR"}, {"ZAST_br", "ZAST"}, {"TLOUSTKA_br", "TLOUSTKA"}, {"VYSKA_br", "VYSKA"},
    {"BON_A_br", "BON_A"}, {"ZAS_TAB_HA_br", "ZAS_TAB_HA"}, {"DR_ZAS_HA_br", "DR_ZAS_HA"},
    {"DR_ZAS_CELK_br", "DR_ZAS_CEL"}, {"POCET_KMENU_br", "POCET_KMENU"},
    {"VYCETNI_ZAKLADNA_br", "VYCETNI_ZAKLADNA"}, {"GEN_KLAS_br", "GEN_KLAS"}, {"VYB_STR_br", "VYB_STR"},
    {"PUVOD_DR_br", "DR_PUVOD"}, {"IMISE_br", "IMISE"}, {"PROC_SOUS_br", "PROC_SOUS"},
    {"DR_KVAL_br", "DR_KVAL"}, {"BON_R_br", "BON_R"}, {"Vi_br", "Vi"}, {"PLOCHA_DREVINY_br", "PLOCHA_DREVINY"},
    {"POC_JEHL_br", "POC_JEHL"}, {"GEN_PUVOD_br", "GEN_PUVOD"}, {"GEN_PUVOD_OBLAST_br", "GEN_PUVOD_OBLAST"},
    {"RS_KLON_br", "RS_KLON"}, {"N_ObjemHaTV_br", "N_ObjemHaTV"}, {"DR_TV_br", "DR_TV"}, {"DR_TO_br", "DR_TO"},
    {"N_ProcentoTV_br", "N_ProcentoTV"},
};

const std::vector<TMap> kPoskoz = {
    {"Druh_poskozeni", "POSKOZ_D", K::Int}, {"Stupen_poskozeni", "POSKOZ_R", K::Int}};
const std::vector<TTwin> kPoskozTwins = {
    {"Druh_poskozeni_br", "POSKOZ_D"}, {"Stupen_poskozeni_br", "POSKOZ_R"}};

// ---- tables -------------------------------------------------------------------------

// Odd finds a compartment row by its ID alone, OddKey by (VAZBA, ODD, ID),
// the columns of the compartment table's index.
enum class T : quint8 {
    // The values index both kDefs and the reader's array of statements, so a new table needs its
    // entry at the same position in each list. Count must stay last, because it gives the array
    // its size.
    LHC, Odd, DL, POROST, Prekryv, ZvlSt, BZL, JINE, OST, SK, ETAZ, DR, Zalesneni, Poskoz, OddKey, Count
};

struct TTableDef {
    const char* table;
    const char* queryName;  // named in messages
    // Columns from this list that the table does not have are left out of the statement. ID comes
    // last where it is used, so rows with equal designations still come in a fixed order.
    const char* order;      // after VAZBA
};
// Entry i describes T(i). Oddeleni stands here twice because its two statements search by
// different keys; lhc and Oddeleni have no order, since their statements look for a single row.
const TTableDef kDefs[] = {
    {"lhc", "FD_LHC", ""},
    {"Oddeleni", "FD_Odd", ""},
    {"dilec", "FD_DL", "DIL,ID"},
    {"porost", "FD_POROST", "POR,ID"},
    {"prekryv", "FD_Prekryv", "ID"},
    {"ZvlSt", "FD_zvlSt", "ID"},
    {"bezlesi", "FD_BZL", "BZL,ID"},
    {"jine_poz", "FD_JINE", "JP,ID"},
    {"ost_poz", "FD_OST", "OST,ID"},
    {"ps", "FD_SK", "PSK,ID"},
    {"etaz", "FD_ETAZ", "ETAZ,ID"},
    {"drevina", "FD_DR", "ID"},
    {"zalesneni", "FD_Zalesneni", "ID"},
    {"poskoz", "FD_Poskoz", "Druh_poskozeni"},
    {"Oddeleni", "FD_Odd", ""},
};

QString Quote(const QString& identifier)
{
    // A quote inside the name is doubled, as SQL asks for in quoted identifiers: a"b becomes
    // "a""b".
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString NumberText(double v)
{
    // Fifteen significant digits hide the noise of binary fractions: a stored 0.30000000000000004
    // gives "0.3" and 12.5 gives "12.5".
    return QString::number(v, 'g', 15);
}

} // namespace

// ---- the reader ------------------------------------------------------------------------

struct TLiteReader::Impl {
    // Held by reference, and the prepared statements belong to its database handle, so the
    // connection has to stay open for as long as the reader lives.
    dx::tables::TSqlConnection& plan;
    TEditionSettings edition;
    // Set by ReadCompartment before the walk begins and read only by Twins. ReadHeader reads no
    // colour twins and does not depend on it.
    TVcetneBarev colours = BezBarvy1;

    // One prepared statement per table and what its columns are.
    struct TTable {
        // Tells a table not yet looked at from one that failed: tried without usable means Table
        // returns nullptr at once.
        bool tried = false;
        bool usable = false;
        // Owned by this entry and finalized in the destructor of Impl. It must be null when
        // preparing failed.
        sqlite3_stmt* st = nullptr;
        QString sql;
        QHash<QString, int> columns;  // upper-cased name -> index
        // Leads back to the table's entry in kDefs, which the messages need for its name.
        T t = T::Count;
    };
    TTable tables[size_t(T::Count)];

    // Resolved properties per class and name.
    std::map<std::pair<TElementClass, QString>, const TColumnDef*> resolved;
    // Class and property pairs for which no name matched, as "Class.A|B"; they are skipped when
    // reading and handed out by UnresolvedProperties.
    QSet<QString> unresolved;
    qint64 rowsRead = 0;
    // Steps taken over from statements when they start again or end. What a statement still holds
    // on its own counter is added by FullScanSteps.
    qint64 fullScanSteps = 0;

    // The row being read, for messages.
    TTable* row = nullptr;

    Impl(dx::tables::TSqlConnection& c, const TEditionSettings& e) : plan(c), edition(e) {}
    ~Impl()
    {
        // SQLite does not fully close a connection that still has unfinalized statements, so the
        // reader has to go before its connection is closed.
        for (TTable& t : tables)
            if (t.st) sqlite3_finalize(t.st);
    }

    sqlite3* Db() const { return static_cast<sqlite3*>(plan.Handle()); }

    // A table or column the database lacks is told once per database and
    // run, not at every compartment of a walk over the unit.
    void ReportOnce(const QString& text)
    {
        // Static, so shared by all readers. The entry points at the end make a new reader for each
        // call, and a set kept in the reader would repeat the message each time.
        static QSet<QString> told;
        const QString key = plan.DatabaseName() + QLatin1Char('\n') + text;
        if (told.contains(key)) return;
        told.insert(key);
        dx::ui::ui().message(text, dx::ui::MessageKind::Warning);
    }

    // The table's statement, prepared on first use; nullptr when the table
    // cannot be read (reported once).
    TTable* Table(T t)
    {
        TTable& tab = tables[size_t(t)];
        if (tab.tried) return tab.usable ? &tab : nullptr;
        // Set before any check, so that each early return below leaves the table unusable for this
        // reader and neither the probe nor its message is repeated.
        tab.tried = true;
        tab.t = t;
        const TTableDef& def = kDefs[size_t(t)];
        sqlite3* db = Db();
        if (!db) return nullptr;
        // The columns first: "select *" of a table that is not there fails.
        sqlite3_stmt* probe = nullptr;
        // The condition "where 0" yields no rows, but the prepared statement still knows its
        // columns, so the names can be taken without running it.
        const QByteArray probeSql = (QStringLiteral("select * from ") + Quote(QLatin1String(def.table))
                                     + QStringLiteral(" where 0")).toUtf8();
        if (sqlite3_prepare_v2(db, probeSql.constData(), int(probeSql.size()), &probe, nullptr) != SQLITE_OK
            || !probe) {
            // After a failed prepare the pointer is null, and sqlite3_finalize accepts null as a
            // call without effect.
            sqlite3_finalize(probe);
            ReportOnce(U("V databázi plánu chybí tabulka %1; její řádky nebudou načteny.").arg(QLatin1String(def.table)));
            return nullptr;
        }
        // Keys are upper-cased because SQLite compares column names without regard to case; Col
        // upper-cases the name it looks for in the same way.
        QHash<QString, int> cols;
        for (int i = 0; i < sqlite3_column_count(probe); ++i)
            cols.insert(QString::fromUtf8(sqlite3_column_name(probe, i)).toUpper(), i);
        sqlite3_finalize(probe);

        QString sql = QStringLiteral("select * from ") + Quote(QLatin1String(def.table));
        if (t == T::LHC) {
            // A null key selects the first row the database delivers. Without an ID column the
            // condition holds for each row, but it still names ?1, so that Start can bind the key
            // in the same way for both forms.
            sql += cols.contains(QStringLiteral("ID")) ? QStringLiteral(" where \"ID\" = ?1 or ?1 is null")
                                                       : QStringLiteral(" where ?1 is null or 1");
            sql += QStringLiteral(" limit 1");
        } else if (t == T::Odd || t == T::OddKey) {
            if (!cols.contains(QStringLiteral("ID"))) {
                ReportOnce(U("V tabulce %1 chybí sloupec ID; oddělení nelze načíst.").arg(QLatin1String(def.table)));
                return nullptr;
            }
            // The row ID is ?1 in both forms, so Start serves both. When VAZBA or ODD is not in
            // the table the statement has just one parameter, which ReadCompartment checks before
            // it binds the other two.
            if (t == T::OddKey && cols.contains(QStringLiteral("VAZBA")) && cols.contains(QStringLiteral("ODD")))
                sql += QStringLiteral(" where \"VAZBA\" = ?2 and \"ODD\" = ?3 and \"ID\" = ?1");
            else
                sql += QStringLiteral(" where \"ID\" = ?1");
        } else {
            if (!cols.contains(QStringLiteral("VAZBA"))) {
                ReportOnce(U("V tabulce %1 chybí sloupec VAZBA; její řádky nebudou načteny.")
                               .arg(QLatin1String(def.table)));
                return nullptr;
            }
            // VAZBA is equal in all rows returned, so the columns after it decide their sequence.
            // For stands the text ends as: where "VAZBA" = ?1 order by "VAZBA", "POR", "ID".
            sql += QStringLiteral(" where \"VAZBA\" = ?1 order by \"VAZBA\"");
            for (const QString& c : QString::fromLatin1(def.order).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (cols.contains(c.toUpper())) sql += QStringLiteral(", ") + Quote(c);
        }
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &tab.st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(tab.st);
            // The destructor finalizes each statement that is not null, so the pointer must not
            // stay set after this failure.
            tab.st = nullptr;
            ReportOnce(U("Tabulku %1 nelze číst: %2").arg(QLatin1String(def.table), QString::fromUtf8(sqlite3_errmsg(db))));
            return nullptr;
        }
        // The entry is filled only after the prepare succeeded; code that gets a table from here
        // can rely on its statement and its columns.
        tab.sql = sql;
        tab.columns = cols;
        tab.usable = true;
        return &tab;
    }

    // Runs the table's statement for the key; the rows are visited by Step.
    void Start(TTable* tab, std::optional<qint64> key)
    {
        // The last argument sets the counter back to zero, so the steps of the previous run are
        // added once. This matters for a run that was left before its last row, because Step did
        // not collect its steps.
        fullScanSteps += sqlite3_stmt_status(tab->st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        // Parameters cannot be bound while a statement is in the middle of a run. A statement can
        // still be there when a single-row read stopped after its first row or an exception cut a
        // walk short.
        sqlite3_reset(tab->st);
        if (key)
            sqlite3_bind_int64(tab->st, 1, *key);
        else
            sqlite3_bind_null(tab->st, 1);
    }
    bool Step(TTable* tab)
    {
        // The three results are kept apart: a row returns true, the regular end returns false, and
        // anything else throws a plain Exception. EachRow calls this outside its try block, so a
        // database error is not mistaken for one damaged row but ends the reading.
        const int rc = sqlite3_step(tab->st);
        if (rc == SQLITE_ROW) {
            ++rowsRead;
            return true;
        }
        fullScanSteps += sqlite3_stmt_status(tab->st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        if (rc != SQLITE_DONE)
            throw Exception(U("Chyba při čtení tabulky %1: %2")
                                .arg(QLatin1String(kDefs[size_t(tab->t)].table), QString::fromUtf8(sqlite3_errmsg(Db()))));
        return false;
    }
    int Col(const TTable* tab, const char* name) const
    {
        // Gives -1 for a column the table does not have. The SQLite calls need a real index, so
        // callers test for it first.
        return tab->columns.value(QString::fromLatin1(name).toUpper(), -1);
    }
    bool Has(const TTable* tab, const char* name) const { return Col(tab, name) >= 0; }

    // ---- values of the current row ----
    QString Where(const TTable* tab, const char* column) const
    {
        QString where = U("tabulka %1, sloupec %2").arg(QLatin1String(kDefs[size_t(tab->t)].table), QLatin1String(column));
        const int id = Col(tab, "ID");
        // The ID is fetched directly and not through Integer: a damaged ID would make Integer call
        // Bad, which calls this method again without end.
        if (id >= 0 && sqlite3_column_type(tab->st, id) == SQLITE_INTEGER)
            where += U(", řádek ID %1").arg(sqlite3_column_int64(tab->st, id));
        return where;
    }
    [[noreturn]] void Bad(const TTable* tab, const char* column, const QString& why) const
    {
        // Raised as EBadValue so that the levels above can tell a damaged cell from a failing
        // database and skip just the row where that is allowed.
        throw EBadValue(U("Poškozená hodnota (%1): %2").arg(Where(tab, column), why));
    }
    QString RawText(const TTable* tab, int i) const
    {
        // The text pointer is valid only until the statement moves on, hence the copy. The length
        // is asked for after the text, so that it counts the bytes of the UTF-8 form.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(tab->st, i));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(tab->st, i)) : QString();
    }
    QString Text(const TTable* tab, const char* column) const
    {
        const int i = Col(tab, column);
        if (i < 0) return QString();
        // SQLite keeps a type with each value, not just with the column, so the cell itself is
        // asked. An integer 7 gives "7", a real 12.5 gives "12.5", and NULL or an absent column
        // gives an empty string; binary data counts as damaged.
        switch (sqlite3_column_type(tab->st, i)) {
        case SQLITE_NULL: return QString();
        case SQLITE_INTEGER: return QString::number(sqlite3_column_int64(tab->st, i));
        case SQLITE_FLOAT: return NumberText(sqlite3_column_double(tab->st, i));
        case SQLITE_TEXT: return RawText(tab, i);
        default: Bad(tab, column, U("binární data místo textu"));
        }
    }
    double Number(const TTable* tab, const char* column) const
    {
        const int i = Col(tab, column);
        if (i < 0) return 0;
        double v = 0;
        switch (sqlite3_column_type(tab->st, i)) {
        case SQLITE_NULL: return 0;
        case SQLITE_INTEGER: return double(sqlite3_column_int64(tab->st, i));
        case SQLITE_FLOAT: v = sqlite3_column_double(tab->st, i); break;
        case SQLITE_TEXT: {
            QString s = RawText(tab, i).trimmed();
            // Blank text stands for no value and reads as 0, the same as NULL and an absent
            // column.
            if (s.isEmpty()) return 0;
            bool ok = false;
            v = s.toDouble(&ok);
            // The first attempt accepts the decimal point only. "12,5" fails there, becomes "12.5"
            // and is read as 12.5; "1,234,5" fails both times and is reported with the text as
            // stored.
            if (!ok) v = s.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok) Bad(tab, column, U("„%1“ není číslo").arg(RawText(tab, i)));
            break;
        }
        default: Bad(tab, column, U("binární data místo čísla"));
        }
        // A real column can hold an infinite value, which would otherwise go into areas and
        // volumes unnoticed.
        if (!std::isfinite(v)) Bad(tab, column, U("číslo mimo rozsah"));
        return v;
    }
    qint64 Integer(const TTable* tab, const char* column) const
    {
        const int i = Col(tab, column);
        if (i < 0) return 0;
        qint64 v = 0;
        // Integer cells are taken directly, without passing through a double; all others go
        // through Number and so share its rules for blanks and decimal commas.
        if (sqlite3_column_type(tab->st, i) == SQLITE_INTEGER) {
            v = sqlite3_column_int64(tab->st, i);
        } else {
            // A whole number written as text or as a real reads as that
            // number; a fraction goes to the nearest, halves to even.
            const double d = Number(tab, column);
            // Tested before the conversion, because turning a double that is too large into an
            // integer has no defined result in C++.
            if (std::fabs(d) > double(std::numeric_limits<qint32>::max()))
                Bad(tab, column, U("číslo %1 je mimo rozsah").arg(NumberText(d)));
            // The text "12,5" becomes 12.5 and then 12, while "13,5" becomes 14.
            v = qint64(std::nearbyint(d));
        }
        // Also catches cells stored as 64-bit integers, which skipped the test above. The result
        // is returned as qint64 but fits 32 bits, which the casts to qint32 and int in the callers
        // count on.
        if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
            Bad(tab, column, U("číslo %1 je mimo rozsah").arg(v));
        return v;
    }

    // ---- writing into records ----
    const TColumnDef* Resolve(TElement* record, const char* property)
    {
        const TElementClass cls = &record->ClassType();
        const auto key = std::make_pair(cls, QString::fromLatin1(property));
        // A null result is stored too, so a property the class does not publish is looked for once
        // and not again on each row.
        if (auto it = resolved.find(key); it != resolved.end()) return it->second;
        const TColumnDef* found = nullptr;
        for (const QString& name : key.second.split(QLatin1Char('|'))) {
            found = FindColumn(cls, name.toLatin1().constData());
            if (found) break;
        }
        if (!found) unresolved.insert(cls->name + QLatin1Char('.') + key.second);
        resolved.emplace(key, found);
        return found;
    }

    bool Applies(const TTable* tab, const char* column, quint16 flags) const
    {
        // The tests must agree with those in AppliesEdition. Columns uses that method to find out
        // whether this one said no because of the edition or because the column is absent, so a
        // new edition bit belongs in both.
        if (flags & kVrmOrMorvel && !(edition.VerzeProVRMDolvin || edition.VerzeProMorvel)) return false;
        if (flags & kPark && !edition.VerzeProPark) return false;
        if (flags & kTalvo && !edition.VerzeProTalvo) return false;
        if (flags & kArdvel && !edition.VerzeProArdvel) return false;
        if (flags & kMorvel && !edition.VerzeProMorvel) return false;
        if (flags & kVrm && !edition.VerzeProVRMDolvin) return false;
        return Has(tab, column);
    }

    void ReportMissing(const TTable* tab, const char* column)
    {
        ReportOnce(U("V tabulce %1 chybí sloupec %2; jeho hodnoty nebudou načteny.")
                       .arg(QLatin1String(kDefs[size_t(tab->t)].table), QLatin1String(column)));
    }

    // One column of the current row into the record.
    void Put(TElement* record, const TTable* tab, const TMap& m)
    {
        // A property the record's class does not have is passed over without a message; Resolve
        // has noted it for UnresolvedProperties.
        const TColumnDef* c = Resolve(record, m.property);
        if (!c) return;
        // The value is made in two steps: first as the list says the column is to be read, then as
        // the property wants to hold it. The same column may therefore serve one class as text and
        // another as a number.
        TPropValue v;
        switch (m.kind) {
        case K::Int: v = Integer(tab, m.column); break;
        case K::Num: v = Number(tab, m.column); break;
        case K::Round: v = RoundTo6Decimals(Number(tab, m.column)); break;
        case K::Text: v = Text(tab, m.column); break;
        case K::Digits: v = qint64(DigitsToIntSafe(Text(tab, m.column))); break;
        }
        // Into what the property holds.
        switch (c->typ) {
        case TColTyp::Int:
        case TColTyp::Bool:
            // A fractional value meant for a whole-number property goes to the nearest whole
            // number, halves to even, as in Integer.
            if (std::holds_alternative<double>(v)) v = qint64(std::nearbyint(std::get<double>(v)));
            if (std::holds_alternative<QString>(v)) {
                const QString s = std::get<QString>(v).trimmed();
                // Blank text becomes 0. Text such as "12a" or "1.5" is damaged here, since only
                // whole numbers are accepted.
                bool ok = s.isEmpty();
                const qint64 n = ok ? 0 : s.toLongLong(&ok);
                if (!ok) Bad(tab, m.column, U("„%1“ není celé číslo").arg(s));
                v = n;
            }
            break;
        case TColTyp::Dbl:
            if (std::holds_alternative<qint64>(v)) v = double(std::get<qint64>(v));
            // Reads the cell again through Number instead of parsing the text in hand, so the
            // decimal comma and the check for infinite values apply here too.
            if (std::holds_alternative<QString>(v)) v = Number(tab, m.column);
            break;
        case TColTyp::Text:
            if (std::holds_alternative<qint64>(v)) v = QString::number(std::get<qint64>(v));
            if (std::holds_alternative<double>(v)) v = NumberText(std::get<double>(v));
            break;
        }
        WriteColumnValue(record, c, v);
    }

    // Reads the columns in order; label: the last step passed.
    void Columns(TElement* record, const TTable* tab, const std::vector<TMap>& maps, QString* label = nullptr)
    {
        for (const TMap& m : maps) {
            if (!Applies(tab, m.column, m.flags)) {
                // Leaves the edition bits alone. A column of an edition that is not running is no
                // loss, so its absence is reported only when the running edition would have read
                // it and the list does not call it optional.
                const bool conditional = m.flags & ~quint16(kIfPresent | kIfValue);
                const bool editionOn = !conditional || AppliesEdition(m.flags);
                if (!(m.flags & kIfPresent) && editionOn && !Has(tab, m.column)) ReportMissing(tab, m.column);
                continue;
            }
            if (m.flags & kIfValue && sqlite3_column_type(tab->st, Col(tab, m.column)) == SQLITE_NULL) continue;
            Put(record, tab, m);
            // Moved on after the write succeeded, so that at an exception it names the last
            // finished step.
            if (label && m.label) *label = QLatin1String(m.label);
        }
    }
    bool AppliesEdition(quint16 flags) const
    {
        if (flags & kVrmOrMorvel && !(edition.VerzeProVRMDolvin || edition.VerzeProMorvel)) return false;
        if (flags & kPark && !edition.VerzeProPark) return false;
        if (flags & kTalvo && !edition.VerzeProTalvo) return false;
        if (flags & kArdvel && !edition.VerzeProArdvel) return false;
        if (flags & kMorvel && !edition.VerzeProMorvel) return false;
        if (flags & kVrm && !edition.VerzeProVRMDolvin) return false;
        return true;
    }

    // The colour twins of the row, when colours are read; a twin the table
    // lacks marks nothing.
    void Twins(TObecnyLesniPrvek* record, const TTable* tab, const std::vector<TTwin>& twins,
        QString* label = nullptr, bool marksMade = false)
    {
        // Twins are read only when the caller asked for colours; in the other case the records get
        // no marks at all.
        if (colours != VcetneBarvy1) return;
        bool created = marksMade;
        for (const TTwin& w : twins) {
            if (!AppliesEdition(w.flags) || !Has(tab, w.column)) continue;
            const qint64 code = Integer(tab, w.column);
            // The marks are made when the first twin column the table really has comes up, so a
            // record from a table without twin columns does not get an empty set of them.
            if (!created) {
                VlastnostiMNCreateKdyzNejsou(record);
                created = true;
                if (label) *label = QStringLiteral("a8");
            }
            SetBarva(record, QLatin1String(w.property), BarvaCodeToColor(int(code)));
            if (label && w.label) *label = QLatin1String(w.label);
        }
    }

    void Message(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

    // Gives 0 for a table without an ID column. The levels below are searched by this value as
    // their VAZBA.
    qint64 RowId(const TTable* tab) { return Has(tab, "ID") ? Integer(tab, "ID") : 0; }
    void Identity(TObecnyLesniPrvek* r, const TTable* tab)
    {
        // Keeps the stored row's own ID and its parent's ID in the record. Either one being
        // damaged throws before the record's other columns are read.
        r->SetRId(qint32(RowId(tab)));
        r->SetVazba(qint32(Integer(tab, "VAZBA")));
    }

    // ---- the levels ----
    void ReadArea(TLesniPlosnyPrvek* r, const TTable* tab, bool withType, const std::vector<TTwin>* kindTwins);
    void ReadStand(TPorost* stand, const TTable* tab);
    void ReadStandGroup(TPorostniSkupina* g, TPorost* stand, const TTable* tab);
    void ReadStorey(TEtaz* e, const TTable* tab);
    void ReadSpecies(TDrevina* d, const TTable* tab);
    void OwnerTransfer(TLesniPlosnyPrvek* r, TPorost* stand);

    // The second argument of each Walk method is the row ID of the record just read, which its
    // child rows carry in VAZBA.
    void WalkStand(TPorost* stand, qint64 standId);
    void WalkStandGroup(TPorostniSkupina* g, qint64 groupId);
    void WalkStorey(TEtaz* e, qint64 storeyId);

    // Calls f on each row of the parent. The levels below use statements of
    // their own, so this one stays on its row while the subtree is read.
    // Where the reading goes on after a damaged row (goesOn), a damaged
    // value that f lets through is reported and the next row is read.
    template <class F>
    void EachRow(T t, qint64 parentId, F&& f, bool goesOn = true)
    {
        TTable* tab = Table(t);
        // A table that cannot be read behaves like one without rows; Table has already dealt with
        // the message, and the levels beside it are still read.
        if (!tab) return;
        Start(tab, parentId);
        while (Step(tab)) {
            if (!goesOn) {
                f(tab);
                continue;
            }
            // Only EBadValue is caught. A plain Exception, such as a database error from Step or
            // the one WalkStandGroup makes of a damaged storey, passes through and ends the whole
            // compartment.
            try {
                f(tab);
            } catch (const EBadValue& e) {
                Message(U("Řádek tabulky %1 nelze načíst a bude vynechán.\n").arg(QLatin1String(kDefs[size_t(t)].table))
                    + e.Message());
            }
        }
    }
    TPropValue Value(TElement* record, const char* property)
    {
        // Reads the property back from the record, not from the row, so it gives the value after
        // any conversion. A property the class lacks gives an empty value.
        const TColumnDef* c = Resolve(record, property);
        return c ? dx::detail::ReadColumn(record, TableOfColumn(c), c) : TPropValue();
    }
};

void TLiteReader::Impl::OwnerTransfer(TLesniPlosnyPrvek* r, TPorost* stand)
{
    // The stand's owner is copied from its record, so ReadStand must have run before any area
    // below the stand is read. BuildCompartment keeps that order.
    if (const TColumnDef* c = Resolve(r, "MAJ_KODtransf"))
        WriteColumnValue(r, c, TPropValue(PropValueString(Value(stand, "MAJ_KOD"))));
    if (const TColumnDef* c = Resolve(r, "MAJ_DRUHtransf"))
        WriteColumnValue(r, c, TPropValue(PropValueOrdinal(Value(stand, "MAJ_DRUH"))));
}

void TLiteReader::Impl::ReadArea(
    TLesniPlosnyPrvek* r, const TTable* tab, bool withType, const std::vector<TTwin>* kindTwins)
{
    // The forest type and target set: a failure is reported and the
    // protection codes are read all the same.
    try {
        Columns(r, tab, kAreaLvs);
        if (withType) {
            Columns(r, tab, kAreaType);
            Twins(r, tab, kAreaTypeTwins);
            if (kindTwins) Twins(r, tab, *kindTwins);
        } else {
            // Areas read without a forest type still have the LVS mark, which is the first entry
            // of the shared list.
            Twins(r, tab, {kAreaTypeTwins[0]});
        }
    } catch (const EBadValue& e) {
        // The first damaged value ends this block, so the type columns and marks after it keep
        // their defaults. The message names the query of the table because several kinds of area
        // share this method.
        Message(U("NactiPolozkyOchrPrirSltLtPlt_DBVCL - chyba v tabulce ")
            + QLatin1String(kDefs[size_t(tab->t)].queryName) + QLatin1Char('\n') + e.Message());
    }
    // Outside the try block above: a damaged protection code is not handled here but reaches the
    // caller's own catch.
    if (Has(tab, "EVL_KOD")) {
        Columns(r, tab, kAreaProtection);
        if (Has(tab, "EVL_KOD_br")) Twins(r, tab, kAreaProtectionTwins);
    }
}

void TLiteReader::Impl::ReadStand(TPorost* stand, const TTable* tab)
{
    Identity(stand, tab);
    Columns(stand, tab, kPorost);
    stand->SetPuvodni_oznaceni(Text(tab, "POR"));
    TZvlStMN* statuses = stand->ZvlStMn();
    // Looked at after Columns, since the stand's own status may just have made the one record.
    // That record is marked with Z_Porostu = 1; several records at this point mean that there were
    // statuses before, and the user is told.
    if (statuses->Count() == 1) {
        if (const TColumnDef* c = Resolve(statuses->At(0), "Z_Porostu"))
            WriteColumnValue(statuses->At(0), c, TPropValue(qint64(1)));
    } else if (statuses->Count() > 1) {
        Message(U(" V porostu ") + stand->CeleOznaceni() + U(" už jsou zvláštní statuty."));
    }
    Twins(stand, tab, kPorostTwins);
}

void TLiteReader::Impl::ReadStandGroup(TPorostniSkupina* g, TPorost* stand, const TTable* tab)
{
    Identity(g, tab);
    Columns(g, tab, kPs);
    // The designation is taken from the cell, so it keeps the stored text whatever the property
    // makes of it.
    g->SetPuvodni_oznaceni(Text(tab, "PSK"));
    // A terrain type "0" means none.
    if (Has(tab, "TER_TYP")) {
        // Columns has already written the text as stored, so the "0" is overwritten with an empty
        // text. Spaces are removed first, so " 0 " counts as none too.
        QString t = Text(tab, "TER_TYP");
        t.remove(QLatin1Char(' '));
        if (t == QLatin1String("0"))
            if (const TColumnDef* c = Resolve(g, "TER_TYP")) WriteColumnValue(g, c, TPropValue(QString()));
    }
    // Runs between the two column lists, as their split shows; PSK_TEXT and the edition columns
    // are written after the owner has been copied.
    OwnerTransfer(g, stand);
    Columns(g, tab, kPsAfterOwner);
    ReadArea(g, tab, true, nullptr);
    Twins(g, tab, kPsTwins);
}

void TLiteReader::Impl::ReadStorey(TEtaz* e, const TTable* tab)
{
    Identity(e, tab);
    Columns(e, tab, kEtaz);
    e->SetPuvodni_oznaceni(Text(tab, "ETAZ"));
    // Two-digit years of the stock survey: below 50 this century, else the last.
    if (Has(tab, "Rok_zjisteni_zasoby")) {
        // 7 becomes 2007 and 98 becomes 1998; a year already written with four digits, such as
        // 2013, is left alone.
        qint64 y = Integer(tab, "Rok_zjisteni_zasoby");
        if (y < 50)
            y += 2000;
        else if (y <= 99)
            y += 1900;
        if (const TColumnDef* c = Resolve(e, "Rok_zjisteni_zasoby")) WriteColumnValue(e, c, TPropValue(y));
    } else {
        ReportMissing(tab, "Rok_zjisteni_zasoby");
    }
    // The minimum share of soil-improving species: an empty text clears it.
    if (Has(tab, "MZD")) {
        const QString mzd = Text(tab, "MZD").trimmed();
        if (const TColumnDef* c = Resolve(e, "MZDs|MZDi")) {
            // The class may publish the share as text or as a number. The text is passed on
            // without its outer spaces; for the number an empty cell becomes -1, so that it
            // differs from a share of 0.
            if (c->typ == TColTyp::Text) {
                WriteColumnValue(e, c, TPropValue(mzd));
            } else {
                bool ok = mzd.isEmpty();
                const qint64 n = ok ? -1 : mzd.toLongLong(&ok);
                if (!ok) Bad(tab, "MZD", U("„%1“ není celé číslo").arg(mzd));
                WriteColumnValue(e, c, TPropValue(n));
            }
        }
    } else {
        ReportMissing(tab, "MZD");
    }
    // The column stands in the storey table but its value belongs to the stand group. It is
    // written again for each storey, so the group ends with the value of the storey read last.
    if ((edition.VerzeProPark || edition.VerzeProMorvel) && Has(tab, "STR_VRS"))
        if (TPorostniSkupina* g = e->OwnerPorostniSkupina())
            if (const TColumnDef* c = Resolve(g, "STR_VRS")) WriteColumnValue(g, c, TPropValue(Text(tab, "STR_VRS")));
    Twins(e, tab, kEtazTwins);
}

void TLiteReader::Impl::ReadSpecies(TDrevina* d, const TTable* tab)
{
    Identity(d, tab);
    Columns(d, tab, kDrevina);
    d->SetPuvodni_oznaceni(Text(tab, "DR_ZKR"));
    // Stocks are stored under bark with a rounding correction + 5 in the
    // processing-state column; an empty column means stored as they are.
    auto overBark = [&](const char* property, qint64 correction) {
        // Works on the value already in the record, so Columns must have written both the volume
        // and DR_ZKR before; the conversion depends on the species code. With a state of 7 the
        // correction is 2, and a converted volume of 120 is stored as 118.
        const TColumnDef* c = Resolve(d, property);
        if (!c) return;
        const int v = int(PropValueOrdinal(Value(d, property)));
        WriteColumnValue(d, c, TPropValue(qint64(ConvertToOverBark(v, d->DR_ZKR())) - correction));
    };
    // Zero, which an empty column gives, means no conversion. A state of 5 does convert, but with
    // a correction of 0.
    if (const int n = DigitsToIntSafe(Text(tab, "STAV_ZPRAC")); n != 0) {
        overBark("DR_ZAS_CEL", n - 5);
        // The volume per hectare has no correction of its own and is written as converted.
        overBark("DR_ZAS_HA", 0);
    }
    Columns(d, tab, kDrevinaTV);
    // The same treatment for the tending volumes with their own state column, which kDrevina has
    // read as text without using it.
    if (const int n = DigitsToIntSafe(Text(tab, "TV_STAV_ZPRAC")); n != 0) {
        overBark("DR_TV", n - 5);
        overBark("N_ObjemHaTV", 0);
    }
    Columns(d, tab, kDrevinaTO);
    // None of the column lists fills this property, so it is set to a definite 0.
    if (const TColumnDef* c = Resolve(d, "DR_TVYB")) WriteColumnValue(d, c, TPropValue(qint64(0)));
    if (const int n = DigitsToIntSafe(Text(tab, "TO_STAV_ZPRAC")); n != 0) overBark("DR_TO", n - 5);
    Columns(d, tab, kDrevinaLast);
    Twins(d, tab, kDrevinaTwins);
}

namespace {
QString RowText(const QString& vazba, const QString& id)
{
    return QStringLiteral("vazba=") + vazba + QStringLiteral("  id=") + id;
}
} // namespace

void TLiteReader::Impl::WalkStand(TPorost* stand, qint64 standId)
{
    // Category overlaps.
    EachRow(T::Prekryv, standId, [&](TTable* tab) {
        const QString key = Text(tab, "KTG_STR");
        TKategorie1MN* set = stand->Kategorie1Mn();
        // When a key is already taken, SetNovyPrvek makes no record and leaves none current. The
        // null test below therefore skips a repeated category, here without a message.
        set->SetNovyPrvek(key);
        auto* k = set->Current();
        if (!k) return;
        try {
            Identity(k, tab);
            k->SetPuvodni_oznaceni(key);
            Columns(k, tab, kPrekryv);
        } catch (const Exception& e) {
            // The record stays in the set with the columns read before the failure; the next row
            // is read as usual.
            Message(U("Chyba při načítání kategorie : ") + k->CeleOznaceni() + QLatin1Char('\n') + e.Message());
        }
    });
    // Special states: a row whose key the stand's own column made fills
    // that record; a row already read is not read twice.
    EachRow(T::ZvlSt, standId, [&](TTable* tab) {
        const QString key = Text(tab, "ZVL_STATUT");
        TZvlStMN* set = stand->ZvlStMn();
        set->SetNovyPrvek(key);
        TZvlSt* z = set->Current();
        if (!z) {
            // The key is taken, so its holder is made current. BylNoveVytvoren tells the record
            // made from the stand's column, which this row may fill, from one that an earlier row
            // has filled.
            set->SetJmenoAktualnihoPrvku(key);
            z = set->Current();
            if (!z || !z->BylNoveVytvoren()) return;
        }
        try {
            Identity(z, tab);
            z->SetPuvodni_oznaceni(key);
            Columns(z, tab, kZvlSt);
        } catch (const Exception& e) {
            Message(U("Chyba při načítání ZvlSt : ") + z->CeleOznaceni() + QLatin1Char('\n') + e.Message());
            // Leaves before the colours, which are read in a try block of their own so that a
            // damaged colour does not look like a damaged status.
            return;
        }
        try {
            Twins(z, tab, kZvlStTwins);
        } catch (const Exception& e) {
            Message(U("Chyba při načítání barva ZvlSt : ") + z->CeleOznaceni() + QLatin1Char('\n') + e.Message());
        }
    });
    // The stand's own status that no row carries stays a new record beside
    // the statuses of the rows (none of them is given up for it, which
    // would lose that row's status at the next save); the stand is edited
    // so that the next save stores it.
    {
        TZvlStMN* set = stand->ZvlStMn();
        // With a single record there is nothing left over. With several, a first one that still
        // counts as newly made was not filled by any row.
        if (set->Count() > 1 && set->At(0)->BylNoveVytvoren()) stand->SetBylEditovan(true);
    }
    // Barren land: repeated numbers get the letters a, b, ...
    EachRow(T::BZL, standId, [&](TTable* tab) {
        TBezlesi* b = nullptr;
        const qint64 number = Integer(tab, "BZL");
        // An absent, empty or zero number cannot serve as a key, so the row is skipped with a
        // message. A damaged one throws in the line above and is reported by EachRow.
        if (number == 0) {
            Message(stand->CeleOznaceni() + U(" vyskytuje se chybné označení bezlesi."));
            return;
        }
        TBezlesiMN* set = stand->BezlesiMN();
        const QString key = QString::number(number);
        set->SetNovyPrvek(key);
        // For a third row with number 12, the keys 12 and 12a are taken and 12b is made. The upper
        // limit keeps the letter out of the surrogate range and the loop finite.
        for (ushort letter = 'a'; !set->Current() && letter < 0xD800; ++letter)
            set->SetNovyPrvek(key + QChar(letter));
        b = set->Current();
        if (!b) return;
        // The key the record was made under, kept because reading BZL below gives it a new name.
        const QString made = set->KratkeJmeno(b);
        try {
            Identity(b, tab);
            Columns(b, tab, {kBezlesi[0]});
            b->SetPuvodni_oznaceni(key);
            // BZL is left out here because it was read two lines above, ahead of the original
            // designation, which is the number without its letter.
            Columns(b, tab, std::vector<TMap>(kBezlesi.begin() + 1, kBezlesi.end()));
            OwnerTransfer(b, stand);
            ReadArea(b, tab, true, &kBezlesiTypeTwins);
            Twins(b, tab, kBezlesiTwins);
        } catch (const Exception& e) {
            Message(U("Chyba při načítání bezlesí : ") + b->CeleOznaceni() + QLatin1Char('\n') + e.Message());
        }
        // The number read renames the record; a repeated number keeps the
        // lettered key it was made under.
        if (set->KratkeJmeno(b) != made) b->SetName(set->JmenoProKlic(made));
    });
    EachRow(T::JINE, standId, [&](TTable* tab) {
        TJinyPozemekMN* set = stand->JinyPozemekMN();
        // This method is also used for the compartment sections and the other areas, and no
        // duplicate is reported for any of them. The null test only guards the lines below.
        set->SetNovyPrvekVzdy(Text(tab, "JP"));
        TJinyPozemek* j = set->Current();
        if (!j) return;
        try {
            Identity(j, tab);
            Columns(j, tab, kJine);
            j->SetPuvodni_oznaceni(QString::number(Integer(tab, "JP")));
            OwnerTransfer(j, stand);
            ReadArea(j, tab, true, &kJineTypeTwins);
            Twins(j, tab, kJineTwins);
        } catch (const Exception& e) {
            Message(U("Chyba při načítání jiného pozemku : ") + j->CeleOznaceni() + QLatin1Char('\n') + e.Message());
        }
    });
    EachRow(T::OST, standId, [&](TTable* tab) {
        TOstatniMN* set = stand->OstatniMN();
        set->SetNovyPrvekVzdy(Text(tab, "OST"));
        TOstatni* o = set->Current();
        if (!o) return;
        try {
            Identity(o, tab);
            Columns(o, tab, kOstatni);
            o->SetPuvodni_oznaceni(QString::number(Integer(tab, "OST")));
            OwnerTransfer(o, stand);
            // No forest type for these areas: only LVS with its mark and the protection codes are
            // read.
            ReadArea(o, tab, false, nullptr);
            Twins(o, tab, kOstatniTwins);
        } catch (const Exception& e) {
            Message(U("Chyba při načítání ostatní plochy : ") + o->CeleOznaceni() + QLatin1Char('\n') + e.Message());
        }
    });
    // Stand groups.
    EachRow(T::SK, standId, [&](TTable* tab) {
        const QString psk = Text(tab, "PSK");
        // Both IDs are fetched as text for the messages, so an ID that is no number does not stop
        // the row before the message can name it.
        const QString vazba = Text(tab, "VAZBA");
        const QString id = Text(tab, "ID");
        const QString rowText = QLatin1Char('"') + psk + QStringLiteral("\" VAZBA=") + vazba + QStringLiteral(" id=") + id;
        TPorostniSkupinaMN* set = stand->PorostniSkupinaMN();
        set->SetNovyPrvek(psk);
        TPorostniSkupina* g = set->Current();
        // A repeated designation drops the row and, because the walk below is not reached, the
        // storeys under it as well. The message gives the row's keys so that it can be found.
        if (!g) {
            Message(stand->CeleOznaceni() + psk + U(" vyskytuje se duplicitní označení porostní skupiny.")
                + RowText(vazba, id));
            return;
        }
        try {
            ReadStandGroup(g, stand, tab);
        } catch (const Exception& e) {
            // The group stays in the set with what was read so far, and its storeys are still
            // walked below; only its own columns are incomplete.
            Message(QStringLiteral("Nemohu nacist polozky skupiny ") + stand->CeleOznaceni() + QLatin1Char(' ') + rowText
                + QLatin1Char('\n') + e.Message());
        }
        WalkStandGroup(g, RowId(tab));
    });
    // Reading leaves the group made last as the current one; callers get the set with its first
    // group current.
    if (TPorostniSkupinaMN* set = stand->PorostniSkupinaMN(); set->Count() > 0) set->SetAktualniPrvek(set->At(0));
}

void TLiteReader::Impl::WalkStandGroup(TPorostniSkupina* g, qint64 groupId)
{
    EachRow(T::ETAZ, groupId, [&](TTable* tab) {
        const QString key = Text(tab, "ETAZ");
        TEtazMN* set = g->EtazMN();
        set->SetNovyPrvek(key);
        TEtaz* e = set->Current();
        // The storey is skipped with its species and afforestation, but the reading goes on. Only
        // damage inside a storey that was made ends it.
        if (!e) {
            Message(g->CeleOznaceni() + key + U(" vyskytuje se duplicitní označení etáže.")
                + RowText(Text(tab, "VAZBA"), Text(tab, "ID")));
            return;
        }
        try {
            ReadStorey(e, tab);
        } catch (const EBadValue& x) {
            // Not a damaged row to skip: the compartment cannot be given.
            throw Exception(U("Chyba při načítání etáže : ") + e->CeleOznaceni() + QLatin1Char('\n') + x.Message());
        }
        WalkStorey(e, RowId(tab));
    }, false);
}

void TLiteReader::Impl::WalkStorey(TEtaz* e, qint64 storeyId)
{
    EachRow(T::Zalesneni, storeyId, [&](TTable* tab) {
        const QString key = Text(tab, "ZAL_DR");
        TZalesneniMN* set = e->ZalesneniMN();
        set->SetNovyPrvek(key);
        TZalesneni* z = set->Current();
        if (!z) {
            Message(e->CeleOznaceni() + key + U(" vyskytuje se duplicitní drevina k zalesnění.") + QLatin1Char(' ')
                + RowText(Text(tab, "VAZBA"), Text(tab, "ID")));
            return;
        }
        // Follows the steps of the two lists below so that the message can say how far the row
        // got.
        QString label;
        try {
            Identity(z, tab);
            z->SetPuvodni_oznaceni(key);
            Columns(z, tab, kZalesneni, &label);
            Twins(z, tab, kZalesneniTwins, &label);
        } catch (const Exception& x) {
            Message(U("Chyba při načítání zalesnění : ") + label + QLatin1Char('\n') + x.Message());
            // The designation is told separately because the record may be half read. Whatever
            // goes wrong while it is put together is dropped, so the remaining rows are still
            // read.
            try {
                Message(U("Chyba při načítání zalesnění : ") + z->CeleOznaceni());
            } catch (...) {
            }
        }
    });
    // Species.
    EachRow(T::DR, storeyId, [&](TTable* tab) {
        const QString code = Text(tab, "DR_ZKR");
        TDrevinaMN* set = e->DrevinaMN();
        // Compared with the count after the attempts below; only a grown set proves that a record
        // was made for this row.
        const int before = set->Count();
        set->SetNovyPrvek(code);
        // The code is taken. For SM there are two ways out: if the SM present is a 100 % snag, it
        // is renamed to "SMs DREV" and the new row becomes SM; if the new row is the snag, it is
        // made as "SMs". When neither works, the row is reported as a duplicate.
        if (!set->Current()) {
            set->SetJmenoAktualnihoPrvku(code);
            TDrevina* existing = set->Current();
            // A 100 % snag row makes way under a name of its own.
            if (existing && PropValueOrdinal(Value(existing, "PROC_SOUS")) == 100) {
                existing->SetName(set->JmenoProKlic(existing->DR_ZKR() + QStringLiteral("s DREV")));
                set->SetNovyPrvek(code);
            }
            if (set->Count() == before && Has(tab, "PROC_SOUS") && Integer(tab, "PROC_SOUS") == 100)
                set->SetNovyPrvek(code + QStringLiteral("s"));
        }
        // Only a species made for this row takes it: an existing one that
        // the tries above made current keeps its own row's values.
        TDrevina* d = set->Count() > before ? set->Current() : nullptr;
        // Taken before the columns are read, since DR_ZKR gives the record the plain code as its
        // name.
        const QString key = d ? set->KratkeJmeno(d) : QString();
        if (!d) {
            Message(e->CeleOznaceni() + code + U(" vyskytuje se duplicitní drevina.") + QLatin1Char(' ')
                + RowText(Text(tab, "VAZBA"), Text(tab, "ID")));
            return;
        }
        // The stock values are read as stored, not converted to under bark.
        try {
            // Lasts to the end of the try block. ReadSpecies reads stock values back from the
            // record to convert them, so a conversion on the way would be counted twice.
            TStockOverBarkScope off;
            ReadSpecies(d, tab);
        } catch (const Exception& x) {
            Message(U("Chyba při načítání dřeviny : ") + d->CeleOznaceni() + QLatin1Char('\n') + x.Message());
        }
        // The code read renames the record; a snag row keeps the key it was
        // made under, so that the next row of its code finds the live species.
        if (set->KratkeJmeno(d) != key) d->SetName(set->JmenoProKlic(key));
        // Damage (rows with kind and degree 0 are not damage).
        EachRow(T::Poskoz, RowId(tab), [&](TTable* pt) {
            const qint64 kind = Integer(pt, "Druh_poskozeni");
            const qint64 degree = Integer(pt, "Stupen_poskozeni");
            // The test comes before a record is made, so such a row leaves no trace in the set.
            if (kind == 0 && degree == 0) return;
            TPoskozeniMN* ps = d->PoskozeniMN();
            // The kind alone is the key, so two rows of one species with the same kind collide
            // even if their degrees differ; the second is reported.
            ps->SetNovyPrvek(QString::number(kind));
            TPoskozeni* p = ps->Current();
            if (!p) {
                const QString id = Has(pt, "ID") ? Text(pt, "ID") : QString();
                Message(d->CeleOznaceni() + QString::number(kind) + U(" vyskytuje se duplicitní označení poškození.")
                    + QLatin1Char(' ') + RowText(Text(pt, "VAZBA"), id));
                return;
            }
            try {
                // The row's own ID is not kept for damage; only the link to the species is stored.
                p->SetRId(0);
                p->SetVazba(qint32(Integer(pt, "VAZBA")));
                Columns(p, pt, kPoskoz);
                p->SetPuvodni_oznaceni(QString::number(kind));
                Twins(p, pt, kPoskozTwins);
            } catch (const Exception& x) {
                Message(U("Chyba při načítání poškození : ") + p->CeleOznaceni() + QLatin1Char('\n') + x.Message());
            }
        });
    });
    if (TDrevinaMN* set = e->DrevinaMN(); set->Count() > 0) {
        // The argument false puts the greatest share first, as in the sorting of the afforestation
        // in BuildCompartment. The current record is set afterwards, so that it is the species
        // with the greatest share.
        set->setridPodlePropertyLongInt(QStringLiteral("ZAST"), false);
        set->SetAktualniPrvek(set->At(0));
    }
}

namespace {
std::unique_ptr<TOddeleni> BuildCompartment(TLiteReader::Impl& m, TLiteReader::Impl::TTable* tab, qint64 rowId)
{
    using Impl = TLiteReader::Impl;
    // The caller has already bound the keys with Start. No row means there is no such compartment,
    // which is returned as nullptr and not as an error.
    if (!m.Step(tab)) return nullptr;
    auto odd = std::make_unique<TOddeleni>();
    // Ends the compartment's statement and then throws a plain Exception, so EachRow passes it on
    // and the half-built tree is released with odd. It does not return, which the catch blocks
    // that call it rely on.
    auto fail = [&](const QString& what, TLesniPrvek* r, const Exception& e) {
        sqlite3_reset(tab->st);
        throw Exception(U("Chyba při načítání ") + what + QStringLiteral(" : ") + r->CeleOznaceni()
            + QLatin1Char('\n') + e.Message());
    };
    try {
        m.Identity(odd.get(), tab);
        m.Columns(odd.get(), tab, kOddeleni);
        odd->SetPuvodni_oznaceni(QString::number(m.Integer(tab, "ODD")));
        m.Twins(odd.get(), tab, kOddeleniTwins);
    } catch (const EBadValue& e) {
        fail(U("oddělení"), odd.get(), e);
    }
    m.EachRow(T::DL, rowId, [&](Impl::TTable* dt) {
        TDilecMN* dset = odd->DilecMN();
        dset->SetNovyPrvekVzdy(m.Text(dt, "DIL"));
        TDilec* dil = dset->Current();
        if (!dil) return;
        try {
            m.Identity(dil, dt);
            m.Columns(dil, dt, kDilec);
            // Read back from the record, so the original designation is the text as the property
            // holds it and not the raw cell.
            if (const TColumnDef* c = m.Resolve(dil, "DIL"))
                dil->SetPuvodni_oznaceni(PropValueString(dx::detail::ReadColumn(dil, TableOfColumn(c), c)));
            m.Twins(dil, dt, kDilecTwins);
        } catch (const EBadValue& e) {
            fail(U("dílce"), dil, e);
        }
        m.EachRow(T::POROST, m.RowId(dt), [&](Impl::TTable* pt) {
            TPorostMN* pset = dil->PorostMN();
            // Made under its designation, so a repeated one is refused. The sections above use
            // SetNovyPrvekVzdy and report no duplicates.
            pset->SetNovyPrvek(m.Text(pt, "POR"));
            TPorost* stand = pset->Current();
            if (!stand) {
                // A repeated stand designation: the row and everything below
                // it is skipped, but the user must learn that stored rows
                // were left out, or a later save would seem to lose them.
                m.Message(dil->CeleOznaceni() + m.Text(pt, "POR")
                    + U(" vyskytuje se duplicitní označení porostu.") + QLatin1Char(' ')
                    + RowText(m.Text(pt, "VAZBA"), m.Text(pt, "ID")));
                return;
            }
            try {
                m.ReadStand(stand, pt);
            } catch (const EBadValue& e) {
                // Unlike a stand group, a stand with a damaged column is not kept half filled: the
                // whole compartment is given up.
                fail(U("porostu"), stand, e);
            }
            m.WalkStand(stand, m.RowId(pt));
        }, false);
        // After the loop the stand made last is current; the first one is set instead, and the
        // sections are treated the same way at the end.
        if (TPorostMN* pset = dil->PorostMN(); pset->Count() > 0) pset->SetAktualniPrvek(pset->At(0));
    }, false);
    // The compartment's row was kept current while everything below was read; it is not used after
    // this, so its statement can be ended.
    sqlite3_reset(tab->st);
    // Afforestation by share, greatest first, in every storey.
    if (TDilecMN* dset = odd->DilecMN(); dset->Count() > 0) {
        for (int i = 0; i < dset->Count(); ++i) {
            TDilec* dil = dset->At(i);
            for (int j = 0; j < dil->PorostMN()->Count(); ++j) {
                TPorost* p = dil->PorostMN()->At(j);
                for (int k = 0; k < p->PorostniSkupinaMN()->Count(); ++k) {
                    TPorostniSkupina* g = p->PorostniSkupinaMN()->At(k);
                    for (int l = 0; l < g->EtazMN()->Count(); ++l) {
                        TEtaz* e = g->EtazMN()->At(l);
                        TZalesneniMN* zs = e->ZalesneniMN();
                        if (zs->Count() > 1) {
                            // Sorting must not change which record is current, so it is remembered
                            // and set again. A single record needs no sorting.
                            TElement* current = zs->AktualniPrvek();
                            zs->setridPodlePropertyLongInt(QStringLiteral("ZAL_DR_P"), false);
                            zs->SetAktualniPrvek(current);
                        }
                    }
                }
            }
        }
        dset->SetAktualniPrvek(dset->At(0));
    }
    return odd;
}

} // namespace

TLiteReader::TLiteReader(dx::tables::TSqlConnection& plan, const TEditionSettings& edition)
    : d(std::make_unique<Impl>(plan, edition))
{
}

TLiteReader::~TLiteReader() = default;

qint64 TLiteReader::RowsRead() const { return d->rowsRead; }
qint64 TLiteReader::FullScanSteps() const
{
    // Counters of runs still on a statement are read without being reset (last argument 0), so
    // asking twice does not change the sum.
    qint64 steps = d->fullScanSteps;
    for (const Impl::TTable& t : d->tables)
        if (t.st) steps += sqlite3_stmt_status(t.st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
    return steps;
}

QStringList TLiteReader::UnresolvedProperties() const
{
    QStringList list(d->unresolved.begin(), d->unresolved.end());
    // The set has no fixed order; sorting makes the list the same from run to run.
    list.sort();
    return list;
}

QString TLiteReader::ChildStatement(const QString& table)
{
    // Oddeleni stands twice in kDefs and the loop below would find the entry searched by ID alone,
    // so the one with the index columns is chosen here.
    if (table.compare(QLatin1String("Oddeleni"), Qt::CaseInsensitive) == 0) {
        auto* tab = d->Table(T::OddKey);
        return tab ? tab->sql : QString();
    }
    for (int i = 0; i < int(T::Count); ++i)
        if (QString::fromLatin1(kDefs[i].table).compare(table, Qt::CaseInsensitive) == 0) {
            // Prepares the statement if the table has not been read yet, so the question can also
            // bring up the message about an absent table. An unknown or unreadable table gives an
            // empty text.
            auto* tab = d->Table(T(i));
            return tab ? tab->sql : QString();
        }
    return QString();
}

bool TLiteReader::ReadHeader(TLHC& unit, std::optional<qint64> rowId)
{
    Impl::TTable* tab = d->Table(T::LHC);
    if (!tab) return false;
    // Without a row ID the parameter is null and the statement takes the first header row.
    d->Start(tab, rowId);
    if (!d->Step(tab)) return false;
    try {
        if (d->Has(tab, "ID")) unit.SetRId(qint32(d->Integer(tab, "ID")));
        d->Columns(&unit, tab, kHeader);
        // The presence of LHC_PIL speaks for the whole group. Its columns are not marked as
        // optional, so a table that has it but lacks another of them brings a message.
        if (d->Has(tab, "LHC_PIL")) d->Columns(&unit, tab, kHeaderSamplePlots);
    } catch (const EBadValue& e) {
        // The exception leaves the method, so the statement is ended first; otherwise it would go
        // on holding its read on the database.
        sqlite3_reset(tab->st);
        throw Exception(U("Chyba při načítání hlavičky LHC : ") + e.Message());
    }
    sqlite3_reset(tab->st);
    // Written after the columns, and whatever they held, to mark the unit as read from this kind
    // of database.
    if (const TColumnDef* c = d->Resolve(&unit, "PUVOD_DAT")) WriteColumnValue(&unit, c, TPropValue(QStringLiteral("LITE")));
    return true;
}

std::unique_ptr<TOddeleni> TLiteReader::ReadCompartment(qint64 rowId, TVcetneBarev colours)
{
    d->colours = colours;
    Impl::TTable* tab = d->Table(T::Odd);
    if (!tab) return nullptr;
    d->Start(tab, rowId);
    // The row ID serves twice: it selected the compartment and it is the VAZBA under which its
    // sections are found.
    return BuildCompartment(*d, tab, rowId);
}

std::unique_ptr<TOddeleni> TLiteReader::ReadCompartment(
    qint64 vazba, qint64 odd, qint64 rowId, TVcetneBarev colours)
{
    d->colours = colours;
    Impl::TTable* tab = d->Table(T::OddKey);
    if (!tab) return nullptr;
    d->Start(tab, rowId);
    // Start resets the statement and binds the ID as ?1, so the other two follow it. A table
    // without VAZBA or ODD has the shorter statement with one parameter, and the ID alone must do.
    if (sqlite3_bind_parameter_count(tab->st) >= 3) {
        sqlite3_bind_int64(tab->st, 2, vazba);
        sqlite3_bind_int64(tab->st, 3, odd);
    }
    return BuildCompartment(*d, tab, rowId);
}

// ---- the data module's entry points ----------------------------------------------

void ReadLHCHeaderDB98VCL(TLHC& unit, TFOVR98VCL& m)
{
    dx::tables::TQuery& lhc = m.Query(TLiteTable::LHC);
    if (lhc.IsEmpty()) return;
    // Stays empty when the query has no ID or holds NULL there; ReadHeader then takes the first
    // row.
    std::optional<qint64> id;
    if (dx::tables::TField* f = lhc.FindField(QStringLiteral("ID")); f && !f->IsNull()) id = f->AsLargeInt();
    TLiteReader reader(m.PlanConnection(), m.Edition());
    reader.ReadHeader(unit, id);
}

std::unique_ptr<TOddeleni> ReadOddeleniDB98VCL(TFOVR98VCL& m, TVcetneBarev colours)
{
    dx::tables::TQuery& odd = m.Query(TLiteTable::Odd);
    dx::tables::TField* f = odd.IsEmpty() ? nullptr : odd.FindField(QStringLiteral("ID"));
    // No current row gives a new, empty compartment instead of nullptr, as does a row that is no
    // longer found at the end of this function. Callers need no null test.
    if (!f || f->IsNull()) return std::make_unique<TOddeleni>();
    TLiteReader reader(m.PlanConnection(), m.Edition());
    // Through the compartment index when the row's VAZBA and ODD are
    // integers (they are unless the row is damaged).
    bool keyed = false;
    qint64 vazba = 0, number = 0;
    if (dx::tables::TField* v = odd.FindField(QStringLiteral("VAZBA")))
        if (dx::tables::TField* o = odd.FindField(QStringLiteral("ODD"))) {
            const QVariant vv = v->Value(), ov = o->Value();
            // Both must be integers as stored. A text value would be turned into a number, or into
            // 0, that may not match the row, and the compartment would not be found; the search by
            // ID alone does not depend on them.
            keyed = (vv.typeId() == QMetaType::LongLong || vv.typeId() == QMetaType::Int)
                && (ov.typeId() == QMetaType::LongLong || ov.typeId() == QMetaType::Int);
            vazba = vv.toLongLong();
            number = ov.toLongLong();
        }
    auto result = keyed ? reader.ReadCompartment(vazba, number, f->AsLargeInt(), colours)
                        : reader.ReadCompartment(f->AsLargeInt(), colours);
    return result ? std::move(result) : std::make_unique<TOddeleni>();
}

std::unique_ptr<TOddeleni> ReadOddeleniByNumberDB98VCL(const QString& number, TFOVR98VCL& m, TVcetneBarev colours)
{
    // Moves the module's compartment query to the wanted number, and the function below then reads
    // the row it stands on. Here nullptr means that the number was not found, unlike the empty
    // compartment returned for a query without a row.
    if (!nastavOddeleni_dleCislaVCL(m, number)) return nullptr;
    return ReadOddeleniDB98VCL(m, colours);
}
