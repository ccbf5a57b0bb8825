// libFuzzer target of the older Paradox set's rows: each line of the input
// is a row put into a table of an empty set made from the set's template,
//   FILE.DB|COLUMN=value|COLUMN=value...
// (values as text, taken by the column's kind; a row or value the table
// layer refuses is left out), and the set is then read as the program reads
// it: the module opened, the unit header, and every compartment row of
// ODDELENI.DB read with everything below it, then again by its number. A
// damaged set must end in the reader's Exception and messages, never in a
// crash, a sanitizer report or an endless walk.
#include "cmake/fuzz/fuzzinput.h"
#include "forest/records/records.h"
#include "forest/storage/paradox97/module97.h"
#include "forest/storage/paradox97/reader97.h"
#include "forest/storage/template98/template98.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

// Copies the regular files of one folder into another (made when missing).
void CopyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to)) dx::fuzz::Fail(QStringLiteral("making ") + to, QStringLiteral("cannot"));
    for (const QString& f : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f))
            dx::fuzz::Fail(QStringLiteral("copying ") + f, to);
}

// Puts one row into its table (opened on its first row and kept open in
// tables for the rows after it).
void PutRow(
    const QString& data, const QString& line, std::map<QString, std::unique_ptr<dx::tables::TTable>>& tables)
{
    const QStringList cells = line.split(QLatin1Char('|'));
    const QString file = cells.front().trimmed().toUpper();
    if (!file.endsWith(QLatin1String(".DB")) || file.contains(QLatin1Char('/'))) return;
    auto& table = tables[file];
    try {
        if (!table) {
            if (!QFileInfo::exists(data + QLatin1Char('/') + file)) return;
            table = std::make_unique<dx::tables::TTable>();
            table->SetDatabaseName(data);
            table->SetTableName(file);
            table->Open();
        }
        table->Append();
        for (qsizetype i = 1; i < cells.size(); ++i) {
            const qsizetype eq = cells[i].indexOf(QLatin1Char('='));
            if (eq < 0) continue;
            dx::tables::TField* field = table->FindField(cells[i].left(eq).trimmed());
            if (!field) continue;
            try {
                field->SetAsString(cells[i].mid(eq + 1));
            } catch (const Exception&) {
            }
        }
        table->Post();
    } catch (const Exception&) {
        try {
            if (table && table->Active()) table->Cancel();
        } catch (const Exception&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "paradox97_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool registered = [] {
        RegisterForestRecordClasses();
        return true;
    }();
    (void)registered;
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scopedUi(ui);
    static const QString folder = dx::fuzz::InputFolder(QStringLiteral("paradox97_fuzz"));
    // The empty set, made once; each input gets a copy.
    static const QString empty = folder + QStringLiteral("/empty");
    static const bool made = [] {
        try {
            dx::template98::CreateTemplate(dx::template98::ReadTemplate(QStringLiteral(DX_TEMPLATE97)),
                empty + QStringLiteral("/data"), empty + QStringLiteral("/PHS"),
                empty + QStringLiteral("/CIS"));
        } catch (const Exception& e) {
            dx::fuzz::Fail(QStringLiteral("making the empty set in ") + empty, e.Message());
        }
        return true;
    }();
    (void)made;
    const QString unit = folder + QStringLiteral("/unit");
    if (!QDir(unit).removeRecursively())
        dx::fuzz::Fail(QStringLiteral("emptying ") + unit, QStringLiteral("cannot"));
    for (const char* sub : {"/data", "/PHS", "/CIS"})
        CopyFolder(empty + QLatin1String(sub), unit + QLatin1String(sub));
    const QString dataFolder = unit + QStringLiteral("/data");

    const QStringList lines
        = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(QLatin1Char('\n'));
    int rows = 0;
    {
        std::map<QString, std::unique_ptr<dx::tables::TTable>> tables;
        for (const QString& line : lines) {
            if (++rows > 100) break;
            PutRow(dataFolder, line, tables);
        }
    }

    try {
        TOvrOptions o;
        o.dataDirectory = dataFolder;
        o.codeListDirectory = unit + QStringLiteral("/CIS");
        TOvr m(o);
        m.FormCreate();
        auto lhc = std::make_unique<TLHC>();
        ReadLHCHeaderVyr97(*lhc, m);
        dx::tables::TTable& odd = m.Table(T97::ODD);
        QStringList numbers;
        int walked = 0;
        for (odd.First(); !odd.Eof(); odd.Next()) {
            if (++walked > rows + 1) {
                std::fprintf(stderr, "paradox97_fuzz: the compartment rows do not end\n");
                std::abort();
            }
            numbers << odd.FieldByName(QStringLiteral("ODD")).AsString();
            try {
                (void)ReadOddeleniVyr97(m);
            } catch (const Exception&) {
            }
        }
        for (const QString& number : numbers) {
            try {
                (void)ReadOddeleniByNumberVyr97(number, m);
            } catch (const Exception&) {
            }
        }
    } catch (const Exception&) {
    }
    ui.clear();
    return 0;
}
