/*
 * Runs the report layer and the report steps against a template and checks the result by reading
 * cells back, by the messages shown and, for saved files, through openpyxl. ExcelApp and
 * ExcelWorkbook are process-wide, so the fixture empties them around each test, and a headless
 * user interface records what would be shown. Many expected numbers rest on the template's
 * "List1": "Zacatek" in row 5, "konec" in row 6, a total in row 7 that sums C5:C6, and a merge
 * A9:B9. Moving any of these in the template changes the numbers here.
 */
#include "platform/workbook/excel.h"

#include "platform/ui/headlessui.h"
#include "platform/workbook/reports.h"
#include "platform/workbook/workbooktesting_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>

using namespace dx::workbook;
using namespace dx::workbook::testing;
using dx::ui::HeadlessUi;
using dx::ui::Interaction;

namespace {

// Each test starts with the layer as the program starts: no application.
class ExcelLayer : public ::testing::Test {
protected:
    // Both globals outlive a test, so they are emptied before it as well as after; otherwise a
    // test could join the application and workbooks that an earlier one left open.
    void SetUp() override
    {
        ExcelApp.reset();
        ExcelWorkbook = {};
    }
    void TearDown() override
    {
        ExcelApp.reset();
        ExcelWorkbook = {};
    }
    // Keeps only interactions of the message kind, so the tests can count messages alone.
    QStringList messages() const { return ui.texts(Interaction::Kind::Message); }
    HeadlessUi ui;
    // Declared after ui, so it is built after it and destroyed before it, while the object it
    // refers to still exists.
    dx::ui::ScopedUi scoped {ui};
    QTemporaryDir dir;
};

// Looks the name up afresh in the current workbook, so the result follows inserted and deleted
// rows; 0 means that the name is missing.
int NameRow(const QString& name)
{
    int row = 0, column = 0;
    ExcelFindName(ExcelWorkbook, name, row, column);
    return row;
}

}  // namespace

