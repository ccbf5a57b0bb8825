// The state-map sheet series: the sheet list, the detail of a sheet, the
// sheets and names at a point and the neighbours.
#include "gis/mapspaces/smo.h"

#include "platform/encoding/codepage.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// googletest builds the fixture anew for every test, so each one starts with an empty root and a
// temporary directory of its own.
class StateMap : public ::testing::Test {
protected:
    // Writes the sheet list in the ANSI code page and reads it into root.
    QString WriteList(const QString& text)
    {
        const QString name = dir.filePath(QStringLiteral("MAPLSMO.TXT"));
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes are on disk before the list is read: f closes itself when WriteList returns,
        // ahead of the call that takes the name.
        f.write(dx::encoding::toCodePage(text, "CP1250"));
        return name;
    }

    QTemporaryDir dir;
    TSMO root;
};

}  // namespace

TEST_F(StateMap, TheListGivesSheetsOfTwentyFiveByTwentyKilometres)
{
    // The second line, indented by two blanks, fixes the field positions.
    root.Create_SMO_50_ByScript(WriteList(QStringLiteral("SL RA ZKR  NAZEV\r\n"
                                                         "  40 56 ABCD Čáslav\r\n"
                                                         "  41 56 BRNO Brno-venkov\r\n"
                                                         "  40 57 ZNOJ Znojmo\r\n")));
    ASSERT_EQ(root.ColumnCount(), 2);
    TSMO_50* caslav = root.Get_SMO_50_ByAbbrev(QStringLiteral("ABCD"));
    ASSERT_NE(caslav, nullptr);
    EXPECT_EQ(caslav->GetName(), QStringLiteral("Čáslav"));
    // Column and row numbers count 25 km steps west and 20 km steps south from the origin, and the
    // number gives the edge nearest to it. For 40 56 that is x from -1025000 to -1000000 and y
    // from -1140000 to -1120000.
    EXPECT_EQ(
        caslav->DoubleRect(), (TDoubleRect {-25000.0 * 41, -20000.0 * 57, -25000.0 * 40, -20000.0 * 56}));
    EXPECT_EQ(caslav->Scale(), 50000);
    EXPECT_EQ(root.Get_SMO_50_ByAbbrev(QStringLiteral("ZNOJ"))->GetName(), QStringLiteral("Znojmo"));
    EXPECT_EQ(root.Get_SMO_50_ByName(QStringLiteral("BRNO-VENKOV")),
        root.Get_SMO_50_ByAbbrev(QStringLiteral("BRNO")));
    // Only the letters A to Z are compared without regard to case.
    EXPECT_EQ(root.Get_SMO_50_ByName(QStringLiteral("čáslav")), nullptr);
    EXPECT_EQ(root.Get_SMO_50_ByName(QStringLiteral("ČáSLAV")), caslav);
    EXPECT_EQ(root.Get_SMO_50_ByAbbrev(QStringLiteral("abcd")), nullptr);
}

TEST_F(StateMap, AFieldThatIsNoNumberRaisesAndKeepsTheSheetsBefore)
{
    // The header line x passes and AAAA is added; then 1x fails as a number and ends the reading,
    // so CCCC on the line after it is not reached.
    EXPECT_ANY_THROW(root.Create_SMO_50_ByScript(
        WriteList(QStringLiteral("x\n10 20 AAAAPrvni\n1x 20 BBBBDruhy\n12 20 CCCCTreti\n"))));
    EXPECT_NE(root.Get_SMO_50_ByAbbrev(QStringLiteral("AAAA")), nullptr);
    EXPECT_EQ(root.Get_SMO_50_ByAbbrev(QStringLiteral("CCCC")), nullptr);
    EXPECT_ANY_THROW(root.Create_SMO_50_ByScript(dir.filePath(QStringLiteral("chybi.txt"))));
}

