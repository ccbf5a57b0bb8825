#pragma once
// For the tests of the libraries below the source-kind driver table, which
// set a kind on their own records: the answers of the kinds they set, as
// the driver table gives them (the SQLite plan database: code lists in
// SQLite; the 1999 data: region codes of their own), installed for the
// whole test program. A kind not listed here answers the defaults.
#include "forest/element/forestelement.h"

inline const TSourceAbilities* TestAbilitiesOfKind(TTypDatLHP kind)
{
    static const TSourceAbilities sqlite = [] {
        TSourceAbilities a;
        a.writes = true;
        a.sqliteCodeLists = true;
        return a;
    }();
    static const TSourceAbilities data99 = [] {
        TSourceAbilities a;
        a.regionCodes99 = true;
        a.ownerDetailTables = true;
        return a;
    }();
    if (kind == DBlite) return &sqlite;
    if (kind == vyr99) return &data99;
    return nullptr;
}

inline const bool kTestAbilitiesInstalled = (SetSourceAbilitiesLookup(TestAbilitiesOfKind), true);
