#pragma once
// Merging one forest-unit model into another, and tidying one.
//
// The join: the sub-compartments of the
// source, with everything below them, move under the compartments of the
// same numbers in the target (made when missing), so that afterwards each
// belongs to one model only; a sub-compartment of the same name already in
// the target stays beside the one moved in.
#include "core/tools/tool.h"

class TEntity;
class TRectEntity;
class Tgis_ForestModel;
class Tgis_ForestUnit;

class TJoinForestModel : public TTool {
    KAVRA_CLASS(TJoinForestModel, TTool)
public:
    static void DescribeClass(TClassBuilder<TJoinForestModel>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;

    // The target: the tool's input.
    Tgis_ForestModel* ForestModel() const;
    void SetForestModel(Tgis_ForestModel* m);
    Tgis_ForestModel* ForestModel1() const;
    void SetForestModel1(Tgis_ForestModel* m);
    // The source's units of management go to the target's unit of the same
    // number; without it (and with a target that has units) all go to the
    // target's first unit.
    bool CHeckLHCNumber = false;
    // What the last run moved.
    int Moved = 0;

private:
    quint32 m_source = 0;
};

// Tidies a forest-unit model: sub-compartment and stand names are brought
// to one letter (upper case for sub-compartments, lower case for stands,
// "A" or "a" for a name that does not start with a letter), two units of
// one number or name under one parent are merged into the first, and with
// FreeEmptyItems units without items and without a shape, and stand groups
// without a shape, are freed. Surviving stands and stand groups with shapes
// are entered in ZAKAreas and DETAreas when given.
class TSolveForestModelMishMash : public TTool {
    KAVRA_CLASS(TSolveForestModelMishMash, TTool)
public:
    static void DescribeClass(TClassBuilder<TSolveForestModelMishMash>& b);
    void DoIt() override;
    void SolveForestUnit(Tgis_ForestUnit* unit);

    Tgis_ForestModel* ForestModel() const;
    void SetForestModel(Tgis_ForestModel* m);
    TEntity* ZAKAreas() const;
    void SetZAKAreas(TEntity* v);
    TEntity* DETAreas() const;
    void SetDETAreas(TEntity* v);

    bool FreeEmptyItems = false;
    bool SilentMode = false;
    // Merged duplicates are counted in Error.
    int EmptyUnits = 0;

private:
    quint32 m_zak = 0;
    quint32 m_det = 0;
};

// Copies selected stands (SelectIsZAK) or stand groups, each with its
// stand and the units above, into the target model: units are found by
// number or name there and made when missing, a new stand takes the
// source's values, and the copied stand groups take theirs. The shapes are
// those of the source (a shape may belong to several map objects); the
// units are the target's own. Error: 1
// without target, 2 a selected element that is no forest unit, 3 one of
// the wrong level, 4 a target that holds the selected units.
class TDuplicateForestModelForSelect : public TJoinForestModel {
    KAVRA_CLASS(TDuplicateForestModelForSelect, TJoinForestModel)
public:
    static void DescribeClass(TClassBuilder<TDuplicateForestModelForSelect>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;

    TEntity* Select() const;
    void SetSelect(TEntity* v);
    TEntity* DETAreas() const;
    void SetDETAreas(TEntity* v);
    TEntity* ZAKAreas() const;
    void SetZAKAreas(TEntity* v);
    bool SelectIsZAK = false;

private:
    quint32 m_select = 0;
    quint32 m_det = 0;
    quint32 m_zak = 0;
};

// Hangs every stand group of a detail layer under the stand its shape lies
// in: at the label point of each of its areas the stand there is sought; a
// stand group is moved into the first stand found (with FixPorost into the
// stand of its own letter in that stand's sub-compartment, made when
// missing). Stand groups with an area where no stand is, and those lying in
// more than one stand, are listed under the output "Chyby propojení
// DETailu na ZAK".
class TCheckForestConnection : public TTool {
    KAVRA_CLASS(TCheckForestConnection, TTool)
public:
    static void DescribeClass(TClassBuilder<TCheckForestConnection>& b);
    void DoIt() override;

    TEntity* DetLayer() const;
    void SetDetLayer(TEntity* v);
    Tgis_ForestModel* ForestModel() const;
    void SetForestModel(Tgis_ForestModel* m);
    bool FixPorost = false;

    // The output and its two lists, made on first use.
    TOwnerEntity* Errors();
    TRectEntity* Missing();
    TRectEntity* Several();
    int MissingCount = 0;
    int SeveralCount = 0;

private:
    TRectEntity* ErrorList(const QString& name);
    quint32 m_det = 0;
    quint32 m_model = 0;
    quint32 m_errors = 0;
};
