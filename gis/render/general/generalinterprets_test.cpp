// The general renderers draw into a 200 x 200 image through a bitmap device
// that also records every text it is asked to write (where, in which font
// and colour); one model unit is one pixel unless a test sets another
// scale (model (x, y) is device (x, 200 - y): the model point (100, 100) is
// the image's centre).
#include "gis/render/general/generalinterprets.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/engine/palette.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/thematicmaps.h"
#include "gis/notes/notes.h"
#include "gis/render/devices/device.h"
#include "gis/render/general/registration.h"
#include "gis/render/textdocument.h"
#include "gis/render/universal.h"
#include "gis/units/userareas.h"
#include "gis/views/symbolz.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace textdoc;

// A snapshot taken at the moment of the call, with font and colour copied by value, so later
// changes to the device do not alter what the tests compare.
struct TWritten {
    QString text;
    double x = 0, y = 0;  // model (TextOut) or device (TextOutDevice) point
    // Says which coordinates x and y are in. Model y grows upwards and device y downwards, so a
    // test must know this before it compares positions.
    bool model = false;
    int pixelSize = 0;
    bool bold = false;
    QString family;
    qint32 color = 0;
};

// A bitmap device that keeps a record of the texts written on it.
class TRecordingDevice : public TBitmapDevice {
public:
    void TextOut(double x, double y, const QString& text) override
    {
        // Recorded before the base class draws, with the model point as the renderer gave it.
        written.push_back(make(text, x, y, true));
        // The flag is up while the base class draws, so if that drawing reaches the virtual
        // TextOutDevice, the same text is not recorded a second time.
        m_inTextOut = true;
        TBitmapDevice::TextOut(x, y, text);
        m_inTextOut = false;
    }
    void TextOutDevice(qint32 x, qint32 y, const QString& text) override
    {
        // A call from inside TextOut is already on record. Only a renderer that writes straight in
        // device pixels adds an entry here.
        if (!m_inTextOut) written.push_back(make(text, x, y, false));
        TBitmapDevice::TextOutDevice(x, y, text);
    }
    std::vector<TWritten> written;

private:
    TWritten make(const QString& text, double x, double y, bool model)
    {
        // The values follow the field order of TWritten, so a field moved or inserted there must
        // be moved or inserted here too. Font and colour are read from the device, so the renderer
        // must have set both before it writes.
        return {text, x, y, model, Font()->pixelSize(), Font()->bold(), Font()->family(), TextColor()};
    }
    bool m_inTextOut = false;
};

// Owns the image and the device for one test. The renderers borrow the device through Walk, and
// the image must outlive the device's use of it.
class GeneralRenderers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests set classes by their registered names, so registration has to come before any
        // renderer is configured. It runs again for each test in the same process and must bear
        // being repeated.
        RegisterGeneralRendererClasses();
        image.fill(Qt::white);
        device = new TRecordingDevice();
        device->SetBitmap(&image);
        device->Page()->SetColor(0xFFFFFF);
        // The default scale of one pixel per model unit. A test that needs paper heights at a real
        // scale calls SetScale again and replaces it.
        SetScale(device->Page()->HRes());
    }
    void TearDown() override
    {
        // The bitmap is a member of the fixture and not the device's own, so it is detached before
        // the device is deleted.
        device->SetBitmap(nullptr);
        delete device;
    }
    // Whatever the scale, the model point (100, 100) stays in the middle, so an element placed
    // there is in view at 1 : 5000 as well.
    void SetScale(double scale) { device->Projection()->ChangeProjection({100, 100}, scale, device->Page()); }
    // A walk from the element as the universal renderer starts one.
    void Walk(TInterpret& renderer, TElement* from)
    {
        // Device first, then the root element, then the walk. Close ends the renderer's hold on
        // the device, so the same renderer can walk again with another element, as several tests
        // do. The element stays the caller's: tests pass stack objects and unique_ptr contents.
        renderer.Reset(device);
        renderer.SetInput(from);
        renderer.DoIt();
        renderer.Close();
    }
    // An element whose properties are its items ("NAME=value").
    static std::unique_ptr<TStringListElement> Record(std::initializer_list<const char*> items)
    {
        auto e = std::make_unique<TStringListElement>();
        for (const char* item : items) e->AddNameIsValue(QString::fromUtf8(item));
        return e;
    }
    int DarkPixels() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 128;
        return n;
    }

    QImage image {200, 200, QImage::Format_RGB32};
    TRecordingDevice* device = nullptr;  // not owned by the renderers: Close lets it go
};

