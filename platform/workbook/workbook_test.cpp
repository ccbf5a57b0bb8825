/*
 * Exercises TWorkbook from opening to saving and checks the outcome from two sides: through the
 * workbook's own getters, and by having openpyxl, LibreOffice or a raw look at the package's parts
 * read what was saved. Tests that edit the template open it afresh and save into a temporary
 * folder. Many expected numbers rest on the template's layout: head row 5, SUM(C5:C6) in C7, C7*2
 * in C8, a merge at A9:B9, a page break above row 8, the names Zacatek (A5) and konec (A6). Later
 * tests cover failed saves, refused packages and the descriptions templates are built from.
 */
#include "platform/workbook/workbook.h"

#include "platform/archive/archive.h"
#include "platform/office/office.h"
#include "platform/workbook/templatebuilder.h"
#include "platform/workbook/workbooktesting_test.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace dx::workbook;
using namespace dx::workbook::testing;
using dx::archive::TMemoryEntry;

namespace {

// Reads the package again on every call and returns the bytes of the first entry whose name
// matches exactly, letter case included.
QByteArray Part(const QString& path, const QString& name)
{
    for (const TMemoryEntry& e : dx::archive::ReadArchiveEntries(path))
        if (e.name == name) return e.bytes;
    // A marker instead of empty bytes keeps an absent part distinct from one that is there but
    // empty.
    return QByteArray("<missing>");
}

// Gives each caller a workbook of its own, so rows moved in one test, or in one round of a loop,
// do not shift the coordinates the next one expects.
std::unique_ptr<TWorkbook> OpenTemplate() { return TWorkbook::Open(TemplatePath()); }

}  // namespace

TEST(Workbook, ReadsTheTemplate)
{
    auto book = OpenTemplate();
    ASSERT_EQ(book->sheetCount(), 2);
    // The sheet is called List1; asking in lower case shows that sheet names match with letter
    // case aside, as the upper-case ZACATEK does for names below.
    const int list = book->requireSheet(QStringLiteral("list1"));
    EXPECT_EQ(book->cellText(list, 1, 1), QStringLiteral("Přehled porostů"));
    EXPECT_EQ(book->cellFormula(list, 7, 3), QStringLiteral("SUM(C5:C6)"));
    int row = 0, column = 0;
    ASSERT_TRUE(book->findName(QStringLiteral("ZACATEK"), row, column));
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 1);
    // The variable row still holds 5 from the name found above, so the 0 expected next proves that
    // a failed lookup resets it and leaves no old position behind.
    EXPECT_FALSE(book->findName(QStringLiteral("nic"), row, column));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(book->merges(list).size(), 2u);
    // A break is given by the row below it: 8 means that a page ends after row 7. The same break
    // has the id 7 in openpyxl.
    EXPECT_EQ(book->rowBreaks(list), std::vector<int> {8});
    // Row 5 has a height of its own; row 4 falls back to the sheet's default of 12.75 points.
    EXPECT_DOUBLE_EQ(book->rowHeight(list, 5), 24);
    EXPECT_DOUBLE_EQ(book->rowHeight(list, 4), 12.75);
    EXPECT_THROW(book->requireSheet(QStringLiteral("List2")), EWorkbookError);
}

