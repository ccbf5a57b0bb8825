#include "gis/mapcsv/mapmodel.h"

#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/values/dynprops.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geomstrings.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/rectentity.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

TWktTable Read(const char* csv)
{
    TWktTable table;
    QString error;
    EXPECT_TRUE(ReadWktCsv(QByteArrayView(csv), table, &error)) << error.toStdString();
    return table;
}

QByteArray Written(const TWktTable& table)
{
    QByteArray out;
    QString error;
    EXPECT_TRUE(WriteWktCsv(table, out, &error)) << error.toStdString();
    return out;
}

class MapModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterGeometryClasses();
        ASSERT_TRUE(dir.isValid());
    }

    // The layer saved to a model file and loaded back.
    std::unique_ptr<TElement> SavedAndLoaded(TElement* layer)
    {
        const QString file = dir.filePath(QStringLiteral("layer.kvr"));
        SaveElementFile(layer, file);
        return std::unique_ptr<TElement>(LoadElementFile(file));
    }

    QTemporaryDir dir;
};

// Every kind of shape into the model, through a model file and back: the
// same WKT and attributes. The model itself is looked at too: the ring
// without WKT's closing vertex, the hole a hole of its area, the areas'
// values as the engine computes them.
TEST_F(MapModel, EveryKindGoesThroughAModelFileAndBack)
{
    const char* csv
        = "id;nazev;wkt\n"
          "1;bod;POINT (-750000.5 -1050000.25)\n"
          "2;linie;LINESTRING (-750000 -1050000, -750010 -1050000, -750010 -1050010)\n"
          "3;plocha;POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0), (4 4, 4 6, 6 6, 6 4, 4 4))\n"
          "4;body;MULTIPOINT ((1 2), (3 4))\n"
          "5;linie;MULTILINESTRING ((0 0, 1 1), (2 2, 3 3, 4 4))\n"
          "6;plochy;MULTIPOLYGON (((20 0, 20 10, 30 10, 30 0, 20 0), (22 2, 22 4, 24 4, 24 2, 22 2)), "
          "((40 0, 40 1, 41 1, 41 0, 40 0)))\n";
    const TWktTable table = Read(csv);
    std::unique_ptr<TRectEntity> layer(TableToLayer(table, QStringLiteral("mapa")));
    ASSERT_EQ(layer->Count(), 6);
    EXPECT_EQ(layer->GetName(), QStringLiteral("mapa"));
    EXPECT_EQ(layer->DoubleRect(), (TDoubleRect {-750010, -1050010, 41, 10}));

    auto* object = dynamic_cast<TPropertyGeometryElement*>(layer->Get(2));
    ASSERT_TRUE(object);
    EXPECT_EQ(
        object->Properties()->GetPropertyStringByName(QStringLiteral("nazev")), QStringLiteral("plocha"));
    auto* area = dynamic_cast<TAreaElement*>(object->GetGeometry());
    ASSERT_TRUE(area);
    EXPECT_EQ(area->CoordsCount(), 4);
    ASSERT_TRUE(area->Holes());
    ASSERT_EQ(area->Holes()->Count(), 1);
    EXPECT_TRUE(dynamic_cast<TAreaElement*>(area->Holes()->Get(0))->IsHole());
    EXPECT_DOUBLE_EQ(area->Area(), 96);
    auto* multi
        = dynamic_cast<TMultiAreaElement*>(dynamic_cast<TGeometryElement*>(layer->Get(5))->GetGeometry());
    ASSERT_TRUE(multi);
    EXPECT_DOUBLE_EQ(multi->Area(), 96 + 1);
    EXPECT_TRUE(dynamic_cast<TPointString*>(dynamic_cast<TGeometryElement*>(layer->Get(3))->GetGeometry()));

    std::unique_ptr<TElement> loaded = SavedAndLoaded(layer.get());
    ASSERT_TRUE(loaded);
    const TWktTable back = LayerToTable(loaded.get());
    // A multi-point and a multi-line come back as their parts, each with
    // the attributes of its object: seven shapes more than none.
    const QByteArray expected
        = "id;nazev;popis_x;popis_y;wkt\n"
          "1;bod;;;POINT (-750000.5 -1050000.25)\n"
          "2;linie;;;LINESTRING (-750000 -1050000, -750010 -1050000, -750010 -1050010)\n";
    const QByteArray out = Written(back);
    EXPECT_TRUE(out.startsWith(expected)) << out.toStdString();
    ASSERT_EQ(back.Records.size(), 8u) << out.toStdString();
    EXPECT_EQ(back.Records[2].Shape.Kind, TWktKind::Polygon);
    ASSERT_EQ(back.Records[2].Shape.Parts.size(), 2u);
    EXPECT_EQ(back.Records[2].Shape.Parts[0].Coords, table.Records[2].Shape.Parts[0].Coords);
    EXPECT_EQ(back.Records[2].Shape.Parts[1].Coords, table.Records[2].Shape.Parts[1].Coords);
    EXPECT_TRUE(back.Records[2].Shape.Parts[1].Hole);
    EXPECT_EQ(back.Records[3].Values[0], QStringLiteral("4"));
    EXPECT_EQ(back.Records[4].Values[0], QStringLiteral("4"));
    EXPECT_EQ(back.Records[4].Shape.Parts[0].Coords, (std::vector<TDoubleCoord> {{3, 4}}));
    EXPECT_EQ(back.Records[6].Shape.Parts[0].Coords.size(), 3u);
    EXPECT_EQ(back.Records[7].Shape.Kind, TWktKind::MultiPolygon);
    ASSERT_EQ(back.Records[7].Shape.Parts.size(), 3u);
    EXPECT_TRUE(back.Records[7].Shape.Parts[1].Hole);
    EXPECT_FALSE(back.Records[7].Shape.Parts[2].Hole);
}

