#pragma once
// Renderers of images. TRasterInterpret draws rasters (TRaster) onto canvas
// devices in horizontal strips within a memory budget: each strip is a
// bitmap of device pixels into which the raster's file is read, resampled
// to the device's scale (platform/raster: only the window under the strip,
// from the file's overviews where it has them), so that a large raster is
// never held whole. Every device pixel shows the raster pixel under its
// centre. Colour rasters are copied onto the device (where they have
// transparent pixels, onto what is drawn already); bilevel rasters draw
// their foreground as runs of lines in the raster's Color, so that white
// paper does not hide the map below. A raster that leaves the view closes
// its file; one that comes into it opens it again.
//
// TBMPFileInterpret draws picture files (TGraphicFileElement and
// TBMPFileElement, not rasters) stretched into their rectangles.
//
// Messages: 8 (log) for failures, 47 (status line) for the strips.
#include "gis/render/interpret.h"

#include <functional>

class QImage;
class TRaster;
class TCanvasDevice;

// Strips of a raster drawing: count strips of rows device rows each (the
// last one may be shorter).
struct TStripPlan {
    int strips = 0;
    int rows = 0;
};

inline constexpr qint64 kDefaultRasterBudget = 8000000;
inline constexpr qint64 kMinimumRasterBudget = 2000000;

// The bytes a strip bitmap may take: the configured amount (0: 8,000,000),
// at most the memory available; below 2,000,000 it is 0 (no splitting by
// the budget) and critical is set.
qint64 RasterMemoryBudget(qint64 configured, qint64 available, bool& critical);

// Strips of an area height rows high, bytesPerRow a row: one strip, doubled
// (the rows halved, rounded up) while a strip exceeds a positive budget and
// while a bitmap of that many rows cannot be had (allocate answers whether
// it got one); then as few strips as still cover the height. None (0
// strips) when even a bitmap of one row cannot be had.
TStripPlan PlanStrips(
    qint64 bytesPerRow, int height, qint64 budget, const std::function<bool(int rows)>& allocate);

class TRasterInterpret : public TInterpret {
    KAVRA_CLASS(TRasterInterpret, TInterpret)
public:
    static void DescribeClass(TClassBuilder<TRasterInterpret>& b);

    // The visible model rectangle, taken from the device at Reset.
    const TDoubleRect& Rect() const { return m_rect; }
    // Posts the text as a log line (message 8).
    void SetProtocol(const QString& text);

    bool IsItsClass(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    void Reset(TDevice* device) override;
    // A raster on a canvas device; a failure of one raster ends its drawing
    // only.
    void Process(TElement* element) override;

    // The budget of a raster of that kind: MEMORY_BW (bilevel) or MEMORY_C
    // (colour) of the system register's list "RASTER", at most the memory
    // available; a critical state is told in the log.
    qint64 MemoryBudget(bool bilevel);

private:
    struct TJob;
    void Draw(TRaster* raster, TCanvasDevice* device);
    // The strip of rows device rows from row top, in a view that is not
    // turned: read straight at the device's pixels.
    void DrawStrip(TJob& job, qint32 top, int rows);
    // The same in a turned view.
    void DrawTurnedStrip(TJob& job, qint32 top, int rows);
    // The foreground of a bilevel strip as runs of lines in the raster's
    // colour.
    void DrawRuns(TJob& job, qint32 top, int c0, int c1, int r0, int r1);
    // A colour part of a strip onto the device at (x, y).
    void Transfer(TJob& job, const QImage& part, qint32 x, qint32 y);

    TDoubleRect m_rect;
};

class TFileInterpret : public TInterpret {
    KAVRA_CLASS(TFileInterpret, TInterpret)
};

class TBMPFileInterpret : public TFileInterpret {
    KAVRA_CLASS(TBMPFileInterpret, TFileInterpret)
public:
    // Exactly a TGraphicFileElement or a TBMPFileElement.
    bool IsItsClass(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    // A missing file is told in the log ("Soubor nenalezen: "); a picture
    // is stretched into the element's rectangle, or drawn at its size with
    // its upper-left corner at the rectangle's when the rectangle has no
    // width or height.
    void Process(TElement* element) override;
};

// Registers the renderers of images (after the renderer base and the
// raster classes).
void RegisterRasterRendererClasses();
