/*
 * Draws the exchange blocks' texts, points, lines and areas on a device, with one renderer class
 * per kind over a shared base. Reset opens the fonts or symbol libraries for the device,
 * QProcessBefore decides whether an element is drawn, Process draws it, and Close drops the
 * libraries again. A layer is refused by QProcessBefore, but its colour and symbol overrides are
 * copied into the base fields on the way, so it must be met before its objects. Process reads
 * those overrides first and falls back to the object's own values. An exception thrown while
 * drawing costs that one object, not the walk.
 */
#include "gis/render/layers/orvikinterprets.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "gis/engine/palette.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/render/devices/device.h"
#include "gis/render/layers/devicesymbols.h"

#include <QBrush>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
const char* const kUnit = "OrvikInterprets";

constexpr qint32 kBlack = 0x000000;
// Red sits in the low byte and blue in the third, so 0x0000FF is red and 0xFF0000 blue; the
// inversion in DrawLinePoints splits a colour in the same order.
constexpr qint32 kRed = 0x0000FF;

QPen SolidPen(qint32 color, int width)
{
    QPen pen(ColorToQColor(color));
    pen.setWidth(width);
    return pen;
}

// The limits are inclusive: rectangles that share just an edge overlap, so a shape with MaxX 10 is
// kept for a view with MinX 10.
bool Overlaps(const TDoubleRect& r, const TDoubleRect& v)
{
    return r.MaxX >= v.MinX && r.MinX <= v.MaxX && r.MaxY >= v.MinY && r.MinY <= v.MaxY;
}

}  // namespace

// ---------------------------------------------------------------- TInterpretOrvObject

KAVRA_IMPLEMENT(TInterpretOrvObject, kUnit)

void TInterpretOrvObject::DescribeClass(TClassBuilder<TInterpretOrvObject>& b)
{
    using T = TInterpretOrvObject;
    b.prop("Color", &T::Color, &T::SetColor);
    b.prop("UseColor", &T::UseColor, &T::SetUseColor);
    b.prop("Symbol", &T::Symbol, &T::SetSymbol);
    b.prop("UseSymbol", &T::UseSymbol, &T::SetUseSymbol);
    b.prop("FillBackGround", &T::FillBackGround, &T::SetFillBackGround);
    // The value is fixed at true, so the setter takes a written value and drops it.
    b.prop("ScaleOK", &T::ScaleOK, [](T*, bool) {});
}

// Overwrites all four fields, also with false and zero, so a layer without overrides ends those of
// the layer before it. Values set earlier through SetColor or SetSymbol are lost as well.
void TInterpretOrvObject::CopyCollection(TGeometryElementCollection* collection)
{
    m_useColor = collection->UseColor;
    m_color = collection->Color;
    m_useSymbol = collection->UseSymbol;
    // The cut keeps the low half and its sign: 0x10000 + 1066 gives 1066, while 0xFFFF gives -1.
    m_symbol = qint16(collection->Symbol & 0xFFFF);
}

void TInterpretOrvObject::Protocol(const QString& text) { PostTextMsg(tm_AddToProtocol, text); }

// ---------------------------------------------------------------- TInterpretOrvTextu

KAVRA_IMPLEMENT(TInterpretOrvTextu, kUnit)

TInterpretOrvTextu::TInterpretOrvTextu() = default;
TInterpretOrvTextu::~TInterpretOrvTextu() = default;

// Takes text objects alone; a text layer gets false here, though QProcessBefore knows how to take
// its overrides.
bool TInterpretOrvTextu::IsItsClass(TElement* element)
{
    return dynamic_cast<TOrvikTextElement*>(element) != nullptr;
}

bool TInterpretOrvTextu::QProcessBefore(TElement* element)
{
    if (auto* layer = dynamic_cast<TTextCollection*>(element)) {
        CopyCollection(layer);
        return false;
    }
    // Compares the exact class, so an object of a derived class with its own class type is refused
    // here even though the cast in IsItsClass lets it through. A null element gives false.
    return element && &element->ClassType() == &TOrvikTextElement::StaticClass();
}

void TInterpretOrvTextu::Reset(TDevice* device)
{
    TInterpretOrvObject::Reset(device);
    // A font left from an earlier Reset is kept until Close, whereas the other renderers open
    // their symbols anew in each Reset.
    if (!m_font) m_font = OpenTextFont(device);
}

void TInterpretOrvTextu::Close()
{
    // Goes before the base class closes, the reverse of the order in Reset.
    m_font.reset();
    TInterpretOrvObject::Close();
}

