/*
 * Draws a tree of elements by handing each one to a renderer, chosen by the script or by the layer
 * around it. DoIt runs the script's passes once, or once for every tile when tiling is on, and
 * each pass is one inherited walk that comes back through QProcessBefore, Process, QGoInside and
 * QProcessAfter. Entering a layer pushes the state it changes onto m_layers and leaving it
 * restores that state. Between elements Refresh repaints and handles messages, which is how a
 * break gets in; it leaves the walk as EBreakInterpret and stops the remaining passes and tiles.
 */
#include "gis/render/universal.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"
#include "gis/render/devices/tiledevice.h"
#include "gis/render/interpretscript.h"
#include "gis/render/timers.h"
#include "platform/ui/userinteraction.h"

#include <QPainter>

#include <algorithm>

namespace {
const char* const kUnit = "Universal";
// In milliseconds, as TTickElement counts them.
constexpr quint32 kRefreshInterval = 200;
// Added on each side of an element's rectangle, in the rectangle's own units, when only that
// element's surroundings are redrawn.
constexpr double kReviewMargin = 10;
}  // namespace

// ---------------------------------------------------------------- TInterpretLayer

KAVRA_IMPLEMENT(TInterpretLayer, kUnit)

void TInterpretLayer::DescribeClass(TClassBuilder<TInterpretLayer>& b)
{
    using L = TInterpretLayer;
    b.prop(
        "Path", [](L* l) { return l->Path; }, [](L* l, const QString& v) { l->Path = v; });
    b.prop("Interpret", &L::Interpret, &L::SetInterpret).never();
    b.prop("InterpretName", &L::InterpretName, &L::SetInterpretName).never();
    b.prop("SwitchedOff", &L::SwitchedOff, &L::SetSwitchedOff);
    b.prop("LayerClassName", &L::LayerClassName, &L::SetLayerClassName);
    b.prop("MinScaleNumber", &L::MinScaleNumber, &L::SetMinScaleNumber);
    b.prop("MaxScaleNumber", &L::MaxScaleNumber, &L::SetMaxScaleNumber);
    b.prop(
        "LayerType", [](L* l) { return l->LayerType; }, [](L* l, const QString& v) { l->LayerType = v; });
    b.prop(
        "AsText", [](L* l) { return l->AsText; }, [](L* l, bool v) { l->AsText = v; });
    b.prop("UseColor", &L::UseColor, &L::SetUseColor);
    b.prop("UseSymbol", &L::UseSymbol, &L::SetUseSymbol);
    b.prop("Color", &L::Color, &L::SetColor);
    b.prop("Symbol", &L::Symbol, &L::SetSymbol);
    b.prop("Transparency", &L::Transparency, &L::SetTransparency);
    b.prop("VirtualScale", &L::VirtualScale, &L::SetVirtualScale);
    b.prop(
         "BackVirtualScale", [](L* l) { return l->BackVirtualScale; },
         [](L* l, double v) { l->BackVirtualScale = v; })
        .never();
    b.prop(
        "VirtualData", [](L* l) { return l->VirtualData; }, [](L* l, bool v) { l->VirtualData = v; });
}

TInterpret* TInterpretLayer::Interpret() const
{
    return dynamic_cast<TInterpret*>(ElementFromHandle(m_interpret));
}

// Passes a setting to the layer's renderer by property name, since renderers need not have it;
// without a renderer or the property nothing happens, and the layer still keeps the value.
void TInterpretLayer::Tell(const char* name, qint32 value) const
{
    TInterpret* interpret = Interpret();
    const QString property = QString::fromLatin1(name);
    if (interpret && interpret->HasPropertyByName(property))
        interpret->SetPropertyLongIntByName(property, value);
}

void TInterpretLayer::SetInterpret(TInterpret* interpret)
{
    TInterpret* old = Interpret();
    if (old == interpret) return;
    // Stored before the old renderer is freed, so that Interpret() already answers the new one
    // during the freeing.
    m_interpret = ElementHandle(interpret);
    if (old) FreeElement(old);
    if (!interpret) return;
    AddElement(interpret);
    // A new renderer starts with its own values; these calls bring it to what the layer was set to
    // before it came.
    Tell("COLOR", m_color);
    Tell("SYMBOL", m_symbol);
    Tell("USECOLOR", m_useColor);
    Tell("USESYMBOL", m_useSymbol);
}

