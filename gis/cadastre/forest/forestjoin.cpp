/*
 * Joins, cleans up, copies and checks forest-unit models, with one tool for each task, whose
 * models and layers are set before DoIt is called. The join moves sub-compartments into a target
 * model without looking for equal names; the clean-up merges such duplicates, frees empty units
 * and fills the layers of stands and stand groups. The copy rebuilds selected units in another
 * model and leaves their source in place. The check finds the stand under each area of a stand
 * group and links the group to it. Layers and second models are held as handles and looked up at
 * each use, so their getters can give null.
 */
#include "gis/cadastre/forest/forestjoin.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/rectentity.h"
#include "gis/tools/frameselect.h"
#include "gis/units/forestmodel.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>

#include <vector>

namespace {

// The items of a unit as they are now, so that moving them away does not
// disturb the walk.
template <class T> std::vector<T*> ItemsOf(Tgis_ItemsForestUnit* unit)
{
    std::vector<T*> out;
    // NoItems is asked before Items(), so a null unit or one without items gives an empty list.
    // Items of another class are left out, and stay where they are when the caller moves the rest.
    for (int i = 0; unit && !unit->NoItems() && i < unit->Items()->Count(); ++i)
        if (auto* t = dynamic_cast<T*>(unit->ItemAt(i))) out.push_back(t);
    return out;
}

}  // namespace

// Moves the sub-compartments of the model ForestModel1 into ForestModel, with all that hangs under
// them. The source keeps its units, districts and compartments, which are only matched by number
// in the target.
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

// Position 0 is the source and position 1 the target, the reverse of the order in which
// DescribeClass lists them.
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
// Null when the handle gives no element or one that is not a forest model; DoIt then stops with a
// message.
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
        // With the number check, each source unit goes to the target unit of its own number.
        // Without it, all go to the first unit of the target, whatever its number. Joining units
        // 411 and 412 into an empty target without the check makes 411 for the first and then puts
        // the content of 412 under 411 too, as the target is no longer empty.
        if (CHeckLHCNumber || target->Count() == 0) {
            target->CreateLHCCislo(lhc->Cislo);
        } else {
            Tgis_LHC* first = nullptr;
            for (int i = 0; !first && i < target->Count(); ++i)
                first = dynamic_cast<Tgis_LHC*>(target->Get(i));
            // The target can hold elements of which none is such a unit, so the first one may
            // still have to be made.
            if (!first) first = target->CreateLHCCislo(lhc->Cislo);
            // The calls below pass only a number, so the unit they work under must be made the
            // actual one first.
            target->SetActualLHC(first);
        }
        for (Tgis_LS* ls : ItemsOf<Tgis_LS>(lhc)) {
            // Called for its effect on the target's actual district, under which the compartments
            // of the inner loop are then sought or made; the result is not needed.
            target->CreateLSCislo(ls->Cislo);
            for (Tgis_Oddeleni* odd : ItemsOf<Tgis_Oddeleni>(ls)) {
                Tgis_Oddeleni* into = target->CreateOddeleniCislo(odd->Cislo);
                // Without a compartment to receive them, the sub-compartments stay in the source
                // and are not counted in Moved.
                if (!into) continue;
                // Has to come before Items() is used on a compartment that may have no items yet.
                into->CheckItems();
                // Moved, not shared: a sub-compartment held by both models
                // would be one object under two compartments, its parent
                // links and its freeing depending on which model asks.
                for (Tgis_Dilec* dilec : ItemsOf<Tgis_Dilec>(odd)) {
                    // Taken out of the old list before it enters the new one, so that it is never
                    // in both. An equal name in the new list is not looked for;
                    // TSolveForestModelMishMash merges such duplicates.
                    odd->Items()->RemoveElement(dilec);
                    into->Items()->AddElement(dilec);
                    ++Moved;
                }
            }
        }
    }
    // Done once after all the moves, when no list is being walked any more.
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
    // In upper case " b2" gives "B", while "12" and an empty name give "A". Only A to Z count as
    // letters, so a name that starts with an accented letter gets the fallback too.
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
    // The item is in the parent's list itself, so the search ends at the item or at an earlier
    // one. A result other than the item therefore has a lower index, which the backward walk in
    // SolveForestUnit relies on.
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

