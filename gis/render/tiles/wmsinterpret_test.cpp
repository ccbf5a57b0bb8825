// The web map layers' renderer against map servers of the test: the GetMap
// requests (pieces, versions, coordinate systems, formats, numbers, every
// value percent-encoded), a WMS drawing piece by piece with its messages,
// a failed piece left empty while the rest is drawn, answers judged by
// status and content type, a break during a download, the error script's
// hand-over, the embedding application's downloader, a printed drawing;
// the WMTS tiles where their matrix, column and row say (rows from the
// top), cut at the view, kept in the tile cache so that the second drawing
// asks nothing, the caches of two matrix sets apart, bad tile answers left
// empty and not cached, the cache folder kept whatever the server names,
// and a layer with no set of the national grid.
#include "gis/render/tiles/wmsinterpret.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/text/textutils.h"
#include "gis/app/maintool.h"
#include "gis/engine/options.h"
#include "gis/geometry/page.h"
#include "gis/geometry/wcsworld.h"
#include "gis/render/devices/device.h"
#include "gis/render/devices/printdevice.h"
#include "gis/render/tiles/fakemapserver_test.h"
#include "gis/render/tiles/registration.h"
#include "gis/render/tiles/tiles.h"
#include "gis/render/tiles/wms.h"
#include "gui/canvas/pdftools_test.h"
#include "gui/canvas/printer.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

namespace {

// Draw gives the page the colour 0xFFFFFF, and pixel() returns an opaque colour, so a pixel equal
// to this value is one that the layer did not paint.
constexpr QRgb kWhite = 0xFFFFFFFF;
// The standard rendering pixel of WMTS, 0.28 mm in metres. A scale denominator is the ground size
// of a tile's pixel divided by it: 8 m gives 8 / 0.00028, about 28571.43.
constexpr double kPixel = 0.00028;

// A main tool that keeps the texts posted to it (47, 112, 119) and may
// have options of the test.
class TRecordingMainTool : public TOldMainTool {
public:
    // A text message with one of the three numbers is kept as "number text" and marked handled, so
    // the base class does not see it; other messages go on to the base. The list keeps the order
    // of arrival, which the tests compare.
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        if (auto* t = dynamic_cast<TKavraTextMessage*>(message);
            t && (t->Message == 47 || t->Message == 112 || t->Message == 119)) {
            texts << QString::number(t->Message) + QLatin1Char(' ') + t->Text;
            handled = true;
            return;
        }
        TOldMainTool::HandleMessage(message, handled);
    }
    // The options are looked up from their handle at each call, so a test switches them by
    // assigning the field. An element of another class gives null through the cast.
    TBaseOptions* GetOptions() override { return dynamic_cast<TBaseOptions*>(ElementFromHandle(options)); }
    QStringList texts;
    quint32 options = 0;
};

// RGB32 has no alpha of its own and reads back as opaque, so its pixels compare equal to qRgb
// values.
QImage Solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// One layer and one renderer serve all drawings of a test, so what a drawing leaves in them (the
// loaded matrices, Error, the cache folder) is there for the next. The device is made anew by each
// Draw.
class WebLayerTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves this method before the pointers are set. GoogleTest still runs
    // TearDown then, which finds them null: Release returns at once and delete accepts a null
    // pointer.
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterTileLayerClasses();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.listening());
        main = new TRecordingMainTool();
        world = main->CreateWorld();
        renderer = new Tgis_WMSLayerInterpret();
        renderer->StoreDirectory = dir.filePath(QStringLiteral("store"));
        // The folder has to exist before the first drawing, because the renderer replaces a
        // StoreDirectory that names no folder by the one from the options, and the cache would
        // then lie outside the temporary directory.
        QDir().mkpath(renderer->StoreDirectory);
        // The name comes back in the "start" message, in WMS_Name and as a folder of the tile
        // cache.
        layer.SetName(QStringLiteral("vrstva"));
    }
    void TearDown() override
    {
        // The order matters: Release still calls the renderer's Close, so it comes before the
        // renderer's deletion, and the messages still waiting are delivered while the world
        // exists.
        Release();
        delete renderer;
        ProcessPendingMessages();
        delete world;
    }
    // The renderer was Reset on the device, so it is closed before the device goes. With the
    // pointer back at null, a second call does nothing.
    void Release()
    {
        if (!device) return;
        renderer->Close();
        delete device;
        device = nullptr;
    }
    // Draws the layer on a white bitmap of the size, centred on (cx, cy)
    // at the metres a pixel shows; the texts posted meanwhile are kept.
    void Draw(double cx, double cy, double metresPerPixel, int width = 100, int height = 100)
    {
        // The device of the previous drawing lives until here, or until TearDown, so that At can
        // read its bitmap after Draw has returned.
        Release();
        main->texts.clear();
        device = new TBitmapDevice();
        device->Page()->SetColor(0xFFFFFF);
        device->NewBitmap(QStringLiteral("%1,%2").arg(width).arg(height));
        // The scale is metres a pixel times pixels a metre, so the bitmap's own resolution cancels
        // out. With centre (50, 50), 1 m a pixel and 100 x 100 pixels the view is 0..100 both
        // ways.
        device->Projection()->ChangeProjection(
            {cx, cy}, metresPerPixel * device->Page()->HRes(), device->Page());
        renderer->Reset(device);
        renderer->SetInput(&layer);
        renderer->DoIt();
        // The renderer's texts are posted, not handed over directly; without this step they would
        // still wait in the queue when the test compares the list.
        ProcessPendingMessages();
        device->ReleaseCanvas();
    }
    // Row 0 is the top of the view, so y grows downwards while the map's northing grows upwards.
    QRgb At(int x, int y) const { return device->Bitmap()->pixel(x, y); }

    QTemporaryDir dir;
    TFakeMapServer server;
    TRecordingMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
    Tgis_WMSLayerInterpret* renderer = nullptr;
    Tgis_WMSLayer layer;
    TBitmapDevice* device = nullptr;
    dx::ui::HeadlessUi ui;
    // Declared after ui because it is built from it; members are destroyed in reverse order, so it
    // is gone before the object it refers to.
    dx::ui::ScopedUi scopedUi {ui};
};

