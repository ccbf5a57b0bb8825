#include "script/line/registration.h"

#include "script/line/commandline.h"
#include "script/line/condcompiler.h"
#include "script/line/selectors.h"

void RegisterScriptLineClasses()
{
    RegisterConditionClasses();
    RegisterSelectorClasses();
    RegisterCommandLineClasses();
}
