/*
 * Implements entities that carry a bounding rectangle, and the selection, path info, drawing and
 * text elements used with it. Bounds are read through DoubleRect() and written through
 * RectValues() or RectHolder(), so code here should not assume that an entity works on its own
 * m_r. The reference point is kept as a fraction of width and height, which is why the size
 * setters save the absolute reference first and restore it last. Child rectangles and coordinates
 * flow into the bounds through UpdateRect, which widens them; shrinking takes a reset first.
 * RegisterGeometryClasses makes the classes known and gives the grouping tool its hook into
 * UpdateRect.
 */
#include "gis/geometry/rectentity.h"

#include "core/model/valueio.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {
const char* const kUnit = "Geometry";
// Width and Height read this value for an extent of exactly zero, and SetWidth and SetHeight turn
// exactly this value back into zero. Both directions must use the same constant, because the
// comparison is exact.
constexpr double kNoSize = 0.00001;
// Smallest size the reference setters divide by. Since a zero extent already reads as kNoSize,
// what falls below this limit is mainly a negative extent, such as that of reversed bounds.
constexpr double kTinyDivisor = 1e-20;
}  // namespace

// Turns a day count into local-style text, with day 0 on 30.12.1899 and the fraction as time of
// day. For example 1.5 gives "31.12.1899 12:00:00", and a whole number gives the date alone.
QString DateTimeToText(double days)
{
    // A time stamp a model file brought that is no number, or lies beyond
    // any calendar, has no text.
    constexpr double kLastDay = 1e8;
    // This has to come before the cast to qint64 below, which is undefined for NaN, infinity or
    // values out of range.
    if (!std::isfinite(days) || std::fabs(days) > kLastDay) return QString();
    // Rounding down, not towards zero, keeps the time of day positive before day 0: -0.25 becomes
    // day -1 plus 0.75, which is 29.12.1899 18:00:00.
    const double whole = std::floor(days);
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    const qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    if (ms == 0) return date.toString(QStringLiteral("d.M.yyyy"));
    // A fraction just below 1 can round to 86400000 ms, and QTime would wrap that to 0:00:00 of
    // the same date. The cap keeps it at 23:59:59.
    const QTime time = QTime(0, 0).addMSecs(int(std::min<qint64>(ms, 86399999)));
    return date.toString(QStringLiteral("d.M.yyyy")) + QLatin1Char(' ')
        + time.toString(QStringLiteral("H:mm:ss"));
}

// ---------------------------------------------------------------- TRectEntity

KAVRA_IMPLEMENT(TRectEntity, kUnit)

