// The work tables of the management-set computations: their shapes, the
// ranges of their indexes, that they start zero-filled, and that a set makes
// all seven new in their fixed order.
#include "forest/rules/mgmtsetbuffers.h"

#include "forest/element/forestelement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

TEST(MgmtSetWorkTables, ShapesAndIndexRanges)
{
    TMgmtSetWorkTables t;

    // typ_vv: rows 1..200, positions 1..42, each entry a character and a byte.
    static_assert(sizeof(typ_vvEntry::znak) == 2 && sizeof(typ_vvEntry::hodnota) == 1);
    t.vv().a(1, 1) = {u'A', 7};
    t.vv().a(200, 42) = {u'ž', 255};
    EXPECT_EQ(t.vv().a(1, 1).znak, u'A');
    EXPECT_EQ(t.vv().a(200, 42).hodnota, 255);
    EXPECT_EQ(t.vv().a(200, 42).znak, u'ž');
    // Neighbouring entries are separate: the last position of a row is not
    // the first of the next.
    t.vv().a(2, 1).hodnota = 9;
    EXPECT_EQ(t.vv().a(1, 42).hodnota, 0);
    for (auto [row, pos] : {std::pair {0, 1}, {1, 0}, {201, 1}, {1, 43}})
        EXPECT_THROW(t.vv().a(row, pos), ERangeError) << row << "," << pos;

    // typ_vt from 1, Tseznhs from 0, typ_polsloup from 1.
    struct Range {
        const char* name;
        int low, high;
        std::function<void(int)> touch;
    };
    const Range ranges[] = {
        {"typ_vt", 1, 200, [&](int i) { t.vt().a(i) = i; }},
        {"Tseznhs", 0, 200, [&](int i) { t.seznhs().a(i) = i; }},
        {"typ_polsloup", 1, 150, [&](int i) { t.polsloup().a(i).b[7] = quint8(i); }},
    };
    for (const Range& r : ranges) {
        EXPECT_NO_THROW(r.touch(r.low)) << r.name;
        EXPECT_NO_THROW(r.touch(r.high)) << r.name;
        EXPECT_THROW(r.touch(r.low - 1), ERangeError) << r.name;
        EXPECT_THROW(r.touch(r.high + 1), ERangeError) << r.name;
    }
    EXPECT_EQ(t.vt().a(200), 200);
    EXPECT_EQ(t.seznhs().a(0), 0);
    EXPECT_EQ(t.seznhs().a(200), 200);
    EXPECT_EQ(t.polsloup().a(150).b[7], 150);
    static_assert(sizeof(typ_polsloupRecord) == 8);

    // The byte buffers hold exactly their sizes.
    EXPECT_EQ(t.polCisHS().a.size(), 900u);
    EXPECT_EQ(t.polcisRad().a.size(), 1700u);
    EXPECT_EQ(t.hstext().a.size(), 33600u);
}

TEST(MgmtSetWorkTables, StartZeroFilled)
{
    // Dirty the memory a set is likely to reuse first.
    {
        TMgmtSetWorkTables dirty;
        dirty.vv().a(100, 21) = {u'x', 1};
        dirty.vt().a(100) = -1;
        dirty.seznhs().a(100) = 999;
        dirty.hstext().a.fill(0xff);
    }
    TMgmtSetWorkTables t;
    for (int r = 1; r <= typ_vv::kRows; ++r)
        for (int p = 1; p <= typ_vv::kPositions; ++p)
            ASSERT_TRUE(t.vv().a(r, p).znak == 0 && t.vv().a(r, p).hodnota == 0) << r << "," << p;
    for (int i = 1; i <= typ_vt::kCount; ++i) ASSERT_EQ(t.vt().a(i), 0) << i;
    for (int i = 0; i < Tseznhs::kCount; ++i) ASSERT_EQ(t.seznhs().a(i), 0) << i;
    for (int i = 1; i <= typ_polsloup::kCount; ++i)
        ASSERT_TRUE(std::all_of(
            t.polsloup().a(i).b.begin(), t.polsloup().a(i).b.end(), [](quint8 b) { return b == 0; }));
    auto zero
        = [](const auto& a) { return std::all_of(a.begin(), a.end(), [](quint8 b) { return b == 0; }); };
    EXPECT_TRUE(zero(t.polCisHS().a));
    EXPECT_TRUE(zero(t.polcisRad().a));
    EXPECT_TRUE(zero(t.hstext().a));
}

TEST(MgmtSetWorkTables, EachSetMakesAllSevenNewInTheirOrder)
{
    TMgmtSetWorkTables first;
    TMgmtSetWorkTables second;
    auto numbers = [](const TMgmtSetWorkTables& s) {
        return std::vector<quint64> {s.vv().CreationNumber(), s.vt().CreationNumber(),
            s.seznhs().CreationNumber(), s.polsloup().CreationNumber(), s.polCisHS().CreationNumber(),
            s.polcisRad().CreationNumber(), s.hstext().CreationNumber()};
    };
    const auto a = numbers(first);
    const auto b = numbers(second);
    // typ_vv, typ_vt, Tseznhs, typ_polsloup, typ_polCisHS, typ_polcisRad,
    // typ_hstext, one right after the other.
    for (size_t i = 1; i < a.size(); ++i) {
        EXPECT_EQ(a[i], a[i - 1] + 1) << i;
        EXPECT_EQ(b[i], b[i - 1] + 1) << i;
    }
    EXPECT_EQ(b.front(), a.back() + 1);
    EXPECT_NE(&first.vv(), &second.vv());
}

namespace {
struct UnitWithTables : TObecnyLesniPrvek {
    TMgmtSetWorkTables tables;
};
TMgmtSetWorkTables* TablesOf(TObecnyLesniPrvek* unit)
{
    auto* u = dynamic_cast<UnitWithTables*>(unit);
    return u ? &u->tables : nullptr;
}
}  // namespace

TEST(MgmtSetWorkTables, CurrentSetIsTheCurrentUnitsOwn)
{
    SetMgmtSetWorkTablesOfUnit(&TablesOf);
    EXPECT_EQ(CurrentMgmtSetWorkTables(), nullptr);  // no unit current
    {
        UnitWithTables one;
        UnitWithTables two;
        SetCurrentForestUnit(&one);
        EXPECT_EQ(CurrentMgmtSetWorkTables(), &one.tables);
        SetCurrentForestUnit(&two);
        EXPECT_EQ(CurrentMgmtSetWorkTables(), &two.tables);
        TObecnyLesniPrvek plain;
        SetCurrentForestUnit(&plain);
        EXPECT_EQ(CurrentMgmtSetWorkTables(), nullptr);
        SetCurrentForestUnit(&one);
    }
    // The unit is gone, and with it its tables.
    EXPECT_EQ(CurrentMgmtSetWorkTables(), nullptr);
    SetMgmtSetWorkTablesOfUnit(nullptr);
    SetCurrentForestUnit(nullptr);
}
