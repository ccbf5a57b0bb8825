// The capabilities of a WMTS server taken by a web map layer, fetched from a
// server of the test: the matrix sets of the national grid with their
// matrices, the layers with their links and limits, the links to sets of
// another grid dropped, the service's title and version, a second load,
// the load of one layer's matrix sets only, and the failures by code.
#include "gis/render/tiles/wms.h"

#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/values/values.h"
#include "gis/render/tiles/fakemapserver_test.h"
#include "gis/render/tiles/registration.h"
#include "gis/render/tiles/tiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Two layers, three matrix sets: "jtsk" and "jtsk256" in the national grid
// (named in two ways), "google" in EPSG:3857.
const QByteArray kCapabilities = R"(<?xml version="1.0" encoding="UTF-8"?>
<Capabilities xmlns="http://www.opengis.net/wmts/1.0" xmlns:ows="http://www.opengis.net/ows/1.1" version="1.0.0">
 <ows:ServiceIdentification><ows:Title>Lesy</ows:Title><ows:Abstract>Mapa lesů</ows:Abstract></ows:ServiceIdentification>
 <Contents>
  <Layer><ows:Title>Porosty</ows:Title><ows:Identifier>porosty</ows:Identifier>
   <TileMatrixSetLink><TileMatrixSet>jtsk</TileMatrixSet>
    <TileMatrixSetLimits>
     <TileMatrixLimits><TileMatrix>0</TileMatrix><MinTileRow>0</MinTileRow><MaxTileRow>0</MaxTileRow><MinTileCol>0</MinTileCol><MaxTileCol>0</MaxTileCol></TileMatrixLimits>
     <TileMatrixLimits><TileMatrix>1</TileMatrix><MinTileRow>1</MinTileRow><MaxTileRow>x</MaxTileRow><MinTileCol>0</MinTileCol><MaxTileCol>1</MaxTileCol></TileMatrixLimits>
    </TileMatrixSetLimits>
   </TileMatrixSetLink>
   <TileMatrixSetLink><TileMatrixSet>google</TileMatrixSet></TileMatrixSetLink>
   <TileMatrixSetLink><TileMatrixSet>jtsk256</TileMatrixSet></TileMatrixSetLink>
  </Layer>
  <Layer><ows:Title>Ortofoto</ows:Title><ows:Identifier>orto</ows:Identifier>
   <TileMatrixSetLink><TileMatrixSet>google</TileMatrixSet></TileMatrixSetLink>
  </Layer>
  <TileMatrixSet><ows:Identifier>jtsk</ows:Identifier><ows:SupportedCRS>urn:ogc:def:crs:EPSG:6.3:5514</ows:SupportedCRS>
   <TileMatrix><ows:Identifier>0</ows:Identifier><ScaleDenominator>28571,428571428572</ScaleDenominator><TopLeftCorner>-751000 -1048952</TopLeftCorner><TileWidth>256</TileWidth><TileHeight>256</TileHeight><MatrixWidth>1</MatrixWidth><MatrixHeight>1</MatrixHeight></TileMatrix>
   <TileMatrix><ows:Identifier>1</ows:Identifier><ScaleDenominator>14285.714285714286</ScaleDenominator><TopLeftCorner>-751000.5 -1048952.25</TopLeftCorner><TileWidth>256</TileWidth><TileHeight>128</TileHeight><MatrixWidth>2</MatrixWidth><MatrixHeight>4</MatrixHeight></TileMatrix>
  </TileMatrixSet>
  <TileMatrixSet><ows:Identifier>google</ows:Identifier><ows:SupportedCRS>urn:ogc:def:crs:EPSG::3857</ows:SupportedCRS>
   <TileMatrix><ows:Identifier>0</ows:Identifier><ScaleDenominator>559082264.0287178</ScaleDenominator><TopLeftCorner>-20037508.34 20037508.34</TopLeftCorner><TileWidth>256</TileWidth><TileHeight>256</TileHeight><MatrixWidth>1</MatrixWidth><MatrixHeight>1</MatrixHeight></TileMatrix>
  </TileMatrixSet>
  <TileMatrixSet><ows:Identifier>jtsk256</ows:Identifier><ows:SupportedCRS>EPSG:5514</ows:SupportedCRS>
   <TileMatrix><ows:Identifier>0</ows:Identifier><ScaleDenominator>1000</ScaleDenominator><TopLeftCorner>0 0</TopLeftCorner><TileWidth>x</TileWidth><TileHeight>256</TileHeight><MatrixWidth>3</MatrixWidth><MatrixHeight>3</MatrixHeight></TileMatrix>
  </TileMatrixSet>
 </Contents>
