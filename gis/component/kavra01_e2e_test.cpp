// The embedded map component end to end on the offscreen platform, over the
// project of the sample unit that the build writes into its data root: the
// component switched on, the host's place written and shown, the view's
// centre inside the stand group's polygon and drawn in its colour, the
// whole map in view and drawn, a click there through the link
// tool's stand-group selector naming that stand group, and the view
// exported as JPEG, read back by ImageMagick's identify.
#include "core/model/modules.h"
#include "core/registration.h"
#include "core/stream/registration.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/component/kavra01.h"
#include "gis/engine/palette.h"
#include "gis/engine/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/page.h"
#include "gis/index/registration.h"
#include "gis/mapmodel/registration.h"
#include "gis/mapmodel/thematic/thematiclayer.h"
#include "gis/maptools/linktool.h"
#include "gis/maptools/positionmonitor.h"
#include "gis/maptools/registration.h"
#include "gis/maptools/selectors.h"
#include "gis/projects/engineprojects.h"
#include "gis/render/layers/registration.h"
#include "gis/render/registration.h"
#include "gis/tools/interaction.h"
#include "gis/tools/registration.h"
#include "gis/topology/registration.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "gis/units/registration.h"
#include "gis/window/graphicframe.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace {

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
    // The layers of the thematic maps in the sample's store.
    {"gis.mapmodel.thematic", RegisterThematicLayerClasses},
    {"gis.render", RegisterRenderClasses},
    {"gis.render.layers", RegisterLayerRendererClasses},
    {"gis.app", RegisterMainToolClasses},
    {"gis.projects", RegisterProjectClasses},
    {"gis.tools", RegisterToolClasses},
    {"gis.maptools", RegisterMapToolClasses},
};

bool CopyFolder(const QString& from, const QString& to)
{
    const QDir source(QFileInfo(from).absoluteFilePath());
    if (!source.exists()) {
        ADD_FAILURE() << "no folder " << from.toStdString();
        return false;
    }
    QDir().mkpath(to);
    QDirIterator it(
        source.absolutePath(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + u'/' + source.relativeFilePath(path);
        if (QFileInfo(path).isDir()) {
            QDir().mkpath(target);
        } else if (!QFile::copy(path, target)) {
            ADD_FAILURE() << "cannot copy " << path.toStdString();
            return false;
        }
    }
    return true;
}

// Ray casting over the outer ring, independent of the engine's own tests.
bool InsideRing(std::span<const TDoubleCoord> ring, double x, double y)
{
    bool inside = false;
    const size_t n = ring.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const TDoubleCoord& a = ring[i];
        const TDoubleCoord& b = ring[j];
        if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
    }
    return inside;
}

// The outer ring of a stand group's shape (a simple area, or the first part
// of a multi-part one).
TAreaElement* RingOf(Tgis_PorostniSkupina* group)
{
    TGeometry* shape = group->GetGeometry();
    if (auto* area = dynamic_cast<TAreaElement*>(shape)) return area;
    if (auto* entity = dynamic_cast<TEntity*>(shape))
        for (int i = 0; i < entity->Count(); ++i)
            if (auto* area = dynamic_cast<TAreaElement*>(entity->Get(i))) return area;
    return nullptr;
}

void CollectGroups(TElement* element, std::vector<Tgis_PorostniSkupina*>& groups)
{
    if (auto* group = dynamic_cast<Tgis_PorostniSkupina*>(element)) {
        groups.push_back(group);
        return;
    }
    if (auto* entity = dynamic_cast<TEntity*>(element))
        for (int i = 0; i < entity->Count(); ++i) CollectGroups(entity->Get(i), groups);
}

// The share of the image's pixels that are not white.
double NonWhiteShare(const QImage& image)
{
    if (image.isNull()) return 0;
    qint64 coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++coloured;
    return double(coloured) / (double(image.width()) * image.height());
}

