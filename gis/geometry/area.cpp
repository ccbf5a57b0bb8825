/*
 * Gives a polygon its holes and answers area, inside and hit questions with them taken into
 * account. The holes hang on a separate holder that the area refers to by handle and that points
 * back to its area, so both links have to change together. Area values subtract the holes'
 * magnitudes from the outer ring's, while the inside tests check the outer ring and then search
 * the holes. Loading rebuilds the holes through AddHole.
 */
#include "gis/geometry/area.h"

#include "core/model/valueio.h"
#include "gis/geometry/ringcross.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- THolesEntity

KAVRA_IMPLEMENT(THolesEntity, "Geometry")

void THolesEntity::DescribeClass(TClassBuilder<THolesEntity>& b)
{
    b.readOnly("OwnerArea", [](THolesEntity* h) {
         return static_cast<TPolyElement*>(h->OwnerArea());
     }).never();
}

// ---------------------------------------------------------------- TAreaElement

KAVRA_IMPLEMENT(TAreaElement, "Geometry")

void TAreaElement::DescribeClass(TClassBuilder<TAreaElement>& b)
{
    using A = TAreaElement;
    b.prop(
        "Holes", [](A* a) { return static_cast<TRectEntity*>(a->Holes()); },
        [](A* a, TRectEntity* v) { a->SetHoles(v); });
    b.writeOnly("NextHole", [](A* a, TAreaElement* v) { a->AddHole(v); }).never();
    b.prop("IsHole", &A::IsHole, &A::SetIsHole);
    b.readOnly("HoleOwnerArea", [](A* a) { return static_cast<TPolyElement*>(a->HoleOwnerArea()); }).never();
    b.readOnly("RealWholeArea", [](A* a) { return a->RealWholeArea(); }).never();
    b.readOnly("RealArea", [](A* a) { return a->RealArea(); }).never();
    b.readOnly("WholeArea", [](A* a) { return a->WholeArea(); }).never();
    b.readOnly("SavedArea", &A::SavedArea).never();
    b.readOnly("SameFAI", [](A* a) { return a->GetSameFAI(); }).never();
    b.prop(
        "FixedArea", [](A* a) { return a->GetFixedArea(); }, [](A* a, double v) { a->SetFixedArea(v); });
    b.prop(
        "FixedAreaIndex", [](A* a) { return a->GetFixedAreaIndex(); },
        [](A* a, quint8 v) { a->SetFixedAreaIndex(v); });
    b.writeOnly("SwapBorder", [](A* a, bool v) { a->SetSwapBorder(v); }).never();
}

TAreaElement::~TAreaElement() { DropHolder(); }

void TAreaElement::DropHolder()
{
    THolesEntity* holder = Holes();
    m_holes = 0;
    if (!holder) return;
    // Only a back pointer that still names this area is cleared: a holder that went to another
    // area keeps its new owner, and one that outlives this area does not point at freed memory.
    if (holder->OwnerArea() == this) holder->SetOwnerArea(nullptr);
    // A holder that somebody else took in is theirs now.
    if (holder->NoOwners()) delete holder;
}

void TAreaElement::SetHoles(TElement* value)
{
    auto* holder = dynamic_cast<THolesEntity*>(value);
    // The holder already in place must return early, since DropHolder would delete it when nobody
    // else owns it.
    if (!holder || holder == Holes()) return;
    DropHolder();
    m_holes = ElementHandle(holder);
    holder->SetOwnerArea(this);
}

void TAreaElement::AddHole(TAreaElement* hole)
{
    if (!hole || hole == this) return;
    THolesEntity* holder = Holes();
    if (!holder) {
        holder = new THolesEntity();
        holder->SetOwnerArea(this);
        m_holes = ElementHandle(holder);
    }
    // The holder's rectangle grows by the hole's, so the hole needs its rectangle calculated
    // before it comes here.
    holder->AddAndUpdateRect(hole);
    hole->SetIsHole(true);
}

TAreaElement* TAreaElement::HoleOwnerArea() const
{
    if (!m_isHole) return nullptr;
    auto* holder = dynamic_cast<THolesEntity*>(FindOwnerClass(&THolesEntity::StaticClass()));
    return holder ? holder->OwnerArea() : nullptr;
}

TAreaElement* TAreaElement::GetHoleByXY(double x, double y)
{
    THolesEntity* holes = Holes();
    if (!holes) return nullptr;
    for (int i = 0; i < holes->Count(); ++i) {
        auto* hole = dynamic_cast<TAreaElement*>(holes->Get(i));
        // The rectangle test is the cheap filter; the ring test then decides strictly, so (4, 5)
        // on the edge of a 4..6 square hole is not in the hole.
        if (hole && hole->PointIsInside(x, y) && hole->XYIsInsideNoHoles(x, y)) return hole;
    }
    return nullptr;
}

