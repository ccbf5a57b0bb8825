#pragma once
// The per-unit code tables of a unit's PHS database ("PHS.s3db") and the
// unit's code-list container (TCiselKavra): reading them into the container
// before an import of exchange files, writing the management sets,
// organisational levels, forest managers and owners back after it.
//
// Tables (each read as "select * from <table>"): TAB_HS, orgur1, orgur2,
// orgur3, OLH, MAJETKY, Probir, DrKtgPhs, LesTypPhs, HospSoubPHS,
// SpecPodHsPHS. Every statement binds its values as parameters.
#include <QString>

#include <utility>
#include <vector>

namespace dx::tables {
class TDataSet;
class TSqlConnection;
}  // namespace dx::tables
class TCiselKavra;
class TElement;
class TLesniMnozina;
class TOLH;
class TOLHMN;

// The forest managers of the set in order, each with the code its row is
// stored under: its own KOD; a manager without one gets the lowest number
// no manager of the set uses. A code already given leaves the later
// managers of that code out, so each code has one row (the first
// manager's). The managers are the set's; nothing is copied.
std::vector<std::pair<TOLH*, QString>> ManagerRowCodes(TOLHMN& set);

// Copies the query's current row into the element: each column into the
// element's published property of the same name (letter case ignored);
// columns without one are skipped. A failure (no element, a setter that
// raises) shows "Nemohu načíst nactiRadekZLiteKavru tabulka:" with the
// query's table name and a trace of the columns reached; false then.
bool nactiRadekZLiteKavru(TElement* element, dx::tables::TDataSet& query, const QString& queryName);

// Loads every row of the query (opened when closed) into the set: row i
// (from 0) makes a new element keyed i ("<prefix> i"), which becomes the
// set's current element, and gets the row's columns. A row whose key the
// set already holds makes no element (the copy reports it). A failure
// shows "problém nactiKvrZLite: " with the set's name; the elements made
// before it stay.
void nactiKvrZLite(TLesniMnozina* set, dx::tables::TDataSet& query, const QString& queryName);

// Fills the container from the PHS database (open connection): the rule
// tables DrKtgPhs, LesTypPhs, HospSoubPHS, TAB_HS and SpecPodHsPHS row by
// row; the forest managers (when the set is empty) and the management sets
// (when still empty); the row "Není SCHU"; the organisational levels 1 to 3
// (added to what the sets hold; a missing orgur3 is ignored) and the
// thinning rules (failures ignored). A missing table of the first group is
// reported and skipped; a missing orgur1, orgur2 or OLH raises Exception.
void ReadPHSCiselnikyDB98VCL(TCiselKavra& kavra, dx::tables::TSqlConnection& phs);

// Replaces the rows of TAB_HS, orgur1, orgur2, orgur3 (only when OrgUr3MN
// has elements), OLH and MAJETKY by the container's sets, all in one
// transaction (a savepoint inside a transaction of the caller's): when any
// table cannot be written, every table keeps its old rows and Exception is
// raised. Codes are written as they stand:
// - TAB_HS: one row per management set; a set whose row is refused (its
//   CISLO_HS repeated) is skipped.
// - orgurN: KOD, POPIS; a POPIS of blanks only is written as "-" and
//   becomes "-" in the element too.
// - OLH: Kod and ICO_RC := the manager's KOD, POPIS := JMENO, OKR_URAD,
//   CIS_LIC. A manager without a code gets the lowest number no manager
//   uses; a repeated code keeps the first manager's row.
// - MAJETKY: MAJ_KOD := MAJ_KOD_C, MAJ_DRUH := MAJ_DRUH_C, MAJ_NAZ :=
//   MAJ_NAZ_C; owners of a repeated code give the first owner's row.
void WritePHSCiselnikyDB98VCL(TCiselKavra& kavra, dx::tables::TSqlConnection& phs);
