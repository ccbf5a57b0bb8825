// A plan's map layers exported into a block and read back by the block
// import: lines copied, joined at nodes where two of one kind meet and
// simplified, the source left as it was; areas rebuilt from their boundary
// lines with the attributes of the plan's areas they lie in; texts with
// the block's INFO.TXT; nothing without a block name.
#include "gis/exchange/orvik/lhcexport.h"

#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/exchange/orvik/blockimport.h"
#include "gis/exchange/orvik/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace lhcexport_test {

constexpr double kX0 = -700000.0, kY0 = -1100000.0;
TDoubleCoord M(double dx, double dy) { return {kX0 + dx, kY0 + dy}; }

class LHCExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterScriptLineClasses();
        RegisterExchangeOrvikClasses();
        SetWorld(&world);
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        ASSERT_TRUE(dir.isValid());
        // Only a path so far: neither OUT nor E.BLK exists, so the export has to make both, and a
        // missing folder shows that nothing was exported.
        block = dir.filePath(QStringLiteral("OUT/E.BLK"));
    }
    void TearDown() override
    {
        scope.reset();
        SetWorld(nullptr);
    }

    // Druh decides what may be joined: lines left at the default 7 can be joined with each other,
    // but not with one given 8. A join can take the returned element out of the collection.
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
    static TPolyLineElement* Poly(TElement* l)
    {
        return dynamic_cast<TPolyLineElement*>(dynamic_cast<TGeometryElement*>(l)->GetGeometry());
    }
    // Hands the lines' own polylines to the area, so that two areas can be built on one line. The
    // flag true runs a line from its beginning, false from its end; each part must start where the
    // one before it ended, and the last must close the ring.
    static TPolyLineAreaElement* Chain(std::initializer_list<std::pair<TOrvikLineElement*, bool>> parts)
    {
        auto* shape = new TPolyLineAreaElement();
        for (const auto& [line, begin] : parts) shape->AddPolyLine(Poly(line), begin);
        shape->RecalculateRect();
        return shape;
    }

    TWorld world;
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
    QTemporaryDir dir;
    QString block;
    TPolyLineCollection lines;
};

TEST_F(LHCExport, LinesAreCopiedJoinedAndSimplifiedLeavingTheSourceAsItWas)
{
    Line({M(0, 0), M(10, 0)});
    Line({M(10, 0), M(20, 0.0005), M(30, 0)});
    // Another kind: not joined at (30, 0).
    Line({M(30, 0), M(30, 10)}, 8);
    // Three ends at (0, 0): no join there.
    Line({M(0, 0), M(-10, 0)});
    Line({M(0, 0), M(0, -10)});

    TExportLHCLines tool;
    tool.SetStatusBit(TTool::stNoProgress, true);
    tool.BlockName = block;
    tool.SetLinesEntity(&lines);
    // Joining and simplifying work on this copy; without it they would rewrite the fixture's own
    // lines, and the checks of the source below would fail.
    tool.CreateLinesCopy = true;
    tool.JoinLines = true;
    tool.GeneralizeLines = true;
    tool.GenerTolerance = 0.001;
    tool.DoIt();

    ASSERT_EQ(lines.Count(), 5);
    EXPECT_EQ(Poly(lines.Get(0))->CoordsCount(), 2);
    EXPECT_EQ(Poly(lines.Get(1))->CoordsCount(), 3);

    TOrvikBlokReader reader(block);
    std::unique_ptr<TPolyLineCollection> read(reader.ReadLines());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Count(), 4);
    TPolyLineElement* joined = Poly(read->Get(0));
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->CoordsCount(), 2);
    EXPECT_NEAR(joined->Coord(0).X, M(0, 0).X, 1e-3);
    EXPECT_NEAR(joined->Coord(1).X, M(30, 0).X, 1e-3);
    EXPECT_NEAR(joined->Coord(1).Y, M(30, 0).Y, 1e-3);
    EXPECT_EQ(dynamic_cast<TOrvikLineElement*>(read->Get(1))->Druh, 8);
}

