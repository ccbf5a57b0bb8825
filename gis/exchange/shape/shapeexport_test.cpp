// The shapefile export checked by GDAL's reader (ogrinfo) and by the bytes
// of the files: polygons with holes closed and oriented as the format
// requires whatever the model's rings were, record numbers without gaps
// when the layer mixes kinds, multi-areas one record per part, the
// attribute rows through the transfer list, the projection beside them,
// and the messages of a run that cannot start.
#include "gis/exchange/shape/shapeexport.h"

#include "core/registration.h"
#include "core/values/values.h"
#include "gis/exchange/fielddefs.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "platform/ui/headlessui.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace shapeexport_test {

using Ring = std::vector<TDoubleCoord>;

// The rings go in exactly as given, open or closed and in either direction, so a test can feed the
// exporter rings the format would not accept. SetCoords gets a copy because the parameters are
// const. The rectangle is recalculated once the vertices are set, for the outer ring and for each
// hole.
TAreaElement* Area(const Ring& outer, const std::vector<Ring>& holes = {})
{
    auto* area = new TAreaElement();
    area->SetCoords(Ring(outer));
    area->RecalculateRect();
    for (const Ring& h : holes) {
        auto* hole = new TAreaElement();
        hole->SetCoords(Ring(h));
        hole->RecalculateRect();
        area->AddHole(hole);
    }
    return area;
}

// Takes any geometry, not just a single area: the multi-area test passes a TMultiAreaElement
// through here. The druh value is what the tests later look for in the DRUH column to tell which
// object a row came from.
TOrvikAreaElement* Object(TGeometry* shape, qint16 druh)
{
    auto* e = new TOrvikAreaElement();
    e->SetGeometry(shape);
    e->Druh = druh;
    return e;
}

TOrvikLineElement* Line(const Ring& vertices, qint16 druh)
{
    auto* shape = new TPolyLineElement();
    shape->SetCoords(Ring(vertices));
    shape->RecalculateRect();
    auto* e = new TOrvikLineElement();
    e->SetGeometry(shape);
    e->Druh = druh;
    return e;
}

