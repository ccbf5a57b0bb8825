// The block reader over a small block the test writes record by record:
// two areas sharing a line walked on both sides, lines found again in the
// register, vertices outside the coordinate file reported instead of read,
// points and line symbols placed by the block's coordinate system, texts
// with their labels.
#include "gis/exchange/orvik/blockreader.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "gis/exchange/orvik/blockformat.h"
#include "gis/exchange/orvik/blockwrite.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/registers.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geometry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numbers>

using namespace dx::orvik;
namespace f = dx::orvik::format;

namespace blockreader_test {

// Both axes are negative, as the model holds S-JTSK positions; the block files hold them negated,
// around 700000 and 1100000.
constexpr double kX0 = -700000, kY0 = -1100000;
TDoubleCoord M(double dx, double dy) { return {kX0 + dx, kY0 + dy}; }

// Lays the records out back to back, so a record's place in the list is the number the reader
// finds it under. Encode must stay within size bytes, or it would run into the next record.
template <class R, void (*Encode)(const R&, char*)> QByteArray Records(const std::vector<R>& rs, int size)
{
    QByteArray out(qsizetype(rs.size()) * size, '\0');
    for (size_t i = 0; i < rs.size(); ++i) Encode(rs[i], out.data() + i * size);
    return out;
}

// first and last are vertex indexes into the coordinate file, both inclusive. The rectangle is
// 10000 by 10000 for every line, far larger than the real vertices span, so the MinSize checks
// show that the stored rectangle is what gets measured.
TLin Line(qint32 first, qint32 last, qint32 left, qint32 right)
{
    TLin l;
    l.PrvniSour = first;
    l.PosledniSour = last;
    l.LevaPlocha = left;
    l.PravaPlocha = right;
    l.Druh = 5;
    l.Barva = 3;
    l.OpsanyObdelnik = {{690000, 1090000}, {700000, 1100000}};
    return l;
}

class BlockReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterExchangeClasses();
        ASSERT_TRUE(dir.isValid());
        block = dir.filePath(QStringLiteral("B.BLK"));
        CreateEmptyBlock(block);
        // The hook takes over each message: it marks it handled and deletes its payload, so the
        // text has to be copied out before that.
        SetApplicationMessageHook([this](TWinMsg& w, bool& handled) {
            auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam);
            if (t && t->Message == tm_AddToProtocol) protocol << t->Text;
            handled = true;
            delete w.lParam;
        });
    }
    // The hook captures this, so it must be gone before the fixture is destroyed.
    void TearDown() override { SetApplicationMessageHook(nullptr); }
    QStringList Protocol()
    {
        // Messages still queued reach the hook here; otherwise the list could be compared before
        // they arrive.
        DrainEngineMessages();
        return protocol;
    }
    // Two rectangles side by side: area 1 A-B-E-F, area 2 B-C-D-E; line 1
    // B-E between them, line 2 E-F-A-B around area 1, line 3 B-C-D-E
    // around area 2; then lines whose vertices leave the coordinate file.
    void WriteTwoAreas()
    {
        const TDoubleCoord A = M(0, 0), B = M(10, 0), C = M(20, 0), D = M(20, 10), E = M(10, 10),
                           F = M(0, 10);
        std::vector<TSour> crd = {{0, 0}};
        for (TDoubleCoord c : {B, E, E, F, A, B, B, C, D, E}) crd.push_back(FromModel(c, false));
        WriteBlockFile(BlockFilePath(block, f::kCrdFile), EncodeCoordinates(crd));
        TLin deleted;
        deleted.Atributy = f::lin::ZrusenaL;
        TLin l1 = Line(1, 2, 1, 2), l2 = Line(3, 6, 1, -1), l3 = Line(7, 10, 2, -1);
        l1.LevouNohou = {2, true};
        l1.PravouRukou = {3, true};
        l2.LevouNohou = {1, true};
        l3.LevouNohou = {1, false};
        TLin past = Line(11, 12, -1, -1);     // starts at the end of the file
        TLin longer = Line(9, 40, -1, -1);    // runs past it
        TLin backwards = Line(5, 3, -1, -1);  // no vertices
        past.Cislo = 4;
        longer.Cislo = 5;
        TLin curve = Line(3, 6, -1, -1);
        curve.Atributy = f::lin::lnKruznice;
        curve.Symbol = 1200;
        curve.PolohaSour = FromModel(M(5, 5), false);
        WriteBlockFile(BlockFilePath(block, f::kLinFile),
            Records<TLin, EncodeLin>({deleted, l1, l2, l3, past, longer, backwards, curve}, f::lin::kSize));
        TPlocha placeholder;
        placeholder.Atributy = f::are::ZrusenaP;
        TPlocha a1, a2, tiny;
        a1.Cislo = 1;
        a1.PrvniLinie = 2;
        a1.Vymera = 100;
        a1.Druh = 110;
        a2.Cislo = 2;
        a2.PrvniLinie = 1;
        a2.Vymera = 100;
        tiny.Cislo = 3;
        // The first line is the same as area 2's, whose walk succeeds, which leaves the small
        // Vymera as the reason for refusing this one.
        tiny.PrvniLinie = 1;
        tiny.Vymera = 0.001;
        WriteBlockFile(BlockFilePath(block, f::kAreFile),
            Records<TPlocha, EncodePlocha>({placeholder, a1, a2, tiny}, f::are::kSize));
    }

    QTemporaryDir dir;
    QString block;
    QStringList protocol;
};

