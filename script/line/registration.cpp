#include "script/line/registration.h"

#include "script/line/commandline.h"
#include "script/line/selectors.h"

// The classes of the condition language (creators, operators, the
// parameter table) are left out on purpose: the compiler creates them
// directly, and scripts cannot create them by name.
void RegisterScriptLineClasses()
{
    RegisterSelectorClasses();
    RegisterCommandLineClasses();
}
