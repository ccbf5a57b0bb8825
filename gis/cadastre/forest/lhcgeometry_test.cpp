// The border tests of detail lines over a row of stand groups drawn by
// them, and the stands' geometry built from those lines.
#include "gis/cadastre/forest/forestfixture_test.h"

#include "core/model/properties.h"
#include "gis/cadastre/forest/lhcgeometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/units/parcels.h"
#include "gis/units/userareas.h"

#include <cmath>

namespace {

using BorderLines = ForestToolsTest;

// The input is cleared before Result is read, so a result has to survive SetInput(nullptr). That
// also lets one tool be used for many lines in turn.
bool Inside(TForestBorderTestTool& test, TPolyLineElement* line)
{
    test.SetInput(line);
    test.DoIt();
    test.SetInput(nullptr);
    return test.Result;
}

// Result is true when the line lies inside one unit and false when it is a border, so the table
// asks for the opposite of what "is a border" suggests. The groups stand side by side, with inner
// lines at x = 100 and x = 200.
TEST_F(BorderLines, ALineIsABorderBetweenStandsAndOnTheOuterEdge)
{
    // Stand a: stand groups 1 and 2; stand b: stand group 3.
    DrawRow({"a", "a", "b"});
    struct Case {
        double x1, y1, x2, y2;
        bool inside;
    } cases[] = {
        {100, 0, 100, 100, true},   // between the stand groups of one stand
        {200, 0, 200, 100, false},  // between two stands
        {0, 0, 0, 100, false},      // the outer edge
        {100, 0, 200, 0, false},    // the outer edge below a stand group
    };
    // One tool serves all four cases, so an answer left over from the line before would show up as
    // a failure.
    TForestBorderTestTool byStands;
    for (const Case& c : cases) {
        TPolyLineElement* line = LineAt(c.x1, c.y1, c.x2, c.y2);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(Inside(byStands, line), c.inside) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
    }
    // Stand groups as the units: every line between two is a border.
    TForestBorderTestTool byGroups;
    // The class name is written in lower case on purpose: the lookup must ignore case, or the
    // empty message list checked below would hold a report of an unknown class.
    byGroups.SetPropertyStringByName("FrameClassName", "tgis_porostniskupina");
    EXPECT_FALSE(Inside(byGroups, LineAt(100, 0, 100, 100)));
    // A line that bounds no area lies inside nothing.
    auto* loose = new TPolyLineElement();
    // The line lies far above the row, at y = 500, and joins no layer, so the test itself has to
    // own it.
    loose->SetCoords({{0, 500}, {10, 500}});
    std::unique_ptr<TElement> hold(loose);
    EXPECT_TRUE(Inside(byStands, loose));
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());

    // The border lines of a layer: all but the one inside stand a.
    TSelectForestBorderLines select;
    select.SetInput(&detail);
    select.DoIt();
    auto* selected = dynamic_cast<TEntity*>(select.Output());
    ASSERT_NE(selected, nullptr);
    // The lines at x = 200 and along the outer edge are kept and one line is dropped. The loop
    // then proves by geometry pointer that the dropped line is the one at x = 100.
    EXPECT_EQ(selected->Count(), detail.Count() - 1);
    for (int i = 0; i < selected->Count(); ++i)
        EXPECT_NE(static_cast<TOrvikLineElement*>(selected->Get(i))->GetGeometry(), LineAt(100, 0, 100, 100));
    select.SetInput(nullptr);
}