// Returns empty text when ogrinfo is not installed and "FAILED" when it exits with an error or
// runs over 60 seconds, so a search for expected content fails in both cases. The -al switch lists
// every feature with its attributes and geometry, which is the text the tests search.
QString OgrInfo(const QString& path)
{
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty()) return {};
    QProcess p;
    p.start(ogrinfo, {QStringLiteral("-ro"), QStringLiteral("-al"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("FAILED");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The rings of every polygon record of a .shp, read from its bytes.
std::vector<std::vector<Ring>> PolygonRings(const QString& path)
{
    // An unreadable file gives an empty list, which the caller's check of the record count then
    // reports.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    std::vector<std::vector<Ring>> out;
    // The main file starts with a 100-byte header, and the records follow it without gaps.
    qsizetype at = 100;
    while (at + 8 <= b.size()) {
        // The 8-byte record header is big-endian and gives the content length in 16-bit words,
        // while the content after it is little-endian.
        const int words = qFromBigEndian<qint32>(b.constData() + at + 4);
        const char* c = b.constData() + at + 8;
        // The content opens with a 4-byte shape type and a 32-byte bounding box, so the part count
        // sits at 36, the point count at 40 and the part start indexes at 44.
        const int parts = qFromLittleEndian<qint32>(c + 36), points = qFromLittleEndian<qint32>(c + 40);
        std::vector<Ring> rings;
        for (int p = 0; p < parts; ++p) {
            const int from = qFromLittleEndian<qint32>(c + 44 + 4 * p);
            // A part ends where the next one starts, and the last ends at the point count. With
            // starts 0 and 5 and 10 points, the rings are points 0 to 4 and 5 to 9.
            const int to = p + 1 < parts ? qFromLittleEndian<qint32>(c + 44 + 4 * (p + 1)) : points;
            Ring r;
            for (int i = from; i < to; ++i) {
                // Points of 16 bytes follow the start indexes. With two parts they begin at 44 + 8
                // = 52, so point 5 is at 132.
                const char* xy = c + 44 + 4 * parts + 16 * i;
                r.push_back({qFromLittleEndian<double>(xy), qFromLittleEndian<double>(xy + 8)});
            }
            rings.push_back(r);
        }
        out.push_back(rings);
        // The length leaves out the record header, hence the extra 8. A record with two rings of
        // five points has 44 + 8 + 160 = 212 bytes of content, that is 106 words, and the step is
        // 220.
        at += 8 + 2 * qsizetype(words);
    }
    return out;
}

// Shoelace sum: positive for an anticlockwise ring, negative for a clockwise one. The ring must be
// closed, since no edge from the last point back to the first is added. For (100 0, 100 10, 110
// 10, 110 0, 100 0) the terms are 1000, -100, -1100 and 0, giving -100.
double SignedArea(const Ring& r)
{
    double s = 0;
    for (size_t i = 0; i + 1 < r.size(); ++i) s += r[i].X * r[i + 1].Y - r[i + 1].X * r[i].Y;
    return s / 2;
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty directory, an
// empty message list and a tool without field definitions.
class ShapeExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterExchangeClasses();
        RegisterExchangeShapeClasses();
        // A fatal failure in SetUp keeps the test body from running, so a missing ogrinfo is
        // reported here instead of as many failed text searches.
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty())
            << "ogrinfo (gdal-bin) checks the files";
    }
    // Call it once per test: the field definitions and transfer entries are appended to the
    // fixture's one tool, so a second call would add them again.
    TExportSHPFile& Tool(TEntity* layer, const QString& name)
    {
        tool.SetLayer(layer);
        tool.FileName = dir.filePath(name);
        tool.ExportDBF = true;
        tool.NextFieldDef(QStringLiteral("RECNO,N,6"));
        // Separated by blanks on purpose, to cover the other form NextFieldDef accepts.
        tool.NextFieldDef(QStringLiteral("DRUH N 4"));
        tool.NextFieldDef(QStringLiteral("PLOCHA,N,12,2"));
        // The target is in lower case although the field was defined as RECNO, so the column is
        // filled only if the names are matched without regard to case.
        tool.TransferModel()->AddNameString(QStringLiteral("RecNo"), QStringLiteral("recno"));
        tool.TransferModel()->AddNameString(QStringLiteral("Druh"), QStringLiteral("DRUH"));
        tool.TransferModel()->AddNameString(QStringLiteral("G_Area"), QStringLiteral("PLOCHA"));
        return tool;
    }

    QTemporaryDir dir;
    dx::ui::HeadlessUi ui;
    // Declared after ui, which it refers to, and so destroyed before it. The tool comes last and
    // goes first, while the directory and the UI still exist.
    dx::ui::ScopedUi scoped {ui};
    TExportSHPFile tool;
};

TEST_F(ShapeExport, PolygonsReadBackClosedAndOrientedWithTheirAttributes)
{
    TGeometryElementCollection layer;
    // Outer ring anticlockwise and open, its hole clockwise and open: the
    // file needs both closed, the outer clockwise and the hole anticlockwise.
    layer.AddElement(
        Object(Area({{0, 0}, {40, 0}, {40, 30}, {0, 30}}, {{{10, 10}, {10, 20}, {20, 20}, {20, 10}}}), 7));
    // Already closed and clockwise.
    layer.AddElement(Object(Area({{100, 0}, {100, 10}, {110, 10}, {110, 0}, {100, 0}}), 8));
    // A multi-area of two parts: two records, the same attributes.
    auto* multi = new TMultiAreaElement();
    // Both triangles are open and anticlockwise, so each needs a closing point and a reversal in
    // the file.
    multi->AddAndUpdateRect(Area({{200, 0}, {210, 0}, {210, 10}}));
    multi->AddAndUpdateRect(Area({{300, 0}, {310, 0}, {310, 10}}));
    layer.AddElement(Object(multi, 9));
    // The odd extension and the subfolder, which the new directory does not have yet, are
    // deliberate: the files are expected as plochy.shp and plochy.shx inside out.
    Tool(&layer, QStringLiteral("out/plochy.xyz")).DoIt();
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty())
        << ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('\n')).toStdString();

    const QString shp = dir.filePath(QStringLiteral("out/plochy.shp"));
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out/plochy.shx"))));
    const QString info = OgrInfo(shp);
    EXPECT_TRUE(info.contains(QStringLiteral("Geometry: Polygon"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: 4"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Krovak"))) << info.toStdString();
    // A reversed ring keeps its first vertex: 0 0, 40 0, 40 30, 0 30 comes back as 0 0, 0 30, 40
    // 30, 40 0, 0 0. The second polygon was already right and is expected unchanged.
    const QStringList wkt = {
        QStringLiteral("POLYGON ((0 0,0 30,40 30,40 0,0 0),(10 10,20 10,20 20,10 20,10 10))"),
        QStringLiteral("POLYGON ((100 0,100 10,110 10,110 0,100 0))"),
        QStringLiteral("POLYGON ((200 0,210 10,210 0,200 0))"),
        QStringLiteral("POLYGON ((300 0,310 10,310 0,300 0))"),
    };
    qsizetype at = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype feature = info.indexOf(QStringLiteral("OGRFeature(plochy):%1").arg(i), at);
        ASSERT_GE(feature, 0) << i;
        // Cuts out the text of one feature. After the last one indexOf gives -1, the length turns
        // negative and mid runs to the end of the text.
        const QString block
            = info.mid(feature, info.indexOf(QStringLiteral("OGRFeature"), feature + 1) - feature);
        // ogrinfo numbers features from 0 and RECNO counts from 1. The type in brackets is left
        // open, and the closing word boundary keeps 1 from matching 10.
        EXPECT_TRUE(block.contains(QRegularExpression(QStringLiteral("RECNO \\(\\w+\\) = %1\\b").arg(i + 1))))
            << block.toStdString();
        // Features 0 and 1 are the objects with 7 and 8; features 2 and 3 are the two parts of the
        // multi-area and share 9.
        const int druh = i < 2 ? 7 + i : 9;
        EXPECT_TRUE(block.contains(QRegularExpression(QStringLiteral("DRUH \\(\\w+\\) = %1\\b").arg(druh))))
            << block.toStdString();
        EXPECT_TRUE(block.contains(wkt[i])) << block.toStdString();
        at = feature + 1;
    }
    // The area is net of the hole: 40 x 30 less 10 x 10. One or two decimal zeros are accepted.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("PLOCHA \\(\\w+\\) = 1100.00?\\b"))))
        << info.toStdString();

    // The bytes: every ring closed, outer rings clockwise, holes not.
    const auto records = PolygonRings(shp);
    ASSERT_EQ(records.size(), 4u);
    ASSERT_EQ(records[0].size(), 2u);
    for (const auto& rings : records)
        for (size_t r = 0; r < rings.size(); ++r) {
            ASSERT_GE(rings[r].size(), 4u);
            EXPECT_EQ(rings[r].front(), rings[r].back());
            // The area must be negative for the first ring of a record and not negative for the
            // rings after it, which are holes.
            EXPECT_EQ(SignedArea(rings[r]) < 0, r == 0);
        }
    // The .shx holds one entry per record.
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("out/plochy.shx"))).size(), 100 + 8 * 4);
}

