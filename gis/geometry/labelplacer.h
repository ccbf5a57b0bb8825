#pragma once
// Where an area's label point goes. The geometry places it by a plain rule;
// the rendering side, which knows how labels look, installs its own placer
// when it registers, and every caller (area building, the area tools) asks
// through PlaceAreaLabel.
#include "gis/geometry/doublecoord.h"

#include <span>

// An area's outer ring and its holes, as vertex views.
struct TAreaRings {
    std::span<const TDoubleCoord> Outer;
    std::span<const std::span<const TDoubleCoord>> Holes;
};

using TAreaLabelPlacer = TDoubleCoord (*)(const TAreaRings& rings);

// The centre of the outer ring's rectangle when it lies inside the area
// (inside the outer ring, neither inside a hole nor on a hole's edge);
// otherwise the middle of the widest inside stretch along a set of
// horizontal lines through the area, found with GiveRightCrossings. An area
// without any stretch (fewer than 3 vertices, no width) gets the centre.
TDoubleCoord DefaultAreaLabelPoint(const TAreaRings& rings);

// Installs a placer; none brings back the default.
void SetAreaLabelPlacer(TAreaLabelPlacer placer);
TAreaLabelPlacer AreaLabelPlacer();

// The installed placer's point; when the placer raises, the centre of the
// outer ring's rectangle.
TDoubleCoord PlaceAreaLabel(const TAreaRings& rings);
