// Layers exported into a block and read back: areas with an enclave and
// their shared boundary lines come back with the same numbers, sides,
// parents and areas; lines keep the links of their topology or carry the
// mark of lines without it; points are numbered by their place in the
// input.
#include "gis/exchange/orvik/blockexport.h"

#include "core/model/registry.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "gis/exchange/orvik/blockformat.h"
#include "gis/exchange/orvik/blockimport.h"
#include "gis/exchange/orvik/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/registers.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/index/qtree.h"
#include "gis/topology/cleaning.h"
#include "gis/topology/nodes.h"
#include "script/line/registration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace dx::orvik;
namespace f = dx::orvik::format;

namespace blockexport_test {

constexpr double kX0 = -700000.0, kY0 = -1100000.0;
TDoubleCoord M(double dx, double dy) { return {kX0 + dx, kY0 + dy}; }

class BlockExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterScriptLineClasses();
        RegisterExchangeOrvikClasses();
        SetWorld(&world);
        ASSERT_TRUE(dir.isValid());
        block = dir.filePath(QStringLiteral("OUT/E.BLK"));
    }
    void TearDown() override { SetWorld(nullptr); }

    TOrvikLineElement* Line(std::vector<TDoubleCoord> coords, qint16 kind = 7)
    {
        auto* g = new TPolyLineElement();
        g->SetCoords(std::move(coords));
        g->RecalculateRect();
        auto* e = new TOrvikLineElement();
        e->SetGeometry(g);
        e->Druh = kind;
        lines.AddElement(e);
        return e;
    }
    static TPolyLineElement* Poly(TOrvikLineElement* l)
    {
        return static_cast<TPolyLineElement*>(l->GetGeometry());
    }
    static TPolyLineAreaElement* Chain(std::initializer_list<std::pair<TOrvikLineElement*, bool>> parts)
    {
        auto* shape = new TPolyLineAreaElement();
        for (const auto& [line, begin] : parts) shape->AddPolyLine(Poly(line), begin);
        shape->RecalculateRect();
        return shape;
    }
    TOrvikAreaElement* Area(TPolyLineAreaElement* shape, TDoubleCoord ref)
    {
        shape->SetAbsRefX(ref.X);
        shape->SetAbsRefY(ref.Y);
        auto* e = new TOrvikAreaElement();
        e->SetGeometry(shape);
        e->Druh = 40;
        e->SetID(99);
        areas.AddElement(e);
        return e;
    }
    std::vector<TLin> LineRecords()
    {
        TRecordFile file;
        EXPECT_TRUE(file.Load(block + QStringLiteral("/") + QLatin1String(f::kLinFile), f::lin::kSize));
        std::vector<TLin> out;
        for (int i = 0; i < file.Count(); ++i) out.push_back(DecodeLin(file.Record(i)));
        return out;
    }

    TWorld world;
    QTemporaryDir dir;
    QString block;
    TPolyLineCollection lines;
    TAreaCollection areas;
    std::vector<std::unique_ptr<TNode>> nodes;
};

TOrvikAreaElement* AreaNo(TEntity* areas, qint32 n)
{
    for (int i = 0; i < areas->Count(); ++i)
        if (auto* a = dynamic_cast<TOrvikAreaElement*>(areas->Get(i)); a && a->Cislo == n) return a;
    return nullptr;
}

