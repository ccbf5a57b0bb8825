/*
 * Finds the forest unit under a point by walking down the tree of units, and publishes it as the
 * tool's output. FindInput ties the selector to a model and the class names choose which units
 * count as hits and which are noted on the way; DoIt then searches with the X and Y set before the
 * call. DoIt and the recursive GetFrameByXY share the reference unit, which the recursion writes
 * and DoIt clears. Model, reference unit and cursors are kept as handles and resolved at each
 * read, so a caller must be ready for null.
 */
#include "gis/tools/frameselect.h"

#include "core/model/registry.h"
#include "core/tools/world.h"
#include "gis/units/forestmodel.h"

namespace {
const char* const kUnit = "t_FrameSelect";

// The point lies in the unit's rectangle (closed).
bool InRect(Tgis_ForestUnit* unit, double x, double y) { return unit && unit->PointIsInside(x, y); }

// A null class matches nothing, so without a reference class each unit has to pass the rectangle
// test.
bool IsOfClass(TElement* e, TElementClass cls) { return e && cls && e->InheritsFrom(cls); }

// The registered class of that name (any case); none for another name.
TElementClass RegisteredClass(const QString& name)
{
    try {
        // The lookup throws for an unknown name. Turned into null here, a wrong name in a script
        // makes the search do nothing instead of failing the write.
        return FindKavraClass(name);
    } catch (const std::exception&) {
        return nullptr;
    }
}
}  // namespace

// ---------------------------------------------------------------- TFrameSelector

KAVRA_IMPLEMENT(TFrameSelector, kUnit)

TFrameSelector::TFrameSelector() { FindInput(); }

void TFrameSelector::DescribeClass(TClassBuilder<TFrameSelector>& b)
{
    b.prop(
        "X", [](TFrameSelector* s) { return s->X; }, [](TFrameSelector* s, double v) { s->X = v; });
    b.prop(
        "Y", [](TFrameSelector* s) { return s->Y; }, [](TFrameSelector* s, double v) { s->Y = v; });
}

// ---------------------------------------------------------------- TFrameTool

KAVRA_IMPLEMENT(TFrameTool, kUnit)

void TFrameTool::DescribeClass(TClassBuilder<TFrameTool>& b)
{
    b.prop("FrameSelector", &TFrameTool::FrameSelector, &TFrameTool::SetFrameSelector).never();
    b.prop(
        "FrameName", [](TFrameTool* t) { return t->FrameName; },
        [](TFrameTool* t, const QString& v) { t->FrameName = v; });
}

TFrameSelector* TFrameTool::FrameSelector() const
{
    return dynamic_cast<TFrameSelector*>(ElementFromHandle(m_selector));
}

// ---------------------------------------------------------------- TForestModelSelector

KAVRA_IMPLEMENT(TForestModelSelector, "t_ForestModelSelector")

TForestModelSelector::TForestModelSelector() { FindInput(); }

void TForestModelSelector::DescribeClass(TClassBuilder<TForestModelSelector>& b)
{
    b.prop("ForestModel", &TForestModelSelector::ForestModel, &TForestModelSelector::SetForestModel).never();
    b.prop("FrameClassName", &TForestModelSelector::FrameClassName, &TForestModelSelector::SetFrameClassName);
    b.prop("ReferenceFrameClassName", &TForestModelSelector::ReferenceFrameClassName,
        &TForestModelSelector::SetReferenceFrameClassName);
    b.prop("ActualFrame", &TForestModelSelector::ActualFrame, &TForestModelSelector::SetActualFrame).never();
    b.prop("ActualReferenceFrame", &TForestModelSelector::ActualReferenceFrame,
         &TForestModelSelector::SetActualReferenceFrame)
        .never();
    b.prop("ActualLHC", &TForestModelSelector::ActualLHC, &TForestModelSelector::SetActualLHC).never();
    b.prop("ActualLS", &TForestModelSelector::ActualLS, &TForestModelSelector::SetActualLS).never();
    b.prop("ActualOddeleni", &TForestModelSelector::ActualOddeleni, &TForestModelSelector::SetActualOddeleni)
        .never();
    b.prop("ActualDilec", &TForestModelSelector::ActualDilec, &TForestModelSelector::SetActualDilec).never();
    b.prop("ActualPorost", &TForestModelSelector::ActualPorost, &TForestModelSelector::SetActualPorost)
        .never();
    b.prop("ActualSkupina", &TForestModelSelector::ActualSkupina, &TForestModelSelector::SetActualSkupina)
        .never();
}

