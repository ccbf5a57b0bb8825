#pragma once
// Plain values of a model point and a model rectangle, used wherever many
// points are worked on at once (vertex arrays, the quadtree, clipping, ring
// tests). Model units are metres, X to the east, Y to the north.
#include <algorithm>
#include <span>

struct TDoubleCoord {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TDoubleCoord&, const TDoubleCoord&) = default;
};

// MinX, MinY, MaxX, MaxY in this order; Min() and Max() read the corners.
struct TDoubleRect {
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
    TDoubleCoord Min() const { return {MinX, MinY}; }
    TDoubleCoord Max() const { return {MaxX, MaxY}; }
    void SetMin(TDoubleCoord c)
    {
        MinX = c.X;
        MinY = c.Y;
    }
    void SetMax(TDoubleCoord c)
    {
        MaxX = c.X;
        MaxY = c.Y;
    }
    friend bool operator==(const TDoubleRect&, const TDoubleRect&) = default;
};

// Grows the rectangle to hold the point.
inline void Include(TDoubleRect& r, TDoubleCoord c)
{
    r.MinX = std::min(r.MinX, c.X);
    r.MinY = std::min(r.MinY, c.Y);
    r.MaxX = std::max(r.MaxX, c.X);
    r.MaxY = std::max(r.MaxY, c.Y);
}

// The smallest rectangle holding the points; all zero when there are none.
inline TDoubleRect BoundsOf(std::span<const TDoubleCoord> coords)
{
    if (coords.empty()) return {};
    TDoubleRect r {coords[0].X, coords[0].Y, coords[0].X, coords[0].Y};
    for (const TDoubleCoord& c : coords.subspan(1)) Include(r, c);
    return r;
}
