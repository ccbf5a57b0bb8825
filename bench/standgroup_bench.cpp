// Showing a stand group: finding it by its designation in the forest-unit
// model and setting the view to it, against a hash lookup of the same
// designation plus the same view change:
//
//   bench_standgroup [groups] [rounds]      (default 2000 groups, 9 rounds)
//
// The unit has about that many stand groups (benchgrid.h gives their
// extents: one cell of the jittered grid each), under 3 districts,
// compartments of 5 sub-compartments of 2 stands of 2 stand groups. Ours is
// what the embedded map does for a place the host wrote: the model's
// cursors set to the place (Tgis_ForestModel::FindPlace: a place found
// before is kept by its whole designation, a new one found level by level
// through each list's index) and the view fitted to the stand group's
// extent (TPageProjection::ChangeProjectionByRect on a page of 1600 x 1000
// pixels). The peer is one QHash lookup of the five-part designation and the
// same view change. Every stand group is shown once per pass, in a shuffled
// order, 20 passes a side per round; both sides run in every round (each
// first in every other round), by the process's CPU time; the figure is the
// median of the rounds' ratios (ours / peer). For scale, the same places are
// also found by a walk over the lists (what the lookups did before they were
// indexed), against the same peer.
#include "bench/benchgrid.h"
#include "bench/benchstats.h"
#include "core/registration.h"
#include "gis/geometry/page.h"
#include "gis/units/forestmodel.h"
#include "gis/units/registration.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct Place {
    qint32 lhc;
    qint32 odd;
    QString dilec, porost, skupina;
    bool operator==(const Place& o) const
    {
        return lhc == o.lhc && odd == o.odd && dilec == o.dilec && porost == o.porost && skupina == o.skupina;
    }
};

size_t qHash(const Place& p, size_t seed = 0)
{
    return qHashMulti(seed, p.lhc, p.odd, p.dilec, p.porost, p.skupina);
}