// Does not test the view itself: NoRect and Rect are handed to DrawStrokeText, so a text far
// outside is accepted and still leaves no mark.
void TInterpretOrvTextu::Process(TElement* element)
{
    auto* text = dynamic_cast<TOrvikTextElement*>(element);
    if (!text) {
        TInterpretOrvObject::Process(element);
        return;
    }
    if (!m_font) return;
    // The check stands before the drawing, so the text on which the font file turns out to be
    // missing is left out silently and the message begins with the next one. Two texts after one
    // Reset therefore give one message.
    if (TextFontFailed(*m_font)) {
        Protocol(QStringLiteral("Orvik Text interpret - FontError !"));
        return;
    }
    try {
        // The text keeps the 8-bit characters of its code page.
        TStrokeTextValues v;
        // A text without a start point leaves Start as the values structure initialises it.
        if (TCoordinate* start = text->StartPoint()) v.Start = {start->GetX(), start->GetY()};
        v.Cislo = text->Cislo;
        v.Druh = text->Druh;
        v.Barva = text->Barva;
        v.Znacka = text->Znacka;
        v.Font = text->OrvikFont;
        v.CodePage = int(text->CodePage);
        v.Text = text->Text().toLatin1();
        v.Height = text->Height;
        v.WidthCoef = text->WidthCoef;
        v.Direction = text->Direction;
        v.Slope = text->Slope;
        v.Distance = text->Distance;
        v.Atributy = text->TextAtrib;
        v.Mode = text->TextMode;
        qint32 color = ColorIndexToColor(text->Barva);
        if (UseColor()) {
            color = Color();
            // The flag is cleared in the copy v, so the element keeps its own attributes for a
            // later drawing without a layer colour.
            v.Atributy &= quint8(~txtZmena);
        }
        DrawStrokeText(*m_font, Device(), v, color, NoRect(), Rect());
    } catch (const std::exception&) {
        // One text that cannot be drawn does not stop the drawing.
    }
}

// The device is asked for again after the base handler has run, so a device replaced or removed
// meanwhile is not closed through the old pointer.
void TInterpretOrvTextu::On_tm_ReView(TKavraMessage* message, bool& handled)
{
    TDevice* device = Device();
    if (device && device->Page()) device->Page()->SetColor(0xFFFFFF);
    if (device) device->Reset();
    TInterpretOrvObject::On_tm_ReView(message, handled);
    if (Device()) Device()->Close();
}

// ---------------------------------------------------------------- TInterpretOrvBodu

KAVRA_IMPLEMENT(TInterpretOrvBodu, kUnit)

TInterpretOrvBodu::TInterpretOrvBodu() = default;
TInterpretOrvBodu::~TInterpretOrvBodu() = default;

bool TInterpretOrvBodu::IsItsClass(TElement* element)
{
    return dynamic_cast<TOrvikPointElement*>(element) || dynamic_cast<TPointCollection*>(element);
}

// Sends the walk into point layers through this answer; the line and area renderers return false
// here and answer in CanUniGoInside after a look at the layer's rectangle.
bool TInterpretOrvBodu::QGoInside(TElement* element)
{
    return dynamic_cast<TPointCollection*>(element) != nullptr;
}

bool TInterpretOrvBodu::QProcessBefore(TElement* element)
{
    if (auto* layer = dynamic_cast<TPointCollection*>(element)) {
        CopyCollection(layer);
        return false;
    }
    return dynamic_cast<TOrvikPointElement*>(element) != nullptr;
}

void TInterpretOrvBodu::Reset(TDevice* device)
{
    TInterpretOrvObject::Reset(device);
    m_symbols = OpenPointSymbols(device);
}

void TInterpretOrvBodu::Close()
{
    m_symbols.reset();
    TInterpretOrvObject::Close();
}

