#pragma once
// Shapes of map objects: the geometry base (identity, time stamp, label
// angle, processing index), points, texts and the vertex-based shapes.
//
// A vertex-based shape keeps its vertices in one array of plain values (the
// compact store). To scripts and to the model files every vertex is still a
// child element (a T2DCoordinate): when a vertex is addressed as an element
// (Get, GetCoordElement, the finders, path commands, the model writers) the
// shape turns every vertex into a child element and works on those until
// CompactVertices takes them back into the array (the model-file readers
// do that once a file is read). The value operations (Coord, SetCoord,
// AddXY, CoordsView, ...) work in either form; algorithms over many
// vertices use them and never the vertex elements.
#include "core/model/messages.h"
#include "gis/geometry/rectentity.h"

#include <memory>
#include <span>
#include <vector>

class TGeometry : public TRectEntity {
    KAVRA_CLASS(TGeometry, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TGeometry>& b);

    // A new identity: a GUID in braces, upper-case hexadecimal.
    void CreateUUID();
    const QString& UUID() const;
    void SetUUID(const QString& v);
    // Days since 30 December 1899, local time (NowAsDateTime).
    double TimeStamp() const { return m_identity ? m_identity->timeStamp : 0; }
    void SetTimeStamp(double v);
    QString TimeStampString() const;
    const QString& UID() const;
    void SetUID(const QString& v);
    // The processing mark kept in the ID: set while the ID is not -1.
    bool IsDone() const { return ID != -1; }
    void SetIsDone(bool v) { ID = v ? 0 : -1; }
    // Radians: the direction of the label or symbol.
    double Angle() const { return m_angle; }
    void SetAngle(double v) { m_angle = v; }
    qint32 GIndex() const { return m_gindex; }
    void SetGIndex(qint32 v) { m_gindex = v; }

    // Message tm_DivideGeometry: Sender the shape that was cut (it kept its
    // second part), Data the new piece. Nothing here.
    virtual void on_tm_DivideGeometry(TKavraMessage* message);
    // The shape hit at the point: this one here, the part hit for shapes
    // made of parts.
    virtual TGeometry* GetSimpleGeometryByXY(double x, double y, double tolerance);
    // False when a geometry child also belongs to the bigger geometry.
    bool IsIsolatedFrom(TElement* aBiggerGeometry);

    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    // Within the tolerance of the absolute reference point.
    bool IsHit(TCoordinate* coordEl, double tolerance) override;
    bool IsHitByXY(double x, double y, double tolerance) override;
    int GetSize() const override;

private:
    void SetNewUUID(bool v)
    {
        if (v) CreateUUID();
    }

    // The identity, made when a part of it is first written: the shapes of
    // a large layer often have none.
    struct TIdentity {
        QString uuid;
        QString uid;
        double timeStamp = 0;
    };
    TIdentity& Identity();
    std::unique_ptr<TIdentity> m_identity;
    double m_angle = 0;
    qint32 m_gindex = 0;
};

// A point: its rectangle is always the point itself.
class TPointElement : public TGeometry {
    KAVRA_CLASS(TPointElement, TGeometry)
public:
    void SetMinX(double v) override;
    void SetMinY(double v) override;
};

// A text: the rectangle is its box, the reference point and Angle place it.
class TTextElement : public TGeometry {
    KAVRA_CLASS(TTextElement, TGeometry)
public:
    static void DescribeClass(TClassBuilder<TTextElement>& b);
    const QString& Text() const { return m_text; }
    void SetText(const QString& v) { m_text = v; }
    // The closed box; the tolerance plays no part.
    bool IsHitByXY(double x, double y, double tolerance) override;

private:
    QString m_text;
};

class TPolyElement : public TGeometry {
    KAVRA_CLASS(TPolyElement, TGeometry)
public:
    static void DescribeClass(TClassBuilder<TPolyElement>& b);
    using TRectEntity::SetX;
    using TRectEntity::SetY;

