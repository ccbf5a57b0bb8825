// The map side of the forest-plan XML import: map units, parcel parts and
// block objects with their shapes, and the finishing pass over the layers.
#include "core/text/textutils.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/xml/forestplan/forestplanxml.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/labelplacer.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/shapelines.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// The name is compared without regard to case and the first match wins. A missing attribute and an
// empty one look the same to the caller.
QString Attr(TStringListElement* e, const char* name)
{
    for (int i = 0; i < e->Count(); ++i)
        if (e->GetNameAtIndex(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return e->GetString(i);
    return {};
}

// An integer attribute; 0 when absent or not an integer.
qint32 IntOf(const QString& text)
{
    bool ok = false;
    // The whole trimmed text must be an integer: " 12 " gives 12, but "12.5" gives 0.
    const qint32 v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

qint32 IntAttr(TStringListElement* e, const char* name) { return IntOf(Attr(e, name)); }

// Accepts a decimal comma, so "12,5" gives 12.5. Text with both separators, such as "1.234,5",
// turns into "1.234.5" and gives 0.
double FloatOf(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

void Widen(TDoubleRect& r, const TDoubleRect& by)
{
    // An invalid box has no usable corners; including them would stretch r to places where nothing
    // lies.
    if (!TRectangle::IsValid(by)) return;
    Include(r, by.Min());
    Include(r, by.Max());
}

// The first area part of a shape (a multi-area's first part).
TAreaElement* FirstArea(TGeometry* g)
{
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(g)) return multi->GetAreaElement(0);
    return dynamic_cast<TAreaElement*>(g);
}

// Places the reference point of the area shape inside it.
void PlaceLabelInside(TGeometry* g)
{
    // Only the first part decides the position, even for a multi-area. With no area or fewer than
    // three vertices the reference point stays as it was.
    TAreaElement* area = FirstArea(g);
    if (!area) return;
    const auto view = area->CoordsView();
    std::vector<TDoubleCoord> outer(view.begin(), view.end());
    if (outer.size() < 3) return;
    std::vector<std::vector<TDoubleCoord>> holeRings;
    if (THolesEntity* holes = area->Holes())
        for (int i = 0; i < holes->Count(); ++i)
            if (auto* h = dynamic_cast<TAreaElement*>(holes->Get(i))) {
                const auto v = h->CoordsView();
                holeRings.emplace_back(v.begin(), v.end());
            }
    // The spans point into holeRings, so that vector and its rings must not change until the
    // placer has run.
    std::vector<std::span<const TDoubleCoord>> spans(holeRings.begin(), holeRings.end());
    area->RecalculateRect();
    const TDoubleCoord at = PlaceAreaLabel({outer, spans});
    // The point is set on the whole shape g, not on the part it was computed from.
    g->SetAbsRefX(at.X);
    g->SetAbsRefY(at.Y);
}

// The stand group of the forest model whose shape holds the point.
Tgis_PorostniSkupina* StandGroupAt(TEntity* entity, double x, double y)
{
    for (int i = 0; i < entity->Count(); ++i) {
        TElement* e = entity->Get(i);
        if (auto* group = dynamic_cast<Tgis_PorostniSkupina*>(e)) {
            auto* area = dynamic_cast<TAreaElement*>(group->GetGeometry());
            // Both tests must accept the point. Groups whose shape is not a TAreaElement are never
            // matched.
            if (area && area->PointIsInside(x, y) && area->XYIsInside(x, y)) return group;
            continue;
        }
        if (dynamic_cast<TGeometry*>(e)) continue;
        if (auto* child = dynamic_cast<TEntity*>(e))
            if (Tgis_PorostniSkupina* found = StandGroupAt(child, x, y)) return found;
    }
    return nullptr;
}

// Reduces stocking to three classes: 7 and more gives 10, 4 to 6 gives 6, and anything lower gives
// 3. ColourFromStoreys compares these results, so the values must match its conditions.
qint32 StockingClass(qint32 z) { return z >= 7 ? 10 : z >= 4 ? 6 : 3; }

// From 1 to 14, two neighbouring classes share a colour, for example 5 and 6 give 9. Class 0 has
// its own, and anything outside 0 to 14 gets 2.
qint32 ColourOfAgeClass(qint32 ageClass)
{
    switch (ageClass) {
    case 0:
        return 15;
    case 1:
    case 2:
        return 14;
    case 3:
    case 4:
        return 11;
    case 5:
    case 6:
        return 9;
    case 7:
    case 8:
        return 10;
    case 9:
    case 10:
        return 6;
    case 11:
    case 12:
        return 7;
    case 13:
    case 14:
        return 5;
    default:
        return 2;
    }
}

// The hatch and age class of a stand group from its storeys (age as the
// item's name, stocking as its value).
void ColourFromStoreys(Tgis_PorostniSkupina* group, TStringListElement* storeys)
{
    if (!storeys || storeys->Count() == 0) {
        group->Barva = 15;
        group->Znacka = 1;
        group->VEK_ST = 0;
        return;
    }
    qint32 ageClass = 0;
    if (storeys->Count() == 1) {
        const qint32 a = IntOf(storeys->GetNameAtIndex(0));
        const qint32 z = IntOf(storeys->GetString(0));
        // Rounds up to ten-year classes: ages 41 to 50 give 5.
        ageClass = (a + 9) / 10;
        // Without a positive age the hatch keeps its earlier value; only the colour and age class
        // are set.
        if (a > 0) {
            if (z >= 7)
                group->Znacka = 1;
            else
                group->Znacka = std::min(a + 19, 179) / 20 + (z >= 4 ? 10000 : 20000);
        }
    } else {
        // Finds the two oldest storeys with their stocking classes. A storey as old as the oldest
        // takes second place, so ages 80 and 80 fill both. Storeys without a positive age are
        // passed over.
        qint32 a1 = 0, c1 = 0, a2 = 0, c2 = 0;
        for (int i = 0; i < storeys->Count(); ++i) {
            const qint32 a = IntOf(storeys->GetNameAtIndex(i));
            const qint32 c = StockingClass(IntOf(storeys->GetString(i)));
            if (a > a1) {
                a2 = a1;
                c2 = c1;
                a1 = a;
                c1 = c;
            } else if (a > a2) {
                a2 = a;
                c2 = c;
            }
        }
        // Taken from the oldest storey, so it must come before the swap below, which may move that
        // storey to second place.
        ageClass = (a1 + 9) / 10;
        // Puts the denser storey first, so the conditions below need to handle only c1 >= c2.
        if (c2 > c1) {
            std::swap(a1, a2);
            std::swap(c1, c2);
        }
        // The cap keeps each later division by 20 within 0 to 8, so both steps stay single digits
        // in the hatch number.
        a1 = std::min(a1 + 19, 179);
        a2 = std::min(a2 + 19, 179);
        qint32 base = 0;
        if (c1 == 10 && c2 == 3)
            base = 20000;
        else if (c1 == 10 && c2 == 6)
            base = 10000;
        else if (c1 == 6 && c2 == 3)
            base = 25000;
        else if (c1 == c2) {
            // With equal stocking the younger storey goes first, so the same pair gives the same
            // hatch whatever the order of the storeys.
            if (a2 < a1) std::swap(a1, a2);
            base = c1 == 6 ? 10000 : 26000;
        } else {
            // Fewer than two storeys with an age: the second class stayed
            // 0. The hatch of the one aged storey's stocking stands in.
            base = c1 >= 10 ? 10000 : c1 >= 6 ? 10000 : 20000;
        }
        // The base plus one digit per storey. Age 120 with stocking 8 and age 30 with stocking 3
        // give base 20000, digits 139 / 20 = 6 and 49 / 20 = 2, so 20062.
        group->Znacka = (a1 / 20) * 10 + base + a2 / 20;
    }
    group->Barva = ColourOfAgeClass(ageClass);
    // VEK_ST is a byte, so the class is clamped before the cast; the colour above uses the
    // unclamped value.
    group->VEK_ST = quint8(std::clamp(ageClass, 0, 255));
}

}  // namespace

// ---- targets and cursors

Tgis_ForestModel* TLHC_XMLLoader::LHCModel() const
{
    return dynamic_cast<Tgis_ForestModel*>(ElementFromHandle(m_lhcModel));
}
void TLHC_XMLLoader::SetLHCModel(Tgis_ForestModel* model) { m_lhcModel = ElementHandle(model); }
Tgis_ParcelModel* TLHC_XMLLoader::ParcelModel() const
{
    return dynamic_cast<Tgis_ParcelModel*>(ElementFromHandle(m_parcelModel));
}
void TLHC_XMLLoader::SetParcelModel(Tgis_ParcelModel* model) { m_parcelModel = ElementHandle(model); }
TEntity* TLHC_XMLLoader::Layers() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_layers)); }
void TLHC_XMLLoader::SetLayers(TEntity* layers) { m_layers = ElementHandle(layers); }
TEntity* TLHC_XMLLoader::TestLayer() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_testLayer)); }
void TLHC_XMLLoader::SetTestLayer(TEntity* layer) { m_testLayer = ElementHandle(layer); }

