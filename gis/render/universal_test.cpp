// The universal renderer walks the map once per pass of its script and runs
// on each element the renderer the script chooses; layers are drawn within
// their scale range, switch and transparency, with their own renderer for
// their own class and their own virtual scale; a break asked for while it
// draws stops it after the current element; on a tile device every tile
// gets every pass and the tiles cover the target.
#include "gis/render/universal.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"
#include "gis/render/devices/tiledevice.h"
#include "gis/render/interpretscript.h"
#include "gis/render/registration.h"
#include "gis/render/timers.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

// A renderer with the colour and symbol settings a layer hands on.
class TColouredInterpret : public TInterpret {
    KAVRA_CLASS(TColouredInterpret, TInterpret)
public:
    static void DescribeClass(TClassBuilder<TColouredInterpret>& b)
    {
        using C = TColouredInterpret;
        b.prop(
            "Color", [](C* c) { return c->color; }, [](C* c, qint32 v) { c->color = v; });
        b.prop(
            "Symbol", [](C* c) { return c->symbol; }, [](C* c, qint32 v) { c->symbol = v; });
        b.prop(
            "UseColor", [](C* c) { return c->useColor; }, [](C* c, bool v) { c->useColor = v; });
        b.prop(
            "UseSymbol", [](C* c) { return c->useSymbol; }, [](C* c, bool v) { c->useSymbol = v; });
    }
    qint32 color = -1;
    qint32 symbol = -1;
    bool useColor = false;
    bool useSymbol = false;
};
KAVRA_IMPLEMENT(TColouredInterpret, "UniversalTest")

namespace {

// 1 device unit = 1 model metre on a 100 x 100 page; remembers what the
// walk asks of the device besides drawing.
class TRecordingDevice : public TDevice {
public:
    TRecordingDevice()
    {
        Page()->SetRect(0, 0, 100, 100);
        Page()->SetClipRegion({0, 0, 100, 100});
        Page()->SetResolution(1, 1);
        Projection()->ChangeProjection({50, 50}, 1, Page());
    }
    void TransparencyBegin(int percent) override { log << QStringLiteral("T%1").arg(percent); }
    void TransparencyEnd() override { log << "T/"; }
    void Reset() override { log << "reset"; }
    void Close() override { log << "close"; }
    QStringList log;
};

// Logs the elements it is run on as tag:name (and what the test asks to
// see of the device then).
class TRecordingInterpret : public TInterpret {
public:
    TRecordingInterpret(QStringList* log, QString tag) : m_log(log), m_tag(std::move(tag)) { }
    void DoIt() override
    {
        QString entry = m_tag + ":" + Input()->GetName();
        if (showVirtualScale && Device())
            entry += QStringLiteral("@%1").arg(Device()->Projection()->VirtualScale());
        *m_log << entry;
        if (onDraw) onDraw(Input());
    }
    void ResetLayer(TElement* layer) override { *m_log << m_tag + " layer " + layer->GetName(); }
    bool CanUniGoInside(TElement*) override { return goInside; }
    bool showVirtualScale = false;
    bool goInside = false;
    std::function<void(TElement*)> onDraw;

private:
    QStringList* m_log;
    QString m_tag;
};

template <class T> T* Add(TEntity* owner, const QString& name)
{
    auto* e = new T();
    e->SetName(name);
    owner->AddElement(e);
    return e;
}

// map / (a1, l1, group / (a2), layer / (a3, l3), a4)
struct Map {
    std::unique_ptr<TOwnerEntity> map = std::make_unique<TOwnerEntity>();
    TInterpretLayer* layer = nullptr;
    Map()
    {
        map->SetName("map");
        Add<TAreaElement>(map.get(), "a1");
        Add<TPolyLineElement>(map.get(), "l1");
        Add<TAreaElement>(Add<TOwnerEntity>(map.get(), "group"), "a2");
        layer = Add<TInterpretLayer>(map.get(), "layer");
        Add<TAreaElement>(layer, "a3");
        Add<TPolyLineElement>(layer, "l3");
        Add<TAreaElement>(map.get(), "a4");
    }
};

// Counts the messages of a number posted to a receiver; can act on them.
// Those posted to a second receiver are counted apart.
struct Messages {
    std::map<int, int> counts;
    std::map<int, int> otherCounts;
    std::function<void(int)> onMessage;
    explicit Messages(TElement* receiver, TElement* other = nullptr)
    {
        SetApplicationMessageHook([this, receiver, other](TWinMsg& w, bool& handled) {
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            if (w.lParam->Receiver() == receiver) {
                ++counts[w.lParam->Message];
                if (onMessage) onMessage(w.lParam->Message);
            } else if (other && w.lParam->Receiver() == other) {
                ++otherCounts[w.lParam->Message];
            }
            handled = true;
            delete w.lParam;
        });
    }
    ~Messages() { SetApplicationMessageHook(nullptr); }
    void Drain() { QCoreApplication::processEvents(); }
};

// A universal renderer inside a window (its owner), with a two-pass script:
// areas first, then lines.
struct Fixture {
    QStringList log;
    std::unique_ptr<TOwnerEntity> window = std::make_unique<TOwnerEntity>();
    TUniversalInterpret* universal = Add<TUniversalInterpret>(window.get(), "universal");
    TRecordingDevice* device = new TRecordingDevice();
    TInterpretScript* script = new TInterpretScript();
    TRecordingInterpret* areas = new TRecordingInterpret(&log, "area");
    TRecordingInterpret* lines = new TRecordingInterpret(&log, "line");
    Map map;

