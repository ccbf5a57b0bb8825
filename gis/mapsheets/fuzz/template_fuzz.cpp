// libFuzzer target of the map sheet template reader: any bytes give no
// sheet or a sheet whose children are elements of registered classes,
// errors told through the user-interaction service and never raised.
#include "core/model/registry.h"
#include "core/registration.h"
#include "gis/mapsheets/registration.h"
#include "gis/mapsheets/sheetfiller.h"
#include "gis/render/print/desktop.h"
#include "platform/ui/headlessui.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterCoreClasses();
    RegisterMapSheetClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    ui.clear();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TMSTemplateGenerator generator;
    std::unique_ptr<TDesktop> sheet;
    try {
        sheet.reset(generator.BuildFromBytes(bytes));
    } catch (...) {
        std::abort();
    }
    if (!sheet) return 0;
    for (int i = 0; i < sheet->Count(); ++i)
        if (!sheet->Get(i) || !GetKavraClass(sheet->Get(i)->ClassName())) std::abort();
    return 0;
}
