#pragma once
// Geometry strings: typed lists of shapes that are shapes themselves. The
// processing and editing tools collect the shapes they work on into one,
// keep its rectangle with AddAndUpdateRect or ResetAndUpdate, and pass it
// on like any other geometry. The kind of the children is the users'
// convention; a shape of another kind is accepted.
#include "gis/geometry/geometry.h"

class TGeometryString : public TGeometry {
    KAVRA_CLASS(TGeometryString, TGeometry)
public:
    // A shape it holds was cut: the new piece joins the string (the
    // rectangle stays as it is).
    void on_tm_DivideGeometry(TKavraMessage* message) override;
};

class TPolyLineString : public TGeometryString {
    KAVRA_CLASS(TPolyLineString, TGeometryString)
};

class TPointString : public TGeometryString {
    KAVRA_CLASS(TPointString, TGeometryString)
};

class TTextString : public TGeometryString {
    KAVRA_CLASS(TTextString, TGeometryString)
};

class TAreaString : public TGeometryString {
    KAVRA_CLASS(TAreaString, TGeometryString)
};
