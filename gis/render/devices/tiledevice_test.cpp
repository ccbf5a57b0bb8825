// Tile devices cut a page into strips and tiles within the memory budget,
// cover it exactly (a drawing through them equals the same drawing made
// directly, also with strips of an odd height and a shorter last one),
// copy each piece with its own size, and blend transparent layers.
#include "gis/render/devices/tiledevice.h"

#include "core/model/messages.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geometry.h"
#include "gis/render/devices/registration.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

TMemoryStatus g_status;

struct FixedMemory {
    TMemoryStatusSource previous;
    explicit FixedMemory(quint32 availVirtual, quint32 availPageFile = 4000000000u)
    {
        g_status = {};
        g_status.TotalVirtual = g_status.AvailVirtual = availVirtual;
        g_status.TotalPageFile = g_status.AvailPageFile = availPageFile;
        previous = SetMemoryStatusSource([] { return g_status; });
    }
    ~FixedMemory() { SetMemoryStatusSource(previous); }
};

// Keeps the text messages of a number posted meanwhile.
struct PostedTexts {
    QStringList texts;
    explicit PostedTexts(int number)
    {
        SetApplicationMessageHook([this, number](TWinMsg& w, bool& handled) {
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            if (auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam); t && t->Message == number)
                texts << t->Text;
            handled = true;
            delete w.lParam;
        });
    }
    ~PostedTexts() { SetApplicationMessageHook(nullptr); }
};

// A target with a page only, remembering where tiles are copied.
class TCopyTarget : public TDevice {
public:
    TCopyTarget(qint32 width, qint32 height)
    {
        Page()->SetRect(0, 0, width, height);
        Page()->SetClipRegion({0, 0, width, height});
        Page()->SetResolution(1, 1);
        Projection()->ChangeProjection({0, 0}, 1, Page());
    }
    void DrawDevice(qint32 x, qint32 y, const QImage& image) override
    {
        copies.push_back(QRect(QPoint(x, y), image.size()));
    }
    std::vector<QRect> copies;
};

// Runs the tile loop, drawing each tile with draw.
void DrawTiled(TTileDevice& tiles, TDevice* target, const std::function<void(TDevice&)>& draw)
{
    tiles.SetDevice(target);
    while (!tiles.LastTile()) {
        tiles.Reset();
        draw(tiles);
        tiles.Close();
        tiles.NextTile();
    }
}

// An image device with 1 device unit per model metre; model (0, 0) at the
// page's centre.
struct ImageTarget {
    QImage image;
    std::unique_ptr<TBitmapDevice> device = std::make_unique<TBitmapDevice>();
    ImageTarget(int w, int h, double angle = 0) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::gray);
        device->SetBitmap(&image);
        device->Page()->SetColor(0xFFFFFF);
        if (angle != 0) device->Projection()->SetAngle(angle);
        device->Projection()->SetRotateCenter_X(3.5);
        device->Projection()->SetRotateCenter_Y(-7.25);
        device->Projection()->ChangeProjection({0, 0}, device->Page()->HRes(), device->Page());
    }
    ~ImageTarget() { device->SetBitmap(nullptr); }
};

std::unique_ptr<TAreaElement> Ring(std::initializer_list<TDoubleCoord> points)
{
    auto a = std::make_unique<TAreaElement>();
    for (const TDoubleCoord& p : points) a->AddXY(p.X, p.Y);
    a->RecalculateRect();
    return a;
}