    Fixture()
    {
        RegisterRenderClasses();
        script->SetPassesCount(2);
        script->SetPass(0);
        script->CreateAndAddClass(&TAreaElement::StaticClass(), areas);
        script->SetPass(1);
        script->CreateAndAddClass(&TPolyLineElement::StaticClass(), lines);
        universal->SetScript(script);
        universal->SetInput(map.map.get());
        universal->Reset(device);
    }
};

// A renderer read from a model file has the script, tile device and timer it
// was saved with (no second ones made beside them), and the script item last
// worked on.
TEST(UniversalInterpret, ARendererFromAFileKeepsItsScriptTilesTimerAndLastItem)
{
    RegisterRenderClasses();
    RegisterStreamClasses();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("kresba.kvr"));
    {
        TUniversalInterpret universal;
        auto* script = new TInterpretScript();
        universal.SetScript(script);
        script->SetPassesCount(2);
        script->SetPass(1);
        TISClass* rule = script->CreateAndAddClass(&TPolyLineElement::StaticClass(), new TRectInterpret());
        universal.SetLastScript(rule);
        universal.TileDevice()->SetName(QStringLiteral("dlazdice"));
        universal.Timer()->SetName(QStringLiteral("casovac"));
        SaveElementFile(&universal, file);
    }
    std::unique_ptr<TElement> loaded(LoadElementFile(file));
    auto* universal = dynamic_cast<TUniversalInterpret*>(loaded.get());
    ASSERT_NE(universal, nullptr);
    const int children = universal->Count();
    EXPECT_EQ(children, 3);
    TInterpretScript* script = universal->Script();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->PassesCount(), 2);
    EXPECT_EQ(universal->TileDevice()->GetName(), QStringLiteral("dlazdice"));
    EXPECT_EQ(universal->Timer()->GetName(), QStringLiteral("casovac"));
    EXPECT_EQ(universal->Count(), children) << "no second tile device or timer";
    script->SetPass(1);
    script->SetFindClassName(QStringLiteral("TPolyLineElement"));
    ASSERT_FALSE(script->IsError());
    EXPECT_EQ(universal->LastScript(), script->ActualItem());
    TPolyLineElement line;
    EXPECT_EQ(script->InterpretForElement(&line)->ClassType().name, QStringLiteral("TRectInterpret"));
}

