/*
 * Implements coordinate and rectangle elements: property access for scripts, copying, old-format
 * reading and writing, and rectangle arithmetic. A rectangle reaches its four values through one
 * pointer, which leads either to its own storage or to values kept by a holder, so the same
 * methods serve both cases. Its corner elements point at those same doubles, and binding or
 * unbinding must therefore redirect them too. Each Load override calls its base class first and
 * reads in the order Save wrote, so the two must change together.
 */
#include "gis/geometry/coordinate.h"

#include "core/model/valueio.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {
const char* const kUnit = "Geometry";
}

// ---------------------------------------------------------------- TCoordinate

KAVRA_IMPLEMENT(TCoordinate, kUnit)

void TCoordinate::DescribeClass(TClassBuilder<TCoordinate>& b)
{
    // SetCS keeps the low eight bits, so writing 300 stores 44.
    b.prop(
        "CS", [](TCoordinate* c) { return int(c->m_cs); }, [](TCoordinate* c, int v) { c->SetCS(v); });
    b.prop(
        "X", [](TCoordinate* c) { return c->GetX(); }, [](TCoordinate* c, double v) { c->SetX(v); });
    b.prop(
        "Y", [](TCoordinate* c) { return c->GetY(); }, [](TCoordinate* c, double v) { c->SetY(v); });
}

TCoordinate* TCoordinate::CreateDuplicate() const
{
    // Creating through ClassType keeps the runtime class, so a 3D coordinate copied through a base
    // pointer keeps its Z. Classes without a Z ignore SetZ.
    auto* c = static_cast<TCoordinate*>(ClassType().create());
    c->SetX(GetX());
    c->SetY(GetY());
    c->SetZ(GetZ());
    c->m_cs = m_cs;
    return c;
}

void TCoordinate::GetRegion(TDoubleRect& region) const
{
    region.MinX = region.MaxX = GetX();
    region.MinY = region.MaxY = GetY();
}

TElement* TCoordinate::CreateEnvelope()
{
    // The cast relies on the base call returning an element of a coordinate class.
    auto* c = static_cast<TCoordinate*>(TElement::CreateEnvelope());
    c->SetX(GetX());
    c->SetY(GetY());
    c->SetZ(GetZ());
    return c;
}

void TCoordinate::Load(TValueReader& reader, TEntity* index)
{
    TElement::Load(reader, index);
    // Only the low byte is kept: a stored 257 loads as 1.
    m_cs = quint8(reader.ReadInteger() & 0xFF);
}

void TCoordinate::Save(TValueWriter& writer)
{
    TElement::Save(writer);
    writer.WriteInteger(m_cs);
}

// ---------------------------------------------------------------- T2DCoordinate

KAVRA_IMPLEMENT(T2DCoordinate, kUnit)

void T2DCoordinate::Load(TValueReader& reader, TEntity* index)
{
    TCoordinate::Load(reader, index);
    unsigned char raw[16];
    reader.ReadBuffer(raw, 16);
    // The bits are decoded as little-endian whatever the host's byte order. SetX and SetY are
    // virtual, so a bound coordinate loads into its holder's doubles.
    SetX(std::bit_cast<double>(qFromLittleEndian<quint64>(raw)));
    SetY(std::bit_cast<double>(qFromLittleEndian<quint64>(raw + 8)));
}

void T2DCoordinate::Save(TValueWriter& writer)
{
    TCoordinate::Save(writer);
    unsigned char raw[16];
    qToLittleEndian(std::bit_cast<quint64>(GetX()), raw);
    qToLittleEndian(std::bit_cast<quint64>(GetY()), raw + 8);
    writer.WriteBuffer(raw, 16);
}

// ---------------------------------------------------------------- T3DCoordinate

KAVRA_IMPLEMENT(T3DCoordinate, kUnit)

void T3DCoordinate::DescribeClass(TClassBuilder<T3DCoordinate>& b)
{
    b.prop(
        "Z", [](T3DCoordinate* c) { return c->m_z; }, [](T3DCoordinate* c, double v) { c->m_z = v; });
}

void T3DCoordinate::Load(TValueReader& reader, TEntity* index)
{
    T2DCoordinate::Load(reader, index);
    m_z = reader.ReadFloat();
}

void T3DCoordinate::Save(TValueWriter& writer)
{
    T2DCoordinate::Save(writer);
    writer.WriteFloat(m_z);
}

