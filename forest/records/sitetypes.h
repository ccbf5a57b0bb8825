#pragma once
// Site types, forest regions and vegetation zones of stands.
#include "forest/element/columns.h"

#include <QString>

namespace dx::site {

}  // namespace dx::site
