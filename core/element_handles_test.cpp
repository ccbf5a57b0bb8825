// The table of reference numbers under churn: many elements numbered and
// freed in an order that mixes long probe runs, growth of the table and
// deletions in the middle of runs; every live number must keep naming its
// element and every freed one must name nothing.
#include "core/element.h"
#include "core/entity.h"

#include <QElapsedTimer>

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

// Freeing a tree costs in proportion to its size: every freed element
// leaves the table of numbers and its owner's list, and neither may cost
// the length of a run of numbers or of the list. Numbers are handed out in
// sequence, as they are while a script builds its elements.
TEST(ReferenceNumbers, FreeingATreeTakesLinearTime)
{
    auto freeing = [](int n) {
        double best = 1e9;
        for (int round = 0; round < 2; ++round) {
            auto* root = new TOwnerEntity();
            for (int i = 0; i < n; ++i) {
                auto* child = new TOwnerElement();
                root->AddElement(child);
                ElementHandle(child);
            }
            const quint32 last = ElementHandle(root->Get(n - 1));
            QElapsedTimer t;
            t.start();
            delete root;
            best = std::min(best, double(t.nsecsElapsed()));
            EXPECT_EQ(ElementFromHandle(last), nullptr);
        }
        return best;
    };
    const int n = 50000;
    const double small = freeing(n);
    const double large = freeing(8 * n);
    // Linear growth gives about 8; the former quadratic freeing gave 64.
    EXPECT_LT(large / small, 24.0) << small << " ns for " << n << ", " << large << " ns for " << 8 * n;
}
