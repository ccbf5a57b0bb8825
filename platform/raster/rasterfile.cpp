/*
 * Reads images through GDAL into buffers of the caller and writes new GeoTIFFs. GDAL is loaded at
 * run time, so InitRasterLibrary has to succeed before a call goes through Gdal(); opening a file,
 * creating one and copying one begin with it. A read turns the caller's grid into segments per
 * axis that lie inside the raster, lets GDAL sample them by nearest neighbour, then maps the bytes
 * through the tables filled at opening. Writing goes to a temporary file beside the target, which
 * is renamed over the target once it is flushed and closed, with its world file following.
 * Messages of GDAL are caught by an ErrorCapture in the scope of the calls, which also supplies
 * the reason of a failure.
 */
#include "platform/raster/rasterfile.h"

#include "platform/raster/rasterwriter.h"
#include "platform/raster/worldfile.h"

#include "platform/paths/paths.h"
#include "platform/paths/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_frmts.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace dx::raster {

namespace {

// GDAL loaded when the first image is opened: the library brings some
// hundred others (the clients of every database and format it can read),
// which every start of the program would otherwise load, though most runs
// never draw a raster. The functions called here are taken from it by
// their names, each with the type its header declares.
#define DX_GDAL_FUNCTIONS(X)                                                                                 \
    X(CPLPushErrorHandler)                                                                                   \
    X(CPLErrorReset)                                                                                         \
    X(CPLPopErrorHandler)                                                                                    \
    X(CPLGetLastErrorMsg)                                                                                    \
    X(CPLSetConfigOption)                                                                                    \
    X(CPLSetThreadLocalConfigOption)                                                                         \
    X(CPLGetConfigOption)                                                                                    \
    X(GDALSetCacheMax64)                                                                                     \
    X(GDALGetCacheMax64)                                                                                     \
    X(GDALRegister_GTiff)                                                                                    \
    X(GDALRegister_PNG)                                                                                      \
    X(GDALRegister_JPEG)                                                                                     \
    X(GDALRegister_BMP)                                                                                      \
    X(GDALGetDriverByName)                                                                                   \
    X(GDALClose)                                                                                             \
    X(GDALDatasetRasterIOEx)                                                                                 \
    X(GDALGetMaskBand)                                                                                       \
    X(GDALGetRasterBand)                                                                                     \
    X(GDALRasterIOEx)                                                                                        \
    X(GDALIdentifyDriverEx)                                                                                  \
    X(GDALOpenEx)                                                                                            \
    X(GDALGetDriverShortName)                                                                                \
    X(GDALGetDatasetDriver)                                                                                  \
    X(GDALGetRasterXSize)                                                                                    \
    X(GDALGetRasterYSize)                                                                                    \
    X(GDALGetRasterCount)                                                                                    \
    X(GDALGetRasterDataType)                                                                                 \
    X(GDALGetDataTypeName)                                                                                   \
    X(GDALGetBlockSize)                                                                                      \
    X(GDALGetMetadataItem)                                                                                   \
    X(GDALGetGeoTransform)                                                                                   \
    X(GDALGetRasterColorTable)                                                                               \
    X(GDALGetColorEntryCount)                                                                                \
    X(GDALGetColorEntryAsRGB)                                                                                \
    X(GDALGetMaskFlags)                                                                                      \
    X(CPLQuietErrorHandler)                                                                                  \
    X(CPLGetLastErrorType)                                                                                   \
    X(GDALCreate)                                                                                            \
    X(GDALSetGeoTransform)                                                                                   \
    X(GDALFlushCache)                                                                                        \
    X(GDALSetRasterColorTable)                                                                               \
    X(GDALGetRasterColorInterpretation)                                                                      \
    X(GDALGetRasterNoDataValue)                                                                              \
    X(GDALSetRasterNoDataValue)

// One pointer for each name of the list, typed from GDAL's own header by decltype. Since decltype
// does not evaluate its operand, naming a function here creates no link-time need for the library.
// A function used through Gdal() has to be added to the list above, which also makes LoadGdal
// demand it.
struct TGdalApi {
#define DX_GDAL_MEMBER(name) decltype(&::name) name = nullptr;
    DX_GDAL_FUNCTIONS(DX_GDAL_MEMBER)
#undef DX_GDAL_MEMBER
};

// Filled by LoadGdal; until then the pointers are null, and Gdal() hands the table out without a
// check.
TGdalApi g_gdal;

// Loads the library once; empty when every function is there, otherwise
// why not.
const QString& LoadGdal()
{
    // The lambda runs once, on the first call, and its result is kept, a failure included: a
    // library that could not be loaded is not tried again in this process.
    static const QString reason = [] {
        // RTLD_NOW resolves the library's symbols here, so that a missing dependency shows as a
        // load error and not in the middle of a later read. RTLD_LOCAL keeps GDAL's symbols out of
        // the lookup of libraries loaded afterwards. The handle is not closed, because the
        // pointers in the table have to stay valid.
        void* handle = dlopen(DX_LIBGDAL_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return QString::fromLocal8Bit(dlerror());
// The first function not found ends the loading with its name as the reason. The table is then
// filled only in part, so it must not be used after a reason that is not empty.
#define DX_GDAL_RESOLVE(name)                                                                                \
    g_gdal.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                 \
    if (!g_gdal.name) return QStringLiteral(#name);
        DX_GDAL_FUNCTIONS(DX_GDAL_RESOLVE)
#undef DX_GDAL_RESOLVE
        return QString();
    }();
    return reason;
}

// The table, once InitRasterLibrary has succeeded (every path to a call
// passes there first).
inline const TGdalApi& Gdal() { return g_gdal; }

// A null-terminated list of the names for GDAL.
std::vector<const char*> SiblingList(const std::vector<QByteArray>& names)
{
    // The pointers lead into the byte arrays of names, which must outlive the list and stay
    // unchanged. The closing null is how GDAL finds the end.
    std::vector<const char*> list;
    for (const QByteArray& n : names) list.push_back(n.constData());
    list.push_back(nullptr);
    return list;
}

// The files GDAL may see beside an image: the image itself and its
// overviews and mask.
std::vector<QByteArray> Siblings(const QFileInfo& file)
{
    // Bare names without the folder are collected. For "plan.tif" the list takes "plan.tif" itself
    // (exact case), "plan.tif.ovr" and "PLAN.TIF.OVR", but not "plan.tfw": the world file is left
    // to the lookup in RasterFile::Open.
    const QString name = file.fileName();
    std::vector<QByteArray> siblingNames;
    for (const QString& entry : file.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry == name || entry.compare(name + QStringLiteral(".ovr"), Qt::CaseInsensitive) == 0
            || entry.compare(name + QStringLiteral(".msk"), Qt::CaseInsensitive) == 0)
            siblingNames.push_back(QFile::encodeName(entry));
    }
    // The names are in the file system's own encoding, as is the path passed to GDAL along with
    // them.
    return siblingNames;
}

// The block cache GDAL starts with here (unless GDAL_CACHEMAX says
// otherwise); a read that needs one row of the file's blocks across its
// window raises it to that, up to kMaxBlockCache.
constexpr qint64 kMinBlockCache = 1024 * 1024;
constexpr qint64 kMaxBlockCache = 256 * 1024 * 1024;
// The working buffers of a read that cannot go straight into the target
// (masks, palettes, grey) hold at most this many bytes: the target's rows
// are read in chunks.
constexpr qint64 kChunkBytes = 512 * 1024;
// GDAL holds a whole block of a file in memory to read any pixel of it,
// and a whole image of the formats that are no GeoTIFF may be decoded at
// once (interlaced PNG, progressive JPEG, compressed BMP): files that
// would take more are refused rather than let a damaged or hostile header
// exhaust memory.
constexpr qint64 kMaxBlockBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxWholeImageBytes = 256 * 1024 * 1024;

// Serves twice: as the list of drivers GDAL may identify and open a file with, and as the list
// InitRasterLibrary checks after registering. A driver added here needs its GDALRegister call
// there too, otherwise the check fails and no image opens.
const char* const kDrivers[] = {"GTiff", "PNG", "JPEG", "BMP", nullptr};

void SetError(QString* error, const QString& text)
{
    if (error) *error = text;
}

// GDAL's messages go nowhere while a capture lives; the last one is kept
// for the reason of a failure.
class ErrorCapture {
public:
    // The error state is cleared so that Last and GdalFailed tell of calls made since the capture
    // began, not of an older failure. The library must be loaded by now, since both calls go
    // through the table.
    ErrorCapture()
    {
        Gdal().CPLPushErrorHandler(Gdal().CPLQuietErrorHandler);
        Gdal().CPLErrorReset();
    }
    // Pops the topmost handler, so captures have to end in the reverse order of their making, as
    // objects of nested scopes do.
    ~ErrorCapture() { Gdal().CPLPopErrorHandler(); }
    // A copy would pop the handler a second time and take away one that belongs to somebody else.
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
    // Must be asked before another ErrorCapture is made, because that one clears the message.
    QString Last() const
    {
        const QString text = QString::fromUtf8(Gdal().CPLGetLastErrorMsg()).trimmed();
        return text.isEmpty() ? QStringLiteral("neznámá chyba knihovny GDAL") : text;
    }
};

// PNG and JPEG files are told by their format alone; for the other formats the name in GDAL's
// metadata decides, in any letter case. A missing or empty name means no compression, and the
// run-length kinds "RLE", "RLE4" and "RLE8" are reported as PackBits. A name not listed gives
// Other, which CompressionName later declines to write.
Compression CompressionOf(const QString& format, const char* name)
{
    if (format == QLatin1String("PNG")) return Compression::Deflate;
    if (format == QLatin1String("JPEG")) return Compression::Jpeg;
    const QByteArray n = QByteArray(name ? name : "").toUpper();
    if (n.isEmpty() || n == "NONE") return Compression::None;
    if (n == "PACKBITS" || n == "RLE" || n == "RLE4" || n == "RLE8") return Compression::PackBits;
    if (n == "CCITTFAX3") return Compression::CcittFax3;
    if (n == "CCITTFAX4") return Compression::CcittFax4;
    if (n == "CCITTRLE") return Compression::CcittRle;
    if (n == "LZW") return Compression::Lzw;
    if (n == "JPEG" || n == "OJPEG") return Compression::Jpeg;
    if (n == "DEFLATE" || n == "ADOBE_DEFLATE") return Compression::Deflate;
    return Compression::Other;
}

// One axis of a read: count target pixels from first, read from the
// source window dfOff, dfSize (inside the integer window nOff, nSize), so
// that GDAL samples target pixel first + k at dfOff + (k + 0.5) * step.
struct Segment {
    int first = 0;
    int count = 0;
    int nOff = 0;
    int nSize = 0;
    double dfOff = 0;
    double dfSize = 0;
};

// Wraps a fractional source span in the smallest integer window that holds it. With dfOff 2.5 and
// dfSize 5 the span ends at 7.5, so nOff is 2, the end is 8 and nSize is 6. The fractional span is
// kept beside it, as it decides where the samples fall.
Segment Window(int first, int count, double dfOff, double dfSize, int size)
{
    Segment s;
    s.first = first;
    s.count = count;
    s.dfOff = dfOff;
    s.dfSize = dfSize;
    s.nOff = std::clamp(int(std::floor(dfOff)), 0, size - 1);
    // The lower bound keeps at least one source pixel in the window when the span is very narrow.
    // As nOff is at most size - 1, the lower bound never exceeds the upper, which std::clamp
    // requires.
    const int end = std::clamp(int(std::ceil(dfOff + dfSize)), s.nOff + 1, size);
    s.nSize = end - s.nOff;
    return s;
}

// The target pixels of one axis whose sample point lies in the raster,
// cut into at most three segments: GDAL's window must lie inside the
// raster, so a first (or last) target pixel whose own span reaches past
// the raster's edge while its sample point does not is read alone, from
// the one source pixel under its sample point.
std::vector<Segment> Segments(double origin, double step, int count, int size)
{
    // For size 4, step 1, count 5 and origin -0.4 the samples are 0.1, 1.1, 2.1, 3.1 and 4.1, so
    // target pixels 0 to 3 are covered. Pixel 0 spans -0.4 to 0.6 and is read alone; pixels 1 to 3
    // form one window from 0.6 to 3.6. With origin 0.3 it is the last covered pixel, spanning 3.3
    // to 4.3, that is read alone, from source pixel 3.
    std::vector<Segment> list;
    int first = 0, last = -1;
    if (!CoveredSpan(origin, step, count, size, first, last)) return list;
    auto sample = [&](int i) { return origin + (i + 0.5) * step; };
    // The window is source pixel c from edge to edge, so GDAL's sample in its middle hits c
    // whatever the step is.
    auto alone = [&](int i) {
        const int c = std::clamp(int(std::floor(sample(i))), 0, size - 1);
        return Window(i, 1, c, 1, size);
    };
    int mainFirst = first, mainLast = last;
    Segment head, tail;
    bool hasHead = false, hasTail = false;
    // The left edge of the first covered pixel lies before the raster although its sample does
    // not.
    if (origin + first * step < 0) {
        head = alone(first);
        hasHead = true;
        ++mainFirst;
    }
    // The first test matters when the head has already taken the single covered pixel: with size
    // 1, origin -1 and step 3, pixel 0 spans -1 to 2 and reaches past both edges, yet must enter
    // the list once.
    if (mainLast >= mainFirst && origin + (last + 1) * step > size) {
        tail = alone(last);
        hasTail = true;
        --mainLast;
    }
    // The segments go in from left to right and do not overlap. EnsureBlockCache and Read take the
    // front and the back of the list as the outermost ones, so this order has to stay.
    if (hasHead) list.push_back(head);
    if (mainFirst <= mainLast) {
        const int n = mainLast - mainFirst + 1;
        list.push_back(Window(mainFirst, n, origin + mainFirst * step, n * step, size));
    }
    if (hasTail) list.push_back(tail);
    return list;
}

// Whole pixels of the file, each read once, in the segment.
bool OneToOne(const Segment& s) { return s.count == s.nSize && s.dfOff == s.nOff && s.dfSize == s.nSize; }

// Both axes are sampled by nearest neighbour, so a byte that arrives is a byte of the file. That
// is needed for palettes and bilevel images, where a mixture of two indexes would be an unrelated
// colour.
GDALRasterIOExtraArg ExtraArg(const Segment& x, const Segment& y)
{
    GDALRasterIOExtraArg arg;
    INIT_RASTERIO_EXTRA_ARG(arg);
    arg.eResampleAlg = GRIORA_NearestNeighbour;
    // Makes GDAL use the fractional window below. Without it the samples would be spread over the
    // integer window and shift by up to a pixel, and windows read side by side would not meet.
    arg.bFloatingPointWindowValidity = TRUE;
    arg.dfXOff = x.dfOff;
    arg.dfYOff = y.dfOff;
    arg.dfXSize = x.dfSize;
    arg.dfYSize = y.dfSize;
    return arg;
}

// A chunk of rows of a Y segment: the same sample points, fewer rows.
Segment Chunk(const Segment& y, int from, int count, double origin, double step, int size)
{
    // A segment of one row may be one that Segments reads alone from a single source pixel.
    // Computing its window anew from the grid would bring back the span that reaches past the
    // raster's edge.
    if (y.count == 1) return y;
    const int first = y.first + from;
    // The window is computed from the grid's origin and not from the previous chunk, so rounding
    // errors do not add up from chunk to chunk.
    return Window(first, count, origin + first * step, count * step, size);
}

// Adding 127 before the division rounds to the nearest value. Source 200 over 100 with opacity 128
// gives (25600 + 12700 + 127) / 255 = 150; opacity 255 gives the source exactly and 0 the old
// value.
inline unsigned char Blend(unsigned char src, unsigned char dst, unsigned a)
{
    return (unsigned char)((src * a + dst * (255 - a) + 127) / 255);
}

// The weights add up to 1000, so white stays 255. Pure red gives 76 and so counts as black against
// the threshold of 128 used by the callers, while pure green gives 149 and counts as white.
inline int Brightness(int r, int g, int b) { return (r * 299 + g * 587 + b * 114) / 1000; }

}  // namespace

// Finds the target pixels whose sample point, the middle of the pixel's span, lies from 0 up to
// but not including size. With origin -2.5, step 1, count 5 and size 10 the samples run from -2 to
// 2, so first is 2 (its sample is exactly 0) and last is 4. The result false means none is
// covered.
bool CoveredSpan(double origin, double step, int count, int size, int& first, int& last)
{
    // Written as a negation so that a step which is not a number is turned away too. first and
    // last are left as they were in this case.
    if (count <= 0 || size <= 0 || !(step > 0) || !std::isfinite(origin) || !std::isfinite(step))
        return false;
    auto sample = [&](int i) { return origin + (i + 0.5) * step; };
    auto inside = [&](int i) { return sample(i) >= 0 && sample(i) < size; };
    // The first and last target pixel inside, from the arithmetic, then
    // made exact by the same test GDAL's window will see.
    const double lo = std::ceil(-origin / step - 0.5);
    // The first pixel at or past the far edge, less one. For origin 0, step 1 and size 4 this is
    // ceil(3.5) - 1 = 3, whose sample is 3.5.
    const double hi = std::ceil((size - origin) / step - 0.5) - 1;
    // Clamped while still floating point: a far origin or a tiny step gives values beyond the
    // range of int, whose conversion would be undefined.
    first = int(std::clamp(lo, 0.0, double(count - 1)));
    last = int(std::clamp(hi, 0.0, double(count - 1)));
    while (first > 0 && inside(first - 1)) --first;
    while (first < count && !inside(first)) ++first;
    while (last < count - 1 && inside(last + 1)) ++last;
    while (last >= 0 && !inside(last)) --last;
    // When no sample is inside, first has climbed to count and last has fallen to -1, which makes
    // this false.
    return first <= last;
}

// The first call does the work and the outcome is kept; later calls return the same answer and,
// after a failure, set the same reason again. RasterFile::Open and RasterWriter::Create call it
// before anything else, CopyRaster through RasterFile::Open.
bool InitRasterLibrary(QString* error)
{
    static bool done = false;
    static bool ok = false;
    static QString reason;
    if (!done) {
        done = true;
        if (const QString& missing = LoadGdal(); !missing.isEmpty()) {
            reason = QStringLiteral("Knihovnu GDAL %1 nelze načíst: %2")
                         .arg(QStringLiteral(DX_LIBGDAL_SONAME), missing);
            SetError(error, reason);
            return false;
        }
        // GDAL's side files (".aux.xml") are neither read nor written: what
        // places an image is decided here.
        Gdal().CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
        // A cache size the user has set through GDAL_CACHEMAX is respected as the starting value.
        if (!Gdal().CPLGetConfigOption("GDAL_CACHEMAX", nullptr)) Gdal().GDALSetCacheMax64(kMinBlockCache);
        // Just these four drivers are registered, so a file of another format is not recognized
        // and gets the message about formats in Open.
        Gdal().GDALRegister_GTiff();
        Gdal().GDALRegister_PNG();
        Gdal().GDALRegister_JPEG();
        Gdal().GDALRegister_BMP();
        ok = true;
        // Makes sure that registering took effect. Should several drivers be missing, the reason
        // names the last of them.
        for (const char* const* name = kDrivers; *name; ++name)
            if (!Gdal().GDALGetDriverByName(*name)) {
                ok = false;
                reason = QStringLiteral("Knihovna GDAL nemá ovladač formátu %1.")
                             .arg(QString::fromLatin1(*name));
            }
    }
    if (!ok) SetError(error, reason);
    return ok;
}

// Owns the datasets of one open image. Open fills it step by step inside a unique_ptr, so leaving
// at any of its checks closes what was opened.
struct RasterFile::Impl {
    GDALDatasetH ds = nullptr;
    QString path;
    RasterInfo info;
    // Palette: red, green, blue, alpha of each index; bilevel: 0 or 255.
    std::array<std::array<unsigned char, 4>, 256> palette {};
    // Black or white for each byte a pixel can hold. ReadLevels maps through it for kinds other
    // than Rgb, and Read does so for bilevel images. All 256 entries are filled, so a pixel's byte
    // can index it unchecked.
    std::array<unsigned char, 256> levels {};
    bool hasMask = false;  // the mask band of band 1 is read with the pixels

