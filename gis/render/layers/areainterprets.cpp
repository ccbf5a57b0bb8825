/*
 * Draws areas on a device: as a plain fill, as a hatch from a symbol file, or as an outline only.
 * The geometry renderers walk the map tree, let each layer they enter replace the colour and
 * symbol settings until it is left, and hand the parts of each area to one drawing routine. Their
 * subclasses change only which element class is drawn and where its colour and symbol come from.
 * Symbols are available from Reset until Close. Two simpler renderers draw bare area elements
 * without layers or symbols.
 */
#include "gis/render/layers/areainterprets.h"

#include "core/model/registry.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/render/devices/device.h"
#include "gis/render/layers/devicesymbols.h"
#include "gis/render/symbols/hatching.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "gis/units/userareas.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <memory>

namespace {
const char* const kUnit = "AreaInterprets";

// Red sits in the lowest byte, the reverse of Qt's 0xRRGGBB order, so these values must pass
// through ColorToQColor.
constexpr qint32 kBlack = 0x000000;
constexpr qint32 kRed = 0x0000FF;

QPen MakePen(qint32 color, int width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(ColorToQColor(color));
    pen.setWidth(width);
    pen.setStyle(style);
    return pen;
}

// A colour index that names no palette entry (clNone) fills nothing.
QBrush SolidBrush(qint32 color)
{
    return IsColor(color) ? QBrush(ColorToQColor(color), Qt::SolidPattern) : QBrush(Qt::NoBrush);
}

// Edges that only touch count as meeting: X from 0 to 10 and X from 10 to 20 do, if the Y ranges
// meet as well.
bool Meets(const TDoubleRect& r, const TDoubleRect& v)
{
    return r.MaxX >= v.MinX && r.MinX <= v.MaxX && r.MaxY >= v.MinY && r.MinY <= v.MaxY;
}

// An area to draw: the area itself, or for one stored as border lines a
// plain area made for the drawing and freed after it.
class DrawnArea {
public:
    // The made area can be none, so callers check Area() before drawing.
    explicit DrawnArea(TAreaElement* area)
    {
        if (auto* lines = dynamic_cast<TPolyLineAreaElement*>(area)) {
            m_made.reset(lines->CreateAreaElement());
            m_area = m_made.get();
            m_fromLines = true;
        } else {
            m_area = area;
        }
    }
    TAreaElement* Area() const { return m_area; }
    bool FromLines() const { return m_fromLines; }

private:
    // Owns the area made from lines and is empty otherwise. m_area points either here or to the
    // caller's area, which must then outlive this object.
    std::unique_ptr<TAreaElement> m_made;
    TAreaElement* m_area = nullptr;
    bool m_fromLines = false;
};

// The parts of a multi-part area (exactly TMultiAreaElement), or the area.
std::vector<TAreaElement*> PartsOf(TAreaElement* area)
{
    // The pointers are borrowed from the area. Missing parts are left out, and no area gives an
    // empty list, so callers can loop without a check.
    std::vector<TAreaElement*> parts;
    if (area && &area->ClassType() == &TMultiAreaElement::StaticClass()) {
        auto* multi = static_cast<TMultiAreaElement*>(area);
        for (int i = 0; i < multi->Count(); ++i)
            if (TAreaElement* part = multi->GetAreaElement(i)) parts.push_back(part);
    } else if (area) {
        parts.push_back(area);
    }
    return parts;
}

}  // namespace

// ---------------------------------------------------------------- TGeometryAreaElementInterpret

KAVRA_IMPLEMENT(TGeometryAreaElementInterpret, kUnit)

TGeometryAreaElementInterpret::TGeometryAreaElementInterpret() = default;
TGeometryAreaElementInterpret::~TGeometryAreaElementInterpret() = default;

