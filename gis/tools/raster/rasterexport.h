#pragma once
// The map turned into image files. TRasTest exports a rectangle of the map
// as a georeferenced raster (24-bit colour or bilevel, compressed as
// asked) at a pixel size in metres, through the raster device
// TTopRaster_Device; TExportToBitmap exports it as a picture of a given
// size in pixels (JPEG, PNG with the page colour transparent, or BMP), with
// its world file beside it. Both draw through the universal renderer the
// caller gives, lent to their own device, and hand it back to its device
// whatever happens.
//
// The raster device takes the tiles the renderer draws in tile mode and
// writes them into a work file beside the target: a colour tile straight
// into its window of an image kept in square blocks, a bilevel one row by
// row; closing it copies the rows into the target file with the
// compression asked for and its world file. Without compression the work
// file is the target's temporary file itself, renamed when whole. The image is never held whole.
// A row that cannot be read or written stops the export with its reason,
// and the target is written under a temporary name and renamed only when
// whole: a failed export leaves no file under its name (and a file that
// was there as it was).
#include "core/tools/tool.h"
#include "gis/geometry/doublecoord.h"
#include "gis/render/devices/device.h"

#include <memory>
#include <vector>

class TUniversalInterpret;
class TPageProjection;

namespace dx::raster {
class RasterWriter;
}

class TTopRaster_Device : public TDevice {
    KAVRA_CLASS(TTopRaster_Device, TDevice)
public:
    TTopRaster_Device();
    ~TTopRaster_Device() override;
    static void DescribeClass(TClassBuilder<TTopRaster_Device>& b);

    QString Work_FileName;
    QString RAS_FileName;
    qint32 RAS_Width = 0;
    qint32 RAS_Height = 0;
    // The corner in the national grid with positive coordinates: X1 is
    // -(the model's maximum Y), Y1 -(its maximum X); dX and dY the extent
    // along them (model Y and model X).
    double RAS_X1 = 0;
    double RAS_Y1 = 0;
    double RAS_dX = 0;
    double RAS_dY = 0;
    double RAS_PixelSizeX() const { return m_pixelSizeX; }
    double RAS_PixelSizeY() const { return m_pixelSizeY; }
    // The most pixels a side of an exported raster has; Reset refuses more.
    static constexpr qint32 kMaxSide = 65536;
    // RAS_Height := RAS_dX / size (RAS_Width := RAS_dY / size), rounded;
    // a size that would give more than kMaxSide pixels gives kMaxSide + 1.
    void SetRAS_PixelSizeX(double size);
    void SetRAS_PixelSizeY(double size);
    // 0: bilevel; anything else: 24-bit colour.
    qint32 RAS_TYP = 0;
    // The raster element's compression numbers (0 none, 1 PackBits, 2 to 3
    // and 5 the CCITT codings of a bilevel image, 4 LZW).
    qint32 RAS_Compress = 0;
    quint8 MaxBlack = 0;
    bool MaxBlackForAll = false;

    TDoubleRect ModelView;
    TPageProjection* OldProjection() const;
    void SetOldProjection(TPageProjection* projection);

    // Where the image lies on the map: by the RAS_ values, and once the
    // page is set up where its pixels show the map.
    void GeoReference(double& originX, double& originY, double& pixelWidth, double& pixelHeight) const;
    // Why the export failed; empty while it goes well.
    QString Failure() const { return m_failure; }

    // Makes the work file and the page; raises Exception when the work file
    // cannot be made.
    void Reset() override;
    // The page of RAS_Width x RAS_Height pixels showing ModelView.
    void SetupPage(TElement* sender) override;
    // A tile's rows into the work file at (x, y).
    void DrawDevice(qint32 x, qint32 y, const QImage& image) override;
    void StretchDrawDevice(
        qint32 x, qint32 y, qint32 width, qint32 height, const QRect& source, const QImage& image) override;
    // Runs CopyFinal; raises Exception when the export failed.
    void Close() override;
    // The rows of the work file into the target, then the work file goes.
    void CopyFinal();

private:
    void Fail(const QString& reason);
    void DropWork();

    double m_pixelSizeX = 0;
    double m_pixelSizeY = 0;
    quint32 m_oldProjection = 0;
    bool m_pageSet = false;
    // The work file is the target's own temporary file (no compression).
    bool m_direct = false;
    std::unique_ptr<dx::raster::RasterWriter> m_work;
    std::vector<unsigned char> m_rows;
    QString m_failure;
};

// What both exports share: the renderer, the rectangle and the file.
class TMapExportTool : public TTool {
    KAVRA_CLASS(TMapExportTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TMapExportTool>& b);
    QString FileName;
    TUniversalInterpret* Interpret() const;
    void SetInterpret(TUniversalInterpret* interpret);
    bool ByModel = false;
    bool ExactSize = false;
    TDevice* Device() const;
    void SetDevice(TDevice* device);

protected:
    // The rectangle of the input (with ByModel and a rect entity as the
    // input; grown by 10 model units a side unless ExactSize), else the
    // view the renderer shows (and ByModel goes off).
    TDoubleRect ExportRect(TDevice* screen);
    // "Err BMP: " and the reason, as log text; the user is told too.
    void Report(const QString& reason);

private:
    quint32 m_interpret = 0;
    quint32 m_device = 0;
};

class TRasTest : public TMapExportTool {
    KAVRA_CLASS(TRasTest, TMapExportTool)
public:
    static void DescribeClass(TClassBuilder<TRasTest>& b);
    double PixelSizeH = 0;
    double PixelSizeV = 0;
    qint32 Rastyp = 0;
    qint32 Compress = 0;
    quint8 MaxBlack = 0;
    bool MaxBlackForAll = false;
    qint32 Align = 0;
    qint32 Rows = 0;
    qint32 MaxSize = 0;
    bool UseMaxSize = false;
    void DoIt() override;
};

class TExportToBitmap : public TMapExportTool {
    KAVRA_CLASS(TExportToBitmap, TMapExportTool)
public:
    static void DescribeClass(TClassBuilder<TExportToBitmap>& b);
    qint32 BMWidth = 0;
    qint32 BMHeight = 0;
    QString BMFormat;
    qint32 CompressionQuality = 0;
    void DoIt() override;
};
