// libFuzzer target: any bytes as a model file of the map model's classes
// (the registry and its records, projects, model scripts, thematic maps with
// their layers and connections, map profiles), in either format. Loading
// must end in a root or a failed load, never in a crash, a hang or a leak;
// and what the engine then does with a loaded registry or maps set must hold
// as well: every published value read by name, the registry's lookups, a
// set's reset (with its script lines emptied: a file's lines are not run
// here), clearing, joining the other loaded sets and taking them out again,
// and the tree saved again in both formats and read back.
#include "cmake/fuzz/fuzzinput.h"
#include "core/model/entity.h"
#include "core/model/properties.h"
#include "core/registration.h"
#include "core/stream/fuzz/modelinput.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/mapmodel/layerscripts.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/thematic/thematiclayer.h"
#include "gis/mapmodel/thematicmaps.h"
#include "platform/ui/headlessui.h"

#include <cstdint>
#include <cstdlib>

namespace {
QString g_folder;

constexpr size_t kMaxInput = 64 * 1024;

volatile size_t g_sink = 0;

bool OfThisModule(TElement* e)
{
    const QString name = e->ClassName();
    return name.startsWith(QLatin1String("TKavra")) || name.startsWith(QLatin1String("TKAVRA"))
        || dynamic_cast<TThematicMapEntity*>(e) || dynamic_cast<TThematicLayer*>(e)
        || dynamic_cast<TLayerScript*>(e) || dynamic_cast<TModelScript*>(e) || dynamic_cast<TMapProfile*>(e);
}

void ReadAll(TElement* e)
{
    size_t sum = 0;
    const int n = GetPublishedPropCount(e);
    for (int i = 0; i < n; ++i) sum += GetPublishedPropTextByIndex(e, i).size();
    g_sink = sum;
}

// The script lines a loaded set carries are emptied: a reset runs them.
void Silence(TThematicMapEntity* e)
{
    e->LayersPath.clear();
    if (auto* set = dynamic_cast<TThematicMaps*>(e)) set->UserMapsPath.clear();
}

void Use(const std::vector<quint32>& loaded)
{
    std::vector<quint32> sets;
    for (quint32 h : loaded) {
        TElement* e = ElementFromHandle(h);
        if (!e || !OfThisModule(e)) continue;
        try {
            if (auto* m = dynamic_cast<TThematicMapEntity*>(e)) Silence(m);
            ReadAll(e);
            if (auto* r = dynamic_cast<TKavra01Projects*>(e)) {
                TKavra01LHCInfo* any = r->GetLHCInfo(7, 0);
                TKavra01LHCInfo* strict = r->GetLHCInfo(7, 2015, true);
                if (strict && strict->LHCYear() != 2015) std::abort();
                if (any && any->LHCNumber() != 7) std::abort();
                g_sink = r->GetKatastrInfo(705) != nullptr;
            }
            if (dynamic_cast<TThematicMaps*>(e)) sets.push_back(h);
        } catch (const Exception&) {
        }
    }
    for (quint32 h : sets) {
        auto* set = dynamic_cast<TThematicMaps*>(ElementFromHandle(h));
        if (!set) continue;
        try {
            for (int i = 0; i < set->Count(); ++i)
                if (auto* m = dynamic_cast<TThematicMapEntity*>(set->Get(i))) Silence(m);
            set->SetReset(true);
            const int count = set->Count();
            set->SetReset(true);
            if (set->Count() != count) std::abort();
            for (quint32 o : sets) {
                auto* other = dynamic_cast<TThematicMaps*>(ElementFromHandle(o));
                if (!other || other == set) continue;
                set->ConnectMaps(other);
                set->DisConnectMaps(other);
            }
            set->Clear();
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
    RegisterThematicLayerClasses();
    g_folder = dx::fuzz::InputFolder(QStringLiteral("mapmodel_fuzz"));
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