void TGeometryAreaElementInterpret::DescribeClass(TClassBuilder<TGeometryAreaElementInterpret>& b)
{
    using R = TGeometryAreaElementInterpret;
    // The texts are the names by which the properties are reached, so changing one breaks whatever
    // sets it by name.
    b.prop("UseColor", &R::UseColor, &R::SetUseColor);
    b.prop("Color", &R::Color, &R::SetColor);
    b.prop("UseSymbol", &R::UseSymbol, &R::SetUseSymbol);
    b.prop("Symbol", &R::Symbol, &R::SetSymbol);
    b.prop("DrawBorder", &R::DrawBorder, &R::SetDrawBorder);
    b.prop("BorderColor", &R::BorderColor, &R::SetBorderColor);
    b.prop("BorderSymbol", &R::BorderSymbol, &R::SetBorderSymbol);
}

// These three are the points a subclass overrides: the class it draws, and an element's colour and
// symbol. The default symbol 1 leads DrawArea to the plain fill.
TElementClass TGeometryAreaElementInterpret::GetElementClass() { return &TGeometryElement::StaticClass(); }
qint32 TGeometryAreaElementInterpret::Get_Color(TElement*) { return 10; }
qint32 TGeometryAreaElementInterpret::Get_Symbol(TElement*) { return 1; }

// Compares exact classes, so an element of a class derived from GetElementClass() is not taken.
// Each class to be drawn needs a renderer that names it.
bool TGeometryAreaElementInterpret::IsItsClass(TElement* element)
{
    if (!element) return false;
    const TClassInfo& cls = element->ClassType();
    return &cls == &TAreaCollection::StaticClass() || &cls == GetElementClass();
}

// Walks into containers but not into an element that is itself drawn. The cast also stops a null
// element before its class is asked for.
bool TGeometryAreaElementInterpret::QGoInside(TElement* element)
{
    return dynamic_cast<TEntity*>(element) && &element->ClassType() != GetElementClass();
}

// Answers whether Process should draw the element, and on the way takes over the settings of a
// layer. An element without geometry is passed over, and a failure counts as nothing to draw, so
// the walk goes on.
bool TGeometryAreaElementInterpret::QProcessBefore(TElement* element)
{
    try {
        if (!element) return false;
        if (&element->ClassType() == &TGeometryElementCollection::StaticClass()) {
            auto* layer = static_cast<TGeometryElementCollection*>(element);
            // The settings in force are saved with the layer before its own replace them. With
            // layer B inside layer A, leaving B brings back A's settings, and leaving A those from
            // before A.
            m_entered.push_back({ElementHandle(layer), m_active});
            m_active = {layer->UseColor, layer->Color, layer->UseSymbol, layer->Symbol};
            return false;
        }
        if (&element->ClassType() != GetElementClass()) return false;
        auto* object = dynamic_cast<TGeometryElement*>(element);
        TGeometry* shape = object ? object->GetGeometry() : nullptr;
        return shape && WorthDrawing(shape->DoubleRect());
    } catch (const std::exception&) {
        return false;
    }
}

bool TGeometryAreaElementInterpret::QProcessAfter(TElement* element)
{
    // Only the innermost entered layer takes its settings back. Any other element leaves the stack
    // alone, so the settings hold for all of the layer's content.
    if (!m_entered.empty() && m_entered.back().layer == ElementHandle(element)) {
        m_active = m_entered.back().before;
        m_entered.pop_back();
    }
    return false;
}

void TGeometryAreaElementInterpret::BeforeDoIt()
{
    // A walk broken inside a layer left before it was done: each walk
    // starts from the renderer's own settings.
    m_entered.clear();
    m_active = m_own;
}

void TGeometryAreaElementInterpret::Reset(TDevice* device)
{
    TRectInterpret::Reset(device);
    m_entered.clear();
    m_active = m_own;
    // Holds plain pointers got from m_symbols, so it has to be emptied whenever that set is
    // replaced; otherwise a code would lead to a symbol of the former set.
    m_known.clear();
    m_symbols = std::make_unique<TPlosneZnacky>(EngineServiceDirectory() + QStringLiteral("/Srafy.txt"));
    if (device && device->Projection()) m_symbols->SetScale(TSymbolScale::Of(*device->Projection()));
}

