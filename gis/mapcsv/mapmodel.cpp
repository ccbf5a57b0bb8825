#include "gis/mapcsv/mapmodel.h"

#include "core/values/dynprops.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/geomstrings.h"
#include "gis/geometry/multigeometry.h"

#include <QHash>
#include <QLocale>
#include <QPair>

#include <algorithm>
#include <span>
#include <vector>

namespace {

// ---------------------------------------------------------------- into the model

template <class T> T* NewPoly(const std::vector<TDoubleCoord>& coords, bool ring)
{
    auto* shape = new T();
    // A ring's closing vertex is the first one again: the area closes itself.
    const size_t n
        = ring && coords.size() > 1 && coords.front() == coords.back() ? coords.size() - 1 : coords.size();
    std::vector<TDoubleCoord> kept(coords.begin(), coords.begin() + ptrdiff_t(n));
    shape->SetCoords(std::move(kept));
    shape->RecalculateRect();
    return shape;
}

TPointElement* NewPoint(TDoubleCoord c)
{
    auto* point = new TPointElement();
    point->SetMinX(c.X);
    point->SetMinY(c.Y);
    return point;
}

// The areas of the parts from first to last: each outer ring an area, the
// holes after it added to it.
std::vector<TAreaElement*> NewAreas(const std::vector<TWktPart>& parts)
{
    std::vector<TAreaElement*> areas;
    for (const TWktPart& part : parts) {
        if (!part.Hole || areas.empty())
            areas.push_back(NewPoly<TAreaElement>(part.Coords, true));
        else
            areas.back()->AddHole(NewPoly<TAreaElement>(part.Coords, true));
    }
    return areas;
}

TGeometry* NewShape(const TWktShape& shape)
{
    switch (shape.Kind) {
    case TWktKind::Point:
        return NewPoint(shape.Parts.front().Coords.front());
    case TWktKind::LineString:
        return NewPoly<TPolyLineElement>(shape.Parts.front().Coords, false);
    case TWktKind::Polygon:
        return NewAreas(shape.Parts).front();
    case TWktKind::MultiPoint: {
        auto* string = new TPointString();
        for (const TWktPart& p : shape.Parts) string->AddAndUpdateRect(NewPoint(p.Coords.front()));
        return string;
    }
    case TWktKind::MultiLineString: {
        auto* string = new TPolyLineString();
        for (const TWktPart& p : shape.Parts)
            string->AddAndUpdateRect(NewPoly<TPolyLineElement>(p.Coords, false));
        return string;
    }
    case TWktKind::MultiPolygon: {
        auto* multi = new TMultiAreaElement();
        for (TAreaElement* area : NewAreas(shape.Parts)) multi->AddAndUpdateRect(area);
        return multi;
    }
    }
    return nullptr;
}

TRectEntity* NewLayer(const TWktTable& table)
{
    bool points = true, lines = true, areas = true;
    for (const TWktRecord& r : table.Records) {
        const TWktKind k = r.Shape.Kind;
        points = points && (k == TWktKind::Point || k == TWktKind::MultiPoint);
        lines = lines && (k == TWktKind::LineString || k == TWktKind::MultiLineString);
        areas = areas && (k == TWktKind::Polygon || k == TWktKind::MultiPolygon);
    }
    if (table.Records.empty()) return new TGeometryElementCollection();
    if (points) return new TPointCollection();
    if (lines) return new TPolyLineCollection();
    if (areas) return new TAreaCollection();
    return new TGeometryElementCollection();
}

// ---------------------------------------------------------------- out of the model

// A shape written out, waiting for the columns every attribute needs.
struct TRow {
    TWktRecord record;
    QString labelX, labelY;
    QHash<QString, QString> attributes;
};

struct TOut {
    std::vector<TRow> rows;
    QStringList names;  // the attributes' names in the order first met
    bool labels = false;
};

std::vector<TDoubleCoord> Ring(TPolyElement* shape)
{
    const std::span<const TDoubleCoord> v = shape->CoordsView();
    std::vector<TDoubleCoord> ring(v.begin(), v.end());
    if (!ring.empty() && !(ring.front() == ring.back())) ring.push_back(ring.front());
    return ring;
}

using TRing = std::vector<TDoubleCoord>;

// The simple rings a closed ring is made of: where it comes back to a
// vertex it passed before, the stretch between is a ring of its own (a
// boundary touching itself at one point). Rings of fewer than three
// vertices (a spike out and back) are left out.
std::vector<TRing> SimpleRings(const TRing& ring)
{
    std::vector<TRing> out;
    if (ring.size() < 2) return out;
    TRing open(ring.begin(), ring.end() - (ring.front() == ring.back() ? 1 : 0));
    std::vector<TDoubleCoord> stack;
    QHash<QPair<double, double>, size_t> at;
    auto key = [](TDoubleCoord c) { return qMakePair(c.X, c.Y); };
    for (size_t i = 0; i <= open.size(); ++i) {
        const TDoubleCoord v = open[i % open.size()];
        const auto found = at.constFind(key(v));
        if (found == at.constEnd()) {
            at.insert(key(v), stack.size());
            stack.push_back(v);
            continue;
        }
        const size_t k = *found;
        TRing loop(stack.begin() + std::ptrdiff_t(k), stack.end());
        loop.push_back(v);
        for (size_t j = k + 1; j < stack.size(); ++j) at.remove(key(stack[j]));
        stack.resize(k + 1);
        if (loop.size() >= 4) out.push_back(std::move(loop));
    }
    return out;
}

// Whether p lies inside the closed ring (even-odd rule).
bool Inside(TDoubleCoord p, const TRing& ring)
{
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const TDoubleCoord a = ring[i], b = ring[j];
        if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X) in = !in;
    }
    return in;
}

