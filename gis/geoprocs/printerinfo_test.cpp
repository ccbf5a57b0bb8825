// The printable size of the printer's page: read from a job that leaves no
// file and no trace on the printer, so that the next print goes where it
// was meant to go (checked with poppler's pdfinfo).
#include "gis/geoprocs/printerinfo.h"

#include "core/values/values.h"
#include "gis/geometry/coordinate.h"
#include "gis/geoprocs/geoprocs_test.h"
#include "gis/render/devices/printdevice.h"
#include "gui/canvas/printer.h"
#include "platform/paths/rootpaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A4 less the PDF job's margins of 12 points on every side, in metres.
constexpr double kA4Width = (0.210 - 2 * 12 / 72.0 * 0.0254);
constexpr double kA4Height = (0.297 - 2 * 12 / 72.0 * 0.0254);
// One device unit of the 300 dpi page.
constexpr double kUnit = 0.0254 / 300;

class PrinterProcedure : public GeoProcedureTest {
protected:
    void SetUp() override
    {
        GeoProcedureTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        m_root = GetRootDirectory();
        SetRootDirectory(dir.path());
        TPrinter& printer = GetGlobalPrinter();
        m_fileName = printer.FileName;
        m_orientation = printer.Orientation;
        printer.PaperSize = QPageSize(QPageSize::A4);
    }
    void TearDown() override
    {
        TPrinter& printer = GetGlobalPrinter();
        printer.Abort();
        printer.FileName = m_fileName;
        printer.Orientation = m_orientation;
        SetRootDirectory(m_root);
        GeoProcedureTest::TearDown();
    }
    // The call's Output as a coordinate, owned by the object model.
    T2DCoordinate* size(TElement* given = nullptr)
    {
        std::unique_ptr<TTool> tool
            = call("TPrinterInfo", nullptr, given ? QStringList {ElementHandleText(given)} : QStringList {});
        auto* c = dynamic_cast<T2DCoordinate*>(tool->Output());
        if (c && c->NoOwners()) world->ObjectModel()->AddElement(c);
        return c;
    }

    QTemporaryDir dir;

private:
    QString m_root, m_fileName;
    TPrinterOrientation m_orientation = TPrinterOrientation::Portrait;
};

TEST_F(PrinterProcedure, ThePrintableSizeOfThePage)
{
    const struct {
        TPrinterOrientation orientation;
        double width, height;
    } cases[] = {
        {TPrinterOrientation::Portrait, kA4Width, kA4Height},
        {TPrinterOrientation::Landscape, kA4Height, kA4Width},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        GetGlobalPrinter().Orientation = c.orientation;
        T2DCoordinate* made = size();
        ASSERT_NE(made, nullptr);
        EXPECT_NEAR(made->GetX(), c.width, 2 * kUnit);
        EXPECT_NEAR(made->GetY(), c.height, 2 * kUnit);
        // A coordinate given as the argument is filled.
        auto* given = new T2DCoordinate(1, 2);
        world->ObjectModel()->AddElement(given);
        EXPECT_EQ(size(given), given);
        EXPECT_DOUBLE_EQ(given->GetX(), made->GetX());
        EXPECT_DOUBLE_EQ(given->GetY(), made->GetY());
    }
    // Anything else given stays as it was.
    auto* text = TStringElement::CreateAll(QStringLiteral("s"), QStringLiteral("keep"));
    world->ObjectModel()->AddElement(text);
    std::unique_ptr<TTool> tool = call("TPrinterInfo", nullptr, {ElementHandleText(text)});
    EXPECT_EQ(tool->Output(), text);
    EXPECT_EQ(text->GetPropertyStringByName(QStringLiteral("Value")), QStringLiteral("keep"));
}

// The procedure's job into "0.prn" is dropped: no file stays, and the
// printer's target is the one set before, so that a print after it goes
// there and not into "0.prn".
TEST_F(PrinterProcedure, ThePrintAfterItGoesWhereItWasMeantTo)
{
    TPrinter& printer = GetGlobalPrinter();
    const QString meant = dir.filePath(QStringLiteral("meant.pdf"));
    printer.FileName = meant;
    ASSERT_NE(size(), nullptr);
    EXPECT_EQ(printer.FileName, meant);
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    {
        TPrintDevice device(QStringLiteral("after"));
        device.SetPen(QPen(Qt::black));
        device.LineToDevice(100, 100);
    }
    EXPECT_TRUE(QFile::exists(meant));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("0.prn"))));
    const QString pdfinfo = QStringLiteral(DX_PDFINFO);
    if (pdfinfo.isEmpty() || !QFile::exists(pdfinfo)) GTEST_SKIP() << "pdfinfo (poppler-utils) not installed";
    QProcess p;
    p.start(pdfinfo, {meant});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString info = QString::fromLatin1(p.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           after"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("pts (A4)"))) << info.toStdString();
}

TEST_F(PrinterProcedure, ARunningJobIsLeftAlone)
{
    TPrinter& printer = GetGlobalPrinter();
    const QString running = dir.filePath(QStringLiteral("running.pdf"));
    printer.FileName = running;
    auto device = std::make_unique<TPrintDevice>(QStringLiteral("running"));
    ASSERT_TRUE(printer.Printing());
    auto* given = new T2DCoordinate(5, 6);
    world->ObjectModel()->AddElement(given);
    EXPECT_EQ(size(given), given);
    EXPECT_EQ(given->GetX(), 5);
    EXPECT_EQ(given->GetY(), 6);
    EXPECT_TRUE(printer.Printing());
    EXPECT_EQ(printer.FileName, running);
    device.reset();
    EXPECT_TRUE(QFile::exists(running));
}

}  // namespace
