#pragma once
// Registers the map sheet classes: sheet templates, map sheets and the
// entity of map sheets (after the desktops and views they build on).
void RegisterMapSheetClasses();