// Boxes with fractional corners (some halfway between two device units,
// which are rounded to the even one) and lines crossing every strip
// boundary. (Slanted polygon edges are left out: where a polygon is cut at
// a tile's border its new corner is rounded to a device point, which moves
// the cut edges by a fraction of a unit.)
void DrawScene(TDevice& d, bool boxes)
{
    d.SetPen(QPen(Qt::black));
    if (boxes) {
        d.SetBrush(QBrush(QColor(200, 30, 30)));
        d.Polygon(Ring({{-400.3, -700.25}, {300.7, -700.25}, {300.7, 900.75}, {-400.3, 900.75}}).get());
        for (int i = 0; i < 8; ++i) {
            const double y = -995.5 + i * 250;  // halfway between two rows
            d.Polygon(Ring({{350.5, y}, {450.5, y}, {450.5, y + 11}, {350.5, y + 11}}).get());
        }
        d.SetBrush(QBrush(QColor(30, 200, 30)));
        for (int i = 0; i < 12; ++i) {
            const double y = -990.3 + i * 166.65;
            d.Polygon(
                Ring({{-480.3 + i * 7, y}, {-300.25, y}, {-300.25, y + 93.4}, {-480.3 + i * 7, y + 93.4}})
                    .get());
        }
    }
    d.SetPen(QPen(Qt::blue));
    d.MoveTo(-499.7, -1000.3);
    for (int i = 1; i < 40; ++i) d.LineTo(-499.7 + i * 25.3, -1000.3 + ((i * 733) % 2000) + 0.5);
    d.SetBrush(QBrush(QColor(30, 30, 200)));
    d.FillRect(100.3, -2.3, 200.7, 3.7);
}

TEST(TileBudget, FollowsConfigurationAndMemory)
{
    const struct {
        qint64 configured;
        quint32 availVirtual;
        quint32 availPageFile;
        qint64 budget;
        bool critical;
    } cases[] = {
        {0, 4000000000u, 4000000000u, 20000000, false},
        {5000000, 4000000000u, 4000000000u, 5000000, false},
        {0, 10000000, 4000000000u, 10000000, false},
        {0, 1500000, 4000000000u, 2000000, false},
        {0, 1500000, 2000001, 2000000, false},
        {0, 1500000, 2000000, 0, true},
    };
    for (const auto& tc : cases) {
        TMemoryStatus s;
        s.AvailVirtual = tc.availVirtual;
        s.AvailPageFile = tc.availPageFile;
        bool critical = false;
        EXPECT_EQ(TileMemoryBudget(tc.configured, s, critical), tc.budget)
            << tc.configured << " " << tc.availVirtual;
        EXPECT_EQ(critical, tc.critical);
    }
}

TEST(MemoryElement, ReadsTheSystemsStatus)
{
    RegisterDeviceClasses();
    const TMemoryStatus s = SystemMemoryStatus();
    EXPECT_GT(s.TotalPhys, 0u);
    EXPECT_GT(s.AvailPhys, 0u);
    EXPECT_LE(s.AvailPhys, s.TotalPhys);
    EXPECT_LE(s.AvailVirtual, s.TotalVirtual);
    EXPECT_LE(s.MemoryLoad, 100u);
    TMemoryElement memory;
    EXPECT_EQ(memory.Name(), QStringLiteral("Memory status"));
    EXPECT_EQ(memory.AvailMemory(), memory.Status().AvailVirtual);
    EXPECT_EQ(memory.AlocatedMemory(), memory.Status().TotalVirtual - memory.Status().AvailVirtual);
    EXPECT_EQ(memory.GetPropertyStringByName("AvailMemory").toUInt(), memory.AvailMemory());
}

TEST(TileDevice, HalvesStripsWithinTheDefaultBudget)
{
    RegisterDeviceClasses();
    FixedMemory memory(4000000000u);
    PostedTexts shown(47);
    TCopyTarget target(10000, 8000);
    TTileDevice tiles;
    DrawTiled(tiles, &target, [](TDevice&) {});
    EXPECT_EQ(tiles.TilesCount(), 16);
    ASSERT_EQ(target.copies.size(), 16u);
    for (size_t i = 0; i < target.copies.size(); ++i)
        EXPECT_EQ(target.copies[i], QRect(0, int(i) * 500, 10000, 500)) << i;
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.texts, QStringList {QStringLiteral("TILE... Počet dlaždic 16")});
}

