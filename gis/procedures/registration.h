#pragma once
// Registers the procedures of the script language: the element procedures
// and the value, text and date procedures (once).
void RegisterProcedureClasses();