// What we write is read by openpyxl: cells, names, merges, breaks.
TEST(Workbook, OpenpyxlReadsWhatWeWrite)
{
    QTemporaryDir dir;
    auto book = OpenTemplate();
    const int list = book->requireSheet(QStringLiteral("List1"));
    // Row 6 lies inside SUM(C5:C6), so the two new rows widen the sum to C5:C8, and what stood at
    // row 6 or below moves down by two: the total from C7 to C9, konec from A6 to A8, the merge
    // A9:B9 to A11:B11.
    book->insertRows(list, 6, 2);
    // The characters < and & must be escaped in the XML and come back exactly as typed.
    book->setText(list, 6, 1, QStringLiteral("1a <&> \"x\""));
    book->setNumber(list, 6, 3, 12.5);
    book->setText(list, 7, 1, QStringLiteral("Přehled porostů"));  // a text the template shares
    book->setNumber(list, 7, 3, -0.25);
    // Blanks at the ends of a text can be dropped by a reader unless the XML marks them as
    // preserved.
    book->setText(list, 7, 2, QStringLiteral("  mezery  "));
    book->merge(list, {6, 1, 6, 2});
    book->addRowBreak(list, 12);
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    book->Save(out);
    const QStringList cells = OpenpyxlCells(out, QStringLiteral("List1"));
    // openpyxl hands over a formula with its leading "=", so after the listing's own separator a
    // formula shows two of them, a plain value one.
    for (const char* expected : {"A6=1a <&> \"x\"", "C6=12.5", "A7=Přehled porostů", "C7=-0.25",
             "B7=  mezery  ", "C9==SUM(C5:C8)", "C10==C9*2", "A9=Celkem"})
        EXPECT_TRUE(cells.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                 << cells.join('\n').toStdString();
    const QString meta
        = RunOpenpyxl(QStringLiteral("wb = openpyxl.load_workbook(sys.argv[1])\n"
                                     "ws = wb['List1']\n"
                                     "print(sorted(str(r) for r in ws.merged_cells.ranges))\n"
                                     "print(sorted(b.id for b in ws.row_breaks.brk))\n"
                                     "for d in sorted(wb.defined_names.definedName, key=lambda d: d.name):\n"
                                     "    print(d.name, d.attr_text)\n"),
            {out});
    // The ranges are sorted as text, and the digit 1 comes before the colon, which puts A11:B11
    // ahead of A1:D1.
    EXPECT_TRUE(meta.contains(QStringLiteral("['A11:B11', 'A1:D1', 'A6:B6']"))) << meta.toStdString();
    // An id names the row above the break: the template's break above row 8 has moved to row 10
    // and reads 9, the one added above row 12 reads 11.
    EXPECT_TRUE(meta.contains(QStringLiteral("[9, 11]"))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QStringLiteral("konec List1!$A$8"))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QStringLiteral("Zacatek List1!$A$5"))) << meta.toStdString();
    // The other sheet's references to the moved rows moved too.
    const QStringList summary = OpenpyxlCells(out, QStringLiteral("Souhrn"));
    EXPECT_TRUE(summary.contains(QStringLiteral("B1==List1!C9"))) << summary.join('\n').toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("B2==SUM(List1!C5:C8)"))) << summary.join('\n').toStdString();
    // A saved template becomes a workbook.
    EXPECT_TRUE(Part(out, QStringLiteral("[Content_Types].xml")).contains("spreadsheetml.sheet.main+xml"));
    EXPECT_FALSE(Part(out, QStringLiteral("[Content_Types].xml")).contains("template.main"));
}

// A workbook edited by openpyxl is read back by us.
TEST(Workbook, ReadsWhatOpenpyxlWrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.xlsx"));
    // openpyxl writes the package anew, so the reader meets XML laid out by another program.
    // Clearing wb.template makes it save a workbook instead of a template.
    RunOpenpyxl(QStringLiteral("wb = openpyxl.load_workbook(sys.argv[1])\n"
                               "ws = wb['List1']\n"
                               "ws['B2'] = 'Lesní celek Ústí'\n"
                               "ws['C6'] = 42\n"
                               "ws['D6'] = 0.1\n"
                               "ws['E6'] = True\n"
                               "ws['F6'] = '=C6*2'\n"
                               "ws['A20'] = 'řádek 20'\n"
                               "wb.template = False\n"
                               "wb.save(sys.argv[2])\n"),
        {TemplatePath(), path});
    auto book = TWorkbook::Open(path);
    const int list = book->requireSheet(QStringLiteral("List1"));
    EXPECT_EQ(book->cellText(list, 2, 2), QStringLiteral("Lesní celek Ústí"));
    // Numbers come back in their shortest form, 0.1 without the further digits of its binary
    // value, and the boolean reads "True" and not the stored 1.
    EXPECT_EQ(book->cellText(list, 6, 3), QStringLiteral("42"));
    EXPECT_EQ(book->cellText(list, 6, 4), QStringLiteral("0.1"));
    EXPECT_EQ(book->cellText(list, 6, 5), QStringLiteral("True"));
    // openpyxl computes nothing and stores no last value for a formula it writes, so only the
    // formula's text is checked here.
    EXPECT_EQ(book->cellFormula(list, 6, 6), QStringLiteral("C6*2"));
    EXPECT_EQ(book->cellText(list, 20, 1), QStringLiteral("řádek 20"));
    int row = 0, column = 0;
    ASSERT_TRUE(book->findName(QStringLiteral("konec"), row, column));
    EXPECT_EQ(row, 6);
}