// ---------------------------------------------------------------- TBoundCoordinate

KAVRA_IMPLEMENT(TBoundCoordinate, kUnit)

TCoordinate* TBoundCoordinate::CreateDuplicate() const
{
    // A plain 2D coordinate is made because a bound one created by class would have null pointers,
    // drop the writes and read 0.
    auto* c = new T2DCoordinate(GetX(), GetY());
    c->SetCS(CS());
    return c;
}

// ---------------------------------------------------------------- TRectangle

KAVRA_IMPLEMENT(TRectangle, kUnit)

void TRectangle::DescribeClass(TClassBuilder<TRectangle>& b)
{
    b.prop("MinX", &TRectangle::MinX, &TRectangle::SetMinX);
    b.prop("MinY", &TRectangle::MinY, &TRectangle::SetMinY);
    b.prop("MaxX", &TRectangle::MaxX, &TRectangle::SetMaxX);
    b.prop("MaxY", &TRectangle::MaxY, &TRectangle::SetMaxY);
    // Height and Width are derived from the corners; writing them moves the Max corner.
    b.prop("Height", &TRectangle::Height, &TRectangle::SetHeight);
    b.prop("Width", &TRectangle::Width, &TRectangle::SetWidth);
    b.readOnly("Min", &TRectangle::Min).never();
    b.readOnly("Max", &TRectangle::Max).never();
}

TRectangle::~TRectangle()
{
    // The corner elements end with the rectangle, so pointers obtained from Min or Max must not
    // outlive it.
    delete m_min;
    delete m_max;
}

void TRectangle::BindTo(TDoubleRect* values)
{
    *values = *m_v;
    // The holder's former values have just been overwritten with the current ones, so the switch
    // changes no reading. Corners already handed out are redirected to stay in step.
    m_v = values;
    if (m_min) m_min->Rebind(&m_v->MinX, &m_v->MinY);
    if (m_max) m_max->Rebind(&m_v->MaxX, &m_v->MaxY);
}

void TRectangle::Unbind()
{
    // The copy must precede the switch, since m_own has been out of date since binding. The
    // holder's values must still exist here.
    m_own = *m_v;
    m_v = &m_own;
    if (m_min) m_min->Rebind(&m_v->MinX, &m_v->MinY);
    if (m_max) m_max->Rebind(&m_v->MaxX, &m_v->MaxY);
}

TCoordinate* TRectangle::Min()
{
    // The corner points at the live values: later changes to the rectangle show in it, and writes
    // through it change the rectangle without sorting.
    if (!m_min) m_min = new TBoundCoordinate(&m_v->MinX, &m_v->MinY);
    return m_min;
}

TCoordinate* TRectangle::Max()
{
    if (!m_max) m_max = new TBoundCoordinate(&m_v->MaxX, &m_v->MaxY);
    return m_max;
}

namespace {
// Takes over a corner given to a rectangle: its values are read and the
// element freed, unless it is a corner another holder keeps.
TDoubleCoord TakeCorner(TCoordinate* corner, TCoordinate* own)
{
    // A null corner counts as the origin.
    if (!corner) return {0, 0};
    const TDoubleCoord c = corner->DoubleCoord();
    // The values are read before the delete. A bound corner belongs to its holder, so freeing it
    // here would leave that holder with a dangling pointer.
    if (corner != own && !dynamic_cast<TBoundCoordinate*>(corner)) delete corner;
    return c;
}
}  // namespace

void TRectangle::SetMin(TCoordinate* corner)
{
    // With X from 0 to 10, a new minimum of 20 gives 20 to 10, which Sort turns into 10 to 20.
    m_v->SetMin(TakeCorner(corner, m_min));
    Sort();
}

void TRectangle::SetMax(TCoordinate* corner)
{
    m_v->SetMax(TakeCorner(corner, m_max));
    Sort();
}

double TRectangle::Dimension() const { return std::max(Width(), Height()); }

TDoubleCoord TRectangle::CenterCoord() const
{
    return {(m_v->MaxX - m_v->MinX) / 2 + m_v->MinX, (m_v->MaxY - m_v->MinY) / 2 + m_v->MinY};
}

TDoubleRect TRectangle::AsDoubleRect() const
{
    return {m_v->MinX - 10, m_v->MinY - 10, m_v->MaxX + 10, m_v->MaxY + 10};
}

