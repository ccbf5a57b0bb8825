// libFuzzer target of the text-file line reader: any bytes become lines
// that hold no line break, no more of them than the bytes have breaks plus
// one, and the lines joined by line feeds read back as the same lines.
#include "core/values/fileentities.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = TextLinesFromBytes(bytes);
    if (lines.size() > bytes.count('\n') + bytes.count('\r') + 1) std::abort();
    QString joined;
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) std::abort();
        joined += line + QLatin1Char('\n');
    }
    if (TextLines(joined) != lines) std::abort();
    return 0;
}