void TGeometryAreaElementInterpret::Close()
{
    // From here until the next Reset SymbolOf gives none, so hatched areas are not drawn.
    m_symbols.reset();
    m_known.clear();
    TRectInterpret::Close();
}

// Lets the walk skip a whole area collection that lies outside the drawn rectangle. With NoRect
// the position does not matter.
bool TGeometryAreaElementInterpret::CanUniGoInside(TElement* element)
{
    if (!element || &element->ClassType() != &TAreaCollection::StaticClass()) return false;
    auto* layer = static_cast<TRectEntity*>(element);
    return NoRect() || Meets(layer->DoubleRect(), Rect());
}

// Does nothing before Reset. m_known is not filled here; SymbolOf still asks the set at the first
// use of each code.
void TGeometryAreaElementInterpret::ReadAllSymbols()
{
    if (m_symbols) m_symbols->PridejVsechnyZnacky();
}

TPlosnaZnacka* TGeometryAreaElementInterpret::SymbolOf(qint32 code)
{
    if (!m_symbols) return nullptr;
    // Each code is asked of the file once; a code it lacks stays none.
    const auto known = m_known.find(code);
    if (known != m_known.end()) return known->second;
    TPlosnaZnacka* symbol = m_symbols->PridejZnackuDleKodu(code);
    m_known.emplace(code, symbol);
    return symbol;
}

// Draws only elements whose geometry is an area. Colour and symbol are read once, so all parts of
// a multi-part area share them, and if reading them fails the element is left out.
void TGeometryAreaElementInterpret::Process(TElement* element)
{
    auto* object = dynamic_cast<TGeometryElement*>(element);
    TDevice* device = Device();
    if (!object || !device || !device->Projection()) return;
    auto* area = dynamic_cast<TAreaElement*>(object->GetGeometry());
    if (!area) return;
    qint32 colorIndex = 0, symbol = 0;
    try {
        colorIndex = Get_Color(element);
        symbol = Get_Symbol(element);
    } catch (const std::exception&) {
        return;
    }
    for (TAreaElement* part : PartsOf(area)) DrawArea(device, part, colorIndex, symbol);
}

// A forced colour comes first, whatever the symbol. Otherwise a symbol from 1000 up is a hatch, 1
// to 999 a plain fill, and 0 or less draws nothing. An element with symbol 1 in a layer that
// forces 1005 is therefore hatched.
void TGeometryAreaElementInterpret::DrawArea(
    TDevice* device, TAreaElement* shape, qint32 colorIndex, qint32 symbol)
{
    try {
        // Tested on the stored shape before DrawnArea is made, so an area out of view is not first
        // built from its border lines.
        if (!NoRect() && !Meets(shape->DoubleRect(), Rect())) return;
        const DrawnArea drawn(shape);
        TAreaElement* area = drawn.Area();
        if (!area) return;
        if (m_active.useSymbol) symbol = m_active.symbol;
        // A border symbol up to 1 gives width 1, any higher one width 3.
        const QPen border = MakePen(m_borderColor, m_borderSymbol > 1 ? 3 : 1);
        // The forced colour is used as it stands, while the element's own number further down is
        // an index that goes through ColorIndexToColor first.
        if (m_active.useColor) {
            // A forced colour covers the element's own, its outline only
            // when asked for.
            device->SetBrush(SolidBrush(m_active.color));
            device->SetPen(m_drawBorder ? border : QPen(Qt::NoPen));
            device->PolyPolygon(area);
            return;
        }
        if (symbol >= 1000) {
            if (area->IsHole()) return;
            TPlosnaZnacka* hatch = SymbolOf(symbol);
            if (!hatch) return;
            QPainter* painter = device->Handle();
            TPolyPolygonRings rings;
            if (!painter || !device->PrepareForPolyPolygon(area, rings)) return;
            std::vector<TPoint> points;
            points.reserve(rings.points.size());
            for (const QPoint& p : rings.points) points.push_back(TPoint {p.x(), p.y()});
            // The symbol object is shared by all areas with this code, so the colour must be set
            // before each fill, or the area would take that of the one before.
            hatch->ExternalColor = ColorIndexToColor(colorIndex);
            const TDoubleRect& r = area->DoubleRect();
            TPageProjection* projection = device->Projection();
            const std::unique_ptr<TSymbolSink> sink = DeviceSymbolSink(device);
            hatch->VyplnPlochu(
                *sink, points, rings.counts, projection->GetPageX(r.MinX), projection->GetPageY(r.MaxY));
            // Drawn after the hatch so that the border lies on top of it, and only on a canvas
            // device. Saving and restoring the painter keeps these settings from reaching later
            // drawing.
            if (m_drawBorder && dynamic_cast<TCanvasDevice*>(device)) {
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing, false);
                painter->setBrush(Qt::NoBrush);
                painter->setPen(border);
                // All rings lie one after another in one point list, and counts holds their
                // lengths. With counts 5 and 4 the first ring starts at 0 and the second at 5.
                size_t at = 0;
                for (int n : rings.counts) {
                    painter->drawPolygon(rings.points.data() + at, n);
                    at += size_t(n);
                }
                painter->restore();
            }
            return;
        }
        if (symbol >= 1) {
            // Unlike the hatch, this fill has an outline even when no border is asked for: a thin
            // black one. Areas made from border lines get none.
            device->SetBrush(SolidBrush(ColorIndexToColor(colorIndex)));
            if (m_drawBorder)
                device->SetPen(border);
            else if (drawn.FromLines())
                device->SetPen(QPen(Qt::NoPen));
            else
                device->SetPen(MakePen(kBlack, 1));
            device->PolyPolygon(area);
        }
    } catch (const std::exception&) {
        // One area that cannot be drawn does not stop the drawing.
    }
}

