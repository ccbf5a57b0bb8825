#pragma once
// The protection-status tables of a unit in the 1998 table set.
//
// The PHS folder holds per stand (and its parts) one table per kind of
// protected area, one of special statuses and one of categories; the data
// folder holds the special-status table ZvlSt.DB of the source (upgrades.h).
// The module's creation makes the ones that are missing (an existing table
// that does not open is never replaced).
//
//   file         code column  zone column   table columns in order
//   PorPO.DB     PO_KOD       -             ODDELENI I, DILEC A1, POROST A1,
//   PorEVL.DB    EVL_KOD      -               PSKBzlJP A12, ID I, code N,
//   PorNP.DB     NP_KOD       NP_Z_KOD        [zone I,] NAZEV A30, TEXT A50;
//   PorCHKO.DB   CHKO_KOD     CHKO_Z_KOD      key ODDELENI, DILEC, POROST,
//   PorNPR.DB    NPR_KOD      -               PSKBzlJP, ID
//   PorPR.DB     PR_KOD       -
//   PorNPP.DB    NPP_KOD      -
//   PorPP.DB     PP_KOD       -
//   PorSCHU.DB   SCHU_KOD     -
//   PorZvl.DB    ODDELENI I, DILEC A1, POROST A1, ID I, ZVL_KOD N, TEXT A50;
//                key ODDELENI, DILEC, POROST, ID
//   PorKtg.DB    ODDELENI I, DILEC A1, POROST A1, ID I, KTG A4, TEXT A50;
//                key ODDELENI, DILEC, POROST, ID
//
// (I 32-bit integer, An text of n characters, N double.) NAZEV holds the
// code's text; PorNP has no column for the national-park zone since 2020
// (the SQLite twin's NP_Z_KOD_2020), so writers leave that zone out here.
#include "platform/tables/tables.h"

#include <QString>

#include <vector>

class TOvr98;

// The columns of a protection-status table by its file name ("PorNP.DB",
// letter case ignored) and the number of leading key columns; empty for a
// name that is none of the eleven.
std::vector<dx::tables::TFieldDef> ProtectionTableFields(const QString& file, int* keyFields = nullptr);
// The eleven files, in the order the module opens them.
const std::vector<QString>& ProtectionTableFiles();

// Creates the empty table in the PHS folder when it is missing (see
// CreateIfMissingAndOpen: one made meanwhile by another program opening the
// unit is used as it is) and leaves the module's table object of it open. On a failure shows
// "nemuzu vytvorit tabulku "<file>"" and returns false; false, with nothing
// done, in a read-only module or for a name that is no protection table.
bool VytvorTbPor(TOvr98& m, const QString& file);
bool VytvorTb_PorPO(TOvr98& m);
bool VytvorTb_PorEVL(TOvr98& m);
bool VytvorTb_PorNP(TOvr98& m);
bool VytvorTb_PorCHKO(TOvr98& m);
bool VytvorTb_PorNPR(TOvr98& m);
bool VytvorTb_PorPR(TOvr98& m);
bool VytvorTb_PorNPP(TOvr98& m);
bool VytvorTb_PorPP(TOvr98& m);
bool VytvorTb_PorSCHU(TOvr98& m);
bool VytvorTb_PorZvl(TOvr98& m);
bool VytvorTb_PorKtg(TOvr98& m);

// Empties, all or nothing, the unit's per-unit tables of the PHS folder:
// the eleven protection-status tables, OLH.DB, Probir.DB, MAJETKY.DB,
// TAB_HS.DB and ORGUR1.DB to ORGUR3.DB (a file that does not exist has
// nothing to empty). Throws Exception when a table cannot be emptied; every
// table then keeps its rows. The module's tables of the folder that were
// open stay open and show the new (or kept) rows.
void SmazTabulkyPHS(TOvr98& m);
