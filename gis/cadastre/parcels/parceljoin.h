#pragma once
// Parcel models brought to the current layout, merged and cut down: the
// upgrade of a stored model (parts in the parcel-area layer, forest
// managers as elements of their own), the join of a second model into the
// first, the copy of a selection of parts into another model, and the
// removal of empty and shapeless units. Faults are told through the user
// interaction and end the run; what is done stays done. Source and target
// share shapes and attribute lists instead of copying them.
#include "core/tools/tool.h"

class TEntity;
class TGis_OLHs;
class Tgis_Majitel;
class Tgis_Majitele;
class Tgis_ParcelModel;
class Tgis_Parcela;
class Tgis_ParcelaCast;

class TUpgradeParcelModel : public TTool {
    KAVRA_CLASS(TUpgradeParcelModel, TTool)
public:
    static void DescribeClass(TClassBuilder<TUpgradeParcelModel>& b);
    void DoIt() override;

    Tgis_ParcelModel* ParcelModel() const;
    void SetParcelModel(Tgis_ParcelModel* v);
    TEntity* Areas() const;
    void SetAreas(TEntity* v);
    TGis_OLHs* OLHs() const;
    void SetOLHs(TGis_OLHs* v);

private:
    void ToVersion2(Tgis_ParcelModel* model, TEntity* areas);
    void ToVersion3(Tgis_ParcelModel* model, TEntity* areas);
    quint32 m_model = 0, m_areas = 0, m_olhs = 0;
};

class TJoinParcelModel : public TTool {
    KAVRA_CLASS(TJoinParcelModel, TTool)
public:
    static void DescribeClass(TClassBuilder<TJoinParcelModel>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;

    // The target is the tool's input.
    Tgis_ParcelModel* ParcelModel() const;
    void SetParcelModel(Tgis_ParcelModel* v);
    Tgis_ParcelModel* ParcelModel1() const;
    void SetParcelModel1(Tgis_ParcelModel* v);
    Tgis_Majitele* Majitele() const;
    void SetMajitele(Tgis_Majitele* v);
    // The owner list of the project data ("DATA") that holds the target.
    void FindMajitele();

    bool ForestOnly = false;
    bool SKPOnly = false;

private:
    quint32 m_model1 = 0, m_majitele = 0;
};

class TDuplicateParcelModelForSelect : public TJoinParcelModel {
    KAVRA_CLASS(TDuplicateParcelModelForSelect, TJoinParcelModel)
public:
    static void DescribeClass(TClassBuilder<TDuplicateParcelModelForSelect>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;

    TEntity* Select() const;
    void SetSelect(TEntity* v);
    TEntity* PARAreas() const;
    void SetPARAreas(TEntity* v);
    // The owner of the owner list of the same number, else a new one there
    // with the owner's values; none without a list or an owner.
    Tgis_Majitel* GetMajitelCopy(Tgis_Majitel* owner);

private:
    quint32 m_select = 0, m_parAreas = 0;
};

class TSolveParcelModelMishMash : public TTool {
    KAVRA_CLASS(TSolveParcelModelMishMash, TTool)
public:
    static void DescribeClass(TClassBuilder<TSolveParcelModelMishMash>& b);
    void DoIt() override;

    Tgis_ParcelModel* ParcelModel() const;
    void SetParcelModel(Tgis_ParcelModel* v);
    TEntity* PARAreas() const;
    void SetPARAreas(TEntity* v);

    bool SilentMode = false;
    bool FreeEmptyItems = false;
    bool FreeEmptyMajitel = false;
    qint32 EmptyUnits = 0;

private:
    quint32 m_parAreas = 0;
};
