#pragma once
// Filling protection, categories and special statuses of records from the unit's assignment tables.
#include "forest/element/columns.h"

#include <QString>

namespace dx::unitfill {

}  // namespace dx::unitfill