// Whether the ring inner lies inside the ring outer, the two touching at
// vertices at most: told by a vertex of inner that is none of outer's, else
// by the middle of an edge of inner.
bool RingInside(const TRing& inner, const TRing& outer)
{
    for (const TDoubleCoord& v : inner)
        if (std::find(outer.begin(), outer.end(), v) == outer.end()) return Inside(v, outer);
    if (inner.size() < 2) return false;
    return Inside({(inner[0].X + inner[1].X) / 2, (inner[0].Y + inner[1].Y) / 2}, outer);
}

// An area as the polygons of its WKT: its outer ring split where it touches
// itself, each part a polygon or, lying inside another part, a hole of it;
// the holes split the same way and put into the innermost polygon around
// them. So no ring touches itself, as the simple-features rules ask.
void AppendSimpleArea(TAreaElement* area, std::vector<TWktPart>& parts)
{
    const std::vector<TRing> outer = SimpleRings(Ring(area));
    if (outer.empty()) return;
    // How many other parts lie around each part: an even number makes it a
    // polygon, an odd one a hole.
    std::vector<int> depth(outer.size(), 0);
    for (size_t i = 0; i < outer.size(); ++i)
        for (size_t j = 0; j < outer.size(); ++j)
            if (i != j && RingInside(outer[i], outer[j])) ++depth[i];
    std::vector<size_t> shells;
    for (size_t i = 0; i < outer.size(); ++i)
        if (depth[i] % 2 == 0) shells.push_back(i);
    std::vector<std::vector<TRing>> holesOf(outer.size());
    // The innermost polygon around a ring; the first polygon when none is.
    auto owner = [&](const TRing& ring, size_t self) {
        size_t best = shells.front();
        int bestDepth = -1;
        for (size_t s : shells)
            if (s != self && depth[s] > bestDepth && RingInside(ring, outer[s])) {
                best = s;
                bestDepth = depth[s];
            }
        return best;
    };
    for (size_t i = 0; i < outer.size(); ++i)
        if (depth[i] % 2 == 1) holesOf[owner(outer[i], i)].push_back(outer[i]);
    if (THolesEntity* holes = area->Holes()) {
        for (int i = 0; i < holes->Count(); ++i)
            if (auto* hole = dynamic_cast<TAreaElement*>(holes->Get(i)))
                for (TRing& ring : SimpleRings(Ring(hole)))
                    holesOf[owner(ring, outer.size())].push_back(ring);
    }
    for (size_t s : shells) {
        parts.push_back({outer[s], false});
        for (TRing& hole : holesOf[s]) parts.push_back({std::move(hole), true});
    }
}

void AppendArea(TAreaElement* area, std::vector<TWktPart>& parts)
{
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(area)) {
        for (int i = 0; i < multi->Count(); ++i)
            if (auto* part = dynamic_cast<TAreaElement*>(multi->Get(i))) AppendArea(part, parts);
        return;
    }
    AppendSimpleArea(area, parts);
}

// The shape as WKT parts; false for a shape that has none to give (a
// string's shapes are taken one by one instead).
bool ShapeOf(TGeometry* g, TWktShape& shape)
{
    if (auto* area = dynamic_cast<TAreaElement*>(g)) {
        AppendArea(area, shape.Parts);
        // An area that touches itself may have become several polygons.
        const auto polygons = std::count_if(
            shape.Parts.begin(), shape.Parts.end(), [](const TWktPart& p) { return !p.Hole; });
        shape.Kind = dynamic_cast<TMultiAreaElement*>(area) || polygons > 1 ? TWktKind::MultiPolygon
                                                                            : TWktKind::Polygon;
        return !shape.Parts.empty();
    }
    if (auto* line = dynamic_cast<TPolyElement*>(g)) {
        const std::span<const TDoubleCoord> v = line->CoordsView();
        shape.Kind = TWktKind::LineString;
        shape.Parts.push_back({{v.begin(), v.end()}, false});
        return true;
    }
    if (dynamic_cast<TPointElement*>(g)) {
        const TDoubleRect r = g->DoubleRect();
        shape.Kind = TWktKind::Point;
        shape.Parts.push_back({{{r.MinX, r.MinY}}, false});
        return true;
    }
    return false;
}

