#pragma once
// The report layer over the workbook model: the one "application" of the
// process with its open workbooks and its current workbook, and the
// operations the reports use (open a template, the report sheet "List1",
// cells and workbook-defined names, copy, insert and delete rows, merges,
// borders, page breaks, fonts, save and close). The application is our own
// model: no program is started and nothing is left running.
//
// Coordinates are the spreadsheet's: rows and columns from 1. A
// workbook-defined name stands for the top-left cell of the range it refers
// to; the operations at names write on "List1" at that row and column.
// Operations that the convention lets pass throw EWorkbookError (a sheet
// that is missing, row 0 of a missing name, an absent workbook); the copy
// and save operations report their failures through the user-interaction
// service as stated at each.
#include "platform/workbook/workbook.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dx::workbook {

// The application: its open workbooks, the last opened last, and whether it
// is shown.
struct TExcelApplication {
    std::vector<std::shared_ptr<TWorkbook>> workbooks;
    bool visible = false;
};

// A reference to a workbook: empty, a workbook, or the missing-argument
// marker that a failed open leaves (present, but no workbook).
struct TExcelBook {
    std::shared_ptr<TWorkbook> book;
    bool missing = false;
    static TExcelBook Missing() { return {nullptr, true}; }
};

using TExcelApp = std::shared_ptr<TExcelApplication>;

// The process-wide state, empty at start.
extern TExcelApp ExcelApp;
extern TExcelBook ExcelWorkbook;

// The sheet every report writes to and reads from.
inline const QString kReportSheet = QStringLiteral("List1");

bool ExcelIsAssigned(const TExcelApp& app);
bool ExcelIsAssigned(const TExcelBook& book);

// Late-bound primitives.
void ExcelCreateApp(TExcelApp& app);
// Opens the file read-write into book and shows the application; a failure
// is shown with its text and book becomes the missing-argument marker.
void ExcelOpenWorkbook(const TExcelApp& app, const QString& fileName, TExcelBook& book);
// Closes without saving; the application hides when its last workbook goes.
void ExcelCloseWorkbook(const TExcelApp& app, const TExcelBook& book);
// Row and column of a name (0 and 0 when it is missing, silently).
void ExcelFindName(const TExcelBook& book, const QString& name, int& row, int& column);
void ExcelInsertRow(const TExcelBook& book, const QString& sheet, int row);
void ExcelMergeCells(const TExcelBook& book, const QString& sheet, int r1, int c1, int r2, int c2);
// Rows r1..r2 to the process's clipboard.
void ExcelCopyRows(const TExcelBook& book, const QString& sheet, int r1, int r2);
void ExcelDeleteRows(const TExcelBook& book, const QString& sheet, int r1, int r2);
// The clipboard's rows over the rows from row on.
void ExcelPasteRows(const TExcelBook& book, const QString& sheet, int row);
// The block copied (values, formulas, formats, merges) to drow, dcol of the
// destination; a failure is shown as "  srow1=… … dcol=…".
void ExcelCopyRange(const TExcelBook& source, const QString& sourceSheet, int srow1, int scol1, int srow2,
    int scol2, const TExcelBook& destination, const QString& destSheet, int drow, int dcol);
// Runs the report builder registered under the macro's name (letter case
// aside) on the application's last opened workbook; throws EWorkbookError
// when there is none.
void ExcelRunMacro(const TExcelApp& app, const QString& macroName);

// A report builder that stands for a template's macro.
using TExcelMacro = std::function<void(TWorkbook& book)>;
void ExcelRegisterMacro(const QString& name, TExcelMacro macro);

