/*
 * Draws regular grids over the visible area, as crosses or as full lines. The elements hold
 * spacing, colour and pen width, and the interpreters do the drawing. DoIt takes the visible area
 * from the projection before the base class runs; Process then has StepsFit check the spacing
 * against it, sets the pen and steps through multiples of the spacing until the far edge is
 * passed.
 */
#include "gis/render/sheets/grids.h"

#include "core/model/registry.h"
#include "gis/render/devices/device.h"
#include "platform/ui/userinteraction.h"

#include <QPen>

#include <cmath>

namespace {
const char* const kUnit = "I_krizku";

// The pen's own width stays at 1; the width the element asks for goes to the device separately,
// after the pen.
void SolidPen(TDevice* device, qint32 color, double modelWidth)
{
    QPen pen(ColorToQColor(color));
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(1);
    device->SetPen(pen);
    device->SetPenWidth(modelWidth);
}
}  // namespace

KAVRA_IMPLEMENT(TCross, kUnit)

void TCross::DescribeClass(TClassBuilder<TCross>& b)
{
    b.prop(
        "Width", [](TCross* c) { return c->Width; }, [](TCross* c, double v) { c->Width = v; });
    b.prop(
        "Height", [](TCross* c) { return c->Height; }, [](TCross* c, double v) { c->Height = v; });
    b.prop(
        "Size", [](TCross* c) { return c->Size; }, [](TCross* c, double v) { c->Size = v; });
    b.prop(
        "Color", [](TCross* c) { return c->Color; }, [](TCross* c, qint32 v) { c->Color = v; });
    b.prop(
        "PenWidth", [](TCross* c) { return c->PenWidth; }, [](TCross* c, double v) { c->PenWidth = v; });
    b.writeOnly("Step", &TCross::SetStep).never();
}

KAVRA_IMPLEMENT(TLines, kUnit)

void TLines::DescribeClass(TClassBuilder<TLines>& b)
{
    b.prop(
        "Width", [](TLines* l) { return l->Width; }, [](TLines* l, double v) { l->Width = v; });
    b.prop(
        "Height", [](TLines* l) { return l->Height; }, [](TLines* l, double v) { l->Height = v; });
    b.prop(
        "Color", [](TLines* l) { return l->Color; }, [](TLines* l, qint32 v) { l->Color = v; });
    b.prop(
        "PenWidth", [](TLines* l) { return l->PenWidth; }, [](TLines* l, qint32 v) { l->PenWidth = v; });
}

// ---------------------------------------------------------------- TGridInterpret

KAVRA_IMPLEMENT(TGridInterpret, kUnit)

void TGridInterpret::DoIt()
{
    TDevice* device = Device();
    // With no device or no projection the area shrinks to a point at the origin.
    m_rect = device && device->Projection() ? device->Projection()->ModelView() : TDoubleRect {0, 0, 0, 0};
    TInterpret::DoIt();
}

void TGridInterpret::Reset(TDevice* device)
{
    // Allows one new warning after each Reset.
    m_told = false;
    TInterpret::Reset(device);
}

// Process relies on this check before its loops: with a spacing of zero or less the position would
// never pass the far edge and they would not end. An area 1000 wide with a Width of 10 needs 100
// steps, with 0.001 a million, and the count is held against kMaxSteps. The test for positive
// values comes first, so nothing is divided by zero.
bool TGridInterpret::StepsFit(TElement* grid, double width, double height)
{
    const double across = m_rect.MaxX - m_rect.MinX;
    const double up = m_rect.MaxY - m_rect.MinY;
    if (width > 0 && height > 0 && across / width <= kMaxSteps && up / height <= kMaxSteps) return true;
    // The flag belongs to the interpreter, not to the grid, so after one warning further
    // unsuitable grids are skipped silently until Reset.
    if (!m_told) {
        m_told = true;
        dx::ui::ui().message(QStringLiteral("Objekt ") + grid->ClassName() + QLatin1Char(':') + grid->Name()
                + QStringLiteral(" má vzhledem k zobrazované ploše nevhodně nastavenou šířku či výšku"),
            dx::ui::MessageKind::Warning);
    }
    return false;
}