// A null element, or one whose geometry has no vertex list, gives an empty result. The vertices
// are copied because the span only looks into the geometry's own storage.
std::vector<TDoubleCoord> Vertices(TGeometryElement* e)
{
    auto* poly = dynamic_cast<TPolyElement*>(e ? e->GetGeometry() : nullptr);
    if (!poly) return {};
    const std::span<const TDoubleCoord> view = poly->CoordsView();
    return std::vector<TDoubleCoord>(view.begin(), view.end());
}

TEST_F(BlockReader, AreasAreWalkedOnBothSidesOfTheirSharedLine)
{
    WriteTwoAreas();
    TOrvikBlockRegister reg;
    reg.SetName(block);
    TOrvikBlockReader reader(block);
    reader.SetRegister(&reg);
    EXPECT_FALSE(reader.ReadArea(0));
    std::unique_ptr<TOrvikAreaElement> a1(reader.ReadArea(1));
    std::unique_ptr<TOrvikAreaElement> a2(reader.ReadArea(2));
    ASSERT_TRUE(a1 && a2);
    EXPECT_EQ(
        Vertices(a1.get()), (std::vector<TDoubleCoord> {M(10, 10), M(0, 10), M(0, 0), M(10, 0), M(10, 10)}));
    EXPECT_EQ(Vertices(a2.get()),
        (std::vector<TDoubleCoord> {M(10, 10), M(10, 0), M(20, 0), M(20, 10), M(10, 10)}));
    EXPECT_EQ(a1->Druh, 110);
    EXPECT_EQ(a1->LineNo, 2);
    EXPECT_EQ(reg.GetObject(QLatin1Char('P'), 2), a2.get());
    // The pointer returned is the one a2 already owns, so it must not go into a second unique_ptr.
    EXPECT_EQ(reader.ReadArea(2), a2.get());  // found again, not read twice
    EXPECT_FALSE(reader.ReadArea(3));         // an area of 0.001 is not usable
    EXPECT_FALSE(reader.ReadArea(4));
}

TEST_F(BlockReader, LinesAreReadOnlyWithinTheCoordinateFile)
{
    WriteTwoAreas();
    TOrvikBlockRegister reg;
    reg.SetName(block);
    TOrvikBlockReader reader(block);
    reader.SetRegister(&reg);
    std::unique_ptr<TOrvikLineElement> l2(reader.ReadLin(2));
    ASSERT_TRUE(l2);
    EXPECT_EQ(Vertices(l2.get()), (std::vector<TDoubleCoord> {M(10, 10), M(0, 10), M(0, 0), M(10, 0)}));
    EXPECT_EQ(l2->LeftArea, 1);
    EXPECT_EQ(l2->RightArea, -1);
    EXPECT_EQ(reader.ReadLin(2), l2.get());
    EXPECT_FALSE(reader.ReadLin(0));
    EXPECT_FALSE(reader.ReadLin(4));  // its first vertex is the file's end
    EXPECT_FALSE(reader.ReadLin(5));  // its last vertex lies past it
    EXPECT_FALSE(reader.ReadLin(6));  // no vertices at all
    EXPECT_FALSE(reader.ReadLin(7));  // a circle is no line ...
    EXPECT_FALSE(reader.ReadLin(99));
    // Only the two lines that leave the coordinate file are reported; the deleted, empty, circular
    // and absent ones are refused silently.
    EXPECT_EQ(Protocol(),
        QStringList({QStringLiteral(" Lin reader error CISLO: 4 invalid Coordinate"),
            QStringLiteral(" Lin reader error CISLO: 5 invalid Coordinate")}));
    // ... but its symbol is a point.
    std::unique_ptr<TOrvikPointElement> symbol(reader.ReadLineSymbol(7));
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->GetGeometry()->MinX(), M(5, 5).X);
    EXPECT_EQ(symbol->Znacka, 1200);
    EXPECT_NEAR(symbol->GetGeometry()->Angle(), std::numbers::pi / 2, 1e-12);

    // Smaller than MinSize: the two end vertices only.
    TOrvikBlockReader rough(block);
    rough.MinSize = 10000.5;
    std::unique_ptr<TOrvikLineElement> l3(rough.ReadLin(3));
    ASSERT_TRUE(l3);
    EXPECT_EQ(Vertices(l3.get()), (std::vector<TDoubleCoord> {M(10, 0), M(10, 10)}));
    rough.MinSize = 10000;
    std::unique_ptr<TOrvikLineElement> whole(rough.ReadLin(3));
    EXPECT_EQ(Vertices(whole.get()).size(), 4u);
}

