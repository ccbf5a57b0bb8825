#pragma once
// Clipping of device points against a page's clip rectangle: the ring
// clipper of filled polygons (Sutherland-Hodgman on integer points, one
// stage per edge that some vertex lies beyond) and the clipper of open
// chains, which cuts a polyline into the pieces that lie inside without
// ever joining them along the border.
//
// Device points are integers, Y grows downwards; the rectangle's Right and
// Bottom belong to it.
#include "gis/geometry/planegeo.h"

#include <QPoint>

#include <vector>

class TOrezavacPloch {
public:
    // Takes the ring (first point repeated at the end or not); the output of
    // every stage may hold at most twice the points of its input.
    TOrezavacPloch(const TRect& clip, std::vector<QPoint> ring);

    // Runs the stages MinX, MinY, MaxX, MaxY, each only when some input
    // point lies beyond that edge. Crossings with the bottom edge lie one
    // row below it (the fill leaves out the last row of a polygon, so the
    // bottom row of the rectangle stays filled); crossings with the right
    // edge lie on it. After each stage an open ring of three or more points
    // is closed by repeating its first point. Nothing remains when a stage
    // runs out of room (MaloMista).
    void Orezavej();

    const std::vector<QPoint>& Result() const { return m_points; }
    std::vector<QPoint> TakeResult() { return std::move(m_points); }
    bool MaloMista() const { return m_maloMista; }
    // Which edges some input point lies beyond.
    bool PodMinX() const { return m_podMinX; }
    bool PodMinY() const { return m_podMinY; }
    bool NadMaxX() const { return m_nadMaxX; }
    bool NadMaxY() const { return m_nadMaxY; }

private:
    enum class TEdge { MinX, MinY, MaxX, MaxY };
    void Stage(TEdge edge);

    TRect m_clip;
    std::vector<QPoint> m_points;
    bool m_podMinX = false;
    bool m_podMinY = false;
    bool m_nadMaxX = false;
    bool m_nadMaxY = false;
    bool m_maloMista = false;
};

// The parts of an open chain of device points inside the rectangle (bounds
// included), each a chain of at least two points in the direction of the
// input. A chain that leaves the rectangle and comes back gives two parts;
// nothing is added along the border.
std::vector<std::vector<QPoint>> ClipOpenChain(const TRect& clip, const std::vector<QPoint>& chain);
