/*
 * Draws a map server's layer on the current device. Process clears the layer's Error and takes one
 * of two ways: a WMS layer is drawn by cutting the visible page into pieces and asking for an
 * image of each, a WMTS layer by choosing the matrix that suits the page scale and walking those
 * of its tiles that meet the view. Both ways fetch through FetchWebAnswer and decode through
 * WebAnswerPicture, but only tiles are kept in a cache on disk. A piece or tile that fails leaves
 * a gap and a code in Error while the rest is still drawn. Between requests both let pending
 * messages run and ask BreakWork whether to stop.
 */
#include "gis/render/tiles/wmsinterpret.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/engine/options.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"
#include "gis/render/devices/printdevice.h"
#include "gis/render/tiles/tiles.h"
#include "gis/render/tiles/wms.h"
#include "platform/net/net.h"
#include "platform/paths/rootpaths.h"
#include "platform/paths/savefile.h"
#include "platform/ui/userinteraction.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {
const char* const kUnit = "WMSLayerInterpret";

// Engine messages the renderer posts to the main tool.
constexpr int tm_ShowText = 47;
constexpr int tm_RunScriptFile = 112;
constexpr int tm_SetParam = 119;

// Used for a layer whose MaxWidth or MaxHeight is below 1.
constexpr qint32 kDefaultPieceSize = 1000;
// Metres per pixel at scale 1, the 0.28 mm pixel the WMTS standard reckons with. A scale
// denominator times this is the ground size of a pixel: 28571.43 gives 8 m, so a tile of 256
// pixels is 2048 m wide.
constexpr double kWmtsPixel = 0.00028;

// Null when there is no world yet or its main tool is of another class, so callers must test the
// result.
TOldMainTool* MainTool()
{
    TWorld* world = World();
    return world ? dynamic_cast<TOldMainTool*>(world->MainTool()) : nullptr;
}

