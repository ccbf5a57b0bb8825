#pragma once
// The root of the forest-unit map model: it owns the forest management
// units and keeps one cursor per level. Lookups and get-or-create
// operations work one level under the cursors and leave the cursor of
// their level on what they found or made; setting a cursor clears every
// cursor below it. Nothing of the cursors is written to a model file.
#include "gis/units/forestunits.h"

#include <memory>

class Tgis_ForestModel : public TRectEntity {
    KAVRA_CLASS(Tgis_ForestModel, TRectEntity)
public:
    Tgis_ForestModel();
    ~Tgis_ForestModel() override;
    static void DescribeClass(TClassBuilder<Tgis_ForestModel>& b);

    Tgis_LHC* ActualLHC() const;
    Tgis_LS* ActualLS() const;
    Tgis_Oddeleni* ActualOddeleni() const;
    Tgis_Dilec* ActualDilec() const;
    Tgis_Porost* ActualPorost() const;
    Tgis_PorostniSkupina* ActualSkupina() const;
    void SetActualLHC(Tgis_LHC* v);
    void SetActualLS(Tgis_LS* v);
    void SetActualOddeleni(Tgis_Oddeleni* v);
    void SetActualDilec(Tgis_Dilec* v);
    void SetActualPorost(Tgis_Porost* v);
    void SetActualSkupina(Tgis_PorostniSkupina* v);

    // Lookups one level under the cursors (none when missing).
    Tgis_LHC* GetLHCCislo(qint32 number);
    Tgis_LS* GetLSCislo(qint32 number);
    Tgis_Oddeleni* GetOddeleniCislo(qint32 number);
    Tgis_Dilec* GetDilecName(const QString& name);
    Tgis_Porost* GetPorostName(const QString& name);
    Tgis_PorostniSkupina* GetSkupinaName(const QString& name);
    // Get or create: a missing unit is made under the parent cursor (none
    // without it); a forest management unit needs no parent.
    Tgis_LHC* CreateLHCCislo(qint32 number);
    Tgis_LS* CreateLSCislo(qint32 number);
    Tgis_Oddeleni* CreateOddeleniCislo(qint32 number);
    Tgis_Dilec* CreateDilecName(const QString& name);
    Tgis_Porost* CreatePorostName(const QString& name);
    Tgis_PorostniSkupina* CreateSkupinaName(const QString& name);
    Tgis_Porost* CreatePorost(
        qint32 aLHC, qint32 aLS, qint32 aOddeleni, const QString& aDilec, const QString& aPorost);
    Tgis_PorostniSkupina* CreateSkupina(qint32 aLHC, qint32 aLS, qint32 aOddeleni, const QString& aDilec,
        const QString& aPorost, const QString& aSkupina);

    // The compartments of the current forest management unit (the first
    // one becomes current when none is).
    qint32 GetOddCount();
    // A new entity "ODDS" holding those compartments; the caller owns it.
    TOwnerEntity* FindOdds();
    // Every unit's rectangle from its items where it has no shape, then
    // the model's from its units.
    void UpdateAll();
    // Orders the whole tree in place: units, districts and compartments by
    // number, sub-compartments and stands by name ignoring case, stand
    // groups by age class.
    void Sort();

    // The place of a stand group as a host writes it: the cursors set as
    // the writes of LHC_Cislo, ActualLS (none), Oddeleni_Cislo, Dilec_Name,
    // Porost_Name and Skupina_Name in this order set them, each level found
    // through its list's index; the deepest unit found (the stand group,
    // else its stand, sub-compartment, compartment or forest management
    // unit), none when not even the unit is there. A stand group found so
    // is kept by its whole designation (letter case ignored), and asking
    // for it again is one lookup of that designation and the same cursors:
    // a kept place holds while no list of any forest model reports a
    // change, each list on the way holds as many items as it did and each
    // item collection is still its unit's, and the unit and the compartment
    // still bear their numbers. A unit kept as the current one because it
    // bears the number is kept here too.
    Tgis_ForestUnit* FindPlace(qint32 aLHC, qint32 aOddeleni, const QString& aDilec, const QString& aPorost,
        const QString& aSkupina);

    // An item's number or name changed.
    void ItemRekeyed(TElement* item) { m_units.Rekey(item); }
    // The changes of the units' list, reported to its index.
    void AddElement(TElement* element) override;
    void InsertElement(int index, TElement* element) override;
    void Put(int index, TElement* element) override;
    void RemoveElement(TElement* element) override;
    void RemoveElementIndex(int index) override;
    void FreeElement(TElement* element) override;
    void FreeElementIndex(int index) override;
    void FreeAll() override;
    void AfterModelFile() override { m_units.Reset(); }

    bool AutoCreate = false;

private:
    template <class T> T* Cursor(int level) const;
    void SetCursor(int level, TElement* e);
    bool EnsureLHC();

    // The level-by-level lookup of FindPlace.
    Tgis_ForestUnit* FindPlaceByLevels(qint32 aLHC, qint32 aOddeleni, const QString& aDilec,
        const QString& aPorost, const QString& aSkupina);

    quint32 m_cursor[6] = {};
    // The forest management units by number.
    TForestItemIndex m_units;
    // The stand groups found by FindPlace, by their whole designation.
    class TPlaces;
    std::unique_ptr<TPlaces> m_places;
};
