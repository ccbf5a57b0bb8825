/*
 * Gives report code a set of free functions, in the style of driving a spreadsheet program, that
 * carry out their work on TWorkbook objects. Functions without a workbook argument mostly act on
 * the sheet kReportSheet of the global ExcelWorkbook, so a workbook has to be opened before they
 * are called; Book() throws otherwise. Named cells are first resolved to a row and column and then
 * go through the same cell writers. Copying rows leaves a note in g_clipboard that a later paste
 * reads. The functions taking a cell address in text form use a separate workbook, g_connected,
 * which ExcelConnectNewWorkbook must set first.
 */
#include "platform/workbook/excel.h"

#include "platform/ui/userinteraction.h"
#include "platform/workbook/templatebuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cmath>

namespace dx::workbook {

// The application object lists the open workbooks and shares their ownership with the handles.
// Taking a workbook off that list does not reset ExcelWorkbook, so the object lives on for as long
// as some handle still holds it.
TExcelApp ExcelApp;
TExcelBook ExcelWorkbook;

namespace {

// What ExcelCopyRows put aside for ExcelPasteRows.
struct TClipboard {
    // Only the place of the copied rows is kept, not their content. Holding the pointer keeps the
    // workbook alive until the next copy or until ExcelCloseWorkbook clears the clipboard.
    std::shared_ptr<TWorkbook> book;
    int sheet = -1;
    int row1 = 0, row2 = 0;
} g_clipboard;

// The table is created on first use, so a macro can be registered even during static
// initialization of another source file. Keys are lower-case names.
QHash<QString, TExcelMacro>& Macros()
{
    static QHash<QString, TExcelMacro> macros;
    return macros;
}

// The workbook of a directly bound connection and its sheet.
std::shared_ptr<TWorkbook> g_connected;

// The common gate to the workbook behind a handle. A missing workbook counts as assigned for
// ExcelIsAssigned but holds no object, so it is stopped here with an error.
TWorkbook& Book(const TExcelBook& book)
{
    if (!book.book) throw EWorkbookError(QStringLiteral("Sešit není otevřen."));
    return *book.book;
}

int Sheet(const TExcelBook& book, const QString& name) { return Book(book).requireSheet(name); }

QString NormalizedPath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// Looks only in the current workbook; row and column come back as 0 when the name is not found,
// which callers test through row.
void NamePosition(const QString& name, int& row, int& column)
{
    ExcelFindName(ExcelWorkbook, name, row, column);
}

}  // namespace

bool ExcelIsAssigned(const TExcelApp& app) { return app != nullptr; }
// A workbook whose opening failed also counts as assigned. Being assigned therefore does not mean
// that cells can be read or written.
bool ExcelIsAssigned(const TExcelBook& book) { return book.book != nullptr || book.missing; }

void ExcelCreateApp(TExcelApp& app) { app = std::make_shared<TExcelApplication>(); }

// A failure to open is shown to the user and not thrown on: the caller gets a Missing handle, and
// the first later call that goes through Book() throws. The application is made visible before the
// attempt, so it stays visible after a failure too.
void ExcelOpenWorkbook(const TExcelApp& app, const QString& fileName, TExcelBook& book)
{
    if (!app) throw EWorkbookError(QStringLiteral("Tabulkový program není spuštěn."));
    app->visible = true;
    try {
        std::shared_ptr<TWorkbook> opened(TWorkbook::Open(NormalizedPath(fileName)));
        app->workbooks.push_back(opened);
        // The handle and the application's list now share one object.
        book = {opened, false};
    } catch (const Exception& e) {
        ui::ui().message(e.Message(), ui::MessageKind::Error);
        book = TExcelBook::Missing();
    }
}

// Nothing is saved here; a caller that wants to keep changes saves first. The last workbook to
// leave the list also hides the application.
void ExcelCloseWorkbook(const TExcelApp& app, const TExcelBook& book)
{
    if (!app) return;
    std::erase(app->workbooks, book.book);
    // Rows copied from this workbook can no longer be pasted, and the clipboard must not keep the
    // closed workbook alive.
    if (g_clipboard.book == book.book) g_clipboard = {};
    if (app->workbooks.empty()) app->visible = false;
}

void ExcelFindName(const TExcelBook& book, const QString& name, int& row, int& column)
{
    row = column = 0;
    // Both outputs are set back to 0 in case the failed search has written to one of them.
    if (!book.book || !book.book->findName(name, row, column)) row = column = 0;
}

void ExcelInsertRow(const TExcelBook& book, const QString& sheet, int row)
{
    Book(book).insertRows(Sheet(book, sheet), row, 1);
}

void ExcelMergeCells(const TExcelBook& book, const QString& sheet, int r1, int c1, int r2, int c2)
{
    Book(book).merge(Sheet(book, sheet), {r1, c1, r2, c2});
}

// Accepts the two rows in either order and stores them sorted, so 8, 5 is kept as 5 .. 8. The
// cells are read only at the paste, hence changes made to those rows in between are pasted as
// well.
void ExcelCopyRows(const TExcelBook& book, const QString& sheet, int r1, int r2)
{
    const int s = Sheet(book, sheet);
    if (r1 < 1 || r2 < 1 || r1 > kMaxRow || r2 > kMaxRow)
        throw EWorkbookError(QStringLiteral("Řádky %1 až %2 neexistují.").arg(r1).arg(r2));
    g_clipboard = {book.book, s, std::min(r1, r2), std::max(r1, r2)};
}

void ExcelDeleteRows(const TExcelBook& book, const QString& sheet, int r1, int r2)
{
    Book(book).deleteRows(Sheet(book, sheet), r1, r2);
}

// The clipboard is left filled, so one copy can be pasted several times. The target must be the
// workbook the rows came from, though it may be another of its sheets.
void ExcelPasteRows(const TExcelBook& book, const QString& sheet, int row)
{
    TWorkbook& target = Book(book);
    if (!g_clipboard.book) throw EWorkbookError(QStringLiteral("Schránka je prázdná."));
    if (g_clipboard.book != book.book)
        throw EWorkbookError(QStringLiteral("Řádky lze vložit jen do sešitu, ze kterého byly zkopírovány."));
    // Whole rows are taken as a block from column 1 to kMaxColumn, which is why the target column
    // is 1.
    target.copyBlock(g_clipboard.sheet, {g_clipboard.row1, 1, g_clipboard.row2, kMaxColumn},
        Sheet(book, sheet), row, 1, true);
}

// The corners of the source may come in any order; drow and dcol are the top left cell of the
// target. A workbook error inside the try ends in a message with the coordinates, so the caller is
// not told that nothing was copied.
void ExcelCopyRange(const TExcelBook& source, const QString& sourceSheet, int srow1, int scol1, int srow2,
    int scol2, const TExcelBook& destination, const QString& destSheet, int drow, int dcol)
{
    // Resolved outside the try, so a source that is not open throws to the caller instead of
    // giving the coordinate message.
    const int s = Sheet(source, sourceSheet);
    try {
        const int d = Sheet(destination, destSheet);
        if (source.book != destination.book)
            throw EWorkbookError(QStringLiteral("Kopírovat lze jen v rámci jednoho sešitu."));
        Book(source).copyBlock(s,
            {std::min(srow1, srow2), std::min(scol1, scol2), std::max(srow1, srow2), std::max(scol1, scol2)},
            d, drow, dcol, false);
    } catch (const EWorkbookError&) {
        ui::ui().message(QStringLiteral("  srow1=%1  scol1=%2  srow2=%3  scol2=%4  drow=%5  dcol=%6")
                             .arg(srow1)
                             .arg(scol1)
                             .arg(srow2)
                             .arg(scol2)
                             .arg(drow)
                             .arg(dcol),
            ui::MessageKind::Error);
    }
}

// Names differ only regardless of letter case; registering a name again replaces the earlier
// macro.
void ExcelRegisterMacro(const QString& name, TExcelMacro macro)
{
    Macros().insert(name.toLower(), std::move(macro));
}

// The macro gets the workbook at the end of the application's list, the one opened last, which
// need not be the one ExcelWorkbook refers to.
void ExcelRunMacro(const TExcelApp& app, const QString& macroName)
{
    if (!app || app->workbooks.empty()) throw EWorkbookError(QStringLiteral("Žádný sešit není otevřen."));
    const auto it = Macros().constFind(macroName.toLower());
    if (it == Macros().cend()) throw EWorkbookError(QStringLiteral("Makro „%1“ neexistuje.").arg(macroName));
    (*it)(*app->workbooks.back());
}

// An application that still has workbooks open is reused, and the new one joins them. One without
// any is replaced by a fresh object, so nothing set on the old one carries over.
void ExcelOpenTemplateWorkbookTo(const QString& fileName, bool visible, TExcelBook& book)
{
    if (ExcelIsAssigned(ExcelApp)) {
        if (ExcelApp->workbooks.empty()) {
            ExcelApp->visible = false;
            TExcelApp fresh;
            ExcelCreateApp(fresh);
            ExcelApp = fresh;
        }
    } else {
        ExcelCreateApp(ExcelApp);
    }
    if (!ExcelIsAssigned(ExcelApp)) {
        ui::ui().message(QStringLiteral("chybí excel"), ui::MessageKind::Error);
        return;
    }
    ExcelOpenWorkbook(ExcelApp, fileName, book);
    // Hiding has to follow the opening, because ExcelOpenWorkbook turns visibility on. It applies
    // to the application as a whole, including workbooks opened earlier.
    if (!visible) ExcelApp->visible = false;
}

void ExcelOpenTemplateWorkbook(const QString& fileName, bool visible)
{
    ExcelOpenTemplateWorkbookTo(fileName, visible, ExcelWorkbook);
}

void ExcelOpenNextWorkbook(const QString& fileName) { ExcelOpenWorkbook(ExcelApp, fileName, ExcelWorkbook); }

void ExcelCloseAllWorkbooks()
{
    if (!ExcelApp) return;
    // A copy of the list is walked, since ExcelCloseWorkbook erases from the original and would
    // invalidate the iterators. The workbook opened last is closed first.
    const std::vector<std::shared_ptr<TWorkbook>> books = ExcelApp->workbooks;
    for (auto it = books.rbegin(); it != books.rend(); ++it) ExcelCloseWorkbook(ExcelApp, {*it, false});
}

void ExcelRunMacroInApp(const QString& macroName) { ExcelRunMacro(ExcelApp, macroName); }

void ExcelWriteCellText(int row, int column, const QString& text)
{
    Book(ExcelWorkbook).setText(Sheet(ExcelWorkbook, kReportSheet), row, column, text);
}

void ExcelWriteCellNumber(int row, int column, bool skip, double value)
{
    // With skip set, NaN and values closer to zero than 0.00001 leave the cell as it is: 0.000005
    // is not written, 0.00002 is. Without skip a zero is written like any other number.
    if (skip && (std::isnan(value) || std::fabs(value) < 0.00001)) return;
    Book(ExcelWorkbook).setNumber(Sheet(ExcelWorkbook, kReportSheet), row, column, value);
}

// Sorts the text by its form: a formula in R1C1 notation after "=", a finite number, nothing, or
// plain text. A lone "=" is too short for a formula and is stored as text.
void ExcelWriteCellFormula(int row, int column, const QString& text)
{
    TWorkbook& book = Book(ExcelWorkbook);
    const int sheet = Sheet(ExcelWorkbook, kReportSheet);
    if (text.startsWith(QLatin1Char('=')) && text.size() > 1) {
        // The notation is relative to the target cell, so "=R[-1]C" written to row 5, column 2 is
        // stored as "B4", without the "=".
        book.setFormula(sheet, row, column, R1C1ToA1(text.mid(1), row, column));
        return;
    }
    bool ok = false;
    // The conversion follows the C locale: " 12.5 " becomes the number 12.5, while "12,5" stays
    // text. Words such as "nan" and "inf" do convert, so the test for a finite value below keeps
    // them as text.
    const double v = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(v))
        book.setNumber(sheet, row, column, v);
    else if (text.isEmpty())
        book.clearCell(sheet, row, column);
    else
        book.setText(sheet, row, column, text);
}

