// The columns of the current compartment, sub-compartment, stand, category
// and special status, and of the owner row of the current stand.
#include "forest/flat/flataccessor.h"

namespace {

using L = TFlatLevel;
using T = TColTyp;
constexpr quint8 R = kFlatRead;
constexpr quint8 RW = kFlatReadWrite;

const TFlatColumn kStandColumns[] = {
    // Compartment: ODDEL is the name a condition uses (ODD is a function of
    // the condition language).
    {"ODD", L::Compartment, nullptr, T::Int, RW},
    {"ODDEL", L::Compartment, "ODD", T::Int, RW},
    {"ODD_ID", L::Compartment, nullptr, T::Int, RW},
    // Sub-compartment and stand: the key writes rename the element.
    {"DIL", L::SubCompartment, nullptr, T::Text, RW},
    {"POR", L::Stand, nullptr, T::Text, RW},
};

}  // namespace

TFlatColumnTable FlatColumnsOfStand() { return kStandColumns; }
TFlatColumnTable FlatColumnsOfOwner() { return {}; }
