// Importing a large forest-plan XML file into a SQLite plan against
// xmllint reading the same file as a stream plus the sqlite3 program
// inserting the same rows:
//
//   bench_forestplanxml <data root, e.g. build-rel/data> [megabytes] [rounds]
//
// The file is the sample unit's forest-plan XML (LHCXML/<unit>/<unit>.xml,
// written by mksample) with its compartments repeated under new numbers
// until it holds the size asked for (100 MB by default). Ours: the import
// (TLHC_XMLLoader) into a copy of the sample's SQLite plan emptied of its
// compartments, finished as a script finishes it (UkonciLesniCelek); this
// process's CPU time. Peer: `xmllint --stream --noout` on the file plus
// `sqlite3` running the INSERT statements of the plan's rows that our
// import stored (its .dump, the compartments' tables only) into a database
// of the same schema; the CPU time of both children. Before timing, the
// rows our import stored are counted against the file's elements. Each
// round times both, in turn; the figure is the median of the rounds'
// ratios. Then the peak resident set of the import at the full size and at
// a fifth of it, each in a child process of its own.
#include "bench/benchfiles.h"
#include "bench/benchproc.h"
#include "bench/benchsqlite3.h"
#include "bench/benchstats.h"

#include "forest/storage/settings.h"
#include "forest/unit/lesnicelek.h"
#include "gis/exchange/xml/forestplan/forestplanxml.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

const char* const kTables[] = {"Oddeleni", "dilec", "porost", "prekryv", "ZvlSt", "bezlesi", "jine_poz",
    "ost_poz", "ps", "etaz", "drevina", "zalesneni", "poskoz"};

