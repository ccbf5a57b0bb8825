// The embedded map component's drawing onto the host's own canvases: the
// map as the screen shows it, at a scale or fitted to a rectangle, through
// the map link tool's renderer and a canvas device of the moment; the
// model rectangle such a drawing would cover; one symbol or the legend,
// drawn by the engine's scripts; and the map image of the frame saved to a
// BMP or JPEG file, whole or not at all.
//
// Every operation reports through Error: 0 when done, 1 when the component
// is off or without its map link tool, or when what was asked cannot be
// done (a painter that paints nothing, an empty target rectangle, a scale
// that is no scale, a drawing broken off, a missing legend script, a file
// that could not be written). None raises to the host, and the host's
// painter is handed back in the state it came in.
#include "gis/component/kavra01_canvas.h"

#include "core/model/element.h"
#include "core/model/messages.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/component/kavra01.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/geometry/page.h"
#include "gis/maptools/linktool.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpret.h"
#include "gis/render/universal.h"
#include "gis/tools/formtool.h"
#include "gis/tools/interaction.h"
#include "platform/paths/paths.h"
#include "platform/paths/savefile.h"

#include <QImageWriter>
#include <QPainter>

#include <cmath>
#include <exception>
#include <memory>
#include <optional>

namespace {

TGraphicLinkTool* LinkToolOf(TTool* tool) { return dynamic_cast<TGraphicLinkTool*>(tool); }

// A scale a drawing can have: 0 (fit) or a positive finite denominator.
bool UsableScale(double scale) { return std::isfinite(scale) && scale >= 0; }

// A model rectangle a drawing can be fitted to: finite, and not a point.
bool FittableRect(const TDoubleRect& r)
{
    const double dx = r.MaxX - r.MinX, dy = r.MaxY - r.MinY;
    return std::isfinite(dx) && std::isfinite(dy) && dx >= 0 && dy >= 0 && (dx > 0 || dy > 0);
}

// A canvas device on the host's painter for one operation. The page comes
// from the painter; with the target's rectangle and resolution in use the
// page is limited to that rectangle (page, clip region, clipping on, the
// drawing centred in it, the painter held to it as well) and, for a
// resolution above 0, takes that many dots per inch. When the session ends
// the painter gets its state back and the device lets go of it; the device
// is freed unless an owner took it.
class TCanvasSession {
public:
    TCanvasSession(QPainter* canvas, QRect r, int dpi, bool useRectAndDPI, std::optional<qint32> pageColor)
        : m_canvas(canvas)
    {
        if (!canvas || !canvas->isActive() || !canvas->device()) return;
        if (useRectAndDPI && (r.width() <= 0 || r.height() <= 0)) return;
        canvas->save();
        m_saved = true;
        auto* device = new TCanvasDevice();
        m_device = ElementHandle(device);
        try {
            device->SetCanvas(canvas);
            T_Page* page = device->Page();
            if (!page) return;
            if (pageColor) page->SetColor(*pageColor);
            if (useRectAndDPI) {
                const TRect rect {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
                page->SetRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
                page->SetClipRegion(rect);
                page->SetClipping(true);
                page->SetCenterToClipRegion(true);
                if (dpi > 0) page->SetResolution(dpi * 1000 / 25.4, dpi * 1000 / 25.4);
                canvas->setClipRect(r, Qt::IntersectClip);
            }
            if (page->HRes() <= 0 || page->VRes() <= 0 || page->Width() <= 0 || page->Height() <= 0) return;
            m_ok = true;
        } catch (const std::exception&) {
        }
    }
    ~TCanvasSession()
    {
        if (auto* device = dynamic_cast<TCanvasDevice*>(ElementFromHandle(m_device))) {
            device->SetCanvas(nullptr);
            if (device->NoOwners()) delete device;
        }
        if (m_saved) m_canvas->restore();
    }
    TCanvasSession(const TCanvasSession&) = delete;
    TCanvasSession& operator=(const TCanvasSession&) = delete;

    // None when the canvas cannot be drawn on.
    TCanvasDevice* Device() const
    {
        return m_ok ? dynamic_cast<TCanvasDevice*>(ElementFromHandle(m_device)) : nullptr;
    }
    T_Page* Page() const { return Device() ? Device()->Page() : nullptr; }
    TPageProjection* Projection() const { return Device() ? Device()->Projection() : nullptr; }

private:
    QPainter* m_canvas = nullptr;
    quint32 m_device = 0;
    bool m_saved = false;
    bool m_ok = false;
};

// Writes the image in the format to the file, or nothing: the image goes
// to a temporary file beside the target, which takes the target's name
// only when all of it was written.
bool WriteImageFile(const QImage& image, const QString& fileName, const char* format, int quality)
{
    if (fileName.isEmpty() || image.isNull()) return false;
    dx::paths::TSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&file, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

QImage JpegSourceImage(const QImage& bitmap, bool grayscale, qint32 pixelFormat)
{
    QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    if (grayscale || pixelFormat == 1) return image.convertToFormat(QImage::Format_Grayscale8);
    return image;
}

// ---- drawing the map onto a canvas ----

void TKavra01::PrintToCanvas(QPainter* canvas, double& scale, QRect r, int dpi, bool useRectAndDPI)
{
    Error = err_OK;
    TGraphicLinkTool* link = m_active ? LinkToolOf(Tool()) : nullptr;
    TInterpret* renderer = link ? link->Interpret() : nullptr;
    TDevice* screen = renderer ? renderer->Device() : nullptr;
    TPageProjection* view = screen ? screen->Projection() : nullptr;
    if (!view) {
        Error = err_NotActive;
        return;
    }
    PrintToCanvas(canvas, view->ModelView(), scale, r, dpi, useRectAndDPI);
}

void TKavra01::PrintToCanvas(
    QPainter* canvas, const TDoubleRect& rect, double& scale, QRect r, int dpi, bool useRectAndDPI)
{
    Error = err_OK;
    if (!m_active || !LinkToolOf(Tool())) {
        Error = err_NotActive;
        return;
    }
    if (!UsableScale(scale) || (scale == 0 && !FittableRect(rect))) {
        Error = err_NotActive;
        return;
    }
    // A drawing of the screen that waits goes first, so that it is drawn
    // on the screen and not onto the host's canvas.
    ProcessPendingMessages();
    TGraphicLinkTool* link = m_active ? LinkToolOf(Tool()) : nullptr;
    TInterpret* renderer = link ? link->Interpret() : nullptr;
    TDevice* screen = renderer ? renderer->Device() : nullptr;
    // A renderer that draws now (this call came from within its drawing)
    // keeps its device: swapping it would send the rest of the screen's
    // picture onto the canvas.
    if (!screen || !screen->Page() || renderer->Busy()) {
        Error = err_NotActive;
        return;
    }
    TCanvasSession session(canvas, r, dpi, useRectAndDPI, screen->Page()->Color());
    TPageProjection* projection = session.Projection();
    if (!projection) {
        Error = err_NotActive;
        return;
    }
    try {
        if (scale != 0) {
            projection->ChangeProjection(
                {rect.MinX + (rect.MaxX - rect.MinX) / 2, rect.MinY + (rect.MaxY - rect.MinY) / 2}, scale,
                session.Page());
        } else {
            projection->ChangeProjectionByRect(rect, session.Page());
        }
    } catch (const std::exception&) {
        Error = err_NotActive;
        return;
    }
    if (!(projection->Scale() > 0) || !std::isfinite(projection->Scale())) {
        Error = err_NotActive;
        return;
    }
    if (scale == 0) scale = projection->Scale();

    const quint32 rendererHandle = ElementHandle(renderer);
    const quint32 screenHandle = ElementHandle(screen);
    const quint32 linkHandle = ElementHandle(link);
    const bool breakWaiting = link->StatusBit(TGraphicForm::st_BREAK_AND_DOIT);
    TCanvasDevice* device = session.Device();
    renderer->SetDevice(device);
    bool drawn = true;
    try {
        device->Reset();
        renderer->DoIt();
    } catch (const std::exception&) {
        drawn = false;
    }
    // The renderer draws on the screen again (whatever of it and of the
    // screen's device is still there after the messages handled meanwhile).
    if (auto* after = dynamic_cast<TInterpret*>(ElementFromHandle(rendererHandle)))
        after->SetDevice(dynamic_cast<TDevice*>(ElementFromHandle(screenHandle)));
    else
        drawn = false;
    // A view change meanwhile broke the drawing off: the canvas holds part
    // of the map only.
    auto* linkAfter = dynamic_cast<TGraphicLinkTool*>(ElementFromHandle(linkHandle));
    if (!linkAfter || (!breakWaiting && linkAfter->StatusBit(TGraphicForm::st_BREAK_AND_DOIT))) {
        drawn = false;
        // The screen's drawing asked for meanwhile waits for the end of this
        // one, which a drawing broken off does not report itself.
        auto* after = dynamic_cast<TInterpret*>(ElementFromHandle(rendererHandle));
        if (linkAfter && after) after->PostMsg(tm_Done, linkAfter, nullptr, false);
    }
    if (!drawn) Error = err_NotActive;
}

TDoubleRect TKavra01::PrintToCanvas_PrepareRect(
    QPainter* canvas, double& scale, QRect r, int dpi, bool useRectAndDPI)
{
    Error = err_OK;
    TGraphicLinkTool* link = m_active ? LinkToolOf(Tool()) : nullptr;
    TInterpret* renderer = link ? link->Interpret() : nullptr;
    TDevice* screen = renderer ? renderer->Device() : nullptr;
    TPageProjection* view = screen ? screen->Projection() : nullptr;
    if (!view || !screen->Page()) {
        Error = err_NotActive;
        return {};
    }
    const TDoubleRect current = view->ModelView();
    if (!UsableScale(scale) || (scale == 0 && !FittableRect(current))) {
        Error = err_NotActive;
        return {};
    }
    TCanvasSession session(canvas, r, dpi, useRectAndDPI, screen->Page()->Color());
    TPageProjection* projection = session.Projection();
    if (!projection) {
        Error = err_NotActive;
        return {};
    }
    try {
        if (scale != 0)
            projection->ChangeProjection(view->CenterPoint(), scale, session.Page());
        else
            projection->ChangeProjectionByRect(current, session.Page());
    } catch (const std::exception&) {
        Error = err_NotActive;
        return {};
    }
    if (!(projection->Scale() > 0) || !std::isfinite(projection->Scale())) {
        Error = err_NotActive;
        return {};
    }
    if (scale == 0) scale = projection->Scale();
    return projection->ModelView();
}

// ---- one symbol or the legend, drawn by the engine's scripts ----

bool TKavra01::PrintSymbLegToCanvas(QPainter* canvas, double scale, QRect r, int dpi, bool useRectAndDPI,
    bool test, int& rows, bool oneSymbol, QChar kind, qint32 kod)
{
    Error = err_OK;
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    TWorld* world = main ? World() : nullptr;
    if (!world) {
        Error = err_NotActive;
        return false;
    }
    const QString script = QStringLiteral("VIRERA\\")
        + (oneSymbol ? QStringLiteral("PrintSymbolToCanvas.oil") : QStringLiteral("PrintLegendToCanvas.oil"));
    // Without its script nothing would draw the legend: that is no success.
    TOptions* options = main->Options();
    if (!dx::paths::exists(ExpandScriptName(script, options ? options->ScriptDirectory : QString()))) {
        Error = err_NotActive;
        return false;
    }
    TCanvasSession session(canvas, r, dpi, useRectAndDPI, std::nullopt);
    TPageProjection* projection = session.Projection();
    if (!projection) {
        Error = err_NotActive;
        return false;
    }
    try {
        projection->ChangeProjectionSimple(session.Page());
    } catch (const std::exception&) {
        Error = err_NotActive;
        return false;
    }

    auto* owner = new TOwnerEntity();
    owner->SetName(QStringLiteral("LEGCANVAS"));
    auto* params = new TStringListElement();
    params->SetName(QStringLiteral("Params"));
    owner->AddElement(params);
    TObjectModel* model = world->ObjectModel();
    model->AddElement(owner);
    const TDoubleRect extent = projection->ModelView();
    params->SetDoubleByName(QStringLiteral("Scale"), scale);
    params->SetDoubleByName(QStringLiteral("Minx"), extent.MinX);
    params->SetDoubleByName(QStringLiteral("Miny"), extent.MinY);
    params->SetDoubleByName(QStringLiteral("Maxx"), extent.MaxX);
    params->SetDoubleByName(QStringLiteral("Maxy"), extent.MaxY);
    params->SetStringByName(QStringLiteral("Result"), QStringLiteral("True"));
    if (oneSymbol) {
        params->SetStringByName(QStringLiteral("Kind"), QString(kind));
        params->SetIntegerByName(QStringLiteral("Kod"), kod);
    } else {
        params->SetStringByName(
            QStringLiteral("Test"), test ? QStringLiteral("True") : QStringLiteral("False"));
        params->SetStringByName(QStringLiteral("Rows"), QStringLiteral("0"));
    }
    owner->AddElement(session.Device());
    const quint32 ownerHandle = ElementHandle(owner);
    const quint32 paramsHandle = ElementHandle(params);

    RunVireraScript(
        oneSymbol ? QStringLiteral("PrintSymbolToCanvas.oil") : QStringLiteral("PrintLegendToCanvas.oil"));

    // The script may have freed the list, or the whole entity, itself: then
    // there is no answer, and no answer is no success.
    bool result = false;
    if (auto* after = dynamic_cast<TStringListElement*>(ElementFromHandle(paramsHandle))) {
        if (!oneSymbol) rows = after->GetIntegerByName(QStringLiteral("Rows"));
        result = after->GetBooleanByName(QStringLiteral("Result"));
    }
    if (TElement* entity = ElementFromHandle(ownerHandle)) {
        if (TWorld* w = World(); w && w->ObjectModel()->IndexOf(entity) >= 0)
            w->ObjectModel()->FreeElement(entity);
        else if (entity->NoOwners())
            delete entity;
    }
    return result;
}

bool TKavra01::PrintSymbolToCanvas(
    QPainter* canvas, double scale, QRect r, int dpi, bool useRectAndDPI, QChar kind, qint32 kod)
{
    int rows = 0;
    return PrintSymbLegToCanvas(canvas, scale, r, dpi, useRectAndDPI, false, rows, true, kind, kod);
}

bool TKavra01::PrintLegendToCanvas(
    QPainter* canvas, double scale, QRect r, int dpi, bool useRectAndDPI, bool test, int& rows)
{
    return PrintSymbLegToCanvas(canvas, scale, r, dpi, useRectAndDPI, test, rows, false, u'L', 0);
}

// ---- the map image to a file ----

namespace {

// The bitmap of the map image in the link tool's frame; none without one.
const QImage* FrameBitmap(TTool* tool)
{
    TGraphicLinkTool* link = LinkToolOf(tool);
    TGraphicToolFrame* frame = link ? link->GFrame() : nullptr;
    const QImage* bitmap = frame ? frame->ImageBitmap() : nullptr;
    return bitmap && !bitmap->isNull() ? bitmap : nullptr;
}

}  // namespace

void TKavra01::ExportToBMPFile(const QString& fileName)
{
    Error = err_OK;
    const QImage* bitmap = m_active ? FrameBitmap(Tool()) : nullptr;
    if (!bitmap || !WriteImageFile(*bitmap, fileName, "bmp", -1)) Error = err_NotActive;
}

void TKavra01::ExportToJPGFile(const QString& fileName)
{
    Error = err_OK;
    if (!m_active) {
        Error = err_NotActive;
        return;
    }
    if (JPGCompressionQuality > 100) JPGCompressionQuality = 100;
    if (JPGPixelFormat > 1) JPGPixelFormat = 1;
    const QImage* bitmap = FrameBitmap(Tool());
    if (!bitmap) {
        Error = err_NotActive;
        return;
    }
    const QImage image = JpegSourceImage(*bitmap, JPGGrayscale, JPGPixelFormat);
    const int quality = JPGCompressionQuality > 0 ? JPGCompressionQuality : -1;
    if (!WriteImageFile(image, fileName, "jpeg", quality)) Error = err_NotActive;
}

// ---- the map print of the main window ----

void TKavra01::SetMapInfo(const QStringList& lines)
{
    Error = err_OK;
    TWorld* world = m_active ? World() : nullptr;
    if (!world) {
        Error = err_NotActive;
        return;
    }
    TEntity* model = world->ObjectModel();
    const QString name = QStringLiteral("MAPINFO");
    auto* info = dynamic_cast<TStringListElement*>(model->FindElementName(name));
    // An element of another class under that name is replaced, not used.
    if (!info) {
        if (TElement* other = model->FindElementName(name)) model->FreeElement(other);
        info = new TStringListElement();
        info->SetName(name);
        model->AddElement(info);
    }
    info->FreeAll();
    for (const QString& line : lines) info->AddNameIsValue(line);
}

bool TKavra01::PrintToolOnPage(const QString& toolName)
{
    Error = err_OK;
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return false;
    }
    ProcessPendingMessages();
    std::unique_ptr<TElement> made(CreateRegisteredElement(QStringLiteral("TDynamicPrint")));
    auto* print = dynamic_cast<TTool*>(made.get());
    auto* tool = dynamic_cast<TInterfaceTool*>(main->GetToolByName(toolName));
    if (!print || !tool) return false;
    if (!SetPublishedObjectProp(print, QStringLiteral("Interpret"), tool->Interpret())) return false;
    ProcessPendingMessages();
    try {
        print->DoIt();
    } catch (const std::exception&) {
        // The print tool tells its outcome by its Error.
    }
    ProcessPendingMessages();
    made.reset();
    if (auto* form = dynamic_cast<TFormTool*>(tool)) form->SetVisible(false);
    return true;
}

// ---- the view exported ----

namespace {
// The export tool of that class set up for the link tool's view; none
// without it, or when the view's renderer is none the export tools draw
// through (a universal one).
std::unique_ptr<TTool> ExportTool(TGraphicLinkTool* link, const QString& toolClass, const QString& fileName)
{
    auto* renderer = link ? dynamic_cast<TUniversalInterpret*>(link->Interpret()) : nullptr;
    if (!renderer || !renderer->Device() || renderer->Busy() || !GetKavraClass(toolClass)) return nullptr;
    // Owned from the start: an element of that name that is no tool is
    // freed here.
    std::unique_ptr<TElement> made(CreateRegisteredElement(toolClass));
    if (!dynamic_cast<TTool*>(made.get())) return nullptr;
    std::unique_ptr<TTool> tool(static_cast<TTool*>(made.release()));
    tool->SetPropertyStringByName(QStringLiteral("FileName"), fileName);
    tool->SetPropertyStringByName(QStringLiteral("Interpret"), ElementHandleText(renderer));
    tool->SetPropertyStringByName(QStringLiteral("ByModel"), QStringLiteral("False"));
    return tool;
}
}  // namespace

bool TKavra01::ExportViewRaster(const QString& fileName)
{
    Error = err_OK;
    TGraphicLinkTool* link = m_active ? LinkToolOf(Tool()) : nullptr;
    ProcessPendingMessages();
    std::unique_ptr<TTool> tool = ExportTool(link, QStringLiteral("TRasTest"), fileName);
    TDevice* screen = tool ? link->Interpret()->Device() : nullptr;
    T_Page* page = screen ? screen->Page() : nullptr;
    TPageProjection* view = screen ? screen->Projection() : nullptr;
    if (!tool || !page || !view || page->Width() <= 0 || page->Height() <= 0) {
        Error = err_NotActive;
        return false;
    }
    const TDoubleRect r = view->ModelView();
    const QString across = QString::number((r.MaxX - r.MinX) / page->Width(), 'g', 17);
    const QString along = QString::number((r.MaxY - r.MinY) / page->Height(), 'g', 17);
    tool->SetPropertyStringByName(QStringLiteral("PixelSizeH"), across);
    tool->SetPropertyStringByName(QStringLiteral("PixelSizeV"), along);
    tool->SetPropertyStringByName(QStringLiteral("Rastyp"), QStringLiteral("5"));
    tool->SetPropertyStringByName(QStringLiteral("Compress"), QStringLiteral("4"));
    tool->DoIt();
    return true;
}

bool TKavra01::ExportViewPicture(const QString& fileName, const QString& format)
{
    Error = err_OK;
    TGraphicLinkTool* link = m_active ? LinkToolOf(Tool()) : nullptr;
    ProcessPendingMessages();
    std::unique_ptr<TTool> tool = ExportTool(link, QStringLiteral("TExportToBitmap"), fileName);
    T_Page* page = tool ? link->Interpret()->Device()->Page() : nullptr;
    if (!tool || !page || page->Width() <= 0 || page->Height() <= 0) {
        Error = err_NotActive;
        return false;
    }
    tool->SetPropertyStringByName(QStringLiteral("BMWidth"), QString::number(page->Width()));
    tool->SetPropertyStringByName(QStringLiteral("BMHeight"), QString::number(page->Height()));
    tool->SetPropertyStringByName(QStringLiteral("BMFormat"), format);
    tool->DoIt();
    return true;
}
