// Reading a unit of the 1998 table set against pxlib itself, on the large
// sample unit (cmake --build build --target sample_unit_large):
//
//   bench_paradox98_read <LHC98 folder of the large unit> [rounds] [walk|plain]
//
// ("walk": only the walk over the compartments with colours, "plain" only
// the one without, e.g. for a profile of it)
//
// Ours: the whole open-and-walk: a data module opened on the unit
// (read-only; its tables read into memory), every compartment read by
// ReadOddeleniDB98 into the record tree with colours (VcetneBarvy1) and
// freed again, the module closed. Beside it the walks alone, with colours
// and without, on a module opened before.
// Peer: a plain pxlib loop reading every row of the tables the reader reads
// (PX_open_file, PX_retrieve_record for each row, the values freed): the
// floor of what reading these files costs. Both read files that the round
// before has read (warm caches). Both sides by CPU time, a ratio per round.
// The peak memory of the process after the first open-and-walk is printed
// beside the size of the unit's table files.
//
// The unit is copied first, with the code lists the data module opens that
// the sample does not have made empty beside its own.
#include "bench/benchfiles.h"
#include "bench/benchstats.h"

#include "forest/records/records.h"
#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/reader98.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" {
#include <paradox.h>
}

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kTables[]
    = {"ODDELENI.DB", "DILEC.DB", "POROST.DB", "POR_POZN.DB", "PREKRYV.DB", "ZvlSt.DB", "BEZLESI.DB",
        "JINE_POZ.DB", "OST_POZ.DB", "PS.DB", "PS_POZN.DB", "ETAZ.DB", "DREVINA.DB", "NAVRH.DB", "POSKOZ.DB"};

void AddMissingCodeLists(const QString& folder)
{
    const char* lists[] = {"CISLOB99.DB", "9_6_WIN.db", "KU.db", "Obce.db", "Orp.db", "KU6.DB", "IMISE99.DB",
        "ZP_TEZBY.DB", "ODV_TEZ.DB", "RustTab.db"};
    const QStringList present = QDir(folder).entryList(QDir::Files);
    for (const char* f : lists) {
        if (present.contains(QLatin1String(f), Qt::CaseInsensitive)) continue;
        dx::tables::TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(QLatin1String(f));
        t.SetFieldDefs({{QStringLiteral("KOD"), dx::tables::TFieldType::ftInteger, 0, false},
            {QStringLiteral("POPIS"), dx::tables::TFieldType::ftString, 30, false}});
        t.CreateTable(
            {dx::tables::TIndexDef {QString(), QStringLiteral("KOD"), dx::tables::ixPrimary, QString()}});
    }
}

// The most memory the process has held so far, in KiB.
long PeakRssKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Every row of every table by pxlib; the number of rows.
long PxlibReadAll(const std::string& dataDir)
{
    long rows = 0;
    for (const char* table : kTables) {
        const std::string path = dataDir + "/" + table;
        pxdoc_t* px = PX_new();
        if (PX_open_file(px, path.c_str()) < 0) {
            PX_delete(px);
            continue;
        }
        const int n = PX_get_num_records(px);
        const int fields = PX_get_num_fields(px);
        for (int i = 0; i < n; ++i) {
            pxval_t** values = PX_retrieve_record(px, i);
            if (!values) continue;
            ++rows;
            for (int f = 0; f < fields; ++f) {
                if (values[f]->type == pxfAlpha && values[f]->value.str.val)
                    px->free(px, values[f]->value.str.val);
                px->free(px, values[f]);
            }
            px->free(px, values);
        }
        PX_close(px);
        PX_delete(px);
    }
    return rows;
}

std::unique_ptr<TOvr98> OpenModule(const QString& unit, const QString& program)
{
    TOvr98Options o;
    o.dataDirectory = unit + QStringLiteral("/data");
    o.programDirectory = program;
    o.readOnly = true;
    auto m = std::make_unique<TOvr98>(o);
    m->FormCreate();
    return m;
}

