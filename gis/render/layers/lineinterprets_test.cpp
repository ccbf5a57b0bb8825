// The line, node and selection renderers draw into a 100 x 100 image on
// which one model metre is one pixel (model (x, y) is device (x, 100 - y)):
// the pixels they paint, the texts and colours they give the device, and
// the XOR highlight that a second drawing takes away.
#include "gis/render/layers/lineinterprets.h"

#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/render/devices/device.h"
#include "gis/render/layers/registration.h"
#include "gis/topology/nodes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

namespace {

constexpr int kSize = 100;
// Fully opaque, as At() returns its pixels; a colour compared with At() needs an alpha of FF.
constexpr QRgb kWhite = 0xFFFFFFFF;

// A white image with a device drawing into it, fresh for each test. A renderer must be closed
// before its canvas goes, because the canvas deletes the device itself.
struct TestCanvas {
    QImage image {kSize, kSize, QImage::Format_RGB32};
    TBitmapDevice* device = nullptr;  // owned by the renderer while attached

    TestCanvas()
    {
        // Run by each canvas, so registration has to bear being repeated.
        RegisterLayerRendererClasses();
        // A new QImage holds undefined pixels. White also gives the XOR tests a known start: FF
        // XOR C0 is 3F.
        image.fill(Qt::white);
        device = new TBitmapDevice();
        device->SetBitmap(&image);
        device->Page()->SetColor(0xFFFFFF);
        // Centres the view on model (50, 50). Passing the page's own HRes gives one metre a pixel;
        // twice that value, as in MarkSizesFollowTheDevice, gives two.
        device->Projection()->ChangeProjection({50, 50}, device->Page()->HRes(), device->Page());
    }
    ~TestCanvas()
    {
        // The image is a member and is destroyed after this body, so it still exists while the
        // device lets go of it.
        device->SetBitmap(nullptr);
        delete device;
    }
    // Takes device coordinates, with y growing downwards: model (50, 20) is read as At(50, 80).
    // The alpha byte is forced to FF so that it plays no part in comparisons.
    QRgb At(int x, int y) const { return image.pixel(x, y) | 0xFF000000; }
    // The box around the pixels of that colour within the region.
    QRect BoxOf(QRgb color, QRect region) const
    {
        // Starts as a null rectangle, which a union ignores. If no pixel matches it stays so, and
        // the tests compare with QRect() to say that the colour is absent.
        QRect box;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                if (At(x, y) == (color | 0xFF000000)) box |= QRect(x, y, 1, 1);
        return box;
    }
    // Compares raw pixels over the whole canvas, so the earlier image must be of the same size.
    int Changed(const QImage& before) const
    {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) n += image.pixel(x, y) != before.pixel(x, y);
        return n;
    }
};

// Runs the renderer on the element as a walk would: reset on the device,
// asked whether to process, processed, closed. The map window hands the
// selection renderer its element without asking for the class.
bool Render(TInterpret& renderer, TDevice* device, TElement* element, bool askClass = true)
{
    renderer.Reset(device);
    // A refused class ends the question before QProcessBefore is asked. The result tells whether
    // Process was called, not whether anything was painted: a line of one vertex gives true and
    // leaves the image white.
    const bool processed = (!askClass || renderer.IsItsClass(element)) && renderer.QProcessBefore(element);
    if (processed) renderer.Process(element);
    // Detaches the device, which still belongs to the test: TestCanvas deletes its own and a
    // TNodeLog lives on the stack.
    renderer.Close();
    return processed;
}

// Works for a type with a default constructor, AddXY and RecalculateRect. It does not close a
// ring, so an area has to repeat its first point.
template <class T> std::unique_ptr<T> Shape(std::initializer_list<TDoubleCoord> points)
{
    auto shape = std::make_unique<T>();
    for (const TDoubleCoord& p : points) shape->AddXY(p.X, p.Y);
    // The visibility test reads the stored rectangle, which has to match the points just added.
    shape->RecalculateRect();
    return shape;
}

// The caller takes over the bare pointer, by a unique_ptr or by handing it to a parent as a hole
// or a part.
TAreaElement* NewBox(double x0, double y0, double x1, double y1)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
    a->RecalculateRect();
    return a;
}