// ---------------------------------------------------------------- TInterpretKrizku

KAVRA_IMPLEMENT(TInterpretKrizku, kUnit)

void TInterpretKrizku::DescribeClass(TClassBuilder<TInterpretKrizku>& b)
{
    b.prop(
        "PolomerKrizku", [](TInterpretKrizku* i) { return i->PolomerKrizku; },
        [](TInterpretKrizku* i, double v) { i->PolomerKrizku = v; });
}

bool TInterpretKrizku::IsItsClass(TElement* element) { return ElementAs<TCross>(element) != nullptr; }

bool TInterpretKrizku::QProcessBefore(TElement* element)
{
    // Compares the class objects themselves, so a descendant of TCross does not match.
    return element && &element->ClassType() == &TCross::StaticClass();
}

void TInterpretKrizku::Process(TElement* element)
{
    auto* cross = ElementAs<TCross>(element);
    TDevice* device = Device();
    if (!cross || !device) return;
    if (!StepsFit(cross, cross->Width, cross->Height)) return;
    // Taken anew from each cross, so a value set through the property lasts until the next cross
    // is processed. A Size of 10 gives arms of 5 on each side of the centre.
    PolomerKrizku = cross->Size / 2;
    const double r = PolomerKrizku;
    SolidPen(device, cross->Color, cross->PenWidth);
    const TDoubleRect& v = Rect();
    // Starting from a multiple of Width keeps the crosses fixed in the model while the view moves.
    // Truncation goes towards zero: with a Width of 10, a MinX of 25 starts at 20, just before the
    // edge, and a MinX of -25 starts at -20, inside it.
    const double x0 = std::trunc(v.MinX / cross->Width) * cross->Width;
    const double y0 = std::trunc(v.MinY / cross->Height) * cross->Height;
    // Counted, not summed, so that the places do not drift.
    for (int i = 0;; ++i) {
        const double x = x0 + i * cross->Width;
        // A cross exactly on the far edge is still drawn.
        if (x > v.MaxX) break;
        for (int k = 0;; ++k) {
            const double y = y0 + k * cross->Height;
            if (y > v.MaxY) break;
            device->MoveTo(x, y - r);
            device->LineTo(x, y + r);
            device->MoveTo(x - r, y);
            device->LineTo(x + r, y);
        }
    }
    ProcessPendingMessages();
}

// ---------------------------------------------------------------- TLinesInterpret

KAVRA_IMPLEMENT(TLinesInterpret, kUnit)

bool TLinesInterpret::IsItsClass(TElement* element) { return ElementAs<TLines>(element) != nullptr; }

bool TLinesInterpret::QProcessBefore(TElement* element)
{
    return element && &element->ClassType() == &TLines::StaticClass();
}

void TLinesInterpret::Process(TElement* element)
{
    auto* lines = ElementAs<TLines>(element);
    TDevice* device = Device();
    if (!lines || !device) return;
    if (!StepsFit(lines, lines->Width, lines->Height)) return;
    SolidPen(device, lines->Color, lines->PenWidth);
    const TDoubleRect& v = Rect();
    const double x0 = std::trunc(v.MinX / lines->Width) * lines->Width;
    // Each line spans the whole view, so the two directions need separate loops, not nested ones:
    // 10 columns and 10 rows take 20 lines, where crosses would take 100 places.
    for (int i = 0;; ++i) {
        const double x = x0 + i * lines->Width;
        if (x > v.MaxX) break;
        device->MoveTo(x, v.MinY);
        device->LineTo(x, v.MaxY);
    }
    // Rows start from a multiple of Height by the same truncation, independently of the columns.
    const double y0 = std::trunc(v.MinY / lines->Height) * lines->Height;
    for (int k = 0;; ++k) {
        const double y = y0 + k * lines->Height;
        if (y > v.MaxY) break;
        device->MoveTo(v.MinX, y);
        device->LineTo(v.MaxX, y);
    }
    ProcessPendingMessages();
}

void RegisterGridClasses()
{
    RegisterKavraClass<TCross>();
    RegisterKavraClass<TLines>();
    RegisterKavraClass<TInterpretKrizku>();
    RegisterKavraClass<TLinesInterpret>();
}
