// A WMTS layer drawn again from its tile cache against decoding and drawing
// the same tiles with QImage alone.
//
//   bench_wmts_cache [rounds] [width] [height]
//
// The tile cache of one layer holds the 16 x 16 tiles of a matrix of 256
// pixels a tile at 1 m a pixel, map-like pictures (filled polygons with
// outlines and a few lines, antialiased) written as PNG by this program
// into a temporary folder, every tile the view needs already there (the
// server is never asked: its address answers nothing). Ours: the web map
// renderer draws the layer on a bitmap device of width x height pixels
// (1920 x 1080 by default) whose view cuts tiles on every side, finding
// each tile in the cache, decoding it and cutting or stretching it into
// place. The peer: the same tile files, each decoded by QImage and drawn by
// a QPainter into the same rectangle of an image of the same size (the
// part of a cut tile). Both pictures are checked to be the same first.
// Every round times both sides one after the other by the process's CPU
// time, alternating which goes first (bench/benchstats.h).
#include "bench/benchstats.h"
#include "core/registration.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"
#include "gis/render/tiles/registration.h"
#include "gis/render/tiles/tiles.h"
#include "gis/render/tiles/wms.h"
#include "gis/render/tiles/wmsinterpret.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kTile = 256;
constexpr int kTiles = 16;
constexpr double kTop = 1048576;  // the matrix's top left corner: (0, kTop)

// A map-like tile: polygons in greens with darker outlines, a few lines.
QImage MapTile(QRandomGenerator& random)
{
    QImage image(kTile, kTile, QImage::Format_RGB32);
    image.fill(QColor(245, 242, 230));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) {
        QPolygonF polygon;
        const QPointF centre(random.bounded(kTile), random.bounded(kTile));
        const int corners = 5 + random.bounded(6);
        for (int k = 0; k < corners; ++k) {
            const double angle = 2 * M_PI * k / corners;
            const double radius = 20 + random.bounded(50);
            polygon << centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        }
        p.setBrush(QColor(40 + random.bounded(60), 110 + random.bounded(80), 40 + random.bounded(50)));
        p.setPen(QPen(QColor(20, 70, 20), 1));
        p.drawPolygon(polygon);
    }
    p.setPen(QPen(QColor(200, 40, 30), 2));
    for (int i = 0; i < 4; ++i)
        p.drawLine(
            random.bounded(kTile), random.bounded(kTile), random.bounded(kTile), random.bounded(kTile));
    return image;
}

struct TPeerTile {
    QString file;
    QRect target;
    QRect source;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int width = argc > 2 ? std::atoi(argv[2]) : 1920;
    const int height = argc > 3 ? std::atoi(argv[3]) : 1080;
    RegisterCoreClasses();
    RegisterTileLayerClasses();
    QTemporaryDir dir;
    if (!dir.isValid() || rounds < 1 || width < 1 || height < 1) return 2;

    // The layer and its matrix set, as its capabilities would give them.
    TWmtsCapabilities caps;
    caps.version = QStringLiteral("1.0.0");
    TWmtsMatrixSet set;
    set.id = QStringLiteral("jtsk");
    set.crs = QStringLiteral("EPSG:5514");
    set.matrices.push_back({QStringLiteral("0"), 1 / 0.00028, 0, kTop, kTile, kTile, kTiles, kTiles});
    caps.sets.push_back(set);
    caps.layers.push_back(
        {QStringLiteral("porosty"), QStringLiteral("Porosty"), {{QStringLiteral("jtsk"), {}}}});
    Tgis_WMSLayer layer;
    layer.SetName(QStringLiteral("podklad"));
    layer.URL = QStringLiteral("http://127.0.0.1:1/wmts");
    layer.WMTS = true;
    layer.PNG = true;
    layer.Layer = QStringLiteral("porosty");
    layer.LoadTileMatrixOnly = true;
    layer.ApplyCapabilities(caps);
    if (!layer.TileMatrixSetLink()) return 3;

