#include "gis/processing/imports/dgnfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

using namespace dx::dgn;

namespace {

// Writes the CSV text (columns id, WKT, lab) and turns it into a 2D design
// file with ogr2ogr, a millimetre a unit of resolution, unless extra gives
// the creation options of the units and dimension; the features with a
// label become texts. The global origin is "x,y,z".
QByteArray DesignFileFromCsv(const QTemporaryDir& dir, const QByteArray& csv, const QStringList& extra = {},
    const QString& origin = QStringLiteral("0,0,0"))
{
    const QString ogr2ogr = QStandardPaths::findExecutable(QStringLiteral("ogr2ogr"));
    if (ogr2ogr.isEmpty()) return {};
    QFile f(dir.path() + QStringLiteral("/src.csv"));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(csv);
    f.close();
    const QString out = dir.path() + QStringLiteral("/out.dgn");
    QFile::remove(out);
    QStringList args {QStringLiteral("-f"), QStringLiteral("DGN"), out, f.fileName(), QStringLiteral("-oo"),
        QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-dialect"), QStringLiteral("sqlite"),
        QStringLiteral("-sql"),
        QStringLiteral("SELECT geometry, CASE WHEN lab <> '' THEN 'LABEL(t:\"' || lab || '\",s:2g,a:30)' END "
                       "AS OGR_STYLE FROM src"),
        QStringLiteral("-dsco"), QStringLiteral("ORIGIN=") + origin};
    const QStringList units = extra.isEmpty() ? QStringList {QStringLiteral("UOR_PER_SUB_UNIT=100"),
                                  QStringLiteral("SUB_UNITS_PER_MASTER_UNIT=10"), QStringLiteral("3D=OFF")}
                                              : extra;
    for (const QString& o : units) args << QStringLiteral("-dsco") << o;
    QProcess p;
    p.start(ogr2ogr, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    QByteArray data;
    QString error;
    EXPECT_TRUE(OpenDgn(out, &data, &error)) << error.toStdString();
    return data;
}

#define NEED_OGR2OGR()                                                                                       \
    if (QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty())                                 \
    GTEST_SKIP() << "ogr2ogr is missing"

std::vector<TDgnPoint> Pts(std::initializer_list<std::pair<double, double>> xy)
{
    std::vector<TDgnPoint> v;
    for (auto [x, y] : xy) v.push_back({x, y, 0});
    return v;
}

void ExpectPoints(const std::vector<TDgnPoint>& got, const std::vector<TDgnPoint>& want, double tol)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tol) << "vertex " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << "vertex " << i;
    }
}

// The elements of a file as (position, type, byte length), walked by the
// word counts alone.
struct Walked {
    int64_t pos;
    int type;
    int64_t len;
};
std::vector<Walked> Walk(const QByteArray& d)
{
    std::vector<Walked> out;
    int64_t pos = 0;
    while (pos + 4 <= d.size()) {
        const auto b = reinterpret_cast<const uint8_t*>(d.constData()) + pos;
        if (b[0] == 0xFF && b[1] == 0xFF) break;
        const int64_t len = 4 + 2 * int64_t(b[2] | (b[3] << 8));
        out.push_back({pos, b[1] & 0x7F, len});
        pos += len;
    }
    return out;
}

void PutWord(QByteArray& d, qsizetype off, uint16_t w)
{
    d[off] = char(w & 0xFF);
    d[off + 1] = char(w >> 8);
}
void PutInt32(QByteArray& d, qsizetype off, int32_t v)
{
    PutWord(d, off, uint16_t(uint32_t(v) >> 16));
    PutWord(d, off + 2, uint16_t(uint32_t(v) & 0xFFFF));
}

