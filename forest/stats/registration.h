#pragma once
// Registers the classes of the plan statistics and of the catalogue of
// units (once per process), after the unit's data set.
void RegisterForestStatsClasses();

// The parts registered by RegisterForestStatsClasses.
void RegisterStatisticsClasses();     // statistics.cpp
void RegisterUnitCatalogueClasses();  // unitcatalogue.cpp

// Further families, each in its own file (tending.cpp, selection.cpp, stocklists.cpp, categorylists.cpp,
// thinninglists.cpp).
void RegisterTendingStatistics();
void RegisterSelectionStatistics();
void RegisterStockListStatistics();
void RegisterCategoryListStatistics();
void RegisterThinningListStatistics();