</Capabilities>)";

// Every test gets its own server, answer and layer. The server hands out whatever the answer
// member holds when a request arrives, so a test changes what the next load sees by assigning to
// it, without touching the handler.
class WmtsCapabilitiesTest : public ::testing::Test {
protected:
    // The registrations run before each test in the same process, so they must bear being
    // repeated. The property access by name and the model file in the tests below rely on them.
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterTileLayerClasses();
        // A fatal failure here keeps the test body from running, so no test goes on to ask a
        // server that is not there.
        ASSERT_TRUE(server.listening());
        // The lambda reads the member through this at the time of the request; capturing the
        // answer by value would freeze it at its state during SetUp.
        server.handler = [this](const TFakeMapServer::TRequest&) { return answer; };
        answer = TFakeMapServer::Xml(kCapabilities);
        layer.SetName(QStringLiteral("wmts"));
        layer.URL = server.url("/wmts");
        layer.WMTS = true;
    }
    // The link named by the set in the server layer's entity; none when
    // missing.
    TGis_KavraTilesMatrixSetLink* Link(const QString& serverLayer, const QString& set)
    {
        // A server layer that was not loaded and one without the link both give null, so a test
        // that has to tell them apart looks up the entity itself, as is done for "orto".
        auto* entity = dynamic_cast<TEntity*>(layer.LayersList()->FindElementName(serverLayer));
        return entity ? dynamic_cast<TGis_KavraTilesMatrixSetLink*>(entity->FindElementName(set)) : nullptr;
    }

    TFakeMapServer server;
    TFakeMapServer::TAnswer answer;
    Tgis_WMSLayer layer;
};