QString TInterpretLayer::InterpretName() const
{
    TInterpret* interpret = Interpret();
    return interpret ? interpret->ClassType().name : QString();
}

void TInterpretLayer::SetInterpretName(const QString& name)
{
    // The same class under another letter case keeps the present renderer, and with it whatever
    // was set on it.
    if (Interpret() && InterpretName().compare(name, Qt::CaseInsensitive) == 0) return;
    TElementClass cls = name.isEmpty() ? nullptr : GetKavraClass(name);
    TInterpret* interpret = nullptr;
    // A name that gives no class, a class that cannot be created or one that is no TInterpret
    // leaves null, and SetInterpret then removes the present renderer.
    if (cls && cls->create && cls->InheritsFrom(&TInterpret::StaticClass()))
        interpret = dynamic_cast<TInterpret*>(cls->create());
    SetInterpret(interpret);
}

QString TInterpretLayer::LayerClassName() const { return m_layerClass ? m_layerClass->name : QString(); }

// The class of elements the layer's own renderer draws. Without it QProcessBefore does not switch
// to that renderer, even when the layer has one.
void TInterpretLayer::SetLayerClassName(const QString& name)
{
    m_layerClass = name.isEmpty() ? nullptr : GetKavraClass(name);
}

void TInterpretLayer::SetUseColor(bool v)
{
    m_useColor = v;
    Tell("USECOLOR", v);
}

void TInterpretLayer::SetUseSymbol(bool v)
{
    m_useSymbol = v;
    Tell("USESYMBOL", v);
}

void TInterpretLayer::SetColor(qint32 v)
{
    m_color = v;
    Tell("COLOR", v);
}

void TInterpretLayer::SetSymbol(qint32 v)
{
    m_symbol = v;
    Tell("SYMBOL", v);
}

// Both scale limits are exclusive and 0 means no limit: with 1000 and 5000 the layer shows at 1001
// but not at 1000 or 5000. A transparency of 100 would show nothing, so such a layer is skipped
// altogether.
bool TInterpretLayer::VisibleAt(double scale) const
{
    if (m_switchedOff || m_transparency == 100) return false;
    if (m_minScale != 0 && !(m_minScale < scale)) return false;
    if (m_maxScale != 0 && !(m_maxScale > scale)) return false;
    return true;
}

// ---------------------------------------------------------------- TInterpretContainer

KAVRA_IMPLEMENT(TInterpretContainer, kUnit)

void TInterpretContainer::AddElement(TElement* element)
{
    TRectEntity::AddElement(element);
    // Elements without a rectangle of their own do not touch the container's.
    if (dynamic_cast<TRectEntity*>(element)) UpdateRect(element);
}

// ---------------------------------------------------------------- TUniversalInterpret

KAVRA_IMPLEMENT(TUniversalInterpret, kUnit)

void TUniversalInterpret::DescribeClass(TClassBuilder<TUniversalInterpret>& b)
{
    using U = TUniversalInterpret;
    b.prop("Script", &U::Script, &U::SetScript).never();
    b.prop("Tile", &U::Tile, &U::SetTile);
    b.prop("TilePart", &U::TilePart, &U::SetTilePart);
    b.prop("TileDevice", &U::TileDevice, &U::SetTileDevice).never();
    b.writeOnly("FrameElement", &U::SetFrameElement).never();
    b.prop("LastScript", &U::LastScript, &U::SetLastScript);
    b.readOnly("Timer", &U::Timer).never();
    b.prop("CanGoInside", &U::CanGoInside, &U::SetCanGoInside).def(0);
    b.readOnly("InterpretByLayer", &U::InterpretByLayer).never();
    b.readOnly("Interpret", &U::CurrentInterpret).never();
    b.readOnly("Counter", &U::Counter).never();
}

TInterpretScript* TUniversalInterpret::Script() const
{
    return dynamic_cast<TInterpretScript*>(ElementFromHandle(m_script));
}

