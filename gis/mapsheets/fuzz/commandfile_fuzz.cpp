// libFuzzer target of the command-file interpreter: any bytes run as the
// lines of a command file on a small sheet of texts and a rectangle, each
// error reported through the user-interaction service and never raised.
#include "core/model/registry.h"
#include "core/registration.h"
#include "gis/geometry/rectentity.h"
#include "gis/mapsheets/commandfile.h"
#include "gis/mapsheets/registration.h"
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
    auto sheet = std::make_unique<TOwnerEntity>();
    sheet->SetName(QStringLiteral("List"));
    for (const char* name : {"Nadpis", "Pozn"}) {
        auto* t = new TText();
        t->SetName(QString::fromLatin1(name));
        t->Text = QStringLiteral("?:Titul listu");
        sheet->AddElement(t);
    }
    auto* frame = new TDrawRectangle();
    frame->SetName(QStringLiteral("Ramec"));
    frame->SetByDoubleRect({0, 0, 100, 50});
    sheet->AddElement(frame);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<TMSCInterpret> msc(TMSCInterpret::CreateAll(QStringLiteral("fuzz.MSC")));
    msc->SetInput(sheet.get());
    try {
        msc->InterpretBytes(sheet.get(), bytes);
    } catch (...) {
        std::abort();
    }
    msc->SetInput(nullptr);
    return 0;
}
