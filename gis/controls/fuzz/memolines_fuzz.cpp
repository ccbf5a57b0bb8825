// libFuzzer target of the memo's text-file reader: any bytes become lines
// that hold no line break, no more of them than the bytes have breaks plus
// one, and lines the memo can write come back the same when read again.
#include "gis/controls/controlelements.h"
#include "platform/encoding/codepage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = MemoLinesFromBytes(bytes);
    if (lines.size() > bytes.count('\n') + bytes.count('\r') + 1) std::abort();
    bool writable = true;
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) std::abort();
        const QByteArray encoded = dx::encoding::toCodePage(line, "CP1250");
        if (dx::encoding::fromCodePage(encoded, "CP1250") != line) writable = false;
    }
    const QByteArray written = MemoBytesFromLines(lines);
    // Written bytes that begin like a byte-order mark read as another code.
    const bool marked = written.startsWith("\xEF\xBB\xBF") || written.startsWith("\xFF\xFE")
        || written.startsWith("\xFE\xFF");
    if (writable && !marked && MemoLinesFromBytes(written) != lines) std::abort();
    return 0;
}