// The handle is set before AddElement, whose override here adopts a script only when none is set.
// A null script just removes the present one.
void TUniversalInterpret::SetScript(TInterpretScript* script)
{
    TInterpretScript* old = Script();
    if (old == script) return;
    m_script = ElementHandle(script);
    if (old) FreeElement(old);
    if (script) AddElement(script);
}

// A script, tile device or timer that comes in as a plain child is taken into use if that place is
// still free. A later one of the same kind becomes a child but does not replace the first.
void TUniversalInterpret::AddElement(TElement* element)
{
    TInterpret::AddElement(element);
    if (auto* script = dynamic_cast<TInterpretScript*>(element)) {
        if (!Script()) m_script = ElementHandle(script);
    } else if (auto* device = dynamic_cast<TTileDevice*>(element)) {
        if (!dynamic_cast<TTileDevice*>(ElementFromHandle(m_tileDevice)))
            m_tileDevice = ElementHandle(device);
    } else if (auto* timer = dynamic_cast<TTickElement*>(element)) {
        if (!dynamic_cast<TTickElement*>(ElementFromHandle(m_timer))) m_timer = ElementHandle(timer);
    }
}

// Never answers null: the first request without a device creates a transparent one. Its handle is
// stored before AddElement, so the override finds the place taken.
TTileDevice* TUniversalInterpret::TileDevice()
{
    if (auto* device = dynamic_cast<TTileDevice*>(ElementFromHandle(m_tileDevice))) return device;
    auto* device = new TTransparentTileDevice();
    m_tileDevice = ElementHandle(device);
    AddElement(device);
    return device;
}

void TUniversalInterpret::SetTileDevice(TTileDevice* device)
{
    // Unlike the script, the device cannot be removed by null, only replaced.
    if (!device) return;
    auto* old = dynamic_cast<TTileDevice*>(ElementFromHandle(m_tileDevice));
    if (old == device) return;
    m_tileDevice = ElementHandle(device);
    if (old) FreeElement(old);
    AddElement(device);
}

void TUniversalInterpret::SetFrameElement(TElement* element)
{
    // Only the transparent kind of tile device takes a frame element; with another kind the call
    // has no effect.
    if (auto* device = dynamic_cast<TTransparentTileDevice*>(TileDevice())) device->SetFrameELement(element);
}

// Creates the timer on first use, like TileDevice(), with the default refresh interval; one added
// as a child beforehand keeps its own.
TTickElement* TUniversalInterpret::Timer()
{
    if (auto* timer = ElementAs<TTickElement>(ElementFromHandle(m_timer))) return timer;
    auto* timer = new TTickElement();
    timer->SetInterval(kRefreshInterval);
    m_timer = ElementHandle(timer);
    AddElement(timer);
    return timer;
}

TInterpret* TUniversalInterpret::CurrentInterpret() const
{
    return dynamic_cast<TInterpret*>(ElementFromHandle(m_current));
}

void TUniversalInterpret::SetBreakWork(bool v)
{
    TInterpret::SetBreakWork(v);
    // Only setting the break is passed on to the renderer at work; clearing it stays here.
    if (!v) return;
    try {
        // The own flag is already set, so an exception from the renderer does not undo the request
        // and is kept from the caller.
        if (TInterpret* current = CurrentInterpret()) current->SetBreakWork(true);
    } catch (...) {
    }
}

// Walks the whole input once for each pass of the script; without a script nothing is drawn. A
// script error or a break ends the loop, and a break also ends the tiles in DoIt through m_broken.
void TUniversalInterpret::RunPasses()
{
    TInterpretScript* script = Script();
    if (!script) return;
    const int passes = script->PassesCount();
    for (int pass = 0; pass < passes && !m_broken; ++pass) {
        script->SetPass(pass);
        if (script->IsError()) break;
        // Cleared before the walk and set by AfterDoIt, so it tells a walk that reached its end
        // from one that stopped on the way.
        m_passDone = false;
        TInterpret::DoIt();
        // A walk that failed ends the drawing as a break does.
        if (!m_passDone) m_broken = true;
        // A walk broken off inside layers ends them here.
        LeaveAllLayers();
    }
}