    // The same file opened for GDAL's direct reading (see ReadBands), on
    // the first read that can take it; none for a file other than a TIFF.
    GDALDatasetH direct = nullptr;
    // Set on the first attempt whatever its result, so that a file which cannot be opened for
    // direct reading does not cost an opening at every read.
    bool directTried = false;

    ~Impl()
    {
        if (direct) Gdal().GDALClose(direct);
        if (ds) Gdal().GDALClose(ds);
    }

    // Gives the second dataset or null; null is no error, as ReadBands then stays with the
    // ordinary one.
    GDALDatasetH DirectDataset()
    {
        if (directTried) return direct;
        directTried = true;
        // When the user has set the option, whichever way, the choice already applies to the
        // ordinary dataset and no second one is opened.
        if (Gdal().CPLGetConfigOption("GTIFF_DIRECT_IO", nullptr)) return nullptr;
        const char* driver = Gdal().GDALGetDriverShortName(Gdal().GDALGetDatasetDriver(ds));
        if (!driver || qstrcmp(driver, "GTiff") != 0) return nullptr;
        const char* const gtiff[] = {"GTiff", nullptr};
        // The option is set for this thread and just around this opening, so datasets opened
        // elsewhere keep reading through the block cache.
        Gdal().CPLSetThreadLocalConfigOption("GTIFF_DIRECT_IO", "YES");
        direct = Gdal().GDALOpenEx(
            QFile::encodeName(path).constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, gtiff, nullptr, nullptr);
        Gdal().CPLSetThreadLocalConfigOption("GTIFF_DIRECT_IO", nullptr);
        return direct;
    }