// The object that receives the rings: a stand group, a parcel part, a block area or a test area,
// depending on which loader ran last.
TGeometryElement* TLHC_XMLLoader::Actual_Area() const
{
    return dynamic_cast<TGeometryElement*>(ElementFromHandle(m_actualArea));
}
// The main ring of the current polygon, to which Load_L adds later rings as holes.
TAreaElement* TLHC_XMLLoader::Actual_GArea() const
{
    return dynamic_cast<TAreaElement*>(ElementFromHandle(m_actualGArea));
}
// The ring now being filled. Load_L sets it for the main ring as well as for holes, and Load_B
// widens its box.
TAreaElement* TLHC_XMLLoader::Actual_Hole() const
{
    return dynamic_cast<TAreaElement*>(ElementFromHandle(m_actualHole));
}
// The polyline that takes the vertices. For an area it is the one inside the current ring.
TPolyLineElement* TLHC_XMLLoader::Actual_GLine() const
{
    return dynamic_cast<TPolyLineElement*>(ElementFromHandle(m_actualGLine));
}
TOrvikLineElement* TLHC_XMLLoader::Actual_Line() const
{
    return dynamic_cast<TOrvikLineElement*>(ElementFromHandle(m_actualLine));
}
TOrvikPointElement* TLHC_XMLLoader::Actual_Point() const
{
    return dynamic_cast<TOrvikPointElement*>(ElementFromHandle(m_actualPoint));
}
TOrvikTextElement* TLHC_XMLLoader::Actual_Text() const
{
    return dynamic_cast<TOrvikTextElement*>(ElementFromHandle(m_actualText));
}

