/*
 * Exports an extent of the map to a picture file, either as a large georeferenced raster written
 * piece by piece or as a single in-memory image saved as BMP, JPG or PNG with a world file. Each
 * tool borrows the renderer, puts its own device in place of the screen, runs the drawing and then
 * puts the screen back. For the raster, the device's Reset opens the work file, the renderer's
 * tiles arrive in DrawDevice, and Close finishes the target. A failed tile write is only
 * remembered while drawing goes on; Close throws it, and the tool reports it to the user.
 */
#include "gis/tools/raster/rasterexport.h"

#include "core/model/registry.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/render/devices/tiledevice.h"
#include "gis/render/universal.h"
#include "platform/errors/exception.h"
#include "platform/paths/savefile.h"
#include "platform/raster/rasterwriter.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const char* const kUnit = "t_TopRasterDevice";
constexpr int kLogText = 8;
// The rows copied from the work file into the target at a time, in bytes.
constexpr qsizetype kCopyBytes = 4 * 1024 * 1024;

// The image's pixels as 0xAARRGGBB words.
QImage AsRgb32(const QImage& image)
{
    // Both formats hold the same 32-bit words, differing only in whether the top byte counts, so
    // they pass without a conversion.
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// ---------------------------------------------------------------- TTopRaster_Device

KAVRA_IMPLEMENT(TTopRaster_Device, kUnit)

void TTopRaster_Device::DescribeClass(TClassBuilder<TTopRaster_Device>& b)
{
    using D = TTopRaster_Device;
    b.prop(
        "Work_FileName", [](D* d) { return d->Work_FileName; },
        [](D* d, const QString& v) { d->Work_FileName = v; });
    b.prop(
        "RAS_FileName", [](D* d) { return d->RAS_FileName; },
        [](D* d, const QString& v) { d->RAS_FileName = v; });
    b.prop(
        "RAS_Width", [](D* d) { return d->RAS_Width; }, [](D* d, qint32 v) { d->RAS_Width = v; });
    b.prop(
        "RAS_Height", [](D* d) { return d->RAS_Height; }, [](D* d, qint32 v) { d->RAS_Height = v; });
    b.prop(
        "RAS_X1", [](D* d) { return d->RAS_X1; }, [](D* d, double v) { d->RAS_X1 = v; });
    b.prop(
        "RAS_Y1", [](D* d) { return d->RAS_Y1; }, [](D* d, double v) { d->RAS_Y1 = v; });
    b.prop(
        "RAS_dX", [](D* d) { return d->RAS_dX; }, [](D* d, double v) { d->RAS_dX = v; });
    b.prop(
        "RAS_dY", [](D* d) { return d->RAS_dY; }, [](D* d, double v) { d->RAS_dY = v; });
    // Unlike the plain fields around them, the pixel sizes go through setters that work out the
    // image's height and width. Whoever sets the properties by name must therefore give RAS_dX and
    // RAS_dY first.
    b.prop("RAS_PixelSizeX", &D::RAS_PixelSizeX, &D::SetRAS_PixelSizeX);
    b.prop("RAS_PixelSizeY", &D::RAS_PixelSizeY, &D::SetRAS_PixelSizeY);
    b.prop(
        "RAS_TYP", [](D* d) { return d->RAS_TYP; }, [](D* d, qint32 v) { d->RAS_TYP = v; });
    b.prop(
        "RAS_Compress", [](D* d) { return d->RAS_Compress; }, [](D* d, qint32 v) { d->RAS_Compress = v; });
    // Only the low byte is kept: 256 becomes 0, and then no pixel is black, as no colour part is
    // below 0.
    b.prop(
        "MaxBlack", [](D* d) { return qint32(d->MaxBlack); },
        [](D* d, qint32 v) { d->MaxBlack = quint8(v); });
    b.prop(
        "MaxBlackForAll", [](D* d) { return d->MaxBlackForAll; },
        [](D* d, bool v) { d->MaxBlackForAll = v; });
}

TTopRaster_Device::TTopRaster_Device() = default;

// A device destroyed before Close throws its work away: the target comes into being only through
// Close.
TTopRaster_Device::~TTopRaster_Device() { DropWork(); }

namespace {
// The pixels of an extent at a pixel size, rounded; more than the most a
// side has are kMaxSide + 1 (never a number that overflows).
qint32 PixelCount(double extent, double size)
{
    const double n = std::round(extent / size);
    // The negated test also catches NaN, which fails every comparison and gives 0. An infinite
    // quotient gives kMaxSide + 1, which Reset refuses with a message about the size.
    if (!(n <= TTopRaster_Device::kMaxSide)) return std::isnan(n) ? 0 : TTopRaster_Device::kMaxSide + 1;
    return n > 0 ? qint32(n) : 0;
}
}  // namespace

void TTopRaster_Device::SetRAS_PixelSizeX(double size)
{
    m_pixelSizeX = size;
    if (size > 0) RAS_Height = PixelCount(RAS_dX, size);
}

// The counterpart for grid Y, which runs across the image: RAS_dY = 60 at 0.5 gives RAS_Width =
// 120. RAS_dY must be set before.
void TTopRaster_Device::SetRAS_PixelSizeY(double size)
{
    m_pixelSizeY = size;
    if (size > 0) RAS_Width = PixelCount(RAS_dY, size);
}

// The projection is kept as a handle and looked up at each call. The cast gives null for an
// element of another class, so callers must test the result.
TPageProjection* TTopRaster_Device::OldProjection() const
{
    return dynamic_cast<TPageProjection*>(ElementFromHandle(m_oldProjection));
}

void TTopRaster_Device::SetOldProjection(TPageProjection* projection)
{
    m_oldProjection = ElementHandle(projection);
}

void TTopRaster_Device::GeoReference(
    double& originX, double& originY, double& pixelWidth, double& pixelHeight) const
{
    // The axes cross here as well: the width of a pixel comes from RAS_dY and its height from
    // RAS_dX. Without pixels the size is 0 instead of a division by zero.
    pixelWidth = RAS_Width > 0 ? RAS_dY / RAS_Width : 0;
    pixelHeight = RAS_Height > 0 ? RAS_dX / RAS_Height : 0;
    // Once the page is set up, where its pixel (0, 0) shows the map: the
    // projection centres the rectangle on the page's centre pixel, half a
    // pixel off the rectangle's corner along a side of an odd number of
    // pixels.
    TPageProjection* projection = Projection();
    if (m_pageSet && projection) {
        originX = projection->GetModelX(0);
        originY = projection->GetModelY(0);
        return;
    }
    // The national grid's positive X runs along the model's -Y, its Y along
    // the model's -X: the corner named is the grid's smaller one, the
    // image's north-east corner, so the west edge is Y1 + dY away.
    originX = -(RAS_Y1 + RAS_dY);
    // With the values TRasTest sets for a model extent of X 100 to 160 and Y 200 to 250, RAS_Y1 =
    // -160, RAS_dY = 60 and RAS_X1 = -250. The origin is then -(-160 + 60) = 100 and 250, the
    // extent's smallest X and largest Y.
    originY = -RAS_X1;
}

// Keeps the first reason only, as that is the one nearest the cause. Once it is set, DrawDevice
// ignores further tiles and CopyFinal throws it.
void TTopRaster_Device::Fail(const QString& reason)
{
    if (m_failure.isEmpty()) m_failure = reason;
}

// Gives up the work file and the row buffer; calling it with nothing open is harmless. CopyFinal
// also comes here after a direct Finish, so it relies on Discard leaving a finished file alone.
void TTopRaster_Device::DropWork()
{
    if (m_work) m_work->Discard();
    m_work.reset();
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<unsigned char>().swap(m_rows);
}

// Prepares one export and throws when it cannot be done. The size, type, compression, file name
// and ModelView must be set before, and the renderer may draw only after it returns.
void TTopRaster_Device::Reset()
{
    m_failure.clear();
    DropWork();
    // Until SetupPage succeeds again, GeoReference must not read the projection, which may still
    // show an earlier export.
    m_pageSet = false;
    if (RAS_Width <= 0 || RAS_Height <= 0)
        throw Exception(QStringLiteral("Rastr %1 by měl %2 x %3 pixelů.")
                            .arg(RAS_FileName)
                            .arg(RAS_Width)
                            .arg(RAS_Height));
    if (RAS_Width > kMaxSide || RAS_Height > kMaxSide)
        throw Exception(QStringLiteral("Rastr %1 by měl víc než %2 pixelů na stranu (výřez %3 x %4 m, pixel "
                                       "%5 x %6 m); zvětšete pixel nebo zmenšete výřez.")
                            .arg(RAS_FileName)
                            .arg(kMaxSide)
                            .arg(RAS_dY)
                            .arg(RAS_dX)
                            .arg(m_pixelSizeY)
                            .arg(m_pixelSizeX));
    dx::raster::NewRaster layout;
    layout.width = RAS_Width;
    layout.height = RAS_Height;
    layout.bilevel = RAS_TYP == 0;
    // The renderer hands its tiles over column by column: a colour image
    // kept in blocks takes each tile's window without touching whole rows.
    layout.tiled = !layout.bilevel;
    // The page must be set up before GeoReference, which then takes the origin from the projection
    // that will really draw the pixels.
    SetupPage(this);
    GeoReference(layout.geo.originX, layout.geo.originY, layout.geo.pixelWidth, layout.geo.pixelHeight);
    // The target's compression is checked now: nothing is drawn for an
    // export that could not be written.
    if (RAS_Compress < 0 || RAS_Compress > 5
        || ((RAS_Compress == 2 || RAS_Compress == 3 || RAS_Compress == 5) && !layout.bilevel))
        throw Exception(
            QStringLiteral("Rastr %1 nelze zapsat s kompresí číslo %2.").arg(RAS_FileName).arg(RAS_Compress));
    // Without compression the copy would change no byte: the rows go
    // straight into the target's temporary file, which Close renames.
    m_direct = RAS_Compress == 0;
    const QString work
        = m_direct ? RAS_FileName : QFileInfo(RAS_FileName).absolutePath() + QStringLiteral("/WORK_TIF_.TIF");
    QString error;
    m_work = dx::raster::RasterWriter::Create(work, layout, &error);
    if (!m_work) throw Exception(error);
    // The path comes from the writer, not from the name passed in: in a direct export the rows go
    // to a temporary file, not to RAS_FileName itself.
    Work_FileName = m_work->WorkPath();
}

// Makes the page as large as the raster in pixels and fits ModelView into it. Without a page or
// projection it leaves m_pageSet false, and GeoReference then falls back to the corner worked out
// from the RAS_ fields.
void TTopRaster_Device::SetupPage(TElement*)
{
    T_Page* page = Page();
    TPageProjection* projection = Projection();
    if (!page || !projection) return;
    page->SetRect(0, 0, RAS_Width, RAS_Height);
    page->SetClipRegion(page->Rect());
    // The colour and virtual scale of the previous projection are taken over, so the export is
    // drawn with the settings of the screen.
    if (TPageProjection* old = OldProjection()) {
        if (T_Page* oldPage = old->Page()) page->SetColor(oldPage->Color());
        projection->SetVirtualScale(old->VirtualScale());
    }
    // Pixels per model unit: 120 columns over 60 units give 2. An extent that is not positive
    // gives 1 instead of a division by zero.
    page->SetResolution(RAS_dY > 0 ? RAS_Width / RAS_dY : 1, RAS_dX > 0 ? RAS_Height / RAS_dX : 1);
    // The fit is made against the page, so the page's rectangle and resolution have to be final by
    // now.
    projection->ChangeProjectionByRect(ModelView, page);
    m_pageSet = true;
}

// Writes one tile with its top left pixel at (x, y) of the raster. Errors are not thrown into the
// renderer but kept by Fail until Close.
void TTopRaster_Device::DrawDevice(qint32 x, qint32 y, const QImage& tile)
{
    if (!m_work || !m_failure.isEmpty() || tile.isNull()) return;
    // Tiles at the right and bottom edges may reach past the raster and are cut: with RAS_Width =
    // 1000, a 256-pixel tile at x = 768 keeps 232 columns. The subtraction is done in 64 bits so
    // that an extreme x or y cannot overflow.
    const int width = std::min<qint64>(tile.width(), qint64(RAS_Width) - x);
    const int rows = std::min<qint64>(tile.height(), qint64(RAS_Height) - y);
    // A tile that begins left of or above the raster is dropped whole, not cut.
    if (x < 0 || y < 0 || width <= 0 || rows <= 0) return;
    const QImage image = AsRgb32(tile);
    const bool bilevel = RAS_TYP == 0;
    QString error;
    if (!bilevel) {
        // Colour goes from the tile into its window of the file as it is:
        // no copy of the rows, and nothing of the file read back.
        if (!m_work->WriteRgb32(x, y, width, rows, image.constBits(), image.bytesPerLine(), &error))
            Fail(error);
        return;
    }
    const qsizetype rowBytes = dx::raster::RowBytes(m_work->Layout());
    // The buffer is reused from tile to tile, so it may still hold the bytes of an earlier one.
    m_rows.resize(size_t(rowBytes * rows));
    // A tile that covers only part of its rows keeps what the work file
    // holds beside it.
    if ((x > 0 || width < RAS_Width) && !m_work->ReadRows(y, rows, m_rows.data(), rowBytes, &error)) {
        Fail(error);
        return;
    }
    const int threshold = MaxBlack;
    for (int r = 0; r < rows; ++r) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(r));
        unsigned char* out = m_rows.data() + r * rowBytes;
        for (int i = 0; i < width; ++i) {
            const QRgb c = in[i];
            const qint64 px = qint64(x) + i;
            unsigned char& byte = out[px >> 3];
            // The leftmost pixel is the highest bit: pixel 13 lies in byte 1 with the mask 0x80 >>
            // 5 = 0x04. A set bit is white, a cleared one black.
            const unsigned char bit = (unsigned char)(0x80 >> (px & 7));
            // Starting each byte as white removes what the reused buffer held and leaves the
            // padding after the last pixel white. It also whitens the pixels to the right of the
            // tile in its last byte, so a neighbour sharing that byte has to be drawn after this
            // tile.
            if ((px & 7) == 0) byte = 0xFF;
            const int below
                = int(qRed(c) < threshold) + int(qGreen(c) < threshold) + int(qBlue(c) < threshold);
            // At the threshold 239, yellow (255, 255, 0) has one part below it: it is black when
            // any part is enough, and white when MaxBlackForAll asks for all three. Pure white
            // stays white either way.
            const bool black = MaxBlackForAll ? below == 3 : below > 0;
            if (black)
                byte &= (unsigned char)~bit;
            else
                byte |= bit;
        }
    }
    if (!m_work->WriteRows(y, rows, m_rows.data(), rowBytes, &error)) Fail(error);
}

