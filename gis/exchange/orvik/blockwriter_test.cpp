// A layer written as a block and read back: lines with their links and
// vertices, the areas they bound, points and texts come back as they were,
// in an S-JTSK block and in a Gauss-Krüger block alike.
#include "gis/exchange/orvik/blockwriter.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "gis/exchange/orvik/blockformat.h"
#include "gis/exchange/orvik/blockreader.h"
#include "gis/exchange/orvik/blockwrite.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/geometry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace dx::orvik;
namespace f = dx::orvik::format;

namespace blockwriter_test {

constexpr double kX0 = -700000.25, kY0 = -1100000.5;
TDoubleCoord M(double dx, double dy) { return {kX0 + dx, kY0 + dy}; }

std::unique_ptr<TOrvikLineElement> Line(
    qint32 cislo, std::vector<TDoubleCoord> coords, qint32 left, qint32 right)
{
    auto* g = new TPolyLineElement();
    g->SetCoords(std::move(coords));
    g->RecalculateRect();
    auto e = std::make_unique<TOrvikLineElement>();
    e->SetGeometry(g);
    e->Cislo = cislo;
    e->Druh = qint16(10 + cislo);
    e->Barva = 4;
    e->Symbol = 17;
    e->LeftArea = left;
    e->RightArea = right;
    return e;
}

// The ring has to be passed closed, with its first vertex repeated at the end, as the reader
// returns areas that way.
std::unique_ptr<TOrvikAreaElement> Area(qint32 cislo, std::vector<TDoubleCoord> ring)
{
    auto* g = new TAreaElement();
    g->SetCoords(std::move(ring));
    g->RecalculateRect();
    auto e = std::make_unique<TOrvikAreaElement>();
    e->SetGeometry(g);
    e->Cislo = cislo;
    e->Druh = 110;
    e->Znacka = 9;
    return e;
}

// Gives an empty list for a null element, so a failed read shows as a difference in size.
std::vector<TDoubleCoord> Vertices(TGeometryElement* e)
{
    auto* poly = dynamic_cast<TPolyElement*>(e ? e->GetGeometry() : nullptr);
    if (!poly) return {};
    const std::span<const TDoubleCoord> view = poly->CoordsView();
    return std::vector<TDoubleCoord>(view.begin(), view.end());
}

// Equal within what six-byte reals keep of a coordinate (2^-39 of it).
void ExpectNear(const std::vector<TDoubleCoord>& got, const std::vector<TDoubleCoord>& want)
{
    // The sizes must agree before the loop indexes want by got's length. The tolerance leaves
    // room: 1100000.5 times 2^-39 is about 0.000002, well under 0.00001. A failed assertion here
    // leaves only this helper, and the test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].X, want[i].X, 1e-5) << i;
        EXPECT_NEAR(got[i].Y, want[i].Y, 1e-5) << i;
    }
}

class BlockWriter : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterExchangeClasses();
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

