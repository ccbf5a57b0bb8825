// Printing the owner extracts (area table, management book and handover
// protocol, each into a PDF file of its own) of 100 owners, against
// painting the same texts and rules with QPdfWriter directly:
//
//   bench_extract <data root, e.g. build/data> [rounds] [extracts]   (default 3 rounds, 100 extracts)
//
// The owners of the unit's first unit are taken in their list's order and
// cycled through until 100 extracts are made (the sample unit has five).
// Ours: for each extract the extract form, made only to print as the bulk
// print makes it, prints the three parts through the printer object with
// an output file name (each part into its own file, written whole and made
// deterministic). Loading the owner's compartments from the unit is not
// timed: only the form's printing is.
// Peer: the parts' calls are recorded once per owner, untimed, on recording
// canvases of the printer's resolution and page sizes; a round paints
// those flat lists with a QPainter onto QPdfWriters of the same pages,
// margins and resolution, one file per part: each text in its font (kept
// while it does not change), its background filled where the brush is
// solid, turned where it was; each rule with its pen; each fill; a new
// page at every page feed.
//
// The figure is the median of the rounds' ratios (ours / peer), each side
// going first in every other round, timed by the process's CPU time.
#include "bench/benchpdfpeer.h"
#include "bench/benchstats.h"
#include "bench/benchunit.h"

#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/stats/registration.h"
#include "forest/unit/lesnicelek.h"
#include "gui/canvas/canvas.h"
#include "gui/canvas/printer.h"
#include "gui/print/areatable.h"
#include "gui/print/extractform.h"
#include "gui/print/hospkniha.h"
#include "gui/print/protocol.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr const char* kFont = "ARIAL";

struct TParts {
    std::vector<TCanvasOp> table, book, protocol;
};

// The calls of one owner's three parts, as the form makes them.
TParts Record(TLesniCelek& unit, TFWieSep& form)
{
    TParts parts;
    TPrinter& printer = GetGlobalPrinter();
    const int dpi = printer.PixelsPerInch();
    TMajitel* owner = form.AktualniMajitel();
    printer.Orientation = TPrinterOrientation::Landscape;
    const int w = printer.PageWidth(), h = printer.PageHeight();
    {
        TRecordingCanvas rec(dpi);
        int pages = 1;
        TOddeleniMN* odds = owner->OddeleniMN();
        for (int i = 0; i < odds->Count(); ++i) {
            if (i > 0) rec.NewPage();
            TiskPlochoveTabulkyOddeleni(odds->At(i), pages, rec, w, h, form.BarvaTisku(), QLatin1String(kFont));
        }
        parts.table = rec.Ops();
    }
    {
        TRecordingCanvas rec(dpi);
        THKTarget t;
        t.canvas = &rec;
        t.printer = true;
        t.width = static_cast<int>(std::nearbyint(w * 1.15));
        t.height = h;
        t.firstPageNumber = 2;
        bool first = true;
        TOddeleniMN* odds = owner->OddeleniMN();
        for (int i = 0; i < odds->Count(); ++i) {
            TDilecMN* dilce = odds->At(i)->DilecMN();
            for (int d = 0; d < dilce->Count(); ++d) {
                TPorostMN* stands = dilce->At(d)->PorostMN();
                for (int p = 0; p < stands->Count(); ++p) {
                    if (!first) rec.NewPage();
                    first = false;
                    int y = 0;
                    PrintHospKniha(stands->At(p), &unit, QString(), t, QLatin1String(kFont), y);
                }
            }
        }
        parts.book = rec.Ops();
    }
    printer.Orientation = TPrinterOrientation::Portrait;
    {
        TRecordingCanvas rec(dpi);
        KresliProtokol(owner, form.Majetky, rec, printer.PageHeight(), printer.PageWidth(), form.ProtocolOptions(),
            form.fontSeparatu);
        parts.protocol = rec.Ops();
    }
    return parts;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data root, e.g. build/data> [rounds] [extracts]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int extracts = argc > 3 ? std::max(1, std::atoi(argv[3])) : 100;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    RegisterForestStatsClasses();

    bench::TLargeUnitCopy copy;
    if (!copy.Open(QDir(QString::fromLocal8Bit(argv[1])).absolutePath())) return 2;
    TLesniCelek& unit = copy.unit;
    unit.NactiSeznamMajitelu();
    TmajetkyMN* owners = unit.CiselKavra()->majetkyMN();
    if (owners->Count() == 0) {
        std::fprintf(stderr, "the unit has no owners\n");
        return 1;
    }
    TPrinter& printer = GetGlobalPrinter();
    const int dpi = printer.PixelsPerInch();

    // Each distinct owner once: its form (owner loaded, untimed) and its
    // recorded parts.
    struct TOwner {
        std::unique_ptr<TFWieSep> form;
        TParts parts;
    };
    std::vector<TOwner> prepared;
    size_t calls = 0;
    for (int i = 0; i < owners->Count() && i < extracts; ++i) {
        TOwner o;
        o.form = std::make_unique<TFWieSep>();
        o.form->ukladatTextyDoPropert = false;
        o.form->lesniCelek = &unit;
        o.form->fontTisku = QLatin1String(kFont);
        o.form->Majetky = dynamic_cast<Tmajetky*>(owners->Get(i));
        prepared.push_back(std::move(o));
    }
    std::printf("unit %s: %d owners, %d extracts\n", qPrintable(copy.code), int(owners->Count()), extracts);

    QDir out(copy.tmp.filePath(QStringLiteral("extracts")));
    out.mkpath(QStringLiteral("."));
    bench::Rounds times;
    for (int r = 0; r < rounds; ++r) {
        double a = 0;
        double b = 0;
        // Every extract loads its owner (untimed: it reads the unit) before
        // both sides print it.
        const auto runOurs = [&] {
            for (int e = 0; e < extracts; ++e) {
                TOwner& o = prepared[size_t(e) % prepared.size()];
                o.form->NactiMajitele();
                printer.FileName = out.filePath(QStringLiteral("%1.pdf").arg(e));
                a += bench::TimeCpuMs([&] { o.form->tiskJednohoSeparatu(true, true, true, false); });
            }
            printer.FileName.clear();
        };
        const auto runPeer = [&] {
            for (int e = 0; e < extracts; ++e) {
                TOwner& o = prepared[size_t(e) % prepared.size()];
                if (o.parts.protocol.empty()) {
                    o.form->NactiMajitele();
                    o.parts = Record(unit, *o.form);
                    calls += o.parts.table.size() + o.parts.book.size() + o.parts.protocol.size();
                }
                const QString base = out.filePath(QStringLiteral("peer%1").arg(e));
                b += bench::TimeCpuMs([&] {
                    bench::PaintFlat(o.parts.table, dpi, true, base + QStringLiteral("Ploch.pdf"));
                    bench::PaintFlat(o.parts.book, dpi, true, base + QStringLiteral("Hosp.pdf"));
                    bench::PaintFlat(o.parts.protocol, dpi, false, base + QStringLiteral("Prot.pdf"));
                });
            }
        };
        bench::InTurn(r, runOurs, runPeer);
        times.Add(a, b);
    }
    std::printf("%zu calls recorded over the distinct owners\n", calls);
    bench::PrintRoundsAgainst(
        "owner extracts to PDF / QPdfWriter painting the same calls", times, "extracts", "peer");
    return 0;
}