void TTopRaster_Device::StretchDrawDevice(
    qint32 x, qint32 y, qint32 width, qint32 height, const QRect&, const QImage& image)
{
    if (width <= 0 || height <= 0 || image.isNull()) return;
    if (width == image.width() && height == image.height())
        DrawDevice(x, y, image);
    else
        DrawDevice(x, y, image.scaled(width, height));
}

// Does nothing without an open work file, so a second Close or one after a refused Reset is
// harmless. Otherwise it may throw.
void TTopRaster_Device::Close()
{
    if (!m_work) return;
    CopyFinal();
}

void TTopRaster_Device::CopyFinal()
{
    if (!m_work) return;
    // This is where a failed tile comes to light: the work is discarded before any target is made
    // or renamed.
    if (!m_failure.isEmpty()) {
        const QString failure = m_failure;
        DropWork();
        throw Exception(failure);
    }
    if (m_direct) {
        QString error;
        const bool done = m_work->Finish(true, &error);
        // The work is dropped before the throw, so the device holds no open file on either path;
        // the error text is a local copy and survives.
        DropWork();
        if (!done) throw Exception(error);
        return;
    }
    // Size, block layout and georeference are taken from the work file so that rows can be copied
    // unchanged; only the compression differs. Reset has limited its number, and 0 never gets here
    // because it goes the direct way.
    dx::raster::NewRaster layout = m_work->Layout();
    layout.compression = dx::raster::Compression(RAS_Compress);
    QString error;
    auto target = dx::raster::RasterWriter::Create(RAS_FileName, layout, &error);
    if (!target) {
        DropWork();
        throw Exception(error);
    }
    const qsizetype rowBytes = dx::raster::RowBytes(layout);
    // Rows of 30,000 bytes are copied 139 at a time. A row longer than kCopyBytes would give 0,
    // which the clamp raises to 1 so that the loop advances; the height is at least 1, as Reset
    // checked.
    const int chunk
        = int(std::clamp<qsizetype>(kCopyBytes / std::max<qsizetype>(1, rowBytes), 1, layout.height));
    m_rows.resize(size_t(rowBytes * chunk));
    for (int first = 0; first < layout.height; first += chunk) {
        const int n = std::min(chunk, layout.height - first);
        // If either side fails, both files are discarded, so no half-copied target is left in
        // place.
        if (!m_work->ReadRows(first, n, m_rows.data(), rowBytes, &error)
            || !target->WriteRows(first, n, m_rows.data(), rowBytes, &error)) {
            target->Discard();
            DropWork();
            throw Exception(error);
        }
        // Lets waiting messages be handled between chunks, since copying a large raster can take
        // long.
        ProcessPendingMessages();
    }
    // The work file is dropped only after the target has been finished, and in either outcome.
    const bool done = target->Finish(true, &error);
    DropWork();
    if (!done) throw Exception(error);
}

