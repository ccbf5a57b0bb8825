#pragma once
// The parcel-model selector: the cadastral area, parcel group, parcel and
// parcel part of the cadastre's parcel model that lie under a model point.
// The map tools, the model builders and the cadastre dialogs make it; a
// search near the previous one is answered from the group found last.
#include "gis/tools/frameselect.h"

class Tgis_ParcelModel;
class Tgis_Katastr;
class Tgis_SkupinaParcel;
class Tgis_Parcela;
class Tgis_ParcelaCast;

class TParcelModelSelector : public TFrameSelector {
    KAVRA_CLASS(TParcelModelSelector, TFrameSelector)
public:
    // Runs its FindInput.
    TParcelModelSelector();
    static void DescribeClass(TClassBuilder<TParcelModelSelector>& b);

    // The first parcel model among the elements of the object model's
    // entity "Data"; none when there is none.
    void FindInput() override;
    // Finds what lies under (X, Y); nothing without a model.
    void DoIt() override;
    // The group accepts the point: its own shape is hit, or (by parcels) a
    // part of its parcels or one of its own parts is; the part found and its
    // parcel are set.
    bool TestForXY(Tgis_SkupinaParcel* group);

    Tgis_ParcelModel* ParcelModel() const;
    void SetParcelModel(Tgis_ParcelModel* model);
    Tgis_Katastr* ActualKatastr() const;
    void SetActualKatastr(Tgis_Katastr* k);
    // The group found is the tool's output.
    Tgis_SkupinaParcel* ActualSkupinaParcel() const;
    void SetActualSkupinaParcel(Tgis_SkupinaParcel* g);
    Tgis_Parcela* ActualParcela() const;
    void SetActualParcela(Tgis_Parcela* p);
    Tgis_ParcelaCast* ActualParCast() const;
    void SetActualParCast(Tgis_ParcelaCast* c);

    // Search through parcels and parts even where a group has a shape.
    bool SelectByParcely = false;

private:
    quint32 m_model = 0;
    quint32 m_katastr = 0;
    quint32 m_parcela = 0;
    quint32 m_parcast = 0;
};
