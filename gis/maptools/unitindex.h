#pragma once
// The map units under a point, found through a quadtree of their
// rectangles rather than by walking the model: the stand groups of the
// forest-unit model and the parcel parts of the parcel model. The index is
// built on first use and again whenever the model is another one or the map
// data changed (NoteMapDataChanged, which a load of data calls); a unit
// freed or taken out of the model since is never answered.
#include "gis/geometry/rectentity.h"

#include <functional>
#include <memory>
#include <vector>

class TQTree;
class TWorld;
class Tgis_ForestModel;
class Tgis_ParcelModel;
class Tgis_PorostniSkupina;
class Tgis_ParcelaCast;

// The map data were loaded or changed: every index is built again.
void NoteMapDataChanged();
quint64 MapDataGeneration();

// The first child of that class of the object model's entity "Data".
Tgis_ForestModel* WorldForestModel(TWorld* world);
Tgis_ParcelModel* WorldParcelModel(TWorld* world);

class TUnitPointIndex {
public:
    // Appends the units of the model that the index finds.
    using TCollect = std::function<void(TElement* model, std::vector<TRectEntity*>& units)>;
    explicit TUnitPointIndex(TCollect collect);
    ~TUnitPointIndex();
    TUnitPointIndex(const TUnitPointIndex&) = delete;
    TUnitPointIndex& operator=(const TUnitPointIndex&) = delete;

    // The unit of the model whose shape holds the point; among several the
    // first the model lists. None without a model.
    TRectEntity* Find(TElement* model, double x, double y);
    // The next Find builds the index again.
    void Invalidate() { m_built = false; }
    // How often the index was built (for the tests).
    int Builds() const { return m_builds; }

private:
    void Build(TElement* model);

    TCollect m_collect;
    std::unique_ptr<TQTree> m_tree;
    std::vector<quint32> m_units;  // by the number of a unit's entry
    std::vector<TElement*> m_found;
    quint32 m_model = 0;
    quint64 m_generation = 0;
    bool m_built = false;
    int m_builds = 0;
};

// The stand group and the parcel part under a point.
class TStandGroupIndex : public TUnitPointIndex {
public:
    TStandGroupIndex();
    Tgis_PorostniSkupina* FindAt(Tgis_ForestModel* model, double x, double y);
};

class TParcelPartIndex : public TUnitPointIndex {
public:
    TParcelPartIndex();
    Tgis_ParcelaCast* FindAt(Tgis_ParcelModel* model, double x, double y);
};