void TRectEntity::DescribeClass(TClassBuilder<TRectEntity>& b)
{
    b.prop("Index", &TRectEntity::Index, &TRectEntity::SetIndex);
    b.prop("RootID", &TRectEntity::RootID, &TRectEntity::SetRootID);
    b.prop(
        "MinX", [](TRectEntity* e) { return e->MinX(); }, [](TRectEntity* e, double v) { e->SetMinX(v); });
    // SetMinX and SetMinY change one bound and leave the maximum alone, while SetWidth and
    // SetHeight compute the maximum from the minimum. Whoever sets these properties one by one has
    // to set the minimum before the size, and both before AbsRefX and AbsRefY.
    b.prop(
        "MinY", [](TRectEntity* e) { return e->MinY(); }, [](TRectEntity* e, double v) { e->SetMinY(v); });
    b.prop("MaxX", &TRectEntity::MaxX, &TRectEntity::SetMaxX).never();
    b.prop("MaxY", &TRectEntity::MaxY, &TRectEntity::SetMaxY).never();
    b.readOnly("IsValid", &TRectEntity::IsValid).never();
    b.prop("Width", &TRectEntity::Width, &TRectEntity::SetWidth);
    b.prop("Height", &TRectEntity::Height, &TRectEntity::SetHeight);
    b.readOnly("CenterX", &TRectEntity::CenterX).never();
    b.readOnly("CenterY", &TRectEntity::CenterY).never();
    b.prop("X", &TRectEntity::X, &TRectEntity::SetX).never();
    b.prop("Y", &TRectEntity::Y, &TRectEntity::SetY).never();
    b.prop("RelRefX", &TRectEntity::RelRefX, &TRectEntity::SetRelRefX).never();
    b.prop("RelRefY", &TRectEntity::RelRefY, &TRectEntity::SetRelRefY).never();
    b.prop("DeltaRefX", &TRectEntity::DeltaRefX, &TRectEntity::SetDeltaRefX).never();
    b.prop("DeltaRefY", &TRectEntity::DeltaRefY, &TRectEntity::SetDeltaRefY).never();
    b.prop("AbsRefX", &TRectEntity::AbsRefX, &TRectEntity::SetAbsRefX);
    b.prop("AbsRefY", &TRectEntity::AbsRefY, &TRectEntity::SetAbsRefY);
    b.prop("HorizAllign", &TRectEntity::HorizAllign, &TRectEntity::SetHorizAllign).never();
    b.prop("VertAllign", &TRectEntity::VertAllign, &TRectEntity::SetVertAllign).never();
    b.prop(
         "RefPosition", [](TRectEntity* e) { return int(e->RefPosition()); },
         [](TRectEntity* e, int v) { e->SetRefPosition(TRefPosition(v)); })
        .never();
    // Writing DeltaX or DeltaY shifts the rectangle at once, so writing the same value twice moves
    // it twice.
    b.writeOnly("DeltaX", [](TRectEntity* e, double d) { e->Move(d, 0); }).never();
    b.writeOnly("DeltaY", [](TRectEntity* e, double d) { e->Move(0, d); }).never();
    b.writeOnly("UpdateNoReset", &TRectEntity::SetUpdateNoReset).never();
    b.writeOnly("UpdateByElement", [](TRectEntity* e, TElement* v) { e->UpdateRect(v); }).never();
}

// Both objects are created on demand or, for the rectangle, taken over in SetRect, and the entity
// that stores the pointer owns them.
TRectEntity::~TRectEntity()
{
    delete m_rect;
    delete m_refCoord;
}

// Creates the rectangle element on first use and binds it to the holder's m_r. The pointer remains
// owned by the holder and becomes invalid when SetRect takes over another rectangle.
TRectangle* TRectEntity::GetRect()
{
    TRectEntity* h = RectHolder();
    if (!h->m_rect) {
        auto* r = new TRectangle(h->m_r);
        r->BindTo(&h->m_r);
        h->m_rect = r;
    }
    return h->m_rect;
}

void TRectEntity::SetRect(TRectangle* aRect)
{
    TRectEntity* h = RectHolder();
    if (aRect && aRect == h->m_rect) return;
    if (!aRect) {
        // Null empties the values but keeps the m_rect object, so pointers handed out by GetRect
        // stay usable.
        h->m_r = kEmptyDoubleRect;
        return;
    }
    // A bound rectangle is not taken over: its values are copied, and aRect stays with whoever
    // owns it.
    if (aRect->IsBound()) {
        h->m_r = aRect->DoubleRect();
        return;
    }
    // An unbound rectangle passes into the holder's ownership here. The caller must not delete it
    // afterwards, and the previous m_rect is gone.
    delete h->m_rect;
    h->m_rect = aRect;
    aRect->BindTo(&h->m_r);
}

void TRectEntity::SetByDoubleRect(const TDoubleRect& r)
{
    SetMinX(r.MinX);
    SetMinY(r.MinY);
    SetMaxX(r.MaxX);
    SetMaxY(r.MaxY);
}

void TRectEntity::SetMinX(double v) { RectValues().MinX = v; }
void TRectEntity::SetMinY(double v) { RectValues().MinY = v; }
void TRectEntity::SetMaxX(double v) { RectValues().MaxX = v; }
void TRectEntity::SetMaxY(double v) { RectValues().MaxY = v; }

// Gives MaxX - MinX, with kNoSize in place of exactly zero, so that a point or vertical line still
// has a width to divide by. A negative difference is returned as it is.
double TRectEntity::Width() const
{
    const TDoubleRect r = DoubleRect();
    const double w = r.MaxX - r.MinX;
    return w == 0 ? kNoSize : w;
}

