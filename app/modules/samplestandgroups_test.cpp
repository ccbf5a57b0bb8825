// The sample project as the build ships it: every stand group is the area
// of its boundary lines, built over the very polylines of the layer
// "Linie" (read back from the project's data file, a line between two
// stand groups is one element that both areas hold), and its ring is the
// stand group's polygon of the generated map; every part of the cadastral
// maps beside the project is a plain area with that ring. The rings are
// compared by shapely (Debian's python3) with the polygons of the CSV the
// project is made from.
#include "app/modules/modules.h"
#include "core/stream/loader.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/cadastre/parcels/unitparcels.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/wcsworld.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

QString Ring(std::span<const TDoubleCoord> coords)
{
    QStringList points;
    for (const TDoubleCoord& c : coords)
        points << QString::number(c.X, 'g', 17) + u' ' + QString::number(c.Y, 'g', 17);
    if (!coords.empty() && !(coords.front() == coords.back())) points << points.front();
    return u'(' + points.join(QStringLiteral(", ")) + u')';
}

// A plain area as WKT, its holes with it.
QString Wkt(TAreaElement* area)
{
    QStringList rings {Ring(area->CoordsView())};
    if (THolesEntity* holes = area->Holes())
        for (int i = 0; i < holes->Count(); ++i)
            if (auto* hole = dynamic_cast<TPolyElement*>(holes->Get(i))) rings << Ring(hole->CoordsView());
    return QStringLiteral("POLYGON (") + rings.join(QStringLiteral(", ")) + u')';
}

// The stand group's designation as the CSV's columns give it.
QString Key(Tgis_PorostniSkupina* g)
{
    return QStringList {QString::number(g->GetOddeleni() ? g->GetOddeleni()->Cislo : -1),
        g->GetDilec() ? g->GetDilec()->GetName().trimmed() : QString(),
        g->GetPorost() ? g->GetPorost()->GetName().trimmed() : QString(), g->GetName().trimmed()}
        .join(QLatin1Char('|'));
}

// Each line "KIND;KEY;WKT" of the file against the polygon of the CSV of
// that key: the same area (their symmetric difference under a square
// centimetre); every polygon is met by exactly one stand group.
const char* const kCompare = R"PY(
import csv, sys
from shapely import wkt
polygons = {}
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for row in csv.DictReader(f, delimiter=';'):
        key = '|'.join([row['odd'].strip(), row['dil'].strip(), row['por'].strip(), row['psk'].strip()])
        polygons[key] = wkt.loads(row['wkt'])
groups, parts, bad = set(), 0, []
for line in open(sys.argv[2], encoding='utf-8'):
    kind, key, shape = line.rstrip('\n').split(';')
    if key not in polygons:
        bad.append('%s %s: no polygon' % (kind, key))
        continue
    got, want = wkt.loads(shape), polygons[key]
    if not got.is_valid or got.symmetric_difference(want).area > 1e-4:
        bad.append('%s %s: %.3f m2 against %.3f m2' % (kind, key, got.area, want.area))
    if kind == 'group':
        groups.add(key)
    else:
        parts += 1
missing = sorted(set(polygons) - groups)
if missing:
    bad.append('no stand group for ' + ', '.join(missing[:5]))
if bad:
    print('\n'.join(bad[:20]))
    sys.exit(1)
print('OK %d %d' % (len(groups), parts))
)PY";

