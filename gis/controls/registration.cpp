/*
 * Makes the dialog tool and the controls known to the class registry, once per process however
 * often it is called.
 */
#include "gis/controls/registration.h"

#include "core/model/registry.h"
#include "gis/controls/controlelements.h"
#include "gis/controls/kavradialog.h"

void RegisterControlClasses()
{
    // Lives across calls, so the second and later ones return without registering a class twice. A
    // new control class needs its own line below.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TKavraDialog>();
    RegisterKavraClass<TKavra_Button>();
    RegisterKavraClass<TKavra_Label>();
    RegisterKavraClass<TKavra_Panel>();
    RegisterKavraClass<TKavra_ScrollBox>();
    RegisterKavraClass<TKavra_Splitter>();
    RegisterKavraClass<TKavra_ComboBox>();
    RegisterKavraClass<TKavra_ListBox>();
    RegisterKavraClass<TKavra_CheckListBox>();
    RegisterKavraClass<TKavra_Edit>();
    RegisterKavraClass<TKavra_CheckBox>();
    RegisterKavraClass<TKavra_RadioButton>();
    RegisterKavraClass<TKavra_RadioGroup>();
    RegisterKavraClass<TKavra_StringGrid>();
    RegisterKavraClass<TKavra_Memo>();
    RegisterKavraClass<TKavra_Gauge>();
}
