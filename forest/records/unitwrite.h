#pragma once
// Writing a stand's categories, special statuses and protection into the unit's assignment tables.
#include "forest/element/columns.h"

#include <QString>

namespace dx::unitwrite {

}  // namespace dx::unitwrite
