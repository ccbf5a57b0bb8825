// Spaces and map spaces: columns and rows, the searches, the freeing of
// empty spaces, the records of the model files.
#include "gis/mapspaces/mapspace.h"
#include "gis/mapspaces/mapszm.h"
#include "gis/mapspaces/registration.h"
#include "gis/mapspaces/smo.h"
#include "gis/mapspaces/spacetree.h"

#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/rectentity.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The caller owns the new space until AddSpace or AddElement hands it to a tree. T picks the
// class, so one helper serves plain spaces, user spaces and sheets.
template <class T = TSpaceTree> T* Space(double minX, double minY, double maxX, double maxY)
{
    auto* s = new T();
    s->SetByDoubleRect({minX, minY, maxX, maxY});
    return s;
}

}  // namespace

TEST(Spaces, ColumnsRunWestToEastAndSpacesSouthToNorth)
{
    // Both passes end in the same matrix, as a space's place comes from its rectangle and not from
    // the order of adding. South and north have their centres at x 5 and share a column; east, at
    // 15, has its own.
    for (bool southFirst : {true, false}) {
        TSpaceTree tree;
        TSpaceTree* south = Space(0, 0, 10, 10);
        TSpaceTree* north = Space(0, 10, 10, 20);
        TSpaceTree* east = Space(10, 0, 20, 10);
        if (southFirst) {
            tree.AddSpace(east);
            tree.AddSpace(south);
            tree.AddSpace(north);
        } else {
            tree.AddSpace(north);
            tree.AddSpace(south);
            tree.AddSpace(east);
        }
        ASSERT_EQ(tree.ColumnCount(), 2);
        EXPECT_EQ(tree.GetSpace(0, 0), south);
        EXPECT_EQ(tree.GetSpace(0, 1), north);
        EXPECT_EQ(tree.GetSpace(1, 0), east);
        EXPECT_EQ(tree.GetSpace(5, 0), nullptr);
        EXPECT_EQ(tree.GetSpace(0, 2), nullptr);
        EXPECT_EQ(tree.DoubleRect(), (TDoubleRect {0, 0, 20, 20}));
        EXPECT_EQ(tree.GetColumn(0)->DoubleRect(), (TDoubleRect {0, 0, 10, 20}));

        EXPECT_EQ(tree.FindSpaceByCoord(5, 15), north);
        EXPECT_EQ(tree.FindSpaceByCoord(15, 5), east);
        // On a border between two spaces of a column: in neither.
        EXPECT_EQ(tree.FindSpaceByCoord(5, 10), nullptr);
        EXPECT_EQ(tree.FindSpaceByCoord(10, 5), nullptr);
        // Level 0 takes the space's own edge.
        EXPECT_EQ(tree.FindLevelSpace(0, 0, 0), &tree);
        EXPECT_EQ(tree.FindLevelSpace(5, 15, 1), north);
        // Level 1 is north, which has no sub-spaces, so a second step down finds none.
        EXPECT_EQ(tree.FindLevelSpace(5, 15, 2), nullptr);
        EXPECT_EQ(tree.FindLevelSpace(50, 50, 0), nullptr);
    }
}

TEST(Spaces, ACentreOnAColumnEdgeStartsANewColumn)
{
    TSpaceTree tree;
    tree.AddSpace(Space(0, 0, 10, 10));
    tree.AddSpace(Space(5, 20, 15, 30));   // centre x 10: on the column's MaxX
    tree.AddSpace(Space(-10, 20, 0, 30));  // centre x -5: west of it
    tree.AddSpace(Space(2, 20, 8, 30));    // centre x 5: inside the first
    // The columns run -10 to 0, 0 to 10 and 5 to 15: the second and third overlap, which the
    // matrix allows. The last space added has its centre at 5, the exclusive start of the third
    // column, and joins the second.
    ASSERT_EQ(tree.ColumnCount(), 3);
    EXPECT_EQ(tree.GetColumn(0)->MinX(), -10);
    EXPECT_EQ(tree.GetColumn(1)->Count(), 2);
    EXPECT_EQ(tree.GetColumn(2)->MinX(), 5);
}

TEST(Spaces, FreeEmptySpacesGoesOneLevelDeep)
{
    TSpaceTree tree;
    TSpaceTree* a = Space(0, 0, 10, 10);
    TSpaceTree* b = Space(10, 0, 20, 10);
    tree.AddSpace(a);
    tree.AddSpace(b);
    b->AddSpace(Space(10, 0, 15, 5));
    EXPECT_FALSE(tree.NoSpaces());
    // The space a holds nothing and is freed with its column; b is kept for its sub-space, which
    // is not looked into. After that b stands in column 0.
    tree.FreeEmptySpaces();
    ASSERT_EQ(tree.ColumnCount(), 1);
    EXPECT_EQ(tree.GetSpace(0, 0), b);
    b->FreeEmptySpaces();
    EXPECT_TRUE(b->NoSpaces());
    // Its own call has emptied b, so now it goes too; the pointer must not be used past this line.
    tree.FreeEmptySpaces();
    EXPECT_EQ(tree.ColumnCount(), 0);
    EXPECT_TRUE(tree.NoSpaces());

    TSpaceTree bare;
    EXPECT_TRUE(bare.NoSpaces());
    EXPECT_EQ(bare.Count(), 0);  // the test makes no matrix
}

