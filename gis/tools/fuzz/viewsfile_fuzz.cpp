// libFuzzer target: any bytes as the file of a project's views, in either
// model format. Loading must end in a model or none, never in a crash, a
// hang or a leak; and what the map window then does with a loaded history
// must hold as well: the current view read, the history stepped to both
// ends and back, a view recorded over it, the named views listed and one
// added. The tree is then written in both formats and read back.
#include "cmake/fuzz/fuzzinput.h"
#include "core/model/properties.h"
#include "core/registration.h"
#include "core/stream/fuzz/modelinput.h"
#include "core/stream/registration.h"
#include "gis/tools/registration.h"
#include "gis/tools/viewhistory.h"
#include "platform/ui/headlessui.h"

#include <cstdint>

namespace {
QString g_folder;
constexpr size_t kMaxInput = 64 * 1024;
volatile size_t g_sink = 0;

void UseHistory(TProjectionInfoEntity* history)
{
    size_t sum = 0;
    // Bounded by the history's length: a stored index far outside it only
    // steps as far as there are views.
    for (int i = 0; i <= history->Count() + 1; ++i) history->Previous();
    for (int i = 0; i <= history->Count() + 1; ++i) history->Next();
    if (TProjectionInfo* current = history->ActualProjectionInfo()) sum += size_t(current->Scale != 0);
    sum += size_t(history->NoNext()) + size_t(history->NoPrevious());
    history->ProjectionChange(1, 2, 3, 4);
    history->Push(5, 6, 7, 8);
    g_sink = sum + size_t(history->Count());
}

void Use(const std::vector<quint32>& loaded)
{
    for (quint32 h : loaded) {
        TElement* e = ElementFromHandle(h);
        try {
            if (auto* model = dynamic_cast<TProjectionInfoModel*>(e)) {
                UseHistory(model->Projections());
                TOwnerEntity* named = model->NamedProjections();
                size_t sum = 0;
                for (int i = 0; i < named->Count(); ++i)
                    if (TElement* view = named->Get(i)) sum += size_t(view->GetName().size());
                auto* view = new TProjectionInfo();
                view->SetName(QStringLiteral("Pohled"));
                named->AddElement(view);
                g_sink = sum;
            } else if (auto* history = dynamic_cast<TProjectionInfoEntity*>(e)) {
                UseHistory(history);
            } else if (auto* view = dynamic_cast<TProjectionInfo*>(e)) {
                g_sink = size_t(GetPublishedPropCount(view));
            }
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
    RegisterToolClasses();
    g_folder = dx::fuzz::InputFolder(QStringLiteral("viewsfile_fuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    const QString path = g_folder + QStringLiteral("/input.OPP");
    dx::fuzz::WriteInput(path, data, size);
    dx::fuzz::RunModelInput(path, g_folder, Use);
    delete LoadProjectionInfoModel(path);
    return 0;
}
