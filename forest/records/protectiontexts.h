#pragma once
// Protection texts of stands and stand groups for printing, and their print rows.
#include "forest/element/columns.h"

#include <QString>

namespace dx::prottext {

}  // namespace dx::prottext