void Write(TOut& out, TGeometry* g, TElement* attributesOf)
{
    TRow row;
    if (!ShapeOf(g, row.record.Shape)) return;
    row.record.Line = int(out.rows.size()) + 1;
    if (auto* area = dynamic_cast<TAreaElement*>(g)) {
        out.labels = true;
        row.labelX = QString::number(area->AbsRefX(), 'g', QLocale::FloatingPointShortest);
        row.labelY = QString::number(area->AbsRefY(), 'g', QLocale::FloatingPointShortest);
    }
    auto* object = dynamic_cast<TPropertyGeometryElement*>(attributesOf);
    if (TProperties* props = object ? object->Properties() : nullptr) {
        for (int i = 0; i < props->Count(); ++i) {
            TElement* value = props->Get(i);
            if (!value || value->Name().isEmpty()) continue;
            const QString name = value->Name();
            if (!out.names.contains(name)) out.names << name;
            row.attributes.insert(name, props->GetPropertyStringByName(name));
        }
    }
    out.rows.push_back(std::move(row));
}

void Walk(TOut& out, TElement* e)
{
    if (!e) return;
    if (auto* object = dynamic_cast<TGeometryElement*>(e)) {
        if (TGeometry* g = object->GetGeometry()) {
            if (dynamic_cast<TGeometryString*>(g))
                for (int i = 0; i < g->Count(); ++i) {
                    if (auto* part = dynamic_cast<TGeometry*>(g->Get(i))) Write(out, part, object);
                }
            else
                Write(out, g, object);
        }
        return;
    }
    if (auto* area = dynamic_cast<TAreaElement*>(e)) {
        if (!area->IsHole()) Write(out, area, nullptr);
        return;
    }
    if (auto* g = dynamic_cast<TGeometry*>(e); g && !dynamic_cast<TGeometryString*>(e)) {
        Write(out, g, nullptr);
        return;
    }
    if (dynamic_cast<THolesEntity*>(e)) return;
    if (auto* entity = dynamic_cast<TEntity*>(e))
        for (int i = 0; i < entity->Count(); ++i) Walk(out, entity->Get(i));
}

}  // namespace

TRectEntity* TableToLayer(const TWktTable& table, const QString& name)
{
    TRectEntity* layer = NewLayer(table);
    layer->SetName(name);
    // The attribute each column writes: its own, or that of the first column
    // of the same name (letter case aside), whose value the later one
    // replaces. Worked out once, so that a record's attributes are made in
    // time linear in the number of columns, not looked up by name one by one.
    const qsizetype columns = table.Columns.size();
    std::vector<qsizetype> first(size_t(columns), 0);
    {
        QHash<QString, qsizetype> seen;
        seen.reserve(columns);
        for (qsizetype i = 0; i < columns; ++i) {
            auto it = seen.find(table.Columns[i].toCaseFolded());
            if (it == seen.end()) it = seen.insert(table.Columns[i].toCaseFolded(), i);
            first[size_t(i)] = it.value();
        }
    }
    std::vector<TStringElement*> made(size_t(columns), nullptr);
    for (const TWktRecord& r : table.Records) {
        auto* object = new TPropertyGeometryElement();
        if (columns > 0) {
            auto* attributes = new TDynamicProperties();
            const qsizetype n = std::min(columns, r.Values.size());
            for (qsizetype i = 0; i < n; ++i) {
                const qsizetype owner = first[size_t(i)];
                if (owner == i) {
                    made[size_t(i)] = TStringElement::CreateValue(r.Values[i]);
                    made[size_t(i)]->SetName(table.Columns[i]);
                    attributes->AddElement(made[size_t(i)]);
                } else {
                    made[size_t(owner)]->SetAsString(r.Values[i]);
                }
            }
            object->SetProperties(attributes);
        }
        object->SetGeometry(NewShape(r.Shape));
        layer->AddAndUpdateRect(object);
    }
    return layer;
}

TWktTable LayerToTable(TElement* root)
{
    TOut out;
    Walk(out, root);
    // The shape's own number only where no attribute is called "id".
    const bool number = !out.names.contains(QStringLiteral("id"));
    TWktTable table;
    if (number) table.Columns << QStringLiteral("id");
    table.Columns << out.names;
    if (out.labels) table.Columns << QStringLiteral("popis_x") << QStringLiteral("popis_y");
    table.WktColumn = int(table.Columns.size());
    for (TRow& row : out.rows) {
        TWktRecord& r = row.record;
        if (number) r.Values << QString::number(r.Line);
        for (const QString& name : out.names) r.Values << row.attributes.value(name);
        if (out.labels) r.Values << row.labelX << row.labelY;
        table.Records.push_back(std::move(r));
    }
    return table;
}