// Both parcel groups are number 1, so nothing but the cadastral area, 705 or 706, can keep the two
// stand groups apart.
TEST_F(BorderLines, WithKURespectStandGroupsOfDifferentAreasAreApart)
{
    DrawRow({"a", "a"});
    Tgis_ParcelModel parcels;
    parcels.CreateKatastrCislo(705);
    Tgis_SkupinaParcel* first = parcels.CreateSkupinaParcelCislo(1);
    parcels.CreateKatastrCislo(706);
    Tgis_SkupinaParcel* second = parcels.CreateSkupinaParcelCislo(1);
    groups[0]->SetSkupinaParcel(first);
    groups[1]->SetSkupinaParcel(second);
    TForestBorderTestTool test;
    TPolyLineElement* between = LineAt(100, 0, 100, 100);
    // Without KURespect the shared stand a is enough to make the line an inner one.
    EXPECT_TRUE(Inside(test, between));
    test.SetPropertyStringByName("KURespect", "True");
    EXPECT_FALSE(Inside(test, between));
    // Moved to another group of the first area: one area again.
    parcels.CreateKatastrCislo(705);
    // Area 705 is chosen again just above because a new parcel group goes into the area chosen
    // last. With the groups now in 705/1 and 705/2, a differing group number alone must not make a
    // border.
    groups[1]->SetSkupinaParcel(parcels.CreateSkupinaParcelCislo(2));
    EXPECT_EQ(groups[1]->GetPropertyStringByName("SK_PARC"), "2");
    EXPECT_TRUE(Inside(test, between));
    // The stand groups belong to the fixture and outlive the local parcel model, so the model is
    // told to disconnect while both still exist.
    parcels.SetPropertyStringByName("Disconnect", "True");
}

// An unknown class name is not fatal: the tool reports it, falls back to stands and still gives an
// answer.
TEST_F(BorderLines, AnUnknownClassIsReportedAndStandsAreTaken)
{
    DrawRow({"a", "b"});
    TForestBorderTestTool test;
    test.SetPropertyStringByName("FrameClassName", "Tgis_Nic");
    EXPECT_FALSE(Inside(test, LineAt(100, 0, 100, 100)));
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList {QStringLiteral("ForestBorderTestTool: UnknownClass - Tgis_Nic")});
    // The answer above would be false for stands and for stand groups alike, so the class taken as
    // the fallback is checked directly.
    EXPECT_EQ(test.FrameClass, &Tgis_Porost::StaticClass());
}

TEST_F(BorderLines, HatchAreasDifferByTheirCodes)
{
    // Two hatch areas built from lines, sharing the line at x = 100.
    TPolyLineCollection lines;
    // The long edges are drawn in halves that meet at x = 100, so the middle line joins them at
    // line ends and two squares can be closed.
    Line(&lines, 0, 0, 100, 0);
    Line(&lines, 100, 0, 200, 0);
    Line(&lines, 0, 100, 100, 100);
    Line(&lines, 100, 100, 200, 100);
    Line(&lines, 0, 0, 0, 100);
    TOrvikLineElement* middle = Line(&lines, 100, 0, 100, 100);
    Line(&lines, 200, 0, 200, 100);
    TAreasFromClearLines build;
    build.SetInput(&lines);
    build.DoIt();
    std::unique_ptr<TElement> built(build.Output());
    // The areas now belong to built, so the tool has to let go of them before either is destroyed.
    build.SetOutput(nullptr);
    auto* areas = dynamic_cast<TEntity*>(built.get());
    ASSERT_TRUE(areas && areas->Count() == 2);
    TOwnerEntity hatches;
    TSRFPlocha* h[2];
    for (int i = 0; i < 2; ++i) {
        h[i] = new TSRFPlocha();
        hatches.AddElement(h[i]);
    }
    for (int i = 0; i < 2; ++i) {
        auto* area = static_cast<TAreaElement*>(areas->Get(i));
        // The reference point decides which square is which: below x = 100 goes to h[0], the other
        // to h[1]. The order in which the builder returns the areas therefore does not matter.
        h[area->AbsRefX() < 100 ? 0 : 1]->AddGeometry(area);
    }
    auto inside = [&](TElement* line) {
        TSRFBorderTestTool test;
        test.SetInput(line);
        test.DoIt();
        return test.Result;
    };
    // Equal codes, 7 and 7, make the shared line an inner one although it parts two hatch objects;
    // 7 and 8 make it a border.
    h[0]->Znacka = 7;
    h[1]->Znacka = 7;
    EXPECT_TRUE(inside(middle->GetGeometry()));
    h[1]->Znacka = 8;
    EXPECT_FALSE(inside(middle->GetGeometry()));
    EXPECT_FALSE(inside(static_cast<TOrvikLineElement*>(lines.Get(0))->GetGeometry()));  // an edge
    TPolyLineElement loose;
    loose.SetCoords({{0, 500}, {10, 500}});
    EXPECT_TRUE(inside(&loose));
    // The teardown goes from what was built to what it was built from: areas, then hatches, then
    // the lines.
    built.reset();
    hatches.FreeAll();
    lines.FreeAll();
}