    // Makes room for one row of blocks across the window. Target rows next to each other usually
    // fall into the same blocks; if these did not fit, each row would have them read and decoded
    // again. Columns 100 to 1100 in 256 x 256 blocks of three bands touch 5 blocks: 5 * 256 * 256
    // * 3 bytes with a quarter added is 1228800, more than the starting megabyte, so the cache is
    // raised.
    void EnsureBlockCache(const std::vector<Segment>& xs, int bandsRead) const
    {
        if (xs.empty() || info.blockWidth <= 0 || info.blockHeight <= 0) return;
        const int from = xs.front().nOff;
        // The last source column read, inclusive; the list is in order, so the back segment
        // reaches farthest.
        const int to = xs.back().nOff + xs.back().nSize - 1;
        const qint64 across = qint64(to / info.blockWidth - from / info.blockWidth + 1);
        const qint64 bytes = across * info.blockWidth * qint64(info.blockHeight) * bandsRead * 5 / 4;
        if (bytes > Gdal().GDALGetCacheMax64()) Gdal().GDALSetCacheMax64(std::min(bytes, kMaxBlockCache));
    }

    // Returns false so that a reader can end with it in one statement. The capture passed must be
    // the one that was alive during the failed call.
    bool Fail(QString* error, const ErrorCapture& capture) const
    {
        SetError(error, QStringLiteral("Rastr %1 nelze číst: %2").arg(path, capture.Last()));
        return false;
    }

    // Reads band 1 (or the bands of map) for the target block at out.
    bool ReadBands(const Segment& x, const Segment& y, int bandCount, int* bandMap, unsigned char* out,
        qsizetype pixelSpace, qsizetype lineSpace)
    {
        GDALRasterIOExtraArg arg = ExtraArg(x, y);
        // A window read pixel for pixel comes from an uncompressed TIFF
        // straight from the file, only the pixels asked for: through the
        // block cache a window of a striped file reads its rows whole,
        // however narrow the window. (GDAL's direct reading samples a
        // window of fractional pixels otherwise than its block path does,
        // so it serves only whole pixels one to one.)
        GDALDatasetH from = ds;
        // A grid of step 1 starting at column 10 qualifies; one starting at 10.5 has dfOff 10.5
        // against nOff 10 and goes through the block cache. Both axes have to qualify.
        if (OneToOne(x) && OneToOne(y))
            if (GDALDatasetH d = DirectDataset()) from = d;
        // The band spacing of 1 puts the bands of a pixel in neighbouring bytes. With three bands
        // and a pixel spacing of 4 the fourth byte is skipped, and Read fills it in itself.
        return Gdal().GDALDatasetRasterIOEx(from, GF_Read, x.nOff, y.nOff, x.nSize, y.nSize, out, x.count,
                   y.count, GDT_Byte, bandCount, bandMap, pixelSpace, lineSpace, 1, &arg)
            == CE_None;
    }