// "Zacatek" in row 5, "konec" in row 6, three items: rows 6, 7 and 8 are
// inserted and filled, "konec" ends in row 9 and what stood below it keeps
// its distance; the field names are filled, other names keep their text;
// openpyxl reads the saved report.
TEST_F(ExcelLayer, AReportGrowsBetweenItsAnchors)
{
    ASSERT_TRUE(ReportOpen(TemplatePath(), dir.path()));
    // ReportOpen saves the scratch copy itself, so the file exists before any row is added.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("vypocty/zzz.xlsx"))).isFile());
    const std::vector<std::vector<TReportValue>> items = {
        {QStringLiteral("1a"), QStringLiteral("Buková"), 12.5},
        {QStringLiteral("1b"), QStringLiteral("Smrková"), 30.0},
        {QStringLiteral("2"), std::monostate {}, 7.25},
    };
    // Item i lands in row 6 + i: the insert at "konec" pushes that anchor down by one, and the
    // values go to 5 + i + 1. After i = 2 "konec" is in row 9.
    for (size_t i = 0; i < items.size(); ++i) ReportAddRow(int(i), items[i]);
    EXPECT_EQ(NameRow(QStringLiteral("konec")), 9);
    EXPECT_EQ(NameRow(QStringLiteral("Zacatek")), 5);
    // Returning nullopt says that there is no such field, which is how the anchors and other names
    // keep their text.
    ExcelFillNamesFromAccessor([](const QString& field) -> std::optional<QString> {
        if (field == QLatin1String("LHC_NAZ")) return QStringLiteral("Horní Les");
        if (field == QLatin1String("LHC_KOD")) return QStringLiteral("101202");
        return std::nullopt;
    });
    ASSERT_TRUE(ReportFinalSave(dir.path(), QStringLiteral("porPoKtg")));
    const QString out = dir.filePath(QStringLiteral("vypocty/porPoKtg.xlsx"));
    const QStringList cells = OpenpyxlCells(out, QStringLiteral("List1"));
    // Each entry is the address, "=" and the content, so a formula shows two equals signs. The
    // total moved from row 7 to 10, and its range C5:C6 grew to C5:C9 because the rows were
    // inserted within it.
    for (const char* expected : {"A6=1a", "B6=Buková", "C6=12.5", "A7=1b", "C7=30", "A8=2", "C8=7.25",
             "A10=Celkem", "C10==SUM(C5:C9)", "C11==C10*2", "A12=Zpracoval:", "B2=Horní Les", "C2=101202",
             "B3=Horní Les", "D3=beze změny"})
        EXPECT_TRUE(cells.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                 << cells.join('\n').toStdString();
    // The third item's second value is std::monostate, which writes nothing, so B8 must not be
    // listed.
    EXPECT_FALSE(cells.join('\n').contains(QStringLiteral("B8=")));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// An empty list inserts no row and writes no data; the names are filled and
// the report is saved. A second run replaces the scratch copy and the report.
TEST_F(ExcelLayer, AnEmptyReportAndASecondRun)
{
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(ReportOpen(TemplatePath(), dir.path()));
        // The text carries the run number, so "Běh 1" in the saved file shows that the second
        // run's report replaced the first one.
        ExcelFillNamesFromAccessor([&](const QString& field) -> std::optional<QString> {
            if (field == QLatin1String("LHC_NAZ")) return QStringLiteral("Běh %1").arg(run);
            return std::nullopt;
        });
        ASSERT_TRUE(ReportFinalSave(dir.path(), QStringLiteral("prazdna")));
    }
    EXPECT_EQ(NameRow(QStringLiteral("konec")), 6);
    const QStringList cells
        = OpenpyxlCells(dir.filePath(QStringLiteral("vypocty/prazdna.xlsx")), QStringLiteral("List1"));
    EXPECT_TRUE(cells.contains(QStringLiteral("B2=Běh 1"))) << cells.join('\n').toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("C7==SUM(C5:C6)"))) << cells.join('\n').toStdString();
    // Hidden files are listed too, so a temporary file left behind by a save would fail the
    // comparison.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("vypocty"))).entryList(QDir::Files | QDir::Hidden),
        (QStringList {QStringLiteral("prazdna.xlsx"), QStringLiteral("zzz.xlsx")}));
}

TEST_F(ExcelLayer, AMissingTemplateStopsTheReport)
{
    // Two messages come in this order: the open's own, which names the file, then the one
    // ReportOpen adds on finding no workbook. The scratch save is not reached, so "vypocty" is not
    // created.
    EXPECT_FALSE(ReportOpen(dir.filePath(QStringLiteral("sablony/nic.xltx")), dir.path()));
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 2) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("nic.xltx")));
    EXPECT_EQ(
        shown[1], QStringLiteral("Sestavy nebudou uloženy v XLS. Nepodařilo se navázat spojení sExcelem"));
    EXPECT_TRUE(ExcelIsAssigned(ExcelWorkbook));  // the missing-argument marker
    EXPECT_EQ(ExcelWorkbook.book, nullptr);
    EXPECT_THROW(ExcelWriteCellText(1, 1, QStringLiteral("x")), EWorkbookError);
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("vypocty"))).exists());
}

