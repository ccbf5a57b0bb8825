#pragma once
// Registers the dialog tool and the script-built controls (after the tools).
void RegisterControlClasses();