// Makes a renderer ready to label string list elements at their X and Y. The caller owns it and
// may override any setting before the walk.
TGeneralTextInterpret* NewTextRenderer(const char* recipe)
{
    auto* r = new TGeneralTextInterpret();
    // Set as published text, the way a script would do it, so the lookup of the class by name is
    // exercised too.
    SetPublishedPropText(r, QStringLiteral("ProcessClassName"), QStringLiteral("TStringListElement"));
    r->PropText = QString::fromUtf8(recipe);
    r->PropX = QStringLiteral("X");
    r->PropY = QStringLiteral("Y");
    r->ValHeight = 0.004;
    r->ValFont = QStringLiteral("Arial");
    // The low byte is red: 255 is drawn as RGB (255, 0, 0), which the pixel count in the first
    // test relies on.
    r->Color = 255;
    return r;
}

TEST_F(GeneralRenderers, ALabelOfLiteralsAndPropertiesIsCentredOnItsPoint)
{
    std::unique_ptr<TGeneralTextInterpret> r(NewTextRenderer("'Nr.', NUMBER"));
    auto e = Record({"NUMBER=12", "X=50", "Y=60"});
    // The literal gives "Nr." and a blank, the property gives "12" and a blank, so the label ends
    // with a blank.
    EXPECT_EQ(r->LabelOf(e.get()), QStringLiteral("Nr. 12 "));
    Walk(*r, e.get());
    ASSERT_EQ(device->written.size(), 1u);
    const TWritten& w = device->written[0];
    EXPECT_EQ(w.text, QStringLiteral("Nr. 12 "));
    EXPECT_TRUE(w.bold);
    EXPECT_EQ(w.family, QStringLiteral("Arial"));
    EXPECT_EQ(w.color, 255);
    // The trailing blank counts in the width, so the visible text sits slightly left of the exact
    // middle. The width is measured after the walk, so the expectation holds only while the device
    // still has the label's font.
    EXPECT_DOUBLE_EQ(w.x, 50 - device->TextModelWidth(w.text) / 2);
    // The written point is the top left corner of the text. Model y grows upwards, hence half the
    // height is added to reach the top.
    EXPECT_DOUBLE_EQ(w.y, 60 + device->TextModelHeight(w.text) / 2);
    // It was written there (device (50, 140)), in red, and nowhere else.
    int red = 0, redAround = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            // Only pure red counts, so pixels blended with the background at the edges of the
            // letters are left out of both sums.
            if (image.pixel(x, y) != qRgb(255, 0, 0)) continue;
            ++red;
            redAround += std::abs(x - 50) < 40 && std::abs(y - 140) < 15;
        }
    // Without this minimum the next check would also pass on an empty image, as 0 equals 0.
    EXPECT_GT(red, 20);
    EXPECT_EQ(redAround, red);

    // Not centred: at the point itself.
    device->written.clear();
    r->DontCenter = true;
    Walk(*r, e.get());
    ASSERT_EQ(device->written.size(), 1u);
    EXPECT_DOUBLE_EQ(device->written[0].x, 50);
    EXPECT_DOUBLE_EQ(device->written[0].y, 60);
}

TEST_F(GeneralRenderers, LabelRecipes)
{
    auto e = Record({"A=jedna", "B=", "C=tri"});
    // An empty value and an unknown property still add their blank: "x jedna  tri " has two blanks
    // in the middle because B is empty. Blanks around an item are dropped, those inside quotes
    // stay, and an empty recipe gives no piece and so no blank.
    struct Case {
        const char* recipe;
        const char* label;
    } cases[] = {
        {"A", "jedna "},
        {"'x', A, B, C", "x jedna  tri "},
        {"'it''s'", "it's "},
        {"  'a b'  ,C", "a b tri "},
        {"NEEXISTUJE", " "},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TGeneralTextInterpret> r(NewTextRenderer(c.recipe));
        EXPECT_EQ(r->LabelOf(e.get()), QString::fromUtf8(c.label)) << c.recipe;
    }
}