void TUniversalInterpret::DoIt()
{
    // Refresh handles messages in the middle of a walk, and one of them may ask for drawing again;
    // such a nested call returns at once.
    if (Busy()) return;
    m_broken = false;
    if (!m_tile) {
        RunPasses();
        return;
    }
    TDevice* target = Device();
    TTileDevice* tiles = TileDevice();
    if (!target) return;
    // The tile device draws on in place of the target and passes its tiles to it. When it already
    // is the device there is nothing to swap, and nothing to swap back below.
    if (target != tiles) {
        tiles->SetDevice(target);
        SwapDevice(tiles);
    }
    const int count = tiles->TilesCount();
    if (count > 1) {
        dx::ui::ui().progressStart(QStringLiteral("Interpretace Bitmapových Dlaždic"), 0, count);
        dx::ui::ui().progressText(QStringLiteral("Inicializace...."));
    }
    try {
        while (!tiles->LastTile() && !m_broken) {
            if (count > 1) {
                // Tiles count from 0, the user sees them from 1: tile 0 of 4 is shown as 1 of 4.
                dx::ui::ui().progressPosition(tiles->Tile() + 1);
                dx::ui::ui().progressText(
                    QStringLiteral("Interpretace %1. dlaždice z %2").arg(tiles->Tile() + 1).arg(count));
            }
            // Each tile gets all passes between its own Reset and Close. A break inside RunPasses
            // still closes the tile; the loop condition then ends the drawing.
            tiles->Reset();
            RunPasses();
            tiles->Close();
            tiles->NextTile();
        }
    } catch (...) {
        // The target must be back and the progress ended before the exception goes on, or later
        // drawing would go to the tile device.
        if (target != tiles) SwapDevice(target);
        if (count > 1) dx::ui::ui().progressEnd();
        throw;
    }
    if (target != tiles) SwapDevice(target);
    if (count > 1) dx::ui::ui().progressEnd();
}

bool TUniversalInterpret::LayerVisible(const TInterpretLayer* layer) const
{
    TDevice* device = Device();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    // Without a projection the scale counts as 0, which hides layers with a lower limit above 0.
    return layer->VisibleAt(projection ? projection->Scale() : 0);
}

// Lets non-layers through unchanged, refuses layers not visible and sets up the others. Each
// change made here has its counterpart in LeaveLayer, so the two must be kept in step.
bool TUniversalInterpret::QProcessBefore(TElement* element)
{
    auto* layer = ElementAs<TInterpretLayer>(element);
    if (!layer) return true;
    if (!LayerVisible(layer)) return false;
    // What the enclosing layer set is kept and given back when this one
    // ends. Only the outermost transparent layer blends: the device keeps
    // one copy of the picture.
    TEnteredLayer entered {
        ElementHandle(layer), m_interpretByLayer, m_layerClass, m_layerInterpret, false, false};
    // A 50 % layer inside a 30 % one starts no blending of its own; its entry keeps transparency
    // false, so leaving it does not end the outer one.
    const bool blending = std::any_of(
        m_layers.begin(), m_layers.end(), [](const TEnteredLayer& l) { return l.transparency; });
    if (!blending && layer->Transparency() != 0) {
        TransparencyBegin(layer->Transparency());
        entered.transparency = true;
    }
    TDevice* device = Device();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    // The former scale is kept on the layer itself, not in the entry; LeaveLayer tests the same
    // conditions before giving it back.
    if (layer->VirtualScale() > 0 && projection) {
        layer->BackVirtualScale = projection->VirtualScale();
        projection->SetVirtualScale(layer->VirtualScale());
    }
    TInterpret* own = layer->Interpret();
    // Needs both a renderer and a class. A layer lacking either leaves the choice as it was, so
    // inside a layer with its own renderer that one goes on drawing.
    if (own && layer->LayerClass()) {
        m_layerInterpret = ElementHandle(own);
        own->Reset(device);
        own->ResetLayer(layer);
        m_layerClass = layer->LayerClass();
        m_interpretByLayer = true;
        entered.ownInterpret = true;
    }
    m_layers.push_back(entered);
    return true;
}