TEST(UniversalInterpret, EachPassWalksTheMapWithItsOwnRules)
{
    Fixture f;
    Messages messages(f.window.get());
    f.universal->DoIt();
    EXPECT_EQ(f.log, (QStringList {"area:a1", "area:a2", "area:a3", "area:a4", "line:l1", "line:l3"}));
    EXPECT_FALSE(f.universal->Busy());
    EXPECT_EQ(f.areas->Device(), nullptr) << "closed after the pass";
    messages.Drain();
    EXPECT_EQ(messages.counts[tm_Done], 2) << "one per pass";

    // The script's own renderer takes what no rule takes (maps, groups and
    // layers too); a renderer that lets the walk in is followed inside.
    f.log.clear();
    auto* any = new TRecordingInterpret(&f.log, "any");
    f.script->SetInterpret(any);
    f.areas->goInside = true;
    any->goInside = true;
    f.script->SetPassesCount(1);
    f.universal->DoIt();
    EXPECT_EQ(f.log,
        (QStringList {"any:map", "area:a1", "any:l1", "any:group", "area:a2", "any:layer", "area:a3",
            "any:l3", "area:a4"}));

    // A walk that fails ends the drawing: the next pass is not walked.
    f.log.clear();
    f.script->SetPassesCount(2);
    f.script->SetPass(1);
    f.script->CreateAndAddClass(&TPolyLineElement::StaticClass(), new TRecordingInterpret(&f.log, "line"));
    f.script->SetInterpret(nullptr);
    f.areas->goInside = false;
    f.areas->onDraw = [](TElement* e) {
        if (e->GetName() == "a2") throw Exception("Chybná geometrie");
    };
    f.universal->DoIt();
    EXPECT_EQ(f.log, (QStringList {"area:a1", "area:a2"}));
    EXPECT_FALSE(f.universal->Busy());
    f.areas->onDraw = nullptr;

    // Without a script or passes nothing is drawn.
    f.log.clear();
    f.script->SetPassesCount(0);
    f.universal->DoIt();
    EXPECT_TRUE(f.log.isEmpty());
}

TEST(UniversalInterpret, LayersAreDrawnWithinTheirRangeSwitchAndTransparency)
{
    const struct {
        const char* name;
        double scale;
        double minScale, maxScale;
        bool off;
        int transparency;
        bool drawn;
    } cases[] = {
        {"plain", 5000, 0, 0, false, 0, true},
        {"in range", 5000, 1000, 10000, false, 0, true},
        {"at the lower bound", 1000, 1000, 10000, false, 0, false},
        {"at the upper bound", 10000, 1000, 10000, false, 0, false},
        {"above", 20000, 1000, 10000, false, 0, false},
        {"no upper bound", 20000, 1000, 0, false, 0, true},
        {"switched off", 5000, 0, 0, true, 0, false},
        {"transparent", 5000, 0, 0, false, 100, false},
        {"half transparent", 5000, 0, 0, false, 50, true},
    };
    for (const auto& tc : cases) {
        Fixture f;
        f.device->Projection()->SetScale(tc.scale);
        f.map.layer->SetMinScaleNumber(tc.minScale);
        f.map.layer->SetMaxScaleNumber(tc.maxScale);
        f.map.layer->SetSwitchedOff(tc.off);
        f.map.layer->SetTransparency(tc.transparency);
        f.script->SetPassesCount(1);
        f.universal->DoIt();
        EXPECT_EQ(f.log.contains("area:a3"), tc.drawn) << tc.name;
        EXPECT_TRUE(f.log.contains("area:a4")) << tc.name;
        // Only a layer that is drawn and not opaque blends.
        const QStringList transparency = tc.drawn && tc.transparency != 0
            ? QStringList {QStringLiteral("T%1").arg(tc.transparency), "T/"}
            : QStringList {};
        EXPECT_EQ(f.device->log, transparency) << tc.name;
    }
}

TEST(UniversalInterpret, ALayerWithItsOwnRendererDrawsItsClassWithIt)
{
    Fixture f;
    auto* own = new TRecordingInterpret(&f.log, "own");
    f.map.layer->SetInterpret(own);
    f.map.layer->SetLayerClassName("TPolyLineElement");
    EXPECT_EQ(f.map.layer->InterpretName(), "TInterpret");
    f.script->SetPassesCount(1);
    f.universal->DoIt();
    // Inside the layer the script is not asked: a3 is no line and is left.
    EXPECT_EQ(f.log, (QStringList {"area:a1", "area:a2", "own layer layer", "own:l3", "area:a4"}));
    EXPECT_EQ(own->Device(), nullptr) << "closed after the layer";
    EXPECT_FALSE(f.universal->InterpretByLayer());

    // Without a class the layer's renderer is not used.
    f.log.clear();
    f.map.layer->SetLayerClassName("TNoSuchClass");
    EXPECT_EQ(f.map.layer->LayerClass(), nullptr);
    f.universal->DoIt();
    EXPECT_EQ(f.log, (QStringList {"area:a1", "area:a2", "area:a3", "area:a4"}));
}

