#pragma once
// Registers the classes of the flat accessor and the queries (once per
// process), after the statistics they read.
void RegisterForestFlatClasses();

// The parts registered by RegisterForestFlatClasses.
void RegisterFlatAccessorClasses();  // flataccessor.cpp
void RegisterQueryClasses();         // query.cpp
