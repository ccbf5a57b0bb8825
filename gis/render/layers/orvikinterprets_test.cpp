// The renderers of the exchange blocks' objects draw into a 100 x 100 image
// on which one model metre is one pixel (model (x, y) is device (x, 100 - y))
// with the engine's default palette (index 8 blue, 9 green, 11 red, 13
// black, 0 white). Symbol files of our own are written into a temporary
// symbol directory; missing symbols are told to the protocol.
#include "gis/render/layers/orvikinterprets.h"

#include "core/model/messages.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpretscript.h"
#include "gis/render/layers/registration.h"
#include "gis/render/universal.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kSize = 100;
// These are Qt pixels with red in the third byte, the reverse of the renderers' colours: a layer
// colour of 0xFF0000 must show up here as kBlue.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kCyan = 0xFF00FFFF;  // red, green and blue of red inverted

// Our own small symbol files: one area symbol filled in the area's colour
// with black stripes across, one line symbol of dashes in the line colour.
const char* const kSrafy = "[PLOSNAZNACKA]\nKOD=1500\nNAZEV=Test\nPODKLAD=-2\n"
                           "[VRSTVASRAF]\nUHEL=0\n[SRAFA]\nSIRKA=0.2\nVZDALENOST=2\nBARVA=13\n"
                           "[END]\n[END]\n[END]\n";
// Both files define the code 1500 alone, which lets the tests use 1777 and 4321 as unknown
// symbols.
const char* const kLinzn = "[LINIOVAZNACKA]\nKOD=1500\nNAZEV=Test\n[RETEZ]\nBARVA=-1\nSILA=0.2\n"
                           "[CLANEK]\nVELIKOST=2\nVZDALENOST=1\n[END]\n[END]\n[END]\n";

