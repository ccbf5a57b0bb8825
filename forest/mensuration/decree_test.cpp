// The decree table: built-in rows, the run-time replacement and the search
// for the row of a forest type.
#include "forest/mensuration/decree.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

class DecreeTable : public testing::Test {
protected:
    void SetUp() override { ResetRuntimeMZDTable(); }
    void TearDown() override { ResetRuntimeMZDTable(); }
};

struct Found {
    int targetSet = -7;
    int share = 0;
    QString species;
};

Found Find(const QString& type, const QString& mainSpecies, int zone)
{
    Found f;
    FindMZDRowsForLT(type, mainSpecies, zone, f.targetSet, f.share, f.species);
    return f;
}

strlt_MZD Row(int oHS, const char* lt, const char* hdr, int p, int lvs, const char* dr)
{
    strlt_MZD r;
    r.oHS = oHS;
    r.LT = QString::fromLatin1(lt);
    r.hdr = QString::fromLatin1(hdr);
    r.p = p;
    r.LVS = lvs;
    r.Dr = QString::fromLatin1(dr);
    return r;
}

TEST_F(DecreeTable, BuiltInRowsAsTranscribed)
{
    struct Case {
        int row, oHS;
        const char* lt;
        int p, lvs;
        const char* dr;
    };
    // Typed in by hand, independently of the table in the code.
    const Case cases[] = {
        {1, 13, "0M,0K,0N,", 5, 0, ",BK,BR,DB,DBZ,DG,JD,JR,MD,OS,"},
        {13, 21, "1A,2A,1Be,1De,2D9,2De,2Be,2He,", 50, 0,
         ",BB,BK,BRK,DB,DBZ,DG,HB,JD,JL,JLH,JS,JV,KL,LP,LPV,MD,MK,OS,TR,TS,"},
        {31, 29, "5U5,", 80, 0, ",BK,JD,JLH,JS,JV,KL,LP,LPV,OL,OLS,OS,"},
        {52, 51, "5N,5Ke,6N,6Ke,", 35, 5, ",BK,BR,DB,DBZ,DG,JD,JR,KL,LP,MD,OS,"},
        {85, 79, "7T,7G,7V9,8G,8Q9,8V9,7R,", 10, 0, ",BK,BR,BRP,JD,JR,KL,OLS,OS,"},
        {105, 1, "4L9,", 90, 0, ",OLS,VR,VRE,VRH,VRN,"},
        {114, 2, "8V,8O,8P,8Q,8G,8T,8R,", 1, 8, ",BK,BRP,JD,JR,KL,OLS,"},
        {116, 3, "9R,", 1, 9, ",BRC,JR,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        const strlt_MZD r = GetMZDRow(c.row);
        EXPECT_EQ(c.oHS, r.oHS);
        EXPECT_EQ(QString::fromLatin1(c.lt), r.LT);
        EXPECT_EQ(c.p, r.p);
        EXPECT_EQ(c.lvs, r.LVS);
        EXPECT_EQ(QString::fromLatin1(c.dr), r.Dr);
        EXPECT_TRUE(r.hdr.isEmpty());
    }
    // Shape of every row: forest types terminated, species enclosed.
    for (int row = 1; row <= kMZDRowCount; ++row) {
        const strlt_MZD r = GetBuiltInMZDRow(row);
        EXPECT_TRUE(r.LT.endsWith(QLatin1Char(','))) << row;
        EXPECT_TRUE(r.Dr.startsWith(QLatin1Char(',')) && r.Dr.endsWith(QLatin1Char(','))) << row;
        EXPECT_GT(r.p, 0) << row;
    }
    EXPECT_TRUE(GetMZDRow(0).LT.isEmpty());
    EXPECT_TRUE(GetMZDRow(117).LT.isEmpty());
}

TEST_F(DecreeTable, SearchOverBuiltInRows)
{
    struct Case {
        const char* type;
        int zone;
        int targetSet, share;
        const char* species;
    };
    const Case cases[] = {
        // Series key 5N, zone 5: the later of rows 50 and 52.
        {"5N1", 5, 51, 35, ",BK,BR,DB,DBZ,DG,JD,JR,KL,LP,MD,OS,"},
        // Zone 3: the later of the zone-0 rows 51 and 53, without oak.
        {"5N1", 3, 51, 35, ",BK,BR,DG,JD,JR,KL,LP,MD,OS,"},
        // Four characters: no full-key row, subtype key 1KE, finds row 11
        // (1Ke) before the series rows 17 and 18.
        {"1K1e", 0, 21, 50, ",BK,BR,DBZ,LP,MD,OS,"},
        {" 1k 1e ", 0, 21, 50, ",BK,BR,DBZ,LP,MD,OS,"},
        // Full key.
        {"0R9", 0, 1, 1, ",BRP,"},
        // The full key wins even over a series row of the given zone (row 69).
        {"5U7", 5, 51, 60, ",BK,DB,DBZ,JD,JLH,JR,JS,JV,KL,LP,LPV,OL,OLS,OS,"},
        // Two characters match through the full key only: 1L is row 8, not
        // the 1L5/1L7 rows.
        {"1L", 0, 19, 50, ",BB,DB,HB,JL,JLV,JV,JS,JSU,KL,LP,OL,TP,TPC,"},
        // Zone-specific rows on the full key: 8V in zone 8 is row 114, in
        // zone 0 row 84.
        {"8V", 8, 2, 1, ",BK,BRP,JD,JR,KL,OLS,"},
        {"8V", 0, 77, 5, ",BK,BR,BRP,JD,JR,KL,OLS,OS,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " zone " << c.zone);
        const Found f = Find(QString::fromLatin1(c.type), QString(), c.zone);
        EXPECT_EQ(c.targetSet, f.targetSet);
        EXPECT_EQ(c.share, f.share);
        EXPECT_EQ(QString::fromLatin1(c.species), f.species);
    }
}

TEST_F(DecreeTable, NoRowLeavesTargetSetAndGivesMinusOne)
{
    // Unknown types, and types too short to be a forest type: a single
    // character would otherwise hit "1L5," through "5,", and an empty type
    // would hit every row through ",".
    for (const char* type : {"9Q", "7X1", "", " ", "5", "xx"}) {
        SCOPED_TRACE(type);
        int targetSet = 42;
        int share = 0;
        QString species = QStringLiteral("stale");
        FindMZDRowsForLT(QString::fromLatin1(type), QString(), 0, targetSet, share, species);
        EXPECT_EQ(42, targetSet);
        EXPECT_EQ(-1, share);
        EXPECT_TRUE(species.isEmpty());
    }
}

TEST_F(DecreeTable, AdmissibleSpecies)
{
    struct Case {
        const char* species;
        const char* type;
        int zone;
        bool admissible;
    };
    const Case cases[] = {
        {"DB", "5N1", 5, true},   {"db", "5N1", 5, true},  {"DB", "5N1", 3, false},
        {" BRP ", "0R9", 0, true}, {"BR", "0R9", 0, false}, // ",BR," is not in ",BRP,"
        {"", "0R9", 0, false},    {"BK", "9Q", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.admissible, IsMZDSpeciesForLT(QString::fromLatin1(c.species), QString::fromLatin1(c.type),
                                                  QString(), c.zone))
            << c.species << " " << c.type << " zone " << c.zone;
}

TEST_F(DecreeTable, RuntimeTableReplacesBuiltInRows)
{
    EXPECT_TRUE(IsRuntimeMZDTableEmpty());
    // Rows limited to main species and zones.
    SetRuntimeMZDRow(1, Row(43, "3K,4K,", "SM", 20, 0, ",BK,"));
    SetRuntimeMZDRow(2, Row(43, "3K,4K,", " ", 30, 0, ",BK,JD,"));
    SetRuntimeMZDRow(3, Row(44, "3K,", "SM,BO", 25, 4, ",DB,"));
    SetRuntimeMZDRow(4, Row(45, "3K,", "", 33, 4, ",LP,"));
    EXPECT_FALSE(IsRuntimeMZDTableEmpty());

    struct Case {
        const char* mainSpecies;
        int zone;
        int targetSet, share;
    };
    const Case cases[] = {
        {"SM", 4, 44, 25},  // species in hdr and the zone
        {"SM", 2, 43, 20},  // species in hdr, zone 0
        {"BO", 4, 44, 25},
        {"BK", 4, 45, 33},  // blank hdr and the zone (hdr of row 2 is blank)
        {"BK", 2, 43, 30},  // blank hdr, zone 0
        {"", 4, 45, 33},    // an empty main species is in no hdr
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mainSpecies << " zone " << c.zone);
        const Found f = Find(QStringLiteral("3K"), QString::fromLatin1(c.mainSpecies), c.zone);
        EXPECT_EQ(c.targetSet, f.targetSet);
        EXPECT_EQ(c.share, f.share);
    }
    // The built-in rows are no longer consulted.
    EXPECT_EQ(-1, Find(QStringLiteral("5N1"), QString(), 5).share);
    EXPECT_EQ(43, GetMZDRow(1).oHS);

    // Marked empty again: the built-in rows serve.
    MarkRuntimeMZDTableEmpty();
    EXPECT_TRUE(IsRuntimeMZDTableEmpty());
    EXPECT_EQ(35, Find(QStringLiteral("5N1"), QString(), 5).share);
    EXPECT_EQ(13, GetMZDRow(1).oHS);
}

} // namespace
