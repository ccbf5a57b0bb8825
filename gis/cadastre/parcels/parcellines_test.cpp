// The parcel tools that work through the lines the parts are drawn from:
// the group-border test of a line, the exclusion of small parts, the finders
// by line accuracy and of multi-areas, the group areas built from the
// parcel lines (a group drawn apart is split) and the removal of parcels of
// one colour with the lines left over.
#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/cadastre/parcels/registration.h"
#include "gis/cadastre/parcels/skpfrompar.h"
#include "gis/cadastre/parcels/skptools.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/multigeometry.h"
#include "gis/topology/areabuild.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One rectangle of the row: its width, the parcel and group it belongs to
// (group 0: none), the owner, its recorded area (hectares) and whether it
// counts.
struct Piece {
    double width;
    qint32 parcel;
    qint32 group;
    const char* owner = "1001";
    double vymera = -1;  // below 0: the drawn area
    bool included = true;
};

class ParcelLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterUnitClasses();
        RegisterCadastreParcelClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        lines.SetName(QStringLiteral("LIN_PAR"));
        areSkp.SetName(QStringLiteral("ARE_SKP"));
        linSkp.SetName(QStringLiteral("LIN_SKP"));
    }
    void TearDown() override
    {
        DrainEngineMessages();
        for (TEntity* e : {static_cast<TEntity*>(&layer), static_cast<TEntity*>(&areSkp)})
            while (e->Count() > 0) e->RemoveElementIndex(e->Count() - 1);
        model.FreeAll();
        owners.FreeAll();
        linSkp.FreeAll();
        lines.FreeAll();
        DrainEngineMessages();
        scope.reset();
        world.reset();
    }

    TOrvikLineElement* Line(double x1, double y1, double x2, double y2, quint8 presnost = 0)
    {
        auto* shape = new TPolyLineElement();
        shape->SetCoords({{x1, y1}, {x2, y2}});
        shape->RecalculateRect();
        auto* line = new TOrvikLineElement();
        line->SetGeometry(shape);
        line->Presnost = presnost;
        lines.AddElement(line);
        return line;
    }

    // The row of rectangles 1 m high from x = 0, drawn by one line per
    // edge; the built areas become the parts' shapes. The parts are
    // entered in the part layer in row order.
    void DrawRow(const std::vector<Piece>& row)
    {
        double x = 0;
        for (const Piece& p : row) {
            Line(x, 0, x + p.width, 0);
            Line(x, 1, x + p.width, 1);
            Line(x, 0, x, 1);
            x += p.width;
        }
        Line(x, 0, x, 1);
        Tgis_Katastr* k = model.CreateKatastrCislo(700);
        for (const Piece& p : row) {
            Tgis_Parcela* parcel = k->CreateParcelaCislo(p.parcel, 0, 0, nullptr);
            Tgis_ParcelaCast* part = parcel->CreateParCast();
            part->Vymera = p.vymera < 0 ? p.width / 10000.0 : p.vymera;
            part->ParZar = p.included;
            part->SetMajitel(owners.CreateMajitelCislo(QString::fromUtf8(p.owner)));
            if (p.group > 0) {
                Tgis_SkupinaParcel* g = k->GetSkupinaParcelCislo(p.group);
                if (!g) g = k->CreateSkupinaParcelCislo(p.group);
                part->SetSkupinaParcel(g);
            }
            parts.push_back(part);
            layer.AddElement(part);
        }
        TAreasFromClearLines build;
        build.SetInput(&lines);
        build.DoIt();
        std::unique_ptr<TElement> built(build.Output());
        build.SetOutput(nullptr);
        build.SetInput(nullptr);
        auto* areas = dynamic_cast<TEntity*>(built.get());
        ASSERT_NE(areas, nullptr);
        ASSERT_EQ(areas->Count(), int(row.size()));
        for (int i = 0; i < areas->Count(); ++i) {
            auto* area = dynamic_cast<TAreaElement*>(areas->Get(i));
            ASSERT_NE(area, nullptr);
            double left = 0;
            size_t at = 0;
            while (at + 1 < row.size() && area->AbsRefX() > left + row[at].width) left += row[at++].width;
            parts[at]->SetGeometry(area);
        }
    }

    // The line of the layer from (x1, y1) to (x2, y2), as drawn.
    TPolyLineElement* LineAt(double x1, double y1, double x2, double y2)
    {
        for (int i = 0; i < lines.Count(); ++i) {
            auto* line = dynamic_cast<TOrvikLineElement*>(lines.Get(i));
            auto* shape = line ? dynamic_cast<TPolyLineElement*>(line->GetGeometry()) : nullptr;
            if (!shape) continue;
            const auto c = shape->CoordsView();
            if (c.size() == 2 && c[0].X == x1 && c[0].Y == y1 && c[1].X == x2 && c[1].Y == y2) return shape;
        }
        return nullptr;
    }

    std::unique_ptr<TWorld> world;
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
    Tgis_ParcelModel model;
    Tgis_Majitele owners;
    TPolyLineCollection lines;
    TRectEntity layer, areSkp, linSkp;
    std::vector<Tgis_ParcelaCast*> parts;
};

