#pragma once
// Registers the unit's spreadsheet reports (once per process), after the
// plan statistics: every family's layouts of the state forest report set
// and the unit's operation that runs it.
void RegisterForestXlsReportClasses();