// Brings the names of sub-compartments and stands to one letter, merges the units that then have
// the same name or number, and can free the empty ones. Units with a shape are entered in the
// layers ZAKAreas (stands) and DETAreas (stand groups) on the way.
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
    // The units at the top of the model are only descended into: the comparing and freeing is done
    // among the items of a parent.
    for (int i = 0; i < model->Count(); ++i)
        if (auto* unit = dynamic_cast<Tgis_ForestUnit*>(model->Get(i))) SolveForestUnit(unit);
    if (!SilentMode)
        dx::ui::ui().message(QStringLiteral("V modelu LHC bylo odstraněno ") + QString::number(Error)
            + QStringLiteral(" duplicit a myšmašů a ") + QString::number(EmptyUnits)
            + QStringLiteral(" prázdných jednotek"));
}

// Solves the items of one unit and, through them, all levels below. A unit that cannot have items,
// or has none, ends the descent.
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
    // Backwards, so that freeing an item does not shift those still to come, and so that the first
    // of several duplicates is reached last, when it already holds the items of the others.
    // Sub-compartments "A1", "B" and "a 2" are now A, B and A: the third gives its items to the
    // first and is freed, then B is solved, then the first with the items of both.
    for (int i = items->Count() - 1; i >= 0; --i) {
        if (i >= items->Count()) continue;
        Tgis_ForestUnit* item = parent->ItemAt(i);
        if (!item) continue;
        Tgis_ForestUnit* canonical = Canonical(parent, item);
        if (canonical == item) {
            // The levels below are solved before this item is judged empty, so that what was freed
            // there counts.
            SolveForestUnit(item);
            auto* withItems = dynamic_cast<Tgis_ItemsForestUnit*>(item);
            // A unit with items is empty when it has neither items nor a shape; a stand group is
            // empty as soon as it has no shape.
            const bool empty = (withItems && withItems->NoItems() && item->NoGeometry())
                || (dynamic_cast<Tgis_PorostniSkupina*>(item) && item->NoGeometry());
            if (FreeEmptyItems && empty) {
                items->FreeElement(item);
                ++EmptyUnits;
                // The item is gone, so nothing below may touch it.
                continue;
            }
            if (item->NoGeometry()) continue;
            TEntity* layer = dynamic_cast<Tgis_Porost*>(item) ? ZAKAreas()
                : dynamic_cast<Tgis_PorostniSkupina*>(item)   ? DETAreas()
                                                              : nullptr;
            // IndexOf keeps a unit that is already in the layer from being entered twice, for
            // instance when the tool runs again.
            if (layer && layer->IndexOf(item) < 0) layer->AddElement(item);
            continue;
        }
        // A duplicate: its items and shape go to the first one.
        if (auto* dup = dynamic_cast<Tgis_ItemsForestUnit*>(item); dup && !dup->NoItems()) {
            auto* into = dynamic_cast<Tgis_ItemsForestUnit*>(canonical);
            if (into) {
                into->CheckItems();
                // Gathered first, since RemoveElement shortens the list that is being read.
                std::vector<Tgis_ForestUnit*> moved;
                for (int j = 0; j < dup->Items()->Count(); ++j)
                    if (Tgis_ForestUnit* x = dup->ItemAt(j)) moved.push_back(x);
                for (Tgis_ForestUnit* x : moved) {
                    dup->Items()->RemoveElement(x);
                    into->Items()->AddElement(x);
                }
            }
        }
        // The shape is handed over before the item is freed. The first unit's own values, such as
        // its colour, stay as they are.
        if (!item->NoGeometry()) canonical->AddGeometry(item->GetGeometry());
        items->FreeElement(item);
        ++Error;
    }
}

// ------------------------------------------------------------ copy

KAVRA_IMPLEMENT(TDuplicateForestModelForSelect, "E_LHCGIS")

void TDuplicateForestModelForSelect::DescribeClass(TClassBuilder<TDuplicateForestModelForSelect>& b)
{
    using E = TDuplicateForestModelForSelect;
    b.prop(
        "Select", [](E* e) { return e->Select(); }, [](E* e, TEntity* v) { e->SetSelect(v); });
    b.prop(
        "DETAreas", [](E* e) { return e->DETAreas(); }, [](E* e, TEntity* v) { e->SetDETAreas(v); });
    b.prop(
        "ZAKAreas", [](E* e) { return e->ZAKAreas(); }, [](E* e, TEntity* v) { e->SetZAKAreas(v); });
    b.prop(
        "SelectIsZAK", [](E* e) { return e->SelectIsZAK; }, [](E* e, bool v) { e->SelectIsZAK = v; });
}

// The positions by which the layers and the kind of selection can be given, in another order than
// in DescribeClass.
QString TDuplicateForestModelForSelect::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("Select");
    case 1:
        return QStringLiteral("DETAreas");
    case 2:
        return QStringLiteral("ZAKAreas");
    case 3:
        return QStringLiteral("SelectIsZAK");
    default:
        return TTool::NumberToPropertyName(number);
    }
}

