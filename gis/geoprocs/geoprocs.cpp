/*
 * Lets scripts measure, hit-test and reverse plane geometry. A call sets a procedure's properties,
 * by name or by position through NumberToPropertyName; DoIt then reads them, in most classes
 * together with Input, and leaves text in Result or an element in Output. The line procedures
 * first resolve Input with LineOfInput and hand the line to a free function that needs no
 * procedure object. Reversing works in place and reaches beyond the line itself: the direction
 * flags in the chains that own it are turned too.
 */
#include "gis/geoprocs/geoprocs.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/planegeo.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr const char* kUnit = "GeoProcs";

QString nameAt(int number, std::initializer_list<const char*> names)
{
    // Positions count from 0, so with X, Y, Tolerance the number 2 gives Tolerance and 3 gives an
    // empty name.
    if (number < 0 || number >= int(names.size())) return QString();
    return QString::fromLatin1(names.begin()[number]);
}

// The three properties X, Y and Tolerance of the hit procedures.
template <class T> void describeXYTolerance(TClassBuilder<T>& b)
{
    // T needs no common base, only double members called X, Y and Tolerance.
    b.prop(
        "X", [](T* t) { return t->X; }, [](T* t, double v) { t->X = v; });
    b.prop(
        "Y", [](T* t) { return t->Y; }, [](T* t, double v) { t->Y = v; });
    b.prop(
        "Tolerance", [](T* t) { return t->Tolerance; }, [](T* t, double v) { t->Tolerance = v; });
}

QString xyToleranceName(int number) { return nameAt(number, {"X", "Y", "Tolerance"}); }

// Turns the direction flag of the part at index of a chain shape.
template <class Chain> void turnFlag(Chain* chain, int index)
{
    // IndexOf answers a negative index for an element that is not listed; nothing is turned then.
    if (index >= 0) chain->SetOrigin(index, !chain->GetOrigin(index));
}

// The parts of a multi-line in the other order, each with its flag turned,
// so that the multi-line runs its course backwards.
void reverseChain(TMultiPolyLineElement* multi)
{
    const int n = multi->Count();
    // The flags are copied before any part moves, so the result does not depend on whether an
    // exchange carries a flag along. The max keeps a negative count from becoming a huge size.
    std::vector<bool> flags(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) flags[size_t(i)] = multi->GetOrigin(i);
    for (int i = 0, j = n - 1; i < j; ++i, --j) multi->ExchangeElementsIndex(i, j);
    // Place i receives the part that stood at n - 1 - i, hence that part's old flag, inverted.
    // Flags (true, false, false) become (true, true, false).
    for (int i = 0; i < n; ++i) multi->SetOrigin(i, !flags[size_t(n - 1 - i)]);
}

// The vertices of a plain line in the other order. Vertex elements (a line
// some code addressed vertex by vertex) keep their identity and class:
// they change places among themselves, the line's other children stay.
void reverseVertices(TPolyLineElement* line)
{
    if (line->IsCompact()) {
        const std::span<const TDoubleCoord> v = line->CoordsView();
        // The reversed copy is complete before SetCoords runs, so the view is not read while the
        // line is being rewritten.
        line->SetCoords(std::vector<TDoubleCoord>(v.rbegin(), v.rend()));
        return;
    }
    std::vector<int> at;
    for (int i = 0; i < line->Count(); ++i)
        if (dynamic_cast<TCoordinate*>(line->Get(i))) at.push_back(i);
    // Here j is one past the right-hand partner, which lets an empty list end the loop without
    // unsigned underflow. With vertices at children 0, 2 and 3, children 0 and 3 change places and
    // 2 stays.
    for (size_t i = 0, j = at.size(); i + 1 < j; ++i, --j) line->ExchangeElementsIndex(at[i], at[j - 1]);
}

}  // namespace

// ---- the computations ----

TPolyLineElement* LineOfInput(TElement* input)
{
    // A geometry element answers for its geometry alone: if that is not a line the result is null,
    // with no second try on the element itself. A null input also gives null.
    if (auto* element = dynamic_cast<TGeometryElement*>(input))
        return dynamic_cast<TPolyLineElement*>(element->GetGeometry());
    return dynamic_cast<TPolyLineElement*>(input);
}

double LineAngleAtXY(TPolyLineElement* line, double x, double y, double tolerance)
{
    if (!line) return 0;
    // The comparison below is strict, so a tolerance of 0 would miss even a point lying exactly on
    // the line.
    if (tolerance < 0.001) tolerance = 0.001;
    const std::span<const TDoubleCoord> v = line->CoordsView();
    // The first fitting segment in line order wins, not the nearest: with tolerance 0.5, a segment
    // 0.4 away hides a later one 0.1 away. The angle returned is the segment's own plus a quarter
    // turn, in radians.
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        bool onSegment = false;
        double fx = 0, fy = 0, distance = 0;
        GiveFootOfPerpendicular(onSegment, fx, fy, x, y, v[i].X, v[i].Y, v[i + 1].X, v[i + 1].Y, distance);
        if (onSegment && distance < tolerance)
            return AngleOfVector(v[i + 1].X - v[i].X, v[i + 1].Y - v[i].Y) + std::numbers::pi / 2;
    }
    // A miss gives the same 0 as a missing line, so callers cannot tell either from a true angle
    // of 0.
    return 0;
}

