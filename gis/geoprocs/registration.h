#pragma once
// Registers the geometry, coordinate and printer procedures of the script
// language (once).
void RegisterGeoProcedureClasses();