constexpr char kLayer[]
    = "id,WKT,lab\n"
      "1,\"LINESTRING (-745000.5 -1040000.25,-744990 -1040010,-744980.75 -1040005)\",\n"
      "2,\"LINESTRING (-744000 -1041000,-743900 -1041100)\",\n"
      "3,\"POLYGON ((-745100 -1040100,-745000 -1040100,-745000 -1040000,-745100 -1040100))\",\n"
      "4,\"POINT (-745050 -1040050)\",Buk 3\n"
      "5,\"POINT (-745010.5 -1040020)\",Smrk\n";

}  // namespace

// A layer written by another program reads back as its source: the same
// vertices in the same order, the shape closed, the texts at their points.
TEST(DgnFile, ReadsWhatAnotherProgramWrote)
{
    NEED_OGR2OGR();
    QTemporaryDir dir;
    const QByteArray data = DesignFileFromCsv(dir, kLayer);
    ASSERT_FALSE(data.isEmpty());
    EXPECT_TRUE(IdentifyDgn(data));
    const TDgnDrawing d = ReadDgn(data);
    EXPECT_TRUE(d.headerRead);
    EXPECT_TRUE(d.endMarker);
    EXPECT_FALSE(d.is3d);
    EXPECT_TRUE(d.problems.empty()) << d.problems.front().reason.toStdString();
    std::vector<const TDgnElement*> lines, texts;
    for (const TDgnElement& e : d.elements) {
        if (e.kind == TDgnKind::Line) lines.push_back(&e);
        if (e.kind == TDgnKind::Text) texts.push_back(&e);
    }
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(texts.size(), 2u);
    const double tol = 1e-3;
    EXPECT_EQ(lines[0]->type, 4);
    EXPECT_EQ(d.prep, 1000);
    ExpectPoints(
        lines[0]->points, Pts({{-745000.5, -1040000.25}, {-744990, -1040010}, {-744980.75, -1040005}}), tol);
    ExpectPoints(lines[1]->points, Pts({{-744000, -1041000}, {-743900, -1041100}}), tol);
    EXPECT_EQ(lines[2]->type, 6);
    ExpectPoints(lines[2]->points,
        Pts({{-745100, -1040100}, {-745000, -1040100}, {-745000, -1040000}, {-745100, -1040100}}), tol);
    EXPECT_EQ(texts[0]->text, QStringLiteral("Buk 3"));
    EXPECT_EQ(texts[1]->text, QStringLiteral("Smrk"));
    ExpectPoints(texts[0]->points, Pts({{-745050, -1040050}}), tol);
    ExpectPoints(texts[1]->points, Pts({{-745010.5, -1040020}}), tol);
    EXPECT_NEAR(texts[0]->rotation, 30 * M_PI / 180, 1e-6);
    for (const TDgnElement& e : d.elements) {
        EXPECT_EQ(e.level, 0);
        EXPECT_FALSE(e.complex);
    }
}

