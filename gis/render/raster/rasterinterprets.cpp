/*
 * Draws georeferenced rasters and picture files onto a canvas device. Reset works out the model
 * rectangle in view, and Process hands each raster to Draw, which finds the device pixels the
 * raster covers and plans strips that fit the memory budget. One bitmap serves all the strips of a
 * raster: DrawStrip or, in a turned view, DrawTurnedStrip fills it by sampling the raster file,
 * then DrawRuns paints bilevel data as lines and Transfer copies colour. Reset has to come before
 * Process, since Draw tests rasters against the rectangle it keeps. Failures of a raster or a
 * strip are posted to the protocol and the drawing goes on, while EBreakInterpret passes through.
 * Picture files take a shorter path: they are read whole and drawn in one call.
 */
#include "gis/render/raster/rasterinterprets.h"

#include "core/model/registry.h"
#include "core/tools/models.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/engine/options.h"
#include "gis/raster/raster.h"
#include "gis/render/devices/device.h"
#include "gis/render/devices/printdevice.h"
#include "gis/render/devices/tiledevice.h"
#include "gis/render/registration.h"
#include "platform/paths/paths.h"
#include "platform/raster/rasterfile.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {
const char* const kUnit = "i_RASTER";

constexpr int tm_StatusText = 47;
// A strip is never wider or higher than this many device pixels (a guard
// against a projection that would make one endless).
constexpr qint32 kMaxSide = 1 << 20;
// Pixels of a strip handed to a device in one copy.
constexpr int kTransferPixels = 65536;

bool Meets(const TDoubleRect& a, const TDoubleRect& b)
{
    // Rectangles that only touch along an edge or at a corner count as meeting, so a caller may
    // still end up with an area of no width or height.
    return a.MaxX >= b.MinX && a.MinX <= b.MaxX && a.MaxY >= b.MinY && a.MinY <= b.MaxY;
}

QString Number(double v) { return QString::number(v, 'f', 3); }

// How model coordinates become the raster's pixel coordinates:
// column = (x - ox) * sx, row = (oy - y) * sy.
struct TRasterMapping {
    // sx and sy are raster pixels per model unit. With ox = 100, oy = 200 and both scales 2, the
    // model point (101, 199) falls on column 2, row 2; rows grow downwards while y grows upwards.
    double ox = 0, oy = 0, sx = 1, sy = 1;
};

// A georeferenced raster by its georeference; any other by its rectangle,
// which its pixels fill.
TRasterMapping MappingOf(TRaster* raster)
{
    TRasterMapping m;
    if (raster->GeoRaster()) {
        m.ox = raster->OriginX();
        m.oy = raster->OriginY();
        m.sx = 1 / raster->HorizRes();
        m.sy = 1 / raster->VertRes();
    } else {
        const TDoubleRect& r = raster->DoubleRect();
        m.ox = r.MinX;
        m.oy = r.MaxY;
        m.sx = raster->PixelWidth() / (r.MaxX - r.MinX);
        m.sy = raster->PixelHeight() / (r.MaxY - r.MinY);
    }
    return m;
}

// Copies what the device shows under the strip's pixels from (left, top)
// of the device's bitmap into the strip's columns c0..c1 and rows r0..r1,
// so that transparent pixels of the raster keep it.
void CopyBackground(
    const QImage& from, qint32 left, qint32 top, QImage& strip, int c0, int c1, int r0, int r1)
{
    for (int r = r0; r <= r1; ++r) {
        const int y = top + r;
        uchar* out = strip.scanLine(r);
        if (y < 0 || y >= from.height()) continue;
        // Only the columns that exist in both bitmaps are copied: with left = -10 the copy starts
        // at column 10, and with left = 30 on a bitmap 100 wide it ends at column 69. This keeps
        // left + c inside the row for the reads below.
        const int a = std::max(c0, -left), b = std::min(c1, from.width() - 1 - left);
        if (a > b) continue;
        switch (from.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied: {
            const auto* in = reinterpret_cast<const QRgb*>(from.constScanLine(y)) + left;
            for (int c = a; c <= b; ++c) {
                out[3 * c] = uchar(qRed(in[c]));
                out[3 * c + 1] = uchar(qGreen(in[c]));
                out[3 * c + 2] = uchar(qBlue(in[c]));
            }
            break;
        }
        case QImage::Format_RGB888:
            std::memcpy(out + 3 * a, from.constScanLine(y) + 3 * (left + a), size_t(3 * (b - a + 1)));
            break;
        default: {
            // Any other format is converted by Qt, one row at a time, so that the extra memory
            // stays at a single row.
            const QImage row = from.copy(left + a, y, b - a + 1, 1).convertToFormat(QImage::Format_RGB888);
            std::memcpy(out + 3 * a, row.constScanLine(0), size_t(3 * (b - a + 1)));
        }
        }
    }
}

