#pragma once
// Merging one forest-unit model into another: the sub-compartments of the
// source, with everything below them, move under the compartments of the
// same numbers in the target (made when missing), so that afterwards each
// belongs to one model only; a sub-compartment of the same name already in
// the target stays beside the one moved in.
#include "core/tools/tool.h"

class Tgis_ForestModel;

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