void ExcelWriteCellFormulaNumber(int row, int column, double value)
{
    Book(ExcelWorkbook).setNumber(Sheet(ExcelWorkbook, kReportSheet), row, column, value);
}

void ExcelReadCellText(int row, int column, QString& text)
{
    ExcelReadCellTextFromSheet(row, column, ExcelWorkbook, text, kReportSheet);
}

void ExcelReadCellTextFromSheet(
    int row, int column, const TExcelBook& book, QString& text, const QString& sheet)
{
    // The given workbook is current for this call only: the previous one is
    // current again afterwards, also when the read fails.
    struct TRestore {
        // Taken when restore is created, so this declaration must stay ahead of the assignment to
        // ExcelWorkbook.
        TExcelBook previous = ExcelWorkbook;
        ~TRestore() { ExcelWorkbook = previous; }
    } restore;
    ExcelWorkbook = book;
    // If this throws, text keeps the value the caller passed in.
    text = Book(ExcelWorkbook).cellText(Sheet(ExcelWorkbook, sheet), row, column);
}

void ExcelWriteTextToSheet(
    int row, int column, const TExcelBook& book, const QString& sheet, const QString& text)
{
    struct TRestore {
        // Works as in ExcelReadCellTextFromSheet: the old handle is saved before the switch and
        // put back on every way out, including an exception.
        TExcelBook previous = ExcelWorkbook;
        ~TRestore() { ExcelWorkbook = previous; }
    } restore;
    ExcelWorkbook = book;
    Book(ExcelWorkbook).setText(Sheet(ExcelWorkbook, sheet), row, column, text);
}

