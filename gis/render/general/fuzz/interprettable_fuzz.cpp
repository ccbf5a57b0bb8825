// libFuzzer target of the condition table's file: any bytes read as the
// lines of a table file become rows, one a line, and the table answers for
// an element (its first matching row or its else value) without a crash, a
// leak or an undefined operation.
#include "core/values/fileentities.h"
#include "gis/geometry/rectentity.h"
#include "gis/render/general/interprettables.h"
#include "gis/render/general/registration.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (RegisterGeneralRendererClasses(), true);
    (void)registered;
    const QStringList lines
        = TextLinesFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (lines.size() > 2000) return 0;
    std::unique_ptr<TInterpretTable> table(new TInterpretTable());
    table->ElseValue = QStringLiteral("else");
    for (const QString& line : lines) table->SetNextItem(line);
    if (table->Count() != lines.size()) std::abort();
    TText element;
    element.Color = 7;
    element.Text = QStringLiteral("text");
    table->SetInput(&element);
    try {
        table->DoIt();
    } catch (const std::exception&) {
        // A row whose expression fails at run time reports to the caller.
    }
    return 0;
}
