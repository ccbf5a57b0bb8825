#include "forest/storage/plan/binding.h"

#include "forest/element/columns.h"
#include "forest/records/records.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The storey table of the 1998 set, bound to a table that has every column
// but ZAKM and VEK_br, at the places of a made-up field list.
TEST(PlanBinding, PlacesEachColumnOnceWithItsConditionsAndRecordColumn)
{
    RegisterForestRecordClasses();
    const TPlanTableInfo& info = PlanColumns(TPlanTable::Etaz);
    std::map<std::string, int> asked;
    int next = 0;
    TPlanBinding b({info.cols, info.count}, TPlanFormat::P98, 0, false, [&](const char* name) {
        ++asked[QString::fromLatin1(name).toUpper().toStdString()];
        const std::string n(name);
        return n == "ZAKM" || n == "VEK_br" ? -1 : next++;
    });
    // Once per name, though several entries name some columns.
    for (const auto& [name, times] : asked) EXPECT_EQ(times, 1) << name;

    struct TCase {
        const char* column;
        bool hasColumn, hasTwin, on2010, on2011;
    };
    const TCase cases[] = {
        {"VEK", true, false, true, true}, {"PODIL_ET", true, true, false, true},  // the 2011 layout only
        {"ZAKM", false, true, true, false},                                       // the 2010 layout only
    };
    for (const TCase& c : cases) {
        const int i = b.EntryOf(c.column);
        ASSERT_GE(i, 0) << c.column;
        EXPECT_EQ(b.Slot(i).column >= 0, c.hasColumn) << c.column;
        EXPECT_EQ(b.Slot(i).twin >= 0, c.hasTwin) << c.column;
        EXPECT_EQ(b.On(i, false), c.on2010) << c.column;
        EXPECT_EQ(b.On(i, true), c.on2011) << c.column;
    }
    // Names are matched without regard to case; an unknown one is no entry.
    EXPECT_EQ(b.EntryOf("podil_et"), b.EntryOf("PODIL_ET"));
    EXPECT_EQ(b.EntryOf("NO_SUCH_COLUMN"), -1);
    EXPECT_TRUE(b.ReadsTwins());

    // The record column of an entry, for the class asked.
    const int vek = b.EntryOf("VEK");
    const TColumnTable* table = nullptr;
    EXPECT_EQ(b.Property(vek, &TEtaz::StaticClass(), &table), FindColumn(&TEtaz::StaticClass(), "VEK"));
    EXPECT_EQ(table, TableOfColumn(FindColumn(&TEtaz::StaticClass(), "VEK")));
    EXPECT_EQ(b.Property(vek, &TDrevina::StaticClass()), FindColumn(&TDrevina::StaticClass(), "VEK"));
}

}  // namespace
