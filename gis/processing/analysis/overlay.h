#pragma once
// The overlay of two area layers (or of one with itself): the plane cut
// into the smallest pieces the boundaries of both make, each piece with the
// area of each layer that covers it. The pieces read the covering elements'
// properties through prefixed names: "A1_" and "A2_" the element of layer 1
// or 2, "G1_" and "G2_" that element's geometry part under the piece.
#include "core/tools/tool.h"
#include "gis/geometry/geoelement.h"

class TAreaString;
class TPolyLineString;
class TRectEntityQTree;

// One piece of an overlay.
class TOverlayGeometryElement : public TGeometryElement {
    KAVRA_CLASS(TOverlayGeometryElement, TGeometryElement)
public:
    static void DescribeClass(TClassBuilder<TOverlayGeometryElement>& b);
    bool HasPropertyByName(const QString& name) override;
    QString GetPropertyStringByName(const QString& name) override;
    // Always the piece's own property: prefixed names are not routed.
    void SetPropertyStringByName(const QString& name, const QString& value) override;
    // Splits a name into its prefix ("A1_", "A2_", "G1_", "G2_", or empty)
    // and the rest.
    static void GetClearPropertyName(const QString& name, QString& prefix, QString& rest);

    // The covering elements, held as the piece's children (an element of a
    // layer stays in its layer when the piece lets go of it).
    TElement* A1() const { return ElementFromHandle(m_a1); }
    void SetA1(TElement* e) { Exchange(m_a1, e); }
    TElement* A2() const { return ElementFromHandle(m_a2); }
    void SetA2(TElement* e) { Exchange(m_a2, e); }
    qint32 IsA1() const { return A1() ? 1 : 0; }
    qint32 IsA2() const { return A2() ? 1 : 0; }
    bool IsEmpty() const { return !A1() && !A2(); }
    bool IsFull() const { return A1() && A2(); }
    double Area() const;
    double FixedArea() const;
    qint32 FixedAreaIndex() const;

private:
    void Exchange(quint32& handle, TElement* e);
    // The object a prefixed name addresses: none when it is missing.
    TElement* Routed(const QString& prefix);

    quint32 m_a1 = 0;
    quint32 m_a2 = 0;
};

// Builds the overlay into Output, a new collection "OVERLAY".
class TCreateOverlayAreas : public TTool {
    KAVRA_CLASS(TCreateOverlayAreas, TTool)
public:
    static void DescribeClass(TClassBuilder<TCreateOverlayAreas>& b);
    void DoIt() override;
    TEntity* A1_Areas() const;
    void SetA1_Areas(TEntity* e);
    TEntity* A2_Areas() const;
    void SetA2_Areas(TEntity* e);
    TEntity* A1_Lines() const;
    void SetA1_Lines(TEntity* e);
    TEntity* A2_Lines() const;
    void SetA2_Lines(TEntity* e);
    // The merged, cleaned boundary lines; made on first read as the tool's
    // child.
    TPolyLineString* Lines();
    // The pieces, held as the tool's child.
    TAreaString* Areas() const;
    void SetAreas(TAreaString* areas);
    TRectEntityQTree* A1QT() const;
    void SetA1QT(TRectEntityQTree* tree);
    TRectEntityQTree* A2QT() const;
    void SetA2QT(TRectEntityQTree* tree);

    bool OneLayer = false;
    bool CreateEmpty = false;
    QString Comment;

private:
    void SetChild(quint32& handle, TElement* e);

    quint32 m_a1Areas = 0;
    quint32 m_a2Areas = 0;
    quint32 m_a1Lines = 0;
    quint32 m_a2Lines = 0;
    quint32 m_lines = 0;
    quint32 m_areas = 0;
    quint32 m_a1qt = 0;
    quint32 m_a2qt = 0;
};