void TRectangle::Sort()
{
    if (m_v->MaxX < m_v->MinX) std::swap(m_v->MinX, m_v->MaxX);
    if (m_v->MaxY < m_v->MinY) std::swap(m_v->MinY, m_v->MaxY);
}

void TRectangle::UpdateByCoordinate(const TCoordinate* c)
{
    if (c) UpdateByXY(c->GetX(), c->GetY());
}

void TRectangle::UpdateByRectangle(const TRectangle* r)
{
    // The empty rectangle has to be turned away: adding its corners, 1e30 and -1e30, would stretch
    // this one to those limits.
    if (!r || !r->IsValid()) return;
    UpdateByXY(r->m_v->MinX, r->m_v->MinY);
    UpdateByXY(r->m_v->MaxX, r->m_v->MaxY);
}

void TRectangle::UpdateByDoubleRect(const TDoubleRect& r)
{
    UpdateByXY(r.MinX, r.MinY);
    UpdateByXY(r.MaxX, r.MaxY);
}

bool TRectangle::IsValid(const TDoubleRect& r)
{
    // A single point is valid. The strict limit rejects the empty rectangle's values, and NaN
    // fails every comparison.
    return r.MinX <= r.MaxX && r.MinY <= r.MaxY && std::abs(r.MinX) < 1e30 && std::abs(r.MinY) < 1e30
        && std::abs(r.MaxX) < 1e30 && std::abs(r.MaxY) < 1e30;
}

bool TRectangle::IsValid() const { return IsValid(*m_v); }

bool TRectangle::IsOverlap(const TRectangle* r) const
{
    if (!r) return false;
    // X ranges 0 to 10 and 10 to 20 overlap, as both comparisons hold at 10.
    return m_v->MinX <= r->m_v->MaxX && r->m_v->MinX <= m_v->MaxX && m_v->MinY <= r->m_v->MaxY
        && r->m_v->MinY <= m_v->MaxY;
}

void TRectangle::Move(double dx, double dy)
{
    m_v->MinX += dx;
    m_v->MaxX += dx;
    m_v->MinY += dy;
    m_v->MaxY += dy;
}

void TRectangle::Grow(double dx, double dy)
{
    SetWidth(std::max(0.0, Width() + dx));
    SetHeight(std::max(0.0, Height() + dy));
    // The sizes grew from the lower-left corner, so half the growth is shifted back: 0 to 10 grown
    // by 4 becomes 0 to 14, then -2 to 12.
    Move(-dx / 2, -dy / 2);
}

void TRectangle::GrowbyKoef(double koef)
{
    const double w = Width();
    const double h = Height();
    // The factor becomes a growth: width 10 with factor 1.5 gives 5, so 0 to 10 becomes -2.5 to
    // 12.5. An infinite or NaN growth leaves the rectangle unchanged.
    const double dx = w * koef - w;
    const double dy = h * koef - h;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    Grow(dx, dy);
}

TRectangle* TRectangle::CreateDuplicate() const
{
    // The copy holds its own values even when the source is bound, and makes its own corner
    // elements on demand.
    auto* r = static_cast<TRectangle*>(ClassType().create());
    *r->m_v = *m_v;
    return r;
}

void TRectangle::Assign(TElement* source)
{
    // On a bound rectangle this writes into the holder's values.
    if (auto* r = dynamic_cast<TRectangle*>(source)) *m_v = *r->m_v;
}

int TRectangle::GetSize() const
{
    int size = TElement::GetSize();
    // Corners count only once made; calling Min or Max here would create them.
    if (m_min) size += m_min->GetSize();
    if (m_max) size += m_max->GetSize();
    return size;
}

void TRectangle::Load(TValueReader& reader, TEntity* index)
{
    TElement::Load(reader, index);
    // The values are taken as stored, without sorting.
    SetMinX(reader.ReadFloat());
    SetMinY(reader.ReadFloat());
    SetMaxX(reader.ReadFloat());
    SetMaxY(reader.ReadFloat());
}

void TRectangle::Save(TValueWriter& writer)
{
    TElement::Save(writer);
    writer.WriteFloat(m_v->MinX);
    writer.WriteFloat(m_v->MinY);
    writer.WriteFloat(m_v->MaxX);
    writer.WriteFloat(m_v->MaxY);
}
