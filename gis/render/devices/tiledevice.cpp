/*
 * Draws a large page piece by piece: each tile is a small bitmap whose projection is set to show
 * its part of the target. SetDevice fits the tile size to a memory budget and readies the first
 * tile; the caller draws, calls Close to copy the tile to the target and NextTile to move on,
 * until m_lastTile is set. NextTile copies nothing, so the copy must come before it. TTileDevice
 * cuts full-width strips, TTransparentTileDevice a grid of columns and rows, with a second bitmap
 * for transparent drawing. The target is held by handle; if it is gone, NextTile ends the run.
 */
#include "gis/render/devices/tiledevice.h"

#include "core/model/messages.h"
#include "core/tools/models.h"
#include "core/tools/world.h"
#include "gis/geometry/rectentity.h"
#include "gis/render/devices/printdevice.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <utility>

namespace {
const char* const kUnit = "Devices";
constexpr int tm_StatusText = 47;
// Limits of one tile bitmap of the grid, in bytes for a row and for the whole. At 3 bytes a pixel
// a row holds at most 10922 pixels.
constexpr qint64 kMaxScanLine = 32767;
constexpr qint64 kMaxBitmapBytes = 2147483647;

// When null, TMemoryElement::Refresh reads the figures of the system itself.
TMemoryStatusSource g_memorySource = nullptr;

// The status fields take 32 bits, so larger amounts stop at 4294967295 instead of wrapping round
// to a small number.
quint32 Clamp32(qint64 bytes)
{
    return quint32(std::clamp<qint64>(bytes, 0, std::numeric_limits<quint32>::max()));
}

// Halves a length, rounding up, to an even number above 1: pieces then
// start at even rows and columns of the page, where a point halfway between
// two device units is rounded (to the even one) as on the whole page.
qint32 Half(qint32 n)
{
    // 10 gives 5 and then 6, 6 gives 4, 3 gives 2 and 2 gives 1. The result is smaller than any n
    // above 1 and never 0, so the halving loops come to an end at 1.
    const qint32 h = n / 2 + n % 2;
    return h > 1 && h % 2 ? h + 1 : h;
}
}  // namespace

TMemoryStatus SystemMemoryStatus()
{
    qint64 total = 0, avail = 0, swapTotal = 0, swapFree = 0;
    QFile file(QStringLiteral("/proc/meminfo"));
    // A file of /proc tells no size: it is read whole, not up to its end.
    if (file.open(QIODevice::ReadOnly)) {
        // A line such as "MemTotal: 16000 kB" splits into name, number and unit; the number is
        // turned into bytes.
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() < 2) continue;
            const qint64 kb = parts[1].toLongLong() * 1024;
            if (parts[0] == "MemTotal:") total = kb;
            if (parts[0] == "MemAvailable:") avail = kb;
            if (parts[0] == "SwapTotal:") swapTotal = kb;
            if (parts[0] == "SwapFree:") swapFree = kb;
        }
    }
    TMemoryStatus s;
    // The share of memory in use: with 16000 in all and 4000 available it is 100 - 25 = 75. The
    // test keeps an unread total of 0 from being a divisor.
    s.MemoryLoad = total > 0 ? quint32(100 - avail * 100 / total) : 0;
    s.TotalPhys = Clamp32(total);
    s.AvailPhys = Clamp32(avail);
    s.TotalPageFile = Clamp32(total + swapTotal);
    s.AvailPageFile = Clamp32(avail + swapFree);
    s.TotalVirtual = Clamp32(total + swapTotal);
    s.AvailVirtual = Clamp32(avail + swapFree);
    return s;
}

TMemoryStatusSource SetMemoryStatusSource(TMemoryStatusSource source)
{
    // Answers the source it replaces, so the caller can put it back.
    return std::exchange(g_memorySource, source);
}

// ---------------------------------------------------------------- TMemoryElement

KAVRA_IMPLEMENT(TMemoryElement, kUnit)

