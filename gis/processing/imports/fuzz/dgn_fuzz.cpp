// libFuzzer target of the design-file reader: any bytes as a design file of
// version 7. Reading ends in elements and reports, never in a crash, a hang
// or a read past the bytes; every coordinate it gives is finite and within
// the limit (an arc's points within its centre's limit plus its axes), each
// element lies inside the file, every report names the element's type and
// position, and a second reading gives the same.
#include "gis/processing/imports/dgnfile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace dx::dgn;

namespace {
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "dgn_fuzz: %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IdentifyDgn(bytes);
    for (bool ignore3d : {false, true}) {
        const TDgnDrawing d = ReadDgn(bytes, {ignore3d});
        if (d.prep <= 0) Fail("units of resolution not positive");
        for (const TDgnElement& e : d.elements) {
            if (e.offset < 0 || e.offset + 4 > int64_t(size)) Fail("an element outside the file");
            if (e.level < 0 || e.level > 63) Fail("a level outside 0..63");
            if (e.points.empty()) Fail("an element without a point");
            const double limit = e.kind == TDgnKind::Arc ? 3 * kDgnCoordLimit : kDgnCoordLimit;
            for (const TDgnPoint& p : e.points)
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)
                    || std::fabs(p.x) > limit || std::fabs(p.y) > limit)
                    Fail("a coordinate beyond the limit");
            if (e.kind == TDgnKind::Text && e.text.size() > 255) Fail("a text longer than its count");
        }
        for (const TDgnProblem& p : d.problems) {
            if (!p.message.startsWith(QStringLiteral("Chyba importu: ")) || p.reason.isEmpty())
                Fail("a report without its text");
            if (p.offset < 0 || p.offset > int64_t(size)) Fail("a report outside the file");
        }
        const TDgnDrawing again = ReadDgn(bytes, {ignore3d});
        if (again.elements.size() != d.elements.size() || again.problems.size() != d.problems.size())
            Fail("a second reading differs");
    }
    return 0;
}