    Tgis_WMSLayerInterpret renderer;
    renderer.StoreDirectory = dir.path();
    const QString cache = renderer.CacheDirectory(layer, QStringLiteral("jtsk"));
    QDir().mkpath(cache);
    QRandomGenerator random(20261215);
    for (int column = 0; column < kTiles; ++column)
        for (int row = 0; row < kTiles; ++row)
            MapTile(random).save(cache + QStringLiteral("0-%1-%2.png").arg(column).arg(row), "PNG");

    // The view: off the tiles' grid on both axes, cutting tiles on every side.
    const double cx = 2048 + 37.5, cy = kTop - 2048 - 53.5;
    auto* device = new TBitmapDevice();
    device->Page()->SetColor(0xFFFFFF);
    device->NewBitmap(QStringLiteral("%1,%2").arg(width).arg(height));
    device->Projection()->ChangeProjection({cx, cy}, device->Page()->HRes(), device->Page());
    TPageProjection* projection = device->Projection();
    const TDoubleRect view = projection->CLipModelView();

    // The peer's list: every tile that meets the view, its rectangle on the
    // image and the part of the tile inside the view.
    std::vector<TPeerTile> peerTiles;
    for (int column = 0; column < kTiles; ++column)
        for (int row = 0; row < kTiles; ++row) {
            const double left = column * kTile, right = left + kTile;
            const double top = kTop - row * kTile, bottom = top - kTile;
            if (!(view.MaxX > left && view.MinY < top && view.MinX < right && view.MaxY > bottom)) continue;
            const double l = std::max(left, view.MinX), r = std::min(right, view.MaxX);
            const double t = std::min(top, view.MaxY), b = std::max(bottom, view.MinY);
            const QRect target(QPoint(projection->GetPageX(l), projection->GetPageY(t)),
                QPoint(projection->GetPageX(r) - 1, projection->GetPageY(b) - 1));
            const QRect source(QPoint(int(std::lround(l - left)), int(std::lround(top - t))),
                QPoint(int(std::lround(r - left)) - 1, int(std::lround(top - b)) - 1));
            peerTiles.push_back({cache + QStringLiteral("0-%1-%2.png").arg(column).arg(row), target, source});
        }

    QImage peerImage(width, height, QImage::Format_RGB32);
    const auto ours = [&] {
        renderer.Reset(device);
        renderer.SetInput(&layer);
        renderer.DoIt();
    };
    const auto peer = [&] {
        QPainter painter(&peerImage);
        for (const TPeerTile& t : peerTiles) painter.drawImage(t.target, QImage(t.file), t.source);
    };

    // The same picture first (and the cache warm in the file system).
    peerImage.fill(Qt::white);
    ours();
    peer();
    device->ReleaseCanvas();
    if (*device->Bitmap() != peerImage) {
        std::printf("the two pictures differ\n");
        return 4;
    }
    device->SetBitmap(device->Bitmap());

    std::vector<double> ratios, oursMs, peerMs;
    for (int i = 0; i < rounds; ++i) {
        double a = 0, b = 0;
        if (i % 2 == 0) {
            a = bench::TimeCpuMs(ours);
            b = bench::TimeCpuMs(peer);
        } else {
            b = bench::TimeCpuMs(peer);
            a = bench::TimeCpuMs(ours);
        }
        oursMs.push_back(a);
        peerMs.push_back(b);
        ratios.push_back(a / b);
    }
    bench::PrintSpread("WMTS redraw from the tile cache / QImage decoding and drawing the same tiles",
        bench::SpreadOf(ratios));
    std::printf("%zu tiles of %d x %d pixels onto %d x %d: ours %.2f ms, QImage %.2f ms (medians)\n",
        peerTiles.size(), kTile, kTile, width, height, bench::SpreadOf(oursMs).median,
        bench::SpreadOf(peerMs).median);
    renderer.Close();
    delete device;
    return 0;
}
