#include "gis/cadastre/forest/forestjoin.h"

#include "core/model/registry.h"
#include "gis/units/forestmodel.h"
#include "platform/ui/userinteraction.h"

#include <vector>

namespace {

// The items of a unit as they are now, so that moving them away does not
// disturb the walk.
template <class T> std::vector<T*> ItemsOf(Tgis_ItemsForestUnit* unit)
{
    std::vector<T*> out;
    for (int i = 0; unit && !unit->NoItems() && i < unit->Items()->Count(); ++i)
        if (auto* t = dynamic_cast<T*>(unit->ItemAt(i))) out.push_back(t);
    return out;
}

}  // namespace

KAVRA_IMPLEMENT(TJoinForestModel, "E_LHCGIS")

void TJoinForestModel::DescribeClass(TClassBuilder<TJoinForestModel>& b)
{
    using E = TJoinForestModel;
    b.prop(
        "ForestModel", [](E* e) { return e->ForestModel(); },
        [](E* e, Tgis_ForestModel* v) { e->SetForestModel(v); });
    b.prop(
        "ForestModel1", [](E* e) { return e->ForestModel1(); },
        [](E* e, Tgis_ForestModel* v) { e->SetForestModel1(v); });
    b.prop(
        "CHeckLHCNumber", [](E* e) { return e->CHeckLHCNumber; },
        [](E* e, bool v) { e->CHeckLHCNumber = v; });
    b.readOnly("Moved", [](E* e) { return qint32(e->Moved); }).never();
}

QString TJoinForestModel::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("ForestModel1");
    case 1:
        return QStringLiteral("ForestModel");
    default:
        return TTool::NumberToPropertyName(number);
    }
}

Tgis_ForestModel* TJoinForestModel::ForestModel() const { return dynamic_cast<Tgis_ForestModel*>(Input()); }
void TJoinForestModel::SetForestModel(Tgis_ForestModel* m) { SetInput(m); }
Tgis_ForestModel* TJoinForestModel::ForestModel1() const
{
    return dynamic_cast<Tgis_ForestModel*>(ElementFromHandle(m_source));
}
void TJoinForestModel::SetForestModel1(Tgis_ForestModel* m) { m_source = ElementHandle(m); }

void TJoinForestModel::DoIt()
{
    Moved = 0;
    Tgis_ForestModel* target = ForestModel();
    Tgis_ForestModel* source = ForestModel1();
    if (!target || !source) {
        dx::ui::ui().message(QStringLiteral("Chybí jeden z modelů LHC pro spojení!"));
        return;
    }
    // A model joined into itself already holds all it has.
    if (target == source) return;
    std::vector<Tgis_LHC*> units;
    for (int i = 0; i < source->Count(); ++i)
        if (auto* lhc = dynamic_cast<Tgis_LHC*>(source->Get(i))) units.push_back(lhc);
    for (Tgis_LHC* lhc : units) {
        if (CHeckLHCNumber || target->Count() == 0) {
            target->CreateLHCCislo(lhc->Cislo);
        } else {
            Tgis_LHC* first = nullptr;
            for (int i = 0; !first && i < target->Count(); ++i)
                first = dynamic_cast<Tgis_LHC*>(target->Get(i));
            if (!first) first = target->CreateLHCCislo(lhc->Cislo);
            target->SetActualLHC(first);
        }
        for (Tgis_LS* ls : ItemsOf<Tgis_LS>(lhc)) {
            target->CreateLSCislo(ls->Cislo);
            for (Tgis_Oddeleni* odd : ItemsOf<Tgis_Oddeleni>(ls)) {
                Tgis_Oddeleni* into = target->CreateOddeleniCislo(odd->Cislo);
                if (!into) continue;
                into->CheckItems();
                // Moved, not shared: a sub-compartment held by both models
                // would be one object under two compartments, its parent
                // links and its freeing depending on which model asks.
                for (Tgis_Dilec* dilec : ItemsOf<Tgis_Dilec>(odd)) {
                    odd->Items()->RemoveElement(dilec);
                    into->Items()->AddElement(dilec);
                    ++Moved;
                }
            }
        }
    }
    target->UpdateAll();
    target->Sort();
}