TEST_F(ExcelLayer, AFailedFinalSaveIsShownAndTheReportGoesOn)
{
    ASSERT_TRUE(ReportOpen(TemplatePath(), dir.path()));
    // The report's place is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("vypocty/obsazeno.xlsx"))));
    // ReportFinalSave catches the exception of the save and words the message itself, with "**".
    // ExcelSaveToVypocty below meets the same obstacle but shows its own message, without the
    // asterisks.
    EXPECT_FALSE(ReportFinalSave(dir.path(), QStringLiteral("obsazeno")));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0],
        QStringLiteral("Nepodařilo se uložení do souboru ** ")
            + ExcelVypoctyPath(dir.path(), QStringLiteral("obsazeno")));
    // Empties the record so that the next count covers the second save alone.
    ui.clear();
    ExcelSaveToVypocty(dir.path(), QStringLiteral("obsazeno"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Nepodařilo se uložení do souboru ")));
    EXPECT_FALSE(messages()[0].contains(QStringLiteral("**")));
    EXPECT_NO_THROW(ExcelWriteCellText(1, 1, QStringLiteral("dál")));
}

TEST_F(ExcelLayer, TheApplicationAndItsWorkbooks)
{
    EXPECT_FALSE(ExcelIsAssigned(ExcelApp));
    ExcelOpenTemplateWorkbook(TemplatePath(), true);
    ASSERT_TRUE(ExcelIsAssigned(ExcelApp));
    // Holding this pointer keeps the first application alive after the layer drops it, so a new
    // one cannot reuse its address and the later inequality means something. firstBook does the
    // same for the workbook.
    const TExcelApp first = ExcelApp;
    EXPECT_TRUE(first->visible);
    const auto firstBook = ExcelWorkbook.book;
    // Opened while a workbook is open: the same application.
    ExcelOpenTemplateWorkbook(TemplatePath(), true);
    ExcelOpenNextWorkbook(TemplatePath());
    EXPECT_EQ(ExcelApp, first);
    ASSERT_EQ(first->workbooks.size(), 3u);
    EXPECT_EQ(ExcelWorkbook.book, first->workbooks.back());
    ExcelCloseAllWorkbooks();
    EXPECT_TRUE(first->workbooks.empty());
    EXPECT_FALSE(first->visible);
    // Opened after all were closed: a new application.
    ExcelOpenTemplateWorkbook(TemplatePath(), false);
    EXPECT_NE(ExcelApp, first);
    EXPECT_FALSE(ExcelApp->visible);
    EXPECT_NE(ExcelWorkbook.book, firstBook);
}

TEST_F(ExcelLayer, NumbersThatMayBeSkipped)
{
    ExcelOpenTemplateWorkbook(TemplatePath(), true);
    // A value is left out only when skip is set and it is under the limit or NaN. 0.000009 is
    // dropped with skip and written without it, while 0.00001 is written even with skip because
    // the comparison is strict.
    struct TCase {
        bool skip;
        double value;
        const char* written;
    } cases[] = {
        {true, 0.000009, ""},
        {true, -0.000009, ""},
        {true, 0.00001, "1e-05"},
        {true, std::numeric_limits<double>::quiet_NaN(), ""},
        {false, 0, "0"},
        {false, 0.000009, "9e-06"},
        {true, 1234.5, "1234.5"},
    };
    // Each case gets its own row, so a value from an earlier case cannot pass for the result of a
    // skipped write.
    int row = 20;
    for (const TCase& c : cases) {
        ExcelWriteCellNumber(row, 1, c.skip, c.value);
        QString text;
        ExcelReadCellText(row, 1, text);
        EXPECT_EQ(text, QString::fromUtf8(c.written)) << c.value;
        ++row;
    }
}

TEST_F(ExcelLayer, HeaderColumnsByCaption)
{
    ExcelOpenTemplateWorkbook(TemplatePath(), true);
    // Columns 3 and 7 hold the same caption once case and blanks are dropped; column 101 lies one
    // past the searched range.
    ExcelWriteCellText(1, 3, QStringLiteral("Maj kod"));
    ExcelWriteCellText(1, 5, QStringLiteral("MAJ_NAZ"));
    ExcelWriteCellText(1, 7, QStringLiteral("majkod"));
    ExcelWriteCellText(1, 101, QStringLiteral("DALEKO"));
    EXPECT_EQ(ExcelFindHeaderColumn(QStringLiteral("MAJKOD")), 3);  // leftmost of two, case and blanks aside
    EXPECT_EQ(ExcelFindHeaderColumn(QStringLiteral(" maj naz ")), 0);  // an underscore differs
    EXPECT_EQ(ExcelFindHeaderColumn(QStringLiteral("maj_naz")), 5);
    EXPECT_EQ(ExcelFindHeaderColumn(QStringLiteral("daleko")), 0);  // column 101 is never read
}

TEST_F(ExcelLayer, NamesRowsAndTrackedDeletes)
{
    ExcelOpenTemplateWorkbook(TemplatePath(), true);
    // Starting from 9 lets the zeros below prove that the lookup sets both outputs even for a
    // missing name.
    int row = 9, column = 9;
    ExcelFindName(ExcelWorkbook, QStringLiteral("nedefinovano"), row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    EXPECT_TRUE(messages().isEmpty());
    // Looking up a missing name is silent, but writing at one throws.
    EXPECT_THROW(
        ExcelWriteTextAtName(QStringLiteral("nedefinovano"), 0, 0, QStringLiteral("x")), EWorkbookError);
    ExcelWriteTextAtName(QStringLiteral("Zacatek"), 0, -0, QStringLiteral("Hlava"));
    // "konec" is at A6, so the offsets -1 and 2 lead to row 5, column 3, read back below as C5.
    ExcelWriteNumberAtName(QStringLiteral("konec"), -1, 2, 5);
    QString text;
    ExcelReadCellText(5, 1, text);
    EXPECT_EQ(text, QStringLiteral("Hlava"));
    ExcelReadCellText(5, 3, text);
    EXPECT_EQ(text, QStringLiteral("5"));
    int shift = 10;
    // Rows 5 to 9 are five rows, and the shift goes from 10 to 5. "konec" in row 6 lies inside the
    // deleted block.
    ExcelDeleteRowsTracked(5, 9, shift);
    EXPECT_EQ(shift, 5);
    EXPECT_EQ(NameRow(QStringLiteral("konec")), 0);  // deleted with its row
    ExcelReadCellText(5, 1, text);
    EXPECT_EQ(text, QString());
}

TEST_F(ExcelLayer, FormulasInR1C1AndPlainTexts)
{
    ExcelOpenTemplateWorkbook(TemplatePath(), true);
    // Offsets count from the cell that holds the formula: in row 20, R[-13] is row 7 and R[-12] is
    // row 8, and a bare C keeps column 3.
    ExcelWriteCellFormula(20, 3, QStringLiteral("=SUM(R[-13]C:R[-12]C)*2"));
    // Only a point makes a decimal number here: "12,5" stays a text, while "12.5" is stored as a
    // number.
    ExcelWriteCellFormula(21, 3, QStringLiteral("12,5"));
    ExcelWriteCellFormula(22, 3, QStringLiteral("12.5"));
    ExcelWriteCellFormulaNumber(23, 3, 3);
    const TWorkbook& book = *ExcelWorkbook.book;
    const int list = book.requireSheet(kReportSheet);
    EXPECT_EQ(book.cellFormula(list, 20, 3), QStringLiteral("SUM(C7:C8)*2"));
    EXPECT_EQ(book.cell(list, 21, 3)->kind, TCellKind::String);
    EXPECT_EQ(book.cell(list, 22, 3)->kind, TCellKind::Number);
    EXPECT_EQ(book.cellText(list, 23, 3), QStringLiteral("3"));
}

// Copied model rows carry values, formulas (moved with them), merges and
// heights; a failed copy shows its coordinates.
TEST_F(ExcelLayer, ModelRowsAndBlocks)
{
    ExcelOpenTemplateWorkbook(TemplatePath(), true);
    // Row 7 moves down by 8, so its formula SUM(C5:C6) becomes SUM(C13:C14).
    ExcelCopyRow40(7, 15);
    const TWorkbook& book = *ExcelWorkbook.book;
    const int list = book.requireSheet(kReportSheet);
    EXPECT_EQ(book.cellFormula(list, 15, 3), QStringLiteral("SUM(C13:C14)"));
    EXPECT_EQ(book.cellText(list, 15, 1), QStringLiteral("Celkem"));
    double height = 1;
    ExcelCopyRowsMeasured(5, 9, 30, height, true);
    // The heights are added to the value passed in, here 1: row 5 is 24 high and rows 6 to 9 are
    // 12.75 each, which gives 76.
    EXPECT_DOUBLE_EQ(height, 1 + 24 + 4 * 12.75);
    EXPECT_DOUBLE_EQ(book.rowHeight(list, 30), 24);  // whole rows bring their heights
    EXPECT_EQ(book.cellFormula(list, 32, 3), QStringLiteral("SUM(C30:C31)"));
    EXPECT_TRUE(std::find(book.merges(list).begin(), book.merges(list).end(), TRange {34, 1, 34, 2})
        != book.merges(list).end());
    // A range whose end lies before its start has no rows and sums to 0.
    EXPECT_DOUBLE_EQ(ExcelSumRowHeights(9, 8), 0);
    // With copy false the rows are only measured, so row 40 stays empty.
    ExcelCopyRowsMeasured(5, 6, 40, height, false);
    EXPECT_TRUE(book.cellText(list, 40, 1).isEmpty());
    // Row 1048576 is the last of a sheet, so a block of three rows cannot fit there. The failure
    // is shown and not thrown.
    ExcelCopyBlock(4, 1, 6, 40, 1048576, 1);  // off the sheet's end
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], QStringLiteral("  srow1=4  scol1=1  srow2=6  scol2=40  drow=1048576  dcol=1"));
}