    // ---- vertex values (either form); indices are 0-based.
    // The number of vertices (of children, as scripts count them).
    virtual int CoordsCount();
    // (0, 0) outside the vertices or for a child that is not a coordinate.
    TDoubleCoord Coord(int i) const;
    // Nothing outside the vertices. The rectangle is not updated.
    void SetCoord(int i, TDoubleCoord c);
    void AddXY(double x, double y);
    // Nothing when i is outside 0..CoordsCount.
    void InsertXY(int i, double x, double y);
    void DeleteCoord(int i);
    // Replaces every vertex (other children stay).
    void SetCoords(std::vector<TDoubleCoord> coords);
    // Every vertex in order; valid until the shape or its form changes.
    virtual std::span<const TDoubleCoord> CoordsView();
    double GetX(int i) const { return Coord(i).X; }
    double GetY(int i) const { return Coord(i).Y; }
    void SetX(int i, double x);
    void SetY(int i, double y);
    // Counted from the first vertex (aBegin) or from the last.
    TDoubleCoord GetOrientedCoord(int i, bool aBegin);
    // Empties the rectangle and grows it by every vertex.
    virtual void RecalculateRect();

    // ---- vertices as elements
    // The vertex as an element (the shape turns to element form); none
    // outside the vertices or for a child that is not a 2D coordinate.
    virtual T2DCoordinate* GetCoordElement(int i);
    TCoordinate* GetOrientedCoordElement(int i, bool aBegin);
    // Turns every vertex into a child element (nothing when it is so).
    void ExpandVertices();
    // Takes the vertex elements back into the array and frees them; false
    // (and nothing changed) when one of them carries more than a plain
    // point (another class, a CS tag).
    bool CompactVertices();
    bool IsCompact() const { return !m_elementForm; }

    // ---- measures
    // Open line: no closing segment; 0 for fewer than two vertices.
    virtual double Length();
    double LastLength();
    // The signed trapezoid sum over the ring, closing segment included:
    // positive for clockwise rings, negative for counter-clockwise.
    virtual double Area();
    // The same sum without the closing segment, in the direction given.
    double GetSubAreaValue(bool fromBegin);
    // The point at that distance along the line and the label angle there.
    void GivePointPropsForLength(double length, double& x, double& y, double& angle);
    void GiveLabelProps(double& x, double& y, double& angle);
    // Moves the reference point onto the middle of the line and sets Angle.
    void CalculateLabelProps();
    // Appends copies of aPoly's vertices, in order (aBegin) or reversed.
    virtual void AddPolyLine(TPolyElement* aPoly, bool aBegin);

    // ---- the entity interface over the vertices
    int Count() override;
    TElement* Get(int index) override;
    void Put(int index, TElement* element) override;
    int IndexOf(const TElement* element) override;
    void FreeAll() override;
    void AddElement(TElement* element) override;
    void InsertElement(int index, TElement* element) override;
    void RemoveElementIndex(int index) override;
    void FreeElementIndex(int index) override;
    TElement* FindElementClass(TElementClass cls) override;
    TElement* FindElementName(const QString& name) override;
    TElement* FindElementByProperty(const QString& propertyName, const QString& value) override;
    bool NoElements() const override;
    void ResetIDs() override;
    TElement* CreateEnvelope() override;
    int GetSize() const override;
    void Update() override;
    void AfterModelFile() override;
    bool ChildrenLoaded() override;

protected:
    // The vertices of a shape in element form as values.
    void SnapshotVertices() const;
    // Sums the trapezoids over the vertices in the direction given, with or
    // without the closing segment; tells the user when the sum fails.
    static double TrapezoidSum(std::span<const TDoubleCoord> v, bool forward, bool closed);

private:
    bool m_elementForm = false;
    // Compact form: the vertices; element form: a snapshot of them.
    mutable std::vector<TDoubleCoord> m_coords;
};

class TPolyLineElement : public TPolyElement {
    KAVRA_CLASS(TPolyLineElement, TPolyElement)
public:
    // A vertex within the tolerance (bounds included), or a segment whose
    // perpendicular foot lies on it closer than the tolerance.
    bool IsHitByXY(double x, double y, double tolerance) override;
    // Some segment's box meets the region (closed); false for fewer than
    // two vertices.
    bool IsOverRegionEx(double minX, double minY, double maxX, double maxY) override;
    // The area sum taken in the direction given.
    double GetAreaFromBegin(bool aBegin);
};
