#pragma once
// What a symbol draws on: the narrow surface the output devices implement.
// Strokes and texts come in model coordinates (metres, Y up); area fills
// and hatch runs in device units (Y down), as the hatching works line by
// line on the device's rows and columns. Colours stay colour indexes of
// the symbol files, or direct colours where a renderer gave one; the device
// resolves them through the engine's palette.
#include "gis/geometry/doublecoord.h"
#include "gis/geometry/planegeo.h"

#include <QtGlobal>
#include <span>

class TPageProjection;

// A colour as the symbol files and renderers carry it: a colour index of
// the palette (or a direct 15-bit colour with bit 15 set), or a direct
// 32-bit colour 0x00BBGGRR given by a renderer.
struct TSymbolColor {
    bool Direct = false;
    qint32 Value = 0;
    static TSymbolColor Index(qint32 index) { return {false, index}; }
    static TSymbolColor Rgb(qint32 rgb) { return {true, rgb}; }
    friend bool operator==(const TSymbolColor&, const TSymbolColor&) = default;
};

// The scales a symbol needs of the device's projection: the scale, the
// virtual scale (5000 when unset), the model metres per device unit across
// and down, and the device units per metre of paper.
struct TSymbolScale {
    double Scale = 0;
    double VirtualScale = 5000;
    double MultX = 0;
    double MultY = 0;
    double HRes = 0;
    double VRes = 0;

    // Model lengths in device units as the page projection gives them:
    // rounded with ties to even, clamped to 32 bits, 0 while the factor is 0.
    qint32 PageLength(double modelLength) const;
    qint32 PageLengthHoriz(double modelLength) const;
    qint32 PageLengthVert(double modelLength) const;
    // Millimetres at the virtual scale in model metres.
    double MillimetresToModel(double mm) const { return VirtualScale * mm / 1000; }

    // The scales of a page projection (its page's resolution when it has
    // a page, else 0).
    static TSymbolScale Of(TPageProjection& projection);
};

class TSymbolSink {
public:
    virtual ~TSymbolSink() = default;

    virtual TSymbolScale Scales() const = 0;
    // The colour the page is cleared to; a symbol drawn in it (to erase)
    // keeps that colour for all its parts.
    virtual TSymbolColor PageColor() const { return TSymbolColor::Rgb(0xFFFFFF); }

    // The device rectangle drawing reaches (the clip region or the page),
    // when the device has one: fills pass over what lies beyond it.
    virtual bool DeviceClip(TRect& clip) const
    {
        (void)clip;
        return false;
    }

    // ---- pen ----
    virtual void SetPenColor(TSymbolColor color) = 0;
    // Width in device units; 0 and 1 both draw the thinnest line.
    virtual void SetPenWidth(qint32 width) = 0;

    // ---- model coordinates ----
    virtual void MoveTo(TDoubleCoord p) = 0;
    virtual void LineTo(TDoubleCoord p) = 0;
    // A polyline through the points: a move to the first, lines to the rest.
    virtual void Polyline(std::span<const TDoubleCoord> points);

    // ---- device units ----
    // Fills the rings (Lengths points each, one after another in Points)
    // with the even-odd rule, without outline.
    virtual void FillPolygons(
        std::span<const TPoint> points, std::span<const int> lengths, TSymbolColor color)
        = 0;
    // One hatch run in the current pen colour from t0 to t1 inclusive on a
    // device row (horizontal: s is y, t is x) or column (vertical: s is x,
    // t is y).
    virtual void Run(bool vertical, qint32 s, qint32 t0, qint32 t1) = 0;
};
