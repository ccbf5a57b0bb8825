#pragma once
// The report template convention: where templates and reports live, the
// anchors of a template ("Zacatek", "konec"), how the rows of a report
// grow between them, the scratch save and the final save. Every
// spreadsheet report follows it through these steps.
//
// Templates lie in the program's folder "sablony" (filled by the program)
// or "sestavy" (built by a report builder that stands for the template's
// macro "Start"); reports go to the data folder's "vypocty", the scratch
// copy as "zzz.xlsx".
#include "platform/workbook/excel.h"

#include <QString>

#include <variant>
#include <vector>

namespace dx::workbook {

// The folder of the running program.
QString ReportProgramFolder();
// programFolder/sablony/<name>.xltx and programFolder/sestavy/<name>.xltx.
QString ReportTemplatePath(const QString& programFolder, const QString& name);
QString ReportMacroTemplatePath(const QString& programFolder, const QString& name);

// Closes the workbooks of an earlier report when closeOthers is set (a
// report set that writes several workbooks closes them once, at its
// start), opens the template as the current workbook and saves the
// scratch copy into dataFolder/vypocty (made when missing). False, after
// the message "Sestavy nebudou uloženy v XLS. Nepodařilo se navázat
// spojení sExcelem", when the template did not open: the report stops
// rather than write into no workbook.
bool ReportOpen(const QString& templatePath, const QString& dataFolder, bool closeOthers = true);

// A value of a report row: nothing, a text or a number.
using TReportValue = std::variant<std::monostate, QString, double>;
// Data row index (from 0): a row inserted at "konec", then the values at
// "Zacatek" + index + 1, column offsets from 0.
void ReportAddRow(int index, const std::vector<TReportValue>& values);

// The final save to dataFolder/vypocty/<outputName>.xlsx: the new file
// replaces an older one when complete; a failure shows "Nepodařilo se
// uložení do souboru ** " and the path, and the report goes on. Returns
// whether it was saved.
bool ReportFinalSave(const QString& dataFolder, const QString& outputName);

// A report built by the builder registered for the template's macro
// "Start": closes the workbooks of an earlier report, opens the template
// and runs the builder; a failure of the builder is ignored. False when the
// template did not open.
bool ReportRunMacroTemplate(const QString& templatePath);

}  // namespace dx::workbook
