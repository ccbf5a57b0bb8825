#pragma once
// Map layers exchanged as text: CSV with one column of shapes in WKT
// (POINT, LINESTRING, POLYGON with holes and their MULTI forms, two
// coordinates a vertex), the other columns kept as texts. The reader takes
// bytes from outside: it is strict, stops at the first fault and names it in
// Czech with the line it is on; no input makes it fail otherwise. The writer
// writes numbers that read back to the same doubles.
//
// The file: UTF-8 (a leading byte order mark is skipped), lines ended by LF
// or CR LF, a header line naming the columns, one of them "wkt" (any case).
// The separator is the header's: ";" when it holds one, else a tab when it
// holds one, else ",". A field may be quoted ("..." with "" for a quote
// inside), as a WKT field must be where the separator is ",". Empty lines
// are passed over.
#include "gis/geometry/doublecoord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

enum class TWktKind { Point, LineString, Polygon, MultiPoint, MultiLineString, MultiPolygon };

// One part of a shape: a point (one vertex), a line, or a polygon's ring;
// a ring repeats its first vertex at its end. In a polygon (and in each
// polygon of a multi-polygon) the outer ring comes first and its holes
// follow it, marked Hole.
struct TWktPart {
    std::vector<TDoubleCoord> Coords;
    bool Hole = false;
};

struct TWktShape {
    TWktKind Kind = TWktKind::Point;
    std::vector<TWktPart> Parts;
    // The number of vertices of every part together.
    size_t VertexCount() const;
};

struct TWktRecord {
    int Line = 0;        // the line of the file, from 1
    QStringList Values;  // the other columns, in the header's order
    TWktShape Shape;
};

struct TWktTable {
    QStringList Columns;  // the header without the WKT column
    int WktColumn = 0;    // where the WKT column stood in the header
    std::vector<TWktRecord> Records;
};

// Reads a whole file's bytes into table (replacing what it held). On a
// fault: false, table empty and *error "řádek N: <what>" (N from 1).
bool ReadWktCsv(QByteArrayView bytes, TWktTable& table, QString* error);

// The same from a file; a fault reads "Soubor <path>, řádek N: <what>", or
// says the file cannot be read.
bool ReadWktCsvFile(const QString& path, TWktTable& table, QString* error);

// One shape as WKT, or false with *error when the shape cannot be one
// (a part too short, a ring not closed, a hole before any outer ring, a
// number that is not finite).
bool ShapeToWkt(const TWktShape& shape, QByteArray& out, QString* error);

// Parses one WKT text; on a fault false and *error (without a line).
bool ParseWkt(QByteArrayView text, TWktShape& shape, QString* error);

// The table as CSV ("," never, ";" between fields, the WKT column where
// WktColumn says, fields quoted when they hold ";", a quote or a line
// break), header first; false with *error naming the record's line when a
// shape cannot be written.
bool WriteWktCsv(const TWktTable& table, QByteArray& out, QString* error);
