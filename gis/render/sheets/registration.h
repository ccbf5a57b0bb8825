#pragma once
// Registers the renderers of views, texts, text blocks, drawn rectangles,
// selected frames, map sheets and grids, and the grids (after the renderer
// base and the sheet classes they draw), so that interpret scripts name
// them.
void RegisterSheetRendererClasses();