void TInterpretOrvBodu::Process(TElement* element)
{
    auto* point = dynamic_cast<TOrvikPointElement*>(element);
    if (!point) {
        TInterpretOrvObject::Process(element);
        return;
    }
    TDevice* device = Device();
    try {
        TGeometry* geometry = point->GetGeometry();
        if (!geometry || !device || !device->Projection()) return;
        const TDoubleRect& r = geometry->DoubleRect();
        const TDoubleRect& v = Rect();
        // The whole rectangle must lie in the view, edges included, where lines and areas need
        // just an overlap. For a plain point both tests come to the same.
        if (!NoRect() && !(r.MinX >= v.MinX && r.MaxX <= v.MaxX && r.MinY >= v.MinY && r.MaxY <= v.MaxY))
            return;
        const qint32 color = UseColor() ? Color() : ColorIndexToColor(point->Barva);
        // Stands before the choice of symbol, so an unusable colour, even one forced by the layer,
        // drops the point symbol as well as the cross.
        if (!IsColor(color)) return;
        const qint32 symbol = UseSymbol() ? Symbol() : point->Znacka;
        // Both conditions are needed: without a symbol set, symbol 1200 falls through to the cross
        // just as symbol 5 does.
        if (m_symbols && symbol >= 1000) {
            // A symbol whose font or character is missing leaves the point
            // out, as it leaves out a symbol its font list lacks.
            DrawPointSymbol(*m_symbols, *geometry, symbol, color);
            return;
        }
        device->SetPen(SolidPen(color, 1));
        // Without a symbol the point is a cross, 11 units each way.
        const TPoint p = device->Projection()->GetPagePoint(r.MinX, r.MinY);
        // The end of a device line is not painted, hence -5 and +6: for p.X = 50 the stroke runs
        // from 45 to 56 and colours the 11 pixels 45 to 55, evenly around the point.
        device->MoveToDevice(p.X - 5, p.Y);
        device->LineToDevice(p.X + 6, p.Y);
        device->MoveToDevice(p.X, p.Y - 5);
        device->LineToDevice(p.X, p.Y + 6);
    } catch (const std::exception&) {
        // One point that cannot be drawn does not stop the drawing.
    }
}

// ---------------------------------------------------------------- TInterpretOrvLinii

KAVRA_IMPLEMENT(TInterpretOrvLinii, kUnit)

void TInterpretOrvLinii::DescribeClass(TClassBuilder<TInterpretOrvLinii>& b)
{
    using T = TInterpretOrvLinii;
    b.prop("SimpleLines", &T::SimpleLines, &T::SetSimpleLines);
    b.prop("LinePoints", &T::LinePoints, &T::SetLinePoints);
    b.prop("LinePointsColor", &T::LinePointsColor, &T::SetLinePointsColor);
    b.prop("UseLinePointsColor", &T::UseLinePointsColor, &T::SetUseLinePointsColor);
}

TInterpretOrvLinii::TInterpretOrvLinii() = default;
TInterpretOrvLinii::~TInterpretOrvLinii() = default;

bool TInterpretOrvLinii::IsItsClass(TElement* element)
{
    return dynamic_cast<TOrvikLineElement*>(element) || dynamic_cast<TPolyLineCollection*>(element);
}

bool TInterpretOrvLinii::QProcessBefore(TElement* element)
{
    if (auto* layer = dynamic_cast<TPolyLineCollection*>(element)) {
        CopyCollection(layer);
        return false;
    }
    // An object that is also an area is refused, which leaves it to TInterpretOrvPloch instead of
    // drawing its boundary as a line too.
    return dynamic_cast<TOrvikLineElement*>(element) && !dynamic_cast<TOrvikAreaElement*>(element);
}

// Answers for line layers alone; one whose rectangle misses the view is skipped with all its
// lines, so a layer's rectangle must cover its content. NoRect turns the test off.
bool TInterpretOrvLinii::CanUniGoInside(TElement* element)
{
    auto* layer = dynamic_cast<TPolyLineCollection*>(element);
    return layer && (NoRect() || Overlaps(layer->DoubleRect(), Rect()));
}

void TInterpretOrvLinii::Reset(TDevice* device)
{
    TInterpretOrvObject::Reset(device);
    // The defaults are set before the projection is looked at, so the early return leaves widths
    // of 1 and no libraries of an earlier device.
    m_thinLine = 1;
    m_thickLine = 1;
    m_library.reset();
    m_symbols.reset();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!projection) return;
    // A thick line is 0.7 mm at the virtual scale: 5000 * 0.0007 = 3.5 m, about 4 units when a
    // metre is a pixel. The clamp keeps it visible at small scales and at most 4 units wide.
    m_thickLine = std::clamp(projection->GetPageLengthVert1(projection->VirtualScale() * 0.0007), 1, 4);
    // The callback captures this renderer and is called later, while symbols are drawn, so the
    // library must not be used once the renderer is gone.
    m_library = OpenLineSymbols(device, [this](const QString& text) { Protocol(text); });
    m_symbols = OpenPointSymbols(device);
}

void TInterpretOrvLinii::Close()
{
    m_library.reset();
    m_symbols.reset();
    TInterpretOrvObject::Close();
}