Tgis_ForestModel* TForestModelSelector::ForestModel() const
{
    return dynamic_cast<Tgis_ForestModel*>(ElementFromHandle(m_model));
}

void TForestModelSelector::SetForestModel(Tgis_ForestModel* model) { m_model = ElementHandle(model); }

void TForestModelSelector::SetFrameClassName(const QString& name)
{
    m_frameClassName = name;
    // The class is looked up once, at the write. A class registered later is found only when the
    // name is set again.
    m_frameClass = RegisteredClass(name);
}

void TForestModelSelector::SetReferenceFrameClassName(const QString& name)
{
    m_referenceClassName = name;
    m_referenceClass = RegisteredClass(name);
}

Tgis_ForestUnit* TForestModelSelector::ActualFrame() const
{
    return dynamic_cast<Tgis_ForestUnit*>(Output());
}

void TForestModelSelector::SetActualFrame(Tgis_ForestUnit* unit) { SetOutput(unit); }

Tgis_ForestUnit* TForestModelSelector::ActualReferenceFrame() const
{
    return dynamic_cast<Tgis_ForestUnit*>(ElementFromHandle(m_reference));
}

void TForestModelSelector::SetActualReferenceFrame(Tgis_ForestUnit* unit)
{
    m_reference = ElementHandle(unit);
}

// The constructor calls this too, and there virtual dispatch goes no further than this class: an
// override in a subclass is not run while the object is being made.
void TForestModelSelector::FindInput()
{
    // Read before the handle is cleared, because the comparison at the end needs the old model.
    Tgis_ForestModel* previous = ForestModel();
    // Cleared first so that both early returns leave the selector without a model.
    m_model = 0;
    TWorld* world = World();
    if (!world) return;
    auto* data = dynamic_cast<TEntity*>(world->ObjectModel()->FindElementName(QStringLiteral("Data")));
    if (!data) return;
    Tgis_ForestModel* model = nullptr;
    for (int i = 0; i < data->Count() && !model; ++i) model = dynamic_cast<Tgis_ForestModel*>(data->Get(i));
    SetForestModel(model);
    // Finding the same model again keeps the last unit, so DoIt can still answer from it without a
    // search.
    if (model != previous) SetOutput(nullptr);
}

void TForestModelSelector::DoIt()
{
    Tgis_ForestModel* model = ForestModel();
    // The busy bit stops a nested call from starting a second search. On this return the output
    // and the reference unit stay as they were.
    if (Busy() || !model || !m_frameClass) return;
    if (Tgis_ForestUnit* last = ActualFrame()) {
        // The rectangle is the cheap test and the hit test the exact one. The reference unit is
        // kept along with the frame, as it belongs to the same search.
        if (InRect(last, X, Y) && last->IsHitByXY(X, Y, 0)) return;
    }
    SetStatusBit(stBusy, true);
    // Both results are emptied before the search, so a miss or an exception cannot leave the
    // previous unit as the answer.
    SetOutput(nullptr);
    m_reference = 0;
    try {
        for (int i = 0; i < model->Count(); ++i) {
            auto* unit = dynamic_cast<Tgis_ForestUnit*>(model->Get(i));
            if (!unit) continue;
            // A unit of the reference class is entered even when the point is outside its
            // rectangle; the units below it are still tested on their own.
            if (!IsOfClass(unit, m_referenceClass) && !InRect(unit, X, Y)) continue;
            // The first hit in model order wins, and units after it are not looked at.
            if (Tgis_ForestUnit* found = GetFrameByXY(unit, X, Y)) {
                SetOutput(found);
                SetStatusBit(stBusy, false);
                return;
            }
        }
    } catch (...) {
        // The bit has to be cleared on the hit, the miss and the exception alike, or each later
        // DoIt would return at once.
        SetStatusBit(stBusy, false);
        throw;
    }
    // The recursion notes a reference unit before it knows whether anything below is hit. With
    // squares spanning x 40 to 50 and 60 to 70 in one stand, the point (55, 65) enters the unit
    // above them and then hits neither, so the note must go.
    m_reference = 0;
    SetStatusBit(stBusy, false);
}

