// Bytes per element: builds 10^6 leaf elements under one entity and compares
// the process's memory growth with a plain vector of the same number of
// small heap records (the peer: the least any per-object representation
// costs), measured in the same run. Each round measures the peer and both
// element kinds, every phase starting with the heap trimmed so that none
// builds in pages an earlier one freed; the ratios are per round.
#include "bench/benchstats.h"
#include "core/model/entity.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {
long RssKiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

struct PeerRecord {
    void* vtable;
    int id;
    int flags;
};

// The growth of the resident memory while build() runs, in KiB; what
// build() made is freed by release() afterwards, outside the measurement.
template <class Build, class Release> long GrowthKiB(Build build, Release release)
{
    malloc_trim(0);
    const long before = RssKiB();
    auto made = build();
    const long grown = RssKiB() - before;
    release(made);
    return grown;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int n = 1000000;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("sizeof: TElement %zu, TNameElement %zu, TOwnerElement %zu, TEntity %zu, TOwnerEntity %zu\n",
                sizeof(TElement), sizeof(TNameElement), sizeof(TOwnerElement), sizeof(TEntity), sizeof(TOwnerEntity));

    std::vector<double> peerBytes, elemBytes, ownerBytes, elemRatios, ownerRatios;
    for (int r = 0; r < rounds; ++r) {
        const long peerKiB = GrowthKiB(
            [] {
                auto* peer = new std::vector<std::unique_ptr<PeerRecord>>();
                peer->reserve(n);
                for (int i = 0; i < n; ++i) peer->emplace_back(new PeerRecord{});
                return peer;
            },
            [](auto* peer) { delete peer; });
        const long elemKiB = GrowthKiB(
            [] {
                auto* entity = new TEntity();
                for (int i = 0; i < n; ++i) entity->AddElement(new TElement());
                return entity;
            },
            [](TEntity* e) { delete e; });
        const long ownerKiB = GrowthKiB(
            [] {
                auto* named = new TEntity();
                for (int i = 0; i < n; ++i) {
                    auto* e = new TOwnerElement();
                    e->SetName(QStringLiteral("bod"));
                    named->AddElement(e);
                }
                return named;
            },
            [](TEntity* e) { delete e; });
        peerBytes.push_back(peerKiB * 1024.0 / n);
        elemBytes.push_back(elemKiB * 1024.0 / n);
        ownerBytes.push_back(ownerKiB * 1024.0 / n);
        elemRatios.push_back(double(elemKiB) / double(peerKiB));
        ownerRatios.push_back(double(ownerKiB) / double(peerKiB));
    }
    bench::PrintSpread("memory ratio TElement / peer", bench::SpreadOf(elemRatios));
    bench::PrintSpread("memory ratio named TOwnerElement / peer", bench::SpreadOf(ownerRatios));
    std::printf("bytes per leaf (median): TElement %.1f, named TOwnerElement %.1f, peer record %.1f\n",
                bench::SpreadOf(elemBytes).median, bench::SpreadOf(ownerBytes).median,
                bench::SpreadOf(peerBytes).median);
    return 0;
}