void TMemoryElement::DescribeClass(TClassBuilder<TMemoryElement>& b)
{
    b.readOnly("MemoryLoad", [](TMemoryElement* m) { return m->Status().MemoryLoad; }).never();
    b.readOnly("TotalPhys", [](TMemoryElement* m) { return m->Status().TotalPhys; }).never();
    b.readOnly("AvailPhys", [](TMemoryElement* m) { return m->Status().AvailPhys; }).never();
    b.readOnly("TotalPageFile", [](TMemoryElement* m) { return m->Status().TotalPageFile; }).never();
    b.readOnly("AvailPageFile", [](TMemoryElement* m) { return m->Status().AvailPageFile; }).never();
    b.readOnly("TotalVirtual", [](TMemoryElement* m) { return m->Status().TotalVirtual; }).never();
    b.readOnly("AvailVirtual", [](TMemoryElement* m) { return m->Status().AvailVirtual; }).never();
    b.readOnly("AvailMemory", &TMemoryElement::AvailMemory).never();
    b.readOnly("AlocatedMemory", &TMemoryElement::AlocatedMemory).never();
}

TMemoryElement::TMemoryElement()
{
    SetName(QStringLiteral("Memory status"));
    Refresh();
}

// The figures are a snapshot: they stay as they are until Refresh is called again.
void TMemoryElement::Refresh() { m_status = g_memorySource ? g_memorySource() : SystemMemoryStatus(); }

// A configured 0 means the default. The budget is lowered to the available virtual memory and then
// raised to the minimum if it fell below, unless the page file is nearly used up too; that case
// sets critical and answers 0.
qint64 TileMemoryBudget(qint64 configured, const TMemoryStatus& status, bool& critical)
{
    critical = false;
    qint64 budget = configured != 0 ? configured : kDefaultTileBudget;
    if (qint64(status.AvailVirtual) < budget) budget = status.AvailVirtual;
    if (budget < kMinimumTileBudget) {
        if (status.AvailPageFile < 2000001) {
            critical = true;
            return 0;
        }
        return kMinimumTileBudget;
    }
    return budget;
}

// Looks for MEMORY_TILE on the RASTER element of the system register. A missing world, register,
// element or property, or an exception on the way, leaves 0, which stands for the default budget.
// The warning is posted only when there is a sender to post it.
qint64 TileMemoryBudget(TElement* sender)
{
    qint64 configured = 0;
    try {
        if (TWorld* world = World())
            if (TSystemRegister* reg = world->SystemRegister())
                if (TElement* raster = reg->FindElementName(QStringLiteral("RASTER")))
                    if (raster->HasPropertyByName(QStringLiteral("MEMORY_TILE")))
                        configured = raster->GetPropertyLongIntByName(QStringLiteral("MEMORY_TILE"));
    } catch (const std::exception&) {
        configured = 0;
    }
    TMemoryElement memory;
    bool critical = false;
    const qint64 budget = TileMemoryBudget(configured, memory.Status(), critical);
    if (critical && sender)
        sender->PostTextMsg(tm_AddToProtocol,
            QStringLiteral("TILE... Zoufale kritický stav paměti ... uvolněte místo na swapovacím disku!"));
    return budget;
}

// ---------------------------------------------------------------- TTileDevice

KAVRA_IMPLEMENT(TTileDevice, kUnit)

void TTileDevice::DescribeClass(TClassBuilder<TTileDevice>& b)
{
    b.prop("Device", &TTileDevice::Device, &TTileDevice::SetDevice).never();
    b.readOnly("LastTile", &TTileDevice::LastTile).never();
    b.readOnly("TilesCount", &TTileDevice::TilesCount).never();
}

TTileDevice::TTileDevice()
{
    SetNoPageSetup(true);
    SetKillBitmap(true);
}

TTileDevice::~TTileDevice() = default;

// Looked up at each call, so callers must be ready for null once the target has been freed.
TDevice* TTileDevice::Device() const { return dynamic_cast<TDevice*>(ElementFromHandle(m_target)); }

qint64 TTileDevice::TileBudget()
{
    // A positive MemoryBudget set on this device takes the place of the one in the register, but
    // passes through the same limits.
    if (MemoryBudget <= 0) return TileMemoryBudget(this);
    TMemoryElement memory;
    bool critical = false;
    const qint64 budget = TileMemoryBudget(MemoryBudget, memory.Status(), critical);
    if (critical)
        PostTextMsg(tm_AddToProtocol,
            QStringLiteral("TILE... Zoufale kritický stav paměti ... uvolněte místo na swapovacím disku!"));
    return budget;
}

// Answers null for an empty size or when QImage could not get its memory, which the callers use as
// the sign to try a smaller tile. The caller owns the image until it hands it to SetBitmap.
QImage* TTileDevice::NewTileBitmap(qint32 width, qint32 height)
{
    if (width <= 0 || height <= 0) return nullptr;
    auto* image = new QImage(width, height, QImage::Format_RGB888);
    if (image->isNull()) {
        delete image;
        return nullptr;
    }
    return image;
}

