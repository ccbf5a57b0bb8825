#pragma once
// Web map layers: a layer of a map server placed among the map's layers,
// either a WMS server (GetMap images) or a WMTS server (tiles of the tile
// matrix sets its capabilities describe, in the national grid EPSG:5514).
// The renderer is Tgis_WMSLayerInterpret (wmsinterpret.h).
//
// Loading the capabilities of a WMTS layer (LoadInfo) fills its children:
//   _LayersList        one entity per server layer, named by its identifier,
//                      holding a link per tile matrix set it offers (named
//                      by the set, holding the set's limits)
//   _TileMatrixSetList the accepted matrix sets (those in EPSG:5514)
//   _Layers            "identifier~~title=title" per server layer
//   _CheckedLayers     emptied by a full load; what the user ticked
// Every link ends up holding its matrix set; links to sets in another
// coordinate system are dropped.
#include "core/model/entity.h"

#include <QByteArray>
#include <QString>

#include <vector>

class TGis_KavraTilesMatrixSetLink;
class TStringListElement;

// The failures a layer reports in Error.
enum : qint32 {
    wmsErrNone = 0,
    wmsErrRequest = 1,  // the capabilities could not be fetched; a GetMap image failed
    wmsErrNotXml = 2,   // the capabilities are no well-formed XML document
    wmsErrNotCapabilities = 3,
    wmsErrTile = 11,         // a tile answer was no picture
    wmsErrNoMatrixSet = 15,  // no link to an EPSG:5514 set for the layer
};

// The OGC Web Services Common 1.1 namespace of identifiers and titles.
inline const char* const kOwsNamespace = "http://www.opengis.net/ows/1.1";

// WMTS capabilities as read, before they become elements.
struct TWmtsMatrix {
    QString id;
    double scale = 0;
    double topLeftX = 0;
    double topLeftY = 0;
    qint32 tileWidth = 0;
    qint32 tileHeight = 0;
    qint32 matrixWidth = 0;
    qint32 matrixHeight = 0;
};
struct TWmtsMatrixSet {
    QString id;
    QString crs;
    std::vector<TWmtsMatrix> matrices;
};
struct TWmtsMatrixLimits {
    QString matrix;
    qint32 minRow = 0;
    qint32 maxRow = 0;
    qint32 minCol = 0;
    qint32 maxCol = 0;
};
struct TWmtsLink {
    QString set;
    // One list per TileMatrixSetLimits element, in document order.
    std::vector<std::vector<TWmtsMatrixLimits>> limits;
};
struct TWmtsLayer {
    QString id;
    QString title;
    std::vector<TWmtsLink> links;
};
struct TWmtsCapabilities {
    QString version;
    QString title;     // "?" when missing
    QString abstract;  // "?" when missing
    std::vector<TWmtsMatrixSet> sets;
    std::vector<TWmtsLayer> layers;
};

// Reads a capabilities document: wmsErrNone, wmsErrNotXml or
// wmsErrNotCapabilities (a root element whose name does not hold
// "Capabilities", any letter case).
qint32 ParseWmtsCapabilities(const QByteArray& xml, TWmtsCapabilities& caps);

// Whether a coordinate system name is the national grid (ends with ":5514",
// any letter case).
bool IsNationalGridCrs(const QString& crs);

class Tgis_WMSLayer : public TOwnerEntity {
    KAVRA_CLASS(Tgis_WMSLayer, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<Tgis_WMSLayer>& b);

    // The link in use: the one last set or, when none was, the first link
    // among the layer's children (taken once and kept). Setting frees the
    // link set before and makes the new one a child of the layer.
    TGis_KavraTilesMatrixSetLink* TileMatrixSetLink();
    void SetTileMatrixSetLink(TGis_KavraTilesMatrixSetLink* link);

    // Loads the capabilities of a WMTS layer from URL (nothing but Error 0
    // for a WMS layer).
    void LoadInfo();
    // Takes read capabilities as LoadInfo does after fetching them.
    void ApplyCapabilities(const TWmtsCapabilities& caps);

    // The children capabilities fill, found by name or made.
    TOwnerEntity* LayersList();
    TOwnerEntity* TileMatrixSetList();
    TStringListElement* LayersNames();
    TStringListElement* CheckedLayers();

    QString URL;
    QString Version;
    QString Layers;
    QString Comment;
    QString LibraryName;
    qint32 MaxWidth = 0;   // 0: 1000
    qint32 MaxHeight = 0;  // 0: 1000
    double MinScale = 0;
    double MaxScale = 0;
    bool PNG = false;
    bool Transparent = false;
    QString PNGFormat;
    qint32 EPSG = 0;  // 0: "EPSG:102067"
    bool WMTS = false;
    QString Layer;
    QString TileMatrixSetName;
    bool LoadTileMatrixOnly = false;
    qint32 Error = 0;

private:
    template <class T> T* NamedChild(const char* name);
    quint32 m_link = 0;  // reference number: freed elsewhere reads as none
};

// Registers the web map layer (once).
void RegisterWmsLayerClasses();
