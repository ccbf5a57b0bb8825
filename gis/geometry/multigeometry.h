#pragma once
// Shapes made of other shapes: a multi-line (one line of several polyline
// parts), a polyline-area (an area whose border is a chain of polylines
// shared with the neighbouring areas) and a multi-area (one map object of
// several areas). The parts are the shape's children and stay shared with
// the rest of the model; each part of a chain carries a direction flag
// (lineorigins.h). The vertices of a chain are read along the chain: every
// part gives all its vertices but the last in its direction of travel, so
// that a closed chain reads as a ring without a repeated vertex.
#include "gis/geometry/area.h"
#include "gis/geometry/lineorigins.h"

// The flags and the vertex view that the two chain shapes share; the shape
// owns one and hands it its own children.
class TPolyLineChain {
public:
    bool GetOrigin(int index) const { return m_origins.Get(index); }
    void SetOrigin(int index, bool fromBegin) { m_origins.Set(index, fromBegin); }
    TLineOrigins& Origins() { return m_origins; }
    const TLineOrigins& Origins() const { return m_origins; }

    // The polyline parts of a shape; other children are skipped.
    static TPolyLineElement* Part(TEntity* shape, int index);
    static int VertexCount(TEntity* shape);
    // The vertex along the chain as an element (none outside).
    T2DCoordinate* VertexElement(TEntity* shape, int index) const;
    // Every vertex along the chain; valid until the next call.
    std::span<const TDoubleCoord> View(TEntity* shape) const;
    bool HasLine(TEntity* shape, TPolyLineElement* poly, bool fromBegin) const;
    // A part at index k was cut: the new piece goes before it when the
    // chain meets the first half first (flag set), after it otherwise, with
    // the part's flag (turned when the part's Angle is not 0).
    void InsertPiece(TPolyElement* shape, TKavraMessage* message);
    // The parts in the other order, each with its flag turned.
    void Reverse(TPolyElement* shape);

private:
    TLineOrigins m_origins;
    mutable std::vector<TDoubleCoord> m_view;
};

class TMultiPolyLineElement : public TPolyLineElement {
    KAVRA_CLASS(TMultiPolyLineElement, TPolyLineElement)
public:
    static void DescribeClass(TClassBuilder<TMultiPolyLineElement>& b);

    bool GetOrigin(int index) const { return m_chain.GetOrigin(index); }
    void SetOrigin(int index, bool fromBegin) { m_chain.SetOrigin(index, fromBegin); }
    bool HasLine(TPolyLineElement* poly, bool fromBegin) { return m_chain.HasLine(this, poly, fromBegin); }
    QString LinesOriginesHex() const { return m_chain.Origins().Hex(); }
    void SetLinesOriginesHex(const QString& hex) { m_chain.Origins().SetHex(hex); }

    int CoordsCount() override;
    T2DCoordinate* GetCoordElement(int i) override;
    std::span<const TDoubleCoord> CoordsView() override;
    // The sum of the parts' lengths.
    double Length() override;
    // Covers the parts.
    void RecalculateRect() override;
    // Appends aPoly as the last part with the flag aBegin.
    void AddPolyLine(TPolyElement* aPoly, bool aBegin) override;
    bool IsHitByXY(double x, double y, double tolerance) override;
    // Some part's segment meets the region (the vertex view along the
    // chain leaves out the last part's end).
    bool IsOverRegionEx(double minX, double minY, double maxX, double maxY) override;
    TGeometry* GetSimpleGeometryByXY(double x, double y, double tolerance) override;
    void on_tm_DivideGeometry(TKavraMessage* message) override;
    void RemoveElement(TElement* element) override;
    // Old format: the flags follow the shape's record.
    void Save(TValueWriter& writer) override;
    void Load(TValueReader& reader, TEntity* index) override;

private:
    TPolyLineChain m_chain;
};

class TPolyLineAreaElement : public TAreaElement {
    KAVRA_CLASS(TPolyLineAreaElement, TAreaElement)
public:
    static void DescribeClass(TClassBuilder<TPolyLineAreaElement>& b);

    bool GetOrigin(int index) const { return m_chain.GetOrigin(index); }
    void SetOrigin(int index, bool fromBegin) { m_chain.SetOrigin(index, fromBegin); }
    bool HasLine(TPolyLineElement* poly, bool fromBegin) { return m_chain.HasLine(this, poly, fromBegin); }
    QString LinesOriginesHex() const { return m_chain.Origins().Hex(); }
    void SetLinesOriginesHex(const QString& hex) { m_chain.Origins().SetHex(hex); }

    // A plain area with copies of the chain's vertices (the first part's
    // all, every later part's but its first; a closed chain repeats its
    // first vertex at the end), this shape's rectangle and reference point.
    TAreaElement* CreateAreaElementNoHole();
    // The same with the fixed area values and every hole as a plain area.
    // The caller owns the result.
    TAreaElement* CreateAreaElement();

    int CoordsCount() override;
    T2DCoordinate* GetCoordElement(int i) override;
    std::span<const TDoubleCoord> CoordsView() override;
    void AddPolyLine(TPolyElement* aPoly, bool aBegin) override;
    void SetSwapBorder(bool) override;
    void on_tm_DivideGeometry(TKavraMessage* message) override;
    void RemoveElement(TElement* element) override;
    void Save(TValueWriter& writer) override;
    void Load(TValueReader& reader, TEntity* index) override;

private:
    TPolyLineChain m_chain;
};

class TMultiAreaElement : public TAreaElement {
    KAVRA_CLASS(TMultiAreaElement, TAreaElement)
public:
    TAreaElement* GetAreaElement(int index);
    // Covers the parts (a multi-area has no vertices of its own).
    void RecalculateRect() override;

    // The sums of the parts.
    double Area() override;
    double GetFixedArea() override;
    // The first part's (0 without parts).
    quint8 GetFixedAreaIndex() override;
    bool GetSameFAI() override;
    // A multi-area's parts keep their rings as they are.
    void SetSwapBorder(bool) override { }
    // Inside some part.
    bool XYIsInsideNoHoles(double x, double y) override;
    bool XYIsInside(double x, double y) override;
    bool IsHitByXY(double x, double y, double tolerance) override;
    TGeometry* GetSimpleGeometryByXY(double x, double y, double tolerance) override;
};
