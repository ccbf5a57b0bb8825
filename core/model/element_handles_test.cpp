// The table of reference numbers under churn: many elements numbered and
// freed in an order that mixes long probe runs, growth of the table and
// deletions in the middle of runs; every live number must keep naming its
// element and every freed one must name nothing.
#include "core/model/element.h"
#include "core/model/entity.h"


#include <gtest/gtest.h>

#include <ctime>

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

// Freeing costs in proportion to what is freed. Numbers are handed out in
// sequence, as they are while a script builds its elements, and freeing in
// the same order must not cost the length of the run of numbers after each
// one; children that leave their owner last-added-first (as nested blocks
// close) must not cost the length of the owner's list.
// The thread's CPU time: other work on a busy machine does not count.
double ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

TEST(ReferenceNumbers, FreeingTakesLinearTime)
{
    auto freeing = [](int n) {
        double best = 1e18;
        for (int round = 0; round < 3; ++round) {
            std::vector<TElement*> plain(static_cast<size_t>(n));
            for (auto& e : plain) {
                e = new TElement();
                ElementHandle(e);
            }
            TOwnerEntity owner;
            std::vector<TOwnerElement*> children(static_cast<size_t>(n));
            for (auto& c : children) {
                c = new TOwnerElement();
                owner.AddElement(c);
            }
            const quint32 first = ElementHandle(plain.front());
            const double start = ThreadCpuNs();
            for (TElement* e : plain) delete e;  // oldest number first
            for (auto it = children.rbegin(); it != children.rend(); ++it) delete *it;  // takes itself off the list
            best = std::min(best, ThreadCpuNs() - start);
            EXPECT_EQ(ElementFromHandle(first), nullptr);
            EXPECT_EQ(owner.Count(), 0);
        }
        return best;
    };
    const int n = 25000;
    const double small = freeing(n);
    const double large = freeing(4 * n);
    // Linear growth gives about 4; quadratic freeing gives 16.
    EXPECT_LT(large / small, 10.0) << small << " ns for " << n << ", " << large << " ns for " << 4 * n;
}
