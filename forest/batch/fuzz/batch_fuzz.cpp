// libFuzzer target of the parameter texts of a batch operation: the
// input's first line names the operation (its name, or a number taken
// modulo the table's length), each further line is the text of one
// parameter, as a script or the command line gives them. The texts must
// end in values or in the parser's Czech refusal (Exception), never in a
// crash or a sanitizer report, and every value taken must lie in its
// parameter's range. A table parameter names a file of the target's own
// folder (a text with a slash is passed over).
#include "cmake/fuzz/fuzzinput.h"
#include "forest/batch/batch.h"
#include "forest/operations/optable.h"
#include "platform/errors/exception.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "batch_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool registered = [] {
        RegisterForestBatchClasses();
        return true;
    }();
    (void)registered;
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scopedUi(ui);
    static const QString folder = dx::fuzz::InputFolder(QStringLiteral("batch_fuzz"));
    static const bool entered = QDir::setCurrent(folder);
    if (!entered) dx::fuzz::Fail(QStringLiteral("entering ") + folder, QStringLiteral("cannot"));

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString head = lines.takeFirst().trimmed();
    const TOperationTable& table = Operations();
    const TOperation* op = FindOperation(head);
    if (!op) {
        bool ok = false;
        const uint index = head.toUInt(&ok);
        if (!ok || table.empty()) return 0;
        op = &table[index % table.size()];
    }
    for (size_t i = 0; i < op->params.size() && i < size_t(lines.size()); ++i) {
        const TParamKind kind = op->params[i].kind;
        if ((kind == TParamKind::Table || kind == TParamKind::DataSet)
            && lines[qsizetype(i)].contains(QLatin1Char('/')))
            return 0;
    }
    try {
        TOtevreneTabulky tables;
        const TOperationArgs args = HodnotyParametru(*op, lines, tables);
        if (args.Count() != int(op->params.size())) {
            std::fprintf(
                stderr, "batch_fuzz: %d values for %zu parameters\n", args.Count(), op->params.size());
            std::abort();
        }
        const QString why = HodnotaMimoRozsah(*op, args);
        if (!why.isEmpty()) {
            std::fprintf(stderr, "batch_fuzz: a value out of range was taken: %s\n", qPrintable(why));
            std::abort();
        }
    } catch (const Exception&) {
    }
    ui.clear();
    return 0;
}
