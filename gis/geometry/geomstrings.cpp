/*
 * Implements the five string classes under one shared unit name; a divide message without an
 * element leaves the string as it was.
 */
#include "gis/geometry/geomstrings.h"

namespace {
const char* const kUnit = "Geometry";
}

KAVRA_IMPLEMENT(TGeometryString, kUnit)

void TGeometryString::on_tm_DivideGeometry(TKavraMessage* message)
{
    if (!message) return;
    if (TElement* piece = message->Data()) AddElement(piece);
}

KAVRA_IMPLEMENT(TPolyLineString, kUnit)
KAVRA_IMPLEMENT(TPointString, kUnit)
KAVRA_IMPLEMENT(TTextString, kUnit)
KAVRA_IMPLEMENT(TAreaString, kUnit)
