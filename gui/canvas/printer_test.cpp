#include "gui/canvas/printer.h"

#include "gui/canvas/canvas.h"
#include "gui/canvas/pdftools_test.h"
#include "platform/errors/exception.h"
#include "platform/fonts/installedfonts_test.h"
#include "platform/fonts/substitutions.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A page of the book's kind: a label and a value with Czech letters, a
// page number, rules.
void DrawSamplePage(TCanvas& c, int page)
{
    c.SetFontName(QStringLiteral("ARIAL"));
    c.SetFontSize(7);
    c.SetFontBold(false);
    c.TextOut(100, 100, QStringLiteral("Oddělení: Plocha porostu"));
    c.SetFontSize(9);
    c.SetFontBold(true);
    c.TextOut(100, 200, QStringLiteral("Strana: %1").arg(page));
    c.SetPenWidth(3);
    c.Line(100, 300, 2000, 300);
    c.SetPenWidth(1);
    c.Line(100, 320, 100, 600);
}

// What a folder holds besides its subfolders.
QStringList FilesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }

QString PrintSample(TPrinter& printer, int pages)
{
    printer.BeginDoc();
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) printer.Canvas().NewPage();
        DrawSamplePage(printer.Canvas(), p);
    }
    printer.EndDoc();
    return printer.FileName;
}

}  // namespace

TEST(Printer, PdfJobHasItsPagesTextsAndGeometry)
{
    SKIP_WITHOUT_POPPLER();
    QTemporaryDir dir;
    TPrinter printer;
    printer.Orientation = TPrinterOrientation::Landscape;
    printer.FileName = dir.filePath(QStringLiteral("kniha.pdf"));
    const int width = printer.PageWidth();
    const int height = printer.PageHeight();
    // A4 landscape at 300 dpi less 12 points (50 units) on every side.
    EXPECT_NEAR(width, 297 / 25.4 * 300 - 100, 2);
    EXPECT_NEAR(height, 210 / 25.4 * 300 - 100, 2);
    EXPECT_EQ(printer.PixelsPerInch(), 300);

    printer.BeginDoc();
    ASSERT_TRUE(printer.Printing());
    EXPECT_EQ(printer.PageWidth(), width);
    EXPECT_EQ(printer.PageHeight(), height);
    EXPECT_EQ(printer.Canvas().PixelsPerInch(), 300);
    DrawSamplePage(printer.Canvas(), 1);
    EXPECT_TRUE(printer.Canvas().NewPage());  // a page fed through the canvas
    DrawSamplePage(printer.Canvas(), 2);
    printer.NewPage();  // and one through the printer
    DrawSamplePage(printer.Canvas(), 3);
    // Nothing under the target's name before the job ends.
    EXPECT_FALSE(QFile::exists(printer.FileName));
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());

    // The settings stay for the next job of a series.
    EXPECT_EQ(printer.Orientation, TPrinterOrientation::Landscape);
    EXPECT_EQ(printer.FileName, dir.filePath(QStringLiteral("kniha.pdf")));
    EXPECT_EQ(FilesIn(dir.path()), QStringList {QStringLiteral("kniha.pdf")});

    EXPECT_EQ(PdfInfoField(printer.FileName, QStringLiteral("Pages")), QStringLiteral("3"));
    const QString size = PdfInfoField(printer.FileName, QStringLiteral("Page size"));
    EXPECT_TRUE(
        size.startsWith(QStringLiteral("842 x 595")) || size.startsWith(QStringLiteral("841.89 x 595")))
        << size.toStdString();
    const QString first = PdfText(printer.FileName, 1, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Oddělení: Plocha porostu"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Strana: 1"))) << first.toStdString();
    const QString third = PdfText(printer.FileName, 3, 3);
    EXPECT_TRUE(third.contains(QStringLiteral("Strana: 3"))) << third.toStdString();
    EXPECT_FALSE(third.contains(QStringLiteral("Strana: 1"))) << third.toStdString();
}

TEST(Printer, PortraitPages)
{
    SKIP_WITHOUT_POPPLER();
    QTemporaryDir dir;
    TPrinter printer;
    printer.FileName = dir.filePath(QStringLiteral("p.pdf"));
    EXPECT_LT(printer.PageWidth(), printer.PageHeight());
    PrintSample(printer, 1);
    EXPECT_TRUE(
        PdfInfoField(printer.FileName, QStringLiteral("Page size")).startsWith(QStringLiteral("595")));
}