TEST_F(GeneralRenderers, AMultiPartAreaIsLabelledAtEveryPart)
{
    std::unique_ptr<TGeneralTextInterpret> r(NewTextRenderer("NAME"));
    SetPublishedPropText(r.get(), QStringLiteral("ProcessClassName"), QStringLiteral("TGeometryElement"));
    // Without centring the written points are the reference points themselves, so they can be
    // compared with the table directly.
    r->DontCenter = true;
    TGeometryElement element;
    element.SetName(QStringLiteral("plocha"));
    auto* multi = new TMultiAreaElement();
    const double parts[3][2] = {{20, 20}, {100, 100}, {150, 40}};
    for (const auto& p : parts) {
        auto* a = new TAreaElement();
        // A square of 10 by 10 units around the point, closed by repeating its first corner.
        a->SetCoords({{p[0] - 5, p[1] - 5}, {p[0] + 5, p[1] - 5}, {p[0] + 5, p[1] + 5}, {p[0] - 5, p[1] + 5},
            {p[0] - 5, p[1] - 5}});
        a->RecalculateRect();
        // The label goes to this reference point. PropX and PropY are still set on the renderer,
        // but the element has no such properties: the parts of the area decide the places.
        a->SetAbsRefX(p[0]);
        a->SetAbsRefY(p[1]);
        multi->AddElement(a);
    }
    // The common extent derives from the parts, so it is computed once all three are in.
    multi->RecalculateRect();
    element.SetGeometry(multi);
    Walk(*r, &element);
    ASSERT_EQ(device->written.size(), 3u);
    // The labels come in the order in which the parts were added.
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(device->written[i].x, parts[i][0]) << i;
        EXPECT_DOUBLE_EQ(device->written[i].y, parts[i][1]) << i;
        EXPECT_EQ(device->written[i].text, QStringLiteral("plocha "));
    }
}

TEST_F(GeneralRenderers, TextHeightsAreLengthsOnPaperAtTheScaleOrTheVirtualScale)
{
    SetScale(5000);
    TPageProjection* projection = device->Projection();
    // The two scales differ on purpose, so a mix-up shows: 0.003 m is 0.003 * 5000 = 15 model
    // units at the scale and 0.003 * 1000 = 3 at the virtual one.
    projection->SetVirtualScale(1000);
    EXPECT_DOUBLE_EQ(ModelTextHeight(projection, 0.003, true), 15);
    EXPECT_DOUBLE_EQ(ModelTextHeight(projection, 0.003, false), 3);

    std::unique_ptr<TGeneralTextInterpret> r(NewTextRenderer("A"));
    r->ValHeight = 0.003;
    r->AbsSize = true;
    auto e = Record({"A=x", "X=100", "Y=100"});
    Walk(*r, e.get());
    ASSERT_EQ(device->written.size(), 1u);
    EXPECT_EQ(device->written[0].pixelSize, projection->GetPageLengthVert1(15));
    // Rules out that both sides of the check above are merely the smallest font size.
    EXPECT_GT(device->written[0].pixelSize, 5);

    // The element's own height, when the renderer names its property.
    device->written.clear();
    // The named property wins over ValHeight: 0.006 * 5000 = 30 model units instead of 15.
    r->PropHeight = QStringLiteral("H");
    auto own = Record({"A=x", "X=100", "Y=100", "H=0.006"});
    Walk(*r, own.get());
    ASSERT_EQ(device->written.size(), 1u);
    EXPECT_EQ(device->written[0].pixelSize, projection->GetPageLengthVert1(30));
}

TEST_F(GeneralRenderers, AnElementWithUnusableValuesGoesUnlabelledAndTheNextIsLabelled)
{
    std::unique_ptr<TGeneralTextInterpret> r(NewTextRenderer("A"));
    r->PropHeight = QStringLiteral("H");
    r->PropColor = QStringLiteral("C");
    // Lets the walk enter the container below. The container itself is not of the processed class
    // and gets no label.
    SetPublishedPropText(r.get(), QStringLiteral("InsideClassName"), QStringLiteral("TEntity"));
    TEntity all;
    // Each of the first five rows has a single unusable value. The good one comes last, so its
    // label proves that the walk went on after every failure. A row needs all five items, as a
    // shorter one would be filled up with null pointers.
    const char* bad[][5] = {
        {"A=nula", "X=10", "Y=10", "H=0", "C=1"},       // no height
        {"A=minus", "X=10", "Y=10", "H=-1", "C=1"},     // negative height
        {"A=text", "X=10", "Y=10", "H=vysoko", "C=1"},  // height no number
        {"A=barva", "X=10", "Y=10", "H=0.004", "C=modra"},
        {"A=misto", "X=deset", "Y=10", "H=0.004", "C=1"},
        {"A=dobre", "X=10", "Y=10", "H=0.004", "C=255"},
    };
    for (const auto& items : bad) {
        auto* e = new TStringListElement();
        for (const char* item : items) e->AddNameIsValue(QString::fromUtf8(item));
        all.AddElement(e);
    }
    Walk(*r, &all);
    ASSERT_EQ(device->written.size(), 1u);
    EXPECT_EQ(device->written[0].text, QStringLiteral("dobre "));
    EXPECT_EQ(device->written[0].color, 255);
}

