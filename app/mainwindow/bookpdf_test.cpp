// The management book of a stand of the sample unit as a reader of the PDF
// file sees it: the texts of its header, blocks and table on the pages, the
// pages the drawing fed, the same bytes for the same print, and the ink of
// the first page where the recording of the same drawing put its texts.
#include "app/mainwindow/mainwindow_fixture_test.h"
#include "app/mainwindow/mainwindow_print.h"

#include "gui/canvas/canvas.h"
#include "gui/canvas/pdftools_test.h"
#include "gui/canvas/printer.h"
#include "gui/print/hospkniha.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class BookPdfTest : public WindowTest {
protected:
    void TearDown() override
    {
        canvastest::ResetGlobalPrinter();
        WindowTest::TearDown();
    }
    QString PrintStand(const char* name)
    {
        const QString pdf = Path(QString::fromUtf8(name));
        GetGlobalPrinter().FileName = pdf;
        m_window->ButTisk->click();
        GetGlobalPrinter().FileName.clear();
        return pdf;
    }
};

}  // namespace

TEST_F(BookPdfTest, PrintedBookReadsAsTheStandAndRepeatsByteForByte)
{
    SKIP_WITHOUT_POPPLER();
    ConnectSample();
    TPorost* stand = m_window->LesniCelek->LHC()->PorostkdyzJe();
    ASSERT_NE(stand, nullptr);

    const QString first = PrintStand("first.pdf");
    const QString second = PrintStand("second.pdf");
    const QByteArray bytes = Bytes(first);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, Bytes(second)) << "the same stand printed twice differs";

    // The same print on a recording canvas of the printer's resolution.
    TPrinter& printer = GetGlobalPrinter();
    printer.Orientation = TPrinterOrientation::Landscape;
    TRecordingCanvas rec(printer.PixelsPerInch());
    THKTarget target;
    target.canvas = &rec;
    target.printer = true;
    target.width = SirkaTistenehoListuKnihy(printer.PageWidth());
    target.height = printer.PageHeight();
    int y = 0;
    PrintHospKniha(stand, m_window->LesniCelek, QString(), target, m_window->EdFontTisku->text(), y);
    printer.Orientation = TPrinterOrientation::Portrait;

    const auto feeds = std::count_if(rec.Ops().begin(), rec.Ops().end(),
        [](const TCanvasOp& op) { return op.kind == TCanvasOp::NewPage; });
    const int pages = canvastest::PdfInfoField(first, QStringLiteral("Pages")).toInt();
    EXPECT_EQ(pages, feeds + 1);

    const QString text = canvastest::PdfText(first, 1, pages);
    for (const char* label : {"Oddělení:", "Díl.:", "Por. :", "Strana:", "LHC:", "Por.skupina:", "Dřevina",
             "Zásoba v m3 b.k.", "Por.sk.celkem:", "OrvikPro 13"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
    // Every stand group's mark and every species of the stand.
    for (const QString& t : rec.Texts()) {
        const QString word = t.trimmed();
        if (word.isEmpty() || word.contains(QLatin1Char(' '))) continue;
        EXPECT_TRUE(text.contains(word)) << "drawn but not in the PDF: " << word.toStdString();
    }
}

TEST_F(BookPdfTest, FirstPageInkLiesWhereTheRecordingDrewItsTexts)
{
    SKIP_WITHOUT_POPPLER();
    ConnectSample();
    TPorost* stand = m_window->LesniCelek->LHC()->PorostkdyzJe();
    ASSERT_NE(stand, nullptr);
    const QString pdf = PrintStand("page.pdf");

    TPrinter& printer = GetGlobalPrinter();
    printer.Orientation = TPrinterOrientation::Landscape;
    const int dpi = printer.PixelsPerInch();
    TRecordingCanvas rec(dpi);
    THKTarget target;
    target.canvas = &rec;
    target.printer = true;
    target.width = SirkaTistenehoListuKnihy(printer.PageWidth());
    target.height = printer.PageHeight();
    const int pageW = printer.PageWidth(), pageH = printer.PageHeight();
    int y = 0;
    PrintHospKniha(stand, m_window->LesniCelek, QString(), target, m_window->EdFontTisku->text(), y);
    printer.Orientation = TPrinterOrientation::Portrait;

    const QImage image = canvastest::PdfPageImage(pdf, 1, dpi, Path(QStringLiteral("page1")));
    ASSERT_FALSE(image.isNull());
    // The printable area is centred on the sheet by its equal margins.
    const QPoint origin((image.width() - pageW) / 2, (image.height() - pageH) / 2);
    auto ink = [&](int x, int yy) {
        const QPoint p = QPoint(x, yy) + origin;
        if (!image.rect().contains(p)) return false;
        const QRgb c = image.pixel(p);
        return std::max({qRed(c), qGreen(c), qBlue(c)}) < 170;
    };
    int checked = 0;
    for (const TCanvasOp& op : rec.Ops()) {
        if (op.kind == TCanvasOp::NewPage) break;
        if (op.kind != TCanvasOp::Text || op.text.trimmed().isEmpty()) continue;
        const QRect cell = TextCellOf(op).adjusted(-3, -3, 3, 3);
        bool found = false;
        for (int yy = cell.top(); yy <= cell.bottom() && !found; ++yy)
            for (int x = cell.left(); x <= cell.right() && !found; ++x) found = ink(x, yy);
        EXPECT_TRUE(found) << "no ink where \"" << op.text.toStdString() << "\" was drawn at " << op.at.x()
                           << "," << op.at.y();
        ++checked;
    }
    EXPECT_GT(checked, 30);
}
