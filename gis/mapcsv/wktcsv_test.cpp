/*
 * Tests for reading and writing map shapes as WKT inside CSV, driven through the free functions of
 * the header, with no fixture or state shared between tests. Accepted texts are checked for kind,
 * parts, hole marks and vertices, refused ones for a fragment of the Czech message, so a reworded
 * message breaks tests here. The writer is tested mainly by feeding its output back to the reader
 * and comparing the two tables. The last test goes through real files in a temporary directory,
 * where the path joins the message.
 */
#include "gis/mapcsv/wktcsv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using C = std::vector<TDoubleCoord>;

// Parses a text that must be accepted. The expectation is not fatal, so after a failure the shape
// is still returned and the calling test goes on; the message then shows the WKT and the parser's
// reason.
TWktShape Parse(const char* wkt)
{
    TWktShape shape;
    QString error;
    EXPECT_TRUE(ParseWkt(QByteArrayView(wkt), shape, &error)) << wkt << ": " << error.toStdString();
    return shape;
}

QString ReadError(const QByteArray& bytes)
{
    TWktTable table;
    QString error;
    EXPECT_FALSE(ReadWktCsv(bytes, table, &error)) << bytes.toStdString();
    EXPECT_TRUE(table.Records.empty());
    return error;
}

TEST(WktCsv, ReadsEveryKindWithItsPartsAndHoles)
{
    // The two ways of writing a number, plain decimal and with an exponent: -1.05e6 must come out
    // as exactly -1050000.
    const TWktShape point = Parse("POINT (-750000.5 -1.05e6)");
    EXPECT_EQ(point.Kind, TWktKind::Point);
    ASSERT_EQ(point.Parts.size(), 1u);
    EXPECT_EQ(point.Parts[0].Coords, (C {{-750000.5, -1050000}}));

    // The keyword in lower case, spaces around the whole text, no space before the bracket and a
    // space before a comma are all accepted.
    const TWktShape line = Parse("  linestring(0 0,1.5 2 , -3 4)  ");
    EXPECT_EQ(line.Kind, TWktKind::LineString);
    EXPECT_EQ(line.Parts[0].Coords, (C {{0, 0}, {1.5, 2}, {-3, 4}}));

    const TWktShape polygon
        = Parse("POLYGON ((0 0, 10 0, 10 10, 0 0), (1 1, 2 1, 2 2, 1 1), (5 2, 6 2, 6 3, 5 2))");
    EXPECT_EQ(polygon.Kind, TWktKind::Polygon);
    ASSERT_EQ(polygon.Parts.size(), 3u);
    EXPECT_FALSE(polygon.Parts[0].Hole);
    EXPECT_TRUE(polygon.Parts[1].Hole);
    EXPECT_TRUE(polygon.Parts[2].Hole);
    // Three closed rings of four vertices each give 12, the repeated closing vertex being counted.
    EXPECT_EQ(polygon.VertexCount(), 12u);

    // The second polygon's outer ring is no hole, its own ring after it is.
    const TWktShape multi
        = Parse("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((5 5, 9 5, 9 9, 5 5), (6 6, 7 6, 7 7, 6 6)))");
    EXPECT_EQ(multi.Kind, TWktKind::MultiPolygon);
    ASSERT_EQ(multi.Parts.size(), 3u);
    EXPECT_FALSE(multi.Parts[0].Hole);
    EXPECT_FALSE(multi.Parts[1].Hole);
    EXPECT_TRUE(multi.Parts[2].Hole);

    // Both spellings of a multi-point.
    for (const char* wkt : {"MULTIPOINT ((1 2), (3 4))", "MULTIPOINT (1 2, 3 4)"}) {
        const TWktShape mp = Parse(wkt);
        EXPECT_EQ(mp.Kind, TWktKind::MultiPoint) << wkt;
        ASSERT_EQ(mp.Parts.size(), 2u) << wkt;
        EXPECT_EQ(mp.Parts[1].Coords, (C {{3, 4}})) << wkt;
    }
    const TWktShape ml = Parse("MULTILINESTRING ((0 0, 1 1), (2 2, 3 3, 4 4))");
    EXPECT_EQ(ml.Kind, TWktKind::MultiLineString);
    ASSERT_EQ(ml.Parts.size(), 2u);
    EXPECT_EQ(ml.Parts[1].Coords.size(), 3u);
}

