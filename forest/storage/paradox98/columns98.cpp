#include "forest/storage/paradox98/columns98.h"

#include "forest/model/base/columns.h"
#include "forest/storage/settings.h"
#include "platform/tables/tables.h"

#include <QHash>

#include <cassert>
#include <map>

namespace {

using K = T98Kind;

// ---- the maps ---------------------------------------------------------------------

const T98Column kOddeleni[] = {
    {"ODD", K::Int, "ODD", "ODD_br", "ODD", k98W | k98Key},
};

const T98Column kDilec[] = {
    {"DIL", K::Text, "DIL", "DIL_br", "DIL", k98W | k98Key},
};

const T98Column kPorost[] = {
    {"MAJ_KOD", K::Text, "MAJ_KOD", "MAJ_KOD_br", "MAJ_KOD"},
    {"MAJ_DRUH", K::Int, "MAJ_DRUH", "MAJ_DRUH_br", "MAJ_DRUH"},
    {"POR", K::Text, "POR", "POR_br", "POR", k98W | k98Key},
    {"PAS_OHR", K::Text, "PAS_OHR", "PAS_OHR_br", "PAS_OHR", k98R},
    {"LES_OBL", K::Text, "LES_OBL", "LES_OBL_br", "LES_OBL", k98W | k98R},
    {"LES_PODOBL", K::Text, "LES_PODOBL", "LES_PODOBL_br", "LES_PODOBL", k98W | k98R, "CHAR(4)"},
    {"KAT_SPEC", K::Int, "KAT_SPEC", "KAT_SPEC_br", "KAT_SPEC"},
    // Read, it makes the stand's first special status; written with every
    // blank removed.
    {"ZVL_STATUS", K::Text, "ZVL_STATUT", "ZVL_STATUT_br", "ZVL_STATUT", k98W | k98R | k98NoBlanksOnWrite},
    {"Vyb_Les", K::Text, "Vyb_Les", nullptr, nullptr, k98Vrm, "CHAR(1)"},
    {"BezPrir", K::Int, "BezPrir", nullptr, nullptr, k98Vrm, "INTEGER"},
    // Written from the ORG_UROVEN of the first, second and third element of
    // Org_UrovenMn, each only when that element exists.
    {"ORG_UROVEN1", K::TextReadInt, "ORG_UROVEN1", "ORG_UROVEN1_br", "ORG_UROVEN1", k98W | k98SpecialWrite},
    {"ORG_UROVEN2", K::TextReadInt, "ORG_UROVEN2", "ORG_UROVEN2_br", "ORG_UROVEN2", k98W | k98SpecialWrite},
    {"ORG_UROVEN3", K::TextReadInt, "ORG_UROVEN3", "ORG_UROVEN3_br", "ORG_UROVEN3", k98W | k98SpecialWrite},
    {"SDR_POR", K::Text, "SDR_POR", "SDR_POR_br", "SDR_POR"},
    {"DRUH_POZ", K::Text, "DRUH_POZ", "DRUH_POZ_br", "DRUH_POZ"},
    {"OLH", K::Text, "OLH_98", "OLH_br", "OLH", k98W | k98R},
    {"ZONACE", K::Text, "ZONACE", nullptr, nullptr, k98Park, "CHAR(3)"},
    {"CISLO_ZONY", K::Int, "CISLO_ZONY", nullptr, nullptr, k98Park, "INTEGER"},
    // Written only: KATEGORIEint of the stand's overlap categories.
    {"KATEGORIE", K::Int, nullptr, "KATEGORIE_br", "KATEGORIE", k98NoRead | k98SpecialWrite},
    {nullptr, K::Int, nullptr, "KTG_STR_br", "KTG_STR"},
};

// The twin of the first line is read into POR_TEXT, written from POR_TEXT_Vse.
const T98Column kPorPozn[] = {
    {"Poznamka", K::Text, "POR_TEXT", "Poznamka_br", "POR_TEXT", k98Special, nullptr, nullptr,
        "POR_TEXT_Vse"},
};

const T98Column kPrekryv[] = {
    {"KTG_STR", K::Text, "KATEGORIE", "KTG_STR_br", "KATEGORIE", k98Key | k98NoTwinRead},
};

// IZVL_STAT: the digits of the status as an integer, when the column exists.
const T98Column kZvlSt[] = {
    {"ZVL_STATUT", K::Text, "ZVL_STATUT", "ZVL_STATUT_br", "ZVL_STATUT", k98W | k98R | k98Key},
    {"IZVL_STAT", K::Int, "ZVL_STATUT", nullptr, nullptr, k98IfPresent | k98NoRead | k98SpecialWrite},
};

const T98Column kSkupina[] = {
    {"PSK", K::Text, "PSK", "PSK_br", "PSK", k98W | k98Key},
    // The stored office code; repaired on reading (OfficeCodeNeedsRepair98).
    {"LES_URAD", K::Int, "LLES_URAD", "LES_URAD_br", "LES_URAD", k98Office | k98Special},
    {"KU_KOD", K::Int, "KU_KOD", "KU_KOD_br", "KU_KOD", k98W | k98R},
    {"PRIB_VZD", K::Int, "PRIB_VZD", "PRIB_VZD_br", "PRIB_VZD"},
    // Written here, read with the areal columns.
    {"CIL_HS", K::Int, "CIL_HS", "CIL_HS_br", "CIL_HS",
        k98IfPresent | k98TwinIfPresent | k98NoRead | k98NoTwinRead, "INTEGER"},
    {"HOSP_TVAR", K::Text, "HOSP_TVAR", "HOSP_TVAR_br", "HOSP_TVAR"},
    // "0" (blanks removed) reads as empty; written as its digits, "0" when none.
    {"TER_TYP", K::Text, "TER_TYP", "TER_TYP_br", "TER_TYP", k98DigitsOnWrite | k98Special},
    {"Terenni_skupina", K::Text, "Terenni_skupina", "Terenni_skupina_br", "Terenni_skupina"},
    {"Uzivatel", K::Int, "Uzivatel", "Uzivatel_br", "Uzivatel"},
    {"HOSP_ZP", K::Int, "HOSP_ZP", "HOSP_ZP_br", "HOSP_ZP"},
    // Written from the area; its twin is read into PSK_P and PSK_P_TAX.
    {"PSK_P", K::Float, "PSK_P|Plocha", "PSK_P_br", "PSK_P", k98W | k98R6 | k98R, nullptr, "Plocha",
        "PSK_P_TAX"},
    {nullptr, K::Int, nullptr, "PSK_P_br", "PSK_P_TAX", k98NoTwinWrite},
    {"PSK_P0", K::Float, "PSK_P0|Plocha0", "PSK_P0_br", "PSK_P0", k98R6 | k98Round2},
    {"PSK_V", K::Float, "PSK_V|Vymera", "PSK_V_br", "PSK_V", k98R6},
    {"KVAL_P", K::Int, "KVAL_P", "KVAL_P_br", "KVAL_P"},
    {"POT_VLAST", K::Int, "POT_VLAST", "POT_VLAST_br", "POT_VLAST"},
    {"SKUPPARC", K::Text, "SKUPPARC", "SKUPPARC_br", "SKUPPARC"},
    {"DAN", K::Text, "DAN", "DAN_br", "DAN", k98W},
    {"TXTNEPIS", K::Text, "TxtNepis", "TXTNEPIS_br", "TxtNepis", 0, "CHAR(255)"},
    {"PocCasti", K::Int, "PocetCasti", nullptr, nullptr, 0, "INTEGER"},
    {"StareOzn", K::Text, "StareOzn", "StareOzn_br", "StareOzn", k98IfPresent | k98TwinIfPresent, "CHAR(25)"},
    {"CISLO_TEL", K::Text, "CISLO_TEL_XML", nullptr, nullptr, k98W | k98R | k98IfPresent, "CHAR(80)"},
    {"Face", K::Text, "Face", nullptr, nullptr, k98Talvo | k98IfPresent, "CHAR(1)"},
    {"BotanLok", K::Text, "BotanLok", nullptr, nullptr, k98Talvo | k98IfPresent, "CHAR(10)"},
    {"ZoolLok", K::Text, "ZoolLok", nullptr, nullptr, k98Talvo | k98IfPresent, "CHAR(10)"},
    {"StupPrir", K::Text, "StupPrir", nullptr, nullptr, k98Talvo | k98IfPresent, "CHAR(3)"},
    {"TypManag", K::Text, "TypManag", nullptr, nullptr, k98Talvo | k98Ardvel | k98IfPresent, "CHAR(12)"},
    {"KodLokDruh", K::Text, "KodLokDruh", nullptr, nullptr, k98Park | k98EditionWriteOnly | k98IfPresent,
        "CHAR(10)"},
    {"STP", K::Text, "STP", nullptr, nullptr, k98Park | k98NoRead | k98R, "CHAR(3)"},
    {"DIL_PLO", K::Text, "DIL_PLO", nullptr, nullptr, k98Park | k98IfPresent, "CHAR(3)"},
    {"ST_PR", K::Text, "ST_PR", nullptr, nullptr, k98Park | k98IfPresent, "CHAR(4)"},
    {"SP_MNG", K::Text, "SP_MNG", nullptr, nullptr, k98Park | k98IfPresent, "CHAR(4)"},
    {"NPN_Z_CIS", K::Text, "NPN_Z_CIS", nullptr, nullptr, k98Park | k98IfPresent, "CHAR(5)"},
};

// The twin of the last line is read into PSK_TEXT.
const T98Column kSkupinaPozn[] = {
    {"Poznamka", K::Text, "PSK_TEXT", "Poznamka_br", "PSK_TEXT", k98Special},
};

// The areal columns, each only when the table has it. LVS is read for all
// four kinds and written for all but other areas; the forest-type columns
// belong to stand groups, barren land and other land; the protection codes
// to all four when the table has EVL_KOD (their twins when it has EVL_KOD_br).
#define DX_PROTECTION98                                                                                      \
    {"EVL_KOD", K::Text, "EVL_KOD", "EVL_KOD_br", "EVL_KOD", k98W | k98R | k98Protection, "CHAR(25)"},       \
        {"NPP_KOD", K::Text, "NPP_KOD", "NPP_KOD_br", "NPP_KOD", k98W | k98R | k98Protection, "CHAR(25)"},   \
        {"NPR_KOD", K::Text, "NPR_KOD", "NPR_KOD_br", "NPR_KOD", k98W | k98R | k98Protection, "CHAR(25)"},   \
        {"PO_KOD", K::Int, "PO_KOD", "PO_KOD_br", "PO_KOD", k98Protection, "INTEGER"},                       \
        {"CHKO_KOD", K::Int, "CHKO_KOD", "CHKO_KOD_br", "CHKO_KOD", k98Protection, "INTEGER"},               \
        {"CHKO_Z_KOD", K::Int, "CHKO_Z_KOD", "CHKO_Z_KOD_br", "CHKO_Z_KOD", k98Protection, "INTEGER"},       \
        {"NP_KOD", K::Int, "NP_KOD", "NP_KOD_br", "NP_KOD", k98Protection, "INTEGER"},                       \
        {"NP_Z_KOD", K::Int, "NP_Z_KOD1", "NP_Z_KOD_br", "NP_Z_KOD1", k98Protection,                         \
            "INTEGER"}, /* written from its read routine (the derived zone), only when that is not empty */  \
        {"NP_Z_KOD_2020", K::Text, "NP_Z_KOD_2020", "NP_Z_KOD_2020_br", "NP_Z_KOD_2020",                     \
            k98Protection | k98IfPresent | k98TwinIfPresent | k98R | k98SpecialWrite, "CHAR(3)"},            \
        {"PP_KOD", K::Int, "PP_KOD", "PP_KOD_br", "PP_KOD", k98Protection, "INTEGER"},                       \
        {"PR_KOD", K::Int, "PR_KOD", "PR_KOD_br", "PR_KOD", k98Protection, "INTEGER"},                       \
        {"SCHU_KOD", K::Int, "SCHU_KOD", "SCHU_KOD_br", "SCHU_KOD", k98Protection, "INTEGER"},               \
    {                                                                                                        \
        "MNG_REZIM", K::Text, "MNG_REZIM", "MNG_REZIM_br", "MNG_REZIM",                                      \
            k98Protection | k98IfPresent | k98TwinIfPresent, "CHAR(4)"                                       \
    }

const T98Column kPlosnyPS[] = {
    {"LVS", K::Digits, "LVS", "LVS_br", "LVS", k98IfPresent | k98TwinIfPresent, "INTEGER"},
    {"LT", K::Text, "LT", "LT_br", "LT", k98W | k98IfPresent | k98TwinIfPresent, "CHAR(5)"},
    {"SLT", K::Text, "SLT", "SLT_br", "SLT", k98R | k98IfPresent | k98TwinIfPresent, "CHAR(3)"},
    {"PLT", K::Text, "PLT", "PLT_br", "PLT", k98IfPresent | k98TwinIfPresent, "CHAR(5)"},
    // Written with the group's own columns.
    {"CIL_HS", K::Int, "CIL_HS", "CIL_HS_br", "CIL_HS",
        k98IfPresent | k98TwinIfPresent | k98NoWrite | k98NoTwinWrite, "INTEGER"},
    DX_PROTECTION98,
};

// Barren land and other land: the plain keys and the keys of their kind
// share the twins; the kind's keys are written last, so theirs are stored.
#define DX_LAND_TYPE98(SUFFIX)                                                                               \
    {"LVS", K::Digits, "LVS", "LVS_br", "LVS", k98IfPresent | k98TwinIfPresent, "INTEGER", nullptr,          \
        "LVS_" SUFFIX},                                                                                      \
        {nullptr, K::Int, nullptr, "LVS_br", "LVS_" SUFFIX, k98TwinIfPresent | k98NoTwinWrite},              \
        {"LT", K::Text, "LT", "LT_br", "LT", k98W | k98IfPresent | k98TwinIfPresent, "CHAR(5)", nullptr,     \
            "LT_" SUFFIX},                                                                                   \
        {nullptr, K::Int, nullptr, "LT_br", "LT_" SUFFIX, k98TwinIfPresent | k98NoTwinWrite},                \
        {"SLT", K::Text, "SLT", "SLT_br", "SLT_" SUFFIX, k98R | k98IfPresent | k98TwinIfPresent, "CHAR(3)",  \
            nullptr, "SLT"},                                                                                 \
        {"PLT", K::Text, "PLT", "PLT_br", "PLT", k98IfPresent | k98TwinIfPresent, "CHAR(5)", nullptr,        \
            "PLT_" SUFFIX},                                                                                  \
        {nullptr, K::Int, nullptr, "PLT_br", "PLT_" SUFFIX, k98TwinIfPresent | k98NoTwinWrite},              \
    {                                                                                                        \
        "CIL_HS", K::Int, "CIL_HS", "CIL_HS_br", "CIL_HS_" SUFFIX, k98IfPresent | k98TwinIfPresent,          \
            "INTEGER"                                                                                        \
    }

const T98Column kPlosnyBZL[] = {DX_LAND_TYPE98("BZL"), DX_PROTECTION98};
const T98Column kPlosnyJP[] = {DX_LAND_TYPE98("JP"), DX_PROTECTION98};
const T98Column kPlosnyOST[] = {
    {"LVS", K::Digits, "LVS", nullptr, nullptr, k98IfPresent | k98NoWrite, "INTEGER"},
    DX_PROTECTION98,
};

// Barren land, other land and other areas. MAJ_KOD and MAJ_DRUH are
// written from the owning stand's (their read routines); on reading,
// MAJ_KODtransf and MAJ_DRUHtransf take the stand's values.
#define DX_LAND_HEAD98(SUFFIX)                                                                               \
    {"MAJ_KOD", K::Text, "MAJ_KOD", "MAJ_KOD_br", "MAJ_KOD_" SUFFIX, k98NoRead | k98R},                      \
        {"MAJ_DRUH", K::Int, "MAJ_DRUH", "MAJ_DRUH_br", "MAJ_DRUH_" SUFFIX, k98NoRead | k98R},               \
        {"KU_KOD", K::Int, "KU_KOD", "KU_KOD_br", "KU_KOD_" SUFFIX, k98W | k98R},                            \
    {                                                                                                        \
        "LES_URAD", K::Int, "LLES_URAD", "LES_URAD_br", "LES_URAD_" SUFFIX, k98Office | k98Special           \
    }
#define DX_LAND_AREAS98(P)                                                                                   \
    {P "_P0", K::Float, P "_P0|Plocha0", P "_P0_br", P "_P0", k98R6},                                        \
        {P "_P", K::Float, P "_P|Plocha", P "_P_br", P "_P_st", k98R6 | k98R, nullptr, "Plocha"},            \
    {                                                                                                        \
        P "_V", K::Float, P "_V|Vymera", P "_V_br", P "_V_st", k98R6                                         \
    }

const T98Column kBezlesi[] = {
    {"BZL", K::Int, "BZL", "BZL_br", "BZL", k98W | k98Key},
    DX_LAND_HEAD98("BZL"),
    DX_LAND_AREAS98("BZL"),
    {"KVAL_P", K::Int, "KVAL_P_BZL|KVAL_P", "KVAL_P_br", "KVAL_P_BZL"},
    {"BZL_VYUZ", K::Text, "BZL_VYUZ", "BZL_VYUZ_br", "BZL_VYUZ"},
    {"POT_VLAST", K::Int, "POT_VLAST_BZL|POT_VLAST", "POT_VLAST_br", "POT_VLAST_BZL"},
    {"SKUPPARC", K::Text, "SKUPPARC_BZL|SKUPPARC", "SKUPPARC_br", "SKUPPARC_BZL"},
    {"BZL_DRUH", K::Text, "BZL_DRUH", "BZL_DRUH_br", "BZL_DRUH"},
    {"INV_CIS", K::Text, "INV_CIS_BZL|INV_CIS", "INV_CIS_BR", "INV_CIS_BZL", 0, "CHAR(6)"},
    {"CISLO_TEL", K::Text, "CISLO_TEL_Lom", nullptr, nullptr, k98W | k98R | k98IfPresent, "CHAR(80)"},
};

const T98Column kJinyPozemek[] = {
    {"JP", K::Int, "JP", "JP_br", "JP", k98W | k98Key},
    {"JP_PUPFL", K::Text, "JP_PUPFL", "JP_PUPFL_br", "JP_PUPFL"},
    DX_LAND_HEAD98("JP"),
    DX_LAND_AREAS98("JP"),
    {"KVAL_P", K::Int, "KVAL_P_JP|KVAL_P", "KVAL_P_br", "KVAL_P_JP"},
    {"DRUH_POZ", K::Text, "DRUH_POZ_JP|DRUH_POZ", "DRUH_POZ_br", "DRUH_POZ_JP", k98DigitsOnWrite},
    {"JP_VYUZ", K::Text, "JP_VYUZ", "JP_VYUZ_br", "JP_VYUZ"},
    {"POT_VLAST", K::Int, "POT_VLAST_JP|POT_VLAST", "POT_VLAST_br", "POT_VLAST_JP"},
    {"SKUPPARC", K::Text, "SKUPPARC_JP|SKUPPARC", "SKUPPARC_br", "SKUPPARC_JP"},
    {"JP_DRUH", K::Text, "JP_DRUH", "JP_DRUH_br", "JP_DRUH"},
    {"INV_CIS", K::Text, "INV_CIS_JP|INV_CIS", "INV_CIS_BR", "INV_CIS_JP", 0, "CHAR(6)"},
    {"CISLO_TEL", K::Text, "CISLO_TEL_Lom", nullptr, nullptr, k98W | k98R | k98IfPresent, "CHAR(80)"},
};

const T98Column kOstatni[] = {
    {"OST", K::Int, "OST", "OST_br", "OST", k98W | k98Key},
    DX_LAND_HEAD98("OST"),
    DX_LAND_AREAS98("OST"),
    {"KVAL_P", K::Int, "KVAL_P_OST|KVAL_P", "KVAL_P_br", "KVAL_P_OST"},
    {"DRUH_POZ", K::Text, "DRUH_POZ_OST|DRUH_POZ", "DRUH_POZ_br", "DRUH_POZ_OST"},
    {"OST_VYUZ", K::Text, "OST_VYUZ", "OST_VYUZ_br", "OST_VYUZ"},
    {"POT_VLAST", K::Int, "POT_VLAST_OST|POT_VLAST", "POT_VLAST_br", "POT_VLAST_OST"},
    {"SKUPPARC", K::Text, "SKUPPARC_OST|SKUPPARC", "SKUPPARC_br", "SKUPPARC_OST"},
    {"VYUZITI", K::Text, "OP_DRUH", "VYUZITI_br", "OP_DRUH"},
    {"INV_CIS", K::Text, "INV_CIS_OST|INV_CIS", "INV_CIS_BR", "INV_CIS_OST", 0, "CHAR(6)"},
    {"CISLO_TEL", K::Text, "CISLO_TEL_Lom", nullptr, nullptr, k98W | k98R | k98IfPresent, "CHAR(80)"},
};

const T98Column kEtaz[] = {
    {"ETAZ", K::Text, "ETAZ", "ETAZ_br", "ETAZ", k98W | k98Key},
    {"HS", K::Text, "HS", "HS_br", "HS", k98R},
    {"ETAZ_PP", K::Float, "ETAZ_PP", "ETAZ_PP_br", "ETAZ_PP", k98R6},
    {"ETAZ_PS", K::Float, "ETAZ_PS", "ETAZ_PS_br", "ETAZ_PS", k98R6},
    // Its absence marks the 2010 layout.
    {"PODIL_ET", K::Int, "PODIL_ET", "PODIL_ET_br", "PODIL_ET", k98Layout2011},
    {"OBMYTI", K::Int, "OBMYTI", "OBMYTI_br", "OBMYTI"},
    {"OBN_DOBA", K::Int, "OBN_DOBA", "OBN_DOBA_br", "OBN_DOBA"},
    {"POC_OBNOVY", K::Int, "POC_OBNOVY", "POC_OBNOVY_br", "POC_OBNOVY"},
    {"VEK", K::Int, "VEK", "VEK_br", "VEK"},
    {"PROC_HS", K::Int, "PROC_HS", "PROC_HS_br", "PROC_HS", k98NoRead | k98NoTwinRead | k98R, "INTEGER"},
    {"ZAKM_ET", K::Int, "ZAKM", "ZAKM_ET_br", "ZAKM", k98Layout2011},
    {"ZAKM", K::Int, "ZAKM", "ZAKM_br", "ZAKM", k98Layout2010},
    {"Metoda_zjisteni_zasoby", K::Int, "M_Z_ZASOBY", "Metoda_zjisteni_zasoby_br", "M_Z_ZASOBY"},
    {"KVAL_HS", K::Int, "KVAL_HS", "KVAL_HS_br", "KVAL_HS", 0, "INTEGER"},
    // Two digits (StockYearFromStored98).
    {"Rok_zjisteni_zasoby", K::Int, "Rok_zjisteni_zasoby", "Rok_zjisteni_zasoby_br", "Rok_zjisteni_zasoby",
        k98Special},
    {"MZD", K::Text, "MZDs|MZDi", "MZD_br", "MZDs", k98W | k98R | k98Special},
    {"HOSP_TV", K::Text, "HOSP_TV", "HOSP_TV_br", "HOSP_TV"},
    {"EtVedle", K::Text, "EtVedle", "EtVedle_br", "EtVedle", k98W | k98Layout2011, "CHAR(1)"},
    {"OMEZ_TEZ", K::Int, "OMEZ_TEZ", "OMEZ_TEZ_br", "OMEZ_TEZ", k98IfPresent | k98TwinIfPresent, "INTEGER"},
    {"TO_ZPUSOB", K::Text, "TO_ZPUSOB", "TO_ZPUSOB_br", "TO_ZPUSOB", k98R},
    {"TBH_P", K::Float, "TBH_P", "TBH_P_br", "TBH_P_TAX", k98IfPresent | k98TwinIfPresent, "FLOAT"},
    {"ProcentoTBH", K::Int, "ProcentoTBH", "ProcentoTBH_br", "ProcentoTBH", k98IfPresent | k98TwinIfPresent,
        "INTEGER"},
    // The owning stand group's STR_VRS.
    {"STR_VRS", K::Text, "STR_VRS", nullptr, nullptr, k98Park | k98IfPresent | k98Special, "CHAR(3)"},
    {nullptr, K::Int, nullptr, "EKOL_HOD_br", "EKOL_HOD"},
    {nullptr, K::Int, nullptr, "ZAL_P_TAX_br", "ZAL_P_TAX"},
};

const T98Column kDrevina[] = {
    {"DR_ZKR", K::Text, "DR_ZKR", "DR_ZKR_br", "DR_ZKR", k98W | k98R | k98Key},
    {"ZAST", K::Int, "ZAST", "ZAST_br", "ZAST"},
    {"TLOUSTKA", K::Int, "TLOUSTKA", "TLOUSTKA_br", "TLOUSTKA"},
    {"VYSKA", K::Int, "VYSKA", "VYSKA_br", "VYSKA"},
    {"BON_A", K::Int, "BON_A", "BON_A_br", "BON_A", k98W},
    {"ZAS_TAB_HA", K::Int, "ZAS_TAB_HA", "ZAS_TAB_HA_br", "ZAS_TAB_HA", k98W | k98R},
    {"DR_ZAS_HA", K::Int, "DR_ZAS_HA", "DR_ZAS_HA_br", "DR_ZAS_HA", k98W | k98R},
    {"DR_ZAS_CELK", K::Int, "DR_ZAS_CEL", "DR_ZAS_CELK_br", "DR_ZAS_CEL", k98W | k98R},
    {"POCET_KMENU", K::Int, "POCET_KMENU", "POCET_KMENU_br", "POCET_KMENU"},
    {"VYCETNI_ZAKLADNA", K::Float, "VYCETNI_ZAKLADNA", "VYCETNI_ZAKLADNA_br", "VYCETNI_ZAKLADNA", k98R6},
    {"GEN_KLAS", K::Text, "GEN_KLAS", "GEN_KLAS_br", "GEN_KLAS", k98R},
    {"VYB_STR", K::Text, "VYB_STR", "VYB_STR_br", "VYB_STR"},
    {"PUVOD_DR", K::Text, "DR_PUVOD", "PUVOD_DR_br", "DR_PUVOD"},
    // "0/1" is stored as "01".
    {"IMISE", K::Text, "IMISE", "IMISE_br", "IMISE", k98W | k98R | k98SpecialWrite},
    {"PROC_SOUS", K::Int, "PROC_SOUS", "PROC_SOUS_br", "PROC_SOUS"},
    {"DR_KVAL", K::Text, "DR_KVAL", "DR_KVAL_br", "DR_KVAL"},
    {"BON_R", K::Int, "BON_R", "BON_R_br", "BON_R", k98R},
    {"Vi", K::Float, "Vi", "Vi_br", "Vi", k98R6},
    {"METODA_ZJISTENI_PRIRUSTU", K::Int, "METODA_ZJISTENI_PRIRUSTU", nullptr, nullptr},
    {"DR_CBP", K::Int, "DR_CBP", nullptr, nullptr},
    {"PLOCHA_DREVINY", K::Float, "PLOCHA_DREVINY", "PLOCHA_DREVINY_br", "PLOCHA_DREVINY", k98R6 | k98R},
    {"ZPZADZAS", K::Text, "ZPZADZAS", nullptr, nullptr},
    // An under-bark correction: a non-zero integer s means the stocks were
    // stored under bark; written empty.
    {"STAV_ZPRAC", K::Text, "DR_STAV_ZPRAC", nullptr, nullptr, k98Special},
    {"GEN_PUVOD", K::Int, "GEN_PUVOD", "GEN_PUVOD_br", "GEN_PUVOD", 0, "INTEGER"},
    {"GEN_PUVOD_OBLAST", K::Text, "GEN_PUVOD_OBLAST", "GEN_PUVOD_OBLAST_br", "GEN_PUVOD_OBLAST", 0,
        "CHAR(10)"},
    {"RS_KLON", K::Int, "RS_KLON", "RS_KLON_br", "RS_KLON", 0, "INTEGER"},
    {"TVyb", K::Int, "TVyb", nullptr, nullptr, k98W | k98R | k98Vrm, "INTEGER"},
    {"TL8_16", K::Int, "TL8_16", nullptr, nullptr, k98W | k98R | k98Vrm, "INTEGER"},
    {"TL16_24", K::Int, "TL16_24", nullptr, nullptr, k98W | k98R | k98Vrm, "INTEGER"},
    {"TL24_36", K::Int, "TL24_36", nullptr, nullptr, k98W | k98R | k98Vrm, "INTEGER"},
    {"TL36_52", K::Int, "TL36_52", nullptr, nullptr, k98W | k98R | k98Vrm, "INTEGER"},
    {"TL52_72", K::Int, "TL52_72", nullptr, nullptr, k98W | k98R | k98Vrm, "INTEGER"},
    {"TL72_plus", K::Int, "TL72_plus", nullptr, nullptr, k98W | k98R | k98Vrm, "INTEGER"},
    {"POC_JEHL", K::Int, "POC_JEHL", "POC_JEHL_br", "POC_JEHL"},
    {"HMOT", K::Float, "HMOT", nullptr, nullptr, k98NoRead | k98R | k98IfPresent},
};

// NAVRH.DB. The kind column (N_Druh_vykonu) and, for thinning, the
// species text "000" are set by the row-adding operations and the writer.
const T98Column kNavrhPro[] = {
    {"N_Plocha", K::Float, "PRO_P", "N_Plocha_br", "PRO_P", k98R6},
    {"N_Nalehavost", K::Text, "PRO_NAL", "N_Nalehavost_br", "PRO_NAL", k98TrimOnWrite},
    {"Pocet_Zasahu", K::Int, "PRO_POC", "Pocet_Zasahu_br", "PRO_POC"},
};
// The storey's values stand on the one species row that carries the area
// (N_Plocha above 0.001); the other rows of the storey hold area 0.
const T98Column kNavrhTV[] = {
    {"N_Zkratka_dreviny", K::Text, "DR_ZKR", nullptr, nullptr, k98NoRead | k98Key},
    {"N_Plocha", K::Float, "TV_P", "N_Plocha_br", "TV_P_TAX", k98Storey | k98R6 | k98Special},
    {"N_Nalehavost", K::Text, "TV_NAL", "N_Nalehavost_br", "TV_NAL", k98Storey | k98TrimOnWrite},
    {"Pocet_Zasahu", K::Int, "TV_POC", "Pocet_Zasahu_br", "TV_POC", k98Storey},
    {"N_Objem", K::Int, "DR_TV", "N_Objem_br", "DR_TV", k98W | k98R},
    {"N_Procento", K::Int, "N_ProcentoTV", "N_Procento_br", "N_ProcentoTV"},
    {"N_ObjemHa", K::Int, "N_ObjemHaTV", "N_ObjemHa_br", "N_ObjemHaTV", k98W | k98R},
    {"ZpZadTV", K::Text, "ZpZadTV", nullptr, nullptr},
    {"STAV_ZPRAC", K::Text, "TV_STAV_ZPRAC", nullptr, nullptr},
};
const T98Column kNavrhTO[] = {
    {"N_Zkratka_dreviny", K::Text, "DR_ZKR", nullptr, nullptr, k98NoRead | k98Key},
    {"N_Plocha", K::Float, "TO_P", "N_Plocha_br", "TO_P_TAX", k98Storey | k98R6 | k98Special},
    {"N_Nalehavost", K::Text, "TO_NAL", "N_Nalehavost_br", "TO_NAL", k98Storey | k98NoBlanksOnWrite},
    {"Duvod", K::Text, "TO_DUVOD", "Duvod_br", "TO_DUVOD", k98Storey | k98NoTwinRead},
    {nullptr, K::Int, nullptr, "Pocet_Zasahu_br", "TO_POC", k98Storey | k98NoTwinWrite},
    {"N_Objem", K::Int, "DR_TO", "N_Objem_br", "DR_TO", k98W | k98R},
    // The colour marker "1", "2" or "3".
    {"ZpZadTV", K::Text, "ZpZadTO", nullptr, nullptr, k98Special},
    {"STAV_ZPRAC", K::Text, "TO_STAV_ZPRAC", nullptr, nullptr},
};
// The kind is the storey's ZAL_DRUH (its digits, "0" when none) and the
// designation of the afforestation record.
const T98Column kNavrhZal[] = {
    {"N_Druh_vykonu", K::Int, "ZAL_DRUH", "N_Druh_vykonu_br", "ZAL_DRUH", k98Storey | k98W | k98Special},
    {"N_Plocha", K::Float, "ZAL_P", "N_Plocha_br", "ZAL_P", k98W | k98R6},
    {"N_Zkratka_dreviny", K::Text, "ZAL_DR", "N_Zkratka_dreviny_br", "ZAL_DR", k98W | k98R},
    {"N_Procento", K::Int, "ZAL_DR_P", "N_Procento_br", "ZAL_DR_P"},
    {"ZpZadTV", K::Digits, "ZpZadZal", nullptr, nullptr},
};

// Damage rows have no ID; a damage record read has RId 0.
const T98Column kPoskoz[] = {
    {"Druh_poskozeni", K::Int, "POSKOZ_D", "Druh_poskozeni_br", "POSKOZ_D", k98W | k98Key},
    {"Stupen_poskozeni", K::Int, "POSKOZ_R", "Stupen_poskozeni_br", "POSKOZ_R"},
};

#undef DX_PROTECTION98
#undef DX_LAND_TYPE98
#undef DX_LAND_HEAD98
#undef DX_LAND_AREAS98

template <size_t N> constexpr int Count(const T98Column (&)[N]) { return int(N); }

#define DX_MAP98(M, TABLE, CLASS, COLS)                                                                      \
    {                                                                                                        \
        T98Map::M, T98::TABLE, CLASS, COLS, Count(COLS)                                                      \
    }
const T98MapInfo kMaps[] = {
    DX_MAP98(Oddeleni, ODD, "TOddeleni", kOddeleni),
    DX_MAP98(Dilec, DL, "TDilec", kDilec),
    DX_MAP98(Porost, Porost, "TPorost", kPorost),
    DX_MAP98(PorPozn, POR_POZN, "TPorost", kPorPozn),
    DX_MAP98(Prekryv, PREKRYV1, "TKategorie1", kPrekryv),
    DX_MAP98(ZvlSt, ZvlSt, "TZvlSt", kZvlSt),
    DX_MAP98(Skupina, SK, "TPorostniSkupina", kSkupina),
    DX_MAP98(SkupinaPozn, PS_POZN, "TPorostniSkupina", kSkupinaPozn),
    DX_MAP98(PlosnyPS, SK, "TPorostniSkupina", kPlosnyPS),
    DX_MAP98(PlosnyBZL, BZL, "TBezlesi", kPlosnyBZL),
    DX_MAP98(PlosnyJP, Jine, "TJinyPozemek", kPlosnyJP),
    DX_MAP98(PlosnyOST, OST, "TOstatni", kPlosnyOST),
    DX_MAP98(Bezlesi, BZL, "TBezlesi", kBezlesi),
    DX_MAP98(JinyPozemek, Jine, "TJinyPozemek", kJinyPozemek),
    DX_MAP98(Ostatni, OST, "TOstatni", kOstatni),
    DX_MAP98(Etaz, ETAZ, "TEtaz", kEtaz),
    DX_MAP98(Drevina, DR, "TDrevina", kDrevina),
    DX_MAP98(NavrhPro, Pror, "TEtaz", kNavrhPro),
    DX_MAP98(NavrhTV, NAVRH, "TDrevina", kNavrhTV),
    DX_MAP98(NavrhTO, TEZOB, "TDrevina", kNavrhTO),
    DX_MAP98(NavrhZal, ZAL, "TZalesneni", kNavrhZal),
    DX_MAP98(Poskoz, Poskoz, "TPoskozeni", kPoskoz),
};
#undef DX_MAP98
static_assert(sizeof(kMaps) / sizeof(kMaps[0]) == size_t(T98Map::Count));

int FieldIndex(const dx::tables::TDataSet& table, const char* name)
{
    if (!name) return -1;
    const dx::tables::TField* f = table.FindField(QLatin1String(name));
    return f ? f->Index() : -1;
}

}  // namespace

