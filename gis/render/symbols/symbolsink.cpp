/*
 * Turns model lengths into device units with the factors copied from a page projection, and breaks
 * a polyline into one move and the lines after it.
 */
#include "gis/render/symbols/symbolsink.h"

#include "gis/geometry/page.h"

namespace {

qint32 Length(double modelLength, double divisor)
{
    // The factor is model metres per device unit, so 10 m at 0.5 gives 20 units.
    return divisor == 0 ? 0 : RoundClamped(modelLength / divisor);
}

}  // namespace

qint32 TSymbolScale::PageLength(double modelLength) const { return Length(modelLength, MultY); }
qint32 TSymbolScale::PageLengthHoriz(double modelLength) const { return Length(modelLength, MultX); }
qint32 TSymbolScale::PageLengthVert(double modelLength) const { return Length(modelLength, MultY); }

TSymbolScale TSymbolScale::Of(TPageProjection& projection)
{
    TSymbolScale s;
    s.Scale = projection.Scale();
    s.VirtualScale = projection.VirtualScale();
    s.MultX = projection.MultX();
    s.MultY = projection.MultY();
    if (T_Page* page = projection.Page()) {
        s.HRes = page->HRes();
        s.VRes = page->VRes();
    }
    return s;
}

void TSymbolSink::Polyline(std::span<const TDoubleCoord> points)
{
    if (points.empty()) return;
    MoveTo(points[0]);
    // A single point gives a move and no line.
    for (const TDoubleCoord& p : points.subspan(1)) LineTo(p);
}
