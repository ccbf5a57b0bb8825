// libFuzzer target of the state-map sheet list reader: any bytes either
// raise the reader's error or give sheets of 25 x 20 km, no more of them
// than the list has lines after the first, each found again at its own
// centre by the point query and named there.
#include "gis/mapspaces/smo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TSMO root;
    try {
        root.Create_SMO_50_FromBytes(bytes);
    } catch (const std::exception&) {
    }
    int sheets = 0;
    for (int c = 0; c < root.ColumnCount(); ++c) {
        TSpaces* column = root.GetColumn(c);
        for (int k = 0; column && k < column->Count(); ++k) {
            auto* s = dynamic_cast<TSMO_50*>(column->GetSpace(k));
            if (!s) std::abort();
            ++sheets;
            if (s->MaxX() - s->MinX() != 25000 || s->MaxY() - s->MinY() != 20000) std::abort();
            if (s->Abbrev().size() > 4 || s->GetName().size() > 30) std::abort();
            const double x = s->CenterX(), y = s->CenterY();
            TSMO_50* found = root.GetSMO_50(x, y);
            if (!found || !found->PointIsInside(x, y)) std::abort();
            if (root.GetSMO_5Name(x, y).isEmpty()) std::abort();
        }
    }
    if (sheets > bytes.count('\n') + 1) std::abort();
    return 0;
}
