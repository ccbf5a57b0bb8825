#pragma once
// The program's modules, in the order of building. Every program registers
// its classes through this one table; a new subsystem adds its line to it.
#include "core/model/modules.h"

#include <span>

std::span<const TKavraModule> ProgramModules();
// Registers every module of the table (once per process).
void RegisterProgramModules();
