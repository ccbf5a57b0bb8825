#pragma once
// Georeferenced images read through GDAL, the only folder that includes
// its headers: GeoTIFF, TIFF, PNG, JPEG and BMP files (tiled or striped),
// placed on the map by their GeoTIFF tags or by a world file beside them
// (read by worldfile.h, never by GDAL), and read window by window,
// resampled by GDAL to the size asked for (from the file's overviews where
// it has them), so that a large image is never held whole.
//
// GDAL sees only the overview and mask files beside an image (".ovr",
// ".msk"); world files and GDAL's own ".aux.xml" files are hidden from it.
// Any other format, an image with bands that are not 8-bit, a turned or
// mirrored georeference and a damaged file are refused with the reason.
//
// Pixel coordinates: the raster covers [0, width) x [0, height), column 0
// at the left, row 0 at the top; pixel (c, r) is the square from (c, r) to
// (c + 1, r + 1).
#include <QString>

#include <memory>

namespace dx::raster {

enum class PixelKind {
    Bilevel,  // one band of two colours: one bit per pixel, or a palette of two
    Grey,     // one band (or a grey band with an alpha band)
    Palette,  // one band of indexes into a colour table
    Rgb,      // three bands of red, green, blue (a fourth may be alpha)
};

// The compression of the file, by the numbers the raster element reports
// (those of the old raster server: 0 to 5; the others are ours).
enum class Compression : int {
    None = 0,
    PackBits = 1,   // and other run-length codings
    CcittFax3 = 2,  // CCITT Group 3
    CcittFax4 = 3,  // CCITT Group 4
    Lzw = 4,
    CcittRle = 5,  // CCITT Group 3 modified (modified Huffman)
    Jpeg = 6,
    Deflate = 7,
    Other = 9,
};

enum class GeoSource { None, Internal, WorldFile };

// Where the raster lies: its upper-left corner (the outer corner of the
// upper-left pixel) in model coordinates and the model size of a pixel.
// Rows go down: row r spans model Y from originY - r * pixelHeight down to
// originY - (r + 1) * pixelHeight.
struct GeoReference {
    double originX = 0;
    double originY = 0;
    double pixelWidth = 1;   // > 0
    double pixelHeight = 1;  // > 0
};

struct RasterInfo {
    QString format;  // GDAL's short name of the format ("GTiff", "PNG", ...)
    int width = 0;
    int height = 0;
    int bands = 0;
    PixelKind kind = PixelKind::Rgb;
    // Some pixels may be transparent (an alpha band, a no-data value, a
    // palette entry with alpha below 255): drawing must keep what lies
    // under them.
    bool masked = false;
    Compression compression = Compression::None;
    bool tiled = false;
    int blockWidth = 0;
    int blockHeight = 0;
    qint64 fileSize = 0;
    GeoSource geoSource = GeoSource::None;
    GeoReference geo;  // without a georeference: origin (0, 0), pixel 1 x 1
};

// A grid of target pixels laid over the raster: target pixel (i, j), i < cols,
// j < rows, takes the raster pixel under the point
// (x0 + (i + 0.5) * dx, y0 + (j + 0.5) * dy) in pixel coordinates (dx and
// dy > 0). Target pixels whose point lies outside the raster are not
// written.
struct SampleGrid {
    double x0 = 0;
    double y0 = 0;
    double dx = 1;
    double dy = 1;
    int cols = 0;
    int rows = 0;
};

// The target pixels of one axis of a grid whose sample points lie in the
// raster: origin and step as x0 and dx of a grid, count target pixels, a
// raster of size pixels. False when there are none; otherwise first and
// last are the first and last of them (those between are all inside).
bool CoveredSpan(double origin, double step, int count, int size, int& first, int& last);

// Sets GDAL up (once; only the drivers of the formats above, its block
// cache bounded); false with the reason when it cannot be used.
bool InitRasterLibrary(QString* error = nullptr);

class RasterFile {
public:
    ~RasterFile();
    RasterFile(const RasterFile&) = delete;
    RasterFile& operator=(const RasterFile&) = delete;

    // Opens the image (the name as it stands on the disk); none, with the
    // reason in error, when it cannot be read here.
    static std::unique_ptr<RasterFile> Open(const QString& path, QString* error = nullptr);

    const RasterInfo& Info() const;

    // Colour: 3 bytes a pixel (red, green, blue), stride bytes from one
    // target row to the next. A transparent pixel keeps the target's bytes,
    // a partly transparent one is blended over them. A bilevel raster
    // gives black and white. False with the reason when the file fails.
    bool ReadRgb(const SampleGrid& grid, unsigned char* rgb, qsizetype stride, QString* error = nullptr);
    // The same with 4 bytes a pixel: red, green, blue and the pixel's
    // opacity (255 opaque, 0 transparent), nothing blended.
    bool ReadRgba(const SampleGrid& grid, unsigned char* rgba, qsizetype stride, QString* error = nullptr);
    // A bilevel raster: 1 byte a pixel, 0 for the dark colour and 255 for
    // the light one (by the palette's brightness; without one 0 is dark).
    // Any other raster gives its brightness as 0 or 255 the same way.
    bool ReadLevels(
        const SampleGrid& grid, unsigned char* levels, qsizetype stride, QString* error = nullptr);

private:
    bool Read(const SampleGrid& grid, unsigned char* out, qsizetype stride, int pixelBytes, QString* error);
    struct Impl;
    explicit RasterFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

}  // namespace dx::raster