double TRectEntity::Height() const
{
    const TDoubleRect r = DoubleRect();
    const double h = r.MaxY - r.MinY;
    return h == 0 ? kNoSize : h;
}

// The size read for a rectangle without one is taken back as none, so that
// a degenerate rectangle (a point, a vertical line) keeps its size through
// the model files, which store what Width and Height read.
void TRectEntity::SetWidth(double w)
{
    // The reference is read before the size changes, because it is stored as a fraction of that
    // size. With MinX 10, width 10 and the reference at 15, a new width of 20 turns the fraction
    // from 0.5 into 0.25 and the point stays at 15.
    const double ref = AbsRefX();
    TDoubleRect& r = RectValues();
    r.MaxX = r.MinX + (w == kNoSize ? 0 : w);
    SetAbsRefX(ref);
}

void TRectEntity::SetHeight(double h)
{
    const double ref = AbsRefY();
    TDoubleRect& r = RectValues();
    r.MaxY = r.MinY + (h == kNoSize ? 0 : h);
    SetAbsRefY(ref);
}

double TRectEntity::CenterX() const
{
    // Works on the raw bounds, not on Width(), so a rectangle without extent has its centre
    // exactly on MinX.
    const TDoubleRect r = DoubleRect();
    return (r.MaxX - r.MinX) / 2 + r.MinX;
}

double TRectEntity::CenterY() const
{
    const TDoubleRect r = DoubleRect();
    return (r.MaxY - r.MinY) / 2 + r.MinY;
}

// Uses the raw extents, so a point gives 0 here although Width and Height read kNoSize for it.
double TRectEntity::GetMaxLength() const
{
    const TDoubleRect r = DoubleRect();
    return std::max(r.MaxX - r.MinX, r.MaxY - r.MinY);
}

void TRectEntity::Move(double dx, double dy)
{
    TDoubleRect& r = RectValues();
    r.MinX += dx;
    r.MaxX += dx;
    r.MinY += dy;
    r.MaxY += dy;
}

// Returns a coordinate element tied to the two stored fractions, not to an absolute position. It
// is created once and owned by the holder.
TCoordinate* TRectEntity::GetRefCoordinate()
{
    TRectEntity* h = RectHolder();
    if (!h->m_refCoord) h->m_refCoord = new TBoundCoordinate(&h->m_relRef[0], &h->m_relRef[1]);
    return h->m_refCoord;
}

// Copies the fractions out of aValue, with null counting as (0, 0), and leaves the rectangle where
// it is, unlike SetRelRefCoords.
void TRectEntity::SetRefCoordinate(TCoordinate* aValue)
{
    TRectEntity* h = RectHolder();
    if (aValue && aValue == h->m_refCoord) return;
    const TDoubleCoord c = aValue ? aValue->DoubleCoord() : TDoubleCoord {0, 0};
    // Other coordinates are consumed, so the caller must not use them again. A TBoundCoordinate is
    // spared because an entity owns those it hands out in GetRefCoordinate. The values must be
    // read before this line.
    if (aValue && !dynamic_cast<TBoundCoordinate*>(aValue)) delete aValue;
    h->m_relRef[0] = c.X;
    h->m_relRef[1] = c.Y;
}

// Changes which part of the rectangle the reference point marks and moves the rectangle so that
// the point itself stays put. With width 10, going from 0 to 0.5 changes the offset from 0 to 5,
// so the rectangle moves by -5.
void TRectEntity::SetRelRefCoords(double x, double y)
{
    TRectEntity* h = RectHolder();
    if (x == h->m_relRef[0] && y == h->m_relRef[1]) return;
    // The old offsets depend on the stored fractions and have to be taken before these are
    // overwritten.
    const double oldDx = DeltaRefX();
    const double oldDy = DeltaRefY();
    h->m_relRef[0] = x;
    h->m_relRef[1] = y;
    Move(oldDx - DeltaRefX(), oldDy - DeltaRefY());
}

