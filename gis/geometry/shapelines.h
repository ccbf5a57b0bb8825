#pragma once
// The polylines an area shape is made of.
#include <QSet>

#include <vector>

class TGeometry;
class TPolyLineElement;

// Every polyline an area shape is made of (the chains of its outlines and
// of its holes, of each part of a multi-area), each once, appended to out;
// seen holds the polylines met so far. Shapes nested deeper than maxLevel
// (the shape itself level 1) are not entered; maxLevel 0 enters all.
void CollectShapePolyLines(
    TGeometry* shape, std::vector<TPolyLineElement*>& out, QSet<TPolyLineElement*>& seen, int maxLevel = 0);