TEST_F(ParcelLines, BorderTestTellsLinesInsideAGroupFromGroupBordersAndOuterEdges)
{
    DrawRow({{10, 1, 1}, {10, 2, 1}, {10, 3, 2}});
    parts[1]->ParZar = false;
    struct Case {
        double x;
        bool useParZar;
        bool inside;
    } cases[] = {
        {10, false, true},   // between two parts of group 1
        {20, false, false},  // between group 1 and group 2
        {0, false, false},   // the outer edge of group 1
        {10, true, false},   // the second part does not count: an edge
        {30, true, false},
    };
    THraniceSKPTestTool test;
    for (const Case& c : cases) {
        TPolyLineElement* line = LineAt(c.x, 0, c.x, 1);
        ASSERT_NE(line, nullptr);
        test.UseParZar = c.useParZar;
        test.SetInput(line);
        test.DoIt();
        EXPECT_EQ(test.Result, c.inside) << "x " << c.x << " UseParZar " << c.useParZar;
    }
    // A line no area is built from, and no line at all.
    auto loose = std::make_unique<TPolyLineElement>();
    loose->SetCoords({{50, 50}, {60, 60}});
    test.SetInput(loose.get());
    test.DoIt();
    EXPECT_TRUE(test.Result);
    test.SetInput(&model);
    test.DoIt();
    EXPECT_TRUE(test.Result);
    test.SetInput(nullptr);
}

TEST_F(ParcelLines, LineOfTheParcelLineLayerIsToldApart)
{
    DrawRow({{10, 1, 1}});
    TPolyLineISFromPARTool test;
    test.SetInput(LineAt(0, 0, 0, 1));
    test.DoIt();
    EXPECT_FALSE(test.Result);
    lines.SetName(QStringLiteral("LIN_DET"));
    test.DoIt();
    EXPECT_TRUE(test.Result);
    test.SetInput(nullptr);
}

// The row: a large part of group 1, the parts under test in group 2, a
// large part of group 3, so that the parts under test touch no other part
// of their group.
struct ExclusionCase {
    const char* name;
    std::vector<Piece> middle;
    double minArea;
    std::vector<bool> excluded;  // per middle part
};

