// The map-sheet guide: its parts in order, its pages made throughout, the
// user's map spaces and the freeing of the sheets not selected.
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/rectentity.h"
#include "gis/mapspaces/guide.h"
#include "gis/mapspaces/mapszm.h"
#include "gis/mapspaces/registration.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

TEST(Guide, ItsPartsAreMadeOnceAndInOrder)
{
    TGuide guide;
    EXPECT_EQ(guide.GetName(), QStringLiteral("Průvodce "));
    // Asking must not create the part, so this has to come before the first call of Vectors().
    EXPECT_FALSE(guide.HasVectors());
    TVectors* vectors = guide.Vectors();
    ASSERT_NE(vectors, nullptr);
    EXPECT_EQ(guide.Vectors(), vectors);
    EXPECT_EQ(vectors->GetName(), QStringLiteral("Vektorová kresba průvodce"));
    EXPECT_EQ(guide.UserMapSpaces()->GetName(), QStringLiteral("Uživatelské mapové prostory"));
    // The single call of Vectors() has already made all four parts: the user map spaces, the
    // vectors, the ZM space and ZM.
    EXPECT_EQ(guide.Count(), 4);
    EXPECT_EQ(guide.GetClassCount(&TZMSpace::StaticClass()), 1);
    EXPECT_EQ(guide.GetClassCount(&TMapsZM::StaticClass()), 1);
    EXPECT_LT(guide.IndexOf(guide.ZMSpace()), guide.IndexOf(guide.ZM()));
    EXPECT_LT(guide.IndexOf(guide.ZM()), guide.IndexOf(vectors));
}

// Checks that sheets made inside the base tree code come from the guide's overridden Create
// methods, at each scale from 1:50000 down.
TEST(Guide, PagesThroughoutAndTheirFileNames)
{
    TGuide guide;
    TSMO_50* sheet = guide.Add_SMO_50_ByName(10, 20, QStringLiteral("ABCD"), QStringLiteral("Ahoj"));
    EXPECT_NE(dynamic_cast<TGuidePage_50*>(sheet), nullptr);
    sheet->MakeDetail();
    // The 1:10000 page of the same column and row is there afterwards as well, which the checks
    // below rely on.
    TSMO_5* s5 = sheet->Add_SMO_5_ByCR(3, 4);
    auto* page5 = dynamic_cast<TGuidePage_5*>(s5);
    ASSERT_NE(page5, nullptr);
    EXPECT_NE(dynamic_cast<TGuidePage_10*>(sheet->Get_SMO_10_ByCR(3, 4)), nullptr);
    EXPECT_NE(dynamic_cast<TGuidePage_25*>(sheet->Get(0)), nullptr);
    // The abbreviation ABCD followed by column 3 and row 4.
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
    // The point 75, 75 lies in both squares and the one added later is returned; 10, 10 lies only
    // in a.
    EXPECT_EQ(guide.GetUserMapSpace(75, 75), b);
    EXPECT_EQ(guide.GetUserMapSpace(10, 10), a);
    EXPECT_EQ(guide.GetUserMapSpace(500, 10), nullptr);
    EXPECT_EQ(guide.UserMapSpaces()->DoubleRect(), (TDoubleRect {0, 0, 150, 150}));

    TSMO_50* sheet = guide.Add_SMO_50_ByName(10, 20, QStringLiteral("A"), QStringLiteral("A"));
    // Makes the 1:10000 sheets without any sheets below them. Only the one at 2, 2 then gets
    // 1:5000 sheets, so the others count as empty when freeing starts.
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
    // GetSpace counts the columns and spaces that are left, not the original grid places, so the
    // sheet of column 2 and row 3 is now found at 0, 0.
    EXPECT_EQ(kept->GetSpace(0, 0)->GetName(), QStringLiteral("A 2-3"));
}

