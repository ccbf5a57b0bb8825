/*
 * Converts between device units on a page and metres in a model, and reads and writes both objects
 * as fixed-size little-endian records. A page supplies resolution, rectangle and clip region; a
 * projection adds a centre and a scale, and Recompute turns these into the factors that every
 * conversion uses. The factors are a cache: the projection's own setters refresh them, but a page
 * does not know which projections refer to it. After a change to a page's resolution, rectangle or
 * clip centring, a projection setter has to run before conversions follow it.
 */
#include "gis/geometry/page.h"

#include "core/model/valueio.h"
#include "gis/geometry/coordinate.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const char* const kUnit = "Geometry";

// Must equal the sum of the fields that Save writes: 2 + 4 + 8 + 8 + 16 + 16 + 1 + 1 = 56. The
// record writer and reader do not check bounds, so a new field needs a larger size here and the
// same place in Save and Load.
constexpr int kPageRecordSize = 56;
// Eight doubles of 8 bytes each.
constexpr int kProjectionRecordSize = 64;

// Little-endian fields of the raw records.
class TRecordWriter {
public:
    // Borrows the buffer and advances through it with each call, so the order of the calls is the
    // record's layout.
    explicit TRecordWriter(unsigned char* at) : m_at(at) { }
    void U16(quint16 v)
    {
        qToLittleEndian(v, m_at);
        m_at += 2;
    }
    void I32(qint32 v)
    {
        qToLittleEndian(v, m_at);
        m_at += 4;
    }
    void F64(double v)
    {
        // The bit pattern is stored as an integer, so the double comes back exactly, with no
        // rounding through text.
        qToLittleEndian(std::bit_cast<quint64>(v), m_at);
        m_at += 8;
    }
    void Bool(bool v) { *m_at++ = v ? 1 : 0; }
    void Rect(const TRect& r)
    {
        I32(r.Left);
        I32(r.Top);
        I32(r.Right);
        I32(r.Bottom);
    }

private:
    unsigned char* m_at;
};

class TRecordReader {
public:
    explicit TRecordReader(const unsigned char* at) : m_at(at) { }
    quint16 U16()
    {
        const auto v = qFromLittleEndian<quint16>(m_at);
        m_at += 2;
        return v;
    }
    qint32 I32()
    {
        const auto v = qFromLittleEndian<qint32>(m_at);
        m_at += 4;
        return v;
    }
    double F64()
    {
        const auto v = std::bit_cast<double>(qFromLittleEndian<quint64>(m_at));
        m_at += 8;
        return v;
    }
    // Any byte other than 0 reads as true, while the writer stores just 0 or 1.
    bool Bool() { return *m_at++ != 0; }
    TRect Rect()
    {
        TRect r;
        r.Left = I32();
        r.Top = I32();
        r.Right = I32();
        r.Bottom = I32();
        return r;
    }

private:
    const unsigned char* m_at;
};

// Start plus half the extent (truncated towards zero), in 64 bits so that
// no rectangle overflows.
qint32 Middle(qint32 from, qint32 to) { return qint32(qint64(from) + (qint64(to) - qint64(from)) / 2); }

// Round(value / divisor) for the length conversions: 0 for a divisor of 0.
qint32 PageLength(double value, double divisor) { return divisor == 0 ? 0 : RoundClamped(value / divisor); }

}  // namespace

qint32 RoundClamped(double value)
{
    // Tested first because a NaN fails both comparisons below and would reach the integer cast,
    // which is undefined for it.
    if (std::isnan(value)) return std::numeric_limits<qint32>::max();
    // Both limits are exact as doubles. Clamping before the cast keeps out-of-range values away
    // from undefined behaviour; what passes still fits after rounding, as 2147483646.6 becomes
    // 2147483647.
    if (value >= 2147483647.0) return std::numeric_limits<qint32>::max();
    if (value <= -2147483648.0) return std::numeric_limits<qint32>::min();
    // Follows the current floating-point rounding mode, which by default takes ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    return qint32(std::nearbyint(value));
}

// ---------------------------------------------------------------- T_Page

KAVRA_IMPLEMENT(T_Page, kUnit)

