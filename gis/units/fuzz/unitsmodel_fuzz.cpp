// libFuzzer target: any bytes as a model file of the forest-unit, parcel
// and exchange-block map classes, in either format. Loading must end in a
// root or a failed load, never in a crash, a hang or a leak; and what the
// renderers and scripts then ask of a loaded map must hold as well: every
// published value of every loaded map object and model read by name, the
// models' rectangles updated, their trees sorted and their compartments
// counted, and the tree saved again in both formats and read back.
// Everything loaded is freed the way its users free it: the root with its
// tree, then each loaded element nobody holds; a leak report is a fault.
#include "cmake/fuzz/fuzzinput.h"
#include "core/model/entity.h"
#include "core/model/properties.h"
#include "core/registration.h"
#include "core/stream/fuzz/modelinput.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/exchange/registers.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "gis/units/userareas.h"
#include "platform/ui/headlessui.h"

#include <cstdint>

namespace {
QString g_folder;

constexpr size_t kMaxInput = 64 * 1024;

volatile size_t g_sink = 0;

bool OfTheseModules(TElement* e)
{
    return dynamic_cast<Tgis_ForestUnit*>(e) || dynamic_cast<TRegisteredGeometryElement*>(e)
        || dynamic_cast<Tgis_KatastralElement*>(e) || dynamic_cast<Tgis_ForestModel*>(e)
        || dynamic_cast<Tgis_ParcelModel*>(e) || dynamic_cast<TPersonElement*>(e)
        || dynamic_cast<Tgis_Majitel*>(e) || dynamic_cast<TGis_OLH*>(e)
        || dynamic_cast<Tgis_ForestModelCollection*>(e) || dynamic_cast<Tgis_ParcelaCast_Props*>(e)
        || dynamic_cast<TRegister*>(e) || dynamic_cast<TBlockRegister*>(e)
        || dynamic_cast<TObjectRegister*>(e) || dynamic_cast<TObjectOwner*>(e);
}

// Every readable published value, as a property editor or a label shows it.
void ReadAll(TElement* e)
{
    size_t sum = 0;
    const int n = GetPublishedPropCount(e);
    for (int i = 0; i < n; ++i) sum += GetPublishedPropTextByIndex(e, i).size();
    g_sink = sum;
}

void Use(const std::vector<quint32>& loaded)
{
    for (quint32 h : loaded) {
        TElement* e = ElementFromHandle(h);
        if (!e || !OfTheseModules(e)) continue;
        try {
            ReadAll(e);
            if (auto* m = dynamic_cast<Tgis_ForestModel*>(e)) {
                m->UpdateAll();
                m->Sort();
                g_sink = m->GetOddCount();
                delete m->FindOdds();
            }
            if (auto* m = dynamic_cast<Tgis_ParcelModel*>(e)) {
                m->UpdateAll();
                m->Sort();
            }
            if (auto* u = dynamic_cast<Tgis_ItemsForestUnit*>(e)) u->UpdateAll();
        } catch (const Exception&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterUnitClasses();
    g_folder = dx::fuzz::InputFolder(QStringLiteral("unitsmodel_fuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    const QString path = g_folder + QStringLiteral("/input.kvr");
    dx::fuzz::WriteInput(path, data, size);
    dx::fuzz::RunModelInput(path, g_folder, Use);
    return 0;
}
