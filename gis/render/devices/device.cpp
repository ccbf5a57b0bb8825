/*
 * Draws model geometry, text and images through a QPainter. The base device holds a page and a
 * projection; the canvas device uses them to turn model coordinates into pixels, cuts shapes to
 * the page's clip region and loads its stored pen and brush into the painter before drawing. The
 * bitmap device supplies a painter on an image, and the last class passes calls on to another
 * device. A canvas has to be set first: without one the drawing calls have no visible effect.
 */
#include "gis/render/devices/device.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/geometry.h"
#include "gis/render/devices/clipper.h"
#include "platform/fonts/substitutions.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {
const char* const kUnit = "Devices";

constexpr double kTwoPi = 2 * M_PI;

// The model points of a geometry: the vertex array of a shape, else the
// coordinate children of an entity. Calls fn(x, y) for each and answers
// the number of children the geometry counts (for the buffer's limit).
template <class Fn> void ForEachVertex(TRectEntity* geometry, Fn&& fn)
{
    if (auto* poly = dynamic_cast<TPolyElement*>(geometry)) {
        for (const TDoubleCoord& c : poly->CoordsView()) fn(c.X, c.Y);
        return;
    }
    // Children that are not coordinates are skipped, so fn may run fewer times than ChildCount
    // says.
    const int n = geometry->Count();
    for (int i = 0; i < n; ++i)
        if (auto* c = dynamic_cast<TCoordinate*>(geometry->Get(i))) fn(c->GetX(), c->GetY());
}

// An upper bound for the number of points ForEachVertex delivers, known before any of them is
// converted. The buffer limit and the reserve rely on it.
qint64 ChildCount(TRectEntity* geometry)
{
    if (auto* poly = dynamic_cast<TPolyElement*>(geometry)) return qint64(poly->CoordsView().size());
    return geometry->Count();
}

// False also for a null painter and for one that is not active on a device. GetPixel relies on
// this test before it casts the device to QImage.
bool IsImage(QPainter* painter)
{
    return painter && painter->device() && painter->device()->devType() == QInternal::Image;
}

// Called before text is drawn and before it is measured, so that both work with the same
// substituted fonts. Only the first call does the work.
void EnsureFontSubstitutions()
{
    static bool done = false;
    if (done) return;
    done = true;
    dx::ui::InstallFontSubstitutions();
}

// Device coordinates of rectangles handed to the painter are held within
// +-2^24: far beyond any page, and their extents still fit an int.
constexpr qint32 kRectLimit = 1 << 24;
qint32 Limit(qint32 v) { return std::clamp(v, -kRectLimit, kRectLimit); }

// Right and bottom are exclusive here: 0 to 100 gives a width of 100 and covers columns 0 to 99.
// The bounds are not put in order, so a right below left gives a negative width.
QRect DeviceRect(qint32 left, qint32 top, qint32 right, qint32 bottom)
{
    left = Limit(left);
    top = Limit(top);
    return QRect(QPoint(left, top), QSize(Limit(right) - left, Limit(bottom) - top));
}
}  // namespace

// Red sits in the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255. The top byte is
// ignored and the result is opaque.
QColor ColorToQColor(qint32 color)
{
    const quint32 c = quint32(color);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The reverse packing. Alpha is dropped and the top byte stays zero.
qint32 QColorToColor(const QColor& color)
{
    return qint32(quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16));
}

// ---------------------------------------------------------------- TDevice

KAVRA_IMPLEMENT(TDevice, kUnit)

void TDevice::DescribeClass(TClassBuilder<TDevice>& b)
{
    b.prop("ANWCS", &TDevice::ANWCS, &TDevice::SetANWCS);
    b.prop("Visible", &TDevice::Visible, &TDevice::SetVisible);
    b.readOnly("Page", &TDevice::Page).never();
    b.readOnly("Projection", &TDevice::Projection).never();
    b.readOnly("RealWidth", &TDevice::RealWidth).never();
    b.readOnly("RealHeight", &TDevice::RealHeight).never();
    b.prop(
         "TextColor", [](TDevice* d) { return d->TextColor(); },
         [](TDevice* d, qint32 v) { d->SetTextColor(v); })
        .never();
    b.writeOnly("PenWidth", [](TDevice* d, double v) { d->SetPenWidth(v); }).never();
    b.writeOnly("Caption", [](TDevice* d, const QString& v) { d->SetCaption(v); }).never();
    b.writeOnly("Action", &TDevice::SetAction).never();
}

TDevice::TDevice()
{
    auto* page = new T_Page();
    auto* projection = new TPageProjection();
    AddElement(page);
    AddElement(projection);
    // A failure to compute factors must not stop construction, because the resolution arrives only
    // later, for a canvas in SetupPage.
    try {
        projection->SetPage(page);  // stored first; a page without resolution has no factors yet
    } catch (const Exception&) {
    }
    // Only handles are kept. Page and Projection look the element up on each call and give null
    // when the handle leads to nothing of the expected type, which is why callers test the result.
    m_page = ElementHandle(page);
    m_projection = ElementHandle(projection);
}

T_Page* TDevice::Page() const { return dynamic_cast<T_Page*>(ElementFromHandle(m_page)); }

TPageProjection* TDevice::Projection() const
{
    return dynamic_cast<TPageProjection*>(ElementFromHandle(m_projection));
}

void TDevice::SetVisible(bool v) { m_visible = v; }

// Pixels divided by pixels per unit. SetupPage sets the resolution in pixels per metre, so at 96
// dpi (about 3779.5) a page 3780 pixels wide measures about 1.0. A missing page or a zero
// resolution gives 0 instead of a division by zero.
double TDevice::RealWidth() const
{
    const T_Page* page = Page();
    return page && page->HRes() != 0 ? page->Width() / page->HRes() : 0;
}

