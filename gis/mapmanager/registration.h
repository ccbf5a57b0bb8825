#pragma once

// Registers the map manager's frame and the thematic-map editors (once).
void RegisterMapManagerClasses();
