// libFuzzer target of the block-file readers: any bytes as each record
// file of a block, as its label file and as its INFO.TXT. Every record
// decodes to finite numbers, encodes back to bytes that decode to the same
// record, and every reference a record holds (vertices, lines, areas) is
// looked up through the record file, which answers none past its end.
#include "gis/exchange/orvik/blockfiles.h"
#include "gis/exchange/orvik/blockformat.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace dx::orvik;
namespace f = dx::orvik::format;

namespace {
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "blockfiles_fuzz: %s\n", what);
    std::abort();
}

void Finite(double v)
{
    if (!std::isfinite(v)) Fail("a number that is not finite");
}
void Finite(const TSour& s)
{
    Finite(s.Y);
    Finite(s.X);
}

// Follows a reference: inside the file or none.
void Follow(const TRecordFile& file, qint64 index)
{
    const char* r = file.Record(index);
    if (r && (index < 0 || index >= file.Count())) Fail("a record past the end");
    if (!r && index >= 0 && index < file.Count()) Fail("a record inside the file not found");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TRecordFile crd(bytes, f::crd::kSize), lin(bytes, f::lin::kSize), are(bytes, f::are::kSize),
        pnt(bytes, f::pnt::kSize), tbx(bytes, f::tbx::kSize);

    for (const TSour& s : DecodeCoordinates(bytes)) Finite(s);
    if (EncodeCoordinates(DecodeCoordinates(bytes)).size() != crd.Count() * f::crd::kSize)
        Fail("coordinates written back in another size");

    char buffer[f::lin::kSize];
    for (int i = 0; i < lin.Count(); ++i) {
        TLin r = DecodeLin(lin.Record(i));
        Finite(r.Delka);
        Finite(r.UhelKolmice);
        Finite(r.PolohaSour);
        r.Cas = 0;
        EncodeLin(r, buffer);
        if (!(DecodeLin(buffer) == r)) Fail("a line record written back differs");
        Follow(crd, r.PrvniSour);
        Follow(crd, r.PosledniSour);
        Follow(lin, r.LevouNohou.Koho);
        Follow(lin, r.PravouRukou.Koho);
        Follow(are, r.LevaPlocha);
        Follow(are, r.PravaPlocha);
        IsReadableLine(r, i);
    }
    for (int i = 0; i < are.Count(); ++i) {
        TPlocha r = DecodePlocha(are.Record(i));
        Finite(r.Vymera);
        Finite(r.Sour);
        r.Cas = 0;
        r.PosledniLinie = 0;
        EncodePlocha(r, buffer);
        if (!(DecodePlocha(buffer) == r)) Fail("an area record written back differs");
        Follow(lin, r.PrvniLinie);
        Follow(are, r.CisloOtce);
    }
    for (int i = 0; i < pnt.Count(); ++i) {
        const TBod r = DecodeBod(pnt.Record(i));
        Finite(r.Sour);
        Finite(r.Uhel);
        EncodeBod(r, buffer);
        if (!(DecodeBod(buffer) == r)) Fail("a point record written back differs");
        PointInRange(r.Sour);
    }
    for (int i = 0; i < tbx.Count(); ++i) {
        const TTextBox r = DecodeTextBox(tbx.Record(i));
        Finite(r.Height);
        Finite(r.Distance);
        EncodeTextBox(r, buffer);
        if (!(DecodeTextBox(buffer) == r)) Fail("a text record written back differs");
    }
    const QStringList lines = TextLines(bytes);
    if (lines.size() > bytes.size()) Fail("more lines than bytes");
    const TBlockInfo info = ParseBlockInfo(bytes);
    for (double v : info.Extent) Finite(v);
    return 0;
}