void TRectEntity::SetDeltaRefX(double d)
{
    const double w = Width();
    // Converts an offset in units into a fraction of the width: 2.5 of 10 becomes 0.25. A width
    // below the limit gives 0 rather than a huge or negative fraction.
    SetRelRefX(d == 0 || w < kTinyDivisor ? 0 : d / w);
}

void TRectEntity::SetDeltaRefY(double d)
{
    const double h = Height();
    SetRelRefY(d == 0 || h < kTinyDivisor ? 0 : d / h);
}

// Only the fraction changes; the rectangle does not move. With MinX 10 and width 10, a value of 15
// stores 0.5, and values outside the bounds give fractions below 0 or above 1.
void TRectEntity::SetAbsRefX(double v)
{
    const double w = Width();
    RectHolder()->m_relRef[0] = w < kTinyDivisor ? 0 : (v - MinX()) / w;
}

void TRectEntity::SetAbsRefY(double v)
{
    const double h = Height();
    RectHolder()->m_relRef[1] = h < kTinyDivisor ? 0 : (v - MinY()) / h;
}

void TRectEntity::SetX(double v)
{
    if (IsValid()) {
        Move(v - X(), 0);
    } else {
        // There is no valid rectangle to shift, so both X bounds collapse onto v. The Y bounds are
        // untouched and need their own SetY.
        SetMinX(v);
        SetMaxX(v);
    }
}

void TRectEntity::SetY(double v)
{
    if (IsValid()) {
        Move(0, v - Y());
    } else {
        SetMinY(v);
        SetMaxY(v);
    }
}

namespace {
// The exact comparisons work because 0, 0.5 and 1 have exact binary forms. Every other fraction
// reads as OTHER.
QString AllignName(double rel, const char* low, const char* high)
{
    if (rel == 0) return QString::fromLatin1(low);
    if (rel == 0.5) return QStringLiteral("CENTER");
    if (rel == 1) return QString::fromLatin1(high);
    return QStringLiteral("OTHER");
}

// Accepts the names in either case, provided low and high are passed in capitals. Unknown text,
// OTHER included, returns false and leaves rel alone, so the alignment setters then change
// nothing.
bool AllignValue(const QString& text, const char* low, const char* high, double& rel)
{
    const QString v = text.toUpper();
    if (v == QLatin1String(low))
        rel = 0;
    else if (v == QLatin1String("CENTER"))
        rel = 0.5;
    else if (v == QLatin1String(high))
        rel = 1;
    else
        return false;
    return true;
}
}  // namespace

QString TRectEntity::HorizAllign() const { return AllignName(RelRefX(), "LEFT", "RIGHT"); }
QString TRectEntity::VertAllign() const { return AllignName(RelRefY(), "DOWN", "TOP"); }

void TRectEntity::SetHorizAllign(const QString& v)
{
    double rel = 0;
    if (AllignValue(v, "LEFT", "RIGHT", rel)) SetRelRefX(rel);
}

void TRectEntity::SetVertAllign(const QString& v)
{
    double rel = 0;
    if (AllignValue(v, "DOWN", "TOP", rel)) SetRelRefY(rel);
}

namespace {
double RelOfStep(int step) { return step * 0.5; }
bool StepOfRel(double rel, int& step)
{
    if (rel == 0)
        step = 0;
    else if (rel == 0.5)
        step = 1;
    else if (rel == 1)
        step = 2;
    else
        return false;
    return true;
}
}  // namespace

// Numbers the nine anchor points column by column from the lower left: 1 to 3 run up the left
// side, 4 to 6 the middle and 7 to 9 the right. A reference elsewhere gives 0.
TRefPosition TRectEntity::RefPosition() const
{
    int sx = 0;
    int sy = 0;
    if (!StepOfRel(RelRefX(), sx) || !StepOfRel(RelRefY(), sy)) return 0;
    return TRefPosition(sx * 3 + sy + 1);
}

void TRectEntity::SetRefPosition(TRefPosition v)
{
    if (v < 1 || v > 9) return;
    // Reverses the numbering of RefPosition: for 6, 5 / 3 = 1 and 5 % 3 = 2 give the fractions 0.5
    // and 1, the middle of the top edge. Both are set in one call, so the rectangle moves once.
    SetRelRefCoords(RelOfStep((v - 1) / 3), RelOfStep((v - 1) % 3));
}