// Needs a target with a page and a projection. The tile's page starts at 0, 0 and takes the
// resolution and colour of the target; scale, angle and rotation centre are those of the target
// too, so only the centre differs from tile to tile.
void TTileDevice::TakeTile(QImage* bitmap, qint32 left, qint32 top)
{
    TDevice* target = Device();
    SetBitmap(bitmap);
    T_Page* page = Page();
    TPageProjection* projection = Projection();
    const T_Page* targetPage = target->Page();
    TPageProjection* targetProjection = target->Projection();
    page->SetRect(0, 0, bitmap->width(), bitmap->height());
    page->SetClipRegion(page->Rect());
    page->SetClipping(false);
    page->SetResolution(targetPage->HRes(), targetPage->VRes());
    page->SetColor(targetPage->Color());
    // The tile's centre device point shows the model point of the target
    // device point it covers, so that tile row 0 is target row top.
    const TPoint c = page->CentrePoint();
    // With left 0, top 200 and a tile centre of (50, 25), this asks for the model point under
    // target point (50, 225).
    const TDoubleCoord centre = targetProjection->GetModelPoint(double(left) + c.X, double(top) + c.Y);
    projection->SetVirtualScale(targetProjection->VirtualScale());
    projection->SetAngle(targetProjection->Angle());
    projection->SetRotateCenter_X(targetProjection->RotateCenter_X());
    projection->SetRotateCenter_Y(targetProjection->RotateCenter_Y());
    projection->ChangeProjection(centre, targetProjection->Scale(), page);
}

void TTileDevice::SetDevice(TDevice* device)
{
    SetBitmap(nullptr);
    m_target = ElementHandle(device);
    // Set first, so that each early return below leaves a device with no tile to draw.
    m_lastTile = true;
    m_tilesCount = 0;
    if (!device || !device->Page()) return;
    const T_Page* targetPage = device->Page();
    const qint32 width = targetPage->Width(), height = targetPage->Height();
    if (width <= 0 || height <= 0) return;
    m_tilesCount = 1;
    qint32 h = height;
    const qint64 budget = TileBudget();
    // Only the height is halved, as strips keep the full width. A page of 2000 by 3000 takes
    // 18000000 bytes; with a budget of 5000000 the height goes to 1500 and then 750 (4500000
    // bytes), and the count to 4.
    if (budget > 0)
        while (qint64(width) * h * 3 > budget && h > 1) {
            h = Half(h);
            m_tilesCount *= 2;
        }
    QImage* bitmap = nullptr;
    // The budget is only an estimate, so a failed allocation halves the strip further, down to one
    // row.
    while (!(bitmap = NewTileBitmap(width, h))) {
        if (h <= 1) return;
        h = Half(h);
        m_tilesCount *= 2;
    }
    while (m_tilesCount > 1 && qint64(h) * (m_tilesCount - 1) >= height) --m_tilesCount;
    // The count is already trimmed here. Rounding up in Half can make the last strips needless: a
    // height of 10 goes to 6 and 4 with a count of 4, but three strips (4, 4 and 2 rows) cover it.
    PostTextMsg(tm_StatusText, QStringLiteral("TILE... Počet dlaždic %1").arg(m_tilesCount));
    ProcessPendingMessages();
    // The step from strip to strip, kept at the full height even when the last strip is shorter.
    m_stripHeight = h;
    m_tile = 0;
    m_deviceX = targetPage->Rect().Left;
    m_deviceY = targetPage->Rect().Top;
    m_lastTile = false;
    if (h > height) {
        delete bitmap;
        bitmap = NewTileBitmap(width, height);
    }
    TakeTile(bitmap, m_deviceX, m_deviceY);
}

QSize TTileDevice::TileSize() const
{
    const QImage* bitmap = Bitmap();
    return bitmap ? bitmap->size() : QSize();
}