void T_Page::DescribeClass(TClassBuilder<T_Page>& b)
{
    b.readOnly("Handler", [](T_Page* p) { return int(p->Handler()); });
    b.prop("Color", &T_Page::Color, &T_Page::SetColor);
    b.readOnly("HRes", &T_Page::HRes);
    b.readOnly("VRes", &T_Page::VRes);
    b.prop("Clipping", &T_Page::Clipping, &T_Page::SetClipping);
    b.prop("CenterToClipRegion", &T_Page::CenterToClipRegion, &T_Page::SetCenterToClipRegion);
    b.readOnly("Width", &T_Page::Width);
    b.readOnly("Height", &T_Page::Height);
}

TPoint T_Page::CentrePoint() const
{
    // Both flags are needed: with clipping off, the centring flag has no effect and the page
    // rectangle counts.
    const TRect& r = m_clipping && m_centerToClipRegion ? m_clipRegion : m_rect;
    // An extent of 0 to 1001 gives 500, and -300 to 700 gives 200. The full 32-bit range gives -1,
    // which a 32-bit subtraction could not work out.
    return {Middle(r.Left, r.Right), Middle(r.Top, r.Bottom)};
}

void T_Page::Assign(TElement* source)
{
    // A null source also fails the cast and is ignored. The handler is not among the copied
    // fields, so the target keeps its own.
    auto* page = dynamic_cast<T_Page*>(source);
    if (!page || page == this) return;
    m_color = page->m_color;
    m_clipRegion = page->m_clipRegion;
    m_clipping = page->m_clipping;
    m_centerToClipRegion = page->m_centerToClipRegion;
    m_rect = page->m_rect;
    m_resolution = page->m_resolution;
}

void T_Page::Save(TValueWriter& writer)
{
    TOwnerElement::Save(writer);
    unsigned char raw[kPageRecordSize];
    TRecordWriter w(raw);
    w.U16(m_handler);
    w.I32(m_color);
    w.F64(m_resolution.X);
    w.F64(m_resolution.Y);
    w.Rect(m_rect);
    w.Rect(m_clipRegion);
    w.Bool(m_clipping);
    w.Bool(m_centerToClipRegion);
    writer.WriteBuffer(raw, kPageRecordSize);
}

void T_Page::Load(TValueReader& reader, TEntity* index)
{
    TOwnerElement::Load(reader, index);
    unsigned char raw[kPageRecordSize];
    reader.ReadBuffer(raw, kPageRecordSize);
    TRecordReader r(raw);
    // The reads must mirror the order of the writes in Save, since the record carries no field
    // names or tags.
    m_handler = r.U16();
    m_color = r.I32();
    m_resolution.X = r.F64();
    m_resolution.Y = r.F64();
    m_rect = r.Rect();
    m_clipRegion = r.Rect();
    m_clipping = r.Bool();
    m_centerToClipRegion = r.Bool();
}

// ---------------------------------------------------------------- TProjection

KAVRA_IMPLEMENT(TProjection, kUnit)

void TProjection::DescribeClass(TClassBuilder<TProjection>& b)
{
    b.prop("Angle", &TProjection::Angle, &TProjection::SetAngle);
    b.prop("RotateCenter_X", &TProjection::RotateCenter_X, &TProjection::SetRotateCenter_X);
    b.prop("RotateCenter_Y", &TProjection::RotateCenter_Y, &TProjection::SetRotateCenter_Y);
    // The setter is virtual, so writing this property on a page projection also recomputes its
    // factors.
    b.prop(
        "Center_X", [](TProjection* p) { return p->Center_X(); },
        [](TProjection* p, double v) { p->SetCenter_X(v); });
    b.prop(
        "Center_Y", [](TProjection* p) { return p->Center_Y(); },
        [](TProjection* p, double v) { p->SetCenter_Y(v); });
    b.prop(
        "Scale", [](TProjection* p) { return p->Scale(); }, [](TProjection* p, double v) { p->SetScale(v); });
    b.prop("VirtualScale", &TProjection::VirtualScale, &TProjection::SetVirtualScale);
    // The four limits go through the virtual ModelView: empty in this class, the page's rectangle
    // in model metres for a page projection.
    b.readOnly("ModelMinX", &TProjection::ModelMinX);
    b.readOnly("ModelMinY", &TProjection::ModelMinY);
    b.readOnly("ModelMaxX", &TProjection::ModelMaxX);
    b.readOnly("ModelMaxY", &TProjection::ModelMaxY);
    b.readOnly("IsOK", &TProjection::IsOK);
}