// All three tools answer in the negative: false for a line that matches the layer or accuracy
// asked for, true for one that does not.
TEST_F(BorderLines, LinesOfALayerAndOfAnAccuracy)
{
    TPolyLineCollection zak;
    zak.SetName("LIN_ZAK");
    TPolyLineCollection det;
    det.SetName("LIN_DET");
    TOrvikLineElement* fromZak = Line(&zak, 0, 0, 10, 0);
    TOrvikLineElement* fromDet = Line(&det, 0, 10, 10, 10);
    fromDet->Presnost = 2;
    auto run = [](TBooleanTool& test, TOrvikLineElement* line) {
        test.SetInput(line->GetGeometry());
        test.DoIt();
        return test.Result;
    };
    TPolyLineISFromZAKTool notZak;
    EXPECT_FALSE(run(notZak, fromZak));
    EXPECT_TRUE(run(notZak, fromDet));
    TPolyLineISFromLayerTool notListed;
    // The space after the comma and the lower case must not matter: "lin_det" still has to match
    // the layer LIN_DET.
    notListed.SetPropertyStringByName("Layers", "LIN_X, lin_det");
    EXPECT_FALSE(run(notListed, fromDet));
    EXPECT_TRUE(run(notListed, fromZak));
    TPresnostTestTool accuracy;
    accuracy.SetPropertyStringByName("LayerName", "LIN_DET");
    // Layer and value must both match. Accuracy 2 in LIN_DET gives false, 3 in LIN_DET gives true,
    // and 2 in LIN_ZAK gives true.
    accuracy.SetPropertyStringByName("Values", "1,2");
    EXPECT_EQ(accuracy.GetPropertyStringByName("Values"), "1,2");
    EXPECT_FALSE(run(accuracy, fromDet));
    fromDet->Presnost = 3;
    EXPECT_TRUE(run(accuracy, fromDet));
    fromZak->Presnost = 2;
    EXPECT_TRUE(run(accuracy, fromZak));  // another layer
}

TEST_F(BorderLines, StandGroupsSelectedByTheirLeadingNumber)
{
    TOwnerEntity input;
    // The range is 10 to 19 with both ends included. " 15b" counts as 15, "120" is read whole and
    // not as 12, "b3" has no leading number, and a group without a shape is left out even when its
    // number fits.
    struct Case {
        const char* name;
        bool shape;
        bool selected;
    } cases[] = {{"12", true, true}, {" 15b", true, true}, {"5", true, false}, {"120", true, false},
        {"b3", true, false}, {"10", true, true}, {"19", false, false}, {"19", true, true}};
    for (const Case& c : cases) {
        auto* g = new Tgis_PorostniSkupina();
        g->SetName(c.name);
        if (c.shape) g->SetGeometry(RectArea(0, 0, 10, 10));
        // Elements are added in the order of the table, so index i below names the same group in
        // input and in cases.
        input.AddElement(g);
    }
    TSelectPorostniSkupinaNumber select;
    select.SetPropertyNumber(0, "10");
    select.SetPropertyNumber(1, "19");
    select.SetInput(&input);
    select.DoIt();
    auto* out = dynamic_cast<TEntity*>(select.Output());
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < input.Count(); ++i)
        EXPECT_EQ(out->IndexOf(input.Get(i)) >= 0, cases[i].selected) << cases[i].name;
    select.SetInput(nullptr);
}

using StandGeometry = ForestToolsTest;

