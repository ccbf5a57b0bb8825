/*
 * Runs set operations on two geometries that the tool refers to by handle, and keeps the result as
 * its own child. A run first clears the old result; the union then checks the operands and
 * branches on their exact class. For polyline-bounded areas it drops the boundary lines met twice,
 * has TAreasFromClearLines build areas from the rest and takes the one around the reference point
 * of the first operand. The other operations end with Error 6.
 */
#include "gis/processing/analysis/setops.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geomstrings.h"
#include "gis/geometry/multigeometry.h"
#include "gis/topology/areabuild.h"

#include <algorithm>
#include <memory>
#include <vector>

KAVRA_IMPLEMENT(TGeometryTool, "Analysis")
KAVRA_IMPLEMENT(TGeometryUnion, "Analysis")
KAVRA_IMPLEMENT(TGeometryDifference, "Analysis")
KAVRA_IMPLEMENT(TGeometryIntersection, "Analysis")

void TGeometryTool::DescribeClass(TClassBuilder<TGeometryTool>& b)
{
    b.prop("Geometry1", &TGeometryTool::Geometry1, &TGeometryTool::SetGeometry1);
    b.prop("Geometry2", &TGeometryTool::Geometry2, &TGeometryTool::SetGeometry2);
}

TGeometry* TGeometryTool::Geometry1() const
{
    // The handle is looked up at each call, so an operand freed in the meantime reads as null
    // instead of leaving a dangling pointer.
    return dynamic_cast<TGeometry*>(ElementFromHandle(m_geometry1));
}
void TGeometryTool::SetGeometry1(TGeometry* g) { m_geometry1 = ElementHandle(g); }
TGeometry* TGeometryTool::Geometry2() const
{
    return dynamic_cast<TGeometry*>(ElementFromHandle(m_geometry2));
}
void TGeometryTool::SetGeometry2(TGeometry* g) { m_geometry2 = ElementHandle(g); }

void TGeometryTool::SetOutput(TElement* e)
{
    TElement* old = Output();
    // Setting the same element again must stop here, or it would be freed below while still being
    // the output.
    if (old == e) return;
    TTool::SetOutput(e);
    // The base class already points to the new output, so the old one is freed only after nothing
    // in Output refers to it. One that is no longer a child is left alone.
    if (old && IndexOf(old) >= 0) FreeElement(old);
    if (e && IndexOf(e) < 0) AddElement(e);
}

QString TGeometryTool::NumberToPropertyName(int number)
{
    switch (number) {
    case 1:
        return QStringLiteral("Geometry1");
    case 2:
        return QStringLiteral("Geometry2");
    default:
        return QString();
    }
}

bool TGeometryTool::CHeckParameters()
{
    Error = 1;
    return false;
}

// ---------------------------------------------------------------- union

bool TGeometryUnion::CHeckParameters()
{
    TGeometry* g1 = Geometry1();
    TGeometry* g2 = Geometry2();
    if (!g1 || !g2) {
        Error = 2;
        return false;
    }
    const bool areas = dynamic_cast<TAreaElement*>(g1) && dynamic_cast<TAreaElement*>(g2);
    // Classes are compared by address, so only the exact class counts and a derived one is
    // refused. A line with an area gives 1, while a polyline area with a plain one passes this
    // test and gives 3 below.
    const TElementClass c1 = &g1->ClassType();
    if (!areas || (c1 != &TAreaElement::StaticClass() && c1 != &TPolyLineAreaElement::StaticClass())) {
        Error = 1;
        return false;
    }
    if (&g2->ClassType() != c1) {
        Error = 3;
        return false;
    }
    Error = 0;
    return true;
}

void TGeometryUnion::DoIt()
{
    // Done before the check, so a refused run leaves no result of an earlier run behind.
    SetOutput(nullptr);
    if (!CHeckParameters()) return;
    if (&Geometry1()->ClassType() == &TAreaElement::StaticClass())
        AreaUnion();
    else
        PolyLineAreaUnion();
}

