// The area renderers draw into a 100 x 100 image on which one model metre is
// one pixel (model (x, y) is device (x, 100 - y)), with the default engine
// palette (index 2 dark green, 10 cyan, 11 red, 13 black) and area symbols
// from a Srafy.txt the test writes into its own symbol directory.
#include "gis/render/layers/areainterprets.h"

#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/engine/registration.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/render/devices/device.h"
#include "gis/render/layers/registration.h"
#include "gis/render/symbols/hatching.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Side of the image in pixels and, at one metre per pixel, of the visible model area. At also uses
// it to turn the y axis over.
constexpr int kSize = 100;
// These are Qt pixel values, 0xAARRGGBB with full alpha, for comparing with what At returns. They
// must not be passed to a renderer's setters, which take the engine's byte order.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kCyan = 0xFF00FFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kDarkGreen = 0xFF008000;
constexpr QRgb kGreen = 0xFF00FF00;

// Colours as the engine gives them (0x00BBGGRR).
constexpr qint32 kEngineBlue = 0xFF0000;
constexpr qint32 kEngineGreen = 0x00FF00;
// Read as a Qt colour this number would be blue: the engine keeps red in the lowest byte, Qt keeps
// blue there. Only green looks the same in both orders.
constexpr qint32 kEngineRed = 0x0000FF;

// A horizontal hatch (1500) and one without a symbol's stripes in
// the area's colour (1501: stripes of the element's colour on white).
const char* const kSrafy
    = "[PLOSNAZNACKA]\nKOD=1500\nPODKLAD=-1\n"
      "[VRSTVASRAF]\nUHEL=0\n[SRAFA]\nSIRKA=0.2\nVZDALENOST=0.6\nBARVA=11\n[END]\n[END]\n"
      "[END]\n"
      "[PLOSNAZNACKA]\nKOD=1501\nPODKLAD=0\n"
      "[VRSTVASRAF]\nUHEL=90\n[SRAFA]\nSIRKA=0.2\nVZDALENOST=0.6\nBARVA=-1\n[END]\n[END]\n"
      "[END]\n";

// Fixture shared by all the tests: SetUp builds the symbol directory, the white image and the
// device over it, Walk runs one renderer over a tree, and At and CountOf read the result. Nothing
// clears the image between walks, so a test that draws twice either fills it white again or relies
// on the drawings adding up.
class AreaRenderers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes and the palette are set up before any renderer or map object is made, since
        // the tests name colours by palette index, such as 11 for red.
        RegisterEngineClasses();
        RegisterLayerRendererClasses();
        InitDefaultPalette();
        ASSERT_TRUE(m_dir.isValid());
        QFile file(QDir(m_dir.path()).filePath(QStringLiteral("Srafy.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSrafy);
        file.close();
        // Must come before any Reset, which looks for Srafy.txt in this directory. The file is
        // closed by then, so its whole text is on disk.
        SetEngineServiceDirectory(m_dir.path());
        image.fill(Qt::white);
        device = new TBitmapDevice();
        device->SetBitmap(&image);
        device->Page()->SetColor(0xFFFFFF);
        // The model point (50, 50) becomes the middle of the view, so model 0 to 100 on both axes
        // covers the image and a box starting at x = 120 lies outside it.
        device->Projection()->ChangeProjection({50, 50}, device->Page()->HRes(), device->Page());
    }
    void TearDown() override
    {
        // The image is a member of the fixture and not the device's to keep, so it is detached
        // before the device is deleted.
        device->SetBitmap(nullptr);
        delete device;
        // The service directory is global state. Without this the next test would inherit a path
        // to a temporary directory that is gone.
        ResetEngineServiceDirectory();
    }

    // The pixel at model (x, y).
    QRgb At(int x, int y) const { return image.pixel(x, kSize - y) | 0xFF000000; }
    // Counts over the whole image in device pixels, so no y flip is needed. A count of kWhite
    // equal to kSize * kSize means that nothing at all was drawn.
    int CountOf(QRgb color) const
    {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) n += (image.pixel(x, y) | 0xFF000000) == color;
        return n;
    }
    // A whole walk from the element as the universal renderer starts one.
    void Walk(TInterpret& renderer, TElement* from)
    {
        // Reset comes first because it attaches the device and opens the symbol library that
        // drawing needs. Close comes last and drops the library, so Symbols() must not be used
        // after a Walk. The device outlives Close: several tests walk again with the same one.
        renderer.Reset(device);
        renderer.SetInput(from);
        renderer.DoIt();
        renderer.Close();
    }

    QTemporaryDir m_dir;
    QImage image {kSize, kSize, QImage::Format_RGB32};
    TBitmapDevice* device = nullptr;  // owned by the renderer while attached
};

