#pragma once
// The answer of emptying a unit's tables, as both writable storages give
// it: wiped, declined by the user ("Ne", nothing changed) or the cancel
// answer ("ukončit", nothing changed; the caller ends the program).
enum class TWipeResult { Wiped, Declined, Quit };
