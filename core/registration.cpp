/*
 * Fills the class registry in a fixed sequence: the registry's own classes first, then elements
 * and entities, values and models, the tools, the world, and at the end the groups behind the
 * remaining Register functions. RegisterCoreClasses is the single entry point, and a static flag
 * lets its body run once per process. After it returns, the registered classes can be looked up
 * and created by name.
 */
#include "core/registration.h"

#include "core/files/fileelements.h"
#include "core/values/dynprops.h"
#include "core/values/fileentities.h"
#include "core/tools/grouping.h"
#include "core/tools/recursor.h"
#include "core/tools/sorting.h"
#include "core/tools/models.h"
#include "core/model/registry.h"
#include "core/values/values.h"
#include "core/tools/world.h"

void RegisterCoreClasses()
{
    // Set before the first registration, so even a call made from within the sequence returns at
    // once. It is a plain bool without a lock: the first call has to finish before another thread
    // makes one.
    static bool done = false;
    if (done) return;
    done = true;

    // The registry's own classes come first.
    RegisterKavraClass<TKavraClass>();
    RegisterKavraClass<TKavraClasses>();
    RegisterKavraClass<TKavraClassProperty>();

    // Elements and entities.
    RegisterKavraClass<TElement>();
    RegisterKavraClass<TNameElement>();
    RegisterKavraClass<TOwnerElement>();
    RegisterKavraClass<TEntity>();
    RegisterKavraClass<TNameEntity>();
    RegisterKavraClass<TOwnerEntity>();
    RegisterKavraClass<TEnvelopeEntity>();
    RegisterKavraClass<TQuickEntity>();
    RegisterKavraClass<TKavraMessage>();
    RegisterKavraClass<TStringEntity>();
    RegisterKavraClass<TYouShallNotPass>();

    RegisterValueClasses();
    RegisterModelClasses();

    // Tools.
    RegisterKavraClass<TProgressMessage>();
    RegisterKavraClass<TToolProperties>();
    RegisterKavraClass<TTool>();
    RegisterKavraClass<TResultTool>();
    RegisterKavraClass<TBooleanTool>();
    RegisterKavraClass<TTechnology>();
    RegisterKavraClass<TSeqTechnology>();
    RegisterKavraClass<TSelectTechnology>();

    // The world.
    RegisterKavraClass<TObjectModel>();
    RegisterKavraClass<TWorld>();

    RegisterRecursorClasses();
    RegisterSortingClasses();

    RegisterDynPropClasses();
    RegisterGroupingClasses();
    RegisterFileEntityClasses();
    RegisterFileElementClasses();
}