double TDevice::RealHeight() const
{
    const T_Page* page = Page();
    return page && page->VRes() != 0 ? page->Height() / page->VRes() : 0;
}

// Converts a length in the model to pixels and stores it in the device's own pen, so it takes
// effect with the next line or shape. Lengths below one pixel still give width 1. A device that
// has no pen to offer ignores the call.
void TDevice::SetPenWidth(double modelLength)
{
    QPen* pen = Pen();
    TPageProjection* projection = Projection();
    if (!pen || !projection) return;
    pen->setWidth(std::max<qint32>(1, projection->GetPageLengthHoriz1(modelLength)));
}

// Turns a point about the projection's rotation centre. The bearing is measured from the positive
// y axis towards positive x, hence atan2(dx, dy), with sine for x and cosine for y. With centre
// (0,0), angle pi/2 and sign 1, the point (0,10) has bearing 0 and goes to (10,0); sign -1 brings
// it back.
void TDevice::Transform(double& x, double& y, double sign) const
{
    const TPageProjection* projection = Projection();
    if (!projection || projection->Angle() == 0) return;
    const double cx = projection->RotateCenter_X(), cy = projection->RotateCenter_Y();
    const double dx = x - cx, dy = y - cy;
    const double d = std::hypot(dx, dy);
    double bearing = std::atan2(dx, dy);
    if (bearing < 0) bearing += kTwoPi;
    const double b = bearing + sign * projection->Angle();
    const double nx = cx + d * std::sin(b), ny = cy + d * std::cos(b);
    // An overflowing result leaves the point as it came in.
    if (!std::isfinite(nx) || !std::isfinite(ny)) return;
    x = nx;
    y = ny;
}

// The two directions differ only in the sign of the angle, so one undoes the other up to rounding.
void TDevice::TransformIn(double& x, double& y) const { Transform(x, y, 1); }
void TDevice::TransformOut(double& x, double& y) const { Transform(x, y, -1); }

// Runs a command given as text, in upper or lower case; an unknown word does nothing. A
// std::exception from the command ends here as a message to the user and does not reach the
// caller.
void TDevice::SetAction(const QString& action)
{
    try {
        const QString a = action.toUpper();
        if (a == QLatin1String("ADJUST"))
            Adjust();
        else if (a == QLatin1String("CLEAR"))
            Clear();
        else if (a == QLatin1String("CLOSE"))
            Close();
        else if (a == QLatin1String("RESET"))
            Reset();
    } catch (const std::exception& e) {
        dx::ui::ui().message(QStringLiteral("Device \"%1\"\r\n%2").arg(Name(), QString::fromUtf8(e.what())),
            dx::ui::MessageKind::Error);
    }
}

// ---------------------------------------------------------------- TCanvasDevice

KAVRA_IMPLEMENT(TCanvasDevice, kUnit)

void TCanvasDevice::DescribeClass(TClassBuilder<TCanvasDevice>& b)
{
    b.prop("NoPageSetup", &TCanvasDevice::NoPageSetup, &TCanvasDevice::SetNoPageSetup);
    b.readOnly("CurX", &TCanvasDevice::CurX).never();
    b.readOnly("CurY", &TCanvasDevice::CurY).never();
}

TCanvasDevice::TCanvasDevice()
{
    m_pen.setColor(Qt::black);
    m_brush = QBrush(Qt::white);
    // Glyph edges are not blended with the background, matching the lines, which are drawn without
    // antialiasing too.
    m_font.setStyleStrategy(QFont::NoAntialias);
}

TCanvasDevice::~TCanvasDevice() = default;

// Keeps the pointer without owning the painter, so the painter must live until another one, or
// null, is set. Unless m_noPageSetup is on, a new painter also redefines the page.
void TCanvasDevice::SetCanvas(QPainter* canvas)
{
    m_canvas = canvas;
    if (canvas && !m_noPageSetup) SetupPage(nullptr);
}