TEST_F(GeneralRenderers, OnlyTheConfiguredClassesAreDrawnAndEntered)
{
    // No inside class is set here, so the renderer enters nothing until the name is given below.
    std::unique_ptr<TGeneralTextInterpret> r(NewTextRenderer("A"));
    auto e = Record({"A=x", "X=1", "Y=1"});
    TOwnerEntity outer;
    EXPECT_TRUE(r->IsItsClass(e.get()));
    EXPECT_FALSE(r->IsItsClass(&outer));
    EXPECT_FALSE(r->QGoInside(&outer));
    // The odd case is deliberate: the lookup ignores it, and reading the property back gives the
    // registered spelling.
    SetPublishedPropText(r.get(), QStringLiteral("InsideClassName"), QStringLiteral("towNerEntity"));
    EXPECT_EQ(
        GetPublishedPropText(r.get(), QStringLiteral("InsideClassName")), QStringLiteral("TOwnerEntity"));
    EXPECT_TRUE(r->QGoInside(&outer));
    // An unknown name clears the class set before; it does not leave the old one in force.
    SetPublishedPropText(r.get(), QStringLiteral("InsideClassName"), QStringLiteral("TNicTakovehoNeni"));
    EXPECT_EQ(r->InsideClass(), nullptr);
    EXPECT_EQ(GetPublishedPropText(r.get(), QStringLiteral("InsideClassName")), QString());
    EXPECT_FALSE(r->QGoInside(&outer));

    // Not on a canvas: nothing is written, nothing fails.
    TDevice plain;
    r->Reset(&plain);
    r->SetInput(e.get());
    r->DoIt();
    r->Close();
    EXPECT_TRUE(device->written.empty());
}

TEST_F(GeneralRenderers, AScriptFileConfiguresTheRenderer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("popisky.oil"));
    {
        // The inner scope closes the file, which flushes its buffer, before the renderer reads the
        // script.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each line assigns a published property from quoted text, which is converted to the
        // property's type: "0.005" becomes a double and "65280" an integer. The recipe's own
        // literals use single quotes and so fit inside.
        f.write("ProcessClassName = \"TStringListElement\"\n"
                "PropText = \"'Plocha', A\"\n"
                "ValHeight = \"0.005\"\n"
                "Color = \"65280\"\n");
    }
    TGeneralTextInterpret r;
    // Setting the name runs the script at once, so the properties have their new values as soon as
    // this returns.
    SetPublishedPropText(&r, QStringLiteral("FileName"), script);
    EXPECT_EQ(r.ProcessClassName(), QStringLiteral("TStringListElement"));
    EXPECT_EQ(r.PropText, QStringLiteral("'Plocha', A"));
    EXPECT_DOUBLE_EQ(r.ValHeight, 0.005);
    EXPECT_EQ(r.Color, 65280);
    EXPECT_EQ(GetPublishedPropText(&r, QStringLiteral("FileName")), QString());
    // The interpreter of the run is gone; the renderer's own is made when
    // asked for.
    EXPECT_EQ(r.Count(), 0);
    EXPECT_NE(r.CommandLine(), nullptr);
    EXPECT_EQ(r.CommandLine(), r.CommandLine());
    EXPECT_EQ(r.Count(), 1);
}

TEST_F(GeneralRenderers, APaletteAndABlockReplaceTheirFormerOnes)
{
    TGeneralColorInterpret c;
    auto* first = new TColorPalette();
    EXPECT_TRUE(SetPublishedObjectProp(&c, QStringLiteral("Palette"), first));
    auto* second = new TColorPalette();
    c.SetPalette(second);
    EXPECT_EQ(c.Palette(), second);
    // One child shows that the first palette is gone and did not stay beside the second.
    EXPECT_EQ(c.Count(), 1);

    TGeneralFormatedTextBlockInterpret b;
    TFormatedTextBlock* made = b.TextBlock();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(b.TextBlock(), made);
    auto* given = new TFormatedTextBlock();
    // The block made on first read is freed here, so the pointer made must not be used any more.
    EXPECT_TRUE(SetPublishedObjectProp(&b, QStringLiteral("TextBlock"), given));
    EXPECT_EQ(b.TextBlock(), given);
    EXPECT_EQ(b.Count(), 1);
}

