#pragma once
// A compartment operation (forest/operations/optable.h) run over a unit.

// Registers the batch runner's script classes.
void RegisterForestBatchClasses();
