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

// ------------------------------------------------------------ clean-up

namespace {

// The name brought to its first letter: blanks removed, in the case asked
// for, the fallback for a name that does not start with a letter (or is
// empty).
QString OneLetter(const QString& name, bool upper)
{
    QString s = name;
    s.remove(QLatin1Char(' '));
    const QChar fallback = upper ? QLatin1Char('A') : QLatin1Char('a');
    if (s.isEmpty()) return QString(fallback);
    const QChar c = upper ? s.at(0).toUpper() : s.at(0).toLower();
    const bool letter = upper ? (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                              : (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    return QString(letter ? c : fallback);
}

// The first item of the parent that the item is a duplicate of (or the
// item itself): by number for numbered items of a numbered parent, else
// by name ignoring case.
Tgis_ForestUnit* Canonical(Tgis_ItemsForestUnit* parent, Tgis_ForestUnit* item)
{
    auto* numbered = dynamic_cast<Tgis_CisloForestUnit*>(item);
    const bool byNumber = numbered && dynamic_cast<Tgis_CisloForestUnit*>(parent);
    for (int i = 0; i < parent->Items()->Count(); ++i) {
        Tgis_ForestUnit* other = parent->ItemAt(i);
        if (!other) continue;
        if (byNumber) {
            auto* o = dynamic_cast<Tgis_CisloForestUnit*>(other);
            if (o && o->Cislo == numbered->Cislo) return other;
        } else if (other->GetName().compare(item->GetName(), Qt::CaseInsensitive) == 0) {
            return other;
        }
    }
    return item;
}

}  // namespace

KAVRA_IMPLEMENT(TSolveForestModelMishMash, "E_LHCGIS")

void TSolveForestModelMishMash::DescribeClass(TClassBuilder<TSolveForestModelMishMash>& b)
{
    using E = TSolveForestModelMishMash;
    b.prop(
        "ForestModel", [](E* e) { return e->ForestModel(); },
        [](E* e, Tgis_ForestModel* v) { e->SetForestModel(v); });
    b.prop(
        "FreeEmptyItems", [](E* e) { return e->FreeEmptyItems; },
        [](E* e, bool v) { e->FreeEmptyItems = v; });
    b.prop(
        "ZAKAreas", [](E* e) { return e->ZAKAreas(); }, [](E* e, TEntity* v) { e->SetZAKAreas(v); });
    b.prop(
        "DETAreas", [](E* e) { return e->DETAreas(); }, [](E* e, TEntity* v) { e->SetDETAreas(v); });
    b.prop(
        "SilentMode", [](E* e) { return e->SilentMode; }, [](E* e, bool v) { e->SilentMode = v; });
    b.readOnly("EmptyUnits", [](E* e) { return qint32(e->EmptyUnits); }).never();
}

Tgis_ForestModel* TSolveForestModelMishMash::ForestModel() const
{
    return dynamic_cast<Tgis_ForestModel*>(Input());
}
void TSolveForestModelMishMash::SetForestModel(Tgis_ForestModel* m) { SetInput(m); }
TEntity* TSolveForestModelMishMash::ZAKAreas() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_zak));
}
void TSolveForestModelMishMash::SetZAKAreas(TEntity* v) { m_zak = ElementHandle(v); }
TEntity* TSolveForestModelMishMash::DETAreas() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_det));
}
void TSolveForestModelMishMash::SetDETAreas(TEntity* v) { m_det = ElementHandle(v); }

void TSolveForestModelMishMash::DoIt()
{
    Error = 0;
    EmptyUnits = 0;
    Tgis_ForestModel* model = ForestModel();
    if (!model) {
        dx::ui::ui().message(QStringLiteral("Model LHC chybí nebo není modelem LHC!"));
        return;
    }
    for (int i = 0; i < model->Count(); ++i)
        if (auto* unit = dynamic_cast<Tgis_ForestUnit*>(model->Get(i))) SolveForestUnit(unit);
    if (!SilentMode)
        dx::ui::ui().message(QStringLiteral("V modelu LHC bylo odstraněno ") + QString::number(Error)
            + QStringLiteral(" duplicit a myšmašů a ") + QString::number(EmptyUnits)
            + QStringLiteral(" prázdných jednotek"));
}

void TSolveForestModelMishMash::SolveForestUnit(Tgis_ForestUnit* unit)
{
    auto* parent = dynamic_cast<Tgis_ItemsForestUnit*>(unit);
    if (!parent || parent->NoItems()) return;
    Tgis_ForestModelCollection* items = parent->Items();
    // Every name is brought to its letter before the duplicates are
    // sought, so that an earlier item whose name changes is found by a
    // later one of the same letter.
    for (int i = 0; i < items->Count(); ++i) {
        Tgis_ForestUnit* item = parent->ItemAt(i);
        if (dynamic_cast<Tgis_Dilec*>(item))
            item->SetName(OneLetter(item->GetName(), true));
        else if (dynamic_cast<Tgis_Porost*>(item))
            item->SetName(OneLetter(item->GetName(), false));
    }
    for (int i = items->Count() - 1; i >= 0; --i) {
        if (i >= items->Count()) continue;
        Tgis_ForestUnit* item = parent->ItemAt(i);
        if (!item) continue;
        Tgis_ForestUnit* canonical = Canonical(parent, item);
        if (canonical == item) {
            SolveForestUnit(item);
            auto* withItems = dynamic_cast<Tgis_ItemsForestUnit*>(item);
            const bool empty = (withItems && withItems->NoItems() && item->NoGeometry())
                || (dynamic_cast<Tgis_PorostniSkupina*>(item) && item->NoGeometry());
            if (FreeEmptyItems && empty) {
                items->FreeElement(item);
                ++EmptyUnits;
                continue;
            }
            if (item->NoGeometry()) continue;
            TEntity* layer = dynamic_cast<Tgis_Porost*>(item) ? ZAKAreas()
                : dynamic_cast<Tgis_PorostniSkupina*>(item)   ? DETAreas()
                                                              : nullptr;
            if (layer && layer->IndexOf(item) < 0) layer->AddElement(item);
            continue;
        }
        // A duplicate: its items and shape go to the first one.
        if (auto* dup = dynamic_cast<Tgis_ItemsForestUnit*>(item); dup && !dup->NoItems()) {
            auto* into = dynamic_cast<Tgis_ItemsForestUnit*>(canonical);
            if (into) {
                into->CheckItems();
                std::vector<Tgis_ForestUnit*> moved;
                for (int j = 0; j < dup->Items()->Count(); ++j)
                    if (Tgis_ForestUnit* x = dup->ItemAt(j)) moved.push_back(x);
                for (Tgis_ForestUnit* x : moved) {
                    dup->Items()->RemoveElement(x);
                    into->Items()->AddElement(x);
                }
            }
        }
        if (!item->NoGeometry()) canonical->AddGeometry(item->GetGeometry());
        items->FreeElement(item);
        ++Error;
    }
}
