#pragma once
// The page every output device draws on (a rectangle of device units with a
// resolution, a colour and an optional clip region) and the projection that
// relates it to the model: a model centre point and a scale denominator,
// from which four factors follow, so that every conversion between model
// metres and device units is one multiplication and one addition.
//
// Model X grows to the east and Y to the north; page Y grows downwards:
//   ModelX = PageX * MultX + AddX,   ModelY = AddY - PageY * MultY,
// and the centre of the page maps to the projection's centre point.
//
// The records of the older model-file format (after the name element's
// record; every number little-endian, written as one raw block):
//
//   T_Page, 56 bytes                    TProjection, 64 bytes
//   offset size  field                  offset size  field
//        0    2  handler (unsigned)          0    8  centre X (double)
//        2    4  background colour           8    8  centre Y
//        6    8  horizontal resolution      16    8  scale denominator
//       14    8  vertical resolution        24    8  virtual scale
//       22   16  rectangle: left, top,      32    8  MultX
//                right, bottom (int32)      40    8  MultY
//       38   16  clip region, the same      48    8  UniMult
//       54    1  clipping (0 or 1)          56    8  AddX
//       55    1  centre on the clip region
//
// TPageProjection: the TProjection record, then the page's element number
// (a tagged integer value, -1 for none). AddY, the angle and the rotation
// centre are not stored: loading recomputes the factors from the page.
#include "core/model/entity.h"
#include "gis/geometry/doublecoord.h"
#include "gis/geometry/planegeo.h"

class TRectangle;
class T2DCoordinate;

// A real number to a 32-bit integer: clamped to the 32-bit range (a value
// that is not a number counts as the top of it), then rounded with ties to
// even.
qint32 RoundClamped(double value);

class T_Page : public TOwnerElement {
    KAVRA_CLASS(T_Page, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<T_Page>& b);

    // The handler number is kept and saved with the page, nothing more.
    quint16 Handler() const { return m_handler; }
    qint32 Color() const { return m_color; }
    void SetColor(qint32 color) { m_color = color; }
    // Device units per metre of page.
    double HRes() const { return m_resolution.X; }
    double VRes() const { return m_resolution.Y; }
    TDoubleCoord Resolution() const { return m_resolution; }
    void SetResolution(double x, double y) { m_resolution = {x, y}; }
    const TRect& Rect() const { return m_rect; }
    void SetRect(qint32 x1, qint32 y1, qint32 x2, qint32 y2) { m_rect = {x1, y1, x2, y2}; }
    // Left and Top from a, Right and Bottom from b.
    void SetRectPoints(TPoint a, TPoint b) { m_rect = {a.X, a.Y, b.X, b.Y}; }
    const TRect& ClipRegion() const { return m_clipRegion; }
    void SetClipRegion(const TRect& clip) { m_clipRegion = clip; }
    bool Clipping() const { return m_clipping; }
    void SetClipping(bool on) { m_clipping = on; }
    bool CenterToClipRegion() const { return m_centerToClipRegion; }
    void SetCenterToClipRegion(bool on) { m_centerToClipRegion = on; }
    // Right - Left and Bottom - Top, wrapping around beyond 32 bits.
    qint32 Width() const { return qint32(qint64(m_rect.Right) - m_rect.Left); }
    qint32 Height() const { return qint32(qint64(m_rect.Bottom) - m_rect.Top); }

    // The device point a projection centres on: the middle of the clip
    // region when clipping centres there, otherwise the middle of the page
    // rectangle, wherever the rectangle starts (start plus half the extent,
    // the half truncated towards zero).
    TPoint CentrePoint() const;

    // Copies colour, clip region, clipping, centring, rectangle and
    // resolution from another page; any other source is ignored.
    void Assign(TElement* source);
    // Old format: the name element's record, then the page's 56-byte record
    // (handler, colour, resolution, rectangle, clip region, the two flags).
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

private:
    quint16 m_handler = 0;
    qint32 m_color = 0;
    TDoubleCoord m_resolution;
    TRect m_rect;
    TRect m_clipRegion;
    bool m_clipping = false;
    bool m_centerToClipRegion = false;
};

// A projection between the model and a drawing surface. The conversions
// themselves belong to the descendants; this class keeps the centre, the
// scale and the factors, and stores what its setters are given.
class TProjection : public TOwnerElement {
    KAVRA_CLASS(TProjection, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TProjection>& b);

    double Angle() const { return m_angle; }
    // Also takes the centre point as the rotation centre while that is
    // still exactly (0, 0).
    void SetAngle(double angle);
    double RotateCenter_X() const { return m_rotateCenterX; }
    double RotateCenter_Y() const { return m_rotateCenterY; }
    void SetRotateCenter_X(double v) { m_rotateCenterX = v; }
    void SetRotateCenter_Y(double v) { m_rotateCenterY = v; }
    TDoubleCoord CenterPoint() const { return m_center; }
    double Center_X() const { return m_center.X; }
    double Center_Y() const { return m_center.Y; }
    double Scale() const { return m_scale; }
    // 0 means "not set": reading it then sets and gives 5000.
    double VirtualScale();
    void SetVirtualScale(double v) { m_virtualScale = v; }
    double MultX() const { return m_multX; }
    double MultY() const { return m_multY; }
    double UniMult() const { return m_uniMult; }
    double AddX() const { return m_addX; }
    double AddY() const { return m_addY; }
    // False for a projection not yet set up: centre exactly (0, 0), or a
    // scale not in (0, 1e30).
    bool IsOK() const;

