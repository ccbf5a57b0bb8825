#pragma once
// Registers the spatial index classes (the quadtree, its cells, the walkers
// and searches) in their module order.
void RegisterIndexClasses();
