// Merging one kind of a user layer (the desktop's collection against the
// other side's) against a plain C++ merge of the same records through
// std::unordered_map:
//
//   bench_userlayersync [objects] [rounds]
//
// e.g. bench_userlayersync 10000 15 (10,000 objects and 15 rounds unless
// given).
//
// The layers: each side holds the objects (an area object with a point
// shape, a UUID, a time stamp and a user) in the same mixture: 70 % the
// same version on both sides, 10 % newer on the other side, 10 % newer on
// the desktop, 3 % only on the other side, 3 % only on the desktop, 2 %
// deleted on the other side after their last change, 2 % deleted on the
// desktop before a change on the other side, and as many deletion records
// of objects gone on both sides.
//
// One round, in CPU time of this process:
//  - the merge: TUserLayerSync::MergeKind over the two layers as the
//    new-file variant merges them (no normalisation), the layers made
//    before the clock starts and freed after it stops;
//  - the peer: the same records as structs (identifier, time stamp, user,
//    the object's index) in two vectors with their deletion records; one
//    unordered_map of each side's elements and deletion records by
//    identifier, the same decisions in the same order, and both sides'
//    vectors replaced by the merged elements and records, as the merge
//    leaves both layers.
// The two sides alternate which goes first. The round's ratio is merge /
// peer; the figure is the median of the rounds. The benchmark fails when
// the two do not agree on the counters and the merged identifiers.
#include "bench/benchstats.h"
#include "core/registration.h"
#include "core/stream/registration.h"
#include "core/tools/sorting.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/registration.h"
#include "gis/notes/registration.h"
#include "gis/projects/engineprojects.h"
#include "gis/projects/userlayersync.h"
#include "script/line/registration.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct Rec {
    std::string uuid;
    double stamp = 0;
    std::string uid;
    int object = 0;
};
struct Rip {
    std::string uuid;
    double stamp = 0;
    std::string uid;
};
struct Side {
    std::vector<Rec> elements;
    std::vector<Rip> rips;
};

// The two sides' records; the same for both benchmarks.
void MakeRecords(int n, Side& other, Side& desktop)
{
    const double t0 = 45000.25, t1 = 45000.5;
    for (int i = 0; i < n; ++i) {
        char id[40];
        std::snprintf(id, sizeof id, "{%08X-0000-0000-0000-%012d}", unsigned(i * 2654435761u), i);
        const std::string uuid = id;
        const int kind = i % 100;
        if (kind < 70) {
            other.elements.push_back({uuid, t0, "u", i});
            desktop.elements.push_back({uuid, t0, "u", i});
        } else if (kind < 80) {
            other.elements.push_back({uuid, t1, "m", i});
            desktop.elements.push_back({uuid, t0, "u", i});
        } else if (kind < 90) {
            other.elements.push_back({uuid, t0, "m", i});
            desktop.elements.push_back({uuid, t1, "u", i});
        } else if (kind < 93) {
            other.elements.push_back({uuid, t0, "m", i});
        } else if (kind < 96) {
            desktop.elements.push_back({uuid, t0, "u", i});
        } else if (kind < 98) {
            other.rips.push_back({uuid, t1, "m"});
            desktop.elements.push_back({uuid, t0, "u", i});
        } else {
            other.elements.push_back({uuid, t1, "m", i});
            desktop.rips.push_back({uuid, t0, "u"});
        }
        if (kind >= 98) {
            const std::string gone = uuid + "x";
            other.rips.push_back({gone, t0, "m"});
            desktop.rips.push_back({gone, t0, "u"});
        }
    }
}

TGeometryElementCollection* Layer(const Side& side)
{
    auto* layer = new TGeometryElementCollection();
    layer->SetName("ARE_X");
    for (const Rec& r : side.elements) {
        auto* e = new TGeometryElement();
        e->SetUUID(QString::fromStdString(r.uuid));
        e->SetTimeStamp(r.stamp);
        e->SetUID(QString::fromStdString(r.uid));
        auto* shape = new TPointElement();
        shape->SetX(r.object);
        shape->SetY(r.object);
        e->SetGeometry(shape);
        layer->AddElement(e);
    }
    for (const Rip& r : side.rips) {
        auto* rip = new TGeometryElementRIP();
        rip->SetName(QString::fromStdString(r.uuid));
        rip->TimeStamp = r.stamp;
        rip->UID = QString::fromStdString(r.uid);
        layer->AddRIPElement(rip);
    }
    return layer;
}