TEST(Spaces, TheDeepestSpaceOfAClassAtAPoint)
{
    TSMO root;
    auto* outer = Space<TUserMapSpace>(0, 0, 100, 100);
    auto* inner = Space<TUserMapSpace>(10, 10, 20, 20);
    // The spaces are listed as plain children and not put into a matrix, which is how
    // FindSpaceOfClassByXY walks them.
    root.AddElement(outer);
    outer->AddElement(inner);
    // 15, 15 lies in both and the inner one wins; 50, 50 lies in outer alone, so outer itself is
    // the answer.
    EXPECT_EQ(root.GeTUserMapSpace(15, 15), inner);
    EXPECT_EQ(root.GeTUserMapSpace(50, 50), outer);
    EXPECT_EQ(root.GeTUserMapSpace(500, 50), nullptr);
}

TEST(MapSpaces, PageSizeAbbreviationScaleAndFullName)
{
    TSMO_50 sheet;
    sheet.SetByDoubleRect({0, 0, 25000, 20000});
    // 25000 m at 1:50000 is 0.5 m of paper, and 20000 m is 0.4 m.
    EXPECT_DOUBLE_EQ(sheet.PageWidth(), 0.5);
    EXPECT_DOUBLE_EQ(sheet.PageHeight(), 0.4);
    sheet.SetAbbrev(QStringLiteral("ABCDEF"));
    EXPECT_EQ(sheet.Abbrev(), QStringLiteral("ABCD"));
    sheet.SetName(QStringLiteral("Brno"));
    EXPECT_EQ(sheet.FullName(), QStringLiteral("Brno  "));

    TMapSpace plain;
    EXPECT_EQ(plain.FullName(), QString());
    EXPECT_EQ(plain.Scale(), 0);
    // A space with scale 0 gives a width of 0 and no division by the scale.
    EXPECT_EQ(plain.PageWidth(), 0);

    TZMSpace zm;
    zm.SetScale(24999.6);
    // The scale is rounded and not cut off: 24999.6 becomes 25000 and not 24999.
    EXPECT_EQ(zm.ZM()->Scale(), 25000);
    EXPECT_EQ(zm.ZM(), zm.ZM());
    EXPECT_EQ(zm.Count(), 1);

    TMapsZM other;
    other.SetScale(10000);
    other.SetMapName(QStringLiteral("24-12-07"));
    other.SetColor(0xFF);
    zm.SetZM(&other);
    EXPECT_EQ(zm.ZM()->MapName(), QStringLiteral("24-12-07"));
    EXPECT_EQ(zm.ZM()->Color(), 0xFF);
    EXPECT_DOUBLE_EQ(zm.RAngle(), -other.Angle());
}

TEST(MapSpaces, TheRecordsKeepTheMatrixNumbersColumnsAndScales)
{
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterGeometryClasses();
    RegisterMapSpaceModuleClasses();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("spaces.kvr"));

    auto root = std::make_unique<TSpaceTree>();
    root->SetName(QStringLiteral("root"));
    auto* user = Space<TUserMapSpace>(0, 0, 10, 10);
    user->SetScale(2500);
    user->SetNumber(7);
    user->SetAbbrev(QStringLiteral("UZIV"));
    user->SetSelected(true);
    auto* plain = Space<TMapSpace>(10, 0, 20, 10);
    auto* sheet = Space<TSMO_5>(20, 0, 30, 10);
    sheet->SetCol(3);
    sheet->SetRow(8);
    root->AddSpace(user);
    root->AddSpace(plain);
    root->AddSpace(sheet);
    // Both record forms go to the same file name, so the second pass overwrites the first and
    // reads back its own file.
    for (bool older : {false, true}) {
        SCOPED_TRACE(older);
        if (older)
            SaveElementFileOlder(root.get(), file);
        else
            SaveElementFile(root.get(), file);
        std::unique_ptr<TElement> back(LoadElementFile(file));
        auto* tree = dynamic_cast<TSpaceTree*>(back.get());
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->ColumnCount(), 3);
        auto* u = dynamic_cast<TUserMapSpace*>(tree->GetSpace(0, 0));
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->Scale(), 2500);
        EXPECT_EQ(u->Number(), 7);
        EXPECT_EQ(u->Abbrev(), QStringLiteral("UZIV"));
        EXPECT_TRUE(u->Selected());
        auto* p = dynamic_cast<TMapSpace*>(tree->GetSpace(1, 0));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Scale(), 0);
        auto* s = dynamic_cast<TSMO_5*>(tree->GetSpace(2, 0));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Col(), 3);
        EXPECT_EQ(s->Row(), 8);
        // Finding the sheet by a point needs the rectangles of the column and the sheet as well as
        // the restored matrix.
        EXPECT_EQ(tree->FindSpaceByCoord(25, 5), s);
        // The spaces hang in the matrix's columns and not here; a second matrix, made by Matrix()
        // if it had not found the loaded one, would raise this count.
        EXPECT_EQ(tree->Count(), 1);  // the matrix alone
    }
}