// The walk over the lists that the lookups were before their indexes.
Tgis_ForestUnit* Walk(Tgis_ForestModel& m, const Place& p)
{
    auto byName = [](Tgis_ItemsForestUnit* parent, const QString& name) -> TElement* {
        TEntity* list = parent ? parent->Items() : nullptr;
        for (int i = 0; list && i < list->Count(); ++i)
            if (list->Get(i)->GetName().compare(name, Qt::CaseInsensitive) == 0) return list->Get(i);
        return nullptr;
    };
    Tgis_LHC* lhc = nullptr;
    for (int i = 0; i < m.Count() && !lhc; ++i)
        if (auto* u = dynamic_cast<Tgis_LHC*>(m.Get(i)); u && u->Cislo == p.lhc) lhc = u;
    Tgis_Oddeleni* odd = nullptr;
    for (int i = 0; lhc && i < lhc->Items()->Count() && !odd; ++i) {
        auto* ls = dynamic_cast<Tgis_LS*>(lhc->Items()->Get(i));
        for (int j = 0; ls && j < ls->Items()->Count() && !odd; ++j)
            if (auto* o = dynamic_cast<Tgis_Oddeleni*>(ls->Items()->Get(j)); o && o->Cislo == p.odd) odd = o;
    }
    auto* dilec = dynamic_cast<Tgis_Dilec*>(byName(odd, p.dilec));
    auto* porost = dynamic_cast<Tgis_Porost*>(byName(dilec, p.porost));
    return dynamic_cast<Tgis_ForestUnit*>(byName(porost, p.skupina));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int groups = argc > 1 ? std::max(20, std::atoi(argv[1])) : 2000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    constexpr int kPasses = 20;
    RegisterCoreClasses();
    RegisterUnitClasses();

    // The unit: a stand group per grid cell, its extent the cell's.
    TAreaCollection* grid = bench::MakeGridLayer(groups);
    Tgis_ForestModel model;
    std::vector<Place> places;
    QHash<Place, Tgis_PorostniSkupina*> hashed;
    const char* dilce[] = {"A", "B", "C", "D", "E"};
    for (int k = 0; k < grid->Count(); ++k) {
        const int odd = 1 + k / 20, d = (k / 4) % 5, p = 1 + (k / 2) % 2, s = 1 + k % 2;
        const Place place {
            601000, odd, QString::fromLatin1(dilce[d]), QString::number(p), QString::number(s)};
        Tgis_PorostniSkupina* g
            = model.CreateSkupina(place.lhc, 1 + odd % 3, odd, place.dilec, place.porost, place.skupina);
        g->SetByDoubleRect(dynamic_cast<TRectEntity*>(grid->Get(k))->DoubleRect());
        places.push_back(place);
        hashed.insert(place, g);
    }
    delete grid;
    std::shuffle(places.begin(), places.end(), std::mt19937(7));

    T_Page page;
    page.SetRect(0, 0, 1600, 1000);
    page.SetResolution(3780, 3780);
    TPageProjection projection;

    // Each side shows every place kPasses times; checks that it found it.
    long missed = 0;
    auto ours = [&] {
        for (int pass = 0; pass < kPasses; ++pass)
            for (const Place& p : places) {
                Tgis_ForestUnit* u = model.FindPlace(p.lhc, p.odd, p.dilec, p.porost, p.skupina);
                // A stand group by its class description, as the engine tells
                // classes apart (a failing dynamic_cast compares type names).
                if (!u || !u->InheritsFrom(&Tgis_PorostniSkupina::StaticClass()))
                    ++missed;
                else
                    projection.ChangeProjectionByRect(u->DoubleRect(), &page);
            }
    };
    auto walked = [&] {
        for (int pass = 0; pass < kPasses; ++pass)
            for (const Place& p : places) {
                Tgis_ForestUnit* u = Walk(model, p);
                if (!u)
                    ++missed;
                else
                    projection.ChangeProjectionByRect(u->DoubleRect(), &page);
            }
    };
    auto peer = [&] {
        for (int pass = 0; pass < kPasses; ++pass)
            for (const Place& p : places) {
                Tgis_PorostniSkupina* u = hashed.value(p);
                if (!u)
                    ++missed;
                else
                    projection.ChangeProjectionByRect(u->DoubleRect(), &page);
            }
    };
    auto viewOnly = [&] {
        for (int pass = 0; pass < kPasses; ++pass)
            for (const Place& p : places)
                projection.ChangeProjectionByRect(hashed.value(p)->DoubleRect(), &page);
    };
    ours();  // warm both sides up
    peer();
    std::vector<double> ratios, walkRatios;
    double oursMs = 0, peerMs = 0, walkMs = 0, viewMs = 0;
    for (int r = 0; r < rounds; ++r) {
        double a, b;
        if (r % 2) {
            b = bench::TimeCpuMs(peer);
            a = bench::TimeCpuMs(ours);
        } else {
            a = bench::TimeCpuMs(ours);
            b = bench::TimeCpuMs(peer);
        }
        const double w = bench::TimeCpuMs(walked);
        viewMs += bench::TimeCpuMs(viewOnly);
        ratios.push_back(a / b);
        walkRatios.push_back(w / b);
        oursMs += a;
        peerMs += b;
        walkMs += w;
    }
    if (missed) {
        std::printf("FAIL: %ld lookups found no stand group\n", missed);
        return 1;
    }
    const double shows = double(kPasses) * double(places.size());
    std::printf("%zu stand groups, %d shows per side and round\n", places.size(), int(shows));
    bench::PrintSpread("find and view / hash lookup and view", bench::SpreadOf(ratios));
    bench::PrintSpread("walk and view / hash lookup and view", bench::SpreadOf(walkRatios));
    std::printf("mean CPU us per show: ours %.3f, peer %.3f, walk %.3f, view change alone %.3f\n",
        oursMs * 1e3 / rounds / shows, peerMs * 1e3 / rounds / shows, walkMs * 1e3 / rounds / shows,
        viewMs * 1e3 / rounds / shows);
    return 0;
}