void TInterpretOrvLinii::Process(TElement* element)
{
    auto* line = dynamic_cast<TOrvikLineElement*>(element);
    if (!line) {
        TInterpretOrvObject::Process(element);
        return;
    }
    TDevice* device = Device();
    try {
        auto* geometry = dynamic_cast<TPolyElement*>(line->GetGeometry());
        if (!geometry || !device || !device->Projection()) return;
        if (!NoRect() && !Overlaps(geometry->DoubleRect(), Rect())) return;
        // Simple lines win over the layer's symbol as well as the line's own, and symbol 0 leads
        // to the plain thin line below.
        qint32 symbol = m_simpleLines ? 0 : UseSymbol() ? Symbol() : line->Znacka;
        qint32 color = UseColor() ? Color() : ColorIndexToColor(line->Barva);
        // Colour 0 is the background: such a line is not drawn unless the
        // layer gives it a colour or the background is to be drawn.
        if (!UseColor() && line->Barva == 0 && !FillBackGround()) return;
        const std::span<const TDoubleCoord> v = geometry->CoordsView();
        // A negative symbol enters neither branch: the line itself is not drawn, but its vertex
        // marks and point symbol still are.
        if (symbol >= 1000 && m_library) {
            DrawLineSymbol(*m_library, device, symbol, color, v, !NoRect(), Rect());
        } else if (symbol >= 0 && v.size() >= 2) {
            // A layer colour below 0 leaves the line its own.
            if (color < 0) color = ColorIndexToColor(line->Barva);
            if (IsColor(color)) {
                // Symbol 1500 without a library also counts as above 3 and comes out thick.
                const int width = m_simpleLines ? 1 : symbol > 3 ? m_thickLine : m_thinLine;
                device->SetPen(SolidPen(color, width));
                device->MoveTo(v[0].X, v[0].Y);
                for (size_t i = 1; i < v.size(); ++i) device->LineTo(v[i].X, v[i].Y);
            }
        }
        // Follows the line so that the marks lie on top of it.
        if (m_linePoints && device->Projection()->Scale() < 10000) DrawLinePoints(v);
        // Symbol is a field apart from Znacka, so neither the layer's symbol nor simple lines
        // change it.
        if (line->Symbol > 999 && m_symbols) {
            // The object's point symbol stands across the line at its
            // reference point, in the line's colour.
            if (color < 0) color = ColorIndexToColor(line->Barva);
            PaintPointSymbol(
                *m_symbols, geometry->X(), geometry->Y(), geometry->Angle() + M_PI / 2, line->Symbol, color);
        }
    } catch (const std::exception&) {
        // One line that cannot be drawn does not stop the drawing.
    }
}

// Uses the device and its projection unchecked; Process has made sure of both before the call.
void TInterpretOrvLinii::DrawLinePoints(std::span<const TDoubleCoord> v)
{
    TDevice* device = Device();
    TPageProjection* projection = device->Projection();
    qint32 color = kRed;
    // The marks' own colour comes first, then the layer's, then red. The layer colour is inverted
    // byte by byte to stand out from the line, so 0x0000FF gives 0xFFFF00; simple lines keep it as
    // it is.
    if (m_useLinePointsColor)
        color = m_linePointsColor;
    else if (UseColor())
        color = m_simpleLines ? Color()
                              : ((255 - (Color() & 0xFF)) | ((255 - ((Color() >> 8) & 0xFF)) << 8)
                                  | ((255 - ((Color() >> 16) & 0xFF)) << 16));
    if (!IsColor(color)) return;
    device->SetPen(SolidPen(color, 1));
    device->SetBrush(QBrush(Qt::NoBrush));
    // Three page units turned into model length, so the squares keep their size on the page at any
    // scale.
    const double small = projection->GetModelLength(3);
    for (const TDoubleCoord& p : v) device->Rectangle(p.X - small, p.Y - small, p.X + small, p.Y + small);
    // Below 1:3000 the first and last vertex get a second, larger square around the small one. The
    // test for empty guards front and back, which need at least one vertex.
    if (projection->Scale() < 3000 && !v.empty()) {
        const double big = projection->GetModelLength(5);
        for (const TDoubleCoord& p : {v.front(), v.back()})
            device->Rectangle(p.X - big, p.Y - big, p.X + big, p.Y + big);
    }
}

// ---------------------------------------------------------------- TInterpretOrvPloch

KAVRA_IMPLEMENT(TInterpretOrvPloch, kUnit)