TEST(WktCsv, RefusesFaultyWktWithItsReason)
{
    // Each text has one fault beside a fragment of the message expected for it. Positions count
    // from 1: in "POINT (1 2) x" the x is character 13, and in "POLYGON (0 0, ..." the first 0
    // stands at 10, where the ring's own bracket should open. The ring "0 0, 1 0, 0 0" is closed
    // but has three vertices, so it fails on length; "0 0, 1 0, 1 1, 0 1" has four and fails on
    // closure.
    const struct {
        const char* wkt;
        const char* says;
    } cases[] = {
        {"", "chybí typ geometrie"},
        {"CIRCLE (0 0)", "neznámý typ geometrie \"CIRCLE\""},
        {"POINT EMPTY", "EMPTY"},
        {"POINT Z (1 2 3)", "Z a M"},
        {"POINT (1 2 3)", "víc než dvě souřadnice"},
        {"POINT (1)", "očekává se číslo"},
        {"POINT (1 2", "končí předčasně"},
        {"POINT (1 2) x", "za geometrií následuje další text (znak 13)"},
        {"POINT (1e999 2)", "mimo rozsah"},
        {"POINT (nan 2)", "očekává se číslo"},
        {"POINT (1-2 3)", "nelze přečíst"},
        {"POINT (+1 3)", "nelze přečíst"},
        {"LINESTRING (0 0)", "méně než dva body"},
        {"POLYGON ((0 0, 1 0, 0 0))", "méně než čtyři body"},
        {"POLYGON ((0 0, 1 0, 1 1, 0 1))", "není uzavřen"},
        {"POLYGON (0 0, 1 0, 1 1, 0 0)", "očekává se \"(\" (znak 10"},
        {"MULTIPOLYGON ((0 0, 1 0, 1 1, 0 0))", "očekává se \"(\""},
        {"LINESTRING (0 0, 1 1))", "za geometrií následuje"},
    };
    for (const auto& c : cases) {
        TWktShape shape;
        // Filled beforehand so that the check for empty Parts below proves that a failed parse
        // clears the shape; with a fresh shape it would pass even if nothing were cleared.
        shape.Parts.resize(3);
        QString error;
        EXPECT_FALSE(ParseWkt(QByteArrayView(c.wkt), shape, &error)) << c.wkt;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << c.wkt << " -> " << error.toStdString();
        EXPECT_TRUE(shape.Parts.empty()) << c.wkt;
    }
}

TEST(WktCsv, ReadsTheColumnsAroundTheWktAndEverySeparator)
{
    TWktTable table;
    QString error;
    // A byte order mark, CR LF, an empty line, the WKT column in the middle,
    // quoted fields with the separator and quotes inside.
    ASSERT_TRUE(ReadWktCsv("\xEF\xBB\xBFid;WKT;nazev\r\n"
                           "1;POINT (1 2);\"a;\"\"b\"\"\"\r\n"
                           "\r\n"
                           "2;\"LINESTRING (0 0, 1 1)\";Lesní\n",
        table, &error))
        << error.toStdString();
    EXPECT_EQ(table.Columns, (QStringList {"id", "nazev"}));
    // The position counts from 0 in the full header id, WKT, nazev, while Columns has already lost
    // the WKT column.
    EXPECT_EQ(table.WktColumn, 1);
    ASSERT_EQ(table.Records.size(), 2u);
    EXPECT_EQ(table.Records[0].Values, (QStringList {"1", "a;\"b\""}));
    EXPECT_EQ(table.Records[1].Line, 4);
    EXPECT_EQ(table.Records[1].Values, (QStringList {"2", QString::fromUtf8("Lesní")}));

    // The header holds neither ";" nor a tab, so the comma separates and the polygon has to be
    // quoted. The last line has no line end and must still give a record.
    ASSERT_TRUE(ReadWktCsv("wkt,id\n\"POLYGON ((0 0, 1 0, 1 1, 0 0))\",7", table, &error))
        << error.toStdString();
    ASSERT_EQ(table.Records.size(), 1u);
    EXPECT_EQ(table.Records[0].Shape.Kind, TWktKind::Polygon);
    EXPECT_EQ(table.Records[0].Values, QStringList {"7"});

    // With a tab as the separator, the commas inside the WKT need no quotes.
    ASSERT_TRUE(ReadWktCsv("id\twkt\n3\tMULTIPOINT (1 2, 3 4)\n", table, &error)) << error.toStdString();
    EXPECT_EQ(table.Records[0].Shape.Parts.size(), 2u);

    // A header alone is an empty layer.
    ASSERT_TRUE(ReadWktCsv("id;wkt\n", table, &error));
    // The same table held a record from the read before, so this also shows that a new read
    // replaces the old content.
    EXPECT_TRUE(table.Records.empty());
}

