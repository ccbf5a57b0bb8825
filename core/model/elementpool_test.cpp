// The element pool: objects of each size class are distinct while alive,
// freed ones are reused for the same size, sizes above the largest class go
// to the heap, and the pool's counts follow.
#include "core/model/elementpool.h"

#include "core/model/entity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

TEST(ElementPool, LiveObjectsAreDistinctAndKeepTheirBytes)
{
    TElementPool pool;
    struct Made {
        unsigned char* p;
        std::size_t size;
    };
    std::vector<Made> made;
    // More than one slab of several sizes, interleaved.
    const std::size_t sizes[] = {1, 16, 17, 100, 416, 1024, 1025, 4000};
    for (int i = 0; i < 3000; ++i) {
        const std::size_t size = sizes[i % 8];
        auto* p = static_cast<unsigned char*>(pool.Allocate(size));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        std::memset(p, i & 0xFF, size);
        made.push_back({p, size});
    }
    EXPECT_GE(pool.SlabBytes(), 2 * TElementPool::kSlab);
    for (std::size_t i = 0; i < made.size(); ++i)
        for (std::size_t b = 0; b < made[i].size; ++b)
            ASSERT_EQ(made[i].p[b], static_cast<unsigned char>(i & 0xFF)) << "object " << i << " byte " << b;
    std::set<unsigned char*> starts;
    for (const Made& m : made) EXPECT_TRUE(starts.insert(m.p).second);
    for (const Made& m : made) pool.Release(m.p, m.size);
    EXPECT_EQ(pool.BytesInUse(), 0u);
}

TEST(ElementPool, FreedMemoryIsReusedForTheSameSizeClass)
{
    TElementPool pool;
    void* a = pool.Allocate(400);
    void* b = pool.Allocate(400);
    EXPECT_EQ(pool.BytesInUse(), 2 * 400u);
    pool.Release(a, 400);
    // 390 rounds to the same class of 400 bytes: the freed block comes back.
    EXPECT_EQ(pool.Allocate(390), a);
    const std::size_t slabs = pool.SlabBytes();
    // Freeing and making again many times takes no new slab.
    for (int i = 0; i < 10000; ++i) pool.Release(pool.Allocate(64), 64);
    EXPECT_EQ(pool.SlabBytes(), slabs);
    pool.Release(a, 390);
    pool.Release(b, 400);
    EXPECT_EQ(pool.BytesInUse(), 0u);
}

TEST(ElementPool, ElementsOfEveryKindAreMadeAndFreedThroughIt)
{
    // A tree of entities and leaves freed as a whole: each element goes back
    // with the size of its own class.
    auto* root = new TEntity();
    for (int i = 0; i < 1000; ++i) {
        auto* child = new TOwnerEntity();
        child->SetName(QStringLiteral("e%1").arg(i));
        for (int k = 0; k < 3; ++k) child->AddElement(new TOwnerElement());
        root->AddElement(child);
    }
    EXPECT_EQ(root->Count(), 1000);
    EXPECT_EQ(root->WholeCount(), 4000);
    delete root;
}
