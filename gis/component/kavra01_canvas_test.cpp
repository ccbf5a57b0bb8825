// The embedded map component drawing onto canvases of its host, on the
// offscreen platform over a copy of the build's data root with the sample
// unit's project: the map as the screen shows it, at a scale or fitted, the
// rectangle such a drawing covers, the target rectangle and resolution, one
// symbol and the legend by scripts of the test's own, the map image saved
// to BMP and JPEG (read back by Qt and by ImageMagick's identify), and what
// it answers when it cannot do what is asked.
#include "core/model/messages.h"
#include "core/model/modules.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/registration.h"
#include "core/tools/tool.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/component/kavra01.h"
#include "gis/component/kavra01_canvas.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/index/registration.h"
#include "gis/mapmodel/registration.h"
#include "gis/maptools/linktool.h"
#include "gis/maptools/registration.h"
#include "gis/projects/engineprojects.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpretscript.h"
#include "gis/render/registration.h"
#include "gis/render/universal.h"
#include "gis/tools/registration.h"
#include "gis/topology/registration.h"
#include "gis/units/registration.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace {

const QString kProject = QStringLiteral("LHP_601000_2021");
// The colours of the test's map: stand groups red on a white page.
constexpr qint32 kRed = 0x0000FF;
constexpr qint32 kWhite = 0xFFFFFF;
const QRgb kRedRgb = qRgb(255, 0, 0);
const QRgb kWhiteRgb = qRgb(255, 255, 255);
const QRgb kBlueRgb = qRgb(0, 0, 255);

const TKavraModule kModules[] = {
    {"core", RegisterCoreClasses},
    {"core.stream", RegisterStreamClasses},
    {"script.line", RegisterScriptLineClasses},
    {"gis.geometry", RegisterGeometryClasses},
    {"gis.index", RegisterIndexClasses},
    {"gis.topology", RegisterTopologyClasses},
    {"gis.engine", RegisterEngineClasses},
    {"gis.exchange", RegisterExchangeClasses},
    {"gis.units", RegisterUnitClasses},
    {"gis.mapmodel", RegisterMapModelClasses},
    {"gis.render", RegisterRenderClasses},
    {"gis.app", RegisterMainToolClasses},
    {"gis.projects", RegisterProjectClasses},
    {"gis.tools", RegisterToolClasses},
    {"gis.maptools", RegisterMapToolClasses},
};

// The parts of an area: a multi-area's, or the area itself.
std::vector<TAreaElement*> PartsOf(TGeometryElement* object)
{
    std::vector<TAreaElement*> parts;
    auto* area = object ? dynamic_cast<TAreaElement*>(object->GetGeometry()) : nullptr;
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(area)) {
        for (int i = 0; i < multi->Count(); ++i)
            if (TAreaElement* part = multi->GetAreaElement(i)) parts.push_back(part);
    } else if (area) {
        parts.push_back(area);
    }
    return parts;
}

// Fills the stand group (a map object of an area) it is given in red,
// without an outline, through the device it draws on.
class RedStandGroups : public TInterpret {
public:
    void DoIt() override
    {
        TDevice* device = Device();
        if (!device) return;
        device->SetBrush(QBrush(ColorToQColor(kRed)));
        device->SetPen(QPen(Qt::NoPen));
        for (TAreaElement* part : PartsOf(dynamic_cast<TGeometryElement*>(Input())))
            device->PolyPolygon(part);
        if (auto once = std::exchange(onDraw, nullptr)) once();
    }
    // Runs once, after the next stand group drawn.
    std::function<void()> onDraw;
};

bool CopyTree(const QString& from, const QString& to)
{
    QDir source(QFileInfo(from).absoluteFilePath());
    if (!source.exists()) return false;
    QDir().mkpath(to);
    QDirIterator it(
        source.absolutePath(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + u'/' + source.relativeFilePath(path);
        if (QFileInfo(path).isDir())
            QDir().mkpath(target);
        else if (!QFile::copy(path, target))
            return false;
    }
    return true;
}

void WriteText(const QString& file, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(text), text.size());
}

TElement* ModelElement(const QString& name)
{
    return World() ? World()->ObjectModel()->FindElementName(name) : nullptr;
}

