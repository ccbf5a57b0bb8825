// The script classes of the identical-point transformations and of the
// sheet grid, and the sheet-by-sheet move of a drawing into the national
// grid by the parcel builders.
#include "gis/processing/imports/model/transforms.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/geometry.h"
#include "gis/processing/imports/model/parcelimport.h"
#include "gis/render/symbols/labelplace.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Gives each test registered classes, an installed world and a headless user interface, and takes
// them down in reverse order.
class ImportClasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterUnitClasses();
        RegisterLabelPlacement();
        RegisterParcelImportClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
    }
    void TearDown() override
    {
        // Pending engine messages are drained while the world still exists; the interface scope
        // goes next and the world last.
        DrainEngineMessages();
        scope.reset();
        world.reset();
    }
    static TIDBod* Point(TTransformationTable& t, double zx, double zy, double cx, double cy)
    {
        auto* p = new TIDBod();
        p->zX = zx;
        p->zY = zy;
        p->cX = cx;
        p->cY = cy;
        // The count is read before the point is added, so the numbers run from 1 in the order of
        // the calls.
        p->SetName(QString::number(t.Count() + 1));
        t.AddElement(p);
        return p;
    }

    std::unique_ptr<TWorld> world;
    dx::ui::HeadlessUi ui;
    // Declared after ui, which it refers to, so it would also be destroyed first.
    std::unique_ptr<dx::ui::ScopedUi> scope;
};

// The pairs double every coordinate. Four of them give eight equations, just enough for the eight
// collinear parameters.
TEST_F(ImportClasses, CollinearKeyOfAScaledSquare)
{
    auto* table = new TTransformationTable();
    Point(*table, 0, 0, 0, 0);
    Point(*table, 1, 0, 2, 0);
    Point(*table, 1, 1, 2, 2);
    // This fourth pair stays active and takes part in the key; the fifth one is switched off.
    TIDBod* inactive = Point(*table, 0, 1, 0, 2);
    Point(*table, 0.5, 0.5, 1.5, 1.0)->Active = false;  // off the key, still given residuals
    TTransformation_Kolinearni2D trafo;
    trafo.SetTransformationTable(table);
    EXPECT_EQ(trafo.Error, 0);
    EXPECT_EQ(trafo.PocetIdentBodu, 5);
    EXPECT_EQ(table->ActivePointsCount(), 4);
    trafo.X = 0.25;
    trafo.Y = 0.75;
    trafo.DoIt();
    EXPECT_NEAR(trafo.Tr_X, 0.5, 1e-12);
    EXPECT_NEAR(trafo.Tr_Y, 1.5, 1e-12);
    // With Invert set, X and Y are read as target coordinates and Tr_X and Tr_Y become source
    // coordinates.
    trafo.Invert = true;
    trafo.X = 0.5;
    trafo.Y = 1.5;
    trafo.DoIt();
    EXPECT_NEAR(trafo.Tr_X, 0.25, 1e-12);
    EXPECT_NEAR(trafo.Tr_Y, 0.75, 1e-12);
    // Writing the property runs EvaluateDifferences, which fills the residuals read below.
    trafo.SetPropertyStringByName(QStringLiteral("EvalDiff"), QStringLiteral("1"));
    EXPECT_NEAR(table->mP, 0, 1e-9);
    EXPECT_NEAR(inactive->OdchX, 0, 1e-9);
    // The key takes (0.5, 0.5) to (1, 1). The pair claims X = 1.5, so its residual is 0.5, yet mP
    // stays 0 because the point is inactive.
    EXPECT_NEAR(static_cast<TIDBod*>(table->Get(4))->OdchX, 0.5, 1e-9);
    EXPECT_EQ(inactive->GetName(), QStringLiteral("4"));
}