// Inserted and deleted rows move formulas, merges, names, breaks and
// conditional formats as a spreadsheet program does; openpyxl checks the
// saved result.
TEST(Workbook, MovedRowsAsOpenpyxlSeesThem)
{
    // The first case shows how the expectations arise: three rows inserted at 6 move the total
    // from C7 to C10 and stretch its range to C5:C9; konec goes from A6 to A9, the merge from row
    // 9 to 12, the break from 8 to 11 and the conditional format from C7 to C10.
    struct TCase {
        const char* what;
        bool insert;
        int at, count;
        // Where the total itself is deleted no formula is left to look for, so that case names the
        // head cell C5=Plocha instead.
        const char* total;  // the cell and formula of the total
        const char* konec;
        // Deleting row 9 takes all of the merge A9:B9 away, which leaves only A1:D1; deleting rows
        // above it just moves it up.
        const char* merges;
        // The break above row 8 goes when rows 7 and 8 are deleted, hence the empty list in that
        // case.
        const char* breaks;
        const char* conditional;
    } cases[] = {
        {"insert in the table", true, 6, 3, "C10==SUM(C5:C9)", "List1!$A$9", "['A12:B12', 'A1:D1']", "[11]",
            "C10"},
        {"insert above the table", true, 2, 1, "C8==SUM(C6:C7)", "List1!$A$7", "['A10:B10', 'A1:D1']", "[9]",
            "C8"},
        {"insert below everything", true, 30, 5, "C7==SUM(C5:C6)", "List1!$A$6", "['A1:D1', 'A9:B9']", "[8]",
            "C7"},
        {"delete the head row", false, 5, 1, "C6==SUM(C5:C5)", "List1!$A$5", "['A1:D1', 'A8:B8']", "[7]",
            "C6"},
        {"delete above", false, 2, 2, "C5==SUM(C3:C4)", "List1!$A$4", "['A1:D1', 'A7:B7']", "[6]", "C5"},
        {"delete the total", false, 7, 2, "C5=Plocha", "List1!$A$6", "['A1:D1', 'A7:B7']", "[]", ""},
        {"delete into the merge", false, 9, 1, "C7==SUM(C5:C6)", "List1!$A$6", "['A1:D1']", "[8]", "C7"},
    };
    QTemporaryDir dir;
    for (const TCase& c : cases) {
        auto book = OpenTemplate();
        const int list = book->requireSheet(QStringLiteral("List1"));
        // deleteRows takes the first and the last row, both included: a count of 2 at row 2
        // becomes rows 2 to 3.
        if (c.insert)
            book->insertRows(list, c.at, c.count);
        else
            book->deleteRows(list, c.at, c.at + c.count - 1);
        // The cases share one path, so from the second case on Save also has to replace an
        // existing file.
        const QString out = dir.filePath(QStringLiteral("moved.xlsx"));
        book->Save(out);
        // The script adds 1 to the break ids, so the expected breaks are rows in the workbook's
        // own counting, unlike the raw ids checked in OpenpyxlReadsWhatWeWrite.
        const QString seen = RunOpenpyxl(
            QStringLiteral(
                "wb = openpyxl.load_workbook(sys.argv[1])\n"
                "ws = wb['List1']\n"
                "for row in ws.iter_rows():\n"
                "    for cell in row:\n"
                "        if cell.value is not None: print('cell %s=%s' % (cell.coordinate, cell.value))\n"
                "print('konec', [d.attr_text for d in wb.defined_names.definedName if d.name == "
                "'konec'][0])\n"
                "print('merges', sorted(str(r) for r in ws.merged_cells.ranges))\n"
                "print('breaks', sorted(b.id + 1 for b in ws.row_breaks.brk))\n"
                "print('conditional', ' '.join(str(r.sqref) for r in ws.conditional_formatting))\n"),
            {out});
        // Comparing whole lines keeps an expected text from matching as a piece of a longer one.
        const QStringList lines = seen.split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QStringLiteral("cell ") + QString::fromUtf8(c.total)))
            << c.what << "\n"
            << seen.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("konec ") + QString::fromUtf8(c.konec)))
            << c.what << "\n"
            << seen.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("merges ") + QString::fromUtf8(c.merges)))
            << c.what << "\n"
            << seen.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("breaks ") + QString::fromUtf8(c.breaks)))
            << c.what << "\n"
            << seen.toStdString();
        // With no conditional format left the script prints the word followed by a blank; the line
        // is accepted with or without that blank.
        EXPECT_TRUE(
            lines.contains((QStringLiteral("conditional ") + QString::fromUtf8(c.conditional)).trimmed())
            || lines.contains(QStringLiteral("conditional ") + QString::fromUtf8(c.conditional)))
            << c.what << "\n"
            << seen.toStdString();
    }
}