void TInterpretOrvPloch::DescribeClass(TClassBuilder<TInterpretOrvPloch>& b)
{
    using T = TInterpretOrvPloch;
    b.prop("DrawBorder", &T::DrawBorder, &T::SetDrawBorder);
    b.prop("BorderColor", &T::BorderColor, &T::SetBorderColor);
    b.prop("BorderSymbol", &T::BorderSymbol, &T::SetBorderSymbol);
}

TInterpretOrvPloch::TInterpretOrvPloch() = default;
TInterpretOrvPloch::~TInterpretOrvPloch() = default;

bool TInterpretOrvPloch::IsItsClass(TElement* element)
{
    return dynamic_cast<TAreaCollection*>(element) || dynamic_cast<TOrvikAreaElement*>(element);
}

bool TInterpretOrvPloch::QProcessBefore(TElement* element)
{
    if (auto* layer = dynamic_cast<TAreaCollection*>(element)) {
        CopyCollection(layer);
        return false;
    }
    auto* area = dynamic_cast<TOrvikAreaElement*>(element);
    if (!area || !area->GetGeometry()) return false;
    try {
        // The size test runs before Process, so an area too small on the page costs no filling: 2
        // by 2 units is refused, 3 by 3 is drawn.
        return WorthDrawing(area->GetGeometry()->DoubleRect());
    } catch (const std::exception&) {
        return false;
    }
}

bool TInterpretOrvPloch::CanUniGoInside(TElement* element)
{
    auto* layer = dynamic_cast<TAreaCollection*>(element);
    return layer && (NoRect() || Overlaps(layer->DoubleRect(), Rect()));
}

void TInterpretOrvPloch::Reset(TDevice* device)
{
    TInterpretOrvObject::Reset(device);
    m_library.reset();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!projection) return;
    m_library = OpenAreaSymbols(device, [this](const QString& text) { Protocol(text); });
}

void TInterpretOrvPloch::Close()
{
    m_library.reset();
    TInterpretOrvObject::Close();
}

void TInterpretOrvPloch::Process(TElement* element)
{
    auto* object = dynamic_cast<TOrvikAreaElement*>(element);
    if (!object) {
        TInterpretOrvObject::Process(element);
        return;
    }
    TDevice* device = Device();
    try {
        auto* area = dynamic_cast<TAreaElement*>(object->GetGeometry());
        if (!area || !device || !device->Projection()) return;
        // An area bounded by shared polylines is drawn as a plain polygon
        // area made for the moment.
        std::unique_ptr<TAreaElement> temporary;
        auto* chain = dynamic_cast<TPolyLineAreaElement*>(area);
        if (chain) {
            // The made area belongs to temporary and is freed when Process ends, also after an
            // exception, so nothing may keep the pointer area beyond this call.
            temporary.reset(chain->CreateAreaElement());
            if (!temporary) return;
            area = temporary.get();
        }
        const qint32 symbol = UseSymbol() ? Symbol() : object->Znacka;
        // Border symbols 0 and 1 give a border of 1 unit, 2 and above one of 3.
        const int borderWidth = m_borderSymbol > 1 ? 3 : 1;
        // A layer colour wins over the symbol and the border: even an area with symbol 0 is
        // filled, without an outline.
        if (UseColor()) {
            if (!IsColor(Color())) return;
            device->SetPen(QPen(Qt::NoPen));
            device->SetBrush(QBrush(ColorToQColor(Color())));
            device->PolyPolygon(area);
        } else if (symbol >= 1000 && m_library) {
            if (area->IsHole()) return;
            // When the symbol reports that it did not fill, the border is left out too.
            if (!FillAreaSymbol(*m_library, device, symbol, ColorIndexToColor(object->Barva), area)) return;
            if (m_drawBorder && device->Handle() && IsColor(m_borderColor)) {
                device->SetPen(SolidPen(m_borderColor, borderWidth));
                device->SetBrush(QBrush(Qt::NoBrush));
                device->PolyPolygon(area);
            }
        } else if (symbol >= 1) {
            // Without the symbol file an area symbol fills solid too.
            const qint32 fill = ColorIndexToColor(object->Barva);
            if (!IsColor(fill)) return;
            device->SetBrush(QBrush(ColorToQColor(fill)));
            // The set border comes first; otherwise an area built from polylines gets no outline
            // and a plain one a black outline.
            if (m_drawBorder && IsColor(m_borderColor))
                device->SetPen(SolidPen(m_borderColor, borderWidth));
            else if (chain)
                device->SetPen(QPen(Qt::NoPen));
            else
                device->SetPen(SolidPen(kBlack, 1));
            device->PolyPolygon(area);
        }
    } catch (const std::exception&) {
        // One area that cannot be drawn does not stop the drawing.
    }
}
