#include "forest/storage/plan/columns.h"

#include "forest/element/columns.h"
#include "forest/records/records.h"

#include <QStringList>

#include <cassert>
#include <map>
#include <mutex>

namespace {

using K = TPlanKind;

// Format flags, short.
constexpr quint64 L = kPlanOnlyLite;
constexpr quint64 P = kPlanOnly98;
// Written only where the table has the column (and its twin): the SQLite
// writers store these "if present" or let their absence pass unnoticed.
constexpr quint64 WP = kPlanWriteIfPresent | kPlanTwinWriteIfPresent;

// ---- the unit header (SQLite lhc) ---------------------------------------------------------
// The key, name, period and origin must be there; a missing column of the
// rest never stops the header's save.

const TPlanColumn kHeader[] = {
    {"LHC_KOD", K::Int, "LHC_KOD", nullptr, nullptr, L | kPlanServer | kPlanQvt},
    {"LHC_NAZ", K::Text, "LHC_NAZ", nullptr, nullptr, L | kPlanServer | kPlanQvt},
    {"LHP_OD", K::Text, "LHP_OD", nullptr, nullptr, L | kPlanServer},
    {"LHP_DO", K::Text, "LHP_DO", nullptr, nullptr, L | kPlanServer},
    // The reader sets the origin itself ("LITE").
    {"Puv_Dat", K::Text, "PUVOD_DAT", nullptr, nullptr, L | kPlanNoRead},
    {"ETAT_TO", K::Int, "ETAT_TO", nullptr, nullptr, L | WP | kPlanServer},
    {"ETAT_TV", K::Int, "ETAT_TV", nullptr, nullptr, L | WP},
    // The server plan keeps the total felling: ETAT_TV is ETAT_TC - ETAT_TO
    // (read in code).
    {"ETAT_TC", K::Int, nullptr, nullptr, nullptr, kPlanServer | kPlanSpecial},
    {"ETAT", K::Int, "ETAT", nullptr, nullptr, L | WP},
    {"ETAT_TVYB", K::Int, "ETAT_TVYB", nullptr, nullptr, L | WP},
    {"LHP_Z_OD", K::Text, "LHP_Z_OD", nullptr, nullptr, L | WP},
    {"LHP_Z_DO", K::Text, "LHP_Z_DO", nullptr, nullptr, L | WP},
    {"LHP_Z_TAX", K::Text, "LHP_Z_TAX", nullptr, nullptr, L | WP},
    {"LHP_TAX", K::Text, "LHP_TAX", nullptr, nullptr, L | WP},
    {"TEZ_PROC", K::Int, "TEZ_PROC", nullptr, nullptr, L | WP},
    {"NOR_PAS", K::Int, "NOR_PAS", nullptr, nullptr, L | WP},
    {"LHC_PN_PRO", K::Int, "LHC_PN_PRO", nullptr, nullptr, L | WP},
    {"LHC_IND", K::Int, "LHC_IND", nullptr, nullptr, L | WP},
    {"LHC_MAX", K::Int, "LHC_MAX", nullptr, nullptr, L | WP},
    {"LHO", K::Text, "LHO", nullptr, nullptr, L | WP},
    {"LHP_LIC", K::Text, "LHP_LIC", nullptr, nullptr, L | WP},
    {"LHP_Z_LIC", K::Text, "LHP_Z_LIC", nullptr, nullptr, L | WP},
    {"LHP_NEZDAR", K::Text, "LHP_NEZDAR", nullptr, nullptr, L | kPlanNoRead | WP},
    {"MVYCH_DO40", K::Float, "MVYCH_DO40", nullptr, nullptr, L | kPlanR6 | WP},
    {"LHC_IND_TV", K::Int, "LHC_IND_TV", nullptr, nullptr, L | WP},
    {"LHC_IND_TO", K::Int, "LHC_IND_TO", nullptr, nullptr, L | WP},
    {"KU_DATUM", K::Text, "KU_DATUM", nullptr, nullptr, L | WP},
    {"LHC_KOD_ID", K::Text, "LHC_KOD_ID", nullptr, nullptr, L | kPlanNoRead | WP},
    {"LHC_KOD_ID", K::Int, "LHC_KOD_ID", nullptr, nullptr, kPlanServer},
    {"LHC_ID", K::Int, "LHC_KOD_ID", nullptr, nullptr, kPlanQvt},
};
const TPlanColumn kHeaderPlots[] = {
    {"LHC_PIL", K::Int, "LHC_PIL", nullptr, nullptr, L | WP},
    {"LHC_PIL_HA", K::Float, "LHC_PIL_HA", nullptr, nullptr, L | WP},
    {"LHC_PIL_CHYB", K::Float, "LHC_PIL_CHYB", nullptr, nullptr, L | WP},
    {"PRIR_CEL", K::Int, "PRIR_CEL", nullptr, nullptr, L | WP},
    {"PRIR_HA", K::Float, "PRIR_HA", nullptr, nullptr, L | WP},
    {"PRIR_CHYB", K::Float, "PRIR_CHYB", nullptr, nullptr, L | WP},
    {"LHC_INV_ZAS_CEL", K::Int, "LHC_INV_ZAS_CEL", nullptr, nullptr, L | WP},
    {"LHC_INV_ZAS_HA", K::Float, "LHC_INV_ZAS_HA", nullptr, nullptr, L | WP},
    {"LHC_INV_ZAS_CHYB", K::Float, "LHC_INV_ZAS_CHYB", nullptr, nullptr, L | WP},
    {"PLOCHA_PIL", K::Float, "PLOCHA_PIL", nullptr, nullptr, L | WP},
};

// ---- compartments to stands -----------------------------------------------------------------

const TPlanColumn kOddeleni[] = {
    {"ODD", K::Int, "ODD", "ODD_br", "ODD",
        kPlanW | kPlanKey | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
};

const TPlanColumn kDilec[] = {
    {"DIL", K::Text, "DIL", "DIL_br", "DIL",
        kPlanW | kPlanKey | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
};

const TPlanColumn kPorost[] = {
    {"MAJ_KOD", K::Text, "MAJ_KOD", "MAJ_KOD_br", "MAJ_KOD",
        kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"MAJ_DRUH", K::Int, "MAJ_DRUH", "MAJ_DRUH_br", "MAJ_DRUH", kPlanBoth | kPlan97 | kPlanFst | kPlan160},
    {"POR", K::Text, "POR", "POR_br", "POR",
        kPlanW | kPlanKey | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"PAS_OHR", K::Text, "PAS_OHR", "PAS_OHR_br", "PAS_OHR",
        kPlanR | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"LES_OBL", K::Text, "LES_OBL", "LES_OBL_br", "LES_OBL",
        kPlanW | kPlanR | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst},
    {"LES_PODOBL", K::Text, "LES_PODOBL", "LES_PODOBL_br", "LES_PODOBL", kPlanW | kPlanR, "CHAR(4)"},
    {"KAT_SPEC", K::Int, "KAT_SPEC", "KAT_SPEC_br", "KAT_SPEC", kPlanBoth | kPlan97 | kPlanFst},
    // The stand's category, kind of use and terrain group as the LHP 160
    // line gives them.
    {"KATEG_ST", K::Text, "KATEG_ST", nullptr, nullptr, kPlan160},
    {"DRUH_UZIV_ST", K::Int, "DRUH_UZIV_ST", nullptr, nullptr, kPlan160},
    {"TER_SK_POR_ST", K::Text, "TER_SK_POR_ST", nullptr, nullptr, kPlan160},
    // Read, it makes the stand's first special status; written with every
    // blank removed.
    {"ZVL_STATUS", K::Text, "ZVL_STATUT", "ZVL_STATUT_br", "ZVL_STATUT",
        kPlanW | kPlanR | kPlanNoBlanksOnWrite | kPlanBoth | kPlan97},
    // The exchange files name the column as the property.
    {"ZVL_STATUT", K::Text, "ZVL_STATUT", nullptr, nullptr, kPlanFst | kPlanW | kPlanIfPresent},
    // The 1998 set keeps the note in lines of a table of its own (POR_POZN).
    {"POR_TEXT", K::Text, "POR_TEXT", "POR_TEXT_br", "POR_TEXT",
        L | kPlanServer | kPlanQvt | kPlanFst | kPlan160},
    // The history of the stand and the state's survey columns of the
    // server plan databases.
    {"HIST_ROZD", K::Text, "HIST_ROZD", nullptr, nullptr, kPlanServer | kPlanQvt},
    {"HIST_LHPOD", K::Text, "HIST_LHPOD", nullptr, nullptr, kPlanServer | kPlanQvt},
    {"HIST_LHC", K::Int, "HIST_LHC", nullptr, nullptr, kPlanServer},
    {"HIST_LHC", K::Digits, "HIST_LHC", nullptr, nullptr, kPlanQvt},
    {"KATEG_ST", K::Text, "KATEG_ST", nullptr, nullptr, kPlanServer},
    {"DRUH_UZIV_ST", K::Int, "DRUH_UZIV_ST", nullptr, nullptr, kPlanServer},
    {"TER_SK_POR_ST", K::Text, "TER_SK_POR_ST", nullptr, nullptr, kPlanServer},
    {"Vyb_Les", K::Text, "Vyb_Les", nullptr, nullptr, P | kPlanVrm, "CHAR(1)"},
    {"BezPrir", K::Int, "BezPrir", nullptr, nullptr, P | kPlanVrm, "INTEGER"},
    {"Vyb_Les", K::Text, "Vyb_Les", "Vyb_Les_br", "Vyb_Les", L | kPlanVrm | kPlanMorvel},
    {"BezPrir", K::Int, "BezPrir", "BezPrir_br", "BezPrir", L | kPlanVrm | kPlanMorvel},
    {"HOS", K::Text, "HOS", "HOS_br", "HOS", L | kPlanVrm | kPlanMorvel},
    // Written from the ORG_UROVEN of the first, second and third element of
    // Org_UrovenMn, each only when that element exists (its twin always).
    {"ORG_UROVEN1", K::TextReadInt, "ORG_UROVEN1", "ORG_UROVEN1_br", "ORG_UROVEN1",
        kPlanW | kPlanSpecialWrite | kPlanBoth | kPlan160},
    {"OR_UR1_KOD", K::Text, "ORG_UROVEN1", nullptr, nullptr, kPlanW | kPlanServer},
    {"ORG_UR1", K::Text, "ORG_UROVEN1", nullptr, nullptr, kPlanW | kPlanQvt},
    {"ORG_UROVEN2", K::TextReadInt, "ORG_UROVEN2", "ORG_UROVEN2_br", "ORG_UROVEN2",
        kPlanW | kPlanSpecialWrite | kPlanBoth | kPlan160},
    {"OR_UR2_KOD", K::Text, "ORG_UROVEN2", nullptr, nullptr, kPlanW | kPlanServer},
    {"ORG_UR2", K::Text, "ORG_UROVEN2", nullptr, nullptr, kPlanW | kPlanQvt},
    {"ORG_UROVEN3", K::TextReadInt, "ORG_UROVEN3", "ORG_UROVEN3_br", "ORG_UROVEN3",
        kPlanW | kPlanSpecialWrite},
    {"OR_UR3_KOD", K::Text, "ORG_UROVEN3", nullptr, nullptr, kPlanW | kPlanServer},
    {"ORG_UR3", K::Text, "ORG_UROVEN3", nullptr, nullptr, kPlanW | kPlanQvt},
    {"SDR_POR", K::Text, "SDR_POR", "SDR_POR_br", "SDR_POR",
        kPlanBoth | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"DRUH_POZ", K::Text, "DRUH_POZ", "DRUH_POZ_br", "DRUH_POZ", kPlanBoth | kPlan97 | kPlan160},
    {"OLH", K::Text, "OLH_98", "OLH_br", "OLH",
        kPlanW | kPlanR | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst},
    {"ZONACE", K::Text, "ZONACE", nullptr, nullptr, kPlanPark, "CHAR(3)"},
    {"CISLO_ZONY", K::Int, "CISLO_ZONY", nullptr, nullptr, kPlanPark, "INTEGER"},
    // Written only: KATEGORIEint of the stand's overlap categories.
    {"KATEGORIE", K::Int, nullptr, "KATEGORIE_br", "KATEGORIE", kPlanNoRead | kPlanSpecialWrite},
    {nullptr, K::Int, nullptr, "KTG_STR_br", "KTG_STR"},
};

const TPlanColumn kPrekryv[] = {
    {"KTG_STR", K::Text, "KATEGORIE", "KTG_STR_br", "KATEGORIE",
        kPlanKey | kPlanNoTwinRead | kPlanTwinWriteIfPresent | kPlanBoth | kPlan97 | kPlan160},
    // The exchange files' stand column of several categories, one row each.
    {"KATEGORIE", K::Text, "KATEGORIE", nullptr, nullptr, kPlanKey | kPlanServer | kPlanQvt | kPlanFst},
    // The enterprise's row gives its stand's KAT_SPEC (the digits of the
    // text, read in code); its PORADI is the row's ID.
    {"KAT_SPEC", K::Digits, nullptr, nullptr, nullptr, kPlanQvt | kPlanSpecial},
};

// IZVL_STAT: the digits of the status as an integer, when the column exists.
const TPlanColumn kZvlSt[] = {
    {"ZVL_STATUT", K::Text, "ZVL_STATUT", "ZVL_STATUT_br", "ZVL_STATUT",
        kPlanW | kPlanR | kPlanKey | kPlanTwinWriteIfPresent | kPlanBoth | kPlanQvt},
    {"IZVL_STAT", K::Int, "ZVL_STATUT", nullptr, nullptr, kPlanIfPresent | kPlanNoRead | kPlanSpecialWrite},
};

// ---- stand groups ----------------------------------------------------------------------------

const TPlanColumn kSkupina[] = {
    // The enterprise reader keeps the text read in PSK_Nactene and derives
    // the group's PSK from its storeys once they are read.
    {"PSK", K::Text, "PSK", "PSK_br", "PSK",
        kPlanW | kPlanKey | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    // The stored office code of the 1998 set; repaired on reading
    // (OfficeCodeNeedsRepair98). SQLite stores the office as it is.
    {"LES_URAD", K::Int, "LLES_URAD", "LES_URAD_br", "LES_URAD", P | kPlanOffice | kPlanSpecial},
    {"LES_URAD", K::Int, "LES_URAD", "LES_URAD_br", "LES_URAD", L | kPlan97},
    // The exchange files' office, through the write routine.
    {"LES_URAD", K::Int, "LES_URAD", nullptr, nullptr, kPlanW | kPlanServer | kPlanQvt | kPlanFst},
    {"KU_KOD", K::Int, "KU_KOD", "KU_KOD_br", "KU_KOD",
        kPlanW | kPlanR | kPlanBoth | kPlanQvt | kPlan97 | kPlanFst},
    {"PRIB_VZD", K::Int, "PRIB_VZD", "PRIB_VZD_br", "PRIB_VZD",
        kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    // Written here, read with the areal columns (SQLite: both there).
    {"CIL_HS", K::Int, "CIL_HS", "CIL_HS_br", "CIL_HS",
        P | kPlanIfPresent | kPlanTwinIfPresent | kPlanNoRead | kPlanNoTwinRead, "INTEGER"},
    {"HOSP_TVAR", K::Text, "HOSP_TVAR", "HOSP_TVAR_br", "HOSP_TVAR", kPlanBoth | kPlan97},
    // "0" (blanks removed) reads as empty; written as its digits, "0" when none.
    {"TER_TYP", K::Text, "TER_TYP", "TER_TYP_br", "TER_TYP",
        kPlanDigitsOnWrite | kPlanSpecial | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst
            | kPlan160},
    {"Terenni_skupina", K::Text, "Terenni_skupina", "Terenni_skupina_br", "Terenni_skupina",
        kPlanBoth | kPlan97 | kPlan160},
    {"Uzivatel", K::Int, "Uzivatel", "Uzivatel_br", "Uzivatel", kPlanBoth | kPlan97},
    {"HOSP_ZP", K::Int, "HOSP_ZP", "HOSP_ZP_br", "HOSP_ZP", kPlanBoth | kPlan97 | kPlanFst},
    {"HOSP_ZP", K::Digits, "HOSP_ZP", nullptr, nullptr, kPlanQvt},
    // Written from the area; its twin is read into PSK_P and PSK_P_TAX.
    {"PSK_P", K::Float, "PSK_P", "PSK_P_br", "PSK_P",
        kPlanW | kPlanR6 | kPlanR | kPlanBoth | kPlanServer | kPlanQvt | kPlanFst | kPlan160, nullptr,
        "Plocha", "PSK_P_TAX"},
    // The older set reads its areas as stored, not rounded.
    {"PSK_P", K::Float, "PSK_P", nullptr, nullptr, kPlanW | kPlan97},
    {nullptr, K::Int, nullptr, "PSK_P_br", "PSK_P_TAX", kPlanNoTwinWrite},
    {"PSK_P0", K::Float, "PSK_P0", "PSK_P0_br", "PSK_P0",
        kPlanR6 | kPlanRound2 | kPlanBoth | kPlanServer | kPlanQvt | kPlanFst | kPlan160},
    {"PSK_P0", K::Float, "PSK_P0", nullptr, nullptr, kPlan97},
    {"PSK_V", K::Float, "PSK_V", "PSK_V_br", "PSK_V",
        kPlanR6 | kPlanBoth | kPlanServer | kPlanQvt | kPlanFst | kPlan160},
    {"PSK_V", K::Float, "PSK_V", nullptr, nullptr, kPlan97},
    {"KVAL_P", K::Int, "KVAL_P", "KVAL_P_br", "KVAL_P", kPlanBoth | kPlanServer | kPlan97},
    // The exchange files' quality: its digits.
    {"KVAL_P", K::Digits, "KVAL_P", nullptr, nullptr, kPlanQvt | kPlanFst},
    {"POT_VLAST", K::Int, "POT_VLAST", "POT_VLAST_br", "POT_VLAST", kPlanBoth | kPlan97},
    {"SKUPPARC", K::Text, "SKUPPARC", "SKUPPARC_br", "SKUPPARC", kPlanBoth | kPlan97},
    {"KAT_PAR_KOD", K::Int, "KAT_PAR_KOD", nullptr, nullptr, kPlanFst | kPlanIfPresent},
    {"DAN", K::Text, "DAN", "DAN_br", "DAN", kPlanW | kPlanBoth | kPlan97 | kPlanFst},
    {"TXTNEPIS", K::Text, "TxtNepis", "TXTNEPIS_br", "TxtNepis", 0, "CHAR(255)"},
    {"PocCasti", K::Int, "PocetCasti", nullptr, nullptr, 0, "INTEGER"},
    // The 1998 set keeps the note in lines of a table of its own (PS_POZN).
    {"PSK_TEXT", K::Text, "PSK_TEXT", "PSK_TEXT_br", "PSK_TEXT", L | kPlanServer | kPlanQvt | kPlanFst},
    {"StareOzn", K::Text, "StareOzn", "StareOzn_br", "StareOzn", kPlanIfPresent | kPlanTwinIfPresent,
        "CHAR(25)"},
    {"CISLO_TEL", K::Text, "CISLO_TEL_XML", nullptr, nullptr, kPlanW | kPlanR | kPlanIfPresent, "CHAR(80)"},
    {"Face", K::Text, "Face", nullptr, nullptr, kPlanTalvo | kPlanIfPresent, "CHAR(1)"},
    {"BotanLok", K::Text, "BotanLok", nullptr, nullptr, kPlanTalvo | kPlanIfPresent, "CHAR(10)"},
    {"ZoolLok", K::Text, "ZoolLok", nullptr, nullptr, kPlanTalvo | kPlanIfPresent, "CHAR(10)"},
    {"StupPrir", K::Text, "StupPrir", nullptr, nullptr, kPlanTalvo | kPlanIfPresent, "CHAR(3)"},
    {"TypManag", K::Text, "TypManag", nullptr, nullptr, kPlanTalvo | kPlanArdvel | kPlanIfPresent,
        "CHAR(12)"},
    {"KodLokDruh", K::Text, "KodLokDruh", nullptr, nullptr,
        P | kPlanPark | kPlanEditionWriteOnly | kPlanIfPresent, "CHAR(10)"},
    {"KodLokDruh", K::Text, "KodLokDruh", nullptr, nullptr, L | kPlanMorvel | kPlanIfPresent},
    // SQLite keeps the group's STR_VRS on its own row too (the storey row
    // has it in both formats).
    {"STR_VRS", K::Text, "STR_VRS", nullptr, nullptr, L | kPlanMorvel | kPlanIfPresent},
    {"STP", K::Text, "STP", nullptr, nullptr, P | kPlanPark | kPlanNoRead | kPlanR, "CHAR(3)"},
    {"DIL_PLO", K::Text, "DIL_PLO", nullptr, nullptr, kPlanPark | kPlanIfPresent, "CHAR(3)"},
    {"ST_PR", K::Text, "ST_PR", nullptr, nullptr, kPlanPark | kPlanIfPresent, "CHAR(4)"},
    {"SP_MNG", K::Text, "SP_MNG", nullptr, nullptr, kPlanPark | kPlanIfPresent, "CHAR(4)"},
    {"NPN_Z_CIS", K::Text, "NPN_Z_CIS", nullptr, nullptr, kPlanPark | kPlanIfPresent, "CHAR(5)"},
};

// ---- the areal columns -----------------------------------------------------------------------
// Each only when the table has it (1998) or as the SQLite tables have them.
// LVS is read and written for all four kinds; the forest-type columns belong to stand
// groups, barren land and other land; the protection codes to all four when
// the table has EVL_KOD (their twins when it has EVL_KOD_br).
#define DX_PROTECTION                                                                                        \
    {"EVL_KOD", K::Text, "EVL_KOD", "EVL_KOD_br", "EVL_KOD", kPlanW | kPlanR | kPlanProtection, "CHAR(25)"}, \
        {"NPP_KOD", K::Text, "NPP_KOD", "NPP_KOD_br", "NPP_KOD", kPlanW | kPlanR | kPlanProtection,          \
            "CHAR(25)"},                                                                                     \
        {"NPR_KOD", K::Text, "NPR_KOD", "NPR_KOD_br", "NPR_KOD", kPlanW | kPlanR | kPlanProtection,          \
            "CHAR(25)"},                                                                                     \
        {"PO_KOD", K::Int, "PO_KOD", "PO_KOD_br", "PO_KOD", kPlanProtection, "INTEGER"},                     \
        {"CHKO_KOD", K::Int, "CHKO_KOD", "CHKO_KOD_br", "CHKO_KOD", kPlanProtection, "INTEGER"},             \
        {"CHKO_Z_KOD", K::Int, "CHKO_Z_KOD", "CHKO_Z_KOD_br", "CHKO_Z_KOD", kPlanProtection, "INTEGER"},     \
        {"NP_KOD", K::Int, "NP_KOD", "NP_KOD_br", "NP_KOD", kPlanProtection, "INTEGER"},                     \
        {"NP_Z_KOD", K::Int, "NP_Z_KOD1", "NP_Z_KOD_br", "NP_Z_KOD1", kPlanProtection,                       \
            "INTEGER"}, /* written from its read routine (the derived zone),                                 \
                        only when that is not empty */                                                       \
        {"NP_Z_KOD_2020", K::Text, "NP_Z_KOD_2020", "NP_Z_KOD_2020_br", "NP_Z_KOD_2020",                     \
            kPlanProtection | kPlanIfPresent | kPlanTwinIfPresent | kPlanR | kPlanSpecialWrite, "CHAR(3)"},  \
        {"PP_KOD", K::Int, "PP_KOD", "PP_KOD_br", "PP_KOD", kPlanProtection, "INTEGER"},                     \
        {"PR_KOD", K::Int, "PR_KOD", "PR_KOD_br", "PR_KOD", kPlanProtection, "INTEGER"},                     \
        {"SCHU_KOD", K::Int, "SCHU_KOD", "SCHU_KOD_br", "SCHU_KOD", kPlanProtection, "INTEGER"},             \
    {                                                                                                        \
        "MNG_REZIM", K::Text, "MNG_REZIM", "MNG_REZIM_br", "MNG_REZIM",                                      \
            kPlanProtection | kPlanIfPresent | kPlanTwinIfPresent, "CHAR(4)"                                 \
    }

// The target set of SQLite: CIL_HS and CHS (the newer column, which wins
// when it holds a value); both twins are written from the key of CIL_HS.
#define DX_TARGET_LITE(KEY, READTWIN)                                                                        \
    {"CIL_HS", K::Int, "CIL_HS", "CIL_HS_br", KEY, L | kPlanIfPresent | kPlanTwinIfPresent | READTWIN},      \
    {                                                                                                        \
        "CHS", K::Int, "CIL_HS", "CHS_br", KEY,                                                              \
            L | kPlanIfPresent | kPlanIfValue | kPlanTwinIfPresent | READTWIN                                \
    }

const TPlanColumn kArealPS[] = {
    {"LVS", K::Digits, "LVS", "LVS_br", "LVS", P | kPlanIfPresent | kPlanTwinIfPresent, "INTEGER"},
    {"LVS", K::Int, "LVS", "LVS_br", "LVS", L | kPlanIfPresent | kPlanTwinIfPresent},
    {"LT", K::Text, "LT", "LT_br", "LT",
        kPlanW | kPlanIfPresent | kPlanTwinIfPresent | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst
            | kPlan160,
        "CHAR(5)"},
    {"SLT", K::Text, "SLT", "SLT_br", "SLT",
        kPlanR | kPlanIfPresent | kPlanTwinIfPresent | kPlanBoth | kPlanServer | kPlanQvt | kPlan97
            | kPlanFst,
        "CHAR(3)"},
    {"PLT", K::Text, "PLT", "PLT_br", "PLT", kPlanIfPresent | kPlanTwinIfPresent, "CHAR(5)"},
    // 1998: written with the group's own columns.
    {"CIL_HS", K::Int, "CIL_HS", "CIL_HS_br", "CIL_HS",
        P | kPlanIfPresent | kPlanTwinIfPresent | kPlanNoWrite | kPlanNoTwinWrite, "INTEGER"},
    DX_TARGET_LITE("CIL_HS", kPlanNoTwinRead),
    DX_PROTECTION,
};

// Barren land and other land: the plain keys and the keys of their kind
// share the twins; the kind's keys are written (and, in the 1998 set, read
// last, so theirs are stored).
#define DX_LAND_TYPE(SUFFIX)                                                                                 \
    {"LVS", K::Digits, "LVS", "LVS_br", "LVS", P | kPlanIfPresent | kPlanTwinIfPresent, "INTEGER", nullptr,  \
        "LVS_" SUFFIX},                                                                                      \
        {"LVS", K::Int, "LVS", "LVS_br", "LVS", L | kPlanIfPresent | kPlanTwinIfPresent, nullptr, nullptr,   \
            "LVS_" SUFFIX},                                                                                  \
        {nullptr, K::Int, nullptr, "LVS_br", "LVS_" SUFFIX, kPlanTwinIfPresent | kPlanNoTwinWrite},          \
        {"LT", K::Text, "LT", "LT_br", "LT", kPlanW | kPlanIfPresent | kPlanTwinIfPresent, "CHAR(5)",        \
            nullptr, "LT_" SUFFIX},                                                                          \
        {nullptr, K::Int, nullptr, "LT_br", "LT_" SUFFIX, kPlanTwinIfPresent | kPlanNoTwinWrite},            \
        {"SLT", K::Text, "SLT", "SLT_br", "SLT_" SUFFIX, P | kPlanR | kPlanIfPresent | kPlanTwinIfPresent,   \
            "CHAR(3)", nullptr, "SLT"},                                                                      \
        {"SLT", K::Text, "SLT", "SLT_br", "SLT_" SUFFIX, L | kPlanR | kPlanIfPresent | kPlanTwinIfPresent},  \
        {"PLT", K::Text, "PLT", "PLT_br", "PLT", kPlanIfPresent | kPlanTwinIfPresent, "CHAR(5)", nullptr,    \
            "PLT_" SUFFIX},                                                                                  \
        {nullptr, K::Int, nullptr, "PLT_br", "PLT_" SUFFIX, kPlanTwinIfPresent | kPlanNoTwinWrite},          \
        {"CIL_HS", K::Int, "CIL_HS", "CIL_HS_br", "CIL_HS_" SUFFIX, P | kPlanIfPresent | kPlanTwinIfPresent, \
            "INTEGER"},                                                                                      \
        DX_TARGET_LITE("CIL_HS_" SUFFIX, 0)

const TPlanColumn kArealBZL[] = {DX_LAND_TYPE("BZL"), DX_PROTECTION};
const TPlanColumn kArealJP[] = {DX_LAND_TYPE("JP"), DX_PROTECTION};
const TPlanColumn kArealOST[] = {
    {"LVS", K::Digits, "LVS", nullptr, nullptr, P | kPlanIfPresent, "INTEGER"},
    {"LVS", K::Int, "LVS", "LVS_br", "LVS", L | kPlanIfPresent | kPlanTwinIfPresent},
    DX_PROTECTION,
};

// ---- barren land, other land and other areas -------------------------------------------------
// The older set reads the areas as stored, not rounded, and keeps the kind
// of use in Vyuziti (read only when the table has it).
// MAJ_KOD and MAJ_DRUH are written from the owning stand's (their read
// routines) and their twins from the kind's own keys; on reading,
// MAJ_KODtransf and MAJ_DRUHtransf take the stand's values. The 1998 set
// stores the office code in its own form (kPlanOffice), SQLite as it is.
#define DX_LAND_HEAD(SUFFIX)                                                                                 \
    {"MAJ_KOD", K::Text, "MAJ_KOD", "MAJ_KOD_br", "MAJ_KOD_" SUFFIX, kPlanNoRead | kPlanR},                  \
        {"MAJ_DRUH", K::Int, "MAJ_DRUH", "MAJ_DRUH_br", "MAJ_DRUH_" SUFFIX, kPlanNoRead | kPlanR},           \
        {"KU_KOD", K::Int, "KU_KOD", "KU_KOD_br", "KU_KOD_" SUFFIX,                                          \
            kPlanW | kPlanR | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst},                      \
        {"LES_URAD", K::Int, "LLES_URAD", "LES_URAD_br", "LES_URAD_" SUFFIX,                                 \
            P | kPlanOffice | kPlanSpecial},                                                                 \
    {                                                                                                        \
        "LES_URAD", K::Int, "LES_URAD", "LES_URAD_br", "LES_URAD_" SUFFIX, L | kPlan97                       \
    }
#define DX_LAND_AREAS(PFX)                                                                                   \
    {PFX "_P0", K::Float, PFX "_P0", PFX "_P0_br", PFX "_P0",                                                \
        kPlanR6 | kPlanBoth | kPlanServer | kPlanQvt | kPlanFst},                                            \
        {PFX "_P0", K::Float, PFX "_P0", nullptr, nullptr, kPlan97},                                         \
        {PFX "_P", K::Float, PFX "_P", PFX "_P_br", PFX "_P_st",                                             \
            kPlanR6 | kPlanR | kPlanBoth | kPlanServer | kPlanQvt | kPlanFst, nullptr, "Plocha"},            \
        {PFX "_P", K::Float, PFX "_P", nullptr, nullptr, kPlan97},                                           \
        {PFX "_V", K::Float, PFX "_V", PFX "_V_br", PFX "_V_st",                                             \
            kPlanR6 | kPlanBoth | kPlanServer | kPlanQvt | kPlanFst},                                        \
    {                                                                                                        \
        PFX "_V", K::Float, PFX "_V", nullptr, nullptr, kPlan97                                              \
    }

const TPlanColumn kBezlesi[] = {
    {"BZL", K::Int, "BZL", "BZL_br", "BZL",
        kPlanW | kPlanKey | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst},
    DX_LAND_HEAD("BZL"),
    // The exchange files' office, through the write routine.
    {"LES_URAD", K::Int, "LES_URAD", nullptr, nullptr, kPlanFst | kPlanW},
    {"LES_URAD", K::Digits, "LES_URAD", nullptr, nullptr, kPlanW | kPlanQvt},
    DX_LAND_AREAS("BZL"),
    {"KVAL_P", K::Int, "KVAL_P_BZL|KVAL_P", "KVAL_P_br", "KVAL_P_BZL", kPlanBoth | kPlanServer | kPlan97},
    // The exchange files' quality: its digits.
    {"KVAL_P", K::Digits, "KVAL_P_BZL|KVAL_P", nullptr, nullptr, kPlanQvt | kPlanFst},
    {"KAT_PAR_KOD", K::Int, "KAT_PAR_KOD", nullptr, nullptr, kPlanFst | kPlanIfPresent},
    {"BZL_VYUZ", K::Text, "BZL_VYUZ", "BZL_VYUZ_br", "BZL_VYUZ",
        kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst},
    {"POT_VLAST", K::Int, "POT_VLAST_BZL|POT_VLAST", "POT_VLAST_br", "POT_VLAST_BZL", kPlanBoth | kPlan97},
    {"SKUPPARC", K::Text, "SKUPPARC_BZL|SKUPPARC", "SKUPPARC_br", "SKUPPARC_BZL", kPlanBoth | kPlan97},
    {"BZL_DRUH", K::Text, "BZL_DRUH", "BZL_DRUH_br", "BZL_DRUH",
        kPlanBoth | kPlanServer | kPlanQvt | kPlanFst},
    {"Vyuziti", K::Text, "BZL_DRUH", nullptr, nullptr, kPlanIfPresent | kPlan97},
    {"INV_CIS", K::Text, "INV_CIS_BZL|INV_CIS", "INV_CIS_BR", "INV_CIS_BZL", 0, "CHAR(6)"},
    {"CISLO_TEL", K::Text, "CISLO_TEL_Lom", nullptr, nullptr, kPlanW | kPlanR | kPlanIfPresent, "CHAR(80)"},
};

const TPlanColumn kJinyPozemek[] = {
    {"JP", K::Int, "JP", "JP_br", "JP",
        kPlanW | kPlanKey | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst},
    {"JP_PUPFL", K::Text, "JP_PUPFL", "JP_PUPFL_br", "JP_PUPFL", kPlanBoth | kPlan97 | kPlanFst},
    DX_LAND_HEAD("JP"),
    // The exchange files' office, through the write routine.
    {"LES_URAD", K::Int, "LES_URAD", nullptr, nullptr, kPlanW | kPlanServer | kPlanQvt | kPlanFst},
    DX_LAND_AREAS("JP"),
    {"KVAL_P", K::Int, "KVAL_P_JP|KVAL_P", "KVAL_P_br", "KVAL_P_JP",
        kPlanBoth | kPlanServer | kPlanQvt | kPlan97},
    // The exchange files' quality: its digits.
    {"KVAL_P", K::Digits, "KVAL_P_JP|KVAL_P", nullptr, nullptr, kPlanFst},
    {"KAT_PAR_KOD", K::Int, "KAT_PAR_KOD", nullptr, nullptr, kPlanFst | kPlanIfPresent},
    {"DRUH_POZ", K::Text, "DRUH_POZ_JP|DRUH_POZ", "DRUH_POZ_br", "DRUH_POZ_JP",
        kPlanDigitsOnWrite | kPlanBoth | kPlanServer | kPlan97 | kPlanFst},
    {"JP_VYUZ", K::Text, "JP_VYUZ", "JP_VYUZ_br", "JP_VYUZ",
        kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst},
    {"POT_VLAST", K::Int, "POT_VLAST_JP|POT_VLAST", "POT_VLAST_br", "POT_VLAST_JP", kPlanBoth | kPlan97},
    {"SKUPPARC", K::Text, "SKUPPARC_JP|SKUPPARC", "SKUPPARC_br", "SKUPPARC_JP", kPlanBoth | kPlan97},
    {"JP_DRUH", K::Text, "JP_DRUH", "JP_DRUH_br", "JP_DRUH", kPlanBoth | kPlanServer | kPlanQvt | kPlanFst},
    {"Vyuziti", K::Text, "JP_DRUH", nullptr, nullptr, kPlanIfPresent | kPlan97},
    {"INV_CIS", K::Text, "INV_CIS_JP|INV_CIS", "INV_CIS_BR", "INV_CIS_JP", 0, "CHAR(6)"},
    {"CISLO_TEL", K::Text, "CISLO_TEL_Lom", nullptr, nullptr, kPlanW | kPlanR | kPlanIfPresent, "CHAR(80)"},
};

const TPlanColumn kOstatni[] = {
    {"OST", K::Int, "OST", "OST_br", "OST", kPlanW | kPlanKey | kPlanBoth | kPlan97},
    DX_LAND_HEAD("OST"),
    DX_LAND_AREAS("OST"),
    {"KVAL_P", K::Int, "KVAL_P_OST|KVAL_P", "KVAL_P_br", "KVAL_P_OST", kPlanBoth | kPlan97},
    {"DRUH_POZ", K::Text, "DRUH_POZ_OST|DRUH_POZ", "DRUH_POZ_br", "DRUH_POZ_OST", kPlanBoth | kPlan97},
    {"OST_VYUZ", K::Text, "OST_VYUZ", "OST_VYUZ_br", "OST_VYUZ", kPlanBoth | kPlan97},
    {"POT_VLAST", K::Int, "POT_VLAST_OST|POT_VLAST", "POT_VLAST_br", "POT_VLAST_OST", kPlanBoth | kPlan97},
    {"SKUPPARC", K::Text, "SKUPPARC_OST|SKUPPARC", "SKUPPARC_br", "SKUPPARC_OST", kPlanBoth | kPlan97},
    {"VYUZITI", K::Text, "OP_DRUH", "VYUZITI_br", "OP_DRUH"},
    {"Vyuziti", K::Text, "OP_DRUH", nullptr, nullptr, kPlanIfPresent | kPlan97},
    {"INV_CIS", K::Text, "INV_CIS_OST|INV_CIS", "INV_CIS_BR", "INV_CIS_OST", 0, "CHAR(6)"},
    {"CISLO_TEL", K::Text, "CISLO_TEL_Lom", nullptr, nullptr, kPlanW | kPlanR | kPlanIfPresent, "CHAR(80)"},
};

#undef DX_PROTECTION
#undef DX_TARGET_LITE
#undef DX_LAND_TYPE
#undef DX_LAND_HEAD
#undef DX_LAND_AREAS

// ---- storeys and below -----------------------------------------------------------------------

const TPlanColumn kEtaz[] = {
    // The enterprise reader keeps the mark read in ETAZ_nactene; the
    // storey's ETAZ is the mark with a leading zero as a blank ("01": " 1 ").
    {"ETAZ", K::Text, "ETAZ", "ETAZ_br", "ETAZ",
        kPlanW | kPlanKey | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"HS", K::Text, "HS", "HS_br", "HS",
        kPlanR | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"ETAZ_PP", K::Float, "ETAZ_PP", "ETAZ_PP_br", "ETAZ_PP",
        kPlanR6 | kPlanBoth | kPlanServer | kPlanQvt | kPlanFst | kPlan160},
    // The older set reads the storey's shares as stored, not rounded.
    {"ETAZ_PP", K::Float, "ETAZ_PP", nullptr, nullptr, kPlan97},
    {"ETAZ_PS", K::Float, "ETAZ_PS", "ETAZ_PS_br", "ETAZ_PS",
        kPlanR6 | kPlanBoth | kPlanServer | kPlanQvt | kPlanFst | kPlan160},
    {"ETAZ_PS", K::Float, "ETAZ_PS", nullptr, nullptr, kPlan97},
    // Its absence marks the 1998 set's 2010 layout; a SQLite table may lack
    // it.
    {"PODIL_ET", K::Int, "PODIL_ET", "PODIL_ET_br", "PODIL_ET", kPlanLayout2011 | WP},
    {"OBMYTI", K::Int, "OBMYTI", "OBMYTI_br", "OBMYTI",
        kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"OBN_DOBA", K::Int, "OBN_DOBA", "OBN_DOBA_br", "OBN_DOBA",
        kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"POC_OBNOVY", K::Int, "POC_OBNOVY", "POC_OBNOVY_br", "POC_OBNOVY", kPlanBoth | kPlan97 | kPlanFst},
    {"VEK", K::Int, "VEK", "VEK_br", "VEK",
        kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    // The regeneration-felling percentage the storey computes from its age,
    // rotation and regeneration period: written only. Its twin is written
    // (unmarked).
    {"PROC_HS", K::Int, "PROC_HS", "PROC_HS_br", "PROC_HS", kPlanNoRead | kPlanNoTwinRead, "INTEGER"},
    {"ZAKM_ET", K::Int, "ZAKM", "ZAKM_ET_br", "ZAKM", P | kPlanLayout2011},
    {"ZAKM", K::Int, "ZAKM", "ZAKM_br", "ZAKM", P | kPlanLayout2010},
    // SQLite has both; it reads ZAKM, which therefore must be there.
    {"ZAKM", K::Int, "ZAKM", "ZAKM_br", "ZAKM", L | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"ZAKM_ET", K::Int, "ZAKM", "ZAKM_ET_br", "ZAKM", L | kPlanNoRead | kPlanNoTwinRead | WP},
    {"Metoda_zjisteni_zasoby", K::Int, "M_Z_ZASOBY", "Metoda_zjisteni_zasoby_br", "M_Z_ZASOBY",
        kPlanBoth | kPlan97 | kPlan160},
    // The felling conditions, terrain type and urgency as the LHP 160 line
    // gives them.
    {"ZP_TEZ_ST", K::Int, "ZP_TEZ_ST", nullptr, nullptr, kPlan160},
    {"TER_TYP_ST", K::Int, "TER_TYP_ST", nullptr, nullptr, kPlan160},
    {"NALEH_ST", K::Int, "NALEH_ST", nullptr, nullptr, kPlan160},
    {"M_Z_ZASOBY", K::Int, "M_Z_ZASOBY", nullptr, nullptr, kPlanQvt | kPlanFst | kPlanIfPresent},
    {"M_TEZ_PROC", K::Int, "M_TEZ_PROC", nullptr, nullptr, kPlanFst | kPlanIfPresent},
    {"KVAL_HS", K::Int, "KVAL_HS", "KVAL_HS_br", "KVAL_HS", 0, "INTEGER"},
    // Two digits (StockYearFromStored); no year is an empty value.
    {"Rok_zjisteni_zasoby", K::Int, "Rok_zjisteni_zasoby", "Rok_zjisteni_zasoby_br", "Rok_zjisteni_zasoby",
        kPlanSpecial | kPlanStockYear},
    // The older set: the year as stored.
    {"Rok_zjisteni_zasoby", K::Int, "Rok_zjisteni_zasoby", nullptr, nullptr, kPlan97},
    // Read as text into MZDs (an empty text clears it), written from it
    // (empty for the unfilled -1).
    {"MZD", K::Text, "MZDs", "MZD_br", "MZDs",
        kPlanW | kPlanR | kPlanSpecial | kPlanBoth | kPlan97 | kPlanFst},
    {"HOSP_TV", K::Text, "HOSP_TV", "HOSP_TV_br", "HOSP_TV",
        kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"ODVOZ_TEZ", K::Text, "ODVOZ_TEZ", nullptr, nullptr, kPlanFst | kPlanIfPresent},
    {"EtVedle", K::Text, "EtVedle", "EtVedle_br", "EtVedle", kPlanW | kPlanLayout2011, "CHAR(1)"},
    {"OMEZ_TEZ", K::Int, "OMEZ_TEZ", "OMEZ_TEZ_br", "OMEZ_TEZ", P | kPlanIfPresent | kPlanTwinIfPresent,
        "INTEGER"},
    {"OMEZ_TEZ", K::Int, "OMEZ_TEZ", "OMEZ_TEZ_br", "OMEZ_TEZ", L},
    {"TO_ZPUSOB", K::Text, "TO_ZPUSOB", "TO_ZPUSOB_br", "TO_ZPUSOB",
        kPlanR | kPlanBoth | kPlanQvt | kPlanFst},
    {"TBH_P", K::Float, "TBH_P", "TBH_P_br", "TBH_P_TAX", kPlanIfPresent | kPlanTwinIfPresent, "FLOAT"},
    {"ProcentoTBH", K::Int, "ProcentoTBH", "ProcentoTBH_br", "ProcentoTBH",
        kPlanIfPresent | kPlanTwinIfPresent, "INTEGER"},
    // The owning stand group's STR_VRS.
    {"STR_VRS", K::Text, "STR_VRS", nullptr, nullptr,
        P | kPlanPark | kPlanIfPresent | kPlanSpecial | kPlanOfGroup, "CHAR(3)"},
    {"STR_VRS", K::Text, "STR_VRS", nullptr, nullptr,
        L | kPlanPark | kPlanMorvel | kPlanIfPresent | kPlanSpecial | kPlanOfGroup},
    // The storey's proposals: SQLite keeps them on the storey row, the 1998
    // set in NAVRH.DB rows (columns98.h).
    {"TO_DUVOD", K::Text, "TO_DUVOD", "TO_DUVOD_br", "TO_DUVOD",
        L | kPlanServer | kPlanQvt | kPlanFst | kPlan160},
    {"PRO_P", K::Float, "PRO_P", "PRO_P_br", "PRO_P", L | kPlanServer | kPlanQvt | kPlanFst | kPlan160},
    {"TV_P", K::Float, "TV_P", "TV_P_br", "TV_P_TAX", L | kPlanServer | kPlanQvt | kPlanFst | kPlan160},
    {"TO_P", K::Float, "TO_P", "TO_P_br", "TO_P_TAX", L | kPlanServer | kPlanQvt | kPlanFst | kPlan160},
    {"TO_NAL", K::Text, "TO_NAL", "TO_NAL_br", "TO_NAL", L | kPlanServer | kPlanQvt | kPlanFst | kPlan160},
    {"TV_NAL", K::Text, "TV_NAL", "TV_NAL_br", "TV_NAL", L | kPlanServer | kPlanQvt | kPlanFst | kPlan160},
    {"PRO_NAL", K::Text, "PRO_NAL", "PRO_NAL_br", "PRO_NAL",
        L | kPlanServer | kPlanQvt | kPlanFst | kPlan160},
    {"PRO_POC", K::Int, "PRO_POC", "PRO_POC_br", "PRO_POC", L | kPlanServer | kPlanQvt | kPlan160},
    // The exchange files' counts: their digits.
    {"PRO_POC", K::Digits, "PRO_POC", nullptr, nullptr, kPlanFst},
    {"TV_POC", K::Int, "TV_POC", "TV_POC_br", "TV_POC", L | kPlanServer | kPlanQvt | kPlan160},
    {"TV_POC", K::Digits, "TV_POC", nullptr, nullptr, kPlanFst},
    // The server plan databases keep the selection felling on the storey
    // row; the server plan has the state's survey columns, the enterprise
    // two felling columns of its own.
    {"TVYB_P", K::Float, "TVYB_P", nullptr, nullptr, kPlanServer | kPlanQvt | kPlanFst | kPlanIfPresent},
    {"TVYB_NAL", K::Text, "TVYB_NAL", nullptr, nullptr, kPlanServer | kPlanQvt | kPlanFst | kPlanIfPresent},
    {"ZP_TEZ_ST", K::Int, "ZP_TEZ_ST", nullptr, nullptr, kPlanServer},
    {"TER_TYP_ST", K::Int, "TER_TYP_ST", nullptr, nullptr, kPlanServer},
    {"NALEH_ST", K::Int, "NALEH_ST", nullptr, nullptr, kPlanServer},
    {"M_TEZ_PROC", K::Float, "M_TEZ_PROC", nullptr, nullptr, kPlanQvt},
    {"ODVOZ_TEZ", K::Int, "ODVOZ_TEZ", nullptr, nullptr, kPlanQvt},
    {"ZAL_DRUH", K::Text, "ZAL_DRUH", "ZAL_DRUH_br", "ZAL_DRUH", L},
    // LHP 160: the kind of the storey's last afforestation slot; a storey
    // without afforestation keeps its own.
    // The exchange files give it while the storey has no afforestation
    // rows; through the write routine.
    {"ZAL_DRUH", K::Text, "ZAL_DRUH", nullptr, nullptr, kPlanFst | kPlanW | kPlan160 | kPlanIfValue},
    {"ZAL_P", K::Float, "ZAL_P_TAX", "ZAL_P_br", "ZAL_P_TAX", L},
    // The enterprise's afforestation kind and area of the storey: written
    // through their properties once the storey's afforestation rows are
    // read (the enterprise reader).
    {"ZAL_DRUH", K::Text, nullptr, nullptr, nullptr, kPlanQvt | kPlanSpecial},
    {"ZAL_P", K::Float, nullptr, nullptr, nullptr, kPlanQvt | kPlanSpecial},
    {nullptr, K::Int, nullptr, "EKOL_HOD_br", "EKOL_HOD"},
    {nullptr, K::Int, nullptr, "ZAL_P_TAX_br", "ZAL_P_TAX"},
};

const TPlanColumn kDrevina[] = {
    {"DR_ZKR", K::Text, "DR_ZKR", "DR_ZKR_br", "DR_ZKR",
        kPlanW | kPlanR | kPlanKey | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"ZAST", K::Int, "ZAST", "ZAST_br", "ZAST", kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlan160},
    // The exchange files' share, diameter and height: their digits.
    {"ZAST", K::Digits, "ZAST", nullptr, nullptr, kPlanFst},
    {"TLOUSTKA", K::Int, "TLOUSTKA", "TLOUSTKA_br", "TLOUSTKA",
        kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlan160},
    {"TLOUSTKA", K::Digits, "TLOUSTKA", nullptr, nullptr, kPlanFst},
    {"VYSKA", K::Int, "VYSKA", "VYSKA_br", "VYSKA", kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlan160},
    {"VYSKA", K::Digits, "VYSKA", nullptr, nullptr, kPlanFst},
    {"BON_A", K::Int, "BON_A", "BON_A_br", "BON_A",
        kPlanW | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"ZAS_TAB_HA", K::Int, "ZAS_TAB_HA", "ZAS_TAB_HA_br", "ZAS_TAB_HA",
        kPlanW | kPlanR | kPlanBoth | kPlan97 | kPlan160},
    {"DR_ZAS_TAB", K::Int, "ZAS_TAB_HA", nullptr, nullptr, kPlanW | kPlanQvt | kPlanFst},
    {"DR_ZAS_HA", K::Int, "DR_ZAS_HA", "DR_ZAS_HA_br", "DR_ZAS_HA",
        kPlanW | kPlanR | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"DR_ZAS_CELK", K::Int, "DR_ZAS_CEL", "DR_ZAS_CELK_br", "DR_ZAS_CEL",
        kPlanW | kPlanR | kPlanBoth | kPlan97 | kPlan160},
    {"DR_ZAS_CEL", K::Int, "DR_ZAS_CEL", nullptr, nullptr, kPlanW | kPlanServer | kPlanQvt | kPlanFst},
    {"POCET_KMENU", K::Int, "POCET_KMENU", "POCET_KMENU_br", "POCET_KMENU", kPlanBoth | kPlan97 | kPlan160},
    {"VYCETNI_ZAKLADNA", K::Float, "VYCETNI_ZAKLADNA", "VYCETNI_ZAKLADNA_br", "VYCETNI_ZAKLADNA",
        kPlanR6 | kPlanBoth | kPlan160},
    // The older set reads its real numbers as stored, not rounded.
    {"VYCETNI_ZAKLADNA", K::Float, "VYCETNI_ZAKLADNA", nullptr, nullptr, kPlan97},
    {"GEN_KLAS", K::Text, "GEN_KLAS", "GEN_KLAS_br", "GEN_KLAS",
        kPlanR | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst},
    {"VYB_STR", K::Text, "VYB_STR", "VYB_STR_br", "VYB_STR",
        kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst},
    {"PUVOD_DR", K::Text, "DR_PUVOD", "PUVOD_DR_br", "DR_PUVOD", kPlanBoth | kPlan97},
    {"DR_PUVOD", K::Text, "DR_PUVOD", nullptr, nullptr, kPlanServer | kPlanQvt | kPlanFst},
    // "0/1" is stored as "01".
    {"IMISE", K::Text, "IMISE", "IMISE_br", "IMISE",
        kPlanW | kPlanR | kPlanSpecialWrite | kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst
            | kPlan160},
    {"PROC_SOUS", K::Int, "PROC_SOUS", "PROC_SOUS_br", "PROC_SOUS", kPlanBoth | kPlanQvt | kPlan97},
    {"PROC_SOUS", K::Digits, "PROC_SOUS", nullptr, nullptr, kPlanFst},
    {"OBJ_SOUSI", K::Int, "PROC_SOUS", nullptr, nullptr, kPlanServer},
    {"DR_KVAL", K::Text, "DR_KVAL", "DR_KVAL_br", "DR_KVAL",
        kPlanBoth | kPlanServer | kPlanQvt | kPlan97 | kPlanFst | kPlan160},
    {"BON_R", K::Int, "BON_R", "BON_R_br", "BON_R", kPlanR | kPlanBoth | kPlanServer | kPlan97 | kPlanFst},
    {"BON_R", K::Digits, "BON_R", nullptr, nullptr, kPlanQvt},
    {"Vi", K::Float, "Vi", "Vi_br", "Vi", kPlanR6},
    {"Vi", K::Float, "Vi", nullptr, nullptr, kPlan97},
    {"METODA_ZJISTENI_PRIRUSTU", K::Int, "METODA_ZJISTENI_PRIRUSTU", nullptr, nullptr, kPlanBoth | kPlan97},
    // The stored increment (DR_CBP itself reads the one computed from the
    // growth table).
    {"DR_CBP", K::Int, "ffDR_CBP", nullptr, nullptr, kPlanBoth | kPlan97},
    {"PLOCHA_DREVINY", K::Float, "PLOCHA_DREVINY", "PLOCHA_DREVINY_br", "PLOCHA_DREVINY",
        kPlanR6 | kPlanR | kPlanBoth | kPlan160},
    {"PLOCHA_DREVINY", K::Float, "PLOCHA_DREVINY", nullptr, nullptr, kPlan97},
    {"ZPZADZAS", K::Text, "ZPZADZAS", nullptr, nullptr, kPlanBoth | kPlan97 | kPlan160},
    // An under-bark correction: a non-zero integer s means the stocks were
    // stored under bark; written empty.
    {"STAV_ZPRAC", K::Text, "DR_STAV_ZPRAC", nullptr, nullptr, kPlanSpecial},
    {"GEN_PUVOD", K::Int, "GEN_PUVOD", "GEN_PUVOD_br", "GEN_PUVOD", 0, "INTEGER"},
    {"GEN_PUVOD_OBLAST", K::Text, "GEN_PUVOD_OBLAST", "GEN_PUVOD_OBLAST_br", "GEN_PUVOD_OBLAST", 0,
        "CHAR(10)"},
    {"RS_KLON", K::Int, "RS_KLON", "RS_KLON_br", "RS_KLON", 0, "INTEGER"},
    {"TVyb", K::Int, "TVyb", nullptr, nullptr, kPlanW | kPlanR | kPlanVrm, "INTEGER"},
    {"TL8_16", K::Int, "TL8_16", nullptr, nullptr, kPlanW | kPlanR | kPlanVrm, "INTEGER"},
    {"TL16_24", K::Int, "TL16_24", nullptr, nullptr, kPlanW | kPlanR | kPlanVrm, "INTEGER"},
    {"TL24_36", K::Int, "TL24_36", nullptr, nullptr, kPlanW | kPlanR | kPlanVrm, "INTEGER"},
    {"TL36_52", K::Int, "TL36_52", nullptr, nullptr, kPlanW | kPlanR | kPlanVrm, "INTEGER"},
    {"TL52_72", K::Int, "TL52_72", nullptr, nullptr, kPlanW | kPlanR | kPlanVrm, "INTEGER"},
    {"TL72_plus", K::Int, "TL72_plus", nullptr, nullptr, kPlanW | kPlanR | kPlanVrm, "INTEGER"},
    // The species' proposals: SQLite keeps them on the species row, the
    // 1998 set in NAVRH.DB rows (columns98.h). Each volume is read after
    // the bark restoration of the ones before (litereader.cpp).
    {"ZpZadTV", K::Text, "ZpZadTV", nullptr, nullptr, L | kPlan160},
    {"ZpZadTO", K::Text, "ZpZadTO", nullptr, nullptr, L | kPlan160},
    {"TO_STAV_ZPRAC", K::Text, "TO_STAV_ZPRAC", nullptr, nullptr, L | kPlanSpecial},
    {"TV_STAV_ZPRAC", K::Text, "TV_STAV_ZPRAC", nullptr, nullptr, L | kPlanSpecial},
    {"DR_TV", K::Int, "DR_TV", "DR_TV_br", "DR_TV", L | kPlan160},
    // The exchange files' volumes: their digits, through the write routine.
    {"DR_TV", K::Digits, "DR_TV", nullptr, nullptr, kPlanFst | kPlanW},
    {"DR_TV", K::Int, "DR_TV", nullptr, nullptr, kPlanW | kPlanServer | kPlanQvt},
    {"N_ProcentoTV", K::Int, "N_ProcentoTV", "N_ProcentoTV_br", "N_ProcentoTV", L | kPlan160},
    {"N_ObjemHaTV", K::Int, "N_ObjemHaTV", "N_ObjemHaTV_br", "N_ObjemHaTV", L | kPlan160},
    {"DR_TO", K::Int, "DR_TO", "DR_TO_br", "DR_TO", L | kPlan160},
    {"DR_TO", K::Digits, "DR_TO", nullptr, nullptr, kPlanFst | kPlanW},
    {"DR_TO", K::Int, "DR_TO", nullptr, nullptr, kPlanW | kPlanServer | kPlanQvt},
    {"POC_JEHL", K::Int, "POC_JEHL", "POC_JEHL_br", "POC_JEHL"},
    // Read after the species' own DR_TVYB is cleared.
    // The enterprise's selection felling: read after the builder has cleared
    // it (the others read none).
    {"DR_TVYB", K::Int, "DR_TVYB", nullptr, nullptr, kPlanQvt | kPlanFst | kPlanIfPresent},
    {"HMOT", K::Float, "HMOT", nullptr, nullptr, kPlanNoRead | kPlanR | kPlanIfPresent},
};

// The SQLite afforestation rows; the 1998 set keeps afforestation in
// NAVRH.DB rows under other names (columns98.h), and so does the older set
// (its entries here): the row's kind is the storey's ZAL_DRUH.
const TPlanColumn kZalesneni[] = {
    {"N_Druh_vykonu", K::Text, "ZAL_DRUH", nullptr, nullptr, kPlanStorey | kPlanW | kPlanSpecial | kPlan97},
    {"ZAL_P", K::Float, "ZAL_P", "ZAL_P_br", "ZAL_P", L | kPlanR6 | kPlanFst | kPlan160},
    {"N_Plocha", K::Float, "ZAL_P", nullptr, nullptr, kPlanW | kPlan97},
    {"ZAL_P", K::Float, "ZAL_P", nullptr, nullptr, kPlanW | kPlanServer},
    {"ZAL_DR", K::Text, "ZAL_DR", "ZAL_DR_br", "ZAL_DR", L | kPlanKey | kPlanFst | kPlan160},
    {"N_Zkratka_dreviny", K::Text, "ZAL_DR", nullptr, nullptr, kPlanW | kPlan97},
    {"ZAL_DR", K::Text, "ZAL_DR", nullptr, nullptr, kPlanW | kPlanKey | kPlanServer | kPlanQvt},
    {"ZAL_DR_P", K::Int, "ZAL_DR_P", "ZAL_DR_P_br", "ZAL_DR_P", L | kPlanServer | kPlanQvt | kPlanFst},
    {"N_Procento", K::Int, "ZAL_DR_P", nullptr, nullptr, kPlan97},
    {"ZpZadZal", K::Digits, "ZpZadZal", nullptr, nullptr, L | kPlan160},
    {"ZpZadTV", K::Digits, "ZpZadZal", nullptr, nullptr, kPlan97},
    // The server plan keeps the storey's afforestation kind on its
    // afforestation rows (its reader writes it to the storey).
    {"ZAL_DRUH", K::Text, nullptr, nullptr, nullptr, kPlanServer | kPlanSpecial},
};

// Damage rows have no ID; a damage record read has RId 0.
const TPlanColumn kPoskozeni[] = {
    {"Druh_poskozeni", K::Int, "POSKOZ_D", "Druh_poskozeni_br", "POSKOZ_D",
        kPlanW | kPlanKey | kPlanBoth | kPlan97 | kPlan160},
    {"POSKOZ_D", K::Int, "POSKOZ_D", nullptr, nullptr, kPlanW | kPlanKey | kPlanServer | kPlanQvt | kPlanFst},
    {"POSKOZ_R", K::Int, "POSKOZ_R10", nullptr, nullptr, kPlanFst | kPlanW},
    {"Stupen_poskozeni", K::Int, "POSKOZ_R", "Stupen_poskozeni_br", "POSKOZ_R",
        kPlanBoth | kPlan97 | kPlan160},
    // The LHP 160 degree itself (tens of percent; its percentage is read as
    // the extent above).
    // The exchange files' damage: the kind, and the degree in tens of per cent.
    {"POSKOZ_R", K::Int, "POSKOZ_R", nullptr, nullptr, kPlanServer | kPlanQvt},
    {"POSKOZ_ST", K::Int, "POSKOZ_ST", nullptr, nullptr, kPlanServer | kPlan160},
};

template <size_t N> constexpr int Count(const TPlanColumn (&)[N]) { return int(N); }

template <class C> TElementClass ClassOf() { return &C::StaticClass(); }

#define DX_TABLE(T, CLASS, COLS)                                                                             \
    {                                                                                                        \
        TPlanTable::T, #T, #CLASS, ClassOf<CLASS>, COLS, Count(COLS)                                         \
    }
const TPlanTableInfo kTables[] = {
    DX_TABLE(Header, TLHC, kHeader),
    DX_TABLE(HeaderPlots, TLHC, kHeaderPlots),
    DX_TABLE(Oddeleni, TOddeleni, kOddeleni),
    DX_TABLE(Dilec, TDilec, kDilec),
    DX_TABLE(Porost, TPorost, kPorost),
    DX_TABLE(Prekryv, TKategorie1, kPrekryv),
    DX_TABLE(ZvlSt, TZvlSt, kZvlSt),
    DX_TABLE(Skupina, TPorostniSkupina, kSkupina),
    DX_TABLE(ArealPS, TPorostniSkupina, kArealPS),
    DX_TABLE(ArealBZL, TBezlesi, kArealBZL),
    DX_TABLE(ArealJP, TJinyPozemek, kArealJP),
    DX_TABLE(ArealOST, TOstatni, kArealOST),
    DX_TABLE(Bezlesi, TBezlesi, kBezlesi),
    DX_TABLE(JinyPozemek, TJinyPozemek, kJinyPozemek),
    DX_TABLE(Ostatni, TOstatni, kOstatni),
    DX_TABLE(Etaz, TEtaz, kEtaz),
    DX_TABLE(Drevina, TDrevina, kDrevina),
    DX_TABLE(Zalesneni, TZalesneni, kZalesneni),
    DX_TABLE(Poskozeni, TPoskozeni, kPoskozeni),
};
#undef DX_TABLE
static_assert(std::size(kTables) == size_t(TPlanTable::Count));

}  // namespace

const TPlanTableInfo& PlanColumns(TPlanTable table)
{
    assert(table < TPlanTable::Count);
    const TPlanTableInfo& info = kTables[size_t(table)];
    assert(info.table == table);
    return info;
}

quint64 PlanFormatBit(TPlanFormat format)
{
    switch (format) {
    case TPlanFormat::Lite:
        return kPlanLite;
    case TPlanFormat::P98:
        return kPlan98;
    case TPlanFormat::P97:
        return kPlan97;
    case TPlanFormat::Lhp160:
        return kPlan160;
    case TPlanFormat::Exchange:
        return kPlanFst;
    case TPlanFormat::ServerPlan:
        return kPlanServer;
    case TPlanFormat::Enterprise:
        return kPlanQvt;
    }
    return 0;
}

bool PlanFormatHas(const TPlanColumn& c, TPlanFormat format)
{
    const quint64 formats = (c.flags & kPlanFormats) ? (c.flags & kPlanFormats) : kPlanBoth;
    return (formats & PlanFormatBit(format)) != 0;
}

bool PlanEditionApplies(
    const TPlanColumn& c, TPlanFormat format, quint32 editionsOn, bool writing, bool layout2011)
{
    if (!PlanFormatHas(c, format)) return false;
    if (c.flags & kPlanLayout2011 && !layout2011) return false;
    if (c.flags & kPlanLayout2010 && layout2011) return false;
    const quint32 editions = c.flags & kPlanEditions;
    if (!editions || (c.flags & kPlanEditionWriteOnly && !writing)) return true;
    return (editions & editionsOn) != 0;
}

const TColumnDef* ResolvePlanProperty(TElementClass cls, const char* property)
{
    // Per class and name; the tables' names are string literals, so their
    // addresses identify them.
    static std::mutex lock;
    static std::map<std::pair<TElementClass, const char*>, const TColumnDef*> resolved;
    if (!cls || !property) return nullptr;
    const std::lock_guard<std::mutex> guard(lock);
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

TElementClass PlanTableClass(TPlanTable table) { return PlanColumns(table).cls(); }

QStringList UnresolvedPlanProperties()
{
    QStringList out;
    for (const TPlanTableInfo& t : kTables) {
        for (int i = 0; i < t.count; ++i) {
            const TPlanColumn& c = t.cols[i];
            const TElementClass cls = c.flags & kPlanOfGroup ? &TPorostniSkupina::StaticClass()
                : c.flags & kPlanStorey                      ? &TEtaz::StaticClass()
                                                             : t.cls();
            const QString column = QString::fromLatin1(c.column ? c.column : c.twin);
            for (const char* p : {c.property, c.writeProperty})
                if (p && !ResolvePlanProperty(cls, p))
                    out << QStringLiteral("%1.%2 <- %3").arg(QLatin1String(t.name), column, QLatin1String(p));
        }
    }
    return out;
}

qint64 StockYearFromStored(qint64 stored)
{
    qint64 y = stored;
    if (y < 50) y += 2000;
    if (y >= 50 && y <= 99) y += 1900;
    return y;
}

qint64 StockYearToStored(qint64 year)
{
    if (year <= 0) return -1;
    return year >= 2000 ? year - 2000 : year > 1000 ? year - 1900 : year;
}