// ---------------------------------------------------------------- requests

TEST(WmsRequests, TheAreaIsHalvedAlongItsLongerSideUntilThePiecesFit)
{
    // The expected pieces are given as width, height, columns, rows, the order of TWmsPieces'
    // fields.
    struct Case {
        qint32 width, height, maxWidth, maxHeight;
        TWmsPieces pieces;
    };
    // A limit of 0 stands for 1000. 2500 x 800 becomes 1250 x 800, then 625 x 800, hence 4
    // columns; an odd side is rounded up, so 2501 gives 626. With limits 2000 x 1000, the square
    // of 1001 needs one cut of its height, to 501, and keeps its full width. 300 x 100 needs one
    // cut, to 150.
    for (const Case& c : {
             Case {2500, 800, 0, 0, {625, 800, 4, 1}},
             Case {2501, 800, 0, 0, {626, 800, 4, 1}},  // the last column: 2501 - 3 x 626 = 623
             Case {800, 2500, 1000, 1000, {800, 625, 1, 4}}, Case {1000, 1000, 0, 0, {1000, 1000, 1, 1}},
             Case {1001, 1001, 2000, 1000, {1001, 501, 1, 2}},  // equal sides: the height first
             Case {1001, 1001, 0, 0, {501, 501, 2, 2}},
             Case {300, 100, 150, -5, {150, 100, 2, 1}},  // a negative limit is the default
         }) {
        const TWmsPieces p = SplitWmsArea(c.width, c.height, c.maxWidth, c.maxHeight);
        EXPECT_EQ(p.width, c.pieces.width) << c.width << "x" << c.height;
        EXPECT_EQ(p.height, c.pieces.height) << c.width << "x" << c.height;
        EXPECT_EQ(p.columns, c.pieces.columns) << c.width << "x" << c.height;
        EXPECT_EQ(p.rows, c.pieces.rows) << c.width << "x" << c.height;
    }
}

TEST(WmsRequests, GetMapNamesItsCoordinateSystemFormatAndBoxAsTheLayerSays)
{
    RegisterTileLayerClasses();
    Tgis_WMSLayer layer;
    layer.URL = QStringLiteral("http://server/wms");
    layer.Layers = QStringLiteral("porosty,cesty");
    // Halves and quarters are exact in binary, so the expected texts need no rounding.
    const TDoubleRect box {-751000.5, -1051000, -749000, -1049000.25};
    struct Case {
        const char* version;
        qint32 epsg;
        bool png;
        const char* pngFormat;
        bool transparent;
        const char* expected;
    };
    // The cases pair the choices: 1.3.0 asks with "crs", while 1.1.1, an empty version and "1.x.0"
    // ask with "srs"; a code of 0 or -1 becomes EPSG:102067; PNG off gives image/jpeg even where
    // PNGFormat is filled, and PNG on with an empty PNGFormat gives image/png. The transparent
    // case alone gets the two parameters at the end.
    for (const Case& c : {
             Case {"1.3.0", 5514, true, "", false,
                 "http://server/"
                 "wms?service=wms&version=1.3.0&request=Getmap&layers=porosty,cesty&styles=&crs=EPSG:5514"
                 "&bbox=-751000.5,-1051000,-749000,-1049000.25&width=640&height=480&format=image/png"},
             Case {"1.1.1", 0, false, "image/png", false,
                 "http://server/"
                 "wms?service=wms&version=1.1.1&request=Getmap&layers=porosty,cesty&styles=&srs=EPSG:102067"
                 "&bbox=-751000.5,-1051000,-749000,-1049000.25&width=640&height=480&format=image/jpeg"},
             Case {"", -1, true, "image/png; mode=8bit", true,
                 "http://server/"
                 "wms?service=wms&version=&request=Getmap&layers=porosty,cesty&styles=&srs=EPSG:102067"
                 "&bbox=-751000.5,-1051000,-749000,-1049000.25&width=640&height=480"
                 "&format=image/png%3B%20mode%3D8bit&TRANSPARENT=true&BGCOLOR=0xFFFEFF"},
             Case {"1.x.0", 5514, false, "", false,
                 "http://server/"
                 "wms?service=wms&version=1.x.0&request=Getmap&layers=porosty,cesty&styles=&srs=EPSG:5514"
                 "&bbox=-751000.5,-1051000,-749000,-1049000.25&width=640&height=480&format=image/jpeg"},
         }) {
        // The one layer is used for all cases, so each case sets all five fields; one left out
        // would carry over from the case before.
        layer.Version = QString::fromLatin1(c.version);
        layer.EPSG = c.epsg;
        layer.PNG = c.png;
        layer.PNGFormat = QString::fromLatin1(c.pngFormat);
        layer.Transparent = c.transparent;
        EXPECT_EQ(WmsGetMapUrl(layer, box, 640, 480), QString::fromLatin1(c.expected)) << c.version;
    }
}

TEST(WmsRequests, ABoxNumberGoesOutWithADecimalPointUnderACzechNumberFormat)
{
    // The separator is shared by the whole process, so it is put back at the end. The checks
    // between are EXPECTs, which do not leave the test early; an ASSERT that failed would skip the
    // restoring.
    const QChar saved = DecimalSeparator();
    SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(FormatGeneralFloat(-751000.5), QStringLiteral("-751000,5"));
    EXPECT_EQ(BoxNumber(-751000.5), QStringLiteral("-751000.5"));
    // A small number takes the exponent form, with a capital E and no padding zeros.
    EXPECT_EQ(BoxNumber(1e-6), QStringLiteral("1E-6"));
    SetDecimalSeparator(saved);
}

