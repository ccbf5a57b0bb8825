#pragma once
// Reading a unit from its SQLite plan database: the unit header into the
// unit record, and one compartment row with everything below it
// (sub-compartments, stands, category overlaps, special states, barren
// land, other land, other areas, stand groups, storeys, afforestation,
// species, damage) into a new TOddeleni.
//
// The tree is built by the plan's builder (plan/builder.h), which decides
// the walk, the identities, repeated and damaged rows and the order of
// children for every storage; the reader is its row source. Every level is
// read with one prepared statement bound to its parent's row ID ("select *
// from T where VAZBA = ? order by VAZBA, key, ID"), kept for the life of the
// reader, so that a compartment costs what its own rows cost (the VAZBA
// indexes answer the lookups), never a pass over the unit. Below the
// compartment row each level is read by one statement per compartment (its
// rows under all the compartment's parent rows, ordered by VAZBA and the
// level's key) and each parent's rows are then taken from what it read;
// a level whose links are not plain integers is read per parent row as
// above. Either way a parent gets the same rows in the same order. Every
// column is read through its property's write routine (WriteColumnValue).
//
// Damaged data does not stop the program: a table the database lacks reads
// as having no rows and a column it lacks is left alone (both reported once
// per database and run through the user-interaction service); a value that
// cannot be read as what its column holds (text where a number belongs, a
// blob, a number out of range) is reported with its table, column and row,
// as the builder describes.
#include "forest/element/forestelement.h"
#include "forest/storage/settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TFOVR98VCL;
class TLHC;
class TOddeleni;
namespace dx::tables {
class TSqlConnection;
}

class TPlanReadPlan;

struct TLiteWrittenCells;

class TLiteReader {
public:
    // plan: an open connection to the plan database (not owned; it must
    // stay open while the reader lives). edition: which edition columns are
    // read.
    TLiteReader(dx::tables::TSqlConnection& plan, const TEditionSettings& edition);
    ~TLiteReader();
    TLiteReader(const TLiteReader&) = delete;
    TLiteReader& operator=(const TLiteReader&) = delete;

    // Reads the header row with that ID (without one, or when lhc has no
    // ID column: the table's first row) into the unit record; PUVOD_DAT
    // becomes "LITE". False, with nothing read, when there is no such row.
    bool ReadHeader(TLHC& unit, std::optional<qint64> rowId = std::nullopt);

    // A new compartment built from the Oddeleni row with that ID and every
    // row below it; the caller owns it. nullptr when no row has that ID.
    // By its ID alone the row is found through an index on ID when the
    // table has one (the schema makes it), otherwise among all compartment
    // rows; with its VAZBA and ODD as well, through the index (VAZBA, ODD,
    // ID) that the schema and the data module both make.
    std::unique_ptr<TOddeleni> ReadCompartment(qint64 rowId, TVcetneBarev colours);
    std::unique_ptr<TOddeleni> ReadCompartment(qint64 vazba, qint64 odd, qint64 rowId, TVcetneBarev colours);
    // The plan the compartments are read by (readplan.h); none: everything.
    void SetReadPlan(const TPlanReadPlan* plan);

    // Rows the reader's statements gave so far, and the steps SQLite spent
    // in full table scans for them (0 when every lookup used an index).
    qint64 RowsRead() const;
    qint64 FullScanSteps() const;
    // The statement that reads the rows of one parent from the table
    // (parameter 1: the parent's ID); empty when the table cannot be read.
    QString ChildStatement(const QString& table);
    // The digest TLiteCompartmentDigest::Of gives for the compartment read
    // last (its row ID), made from the rows that reading took, with no
    // statement run again; nullopt when those rows do not settle it (a
    // level read per parent row, a link that is not an integer, another
    // compartment read since): the caller asks TLiteCompartmentDigest.
    // With `written`, the digest of those rows as a save that set the listed
    // cells (and wrote nothing else) leaves them: nullopt as well when the
    // cells are not all listed, one lies in a row that was not read, sets
    // a row's ID or link, or holds a value whose stored form SQLite's
    // column affinity could change.
    std::optional<QByteArray> Digest(qint64 compartmentRowId, const TLiteWrittenCells* written = nullptr);
    // Record properties named by the column lists that the record classes
    // do not publish (their columns are then not read).
    QStringList UnresolvedProperties() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// ---- The data module's entry points ---------------------------------------------
// They read the row on which the module's query stands, with a reader made
// for the call.

// The current row of FD_LHC into the unit record (nothing when lhc has no row).
void ReadLHCHeaderDB98VCL(TLHC& unit, TFOVR98VCL& m);
// A new compartment (owned by the caller) from the current row of FD_Odd and
// its subtree; an empty compartment when FD_Odd has no row. The module's
// queries are not moved.
std::unique_ptr<TOddeleni> ReadOddeleniDB98VCL(TFOVR98VCL& m, TVcetneBarev colours);
// Positions FD_Odd on the compartment with that number (see
// nastavOddeleni_dleCislaVCL) and reads it; nullptr, with nothing read,
// when the unit has no such compartment.
std::unique_ptr<TOddeleni> ReadOddeleniByNumberDB98VCL(
    const QString& number, TFOVR98VCL& m, TVcetneBarev colours);
