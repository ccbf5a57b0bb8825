// libFuzzer target of the text style reader: any bytes are read as
// Styly.txt. Every style read has a height mode of 0, 1 or 2, and no more
// lines are told damaged than the file has.
#include "gis/render/symbols/textstyles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TTextStyles styles;
    styles.Load(bytes);
    for (const TTextStyle& s : styles.Styles())
        if (s.RezimTextu > 2) std::abort();
    if (styles.Problems().size() > bytes.count('\n') + 1) std::abort();
    for (const TTextStyle& s : styles.Styles())
        if (styles.GetStyleOfCode(s.Druh) == nullptr) std::abort();
    return 0;
}