// The book names its font as the settings say ("ARIAL" by default); the
// page must carry the font the screen shows for it, not whatever fontconfig
// falls back to for an unknown name such as "Arial CE".
TEST(Printer, DesignFontNamesEmbedTheirSubstitute)
{
    SKIP_WITHOUT_POPPLER();
    if (!dx::ui::test::FontInstalled(QStringLiteral("Liberation Sans")))
        GTEST_SKIP() << "Liberation Sans is not installed (fonts-liberation2)";
    QTemporaryDir dir;
    TPrinter printer;
    printer.FileName = dir.filePath(QStringLiteral("fonts.pdf"));
    printer.BeginDoc();
    TCanvas& c = printer.Canvas();
    int y = 100;
    for (const char* name : {"ARIAL", "Arial", "Arial CE", "MS Sans Serif"}) {
        for (bool bold : {false, true}) {
            c.SetFontName(QString::fromLatin1(name));
            c.SetFontBold(bold);
            c.TextOut(100, y, QStringLiteral("Výměra porostu"));
            y += 100;
        }
    }
    printer.EndDoc();
    const ToolRun fonts = RunTool(DX_PDFFONTS, {printer.FileName});
    ASSERT_TRUE(fonts.ran) << fonts.err.toStdString();
    QStringList names;
    const QStringList lines = fonts.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 2; i < lines.size(); ++i) names << lines[i].section(QLatin1Char(' '), 0, 0);
    names.removeDuplicates();
    for (QString& n : names) n = n.section(QLatin1Char('+'), -1);  // a subset's tag
    names.sort();
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), "LiberationSans LiberationSans-Bold")
        << fonts.out.toStdString();
}

TEST(Printer, SamePagesGiveSameBytes)
{
    SKIP_WITHOUT_POPPLER();
    QTemporaryDir dir;
    TPrinter printer;
    printer.FileName = dir.filePath(QStringLiteral("a.pdf"));
    const QByteArray first = ReadAll(PrintSample(printer, 2));
    // The writer puts in the time to the second: let it change.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    while (QDateTime::currentSecsSinceEpoch() == second) QThread::msleep(20);
    const QByteArray again = ReadAll(PrintSample(printer, 2));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first == again);

    const ToolRun info = RunTool(DX_PDFINFO, {printer.FileName});
    ASSERT_TRUE(info.ran);
    EXPECT_TRUE(info.err.isEmpty()) << info.err.toStdString();  // the cross references hold
    EXPECT_TRUE(info.out.contains(QStringLiteral("Creator:         Dendrix24"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("2000"))) << info.out.toStdString();
}

TEST(Printer, AbortedOrDroppedJobLeavesTheFormerFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kniha.pdf"));
    const QByteArray former("the former book");
    WriteAll(path, former);
    {
        TPrinter printer;
        printer.FileName = path;
        printer.BeginDoc();
        DrawSamplePage(printer.Canvas(), 1);
        printer.NewPage();
        printer.Abort();
        EXPECT_FALSE(printer.Printing());
        EXPECT_EQ(ReadAll(path), former);
        EXPECT_EQ(FilesIn(dir.path()), QStringList {QStringLiteral("kniha.pdf")});
        printer.Abort();  // without a job: nothing

        printer.BeginDoc();  // the printer can start again
        DrawSamplePage(printer.Canvas(), 1);
    }  // and is destroyed in the middle of the job
    EXPECT_EQ(ReadAll(path), former);
    EXPECT_EQ(FilesIn(dir.path()), QStringList {QStringLiteral("kniha.pdf")});
}

TEST(Printer, CallsOutOfTurnAreRefused)
{
    QTemporaryDir dir;
    TPrinter printer;
    const auto refused = [](const std::function<void()>& call, const QString& message) {
        try {
            call();
            ADD_FAILURE() << "not refused: " << message.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), message);
        }
    };
    const QString notPrinting = QStringLiteral("Printer is not currently printing");
    refused([&] { printer.EndDoc(); }, notPrinting);
    refused([&] { printer.NewPage(); }, notPrinting);
    refused([&] { printer.Canvas(); }, notPrinting);

    // A file that cannot be written: no job opens, nothing is left.
    printer.FileName = dir.filePath(QStringLiteral("missing/kniha.pdf"));
    EXPECT_THROW(printer.BeginDoc(), Exception);
    EXPECT_FALSE(printer.Printing());
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());

    // A second job while one is open: the first goes on undisturbed.
    printer.FileName = dir.filePath(QStringLiteral("kniha.pdf"));
    printer.BeginDoc();
    refused([&] { printer.BeginDoc(); }, QStringLiteral("Printing in progress"));
    ASSERT_TRUE(printer.Printing());
    DrawSamplePage(printer.Canvas(), 1);
    printer.EndDoc();
    EXPECT_TRUE(ReadAll(printer.FileName).startsWith("%PDF-"));
}