// A block of two lines: "A:" and the variable NUMBER, then a line of two
// formatted texts with no text of its own.
TFormatedTextBlock* NewBlock(bool pixels)
{
    // The caller hands the block to SetTextBlock, which makes it the renderer's child.
    auto* block = new TFormatedTextBlock();
    block->SetNewStyle(true);
    TParagraphStyle* style = block->ParagraphStyle();
    style->FontName = QStringLiteral("Arial");
    style->TextColor = 0xFF0000;
    // The style carries either pixel sizes or paper heights in metres, and this decides how the
    // renderer places the block: in device pixels, or in model units through the projection.
    if (pixels) {
        style->TextSize = 12;
        style->LineSize = 20;
    } else {
        style->TextHeight = 0.002;
        style->LineHeight = 0.004;
    }
    TParagraph* first = block->SetNextParagraphName(QStringLiteral("prvni"));
    first->Text = QStringLiteral("A:");
    auto* variable = new TVariableText();
    // The name of a variable text is the name of the element property whose value fills it.
    variable->SetName(QStringLiteral("NUMBER"));
    first->SetNextText(variable);
    TParagraph* second = block->SetNextParagraphName(QStringLiteral("druhy"));
    second->SetNextTextName(QStringLiteral("x"))->Text = QStringLiteral("x");
    second->SetNextTextName(QStringLiteral("y"))->Text = QStringLiteral("y");
    return block;
}

TEST_F(GeneralRenderers, ABlockInPixelsIsWrittenLineByLineWithItsVariableTextsFilled)
{
    TGeneralFormatedTextBlockInterpret r;
    SetPublishedPropText(&r, QStringLiteral("ProcessClassName"), QStringLiteral("TStringListElement"));
    r.SetTextBlock(NewBlock(true));
    // With no PropX or PropY named, a block in pixels takes these as device coordinates. They are
    // whole pixels when written: 10.4 gives 10.
    r.ValX = 10.4;
    r.ValY = 15;
    auto e = Record({"NUMBER=12"});
    Walk(r, e.get());
    // Two texts for the first line and two for the second. The second paragraph has no text of its
    // own and adds no empty write.
    ASSERT_EQ(device->written.size(), 4u);
    const std::vector<TWritten>& w = device->written;
    EXPECT_EQ(w[0].text, QStringLiteral("A:"));
    EXPECT_EQ(w[1].text, QStringLiteral("12"));
    EXPECT_EQ(w[2].text, QStringLiteral("x"));
    EXPECT_EQ(w[3].text, QStringLiteral("y"));
    for (const TWritten& t : w) {
        EXPECT_FALSE(t.model);
        EXPECT_EQ(t.pixelSize, 12);
        EXPECT_EQ(t.color, 0xFF0000);
    }
    EXPECT_EQ(w[0].x, 10);
    EXPECT_EQ(w[0].y, 15);
    // Each text starts where the one before it ended.
    EXPECT_EQ(w[1].x, 10 + device->TextWidth(QStringLiteral("A:")));
    EXPECT_EQ(w[1].y, 15);
    // The second line starts again at the start, one line step down.
    EXPECT_EQ(w[2].x, 10);
    // The line size is 20 pixels: 15 + 20 = 35, counted downwards.
    EXPECT_EQ(w[2].y, 35);
    EXPECT_EQ(w[3].x, 10 + device->TextWidth(QStringLiteral("x")));
    // The variable text keeps the value it was given.
    auto* first = dynamic_cast<TParagraph*>(r.TextBlock()->FindElementName(QStringLiteral("prvni")));
    // The renderer fills the block itself and not a copy, so "12" remains until another element
    // overwrites it, as NUMBER=3 does in the next walk.
    EXPECT_EQ(dynamic_cast<TFormatedText*>(first->Get(0))->Text, QStringLiteral("12"));

    // At the element's own model point, given by its properties.
    device->written.clear();
    // Coordinates read from properties are model coordinates and go through the projection, unlike
    // the pixels in ValX and ValY above.
    r.PropX = QStringLiteral("X");
    r.PropY = QStringLiteral("Y");
    auto placed = Record({"NUMBER=3", "X=50", "Y=150"});
    Walk(r, placed.get());
    ASSERT_EQ(device->written.size(), 4u);
    EXPECT_EQ(device->written[0].x, device->Projection()->GetPageX(50));
    EXPECT_EQ(device->written[0].y, device->Projection()->GetPageY(150));

    // No pixel size: nothing.
    device->written.clear();
    r.TextBlock()->ParagraphStyle()->TextSize = 0;
    Walk(r, e.get());
    EXPECT_TRUE(device->written.empty());
}

