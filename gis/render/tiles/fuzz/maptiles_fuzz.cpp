// libFuzzer target of a tile pyramid's description: any bytes are the file
// MapTiles.xml of a tile layer's folder. Reading it must leave the layer
// with Error 0 (and one matrix child per matrix the reader of the bytes
// finds, each with the rectangle its numbers give) or Error 2 and no
// children; reading it twice gives the same children. The layer is then
// drawn on a small bitmap at two scales (its folder holds no tiles, so the
// walk over the tiles is what runs): it must end, whatever the numbers.
#include "cmake/fuzz/fuzzinput.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"
#include "gis/render/tiles/registration.h"
#include "gis/render/tiles/tiles.h"
#include "gis/render/tiles/tilesinterpret.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "maptiles_fuzz: %s\n", what);
    std::abort();
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void Draw(TGis_KavraTilesLayer& layer, double scale)
{
    TGis_KavraTilesLayerInterpret renderer;
    auto* device = new TBitmapDevice();
    device->NewBitmap(QStringLiteral("64,64"));
    device->Page()->SetResolution(1, 1);
    const TDoubleRect r = layer.DoubleRect();
    const double cx = std::isfinite(r.MinX + r.MaxX) ? (r.MinX + r.MaxX) / 2 : 0;
    const double cy = std::isfinite(r.MinY + r.MaxY) ? (r.MinY + r.MaxY) / 2 : 0;
    device->Projection()->ChangeProjection({cx, cy}, scale, device->Page());
    renderer.Reset(device);
    renderer.SetInput(&layer);
    renderer.DoIt();
    renderer.Close();
    delete device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterTileLayerClasses();
    const QString folder = dx::fuzz::InputFolder(QStringLiteral("maptiles_fuzz"));
    dx::fuzz::WriteInput(folder + QStringLiteral("/MapTiles.xml"), data, size);
    TTilesDefinition definition;
    const bool parsed
        = ParseTilesDefinition(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), definition);

    TGis_KavraTilesLayer layer;
    layer.SetMapDir(folder);
    layer.ReadDefinition();
    layer.ReadDefinition();
    Check(layer.Error == (parsed ? 0 : 2), "Error does not say whether the description was read");
    Check(layer.Registered == parsed, "Registered does not say whether the description was read");
    if (!parsed) {
        Check(layer.Count() == 0, "a description not read left matrices");
        return 0;
    }
    Check(layer.Count() == int(definition.matrices.size()), "the matrices are not those of the file");
    for (int i = 0; i < layer.Count(); ++i) {
        TGis_KavraTilesMatrix* m = layer.GetTileMatrix(i);
        Check(m != nullptr, "a child is no matrix");
        const TTilesMatrixDefinition& d = definition.matrices[size_t(i)];
        // A matrix without an identifier goes by its class name.
        Check(m->Matrix_ID == d.id && m->GetName() == (d.id.isEmpty() ? m->ClassName() : d.id),
            "a matrix lost its identifier");
        Check(Same(m->MinX(), d.minX) && Same(m->MinY(), d.minY), "a matrix lost its corner");
        const double maxX
            = d.minX + double(d.matrixWidth) * d.tileWidth - double(d.matrixWidth - 1) * d.overX;
        Check(Same(m->MaxX(), maxX), "a matrix's width is not its tiles' less the overlaps");
    }
    for (const double scale : {1.0, 1e6}) Draw(layer, scale);
    return 0;
}