// Layers inside layers: an inner layer's renderer holds within it and the
// outer one's comes back after it; a layer not drawn changes nothing; only
// the outermost transparent layer blends; a walk broken off inside layers
// ends them all.
TEST(UniversalInterpret, LayersInsideLayersGiveBackWhatTheyChanged)
{
    Fixture f;
    f.script->SetPassesCount(1);
    f.map.layer->FreeAll();
    TInterpretLayer* outer = f.map.layer;
    outer->SetTransparency(50);
    auto* outerOwn = new TRecordingInterpret(&f.log, "outer");
    outer->SetInterpret(outerOwn);
    outer->SetLayerClass(&TPolyLineElement::StaticClass());
    Add<TPolyLineElement>(outer, "l1");
    auto* off = Add<TInterpretLayer>(outer, "off");
    off->SetSwitchedOff(true);
    off->SetTransparency(20);
    Add<TPolyLineElement>(off, "l2");
    Add<TPolyLineElement>(outer, "l3");
    auto* inner = Add<TInterpretLayer>(outer, "inner");
    inner->SetTransparency(30);
    inner->SetInterpret(new TRecordingInterpret(&f.log, "inner"));
    inner->SetLayerClass(&TAreaElement::StaticClass());
    Add<TAreaElement>(inner, "a5");
    Add<TPolyLineElement>(inner, "l5");
    Add<TPolyLineElement>(outer, "l6");
    Add<TAreaElement>(outer, "a6");
    f.universal->DoIt();
    EXPECT_EQ(f.log,
        (QStringList {"area:a1", "area:a2", "outer layer layer", "outer:l1", "outer:l3", "inner layer inner",
            "inner:a5", "outer:l6", "area:a4"}));
    EXPECT_EQ(f.device->log, (QStringList {"T50", "T/"}));
    EXPECT_EQ(outerOwn->Device(), nullptr);

    // Broken off inside the inner layer.
    static qint64 now = 0;
    TTickSource previous = SetTickSource([] { return now += 250; });
    Messages messages(f.window.get());
    messages.onMessage = [&](int number) {
        if (number == tm_Repaint && f.log.endsWith("inner:a5")) f.universal->SetBreakWork(true);
    };
    f.log.clear();
    f.device->log.clear();
    f.universal->DoIt();
    EXPECT_EQ(f.log.last(), "inner:a5");
    EXPECT_EQ(f.device->log, (QStringList {"T50", "T/"})) << "the blending ended";
    EXPECT_EQ(outerOwn->Device(), nullptr) << "the layer's renderer closed";
    EXPECT_EQ(inner->Interpret()->Device(), nullptr);
    EXPECT_FALSE(f.universal->InterpretByLayer());
    SetTickSource(previous);
}

TEST(UniversalInterpret, ALayersVirtualScaleHoldsForItsChildrenOnly)
{
    Fixture f;
    f.areas->showVirtualScale = true;
    f.device->Projection()->SetVirtualScale(3000);
    f.map.layer->SetVirtualScale(2000);
    f.script->SetPassesCount(1);
    f.universal->DoIt();
    EXPECT_EQ(f.log, (QStringList {"area:a1@3000", "area:a2@3000", "area:a3@2000", "area:a4@3000"}));
    EXPECT_EQ(f.map.layer->BackVirtualScale, 3000);
}

// Draws a layer in a walk of its own: every element below the one it is
// run on.
class TLayerWalkingInterpret : public TInterpret {
public:
    explicit TLayerWalkingInterpret(QStringList* log) : m_log(log) { }
    bool QProcessBefore(TElement* element) override { return element != Input(); }
    void Process(TElement* element) override { *m_log << element->GetName(); }

private:
    QStringList* m_log;
};