TEST(TileDevice, StripsCoverAPageExactly)
{
    RegisterDeviceClasses();
    for (double angle : {0.0, 0.3}) {
        // A budget of 2,000,000 bytes: 1000 x 2001 is cut into strips of
        // 502 rows (halved to an even height), the last one of 495.
        FixedMemory memory(1500000);
        ImageTarget direct(1000, 2001, angle);
        direct.device->Reset();
        DrawScene(*direct.device, angle == 0);

        ImageTarget tiled(1000, 2001, angle);
        TTileDevice tiles;
        std::vector<QRect> strips;
        tiles.SetDevice(tiled.device.get());
        while (!tiles.LastTile()) {
            strips.push_back(QRect(QPoint(tiles.DeviceX(), tiles.DeviceY()), tiles.TileSize()));
            tiles.Reset();
            DrawScene(tiles, angle == 0);
            tiles.Close();
            tiles.NextTile();
        }
        EXPECT_EQ(strips,
            (std::vector<QRect> {
                {0, 0, 1000, 502}, {0, 502, 1000, 502}, {0, 1004, 1000, 502}, {0, 1506, 1000, 495}}));
        // Qt steps a line cut at a tile's border from the cut point, which
        // may move a line pixel by one column; anything else must agree.
        int differing = 0;
        for (int y = 0; y < 2001; ++y)
            for (int x = 1; x < 999; ++x) {
                const QRgb want = direct.image.pixel(x, y);
                if (tiled.image.pixel(x, y) == want) continue;
                if (tiled.image.pixel(x - 1, y) == want || tiled.image.pixel(x + 1, y) == want) continue;
                ++differing;
            }
        EXPECT_EQ(differing, 0) << "angle " << angle;
    }
}