// A line of more vertices than one element holds is written as a complex
// chain of line strings (and a ring as a complex shape); joined at their
// shared ends the components give back the source's line.
TEST(DgnFile, ComplexChainsJoinToTheSourceLine)
{
    NEED_OGR2OGR();
    QString line, ring;
    std::vector<TDgnPoint> lineWant, ringWant;
    for (int i = 0; i < 250; ++i) {
        const double x = -745000 + i * 1.5, y = -1040000 + 20 * std::sin(i / 10.0);
        line += QStringLiteral("%1%2 %3").arg(i ? "," : "").arg(x, 0, 'f', 3).arg(y, 0, 'f', 3);
        lineWant.push_back({std::round(x * 1000) / 1000, std::round(y * 1000) / 1000, 0});
    }
    for (int i = 0; i < 180; ++i) {
        const double t = i * 2 * M_PI / 180;
        const double x = std::round((-744500 + 50 * std::cos(t)) * 100) / 100;
        const double y = std::round((-1040500 + 50 * std::sin(t)) * 100) / 100;
        ring += QStringLiteral("%1 %2,").arg(x, 0, 'f', 2).arg(y, 0, 'f', 2);
        ringWant.push_back({x, y, 0});
    }
    ring += QStringLiteral("%1 %2").arg(ringWant[0].x, 0, 'f', 2).arg(ringWant[0].y, 0, 'f', 2);
    ringWant.push_back(ringWant[0]);
    QTemporaryDir dir;
    const QByteArray csv
        = "id,WKT,lab\n1,\"LINESTRING (" + line.toUtf8() + ")\",\n2,\"POLYGON ((" + ring.toUtf8() + "))\",\n";
    const QByteArray data = DesignFileFromCsv(dir, csv);
    ASSERT_FALSE(data.isEmpty());
    const TDgnDrawing d = ReadDgn(data);
    EXPECT_TRUE(d.problems.empty());
    // Components follow their chain or shape header, flagged as complex;
    // join them per header.
    std::vector<int64_t> headers;
    for (const Walked& w : Walk(data))
        if (w.type == 12 || w.type == 14) headers.push_back(w.pos);
    ASSERT_EQ(headers.size(), 2u);
    std::vector<std::vector<TDgnPoint>> joined(2);
    int complexParts = 0;
    for (const TDgnElement& e : d.elements) {
        if (e.kind != TDgnKind::Line) continue;
        ASSERT_TRUE(e.complex);
        ++complexParts;
        auto& j = joined[e.offset > headers[1] ? 1 : 0];
        if (j.empty()) {
            j = e.points;
            continue;
        }
        size_t from = 0;
        if (std::fabs(j.back().x - e.points.front().x) < 1e-6
            && std::fabs(j.back().y - e.points.front().y) < 1e-6)
            from = 1;
        j.insert(j.end(), e.points.begin() + long(from), e.points.end());
    }
    EXPECT_GE(complexParts, 4);
    ExpectPoints(joined[0], lineWant, 1e-3);
    ExpectPoints(joined[1], ringWant, 1e-3);
}

// A vertex or character count larger than the element's own words is
// refused with the element's name and position, and the elements after it
// are read as they stand.
TEST(DgnFile, CountsBeyondTheElementAreRefused)
{
    NEED_OGR2OGR();
    QTemporaryDir dir;
    const QByteArray clean = DesignFileFromCsv(dir, kLayer);
    ASSERT_FALSE(clean.isEmpty());
    const std::vector<Walked> walked = Walk(clean);
    int64_t stringPos = -1, textPos = -1, stringLen = 0, textLen = 0;
    for (const Walked& w : walked) {
        if (w.type == 4 && stringPos < 0) stringPos = w.pos, stringLen = w.len;
        if (w.type == 17 && textPos < 0) textPos = w.pos, textLen = w.len;
    }
    ASSERT_GE(stringPos, 0);
    ASSERT_GE(textPos, 0);
    // The most the elements can hold (vertices from byte 38, 8 bytes each;
    // characters from byte 60), so one more reaches past them.
    const int fitVertices = int((stringLen - 38) / 8), fitChars = int(textLen - 60);
    ASSERT_LT(fitChars, 255);
    struct Case {
        const char* what;
        int64_t pos;
        int64_t off;
        int value;
        bool isByte;
        const char* name;
    } cases[] = {
        {"vertices one too many", stringPos, 36, fitVertices + 1, false, "LINE_STRING_ELM"},
        {"vertices far too many", stringPos, 36, 65535, false, "LINE_STRING_ELM"},
        {"characters one too many", textPos, 58, fitChars + 1, true, "TEXT_ELM"},
        {"characters far too many", textPos, 58, 255, true, "TEXT_ELM"},
    };
    // As many as fit are read.
    {
        QByteArray data = clean;
        PutWord(data, qsizetype(stringPos + 36), uint16_t(fitVertices));
        data[qsizetype(textPos + 58)] = char(fitChars);
        EXPECT_TRUE(ReadDgn(data).problems.empty());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray data = clean;
        if (c.isByte)
            data[qsizetype(c.pos + c.off)] = char(c.value);
        else
            PutWord(data, c.pos + c.off, uint16_t(c.value));
        const TDgnDrawing d = ReadDgn(data);
        ASSERT_EQ(d.problems.size(), 1u);
        EXPECT_EQ(d.problems[0].offset, c.pos);
        EXPECT_EQ(d.problems[0].message,
            QStringLiteral("Chyba importu: %1   %2").arg(QLatin1String(c.name)).arg(c.pos));
        // Everything else is there, unchanged.
        const TDgnDrawing ref = ReadDgn(clean);
        EXPECT_EQ(d.elements.size() + 1, ref.elements.size());
        for (const TDgnElement& e : d.elements) {
            EXPECT_NE(e.offset, c.pos);
            for (const TDgnElement& r : ref.elements)
                if (r.offset == e.offset) {
                    EXPECT_EQ(e.text, r.text);
                    ExpectPoints(e.points, r.points, 0);
                }
        }
    }
}

