#pragma once
// Registers the renderers of lines, nodes and selected geometry (after the
// renderer base and the topology classes).
void RegisterLayerRendererClasses();