// Both lines begin at (10, 0), so one has to be turned. The line with a symbol, b, stays although
// it was added second, and the vertices of a go before its beginning in reverse: (20, 0), (10, 0),
// (0, 0), with the shared vertex kept once.
TEST_F(LHCExport, JoiningPrependsAtALinesBeginningAndKeepsALineWithASymbol)
{
    TOrvikLineElement* a = Line({M(10, 0), M(20, 0)});
    TOrvikLineElement* b = Line({M(10, 0), M(0, 0)});
    b->Symbol = 3;
    TExportLHCLines tool;
    tool.SetLinesEntity(&lines);
    tool.JoinLines_();
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines.Get(0), b);
    (void)a;
    TPolyLineElement* p = Poly(b);
    ASSERT_EQ(p->CoordsCount(), 3);
    EXPECT_DOUBLE_EQ(p->Coord(0).X, M(20, 0).X);
    EXPECT_DOUBLE_EQ(p->Coord(1).X, M(10, 0).X);
    EXPECT_DOUBLE_EQ(p->Coord(2).X, M(0, 0).X);

    // Only lines running on in one direction, when asked.
    Line({M(20, 0), M(30, 0)});
    // The joined line and the new one both begin at (20, 0), so they run away from each other
    // there: with the flag set they stay two, without it they become one line of 3 + 2 - 1 = 4
    // vertices.
    tool.Join_SameDirection = true;
    tool.JoinLines_();
    EXPECT_EQ(lines.Count(), 2);
    tool.Join_SameDirection = false;
    tool.JoinLines_();
    EXPECT_EQ(lines.Count(), 1);
    EXPECT_EQ(Poly(lines.Get(0))->CoordsCount(), 4);
}

// Two squares A (0..30, an enclave B 10..20 inside it) and C (30..60) of
// the plan: the areas rebuilt from their boundary lines come back from the
// block with the plan areas' sizes and the attributes given.
TEST_F(LHCExport, AreasRebuiltFromTheirLinesComeBackFromTheBlock)
{
    TOrvikLineElement* s = Line({M(30, 0), M(30, 30)});
    TOrvikLineElement* a = Line({M(30, 30), M(0, 30), M(0, 0), M(30, 0)});
    TOrvikLineElement* c = Line({M(30, 0), M(60, 0), M(60, 30), M(30, 30)});
    TOrvikLineElement* h = Line({M(10, 10), M(20, 10), M(20, 20), M(10, 20), M(10, 10)});
    auto* areas = new TAreaCollection();
    // The reference point must lie in its own area alone, as the check below looks the area up by
    // it: A takes (5, 5), since (15, 15) is inside its outline but in the enclave.
    const auto area = [&](TPolyLineAreaElement* shape, TDoubleCoord ref, qint16 colour) {
        shape->SetAbsRefX(ref.X);
        shape->SetAbsRefY(ref.Y);
        auto* e = new TOrvikAreaElement();
        e->SetGeometry(shape);
        e->Druh = 40;
        e->Barva = colour;
        areas->AddElement(e);
        return e;
    };
    TPolyLineAreaElement* shapeA = Chain({{s, true}, {a, true}});
    shapeA->AddHole(Chain({{h, true}}));
    area(shapeA, M(5, 5), 2);
    // s is taken backwards here, from (30, 30) to (30, 0), where c begins; A takes the same line
    // forwards.
    area(Chain({{s, false}, {c, true}}), M(45, 15), 4);
    area(Chain({{h, true}}), M(15, 15), 6);
    areas->ResetAndUpdate();

    TExportLHCLinesAndAreas tool;
    tool.SetStatusBit(TTool::stNoProgress, true);
    tool.BlockName = block;
    // The tool holds the areas as its children from here on, so the collection is made with new
    // and can be read while the tool lives.
    tool.SetAreasEntity(areas);
    tool.FindLinesInAreas = true;
    tool.LineGroup = 5;
    tool.AreaGroup = 40;
    tool.AreaColorPropertyName = QStringLiteral("Barva");
    tool.AreaSymbolPropertyName = QStringLiteral("Znacka");
    tool.DoIt();
    ASSERT_TRUE(tool.ExportLines());
    // s bounds A and C, and h bounds B and is the hole in A, yet each is exported once: 4 lines,
    // not 6.
    EXPECT_EQ(tool.ExportLines()->Count(), 4);
    ASSERT_TRUE(tool.ExportAreas());
    EXPECT_EQ(tool.ExportAreas()->Count(), 3);

    TOrvikBlokReader reader(block);
    std::unique_ptr<TAreaCollection> read(reader.ReadAreas());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Count(), 3);
    // Each plan area has one block area under its label point, of its size
    // and colour.
    for (int i = 0; i < areas->Count(); ++i) {
        auto* source = dynamic_cast<TOrvikAreaElement*>(areas->Get(i));
        const double x = source->X(), y = source->Y();
        int found = 0;
        for (int k = 0; k < read->Count(); ++k) {
            auto* got = dynamic_cast<TOrvikAreaElement*>(read->Get(k));
            // A hole does not count as inside: at (15, 15) only B may answer, not A around it, or
            // found would be 2.
            if (!got || !got->AreaGeometry() || !got->AreaGeometry()->XYIsInside(x, y)) continue;
            ++found;
            // The sizes are 900 - 100 = 800 for A, 900 for C and 100 for B, so a lost hole would
            // show here.
            EXPECT_NEAR(got->AreaGeometry()->Area(), source->AreaGeometry()->Area(), 1e-3) << i;
            EXPECT_EQ(got->Druh, 40);
            EXPECT_EQ(got->Barva, source->Barva);
        }
        EXPECT_EQ(found, 1) << i;
    }
    std::unique_ptr<TPolyLineCollection> readLines(reader.ReadLines());
    ASSERT_TRUE(readLines);
    EXPECT_EQ(readLines->Count(), 4);
    for (int k = 0; k < readLines->Count(); ++k)
        EXPECT_EQ(dynamic_cast<TOrvikLineElement*>(readLines->Get(k))->Druh, 5);
}

