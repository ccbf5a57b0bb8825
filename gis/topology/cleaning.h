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

// Frees (TFree...) or only removes (TRemove...) every map object of the
// input that has no shape, from the last child to the first.
class TFreeNoGeometryElements : public TTool {
    KAVRA_CLASS(TFreeNoGeometryElements, TTool)
public:
    void DoIt() override;
};

class TRemoveNoGeometryElements : public TTool {
    KAVRA_CLASS(TRemoveNoGeometryElements, TTool)
public:
    void DoIt() override;
};

// Frees the lines of the input that are no lines: fewer than two vertices,
// two vertices at one point (1e-8 on each axis), or more of length 0, with
// their map objects; a map object without a shape goes too. Result and
// ErrorCount: the number freed.
class TClearNoValidLines : public TResultTool {
    KAVRA_CLASS(TClearNoValidLines, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TClearNoValidLines>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    qint32 ErrorCount = 0;
    bool WithoutPrompt = false;
};

// Of several line map objects of one layer that share one line, the first
// stays; an object listed twice in the layer is listed once.
class TFreeDuplicateGeometryLines : public TTool {
    KAVRA_CLASS(TFreeDuplicateGeometryLines, TTool)
public:
    static void DescribeClass(TClassBuilder<TFreeDuplicateGeometryLines>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    bool WithoutPrompt = false;
};

// Areas that lie in other areas of the layer: parts of a multi-area inside
// an earlier part are freed; an object whose shape lies in another one is
// freed when the properties named in Params read the same on both, else it
// is counted as an overlap the user has to resolve.
class TFreeDuplicateGeometryAreas : public TTool {
    KAVRA_CLASS(TFreeDuplicateGeometryAreas, TTool)
public:
    static void DescribeClass(TClassBuilder<TFreeDuplicateGeometryAreas>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    bool down = false;
    bool WithoutPrompt = false;
    QString Params;
};

// Points or texts nearer to one another than Tolerance (0 counts as 1): the
// later one is freed when the properties named in Params read the same on
// both, else counted as a duplicate the user has to resolve.
class TFreeDuplicateGeometryPoints : public TTool {
    KAVRA_CLASS(TFreeDuplicateGeometryPoints, TTool)
public:
    static void DescribeClass(TClassBuilder<TFreeDuplicateGeometryPoints>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    bool WithoutPrompt = false;
    QString Params;
    double Tolerance = 0;
};

// The lines that only separate faces of one reference area (two parts of
// one stand): the output, a new owner entity, lists every map object whose
// line borders two areas that find the same object of RefAreaClass in
// RefAreasLayer up their owners.
class TFindAreaPseudoBorders : public TTool {
    KAVRA_CLASS(TFindAreaPseudoBorders, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindAreaPseudoBorders>& b);
    void DoIt() override;
    QString RefAreaClassName() const { return m_refAreaClassName; }
    // Also sets RefAreaClass to the registered class of that name (none
    // when there is none).
    void SetRefAreaClassName(const QString& name);
    TElementClass RefAreaClass = nullptr;
    TEntity* RefAreasLayer() const;
    void SetRefAreasLayer(TEntity* e);

private:
    QString m_refAreaClassName;
    quint32 m_refAreasLayer = 0;
};

// The names of a comma text: items separated by commas or blanks, double
// quotes around an item that holds either ("" for a quote).
QStringList CommaTextItems(const QString& text);