// Follows one full load from the request to the finished elements. The expected numbers come from
// the capabilities above, with 0.00028 m per pixel at scale 1.
TEST_F(WmtsCapabilitiesTest, TheNationalGridsSetsBecomeMatrixSetsAndEveryLinkHoldsItsSet)
{
    // Writing True to the property starts the load, the way a script or a property editor would
    // reach it; the other tests call the method.
    layer.SetPropertyStringByName(QStringLiteral("LoadInfo"), QStringLiteral("True"));
    ASSERT_EQ(layer.Error, 0);
    ASSERT_EQ(server.requests.size(), 1);
    // URL holds only the path. The loader appends the query itself, and asks for version 1.0.0
    // although the layer's Version is still empty.
    EXPECT_EQ(
        server.requests[0].rawPath, QByteArray("/wmts?service=WMTS&version=1.0.0&request=GetCapabilities"));
    EXPECT_EQ(layer.Version, QStringLiteral("1.0.0"));
    EXPECT_EQ(layer.Comment, QStringLiteral("Lesy [Mapa lesů]"));
    EXPECT_EQ(layer.EPSG, 5514);

    TOwnerEntity* sets = layer.TileMatrixSetList();
    // Three sets are offered and two are kept, in document order: both
    // "urn:ogc:def:crs:EPSG:6.3:5514" and "EPSG:5514" end with ":5514", while the one ending with
    // 3857 is refused.
    ASSERT_EQ(sets->Count(), 2);
    auto* jtsk = dynamic_cast<TGis_KavraTilesMatrixSet*>(sets->Get(0));
    ASSERT_TRUE(jtsk);
    EXPECT_EQ(jtsk->GetName(), QStringLiteral("jtsk"));
    EXPECT_EQ(jtsk->TileMatrixSet_ID, QStringLiteral("jtsk"));
    EXPECT_EQ(jtsk->EPSG, 5514);
    EXPECT_EQ(dynamic_cast<TGis_KavraTilesMatrixSet*>(sets->Get(1))->GetName(), QStringLiteral("jtsk256"));

    ASSERT_EQ(jtsk->Count(), 2);
    TGis_KavraTilesMatrix* coarse = jtsk->GetTileMatrix(0);
    TGis_KavraTilesMatrix* fine = jtsk->GetTileMatrix(1);
    ASSERT_TRUE(coarse && fine);
    EXPECT_EQ(coarse->Matrix_ID, QStringLiteral("0"));
    EXPECT_TRUE(coarse->WMTS);
    EXPECT_NEAR(coarse->Scale, 28571.428571428572, 1e-9);  // a decimal comma read too
    // TopLeftCorner holds x and then y, so it gives the left edge and the upper edge. The other
    // two edges are worked out from the scale and the counts of tiles and pixels.
    EXPECT_DOUBLE_EQ(coarse->MinX(), -751000);
    EXPECT_DOUBLE_EQ(coarse->MaxY(), -1048952);
    EXPECT_NEAR(coarse->MaxX(), -751000 + 2048, 1e-6);  // 256 pixels of 8 m
    EXPECT_NEAR(coarse->MinY(), -1048952 - 2048, 1e-6);
    EXPECT_DOUBLE_EQ(fine->MinX(), -751000.5);
    EXPECT_DOUBLE_EQ(fine->MaxY(), -1048952.25);
    // The scale 14285.714 times 0.00028 is 4 m per pixel. Two columns of 256 pixels make 2048 m,
    // and so do four rows of 128 pixels; the tile here is not square, so swapped width and height
    // would show.
    EXPECT_NEAR(fine->MaxX(), -751000.5 + 2 * 256 * 4, 1e-6);
    EXPECT_NEAR(fine->MinY(), -1048952.25 - 4 * 128 * 4, 1e-6);
    EXPECT_DOUBLE_EQ(fine->TileHeight, 128);
    EXPECT_EQ(fine->MatrixHeight, 4);
    EXPECT_DOUBLE_EQ(fine->OverX, 0);
    // Both matrices are 2048 m high, but the finer one starts 0.25 m lower and 0.5 m further left,
    // so it alone decides the lower and left edges of the set.
    EXPECT_NEAR(jtsk->MinY(), -1048952.25 - 2048, 1e-6);  // the set encloses its matrices
    EXPECT_DOUBLE_EQ(jtsk->MinX(), -751000.5);
    auto* odd = dynamic_cast<TGis_KavraTilesMatrixSet*>(sets->Get(1));
    // A size that cannot be read becomes 0 and the matrix is still kept, so code that divides by a
    // tile's size has to reckon with zero.
    EXPECT_DOUBLE_EQ(odd->GetTileMatrix(0)->TileWidth, 0);  // not a number

    // The links: each holds its set; the one to "google" is gone.
    TGis_KavraTilesMatrixSetLink* toJtsk = Link(QStringLiteral("porosty"), QStringLiteral("jtsk"));
    ASSERT_TRUE(toJtsk);
    // Compares pointers: the link must hold the very element from the list of sets, not an equal
    // copy.
    EXPECT_EQ(toJtsk->MatrixSet(), jtsk);
    EXPECT_EQ(Link(QStringLiteral("porosty"), QStringLiteral("jtsk256"))->MatrixSet(), odd);
    EXPECT_EQ(Link(QStringLiteral("porosty"), QStringLiteral("google")), nullptr);
    auto* orto = dynamic_cast<TEntity*>(layer.LayersList()->FindElementName(QStringLiteral("orto")));
    ASSERT_TRUE(orto);
    // The server layer keeps its entity even when its only link was dropped, so it still appears
    // in the list, with nothing under it.
    EXPECT_EQ(orto->Count(), 0);

    TGis_KavraTilesMatrixSetLimits* limits = toJtsk->Limits();
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->GetName(), QStringLiteral("Limits - jtsk"));
    ASSERT_EQ(limits->Count(), 2);
    TGis_KavraTilesMatrixLimits* second = limits->GetTileMatrixLimits(1);
    EXPECT_EQ(second->GetName(), QStringLiteral("1"));
    EXPECT_EQ(second->MinTileRow, 1);
    // The unreadable MaxTileRow gives 0 while MinTileRow is 1. The limits are taken as they were
    // read, without ordering the two.
    EXPECT_EQ(second->MaxTileRow, 0);  // not a number
    EXPECT_EQ(second->MaxTileCol, 1);

    TStringListElement* names = layer.LayersNames();
    ASSERT_EQ(names->Count(), 2);
    // The entry reads "porosty~~Porosty=Porosty": the part before the equals sign is its name and
    // the part after it is its string.
    EXPECT_EQ(names->GetNameAtIndex(0), QStringLiteral("porosty~~Porosty"));
    EXPECT_EQ(names->GetString(0), QStringLiteral("Porosty"));
    EXPECT_EQ(names->GetNameAtIndex(1), QStringLiteral("orto~~Ortofoto"));
}

