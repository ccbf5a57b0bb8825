#pragma once
// The engine's colour palette and the colour index that every symbol, style
// and renderer stores.
//
// A colour index is either a position in the engine palette or, with bit 15
// (0x8000) set, a direct colour of 5 bits per component: v is the two's
// complement negation of the index's low 16 bits, red = (v >> 10) & 31,
// green = (v >> 5) & 31, blue = v & 31, each shifted left by 3 (248 becomes
// 255). Packing a colour gives -v as a 16-bit value, with bit 15 always set:
// black packs to 0x8000, so that it never reads back as palette position 0.
//
// A colour (TColor) is 0x00BBGGRR, red in the low byte; black is 0 and is a
// colour like any other. "No colour" is clNone, which is no 0x00BBGGRR value:
// an index that names no palette entry gives it, and a drawer draws nothing
// in it.
//
// The palette text file (PALETA.TXT, any name) holds one colour a line, in
// palette order:
//
//   R G B name
//
// three integers 0..63 (six bits a component) separated by blanks, then the
// rest of the line as the colour's name. A component c reads as 4*c, plus 3
// when 4*c exceeds 128 (63 -> 255, 32 -> 128, 33 -> 135); only the low 8
// bits count. An empty name reads as "Color " and the entry's position. A
// line whose three numbers do not read adds no entry. Written lines have
// each number right-aligned in three characters and one blank between the
// numbers, one blank and the name after them; the file is code page 1250.
#include "core/values/values.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

using TColor = qint32;
// No colour at all: not drawn.
inline constexpr TColor clNone = 0x1FFFFFFF;

// Whether the colour is one (not clNone).
inline bool IsColor(TColor c) { return c != clNone; }
// The components of a colour.
inline int GetRValue(TColor c) { return c & 0xFF; }
inline int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
inline int GetBValue(TColor c) { return (c >> 16) & 0xFF; }
// R + G*256 + B*65536.
inline TColor RGBToColor(int r, int g, int b)
{
    return TColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// One palette entry: the element's integer value is the colour, its name the
// colour's name.
class TRGB_Color : public TIntegerElement {
    KAVRA_CLASS(TRGB_Color, TIntegerElement)
public:
    static void DescribeClass(TClassBuilder<TRGB_Color>& b);
    // The components; writing one replaces only its byte of the value.
    quint8 R() const { return quint8(GetAsInteger() & 0xFF); }
    quint8 G() const { return quint8((GetAsInteger() >> 8) & 0xFF); }
    quint8 B() const { return quint8((GetAsInteger() >> 16) & 0xFF); }
    void SetR(quint8 v) { SetAsInteger((GetAsInteger() & ~0xFF) | v); }
    void SetG(quint8 v) { SetAsInteger((GetAsInteger() & ~0xFF00) | (v << 8)); }
    void SetB(quint8 v) { SetAsInteger((GetAsInteger() & ~0xFF0000) | (v << 16)); }
    QString Comment;
};

// An ordered list of TRGB_Color children; an entry's index is its position.
class TColorPalette : public TOwnerEntity {
    KAVRA_CLASS(TColorPalette, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TColorPalette>& b);

    // Appends an entry; the palette owns it.
    TRGB_Color* AddColorName(TColor color, const QString& name);
    // The entry's colour; clNone when the index names no entry.
    TColor GetColor(int index);
    // Sets the entry's colour; an index that names no entry changes nothing.
    void PutColor(int index, TColor value);
    // The entry at the index, or none.
    TRGB_Color* Entry(int index);

    // "R,G,B" or "R,G,B,name": the parts trimmed, each a decimal byte (a
    // missing part counts 0); the name is "Color" when not given. A part
    // that is no number raises Exception and adds nothing.
    void SetNextRGBColor(const QString& text);
    // Appends the colour named "Color " and the count of entries before it.
    void SetNextColor(TColor color);
};

// The engine palette: made on first call and never freed; also the palette
// every new world lists (installed by RegisterEngineClasses).
TColorPalette* EnginePalette();
// The file the engine palette came from; empty for the default palette.
QString PaletteFileName();
void SetPaletteFileName(const QString& name);

// Empties the engine palette and fills it with the 16 default colours, each
// named "Color " and its index (0 white, 13 black).
void InitDefaultPalette();
// Reads a palette file into the engine palette. An empty name does nothing.
// A file that cannot be read clears the palette file name and leaves the
// palette as it was (answers false); otherwise the palette holds the
// file's entries and the name is kept (answers true).
bool LoadPalette(const QString& fileName);
// Replaces the palette's entries by those of the palette text.
void ReadPaletteText(TColorPalette& palette, const QByteArray& bytes);
// The palette as palette text (components divided by 4; an entry without
// a name is written with its position, a blank and its blue component).
QByteArray WritePaletteText(TColorPalette& palette);

// The palette editor: it gets the palette's rows (colour and name, in
// order) and the palette file name, lets the user change them and answers
// true for OK. The windowed program installs it; none is installed at first.
struct TPaletteRow {
    TColor color = 0;
    QString name;
    bool operator==(const TPaletteRow&) const = default;
};
using TPaletteEditor = std::function<bool(QList<TPaletteRow>& rows, QString& fileName)>;
// The 16 default colours with their names.
QList<TPaletteRow> DefaultPaletteRows();
// The rows of palette text as the editor reads a file: as ReadPaletteText,
// but an entry without a name is named by its colour value in decimal.
QList<TPaletteRow> ReadPaletteRows(const QByteArray& bytes);
// The rows as palette text (as WritePaletteText writes a palette).
QByteArray WritePaletteRows(const QList<TPaletteRow>& rows);
// Installs the editor (an empty one: none); answers the one before.
TPaletteEditor SetPaletteEditor(TPaletteEditor editor);
// Runs the editor on the engine palette. On OK the palette is emptied and
// rebuilt from the rows in order and the palette file name becomes the
// editor's (answers true); otherwise, or without an editor, nothing changes.
bool EditPalette();

// The colour of a colour index: a direct colour with bit 15, else the engine
// palette's entry; clNone when there is no such entry.
TColor ColorIndexToColor(int index);
// An index with bit 15 set unchanged; otherwise the palette entry packed
// into the direct form. An index that names no entry is returned unchanged,
// so that it still reads as no colour.
int ColorIndexToDirectColor(int index);
// The direct form of a colour (bit 15 always set; black is 0x8000).
int ColorToDirectIndex(TColor color);
