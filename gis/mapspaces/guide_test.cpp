// The map-sheet guide: its parts in order, its pages made throughout, the
// user's map spaces and the freeing of the sheets not selected.
#include "gis/mapspaces/guide.h"
#include "gis/mapspaces/mapszm.h"

#include <gtest/gtest.h>

TEST(Guide, ItsPartsAreMadeOnceAndInOrder)
{
    TGuide guide;
    EXPECT_EQ(guide.GetName(), QStringLiteral("Průvodce "));
    EXPECT_FALSE(guide.HasVectors());
    TVectors* vectors = guide.Vectors();
    ASSERT_NE(vectors, nullptr);
    EXPECT_EQ(guide.Vectors(), vectors);
    EXPECT_EQ(vectors->GetName(), QStringLiteral("Vektorová kresba průvodce"));
    EXPECT_EQ(guide.UserMapSpaces()->GetName(), QStringLiteral("Uživatelské mapové prostory"));
    EXPECT_EQ(guide.Count(), 4);
    EXPECT_EQ(guide.GetClassCount(&TZMSpace::StaticClass()), 1);
    EXPECT_EQ(guide.GetClassCount(&TMapsZM::StaticClass()), 1);
    EXPECT_LT(guide.IndexOf(guide.ZMSpace()), guide.IndexOf(guide.ZM()));
    EXPECT_LT(guide.IndexOf(guide.ZM()), guide.IndexOf(vectors));
}

TEST(Guide, PagesThroughoutAndTheirFileNames)
{
    TGuide guide;
    TSMO_50* sheet = guide.Add_SMO_50_ByName(10, 20, QStringLiteral("ABCD"), QStringLiteral("Ahoj"));
    EXPECT_NE(dynamic_cast<TGuidePage_50*>(sheet), nullptr);
    sheet->MakeDetail();
    TSMO_5* s5 = sheet->Add_SMO_5_ByCR(3, 4);
    auto* page5 = dynamic_cast<TGuidePage_5*>(s5);
    ASSERT_NE(page5, nullptr);
    EXPECT_NE(dynamic_cast<TGuidePage_10*>(sheet->Get_SMO_10_ByCR(3, 4)), nullptr);
    EXPECT_NE(dynamic_cast<TGuidePage_25*>(sheet->Get(0)), nullptr);
    EXPECT_EQ(page5->FileName(), QStringLiteral("ABCD34"));
    s5->MakeDetail();
    EXPECT_NE(dynamic_cast<TGuidePage_2*>(s5->GetSpace(0, 0)), nullptr);
}

TEST(Guide, UserMapSpacesAndFreeingTheSheetsNotSelected)
{
    TGuide guide;
    auto* a = new TUserMapSpace();
    a->SetByDoubleRect({0, 0, 100, 100});
    auto* b = new TUserMapSpace();
    b->SetByDoubleRect({50, 50, 150, 150});
    guide.AddUserMapSpace(a);
    guide.AddUserMapSpace(b);
    EXPECT_EQ(guide.GetUserMapSpace(75, 75), b);
    EXPECT_EQ(guide.GetUserMapSpace(10, 10), a);
    EXPECT_EQ(guide.GetUserMapSpace(500, 10), nullptr);
    EXPECT_EQ(guide.UserMapSpaces()->DoubleRect(), (TDoubleRect {0, 0, 150, 150}));

    TSMO_50* sheet = guide.Add_SMO_50_ByName(10, 20, QStringLiteral("A"), QStringLiteral("A"));
    sheet->Make10Detail();
    TSMO_10* kept = sheet->Get_SMO_10_ByCR(2, 2);
    kept->MakeDetail();
    kept->Get_SMO_5_ByCR(2, 3)->SetSelected(true);
    guide.FreeEmptySpacesAll(true);
    // The 1:10000 sheets without sheets of their own go, the one with a
    // selected 1:5000 sheet stays with that sheet alone.
    ASSERT_EQ(sheet->ColumnCount(), 1);
    EXPECT_EQ(sheet->GetSpace(0, 0), kept);
    EXPECT_EQ(kept->ColumnCount(), 1);
    EXPECT_EQ(kept->GetSpace(0, 0)->GetName(), QStringLiteral("A 2-3"));
}