void TRectEntity::UpdateRect(TElement* aElement)
{
    if (!aElement) return;
    // Rect entities first: the children of a layer are, and a point never
    // is one.
    if (auto* r = dynamic_cast<TRectEntity*>(aElement)) {
        const TDoubleRect d = r->DoubleRect();
        // A child whose rectangle is not set must not contribute, or its placeholder bounds would
        // enter this one. For a valid child, its two opposite corners are enough to cover it.
        if (TRectangle::IsValid(d)) {
            UpdateRectByXY(RectValues(), d.MinX, d.MinY);
            UpdateRectByXY(RectValues(), d.MaxX, d.MaxY);
        }
    } else if (auto* c = dynamic_cast<TCoordinate*>(aElement)) {
        UpdateRectByXY(RectValues(), c->GetX(), c->GetY());
    }
}

void TRectEntity::AddAndUpdateRect(TElement* aElement)
{
    UpdateRect(aElement);
    AddElement(aElement);
}

// Widens the existing bounds by each direct child and never shrinks them. After a child was
// removed or made smaller, ResetAndUpdate is needed.
void TRectEntity::Update()
{
    const int n = Count();
    for (int i = 0; i < n; ++i) UpdateRect(Get(i));
}

void TRectEntity::ResetAndUpdate()
{
    RectValues() = kEmptyDoubleRect;
    Update();
}

void TRectEntity::SetUpdateNoReset(bool v)
{
    // True widens the current bounds without emptying them first; false empties them and does not
    // look at the children.
    if (v)
        Update();
    else
        RectValues() = kEmptyDoubleRect;
}

bool TRectEntity::PointIsInside(double x, double y) const
{
    const TDoubleRect r = DoubleRect();
    return r.MinX <= x && x <= r.MaxX && r.MinY <= y && y <= r.MaxY;
}

// Tests whether this rectangle lies within the region, while RegionIsInside tests the reverse.
// Shared edges count as inside in both.
bool TRectEntity::IsInsideRegion(double minX, double minY, double maxX, double maxY) const
{
    const TDoubleRect r = DoubleRect();
    return minX <= r.MinX && r.MaxX <= maxX && minY <= r.MinY && r.MaxY <= maxY;
}

bool TRectEntity::RegionIsInside(double minX, double minY, double maxX, double maxY) const
{
    const TDoubleRect r = DoubleRect();
    return r.MinX <= minX && maxX <= r.MaxX && r.MinY <= minY && maxY <= r.MaxY;
}

// Touching is enough: a rectangle ending at X = 10 is over a region starting there, provided the Y
// ranges meet too.
bool TRectEntity::IsOverRegion(double minX, double minY, double maxX, double maxY) const
{
    const TDoubleRect r = DoubleRect();
    return r.MinX <= maxX && minX <= r.MaxX && r.MinY <= maxY && minY <= r.MaxY;
}

bool TRectEntity::IsOverRegionEx(double minX, double minY, double maxX, double maxY)
{
    return IsOverRegion(minX, minY, maxX, maxY);
}

// A hit means lying within the bounds, edges included; the second argument plays no part. A null
// coordinate is no hit.
bool TRectEntity::IsHit(TCoordinate* coordEl, double)
{
    return coordEl && PointIsInside(coordEl->GetX(), coordEl->GetY());
}

bool TRectEntity::IsHitByXY(double x, double y, double) { return PointIsInside(x, y); }

TDoubleRect TRectEntity::InterSectByRect(const TDoubleRect& o) const
{
    const TDoubleRect r = DoubleRect();
    TDoubleRect out {std::max(r.MinX, o.MinX), std::max(r.MinY, o.MinY), std::min(r.MaxX, o.MaxX),
        std::min(r.MaxY, o.MaxY)};
    // Unlike IsOverRegion, touching does not count here: 0..10 and 10..20 meet with no width, and
    // the result is a default TDoubleRect.
    if (out.MaxX <= out.MinX || out.MaxY <= out.MinY) return TDoubleRect {};
    return out;
}