// Holds what a drawing needs: a symbol directory, an image, a device bound to it and the protocol
// texts received. A test writes its fonts and symbol files first, since the renderers open them in
// Reset, then draws and looks at the pixels.
class OrvikRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterLayerRendererClasses();
        InitDefaultPalette();
        ASSERT_TRUE(dir.isValid());
        // Points the engine at the empty temporary directory, so a renderer finds only the files a
        // test has put there.
        SetEngineServiceDirectory(dir.path());
        image.fill(Qt::white);
        device = new TBitmapDevice();
        device->SetBitmap(&image);
        device->Page()->SetColor(0xFFFFFF);
        SetScale(device->Page()->HRes());
        // The hook stands in for the application: it gathers the protocol texts, marks the message
        // as handled and deletes its parameter, whatever kind it is.
        SetApplicationMessageHook([this](TWinMsg& w, bool& handled) {
            auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam);
            if (t && t->Message == tm_AddToProtocol) protocol << t->Text;
            handled = true;
            delete w.lParam;
        });
    }
    void TearDown() override
    {
        // Delivers messages still waiting while the hook and the list it fills exist; the hook is
        // taken off after that.
        QCoreApplication::processEvents();
        SetApplicationMessageHook(nullptr);
        ResetEngineServiceDirectory();
        // Unbinds the image before the device goes, as the image is a member of the fixture and
        // not the device's to delete.
        device->SetBitmap(nullptr);
        delete device;
    }
    // At the page's resolution a metre is a pixel; other scales keep the
    // centre.
    void SetScale(double scale) { device->Projection()->ChangeProjection({50, 50}, scale, device->Page()); }
    // Our stroke font, as the build writes it, in the symbol directory.
    void CopyFont(const QString& file = QStringLiteral("Simp.CHR"))
    {
        // QFile::copy does not overwrite, so a second call for the same file in one test would
        // fail.
        ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(DX_STROKE_FONTS)).filePath(file), dir.filePath(file)));
    }
    void WriteSymbols()
    {
        for (auto [name, text] : {std::pair {"Srafy.txt", kSrafy}, std::pair {"linzn.txt", kLinzn}}) {
            // The file is closed at the end of each round by its destructor, so the text is on
            // disk before a renderer opens it.
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
    }
    // As a walk does it: reset, asked, processed, closed.
    bool Render(TInterpret& renderer, TElement* element)
    {
        // Reset and Close leave the colour and symbol overrides alone, so a layer shown to the
        // renderer earlier still counts in this call. The fonts and symbols, in contrast, are
        // opened afresh each time.
        renderer.Reset(device);
        // The result says that the element was accepted, not that it painted something: an area
        // with symbol 0 gives true and leaves the image white.
        const bool processed = renderer.IsItsClass(element) && renderer.QProcessBefore(element);
        if (processed) renderer.Process(element);
        renderer.Close();
        return processed;
    }
    // The alpha byte is forced to opaque so that a pixel can be compared with the constants above.
    QRgb At(int x, int y) const { return image.pixel(x, y) | 0xFF000000; }
    int Count(QRgb color, QRect region = QRect(0, 0, kSize, kSize)) const
    {
        int n = 0;
        // QRect's bottom and right belong to the rectangle, hence the <= in both loops: QRect(45,
        // 50, 11, 1) covers the columns 45 to 55.
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x) n += At(x, y) == color;
        return n;
    }
    // Means something on a white image only, so a test that draws several cases fills it again
    // before each.
    int Painted() const { return kSize * kSize - Count(kWhite); }
    // The smallest rectangle holding every pixel of the colour.
    QRect Extent(QRgb color, QRect region = QRect(0, 0, kSize, kSize)) const
    {
        // Starts as a null rectangle, which uniting with the first hit replaces; a colour that is
        // not there gives an empty box.
        QRect box;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                if (At(x, y) == color) box |= QRect(x, y, 1, 1);
        return box;
    }
    // A font list of our own over the symbol font the build writes: font 1
    // is 4 mm high at the virtual scale of 1:5000 (20 pixels here), its pen
    // 0.2 mm (one pixel).
    void WritePointSymbols(const char* list = "1 Znacky.CHR M 4.0 0.2\n")
    {
        // The points' symbol number is the font's number in the list times 1000 plus the
        // character: 1066 is character 66, "B", of font 1.
        CopyFont(QStringLiteral("Znacky.CHR"));
        QFile f(dir.filePath(QStringLiteral("Fonty.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(list);
    }
    QStringList Protocol()
    {
        // Protocol texts are posted, so the queue must run before the list is read; without it a
        // check for an empty list would prove nothing.
        QCoreApplication::processEvents();
        return protocol;
    }

    QTemporaryDir dir;
    QImage image {kSize, kSize, QImage::Format_RGB32};
    // Made in SetUp and deleted in TearDown, before the image it draws into is destroyed with the
    // fixture.
    TBitmapDevice* device = nullptr;
    QStringList protocol;
};

// The colour is an index into the palette, such as 11 for red, not a colour value like the ones
// layers hold.
template <class E> std::unique_ptr<E> Object(TGeometry* shape, qint16 colour, qint16 symbol)
{
    auto e = std::make_unique<E>();
    e->SetGeometry(shape);
    e->Barva = colour;
    e->Znacka = symbol;
    return e;
}

TPointElement* PointAt(double x, double y)
{
    auto* p = new TPointElement();
    // The lower left corner is enough, since that is where the renderer places the cross.
    p->SetMinX(x);
    p->SetMinY(y);
    return p;
}

TPolyElement* Points(TPolyElement* shape, std::initializer_list<TDoubleCoord> points)
{
    for (const TDoubleCoord& p : points) shape->AddXY(p.X, p.Y);
    // Needed after the points are added: the renderers compare the shape's rectangle with the view
    // before they draw.
    shape->RecalculateRect();
    return shape;
}

TAreaElement* Box(double x0, double y0, double x1, double y1)
{
    // The first corner is repeated at the end to close the ring.
    return static_cast<TAreaElement*>(
        Points(new TAreaElement(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}));
}

// A text 20 m high (metres: the T30 flag in mode 1) at the start point.
std::unique_ptr<TOrvikTextElement> Text(const char* text, qint16 colour, double x, double y)
{
    auto t = std::make_unique<TOrvikTextElement>();
    auto* shape = new TTextElement();
    shape->SetText(QString::fromLatin1(text));
    t->SetGeometry(shape);
    t->SetStartPoint(new T2DCoordinate(x, y));
    t->Barva = colour;
    t->OrvikFont = 8;
    t->Height = 20;
    t->WidthCoef = 1;
    t->TextAtrib = T30;
    t->TextMode = 1;
    return t;
}

// ---------------------------------------------------------------- texts

TEST_F(OrvikRender, ATextIsDrawnInItsColourAboveItsStartPoint)
{
    CopyFont();
    TInterpretOrvTextu r;
    auto t = Text("HA", 11, 20, 40);
    ASSERT_TRUE(Render(r, t.get()));
    // The start point (20, 40) is device row 60, so letters 20 m high fill the rows 40 to 60,
    // which is what the region covers.
    EXPECT_GT(Count(kRed, QRect(20, 40, 50, 21)), 20) << "the strokes stand on the start point";
    // Two or more pixels of slack on each side allow for rounding of the strokes while still
    // catching a misplaced text.
    EXPECT_EQ(Count(kRed), Count(kRed, QRect(18, 38, 60, 25))) << "nothing beyond the text's box";
    EXPECT_EQ(Painted(), Count(kRed));
    EXPECT_TRUE(Protocol().isEmpty());
}

TEST_F(OrvikRender, ATextTurnsByItsDirectionInRadians)
{
    CopyFont();
    TInterpretOrvTextu r;
    auto t = Text("HHH", 11, 60, 20);
    // A quarter turn anticlockwise: the start (60, 20) is device (60, 80), and the three letters
    // climb from there towards row 0.
    t->Direction = M_PI / 2;
    Render(r, t.get());
    QRect box;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (At(x, y) == kRed) box |= QRect(x, y, 1, 1);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GT(box.height(), 2 * box.width()) << "the line of text runs upwards";
    EXPECT_LE(box.right(), 61) << "the letters stand to the left of the start";
    EXPECT_GE(box.bottom(), 78) << "from the start point up";
}

TEST_F(OrvikRender, WindowsTextIsDrawnInTheLatin2Font)
{
    // Only the Latin 2 font is there: Windows text finds it, text in the
    // Kamenický code page does not.
    CopyFont(QStringLiteral("Simp.LVF"));
    TInterpretOrvTextu r;
    auto windows = Text("H", 11, 20, 40);
    // The code page alone decides which font file is wanted; the font number is 8 in all three
    // texts of this test.
    windows->CodePage = cpWindows;
    ASSERT_TRUE(Render(r, windows.get()));
    EXPECT_GT(Count(kRed), 10);
    EXPECT_TRUE(Protocol().isEmpty());
    image.fill(Qt::white);
    auto kamenicky = Text("H", 11, 20, 40);
    kamenicky->CodePage = cpKamenickych;
    auto next = Text("H", 11, 20, 40);
    next->CodePage = cpKamenickych;
    // One Reset serves both texts, as in a real walk. Calling Render for each would open the font
    // afresh, and the failure met by the first text would be unknown to the second.
    r.Reset(device);
    for (TElement* e : {static_cast<TElement*>(kamenicky.get()), static_cast<TElement*>(next.get())})
        if (r.QProcessBefore(e)) r.Process(e);
    r.Close();
    EXPECT_EQ(Painted(), 0);
    // Two texts but one message: the first runs into the missing file, the second finds the font
    // already failed.
    EXPECT_EQ(Protocol(), QStringList {QStringLiteral("Orvik Text interpret - FontError !")});
}

TEST_F(OrvikRender, ATextLayerDrawsAllItsTextsInItsColour)
{
    CopyFont();
    TInterpretOrvTextu r;
    TTextCollection layer;
    layer.UseColor = true;
    layer.Color = 0x00FF00;
    // Goes straight to QProcessBefore because IsItsClass of the text renderer does not take the
    // layer.
    EXPECT_FALSE(r.QProcessBefore(&layer));
    auto a = Text("H", 11, 10, 20);
    auto b = Text("A", 8, 50, 60);
    Render(r, a.get());
    Render(r, b.get());
    // Baselines y 20 and 60 are device rows 80 and 40, so the letters stand in the rows 60 to 80
    // here and 20 to 40 in the next check.
    EXPECT_GT(Count(kGreen, QRect(10, 60, 20, 21)), 10);
    EXPECT_GT(Count(kGreen, QRect(50, 20, 20, 21)), 10);
    // Neither palette colour 11 nor 8 may show: the layer's green holds for both texts, across two
    // calls of Reset and Close.
    EXPECT_EQ(Painted(), Count(kGreen));
}

TEST_F(OrvikRender, OnlyPlainTextObjectsAndTextsInViewAreDrawn)
{
    CopyFont();
    TInterpretOrvTextu r;
    TOrvikExportPointElement point;
    EXPECT_FALSE(r.IsItsClass(&point));
    auto far = Text("H", 11, 500, 500);
    // Accepted because QProcessBefore looks at the class alone; the text is dropped later, in the
    // drawing.
    EXPECT_TRUE(Render(r, far.get()));
    EXPECT_EQ(Painted(), 0) << "its outline lies outside the view";
    // Without the view test, a text that starts at x 90 and runs over the right edge must still
    // show its visible part.
    r.SetNoRect(true);
    auto half = Text("HH", 11, 90, 40);
    Render(r, half.get());
    EXPECT_GT(Painted(), 0);
}

TEST_F(OrvikRender, AMissingFontIsToldForEveryTextAfterIt)
{
    TInterpretOrvTextu r;
    auto a = Text("H", 11, 20, 40);
    auto b = Text("A", 11, 50, 40);
    r.Reset(device);
    for (TElement* e : {static_cast<TElement*>(a.get()), static_cast<TElement*>(b.get())})
        if (r.QProcessBefore(e)) r.Process(e);
    r.Close();
    EXPECT_EQ(Painted(), 0);
    // As with the code pages, the first text meets the failure and the second one reports it.
    EXPECT_EQ(Protocol(), QStringList {QStringLiteral("Orvik Text interpret - FontError !")});
}

// ---------------------------------------------------------------- points

TEST_F(OrvikRender, APointIsAnElevenUnitCrossInItsColour)
{
    TInterpretOrvBodu r;
    // The first three are below 1000; 1200 would be a point symbol, but there is no Fonty.txt in
    // the directory, so it falls back to the cross too.
    for (const qint16 symbol : {0, -3, 5, 1200}) {
        image.fill(Qt::white);
        auto p = Object<TOrvikPointElement>(PointAt(50, 50), 11, symbol);
        ASSERT_TRUE(Render(r, p.get())) << symbol;
        EXPECT_EQ(Count(kRed, QRect(45, 50, 11, 1)), 11) << symbol;
        EXPECT_EQ(Count(kRed, QRect(50, 45, 1, 11)), 11) << symbol;
        // Two strokes of 11 pixels share the middle one: 11 + 11 - 1 = 21.
        EXPECT_EQ(Painted(), 21) << symbol;
    }
}

TEST_F(OrvikRender, APointLayerForcesItsColourOnThePointsAfterIt)
{
    TInterpretOrvBodu r;
    TPointCollection layer;
    layer.UseColor = true;
    layer.Color = 0x00FF00;
    EXPECT_TRUE(r.IsItsClass(&layer));
    EXPECT_TRUE(r.QGoInside(&layer));
    EXPECT_FALSE(r.QProcessBefore(&layer)) << "the layer itself is not drawn";
    auto p = Object<TOrvikPointElement>(PointAt(50, 50), 11, 0);
    ASSERT_TRUE(Render(r, p.get()));
    EXPECT_EQ(Count(kGreen), 21);
    EXPECT_EQ(Count(kRed), 0);
}

TEST_F(OrvikRender, APointOutsideTheViewOrWithoutShapeIsNotDrawn)
{
    TInterpretOrvBodu r;
    auto outside = Object<TOrvikPointElement>(PointAt(500, 50), 11, 0);
    // An object without geometry passes QProcessBefore, which looks at the class, and is turned
    // away inside Process.
    auto none = std::make_unique<TOrvikPointElement>();
    Render(r, outside.get());
    Render(r, none.get());
    EXPECT_EQ(Painted(), 0);
}

// Symbols of our font: "B" (66) a square filling the symbol's box above and
// right of its point, "E" (69) an arrow along the direction from the point,
// half the height above it.
TEST_F(OrvikRender, APointSymbolStandsAtItsPointInItsSizeAndColour)
{
    // Must come before Render, whose Reset looks for Fonty.txt.
    WritePointSymbols();
    // Catches the message boxes of the symbol set, which do not go through the protocol; the last
    // check wants none.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TInterpretOrvBodu r;
    auto p = Object<TOrvikPointElement>(PointAt(30, 40), 11, 1066);
    ASSERT_TRUE(Render(r, p.get()));
    // The point (30, 40) is device (30, 60), and the square reaches 20 pixels right and up, to
    // column 50 and row 40.
    const QRect box = Extent(kRed);
    EXPECT_NEAR(box.left(), 30, 1);
    EXPECT_NEAR(box.right(), 50, 1);
    EXPECT_NEAR(box.top(), 40, 1) << "20 m above the point at y 40";
    EXPECT_NEAR(box.bottom(), 60, 1);
    EXPECT_EQ(At(40, 50), kWhite) << "the square is an outline";
    EXPECT_GE(Count(kRed, QRect(31, 59, 19, 3)), 18) << "its lower side runs along the point's row";
    EXPECT_EQ(Painted(), Count(kRed));
    // Four sides of about 20 pixels make some 80, whereas a filled square would have about 400.
    EXPECT_LT(Painted(), 100) << "a thin outline, not a cross or a fill";
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
}

TEST_F(OrvikRender, APointSymbolTurnsByTheShapesAngle)
{
    WritePointSymbols();
    TInterpretOrvBodu r;
    struct Case {
        double angle;
        QRect expected;  // where the arrow lies (device units)
    };
    // The arrow from (50, 50) runs 20 m along the direction, 10 m to its
    // left.
    for (const Case& c : {Case {0, QRect(50, 33, 21, 15)}, Case {M_PI / 2, QRect(33, 30, 15, 21)},
             Case {M_PI, QRect(30, 53, 21, 15)}}) {
        image.fill(Qt::white);
        auto p = Object<TOrvikPointElement>(PointAt(50, 50), 8, 1069);
        p->GetGeometry()->SetAngle(c.angle);
        ASSERT_TRUE(Render(r, p.get()));
        const QRect box = Extent(kBlue);
        ASSERT_FALSE(box.isEmpty()) << c.angle;
        EXPECT_TRUE(c.expected.adjusted(-1, -1, 1, 1).contains(box)) << c.angle;
        // Compares the longer side as well, so a symbol that stays upright at every angle cannot
        // pass by fitting the box.
        const bool across = c.expected.width() > c.expected.height();
        EXPECT_EQ(box.width() > box.height(), across) << c.angle;
        EXPECT_GE(std::max(box.width(), box.height()), 19) << c.angle;
    }
}

TEST_F(OrvikRender, APointLayerForcesItsSymbolAndColour)
{
    WritePointSymbols();
    TInterpretOrvBodu r;
    TPointCollection layer;
    layer.UseColor = true;
    layer.Color = 0x00FF00;
    layer.UseSymbol = true;
    layer.Symbol = 0x10000 + 1066;  // only the low 16 bits count
    // The steps are written out so that the layer is met between Reset and the point, as in a
    // walk.
    r.Reset(device);
    EXPECT_FALSE(r.QProcessBefore(&layer));
    // The point's own symbol 0 would give a cross 11 wide, so a box about 21 wide proves that the
    // layer's symbol was used.
    auto p = Object<TOrvikPointElement>(PointAt(30, 40), 11, 0);
    ASSERT_TRUE(r.QProcessBefore(p.get()));
    r.Process(p.get());
    r.Close();
    const QRect box = Extent(kGreen);
    EXPECT_NEAR(box.width(), 21, 1) << "the square, not the cross of symbol 0";
    EXPECT_EQ(Painted(), Count(kGreen));
}

TEST_F(OrvikRender, APointSymbolThatCannotBeDrawnIsLeftOut)
{
    // Font 2 names a file that is not there: told once for the set, however
    // many points ask for it.
    WritePointSymbols("1 Znacky.CHR M 4.0 0.2\n2 Chybi.CHR M 4.0 0.2\n");
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TInterpretOrvBodu r;
    struct Case {
        const char* what;
        qint16 symbol;
        int painted;
    };
    // Numbers split into font and character: 3066 asks for font 3, 1090 for character 90 of font
    // 1, and 1300 for character 300, which no byte can hold. 999 is below the limit and gets the
    // cross.
    for (const Case& c : {Case {"no font 3 in the list", 3066, 0}, Case {"no character Z in font 1", 1090, 0},
             Case {"no character beyond a byte", 1300, 0}, Case {"a font file that is missing", 2066, 0},
             Case {"the same again", 2066, 0}, Case {"below 1000: the cross", 999, 21}}) {
        image.fill(Qt::white);
        auto p = Object<TOrvikPointElement>(PointAt(50, 50), 11, c.symbol);
        // The points are accepted even when nothing is painted, because a missing symbol shows up
        // in Process.
        ASSERT_TRUE(Render(r, p.get())) << c.what;
        EXPECT_EQ(Painted(), c.painted) << c.what;
    }
    // A set of one drawing: the missing file is told in each drawing.
    const QStringList told = ui.texts(dx::ui::Interaction::Kind::Message);
    // The missing font is asked for by two calls of Render, each with a set of its own, hence two
    // messages.
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[0].contains(QStringLiteral("Chybi.CHR"))) << told[0].toStdString();
    // The set draws on after a symbol it could not draw.
    r.Reset(device);
    image.fill(Qt::white);
    auto missing = Object<TOrvikPointElement>(PointAt(50, 50), 11, 2066);
    auto square = Object<TOrvikPointElement>(PointAt(30, 40), 11, 1066);
    // One Reset for both points: the square after the failed symbol has to come from the same set.
    for (TElement* e : {static_cast<TElement*>(missing.get()), static_cast<TElement*>(square.get())})
        if (r.QProcessBefore(e)) r.Process(e);
    r.Close();
    EXPECT_NEAR(Extent(kRed).width(), 21, 1);
}

// ---------------------------------------------------------------- lines

TEST_F(OrvikRender, LineColourAndSymbolDecideWhatIsDrawn)
{
    struct Case {
        const char* what;
        qint16 colour;
        qint16 symbol;
        bool fillBackground;
        QRgb expected;  // kWhite: nothing drawn
        int width;
    };
    const Case cases[] = {
        {"thin for symbols up to 3", 11, 3, false, kRed, 1},
        {"symbol 0 is a thin line", 8, 0, false, kBlue, 1},
        {"negative symbols draw nothing", 11, -1, false, kWhite, 0},
        {"colour 0 is not drawn", 0, 1, false, kWhite, 0},
        {"colour 0 with the background drawn", 0, 1, true, kWhite, 1},
        // 0.7 mm at 1:5000 is 3.5 m: four units here.
        {"without linzn.txt a line symbol is a plain thick line", 9, 1500, false, kGreen, 4},
    };
    for (const Case& c : cases) {
        // A black image makes the line in background colour visible, since it would vanish on
        // white.
        image.fill(Qt::black);
        TInterpretOrvLinii r;
        r.SetFillBackGround(c.fillBackground);
        auto line = Object<TOrvikLineElement>(
            Points(new TPolyLineElement(), {{10, 50}, {90, 50}}), c.colour, c.symbol);
        Render(r, line.get());
        if (c.width == 0) {
            EXPECT_EQ(Count(kBlack), kSize * kSize) << c.what;
            continue;
        }
        EXPECT_EQ(At(50, 50), c.expected) << c.what;
        int rows = 0;
        // Counts how many pixels the line is thick in column 50; comparing with black works for
        // each line colour used here.
        for (int y = 40; y < 60; ++y) rows += At(50, y) != kBlack;
        EXPECT_EQ(rows, c.width) << c.what;
    }
}

TEST_F(OrvikRender, ThickLinesForSymbolsAboveThree)
{
    TInterpretOrvLinii r;
    auto line = Object<TOrvikLineElement>(Points(new TPolyLineElement(), {{10, 50}, {90, 50}}), 11, 4);
    Render(r, line.get());
    // The width is still readable after Close, which drops the libraries but not the pen widths.
    EXPECT_GT(r.ThickLine(), 1);
    EXPECT_LE(r.ThickLine(), 4);
    int rows = 0;
    for (int y = 40; y < 60; ++y) rows += At(50, y) == kRed;
    EXPECT_EQ(rows, r.ThickLine());
    // The line keeps its symbol 4, yet simple lines treat it as symbol 0 and draw it with width 1.
    r.SetSimpleLines(true);
    image.fill(Qt::white);
    Render(r, line.get());
    rows = 0;
    for (int y = 40; y < 60; ++y) rows += At(50, y) == kRed;
    EXPECT_EQ(rows, 1) << "simple lines are one unit wide";
}

TEST_F(OrvikRender, ALineLayerForcesColourAndSymbolUntilTheNextLayer)
{
    TInterpretOrvLinii r;
    TPolyLineCollection blue;
    blue.UseColor = true;
    blue.Color = 0xFF0000;
    blue.UseSymbol = true;
    blue.Symbol = 0x10000 | 2;  // the low 16 bits count
    TPolyLineCollection plain;
    // Invisible by its own values in two ways, so a blue pixel can come only from the layer's
    // overrides.
    auto line = Object<TOrvikLineElement>(Points(new TPolyLineElement(), {{10, 50}, {90, 50}}), 0, -1);
    EXPECT_FALSE(r.QProcessBefore(&blue));
    EXPECT_EQ(r.Symbol(), 2);
    Render(r, line.get());
    EXPECT_EQ(At(50, 50), kBlue) << "colour 0 and symbol -1 overridden by the layer";
    image.fill(Qt::white);
    // An ordinary layer writes its false flags over the blue layer's, which is what ends the
    // overrides.
    EXPECT_FALSE(r.QProcessBefore(&plain));
    // Neither the colour nor the symbol sticks to the next layer: colour 0
    // stays invisible, a negative symbol draws nothing.
    auto background = Object<TOrvikLineElement>(Points(new TPolyLineElement(), {{10, 50}, {90, 50}}), 0, 1);
    auto noSymbol = Object<TOrvikLineElement>(Points(new TPolyLineElement(), {{10, 50}, {90, 50}}), 11, -1);
    Render(r, background.get());
    Render(r, noSymbol.get());
    EXPECT_EQ(Painted(), 0);
}

TEST_F(OrvikRender, AreasAreNotDrawnByTheLineRenderer)
{
    TInterpretOrvLinii r;
    auto area = Object<TOrvikAreaElement>(Box(20, 20, 80, 80), 11, 1);
    // Refusal by either question is enough, since Render draws only when both say yes.
    EXPECT_FALSE(r.IsItsClass(area.get()) && r.QProcessBefore(area.get()));
}

TEST_F(OrvikRender, VertexMarksDependOnScaleAndColours)
{
    struct Case {
        const char* what;
        double scaleFactor;  // of the page's resolution
        bool useLayerColour;
        bool simple;
        bool useMarkColour;
        QRgb markColour;
        bool bigEnds;
    };
    // At the page's resolution the scale is about 3780.
    const Case cases[] = {
        {"red by default", 1, false, false, false, kRed, false},
        {"the layer colour inverted", 1, true, false, false, kCyan, false},
        {"the layer colour with simple lines", 1, true, true, false, kRed, false},
        {"their own colour", 1, true, false, true, kGreen, false},
        {"bigger marks at the ends below 1:3000", 0.66, false, false, false, kRed, true},
        {"no marks from 1:10000", 3.2, false, false, false, kWhite, false},
    };
    for (const Case& c : cases) {
        // With about 3780 at factor 1, the factor 0.66 gives some 2495, under the 3000 for big end
        // marks, and 3.2 gives some 12100, past the 10000 where marks stop.
        SetScale(device->Page()->HRes() * c.scaleFactor);
        image.fill(Qt::white);
        TInterpretOrvLinii r;
        r.SetLinePoints(true);
        r.SetSimpleLines(c.simple);
        if (c.useLayerColour) {
            r.SetUseColor(true);
            r.SetColor(0x0000FF);
        }
        if (c.useMarkColour) {
            r.SetUseLinePointsColor(true);
            r.SetLinePointsColor(0x00FF00);
        }
        // Symbol -1 leaves the line out and the marks stand alone, except with simple lines, which
        // turn the symbol into 0 and draw the line as well.
        auto line = Object<TOrvikLineElement>(
            Points(new TPolyLineElement(), {{30, 50}, {50, 50}, {70, 50}}), 8, -1);
        Render(r, line.get());
        // Asked from the projection, as a vertex moves on the page when the scale changes; the
        // middle one stays at the centre.
        const TPoint mid = device->Projection()->GetPagePoint(50, 50);
        const TPoint end = device->Projection()->GetPagePoint(70, 50);
        if (c.markColour == kWhite) {
            EXPECT_EQ(Painted(), 0) << c.what;
            continue;
        }
        // The line runs across the marks' middle: their sides above it.
        EXPECT_EQ(At(mid.X - 3, mid.Y - 2), c.markColour) << c.what;
        // The small square reaches 3 units from the vertex, so its upper side is at -3. At -5 the
        // middle vertex must be white, while an end has the large square's side there when the
        // scale is below 3000.
        EXPECT_EQ(At(mid.X, mid.Y - 3), c.markColour) << c.what;
        EXPECT_EQ(At(mid.X, mid.Y - 5), kWhite) << c.what;
        EXPECT_EQ(At(end.X, end.Y - 5) == c.markColour, c.bigEnds) << c.what;
    }
}

TEST_F(OrvikRender, ALineSymbolDrawsDashesAndAnUnknownOneIsTold)
{
    WriteSymbols();
    TInterpretOrvLinii r;
    auto dashed = Object<TOrvikLineElement>(Points(new TPolyLineElement(), {{10, 50}, {90, 50}}), 11, 1500);
    Render(r, dashed.get());
    // Five rows around the line's row 50 allow for the thickness and rounding of the dashes.
    const int red = Count(kRed, QRect(10, 48, 80, 5));
    EXPECT_GT(red, 20);
    // An unbroken line would fill about all 80 pixels of this row.
    EXPECT_LT(Count(kRed, QRect(10, 50, 80, 1)), 79) << "the symbol leaves gaps";
    EXPECT_TRUE(Protocol().isEmpty());

    image.fill(Qt::white);
    auto unknown = Object<TOrvikLineElement>(Points(new TPolyLineElement(), {{10, 50}, {90, 50}}), 11, 1777);
    // The library exists but lacks 1777, unlike the case without linzn.txt, which falls back to a
    // plain thick line.
    Render(r, unknown.get());
    EXPECT_EQ(Protocol(), QStringList {QStringLiteral("LIN symbol 1777 Err")});
    EXPECT_GT(Count(kRed), 0) << "a placeholder is drawn";
}

TEST_F(OrvikRender, ALinesPointSymbolStandsAcrossItAtItsReferencePoint)
{
    WritePointSymbols();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TInterpretOrvLinii r;
    struct Case {
        const char* what;
        qint16 symbol;
        bool useColor;
        QRgb colour;
        bool drawn;
    };
    // A line along y = 20 (device row 80), its reference point in the middle,
    // its angle 0: the arrow points up from (50, 20), left of the point.
    for (const Case& c : {Case {"in the line's colour", 1069, false, kBlue, true},
             Case {"in the layer's colour", 1069, true, kGreen, true},
             Case {"999 is no point symbol", 999, false, kBlue, false},
             Case {"a symbol the font lacks", 1090, false, kBlue, false}}) {
        image.fill(Qt::white);
        auto line = Object<TOrvikLineElement>(Points(new TPolyLineElement(), {{10, 20}, {90, 20}}), 8, 0);
        // The symbol is placed at the geometry's X and Y, so the reference point is set by hand to
        // the middle of the line.
        line->GetGeometry()->SetAbsRefX(50);
        line->GetGeometry()->SetAbsRefY(20);
        line->Symbol = c.symbol;
        // One renderer serves all cases, so each of them shows it a layer first; with UseColor
        // false it wipes the green of the case before.
        TPolyLineCollection layer;
        layer.UseColor = c.useColor;
        layer.Color = 0x00FF00;
        r.Reset(device);
        r.QProcessBefore(&layer);
        ASSERT_TRUE(r.QProcessBefore(line.get())) << c.what;
        r.Process(line.get());
        r.Close();
        // The line lies in device row 80 and runs from 10 to 90; it must be there whether or not
        // its symbol can be drawn.
        EXPECT_GE(Count(c.colour, QRect(10, 79, 81, 3)), 79) << c.what << ": the line itself";
        // Ends at row 77 to keep the line itself out of the count and leave the arrow alone in the
        // region.
        const QRect above(0, 0, kSize, 78);
        if (c.drawn) {
            EXPECT_EQ(Count(c.colour, above), kSize * 78 - Count(kWhite, above)) << c.what;
            const QRect box = Extent(c.colour, above);
            // The arrow rises 20 pixels from row 80 to row 60, and its 10 pixels to the left put
            // it around column 40.
            EXPECT_TRUE(QRect(32, 59, 17, 19).contains(box))
                << c.what << " " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height()
                << " ";
            EXPECT_GE(box.height(), 17) << c.what;
        } else {
            EXPECT_EQ(Count(kWhite, above), kSize * 78) << c.what;
        }
    }
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
}

// ---------------------------------------------------------------- areas

TEST_F(OrvikRender, AreaSymbolsAndColours)
{
    struct Case {
        const char* what;
        qint16 colour;
        qint16 symbol;
        QRgb inside;
        QRgb edge;
    };
    const Case cases[] = {
        {"symbol 1 fills with a black outline", 9, 1, kGreen, kBlack},
        {"symbol 999 too", 8, 999, kBlue, kBlack},
        {"symbol 0 draws nothing", 9, 0, kWhite, kWhite},
        {"negative symbols draw nothing", 9, -5, kWhite, kWhite},
        {"black is a colour", 13, 2, kBlack, kBlack},
        {"without Srafy.txt an area symbol fills solid", 11, 1500, kRed, kBlack},
    };
    for (const Case& c : cases) {
        image.fill(Qt::white);
        TInterpretOrvPloch r;
        auto area = Object<TOrvikAreaElement>(Box(20, 20, 80, 80), c.colour, c.symbol);
        // Symbols 0 and -5 are accepted as well, because QProcessBefore asks about the size only;
        // Process then finds no branch for them.
        ASSERT_TRUE(Render(r, area.get())) << c.what;
        EXPECT_EQ(At(50, 50), c.inside) << c.what;
        // Column 20 is the left side of the box, where the outline has to cover the fill.
        EXPECT_EQ(At(20, 50), c.edge) << c.what;
        EXPECT_EQ(At(10, 50), kWhite) << c.what;
    }
}

TEST_F(OrvikRender, AnAreaSymbolFillsWithTheAreaColourAndItsStripes)
{
    WriteSymbols();
    TInterpretOrvPloch r;
    auto area = Object<TOrvikAreaElement>(Box(20, 20, 80, 80), 9, 1500);
    ASSERT_TRUE(Render(r, area.get()));
    EXPECT_TRUE(Protocol().isEmpty());
    // Covers 22 to 78 in both directions, two pixels inside the box, so that its edge does not
    // count as stripes.
    const QRect inner(22, 22, 57, 57);
    EXPECT_GT(Count(kGreen, inner), 1000) << "the background in the area's colour";
    EXPECT_GT(Count(kBlack, inner), 50) << "black stripes";
    EXPECT_EQ(Count(kGreen, QRect(0, 0, 100, 15)) + Count(kBlack, QRect(0, 0, 100, 15)), 0)
        << "nothing outside";
    // Stripes run across: a row is all one colour.
    for (int y = 25; y < 75; ++y) EXPECT_EQ(At(30, y), At(70, y)) << y;
}

TEST_F(OrvikRender, AnUnknownAreaSymbolIsToldAndDrawsItsPlaceholder)
{
    WriteSymbols();
    TInterpretOrvPloch r;
    auto area = Object<TOrvikAreaElement>(Box(20, 20, 80, 80), 9, 4321);
    Render(r, area.get());
    EXPECT_EQ(Protocol(), QStringList {QStringLiteral("ARE symbol 4321 Err")});
    EXPECT_GT(Count(kRed, QRect(25, 25, 50, 50)), 1000) << "the placeholder fills in palette colour 11";
}

TEST_F(OrvikRender, ALayerColourFillsWithoutOutlineAndTheBorderCanBeSet)
{
    {
        TInterpretOrvPloch r;
        TAreaCollection layer;
        layer.UseColor = true;
        layer.Color = 0xFF0000;
        EXPECT_FALSE(r.QProcessBefore(&layer));
        // Symbol 0 alone would draw nothing; the forced colour fills the area all the same.
        auto area = Object<TOrvikAreaElement>(Box(20, 20, 80, 80), 9, 0);
        Render(r, area.get());
        EXPECT_EQ(At(50, 50), kBlue);
        EXPECT_EQ(At(21, 50), kBlue) << "no outline";
    }
    image.fill(Qt::white);
    TInterpretOrvPloch r;
    r.SetDrawBorder(true);
    r.SetBorderColor(0x0000FF);
    // A border symbol above 1 selects the width 3, so the border centred on column 20 also covers
    // column 21, checked below.
    r.SetBorderSymbol(2);
    auto area = Object<TOrvikAreaElement>(Box(20, 20, 80, 80), 9, 1);
    Render(r, area.get());
    EXPECT_EQ(At(20, 50), kRed);
    EXPECT_EQ(At(21, 50), kRed) << "three units wide";
    EXPECT_EQ(At(50, 50), kGreen);
}

TEST_F(OrvikRender, AnAreaBoundedByPolylinesFillsWithoutOutline)
{
    // Owns the two polylines, which the chain refers to; it is declared first so that it outlives
    // the area.
    auto lines = std::make_unique<TOwnerEntity>();
    auto* a = static_cast<TPolyLineElement*>(Points(new TPolyLineElement(), {{20, 20}, {80, 20}, {80, 80}}));
    auto* b = static_cast<TPolyLineElement*>(Points(new TPolyLineElement(), {{20, 20}, {20, 80}, {80, 80}}));
    lines->AddElement(a);
    lines->AddElement(b);
    auto* chain = new TPolyLineAreaElement();
    chain->AddPolyLine(a, true);
    // Both polylines run from (20, 20) to (80, 80), so the second has to be taken backwards for
    // the two to form a closed ring; the flag false says so.
    chain->AddPolyLine(b, false);
    // Without a rectangle the size test in QProcessBefore could not let the area through.
    chain->RecalculateRect();
    auto area = Object<TOrvikAreaElement>(chain, 9, 1);
    TInterpretOrvPloch r;
    ASSERT_TRUE(Render(r, area.get()));
    EXPECT_EQ(At(50, 50), kGreen);
    EXPECT_EQ(At(20, 50), kGreen) << "no black outline";
    EXPECT_EQ(Count(kBlack), 0);
    EXPECT_EQ(At(10, 50), kWhite);
    area.reset();
}

TEST_F(OrvikRender, ALayerColourBelowZeroLeavesTheLineItsOwn)
{
    TInterpretOrvLinii r;
    r.SetUseColor(true);
    // A negative value is no drawable colour, so the override is on but must give way to the
    // line's own index 11.
    r.SetColor(-1);
    auto line = Object<TOrvikLineElement>(Points(new TPolyLineElement(), {{10, 50}, {90, 50}}), 11, 1);
    Render(r, line.get());
    EXPECT_EQ(At(50, 50), kRed);
}

TEST_F(OrvikRender, AnAreaBelowThreeUnitsIsNotDrawn)
{
    TInterpretOrvPloch r;
    auto tiny = Object<TOrvikAreaElement>(Box(50, 50, 52, 52), 9, 1);
    auto small = Object<TOrvikAreaElement>(Box(50, 50, 53, 53), 9, 1);
    // Two units a side is refused before Process, so Render itself returns false; three units a
    // side is the smallest box here that is drawn.
    EXPECT_FALSE(Render(r, tiny.get()));
    EXPECT_EQ(Painted(), 0);
    EXPECT_TRUE(Render(r, small.get()));
    EXPECT_GT(Painted(), 0);
}

// ---------------------------------------------------------------- a map

// A map of two area layers and a line layer drawn by the universal renderer
// in two passes (areas, then lines): the first area layer forces its colour,
// the second one does not, so its area keeps its own.
TEST_F(OrvikRender, AMapIsDrawnPassByPassWithTheLayersOverrides)
{
    auto window = std::make_unique<TOwnerEntity>();
    auto* universal = new TUniversalInterpret();
    window->AddElement(universal);
    auto* map = new TOwnerEntity();
    window->AddElement(map);
    auto* forced = new TAreaCollection();
    forced->UseColor = true;
    forced->Color = 0xFF0000;
    // release hands the object over to the layer, and the layer goes to the map and the window in
    // turn, so deleting the window clears the whole model.
    forced->AddElement(Object<TOrvikAreaElement>(Box(10, 10, 40, 40), 11, 1).release());
    auto* own = new TAreaCollection();
    own->AddElement(Object<TOrvikAreaElement>(Box(60, 60, 90, 90), 11, 1).release());
    auto* lines = new TPolyLineCollection();
    lines->AddElement(
        Object<TOrvikLineElement>(Points(new TPolyLineElement(), {{5, 50}, {95, 50}}), 9, 1).release());
    for (TRectEntity* layer : {static_cast<TRectEntity*>(forced), static_cast<TRectEntity*>(own),
             static_cast<TRectEntity*>(lines)}) {
        // The layers' rectangles are set by hand to the whole view; the line and area renderers
        // enter a layer only if its rectangle meets the view.
        layer->SetByDoubleRect({0, 0, 100, 100});
        map->AddElement(layer);
    }
    auto* script = new TInterpretScript();
    auto* areas = new TInterpretOrvPloch();
    auto* strokes = new TInterpretOrvLinii();
    script->SetPassesCount(2);
    script->SetPass(0);
    // The same renderer is registered for the layer and for its objects. The override is kept
    // inside the renderer, so two separate ones would never pass the layer's colour on to its
    // areas.
    script->CreateAndAddClass(&TAreaCollection::StaticClass(), areas);
    script->CreateAndAddClass(&TOrvikAreaElement::StaticClass(), areas);
    script->SetPass(1);
    script->CreateAndAddClass(&TPolyLineCollection::StaticClass(), strokes);
    script->CreateAndAddClass(&TOrvikLineElement::StaticClass(), strokes);
    universal->SetScript(script);
    universal->SetInput(map);
    // The order matters: Reset opens the libraries on the device, DoIt walks both passes, Close
    // drops them.
    universal->Reset(device);
    universal->DoIt();
    universal->Close();
    // The box from y 10 to 40 lies in the device rows 60 to 90, so its middle is row 75.
    EXPECT_EQ(At(25, 25 + 50), kBlue) << "the first layer's colour";
    EXPECT_EQ(At(75, 25), kRed) << "the second layer's area in its own colour";
    // Row 40 is y 60, the lower side of the second box, where the black outline of symbol 1 runs.
    EXPECT_EQ(At(75, 40), kBlack) << "with its outline";
    // The line layer is walked in the second pass; at (50, 50) it crosses the gap between the two
    // boxes.
    EXPECT_EQ(At(50, 50), kGreen) << "lines over the areas";
    EXPECT_EQ(At(75, 50), kGreen);
    EXPECT_EQ(At(50, 25), kWhite);
}

// A map saved with its renderer and script in one model file draws the same
// after loading: the rule for one line keeps that line (the loaded one), and
// the renderer keeps the script item last worked on.
TEST_F(OrvikRender, AScriptSavedWithItsMapKeepsItsRuleForOneLine)
{
    // Needed before saving and loading, besides the renderer classes registered in SetUp.
    RegisterStreamClasses();
    auto root = std::make_unique<TOwnerEntity>();
    auto* map = new TOwnerEntity();
    // The map goes in first and the universal renderer second; the checks after loading fetch them
    // by these places, 0 and 1.
    root->AddElement(map);
    auto* lines = new TPolyLineCollection();
    lines->SetByDoubleRect({0, 0, 100, 100});
    map->AddElement(lines);
    auto* plain
        = Object<TOrvikLineElement>(Points(new TPolyLineElement(), {{10, 30}, {90, 30}}), 11, 1).release();
    auto* marked
        = Object<TOrvikLineElement>(Points(new TPolyLineElement(), {{10, 70}, {90, 70}}), 11, 1).release();
    plain->SetName(QStringLiteral("plain"));
    marked->SetName(QStringLiteral("marked"));
    lines->AddElement(plain);
    lines->AddElement(marked);
    auto* universal = new TUniversalInterpret();
    root->AddElement(universal);
    auto* script = new TInterpretScript();
    universal->SetScript(script);
    // The rule for the class covers both lines; the rule for one instance added below has to win
    // over it for the marked line.
    script->CreateAndAddClass(&TOrvikLineElement::StaticClass(), new TInterpretOrvLinii());
    auto* marks = new TInterpretOrvLinii();
    marks->SetLinePoints(true);
    marks->SetUseLinePointsColor(true);
    marks->SetLinePointsColor(0x00FF00);
    TISInstance* rule = script->CreateAndAddInstance(marked, marks);
    universal->SetLastScript(rule);

    // Only the marked line (device row 30) gets green squares around its
    // ends; both lines are red.
    auto draw = [this](TUniversalInterpret* u, TElement* input) {
        image.fill(Qt::white);
        u->SetInput(input);
        u->Reset(device);
        u->DoIt();
        u->Close();
        // The lines are the device rows 30 and 70. A mark reaches 3 pixels from the end of a line,
        // so its sides pass through column 7 beside x 10 and through row 27 or 67 above x 90.
        return QList<QRgb> {At(50, 30), At(50, 70), At(7, 30), At(90, 27), At(7, 70), At(90, 67)};
    };
    // Both lines red, then the two mark sides of the marked line in green and the same two places
    // at the plain line still white.
    const QList<QRgb> expected {kRed, kRed, kGreen, kGreen, kWhite, kWhite};
    // Drawn before saving as well, so a later difference can only come from saving and loading.
    ASSERT_EQ(draw(universal, map), expected);

    const QString file = dir.filePath(QStringLiteral("mapa.kvr"));
    SaveElementFile(root.get(), file);
    std::unique_ptr<TElement> loaded(LoadElementFile(file));
    auto* loadedRoot = dynamic_cast<TOwnerEntity*>(loaded.get());
    ASSERT_NE(loadedRoot, nullptr);
    ASSERT_EQ(loadedRoot->Count(), 2);
    auto* loadedMap = dynamic_cast<TOwnerEntity*>(loadedRoot->Get(0));
    auto* loadedUniversal = dynamic_cast<TUniversalInterpret*>(loadedRoot->Get(1));
    ASSERT_TRUE(loadedMap && loadedUniversal);
    ASSERT_NE(loadedUniversal->Script(), nullptr) << "the script child is the renderer's script";
    auto* loadedLines = dynamic_cast<TEntity*>(loadedMap->Get(0));
    ASSERT_TRUE(loadedLines && loadedLines->Count() == 2);
    TElement* loadedMarked = loadedLines->Get(1);
    EXPECT_EQ(loadedMarked->GetName(), QStringLiteral("marked"));
    TInterpretScript* loadedScript = loadedUniversal->Script();
    // Looks the rule up by the loaded line, which works only if the rule's reference was restored
    // to that line and not left empty.
    loadedScript->SetFindElement(loadedMarked);
    EXPECT_FALSE(loadedScript->IsError()) << "the rule for the line is found by the loaded line";
    auto* loadedRule = dynamic_cast<TISInstance*>(loadedUniversal->LastScript());
    ASSERT_NE(loadedRule, nullptr);
    // Compares pointers: the last item kept by the renderer must be the very item in the loaded
    // script, not a second copy of it.
    EXPECT_EQ(loadedRule, loadedScript->ActualItem());
    EXPECT_EQ(loadedRule->Element(), loadedMarked);
    EXPECT_EQ(draw(loadedUniversal, loadedMap), expected);
    EXPECT_EQ(draw(universal, map), expected) << "the saved model is left as it was";
}

}  // namespace
