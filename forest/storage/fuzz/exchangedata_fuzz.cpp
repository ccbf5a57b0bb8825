// libFuzzer target of the exchange data-file reader and the reading of its
// compartments: the input is written as PP.FST and read row by row with
// each combination of the fast-scan flags; the rows of the plain read make
// the rows of the plan's levels, compartment by compartment, which the plan
// builder builds, the unit header takes each row through the header import
// (both passes), and a jump back to each compartment's first row reads it
// again. A damaged file must end in the reader's own fault (file and line),
// a value that cannot be taken in its Exception, never in a crash, a
// sanitizer report, an endless loop or a read past the file.
#include "cmake/fuzz/fuzzinput.h"
#include "forest/records/records.h"
#include "forest/storage/exchange/exchangedata.h"
#include "forest/storage/exchange/exchangeimport.h"
#include "forest/storage/exchange/exchangerows.h"
#include "platform/errors/exception.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "exchangedata_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool registered = [] {
        RegisterForestRecordClasses();
        return true;
    }();
    (void)registered;
    static const QString path
        = dx::fuzz::InputFolder(QStringLiteral("exchangedata_fuzz")) + QStringLiteral("/PP.FST");
    dx::fuzz::WriteInput(path, data, size);

    // Every read ends within as many rows as the file has bytes.
    const long limit = long(size) + 2;
    std::map<int, qint64> starts;
    for (int flags = 0; flags < 4; ++flags) {
        TPrenasecZeStandarduData r(path);
        r.cistJenPoODD = flags & 1;
        r.konecJenDleRadku = flags & 2;
        long rows = 0;
        for (r.NactiRadek(); !r.Konec(); r.NactiRadek()) {
            if (++rows > limit) abort();
            if (r.SeekRadku > r.VelikostSouboru()) abort();
            if (flags == 3) starts.emplace(r.CisloOddeleni(), r.SeekRadku);
        }
        if (r.CisloOddeleni() != 32000) abort();
    }

    static dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    auto lhc = std::make_unique<TLHC>();
    TImportStandardPP_FST imp;
    imp.LesniCelek = lhc.get();
    imp.JmenoTextFile = QStringLiteral("PP.FST");
    imp.PUVOD_DAT_PP = QStringLiteral("IS 98");
    TPrenasecZeStandarduData r(path);
    TExchangeRows levels(IsKvo99a, QStringLiteral("fuzz"));
    levels.SetHeaders(TExchangeRows::HeaderOf(r), {}, {});
    auto build = [&] {
        try {
            (void)levels.Build();
        } catch (const Exception&) {
        }
    };
    long rows = 0;
    int held = -1;
    for (r.NactiRadek(); !r.Konec() && rows < 200; r.NactiRadek(), ++rows) {
        if (r.CisloOddeleni() != held) {
            if (held >= 0) build();
            held = r.CisloOddeleni();
            levels.BeginCompartment(held);
        }
        levels.AddLine(TExchangeRows::TFile::PP, r);
        try {
            imp.ApplyRow(r);
        } catch (const Exception&) {
        }
    }
    if (held >= 0) build();
    ui.clear();
    // Jumps to each compartment's first row read it again.
    for (const auto& [number, at] : starts) {
        r.PresunNa(at);
        if (!r.Konec() && r.CisloOddeleni() != number && r.Chyba().isEmpty()) abort();
    }
    return 0;
}
