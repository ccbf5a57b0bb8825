#pragma once
// Exchange forms of record fields.
#include "forest/element/columns.h"

#include <QString>

namespace dx::xchg {

}  // namespace dx::xchg
