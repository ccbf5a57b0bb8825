// libFuzzer target of the LHP 160 reader: the input is a plan file,
// optionally followed by a line "--TLH--" and the bytes of its description
// file. The plan file is read through the cursor and the compartment
// builder into records until its end, passing over a compartment that
// cannot be built. A damaged file must end in the reader's own messages or
// that refusal, never in a crash, a sanitizer report or a loop.
#include "cmake/fuzz/fuzzinput.h"
#include "forest/records/records.h"
#include "forest/storage/lhp160/builder160.h"
#include "forest/storage/lhp160/univstarelhp.h"
#include "platform/errors/exception.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "lhp160_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped {ui};
    static const QString folder = dx::fuzz::InputFolder(QStringLiteral("lhp160_fuzz"));
    static const bool registered = [] {
        RegisterForestRecordClasses();
        RegisterLhp160Classes();
        return true;
    }();
    (void)registered;

    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::string_view marker = "\n--TLH--\n";
    const size_t at = all.find(marker);
    const std::string_view plan = at == std::string_view::npos ? all : all.substr(0, at);
    const QString planPath = folder + QStringLiteral("/1234.05V");
    const QString popisPath = folder + QStringLiteral("/123405.tlh");
    dx::fuzz::WriteInput(planPath, reinterpret_cast<const uint8_t*>(plan.data()), plan.size());
    if (at != std::string_view::npos) {
        const std::string_view popis = all.substr(at + marker.size());
        dx::fuzz::WriteInput(popisPath, reinterpret_cast<const uint8_t*>(popis.data()), popis.size());
    } else {
        QFile::remove(popisPath);
    }

    TUnivStareLHP cursor;
    cursor.Soubor_LHP = planPath;
    cursor.Open();
    cursor.First();
    TLHC unit;
    if (!cursor.Eof1()) ReadLHCHeaderLHP160(unit, cursor, folder);
    while (!cursor.Eof1()) {
        const int line = cursor.LineNumber();
        try {
            auto compartment = ReadOddeleniLHP160(cursor);
            // Every compartment read consumes at least one line.
            if (!cursor.Eof1() && cursor.LineNumber() == line) __builtin_trap();
        } catch (const Exception&) {
            // A compartment that cannot be built leaves the cursor on its
            // first line; its lines are passed over, as the unit does.
            if (cursor.LineNumber() != line) __builtin_trap();
            const int odd = cursor.N(7);
            while (!cursor.Eof1() && cursor.N(7) == odd) cursor.Next();
        }
    }
    ui.clear();
    return 0;
}
