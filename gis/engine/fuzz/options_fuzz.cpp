// libFuzzer target of the engine's options file: any bytes are Kavra01.ini,
// read by LoadOptions into fresh options, each key of section "Options"
// converted to its option's type. An option whose text it does not take
// keeps its value and is reported once, with its name and the text; a
// number taken holds the number the text says (never one cut to 32 bits),
// a flag is True exactly for 1 or the name True, a text option holds the
// text. What StoreOptions then writes, read again into fresh options, must
// give every option as it was, with no report (but for a character that
// the file's code page 1250 cannot hold, which is written as "?").
#include "cmake/fuzz/fuzzinput.h"
#include "core/model/properties.h"
#include "core/model/typeinfo.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/engine/palette.h"
#include "gis/engine/registration.h"
#include "platform/errors/exception.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QHash>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what, const QString& detail = QString())
{
    if (ok) return;
    std::fprintf(stderr, "options_fuzz: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// The process-wide settings the options reach, as a fresh start has them.
void ResetProcessSettings()
{
    SetPaletteFileName(QString());
    InitDefaultPalette();
    SetRasterSupport(false);
    ResetEngineServiceDirectory();
    SetStoreDirectory(QString());
}

QStringList Texts(TOptions& options, int first)
{
    QStringList texts;
    for (int i = first; i < GetPublishedPropCount(&options); ++i)
        texts << GetPublishedPropTextByIndex(&options, i);
    return texts;
}

// The reports of options that did not take their text, by the option's name.
QHash<QString, QString> Reports(const dx::ui::HeadlessUi& ui)
{
    static const QString head = QStringLiteral("Error filling property ");
    static const QString by = QStringLiteral(" by string ");
    QHash<QString, QString> reports;
    for (const QString& text : ui.texts(dx::ui::Interaction::Kind::Message)) {
        Check(text.startsWith(head), "a report of another kind:", text);
        const qsizetype at = text.indexOf(by, head.size());
        Check(at > 0, "a report without its text:", text);
        const QString name = text.mid(head.size(), at - head.size());
        Check(!reports.contains(name), "an option reported twice:", name);
        reports.insert(name, text.mid(at + by.size()));
    }
    return reports;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "options_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const QString folder = [] {
        RegisterEngineClasses();
        const QString f = dx::fuzz::InputFolder(QStringLiteral("options_fuzz"));
        // A palette file the options name is looked for in the input's folder.
        SetRootDirectory(f + QLatin1Char('/'));
        return f;
    }();
    const QString path = folder + QStringLiteral("/Kavra01.ini");
    const QString copy = folder + QStringLiteral("/Kavra01-zapsany.ini");
    dx::fuzz::WriteInput(path, data, size);
    QFile::remove(copy);
    ResetProcessSettings();

    TOptions read;
    const int first = FindPublishedPropIndex(&read, QStringLiteral("LastIndex")) + 1;
    Check(first > 0, "options without the entity's properties");
    const QStringList before = Texts(read, first);
    dx::ui::HeadlessUi ui;
    {
        dx::ui::ScopedUi scoped(ui);
        LoadOptions(&read, path);
    }
    const QHash<QString, QString> reports = Reports(ui);
    const QStringList after = Texts(read, first);

    // Each option against what the file says for it.
    const dx::ini::TIniFile ini(path);
    for (int i = first; i < GetPublishedPropCount(&read); ++i) {
        const QString option = GetPublishedPropName(&read, i);
        const QString text = ini.ReadString(QStringLiteral("Options"), option, before[i - first]);
        const QString value = after[i - first];
        if (reports.contains(option)) {
            Check(reports.value(option) == text, "a report with another text:", option);
            Check(value == before[i - first], "a refused text changed", option);
            continue;
        }
        qint64 number = 0;
        switch (GetPublishedPropKind(&read, i)) {
        case tkInteger:
            Check(ParseWholeInteger(text, number), "a number taken from no number:", option);
            Check(value == QString::number(number), "a number taken otherwise than written:", option);
            break;
        case tkEnumeration: {
            const bool yes = ParseWholeInteger(text, number)
                ? number == 1
                : text.trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
            Check(value == (yes ? QStringLiteral("True") : QStringLiteral("False")),
                "a flag taken otherwise:", option);
            break;
        }
        default:
            // The palette file's name stays only when the palette loads.
            if (option != QStringLiteral("PaletteFile"))
                Check(value == text, "a text taken otherwise:", option);
            break;
        }
    }

    // Written and read again: the same options, nothing reported.
    try {
        StoreOptions(&read, copy);
    } catch (const Exception& e) {
        dx::fuzz::Fail(QStringLiteral("writing ") + copy, e.Message());
    }
    TOptions again;
    dx::ui::HeadlessUi uiAgain;
    {
        dx::ui::ScopedUi scoped(uiAgain);
        LoadOptions(&again, copy);
    }
    Check(uiAgain.interactions().empty(), "the options written were reported when read");
    const QStringList reread = Texts(again, first);
    for (qsizetype i = 0; i < after.size(); ++i) {
        // A byte that code page 1250 leaves undefined reads as U+FFFD, which
        // the file's code page cannot hold: it is written as "?".
        QString expected = after[i];
        expected.replace(QChar(QChar::ReplacementCharacter), QLatin1Char('?'));
        Check(reread[i] == expected, "an option read otherwise after writing:",
            GetPublishedPropName(&read, int(i) + first) + QStringLiteral(" [") + after[i]
                + QStringLiteral("] [") + reread[i] + QLatin1Char(']'));
    }
    return 0;
}
