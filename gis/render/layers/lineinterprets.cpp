/*
 * Draws lines, topology nodes and the selected geometry onto the device a renderer is reset on.
 * Each renderer first says in QProcessBefore whether it takes an element, and Process then casts
 * the element again, so a wrong type draws nothing. A std::exception thrown while drawing ends
 * that one element and not the whole drawing. Both node renderers draw through DrawNode and differ
 * in colour, font size and text. The selection renderer finds its geometry through DrawnGeometry
 * and depends on Reset for the size of its marks.
 */
#include "gis/render/layers/lineinterprets.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/render/devices/device.h"
#include "gis/topology/nodes.h"

#include <QBrush>
#include <QFont>
#include <QPen>

#include <memory>

namespace {
const char* const kUnit = "LineInterprets";

// Red sits in the lowest byte and blue in the third, the reverse of the usual RGB notation:
// 0x0000FF is red and 0xFF0000 would be blue.
constexpr qint32 kRed = 0x0000FF;
constexpr qint32 kGreen = 0x00FF00;
constexpr qint32 kMagenta = 0xFF00FF;
constexpr qint32 kSilver = 0xC0C0C0;

QPen MakePen(qint32 color, int width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(ColorToQColor(color));
    pen.setWidth(width);
    pen.setStyle(style);
    return pen;
}

// Null also when there is no device, so a caller that tests the projection needs no separate test
// of the device.
TPageProjection* ProjectionOf(TDevice* device) { return device ? device->Projection() : nullptr; }

// XOR drawing for as long as the guard lives: the renderers after this one
// draw normally again, also when drawing one element fails.
class XorGuard {
public:
    // The device must not be null and must outlive the guard. The destructor turns XOR off rather
    // than back to what it was, so an inner guard would end the mode for an outer one too.
    explicit XorGuard(TDevice* device) : m_device(device) { m_device->SetXorMode(true); }
    ~XorGuard() { m_device->SetXorMode(false); }
    // A copy would turn XOR off when it dies, while the first guard is still in use.
    XorGuard(const XorGuard&) = delete;
    XorGuard& operator=(const XorGuard&) = delete;

private:
    TDevice* m_device;
};
}  // namespace

// ---------------------------------------------------------------- TPolyLineElementInterpret

KAVRA_IMPLEMENT(TPolyLineElementInterpret, kUnit)

void TPolyLineElementInterpret::DescribeClass(TClassBuilder<TPolyLineElementInterpret>& b)
{
    // The string is the key by which the property is set as text, so renaming it breaks whoever
    // sets it by name.
    b.prop("Color", &TPolyLineElementInterpret::Color, &TPolyLineElementInterpret::SetColor);
    b.prop("LinePoints", &TPolyLineElementInterpret::LinePoints, &TPolyLineElementInterpret::SetLinePoints);
}

bool TPolyLineElementInterpret::IsItsClass(TElement* element)
{
    return dynamic_cast<TPolyLineElement*>(element) != nullptr;
}

// Compares the line's stored rectangle, not its vertices, with the visible one. Rectangles that
// just touch count as meeting. In a view from 0 to 100, a line from x = 120 to 150 fails at MinX
// <= MaxX. With NoRect the comparison is skipped, but a device is still needed.
bool TPolyLineElementInterpret::QProcessBefore(TElement* element)
{
    try {
        auto* line = dynamic_cast<TPolyLineElement*>(element);
        if (!line || !Device()) return false;
        if (NoRect()) return true;
        const TDoubleRect& r = line->DoubleRect();
        const TDoubleRect& v = Rect();
        return r.MaxX >= v.MinX && r.MinX <= v.MaxX && r.MaxY >= v.MinY && r.MinY <= v.MaxY;
    } catch (const std::exception&) {
        return false;
    }
}

void TPolyLineElementInterpret::Process(TElement* element)
{
    auto* line = dynamic_cast<TPolyLineElement*>(element);
    TDevice* device = Device();
    TPageProjection* projection = ProjectionOf(device);
    if (!line || !projection) return;
    try {
        const std::span<const TDoubleCoord> v = line->CoordsView();
        // QProcessBefore lets a line with a single vertex through, so the check belongs here; it
        // also guards v[0] below.
        if (v.size() < 2) return;
        device->SetPen(MakePen(m_color, 1));
        device->MoveTo(v[0].X, v[0].Y);
        for (size_t i = 1; i < v.size(); ++i) device->LineTo(v[i].X, v[i].Y);
        if (!m_linePoints) return;
        device->SetPen(MakePen(kRed, 1));
        // Without a fill the squares leave the line inside them visible.
        device->SetBrush(QBrush(Qt::NoBrush));
        // Half the side of a square. At one metre a pixel m is 3, so the first square reaches 4.5
        // metres from its vertex and the others 3.
        const double m = projection->GetModelLength(3);
        for (size_t i = 0; i < v.size(); ++i) {
            const double h = i == 0 ? 1.5 * m : m;
            device->Rectangle(v[i].X - h, v[i].Y - h, v[i].X + h, v[i].Y + h);
        }
    } catch (const std::exception&) {
        // One line that cannot be drawn does not stop the drawing.
    }
}

