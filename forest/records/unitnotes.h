#pragma once
// Notes of stands and stand groups from the unit's assignment tables.
#include "forest/element/columns.h"

#include <QString>

namespace dx::unitnotes {

}  // namespace dx::unitnotes
