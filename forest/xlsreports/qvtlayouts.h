#pragma once
// The report set of the state forest enterprise: one spreadsheet per plan
// statistic the statistics pass computed, in a fixed order, each filled from
// a template of "sablony" and saved into the unit's "vypocty". The run
// (qvtrun.h) walks the outputs in order; the layout of each output, what
// it writes into the opened template, is registered here by its number by
// the file of its family.
class TLesniCelek;
class TStatistikaMN;

namespace dx::xlsreports {

// One output of the set: its number (1 to 65, the order of the run), its
// template's name in "sablony" and its file's name in "vypocty" (both
// without extension) and the unit's property name of the statistic set it
// reads.
struct TVystupQVT {
    int cislo;
    const char* sablona;
    const char* vystup;
    const char* sada;
};

// Writes an output's rows into the current workbook (the template just
// opened as ExcelWorkbook, sheet "List1"). Raises what the workbook layer
// raises; the run decides what follows.
using TRozvrzeniQVT = void (*)(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup);

// Whether an output whose statistic was computed is written all the same
// (the threat zones' outputs need items of their zone).
using TVyberQVT = bool (*)(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup);

// The layout of an output number, with its selection (none: every output
// whose statistic was computed); the last registration wins.
void RegistrujRozvrzeniQVT(int cislo, TRozvrzeniQVT rozvrzeni, TVyberQVT vyber = nullptr);
// The layout and the selection registered for the number; none.
TRozvrzeniQVT RozvrzeniQVT(int cislo);

// The program folder whose "sablony" the running report set opens: the
// folder given to the run while it runs, the program's own otherwise. For
// a layout that opens a further template itself.
QString SlozkaProgramuSestav();
TVyberQVT VyberQVT(int cislo);

// The layouts of each family, registered by RegisterXlsReportLayouts.
void RegisterProtectedAreaLayouts();  // qvt_protected.cpp
void RegisterCategoryTableLayouts();  // qvt_categories.cpp
void RegisterFellingListLayouts();    // qvt_fellings.cpp
void RegisterTaskSheetLayouts();      // qvt_tasksheets.cpp
void RegisterStoreyTableLayouts();    // qvt_storeys.cpp
void RegisterAreaSummaryLayouts();    // qvt_areas.cpp

// Every family's layouts, once.
void RegisterXlsReportLayouts();

}  // namespace dx::xlsreports
