// libFuzzer target: any bytes as a model file, loaded the way
// LoadElementFile loads it: no ContainerEntity, the caller takes the root
// and nothing else. Everything the load leaves beyond the root must be
// freed by the reader itself, so that freeing the root (and what the root's
// tree refers to, which the reader leaves to the referrer) frees it all; a
// leak report is a reader fault.
#include "cmake/fuzz/fuzzinput.h"
#include "core/model/entity.h"
#include "core/registration.h"
#include "core/stream/fuzz/referred.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "platform/ui/headlessui.h"

#include <cstdint>

namespace {
QString g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    g_path = dx::fuzz::InputFolder(QStringLiteral("loadfile_fuzz")) + QStringLiteral("/input.kvr");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dx::fuzz::WriteInput(g_path, data, size);
    TElement* root = LoadElementFile(g_path);
    if (!root) return 0;
    const std::vector<quint32> referred = dx::fuzz::ReferredOutside(root);
    delete root;
    // What the root held by a field of its own went with it; the rest is
    // freed the way its last user would, each element once.
    for (quint32 h : referred)
        if (TElement* e = ElementFromHandle(h)) delete e;
    return 0;
}
