#pragma once
// Registers the element model's public classes in module order, as the
// program's start does before anything else.
void RegisterCoreClasses();
