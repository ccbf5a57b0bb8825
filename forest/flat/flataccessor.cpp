#include "forest/flat/flataccessor.h"
#include "forest/flat/registration.h"

namespace {
const TFlatColumnTable kTables[] = {FlatColumnsOfStand(), FlatColumnsOfOwner(), FlatColumnsOfStandGroup()};
}  // namespace

std::span<const TFlatColumnTable> AllFlatColumnTables() { return kTables; }

void RegisterFlatAccessorClasses() { }