    virtual TDoubleRect ModelView() const { return {}; }
    virtual TDoubleRect CLipModelView() const { return {}; }
    virtual void SetCenterPoint(TDoubleCoord c) { m_center = c; }
    virtual void SetCenter_X(double x) { m_center.X = x; }
    virtual void SetCenter_Y(double y) { m_center.Y = y; }
    virtual void SetScale(double scale) { m_scale = scale; }
    virtual void SetModelView(const TDoubleRect&) { }
    virtual void SetCLipModelView(const TDoubleRect&) { }
    double ModelMinX() const { return ModelView().MinX; }
    double ModelMinY() const { return ModelView().MinY; }
    double ModelMaxX() const { return ModelView().MaxX; }
    double ModelMaxY() const { return ModelView().MaxY; }

    // From another projection: centre and scale through the setters (so a
    // page projection recomputes), the virtual scale as read, then the
    // factors as they are. Angle and rotation centre stay.
    virtual void Assign(TElement* source);
    // Old format: the name element's record, then centre X, Y, scale,
    // virtual scale, MultX, MultY, UniMult, AddX as eight raw doubles.
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

protected:
    double m_angle = 0;
    double m_rotateCenterX = 0;
    double m_rotateCenterY = 0;
    TDoubleCoord m_center;
    double m_scale = 0;
    double m_virtualScale = 0;
    double m_multX = 0;
    double m_multY = 0;
    double m_uniMult = 0;
    double m_addX = 0;
    double m_addY = 0;
};

// The projection of a page. It refers to its page without owning it (a page
// freed elsewhere reads as none). Every setter recomputes the factors at
// once; without a page nothing can be recomputed and the factors stay.
class TPageProjection : public TProjection {
    KAVRA_CLASS(TPageProjection, TProjection)
public:
    static void DescribeClass(TClassBuilder<TPageProjection>& b);

    T_Page* Page() const;
    void SetPage(T_Page* page);

    // Stores centre, scale and page, then recomputes. A page whose
    // resolution is 0 raises an Exception after the three are stored,
    // leaving the factors as they were.
    void ChangeProjection(TDoubleCoord center, double scale, T_Page* page);
    // The page onto itself at scale 1: model coordinates are metres of page
    // from the page rectangle's lower left corner.
    void ChangeProjectionSimple(T_Page* page);
    // Sets the page, then fits the model rectangle onto it.
    void ChangeProjectionByRect(const TDoubleRect& modelRect, T_Page* page);
    void ChangeProjectionByRectangle(const TRectangle* modelRect, T_Page* page);

    void SetCenterPoint(TDoubleCoord c) override;
    void SetCenter_X(double x) override;
    void SetCenter_Y(double y) override;
    void SetScale(double scale) override;
    // The model rectangle the page rectangle shows.
    TDoubleRect ModelView() const override;
    // Fits the rectangle onto the page: the larger of the two scales, so
    // that all of it is shown, centred. An arithmetic failure is swallowed.
    void SetModelView(const TDoubleRect& r) override;
    // The clip region's model rectangle while clipping, else ModelView.
    TDoubleRect CLipModelView() const override;
    void SetCLipModelView(const TDoubleRect& r) override;

    double GetModelX(double pageX) const { return pageX * m_multX + m_addX; }
    double GetModelY(double pageY) const { return m_addY - pageY * m_multY; }
    TDoubleCoord GetModelPoint(double pageX, double pageY) const
    {
        return {GetModelX(pageX), GetModelY(pageY)};
    }
    // A new coordinate element, owned by the caller.
    T2DCoordinate* GetModelPointElement(double pageX, double pageY) const;
    TDoubleRect GetModelRect(qint32 left, qint32 top, qint32 right, qint32 bottom) const;
    // Square metres of a device rectangle.
    double GetModelArea(double width, double height) const { return width * m_multX * height * m_multY; }
    double GetModelLength(double pageLength) const { return pageLength * m_uniMult; }
    double GetModelLengthHoriz(double pageLength) const { return pageLength * m_multX; }
    double GetModelLengthVert(double pageLength) const { return pageLength * m_multY; }

    // Model to page, rounded and clamped to 32 bits (RoundClamped); 0 while
    // the factor is 0.
    qint32 GetPageX(double modelX) const;
    qint32 GetPageY(double modelY) const;
    TPoint GetPagePoint(double modelX, double modelY) const;
    TRect GetPageRect(double minX, double minY, double maxX, double maxY) const;
    // Model lengths in device units; 0 while the factor is 0, clamped to
    // 32 bits beyond.
    qint32 GetPageLength(double modelLength) const;
    qint32 GetPageLengthHoriz1(double modelLength) const;
    qint32 GetPageLengthVert1(double modelLength) const;

    // Old format: the projection's record, then the page's element number
    // (-1 for none), looked up among the elements already read.
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

private:
    // The factors from centre, scale and page; raises for a resolution of
    // 0 before anything changes.
    void Recompute();
    quint32 m_page = 0;  // reference number of the page
};
