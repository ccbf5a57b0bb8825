#pragma once
// Set operations on two geometries as tools: the result geometry in
// Output, the outcome in Error (0 done, 1 parameters not valid, 2 a
// geometry missing, 3 geometries of different classes, 4 areas without a
// shared boundary line, 6 not available). Only the union of two adjacent
// polyline-bounded areas is carried out.
#include "core/tools/tool.h"

class TGeometry;

class TGeometryTool : public TTool {
    KAVRA_CLASS(TGeometryTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TGeometryTool>& b);
    // The result is held as the tool's child; a new one (or none) lets go
    // of the previous one, which is freed unless another entity holds it.
    void SetOutput(TElement* e) override;
    QString NumberToPropertyName(int number) override;
    // Error 1 here; each operation checks its own.
    virtual bool CHeckParameters();
    TGeometry* Geometry1() const;
    void SetGeometry1(TGeometry* g);
    TGeometry* Geometry2() const;
    void SetGeometry2(TGeometry* g);

private:
    quint32 m_geometry1 = 0;
    quint32 m_geometry2 = 0;
};

class TGeometryUnion : public TGeometryTool {
    KAVRA_CLASS(TGeometryUnion, TGeometryTool)
public:
    void DoIt() override;
    bool CHeckParameters() override;
    // Plain areas: not available (Error 6).
    void AreaUnion();
    // The area bounded by the lines of both areas that they do not share.
    void PolyLineAreaUnion();
};

class TGeometryDifference : public TGeometryTool {
    KAVRA_CLASS(TGeometryDifference, TGeometryTool)
public:
    void DoIt() override;
    bool CHeckParameters() override { return false; }
};

class TGeometryIntersection : public TGeometryTool {
    KAVRA_CLASS(TGeometryIntersection, TGeometryTool)
public:
    void DoIt() override;
    bool CHeckParameters() override { return false; }
};