// A device that keeps what the node renderers hand it.
class TNodeLog : public TDevice {
public:
    QPen* Pen() override { return &pen; }
    // DrawNode copies this font, changes the size and returns it through SetFont; with null here
    // it would leave the size alone.
    QFont* Font() override { return &font; }
    void SetPen(const QPen& p) override { pen = p; }
    void SetFont(const QFont& f) override { font = f; }
    void SetTextColor(qint32 c) override { textColor = c; }
    // Pen and font size are copied at the moment of writing, so the checks see what was in force
    // for the text.
    void TextOut(double x, double y, const QString& t) override
    {
        text = t;
        textAt = {x, y};
        textPen = pen;
        textSize = font.pointSize();
    }
    QPen pen;
    QPen textPen;
    QFont font;
    // No colour used here is negative, so a renderer that never sets the text colour is noticed.
    qint32 textColor = -1;
    QString text;
    TDoubleCoord textAt;
    int textSize = 0;
};

// ---------------------------------------------------------------- lines

TEST(PolyLineElementInterpret, DrawsTheLineInItsColour)
{
    TestCanvas c;
    TPolyLineElementInterpret r;
    r.SetColor(0xFF0000);  // blue
    // On the image the line runs right from (20, 50) to (50, 50) and then down to (50, 80), since
    // model y = 20 is device y = 80.
    auto line = Shape<TPolyLineElement>({{20, 50}, {50, 50}, {50, 20}});
    ASSERT_TRUE(Render(r, c.device, line.get()));
    EXPECT_EQ(c.At(20, 50), qRgb(0, 0, 255));
    EXPECT_EQ(c.At(35, 50), qRgb(0, 0, 255));
    EXPECT_EQ(c.At(50, 65), qRgb(0, 0, 255));
    EXPECT_EQ(c.At(50, 80), kWhite) << "a thin line leaves out its end pixel";
    EXPECT_EQ(c.At(35, 51), kWhite) << "one pixel wide";
    EXPECT_EQ(c.BoxOf(qRgb(255, 0, 0), c.image.rect()), QRect()) << "no vertex marks unless asked";
}

TEST(PolyLineElementInterpret, MarksVerticesWithTheFirstHalfAsLargeAgain)
{
    TestCanvas c;
    TPolyLineElementInterpret r;
    r.SetLinePoints(true);
    auto line = Shape<TPolyLineElement>({{20, 50}, {50, 50}, {50, 20}});
    Render(r, c.device, line.get());
    const QRgb red = qRgb(255, 0, 0);
    // Each region holds one square: this one ends at x = 34 and the next begins at x = 40.
    const QRect first = c.BoxOf(red, {5, 35, 30, 30});
    const QRect second = c.BoxOf(red, {40, 40, 20, 20});
    const QRect third = c.BoxOf(red, {40, 70, 20, 20});
    // A half-side of 3 around 50 starts at 47 and is 6 pixels across, 47 to 52.
    EXPECT_EQ(second, QRect(47, 47, 6, 6));
    EXPECT_EQ(third.size(), second.size());
    // The box covers x from 16 to 23, and QRect halves the sum in integers: (16 + 23) / 2 gives 19
    // although the vertex is at 20. In y, 46 to 53 gives 49.
    EXPECT_EQ(first.center(), QPoint(19, 49));
    // Half-sides of 4.5 and 3 model metres become 8 and 6 pixels across.
    EXPECT_EQ(first.size(), QSize(8, 8));
    EXPECT_EQ(c.At(47, 50), red) << "the squares are drawn over the line";
    EXPECT_EQ(c.At(35, 50), qRgb(0, 0, 0)) << "black, the colour 0";
}

