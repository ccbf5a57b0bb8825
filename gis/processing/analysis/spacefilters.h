#pragma once
// The space filters: the elements of a layer that lie in the areas of
// another layer or over a rectangle, selected into a result entity that
// shares them with the layer; and the device that records what a renderer
// draws by moves and lines as polylines.
#include "core/tools/tool.h"
#include "gis/render/devices/device.h"

class TPolyLineElement;

// Selects the geometry elements of the input that relate to an area of
// Areas (or, with StrictlyInside, whose reference point lies in one).
class TSelectGeometryElementsByAreas : public TTool {
    KAVRA_CLASS(TSelectGeometryElementsByAreas, TTool)
public:
    static void DescribeClass(TClassBuilder<TSelectGeometryElementsByAreas>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    TEntity* Areas() const;
    void SetAreas(TEntity* e);
    // The output; a new owner entity becomes the output when there is none
    // (the caller owns it).
    TEntity* ResultElements();

    QString Comment;
    bool StrictlyInside = false;

private:
    quint32 m_areas = 0;
};

// Selects the rect entities of the input whose rectangle overlaps the
// rectangle MinX..MaxX, MinY..MaxY (that of RectElement when it is set); a
// rectangle of four zeros selects nothing.
class TSelectGeometryElementsByRect : public TTool {
    KAVRA_CLASS(TSelectGeometryElementsByRect, TTool)
public:
    static void DescribeClass(TClassBuilder<TSelectGeometryElementsByRect>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    TElement* RectElement() const { return ElementFromHandle(m_rectElement); }
    void SetRectElement(TElement* e) { m_rectElement = ElementHandle(e); }
    TEntity* ResultElements();

    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
    QString Comment;

private:
    quint32 m_rectElement = 0;
};

// Records every stroke drawn by MoveTo and LineTo as a polyline in Lines;
// every other drawing goes on to the wrapped device unrecorded.
class TPolyLine_Device : public TDevice_Device {
    KAVRA_CLASS(TPolyLine_Device, TDevice_Device)
public:
    static void DescribeClass(TClassBuilder<TPolyLine_Device>& b);
    // The entity of the strokes, held as the device's child; the previous
    // one is let go of (freed unless another entity holds it).
    TEntity* Lines() const;
    void SetLines(TEntity* e);
    TPolyLineElement* ActiveLine() const;

    void LineTo(double x, double y) override;
    void MoveTo(double x, double y) override;
    // Forgets the active stroke without finishing it.
    void Reset() override;
    // Finishes the active stroke and updates the rectangle of Lines.
    void Close() override;
    // A stroke of two vertices or more gets its rectangle and label; a
    // shorter one is freed.
    void FinishLine();

private:
    quint32 m_lines = 0;
    quint32 m_active = 0;
};
