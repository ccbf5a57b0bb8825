// libFuzzer target: any bytes as the catalogue of Orvik object kinds,
// "znacky.dbf" of an Orvik folder. Loading must end in a catalogue of the
// table's kinds or in a message and the catalogue as it was, never in a
// crash, a hang, an over-read or a leak. The kinds are then used as the
// line dialog uses them: every collection walked, each kind looked up by
// its code and name, and the catalogue loaded again over what it holds.
#include "cmake/fuzz/fuzzinput.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "gis/tools/orvik/orvikkinds.h"
#include "platform/ui/headlessui.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
QString g_dir;
dx::ui::HeadlessUi* g_ui = nullptr;
volatile size_t g_sink = 0;

size_t Use(TOrvikDruhy& catalogue)
{
    size_t sum = 0;
    // The kinds of other letters: the catalogue's own searches do nothing.
    for (int i = 0; i < catalogue.DruhCount(); ++i)
        sum += size_t(catalogue.DruhAt(i)->GetName().size()) + size_t(catalogue.DruhAt(i)->Typ.unicode());
    for (TOrvikDruhCollection* c : {catalogue.L(), catalogue.P(), catalogue.B()}) {
        for (int i = 0; i < c->DruhCount(); ++i) {
            TOrvikDruh* d = c->DruhAt(i);
            c->FindDruhKod(d->KOD);
            // The first kind of that code: found, and of that code.
            if (!c->ActualDruh() || c->ActualDruhKod() != d->KOD) {
                std::fprintf(stderr, "znacky_fuzz: kind %d not found by its code\n", d->KOD);
                std::abort();
            }
            c->FindDruhName(d->GetName());
            if (!c->ActualDruh()) {
                std::fprintf(stderr, "znacky_fuzz: kind %d not found by its name\n", d->KOD);
                std::abort();
            }
            sum += size_t(c->ActualDruhName().size()) + size_t(d->Typ.unicode()) + size_t(d->Trida.size());
        }
    }
    catalogue.FindLDruhKod(12);
    catalogue.FindBDruhName(QStringLiteral("bod"));
    return sum + size_t(catalogue.ActualDruhKod());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    g_ui = &ui;
    RegisterCoreClasses();
    RegisterKavraClass<TOrvikDruh>();
    RegisterKavraClass<TOrvikDruhCollection>();
    RegisterKavraClass<TOrvikDruhy>();
    g_dir = dx::fuzz::InputFolder(QStringLiteral("znacky_fuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The messages of the last input go: a record that grew with every
    // input would hide a leak of the code under test.
    g_ui->clear();
    dx::fuzz::WriteInput(g_dir + QStringLiteral("/znacky.dbf"), data, size);
    TOrvikDruhy catalogue;
    const bool read = catalogue.LoadTable(g_dir);
    size_t sum = Use(catalogue);
    // Loading again replaces the kinds, or keeps them all.
    const int before = catalogue.L()->DruhCount() + catalogue.P()->DruhCount() + catalogue.B()->DruhCount()
        + catalogue.DruhCount();
    const bool again = catalogue.LoadTable(g_dir);
    const int after = catalogue.L()->DruhCount() + catalogue.P()->DruhCount() + catalogue.B()->DruhCount()
        + catalogue.DruhCount();
    if (read != again || before != after) {
        std::fprintf(stderr, "znacky_fuzz: a second load of the same table gave %d kinds, the first %d\n",
            after, before);
        std::abort();
    }
    sum += Use(catalogue);
    g_sink = sum;
    return 0;
}