// A renderer that walks a whole layer itself is stopped inside the layer:
// the universal renderer looks at the queue after each element of that
// walk too, so a break asked for meanwhile ends it there.
TEST(UniversalInterpret, ABreakStopsARendererWalkingAWholeLayerWithinIt)
{
    static qint64 now = 0;
    TTickSource previous = SetTickSource([] { return now += 250; });
    RegisterRenderClasses();
    QStringList log;
    auto window = std::make_unique<TOwnerEntity>();
    auto* universal = Add<TUniversalInterpret>(window.get(), "universal");
    auto* script = new TInterpretScript();
    script->SetPassesCount(1);
    script->SetPass(0);
    script->CreateAndAddClass(&TAreaCollection::StaticClass(), new TLayerWalkingInterpret(&log));
    universal->SetScript(script);
    auto map = std::make_unique<TOwnerEntity>();
    auto* layer = Add<TAreaCollection>(map.get(), "layer");
    for (int i = 1; i <= 6; ++i) Add<TAreaElement>(layer, QStringLiteral("p%1").arg(i));
    universal->SetInput(map.get());
    auto* device = new TRecordingDevice();
    universal->Reset(device);
    Messages messages(window.get());
    messages.onMessage = [&](int number) {
        if (number == tm_Repaint && log.endsWith("p2")) universal->SetBreakWork(true);
    };
    universal->DoIt();
    EXPECT_EQ(log, (QStringList {"p1", "p2"}));
    EXPECT_FALSE(universal->Busy());
    messages.Drain();
    universal->Close();
    delete device;
    SetTickSource(previous);
}

TEST(UniversalInterpret, ABreakAskedForWhileDrawingStopsAfterTheCurrentElement)
{
    static qint64 now = 0;
    TTickSource previous = SetTickSource([] { return now += 250; });
    for (bool redraw : {false, true}) {
        Fixture f;
        Messages messages(f.window.get(), f.universal);
        // The clock moves 250 ms at every look: the screen is refreshed
        // after every element. Once a2 is drawn the user asks to stop (and,
        // the second time, to draw again).
        messages.onMessage = [&](int number) {
            if (number != tm_Repaint || !f.log.endsWith("area:a2")) return;
            if (redraw)
                f.universal->SetStatusBit(TTool::stBreakReview, true);
            else
                f.universal->SetBreakWork(true);
        };
        f.universal->DoIt();
        EXPECT_EQ(f.log, (QStringList {"area:a1", "area:a2"})) << "neither the rest of the pass nor the next";
        EXPECT_GE(messages.counts[tm_Repaint], 4);
        messages.Drain();
        EXPECT_EQ(messages.counts[tm_Done], redraw ? 1 : 0) << redraw;
        EXPECT_EQ(messages.otherCounts[tm_ReView], redraw ? 1 : 0) << redraw;
        EXPECT_FALSE(f.universal->Busy());
        EXPECT_FALSE(f.universal->BreakWork());

        // The next drawing is whole again.
        f.log.clear();
        messages.onMessage = nullptr;
        f.universal->DoIt();
        EXPECT_EQ(f.log.size(), 6);
    }
    SetTickSource(previous);
}

// A review asked for while a drawing runs is left to the drawing: what is
// drawn so far stays on the device.
TEST(UniversalInterpret, AReviewWhileDrawingKeepsWhatIsDrawn)
{
    Fixture f;
    f.script->SetPassesCount(1);
    TRectEntity where;
    where.SetByDoubleRect({40, 40, 50, 50});
    f.areas->onDraw = [&](TElement* e) {
        const bool byElement = e->GetName() == "a3";
        if (e->GetName() != "a2" && !byElement) return;
        auto* m = new TKavraMessage();
        m->CreateAll(byElement ? tm_ReViewByElement : tm_ReView, nullptr, f.universal,
            byElement ? &where : nullptr, false);
        bool handled = false;
        f.universal->HandleMessage(m, handled);
        delete m;
        f.log << "reviewed";
    };
    f.universal->DoIt();
    EXPECT_EQ(f.log, (QStringList {"area:a1", "area:a2", "reviewed", "area:a3", "reviewed", "area:a4"}));
    EXPECT_FALSE(f.device->log.contains("reset")) << f.device->log.join(",").toStdString();
    EXPECT_FALSE(f.device->log.contains("close"));

    // When idle, a review clears the device, draws and closes it.
    f.log.clear();
    f.device->log.clear();
    f.areas->onDraw = nullptr;
    auto* m = new TKavraMessage();
    m->CreateAll(tm_ReView, nullptr, f.universal, nullptr, false);
    bool handled = false;
    f.universal->HandleMessage(m, handled);
    delete m;
    EXPECT_TRUE(handled);
    EXPECT_EQ(f.log.size(), 4);
    EXPECT_EQ(f.device->log.first(), "reset");
    EXPECT_EQ(f.device->log.last(), "close");
}

