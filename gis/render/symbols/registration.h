#pragma once
// Registers the script classes of the symbols (the parallel polyline tool)
// after the geometry classes they build on.
void RegisterSymbolClasses();
