// libFuzzer target of the block reader: any bytes cut into the files of a
// block (coordinates, lines, areas, points, texts, labels, description),
// every record read as a line, line symbol, area (as a polygon and as an
// area of lines, with the hole of an enclave), point and text. Reading
// ends in elements or nothing, never in a crash, a hang or a read past a
// file: every element's vertices are finite, and an area's ring is closed.
#include "core/model/messages.h"
#include "core/registration.h"
#include "gis/exchange/orvik/blockreader.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/registers.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "blockreader_fuzz: %s\n", what);
    std::abort();
}

void Check(TGeometryElement* e, bool closed)
{
    if (!e) return;
    auto* poly = dynamic_cast<TPolyElement*>(e->GetGeometry());
    if (!poly) return;
    const auto v = poly->CoordsView();
    for (const TDoubleCoord& c : v)
        if (!std::isfinite(c.X) || !std::isfinite(c.Y)) Fail("a vertex that is not finite");
    if (closed && (v.size() < 3 || !(v.front() == v.back()))) Fail("an open ring");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterCoreClasses();
    RegisterExchangeClasses();
    SetApplicationMessageHook([](TWinMsg& w, bool& handled) {
        handled = true;
        delete w.lParam;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first seven bytes say how the rest is cut: each a share of it.
    if (bytes.size() < 7) return 0;
    QByteArray parts[7];
    qsizetype at = 7;
    for (int i = 0; i < 7; ++i) {
        const qsizetype n = std::min<qsizetype>(bytes.size() - at, quint8(bytes[i]) * 4);
        parts[i] = bytes.mid(at, n);
        at += n;
    }
    TOrvikBlockReader reader;
    reader.Assign(QStringLiteral("B"), parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
    reader.MinSize = quint8(bytes[0]) % 3;
    for (int i = -1; i <= reader.LineCount(); ++i) {
        std::unique_ptr<TOrvikLineElement> l(reader.ReadLin(i));
        Check(l.get(), false);
        std::unique_ptr<TOrvikPointElement> s(reader.ReadLineSymbol(i));
    }
    for (int i = -1; i <= reader.AreaCount(); ++i) {
        std::unique_ptr<TOrvikAreaElement> a(reader.ReadArea(i));
        Check(a.get(), true);
    }
    // Areas of their lines and the holes of enclaves, the lines shared
    // through the register.
    {
        TOrvikBlockRegister reg;
        TOrvikBlockReader lines;
        lines.Assign(
            QStringLiteral("B"), parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
        lines.SetRegister(&reg);
        std::vector<std::unique_ptr<TElement>> kept;
        for (int i = -1; i <= lines.AreaCount(); ++i) {
            TOrvikAreaElement* a = lines.ReadAreaLines(i);
            if (a && reg.GetObject(QLatin1Char('P'), a->Cislo) == a && a->GetOwnersCount() == 1) {
                Check(a, false);
            }
            kept.emplace_back(lines.ReadHole(i));
        }
    }
    for (int i = -1; i <= reader.PointCount(); ++i)
        std::unique_ptr<TOrvikPointElement> p(reader.ReadPoint(i));
    for (int i = -1; i <= reader.TextCount(); ++i) std::unique_ptr<TOrvikTextElement> t(reader.ReadText(i));
    DrainEngineMessages();
    return 0;
}
