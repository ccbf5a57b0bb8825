#pragma once
// The peer of the print benchmarks: a flat list of canvas calls (recorded
// once on a recording canvas of the printer's resolution) painted straight
// onto a QPdfWriter of the same page, margins and resolution.
#include "gui/canvas/canvas.h"

#include <QByteArray>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <algorithm>
#include <vector>

namespace bench {

// Paints the calls into the file, A4 with 12 pt margins: each text in its
// font (kept while it does not change), its background filled where the
// brush is solid, turned where it was; each rule with its pen; each fill;
// a new page at every page feed.
inline void PaintFlat(const std::vector<TCanvasOp>& ops, int dpi, bool landscape, const QString& file)
{
    QPdfWriter pdf(file);
    pdf.setResolution(dpi);
    pdf.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(12, 12, 12, 12), QPageLayout::Point));
    pdf.setCreator(QStringLiteral("Dendrix24"));
    QPainter painter(&pdf);
    const TCanvasState* fontOf = nullptr;
    int ascent = 0;
    int height = 0;
    for (const TCanvasOp& op : ops) {
        const TCanvasState& s = op.state;
        switch (op.kind) {
        case TCanvasOp::Text: {
            if (!fontOf || fontOf->fontName != s.fontName || fontOf->fontSize != s.fontSize
                || fontOf->fontBold != s.fontBold) {
                painter.setFont(CanvasFontOf(s, dpi));
                ascent = painter.fontMetrics().ascent();
                height = painter.fontMetrics().height();
                fontOf = &s;
            }
            const bool turned = s.escapement != 0;
            QPoint at = op.at;
            if (turned) {
                painter.save();
                painter.translate(at);
                painter.rotate(-s.escapement / 10.0);
                at = QPoint();
            }
            if (s.brushStyle == TBrushStyle::Solid)
                painter.fillRect(QRect(at, QSize(op.width, height)), s.brushColor);
            painter.setPen(s.fontColor);
            painter.drawText(at + QPoint(0, ascent), op.text);
            if (turned) painter.restore();
            break;
        }
        case TCanvasOp::Polyline: {
            QPen pen(s.penColor);
            pen.setWidth(std::max(1, s.penWidth));
            pen.setCapStyle(Qt::FlatCap);
            if (s.penStyle == TPenStyle::Dot) pen.setDashPattern({3.0, 3.0});
            painter.setPen(pen);
            painter.drawPolyline(op.points.data(), static_cast<int>(op.points.size()));
            break;
        }
        case TCanvasOp::FillRect:
            painter.fillRect(op.rect, s.brushColor);
            break;
        case TCanvasOp::NewPage:
            pdf.newPage();
            break;
        }
    }
    painter.end();
}

// The pages of a PDF file as its page objects count them; -1 when it
// cannot be read.
inline int PdfPages(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    int pages = 0;
    for (qsizetype i = bytes.indexOf("/Type /Page"); i >= 0; i = bytes.indexOf("/Type /Page", i + 1))
        pages += bytes.mid(i + 11, 1) != "s";
    return pages;
}

}  // namespace bench