TEST(PolyLineElementInterpret, WhatItLeavesAlone)
{
    // Elements come from functions, so each case builds its own just before it is drawn.
    const struct {
        const char* name;
        std::function<std::unique_ptr<TElement>()> make;
        bool processed;
    } cases[] = {
        {"a line of one vertex",
            [] {
                // Inside the view, hence processed, but Process stops below two vertices.
                return Shape<TPolyLineElement>({{20, 20}});
            },
            true},
        {"a line without vertices", [] { return std::make_unique<TPolyLineElement>(); }, false},
        {"a line outside the view",
            [] {
                // Its smallest x, 120, lies beyond the right edge of the view at 100.
                return Shape<TPolyLineElement>({{120, 20}, {150, 30}});
            },
            false},
        {"an area",
            [] {
                return Shape<TAreaElement>({{10, 10}, {30, 10}, {30, 30}, {10, 10}});
            },
            false},
        {"a point", [] { return std::make_unique<TPointElement>(); }, false},
    };
    for (const auto& tc : cases) {
        TestCanvas c;
        TPolyLineElementInterpret r;
        // Switched on so that stray vertex marks would show up as well as a stray line.
        r.SetLinePoints(true);
        auto element = tc.make();
        EXPECT_EQ(Render(r, c.device, element.get()), tc.processed) << tc.name;
        // Black is the renderer's default colour 0 and red that of the vertex marks; with neither
        // found, nothing was painted.
        EXPECT_EQ(c.BoxOf(qRgb(0, 0, 0), c.image.rect()), QRect()) << tc.name;
        EXPECT_EQ(c.BoxOf(qRgb(255, 0, 0), c.image.rect()), QRect()) << tc.name;
        EXPECT_FALSE(r.QGoInside(element.get())) << tc.name;
    }
}

TEST(PolyLineElementInterpret, PublishesColourAndLinePoints)
{
    // There is no canvas in this test to register the classes.
    RegisterLayerRendererClasses();
    TPolyLineElementInterpret r;
    // Read as decimal: 255 is 0x0000FF.
    r.SetPropertyStringByName(QStringLiteral("Color"), QStringLiteral("255"));
    r.SetPropertyStringByName(QStringLiteral("LinePoints"), QStringLiteral("True"));
    EXPECT_EQ(r.Color(), 255);
    EXPECT_TRUE(r.LinePoints());
}

// ---------------------------------------------------------------- nodes

// A node at (50, 50) with n lines going out of it.
struct TNodeFixture {
    // Owns the lines. The node is only told of them by AddLine, so this owner has to outlive it.
    std::unique_ptr<TOwnerEntity> lines {new TOwnerEntity()};
    std::unique_ptr<TNode> node {new TNode()};
    // At most four branches, one for each entry of ends; a larger number would read past the
    // array.
    explicit TNodeFixture(int branches, const QString& name = {})
    {
        RegisterLayerRendererClasses();
        node->SetName(name);
        node->SetNodeX(50);
        node->SetNodeY(50);
        const TDoubleCoord ends[] = {{80, 50}, {50, 80}, {20, 50}, {50, 20}};
        for (int i = 0; i < branches; ++i) {
            auto* l = new TPolyLineElement();
            l->SetCoords({{50, 50}, ends[i]});
            l->RecalculateRect();
            lines->AddElement(l);
            node->AddLine(l, true);
        }
    }
    // The node goes first, while the lines it knows still exist.
    ~TNodeFixture() { node.reset(); }
};

TEST(NodeInterpret, DrawsARedTriangleAroundTheNode)
{
    TestCanvas c;
    TNodeFixture f(3);
    TNodeInterpret r;
    ASSERT_TRUE(Render(r, c.device, f.node.get()));
    const QRgb red = qRgb(255, 0, 0);
    // The corners (45, 45), (50, 55) and (55, 45) in the model.
    EXPECT_EQ(c.At(50, 55), red) << "the base";
    EXPECT_EQ(c.At(50, 45), red) << "the apex";
    // Halfway up, the left side is at model x = 47.5, between the corner at 45 and the apex at 50.
    EXPECT_EQ(c.At(47, 50), red) << "the left side";
    EXPECT_EQ(c.At(50, 50), kWhite) << "the inside stays empty";
    EXPECT_EQ(c.At(40, 55), kWhite);
    // Left of the text written at the upper right corner.
    const QRect box = c.BoxOf(red, {30, 30, 24, 40});
    // The region ends at x = 53, before the text that starts at 55. The triangle's outermost lines
    // are at 45 and 55, and the bounds leave two pixels for the pen, which is 3 wide.
    EXPECT_GE(box.left(), 43);
    EXPECT_GE(box.top(), 43);
    EXPECT_LE(box.bottom(), 57);
}