// Makes the table on first use, adds it to this loader and remembers its handle, so later calls
// find the same one. The index must be 0 to 3, in the order of kNames.
TEntity* TLHC_XMLLoader::KindTableOwned(int index)
{
    static const char* const kNames[] = {"PNT_Druhy_L", "LIN_Druhy_L", "ARE_Druhy_L", "TXT_Druhy_L"};
    if (auto* table = dynamic_cast<TEntity*>(ElementFromHandle(m_kindTables[index]))) return table;
    auto* table = new TOwnerEntity();
    table->SetName(QLatin1String(kNames[index]));
    AddElement(table);
    m_kindTables[index] = ElementHandle(table);
    return table;
}

// Maps an object letter to its table. Letters are matched in upper case only, and others give
// null.
TEntity* TLHC_XMLLoader::KindTable(QChar letter)
{
    switch (letter.unicode()) {
    case 'P':
        return KindTableOwned(0);
    case 'L':
        return KindTableOwned(1);
    case 'A':
        return KindTableOwned(2);
    case 'T':
        return KindTableOwned(3);
    default:
        return nullptr;
    }
}

// Creates the layer if it is missing. Null means there is no layer target or the child of that
// name is not an entity.
TEntity* TLHC_XMLLoader::Layer(const QString& name, TElementClass cls)
{
    TEntity* layers = Layers();
    if (!layers) return nullptr;
    return dynamic_cast<TEntity*>(layers->FindOrCreateElementName(cls, name));
}

// Takes charge of the object either way. After false it has been freed, so the caller must not use
// its pointer or make it a cursor.
bool TLHC_XMLLoader::AddToLayer(const QString& name, TElementClass cls, TElement* object)
{
    if (TEntity* layer = Layer(name, cls)) {
        layer->AddElement(object);
        return true;
    }
    // A child of that name that holds no layer: the object goes.
    TSuperList::FreeItem(object);
    return false;
}

// ---- forest units

void TLHC_XMLLoader::MapStandGroup(const QString& name)
{
    // LoadLast_PSK asks the model for its current group, so this call has to come first.
    if (Tgis_ForestModel* model = LHCModel()) model->CreateSkupinaName(name);
    LoadLast_PSK();
}