// The tool is run three times on the same collections: on empty stands, then with the rebuild
// refused, then with it accepted.
TEST_F(StandGeometry, StandsGetTheAreasTheirBorderLinesEnclose)
{
    DrawRow({"a", "a", "b"});
    Tgis_Porost* a = groups[0]->GetPorost();
    Tgis_Porost* b = groups[2]->GetPorost();
    TAreaCollection stands;
    TPolyLineCollection borders;
    TCreateLHCGeometry tool;
    tool.SetLIN_DET(&detail);
    tool.SetARE_Unit(&stands);
    tool.SetLIN_Unit(&borders);
    tool.SetForestModel(&model);
    tool.SetPropertyStringByName("UnitClassName", "Tgis_Porost");
    tool.SetPropertyStringByName("UnitColor", "12");
    tool.DoIt();
    EXPECT_EQ(tool.Error, 0);
    ASSERT_FALSE(a->NoGeometry());
    ASSERT_FALSE(b->NoGeometry());
    // Stand a covers two squares of 100 by 100, that is 20,000 square units, and 2.0 is expected,
    // so GetPlocha counts in units of 10,000.
    EXPECT_DOUBLE_EQ(a->GetPlocha(), 2.0);
    EXPECT_DOUBLE_EQ(b->GetPlocha(), 1.0);
    // The point (150, 50) lies in the second group, which is part of a; (250, 50) lies in the
    // third, which is b.
    EXPECT_TRUE(a->IsHitByXY(150, 50, 0));
    EXPECT_FALSE(a->IsHitByXY(250, 50, 0));
    EXPECT_EQ(a->Barva, 12);
    EXPECT_EQ(a->Znacka, 1);
    EXPECT_EQ(stands.Count(), 2);
    EXPECT_GE(stands.IndexOf(a), 0);
    // Every line but the one inside stand a is a border, copied as such.
    EXPECT_EQ(borders.Count(), detail.Count() - 1);
    for (int i = 0; i < borders.Count(); ++i) {
        auto* copy = dynamic_cast<TOrvikLineElement*>(borders.Get(i));
        ASSERT_NE(copy, nullptr);
        const auto c = static_cast<TPolyLineElement*>(copy->GetGeometry())->CoordsView();
        EXPECT_FALSE(c[0].X == 100 && c[1].X == 100);
        // The border layer must hold elements of its own, not the detail layer's elements listed a
        // second time.
        EXPECT_EQ(detail.IndexOf(copy), -1);
    }
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList {QString::fromUtf8("Operace se podařila (patrně)...")});

    // Again over stands that have a shape: asked first; "no" keeps them.
    ui.clear();
    // The answer is queued before the run because the question is asked inside DoIt(). Refusal
    // must leave the very same geometry object in place.
    ui.queueAnswer(dx::ui::Answer::No);
    TGeometry* kept = a->GetGeometry();
    tool.DoIt();
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::AskYesNo).size(), 1u);
    EXPECT_EQ(a->GetGeometry(), kept);
    EXPECT_EQ(borders.Count(), detail.Count() - 1);
    // "Yes" builds them anew, the same.
    ui.queueAnswer(dx::ui::Answer::Yes);
    tool.SetPropertyStringByName("WithoutFinishPrompt", "True");
    tool.DoIt();
    EXPECT_DOUBLE_EQ(a->GetPlocha(), 2.0);
    EXPECT_DOUBLE_EQ(b->GetPlocha(), 1.0);
    EXPECT_EQ(stands.Count(), 2);
    // The count is the same as after the first run, so a rebuild must replace the border copies
    // and not add to them.
    EXPECT_EQ(borders.Count(), detail.Count() - 1);
    stands.FreeAll();
    borders.FreeAll();
}

// Parameters are checked in a fixed order: at first both the model and LIN_DET are missing, yet
// the model is the one reported, as error 4, and LIN_DET follows as error 1.
TEST_F(StandGeometry, AMissingParameterIsReportedAndNothingDone)
{
    TAreaCollection stands;
    TCreateLHCGeometry tool;
    // The comment of the tool becomes the first line of each message it shows.
    tool.Comment = "Porosty";
    tool.SetARE_Unit(&stands);
    tool.DoIt();
    EXPECT_EQ(tool.Error, 4);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList {QString::fromUtf8("Porosty\r\nPovinný parametr Model LHC chybí")});
    ui.clear();
    tool.SetForestModel(&model);
    tool.DoIt();
    EXPECT_EQ(tool.Error, 1);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList {QString::fromUtf8("Porosty\r\nPovinný parametr LIN_DET chybí")});
    ui.clear();
    // DrawRow is not called in this test, so the model has no stands. Its contents are looked at
    // after both parameters are present.
    tool.SetLIN_DET(&detail);
    tool.DoIt();  // an empty model
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList {
            QString::fromUtf8("Porosty\r\nModel LHC není modelem LHC nebo neobsahuje žádné objekty!")});
}

}  // namespace
