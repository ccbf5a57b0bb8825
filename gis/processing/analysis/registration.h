#pragma once
// Registers the classes of the geometry analysis: the spatial predicates,
// space filters and recording device, the line utilities, the overlay, the
// set operations, the area-layer rebuilding and the
// Orvik texts and symbols turned into lines and shapes.
void RegisterAnalysisClasses();
