#pragma once
// Column upgrades of the Paradox 1998 table set.
//
// Tables written by older versions of the program lack columns that were
// added over the years. Each upgrade tests the open table for one column
// and, when it is missing, adds the columns of that test. A table is only
// ever changed on a working copy in the writable root (workingcopy98.h),
// never in the program's folder: the copy is restructured there and takes
// the table's place once it is complete, so a failure (a copy back that
// cannot be written included) is raised and leaves the table's files as
// they were. Every view of the same file (the proposal
// views share NAVRH.DB) is closed for the change and opened again after it.
// In a read-only module nothing is changed and the upgrades do nothing.
//
// Column types as given in column lists: "INTEGER" (32-bit integer),
// "FLOAT" (double), "DATE", "CHAR(n)" (text of n characters). A column
// whose name ends in "_br" or "_BR" is the colour twin of the value column
// it is named after.
#include "forest/storage/paradox98/workingcopy98.h"
#include "platform/tables/tables.h"

#include <QString>

#include <vector>

class TOvr98;

// "A INTEGER, B CHAR(5)" -> the field definitions. Throws Exception on a
// type it does not know.
std::vector<dx::tables::TFieldDef> ParseColumnList(const QString& columns);

// Whether the table has the column (the table is opened when closed).
bool HasColumn(dx::tables::TTable& table, const QString& column);

// Adds the given columns the table lacks, after its existing ones, and
// leaves the table (and every view of its file that was open) open. True
// when a column was added; false, with nothing touched, when none was
// missing or the module is read-only. Throws EDatabaseError when the change
// fails; the table's files are then unchanged and the table is opened again.
// steps, when given, is told each sub-step of the change as it is reached
// (from Closing to Opened, workingcopy98.h).
bool AddMissingColumns(TOvr98& m, dx::tables::TTable& table,
    const std::vector<dx::tables::TFieldDef>& columns, const TWorkingCopySteps& steps = {});
// The same for a column list text.
bool AddMissingColumns(
    TOvr98& m, dx::tables::TTable& table, const QString& columns, const TWorkingCopySteps& steps = {});
// One upgrade test: when the table lacks testColumn, adds the columns.
bool AddColumnsIfLacking(TOvr98& m, dx::tables::TTable& table, const QString& testColumn,
    const QString& columns, const TWorkingCopySteps& steps = {});

// Widens a text column shorter than width to width, keeping its values.
// True when it was widened. A failure is not raised: the table keeps the
// column as it was and is open again.
bool WidenTextColumn(TOvr98& m, dx::tables::TTable& table, const QString& column, int width);

// Creates the special-status table ZvlSt.DB of the data folder (VAZBA and
// ID floating numbers, ZVL_STATUT text 4, ZVL_STATUT_BR integer; primary
// key VAZBA, ID) when it is missing, and opens it (see
// CreateIfMissingAndOpen: one made meanwhile by another program opening the
// unit is used as it is). Shows "nemuzu
// vytvorit tabulku "ZvlSt.DB"" and returns false on a failure. Nothing in a
// read-only module (false).
bool VytvorTbZvlStZdroj(TOvr98& m);

// The upgrades. Each tests the listed columns in order and adds what a
// missing one stands for; the tables concerned are left open.
void PridejTBH(TOvr98& m);                       // ETAZ: stocking
void PridejPLTaOchrPrir(TOvr98& m);              // PS, BEZLESI, JINE_POZ, OST_POZ: protection, site
void PridejPolozkyEtazeProNorvaku(TOvr98& m);    // ETAZ: TL_TR, ZAP
void PridejPolozkySkupinyProNorvaku(TOvr98& m);  // PS: TYP_POR ... NPN_Z_CIS
void PridejBarvy(TOvr98& m);                     // the colour twins of every unit table
void PridejStareOzn(TOvr98& m);                  // PS: StareOzn
void PridejZONA_2020(TOvr98& m);                 // PS, BEZLESI, JINE_POZ, OST_POZ: NP_Z_KOD_2020
void PridejCIL_HS(TOvr98& m);                    // PS: CIL_HS
void pridejTalvoKdyzNeni(TOvr98& m);             // PS: FACE ...
void pridejNorvakPrirStan(TOvr98& m);            // PS: PrirStan ..., KodLokDruh

// Whether the storey table has PODIL_ET (the format of 2011 and later).
// When it has not, shows "Data do kterých by se mělo ukládat nejsou
// kompatibilní s vyr2011. Převod se neprovede." and returns false; the
// caller ends what it was doing.
bool OtestujZdaVYR2011(TOvr98& m);