void TLHC_XMLLoader::LoadLast_PSK()
{
    GeometryStatus = gsArea;
    if (!Layers()) return;
    Tgis_ForestModel* model = LHCModel();
    Tgis_PorostniSkupina* group = model ? model->ActualSkupina() : nullptr;
    // Set even when there is no group, so the previous area is not kept as the target for the
    // rings that follow.
    m_actualArea = ElementHandle(group);
    if (!group) return;
    if (TEntity* layer = Layer(QStringLiteral("ARE_DET"), &TAreaCollection::StaticClass()))
        if (!group->IsMyOwner(layer)) layer->AddElement(group);
}

// ---- block objects

QString TLHC_XMLLoader::ObjectLayer(
    TStringListElement* e, QChar letter, const QString& kind, const QString& fallback)
{
    QString layer;
    if (!IgnoreL_ && !Format2013) {
        layer = Attr(e, "L_");
        // One object naming its own layer is enough to make UpdateLayers skip FindDetLines for the
        // whole import.
        if (!layer.isEmpty()) NewFormat = true;
    }
    if (layer.isEmpty())
        if (TEntity* table = KindTable(letter))
            if (auto* s = dynamic_cast<TStringElement*>(table->FindElementName(kind)))
                layer = s->GetAsString();
    if (layer.isEmpty()) layer = fallback;
    return layer;
}

void TLHC_XMLLoader::Load_KBO(TStringListElement* e)
{
    GeometryStatus = gsPoint;
    if (!Layers()) return;
    // Created only after the layer check, so the early return leaves nothing to free.
    auto* point = new TOrvikPointElement();
    auto* shape = new TPointElement();
    shape->SetAngle(FloatOf(Attr(e, "BOD_UHELZN")));
    // The shape has to exist now, because Load_B only moves a shape already present.
    point->SetGeometry(shape);
    const QString kind = Attr(e, "BOD_DRUH");
    point->Druh = qint16(IntOf(kind));
    point->Barva = qint16(IntAttr(e, "BOD_BARVA"));
    point->Znacka = qint16(IntAttr(e, "BOD_ZNACKA"));
    if (!AddToLayer(ObjectLayer(e, QLatin1Char('P'), kind, QStringLiteral("PNT_SLU")),
            &TPointCollection::StaticClass(), point))
        return;
    m_actualPoint = ElementHandle(point);
}

// The line enters its layer without a shape; Load_L attaches the polyline later through the
// cursor.
void TLHC_XMLLoader::Load_KLO(TStringListElement* e)
{
    GeometryStatus = gsLine;
    if (!Layers()) return;
    auto* line = new TOrvikLineElement();
    const QString kind = Attr(e, "LIN_DRUH");
    line->Druh = qint16(IntOf(kind));
    line->Barva = qint16(IntAttr(e, "LIN_BARVA"));
    line->Znacka = qint16(IntAttr(e, "LIN_ZNACKA"));
    if (!AddToLayer(ObjectLayer(e, QLatin1Char('L'), kind, QStringLiteral("LIN_SLU")),
            &TPolyLineCollection::StaticClass(), line))
        return;
    m_actualLine = ElementHandle(line);
}

void TLHC_XMLLoader::Load_KPO(TStringListElement* e)
{
    GeometryStatus = gsArea;
    if (!Layers()) return;
    auto* area = new TOrvikAreaElement();
    const QString kind = Attr(e, "PLO_DRUH");
    area->Druh = qint16(IntOf(kind));
    area->Barva = qint16(IntAttr(e, "PLO_BARVA"));
    area->Znacka = qint16(IntAttr(e, "PLO_ZNACKA"));
    // Kind 110 falls back to ARE_DET. Whichever source named that layer, the area then goes to
    // ARE_DETW, which UpdatePSKByWorkLevel reads and removes.
    QString layer = ObjectLayer(e, QLatin1Char('A'), kind,
        IntOf(kind) == 110 ? QStringLiteral("ARE_DET") : QStringLiteral("ARE_SRF"));
    // Areas meant for the stand groups hand them their colours and go.
    if (layer == QLatin1String("ARE_DET")) layer = QStringLiteral("ARE_DETW");
    if (!AddToLayer(layer, &TAreaCollection::StaticClass(), area)) return;
    m_actualArea = ElementHandle(area);
}

