#include "gis/geometry/geometry.h"

#include "platform/ui/userinteraction.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
const char* const kUnit = "Geometry";
constexpr double kTwoPi = 2 * std::numbers::pi;

// The direction of a vector in (0, 2π]: the positive X axis and the zero
// vector give 2π.
double DirectionOf(double dx, double dy)
{
    if (dx == 0) {
        if (dy > 0) return std::numbers::pi / 2;
        if (dy < 0) return 3 * std::numbers::pi / 2;
        return kTwoPi;
    }
    double a = std::atan(dy / dx) + (dx < 0 ? std::numbers::pi : kTwoPi);
    if (a > kTwoPi) a -= kTwoPi;
    return a;
}

bool WithinTolerance(double x1, double y1, double x2, double y2, double tolerance)
{
    const double dx = std::abs(x1 - x2);
    const double dy = std::abs(y1 - y2);
    return dx <= tolerance && dy <= tolerance && std::hypot(dx, dy) <= tolerance;
}

// Inside the segment's box or closer than 1e-4 to it.
bool InSegmentBox(double x, double y, double x1, double y1, double x2, double y2)
{
    constexpr double kBox = 1e-4;
    return std::min(x1, x2) - kBox < x && x < std::max(x1, x2) + kBox && std::min(y1, y2) - kBox < y
        && y < std::max(y1, y2) + kBox;
}

// The foot of the perpendicular from (x, y) to the segment's line, whether
// it lies in the segment's box, and its distance from (x, y).
bool FootOnSegment(double x, double y, TDoubleCoord a, TDoubleCoord b, double& distance)
{
    double fx = 0;
    double fy = 0;
    if (std::abs(b.X - a.X) < 1e-9) {
        fx = a.X;
        fy = y;
    } else if (std::abs(b.Y - a.Y) < 1e-9) {
        fx = x;
        fy = a.Y;
    } else {
        const double k = (b.Y - a.Y) / (b.X - a.X);
        const double m = -1 / k;
        fx = (a.Y - y + m * x - k * a.X) / (m - k);
        fy = (a.X - x - k * y + m * a.Y) / (m - k);
    }
    distance = std::hypot(fx - x, fy - y);
    return InSegmentBox(fx, fy, a.X, a.Y, b.X, b.Y);
}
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

void TGeometry::CreateUUID() { m_uuid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

QString TGeometry::TimeStampString() const { return DateTimeToText(m_timeStamp); }

void TGeometry::on_tm_DivideGeometry(TKavraMessage*) { }

TGeometry* TGeometry::GetSimpleGeometryByXY(double x, double y, double tolerance)
{
    return IsHitByXY(x, y, tolerance) ? this : nullptr;
}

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
    if (!handled && message && message->Message == tm_DivideGeometry) on_tm_DivideGeometry(message);
}

bool TGeometry::IsHit(TCoordinate* coordEl, double tolerance)
{
    return coordEl && IsHitByXY(coordEl->GetX(), coordEl->GetY(), tolerance);
}

bool TGeometry::IsHitByXY(double x, double y, double tolerance)
{
    return std::hypot(x - X(), y - Y()) < std::abs(tolerance);
}

// ---------------------------------------------------------------- TPointElement

KAVRA_IMPLEMENT(TPointElement, kUnit)

void TPointElement::SetMinX(double v)
{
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
    b.readOnly("CoordsCount", [](TPolyElement* p) { return p->CoordsCount(); }).never();
    b.readOnly("Length", [](TPolyElement* p) { return p->Length(); }).never();
    b.readOnly("LastLength", [](TPolyElement* p) { return p->LastLength(); }).never();
    b.readOnly("Area", [](TPolyElement* p) { return p->Area(); }).never();
    b.writeOnly("RecalculateLabelProps", [](TPolyElement* p, bool) { p->CalculateLabelProps(); }).never();
}

// ---- the two forms

void TPolyElement::ExpandVertices()
{
    if (m_elementForm) return;
    m_elementForm = true;
    if (m_coords.empty()) return;
    std::vector<TElement*> others;
    if (const TSuperList* l = List()) others.assign(l->begin(), l->end());
    ResetList();
    TSuperList& l = list();
    for (const TDoubleCoord& c : m_coords) l.Add(new T2DCoordinate(c.X, c.Y));
    for (TElement* e : others) l.Add(e);
    std::vector<TDoubleCoord>().swap(m_coords);
}

bool TPolyElement::CompactVertices()
{
    if (!m_elementForm) return true;
    const TSuperList* l = List();
    size_t vertices = 0;
    if (l) {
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
                coords.push_back(c->DoubleCoord());
                freed.push_back(e);
            } else {
                others.push_back(e);
            }
        }
    }
    ResetList();
    if (!others.empty()) {
        TSuperList& nl = list();
        for (TElement* e : others) nl.Add(e);
    }
    for (TElement* e : freed) delete e;
    m_coords = std::move(coords);
    m_elementForm = false;
    return true;
}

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
    if (l && i < l->Count() && dynamic_cast<T2DCoordinate*>(l->Get(i))) TGeometry::FreeElementIndex(i);
}

void TPolyElement::SetCoords(std::vector<TDoubleCoord> coords)
{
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
        for (TElement* e : freed) delete e;
        m_elementForm = false;
    }
    m_coords = std::move(coords);
}