TEST_F(ParcelLines, SmallPartsOfAGroupAreExcludedUnlessTheirIslandReachesTheMinimum)
{
    const ExclusionCase cases[] = {
        {"two 20 m2 neighbours", {{20, 2, 2}, {20, 3, 2}}, 0, {true, true}},
        {"20 m2 beside 40 m2", {{20, 2, 2}, {40, 3, 2}}, 0, {false, false}},
        {"30 m2 recorded, 80 m2 drawn, alone", {{80, 2, 2, "1001", 0.0030}}, 0, {true}},
        {"30 m2 recorded twice", {{80, 2, 2, "1001", 0.0030}, {80, 3, 2, "1001", 0.0030}}, 0, {false, false}},
        {"unrecorded 40 m2 over a minimum of 30", {{40, 2, 2, "1001", 0}}, 30, {false}},
        {"unrecorded 40 m2", {{40, 2, 2, "1001", 0}}, 50, {true}},
    };
    for (const ExclusionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Piece> row = {{500, 1, 1}};
        row.insert(row.end(), c.middle.begin(), c.middle.end());
        row.push_back({500, 9, 3});
        DrawRow(row);
        TFindParcelyNoParZar tool;
        tool.SetInput(&layer);
        tool.MinArea = c.minArea;
        tool.DoIt();
        ASSERT_EQ(tool.Output(), tool.OE());
        EXPECT_EQ(tool.OE()->GetName(), QStringLiteral("PARZAR-"));
        int listed = 0;
        for (size_t i = 0; i < c.excluded.size(); ++i) {
            Tgis_ParcelaCast* part = parts[i + 1];
            EXPECT_EQ(part->ParZar, !c.excluded[i]) << "part " << i;
            EXPECT_EQ(tool.OE()->IndexOf(part) >= 0, c.excluded[i]) << "part " << i;
            listed += c.excluded[i] ? 1 : 0;
        }
        EXPECT_EQ(tool.OE()->Count(), listed);
        EXPECT_TRUE(parts.front()->ParZar);
        EXPECT_TRUE(parts.back()->ParZar);
        tool.SetInput(nullptr);
        // Next case on a clean map.
        while (layer.Count() > 0) layer.RemoveElementIndex(layer.Count() - 1);
        model.FreeAll();
        lines.FreeAll();
        parts.clear();
    }
}

TEST_F(ParcelLines, ExclusionTestModeKeepsFlagsOfPartsThatAreNotSmall)
{
    DrawRow({{500, 1, 1, "1001", -1, false}, {20, 2, 2}, {500, 9, 3}});
    TFindParcelyNoParZar tool;
    tool.SetInput(&layer);
    tool.Test = true;
    tool.DoIt();
    EXPECT_FALSE(parts[0]->ParZar);  // not small, not touched in test mode
    EXPECT_FALSE(parts[1]->ParZar);  // small and alone in its group
    EXPECT_TRUE(parts[2]->ParZar);
    EXPECT_EQ(tool.OE()->Count(), 1);
    // A second run leaves listed parts alone and includes the others.
    tool.Test = false;
    tool.DoIt();
    EXPECT_TRUE(parts[0]->ParZar);
    EXPECT_FALSE(parts[1]->ParZar);
    EXPECT_EQ(tool.OE()->Count(), 1);
    EXPECT_TRUE(tool.IsIslandArea(parts[1]));
    tool.SetInput(nullptr);
}

TEST_F(ParcelLines, IslandAreaHasNoLineInsideItsGroup)
{
    DrawRow({{10, 1, 1}, {10, 2, 1}, {10, 3, 2}});
    TFindParcelyNoParZar tool;
    EXPECT_FALSE(tool.IsIslandArea(parts[0]));
    EXPECT_FALSE(tool.IsIslandArea(parts[1]));
    EXPECT_TRUE(tool.IsIslandArea(parts[2]));
    auto bare = std::make_unique<Tgis_ParcelaCast>();
    EXPECT_TRUE(tool.IsIslandArea(bare.get()));
}

TEST_F(ParcelLines, AreasBorderedByALineOfTheAccuracyAreListed)
{
    DrawRow({{10, 1, 1}, {10, 2, 1}, {10, 3, 2}});
    // The line's carrier, found among the owners whatever their order.
    TOrvikLineElement* carrier = nullptr;
    TPolyLineElement* shared = LineAt(20, 0, 20, 1);
    for (int i = 0; i < shared->GetOwnersCount(); ++i)
        if (auto* c = dynamic_cast<TOrvikLineElement*>(shared->GetOwnerEntity(i))) carrier = c;
    ASSERT_NE(carrier, nullptr);
    carrier->Presnost = 7;
    TFindAreasWithLinePresnost tool;
    tool.SetAreas(&layer);
    tool.SetLines(&lines);
    tool.Presnost = 7;
    tool.DoIt();
    TRectEntity* found = tool.OE();
    EXPECT_EQ(found->GetName(), QStringLiteral("ATR_PUV 7"));
    EXPECT_EQ(tool.Output(), found);
    ASSERT_EQ(found->Count(), 2);
    EXPECT_GE(found->IndexOf(parts[1]), 0);
    EXPECT_GE(found->IndexOf(parts[2]), 0);
    // The same code on a line of another layer does not count.
    TPolyLineCollection other;
    TFindAreasWithLinePresnost elsewhere;
    elsewhere.SetAreas(&layer);
    elsewhere.SetLines(&other);
    elsewhere.Presnost = 7;
    elsewhere.DoIt();
    EXPECT_EQ(elsewhere.OE()->Count(), 0);
}

