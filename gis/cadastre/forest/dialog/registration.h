#pragma once
// Registers the forest-plan unit dialog with the script class registry.
void RegisterForestPlanDialogClasses();
