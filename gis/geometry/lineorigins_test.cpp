// The direction flags of chained parts: the bit layout that travels in the
// model files as hexadecimal text, and the moves when a part is inserted or
// taken out.
#include "gis/geometry/lineorigins.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TLineOrigins Flags(const std::vector<bool>& flags)
{
    TLineOrigins o;
    for (int i = 0; i < int(flags.size()); ++i) o.Set(i, flags[size_t(i)]);
    return o;
}

std::vector<bool> Read(const TLineOrigins& o, int n)
{
    std::vector<bool> flags;
    for (int i = 0; i < n; ++i) flags.push_back(o.Get(i));
    return flags;
}

TEST(LineOrigins, BitsTravelAsUpperCaseHexPairs)
{
    struct Case {
        std::vector<int> set;
        const char* hex;
    };
    const Case cases[] = {
        {{}, ""},
        {{0, 2}, "05"},
        {{8}, "0001"},
        {{7}, "80"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 15}, "FF80"},
    };
    for (const Case& c : cases) {
        TLineOrigins o;
        for (int i : c.set) o.Set(i, true);
        EXPECT_EQ(o.Hex(), c.hex);
        TLineOrigins back;
        back.SetHex(c.hex);
        for (int i = 0; i < 20; ++i) EXPECT_EQ(back.Get(i), o.Get(i)) << c.hex << " part " << i;
    }
}

TEST(LineOrigins, ReadingHexIgnoresAnOddDigitAndReadsABadPairAsZero)
{
    TLineOrigins o;
    o.SetHex("a5F");  // lower case accepted, the lone F ignored
    EXPECT_EQ(o.Hex(), "A5");
    EXPECT_EQ(Read(o, 9), std::vector<bool>({true, false, true, false, false, true, false, true, false}));
    o.SetHex("zz01");
    EXPECT_EQ(o.Hex(), "0001");
    o.SetHex("");
    EXPECT_TRUE(o.Empty());
    EXPECT_FALSE(o.Get(0));
    EXPECT_FALSE(o.Get(-1));
    o.Set(-1, true);
    EXPECT_TRUE(o.Empty());
}

TEST(LineOrigins, InsertAndRemoveMoveTheLaterFlags)
{
    // The first of three parts (set, clear, set) taken out: (clear, set).
    TLineOrigins o = Flags({true, false, true});
    o.Remove(0);
    EXPECT_EQ(Read(o, 3), std::vector<bool>({false, true, false}));

    // Inserting at 1 moves parts 1 and later up; the new part's flag is
    // then set by the caller.
    o = Flags({true, false, true});
    o.Insert(1);
    o.Set(1, true);
    EXPECT_EQ(Read(o, 5), std::vector<bool>({true, true, false, true, false}));

    // Across a byte: part 7's set flag moves to part 8, the bytes grow.
    o = Flags({false, false, false, false, false, false, false, true});
    EXPECT_EQ(o.Hex(), "80");
    o.Insert(0);
    EXPECT_EQ(o.Hex(), "0001");
    o.Remove(0);
    EXPECT_EQ(o.Hex(), "8000");
    o.Remove(3);
    EXPECT_EQ(Read(o, 9), std::vector<bool>({false, false, false, false, false, false, true, false, false}));

    TLineOrigins none;
    none.Remove(0);
    none.Insert(0);
    EXPECT_TRUE(none.Empty());
}

}  // namespace