// A part of an image without a copy of its pixels.
QImage View(const QImage& image, int c, int r, int w, int h)
{
    // The returned image borrows the memory of the source, which must outlive it and stay
    // unchanged in size. The offset is counted in whole bytes a pixel, so formats of less than 8
    // bits a pixel do not fit here.
    const int bytes = image.depth() / 8;
    return QImage(image.constBits() + qsizetype(r) * image.bytesPerLine() + qsizetype(c) * bytes, w, h,
        image.bytesPerLine(), image.format());
}
}  // namespace

qint64 RasterMemoryBudget(qint64 configured, qint64 available, bool& critical)
{
    // A configured value of 0 selects the default, and the available memory caps either. Below the
    // minimum the result is 0 with critical set; PlanStrips takes 0 as no limit, so then only
    // failed allocations make the strips smaller.
    qint64 budget = configured != 0 ? configured : kDefaultRasterBudget;
    if (available < budget) budget = available;
    critical = budget < kMinimumRasterBudget;
    return critical ? 0 : budget;
}

// Halves the strip until it fits the budget, then until allocate succeeds. With 3000 bytes a row,
// 1000 rows and a budget of 1000000, the rows go 1000, 500, 250 and the plan is 4 strips of 250.
TStripPlan PlanStrips(
    qint64 bytesPerRow, int height, qint64 budget, const std::function<bool(int rows)>& allocate)
{
    TStripPlan plan {1, height};
    if (height <= 0) return {};
    while (budget > 0 && bytesPerRow * plan.rows > budget && plan.rows > 1) {
        plan.strips *= 2;
        // Rounding up keeps strips times rows at no less than the height. Height 5 halved down to
        // single rows goes 3, 2, 1 with 8 strips; the surplus strips are taken off at the end,
        // leaving 5.
        plan.rows = plan.rows / 2 + plan.rows % 2;
    }
    // The last call to allocate is the one that succeeded with the final row count, so a bitmap
    // made in the callback matches the plan. The later trimming changes the number of strips but
    // not their rows.
    while (!allocate(plan.rows)) {
        // Not even a single row could be allocated: the empty plan tells the caller to give up.
        if (plan.rows <= 1) return {};
        plan.strips *= 2;
        plan.rows = plan.rows / 2 + plan.rows % 2;
    }
    while (plan.strips > 1 && qint64(plan.strips - 1) * plan.rows >= height) --plan.strips;
    return plan;
}

// ---------------------------------------------------------------- TRasterInterpret

KAVRA_IMPLEMENT(TRasterInterpret, kUnit)

void TRasterInterpret::DescribeClass(TClassBuilder<TRasterInterpret>& b)
{
    b.writeOnly("Protocol", &TRasterInterpret::SetProtocol).never();
}

// Setting the property stores nothing; the text goes straight out as a protocol message.
void TRasterInterpret::SetProtocol(const QString& text) { PostTextMsg(tm_AddToProtocol, text); }

bool TRasterInterpret::IsItsClass(TElement* element) { return ElementAs<TRaster>(element) != nullptr; }

bool TRasterInterpret::QProcessBefore(TElement* element) { return ElementAs<TRaster>(element) != nullptr; }

void TRasterInterpret::Reset(TDevice* device)
{
    TInterpret::Reset(device);
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!projection) return;
    const TDoubleRect view = projection->CLipModelView();
    // In an unturned view this rectangle is the final one. Without a projection the method has
    // already returned and the former rectangle stays.
    m_rect = view;
    if (projection->Angle() == 0) return;
    const TDoubleCoord corners[]
        = {{view.MinX, view.MinY}, {view.MinX, view.MaxY}, {view.MaxX, view.MinY}, {view.MaxX, view.MaxY}};
    // The corners of a turned view reach beyond the unturned rectangle, so each is turned into
    // model coordinates and included. The loop works on copies because TransformOut changes its
    // arguments in place.
    for (TDoubleCoord c : corners) {
        device->TransformOut(c.X, c.Y);
        Include(m_rect, c);
    }
}