TEST(WmsRequests, SafePathPartsKeepLettersDigitsAndLeaveNoParentFolder)
{
    // The colon and the two slashes after "http" each become one underscore, which gives three in
    // a row; the dots of the address stay.
    EXPECT_EQ(SafePathPart(QStringLiteral("http://127.0.0.1:8080/wmts")),
        QStringLiteral("http___127.0.0.1_8080_wmts"));
    EXPECT_EQ(SafePathPart(QStringLiteral("..")), QStringLiteral("__"));
    EXPECT_EQ(SafePathPart(QStringLiteral(".")), QStringLiteral("_"));
    EXPECT_EQ(SafePathPart(QString()), QStringLiteral("_"));
    // Dots stay in a part that also holds other characters: once the slashes are underscores, the
    // whole is one file name and no longer climbs to a parent folder.
    EXPECT_EQ(SafePathPart(QStringLiteral("../../etc")), QStringLiteral(".._.._etc"));
    EXPECT_EQ(SafePathPart(QStringLiteral("jtsk-2.x_y")), QStringLiteral("jtsk-2.x_y"));
}

// Every value of a query is percent-encoded: a name holding "&", "=",
// "+", "#" or a space reaches the server whole.
TEST_F(WebLayerTest, EveryQueryValueReachesTheServerWhole)
{
    // The picture has exactly the size asked for, so the piece is covered whole by red.
    server.handler = [](const TFakeMapServer::TRequest& r) {
        return TFakeMapServer::Picture(
            Solid(r.value("width").toInt(), r.value("height").toInt(), qRgb(255, 0, 0)));
    };
    layer.URL = server.url("/wms");
    layer.Version = QStringLiteral("1.3.0");
    // The value holds the characters that would break a query if sent raw: "&" and "=" split
    // items, "#" starts a fragment, "+" is often read as a space. The comma stays as it is, and
    // the letter outside ASCII goes as encoded UTF-8.
    layer.Layers = QStringLiteral("lesy & vody+cesty #2,řeky=1");
    layer.PNG = true;
    Draw(50, 50, 1);
    ASSERT_EQ(server.requests.size(), 1);
    const TFakeMapServer::TRequest& r = server.requests[0];
    EXPECT_EQ(r.value("layers"), layer.Layers);
    EXPECT_EQ(r.value("format"), QStringLiteral("image/png"));
    EXPECT_EQ(r.value("bbox"), QStringLiteral("0,0,100,100"));
    // If the "&" and the "=" split the value, the text between them would turn up as the name of
    // another item.
    EXPECT_FALSE(r.query.hasQueryItem(QStringLiteral(" vody+cesty #2,řeky")));
    EXPECT_EQ(At(50, 50), qRgb(255, 0, 0));

    layer.Layer = QStringLiteral("les & voda #1");
    // No request is made for this part; the URL is built and parsed again. Column and row differ,
    // so that swapping them would show.
    const QString tile = WmtsGetTileUrl(layer, QStringLiteral("S-JTSK & 2"), QStringLiteral("1/2=3"), 4, 5);
    // With round brackets this line would declare a function that takes a QUrl; the braces make it
    // a variable.
    const QUrlQuery query {QUrl(tile)};
    EXPECT_EQ(query.queryItemValue(QStringLiteral("TileMatrixSet"), QUrl::FullyDecoded),
        QStringLiteral("S-JTSK & 2"));
    EXPECT_EQ(
        query.queryItemValue(QStringLiteral("TileMatrix"), QUrl::FullyDecoded), QStringLiteral("1/2=3"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("layer"), QUrl::FullyDecoded), layer.Layer);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("TileRow")), QStringLiteral("5"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("TileCol")), QStringLiteral("4"));
}

// ---------------------------------------------------------------- WMS

class WmsDrawingTest : public WebLayerTest {
protected:
    // The base SetUp comes first, since it is what checks that the server is listening before its
    // address is used.
    void SetUp() override
    {
        WebLayerTest::SetUp();
        layer.URL = server.url("/wms");
        layer.Version = QStringLiteral("1.3.0");
        layer.Layers = QStringLiteral("porosty");
        layer.EPSG = 5514;
        layer.PNG = true;
        // A drawing 300 pixels wide and 100 high is thus halved once, into two pieces of 150 x
        // 100. The tests below rely on that cut.
        layer.MaxWidth = 150;
        // The left piece (its box starts at x 0) red, the right one blue,
        // each as large as asked, unless the test says otherwise.
        server.handler = [this](const TFakeMapServer::TRequest& r) {
            // Holds for drawings centred at x 150 with 1 m a pixel: their boxes are "0,0,150,100"
            // and "150,0,300,100", and the second does not begin with "0,".
            const bool left = r.value("bbox").startsWith(QLatin1String("0,"));
            if (left && leftAnswer) return *leftAnswer;
            const QImage image = Solid(r.value("width").toInt(), r.value("height").toInt(),
                left ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
            return TFakeMapServer::Picture(image);
        };
    }
    // When set, it answers each request for the left piece until the test changes it. The right
    // piece stays blue and shows that the drawing went on.
    std::optional<TFakeMapServer::TAnswer> leftAnswer;
};

TEST_F(WmsDrawingTest, ThePiecesAreAskedForTheirBoxesAndDrawnWhereTheyBelong)
{
    // A value left from before, to show that a new drawing starts with Error at 0.
    layer.Error = 9;
    Draw(150, 50, 1, 300, 100);  // 0..300 x 0..100 in two pieces of 150
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].value("bbox"), QStringLiteral("0,0,150,100"));
    EXPECT_EQ(server.requests[1].value("bbox"), QStringLiteral("150,0,300,100"));
    EXPECT_EQ(server.requests[0].value("width"), QStringLiteral("150"));
    EXPECT_EQ(server.requests[0].value("crs"), QStringLiteral("EPSG:5514"));
    EXPECT_EQ(At(0, 0), qRgb(255, 0, 0));
    // The pixels on both sides of the seam are read: column 149 is the last of the left piece, 150
    // the first of the right, so a gap or an overlap of one pixel would show.
    EXPECT_EQ(At(149, 99), qRgb(255, 0, 0));
    EXPECT_EQ(At(150, 0), qRgb(0, 0, 255));
    EXPECT_EQ(At(299, 99), qRgb(0, 0, 255));
    EXPECT_EQ(layer.Error, 0);
    // The whole list is compared, so the order and the number of messages count too: one status
    // for each of the two pieces, between the start and the end.
    EXPECT_EQ(main->texts,
        QStringList({QStringLiteral("47 wms vrstva ...start "), QStringLiteral("47 200|OK"),
            QStringLiteral("47 200|OK"), QStringLiteral("47 wms Done!!")}));
    // Depth 0 means that each wait cursor set during the drawing was taken back. The test with a
    // break checks the same for a drawing that ends early.
    EXPECT_EQ(ui.waitCursorDepth(), 0);
}

