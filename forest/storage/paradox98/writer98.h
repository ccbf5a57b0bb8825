#pragma once
// Writing a compartment back into the 1998 Paradox table set (module.h).
//
// SaveOddeleniDB98 appends a compartment that was never stored, with its
// whole tree; ResaveOddeleniDB98 first deletes the rows of the records held
// in the compartment's deletion sets, then rewrites the rows of the records
// flagged edited and appends rows for the new ones. Rows are located and
// appended through the module's row operations (rows.h); which property
// goes to which column is the level's column list in writer98.cpp.
//
// The Paradox tables have no transactions, so both run inside one
// TWriteBatch over the unit's data folder: every row they post stays in
// memory until the whole compartment is written, and then every changed
// table file is replaced at once (kill-safe). Only the row-ID counter
// ID.DB is written as it goes (another program may take IDs meanwhile); an
// ID taken by a save that does not complete is a gap, never a duplicate.
// On any failure the batch is rolled back, the records get back the
// identities they had (RId, Vazba, Puvodni_oznaceni, the edited flags, the
// species' proposal-row IDs) and Exception is thrown with a message for
// the user; a row writer that has a message of its own shows it first.
//
// Every record written to a new row takes over the row's ID and its
// parent's ID (RId, Vazba) and, as every written record, its designation
// as written (Puvodni_oznaceni), so it counts as stored and the next save
// finds its row. A damage row has no ID: the record gets RId 0 and Vazba =
// the species' RId; a new damage record of kind and degree 0 (no damage)
// gets no row (the plan saver's rule). The edited flags are not cleared
// here.
//
// Column upgrades the tables need (colour twins, PROC_HS, stocking and
// park columns) are made before the batch begins; each replaces its table
// whole or not at all and keeps its rows.
#include "forest/element/forestelement.h"

#include <QString>

#include <functional>

class TOvr98;
namespace dx::tables {
class TTable;
}
class TOddeleni;
class TDilec;
class TPorost;
class TKategorie1;
class TZvlSt;
class TBezlesi;
class TJinyPozemek;
class TOstatni;
class TPorostniSkupina;
class TLesniPlosnyPrvek;
class TEtaz;
class TZalesneni;
class TDrevina;
class TPoskozeni;

// Appends the compartment (RId -1 expected) under the current unit header
// row, with everything below it. All or nothing; throws Exception.
void SaveOddeleniDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy);

// Writes a compartment made in memory in place of the stored compartment of
// the same number (ODD), which goes with everything below it; appended when
// there is none. Deleting the old rows and writing the new ones is one
// batch: all or nothing, so that a run stopped at any point leaves the
// compartment as it was or as written. Throws Exception.
void ReplaceOddeleniDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy);

// A compartment never stored (RId -1) is appended whole (true). Otherwise
// its row is located: when it is not found, the user is told ("Nepodařilo
// se mi nastavit oddělení ...") and false is returned with nothing written.
// Then the deletion pass (rows.h, SmazPresunDoSmazOddeleni: a caller that
// ran it already finds nothing left to delete) and the re-save run in one
// batch; true when committed. All or nothing; throws Exception (also when
// a deleted record's row cannot be found: nothing is deleted then). The
// deletion sets are emptied only once the save is committed.
bool ResaveOddeleniDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy);

// ---- Row writers -------------------------------------------------------------------
// Each writes the record into the current row of its level's table (edit
// mode is entered when the table is browsing; the table must stand on a
// row), posts it (the table then browses that row) and sets the record's
// Puvodni_oznaceni to the designation written. Colour twins are written only with VcetneBarvy1. The writers
// with a failure message of their own show it and throw Exception.
void WriteOddeleniRowDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy);
void WriteDilecRowDB98(TDilec& dil, TOvr98& m, TVcetneBarev barvy);
// The stand row, then its note lines (POR_POZN.DB).
void WritePorostRowDB98(TPorost& por, TOvr98& m, TVcetneBarev barvy);
void WriteKategorie1RowDB98(TKategorie1& ktg, TOvr98& m, TVcetneBarev barvy);
void WriteZvlStRowDB98(TZvlSt& zvl, TOvr98& m, TVcetneBarev barvy);
void WriteBezlesiRowDB98(TBezlesi& bzl, TOvr98& m, TVcetneBarev barvy);
void WriteJinyPozemekRowDB98(TJinyPozemek& jp, TOvr98& m, TVcetneBarev barvy);
void WriteOstatniRowDB98(TOstatni& ost, TOvr98& m, TVcetneBarev barvy);
// The stand group's columns and its note lines (PS_POZN.DB), then the post.
void WriteSkupinaRowDB98(TPorostniSkupina& psk, TOvr98& m, TVcetneBarev barvy);
// The common areal columns (site, protection) into the table's current row;
// no post.
void WritePlosnyCommonDB98(TLesniPlosnyPrvek& rec, dx::tables::TTable& table, TOvr98& m, TVcetneBarev barvy);
// The storey row and its thinning row; empties the storey's thinning,
// tending and renewal rows that no longer have values.
void WriteEtazRowDB98(TEtaz& etaz, TOvr98& m, TVcetneBarev barvy);
// Into the current row of the all-proposals view.
void WriteZalesneniRowDB98(TZalesneni& zal, TOvr98& m, TVcetneBarev barvy);
// The species row with its tending and renewal rows.
void WriteDrevinaRowDB98(TDrevina& dr, TOvr98& m, TVcetneBarev barvy);
// The damage row; throws Exception, with nothing posted, when another row
// of the species has the kind written (a species holds each kind once).
void WritePoskozeniRowDB98(TPoskozeni& posk, TOvr98& m, TVcetneBarev barvy);

// ---- For tests -----------------------------------------------------------------------
// Called after every row the writers post (with the running count from 1
// within one Save/Resave); none by default. A hook that throws makes the
// save fail there.
void SetWriter98PostHook(std::function<void(int postNumber)> hook);
// Receives the progress texts of the saves (the unit data set's status
// line); none by default.
void SetWriter98StatusSink(std::function<void(const QString& text)> sink);