std::span<const TDoubleCoord> TPolyElement::CoordsView()
{
    if (m_elementForm) SnapshotVertices();
    return m_coords;
}

TDoubleCoord TPolyElement::GetOrientedCoord(int i, bool aBegin)
{
    const int n = CoordsCount();
    if (i < 0 || i >= n) return {0, 0};
    return Coord(aBegin ? i : n - i - 1);
}

void TPolyElement::RecalculateRect()
{
    TRectangle* r = GetRect();
    r->Reset();
    for (const TDoubleCoord& c : CoordsView()) r->UpdateByXY(c.X, c.Y);
}

// ---- vertices as elements

T2DCoordinate* TPolyElement::GetCoordElement(int i)
{
    if (i < 0) return nullptr;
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
    if (n == 0 || (!closed && n < 2)) return 0;
    auto at = [&](size_t k) { return forward ? v[k] : v[n - 1 - k]; };
    double sum = 0;
    auto add = [&](TDoubleCoord a, TDoubleCoord b) {
        const double next = sum + (b.X - a.X) * (b.Y + a.Y) / 2;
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
    const std::vector<TDoubleCoord> v(CoordsView().begin(), CoordsView().end());
    if (v.empty()) return;
    double total = 0;
    for (size_t i = 1; i < v.size(); ++i) total += std::hypot(v[i].X - v[i - 1].X, v[i].Y - v[i - 1].Y);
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
        if (length < sum + d) {
            const double along = length - sum;
            if (d > 0 && d > along) {
                x = a.X + (b.X - a.X) * along / d;
                y = a.Y + (b.Y - a.Y) * along / d;
            } else {
                x = b.X;
                y = b.Y;
            }
            angle = DirectionOf(b.X - a.X, b.Y - a.Y) + std::numbers::pi / 2;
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
    GiveLabelProps(x, y, angle);
    SetAbsRefX(x);
    SetAbsRefY(y);
    SetAngle(angle);
}

void TPolyElement::AddPolyLine(TPolyElement* aPoly, bool aBegin)
{
    if (!aPoly) return;
    std::vector<TDoubleCoord> v(aPoly->CoordsView().begin(), aPoly->CoordsView().end());
    if (!aBegin) std::reverse(v.begin(), v.end());
    for (const TDoubleCoord& c : v) AddXY(c.X, c.Y);
}

// ---- the entity interface

int TPolyElement::Count()
{
    const TSuperList* l = List();
    const int listed = l ? l->Count() : 0;
    return m_elementForm ? listed : int(m_coords.size()) + listed;
}

TElement* TPolyElement::Get(int index)
{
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
    if (dynamic_cast<TCoordinate*>(element)) ExpandVertices();
    TGeometry::AddElement(element);
}

void TPolyElement::InsertElement(int index, TElement* element)
{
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
    if (!m_elementForm && !m_coords.empty()) ExpandVertices();
    return TGeometry::FindElementByProperty(propertyName, value);
}

bool TPolyElement::NoElements() const
{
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
    if (poly && !m_elementForm && !m_coords.empty()) {
        // The copied children (none are vertices) follow the vertices.
        poly->m_coords = m_coords;
        poly->m_elementForm = false;
    }
    return env;
}

int TPolyElement::GetSize() const
{
    return TGeometry::GetSize() + int(m_coords.capacity() * sizeof(TDoubleCoord));
}

void TPolyElement::Update()
{
    if (m_elementForm) {
        TGeometry::Update();
        return;
    }
    if (!m_coords.empty()) {
        TRectangle* r = GetRect();
        for (const TDoubleCoord& c : m_coords) r->UpdateByXY(c.X, c.Y);
    }
    if (const TSuperList* l = List()) {
        const std::vector<TElement*> children(l->begin(), l->end());
        for (TElement* e : children) UpdateRect(e);
    }
}

void TPolyElement::AfterLoad()
{
    TGeometry::AfterLoad();
    CompactVertices();
}

// ---------------------------------------------------------------- TPolyLineElement

KAVRA_IMPLEMENT(TPolyLineElement, kUnit)

bool TPolyLineElement::IsHitByXY(double x, double y, double tolerance)
{
    const std::span<const TDoubleCoord> v = CoordsView();
    for (const TDoubleCoord& c : v)
        if (WithinTolerance(x, y, c.X, c.Y, tolerance)) return true;
    for (size_t i = 1; i < v.size(); ++i) {
        double distance = 0;
        if (FootOnSegment(x, y, v[i - 1], v[i], distance) && distance < tolerance) return true;
    }
    return false;
}

bool TPolyLineElement::IsOverRegionEx(double minX, double minY, double maxX, double maxY)
{
    const std::span<const TDoubleCoord> v = CoordsView();
    for (size_t i = 1; i < v.size(); ++i) {
        const TDoubleCoord a = v[i - 1];
        const TDoubleCoord b = v[i];
        if (std::min(a.X, b.X) <= maxX && minX <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= maxY
            && minY <= std::max(a.Y, b.Y))
            return true;
    }
    return false;
}

double TPolyLineElement::GetAreaFromBegin(bool aBegin) { return TrapezoidSum(CoordsView(), aBegin, true); }
