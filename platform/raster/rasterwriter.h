#pragma once
// Georeferenced images written through GDAL: a new GeoTIFF written row by
// row (colour, three bytes a pixel, or bilevel, one bit a pixel) and read
// back row by row while it is being made, never held whole; its world file
// beside it; and the copy of an image into a new GeoTIFF placed elsewhere,
// written strip by strip. A finished image is written under a temporary
// name beside its place and renamed there only when whole, so that a
// failure leaves no partial file under its name (and a file that was
// there stays as it was). A name that is a symbolic link is refused.
//
// Colour rows: red, green, blue a pixel. Bilevel rows: width / 8 bytes
// rounded up, the first pixel in the most significant bit, a set bit
// white and a cleared bit black.
#include "platform/raster/rasterfile.h"

#include <QString>

#include <memory>

namespace dx::raster {

struct NewRaster {
    int width = 0;
    int height = 0;
    bool bilevel = false;
    // None, PackBits and LZW for any image; the CCITT codings for a
    // bilevel one only; the others are refused.
    Compression compression = Compression::None;
    GeoReference geo;
    // Square blocks of 256 pixels instead of strips of rows: a writer that
    // fills the image window by window (the map's tiles) then rewrites only
    // the blocks on the windows' edges, never whole rows.
    bool tiled = false;
};

// The side of a tiled image's square blocks, in pixels.
inline constexpr int kWriterBlockSize = 256;

// The bytes of one row of the image.
qsizetype RowBytes(const NewRaster& layout);

// The name of the world file of an image: its suffix's first and last
// letter with "w" (".tfw" for ".tif"), in the suffix's letter case.
QString WorldFileName(const QString& imagePath);
// Writes the world file of the image placed by geo (whole, under a
// temporary name); false with the reason.
bool WriteWorldFile(const QString& imagePath, const GeoReference& geo, QString* error = nullptr);

class RasterWriter {
public:
    // Closes an image not finished and removes what was written of it.
    ~RasterWriter();
    RasterWriter(const RasterWriter&) = delete;
    RasterWriter& operator=(const RasterWriter&) = delete;

    // A new image to be made at path: it is written under a temporary name
    // beside it until Finish. None, with the reason, when it cannot be
    // made.
    static std::unique_ptr<RasterWriter> Create(
        const QString& path, const NewRaster& layout, QString* error = nullptr);

    const NewRaster& Layout() const;
    // The file written meanwhile (the temporary name).
    QString WorkPath() const;

    // Rows first .. first + count - 1, stride bytes from one to the next in
    // data. False with the reason when a row lies outside the image or the
    // file fails.
    bool WriteRows(
        int first, int count, const unsigned char* data, qsizetype stride, QString* error = nullptr);
    bool ReadRows(int first, int count, unsigned char* data, qsizetype stride, QString* error = nullptr);
    // A window of a colour image, width pixels from column x of rows
    // first .. first + count - 1, straight from pixels held as 32-bit words
    // 0xAARRGGBB (a QImage's RGB32), stride bytes from one row to the next;
    // the alpha is left out. False with the reason when the window lies
    // outside the image, the image is bilevel or the file fails.
    bool WriteRgb32(int x, int first, int width, int count, const unsigned char* data, qsizetype stride,
        QString* error = nullptr);

    // Writes what is left, closes the file and renames it to its name, with
    // its world file beside it when asked; false with the reason, and
    // nothing under the name, when any of it fails.
    bool Finish(bool worldFile, QString* error = nullptr);
    // Closes the file and removes it.
    void Discard();

private:
    struct Impl;
    explicit RasterWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// The largest image CopyRaster copies: colour and alpha at most, so many
// pixels a side and so many bytes of pixels in all. A header that claims
// more is refused before anything is allocated or written.
inline constexpr int kMaxCopyBands = 4;
inline constexpr int kMaxCopySide = 1 << 20;
inline constexpr qint64 kMaxCopyBytes = qint64(16) << 30;
bool CopySizeAllowed(int width, int height, int bands);

// Copies the whole image at source into a new GeoTIFF at target placed by
// geo, strip by strip: its bands and kind of pixels, its colour table, its
// no-data value and its compression where a GeoTIFF keeps it; with its
// world file beside it. The target is written under a temporary name and
// renamed when whole, and its world file with it. An image larger than the
// bounds above is refused. False with the reason.
bool CopyRaster(
    const QString& source, const QString& target, const GeoReference& geo, QString* error = nullptr);

}  // namespace dx::raster
