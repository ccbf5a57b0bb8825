// Bytes per vertex of a line layer: a layer (an owner entity) of polylines
// with 10^5 vertices in all, at several vertex counts per line, (a) built
// vertex by vertex and (b) read back from a model file written of it. What
// the layer holds is counted as the growth of the bytes in use: the element
// pool's objects plus the heap's blocks (the pool's slabs, which are heap
// blocks, replaced by what the pool hands out of them); the median of the
// rounds is reported. The layer's list, each shape with its rectangle and
// its vertex array are all in; what reading left free in the pool and the
// heap for later use is not.
#include "core/model/elementpool.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/geometry.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {
// Bytes handed out by the heap and the element pool, the pool's slabs not
// counted as heap.
double BytesInUse()
{
    const struct mallinfo2 m = mallinfo2();
    const TElementPool& pool = TElementPool::Program();
    return double(m.uordblks + m.hblkhd) - double(pool.SlabBytes()) + double(pool.BytesInUse());
}

// A layer of lines of perLine vertices each, vertices jittered around a
// grid in the national coordinates.
TOwnerEntity* BuildLayer(int vertices, int perLine)
{
    auto* layer = new TOwnerEntity();
    unsigned seed = 12345;
    auto jitter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) % 1000) / 100.0;
    };
    for (int made = 0; made < vertices;) {
        auto* line = new TPolyLineElement();
        const double x0 = -740000 - made * 3.0;
        const double y0 = -1050000 + (made % 977) * 7.0;
        for (int i = 0; i < perLine && made < vertices; ++i, ++made)
            line->AddXY(x0 + i * 10 + jitter(), y0 + jitter());
        line->RecalculateRect();
        layer->AddElement(line);
    }
    return layer;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterGeometryClasses();
    constexpr int n = 100000;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    std::printf(
        "sizeof: TRectEntity %zu, TGeometry %zu, TPolyLineElement %zu, TRectangle %zu, T2DCoordinate %zu\n",
        sizeof(TRectEntity), sizeof(TGeometry), sizeof(TPolyLineElement), sizeof(TRectangle),
        sizeof(T2DCoordinate));
    std::printf("%8s %16s %16s\n", "per line", "built B/vertex", "loaded B/vertex");
    for (int perLine : {2, 5, 10, 20, 50, 1000}) {
        const QString file = dir.filePath(QStringLiteral("layer%1.kvr").arg(perLine));
        {
            std::unique_ptr<TOwnerEntity> layer(BuildLayer(n, perLine));
            SaveElementFile(layer.get(), file);
        }
        std::vector<double> built, loaded;
        for (int r = 0; r < rounds; ++r) {
            double before = BytesInUse();
            TOwnerEntity* layer = BuildLayer(n, perLine);
            built.push_back((BytesInUse() - before) / n);
            delete layer;

            before = BytesInUse();
            TElement* back = LoadElementFile(file);
            loaded.push_back((BytesInUse() - before) / n);
            delete back;
        }
        std::printf("%8d %16.1f %16.1f\n", perLine, Median(built), Median(loaded));
    }
    return 0;
}
