#pragma once
// The root of the forest-unit map model: it owns the forest management
// units and keeps one cursor per level. Lookups and get-or-create
// operations work one level under the cursors and leave the cursor of
// their level on what they found or made; setting a cursor clears every
// cursor below it. Nothing of the cursors is written to a model file.
#include "gis/units/forestunits.h"

class Tgis_ForestModel : public TRectEntity {
    KAVRA_CLASS(Tgis_ForestModel, TRectEntity)
public:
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

    bool AutoCreate = false;

private:
    template <class T> T* Cursor(int level) const;
    void SetCursor(int level, TElement* e);
    bool EnsureLHC();

    quint32 m_cursor[6] = {};
};
