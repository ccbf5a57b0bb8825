#pragma once
// Decision rows and map-block rows.
#include "forest/element/columns.h"

#include <QString>

namespace dx::decisions {

}  // namespace dx::decisions