// The row inserted at 6 takes the style and the height of 24 from row 5 but none of its values.
// Its cells therefore exist, with the kind Empty, because a cell is what carries the style.
TEST(Workbook, InsertedRowsTakeTheFormatOfTheRowAbove)
{
    auto book = OpenTemplate();
    const int list = book->requireSheet(QStringLiteral("List1"));
    const TCell* head = book->cell(list, 5, 2);
    ASSERT_NE(head, nullptr);
    book->insertRows(list, 6, 1);
    const TCell* inserted = book->cell(list, 6, 2);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->style, head->style);
    EXPECT_EQ(inserted->kind, TCellKind::Empty);
    EXPECT_DOUBLE_EQ(book->rowHeight(list, 6), 24);
}

TEST(Workbook, CopiedRowsCarryFormulasMergesAndHeights)
{
    QTemporaryDir dir;
    auto book = OpenTemplate();
    const int list = book->requireSheet(QStringLiteral("List1"));
    // Rows 7 to 9 land 13 rows lower, and relative references shift by the same 13: SUM(C5:C6)
    // becomes SUM(C18:C19) and C7*2 becomes C20*2. The block spans all columns and wholeRows is
    // set, so the rows' properties go along.
    book->copyBlock(list, {7, 1, 9, kMaxColumn}, list, 20, 1, true);
    EXPECT_EQ(book->cellFormula(list, 20, 3), QStringLiteral("SUM(C18:C19)"));
    EXPECT_EQ(book->cellFormula(list, 21, 3), QStringLiteral("C20*2"));
    EXPECT_EQ(book->cellText(list, 22, 1), QStringLiteral("Zpracoval:"));
    // The block also shifts one column to the right, so Plocha from C5 arrives in column 4 of row
    // 30. Without wholeRows the height of 24 stays behind.
    book->copyBlock(list, {5, 1, 5, 3}, list, 30, 2, false);
    EXPECT_EQ(book->cellText(list, 30, 4), QStringLiteral("Plocha"));
    EXPECT_DOUBLE_EQ(book->rowHeight(list, 30), 12.75);  // a block copy keeps the row's height
    const QString out = dir.filePath(QStringLiteral("copied.xlsx"));
    book->Save(out);
    const QString seen
        = RunOpenpyxl(QStringLiteral("ws = openpyxl.load_workbook(sys.argv[1])['List1']\n"
                                     "print(sorted(str(r) for r in ws.merged_cells.ranges))\n"),
            {out});
    // The merge A9:B9 lies inside the copied rows and is repeated 13 rows lower.
    EXPECT_TRUE(seen.contains(QStringLiteral("'A22:B22'"))) << seen.toStdString();
}

