/*
 * Holds the one process-wide factory pointer; it is not owned, so whoever installs a factory must
 * uninstall it before destroying it.
 */
#include "gis/controls/scriptcontrols.h"

namespace {
TScriptFormFactory*& Factory()
{
    static TScriptFormFactory* factory = nullptr;
    return factory;
}
}  // namespace

TScriptFormFactory* ScriptFormFactory() { return Factory(); }

TScriptFormFactory* SetScriptFormFactory(TScriptFormFactory* factory)
{
    TScriptFormFactory* previous = Factory();
    Factory() = factory;
    return previous;
}
