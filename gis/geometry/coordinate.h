#pragma once
// Positions and axis-aligned rectangles as elements of the model: a vertex,
// a rectangle corner or a reference point can be owned, copied, written to
// the model files and addressed by scripts through its published
// properties. Code that works on many points at once reads them once as
// TDoubleCoord / TDoubleRect values (doublecoord.h).
#include "core/model/element.h"
#include "gis/geometry/doublecoord.h"

// The values of the empty rectangle: growing it by a point makes it that
// point.
constexpr double kEmptyRectMin = 1e30;
constexpr double kEmptyRectMax = -1e30;
constexpr TDoubleRect kEmptyDoubleRect {kEmptyRectMin, kEmptyRectMin, kEmptyRectMax, kEmptyRectMax};

// Grows a rectangle's values to include the point (the empty rectangle
// becomes the point).
inline void UpdateRectByXY(TDoubleRect& r, double x, double y)
{
    if (x < r.MinX) r.MinX = x;
    if (x > r.MaxX) r.MaxX = x;
    if (y < r.MinY) r.MinY = y;
    if (y > r.MaxY) r.MaxY = y;
}

// An abstract coordinate: X, Y and Z read -1 and ignore writes here. CS is
// a one-byte tag copied with the coordinate and not interpreted.
class TCoordinate : public TElement {
    KAVRA_CLASS(TCoordinate, TElement)
public:
    static void DescribeClass(TClassBuilder<TCoordinate>& b);

    virtual double GetX() const { return -1; }
    virtual double GetY() const { return -1; }
    virtual double GetZ() const { return -1; }
    virtual void SetX(double) { }
    virtual void SetY(double) { }
    virtual void SetZ(double) { }
    // A new coordinate of the same class with X, Y, Z and CS copied; the
    // caller owns it.
    virtual TCoordinate* CreateDuplicate() const;
    // The degenerate rectangle of the point.
    virtual void GetRegion(TDoubleRect& region) const;

    TDoubleCoord DoubleCoord() const { return {GetX(), GetY()}; }
    void SetXY(double x, double y)
    {
        SetX(x);
        SetY(y);
    }
    quint8 CS() const { return m_cs; }
    void SetCS(int cs) { m_cs = quint8(cs); }

    TElement* CreateEnvelope() override;
    // Old format: after the element record, CS as an integer.
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

private:
    quint8 m_cs = 0;
};

// The coordinate of vertices, rectangle corners and reference points.
class T2DCoordinate : public TCoordinate {
    KAVRA_CLASS(T2DCoordinate, TCoordinate)
public:
    T2DCoordinate() = default;
    T2DCoordinate(double x, double y) : m_x(x), m_y(y) { }
    double GetX() const override { return m_x; }
    double GetY() const override { return m_y; }
    void SetX(double x) override { m_x = x; }
    void SetY(double y) override { m_y = y; }
    // Old format: then X and Y as 16 raw bytes (two little-endian doubles).
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

private:
    double m_x = 0;
    double m_y = 0;
};

class T3DCoordinate : public T2DCoordinate {
    KAVRA_CLASS(T3DCoordinate, T2DCoordinate)
public:
    static void DescribeClass(TClassBuilder<T3DCoordinate>& b);
    double GetZ() const override { return m_z; }
    void SetZ(double z) override { m_z = z; }
    // Old format: then Z as a float value.
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

private:
    double m_z = 0;
};

// A coordinate element that reads and writes two doubles kept by another
// element (a rectangle's corner, a rect entity's reference point). Its
// holder makes it when the position is asked for as an element and frees
// it with itself; copies of it are plain 2D coordinates.
class TBoundCoordinate : public T2DCoordinate {
    KAVRA_CLASS(TBoundCoordinate, T2DCoordinate)
public:
    TBoundCoordinate() = default;
    TBoundCoordinate(double* x, double* y) : m_px(x), m_py(y) { }
    double GetX() const override { return m_px ? *m_px : 0; }
    double GetY() const override { return m_py ? *m_py : 0; }
    void SetX(double x) override
    {
        if (m_px) *m_px = x;
    }
    void SetY(double y) override
    {
        if (m_py) *m_py = y;
    }
    TCoordinate* CreateDuplicate() const override;
    TElement* CreateEnvelope() override { return CreateDuplicate(); }
    void Rebind(double* x, double* y)
    {
        m_px = x;
        m_py = y;
    }

private:
    double* m_px = nullptr;
    double* m_py = nullptr;
};