TEST_F(ParcelLines, MultiAreasAreListed)
{
    DrawRow({{10, 1, 1}, {10, 2, 1}, {10, 3, 2}});
    // Part 0 gets a second area.
    auto* extra = new TAreaElement();
    extra->SetCoords({{0, 5}, {0, 6}, {1, 6}, {1, 5}, {0, 5}});
    extra->RecalculateRect();
    parts[0]->AddGeometry(extra);
    ASSERT_NE(dynamic_cast<TMultiAreaElement*>(parts[0]->GetGeometry()), nullptr);
    TFindMultiAreas tool;
    tool.SetInput(&layer);
    tool.DoIt();
    EXPECT_EQ(tool.OE()->GetName(), QStringLiteral("Multi-Areas "));
    ASSERT_EQ(tool.OE()->Count(), 1);
    EXPECT_EQ(tool.OE()->Get(0), parts[0]);
    tool.SetInput(nullptr);
}

TEST_F(ParcelLines, GroupAreasFromParcelLinesSplitAGroupDrawnApart)
{
    // Owner 1001 on both ends, 2002 in the middle: three groups' worth of
    // areas for two keys.
    DrawRow({{10, 1, 0, "1001"}, {10, 2, 0, "1001"}, {10, 3, 0, "2002"}, {10, 4, 0, "1001"}});
    TCreateSKPfromPAR tool;
    tool.SetARE_PAR(&layer);
    tool.SetLIN_PAR(&lines);
    tool.SetARE_SKP(&areSkp);
    tool.SetLIN_SKP(&linSkp);
    tool.SetParcelModel(&model);
    tool.SKPColor = 5;
    tool.DoIt();
    DrainEngineMessages();
    // 13 parcel lines, the one between the first two parts is no border.
    EXPECT_EQ(linSkp.Count(), 12);
    Tgis_Katastr* k = model.GetKatastrCislo(700);
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(k->SkupinyParcel()->Count(), 3);
    auto group = [&](int i) { return static_cast<Tgis_SkupinaParcel*>(k->SkupinyParcel()->Get(i)); };
    EXPECT_EQ(group(0)->Cislo, 1);
    EXPECT_EQ(group(1)->Cislo, 2);
    EXPECT_EQ(group(2)->Cislo, 3);
    EXPECT_EQ(group(2)->Comment, group(0)->Comment + QStringLiteral("+"));
    EXPECT_EQ(group(2)->Barva, 5);
    // Whichever area of owner 1001 came first kept the group: the first
    // two parts stay together, the last one is alone, in the other group.
    Tgis_SkupinaParcel* left = parts[0]->GetSkupinaParcel();
    Tgis_SkupinaParcel* right = parts[3]->GetSkupinaParcel();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(parts[1]->GetSkupinaParcel(), left);
    EXPECT_NE(left, right);
    EXPECT_TRUE((left == group(0) && right == group(2)) || (left == group(2) && right == group(0)));
    EXPECT_EQ(parts[2]->GetSkupinaParcel(), group(1));
    EXPECT_NEAR(left->GetPlocha(), 20.0, 1e-9);
    EXPECT_NEAR(right->GetPlocha(), 10.0, 1e-9);
    EXPECT_NEAR(group(1)->GetPlocha(), 10.0, 1e-9);
    EXPECT_EQ(areSkp.Count(), 3);
    EXPECT_GE(areSkp.IndexOf(group(2)), 0);
}