TEST_F(ShapeExport, ShapesOfAnotherKindTakeNoRecordNumber)
{
    TGeometryElementCollection layer;
    layer.AddElement(Line({{0, 0}, {10, 5}}, 1));
    // The area stands between the two lines so that a number wrongly spent on it would show: the
    // second line would then get RECNO 3 instead of 2.
    layer.AddElement(Object(Area({{0, 0}, {1, 0}, {1, 1}}), 2));
    layer.AddElement(Line({{-700000.5, -1100000.25}, {-700010, -1100000}, {-700020, -1100010}}, 3));
    Tool(&layer, QStringLiteral("linie.shp")).DoIt();
    const QString info = OgrInfo(dir.filePath(QStringLiteral("linie.shp")));
    EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: 2"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("LINESTRING (0 0,10 5)"))) << info.toStdString();
    EXPECT_TRUE(
        info.contains(QStringLiteral("LINESTRING (-700000.5 -1100000.25,-700010 -1100000,-700020 -1100010)")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("RECNO \\(\\w+\\) = 2\\b"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("DRUH \\(\\w+\\) = 3\\b"))))
        << info.toStdString();
    EXPECT_FALSE(info.contains(QRegularExpression(QStringLiteral("RECNO \\(\\w+\\) = 3\\b"))))
        << info.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("linie.prj"))));
}

