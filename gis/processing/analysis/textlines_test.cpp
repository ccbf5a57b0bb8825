// Orvik texts and point symbols turned into lines and shapes, drawn with
// the stroke fonts the build writes, on a 100 x 100 bitmap device where a
// model metre is a pixel.
#include "gis/processing/analysis/textlines.h"

#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/exchange/orvikelements.h"
#include "gis/processing/analysis/analysis_test.h"
#include "gis/render/devices/device.h"
#include "gis/render/symbols/strokefont.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

using namespace analysistest;

// Fixture for the text and symbol tools: SetUp builds a private font directory and a device over a
// white image, and the tests below share that device. Elements made by Text are plain heap
// objects, so a test either wraps them in a unique_ptr or puts them in a collection and calls
// FreeAll.
class TextLines : public Fixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first and is torn down last, so whatever it sets up is there
        // while the members below are used.
        Fixture::SetUp();
        InitDefaultPalette();
        ASSERT_TRUE(dir.isValid());
        // The fonts are looked up in the service directory, so it is pointed at the temporary one
        // before any tool asks for a font.
        SetEngineServiceDirectory(dir.path());
        image.fill(Qt::white);
        device = new TBitmapDevice();
        device->SetBitmap(&image);
        // Centring on (50, 50) puts model coordinates 0 to 100 on the bitmap, which is why the
        // tests place their elements within that range.
        device->Projection()->ChangeProjection({50, 50}, device->Page()->HRes(), device->Page());
        for (const char* file : {"Simp.CHR", "Znacky.CHR"})
            ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(DX_STROKE_FONTS)).filePath(QString::fromLatin1(file)),
                dir.filePath(QString::fromLatin1(file))));
        // Font 1 of the point symbols: 4 mm at 1:5000, 20 m here.
        QFile f(dir.filePath(QStringLiteral("Fonty.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile closes when SetUp returns, which flushes this line to disk before a test body
        // can read the table.
        f.write("1 Znacky.CHR M 4.0 0.2\n");
    }
    void TearDown() override
    {
        ResetEngineServiceDirectory();
        // The image is a member of the fixture and outlives the device, so the device lets go of
        // it before being deleted.
        device->SetBitmap(nullptr);
        delete device;
        Fixture::TearDown();
    }
    // A text 10 m high (metres: T30 in mode 1) starting at (x, y).
    static TOrvikTextElement* Text(const char* text, double x, double y, qint16 kind = 0)
    {
        // The caller gets a new element without an owner. The start point is set on the element,
        // while the geometry holds the string until a tool measures it.
        auto* t = new TOrvikTextElement();
        auto* shape = new TTextElement();
        shape->SetText(QString::fromLatin1(text));
        t->SetGeometry(shape);
        t->StartPoint()->SetX(x);
        t->StartPoint()->SetY(y);
        t->Druh = kind;
        t->Barva = 11;
        t->OrvikFont = 8;
        t->Height = 10;
        t->WidthCoef = 1;
        t->TextAtrib = T30;
        t->TextMode = 1;
        return t;
    }

    QTemporaryDir dir;
    QImage image {100, 100, QImage::Format_RGB32};
    TBitmapDevice* device = nullptr;
};

TEST_F(TextLines, TheRectangleOfATextIsWhatTheFontCovers)
{
    std::unique_ptr<TOrvikTextElement> one(Text("H", 10, 20));
    std::unique_ptr<TOrvikTextElement> three(Text("HHH", 10, 20));
    TCheckOrvikTextRectangle tool;
    tool.SetDevice(device);
    for (TOrvikTextElement* t : {one.get(), three.get()}) {
        tool.SetInput(t);
        tool.DoIt();
        TGeometry* g = t->GetGeometry();
        // The tolerances leave room for the side bearing and stroke shape of the font; the start
        // point itself, checked below, must stay exactly where it was.
        EXPECT_NEAR(g->MinX(), 10, 1.5);
        EXPECT_NEAR(g->MinY(), 20, 1.5);
        EXPECT_NEAR(g->MaxY(), 30, 2);
        EXPECT_EQ(g->X(), 10);
        EXPECT_EQ(g->Y(), 20);
    }
    const double w1 = one->GetGeometry()->Width(), w3 = three->GetGeometry()->Width();
    EXPECT_GT(w1, 3);
    // Three letters may measure between two and four times one letter, which allows for spacing
    // but catches a width that ignores the text length.
    EXPECT_NEAR(w3, 3 * w1, w1);
    // Without a device nothing is measured.
    std::unique_ptr<TOrvikTextElement> unmeasured(Text("H", 10, 20));
    TCheckOrvikTextRectangle none;
    none.SetInput(unmeasured.get());
    none.DoIt();
    // Either an invalid geometry or a zero width passes; what must not appear is a measured width.
    EXPECT_FALSE(unmeasured->GetGeometry()->IsValid() && unmeasured->GetGeometry()->Width() > 0);
}

TEST_F(TextLines, DecoratedNumbersAreSplitIntoTheirParts)
{
    TPolyLineCollection layer;
    TOrvikTextElement* decorated = Text("-12_", 10, 20, 5);
    TOrvikTextElement* letter = Text("A", 10, 50, 5);
    TOrvikTextElement* digits = Text("12a", 10, 70, 5);
    TOrvikTextElement* dash = Text("-", 60, 70, 6);
    TOrvikTextElement* other = Text("-3", 60, 20, 9);  // a kind not treated
    // The collection holds the elements from here on, and the tool may free some of them, so the
    // raw pointers have to be used with care after DoIt.
    for (TOrvikTextElement* t : {decorated, letter, digits, dash, other}) layer.AddElement(t);
    TSeparateNoNumberTexts tool;
    tool.SetDevice(device);
    tool.SetInput(&layer);
    tool.Style = 5;
    tool.AltStyle = 6;
    tool.NStyle = 7;
    tool.NAltStyle = 8;
    tool.LinkDistance = 1;
    tool.DoIt();
    EXPECT_EQ(tool.Error, 0);
    // The changed ones are the decorated number, the single letter and the lone dash; "12a" and
    // the text of kind 9 stay as they were.
    EXPECT_EQ(tool.NModify, 3);
    // The dashes went to Lins; the number stays, 1 m right of the dash.
    TEntity* lins = tool.Lins();
    // Two pieces come from "-12_" and one from the lone dash, in the order of the layer.
    ASSERT_EQ(lins->Count(), 3);
    auto* lead = dynamic_cast<TOrvikTextElement*>(lins->Get(0));
    auto* trail = dynamic_cast<TOrvikTextElement*>(lins->Get(1));
    ASSERT_TRUE(lead && trail);
    EXPECT_EQ(lead->Text(), QStringLiteral("-"));
    EXPECT_EQ(trail->Text(), QStringLiteral("_"));
    EXPECT_EQ(lead->Druh, 5);
    EXPECT_EQ(decorated->Text(), QStringLiteral("12"));
    // LinkDistance is 1, so the parts form a chain: the dash, a gap of 1, the number, a gap of 1,
    // the underscore.
    EXPECT_NEAR(decorated->StartPoint()->GetX(), lead->GetGeometry()->MaxX() + 1, 1e-9);
    EXPECT_NEAR(trail->StartPoint()->GetX(), decorated->GetGeometry()->MaxX() + 1, 1e-9);
    // A single letter takes the letter kind; digits with a letter stay.
    EXPECT_EQ(letter->Druh, 7);
    EXPECT_EQ(letter->Text(), QStringLiteral("A"));
    EXPECT_EQ(digits->Druh, 5);
    EXPECT_EQ(digits->Text(), QStringLiteral("12a"));
    // A lone dash leaves an empty text, which is freed.
    EXPECT_EQ(layer.IndexOf(dash), -1);
    EXPECT_EQ(dynamic_cast<TOrvikTextElement*>(lins->Get(2))->Druh, 6);
    EXPECT_EQ(other->Text(), QStringLiteral("-3"));
    // Five texts went in and the emptied one left.
    EXPECT_EQ(layer.Count(), 4);
    layer.FreeAll();

    // The checks run in a fixed order: no input gives 1, input without a device gives 2, and input
    // that is not an entity gives 3.
    TSeparateNoNumberTexts bad;
    bad.DoIt();
    EXPECT_EQ(bad.Error, 1);
    bad.SetInput(&layer);
    bad.DoIt();
    EXPECT_EQ(bad.Error, 2);
    TOwnerElement notEntity;
    bad.SetInput(&notEntity);
    bad.SetDevice(device);
    bad.DoIt();
    EXPECT_EQ(bad.Error, 3);
}

TEST_F(TextLines, TextsAndSymbolsDrawnIntoSimpleLines)
{
    TPolyLineCollection texts;
    texts.AddElement(Text("HA", 10, 20));
    texts.AddElement(Object(Point(1, 1)));
    TOrvikTextToLines tool;
    tool.SetInput(&texts);
    tool.DoIt();
    EXPECT_EQ(tool.Error, 1);
    tool.SetDevice(device);
    tool.DoIt();
    EXPECT_EQ(tool.Error, 0);
    auto* out = dynamic_cast<TGeometryElementCollection*>(tool.Output());
    ASSERT_TRUE(out);
    EXPECT_GT(out->Count(), 3);
    for (int i = 0; i < out->Count(); ++i) {
        auto* l = dynamic_cast<TOrvikLineElement*>(out->Get(i));
        ASSERT_TRUE(l);
        // Kind 1 and colour 13 come from the tool, as the text itself was made with kind 0 and
        // colour 11.
        EXPECT_EQ(l->Druh, 1);
        EXPECT_EQ(l->Barva, 13);
    }
    // The strokes lie in the text's rectangle, and nothing was drawn on the
    // device itself.
    TGeometry* box = static_cast<TGeometryElement*>(texts.Get(0))->GetGeometry();
    EXPECT_GE(out->MinX(), box->MinX() - 0.5);
    EXPECT_LE(out->MaxX(), box->MaxX() + 0.5);
    EXPECT_GE(out->MinY(), box->MinY() - 0.5);
    EXPECT_LE(out->MaxY(), box->MaxY() + 0.5);
    int painted = 0;
    // Setting the alpha bits first means a pixel counts as painted by its colour alone.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) painted += (image.pixel(x, y) | 0xFF000000) != 0xFFFFFFFF;
    EXPECT_EQ(painted, 0);

    TPolyLineCollection points;
    auto point = [&](double x, double y, qint16 symbol) {
        auto* p = new TOrvikPointElement();
        p->SetGeometry(Point(x, y));
        p->Druh = 3;
        p->Znacka = symbol;
        points.AddElement(p);
    };
    point(50, 50, 1066);  // the square of font 1
    point(20, 20, 999);   // below 1000: nothing
    TOrvikPointToLines lines;
    lines.SetDevice(device);
    lines.SetInput(&points);
    lines.DoIt();
    auto* drawn = dynamic_cast<TEntity*>(lines.Output());
    ASSERT_TRUE(drawn);
    EXPECT_GT(drawn->Count(), 0);
    TOrvikPointToShapes shapes;
    shapes.SetDevice(device);
    shapes.SetInput(&points);
    shapes.CreateGeometryElements = true;
    shapes.DoIt();
    auto* outlines = dynamic_cast<TEntity*>(shapes.Output());
    ASSERT_TRUE(outlines);
    // One outline: the symbol that draws nothing covers nothing.
    ASSERT_EQ(outlines->Count(), 1);
    auto* e = dynamic_cast<TPropertyGeometryElement*>(outlines->Get(0));
    ASSERT_TRUE(e);
    // The name joins the kind and the symbol number of the point, here 3 and 1066.
    EXPECT_EQ(e->GetName(), QStringLiteral("3:1066"));
    auto* area = dynamic_cast<TPolyLineAreaElement*>(e->GetGeometry());
    ASSERT_TRUE(area);
    // With a tolerance of 0 the centre is hit through the inside of the area, not through a nearby
    // edge.
    EXPECT_TRUE(area->IsHitByXY(area->CenterX(), area->CenterY(), 0));
    EXPECT_LT(area->Width(), 30);
    texts.FreeAll();
    points.FreeAll();
}

TEST_F(TextLines, ATextOutlineIsItsParallelogram)
{
    TPolyLineCollection texts;
    TOrvikTextElement* t = Text("HH", 10, 20);
    // The slant keeps the result from being a plain rectangle, so a wrong corner order would show
    // in the area.
    t->Slope = 0.3;
    texts.AddElement(t);
    TOrvikTextToShapes tool;
    tool.SetDevice(device);
    tool.SetInput(&texts);
    tool.DoIt();
    auto* out = dynamic_cast<TEntity*>(tool.Output());
    ASSERT_TRUE(out);
    ASSERT_EQ(out->Count(), 1);
    auto* area = dynamic_cast<TPolyLineAreaElement*>(out->Get(0));
    ASSERT_TRUE(area);
    EXPECT_EQ(area->GetName(), QStringLiteral("HH"));
    // A parallelogram, not a bow tie: its area is its base times its
    // height, as the font gives them.
    TBGIFont* font = tool.BGIF();
    TDoubleCoord lld, ppd, llh, pph;
    // The font still holds the corners of the text it handled last, which is the single text of
    // this test.
    font->OpsanyKosodelnik(lld, ppd, llh, pph);
    const double base = std::hypot(ppd.X - lld.X, ppd.Y - lld.Y);
    // The height is the vertical distance, not the length of the slanted side. Corners joined
    // crosswise would cancel out and give an area near zero.
    const double height = std::abs(llh.Y - lld.Y);
    // This guards the next check, which two zero values would pass.
    EXPECT_GT(base * height, 1);
    EXPECT_NEAR(area->Area(), base * height, 1e-6 * base * height);
    texts.FreeAll();
}

}  // namespace