// The wait cursor for as long as it lives.
class TWaitCursor {
public:
    // Tied to a scope because DrawWms has several early returns, and each of them must give the
    // cursor back. Copying is barred since a copy's destructor would end the wait too early.
    TWaitCursor() { dx::ui::ui().setWaitCursor(true); }
    ~TWaitCursor() { dx::ui::ui().setWaitCursor(false); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// An empty path stays empty; a slash added to it would turn it into the root of the file system.
QString WithSeparator(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return path;
}
}  // namespace

// ---------------------------------------------------------------- answers

qint64 PictureAnswerBytes(qint64 width, qint64 height)
{
    // Both sides are limited to 2^20 before they are multiplied, so the product stays within 2^40
    // and eight times it still fits 64 bits. A negative side counts as 0.
    const qint64 pixels = std::clamp<qint64>(width, 0, 1 << 20) * std::clamp<qint64>(height, 0, 1 << 20);
    // Eight bytes per pixel and 1 MiB on top: a tile of 256 x 256 may take 524288 + 1048576 =
    // 1572864 bytes. The 1 MiB leaves room for small pictures and for error texts.
    return std::clamp<qint64>(8 * pixels + (1 << 20), 1 << 20, kMaxWebAnswerBytes);
}

// A host program that has set the download event does the fetching itself; maxBytes and stop then
// have no effect, as they apply only to the request made here.
TWebAnswer FetchWebAnswer(const QString& url, qint64 maxBytes, const std::function<bool()>& stop)
{
    TWebAnswer answer;
    TOldMainTool* main = MainTool();
    if (main && main->On_DownloadURL_Event) {
        answer.viaHost = true;
        QBuffer buffer(&answer.body);
        buffer.open(QIODevice::WriteOnly);
        QString text;
        // The host writes straight into the answer's body. It reports no status or content type,
        // so those fields keep their defaults and viaHost tells readers not to judge by them.
        answer.answered = main->On_DownloadURL_Event(url, buffer, text);
        if (!answer.answered)
            answer.error = text.isEmpty() ? QStringLiteral("Stahování selhalo: ") + url : text;
        return answer;
    }
    dx::net::THttpRequest request;
    request.url = url;
    request.maxBytes = maxBytes;
    request.stop = stop;
    // A status below zero means that nothing was received. A 404 still counts as answered, so its
    // status can be shown to the user, whereas a 200 counts only when ok() confirms it.
    const dx::net::THttpReply reply = dx::net::Get(request);
    // A success that did not come whole (cut short, beyond its size, too
    // slow, stopped) is no answer either.
    answer.answered = reply.status >= 0 && (reply.ok() || reply.status < 200 || reply.status > 299);
    answer.status = reply.status;
    answer.statusText = reply.statusText;
    answer.contentType = reply.contentType;
    answer.body = reply.body;
    answer.error = reply.error;
    return answer;
}

// Every failure ends as a null image, so callers need a single test. Whether the server answered
// at all has to be read from the answer.
QImage WebAnswerPicture(const TWebAnswer& answer)
{
    if (!answer.answered) return QImage();
    if (!answer.viaHost) {
        if (answer.status < 200 || answer.status > 299) return QImage();
        // A server may send an error report with status 200, and its text/xml type gives it away
        // here. A missing type is let through, and the body then decides: fromData gives a null
        // image for what it cannot decode.
        const QByteArray type = answer.contentType.trimmed().toLower();
        if (!type.isEmpty() && !type.startsWith("image/")) return QImage();
    }
    return QImage::fromData(answer.body);
}

QString QueryValue(const QString& value)
{
    // Commas, colons and slashes stay readable, which keeps lists of layers and names such as
    // EPSG:5514 as they are. "image/png; mode=8bit" becomes "image/png%3B%20mode%3D8bit". The
    // encoded text is plain ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, ",:/"));
}

QString BoxNumber(double value)
{
    // The numbers of a box are separated by commas, so a decimal comma would split one number into
    // two.
    return FormatGeneralFloat(value).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString SafePathPart(const QString& name)
{
    QString part = MakeSafeName(name);
    // A name made only of dots would mean the directory itself or its parent, so ".." becomes
    // "__". An empty name becomes "_", because an empty part would drop a level from the path.
    if (part.isEmpty() || part.count(QLatin1Char('.')) == part.size())
        part.fill(QLatin1Char('_'), std::max<qsizetype>(part.size(), 1));
    return part;
}

// ---------------------------------------------------------------- requests

TWmsPieces SplitWmsArea(qint32 width, qint32 height, qint32 maxWidth, qint32 maxHeight)
{
    // With both limits at least 1, the halving below is sure to end.
    if (maxWidth < 1) maxWidth = kDefaultPieceSize;
    if (maxHeight < 1) maxHeight = kDefaultPieceSize;
    TWmsPieces p {width, height, 1, 1};
    // Halves the longer side, or the height when they are equal, until both limits hold. An area
    // of 2500 x 1200 with limits of 1000 goes to 1250 x 1200, 625 x 1200 and 625 x 600, in 4
    // columns and 2 rows. Halves are rounded up so that the pieces together never fall short of
    // the area; they may reach past it.
    while (p.width > maxWidth || p.height > maxHeight) {
        if (p.width > p.height) {
            p.width = p.width / 2 + p.width % 2;
            p.columns *= 2;
        } else {
            p.height = p.height / 2 + p.height % 2;
            p.rows *= 2;
        }
    }
    return p;
}

QString WmsGetMapUrl(const Tgis_WMSLayer& layer, const TDoubleRect& box, qint32 width, qint32 height)
{
    // Version 1.3.0 names the coordinate system crs, the older ones srs.
    bool newer = false;
    // The third character is the minor version: the 3 of "1.3.0" selects crs, the 1 of "1.1.1"
    // selects srs. A character that is no digit counts as 1, and a version shorter than three
    // characters is taken as an older one.
    if (layer.Version.size() >= 3) {
        const QChar third = layer.Version.at(2);
        newer = (third.isDigit() ? third.digitValue() : 1) > 2;
    }
    const QString crsValue = layer.EPSG > 0 ? QStringLiteral("EPSG:") + QString::number(layer.EPSG)
                                            : QStringLiteral("EPSG:102067");
    const QString format = layer.PNG
        ? (layer.PNGFormat.isEmpty() ? QStringLiteral("image/png") : layer.PNGFormat)
        : QStringLiteral("image/jpeg");
    // The order is the same for both kinds of version: x before y, the lower left corner before
    // the upper right one.
    const QString bbox = BoxNumber(box.MinX) + QLatin1Char(',') + BoxNumber(box.MinY) + QLatin1Char(',')
        + BoxNumber(box.MaxX) + QLatin1Char(',') + BoxNumber(box.MaxY);
    // The question mark is always added, so URL has to be the bare address without a query of its
    // own. The style is left empty, which asks for the server's default.
    QString url = layer.URL + QStringLiteral("?service=wms&version=") + QueryValue(layer.Version)
        + QStringLiteral("&request=Getmap") + QStringLiteral("&layers=") + QueryValue(layer.Layers)
        + QStringLiteral("&styles=") + QLatin1Char('&')
        + (newer ? QStringLiteral("crs") : QStringLiteral("srs")) + QLatin1Char('=') + QueryValue(crsValue)
        + QStringLiteral("&bbox=") + QueryValue(bbox) + QStringLiteral("&width=") + QString::number(width)
        + QStringLiteral("&height=") + QString::number(height) + QStringLiteral("&format=")
        + QueryValue(format);
    if (layer.Transparent) url += QStringLiteral("&TRANSPARENT=true&BGCOLOR=0xFFFEFF");
    return url;
}

QString WmtsGetTileUrl(
    const Tgis_WMSLayer& layer, const QString& matrixSet, const QString& matrix, qint32 column, qint32 row)
{
    // The style is fixed and the format depends on PNG alone; PNGFormat plays a part only in
    // GetMap requests.
    return layer.URL + QStringLiteral("?service=WMTS&request=GetTile&version=") + QueryValue(layer.Version)
        + QStringLiteral("&layer=") + QueryValue(layer.Layer) + QStringLiteral("&style=default&format=image/")
        + (layer.PNG ? QStringLiteral("png") : QStringLiteral("jpeg")) + QStringLiteral("&TileMatrixSet=")
        + QueryValue(matrixSet) + QStringLiteral("&TileMatrix=") + QueryValue(matrix)
        + QStringLiteral("&TileRow=") + QString::number(row) + QStringLiteral("&TileCol=")
        + QString::number(column);
}

// ---------------------------------------------------------------- Tgis_WMSLayerInterpret

KAVRA_IMPLEMENT(Tgis_WMSLayerInterpret, kUnit)

Tgis_WMSLayerInterpret::Tgis_WMSLayerInterpret() : m_cutter(this) { }

void Tgis_WMSLayerInterpret::DescribeClass(TClassBuilder<Tgis_WMSLayerInterpret>& b)
{
    using R = Tgis_WMSLayerInterpret;
    // A directory set here is used as long as it exists; otherwise CacheDirectory puts the one
    // from the options in its place.
    b.prop(
        "StoreDirectory", [](R* r) { return r->StoreDirectory; },
        [](R* r, const QString& v) { r->StoreDirectory = v; });
    b.prop(
        "LastScale", [](R* r) { return r->LastScale; }, [](R* r, double v) { r->LastScale = v; });
    b.prop(
        "LastX", [](R* r) { return r->LastX; }, [](R* r, double v) { r->LastX = v; });
    b.prop(
        "LastY", [](R* r) { return r->LastY; }, [](R* r, double v) { r->LastY = v; });
}

bool Tgis_WMSLayerInterpret::IsItsClass(TElement* element)
{
    return ElementAs<Tgis_WMSLayer>(element) != nullptr;
}

void Tgis_WMSLayerInterpret::Process(TElement* element)
{
    auto* layer = ElementAs<Tgis_WMSLayer>(element);
    if (!layer) return;
    // Cleared before drawing, so that Error afterwards speaks of this drawing and not of an
    // earlier one.
    layer->Error = wmsErrNone;
    if (layer->WMTS)
        DrawWmts(layer);
    else
        DrawWms(layer);
}

QString Tgis_WMSLayerInterpret::CacheDirectory(const Tgis_WMSLayer& layer, const QString& matrixSet)
{
    // The options are asked only while no existing directory is known. The result is kept in
    // StoreDirectory, so later tiles and layers skip the lookup.
    if (StoreDirectory.isEmpty() || !QFileInfo(StoreDirectory).isDir()) {
        QString store = QStringLiteral("Store");
        if (TOldMainTool* main = MainTool())
            if (TElement* options = main->GetOptions())
                if (options->HasPropertyByName(QStringLiteral("StoreDirectory")))
                    store = options->GetPropertyStringByName(QStringLiteral("StoreDirectory"));
        StoreDirectory = WithSeparator(ExpandRootPath(store));
    }
    // The path is built from the layer's name, its address, the server layer and the matrix set,
    // so changing one of these normally leads to another directory instead of to old tiles.
    return WithSeparator(StoreDirectory) + QStringLiteral("wmsoffline/") + SafePathPart(layer.GetName())
        + QLatin1Char('/') + SafePathPart(layer.URL) + QLatin1Char('/') + SafePathPart(layer.Layer)
        + QLatin1Char('/') + SafePathPart(matrixSet) + QLatin1Char('/');
}

int Tgis_WMSLayerInterpret::ChooseMatrix(TGis_KavraTilesMatrixSet* set, const TPageProjection& projection)
{
    // Takes the first matrix whose tile needs no more page pixels than it has, so that pictures
    // are not enlarged. With tiles of 256 pixels covering 2048 m and a page of 0.2 pixels per
    // metre, the tile would need 409.6 and is passed over; the next matrix at 4 m per pixel needs
    // 204.8 and is taken. This relies on the set being ordered from coarse to fine.
    const int n = set->Count();
    for (int i = 0; i < n; ++i) {
        auto* matrix = dynamic_cast<TGis_KavraTilesMatrix*>(set->Get(i));
        if (!matrix) return -1;
        const double tileModelWidth = matrix->TileWidth * matrix->Scale * kWmtsPixel;
        if (matrix->TileWidth >= projection.GetPageLength(tileModelWidth)) return i;
    }
    // On a page finer than all the matrices the last one is used and enlarged. An empty set gives
    // -1, which the caller takes as nothing to draw.
    return n - 1;
}

// True means only that the work was stopped and the caller must end the drawing. False covers both
// the case where the handling is switched off and the case where the script was posted.
bool Tgis_WMSLayerInterpret::HandOverWmsError(Tgis_WMSLayer* layer)
{
    if (!TOldMainTool::DoSolveWMSError) return false;
    PostTextMsg(tm_SetParam, QStringLiteral("WMS_Name=") + layer->GetName());
    PostTextMsg(tm_SetParam, layer->PNG ? QStringLiteral("WMS_PNG=1") : QStringLiteral("WMS_PNG=0"));
    // The parameters get their turn before the script is posted. Running messages can also stop
    // the work, hence the test that follows.
    ProcessPendingMessages();
    if (BreakWork()) return true;
    PostTextMsg(tm_RunScriptFile, QStringLiteral("VAV\\Etc\\WMS\\WMS_Error.oil"));
    return false;
}

void Tgis_WMSLayerInterpret::DrawWms(Tgis_WMSLayer* layer)
{
    TDevice* device = Device();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    T_Page* page = device ? device->Page() : nullptr;
    if (!projection || !page) return;
    const bool printing = ElementAs<TPrintDevice>(device) != nullptr;
    const TRect area = page->Clipping() ? page->ClipRegion() : page->Rect();
    // Widened before subtracting: edges of -2000000000 and 2000000000 are valid 32-bit values, but
    // their difference is not. An area that is empty or beyond 32 bits is not drawn.
    const qint64 areaWidth = qint64(area.Right) - area.Left;
    const qint64 areaHeight = qint64(area.Bottom) - area.Top;
    if (areaWidth <= 0 || areaHeight <= 0 || areaWidth > INT32_MAX || areaHeight > INT32_MAX) return;
    const TWmsPieces pieces
        = SplitWmsArea(qint32(areaWidth), qint32(areaHeight), layer->MaxWidth, layer->MaxHeight);

    TWaitCursor cursor;
    PostTextMsg(tm_ShowText, QStringLiteral("wms ") + layer->GetName() + QStringLiteral(" ...start "));
    if (printing)
        StartProgress(QStringLiteral("WMS ") + QStringLiteral("Print: ") + layer->GetName(), 0,
            pieces.rows * pieces.columns);
    int counter = 0;
    bool handedOver = false;
    for (qint32 row = 0; row < pieces.rows; ++row) {
        for (qint32 column = 0; column < pieces.columns; ++column) {
            if (BreakWork()) {
                EndProgress();
                return;
            }
            SetProgress(++counter);
            // The offsets are worked out in 64 bits, since rounded-up pieces can start beyond the
            // area's edge.
            const qint64 x = area.Left + qint64(column) * pieces.width;
            const qint64 y = area.Top + qint64(row) * pieces.height;
            const qint32 width = qint32(std::min<qint64>(pieces.width, area.Right - x));
            const qint32 height = qint32(std::min<qint64>(pieces.height, area.Bottom - y));
            // Rounding up can leave whole columns or rows outside: a width of 5 with a limit of 1
            // goes 3, 2, 1 and gives 8 columns, of which the last three have nothing to show.
            // Pieces across the edge were cut to it just above.
            if (width <= 0 || height <= 0) continue;
            TDoubleRect box;
            // Page y grows downwards and model y upwards, so the lower page edge gives MinY. The
            // right edge is x + width, which is where the next piece starts, so neighbouring boxes
            // meet without a gap.
            box.MinX = projection->GetModelX(double(x));
            box.MinY = projection->GetModelY(double(y + height));
            box.MaxX = projection->GetModelX(double(x + width));
            box.MaxY = projection->GetModelY(double(y));
            const QString url = WmsGetMapUrl(*layer, box, width, height);
            SetProgressText(QStringLiteral("Download ... tile ") + QString::number(counter));
            ProcessPendingMessages();
            // The messages just processed may have asked for a stop, so it is tested again before
            // a request that can take long.
            if (BreakWork()) {
                EndProgress();
                return;
            }
            const TWebAnswer answer
                = FetchWebAnswer(url, PictureAnswerBytes(width, height), [this] { return WaitStopped(); });
            if (!answer.answered) {
                // No answer: this piece stays empty, the others are asked.
                PostTextMsg(tm_ShowText, QStringLiteral("wms Chyba připojení!! ") + answer.error);
                layer->Error = wmsErrRequest;
                continue;
            }
            if (!answer.viaHost)
                PostTextMsg(
                    tm_ShowText, QString::number(answer.status) + QLatin1Char('|') + answer.statusText);
            if (BreakWork()) {
                EndProgress();
                return;
            }
            SetProgressText(QStringLiteral("Rendering ..."));
            const QImage image = WebAnswerPicture(answer);
            if (!image.isNull()) {
                // A printed piece must fill exactly its own rectangle. A picture of another size
                // is cut or padded to it from the upper left corner, not scaled, which keeps its
                // pixels in place. On the screen the picture is drawn in the size it came in.
                if (printing) {
                    const QImage part = image.size() == QSize(width, height)
                        ? image
                        : image.copy(QRect(0, 0, width, height));
                    device->StretchDrawDevice(qint32(x), qint32(y), width, height, part.rect(), part);
                } else {
                    device->DrawDevice(qint32(x), qint32(y), image);
                }
                SetProgressText(QStringLiteral("Done ..."));
                continue;
            }
            // No picture: the piece stays empty; the first such piece of the
            // drawing is handed to the error script.
            if (!handedOver) {
                // Set before the call, so a drawing with many failed pieces starts the script no
                // more than once.
                handedOver = true;
                if (HandOverWmsError(layer)) {
                    EndProgress();
                    return;
                }
            }
            // One code stands for the whole drawing: once set, it stays even if the remaining
            // pieces succeed.
            layer->Error = wmsErrRequest;
        }
    }
    EndProgress();
    PostTextMsg(tm_ShowText, QStringLiteral("wms Done!!"));
}

// Asked during a download, when the drawing loop cannot look for itself; it therefore also heeds
// the cancel button of the progress display.
bool Tgis_WMSLayerInterpret::WaitStopped() { return BreakWork() || dx::ui::ui().progressCancelled(); }

QImage Tgis_WMSLayerInterpret::TilePicture(Tgis_WMSLayer* layer, TGis_KavraTilesMatrixSet* set,
    TGis_KavraTilesMatrix* matrix, const QString& cacheDirectory, qint32 column, qint32 row)
{
    const QString extension = layer->PNG ? QStringLiteral("png") : QStringLiteral("jpg");
    // For example "1-3-2.png" for matrix 1, column 3, row 2. The ending follows PNG, so switching
    // the format does not bring up tiles stored in the other one.
    const QString cacheFile = cacheDirectory + SafePathPart(matrix->Matrix_ID) + QLatin1Char('-')
        + QString::number(column) + QLatin1Char('-') + QString::number(row) + QLatin1Char('.') + extension;
    if (QFileInfo(cacheFile).isFile()) {
        const QImage cached(cacheFile);
        if (!cached.isNull()) return cached;
        // A cached file that is no picture is fetched again.
    }
    const TWebAnswer answer
        = FetchWebAnswer(WmtsGetTileUrl(*layer, set->GetName(), matrix->Matrix_ID, column, row),
            PictureAnswerBytes(matrix->TileWidth, matrix->TileHeight), [this] { return WaitStopped(); });
    if (!answer.answered) {
        PostTextMsg(tm_ShowText, QStringLiteral("wms Chyba připojení!! ") + answer.error);
        layer->Error = wmsErrRequest;
        return QImage();
    }
    const QImage picture = WebAnswerPicture(answer);
    if (picture.isNull()) {
        layer->Error = wmsErrTile;
        return QImage();
    }
    // Kept whole or not at all; a cache that cannot be written only costs
    // the next drawing a request.
    dx::paths::TSaveFile file(cacheFile);
    // The bytes are stored as they came, and only after they proved to be a picture, so an error
    // page never enters the cache. A short write is not committed.
    if (file.open(QIODevice::WriteOnly) && file.write(answer.body) == answer.body.size()) file.commit();
    return picture;
}

void Tgis_WMSLayerInterpret::DrawWmts(Tgis_WMSLayer* layer)
{
    if (layer->Layer.isEmpty()) return;
    TGis_KavraTilesMatrixSetLink* link = layer->TileMatrixSetLink();
    // Loads just the matrix sets of this layer, because a full load would refill the lists and
    // empty the user's ticked layers during a drawing.
    if (!link) {
        layer->LoadTileMatrixOnly = true;
        layer->LoadInfo();
        link = layer->TileMatrixSetLink();
    }
    TGis_KavraTilesMatrixSet* set = link ? link->MatrixSet() : nullptr;
    TDevice* device = Device();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!set || !projection) return;
    const QString cacheDirectory = CacheDirectory(*layer, set->GetName());
    // Made before the walk, as TilePicture writes its files there without creating directories. If
    // it fails, the tiles are still drawn, only not kept.
    QDir().mkpath(cacheDirectory);

    const int index = ChooseMatrix(set, *projection);
    auto* matrix = index < 0 ? nullptr : dynamic_cast<TGis_KavraTilesMatrix*>(set->Get(index));
    if (!matrix) return;
    const double tileWidth = matrix->TileWidth * matrix->Scale * kWmtsPixel;
    const double tileHeight = matrix->TileHeight * matrix->Scale * kWmtsPixel;
    if (TileTooSmall(*projection, tileWidth, tileHeight)) return;
    // Neighbouring tiles may overlap, so the walk advances by less than a tile: one of 2048 m with
    // an overlap of 8 m gives steps of 2040 m.
    const double stepX = tileWidth - matrix->OverX;
    const double stepY = tileHeight - matrix->OverY;
    // A matrix whose tiles do not advance (or are no numbers) has nothing
    // to walk.
    if (!(stepX > 0) || !(stepY > 0) || !std::isfinite(stepX) || !std::isfinite(stepY)) return;
    const TDoubleRect& view = Rect();

    double left = matrix->MinX();
    double c0 = 0;
    // Skips the columns left of the view without walking them. From a left edge of -751000 with
    // steps of 1024, a view starting at -749000 is 1.95 steps away, so the walk starts at column
    // 1, at -749976.
    if (view.MinX > left) {
        c0 = std::trunc((view.MinX - left) / stepX);
        // Compared as a double before the conversion to an integer below, since a distant view can
        // give a number beyond 32 bits. The negated form also turns away a result that is no
        // number.
        if (!(c0 < double(matrix->MatrixWidth))) return;
        left += c0 * stepX;
    }
    double right = left + tileWidth;
    for (qint32 column = qint32(c0); column < matrix->MatrixWidth; ++column) {
        double top = matrix->MaxY();
        double r0 = 0;
        // Rows count downwards from the upper edge, so the distance is taken from the top. If the
        // view lies below the last row, the column has nothing to draw and the test that follows
        // also keeps the conversion in range.
        if (view.MaxY < top) r0 = std::trunc((top - view.MaxY) / stepY);
        if (r0 < double(matrix->MatrixHeight)) {
            top -= r0 * stepY;
            double bottom = top - tileHeight;
            for (qint32 row = qint32(r0); row < matrix->MatrixHeight; ++row) {
                // The comparisons are strict, so a tile that only touches the edge of the view is
                // not fetched.
                if (view.MaxX > left && view.MinY < top && view.MinX < right && view.MaxY > bottom) {
                    const QImage picture = TilePicture(layer, set, matrix, cacheDirectory, column, row);
                    // The tile goes to the cutter with both its own rectangle and the view. A null
                    // picture leaves a gap, and its reason is already in Error.
                    if (!picture.isNull()) m_cutter.Draw(Device(), {left, bottom, right, top}, view, picture);
                    if (BreakWork()) return;
                    ProcessPendingMessages();
                }
                top -= stepY;
                // Rows only go further down from here, so once the next tile starts below the view
                // the rest of the column can be left out.
                if (view.MinY > top) break;
                bottom = top - tileHeight;
            }
        }
        // The same advance as stepX, written from the right edge. Columns only move right, so the
        // first one beyond the view ends the drawing.
        left = right - matrix->OverX;
        if (left > view.MaxX) return;
        right = left + tileWidth;
    }
}