// A failed request leaves its piece empty and the drawing goes on with the
// rest (it used to end the layer's drawing at the first failure).
TEST_F(WmsDrawingTest, AFailedPieceStaysEmptyAndTheOthersAreDrawn)
{
    leftAnswer = TFakeMapServer::Xml("<ServiceExceptionReport/>", 500);
    // The switch is static and outlives this test's main tool, so it is turned off right after the
    // drawing; left on, it would add messages 119 and 112 to later tests.
    TOldMainTool::DoSolveWMSError = true;
    Draw(150, 50, 1, 300, 100);
    TOldMainTool::DoSolveWMSError = false;
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_EQ(At(75, 50), kWhite);
    EXPECT_EQ(At(225, 50), qRgb(0, 0, 255));
    EXPECT_EQ(layer.Error, 1);
    // The hand-over to the script comes right after the status of the failed piece and before the
    // next piece is asked for. WMS_PNG is 1 because the layer asks for PNG.
    EXPECT_EQ(main->texts,
        QStringList({QStringLiteral("47 wms vrstva ...start "), QStringLiteral("47 500|Error"),
            QStringLiteral("119 WMS_Name=vrstva"), QStringLiteral("119 WMS_PNG=1"),
            QStringLiteral("112 VAV\\Etc\\WMS\\WMS_Error.oil"), QStringLiteral("47 200|OK"),
            QStringLiteral("47 wms Done!!")}));

    // No server at all: every piece is asked, each reported, none drawn.
    layer.URL = QStringLiteral("http://127.0.0.1:1/wms");
    // The script switch is off by now, so a failure shows in message 47 and in Error alone. No
    // answer came, so there is no status text either.
    Draw(150, 50, 1, 300, 100);
    EXPECT_EQ(main->texts.filter(QStringLiteral("Chyba připojení")).size(), 2);
    EXPECT_TRUE(main->texts.contains(QStringLiteral("47 wms Done!!")));
    EXPECT_EQ(layer.Error, 1);
}

// An answer is a picture by its status and content type, not by its first
// bytes: a picture sent with an error status is not drawn, nor is an
// exception report sent with success.
TEST_F(WmsDrawingTest, AnAnswerIsJudgedByItsStatusAndContentType)
{
    struct Case {
        const char* what;
        TFakeMapServer::TAnswer answer;
        bool drawn;
    };
    // The same valid picture serves several cases, so that the status or the type alone decides
    // there, not the bytes.
    const QByteArray red = TFakeMapServer::Png(Solid(150, 100, qRgb(255, 0, 0)));
    for (const Case& c : {
             // Each refused case fails at one check: the status (404), the type (the XML report
             // and text/plain) or the decoding ("<?wms" declared as image/png). A missing type is
             // no reason to refuse, and the letter case of the type does not count.
             Case {"a picture with 404", {404, "Not Found", "image/png", red, 0}, false},
             Case {"a report with 200",
                 TFakeMapServer::Xml("<?xml version=\"1.0\"?><ServiceExceptionReport/>"), false},
             Case {"a picture as text", {200, "OK", "text/plain", red, 0}, false},
             Case {"no picture at all", {200, "OK", "image/png", "<?wms", 0}, false},
             Case {"a picture of no declared type", {200, "OK", "", red, 0}, true},
             Case {"a picture, type in capitals", {200, "OK", "IMAGE/PNG", red, 0}, true},
         }) {
        leftAnswer = c.answer;
        Draw(150, 50, 1, 300, 100);
        EXPECT_EQ(At(75, 50), c.drawn ? qRgb(255, 0, 0) : kWhite) << c.what;
        EXPECT_EQ(At(225, 50), qRgb(0, 0, 255)) << c.what;
        // The accepted cases come after the refused ones, so their 0 also shows that the 1 of an
        // earlier drawing does not stay.
        EXPECT_EQ(layer.Error, c.drawn ? 0 : 1) << c.what;
    }
}

// An answer may be no larger than its piece's picture can need: a picture
// followed by megabytes more is refused (and its transfer ended) as a
// failed request, not drawn.
TEST_F(WmsDrawingTest, AnAnswerLargerThanItsPieceNeedsIsRefused)
{
    const QByteArray red = TFakeMapServer::Png(Solid(150, 100, qRgb(255, 0, 0)));
    // A PNG decoder stops at the picture's end mark and would accept these bytes with 3 MiB of
    // zeros behind them, so the limit on the size is what refuses the answer.
    leftAnswer = TFakeMapServer::TAnswer {200, "OK", "image/png", red + QByteArray(3 << 20, '\0'), 0};
    Draw(150, 50, 1, 300, 100);
    EXPECT_EQ(At(75, 50), kWhite);
    EXPECT_EQ(At(225, 50), qRgb(0, 0, 255));
    EXPECT_EQ(layer.Error, 1);
    EXPECT_EQ(main->texts.filter(QStringLiteral("Chyba připojení!! Odpověď serveru je větší")).size(), 1)
        << main->texts.join(u'|').toStdString();
    EXPECT_LT(PictureAnswerBytes(150, 100), qint64(3) << 20);
    // The piece needs 8 x 150 x 100 = 120000 bytes without compression, far below the 1 MiB that
    // is granted at least.
    EXPECT_GE(PictureAnswerBytes(150, 100), 8 * 150 * 100);
    // Here 8 x 2^30 x 2^30 is 2^63, one more than a qint64 can hold, so the limit has to be
    // reached without letting the product overflow.
    EXPECT_EQ(PictureAnswerBytes(1 << 30, 1 << 30), kMaxWebAnswerBytes);
    // A negative size gets the lower bound of 1 MiB, not a negative or zero limit.
    EXPECT_EQ(PictureAnswerBytes(-5, 10), 1 << 20);
}