int Walk(TOvr98& m, TVcetneBarev barvy)
{
    int n = 0;
    dx::tables::TTable& odd = m.Table(T98::ODD);
    for (odd.First(); !odd.Eof(); ++n) ReadOddeleniDB98(m, barvy).reset();
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <LHC98 folder of the large unit> [rounds] [walk]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool walkOnly = argc > 3 && std::strcmp(argv[3], "walk") == 0;
    const bool plainOnly = argc > 3 && std::strcmp(argv[3], "plain") == 0;
    RegisterForestRecordClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);

    const QDir root(QString::fromLocal8Bit(argv[1]));
    QString unitName;
    for (const QString& d : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (d.compare(QLatin1String("CISELNIK"), Qt::CaseInsensitive) != 0) unitName = d;
    if (unitName.isEmpty()) {
        std::fprintf(stderr, "no unit folder in %s\n", argv[1]);
        return 2;
    }
    QTemporaryDir tmp;
    const QString unit = tmp.filePath(QStringLiteral("LHC98/") + unitName);
    const QString program = tmp.filePath(QStringLiteral("LHC98"));
    bench::CopyDir(root.absolutePath(), program);
    AddMissingCodeLists(program + QStringLiteral("/CISELNIK"));
    const std::string dataDir = (unit + QStringLiteral("/data")).toStdString();

    // Warm both; the peak memory of the first open-and-walk (the process
    // holds little else then).
    const long pxRows = PxlibReadAll(dataDir);
    int compartments = 0;
    {
        auto m = OpenModule(unit, program);
        compartments = Walk(*m, plainOnly ? BezBarvy1 : VcetneBarvy1);
    }
    const long firstPeakKb = PeakRssKb();
    qint64 tableBytes = 0;
    for (const QFileInfo& f : QDir(QString::fromStdString(dataDir)).entryInfoList(QDir::Files))
        tableBytes += f.size();
    std::printf("large unit: %d compartments, %ld rows in the %zu tables\n", compartments, pxRows,
        std::size(kTables));

    // A round: the whole open-and-walk (the module opened on the unit,
    // every compartment read with colours, the module closed), the walks
    // alone on a module opened before, and the peer.
    std::vector<double> wholeRatios, openRatios, walkRatios, plainRatios, wholeMs, openMs, walkMs, plainMs,
        peerMs;
    for (int r = 0; r < rounds; ++r) {
        const double whole = walkOnly || plainOnly ? 0 : bench::TimeCpuMs([&] {
            auto m = OpenModule(unit, program);
            Walk(*m, VcetneBarvy1);
        });
        std::unique_ptr<TOvr98> m;
        const double open = bench::TimeCpuMs([&] { m = OpenModule(unit, program); });
        const double walk = plainOnly ? 0 : bench::TimeCpuMs([&] { Walk(*m, VcetneBarvy1); });
        const double plain = walkOnly ? 0 : bench::TimeCpuMs([&] { Walk(*m, BezBarvy1); });
        m.reset();
        const double peer = bench::TimeCpuMs([&] { PxlibReadAll(dataDir); });
        wholeRatios.push_back(whole / peer);
        openRatios.push_back(open / peer);
        openMs.push_back(open);
        walkRatios.push_back(walk / peer);
        plainRatios.push_back(plain / peer);
        wholeMs.push_back(whole);
        walkMs.push_back(walk);
        plainMs.push_back(plain);
        peerMs.push_back(peer);
    }
    if (!walkOnly && !plainOnly)
        bench::PrintSpread("module opened + walk with colours / pxlib, ratio", bench::SpreadOf(wholeRatios));
    bench::PrintSpread("module opened alone / pxlib, ratio", bench::SpreadOf(openRatios));
    if (!plainOnly)
        bench::PrintSpread(
            "walk over the compartments, colours on / pxlib, ratio", bench::SpreadOf(walkRatios));
    if (!walkOnly)
        bench::PrintSpread(
            "walk over the compartments, colours off / pxlib, ratio", bench::SpreadOf(plainRatios));
    std::printf(
        "open + walk %.0f ms, open alone %.0f ms, walk with colours %.0f ms, without %.0f ms, pxlib %.0f ms "
        "(medians)\n",
        bench::SpreadOf(wholeMs).median, bench::SpreadOf(openMs).median, bench::SpreadOf(walkMs).median,
        bench::SpreadOf(plainMs).median, bench::SpreadOf(peerMs).median);
    std::printf("peak memory of the process %.0f MB, after the first open-and-walk %.0f MB; the unit's "
                "tables %.0f MB\n",
        double(PeakRssKb()) / 1024, double(firstPeakKb) / 1024, double(tableBytes) / 1e6);
    if (!ui.interactions().empty())
        std::printf("messages: %zu, the first: %s\n", ui.interactions().size(),
            ui.interactions().front().text.toLocal8Bit().constData());
    return 0;
}
