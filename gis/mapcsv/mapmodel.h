#pragma once
// Map layers between CSV with WKT (wktcsv.h) and the engine's model.
//
// A table becomes a layer: a geometry-element collection (of points, lines
// or areas when every shape is of that kind, else a plain one) holding one
// map object with attributes (TPropertyGeometryElement) per record, its
// shape made from the WKT and its other columns as text attributes of the
// same names. POINT gives a point, LINESTRING a polyline, POLYGON an area
// with its holes, MULTIPOINT a point string, MULTILINESTRING a polyline
// string, MULTIPOLYGON a multi-area. An area's ring is kept without the
// closing vertex that WKT repeats.
//
// Back, every shape below the root, depth first: those of map objects with
// their attributes, bare shapes and the shapes of geometry strings. An area
// that is a hole is written with the area holding it, never alone. The
// columns: "id" (the shape's place in that order, from 1) unless an
// attribute bears that name, the attribute names in the order first met,
// for areas their label point ("popis_x", "popis_y"), and the WKT last.
#include "gis/mapcsv/wktcsv.h"

class TElement;
class TRectEntity;

// The layer of the table, named name; the caller owns it.
TRectEntity* TableToLayer(const TWktTable& table, const QString& name);

// The shapes below root as a table.
TWktTable LayerToTable(TElement* root);
