#pragma once
// The process-wide switches of the exchange formats.
namespace dx::exchange {

// Whether the attribute tables of the map layers reach their dBase files
// through the plain dBase component rather than the table engine: false
// when the program starts, written by the main tool's and the map
// component's No_BDE. A table element reads it once, when it is made, and
// keeps that choice.
bool& NoBdeSwitch();
// Makes the switch the given flag (the main tool's, which it publishes);
// none goes back to a flag of its own.
void SetNoBdeSource(bool* flag);

}  // namespace dx::exchange