// Parts and attributes the model does not know survive a round trip; parts
// nothing changed keep their bytes.
TEST(Workbook, UnknownPartsSurviveARoundTrip)
{
    QTemporaryDir dir;
    QList<TMemoryEntry> parts = dx::archive::ReadArchiveEntries(TemplatePath());
    const QByteArray custom("<?xml version=\"1.0\"?><data xmlns=\"urn:dx-test\"><v a=\"1\">kept</v></data>");
    parts.append({QStringLiteral("customXml/item1.xml"), custom});
    for (TMemoryEntry& e : parts) {
        if (e.name != QLatin1String("xl/worksheets/sheet1.xml")) continue;
        // The prefix x14ac has to be declared on the root before an attribute may use it,
        // otherwise a namespace-aware XML reader rejects the sheet.
        e.bytes.replace("<worksheet ",
            "<worksheet xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" ");
        e.bytes.replace("<row r=\"5\"", "<row r=\"5\" x14ac:dyDescent=\"0.25\"");
        e.bytes.replace("<pageSetup ", "<pageSetup fitToWidth=\"1\" blackAndWhite=\"1\" ");
    }
    const QString in = dir.filePath(QStringLiteral("in.xlsx"));
    dx::archive::WriteArchiveEntries(in, parts);
    auto book = TWorkbook::Open(in);
    const int list = book->requireSheet(QStringLiteral("List1"));
    // The edit forces this sheet to be written anew, the point where unknown attributes could get
    // lost. Row 5 lies above the insertion, so it keeps its number and its added attribute.
    book->insertRows(list, 6, 1);
    book->setText(list, 6, 1, QStringLiteral("nový"));
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    book->Save(out);
    EXPECT_EQ(Part(out, QStringLiteral("customXml/item1.xml")), custom);
    EXPECT_EQ(Part(out, QStringLiteral("docProps/app.xml")), Part(in, QStringLiteral("docProps/app.xml")));
    // The inserted row reuses a style that exists already and setText adds none, so the styles
    // part has to stay byte for byte the same.
    EXPECT_EQ(Part(out, QStringLiteral("xl/styles.xml")), Part(in, QStringLiteral("xl/styles.xml")));
    const QByteArray sheet = Part(out, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains("x14ac:dyDescent=\"0.25\"")) << sheet.constData();
    // Order counts too: the added attributes must still stand before paperSize, as they did in the
    // input.
    EXPECT_TRUE(sheet.contains("<pageSetup fitToWidth=\"1\" blackAndWhite=\"1\" paperSize=\"9\""));
    EXPECT_TRUE(sheet.contains("<cols>"));
    // openpyxl opens it.
    EXPECT_TRUE(OpenpyxlCells(out, QStringLiteral("List1")).contains(QStringLiteral("A6=nový")));
}

TEST(Workbook, BordersAndFontsGoIntoTheStyles)
{
    QTemporaryDir dir;
    auto book = OpenTemplate();
    const int list = book->requireSheet(QStringLiteral("List1"));
    book->setText(list, 12, 1, QStringLiteral("Tučný konec"));
    // The border is set before the font and both must show at the end, so the style made for the
    // font has to build on the one that already holds the border.
    book->setBottomBorder(list, 12, 1, -4138);
    book->setBottomBorder(list, 12, 2, 2);
    // The text has 11 characters and the length asked for is 20, so the range covers it all and
    // the font goes into the cell's style, where cellFont finds it.
    book->setCharactersFont(list, 12, 1, 1, 20, {QStringLiteral("Arial"), 12, true, false});
    book->setText(list, 13, 1, QStringLiteral("abcdef"));
    // Characters 3 and 4 of six are only part of the text, so "cd" becomes a run with its own font
    // between "ab" and "ef", and the cell's style is not the place for it.
    book->setCharactersFont(list, 13, 1, 3, 2, {QStringLiteral("Arial"), 11, false, true});
    EXPECT_EQ(book->cellBottomBorder(list, 12, 1), QStringLiteral("medium"));
    EXPECT_TRUE(book->cellFont(list, 12, 1).bold);
    const QString out = dir.filePath(QStringLiteral("styled.xlsx"));
    book->Save(out);
    // The rich_text argument is passed only to an openpyxl that knows it. A13 has to print as the
    // plain abcdef either way, so this script does not show the runs; the raw XML below does.
    const QString seen = RunOpenpyxl(
        QStringLiteral("wb = openpyxl.load_workbook(sys.argv[1], rich_text=True) if openpyxl.__version__ >= "
                       "'3.1' else openpyxl.load_workbook(sys.argv[1])\n"
                       "ws = wb['List1']\n"
                       "print('a12', ws['A12'].border.bottom.style, ws['A12'].font.b, ws['A12'].font.sz, "
                       "ws['A12'].value)\n"
                       "print('b12', ws['B12'].border.bottom.style)\n"
                       "print('a13', ws['A13'].value)\n"
                       "print('a5', ws['A5'].font.b, ws['A5'].border.bottom.style)\n"),
        {out});
    EXPECT_TRUE(seen.contains(QStringLiteral("a12 medium True 12.0 Tučný konec"))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("b12 thin"))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("a13 abcdef"))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("a5 True thin")))
        << seen.toStdString();  // the template's style untouched
    const QByteArray sheet = Part(out, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains("<r><t xml:space=\"preserve\">ab</t></r><r><rPr><i/><sz val=\"11\"/><rFont "
                               "val=\"Arial\"/></rPr><t xml:space=\"preserve\">cd</t></r>"))
        << sheet.constData();
}

// A save that cannot complete (here: the file size limit of the process
// stops the write) leaves an existing file as it was and nothing beside it.
TEST(Workbook, AFailedSaveLeavesNothingHalfWritten)
{
    QTemporaryDir dir;
    auto book = OpenTemplate();
    const QString target = dir.filePath(QStringLiteral("report.xlsx"));
    {
        // The inner block closes the file before the limit is set, so the old content is on disk
        // by the time Save meets it.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old report");
    }
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, and Save can report it.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    // The outcome goes into a flag so that the limit and the signal handler are restored before
    // any expectation is reported; until then every file this process writes is under the limit.
    try {
        book->Save(target);
    } catch (const EWorkbookError&) {
        failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);
    EXPECT_TRUE(failed) << QFileInfo(target).size();
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old report"));
    // Hidden files are listed as well, so a leftover temporary file would show even if its name
    // began with a dot.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("report.xlsx")});
}