// The page being drawn is counted from 1 and the job's end or abort is
// known until the next job begins.
TEST(Printer, PagesAreCountedAndAnAbortIsKnown)
{
    QTemporaryDir dir;
    TPrinter printer;
    printer.FileName = dir.filePath(QStringLiteral("mapa.pdf"));
    EXPECT_EQ(printer.PageNumber(), 0);
    printer.BeginDoc();
    EXPECT_EQ(printer.PageNumber(), 1);
    printer.NewPage();
    EXPECT_EQ(printer.PageNumber(), 2);
    printer.Canvas().NewPage();
    EXPECT_EQ(printer.PageNumber(), 3);
    printer.EndDoc();
    EXPECT_EQ(printer.PageNumber(), 0);
    EXPECT_FALSE(printer.Aborted());

    printer.BeginDoc();
    printer.NewPage();
    printer.Abort();
    EXPECT_TRUE(printer.Aborted());
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(printer.PageNumber(), 0);
    EXPECT_THROW(printer.EndDoc(), Exception);  // the job is gone
    EXPECT_TRUE(printer.Aborted());
    printer.BeginDoc();
    EXPECT_FALSE(printer.Aborted());
    printer.EndDoc();
    EXPECT_TRUE(ReadAll(printer.FileName).startsWith("%PDF-"));
}

// A map sheet's paper: the PDF's pages have the size set, the printable
// area in device units follows it.
TEST(Printer, PaperSizeOfTheJob)
{
    SKIP_WITHOUT_POPPLER();
    QTemporaryDir dir;
    TPrinter printer;
    printer.FileName = dir.filePath(QStringLiteral("a1.pdf"));
    printer.PaperSize = QPageSize(QPageSize::A1);
    // A1 at 300 dpi less 12 points (50 units) on every side.
    EXPECT_NEAR(printer.PageWidth(), 594 / 25.4 * 300 - 100, 2);
    EXPECT_NEAR(printer.PageHeight(), 841 / 25.4 * 300 - 100, 2);
    printer.BeginDoc();
    DrawSamplePage(printer.Canvas(), 1);
    printer.EndDoc();
    const QString size = PdfInfoField(printer.FileName, QStringLiteral("Page size"));
    EXPECT_TRUE(size.startsWith(QStringLiteral("1684 x 2384"))
        || size.startsWith(QStringLiteral("1683.78 x 2383.94")))
        << size.toStdString();
    // The setting stays for the next job.
    printer.Orientation = TPrinterOrientation::Landscape;
    printer.BeginDoc();
    printer.EndDoc();
    const QString landscape = PdfInfoField(printer.FileName, QStringLiteral("Page size"));
    EXPECT_TRUE(landscape.startsWith(QStringLiteral("2384 x 1684"))
        || landscape.startsWith(QStringLiteral("2383.94 x 1683.78")))
        << landscape.toStdString();
}

TEST(Printer, ChoosingAPrinter)
{
    TPrinter printer;
    const QStringList printers = printer.Printers();
    const auto refused = [](const std::function<void()>& call, const QString& message) {
        try {
            call();
            ADD_FAILURE() << "not refused: " << message.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), message);
        }
    };
    const QString outOfRange = QStringLiteral("Printer index out of range");
    refused([&] { printer.SetPrinterIndex(int(printers.size())); }, outOfRange);
    refused([&] { printer.SetPrinterIndex(-2); }, outOfRange);
    if (QPrinterInfo::defaultPrinterName().isEmpty()) {
        const QString noDefault = QStringLiteral("There is no default printer currently selected");
        refused([&] { printer.PrinterIndex(); }, noDefault);
        refused([&] { printer.SetPrinterIndex(-1); }, noDefault);
    } else {
        EXPECT_EQ(printers.value(printer.PrinterIndex()), QPrinterInfo::defaultPrinterName());
    }
    for (int i = 0; i < printers.size(); ++i) {
        printer.SetPrinterIndex(i);
        EXPECT_EQ(printer.PrinterIndex(), i);
    }
    // Not while a job is open.
    QTemporaryDir dir;
    printer.FileName = dir.filePath(QStringLiteral("mapa.pdf"));
    printer.BeginDoc();
    refused([&] { printer.SetPrinterIndex(-1); }, QStringLiteral("Printing in progress"));
    printer.Abort();
}

TEST(Printer, WithoutASystemPrinterNoJobOpens)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer; a job would print";
    TPrinter printer;
    printer.Orientation = TPrinterOrientation::Landscape;
    try {
        printer.BeginDoc();
        ADD_FAILURE() << "a job opened without a printer";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Není k dispozici žádná tiskárna."));
    }
    EXPECT_FALSE(printer.Printing());
    // The page size of the next job is still known to lay pages out with.
    EXPECT_GT(printer.PageWidth(), printer.PageHeight());
}

namespace {

// Installs a print dialog for the life of the guard.
class ScopedPrintDialog {
public:
    explicit ScopedPrintDialog(TPrintDialog dialog) : m_previous(SetPrintDialog(std::move(dialog))) { }
    ~ScopedPrintDialog() { SetPrintDialog(std::move(m_previous)); }
    ScopedPrintDialog(const ScopedPrintDialog&) = delete;
    ScopedPrintDialog& operator=(const ScopedPrintDialog&) = delete;

private:
    TPrintDialog m_previous;
};

}  // namespace