QString Run(const QString& tool, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(tool, args);
    p.waitForStarted();
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The sample's file with its compartments repeated under new numbers up to
// the size; the number of compartments written.
int MakeLargeXml(const QString& sample, const QString& out, qint64 bytes)
{
    QFile in(sample);
    in.open(QIODevice::ReadOnly);
    const QByteArray text = in.readAll();
    const qsizetype first = text.indexOf("<ODD ");
    const qsizetype end = text.lastIndexOf("</LHC>");
    const QByteArray head = text.left(first), body = text.mid(first, end - first), tail = text.mid(end);
    QFile f(out);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(head);
    qint64 written = head.size();
    int compartments = 0;
    for (int copy = 0; written < bytes; ++copy) {
        // Compartment numbers of copy k: the sample's + 1000 k.
        QByteArray b = body;
        qsizetype at = 0;
        while ((at = b.indexOf("<ODD ODD=\"", at)) >= 0) {
            at += 10;
            const qsizetype close = b.indexOf('"', at);
            const QByteArray number = QByteArray::number(b.mid(at, close - at).toInt() + 1000 * copy);
            b.replace(at, close - at, number);
            ++compartments;
        }
        f.write(b);
        written += b.size();
    }
    f.write(tail);
    return compartments;
}

struct TTarget {
    QString data, plan;
};

// A copy of the sample's SQLite unit without compartments.
TTarget EmptyPlan(const QString& root, const QString& unit, const QString& into, const QString& sqlite3)
{
    bench::CopyDir(root + QStringLiteral("/LHC/") + unit, into);
    TTarget t {
        into + QStringLiteral("/data"), into + QStringLiteral("/data/") + unit + QStringLiteral(".s3db")};
    QString wipe;
    for (const char* table : kTables) wipe += QStringLiteral("delete from \"%1\";").arg(QLatin1String(table));
    Run(sqlite3, {t.plan, wipe});
    return t;
}

void Import(const TTarget& t, const QString& xml)
{
    TLHC_XMLLoader l;
    l.SetStatusBit(TTool::stNoProgress, true);
    l.PripravLesniCelekZAdresare(t.data);
    l.FileName = xml;
    l.DoIt();
    l.UkonciLesniCelek();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data root> [megabytes] [rounds]\n", argv[0]);
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const qint64 megabytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (sqlite3.isEmpty() || xmllint.isEmpty()) {
        std::fprintf(stderr, "sqlite3 and xmllint are needed\n");
        return 2;
    }
    const QStringList units
        = QDir(root + QStringLiteral("/LHCXML")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (units.isEmpty()) {
        std::fprintf(stderr, "no forest-plan XML under %s/LHCXML\n", qPrintable(root));
        return 2;
    }
    const QString unit = units.first();
    QTemporaryDir tmp;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    RegisterForestUnitClasses();
    RegisterExchangeForestPlanClasses();
    dx::paths::setWritableRoot(tmp.filePath(QStringLiteral("writable")));
    SetRootDirectory(tmp.filePath(QStringLiteral("root")) + QLatin1Char('/'));
    SetBezDotazuNaAdresar(false);
    bench::CopyDir(root + QStringLiteral("/CiselLITE"), tmp.filePath(QStringLiteral("root/CiselLITE")));

    const QString sample
        = root + QStringLiteral("/LHCXML/") + unit + QLatin1Char('/') + unit + QStringLiteral(".xml");
    const QString big = tmp.filePath(QStringLiteral("big.xml")),
                  small = tmp.filePath(QStringLiteral("small.xml"));
    const int compartments = MakeLargeXml(sample, big, megabytes << 20);
    MakeLargeXml(sample, small, (megabytes << 20) / 5);
    const qint64 size = QFileInfo(big).size();

    // Our import once, to check it and to give the peer its rows.
    const TTarget check = EmptyPlan(root, unit, tmp.filePath(QStringLiteral("root/check")), sqlite3);
    Import(check, big);
    const int stored
        = Run(sqlite3, {check.plan, QStringLiteral("select count(*) from Oddeleni")}).trimmed().toInt();
    const QByteArray bigText = [&] {
        QFile f(big);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const int species = int(bigText.count("<DRV ")),
              storedSpecies
        = Run(sqlite3, {check.plan, QStringLiteral("select count(*) from drevina")}).trimmed().toInt();
    if (stored != compartments || storedSpecies != species) {
        std::fprintf(stderr, "the import stored %d of %d compartments, %d of %d species\n", stored,
            compartments, storedSpecies, species);
        return 1;
    }
    // The peer's statements: the rows of the compartments' tables.
    QString inserts = QStringLiteral("begin;\n");
    for (const char* table : kTables)
        inserts += Run(sqlite3,
            {check.plan, QStringLiteral(".mode insert %1").arg(QLatin1String(table)),
                QStringLiteral("select * from \"%1\"").arg(QLatin1String(table))});
    inserts += QStringLiteral("commit;\n");
    const QString schema = Run(sqlite3, {check.plan, QStringLiteral(".schema")});
    std::printf("%s: %.1f MB, %d compartments, %d species; %d peer statements\n", qPrintable(unit),
        double(size) / (1 << 20), compartments, species, int(inserts.count(QLatin1Char('\n'))));

    // The targets are made beforehand: a round times the import alone.
    std::vector<TTarget> targets;
    for (int i = 0; i < rounds; ++i)
        targets.push_back(EmptyPlan(root, unit, tmp.filePath(QStringLiteral("root/o%1").arg(i)), sqlite3));
    int round = 0, ourRound = 0;
    const bench::Rounds r = bench::Alternate(
        rounds, [&] { Import(targets[size_t(ourRound++)], big); },
        [&] {
            Run(xmllint, {QStringLiteral("--stream"), QStringLiteral("--noout"), big});
            const QString db = tmp.filePath(QStringLiteral("peer%1.s3db").arg(round++));
            QFile::remove(db);
            bench::Sqlite3ChildCpuMs(
                sqlite3.toStdString(), db.toStdString(), (schema + inserts).toStdString());
        },
        bench::TimeChildCpuMs);
    bench::PrintRoundsAgainst(
        "import / (xmllint --stream + sqlite3 inserts), CPU ms", r, "import", "xmllint + sqlite3");

    // Each import in a child process of its own, whose peak starts from
    // the resident set it was forked with.
    for (const QString& file : {small, big}) {
        const TTarget t
            = EmptyPlan(root, unit, tmp.filePath(QStringLiteral("root/m%1").arg(round++)), sqlite3);
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            const long before = bench::StatusKb("VmRSS");
            Import(t, file);
            std::printf("peak RSS importing %.1f MB: %ld kB (%ld kB when the import began)\n",
                double(QFileInfo(file).size()) / (1 << 20), bench::StatusKb("VmHWM"), before);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    return 0;
}