void TGeometryUnion::AreaUnion()
{
    SetOutput(nullptr);
    Error = 6;
}

namespace {

// The boundary lines of an area: its own, then those of its holes.
std::vector<TPolyLineElement*> BoundaryLines(TAreaElement* area)
{
    // The pointers are borrowed from the areas, and a line met more than once is listed each time,
    // which the union counts on.
    std::vector<TPolyLineElement*> lines;
    auto own = [&lines](TAreaElement* a) {
        for (int i = 0; i < a->Count(); ++i)
            if (auto* l = dynamic_cast<TPolyLineElement*>(a->Get(i))) lines.push_back(l);
    };
    own(area);
    if (THolesEntity* holes = area->Holes())
        for (int i = 0; i < holes->Count(); ++i)
            if (auto* hole = dynamic_cast<TAreaElement*>(holes->Get(i))) own(hole);
    return lines;
}

}  // namespace

void TGeometryUnion::PolyLineAreaUnion()
{
    // The casts are unchecked and rely on CHeckParameters having passed.
    auto* a1 = static_cast<TAreaElement*>(Geometry1());
    auto* a2 = static_cast<TAreaElement*>(Geometry2());
    // Lines met once so far are in single and repeated ones in shared. With left bounded by L and
    // S and right by S and R, single ends as L and R, and shared as S. Lines are matched as
    // objects, so two lines with equal coordinates do not count as shared.
    std::vector<TPolyLineElement*> single;
    std::vector<TPolyLineElement*> shared;
    bool adjacent = false;
    auto collect = [&](TAreaElement* area, bool second) {
        for (TPolyLineElement* line : BoundaryLines(area)) {
            if (std::find(shared.begin(), shared.end(), line) != shared.end()) continue;
            auto it = std::find(single.begin(), single.end(), line);
            if (it == single.end()) {
                single.push_back(line);
                continue;
            }
            single.erase(it);
            shared.push_back(line);
            // A repeat within the first area also drops the line but does not make the areas
            // adjacent.
            if (second) adjacent = true;
        }
    };
    collect(a1, false);
    collect(a2, true);
    if (!adjacent) {
        Error = 4;
        return;
    }
    // The lines are lent to a scratch list: building the areas must not
    // take them from the areas they bound.
    std::unique_ptr<TPolyLineString> lines(new TPolyLineString());
    for (TPolyLineElement* line : single) lines->AddElement(line);
    lines->ResetAndUpdate();
    TAreasFromClearLines builder;
    builder.SetInput(lines.get());
    builder.DoIt();
    // The list is taken over before the builder is told to forget its output and input, so it
    // outlives the builder's hold on it.
    std::unique_ptr<TElement> built(builder.Output());
    builder.SetOutput(nullptr);
    builder.SetInput(nullptr);
    TPolyLineAreaElement* result = nullptr;
    if (auto* areas = dynamic_cast<TEntity*>(built.get())) {
        for (int i = 0; i < areas->Count() && !result; ++i) {
            auto* area = dynamic_cast<TPolyLineAreaElement*>(areas->Get(i));
            // The remaining lines may enclose more than one area, so the first one that contains
            // the reference point of the first operand is chosen.
            if (area && area->IsHitByXY(a1->AbsRefX(), a1->AbsRefY(), 0)) result = area;
        }
        // The result is the tool's now; the other built areas go with the
        // list.
        if (result) areas->RemoveElement(result);
    }
    while (lines->Count() > 0) lines->RemoveElementIndex(lines->Count() - 1);
    Error = 0;
    if (result) SetOutput(result);
}

// ---------------------------------------------------------------- not available

void TGeometryDifference::DoIt()
{
    // The operands are not looked at: any input, even none, ends with Error 6 and no output.
    SetOutput(nullptr);
    Error = 6;
}

void TGeometryIntersection::DoIt()
{
    SetOutput(nullptr);
    Error = 6;
}