// A job without a file goes where the print dialog sends it: the dialog is
// offered the job's orientation and name (and a PDF file when the system
// has no printer); a PDF file chosen there is written whole, in the page
// size chosen.
TEST(Printer, PrintDialogSendsTheJobIntoAPdfFile)
{
    SKIP_WITHOUT_POPPLER();
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("vybrany.pdf"));
    int asked = 0;
    QPageSize::PageSizeId size = QPageSize::A4;
    const ScopedPrintDialog dialog([&](QPrinter& p) {
        ++asked;
        EXPECT_EQ(p.pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_EQ(p.docName(), QStringLiteral("601000_12A1a"));
        if (QPrinterInfo::defaultPrinter().isNull()) {
            EXPECT_EQ(p.outputFormat(), QPrinter::PdfFormat);
            EXPECT_TRUE(p.outputFileName().isEmpty());
        }
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(chosen);
        p.setPageSize(QPageSize(size));
        return true;
    });
    TPrinter printer;
    printer.Orientation = TPrinterOrientation::Landscape;
    printer.Title = QStringLiteral("601000_12A1a");
    EXPECT_TRUE(printer.LastTarget().isEmpty());
    PrintSample(printer, 2);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(printer.FileName.isEmpty());
    // Where the job went, for telling the user.
    EXPECT_EQ(printer.LastTarget(), chosen);
    EXPECT_EQ(FilesIn(dir.path()), QStringList {QStringLiteral("vybrany.pdf")});
    EXPECT_EQ(PdfInfoField(chosen, QStringLiteral("Pages")), QStringLiteral("2"));
    EXPECT_TRUE(PdfInfoField(chosen, QStringLiteral("Page size")).endsWith(QStringLiteral("(A4)")));
    EXPECT_TRUE(PdfInfoField(chosen, QStringLiteral("Page size")).startsWith(QStringLiteral("842 x 595")));
    EXPECT_TRUE(PdfText(chosen, 2, 2).contains(QStringLiteral("Strana: 2")));

    size = QPageSize::A3;
    PrintSample(printer, 1);
    EXPECT_EQ(PdfInfoField(chosen, QStringLiteral("Page size")), QStringLiteral("1191 x 842 pts (A3)"));

    // A named file goes on without the dialog.
    printer.FileName = dir.filePath(QStringLiteral("bez.pdf"));
    PrintSample(printer, 1);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(printer.LastTarget(), printer.FileName);
}

// A job called off in the dialog, or sent into a PDF file without a name,
// opens nothing and writes nothing.
TEST(Printer, PrintDialogCalledOffOpensNoJob)
{
    QTemporaryDir dir;
    bool proceed = false;
    const ScopedPrintDialog dialog([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString());
        return proceed;
    });
    TPrinter printer;
    EXPECT_THROW(printer.BeginDoc(), EPrintCancelled);
    EXPECT_FALSE(printer.Printing());
    proceed = true;
    try {
        printer.BeginDoc();
        ADD_FAILURE() << "a job opened without its file";
    } catch (const EPrintCancelled&) {
        ADD_FAILURE() << "taken for called off";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Není zadán soubor PDF, do kterého se má tisknout."));
    }
    EXPECT_FALSE(printer.Printing());
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());
}

// Copies of a job into a PDF file follow one another, each the whole
// document; the file reads as one document of that many pages in poppler.
TEST(Printer, CopiesOfAPdfJobFollowOneAnother)
{
    SKIP_WITHOUT_POPPLER();
    QTemporaryDir dir;
    TPrinter printer;
    EXPECT_EQ(printer.Copies(), 1);
    printer.FileName = dir.filePath(QStringLiteral("jedna.pdf"));
    PrintSample(printer, 2);
    const QByteArray single = ReadAll(printer.FileName);

    printer.SetCopies(3);
    printer.FileName = dir.filePath(QStringLiteral("kopie.pdf"));
    PrintSample(printer, 2);
    EXPECT_EQ(printer.Copies(), 3) << "the copies stay for the next job";
    EXPECT_EQ(PdfInfoField(printer.FileName, QStringLiteral("Pages")), QStringLiteral("6"));
    // Read without a complaint.
    for (const ToolRun& run : {RunTool(DX_PDFINFO, {printer.FileName}),
             RunTool(DX_PDFTOTEXT, {printer.FileName, QStringLiteral("-")})}) {
        EXPECT_TRUE(run.ran);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    for (int page = 1; page <= 6; ++page) {
        const QString text = PdfText(printer.FileName, page, page);
        const int of = (page - 1) % 2 + 1;
        EXPECT_TRUE(text.contains(QStringLiteral("Strana: %1").arg(of))) << page << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Strana: %1").arg(3 - of))) << page << text.toStdString();
    }
    const QImage first = PdfPageImage(printer.FileName, 1, 36, dir.filePath(QStringLiteral("s1")));
    const QImage fifth = PdfPageImage(printer.FileName, 5, 36, dir.filePath(QStringLiteral("s5")));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first, fifth) << "the third copy's first page is the first page";
    const QByteArray copies = ReadAll(printer.FileName);
    EXPECT_TRUE(copies.startsWith(single)) << "the copies are added to the document as it was written";
    PrintSample(printer, 2);
    EXPECT_EQ(ReadAll(printer.FileName), copies) << "the same job gives the same bytes";

    // One copy again: the document alone.
    printer.SetCopies(1);
    printer.FileName = dir.filePath(QStringLiteral("znovu.pdf"));
    PrintSample(printer, 2);
    EXPECT_EQ(ReadAll(printer.FileName), single);
}