qint64 TRasterInterpret::MemoryBudget(bool bilevel)
{
    // Bilevel and colour rasters have limits of their own, looked up on the RASTER element of the
    // system register, either as an entry of a string list or as a property. When the register,
    // the element or the property is missing, the value stays 0 and the default applies.
    const QString key = bilevel ? QStringLiteral("MEMORY_BW") : QStringLiteral("MEMORY_C");
    qint64 configured = 0;
    try {
        if (TWorld* world = World())
            if (TSystemRegister* reg = world->SystemRegister())
                if (TElement* raster = reg->FindElementName(QStringLiteral("RASTER"))) {
                    if (auto* list = dynamic_cast<TStringListElement*>(raster))
                        configured = list->GetIntegerByName(key);
                    else if (raster->HasPropertyByName(key))
                        configured = raster->GetPropertyLongIntByName(key);
                }
    } catch (const std::exception&) {
        // A setting that cannot be read counts as not configured and does not stop the drawing.
        configured = 0;
    }
    TMemoryElement memory;
    bool critical = false;
    const qint64 budget = RasterMemoryBudget(configured, memory.AvailMemory(), critical);
    if (critical)
        PostTextMsg(tm_AddToProtocol,
            QStringLiteral("... Zoufale kritický stav paměti ... uvolněte místo na swapovacím disku!"));
    return budget;
}

void TRasterInterpret::Process(TElement* element)
{
    auto* raster = ElementAs<TRaster>(element);
    auto* device = dynamic_cast<TCanvasDevice*>(Device());
    if (!raster || !device || !device->Projection()) return;
    try {
        Draw(raster, device);
    } catch (const EBreakInterpret&) {
        // The break has to leave this method, or it would be reported as the error of one raster
        // and the next raster would be drawn.
        throw;
    } catch (const std::exception& e) {
        // One raster that cannot be drawn does not stop the drawing.
        PostTextMsg(tm_AddToProtocol, raster->DisplayName() + QStringLiteral(": ") + ExceptionText(e));
    }
}

// One raster's drawing: the device area it covers, its strip bitmap and
// how the device's pixels map onto the raster's.
struct TRasterInterpret::TJob {
    // The pointers are borrowed for the duration of one Draw call; the strip bitmap belongs to a
    // local pointer there.
    TRaster* raster = nullptr;
    TCanvasDevice* device = nullptr;
    TPageProjection* p = nullptr;
    dx::raster::RasterFile* file = nullptr;
    // The covered area in device pixels: upper-left corner, width and height. The strips divide h,
    // and each spans the whole of w.
    qint32 x0 = 0, y0 = 0, w = 0, h = 0;
    bool bilevel = false;
    bool turned = false;
    // The level of a bilevel strip that DrawRuns leaves unpainted: 255, or 0 for an inverted
    // raster.
    unsigned char background = 255;
    QImage* strip = nullptr;
    TRasterMapping m;
    // The raster's pixel coordinates of the centre of device pixel
    // (x0 + c, y0 + j) in a turned view: origin + c * alongRow + j *
    // alongColumn.
    TDoubleCoord origin, alongRow, alongColumn;
};

