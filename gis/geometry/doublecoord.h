#pragma once
// Plain values of a model point and a model rectangle, used wherever many
// points are worked on at once (vertex arrays, the quadtree, clipping, ring
// tests). Model units are metres, X to the east, Y to the north.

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
