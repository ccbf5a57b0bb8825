// A report of 2e4 rows written into the test template the way every report
// is (the report layer: a row inserted at "konec" for each item, its five
// values written at "Zacatek", the names filled, the whole package saved),
// against python3-openpyxl writing the same cells into the same template
// and saving it (its rows inserted at once, the merges below moved by
// hand); then a sheet of 1e4 rows read cell by cell, against
// openpyxl loading it and reading every value (once as it loads by
// default, once read-only).
//
// Ours: the process's CPU time around the work. The peer: the CPU time of
// its whole python process (children's rusage), less the median CPU time of
// a python process that only imports openpyxl, which is the start-up our
// side does not pay. Each round runs both, alternating which goes first;
// the median of the rounds' ratios and their range are printed.
#include "bench/benchstats.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/reports.h"
#include "platform/workbook/templatebuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace dx::workbook;

namespace {

constexpr int kWriteRows = 20000;
constexpr int kReadRows = 10000;
constexpr int kRounds = 5;

double ChildrenCpuMs()
{
    rusage u {};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The CPU time of one python run of the script, in milliseconds.
double PythonCpuMs(const QString& script, const QStringList& arguments)
{
    const double before = ChildrenCpuMs();
    QProcess p;
    p.start(QStringLiteral(DX_PYTHON), QStringList {QStringLiteral("-c"), script} + arguments);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "python failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return ChildrenCpuMs() - before;
}

const char* kPeerWrite = R"(import sys, openpyxl
n = int(sys.argv[3])
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['List1']
# The rows the report grows by, with what stands below them moved down (the
# merges by hand; openpyxl moves neither formulas nor names).
ws.insert_rows(6, n)
for m in list(ws.merged_cells.ranges):
    if m.min_row >= 6: m.shift(0, n)
for i in range(n):
    r = 6 + i
    ws.cell(r, 1, '%d/%s' % (i // 10 + 1, 'abcdefghij'[i % 10]))
    ws.cell(r, 2, 'Porost %d' % i)
    ws.cell(r, 3, i * 0.25 + 1)
    ws.cell(r, 4, float(i % 120))
    ws.cell(r, 5, 'SM BK JD')
ws['B2'] = 'Horni Les'
ws['C2'] = '101202'
ws['B3'] = 'Horni Les'
wb.template = False
wb.save(sys.argv[2])
)";

const char* kPeerRead = R"(import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=(sys.argv[2] == '1'))
ws = wb['List1']
n = 0
for row in ws.iter_rows(values_only=True):
    for v in row:
        if v is not None: n += len(str(v))
print(n)
)";

void WriteOurs(const QString& templatePath, const QString& out, int rows)
{
    ExcelApp.reset();
    ExcelWorkbook = {};
    ExcelOpenTemplateWorkbook(templatePath, true);
    for (int i = 0; i < rows; ++i)
        ReportAddRow(i,
            {QStringLiteral("%1/%2").arg(i / 10 + 1).arg(QChar(u'a' + i % 10)),
                QStringLiteral("Porost %1").arg(i), i * 0.25 + 1, double(i % 120),
                QStringLiteral("SM BK JD")});
    ExcelFillNamesFromAccessor([](const QString& field) -> std::optional<QString> {
        if (field == QLatin1String("LHC_NAZ")) return QStringLiteral("Horni Les");
        if (field == QLatin1String("LHC_KOD")) return QStringLiteral("101202");
        return std::nullopt;
    });
    ExcelSaveCurrentWorkbookAs(out);
}

qint64 ReadOurs(const QString& path)
{
    auto book = TWorkbook::Open(path);
    const int sheet = book->requireSheet(QStringLiteral("List1"));
    qint64 n = 0;
    for (const TRow& r : book->rows(sheet))
        for (const TCell& c : r.cells) n += book->cellText(sheet, r.row, c.column).size();
    return n;
}

void Report(const char* what, const std::vector<double>& ours, const std::vector<double>& peer)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / peer[i]);
    bench::PrintSpread(what, bench::SpreadOf(ratios));
    std::printf("  ours %.1f ms, openpyxl %.1f ms (medians, python start-up and import taken off)\n",
        bench::SpreadOf(ours).median, bench::SpreadOf(peer).median);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QFile description(QStringLiteral(DX_SOURCE_DIR "/platform/workbook/tool/templates/vzor.txt"));
    if (!description.open(QIODevice::ReadOnly)) return 1;
    const QString templatePath = dir.filePath(QStringLiteral("vzor.xltx"));
    BuildWorkbookFile(QString::fromUtf8(description.readAll()), templatePath);

    std::vector<double> empty;
    for (int i = 0; i < kRounds; ++i)
        empty.push_back(PythonCpuMs(QStringLiteral("import sys, openpyxl"), {}));
    const double startup = bench::SpreadOf(empty).median;
    std::printf(
        "python3 with openpyxl imported, doing nothing: %.1f ms CPU (median), taken off the peer\n", startup);

    std::vector<double> ours, peer;
    const QString oursOut = dir.filePath(QStringLiteral("ours.xlsx"));
    const QString peerOut = dir.filePath(QStringLiteral("peer.xlsx"));
    for (int i = 0; i < kRounds; ++i) {
        const auto runOurs = [&] {
            ours.push_back(bench::TimeCpuMs([&] { WriteOurs(templatePath, oursOut, kWriteRows); }));
        };
        const auto runPeer = [&] {
            peer.push_back(PythonCpuMs(QString::fromLatin1(kPeerWrite),
                               {templatePath, peerOut, QString::number(kWriteRows)})
                - startup);
        };
        if (i % 2)
            runPeer(), runOurs();
        else
            runOurs(), runPeer();
    }
    Report("writing a report of 2e4 rows into the template / openpyxl", ours, peer);

    // The sheet to read: a report of 1e4 rows written by us.
    const QString readPath = dir.filePath(QStringLiteral("read.xlsx"));
    WriteOurs(templatePath, readPath, kReadRows);
    for (const char* mode : {"0", "1"}) {
        ours.clear();
        peer.clear();
        qint64 sink = 0;
        for (int i = 0; i < kRounds; ++i) {
            const auto runOurs
                = [&] { ours.push_back(bench::TimeCpuMs([&] { sink += ReadOurs(readPath); })); };
            const auto runPeer = [&] {
                peer.push_back(
                    PythonCpuMs(QString::fromLatin1(kPeerRead), {readPath, QString::fromLatin1(mode)})
                    - startup);
            };
            if (i % 2)
                runPeer(), runOurs();
            else
                runOurs(), runPeer();
        }
        Report(mode[0] == '0' ? "reading a sheet of 1e4 rows / openpyxl loading it as it does by default"
                              : "reading a sheet of 1e4 rows / openpyxl read-only",
            ours, peer);
        if (sink == 0) return 1;
    }
    return 0;
}