void TRasterInterpret::Draw(TRaster* raster, TCanvasDevice* device)
{
    TPageProjection* p = device->Projection();
    const TDoubleRect& view = m_rect;
    // Only the rasters in view keep their files open.
    if (!Meets(raster->DoubleRect(), view)) {
        raster->SetActive(false);
        return;
    }
    // Without the engine's raster support nothing is opened or told.
    if (!RasterSupport()) return;
    raster->SetActive(true);
    // The error is asked for only after SetActive, so that it tells how the activation went.
    if (raster->Error() >= 1) {
        PostTextMsg(tm_AddToProtocol,
            QStringLiteral("Raster") + raster->GetName() + QStringLiteral(" : ") + raster->ErrorText());
        if (!raster->ErrorDetail().isEmpty()) PostTextMsg(tm_AddToProtocol, raster->ErrorDetail());
        return;
    }
    TJob job;
    job.raster = raster;
    job.device = device;
    job.p = p;
    job.file = raster->File();
    if (!job.file) return;
    // The rectangle is read again and tested again, so that the area below rests on the values the
    // raster has once it is active.
    const TDoubleRect r = raster->DoubleRect();
    if (!Meets(r, view)) return;
    job.turned = p->Angle() != 0;
    if (!job.turned) {
        // The area on the device: from the pixel of the upper-left corner
        // of the raster's part in view as many pixels as reach its right
        // and bottom edges.
        const TDoubleRect area {std::max(r.MinX, view.MinX), std::max(r.MinY, view.MinY),
            std::min(r.MaxX, view.MaxX), std::min(r.MaxY, view.MaxY)};
        // These lengths are a first estimate. The loops below widen the area pixel by pixel until
        // its right and bottom edges reach those of the visible part, with kMaxSide as the stop.
        job.w = p->GetPageLengthHoriz1(area.MaxX - area.MinX);
        job.h = p->GetPageLengthVert1(area.MaxY - area.MinY);
        if (job.w <= 0 || job.h <= 0) return;
        job.x0 = p->GetPageX(area.MinX);
        // Device rows grow downwards, so the top row comes from the largest y.
        job.y0 = p->GetPageY(area.MaxY);
        while (job.w < kMaxSide && p->GetModelX(double(job.x0) + job.w) < area.MaxX) ++job.w;
        while (job.h < kMaxSide && p->GetModelY(double(job.y0) + job.h) > area.MinY) ++job.h;
    } else {
        // A turned view: the device pixels around the turned raster, as
        // far as they lie on the page.
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (TDoubleCoord c :
            {r.Min(), r.Max(), TDoubleCoord {r.MinX, r.MaxY}, TDoubleCoord {r.MaxX, r.MinY}}) {
            // TransformIn brings a model corner into the turned view; dividing by the model size
            // of a pixel then gives page pixels, kept as fractions until the rounding below.
            device->TransformIn(c.X, c.Y);
            const double px = (c.X - p->AddX()) / p->MultX(), py = (p->AddY() - c.Y) / p->MultY();
            minX = std::min(minX, px), maxX = std::max(maxX, px);
            minY = std::min(minY, py), maxY = std::max(maxY, py);
        }
        const T_Page* page = device->Page();
        // One infinite bound is enough to make the sum infinite or NaN, so a single test covers
        // all four.
        if (!page || !std::isfinite(minX + minY + maxX + maxY)) return;
        const TRect clip = page->Clipping() ? page->ClipRegion() : page->Rect();
        // Rounding outwards keeps the pixels that the raster covers only in part, and the clip
        // keeps the bitmap no larger than the visible page.
        const double left = std::max<double>(std::floor(minX), clip.Left);
        const double right = std::min<double>(std::ceil(maxX), clip.Right);
        const double upper = std::max<double>(std::floor(minY), clip.Top);
        const double lower = std::min<double>(std::ceil(maxY), clip.Bottom);
        if (right <= left || lower <= upper || right - left > kMaxSide || lower - upper > kMaxSide) return;
        job.x0 = qint32(left);
        job.y0 = qint32(upper);
        job.w = qint32(right - left);
        job.h = qint32(lower - upper);
    }
    // Device pixel centres in the raster's pixels.
    const TRasterMapping m = MappingOf(raster);
    job.m = m;
    // Goes from page pixel to model, out of the view's turn, and then to raster pixel, the reverse
    // of the way the corners took above.
    auto rasterPoint = [&](double px, double py) {
        double x = p->GetModelX(px), y = p->GetModelY(py);
        device->TransformOut(x, y);
        return TDoubleCoord {(x - m.ox) * m.sx, (m.oy - y) * m.sy};
    };
    // The mapping is linear, so one centre and the steps to its right and lower neighbours
    // describe every pixel of the area. DrawTurnedStrip works from these three; DrawStrip sets up
    // its own grid.
    job.origin = rasterPoint(job.x0 + 0.5, job.y0 + 0.5);
    const TDoubleCoord right = rasterPoint(job.x0 + 1.5, job.y0 + 0.5);
    const TDoubleCoord below = rasterPoint(job.x0 + 0.5, job.y0 + 1.5);
    job.alongRow = {right.X - job.origin.X, right.Y - job.origin.Y};
    job.alongColumn = {below.X - job.origin.X, below.Y - job.origin.Y};

    // The strip bitmap's rows are a multiple of 8 pixels long.
    const qint32 wb = (job.w + 7) / 8 * 8;
    job.bilevel = raster->RasTyp() == TRaster::rtBilevel;
    job.background = raster->Invert() ? 0 : 255;
    // Colour in a turned view carries whether each pixel is the raster's.
    const QImage::Format format = job.bilevel ? QImage::Format_Grayscale8
        : job.turned                          ? QImage::Format_ARGB32
                                              : QImage::Format_RGB888;
    // An area 13 pixels wide has rows of 16, which take 16 bytes bilevel, 48 in colour and 64 in
    // colour in a turned view. The count is 64-bit because PlanStrips multiplies it by the rows,
    // which may exceed 32 bits.
    const qint64 bytesPerRow = job.bilevel ? wb : (job.turned ? 4 : 3) * qint64(wb);
    const qint64 budget = MemoryBudget(job.bilevel);
    std::unique_ptr<QImage> strip;
    // QImage reports a failed allocation as a null image, which is turned into false here so that
    // PlanStrips tries fewer rows.
    const TStripPlan plan = PlanStrips(bytesPerRow, job.h, budget, [&](int rows) {
        strip = std::make_unique<QImage>(wb, rows, format);
        if (!strip->isNull()) return true;
        strip.reset();
        return false;
    });
    const QString name = raster->DisplayName();
    if (plan.strips <= 0 || !strip) {
        PostTextMsg(tm_AddToProtocol, name + QStringLiteral(": na rastr nezbývá paměť"));
        return;
    }
    job.strip = strip.get();
    PostTextMsg(tm_StatusText, name + QStringLiteral(" Počet dlaždic ") + QString::number(plan.strips));
    ProcessPendingMessages();

    qint32 top = job.y0;
    int done = 0;
    for (int i = 1; i <= plan.strips && done < job.h; ++i) {
        // The last strip may be shorter: 5 rows in strips of 3 are drawn as 3 and 2. The bitmap
        // keeps its full height, so the drawing methods go by rows and not by the bitmap.
        const int rows = std::min(plan.rows, job.h - done);
        PostTextMsg(tm_StatusText,
            name + QStringLiteral(" interpretace ") + QString::number(i) + QStringLiteral(". dlaždice z ")
                + QString::number(plan.strips));
        if (rows > 1) {
            try {
                if (job.turned)
                    DrawTurnedStrip(job, top, rows);
                else
                    DrawStrip(job, top, rows);
            } catch (const EBreakInterpret&) {
                throw;
            } catch (const std::exception& e) {
                // A strip that fails is reported with its position and size in model units, and
                // the loop goes on with the next one.
                PostTextMsg(tm_AddToProtocol, ExceptionText(e));
                PostTextMsg(
                    tm_AddToProtocol, name + QStringLiteral("... Chyba v transformaci nebo kde !!!!!!!"));
                PostTextMsg(tm_AddToProtocol, QStringLiteral("   Minx: ") + Number(p->GetModelX(job.x0)));
                PostTextMsg(
                    tm_AddToProtocol, QStringLiteral("   Miny: ") + Number(p->GetModelY(double(top) + rows)));
                PostTextMsg(tm_AddToProtocol, QStringLiteral("   H   : ") + Number(rows * p->MultY()));
                PostTextMsg(tm_AddToProtocol, QStringLiteral("   W   : ") + Number(wb * p->MultX()));
                PostTextMsg(tm_AddToProtocol, QStringLiteral("   x   : ") + QString::number(wb));
                PostTextMsg(tm_AddToProtocol, QStringLiteral("   y   : ") + QString::number(rows));
            }
        }
        top += rows;
        done += rows;
        ProcessPendingMessages();
    }
    // The bitmap is released before the closing message; job.strip points to nothing valid from
    // here on.
    strip.reset();
    PostTextMsg(tm_StatusText, name + QStringLiteral(" Interpretace skončena "));
}