TEST(SampleStandGroups, EveryStandGroupIsTheAreaOfTheBoundaryLinesItSharesWithItsNeighbours)
{
    dx::ui::HeadlessUi ui;
    ui.setEcho(false);
    dx::ui::ScopedUi scoped(ui);
    RegisterProgramModules();
    auto* main = new TMainTool();
    main->MayQuit = false;
    TWCSWorld* world = main->CreateWorld();

    const QString data = S(DX_SAMPLEMAP_DATA);
    const QStringList projects = QDir(data + S("/PROJEKTY")).entryList({S("LHP_*.kvr")}, QDir::Files);
    ASSERT_EQ(projects.size(), 1) << "build the target sample_project first";
    std::unique_ptr<TElement> loaded(LoadElementFile(data + S("/PROJEKTY/") + projects.front()));
    auto* root = dynamic_cast<TEntity*>(loaded.get());
    ASSERT_NE(root, nullptr);
    auto* layers = dynamic_cast<TEntity*>(root->FindElementName(S("LAYERS")));
    ASSERT_NE(layers, nullptr);
    auto* lines = dynamic_cast<TEntity*>(layers->FindElementName(S("Linie")));
    auto* groups = dynamic_cast<TEntity*>(root->FindElementName(S("ARE_DET")));
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(groups, nullptr);

    // How many stand groups' areas run along each line of the layer, and
    // which lines are dangles (a line into a stand group that ends there).
    std::map<TElement*, int> uses;
    std::set<TElement*> dangles;
    for (int i = 0; i < lines->Count(); ++i) {
        auto* object = dynamic_cast<TGeometryElement*>(lines->Get(i));
        auto* line = object ? dynamic_cast<TPolyLineElement*>(object->GetGeometry()) : nullptr;
        ASSERT_NE(line, nullptr);
        uses[line] = 0;
        if (object->GetPropertyStringByName(S("kind")) == S("visici")) dangles.insert(line);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile shapes(dir.filePath(S("shapes.txt")));
    ASSERT_TRUE(shapes.open(QIODevice::WriteOnly));
    QHash<QString, QString> keyOfPart;
    ASSERT_GT(groups->Count(), 100);
    for (int i = 0; i < groups->Count(); ++i) {
        auto* group = dynamic_cast<Tgis_PorostniSkupina*>(groups->Get(i));
        ASSERT_NE(group, nullptr);
        auto* area = dynamic_cast<TPolyLineAreaElement*>(group->GetGeometry());
        ASSERT_NE(area, nullptr) << Key(group).toStdString() << " is no area of lines";
        ASSERT_GT(area->Count(), 0);
        for (int k = 0; k < area->Count(); ++k) {
            auto found = uses.find(area->Get(k));
            ASSERT_NE(found, uses.end()) << Key(group).toStdString() << ": a line of its own, not of Linie";
            ++found->second;
        }
        std::unique_ptr<TAreaElement> plain(area->CreateAreaElement());
        shapes.write((S("group;") + Key(group) + u';' + Wkt(plain.get()) + u'\n').toUtf8());
        keyOfPart.insert(StandGroupPartID(group->GetOddeleni()->Cislo, group->GetDilec()->GetName(),
                             group->GetPorost()->GetName(), group->GetName()),
            Key(group));
    }
    // Every boundary line bounds one stand group (the unit's edge) or two,
    // and inside the unit two stand groups hold one line between them; a
    // dangle bounds none.
    int shared = 0;
    for (const auto& [line, count] : uses) {
        if (dangles.count(line)) {
            EXPECT_EQ(count, 0) << "a dangle bounds a stand group";
            continue;
        }
        EXPECT_TRUE(count == 1 || count == 2) << "a line bounds " << count << " stand groups";
        shared += count == 2;
    }
    EXPECT_FALSE(dangles.empty());
    EXPECT_GT(shared, int(uses.size()) / 2);

    // The cadastral maps: plain areas with the rings of their stand groups.
    int parts = 0;
    const QFileInfoList katastrs
        = QDir(data + S("/PROJEKTY")).entryInfoList({S("KATASTR_*.kvr")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(katastrs.isEmpty());
    for (const QFileInfo& file : katastrs) {
        std::unique_ptr<TElement> map(LoadElementFile(file.absoluteFilePath()));
        auto* model = dynamic_cast<Tgis_ParcelModel*>(map.get());
        ASSERT_NE(model, nullptr) << file.fileName().toStdString();
        for (int i = 0; i < model->Count(); ++i) {
            auto* area = dynamic_cast<Tgis_Katastr*>(model->Get(i));
            for (int j = 0; area && area->Parcely() && j < area->Parcely()->Count(); ++j) {
                auto* parcel = dynamic_cast<Tgis_Parcela*>(area->Parcely()->Get(j));
                for (int k = 0; parcel && k < parcel->PartCount(); ++k) {
                    Tgis_ParcelaCast* part = parcel->Part(k);
                    auto* shape = dynamic_cast<TAreaElement*>(part->GetGeometry());
                    ASSERT_NE(shape, nullptr) << part->aID.toStdString();
                    EXPECT_EQ(dynamic_cast<TPolyLineAreaElement*>(shape), nullptr)
                        << part->aID.toStdString() << " holds lines of the forest map";
                    ASSERT_TRUE(keyOfPart.contains(part->aID)) << part->aID.toStdString();
                    shapes.write(
                        (S("part;") + keyOfPart.value(part->aID) + u';' + Wkt(shape) + u'\n').toUtf8());
                    ++parts;
                }
            }
        }
    }
    EXPECT_GT(parts, 100);
    shapes.close();

    QProcess python;
    python.start(S(DX_DEBIAN_PYTHON), {S("-c"), S("import shapely")});
    python.waitForFinished(60000);
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        GTEST_SKIP() << DX_DEBIAN_PYTHON << " has no shapely";
    python.start(S(DX_DEBIAN_PYTHON),
        {S("-c"), S(kCompare), S(DX_SAMPLE_PROJECT_LAYERS "/porosty.csv"), shapes.fileName()});
    ASSERT_TRUE(python.waitForFinished(120000));
    const QString said = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    EXPECT_EQ(python.exitCode(), 0) << said.toStdString();
    EXPECT_EQ(said.trimmed(), QStringLiteral("OK %1 %2").arg(groups->Count()).arg(parts));

    loaded.reset();
    ProcessPendingMessages();
    delete world;
}

}  // namespace