TEST(Printer, CopiesAreSetBetweenJobsWithinWhatAPrinterHolds)
{
    QTemporaryDir dir;
    TPrinter printer;
    for (const auto& [asked, taken] : {std::pair {2, 2}, std::pair {0, 1}, std::pair {-4, 1},
             std::pair {32767, 32767}, std::pair {40000, 32767}}) {
        printer.SetCopies(asked);
        EXPECT_EQ(printer.Copies(), taken) << asked;
    }
    printer.SetCopies(2);
    printer.FileName = dir.filePath(QStringLiteral("a.pdf"));
    printer.BeginDoc();
    try {
        printer.SetCopies(5);
        ADD_FAILURE() << "copies changed during a job";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Printing in progress"));
    }
    EXPECT_EQ(printer.Copies(), 2);
    printer.Abort();
}

// The print dialog is offered the copies and the copies chosen in it make
// the file.
TEST(Printer, PrintDialogOffersTheCopiesAndKeepsTheChoice)
{
    SKIP_WITHOUT_POPPLER();
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("dialog.pdf"));
    int offered = 0;
    const ScopedPrintDialog dialog([&](QPrinter& p) {
        offered = p.copyCount();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(chosen);
        p.setCopyCount(4);
        return true;
    });
    TPrinter printer;
    printer.SetCopies(2);
    PrintSample(printer, 1);
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(PdfInfoField(chosen, QStringLiteral("Pages")), QStringLiteral("4"));
}

// The fonts of the printed pages: the installed families and the design
// names an installed family stands in for, sorted, each once.
TEST(Printer, FontsNameTheInstalledFamiliesAndTheDesignNamesTheyServe)
{
    if (!dx::ui::test::FontInstalled(QStringLiteral("Liberation Sans")))
        GTEST_SKIP() << "Liberation Sans is not installed (fonts-liberation2)";
    TPrinter printer;
    const QStringList fonts = printer.Fonts();
    for (const dx::ui::FontSubstitution& s : dx::ui::FontSubstitutions())
        EXPECT_TRUE(fonts.contains(s.family)) << s.family.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("Liberation Sans")));
    QStringList once = fonts;
    once.removeDuplicates();
    EXPECT_EQ(once, fonts);
    EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));
    printer.Refresh();
    EXPECT_EQ(printer.Fonts(), fonts);
}

// Bytes that are no PDF file of one flat page tree, as the writer makes it,
// get no copies and stay as they are.
TEST(PdfCopies, OnlyTheWritersOwnFilesGetCopies)
{
    QTemporaryDir dir;
    TPrinter printer;
    printer.FileName = dir.filePath(QStringLiteral("vzor.pdf"));
    PrintSample(printer, 2);
    const QByteArray good = ReadAll(printer.FileName);
    ASSERT_FALSE(good.isEmpty());
    QByteArray same = good;
    EXPECT_TRUE(RepeatPdfPages(same, 1));
    EXPECT_EQ(same, good) << "one copy adds nothing";

    auto replaced = [&](const char* from, const char* to) {
        QByteArray b = good;
        const qsizetype at = b.lastIndexOf(from);
        if (at >= 0) b.replace(at, qsizetype(std::strlen(from)), to);
        return b;
    };
    QByteArray updated = good;
    ASSERT_TRUE(RepeatPdfPages(updated, 2));
    const QByteArray cases[] = {
        QByteArray("no PDF at all"),
        good.left(good.lastIndexOf("trailer")),  // cut before its trailer
        replaced("startxref", "startxrex"), replaced("/Root", "/Rooo"), replaced("/Count 2", "/Count 3"),
        replaced("/Type /Pages", "/Type /Pagex"), replaced("/Kids", "/Kidz"),
        updated,  // copies once already
    };
    for (const QByteArray& bad : cases) {
        QByteArray b = bad;
        EXPECT_FALSE(RepeatPdfPages(b, 2)) << bad.right(80).toStdString();
        EXPECT_EQ(b, bad);
    }
}

TEST(Printer, GlobalPrinterIsOne) { EXPECT_EQ(&GetGlobalPrinter(), &GetGlobalPrinter()); }

// ---- deterministic PDF -------------------------------------------------------------