// Paints each unbroken run of pixels in a row as one horizontal line in the raster's colour, far
// fewer calls than pixel by pixel. Background pixels are skipped, so what lies below them stays.
// Any level other than the background counts as ink.
void TRasterInterpret::DrawRuns(TJob& job, qint32 top, int c0, int c1, int r0, int r1)
{
    QPen pen(ColorToQColor(job.raster->Color()));
    // In Qt a pen of width 0 is one device pixel wide whatever the scale, which matches one row of
    // the strip.
    pen.setWidth(0);
    job.device->SetPen(pen);
    for (int j = r0; j <= r1; ++j) {
        const uchar* row = job.strip->constScanLine(j);
        for (int c = c0; c <= c1;) {
            if (row[c] == job.background) {
                ++c;
                continue;
            }
            // e becomes the last column of the run. A run over columns 3 to 5 is drawn from x0 + 3
            // to x0 + 6, and the scan resumes at column 6.
            int e = c;
            while (e + 1 <= c1 && row[e + 1] != job.background) ++e;
            job.device->MoveToDevice(job.x0 + c, top + j);
            job.device->LineToDevice(job.x0 + e + 1, top + j);
            c = e + 1;
        }
        if ((j - r0) % 100 == 99) ProcessPendingMessages();
    }
}