// Area A (0..30 square, an enclave B 10..20 inside) and area C (30..60 by
// 0..30) share the line s at x = 30; the topology has a node at each end
// of s and one where the enclave's ring closes.
TEST_F(BlockExport, AreasWithTheirLinesComeBackAsTheyWere)
{
    TOrvikLineElement* s = Line({M(30, 0), M(30, 30)});
    TOrvikLineElement* a = Line({M(30, 30), M(0, 30), M(0, 0), M(30, 0)});
    TOrvikLineElement* c = Line({M(30, 0), M(60, 0), M(60, 30), M(30, 30)});
    TOrvikLineElement* h = Line({M(10, 10), M(20, 10), M(20, 20), M(10, 20), M(10, 10)});
    for (auto ends : {std::vector<std::pair<TOrvikLineElement*, bool>> {{s, true}, {a, false}, {c, true}},
             std::vector<std::pair<TOrvikLineElement*, bool>> {{s, false}, {a, true}, {c, false}},
             std::vector<std::pair<TOrvikLineElement*, bool>> {{h, true}, {h, false}}}) {
        nodes.push_back(std::make_unique<TNode>());
        for (auto [line, begin] : ends) nodes.back()->AddLine(Poly(line), begin);
    }
    TPolyLineAreaElement* shapeA = Chain({{s, true}, {a, true}});
    shapeA->AddHole(Chain({{h, true}}));
    TOrvikAreaElement* areaA = Area(shapeA, M(5, 5));
    TOrvikAreaElement* areaC = Area(Chain({{s, false}, {c, true}}), M(45, 15));
    TOrvikAreaElement* areaB = Area(Chain({{h, true}}), M(15, 15));

    TExportAreasToOrvik tool;
    tool.SetStatusBit(TTool::stNoProgress, true);
    tool.BlockName = block;
    tool.DruhLinii = 5;
    tool.SetInput(&areas);
    tool.DoIt();

    // Numbers in input order; the enclave knows its parent.
    EXPECT_EQ(areaA->GetID(), 1);
    EXPECT_EQ(areaC->GetID(), 2);
    EXPECT_EQ(areaB->GetID(), 3);
    EXPECT_TRUE(areaA->HasChildren);
    EXPECT_FALSE(areaC->HasChildren);
    EXPECT_EQ(areaB->PaterNo, 1);
    EXPECT_EQ(areaB->GetPropertyStringByName(QStringLiteral("PATERNO")), QStringLiteral("1"));
    EXPECT_EQ(areaC->PaterNo, -1);

    // The boundary lines: numbered in the order the areas give them, the
    // areas on their sides, the writer's kind, links round the nodes.
    const std::vector<TLin> recs = LineRecords();
    ASSERT_EQ(recs.size(), 5u);
    struct Want {
        qint32 left, right;
    };
    const Want want[] = {{1, 2}, {1, -1}, {2, -1}, {3, -1}};
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recs[i].Cislo, i);
        EXPECT_EQ(recs[i].Druh, 5);
        EXPECT_EQ(recs[i].LevaPlocha, want[i - 1].left);
        EXPECT_EQ(recs[i].PravaPlocha, want[i - 1].right);
        EXPECT_EQ(recs[i].Atributy & f::lin::Netopologicka, 0);
    }
    // At s's start the branches round the node are c (east), s (north), a
    // (west): a to the left, c to the right.
    EXPECT_EQ(recs[1].PravouRukou.Koho, 2);
    EXPECT_FALSE(recs[1].PravouRukou.Zaruku);
    EXPECT_EQ(recs[1].LevouRukou.Koho, 3);
    EXPECT_TRUE(recs[1].LevouRukou.Zaruku);
    // The vertices follow each other in TN.CRD from index 0.
    EXPECT_EQ(recs[1].PrvniSour, 0);
    EXPECT_EQ(recs[1].PosledniSour, 1);
    EXPECT_EQ(recs[2].PrvniSour, 2);

    // Read back by the block import: the same areas, the hole once.
    TOrvikBlokReader reader(block);
    std::unique_ptr<TAreaCollection> read(reader.ReadAreas());
    ASSERT_EQ(read->Count(), 3);
    const double want_area[] = {900 - 100, 900, 100};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        TOrvikAreaElement* got = AreaNo(read.get(), n);
        ASSERT_TRUE(got);
        ASSERT_TRUE(got->AreaGeometry());
        EXPECT_NEAR(got->AreaGeometry()->Area(), want_area[n - 1], 1e-6);
        EXPECT_EQ(got->Druh, 40);
    }
    TOrvikAreaElement* outer = AreaNo(read.get(), 1);
    ASSERT_TRUE(outer->AreaGeometry()->Holes());
    EXPECT_EQ(outer->AreaGeometry()->Holes()->Count(), 1);
    EXPECT_TRUE(outer->HasChildren);
    EXPECT_EQ(AreaNo(read.get(), 3)->PaterNo, 1);
    EXPECT_NEAR(outer->GetGeometry()->AbsRefX(), M(5, 5).X, 1e-5);
    EXPECT_NEAR(outer->GetGeometry()->AbsRefY(), M(5, 5).Y, 1e-5);
}