TEST_F(WmsDrawingTest, ABreakDuringADownloadDrawsNothingFurther)
{
    server.handler = [](const TFakeMapServer::TRequest& r) {
        TFakeMapServer::TAnswer a = TFakeMapServer::Picture(
            Solid(r.value("width").toInt(), r.value("height").toInt(), qRgb(255, 0, 0)));
        // The delay is much longer than the 50 ms of the timer below, so that the break falls into
        // the wait for the first answer.
        a.delayMs = 400;
        return a;
    };
    // The timer belongs to this thread and fires only while an event loop runs, so the break
    // arrives in time only because the wait for the answer processes events.
    QTimer::singleShot(50, [this] { renderer->SetBreakWork(true); });
    Draw(150, 50, 1, 300, 100);
    // The second piece is not asked for after the break, and the first one is not drawn.
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(At(75, 50), kWhite);
    EXPECT_EQ(At(225, 50), kWhite);
    EXPECT_FALSE(main->texts.contains(QStringLiteral("47 wms Done!!")));
    EXPECT_EQ(ui.waitCursorDepth(), 0);
}

TEST_F(WmsDrawingTest, TheEmbeddingApplicationsDownloaderFetchesInsteadOfTheClient)
{
    QStringList asked;
    main->On_DownloadURL_Event = [&](const QString& url, QIODevice& out, QString& status) {
        asked << url;
        // The second piece is recognized by its box. Returning false refuses it, and the text put
        // into status becomes the reason in the message.
        if (url.contains(QLatin1String("bbox=150,"))) {
            status = QStringLiteral("odmítnuto");
            return false;
        }
        out.write(TFakeMapServer::Png(Solid(150, 100, qRgb(0, 255, 0))));
        return true;
    };
    Draw(150, 50, 1, 300, 100);
    // The callback refers to the local list by reference, and the main tool outlives this
    // function, so it is taken off before the list goes.
    main->On_DownloadURL_Event = nullptr;
    EXPECT_EQ(server.requests.size(), 0);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(server.url("/wms?service=wms&version=1.3.0&request=Getmap")));
    EXPECT_EQ(At(75, 50), qRgb(0, 255, 0));
    EXPECT_EQ(At(225, 50), kWhite);
    EXPECT_TRUE(main->texts.contains(QStringLiteral("47 wms Chyba připojení!! odmítnuto")));
    // The bar stands between code and text in "200|OK"; no message holding one means that no HTTP
    // status was reported.
    EXPECT_EQ(main->texts.filter(QStringLiteral("|")).size(), 0);  // no status without the client
}

TEST_F(WmsDrawingTest, OnAPrinterEachPieceIsTheImagesPartOfItsSizeStretchedIntoPlace)
{
    SKIP_WITHOUT_POPPLER();
    // The server answers twice the size asked: only the top left part of
    // its size (red or blue) belongs to the piece, the rest (green) not.
    // The first piece (the left one) red, the second blue.
    server.handler = [this](const TFakeMapServer::TRequest& r) {
        const int w = r.value("width").toInt(), h = r.value("height").toInt();
        QImage image = Solid(2 * w, 2 * h, qRgb(0, 255, 0));
        // The server has already listed the request when it calls the handler, so a count of 1
        // means the first piece. The painter is a temporary that ends with this statement, before
        // the picture is encoded.
        QPainter(&image).fillRect(
            0, 0, w, h, server.requests.size() == 1 ? QColor(255, 0, 0) : QColor(0, 0, 255));
        return TFakeMapServer::Picture(image);
    };
    // The printer is shared by the whole process, so it is reset here and again at the end;
    // otherwise settings such as the file name would pass from test to test.
    canvastest::ResetGlobalPrinter();
    TPrinter& printer = GetGlobalPrinter();
    printer.FileName = dir.filePath(QStringLiteral("wms.pdf"));
    {
        // The block ends the life of the print device before the PDF is read below; the document
        // has to be finished by then.
        TPrintDevice print(QStringLiteral("WMS"));
        ASSERT_NE(print.Canvas(), nullptr);
        print.Projection()->ChangeProjection({0, 0}, print.Page()->HRes(), print.Page());
        print.Page()->SetClipping(true);
        // The region is 400 x 200 pixels, from 100 to 500 and from 100 to 300. With the limits of
        // 200 below it is halved once, into two pieces of 200 x 200.
        print.Page()->SetClipRegion({100, 100, 500, 300});
        layer.MaxWidth = 200;
        layer.MaxHeight = 200;
        renderer->Reset(&print);
        renderer->SetInput(&layer);
        renderer->DoIt();
        renderer->Close();
    }
    ASSERT_EQ(server.requests.size(), 2);
    const QImage page
        = canvastest::PdfPageImage(printer.FileName, 1, printer.PixelsPerInch(), dir.filePath("p"));
    ASSERT_FALSE(page.isNull());
    QRect red, blue, green;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c(page.pixel(x, y));
            // The thresholds leave out the mixed colours that rendering the PDF may produce at
            // edges. Uniting the single pixels gives the smallest rectangle around each colour.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) red |= QRect(x, y, 1, 1);
            if (c.blue() > 200 && c.red() < 60 && c.green() < 60) blue |= QRect(x, y, 1, 1);
            if (c.green() > 200 && c.red() < 60 && c.blue() < 60) green |= QRect(x, y, 1, 1);
        }
    // Green on the page would mean that the whole answer was squeezed into the piece instead of
    // its top left part being taken.
    EXPECT_TRUE(green.isEmpty());
    EXPECT_NEAR(red.width(), 200, 2);
    EXPECT_NEAR(red.height(), 200, 2);
    EXPECT_NEAR(blue.width(), 200, 2);
    // The left edges lie one piece width apart, so the two pieces meet. The tolerance of 2 pixels
    // allows for rounding between printer units and the rendered page.
    EXPECT_NEAR(blue.left() - red.left(), 200, 2);
    EXPECT_EQ(blue.top(), red.top());
    canvastest::ResetGlobalPrinter();
}

