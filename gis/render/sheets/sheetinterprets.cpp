/*
 * Draws the contents of a sheet on a device: views, texts, text blocks, rectangles, selection
 * handles and map sheet outlines. Every renderer answers by class whether an element is its own,
 * and its Process casts again and leaves quietly when the element or the device does not fit.
 * Pens, fonts and text orientation are device state, set anew before drawing. The view renderer
 * alone changes the projection and clipping: it saves them, points them at the view's model, runs
 * a nested universal renderer and lets a guard put them back.
 */
#include "gis/render/sheets/sheetinterprets.h"

#include "core/model/registry.h"
#include "core/tools/tool.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpretscript.h"
#include "gis/render/universal.h"
#include "gis/views/drawstyles.h"
#include "gis/views/legend.h"
#include "gis/views/textblocks.h"
#include "gis/views/views.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPainter>

#include <memory>

namespace {
// Unit names handed to KAVRA_IMPLEMENT below. The view, text and text block renderers share the
// first, the rectangle and handle renderers the second.
const char* const kViewUnit = "I_view";
const char* const kRectUnit = "I_Rect";
const char* const kSheetUnit = "I_mspace";

// The builder of the default class-to-renderer script.
const char* const kDefaultScriptBuilder = "TUniversalOrvikScriptCreator";

constexpr qint32 kGrey = 0x808080;

// The width goes to Qt as it is, without scaling. A width in model units has to be set on the
// device afterwards, as the rectangle renderer does.
QPen MakePen(qint32 color, int width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(ColorToQColor(color));
    pen.setWidth(width);
    pen.setStyle(style);
    return pen;
}

// The class of the element or one of its ancestors has this name.
bool HasClassNamed(const TElement* element, const char* name)
{
    // Climbs from the element's own class through the parents, so a derived class matches its
    // ancestor's name as well. A null element has no class to start from and answers false.
    for (TElementClass c = element ? &element->ClassType() : nullptr; c; c = c->parent)
        if (c->name == QLatin1String(name)) return true;
    return false;
}

// The device state a view changes while its model is drawn, put back when
// the guard goes (also after a failure).
class TDeviceStateGuard {
public:
    // Reads the page and projection at once, so both must exist before a guard is made. It keeps
    // plain pointers to them and must end before the device does.
    explicit TDeviceStateGuard(TDevice* device) : m_page(device->Page()), m_projection(device->Projection())
    {
        m_clip = m_page->ClipRegion();
        m_clipping = m_page->Clipping();
        m_centre = m_page->CenterToClipRegion();
        m_center = m_projection->CenterPoint();
        m_scale = m_projection->Scale();
        m_angle = m_projection->Angle();
        m_rotateX = m_projection->RotateCenter_X();
        m_rotateY = m_projection->RotateCenter_Y();
        m_virtualScale = m_projection->VirtualScale();
    }
    ~TDeviceStateGuard()
    {
        // A destructor must not let an exception out: during the unwinding from a failed drawing
        // that would end the program. A failure here therefore drops the remaining steps of the
        // restoring.
        try {
            m_page->SetClipRegion(m_clip);
            m_page->SetClipping(m_clipping);
            m_page->SetCenterToClipRegion(m_centre);
            m_projection->SetAngle(m_angle);
            m_projection->SetRotateCenter_X(m_rotateX);
            m_projection->SetRotateCenter_Y(m_rotateY);
            m_projection->SetVirtualScale(m_virtualScale);
            // Comes last, when the clip region, the centring flag and the rotation are the old
            // ones again, and brings back centre and scale together.
            m_projection->ChangeProjection(m_center, m_scale, m_page);
        } catch (...) {
        }
    }
    // A copy would put the same state back a second time, at the end of its own life, over
    // whatever had been set since.
    TDeviceStateGuard(const TDeviceStateGuard&) = delete;
    TDeviceStateGuard& operator=(const TDeviceStateGuard&) = delete;

private:
    T_Page* m_page;
    TPageProjection* m_projection;
    TRect m_clip;
    bool m_clipping = false;
    bool m_centre = false;
    TDoubleCoord m_center;
    double m_scale = 0;
    double m_angle = 0;
    double m_rotateX = 0;
    double m_rotateY = 0;
    double m_virtualScale = 0;
};

// Fonts are drawn on a canvas only within a program with a GUI
// application object (a console program has none: Qt would end it).
bool CanvasCannotWrite(TDevice* device)
{
    // Holds back canvas devices only; other devices, and a null one, answer false and go on to
    // write their text.
    return dynamic_cast<TCanvasDevice*>(device)
        && !qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

// The font of a text on a canvas device: its family and style with the
// model height as the character height in pixels (0: the font's own).
// Answers that height.
int ApplyTextFont(TDevice* device, const QString& family, qint32 style, qint32 color, double modelHeight)
{
    TPageProjection* projection = device->Projection();
    QFont font = FontWithStyle(family, style);
    int pixels = 0;
    // A height of 0, or one that rounds to no pixels, leaves the font at its own size, because Qt
    // takes only pixel sizes above 0.
    if (modelHeight != 0 && projection) {
        pixels = projection->GetPageLengthVert1(modelHeight);
        if (pixels > 0) font.setPixelSize(pixels);
    }
    device->SetFont(font);
    device->SetTextColor(color);
    return pixels;
}
}  // namespace

Qt::PenStyle PenStyleToQt(qint32 style)
{
    switch (style) {
    case kPenDash:
        return Qt::DashLine;
    case kPenDot:
        return Qt::DotLine;
    case kPenDashDot:
        return Qt::DashDotLine;
    case kPenDashDotDot:
        return Qt::DashDotDotLine;
    case kPenClear:
        return Qt::NoPen;
    // Solid lines also stand in for a style number not listed here, so an unknown value still
    // draws.
    default:
        return Qt::SolidLine;
    }
}

Qt::BrushStyle BrushStyleToQt(qint32 style)
{
    switch (style) {
    case kBrushClear:
        return Qt::NoBrush;
    case kBrushHorizontal:
        return Qt::HorPattern;
    case kBrushVertical:
        return Qt::VerPattern;
    case kBrushFDiagonal:
        return Qt::FDiagPattern;
    case kBrushBDiagonal:
        return Qt::BDiagPattern;
    case kBrushCross:
        return Qt::CrossPattern;
    case kBrushDiagCross:
        return Qt::DiagCrossPattern;
    // As with the pens, an unlisted style number ends up solid, which fills the shape rather than
    // leaving it empty.
    default:
        return Qt::SolidPattern;
    }
}

QFont FontWithStyle(const QString& family, qint32 style)
{
    QFont font(family.isEmpty() ? QStringLiteral("Arial") : family);
    // Each bit is tested by itself, so styles combine: 5 is 4 + 1 and gives bold and underlined, 0
    // gives a plain font.
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    return font;
}

// ---------------------------------------------------------------- TViewInterpret

KAVRA_IMPLEMENT(TViewInterpret, kViewUnit)

void TViewInterpret::DescribeClass(TClassBuilder<TViewInterpret>& b)
{
    // Reading either property is not passive: both getters may create the nested renderer, and
    // this one may also build the default script.
    b.prop(
         "InterpretScript", [](TViewInterpret* v) -> TElement* { return v->InterpretScript(); },
         &TViewInterpret::SetInterpretScript)
        .never();
    b.readOnly("Interpret", &TViewInterpret::Interpret).never();
}

TUniversalInterpret* TViewInterpret::Interpret()
{
    // The handle alone is not enough: the renderer must still be among this object's tools. If it
    // has gone or been taken out, a new one is made and its handle replaces the old.
    if (auto* ui = dynamic_cast<TUniversalInterpret*>(ElementFromHandle(m_ui)))
        for (int i = 0; i < ToolCount(); ++i)
            if (Tool(i) == ui) return ui;
    auto* ui = new TUniversalInterpret();
    ui->SetName(QStringLiteral("FUI"));
    m_ui = ElementHandle(ui);
    AddSubInterpret(ui);
    return ui;
}

TInterpretScript* TViewInterpret::InterpretScript()
{
    TUniversalInterpret* ui = Interpret();
    if (!ui->Script())
        if (TElementClass cls = GetKavraClass(QLatin1String(kDefaultScriptBuilder))) {
            // The builder lives only to the end of this block, so its output is handed to the
            // renderer while the builder still exists. If the class is unknown, is not a tool or
            // yields something other than a script, the renderer stays without one and null is
            // returned.
            std::unique_ptr<TElement> builder(cls->create());
            if (auto* tool = dynamic_cast<TTool*>(builder.get())) {
                tool->DoIt();
                if (auto* script = dynamic_cast<TInterpretScript*>(tool->Output())) ui->SetScript(script);
            }
        }
    return ui->Script();
}

void TViewInterpret::SetInterpretScript(TElement* script)
{
    // A null fails the cast too, so this setter cannot clear a script that is already set.
    if (auto* s = dynamic_cast<TInterpretScript*>(script)) Interpret()->SetScript(s);
}

bool TViewInterpret::IsItsClass(TElement* element) { return ElementAs<TView>(element) != nullptr; }

bool TViewInterpret::QProcessBefore(TElement* element) { return ElementAs<TView>(element) != nullptr; }

// The walk over the sheet stays out of a view, because Process draws the view's model with a
// renderer and projection of its own.
bool TViewInterpret::QGoInside(TElement* element)
{
    return ElementAs<TEntity>(element) && !ElementAs<TView>(element) && !ElementAs<TText>(element);
}

void TViewInterpret::Process(TElement* element)
{
    auto* view = ElementAs<TView>(element);
    TDevice* device = Device();
    // These checks come before the guard, whose constructor uses the page and the projection
    // without asking.
    if (!view || !device || !device->Page() || !device->Projection()) return;
    TViewProjection* viewProjection = view->Projection();
    if (!viewProjection) return;
    T_Page* page = device->Page();
    TPageProjection* projection = device->Projection();
    TDeviceStateGuard guard(device);

    // The part of the frame that is visible on the device.
    const TDoubleRect frame = view->DoubleRect();
    // Both rectangles are in the sheet's model units. The comparisons are strict, so a frame that
    // only touches the edge of the visible area is not skipped.
    const TDoubleRect clip = projection->CLipModelView();
    if (frame.MaxX < clip.MinX || frame.MinX > clip.MaxX || frame.MaxY < clip.MinY || frame.MinY > clip.MaxY)
        return;
    const TDoubleRect visible {std::max(frame.MinX, clip.MinX), std::max(frame.MinY, clip.MinY),
        std::min(frame.MaxX, clip.MaxX), std::min(frame.MaxY, clip.MaxY)};
    // Must be worked out while the sheet's projection is still in force; after the change below
    // the same coordinates would land elsewhere on the page.
    const TRect visiblePage = projection->GetPageRect(visible.MinX, visible.MinY, visible.MaxX, visible.MaxY);
    // Halved as a double to keep half pixels: edges 10 and 15 give 12.5, where integers would give
    // 12 and shift the picture slightly.
    const double visibleMidX = (double(visiblePage.Left) + visiblePage.Right) / 2;
    const double visibleMidY = (double(visiblePage.Top) + visiblePage.Bottom) / 2;
    // The clip region is first the whole frame, even its hidden part, because the projection
    // centres on the clip region and the view's centre point belongs in the middle of the full
    // frame.
    page->SetClipRegion(projection->GetPageRect(frame.MinX, frame.MinY, frame.MaxX, frame.MaxY));
    page->SetClipping(true);
    page->SetCenterToClipRegion(true);

    (void)InterpretScript();
    // The nested renderer is found or made here and then given this renderer's printing state, the
    // view's model and the same device, so it draws through the projection set up below.
    TUniversalInterpret* ui = Interpret();
    ui->SetPrinting(Printing());
    ui->SetInput(view->Model());
    ui->SetDevice(device);

    // The frame's centre at the view's scale on the sheet's scale, turned
    // as the view is.
    view->SetModelCenterX(view->ModelCenterX());
    view->SetModelCenterY(view->ModelCenterY());
    // The two scales multiply: a view at 0.5 on a sheet at 2000 is drawn at 1000. The sheet's
    // scale must be read before ChangeProjection overwrites it.
    const double scale = viewProjection->Scale() * projection->Scale();
    projection->ChangeProjection(viewProjection->CenterPoint(), scale, page);
    projection->SetAngle(viewProjection->Angle());
    projection->SetRotateCenter_X(viewProjection->RotateCenter_X());
    projection->SetRotateCenter_Y(viewProjection->RotateCenter_Y());
    projection->SetVirtualScale(viewProjection->VirtualScale());

    // Only the visible part is drawn: centred on the model point under its
    // middle.
    const TDoubleCoord middle = projection->GetModelPoint(visibleMidX, visibleMidY);
    // Narrowing the clip region moves the centre, so the projection is centred anew to keep the
    // picture in place. If the frame spans pixels 0 to 200 and only 100 to 200 are visible, the
    // model point found under 150 becomes the centre of the narrower region, whose middle is again
    // 150.
    page->SetClipRegion(visiblePage);
    projection->ChangeProjection(middle, scale, page);

    // A view without a model draws nothing. An exception from the nested drawing is not caught
    // here; it passes to the caller after the guard has restored the device.
    if (ui->Input()) {
        ui->Reset(device);
        ui->DoIt();
    }
}

// ---------------------------------------------------------------- TTextInterpret

KAVRA_IMPLEMENT(TTextInterpret, kViewUnit)

bool TTextInterpret::IsItsClass(TElement* element) { return ElementAs<TText>(element) != nullptr; }

bool TTextInterpret::QProcessBefore(TElement* element) { return ElementAs<TText>(element) != nullptr; }

// Asked by a universal renderer; this renderer's own QGoInside refuses every element, tables
// included.
bool TTextInterpret::CanUniGoInside(TElement* element)
{
    return ElementAs<TGeometryElementTable>(element) != nullptr;
}

void TTextInterpret::Process(TElement* element)
{
    auto* text = ElementAs<TText>(element);
    TDevice* device = Device();
    if (!text || !device || CanvasCannotWrite(device)) return;
    try {
        // Font, colour, orientation and the size limit apply to canvases only. Other devices get
        // just the position and the string.
        if (dynamic_cast<TCanvasDevice*>(device)) {
            const TDoubleRect r = text->DoubleRect();
            const double height = r.MaxY - r.MinY;
            // A rectangle without height is no reason to leave the text out: it is written in the
            // font's own size. Otherwise heights of 0 or 1 pixel are skipped before any font is
            // set.
            if (height != 0) {
                TPageProjection* projection = device->Projection();
                if (!projection || projection->GetPageLengthVert1(height) < 2) return;
            }
            ApplyTextFont(device, text->FontName, text->FontStyle, text->Color, height);
            device->SetTextOrientation(text->Orientation);
        }
        device->TextOut(text->MinX(), text->MaxY(), text->Text);
        // Turned back to 0 so that the next text on this device does not inherit the angle.
        device->SetTextOrientation(0);
    } catch (const std::exception&) {
        // A text that cannot be written does not stop the drawing.
    }
}

// ---------------------------------------------------------------- TTextBlockInterpret

KAVRA_IMPLEMENT(TTextBlockInterpret, kViewUnit)

bool TTextBlockInterpret::IsItsClass(TElement* element) { return ElementAs<TTextBlock>(element) != nullptr; }

bool TTextBlockInterpret::QProcessBefore(TElement* element)
{
    return ElementAs<TTextBlock>(element) != nullptr;
}

void TTextBlockInterpret::Process(TElement* element)
{
    auto* block = ElementAs<TTextBlock>(element);
    TDevice* device = Device();
    // A block without lines leaves before the font and colour of the device are touched.
    if (!block || !device || block->LinesCount() < 1 || CanvasCannotWrite(device)) return;
    try {
        if (dynamic_cast<TCanvasDevice*>(device)) {
            ApplyTextFont(device, block->FontName, block->FontStyle, block->Color, block->TextHeight);
            device->SetTextOrientation(0);
        }
        const QStringList lines = block->LineTexts();
        const double top = block->MaxY();
        const double bottom = block->MinY();
        // A line's place counted from the top, so that rounding does not
        // add up from line to line; a hair's breadth below the bottom is
        // still on it.
        const double slack = std::abs(block->LineHeight) * 1e-9;
        for (int i = 0; i < lines.size(); ++i) {
            const double y = top - i * block->LineHeight;
            // A line counts by its upper edge: with top 10, bottom 0 and line height 4 the lines
            // stand at 10, 6 and 2, and -2 ends the loop. The slack matters for a top of 0.3 and a
            // height of 0.1, where the fourth line comes out near -5.6e-17 instead of 0 and would
            // be lost.
            if (y < bottom - slack) break;
            device->TextOut(block->MinX(), y, lines[i]);
        }
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- TDrawRectInterpret

KAVRA_IMPLEMENT(TDrawRectInterpret, kRectUnit)

bool TDrawRectInterpret::IsItsClass(TElement* element)
{
    return ElementAs<TDrawRectangle>(element) != nullptr;
}

bool TDrawRectInterpret::QProcessBefore(TElement* element)
{
    return ElementAs<TDrawRectangle>(element) != nullptr;
}

void TDrawRectInterpret::Process(TElement* element)
{
    auto* rect = ElementAs<TDrawRectangle>(element);
    TDevice* device = Device();
    if (!rect || !device) return;
    try {
        // The 1 is only a starting width; the real one, in model units, follows in the next call.
        device->SetPen(MakePen(rect->PenColor, 1, PenStyleToQt(rect->PenStyle)));
        device->SetPenWidth(rect->PenWidth);
        // A clear brush style becomes Qt's NoBrush, which leaves the inside of the rectangle
        // unpainted.
        device->SetBrush(QBrush(ColorToQColor(rect->BrushColor), BrushStyleToQt(rect->BrushStyle)));
        const TDoubleRect r = rect->DoubleRect();
        device->Rectangle(r.MinX, r.MinY, r.MaxX, r.MaxY);
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- TSelectedElementInterpret

KAVRA_IMPLEMENT(TSelectedElementInterpret, kRectUnit)

bool TSelectedElementInterpret::IsItsClass(TElement* element)
{
    return ElementAs<TSelectedElement>(element) != nullptr;
}

bool TSelectedElementInterpret::QProcessBefore(TElement* element)
{
    return ElementAs<TSelectedElement>(element) != nullptr;
}

void TSelectedElementInterpret::Process(TElement* element)
{
    auto* selected = ElementAs<TSelectedElement>(element);
    TDevice* device = Device();
    // Paints straight on the device's painter, since the handles are measured in pixels and not in
    // model units. A device without a painter shows none.
    QPainter* canvas = device ? device->Handle() : nullptr;
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!selected || !canvas || !projection) return;
    const TDoubleRect r = selected->DoubleRect();
    const TRect p = projection->GetPageRect(r.MinX, r.MinY, r.MaxX, r.MaxY);
    // The page rectangle may come with its edges in either order, as model heights grow upward and
    // page rows usually downward; sorting makes left and top the smaller ones.
    const int left = std::min(p.Left, p.Right), right = std::max(p.Left, p.Right);
    const int top = std::min(p.Top, p.Bottom), bottom = std::max(p.Top, p.Bottom);
    const int midX = left + (right - left) / 2;
    const int midY = top + (bottom - top) / 2;
    const int h = kHandleSize / 2;
    // These settings bypass the device, so the painter's state is saved here and restored after
    // the last handle; otherwise later drawing would go on with this pen, brush and mode.
    canvas->save();
    canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(ColorToQColor(kGrey));
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transformation.
    pen.setWidth(0);
    canvas->setPen(pen);
    canvas->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    // The two arrays are read in pairs, row by row from the top: three handles, two, three. The
    // middle of the frame has none.
    const int xs[] = {left, midX, right, left, right, left, midX, right};
    const int ys[] = {top, top, top, midY, midY, bottom, bottom, bottom};
    // Each rectangle is one pixel short of the handle size because the outline adds that pixel:
    // around x = 100 it starts at 95, is 9 wide, and covers 95 to 104 with its outline, 10 pixels.
    for (int i = 0; i < 8; ++i)
        canvas->drawRect(QRect(xs[i] - h, ys[i] - h, kHandleSize - 1, kHandleSize - 1));
    canvas->restore();
}

// ---------------------------------------------------------------- TSMO_Interpret

KAVRA_IMPLEMENT(TSMO_Interpret, kSheetUnit)

bool TSMO_Interpret::SheetStyle(const TElement* element, qint32& color, double& labelBelow)
{
    // The first match wins and ancestors match too, so TSMO_2, the base of the series, must stay
    // last. A TSMO_10 element also answers to TSMO_2 and would get the wrong colour and threshold
    // if that row came earlier.
    static const struct {
        const char* cls;
        qint32 color;
        double labelBelow;
    } kSheets[] = {
        {"TSMO_50", 0x000000, 5000000},
        {"TSMO_25", 0xFF0000, 2500000},
        {"TSMO_10", 0x0000FF, 1000000},
        {"TSMO_5", 0x008000, 500000},
        {"TSMO_2", 0x000080, 200000},
    };
    for (const auto& s : kSheets)
        if (HasClassNamed(element, s.cls)) {
            color = s.color;
            labelBelow = s.labelBelow;
            return true;
        }
    // The two output values are left as they were, so callers must look at the answer before using
    // them.
    return false;
}

// The base class name is enough here, since the ancestors of an element are searched as well.
bool TSMO_Interpret::IsItsClass(TElement* element) { return HasClassNamed(element, "TSMO_2"); }

bool TSMO_Interpret::QProcessBefore(TElement* element) { return HasClassNamed(element, "TSMO_2"); }

void TSMO_Interpret::Process(TElement* element)
{
    auto* sheet = ElementAs<TRectEntity>(element);
    TDevice* device = Device();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    qint32 color = 0;
    double labelBelow = 0;
    // Having the right class name is not sufficient: the element must also be a TRectEntity, which
    // supplies the rectangle.
    if (!sheet || !projection || !SheetStyle(sheet, color, labelBelow)) return;
    const TDoubleRect r = sheet->DoubleRect();
    const TDoubleRect& v = Rect();
    if (r.MaxX < v.MinX || r.MinX > v.MaxX || r.MaxY < v.MinY || r.MinY > v.MaxY) return;
    try {
        device->SetPen(MakePen(color, 1));
        device->SetXorMode(false);
        // Without a brush only the outline is painted and the map under the sheet stays visible.
        device->SetBrush(QBrush(Qt::NoBrush));
        device->Rectangle(r.MinX, r.MinY, r.MaxX, r.MaxY);
        // The outline is already drawn at this point; only the label depends on the scale. A
        // TSMO_10 sheet is labelled at 999999 but not at 1000000.
        if (projection->Scale() >= labelBelow || CanvasCannotWrite(device)) return;
        QFont font(QStringLiteral("Arial"));
        // The label is a seventh of the sheet's height: 700 pixels give letters of 100. Under 7
        // pixels the integer division gives 0 and the font keeps its own size.
        const int pixels = projection->GetPageLengthVert1(r.MaxY - r.MinY) / 7;
        if (pixels > 0) font.setPixelSize(pixels);
        device->SetFont(font);
        device->SetTextColor(color);
        device->SetTextOrientation(0);
        device->TextOut(r.MinX, r.MaxY, sheet->Name());
    } catch (const std::exception&) {
    }
}

// A renderer class added to this group needs its own line here to be registered with the others.
void RegisterSheetInterpretClasses()
{
    RegisterKavraClass<TViewInterpret>();
    RegisterKavraClass<TTextInterpret>();
    RegisterKavraClass<TTextBlockInterpret>();
    RegisterKavraClass<TDrawRectInterpret>();
    RegisterKavraClass<TSelectedElementInterpret>();
    RegisterKavraClass<TSMO_Interpret>();
}
