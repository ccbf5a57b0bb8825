/*
 * Gives tools that draw on a device their common view operations: setting up an image device,
 * wrapping data in an envelope, fitting, zooming and shifting the view, and choosing a child tool.
 * The functions keep no state and find the projection through the tool's device on each call, so a
 * tool without a device is an ordinary case. Devices and envelopes are handed out as handles:
 * NewImageDevice pairs with ImageDevice, and WrapInEnvelope with FreeEnvelope.
 */
#include "gis/tools/mapview.h"

#include "core/model/registry.h"
#include "core/tools/technology.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/render/interpret.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/interaction.h"

#include <memory>

namespace mapview {

namespace {

const QString kEnvelopeName = QStringLiteral("Obálka");

// Grows the envelope by the extents found in the element. A TRectEntity is tested first, so its
// own rectangle stands for all it contains; other entities are searched child by child, and
// anything else, null included, adds nothing.
void EnvelopeContents(TRectEntity* envelope, TElement* element)
{
    if (dynamic_cast<TRectEntity*>(element) || dynamic_cast<TCoordinate*>(element)) {
        envelope->UpdateRect(element);
    } else if (auto* entity = dynamic_cast<TEntity*>(element)) {
        for (int i = 0; i < entity->Count(); ++i) EnvelopeContents(envelope, entity->Get(i));
    }
}

}  // namespace

TPageProjection* Projection(const TDeviceTool& tool)
{
    TDevice* device = tool.Device();
    return device ? device->Projection() : nullptr;
}

quint32 NewImageDevice(TDeviceTool& tool)
{
    auto* device = new TImageCanvasDevice();
    tool.SetDevice(device);
    return ElementHandle(device);
}

TImageCanvasDevice* ImageDevice(quint32 handle)
{
    // Null when the element has been freed or is no image device, so the result must be checked.
    return dynamic_cast<TImageCanvasDevice*>(ElementFromHandle(handle));
}

void AttachBitmap(TDeviceTool& tool, TImageCanvasDevice* device, QImage* bitmap)
{
    if (!device) return;
    try {
        // The bitmap is set again only when it differs or the device has no handle; the page is
        // set up on every call.
        if (bitmap != device->Bitmap() || !device->Handle()) device->SetBitmap(bitmap);
        device->SetupPage(&tool);
    } catch (const std::exception&) {
    }
}

bool ElementRect(TElement* element, TDoubleRect& r)
{
    if (auto* rect = dynamic_cast<TRectEntity*>(element)) {
        r = rect->DoubleRect();
        return true;
    }
    if (auto* point = dynamic_cast<TCoordinate*>(element)) {
        // A point gives a rectangle of no size, with equal corners. When the result is false, r is
        // left unset.
        r = {point->GetX(), point->GetY(), point->GetX(), point->GetY()};
        return true;
    }
    return false;
}

void FitView(TDeviceTool& tool, TElement* element)
{
    TDevice* device = tool.Device();
    TPageProjection* projection = Projection(tool);
    TDoubleRect r;
    if (!device || !projection || !device->Page() || !ElementRect(element, r)) return;
    if (!TRectangle::IsValid(r)) return;
    try {
        projection->ChangeProjectionByRect(r, device->Page());
    } catch (const std::exception&) {
    }
}

quint32 WrapInEnvelope(TDeviceTool& tool, TElement* element)
{
    auto* envelope = new TRectEntity();
    envelope->SetName(kEnvelopeName);
    envelope->AddElement(element);
    try {
        EnvelopeContents(envelope, element);
    } catch (const std::exception&) {
    }
    tool.AddElement(envelope);
    // Only an element with an extent of its own moves the view; for a plain entity the view stays
    // where it was.
    if (dynamic_cast<TRectEntity*>(element) || dynamic_cast<TCoordinate*>(element)) FitView(tool, element);
    return ElementHandle(envelope);
}

void FreeEnvelope(TDeviceTool& tool, quint32& envelope)
{
    auto* wrap = dynamic_cast<TRectEntity*>(ElementFromHandle(envelope));
    // The caller's handle is cleared before the element is freed, so whatever the freeing sets off
    // no longer finds it there.
    envelope = 0;
    if (wrap) tool.FreeElement(wrap);
}

void ChangeInputKeepingView(TDeviceTool& tool, TElement* input)
{
    TPageProjection* projection = Projection(tool);
    // Centre and scale are read before SetInput, because the new input may change the projection.
    const double cx = projection ? projection->CenterPoint().X : 0;
    const double cy = projection ? projection->CenterPoint().Y : 0;
    const double scale = projection ? projection->Scale() : 0;
    tool.SetInput(input);
    // A centre with either coordinate at 0 counts as not set: (0, 500) is not restored, and the
    // change is only announced.
    if (projection && cx != 0 && cy != 0) {
        try {
            projection->ChangeProjection({cx, cy}, scale, tool.Device()->Page());
        } catch (const std::exception&) {
        }
    } else {
        tool.PostMsg(tm_ProjectionChanged, &tool, projection, false);
    }
}

void PostViewChanged(TDeviceTool& tool)
{
    tool.PostMsg(tm_BreakAndReView, &tool, nullptr, false);
    // The data is the projection, which is null when the tool has no device.
    tool.PostMsg(tm_ProjectionChanged, &tool, Projection(tool), false);
}

bool StepZoom(TDeviceTool& tool, const QString& how)
{
    const QString h = how.trimmed().toUpper();
    // The scale is a denominator, so zooming in divides it: 15000 becomes 10000, and OUT brings it
    // back to 15000. Any other word changes nothing and returns false.
    if (h == QLatin1String("IN"))
        tool.SetScale(tool.Scale() / 1.5);
    else if (h == QLatin1String("OUT"))
        tool.SetScale(tool.Scale() * 1.5);
    else
        return false;
    return true;
}

bool ShiftView(TDeviceTool& tool, const QString& where)
{
    TPageProjection* projection = Projection(tool);
    if (!projection) return false;
    const QString w = where.trimmed().toUpper();
    try {
        // Each step is three quarters of the visible size, so a view 1000 wide moves by 750 and
        // keeps a strip of 250 in sight.
        const TDoubleRect view = projection->ModelView();
        const double width = view.MaxX - view.MinX;
        const double height = view.MaxY - view.MinY;
        TDoubleCoord c = projection->CenterPoint();
        if (w == QLatin1String("UP"))
            c.Y += 0.75 * height;
        else if (w == QLatin1String("DOWN"))
            c.Y -= 0.75 * height;
        else if (w == QLatin1String("RIGHT"))
            c.X += 0.75 * width;
        else if (w == QLatin1String("LEFT"))
            c.X -= 0.75 * width;
        else
            return false;
        projection->SetCenterPoint(c);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Zooms so that the model point under the mouse stays under it. That point must be read before the
// scale changes, and the lengths after. On an 800 by 600 page with the mouse at (600, 150) the
// offsets are 200 and -150 pixels; at 2 units a pixel the new centre is m.X - 400, m.Y - 300. The
// vertical part is added because pixel rows grow downwards and model Y upwards.
bool ZoomAbout(TDeviceTool& tool, TKavraMouseEvent* mouse, double factor)
{
    TDevice* device = tool.Device();
    TPageProjection* projection = Projection(tool);
    if (!mouse || !device || !projection || !device->Page()) return false;
    try {
        const qint32 px = mouse->FX, py = mouse->FY;
        const qint32 w = device->Page()->Width(), h = device->Page()->Height();
        const TDoubleCoord m = projection->GetModelPoint(px, py);
        tool.SetScale(tool.Scale() * factor);
        const double cx = m.X - projection->GetModelLengthHoriz(px - w / 2);
        const double cy = m.Y + projection->GetModelLengthVert(py - h / 2);
        projection->SetCenterPoint({cx, cy});
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool ViewToElement(TDeviceTool& tool, TElement* element)
{
    TPageProjection* projection = Projection(tool);
    TDoubleRect r;
    if (!projection || !ElementRect(element, r)) return false;
    try {
        projection->SetModelView(r);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void DrawHighlight(TDeviceTool& tool, TElement* element)
{
    TDevice* device = tool.Device();
    if (!element || !device) return;
    // The interpret is created by its registered name and freed on leaving; if the result is no
    // TInterpret, nothing is drawn.
    std::unique_ptr<TElement> made(CreateRegisteredElement(QStringLiteral("TSelectedGeometryInterpret")));
    auto* highlight = dynamic_cast<TInterpret*>(made.get());
    if (!highlight) return;
    try {
        highlight->SetInput(element);
        highlight->Reset(device);
        highlight->DoIt();
        highlight->Close();
    } catch (const std::exception&) {
    }
}

// Returns true when the caller has to put its work off. The bit is set before the renderer is told
// to stop, so the request is already recorded when the drawing ends.
bool DeferWhileDrawing(TTool& tool, TInterpret* interpret, quint16 bit)
{
    if (!interpret || !interpret->Busy()) return false;
    tool.SetStatusBit(bit, true);
    interpret->SetBreakWork(true);
    return true;
}

qint32 PageColor(const TDeviceTool& tool)
{
    TDevice* device = tool.Device();
    return device && device->Page() ? device->Page()->Color() : 0;
}

void SetPageColor(TDeviceTool& tool, qint32 color)
{
    TDevice* device = tool.Device();
    if (device && device->Page()) device->Page()->SetColor(color);
}

QString ActiveToolName(TTechnology& tool)
{
    TTool* active = tool.GetActiveTool();
    return active ? active->GetName() : QString();
}

QString ActiveToolClassName(TTechnology& tool)
{
    TTool* active = tool.GetActiveTool();
    return active ? active->ClassName() : QString();
}

TTool* ToolOfClass(TTechnology& tool, TElementClass cls)
{
    if (!cls) return nullptr;
    for (int i = 0; i < tool.ToolCount(); ++i) {
        TTool* child = tool.Tool(i);
        // The first match in the tool order wins, and a tool of a derived class matches too.
        if (child && child->InheritsFrom(cls)) return child;
    }
    return nullptr;
}

void SelectToolByName(TTechnology& tool, const QString& name)
{
    // The child is not activated here; its owners are told of the choice and act on it. An unknown
    // name does nothing.
    if (TTool* child = tool.GetToolByName(name)) child->PostMsgToOwners(tm_ToolSelected, child, false);
}

void SelectToolByClassName(TTechnology& tool, const QString& name)
{
    TElementClass cls = nullptr;
    try {
        cls = FindKavraClass(name);
    } catch (const std::exception&) {
        // A class name that cannot be found ends as a null class, for which ToolOfClass returns
        // null, so nothing is posted.
        cls = nullptr;
    }
    if (TTool* child = ToolOfClass(tool, cls)) child->PostMsgToOwners(tm_ToolSelected, child, false);
}

}  // namespace mapview
