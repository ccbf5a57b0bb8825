#pragma once
// Registers the engine's option and palette classes and makes the engine
// palette the one every new world lists, refilled with the default colours.
void RegisterEngineClasses();