// Output of a program, empty when it is not installed or fails.
QString RunProgram(const QString& program, const QStringList& args)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) return {};
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(Kavra01EndToEnd, ShowsAStandGroupOfTheSampleProjectSelectsItAndExportsTheView)
{
    RegisterKavraModules(kModules);
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + u'/';
    const QString sample = QStringLiteral(DX_SAMPLE_DATA_ROOT);
    ASSERT_TRUE(CopyFolder(sample + "/STORE", root + "STORE"));
    ASSERT_TRUE(CopyFolder(sample + "/PROJEKTY", root + "PROJEKTY"));
    ASSERT_TRUE(CopyFolder(QStringLiteral(DX_COMPONENT_SCRIPTS), root + "Skripty"));
    const QString savedRoot = GetRootDirectory();

    {
        TKavra01 k;
        k.resize(480, 360);
        k.show();
        k.SetDirectory_Root(root);
        k.SetDirectory_Script(QStringLiteral("Skripty"));
        k.SetDirectory_Store(QStringLiteral("STORE"));
        k.SetDirectory_Project(QStringLiteral("PROJEKTY"));
        k.SetNoProtocol(true);
        k.SetActive(true);
        ASSERT_TRUE(k.Active());
        TGraphicLinkTool* link = k.Tool();
        ASSERT_NE(link, nullptr);
        link->SetPageColor(0xFFFFFF);
        // The map has its drawing rules from the engine's script.
        ASSERT_NE(link->InterpretScript(), nullptr);

        k.LHC = 601000;
        k.SetROK(2021);
        k.CHeckTheForest();
        ASSERT_EQ(k.Error, 0);
        ASSERT_NE(k.Project(), nullptr);
        Tgis_ForestModel* model = k.ForestModel();
        ASSERT_NE(model, nullptr);

        // A stand group of the unit whose rectangle's centre (where the view
        // is centred) lies inside its polygon.
        std::vector<Tgis_PorostniSkupina*> groups;
        CollectGroups(model, groups);
        ASSERT_FALSE(groups.empty()) << "the sample project's forest model has no stand groups";
        Tgis_PorostniSkupina* chosen = nullptr;
        for (Tgis_PorostniSkupina* group : groups) {
            TAreaElement* ring = RingOf(group);
            if (!ring) continue;
            const TDoubleRect r = group->DoubleRect();
            if (InsideRing(ring->CoordsView(), (r.MinX + r.MaxX) / 2, (r.MinY + r.MaxY) / 2)) {
                chosen = group;
                break;
            }
        }
        ASSERT_NE(chosen, nullptr);
        const TStandGroupPlace place = PlaceOf(chosen);
        ASSERT_EQ(place.lhc, 601000);

        k.ODDELENI = place.oddeleni;
        k.DILEC = place.dilec;
        k.POROST = place.porost;
        k.SKUPINA = chosen->GetName();
        k.ShowTheForest(false);
        EXPECT_EQ(k.Error, 0);
        EXPECT_EQ(k.LHC, 601000);
        EXPECT_EQ(k.ODDELENI, place.oddeleni);
        EXPECT_EQ(k.SKUPINA, chosen->GetName());
        const double cx = k.CenterX();
        const double cy = k.CenterY();
        EXPECT_TRUE(InsideRing(RingOf(chosen)->CoordsView(), cx, cy)) << cx << " " << cy;

        // The stand group is filled in its colour where the view's centre
        // is: neither the white page nor black.
        const QImage* image = k.MapFrame()->ImageBitmap();
        ASSERT_NE(image, nullptr);
        ASSERT_FALSE(image->isNull());
        const TColor colour = ColorIndexToColor(chosen->Barva);
        ASSERT_TRUE(IsColor(colour)) << "colour index " << chosen->Barva;
        const QColor expected(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        ASSERT_NE(expected, QColor(Qt::white));
        ASSERT_NE(expected, QColor(Qt::black));
        EXPECT_EQ(image->pixelColor(image->width() / 2, image->height() / 2).rgb(), expected.rgb());

        // The whole map: the view holds every stand group, and a good share
        // of it is drawn.
        k.ViewAll();
        TDoubleRect all = groups.front()->DoubleRect();
        for (Tgis_PorostniSkupina* group : groups) {
            const TDoubleRect r = group->DoubleRect();
            all = {std::min(all.MinX, r.MinX), std::min(all.MinY, r.MinY), std::max(all.MaxX, r.MaxX),
                std::max(all.MaxY, r.MaxY)};
        }
        const TDoubleRect view = link->Projection()->ModelView();
        // Within a micrometre: the map fills its rectangle, so the view's
        // edge along one axis is the map's own, up to rounding.
        EXPECT_LE(view.MinX, all.MinX + 1e-6);
        EXPECT_LE(view.MinY, all.MinY + 1e-6);
        EXPECT_GE(view.MaxX, all.MaxX - 1e-6);
        EXPECT_GE(view.MaxY, all.MaxY - 1e-6);
        EXPECT_GT(NonWhiteShare(*k.MapFrame()->ImageBitmap()), 0.3);
        k.ShowTheForest(false);
        EXPECT_EQ(k.Error, 0);

        // A click on that point through the stand-group selector names it.
        k.SetClient(false);
        int selections = 0;
        k.OnSelect = [&] { ++selections; };
        auto* selector = new Tgis_PorostniSkupinaSelector();
        selector->SetName(QStringLiteral("e2e selector"));
        link->LinkTools()->AddTool(selector);
        link->SetActiveToolName(QStringLiteral("e2e selector"));
        k.ODDELENI = 0;
        k.DILEC.clear();
        k.POROST.clear();
        k.SKUPINA.clear();
        TPageProjection* p = link->Projection();
        link->PostMouse(tm_MouseUp, link, mbLeft, 0, p->GetPageX(cx), p->GetPageY(cy), true);
        ProcessPendingMessages();
        EXPECT_EQ(selections, 1);
        EXPECT_TRUE(k.SkupinaSelected);
        EXPECT_EQ(k.LHC, 601000);
        EXPECT_EQ(k.ODDELENI, place.oddeleni);
        EXPECT_EQ(k.DILEC, place.dilec);
        EXPECT_EQ(k.POROST, place.porost);
        EXPECT_EQ(k.SKUPINA, chosen->GetName());

        // The view as JPEG, checked by an independent reader.
        const QString jpeg = root + "pohled.jpg";
        k.ExportToJPGFile(jpeg);
        EXPECT_EQ(k.Error, 0);
        const QString identified = RunProgram(
            QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), jpeg});
        ASSERT_FALSE(identified.isEmpty()) << "identify (ImageMagick) could not read " << jpeg.toStdString();
        EXPECT_EQ(identified, QStringLiteral("JPEG %1 %2").arg(image->width()).arg(image->height()));
        k.SetActive(false);
    }
    ProcessPendingMessages();
    delete World();
    SetRootDirectory(savedRoot);
}

}  // namespace
