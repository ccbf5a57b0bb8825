#pragma once
// The unit header row of the 1998 table set, the binding of the code-list
// container to the module's tables, the choice of the owners' returns table
// and the merging of stand groups by a map attribute table.
//
// LHC.DB (data folder), one row per unit:
//   column                          TLHC property    read             written
//   ID                              RId              yes              yes
//   LHC_KOD, LHC_NAZ, LHP_OD, LHP_DO  same names     yes              yes
//   Puv_Dat                         PUVOD_DAT        "0"/"" -> "VYR 98" yes
//   ETAT_TO, ETAT_TV, ETAT, ETAT_TVYB, LHP_Z_OD, LHP_Z_DO, LHP_Z_TAX,
//   LHP_TAX, TEZ_PROC, NOR_PAS, LHC_PN_PRO, LHC_IND, LHC_MAX
//                                   same names       yes              yes
//   LHP_LIC, LHP_Z_LIC              same names       when present     yes
//   LHP_NEZDAR, LHC_KOD_ID          same names       no               yes
//   MVYCH_DO40                      same name        to 6 decimals    yes
//   KU_DATUM (date), LHC_IND_TV, LHC_IND_TO  same    yes              yes
//   LHO (text 1)                    LHO              "N" when absent  yes, added when missing
//
// A column the table lacks is skipped on its own (older tables lack some);
// the columns around it are still read and written. A value an optional
// column cannot take is skipped on writing with one message naming the
// columns ("Do tabulky LHC nelze zapsat hodnoty sloupců ...").
#include <QString>

class TLHC;
class TOddeleni;
class TOvr98;
class tciselnik_TB;

// Reads the current row of LHC.DB into the unit record; a table without
// rows changes nothing. Throws the table layer's error when a value of ID,
// LHC_KOD, LHC_NAZ, LHP_OD or LHP_DO cannot be read.
void ReadLHCHeaderDB98(TLHC& unit, TOvr98& m);

// Writes the unit record into the current row of LHC.DB (a table without
// rows gets one) and stores it at once. A table without LHO gets the column
// first, through the table layer on a working copy in the writable root;
// when that fails the message "Nejde přidat LHO do tabulky LHC" (with the
// reason) is shown and the header is written without LHO. Without a module
// shows "OvrV:TOvr98 je nil a nemá být" and writes nothing. Nothing is
// written in a read-only module: Exception. Throws the table layer's error
// when the row cannot be stored; the row on disk is then as before.
void WriteLHCHeaderDB98(TLHC& unit, TOvr98* m);

// Points the container's table slots at the module's tables of the PHS
// folder and code-list folder (the protection-status, settings and per-unit
// tables; the national code lists the module holds). The tables stay the
// module's: the container must not use them after the module is freed,
// unless DetachCiselnikTablesOvr98 has taken them out first.
void AttachCiselnikTablesOvr98(tciselnik_TB& container, TOvr98& m);
// Empties every slot of the container that holds a table of the module.
void DetachCiselnikTablesOvr98(tciselnik_TB& container, TOvr98& m);

// Asks for the folder of the returns table "Navrat.DBF" through the
// user-interaction service (a text input captioned "Vyhledej databázi
// návraty ." offering the folder of dvx.ini [DATABASE] NAVRAT, default
// "C:\"). Returns the folder + "\navrat.DBF" and stores it in NAVRAT; an
// empty answer or a cancel returns "" and leaves dvx.ini unchanged.
QString AskNavratDatabase();

// For each sub-compartment of the compartment: the rows of the map
// attribute table (dBase, path with "\" or "/") whose ODDELENI is the
// compartment's number and whose POROST is the sub-compartment's mark, or,
// when there is none, whose DILEC is; in SKUPINA order, each row's SKUPINA
// list merges the stand groups of every stand of the sub-compartment
// (MergeStandGroupsByList). Values are compared in the program, never put
// into a query. Throws the table layer's error when the table cannot be
// opened.
void AddMapSkupinyToOddeleni(const QString& mapTablePath, TOddeleni& odd);

class TPorost;
// A list "1/2/3" folds the stand groups 2 and 3 of the stand into group 1
// (their storeys move, last first, into it; the emptied groups are freed);
// after each item group 1 takes the stand-group mark of its storeys as PSK
// (and the name "SKUP " + PSK). Items are normalised as storey marks. A
// list without "/" or a stand without the first group changes nothing.
void MergeStandGroupsByList(TPorost& stand, const QString& list);
// The distinct storey marks of the stand group (above three blanks), in
// descending order of their character codes, joined by "/".
class TPorostniSkupina;
QString PSKzEtazi3(TPorostniSkupina& group);