TEntity* TDuplicateForestModelForSelect::Select() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_select));
}
void TDuplicateForestModelForSelect::SetSelect(TEntity* v) { m_select = ElementHandle(v); }
TEntity* TDuplicateForestModelForSelect::DETAreas() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_det));
}
void TDuplicateForestModelForSelect::SetDETAreas(TEntity* v) { m_det = ElementHandle(v); }
TEntity* TDuplicateForestModelForSelect::ZAKAreas() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_zak));
}
void TDuplicateForestModelForSelect::SetZAKAreas(TEntity* v) { m_zak = ElementHandle(v); }

// Copies the selected units into ForestModel, making the levels above them where the target has
// none. The selection holds stands, each copied with all its groups, or, without SelectIsZAK,
// stand groups, each of which brings its stand along.
void TDuplicateForestModelForSelect::DoIt()
{
    Error = 0;
    Tgis_ForestModel* target = ForestModel();
    // Sets the error number and tells the user: 1 for no target, 2 for an element that is no
    // forest unit, 3 for a unit of the wrong kind for SelectIsZAK, 4 for a copy into the same
    // model. Within the loop it ends the run at once, so units copied before it stay in the target
    // and the updates at the end are not reached.
    auto stop = [&](int error, const char* text) {
        Error = error;
        dx::ui::ui().message(QString::fromUtf8(text));
    };
    if (!target) return stop(1, "Chybí Forest Model!");
    TEntity* select = Select();
    // Nothing selected is no error: the run ends silently with Error 0.
    if (!select || select->Count() == 0) return;
    TEntity* det = DETAreas();
    TEntity* zak = ZAKAreas();
    for (int i = 0; i < select->Count(); ++i) {
        auto* unit = dynamic_cast<Tgis_ForestUnit*>(select->Get(i));
        if (!unit) return stop(2, "ForestModel neznámý typ výběru!");
        Tgis_Porost* stand = nullptr;
        std::vector<Tgis_PorostniSkupina*> groups;
        if (SelectIsZAK) {
            stand = dynamic_cast<Tgis_Porost*>(unit);
            if (!stand) return stop(3, "FM por Chybný typ výběru!");
            for (int j = 0; !stand->NoItems() && j < stand->Items()->Count(); ++j)
                if (auto* g = dynamic_cast<Tgis_PorostniSkupina*>(stand->ItemAt(j))) groups.push_back(g);
        } else {
            auto* g = dynamic_cast<Tgis_PorostniSkupina*>(unit);
            if (!g) return stop(3, "FM psk Chybný typ výběru!");
            stand = g->GetPorost();
            groups.push_back(g);
        }
        // A unit that is not linked up through every level has no place in the target and is
        // passed over without a message.
        if (!stand) continue;
        Tgis_LHC* lhc = stand->GetLHC();
        Tgis_LS* ls = stand->GetLS();
        Tgis_Oddeleni* odd = stand->GetOddeleni();
        Tgis_Dilec* dilec = stand->GetDilec();
        if (!lhc || !ls || !odd || !dilec) continue;
        target->SetActualLHC(nullptr);
        Tgis_LHC* into = target->GetLHCCislo(lhc->Cislo);
        // The search by number gives the very unit the stand belongs to only if source and target
        // are one model. It is tested before anything is made for this unit.
        if (into == lhc) return stop(4, "Pokoušíte se duplikovat model LHC do sebe sama!");
        if (!into) {
            into = target->CreateLHCCislo(lhc->Cislo);
            into->Nazev = lhc->Nazev;
            into->LHC_QVT = lhc->LHC_QVT;
        }
        // From here down each call passes only a number or a name, so the levels must be made in
        // this order, each under the one before.
        target->SetActualLHC(into);
        target->CreateLSCislo(ls->Cislo);
        target->CreateOddeleniCislo(odd->Cislo);
        target->CreateDilecName(dilec->GetName());
        // A stand already in the target keeps its values and shape and is not entered in the layer
        // again. With two groups of one stand selected, the first makes the stand's copy and the
        // second finds it.
        Tgis_Porost* copy = target->GetPorostName(stand->GetName());
        if (!copy) {
            copy = target->CreatePorostName(stand->GetName());
            copy->KVAL_P = stand->KVAL_P;
            copy->Barva = stand->Barva;
            copy->Znacka = stand->Znacka;
            copy->KATS = stand->KATS;
            copy->ZVL_STATUT = stand->ZVL_STATUT;
            copy->KAT_Poznamka = stand->KAT_Poznamka;
            stand->AfterCopy(copy);
            if (!stand->NoGeometry()) copy->SetGeometry(stand->GetGeometry());
            if (zak) zak->AddElement(copy);
        }
        for (Tgis_PorostniSkupina* g : groups) {
            // CreateSkupinaName gets only the group's name, so the stand it belongs to is set
            // before each call.
            target->SetActualPorost(copy);
            Tgis_PorostniSkupina* gc = target->CreateSkupinaName(g->GetName());
            gc->VEK_ST = g->VEK_ST;
            gc->Barva = g->Barva;
            gc->Znacka = g->Znacka;
            gc->LVS = g->LVS;
            if (!g->NoGeometry()) gc->AddGeometry(g->GetGeometry());
            g->AfterCopy(gc);
            // The group may be one that was in the target and its layer before, hence the search;
            // a stand needs none, as it is entered only when it has just been made.
            if (det && det->IndexOf(gc) < 0) det->AddElement(gc);
        }
    }
    target->UpdateAll();
    // The cast gives null for a layer that is not set as well as for one of another class, so both
    // are passed over.
    if (auto* r = dynamic_cast<TRectEntity*>(det)) r->ResetAndUpdate();
    if (auto* r = dynamic_cast<TRectEntity*>(zak)) r->ResetAndUpdate();
}

