#pragma once
// Registers the tile, WMS and WMTS layers with their matrices, matrix sets,
// links and limits, and their renderers (once), after the renderer base.
void RegisterTileLayerClasses();