TEST(WktCsv, NamesTheLineOfEveryFaultOfTheFile)
{
    const struct {
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"", "řádek 1: soubor nemá řádek záhlaví"}, {"\n\n", "řádek 3: soubor nemá řádek záhlaví"},
        {"id;geom\n1;POINT (1 2)\n", "řádek 1: záhlaví nemá sloupec \"wkt\""},
        {"wkt;Wkt\n", "řádek 1: záhlaví má sloupec \"wkt\" dvakrát"},
        {"id;wkt\n1;POINT (1 2)\n2;POINT (1 2);x\n", "řádek 3: řádek má 3 polí, záhlaví jich má 2"},
        {"id;wkt\n1;POINT (1 2)\n\n2\n", "řádek 4: řádek má 1 polí"},
        {"id;wkt\n1;\"POINT (1 2)\n", "řádek 2: pole v uvozovkách není ukončeno"},
        {"id;wkt\n1;\"POINT (1 2)\"x\n", "řádek 2: za uvozovkami pole následuje text (pole 2)"},
        {"id;wkt\n1;POINT \"(1 2)\n", "řádek 2: uvozovky uprostřed pole 2"},
        {"id;wkt\n1;  \n", "řádek 2: pole \"wkt\" je prázdné"},
        {"id;wkt\n1;POINT (1 2)\n2;LINESTRING (1 2)\n", "řádek 3: linie má méně než dva body"},
        {QByteArray("id;wkt\n1;POINT (1 2)\n2;POINT (1\0 2)\n", 33), "řádek 3: řádek obsahuje nulový bajt"},
        {"id;wkt\n1;POINT (1 2)\n\xC3\x28;POINT (1 2)\n", "řádek 3: text není v kódování UTF-8"},
        {"id;wkt\n\xED\xA0\x80;POINT (1 2)\n", "řádek 2: text není v kódování UTF-8"},  // a surrogate
        {"id;wkt\n\xE0\x80\x80;POINT (1 2)\n", "řádek 2: text není v kódování UTF-8"},  // overlong
        {"id;wkt\n1;POINT (1 2)\xF0\x9F", "řádek 2: text není v kódování UTF-8"},       // cut short
    };
    for (const auto& c : cases) {
        const QString error = ReadError(c.bytes);
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.says)))
            << c.bytes.toStdString() << " -> " << error.toStdString();
    }
}