void TRasterInterpret::Transfer(TJob& job, const QImage& part, qint32 x, qint32 y)
{
    if (dynamic_cast<TPrintDevice*>(job.device)) {
        // One image a strip on paper.
        job.device->StretchDrawDevice(x, y, part.width(), part.height(), QRect(), part);
        return;
    }
    // The painter converts what it copies into the device's own format
    // first: a few rows at a time, so that the copy stays small beside the
    // strip.
    const int rows = std::max(1, int(kTransferPixels / std::max(1, part.width())));
    // A part 1000 pixels wide goes over in bands of 65 rows; one wider than kTransferPixels goes
    // row by row. View hands over each band without copying it.
    for (int j = 0; j < part.height(); j += rows)
        job.device->DrawDevice(x, y + j, View(part, 0, j, part.width(), std::min(rows, part.height() - j)));
}

void TRasterInterpret::DrawStrip(TJob& job, qint32 top, int rows)
{
    // Device pixel (x0 + c, top + j) shows the raster pixel under its
    // centre.
    const dx::raster::RasterInfo& info = job.file->Info();
    dx::raster::SampleGrid grid;
    grid.x0 = (job.p->GetModelX(job.x0) - job.m.ox) * job.m.sx;
    // The step in raster pixels per device pixel: at 0.5 model units a device pixel and 4 raster
    // pixels a unit it is 2, so every second raster pixel is sampled.
    grid.dx = job.p->MultX() * job.m.sx;
    grid.y0 = (job.m.oy - job.p->GetModelY(top)) * job.m.sy;
    grid.dy = job.p->MultY() * job.m.sy;
    grid.cols = job.w;
    grid.rows = rows;
    // The spans become the first and last strip columns and rows whose samples fall inside the
    // raster; they start out empty. If either direction has none, the strip has nothing to show.
    int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    if (!dx::raster::CoveredSpan(grid.x0, grid.dx, grid.cols, info.width, c0, c1)
        || !dx::raster::CoveredSpan(grid.y0, grid.dy, grid.rows, info.height, r0, r1))
        return;
    QImage& strip = *job.strip;
    QString error;
    if (job.bilevel) {
        // The bitmap still holds the previous strip outside the covered span, which does no harm
        // because DrawRuns is limited to that span. A failed read is thrown on to Draw, which
        // reports it and continues.
        if (!job.file->ReadLevels(grid, strip.bits(), strip.bytesPerLine(), &error)) throw Exception(error);
        DrawRuns(job, top, c0, c1, r0, r1);
        return;
    }
    if (info.masked) {
        // Transparent pixels keep what is drawn below (white paper where
        // it cannot be seen).
        auto* bitmapDevice = dynamic_cast<TBitmapDevice*>(job.device);
        // The background has to be in the strip before ReadRgb runs, as the RGB strip has no alpha
        // with which to blend afterwards. Only a bitmap device lets its pixels be read back.
        if (bitmapDevice && bitmapDevice->Bitmap())
            CopyBackground(*bitmapDevice->Bitmap(), job.x0, top, strip, c0, c1, r0, r1);
        else
            strip.fill(Qt::white);
    }
    if (!job.file->ReadRgb(grid, strip.bits(), strip.bytesPerLine(), &error)) throw Exception(error);
    // Only the covered part is copied, shifted by its offset in the strip: with c0 = 3 it lands at
    // x0 + 3.
    Transfer(job, View(strip, c0, r0, c1 - c0 + 1, r1 - r0 + 1), job.x0 + c0, top + r0);
}