// Undoes what QProcessBefore set up for the innermost layer. The stack must not be empty; both
// callers check that.
void TUniversalInterpret::LeaveLayer()
{
    const TEnteredLayer entered = m_layers.back();
    m_layers.pop_back();
    // Closed before m_layerInterpret is restored below, because the renderer to close is found
    // through it.
    if (entered.ownInterpret)
        if (auto* own = dynamic_cast<TInterpret*>(ElementFromHandle(m_layerInterpret))) own->Close();
    auto* layer = dynamic_cast<TInterpretLayer*>(ElementFromHandle(entered.layer));
    TDevice* device = Device();
    if (layer && layer->VirtualScale() > 0 && device && device->Projection())
        device->Projection()->SetVirtualScale(layer->BackVirtualScale);
    m_interpretByLayer = entered.interpretByLayer;
    m_layerClass = entered.layerClass;
    m_layerInterpret = entered.layerInterpret;
    if (entered.transparency) TransparencyEnd();
}

void TUniversalInterpret::LeaveAllLayers()
{
    while (!m_layers.empty()) LeaveLayer();
}

// Visible layers are always entered. Another element is entered only if it is a TEntity and the
// renderer that drew it left its inside to this walk; Process presets true for elements no
// renderer took.
bool TUniversalInterpret::QGoInside(TElement* element)
{
    if (auto* layer = ElementAs<TInterpretLayer>(element)) return LayerVisible(layer);
    return m_canGoInside && ElementAs<TEntity>(element);
}

bool TUniversalInterpret::QProcessAfter(TElement* element)
{
    auto* layer = ElementAs<TInterpretLayer>(element);
    // A layer that was not entered (not visible) has nothing to end.
    if (layer && !m_layers.empty() && m_layers.back().layer == ElementHandle(layer)) LeaveLayer();
    return false;
}

void TUniversalInterpret::RunOn(TInterpret* interpret, TElement* element)
{
    // Lets SetBreakWork reach the renderer while its DoIt runs.
    m_current = ElementHandle(interpret);
    interpret->SetInput(element);
    interpret->SetPrinting(Printing());
    // A renderer that walks a whole layer itself looks at the queue as this
    // one does, so that a break stops it within the layer.
    interpret->SetWalkWatcher(this);
    interpret->DoIt();
    interpret->SetWalkWatcher(nullptr);
    // Asked for this very element, and read by QGoInside afterwards to decide about its children.
    m_canGoInside = interpret->CanUniGoInside(element);
    m_current = 0;
}

void TUniversalInterpret::WatchWalk()
{
    // Refresh comes first, since the messages it handles may be what asks for the break tested
    // next.
    Refresh();
    if (BreakWork()) throw EBreakInterpret();
}

void TUniversalInterpret::Process(TElement* element)
{
    // Reset for every element, so that the previous renderer's answer does not decide about this
    // one.
    m_canGoInside = true;
    // Inside a layer with its own renderer the script is not asked at all: elements of the layer's
    // class go to that renderer and others are not drawn.
    if (!m_interpretByLayer) {
        TInterpretScript* script = Script();
        if (script && script->ItsMyElement(element))
            if (TInterpret* interpret = script->InterpretForElement(element)) RunOn(interpret, element);
    } else if (m_layerClass && element && element->ClassType().InheritsFrom(m_layerClass)) {
        if (auto* own = dynamic_cast<TInterpret*>(ElementFromHandle(m_layerInterpret))) RunOn(own, element);
    }
    Refresh();
    if (BreakWork()) {
        // By now RunOn has cleared m_current, so SetBreakWork would no longer find the layer's
        // renderer; it is told directly.
        if (m_interpretByLayer)
            if (auto* own = dynamic_cast<TInterpret*>(ElementFromHandle(m_layerInterpret)))
                own->SetBreakWork(true);
        m_broken = true;
        throw EBreakInterpret();
    }
}

// Cheap to call for every element: it returns at once until the timer's interval has passed, then
// shows the picture so far and handles waiting messages.
void TUniversalInterpret::Refresh()
{
    TTickElement* timer = Timer();
    if (!timer->Alarm()) return;
    // While paused the timer gives no alarm, so a Refresh reached from the messages below returns
    // immediately.
    timer->SetPause(true);
    // An unfinished tile is shown only when TilePart asks for it.
    if (m_tile && m_tilePart) TileDevice()->ReFreshDevice();
    PostMsgToOwners(tm_Repaint, nullptr, false);
    ProcessPendingMessages();
    // What the window's input posted meanwhile (a break asked for by a key)
    // is handled now, not a tick later.
    DrainEngineMessages();
    // Ends the pause and counts the next interval from here, so the time spent on repainting is
    // not taken from the drawing.
    timer->Reset();
}