void TLHC_XMLLoader::Load_KTO(TStringListElement* e)
{
    GeometryStatus = gsText;
    if (!Layers()) return;
    auto* text = new TOrvikTextElement();
    auto* shape = new TTextElement();
    shape->SetText(Attr(e, "TEXT"));
    // Attached here because Load_B extends this shape's box when it sets the start point.
    text->SetGeometry(shape);
    const QString kind = Attr(e, "TXT_STYL");
    text->Druh = qint16(IntOf(kind));
    // Only the text, kind and direction come from the attributes; the remaining style is the same
    // for each text.
    text->Barva = 13;
    text->Znacka = 0;
    text->Direction = FloatOf(Attr(e, "TXT_UHEL"));
    text->TextAtrib = OkT | T30;
    text->CodePage = cpWindows;
    text->OrvikFont = 8;
    text->Height = 5.0;
    text->WidthCoef = 1.0;
    text->Slope = 0.0;
    text->Distance = 2.0;
    text->TextMode = 2;
    if (!AddToLayer(ObjectLayer(e, QLatin1Char('T'), kind, QStringLiteral("TXT_TXT")),
            &TTextCollection::StaticClass(), text))
        return;
    m_actualText = ElementHandle(text);
}

// The kind, style and layer are fixed here. All attributes are kept as dynamic properties on the
// line instead of being read one by one.
void TLHC_XMLLoader::Load_CES(TStringListElement* e)
{
    GeometryStatus = gsLine;
    NewFormat = true;
    if (!Layers()) return;
    auto* line = new TOrvikLineElement();
    line->Druh = 2100;
    line->Barva = 13;
    line->Znacka = 0;
    auto* props = new TDynamicProperties();
    for (int i = 0; i < e->Count(); ++i)
        props->SetPropertyStringByName(e->GetNameAtIndex(i), e->GetString(i));
    line->SetProperties(props);
    if (!AddToLayer(QStringLiteral("LIN_CELDS"), &TPolyLineCollection::StaticClass(), line)) return;
    m_actualLine = ElementHandle(line);
}

// Uses no attributes: style and layer are fixed. It also sets NewFormat, so no stand boundary
// lines are derived at the end.
void TLHC_XMLLoader::Load_L_KN_KAT(TStringListElement*)
{
    GeometryStatus = gsLine;
    NewFormat = true;
    if (!Layers()) return;
    auto* line = new TOrvikLineElement();
    line->Druh = 36;
    line->Barva = 11;
    line->Znacka = qint16(15640);
    if (!AddToLayer(QStringLiteral("LIN_KU"), &TGeometryElementCollection::StaticClass(), line)) return;
    m_actualLine = ElementHandle(line);
}

// With gsNil, Load_L and Load_B return at once, so the shapes that follow are ignored until
// another object sets a status.
void TLHC_XMLLoader::Load_QVT(TStringListElement*) { GeometryStatus = gsNil; }

// ---- parcels

void TLHC_XMLLoader::Load_PAR(TStringListElement* e, int kind)
{
    Tgis_ParcelModel* model = ParcelModel();
    if (!model || !Layers()) return;
    GeometryStatus = gsArea;
    // Neither the parcel nor the part call below is passed its parent, so keep the order:
    // territory, parcel, part.
    Tgis_Katastr* territory = model->CreateKatastrCislo(IntAttr(e, "KATUZE_KOD"));
    // A name already present is kept, so the first non-empty one wins.
    if (territory && territory->Nazev.isEmpty()) territory->Nazev = Attr(e, "NAZEV");
    qint32 number = IntAttr(e, "PARCIS");
    // The sign keeps two numberings apart: 25 with DRUH 1 becomes -25. It also decides the colour
    // below for kinds other than 0 and 1.
    if (IntAttr(e, "DRUH") == 1) number = -number;
    Tgis_Parcela* parcel = model->CreateParcelaCislo(number, IntAttr(e, "PARPOD"), 0);
    Tgis_ParcelaCast* part = parcel ? model->CreateParCast() : nullptr;
    if (!part) return;
    part->Zmena = Attr(e, "ZMENA");
    part->SuperID = kind;
    part->Znacka = 1;
    part->Barva = kind == 1 ? 9 : kind == 0 ? 10 : number < 0 ? 4 : 11;
    // Only kind 1 carries the descriptive attributes. The area figure goes to the parcel, the
    // others to the part.
    if (kind == 1) {
        parcel->Vymera = FloatOf(Attr(e, "VYMERA"));
        part->SetPropertyStringByName(QStringLiteral("Kultura"), QString::number(IntAttr(e, "DRUPOZ_KOD")));
        part->KulturaC = IntAttr(e, "DRUPOZ_LHP");
        part->Poznamka = Attr(e, "POZNAMKA");
        part->SetPropertyStringByName(QStringLiteral("PUPFL_Text"), Attr(e, "PUPFL_KN"));
        part->SetPropertyStringByName(QStringLiteral("PUPFLc_Text"), Attr(e, "PUPFL_LHP"));
        part->LV = IntAttr(e, "LV");
    }
    // Load_L copies this number to the part's polylines, and BoundaryLines carries it on to the
    // boundary lines.
    part->ATR_PUV = IntAttr(e, "ATR_PUV");
    NewFormat = true;
    TEntity* layer = Layer(QStringLiteral("ARE_PAR"), &TGeometryElementCollection::StaticClass());
    if (!layer) return;
    if (!part->IsMyOwner(layer)) layer->AddElement(part);
    m_actualArea = ElementHandle(part);
    // Makes UpdateLayers build LIN_PAR. It is set only once the part is known to be in its layer.
    PAR = true;
}