TEST_F(ParcelLines, SimpleModeKeepsAGroupDrawnApartAsOneGroupOfTwoAreas)
{
    DrawRow({{10, 1, 0, "1001"}, {10, 3, 0, "2002"}, {10, 4, 0, "1001"}});
    TCreateSKPfromPAR tool;
    tool.SetARE_PAR(&layer);
    tool.SetLIN_PAR(&lines);
    tool.SetARE_SKP(&areSkp);
    tool.SetLIN_SKP(&linSkp);
    tool.SetParcelModel(&model);
    tool.SimpleKatparMode = true;
    tool.DoIt();
    DrainEngineMessages();
    Tgis_Katastr* k = model.GetKatastrCislo(700);
    ASSERT_EQ(k->SkupinyParcel()->Count(), 2);
    auto* first = static_cast<Tgis_SkupinaParcel*>(k->SkupinyParcel()->Get(0));
    auto* multi = dynamic_cast<TMultiAreaElement*>(first->GetGeometry());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->Count(), 2);
    EXPECT_NEAR(first->GetPlocha(), 20.0, 1e-9);
}

TEST_F(ParcelLines, SolvingParZarExcludesSmallPartsIntoGroupZeroWithoutAnArea)
{
    DrawRow({{500, 1, 0, "1001"}, {20, 2, 0, "2002"}, {500, 3, 0, "1001"}});
    TCreateSKPfromPAR tool;
    tool.SetARE_PAR(&layer);
    tool.SetLIN_PAR(&lines);
    tool.SetARE_SKP(&areSkp);
    tool.SetLIN_SKP(&linSkp);
    tool.SetParcelModel(&model);
    tool.SimpleKatparMode = true;
    tool.SolveParZar = true;
    tool.DoIt();
    DrainEngineMessages();
    EXPECT_FALSE(parts[1]->ParZar);
    Tgis_SkupinaParcel* zero = parts[1]->GetSkupinaParcel();
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->Cislo, 0);
    EXPECT_TRUE(zero->NoGeometry());
    // Both large parts stay one group of two areas; the excluded part's
    // area goes to no group.
    Tgis_SkupinaParcel* g = parts[0]->GetSkupinaParcel();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(parts[2]->GetSkupinaParcel(), g);
    EXPECT_NEAR(g->GetPlocha(), 1000.0, 1e-9);
}

TEST_F(ParcelLines, TestToolRemovesParcelsOfTheColourAndLinesNoAreaUses)
{
    // Parcels (not parts) drawn in the row; the second has colour 13.
    DrawRow({{10, 1, 0}, {10, 2, 0}});
    TRectEntity areas;
    std::vector<Tgis_Parcela*> parcels;
    for (Tgis_ParcelaCast* part : parts) {
        Tgis_Parcela* parcel = part->GetParcela();
        parcel->SetGeometry(part->GetGeometry());
        part->SetGeometry(nullptr);
        areas.AddElement(parcel);
        parcels.push_back(parcel);
    }
    parcels[1]->Barva = 13;
    // A loose line before a marker stays: the walk stops at the marker.
    TOrvikLineElement* loose = Line(100, 100, 110, 110);
    lines.RemoveElement(loose);
    lines.InsertElement(0, loose);
    auto* marker = new TRectEntity();
    lines.InsertElement(1, marker);
    const int before = lines.Count();
    const quint32 gone = ElementHandle(parcels[1]);

    TTestTool tool;
    tool.SetAreasEntity(&areas);
    tool.SetLinesEntity(&lines);
    tool.AreaColor = 13;
    tool.DoIt();
    EXPECT_EQ(ElementFromHandle(gone), nullptr);
    EXPECT_EQ(areas.Count(), 1);
    EXPECT_EQ(tool.FreedAreas, 1);
    // The second parcel's top, bottom and right edge had no other area.
    EXPECT_EQ(tool.FreedLines, 3);
    EXPECT_EQ(lines.Count(), before - 3);
    EXPECT_NE(LineAt(10, 0, 10, 1), nullptr);
    EXPECT_EQ(LineAt(10, 0, 20, 0), nullptr);
    EXPECT_EQ(LineAt(20, 0, 20, 1), nullptr);
    EXPECT_EQ(lines.Get(0), loose);
    while (areas.Count() > 0) areas.RemoveElementIndex(areas.Count() - 1);
}

}  // namespace