// Prepares one pass: the script gets the current device, which is the tile device while tiling,
// and the first refresh waits a full interval.
void TUniversalInterpret::BeforeDoIt()
{
    if (TInterpretScript* script = Script()) script->Reset(Device());
    Timer()->Reset();
    m_counter = 0;
}

void TUniversalInterpret::AfterDoIt()
{
    // Tells RunPasses that the walk got to its end; without it the remaining passes and tiles are
    // dropped.
    m_passDone = true;
    if (TInterpretScript* script = Script()) script->Close();
    PostMsgToOwners(tm_Done, nullptr, false);
}

void TUniversalInterpret::On_tm_ReView(TKavraMessage* message, bool& handled)
{
    ProcessPendingMessages();
    // A drawing that runs keeps its device: clearing it now would lose what
    // is drawn so far while the walk goes on.
    if (Busy()) {
        handled = true;
        return;
    }
    TDevice* device = Device();
    // A message that carries data asks for less than the whole picture, so the device is then not
    // cleared.
    const bool whole = !message || !message->Data();
    if (whole && device) device->Reset();
    TInterpret::On_tm_ReView(message, handled);
    // Asked for again, because the device may have changed while the view was drawn.
    if ((device = Device())) device->Close();
}

// Redraws only the surroundings of the element in the message: its rectangle is widened, cut to
// the visible part and set as the clip, and the ordinary review then runs inside it. The message
// counts as handled even when nothing is drawn.
void TUniversalInterpret::On_tm_ReViewByElement(TKavraMessage* message, bool& handled)
{
    ProcessPendingMessages();
    handled = true;
    if (Busy()) return;
    auto* rect = message ? dynamic_cast<TRectEntity*>(message->Data()) : nullptr;
    TDevice* device = Device();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    T_Page* page = device ? device->Page() : nullptr;
    if (!rect || !projection || !page) return;
    TDoubleRect r = rect->DoubleRect();
    r.MinX -= kReviewMargin;
    r.MinY -= kReviewMargin;
    r.MaxX += kReviewMargin;
    r.MaxY += kReviewMargin;
    const TDoubleRect view = projection->CLipModelView();
    // The common part of both rectangles: an element from 100 to 200 widens to 90 to 210, and with
    // a view from 0 to 150 leaves 90 to 150.
    const TDoubleRect clip {std::max(r.MinX, view.MinX), std::max(r.MinY, view.MinY),
        std::min(r.MaxX, view.MaxX), std::min(r.MaxY, view.MaxY)};
    // The element lies outside the view, so the device is left untouched.
    if (clip.MinX >= clip.MaxX || clip.MinY >= clip.MaxY) return;
    projection->SetCLipModelView(clip);
    page->SetClipping(true);
    if (!NoResetReviewByELement()) device->Reset();
    // With the element still in it the message would not stand for the whole input; the clip alone
    // limits the drawing. The message is not null here, since rect came from it.
    message->SetData(nullptr);
    TInterpret::On_tm_ReView(message, handled);
    if ((device = Device())) {
        if (T_Page* p = device->Page()) {
            // The clip served this redraw only; the page gets its full rectangle back before the
            // device is closed.
            p->SetClipping(false);
            p->SetClipRegion(p->Rect());
        }
        device->Close();
    }
}

void TUniversalInterpret::TransparencyBegin(int percent)
{
    if (TDevice* device = Device()) device->TransparencyBegin(percent);
}

void TUniversalInterpret::TransparencyEnd()
{
    if (TDevice* device = Device()) device->TransparencyEnd();
}

void RegisterUniversalInterpretClasses()
{
    static bool done = false;
    // Later calls do nothing, so callers need not know whether the classes are registered already.
    if (done) return;
    done = true;
    RegisterInterpretScriptClasses();
    RegisterKavraClass<TInterpretLayer>();
    RegisterKavraClass<TInterpretContainer>();
    RegisterKavraClass<TUniversalInterpret>();
}