QImage Canvas(int w, int h, QRgb fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

int CountOf(const QImage& image, QRgb colour, QRect within = QRect())
{
    const QRect r = within.isNull() ? image.rect() : within;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

// The share of pixels in which two pictures of one size differ.
double DifferentShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if ((x.pixel(col, row) & 0xFFFFFF) != (y.pixel(col, row) & 0xFFFFFF)) ++n;
    return double(n) / (x.width() * x.height());
}

// What identify (ImageMagick) says of a file in the format given.
QString Identify(const QString& format, const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("identify"), {QStringLiteral("-format"), format, file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("identify failed");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class Kavra01CanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterKavraModules(kModules);
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + u'/';
        const QString data = QStringLiteral(DX_COMPONENT_DATA);
        ASSERT_TRUE(QFileInfo::exists(data + "/PROJEKTY/" + kProject + ".opr"))
            << "build the target sample_project first";
        ASSERT_TRUE(CopyTree(QStringLiteral(DX_COMPONENT_SCRIPTS), root + "Skripty"));
        ASSERT_TRUE(CopyTree(data + "/STORE", root + "STORE"));
        QDir().mkpath(root + "PROJEKTY");
        for (const QString& ext : {QStringLiteral(".opr"), QStringLiteral(".kvr")})
            ASSERT_TRUE(
                QFile::copy(data + "/PROJEKTY/" + kProject + ext, root + "PROJEKTY/" + kProject + ext));
        WriteText(root + "Kavra01.ini", "[Options]\r\n");
        savedRoot = GetRootDirectory();
        ui.setEcho(false);
    }
    void TearDown() override
    {
        component.reset();
        ProcessPendingMessages();
        delete World();
        SetRootDirectory(savedRoot);
        ResetEngineServiceDirectory();
        TMainTool::No_BDE = false;
    }
    TKavra01* NewComponent()
    {
        component = std::make_unique<TKavra01>();
        component->SetDirectory_Root(root);
        component->SetDirectory_Script(QStringLiteral("Skripty"));
        component->SetDirectory_Store(QStringLiteral("STORE"));
        component->SetDirectory_Project(QStringLiteral("PROJEKTY"));
        component->SetNoProtocol(true);
        return component.get();
    }
    TGraphicLinkTool* Link()
    {
        return component ? dynamic_cast<TGraphicLinkTool*>(component->Tool()) : nullptr;
    }
    TDevice* Screen()
    {
        TGraphicLinkTool* link = Link();
        return link && link->Interpret() ? link->Interpret()->Device() : nullptr;
    }
    const QImage* ScreenBitmap()
    {
        TGraphicLinkTool* link = Link();
        return link && link->GFrame() ? link->GFrame()->ImageBitmap() : nullptr;
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            ProcessPendingMessages();
            DrainEngineMessages();
        }
    }
    // The component active and shown, the sample unit's project open and
    // the link tool drawing its stand groups (the layer "Porosty") red on
    // white, the view on the whole layer.
    TKavra01* ShowingTheUnit()
    {
        TKavra01* k = NewComponent();
        k->resize(400, 300);
        k->show();
        k->SetActive(true);
        EXPECT_TRUE(k->Active());
        k->LHC = 601000;
        k->SetROK(2021);
        k->CHeckTheForest();
        Settle();
        TEntity* layers = k->Layers();
        groups = layers ? dynamic_cast<TRectEntity*>(layers->FindElementName(QStringLiteral("Porosty")))
                        : nullptr;
        TGraphicLinkTool* link = Link();
        EXPECT_NE(groups, nullptr);
        EXPECT_NE(link, nullptr);
        if (!groups || !link) return k;
        EXPECT_GT(groups->Count(), 10);
        auto* script = new TInterpretScript();
        script->SetPassesCount(1);
        script->SetPass(0);
        script->SetNewClassName(QStringLiteral("TPropertyGeometryElement"));
        red = new RedStandGroups();
        script->SetActualInterpret(red);
        link->SetInterpretScript(script);
        link->SetPageColor(kWhite);
        link->SetInput(groups);
        link->SetViewAll(true);
        link->PostMsg(tm_ReView, link, nullptr, false);
        Settle();
        return k;
    }
    // The stand group under the point; none where there is none.
    TGeometryElement* GroupAt(TDoubleCoord p)
    {
        for (int i = 0; groups && i < groups->Count(); ++i) {
            auto* object = dynamic_cast<TGeometryElement*>(groups->Get(i));
            if (!object) continue;
            const TDoubleRect r = object->DoubleRect();
            if (p.X < r.MinX || p.X > r.MaxX || p.Y < r.MinY || p.Y > r.MaxY) continue;
            for (TAreaElement* part : PartsOf(object))
                if (part->XYIsInside(p.X, p.Y)) return object;
        }
        return nullptr;
    }

    TRectEntity* groups = nullptr;
    RedStandGroups* red = nullptr;
    QTemporaryDir dir;
    QString root, savedRoot;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TKavra01> component;
};