// Takes over the index and the bounds, each side through its holder. The reference fractions and
// the children are not copied, and a source of another class changes nothing.
void TRectEntity::Assign(TElement* source)
{
    auto* s = dynamic_cast<TRectEntity*>(source);
    if (!s || s == this) return;
    m_index = s->m_index;
    const TRectEntity* sh = s->RectHolder();
    RectHolder()->m_r = sh->m_r;
}

TElement* TRectEntity::CreateEnvelope()
{
    TElement* env = TOwnerEntity::CreateEnvelope();
    // The base class decides what is created, so the bounds are copied only if the result is a
    // rect entity. A null result passes through unchanged.
    if (auto* r = dynamic_cast<TRectEntity*>(env)) {
        const TRectEntity* h = RectHolder();
        r->RectHolder()->m_r = h->m_r;
    }
    return env;
}

int TRectEntity::GetSize() const
{
    int size = TOwnerEntity::GetSize();
    // Counts the helper objects stored in this entity itself, not those of the holder, and only
    // once they have been created.
    if (m_rect) size += m_rect->GetSize();
    if (m_refCoord) size += m_refCoord->GetSize();
    return size;
}

void TRectEntity::InitZeroState() { TOwnerEntity::InitZeroState(); }

void TRectEntity::Load(TValueReader& reader, TEntity* index)
{
    TOwnerEntity::Load(reader, index);
    // The order must match Save: the base data, then MinX, MinY, MaxX, MaxY. Raw bounds are
    // streamed, so kNoSize plays no part here.
    SetMinX(reader.ReadFloat());
    SetMinY(reader.ReadFloat());
    SetMaxX(reader.ReadFloat());
    SetMaxY(reader.ReadFloat());
}

void TRectEntity::Save(TValueWriter& writer)
{
    TOwnerEntity::Save(writer);
    const TDoubleRect r = DoubleRect();
    writer.WriteFloat(r.MinX);
    writer.WriteFloat(r.MinY);
    writer.WriteFloat(r.MaxX);
    writer.WriteFloat(r.MaxY);
}

// ---------------------------------------------------------------- TSelectedElement

KAVRA_IMPLEMENT(TSelectedElement, kUnit)

void TSelectedElement::DescribeClass(TClassBuilder<TSelectedElement>& b)
{
    b.prop("Sel", &TSelectedElement::Sel, &TSelectedElement::SetSel);
    b.readOnly("SelectName", &TSelectedElement::SelectName).never();
}

// The handle is resolved on each call, so the result may be null and should be checked every time.
// An element that is no rect entity also gives null.
TRectEntity* TSelectedElement::Sel() const { return dynamic_cast<TRectEntity*>(ElementFromHandle(m_sel)); }

QString TSelectedElement::SelectName() const
{
    // Reading the name must not fail because of the selected element, so an exception on the way
    // gives an empty name, as a missing selection does.
    try {
        if (TRectEntity* s = Sel()) return s->GetName();
    } catch (...) {
    }
    return QString();
}

// ---------------------------------------------------------------- TPathRectInfoElement

KAVRA_IMPLEMENT(TPathRectInfoElement, kUnit)

void TPathRectInfoElement::DescribeClass(TClassBuilder<TPathRectInfoElement>& b)
{
    using E = TPathRectInfoElement;
    b.prop(
        "Path", [](E* e) { return e->Path; }, [](E* e, const QString& v) { e->Path = v; });
    b.prop(
        "aTime", [](E* e) { return e->aTime; }, [](E* e, double v) { e->aTime = v; });
    b.prop(
        "CheckSum", [](E* e) { return e->CheckSum; }, [](E* e, double v) { e->CheckSum = v; });
    b.readOnly("aTimeString", &E::aTimeString).never();
    b.prop(
        "A", [](E* e) { return e->A; }, [](E* e, bool v) { e->A = v; });
    b.prop(
        "L", [](E* e) { return e->L; }, [](E* e, bool v) { e->L = v; });
    b.prop(
        "P", [](E* e) { return e->P; }, [](E* e, bool v) { e->P = v; });
    b.prop(
        "T", [](E* e) { return e->T; }, [](E* e, bool v) { e->T = v; });
    b.prop(
        "R", [](E* e) { return e->R; }, [](E* e, bool v) { e->R = v; });
}