TEST_F(StateMap, TheDetailOfASheet)
{
    TSMO_50* s = root.Add_SMO_50_ByName(10, 20, QStringLiteral("A"), QStringLiteral("Ahoj"));
    s->Make10Detail();
    QSet<QString> names;
    for (int i = 0; i < s->ColumnCount(); ++i)
        for (int k = 0; k < s->GetColumn(i)->Count(); ++k) names << s->GetSpace(i, k)->GetName();
    EXPECT_EQ(names.size(), 25);
    // A 1:10000 sheet covers two 1:5000 columns and two rows and is named by the lower, even
    // number of each, hence the steps of 2.
    for (int c = 0; c <= 8; c += 2)
        for (int r = 0; r <= 8; r += 2) EXPECT_TRUE(names.contains(QStringLiteral("A %1-%2").arg(c).arg(r)));
    // Column 0 lies at the east edge, row 0 at the north edge.
    TSMO_10* ne = s->Get_SMO_10_ByCR(1, 1);
    ASSERT_NE(ne, nullptr);
    EXPECT_EQ(ne->GetName(), QStringLiteral("A 0-0"));
    EXPECT_EQ(ne->MaxX(), s->MaxX());
    EXPECT_EQ(ne->MaxY(), s->MaxY());

    s->Make25Detail();
    // After Make25Detail the quarters stand ahead of the matrix that Make10Detail made, in falling
    // order: Get(0) is number 4 and Get(3) is number 1.
    for (int i = 0; i < 4; ++i) {
        auto* q = dynamic_cast<TSMO_25*>(s->Get(i));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->Number(), 4 - i);
    }
    // Column 7 starts 17500 m west of the east edge and row 6 starts 12000 m south of the north
    // edge. Both are past the halves at 12500 and 10000, so the pair falls in the south-west
    // quarter, number 3.
    TSMO_25* q3 = s->Get_SMO_25_ByCR(7, 6);
    ASSERT_NE(q3, nullptr);
    EXPECT_EQ(q3->GetName(), QStringLiteral("A25-3"));
    EXPECT_EQ(q3->DoubleRect(), (TDoubleRect {s->MinX(), s->MinY(), s->MinX() + 12500, s->MinY() + 10000}));
    EXPECT_EQ(q3->FullName(), QStringLiteral("Ahoj  25-3"));

    // A 1:10000 sheet's four 1:5000 sheets and a 1:5000 sheet's four 1:2000.
    ne->MakeDetail();
    TSMO_5* s5 = ne->Get_SMO_5_ByCR(1, 0);
    ASSERT_NE(s5, nullptr);
    EXPECT_EQ(s5->GetName(), QStringLiteral("A 1-0"));
    EXPECT_EQ(
        s5->DoubleRect(), (TDoubleRect {s->MaxX() - 5000, s->MaxY() - 2000, s->MaxX() - 2500, s->MaxY()}));
    EXPECT_EQ(s5->FullName(), QStringLiteral("Ahoj  1-0"));
    s5->MakeDetail();
    TSMO_2* s2 = s5->Get_SMO_2_ByCR(1, 1);
    ASSERT_NE(s2, nullptr);
    // Quarters are numbered 1 north-west, 2 north-east, 3 south-west and 4 south-east, while
    // columns count from the east, so column 1, row 1 is number 3.
    EXPECT_EQ(s2->Number(), 3);
    EXPECT_EQ(s2->GetName(), QStringLiteral("A 1-0 / 3"));
    EXPECT_EQ(s2->FullName(), QStringLiteral("Ahoj  1-0 / 3"));
    EXPECT_EQ(s2->DoubleRect(),
        (TDoubleRect {s5->MaxX() - 2500, s5->MaxY() - 2000, s5->MaxX() - 1250, s5->MaxY() - 1000}));
}

