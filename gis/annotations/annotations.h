#pragma once
// Geometry annotations: map labels whose text is read, at every use, from a
// property of the map object they annotate. A label is anchored to
// geometries of that object (its geometry children, which belong to their
// layers too); leader lines (abscissas) join the label to its anchors, and
// an anchor taken away leaves a lost-anchor mark where it was, so that
// batch tools can anchor the label again. Labels sit in an annotation
// collection that names the class of the annotated objects and the
// property that gives the text.
#include "gis/geometry/collections.h"

class TGeometry;

// A layer of labels: which class of map object they annotate and which
// property gives their text.
class TGeometryAnnotationCollection : public TGeometryElementCollection {
    KAVRA_CLASS(TGeometryAnnotationCollection, TGeometryElementCollection)
public:
    static void DescribeClass(TClassBuilder<TGeometryAnnotationCollection>& b);

    // The name is kept as given; the class is looked up in the script class
    // registry, Error 1 when none is registered under it (0 otherwise).
    const QString& ElementClassName() const { return m_elementClassName; }
    void SetElementClassName(const QString& name);
    // The registered class of that name; none while no class is found.
    TElementClass ElementClass() const { return m_elementClass; }

    qint32 Style = 0;  // default text style of the labels (Styly.txt)
    QString PropertyName;
    qint32 Error = 0;
    // The labels hang on the annotated element itself (their first child)
    // instead of on geometries.
    bool NoGeometry = false;
    // Anchors count as one object when their texts are equal.
    bool ByText = false;
    QString AltPropertyName;
    // The property is read from the geometry, not from its map object.
    bool GProperty = false;

private:
    QString m_elementClassName;
    TElementClass m_elementClass = nullptr;
};

// The base of the annotation kinds.
class TGeometryAnnotation : public TRectEntity {
    KAVRA_CLASS(TGeometryAnnotation, TRectEntity)
};

// A text label at its reference point (X, Y). Children, in order: anchor
// geometries, each optionally preceded by its abscissa, lost anchors, and
// at most one linked label.
class TGeometryTextAnnotation : public TGeometryAnnotation {
    KAVRA_CLASS(TGeometryTextAnnotation, TGeometryAnnotation)
public:
    static void DescribeClass(TClassBuilder<TGeometryTextAnnotation>& b);
    // Tearing the children down makes no lost anchors and frees none of
    // them through CanFreeElement.
    ~TGeometryTextAnnotation() override;

    // The first owner that is an annotation collection; none without one.
    TGeometryAnnotationCollection* GACollection() const;
    // The element the text is read from: none without a collection. With
    // the collection's NoGeometry the label's first child; otherwise its
    // first geometry child, or (unless GProperty) the first owner of that
    // geometry of the collection's class.
    TElement* TextElement();
    // The source's property PropertyName (AltPropertyName with AltText) as
    // text; empty without a collection or source, "???" when that property
    // name is empty.
    QString Text();
    // The source's property of that name as text; empty without a source.
    QString GetSomePropertyString(const QString& someProperty);
    // Every character of the text is a digit 0 to 9 (an empty text too).
    bool IsNumber();
    bool IsUpperCase();
    // An owner is a text label / a child is one.
    bool Linked() const;
    bool HasLink();
    // Takes the link apart: out of the owning label when linked, else the
    // linked child out of this one.
    void UnLink();
    // True takes every anchor away (each leaving its lost anchor).
    void SetAnchor(bool value);
    bool ByText() const;
    // More than one geometry child.
    bool Multi();
    // The anchors belong to more than one annotated object (with ByText:
    // their texts differ, ignoring letter case).
    bool MishMash();

    // An anchor geometry that is taken away leaves a lost anchor where it
    // was (unless NoAnchor) and frees the abscissa just before it.
    void RemoveElement(TElement* element) override;
    // A geometry child may go while the label is not being destroyed.
    bool CanFreeElement(TElement* element) override;

    bool Visible = false;
    qint32 Style = 0;  // below 1: the collection's
    bool NoFous = false;
    bool NoAnchor = false;
    double Angle = 0;
    bool Destroying = false;
    bool AltText = false;
    bool Underline = false;

private:
    TGeometry* FirstGeometry();
};

// A leader line from (X1, Y1) at the label to (X2, Y2) at the anchor.
class TAnnotationAbscissa : public TRectEntity {
    KAVRA_CLASS(TAnnotationAbscissa, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TAnnotationAbscissa>& b);
    // Widens the rectangle by both end points.
    void Update() override;

    double Y1 = 0;
    double Y2 = 0;
    double X1 = 0;
    double X2 = 0;
};

// Where an anchor was; with Fous the label had a leader line and (X, Y) is
// its label-side end.
class TAnnotationLostAnchor : public TOwnerElement {
    KAVRA_CLASS(TAnnotationLostAnchor, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TAnnotationLostAnchor>& b);
    double X = 0;
    double Y = 0;
    bool Fous = false;
};