// ---------------------------------------------------------------- TMapExportTool

KAVRA_IMPLEMENT(TMapExportTool, kUnit)

void TMapExportTool::DescribeClass(TClassBuilder<TMapExportTool>& b)
{
    using T = TMapExportTool;
    b.prop(
        "FileName", [](T* t) { return t->FileName; }, [](T* t, const QString& v) { t->FileName = v; });
    b.prop("Interpret", &T::Interpret, &T::SetInterpret);
    b.prop(
        "ByModel", [](T* t) { return t->ByModel; }, [](T* t, bool v) { t->ByModel = v; });
    // The opposite of ByModel over the same field, so the two properties cannot contradict each
    // other.
    b.prop(
        "ByDevice", [](T* t) { return !t->ByModel; }, [](T* t, bool v) { t->ByModel = !v; });
    b.prop(
        "ExactSize", [](T* t) { return t->ExactSize; }, [](T* t, bool v) { t->ExactSize = v; });
    b.prop("Device", &T::Device, &T::SetDevice);
}

TUniversalInterpret* TMapExportTool::Interpret() const
{
    return dynamic_cast<TUniversalInterpret*>(ElementFromHandle(m_interpret));
}

void TMapExportTool::SetInterpret(TUniversalInterpret* interpret) { m_interpret = ElementHandle(interpret); }