TEST_F(ExcelLayer, BordersFontsAndBreaksAsOpenpyxlSeesThem)
{
    ExcelOpenTemplateWorkbook(TemplatePath(), true);
    ExcelWriteTextAtName(QStringLiteral("konec"), 0, 0, QStringLiteral("Součet"));
    // Weight 4 over three columns from A6 gives thick lines on A6, B6 and C6 and leaves D6 bare;
    // weight 1 below comes out as hair.
    ExcelBottomBorderAtName(QStringLiteral("konec"), 0, 0, 4, 3);
    ExcelBottomBorderAt(20, 2, 1, 1);
    // The six characters cover the whole text "Součet", and openpyxl reports the font as that of
    // the cell.
    ExcelSetCharactersFont(
        6, 1, 1, 6, QStringLiteral("Times New Roman"), 14, QStringLiteral("Tučné kurzíva"));
    ExcelWriteCellText(21, 1, QStringLiteral("Plocha celkem"));
    // Characters count from 1, so 8 and 6 pick out "celkem" in "Plocha celkem"; the cell's text
    // must survive being split into runs.
    ExcelSetCharactersFont(21, 1, 8, 6, QStringLiteral("Arial"), 10, QStringLiteral("Tučné"));
    ExcelPageBreakAt(15, 1);
    ExcelMergeCellsOnList(20, 3, 21, 4);
    const QString out = dir.filePath(QStringLiteral("styled.xlsx"));
    ExcelSaveCurrentWorkbookAs(out);
    const QString seen = RunOpenpyxl(
        QStringLiteral("ws = openpyxl.load_workbook(sys.argv[1])['List1']\n"
                       "for a in ('A6', 'B6', 'C6', 'D6', 'B20'): print(a, ws[a].border.bottom.style)\n"
                       "f = ws['A6'].font\n"
                       "print('font', f.name, f.sz, f.b, f.i)\n"
                       "print('text', ws['A6'].value, ws['A21'].value)\n"
                       "print('breaks', sorted(b.id + 1 for b in ws.row_breaks.brk))\n"
                       "print('merges', sorted(str(r) for r in ws.merged_cells.ranges))\n"),
        {out});
    // A break is stored with the row above it, hence the + 1 in the script. Break 8 and the merges
    // A1:D1 and A9:B9 come from the template, the others from this test.
    for (const char* expected :
        {"A6 thick", "B6 thick", "C6 thick", "D6 None", "B20 hair", "font Times New Roman 14.0 True True",
            "text Součet Plocha celkem", "breaks [8, 15]", "merges ['A1:D1', 'A9:B9', 'C20:D21']"})
        EXPECT_TRUE(seen.contains(QString::fromUtf8(expected))) << expected << "\n" << seen.toStdString();
}