TEST(WktCsv, WritesNumbersThatReadBackToTheSameDoubles)
{
    TWktTable table;
    table.Columns = {"id", "text"};
    // The writer puts the WKT column in at this index, between id and text, which gives the header
    // "id;wkt;text" although Columns names just two.
    table.WktColumn = 1;
    // Values that a short or careless number format would lose: the largest finite double, the
    // smallest subnormal (5e-324), a negative zero, and 0.1 and 1/3, which have no exact binary
    // form.
    const double odd[] = {-750000.123, 0.1, -1e-300, 1.7976931348623157e308, 5e-324, -0.0, 1.0 / 3.0};
    TWktRecord points;
    points.Line = 2;
    points.Values = {"1", QString::fromUtf8("a;\"b\"\nc")};
    points.Shape.Kind = TWktKind::MultiPoint;
    // One part with a single vertex for each value, in the order of odd, so that part i can be
    // compared with odd[i] after reading back. Y carries the opposite sign.
    for (double v : odd) points.Shape.Parts.push_back({{{v, -v}}, false});
    table.Records.push_back(points);
    TWktRecord area;
    area.Values = {"2", ""};
    area.Shape.Kind = TWktKind::MultiPolygon;
    // The parts lie in one flat list and the Hole marks alone group them: outer, hole, outer makes
    // two polygons, the first with the hole. The text expected below shows the brackets that
    // follow from this.
    area.Shape.Parts = {{{{0, 0}, {4, 0}, {4, 4}, {0, 0}}, false},
        {{{1, 0.5}, {3, 0.5}, {3, 2}, {1, 0.5}}, true}, {{{9, 9}, {10, 9}, {10, 10}, {9, 9}}, false}};
    table.Records.push_back(area);

    QByteArray out;
    QString error;
    ASSERT_TRUE(WriteWktCsv(table, out, &error)) << error.toStdString();
    EXPECT_TRUE(out.startsWith("id;wkt;text\n")) << out.toStdString();
    EXPECT_TRUE(out.contains(
        "MULTIPOLYGON (((0 0, 4 0, 4 4, 0 0), (1 0.5, 3 0.5, 3 2, 1 0.5)), ((9 9, 10 9, 10 10, 9 9)))"))
        << out.toStdString();

    // The text with a line break is quoted on one record: the reader does
    // not take line breaks inside quotes, so it must refuse it by its line
    // rather than read a different text.
    TWktTable back;
    EXPECT_FALSE(ReadWktCsv(out, back, &error));
    // The line break becomes a space, while the separator and the quotes stay, so the field must
    // still be quoted and its quotes doubled.
    table.Records[0].Values[1] = QString::fromUtf8("a;\"b\" c");
    out.clear();
    ASSERT_TRUE(WriteWktCsv(table, out, &error));
    ASSERT_TRUE(ReadWktCsv(out, back, &error)) << error.toStdString() << out.toStdString();
    ASSERT_EQ(back.Records.size(), 2u);
    EXPECT_EQ(back.Records[0].Values, table.Records[0].Values);
    const auto& parts = back.Records[0].Shape.Parts;
    ASSERT_EQ(parts.size(), std::size(odd));
    for (size_t i = 0; i < parts.size(); ++i) {
        // Compared by bytes because == takes -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&parts[i].Coords[0].X, &odd[i], sizeof(double)), 0) << odd[i];
        EXPECT_EQ(parts[i].Coords[0].Y, -odd[i]);
    }
    EXPECT_EQ(back.Records[1].Shape.Parts.size(), 3u);
    EXPECT_TRUE(back.Records[1].Shape.Parts[1].Hole);
    EXPECT_FALSE(back.Records[1].Shape.Parts[2].Hole);
}