void ExcelWriteTextAtNameCell(const QString& name, const QString& text)
{
    int row = 0, column = 0;
    NamePosition(name, row, column);
    ExcelWriteCellText(row, column, text);
}

// The offsets count from the cell of the name: with the name at B5, offsets 1 and 2 write to D6.
// The check for row 0 is needed because an unknown name would otherwise turn the offsets
// themselves into an address.
void ExcelWriteTextAtName(const QString& name, int rowOffset, int columnOffset, const QString& text)
{
    int row = 0, column = 0;
    NamePosition(name, row, column);
    if (row == 0) throw EWorkbookError(QStringLiteral("Sešit nemá název „%1“.").arg(name));
    ExcelWriteCellText(row + rowOffset, column + columnOffset, text);
}

void ExcelWriteNumberAtName(const QString& name, int rowOffset, int columnOffset, double value)
{
    int row = 0, column = 0;
    NamePosition(name, row, column);
    if (row == 0) throw EWorkbookError(QStringLiteral("Sešit nemá název „%1“.").arg(name));
    ExcelWriteCellFormulaNumber(row + rowOffset, column + columnOffset, value);
}

void ExcelInsertRowAtName(const QString& name)
{
    int row = 0, column = 0;
    NamePosition(name, row, column);
    if (row == 0) throw EWorkbookError(QStringLiteral("Sešit nemá název „%1“.").arg(name));
    ExcelInsertRow(ExcelWorkbook, kReportSheet, row);
}

