#pragma once
// Registers the renderer base classes and the timers (after the devices).
void RegisterRenderClasses();