    bool ReadMask(const Segment& x, const Segment& y, unsigned char* out, qsizetype lineSpace)
    {
        // The mask is read with the same windows and sampling as the pixels, so that each opacity
        // belongs to the colour beside it. The band handle belongs to the dataset and is not
        // released here.
        GDALRasterBandH mask = Gdal().GDALGetMaskBand(Gdal().GDALGetRasterBand(ds, 1));
        if (!mask) return false;
        GDALRasterIOExtraArg arg = ExtraArg(x, y);
        return Gdal().GDALRasterIOEx(mask, GF_Read, x.nOff, y.nOff, x.nSize, y.nSize, out, x.count, y.count,
                   GDT_Byte, 1, lineSpace, &arg)
            == CE_None;
    }
};

RasterFile::RasterFile(std::unique_ptr<Impl> impl) : d(std::move(impl)) { }

// Defined here, where Impl is a complete type, because deleting it through the unique_ptr needs
// that.
RasterFile::~RasterFile() = default;

const RasterInfo& RasterFile::Info() const { return d->info; }

// Identifies the format, opens the file, checks its size, pixel type and block size, settles its
// place and finally sorts it into a kind with its tables. The checks are ordered so that no pixel
// is read before the header has passed them; a failed one gives null and the reason.
std::unique_ptr<RasterFile> RasterFile::Open(const QString& path, QString* error)
{
    if (!InitRasterLibrary(error)) return nullptr;
    const QFileInfo file(path);
    if (!file.isFile()) {
        SetError(error, QStringLiteral("Soubor rastru %1 neexistuje.").arg(path));
        return nullptr;
    }
    const std::vector<QByteArray> siblingNames = Siblings(file);
    const QByteArray native = QFile::encodeName(file.absoluteFilePath());
    // Made before impl and therefore destroyed after it: when a check fails, the dataset is closed
    // while GDAL's messages are still being held back.
    ErrorCapture capture;
    // Asked apart from the opening so that a format we do not read gets its own message, while a
    // damaged file of a known format gets GDAL's reason from the opening below.
    if (!Gdal().GDALIdentifyDriverEx(
            native.constData(), GDAL_OF_RASTER, kDrivers, SiblingList(siblingNames).data())) {
        SetError(error,
            QStringLiteral(
                "Formát souboru %1 neumíme číst (rastry čteme jen z GeoTIFF, TIFF, PNG, JPEG a BMP).")
                .arg(path));
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->ds
        = Gdal().GDALOpenEx(native.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
            kDrivers, nullptr, SiblingList(siblingNames).data());
    if (!impl->ds) {
        SetError(error, QStringLiteral("Rastr %1 nelze otevřít: %2").arg(path, capture.Last()));
        return nullptr;
    }
    GDALDatasetH ds = impl->ds;
    RasterInfo& info = impl->info;
    info.format = QString::fromLatin1(Gdal().GDALGetDriverShortName(Gdal().GDALGetDatasetDriver(ds)));
    info.width = Gdal().GDALGetRasterXSize(ds);
    info.height = Gdal().GDALGetRasterYSize(ds);
    info.bands = Gdal().GDALGetRasterCount(ds);
    info.fileSize = file.size();
    if (info.width <= 0 || info.height <= 0 || info.bands <= 0) {
        SetError(error, QStringLiteral("Rastr %1 nemá žádné pixely.").arg(path));
        return nullptr;
    }
    // The pixel buffers, the palette and the levels all work with one byte a pixel, so a single
    // band of another type refuses the image.
    for (int i = 1; i <= info.bands; ++i) {
        const GDALDataType type = Gdal().GDALGetRasterDataType(Gdal().GDALGetRasterBand(ds, i));
        if (type != GDT_Byte) {
            SetError(error,
                QStringLiteral("Rastr %1 má pixely typu %2; zobrazit umíme jen osmibitové kanály.")
                    .arg(path, QString::fromLatin1(Gdal().GDALGetDataTypeName(type))));
            return nullptr;
        }
    }
    GDALRasterBandH band1 = Gdal().GDALGetRasterBand(ds, 1);
    Gdal().GDALGetBlockSize(band1, &info.blockWidth, &info.blockHeight);
    // The size is counted over all bands, as a block may hold them together. A strip of one row
    // 10000 pixels wide in three bands is 30000 bytes; a single strip holding all of a 10000 x
    // 10000 image would be 300000000 and is refused.
    if (info.blockWidth <= 0 || info.blockHeight <= 0
        || qint64(info.blockWidth) * info.blockHeight * info.bands > kMaxBlockBytes) {
        SetError(error,
            QStringLiteral("Rastr %1 je uložen v blocích %2 x %3 pixelů, větších, než umíme číst.")
                .arg(path)
                .arg(info.blockWidth)
                .arg(info.blockHeight));
        return nullptr;
    }
    // For example 10000 x 8000 pixels in three bands make 240000000 bytes and pass, 10000 x 9000
    // make 270000000 and do not. A GeoTIFF is read by blocks and is bound by the test above alone.
    if (info.format != QLatin1String("GTiff")
        && qint64(info.width) * info.height * info.bands > kMaxWholeImageBytes) {
        SetError(error,
            QStringLiteral("Rastr %1 (%2 x %3 pixelů) je na formát %4 příliš velký; převeďte ho do "
                           "GeoTIFF.")
                .arg(path)
                .arg(info.width)
                .arg(info.height)
                .arg(info.format));
        return nullptr;
    }
    // Blocks as wide as the image count as strips.
    info.tiled = info.format == QLatin1String("GTiff") && info.blockWidth != info.width;
    info.compression
        = CompressionOf(info.format, Gdal().GDALGetMetadataItem(ds, "COMPRESSION", "IMAGE_STRUCTURE"));

    // The georeference: the file's own, else a world file beside it.
    double gt[6] = {0, 1, 0, 0, 0, 1};
    // Set when the rows or columns do not run along the axes, or when x does not grow to the right
    // or y does not fall downwards. The comparisons are negated so that a step which is not a
    // number counts as turned.
    bool turned = false;
    if (Gdal().GDALGetGeoTransform(ds, gt) == CE_None) {
        info.geoSource = GeoSource::Internal;
        turned = gt[2] != 0 || gt[4] != 0 || !(gt[1] > 0) || !(gt[5] < 0);
    } else if (const QString world = FindWorldFile(file.absoluteFilePath()); !world.isEmpty()) {
        WorldFile w;
        QString reason;
        // A world file that is there but cannot be read refuses the image; showing it unplaced
        // would hide the fault from the user.
        if (!ReadWorldFile(world, w, &reason)) {
            SetError(error, QStringLiteral("Rastr %1 nelze umístit: %2").arg(path, reason));
            return nullptr;
        }
        info.geoSource = GeoSource::WorldFile;
        // The world file names the centre of the upper-left pixel.
        gt[0] = w.c - w.a / 2 - w.b / 2;
        gt[1] = w.a;
        gt[2] = w.b;
        // Half a pixel back from the centre to the corner. With a = 2, e = -2, b = d = 0, c = 1001
        // and f = 4999 the corner comes to (1000, 5000).
        gt[3] = w.f - w.d / 2 - w.e / 2;
        gt[4] = w.d;
        gt[5] = w.e;
        turned = w.b != 0 || w.d != 0 || !(w.a > 0) || !(w.e < 0);
    }
    // An image with no georeference is accepted and keeps the default place of its RasterInfo.
    if (info.geoSource != GeoSource::None) {
        if (turned) {
            SetError(error,
                QStringLiteral("Rastr %1 je otočený nebo zrcadlený; zobrazit umíme jen rastry s osami "
                               "podle souřadnic (sever nahoře).")
                    .arg(path));
            return nullptr;
        }
        // An infinite step or origin gets through the tests of sign, so it is caught here.
        for (double v : gt)
            if (!std::isfinite(v)) {
                SetError(error, QStringLiteral("Rastr %1 má neplatné souřadnice.").arg(path));
                return nullptr;
            }
        // The pixel height is kept positive in GeoReference, hence the sign; Create, CopyRaster
        // and WorldFileText turn it back when they write.
        info.geo = {gt[0], gt[3], gt[1], -gt[5]};
    }

    // What the pixels are.
    GDALColorTableH table = Gdal().GDALGetRasterColorTable(band1);
    const int entries = table ? std::min(Gdal().GDALGetColorEntryCount(table), 256) : 0;
    const char* nbits = Gdal().GDALGetMetadataItem(band1, "NBITS", "IMAGE_STRUCTURE");
    bool paletteAlpha = false;
    // Fills all 256 entries whatever the table holds. An index past the end of a table becomes
    // opaque black; without a table the entry is the grey of its own value.
    for (int i = 0; i < 256; ++i) {
        GDALColorEntry e {0, 0, 0, 255};
        if (i < entries)
            Gdal().GDALGetColorEntryAsRGB(table, i, &e);
        else if (!table)
            e = {short(i), short(i), short(i), 255};
        impl->palette[i]
            = {(unsigned char)std::clamp<int>(e.c1, 0, 255), (unsigned char)std::clamp<int>(e.c2, 0, 255),
                (unsigned char)std::clamp<int>(e.c3, 0, 255), (unsigned char)std::clamp<int>(e.c4, 0, 255)};
        if (i < entries && e.c4 < 255) paletteAlpha = true;
        // With a table the level follows the brightness of the colour, so a bilevel file whose
        // index 0 is white comes out right. Without one, 0 is black and any other value white,
        // which suits pixels of one bit.
        if (table)
            impl->levels[i]
                = Brightness(impl->palette[i][0], impl->palette[i][1], impl->palette[i][2]) < 128 ? 0 : 255;
        else
            impl->levels[i] = i == 0 ? 0 : 255;
    }
    // The order decides: three bands or more are colour even if band 1 has a table, and a single
    // band is bilevel when its pixels have one bit or its table two colours, before it can count
    // as a palette. Two bands end as grey, their second being used only if GDAL offers it as the
    // mask of the first.
    if (info.bands >= 3) {
        info.kind = PixelKind::Rgb;
    } else if (info.bands == 1 && ((nbits && QByteArray(nbits) == "1") || entries == 2)) {
        info.kind = PixelKind::Bilevel;
    } else if (info.bands == 1 && table) {
        info.kind = PixelKind::Palette;
    } else {
        info.kind = PixelKind::Grey;
    }
    // Replaces the levels filled in above, where any value but 0 would be white, by a cut in the
    // middle of the range.
    if (info.kind == PixelKind::Grey) {
        // A grey band: its levels are its values.
        for (int i = 0; i < 256; ++i) impl->levels[i] = i < 128 ? 0 : 255;
    }
    // The flag means that GDAL has no mask to give for this band; then reading one would cost time
    // and yield 255 everywhere.
    const int flags = Gdal().GDALGetMaskFlags(band1);
    impl->hasMask = !(flags & GMF_ALL_VALID);
    // Bilevel images are never reported as masked, which agrees with Read, where their mask is
    // passed over.
    info.masked = info.kind != PixelKind::Bilevel
        && (impl->hasMask || (info.kind == PixelKind::Palette && paletteAlpha));
    return std::unique_ptr<RasterFile>(new RasterFile(std::move(impl)));
}

// Draws over what the target holds: pixels outside the raster and fully transparent ones leave it
// alone, half transparent ones are blended into it. The caller therefore fills in the background
// beforehand.
bool RasterFile::ReadRgb(const SampleGrid& grid, unsigned char* rgb, qsizetype stride, QString* error)
{
    return Read(grid, rgb, stride, 3, error);
}

// Stores the colour unblended with its opacity in the fourth byte. Pixels outside the raster are
// not written, so the caller clears the target first.
bool RasterFile::ReadRgba(const SampleGrid& grid, unsigned char* rgba, qsizetype stride, QString* error)
{
    return Read(grid, rgba, stride, 4, error);
}

// Common to ReadRgb and ReadRgba, which differ in pixelBytes, 3 or 4. On failure the target may
// already hold the segments read before it.
bool RasterFile::Read(
    const SampleGrid& grid, unsigned char* rgb, qsizetype stride, int pixelBytes, QString* error)
{
    const RasterInfo& info = d->info;
    const std::vector<Segment> xs = Segments(grid.x0, grid.dx, grid.cols, info.width);
    const std::vector<Segment> ys = Segments(grid.y0, grid.dy, grid.rows, info.height);
    // A grid that misses the raster is no failure; the target just stays as it is.
    if (xs.empty() || ys.empty()) return true;
    ErrorCapture capture;
    const bool mask = d->hasMask && info.kind != PixelKind::Bilevel;
    const int bandsRead = info.kind == PixelKind::Rgb ? 3 : 1;
    // For colour the cache is sized by all bands of the file and not by the three read, because
    // with interleaved pixels a block brings the other bands along.
    d->EnsureBlockCache(xs, info.kind == PixelKind::Rgb ? info.bands : 1 + (mask ? 1 : 0));
    int rgbBands[3] = {1, 2, 3};
    int oneBand[1] = {1};

    // Plain colour: straight into the target.
    if (info.kind == PixelKind::Rgb && !mask) {
        for (const Segment& y : ys)
            for (const Segment& x : xs) {
                unsigned char* out = rgb + qsizetype(y.first) * stride + qsizetype(x.first) * pixelBytes;
                if (!d->ReadBands(x, y, 3, rgbBands, out, pixelBytes, stride)) return d->Fail(error, capture);
                // GDAL has left the fourth byte of each pixel untouched; without a mask the pixels
                // are opaque.
                if (pixelBytes == 4)
                    for (int j = 0; j < y.count; ++j)
                        for (int i = 0; i < x.count; ++i) out[j * stride + 4 * i + 3] = 255;
            }
        return true;
    }

    // Anything else through a working buffer, a chunk of rows at a time.
    const qsizetype width = std::max<qsizetype>(1, xs.back().first + xs.back().count - xs.front().first);
    // Rows that fit into the working buffers, at least one. For 1000 columns of colour with a mask
    // a row takes 4000 bytes, so 524288 / 4000 gives 131 rows.
    const int chunkRows = int(std::max<qint64>(1, kChunkBytes / (width * (bandsRead + (mask ? 1 : 0)))));
    std::vector<unsigned char> pixels, alpha;
    for (const Segment& ySeg : ys) {
        // from counts rows within the segment; Chunk adds the segment's own first row.
        for (int from = 0; from < ySeg.count; from += chunkRows) {
            const Segment y
                = Chunk(ySeg, from, std::min(chunkRows, ySeg.count - from), grid.y0, grid.dy, info.height);
            for (const Segment& x : xs) {
                const qsizetype line = qsizetype(x.count) * bandsRead;
                pixels.resize(size_t(line * y.count));
                if (!d->ReadBands(
                        x, y, bandsRead, bandsRead == 3 ? rgbBands : oneBand, pixels.data(), bandsRead, line))
                    return d->Fail(error, capture);
                if (mask) {
                    alpha.resize(size_t(qsizetype(x.count) * y.count));
                    if (!d->ReadMask(x, y, alpha.data(), x.count)) return d->Fail(error, capture);
                }
                for (int j = 0; j < y.count; ++j) {
                    unsigned char* out
                        = rgb + qsizetype(y.first + j) * stride + qsizetype(x.first) * pixelBytes;
                    const unsigned char* in = pixels.data() + line * j;
                    const unsigned char* a = mask ? alpha.data() + qsizetype(x.count) * j : nullptr;
                    for (int i = 0; i < x.count; ++i, out += pixelBytes) {
                        unsigned char r, g, b;
                        // Without a mask a pixel starts out opaque.
                        unsigned opacity = a ? a[i] : 255;
                        if (bandsRead == 3) {
                            r = in[3 * i];
                            g = in[3 * i + 1];
                            b = in[3 * i + 2];
                        } else if (info.kind == PixelKind::Grey) {
                            r = g = b = in[i];
                        } else if (info.kind == PixelKind::Bilevel) {
                            r = g = b = d->levels[in[i]];
                        } else {
                            const auto& e = d->palette[in[i]];
                            r = e[0];
                            g = e[1];
                            b = e[2];
                            // The mask and the palette's own alpha multiply: 128 in both gives 128
                            // * 128 / 255 = 64.
                            opacity = opacity * e[3] / 255;
                        }
                        if (pixelBytes == 4) {
                            out[0] = r;
                            out[1] = g;
                            out[2] = b;
                            out[3] = (unsigned char)std::min(opacity, 255u);
                        } else if (opacity >= 255) {
                            out[0] = r;
                            out[1] = g;
                            out[2] = b;
                        } else if (opacity > 0) {
                            out[0] = Blend(r, out[0], opacity);
                            out[1] = Blend(g, out[1], opacity);
                            out[2] = Blend(b, out[2], opacity);
                        }
                    }
                }
            }
        }
    }
    return true;
}

// Writes 0 or 255, one byte a pixel. For colour images pixels outside the raster come out as 255
// and transparent ones are blended over white before the cut; for the other kinds pixels outside
// are left untouched and the mask is not looked at.
bool RasterFile::ReadLevels(const SampleGrid& grid, unsigned char* levels, qsizetype stride, QString* error)
{
    const RasterInfo& info = d->info;
    if (info.kind == PixelKind::Rgb) {
        // Brightness of the colours, a chunk of rows at a time.
        const int chunkRows = int(std::max<qint64>(1, kChunkBytes / (3 * qint64(std::max(1, grid.cols)))));
        std::vector<unsigned char> rgb;
        // Each part is a grid of its own whose y0 is moved down by the rows already done, so its
        // samples fall where those of the whole grid would.
        for (int from = 0; from < grid.rows; from += chunkRows) {
            SampleGrid part = grid;
            part.rows = std::min(chunkRows, grid.rows - from);
            part.y0 = grid.y0 + from * grid.dy;
            // Made white again for each part, because ReadRgb blends into what it finds and would
            // otherwise mix in the part before.
            rgb.assign(size_t(3 * qsizetype(grid.cols) * part.rows), 255);
            if (!ReadRgb(part, rgb.data(), 3 * qsizetype(grid.cols), error)) return false;
            for (int j = 0; j < part.rows; ++j) {
                const unsigned char* in = rgb.data() + 3 * qsizetype(grid.cols) * j;
                unsigned char* out = levels + qsizetype(from + j) * stride;
                for (int i = 0; i < grid.cols; ++i)
                    out[i] = Brightness(in[3 * i], in[3 * i + 1], in[3 * i + 2]) < 128 ? 0 : 255;
            }
        }
        return true;
    }
    const std::vector<Segment> xs = Segments(grid.x0, grid.dx, grid.cols, info.width);
    const std::vector<Segment> ys = Segments(grid.y0, grid.dy, grid.rows, info.height);
    if (xs.empty() || ys.empty()) return true;
    ErrorCapture capture;
    d->EnsureBlockCache(xs, 1);
    int oneBand[1] = {1};
    for (const Segment& y : ys)
        for (const Segment& x : xs) {
            // The raw values are read straight into the target and then replaced in place by their
            // levels, with no second buffer. This relies on the segments not overlapping: a byte
            // mapped twice would take the level of a level.
            unsigned char* out = levels + qsizetype(y.first) * stride + x.first;
            if (!d->ReadBands(x, y, 1, oneBand, out, 1, stride)) return d->Fail(error, capture);
            for (int j = 0; j < y.count; ++j) {
                unsigned char* row = out + qsizetype(j) * stride;
                for (int i = 0; i < x.count; ++i) row[i] = d->levels[row[i]];
            }
        }
    return true;
}

// ---------------------------------------------------------------- writing

namespace {

// GDAL's name of a compression a GeoTIFF is written with; none when this
// image cannot have it.
const char* CompressionName(Compression c, bool bilevel)
{
    // The CCITT codings work on pixels of one bit, so they are given for bilevel images alone.
    // JPEG and Other have no name here: Create refuses them, while CopyRaster falls back to no
    // compression.
    switch (c) {
    case Compression::None:
        return "NONE";
    case Compression::PackBits:
        return "PACKBITS";
    case Compression::Lzw:
        return "LZW";
    case Compression::CcittFax3:
        return bilevel ? "CCITTFAX3" : nullptr;
    case Compression::CcittFax4:
        return bilevel ? "CCITTFAX4" : nullptr;
    case Compression::CcittRle:
        return bilevel ? "CCITTRLE" : nullptr;
    case Compression::Deflate:
        return "DEFLATE";
    default:
        return nullptr;
    }
}

// A free temporary name beside the file (the file itself is not touched),
// with its suffix, so that GDAL writes the kind the name says. The file is
// made as any new file of the user is (read and write as the umask allows,
// as a whole file saved gets them), or with the permissions of the file
// already at the name, which it is to replace.
QString TemporaryBeside(const QString& path, QString* error)
{
    // The caller owns the file returned and has to rename or remove it. It lies in the target's
    // folder because a rename replaces a file in one step only within one file system.
    const QFileInfo info(path);
    // For "plan.v2.cit" the name becomes ".plan.v2.", a few random characters and ".cit"; the
    // leading dot hides the unfinished file in ordinary listings.
    const QString prefix
        = info.absoluteDir().filePath(QStringLiteral(".") + info.completeBaseName() + QStringLiteral("."));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = prefix + QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 36)
            + QStringLiteral(".") + info.suffix();
        // O_EXCL makes the call fail when the name is taken, even by a link, so no existing file
        // is opened. The file is created at once, empty, to hold the name until GDAL writes to it.
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
            S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
        if (fd < 0) {
            // A taken name is worth another try, up to a hundred in all; any other error, such as
            // a missing folder, would only repeat.
            if (errno == EEXIST) continue;
            SetError(error,
                QStringLiteral("Do složky %1 nelze zapisovat: %2")
                    .arg(info.absolutePath(), QString::fromLocal8Bit(std::strerror(errno))));
            return QString();
        }
        ::close(fd);
        if (info.isFile() && !info.isSymLink()) QFile::setPermissions(name, info.permissions());
        return name;
    }
    SetError(
        error, QStringLiteral("Do složky %1 nelze zapisovat: žádné volné jméno.").arg(info.absolutePath()));
    return QString();
}

// Puts the finished file at its name (replacing what was there in one
// step); the temporary file is removed when that fails.
bool RenameInto(const QString& from, const QString& to, QString* error)
{
    // rename would replace the link itself by the file, so a link is refused before it is reached.
    // On each failure here from is removed, and callers need not do it.
    if (dx::paths::isLink(to)) {
        QFile::remove(from);
        SetError(error, QStringLiteral("Soubor %1 je symbolický odkaz; nezapisujeme přes něj.").arg(to));
        return false;
    }
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(from);
        SetError(error,
            QStringLiteral("Soubor %1 nelze uložit: %2")
                .arg(to, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    return true;
}

// The order is that of a world file: x step, two turning terms, y step, then the centre. An origin
// of (1000, 5000) with pixels of 2 x 2 gives 2, 0, 0, -2, 1001 and 4999, which Open turns back
// into the same corner.
QByteArray WorldFileText(const GeoReference& geo)
{
    // The centre of the upper-left pixel, as world files name it.
    const double values[6] = {geo.pixelWidth, 0, 0, -geo.pixelHeight, geo.originX + geo.pixelWidth / 2,
        geo.originY - geo.pixelHeight / 2};
    QByteArray text;
    for (double v : values) text += QByteArray::number(v, 'f', 10) + "\r\n";
    return text;
}

// The world file of the image written whole under a temporary name beside
// its place; that name, or empty with the reason.
QString WorkWorldFile(const QString& imagePath, const GeoReference& geo, QString* error)
{
    const QString path = WorldFileName(imagePath);
    if (dx::paths::isLink(path)) {
        SetError(error, QStringLiteral("Soubor %1 je symbolický odkaz; nezapisujeme přes něj.").arg(path));
        return QString();
    }
    const QString work = TemporaryBeside(path, error);
    if (work.isEmpty()) return QString();
    const QByteArray text = WorldFileText(geo);
    QFile file(work);
    // The text is forced to the disk before the caller renames the file, so that a crash after the
    // rename cannot leave an empty world file at the name. Truncating keeps the permissions
    // TemporaryBeside has set.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()
        || !file.flush() || ::fsync(file.handle()) != 0) {
        // The reason is taken before closing, which may change the file's error.
        SetError(error, QStringLiteral("Soubor %1 nelze zapsat: %2").arg(path, file.errorString()));
        file.close();
        QFile::remove(work);
        return QString();
    }
    file.close();
    return work;
}

// Removes the image's world files of the same name in another letter case
// than keep, which would otherwise stand beside it describing an older
// place.
void RemoveOtherWorldFiles(const QString& keep)
{
    // With "plan.ctw" kept, a "plan.CTW" in the same folder goes. It is called once the new world
    // file stands at its name, so a failure before that deletes nothing.
    const QFileInfo world(keep);
    const QDir dir = world.absoluteDir();
    const QString kept = world.fileName();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name != kept && name.compare(kept, Qt::CaseInsensitive) == 0) QFile::remove(dir.filePath(name));
}

// Puts the finished image at its name and, when worldWork names one, its
// finished world file beside it: nothing changes when the image cannot be
// put in place (both temporary files are removed). Should the world file
// then fail to follow, no world file is left beside the new image (its
// GeoTIFF tags place it), never the old one. False with the reason.
bool PlaceImage(const QString& work, const QString& path, const QString& worldWork, QString* error)
{
    // Takes over both temporary files: whatever the result, neither is left under its temporary
    // name for the caller to remove.
    const QString world = WorldFileName(path);
    // Tested before the image is moved, since a refusal afterwards would come when the old image
    // is already replaced.
    if (!worldWork.isEmpty() && dx::paths::isLink(world)) {
        QFile::remove(work);
        QFile::remove(worldWork);
        SetError(error, QStringLiteral("Soubor %1 je symbolický odkaz; nezapisujeme přes něj.").arg(world));
        return false;
    }
    if (!RenameInto(work, path, error)) {
        if (!worldWork.isEmpty()) QFile::remove(worldWork);
        return false;
    }
    if (worldWork.isEmpty()) return true;
    if (!RenameInto(worldWork, world, error)) {
        // RenameInto has already removed the temporary file; what goes here is the older world
        // file still at the name. The result is false although the new image is in place.
        QFile::remove(world);
        return false;
    }
    RemoveOtherWorldFiles(world);
    return true;
}

// Looks at GDAL's error state since the latest ErrorCapture began, because a call can report
// success while a block written on its behalf has failed. Warnings do not count.
bool GdalFailed() { return Gdal().CPLGetLastErrorType() >= CE_Failure; }

// A null-terminated list of "KEY=VALUE" options.
struct Options {
    // Owns the text that list points into. Get builds the pointers anew each time; an Add after it
    // may move the items, so the pointers are to be used before the next Add.
    std::vector<QByteArray> items;
    std::vector<char*> list;
    void Add(const char* key, const QByteArray& value) { items.push_back(QByteArray(key) + '=' + value); }
    char** Get()
    {
        list.clear();
        for (QByteArray& i : items) list.push_back(i.data());
        list.push_back(nullptr);
        return list.data();
    }
};

}  // namespace