TEST_F(BlockReader, PointsAndTextsFollowTheBlocksCoordinateSystem)
{
    TBod placeholder;
    placeholder.Atributy = 1;
    TBod p1, p2, out;
    p1.Sour = {500, 600};
    p1.Uhel = 0.5;
    p1.Druh = 7;
    // 2000000 is still accepted while 2000000.5 below is refused, so the limit itself counts as
    // within range.
    p2.Sour = {2000000, 0};
    out.Sour = {2000000.5, 10};
    out.Cislo = 3;
    WriteBlockFile(BlockFilePath(block, f::kPntFile),
        Records<TBod, EncodeBod>({placeholder, p1, p2, out}, f::pnt::kSize));
    TTextBox t0, t1, gone;
    t0.StartPoint = {100, 200};
    // The stored number 7 does not come back: the element gets 0, its record index. Likewise the
    // slope of 0.8 is read as 0, while the 30 degrees below become pi / 6.
    t0.Cislo = 7;
    t0.Slope = 0.8;
    t1.StartPoint = {300, 400};
    t1.Slope = 30;
    t1.Height = 2.5;
    gone.TextAtrib = f::tbx::ZrusenT;
    WriteBlockFile(
        BlockFilePath(block, f::kTbxFile), Records<TTextBox, EncodeTextBox>({t0, gone, t1}, f::tbx::kSize));
    // Labels pair with text boxes by position, so the deleted box keeps its line; without it box 2
    // would not find its own label.
    WriteBlockFile(BlockFilePath(block, f::kTtxFile), "nula\r\nsmazany\r\nP\xf8\xedkop\r\n");

    for (bool gk : {false, true}) {
        WriteBlockFile(BlockFilePath(block, f::kInfoFile),
            gk ? "SOURADNYSYSTEM=Gauss-Kruger\r\nCODEPAGE=1250\r\n" : "SOURADNYSYSTEM=JTSK\r\n");
        TOrvikBlockReader reader(block);
        EXPECT_EQ(reader.GaussKruger(), gk);
        std::unique_ptr<TOrvikPointElement> p(reader.ReadPoint(1));
        ASSERT_TRUE(p);
        const TDoubleCoord expected = gk ? TDoubleCoord {500, 600} : TDoubleCoord {-500, -600};
        EXPECT_EQ(p->GetGeometry()->MinX(), expected.X) << gk;
        EXPECT_EQ(p->GetGeometry()->MinY(), expected.Y) << gk;
        EXPECT_EQ(p->GetGeometry()->Angle(), 0.5);
        EXPECT_TRUE(std::unique_ptr<TOrvikPointElement>(reader.ReadPoint(2)));
        EXPECT_FALSE(reader.ReadPoint(3));
        EXPECT_FALSE(reader.ReadPoint(0));

        std::unique_ptr<TOrvikTextElement> first(reader.ReadText(0));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->Cislo, 0);
        EXPECT_EQ(first->Text(), QStringLiteral("nula"));
        EXPECT_EQ(first->Slope, 0.0);
        EXPECT_FALSE(reader.ReadText(1));
        std::unique_ptr<TOrvikTextElement> second(reader.ReadText(2));
        ASSERT_TRUE(second);
        EXPECT_EQ(second->Text(), QStringLiteral("Příkop"));
        EXPECT_NEAR(second->Slope, std::numbers::pi / 6, 1e-12);
        // Without a CODEPAGE line the element gets cpIBM, yet its label was decoded from the same
        // bytes to the same letters.
        EXPECT_EQ(second->CodePage, gk ? cpWindows : cpIBM);
        EXPECT_EQ(second->StartPoint()->GetX(), gk ? 300 : -300);
    }
    // One report for each pass of the loop, as the protocol gathers over both readers.
    EXPECT_EQ(Protocol(),
        QStringList({QStringLiteral("Bod.c.3 je mimo rozsah"), QStringLiteral("Bod.c.3 je mimo rozsah")}));
}

}  // namespace blockreader_test
