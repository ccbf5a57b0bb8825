// libFuzzer target of a WMTS server's capabilities: any bytes are the
// document. Read and taken by a web map layer, first whole and then only
// for the first layer's matrix sets: the result code says whether the
// bytes were a capabilities document; every link left holds a matrix set
// of the national grid; every set taken is one the document gives in that
// grid. The layer is then drawn on a small bitmap (with no server: each
// tile request fails at once, the cache folder stays in the input folder):
// the walk over the tiles must end, whatever the numbers.
#include "cmake/fuzz/fuzzinput.h"
#include "core/values/values.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"
#include "gis/render/tiles/registration.h"
#include "gis/render/tiles/tiles.h"
#include "gis/render/tiles/wms.h"
#include "gis/render/tiles/wmsinterpret.h"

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
    std::fprintf(stderr, "capabilities_fuzz: %s\n", what);
    std::abort();
}

void CheckLinks(Tgis_WMSLayer& layer)
{
    TOwnerEntity* layers = layer.LayersList();
    for (int i = 0; i < layers->Count(); ++i) {
        auto* entity = dynamic_cast<TEntity*>(layers->Get(i));
        Check(entity != nullptr, "a server layer is no entity");
        for (int j = 0; j < entity->Count(); ++j) {
            auto* link = dynamic_cast<TGis_KavraTilesMatrixSetLink*>(entity->Get(j));
            if (!link) continue;
            TGis_KavraTilesMatrixSet* set = link->MatrixSet();
            Check(set != nullptr, "a link without its matrix set was kept");
            Check(set->EPSG == 5514, "a matrix set outside the national grid was taken");
        }
    }
}

void Draw(Tgis_WMSLayer& layer, double scale)
{
    Tgis_WMSLayerInterpret renderer;
    renderer.StoreDirectory = dx::fuzz::InputFolder(QStringLiteral("capabilities_fuzz"));
    auto* device = new TBitmapDevice();
    device->NewBitmap(QStringLiteral("64,64"));
    device->Page()->SetResolution(1, 1);
    double cx = 0, cy = 0;
    if (TGis_KavraTilesMatrixSetLink* link = layer.TileMatrixSetLink())
        if (TGis_KavraTilesMatrixSet* set = link->MatrixSet()) {
            const TDoubleRect r = set->DoubleRect();
            if (std::isfinite(r.MinX + r.MaxX) && std::isfinite(r.MinY + r.MaxY)) {
                cx = (r.MinX + r.MaxX) / 2;
                cy = (r.MinY + r.MaxY) / 2;
            }
        }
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
    dx::fuzz::InputFolder(QStringLiteral("capabilities_fuzz"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TWmtsCapabilities caps;
    const qint32 code = ParseWmtsCapabilities(bytes, caps);
    Check(code == wmsErrNone || code == wmsErrNotXml || code == wmsErrNotCapabilities,
        "an unknown result code");
    if (code != wmsErrNone) return 0;

    Tgis_WMSLayer layer;
    layer.SetName(QStringLiteral("fuzz"));
    layer.WMTS = true;
    layer.PNG = true;
    layer.ApplyCapabilities(caps);
    CheckLinks(layer);
    int taken = 0;
    for (const TWmtsMatrixSet& s : caps.sets) taken += IsNationalGridCrs(s.crs) ? 1 : 0;
    Check(layer.TileMatrixSetList()->Count() == taken, "the sets taken are not those of the national grid");
    Check(layer.LayersNames()->Count() == int(caps.layers.size()), "a server layer is missing from the list");

    if (caps.layers.empty()) return 0;
    layer.Layer = caps.layers.front().id;
    layer.LoadTileMatrixOnly = true;
    layer.Error = 0;
    layer.ApplyCapabilities(caps);
    CheckLinks(layer);
    Check((layer.TileMatrixSetLink() != nullptr) == (layer.Error == wmsErrNone),
        "Error 15 does not say the link is missing");
    for (const double scale : {1.0, 1e4}) Draw(layer, scale);
    return 0;
}
