/*
 * Implements map shapes: a base with a lazily made identity, points, texts, and vertex lines with
 * their measures and hit tests. A vertex line is either compact, with its vertices in m_coords and
 * other children in the list, or in element form, with everything in the list and m_coords just a
 * scratch snapshot; m_elementForm says which. Value operations branch on that flag, while access
 * by element calls ExpandVertices before handing over to TGeometry. CompactVertices, SetCoords and
 * FreeAll lead back to the array. Measures and hit tests read through CoordsView, so they leave
 * the form alone.
 */
#include "gis/geometry/geometry.h"

#include "gis/geometry/planegeo.h"
#include "platform/ui/userinteraction.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
const char* const kUnit = "Geometry";
}  // namespace

// ---------------------------------------------------------------- TGeometry

KAVRA_IMPLEMENT(TGeometry, kUnit)

void TGeometry::DescribeClass(TClassBuilder<TGeometry>& b)
{
    b.prop("UUID", &TGeometry::UUID, &TGeometry::SetUUID);
    b.prop("TimeStamp", &TGeometry::TimeStamp, &TGeometry::SetTimeStamp);
    b.readOnly("TimeStampString", &TGeometry::TimeStampString).never();
    b.prop("UID", &TGeometry::UID, &TGeometry::SetUID);
    b.writeOnly("NewUUID", &TGeometry::SetNewUUID).never();
    b.prop("IsDone", &TGeometry::IsDone, &TGeometry::SetIsDone).never();
    b.prop("Angle", &TGeometry::Angle, &TGeometry::SetAngle);
    b.prop("GIndex", &TGeometry::GIndex, &TGeometry::SetGIndex);
}

TGeometry::TIdentity& TGeometry::Identity()
{
    // The setters come here only when there is something to store, so loading default values
    // allocates nothing.
    if (!m_identity) m_identity = std::make_unique<TIdentity>();
    return *m_identity;
}

namespace {
// UUID and UID return references, so a shape without an identity needs a string that outlives the
// call.
const QString& NoText()
{
    static const QString none;
    return none;
}
}  // namespace