// ---------------------------------------------------------------- WMTS

// A grid of the national grid with its top left corner at (0, 2048): matrix
// "0" of one tile of 8 m pixels, "1" of 2 x 2 tiles of 4 m pixels, "2" of
// 4 x 4 of 2 m; every tile 256 pixels.
QByteArray Capabilities(const QList<QByteArray>& sets = {"jtsk"}, const QByteArray& crs = "EPSG:5514",
    const QByteArray& matrixPrefix = "")
{
    QByteArray xml = "<?xml version=\"1.0\"?><Capabilities xmlns=\"http://www.opengis.net/wmts/1.0\" "
                     "xmlns:ows=\"http://www.opengis.net/ows/1.1\" version=\"1.0.0\"><Contents><Layer>"
                     "<ows:Title>Porosty</ows:Title><ows:Identifier>porosty</ows:Identifier>";
    for (const QByteArray& s : sets)
        xml += "<TileMatrixSetLink><TileMatrixSet>" + s + "</TileMatrixSet></TileMatrixSetLink>";
    xml += "</Layer>";
    for (const QByteArray& s : sets) {
        xml += "<TileMatrixSet><ows:Identifier>" + s + "</ows:Identifier><ows:SupportedCRS>" + crs
            + "</ows:SupportedCRS>";
        // Each level halves the pixel and doubles the tiles along a side, so all three cover the
        // same square of 2048 m: 256 x 8, 2 x 256 x 4 and 4 x 256 x 2.
        for (int level = 0; level < 3; ++level) {
            const int tiles = 1 << level;
            // Seventeen significant digits bring a double through text unchanged. This matters
            // where a test draws at exactly 8, 4 or 2 m a pixel, on the border between two
            // matrices.
            xml += "<TileMatrix><ows:Identifier>" + matrixPrefix + QByteArray::number(level)
                + "</ows:Identifier><ScaleDenominator>" + QByteArray::number((8 >> level) / kPixel, 'g', 17)
                + "</ScaleDenominator><TopLeftCorner>0 2048</TopLeftCorner><TileWidth>256</TileWidth>"
                  "<TileHeight>256</TileHeight><MatrixWidth>"
                + QByteArray::number(tiles) + "</MatrixWidth><MatrixHeight>" + QByteArray::number(tiles)
                + "</MatrixHeight></TileMatrix>";
        }
        xml += "</TileMatrixSet>";
    }
    return xml + "</Contents></Capabilities>";
}

// A tile whose every pixel tells where it lies: red its column, green its
// row (from the top), blue the tile's column and row.
QImage PatternTile(int column, int row)
{
    // The side of 256 lets x and y fit a colour byte. The blue values 20, 60, 100 and 140 tell the
    // four tiles of matrix "1" apart; in a wider matrix they repeat, as column 2 of row 0 also
    // gives 100.
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) image.setPixel(x, y, qRgb(x, y, 20 + 40 * column + 80 * row));
    return image;
}

class WmtsDrawingTest : public WebLayerTest {
protected:
    void SetUp() override
    {
        WebLayerTest::SetUp();
        layer.URL = server.url("/wmts");
        layer.WMTS = true;
        layer.PNG = true;
        layer.Layer = QStringLiteral("porosty");
        layer.Version = QStringLiteral("1.0.0");
        // The handler reads capabilities and tile at the time of a request, so a test may change
        // them after SetUp. Without a tile function the answer is the pattern of the column and
        // row asked for.
        server.handler = [this](const TFakeMapServer::TRequest& r) -> TFakeMapServer::TAnswer {
            if (r.value("request") == QLatin1String("GetCapabilities"))
                return TFakeMapServer::Xml(capabilities);
            if (tile) return tile(r);
            return TFakeMapServer::Picture(
                PatternTile(r.value("TileCol").toInt(), r.value("TileRow").toInt()));
        };
    }
    // Repeats the path rule of the renderer independently. The set is inserted as given, so
    // callers must pass a name that the reduction would leave unchanged, as "jtsk" is.
    QString CacheFolder(const QString& set)
    {
        return renderer->StoreDirectory + QStringLiteral("/wmsoffline/vrstva/") + SafePathPart(layer.URL)
            + QStringLiteral("/porosty/") + set + QLatin1Char('/');
    }

    QByteArray capabilities = Capabilities();
    std::function<TFakeMapServer::TAnswer(const TFakeMapServer::TRequest&)> tile;
};