TEST(NodeInterpret, WritesTheBranchCountInTheNodesColour)
{
    // The name matters to the extended renderer alone: "2" gives a plain red "1" in the basic one
    // and a green " 4 *" in the other. The name "7" shows that a number without a meaning of its
    // own is green and gets no mark.
    const struct {
        const char* name;
        bool extended;
        int branches;
        QString text;
        qint32 color;
        int size;
    } cases[] = {
        {"", false, 4, QStringLiteral("4"), 0x0000FF, 8},
        {"2", false, 1, QStringLiteral("1"), 0x0000FF, 8},
        {"2", true, 4, QStringLiteral(" 4 *"), 0x00FF00, 10},
        {"3", true, 4, QStringLiteral(" 4 !"), 0xFF00FF, 10},
        {"x", true, 4, QStringLiteral(" 4"), 0x0000FF, 10},
        {"0", true, 2, QStringLiteral(" 2"), 0x0000FF, 10},
        {"7", true, 0, QStringLiteral(" 0"), 0x00FF00, 10},
    };
    for (const auto& tc : cases) {
        TNodeFixture f(tc.branches, QString::fromLatin1(tc.name));
        // A fresh log for each case, so no value is left over from the one before.
        TNodeLog log;
        std::unique_ptr<TNodeInterpret> r(tc.extended ? new TNodeInterpretEx() : new TNodeInterpret());
        ASSERT_TRUE(Render(*r, &log, f.node.get()));
        const QString what = QStringLiteral("%1 named '%2'").arg(r->ClassName(), tc.name);
        EXPECT_EQ(log.text, tc.text) << qPrintable(what);
        EXPECT_EQ(log.textColor, tc.color) << qPrintable(what);
        EXPECT_EQ(QColorToColor(log.textPen.color()), tc.color) << qPrintable(what);
        EXPECT_EQ(log.textPen.width(), 3) << qPrintable(what);
        EXPECT_EQ(log.textSize, tc.size) << qPrintable(what);
        // The log's projection is left as it was created, so the expected offset is asked from it
        // instead of being written as 5.
        const double a = log.Projection()->GetModelLength(5);
        EXPECT_DOUBLE_EQ(log.textAt.X, 50 + a) << qPrintable(what);
        EXPECT_DOUBLE_EQ(log.textAt.Y, 50 + a) << qPrintable(what);
    }
}

TEST(NodeInterpret, TakesNodesOnly)
{
    TNodeFixture f(2);
    TNodeInterpretEx r;
    auto line = Shape<TPolyLineElement>({{0, 0}, {10, 10}});
    EXPECT_TRUE(r.IsItsClass(f.node.get()));
    EXPECT_FALSE(r.IsItsClass(line.get()));
    EXPECT_FALSE(r.QProcessBefore(line.get()));
    // No visibility test: a node far off the view is still processed.
    f.node->SetNodeX(1e6);
    TestCanvas c;
    EXPECT_TRUE(Render(r, c.device, f.node.get()));
}

// ---------------------------------------------------------------- the selection

TEST(SelectedGeometryInterpret, ColourZeroBecomesSilverAndStays)
{
    TestCanvas c;
    TSelectedGeometryInterpret r;
    EXPECT_EQ(r.Color(), 0);
    std::unique_ptr<TAreaElement> area(NewBox(20, 20, 80, 80));
    Render(r, c.device, area.get());
    EXPECT_EQ(r.Color(), 0xC0C0C0);
    // White XOR silver on the outline.
    EXPECT_EQ(c.At(20, 50), qRgb(0x3F, 0x3F, 0x3F));
    // The colour is now stored as silver, so this drawing flips the same bits: 3F XOR C0 is FF,
    // white again.
    Render(r, c.device, area.get());
    EXPECT_EQ(r.Color(), 0xC0C0C0);
    EXPECT_EQ(c.At(20, 50), kWhite);
}

TEST(SelectedGeometryInterpret, MarkSizesFollowTheDevice)
{
    TestCanvas c;
    TSelectedGeometryInterpret r;
    r.Reset(c.device);
    EXPECT_DOUBLE_EQ(r.SmallMark(), 4);
    EXPECT_DOUBLE_EQ(r.BigMark(), 6);
    // Closed before the projection changes; the next Reset then works out both sizes anew.
    r.Close();
    // Two metres a pixel, so 4 and 6 pixels become 8 and 12 metres.
    c.device->Projection()->ChangeProjection({50, 50}, c.device->Page()->HRes() * 2, c.device->Page());
    r.Reset(c.device);
    EXPECT_DOUBLE_EQ(r.SmallMark(), 8);
    EXPECT_DOUBLE_EQ(r.BigMark(), 12);
    r.Close();
}

