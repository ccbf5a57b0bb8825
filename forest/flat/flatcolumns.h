#pragma once
// The columns of the flat accessor (TLHCPrezCele, flataccessor.h): every
// field of the unit's current records as one flat row of named columns.
// Each column is one entry of a table: its name, the level whose current
// record it reads or writes, the record's property it forwards to, its type,
// access and, for a level that may be missing, the value it reads then.
// The tables of the column families live in their own files
// (flatcols_*.cpp) and are listed once in AllFlatColumnTables().
//
// Reads never create a record: a column whose level has no current record
// (and no record the lookup would take) reads its default. Writes resolve
// the level with the unit's creating lookup (a missing record becomes a
// placeholder keyed "Vzdy") and then write the record.
#include "forest/element/columns.h"

#include <QString>

#include <span>

class TLHCPrezCele;

// The level of a column: whose current record it reads.
enum class TFlatLevel : quint8 {
    Unit,            // TLHC itself
    Compartment,     // TOddeleni
    SubCompartment,  // TDilec
    Stand,           // TPorost
    StandGroup,      // TPorostniSkupina
    Storey,          // TEtaz
    Species,         // TDrevina
    Damage,          // TPoskozeni
    Afforestation,   // TZalesneni
    EvidenceRow,     // TRadekLHEvidence
    NonForest,       // TBezlesi
    OtherLand,       // TJinyPozemek
    OtherArea,       // TOstatni
    Category,        // TKategorie1
    SpecialStatus,   // TZvlSt
    None,            // the column reads no record of its own (its routine walks what it needs)
};

// How a write finds its record, and which element a read takes when the
// level's set has elements but none is current: the creating lookup
// (Vzdy), the first-element lookup (VzdyN) or the non-creating lookup
// (KdyzJe: the last element). A column on the non-creating lookup is
// guarded: without a record it reads its own default (not an empty
// record's value); its writes, like all writes, make the missing record.
enum class TFlatLookup : quint8 { Creating, FirstElement, NonCreating };

// Access and behaviour flags of a column.
enum : quint8 {
    kFlatRead = 1,
    kFlatWrite = 2,
    kFlatReadWrite = kFlatRead | kFlatWrite,
    kFlatAction = 4,  // a write-only Boolean whose write runs an operation
};

struct TFlatColumn;
// A column's own routines. A read gets the level's record already resolved
// (never none: a missing record reads the column's default without calling
// the routine); a write gets the record found or made by the write lookup.
// For TFlatLevel::None the record is the accessor's unit (TLHC).
using TFlatRead = TPropValue (*)(TLHCPrezCele& acc, TElement* record, const TFlatColumn& col);
using TFlatWrite
    = void (*)(TLHCPrezCele& acc, TElement* record, const TFlatColumn& col, const TPropValue& value);

struct TFlatColumn {
    const char* name;  // the published name (matched without regard to case)
    TFlatLevel level;
    const char* field;  // the record's property it reads and writes; nullptr: the same as name
    TColTyp typ;        // Int, Dbl, Bool, Text
    quint8 access;      // kFlatRead / kFlatWrite / kFlatAction
    TFlatLookup lookup = TFlatLookup::Creating;
    const char* missing = nullptr;  // the value read without a record, as text; nullptr: 0, 0.0, false, ""
    TFlatRead read = nullptr;       // nullptr: the record's property `field`
    TFlatWrite write = nullptr;     // nullptr: the record's property `field` through its own write
};

// One family's table.
using TFlatColumnTable = std::span<const TFlatColumn>;

// Every family's table, in the order the accessor publishes them. A name
// that stands twice is published once (the first entry wins); the tests
// hold the tables to that.
std::span<const TFlatColumnTable> AllFlatColumnTables();

// The tables of the families (flatcols_*.cpp).
TFlatColumnTable FlatColumnsOfStand();       // compartment, sub-compartment, stand, category, special status
TFlatColumnTable FlatColumnsOfOwner();       // the owner row of the current stand (names ending _C)
TFlatColumnTable FlatColumnsOfStandGroup();  // stand group, storey, species, damage, afforestation,
                                             // lands, unit header
TFlatColumnTable FlatColumnsOfChecks();      // check, colour-state and message columns
TFlatColumnTable FlatActionsOfRows();        // adding rows, marks, navigation, grid switches
TFlatColumnTable FlatActionsOfProposals();   // cleaning, tending, felling, afforestation proposals
TFlatColumnTable FlatActionsOfStock();       // storey area and share, stocks, thinning, site class
TFlatColumnTable FlatActionsOfSite();        // categories, statuses, protection, site and terrain

// ---- shared pieces of the families' routines ------------------------------------------

// Whether the record already holds a child set of the class (a read that
// asks a record's set accessor would make an empty one).
bool FlatHasChildSet(TElement* record, TElementClass setClass);

// Read routine of a colour column (X_BAR): the code of the colour mark the
// record holds for its property `field`: yellow 2, fuchsia 42, aqua 5,
// white 1, info background 0; a field without a mark, a record without
// marks or any other colour -1, or 0 while the SQLite-storage switch
// (SQLiteStorage(), colourmarks.h) is on. A level without a record reads
// as an unmarked field (the column's `missing` is not used).
TPropValue FlatReadColourCode(TLHCPrezCele& acc, TElement* record, const TFlatColumn& col);
