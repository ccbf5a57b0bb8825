#pragma once
// Tile devices: a drawing larger than one bitmap the system hands out is
// drawn piece by piece into a memory bitmap of bounded size, and each piece
// is copied onto the target device. TTileDevice cuts the target's page into
// horizontal strips; TTransparentTileDevice cuts it (or the rectangle of one
// frame element) into a grid of tiles and blends transparent layers into
// the tile. The pieces cover the page exactly: every piece is drawn through
// a projection whose page row and column 0 fall on the piece's first target
// row and column, and is copied with its own size.
//
// Use: Device := target; then for each tile Reset, draw, Close, NextTile,
// until LastTile.
//
// TMemoryElement reports the system's memory status, which bounds the
// tiles; the status is read through a replaceable source.
#include "gis/render/devices/device.h"

#include <QImage>

#include <memory>

struct TMemoryStatus {
    quint32 MemoryLoad = 0;  // percent of physical memory in use
    quint32 TotalPhys = 0;
    quint32 AvailPhys = 0;
    quint32 TotalPageFile = 0;
    quint32 AvailPageFile = 0;
    quint32 TotalVirtual = 0;
    quint32 AvailVirtual = 0;
};

// The system's status: physical memory, swap as the page file, and the
// two together as what the program can still take (each at most 2^32 - 1
// bytes).
TMemoryStatus SystemMemoryStatus();
using TMemoryStatusSource = TMemoryStatus (*)();
// Installs the source (none: the system's); answers the previous one.
TMemoryStatusSource SetMemoryStatusSource(TMemoryStatusSource source);

class TMemoryElement : public TOwnerElement {
    KAVRA_CLASS(TMemoryElement, TOwnerElement)
public:
    // Named "Memory status"; reads the status at once.
    TMemoryElement();
    static void DescribeClass(TClassBuilder<TMemoryElement>& b);
    void Refresh();
    const TMemoryStatus& Status() const { return m_status; }
    quint32 AvailMemory() const { return m_status.AvailVirtual; }
    quint32 AlocatedMemory() const { return m_status.TotalVirtual - m_status.AvailVirtual; }

private:
    TMemoryStatus m_status;
};

inline constexpr qint64 kDefaultTileBudget = 20000000;
inline constexpr qint64 kMinimumTileBudget = 2000000;

// The bytes the tile bitmaps may take: the configured amount (0: the
// default of 20,000,000), at most what the program can still take; below
// 2,000,000 it is 2,000,000, or, when the page file is nearly full too, 0
// (no limit from memory) and critical is set.
qint64 TileMemoryBudget(qint64 configured, const TMemoryStatus& status, bool& critical);
// The same with MEMORY_TILE of the system register's element "RASTER" and
// the status of the memory source; tells the user of a critical state.
qint64 TileMemoryBudget(TElement* sender);

class TTileDevice : public TBitmapDevice {
    KAVRA_CLASS(TTileDevice, TBitmapDevice)
public:
    TTileDevice();
    ~TTileDevice() override;
    static void DescribeClass(TClassBuilder<TTileDevice>& b);

    TDevice* Device() const;
    // Lays the strips out on the target's page (none: nothing more).
    virtual void SetDevice(TDevice* device);
    bool LastTile() const { return m_lastTile; }
    int TilesCount() const { return m_tilesCount; }
    int Tile() const { return m_tile; }
    qint32 DeviceX() const { return m_deviceX; }
    qint32 DeviceY() const { return m_deviceY; }
    // The size of the current tile on the target.
    virtual QSize TileSize() const;

    void TransparencyBegin(int) override { }
    void TransparencyEnd() override { }
    // The tile is filled with the page colour.
    void Reset() override { Clear(); }
    // Copies the tile to the target (onto a printer: stretched to its own
    // size).
    void Close() override;
    // Shows the tile drawn so far on the target (not on a printer).
    virtual void ReFreshDevice();
    virtual void NextTile();

    // The bytes this device's tile bitmaps may take (0: MEMORY_TILE of the
    // system register or the default), bounded as TileMemoryBudget bounds
    // the configured amount; read when the tiles are laid out.
    qint64 MemoryBudget = 0;
    // When above 0, the tiles' sides are whole multiples of this many pixels
    // (but for the last column and row), read when the tiles are laid out: a
    // target kept in square blocks of that size from the page's corner gets
    // each block from one tile, so that no block is written twice or read
    // back between two tiles.
    qint32 TileGrid = 0;

protected:
    // The budget the tiles are laid out by.
    qint64 TileBudget();
    // A tile bitmap of that size, or none when the system refuses it.
    static QImage* NewTileBitmap(qint32 width, qint32 height);
    // Makes the bitmap the tile, with a page of its size at the target's
    // resolution and colour, projected so that its row 0 and column 0 fall
    // on target row top and column left.
    void TakeTile(QImage* bitmap, qint32 left, qint32 top);
    void CopyToTarget();

    quint32 m_target = 0;  // reference number of the target
    bool m_lastTile = true;
    int m_tilesCount = 0;
    int m_tile = 0;
    qint32 m_deviceY = 0;
    qint32 m_deviceX = 0;

private:
    qint32 m_stripHeight = 0;
};

struct TileRecord {
    qint32 TileX = 0;    // width of the tile on the target
    qint32 TileY = 0;    // height
    qint32 DeviceX = 0;  // top left corner on the target page
    qint32 DeviceY = 0;
};

class TTransparentTileDevice : public TTileDevice {
    KAVRA_CLASS(TTransparentTileDevice, TTileDevice)
public:
    ~TTransparentTileDevice() override;
    static void DescribeClass(TClassBuilder<TTransparentTileDevice>& b);

    // A rect entity: only its rectangle (as far as it lies on the page) is
    // tiled; anything else: the page.
    void SetFrameELement(TElement* element);
    // Lays the grid out (scan lines of at most 32,767 bytes, bitmaps of at
    // most 2^31 - 1 bytes, two bitmaps within the memory budget) and
    // prepares tile 0.
    void SetDevice(TDevice* device) override;
    void NextTile() override;
    QSize TileSize() const override;
    const std::vector<TileRecord>& Tiles() const { return m_tiles; }
    QImage* BitmapT() const { return m_bitmapT.get(); }
    bool TransparencyMode() const { return m_transparencyMode; }
    int Transparency() const { return m_transparency; }

    // From here to TransparencyEnd the layer is drawn on a copy of the tile;
    // 0 and 100 draw directly.
    void TransparencyBegin(int percent) override;
    // Every byte the layer changed becomes (100 - t)% of the new value and
    // t% of the old one; bytes it left alone stay exactly.
    void TransparencyEnd() override;

private:
    void FreeBitmaps();

    std::unique_ptr<QImage> m_bitmapT;
    std::unique_ptr<QPainter> m_painterT;
    QPainter* m_tilePainter = nullptr;
    bool m_transparencyMode = false;
    int m_transparency = 0;
    std::vector<TileRecord> m_tiles;
    qint32 m_tileX = 0;  // full tile size in pixels
    qint32 m_tileY = 0;
    TDoubleRect m_frame;
    bool m_byFrame = false;
};