namespace {

QByteArray QtPdf(QPagedPaintDevice::PdfVersion version)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setPdfVersion(version);
    pdf.setCreator(QStringLiteral("Dendrix24"));
    QPainter painter(&pdf);
    painter.drawText(100, 100, QStringLiteral("Oddělení"));
    painter.end();
    return bytes;
}

QByteArray Wrapped(const QByteArray& body) { return "%PDF-1.4\n" + body + "\n%%EOF\n"; }

}  // namespace

// A PDF/A file carries a random document identity and XMP dates: two files
// of the same page differ, and are equal once made deterministic.
TEST(PdfDeterministic, RandomIdentityAndDatesAreFixed)
{
    QByteArray a = QtPdf(QPagedPaintDevice::PdfVersion_A1b);
    QByteArray b = QtPdf(QPagedPaintDevice::PdfVersion_A1b);
    ASSERT_NE(a, b);
    const QByteArray rawA = a;
    ASSERT_TRUE(MakePdfDeterministic(a));
    ASSERT_TRUE(MakePdfDeterministic(b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), rawA.size());
    EXPECT_TRUE(a.contains("/CreationDate (D:20000101000000"));
    EXPECT_TRUE(a.contains("xmp:CreateDate=\"2000-01-01T00:00:00"));
    // The identity is still there, made of the content, not zeros.
    const qsizetype id = a.indexOf("/ID [ <");
    ASSERT_GE(id, 0);
    EXPECT_NE(a.mid(id, 40), rawA.mid(id, 40));
    EXPECT_FALSE(a.mid(id + 7, 32).contains("0000000000"));

    SKIP_WITHOUT_POPPLER();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    WriteAll(path, a);
    const ToolRun info = RunTool(DX_PDFINFO, {path});
    ASSERT_TRUE(info.ran);
    EXPECT_TRUE(info.err.isEmpty()) << info.err.toStdString();
    EXPECT_TRUE(PdfText(path, 1, 1).contains(QStringLiteral("Oddělení")));
}

TEST(PdfDeterministic, FieldsKeepTheirLength)
{
    struct Case {
        QByteArray in;
        QByteArray out;
    };
    const Case cases[] = {
        {"/CreationDate (D:20261213145318+01'00')", "/CreationDate (D:20000101000000+00'00')"},
        {"/CreationDate(D:20261213145318Z)", "/CreationDate(D:20000101000000Z)"},
        {"/ModDate\n(D:20261213145318-05'30')", "/ModDate\n(D:20000101000000-00'00')"},
        {"<xmp:CreateDate>2026-12-13T14:53:44-05:00</xmp:CreateDate>",
            "<xmp:CreateDate>2000-01-01T00:00:00-00:00</xmp:CreateDate>"},
        {"xmp:ModifyDate='2026-12-13T14:53:44Z' xmp:MetadataDate=\"2026-12-13T14:53:44.25Z\"",
            "xmp:ModifyDate='2000-01-01T00:00:00Z' xmp:MetadataDate=\"2000-01-01T00:00:00.00Z\""},
        // Text that only looks like a date field stays.
        {"/CreationDateX 5 (D:2026) /Title (xmp:CreateDate)",
            "/CreationDateX 5 (D:2026) /Title (xmp:CreateDate)"},
    };
    for (const Case& c : cases) {
        QByteArray pdf = Wrapped(c.in);
        ASSERT_TRUE(MakePdfDeterministic(pdf)) << c.in.constData();
        EXPECT_EQ(pdf, Wrapped(c.out)) << c.in.constData();
    }
}

TEST(PdfDeterministic, IdentitiesComeFromTheContent)
{
    const auto fixed = [](const QByteArray& body) {
        QByteArray pdf = Wrapped(body);
        EXPECT_TRUE(MakePdfDeterministic(pdf));
        return pdf;
    };
    const QByteArray one = fixed("page A\ntrailer\n<< /ID [ <5ad3247021cdd9ed> <5AD3247021CDD9ED> ] >>\n"
                                 "xmpMM:DocumentID=\"uuid:0f8fad5b-d9cb-469f-a165-70867728950e\"");
    const QByteArray two = fixed("page A\ntrailer\n<< /ID [ <0123456789abcdef> <fedcba9876543210> ] >>\n"
                                 "xmpMM:DocumentID=\"uuid:7c9e6679-7425-40de-944b-e07fc1f90ae7\"");
    const QByteArray other = fixed("page B\ntrailer\n<< /ID [ <0123456789abcdef> <fedcba9876543210> ] >>\n"
                                   "xmpMM:DocumentID=\"uuid:7c9e6679-7425-40de-944b-e07fc1f90ae7\"");
    EXPECT_EQ(one, two);
    EXPECT_NE(one, other);
    EXPECT_EQ(one.size(), two.size());
    const qsizetype uuid = one.indexOf("uuid:");
    EXPECT_EQ(one.mid(uuid + 13, 1), "-");
    EXPECT_EQ(one.mid(uuid + 41, 1), "\"");
    // An /ID before the trailer is no document identity.
    EXPECT_EQ(fixed("/ID [ <abcd> ]"), Wrapped("/ID [ <abcd> ]"));
}