// The limits of bands and sides are tested first, so the product is formed just of numbers within
// them. CopyRaster asks this before it creates a file or a buffer.
bool CopySizeAllowed(int width, int height, int bands)
{
    return width > 0 && height > 0 && bands > 0 && bands <= kMaxCopyBands && width <= kMaxCopySide
        && height <= kMaxCopySide && qint64(width) * height * bands <= kMaxCopyBytes;
}

// Bilevel rows are packed eight pixels to a byte and rounded up: 17 pixels take 3 bytes, or 51 in
// colour. Rows packs and unpacks by the same rule.
qsizetype RowBytes(const NewRaster& layout)
{
    return layout.bilevel ? (qsizetype(layout.width) + 7) / 8 : qsizetype(layout.width) * 3;
}

// Takes the first and last letter of the suffix and adds a w in the case of the last: "plan.cit"
// gives "plan.ctw", "PLAN.TIF" gives "PLAN.TFW", and "a.b.tiff" gives "a.b.tfw". A suffix shorter
// than two letters gives "wld".
QString WorldFileName(const QString& imagePath)
{
    const QFileInfo info(imagePath);
    const QString suffix = info.suffix();
    QString world;
    if (suffix.size() >= 2) {
        world = QString(suffix.front()) + suffix.back();
        world += suffix.back().isUpper() ? QLatin1Char('W') : QLatin1Char('w');
    } else {
        world = QStringLiteral("wld");
    }
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + world;
}