TEST(Workbook, SavingOverAFolderFailsAndWritesNothing)
{
    QTemporaryDir dir;
    auto book = OpenTemplate();
    const QString target = dir.filePath(QStringLiteral("report.xlsx"));
    // A folder stands where the report should go, and a file cannot be renamed over a folder. The
    // failure must leave the folder in place and no temporary file next to it.
    ASSERT_TRUE(QDir().mkpath(target));
    EXPECT_THROW(book->Save(target), EWorkbookError);
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

// Damaged and hostile packages are refused with a message, never a crash.
TEST(Workbook, RefusesDamagedAndHostilePackages)
{
    const QList<TMemoryEntry> good = dx::archive::ReadArchiveEntries(TemplatePath());
    // Builds the template's package with one part exchanged, or appended when the template has
    // none of that name, as for the media part below.
    const auto with = [&](const QString& name, const QByteArray& bytes) {
        QList<TMemoryEntry> parts = good;
        bool replaced = false;
        for (TMemoryEntry& e : parts)
            if (e.name == name) e.bytes = bytes, replaced = true;
        if (!replaced) parts.append({name, bytes});
        return dx::archive::ArchiveBytes(parts);
    };
    const auto without = [&](const QString& name) {
        QList<TMemoryEntry> parts = good;
        parts.removeIf([&](const TMemoryEntry& e) { return e.name == name; });
        return dx::archive::ArchiveBytes(parts);
    };
    // The elements are nested 5000 deep and never closed, so a reader that recursed per element
    // would be driven deep into its stack before it met the end of the text.
    QByteArray deep = "<?xml version=\"1.0\"?><worksheet "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int i = 0; i < 5000; ++i) deep += "<x>";
    // Expanded, &b; gives only 8 times 10 characters. The package is to be refused for declaring
    // entities at all, which is why the message must speak of the declaration and not of a size.
    QByteArray laughs
        = "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
          "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
          "<sst "
          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&b;</t></si></sst>";
    // 300 MiB of zero bytes, which deflate shrinks to some 300 KB: the packed size says little
    // here, and the refusal has to come from the default limits on what a package may unpack to.
    QByteArray bomb(300 << 20, '\0');
    // Our writer refuses such a name, so python's zipfile writes it.
    QTemporaryDir dir;
    const QString climbingPath = dir.filePath(QStringLiteral("climbing.xlsx"));
    RunOpenpyxl(QStringLiteral("import zipfile\n"
                               "src = zipfile.ZipFile(sys.argv[1])\n"
                               "with zipfile.ZipFile(sys.argv[2], 'w') as dst:\n"
                               "    for i in src.infolist(): dst.writestr(i, src.read(i))\n"
                               "    dst.writestr('../../evil.xml', 'x')\n"),
        {TemplatePath(), climbingPath});
    QFile climbingFile(climbingPath);
    ASSERT_TRUE(climbingFile.open(QIODevice::ReadOnly));
    const QByteArray climbing = climbingFile.readAll();  // deflates to a few hundred kilobytes
    // The shared string case leaves a single string while cells of the template still point to
    // later ones. The case of the cell off the sheet uses row 1048577, one past the last row a
    // sheet has.
    struct TCase {
        const char* what;
        QByteArray bytes;
        // A piece the message must contain. An empty piece is contained in any message, so those
        // cases ask only that there is one.
        const char* says;
    } cases[] = {
        {"no zip", QByteArray("not a zip at all"), ""},
        {"empty", QByteArray(), ""},
        {"a name leaving the package", climbing, "mimo"},
        {"no content types", without(QStringLiteral("[Content_Types].xml")), "Content_Types"},
        {"no workbook part", without(QStringLiteral("xl/workbook.xml")), "část sešitu"},
        {"no sheet part", without(QStringLiteral("xl/worksheets/sheet1.xml")), "List1"},
        {"deep XML", with(QStringLiteral("xl/worksheets/sheet1.xml"), deep), ""},
        {"entities", with(QStringLiteral("xl/sharedStrings.xml"), laughs), "deklarace"},
        {"broken XML", with(QStringLiteral("xl/workbook.xml"), "<workbook><sheets>"), "workbook.xml"},
        {"a shared string out of range",
            with(QStringLiteral("xl/sharedStrings.xml"),
                "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "count=\"2000000000\" "
                "uniqueCount=\"2000000000\"><si><t>a</t></si></sst>"),
            "sdílený text"},
        {"a cell off the sheet",
            with(QStringLiteral("xl/worksheets/sheet2.xml"),
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                "<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row></sheetData></worksheet>"),
            "mimo list"},
        {"a zip bomb", with(QStringLiteral("xl/media/bomb.bin"), bomb), ""},
    };
    for (const TCase& c : cases) {
        // Catching by hand instead of using EXPECT_THROW gives access to the message. An exception
        // of another type is not caught here and fails the test.
        try {
            TWorkbook::FromBytes(c.bytes, QStringLiteral("hostile.xlsx"));
            ADD_FAILURE() << c.what << " opened";
        } catch (const EWorkbookError& e) {
            EXPECT_FALSE(e.Message().isEmpty()) << c.what;
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.says)))
                << c.what << ": " << e.Message().toStdString();
        }
    }
    // A count that lies about the strings is no reason to refuse, nor to
    // make room for them.
    auto book = TWorkbook::FromBytes(
        with(QStringLiteral("xl/sharedStrings.xml"),
            Part(TemplatePath(), QStringLiteral("xl/sharedStrings.xml"))
                .replace("uniqueCount=\"", "count=\"2000000000\" uniqueCount=\"2000000000")),
        QStringLiteral("counts.xlsx"));
    // The text is found by its place among the strings really present, whatever number the part
    // claims to hold.
    EXPECT_EQ(book->cellText(0, 1, 1), QStringLiteral("Přehled porostů"));
}

