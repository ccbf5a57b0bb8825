// libFuzzer target of the palette text reader: any bytes are read as a
// palette file, as the engine and as the palette editor read one. Every entry must be a colour (0x00BBGGRR)
// with a name; what was read, written and read again must read the same after one more writing and reading
// (the first writing may round components that no file of ours holds).
#include "gis/engine/palette.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct TEntryCopy {
    TColor color;
    QString name;
    bool operator==(const TEntryCopy&) const = default;
};

QList<TEntryCopy> Entries(TColorPalette& palette)
{
    QList<TEntryCopy> entries;
    for (int i = 0; i < palette.Count(); ++i) {
        TRGB_Color* e = palette.Entry(i);
        if (!e) std::abort();
        entries.append({e->GetAsInteger(), e->GetName()});
    }
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TColorPalette first;
    ReadPaletteText(first, bytes);
    if (first.Count() > bytes.count('\n') + 1) std::abort();
    for (const TEntryCopy& e : Entries(first))
        if (e.color < 0 || e.color > 0xFFFFFF || e.name.isEmpty()) std::abort();
    // The editor's reading takes the same entries, each with a name.
    const QList<TPaletteRow> rows = ReadPaletteRows(bytes);
    if (rows.size() != first.Count()) std::abort();
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].color != first.GetColor(int(i)) || rows[i].name.isEmpty()) std::abort();
    if (ReadPaletteRows(WritePaletteRows(rows)).size() != rows.size()) std::abort();
    TColorPalette second;
    ReadPaletteText(second, WritePaletteText(first));
    if (second.Count() != first.Count()) std::abort();
    TColorPalette third;
    ReadPaletteText(third, WritePaletteText(second));
    if (Entries(third) != Entries(second)) std::abort();
    return 0;
}
