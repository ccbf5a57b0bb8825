#pragma once
// TpolozkaSeznamuCelku: one forest management unit of the catalogue of
// units the user can open on this computer. This is the item with the
// fields the unit data set reads (where the unit's data, auxiliary files and
// maps lie, and its codes); the catalogue set, its disk scan and the
// per-unit settings file build on it above the data set.
//
// It sits below the data set (forest/unit) because the data set keeps the
// item it was opened from and reads its folders; the catalogue itself opens
// data sets and so sits above.
#include "forest/element/forestelement.h"

class TpolozkaSeznamuCelku : public TObecnyLesniPrvek {
    KAVRA_CLASS(TpolozkaSeznamuCelku, TObecnyLesniPrvek)
public:
    TpolozkaSeznamuCelku();
    ~TpolozkaSeznamuCelku() override;
    static void DescribeClass(TClassBuilder<TpolozkaSeznamuCelku>& b);

    // Published under these names; a new item has every text empty and
    // every number 0.
    qint32 LHC_KOD_Sc = 0;              // code of the unit
    qint32 LHC_KOD_ID_Sc = 0;           // identification number of its plan
    QString adresarObecnychDat_Sc;      // where the unit's data lie
    QString AdresarMapy_SC;             // the unit's map folder
    QString TypMapyLHP_St_SC;           // "Kavra", "Orvik" or empty
    QString AdresarPomDat_SC;           // the unit's own auxiliary folder (side object files)
    // The auxiliary folder shared by several computers; when empty, the
    // unit's own auxiliary folder serves.
    QString AdresarSpolecnychPomDat() const;
    QString AdresarSpolecnychPomDat_SC;
};

// Registers the item class in the script class registry (once per process).
void RegisterCatalogueItemClasses();