TEST(TileDevice, CriticalMemoryIsReportedAndDrawsInOnePiece)
{
    RegisterDeviceClasses();
    FixedMemory memory(1000000, 1000000);
    PostedTexts errors(tm_AddToProtocol);
    TCopyTarget target(1000, 3000);
    TTileDevice tiles;
    DrawTiled(tiles, &target, [](TDevice&) {});
    EXPECT_EQ(target.copies, (std::vector<QRect> {{0, 0, 1000, 3000}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(errors.texts,
        QStringList {
            QStringLiteral("TILE... Zoufale kritický stav paměti ... uvolněte místo na swapovacím disku!")});
}

TEST(TransparentTileDevice, GridsWithinScanLinesAndCopiesEachTileWithItsSize)
{
    RegisterDeviceClasses();
    FixedMemory memory(4000000000u);
    for (const auto& [width, expected] : std::vector<std::pair<int, std::vector<QRect>>> {
             {12000, {{0, 0, 6000, 10}, {6000, 0, 6000, 10}}},
             {12001, {{0, 0, 6002, 10}, {6002, 0, 5999, 10}}},
         }) {
        TCopyTarget target(width, 10);
        TTransparentTileDevice tiles;
        DrawTiled(tiles, &target, [](TDevice&) {});
        EXPECT_EQ(target.copies, expected) << width;
        EXPECT_EQ(tiles.Bitmap(), nullptr) << "released after the last tile";
    }
}

// A device given a budget of its own lays its tiles out by it, bounded as
// the configured amount is; 0 goes back to the configuration.
TEST(TransparentTileDevice, OwnBudgetBoundsBothBitmaps)
{
    RegisterDeviceClasses();
    FixedMemory memory(4000000000u);
    for (const auto& [budget, bound] : std::vector<std::pair<qint64, qint64>> {
             {kMinimumTileBudget, kMinimumTileBudget},
             {1000, kMinimumTileBudget},
             {6000000, 6000000},
             {0, kDefaultTileBudget},
         }) {
        TCopyTarget target(20000, 20000);
        TTransparentTileDevice tiles;
        tiles.MemoryBudget = budget;
        tiles.SetDevice(&target);
        ASSERT_NE(tiles.Bitmap(), nullptr) << budget;
        const qint64 bitmaps = 2 * qint64(tiles.Bitmap()->width()) * tiles.Bitmap()->height() * 3;
        EXPECT_LE(bitmaps, bound) << budget;
        EXPECT_GT(bitmaps, bound / 4) << budget << ": the tiles are no smaller than they need be";
        qint64 covered = 0;
        for (const TileRecord& t : tiles.Tiles()) covered += qint64(t.TileX) * t.TileY;
        EXPECT_EQ(covered, qint64(20000) * 20000) << budget;
        tiles.SetDevice(nullptr);
    }
}

// Tiles on a grid: every tile but those of the last column and row has
// sides of whole cells, none overlaps another, they cover the page and both
// bitmaps keep within the budget; so each cell of the grid (a block of the
// file written) lies in exactly one tile.
TEST(TransparentTileDevice, TilesOnAGridKeepEachCellInOneTile)
{
    RegisterDeviceClasses();
    FixedMemory memory(4000000000u);
    struct Case {
        int width, height;
        qint64 budget;
    };
    for (const Case& c : std::vector<Case> {
             {20000, 20000, kMinimumTileBudget},
             {20000, 20000, 6000000},
             {1200, 1000, kMinimumTileBudget},
             {3001, 777, kMinimumTileBudget},
             {200, 100, kMinimumTileBudget},
         }) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " budget " << c.budget);
        TCopyTarget target(c.width, c.height);
        TTransparentTileDevice tiles;
        tiles.MemoryBudget = c.budget;
        tiles.TileGrid = 256;
        tiles.SetDevice(&target);
        ASSERT_NE(tiles.Bitmap(), nullptr);
        EXPECT_LE(2 * qint64(tiles.Bitmap()->width()) * tiles.Bitmap()->height() * 3, c.budget);
        std::vector<int> owner(size_t((c.width + 255) / 256) * ((c.height + 255) / 256), 0);
        qint64 covered = 0;
        for (const TileRecord& t : tiles.Tiles()) {
            covered += qint64(t.TileX) * t.TileY;
            EXPECT_EQ(t.DeviceX % 256, 0) << t.DeviceX << "," << t.DeviceY;
            EXPECT_EQ(t.DeviceY % 256, 0) << t.DeviceX << "," << t.DeviceY;
            if (t.DeviceX + t.TileX < c.width) {
                EXPECT_EQ(t.TileX % 256, 0) << t.DeviceX << "," << t.DeviceY;
            }
            if (t.DeviceY + t.TileY < c.height) {
                EXPECT_EQ(t.TileY % 256, 0) << t.DeviceX << "," << t.DeviceY;
            }
            for (int y = t.DeviceY / 256; y * 256 < t.DeviceY + t.TileY; ++y)
                for (int x = t.DeviceX / 256; x * 256 < t.DeviceX + t.TileX; ++x)
                    ++owner[size_t(y) * ((c.width + 255) / 256) + x];
        }
        EXPECT_EQ(covered, qint64(c.width) * c.height);
        EXPECT_EQ(std::count(owner.begin(), owner.end(), 1), qsizetype(owner.size()))
            << "a cell of the grid lies in no tile or in more than one";
        tiles.SetDevice(nullptr);
    }
}

TEST(TransparentTileDevice, TilesCoverAPageExactly)
{
    RegisterDeviceClasses();
    FixedMemory memory(4000000000u);
    // Boxes only: where Qt cuts a slanted line at a tile's border it may
    // step it a column aside. A box halfway between device units only where
    // the tiles start at even columns and rows: a frame at an odd column
    // rounds such points as its own even ones.
    auto scene = [](TDevice& d, bool halfway) {
        d.SetPen(QPen(Qt::black));
        d.SetBrush(QBrush(QColor(200, 30, 30)));
        d.Polygon(Ring({{-10.3, -20.3}, {20.7, -20.3}, {20.7, 10.2}, {-10.3, 10.2}}).get());
        d.Polygon(Ring({{0.7, 15.2}, {1.3, 15.2}, {1.3, 25.6}, {0.7, 25.6}}).get());
        if (halfway) d.Polygon(Ring({{-2.5, 0.5}, {3.5, 0.5}, {3.5, 5.5}, {-2.5, 5.5}}).get());
        d.SetBrush(QBrush(QColor(30, 30, 200)));
        d.FillRect(-5.3, 12.2, 7.7, 14.4);
    };
    // The whole page: two tiles of 6,002 and 5,999 columns; a frame of an
    // odd width and height: one tile of that size.
    TRectEntity frame;
    frame.SetByDoubleRect({-20.6, -25.4, 30.4, 20.6});
    for (TElement* tiledFrame : {static_cast<TElement*>(nullptr), static_cast<TElement*>(&frame)}) {
        const bool halfway = !tiledFrame;
        ImageTarget direct(12001, 61);
        direct.device->Reset();
        scene(*direct.device, halfway);
        ImageTarget tiled(12001, 61);
        TTransparentTileDevice tiles;
        tiles.SetFrameELement(tiledFrame);
        DrawTiled(tiles, tiled.device.get(), [&](TDevice& d) { scene(d, halfway); });
        ASSERT_EQ(tiles.Tiles().size(), tiledFrame ? 1u : 2u);
        if (tiledFrame) {
            EXPECT_EQ(tiles.Tiles()[0].TileX, 51);
        }
        const QRect area = tiledFrame ? QRect(QPoint(tiles.Tiles()[0].DeviceX, tiles.Tiles()[0].DeviceY),
                               QSize(tiles.Tiles()[0].TileX, tiles.Tiles()[0].TileY))
                                      : QRect(5900, 0, 200, 61);
        int differing = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (direct.image.pixel(x, y) != tiled.image.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0) << (tiledFrame ? "frame" : "page");
    }
}

TEST(TransparentTileDevice, TilesOnlyTheFrame)
{
    RegisterDeviceClasses();
    FixedMemory memory(4000000000u);
    ImageTarget target(100, 100);
    target.image.fill(Qt::white);
    TRectEntity frame;
    frame.SetByDoubleRect({-40, -10, 10, 30});  // device columns 10..60, rows 20..60
    TTransparentTileDevice tiles;
    tiles.SetFrameELement(&frame);
    DrawTiled(tiles, target.device.get(), [](TDevice& d) {
        d.SetPen(QPen(Qt::NoPen));
        d.SetBrush(QBrush(Qt::red));
        d.Polygon(Ring({{-100, -100}, {100, -100}, {100, 100}, {-100, 100}}).get());
    });
    auto red = [&](int x, int y) { return (target.image.pixel(x, y) & 0xFFFFFF) == 0xFF0000; };
    EXPECT_TRUE(red(10, 20));
    EXPECT_TRUE(red(59, 59));
    EXPECT_FALSE(red(9, 30));
    EXPECT_FALSE(red(60, 30));
    EXPECT_FALSE(red(30, 19));
    EXPECT_FALSE(red(30, 60));

    // A frame far larger than the page is tiled as far as it lies on it.
    TCopyTarget page(100, 80);
    frame.SetByDoubleRect({-1e9, -1e9, 1e9, 50});
    TTransparentTileDevice big;
    big.SetFrameELement(&frame);
    DrawTiled(big, &page, [](TDevice&) {});
    EXPECT_EQ(page.copies, (std::vector<QRect> {{0, 0, 100, 80}}));
}

TEST(TransparentTileDevice, BlendsOnlyWhatTheLayerChanged)
{
    RegisterDeviceClasses();
    FixedMemory memory(4000000000u);
    const struct {
        int percent;
        QRgb left;
    } cases[]
        = {{50, qRgb(127, 0, 127)}, {0, qRgb(0, 0, 255)}, {100, qRgb(0, 0, 255)}, {25, qRgb(63, 0, 191)}};
    for (const auto& tc : cases) {
        ImageTarget target(20, 20);
        TTransparentTileDevice tiles;
        DrawTiled(tiles, target.device.get(), [&](TDevice& d) {
            d.SetPen(QPen(Qt::NoPen));
            d.SetBrush(QBrush(Qt::red));
            d.Polygon(Ring({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}).get());
            d.TransparencyBegin(tc.percent);
            d.SetBrush(QBrush(Qt::blue));
            d.Polygon(Ring({{-10, -10}, {0, -10}, {0, 10}, {-10, 10}}).get());
            d.TransparencyEnd();
        });
        EXPECT_EQ(target.image.pixel(5, 5) & 0xFFFFFF, tc.left & 0xFFFFFF) << tc.percent;
        EXPECT_EQ(target.image.pixel(15, 5) & 0xFFFFFF, 0xFF0000u) << tc.percent;
        EXPECT_FALSE(tiles.TransparencyMode());
    }
}

}  // namespace
