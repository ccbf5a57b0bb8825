// libFuzzer target: any bytes as a model file. Loading must end in a root
// or a failed load, never in a crash, a hang or a leak. Everything loaded
// is freed the way its users free it: the root by deleting it (its tree goes
// with it), and elements outside the root's tree (reached only through
// references, or left over by a damaged file) by deleting each topmost one.
#include "cmake/fuzz/fuzzinput.h"
#include "core/model/entity.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "platform/ui/headlessui.h"

#include <QByteArray>
#include <QSet>
#include <cstdint>

namespace {
QString g_path;

void Reach(TElement* e, QSet<TElement*>& seen)
{
    std::vector<TElement*> stack {e};
    while (!stack.empty()) {
        TElement* x = stack.back();
        stack.pop_back();
        if (!x || seen.contains(x)) continue;
        seen.insert(x);
        if (auto* ent = dynamic_cast<TEntity*>(x); ent && ent->List())
            for (TElement* c : *ent->List()) stack.push_back(c);
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    g_path = dx::fuzz::InputFolder(QStringLiteral("loader_fuzz")) + QStringLiteral("/input.kvr");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dx::fuzz::WriteInput(g_path, data, size);
    TQuickEntity all;  // lists every loaded element without owning it
    TElement* root = nullptr;
    {
        TLoad load;
        load.FileName = g_path;
        load.SetContainerEntity(&all);
        try {
            load.DoIt();
            root = load.Output();
        } catch (...) {
        }
    }
    std::vector<TElement*> loaded;
    if (all.List()) loaded.assign(all.List()->begin(), all.List()->end());
    all.Clear();

    QSet<TElement*> inRoot, children;
    if (root) Reach(root, inRoot);
    for (TElement* e : loaded)
        if (auto* ent = dynamic_cast<TEntity*>(e); ent && ent->List())
            for (TElement* c : *ent->List()) children.insert(c);
    std::vector<TElement*> tops;
    for (TElement* e : loaded)
        if (e != root && !inRoot.contains(e) && !children.contains(e)) tops.push_back(e);
    delete root;
    for (TElement* e : tops) delete e;
    return 0;
}