void TTileDevice::NextTile()
{
    ++m_tile;
    m_deviceY += m_stripHeight;
    m_lastTile = m_tile >= m_tilesCount;
    TDevice* target = Device();
    if (m_lastTile || !target) {
        m_lastTile = true;
        SetBitmap(nullptr);
        return;
    }
    const qint32 bottom = target->Page()->Rect().Bottom;
    // The last strip ends at the page's bottom, so its bitmap may be lower than the others and is
    // then made anew.
    const qint32 h = std::min<qint32>(m_stripHeight, bottom - m_deviceY);
    QImage* bitmap = Bitmap();
    if (!bitmap || bitmap->height() != h) {
        // The width is read before SetBitmap lets the old bitmap go.
        const qint32 width = bitmap ? bitmap->width() : target->Page()->Width();
        SetBitmap(nullptr);
        bitmap = NewTileBitmap(width, h);
        if (!bitmap) {
            m_lastTile = true;
            return;
        }
    } else {
        // The same bitmap again: take it from the painter first.
        SetKillBitmap(false);
        // The kill flag is off just for this call, because the bitmap is handed to TakeTile again
        // below.
        SetBitmap(nullptr);
        SetKillBitmap(true);
    }
    TakeTile(bitmap, m_deviceX, m_deviceY);
}

void TTileDevice::CopyToTarget()
{
    TDevice* target = Device();
    QImage* bitmap = Bitmap();
    if (!target || !bitmap) return;
    const QSize size = TileSize();
    // A print target takes the tile through StretchDrawDevice, with the same size on both sides;
    // other targets take it through DrawDevice.
    if (dynamic_cast<TPrintDevice*>(target)) {
        target->StretchDrawDevice(
            m_deviceX, m_deviceY, size.width(), size.height(), QRect(QPoint(0, 0), size), *bitmap);
        return;
    }
    // When the tile covers less than its bitmap, only its top left part is cut out, as the rest
    // lies beyond the tile.
    if (size == bitmap->size())
        target->DrawDevice(m_deviceX, m_deviceY, *bitmap);
    else
        target->DrawDevice(m_deviceX, m_deviceY, bitmap->copy(0, 0, size.width(), size.height()));
}

void TTileDevice::Close() { CopyToTarget(); }

void TTileDevice::ReFreshDevice()
{
    // A refresh may come while the tile is half drawn, so a print target is left out and gets its
    // tile from Close.
    if (!dynamic_cast<TPrintDevice*>(Device())) CopyToTarget();
}

// ---------------------------------------------------------------- TTransparentTileDevice

KAVRA_IMPLEMENT(TTransparentTileDevice, kUnit)

void TTransparentTileDevice::DescribeClass(TClassBuilder<TTransparentTileDevice>& b)
{
    b.writeOnly("FrameELement", &TTransparentTileDevice::SetFrameELement).never();
    b.readOnly("Transparency", &TTransparentTileDevice::Transparency).never();
    b.readOnly("TransparencyMode", &TTransparentTileDevice::TransparencyMode).never();
}

TTransparentTileDevice::~TTransparentTileDevice() { FreeBitmaps(); }

void TTransparentTileDevice::FreeBitmaps()
{
    // Transparent drawing is ended first, while both bitmaps still exist. The painter goes before
    // the image it paints on, as QPainter requires.
    if (m_transparencyMode) TransparencyEnd();
    m_painterT.reset();
    m_bitmapT.reset();
    SetBitmap(nullptr);
}

// Takes a copy of the rectangle, read by the next SetDevice; moving the element later changes
// nothing. Null or an element of another class turns the frame off, and the whole page is tiled.
void TTransparentTileDevice::SetFrameELement(TElement* element)
{
    auto* rect = dynamic_cast<TRectEntity*>(element);
    m_byFrame = rect != nullptr;
    if (rect) m_frame = rect->DoubleRect();
}

