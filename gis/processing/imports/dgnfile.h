#pragma once
// Design files of version 7 (16-bit words, VAX D floating point) as plain
// data: the format driver that recognises such a file, loads it and decodes
// its graphic elements (lines, line strings, shapes, curves, arcs, cells,
// texts and text nodes) into model coordinates. Building map objects from
// them is the import tool's business; this layer only reads bytes.
//
// An element that cannot be decoded (a vertex or character count that
// claims more than the element holds, a coordinate beyond 1e8, a record
// cut short) is left out and reported with its type name and byte
// position; reading goes on with the next element.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace dx::dgn {

struct TDgnPoint {
    double x = 0, y = 0, z = 0;
};

// What one graphic element became.
enum class TDgnKind { Cell, Line, Arc, Text, TextNode };

struct TDgnElement {
    TDgnKind kind = TDgnKind::Line;
    int type = 0;                   // element type of the file (3 line, 4 line string, ...)
    int level = 0;                  // 0..63
    bool complex = false;           // a component of the preceding complex header
    int64_t offset = 0;             // byte position of the element
    int druh = 1;                   // element class + 1
    int barva = 0;                  // mapped colour code
    std::vector<TDgnPoint> points;  // vertices; a cell's or text's origin alone
    TDgnPoint low, high;            // range box (unbiased, in master units less the origin)
    QString text;                   // text characters, cell name
    int font = 0;
    int just = 0;
    double lengthMult = 0;  // raw multipliers of the record
    double heightMult = 0;
    double rotation = 0;  // radians in [0, 2pi)
};

struct TDgnProblem {
    int64_t offset = 0;
    int type = 0;
    QString message;  // "Chyba importu: " + type name + three spaces + position
    QString reason;   // what was wrong, for the log
};

struct TDgnOptions {
    bool ignore3d = false;  // read with the 2D layouts even when the header says 3D
};

struct TDgnDrawing {
    bool is3d = false;
    bool headerRead = false;
    bool endMarker = false;  // the file ended with its 0xFFFF word
    int64_t prep = 1;        // units of resolution per master unit
    TDgnPoint origin;        // global origin in master units, taken from every coordinate
    std::vector<TDgnElement> elements;
    std::vector<TDgnProblem> problems;
};

// Coordinates whose plane value reaches beyond this are refused.
inline constexpr double kDgnCoordLimit = 1e8;

// The name of an element type as messages show it ("LINE_ELM", ...,
// "Neznámý element").
QString DgnTypeName(int type);

// True when the bytes start like a design file of version 7: a design-file
// header element (type 9, level 8) of the size that version writes.
bool IdentifyDgn(const QByteArray& head);

// Loads the whole file; false with error set when it cannot be read.
bool OpenDgn(const QString& path, QByteArray* data, QString* error);

// Decodes every element of the file's bytes. Never reads past data.
TDgnDrawing ReadDgn(const QByteArray& data, const TDgnOptions& options = {});

// The VAX D double of four 16-bit words (most significant first) as IEEE.
double VaxToIeee(const uint16_t words[4]);

// Six Radix-50 characters of two words.
QString Radix50Name(uint16_t w0, uint16_t w1);

}  // namespace dx::dgn
