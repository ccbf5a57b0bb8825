#pragma once
// The run of the state forest enterprise's report set over a unit: after
// the statistics pass, one workbook for each statistic set switched on,
// in the fixed order of the outputs, each opened from its template of
// "sablony", filled by the layout registered for its number
// (qvtlayouts.h) and saved into "vypocty" of the unit's data folder.
#include "forest/xlsreports/qvtlayouts.h"

#include "platform/workbook/reports.h"

#include <QString>

#include <span>

class TLesniCelek;

namespace dx::xlsreports {

// The 65 outputs in the order the run writes them.
std::span<const TVystupQVT> VystupyQVT();

// The run. Closes the workbooks of an earlier report (a failure there:
// "Sestavy nebudou uloženy v XLS. Nepodařilo se navázat spojení sExcelem"
// and the run ends), reloads the unit's header by its source kind and its
// first compartment (a held compartment with changes not saved stays
// held), then for each output in order:
//  - skips it when its statistic set is not switched on (output 5: the
//    summary switch, output 6: the storey switch of the same set), when
//    the template of outputs 18 to 20 is missing, when no layout is
//    registered for its number and when its registered selection says no;
//  - opens the template as the current workbook and saves the scratch copy
//    "zzz" (for outputs 1 and 2 a failure raised there is told as above
//    and ends the run; later ones pass it on); output 47 opens and saves
//    its workbooks itself;
//  - writes the layout; what it raises ends the run and passes to the
//    caller, and the report is not saved under its name;
//  - saves the report under its name, whole or not at all; a failure is
//    told ("Nepodařilo se uložení do souboru ** " and the path for outputs
//    1 to 4, without the asterisks for the others) and the run goes on.
// The workbooks written stay open in the report layer. A unit without a
// data folder of its own gets no report: the user is told once, when the
// first output would be opened.
void VystupDoExceluProSestavyQVT(
    TLesniCelek& unit, const QString& programFolder = dx::workbook::ReportProgramFolder());

// Registers the run as the unit's report-set operation.
void RegisterStateForestReportRun();

}  // namespace dx::xlsreports