Tgis_ForestUnit* TForestModelSelector::GetFrameByXY(Tgis_ForestUnit* unit, double x, double y)
{
    auto* items = dynamic_cast<Tgis_ItemsForestUnit*>(unit);
    if (!items || items->NoItems()) return nullptr;
    // The last one entered stays: a later branch replaces what an earlier one noted without
    // finding a hit.
    if (IsOfClass(unit, m_referenceClass)) m_reference = ElementHandle(unit);
    TElementClass itemClass = items->ItemClass();
    // Decided once for the whole collection from its item class, not for each item.
    const bool itemsAreReference = itemClass && m_referenceClass && itemClass->InheritsFrom(m_referenceClass);
    const bool itemsAreFrames = itemClass && m_frameClass && itemClass->InheritsFrom(m_frameClass);
    Tgis_ForestModelCollection* collection = items->Items();
    const int n = collection ? collection->Count() : 0;
    for (int i = 0; i < n; ++i) {
        Tgis_ForestUnit* item = items->ItemAt(i);
        if (!item) continue;
        if (!itemsAreReference && !InRect(item, x, y)) continue;
        if (itemsAreFrames) {
            // A frame is tested exactly and never entered. A miss goes on to the next item, since
            // the point may lie in the rectangles of several neighbours.
            if (item->IsHitByXY(x, y, 0)) return item;
            continue;
        }
        // An item that is neither a frame nor able to hold items ends the search of this whole
        // level, not just of this item.
        if (!dynamic_cast<Tgis_ItemsForestUnit*>(item)) return nullptr;
        if (Tgis_ForestUnit* found = GetFrameByXY(item, x, y)) return found;
    }
    return nullptr;
}

// ---- the unit cursors

void TForestModelSelector::SetCursorLevel(int level, TElement* e)
{
    // Level 0 is the outermost unit and 5 the innermost; the level is not checked, so callers must
    // stay in that range. Setting level 2 keeps 0 and 1 and clears 3, 4 and 5.
    m_cursors[level] = ElementHandle(e);
    for (int i = level + 1; i < 6; ++i) m_cursors[i] = 0;
}

Tgis_LHC* TForestModelSelector::ActualLHC() const
{
    return dynamic_cast<Tgis_LHC*>(ElementFromHandle(m_cursors[0]));
}
Tgis_LS* TForestModelSelector::ActualLS() const
{
    return dynamic_cast<Tgis_LS*>(ElementFromHandle(m_cursors[1]));
}
Tgis_Oddeleni* TForestModelSelector::ActualOddeleni() const
{
    return dynamic_cast<Tgis_Oddeleni*>(ElementFromHandle(m_cursors[2]));
}
Tgis_Dilec* TForestModelSelector::ActualDilec() const
{
    return dynamic_cast<Tgis_Dilec*>(ElementFromHandle(m_cursors[3]));
}
Tgis_Porost* TForestModelSelector::ActualPorost() const
{
    return dynamic_cast<Tgis_Porost*>(ElementFromHandle(m_cursors[4]));
}
Tgis_PorostniSkupina* TForestModelSelector::ActualSkupina() const
{
    return dynamic_cast<Tgis_PorostniSkupina*>(ElementFromHandle(m_cursors[5]));
}
// Each level here must equal the index its getter reads. To fill all six, set them in this order:
// going from the bottom up, each call would clear the ones set before it and only the LHC would
// remain.
void TForestModelSelector::SetActualLHC(Tgis_LHC* v) { SetCursorLevel(0, v); }
void TForestModelSelector::SetActualLS(Tgis_LS* v) { SetCursorLevel(1, v); }
void TForestModelSelector::SetActualOddeleni(Tgis_Oddeleni* v) { SetCursorLevel(2, v); }
void TForestModelSelector::SetActualDilec(Tgis_Dilec* v) { SetCursorLevel(3, v); }
void TForestModelSelector::SetActualPorost(Tgis_Porost* v) { SetCursorLevel(4, v); }
void TForestModelSelector::SetActualSkupina(Tgis_PorostniSkupina* v) { SetCursorLevel(5, v); }
