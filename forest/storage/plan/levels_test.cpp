/*
 * Checks the level table as a whole, parents before children and no class derived from another
 * level's class, and then the way back from three sample records to their levels.
 */
#include "forest/storage/plan/levels.h"

#include "forest/records/records.h"

#include <gtest/gtest.h>

#include <memory>

TEST(PlanLevels, EveryRecordClassHasItsLevelAndEveryParentComesFirst)
{
    RegisterForestRecordClasses();
    for (int i = 0; i < static_cast<int>(TPlanLevel::Count); ++i) {
        const TPlanLevelInfo& l = PlanLevel(static_cast<TPlanLevel>(i));
        if (l.parent != TPlanLevel::Count) {
            EXPECT_LT(static_cast<int>(l.parent), i) << l.name;
        }
        // No level's class is another level's: a record has one level.
        for (int j = 0; j < static_cast<int>(TPlanLevel::Count); ++j)
            if (j != i) {
                // Both directions are asked as i and j run over the pairs, since inheritance
                // either way could let PlanLevelOf stop at the wrong entry.
                EXPECT_FALSE(l.cls()->InheritsFrom(PlanLevel(static_cast<TPlanLevel>(j)).cls())) << l.name;
            }
    }
    TDrevina species;
    TBezlesi land;
    TOddeleni compartment;
    EXPECT_EQ(PlanLevelOf(species), TPlanLevel::Drevina);
    EXPECT_EQ(PlanLevelOf(land), TPlanLevel::Bezlesi);
    EXPECT_EQ(PlanLevelOf(compartment), TPlanLevel::Oddeleni);
}
