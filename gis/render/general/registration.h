#pragma once
// Registers the interpret tables and the general renderers (after the
// classes they build on: renderers, thematic maps, notes, user areas).
void RegisterGeneralRendererClasses();