// A guide written to a model file comes back with its sheets, its vectors
// (their drawing kept) and its user map spaces, in both record formats.
TEST(Guide, SavedAndLoadedWithItsParts)
{
    // The loader makes elements from the classes named in the file, so all classes used in it have
    // to be registered first.
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterGeometryClasses();
    RegisterMapSpaceModuleClasses();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("guide.kvr"));
    auto guide = std::make_unique<TGuide>();
    guide->Add_SMO_50_ByName(10, 20, QStringLiteral("ABCD"), QStringLiteral("Ahoj"));
    auto* line = new TDrawRectangle();
    line->SetByDoubleRect({1, 2, 3, 4});
    guide->Vectors()->AddElement(line);
    auto* user = new TUserMapSpace();
    user->SetByDoubleRect({0, 0, 100, 100});
    guide->AddUserMapSpace(user);
    // Both passes write the same guide to the same file, the second over the first, so saving must
    // leave the guide as it was.
    for (bool older : {false, true}) {
        SCOPED_TRACE(older);
        if (older)
            SaveElementFileOlder(guide.get(), file);
        else
            SaveElementFile(guide.get(), file);
        std::unique_ptr<TElement> back(LoadElementFile(file));
        auto* g = dynamic_cast<TGuide*>(back.get());
        ASSERT_NE(g, nullptr);
        // Asked before Vectors() and UserMapSpaces() are called, because those would make a
        // missing part and hide that it was lost in the file.
        ASSERT_TRUE(g->HasVectors());
        ASSERT_TRUE(g->HasUserMapSpaces());
        ASSERT_EQ(g->Vectors()->Count(), 1);
        EXPECT_EQ(
            dynamic_cast<TDrawRectangle*>(g->Vectors()->Get(0))->DoubleRect(), (TDoubleRect {1, 2, 3, 4}));
        EXPECT_NE(g->GetUserMapSpace(50, 50), nullptr);
        EXPECT_NE(g->Get_SMO_50_ByAbbrev(QStringLiteral("ABCD")), nullptr);
        // Each part once.
        EXPECT_EQ(g->GetClassCount(&TVectors::StaticClass()), 1);
        // The parts are read both as children of the guide and through the numbers at the end of
        // its record; a count of 2 would mean that Load had added one again.
        EXPECT_EQ(g->GetClassCount(&TUserMapSpaces::StaticClass()), 1);
    }
}

// The older record of a guide whose vectors were written as a plain entity:
// a TVectors of the same name takes over the drawing.
TEST(Guide, VectorsOfAnotherClassAreReplacedOnLoading)
{
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterGeometryClasses();
    RegisterMapSpaceModuleClasses();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("guide.kvr"));
    auto guide = std::make_unique<TGuide>();
    // Carries the name of the vectors part but not its class, and is added directly because
    // Vectors() would make a TVectors. The guide has no user map spaces here, so their place in
    // the record is written as absent.
    auto* plain = new TOwnerEntity();
    plain->SetName(QStringLiteral("Vektorová kresba průvodce"));
    auto* line = new TDrawRectangle();
    line->SetByDoubleRect({5, 6, 7, 8});
    plain->AddElement(line);
    guide->AddElement(plain);
    SaveElementFileOlder(guide.get(), file);
    std::unique_ptr<TElement> back(LoadElementFile(file));
    auto* g = dynamic_cast<TGuide*>(back.get());
    ASSERT_NE(g, nullptr);
    // This call makes the replacement, so the counts below are only meaningful after it.
    TVectors* v = g->Vectors();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(g->GetClassCount(&TVectors::StaticClass()), 1);
    int plainLeft = 0;
    // Compares the exact class name, because a dynamic_cast to TOwnerEntity would also match the
    // new TVectors, which derives from it.
    for (int i = 0; i < g->Count(); ++i)
        if (g->Get(i)->ClassName() == QLatin1String("TOwnerEntity")) ++plainLeft;
    EXPECT_EQ(plainLeft, 0);
    // The drawing has moved to the new part with its coordinates unchanged.
    ASSERT_EQ(v->Count(), 1);
    EXPECT_EQ(dynamic_cast<TDrawRectangle*>(v->Get(0))->DoubleRect(), (TDoubleRect {5, 6, 7, 8}));
}

// The sheet tree is its own envelope: no copy of its sheets is made.
TEST(Guide, TheRootIsItsOwnEnvelope)
{
    TSMO root;
    root.Add_SMO_50_ByName(10, 20, QStringLiteral("ABCD"), QStringLiteral("Ahoj"));
    // The result is the tree itself and not a new object, so a caller must not free it as if it
    // were a copy.
    EXPECT_EQ(root.CreateEnvelope(), &root);
    TGuide guide;
    EXPECT_EQ(guide.CreateEnvelope(), &guide);
}