bool SameUser(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The peer: the same decisions over plain records.
TUserLayerSyncCounts PeerMerge(Side& a, Side& b, std::vector<std::string>* mergedIds)
{
    TUserLayerSyncCounts counts;
    std::unordered_map<std::string, size_t> inB, ripA, ripB;
    inB.reserve(b.elements.size());
    for (size_t i = 0; i < b.elements.size(); ++i) inB.emplace(b.elements[i].uuid, i);
    for (size_t i = 0; i < a.rips.size(); ++i) ripA.emplace(a.rips[i].uuid, i);
    for (size_t i = 0; i < b.rips.size(); ++i) ripB.emplace(b.rips[i].uuid, i);
    std::vector<Rec> merged;
    std::vector<Rip> mergedRips;
    merged.reserve(a.elements.size() + b.elements.size());
    std::unordered_set<std::string> seen;
    seen.reserve(a.elements.size() + b.elements.size());
    std::vector<bool> taken(b.elements.size(), false);
    for (const Rec& e : a.elements) {
        seen.insert(e.uuid);
        if (auto r = ripB.find(e.uuid); r != ripB.end()) {
            if (e.stamp >= b.rips[r->second].stamp) {
                merged.push_back(e);
                ++counts.Ressurected;
            } else {
                mergedRips.push_back(b.rips[r->second]);
            }
            continue;
        }
        if (auto f = inB.find(e.uuid); f != inB.end() && !taken[f->second]) {
            const Rec& other = b.elements[f->second];
            taken[f->second] = true;
            if (other.stamp >= e.stamp) {
                merged.push_back(other);
                (void)SameUser(other.uid, e.uid);
            } else {
                merged.push_back(e);
                ++counts.Changed;
            }
            continue;
        }
        merged.push_back(e);
        ++counts.Added;
    }
    for (size_t i = 0; i < b.elements.size(); ++i) {
        if (taken[i]) continue;
        const Rec& e = b.elements[i];
        seen.insert(e.uuid);
        const auto r = ripA.find(e.uuid);
        if (r == ripA.end() || e.stamp >= a.rips[r->second].stamp) {
            merged.push_back(e);
        } else {
            mergedRips.push_back(a.rips[r->second]);
            ++counts.Deleted;
        }
    }
    for (const Side* s : {&b, &a})
        for (const Rip& r : s->rips)
            if (!seen.count(r.uuid)) mergedRips.push_back(r);
    std::unordered_set<std::string> ripNames;
    std::vector<Rip> rips;
    for (const Rip& r : mergedRips)
        if (ripNames.insert(r.uuid).second) rips.push_back(r);
    a.elements = merged;
    b.elements = std::move(merged);
    a.rips = rips;
    b.rips = std::move(rips);
    if (mergedIds)
        for (const Rec& e : b.elements) mergedIds->push_back(e.uuid);
    return counts;
}

}  // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterScriptLineClasses();
    RegisterMainToolClasses();
    RegisterMapModelClasses();
    RegisterProjectClasses();
    RegisterNoteClasses();
    auto* main = new TMainTool();
    TWCSWorld* world = main->CreateWorld();

    Side other, desktop;
    MakeRecords(n, other, desktop);

    // The two agree before anything is timed.
    {
        std::unique_ptr<TOwnerEntity> ra(new TOwnerEntity()), rb(new TOwnerEntity());
        TUserLayerSync::TKind kind;
        kind.otherRoot = ra.get();
        kind.desktopRoot = rb.get();
        kind.other = Layer(other);
        kind.desktop = Layer(desktop);
        ra->AddElement(kind.other);
        rb->AddElement(kind.desktop);
        TUserLayerSyncCounts counts;
        TUserLayerSync::MergeKind(kind, false, true, counts);
        Side pa = other, pb = desktop;
        std::vector<std::string> ids;
        const TUserLayerSyncCounts peer = PeerMerge(pa, pb, &ids);
        bool same = counts.Added == peer.Added && counts.Deleted == peer.Deleted
            && counts.Changed == peer.Changed && counts.Ressurected == peer.Ressurected
            && kind.desktop->Count() == int(ids.size()) && kind.other->Count() == int(ids.size());
        for (size_t i = 0; same && i < ids.size(); ++i)
            same = static_cast<TGeometryElement*>(kind.desktop->Get(int(i)))->UUID().toStdString() == ids[i];
        auto* rips = static_cast<TGeometryElementCollection*>(kind.desktop)->DeletedUUIDs();
        same = same && rips && rips->Count() == int(pb.rips.size());
        if (!same) {
            std::fprintf(stderr, "FAIL: the merge and the peer disagree (%d/%d/%d/%d against %d/%d/%d/%d)\n",
                counts.Added, counts.Deleted, counts.Changed, counts.Ressurected, peer.Added, peer.Deleted,
                peer.Changed, peer.Ressurected);
            return 1;
        }
        std::printf("objects %d: +%d -%d ~%d ^%d, %zu merged, %zu deletion records\n", n, peer.Added,
            peer.Deleted, peer.Changed, peer.Ressurected, ids.size(), pb.rips.size());
    }

    std::vector<double> ratios, merges, peers;
    for (int round = 0; round < rounds; ++round) {
        double mergeMs = 0, peerMs = 0;
        const auto merge = [&] {
            std::unique_ptr<TOwnerEntity> ra(new TOwnerEntity()), rb(new TOwnerEntity());
            TUserLayerSync::TKind kind;
            kind.otherRoot = ra.get();
            kind.desktopRoot = rb.get();
            kind.other = Layer(other);
            kind.desktop = Layer(desktop);
            ra->AddElement(kind.other);
            rb->AddElement(kind.desktop);
            TUserLayerSyncCounts counts;
            mergeMs = bench::TimeCpuMs([&] { TUserLayerSync::MergeKind(kind, false, true, counts); });
        };
        const auto peer = [&] {
            Side pa = other, pb = desktop;
            peerMs = bench::TimeCpuMs([&] { PeerMerge(pa, pb, nullptr); });
        };
        if (round % 2) {
            peer();
            merge();
        } else {
            merge();
            peer();
        }
        ratios.push_back(mergeMs / peerMs);
        merges.push_back(mergeMs);
        peers.push_back(peerMs);
    }
    bench::PrintSpread("merge / unordered_map merge", bench::SpreadOf(ratios));
    std::printf("merge %.2f ms, peer %.2f ms (medians)\n", bench::SpreadOf(merges).median,
        bench::SpreadOf(peers).median);
    delete world;
    return 0;
}