TEST_F(GeneralRenderers, ABlockOnPaperStartsAtThePagesCornerAndStepsByItsLineHeight)
{
    SetScale(5000);
    // Both scales are 5000, so the expected sizes do not depend on AbsSize.
    device->Projection()->SetVirtualScale(5000);
    TGeneralFormatedTextBlockInterpret r;
    SetPublishedPropText(&r, QStringLiteral("ProcessClassName"), QStringLiteral("TStringListElement"));
    r.SetTextBlock(NewBlock(false));
    auto e = Record({"NUMBER=7"});
    Walk(r, e.get());
    ASSERT_EQ(device->written.size(), 4u);
    TPageProjection* p = device->Projection();
    const TRect page = device->Page()->Rect();
    const std::vector<TWritten>& w = device->written;
    EXPECT_TRUE(w[0].model);
    // No place is given at all, and the block then starts at the top left corner of the page,
    // converted to model units.
    EXPECT_DOUBLE_EQ(w[0].x, p->GetModelX(page.Left));
    EXPECT_DOUBLE_EQ(w[0].y, p->GetModelY(page.Top));
    // The text height of 0.002 m is 0.002 * 5000 = 10 model units.
    EXPECT_EQ(w[0].pixelSize, std::max(1, p->GetPageLengthVert1(10)));
    // 0.004 m of paper at 1 : 5000 is 20 model units.
    EXPECT_DOUBLE_EQ(w[2].y, w[0].y - 20);
    EXPECT_DOUBLE_EQ(w[1].x, w[0].x + device->TextModelWidth(QStringLiteral("A:")));
}