void TProjection::SetAngle(double angle)
{
    m_angle = angle;
    // With centre (5, 6) the first call makes (5, 6) the rotation centre. A later centre of (7, 8)
    // leaves it there, because it is no longer (0, 0).
    if (m_rotateCenterX == 0 && m_rotateCenterY == 0) {
        m_rotateCenterX = m_center.X;
        m_rotateCenterY = m_center.Y;
    }
}

double TProjection::VirtualScale()
{
    // The default is written into the field, which is why this getter is not const. Save writes
    // the field directly, so a projection never asked for its virtual scale stores 0.
    if (m_virtualScale == 0) m_virtualScale = 5000;
    return m_virtualScale;
}

bool TProjection::IsOK() const
{
    if (m_center.X == 0 && m_center.Y == 0) return false;
    // A scale that is NaN fails both comparisons and so counts as not set up.
    return m_scale > 0 && m_scale < 1e30;
}

void TProjection::Assign(TElement* source)
{
    auto* p = dynamic_cast<TProjection*>(source);
    if (!p || p == this) return;
    // Virtual calls: a page projection recomputes here against its own page, and raises if that
    // page's resolution is 0.
    SetCenterPoint(p->m_center);
    SetScale(p->m_scale);
    m_virtualScale = p->VirtualScale();
    // Copied after the setters, which would otherwise overwrite them. At scale 300, a target page
    // of 1000 units per metre first gives MultX 0.3, then takes 30 from a source page of 10 units
    // per metre. The target's page is not replaced, so its next recompute returns to 0.3.
    m_uniMult = p->m_uniMult;
    m_multX = p->m_multX;
    m_multY = p->m_multY;
    m_addX = p->m_addX;
    m_addY = p->m_addY;
}

void TProjection::Save(TValueWriter& writer)
{
    TOwnerElement::Save(writer);
    unsigned char raw[kProjectionRecordSize];
    TRecordWriter w(raw);
    // The order is the record layout and must match Load. AddY is not in it.
    for (double v : {m_center.X, m_center.Y, m_scale, m_virtualScale, m_multX, m_multY, m_uniMult, m_addX})
        w.F64(v);
    writer.WriteBuffer(raw, kProjectionRecordSize);
}

void TProjection::Load(TValueReader& reader, TEntity* index)
{
    TOwnerElement::Load(reader, index);
    unsigned char raw[kProjectionRecordSize];
    reader.ReadBuffer(raw, kProjectionRecordSize);
    TRecordReader r(raw);
    m_center.X = r.F64();
    m_center.Y = r.F64();
    m_scale = r.F64();
    m_virtualScale = r.F64();
    m_multX = r.F64();
    m_multY = r.F64();
    m_uniMult = r.F64();
    m_addX = r.F64();
}

// ---------------------------------------------------------------- TPageProjection

KAVRA_IMPLEMENT(TPageProjection, kUnit)

void TPageProjection::DescribeClass(TClassBuilder<TPageProjection>& b)
{
    b.prop("Page", &TPageProjection::Page, &TPageProjection::SetPage);
}

// Looked up anew on each call instead of keeping a pointer, so callers have to check for null each
// time.
T_Page* TPageProjection::Page() const { return dynamic_cast<T_Page*>(ElementFromHandle(m_page)); }

void TPageProjection::SetPage(T_Page* page) { ChangeProjection(m_center, m_scale, page); }

