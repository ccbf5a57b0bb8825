/*
 * Holds the fixed table that ties each plan level to its name, parent and record class, with two
 * lookups over it. One goes from a level straight to its entry by index, the other from a record
 * to its level by testing the classes in table order.
 */
#include "forest/storage/plan/levels.h"

#include "forest/records/records.h"

#include <cassert>

namespace {

template <class C> TElementClass ClassOf() { return &C::StaticClass(); }

using L = TPlanLevel;
// Entries stand in the order of the enum, since PlanLevel uses the level's number as the index:
// Drevina is 12 and must be the thirteenth entry.
const TPlanLevelInfo kLevels[] = {
    {L::Header, "LHC", L::Count, ClassOf<TLHC>},
    {L::Oddeleni, "Oddeleni", L::Header, ClassOf<TOddeleni>},
    {L::Dilec, "Dilec", L::Oddeleni, ClassOf<TDilec>},
    {L::Porost, "Porost", L::Dilec, ClassOf<TPorost>},
    {L::Prekryv, "Prekryv", L::Porost, ClassOf<TKategorie1>},
    {L::ZvlSt, "ZvlSt", L::Porost, ClassOf<TZvlSt>},
    {L::Bezlesi, "Bezlesi", L::Porost, ClassOf<TBezlesi>},
    {L::JinyPozemek, "JinyPozemek", L::Porost, ClassOf<TJinyPozemek>},
    {L::Ostatni, "Ostatni", L::Porost, ClassOf<TOstatni>},
    {L::Skupina, "Skupina", L::Porost, ClassOf<TPorostniSkupina>},
    {L::Etaz, "Etaz", L::Skupina, ClassOf<TEtaz>},
    {L::Zalesneni, "Zalesneni", L::Etaz, ClassOf<TZalesneni>},
    {L::Drevina, "Drevina", L::Etaz, ClassOf<TDrevina>},
    {L::Poskozeni, "Poskozeni", L::Drevina, ClassOf<TPoskozeni>},
};
static_assert(std::size(kLevels) == static_cast<size_t>(TPlanLevel::Count));

}  // namespace

const TPlanLevelInfo& PlanLevel(TPlanLevel level)
{
    assert(level < TPlanLevel::Count);
    const TPlanLevelInfo& info = kLevels[static_cast<int>(level)];
    // Catches, in a debug build, two swapped entries, which the size check above lets pass.
    assert(info.level == level);
    return info;
}

TPlanLevel PlanLevelOf(const TElement& record)
{
    // The most derived level first: every level's class is distinct and no
    // level class derives from another, so the first match is the level.
    for (const TPlanLevelInfo& l : kLevels)
        if (record.InheritsFrom(l.cls())) return l.level;
    return TPlanLevel::Count;
}
