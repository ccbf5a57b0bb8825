#pragma once
// Operations on a unit's 1998 table set as a whole: wiping its data tables,
// adding PROC_HS to the storey table, its folders, and four service
// routines. (The unit's own decree rows of soil-improving species are
// loaded by forest/codes/decreeload.h when the module is made.)
#include "forest/storage/plan/wipe.h"

#include <QString>

#include <vector>

class TOvr98;

// Empties every data table of the unit (PS, ETAZ, DREVINA, NAVRH, POSKOZ,
// LHC, ODDELENI, DILEC, POROST, POR_POZN, PS_POZN, PREKRYV, ZvlSt, BEZLESI,
// JINE_POZ, OST_POZ; the row-ID counters of ID.DB stay, so IDs issued later
// follow the last ones), all or nothing. With ask, and when ODDELENI holds
// compartments (more than one row, or one whose ODD is not 0), asks first
// (caption "Dotaz na úplné vymazání zdroje": the data folder, "Data
// obsahují <n> různých oddělení.", "Vymazat všechna data ze zdroje ?"):
// "Ne" answers Declined with nothing changed, the cancel answer ("ukončit")
// answers Quit with nothing changed, and the caller ends the program. The
// unit tables are open (and empty) again afterwards. Throws Exception when a
// table cannot be emptied; every table then keeps its rows. A read-only
// module raises Exception.
TWipeResult SmazVse(TOvr98& m, bool dotazatSe);

// Adds the integer column PROC_HS to ETAZ.DB (on a working copy in the
// writable root) unless it is there. ETAZ is left open or closed as it was
// and, when it had a current row under a current sub-compartment, on that
// row in edit mode. False after the message "Do tabulky etaz nelze přidat
// kolonku PROC_HS." when the column cannot be added; the table's rows are
// then as they were. Nothing in a read-only module (false).
bool doplnPROC_HSdoEtaze(TOvr98& m);

// The data folder and the PHS folder of the module.
QString AdresarTabulek(const TOvr98& m);
QString AdresarPHS(const TOvr98& m);

// Gives the current LHC row an ID of 0 when it has none, then every
// compartment row VAZBA := that ID, all or nothing (Exception on a failure,
// with every row as it was).
void DoplnIDdoODDELENI(TOvr98& m);

// Shows one message per open table of the module: "dataset "<name>" je
// aktivni."" (the unit tables by their component names, the others by their
// file names).
void VypisOtevreneTabulky(TOvr98& m);

// The distinct compartment numbers (ODD) named in KategPor.db of the PHS
// folder, ascending; after the message "Nemohu otevřít tabulku KategPor.db"
// an empty list when it cannot be read.
std::vector<int> vyhledejQ_KategPor(TOvr98& m);

// Whether the data folder can be renamed now (moved to a fresh name beside
// it and back). Shows coHlasit, the folder in double quotes and " se dá."
// or " nelze.". The folder is never renamed over anything that exists.
bool testujPrejmAdresare(TOvr98& m, const QString& coHlasit);
