#pragma once
// Registers the project dialogs' classes and installs them as the main
// tool's project dialogs.
void RegisterProjectDialogClasses();