TEST_F(LHCExport, TextsAndTheBlocksInfo)
{
    TTextCollection texts;
    for (const char* t : {"Hájovna", "Pod skalou"}) {
        auto* shape = new TTextElement();
        shape->SetText(QString::fromUtf8(t));
        auto* text = new TOrvikTextElement();
        text->SetGeometry(shape);
        text->SetStartPoint(new T2DCoordinate(M(5, 5).X, M(5, 5).Y));
        text->Height = 5;
        text->WidthCoef = 1;
        texts.AddElement(text);
    }
    TExportLHCTexts tool;
    tool.SetStatusBit(TTool::stNoProgress, true);
    tool.SetInput(&texts);
    // A name of 0 stands for no block, so this run must leave no folder behind.
    tool.BlockName = QStringLiteral("0");
    tool.DoIt();
    EXPECT_FALSE(QDir(block).exists());
    tool.BlockName = block;
    tool.CodePageStr = QStringLiteral("852");
    tool.DoIt();
    QFile info(QDir(block).filePath(QStringLiteral("INFO.TXT")));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_EQ(info.readAll(), QByteArray("SOURADNYSYSTEM=JTSK\r\nCODEPAGE=852\r\n"));
    info.close();
    // The export numbers the source texts themselves, so the second one now holds 2.
    EXPECT_EQ(dynamic_cast<TOrvikTextElement*>(texts.Get(1))->Cislo, 2);

    TOrvikBlokReader reader(block);
    std::unique_ptr<TTextCollection> read(reader.ReadTexts());
    ASSERT_TRUE(read);
    QStringList got;
    for (int i = 0; i < read->Count(); ++i)
        if (auto* t = dynamic_cast<TOrvikTextElement*>(read->Get(i))) got << t->Text();
    EXPECT_TRUE(got.contains(QStringLiteral("Pod skalou"))) << got.join(QLatin1Char('|')).toStdString();
}

}  // namespace lhcexport_test
