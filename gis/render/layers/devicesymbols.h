#pragma once
// The line, area and point symbol libraries of the symbol directory
// (linzn.txt, Srafy.txt, Fonty.txt) drawn on an output device: strokes through the device in model
// coordinates, fills and hatch runs on its painter in device units. A
// symbol the file does not hold is told through the hook and drawn as the
// library's placeholder.
#include "gis/geometry/doublecoord.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <span>

class TAreaElement;
class TDevice;
class TGeometry;
class TLinioveZnacky;
class TPlosneZnacky;
class TPointSymbolSet;
class TSymbolSink;
class TTextFont;

struct TSymbolLibraryDeleter {
    void operator()(TLinioveZnacky* library) const;
    void operator()(TPlosneZnacky* library) const;
    void operator()(TTextFont* font) const;
    void operator()(TPointSymbolSet* set) const;
};
using TLineSymbolLibrary = std::unique_ptr<TLinioveZnacky, TSymbolLibraryDeleter>;
using TAreaSymbolLibrary = std::unique_ptr<TPlosneZnacky, TSymbolLibraryDeleter>;
using TTextFontHandle = std::unique_ptr<TTextFont, TSymbolLibraryDeleter>;
using TPointSymbolHandle = std::unique_ptr<TPointSymbolSet, TSymbolLibraryDeleter>;
using TSymbolMessageHook = std::function<void(const QString&)>;

// The surface the symbols draw on, over the device: strokes through it in
// model coordinates, fills and hatch runs on its painter in device units,
// colour indexes through the engine palette, nothing beyond the page.
std::unique_ptr<TSymbolSink> DeviceSymbolSink(TDevice* device);

// The library over the file of the symbol directory at the device's
// scales; none when the file is not there or the device has no projection.
TLineSymbolLibrary OpenLineSymbols(TDevice* device, TSymbolMessageHook hook);
TAreaSymbolLibrary OpenAreaSymbols(TDevice* device, TSymbolMessageHook hook);

// The vector point symbols of the fonts Fonty.txt lists, drawing on the
// device; none when the list is not there or the device has no projection.
// A font file that does not open is told once per set.
TPointSymbolHandle OpenPointSymbols(TDevice* device);
// Draws point symbol code at the shape's reference point, turned by the
// shape's angle, in the colour (0x00BBGGRR).
void DrawPointSymbol(TPointSymbolSet& set, TGeometry& at, qint32 code, qint32 color);
// Draws point symbol code at (x, y) turned by angle (radians) in the colour.
// A number below 1000, one whose font the list lacks or whose character the
// font lacks, draws nothing.
void PaintPointSymbol(TPointSymbolSet& set, double x, double y, double angle, qint32 code, qint32 color);

// Draws line symbol code along the line in the colour (0x00BBGGRR); with
// clip only the segments that meet rect.
void DrawLineSymbol(TLinioveZnacky& library, TDevice* device, qint32 code, qint32 color,
    std::span<const TDoubleCoord> line, bool clip, const TDoubleRect& rect);
// Fills the area (its clipped device rings) with area symbol code, the
// symbol's own colour being the colour given, anchored at the top left of
// the area's bounds. False when nothing of the area is left to fill.
bool FillAreaSymbol(TPlosneZnacky& library, TDevice* device, qint32 code, qint32 color, TAreaElement* area);

// The settings of one stroke text as plain values: code page 0 IBM, 1
// Latin 2, 2 Kamenický, 3 Windows (8-bit text in that code page; Windows
// text is drawn converted to Latin 2), direction and slant in radians.
struct TStrokeTextValues {
    TDoubleCoord Start;
    qint32 Cislo = 0;
    qint16 Druh = 0;
    qint16 Barva = 0;
    qint16 Znacka = 0;
    int Font = 8;
    int CodePage = 0;
    QByteArray Text;
    double Height = 1;
    double WidthCoef = 1;
    double Direction = 0;
    double Slope = 0;
    double Distance = 0;
    quint8 Atributy = 0;
    quint8 Mode = 0;
};

// The stroke fonts of the symbol directory with the text styles of its
// Styly.txt, drawing on the device.
TTextFontHandle OpenTextFont(TDevice* device);
// Whether a font file of the font object has failed to open.
bool TextFontFailed(const TTextFont& font);
// Draws the text in the colour (0x00BBGGRR) when its outline meets rect
// (always with noRect); false when it was not drawn.
bool DrawStrokeText(TTextFont& font, TDevice* device, const TStrokeTextValues& text, qint32 color,
    bool noRect, const TDoubleRect& rect);
// Draws the text with the settings of its text kind (Druh) from Styly.txt
// applied over the values given, in the colour given, or without one in
// the colour of the colour index the kind leaves in the record; the pen
// stays so on the device. False when it was not drawn (no colour, or a
// font file that failed to open, which marks the font as failed).
bool DrawStyledStrokeText(TTextFont& font, const TStrokeTextValues& text, const qint32* color);