TEST_F(ShapeExport, PointsAndTheMessagesOfARunThatCannotStart)
{
    TGeometryElementCollection layer;
    auto* point = new TPointElement();
    // A rectangle of zero size places the point at its corner.
    point->SetByDoubleRect({-650000, -1100000, -650000, -1100000});
    auto* e = new TOrvikPointElement();
    e->SetGeometry(point);
    layer.AddElement(e);
    TExportSHPFile points;
    points.SetLayer(&layer);
    points.FileName = dir.filePath(QStringLiteral("body"));
    points.DoIt();
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
    const QString info = OgrInfo(dir.filePath(QStringLiteral("body.shp")));
    EXPECT_TRUE(info.contains(QStringLiteral("POINT (-650000 -1100000)"))) << info.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("body.dbf"))));  // ExportDBF off

    // Each failing call below adds exactly one message, and the list is compared whole and in
    // order. This tool has no layer.
    TExportSHPFile none;
    none.DoIt();
    points.FileName.clear();
    points.DoIt();
    points.NextFieldDef(QStringLiteral("NAZEV,C"));
    TGeometryElementCollection odd;
    // The object has no geometry, so no shape type can be found. The tool has no file name either,
    // yet the expected message is about the type, so the type must be checked before the name.
    odd.AddElement(new TOrvikPointElement());
    TExportSHPFile unknown;
    unknown.SetLayer(&odd);
    unknown.DoIt();
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList({QStringLiteral(" Vrstva pro export není definována nebo je prázdná!"),
            QStringLiteral("Export SHP Chybí jméno souboru pro export!"),
            QStringLiteral("Error field definition: NAZEV,C"),
            QStringLiteral("Export SHP Vrstva obsahuje elementy neznámého typu!")}));
    // A width that is not a number does not refuse the definition; the field gets width 3. The
    // count of 1 also shows that the refused two-item definition left nothing behind.
    points.NextFieldDef(QStringLiteral("NAZEV,C,X"));
    ASSERT_EQ(points.DBFDefinition()->Count(), 1);
    EXPECT_EQ(dynamic_cast<TFieldDefElement*>(points.DBFDefinition()->Get(0))->dbSize, 3);
}

}  // namespace shapeexport_test