TDevice* TMapExportTool::Device() const { return dynamic_cast<TDevice*>(ElementFromHandle(m_device)); }

void TMapExportTool::SetDevice(TDevice* device) { m_device = ElementHandle(device); }

// Chooses the extent to export: the input rectangle when ByModel is set, otherwise what the screen
// shows.
TDoubleRect TMapExportTool::ExportRect(TDevice* screen)
{
    if (ByModel)
        if (auto* rect = dynamic_cast<TRectEntity*>(Input())) {
            TDoubleRect r = rect->DoubleRect();
            // Without ExactSize the rectangle grows by 10 model units on each side: 0 to 100
            // becomes -10 to 110.
            if (!ExactSize) r = {r.MinX - 10, r.MinY - 10, r.MaxX + 10, r.MaxY + 10};
            return r;
        }
    // Reached also when ByModel was set but the input is no rectangle. The property then stays
    // changed, so the next run exports the view unless ByModel is set again.
    ByModel = false;
    TPageProjection* view = screen ? screen->Projection() : nullptr;
    // Without a screen projection a default rectangle goes back; both DoIt methods refuse an
    // extent whose sides are not positive.
    return view ? view->ModelView() : TDoubleRect {};
}

void TMapExportTool::Report(const QString& reason)
{
    const QString text = QStringLiteral("Err BMP: ") + reason;
    PostTextMsg(kLogText, text);
    dx::ui::ui().message(text);
}

