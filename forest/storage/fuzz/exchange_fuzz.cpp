// libFuzzer target of the exchange-file reader: the input is written as a
// file and read both as a code-list file and as a data (owner) file. A
// damaged file must end in the reader's own error, never in a crash, a
// sanitizer report or an allocation the file's size does not justify.
#include "forest/storage/exchangecodes.h"
#include "platform/errors/exception.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "exchange_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Cis_051.FST"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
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
