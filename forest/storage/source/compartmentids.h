// What both Paradox table sets share: the check they make before a
// compartment is read (the row its compartment table ODDELENI.DB stands on
// must have an ID of its own that ties the rows below it to it), and the
// unit header both drivers identify their sets by.
#pragma once

#include "platform/tables/tables.h"

#include <QSet>
#include <QString>

#include <optional>

// Why the compartment row `odd` stands on cannot be read (no ID column, no
// ID, a negative or unreadable one, or one that another row of the table in
// `folder` has too); empty when it can. `shared` keeps the IDs found more
// than once, scanned at the first call after it was reset.
QString DamagedCompartmentId(
    dx::tables::TTable& odd, const QString& folder, std::optional<QSet<qint64>>& shared);

// The compartment number of the row `odd` stands on, "?" without one.
QString CompartmentNumberOf(dx::tables::TTable& odd);

// The unit header of a folder of Paradox tables (LHC.DB), opened read-only
// with the passwords the table session knows (lock files left by a program
// that ended taken away when the folder is writable).
struct TParadoxHeader {
    bool opened = false;  // else `why` gives the table layer's reason
    QString why;
    bool layout1998 = false;  // LHC_PN_PRO: the 1998 set
    qint32 unitCode = 0;      // LHC_KOD of the first row; 0 when none
    // The 1998 set's storeys lack the shares of the 2011 layout (PODIL_ET).
    bool storeysWithoutShares = false;
};
TParadoxHeader ReadParadoxHeader(const QString& folder);