// Describes the model's current parcel part, so it has to follow the Load_PAR call for that part.
void TLHC_XMLLoader::Load_PAR_B(TStringListElement*)
{
    GeometryStatus = gsPoint;
    if (!Layers()) return;
    // Reads the attributes it lacks from the parcel part, which stays the
    // parcel model's.
    auto* point = new TOrvikExportPointElement();
    point->SetGeometry(new TPointElement());
    point->Druh = qint16(8210);
    point->Barva = 11;
    point->Znacka = qint16(1022);
    Tgis_ParcelModel* model = ParcelModel();
    Tgis_ParcelaCast* part = model ? model->ActualParCast() : nullptr;
    if (part) {
        // For example, KU_KOD 600001, part name 25/1 and ATR_PUV 3 give "P 600001 25/1 (3)".
        point->SetName(QStringLiteral("P ") + part->GetPropertyStringByName(QStringLiteral("KU_KOD"))
            + QLatin1Char(' ') + part->GetName() + QStringLiteral(" (") + QString::number(part->ATR_PUV)
            + QLatin1Char(')'));
        point->SetExportProperties(part);
    } else {
        point->SetName(QStringLiteral("P -"));
    }
    if (!AddToLayer(QStringLiteral("PNT_PAR"), &TGeometryElementCollection::StaticClass(), point)) return;
    m_actualPoint = ElementHandle(point);
}

// ---- shapes

void TLHC_XMLLoader::Load_P(TStringListElement*) { AreaStatus = asNil; }

// Starts a new polyline and hangs it on the current object. For an area, the first ring after
// Load_P becomes the main ring and later ones become its holes; for a line, the polyline is the
// shape itself.
void TLHC_XMLLoader::Load_L(TStringListElement*)
{
    if (GeometryStatus == gsNil) return;
    auto* poly = new TPolyLineElement();
    m_actualGLine = ElementHandle(poly);
    bool used = false;
    if (GeometryStatus == gsArea) {
        if (TGeometryElement* target = Actual_Area()) {
            // The parcel part's number travels with the polyline, because BoundaryLines later sees
            // only polylines and not the part.
            if (auto* part = dynamic_cast<Tgis_ParcelaCast*>(target)) poly->SetGIndex(part->ATR_PUV);
            auto* ring = new TPolyLineAreaElement();
            ring->AddPolyLine(poly, true);
            used = true;
            TAreaElement* polygon = Actual_GArea();
            // A missing main ring is treated like a fresh polygon, so the ring is not lost when
            // the cursor no longer resolves.
            if (AreaStatus == asNil || !polygon) {
                target->AddGeometry(ring);
                m_actualGArea = ElementHandle(ring);
                AreaStatus = asMain;
            } else {
                AreaStatus = asHole;
                polygon->AddHole(ring);
            }
            m_actualHole = ElementHandle(ring);
        }
    } else if (GeometryStatus == gsLine) {
        if (TOrvikLineElement* line = Actual_Line()) {
            line->SetGeometry(poly);
            used = true;
        }
    }
    // Reached for points and texts, which take no polyline, and for areas or lines without a
    // target.
    if (!used) {
        // Nothing holds it: the vertices that follow are dropped with it.
        m_actualGLine = 0;
        TSuperList::FreeItem(poly);
    }
}