// Empties the bounds and clears the flags; Path, aTime and CheckSum keep their values.
void TPathRectInfoElement::Reset()
{
    RectValues() = kEmptyDoubleRect;
    A = L = P = T = R = false;
}

QString TPathRectInfoElement::aTimeString() const { return DateTimeToText(aTime); }

// ---------------------------------------------------------------- TDrawRectangle

KAVRA_IMPLEMENT(TDrawRectangle, kUnit)

void TDrawRectangle::DescribeClass(TClassBuilder<TDrawRectangle>& b)
{
    using E = TDrawRectangle;
    b.prop(
        "PenColor", [](E* e) { return e->PenColor; }, [](E* e, qint32 v) { e->PenColor = v; });
    b.prop(
        "PenStyle", [](E* e) { return e->PenStyle; }, [](E* e, qint32 v) { e->PenStyle = v; });
    b.prop(
        "PenWidth", [](E* e) { return e->PenWidth; }, [](E* e, double v) { e->PenWidth = v; });
    b.prop(
        "BrushColor", [](E* e) { return e->BrushColor; }, [](E* e, qint32 v) { e->BrushColor = v; });
    b.prop(
        "BrushStyle", [](E* e) { return e->BrushStyle; }, [](E* e, qint32 v) { e->BrushStyle = v; });
}

// PenWidth is not part of this call and keeps its value.
void TDrawRectangle::SetPen(qint32 color, qint32 style)
{
    PenColor = color;
    PenStyle = style;
}

void TDrawRectangle::SetBrush(qint32 color, qint32 style)
{
    BrushColor = color;
    BrushStyle = style;
}

// Adds pen and brush to the envelope of the base class. A new drawing attribute has to be added
// here as well, or envelopes will lack it.
TElement* TDrawRectangle::CreateEnvelope()
{
    TElement* env = TRectEntity::CreateEnvelope();
    if (auto* d = dynamic_cast<TDrawRectangle*>(env)) {
        d->PenColor = PenColor;
        d->PenStyle = PenStyle;
        d->PenWidth = PenWidth;
        d->BrushColor = BrushColor;
        d->BrushStyle = BrushStyle;
    }
    return env;
}

// ---------------------------------------------------------------- TText

KAVRA_IMPLEMENT(TText, kUnit)

void TText::DescribeClass(TClassBuilder<TText>& b)
{
    b.prop(
        "Text", [](TText* e) { return e->Text; }, [](TText* e, const QString& v) { e->Text = v; });
    b.prop(
        "Orientation", [](TText* e) { return e->Orientation; },
        [](TText* e, double v) { e->Orientation = v; });
    b.prop(
        "Color", [](TText* e) { return e->Color; }, [](TText* e, qint32 v) { e->Color = v; });
    b.prop(
        "FontName", [](TText* e) { return e->FontName; },
        [](TText* e, const QString& v) { e->FontName = v; });
    b.prop(
        "FontStyle", [](TText* e) { return e->FontStyle; }, [](TText* e, qint32 v) { e->FontStyle = v; });
    b.prop(
        "Charset", [](TText* e) { return e->Charset; }, [](TText* e, qint32 v) { e->Charset = v; });
}

void TText::SetFont(const QString& name, qint32 color, qint32 style, qint32 charset)
{
    FontName = name;
    Color = color;
    FontStyle = style;
    Charset = charset;
}

// Sets the height from the raw Y extent instead of collecting the children's bounds. An extent of
// zero is passed on as 0, not as kNoSize.
void TText::Update()
{
    const TDoubleRect r = DoubleRect();
    SetHeight(r.MaxY - r.MinY);
}