// A map object holding the geometry.
std::unique_ptr<TElement> Object(TGeometry* geometry)
{
    auto object = std::make_unique<TGeometryElement>();
    // Callers give the geometry up, passing release() or a bare new, and do not delete it
    // afterwards.
    object->SetGeometry(geometry);
    return object;
}

TEST(SelectedGeometryInterpret, DrawingTwiceLeavesThePictureAsItWas)
{
    // The two points are device pixels: one on a stroke of the highlight and one near it or inside
    // it that has to stay as it was.
    const struct {
        const char* name;
        std::function<std::unique_ptr<TElement>()> make;
        QPoint changed;    // a pixel the highlight changes
        QPoint unchanged;  // one it leaves
    } cases[] = {
        {"a line",
            [] {
                return Shape<TPolyLineElement>({{20, 50}, {50, 50}, {50, 20}});
            },
            {50, 80}, {70, 30}},
        {"a line of a map object",
            [] {
                // The large mark at the start reaches 6 pixels from (20, 50), so its left side is
                // at x = 14.
                return Object(Shape<TPolyLineElement>({{20, 50}, {50, 50}}).release());
            },
            {14, 50}, {70, 30}},
        {"an area", [] { return std::unique_ptr<TElement>(NewBox(20, 20, 80, 80)); }, {20, 50}, {10, 50}},
        {"an area with a hole",
            [] {
                TAreaElement* a = NewBox(10, 10, 90, 90);
                // Device (40, 50) is on the edge of the hole, which is outlined too; (50, 50) is
                // inside it and stays free of the hatching.
                a->AddHole(NewBox(40, 40, 60, 60));
                return std::unique_ptr<TElement>(a);
            },
            {40, 50}, {50, 50}},
        {"a multi-area part by part",
            [] {
                auto* m = new TMultiAreaElement();
                m->AddElement(NewBox(10, 10, 30, 30));
                // The left side of this part passes through device (60, 30), model (60, 70); (45,
                // 50) lies between the two parts.
                m->AddElement(NewBox(60, 60, 80, 80));
                m->RecalculateRect();
                return Object(m);
            },
            {60, 30}, {45, 50}},
        {"a point",
            [] {
                // The cross and outer square reach 12 pixels from 50, that is to 62, so x = 61 is
                // on the arm and x = 64 is outside.
                auto p = std::make_unique<TPointElement>();
                p->SetMinX(50);
                p->SetMinY(50);
                return std::unique_ptr<TElement>(p.release());
            },
            {61, 50}, {64, 50}},
        {"a text",
            [] {
                auto t = std::make_unique<TTextElement>();
                t->SetText(QStringLiteral("Hájenka"));
                // The rectangle is set by hand, as it is what gets framed. Its lower edge, model y
                // = 40, is device y = 60, so (45, 60) changes while (45, 50) in the middle does
                // not.
                t->SetMinX(20);
                t->SetMinY(40);
                t->SetMaxX(70);
                t->SetMaxY(60);
                return std::unique_ptr<TElement>(t.release());
            },
            {45, 60}, {45, 50}},
    };
    for (const auto& tc : cases) {
        TestCanvas c;
        // Something under the highlight: a grey band and a black stroke.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if ((x / 7 + y / 5) % 3 == 0) c.image.setPixel(x, y, qRgb(0x80, 0x40, 0x20));
        // Taken once the pattern is in place, so the later comparison covers coloured pixels as
        // well as white ones.
        const QImage before = c.image.copy();
        TSelectedGeometryInterpret r;
        // Yellow: red and green are set and blue is 0, so the highlight leaves the blue of each
        // pixel alone.
        r.SetColor(0x00FFFF);
        auto element = tc.make();
        // The class is not asked, because IsItsClass would refuse the cases wrapped in a map
        // object.
        ASSERT_TRUE(Render(r, c.device, element.get(), false)) << tc.name;
        EXPECT_GT(c.Changed(before), 0) << tc.name;
        EXPECT_NE(c.image.pixel(tc.changed), before.pixel(tc.changed)) << tc.name;
        EXPECT_EQ(c.image.pixel(tc.unchanged), before.pixel(tc.unchanged)) << tc.name;
        EXPECT_FALSE(c.device->XorMode()) << tc.name << ": later drawing is not XOR";
        // Resets on the same unchanged projection, so the mark sizes and with them the flipped
        // pixels are the same as before.
        Render(r, c.device, element.get(), false);
        EXPECT_EQ(c.Changed(before), 0) << tc.name;
    }
}

