#pragma once
// Column writers of the SQLite plan tables (litemodule.h): each fills the
// current row of its level's query from one forest record and posts it.
// Which row that is, and whether it is new, is the caller's business
// (locating and appending: literows.h; the order of a whole save:
// litesave.h).
//
// What goes into which column is the plan's column table of the level
// (plan/columns.h), shared with the readers and the 1998 set: the entries
// the SQLite format stores, each from the property it names (through the
// property's read routine), its colour twin from the entry's twin key. The
// properties are resolved once per record class (ResolvePlanProperty) and
// read per record. Every value reaches the database as a bound parameter
// of the query's post.
//
// Shared by all writers:
// - Rows below the compartment repeat their ancestors' designations (ODD,
//   DIL, POR, PSK, ETAZ, and DR_ZKR on damage rows), taken from the
//   record's owners. ID and VAZBA are never written here.
// - The record's designation as written becomes its Puvodni_oznaceni, so
//   the record counts as stored (no longer new) and can be located.
// - With VcetneBarvy1 each twin gets the colour code of the record's mark
//   of its property (ColorToBarvaCode; -1 when the property has no mark);
//   with BezBarvy1 no twin is touched.
// - A column of the level's table that the plan stores and the table lacks
//   (a data column, or its twin while colours are written) stops the write:
//   Exception naming the column and the table. Entries stored "only when
//   present" (kPlanIfPresent, kPlanTwinIfPresent), edition columns of
//   editions that are off and the protection codes of a table without
//   EVL_KOD are left out.
// - The stock survey year is stored with two digits; no year (0) is stored
//   as NULL.
// - A failing write throws Exception; the row may stay in edit mode and
//   the caller (a save in one transaction) rolls back. The writers that
//   have a message of their own show it first through the user-interaction
//   service: "chyb UlozPolozkyDilce_DBVCL:" with the row's and record's
//   identity (VAZBA,DIL,ID=Vazba,Puvodni_oznaceni:DIL,RId), "Chyba při
//   ukládání kategorie : ", "Chyba "<label>" při ukládání ZvlSt : ",
//   "Chyba při ukládání bezlesí : ", "... jiného pozemku : ", "... ostatní
//   plochy : ", "Chyba při ukládání zalesnění :" (each with the record's
//   designation), "Nemohu uložit etáž "<designation>" do tabulky DB ic=<code>"
//   and, for a species, its step label alone; the exception's text is that
//   message with the record and the reason. The compartment, stand, stand
//   group and damage writers have none: their exception names the record
//   and the reason.
#include "forest/element/forestelement.h"
#include "forest/storage/sqlite/litemodule.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class TLHC;
class TLesniPrvek;

// The unit header row of lhc (put into edit mode, inserted when the table
// is empty): ID := RId, then the header columns; the sample-plot inventory
// columns only where the table has LHC_PIL.
void WriteLHCHeaderDB98VCL(TLHC& unit, TFOVR98VCL& m);

// The row of the record's level (by the record's class: compartment,
// sub-compartment, stand, category overlap, special status, stand group,
// non-forest land, other land, other area, storey, species, damage,
// afforestation) on which that level's query stands: edit mode (unless
// inserting), columns, post. Throws Exception for a record of another class.
// A species is written with the stock-unit switch off (stored values,
// never the under-bark ones); the switch is restored afterwards.
void UlozPolozkyLite(TLesniPrvek& record, TFOVR98VCL& m, TVcetneBarev barvy);

// What the writes of one save set, cell by cell, as far as they can be
// told without reading the rows again: a cell an UPDATE set names its
// table, the row's rowid, the column (upper-cased) and the value as it was
// bound. `listed` turns false at any write whose cells are not listed (a
// row inserted, a row deleted, a row written through its query): then only
// reading the rows tells what they hold. `changes` counts the rows the
// listed updates changed, for a caller that checks that nothing else was
// written.
struct TLiteWrittenCells {
    struct TCell {
        TLiteTable table;
        qint64 rowid;
        QString column;
        QVariant value;
    };
    bool listed = true;
    qint64 changes = 0;
    std::vector<TCell> cells;
};

// New rows written whole, one insert each, for the saver's row sink: per
// plan table the table's columns and where each column the writers name
// is, resolved once, and an insert statement prepared once per shape (the
// columns a row sets), kept for the module's plan connection. A row holds
// what UlozPolozkyLite leaves in a row the PridejRadek...VCL appended: ID
// and VAZBA, the level writer's columns (a column set to nothing is NULL),
// every other column its default. The failures and their messages are
// UlozPolozkyLite's, a refused insert counting as a failed post. The
// level's query (TFOVR98VCL::RawQuery) announces the row (its BeforePost
// and AfterPost events run around the insert) and shows it: the
// compartment query takes in the new row (TQuery::RefreshRow), a level
// below reads its rows again when next asked for them.
class TLiteRowInserter {
public:
    // m: the module whose plan connection is written (not owned; it owns
    // this).
    explicit TLiteRowInserter(TFOVR98VCL& m);
    ~TLiteRowInserter();
    TLiteRowInserter(const TLiteRowInserter&) = delete;
    TLiteRowInserter& operator=(const TLiteRowInserter&) = delete;

    // Starts a save: forgets the tables' columns and statements when the
    // database's schema changed since they were read (a column added or
    // dropped by another connection), and what it knew of the records of
    // the save before; cheap otherwise. Call it before each save.
    void CheckSchema();
    // Inserts the record's row: ID := id (none when id < 0: a damage row),
    // VAZBA := vazba, then the record's columns; sets its Puvodni_oznaceni.
    // The rowid of the new row. Throws Exception on failure.
    qint64 Insert(TLesniPrvek& record, TVcetneBarev barvy, qint64 id, qint64 vazba);
    // Rewrites the stored row on which the record's level query stands with
    // what UlozPolozkyLite would write, but only the cells whose value
    // differs from what the row holds as the query read it: one UPDATE
    // naming those columns, none when nothing differs. Sets the record's
    // Puvodni_oznaceni either way; the query then shows the row as stored.
    // A query that is editing, inserting or shows no row is written by
    // UlozPolozkyLite. True when a statement ran. Throws Exception on
    // failure (with the writer's own message first, as UlozPolozkyLite).
    bool Update(TLesniPrvek& record, TVcetneBarev barvy);

    // The cells written from now on are listed (TLiteWrittenCells), until
    // TakeWritten hands them over and stops listing.
    void StartListing();
    TLiteWrittenCells TakeWritten();
    // A write whose cells are not listed: what was listed settles nothing.
    void WroteUnlisted();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// The level a record class is written to; TLiteTable::Count for a class
// that has no table.
TLiteTable LiteTableOfRecord(const TLesniPrvek& record);

// Plan column-table entries whose property the record class of their
// table does not publish (UnresolvedPlanProperties); empty when all resolve.
QStringList UnresolvedLiteColumns();
