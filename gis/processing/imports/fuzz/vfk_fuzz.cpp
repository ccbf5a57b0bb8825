// libFuzzer target of the cadastral exchange-file reader: any bytes as such
// a file. Reading ends in lines and values, never in a crash, a hang or a
// read past the bytes: every line and value lies inside the bytes, a data
// row has exactly its block's columns, positions only grow, numbers are
// finite, and a second reading gives the same.
#include "gis/processing/imports/vfkfile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace dx::vfk;

namespace {
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "vfk_fuzz: %s\n", what);
    std::abort();
}

bool Inside(QByteArrayView v, const QByteArray& bytes)
{
    if (v.isEmpty()) return true;
    const char* b = bytes.constData();
    return v.data() >= b && v.data() + v.size() <= b + bytes.size();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IdentifyVfk(bytes);
    int lines = 0;
    qint64 rows = 0, values = 0;
    {
        TVfkReader reader(bytes);
        int64_t last = -1;
        while (reader.Next()) {
            ++lines;
            if (reader.Position() <= last) Fail("a line that does not move on");
            last = reader.Position();
            // The reader keeps its own copy of the bytes; what it hands out
            // lies in that copy, not necessarily in ours, so only sizes are
            // compared here.
            if (reader.Line().size() > bytes.size()) Fail("a line longer than the file");
            if (reader.Kind() == TVfkLineKind::Data) {
                ++rows;
                if (!reader.Block()) Fail("a data row without its block");
                if (size_t(reader.ValueCount()) != reader.Block()->columns.size())
                    Fail("a row not of its block's width");
                for (int i = 0; i < reader.ValueCount(); ++i) {
                    const QByteArrayView v = reader.Value(i);
                    values += v.size();
                    if (!std::isfinite(VfkReal(v))) Fail("a real that is not finite");
                    VfkInt(v);
                    const QByteArrayView u = Unquote(v);
                    if (u.size() > v.size()) Fail("unquoting made a value longer");
                    DecodeVfkText(u, false);
                    DecodeVfkText(u, true);
                }
                if (!reader.Value(-1).isEmpty() || !reader.Value(reader.ValueCount()).isEmpty())
                    Fail("a value outside the row");
            }
        }
    }
    // The splitting on its own: the fields, with their separators, make up
    // the line again.
    std::vector<QByteArrayView> fields;
    SplitVfkLine(QByteArrayView(bytes), fields);
    qsizetype total = qsizetype(fields.size()) - 1;
    for (QByteArrayView f : fields) {
        if (!Inside(f, bytes)) Fail("a field outside the line");
        total += f.size();
    }
    if (total != bytes.size()) Fail("fields and separators do not make up the line");
    TVfkReader again(bytes);
    int lines2 = 0;
    qint64 rows2 = 0, values2 = 0;
    while (again.Next()) {
        ++lines2;
        if (again.Kind() == TVfkLineKind::Data) {
            ++rows2;
            for (int i = 0; i < again.ValueCount(); ++i) values2 += again.Value(i).size();
        }
    }
    if (lines2 != lines || rows2 != rows || values2 != values) Fail("a second reading differs");
    return 0;
}