// Makes a closed rectangular ring, the first point repeated as the last. The caller owns the
// result until it hands it to a map object or a parent.
TAreaElement* NewBox(double x0, double y0, double x1, double y1)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
    // The bounding rectangle is not left to follow from SetCoords: it is computed here, and the
    // view and size tests of a renderer depend on it.
    a->RecalculateRect();
    return a;
}

TPolyLineElement* NewLine(std::initializer_list<TDoubleCoord> points)
{
    auto* line = new TPolyLineElement();
    for (const TDoubleCoord& p : points) line->AddXY(p.X, p.Y);
    line->RecalculateRect();
    return line;
}

// T is the exact class of the object, and that matters: a renderer draws only objects of exactly
// its own class. The shape is handed over to the object, and no test deletes it separately.
template <class T = TGeometryElement> T* NewObject(TGeometry* shape)
{
    auto* o = new T();
    o->SetGeometry(shape);
    return o;
}

// Barva is an index into the palette, not an RGB value, and Znacka is a symbol code. With 11 and 1
// the unit is filled in plain red.
Tgis_LS* NewUnit(TGeometry* shape, qint32 barva, qint32 znacka)
{
    auto* u = NewObject<Tgis_LS>(shape);
    u->Barva = barva;
    u->Znacka = znacka;
    return u;
}

// Builds exactly a TGeometryElementCollection, the one class whose colour and symbol override a
// renderer's. A TAreaCollection is walked into as well but forces nothing.
TGeometryElementCollection* NewLayer(bool useColor, qint32 color, bool useSymbol = false, qint32 symbol = 0)
{
    auto* layer = new TGeometryElementCollection();
    layer->UseColor = useColor;
    layer->Color = color;
    layer->UseSymbol = useSymbol;
    layer->Symbol = symbol;
    return layer;
}

}  // namespace