TEST_F(StateMap, SheetsAndNamesAtAPoint)
{
    TSMO_50* s = root.Add_SMO_50_ByName(10, 20, QStringLiteral("ABCD"), QStringLiteral("Ahoj"));
    s->MakeDetail();
    // 100 m west and south of the north-east corner.
    double x = s->MaxX() - 100, y = s->MaxY() - 100;
    EXPECT_EQ(root.GetSMO_50Name(x, y), QStringLiteral("Ahoj"));
    EXPECT_EQ(root.GetSMO_5Name(x, y), QStringLiteral("ABCD 0-0"));
    EXPECT_EQ(root.GetSMO_25Name(x, y), QStringLiteral("ABCD25-2"));
    EXPECT_EQ(root.GetSMO_2Name(x, y), QStringLiteral("ABCD 0-0 / 2"));
    // The full names at a point put two blanks after the 1:50000 sheet's own
    // full name, which ends in two already.
    EXPECT_EQ(root.GetSMO_2FullName(x, y), QStringLiteral("Ahoj    0-0 / 2"));
    EXPECT_EQ(root.GetSMO_25(x, y)->Number(), 2);
    QString n50, n25 = QStringLiteral("keep"), n10, n5, n2;
    root.GetSMONamesByCoord(x, y, n50, n25, n10, n5, n2);
    EXPECT_EQ(n50, QStringLiteral("Ahoj"));
    // This call gives bare parts: the number alone for 1:25000 and the ending " / 2" for 1:2000,
    // where GetSMO_25Name and GetSMO_2Name give whole names.
    EXPECT_EQ(n25, QStringLiteral("2"));
    EXPECT_EQ(n10, QStringLiteral("ABCD 0-0"));
    EXPECT_EQ(n5, QStringLiteral("ABCD 0-0"));
    EXPECT_EQ(n2, QStringLiteral(" / 2"));

    // 3000 m west: 1:5000 column 1, the 1:10000 sheet of the pair 0.
    x = s->MaxX() - 3000;
    EXPECT_EQ(root.GetSMO_5Name(x, y), QStringLiteral("ABCD 1-0"));
    EXPECT_EQ(root.GetSMO_10Name(x, y), QStringLiteral("ABCD 0-0"));
    EXPECT_EQ(root.GetSMO_10(x, y)->GetName(), QStringLiteral("ABCD 0-0"));
    EXPECT_EQ(root.GetSMO_10FullName(x, y), QStringLiteral("Ahoj    0-0"));

    // The worked example: column 6, row 4 and the south-west quarter.
    x = s->MaxX() - 6 * 2500 - 100;
    y = s->MaxY() - 4 * 2000 - 100;
    // 15100 / 2500 is 6.04 and 8100 / 2000 is 4.05; the extra 100 m keep the point off the sheet
    // borders.
    EXPECT_EQ(root.GetSMO_5Name(x, y), QStringLiteral("ABCD 6-4"));
    x = s->MinX() + 100;
    y = s->MinY() + 100;
    EXPECT_EQ(root.GetSMO_25Name(x, y), QStringLiteral("ABCD25-3"));
    EXPECT_EQ(root.GetSMO_25FullName(x, y), QStringLiteral("Ahoj  25-3"));

    // Outside every sheet.
    root.GetSMONamesByCoord(0, 0, n50, n25, n10, n5, n2);
    // The sheet spans x -275000 to -250000 and y -420000 to -400000, so 0, 0 misses it. A miss
    // gives single blanks here, but other texts from the single-name functions below.
    EXPECT_EQ(n50, QStringLiteral(" "));
    EXPECT_EQ(n2, QStringLiteral(" "));
    EXPECT_EQ(root.GetSMO_50FullName(0, 0), QStringLiteral("Není"));
    EXPECT_EQ(root.GetSMO_5Name(0, 0), QString());
}