// An image drawn with 1 device unit per model metre, model (0, 0) at the
// bottom left.
struct ImageMap {
    QImage image {100, 100, QImage::Format_RGB32};
    TBitmapDevice* device = new TBitmapDevice();
    QStringList log;
    std::unique_ptr<TOwnerEntity> map = std::make_unique<TOwnerEntity>();
    TUniversalInterpret universal;
    QColor color = Qt::red;
    ImageMap()
    {
        RegisterRenderClasses();
        image.fill(Qt::gray);
        device->SetBitmap(&image);
        device->Page()->SetColor(0xFFFFFF);
        device->Projection()->ChangeProjection({50, 50}, device->Page()->HRes(), device->Page());
        auto* area = Add<TAreaElement>(map.get(), "area");
        for (TDoubleCoord c : {TDoubleCoord {0, 0}, {100, 0}, {100, 100}, {0, 100}}) area->AddXY(c.X, c.Y);
        area->RecalculateRect();
        auto* fill = new TRecordingInterpret(&log, "area");
        fill->onDraw = [this, fill](TElement* e) {
            fill->Device()->SetBrush(QBrush(color));
            fill->Device()->SetPen(QPen(color));
            fill->Device()->Polygon(e);
        };
        auto* script = new TInterpretScript();
        script->CreateAndAddClass(&TAreaElement::StaticClass(), fill);
        universal.SetScript(script);
        universal.SetInput(map.get());
        universal.Reset(device);
    }
    ~ImageMap()
    {
        universal.Close();
        delete device;
    }
};

TEST(UniversalInterpret, AReviewByElementRedrawsOnlyWhereTheElementLies)
{
    ImageMap m;
    m.universal.DoIt();
    m.device->ReleaseCanvas();
    EXPECT_EQ(m.image.pixelColor(50, 50), QColor(Qt::red));
    m.device->SetBitmap(&m.image);

    m.color = Qt::blue;
    TRectEntity where;
    where.SetByDoubleRect({40, 40, 50, 50});
    auto* message = new TKavraMessage();
    message->CreateAll(tm_ReViewByElement, nullptr, &m.universal, &where, false);
    bool handled = false;
    m.universal.HandleMessage(message, handled);
    delete message;
    EXPECT_TRUE(handled);
    m.device->ReleaseCanvas();
    // Model 30..60 on both axes is device columns 30..60 and rows 40..70.
    const struct {
        int x, y;
        QColor color;
    } pixels[] = {
        {45, 55, Qt::blue},
        {31, 41, Qt::blue},
        {58, 68, Qt::blue},
        {25, 55, Qt::red},
        {65, 55, Qt::red},
        {45, 35, Qt::red},
        {45, 75, Qt::red},
        {5, 5, Qt::red},
    };
    for (const auto& p : pixels) EXPECT_EQ(m.image.pixelColor(p.x, p.y), p.color) << p.x << "," << p.y;
    EXPECT_FALSE(m.device->Page()->Clipping());
    EXPECT_EQ(m.device->Page()->ClipRegion(), m.device->Page()->Rect());

    // Data that is no rect entity: nothing.
    m.log.clear();
    TOwnerEntity nothing;
    message = new TKavraMessage();
    message->CreateAll(tm_ReViewByElement, nullptr, &m.universal, &nothing, false);
    m.universal.HandleMessage(message, handled);
    delete message;
    EXPECT_TRUE(m.log.isEmpty());
}

