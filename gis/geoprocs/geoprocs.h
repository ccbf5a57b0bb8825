#pragma once
// The procedures of the script language for plane geometry: the distance
// and direction of two points, hit tests of map objects and shapes, the
// direction of a line at a point, reversing a line and the plain area of an
// area built from lines. Each is a tool the line interpreter creates by
// class name for one call: Input is the element the call applies to, the
// positional arguments go to the properties NumberToPropertyName gives,
// DoIt runs, Output (and Result for a result tool) is the call's value.
// None raises an error of its own: a wrong kind of Input gives "0",
// "false" or no Output.
#include "core/tools/tool.h"

class TPolyLineElement;

// The line a procedure works on: the shape of a map object when that is a
// polyline, or Input itself when it is one; none otherwise.
TPolyLineElement* LineOfInput(TElement* input);

// The direction of the line at (x, y), as TLineAngleAtXY gives it: the
// direction angle of the first segment whose perpendicular foot from the
// point lies on it closer than the tolerance (at least 0.001), plus π/2,
// not reduced (so between π/2 and 5π/2); 0 when no segment is hit.
double LineAngleAtXY(TPolyLineElement* line, double x, double y, double tolerance);

// Reverses the line's course and keeps the course of every chain the line
// is a part of (the border of an area built from lines, a multi-line): each
// such owner's direction flag of the line is turned. A multi-line itself
// turns the order of its parts and each part's flag. The label point and
// angle are computed anew.
void SwapLineDirection(TPolyLineElement* line);

// The Euclidean distance from (X1, Y1) to (X2, Y2).
class TDistance : public TResultTool {
    KAVRA_CLASS(TDistance, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TDistance>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// The direction from (X1, Y1) to (X2, Y2) in radians, from the X axis
// towards the Y axis, between -π/2 and 3π/2 (π/2 for the same point).
class T_Angle : public TDistance {
    KAVRA_CLASS(T_Angle, TDistance)
public:
    void DoIt() override;
};

// "true" when Input, a map object or a shape, is hit at (X, Y) within
// Tolerance, otherwise "false".
class TIsHitByXY : public TResultTool {
    KAVRA_CLASS(TIsHitByXY, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TIsHitByXY>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    double X = 0, Y = 0, Tolerance = 0;
};

// Output: the simple shape of the map object Input hit at (X, Y) within
// Tolerance (the part hit of a shape made of parts); none otherwise.
class TGetSimpleGeometryByXY : public TTool {
    KAVRA_CLASS(TGetSimpleGeometryByXY, TTool)
public:
    static void DescribeClass(TClassBuilder<TGetSimpleGeometryByXY>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    double X = 0, Y = 0, Tolerance = 0;
};

// The direction of the line of Input at (X, Y) (LineAngleAtXY); "0" when
// no segment is hit or Input holds no line.
class TLineAngleAtXY : public TResultTool {
    KAVRA_CLASS(TLineAngleAtXY, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TLineAngleAtXY>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    double X = 0, Y = 0, Tolerance = 0;
};

// Reverses the line of Input (SwapLineDirection): "1", or "0" when Input
// holds no line.
class TLineSwapDirection : public TResultTool {
    KAVRA_CLASS(TLineSwapDirection, TResultTool)
public:
    void DoIt() override;
};

// Output: a new plain area (with its holes) made from the area built from
// lines Input; none for any other Input. Nobody owns the new area.
class TGetAreaElement : public TTool {
    KAVRA_CLASS(TGetAreaElement, TTool)
public:
    void DoIt() override;
};

void RegisterGeometryProcedureClasses();
