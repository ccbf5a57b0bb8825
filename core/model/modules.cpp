/*
 * Runs tables of class registrations, recognising repeats by function pointer, not by Name.
 */
#include "core/model/modules.h"

#include <QSet>

#include <cassert>

void RegisterKavraModules(std::span<const TKavraModule> modules)
{
    static QSet<void (*)()> done;
    for (const TKavraModule& m : modules) {
        assert(m.Register && "a module without its registration");
        if (done.contains(m.Register)) continue;
        // Marked before the call, so a nested run skips it.
        done.insert(m.Register);
        m.Register();
    }
}
