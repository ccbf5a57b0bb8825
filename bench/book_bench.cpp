// Printing the management book of every stand of a unit into a PDF file,
// against painting the same texts and rules with QPdfWriter directly:
//
//   bench_book <data root, e.g. build/data> [rounds]      (default 7 rounds)
//
// Ours: the process's printer object with a file name (landscape, as the
// print commands set it) begins a job; every stand of the unit, compartment
// by compartment in the unit's order, goes through PrintHospKniha onto the
// printer's canvas with the page size the commands give it (the printable
// width × 1.15, the printable height), each stand continuing where the one
// before ended; the job ends (the file written whole and made
// deterministic). Reading the compartments is not timed: only the job's
// beginning, the book's drawing and the job's end are.
// Peer: the book's calls are recorded once, untimed, on a recording canvas
// of the printer's resolution; a round then opens a QPdfWriter of the same
// page, margins and resolution on a file and paints that flat list with a
// QPainter: each text with the same font (kept while it does not change),
// its background filled where the brush is solid, turned where it was; each
// rule with its pen; each fill; a new page at every page break. Both files
// must have the same number of pages, or the run fails.
//
// The figure is the median of the rounds' ratios (ours / peer), each side
// going first in every other round, timed by the process's CPU time.
//
// The unit is copied first: opening it adds the module's link indexes.
#include "bench/benchstats.h"
#include "bench/benchunit.h"

#include "forest/records/records.h"
#include "forest/stats/registration.h"
#include "forest/unit/lesnicelek.h"
#include "gui/canvas/canvas.h"
#include "gui/canvas/printer.h"
#include "gui/print/hospkniha.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr const char* kFont = "ARIAL";

// Every stand of the unit, compartment by compartment from the first; each
// compartment is read (untimed) and its stands handed to `print`.
int ForEachStand(TLesniCelek& unit, const std::function<void(TPorost*)>& print)
{
    int stands = 0;
    unit.nactiPrvniOddeleniBezSeznamu();
    TOddeleni* previous = nullptr;
    for (;;) {
        TOddeleni* odd = unit.LHC()->OddeleniKdyzJe();
        if (!odd || odd == previous) break;
        previous = odd;
        TDilecMN* dilce = odd->DilecMN();
        for (int d = 0; d < dilce->Count(); ++d) {
            TPorostMN* porosty = dilce->At(d)->PorostMN();
            for (int p = 0; p < porosty->Count(); ++p) {
                print(porosty->At(p));
                ++stands;
            }
        }
        if (unit.KonecOddeleni()) break;
        unit.nactiOddeleni();
    }
    return stands;
}

THKTarget BookTarget(TCanvas* canvas, const TPrinter& printer)
{
    THKTarget t;
    t.canvas = canvas;
    t.printer = true;
    t.width = static_cast<int>(std::nearbyint(printer.PageWidth() * 1.15));
    t.height = printer.PageHeight();
    return t;
}

// Our side: the whole job; the CPU time of everything but the reading.
double PrintBook(TLesniCelek& unit, const QString& file)
{
    TPrinter& printer = GetGlobalPrinter();
    printer.Orientation = TPrinterOrientation::Landscape;
    printer.FileName = file;
    double ms = bench::TimeCpuMs([&] { printer.BeginDoc(); });
    const THKTarget target = BookTarget(&printer.Canvas(), printer);
    int y = 0;
    ForEachStand(unit, [&](TPorost* stand) {
        ms += bench::TimeCpuMs(
            [&] { PrintHospKniha(stand, &unit, QString(), target, QLatin1String(kFont), y); });
    });
    ms += bench::TimeCpuMs([&] { printer.EndDoc(); });
    return ms;
}

// The peer: the recorded calls painted straight onto a PDF writer.
void PaintFlat(const std::vector<TCanvasOp>& ops, int dpi, const QString& file)
{
    QPdfWriter pdf(file);
    pdf.setResolution(dpi);
    pdf.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12), QPageLayout::Point));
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

// The pages of a PDF file as its page objects count them.
int PdfPages(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    int pages = 0;
    for (qsizetype i = bytes.indexOf("/Type /Page"); i >= 0; i = bytes.indexOf("/Type /Page", i + 1))
        pages += bytes.mid(i + 11, 1) != "s";
    return pages;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data root, e.g. build/data> [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    RegisterForestStatsClasses();

    bench::TLargeUnitCopy copy;
    if (!copy.Open(QDir(QString::fromLocal8Bit(argv[1])).absolutePath())) return 2;
    TLesniCelek& unit = copy.unit;
    const QString ours = copy.tmp.filePath(QStringLiteral("kniha.pdf"));
    const QString peer = copy.tmp.filePath(QStringLiteral("peer.pdf"));

    // The book's calls, once, on a recording of the printer's resolution.
    TPrinter& printer = GetGlobalPrinter();
    printer.Orientation = TPrinterOrientation::Landscape;
    printer.FileName = ours;
    const int dpi = printer.PixelsPerInch();
    TRecordingCanvas recording(dpi);
    const THKTarget target = BookTarget(&recording, printer);
    int y = 0;
    const int stands = ForEachStand(unit,
        [&](TPorost* stand) { PrintHospKniha(stand, &unit, QString(), target, QLatin1String(kFont), y); });
    size_t texts = 0;
    for (const TCanvasOp& op : recording.Ops()) texts += op.kind == TCanvasOp::Text;
    std::printf("unit %s: %d stands, %zu calls recorded (%zu texts)\n", qPrintable(copy.code), stands,
        recording.Ops().size(), texts);
    if (texts == 0) {
        std::fprintf(stderr, "the management book drew nothing: there is nothing to compare\n");
        return 1;
    }

    std::vector<double> ratios, oursMs, peerMs;
    for (int r = 0; r < rounds; ++r) {
        double a = 0;
        double b = 0;
        const auto runOurs = [&] { a = PrintBook(unit, ours); };
        const auto runPeer = [&] { b = bench::TimeCpuMs([&] { PaintFlat(recording.Ops(), dpi, peer); }); };
        if (r % 2 == 0) {
            runOurs();
            runPeer();
        } else {
            runPeer();
            runOurs();
        }
        if (r == 0 && PdfPages(ours) != PdfPages(peer)) {
            std::fprintf(
                stderr, "the book has %d pages, the peer's file %d\n", PdfPages(ours), PdfPages(peer));
            return 1;
        }
        oursMs.push_back(a);
        peerMs.push_back(b);
        ratios.push_back(a / b);
    }
    bench::PrintSpread(
        "management book to PDF / QPdfWriter painting the same calls", bench::SpreadOf(ratios));
    std::printf("  book %.1f ms, peer %.1f ms (medians), %d pages, %lld / %lld bytes\n",
        bench::SpreadOf(oursMs).median, bench::SpreadOf(peerMs).median, PdfPages(ours),
        static_cast<long long>(QFileInfo(ours).size()), static_cast<long long>(QFileInfo(peer).size()));
    return 0;
}