TEST_F(AreaRenderers, PlainFillsOutlinesHolesAndTinyAreas)
{
    struct Case {
        const char* name;
        // A factory instead of a ready shape, because each case gives its shape away to a unit
        // that is destroyed at the end of the round.
        std::function<TGeometry*()> shape;
        qint32 barva, znacka;
        std::function<void(Tgis_LSInterpret&)> setup;
        std::vector<std::pair<QPoint, QRgb>> expect;  // model points
    };
    // Leaves DrawBorder false. A plain fill still gets its black outline then, as the first case
    // shows, so DrawBorder only selects the renderer's own border colour and width.
    const auto none = [](Tgis_LSInterpret&) {};
    const Case cases[] = {
        {"fill in the colour index, black outline", [] { return NewBox(20, 20, 60, 60); }, 11, 5, none,
            {{{40, 40}, kRed}, {{20, 40}, kBlack}, {{40, 60}, kBlack}, {{10, 40}, kWhite},
                {{61, 40}, kWhite}}},
        {"symbol 999 is still a plain fill", [] { return NewBox(20, 20, 60, 60); }, 2, 999, none,
            {{{40, 40}, kDarkGreen}}},
        {"symbol 0 draws nothing", [] { return NewBox(20, 20, 60, 60); }, 11, 0, none,
            {{{40, 40}, kWhite}, {{20, 40}, kWhite}}},
        {"a negative symbol draws nothing", [] { return NewBox(20, 20, 60, 60); }, 11, -3, none,
            {{{40, 40}, kWhite}}},
        {"a hole stays empty",
            [] {
                TAreaElement* a = NewBox(10, 10, 90, 90);
                // The outline follows the hole too: (40, 50) on its left edge is expected black
                // while its middle (50, 50) stays white.
                a->AddHole(NewBox(40, 40, 60, 60));
                return a;
            },
            11, 1, none, {{{20, 20}, kRed}, {{50, 50}, kWhite}, {{40, 50}, kBlack}}},
        {"an area of border lines is filled without an outline",
            [] {
                auto* a = new TPolyLineAreaElement();
                a->AddPolyLine(NewLine({{20, 20}, {60, 20}, {60, 60}}), true);
                // Both lines run from (20, 20) to (60, 60), one by the lower right corner and one
                // by the upper left. The ring closes only if one of them is followed backwards,
                // hence the different flags.
                a->AddPolyLine(NewLine({{20, 20}, {20, 60}, {60, 60}}), false);
                a->RecalculateRect();
                return a;
            },
            11, 1, none, {{{40, 40}, kRed}, {{20, 40}, kRed}, {{40, 21}, kRed}, {{61, 40}, kWhite}}},
        {"a multi-area part by part",
            [] {
                auto* m = new TMultiAreaElement();
                m->AddElement(NewBox(10, 10, 30, 30));
                m->AddElement(NewBox(60, 60, 80, 80));
                m->RecalculateRect();
                return m;
            },
            11, 1, none, {{{20, 20}, kRed}, {{70, 70}, kRed}, {{45, 45}, kWhite}}},
        {"border 1 pixel in its colour", [] { return NewBox(20, 20, 60, 60); }, 11, 1,
            [](Tgis_LSInterpret& r) {
                r.SetDrawBorder(true);
                r.SetBorderColor(kEngineBlue);
                r.SetBorderSymbol(1);
            },
            {{{20, 40}, kBlue}, {{21, 40}, kRed}, {{19, 40}, kWhite}}},
        {"border symbol above 1 draws 3 pixels", [] { return NewBox(20, 20, 60, 60); }, 11, 1,
            [](Tgis_LSInterpret& r) {
                r.SetDrawBorder(true);
                r.SetBorderColor(kEngineBlue);
                // The 3 pixel pen is centred on the edge: for the edge at x = 20 it covers 19, 20
                // and 21, so the fill starts at 22 and 18 stays white.
                r.SetBorderSymbol(2);
            },
            {{{19, 40}, kBlue}, {{20, 40}, kBlue}, {{21, 40}, kBlue}, {{22, 40}, kRed}, {{18, 40}, kWhite}}},
        {"the renderer's colour over everything, no outline", [] { return NewBox(20, 20, 60, 60); }, 11, 1500,
            [](Tgis_LSInterpret& r) {
                r.SetUseColor(true);
                // The unit's symbol is the red hatch 1500, yet the forced colour gives a solid
                // fill: two neighbouring points on the diagonal, (40, 40) and (41, 41), are both
                // green.
                r.SetColor(kEngineGreen);
            },
            {{{40, 40}, kGreen}, {{20, 40}, kGreen}, {{41, 41}, kGreen}}},
        {"the renderer's colour with the outline asked for", [] { return NewBox(20, 20, 60, 60); }, 11, 1500,
            [](Tgis_LSInterpret& r) {
                r.SetUseColor(true);
                r.SetColor(kEngineGreen);
                r.SetDrawBorder(true);
                r.SetBorderColor(kEngineBlue);
            },
            {{{40, 40}, kGreen}, {{20, 40}, kBlue}, {{40, 60}, kBlue}, {{21, 40}, kGreen},
                {{19, 40}, kWhite}}},
        {"the renderer's symbol instead of the element's", [] { return NewBox(20, 20, 60, 60); }, 11, 0,
            [](Tgis_LSInterpret& r) {
                r.SetUseSymbol(true);
                // The unit's own symbol 0 would draw nothing. The forced symbol 3 lies in the
                // plain range, so the fill appears in the unit's own colour 11, red.
                r.SetSymbol(3);
            },
            {{{40, 40}, kRed}}},
        {"an area smaller than 3 pixels is skipped", [] { return NewBox(40, 40, 42, 42); }, 11, 1, none,
            {{{41, 41}, kWhite}, {{40, 40}, kWhite}}},
        {"an area of 3 pixels is drawn", [] { return NewBox(40, 40, 43, 43); }, 11, 1, none,
            {{{40, 40}, kBlack}}},
        {"an area outside the view is not drawn", [] { return NewBox(120, 20, 160, 60); }, 11, 1, none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image.fill(Qt::white);
        // A fresh unit and a fresh renderer each round, so no setting or shape of one case can
        // reach the next.
        std::unique_ptr<Tgis_LS> unit(NewUnit(c.shape(), c.barva, c.znacka));
        Tgis_LSInterpret renderer;
        c.setup(renderer);
        Walk(renderer, unit.get());
        for (const auto& [p, color] : c.expect) {
            EXPECT_EQ(At(p.x(), p.y()), color) << p.x() << "," << p.y();
        }
        // A case without sample points expects an untouched image. The box from x = 120 to 160 is
        // such a case, as At could not read a pixel out there.
        if (c.expect.empty()) {
            EXPECT_EQ(CountOf(kWhite), kSize * kSize);
        }
    }
}

TEST_F(AreaRenderers, AColourIndexThePaletteLacksFillsNothing)
{
    // What lies beneath stays; the outline is still drawn.
    image.fill(QColor(0, 0, 255));
    // 99 is an index the palette does not have. The blue background makes a wrong fill in white,
    // black or any other colour show up at (40, 40).
    std::unique_ptr<Tgis_LS> unit(NewUnit(NewBox(20, 20, 60, 60), 99, 1));
    Tgis_LSInterpret renderer;
    Walk(renderer, unit.get());
    EXPECT_EQ(At(40, 40), kBlue);
    EXPECT_EQ(At(20, 40), kBlack);
}

TEST_F(AreaRenderers, BrokenShapesDoNotStopTheNextArea)
{
    // Each broken shape is drawn plainly and hatched; the good unit after
    // them is drawn all the same.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Symbol 1 takes the path of plain fills and 1500 the path of hatches, so each broken shape
    // passes through both.
    for (qint32 symbol : {1, 1500}) {
        SCOPED_TRACE(symbol);
        image.fill(Qt::white);
        std::unique_ptr<TEntity> root(new TOwnerEntity());
        auto* withNan = new TAreaElement();
        withNan->SetCoords({{10, 10}, {nan, 10}, {30, 30}, {10, 10}});
        // The rectangle is given by hand, not computed from the broken points. It is finite,
        // inside the view and 20 pixels wide, so the shape is not dropped for its position or size
        // and its NaN reaches the drawing.
        withNan->SetByDoubleRect({10, 10, 30, 30});
        root->AddElement(NewUnit(withNan, 11, symbol));
        auto* huge = new TAreaElement();
        huge->SetCoords(
            {{-1e300, -1e300}, {1e300, -1e300}, {1e300, 1e300}, {-1e300, 1e300}, {-1e300, -1e300}});
        // Here the computed rectangle is finite but enormous. It covers the view, and its corners
        // lie far beyond what an integer pixel coordinate can hold.
        huge->RecalculateRect();
        root->AddElement(NewUnit(huge, 9, symbol));
        auto* infinite = new TAreaElement();
        infinite->SetCoords({{10, 60}, {inf, 60}, {30, 90}, {10, 60}});
        infinite->SetByDoubleRect({10, 60, 30, 90});
        root->AddElement(NewUnit(infinite, 11, symbol));
        auto* empty = new TAreaElement();
        // An area with no points at all but a rectangle of 10 by 10 pixels, so the rectangle alone
        // gives no reason to skip it.
        empty->SetByDoubleRect({40, 40, 50, 50});
        root->AddElement(NewUnit(empty, 11, symbol));
        root->AddElement(NewUnit(NewBox(60, 60, 90, 90), 11, symbol));
        Tgis_LSInterpret renderer;
        Walk(renderer, root.get());
        int red = 0;
        for (int y = 61; y < 90; ++y)
            for (int x = 61; x < 90; ++x) red += At(x, y) == kRed;
        // The inside of the good box is 29 x 29 = 841 pixels and the limit is 168. The plain fill
        // reddens them all, while the hatch, 0.2 wide with gaps of 0.6, covers nominally a
        // quarter, about 210.
        EXPECT_GT(red, 29 * 29 / 5);
    }
}

TEST_F(AreaRenderers, EachRendererDrawsExactlyItsClassWithItsColours)
{
    // A stand group's colour and symbol, a cadastre parcel's, and a plain
    // map object's fixed colour 10 (cyan); a unit of another class is left
    // to its own renderer.
    std::unique_ptr<TEntity> root(new TOwnerEntity());
    root->AddElement(NewUnit(NewBox(10, 10, 30, 30), 11, 1));
    auto* parcel = NewObject<Tgis_Parcela>(NewBox(40, 10, 60, 30));
    parcel->Barva = 2;
    parcel->Znacka = 7;
    root->AddElement(parcel);
    // NewObject without a class gives exactly a TGeometryElement. It has no Barva set here: its
    // colour 10 and symbol 1 come from the base renderer's Get_Color and Get_Symbol.
    root->AddElement(NewObject(NewBox(70, 10, 90, 30)));
    auto* stand = NewObject<Tgis_Porost>(NewBox(10, 60, 30, 80));
    stand->Barva = 11;
    stand->Znacka = 1;
    root->AddElement(stand);

    Tgis_LSInterpret ls;
    Tgis_ParcelaInterpret parcels;
    TGeometryAreaElementInterpret objects;
    Tgis_ForestUnitInterpret units;  // exactly Tgis_ForestUnit: none of these
    // The four walks share one tree and one image that is not cleared, so each renderer adds its
    // own objects. The box of the Tgis_Porost stays white because none of the four has exactly
    // that class.
    for (TInterpret* r : std::initializer_list<TInterpret*> {&ls, &parcels, &objects, &units})
        Walk(*r, root.get());
    EXPECT_EQ(At(20, 20), kRed);
    EXPECT_EQ(At(50, 20), kDarkGreen);
    EXPECT_EQ(At(80, 20), kCyan);
    EXPECT_EQ(At(20, 70), kWhite);
    EXPECT_FALSE(ls.IsItsClass(stand));
    EXPECT_TRUE(ls.IsItsClass(root->Get(0)));
    TAreaCollection areas;
    // An area layer counts as the renderer's class although it is not a map object, and it is
    // entered. An object of the renderer's exact class is drawn but not entered.
    EXPECT_TRUE(parcels.IsItsClass(&areas));
    EXPECT_FALSE(parcels.QGoInside(parcel));
    EXPECT_TRUE(parcels.QGoInside(&areas));
}

TEST_F(AreaRenderers, LayerOverridesHoldOnlyInsideTheirLayer)
{
    // Layer A forces green and layer B nothing; the units of B, the units
    // after both layers and a later walk over an area layer keep their own
    // colours, and the renderer's published settings stay the script's.
    std::unique_ptr<TEntity> root(new TOwnerEntity());
    // The layer forces both settings: its symbol 1 makes the unit visible despite the unit's own
    // 0, and its green replaces the unit's red.
    TGeometryElementCollection* a = NewLayer(true, kEngineGreen, true, 1);
    a->AddElement(NewUnit(NewBox(10, 10, 30, 30), 11, 0));  // symbol 0 but the layer's 1
    root->AddElement(a);
    auto* b = new TAreaCollection();
    b->AddElement(NewUnit(NewBox(40, 10, 60, 30), 11, 1));
    root->AddElement(b);
    root->AddElement(NewUnit(NewBox(70, 10, 90, 30), 11, 1));
    // If the first layer's symbol 1 were still in force after the walk left it, this unit of
    // symbol 0 would be drawn in red.
    auto* zero = new TAreaCollection();
    zero->AddElement(NewUnit(NewBox(10, 60, 30, 80), 11, 0));
    root->AddElement(zero);

    Tgis_LSInterpret renderer;
    Walk(renderer, root.get());
    EXPECT_EQ(At(20, 20), kGreen);
    EXPECT_EQ(At(50, 20), kRed);
    EXPECT_EQ(At(80, 20), kRed);
    EXPECT_EQ(At(20, 70), kWhite);  // its own symbol 0, not the layer's 1
    // The layer's override lives in the active settings only. The getters read the renderer's own,
    // which a layer must never change.
    EXPECT_FALSE(renderer.UseColor());
    EXPECT_FALSE(renderer.UseSymbol());

    // The universal renderer walks layer by layer: the next walk starts
    // from the renderer's own settings.
    image.fill(Qt::white);
    renderer.Reset(device);
    // One Reset serves several walks, each with its own input. The first starts at the forcing
    // layer itself, so its settings must take effect even when it is the root and be gone before
    // the second begins.
    for (TElement* layer : std::initializer_list<TElement*> {a, b}) {
        renderer.SetInput(layer);
        renderer.DoIt();
    }
    renderer.Close();
    EXPECT_EQ(At(20, 20), kGreen);
    EXPECT_EQ(At(50, 20), kRed);

    // A layer within a layer, and the outer one's override back after it.
    image.fill(Qt::white);
    std::unique_ptr<TGeometryElementCollection> outer(NewLayer(true, kEngineGreen));
    // This inner layer has UseColor false, and its settings replace the outer ones instead of
    // adding to them. Its unit is therefore red, and the next unit, back in the outer layer, is
    // green again.
    TGeometryElementCollection* inner = NewLayer(false, 0);
    inner->AddElement(NewUnit(NewBox(10, 10, 30, 30), 11, 1));
    outer->AddElement(inner);
    outer->AddElement(NewUnit(NewBox(40, 10, 60, 30), 11, 1));
    Walk(renderer, outer.get());
    EXPECT_EQ(At(20, 20), kRed);
    EXPECT_EQ(At(50, 20), kGreen);
}

TEST_F(AreaRenderers, HatchesAreSpacedAsTheSymbolSaysAndAnchoredToTheArea)
{
    TPlosneZnacky library(QDir(m_dir.path()).filePath(QStringLiteral("Srafy.txt")));
    // The library is loaded here with the same projection scale as the drawing, so the stripe
    // width and gap come out in the pixels the renderer uses and the test needs no fixed numbers.
    library.SetScale(TSymbolScale::Of(*device->Projection()));
    TPlosnaZnacka* symbol = library.VratZnackuDleKodu(1500);
    ASSERT_EQ(symbol->Znacky.size(), 1u);
    const int width = symbol->Znacky[0].Srafy[0].Sirka;
    // One period is a stripe and the gap after it. A width of 2 with a gap of 6, for example,
    // would repeat every 8 rows.
    const int period = width + symbol->Znacky[0].Srafy[0].Vzdalenost;
    ASSERT_GT(width, 0);
    ASSERT_GT(period, width);

    // The rows of the column at x = 40 that the hatch paints, from the top
    // of each area: the same pattern, however far the area lies down.
    std::vector<int> first;
    // The second box lies 3 pixels lower. A hatch anchored to the image would be shifted against
    // the box's top, while one anchored to the area gives the same rows.
    for (int top : {80, 77}) {
        SCOPED_TRACE(top);
        image.fill(Qt::white);
        std::unique_ptr<Tgis_LS> unit(NewUnit(NewBox(20, top - 60, 60, top), 2, 1500));
        Tgis_LSInterpret renderer;
        Walk(renderer, unit.get());
        // Distances of the red rows from the top edge, 0 at the edge itself, so that the lists of
        // the two boxes can be compared directly.
        std::vector<int> rows;
        for (int y = top; y > top - 60; --y)
            if (At(40, y) == kRed) rows.push_back(top - y);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(CountOf(kDarkGreen) + CountOf(kBlack), 0);  // no outline, no plain fill
        for (size_t i = 0; i < rows.size(); ++i) {
            // Distance from the start of the stripe, counted from the first red row. With width 2
            // and period 8, rows 0, 1, 8 and 9 give 0, 1, 0 and 1, all below the width; a red row
            // in a gap would give 2 or more.
            const int phase = (rows[i] - rows[0]) % period;
            EXPECT_LT(phase, width) << rows[i];
        }
        // At least the whole periods that fit into 60 rows must be there: with the same numbers 7
        // periods of 2 rows, 14 in all.
        EXPECT_GE(int(rows.size()), (60 / period) * width);
        EXPECT_LT(rows[0], period);
        EXPECT_EQ(At(10, top - 20), kWhite);  // nothing outside the area
        if (first.empty())
            first = rows;
        else
            EXPECT_EQ(rows, first);
    }
}

TEST_F(AreaRenderers, HatchOutlinesAndSymbolsTheLibraryLacks)
{
    struct Case {
        const char* name;
        qint32 symbol;
        bool border;
        QRgb edge;  // at the left edge (20, 40)
        QRgb stripeColor;
        bool hatched;
        bool hole = false;
    };
    const Case cases[] = {
        {"stripes in the area's own colour", 1501, false, kWhite, kDarkGreen, true},
        {"a hatch outlined", 1501, true, kBlue, kDarkGreen, true},
        {"a code the library lacks draws nothing, not even the outline", 1999, true, kWhite, kDarkGreen,
            false},
        {"an area marked as a hole is not hatched", 1501, true, kWhite, kDarkGreen, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image.fill(Qt::white);
        TAreaElement* shape = NewBox(20, 20, 60, 60);
        // Marks the outer shape itself as a hole, unlike AddHole, which puts one inside an area.
        shape->SetIsHole(c.hole);
        std::unique_ptr<Tgis_LS> unit(NewUnit(shape, 2, c.symbol));
        Tgis_LSInterpret renderer;
        renderer.SetDrawBorder(c.border);
        renderer.SetBorderColor(kEngineBlue);
        Walk(renderer, unit.get());
        // The whole image has to be white here. Both such cases ask for a border, so this also
        // shows that the outline is given up together with the hatch.
        if (!c.hatched) {
            EXPECT_EQ(CountOf(kWhite), kSize * kSize);
            continue;
        }
        EXPECT_EQ(At(19, 40) == kBlue, false);
        if (c.border) {
            EXPECT_EQ(At(20, 40), c.edge);
        }
        int stripes = 0;
        // Counts along one row, across the vertical stripes of 1501. From 22 to 59 there are 38
        // pixels: none coloured would mean no hatch, and all 38 a plain fill.
        for (int x = 22; x < 60; ++x) stripes += At(x, 40) == c.stripeColor;
        EXPECT_GT(stripes, 0);
        EXPECT_LT(stripes, 38);
        EXPECT_EQ(At(70, 40), kWhite);
    }
}

TEST_F(AreaRenderers, TheLibraryIsReadAtResetAndFreedAtClose)
{
    Tgis_LSInterpret renderer;
    EXPECT_EQ(renderer.Symbols(), nullptr);
    renderer.Reset(device);
    ASSERT_NE(renderer.Symbols(), nullptr);
    // Reset only opens the library. Symbols are read on first use, so the count is still 0 before
    // anything is drawn.
    EXPECT_EQ(renderer.Symbols()->Count(), 0);
    renderer.ReadAllSymbols();
    // The two symbols are 1500 and 1501, all that the test's Srafy.txt holds.
    EXPECT_EQ(renderer.Symbols()->Count(), 2);
    renderer.Close();
    // Close destroys the library, so a pointer taken from Symbols() or a symbol found through it
    // is valid only until then.
    EXPECT_EQ(renderer.Symbols(), nullptr);
}

TEST_F(AreaRenderers, BareAreasFilledWithACrossOrOutlined)
{
    std::unique_ptr<TAreaElement> box(NewBox(20, 20, 60, 60));
    // The reference point is set apart from the outline. The cross is drawn there, here in the
    // middle of the box.
    box->SetX(40);
    box->SetY(40);
    TAreaElementInterpret fill;
    // In the engine's byte order 0xFFFF00 is blue plus green, so the pixels come out cyan, and
    // 0x0000FF is red.
    EXPECT_EQ(fill.Color(), 0xFFFF00);
    EXPECT_EQ(fill.MultiColor(), 0x0000FF);
    Walk(fill, box.get());
    EXPECT_EQ(At(30, 30), kCyan);
    EXPECT_EQ(At(20, 30), kBlack);
    EXPECT_EQ(At(38, 40), kRed);  // the cross at the reference point
    EXPECT_EQ(At(40, 43), kRed);
    // The arms are short: the cross reaches at least 2 pixels to the left and 3 up, but not 6 to
    // the right.
    EXPECT_EQ(At(46, 40), kCyan);

    image.fill(Qt::white);
    auto* multi = new TMultiAreaElement();
    multi->AddElement(NewBox(10, 10, 30, 30));
    multi->AddElement(NewBox(60, 60, 80, 80));
    multi->RecalculateRect();
    std::unique_ptr<TMultiAreaElement> owned(multi);
    Walk(fill, multi);
    // The parts and the cross are both red, so the samples lie 2 pixels inside a corner, where the
    // fill is what should give the colour.
    EXPECT_EQ(At(12, 12), kRed);
    EXPECT_EQ(At(78, 78), kRed);
    EXPECT_EQ(At(45, 45), kWhite);

    image.fill(Qt::white);
    TAreaAsLineInterpret outline;
    outline.SetColor(kEngineRed);
    Walk(outline, box.get());
    EXPECT_EQ(At(20, 30), kRed);
    EXPECT_EQ(At(30, 30), kWhite);
    // The reference point is still (40, 40), but the outline renderer draws neither a fill nor a
    // cross there.
    EXPECT_EQ(At(40, 40), kWhite);

    image.fill(Qt::white);
    // A box of 2 pixels falls under the same 3 pixel limit as map objects do: no fill, no outline
    // and no cross.
    std::unique_ptr<TAreaElement> tiny(NewBox(40, 40, 42, 42));
    Walk(fill, tiny.get());
    EXPECT_EQ(CountOf(kWhite), kSize * kSize);
}
