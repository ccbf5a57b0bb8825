#pragma once
// The canvas device on the program's one printer: it begins a print job
// when made (or draws into one somebody else began) and ends it when freed.
// Lines may be drawn as filled bands (RasterizeLinesByKavra), as printers
// that thin coloured lines need; images are stretched onto the page.
#include "gis/render/devices/device.h"

class TPrintDevice : public TCanvasDevice {
    KAVRA_CLASS(TPrintDevice, TCanvasDevice)
public:
    // Named "PRINTER": begins a job of the printer with the program's
    // default title (the application's name). A job that cannot begin
    // raises; the device then has no canvas.
    TPrintDevice();
    // The same with that title.
    explicit TPrintDevice(const QString& title);
    // Named "extPRINTER": draws into the job somebody else began (none
    // open: no canvas) and never ends it.
    static TPrintDevice* CreateExternalPrint();
    // Ends the job it began, when still open; a failure is told the user.
    ~TPrintDevice() override;
    static void DescribeClass(TClassBuilder<TPrintDevice>& b);

    bool RasterizeLinesByKavra() const { return m_rlo; }
    void SetRasterizeLinesByKavra(bool v) { m_rlo = v; }
    bool ExternalPrint() const { return m_externalPrint; }
    // The printer's orientation: 0 portrait, 1 landscape.
    int Orientation() const;

    // The printer's title.
    void SetCaption(const QString& text) override;
    // A printed page is never cleared.
    void Reset() override { }
    void Close() override { }
    // With RasterizeLinesByKavra a line in a colour other than black and
    // white is a band as wide as the pen; the current position moves too.
    void LineToDevice(qint32 x, qint32 y) override;
    void MoveToDevice(qint32 x, qint32 y) override;
    // The part of the image in source (all of it for an empty source).
    void StretchDrawDevice(
        qint32 x, qint32 y, qint32 width, qint32 height, const QRect& source, const QImage& image) override;
    void ThickLine(qint32 x1, qint32 y1, qint32 x2, qint32 y2);

private:
    void Begin(const QString& title);

    bool m_rlo = false;
    bool m_externalPrint = false;
};

// The band ThickLine fills for a line from (x1, y1) to (x2, y2) with a pen
// of that width: the four corners half the width (at least 1) to either
// side of the line; empty for a line shorter than one unit.
QPolygon ThickLineBand(qint32 x1, qint32 y1, qint32 x2, qint32 y2, int penWidth);