// Reads one vertex from S, two numbers split by '$', and gives it to the current object. What
// happens to it depends on GeometryStatus.
void TLHC_XMLLoader::Load_B(TStringListElement* e)
{
    if (GeometryStatus == gsNil) return;
    QString first, second;
    SplitAtChar(Attr(e, "S"), QLatin1Char('$'), first, second);
    QString xText, yText;
    // A leading minus means signed X then Y. Otherwise the values are unsigned with Y first, and
    // both get a minus. So "-600000$-1050000" and "1050000$600000" both give X -600000 and Y
    // -1050000.
    if (first.startsWith(QLatin1Char('-'))) {
        xText = first;
        yText = second;
    } else {
        yText = QLatin1Char('-') + first;
        xText = QLatin1Char('-') + second;
    }
    const TDoubleCoord at {FloatOf(xText), FloatOf(yText)};
    switch (GeometryStatus) {
    case gsArea:
        if (TPolyLineElement* poly = Actual_GLine()) {
            poly->AddXY(at.X, at.Y);
            // The boxes grow with each vertex: first the polyline's own, then that of the ring
            // holding it, which is widened from the polyline's.
            Include(poly->RectValues(), at);
            if (TAreaElement* hole = Actual_Hole()) Widen(hole->RectValues(), poly->DoubleRect());
        }
        break;
    case gsLine:
        if (TPolyLineElement* poly = Actual_GLine()) {
            poly->AddXY(at.X, at.Y);
            Include(poly->RectValues(), at);
        }
        break;
    case gsPoint:
        if (TOrvikPointElement* point = Actual_Point())
            if (TGeometry* shape = point->GetGeometry()) shape->SetByDoubleRect({at.X, at.Y, at.X, at.Y});
        break;
    case gsText:
        if (TOrvikTextElement* text = Actual_Text()) {
            text->SetStartPoint(new T2DCoordinate(at.X, at.Y));
            if (TGeometry* shape = text->GetGeometry()) Include(shape->RectValues(), at);
        }
        break;
    case gsNil:
        break;
    }
}

// Puts a plain area into the test layer and makes it the ring target, so Load_P, Load_L and Load_B
// work on it as on any other area.
void TLHC_XMLLoader::Load_Test(TStringListElement*)
{
    GeometryStatus = gsArea;
    TEntity* layer = TestLayer();
    if (!layer) return;
    auto* area = new TOrvikAreaElement();
    area->Druh = 1;
    area->Barva = 9;
    area->Znacka = 1;
    layer->AddElement(area);
    m_actualArea = ElementHandle(area);
}

// ---- the finishing pass

void TLHC_XMLLoader::UpdateLayers()
{
    // A test import has just its own layer to refresh; the models and boundary lines are left
    // alone.
    if (Test) {
        if (auto* layer = dynamic_cast<TRectEntity*>(TestLayer())) layer->ResetAndUpdate();
        return;
    }
    TEntity* layers = Layers();
    if (!layers || layers->Count() == 0) return;
    for (int i = 0; i < layers->Count(); ++i) {
        auto* layer = dynamic_cast<TRectEntity*>(layers->Get(i));
        if (!layer) continue;
        for (int k = 0; k < layer->Count(); ++k) {
            auto* element = dynamic_cast<TGeometryElement*>(layer->Get(k));
            TGeometry* shape = element ? element->GetGeometry() : nullptr;
            if (!shape) continue;
            // Shapes are updated before the layer that holds them is refreshed below.
            shape->Update();
            if (auto* poly = dynamic_cast<TPolyLineElement*>(shape)) poly->CalculateLabelProps();
        }
        layer->ResetAndUpdate();
    }
    if (Tgis_ForestModel* model = LHCModel()) {
        model->UpdateAll();
        // Runs after the loop because it tests points against the groups' shapes, which should be
        // up to date by then.
        UpdatePSKByWorkLevel();
    }
    if (!NewFormat) FindDetLines();
    if (PAR) BoundaryLines(QStringLiteral("LIN_PAR"), QStringLiteral("ARE_PAR"), true);
}

