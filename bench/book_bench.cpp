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
#include "bench/benchpdfpeer.h"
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
#include <QFileInfo>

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

    bench::Rounds times;
    for (int r = 0; r < rounds; ++r) {
        double a = 0;
        double b = 0;
        bench::InTurn(
            r, [&] { a = PrintBook(unit, ours); },
            [&] { b = bench::TimeCpuMs([&] { bench::PaintFlat(recording.Ops(), dpi, true, peer); }); });
        if (r == 0 && bench::PdfPages(ours) != bench::PdfPages(peer)) {
            std::fprintf(stderr, "the book has %d pages, the peer's file %d\n", bench::PdfPages(ours),
                bench::PdfPages(peer));
            return 1;
        }
        times.Add(a, b);
    }
    bench::PrintRoundsAgainst(
        "management book to PDF / QPdfWriter painting the same calls", times, "book", "peer");
    std::printf("  %d pages, %lld / %lld bytes\n", bench::PdfPages(ours),
        static_cast<long long>(QFileInfo(ours).size()), static_cast<long long>(QFileInfo(peer).size()));
    return 0;
}