// ---------------------------------------------------------------- TRasTest

KAVRA_IMPLEMENT(TRasTest, kUnit)

void TRasTest::DescribeClass(TClassBuilder<TRasTest>& b)
{
    using T = TRasTest;
    b.prop(
        "PixelSizeH", [](T* t) { return t->PixelSizeH; }, [](T* t, double v) { t->PixelSizeH = v; });
    b.prop(
        "PixelSizeV", [](T* t) { return t->PixelSizeV; }, [](T* t, double v) { t->PixelSizeV = v; });
    b.prop(
        "Rastyp", [](T* t) { return t->Rastyp; }, [](T* t, qint32 v) { t->Rastyp = v; });
    b.prop(
        "Compress", [](T* t) { return t->Compress; }, [](T* t, qint32 v) { t->Compress = v; });
    b.prop(
        "MaxBlack", [](T* t) { return qint32(t->MaxBlack); },
        [](T* t, qint32 v) { t->MaxBlack = quint8(v); });
    b.prop(
        "MaxBlackForAll", [](T* t) { return t->MaxBlackForAll; },
        [](T* t, bool v) { t->MaxBlackForAll = v; });
    b.prop(
        "Align", [](T* t) { return t->Align; }, [](T* t, qint32 v) { t->Align = v; });
    b.prop(
        "Rows", [](T* t) { return t->Rows; }, [](T* t, qint32 v) { t->Rows = v; });
    b.prop(
        "MaxSize", [](T* t) { return t->MaxSize; }, [](T* t, qint32 v) { t->MaxSize = v; });
    b.prop(
        "UseMaxSize", [](T* t) { return t->UseMaxSize; }, [](T* t, bool v) { t->UseMaxSize = v; });
}

