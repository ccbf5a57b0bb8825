#pragma once
// Small tools that scripts, the map tools and the geometry-processing tools
// create by class name: they index map objects in a quadtree, query such an
// index and clean layers. Their published properties are their script
// interface; positional script arguments map to properties by number.
#include "core/tools/tool.h"
#include "gis/index/qtree.h"

// Indexes the children of the input (rect entities with a valid rectangle)
// in the output, a rect-entity quadtree made when none is set. Children the
// tree cannot hold are reported: the index is then incomplete.
class TAddEntityToQTree : public TTool {
    KAVRA_CLASS(TAddEntityToQTree, TTool)
public:
    void DoIt() override;
    QString NumberToPropertyName(int) override { return QStringLiteral("Output"); }
};

// The first element at (X, Y) within Tolerance in a rect-entity quadtree:
// every leaf whose closed square holds the point is searched, so a point on
// a leaf's border is found on either side of it.
class TFindRectEntityInQTreeByXY : public TTool {
    KAVRA_CLASS(TFindRectEntityInQTreeByXY, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindRectEntityInQTreeByXY>& b);
    void DoIt() override;
    double X = 0;
    double Y = 0;
    double Tolerance = 0;
};

// Result "true" or "false": the input quadtree holds an element over the
// rectangle of REntity; without REntity the result stays as it was.
class TQTreeHasElementOverRectangle : public TResultTool {
    KAVRA_CLASS(TQTreeHasElementOverRectangle, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TQTreeHasElementOverRectangle>& b);
    void DoIt() override;
    QString NumberToPropertyName(int) override { return QStringLiteral("REntity"); }
    TRectEntity* REntity() const;
    // Any other element is stored as none.
    void SetREntity(TElement* e);

private:
    quint32 m_rentity = 0;
};

// The base of the layer checks: it only holds a layer.
class TGeometryCheckTool : public TTool {
    KAVRA_CLASS(TGeometryCheckTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TGeometryCheckTool>& b);
    TEntity* Layer() const;
    void SetLayer(TEntity* e);

private:
    quint32 m_layer = 0;
};