TEST_F(WmtsDrawingTest, TheMatrixIsTheFirstWhoseTilesAreNotMagnified)
{
    // The capabilities are parsed and applied directly, without the server or a drawing, because
    // the choice of the matrix needs just the set and a projection.
    TWmtsCapabilities caps;
    ASSERT_EQ(ParseWmtsCapabilities(Capabilities(), caps), 0);
    layer.ApplyCapabilities(caps);
    auto* set = dynamic_cast<TGis_KavraTilesMatrixSet*>(layer.TileMatrixSetList()->Get(0));
    ASSERT_TRUE(set);
    T_Page page;
    page.SetRect(0, 0, 100, 100);
    // With one pixel to a metre, the scale given to ChangeProjection is itself the metres a pixel.
    page.SetResolution(1, 1);
    TPageProjection projection;
    // At 5 m a pixel, the 8 m pixels of matrix 0 would be enlarged, so matrix 1 with 4 m is taken.
    // A scale equal to a matrix's own still counts as fitting. At 0.5 m all three would be
    // enlarged, and the last one is used.
    for (const auto& [metresPerPixel, matrix] :
        {std::pair {16.0, 0}, {8.0, 0}, {5.0, 1}, {4.0, 1}, {2.0, 2}, {0.5, 2}}) {
        projection.ChangeProjection({0, 0}, metresPerPixel, &page);
        EXPECT_EQ(Tgis_WMSLayerInterpret::ChooseMatrix(set, projection), matrix) << metresPerPixel;
    }
    set->InsertElement(0, new TOwnerEntity());
    EXPECT_EQ(Tgis_WMSLayerInterpret::ChooseMatrix(set, projection), -1);
}

TEST_F(WmtsDrawingTest, TilesLandWhereMatrixColumnAndRowSayAndTheSecondDrawingAsksNothing)
{
    // 4 m a pixel: matrix "1"; the view 824..1224 meets all four tiles.
    Draw(1024, 1024, 4);
    EXPECT_EQ(layer.Error, 0);
    EXPECT_EQ(server.count("GetCapabilities"), 1);
    ASSERT_EQ(server.count("GetTile"), 4);
    for (const TFakeMapServer::TRequest& r : server.requests)
        if (r.value("request") == QLatin1String("GetTile")) {
            EXPECT_EQ(r.value("TileMatrixSet"), QStringLiteral("jtsk"));
            EXPECT_EQ(r.value("TileMatrix"), QStringLiteral("1"));
            EXPECT_EQ(r.value("layer"), QStringLiteral("porosty"));
            EXPECT_EQ(r.value("format"), QStringLiteral("image/png"));
            EXPECT_EQ(r.value("style"), QStringLiteral("default"));
        }
    // Computes each pixel's colour from the ground up. Pixel (0, 0) has its centre at 826, 1222:
    // column 0, row int(826 / 1024) = 0, and inside the tile int(826 / 4) = 206 both ways. The
    // view's edge at 824 is a multiple of 4, so screen and tile pixels coincide and the colours
    // can be compared exactly.
    const auto wrongPixels = [this] {
        int wrong = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const double mx = 824 + (x + 0.5) * 4, my = 1224 - (y + 0.5) * 4;
                const int column = int(mx / 1024), row = int((2048 - my) / 1024);
                const int px = int((mx - column * 1024) / 4), py = int((2048 - row * 1024 - my) / 4);
                if (At(x, y) != qRgb(px, py, 20 + 40 * column + 80 * row)) ++wrong;
            }
        return wrong;
    };
    EXPECT_EQ(wrongPixels(), 0);
    // The name reads matrix 1, column 1, row 0.
    EXPECT_TRUE(QFileInfo(CacheFolder("jtsk") + "1-1-0.png").isFile());

    server.requests.clear();
    Draw(1024, 1024, 4);
    // Not even the capabilities are asked for again, since the layer keeps the matrices loaded by
    // the first drawing.
    EXPECT_EQ(server.requests.size(), 0);
    EXPECT_EQ(wrongPixels(), 0);
}

TEST_F(WmtsDrawingTest, TheTilesOfTwoMatrixSetsWithTheSameMatrixNamesStayApart)
{
    capabilities = Capabilities({"jtsk", "jtsk-ortofoto"});
    tile = [](const TFakeMapServer::TRequest& r) {
        return TFakeMapServer::Picture(Solid(
            256, 256, r.value("TileMatrixSet") == QLatin1String("jtsk") ? qRgb(255, 0, 0) : qRgb(0, 0, 255)));
    };
    Draw(1024, 1024, 8);  // matrix "0": one tile
    // The link of the first set is the one in use until the test picks another.
    EXPECT_EQ(At(50, 50), qRgb(255, 0, 0));
    ASSERT_EQ(server.count("GetTile"), 1);

    auto* entity = dynamic_cast<TEntity*>(layer.LayersList()->FindElementName(QStringLiteral("porosty")));
    ASSERT_TRUE(entity);
    auto* second = dynamic_cast<TGis_KavraTilesMatrixSetLink*>(
        entity->FindElementName(QStringLiteral("jtsk-ortofoto")));
    ASSERT_TRUE(second);
    // From here on the layer draws from the second set. Its tile has the same matrix, column and
    // row as the one already cached, so only the set's folder keeps them apart.
    layer.SetTileMatrixSetLink(second);
    Draw(1024, 1024, 8);
    // The count runs over both drawings. Staying at 1 would mean that the red tile of the first
    // set was taken from the cache.
    EXPECT_EQ(server.count("GetTile"), 2);
    EXPECT_EQ(At(50, 50), qRgb(0, 0, 255));
    EXPECT_TRUE(QFileInfo(CacheFolder("jtsk") + "0-0-0.png").isFile());
    EXPECT_TRUE(QFileInfo(CacheFolder("jtsk-ortofoto") + "0-0-0.png").isFile());
}