TEST(InterpretLayer, TheLayerTellsItsRendererItsColourAndSymbol)
{
    RegisterRenderClasses();
    TInterpretLayer layer;
    layer.SetColor(255);
    layer.SetSymbol(7);
    layer.SetUseColor(true);
    layer.SetInterpretName("TRectInterpret");
    EXPECT_EQ(layer.InterpretName(), "TRectInterpret");
    TInterpret* first = layer.Interpret();
    layer.SetInterpretName("trectinterpret");
    EXPECT_EQ(layer.Interpret(), first) << "the same class: the renderer stays";
    layer.SetInterpretName("TNoSuchRenderer");
    EXPECT_EQ(layer.Interpret(), nullptr);
    EXPECT_TRUE(layer.InterpretName().isEmpty());
    layer.SetInterpretName("TAreaElement");
    EXPECT_EQ(layer.Interpret(), nullptr) << "not a renderer";
    layer.SetLayerClassName("TAreaElement");
    EXPECT_EQ(layer.LayerClassName(), "TAreaElement");

    // A new renderer is told all four settings, later changes one by one.
    RegisterKavraClass<TColouredInterpret>();
    layer.SetInterpretName("TColouredInterpret");
    auto* coloured = dynamic_cast<TColouredInterpret*>(layer.Interpret());
    ASSERT_NE(coloured, nullptr);
    EXPECT_EQ(coloured->color, 255);
    EXPECT_EQ(coloured->symbol, 7);
    EXPECT_TRUE(coloured->useColor);
    EXPECT_FALSE(coloured->useSymbol);
    layer.SetSymbol(9);
    layer.SetUseSymbol(true);
    layer.SetUseColor(false);
    layer.SetColor(0);
    EXPECT_EQ(coloured->symbol, 9);
    EXPECT_TRUE(coloured->useSymbol);
    EXPECT_FALSE(coloured->useColor);
    EXPECT_EQ(coloured->color, 0);

    // A container grows by the layers put in it.
    TInterpretContainer container;
    auto* a = Add<TInterpretLayer>(&container, "a");
    a->SetByDoubleRect({0, 0, 10, 10});
    auto* b = new TInterpretLayer();
    b->SetByDoubleRect({20, -5, 30, 5});
    container.AddElement(b);
    EXPECT_EQ(container.DoubleRect(), (TDoubleRect {20, -5, 30, 5})) << "a had no rectangle when added";
    container.AddElement(new TInterpretLayer());
    EXPECT_EQ(container.DoubleRect(), (TDoubleRect {20, -5, 30, 5}));
}

