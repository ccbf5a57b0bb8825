/*
 * Converts coordinate triples between a system's own axes and ICS, and hands out the system
 * objects by numeric id. TJTSK negates all three values and TGauss_Kruger copies them unchanged,
 * so in both the two directions undo each other. TWCSLibrary searches its own elements first and
 * creates a system only when none has the id.
 */
#include "gis/geometry/wcs.h"

#include "gis/geometry/coordinate.h"

namespace {
const char* const kUnit = "Geometry";
}

KAVRA_IMPLEMENT(TWCS, kUnit)

void TWCS::DescribeClass(TClassBuilder<TWCS>& b)
{
    // Replaces the element's own ID among the published values.
    b.prop(
        "ID", [](TWCS* w) { return int(w->WCSID()); }, [](TWCS* w, int v) { w->SetWCSID(quint8(v)); });
    b.prop(
        "Coord1Name", [](TWCS* w) { return w->Coord1Name(); },
        [](TWCS* w, const QString& v) { w->SetCoord1Name(v); });
    b.prop(
        "Coord2Name", [](TWCS* w) { return w->Coord2Name(); },
        [](TWCS* w, const QString& v) { w->SetCoord2Name(v); });
    b.prop(
        "Coord3Name", [](TWCS* w) { return w->Coord3Name(); },
        [](TWCS* w, const QString& v) { w->SetCoord3Name(v); });
}

void TWCS::GiveICS(TWCSReal, TWCSReal, TWCSReal, TWCSReal&, TWCSReal&, TWCSReal&) { }

void TWCS::GiveDEZFromICS(TWCSReal, TWCSReal, TWCSReal, TWCSReal&, TWCSReal&, TWCSReal&) { }

KAVRA_IMPLEMENT(TGeographic_DEZ, kUnit)

void TGeographic_DEZ::GiveWGS84(TWCSReal, TWCSReal, TWCSReal, TWCSReal&, TWCSReal&, TWCSReal&) { }

void TGeographic_DEZ::GiveDEZFromWGS84(TWCSReal, TWCSReal, TWCSReal, TWCSReal&, TWCSReal&, TWCSReal&) { }

KAVRA_IMPLEMENT(TJTSK, kUnit)

void TJTSK::GiveICS(TWCSReal crd1, TWCSReal crd2, TWCSReal crd3, TWCSReal& x, TWCSReal& y, TWCSReal& z)
{
    x = -crd1;
    y = -crd2;
    z = -crd3;
}

void TJTSK::GiveDEZFromICS(TWCSReal x, TWCSReal y, TWCSReal z, TWCSReal& crd1, TWCSReal& crd2, TWCSReal& crd3)
{
    crd1 = -x;
    crd2 = -y;
    crd3 = -z;
}

// Changes the caller's object in place and returns the same pointer, so the old values are gone
// afterwards; null is passed through.
TCoordinate* TJTSK::RecalculateToICS(TCoordinate* coord)
{
    if (coord) {
        coord->SetX(-coord->GetX());
        coord->SetY(-coord->GetY());
        coord->SetZ(-coord->GetZ());
    }
    return coord;
}

// Negation is its own inverse: 5 becomes -5 and then 5 again. A change to RecalculateToICS that
// breaks this symmetry needs a separate body here.
TCoordinate* TJTSK::RecalculateFromICS(TCoordinate* coord) { return RecalculateToICS(coord); }

KAVRA_IMPLEMENT(TGauss_Kruger, kUnit)

void TGauss_Kruger::GiveICS(
    TWCSReal crd1, TWCSReal crd2, TWCSReal crd3, TWCSReal& x, TWCSReal& y, TWCSReal& z)
{
    x = crd1;
    y = crd2;
    z = crd3;
}

void TGauss_Kruger::GiveDEZFromICS(
    TWCSReal x, TWCSReal y, TWCSReal z, TWCSReal& crd1, TWCSReal& crd2, TWCSReal& crd3)
{
    crd1 = x;
    crd2 = y;
    crd3 = z;
}

KAVRA_IMPLEMENT(TWCSLibrary, kUnit)

TWCS* TWCSLibrary::GetWCSID(quint8 id)
{
    // The first match wins; elements that are not a TWCS are skipped by the cast.
    for (int i = 0; i < Count(); ++i) {
        auto* wcs = dynamic_cast<TWCS*>(Get(i));
        if (wcs && wcs->WCSID() == id) return wcs;
    }
    TWCS* made = nullptr;
    // Ids other than 1 and 2 are found only if already in the library; otherwise the result is
    // null and nothing is added.
    if (id == 1)
        made = new TJTSK();
    else if (id == 2)
        made = new TGauss_Kruger();
    // Later calls find this object in the scan above, provided its WCSID() equals id.
    if (made) AddElement(made);
    return made;
}
