#pragma once
// What the storage of a unit can do, as the records, the unit and the tools
// above it ask it instead of asking which kind of storage it is. Each
// storage kind states its answers once, in its row of the source-kind
// driver table (forest/unit/unitsource.h), which installs the lookup below
// when the unit's classes register; a record finds its unit's answers
// through its source kind (TObecnyLesniPrvek::SourceAbilities), and a kind
// without a row, or a record of no kind, answers the defaults: a storage
// that can do none of these.
#include <QtGlobal>

// The stock-unit switch a unit of the kind starts with when its catalogue
// item leaves the choice open.
enum class TStockUnderBarkDefault : quint8 {
    None,  // the switch stays as it is
    Yes,   // the stock is read under bark
    No,
};

struct TSourceAbilities {
    // The storage takes the unit header and edited compartments written
    // back; the other storages refuse every save.
    bool writes = false;
    // The storage keeps an index of where each compartment starts in its
    // files, which the unit keeps in its side files (PPFST.KVR, BZLFST.KVR,
    // JPFST.KVR).
    bool startIndex = false;
    TStockUnderBarkDefault stockUnderBark = TStockUnderBarkDefault::None;
    // The unit has code lists of its own that the storage holds (its
    // offices, owners, cadastral areas, ...), read into the unit's item
    // sets; with codeListObjectFiles first from the unit's own object
    // files.
    bool unitCodeLists = false;
    bool codeListObjectFiles = false;
    // The code lists of the program are a SQLite database (otherwise
    // Paradox tables).
    bool sqliteCodeLists = false;
    // The owners' details are read from the side table TBSepMaj.DB of the
    // unit's folder.
    bool ownerDetailTables = false;
    // Natural-region codes and pollution zones are stored in the form of
    // the 1999 data (region "40a" read as "40 ", zones "4a"/"4b" as "4").
    bool regionCodes99 = false;
    // The stand groups drawn as one are joined from the map's attribute
    // table when a compartment is read.
    bool mapStandGroups = false;
    // The unit's data folder is also the folder of the exchange standard's
    // code lists; with listsWithHeader these and the owners' list are read
    // from there with the unit header.
    bool standardFolder = false;
    bool listsWithHeader = false;
    // The data folder is a folder of Paradox tables, which the program's
    // settings (dvx.ini DATA, MANAGER) follow.
    bool tableFolder = false;
    // One folder text names a database of several units, whose versions
    // the catalogue tells apart by their plan IDs (LHC_KOD_ID).
    bool unitVersions = false;
    // The extension of the statistics' result tables written beside the
    // unit's own (".db", ".dbf"); empty: none are written.
    const char* resultTableSuffix = "";
};

enum TTypDatLHP : quint8;

// The answers of a source kind: the installed lookup's, else the defaults.
const TSourceAbilities& SourceAbilitiesOfKind(TTypDatLHP kind);
// Installs the lookup (the driver table's); a null one, or none answering
// for a kind, gives the defaults.
using TSourceAbilitiesLookup = const TSourceAbilities* (*)(TTypDatLHP kind);
void SetSourceAbilitiesLookup(TSourceAbilitiesLookup lookup);
TSourceAbilitiesLookup SourceAbilitiesLookup();
