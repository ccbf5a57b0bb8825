#pragma once
// Registers the renderer base classes, the timers, the interpret scripts,
// layers and the universal renderer (after the devices).
void RegisterRenderClasses();
