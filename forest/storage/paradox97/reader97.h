#pragma once
// Reading a unit kept in the older Paradox table set through its data
// module (module97.h): the unit header, the code lists and a compartment
// with everything below it. The tree is built by the plan's builder
// (plan/builder.h: the walk, identities, repeated rows, damaged values,
// the order of children); the reader is its row source over the module's
// tables, which read the entries of the plan's column table the older set
// stores (plan/columns.h, TPlanFormat::P97).
//
// What the older set does on its own: other land and other areas hang
// under the compartment and go to the compartment's first stand after the
// walk (made when the compartment has none); a stand's notes are its note
// lines joined, a stand group's note the first line; a stand's
// organisational levels come from ORG_UROVEN1 and ORG_UROVEN2 (both read
// when either is above 0); the storey's cleaning, thinning and
// regeneration-felling values come from the first row of its ranged views
// and a species' values from the view row of its code (exact); a species
// missing from a regeneration-felling view that has rows is told. Every
// land record takes its owner after transformation (MAJ_KODtransf,
// MAJ_DRUHtransf) from its stand.
#include <QString>

#include <memory>

class TLHC;
class TOddeleni;
class TOvr;
class QObject;
class tciselnik_TB;

// The header from the current LHC.DB row: LHC_KOD, LHC_NAZ, LHP_OD, LHP_DO,
// ETAT_TO and ETAT_TV (both -1 when either cannot be read), PUVOD_DAT from
// Puv_Dat ("VYR 97" when empty or "0"). Nothing when the table is empty.
void ReadLHCHeaderVyr97(TLHC& unit, TOvr& m);

// Points the container's code-list slots at the module's tables; a slot
// whose table the module has not open is left as it is.
void AttachCiselnikTablesOvr(tciselnik_TB& container, TOvr& m);
// Takes the module's tables out of the container's slots.
void DetachCiselnikTablesOvr(tciselnik_TB& container, TOvr& m);

// A new compartment (owned by the caller) from the current ODDELENI.DB row
// and all rows linked to it; the table stays on that row. Status texts go
// to edit (ShowStatusText) when given. Throws Exception when the table
// stands on no row or the compartment, a sub-compartment, stand or storey
// row cannot be read.
std::unique_ptr<TOddeleni> ReadOddeleniVyr97(TOvr& m, QObject* edit = nullptr);

// Positions ODDELENI.DB on the unit's compartment of that number; false
// when the unit has none of that number (the table's place is then open).
bool LocateOddeleniVyr97(const QString& number, TOvr& m);

// Positions ODDELENI.DB on the unit's compartment of that number and reads
// it; nullptr when the unit has none of that number.
std::unique_ptr<TOddeleni> ReadOddeleniByNumberVyr97(const QString& number, TOvr& m);