// Reading or writing another workbook's sheet makes it current for the
// call only: after a failure the report's workbook is current again.
TEST_F(ExcelLayer, AnotherWorkbookIsCurrentForOneCallOnly)
{
    ExcelOpenTemplateWorkbook(TemplatePath(), true);
    const TExcelBook report = ExcelWorkbook;
    TExcelBook other;
    // Opening into another variable must leave the current workbook alone.
    ExcelOpenTemplateWorkbookTo(TemplatePath(), true, other);
    EXPECT_EQ(ExcelWorkbook.book, report.book);
    ExcelWriteTextToSheet(1, 1, other, QStringLiteral("Souhrn"), QStringLiteral("jinde"));
    QString text;
    ExcelReadCellTextFromSheet(1, 1, other, text, QStringLiteral("Souhrn"));
    EXPECT_EQ(text, QStringLiteral("jinde"));
    // The missing sheet makes the call throw midway, which tests that the current workbook is put
    // back on the failure path too.
    EXPECT_THROW(ExcelReadCellTextFromSheet(1, 1, other, text, QStringLiteral("Neni")), EWorkbookError);
    EXPECT_EQ(ExcelWorkbook.book, report.book);
    EXPECT_THROW(
        ExcelWriteTextToSheet(1, 1, other, QStringLiteral("Neni"), QStringLiteral("x")), EWorkbookError);
    EXPECT_EQ(ExcelWorkbook.book, report.book);
    // The report's own A1 still has its title, so "jinde" went to the other workbook only.
    ExcelReadCellText(1, 1, text);
    EXPECT_EQ(text, QStringLiteral("Přehled porostů"));
}