// A wide table becomes its objects' attributes in time linear in its
// columns (looked up by name one by one, 200,000 columns took minutes and
// 50,000 took most of one); a
// later column of a name met before (letter case aside) writes the first
// one's attribute, as writing by name does.
TEST_F(MapModel, AWideTableBecomesAttributesInLinearTime)
{
    const int columns = 50000;
    QByteArray csv;
    for (int i = 0; i < columns; ++i) csv += "c" + QByteArray::number(i) + ';';
    csv += "C1;wkt\n";
    for (int record = 0; record < 2; ++record) {
        for (int i = 0; i < columns; ++i) csv += QByteArray::number(i + record) + ';';
        csv += "again;POINT (1 2)\n";
    }
    TWktTable table;
    QString error;
    ASSERT_TRUE(ReadWktCsv(csv, table, &error)) << error.toStdString();
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<TRectEntity> layer(TableToLayer(table, QStringLiteral("siroka")));
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_EQ(layer->Count(), 2);
    auto* object = dynamic_cast<TPropertyGeometryElement*>(layer->Get(1));
    ASSERT_TRUE(object && object->Properties());
    TProperties* props = object->Properties();
    EXPECT_EQ(props->Count(), columns);
    EXPECT_EQ(props->Get(0)->GetName(), QStringLiteral("c0"));
    EXPECT_EQ(props->GetPropertyStringByName(QStringLiteral("c0")), QStringLiteral("1"));
    EXPECT_EQ(props->GetPropertyStringByName(QStringLiteral("c49999")), QStringLiteral("50000"));
    EXPECT_EQ(props->GetPropertyStringByName(QStringLiteral("c1")), QStringLiteral("again"));
    EXPECT_EQ(props->Get(1)->GetName(), QStringLiteral("c1"));
}

