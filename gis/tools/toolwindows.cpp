/*
 * Holds the program's single window factory pointer, null until one is installed; a replaced
 * factory is handed back, never deleted.
 */
#include "gis/tools/toolwindows.h"

namespace {
TToolWindowFactory*& Factory()
{
    static TToolWindowFactory* factory = nullptr;
    return factory;
}
}  // namespace

TToolWindowFactory* ToolWindowFactory() { return Factory(); }

TToolWindowFactory* SetToolWindowFactory(TToolWindowFactory* factory)
{
    TToolWindowFactory* previous = Factory();
    Factory() = factory;
    return previous;
}
