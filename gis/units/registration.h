#pragma once
// Registers the forest-unit and parcel map classes and those of planning
// (after the geometry and exchange-block classes they build on).
void RegisterUnitClasses();
