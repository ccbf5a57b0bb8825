// libFuzzer target: any bytes as a model file of the older generation with
// Orvik property records, read by TLed30Loader three ways: the geometries
// named by their records' attributes, and given to their Orvik elements
// both with a container that takes every element and without one (the
// caller takes only the root). Loading must end in a root or a failed load,
// never in a crash, a hang, an element that holds itself or a leak; what
// was loaded is freed the way its users free it.
#include "cmake/fuzz/fuzzinput.h"
#include "core/model/entity.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/fuzz/referred.h"
#include "core/stream/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/tools/orvik/led30loader.h"
#include "platform/ui/headlessui.h"

#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
QString g_path;
constexpr size_t kMaxInput = 64 * 1024;
volatile size_t g_sink = 0;

// Everything below e (e included); aborts when e lies below itself.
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

void Use(TElement* e)
{
    size_t sum = 0;
    if (auto* o = dynamic_cast<TOrvikElement*>(e)) {
        if (TGeometry* g = o->GetGeometry()) {
            QSet<TElement*> below;
            Reach(g, below);
            if (below.contains(o)) {
                std::fprintf(stderr, "led30_fuzz: an Orvik element lies below its own geometry\n");
                std::abort();
            }
            sum += size_t(g->GetName().size());
        }
        sum += size_t(o->Druh) + size_t(o->Barva);
    }
    g_sink = g_sink + sum;
}

void LoadWithContainer(bool attach)
{
    TQuickEntity all;  // lists every loaded element without owning it
    TOwnerEntity switchOn;
    TElement* root = nullptr;
    {
        TLed30Loader load;
        load.FileName = g_path;
        load.SetContainerEntity(&all);
        if (attach) load.SetOrvikElements(&switchOn);
        try {
            load.DoIt();
            root = load.Output();
        } catch (...) {
        }
    }
    std::vector<TElement*> loaded;
    if (all.List()) loaded.assign(all.List()->begin(), all.List()->end());
    all.Clear();
    for (TElement* e : loaded) Use(e);
    QSet<TElement*> inRoot, children;
    if (root) Reach(root, inRoot);
    for (TElement* e : loaded)
        if (auto* ent = dynamic_cast<TEntity*>(e); ent && ent->List())
            for (TElement* c : *ent->List()) children.insert(c);
    std::vector<quint32> tops;
    for (TElement* e : loaded)
        if (e != root && !inRoot.contains(e) && !children.contains(e)) tops.push_back(ElementHandle(e));
    delete root;
    for (quint32 h : tops)
        if (TElement* e = ElementFromHandle(h)) delete e;
    if (switchOn.Count() != 0) {
        std::fprintf(stderr, "led30_fuzz: the loader filled OrvikElements\n");
        std::abort();
    }
}

void LoadRootOnly(bool attach)
{
    TOwnerEntity switchOn;
    TElement* root = nullptr;
    {
        TLed30Loader load;
        load.FileName = g_path;
        if (attach) load.SetOrvikElements(&switchOn);
        try {
            load.DoIt();
            root = load.Output();
        } catch (...) {
        }
    }
    if (!root) return;
    QSet<TElement*> below;
    Reach(root, below);
    for (TElement* e : below) Use(e);
    // What the root held by a field of its own goes with it; the rest is
    // freed the way its last user would, each element once.
    const std::vector<quint32> referred = dx::fuzz::ReferredOutside(root);
    delete root;
    for (quint32 h : referred)
        if (TElement* e = ElementFromHandle(h)) delete e;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterExchangeClasses();
    RegisterKavraClass<TLed30Loader>();
    g_path = dx::fuzz::InputFolder(QStringLiteral("led30_fuzz")) + QStringLiteral("/input.kvr");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    dx::fuzz::WriteInput(g_path, data, size);
    LoadRootOnly(false);
    LoadRootOnly(true);
    LoadWithContainer(true);
    return 0;
}
