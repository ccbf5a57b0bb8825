#pragma once
// Registers the script classes of the attribute tables (after the
// exchange classes they build on).
void RegisterExchangeTableClasses();