void TPageProjection::Recompute()
{
    const T_Page* page = Page();
    if (!page) return;
    const double hRes = page->HRes(), vRes = page->VRes();
    // Checked explicitly because a floating-point division by 0 would quietly yield infinity
    // instead of raising.
    if (hRes == 0 || vRes == 0) throw Exception(QStringLiteral("Floating point division by zero"));
    const TPoint c = page->CentrePoint();
    // Model metres per device unit: scale 5000 at 3779.53 units per metre gives about 1.32291.
    m_multX = m_scale / hRes;
    m_multY = m_scale / vRes;
    // The larger factor serves lengths without a direction: resolutions 2 and 4 at scale 1000 give
    // 500 and 250, so 500.
    m_uniMult = m_multY > m_multX ? m_multY : m_multX;
    // Solves the conversion formulas for the offset that puts the page's centre point on the model
    // centre. With device centre (50, 50), model centre (1, 1) and factors 500 and 250, AddX is 1
    // - 25000 = -24999 and AddY is 12500 + 1 = 12501.
    m_addX = m_center.X - c.X * m_multX;
    m_addY = c.Y * m_multY + m_center.Y;
}

void TPageProjection::ChangeProjection(TDoubleCoord center, double scale, T_Page* page)
{
    m_center = center;
    m_scale = scale;
    // Has to come before Recompute, which finds the page through this number.
    m_page = ElementHandle(page);
    Recompute();
}

void TPageProjection::ChangeProjectionSimple(T_Page* page)
{
    m_scale = 1;
    m_page = ElementHandle(page);
    // Without a page, scale 1 and the empty reference are kept, while centre and factors stay as
    // they were.
    if (!page) return;
    const double hRes = page->HRes(), vRes = page->VRes();
    if (hRes == 0 || vRes == 0) throw Exception(QStringLiteral("Floating point division by zero"));
    const TPoint c = page->CentrePoint();
    const double multX = 1 / hRes;
    const double multY = 1 / vRes;
    // The centre in metres of page from the rectangle's left and top edge:
    // the page's lower left corner becomes the model origin.
    m_center = {(c.X - page->Rect().Left) * multX, (c.Y - page->Rect().Top) * multY};
    m_multX = multX;
    m_multY = multY;
    m_uniMult = multY > multX ? multY : multX;
    m_addX = m_center.X - c.X * m_multX;
    m_addY = c.Y * m_multY + m_center.Y;
}

void TPageProjection::ChangeProjectionByRect(const TDoubleRect& modelRect, T_Page* page)
{
    // Stored first because SetModelView fits to the current page. If the fit cannot be worked out,
    // the new page stays with the old centre, scale and factors.
    m_page = ElementHandle(page);
    SetModelView(modelRect);
}

void TPageProjection::ChangeProjectionByRectangle(const TRectangle* modelRect, T_Page* page)
{
    m_page = ElementHandle(page);
    // A null rectangle changes the page alone; the factors are not recomputed.
    if (modelRect) SetModelView(modelRect->DoubleRect());
}

void TPageProjection::SetCenterPoint(TDoubleCoord c) { ChangeProjection(c, m_scale, Page()); }

void TPageProjection::SetCenter_X(double x) { ChangeProjection({x, m_center.Y}, m_scale, Page()); }

void TPageProjection::SetCenter_Y(double y) { ChangeProjection({m_center.X, y}, m_scale, Page()); }

void TPageProjection::SetScale(double scale) { ChangeProjection(m_center, scale, Page()); }

TDoubleRect TPageProjection::ModelView() const
{
    const T_Page* page = Page();
    if (!page) return {};
    return GetModelRect(page->Rect().Left, page->Rect().Top, page->Rect().Right, page->Rect().Bottom);
}

