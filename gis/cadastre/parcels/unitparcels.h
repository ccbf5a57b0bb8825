#pragma once
// The parcel model of a unit's owners, made from its forest records where
// no cadastral drawing is at hand: the owners and forest managers of the
// unit's stands become the owner and manager lists, every cadastral area
// that a stand group lies in becomes an area of the model, every owner in
// an area a parcel group of that area, every compartment of the owner in
// the area a parcel of the group (stem number the compartment, subdivision
// the owner code), and every stand group a part of that parcel with the
// stand group's area as its registered area, its owner and its manager.
// The records are read through the unit's cadastres by owners, one
// compartment at a time from the unit's source.
#include <QString>

class TEntity;
class TLesniCelek;
class Tgis_Majitele;
class TGis_OLHs;
class Tgis_ParcelModel;

struct TUnitParcelModel {
    Tgis_Majitele* Owners = nullptr;
    TGis_OLHs* Managers = nullptr;
    Tgis_ParcelModel* Model = nullptr;
    // Stand groups made into parts, and those left out because they name
    // no owner or no cadastral area.
    int Parts = 0;
    int LeftOut = 0;
};

// The designation of a part made of a stand group: compartment,
// sub-compartment, stand and stand group, trimmed and joined by blanks.
QString StandGroupPartID(qint32 odd, const QString& dil, const QString& por, const QString& psk);

// Fills the first owner list, manager list and parcel model among the
// children of data (each made and added when missing; what they held is
// kept, and a part of the same designation is not made twice).
TUnitParcelModel BuildParcelModelOfOwners(TLesniCelek& unit, TEntity& data);