const T98MapInfo& Columns98(T98Map map)
{
    assert(map < T98Map::Count);
    const T98MapInfo& info = kMaps[size_t(map)];
    assert(info.map == map);
    return info;
}

const T98Column* FindColumn98(T98Map map, const char* column)
{
    const T98MapInfo& info = Columns98(map);
    for (int i = 0; i < info.count; ++i)
        if (info.cols[i].column && qstricmp(info.cols[i].column, column) == 0) return &info.cols[i];
    return nullptr;
}

bool EditionApplies98(const T98Column& c, const TEditionSettings& edition, bool writing, bool layout2011)
{
    if (c.flags & k98Layout2011 && !layout2011) return false;
    if (c.flags & k98Layout2010 && layout2011) return false;
    const quint32 editions = c.flags & (k98Park | k98Vrm | k98Talvo | k98Ardvel);
    if (!editions || (c.flags & k98EditionWriteOnly && !writing)) return true;
    return (editions & k98Park && edition.VerzeProPark) || (editions & k98Vrm && edition.VerzeProVRMDolvin)
        || (editions & k98Talvo && edition.VerzeProTalvo) || (editions & k98Ardvel && edition.VerzeProArdvel);
}

const TColumnDef* Resolve98(TElementClass cls, const char* property)
{
    // Per class and name; the maps' names are string literals, so their
    // addresses identify them.
    static std::map<std::pair<TElementClass, const char*>, const TColumnDef*> resolved;
    if (!cls || !property) return nullptr;
    const auto key = std::make_pair(cls, property);
    if (auto it = resolved.find(key); it != resolved.end()) return it->second;
    const TColumnDef* found = nullptr;
    for (const QString& name : QString::fromLatin1(property).split(QLatin1Char('|'))) {
        found = FindColumn(cls, name.toLatin1().constData());
        if (found) break;
    }
    resolved.emplace(key, found);
    return found;
}