TElement* TText::CreateEnvelope()
{
    TElement* env = TRectEntity::CreateEnvelope();
    if (auto* t = dynamic_cast<TText*>(env)) {
        t->Text = Text;
        t->FontName = FontName;
        t->FontStyle = FontStyle;
        t->Charset = Charset;
        t->Color = Color;
        t->Orientation = Orientation;
        t->SetHeight(Height());
    }
    return env;
}

// Reads in the order Save writes, with the height last, once the rectangle is in place. Font name,
// colour, style and charset are not read here.
void TText::Load(TValueReader& reader, TEntity* index)
{
    TRectEntity::Load(reader, index);
    Text = reader.ReadString();
    Orientation = reader.ReadFloat();
    SetHeight(reader.ReadFloat());
}

void TText::Save(TValueWriter& writer)
{
    TRectEntity::Save(writer);
    writer.WriteString(Text);
    writer.WriteFloat(Orientation);
    writer.WriteFloat(Height());
}

// ---------------------------------------------------------------- registration

#include "core/model/registry.h"
#include "core/tools/grouping.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/geomstrings.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/page.h"
#include "gis/geometry/wcs.h"
#include "gis/geometry/wcsworld.h"

namespace {
// The grouping tool's hook: widens a bounding-rectangle group.
bool UpdateGroupRect(TElement* group, TElement* element)
{
    // The return value tells whether the group is a rect entity, not whether its bounds grew: an
    // element that UpdateRect ignores still gives true.
    auto* rect = dynamic_cast<TRectEntity*>(group);
    if (!rect) return false;
    rect->UpdateRect(element);
    return true;
}
}  // namespace

void RegisterGeometryClasses()
{
    static bool done = false;
    // Repeated calls return here, so several callers may ask for registration without registering
    // a class twice.
    if (done) return;
    done = true;
    // Coordinates and rect entities.
    RegisterKavraClass<T2DCoordinate>();
    RegisterKavraClass<T3DCoordinate>();
    RegisterKavraClass<TRectangle>();
    RegisterKavraClass<TDrawRectangle>();
    RegisterKavraClass<TText>();
    RegisterKavraClass<TRectEntity>();
    RegisterKavraClass<TSelectedElement>();
    RegisterKavraClass<TPathRectInfoElement>();
    RegisterKavraClass<TWCSWorld>();
    // Shapes and geometry strings.
    RegisterKavraClass<TGeometry>();
    RegisterKavraClass<TPointElement>();
    RegisterKavraClass<TTextElement>();
    RegisterKavraClass<TPolyElement>();
    RegisterKavraClass<TPolyLineElement>();
    RegisterKavraClass<TPointString>();
    RegisterKavraClass<TTextString>();
    RegisterKavraClass<TPolyLineString>();
    RegisterKavraClass<TAreaString>();
    // Geometry elements, areas, multi-geometries and layers.
    RegisterKavraClass<TGeometryElement>();
    RegisterKavraClass<TPropertyGeometryElement>();
    RegisterKavraClass<THolesEntity>();
    RegisterKavraClass<TAreaElement>();
    RegisterKavraClass<TMultiPolyLineElement>();
    RegisterKavraClass<TPolyLineAreaElement>();
    RegisterKavraClass<TMultiAreaElement>();
    RegisterKavraClass<TGeometryElementRIP>();
    RegisterKavraClass<TGeometryElementCollection>();
    RegisterKavraClass<TPointCollection>();
    RegisterKavraClass<TPolyLineCollection>();
    RegisterKavraClass<TTextCollection>();
    RegisterKavraClass<TAreaCollection>();
    RegisterKavraClass<TComplicatedGECollection>();
    // Pages and their projections.
    RegisterKavraClass<T_Page>();
    RegisterKavraClass<TProjection>();
    RegisterKavraClass<TPageProjection>();
    // Coordinate systems.
    RegisterKavraClass<TWCS>();
    RegisterKavraClass<TGeographic_DEZ>();
    RegisterKavraClass<TJTSK>();
    RegisterKavraClass<TGauss_Kruger>();
    RegisterKavraClass<TWCSLibrary>();
    // The grouping tool gets a plain function pointer, so it can widen a group through
    // UpdateGroupRect without using TRectEntity itself.
    SetRectUpdater(&UpdateGroupRect);
}