// A coordinate that lands beyond 1e8 is reported, never made the origin
// point: the element is left out with its name and position, its
// neighbours stay.
TEST(DgnFile, CoordinatesBeyondTheLimitAreReported)
{
    NEED_OGR2OGR();
    QTemporaryDir dir;
    // One unit of resolution a master unit, so that a stored integer is a
    // map coordinate and 2e9 lies beyond the limit.
    const QByteArray clean = DesignFileFromCsv(dir, kLayer,
        {QStringLiteral("UOR_PER_SUB_UNIT=1"), QStringLiteral("SUB_UNITS_PER_MASTER_UNIT=1"),
            QStringLiteral("3D=OFF")});
    ASSERT_FALSE(clean.isEmpty());
    ASSERT_TRUE(ReadDgn(clean).problems.empty());
    // The three-vertex line string and the two-vertex one.
    int64_t stringPos = -1, linePos = -1;
    for (const Walked& w : Walk(clean)) {
        if (w.type == 4 && stringPos >= 0 && linePos < 0) linePos = w.pos;
        if (w.type == 4 && stringPos < 0) stringPos = w.pos;
    }
    ASSERT_GE(linePos, 0);
    struct Case {
        const char* what;
        int64_t at;
        int32_t value;
        int64_t pos;
        const char* name;
    } cases[] = {
        {"line end x", linePos + 46, 2000000000, linePos, "LINE_STRING_ELM"},
        {"line start y, negative", linePos + 42, -150000000, linePos, "LINE_STRING_ELM"},
        {"middle vertex of a line string", stringPos + 38 + 8, 100000001, stringPos, "LINE_STRING_ELM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray data = clean;
        PutInt32(data, qsizetype(c.at), c.value);
        const TDgnDrawing d = ReadDgn(data);
        ASSERT_EQ(d.problems.size(), 1u);
        EXPECT_EQ(d.problems[0].message,
            QStringLiteral("Chyba importu: %1   %2").arg(QLatin1String(c.name)).arg(c.pos));
        EXPECT_EQ(d.elements.size(), ReadDgn(clean).elements.size() - 1);
        for (const TDgnElement& e : d.elements)
            for (const TDgnPoint& p : e.points)
                EXPECT_FALSE(p.x == 0 && p.y == 0) << "a vertex became the origin";
    }
    // Exactly at the limit is still a coordinate.
    QByteArray data = clean;
    PutInt32(data, qsizetype(linePos + 46), 100000000);
    const TDgnDrawing d = ReadDgn(data);
    EXPECT_TRUE(d.problems.empty());
}

// Cut files stop at the end of the data with a report; a lone end marker
// is an empty drawing; a deleted element is skipped by its words.
TEST(DgnFile, TruncatedEmptyAndDeleted)
{
    NEED_OGR2OGR();
    QTemporaryDir dir;
    const QByteArray clean = DesignFileFromCsv(dir, kLayer);
    ASSERT_FALSE(clean.isEmpty());
    const size_t all = ReadDgn(clean).elements.size();
    const std::vector<Walked> walked = Walk(clean);
    const Walked last = walked.back();
    ASSERT_EQ(last.type, 17);
    for (int64_t cut : {last.pos + 1, last.pos + 3, last.pos + last.len - 1, last.pos + last.len}) {
        SCOPED_TRACE(cut);
        const TDgnDrawing d = ReadDgn(clean.left(qsizetype(cut)));
        EXPECT_FALSE(d.endMarker);
        ASSERT_EQ(d.problems.size(), 1u);
        // A whole last element is read; one cut short is not.
        EXPECT_EQ(d.elements.size(), all - (cut < last.pos + last.len ? 1 : 0));
    }
    const TDgnDrawing empty = ReadDgn(QByteArray("\xff\xff", 2));
    EXPECT_TRUE(empty.endMarker);
    EXPECT_TRUE(empty.elements.empty());
    EXPECT_TRUE(empty.problems.empty());
    EXPECT_FALSE(IdentifyDgn(QByteArray("\xff\xff", 2)));
    EXPECT_FALSE(IdentifyDgn(QByteArray("\x08\x09\x10\x00", 4)));

    int64_t stringPos = -1;
    for (const Walked& w : walked)
        if (w.type == 4) stringPos = w.pos;
    QByteArray data = clean;
    data[qsizetype(stringPos + 1)] = char(uchar(data[qsizetype(stringPos + 1)]) | 0x80);
    const TDgnDrawing d = ReadDgn(data);
    EXPECT_TRUE(d.problems.empty());
    EXPECT_EQ(d.elements.size(), all - 1);
    for (const TDgnElement& e : d.elements) EXPECT_NE(e.offset, stringPos);
}

// The number formats of the file.
TEST(DgnFile, VaxDoublesAndRadix50Names)
{
    struct {
        uint16_t w[4];
        double want;
    } doubles[] = {
        {{0x4080, 0, 0, 0}, 1.0},
        {{0xC120, 0, 0, 0}, -2.5},
        {{0, 0, 0, 0}, 0.0},
        {{0x4A35, 0xEF08, 0, 0}, 745200.5},
    };
    for (const auto& c : doubles) EXPECT_DOUBLE_EQ(VaxToIeee(c.w), c.want) << c.want;
    // C=3 E=5 L=12 / L=12 "1"=31 space=0
    EXPECT_EQ(Radix50Name(3 * 1600 + 5 * 40 + 12, 12 * 1600 + 31 * 40), QStringLiteral("CELL1 "));
    EXPECT_EQ(Radix50Name(27 * 1600 + 28 * 40 + 29, 39), QStringLiteral("$.   9"));
}

namespace {

// A small 2D design file built element by element: prep units of
// resolution a master unit, the global origin (in units of resolution)
// none unless given.
class DgnBuilder {
public:
    explicit DgnBuilder(
        int32_t subPerMaster, int32_t uorPerSub, bool threeD = false, double originX = 0, double originY = 0)
    {
        QByteArray h(1264, '\0');
        PutInt32(h, 1112, subPerMaster);
        PutInt32(h, 1116, uorPerSub);
        h[1214] = char(threeD ? 0x40 : 0);
        PutVax(h, 1240, originX);
        PutVax(h, 1248, originY);
        add(9, 8, false, h.mid(28));
    }
    // An element of the type over body (the bytes from offset 28 on).
    DgnBuilder& add(int type, int level, bool complex, const QByteArray& body)
    {
        QByteArray e(28, '\0');
        e += body;
        if (e.size() % 2) e += '\0';
        PutWord(e, 0, uint16_t((type << 8) | (complex ? 0x80 : 0) | level));
        PutWord(e, 2, uint16_t((e.size() - 4) / 2));
        bytes_ += e;
        return *this;
    }
    QByteArray bytes() const { return bytes_ + QByteArray("\xff\xff", 2); }

    static void PutVax(QByteArray& b, qsizetype off, double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        const uint64_t sign = bits & 0x8000000000000000ull;
        uint64_t rest = bits & 0x7FFFFFFFFFFFFFFFull;
        if (rest) rest = (rest - (uint64_t(0x37E0) << 48)) << 3;
        rest |= sign;
        for (int i = 0; i < 4; ++i) PutWord(b, off + 2 * i, uint16_t(rest >> (48 - 16 * i)));
    }

private:
    QByteArray bytes_;
};

QByteArray Body(qsizetype size) { return QByteArray(size - 28, '\0'); }

}  // namespace

// Arcs, cells and text nodes, which the other program does not write: a
// full circle closes from 0 to 2pi within 0.01 of the curve, an arc whose
// primary axis is the shorter is drawn with the axes swapped, a cell keeps
// its six-character name, a text node is followed by its strings as
// complex texts.
TEST(DgnFile, ArcsCellsAndTextNodes)
{
    DgnBuilder b(10, 100);  // a millimetre a unit
    auto arc = [](int32_t start, uint32_t sweep, double primary, double secondary, int32_t rotation) {
        QByteArray e = Body(80);
        PutInt32(e, 36 - 28, start);
        PutInt32(e, 40 - 28, int32_t(sweep));
        DgnBuilder::PutVax(e, 44 - 28, primary);
        DgnBuilder::PutVax(e, 52 - 28, secondary);
        PutInt32(e, 60 - 28, rotation);
        DgnBuilder::PutVax(e, 64 - 28, 100000);  // centre (100, 200)
        DgnBuilder::PutVax(e, 72 - 28, 200000);
        return e;
    };
    b.add(16, 1, false, arc(0, 360u * 360000u, 5000, 5000, 0));
    // A quarter from 0 to 90 degrees of axes 2 (primary) and 4.
    b.add(16, 2, false, arc(0, 90u * 360000u, 2000, 4000, 0));
    QByteArray cell = Body(92);
    PutWord(cell, 38 - 28, 3 * 1600 + 5 * 40 + 12);
    PutWord(cell, 40 - 28, 12 * 1600 + 31 * 40);
    PutInt32(cell, 84 - 28, 7000);
    PutInt32(cell, 88 - 28, -3000);
    b.add(2, 3, false, cell);
    QByteArray node = Body(70);
    PutInt32(node, 62 - 28, 1000);
    PutInt32(node, 66 - 28, 2000);
    b.add(7, 4, false, node);
    for (const char* s : {"A", "B"}) {
        QByteArray t = Body(60);
        PutInt32(t, 50 - 28, 1000);
        PutInt32(t, 54 - 28, 2000);
        t[58 - 28] = char(std::strlen(s));
        t += s;
        b.add(17, 4, true, t);
    }
    const TDgnDrawing d = ReadDgn(b.bytes());
    ASSERT_TRUE(d.problems.empty()) << d.problems.front().reason.toStdString();
    EXPECT_EQ(d.prep, 1000);
    ASSERT_EQ(d.elements.size(), 6u);

    const TDgnElement& circle = d.elements[0];
    EXPECT_EQ(circle.kind, TDgnKind::Arc);
    ASSERT_GT(circle.points.size(), 20u);
    EXPECT_NEAR(circle.points.front().x, 105, 1e-9);
    EXPECT_NEAR(circle.points.back().x, 105, 1e-9);
    EXPECT_NEAR(circle.points.back().y, 200, 1e-9);
    for (size_t i = 0; i + 1 < circle.points.size(); ++i) {
        const TDgnPoint &p = circle.points[i], &q = circle.points[i + 1];
        EXPECT_NEAR(std::hypot(p.x - 100, p.y - 200), 5, 1e-9);
        // The chord's middle stays within 0.01 of the circle.
        EXPECT_LE(5 - std::hypot((p.x + q.x) / 2 - 100, (p.y + q.y) / 2 - 200), 0.01 + 1e-9);
    }

    // Swapped: the longer axis 4 turned by 90 degrees, the ends turned back
    // by as much, so the arc still runs from (102, 200) to (100, 204).
    const TDgnElement& quarter = d.elements[1];
    EXPECT_NEAR(quarter.points.front().x, 102, 1e-9);
    EXPECT_NEAR(quarter.points.front().y, 200, 1e-9);
    EXPECT_NEAR(quarter.points.back().x, 100, 1e-9);
    EXPECT_NEAR(quarter.points.back().y, 204, 1e-9);

    EXPECT_EQ(d.elements[2].kind, TDgnKind::Cell);
    EXPECT_EQ(d.elements[2].text, QStringLiteral("CELL1 "));
    EXPECT_EQ(d.elements[2].level, 3);
    ExpectPoints(d.elements[2].points, Pts({{7, -3}}), 1e-12);
    EXPECT_EQ(d.elements[3].kind, TDgnKind::TextNode);
    ExpectPoints(d.elements[3].points, Pts({{1, 2}}), 1e-12);
    EXPECT_TRUE(d.elements[4].complex);
    EXPECT_EQ(d.elements[4].text, QStringLiteral("A"));
    EXPECT_EQ(d.elements[5].text, QStringLiteral("B"));
}

// A 3D design file reads with the 3D layouts (three coordinates a vertex);
// told to ignore 3D, the reader takes the 2D layouts over the same bytes,
// so the vertices come out as the 2D layout places them.
TEST(DgnFile, ThreeDimensionalFiles)
{
    NEED_OGR2OGR();
    QTemporaryDir dir;
    const QByteArray data = DesignFileFromCsv(dir,
        "id,WKT,lab\n1,\"LINESTRING Z (-745000 -1040000 310.5,-744990 -1040010 312,-744980 -1040005 "
        "315.25)\",\n",
        {QStringLiteral("UOR_PER_SUB_UNIT=100"), QStringLiteral("SUB_UNITS_PER_MASTER_UNIT=10"),
            QStringLiteral("3D=ON")});
    ASSERT_FALSE(data.isEmpty());
    const TDgnDrawing d = ReadDgn(data);
    EXPECT_TRUE(d.is3d);
    ASSERT_TRUE(d.problems.empty());
    ASSERT_EQ(d.elements.size(), 1u);
    const std::vector<TDgnPoint>& p = d.elements[0].points;
    ExpectPoints(p, Pts({{-745000, -1040000}, {-744990, -1040010}, {-744980, -1040005}}), 1e-3);
    EXPECT_NEAR(p[0].z, 310.5, 1e-3);
    EXPECT_NEAR(p[2].z, 315.25, 1e-3);

    // The 2D layout: vertex 2 starts 8 bytes after vertex 1, so its x is
    // the first vertex's z.
    const TDgnDrawing flat = ReadDgn(data, {true});
    EXPECT_TRUE(flat.is3d);
    ASSERT_EQ(flat.elements.size(), 1u);
    ASSERT_EQ(flat.elements[0].points.size(), 3u);
    EXPECT_NEAR(flat.elements[0].points[0].x, -745000, 1e-3);
    EXPECT_NEAR(flat.elements[0].points[1].x, 310.5, 1e-3);
    EXPECT_EQ(flat.elements[0].points[0].z, 0);
}

namespace {

// The vertices of the first line string ogrinfo prints for the file.
std::vector<TDgnPoint> OgrinfoFirstLine(const QString& path)
{
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty()) return {};
    QProcess p;
    p.start(ogrinfo, {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("LINESTRING ("));
    if (at < 0) return {};
    const qsizetype open = out.indexOf(QLatin1Char('('), at), close = out.indexOf(QLatin1Char(')'), at);
    std::vector<TDgnPoint> v;
    for (const QString& pair : out.mid(open + 1, close - open - 1).split(QLatin1Char(','))) {
        const QStringList xy = pair.trimmed().split(QLatin1Char(' '));
        if (xy.size() >= 2) v.push_back({xy[0].toDouble(), xy[1].toDouble(), 0});
    }
    return v;
}

}  // namespace

// A drawing written with a global origin reads back as its source, as
// ogrinfo reads the same file: the origin is taken from the stored
// coordinates of vertices, texts and arc centres alike.
TEST(DgnFile, TheGlobalOriginIsTakenFromTheStoredCoordinates)
{
    NEED_OGR2OGR();
    QTemporaryDir dir;
    const QByteArray data = DesignFileFromCsv(dir, kLayer, {}, QStringLiteral("100000,200000,0"));
    ASSERT_FALSE(data.isEmpty());
    const TDgnDrawing d = ReadDgn(data);
    ASSERT_TRUE(d.problems.empty()) << d.problems.front().reason.toStdString();
    // The file does carry an origin, or the test would show nothing.
    EXPECT_NE(d.origin.x, 0);
    EXPECT_NE(d.origin.y, 0);
    std::vector<const TDgnElement*> lines, texts;
    for (const TDgnElement& e : d.elements) {
        if (e.kind == TDgnKind::Line) lines.push_back(&e);
        if (e.kind == TDgnKind::Text) texts.push_back(&e);
    }
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(texts.size(), 2u);
    const std::vector<TDgnPoint> first
        = Pts({{-745000.5, -1040000.25}, {-744990, -1040010}, {-744980.75, -1040005}});
    ExpectPoints(lines[0]->points, first, 1e-3);
    ExpectPoints(lines[1]->points, Pts({{-744000, -1041000}, {-743900, -1041100}}), 1e-3);
    ExpectPoints(texts[1]->points, Pts({{-745010.5, -1040020}}), 1e-3);
    // The range box lies around the line.
    EXPECT_NEAR(std::min(lines[1]->low.x, lines[1]->high.x), -744000, 1);
    EXPECT_NEAR(std::max(lines[1]->low.y, lines[1]->high.y), -1041000, 1);
    if (!QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty())
        ExpectPoints(OgrinfoFirstLine(dir.path() + QStringLiteral("/out.dgn")), lines[0]->points, 1e-3);

    // An arc's centre moves with the origin as the vertices do: stored at
    // (1100, 1200) with the origin at (1000, 1000), it lies at (100, 200).
    DgnBuilder b(10, 100, false, 1000000, 1000000);
    QByteArray arc = Body(80);
    PutInt32(arc, 40 - 28, int32_t(360u * 360000u));
    DgnBuilder::PutVax(arc, 44 - 28, 5000);
    DgnBuilder::PutVax(arc, 52 - 28, 5000);
    DgnBuilder::PutVax(arc, 64 - 28, 1100000);
    DgnBuilder::PutVax(arc, 72 - 28, 1200000);
    b.add(16, 1, false, arc);
    QByteArray line = Body(52);
    PutInt32(line, 36 - 28, 1105000);
    PutInt32(line, 40 - 28, 1200000);
    PutInt32(line, 44 - 28, 1000000);
    PutInt32(line, 48 - 28, 1000000);
    b.add(3, 1, false, line);
    const TDgnDrawing h = ReadDgn(b.bytes());
    ASSERT_TRUE(h.problems.empty()) << h.problems.front().reason.toStdString();
    ASSERT_EQ(h.elements.size(), 2u);
    EXPECT_NEAR(h.elements[0].points.front().x, 105, 1e-9);
    EXPECT_NEAR(h.elements[0].points.front().y, 200, 1e-9);
    // The line starts where the circle does.
    ExpectPoints(h.elements[1].points, Pts({{105, 200}, {0, 0}}), 1e-9);
}