// Operations of the stateful layer ("List1" of ExcelWorkbook).
void ExcelOpenTemplateWorkbook(const QString& fileName, bool visible);
void ExcelOpenTemplateWorkbookTo(const QString& fileName, bool visible, TExcelBook& book);
void ExcelOpenNextWorkbook(const QString& fileName);
void ExcelCloseAllWorkbooks();
void ExcelRunMacroInApp(const QString& macroName);
void ExcelWriteCellText(int row, int column, const QString& text);
// Nothing is written when skip is set and the value is below 0.00001 in
// magnitude or is no number.
void ExcelWriteCellNumber(int row, int column, bool skip, double value);
// A plain text or number, or "=" and a formula in R1C1 notation.
void ExcelWriteCellFormula(int row, int column, const QString& text);
void ExcelWriteCellFormulaNumber(int row, int column, double value);
void ExcelReadCellText(int row, int column, QString& text);
// The current workbook is the given one for the call only, whatever happens.
void ExcelReadCellTextFromSheet(
    int row, int column, const TExcelBook& book, QString& text, const QString& sheet);
void ExcelWriteTextToSheet(
    int row, int column, const TExcelBook& book, const QString& sheet, const QString& text);
void ExcelWriteTextAtNameCell(const QString& name, const QString& text);
void ExcelWriteTextAtName(const QString& name, int rowOffset, int columnOffset, const QString& text);
void ExcelWriteNumberAtName(const QString& name, int rowOffset, int columnOffset, double value);
void ExcelInsertRowAtName(const QString& name);
void ExcelBottomBorderAtName(const QString& name, int rowOffset, int columnOffset, int weight, int count);
void ExcelBottomBorderAt(int row, int column, int weight, int count);
void ExcelMergeCellsOnList(int r1, int c1, int r2, int c2);
void ExcelDeleteRowsTracked(int r1, int r2, int& rowShift);
void ExcelCopyBlock(int srow1, int scol1, int srow2, int scol2, int drow, int dcol);
void ExcelCopyRow40(int sourceRow, int destRow);
double ExcelSumRowHeights(int r1, int r2);
void ExcelCopyRowsMeasured(int r1, int r2, int destRow, double& height, bool copy);
void ExcelPageBreakAt(int row, int column);
// fontStyle: a style name such as "Tučné", "Kurzíva", "Tučné kurzíva",
// "Obyčejné" (or their English names).
void ExcelSetCharactersFont(int row, int column, int first, int length, const QString& fontName, double size,
    const QString& fontStyle);
// The first column of 1..100 whose row-1 text equals the caption, both
// upper-cased and without blanks; 0 when none.
int ExcelFindHeaderColumn(const QString& caption);
// The value of a field of the current records, when there is a field of
// that name.
using TFieldLookup = std::function<std::optional<QString>(const QString& field)>;
// Fills the cell of every name that is a field ("LHC_NAZ") or a field,
// "__" and anything ("LHC_NAZ__2") with the field's value as text; other
// names are left alone, and a name that fails is skipped.
void ExcelFillNamesFromAccessor(const TFieldLookup& fields);
void ExcelSaveCurrentWorkbookAs(const QString& path);
// Makes the missing folders of the path, then saves (throws EWorkbookError).
void ExcelSaveWorkbookAs(const TExcelBook& book, const QString& path);
// Saves over an existing file; a failure shows "Nepodařilo se uložení do
// souboru " and the path and leaves the existing file as it was.
void ExcelSaveWorkbookReplacing(const TExcelBook& book, const QString& path);
// The same to folder/vypocty/<report name>.xlsx.
void ExcelSaveToVypocty(const QString& folder, const QString& reportName);
// The path ExcelSaveToVypocty writes.
QString ExcelVypoctyPath(const QString& folder, const QString& reportName);

// The directly bound group of two hidden commands: a new workbook from a
// template (an empty one when the name is empty) whose first sheet the two
// operations after it address by A1 addresses.
void ExcelConnectNewWorkbook(const QString& templateFileName);
void ExcelInsertEntireRowAt(const QString& address);
void ExcelWriteTextToCellAddr(const QString& address, const QString& text);

}  // namespace dx::workbook