// The map drawn onto a canvas as large as the screen's image, fitted to
// the view: the scale of the screen comes back and the picture is the
// screen's; stand groups are red where the model has them and the page
// white where it has none; the screen keeps its device and its picture.
TEST_F(Kavra01CanvasTest, TheViewDrawnOntoACanvasIsThePictureOfTheScreen)
{
    TKavra01* k = ShowingTheUnit();
    // The map fills its rectangle; a step out leaves the page around it.
    k->ZoomOut();
    Settle();
    const QImage* bitmap = ScreenBitmap();
    TDevice* screen = Screen();
    ASSERT_TRUE(bitmap && screen);
    ASSERT_FALSE(bitmap->isNull());
    const QImage before = bitmap->copy();
    ASSERT_GT(CountOf(before, kRedRgb), before.width() * before.height() / 20) << "the screen shows no map";
    const double screenScale = screen->Projection()->Scale();

    QImage image = Canvas(bitmap->width(), bitmap->height(), kBlueRgb);
    double scale = 0;
    {
        QPainter painter(&image);
        k->PrintToCanvas(&painter, scale, QRect(), 0, false);
        EXPECT_FALSE(painter.hasClipping());
    }
    EXPECT_EQ(k->Error, 0);
    EXPECT_NEAR(scale, screenScale, screenScale * 1e-9);
    EXPECT_EQ(CountOf(image, kBlueRgb), 0) << "the page is cleared to the screen's page colour";
    EXPECT_LT(DifferentShare(image, before), 0.002);
    EXPECT_EQ(Screen(), screen);
    EXPECT_EQ(DifferentShare(*ScreenBitmap(), before), 0);

    // Where the model has a stand group well inside, the canvas is red;
    // where it has none around, white.
    TPageProjection* view = screen->Projection();
    int inside = 0, outside = 0;
    for (int y = 8; y < image.height() - 8; y += 23) {
        for (int x = 8; x < image.width() - 8; x += 23) {
            TGeometryElement* here = GroupAt(view->GetModelPoint(x, y));
            bool same = true;
            for (QPoint d : {QPoint(-3, 0), QPoint(3, 0), QPoint(0, -3), QPoint(0, 3)})
                same = same && GroupAt(view->GetModelPoint(x + d.x(), y + d.y())) == here;
            if (!same) continue;
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            if (here) {
                ++inside;
                EXPECT_EQ(pixel, kRedRgb & 0xFFFFFF) << x << "," << y;
            } else {
                ++outside;
                EXPECT_EQ(pixel, kWhiteRgb & 0xFFFFFF) << x << "," << y;
            }
        }
    }
    EXPECT_GT(inside, 10);
    EXPECT_GT(outside, 3);
}

// Scale 0 fits the view and answers the scale; the same scale given again
// draws the same area, pixel for pixel; a larger scale shows more of the
// map smaller (fewer red pixels).
TEST_F(Kavra01CanvasTest, TheFittedScaleGivenAgainDrawsTheSameArea)
{
    TKavra01* k = ShowingTheUnit();
    ASSERT_NE(Screen(), nullptr);
    const auto draw = [&](double& scale) {
        QImage image = Canvas(300, 200, kBlueRgb);
        QPainter painter(&image);
        k->PrintToCanvas(&painter, scale, QRect(), 0, false);
        return image;
    };
    double fitted = 0;
    const QImage first = draw(fitted);
    EXPECT_EQ(k->Error, 0);
    ASSERT_GT(fitted, 0);
    double again = fitted;
    const QImage second = draw(again);
    EXPECT_EQ(k->Error, 0);
    EXPECT_EQ(again, fitted);
    EXPECT_EQ(DifferentShare(first, second), 0);

    double smaller = fitted * 3;
    const QImage third = draw(smaller);
    EXPECT_EQ(smaller, fitted * 3);
    EXPECT_GT(CountOf(third, kRedRgb), 0);
    EXPECT_LT(CountOf(third, kRedRgb), CountOf(first, kRedRgb) / 3);
}

// A change of the view while the map is drawn onto the canvas breaks the
// drawing off: the canvas holds part of the map only, which is no success;
// the screen is drawn again afterwards on its own device.
TEST_F(Kavra01CanvasTest, ADrawingBrokenOffByAViewChangeIsNoSuccess)
{
    TKavra01* k = ShowingTheUnit();
    TDevice* screen = Screen();
    ASSERT_TRUE(screen && red);
    TGraphicLinkTool* link = Link();
    red->onDraw = [link] {
        link->PostMsg(tm_ReView, link, nullptr, false);
        DrainEngineMessages();
    };
    QImage image = Canvas(300, 200, kBlueRgb);
    double scale = 0;
    {
        QPainter painter(&image);
        k->PrintToCanvas(&painter, scale, QRect(), 0, false);
    }
    EXPECT_EQ(k->Error, TKavra01::err_NotActive);
    EXPECT_EQ(Screen(), screen);
    Settle();
    EXPECT_FALSE(link->StatusBit(TGraphicForm::st_BREAK_AND_DOIT));
    EXPECT_GT(CountOf(*ScreenBitmap(), kRedRgb), 0);

    // The next drawing is whole again.
    image = Canvas(300, 200, kBlueRgb);
    {
        QPainter painter(&image);
        k->PrintToCanvas(&painter, scale, QRect(), 0, false);
    }
    EXPECT_EQ(k->Error, 0);
    EXPECT_GT(CountOf(image, kRedRgb), 0);
}

