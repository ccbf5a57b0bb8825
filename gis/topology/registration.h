#pragma once
// Registers the topology classes (segments, nodes and branches, the tools
// that build topology, join lines, build areas and clean geometry) in their
// module order.
void RegisterTopologyClasses();