TEST_F(ExcelLayer, MacroTemplatesRunTheirBuilder)
{
    int runs = 0;
    // ReportRunMacroTemplate runs the macro "Start", so the builder has to be registered under
    // that name beforehand.
    ExcelRegisterMacro(QStringLiteral("Start"), [&](TWorkbook& book) {
        ++runs;
        book.setText(book.requireSheet(kReportSheet), 30, 1, QStringLiteral("postaveno"));
    });
    ASSERT_TRUE(ReportRunMacroTemplate(TemplatePath()));
    EXPECT_EQ(runs, 1);
    QString text;
    ExcelReadCellText(30, 1, text);
    EXPECT_EQ(text, QStringLiteral("postaveno"));
    // Called directly, an unknown macro name throws; ReportRunMacroTemplate would swallow the
    // exception.
    EXPECT_THROW(ExcelRunMacroInApp(QStringLiteral("Neni")), EWorkbookError);
}

TEST_F(ExcelLayer, TheDirectlyBoundGroup)
{
    // An empty template name gives an empty workbook, whose first sheet the next calls address.
    ExcelConnectNewWorkbook(QString());
    ExcelWriteTextToCellAddr(QStringLiteral("B2"), QStringLiteral("první"));
    ExcelInsertEntireRowAt(QStringLiteral("$A$1"));
    // Rows start at 1, so "B0" is no cell. The error is shown with the text and address and not
    // thrown, and being the only message it shows that the two calls before it succeeded.
    ExcelWriteTextToCellAddr(QStringLiteral("B0"), QStringLiteral("chyba"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], QStringLiteral("Chyba při zápisu \"chyba\" do bunky \"B0\""));
}
