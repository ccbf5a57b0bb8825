#pragma once
// The renderer of web map layers. A WMS layer is drawn from GetMap images
// that together cover the device's drawing area, each at most MaxWidth x
// MaxHeight pixels (1000 x 1000 unless the layer says otherwise; the area
// is halved along its longer side until the pieces fit). A WMTS layer is
// drawn from the tiles of the matrix that suits the device scale (the
// first whose tiles are not magnified, else the last) that meet the view;
// each tile comes from the tile cache, or from the server and then into the
// cache, so that a view drawn once is drawn again without the server.
//
// The tile cache: StoreDirectory + "wmsoffline" / layer element's name /
// URL / Layer / tile matrix set / Matrix_ID-column-row.png (or .jpg), every
// part reduced to the letters A-Z and a-z, digits, "-", "." and "_" (others
// become "_"; a part of dots only becomes underscores), so that neither a
// server's names nor a layer's leave the cache's folder, and the tiles of
// two matrix sets whose matrices share names stay apart. StoreDirectory is
// taken from the options (TOptions.StoreDirectory, else "Store") against
// the engine root on first use.
//
// An answer of a server is a picture only when it came with a success
// status (2xx) and, when it names its content type, an image type, and
// when it decodes as a picture; an answer fetched through the embedding
// application's downloader (which tells no status) is judged by decoding
// alone. A request that fails leaves its piece or tile empty, with the
// layer's Error set, and the drawing goes on with the rest. Every value of
// a query is percent-encoded.
//
// Messages to the main tool: 47 "wms <name> ...start ", the status of each
// GetMap answer ("200|OK"), "wms Chyba připojení!! <reason>" for a request
// that got no answer, "wms Done!!" at the end of a WMS drawing; with the
// main tool's DoSolveWMSError on, the first GetMap image that fails posts
// 119 "WMS_Name=<name>" and "WMS_PNG=1" or "0", then 112
// "VAV\Etc\WMS\WMS_Error.oil". On a print device the pieces of a WMS
// drawing are progress steps.
//
// A request takes at most the bytes its picture can need
// (PictureAnswerBytes of the piece's or the tile's size) and gives up when
// the drawing is stopped or the user stops the progress display.
#include "gis/render/tiles/tilesinterpret.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class TGis_KavraTilesMatrix;
class TGis_KavraTilesMatrixSet;
class Tgis_WMSLayer;

// The most bytes of any answer of a map server.
inline constexpr qint64 kMaxWebAnswerBytes = 256 * 1024 * 1024;

// What came back for a URL.
struct TWebAnswer {
    bool answered = false;  // a response came (any status)
    bool viaHost = false;   // through the embedding application's downloader
    int status = -1;        // the HTTP status; -1 without one
    QString statusText;
    QByteArray contentType;
    QByteArray body;
    QString error;  // why no usable answer came; empty when one did
};

// Fetches the URL: through the main tool's On_DownloadURL_Event when the
// embedding application set one, else a GET of the HTTP client, which
// takes at most maxBytes of answer and gives up when stop says so.
TWebAnswer FetchWebAnswer(
    const QString& url, qint64 maxBytes = kMaxWebAnswerBytes, const std::function<bool()>& stop = {});
// The most bytes of a picture of the size that an answer may have: eight
// bytes a pixel (16-bit RGBA without compression) and room for the file's
// other parts, within 1 MiB and kMaxWebAnswerBytes.
qint64 PictureAnswerBytes(qint64 width, qint64 height);
// The picture an answer carries, judged by its status and content type
// before its bytes (see above); a null image when it carries none.
QImage WebAnswerPicture(const TWebAnswer& answer);

// A query value percent-encoded (",", ":" and "/" stay as they are).
QString QueryValue(const QString& value);
// A number of a bounding box: the general format, a decimal point.
QString BoxNumber(double value);
// A name reduced to a safe part of a path.
QString SafePathPart(const QString& name);

// How a WMS area is cut: pieces of width x height pixels (the last column
// and row cut at the area's edge), columns x rows of them.
struct TWmsPieces {
    qint32 width = 0;
    qint32 height = 0;
    qint32 columns = 1;
    qint32 rows = 1;
};
TWmsPieces SplitWmsArea(qint32 width, qint32 height, qint32 maxWidth, qint32 maxHeight);

// The GetMap request of a layer for a bounding box and image size.
QString WmsGetMapUrl(const Tgis_WMSLayer& layer, const TDoubleRect& box, qint32 width, qint32 height);
// The GetTile request of a tile.
QString WmtsGetTileUrl(
    const Tgis_WMSLayer& layer, const QString& matrixSet, const QString& matrix, qint32 column, qint32 row);

class Tgis_WMSLayerInterpret : public TRectInterpret {
    KAVRA_CLASS(Tgis_WMSLayerInterpret, TRectInterpret)
public:
    Tgis_WMSLayerInterpret();
    static void DescribeClass(TClassBuilder<Tgis_WMSLayerInterpret>& b);

    QString StoreDirectory;
    double LastScale = 0;
    double LastX = 0;
    double LastY = 0;

    bool IsItsClass(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    bool CanUniGoInside(TElement*) override { return false; }
    // Error := 0, then the WMTS or the WMS drawing.
    void Process(TElement* element) override;

    // The cache folder of a layer's tiles of a matrix set (with a trailing
    // separator); StoreDirectory is taken from the options first when it
    // names no folder.
    QString CacheDirectory(const Tgis_WMSLayer& layer, const QString& matrixSet);
    // The index of the matrix drawn at the device's scale; -1 when a child
    // that is not a matrix comes first.
    static int ChooseMatrix(TGis_KavraTilesMatrixSet* set, const TPageProjection& projection);

private:
    void DrawWms(Tgis_WMSLayer* layer);
    void DrawWmts(Tgis_WMSLayer* layer);
    // One tile: from the cache, else from the server into the cache; a
    // null image when neither gives a picture (Error set for a bad answer).
    QImage TilePicture(Tgis_WMSLayer* layer, TGis_KavraTilesMatrixSet* set, TGis_KavraTilesMatrix* matrix,
        const QString& cacheDirectory, qint32 column, qint32 row);
    // The main tool's script hand-over of a failed GetMap image; true when
    // the drawing was stopped meanwhile.
    bool HandOverWmsError(Tgis_WMSLayer* layer);
    // Asked while a request to the server waits: the drawing was told to
    // stop, or the user stopped the progress display.
    bool WaitStopped();
    TTileCutter m_cutter;
};
