// libFuzzer target of the list of bitmap symbols: any bytes are read as
// SymbolZ.xml. The answer is 0 or 2, and a list that is not one keeps no
// records.
#include "gis/render/symbols/pointsymbols.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<TBMSymbolRecord> records;
    const int error = ReadSymbolZ(bytes, records);
    if (error != 0 && error != 2) std::abort();
    if (error == 2 && !records.empty()) std::abort();
    return 0;
}