// A given model rectangle: the drawing is centred on it and, fitted, takes
// it in whole; the rectangle of one stand group drawn fitted puts that
// group in the middle of the canvas.
TEST_F(Kavra01CanvasTest, AGivenModelRectangleIsDrawnAroundItsMiddle)
{
    TKavra01* k = ShowingTheUnit();
    TDevice* screen = Screen();
    ASSERT_NE(screen, nullptr);
    // A stand group under the middle of the screen.
    TPageProjection* view = screen->Projection();
    const TDoubleCoord centre = view->CenterPoint();
    TGeometryElement* group = nullptr;
    TDoubleCoord at;
    for (int i = 0; i < 60 && !group; ++i) {
        at = {centre.X + (i % 8 - 4) * view->GetModelLength(9),
            centre.Y + (i / 8 - 4) * view->GetModelLength(9)};
        group = GroupAt(at);
    }
    ASSERT_NE(group, nullptr);
    const TDoubleRect rect = group->DoubleRect();

    QImage image = Canvas(240, 240, kBlueRgb);
    double scale = 0;
    {
        QPainter painter(&image);
        k->PrintToCanvas(&painter, rect, scale, QRect(), 0, false);
    }
    EXPECT_EQ(k->Error, 0);
    const double dpm = image.logicalDpiX() * 1000 / 25.4;
    const double expected = std::max((rect.MaxX - rect.MinX) / 240, (rect.MaxY - rect.MinY) / 240) * dpm;
    EXPECT_NEAR(scale, expected, expected * 0.01);
    // The point found above lies where the projection of the drawing puts
    // it, and is red there.
    auto page = std::make_unique<T_Page>();
    page->SetRect(0, 0, 240, 240);
    page->SetClipRegion(page->Rect());
    page->SetResolution(dpm, dpm);
    auto projection = std::make_unique<TPageProjection>();
    projection->ChangeProjection(
        {(rect.MinX + rect.MaxX) / 2, (rect.MinY + rect.MaxY) / 2}, scale, page.get());
    const TPoint p = projection->GetPagePoint(at.X, at.Y);
    ASSERT_TRUE(image.rect().contains(p.X, p.Y));
    EXPECT_EQ(image.pixel(p.X, p.Y) & 0xFFFFFF, kRedRgb & 0xFFFFFF);
    // The group's rectangle spans the canvas in one direction at least.
    EXPECT_GT(CountOf(image, kRedRgb), 240 * 10);
}