TEST(SelectedGeometryInterpret, WhatItProcessesAndWhereItGoesIn)
{
    RegisterLayerRendererClasses();
    // The two answers are independent: a point or a text is both drawn and entered, while an empty
    // map object is only entered.
    const struct {
        const char* name;
        std::function<std::unique_ptr<TElement>()> make;
        bool processed;
        bool goInside;
    } cases[] = {
        {"a line",
            [] {
                return Shape<TPolyLineElement>({{0, 0}, {5, 5}});
            },
            true, false},
        {"an area", [] { return std::unique_ptr<TElement>(NewBox(0, 0, 5, 5)); }, true, false},
        {"a point", [] { return std::make_unique<TPointElement>(); }, true, true},
        {"a text", [] { return std::make_unique<TTextElement>(); }, true, true},
        {"a map object with a line",
            [] {
                return Object(Shape<TPolyLineElement>({{0, 0}, {5, 5}}).release());
            },
            true, false},
        {"a map object without geometry", [] { return std::make_unique<TGeometryElement>(); }, false, true},
        {"a plain entity", [] { return std::make_unique<TOwnerEntity>(); }, false, true},
    };
    for (const auto& tc : cases) {
        // Never reset on a device: these questions depend on the element's type and on whether it
        // has a geometry.
        TSelectedGeometryInterpret r;
        auto element = tc.make();
        EXPECT_EQ(r.QProcessBefore(element.get()), tc.processed) << tc.name;
        EXPECT_EQ(r.QGoInside(element.get()), tc.goInside) << tc.name;
        // The map object with a line is where this parts from QProcessBefore: it is processed
        // although it is no geometry itself.
        EXPECT_EQ(r.IsItsClass(element.get()), dynamic_cast<TGeometry*>(element.get()) != nullptr) << tc.name;
        EXPECT_FALSE(r.CanUniGoInside(element.get())) << tc.name;
    }
}

TEST(SelectedGeometryInterpret, ALineOfOneVertexIsNotHighlighted)
{
    TestCanvas c;
    TSelectedGeometryInterpret r;
    auto line = Shape<TPolyLineElement>({{50, 50}});
    Render(r, c.device, line.get());
    EXPECT_EQ(c.Changed(c.image.copy()), 0);
    // 3F is what silver leaves on white, so finding none of it means that no mark was drawn around
    // the vertex.
    EXPECT_EQ(c.BoxOf(qRgb(0x3F, 0x3F, 0x3F), c.image.rect()), QRect());
}

TEST(SelectedGeometryInterpret, AChainAreaIsHighlightedAsAPlainArea)
{
    TestCanvas c;
    // Owns the two lines for the whole test; the chain is only built from them.
    auto lines = std::make_unique<TOwnerEntity>();
    auto* a = new TPolyLineElement();
    a->SetCoords({{20, 20}, {80, 20}, {80, 80}});
    a->RecalculateRect();
    auto* b = new TPolyLineElement();
    b->SetCoords({{20, 20}, {20, 80}, {80, 80}});
    b->RecalculateRect();
    lines->AddElement(a);
    lines->AddElement(b);
    auto chain = std::make_unique<TPolyLineAreaElement>();
    chain->AddPolyLine(a, true);
    // Both lines run from (20, 20) to (80, 80), one by each side. Taking the second backwards
    // closes the ring: (20, 20), (80, 20), (80, 80), (20, 80) and back to (20, 20).
    chain->AddPolyLine(b, false);
    chain->RecalculateRect();
    TSelectedGeometryInterpret r;
    ASSERT_TRUE(Render(r, c.device, chain.get()));
    // The left side comes from the second line and the right side from the first, so both lines
    // have to be in the outline.
    EXPECT_EQ(c.At(20, 50), qRgb(0x3F, 0x3F, 0x3F));
    EXPECT_EQ(c.At(80, 50), qRgb(0x3F, 0x3F, 0x3F));
    EXPECT_EQ(c.At(10, 50), kWhite);
    // The chain goes before the lines it was built from.
    chain.reset();
}

}  // namespace