void TGeometry::CreateUUID() { Identity().uuid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

const QString& TGeometry::UUID() const { return m_identity ? m_identity->uuid : NoText(); }

void TGeometry::SetUUID(const QString& v)
{
    // An empty text does not create an identity, but it is stored in an existing one, so an old
    // value can still be cleared.
    if (m_identity || !v.isEmpty()) Identity().uuid = v;
}

const QString& TGeometry::UID() const { return m_identity ? m_identity->uid : NoText(); }

void TGeometry::SetUID(const QString& v)
{
    if (m_identity || !v.isEmpty()) Identity().uid = v;
}

void TGeometry::SetTimeStamp(double v)
{
    if (m_identity || v != 0) Identity().timeStamp = v;
}

QString TGeometry::TimeStampString() const { return DateTimeToText(TimeStamp()); }

void TGeometry::on_tm_DivideGeometry(TKavraMessage*) { }

TGeometry* TGeometry::GetSimpleGeometryByXY(double x, double y, double tolerance)
{
    return IsHitByXY(x, y, tolerance) ? this : nullptr;
}

// Checks direct children only and stops at the first one shared with the bigger geometry. A shape
// without a child list counts as isolated.
bool TGeometry::IsIsolatedFrom(TElement* aBiggerGeometry)
{
    const TSuperList* l = List();
    if (!l) return true;
    auto* bigger = dynamic_cast<TEntity*>(aBiggerGeometry);
    for (TElement* child : *l)
        if (child && child->Is<TGeometry>() && child->IsMyOwner(bigger)) return false;
    return true;
}

void TGeometry::HandleMessage(TKavraMessage*& message, bool& handled)
{
    handled = false;
    TRectEntity::HandleMessage(message, handled);
    // The base goes first and may clear the message pointer, which is passed by reference, so it
    // is tested again here. handled stays false after on_tm_DivideGeometry.
    if (!handled && message && message->Message == tm_DivideGeometry) on_tm_DivideGeometry(message);
}

bool TGeometry::IsHit(TCoordinate* coordEl, double tolerance)
{
    return coordEl && IsHitByXY(coordEl->GetX(), coordEl->GetY(), tolerance);
}

int TGeometry::GetSize() const { return TRectEntity::GetSize() + (m_identity ? int(sizeof(TIdentity)) : 0); }

bool TGeometry::IsHitByXY(double x, double y, double tolerance)
{
    // The comparison is strict and ignores the sign of the tolerance. For a point at (7, -3) and
    // tolerance 2, (7, -1.5) hits at distance 1.5, while (7, -1) at exactly 2 misses; tolerance 0
    // hits nothing.
    return std::hypot(x - X(), y - Y()) < std::abs(tolerance);
}

// ---------------------------------------------------------------- TPointElement

KAVRA_IMPLEMENT(TPointElement, kUnit)

void TPointElement::SetMinX(double v)
{
    // The base setter is named explicitly because a plain SetMinX would call this override again.
    // The maximum follows, so writing 7 to a point at 1 gives 7 for both.
    TGeometry::SetMinX(v);
    SetMaxX(v);
}

void TPointElement::SetMinY(double v)
{
    TGeometry::SetMinY(v);
    SetMaxY(v);
}

// ---------------------------------------------------------------- TTextElement

KAVRA_IMPLEMENT(TTextElement, kUnit)

void TTextElement::DescribeClass(TClassBuilder<TTextElement>& b)
{
    b.prop("Text", &TTextElement::Text, &TTextElement::SetText);
}

bool TTextElement::IsHitByXY(double x, double y, double) { return PointIsInside(x, y); }

// ---------------------------------------------------------------- TPolyElement

KAVRA_IMPLEMENT(TPolyElement, kUnit)

void TPolyElement::DescribeClass(TClassBuilder<TPolyElement>& b)
{
    // These readers work on values, so a script that reads them does not turn a compact shape to
    // element form.
    b.readOnly("CoordsCount", [](TPolyElement* p) { return p->CoordsCount(); }).never();
    b.readOnly("Length", [](TPolyElement* p) { return p->Length(); }).never();
    b.readOnly("LastLength", [](TPolyElement* p) { return p->LastLength(); }).never();
    b.readOnly("Area", [](TPolyElement* p) { return p->Area(); }).never();
    // The written value is ignored: writing False recalculates as well.
    b.writeOnly("RecalculateLabelProps", [](TPolyElement* p, bool) { p->CalculateLabelProps(); }).never();
}

// ---- the two forms

namespace {
// Frees the vertex elements taken out of a shape's list; a vertex listed
// twice is freed once.
void FreeVertexElements(std::vector<TElement*>& freed)
{
    // Sorting brings equal pointers together, which std::unique needs to drop repeats. The order
    // of the vertices is lost here, so their values must have been copied before.
    std::sort(freed.begin(), freed.end());
    freed.erase(std::unique(freed.begin(), freed.end()), freed.end());
    for (TElement* e : freed) delete e;
}
}  // namespace

void TPolyElement::ExpandVertices()
{
    if (m_elementForm) return;
    m_elementForm = true;
    // An empty shape just switches the flag; vertices added from now on become elements.
    if (m_coords.empty()) return;
    // The other children are set aside and added again after the vertices. This keeps the indices
    // that Count and IndexOf give in compact form: with two vertices and a label, the label is at
    // 2 before and after.
    std::vector<TElement*> others;
    if (const TSuperList* l = List()) others.assign(l->begin(), l->end());
    ResetList();
    TSuperList& l = list();
    for (const TDoubleCoord& c : m_coords) l.Add(new T2DCoordinate(c.X, c.Y));
    for (TElement* e : others) l.Add(e);
    // Swapping with an empty vector gives the memory back, which clear() would not do. It comes
    // last because the loop above reads the array.
    std::vector<TDoubleCoord>().swap(m_coords);
}

bool TPolyElement::CompactVertices()
{
    if (!m_elementForm) return true;
    const TSuperList* l = List();
    size_t vertices = 0;
    if (l) {
        // This first pass changes nothing, so a vertex that does not fit can refuse the conversion
        // while the shape is still whole.
        for (TElement* e : *l) {
            auto* c = dynamic_cast<TCoordinate*>(e);
            if (!c) continue;
            // Only a plain point fits the array.
            if (&c->ClassType() != &T2DCoordinate::StaticClass() || c->CS() != 0) return false;
            ++vertices;
        }
    }
    std::vector<TDoubleCoord> coords;
    coords.reserve(vertices);
    std::vector<TElement*> others;
    std::vector<TElement*> freed;
    if (l) {
        for (TElement* e : *l) {
            if (auto* c = dynamic_cast<TCoordinate*>(e)) {
                // A vertex listed twice gives two values but is one object, hence the separate
                // list for freeing.
                coords.push_back(c->DoubleCoord());
                freed.push_back(e);
            } else {
                // Other children end up behind the vertices, so a mixed order is not kept: vertex,
                // label, vertex becomes two vertices and then the label, whose index moves from 1
                // to 2.
                others.push_back(e);
            }
        }
    }
    ResetList();
    if (!others.empty()) {
        TSuperList& nl = list();
        for (TElement* e : others) nl.Add(e);
    }
    // Freed once the list no longer holds them. Pointers got earlier from GetCoordElement are dead
    // after this.
    FreeVertexElements(freed);
    m_coords = std::move(coords);
    m_elementForm = false;
    return true;
}

// Call this in element form only: in compact form m_coords is the sole copy of the vertices, and
// clearing it would lose them.
void TPolyElement::SnapshotVertices() const
{
    m_coords.clear();
    if (const TSuperList* l = List())
        for (TElement* e : *l)
            if (auto* c = dynamic_cast<T2DCoordinate*>(e)) m_coords.push_back(c->DoubleCoord());
}

// ---- vertex values

int TPolyElement::CoordsCount() { return Count(); }

TDoubleCoord TPolyElement::Coord(int i) const
{
    if (i < 0) return {0, 0};
    if (!m_elementForm) return size_t(i) < m_coords.size() ? m_coords[size_t(i)] : TDoubleCoord {0, 0};
    // In element form the index counts children, so a label between vertices takes up an index and
    // reads as (0, 0).
    const TSuperList* l = List();
    if (!l || i >= l->Count()) return {0, 0};
    auto* c = dynamic_cast<T2DCoordinate*>(l->Get(i));
    return c ? c->DoubleCoord() : TDoubleCoord {0, 0};
}

void TPolyElement::SetCoord(int i, TDoubleCoord c)
{
    if (i < 0) return;
    if (!m_elementForm) {
        if (size_t(i) < m_coords.size()) m_coords[size_t(i)] = c;
        return;
    }
    const TSuperList* l = List();
    if (!l || i >= l->Count()) return;
    if (auto* v = dynamic_cast<T2DCoordinate*>(l->Get(i))) v->SetXY(c.X, c.Y);
}

// The other ordinate is read back first. For an index outside the vertices that read gives 0, but
// SetCoord then writes nothing.
void TPolyElement::SetX(int i, double x) { SetCoord(i, {x, Coord(i).Y}); }
void TPolyElement::SetY(int i, double y) { SetCoord(i, {Coord(i).X, y}); }

void TPolyElement::AddXY(double x, double y)
{
    if (!m_elementForm)
        m_coords.push_back({x, y});
    else
        TGeometry::AddElement(new T2DCoordinate(x, y));
}

void TPolyElement::InsertXY(int i, double x, double y)
{
    if (i < 0) return;
    if (!m_elementForm) {
        // An index equal to the size appends: with three vertices 3 is accepted and 4 is ignored.
        if (size_t(i) <= m_coords.size()) m_coords.insert(m_coords.begin() + i, TDoubleCoord {x, y});
        return;
    }
    if (i > TGeometry::Count()) return;
    TGeometry::InsertElement(i, new T2DCoordinate(x, y));
}

void TPolyElement::DeleteCoord(int i)
{
    if (i < 0) return;
    if (!m_elementForm) {
        if (size_t(i) < m_coords.size()) m_coords.erase(m_coords.begin() + i);
        return;
    }
    const TSuperList* l = List();
    // A child that is not a 2D coordinate stays where it is, even when its index is given.
    if (l && i < l->Count() && dynamic_cast<T2DCoordinate*>(l->Get(i))) TGeometry::FreeElementIndex(i);
}

void TPolyElement::SetCoords(std::vector<TDoubleCoord> coords)
{
    // Unlike CompactVertices this cannot refuse: the old values are being replaced, so vertices
    // with a height or a CS tag are dropped too, and the shape ends up compact.
    if (m_elementForm) {
        std::vector<TElement*> others;
        std::vector<TElement*> freed;
        if (const TSuperList* l = List())
            for (TElement* e : *l) (dynamic_cast<TCoordinate*>(e) ? freed : others).push_back(e);
        ResetList();
        if (!others.empty()) {
            TSuperList& nl = list();
            for (TElement* e : others) nl.Add(e);
        }
        FreeVertexElements(freed);
        m_elementForm = false;
    }
    m_coords = std::move(coords);
}

std::span<const TDoubleCoord> TPolyElement::CoordsView()
{
    // Taken afresh on each call, because a vertex element may have been changed through its own
    // pointer since the last one.
    if (m_elementForm) SnapshotVertices();
    return m_coords;
}

TDoubleCoord TPolyElement::GetOrientedCoord(int i, bool aBegin)
{
    const int n = CoordsCount();
    if (i < 0 || i >= n) return {0, 0};
    // Counting from the end, index 0 of three vertices is 3 - 0 - 1 = 2, the last one.
    return Coord(aBegin ? i : n - i - 1);
}

void TPolyElement::RecalculateRect()
{
    // Starts from the empty rectangle and looks at vertices alone; Update, in contrast, grows the
    // present rectangle and includes other children.
    TDoubleRect r = kEmptyDoubleRect;
    for (const TDoubleCoord& c : CoordsView()) UpdateRectByXY(r, c.X, c.Y);
    RectValues() = r;
}

// ---- vertices as elements

T2DCoordinate* TPolyElement::GetCoordElement(int i)
{
    if (i < 0) return nullptr;
    // The shape keeps ownership of the element returned. An empty shape has nothing to expand and
    // stays compact.
    if (!m_elementForm && !m_coords.empty()) ExpandVertices();
    const TSuperList* l = List();
    if (!l || i >= l->Count()) return nullptr;
    return dynamic_cast<T2DCoordinate*>(l->Get(i));
}

TCoordinate* TPolyElement::GetOrientedCoordElement(int i, bool aBegin)
{
    const int n = CoordsCount();
    if (i < 0 || i >= n) return nullptr;
    return GetCoordElement(aBegin ? i : n - i - 1);
}

// ---- measures

double TPolyElement::Length()
{
    const std::span<const TDoubleCoord> v = CoordsView();
    double sum = 0;
    for (size_t i = 1; i < v.size(); ++i) sum += std::hypot(v[i].X - v[i - 1].X, v[i].Y - v[i - 1].Y);
    return sum;
}

double TPolyElement::LastLength()
{
    const std::span<const TDoubleCoord> v = CoordsView();
    if (v.size() < 2) return 0;
    const TDoubleCoord a = v[v.size() - 2];
    const TDoubleCoord b = v[v.size() - 1];
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

double TPolyElement::TrapezoidSum(std::span<const TDoubleCoord> v, bool forward, bool closed)
{
    const size_t n = v.size();
    // With no vertices, at(n - 1) would wrap around. A closed ring of one vertex may pass, since
    // its edge to itself adds 0.
    if (n == 0 || (!closed && n < 2)) return 0;
    auto at = [&](size_t k) { return forward ? v[k] : v[n - 1 - k]; };
    double sum = 0;
    auto add = [&](TDoubleCoord a, TDoubleCoord b) {
        // Adds the signed area between the edge and the X axis. For (0,0), (0,1), (1,1), (1,0)
        // only the edge from (0,1) to (1,1) counts, 1 * 2 / 2 = 1; in the opposite direction the
        // sum is -1.
        const double next = sum + (b.X - a.X) * (b.Y + a.Y) / 2;
        // A sum that overflows is not stored, so the caller gets the finite part up to the failing
        // edge, along with one message.
        if (!std::isfinite(next)) return false;
        sum = next;
        return true;
    };
    bool ok = true;
    for (size_t i = 0; ok && i + 1 < n; ++i) ok = add(at(i), at(i + 1));
    if (ok && closed) ok = add(at(n - 1), at(0));
    if (!ok) dx::ui::ui().message(QStringLiteral("GetCalculatedArea Error"), dx::ui::MessageKind::Error);
    return sum;
}

double TPolyElement::Area() { return TrapezoidSum(CoordsView(), true, true); }

double TPolyElement::GetSubAreaValue(bool fromBegin) { return TrapezoidSum(CoordsView(), fromBegin, false); }

void TPolyElement::GivePointPropsForLength(double length, double& x, double& y, double& angle)
{
    x = y = angle = 0;
    const std::span<const TDoubleCoord> v = CoordsView();
    if (v.empty()) return;
    double total = 0;
    for (size_t i = 1; i < v.size(); ++i) total += std::hypot(v[i].X - v[i - 1].X, v[i].Y - v[i - 1].Y);
    // At or past the end the result is the last vertex with angle 0, not the direction of the last
    // segment. A line of zero length ends here too.
    if (length >= total || v.size() == 1) {
        x = v.back().X;
        y = v.back().Y;
        return;
    }
    double sum = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        const TDoubleCoord a = v[i - 1];
        const TDoubleCoord b = v[i];
        const double d = std::hypot(b.X - a.X, b.Y - a.Y);
        // The strict comparison gives a distance that falls on a vertex to the next segment: 10
        // along (0,0), (0,10), (-10,10) yields (0,10) with the second segment's angle. A negative
        // length runs backwards from the first vertex, so -3 yields (0,-3).
        if (length < sum + d) {
            GivePointTowards(x, y, a.X, a.Y, b.X, b.Y, length - sum, 0);
            // The result can exceed a full turn: a segment along positive X gives 2π from
            // AngleOfVector and so 2.5π here.
            angle = AngleOfVector(b.X - a.X, b.Y - a.Y) + std::numbers::pi / 2;
            return;
        }
        sum += d;
    }
}

void TPolyElement::GiveLabelProps(double& x, double& y, double& angle)
{
    GivePointPropsForLength(Length() / 2, x, y, angle);
}

void TPolyElement::CalculateLabelProps()
{
    double x = 0;
    double y = 0;
    double angle = 0;
    // A shape without vertices gets its reference point at (0, 0) and angle 0. The rectangle is
    // left as it was.
    GiveLabelProps(x, y, angle);
    SetAbsRefX(x);
    SetAbsRefY(y);
    SetAngle(angle);
}

void TPolyElement::AddPolyLine(TPolyElement* aPoly, bool aBegin)
{
    if (!aPoly) return;
    // Works on a copy because aPoly may be this shape, whose array grows in the loop below.
    std::vector<TDoubleCoord> v(aPoly->CoordsView().begin(), aPoly->CoordsView().end());
    if (!aBegin) std::reverse(v.begin(), v.end());
    for (const TDoubleCoord& c : v) AddXY(c.X, c.Y);
}

// ---- the entity interface

int TPolyElement::Count()
{
    const TSuperList* l = List();
    const int listed = l ? l->Count() : 0;
    // In element form m_coords may still hold a snapshot, so adding its size would count the
    // vertices twice.
    return m_elementForm ? listed : int(m_coords.size()) + listed;
}

TElement* TPolyElement::Get(int index)
{
    // Indices count the vertices first, but the base knows just the list, so the vertices must be
    // in it before the call. This happens even when the index belongs to another child.
    if (!m_elementForm && !m_coords.empty()) ExpandVertices();
    return TGeometry::Get(index);
}

void TPolyElement::Put(int index, TElement* element)
{
    if (!m_elementForm && !m_coords.empty()) ExpandVertices();
    TGeometry::Put(index, element);
}

int TPolyElement::IndexOf(const TElement* element)
{
    const int i = TGeometry::IndexOf(element);
    // No expansion is needed: in compact form the list holds only the children behind the
    // vertices, so a label at list position 0 after two vertices is at 2.
    return i >= 0 && !m_elementForm ? i + int(m_coords.size()) : i;
}

void TPolyElement::FreeAll()
{
    std::vector<TDoubleCoord>().swap(m_coords);
    m_elementForm = false;
    TGeometry::FreeAll();
}

void TPolyElement::AddElement(TElement* element)
{
    // A coordinate has to join the list, so the shape turns even when it is empty. Other children
    // go behind the array and leave it compact.
    if (dynamic_cast<TCoordinate*>(element)) ExpandVertices();
    TGeometry::AddElement(element);
}

void TPolyElement::InsertElement(int index, TElement* element)
{
    // Unlike appending, inserting may put a child between two vertices, an order the array cannot
    // express, so existing vertices are expanded for any element.
    if (!m_elementForm && (!m_coords.empty() || dynamic_cast<TCoordinate*>(element))) ExpandVertices();
    TGeometry::InsertElement(index, element);
}

void TPolyElement::RemoveElementIndex(int index)
{
    if (!m_elementForm && !m_coords.empty()) ExpandVertices();
    TGeometry::RemoveElementIndex(index);
}

void TPolyElement::FreeElementIndex(int index)
{
    if (!m_elementForm && !m_coords.empty()) ExpandVertices();
    TGeometry::FreeElementIndex(index);
}

TElement* TPolyElement::FindElementClass(TElementClass cls)
{
    // Turns the shape only if a vertex could match, that is for T2DCoordinate or a class it
    // inherits from.
    if (!m_elementForm && !m_coords.empty() && cls && T2DCoordinate::StaticClass().InheritsFrom(cls))
        ExpandVertices();
    return TGeometry::FindElementClass(cls);
}

TElement* TPolyElement::FindElementName(const QString& name)
{
    if (!m_elementForm && !m_coords.empty()
        && name.compare(T2DCoordinate::StaticClass().name, Qt::CaseInsensitive) == 0)
        ExpandVertices();
    return TGeometry::FindElementName(name);
}

TElement* TPolyElement::FindElementByProperty(const QString& propertyName, const QString& value)
{
    // A vertex may match by its own properties, so the search needs all of them as elements.
    if (!m_elementForm && !m_coords.empty()) ExpandVertices();
    return TGeometry::FindElementByProperty(propertyName, value);
}

bool TPolyElement::NoElements() const
{
    // Vertices in the array count as elements. The array is ignored in element form, where it may
    // be an outdated snapshot.
    return (m_elementForm || m_coords.empty()) && TGeometry::NoElements();
}

void TPolyElement::ResetIDs()
{
    // A walk that marks the tree (the model writers do) meets every vertex
    // as an element.
    if (!m_elementForm && !m_coords.empty()) ExpandVertices();
    TGeometry::ResetIDs();
}

TElement* TPolyElement::CreateEnvelope()
{
    TElement* env = TGeometry::CreateEnvelope();
    auto* poly = dynamic_cast<TPolyElement*>(env);
    // In compact form the base copy sees no vertices, so the array is copied here. In element form
    // they are children and the base has dealt with them.
    if (poly && !m_elementForm && !m_coords.empty()) {
        // The copied children (none are vertices) follow the vertices.
        poly->m_coords = m_coords;
        poly->m_elementForm = false;
    }
    return env;
}

int TPolyElement::GetSize() const
{
    // Counts reserved capacity, including a snapshot kept in element form.
    return TGeometry::GetSize() + int(m_coords.capacity() * sizeof(TDoubleCoord));
}

void TPolyElement::Update()
{
    if (m_elementForm) {
        TGeometry::Update();
        return;
    }
    if (!m_coords.empty()) {
        // Grows the present rectangle without emptying it, so it never shrinks here;
        // ResetAndUpdate is the call for that.
        TDoubleRect& r = RectValues();
        for (const TDoubleCoord& c : m_coords) UpdateRectByXY(r, c.X, c.Y);
    }
    if (const TSuperList* l = List()) {
        // Runs over a copy, so a change to the child list during UpdateRect cannot upset the loop.
        const std::vector<TElement*> children(l->begin(), l->end());
        for (TElement* e : children) UpdateRect(e);
    }
}

void TPolyElement::AfterModelFile()
{
    TGeometry::AfterModelFile();
    // The result is not needed: a shape whose vertices do not fit the array simply stays in
    // element form.
    CompactVertices();
}

bool TPolyElement::ChildrenLoaded()
{
    // Only when the vertices are the only children that are not entities
    // can the reader be told that every such child is gone.
    if (const TSuperList* l = List())
        for (TElement* e : *l)
            if (e && !dynamic_cast<TEntity*>(e) && !dynamic_cast<TCoordinate*>(e)) return false;
    return CompactVertices();
}

// ---------------------------------------------------------------- TPolyLineElement

KAVRA_IMPLEMENT(TPolyLineElement, kUnit)

bool TPolyLineElement::IsHitByXY(double x, double y, double tolerance)
{
    const std::span<const TDoubleCoord> v = CoordsView();
    // Vertices are tested first because near an end or a corner the perpendicular foot may miss
    // the segments: (-2, 0) with tolerance 2 hits the vertex (0, 0).
    for (const TDoubleCoord& c : v)
        if (PointsAreWithinTolerance(x, y, c.X, c.Y, tolerance)) return true;
    for (size_t i = 1; i < v.size(); ++i) {
        bool onSegment = false;
        double fx = 0;
        double fy = 0;
        double distance = 0;
        GiveFootOfPerpendicular(onSegment, fx, fy, x, y, v[i - 1].X, v[i - 1].Y, v[i].X, v[i].Y, distance);
        if (onSegment && distance < tolerance) return true;
    }
    return false;
}

bool TPolyLineElement::IsOverRegionEx(double minX, double minY, double maxX, double maxY)
{
    const std::span<const TDoubleCoord> v = CoordsView();
    for (size_t i = 1; i < v.size(); ++i) {
        const TDoubleCoord a = v[i - 1];
        const TDoubleCoord b = v[i];
        // Compares boxes, so a slanted segment can count without touching the region:
        // (0,0)-(10,10) is reported over (8,0)-(10,2). Going segment by segment still leaves out a
        // region lying inside a bend.
        if (std::min(a.X, b.X) <= maxX && minX <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= maxY
            && minY <= std::max(a.Y, b.Y))
            return true;
    }
    return false;
}

// The closing segment is included, so reversing the direction just flips the sign: 1 and -1 for a
// clockwise unit square.
double TPolyLineElement::GetAreaFromBegin(bool aBegin) { return TrapezoidSum(CoordsView(), aBegin, true); }
