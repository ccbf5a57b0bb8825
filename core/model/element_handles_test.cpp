// The table of reference numbers under churn: many elements numbered and
// freed in an order that mixes long probe runs, growth of the table and
// deletions in the middle of runs; every live number must keep naming its
// element and every freed one must name nothing.
#include "core/model/element.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

TEST(ReferenceNumbers, SurviveChurnOfManyElements)
{
    std::mt19937 rng(7);
    std::vector<std::unique_ptr<TElement>> live;
    std::unordered_map<quint32, TElement*> expected;
    std::vector<quint32> freed;
    for (int round = 0; round < 6; ++round) {
        // Grow well past several table sizes, then free a random half.
        for (int i = 0; i < 5000; ++i) {
            live.push_back(std::make_unique<TElement>());
            const quint32 h = ElementHandle(live.back().get());
            ASSERT_EQ(expected.count(h), 0u) << "number handed out twice: " << h;
            expected[h] = live.back().get();
        }
        std::shuffle(live.begin(), live.end(), rng);
        const size_t keep = live.size() / 2;
        while (live.size() > keep) {
            const quint32 h = ElementHandle(live.back().get());
            live.pop_back();
            expected.erase(h);
            freed.push_back(h);
        }
        for (const auto& [h, e] : expected) ASSERT_EQ(ElementFromHandle(h), e) << h;
        for (quint32 h : freed) ASSERT_EQ(ElementFromHandle(h), nullptr) << h;
    }
    live.clear();
    for (const auto& [h, e] : expected) EXPECT_EQ(ElementFromHandle(h), nullptr) << h;
}