// The target rectangle and resolution: only the rectangle is drawn on
// (the rest of the canvas keeps its colour), the drawing is centred in
// it, and its resolution sets how much of the model a pixel shows.
TEST_F(Kavra01CanvasTest, TheTargetRectangleLimitsAndCentresTheDrawing)
{
    TKavra01* k = ShowingTheUnit();
    TDevice* screen = Screen();
    ASSERT_NE(screen, nullptr);
    const TDoubleCoord centre = screen->Projection()->CenterPoint();
    const QRect target(50, 40, 160, 120);
    struct Case {
        const char* name;
        int dpi;
        bool useRect;
        double scale;
        // Model metres a canvas pixel shows.
        double metresPerPixel;
        QRect drawn;
    };
    const QImage probe = Canvas(300, 220, kBlueRgb);
    const double canvasDpm = probe.logicalDpiX() * 1000 / 25.4;
    const std::vector<Case> cases = {
        {"rectangle at 254 dpi", 254, true, 2000, 2000 / 10000.0, target},
        {"rectangle at the canvas resolution", 0, true, 2000, 2000 / canvasDpm, target},
        {"the whole canvas", 254, false, 2000, 2000 / canvasDpm, probe.rect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = probe.copy();
        double scale = c.scale;
        TDoubleRect covered;
        {
            QPainter painter(&image);
            double prepared = c.scale;
            covered = k->PrintToCanvas_PrepareRect(&painter, prepared, target, c.dpi, c.useRect);
            EXPECT_EQ(prepared, c.scale);
            k->PrintToCanvas(&painter, scale, target, c.dpi, c.useRect);
            EXPECT_FALSE(painter.hasClipping());
        }
        EXPECT_EQ(k->Error, 0);
        EXPECT_NEAR(covered.MaxX - covered.MinX, c.drawn.width() * c.metresPerPixel, 1e-6);
        EXPECT_NEAR(covered.MaxY - covered.MinY, c.drawn.height() * c.metresPerPixel, 1e-6);
        EXPECT_NEAR((covered.MinX + covered.MaxX) / 2, centre.X, c.metresPerPixel);
        EXPECT_NEAR((covered.MinY + covered.MaxY) / 2, centre.Y, c.metresPerPixel);
        EXPECT_EQ(CountOf(image, kBlueRgb, c.drawn), 0);
        EXPECT_EQ(
            CountOf(image, kBlueRgb), image.width() * image.height() - c.drawn.width() * c.drawn.height());
    }
}

// The rectangle a drawing would cover: centred on the view's centre, as
// large as the scale makes it, the fitted one taking in the view; nothing
// is drawn and the renderer keeps its device.
TEST_F(Kavra01CanvasTest, ThePreparedRectangleGrowsWithTheScaleAroundTheViewCentre)
{
    TKavra01* k = ShowingTheUnit();
    TDevice* screen = Screen();
    ASSERT_NE(screen, nullptr);
    const TDoubleCoord centre = screen->Projection()->CenterPoint();
    const TDoubleRect view = screen->Projection()->ModelView();
    QImage image = Canvas(200, 100, kBlueRgb);
    QPainter painter(&image);
    double width = 0, previous = 0;
    for (double s : {1000.0, 2500.0, 10000.0}) {
        double scale = s;
        const TDoubleRect r = k->PrintToCanvas_PrepareRect(&painter, scale, QRect(), 0, false);
        EXPECT_EQ(k->Error, 0);
        EXPECT_EQ(scale, s);
        EXPECT_NEAR((r.MinX + r.MaxX) / 2, centre.X, 1e-3 * s);
        EXPECT_NEAR((r.MinY + r.MaxY) / 2, centre.Y, 1e-3 * s);
        EXPECT_NEAR((r.MaxX - r.MinX) / (r.MaxY - r.MinY), 2.0, 1e-9);
        EXPECT_GT(r.MaxX - r.MinX, width);
        if (previous > 0) {
            EXPECT_NEAR((r.MaxX - r.MinX) / width, s / previous, 1e-9);
        }
        width = r.MaxX - r.MinX;
        previous = s;
    }
    double fitted = 0;
    const TDoubleRect r = k->PrintToCanvas_PrepareRect(&painter, fitted, QRect(), 0, false);
    EXPECT_GT(fitted, 0);
    EXPECT_LE(r.MinX, view.MinX + 1e-6);
    EXPECT_GE(r.MaxX, view.MaxX - 1e-6);
    EXPECT_LE(r.MinY, view.MinY + 1e-6);
    EXPECT_GE(r.MaxY, view.MaxY - 1e-6);
    painter.end();
    EXPECT_EQ(CountOf(image, kBlueRgb), image.width() * image.height());
    EXPECT_EQ(Screen(), screen);
}

// What cannot be drawn answers Error 1, draws nothing, leaves the host's
// painter as it was and the renderer on its screen: a component that is
// off or never ran, no painter or one that paints nothing, an empty target
// rectangle, a scale that is no scale, a point to fit, and a renderer that
// is drawing the screen right now.
TEST_F(Kavra01CanvasTest, WhatCannotBeDrawnAnswersItsErrorAndDrawsNothing)
{
    struct Case {
        const char* name;
        std::function<void(TKavra01&, QPainter*)> call;
    };
    const auto print = [](double scale, QRect r, bool useRect) {
        return [=](TKavra01& k, QPainter* p) {
            double s = scale;
            k.PrintToCanvas(p, s, r, 0, useRect);
            EXPECT_TRUE(s == scale || (std::isnan(s) && std::isnan(scale)));
        };
    };
    const std::vector<Case> cases = {
        {"empty target rectangle", print(0, QRect(10, 10, 0, 20), true)},
        {"negative scale", print(-500, QRect(), false)},
        {"scale not a number", print(std::nan(""), QRect(), false)},
        {"infinite scale", print(INFINITY, QRect(), false)},
        {"a point to fit",
            [](TKavra01& k, QPainter* p) {
                double s = 0;
                k.PrintToCanvas(p, TDoubleRect {5, 5, 5, 5}, s, QRect(), 0, false);
                EXPECT_EQ(s, 0);
            }},
        {"prepared rectangle of an empty target",
            [](TKavra01& k, QPainter* p) {
                double s = 1000;
                k.PrintToCanvas_PrepareRect(p, s, QRect(0, 0, -5, 5), 0, true);
            }},
        {"prepared rectangle at a negative scale",
            [](TKavra01& k, QPainter* p) {
                double s = -1;
                k.PrintToCanvas_PrepareRect(p, s, QRect(), 0, false);
            }},
    };
    const auto check = [&](TKavra01& k, const char* when, const std::vector<Case>& list) {
        for (const Case& c : list) {
            SCOPED_TRACE(std::string(c.name) + " " + when);
            QImage image = Canvas(120, 80, kBlueRgb);
            QPainter painter(&image);
            painter.setPen(Qt::green);
            k.Error = 0;
            c.call(k, &painter);
            EXPECT_EQ(k.Error, TKavra01::err_NotActive);
            EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
            EXPECT_FALSE(painter.hasClipping());
            painter.end();
            EXPECT_EQ(CountOf(image, kBlueRgb), image.width() * image.height());
        }
    };
    std::vector<Case> all = cases;
    all.push_back({"no painter", [](TKavra01& k, QPainter*) {
                       double s = 0;
                       k.PrintToCanvas(nullptr, s, QRect(), 0, false);
                   }});
    all.push_back({"a painter that paints nothing", [](TKavra01& k, QPainter*) {
                       QPainter idle;
                       double s = 0;
                       k.PrintToCanvas(&idle, s, QRect(), 0, false);
                   }});

    TKavra01* k = NewComponent();
    check(*k, "before the first activation", all);
    component.reset();

    k = ShowingTheUnit();
    TDevice* screen = Screen();
    ASSERT_NE(screen, nullptr);
    check(*k, "while active", all);
    EXPECT_EQ(Screen(), screen);

    // Called from within the screen's drawing: the renderer is busy.
    TInterpret* renderer = Link()->Interpret();
    renderer->SetStatusBit(TTool::stBusy, true);
    check(*k, "while the screen is drawn",
        {{"print", print(0, QRect(), false)}, {"print at a scale", print(2000, QRect(), false)}});
    renderer->SetStatusBit(TTool::stBusy, false);
    EXPECT_EQ(Screen(), screen);

    k->SetActive(false);
    check(*k, "after a deactivation", all);
}

// The legend and one symbol are drawn by the scripts of "VIRERA\": each
// finds "LEGCANVAS" with "Params" and the canvas device while it runs;
// the answers are what the script left in Result and Rows, "LEGCANVAS" is
// gone afterwards and the device painted only the target rectangle.
TEST_F(Kavra01CanvasTest, LegendAndSymbolScriptsGetTheirParametersAndGiveTheirAnswers)
{
    TKavra01* k = ShowingTheUnit();
    // Each script keeps a copy of the parameters it saw, paints its page
    // (the target rectangle) red and answers.
    const QByteArray seen = "WORLD.ObjectModel.CREATEELEMENT(StringListElement, Seen)\n"
                            "T:STRING = {WORLD.ObjectModel.LEGCANVAS.Params.NameIsValueString}\n"
                            "WORLD.ObjectModel.Seen.NameIsValueString = T\n"
                            "D:TElement = WORLD.ObjectModel.LEGCANVAS.FINDELEMENTBYCLASS(CanvasDevice)\n"
                            "D.Page.Color = {255}\n"
                            "D.Action = \"CLEAR\"\n";
    struct Case {
        const char* name;
        QByteArray script;  // after the lines above
        bool legend;
        bool test;
        bool result;
        int rows;
    };
    const std::vector<Case> cases = {
        {"legend with rows", "WORLD.ObjectModel.LEGCANVAS.Params.Rows.Value = \"7\"\n", true, true, true, 7},
        {"legend that fails",
            "WORLD.ObjectModel.LEGCANVAS.Params.Result.Value = \"False\"\n"
            "WORLD.ObjectModel.LEGCANVAS.Params.Rows.Value = \"2\"\n",
            true, false, false, 2},
        {"legend that leaves Result", "", true, false, true, 0},
        {"symbol", "", false, false, true, -1},
        {"symbol that fails", "WORLD.ObjectModel.LEGCANVAS.Params.Result.Value = \"False\"\n", false, false,
            false, -1},
        // A script that frees the parameters with their device leaves no
        // answer: no success, the rows as they were.
        {"legend that frees its parameters",
            "WORLD.ObjectModel.LEGCANVAS.Params.Rows.Value = \"3\"\nWORLD.ObjectModel.LEGCANVAS.FREE()\n",
            true, false, false, -1},
    };
    const QRect target(20, 10, 60, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file
            = root + (c.legend ? "VIRERA/PrintLegendToCanvas.oil" : "VIRERA/PrintSymbolToCanvas.oil");
        WriteText(file, seen + c.script);
        if (TElement* old = ModelElement("Seen")) World()->ObjectModel()->FreeElement(old);
        QImage image = Canvas(120, 80, kBlueRgb);
        bool answer = false;
        int rows = -1;
        {
            QPainter painter(&image);
            if (c.legend)
                answer = k->PrintLegendToCanvas(&painter, 2500, target, 254, true, c.test, rows);
            else
                answer = k->PrintSymbolToCanvas(&painter, 2500, target, 254, true, u'A', 1234);
        }
        EXPECT_EQ(k->Error, 0);
        EXPECT_EQ(answer, c.result);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(ModelElement("LEGCANVAS"), nullptr);
        EXPECT_EQ(CountOf(image, kRedRgb, target), target.width() * target.height());
        EXPECT_EQ(
            CountOf(image, kBlueRgb), image.width() * image.height() - target.width() * target.height());

        auto* params = dynamic_cast<TStringListElement*>(ModelElement("Seen"));
        ASSERT_NE(params, nullptr) << "the script did not run";
        EXPECT_EQ(params->GetDoubleByName("Scale"), 2500);
        // The page onto itself: metres of paper from its lower left corner
        // (60 x 40 pixels at 254 dpi are 6 x 4 mm).
        EXPECT_NEAR(params->GetDoubleByName("Minx"), 0, 1e-9);
        EXPECT_NEAR(params->GetDoubleByName("Miny"), 0, 1e-9);
        EXPECT_NEAR(params->GetDoubleByName("Maxx"), 0.006, 1e-9);
        EXPECT_NEAR(params->GetDoubleByName("Maxy"), 0.004, 1e-9);
        EXPECT_EQ(params->GetStringByName("Result"), "True");
        if (c.legend) {
            EXPECT_EQ(params->GetStringByName("Test"), c.test ? "True" : "False");
            EXPECT_EQ(params->GetStringByName("Rows"), "0");
            EXPECT_EQ(params->GetStringElementByName("Kind"), nullptr);
        } else {
            EXPECT_EQ(params->GetStringByName("Kind"), "A");
            EXPECT_EQ(params->GetIntegerByName("Kod"), 1234);
            EXPECT_EQ(params->GetStringElementByName("Rows"), nullptr);
        }
    }

    // Without its script nothing draws the legend: no success.
    QFile::remove(root + "VIRERA/PrintLegendToCanvas.oil");
    QImage image = Canvas(120, 80, kBlueRgb);
    QPainter painter(&image);
    int rows = 5;
    EXPECT_FALSE(k->PrintLegendToCanvas(&painter, 2500, target, 254, true, false, rows));
    EXPECT_EQ(k->Error, TKavra01::err_NotActive);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(ModelElement("LEGCANVAS"), nullptr);
    // Nor without a canvas to draw on.
    k->Error = 0;
    EXPECT_FALSE(k->PrintSymbolToCanvas(nullptr, 2500, target, 254, true, u'A', 1));
    EXPECT_EQ(k->Error, TKavra01::err_NotActive);
    painter.end();
    EXPECT_EQ(CountOf(image, kBlueRgb), image.width() * image.height());
}

// The map image of the frame to BMP (unchanged) and JPEG, read back by Qt
// and checked by identify: size, format, the JPEG's quality, grey levels
// and the settings stored back within their range; no temporary file is
// left behind.
TEST_F(Kavra01CanvasTest, TheMapImageIsExportedToBmpAndJpeg)
{
    if (QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty()) GTEST_SKIP() << "no identify";
    TKavra01* k = ShowingTheUnit();
    // The map fills its rectangle; a step out leaves the page around it,
    // so that the white is more than the seams between the stand groups.
    k->ZoomOut();
    Settle();
    const QImage* bitmap = ScreenBitmap();
    ASSERT_TRUE(bitmap && !bitmap->isNull());
    const QImage shown = bitmap->copy();
    ASSERT_GT(CountOf(shown, kRedRgb), 0);
    const QString size = QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height());
    const int redGrey = qGray(JpegSourceImage(Canvas(1, 1, kRedRgb), true, 0).pixel(0, 0));
    const QString out = root + "export/";
    QDir().mkpath(out);

    k->ExportToBMPFile(out + "mapa.bmp");
    EXPECT_EQ(k->Error, 0);
    // Qt writes the BMP of Windows 3 ("BMP3").
    EXPECT_EQ(Identify("%m %wx%h", out + "mapa.bmp"), "BMP3 " + size);
    EXPECT_EQ(DifferentShare(QImage(out + "mapa.bmp"), shown), 0);

    struct Case {
        const char* name;
        qint32 quality, pixelFormat;
        bool grayscale;
        qint32 qualityAfter, pixelFormatAfter;
        QString identified;  // quality and colour space
    };
    const std::vector<Case> cases = {
        {"quality above 100", 150, 0, false, 100, 0, "100 sRGB"},
        {"quality 40", 40, 0, false, 40, 0, "40 sRGB"},
        {"grey levels", 90, 0, true, 90, 0, "90 Gray"},
        {"pixel format above 1", 95, 5, false, 95, 1, "95 Gray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        k->JPGCompressionQuality = c.quality;
        k->JPGPixelFormat = c.pixelFormat;
        k->JPGGrayscale = c.grayscale;
        const QString file = out + c.name + ".jpg";
        k->ExportToJPGFile(file);
        EXPECT_EQ(k->Error, 0);
        EXPECT_EQ(k->JPGCompressionQuality, c.qualityAfter);
        EXPECT_EQ(k->JPGPixelFormat, c.pixelFormatAfter);
        EXPECT_EQ(Identify("%m %wx%h", file), "JPEG " + size);
        EXPECT_EQ(Identify("%Q %[colorspace]", file), c.identified);
        const QImage back(file);
        ASSERT_EQ(back.size(), shown.size());
        // The stand groups are still red (or the grey of red), the page
        // still white: the picture is the map, not a blank.
        const bool grey = c.grayscale || c.pixelFormatAfter == 1;
        const QImage pixels = back.convertToFormat(QImage::Format_RGB32);
        int red = 0, white = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                const QColor px = pixels.pixelColor(x, y);
                const QRgb was = shown.pixel(x, y) & 0xFFFFFF;
                if (was == (kRedRgb & 0xFFFFFF)
                    && (grey ? std::abs(px.red() - redGrey) < 20 && px.red() == px.blue()
                             : px.red() > 200 && px.green() < 60 && px.blue() < 60))
                    ++red;
                if (was == (kWhiteRgb & 0xFFFFFF) && px.red() > 220 && px.green() > 220 && px.blue() > 220)
                    ++white;
            }
        }
        EXPECT_GT(red, CountOf(shown, kRedRgb) * 9 / 10);
        EXPECT_GT(white, CountOf(shown, kWhiteRgb) * 9 / 10);
    }
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), int(cases.size()) + 1) << "a temporary file is left";
}

