// libFuzzer target of the INI files and their readers: the input is an INI
// file read by TIniFile (every section and key as text, integer, real and
// flag, the section lists), as a unit's identifi.ini by its catalogue item,
// as phs.ini by the storage settings and the management book's options and
// as dvx.ini by the server connection settings. A copy then gets one key
// written: every other key must read as before, and the written one as
// written. A damaged file must never crash, trip a sanitizer or change
// what a write does not touch.
#include "cmake/fuzz/fuzzinput.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/records/records.h"
#include "forest/rules/mgmtsetrules.h"
#include "forest/storage/settings.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifile.h"
#include "platform/pgsql/pgconnection.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

using TValues = std::map<std::pair<QString, QString>, QString>;

// Every key as ReadString gives it, by (section, key) upper-cased: the first
// section and the first key of a name answer, as the reads do.
TValues ReadAll(const dx::ini::TIniFile& ini)
{
    TValues values;
    QStringList sections;
    ini.ReadSections(sections);
    for (const QString& section : sections) {
        QStringList keys;
        ini.ReadSection(section, keys);
        for (const QString& key : keys)
            values.emplace(
                std::make_pair(section.toUpper(), key.toUpper()), ini.ReadString(section, key, QString()));
    }
    return values;
}

void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "ini_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "ini_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool registered = [] {
        RegisterForestRecordClasses();
        RegisterCatalogueItemClasses();
        return true;
    }();
    (void)registered;
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scopedUi(ui);
    static const QString folder = dx::fuzz::InputFolder(QStringLiteral("ini_fuzz"));
    static const QString pom = folder + QStringLiteral("/601000_1.pom");
    static const bool made = QDir().mkpath(pom);
    if (!made) dx::fuzz::Fail(QStringLiteral("making ") + pom, QStringLiteral("mkpath failed"));
    const QString path = pom + QStringLiteral("/identifi.ini");
    dx::fuzz::WriteInput(path, data, size);

    // The file itself: every value in every form.
    const dx::ini::TIniFile ini(path);
    const TValues before = ReadAll(ini);
    QStringList sections;
    ini.ReadSections(sections);
    for (const QString& section : sections) {
        QStringList lines;
        ini.ReadSectionValues(section, lines);
        (void)ini.SectionExists(section);
        for (const QString& line : lines) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            (void)ini.ReadInteger(section, key, -1);
            (void)ini.ReadFloat(section, key, -1);
            (void)ini.ReadBool(section, key, false);
            (void)ini.ValueExists(section, key);
        }
    }

    // Its readers.
    {
        TpolozkaSeznamuCelku item;
        item.AdresarPomDat_SC = pom;
        item.NactizAdresarePomDat();
    }
    {
        TEditionSettings edition;
        TNastaveniPHS options;
        ReadPhsIni(path, edition, options, true);
        TObsahPhsIni book;
        book.NactiZIni(path);
    }
    (void)dx::pg::ReadPgSettings(path, QStringLiteral("LHP"));

    // A write of one key leaves the others as they read.
    const QString copy = folder + QStringLiteral("/copy.ini");
    dx::fuzz::WriteInput(copy, data, size);
    const QString section = sections.isEmpty() ? QStringLiteral("Nova") : sections.front();
    const QString written = QStringLiteral("Zapsano 1,5 \"a\" ;x");
    {
        dx::ini::TIniFile target(copy);
        try {
            target.WriteString(section, QStringLiteral("FuzzKlic"), written);
        } catch (const dx::ini::EIniFileException& e) {
            dx::fuzz::Fail(QStringLiteral("writing ") + copy, e.Message());
        }
    }
    const dx::ini::TIniFile reread(copy);
    TValues after = ReadAll(reread);
    Check(reread.ReadString(section, QStringLiteral("FuzzKlic"), QString()) == written,
        "the key written reads otherwise");
    const auto writtenKey = std::make_pair(section.toUpper(), QStringLiteral("FUZZKLIC"));
    after.erase(writtenKey);
    TValues expected = before;
    expected.erase(writtenKey);
    Check(after == expected, "a write changed other keys");
    return 0;
}
