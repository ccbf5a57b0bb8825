#pragma once
// Registers the script interpreters' public classes in module order.
void RegisterScriptLineClasses();
