#pragma once
// Entities with a place on the map: a bounding rectangle and a reference
// point kept relative to it (fractions of its width and height from the
// minimum corner), so that moving or resizing the box carries the point,
// and text or symbols can be anchored at a corner, an edge or the centre.
#include "core/model/entity.h"
#include "gis/geometry/coordinate.h"

// The nine anchor points: 1-3 at the left edge, 4-6 in the middle, 7-9 at
// the right edge, each group from the bottom up; 0 for none of them.
using TRefPosition = quint8;

class TRectEntity : public TOwnerEntity {
    KAVRA_CLASS(TRectEntity, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TRectEntity>& b);
    ~TRectEntity() override;

    // The entity whose rectangle and reference point this one shows: itself
    // here; an element that takes them from its shape answers the shape.
    virtual TRectEntity* RectHolder() const { return const_cast<TRectEntity*>(this); }

    // The rectangle as a value, without making anything: the empty values
    // while there is no rectangle yet.
    const TDoubleRect& DoubleRect() const { return RectHolder()->m_r; }
    // The same values, written in place (no element is made).
    TDoubleRect& RectValues() { return RectHolder()->m_r; }
    // The rectangle as an element, made when first asked for; it reads and
    // writes the entity's values.
    TRectangle* Rect() { return GetRect(); }
    virtual TRectangle* GetRect();
    // aRect becomes the entity's rectangle: its values are taken and it is
    // bound to the entity (the previous rectangle element is freed). A
    // rectangle of another entity only gives its values; none empties.
    virtual void SetRect(TRectangle* aRect);
    void SetByDoubleRect(const TDoubleRect& r);

    double MinX() const { return DoubleRect().MinX; }
    double MinY() const { return DoubleRect().MinY; }
    double MaxX() const { return DoubleRect().MaxX; }
    double MaxY() const { return DoubleRect().MaxY; }
    virtual void SetMinX(double v);
    virtual void SetMinY(double v);
    void SetMaxX(double v);
    void SetMaxY(double v);
    bool IsValid() const { return TRectangle::IsValid(DoubleRect()); }
    // The size, 0.00001 where the rectangle has none.
    double Width() const;
    double Height() const;
    // Keep the minimum corner and the absolute reference point.
    void SetWidth(double w);
    void SetHeight(double h);
    double CenterX() const;
    double CenterY() const;
    double GetMaxLength() const;
    void Move(double dx, double dy);

    // Reference point.
    virtual TCoordinate* GetRefCoordinate();
    // Takes aValue's fractions (and frees aValue); the rectangle stays.
    virtual void SetRefCoordinate(TCoordinate* aValue);
    double RelRefX() const { return RectHolder()->m_relRef[0]; }
    double RelRefY() const { return RectHolder()->m_relRef[1]; }
    // Set the relative point and move the box so that the absolute point
    // stays where it was.
    void SetRelRefCoords(double x, double y);
    void SetRelRefX(double v) { SetRelRefCoords(v, RelRefY()); }
    void SetRelRefY(double v) { SetRelRefCoords(RelRefX(), v); }
    double DeltaRefX() const { return RelRefX() * Width(); }
    double DeltaRefY() const { return RelRefY() * Height(); }
    void SetDeltaRefX(double d);
    void SetDeltaRefY(double d);
    double AbsRefX() const { return MinX() + DeltaRefX(); }
    double AbsRefY() const { return MinY() + DeltaRefY(); }
    // Re-anchor the point at v; the rectangle stays.
    void SetAbsRefX(double v);
    void SetAbsRefY(double v);
    // The absolute reference point; writing moves the entity onto v.
    double X() const { return AbsRefX(); }
    double Y() const { return AbsRefY(); }
    void SetX(double v);
    void SetY(double v);
    QString HorizAllign() const;
    QString VertAllign() const;
    void SetHorizAllign(const QString& v);
    void SetVertAllign(const QString& v);
    TRefPosition RefPosition() const;
    virtual void SetRefPosition(TRefPosition v);

    qint32 Index() const { return m_index; }
    void SetIndex(qint32 v) { m_index = v; }
    qint32 RootID() const { return m_rootID; }
    void SetRootID(qint32 v) { m_rootID = v; }

