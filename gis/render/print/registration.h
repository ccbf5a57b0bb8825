#pragma once
// Registers the print composition classes: desktops, the multi-page
// desktop, the print pages and the desktop renderer.
void RegisterPrintCompositionClasses();