// What area building leaves: bare areas in an area string, holes hanging
// on their areas (and, when not attached, standing alone as holes). Each
// area is written once with its holes and its label point; a hole alone is
// not written, and neither is a hole as an area of its own.
TEST_F(MapModel, BareAreasAreWrittenWithTheirHolesAndLabelPoints)
{
    auto areas = std::make_unique<TAreaString>();
    auto* outer = new TAreaElement();
    outer->SetCoords({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    outer->RecalculateRect();
    outer->SetAbsRefX(1.5);
    outer->SetAbsRefY(8.25);
    auto* hole = new TAreaElement();
    hole->SetCoords({{4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}});
    hole->RecalculateRect();
    outer->AddHole(hole);
    areas->AddAndUpdateRect(outer);
    auto* stray = new TAreaElement();
    stray->SetCoords({{20, 0}, {20, 1}, {21, 1}});
    stray->RecalculateRect();
    stray->SetIsHole(true);
    areas->AddAndUpdateRect(stray);
    auto* island = new TAreaElement();
    island->SetCoords({{4, 4}, {4, 6}, {6, 6}, {6, 4}});
    island->RecalculateRect();
    areas->AddAndUpdateRect(island);

    std::unique_ptr<TElement> loaded = SavedAndLoaded(areas.get());
    ASSERT_TRUE(loaded);
    const QByteArray out = Written(LayerToTable(loaded.get()));
    EXPECT_EQ(out,
        "id;popis_x;popis_y;wkt\n"
        "1;1.5;8.25;POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0), (4 4, 4 6, 6 6, 6 4, 4 4))\n"
        "2;" + QByteArray::number(island->AbsRefX())
            + ";" + QByteArray::number(island->AbsRefY()) + ";POLYGON ((4 4, 4 6, 6 6, 6 4, 4 4))\n");
}

// shapely's verdict on each WKT line: "valid <type> <area> <holes>" or
// "invalid <reason>".
QStringList Shapely(const QStringList& wkts)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import sys\n"
                           "from shapely import wkt\n"
                           "from shapely.validation import explain_validity\n"
                           "for line in sys.stdin.read().splitlines():\n"
                           "    g = wkt.loads(line)\n"
                           "    if not g.is_valid:\n"
                           "        print('invalid', explain_validity(g))\n"
                           "        continue\n"
                           "    parts = list(g.geoms) if g.geom_type == 'MultiPolygon' else [g]\n"
                           "    print('valid', g.geom_type, '%g' % g.area, sum(len(p.interiors) for "
                           "p in parts))\n")});
    py.write(wkts.join(QLatin1Char('\n')).toUtf8());
    py.closeWriteChannel();
    EXPECT_TRUE(py.waitForFinished(60000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    return QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// An area whose boundary touches itself at one point is written as simple
// rings, which shapely (GEOS) takes as valid: two squares meeting at a
// corner become a multi-polygon of both; a pocket whose mouth has closed to
// a point becomes a hole of the area touching its ring there (and a hole
// of the area touching itself becomes two holes); a spike out and back is
// left out. The areas stay as large as they were.
TEST_F(MapModel, AreasTouchingThemselvesAreWrittenAsValidPolygons)
{
    struct Case {
        const char* what;
        std::vector<TDoubleCoord> ring;
        std::vector<TDoubleCoord> hole;
        const char* shapely;
    };
    const Case cases[] = {
        {"two squares at a corner",
            {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {20, 0}, {20, -10}, {10, -10}, {10, 0}}, {},
            "valid MultiPolygon 200 0"},
        {"a pocket closed to a point", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 0}, {7, 4}, {3, 4}, {5, 0}},
            {}, "valid Polygon 92 1"},
        {"a hole touching itself", {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
            {{2, 2}, {2, 4}, {4, 4}, {4, 2}, {6, 2}, {6, 0.5}, {4, 0.5}, {4, 2}}, "valid Polygon 93 2"},
        {"a spike", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {14, 0}, {10, 0}}, {}, "valid Polygon 100 0"},
        {"a plain square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {}, "valid Polygon 100 0"},
    };
    auto areas = std::make_unique<TAreaString>();
    for (const Case& c : cases) {
        auto* area = new TAreaElement();
        area->SetCoords(c.ring);
        area->RecalculateRect();
        if (!c.hole.empty()) {
            auto* hole = new TAreaElement();
            hole->SetCoords(c.hole);
            hole->RecalculateRect();
            area->AddHole(hole);
        }
        areas->AddAndUpdateRect(area);
    }
    const TWktTable table = LayerToTable(areas.get());
    ASSERT_EQ(table.Records.size(), std::size(cases));
    QStringList wkts;
    for (const TWktRecord& r : table.Records) {
        QByteArray wkt;
        QString error;
        ASSERT_TRUE(ShapeToWkt(r.Shape, wkt, &error)) << error.toStdString();
        wkts << QString::fromUtf8(wkt);
    }
    const QStringList verdicts = Shapely(wkts);
    ASSERT_EQ(verdicts.size(), wkts.size()) << verdicts.join('|').toStdString();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(verdicts[qsizetype(i)].toStdString(), cases[i].shapely)
            << cases[i].what << ": " << wkts[qsizetype(i)].toStdString();
}

}  // namespace