    // Growing: an element's point or valid rectangle widens this rectangle.
    void UpdateRect(TElement* aElement);
    void AddAndUpdateRect(TElement* aElement);
    // Widens by every child, without emptying first.
    virtual void Update();
    virtual void ResetAndUpdate();
    void SetUpdateNoReset(bool v);

    // Tests on the closed rectangle.
    bool PointIsInside(double x, double y) const;
    bool IsInsideRegion(double minX, double minY, double maxX, double maxY) const;
    bool RegionIsInside(double minX, double minY, double maxX, double maxY) const;
    bool IsOverRegion(double minX, double minY, double maxX, double maxY) const;
    // Exact for geometries; the rectangle test here.
    virtual bool IsOverRegionEx(double minX, double minY, double maxX, double maxY);
    virtual bool IsHit(TCoordinate* coordEl, double tolerance);
    virtual bool IsHitByXY(double x, double y, double tolerance);
    // Larger minimum and smaller maximum per axis; all zero when they leave
    // no positive extent.
    TDoubleRect InterSectByRect(const TDoubleRect& r) const;

    // Index and the rectangle of another rect entity.
    virtual void Assign(TElement* source);
    TElement* CreateEnvelope() override;
    int GetSize() const override;
    void InitZeroState() override;
    // Old format: the named entity's record, then MinX, MinY, MaxX, MaxY.
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

private:
    TDoubleRect m_r = kEmptyDoubleRect;
    TRectangle* m_rect = nullptr;  // the element bound to m_r, once asked for
    TBoundCoordinate* m_refCoord = nullptr;
    double m_relRef[2] = {0, 0};
    qint32 m_index = 0;
    qint32 m_rootID = 0;
};

// A reference to a rect entity held elsewhere; SelectName is its name.
class TSelectedElement : public TRectEntity {
    KAVRA_CLASS(TSelectedElement, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TSelectedElement>& b);
    TRectEntity* Sel() const;
    void SetSel(TRectEntity* e) { m_sel = ElementHandle(e); }
    QString SelectName() const;

private:
    quint32 m_sel = 0;
};

// The extent and a summary of the content of one data file: which kinds of
// shapes it holds (lines, areas, points, texts) and whether it is a raster.
class TPathRectInfoElement : public TRectEntity {
    KAVRA_CLASS(TPathRectInfoElement, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TPathRectInfoElement>& b);
    // Empties the rectangle and clears the kinds (not the path, time, sum).
    void Reset();
    QString aTimeString() const;

    QString Path;
    double aTime = 0;  // days since 30 December 1899
    double CheckSum = 0;
    bool A = false;
    bool L = false;
    bool P = false;
    bool T = false;
    bool R = false;
};

// A rectangle to be drawn with a pen and a brush.
class TDrawRectangle : public TRectEntity {
    KAVRA_CLASS(TDrawRectangle, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TDrawRectangle>& b);
    // A pen's colour and style (not its width); a brush's colour and style.
    void SetPen(qint32 color, qint32 style);
    void SetBrush(qint32 color, qint32 style);
    TElement* CreateEnvelope() override;

    qint32 PenColor = 0;
    qint32 PenStyle = 0;
    double PenWidth = 0;
    qint32 BrushColor = 0;
    qint32 BrushStyle = 0;
};

// A text placed in its rectangle; the rectangle's height is the text height.
class TText : public TRectEntity {
    KAVRA_CLASS(TText, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TText>& b);
    void SetFont(const QString& name, qint32 color, qint32 style, qint32 charset);
    // Keeps the rectangle: re-applies the current height.
    void Update() override;
    TElement* CreateEnvelope() override;
    // Old format: then Text, Orientation and Height.
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

    QString Text;
    double Orientation = 0;
    qint32 Color = 0;
    QString FontName;
    qint32 FontStyle = 0;
    qint32 Charset = 0;
};

// A date-time (days since 30 December 1899) as the default text of the
// platform: "d.M.yyyy H:mm:ss", the date alone at midnight; empty for a
// value that is no number or lies more than 1e8 days away.
QString DateTimeToText(double days);

// Registers the geometry classes in their module order.
void RegisterGeometryClasses();
