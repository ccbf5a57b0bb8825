/*
 * Finds the forest or parcel unit under a model point. Find first rebuilds the tree if the model
 * or the global data generation is not the one it was built with, then asks the tree for
 * rectangles at the point and checks each candidate against the unit's own shape and its owners.
 * Units are kept only as handles, so one freed since the build resolves to nothing instead of a
 * dangling pointer. The two derived classes supply just the function that lists a model's units
 * and a cast of the answer.
 */
#include "gis/maptools/unitindex.h"

#include "core/tools/world.h"
#include "gis/index/qtree.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"

#include <algorithm>

namespace {

// Shared by every index: each remembers the value it was built at, so one increment makes them all
// stale without a register of indexes.
quint64 g_generation = 1;

// Looks only at the direct children of "Data"; a model nested deeper is not found. Null also when
// there is no world or no such entity.
template <class T> T* FirstOfData(TWorld* world)
{
    if (!world) return nullptr;
    auto* data = dynamic_cast<TEntity*>(world->ObjectModel()->FindElementName(QStringLiteral("Data")));
    if (!data) return nullptr;
    for (int i = 0; i < data->Count(); ++i)
        if (auto* model = dynamic_cast<T*>(data->Get(i))) return model;
    return nullptr;
}

// Whether the element still lies in the model: some chain of its owners
// reaches it.
bool LiesIn(TElement* element, const TElement* model, int depth = 0)
{
    if (element == model) return true;
    // The model is compared before the depth, so one 17 owner steps up is still found. The limit
    // also ends the walk should owners form a ring.
    if (!element || depth > 16) return false;
    for (int i = 0; i < element->GetOwnersCount(); ++i)
        if (LiesIn(element->GetOwnerEntity(i), model, depth + 1)) return true;
    return false;
}

// Walks depth first and appends groups in the order met; that order later decides which of two
// overlapping groups wins.
void CollectStandGroups(Tgis_ForestUnit* unit, std::vector<TRectEntity*>& out)
{
    if (auto* group = dynamic_cast<Tgis_PorostniSkupina*>(unit)) {
        out.push_back(group);
        return;
    }
    // A null unit, left by the caller's cast of a child of another class, fails both casts and
    // ends here.
    auto* items = dynamic_cast<Tgis_ItemsForestUnit*>(unit);
    if (!items || items->NoItems()) return;
    Tgis_ForestModelCollection* collection = items->Items();
    const int n = collection ? collection->Count() : 0;
    for (int i = 0; i < n; ++i) CollectStandGroups(items->ItemAt(i), out);
}

}  // namespace

void NoteMapDataChanged() { ++g_generation; }
quint64 MapDataGeneration() { return g_generation; }

Tgis_ForestModel* WorldForestModel(TWorld* world) { return FirstOfData<Tgis_ForestModel>(world); }
Tgis_ParcelModel* WorldParcelModel(TWorld* world) { return FirstOfData<Tgis_ParcelModel>(world); }

// ---------------------------------------------------------------- TUnitPointIndex

TUnitPointIndex::TUnitPointIndex(TCollect collect) : m_collect(std::move(collect)) { }

TUnitPointIndex::~TUnitPointIndex() = default;

void TUnitPointIndex::Build(TElement* model)
{
    m_tree.reset();
    m_units.clear();
    m_model = ElementHandle(model);
    m_generation = g_generation;
    m_built = true;
    ++m_builds;
    std::vector<TRectEntity*> units;
    m_collect(model, units);
    // The tree holds a stand-in of each unit's rectangle, numbered by the
    // unit's place in the model: the units themselves gain no owner.
    auto tree = std::make_unique<TRectEntityQTree>();
    for (TRectEntity* unit : units) {
        // Skipped before a number is given, so numbers stay dense: with units A, B, C and B
        // invalid, A gets 0 and C gets 1.
        if (!unit || !unit->IsValid()) continue;
        auto* box = new TRectEntity();
        box->SetByDoubleRect(unit->DoubleRect());
        // Must come before the push_back: the size now is the position the unit's handle is about
        // to take.
        box->ID = qint32(m_units.size());
        m_units.push_back(ElementHandle(unit));
        // A box the tree refused and nobody owns would leak. Its handle stays in m_units, so later
        // numbers still match.
        if (!tree->Extend(box) && box->NoOwners()) delete box;
    }
    m_tree = std::move(tree);
}

TRectEntity* TUnitPointIndex::Find(TElement* model, double x, double y)
{
    if (!model) return nullptr;
    if (!m_built || m_model != ElementHandle(model) || m_generation != g_generation) Build(model);
    if (!m_tree) return nullptr;
    m_found.clear();
    m_tree->QueryPoint(x, y, 0, m_found);
    // The first unit in the model's order that the point hits.
    std::sort(m_found.begin(), m_found.end(), [](TElement* a, TElement* b) { return a->ID < b->ID; });
    // The rectangle only narrows the choice. With boxes 2 and 5 under the point, 5 is answered
    // only if unit 2 is gone, is missed by its own hit test or no longer lies in the model.
    for (TElement* box : m_found) {
        if (box->ID < 0 || size_t(box->ID) >= m_units.size()) continue;
        auto* unit = dynamic_cast<TRectEntity*>(ElementFromHandle(m_units[size_t(box->ID)]));
        if (!unit || !unit->IsHitByXY(x, y, 0)) continue;
        if (!LiesIn(unit, model)) continue;
        return unit;
    }
    return nullptr;
}

// ---------------------------------------------------------------- the two indexes

TStandGroupIndex::TStandGroupIndex()
    : TUnitPointIndex([](TElement* model, std::vector<TRectEntity*>& out) {
          auto* forest = dynamic_cast<Tgis_ForestModel*>(model);
          if (!forest) return;
          for (int i = 0; i < forest->Count(); ++i)
              CollectStandGroups(dynamic_cast<Tgis_ForestUnit*>(forest->Get(i)), out);
      })
{
}

Tgis_PorostniSkupina* TStandGroupIndex::FindAt(Tgis_ForestModel* model, double x, double y)
{
    return dynamic_cast<Tgis_PorostniSkupina*>(Find(model, x, y));
}

TParcelPartIndex::TParcelPartIndex()
    : TUnitPointIndex([](TElement* model, std::vector<TRectEntity*>& out) {
          auto* parcels = dynamic_cast<Tgis_ParcelModel*>(model);
          if (!parcels) return;
          // Parts are listed area by area, then parcel by parcel, which fixes their precedence
          // where they overlap.
          for (int i = 0; i < parcels->Count(); ++i) {
              auto* area = dynamic_cast<Tgis_Katastr*>(parcels->Get(i));
              Tgis_KParcely* list = area ? area->Parcely() : nullptr;
              if (!list) continue;
              for (int k = 0; k < list->Count(); ++k) {
                  auto* parcel = dynamic_cast<Tgis_Parcela*>(list->Get(k));
                  if (!parcel) continue;
                  for (int p = 0; p < parcel->PartCount(); ++p)
                      if (Tgis_ParcelaCast* part = parcel->Part(p)) out.push_back(part);
              }
          }
      })
{
}

Tgis_ParcelaCast* TParcelPartIndex::FindAt(Tgis_ParcelModel* model, double x, double y)
{
    return dynamic_cast<Tgis_ParcelaCast*>(Find(model, x, y));
}