// Read, written and read again: the same columns and records. The first
// file's header starts with a byte order mark that is a column's name
// once the real mark is passed over; the second has the WKT column alone,
// so its header holds no ";" and the reader splits at commas.
TEST(WktCsv, WhatIsReadIsWrittenBackToTheSameTable)
{
    // The first literal is split before "a" because a hex escape takes in every hex digit after
    // it, so "\xBFa" would be read as one escape. In the second file the mark follows a space, so
    // it is not at the start and belongs to the name; its record has an empty first value. The
    // last file has a CR that is not before an LF, and a field of four quotes that stands for one
    // quote.
    const QByteArray files[] = {
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "a;wkt\n1;POINT (1 2)\n",
        " \xEF\xBB\xBF;wkt\n;POINT (1 2)\n",
        "wkt\n\"LINESTRING (0 0, 1 1)\"\n",
        "wkt\nPOINT (1\t2)\n",
        "a;wkt;b\n x\r;MULTIPOINT (1 2, 3 4);\"\"\"\"\n",
    };
    for (const QByteArray& file : files) {
        TWktTable table, again;
        QString error;
        ASSERT_TRUE(ReadWktCsv(file, table, &error)) << file.toStdString() << ": " << error.toStdString();
        QByteArray written;
        ASSERT_TRUE(WriteWktCsv(table, written, &error)) << error.toStdString();
        ASSERT_TRUE(ReadWktCsv(written, again, &error))
            << written.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(again.Columns, table.Columns) << written.toStdString();
        ASSERT_EQ(again.Records.size(), table.Records.size()) << written.toStdString();
        for (size_t i = 0; i < table.Records.size(); ++i) {
            EXPECT_EQ(again.Records[i].Values, table.Records[i].Values) << written.toStdString();
            // Shapes are compared here by their number of vertices; the exact coordinates are the
            // matter of the number test above.
            EXPECT_EQ(again.Records[i].Shape.VertexCount(), table.Records[i].Shape.VertexCount());
        }
    }
}

TEST(WktCsv, RefusesToWriteAShapeThatIsNone)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Shapes built by hand, which the parser would not give. The braces go from the list of parts
    // to the part, its vertices and the vertex, with the Hole mark after the vertices. The last
    // case has two outer rings, which a multi-polygon may hold but a single polygon may not.
    const struct {
        TWktKind kind;
        std::vector<TWktPart> parts;
        const char* says;
    } cases[] = {
        {TWktKind::Point, {}, "nemá žádnou část"},
        {TWktKind::Point, {{{{1, inf}}, false}}, "není konečné"},
        {TWktKind::Point, {{{{1, 2}, {3, 4}}, false}}, "právě jeden vrchol"},
        {TWktKind::LineString, {{{{1, 2}}, false}}, "méně než dva body"},
        {TWktKind::LineString, {{{{1, 2}, {3, 4}}, false}, {{{1, 2}, {3, 4}}, false}}, "víc částí"},
        {TWktKind::Polygon, {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false}}, "není uzavřen"},
        {TWktKind::Polygon, {{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, true}}, "díra plochy stojí před"},
        {TWktKind::Polygon,
            {{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, false}, {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, false}},
            "dva vnější prstence"},
    };
    for (const auto& c : cases) {
        TWktShape shape;
        shape.Kind = c.kind;
        shape.Parts = c.parts;
        QByteArray out;
        QString error;
        EXPECT_FALSE(ShapeToWkt(shape, out, &error)) << c.says;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
    }
}

TEST(WktCsv, AFileThatCannotBeReadIsSaidByItsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TWktTable table;
    QString error;
    // A file that cannot be opened has no line to name, so the message goes straight from the path
    // to the reason.
    EXPECT_FALSE(ReadWktCsvFile(dir.filePath("none.csv"), table, &error));
    EXPECT_TRUE(error.startsWith(
        QString::fromUtf8("Soubor ") + dir.filePath("none.csv") + QString::fromUtf8(" nelze číst")))
        << error.toStdString();

    QFile f(dir.filePath("bad.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("id;wkt\n1;POINT (1 2)\n2;POINT (x 2)\n");
    // Closing writes out what QFile still buffers; without it the reader could find the file empty
    // or cut short.
    f.close();
    EXPECT_FALSE(ReadWktCsvFile(f.fileName(), table, &error));
    // The whole message is compared, showing what each layer adds: the path, the line in the file
    // and the parser's reason. The character counts within the WKT field, not the line: x is 8th
    // in "POINT (x 2)" but 10th on its line.
    EXPECT_EQ(error,
        QString::fromUtf8("Soubor ") + f.fileName()
            + QString::fromUtf8(", řádek 3: očekává se číslo (znak 8 textu WKT)"));
}

}  // namespace