TEST_F(StateMap, NeighboursOfTheSameScale)
{
    TSMO_50* west = root.Add_SMO_50_ByName(11, 20, QStringLiteral("WEST"), QStringLiteral("Zapad"));
    TSMO_50* s = root.Add_SMO_50_ByName(10, 20, QStringLiteral("EAST"), QStringLiteral("Vychod"));
    s->Make10Detail();
    EXPECT_EQ(s->LeftMapSpace(), west);
    EXPECT_EQ(s->RightMapSpace(), nullptr);
    EXPECT_EQ(s->LeftMSName(), QStringLiteral("Zapad"));
    EXPECT_EQ(s->LeftMSFullName(), QStringLiteral("Zapad  "));
    TSMO_10* sheet = s->Get_SMO_10_ByCR(2, 2);
    ASSERT_NE(sheet, nullptr);
    // Neighbours of a 1:10000 sheet are two numbers away, and as columns count westwards the left
    // one has the higher number, 4, and the right one 0.
    EXPECT_EQ(sheet->TopMapSpace(), s->Get_SMO_10_ByCR(2, 0));
    EXPECT_EQ(sheet->BottomMapSpace(), s->Get_SMO_10_ByCR(2, 4));
    EXPECT_EQ(sheet->LeftMapSpace(), s->Get_SMO_10_ByCR(4, 2));
    EXPECT_EQ(sheet->RightMapSpace(), s->Get_SMO_10_ByCR(0, 2));
    EXPECT_EQ(sheet->TopMSName(), QStringLiteral("EAST 2-0"));
    // The western neighbour of column 8 lies in the next 1:50000 sheet.
    EXPECT_EQ(s->Get_SMO_10_ByCR(8, 0)->LeftMSName(), QStringLiteral("WEST 0-0"));

    TSMO_5* s5 = sheet->Add_SMO_5_ByCR(2, 2);
    s5->MakeDetail();
    TSMO_2* s2 = s5->Get_SMO_2_ByCR(0, 0);
    EXPECT_EQ(s2->TopMapSpace(), nullptr);
    EXPECT_EQ(s2->LeftMapSpace(), nullptr);
    EXPECT_EQ(s2->LeftMSName(), QStringLiteral("EAST 2-2 / 1"));
    // Column 0, row 0 is the north-east quarter, 2. Above it lies quarter 4 of the 1:5000 sheet
    // one row north, 2-1, which was not made; only the name is worked out.
    EXPECT_EQ(s2->TopMSName(), QStringLiteral("EAST 2-1 / 4"));
}

TEST_F(StateMap, DetailByEntityMakesExactlyTheOverlappingSheets)
{
    TSMO_50* s = root.Add_SMO_50_ByName(10, 20, QStringLiteral("A"), QStringLiteral("A"));
    TRectEntity area;
    // A box over 1:5000 columns 3 to 4 and rows 1 to 2 (inside).
    area.SetByDoubleRect({s->MaxX() - 12000, s->MaxY() - 5500, s->MaxX() - 8000, s->MaxY() - 2500});
    root.Create5DetailByEntity(&area);
    QStringList names10, names5;
    for (int i = 0; i < s->ColumnCount(); ++i)
        for (int k = 0; k < s->GetColumn(i)->Count(); ++k) {
            auto* s10 = dynamic_cast<TSMO_10*>(s->GetSpace(i, k));
            names10 << s10->GetName();
            for (int a = 0; a < s10->ColumnCount(); ++a)
                for (int b = 0; b < s10->GetColumn(a)->Count(); ++b) names5 << s10->GetSpace(a, b)->GetName();
        }
    names10.sort();
    names5.sort();
    // Columns 3 and 4 fall in the pairs 2 and 4, rows 1 and 2 in the pairs 0 and 2, which makes
    // four sheets with one 1:5000 sheet in each.
    EXPECT_EQ(names10, (QStringList {"A 2-0", "A 2-2", "A 4-0", "A 4-2"}));
    EXPECT_EQ(names5, (QStringList {"A 3-1", "A 3-2", "A 4-1", "A 4-2"}));
}

TEST_F(StateMap, CopiesWithDetail)
{
    TSMO_50* s = root.Add_SMO_50_ByName(10, 20, QStringLiteral("A"), QStringLiteral("Ahoj"));
    std::unique_ptr<TMapSpace> copy(s->SelfCopyWithDetail());
    ASSERT_NE(dynamic_cast<TSMO_50*>(copy.get()), nullptr);
    EXPECT_EQ(copy->GetName(), QStringLiteral(" "));
    EXPECT_EQ(copy->Abbrev(), QStringLiteral("A"));
    EXPECT_EQ(copy->DoubleRect(), s->DoubleRect());
    EXPECT_EQ(copy->ColumnCount(), 5);
    EXPECT_EQ(dynamic_cast<TSMO_25*>(copy->Get(0))->Number(), 4);
    EXPECT_EQ(s->ColumnCount(), 0);  // the original keeps no detail
    std::unique_ptr<TMapSpace> c25(s->SelfCopyWithDetail25());
    EXPECT_EQ(c25->ColumnCount(), 0);
    // ColumnCount on the line before goes through Matrix(), which lists a matrix when there is
    // none, so it counts here beside the quarters.
    EXPECT_EQ(c25->Count(), 5);  // four quarters and the empty matrix
}