// A tile answer that is no picture leaves its tile empty and uncached
// (Error 11); the other tiles are drawn all the same.
TEST_F(WmtsDrawingTest, BadTileAnswersLeaveTheirTilesEmptyUncachedAndTheRestIsDrawn)
{
    const QByteArray png = TFakeMapServer::Png(Solid(256, 256, qRgb(255, 0, 0)));
    tile = [&](const TFakeMapServer::TRequest& r) -> TFakeMapServer::TAnswer {
        const int column = r.value("TileCol").toInt(), row = r.value("TileRow").toInt();
        // Three of the four tiles fail, each for another reason: the status although the picture
        // is valid, the content type, and bytes that do not decode.
        if (column == 0 && row == 0) return {404, "Not Found", "image/png", png, 0};
        if (column == 1 && row == 0)
            return TFakeMapServer::Xml("<?xml version=\"1.0\"?><ExceptionReport><Exception "
                                       "exceptionCode=\"TileOutOfRange\"/></ExceptionReport>");
        if (column == 0 && row == 1) return {200, "OK", "image/png", "<?wms nothing", 0};
        return TFakeMapServer::Picture(Solid(256, 256, qRgb(0, 0, 255)));
    };
    Draw(1024, 1024, 4);
    EXPECT_EQ(server.count("GetTile"), 4);
    EXPECT_EQ(layer.Error, 11);
    // The seams lie in the middle of the bitmap, at 50, so 10 and 90 are well inside the four
    // tiles.
    EXPECT_EQ(At(10, 10), kWhite);  // column 0, row 0
    EXPECT_EQ(At(90, 10), kWhite);  // column 1, row 0
    EXPECT_EQ(At(10, 90), kWhite);  // column 0, row 1
    EXPECT_EQ(At(90, 90), qRgb(0, 0, 255));
    // Listing the whole folder also shows that no empty or partial file was left for a failed
    // tile.
    EXPECT_EQ(QDir(CacheFolder("jtsk")).entryList(QDir::Files), QStringList {QStringLiteral("1-1-1.png")});

    server.requests.clear();
    Draw(1024, 1024, 4);
    EXPECT_EQ(server.count("GetTile"), 3);  // the bad ones are asked again
}

TEST_F(WmtsDrawingTest, ACachedFileThatIsNoPictureIsFetchedAgain)
{
    Draw(1024, 1024, 8);
    ASSERT_EQ(server.count("GetTile"), 1);
    QFile broken(CacheFolder("jtsk") + "0-0-0.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("cut");
    // Closing writes the buffered bytes out, so that the next drawing finds the damaged file and
    // not an empty one.
    broken.close();
    Draw(1024, 1024, 8);
    EXPECT_EQ(server.count("GetTile"), 2);
    EXPECT_NE(At(50, 50), kWhite);
    // The damaged file has been replaced by a readable one, so a later drawing can use the cache
    // again.
    EXPECT_TRUE(!QImage(CacheFolder("jtsk") + "0-0-0.png").isNull());
}

// The names of a server's sets and matrices never lead a cache file out
// of the cache's folder.
TEST_F(WmtsDrawingTest, TheCacheStaysInItsFolderWhateverTheServerNames)
{
    // Used raw, the set's ".." and the four of the matrix name would climb from the "porosty"
    // folder to the temporary directory itself, and the file would be unikl-0-0-0.png there.
    capabilities = Capabilities({".."}, "EPSG:5514", "../../../../unikl-");
    Draw(1024, 1024, 8);
    ASSERT_EQ(server.count("GetTile"), 1);
    // The server gets its own name back unchanged; the reduction applies to the path of the cache
    // alone.
    EXPECT_EQ(server.requests.last().value("TileMatrix"), QStringLiteral("../../../../unikl-0"));
    QStringList files;
    // The search starts above the store and includes hidden files, so that a tile written beside
    // the store would be counted too.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(dir.path()).relativeFilePath(it.next());
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("store/wmsoffline/vrstva/"))) << files[0].toStdString();
    // The set ".." has become the folder "__", and the slashes of the matrix name are underscores,
    // which leaves one file name.
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("/__/.._.._.._.._unikl-0-0-0.png")))
        << files[0].toStdString();
}

TEST_F(WmtsDrawingTest, ALayerWithoutASetOfTheNationalGridDrawsNothing)
{
    capabilities = Capabilities({"google"}, "urn:ogc:def:crs:EPSG::3857");
    Draw(1024, 1024, 8);
    EXPECT_EQ(layer.Error, 15);
    EXPECT_EQ(server.count("GetCapabilities"), 1);
    // The capabilities were read, but their one set is in Web Mercator, so there is no matrix to
    // take tiles from.
    EXPECT_EQ(server.count("GetTile"), 0);
    EXPECT_EQ(At(50, 50), kWhite);
    EXPECT_TRUE(layer.LoadTileMatrixOnly);

    // No layer named: nothing is asked at all.
    server.requests.clear();
    layer.Layer.clear();
    Draw(1024, 1024, 8);
    // This time the capabilities are not requested either; the missing layer name ends the drawing
    // before that.
    EXPECT_EQ(server.requests.size(), 0);
}

TEST_F(WmtsDrawingTest, TheCacheLiesInTheStoreDirectoryOfTheOptions)
{
    // The store directory is a setting of the whole process, so its value is kept here and put
    // back at the end.
    const QString savedStore = GetStoreDirectory();
    auto* options = new TOptions();
    main->AddElement(options);
    main->options = ElementHandle(options);
    options->SetStoreDirectory(dir.filePath(QStringLiteral("STORE")));
    QDir().mkpath(dir.filePath(QStringLiteral("STORE")));
    renderer->StoreDirectory = dir.filePath(QStringLiteral("none"));  // no such folder: taken again
    Draw(1024, 1024, 8);
    // The renderer's own field now holds the folder from the options, with a separator at its end.
    EXPECT_EQ(renderer->StoreDirectory, dir.filePath(QStringLiteral("STORE")) + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("STORE/wmsoffline/vrstva/")) + SafePathPart(layer.URL)
        + QStringLiteral("/porosty/jtsk/0-0-0.png"))
                    .isFile());

    // Without options: "Store" in the engine root.
    main->options = 0;
    // An empty name is no folder either, so the directory is determined anew, this time without
    // options to ask.
    renderer->StoreDirectory.clear();
    EXPECT_EQ(renderer->CacheDirectory(layer, QStringLiteral("jtsk")),
        ExpandRootPath(QStringLiteral("Store")) + QStringLiteral("/wmsoffline/vrstva/")
            + SafePathPart(layer.URL) + QStringLiteral("/porosty/jtsk/"));
    SetStoreDirectory(savedStore);
}

}  // namespace