// An export that cannot write its file answers Error 1 and leaves nothing:
// a component that is off, a folder that does not exist, a name that is a
// folder, no name.
TEST_F(Kavra01CanvasTest, AnExportThatCannotWriteAnswersItsErrorAndLeavesNoFile)
{
    const QString out = root + "export/";
    QDir().mkpath(out + "folder.jpg");
    QDir().mkpath(out + "folder.bmp");
    struct Case {
        const char* name;
        QString file;
    };
    const std::vector<Case> cases = {
        {"missing folder", out + "nowhere/mapa"},
        {"a folder", out + "folder"},
        {"no name", QString()},
    };
    const auto check = [&](TKavra01& k, const char* when, bool active) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + when);
            k.Error = 0;
            k.ExportToBMPFile(c.file.isEmpty() ? c.file : c.file + ".bmp");
            EXPECT_EQ(k.Error, TKavra01::err_NotActive);
            k.Error = 0;
            k.JPGCompressionQuality = 300;
            k.ExportToJPGFile(c.file.isEmpty() ? c.file : c.file + ".jpg");
            EXPECT_EQ(k.Error, TKavra01::err_NotActive);
            // The settings are brought into their range only by an export
            // of an active component.
            EXPECT_EQ(k.JPGCompressionQuality, active ? 100 : 300);
        }
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_EQ(QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList({"folder.bmp", "folder.jpg"}));
    };
    TKavra01* k = NewComponent();
    const QString good = out + "mapa.jpg";
    k->ExportToJPGFile(good);
    EXPECT_EQ(k->Error, TKavra01::err_NotActive);
    check(*k, "before the first activation", false);
    component.reset();

    k = ShowingTheUnit();
    check(*k, "while active", true);
    k->SetActive(false);
    check(*k, "after a deactivation", false);
    k->ExportToBMPFile(out + "mapa.bmp");
    EXPECT_EQ(k->Error, TKavra01::err_NotActive);
    EXPECT_FALSE(QFileInfo::exists(out + "mapa.bmp"));
}