// Makes the page match the painter: its rectangle and clip region become the painter's clip bounds
// if it has a clip, otherwise the whole paint device.
void TCanvasDevice::SetupPage(TElement*)
{
    if (!m_canvas || !m_canvas->device()) return;
    T_Page* page = Page();
    if (!page) return;
    QPaintDevice* dev = m_canvas->device();
    const QRect r = m_canvas->hasClipping() ? m_canvas->clipBoundingRect().toAlignedRect()
                                            : QRect(0, 0, dev->width(), dev->height());
    // Right and Bottom are one past the last pixel: a device 800 wide starting at 0 gets Right
    // 800, though its last column is 799.
    const TRect rect {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    page->SetRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
    page->SetClipRegion(rect);
    // Dots per inch become pixels per metre: 96 * 1000 / 25.4 is about 3779.5.
    page->SetResolution(dev->logicalDpiX() * 1000 / 25.4, dev->logicalDpiY() * 1000 / 25.4);
    // Centre and scale are passed back unchanged, so the view stays where it was and only the page
    // is new.
    if (TPageProjection* projection = Projection())
        projection->ChangeProjection(projection->CenterPoint(), projection->Scale(), page);
}

TRect TCanvasDevice::ClipRect() const
{
    const T_Page* page = Page();
    return page ? page->ClipRegion() : TRect {};
}

QPen TCanvasDevice::EffectivePen() const
{
    // Works on a copy, so the width and styles set by the caller remain in m_pen.
    QPen pen = m_pen;
    // Widths 0 and 1 both become Qt's cosmetic pen, one pixel wide whatever the painter's
    // transformation.
    if (pen.width() <= 1) {
        // A thin line leaves out its last pixel.
        pen.setWidth(0);
        pen.setCapStyle(Qt::FlatCap);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

// Loads the device's state into the painter before a shape is drawn. It is repeated each time
// because text, images and single pixels leave other settings behind, and the stored pen and brush
// may have changed. The caller must have checked m_canvas.
void TCanvasDevice::PreparePainter(bool withBrush)
{
    m_canvas->setRenderHint(QPainter::Antialiasing, false);
    m_canvas->setPen(EffectivePen());
    m_canvas->setBrush(withBrush ? m_brush : QBrush(Qt::NoBrush));
    // Raster operations are requested on images alone; on other paint devices XOR mode draws like
    // normal mode.
    m_canvas->setCompositionMode(m_xor && IsImage(m_canvas) ? QPainter::RasterOp_SourceXorDestination
                                                            : QPainter::CompositionMode_SourceOver);
}

// Takes effect with the next PreparePainter. Text, images, SetPixel and Clear switch to normal
// composition themselves and so ignore it.
void TCanvasDevice::SetXorMode(bool on) { m_xor = on; }

// Reads back from an image canvas only. Other canvases and points outside the image give 0, which
// is also the value of black.
qint32 TCanvasDevice::GetPixel(double x, double y)
{
    TPageProjection* projection = Projection();
    if (!m_canvas || !projection || !IsImage(m_canvas)) return 0;
    auto* image = static_cast<QImage*>(m_canvas->device());
    const qint32 px = projection->GetPageX(x), py = projection->GetPageY(y);
    if (!image->valid(px, py)) return 0;
    return QColorToColor(QColor(image->pixel(px, py)));
}

// A fill of one by one pixel instead of a drawn point, so neither the pen's width nor XOR mode has
// a say.
void TCanvasDevice::SetPixel(double x, double y, qint32 color)
{
    TPageProjection* projection = Projection();
    if (!m_canvas || !projection) return;
    m_canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_canvas->fillRect(QRect(projection->GetPageX(x), projection->GetPageY(y), 1, 1), ColorToQColor(color));
}

void TCanvasDevice::Clear()
{
    const T_Page* page = Page();
    if (!m_canvas || !page) return;
    // The stored brush is replaced, not just used: later fills take the page colour until another
    // brush is set.
    m_brush = QBrush(ColorToQColor(page->Color()));
    TRect r = page->Rect();
    // With clipping on, only the clip region is cleared and the rest of the page keeps its pixels.
    if (page->Clipping()) r = page->ClipRegion();
    m_canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_canvas->fillRect(DeviceRect(r.Left, r.Top, r.Right, r.Bottom), m_brush);
}

// Fills with the stored brush and draws no outline. The right column and bottom row of the page
// rectangle stay out, as DeviceRect takes those bounds as exclusive.
void TCanvasDevice::FillRect(double minX, double minY, double maxX, double maxY)
{
    TPageProjection* projection = Projection();
    if (!m_canvas || !projection) return;
    const TRect r = projection->GetPageRect(minX, minY, maxX, maxY);
    PreparePainter(true);
    m_canvas->fillRect(DeviceRect(r.Left, r.Top, r.Right, r.Bottom), m_brush);
}

// Draws a frame one pixel wide with the brush; the pen plays no part.
void TCanvasDevice::FrameRect(double minX, double minY, double maxX, double maxY)
{
    TPageProjection* projection = Projection();
    if (!m_canvas || !projection) return;
    const TRect p = projection->GetPageRect(minX, minY, maxX, maxY);
    const TRect r {Limit(p.Left), Limit(p.Top), Limit(p.Right), Limit(p.Bottom)};
    // Tested after limiting, because a rectangle wholly beyond the limit collapses to nothing
    // there.
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    PreparePainter(true);
    const qint32 w = r.Right - r.Left, h = r.Bottom - r.Top;
    // Four strips inside the bounds: for 0 to 10 they lie in rows 0 and 9 and columns 0 and 9.
    m_canvas->fillRect(QRect(r.Left, r.Top, w, 1), m_brush);
    m_canvas->fillRect(QRect(r.Left, r.Bottom - 1, w, 1), m_brush);
    m_canvas->fillRect(QRect(r.Left, r.Top, 1, h), m_brush);
    m_canvas->fillRect(QRect(r.Right - 1, r.Top, 1, h), m_brush);
}

// Only stores the angle, which TextOutDevice applies later. Without a canvas the call is ignored
// and the former angle stays.
void TCanvasDevice::SetTextOrientation(double degrees)
{
    if (!m_canvas) return;
    m_orientation = degrees;
}

// Draws from m_canvasPos and moves it to the end, without testing the page's clip region; LineTo
// does that beforehand. As a thin line omits its last pixel, the joint of two chained lines is
// drawn once, by the second.
void TCanvasDevice::LineToDevice(qint32 x, qint32 y)
{
    if (!m_canvas) return;
    PreparePainter(false);
    m_canvas->drawLine(m_canvasPos, QPoint(x, y));
    m_canvasPos = QPoint(x, y);
}

void TCanvasDevice::MoveToDevice(qint32 x, qint32 y) { m_canvasPos = QPoint(x, y); }

// Sets two positions. m_ox and m_oy are the pen's true place, which may lie outside the clip
// region; m_canvasPos is where the painter's next line starts.
void TCanvasDevice::MoveTo(double x, double y)
{
    TPageProjection* projection = Projection();
    if (!projection) return;
    TransformIn(x, y);
    m_ox = projection->GetPageX(x);
    m_oy = projection->GetPageY(y);
    MoveToDevice(m_ox, m_oy);
}

// Draws from the last position to the given point, in pixels after rotation. Without page clipping
// the line goes straight to the painter; otherwise only its part inside the clip region is drawn.
void TCanvasDevice::LineTo(double x, double y)
{
    TPageProjection* projection = Projection();
    const T_Page* page = Page();
    if (!projection || !page) return;
    TransformIn(x, y);
    const qint32 a = projection->GetPageX(x), b = projection->GetPageY(y);
    // A step shorter than a pixel is skipped and the position is kept, so many tiny steps still
    // add up to a line.
    if (a == m_ox && b == m_oy) return;
    if (!page->Clipping()) {
        m_ox = a;
        m_oy = b;
        LineToDevice(a, b);
        return;
    }
    const TRect clip = page->ClipRegion();
    const qint32 fromX = m_ox, fromY = m_oy;
    // Advanced before clipping, so that the next line starts at the true end even when this one is
    // partly or wholly invisible.
    m_ox = a;
    m_oy = b;
    try {
        bool inside = false, needsClipping = false;
        ClassifySegmentByRect(clip, fromX, fromY, a, b, inside, needsClipping);
        // Drawn from m_canvasPos, so it relies on the previous move or line having ended at this
        // segment's start.
        if (inside) {
            LineToDevice(a, b);
            return;
        }
        if (!needsClipping) return;
        qint32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool visible = false;
        ClipSegmentToRect(clip, fromX, fromY, a, b, x1, y1, x2, y2, visible);
        if (!visible) return;
        // Keep the direction of the line, so that its far end is the one
        // left out.
        const auto farther = [&](qint32 px, qint32 py) {
            return std::llabs(qint64(px) - fromX) + std::llabs(qint64(py) - fromY);
        };
        // For a clip region 0 to 100 and a line from (150,50) to (50,50), the ends may come back
        // as (50,50) and (100,50). Their distances from the start are 100 and 50, so they are
        // swapped and the line runs from x = 100 to x = 50.
        if (farther(x1, y1) > farther(x2, y2)) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        // The visible part may begin on the border, where the painter's position has not been.
        MoveToDevice(x1, y1);
        LineToDevice(x2, y2);
    } catch (const std::exception&) {
        // A failed clipping costs this segment only: the painter's position is set to the true end
        // for the next one.
        MoveToDevice(m_ox, m_oy);
    }
}

// Converts a geometry's vertices to pixels in points and collects their bounds in model units,
// after rotation if that is asked for. On false, points is empty and there is nothing to draw.
// Success also implies that a projection exists, which ClipRing and Polyline rely on without
// testing again.
bool TCanvasDevice::BufferPoints(TRectEntity* geometry, bool rotate, int minPoints,
    std::vector<QPoint>& points, TDoubleRect& modelBounds) const
{
    points.clear();
    const TPageProjection* projection = Projection();
    if (!geometry || !projection) return false;
    // A point takes eight bytes, two 32-bit integers. A geometry over the limit is refused whole,
    // not shortened.
    if (ChildCount(geometry) * 8 > kMaxDeviceBufferBytes) return false;
    points.reserve(size_t(ChildCount(geometry)));
    bool first = true;
    ForEachVertex(geometry, [&](double x, double y) {
        if (rotate) TransformIn(x, y);
        if (first)
            modelBounds = {x, y, x, y};
        else
            Include(modelBounds, {x, y});
        first = false;
        const QPoint p(projection->GetPageX(x), projection->GetPageY(y));
        // Neighbours that fall on the same pixel are merged: (5,5), (5,5), (6,5) gives two points.
        // The first and last point of a closed ring both stay as long as others lie between them.
        if (points.empty() || points.back() != p) points.push_back(p);
    });
    // Counted after merging, so a shape shrunk to a pixel or two is not drawn. A minPoints of zero
    // or less means 3.
    if (int(points.size()) < (minPoints > 0 ? minPoints : 3)) {
        points.clear();
        return false;
    }
    return true;
}

// Cuts a ring to the clip rectangle and tells whether it had to. False means that the ring lies
// wholly inside and is unchanged; after true, points may be empty because nothing is visible.
bool TCanvasDevice::ClipRing(const TDoubleRect& b, std::vector<QPoint>& points) const
{
    const TPageProjection* projection = Projection();
    const TRect clip = ClipRect();
    const TDoubleRect m = projection->GetModelRect(clip.Left, clip.Top, clip.Right, clip.Bottom);
    // Compares bounds in model units, which spares a wholly visible ring the pass over its points.
    if (b.MinX >= m.MinX && b.MaxX <= m.MaxX && b.MinY >= m.MinY && b.MaxY <= m.MaxY) return false;
    // Cut one unit outside the clip rectangle: the edges the cut adds along
    // it are then never seen, neither at the page's border nor at the
    // border of a tile, where they would draw a seam with the pen.
    const auto grow = [](qint32 v, qint32 by) {
        // Added in 64 bits and held to the range of qint32, so a bound already at the limit does
        // not wrap round.
        return qint32(std::clamp<qint64>(qint64(v) + by, INT32_MIN, INT32_MAX));
    };
    // A clip rectangle of 0 to 800 becomes -1 to 801.
    const TRect grown {grow(clip.Left, -1), grow(clip.Top, -1), grow(clip.Right, 1), grow(clip.Bottom, 1)};
    TOrezavacPloch clipper(grown, std::move(points));
    clipper.Orezavej();
    points = clipper.TakeResult();
    return true;
}

// Runs a drawing with the painter held to the clip rectangle. A ring from ClipRing needs this
// because it was cut slightly outside. The rectangle is intersected with any clip the painter
// already has, and save and restore keep it from lasting beyond this drawing.
void TCanvasDevice::DrawClipped(bool clipped, const std::function<void()>& draw)
{
    if (!clipped) {
        draw();
        return;
    }
    const TRect c = ClipRect();
    m_canvas->save();
    m_canvas->setClipRect(DeviceRect(c.Left, c.Top, c.Right, c.Bottom), Qt::IntersectClip);
    draw();
    m_canvas->restore();
}

// A plain conversion to pixels without rotation, bounds or a minimum number of points: it succeeds
// even when no point comes out.
bool TCanvasDevice::FillBuffer(TElement* element, std::vector<QPoint>& points)
{
    points.clear();
    auto* geometry = dynamic_cast<TRectEntity*>(element);
    const TPageProjection* projection = Projection();
    if (!geometry || !projection) return false;
    if (ChildCount(geometry) * 8 > kMaxDeviceBufferBytes) return false;
    ForEachVertex(geometry, [&](double x, double y) {
        // Clamping comes before merging: x = 40000 and x = 50000 on one row both become 32000 and
        // leave a single point.
        const QPoint p(std::clamp<qint32>(projection->GetPageX(x), -32000, 32000),
            std::clamp<qint32>(projection->GetPageY(y), -32000, 32000));
        if (points.empty() || points.back() != p) points.push_back(p);
    });
    return true;
}

void TCanvasDevice::Polyline(TElement* element)
{
    auto* geometry = dynamic_cast<TRectEntity*>(element);
    if (!m_canvas || !geometry) return;
    // The member buffer is reused so that its memory survives from shape to shape. Its contents
    // hold only until the next Polyline or Polygon call.
    std::vector<QPoint>& points = m_points;
    TDoubleRect bounds;
    if (!BufferPoints(geometry, false, 2, points, bounds)) return;
    const TRect clip = ClipRect();
    PreparePainter(false);
    const TDoubleRect m = Projection()->GetModelRect(clip.Left, clip.Top, clip.Right, clip.Bottom);
    // A chain wholly in view goes out in one call and skips the test of its segments.
    if (bounds.MinX >= m.MinX && bounds.MaxX <= m.MaxX && bounds.MinY >= m.MinY && bounds.MaxY <= m.MaxY) {
        m_canvas->drawPolyline(points.data(), int(points.size()));
        return;
    }
    // Each visible part is drawn by itself, so no line connects the place where the chain leaves
    // with the place where it returns.
    for (const std::vector<QPoint>& part : ClipOpenChain(clip, points))
        m_canvas->drawPolyline(part.data(), int(part.size()));
}

// Fills a single ring with the brush and outlines it with the pen. Holes of an area are not looked
// at here; PolyPolygon handles those.
void TCanvasDevice::Polygon(TElement* element)
{
    auto* geometry = dynamic_cast<TRectEntity*>(element);
    if (!m_canvas || !geometry) return;
    std::vector<QPoint>& points = m_points;
    TDoubleRect bounds;
    const bool rotate = Projection() && Projection()->Angle() != 0;
    if (!BufferPoints(geometry, rotate, 3, points, bounds)) return;
    const bool clipped = ClipRing(bounds, points);
    // The ring lies wholly outside the clip rectangle.
    if (points.empty()) return;
    PreparePainter(true);
    // The painter's clip is needed only for a ring that was cut; an uncut one already lies inside.
    DrawClipped(clipped, [&] { m_canvas->drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill); });
}

// Collects the outer ring and then the holes, one after another in rings.points, with the size of
// each in rings.counts. An outer ring of 5 points and a hole of 4 give counts 5 and 4, and the
// hole starts at index 5. It returns false with both lists empty when the outer ring is too small
// or out of view.
bool TCanvasDevice::PrepareForPolyPolygon(TRectEntity* geometry, TPolyPolygonRings& rings)
{
    rings.points.clear();
    rings.counts.clear();
    if (!geometry || !Projection()) return false;
    const bool rotate = Projection()->Angle() != 0;
    std::vector<QPoint> points;
    TDoubleRect bounds;
    if (!BufferPoints(geometry, rotate, 3, points, bounds)) return false;
    ClipRing(bounds, points);
    if (points.empty()) return false;
    rings.counts.push_back(int(points.size()));
    // The local vector is moved from and then used again for the holes; BufferPoints clears it
    // first.
    rings.points = std::move(points);
    auto* area = dynamic_cast<TAreaElement*>(geometry);
    THolesEntity* holes = area ? area->Holes() : nullptr;
    const int n = holes ? holes->Count() : 0;
    for (int i = 0; i < n; ++i) {
        auto* hole = dynamic_cast<TRectEntity*>(holes->Get(i));
        // A hole that is too small on the page or cannot be converted is left out, and the area is
        // still drawn.
        if (!hole || !BufferPoints(hole, rotate, 3, points, bounds)) continue;
        ClipRing(bounds, points);
        if (points.empty()) continue;
        rings.counts.push_back(int(points.size()));
        rings.points.insert(rings.points.end(), points.begin(), points.end());
    }
    return true;
}

void TCanvasDevice::PolyPolygon(TElement* element)
{
    auto* geometry = dynamic_cast<TRectEntity*>(element);
    if (!m_canvas || !geometry) return;
    auto* area = dynamic_cast<TAreaElement*>(geometry);
    THolesEntity* holes = area ? area->Holes() : nullptr;
    // Without holes the simpler Polygon does the same job and applies the painter's clip only when
    // needed.
    if (!holes || holes->Count() <= 0) {
        Polygon(geometry);
        return;
    }
    TPolyPolygonRings rings;
    if (!PrepareForPolyPolygon(geometry, rings)) return;
    QPainterPath path;
    // With the odd-even rule a hole stays unfilled whichever way its points run round.
    path.setFillRule(Qt::OddEvenFill);
    size_t at = 0;
    for (int count : rings.counts) {
        QPolygon ring(count);
        // The counts are the only marks between rings, so at must advance by exactly the number of
        // points copied.
        std::copy_n(rings.points.begin() + qsizetype(at), count, ring.begin());
        path.addPolygon(ring);
        // Supplies the last edge of a ring whose first point is not repeated, so that the outline
        // is complete.
        path.closeSubpath();
        at += size_t(count);
    }
    PreparePainter(true);
    // Clipping is always on, since PrepareForPolyPolygon does not report whether any ring was cut.
    DrawClipped(true, [&] { m_canvas->drawPath(path); });
}

void TCanvasDevice::Rectangle(double x1, double y1, double x2, double y2)
{
    TPageProjection* projection = Projection();
    if (!m_canvas || !projection) return;
    qint32 l = Limit(projection->GetPageX(x1)), t = Limit(projection->GetPageY(y1));
    qint32 r = Limit(projection->GetPageX(x2)), b = Limit(projection->GetPageY(y2));
    // Any two opposite corners will do; they are put in order after conversion, since page Y may
    // run against model Y.
    OrderIntegers(l, r);
    OrderIntegers(t, b);
    // A rectangle less than a pixel wide or high is not drawn at all.
    if (r - l < 1 || b - t < 1) return;
    PreparePainter(true);
    // The outline runs along the inside of the right and bottom bounds.
    m_canvas->drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

void TCanvasDevice::TextOut(double x, double y, const QString& text)
{
    TPageProjection* projection = Projection();
    if (!projection) return;
    TextOutDevice(projection->GetPageX(x), projection->GetPageY(y), text);
}

// Draws text with its top left corner at the given pixel, in the text colour, turned about that
// corner. Painter changes stay between save and restore, so the page clip and the shifted origin
// do not reach later drawing.
void TCanvasDevice::TextOutDevice(qint32 x, qint32 y, const QString& text)
{
    if (!m_canvas) return;
    EnsureFontSubstitutions();
    const T_Page* page = Page();
    // This changes the stored brush, so later fills paint nothing until a brush with a style is
    // set again.
    m_brush.setStyle(Qt::NoBrush);
    m_canvas->save();
    m_canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (page && page->Clipping()) {
        const TRect c = page->ClipRegion();
        m_canvas->setClipRect(DeviceRect(c.Left, c.Top, c.Right, c.Bottom), Qt::IntersectClip);
    }
    m_canvas->setFont(m_font);
    m_canvas->setPen(ColorToQColor(m_textColor));
    // The origin moves to the text's corner first, because rotate turns about the origin.
    m_canvas->translate(x, y);
    // Tenths of a degree, as the text's turn was always kept.
    const double turn = std::nearbyint(m_orientation * 10) / 10;
    // Qt turns clockwise for positive angles, so the minus sign makes positive orientations run
    // counter-clockwise.
    if (turn != 0) m_canvas->rotate(-turn);
    // drawText places the baseline, so the ascent is added to bring the top of the line to y.
    m_canvas->drawText(QPoint(0, QFontMetrics(m_font, m_canvas->device()).ascent()), text);
    m_canvas->restore();
}

// The height of a line in the current font, the same for any text. The canvas's device is used
// when there is one because font metrics depend on its resolution.
qint32 TCanvasDevice::TextHeight(const QString&)
{
    EnsureFontSubstitutions();
    return m_canvas && m_canvas->device() ? QFontMetrics(m_font, m_canvas->device()).height()
                                          : QFontMetrics(m_font).height();
}

// The advance along the baseline; the text orientation is not taken into account.
qint32 TCanvasDevice::TextWidth(const QString& text)
{
    EnsureFontSubstitutions();
    return m_canvas && m_canvas->device() ? QFontMetrics(m_font, m_canvas->device()).horizontalAdvance(text)
                                          : QFontMetrics(m_font).horizontalAdvance(text);
}

// The pixel height converted back to model units, so it changes with the scale of the view.
// Without a projection it is 0.
double TCanvasDevice::TextModelHeight(const QString& text)
{
    TPageProjection* projection = Projection();
    return projection ? projection->GetModelLength(TextHeight(text)) : 0;
}

double TCanvasDevice::TextModelWidth(const QString& text)
{
    TPageProjection* projection = Projection();
    return projection ? projection->GetModelLength(TextWidth(text)) : 0;
}

void TCanvasDevice::Draw(double x, double y, const QImage& image)
{
    TPageProjection* projection = Projection();
    if (!projection) return;
    DrawDevice(projection->GetPageX(x), projection->GetPageY(y), image);
}

void TCanvasDevice::StretchDraw(
    double x, double y, double width, double height, const QRect& source, const QImage& image)
{
    TPageProjection* projection = Projection();
    if (!projection) return;
    // Width and height are converted by separate horizontal and vertical factors, as the page's
    // two resolutions may differ.
    StretchDrawDevice(projection->GetPageX(x), projection->GetPageY(y),
        projection->GetPageLengthHoriz1(width), projection->GetPageLengthVert1(height), source, image);
}

void TCanvasDevice::DrawDevice(qint32 x, qint32 y, const QImage& image)
{
    if (!m_canvas) return;
    // Undoes an XOR mode left in the painter by an earlier shape.
    m_canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_canvas->drawImage(QPoint(x, y), image);
}

void TCanvasDevice::StretchDrawDevice(
    qint32 x, qint32 y, qint32 width, qint32 height, const QRect&, const QImage& image)
{
    if (!m_canvas) return;
    m_canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_canvas->drawImage(QRect(x, y, width, height), image);
}

// ---------------------------------------------------------------- TBitmapDevice

KAVRA_IMPLEMENT(TBitmapDevice, kUnit)

void TBitmapDevice::DescribeClass(TClassBuilder<TBitmapDevice>& b)
{
    b.prop("KillBitmap", &TBitmapDevice::KillBitmap, &TBitmapDevice::SetKillBitmap);
    b.writeOnly("NewBitmap", &TBitmapDevice::NewBitmap).never();
    b.writeOnly("SaveToFile", &TBitmapDevice::SaveToFile).never();
}

// Ends the painter before the image goes; a QPainter must not outlive the device it paints on.
TBitmapDevice::~TBitmapDevice() { SetBitmap(nullptr); }

void TBitmapDevice::ReleaseCanvas()
{
    // Detached first, so that m_canvas never points to a destroyed painter.
    SetCanvas(nullptr);
    m_painter.reset();
}

// Switches to another image, or to none with null. The former image is freed if this device made
// it or if m_killBitmap is set; otherwise it stays with its owner. Setting the same image again
// frees nothing and just starts a new painter on it.
void TBitmapDevice::SetBitmap(QImage* bitmap)
{
    ReleaseCanvas();
    if (m_bitmap && m_bitmap != bitmap) {
        if (m_bitmap == m_ownBitmap.get())
            m_ownBitmap.reset();
        else if (m_killBitmap)
            delete m_bitmap;
    }
    m_bitmap = bitmap;
    // A null image is remembered, but a painter cannot start on it, so the device is left without
    // a canvas.
    if (!bitmap || bitmap->isNull()) return;
    m_painter = std::make_unique<QPainter>(bitmap);
    SetCanvas(m_painter.get());
}

// Makes an image from a size such as "800,600"; blanks around the numbers are allowed. A wrong
// number of parts, a non-number or a side outside 1 to 16384 throws before the present image is
// touched.
void TBitmapDevice::NewBitmap(const QString& size)
{
    const QStringList parts = size.split(QLatin1Char(','));
    bool okW = false, okH = false;
    const int w = parts.size() == 2 ? parts[0].trimmed().toInt(&okW) : 0;
    const int h = parts.size() == 2 ? parts[1].trimmed().toInt(&okH) : 0;
    // At four bytes a pixel the largest image takes 16384 * 16384 * 4 bytes, which is 1 GiB.
    constexpr int kMaxSide = 16384;
    if (!okW || !okH || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        throw Exception(QStringLiteral("Chybná velikost obrázku: ") + size);
    auto image = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
    if (image->isNull()) throw Exception(QStringLiteral("Obrázek nelze vytvořit: ") + size);
    const T_Page* page = Page();
    image->fill(ColorToQColor(page ? page->Color() : 0xFFFFFF));
    QImage* made = image.get();
    // Must come before m_ownBitmap is replaced: SetBitmap recognises the old image by that pointer
    // and ends the painter before freeing it.
    SetBitmap(made);
    m_ownBitmap = std::move(image);
}

void TBitmapDevice::SaveToFile(const QString& fileName)
{
    if (!m_bitmap || m_bitmap->isNull()) throw Exception(QStringLiteral("Zařízení nemá obrázek k uložení"));
    QImage* bitmap = m_bitmap;
    // The painter ends so that everything drawn is in the image.
    ReleaseCanvas();
    // Without a suffix the image is written as PNG; otherwise the null format lets Qt choose by
    // the suffix.
    const QByteArray format = QFileInfo(fileName).suffix().isEmpty() ? QByteArray("PNG") : QByteArray();
    const bool saved = bitmap->save(fileName, format.isEmpty() ? nullptr : format.constData());
    // A new painter begins with default settings; pen, brush and mode return with the next
    // PreparePainter.
    m_painter = std::make_unique<QPainter>(bitmap);
    const bool noSetup = m_noPageSetup;
    m_noPageSetup = true;  // the page stays as it was
    SetCanvas(m_painter.get());
    m_noPageSetup = noSetup;
    // Thrown only after the canvas is back, so the device can still be drawn on after a failed
    // save.
    if (!saved) throw Exception(QStringLiteral("Obrázek nelze uložit do souboru ") + fileName);
}

// ---------------------------------------------------------------- TDevice_Device

KAVRA_IMPLEMENT(TDevice_Device, kUnit)

void TDevice_Device::DescribeClass(TClassBuilder<TDevice_Device>& b)
{
    b.prop("Device", &TDevice_Device::Device, &TDevice_Device::SetDevice);
}

TDevice* TDevice_Device::Device() const { return dynamic_cast<TDevice*>(ElementFromHandle(m_device)); }

// Takes over the target's ANWCS and visibility. With null the device keeps the values it had.
void TDevice_Device::SetDevice(TDevice* device)
{
    m_device = ElementHandle(device);
    if (!device) return;
    SetANWCS(device->ANWCS());
    // The qualified call sets only this object's flag; the override would pass the value back to
    // the target.
    TDevice::SetVisible(device->Visible());
}

// With a target, its page is the one used; this object's own page serves only while there is none.
// Projection follows the same rule, so the two belong together.
T_Page* TDevice_Device::Page() const
{
    TDevice* d = Device();
    return d ? d->Page() : TDevice::Page();
}

TPageProjection* TDevice_Device::Projection() const
{
    TDevice* d = Device();
    return d ? d->Projection() : TDevice::Projection();
}

// Sets both flags so that they stay in step. Without a target nothing changes.
void TDevice_Device::SetVisible(bool v)
{
    if (TDevice* d = Device()) {
        d->SetVisible(v);
        TDevice::SetVisible(v);
    }
}

// Expands to the whole body of a method: look up the target, return its result, or return none if
// there is no target. For void methods none is void(). The macro declares a local d, so no
// forwarded argument may bear that name; this is why the fourth parameter of the rectangle methods
// is e.
#define DX_FORWARD(call, none)                                                                               \
    if (TDevice* d = Device()) return d->call;                                                               \
    return none;

// Pen, brush and font are the target's own objects, so a change through the pointer acts on the
// target. Without a target the pointer is null.
QPen* TDevice_Device::Pen() {DX_FORWARD(Pen(), nullptr)} QBrush* TDevice_Device::Brush() {
    DX_FORWARD(Brush(), nullptr)} QFont* TDevice_Device::Font()
{
    DX_FORWARD(Font(), nullptr)
}
void TDevice_Device::SetPen(const QPen& pen) { DX_FORWARD(SetPen(pen), void()) }
void TDevice_Device::SetBrush(const QBrush& brush) { DX_FORWARD(SetBrush(brush), void()) }
void TDevice_Device::SetFont(const QFont& font) {
    DX_FORWARD(SetFont(font), void())} qint32 TDevice_Device::TextColor()
{
    DX_FORWARD(TextColor(), 0)
}
void TDevice_Device::SetTextColor(qint32 c) { DX_FORWARD(SetTextColor(c), void()) }
void TDevice_Device::SetCaption(const QString& text) {
    DX_FORWARD(SetCaption(text), void())} QPainter* TDevice_Device::Handle() {
    DX_FORWARD(Handle(), nullptr)} qint32 TDevice_Device::GetPixel(double x, double y)
{
    DX_FORWARD(GetPixel(x, y), 0)
}
void TDevice_Device::SetPixel(double x, double y, qint32 color) { DX_FORWARD(SetPixel(x, y, color), void()) }
void TDevice_Device::Clear() { DX_FORWARD(Clear(), void()) }
void TDevice_Device::FillRect(double a, double b, double c, double e)
{
    DX_FORWARD(FillRect(a, b, c, e), void())
}
void TDevice_Device::FrameRect(double a, double b, double c, double e)
{
    DX_FORWARD(FrameRect(a, b, c, e), void())
}
void TDevice_Device::WriteText(const QString& text) { DX_FORWARD(WriteText(text), void()) }
void TDevice_Device::WriteLnText(const QString& text) { DX_FORWARD(WriteLnText(text), void()) }
void TDevice_Device::SetTextOrientation(double degrees) { DX_FORWARD(SetTextOrientation(degrees), void()) }
void TDevice_Device::LineTo(double x, double y) { DX_FORWARD(LineTo(x, y), void()) }
void TDevice_Device::MoveTo(double x, double y) { DX_FORWARD(MoveTo(x, y), void()) }
void TDevice_Device::LineToDevice(qint32 x, qint32 y) { DX_FORWARD(LineToDevice(x, y), void()) }
void TDevice_Device::MoveToDevice(qint32 x, qint32 y) { DX_FORWARD(MoveToDevice(x, y), void()) }
// Without a target the answer is false and the rings are left as they were passed in, not cleared.
bool TDevice_Device::PrepareForPolyPolygon(TRectEntity* g, TPolyPolygonRings& r)
{
    DX_FORWARD(PrepareForPolyPolygon(g, r), false)
}
void TDevice_Device::Polyline(TElement* g) { DX_FORWARD(Polyline(g), void()) }
void TDevice_Device::Polygon(TElement* g) { DX_FORWARD(Polygon(g), void()) }
void TDevice_Device::PolyPolygon(TElement* g) { DX_FORWARD(PolyPolygon(g), void()) }
void TDevice_Device::Rectangle(double a, double b, double c, double e)
{
    DX_FORWARD(Rectangle(a, b, c, e), void())
}
void TDevice_Device::TextOut(double x, double y, const QString& t) { DX_FORWARD(TextOut(x, y, t), void()) }
// Text sizes are 0 without a target, so a caller must not divide by them untested.
void TDevice_Device::TextOutDevice(qint32 x, qint32 y, const QString& t) {
    DX_FORWARD(TextOutDevice(x, y, t), void())} qint32 TDevice_Device::TextHeight(const QString& t) {
    DX_FORWARD(TextHeight(t), 0)} qint32 TDevice_Device::TextWidth(const QString& t)
{
    DX_FORWARD(TextWidth(t), 0)
}
double TDevice_Device::TextModelHeight(const QString& t) { DX_FORWARD(TextModelHeight(t), 0.0) }
double TDevice_Device::TextModelWidth(const QString& t) { DX_FORWARD(TextModelWidth(t), 0.0) }
void TDevice_Device::Draw(double x, double y, const QImage& i) { DX_FORWARD(Draw(x, y, i), void()) }
void TDevice_Device::StretchDraw(double x, double y, double w, double h, const QRect& s, const QImage& i)
{
    DX_FORWARD(StretchDraw(x, y, w, h, s, i), void())
}
void TDevice_Device::DrawDevice(qint32 x, qint32 y, const QImage& i)
{
    DX_FORWARD(DrawDevice(x, y, i), void())
}
void TDevice_Device::StretchDrawDevice(
    qint32 x, qint32 y, qint32 w, qint32 h, const QRect& s, const QImage& i)
{
    DX_FORWARD(StretchDrawDevice(x, y, w, h, s, i), void())
}
// The mode is kept by the target, so it also affects whoever else draws on that device.
void TDevice_Device::SetXorMode(bool on) { DX_FORWARD(SetXorMode(on), void()) }
void TDevice_Device::Reset() { DX_FORWARD(Reset(), void()) }
void TDevice_Device::Close() { DX_FORWARD(Close(), void()) }
void TDevice_Device::Adjust() { DX_FORWARD(Adjust(), void()) }
void TDevice_Device::SetupPage(TElement* sender) { DX_FORWARD(SetupPage(sender), void()) }

#undef DX_FORWARD
