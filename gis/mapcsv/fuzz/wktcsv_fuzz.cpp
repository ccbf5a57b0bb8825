// libFuzzer target of the CSV+WKT reader: any bytes are read as a file. A
// fault must end in the reader's message, never in a crash or a sanitizer
// report; what was read must be written and read back to the same records,
// the same doubles bit for bit.
#include "gis/mapcsv/wktcsv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool SameShape(const TWktShape& a, const TWktShape& b)
{
    if (a.Kind != b.Kind || a.Parts.size() != b.Parts.size()) return false;
    for (size_t i = 0; i < a.Parts.size(); ++i) {
        const TWktPart& p = a.Parts[i];
        const TWktPart& q = b.Parts[i];
        if (p.Hole != q.Hole || p.Coords.size() != q.Coords.size()) return false;
        if (!p.Coords.empty()
            && std::memcmp(p.Coords.data(), q.Coords.data(), p.Coords.size() * sizeof(TDoubleCoord)))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TWktTable table;
    QString error;
    if (!ReadWktCsv(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), table, &error)) {
        if (error.isEmpty() || !table.Records.empty()) std::abort();
        return 0;
    }
    QByteArray written;
    if (!WriteWktCsv(table, written, &error)) std::abort();
    TWktTable again;
    if (!ReadWktCsv(written, again, &error)) std::abort();
    if (again.Columns != table.Columns || again.Records.size() != table.Records.size()) std::abort();
    for (size_t i = 0; i < table.Records.size(); ++i) {
        if (again.Records[i].Values != table.Records[i].Values) std::abort();
        if (!SameShape(again.Records[i].Shape, table.Records[i].Shape)) std::abort();
    }
    return 0;
}