// ------------------------------------------------------------ connection check

KAVRA_IMPLEMENT(TCheckForestConnection, "E_LHCGIS")

void TCheckForestConnection::DescribeClass(TClassBuilder<TCheckForestConnection>& b)
{
    using E = TCheckForestConnection;
    b.prop(
        "DetLayer", [](E* e) { return e->DetLayer(); }, [](E* e, TEntity* v) { e->SetDetLayer(v); });
    b.prop(
        "ForestModel", [](E* e) { return e->ForestModel(); },
        [](E* e, Tgis_ForestModel* v) { e->SetForestModel(v); });
    b.prop(
        "FixPorost", [](E* e) { return e->FixPorost; }, [](E* e, bool v) { e->FixPorost = v; });
}

TEntity* TCheckForestConnection::DetLayer() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_det)); }
void TCheckForestConnection::SetDetLayer(TEntity* v) { m_det = ElementHandle(v); }
Tgis_ForestModel* TCheckForestConnection::ForestModel() const
{
    return dynamic_cast<Tgis_ForestModel*>(ElementFromHandle(m_model));
}
void TCheckForestConnection::SetForestModel(Tgis_ForestModel* m) { m_model = ElementHandle(m); }

// Gives the tool's list of errors and makes it on first use, or again when the handle gives none
// or the list is no longer among the tool's children. It is also set as the Output, so that the
// caller finds it there.
TOwnerEntity* TCheckForestConnection::Errors()
{
    auto* e = dynamic_cast<TOwnerEntity*>(ElementFromHandle(m_errors));
    if (!e || IndexOf(e) < 0) {
        e = new TOwnerEntity();
        e->SetName(QStringLiteral("Chyby propojení DETailu na ZAK"));
        AddElement(e);
        m_errors = ElementHandle(e);
    }
    if (Output() != e) SetOutput(e);
    return e;
}

// The name is the key: a list under Errors() is used again when its name is the same, and made
// otherwise. Missing() and Several() therefore each come back to their own list at every call.
TRectEntity* TCheckForestConnection::ErrorList(const QString& name)
{
    TOwnerEntity* errors = Errors();
    for (int i = 0; i < errors->Count(); ++i)
        if (auto* l = dynamic_cast<TRectEntity*>(errors->Get(i)); l && l->GetName() == name) return l;
    auto* l = new TRectEntity();
    l->SetName(name);
    errors->AddElement(l);
    return l;
}

TRectEntity* TCheckForestConnection::Missing()
{
    return ErrorList(QStringLiteral("Pod částí skupiny chybí porost"));
}
TRectEntity* TCheckForestConnection::Several()
{
    return ErrorList(QStringLiteral("Skupina ve více porostech"));
}