// The bytes of a package do not bound the memory it makes: millions of
// tiny shared strings or cells deflate to little. The elements of its XML
// parts are counted before any is read, and a package with too many is
// refused with a message that says so.
TEST(Workbook, TheElementsOfAPackageAreBoundedNotOnlyItsBytes)
{
    const QList<TMemoryEntry> good = dx::archive::ReadArchiveEntries(TemplatePath());
    // Only exchanges a part the template already has; an unknown name would leave the package as
    // it is.
    const auto with = [&](const QString& name, const QByteArray& bytes) {
        QList<TMemoryEntry> parts = good;
        for (TMemoryEntry& e : parts)
            if (e.name == name) e.bytes = bytes;
        return dx::archive::ArchiveBytes(parts);
    };
    // Two million shared strings and more: four million elements in a
    // few megabytes.
    const int strings = 2'100'000;
    QByteArray sst
        = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // An entry is 16 characters of tags and at most 7 digits, so 24 bytes each avoid growing the
    // buffer while it is filled.
    sst.reserve(qsizetype(strings) * 24);
    for (int i = 0; i < strings; ++i) sst += "<si><t>" + QByteArray::number(i) + "</t></si>";
    sst += "</sst>";
    const QByteArray hostile = with(QStringLiteral("xl/sharedStrings.xml"), sst);
    // Frees some 47 MB of XML text before the package is opened; only the packed bytes are needed
    // from here on.
    sst.clear();
    EXPECT_LT(hostile.size(), 30 << 20);
    QElapsedTimer clock;
    clock.start();
    try {
        TWorkbook::FromBytes(hostile, QStringLiteral("strings.xlsx"));
        ADD_FAILURE() << "opened";
    } catch (const EWorkbookError& e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral("Sešit strings.xlsx je příliš velký: jeho části mají více než 4000000 prvků."));
    }
    // The elements are counted before any is read, so the refusal must not take the time that
    // building two million strings would.
    EXPECT_LT(clock.elapsed(), 20000);

    // The bound counts every part: the template's own elements against a
    // bound just below and just above them.
    const QByteArray plain = dx::archive::ArchiveBytes(good);
    // Counts elements by their opening brackets: all "<" less closing tags, processing
    // instructions and declarations or comments. For <a><b/></a> that is 3 - 1 = 2. Only .xml and
    // .rels parts count.
    qint64 elements = 0;
    for (const TMemoryEntry& e : good)
        if (e.name.endsWith(QLatin1String(".xml")) || e.name.endsWith(QLatin1String(".rels")))
            elements += e.bytes.count('<') - e.bytes.count("</") - e.bytes.count("<?") - e.bytes.count("<!");
    ASSERT_GT(elements, 10);
    // The bound is inclusive: with one less than the count the package is refused, with exactly
    // the count it opens.
    EXPECT_THROW(
        TWorkbook::FromBytes(plain, QStringLiteral("t.xlsx"), TWorkbook::DefaultLimits(), elements - 1),
        EWorkbookError);
    EXPECT_NO_THROW(
        TWorkbook::FromBytes(plain, QStringLiteral("t.xlsx"), TWorkbook::DefaultLimits(), elements));
}

