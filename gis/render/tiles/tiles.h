#pragma once
// Tile pyramids. A tile layer shows a map cut beforehand into image tiles at
// several scales, kept in one folder with its description "MapTiles.xml";
// the layer reads the description into its matrices, one per level of the
// pyramid, coarsest first. The same matrix classes, grouped in matrix sets,
// with the links of a server's layers to the sets and the limits of the
// tiles a server has, carry the tile matrix sets of a WMTS server's
// capabilities.
//
// MapTiles.xml (the root element's name is free):
//   <any>
//     <name>map name</name> <ext>png</ext>
//     <TileMatrixSet>
//       <any> <ID>L1</ID> <MinX>..</MinX> <MinY>..</MinY>
//             <TileWidth>..</TileWidth> <TileHeight>..</TileHeight>
//             <OverX>..</OverX> <OverY>..</OverY>
//             <MatrixWidth>..</MatrixWidth> <MatrixHeight>..</MatrixHeight> </any>
//       ...
//     </TileMatrixSet>
//   </any>
// MinX, MinY, the tile sizes and the matrix sizes are whole numbers (0 when
// they are not), the overlaps decimal numbers ("." or ","; 0 when none).
// Tile files: MapDir + ID + "_" + column + "-" + row + "." + ext, columns
// and rows counted from 0 at the matrix's left and bottom edges.
#include "gis/geometry/rectentity.h"

#include <QByteArray>
#include <QString>

#include <vector>

// One level of a pyramid: its rectangle is the area its tiles cover. Tile
// sizes are model metres in a tile layer and pixels in a WMTS matrix.
class TGis_KavraTilesMatrix : public TRectEntity {
    KAVRA_CLASS(TGis_KavraTilesMatrix, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TGis_KavraTilesMatrix>& b);

    QString Matrix_ID;
    double Scale = 0;  // the scale denominator (WMTS matrices only)
    double TileWidth = 0;
    double TileHeight = 0;
    double OverX = 0;  // overlap of neighbouring tiles, model units
    double OverY = 0;
    qint32 MatrixWidth = 0;   // columns
    qint32 MatrixHeight = 0;  // rows
    bool WMTS = false;
};

// A tile matrix set of a WMTS server: its matrices are its children, in the
// server's order; its rectangle encloses them.
class TGis_KavraTilesMatrixSet : public TRectEntity {
    KAVRA_CLASS(TGis_KavraTilesMatrixSet, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TGis_KavraTilesMatrixSet>& b);

    // The child at the index when it is a matrix, else none.
    TGis_KavraTilesMatrix* GetTileMatrix(int index);

    QString TileMatrixSet_ID;
    qint32 EPSG = 0;
    bool WMTS = false;
};

// The limits of one matrix: the rows and columns a server has tiles of.
// Named by its matrix identifier. Drawing does not consult them.
class TGis_KavraTilesMatrixLimits : public TOwnerEntity {
    KAVRA_CLASS(TGis_KavraTilesMatrixLimits, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TGis_KavraTilesMatrixLimits>& b);

    qint32 MinTileRow = 0;
    qint32 MaxTileRow = 0;
    qint32 MinTileCol = 0;
    qint32 MaxTileCol = 0;
};

// The limits of every matrix of a set (its children).
class TGis_KavraTilesMatrixSetLimits : public TOwnerEntity {
    KAVRA_CLASS(TGis_KavraTilesMatrixSetLimits, TOwnerEntity)
public:
    // The child at the index when it is a matrix's limits, else none.
    TGis_KavraTilesMatrixLimits* GetTileMatrixLimits(int index);
};

// A server layer's link to a matrix set, named by the set's identifier.
// Reading MatrixSet or Limits answers the element last set or, when none
// was, the first child of that class (found once and kept). Setting one
// frees the element set before and makes the new one a child of the link.
class TGis_KavraTilesMatrixSetLink : public TOwnerEntity {
    KAVRA_CLASS(TGis_KavraTilesMatrixSetLink, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TGis_KavraTilesMatrixSetLink>& b);

    TGis_KavraTilesMatrixSet* MatrixSet();
    void SetMatrixSet(TGis_KavraTilesMatrixSet* set);
    TGis_KavraTilesMatrixSetLimits* Limits();
    void SetLimits(TGis_KavraTilesMatrixSetLimits* limits);

private:
    quint32 m_matrixSet = 0;  // reference numbers: freed elsewhere reads as none
    quint32 m_limits = 0;
};

// The values of one matrix of a description.
struct TTilesMatrixDefinition {
    QString id;
    double minX = 0;
    double minY = 0;
    double tileWidth = 0;
    double tileHeight = 0;
    double overX = 0;
    double overY = 0;
    qint32 matrixWidth = 0;
    qint32 matrixHeight = 0;
};

// A description as read: false (and the reason) when the bytes are no
// well-formed XML document.
// Whether a matrix ID or an extension is a plain name, which stays inside
// the pyramid's folder as part of a tile's file name: not dots only,
// without path delimiters, a drive's colon or control characters (empty is
// plain).
bool IsPlainTileName(const QString& name);

struct TTilesDefinition {
    QString name;
    QString ext;
    std::vector<TTilesMatrixDefinition> matrices;
};
// False, with the reason in error when given, for a document that is no
// well-formed XML or that names a matrix or an extension that is no plain
// name.
bool ParseTilesDefinition(const QByteArray& xml, TTilesDefinition& definition, QString* error = nullptr);

// The tile layer: the matrices of its description are its children, in the
// order of the file; its rectangle encloses them all.
class TGis_KavraTilesLayer : public TRectEntity {
    KAVRA_CLASS(TGis_KavraTilesLayer, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TGis_KavraTilesLayer>& b);

    QString MapDir() const { return m_mapDir; }
    // Adds a trailing path delimiter to a folder that lacks one.
    void SetMapDir(const QString& dir);
    // The child at the index when it is a matrix, else none.
    TGis_KavraTilesMatrix* GetTileMatrix(int index);
    // (Re)reads MapTiles.xml from MapDir: every child freed first; Error 1
    // when the file is missing, else 0 with Registered set. A file that
    // cannot be read or is refused by ParseTilesDefinition (no well-formed
    // XML document, a matrix or an extension that is no plain name) leaves
    // the layer empty with Error 2 (it is not drawn either).
    void ReadDefinition();
    // The file name of a tile in MapDir; empty (no tile) when the matrix's
    // ID or the extension is no plain name, which could lead elsewhere.
    QString TileFileName(const TGis_KavraTilesMatrix* matrix, int column, int row) const;

    QString MapName;
    QString Ext;
    QString MapID;
    QString Subject;
    QString Project;
    QString user;
    qint32 Plocha = 0;
    bool Registered = false;
    qint32 Error = 0;

private:
    QString m_mapDir;
};

// Registers the tile classes (once).
void RegisterTilesClasses();