namespace shapeexport_test {

// The attribute table of a written shapefile walked by row number: each
// row holds what ogrinfo reads in the feature of that number; moves
// forwards and back, rows out of range, another file and a missing one;
// integer fields formatted.
TEST_F(ShapeExport, TheAttributeTableIsWalkedByRowNumber)
{
    TGeometryElementCollection layer;
    // Object i carries druh 30 + i and becomes row i + 1, so row n must hold 29 + n.
    for (int i = 0; i < 5; ++i)
        layer.AddElement(
            Object(Area({{i * 100.0, 0}, {i * 100.0 + 10, 0}, {i * 100.0 + 10, 10}}), qint16(30 + i)));
    Tool(&layer, QStringLiteral("walk.shp")).DoIt();
    const QString dbf = dir.filePath(QStringLiteral("walk.dbf"));
    const QString info = OgrInfo(dir.filePath(QStringLiteral("walk.shp")));
    ASSERT_TRUE(info.contains(QStringLiteral("Feature Count: 5"))) << info.toStdString();

    TShapeDBFTable table;
    EXPECT_EQ(table.ActualRecNo(), -1);
    ASSERT_TRUE(table.SetForNameRecNo(dbf, 3));
    EXPECT_EQ(table.ActualRecNo(), 3);
    // The order covers staying on the row, jumps forwards and jumps back. It ends on row 2, and
    // the checks after the loop depend on that.
    for (int n : {3, 5, 1, 4, 2}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(table.GoToRecNo(n));
        EXPECT_EQ(table.ActualRecNo(), n);
        bool isInteger = false;
        qint32 druh = 0;
        table.FieldAsStringAndInteger(QStringLiteral("druh"), isInteger, druh);
        EXPECT_TRUE(isInteger);
        EXPECT_EQ(druh, 29 + n);
        // The same row as ogrinfo reads it (features count from 0).
        const qsizetype feature = info.indexOf(QStringLiteral("OGRFeature(walk):%1").arg(n - 1));
        ASSERT_GE(feature, 0);
        const QString block
            = info.mid(feature, info.indexOf(QStringLiteral("OGRFeature"), feature + 1) - feature);
        EXPECT_TRUE(block.contains(QRegularExpression(QStringLiteral("DRUH \\(\\w+\\) = %1\\b").arg(druh))))
            << block.toStdString();
        EXPECT_TRUE(block.contains(QRegularExpression(QStringLiteral("RECNO \\(\\w+\\) = %1\\b").arg(n))))
            << block.toStdString();
        EXPECT_EQ(table.IntegerFieldAsFormatedString(QStringLiteral("RECNO"), QStringLiteral("R%.3d|")),
            QStringLiteral("R00%1|").arg(n));
    }
    // A refused move leaves the table on its row, here still 2.
    EXPECT_FALSE(table.GoToRecNo(0));
    EXPECT_FALSE(table.GoToRecNo(6));
    EXPECT_EQ(table.ActualRecNo(), 2);
    // Row 2 holds 31. Width 5 pads it with three blanks, which follow the blank already in the
    // text.
    EXPECT_EQ(table.IntegerFieldAsFormatedString(QStringLiteral("DRUH"), QStringLiteral("Druh %5d.")),
        QStringLiteral("Druh    31."));
    EXPECT_EQ(table.IntegerFieldAsFormatedString(QStringLiteral("DRUH"), QStringLiteral("%.4d%%")),
        QStringLiteral("0031%"));
    // 31 is 1f in hexadecimal, and the minus sign puts the padding to width 4 on the right.
    EXPECT_EQ(table.IntegerFieldAsFormatedString(QStringLiteral("DRUH"), QStringLiteral("%-4x|")),
        QStringLiteral("1f  |"));
    // Three ways to raise: a field that does not exist, a second conversion in the format, and a
    // conversion that is not for integers.
    EXPECT_ANY_THROW(table.IntegerFieldAsFormatedString(QStringLiteral("NENI"), QStringLiteral("%d")));
    EXPECT_ANY_THROW(table.IntegerFieldAsFormatedString(QStringLiteral("DRUH"), QStringLiteral("%d %d")));
    EXPECT_ANY_THROW(table.IntegerFieldAsFormatedString(QStringLiteral("DRUH"), QStringLiteral("%s")));
    bool isInteger = true;
    qint32 v = 1;
    EXPECT_ANY_THROW(table.FieldAsStringAndInteger(QStringLiteral("NENI"), isInteger, v));

    // The same name keeps the row; a missing file has no fields.
    EXPECT_TRUE(table.SetForName(dbf));
    EXPECT_EQ(table.ActualRecNo(), 2);
    // Failing to switch also drops the table held before, so the row becomes unknown and the old
    // fields are gone. The same object can still open a file afterwards, as the next lines show.
    EXPECT_FALSE(table.SetForNameRecNo(dir.filePath(QStringLiteral("none.dbf")), 1));
    EXPECT_EQ(table.ActualRecNo(), -1);
    EXPECT_FALSE(table.FieldExists(QStringLiteral("DRUH")));
    ASSERT_TRUE(table.SetForNameRecNo(dbf, 5));
    EXPECT_EQ(table.GetFieldAsString(QStringLiteral("DRUH")).trimmed(), QStringLiteral("34"));
}

}  // namespace shapeexport_test