// Runs the whole raster export. Everything changed on the renderer and its tile device is put back
// below the catch, so a failed export leaves them as a successful one does. Without a renderer
// nothing happens and nothing is reported.
void TRasTest::DoIt()
{
    TUniversalInterpret* renderer = Interpret();
    if (!renderer) return;
    renderer->SetPrinting(true);
    TDevice* screen = renderer->Device();
    StartProgress(QStringLiteral("Export rastru ") + FileName, 0, 1);
    ProcessPendingMessages();
    const TDoubleRect rect = ExportRect(screen);
    TTileDevice* tiles = renderer->TileDevice();
    const qint64 tileBudget = tiles->MemoryBudget;
    auto device = std::make_unique<TTopRaster_Device>();
    device->RAS_FileName = FileName;
    // The model extent is turned into grid values, with both axes swapped and negated. The corner
    // named is the smaller grid one, so it comes from the largest model coordinates.
    device->RAS_X1 = -rect.MaxY;
    device->RAS_Y1 = -rect.MaxX;
    device->RAS_dX = rect.MaxY - rect.MinY;
    device->RAS_dY = rect.MaxX - rect.MinX;
    // The vertical pixel size belongs to grid X and the horizontal one to grid Y. Both setters
    // need the extents assigned just above.
    device->SetRAS_PixelSizeX(PixelSizeV);
    device->SetRAS_PixelSizeY(PixelSizeH);
    device->RAS_TYP = Rastyp;
    // With a threshold of 0 no pixel could be black, so 0 stands for the default 239. It is also
    // stored in the tool's own property.
    if (MaxBlack == 0) MaxBlack = 239;
    device->MaxBlack = MaxBlack;
    device->MaxBlackForAll = MaxBlackForAll;
    device->RAS_Compress = Compress;
    device->SetOldProjection(screen ? screen->Projection() : nullptr);
    device->ModelView = rect;
    try {
        // Checked inside the try so that the refusal is reported and cleaned up like other
        // failures. The negated comparisons also refuse NaN.
        if (!(PixelSizeH > 0) || !(PixelSizeV > 0) || !(rect.MaxX > rect.MinX) || !(rect.MaxY > rect.MinY))
            throw Exception(QStringLiteral("Rastr %1 nemá co zobrazit (výřez %2 x %3 m, pixel %4 x %5 m).")
                                .arg(FileName)
                                .arg(rect.MaxX - rect.MinX)
                                .arg(rect.MaxY - rect.MinY)
                                .arg(PixelSizeH)
                                .arg(PixelSizeV));
        // Reset comes before the device is handed over, so the renderer never draws to a device
        // without a work file.
        device->Reset();
        renderer->SetDevice(device.get());
        renderer->SetTile(true);
        // The export's tiles are the smallest the tile device lays out, so
        // that the two tile bitmaps take less than the raster strips'
        // budget: the window can be far larger than what the screen is
        // tiled for.
        tiles->MemoryBudget = kMinimumTileBudget;
        // Tiles on the file's grid of blocks: each block comes from one tile.
        tiles->TileGrid = dx::raster::kWriterBlockSize;
        renderer->DoIt();
        // Close must stay inside the try: it throws the failures remembered while drawing and
        // those of the final copy.
        device->Close();
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
    tiles->MemoryBudget = tileBudget;
    tiles->TileGrid = 0;
    renderer->SetTile(false);
    // The renderer gets the screen back before the device is destroyed, or it would keep a pointer
    // to a freed object. Destroying the device also discards a work file left by a failure.
    renderer->SetDevice(screen);
    device.reset();
    renderer->SetPrinting(false);
    EndProgress();
}

// ---------------------------------------------------------------- TExportToBitmap

KAVRA_IMPLEMENT(TExportToBitmap, kUnit)

void TExportToBitmap::DescribeClass(TClassBuilder<TExportToBitmap>& b)
{
    using T = TExportToBitmap;
    b.prop(
        "BMWidth", [](T* t) { return t->BMWidth; }, [](T* t, qint32 v) { t->BMWidth = v; });
    b.prop(
        "BMHeight", [](T* t) { return t->BMHeight; }, [](T* t, qint32 v) { t->BMHeight = v; });
    b.prop(
        "BMFormat", [](T* t) { return t->BMFormat; }, [](T* t, const QString& v) { t->BMFormat = v; });
    b.prop(
        "CompressionQuality", [](T* t) { return t->CompressionQuality; },
        [](T* t, qint32 v) { t->CompressionQuality = v; });
}

// Draws the extent into one image in memory and saves it only if the drawing succeeded. The
// renderer is restored before saving, while printing mode and the progress last until the end.
void TExportToBitmap::DoIt()
{
    TUniversalInterpret* renderer = Interpret();
    if (!renderer) return;
    renderer->SetPrinting(true);
    TDevice* screen = renderer->Device();
    StartProgress(QStringLiteral("Export obrázku ") + FileName, 0, 1);
    ProcessPendingMessages();
    const TDoubleRect rect = ExportRect(screen);
    // Even at the limit on both sides, four bytes a pixel come to 1 GiB.
    constexpr int kMaxSide = 16384;
    if (BMWidth < 1 || BMHeight < 1 || BMWidth > kMaxSide || BMHeight > kMaxSide || !(rect.MaxX > rect.MinX)
        || !(rect.MaxY > rect.MinY)) {
        Report(QStringLiteral("Obrázek %1 nelze vytvořit: %2 x %3 pixelů.")
                   .arg(FileName)
                   .arg(BMWidth)
                   .arg(BMHeight));
        // This early return has to undo the printing mode and the progress itself; the renderer's
        // device has not been changed yet.
        renderer->SetPrinting(false);
        EndProgress();
        return;
    }
    auto image = std::make_unique<QImage>(BMWidth, BMHeight, QImage::Format_RGB32);
    const qint32 pageColor = screen && screen->Page() ? screen->Page()->Color() : 0xFFFFFF;
    auto device = std::make_unique<TBitmapDevice>();
    bool drawn = false;
    double originX = 0, originY = 0, pixelWidth = 0, pixelHeight = 0;
    try {
        // QImage does not throw when memory runs out but becomes a null image, so this has to be
        // tested before the device draws into it.
        if (image->isNull())
            throw Exception(QStringLiteral("Obrázek %1 se nevejde do paměti.").arg(FileName));
        device->SetBitmap(image.get());
        device->Page()->SetColor(pageColor);
        if (screen && screen->Projection())
            device->Projection()->SetVirtualScale(screen->Projection()->VirtualScale());
        device->Reset();
        TPageProjection* p = device->Projection();
        p->ChangeProjectionByRect(rect, device->Page());
        // The origin and pixel size are measured from the fitted projection, not from rect, so the
        // world file describes what was really drawn.
        originX = p->GetModelX(0);
        originY = p->GetModelY(0);
        pixelWidth = (p->GetModelX(BMWidth) - originX) / BMWidth;
        // Model Y falls from the top row down, hence origin minus bottom to get a positive height:
        // 250 down to 200 over 100 rows gives 0.5.
        pixelHeight = (originY - p->GetModelY(BMHeight)) / BMHeight;
        renderer->SetDevice(device.get());
        renderer->DoIt();
        device->Close();
        drawn = true;
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
    renderer->SetDevice(screen);
    // The device draws into the image through a pointer, so it lets go of its canvas and is
    // destroyed before the image is read; the image must outlive it.
    device->ReleaseCanvas();
    device.reset();
    if (drawn) {
        const QString format = BMFormat.toLower();
        QImage picture = *image;
        // BMP is the fallback: a format other than "jpg" or "png", in upper or lower case, is
        // saved as BMP whatever the file name's extension.
        const char* kind = "BMP";
        // Qt takes -1 as its default quality. A CompressionQuality of 0 or less keeps it, and
        // values over 100 are cut to 100.
        int quality = -1;
        if (format == QLatin1String("jpg")) {
            kind = "JPG";
            if (CompressionQuality > 0) quality = std::min(CompressionQuality, 100);
            picture = picture.convertToFormat(QImage::Format_RGB888);
        } else if (format == QLatin1String("png")) {
            kind = "PNG";
            // The page colour is transparent.
            picture = picture.convertToFormat(QImage::Format_ARGB32);
            // The converted pixels are opaque, so the page colour needs the alpha 0xFF to match.
            // White 0xFFFFFFFF becomes 0x00FFFFFF; anything drawn in exactly the page colour turns
            // transparent too.
            const QRgb page = ColorToQColor(pageColor).rgb() | 0xFF000000u;
            for (int y = 0; y < picture.height(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
                for (int x = 0; x < picture.width(); ++x)
                    if (row[x] == page) row[x] = page & 0x00FFFFFFu;
            }
        }
        dx::paths::TSaveFile file(FileName);
        QString error;
        // The steps stop at the first failure, and commit comes last, so a picture that could not
        // be written is cancelled and not committed. The world file follows only after a
        // successful commit.
        if (!file.open(QIODevice::WriteOnly))
            error = file.errorString();
        else if (!picture.save(&file, kind, quality))
            error = QStringLiteral("obrázek nelze zapsat");
        else if (!file.commit())
            error = file.errorString();
        if (!error.isEmpty()) {
            file.cancelWriting();
            Report(QStringLiteral("Obrázek %1 nelze uložit: %2").arg(FileName, error));
        } else if (!dx::raster::WriteWorldFile(
                       FileName, {originX, originY, pixelWidth, pixelHeight}, &error)) {
            Report(error);
        }
    }
    renderer->SetPrinting(false);
    EndProgress();
}
