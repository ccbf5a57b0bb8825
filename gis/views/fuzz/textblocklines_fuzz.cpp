// libFuzzer target of the text blocks' file reader: any bytes become lines
// that hold no line break, no more of them than the bytes have breaks plus
// one; the same lines given to a block come back from it in their order,
// and sorted they come back in order of their text, letter case aside.
#include "gis/views/textblocks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = TextFileLinesFromBytes(bytes);
    if (lines.size() > bytes.count('\n') + bytes.count('\r') + 1) std::abort();
    for (const QString& line : lines)
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) std::abort();
    TTextBlock block;
    block.SetLineTexts(lines);
    if (block.LineTexts() != lines || block.LinesCount() != lines.size()) std::abort();
    block.SetSorted(true);
    const QStringList sorted = block.LineTexts();
    if (sorted.size() != lines.size()) std::abort();
    for (qsizetype i = 1; i < sorted.size(); ++i)
        if (QString::compare(sorted[i - 1], sorted[i], Qt::CaseInsensitive) > 0) std::abort();
    return 0;
}