TEST(NumberPatterns, DecimalsGroupsAndLiterals)
{
    // The separator follows the locale, so the expected texts are put together with it and not
    // written with a fixed point.
    const QString d = DecimalSeparator();
    // Edge cases of the format: "#.##" has no zero before its point, so 0.5 shows no integer
    // digit; -0.2 rounded to "0" loses its minus sign; a format without digits comes back
    // unchanged and the value is not shown.
    struct Case {
        const char* format;
        double value;
        QString text;
    } cases[] = {
        {"0.00", 12.345, "12" + d + "35"},
        {"0.00", 3, "3" + d + "00"},
        {"0", 2.6, "3"},
        {"0.##", 2.5, "2" + d + "5"},
        {"0.##", 2, "2"},
        {"#.##", 0.5, d + "5"},
        {"000", 7, "007"},
        {"0.0 ha", 1.26, "1" + d + "3 ha"},
        {"0.00", -1.5, "-1" + d + "50"},
        {"0", -0.2, "0"},
        {"bez cisel", 4, "bez cisel"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumberByPattern(QString::fromLatin1(c.format), c.value), c.text) << c.format;
    const QString grouped = FormatNumberByPattern(QStringLiteral("#,##0"), 1234567);
    EXPECT_EQ(QString(grouped).remove(QLocale().groupSeparator()), QStringLiteral("1234567"));
    // Seven digits form the groups 1, 234 and 567, hence two separators. Their size is asked for,
    // as it too depends on the locale.
    EXPECT_EQ(grouped.size(), 7 + 2 * QLocale().groupSeparator().size());
}

// The user layers of the actual thematic map: a map "Hlavni" with an area
// layer ARE_Les, a note layer NOT_Poznamky, a line layer of another name and
// an area layer switched off; their records in "USERLAYERS".
class VirtualAttributes : public GeneralRenderers {
protected:
    void SetUp() override
    {
        // The base fixture comes first, as it registers the classes and makes the device.
        GeneralRenderers::SetUp();
        world = new TWorld();
        // The renderer gets no input element and finds its maps and records through this global
        // world, which must be set before it runs.
        SetWorld(world);
        TEntity* model = world->ObjectModel();
        auto* maps = new TThematicMaps();
        maps->SetName(QStringLiteral("MAPS"));
        maps->MapName = QStringLiteral("Hlavni");
        model->AddElement(maps);
        map = maps->NewMap(QStringLiteral("Hlavni"));
        auto* users = new TOwnerEntity();
        users->SetName(QStringLiteral("USERLAYERS"));
        model->AddElement(users);
        // A record goes with a map layer through its name and kind: "Les" with the options "ARE"
        // serves the layer ARE_Les, while a NOT_ layer uses the options named "NOTE".
        areaOptions = AddRecord(users, QStringLiteral("Les"), QStringLiteral("ARE"));
        noteOptions = AddRecord(users, QStringLiteral("Poznamky"), QStringLiteral("NOTE"));
        AddRecord(users, QStringLiteral("Vypnuta"), QStringLiteral("ARE"));
    }
    void TearDown() override
    {
        // The global pointer is cleared before the world is deleted, so nothing can reach a freed
        // world through it.
        SetWorld(nullptr);
        delete world;
        GeneralRenderers::TearDown();
    }
    static TKavra01LayerOptionsInfo* AddRecord(TEntity* users, const QString& name, const QString& kind)
    {
        auto* record = new TKavra01UserLayerInfo();
        record->SetName(name);
        users->AddElement(record);
        auto* options = new TKavra01LayerOptionsInfo();
        options->SetName(kind);
        record->AddElement(options);
        // Returned so that a test can fill in the label template. The options belong to the
        // record, and with it to the world.
        return options;
    }
    // A layer of the map holding one data entity; its elements go there.
    TEntity* AddLayer(const QString& name, bool off = false)
    {
        auto* layer = new TInterpretLayer();
        layer->SetName(name);
        layer->SetSwitchedOff(off);
        map->AddElement(layer);
        auto* data = new TOwnerEntity();
        layer->AddElement(data);
        return data;
    }
    static TDynamicProperties* NewProperties(
        std::initializer_list<std::pair<const char*, TTypeElement*>> values)
    {
        auto* props = new TDynamicProperties();
        for (const auto& [name, value] : values) {
            // The values arrive unnamed from Text and Number and get their property name here.
            value->SetName(QString::fromLatin1(name));
            props->AddElement(value);
        }
        return props;
    }
    static TTypeElement* Text(const char* v)
    {
        auto* e = new TStringElement();
        e->SetAsString(QString::fromUtf8(v));
        return e;
    }
    static TTypeElement* Number(double v)
    {
        auto* e = new TFloatElement();
        e->SetAsFloat(v);
        return e;
    }
    static Tgis_UserAreaElement* NewArea(double x, double y, TDynamicProperties* props)
    {
        auto* area = new Tgis_UserAreaElement();
        auto* shape = new TAreaElement();
        shape->SetCoords({{x - 5, y - 5}, {x + 5, y - 5}, {x + 5, y + 5}, {x - 5, y + 5}, {x - 5, y - 5}});
        shape->RecalculateRect();
        shape->SetAbsRefX(x);
        shape->SetAbsRefY(y);
        area->SetGeometry(shape);
        // Without a property set the area is still labelled, with a line of dashes, which differs
        // from having a set that lacks one property.
        if (props) area->SetProperties(props);
        return area;
    }
    // Runs a fresh renderer and returns all that the device has on record. The record adds up over
    // calls, so a test clears it before it calls this again.
    std::vector<TWritten> Lines()
    {
        TVirtualAtributesTextInterpret r;
        r.ValHeight = 0.004;
        r.ValFont = QStringLiteral("Arial");
        r.Color = 0xFF;
        r.Reset(device);
        r.DoIt();
        r.Close();
        return device->written;
    }

    TWorld* world = nullptr;
    TThematicMap* map = nullptr;
    TKavra01LayerOptionsInfo* areaOptions = nullptr;
    TKavra01LayerOptionsInfo* noteOptions = nullptr;
};

TEST_F(VirtualAttributes, AnAreaLayersTemplateMakesCentredLinesOfItsElementsProperties)
{
    // A dollar sign starts a property name, and the backslash (doubled only for C++) separates the
    // lines, giving three here. The name $area finds AREA in spite of its case.
    areaOptions->MapText = QStringLiteral("$NAME\\$area\\$KOD");
    // The part after the bar is the number format: 12.345 with "0.00" is shown with the decimals
    // 35. KOD is declared here but the element lacks it, which gives the question mark.
    areaOptions->MapProps = QStringLiteral("NAME, AREA|0.00, KOD");
    // The lower case prefix is deliberate: the layer is still matched with its record.
    TEntity* data = AddLayer(QStringLiteral("are_Les"));
    data->AddElement(
        NewArea(100, 100, NewProperties({{"NAME", Text("Bukovina")}, {"AREA", Number(12.345)}})));
    data->AddElement(NewArea(1000, 1000, NewProperties({{"NAME", Text("Mimo")}})));  // out of view
    data->AddElement(NewArea(60, 60, nullptr));                                      // no property set
    TEntity* off = AddLayer(QStringLiteral("ARE_Vypnuta"), true);
    off->AddElement(NewArea(100, 100, NewProperties({{"NAME", Text("Vypnuto")}})));
    // In view and switched on, but the name has no prefix of a user layer. If it were labelled, a
    // fifth text would appear.
    AddLayer(QStringLiteral("CESTY"))->AddElement(NewArea(100, 100, nullptr));

    const std::vector<TWritten> w = Lines();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0].text, QStringLiteral("Bukovina"));
    EXPECT_EQ(w[1].text, QStringLiteral("12") + DecimalSeparator() + QStringLiteral("35"));
    EXPECT_EQ(w[2].text, QStringLiteral("?"));  // KOD: no such property
    EXPECT_EQ(w[3].text, QStringLiteral("- - -"));
    // Centred on the anchor: the block of three lines vertically, each line
    // horizontally.
    const TPoint anchor = device->Projection()->GetPagePoint(100, 100);
    qint32 total = 0;
    for (int i = 0; i < 3; ++i) total += device->TextHeight(w[i].text);
    // The total is halved once, in whole pixels. Halving each line would differ: three lines of 15
    // give 45 / 2 = 22, but 3 * 7 = 21.
    EXPECT_EQ(w[0].y, anchor.Y - total / 2);
    EXPECT_EQ(w[1].y, w[0].y + device->TextHeight(w[0].text));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w[i].x, anchor.X - device->TextWidth(w[i].text) / 2) << i;
    EXPECT_EQ(w[0].color, 0xFF);
    EXPECT_TRUE(w[0].bold);
}