// ---------------------------------------------------------------- TNodeInterpret

KAVRA_IMPLEMENT(TNodeInterpret, kUnit)

bool TNodeInterpret::IsItsClass(TElement* element) { return dynamic_cast<TNode*>(element) != nullptr; }

bool TNodeInterpret::QProcessBefore(TElement* element) { return dynamic_cast<TNode*>(element) != nullptr; }

// The corners lie at (x - a, y - a), (x, y + a) and (x + a, y - a): for a node at (50, 50) and a =
// 5 these are (45, 45), (50, 55) and (55, 45), and the text goes to (55, 55). Pen, font and text
// colour stay set on the device afterwards.
void TNodeInterpret::DrawNode(TElement* element, qint32 color, int fontSize, const QString& text)
{
    auto* node = dynamic_cast<TNode*>(element);
    TDevice* device = Device();
    TPageProjection* projection = ProjectionOf(device);
    if (!node || !projection) return;
    const double x = node->NodeX(), y = node->NodeY();
    const double a = projection->GetModelLength(5);
    device->SetPen(MakePen(color, 3));
    device->MoveTo(x - a, y - a);
    device->LineTo(x, y + a);
    device->LineTo(x + a, y - a);
    device->LineTo(x - a, y - a);
    if (QFont* current = device->Font()) {
        // Changing the size on a copy of the current font keeps its family and style.
        QFont font = *current;
        font.setPointSize(fontSize);
        device->SetFont(font);
    }
    device->SetTextColor(color);
    device->TextOut(x + a, y + a, text);
}