double TAreaElement::RealWholeArea() { return TPolyElement::Area(); }

double TAreaElement::RealArea()
{
    // The holes are taken from the outer ring's magnitude and the ring's
    // sign is applied once, so that the value does not depend on the
    // direction in which the ring was entered.
    const double whole = RealWholeArea();
    double holes = 0;
    if (THolesEntity* holder = Holes())
        for (int i = 0; i < holder->Count(); ++i)
            if (auto* hole = dynamic_cast<TAreaElement*>(holder->Get(i)))
                holes += std::abs(hole->RealWholeArea());
    // With an outer ring of -100 and a hole of 4 the net is 96 and the result -96; subtracting
    // from the signed value would give -104.
    const double net = std::abs(whole) - holes;
    return whole < 0 ? -net : net;
}

double TAreaElement::WholeArea()
{
    m_savedArea = std::abs(RealWholeArea());
    return m_savedArea;
}

double TAreaElement::Area()
{
    // WholeArea stores the gross figure as it runs, so after a square of 100 with a hole of 4
    // gives 96 here, SavedArea reads 100. Each hole's own SavedArea is refreshed the same way.
    double area = WholeArea();
    if (THolesEntity* holder = Holes())
        for (int i = 0; i < holder->Count(); ++i)
            if (auto* hole = dynamic_cast<TAreaElement*>(holder->Get(i))) area -= std::abs(hole->WholeArea());
    return area;
}

void TAreaElement::SetSwapBorder(bool)
{
    const std::span<const TDoubleCoord> ring = CoordsView();
    // The ring is copied out first because the view looks into the vertices that SetCoords is
    // about to replace. The holes keep their direction.
    std::vector<TDoubleCoord> reversed(ring.rbegin(), ring.rend());
    SetCoords(std::move(reversed));
}

bool TAreaElement::XYIsInsideNoHoles(double x, double y)
{
    return CoordIsInsideRing(CoordsView(), TDoubleCoord {x, y});
}

bool TAreaElement::XYIsInside(double x, double y) { return XYIsInsideNoHoles(x, y) && !GetHoleByXY(x, y); }

bool TAreaElement::IsHitByXY(double x, double y, double tolerance)
{
    // With tolerance 1 the point (0.5, 5) in a 0..10 square fails, since the tolerance square
    // reaches x = -0.5.
    return RegionIsInside(x - tolerance, y - tolerance, x + tolerance, y + tolerance) && XYIsInside(x, y);
}

void TAreaElement::ResetIDs()
{
    TPolyElement::ResetIDs();
    THolesEntity* holder = Holes();
    if (!holder) return;
    holder->ResetIDs();
    // Set last, so that the marker replaces whatever number the renumbering gave the holder.
    holder->ID = -2;
}

void TAreaElement::Save(TValueWriter& writer)
{
    TPolyElement::Save(writer);
    // The older format has no element-valued properties: the rings of the
    // holes follow the area's own data, one list of X, Y pairs per hole.
    writer.WriteListBegin();
    if (THolesEntity* holder = Holes())
        for (int i = 0; i < holder->Count(); ++i)
            if (auto* hole = dynamic_cast<TAreaElement*>(holder->Get(i))) {
                writer.WriteListBegin();
                for (const TDoubleCoord& c : hole->CoordsView()) {
                    writer.WriteFloat(c.X);
                    writer.WriteFloat(c.Y);
                }
                writer.WriteListEnd();
            }
    writer.WriteListEnd();
}

void TAreaElement::Load(TValueReader& reader, TEntity* index)
{
    TPolyElement::Load(reader, index);
    // Files written before the holes travelled in this format end the
    // area's data here: the next value is the next record's class name.
    if (reader.NextValue() != vaList) return;
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        std::vector<TDoubleCoord> ring;
        reader.ReadListBegin();
        while (!reader.EndOfList()) {
            const double x = reader.ReadFloat();
            ring.push_back({x, reader.ReadFloat()});
        }
        reader.ReadListEnd();
        auto* hole = new TAreaElement();
        hole->SetCoords(std::move(ring));
        // AddHole grows the holder by this rectangle and GetHoleByXY filters with it, so it has to
        // be right first. AddHole also sets the hole flag, which this format does not carry.
        hole->RecalculateRect();
        AddHole(hole);
    }
    reader.ReadListEnd();
}