// ---------------------------------------------------------------- the family

KAVRA_IMPLEMENT(Tgis_ForestUnitInterpret, kUnit)
TElementClass Tgis_ForestUnitInterpret::GetElementClass() { return &Tgis_ForestUnit::StaticClass(); }
// The colour comes from the element itself; an element of another class gets the base default.
qint32 Tgis_ForestUnitInterpret::Get_Color(TElement* element)
{
    auto* unit = dynamic_cast<Tgis_ForestUnit*>(element);
    return unit ? unit->Barva : TGeometryAreaElementInterpret::Get_Color(element);
}
qint32 Tgis_ForestUnitInterpret::Get_Symbol(TElement* element)
{
    auto* unit = dynamic_cast<Tgis_ForestUnit*>(element);
    return unit ? unit->Znacka : TGeometryAreaElementInterpret::Get_Symbol(element);
}

KAVRA_IMPLEMENT(Tgis_KatastralElementInterpret, kUnit)
TElementClass Tgis_KatastralElementInterpret::GetElementClass()
{
    return &Tgis_KatastralElement::StaticClass();
}
qint32 Tgis_KatastralElementInterpret::Get_Color(TElement* element)
{
    auto* e = dynamic_cast<Tgis_KatastralElement*>(element);
    return e ? e->Barva : TGeometryAreaElementInterpret::Get_Color(element);
}
qint32 Tgis_KatastralElementInterpret::Get_Symbol(TElement* element)
{
    auto* e = dynamic_cast<Tgis_KatastralElement*>(element);
    return e ? e->Znacka : TGeometryAreaElementInterpret::Get_Symbol(element);
}

// For classes that differ only in what they draw; everything else is inherited. The list is needed
// because IsItsClass compares exact classes.
#define DX_AREA_INTERPRET_IMPL(Name, Drawn)                                                                  \
    KAVRA_IMPLEMENT(Name, kUnit)                                                                             \
    TElementClass Name::GetElementClass() { return &Drawn::StaticClass(); }