TEST(UniversalInterpret, EveryTileGetsEveryPassAndTheTilesCoverTheTarget)
{
    RegisterRenderClasses();
    static TMemoryStatus status;
    status = {};
    status.TotalVirtual = status.AvailVirtual = 1500000;
    status.TotalPageFile = status.AvailPageFile = 4000000000u;
    TMemoryStatusSource previousMemory = SetMemoryStatusSource([] { return status; });
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scopedUi(ui);

    QImage image(600, 700, QImage::Format_RGB32);
    image.fill(Qt::gray);
    auto* target = new TBitmapDevice();
    target->SetBitmap(&image);
    target->Page()->SetColor(0xFFFFFF);
    target->Projection()->ChangeProjection({300, 350}, target->Page()->HRes(), target->Page());

    QStringList log;
    auto map = std::make_unique<TOwnerEntity>();
    auto* area = Add<TAreaElement>(map.get(), "area");
    for (TDoubleCoord c : {TDoubleCoord {100, 100}, {500, 100}, {500, 600}, {100, 600}})
        area->AddXY(c.X, c.Y);
    area->RecalculateRect();
    auto* line = Add<TPolyLineElement>(map.get(), "line");
    line->AddXY(0, 350);
    line->AddXY(600, 350);
    line->RecalculateRect();
    auto* fill = new TRecordingInterpret(&log, "area");
    fill->onDraw = [&](TElement* e) {
        TDevice* device = fill->Device();
        device->SetBrush(QBrush(Qt::red));
        device->SetPen(QPen(Qt::red));
        device->Polygon(e);
    };
    auto* stroke = new TRecordingInterpret(&log, "line");
    stroke->onDraw = [&](TElement* e) {
        TDevice* device = stroke->Device();
        device->SetPen(QPen(Qt::blue));
        device->Polyline(e);
    };
    auto* script = new TInterpretScript();
    script->SetPassesCount(2);
    script->CreateAndAddClass(&TAreaElement::StaticClass(), fill);
    script->SetPass(1);
    script->CreateAndAddClass(&TPolyLineElement::StaticClass(), stroke);

    TUniversalInterpret universal;
    universal.SetScript(script);
    universal.SetInput(map.get());
    universal.Reset(target);
    universal.SetTile(true);
    universal.DoIt();
    const int tiles = universal.TileDevice()->TilesCount();
    ASSERT_GT(tiles, 1);
    QStringList want;
    for (int i = 0; i < tiles; ++i)
        want << "area:area"
             << "line:line";
    EXPECT_EQ(log, want);
    EXPECT_EQ(universal.Device(), target) << "the target is attached again";
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::ProgressText)
                    .contains(QStringLiteral("Interpretace %1. dlaždice z %1").arg(tiles)));
    EXPECT_FALSE(ui.progressActive());

    // The picture is whole: page colour outside the area, red inside, the
    // line across, no grey left from before.
    target->ReleaseCanvas();
    int grey = 0, red = 0, blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            grey += c == QColor(Qt::gray);
            red += c == QColor(Qt::red);
            blue += c == QColor(Qt::blue);
        }
    EXPECT_EQ(grey, 0);
    EXPECT_NEAR(red, 400 * 500 - 400, 1500);
    EXPECT_NEAR(blue, 600, 2);
    EXPECT_EQ(image.pixelColor(300, 200), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white));

    // With a frame element only its rectangle is drawn again.
    image.fill(Qt::gray);
    target->SetBitmap(&image);
    TRectEntity frame;
    frame.SetByDoubleRect({200, 200, 400, 400});
    universal.SetFrameElement(&frame);
    log.clear();
    universal.DoIt();
    EXPECT_FALSE(log.isEmpty());
    target->ReleaseCanvas();
    // Model 200..400 is columns 200..400 and rows 300..500.
    EXPECT_EQ(image.pixelColor(300, 400), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(201, 301), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(150, 400), QColor(Qt::gray));
    EXPECT_EQ(image.pixelColor(300, 250), QColor(Qt::gray));
    EXPECT_EQ(image.pixelColor(450, 400), QColor(Qt::gray));
    universal.Close();
    delete target;
    SetMemoryStatusSource(previousMemory);
}

// A target with a page only, counting the tile copies it receives.
class TCopyTarget : public TDevice {
public:
    TCopyTarget()
    {
        Page()->SetRect(0, 0, 100, 100);
        Page()->SetClipRegion({0, 0, 100, 100});
        Page()->SetResolution(1, 1);
        Projection()->ChangeProjection({50, 50}, 1, Page());
    }
    void DrawDevice(qint32, qint32, const QImage&) override { ++copies; }
    int copies = 0;
};

// With TilePart the tile drawn so far is shown at every refresh, else
// only the finished tile is copied.
TEST(UniversalInterpret, PartlyDrawnTilesAreShownOnlyWhenAsked)
{
    static qint64 now = 0;
    TTickSource previous = SetTickSource([] { return now += 250; });
    for (bool part : {false, true}) {
        Fixture f;
        Messages messages(f.window.get());
        auto* target = new TCopyTarget();
        f.universal->Reset(target);
        f.universal->SetTile(true);
        f.universal->SetTilePart(part);
        f.universal->DoIt();
        EXPECT_EQ(f.universal->TileDevice()->TilesCount(), 1);
        EXPECT_EQ(f.log.size(), 6);
        const int refreshes = messages.counts[tm_Repaint];
        EXPECT_GE(refreshes, 6);
        EXPECT_EQ(target->copies, part ? 1 + refreshes : 1) << part;
        EXPECT_EQ(f.universal->Device(), target);
    }
    SetTickSource(previous);
}

}  // namespace