// Draws the border cell by cell over count columns starting at column and going right. A count of
// 0 or less draws nothing, but the workbook must still be open.
void ExcelBottomBorderAt(int row, int column, int weight, int count)
{
    TWorkbook& book = Book(ExcelWorkbook);
    const int sheet = Sheet(ExcelWorkbook, kReportSheet);
    for (int i = 0; i < count; ++i) book.setBottomBorder(sheet, row, column + i, weight);
}

void ExcelBottomBorderAtName(const QString& name, int rowOffset, int columnOffset, int weight, int count)
{
    int row = 0, column = 0;
    NamePosition(name, row, column);
    if (row == 0) throw EWorkbookError(QStringLiteral("Sešit nemá název „%1“.").arg(name));
    ExcelBottomBorderAt(row + rowOffset, column + columnOffset, weight, count);
}

void ExcelMergeCellsOnList(int r1, int c1, int r2, int c2)
{
    ExcelMergeCells(ExcelWorkbook, kReportSheet, r1, c1, r2, c2);
}

// rowShift is a running correction for callers that hold row numbers from before the deletions:
// deleting 10 .. 12 lowers it by 3. The count is signed, so r1 must not be greater than r2.
void ExcelDeleteRowsTracked(int r1, int r2, int& rowShift)
{
    rowShift -= r2 - r1 + 1;
    ExcelDeleteRows(ExcelWorkbook, kReportSheet, r1, r2);
}

// Reports what ExcelCopyRange lets through, such as the error for a workbook that is not open;
// failures that function has already shown do not reach this handler.
void ExcelCopyBlock(int srow1, int scol1, int srow2, int scol2, int drow, int dcol)
{
    try {
        ExcelCopyRange(
            ExcelWorkbook, kReportSheet, srow1, scol1, srow2, scol2, ExcelWorkbook, kReportSheet, drow, dcol);
    } catch (const Exception&) {
        ui::ui().message(QStringLiteral("chyba v kopirujVExceluZem"), ui::MessageKind::Error);
    }
}

