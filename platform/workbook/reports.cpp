/*
 * Carries a report from template to saved file on the process-wide current workbook. ReportOpen
 * must succeed first, then ReportAddRow is called with indexes rising from 0, and ReportFinalSave
 * writes the result; ReportRunMacroTemplate instead leaves the filling to a registered builder.
 * Failures to open or save come back as false.
 */
#include "platform/workbook/reports.h"

#include "platform/ui/userinteraction.h"

#include <QCoreApplication>

namespace dx::workbook {

QString ReportProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString ReportTemplatePath(const QString& programFolder, const QString& name)
{
    return programFolder + QStringLiteral("/sablony/") + name + QStringLiteral(".xltx");
}

QString ReportMacroTemplatePath(const QString& programFolder, const QString& name)
{
    return programFolder + QStringLiteral("/sestavy/") + name + QStringLiteral(".xltx");
}

bool ReportOpen(const QString& templatePath, const QString& dataFolder, bool closeOthers)
{
    try {
        if (closeOthers && ExcelIsAssigned(ExcelApp)) ExcelCloseAllWorkbooks();
        ExcelWorkbook = {};
        ExcelOpenTemplateWorkbook(templatePath, true);
        // A failed open shows its message and leaves a marker without a workbook, so it is turned
        // into an exception here to reach the common handler.
        if (!ExcelWorkbook.book) throw EWorkbookError(templatePath);
        ExcelSaveToVypocty(dataFolder, QStringLiteral("zzz"));
        return true;
    } catch (const Exception&) {
        ui::ui().message(
            QStringLiteral("Sestavy nebudou uloženy v XLS. Nepodařilo se navázat spojení sExcelem"),
            ui::MessageKind::Error);
        return false;
    }
}

void ReportAddRow(int index, const std::vector<TReportValue>& values)
{
    // The insert must come before the writes. With "Zacatek" in row 5 and "konec" in row 6, index
    // 0 writes to row 6, which would otherwise still be the row of "konec".
    ExcelInsertRowAtName(QStringLiteral("konec"));
    for (size_t column = 0; column < values.size(); ++column) {
        const TReportValue& v = values[column];
        // An empty value matches neither branch: its cell is left alone, and later values keep
        // their columns.
        if (const QString* text = std::get_if<QString>(&v))
            ExcelWriteTextAtName(QStringLiteral("Zacatek"), index + 1, int(column), *text);
        else if (const double* number = std::get_if<double>(&v))
            ExcelWriteNumberAtName(QStringLiteral("Zacatek"), index + 1, int(column), *number);
    }
}

bool ReportFinalSave(const QString& dataFolder, const QString& outputName)
{
    const QString path = ExcelVypoctyPath(dataFolder, outputName);
    try {
        ExcelSaveCurrentWorkbookAs(path);
        return true;
    } catch (const Exception&) {
        ui::ui().message(
            QStringLiteral("Nepodařilo se uložení do souboru ** ") + path, ui::MessageKind::Error);
        return false;
    }
}

bool ReportRunMacroTemplate(const QString& templatePath)
{
    if (ExcelIsAssigned(ExcelApp)) ExcelCloseAllWorkbooks();
    ExcelWorkbook = {};
    ExcelOpenTemplateWorkbook(templatePath, true);
    if (!ExcelWorkbook.book) return false;
    try {
        // The macro runs on the workbook opened last, which is the template just opened.
        ExcelRunMacroInApp(QStringLiteral("Start"));
    } catch (const Exception&) {
        // The builder's failure ends the report; the workbook stays open.
    }
    return true;
}

}  // namespace dx::workbook
