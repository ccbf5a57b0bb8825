#pragma once
// Field-inventory records.
#include "forest/element/columns.h"

#include <QString>

namespace dx::inventory {

}  // namespace dx::inventory
