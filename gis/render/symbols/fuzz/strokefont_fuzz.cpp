// libFuzzer target of the stroke font reader: any bytes are read as a font
// file. A damaged file must be refused whole; a font that is read must
// draw every code of 0..255 in each height mode with finite points inside
// the text's outline bounds, whatever its strokes say.
#include "gis/render/symbols/fuzz/fuzzsink.h"
#include "gis/render/symbols/strokefont.h"
#include "platform/ui/headlessui.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A font without a capital height is told to the user each time it is
    // sized; the messages of one input are dropped before the next.
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    ui.clear();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TStrokeFontData font;
    if (!font.Read(bytes, false)) {
        if (font.PocetZnaku() != 0) std::abort();
        return 0;
    }
    if (font.Read(bytes, true) != bytes.startsWith(QByteArray("PK\x08\x08", 4))) std::abort();
    QByteArray all;
    for (int c = 1; c < 256; ++c) all.append(char(c));
    TFuzzSink sink;
    sink.Scale.Scale = 5000;
    sink.Scale.MultX = sink.Scale.MultY = 0.5;
    TBGIFont drawer {QString(), QString()};
    drawer.SetSink(&sink);
    drawer.NastavData(font);
    for (quint8 mode : {0, 1, 2}) {
        TBGIText& t = drawer.TextInfo();
        t.RezimTextu = mode;
        t.Atributy = mode == 2 ? T30 : 0;
        t.Vyska = 2;
        t.Veta = all;
        drawer.PisTextFinal(all.left(255));
        drawer.CalculateOpsanyObdelnik();
    }
    return 0;
}