DX_AREA_INTERPRET_IMPL(Tgis_PorostniSkupinaInterpret, Tgis_PorostniSkupina)
DX_AREA_INTERPRET_IMPL(TSRFPlochaInterpret, TSRFPlocha)
DX_AREA_INTERPRET_IMPL(TTezPlochaInterpret, TTEZPlocha)
DX_AREA_INTERPRET_IMPL(Tgis_PorostInterpret, Tgis_Porost)
DX_AREA_INTERPRET_IMPL(Tgis_LSInterpret, Tgis_LS)
DX_AREA_INTERPRET_IMPL(Tgis_OddeleniInterpret, Tgis_Oddeleni)
DX_AREA_INTERPRET_IMPL(Tgis_UserAreaElementInterpret, Tgis_UserAreaElement)
DX_AREA_INTERPRET_IMPL(Tgis_LTInterpret, Tgis_LT)
DX_AREA_INTERPRET_IMPL(Tgis_SkupinaParcelInterpret, Tgis_SkupinaParcel)
DX_AREA_INTERPRET_IMPL(Tgis_ParcelaInterpret, Tgis_Parcela)
DX_AREA_INTERPRET_IMPL(Tgis_ParcelaCastInterpret, Tgis_ParcelaCast)
DX_AREA_INTERPRET_IMPL(Tgis_KatastrInterpret, Tgis_Katastr)
#undef DX_AREA_INTERPRET_IMPL

// ---------------------------------------------------------------- TAreaElementInterpret

KAVRA_IMPLEMENT(TAreaElementInterpret, kUnit)

void TAreaElementInterpret::DescribeClass(TClassBuilder<TAreaElementInterpret>& b)
{
    b.prop("Color", &TAreaElementInterpret::Color, &TAreaElementInterpret::SetColor);
    b.prop("MultiColor", &TAreaElementInterpret::MultiColor, &TAreaElementInterpret::SetMultiColor);
}

bool TAreaElementInterpret::IsItsClass(TElement* element)
{
    // Takes derived area classes too, unlike the exact comparison of the geometry renderers above.
    return dynamic_cast<TAreaElement*>(element) != nullptr;
}

bool TAreaElementInterpret::QProcessBefore(TElement* element)
{
    try {
        auto* area = dynamic_cast<TAreaElement*>(element);
        return area && WorthDrawing(area->DoubleRect());
    } catch (const std::exception&) {
        return false;
    }
}

void TAreaElementInterpret::Process(TElement* element)
{
    auto* area = dynamic_cast<TAreaElement*>(element);
    TDevice* device = Device();
    if (!area || !device) return;
    const bool multi = &area->ClassType() == &TMultiAreaElement::StaticClass();
    // Set once before the loop, as the colour depends on the whole area and not on its parts.
    device->SetBrush(SolidBrush(multi ? m_multiColor : m_color));
    for (TAreaElement* part : PartsOf(area)) {
        try {
            const DrawnArea drawn(part);
            if (!drawn.Area()) continue;
            // Set again for every part, because the cross drawn at the end leaves the pen red.
            device->SetPen(MakePen(kBlack, 1));
            device->PolyPolygon(drawn.Area());
            device->SetPen(MakePen(kRed, 1));
            // Taken from the stored part, not from the area made for drawing. For x = 100 the
            // cross runs from 95 to 105.
            const double x = part->X(), y = part->Y();
            device->MoveTo(x - 5, y);
            device->LineTo(x + 5, y);
            device->MoveTo(x, y - 5);
            device->LineTo(x, y + 5);
        } catch (const std::exception&) {
        }
    }
}

// ---------------------------------------------------------------- TAreaAsLineInterpret

KAVRA_IMPLEMENT(TAreaAsLineInterpret, kUnit)

void TAreaAsLineInterpret::Process(TElement* element)
{
    auto* area = dynamic_cast<TAreaElement*>(element);
    TDevice* device = Device();
    if (!area || !device) return;
    for (TAreaElement* part : PartsOf(area)) {
        // The try stands inside the loop, so a part that fails does not keep the remaining ones
        // from being drawn.
        try {
            const DrawnArea drawn(part);
            if (!drawn.Area()) continue;
            // Without a brush PolyPolygon leaves the inside unfilled, and only the outline in
            // Color() is seen.
            device->SetBrush(QBrush(Qt::NoBrush));
            device->SetPen(MakePen(Color(), 1));
            device->PolyPolygon(drawn.Area());
        } catch (const std::exception&) {
        }
    }
}