void TNodeInterpret::Process(TElement* element)
{
    auto* node = dynamic_cast<TNode*>(element);
    if (!node) return;
    try {
        DrawNode(node, kRed, 8, QString::number(node->BranchCount()));
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- TNodeInterpretEx

KAVRA_IMPLEMENT(TNodeInterpretEx, kUnit)

void TNodeInterpretEx::Process(TElement* element)
{
    auto* node = dynamic_cast<TNode*>(element);
    if (!node) return;
    try {
        bool ok = false;
        // Blanks around the number are dropped first. A name such as "x" fails the conversion and
        // counts as 0, hence red.
        int kind = node->Name().trimmed().toInt(&ok);
        if (!ok) kind = 0;
        const qint32 color = kind == 0 ? kRed : kind == 3 ? kMagenta : kGreen;
        // A node named "2" with four branches gives " 4 *"; one named "7" with none gives " 0" in
        // green.
        QString text = QLatin1Char(' ') + QString::number(node->BranchCount());
        if (kind == 2)
            text += QLatin1String(" *");
        else if (kind == 3)
            text += QLatin1String(" !");
        DrawNode(node, color, 10, text);
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- TSelectedGeometryInterpret

KAVRA_IMPLEMENT(TSelectedGeometryInterpret, kUnit)

void TSelectedGeometryInterpret::DescribeClass(TClassBuilder<TSelectedGeometryInterpret>& b)
{
    b.prop("Color", &TSelectedGeometryInterpret::Color, &TSelectedGeometryInterpret::SetColor);
}

// True just for a geometry itself. A map object holding one is refused here, yet QProcessBefore
// accepts it, so a caller with map objects has to go by QProcessBefore.
bool TSelectedGeometryInterpret::IsItsClass(TElement* element)
{
    return dynamic_cast<TGeometry*>(element) != nullptr;
}

// An object without a geometry leaves the pointer null; each cast below then yields null as well
// and the result is null. Process picks a drawing method from these same four types and takes what
// is left for a text, so a type added here needs a branch there.
TGeometry* TSelectedGeometryInterpret::DrawnGeometry(TElement* element)
{
    auto* geometry = dynamic_cast<TGeometry*>(element);
    if (!geometry)
        if (auto* object = dynamic_cast<TGeometryElement*>(element)) geometry = object->GetGeometry();
    if (dynamic_cast<TPolyLineElement*>(geometry) || dynamic_cast<TAreaElement*>(geometry)
        || dynamic_cast<TPointElement*>(geometry) || dynamic_cast<TTextElement*>(geometry))
        return geometry;
    return nullptr;
}

bool TSelectedGeometryInterpret::QProcessBefore(TElement* element)
{
    return DrawnGeometry(element) != nullptr;
}

bool TSelectedGeometryInterpret::QGoInside(TElement* element)
{
    if (!dynamic_cast<TEntity*>(element)) return false;
    // An object with a geometry is drawn as a whole; a part drawn a second time by itself would
    // cancel out in XOR mode.
    if (auto* object = dynamic_cast<TGeometryElement*>(element); object && !object->NoGeometry())
        return false;
    return !dynamic_cast<TPolyLineElement*>(element) && !dynamic_cast<TAreaElement*>(element);
}

// Mark sizes are worked out here and not while drawing, so a changed projection shows in them only
// after another Reset. At two metres a pixel they become 8 and 12. Without a projection the
// earlier sizes stay.
void TSelectedGeometryInterpret::Reset(TDevice* device)
{
    TRectInterpret::Reset(device);
    if (TPageProjection* projection = ProjectionOf(device)) {
        m_small = projection->GetModelLength(kMarkSize);
        m_big = projection->GetModelLength(kMarkSize + 2);
    }
}

void TSelectedGeometryInterpret::Mark(TDevice* device, double x, double y, double r)
{
    device->SetPen(MakePen(m_color, 1));
    device->MoveTo(x + r, y + r);
    device->LineTo(x - r, y + r);
    device->LineTo(x - r, y - r);
    device->LineTo(x + r, y - r);
    device->LineTo(x + r, y + r);
    // DrawLine relies on this: its next segment starts at the vertex and not at the corner of the
    // square.
    device->MoveTo(x, y);
}

void TSelectedGeometryInterpret::DrawLine(TDevice* device, TGeometry* geometry)
{
    auto* line = static_cast<TPolyLineElement*>(geometry);
    const std::span<const TDoubleCoord> v = line->CoordsView();
    if (v.size() < 2) return;
    device->SetBrush(QBrush(Qt::white));
    Mark(device, v[0].X, v[0].Y, m_big);
    for (size_t i = 1; i < v.size(); ++i) {
        // Set anew for each segment because Mark leaves its own thin solid pen on the device.
        device->SetPen(MakePen(m_color, 3, Qt::DotLine));
        device->LineTo(v[i].X, v[i].Y);
        Mark(device, v[i].X, v[i].Y, m_small);
    }
}

void TSelectedGeometryInterpret::DrawArea(TDevice* device, TGeometry* geometry)
{
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(geometry)) {
        // Each part is drawn by a call of its own, so a part that is itself a multi-area or a
        // chain is resolved in turn.
        for (int i = 0; i < multi->Count(); ++i)
            if (auto* part = dynamic_cast<TAreaElement*>(multi->Get(i))) DrawArea(device, part);
        return;
    }
    // Declared outside the branch so that the area made from a chain lives until PolyPolygon has
    // drawn it.
    std::unique_ptr<TAreaElement> temporary;
    TAreaElement* area = static_cast<TAreaElement*>(geometry);
    if (auto* chain = dynamic_cast<TPolyLineAreaElement*>(geometry)) {
        temporary.reset(chain->CreateAreaElement());
        area = temporary.get();
        if (!area) return;
    }
    device->SetBrush(QBrush(ColorToQColor(m_color), Qt::FDiagPattern));
    device->SetPen(MakePen(m_color, 3));
    device->PolyPolygon(area);
}

// The arms of the cross reach as far as the outer square: with m_big = 6 both end 12 from the
// point.
void TSelectedGeometryInterpret::DrawPoint(TDevice* device, TGeometry* point)
{
    const double x = point->X(), y = point->Y();
    device->SetPen(MakePen(m_color, 3));
    device->SetBrush(QBrush(Qt::white));
    device->MoveTo(x - 2 * m_big, y);
    device->LineTo(x + 2 * m_big, y);
    device->MoveTo(x, y - 2 * m_big);
    device->LineTo(x, y + 2 * m_big);
    Mark(device, x, y, m_big);
    Mark(device, x, y, 2 * m_big);
}

// Frames the text's rectangle and does not draw the letters. The frame is finished before the
// marks, since each Mark moves the current position.
void TSelectedGeometryInterpret::DrawText(TDevice* device, TGeometry* text)
{
    const TDoubleRect r = text->DoubleRect();
    device->SetPen(MakePen(m_color, 3));
    device->SetBrush(QBrush(Qt::white));
    device->MoveTo(r.MinX, r.MinY);
    device->LineTo(r.MaxX, r.MinY);
    device->LineTo(r.MaxX, r.MaxY);
    device->LineTo(r.MinX, r.MaxY);
    device->LineTo(r.MinX, r.MinY);
    Mark(device, r.MinX, r.MinY, m_small);
    Mark(device, r.MaxX, r.MinY, m_small);
    Mark(device, r.MaxX, r.MaxY, m_small);
    Mark(device, r.MinX, r.MaxY, m_small);
}

// A second call takes the highlight away only if colour, mark sizes and projection are the same as
// in the first, because it has to flip exactly the same pixels.
void TSelectedGeometryInterpret::Process(TElement* element)
{
    TDevice* device = Device();
    if (!device || !device->Projection()) return;
    // XOR with 0 changes no pixel, so a highlight in colour 0 could not be seen.
    if (m_color == 0) m_color = kSilver;
    TGeometry* geometry = DrawnGeometry(element);
    if (!geometry) return;
    try {
        // Inside the try block, so that XOR is already off again when the handler runs.
        XorGuard xorMode(device);
        if (dynamic_cast<TPolyLineElement*>(geometry))
            DrawLine(device, geometry);
        else if (dynamic_cast<TAreaElement*>(geometry))
            DrawArea(device, geometry);
        else if (dynamic_cast<TPointElement*>(geometry))
            DrawPoint(device, geometry);
        else
            DrawText(device, geometry);
    } catch (const std::exception&) {
        // A highlight that cannot be drawn does not stop the drawing.
    }
}