// Lines without topology carry its mark and no links; lines and points
// are numbered by their places among their own kind or among all.
TEST_F(BlockExport, LinesAndPointsAreNumberedAndReadBack)
{
    TPolyLineCollection input;
    TOrvikLineElement* l1 = Line({M(0, 0), M(10, 0)}, 3);
    auto* pg = new TPointElement();
    pg->SetByDoubleRect({M(3, 4).X, M(3, 4).Y, M(3, 4).X, M(3, 4).Y});
    auto* point = new TOrvikPointElement();
    point->SetGeometry(pg);
    point->Druh = 12;
    TOrvikLineElement* l2 = Line({M(10, 0), M(10, 10), M(20, 10)}, 4);
    input.AddElement(l1);
    input.AddElement(point);
    input.AddElement(l2);

    TExportLinesToOrvik lineTool;
    lineTool.SetStatusBit(TTool::stNoProgress, true);
    lineTool.BlockName = block;
    lineTool.NoTopology = true;
    lineTool.SetInput(&input);
    lineTool.DoIt();
    EXPECT_EQ(l1->GetID(), 1);
    EXPECT_EQ(l2->GetID(), 2);
    const std::vector<TLin> recs = LineRecords();
    ASSERT_EQ(recs.size(), 3u);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_NE(recs[i].Atributy & f::lin::Netopologicka, 0);
        EXPECT_EQ(recs[i].LevouRukou.Koho, -1);
        EXPECT_EQ(recs[i].PravouNohou.Koho, -1);
    }
    EXPECT_EQ(recs[2].Druh, 4);

    TExportPointsToOrvik pointTool;
    pointTool.SetStatusBit(TTool::stNoProgress, true);
    pointTool.BlockName = block;
    pointTool.RegisterObject = true;
    pointTool.SetInput(&input);
    pointTool.DoIt();
    EXPECT_EQ(point->GetID(), 2);
    // Registered under its number, where a reader of the block finds it.
    ASSERT_TRUE(pointTool.Register());
    EXPECT_EQ(pointTool.Register()->GetObject(QLatin1Char('B'), 2), point);

    TOrvikBlokReader reader(block);
    std::unique_ptr<TPolyLineCollection> readLines(reader.ReadLines());
    ASSERT_EQ(readLines->Count(), 2);
    auto* second = dynamic_cast<TOrvikLineElement*>(readLines->Get(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Cislo, 2);
    auto* poly = dynamic_cast<TPolyLineElement*>(second->GetGeometry());
    ASSERT_TRUE(poly);
    const std::span<const TDoubleCoord> v = poly->CoordsView();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[2].X, M(20, 10).X, 1e-5);
    EXPECT_NEAR(v[2].Y, M(20, 10).Y, 1e-5);
    std::unique_ptr<TPointCollection> readPoints(reader.ReadPoints());
    ASSERT_EQ(readPoints->Count(), 1);
    auto* p = dynamic_cast<TOrvikPointElement*>(readPoints->Get(0));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Cislo, 2);
    EXPECT_EQ(p->Druh, 12);
    EXPECT_NEAR(p->GetGeometry()->AbsRefX(), M(3, 4).X, 1e-5);
    EXPECT_NEAR(p->GetGeometry()->AbsRefY(), M(3, 4).Y, 1e-5);
}

TEST(ExpBlockName, FullNameEndsInTheBlockExtension)
{
    TExpBlockName n;
    n.BlockDir = QStringLiteral("C:\\DATA");
    n.BlockName = QStringLiteral("LHC1");
    EXPECT_EQ(n.FullBlockName(), QStringLiteral("C:\\DATA\\LHC1.BLK"));
}

}  // namespace blockexport_test

namespace blockexport_test {

// An area exported beside the areas of a quadtree takes, through the
// transfer list of its kind, the values of the one whose shape holds its
// reference point; without attribute tables they become its own.
TEST_F(BlockExport, AnAreaTakesTheAttributesOfTheQuadtreeAreaUnderIt)
{
    TOrvikLineElement* ring1 = Line({M(0, 0), M(30, 0), M(30, 30), M(0, 30), M(0, 0)});
    TOrvikLineElement* ring2 = Line({M(30, 0), M(60, 0), M(60, 30), M(30, 30), M(30, 0)});
    TOrvikAreaElement* under1 = Area(Chain({{ring1, true}}), M(5, 5));
    TOrvikAreaElement* under2 = Area(Chain({{ring2, true}}), M(45, 5));
    under1->Barva = 4;
    under2->Barva = 6;
    for (TOrvikAreaElement* a : {under1, under2}) a->Update();
    areas.ResetAndUpdate();
    TAddEntityToQTree index;
    index.SetStatusBit(TTool::stNoProgress, true);
    index.SetInput(&areas);
    index.DoIt();
    std::unique_ptr<TElement> qtree(index.Output());
    ASSERT_TRUE(qtree);

    const QString control = dir.filePath(QStringLiteral("ctl"));
    ASSERT_TRUE(QDir().mkpath(control));
    QFile tds(control + QStringLiteral("/p0012.tds"));
    ASSERT_TRUE(tds.open(QIODevice::WriteOnly));
    tds.write("Barva ZDROJ_BARVA\r\n*Barva NIC\r\nNeni NIC2\r\n");
    tds.close();

    auto* shape = new TAreaElement();
    shape->SetCoords({M(40, 10), M(50, 10), M(50, 20), M(40, 10)});
    shape->RecalculateRect();
    shape->SetAbsRefX(M(45, 15).X);
    shape->SetAbsRefY(M(45, 15).Y);
    TOrvikAreaElement object;
    object.SetGeometry(shape);
    object.Druh = 12;
    object.SetProperties(new TDynamicProperties());

    TExportAreasToOrvikPropsFromAreaQTree tool;
    tool.ControlDir = control;
    tool.SetAreaQTree(dynamic_cast<TRectEntityQTree*>(qtree.get()));
    tool.ExportObject(&object);
    EXPECT_EQ(object.GetPropertyStringByName(QStringLiteral("ZDROJ_BARVA")), QStringLiteral("6"));
    EXPECT_FALSE(object.Properties()->HasPropertyByName(QStringLiteral("NIC")));
    EXPECT_FALSE(object.Properties()->HasPropertyByName(QStringLiteral("NIC2")));
    // Registered for scripts.
    EXPECT_EQ(FindKavraClass(QStringLiteral("TExportAreasToOrvikPropsFromAreaQTree")),
        &TExportAreasToOrvikPropsFromAreaQTree::StaticClass());
}

}  // namespace blockexport_test