void TRasterInterpret::DrawTurnedStrip(TJob& job, qint32 top, int rows)
{
    // Pieces of the strip are read each from the raster's window around
    // it: at the raster's own pixels where the raster is magnified, else
    // about one sample a device pixel, and each device pixel takes the
    // sample under its centre.
    constexpr int kPiece = 256;
    const dx::raster::RasterInfo& info = job.file->Info();
    QImage& strip = *job.strip;
    // The bitmap is reused between strips, so it is cleared first. Pixels outside the turned
    // raster then stay background, which DrawRuns skips, or fully transparent.
    strip.fill(
        job.bilevel ? QColor(job.background, job.background, job.background) : QColor(Qt::transparent));
    // The sampling step in raster pixels, taken from the finer of the two directions. A device
    // step of (3, 4) has length 5 and gives 5; one of (0.3, 0.4) has length 0.5 and is raised to
    // 1, since reading between raster pixels would add nothing.
    const double step = std::max(1.0,
        std::min(
            std::hypot(job.alongRow.X, job.alongRow.Y), std::hypot(job.alongColumn.X, job.alongColumn.Y)));
    std::vector<unsigned char> samples;
    QString error;
    bool any = false;
    for (int pr = 0; pr < rows; pr += kPiece)
        for (int pc = 0; pc < job.w; pc += kPiece) {
            const int pw = std::min(kPiece, job.w - pc), ph = std::min(kPiece, rows - pr);
            // The origin belongs to the first row of the whole area, so the piece's row in the
            // strip is counted from there: a strip starting 512 rows down and pr = 256 give j0 =
            // 768.
            const int j0 = top - job.y0 + pr;
            auto at = [&](double c, double j) {
                return TDoubleCoord {job.origin.X + c * job.alongRow.X + j * job.alongColumn.X,
                    job.origin.Y + c * job.alongRow.Y + j * job.alongColumn.Y};
            };
            double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
            // at() yields pixel centres, so half a pixel is added on every side to take in the
            // whole piece: columns 0 to 255 span -0.5 to 255.5.
            for (TDoubleCoord q : {at(pc - 0.5, j0 - 0.5), at(pc + pw - 0.5, j0 - 0.5),
                     at(pc - 0.5, j0 + ph - 0.5), at(pc + pw - 0.5, j0 + ph - 0.5)}) {
                minX = std::min(minX, q.X), maxX = std::max(maxX, q.X);
                minY = std::min(minY, q.Y), maxY = std::max(maxY, q.Y);
            }
            minX = std::max(0.0, minX), minY = std::max(0.0, minY);
            maxX = std::min<double>(info.width, maxX), maxY = std::min<double>(info.height, maxY);
            // The piece lies wholly beside the raster and keeps its cleared pixels.
            if (maxX <= minX || maxY <= minY) continue;
            // Starting on a whole pixel makes each sample stand for exactly one raster pixel: 12.7
            // becomes 12, and a point at 14.6 then takes sample 2, which is column 14.
            if (step == 1) minX = std::floor(minX), minY = std::floor(minY);
            // One extra column and row cover the far edge: from 10 to 20.5 at step 1 gives 11 + 1
            // = 12 columns. The extra ones may lie beyond the raster, which the spans below allow
            // for.
            dx::raster::SampleGrid grid {minX, minY, step, step, int(std::ceil((maxX - minX) / step)) + 1,
                int(std::ceil((maxY - minY) / step)) + 1};
            const int bytes = job.bilevel ? 1 : 4;
            // The buffer is shared by the pieces, so it is reset to background or transparent
            // before each read.
            samples.assign(
                size_t(qsizetype(grid.cols) * grid.rows * bytes), job.bilevel ? job.background : 0);
            const bool read = job.bilevel
                ? job.file->ReadLevels(grid, samples.data(), qsizetype(grid.cols), &error)
                : job.file->ReadRgba(grid, samples.data(), qsizetype(grid.cols) * 4, &error);
            if (!read) throw Exception(error);
            any = true;
            // Cells whose sample fell outside the raster hold nothing: a
            // device pixel inside takes the nearest cell that has one.
            int i0 = 0, i1 = -1, k0 = 0, k1 = -1;
            if (!dx::raster::CoveredSpan(grid.x0, grid.dx, grid.cols, info.width, i0, i1)
                || !dx::raster::CoveredSpan(grid.y0, grid.dy, grid.rows, info.height, k0, k1))
                continue;
            for (int j = 0; j < ph; ++j) {
                uchar* out = strip.scanLine(pr + j);
                for (int c = 0; c < pw; ++c) {
                    const TDoubleCoord q = at(pc + c, j0 + j);
                    // Written as a negated condition so that a NaN coordinate is left out as well.
                    if (!(q.X >= 0 && q.X < info.width && q.Y >= 0 && q.Y < info.height)) continue;
                    // With the grid starting at 12 and a step of 5, a point at 37 takes sample 5.
                    // The clamp moves a point near the edge to the nearest sample that was really
                    // read.
                    const int i = std::clamp(int((q.X - grid.x0) / step), i0, i1);
                    const int k = std::clamp(int((q.Y - grid.y0) / step), k0, k1);
                    const size_t at = (size_t(k) * grid.cols + i) * bytes;
                    if (job.bilevel) {
                        out[pc + c] = samples[at];
                    } else {
                        reinterpret_cast<QRgb*>(out)[pc + c]
                            = qRgba(samples[at], samples[at + 1], samples[at + 2], samples[at + 3]);
                    }
                }
            }
        }
    // No piece touched the raster, so the cleared strip need not be sent to the device.
    if (!any) return;
    if (job.bilevel)
        DrawRuns(job, top, 0, job.w - 1, 0, rows - 1);
    else
        Transfer(job, View(strip, 0, 0, job.w, rows), job.x0, top);
}

