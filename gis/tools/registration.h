#pragma once
// Registers the interaction messages, the interface, frame, form, control
// and extended form tools, the selectors, the line collector and the
// shortcut scripts (after the renderers and the forest-unit classes).
void RegisterToolClasses();