// LibreOffice opens what we write: the PDF it makes holds the texts.
TEST(Workbook, LibreOfficeConvertsAWrittenWorkbook)
{
    if (dx::office::OfficeProgram().isEmpty()) GTEST_SKIP() << "no office program installed";
    QTemporaryDir dir;
    auto book = OpenTemplate();
    const int list = book->requireSheet(QStringLiteral("List1"));
    // The rows go in at 6, inside the range of the total, so the two areas written below count
    // towards it.
    book->insertRows(list, 6, 2);
    book->setText(list, 6, 1, QStringLiteral("Porost 12A"));
    book->setNumber(list, 6, 3, 150.5);
    book->setText(list, 7, 1, QStringLiteral("Porost 12B"));
    book->setNumber(list, 7, 3, 20);
    book->setText(list, 2, 2, QStringLiteral("Horní Les"));
    const QString out = dir.filePath(QStringLiteral("report.xlsx"));
    book->Save(out);
    const dx::office::TOfficeResult result = dx::office::ConvertToPdf(out, dir.path(), 180000);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // The last argument "-" makes pdftotext write to standard output. If the program cannot be
    // started, waitForFinished returns false and the test fails here instead of on an empty text.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), result.output, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    // The total 150.5 + 20 has to appear as 170.50, with the two decimals of its cell format,
    // while the area typed in stays 150.5.
    for (const char* expected :
        {"Přehled porostů", "Horní Les", "Porost 12A", "Porost 12B", "150.5", "Celkem", "170.50"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(expected))) << expected << "\n" << pdf.toStdString();
}

TEST(Workbook, TheTemplateToolRefusesBadDescriptions)
{
    // The lines fail for different reasons, among them a row 0, a quote left open, arguments left
    // out, an unknown word and a style that no line defines.
    for (const char* bad :
        {"cell A0 1", "cell A1 \"open", "style", "merge X", "name N", "bogus", "cell A1 style=none 1"}) {
        EXPECT_THROW(BuildWorkbookParts(QString::fromUtf8(bad)), EWorkbookError) << bad;
    }
    // An empty description is no error: it yields a workbook that opens and has a sheet named
    // List1.
    auto empty = TWorkbook::FromBytes(
        dx::archive::ArchiveBytes(BuildWorkbookParts(QString())), QStringLiteral("empty"));
    EXPECT_EQ(empty->sheetName(0), QStringLiteral("List1"));
}

// A sheet's page: printed upright by default, across ("landscape") and one
// page wide (as many pages down as it takes) when the description says so,
// as openpyxl reads it from the built template and from a workbook we
// saved from it; a word it does not know is refused with its line.
TEST(Workbook, TheDescriptionSetsTheSheetsPage)
{
    QTemporaryDir dir;
    const struct {
        const char* page;
        // The printed values are the orientation, the pages across, the pages down and the
        // fit-to-page flag. None stands for an attribute not written; 0 pages down leaves their
        // number open. Spreadsheet programs heed the page counts only when the flag is set.
        const char* expected;
    } cases[] = {
        {"", "portrait None None False"},
        {"page landscape", "landscape None None False"},
        {"page landscape fitwidth", "landscape 1 0 True"},
        {"page fitwidth", "portrait 1 0 True"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const QString built = dir.filePath(QStringLiteral("built%1.xlsx").arg(++n));
        // An empty page text leaves a blank line in the description, which the builder has to
        // accept.
        dx::workbook::BuildWorkbookFile(
            QStringLiteral("sheet List1\n%1\ncell A1 \"x\"\n").arg(QLatin1String(c.page)), built);
        const QString saved = dir.filePath(QStringLiteral("saved%1.xlsx").arg(n));
        auto book = TWorkbook::Open(built);
        // Writing a cell changes the sheet, so Save has to carry the page settings through a
        // rewritten part and not merely copy its bytes.
        book->setText(book->requireSheet(QStringLiteral("List1")), 2, 1, QStringLiteral("y"));
        book->Save(saved);
        for (const QString& file : {built, saved}) {
            const QString page = RunOpenpyxl(
                QStringLiteral(
                    "ws = openpyxl.load_workbook(sys.argv[1])['List1']\n"
                    "p = ws.page_setup\n"
                    "fit = ws.sheet_properties.pageSetUpPr\n"
                    "print(p.orientation, p.fitToWidth, p.fitToHeight, bool(fit and fit.fitToPage))\n"),
                {file});
            EXPECT_EQ(page.trimmed().toStdString(), c.expected) << file.toStdString();
        }
    }
    EXPECT_THROW(
        dx::workbook::BuildWorkbookParts(QStringLiteral("sheet List1\npage sideways\n")), EWorkbookError);
}
