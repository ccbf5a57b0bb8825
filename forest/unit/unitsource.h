#pragma once
// The table of source-kind drivers: every kind this program knows, one row
// each, with what its storage can do and how it is found and opened; the
// detection of a folder's kind through it. A storage kind is its folder
// under forest/storage (its source, its Identify and Open) and its row
// here.
#include "forest/storage/source/unitsource.h"

#include <vector>

// Raised by the Open of a kind this program recognises but cannot read
// yet. Its message is "Data typu <name> zatím neumím načíst.".
class TSourceKindNotReadable : public Exception {
public:
    // serverDatabase: the kind is a server database, where a walk over the
    // unit has no next step at all (rather than being at its end).
    TSourceKindNotReadable(TTypDatLHP kind, bool serverDatabase);
    TTypDatLHP Kind() const { return m_kind; }
    bool ServerDatabase() const { return m_serverDatabase; }

private:
    TTypDatLHP m_kind;
    bool m_serverDatabase;
};

// A row of the source-kind table: a kind this program knows, its name,
// what its storage can do, and how such a storage is found and opened. A
// kind that names no storage of its own (NeniLHP, vyr99) has neither
// Identify nor Open; it is there for its name and its answers.
struct TUnitSourceDriver {
    TTypDatLHP kind;
    // The display name ("Vyr98", "IsKvo99"; empty for the kinds without
    // one, which go by their enumeration names).
    const char* name;
    // What the storage of the kind can do (forest/element/sourceabilities.h).
    TSourceAbilities abilities;
    // Whether the surveyed folder holds data of this kind; what it found
    // besides goes into `found`. None for a kind no folder holds.
    TIdentified (*Identify)(const TSourceFolder& folder, TSourceFound& found);
    // The kind claims a folder that another kind refused.
    bool claimsRefused;
    // Opens the source on the data folder; raises TSourceKindNotReadable
    // for a kind that cannot be read yet and Exception when the storage
    // cannot be opened (nothing is kept then). The caller owns the source.
    std::unique_ptr<TUnitSource> (*Open)(const QString& folder, const TUnitSourceOptions& options);
};

// The driver table, one row per kind in the order of precedence: the
// first entry whose Identify answers names the folder's kind. The SQLite
// entry comes last of those that identify and answers only for a folder
// nothing else claims; a folder whose Paradox tables were refused is
// claimed by nothing but it. This table is the one place that names every
// kind: a new storage kind is its folder and its row here.
const std::vector<TUnitSourceDriver>& UnitSourceDrivers();
// The driver of a kind that opens a storage; none for NeniLHP and vyr99.
const TUnitSourceDriver* FindUnitSourceDriver(TTypDatLHP kind);
// What the storage of the kind with that name can do: its display name or
// its enumeration name as catalogue items keep it ("OraIDC", "DBlite");
// the defaults for a name no kind has.
const TSourceAbilities& SourceAbilitiesOfKindNamed(const QString& name);
// Makes the driver table answer what each kind's storage can do
// (SourceAbilitiesOfKind); done when the unit's classes register.
void InstallSourceAbilities();
// Opens a source of the kind on the data folder through its driver (owned
// by the caller). Raises TSourceKindNotReadable for kinds not readable yet,
// Exception for kinds without a driver or a storage that cannot be opened.
std::unique_ptr<TUnitSource> OpenUnitSource(
    TTypDatLHP kind, const QString& folder, const TUnitSourceOptions& options = {});
