#pragma once
// The Qt widgets of the project dialogs (projectdialogs.h of
// gis/projectdialogs): the controls each places into its script-built
// dialog window, and the installer of their factory, which
// InstallScriptForms calls.
#include "gis/projectdialogs/projectforms.h"

// Makes the project dialogs get these controls in their windows.
void InstallProjectForms();