void TTransparentTileDevice::SetDevice(TDevice* device)
{
    FreeBitmaps();
    m_target = ElementHandle(device);
    m_lastTile = true;
    m_tilesCount = 0;
    m_tiles.clear();
    if (!device || !device->Page() || !device->Projection()) return;
    const T_Page* targetPage = device->Page();
    TPageProjection* targetProjection = device->Projection();
    qint32 startX = targetPage->Rect().Left, startY = targetPage->Rect().Top;
    qint32 width = targetPage->Width(), height = targetPage->Height();
    if (m_byFrame) {
        startX = targetProjection->GetPageX(m_frame.MinX);
        // The top edge comes from MaxY, since the model's Y grows upwards and the page's
        // downwards.
        startY = targetProjection->GetPageY(m_frame.MaxY);
        width = targetProjection->GetPageLengthHoriz1(m_frame.MaxX - m_frame.MinX);
        height = targetProjection->GetPageLengthVert1(m_frame.MaxY - m_frame.MinY);
        // What lies off the page is never seen: the frame is tiled as far as
        // it lies on the page.
        const TRect page = targetPage->Rect();
        // Worked out in 64 bits, so start plus length cannot overflow. On a page from 0 to 200, a
        // frame from -50 with length 300 becomes 0 to 200; one wholly off the page gets length 0
        // and no tiles.
        const qint64 left = std::max<qint64>(startX, page.Left), top = std::max<qint64>(startY, page.Top);
        const qint64 right = std::min<qint64>(qint64(startX) + width, page.Right);
        const qint64 bottom = std::min<qint64>(qint64(startY) + height, page.Bottom);
        startX = qint32(left);
        startY = qint32(top);
        width = qint32(std::max<qint64>(0, right - left));
        height = qint32(std::max<qint64>(0, bottom - top));
    }
    if (width <= 0 || height <= 0) return;
    int columns = 1, rows = 1;
    m_tileX = width;
    m_tileY = height;
    // Halving the longer side keeps tiles near square; equal sides halve the height. A side of 1
    // is not chosen while the other is longer.
    auto halveLarger = [&] {
        if (m_tileY < m_tileX) {
            m_tileX = Half(m_tileX);
            columns *= 2;
        } else {
            m_tileY = Half(m_tileY);
            rows *= 2;
        }
    };
    // Only the width counts for the row limit: 30000 pixels go to 15000 and then 7500, which is
    // 22500 bytes, in 4 columns.
    while (qint64(m_tileX) * 3 > kMaxScanLine) {
        m_tileX = Half(m_tileX);
        columns *= 2;
    }
    while (kMaxBitmapBytes / (qint64(m_tileX) * 3) < m_tileY) halveLarger();
    // Each tile may take half the budget, as a second bitmap of the same size is made for
    // transparent drawing. A budget of 12000000 leaves 6000000 for each, so a tile of 2000 by 1500
    // becomes 1000 by 1500.
    const qint64 budget = TileBudget();
    if (budget > 0)
        while (qint64(m_tileY) * m_tileX * 3 > budget / 2 && (m_tileX > 1 || m_tileY > 1)) halveLarger();
    if (TileGrid > 0) {
        // The sides on the grid: rounded up where the tile still fits the
        // scan line and the budget, else down; a side no longer than one
        // cell of the grid, or the whole extent, stays.
        const qint32 g = TileGrid;
        auto up = [g](qint32 side, qint32 extent) {
            // With a grid of 64 and an extent of 500, a side of 100 goes up to 128; the lambda
            // below takes it down to 64.
            return side >= extent || side <= g ? side : std::min(extent, side + (g - side % g) % g);
        };
        auto down = [g](qint32 side, qint32 extent) {
            return side >= extent || side <= g ? side : side - side % g;
        };
        auto fits = [budget](qint32 x, qint32 y) {
            return qint64(x) * 3 <= kMaxScanLine && (budget <= 0 || qint64(x) * y * 3 <= budget / 2);
        };
        const qint32 x = m_tileX, y = m_tileY;
        // Tried from the largest tile to the smallest, and the first that fits is taken; if none
        // fits, the sides stay.
        for (const auto& [gx, gy] :
            {std::pair(up(x, width), up(y, height)), std::pair(down(x, width), up(y, height)),
                std::pair(up(x, width), down(y, height)), std::pair(down(x, width), down(y, height))})
            if (fits(gx, gy)) {
                m_tileX = gx;
                m_tileY = gy;
                break;
            }
        // The sides no longer come from halving alone, so the counts are worked out anew, rounded
        // up: 500 pixels in tiles of 128 need 4 columns.
        columns = int((qint64(width) + m_tileX - 1) / m_tileX);
        rows = int((qint64(height) + m_tileY - 1) / m_tileY);
    }
    QImage* bitmap = nullptr;
    for (;;) {
        bitmap = NewTileBitmap(m_tileX, m_tileY);
        m_bitmapT.reset(NewTileBitmap(m_tileX, m_tileY));
        // Both bitmaps are needed; if either is missing, both are freed before a smaller size is
        // tried.
        if (bitmap && m_bitmapT) break;
        delete bitmap;
        m_bitmapT.reset();
        if (m_tileX <= 1 && m_tileY <= 1) return;
        halveLarger();
    }
    while (columns > 1 && qint64(m_tileX) * (columns - 1) >= width) --columns;
    while (rows > 1 && qint64(m_tileY) * (rows - 1) >= height) --rows;
    m_tilesCount = columns * rows;
    PostTextMsg(tm_StatusText, QStringLiteral("TILE... Počet dlaždic %1").arg(m_tilesCount));
    ProcessPendingMessages();
    // Tiles run down each column, then on to the next. Those at the right and bottom edges record
    // only the part left over: a width of 10 in tiles of 4 gives 4, 4 and 2.
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            TileRecord t;
            t.DeviceX = startX + c * m_tileX;
            t.DeviceY = startY + r * m_tileY;
            t.TileX = std::min(m_tileX, width - c * m_tileX);
            t.TileY = std::min(m_tileY, height - r * m_tileY);
            m_tiles.push_back(t);
        }
    SetBitmap(bitmap);
    // NextTile counts up first, so starting from -1 it readies tile 0. It also needs the bitmap
    // set above, or it would end the run at once.
    m_tile = -1;
    m_lastTile = false;
    NextTile();
}