void SwapLineDirection(TPolyLineElement* line)
{
    if (!line) return;
    // The multi-line is tested first because it is a TPolyLineElement as well; its course lies in
    // its parts and their flags.
    if (auto* multi = dynamic_cast<TMultiPolyLineElement*>(line))
        reverseChain(multi);
    else
        reverseVertices(line);
    // The chains the line belongs to keep their course.
    for (int i = 0; i < line->GetOwnersCount(); ++i) {
        // An owning area or multi-line runs this line by its flag. With the line now reversed,
        // turning the flag cancels the change for that owner; other kinds of owner are left alone.
        TEntity* owner = line->GetOwnerEntity(i);
        if (auto* area = dynamic_cast<TPolyLineAreaElement*>(owner))
            turnFlag(area, area->IndexOf(line));
        else if (auto* multi = dynamic_cast<TMultiPolyLineElement*>(owner))
            turnFlag(multi, multi->IndexOf(line));
    }
    line->CalculateLabelProps();
}

// ---- the procedures ----

KAVRA_IMPLEMENT(TDistance, kUnit)
KAVRA_IMPLEMENT(T_Angle, kUnit)
KAVRA_IMPLEMENT(TIsHitByXY, kUnit)
KAVRA_IMPLEMENT(TGetSimpleGeometryByXY, kUnit)
KAVRA_IMPLEMENT(TLineAngleAtXY, kUnit)
KAVRA_IMPLEMENT(TLineSwapDirection, kUnit)
KAVRA_IMPLEMENT(TGetAreaElement, kUnit)

void TDistance::DescribeClass(TClassBuilder<TDistance>& b)
{
    b.prop(
        "X1", [](TDistance* t) { return t->X1; }, [](TDistance* t, double v) { t->X1 = v; });
    b.prop(
        "Y1", [](TDistance* t) { return t->Y1; }, [](TDistance* t, double v) { t->Y1 = v; });
    b.prop(
        "X2", [](TDistance* t) { return t->X2; }, [](TDistance* t, double v) { t->X2 = v; });
    b.prop(
        "Y2", [](TDistance* t) { return t->Y2; }, [](TDistance* t, double v) { t->Y2 = v; });
}

QString TDistance::NumberToPropertyName(int number) { return nameAt(number, {"X1", "Y1", "X2", "Y2"}); }

void TDistance::DoIt()
{
    double distance = 0, angle = 0;
    GiveDistanceAndAngle({X1, Y1}, {X2, Y2}, distance, angle);
    Result = FormatGeneralFloat(distance);
}

void T_Angle::DoIt()
{
    // Takes the same two points as TDistance and keeps the other half of the computed pair.
    double distance = 0, angle = 0;
    GiveDistanceAndAngle({X1, Y1}, {X2, Y2}, distance, angle);
    Result = FormatGeneralFloat(angle);
}

void TIsHitByXY::DescribeClass(TClassBuilder<TIsHitByXY>& b) { describeXYTolerance(b); }

QString TIsHitByXY::NumberToPropertyName(int number) { return xyToleranceName(number); }

void TIsHitByXY::DoIt()
{
    // Elements and bare geometries meet in TRectEntity, whose hit test serves both. Any other
    // Input, or none, answers "false".
    TRectEntity* shape = dynamic_cast<TGeometryElement*>(Input());
    if (!shape) shape = dynamic_cast<TGeometry*>(Input());
    Result = shape && shape->IsHitByXY(X, Y, Tolerance) ? QStringLiteral("true") : QStringLiteral("false");
}

void TGetSimpleGeometryByXY::DescribeClass(TClassBuilder<TGetSimpleGeometryByXY>& b)
{
    describeXYTolerance(b);
}

QString TGetSimpleGeometryByXY::NumberToPropertyName(int number) { return xyToleranceName(number); }

void TGetSimpleGeometryByXY::DoIt()
{
    // Output is cleared first, so an Input of another class leaves none rather than the result of
    // an earlier run.
    SetOutput(nullptr);
    if (auto* element = dynamic_cast<TGeometryElement*>(Input()))
        SetOutput(element->GetSimpleGeometryByXY(X, Y, Tolerance));
}

void TLineAngleAtXY::DescribeClass(TClassBuilder<TLineAngleAtXY>& b) { describeXYTolerance(b); }

QString TLineAngleAtXY::NumberToPropertyName(int number) { return xyToleranceName(number); }

void TLineAngleAtXY::DoIt()
{
    Result = FormatGeneralFloat(LineAngleAtXY(LineOfInput(Input()), X, Y, Tolerance));
}

void TLineSwapDirection::DoIt()
{
    // "0" stands unless a line was found and reversed; running the procedure twice restores the
    // original direction.
    Result = QStringLiteral("0");
    TPolyLineElement* line = LineOfInput(Input());
    if (!line) return;
    SwapLineDirection(line);
    Result = QStringLiteral("1");
}

void TGetAreaElement::DoIt()
{
    SetOutput(nullptr);
    if (auto* area = dynamic_cast<TPolyLineAreaElement*>(Input())) SetOutput(area->CreateAreaElement());
}

void RegisterGeometryProcedureClasses()
{
    // A procedure class added to this unit needs its own line here beside its KAVRA_IMPLEMENT.
    RegisterKavraClass<TDistance>();
    RegisterKavraClass<T_Angle>();
    RegisterKavraClass<TIsHitByXY>();
    RegisterKavraClass<TGetSimpleGeometryByXY>();
    RegisterKavraClass<TLineAngleAtXY>();
    RegisterKavraClass<TLineSwapDirection>();
    RegisterKavraClass<TGetAreaElement>();
}