// Looks up the stand at the reference point of each area of each stand group in the layer. The
// first stand found becomes the group's stand; areas without a stand, and groups over several
// stands, go to the two error lists.
void TCheckForestConnection::DoIt()
{
    MissingCount = 0;
    SeveralCount = 0;
    TEntity* layer = DetLayer();
    if (!layer) {
        dx::ui::ui().message(QStringLiteral("Není nastavena vrstva ploch DETailu"));
        return;
    }
    TForestModelSelector selector;
    // Limits the search at a point to stands, so that no other level of the model is found.
    selector.SetFrameClassName(QStringLiteral("Tgis_Porost"));
    // A model that was set is given to the selector; otherwise the one the selector finds is taken
    // over and stays set after the run.
    if (Tgis_ForestModel* m = ForestModel())
        selector.SetForestModel(m);
    else
        SetForestModel(selector.ForestModel());
    Tgis_ForestModel* model = ForestModel();
    if (!model) {
        dx::ui::ui().message(QStringLiteral("Nelze najít Model LHC"));
        return;
    }
    // The model is brought up to date before the first search by position.
    model->UpdateAll();
    StartProgress(QStringLiteral("Kontrola propojení Lesa(DET) a Lesa(ZAK)"), 0, layer->Count() - 1);
    // Both lists are made now, so that they are there, even if empty, when no error is found.
    Missing();
    Several();
    auto report = [&] {
        SetProgressText(QString::number(MissingCount) + QStringLiteral(" Porostů chybí a ")
            + QString::number(SeveralCount) + QStringLiteral(" Skupin ve více porostech"));
    };
    for (int i = 0; i < layer->Count(); ++i) {
        SetProgress(i);
        // Lets the window redraw and react during a long run.
        QCoreApplication::processEvents();
        auto* group = dynamic_cast<Tgis_PorostniSkupina*>(layer->Get(i));
        if (!group || group->NoGeometry()) continue;
        // Read before the group is given another stand below, as the letter is that of its present
        // one: "b2" gives "b". It is empty for a group without a stand.
        const QString letter = group->GetPorost() ? group->GetPorost()->GetName().left(1) : QString();
        // A shape may be one area or several; each is looked up on its own. A shape of another
        // kind gives no areas, so its group is neither linked nor counted.
        std::vector<TAreaElement*> areas;
        if (auto* multi = dynamic_cast<TMultiAreaElement*>(group->GetGeometry())) {
            for (int p = 0; p < multi->Count(); ++p)
                if (TAreaElement* a = multi->GetAreaElement(p)) areas.push_back(a);
        } else if (auto* a = dynamic_cast<TAreaElement*>(group->GetGeometry())) {
            areas.push_back(a);
        }
        Tgis_Porost* first = nullptr;
        for (TAreaElement* a : areas) {
            // Cleared before each search, so that the stand of the previous area cannot be taken
            // for the result of this one.
            selector.SetActualFrame(nullptr);
            selector.X = a->AbsRefX();
            selector.Y = a->AbsRefY();
            selector.DoIt();
            auto* stand = dynamic_cast<Tgis_Porost*>(selector.ActualFrame());
            if (!stand) {
                Missing()->AddAndUpdateRect(group);
                // Counts areas, not groups: a group with two areas outside every stand adds 2.
                ++MissingCount;
                report();
                continue;
            }
            if (!first) {
                first = stand;
                Tgis_Porost* into = stand;
                // With FixPorost the group keeps its letter and takes only the place from the
                // stand found. A group of stand "b" whose first area lies on stand "a" of
                // sub-compartment A goes to stand "b" of A; without FixPorost it goes to "a". If
                // no stand of that letter is given back, the one found is used.
                if (FixPorost && !letter.isEmpty() && stand->GetDilec()) {
                    // The actual units are set from the top down to the sub-compartment, since
                    // CreatePorostName is given only the letter.
                    model->SetActualLHC(stand->GetLHC());
                    model->SetActualLS(stand->GetLS());
                    model->SetActualOddeleni(stand->GetOddeleni());
                    model->SetActualDilec(stand->GetDilec());
                    if (Tgis_Porost* own = model->CreatePorostName(letter)) into = own;
                }
                if (group->GetPorost() != into) group->SetPorost(into);
            } else if (stand != first) {
                Several()->AddAndUpdateRect(group);
                ++SeveralCount;
                report();
                // One differing stand is enough, so a group counts once here and its other areas
                // are not looked at. Areas over a, a, b and no stand give one group in several
                // stands and none missing.
                break;
            }
        }
    }
    EndProgress();
    dx::ui::ui().message(QStringLiteral("Hotovo, ") + QString::number(layer->Count())
        + QStringLiteral(" ploch aktualizováno, ") + QString::number(MissingCount)
        + QStringLiteral(" porostů nenalezeno, ") + QString::number(SeveralCount)
        + QStringLiteral("por.sk ve více porostech"));
}