// Writes the world file alone, with the image left untouched. A short write counts as a failure,
// and the file is then not committed.
bool WriteWorldFile(const QString& imagePath, const GeoReference& geo, QString* error)
{
    const QString path = WorldFileName(imagePath);
    const QByteArray text = WorldFileText(geo);
    dx::paths::TSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        SetError(error, QStringLiteral("Soubor %1 nelze zapsat: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

// A writer is open as long as ds is set. work names the temporary file this object still has to
// remove and is empty once the file is handed on or removed.
struct RasterWriter::Impl {
    GDALDatasetH ds = nullptr;
    QString path;
    QString work;
    NewRaster layout;
    std::vector<unsigned char> bytes;  // a bilevel run of rows, a byte a pixel

    ~Impl() { Discard(); }
    // Closes the dataset before removing its file, as GDAL may still write while closing. It may
    // be called again without effect, and being called by the destructor it makes sure that an
    // unfinished writer leaves no temporary file.
    void Discard()
    {
        if (ds) {
            ErrorCapture capture;
            Gdal().GDALClose(ds);
            ds = nullptr;
        }
        if (!work.isEmpty()) QFile::remove(work);
        work.clear();
    }
    bool Fail(QString* error, const ErrorCapture& capture, const char* what) const
    {
        SetError(
            error, QStringLiteral("Rastr %1 nelze %2: %3").arg(path, QLatin1String(what), capture.Last()));
        return false;
    }
    // Writes or reads a run of whole rows, by flag. Colour rows are three bytes a pixel, bilevel
    // ones are packed bits with the leftmost pixel in the highest bit; stride is the distance of
    // rows in bytes.
    bool Rows(GDALRWFlag flag, int first, int count, unsigned char* data, qsizetype stride, QString* error)
    {
        if (!ds) {
            SetError(error, QStringLiteral("Rastr %1 už není otevřený.").arg(path));
            return false;
        }
        // Compared by subtraction because first + count could overflow. With 100 rows, first 90
        // and count 10 pass, count 11 does not.
        if (first < 0 || count < 0 || first > layout.height - count) {
            SetError(error,
                QStringLiteral("Řádky %1 až %2 leží mimo rastr %3 (%4 řádků).")
                    .arg(first)
                    .arg(first + count - 1)
                    .arg(path)
                    .arg(layout.height));
            return false;
        }
        if (count == 0) return true;
        ErrorCapture capture;
        const char* what = flag == GF_Write ? "zapsat" : "číst";
        if (!layout.bilevel) {
            int bands[3] = {1, 2, 3};
            if (Gdal().GDALDatasetRasterIOEx(ds, flag, 0, first, layout.width, count, data, layout.width,
                    count, GDT_Byte, 3, bands, 3, stride, 1, nullptr)
                    != CE_None
                || GdalFailed())
                return Fail(error, capture, what);
            return true;
        }
        // Bilevel: GDAL takes a byte a pixel, 0 black and 1 white.
        const qsizetype w = layout.width;
        // At most about a megabyte of bytes at a time.
        const int chunk = int(std::max<qsizetype>(1, (1 << 20) / std::max<qsizetype>(1, w)));
        int band[1] = {1};
        // For a width of 5000 a chunk has 1048576 / 5000 = 209 rows, so a tall image does not need
        // a byte for each of its pixels in memory.
        for (int from = 0; from < count; from += chunk) {
            const int n = std::min(chunk, count - from);
            bytes.resize(size_t(w * n));
            if (flag == GF_Write)
                for (int j = 0; j < n; ++j) {
                    // Pixel 10 of a row is in byte 10 >> 3 = 1, shifted down by 7 - 2 = 5 bits.
                    const unsigned char* in = data + (from + j) * stride;
                    unsigned char* out = bytes.data() + j * w;
                    for (qsizetype i = 0; i < w; ++i) out[i] = (in[i >> 3] >> (7 - (i & 7))) & 1;
                }
            if (Gdal().GDALDatasetRasterIOEx(ds, flag, 0, first + from, layout.width, n, bytes.data(),
                    layout.width, n, GDT_Byte, 1, band, 1, w, w * n, nullptr)
                    != CE_None
                || GdalFailed())
                return Fail(error, capture, what);
            if (flag == GF_Read)
                for (int j = 0; j < n; ++j) {
                    unsigned char* out = data + (from + j) * stride;
                    const unsigned char* in = bytes.data() + j * w;
                    // Cleared first because only white pixels set a bit below. This also leaves
                    // the unused bits of the last byte at 0; bytes between the packed row and the
                    // stride are not touched.
                    std::fill(out, out + (w + 7) / 8, 0);
                    for (qsizetype i = 0; i < w; ++i)
                        if (in[i]) out[i >> 3] |= (unsigned char)(0x80 >> (i & 7));
                }
        }
        return true;
    }
};

RasterWriter::RasterWriter(std::unique_ptr<Impl> impl) : d(std::move(impl)) { }

// Destroys Impl, which discards a file that was not finished.
RasterWriter::~RasterWriter() = default;

const NewRaster& RasterWriter::Layout() const { return d->layout; }

// Empty after Finish or Discard.
QString RasterWriter::WorkPath() const { return d->work; }

// Checks what was asked for before anything is created. From the moment work is set, leaving early
// removes the temporary file through Impl. A file already at path stays as it was until Finish.
std::unique_ptr<RasterWriter> RasterWriter::Create(
    const QString& path, const NewRaster& layout, QString* error)
{
    if (!InitRasterLibrary(error)) return nullptr;
    if (layout.width <= 0 || layout.height <= 0) {
        SetError(error,
            QStringLiteral("Rastr %1 nemůže mít %2 x %3 pixelů.")
                .arg(path)
                .arg(layout.width)
                .arg(layout.height));
        return nullptr;
    }
    const GeoReference& g = layout.geo;
    if (!(g.pixelWidth > 0) || !(g.pixelHeight > 0) || !std::isfinite(g.pixelWidth)
        || !std::isfinite(g.pixelHeight) || !std::isfinite(g.originX) || !std::isfinite(g.originY)) {
        SetError(error, QStringLiteral("Rastr %1 nelze umístit: neplatné souřadnice.").arg(path));
        return nullptr;
    }
    // Null when the compression is not written at all or does not suit a colour image; asking
    // again as if the image were bilevel tells the two apart for the message.
    const char* compress = CompressionName(layout.compression, layout.bilevel);
    if (!compress) {
        SetError(error,
            QStringLiteral("Rastr %1 nelze zapsat s kompresí číslo %2: %3")
                .arg(path)
                .arg(int(layout.compression))
                .arg(CompressionName(layout.compression, true)
                        ? QStringLiteral("kódování CCITT je jen pro černobílé rastry.")
                        : QStringLiteral("takovou kompresi do GeoTIFF nezapisujeme.")));
        return nullptr;
    }
    if (dx::paths::isLink(path)) {
        SetError(error, QStringLiteral("Soubor %1 je symbolický odkaz; nezapisujeme přes něj.").arg(path));
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->layout = layout;
    impl->work = TemporaryBeside(path, error);
    if (impl->work.isEmpty()) return nullptr;
    Options options;
    options.Add("COMPRESS", compress);
    // The compressed size is not known beforehand, so GDAL chooses the 64-bit form of TIFF when
    // the image might outgrow the 4 GB of the classic one.
    options.Add("BIGTIFF", "IF_SAFER");
    if (layout.bilevel) {
        // One bit a pixel with 0 as black, the meaning Rows gives to the values it passes.
        options.Add("NBITS", "1");
        options.Add("PHOTOMETRIC", "MINISBLACK");
    } else {
        options.Add("PHOTOMETRIC", "RGB");
        options.Add("INTERLEAVE", "PIXEL");
    }
    if (layout.tiled) {
        options.Add("TILED", "YES");
        options.Add("BLOCKXSIZE", QByteArray::number(kWriterBlockSize));
        options.Add("BLOCKYSIZE", QByteArray::number(kWriterBlockSize));
    }
    ErrorCapture capture;
    // Writes over the empty file that TemporaryBeside has made.
    impl->ds
        = Gdal().GDALCreate(Gdal().GDALGetDriverByName("GTiff"), QFile::encodeName(impl->work).constData(),
            layout.width, layout.height, layout.bilevel ? 1 : 3, GDT_Byte, options.Get());
    if (!impl->ds) {
        SetError(error, QStringLiteral("Rastr %1 nelze vytvořit: %2").arg(path, capture.Last()));
        return nullptr;
    }
    double gt[6] = {g.originX, g.pixelWidth, 0, g.originY, 0, -g.pixelHeight};
    if (Gdal().GDALSetGeoTransform(impl->ds, gt) != CE_None) {
        SetError(error, QStringLiteral("Rastr %1 nelze umístit: %2").arg(path, capture.Last()));
        return nullptr;
    }
    return std::unique_ptr<RasterWriter>(new RasterWriter(std::move(impl)));
}

// The const is cast away because GDAL has one function for both directions; with GF_Write it reads
// from the buffer.
bool RasterWriter::WriteRows(
    int first, int count, const unsigned char* data, qsizetype stride, QString* error)
{
    return d->Rows(GF_Write, first, count, const_cast<unsigned char*>(data), stride, error);
}

// Reads back from the file still being written, so rows must be asked for before Finish or
// Discard.
bool RasterWriter::ReadRows(int first, int count, unsigned char* data, qsizetype stride, QString* error)
{
    return d->Rows(GF_Read, first, count, data, stride, error);
}

// Writes a window of 32-bit pixels into a colour raster and drops their alpha byte. Unlike
// WriteRows it can start at any column.
bool RasterWriter::WriteRgb32(
    int x, int first, int width, int count, const unsigned char* data, qsizetype stride, QString* error)
{
    if (!d->ds) {
        SetError(error, QStringLiteral("Rastr %1 už není otevřený.").arg(d->path));
        return false;
    }
    const NewRaster& layout = d->layout;
    // The limits are compared by subtraction, as in Rows, so that large values cannot overflow.
    if (layout.bilevel || x < 0 || first < 0 || width < 0 || count < 0 || x > layout.width - width
        || first > layout.height - count) {
        SetError(error,
            QStringLiteral("Okno %1 x %2 pixelů od (%3, %4) neleží v barevném rastru %5 (%6 x %7).")
                .arg(width)
                .arg(count)
                .arg(x)
                .arg(first)
                .arg(d->path)
                .arg(layout.width)
                .arg(layout.height));
        return false;
    }
    if (width == 0 || count == 0) return true;
    // A word 0xAARRGGBB holds its bytes in the machine's order: the bands
    // red, green and blue are at those byte offsets of each pixel, which
    // GDAL takes as one band after another from the lowest.
    const int red = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 2 : 1;
    const int blue = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0 : 3;
    // On a little-endian machine the bytes are blue, green, red, alpha: red is 2 and blue 0, which
    // gives the band order 3, 2, 1 from byte 0. On a big-endian one alpha comes first, and the
    // order is 1, 2, 3 from byte 1.
    int bands[3];
    bands[red - std::min(red, blue)] = 1;
    bands[1] = 2;
    bands[blue - std::min(red, blue)] = 3;
    ErrorCapture capture;
    if (Gdal().GDALDatasetRasterIOEx(d->ds, GF_Write, x, first, width, count,
            const_cast<unsigned char*>(data) + std::min(red, blue), width, count, GDT_Byte, 3, bands, 4,
            stride, 1, nullptr)
            != CE_None
        || GdalFailed())
        return d->Fail(error, capture, "zapsat");
    return true;
}

// Flushes and closes the image, writes the world file under a temporary name, then puts both in
// place. Until the last step a failure leaves the target as it was. The writer is closed
// afterwards whatever the result, and a second call is refused.
bool RasterWriter::Finish(bool worldFile, QString* error)
{
    if (!d->ds) {
        SetError(error, QStringLiteral("Rastr %1 už není otevřený.").arg(d->path));
        return false;
    }
    {
        ErrorCapture capture;
        // GDAL holds written blocks back, so a full disk may show only here or at closing. The
        // error state is therefore asked after both.
        Gdal().GDALFlushCache(d->ds);
        bool failed = GdalFailed();
        Gdal().GDALClose(d->ds);
        // Set to null before Discard can run, which would otherwise close the dataset again.
        d->ds = nullptr;
        failed = failed || GdalFailed();
        if (failed) {
            d->Fail(error, capture, "zapsat");
            d->Discard();
            return false;
        }
    }
    QString worldWork;
    // Prepared before the image is moved, so a folder or disk that does not take it is found out
    // while the old image still stands.
    if (worldFile && (worldWork = WorkWorldFile(d->path, d->layout.geo, error)).isEmpty()) {
        d->Discard();
        return false;
    }
    const QString work = d->work;
    // PlaceImage takes the file over from here, so the destructor must no longer remove it.
    d->work.clear();
    return PlaceImage(work, d->path, worldWork, error);
}

void RasterWriter::Discard() { d->Discard(); }

// Opens the source first through RasterFile, to apply the reader's checks and learn its kind, and
// then directly, to copy the stored values of all bands without turning them into colours. The
// copy carries the place in geo and not the source's own.
bool CopyRaster(const QString& source, const QString& target, const GeoReference& geo, QString* error)
{
    // What the source is, by the reader's rules.
    std::unique_ptr<RasterFile> file = RasterFile::Open(source, error);
    if (!file) return false;
    // A copy and not a reference, because the info goes away with the file on the next line.
    const RasterInfo info = file->Info();
    file.reset();
    // Colour with alpha at most: a header may claim thousands of bands,
    // each of which GDAL would set up in the new file.
    if (info.bands > kMaxCopyBands) {
        SetError(error,
            QStringLiteral("Rastr %1 má %2 kanálů; kopírovat umíme rastry nejvýš se %3 kanály.")
                .arg(source)
                .arg(info.bands)
                .arg(kMaxCopyBands));
        return false;
    }
    // The size a header claims, before anything is made of it: the strips
    // are a row or more, the new file holds every pixel.
    if (!CopySizeAllowed(info.width, info.height, info.bands)) {
        SetError(error,
            QStringLiteral("Rastr %1 má %2 x %3 pixelů v %4 kanálech; kopírovat umíme rastry nejvýš %5 "
                           "pixelů na stranu a %6 MB dat.")
                .arg(source)
                .arg(info.width)
                .arg(info.height)
                .arg(info.bands)
                .arg(kMaxCopySide)
                .arg(kMaxCopyBytes >> 20));
        return false;
    }
    if (dx::paths::isLink(target)) {
        SetError(error, QStringLiteral("Soubor %1 je symbolický odkaz; nezapisujeme přes něj.").arg(target));
        return false;
    }
    if (!(geo.pixelWidth > 0) || !(geo.pixelHeight > 0) || !std::isfinite(geo.originX)
        || !std::isfinite(geo.originY) || !std::isfinite(geo.pixelWidth) || !std::isfinite(geo.pixelHeight)) {
        SetError(error, QStringLiteral("Rastr %1 nelze umístit: neplatné souřadnice.").arg(target));
        return false;
    }
    const QFileInfo sourceFile(source);
    // The same restricted list as in RasterFile::Open, so both openings see the same files.
    const std::vector<QByteArray> siblingNames = Siblings(sourceFile);
    ErrorCapture capture;
    GDALDatasetH in = Gdal().GDALOpenEx(QFile::encodeName(sourceFile.absoluteFilePath()).constData(),
        GDAL_OF_RASTER | GDAL_OF_READONLY, kDrivers, nullptr, SiblingList(siblingNames).data());
    if (!in) {
        SetError(error, QStringLiteral("Rastr %1 nelze otevřít: %2").arg(source, capture.Last()));
        return false;
    }
    // Closes the source on each way out of the function. It is declared after the capture and so
    // runs while messages are still held back.
    struct Closer {
        GDALDatasetH& ds;
        ~Closer()
        {
            if (ds) Gdal().GDALClose(ds);
        }
    } closeIn {in};
    const int bands = info.bands;
    const bool bilevel = info.kind == PixelKind::Bilevel;
    GDALRasterBandH band1 = Gdal().GDALGetRasterBand(in, 1);
    const char* nbits = Gdal().GDALGetMetadataItem(band1, "NBITS", "IMAGE_STRUCTURE");
    Options options;
    const char* compress = CompressionName(info.compression, bilevel);
    // The compression is kept when the source is a GeoTIFF and its compression is one we write. A
    // PNG, which reports Deflate, is copied uncompressed, and so is a GeoTIFF with JPEG.
    options.Add("COMPRESS", compress && info.format == QLatin1String("GTiff") ? compress : "NONE");
    options.Add("BIGTIFF", "IF_SAFER");
    // Keeps pixels of 1 to 7 bits at their depth; left out, a bilevel image would be stored with a
    // byte a pixel.
    if (nbits && QByteArray(nbits).toInt() >= 1 && QByteArray(nbits).toInt() < 8) options.Add("NBITS", nbits);
    if (bands >= 3) {
        options.Add("PHOTOMETRIC", "RGB");
        options.Add("INTERLEAVE", "PIXEL");
    }
    // Marks the last band as alpha when it was so in the source; otherwise a reader would take it
    // for a plain additional band.
    if ((bands == 2 || bands == 4)
        && Gdal().GDALGetRasterColorInterpretation(Gdal().GDALGetRasterBand(in, bands)) == GCI_AlphaBand)
        options.Add("ALPHA", "YES");
    const QString work = TemporaryBeside(target, error);
    if (work.isEmpty()) return false;
    GDALDatasetH out = Gdal().GDALCreate(Gdal().GDALGetDriverByName("GTiff"),
        QFile::encodeName(work).constData(), info.width, info.height, bands, GDT_Byte, options.Get());
    // Cleans up after a failure once the temporary file exists, and returns false for the caller
    // to pass on. It sets out to null so that the dataset is not closed twice.
    auto fail = [&](const char* what) {
        if (out) Gdal().GDALClose(out);
        out = nullptr;
        QFile::remove(work);
        SetError(
            error, QStringLiteral("Rastr %1 nelze %2: %3").arg(target, QLatin1String(what), capture.Last()));
        return false;
    };
    if (!out) return fail("vytvořit");
    double gt[6] = {geo.originX, geo.pixelWidth, 0, geo.originY, 0, -geo.pixelHeight};
    if (Gdal().GDALSetGeoTransform(out, gt) != CE_None) return fail("umístit");
    // The pixels are copied as indexes, so they keep their meaning only with the same table.
    if (GDALColorTableH table = Gdal().GDALGetRasterColorTable(band1))
        if (Gdal().GDALSetRasterColorTable(Gdal().GDALGetRasterBand(out, 1), table) != CE_None)
            return fail("zapsat");
    // The no-data value is carried over band by band, where the source has one; has tells a
    // missing value from a real 0.
    for (int b = 1; b <= bands; ++b) {
        int has = 0;
        const double nodata = Gdal().GDALGetRasterNoDataValue(Gdal().GDALGetRasterBand(in, b), &has);
        if (has && Gdal().GDALSetRasterNoDataValue(Gdal().GDALGetRasterBand(out, b), nodata) != CE_None)
            return fail("zapsat");
    }
    // Strips of whole rows of about four megabytes (at least one row).
    const qsizetype line = qsizetype(info.width) * bands;
    // A row of 10000 pixels in three bands is 30000 bytes, which gives 4194304 / 30000 = 139 rows.
    // A smaller image is taken in one strip.
    const int rows = int(std::clamp<qsizetype>((4 << 20) / std::max<qsizetype>(1, line), 1, info.height));
    std::vector<unsigned char> strip(size_t(line * rows));
    for (int first = 0; first < info.height; first += rows) {
        const int n = std::min(rows, info.height - first);
        // The null band list stands for all bands in their order, interleaved by pixel in the
        // buffer; the write below uses the same layout.
        if (Gdal().GDALDatasetRasterIOEx(in, GF_Read, 0, first, info.width, n, strip.data(), info.width, n,
                GDT_Byte, bands, nullptr, bands, line, 1, nullptr)
                != CE_None
            || GdalFailed()) {
            // Cleans up by itself instead of through fail, because the message has to name the
            // source and not the target.
            if (out) Gdal().GDALClose(out);
            out = nullptr;
            QFile::remove(work);
            SetError(error, QStringLiteral("Rastr %1 nelze číst: %2").arg(source, capture.Last()));
            return false;
        }
        if (Gdal().GDALDatasetRasterIOEx(out, GF_Write, 0, first, info.width, n, strip.data(), info.width, n,
                GDT_Byte, bands, nullptr, bands, line, 1, nullptr)
                != CE_None
            || GdalFailed())
            return fail("zapsat");
    }
    Gdal().GDALFlushCache(out);
    // Asked before closing and once more after it, since either step can be the one that fails to
    // write.
    const bool flushed = !GdalFailed();
    Gdal().GDALClose(out);
    out = nullptr;
    if (!flushed || GdalFailed()) {
        QFile::remove(work);
        SetError(error, QStringLiteral("Rastr %1 nelze zapsat: %2").arg(target, capture.Last()));
        return false;
    }
    // Made once the image is complete and before it is placed, as in Finish; here the world file
    // is not optional.
    const QString worldWork = WorkWorldFile(target, geo, error);
    if (worldWork.isEmpty()) {
        QFile::remove(work);
        return false;
    }
    return PlaceImage(work, target, worldWork, error);
}

}  // namespace dx::raster