// ---------------------------------------------------------------- TFileInterpret

KAVRA_IMPLEMENT(TFileInterpret, kUnit)

// ---------------------------------------------------------------- TBMPFileInterpret

KAVRA_IMPLEMENT(TBMPFileInterpret, kUnit)

bool TBMPFileInterpret::IsItsClass(TElement* element)
{
    // The class has to match exactly: descendants of these two are not taken here, unlike in
    // TRasterInterpret, which accepts whatever ElementAs does.
    return element
        && (&element->ClassType() == &TGraphicFileElement::StaticClass()
            || &element->ClassType() == &TBMPFileElement::StaticClass());
}

bool TBMPFileInterpret::QProcessBefore(TElement* element) { return IsItsClass(element); }

void TBMPFileInterpret::Process(TElement* element)
{
    auto* picture = ElementAs<TGraphicFileElement>(element);
    auto* device = dynamic_cast<TCanvasDevice*>(Device());
    // ElementAs alone would let descendants through, so the exact class is checked again for
    // callers that skipped QProcessBefore.
    if (!picture || !device || !device->Projection() || !IsItsClass(element)) return;
    try {
        const QString name = picture->FileName();
        const QString path = name.isEmpty() ? QString() : dx::paths::resolve(name);
        // An empty name is not resolved at all, and a directory is refused like a missing file.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            PostTextMsg(tm_AddToProtocol, QStringLiteral("Soubor nenalezen: ") + name);
            return;
        }
        QImageReader reader(path);
        QImage image = reader.read();
        if (image.isNull()) {
            PostTextMsg(tm_AddToProtocol,
                QStringLiteral("Obrázek %1 nelze přečíst: %2").arg(name, reader.errorString()));
            return;
        }
        const TDoubleRect& r = picture->DoubleRect();
        // A rectangle with a real extent is filled by the stretched image. One with no width or no
        // height serves only as the position of the upper-left corner.
        if (r.MaxX > r.MinX && r.MaxY > r.MinY)
            device->StretchDraw(r.MinX, r.MaxY, r.MaxX - r.MinX, r.MaxY - r.MinY, QRect(), image);
        else
            device->Draw(r.MinX, r.MaxY, image);
    } catch (const std::exception&) {
        // One picture that cannot be drawn does not stop the drawing.
    }
}

void RegisterRasterRendererClasses()
{
    // Later calls return at once, so several modules may each ask for the registration.
    static bool done = false;
    if (done) return;
    done = true;
    // The classes that these renderers build on and draw are registered ahead of them.
    RegisterRenderClasses();
    RegisterRasterClasses();
    RegisterKavraClass<TRasterInterpret>();
    RegisterKavraClass<TFileInterpret>();
    RegisterKavraClass<TBMPFileInterpret>();
}
