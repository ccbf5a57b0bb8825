#pragma once
// The line and area symbol libraries of the symbol directory (linzn.txt,
// Srafy.txt) drawn on an output device: strokes through the device in model
// coordinates, fills and hatch runs on its painter in device units. A
// symbol the file does not hold is told through the hook and drawn as the
// library's placeholder.
#include "gis/geometry/doublecoord.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <span>

class TAreaElement;
class TDevice;
class TLinioveZnacky;
class TPlosneZnacky;

struct TSymbolLibraryDeleter {
    void operator()(TLinioveZnacky* library) const;
    void operator()(TPlosneZnacky* library) const;
};
using TLineSymbolLibrary = std::unique_ptr<TLinioveZnacky, TSymbolLibraryDeleter>;
using TAreaSymbolLibrary = std::unique_ptr<TPlosneZnacky, TSymbolLibraryDeleter>;
using TSymbolMessageHook = std::function<void(const QString&)>;

// The library over the file of the symbol directory at the device's
// scales; none when the file is not there or the device has no projection.
TLineSymbolLibrary OpenLineSymbols(TDevice* device, TSymbolMessageHook hook);
TAreaSymbolLibrary OpenAreaSymbols(TDevice* device, TSymbolMessageHook hook);

// Draws line symbol code along the line in the colour (0x00BBGGRR); with
// clip only the segments that meet rect.
void DrawLineSymbol(TLinioveZnacky& library, TDevice* device, qint32 code, qint32 color,
    std::span<const TDoubleCoord> line, bool clip, const TDoubleRect& rect);
// Fills the area (its clipped device rings) with area symbol code, the
// symbol's own colour being the colour given, anchored at the top left of
// the area's bounds. False when nothing of the area is left to fill.
bool FillAreaSymbol(TPlosneZnacky& library, TDevice* device, qint32 code, qint32 color, TAreaElement* area);
