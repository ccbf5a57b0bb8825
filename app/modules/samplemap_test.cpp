// The generated sample map printed at 1:5000 on an A4 and an A1 page into
// PDF: the map built by its kavra script (samplemap.py model, run by the
// test's fixture), drawn by the universal renderer in two passes through
// the strip device onto the print device of the program's one printer, so
// that the page is never held whole. The file is read back with poppler's
// tools: one page of the paper's size, and the fill of each stand group at
// a point of it away from its edges and its label.
#include "app/modules/modules.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/page.h"
#include "gis/geometry/wcsworld.h"
#include "gis/render/devices/printdevice.h"
#include "gis/render/devices/tiledevice.h"
#include "gis/render/interpretscript.h"
#include "gis/render/layers/areainterprets.h"
#include "gis/render/layers/orvikinterprets.h"
#include "gis/render/universal.h"
#include "gui/canvas/pdftools_test.h"
#include "gui/canvas/printer.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/commandline.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

namespace {

// Denominator of the map scale. The drawing and the lookup of the check points both use it, so the
// two can't drift apart.
constexpr double kScale = 5000;

// A point in map metres and the fill colour expected there.
struct CheckPoint {
    double x, y;
    QColor colour;
};

// One paper to print on: widthPt and heightPt are its upright size in points (1/72 inch), and
// minStrips is the least number of strips the page must be split into.
struct Paper {
    const char* name;
    QPageSize::PageSizeId id;
    double widthPt, heightPt;
    int minStrips;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Paper;
// without it a failing case would show the struct as raw bytes.
void PrintTo(const Paper& paper, std::ostream* os) { *os << paper.name; }

class SampleMapPrint : public ::testing::TestWithParam<Paper> { };

// The map's centre and the points to check, as samplemap.py wrote them.
bool ReadChecks(double& cx, double& cy, std::vector<CheckPoint>& points)
{
    // The first line holds "cx cy", each further one "x y red green blue". One line with another
    // number of fields fails the whole read, and points may then be partly filled.
    QFile f(QStringLiteral(DX_SAMPLEMAP_DIR "/checks.txt"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty()) return false;
    const QStringList centre = lines[0].split(u' ');
    if (centre.size() != 2) return false;
    cx = centre[0].toDouble();
    cy = centre[1].toDouble();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList v = lines[i].split(u' ');
        if (v.size() != 5) return false;
        points.push_back(
            {v[0].toDouble(), v[1].toDouble(), QColor(v[2].toInt(), v[3].toInt(), v[4].toInt())});
    }
    return true;
}

// "1683.78 x 2383.94 pts (A1)" as the two sizes in points.
bool PageSize(const QString& text, double& w, double& h)
{
    // The pattern is anchored only at the start, so the paper's name after "pts" may vary or be
    // missing. On no match w and h stay as they were.
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts")).match(text);
    if (!m.hasMatch()) return false;
    w = m.captured(1).toDouble();
    h = m.captured(2).toDouble();
    return true;
}

TEST_P(SampleMapPrint, OnePageOfThePaperWithEveryStandGroupInItsColour)
{
    SKIP_WITHOUT_POPPLER();
    const Paper paper = GetParam();
    double cx = 0, cy = 0;
    std::vector<CheckPoint> points;
    ASSERT_TRUE(ReadChecks(cx, cy, points)) << "run samplemap.py model first (the test's fixture)";

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    QString root = QStringLiteral(DX_SAMPLEMAP_DATA);
    SetRootDirectory(IncludeBackslash(root));
    RegisterProgramModules();
    auto* mainTool = new TMainTool();
    mainTool->MayQuit = false;
    TWCSWorld* world = mainTool->CreateWorld();
    auto* interpreter = new TCommandLine();
    interpreter->SetByDDE(true);
    world->WorkPlace()->AddElement(interpreter);
    interpreter->SetFileName(QStringLiteral(DX_SAMPLEMAP_DIR "/model.oil"));
    interpreter->DoIt();
    ProcessPendingMessages();
    // These failures don't stop the test, so every error of the script is listed before a missing
    // M ends it.
    for (const QString& line : interpreter->ResultLines())
        EXPECT_FALSE(line.startsWith(QLatin1String("ERROR "))) << line.toStdString();
    auto* var = dynamic_cast<TElementVar*>(interpreter->Vars()->FindElementName(QStringLiteral("M")));
    ASSERT_NE(var, nullptr);
    TElement* map = var->GetAsElement();
    ASSERT_NE(map, nullptr);

    canvastest::ResetGlobalPrinter();
    // Holds the PDF and the page image, and removes them when the test ends, so it must outlive
    // all the checks below.
    QTemporaryDir dir;
    TPrinter& printer = GetGlobalPrinter();
    printer.FileName = dir.filePath(QStringLiteral("mapa.pdf"));
    printer.PaperSize = QPageSize(paper.id);
    int strips = 0;
    qint64 stripBytes = 0;
    {
        // This block must close before the PDF is read. The device, declared after the window, is
        // destroyed first; only the two strip figures are kept for the checks.
        auto window = std::make_unique<TOwnerEntity>();
        auto* universal = new TUniversalInterpret();
        window->AddElement(universal);
        auto* script = new TInterpretScript();
        auto* areas = new Tgis_PorostniSkupinaInterpret();
        areas->SetDrawBorder(true);
        areas->SetBorderColor(0xFFFFFF);
        // Areas go into pass 0, and lines, crosses and texts into pass 1, so that no fill covers
        // them.
        script->SetPassesCount(2);
        script->SetPass(0);
        script->CreateAndAddClass(&TAreaCollection::StaticClass(), areas);
        script->SetPass(1);
        auto* lines = new TInterpretOrvLinii();
        script->CreateAndAddClass(&TPolyLineCollection::StaticClass(), lines);
        // The same interpret object serves both line classes.
        script->CreateAndAddClass(&TOrvikLineElement::StaticClass(), lines);
        auto* crosses = new TInterpretOrvBodu();
        script->CreateAndAddClass(&TPointCollection::StaticClass(), crosses);
        auto* texts = new TInterpretOrvTextu();
        script->CreateAndAddClass(&TTextCollection::StaticClass(), texts);
        universal->SetScript(script);
        universal->SetInput(map);

        TPrintDevice device(QStringLiteral("Porostní mapa"));
        ASSERT_NE(device.Canvas(), nullptr);
        device.Projection()->SetVirtualScale(kScale);
        // Puts the map's centre in the middle of the page; the pixel positions computed below rely
        // on it.
        device.Projection()->ChangeProjection({cx, cy}, kScale, device.Page());
        auto* tiles = new TTileDevice();
        universal->SetTileDevice(tiles);
        universal->SetTile(true);
        universal->Reset(&device);
        universal->DoIt();
        universal->Close();
        strips = tiles->TilesCount();
        // The strip height is rounded up: 100 rows in 8 strips give (100 + 7) / 8 = 13. A pixel
        // counts as 3 bytes, and the product is taken in 64 bits so that a large page can't
        // overflow it.
        stripBytes = qint64(device.Page()->Width()) * ((device.Page()->Height() + strips - 1) / strips) * 3;
    }
    EXPECT_GE(strips, paper.minStrips) << "the page drawn strip by strip";
    EXPECT_LE(stripBytes, 20000000) << "each strip within the default budget";
    EXPECT_FALSE(printer.Printing());
    delete world;

    EXPECT_EQ(canvastest::PdfInfoField(printer.FileName, QStringLiteral("Pages")), QStringLiteral("1"));
    double w = 0, h = 0;
    ASSERT_TRUE(PageSize(canvastest::PdfInfoField(printer.FileName, QStringLiteral("Page size")), w, h));
    EXPECT_NEAR(w, paper.widthPt, 1);
    EXPECT_NEAR(h, paper.heightPt, 1);

    // At 50 dpi a pixel is 2.5 m of the map: the points lie 10 m inside.
    const int dpi = 50;
    const QImage page = canvastest::PdfPageImage(printer.FileName, 1, dpi, dir.filePath(QStringLiteral("p")));
    ASSERT_FALSE(page.isNull());
    ASSERT_NEAR(page.width(), paper.widthPt / 72 * dpi, 1);
    // Map metres to paper metres, to inches, to pixels: 1 / 5000 / 0.0254 * 50 is about 0.394, so
    // 10 m make nearly 4 pixels.
    const double pixelsPerMetre = 1 / kScale / 0.0254 * dpi;
    int onPage = 0, matching = 0;
    for (const CheckPoint& p : points) {
        // Offsets run from the page's middle. On a page 413 pixels wide, a point 100 m east of the
        // centre falls at 206.5 + 39.4, rounded to 246.
        const int x = int(std::lround(page.width() / 2.0 + (p.x - cx) * pixelsPerMetre));
        // The sign is turned because map y grows upwards and image rows grow downwards.
        const int y = int(std::lround(page.height() / 2.0 - (p.y - cy) * pixelsPerMetre));
        // The printable area keeps 12 points from the paper's edge.
        const int margin = int(std::ceil(12.0 / 72 * dpi)) + 1;
        // The margin is 12 / 72 * 50 = 8.3, rounded up to 9, plus one pixel for rounding. Points
        // beyond it are skipped, not failed, as a small paper shows only part of the map.
        if (x < margin || y < margin || x >= page.width() - margin || y >= page.height() - margin) continue;
        ++onPage;
        const QColor c = page.pixelColor(x, y);
        // Each channel may differ by up to 4 levels, so 200 accepts 196 to 204. A mismatch is
        // reported with its place and the loop goes on.
        if (std::abs(c.red() - p.colour.red()) <= 4 && std::abs(c.green() - p.colour.green()) <= 4
            && std::abs(c.blue() - p.colour.blue()) <= 4)
            ++matching;
        else
            ADD_FAILURE() << "at " << x << "," << y << " " << c.name().toStdString() << ", the stand group "
                          << p.colour.name().toStdString();
    }
    // Keeps the test from passing with hardly any point compared, since those off the page are
    // skipped.
    EXPECT_GE(onPage, 40) << "stand groups on the page";
    EXPECT_EQ(matching, onPage);
}

// Each paper runs as a test of its own, with the name as its suffix; GoogleTest allows only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Papers, SampleMapPrint,
    ::testing::Values(
        Paper {"A4", QPageSize::A4, 595.28, 841.89, 2}, Paper {"A1", QPageSize::A1, 1683.78, 2383.94, 8}),
    [](const ::testing::TestParamInfo<Paper>& info) { return std::string(info.param.name); });

}  // namespace
