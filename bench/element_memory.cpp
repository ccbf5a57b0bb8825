// Bytes per element: builds 10^6 leaf elements under one entity and compares
// the process's memory growth with a plain vector of the same number of
// small heap records (the peer: the least any per-object representation
// costs), measured in the same run.
#include "core/model/entity.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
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
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int n = 1000000;
    std::printf("sizeof: TElement %zu, TNameElement %zu, TOwnerElement %zu, TEntity %zu, TOwnerEntity %zu\n",
                sizeof(TElement), sizeof(TNameElement), sizeof(TOwnerElement), sizeof(TEntity), sizeof(TOwnerEntity));

    long before = RssKiB();
    {
        std::vector<std::unique_ptr<PeerRecord>> peer;
        peer.reserve(n);
        for (int i = 0; i < n; ++i) peer.emplace_back(new PeerRecord{});
        const long peerKiB = RssKiB() - before;
        before = RssKiB();
        auto* entity = new TEntity();
        for (int i = 0; i < n; ++i) entity->AddElement(new TElement());
        const long elemKiB = RssKiB() - before;
        before = RssKiB();
        auto* named = new TEntity();
        for (int i = 0; i < n; ++i) {
            auto* e = new TOwnerElement();
            e->SetName(QStringLiteral("bod"));
            named->AddElement(e);
        }
        const long ownerKiB = RssKiB() - before;
        std::printf("bytes per leaf: TElement %.1f, named TOwnerElement %.1f, peer record %.1f\n",
                    elemKiB * 1024.0 / n, ownerKiB * 1024.0 / n, peerKiB * 1024.0 / n);
        std::printf("ratio TElement / peer: %.2f\n", double(elemKiB) / double(peerKiB));
        delete entity;
        delete named;
    }
    return 0;
}