// Copies columns 1 to 40 (A to AN) only; cells further right are not part of the block.
void ExcelCopyRow40(int sourceRow, int destRow) { ExcelCopyBlock(sourceRow, 1, sourceRow, 40, destRow, 1); }

double ExcelSumRowHeights(int r1, int r2)
{
    double sum = 0;
    // An empty span gives 0 before the workbook is touched, so it needs no open workbook.
    if (r2 < r1) return 0;
    TWorkbook& book = Book(ExcelWorkbook);
    const int sheet = Sheet(ExcelWorkbook, kReportSheet);
    for (int r = r1; r <= r2; ++r) sum += book.rowHeight(sheet, r);
    return sum;
}

// Adds to height instead of setting it, so a caller can sum up several blocks, and with copy false
// it can measure without changing the sheet. A real copy goes through the clipboard and replaces
// what was there.
void ExcelCopyRowsMeasured(int r1, int r2, int destRow, double& height, bool copy)
{
    height += ExcelSumRowHeights(r1, r2);
    if (!copy) return;
    ExcelCopyRows(ExcelWorkbook, kReportSheet, r1, r2);
    ExcelPasteRows(ExcelWorkbook, kReportSheet, destRow);
}

// The break is set for the whole row; column is only checked for being within the sheet.
void ExcelPageBreakAt(int row, int column)
{
    if (column < 1 || column > kMaxColumn)
        throw EWorkbookError(QStringLiteral("Sloupec %1 neexistuje.").arg(column));
    Book(ExcelWorkbook).addRowBreak(Sheet(ExcelWorkbook, kReportSheet), row);
}

void ExcelSetCharactersFont(int row, int column, int first, int length, const QString& fontName, double size,
    const QString& fontStyle)
{
    // The style is searched for word stems in Czech or English, in any letter case, so "Tučné
    // kurzíva" and "Bold Italic" both give bold and italic. A style with none of them gives a
    // plain font.
    const QString style = fontStyle.toLower();
    TFontFace font;
    font.name = fontName;
    font.size = size;
    font.bold = style.contains(u"tučn") || style.contains(QLatin1String("bold"));
    font.italic = style.contains(u"kurzív") || style.contains(QLatin1String("italic"));
    Book(ExcelWorkbook)
        .setCharactersFont(Sheet(ExcelWorkbook, kReportSheet), row, column, first, length, font);
}

// Searches row 1 of the report sheet, columns 1 to 100, and returns the first match or 0. Letter
// case and spaces do not count, so "Datum od" finds "DATUMOD".
int ExcelFindHeaderColumn(const QString& caption)
{
    const auto normal = [](const QString& text) {
        QString out = text.toUpper();
        out.remove(QLatin1Char(' '));
        return out;
    };
    const QString wanted = normal(caption);
    for (int column = 1; column <= 100; ++column) {
        QString text;
        ExcelReadCellText(1, column, text);
        if (normal(text) == wanted) return column;
    }
    return 0;
}

// Writes field values into the cells of the workbook's defined names. A field the lookup does not
// know leaves its cell alone, whereas a known but empty value is written.
void ExcelFillNamesFromAccessor(const TFieldLookup& fields)
{
    TWorkbook& book = Book(ExcelWorkbook);
    // The names are copied first, so the loop does not depend on the workbook's own list while
    // cells are being written.
    const std::vector<TDefinedName> names = book.names();
    for (const TDefinedName& n : names) {
        // The part from the first "__" on only makes the name unique, so that one field can fill
        // several cells: "Datum__2" takes the value of "Datum". The write still uses the full
        // name.
        const qsizetype split = n.name.indexOf(QLatin1String("__"));
        const QString field = split < 0 ? n.name : n.name.left(split);
        // The try stands inside the loop so that one failing name does not stop the rest.
        try {
            const std::optional<QString> value = fields(field);
            if (!value) continue;
            ExcelWriteTextAtNameCell(n.name, *value);
        } catch (const std::exception&) {
            // A name that cannot be filled is left as the template has it.
        }
    }
}