TEST(PdfDeterministic, NoPdfIsLeftAlone)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("hello /CreationDate (D:20261213145318Z)"),
             QByteArray("%PDF-1.4\n/CreationDate (D:20261213145318Z)\n")}) {
        QByteArray copy = bytes;
        EXPECT_FALSE(MakePdfDeterministic(copy)) << bytes.constData();
        EXPECT_EQ(copy, bytes);
    }
}

// ---- the printed page against the recording ----------------------------------------

namespace {

constexpr int kDpi = 300;
constexpr int kTol = 3;  // device units (a quarter of a millimetre)

// Texts of every size the book uses, a turned column heading, texts on a
// fill and on white inside it, a strong, a thin and a dotted rule.
void DrawMeasuredPage(TCanvas& c)
{
    struct Text {
        int points;
        bool bold;
        const char* text;
    };
    const Text texts[] = {
        {3, false, "Vytištěno programem Dendrix24"},
        {6, false, "Kategorie/překryv:"},
        {7, false, "Oddělení: Plocha porostu"},
        {9, true, "123.45 ha"},
        {12, true, "Žluťoučký kůň"},
        {24, false, "Popis dílce:"},
    };
    c.SetFontName(QStringLiteral("ARIAL"));
    int y = 100;
    for (const Text& t : texts) {
        c.SetFontSize(t.points);
        c.SetFontBold(t.bold);
        c.TextOut(100, y, QString::fromUtf8(t.text));
        y += 170;
    }
    c.SetFontSize(7);
    c.SetFontBold(false);
    c.SetFontEscapement(900);
    c.TextOut(2600, 900, QStringLiteral("Zakmenění"));
    c.SetFontEscapement(0);

    c.SetBrushColor(QColor(0xFF, 0xFF, 0x00));
    c.FillRect(QRect(1500, 100, 900, 400));
    c.SetFontSize(12);
    c.SetFontBold(true);
    c.TextOut(1550, 150, QStringLiteral("Oddělení 12"));  // on the fill colour
    c.SetBrushColor(Qt::white);
    c.TextOut(1550, 300, QStringLiteral("na bílé"));  // on white

    c.SetPenWidth(3);
    c.Line(100, 1300, 3000, 1300);
    c.SetPenWidth(1);
    c.Line(200, 1400, 200, 2000);
    c.SetPenStyle(TPenStyle::Dot);
    c.Line(300, 1500, 3000, 1500);
    c.SetPenStyle(TPenStyle::Solid);
}

struct Page {
    QImage image;
    QPoint origin;  // where the canvas's (0, 0) lies on the image

    QRgb At(int x, int y) const { return image.pixel(x + origin.x(), y + origin.y()); }
    // Black or dark grey (the glyphs and rules; their smoothed edges too),
    // not a colour.
    bool Ink(int x, int y) const
    {
        const QRgb p = At(x, y);
        const int hi = std::max({qRed(p), qGreen(p), qBlue(p)});
        const int lo = std::min({qRed(p), qGreen(p), qBlue(p)});
        return hi < 170 && hi - lo < 40;
    }
    bool Yellow(int x, int y) const
    {
        const QRgb p = At(x, y);
        return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80;
    }
    QRect Canvas() const { return QRect(-origin, image.size()); }
    // The smallest rectangle holding the ink inside r (empty without).
    QRect InkBox(const QRect& r) const
    {
        QRect box;
        const QRect in = r & Canvas();
        for (int y = in.top(); y <= in.bottom(); ++y)
            for (int x = in.left(); x <= in.right(); ++x)
                if (Ink(x, y)) box |= QRect(x, y, 1, 1);
        return box;
    }
};

QRect Grown(const QRect& r, int by) { return r.adjusted(-by, -by, by, by); }

}  // namespace