TEST_F(ImportClasses, KeysThePointsDoNotDetermine)
{
    struct Case {
        const char* what;
        int points;
        bool collinear;
        int error;
    };
    const Case cases[] = {{"two pairs", 2, false, 3}, {"three on one line", 3, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* table = new TTransformationTable();
        // The second coordinate is constant for the points on one line, (0, 5), (1, 5), (2, 5),
        // and a square otherwise, which gives (0, 0) and (1, 1) for the two pairs.
        for (int i = 0; i < c.points; ++i) Point(*table, i, c.collinear ? 5 : i * i, i, i);
        TTransformation_Afinni2D trafo;
        trafo.SetTransformationTable(table);
        EXPECT_EQ(trafo.Error, c.error);
        EXPECT_TRUE(trafo.NelzeVypocistKlic);
    }
    TTransformation_Afinni2D none;
    // Without a table no solver is asked, and the base class reports 1.
    none.Initialize();
    EXPECT_EQ(none.Error, 1);
}

TEST_F(ImportClasses, SheetNamesExtentsAndLookups)
{
    TMap_SK sheet;
    // Lower case is accepted on input, while FullName gives the name back in capitals.
    sheet.SetName(QStringLiteral("zj-xii-4-17"));
    EXPECT_EQ(sheet.Sheet().Quadrant, 3);
    EXPECT_EQ(sheet.Sheet().Column, 12);
    EXPECT_EQ(sheet.GetPropertyStringByName(QStringLiteral("FullName")), QStringLiteral("ZJ-XII-4-17"));

    TMaps_SK grid;
    for (int row : {10, 11}) {
        auto* s = new TMap_SK();
        s->SetName(QStringLiteral("VS-III-") + QString::number(row));
        grid.NextMap(s);
    }
    // Lookups by name count positions from the first row and lookups by point use rectangles, so
    // both steps come before the first search.
    grid.Sort();
    grid.UpdateAll();
    TMap_SK* found = grid.GetMapByName(QStringLiteral("VS-III-11"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Sheet().Row, 11);
    // Sheet system coordinates: the corners of these sheets were never set, so the row must come
    // from the sheet geometry alone.
    TMap_SK* ten = grid.GetMapByXY_SK(16000, 266000);
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->GetName(), QStringLiteral("VS-III-10"));
    EXPECT_DOUBLE_EQ(ten->GetPropertyStringByName(QStringLiteral("MinY_SK")).toDouble(), 265507.76);
    // The remembered sheet does not hold this point, and the search that follows finds none in the
    // grid.
    EXPECT_EQ(grid.GetMapByXY_SK(-100, 5), nullptr);
    EXPECT_EQ(grid.GetMapByName(QStringLiteral("VS-III")), nullptr);
}

// A drawing of the object dialect in sheet coordinates of the Gusterberg
// system moved onto its sheet's corners, which here lie shifted by
// (-700000, -1100000).
TEST_F(ImportClasses, DrawingMovedSheetBySheet)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/sheet.vgi");
    // Writes the drawing to disk, runs the builder on it and hands the tool back alive, so that a
    // test can read its flags. Error must be 0 even where the move is not finished.
    auto run = [&](const QByteArray& file, Tgis_ParcelModel& model, TRectEntity& arePar, TRectEntity& linPar,
                   TMaps_SK* grid) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
        // Closed before the tool runs, so that the whole text is on disk when it is read.
        f.close();
        auto tool = std::make_unique<TCreateParcelModelFromDKM>();
        tool->SetParcelModel(&model);
        tool->SetARE_PAR(&arePar);
        tool->SetLIN_PAR(&linPar);
        tool->SetGusterberg(grid);
        tool->FileName = path;
        tool->DoIt();
        EXPECT_EQ(tool->Error, 0);
        return tool;
    };
    TMaps_SK grid;
    auto* sheet = new TMap_SK();
    sheet->SetName(QStringLiteral("VS-I-45"));
    const double side = dx::sheets::kSheetSide;
    dx::sheets::TSheetSK& s = sheet->Sheet();
    // Corners run north-west, north-east, south-east, south-west. The sheet keeps its size and is
    // only shifted, which makes the expected coordinates easy to work out.
    s.c1 = {-700000, -1100000 + side};
    s.c2 = {-700000 + side, -1100000 + side};
    s.c3 = {-700000 + side, -1100000};
    s.c4 = {-700000, -1100000};
    grid.NextMap(sheet);
    grid.Sort();
    grid.UpdateAll();
    {
        Tgis_ParcelModel model;
        TRectEntity arePar, linPar;
        auto tool = run("&D S=2\n&O KLADPAR\n&A PARCIS=5\nP -100 -200\nL -300 -200\nL -300 -400\n&O X\n",
            model, arePar, linPar, &grid);
        EXPECT_TRUE(tool->TrafoRequired);
        EXPECT_TRUE(tool->TrafoFinished);
        ASSERT_EQ(linPar.Count(), 1);
        auto* shape
            = static_cast<TPolyElement*>(static_cast<TOrvikLineElement*>(linPar.Get(0))->GetGeometry());
        ASSERT_EQ(shape->CoordsCount(), 3);
        // The reader turns the signs round, so P -100 -200 becomes (100, 200). The shift then
        // gives (-699900, -1099800).
        EXPECT_NEAR(shape->GetX(0), 100 - 700000, 1e-6);
        EXPECT_NEAR(shape->GetY(0), 200 - 1100000, 1e-6);
        EXPECT_NEAR(shape->GetX(2), 300 - 700000, 1e-6);
        EXPECT_NEAR(shape->GetY(2), 400 - 1100000, 1e-6);
        // The tool was given pointers to the model and both containers, so it goes before their
        // contents are freed.
        tool.reset();
        model.FreeAll();
        arePar.FreeAll();
        linPar.FreeAll();
    }
    {
        // A vertex on no sheet of the grid stops the move there.
        Tgis_ParcelModel model;
        TRectEntity arePar, linPar;
        // The second vertex is read as (-300, 200), west of the single sheet, which starts at 0.
        auto tool = run(
            "&D S=2\n&O KLADPAR\n&A PARCIS=5\nP -100 -200\nL 300 -200\n&O X\n", model, arePar, linPar, &grid);
        EXPECT_TRUE(tool->TrafoRequired);
        EXPECT_FALSE(tool->TrafoFinished);
        tool.reset();
        model.FreeAll();
        arePar.FreeAll();
        linPar.FreeAll();
    }
    {
        // Without the sheet system the drawing stays where it is.
        Tgis_ParcelModel model;
        TRectEntity arePar, linPar;
        // The line that names the sheet system is left out here, so no move is asked for although
        // a grid is supplied.
        auto tool
            = run("&O KLADPAR\n&A PARCIS=5\nP 100 200\nL 300 200\n&O X\n", model, arePar, linPar, &grid);
        EXPECT_FALSE(tool->TrafoRequired);
        auto* shape
            = static_cast<TPolyElement*>(static_cast<TOrvikLineElement*>(linPar.Get(0))->GetGeometry());
        // The sign is turned on reading as before, but no shift follows: 100 becomes -100.
        EXPECT_EQ(shape->GetX(0), -100);
        tool.reset();
        model.FreeAll();
        arePar.FreeAll();
        linPar.FreeAll();
    }
    // The grid is shared by all three cases, so its sheets are freed at the very end.
    grid.FreeAll();
}

}  // namespace
