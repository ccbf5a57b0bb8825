#pragma once
// Registers the classes of spaces, map spaces, the base-map sheet system and
// the state-map sheet series.
void RegisterMapSpaceModuleClasses();