TEST_F(VirtualAttributes, NotesStartBelowTheirPointWithTheirOwnTextFirst)
{
    noteOptions->MapText = QStringLiteral("$STAV");
    noteOptions->MapProps = QStringLiteral("STAV");
    TEntity* data = AddLayer(QStringLiteral("NOT_Poznamky"));
    auto* note = new Tgis_Note();
    // The rectangle has no size, so the note is just the point (80, 120).
    note->SetByDoubleRect({80, 120, 80, 120});
    note->Text = QStringLiteral("Vývrat");
    // The property exists but is empty, which gives a dash; a property that is not there gives a
    // question mark.
    note->SetProperties(NewProperties({{"STAV", Text("")}}));
    data->AddElement(note);

    const std::vector<TWritten> w = Lines();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].text, QStringLiteral("Vývrat"));
    EXPECT_EQ(w[1].text, QStringLiteral("-"));  // an empty value
    // No symbol set: the lines start 5 pixels below the point.
    const TPoint anchor = device->Projection()->GetPagePoint(80, 120);
    EXPECT_EQ(w[0].y, anchor.Y + 5);

    // With the bitmap symbols: below the hot spot of the note's symbol, or
    // of the layer's when the note has none.
    auto* symbols = new TKavra_SymbolZ();
    symbols->SetName(QStringLiteral("SymbolZ"));
    // The two symbols have different hot spots, so the start of the lines tells which symbol was
    // used.
    for (const auto& [code, y] : {std::pair {4, 12}, std::pair {9, 30}}) {
        auto* symbol = new TKavra_BMSymbol();
        symbol->code = code;
        symbol->Y = y;
        symbols->AddElement(symbol);
    }
    world->ObjectModel()->AddElement(symbols);
    // The note has no symbol yet, so the layer's code counts: the lines start 30 + 5 pixels below
    // the point.
    noteOptions->IcoCode = 9;
    device->written.clear();
    EXPECT_EQ(Lines()[0].y, anchor.Y + 30 + 5);
    // The note's own symbol goes before the layer's: 12 + 5 pixels.
    note->Symbol = 4;
    device->written.clear();
    EXPECT_EQ(Lines()[0].y, anchor.Y + 12 + 5);
    // The layer's code 9 is still set but does not step in for an unknown code; the lines start 5
    // pixels below the point, as with no symbols.
    note->Symbol = 77;  // no such symbol
    device->written.clear();
    EXPECT_EQ(Lines()[0].y, anchor.Y + 5);
}

TEST_F(VirtualAttributes, WhatIsMissingDrawsNothing)
{
    TEntity* data = AddLayer(QStringLiteral("ARE_Les"));
    data->AddElement(NewArea(100, 100, NewProperties({{"NAME", Text("Bukovina")}})));
    // No template: nothing for the layer.
    EXPECT_TRUE(Lines().empty());
    // A template without property definitions says so.
    areaOptions->MapText = QStringLiteral("$NAME");
    // The message is drawn in place of the label, so a template without definitions shows up on
    // the map.
    EXPECT_EQ(Lines().front().text, QStringLiteral("Props definition missing!"));
    device->written.clear();
    // Another actual map: nothing.
    dynamic_cast<TThematicMaps*>(world->ObjectModel()->FindElementName(QStringLiteral("MAPS")))->MapName
        = QStringLiteral("Jina");
    // The template is still set and the record was just cleared, so the silence comes from the map
    // name alone: no map is called "Jina".
    EXPECT_TRUE(Lines().empty());
}

}  // namespace
