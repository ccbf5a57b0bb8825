// libFuzzer target of the exchange-file reader: the input is written as a
// file and read both as a code-list file and as a data (owner) file. A
// damaged file must end in the reader's own error, never in a crash, a
// sanitizer report or an allocation the file's size does not justify.
#include "cmake/fuzz/fuzzinput.h"
#include "forest/storage/exchangecodes.h"
#include "platform/errors/exception.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "exchange_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const QString path
        = dx::fuzz::InputFolder(QStringLiteral("exchange_fuzz")) + QStringLiteral("/Cis_051.FST");
    dx::fuzz::WriteInput(path, data, size);
    try {
        (void)ReadStandardCodeListFile(path);
    } catch (const Exception&) {
    }
    try {
        (void)ReadStandardDataFile(path);
    } catch (const Exception&) {
    }
    return 0;
}