void TPageProjection::SetModelView(const TDoubleRect& r)
{
    T_Page* page = Page();
    if (!page) return;
    // The page's extent in metres: its width and height, so that a page
    // that does not start at 0 shows all of the rectangle too. Nothing
    // changes when the scale cannot be worked out: a page without extent or
    // resolution, a rectangle that is not a number.
    const double pageWidth = page->Width() / page->HRes();
    const double pageHeight = page->Height() / page->VRes();
    const double dx = r.MaxX - r.MinX;
    const double dy = r.MaxY - r.MinY;
    // The scale at which this side exactly fills the page: 2000 m across a page 1 m wide needs
    // 2000.
    const double sx = dx / pageWidth;
    const double sy = dy / pageHeight;
    // A resolution of 0 shows up here as an infinite or NaN extent. The test precedes any store,
    // so returning leaves the projection untouched.
    if (!std::isfinite(pageWidth) || !std::isfinite(pageHeight) || pageWidth == 0 || pageHeight == 0
        || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    // Fitting 2000 m by 1000 m onto a 1 m square page gives 2000 and 1000. Taking 2000 shows the
    // full width and 500 m of spare height above and below.
    const double scale = sy >= sx ? sy : sx;
    const TDoubleCoord center {r.MinX + dx / 2, r.MinY + dy / 2};
    try {
        ChangeProjection(center, scale, page);
    } catch (const Exception&) {
        // Centre, scale and page are kept; the factors stay as they were.
    }
}

TDoubleRect TPageProjection::CLipModelView() const
{
    const T_Page* page = Page();
    if (!page || !page->Clipping()) return ModelView();
    const TRect& c = page->ClipRegion();
    return GetModelRect(c.Left, c.Top, c.Right, c.Bottom);
}

void TPageProjection::SetCLipModelView(const TDoubleRect& r)
{
    // The conversion uses the factors as they stand. Clipping is not switched on and nothing is
    // recomputed, even if the page centres on its clip region.
    if (T_Page* page = Page()) page->SetClipRegion(GetPageRect(r.MinX, r.MinY, r.MaxX, r.MaxY));
}

T2DCoordinate* TPageProjection::GetModelPointElement(double pageX, double pageY) const
{
    return new T2DCoordinate(GetModelX(pageX), GetModelY(pageY));
}

TDoubleRect TPageProjection::GetModelRect(qint32 left, qint32 top, qint32 right, qint32 bottom) const
{
    // Y runs in opposite directions, so with positive factors the page's lower left corner holds
    // both model minima.
    const TDoubleCoord min = GetModelPoint(left, bottom);
    const TDoubleCoord max = GetModelPoint(right, top);
    return {min.X, min.Y, max.X, max.Y};
}

qint32 TPageProjection::GetPageX(double modelX) const
{
    return m_multX == 0 ? 0 : RoundClamped((modelX - m_addX) / m_multX);
}

qint32 TPageProjection::GetPageY(double modelY) const
{
    // The subtraction is reversed compared with X because page Y grows downwards: with AddY 12501
    // and MultY 250, model Y 1 gives 50.
    return m_multY == 0 ? 0 : RoundClamped((m_addY - modelY) / m_multY);
}

TPoint TPageProjection::GetPagePoint(double modelX, double modelY) const
{
    // One zero factor zeroes both coordinates here, whereas GetPageX and GetPageY each look at
    // their own factor.
    if (m_multX == 0 || m_multY == 0) return {0, 0};
    return {GetPageX(modelX), GetPageY(modelY)};
}

TRect TPageProjection::GetPageRect(double minX, double minY, double maxX, double maxY) const
{
    // The model's north-west corner becomes Left and Top. With 1 m per unit and model point
    // (-700000, -1100000) at device (300, 200), the corner (-700050, -1099980) lands on (250,
    // 180).
    const TPoint a = GetPagePoint(minX, maxY);
    const TPoint b = GetPagePoint(maxX, minY);
    return {a.X, a.Y, b.X, b.Y};
}

// Measured with the vertical factor: at MultY 250, 625 m is 2.5 units, which rounds to the even 2.
qint32 TPageProjection::GetPageLength(double modelLength) const { return PageLength(modelLength, m_multY); }

qint32 TPageProjection::GetPageLengthHoriz1(double modelLength) const
{
    return PageLength(modelLength, m_multX);
}

qint32 TPageProjection::GetPageLengthVert1(double modelLength) const
{
    return PageLength(modelLength, m_multY);
}

void TPageProjection::Save(TValueWriter& writer)
{
    TProjection::Save(writer);
    SaveElement(Page(), writer);
}

void TPageProjection::Load(TValueReader& reader, TEntity* index)
{
    TProjection::Load(reader, index);
    // The page reference follows the projection record, so it can be read only after the base
    // class has consumed its part. An element of another type counts as no page.
    auto* page = dynamic_cast<T_Page*>(LoadElement(reader, index));
    // The saved factors give way to fresh ones from the page; a page that
    // cannot give any (no resolution) leaves the saved ones.
    try {
        // Also the step that supplies AddY, which the record lacks.
        ChangeProjection(m_center, m_scale, page);
    } catch (const Exception&) {
    }
}
