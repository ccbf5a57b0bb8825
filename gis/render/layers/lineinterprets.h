#pragma once
// Renderers of geometry drawn without symbols: lines as thin polylines
// (optionally with their vertices marked), the nodes of a line topology as
// triangles with their number of branches, and the highlight of a selected
// map object, drawn in XOR mode so that drawing it a second time on an
// image takes it away again.
//
// Every coordinate handed to the device is a model coordinate; a length of
// n device pixels is the device projection's model length of n.
#include "gis/render/interpret.h"

class TGeometry;

// Draws TPolyLineElement and its descendants: a solid line one pixel wide
// in Color through every vertex; with LinePoints a red square around each
// vertex, the first one half as large again so that the start is seen.
// Lines with fewer than two vertices are not drawn.
class TPolyLineElementInterpret : public TRectInterpret {
    KAVRA_CLASS(TPolyLineElementInterpret, TRectInterpret)
public:
    static void DescribeClass(TClassBuilder<TPolyLineElementInterpret>& b);

    qint32 Color() const { return m_color; }
    void SetColor(qint32 v) { m_color = v; }
    bool LinePoints() const { return m_linePoints; }
    void SetLinePoints(bool v) { m_linePoints = v; }

    bool IsItsClass(TElement* element) override;
    // A line whose rectangle meets the visible rectangle; false on any
    // failure.
    bool QProcessBefore(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    bool CanUniGoInside(TElement*) override { return false; }
    void Process(TElement* element) override;

private:
    qint32 m_color = 0;
    bool m_linePoints = false;
};

// Draws every TNode (no visibility test): a red triangle around the node,
// 5 device pixels from it, with the number of branches beside it.
class TNodeInterpret : public TRectInterpret {
    KAVRA_CLASS(TNodeInterpret, TRectInterpret)
public:
    bool IsItsClass(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    void Process(TElement* element) override;

protected:
    // The triangle in the colour with a pen 3 pixels wide, and the text at
    // its upper right corner in the font size given.
    void DrawNode(TElement* element, qint32 color, int fontSize, const QString& text);
};

// The node's name read as an integer picks the colour and a mark: 0 (or
// not a number) red, 3 magenta with " !", 2 green with " *", anything else
// green.
class TNodeInterpretEx : public TNodeInterpret {
    KAVRA_CLASS(TNodeInterpretEx, TNodeInterpret)
public:
    void Process(TElement* element) override;
};

// Draws the highlight of a selected line, area, point or text, given as a
// geometry or as a map object with one, in XOR mode: what it draws twice
// on an image leaves the image as it was. Color 0 becomes silver (C0C0C0)
// at the first drawing and stays so.
class TSelectedGeometryInterpret : public TRectInterpret {
    KAVRA_CLASS(TSelectedGeometryInterpret, TRectInterpret)
public:
    static void DescribeClass(TClassBuilder<TSelectedGeometryInterpret>& b);

    qint32 Color() const { return m_color; }
    void SetColor(qint32 v) { m_color = v; }
    // The model lengths of 4 and 6 device pixels, set at every Reset.
    double SmallMark() const { return m_small; }
    double BigMark() const { return m_big; }

    bool IsItsClass(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    // Only into an entity that is neither a map object with a geometry nor
    // a line or area itself.
    bool QGoInside(TElement* element) override;
    bool CanUniGoInside(TElement*) override { return false; }
    void Reset(TDevice* device) override;
    void Process(TElement* element) override;

    // The mark size of the program (device pixels); the big mark is 2 more.
    static constexpr int kMarkSize = 4;

private:
    // The geometry drawn for the element: itself, or a map object's; none
    // for anything else.
    static TGeometry* DrawnGeometry(TElement* element);
    // A square of half-side r at (x, y), 1 pixel wide, ending at (x, y).
    void Mark(TDevice* device, double x, double y, double r);
    void DrawLine(TDevice* device, TGeometry* line);
    void DrawArea(TDevice* device, TGeometry* area);
    void DrawPoint(TDevice* device, TGeometry* point);
    void DrawText(TDevice* device, TGeometry* text);

    qint32 m_color = 0;
    double m_small = 0;
    double m_big = 0;
};
