#pragma once
// Finding geometry under a map position. The pick-up walkers walk an
// element tree and stop at the first shape of their kind that a model
// point hits within a tolerance; the snap tool moves a model point onto the
// nearest vertex, or else the nearest segment point, of the lines one or
// two quadtrees hold within a square around it. The editors run the snap
// tool on every mouse move while snapping is on, the selectors and the
// area editors the walkers on a click.
#include "core/tools/recursor.h"
#include "core/tools/tool.h"

#include <memory>

class TGeometry;
class TPolyLineElement;
class TQuickEntity;
class TQTreeWalker;
class TRectEntityQTree;

// The base walker: enters every entity (a shape's vertices are no children
// to walk) and processes nothing; the descendants say which shapes they
// test. Once something is found no further element is entered or tested.
class TPickUpGeometry : public TRecursor {
    KAVRA_CLASS(TPickUpGeometry, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TPickUpGeometry>& b);
    // Clears the finding, then walks Input.
    void DoIt() override;
    void GoInside(TElement* element) override;
    bool QGoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    // A shape not found yet: its hit test decides, and a hit becomes
    // Output.
    void Process(TElement* element) override;

    TGeometry* MultiElement() const;
    void SetMultiElement(TGeometry* g);

    bool Found = false;
    double X = 0;
    double Y = 0;
    double Tolerance = 0;
    bool Multi = false;

protected:
    quint32 m_multi = 0;
};

// Points: enters what may hold points, not lines, areas and their strings.
class TPickUpPointElement : public TPickUpGeometry {
    KAVRA_CLASS(TPickUpPointElement, TPickUpGeometry)
public:
    bool QGoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
};

// Lines: enters what may hold lines, not areas and points' strings.
class TPickUpPolyLineElement : public TPickUpGeometry {
    KAVRA_CLASS(TPickUpPolyLineElement, TPickUpGeometry)
public:
    bool QGoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
};

// Areas: a multi-area is tested part by part, and the part hit is the
// finding, with the multi-area as MultiElement.
class TPickUpAreaElement : public TPickUpGeometry {
    KAVRA_CLASS(TPickUpAreaElement, TPickUpGeometry)
public:
    bool QGoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    void Process(TElement* element) override;
};

// Map objects: any one, or only those of exactly the class named.
class TPickUpGeometryElement : public TPickUpGeometry {
    KAVRA_CLASS(TPickUpGeometryElement, TPickUpGeometry)
public:
    static void DescribeClass(TClassBuilder<TPickUpGeometryElement>& b);
    bool QGoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    void Process(TElement* element) override;

    // The class's name, empty for none; a name the registry does not know
    // gives none.
    QString ElementClassName() const;
    void SetElementClassName(const QString& name);
    TElementClass ElementClass = nullptr;
};

class TSnapTool : public TTool {
    KAVRA_CLASS(TSnapTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TSnapTool>& b);

    double SnapDistance = 0;  // half side of the search square, the largest snap
    bool Snapped = false;
    double X = 0;
    double Y = 0;
    double SnapX = 0;
    double SnapY = 0;
    qint32 SnapStatus = 0;  // 0 none, 1 a vertex, 2 a segment

protected:
    double FLastDistance = 0;
};

class TPointLineSnapTool : public TSnapTool {
    KAVRA_CLASS(TPointLineSnapTool, TSnapTool)
public:
    ~TPointLineSnapTool() override;
    static void DescribeClass(TClassBuilder<TPointLineSnapTool>& b);

    // The snap: see the steps below. Output is the line snapped to.
    void DoIt() override;
    // The lines of both quadtrees over the search square, each once.
    void FindLinesInFrame();
    // The far end of the ray (Xa, Ya).
    void PrepareSnapInAngle();
    void TrySnapToLinePoint();
    void TrySnapToLineBody();

    // Not owned; a tree freed elsewhere reads as none.
    TRectEntityQTree* FrameQT() const;
    void SetFrameQT(TRectEntityQTree* tree);
    TRectEntityQTree* SnapQT() const;
    void SetSnapQT(TRectEntityQTree* tree);
    TElement* TabuElement() const;
    void SetTabuElement(TElement* e);
    // The candidates of the last search (not their owner), made when first
    // asked for.
    TQuickEntity* SnapLines();
    TQTreeWalker* QTWalker();

    bool SnapInAngle = false;
    double Angle = 0;
    double AngleTolerance = 0;
    double Xa = 0;
    double Ya = 0;
    bool SnapToPoint = false;  // kept for the scripts; the snap does not read it
    bool SnapToLine = false;
    bool SnapToLinePoint = false;
    bool SnapToLineBody = false;
    qint32 SnapIndex = -1;
    bool NotEnds = false;
    bool WasEnd = false;

private:
    double FLastAngle = 0;
    quint32 m_frameQT = 0;
    quint32 m_snapQT = 0;
    quint32 m_tabu = 0;
    TQuickEntity* m_snapLines = nullptr;
    std::unique_ptr<TQTreeWalker> m_walker;
};
