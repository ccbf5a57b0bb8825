#pragma once
// Descriptive texts of stands, storeys and damage.
#include "forest/element/columns.h"

#include <QString>

namespace dx::desc {

}  // namespace dx::desc