// An axis-aligned rectangle. The corners are kept as values; Min and Max
// give them as coordinate elements, made when first asked for.
class TRectangle : public TElement {
    KAVRA_CLASS(TRectangle, TElement)
public:
    static void DescribeClass(TClassBuilder<TRectangle>& b);
    // Starts empty.
    TRectangle() = default;
    // Takes the four values as they are (no sorting, no check).
    explicit TRectangle(const TDoubleRect& r) : m_own(r) { }
    ~TRectangle() override;
    static TRectangle* CreateDoubleRect(const TDoubleRect& r) { return new TRectangle(r); }

    // The corners as elements (owned by the rectangle).
    TCoordinate* Min();
    TCoordinate* Max();
    // Takes the corner's values and the corner itself (it is freed), then
    // sorts.
    void SetMin(TCoordinate* corner);
    void SetMax(TCoordinate* corner);

    double MinX() const { return m_v->MinX; }
    double MinY() const { return m_v->MinY; }
    double MaxX() const { return m_v->MaxX; }
    double MaxY() const { return m_v->MaxY; }
    void SetMinX(double v) { m_v->MinX = v; }
    void SetMinY(double v) { m_v->MinY = v; }
    void SetMaxX(double v) { m_v->MaxX = v; }
    void SetMaxY(double v) { m_v->MaxY = v; }
    double Width() const { return m_v->MaxX - m_v->MinX; }
    double Height() const { return m_v->MaxY - m_v->MinY; }
    // Keep the lower-left corner.
    void SetWidth(double w) { m_v->MaxX = m_v->MinX + w; }
    void SetHeight(double h) { m_v->MaxY = m_v->MinY + h; }
    double Dimension() const;
    TDoubleCoord CenterCoord() const;
    const TDoubleRect& DoubleRect() const { return *m_v; }
    void SetDoubleRect(const TDoubleRect& r) { *m_v = r; }
    // Grown by 10 model units on every side (areas to redraw).
    TDoubleRect AsDoubleRect() const;

    void Reset() { *m_v = kEmptyDoubleRect; }
    void Sort();
    void UpdateByXY(double x, double y) { UpdateRectByXY(*m_v, x, y); }
    void UpdateByCoordinate(const TCoordinate* c);
    // Only a valid rectangle widens this one.
    void UpdateByRectangle(const TRectangle* r);
    // Both corners, without any test.
    void UpdateByDoubleRect(const TDoubleRect& r);
    // Min <= Max on both axes and every value below 1e30 in magnitude.
    bool IsValid() const;
    static bool IsValid(const TDoubleRect& r);
    // The closed rectangles share a point (touching edges overlap).
    bool IsOverlap(const TRectangle* r) const;
    void Move(double dx, double dy);
    // Each side grows by its delta in all (clamped at zero length), the
    // centre stays where it was.
    void Grow(double dx, double dy);
    // Scales both sides by the factor about the centre.
    void GrowbyKoef(double koef);

    // A rectangle bound to values another element keeps (a rect entity's
    // rectangle): it reads and writes them. Binding takes the rectangle's
    // own values there first.
    bool IsBound() const { return m_v != &m_own; }
    void BindTo(TDoubleRect* values);
    // Back to values of its own (a copy of the bound ones).
    void Unbind();

    virtual TRectangle* CreateDuplicate() const;
    TElement* CreateEnvelope() override { return CreateDuplicate(); }
    // Copies the values of another rectangle; anything else is ignored.
    virtual void Assign(TElement* source);
    int GetSize() const override;
    // Old format: after the element record, MinX, MinY, MaxX, MaxY as floats.
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

private:
    TDoubleRect m_own = kEmptyDoubleRect;
    TDoubleRect* m_v = &m_own;  // the values: its own, or those of the holder it is bound to
    TBoundCoordinate* m_min = nullptr;
    TBoundCoordinate* m_max = nullptr;
};