// Stand-ins of the engine's export tools under their class names (the
// raster tools are not part of the component): an element that is no
// tool, and a tool that counts its runs.
class TRasTest : public TElement {
    KAVRA_CLASS(TRasTest, TElement)
};
KAVRA_IMPLEMENT(TRasTest, "Kavra01CanvasTest")

class TExportToBitmap : public TTool {
    KAVRA_CLASS(TExportToBitmap, TTool)
public:
    void DoIt() override { ++runs; }
    static inline int runs = 0;
};
KAVRA_IMPLEMENT(TExportToBitmap, "Kavra01CanvasTest")

// An export of the view answers false, and runs nothing, where its tool is
// no tool (which is freed) or the map's renderer is none the export tools
// draw through.
TEST_F(Kavra01CanvasTest, AViewExportWithoutItsToolOrRendererAnswersFalse)
{
    RegisterKavraClass<TRasTest>();
    RegisterKavraClass<TExportToBitmap>();
    TKavra01* k = ShowingTheUnit();
    ASSERT_NE(Link(), nullptr);
    const QString out = root + "export/";
    QDir().mkpath(out);
    TExportToBitmap::runs = 0;
    EXPECT_TRUE(k->ExportViewPicture(out + "view.png", QStringLiteral("png")));
    EXPECT_EQ(TExportToBitmap::runs, 1);
    EXPECT_EQ(k->Error, TKavra01::err_OK);
    // "TRasTest" names an element that is no tool.
    EXPECT_FALSE(k->ExportViewRaster(out + "view.tif"));
    EXPECT_EQ(k->Error, TKavra01::err_NotActive);
    // A renderer that is not a universal one.
    Link()->SetInterpret(new TInterpret());
    ASSERT_EQ(dynamic_cast<TUniversalInterpret*>(Link()->Interpret()), nullptr);
    EXPECT_FALSE(k->ExportViewPicture(out + "view.png", QStringLiteral("png")));
    EXPECT_EQ(k->Error, TKavra01::err_NotActive);
    EXPECT_EQ(TExportToBitmap::runs, 1);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The image the JPEG encoder gets: 24-bit colour as the bitmap is, one
// channel of grey levels when asked or for the 8-bit pixel format.
TEST(Kavra01JpegSource, ColoursGreyLevelsAndThe8BitPixelFormat)
{
    QImage gradient(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) gradient.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    // Black, white and the three primaries at their full strength.
    gradient.setPixel(0, 0, qRgb(0, 0, 0));
    gradient.setPixel(63, 63, qRgb(255, 255, 255));
    gradient.setPixel(63, 1, qRgb(255, 0, 0));
    gradient.setPixel(1, 62, qRgb(0, 255, 0));
    gradient.setPixel(2, 3, qRgb(0, 0, 255));

    struct Case {
        const char* name;
        bool grayscale;
        qint32 pixelFormat;
        QImage::Format format;
    };
    for (const Case& c :
        {Case {"colour", false, 0, QImage::Format_RGB32}, Case {"grey", true, 0, QImage::Format_Grayscale8},
            Case {"grey and 8 bits", true, 1, QImage::Format_Grayscale8},
            Case {"8 bits", false, 1, QImage::Format_Grayscale8},
            Case {"unknown format", false, -3, QImage::Format_RGB32}}) {
        SCOPED_TRACE(c.name);
        const QImage image = JpegSourceImage(gradient, c.grayscale, c.pixelFormat);
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.size(), gradient.size());
        if (c.format == QImage::Format_RGB32) {
            EXPECT_EQ(DifferentShare(image, gradient), 0);
        } else {
            // Grey levels of the colours' lightness: black and white stay,
            // green is lighter than red, red than blue.
            EXPECT_TRUE(image.isGrayscale());
            EXPECT_EQ(qGray(image.pixel(0, 0)), 0);
            EXPECT_EQ(qGray(image.pixel(63, 63)), 255);
            const int red = qGray(image.pixel(63, 1)), green = qGray(image.pixel(1, 62)),
                      blue = qGray(image.pixel(2, 3));
            EXPECT_GT(green, red);
            EXPECT_GT(red, blue);
        }
    }
}

}  // namespace
