// The renderer base walks a tree parents first, runs the sub-renderers that
// accept each element in the order they were added, stops on a break,
// redraws once when asked to, reviews one subtree by message, and rejects
// what lies outside the visible rectangle (also of a turned view) or is
// smaller than 3 device units.
#include "gis/render/interpret.h"

#include "core/model/messages.h"
#include "gis/geometry/area.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"
#include "gis/render/registration.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>

#include <cmath>
#include <memory>

namespace {

// Remembers what it is asked to draw.
class TRecordingDevice : public TDevice {
public:
    TRecordingDevice()
    {
        // 1 device unit = 1 model metre; model (x, y) is device (x, 100 - y).
        Page()->SetRect(0, 0, 100, 100);
        // The clip region equals the page, so clipping would cut nothing until a test sets a
        // narrower region.
        Page()->SetClipRegion({0, 0, 100, 100});
        Page()->SetResolution(1, 1);
        // Model point (50, 50) lands in the middle of the page at scale 1, so model coordinates 0
        // to 100 are visible on both axes.
        Projection()->ChangeProjection({50, 50}, 1, Page());
    }
    void Polygon(TElement* g) override { drawn << g->Name(); }
    QStringList drawn;
};

// Logs every element it processes, with a tag.
class TLoggingInterpret : public TInterpret {
public:
    TLoggingInterpret(QStringList* log, QString tag, QString accepts = QString())
        : m_log(log), m_tag(std::move(tag)), m_accepts(std::move(accepts))
    {
    }
    bool IsItsClass(TElement* e) override
    {
        // An empty prefix accepts every element, otherwise the name must start with it; a null
        // element is refused in both cases.
        return e && (m_accepts.isEmpty() || e->Name().startsWith(m_accepts));
    }
    void DoIt() override { *m_log << m_tag + ":" + (Input() ? Input()->Name() : QString()); }

private:
    QStringList* m_log;
    QString m_tag;
    QString m_accepts;
};

// A walker that logs what it processes and fails at one element.
class TWalker : public TInterpret {
public:
    // The name is logged before anything can fail, so a failing element is the last one in the
    // list. The break is looked at only after the base has run the sub-renderers, so the element
    // during which it was requested is still finished.
    void Process(TElement* e) override
    {
        visited << e->Name();
        if (e->Name() == failAt) throw Exception("selhání");
        TInterpret::Process(e);
        if (checkBreak && BreakWork()) throw EBreakInterpret();
    }
    // Shapes are visited but not entered, which keeps their vertices out of the lists the tests
    // compare; for other elements the base decides.
    bool QGoInside(TElement* e) override { return !dynamic_cast<TGeometry*>(e) && TInterpret::QGoInside(e); }
    void AfterDoIt() override { ++afterDoIt; }
    QStringList visited;
    QString failAt;
    bool checkBreak = false;
    int afterDoIt = 0;
};

// Draws areas that are worth drawing; asks its walker to stop at "stop".
class TAreaInterpret : public TRectInterpret {
public:
    // DoIt casts its input again without a null test and so depends on this filter.
    bool IsItsClass(TElement* e) override { return dynamic_cast<TAreaElement*>(e); }
    void DoIt() override
    {
        auto* area = dynamic_cast<TAreaElement*>(Input());
        // The break is requested before the drawing, yet this area is still drawn: the flag is
        // only a request that the walker reads later.
        if (area->Name() == QLatin1String("stop") && walker) walker->SetBreakWork(true);
        if (WorthDrawing(area->DoubleRect())) Device()->Polygon(area);
    }
    TInterpret* walker = nullptr;
};

// Without an owner the node is a root that the caller has to hold. With one it becomes the owner's
// next child, so the order of the calls decides the order of the walk.
TOwnerEntity* Node(TEntity* owner, const QString& name)
{
    auto* e = new TOwnerEntity();
    e->SetName(name);
    if (owner) owner->AddElement(e);
    return e;
}

TAreaElement* AreaIn(TEntity* owner, const QString& name, double x0, double y0, double x1, double y1)
{
    auto* a = new TAreaElement();
    a->SetName(name);
    for (TDoubleCoord c : {TDoubleCoord {x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) a->AddXY(c.X, c.Y);
    // The rectangle is recalculated once all four corners are in, because WorthDrawing is asked
    // about DoubleRect.
    a->RecalculateRect();
    owner->AddElement(a);
    return a;
}

// map / (layer1 / (a, b), layer2 / (c))
struct Tree {
    // Members are initialised in the order of their declaration, so map has to stay above the two
    // layers that are added to it.
    std::unique_ptr<TOwnerEntity> map {Node(nullptr, "map")};
    TOwnerEntity* layer1 = Node(map.get(), "layer1");
    TOwnerEntity* layer2 = Node(map.get(), "layer2");
    Tree()
    {
        Node(layer1, "a");
        Node(layer1, "b");
        Node(layer2, "c");
    }
};

// Counts the requests to redraw the receiver as a whole. The hook belongs to the application and
// captures this object, so the destructor clears it and two counters must not live at the same
// time.
struct MessageCounter {
    int reviews = 0;
    explicit MessageCounter(TElement* receiver)
    {
        SetApplicationMessageHook([this, receiver](TWinMsg& w, bool& handled) {
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            // Data would name a single subtree; without it the message asks for the whole input.
            // Messages that do not match are not counted, but they are consumed and deleted just
            // the same.
            if (w.lParam->Message == tm_ReView && w.lParam->Receiver() == receiver && !w.lParam->Data())
                ++reviews;
            handled = true;
            delete w.lParam;
        });
    }
    ~MessageCounter() { SetApplicationMessageHook(nullptr); }
    // The redraw request waits in the event queue, so a test has to drain it before it reads
    // reviews.
    void Drain() { QCoreApplication::processEvents(); }
};

TEST(Interpret, WalksEveryElementParentsFirst)
{
    RegisterRenderClasses();
    Tree tree;
    TWalker walker;
    walker.DoIt();  // no input: no element
    EXPECT_TRUE(walker.visited.isEmpty());
    // The walk without input may have raised the counter; clearing it makes the later value belong
    // to the real walk alone.
    walker.afterDoIt = 0;
    walker.SetInput(tree.map.get());
    walker.DoIt();
    EXPECT_EQ(walker.visited, (QStringList {"map", "layer1", "a", "b", "layer2", "c"}));
    EXPECT_EQ(walker.afterDoIt, 1);
    EXPECT_FALSE(walker.Busy());
}

TEST(Interpret, TheVerticesOfAShapeKeptAsValuesAreNotWalkedAsElements)
{
    // A walker that enters every entity, shapes too, and logs the class of
    // what has no name. The vertices of a shape in element form are walked;
    // a compact shape stays compact, only its other children are walked.
    class TDeepWalker : public TInterpret {
    public:
        void Process(TElement* e) override { visited << (e->Name().isEmpty() ? e->ClassName() : e->Name()); }
        QStringList visited;
    };
    RegisterRenderClasses();
    std::unique_ptr<TOwnerEntity> map {Node(nullptr, "map")};
    TAreaElement* compact = AreaIn(map.get(), "compact", 0, 0, 10, 10);
    TAreaElement* expanded = AreaIn(map.get(), "expanded", 20, 0, 30, 10);
    // The four corners become child elements here, which accounts for the four T2DCoordinate
    // entries in the expected list.
    expanded->ExpandVertices();
    TAreaElement* noted = AreaIn(map.get(), "noted", 40, 0, 50, 10);
    Node(noted, "note");
    ASSERT_TRUE(noted->IsCompact());
    TDeepWalker walker;
    walker.SetInput(map.get());
    walker.DoIt();
    EXPECT_EQ(walker.visited,
        (QStringList {"map", "compact", "expanded", "T2DCoordinate", "T2DCoordinate", "T2DCoordinate",
            "T2DCoordinate", "noted", "note"}));
    EXPECT_TRUE(compact->IsCompact());
    EXPECT_TRUE(noted->IsCompact());
    EXPECT_EQ(compact->CoordsCount(), 4);
    // Four vertices and the note make five, although the walk met only the note.
    EXPECT_EQ(noted->Count(), 5);
}

TEST(Interpret, ElementAsAnswersWhatDynamicCastAnswers)
{
    // Classes of the model, one below another, and a class of this test
    // without a description of its own.
    RegisterRenderClasses();
    TAreaElement area;
    TOwnerEntity entity;
    TRecordingDevice recording;
    TBitmapDevice bitmap;
    // The null entry checks that both casts answer null for no element.
    TElement* const elements[] = {&area, &entity, &recording, &bitmap, nullptr};
    for (TElement* e : elements) {
        SCOPED_TRACE(e ? e->ClassName().toStdString() : "none");
        EXPECT_EQ(ElementAs<TEntity>(e), dynamic_cast<TEntity*>(e));
        EXPECT_EQ(ElementAs<TPolyElement>(e), dynamic_cast<TPolyElement*>(e));
        EXPECT_EQ(ElementAs<TAreaElement>(e), dynamic_cast<TAreaElement*>(e));
        EXPECT_EQ(ElementAs<TDevice>(e), dynamic_cast<TDevice*>(e));
        EXPECT_EQ(ElementAs<TCanvasDevice>(e), dynamic_cast<TCanvasDevice*>(e));
    }
}

TEST(Interpret, SubRenderersRunInOrderOnWhatTheyAccept)
{
    RegisterRenderClasses();
    Tree tree;
    QStringList log;
    TWalker walker;
    walker.AddSubInterpret(new TLoggingInterpret(&log, "first", "layer"));
    walker.AddSubInterpret(new TLoggingInterpret(&log, "never", "nothing"));
    walker.AddSubInterpret(new TLoggingInterpret(&log, "second"));
    // A null sub-renderer is ignored, so the count stays at three.
    walker.AddSubInterpret(nullptr);
    EXPECT_EQ(walker.ToolCount(), 3);
    walker.SetInput(tree.layer1);
    walker.DoIt();
    // The walk starts at layer1 itself. Only its name begins with "layer", so "first" logs once,
    // while "second" has no prefix and logs all three elements.
    EXPECT_EQ(log, (QStringList {"first:layer1", "second:layer1", "second:a", "second:b"}));
}

TEST(Interpret, ReviewWalksTheMessagesSubtreeAndKeepsTheInput)
{
    RegisterRenderClasses();
    Tree tree;
    TWalker walker;
    walker.SetInput(tree.map.get());
    // Sends one review message straight to the walker. The handler does not free the message, so
    // it is deleted here, and the answer tells whether it was marked as handled.
    auto review = [&](TElement* data) {
        auto* m = new TKavraMessage();
        m->CreateAll(tm_ReView, nullptr, &walker, data, false);
        bool handled = false;
        walker.HandleMessage(m, handled);
        delete m;
        return handled;
    };
    EXPECT_TRUE(review(tree.layer2));
    EXPECT_EQ(walker.visited, (QStringList {"layer2", "c"}));
    EXPECT_EQ(walker.Input(), tree.map.get());

    walker.visited.clear();
    // A busy walker takes the message without starting a second walk inside the first.
    walker.SetStatusBit(TTool::stBusy, true);
    EXPECT_TRUE(review(nullptr)) << "handled, though busy";
    EXPECT_TRUE(walker.visited.isEmpty());
    walker.SetStatusBit(TTool::stBusy, false);
    // With no subtree in the message the whole input is walked, which is six elements.
    EXPECT_TRUE(review(nullptr));
    EXPECT_EQ(walker.visited.size(), 6);
}

TEST(Interpret, AFailedWalkRedrawsOnlyWhenAsked)
{
    RegisterRenderClasses();
    Tree tree;
    for (bool redraw : {false, true}) {
        TWalker walker;
        MessageCounter counter(&walker);
        walker.SetInput(tree.map.get());
        walker.failAt = "a";
        // This bit is the only difference between the two rounds: with it the failed walk still
        // reaches AfterDoIt and posts one review message, without it neither happens.
        if (redraw) walker.SetStatusBit(TTool::stBreakReview, true);
        EXPECT_NO_THROW(walker.DoIt());
        // The failure ends the whole walk, not just the branch: neither "b" nor anything in layer2
        // is reached.
        EXPECT_EQ(walker.visited, (QStringList {"map", "layer1", "a"}));
        EXPECT_EQ(walker.afterDoIt, redraw ? 1 : 0);
        EXPECT_FALSE(walker.Busy());
        EXPECT_FALSE(walker.BreakWork());
        counter.Drain();
        EXPECT_EQ(counter.reviews, redraw ? 1 : 0) << redraw;
    }
}

TEST(Interpret, ABreakStopsTheWalkAfterTheCurrentElement)
{
    RegisterRenderClasses();
    TRecordingDevice* device = new TRecordingDevice();
    auto map = std::unique_ptr<TOwnerEntity>(Node(nullptr, "map"));
    AreaIn(map.get(), "first", 10, 10, 20, 20);
    AreaIn(map.get(), "stop", 30, 30, 40, 40);
    AreaIn(map.get(), "after", 50, 50, 60, 60);
    TWalker walker;
    walker.checkBreak = true;
    auto* areas = new TAreaInterpret();
    areas->walker = &walker;
    walker.AddSubInterpret(areas);
    // The reset hands the device to the walker and its sub-renderers; the areas need it before the
    // walk starts, both to judge sizes and to draw.
    walker.Reset(device);
    walker.SetInput(map.get());
    walker.DoIt();
    EXPECT_EQ(device->drawn, (QStringList {"first", "stop"}));
    EXPECT_FALSE(walker.BreakWork());
    EXPECT_FALSE(walker.Busy());
    // The walker clears its own flag when the walk ends, but the copy in the sub-renderer stays
    // set until the next reset.
    EXPECT_TRUE(areas->BreakWork()) << "the break reached the sub-renderer";

    // The next walk after a reset draws everything.
    device->drawn.clear();
    areas->walker = nullptr;
    walker.Reset(device);
    EXPECT_FALSE(areas->BreakWork());
    // The input is still the map from the first walk, so it need not be set again.
    walker.DoIt();
    EXPECT_EQ(device->drawn, (QStringList {"first", "stop", "after"}));
    // Closing detaches the device from both renderers, so it has to come before the delete.
    walker.Close();
    EXPECT_EQ(walker.Device(), nullptr);
    EXPECT_EQ(areas->Device(), nullptr);
    delete device;
}

TEST(Interpret, ResetAttachesTheDeviceAndPassesPrinting)
{
    RegisterRenderClasses();
    auto device = std::make_unique<TRecordingDevice>();
    TInterpret top;
    auto* sub = new TRectInterpret();
    top.AddSubInterpret(sub);
    top.SetPrinting(true);
    top.Reset(device.get());
    EXPECT_EQ(top.Device(), device.get());
    EXPECT_GE(top.IndexOf(device.get()), 0);
    EXPECT_EQ(sub->Device(), device.get());
    EXPECT_TRUE(sub->Printing());
    top.Close();
    EXPECT_LT(top.IndexOf(device.get()), 0);
    EXPECT_LT(sub->IndexOf(device.get()), 0);
}

TEST(RectInterpret, VisibleRectangleAndTheThreeUnitRule)
{
    RegisterRenderClasses();
    TRecordingDevice device;
    TRectInterpret r;
    r.Reset(&device);
    EXPECT_EQ(r.Rect(), device.Projection()->CLipModelView());
    EXPECT_EQ(r.Rect(), (TDoubleRect {0, 0, 100, 100}));
    // The longer side decides about size: 13 - 10 = 3 passes although the other side is 0.5, while
    // 2 by 2 fails. The edge of the view counts as inside, so a left side at 100 is drawn and one
    // at 101 is not.
    const struct {
        const char* name;
        TDoubleRect rect;
        bool drawn;
    } cases[] = {
        {"inside", {10, 10, 20, 20}, true},
        {"2 units across", {10, 10, 12, 12}, false},
        {"3 units along one side", {10, 10, 13, 10.5}, true},
        {"touching the view", {100, 50, 110, 60}, true},
        {"outside", {101, 50, 110, 60}, false},
        {"around the view", {-100, -100, 200, 200}, true},
    };
    for (const auto& tc : cases) EXPECT_EQ(r.WorthDrawing(tc.rect), tc.drawn) << tc.name;
    // Only the test against the visible rectangle is dropped. The area 9 by 10 outside the view
    // now passes, the one of 1 by 1 still fails for its size.
    r.SetNoRect(true);
    EXPECT_TRUE(r.WorthDrawing({101, 50, 110, 60}));
    EXPECT_FALSE(r.WorthDrawing({500, 500, 501, 501}));

    // Clipping narrows the rectangle to the clip region.
    device.Page()->SetClipRegion({20, 20, 60, 60});
    device.Page()->SetClipping(true);
    r.Reset(&device);
    // The y axis is flipped between page and model: device 20 to 60 becomes 100 - 60 = 40 to 100 -
    // 20 = 80, while x stays 20 to 60.
    EXPECT_EQ(r.Rect(), (TDoubleRect {20, 40, 60, 80}));
    r.Close();
}

TEST(RectInterpret, ATurnedViewKeepsEverythingVisible)
{
    RegisterRenderClasses();
    TRecordingDevice device;
    device.Projection()->SetRotateCenter_X(50);
    device.Projection()->SetRotateCenter_Y(50);
    device.Projection()->SetAngle(M_PI / 4);
    TRectInterpret r;
    r.Reset(&device);
    // The turned view is a diamond reaching 50 +- 50 * sqrt(2) on both axes.
    const double reach = 50 * std::sqrt(2.0);
    // With a reach of about 70.7 the rectangle runs from -20.7 to 120.7 on both axes.
    EXPECT_NEAR(r.Rect().MinX, 50 - reach, 1e-9);
    EXPECT_NEAR(r.Rect().MaxX, 50 + reach, 1e-9);
    EXPECT_NEAR(r.Rect().MinY, 50 - reach, 1e-9);
    EXPECT_NEAR(r.Rect().MaxY, 50 + reach, 1e-9);
    // Model (110, 50) turns to (92.4, 7.6): on the page, so it is drawn.
    double x = 110, y = 50;
    device.TransformIn(x, y);
    EXPECT_TRUE(x > 0 && x < 100 && y > 0 && y < 100);
    EXPECT_TRUE(r.WorthDrawing({108, 48, 112, 52}));
    // The right side at -12 lies beyond the unturned view but inside -20.7, so it is drawn; below,
    // a left side at 125 is past 120.7 and is refused.
    EXPECT_TRUE(r.WorthDrawing({-18, 48, -12, 52}));
    EXPECT_FALSE(r.WorthDrawing({125, 48, 130, 52}));
    r.Close();
}

}  // namespace