// Loads twice with a tick in between. The counts would double if the second load added to the
// first, and the layer would have more than its four named children if these were made anew
// instead of being found.
TEST_F(WmtsCapabilitiesTest, ASecondLoadReplacesTheFirstAndEmptiesTheTickedLayers)
{
    layer.LoadInfo();
    layer.CheckedLayers()->AddString(QStringLiteral("porosty"));
    layer.LoadInfo();
    EXPECT_EQ(layer.TileMatrixSetList()->Count(), 2);
    EXPECT_EQ(layer.LayersList()->Count(), 2);
    EXPECT_EQ(layer.LayersNames()->Count(), 2);
    EXPECT_EQ(layer.CheckedLayers()->Count(), 0);
    // One child of each name.
    EXPECT_EQ(layer.Count(), 4);
}

// With LoadTileMatrixOnly set, a load serves drawing and not the user's choice of layers, so what
// the user typed or listed must survive it.
TEST_F(WmtsCapabilitiesTest, OneLayersSetsOnlyLeaveTheListsAndTheServicesTextsAlone)
{
    layer.Version = QStringLiteral("1.0.0-own");
    layer.Comment = QStringLiteral("vlastní");
    layer.Layer = QStringLiteral("porosty");
    layer.LoadTileMatrixOnly = true;
    // An entry that no server layer has, so that a count of 1 afterwards shows the list was
    // neither emptied nor filled.
    layer.LayersNames()->AddString(QStringLiteral("kept"));
    layer.LoadInfo();
    EXPECT_EQ(layer.Error, 0);
    EXPECT_EQ(layer.Version, QStringLiteral("1.0.0-own"));
    EXPECT_EQ(layer.Comment, QStringLiteral("vlastní"));
    EXPECT_EQ(layer.LayersNames()->Count(), 1);
    // Only the entity of the layer named in Layer is made, although the server offers two.
    EXPECT_EQ(layer.LayersList()->Count(), 1);
    // No link was set, so the getter takes the first one left under the server layer. That is
    // "jtsk", which also comes first in the document.
    TGis_KavraTilesMatrixSetLink* link = layer.TileMatrixSetLink();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetName(), QStringLiteral("jtsk"));
    EXPECT_EQ(link->MatrixSet()->GetName(), QStringLiteral("jtsk"));
    // The link taken must have become a child of the layer itself, which is what lets it outlast
    // the lists a later load refills.
    EXPECT_GE(layer.IndexOf(link), 0);
    EXPECT_EQ(layer.GetPropertyStringByName(QStringLiteral("TileMatrixSetLink")), ElementHandleText(link));

    // A layer whose only set is in another grid has no link: Error 15.
    layer.SetTileMatrixSetLink(nullptr);
    // The link in use was cleared first; otherwise the getter would go on returning the one kept
    // from "porosty" and the missing link could not be seen.
    layer.Layer = QStringLiteral("orto");
    layer.LoadInfo();
    EXPECT_EQ(layer.Error, 15);
    EXPECT_EQ(layer.TileMatrixSetLink(), nullptr);
}