TEST_P(BlockWriter, ALayerWrittenAndReadBackIsTheSame)
{
    const bool gk = GetParam();
    // Gauss-Krüger positions are positive as the model holds them.
    const auto P = [&](double dx, double dy) { return gk ? TDoubleCoord {-kX0 + dx, -kY0 + dy} : M(dx, dy); };
    const TDoubleCoord A = P(0, 0), B = P(10, 0), C = P(20, 0), D = P(20, 10), E = P(10, 10), F = P(0, 10);
    // Neither NEW nor the block folder exists yet, so the writer has to make both.
    const QString block = dir.filePath(QStringLiteral("NEW/B.BLK"));
    auto l1 = Line(1, {B, E}, 1, 2);
    auto l2 = Line(2, {E, F, A, B}, 1, -1);
    auto l3 = Line(3, {B, C, D, E}, 2, -1);
    l2->Vyber = true;
    auto a1 = Area(1, {E, F, A, B, E});
    auto a2 = Area(2, {E, B, C, D, E});
    a2->HasChildren = true;
    a2->PaterNo = 0;
    auto pointGeometry = new TPointElement();
    // A point is given as a rectangle whose corners coincide.
    pointGeometry->SetByDoubleRect({P(3, 4).X, P(3, 4).Y, P(3, 4).X, P(3, 4).Y});
    pointGeometry->SetAngle(0.25);
    TOrvikPointElement point;
    point.SetGeometry(pointGeometry);
    point.Cislo = 1;
    point.Druh = 33;
    auto textGeometry = new TTextElement();
    textGeometry->SetText(QStringLiteral("Hájovna"));
    TOrvikTextElement text;
    text.SetGeometry(textGeometry);
    text.Cislo = 1;
    text.Height = 2.5;
    text.SetStartPoint(new T2DCoordinate(P(1, 2).X, P(1, 2).Y));
    {
        // Rewriting starts with empty buffers, so the placeholder coordinate of the block just
        // made is not kept and the first vertex gets index 0.
        TOrvikBlockWriter writer(block, true, gk);
        EXPECT_TRUE(writer.WriteLinSVazbami(l1.get(), {{-1, false}, {2, true}, {3, true}, {-1, false}}));
        EXPECT_TRUE(writer.WriteLinSVazbami(l2.get(), {{-1, false}, {1, true}, {-1, false}, {-1, false}}));
        EXPECT_TRUE(writer.WriteLinSVazbami(l3.get(), {{-1, false}, {1, false}, {-1, false}, {-1, false}}));
        EXPECT_TRUE(writer.WriteArea(a1.get(), 2));
        EXPECT_TRUE(writer.WriteArea(a2.get(), 1));
        EXPECT_TRUE(writer.WritePoint(&point));
        // The placeholder takes box 0, so the real text lands in box 1, the index it is read back
        // by.
        writer.WriteText(nullptr);
        writer.WriteText(&text);
        writer.Commit();
    }
    // The writer does not write the info file, so the test supplies it before the reader is made;
    // the reader takes the coordinate system from it.
    WriteBlockFile(BlockFilePath(block, f::kInfoFile),
        gk ? "SOURADNYSYSTEM=GAUSS-KRUGER\r\n" : "SOURADNYSYSTEM=JTSK\r\n");

    TOrvikBlockReader reader(block);
    ASSERT_EQ(reader.GaussKruger(), gk);
    // The vertices are 2 + 4 + 4, with no filler among them. The line file has one record more
    // than the lines written, the deleted record 0.
    EXPECT_EQ(reader.CoordCount(), 10);
    EXPECT_EQ(reader.LineCount(), 4);
    for (auto* original : {l1.get(), l2.get(), l3.get()}) {
        std::unique_ptr<TOrvikLineElement> back(reader.ReadLin(original->Cislo));
        ASSERT_TRUE(back) << original->Cislo;
        ExpectNear(Vertices(back.get()), Vertices(original));
        EXPECT_EQ(back->Druh, original->Druh);
        EXPECT_EQ(back->Barva, 4);
        EXPECT_EQ(back->Symbol, 17);
        EXPECT_EQ(back->LeftArea, original->LeftArea);
        EXPECT_EQ(back->RightArea, original->RightArea);
    }
    std::unique_ptr<TOrvikAreaElement> b1(reader.ReadArea(1)), b2(reader.ReadArea(2));
    ASSERT_TRUE(b1 && b2);
    // The reader joins the rings from the lines and their links alone, so equality with the
    // original rings also proves the links and the first line numbers.
    ExpectNear(Vertices(b1.get()), Vertices(a1.get()));
    ExpectNear(Vertices(b2.get()), Vertices(a2.get()));
    EXPECT_EQ(b2->Druh, 110);
    EXPECT_EQ(b2->Znacka, 9);
    EXPECT_TRUE(b2->HasChildren);
    std::unique_ptr<TOrvikPointElement> p(reader.ReadPoint(1));
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->GetGeometry()->MinX(), P(3, 4).X, 1e-5);
    EXPECT_NEAR(p->GetGeometry()->MinY(), P(3, 4).Y, 1e-5);
    EXPECT_EQ(p->Druh, 33);
    // 0.25 is a power of two and survives the shorter real exactly, so no tolerance is needed,
    // unlike for the coordinates.
    EXPECT_EQ(p->GetGeometry()->Angle(), 0.25);
    EXPECT_FALSE(reader.ReadText(0));
    std::unique_ptr<TOrvikTextElement> t(reader.ReadText(1));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Text(), QStringLiteral("Hájovna"));
    EXPECT_EQ(t->Height, 2.5);
    EXPECT_NEAR(t->StartPoint()->GetX(), P(1, 2).X, 1e-5);
    EXPECT_NEAR(t->StartPoint()->GetY(), P(1, 2).Y, 1e-5);

    // The first line's vertices start the coordinate file; the placeholder
    // label comes first.
    QFile ttx(BlockFilePath(block, f::kTtxFile));
    ASSERT_TRUE(ttx.open(QIODevice::ReadOnly));
    // The label is stored in single bytes, with 0xE1 for the accented letter, and each line ends
    // with CR LF.
    EXPECT_EQ(ttx.readAll(), QByteArray("KAVRA 2002\r\nH\xe1jovna\r\n"));
    TRecordFile lin;
    ASSERT_TRUE(lin.Load(BlockFilePath(block, f::kLinFile), f::lin::kSize));
    EXPECT_EQ(DecodeLin(lin.Record(1)).PrvniSour, 0);
    EXPECT_EQ(DecodeLin(lin.Record(1)).PosledniSour, 1);
    EXPECT_EQ(DecodeLin(lin.Record(2)).PrvniSour, 2);
    EXPECT_TRUE(DecodeLin(lin.Record(2)).Vybrana);
}