// Builds the path only and creates nothing. Backslashes and closing slashes are evened out: folder
// "C:\data\" and report "r1" give "C:/data/vypocty/r1.xlsx".
QString ExcelVypoctyPath(const QString& folder, const QString& reportName)
{
    QString base = NormalizedPath(folder);
    while (base.endsWith(QLatin1Char('/')) && base.size() > 1) base.chop(1);
    return base + QStringLiteral("/vypocty/") + reportName + QStringLiteral(".xlsx");
}

void ExcelSaveCurrentWorkbookAs(const QString& path) { ExcelSaveWorkbookAs(ExcelWorkbook, path); }

void ExcelSaveWorkbookAs(const TExcelBook& book, const QString& path)
{
    TWorkbook& b = Book(book);
    const QString target = NormalizedPath(path);
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    // A bare file name has no slash (-1) and a file directly under the root has it at 0; in both
    // cases there is no folder to create.
    if (slash > 0) {
        const QString folder = target.left(slash);
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
            throw EWorkbookError(QStringLiteral("Složku %1 nelze vytvořit.").arg(folder));
    }
    b.Save(target);
}

// Shows a message instead of throwing, so a caller cannot tell from the call whether the file was
// written; ExcelSaveWorkbookAs is the one that throws.
void ExcelSaveWorkbookReplacing(const TExcelBook& book, const QString& path)
{
    // The new file takes the old one's place by a rename once it is
    // complete, so the old one is not deleted beforehand: a failed save
    // leaves it as it was.
    try {
        ExcelSaveWorkbookAs(book, path);
    } catch (const Exception&) {
        ui::ui().message(QStringLiteral("Nepodařilo se uložení do souboru ") + path, ui::MessageKind::Error);
    }
}

void ExcelSaveToVypocty(const QString& folder, const QString& reportName)
{
    ExcelSaveWorkbookReplacing(ExcelWorkbook, ExcelVypoctyPath(folder, reportName));
}

// Replaces the connected workbook by the opened template, or by a newly built one when no template
// is given. It is not entered in ExcelApp, so ExcelCloseAllWorkbooks does not touch it.
void ExcelConnectNewWorkbook(const QString& templateFileName)
{
    try {
        if (templateFileName.isEmpty())
            g_connected = std::shared_ptr<TWorkbook>(TWorkbook::FromBytes(
                archive::ArchiveBytes(BuildWorkbookParts(QString())), QStringLiteral("Sešit1")));
        else
            g_connected = std::shared_ptr<TWorkbook>(TWorkbook::Open(NormalizedPath(templateFileName)));
    } catch (const Exception& e) {
        // A failed attempt also drops the workbook connected before, so later address calls report
        // that none is open instead of writing into the old one.
        g_connected.reset();
        ui::ui().message(QStringLiteral("Nepodařilo se navázat spojení s EXCELem !(%1)").arg(e.Message()),
            ui::MessageKind::Error);
    }
}

// Only the row of the address matters: "B5" and "$D$5" both put an empty row above row 5 of the
// first sheet. Errors are thrown to the caller.
void ExcelInsertEntireRowAt(const QString& address)
{
    int row = 0, column = 0;
    if (!g_connected) throw EWorkbookError(QStringLiteral("Sešit není otevřen."));
    if (!ParseCell(QString(address).remove(QLatin1Char('$')), row, column))
        throw EWorkbookError(QStringLiteral("Adresa buňky „%1“ je chybná.").arg(address));
    g_connected->insertRows(0, row, 1);
}

// Writes to the first sheet of the connected workbook. Unlike ExcelInsertEntireRowAt, it turns a
// missing workbook or a bad address into a message, so a series of writes goes on after one fails.
void ExcelWriteTextToCellAddr(const QString& address, const QString& text)
{
    try {
        int row = 0, column = 0;
        if (!g_connected) throw EWorkbookError(QStringLiteral("Sešit není otevřen."));
        if (!ParseCell(QString(address).remove(QLatin1Char('$')), row, column))
            throw EWorkbookError(QStringLiteral("Adresa buňky „%1“ je chybná.").arg(address));
        g_connected->setText(0, row, column, text);
    } catch (const Exception&) {
        ui::ui().message(QStringLiteral("Chyba při zápisu \"%1\" do bunky \"%2\"").arg(text, address),
            ui::MessageKind::Error);
    }
}

}  // namespace dx::workbook