// One layer goes through all the cases in turn, so each load must also overwrite the code left by
// the one before; the last case in the table has to bring 3 back to 0.
TEST_F(WmtsCapabilitiesTest, FailuresAreToldByTheirCodes)
{
    struct Case {
        const char* what;
        TFakeMapServer::TAnswer answer;
        qint32 error;
    };
    for (const Case& c :
        {
            // The body is a complete capabilities document, so code 1 can come only from the
            // status 500: the status is judged before the body is read.
            Case {"a server error", TFakeMapServer::Xml(kCapabilities, 500), 1},
            Case {"no XML", TFakeMapServer::Xml("<Capabilities><Contents>"), 2},
            Case {"an exception report",
                TFakeMapServer::Xml("<?xml version=\"1.0\"?><ExceptionReport><Exception/></ExceptionReport>"),
                3},
            Case {"any letter case", TFakeMapServer::Xml("<wmts:CAPABILITIES xmlns:wmts=\"x\"/>"), 0},
        }) {
        answer = c.answer;
        layer.LoadInfo();
        // The text of the case is printed with a failure, since the line number is the same for
        // all of them.
        EXPECT_EQ(layer.Error, c.error) << c.what;
    }
    // No server at all.
    layer.URL = QStringLiteral("http://127.0.0.1:1/wmts");
    layer.LoadInfo();
    EXPECT_EQ(layer.Error, 1);
    // A WMS layer loads nothing.
    const int asked = server.requests.size();
    layer.URL = server.url("/wmts");
    layer.WMTS = false;
    // A value that is none of the layer's codes, so that the 0 below proves LoadInfo cleared it
    // and did not just leave it alone.
    layer.Error = 7;
    layer.LoadInfo();
    EXPECT_EQ(layer.Error, 0);
    // The server is reachable again by now, so an unchanged count means that no request was sent,
    // not that one failed.
    EXPECT_EQ(server.requests.size(), asked);
}

// Saves after a load, so the file has to carry both the plain settings and the child elements made
// from the capabilities.
TEST_F(WmtsCapabilitiesTest, TheLayerKeepsItsSettingsAndWhatItLoadedInAModelFile)
{
    layer.Layer = QStringLiteral("porosty");
    layer.PNG = true;
    layer.MaxWidth = 512;
    layer.PNGFormat = QStringLiteral("image/png; mode=8bit");
    layer.LoadInfo();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wms.kvr"));
    SaveElementFile(&layer, file);
    // The pointer owns the loaded element; the cast below only borrows it, and gives null if the
    // file brought back another class.
    std::unique_ptr<TElement> loaded(LoadElementFile(file));
    auto* again = dynamic_cast<Tgis_WMSLayer*>(loaded.get());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->URL, layer.URL);
    EXPECT_TRUE(again->WMTS);
    EXPECT_TRUE(again->PNG);
    EXPECT_EQ(again->MaxWidth, 512);
    EXPECT_EQ(again->PNGFormat, layer.PNGFormat);
    EXPECT_EQ(again->Layer, QStringLiteral("porosty"));
    // This value was never set by the test: it came from the capabilities and was then written to
    // the file with the settings.
    EXPECT_EQ(again->EPSG, 5514);
    EXPECT_EQ(again->TileMatrixSetList()->Count(), 2);
}

}  // namespace