// false runs the test as S-JTSK, true as Gauss-Krüger.
INSTANTIATE_TEST_SUITE_P(Systems, BlockWriter, ::testing::Values(false, true));

// Two writers work on one block in turn: the first shows which line methods heed Druh and
// NoTopology, the second that adding a line leaves the earlier records alone.
TEST(BlockWriterKinds, AWriterKindReplacesTheLinesKindOnlyWhereAsked)
{
    RegisterCoreClasses();
    RegisterExchangeClasses();
    QTemporaryDir dir;
    const QString block = dir.filePath(QStringLiteral("K.BLK"));
    auto l1 = Line(1, {M(0, 0), M(1, 1)}, -1, -1);
    auto l2 = Line(2, {M(1, 1), M(2, 0)}, -1, -1);
    {
        TOrvikBlockWriter writer(block, true, false);
        writer.Druh = 7;
        writer.NoTopology = true;
        writer.WriteLin2(l1.get());
        writer.WriteLin(l2.get());
        writer.Commit();
    }
    {
        // The areas on either side as given, the writer's kind, no mark.
        TOrvikBlockWriter writer(block, false, false);
        writer.Druh = 9;
        auto l3 = Line(3, {M(2, 0), M(3, 3)}, -1, -1);
        // The line's own areas are -1 on both sides; the 4 and 5 passed here must win over them.
        writer.WriteLinCisla(l3.get(), 4, 5);
        writer.Commit();
        TRecordFile lines;
        ASSERT_TRUE(lines.Load(BlockFilePath(block, f::kLinFile), f::lin::kSize));
        const TLin r3 = DecodeLin(lines.Record(3));
        EXPECT_EQ(r3.Druh, 9);
        EXPECT_EQ(r3.Atributy, 0);
        EXPECT_EQ(r3.LevaPlocha, 4);
        EXPECT_EQ(r3.PravaPlocha, 5);
        EXPECT_EQ(r3.Cislo, 3);
    }
    TRecordFile lin;
    ASSERT_TRUE(lin.Load(BlockFilePath(block, f::kLinFile), f::lin::kSize));
    const TLin r1 = DecodeLin(lin.Record(1)), r2 = DecodeLin(lin.Record(2));
    EXPECT_EQ(r1.Druh, 7);
    EXPECT_EQ(r1.Atributy, f::lin::Netopologicka);
    // 12 is the line's own kind, 10 + 2, and not the 7 set on the writer.
    EXPECT_EQ(r2.Druh, 12);
    EXPECT_EQ(r2.Atributy, 0);
    EXPECT_EQ(r2.LevouRukou.Koho, -1);
    EXPECT_EQ(r2.PravouNohou.Koho, -1);
    // Record 0, written by no line, is the deleted placeholder.
    TLin placeholder;
    placeholder.Atributy = f::lin::ZrusenaL;
    EXPECT_EQ(DecodeLin(lin.Record(0)), placeholder);
}

}  // namespace blockwriter_test