QSize TTransparentTileDevice::TileSize() const
{
    // Before the first tile and after the last there is no record to read, and the size is empty.
    if (m_tile < 0 || m_tile >= int(m_tiles.size())) return {};
    return {m_tiles[size_t(m_tile)].TileX, m_tiles[size_t(m_tile)].TileY};
}

void TTransparentTileDevice::NextTile()
{
    ++m_tile;
    m_lastTile = m_tile >= m_tilesCount;
    QImage* bitmap = Bitmap();
    if (m_lastTile || !bitmap || !Device()) {
        m_lastTile = true;
        // The bitmaps are let go as soon as the run ends, without waiting for the destructor.
        FreeBitmaps();
        return;
    }
    const TileRecord& t = m_tiles[size_t(m_tile)];
    m_deviceX = t.DeviceX;
    m_deviceY = t.DeviceY;
    // One full-size bitmap serves every tile, so the kill flag is off while it is taken out and
    // set again.
    SetKillBitmap(false);
    SetBitmap(nullptr);
    SetKillBitmap(true);
    TakeTile(bitmap, m_deviceX, m_deviceY);
}

// Sends drawing to a copy of the tile until TransparencyEnd blends it back; CopyToTarget called in
// between would miss it. Calls do not nest: a second one is ignored, and the first TransparencyEnd
// closes the group.
void TTransparentTileDevice::TransparencyBegin(int percent)
{
    if (percent == 0 || percent == 100 || m_transparencyMode || !m_bitmapT || !Bitmap()) return;
    m_tilePainter = Canvas();
    if (m_tilePainter) m_tilePainter->end();
    *m_bitmapT = Bitmap()->copy();
    m_painterT = std::make_unique<QPainter>(m_bitmapT.get());
    SetCanvas(m_painterT.get());
    m_transparency = percent;
    m_transparencyMode = true;
}

void TTransparentTileDevice::TransparencyEnd()
{
    if (!m_transparencyMode) return;
    m_transparencyMode = false;
    // The painter is ended before the pixels it painted are read.
    m_painterT.reset();
    QImage* tile = Bitmap();
    if (tile && m_bitmapT && m_bitmapT->size() == tile->size()) {
        const int bytes = tile->width() * 3;
        const int t = m_transparency;
        for (int y = 0; y < tile->height(); ++y) {
            // Taken row by row, since QImage pads each row to a multiple of 4 bytes.
            const uchar* fresh = m_bitmapT->constScanLine(y);
            uchar* old = tile->scanLine(y);
            // The percentage is the share of the old pixel: at 30, a fresh 200 over an old 100
            // gives 140 + 30 = 170. Equal bytes are skipped, as whole-number division would darken
            // them: 7 over 7 at 50 would give 3 + 3 = 6.
            for (int i = 0; i < bytes; ++i)
                if (fresh[i] != old[i]) old[i] = uchar((100 - t) * fresh[i] / 100 + old[i] * t / 100);
        }
    }
    // QPainter::begin resets pen, brush and the other settings, so those made before
    // TransparencyBegin do not carry over.
    if (m_tilePainter && tile) m_tilePainter->begin(tile);
    SetCanvas(m_tilePainter);
    m_transparency = 0;
    ProcessPendingMessages();
}
