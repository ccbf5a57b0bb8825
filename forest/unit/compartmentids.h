// The check both Paradox table sets make before a compartment is read: the
// row its compartment table (ODDELENI.DB) stands on must have an ID of its
// own that ties the rows below it to it.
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