T98Bound Bind98(T98Map map, const dx::tables::TDataSet& table)
{
    T98Bound b;
    b.map = &Columns98(map);
    b.data.resize(size_t(b.map->count), -1);
    b.twin.resize(size_t(b.map->count), -1);
    if (!table.Active()) return b;
    for (int i = 0; i < b.map->count; ++i) {
        b.data[size_t(i)] = FieldIndex(table, b.map->cols[i].column);
        b.twin[size_t(i)] = FieldIndex(table, b.map->cols[i].twin);
    }
    b.protection = FieldIndex(table, "EVL_KOD");
    b.protectionTwin = FieldIndex(table, "EVL_KOD_br");
    return b;
}

qint32 StoredOfficeCode98(qint64 code) { return qint32(code < 200000 ? code + 200000 : code); }

bool OfficeCodeNeedsRepair98(qint64 stored, qint64 cadastralCode)
{
    return stored >= 100000 && stored <= 199999 && cadastralCode >= 100000 && cadastralCode <= 999999;
}

qint64 StockYearFromStored98(qint64 stored)
{
    qint64 y = stored;
    if (y < 50) y += 2000;
    if (y >= 50 && y <= 99) y += 1900;
    return y;
}

QStringList NoteLines98(const QString& text)
{
    QStringList lines;
    for (qsizetype at = 0; at == 0 || at < text.size(); at += kNoteLine98) lines << text.mid(at, kNoteLine98);
    return lines;
}

QString DigitsOrZero98(const QString& text)
{
    QString d;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d += c;
    return d.isEmpty() ? QStringLiteral("0") : d;
}

QString NoBlanks98(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    return t;
}