// The page drawn through the printer into a PDF, rendered by an independent
// reader at the job's resolution, has its ink where the recording of the
// same drawing says: every text inside its measured cell and reaching its
// ends, the rules where they were drawn, the dotted one dotted, the fill
// behind the text drawn on it and not behind the one drawn on white.
TEST(Printer, RenderedPageMatchesTheRecording)
{
    SKIP_WITHOUT_POPPLER();
    TRecordingCanvas recording(kDpi);
    DrawMeasuredPage(recording);

    QTemporaryDir dir;
    TPrinter printer;
    printer.Orientation = TPrinterOrientation::Landscape;
    printer.FileName = dir.filePath(QStringLiteral("page.pdf"));
    printer.BeginDoc();
    ASSERT_EQ(printer.PixelsPerInch(), kDpi);
    DrawMeasuredPage(printer.Canvas());
    printer.EndDoc();

    Page page;
    page.image = PdfPageImage(printer.FileName, 1, kDpi, dir.filePath(QStringLiteral("page")))
                     .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.image.isNull());
    // The printable area begins 12 points (50 units) in from the paper's edge.
    page.origin = QPoint(50, 50);
    EXPECT_NEAR(page.image.width(), printer.PageWidth() + 100, 2);
    EXPECT_NEAR(page.image.height(), printer.PageHeight() + 100, 2);

    // Where ink may be: the recorded texts' cells and rules, a little grown.
    std::vector<QRect> allowed;
    for (const TCanvasOp& op : recording.Ops()) {
        if (op.kind == TCanvasOp::Text) allowed.push_back(Grown(TextCellOf(op), kTol));
        if (op.kind == TCanvasOp::Polyline)
            for (size_t i = 1; i < op.points.size(); ++i)
                allowed.push_back(
                    Grown(QRect(op.points[i - 1], op.points[i]).normalized(), op.state.penWidth / 2 + kTol));
    }
    ASSERT_EQ(allowed.size(), 12u);
    int stray = 0;
    QPoint firstStray;
    const QRect canvas = page.Canvas();
    for (int y = canvas.top(); y <= canvas.bottom(); ++y)
        for (int x = canvas.left(); x <= canvas.right(); ++x) {
            if (!page.Ink(x, y)) continue;
            if (std::any_of(allowed.begin(), allowed.end(), [&](const QRect& r) { return r.contains(x, y); }))
                continue;
            if (stray++ == 0) firstStray = QPoint(x, y);
        }
    EXPECT_EQ(stray, 0) << "ink outside every recorded call, first at " << firstStray.x() << ","
                        << firstStray.y();

    // Each text's ink runs from one end of its cell to the other and
    // covers the middle of its line.
    for (const TCanvasOp& op : recording.Ops()) {
        if (op.kind != TCanvasOp::Text) continue;
        SCOPED_TRACE(op.text.toStdString());
        const QRect cell = TextCellOf(op);
        const QRect ink = page.InkBox(Grown(cell, kTol));
        ASSERT_FALSE(ink.isEmpty());
        const bool turned = op.state.escapement != 0;
        const int slack = std::max(kTol, op.height / 5);
        const int runFrom = turned ? ink.top() : ink.left();
        const int runTo = turned ? ink.bottom() : ink.right();
        EXPECT_LE(runFrom, (turned ? cell.top() : cell.left()) + slack);
        EXPECT_GE(runTo, (turned ? cell.bottom() : cell.right()) - slack);
        const int across = turned ? cell.center().x() : cell.center().y();
        EXPECT_LE(turned ? ink.left() : ink.top(), across);
        EXPECT_GE(turned ? ink.right() : ink.bottom(), across);
    }

    // The strong rule is about three units thick, the thin one about one,
    // the dotted one is dots and gaps of about three units.
    const auto inkRows = [&](int x, int y) {
        int n = 0;
        for (int dy = -kTol - 2; dy <= kTol + 2; ++dy) n += page.Ink(x, y + dy);
        return n;
    };
    EXPECT_GE(inkRows(1000, 1300), 3);
    EXPECT_LE(inkRows(1000, 1300), 5);
    int thinInk = 0;
    for (int y = 1420; y < 1980; ++y) thinInk += page.Ink(199, y) || page.Ink(200, y) || page.Ink(201, y);
    EXPECT_EQ(thinInk, 560);
    int dotted = 0;
    int runs = 0;
    bool before = false;
    for (int x = 320; x < 2980; ++x) {
        const bool ink = page.Ink(x, 1499) || page.Ink(x, 1500) || page.Ink(x, 1501);
        dotted += ink;
        runs += ink && !before;
        before = ink;
    }
    EXPECT_GT(dotted, 2660 * 3 / 10);
    EXPECT_LT(dotted, 2660 * 7 / 10);
    // A dot and a gap every six units.
    EXPECT_GT(runs, 2660 / 6 * 8 / 10);
    EXPECT_LT(runs, 2660 / 6 * 12 / 10);

    // The fill, the text on the fill colour and the one on white.
    EXPECT_TRUE(page.Yellow(2300, 450));
    const auto yellowIn = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += page.Yellow(x, y);
        return n;
    };
    const std::vector<TCanvasOp>& ops = recording.Ops();
    const auto textOp = [&](const QString& text) {
        return *std::find_if(ops.begin(), ops.end(), [&](const TCanvasOp& op) { return op.text == text; });
    };
    const QRect onFill = TextCellOf(textOp(QStringLiteral("Oddělení 12"))).adjusted(1, 1, -1, -1);
    const QRect onWhite = TextCellOf(textOp(QStringLiteral("na bílé"))).adjusted(1, 1, -1, -1);
    EXPECT_GT(yellowIn(onFill), onFill.width() * onFill.height() / 2);
    EXPECT_EQ(yellowIn(onWhite), 0);
}