// Colours the stand groups from two sources: the areas collected in ARE_DETW, then the storeys.
// The storeys overwrite the first result unless the work areas had at least two different colours.
void TLHC_XMLLoader::UpdatePSKByWorkLevel()
{
    Tgis_ForestModel* model = LHCModel();
    TEntity* layers = Layers();
    if (!model || !layers) return;
    bool storeyRule = true;
    if (auto* work = dynamic_cast<TEntity*>(layers->FindElementName(QStringLiteral("ARE_DETW")))) {
        // Areas coloured 9, 9, 9 tell the stands nothing apart, so the storey rule runs. With 9
        // and 11 the given colours stay. An empty work layer also leaves the rule on.
        bool oneColour = true;
        bool first = true;
        qint16 colour = 0;
        for (int i = 0; i < work->Count(); ++i) {
            auto* area = dynamic_cast<TOrvikAreaElement*>(work->Get(i));
            if (!area) continue;
            // Has to come before X() and Y() are read below, so that the point used to find the
            // group lies within the area.
            if (TGeometry* shape = area->GetGeometry()) PlaceLabelInside(shape);
            if (first)
                colour = area->Barva;
            else if (area->Barva != colour)
                oneColour = false;
            first = false;
            if (Tgis_PorostniSkupina* group = StandGroupAt(model, area->X(), area->Y())) {
                group->Barva = area->Barva;
                group->Znacka = area->Znacka;
            }
        }
        // The work layer is finished with here; neither it nor its areas may be used after this.
        layers->FreeElement(work);
        storeyRule = oneColour;
    }
    if (!storeyRule) return;
    auto* det = dynamic_cast<TEntity*>(layers->FindElementName(QStringLiteral("ARE_DET")));
    if (!det) return;
    for (int i = 0; i < det->Count(); ++i) {
        auto* group = dynamic_cast<Tgis_PorostniSkupina*>(det->Get(i));
        if (!group) continue;
        auto* storeys = dynamic_cast<TStringListElement*>(group->FindElementName(QStringLiteral("ETZ")));
        ColourFromStoreys(group, storeys);
        // For this format the storey hatch is replaced: 1 in general, 10000 where the stand has a
        // HOS number. In the latter case the colour follows the first number in the group's name,
        // while VEK_ST keeps the storey result.
        if (Format2013 && storeys && storeys->Count() > 0) {
            group->Znacka = 1;
            Tgis_Porost* stand = group->GetPorost();
            if (stand && stand->HOS_Number() > 0) {
                switch (ExtractFirstNumber(group->GetName())) {
                case 1:
                    group->Barva = 14;
                    break;
                case 2:
                    group->Barva = 11;
                    break;
                case 3:
                    group->Barva = 9;
                    break;
                case 4:
                    group->Barva = 6;
                    break;
                default:
                    group->Barva = 15;
                }
                group->Znacka = 10000;
            }
        }
    }
}

void TLHC_XMLLoader::FindDetLines()
{
    BoundaryLines(QStringLiteral("LIN_DET"), QStringLiteral("ARE_DET"), false);
}

// Turns the outlines of the source layer's areas into separate line objects in the target layer. A
// source layer that does not exist yet is created empty and gives no lines.
void TLHC_XMLLoader::BoundaryLines(const QString& target, const QString& source, bool parcels)
{
    if (!Layers()) return;
    TEntity* to = Layer(
        target, parcels ? &TGeometryElementCollection::StaticClass() : &TPolyLineCollection::StaticClass());
    TEntity* from = Layer(
        source, parcels ? &TGeometryElementCollection::StaticClass() : &TAreaCollection::StaticClass());
    if (!to || !from) return;
    std::vector<TPolyLineElement*> polys;
    // Kept across the whole loop, so a polyline object met in one shape is recognised in the next.
    // It compares pointers, not coordinates.
    QSet<TPolyLineElement*> seen;
    for (int i = 0; i < from->Count(); ++i)
        if (auto* element = dynamic_cast<TGeometryElement*>(from->Get(i)))
            CollectShapePolyLines(element->GetGeometry(), polys, seen);
    for (TPolyLineElement* poly : polys) {
        auto* line = new TOrvikLineElement();
        // The line is given the very polyline collected from the area; no copy is made here.
        line->SetGeometry(poly);
        if (parcels) {
            line->Druh = qint16(8210);
            // 0x9C00 is 39936, beyond the range of qint16, so the stored value is -25600.
            line->Barva = qint16(0x9C00);
            line->Znacka = qint16(17350);
            // Only the low byte of the number fits: 300 becomes 44.
            line->Presnost = quint8(poly->GIndex() & 0xFF);
        } else {
            line->Druh = 1;
            line->Barva = 0;
            line->Znacka = 0;
        }
        to->AddElement(line);
    }
    // The target was filled after the layer loop in UpdateLayers, so it needs its own refresh.
    if (auto* rect = dynamic_cast<TRectEntity*>(to)) rect->ResetAndUpdate();
}
