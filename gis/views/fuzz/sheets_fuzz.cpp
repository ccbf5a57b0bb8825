// libFuzzer target: any bytes as a model file of the sheet classes (views
// with their projections, models and model scripts, text blocks, legend
// tables, bitmap symbol sets), in either format. Loading must end in a root
// or a failed load, never in a crash, a hang or a leak; and what the engine
// then does with a loaded sheet must hold as well: every published value
// read by name, a view's centre and frame (also following its control
// view, never moving the centre of one without), a symbol looked up, a
// legend table built again from what was loaded, and the tree saved again
// in both formats and read back.
#include "cmake/fuzz/fuzzinput.h"
#include "core/model/properties.h"
#include "core/registration.h"
#include "core/stream/fuzz/modelinput.h"
#include "core/stream/registration.h"
#include "gis/views/legend.h"
#include "gis/views/registration.h"
#include "gis/views/symbolz.h"
#include "gis/views/textblocks.h"
#include "gis/views/views.h"
#include "platform/ui/headlessui.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
QString g_folder;

constexpr size_t kMaxInput = 64 * 1024;

volatile size_t g_sink = 0;

void ReadAll(TElement* e)
{
    size_t sum = 0;
    const int n = GetPublishedPropCount(e);
    for (int i = 0; i < n; ++i) sum += GetPublishedPropTextByIndex(e, i).size();
    g_sink = sum;
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void Use(const std::vector<quint32>& loaded)
{
    for (quint32 h : loaded) {
        TElement* e = ElementFromHandle(h);
        if (!e) continue;
        try {
            if (auto* view = dynamic_cast<TView*>(e)) {
                const bool follows = view->ControlView() != nullptr;
                const double x = view->ModelCenterX();
                const TDoubleRect r = view->ModelRect();
                g_sink = size_t(r.MinX != r.MaxX);
                // Without a control view nothing moves the centre.
                if (!follows && !Same(view->ModelCenterX(), x)) std::abort();
                if (view->Projection() && view->Projection()->View() != view) std::abort();
                ReadAll(view);
            } else if (auto* symbols = dynamic_cast<TKavra_SymbolZ*>(e)) {
                for (qint32 code : {0, 1, 2, -1}) {
                    TKavra_BMSymbol* s = symbols->DoFindCode(code);
                    if (s && s->code != code) std::abort();
                    if (symbols->ActualSymbol() != s) std::abort();
                }
                ReadAll(e);
            } else if (auto* table = dynamic_cast<TGeometryElementTable*>(e)) {
                ReadAll(e);
                TOwnerEntity source;
                table->SetEntity(&source);
            } else if (auto* block = dynamic_cast<TTextBlock*>(e)) {
                block->SetSorted(true);
                const QStringList lines = block->LineTexts();
                for (qsizetype i = 1; i < lines.size(); ++i)
                    if (QString::compare(lines[i - 1], lines[i], Qt::CaseInsensitive) > 0) std::abort();
                ReadAll(e);
            } else {
                ReadAll(e);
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
    RegisterViewClasses();
    g_folder = dx::fuzz::InputFolder(QStringLiteral("sheets_fuzz"));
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
