// Line joining leaves lines that meet only at their ends, keeps every line
// it cannot replace, and goes on when its protocol cannot be written.
#include "gis/topology/linejoin.h"

#include "core/model/registry.h"
#include "gis/geometry/geometry.h"
#include "gis/topology/registration.h"
#include "platform/encoding/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using Coords = std::vector<TDoubleCoord>;

std::vector<Coords> OutputCoords(const TLineJoiner& j)
{
    std::vector<Coords> r;
    for (const TJoinLine* l : j.Output()) r.push_back(l->Coords);
    return r;
}

bool HasLine(const std::vector<Coords>& lines, const Coords& c)
{
    return std::find(lines.begin(), lines.end(), c) != lines.end();
}

double PointSegmentDistance(TDoubleCoord p, TDoubleCoord a, TDoubleCoord b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

int Side(TDoubleCoord a, TDoubleCoord b, TDoubleCoord c)
{
    const double v = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
    return (v > 0) - (v < 0);
}

double SegmentDistance(TDoubleCoord a, TDoubleCoord b, TDoubleCoord c, TDoubleCoord d)
{
    const int s1 = Side(a, b, c), s2 = Side(a, b, d), s3 = Side(c, d, a), s4 = Side(c, d, b);
    if (s1 * s2 < 0 && s3 * s4 < 0) return 0;  // a proper crossing
    return std::min({PointSegmentDistance(a, c, d), PointSegmentDistance(b, c, d),
        PointSegmentDistance(c, a, b), PointSegmentDistance(d, a, b)});
}

// Pairs of segments of different lines that come nearer than 1e-7 anywhere
// but at one end point that both lines share; each is described.
std::vector<std::string> NodingFaults(const std::vector<Coords>& lines)
{
    struct Seg {
        int line, index;
        TDoubleCoord a, b;
        double minX, maxX, minY, maxY;
    };
    std::vector<Seg> segs;
    for (int l = 0; l < int(lines.size()); ++l)
        for (int i = 0; i + 1 < int(lines[size_t(l)].size()); ++i) {
            const TDoubleCoord a = lines[size_t(l)][size_t(i)], b = lines[size_t(l)][size_t(i) + 1];
            segs.push_back(
                {l, i, a, b, std::min(a.X, b.X), std::max(a.X, b.X), std::min(a.Y, b.Y), std::max(a.Y, b.Y)});
        }
    std::sort(segs.begin(), segs.end(), [](const Seg& x, const Seg& y) { return x.minX < y.minX; });
    constexpr double eps = 1e-7;
    auto isEnd = [&](int l, TDoubleCoord p) {
        return lines[size_t(l)].front() == p || lines[size_t(l)].back() == p;
    };
    std::vector<std::string> faults;
    for (size_t i = 0; i < segs.size(); ++i)
        for (size_t k = i + 1; k < segs.size() && segs[k].minX <= segs[i].maxX + eps; ++k) {
            const Seg& s = segs[i];
            const Seg& t = segs[k];
            if (s.line == t.line || t.minY > s.maxY + eps || s.minY > t.maxY + eps) continue;
            if (SegmentDistance(s.a, s.b, t.a, t.b) >= eps) continue;
            // Allowed: one shared point that ends both lines, the segments
            // apart everywhere else.
            bool ok = false;
            for (const TDoubleCoord p : {s.a, s.b}) {
                if (!(p == t.a || p == t.b) || !isEnd(s.line, p) || !isEnd(t.line, p)) continue;
                const TDoubleCoord sOther = p == s.a ? s.b : s.a;
                const TDoubleCoord tOther = p == t.a ? t.b : t.a;
                ok = PointSegmentDistance(sOther, t.a, t.b) >= eps
                    && PointSegmentDistance(tOther, s.a, s.b) >= eps;
            }
            if (!ok)
                faults.push_back("lines " + std::to_string(s.line) + "/" + std::to_string(s.index) + " and "
                    + std::to_string(t.line) + "/" + std::to_string(t.index));
        }
    return faults;
}

// A forest-like network in the national grid: the boundaries of n x n
// jittered cells, each boundary a line of three vertices whose ends miss
// their node by up to 4 cm (the snap distance is 10 cm); some boundaries drawn twice (reversed), and a
// few straight roads across everything.
std::vector<Coords> Network(int n, unsigned seed, int& roads)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-20, 20), bend(-10, 10), unit(0, 1);
    // Up to 4 cm off in any direction: two ends of one node lie within 8 cm.
    auto missed = [&](TDoubleCoord p) {
        const double r = 0.04 * std::sqrt(unit(rng)), a = 2 * M_PI * unit(rng);
        return TDoubleCoord {p.X + r * std::cos(a), p.Y + r * std::sin(a)};
    };
    const double x0 = -750000, y0 = -1100000, cell = 100;
    std::vector<TDoubleCoord> node(size_t((n + 1) * (n + 1)));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            node[size_t(j * (n + 1) + i)] = {x0 + i * cell + jitter(rng), y0 + j * cell + jitter(rng)};
    std::vector<Coords> lines;
    auto edge = [&](TDoubleCoord a, TDoubleCoord b) {
        const TDoubleCoord m {(a.X + b.X) / 2 + bend(rng), (a.Y + b.Y) / 2 + bend(rng)};
        Coords c {missed(a), m, missed(b)};
        lines.push_back(c);
        if (unit(rng) < 0.05) lines.push_back(Coords(c.rbegin(), c.rend()));
    };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const TDoubleCoord a = node[size_t(j * (n + 1) + i)];
            if (i < n) edge(a, node[size_t(j * (n + 1) + i + 1)]);
            if (j < n) edge(a, node[size_t((j + 1) * (n + 1) + i)]);
        }
    roads = 3;
    for (int r = 0; r < roads; ++r) {
        const TDoubleCoord a {x0 - 50, y0 + cell * (0.37 + r * 2.9)};
        const TDoubleCoord b {x0 + cell * n + 50, y0 + cell * (n * 0.81 - r * 1.7)};
        Coords c;
        for (int k = 0; k <= 4; ++k) c.push_back({a.X + (b.X - a.X) * k / 4, a.Y + (b.Y - a.Y) * k / 4});
        lines.push_back(c);
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return lines;
}

class RecordingSink : public TJoinSink {
public:
    explicit RecordingSink(const TLineJoiner& j) : joiner(j) { }
    void PieceMade(TJoinLine& line, TJoinLine& piece) override
    {
        const auto out = joiner.Output();
        pieceInOutput = pieceInOutput && std::find(out.begin(), out.end(), &piece) != out.end();
        events.push_back("piece of " + std::to_string(line.No));
        if (throwOnPiece) {
            throwOnPiece = false;
            throw std::runtime_error("boom");
        }
    }
    void DuplicateFound(TJoinLine& line, TJoinLine& existing, bool swap) override
    {
        events.push_back("duplicate of " + std::to_string(line.No) + " on " + std::to_string(existing.No)
            + (swap ? " reversed" : ""));
    }
    void LineReplaced(TJoinLine& line) override { events.push_back("replaced " + std::to_string(line.No)); }

    const TLineJoiner& joiner;
    std::vector<std::string> events;
    bool pieceInOutput = true;
    bool throwOnPiece = false;
};

TEST(LineJoining, JitteredNetworkEndsNodedWithItsNearMissesJoined)
{
    for (const unsigned seed : {4501u, 4502u, 4503u}) {
        int roads = 0;
        const std::vector<Coords> input = Network(12, seed, roads);
        TLineJoiner j;
        j.Settings.SnapDistance = 0.1;
        j.Settings.MinLength = 0.01;
        for (size_t i = 0; i < input.size(); ++i) j.AddLine(input[i], int(i));
        ASSERT_TRUE(j.Run());
        const std::vector<Coords> out = OutputCoords(j);

        const std::vector<std::string> faults = NodingFaults(out);
        EXPECT_TRUE(faults.empty()) << seed << ": " << faults.size()
                                    << " faults, the first: " << faults.front();

        // Nothing is lost: every input vertex lies on the output within the snap distance.
        int lost = 0;
        for (const Coords& l : input)
            for (const TDoubleCoord p : l) {
                double best = 1e30;
                for (const Coords& o : out)
                    for (size_t k = 0; k + 1 < o.size(); ++k)
                        best = std::min(best, PointSegmentDistance(p, o[k], o[k + 1]));
                lost += best > 0.1;
            }
        EXPECT_EQ(lost, 0) << seed;

        // The missed nodes are joined: only the roads' ends are free ends.
        std::vector<TDoubleCoord> ends;
        for (const Coords& o : out) {
            ends.push_back(o.front());
            ends.push_back(o.back());
        }
        int free = 0;
        for (const TDoubleCoord p : ends) free += std::count(ends.begin(), ends.end(), p) == 1;
        EXPECT_EQ(free, 2 * roads) << seed;
    }
}

// Random polylines from a square of a kilometre, each a walk of long steps,
// so that they cross one another often; some start or end a few centimetres
// from a vertex of an earlier one, and some retrace part of an earlier one
// the other way round.
std::vector<Coords> CrossingLines(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const double x0 = -750000, y0 = -1100000;
    std::vector<Coords> lines;
    for (int i = 0; i < n; ++i) {
        const double pick = unit(rng);
        if (pick < 0.1 && !lines.empty()) {
            const Coords& e = lines[size_t(unit(rng) * double(lines.size()))];
            lines.emplace_back(e.rbegin(), e.rbegin() + std::ptrdiff_t(std::min<size_t>(e.size(), 3)));
            continue;
        }
        Coords c;
        TDoubleCoord p {x0 + 1000 * unit(rng), y0 + 1000 * unit(rng)};
        if (pick < 0.3 && !lines.empty()) {
            const Coords& e = lines[size_t(unit(rng) * double(lines.size()))];
            const TDoubleCoord v = e[size_t(unit(rng) * double(e.size()))];
            p = {v.X + 0.04 * (unit(rng) - 0.5), v.Y + 0.04 * (unit(rng) - 0.5)};
        }
        c.push_back(p);
        for (int k = 0; k < 7; ++k) {
            const double a = 2 * M_PI * unit(rng), len = 100 + 300 * unit(rng);
            p = {p.X + len * std::cos(a), p.Y + len * std::sin(a)};
            c.push_back(p);
        }
        lines.push_back(c);
    }
    return lines;
}

struct TJoined {
    std::vector<Coords> out;
    std::vector<int> numbers;
    std::vector<std::string> events;
    unsigned long long examined = 0;
};

TJoined JoinLines(const std::vector<Coords>& input, const TJoinLinesSettings& settings)
{
    TJoined r;
    TLineJoiner j;
    RecordingSink sink(j);
    j.Sink = &sink;
    j.Settings = settings;
    j.Settings.Examined = &r.examined;
    for (size_t i = 0; i < input.size(); ++i) j.AddLine(input[i], int(i));
    EXPECT_TRUE(j.Run());
    for (const TJoinLine* l : j.Output()) {
        r.out.push_back(l->Coords);
        r.numbers.push_back(l->No);
    }
    r.events = sink.events;
    return r;
}

// The join rules find the segments of the other lines through an index of
// their boxes: the result is the one of the plain walk over every segment,
// line for line, vertex for vertex and announcement for announcement; the
// plain walk looks at candidates in a number that grows with the
// square of what the lines hold, the index at a number that grows with the
// crossings.
TEST(LineJoining, TheCandidateIndexChangesTheWorkAndNothingElse)
{
    const struct {
        double snap;
        bool selfTest, onlyEnds;
        double maxAbsc;
    } cases[] = {
        {0.1, true, false, 0},
        {0.1, false, false, 0},
        {0, true, false, 0},
        {2.0, true, false, 0},
        {0.1, true, true, 0},
        {0.1, true, false, 60},
    };
    for (const auto& c : cases) {
        for (const unsigned seed : {7001u, 7002u}) {
            SCOPED_TRACE(testing::Message() << "snap " << c.snap << " self " << c.selfTest << " ends "
                                            << c.onlyEnds << " max " << c.maxAbsc << " seed " << seed);
            const std::vector<Coords> input = CrossingLines(40, seed);
            TJoinLinesSettings s;
            s.SnapDistance = c.snap;
            s.SelfTest = c.selfTest;
            s.OnlyEnds = c.onlyEnds;
            s.MaxOutputAbscLength = c.maxAbsc;
            s.MinLength = 0.01;
            s.CandidateIndex = false;
            const TJoined plain = JoinLines(input, s);
            s.CandidateIndex = true;
            const TJoined indexed = JoinLines(input, s);
            EXPECT_EQ(indexed.out, plain.out);
            EXPECT_EQ(indexed.numbers, plain.numbers);
            EXPECT_EQ(indexed.events, plain.events);
            EXPECT_GT(plain.out.size(), 3 * input.size());  // they do cross
            EXPECT_LT(indexed.examined, plain.examined);
        }
    }

    // The work as the lines double (the crossings grow four times): the
    // plain walk's grows with their product, eight times and more, the
    // index's with the crossings.
    TJoinLinesSettings s;
    s.SnapDistance = 0.1;
    s.SelfTest = true;
    s.MinLength = 0.01;
    unsigned long long work[2][2] = {};
    for (int index = 0; index < 2; ++index)
        for (int size = 0; size < 2; ++size) {
            s.CandidateIndex = index == 1;
            work[index][size] = JoinLines(CrossingLines(size == 0 ? 40 : 80, 7003), s).examined;
        }
    const double plainGrowth = double(work[0][1]) / double(work[0][0]);
    const double indexGrowth = double(work[1][1]) / double(work[1][0]);
    EXPECT_LT(indexGrowth, 6.0) << plainGrowth;
    EXPECT_GT(plainGrowth, 1.5 * indexGrowth);
    EXPECT_LT(work[1][1] * 10, work[0][1]);
}

TEST(LineJoining, SnapDistanceZeroJoinsOnlyExactContacts)
{
    TLineJoiner j;
    j.AddLine({{0, 0}, {10, 0}}, 1);
    j.AddLine({{5, 0.001}, {5, 10}}, 2);  // a near miss stays a miss
    j.AddLine({{20, -5}, {20, 5}}, 3);
    j.AddLine({{15, 0}, {25, 0}}, 4);  // an exact crossing
    j.AddLine({{30, 10}, {30, 0}}, 5);
    j.AddLine({{25, 0}, {35, 0}}, 6);  // an exact touch of 5's end
    ASSERT_TRUE(j.Run());
    const auto out = OutputCoords(j);
    EXPECT_EQ(out.size(), 9u);
    EXPECT_TRUE(HasLine(out, {{0, 0}, {10, 0}}));
    EXPECT_TRUE(HasLine(out, {{5, 0.001}, {5, 10}}));
    EXPECT_TRUE(HasLine(out, {{20, -5}, {20, 0}}));
    EXPECT_TRUE(HasLine(out, {{20, 0}, {20, 5}}));
    EXPECT_TRUE(HasLine(out, {{15, 0}, {20, 0}}));
    EXPECT_TRUE(HasLine(out, {{20, 0}, {25, 0}}));
    EXPECT_TRUE(HasLine(out, {{30, 10}, {30, 0}}));
    EXPECT_TRUE(HasLine(out, {{25, 0}, {30, 0}}));
    EXPECT_TRUE(HasLine(out, {{30, 0}, {35, 0}}));
    EXPECT_TRUE(NodingFaults(out).empty());
}

TEST(LineJoining, ShortLinesStayOutAndLonelyLinesPassUnchanged)
{
    TLineJoiner j;
    j.Settings.SnapDistance = 0.1;
    j.Settings.MinLength = 1;
    TJoinLine* lonely = j.AddLine({{100, 100}, {101.3, 103}, {110, 100}}, 1);
    TJoinLine* later = j.AddLine({{0.55, 0.05}, {5, 5}}, 2);
    TJoinLine* tiny = j.AddLine({{0, 0}, {0.5, 0}}, 3);  // processed first
    ASSERT_TRUE(j.Run());
    const auto out = j.Output();
    EXPECT_EQ(out.size(), 2u);
    EXPECT_TRUE(std::find(out.begin(), out.end(), tiny) == out.end());
    EXPECT_FALSE(tiny->Done);
    EXPECT_EQ(later->Coords, (Coords {{0.55, 0.05}, {5, 5}}));  // nothing to snap to
    EXPECT_EQ(lonely->Coords, (Coords {{100, 100}, {101.3, 103}, {110, 100}}));
    EXPECT_TRUE(lonely->Done && later->Done);
}

TEST(LineJoining, CrossingLinesAreReplacedByPiecesAfterThePiecesAreInTheOutput)
{
    TLineJoiner j;
    RecordingSink sink(j);
    j.Sink = &sink;
    TJoinLine* a = j.AddLine({{0, 0}, {10, 0}}, 1);
    TJoinLine* b = j.AddLine({{5, -5}, {5, 5}}, 2);  // joined first, then cut by 1
    ASSERT_TRUE(j.Run());
    EXPECT_TRUE(a->Dead && b->Dead);
    const auto out = OutputCoords(j);
    EXPECT_EQ(out.size(), 4u);
    EXPECT_TRUE(HasLine(out, {{0, 0}, {5, 0}}));
    EXPECT_TRUE(HasLine(out, {{5, 0}, {10, 0}}));
    EXPECT_TRUE(HasLine(out, {{5, -5}, {5, 0}}));
    EXPECT_TRUE(HasLine(out, {{5, 0}, {5, 5}}));
    EXPECT_EQ(sink.events,
        (std::vector<std::string> {
            "piece of 2", "piece of 2", "replaced 2", "piece of 1", "piece of 1", "replaced 1"}));
    EXPECT_TRUE(sink.pieceInOutput);
    for (const TJoinLine* l : j.Output()) EXPECT_EQ(l->No, l->Coords[0].X == l->Coords[1].X ? 2 : 1);
}

TEST(LineJoining, ADuplicatedStretchGivesWayToTheExistingLine)
{
    TLineJoiner j;
    j.Settings.SnapDistance = 0.1;
    RecordingSink sink(j);
    j.Sink = &sink;
    j.AddLine({{10, 0}, {0, 0}, {0, -10}}, 1);
    j.AddLine({{0, 0}, {10, 0}, {10, 10}}, 2);
    ASSERT_TRUE(j.Run());
    const auto out = OutputCoords(j);
    EXPECT_EQ(out.size(), 3u);
    EXPECT_TRUE(HasLine(out, {{0, 0}, {10, 0}}));
    EXPECT_TRUE(HasLine(out, {{10, 0}, {10, 10}}));
    EXPECT_TRUE(HasLine(out, {{0, 0}, {0, -10}}));
    EXPECT_EQ(sink.events,
        (std::vector<std::string> {"piece of 2", "piece of 2", "replaced 2", "duplicate of 1 on 2 reversed",
            "piece of 1", "replaced 1"}));
}

TEST(LineJoining, LinesOfOneSourceCanBeLeftUnjoined)
{
    const int sourceA = 0, sourceB = 0;
    for (const bool onlyDifferent : {false, true})
        for (const bool sameSource : {false, true}) {
            TLineJoiner j;
            j.Settings.CompareOnlyDifferentSource = onlyDifferent;
            j.AddLine({{0, 0}, {10, 0}}, 1, &sourceA);
            j.AddLine({{5, -5}, {5, 5}}, 2, sameSource ? &sourceA : &sourceB);
            ASSERT_TRUE(j.Run());
            const bool joined = !(onlyDifferent && sameSource);
            EXPECT_EQ(j.Output().size(), joined ? 4u : 2u) << onlyDifferent << sameSource;
        }
}

TEST(LineJoining, FixedLinesAreJoinedToAndCutButNeverJoinedThemselves)
{
    TLineJoiner j;
    j.Settings.SnapDistance = 0.5;
    TJoinLine* fixed = j.AddFixedLine({{0, 0}, {10, 0}, {10, 10}}, 9);
    j.AddLine({{10.3, 0.2}, {20, 0}}, 1);  // its begin snaps onto the fixed line's corner
    j.AddLine({{0.2, 0.4}, {0.1, 8}}, 2);  // its begin snaps onto the fixed line's first vertex
    ASSERT_TRUE(j.Run());
    EXPECT_TRUE(fixed->Dead);  // cut where a line met it, like any other finished line
    const auto out = OutputCoords(j);
    EXPECT_EQ(out.size(), 4u);
    EXPECT_TRUE(HasLine(out, {{10, 0}, {20, 0}}));
    EXPECT_TRUE(HasLine(out, {{0, 0}, {0.1, 8}}));
    // The corner became an end of the fixed line's pieces: it was cut there.
    EXPECT_TRUE(HasLine(out, {{0, 0}, {10, 0}}));
    EXPECT_TRUE(HasLine(out, {{10, 0}, {10, 10}}));
}

TEST(LineJoining, LongSegmentsAreDividedIntoEqualPiecesOrLines)
{
    for (const bool lines : {false, true}) {
        TLineJoiner j;
        j.Settings.MaxOutputAbscLength = 10;
        j.Settings.DivideOutputLines = lines;
        j.AddLine({{0, 0}, {25, 0}});
        ASSERT_TRUE(j.Run());
        const auto out = OutputCoords(j);
        ASSERT_EQ(out.size(), lines ? 3u : 1u);
        std::vector<double> lengths;
        for (const Coords& c : out)
            for (size_t k = 0; k + 1 < c.size(); ++k) lengths.push_back(c[k + 1].X - c[k].X);
        ASSERT_EQ(lengths.size(), 3u);
        for (const double l : lengths) EXPECT_NEAR(l, 25.0 / 3, 1e-9);
    }
}

QString ReadProtocol(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<none>");
    return dx::encoding::fromCodePage(f.readAll(), "CP1250");
}

TEST(JoinProtocol, ResetEmptiesTheFileAndEntriesNeedUseProtocol)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("spoj.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old run\r\n");
    }
    TJoinProtocol p;
    p.Path = path;
    p.Reset();
    EXPECT_EQ(ReadProtocol(path), QString());
    p.Add("ignored");
    EXPECT_EQ(ReadProtocol(path), QString());
    p.Use = true;
    p.Add(QStringLiteral("Chyba při komparaci"));
    p.Add("second");
    EXPECT_EQ(ReadProtocol(path), QStringLiteral("Chyba při komparaci\r\nsecond\r\n"));
}

// Lines whose comparison fails (a vertex that is no number) are written to
// the protocol and the run goes on with the next line.
TLineJoiner& WithBrokenLines(TLineJoiner& j)
{
    const double nan = std::nan("");
    j.AddLine({{0, 0}, {10, 0}}, 1);
    j.AddLine({{50, 50}, {nan, 60}}, 7);
    j.AddLine({{5, -5}, {5, 5}}, 2);
    j.AddLine({{70, 70}, {80, std::numeric_limits<double>::infinity()}}, 8);
    return j;
}

TEST(JoinProtocol, AnUnwritableProtocolIsReportedOnceAndTheRunGoesOn)
{
    QTemporaryDir dir;
    TLineJoiner j;
    QStringList reports;
    j.Protocol.Report = [&](const QString& t) { reports << t; };
    j.ShowMessage = [&](const QString& t) { reports << t; };
    j.Protocol.Use = true;
    j.Protocol.Path = dir.filePath("missing/folder/spoj.txt");
    WithBrokenLines(j);
    EXPECT_TRUE(j.Run());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Protocol Chyba při komparaci linie č.8: ")));
    EXPECT_TRUE(reports[0].endsWith(QStringLiteral(" open error")));
    EXPECT_TRUE(j.Protocol.Failed());
    // The good lines were joined; the broken ones stay as they came, out of
    // the joined network.
    const auto out = OutputCoords(j);
    EXPECT_EQ(out.size(), 4u);
    EXPECT_TRUE(HasLine(out, {{0, 0}, {5, 0}}));
    EXPECT_TRUE(HasLine(out, {{5, 0}, {5, 5}}));
    EXPECT_FALSE(j.InputLines()[1]->Dead);
    EXPECT_TRUE(std::isnan(j.InputLines()[1]->Coords[1].X));

    // With a writable protocol both failures are written, one line each.
    TLineJoiner k;
    k.Protocol.Use = true;
    k.Protocol.Path = dir.filePath("spoj.txt");
    WithBrokenLines(k);
    EXPECT_TRUE(k.Run());
    const QStringList lines = ReadProtocol(k.Protocol.Path).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Chyba při komparaci linie č.8: ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Chyba při komparaci linie č.7: ")));
}

TEST(LineJoining, AFailedSaveLosesNoLine)
{
    TLineJoiner j;
    QStringList shown;
    j.ShowMessage = [&](const QString& t) { shown << t; };
    RecordingSink sink(j);
    sink.throwOnPiece = true;
    j.Sink = &sink;
    j.AddLine({{100, 100}, {110, 100}}, 3);  // processed last
    j.AddLine({{0, 0}, {10, 0}}, 1);
    j.AddLine({{5, -5}, {5, 5}}, 2);
    EXPECT_TRUE(j.Run());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Chyba při ukládání linie č. 1 : boom"));
    // Line 2 was replaced by its pieces; line 1 could not be, so it stays
    // whole in the output; line 3 came after the failure.
    const auto out = OutputCoords(j);
    EXPECT_TRUE(HasLine(out, {{5, -5}, {5, 0}}));
    EXPECT_TRUE(HasLine(out, {{5, 0}, {5, 5}}));
    EXPECT_TRUE(HasLine(out, {{0, 0}, {5, 0}, {10, 0}}));
    EXPECT_TRUE(HasLine(out, {{100, 100}, {110, 100}}));
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(std::count(sink.events.begin(), sink.events.end(), "replaced 2"), 0);  // never told: it failed
}

// ---------------------------------------------------------------- the script tool

// A layer of lines that takes in the pieces of its divided lines, as the
// map collections do.
class TPieceTakingLayer : public TRectEntity {
    KAVRA_CLASS(TPieceTakingLayer, TRectEntity)
public:
    void HandleMessage(TKavraMessage*& m, bool& handled) override
    {
        if (m && m->Message == tm_DivideGeometry && m->Data() && IndexOf(m->Sender()) >= 0) {
            ++divisions;
            announced.push_back(m->Data());
            if (IndexOf(m->Data()) < 0) AddElement(m->Data());
        }
        TRectEntity::HandleMessage(m, handled);
    }
    int divisions = 0;
    std::vector<TElement*> announced;  // the data of every division message
};
KAVRA_IMPLEMENT(TPieceTakingLayer, "linejoin_test")

class JoinLinesTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTopologyClasses();
        // Like the world: the receiver handles the message, then it is freed.
        SetApplicationMessageHook([](TWinMsg& w, bool& handled) {
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            TKavraMessage* m = w.lParam;
            if (TElement* r = m->Receiver()) r->HandleMessage(m, handled);
            delete m;
        });
    }
    void TearDown() override { SetApplicationMessageHook(nullptr); }

    static TPolyLineElement* Line(TEntity& layer, Coords c)
    {
        auto* l = new TPolyLineElement();
        l->SetCoords(std::move(c));
        l->RecalculateRect();
        layer.AddElement(l);
        return l;
    }
    static std::vector<Coords> LinesOf(TEntity& e)
    {
        std::vector<Coords> r;
        for (int i = 0; i < e.Count(); ++i)
            if (auto* l = dynamic_cast<TPolyLineElement*>(e.Get(i))) {
                const auto v = l->CoordsView();
                r.emplace_back(v.begin(), v.end());
            }
        std::sort(r.begin(), r.end(), [](const Coords& a, const Coords& b) {
            return std::lexicographical_compare(
                a.begin(), a.end(), b.begin(), b.end(), [](TDoubleCoord p, TDoubleCoord q) {
                    return std::make_pair(p.X, p.Y) < std::make_pair(q.X, q.Y);
                });
        });
        return r;
    }
};

TEST_F(JoinLinesTool, IsCreatedByNameWithEverythingOff)
{
    std::unique_ptr<TElement> e(CreateRegisteredElement(QStringLiteral("TJoinLines")));
    auto* t = dynamic_cast<TJoinLines*>(e.get());
    ASSERT_NE(t, nullptr);
    for (const char* name : {"SnapDistance", "MinLength", "MaxOutputAbscLength", "RoundKoef"})
        EXPECT_EQ(t->GetPropertyFloatByName(name), 0) << name;
    for (const char* name : {"OnlyEnds", "SelfTest", "PrepocitavatPopBodyLinii", "CompareOnlyDifferentSource",
             "DivideOutputLines", "UseProtocol"})
        EXPECT_FALSE(t->GetPropertyBooleanByName(name)) << name;
    t->SetPropertyFloatByName("SnapDistance", 0.25);
    EXPECT_EQ(t->SnapDistance, 0.25);

    QTemporaryDir dir;
    const QString path = dir.filePath("spoj.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    t->SetPropertyStringByName("Protocol", path);
    EXPECT_EQ(QFile(path).size(), 0);
    EXPECT_EQ(t->Protocol(), path);
}

TEST_F(JoinLinesTool, EveryOwnerHasTakenAPieceBeforeTheNextLineIsJoined)
{
    TPieceTakingLayer* layer = new TPieceTakingLayer();
    std::unique_ptr<TPieceTakingLayer> holder(layer);
    Line(*layer, {{60, -10}, {60, 10}});
    Line(*layer, {{30, -10}, {30, 10}});
    Line(*layer, {{0, 0}, {100, 0}});  // joined first: cut by 30, then its remainder by 60
    layer->SetByDoubleRect({0, -10, 100, 10});
    TJoinLines tool;
    tool.SetInput(layer);
    tool.DoIt();
    auto* tree = dynamic_cast<TQTreeTopLin*>(tool.Output());
    ASSERT_NE(tree, nullptr);
    std::unique_ptr<TQTreeTopLin> treeHolder(tree);

    // Without the messages delivered between the lines the layer would not
    // know the remainder (30..100) when it is cut again, and lose its pieces.
    const std::vector<Coords> expected {{{0, 0}, {30, 0}}, {{30, -10}, {30, 0}}, {{30, 0}, {30, 10}},
        {{30, 0}, {60, 0}}, {{60, -10}, {60, 0}}, {{60, 0}, {60, 10}}, {{60, 0}, {100, 0}}};
    EXPECT_EQ(LinesOf(*layer), expected);
    EXPECT_EQ(layer->divisions, 8);
    EXPECT_EQ(tree->ElementsCount(), 7);
    EXPECT_TRUE(tree->IsComplete());
    for (int i = 0; i < layer->Count(); ++i) {
        auto* l = dynamic_cast<TPolyLineElement*>(layer->Get(i));
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(l->IsDone());
        EXPECT_EQ(l->GetOwnersCount(), 2) << i;  // the layer and the tree
    }
    EXPECT_FALSE(EngineMessagesPending());
}

TEST_F(JoinLinesTool, ADuplicatedStretchAnnouncesTheExistingLine)
{
    auto* layer = new TPieceTakingLayer();
    std::unique_ptr<TPieceTakingLayer> holder(layer);
    TPolyLineElement* reversed = Line(*layer, {{10, 0}, {0, 0}, {0, -10}});
    reversed->SetGIndex(7);
    Line(*layer, {{0, 0}, {10, 0}, {10, 10}});  // joined first
    layer->SetByDoubleRect({0, -10, 10, 10});
    TJoinLines tool;
    tool.SnapDistance = 0.1;
    tool.SetInput(layer);
    tool.DoIt();
    std::unique_ptr<TElement> tree(tool.Output());
    EXPECT_EQ(
        LinesOf(*layer), (std::vector<Coords> {{{0, 0}, {0, -10}}, {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}));
    // The stretch both lines share stays the earlier line's piece, which
    // takes the later line's processing index and is announced to its owners.
    TPolyLineElement* shared = nullptr;
    for (int i = 0; i < layer->Count(); ++i)
        if (auto* l = dynamic_cast<TPolyLineElement*>(layer->Get(i));
            l && l->Coord(1) == TDoubleCoord {10, 0})
            shared = l;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GIndex(), 7);
    EXPECT_NE(std::find(layer->announced.begin(), layer->announced.end(), shared), layer->announced.end());
}

TEST_F(JoinLinesTool, LinesBeyondTheInputsRectangleAreInTheOutputToo)
{
    TRectEntity layer;
    Line(layer, {{0, 0}, {10, 0}});
    Line(layer, {{5000, 5000}, {5100, 5000}});
    TPolyLineElement* fixed = new TPolyLineElement();
    fixed->SetCoords({{-3000, 0}, {-3000, 10}});
    fixed->RecalculateRect();
    TOwnerEntity fixedLines;
    fixedLines.AddElement(fixed);
    layer.SetByDoubleRect({0, 0, 10, 10});  // a stale rectangle
    TJoinLines tool;
    tool.SetFixedLines(&fixedLines);
    tool.SetInput(&layer);
    tool.DoIt();
    std::unique_ptr<TElement> out(tool.Output());
    auto* tree = dynamic_cast<TQTreeTopLin*>(out.get());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->ElementsCount(), 3);
    EXPECT_TRUE(tree->IsComplete());
    EXPECT_TRUE(fixed->IsDone());
}

}  // namespace

namespace {

// The edges of an nx by ny grid of jittered cells, each a line of five
// vertices: three between the corners, wiggled across the edge by up to 3%
// of its length, or on the straight edge along the outline.
std::vector<Coords> GridEdges(int nx, int ny, double cell, unsigned seed, TDoubleCoord origin = {0, 0})
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::vector<TDoubleCoord> p(size_t((nx + 1) * (ny + 1)));
    auto at = [&](int i, int j) -> TDoubleCoord& { return p[size_t(i * (ny + 1) + j)]; };
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) {
            const bool inner = i > 0 && i < nx && j > 0 && j < ny;
            at(i, j) = {origin.X + cell * i + (inner ? jitter(rng) * cell : 0),
                origin.Y + cell * j + (inner ? jitter(rng) * cell : 0)};
        }
    std::vector<Coords> edges;
    auto edge = [&](TDoubleCoord a, TDoubleCoord b, bool outline) {
        Coords c {a};
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        for (int k = 1; k <= 3; ++k) {
            const double t = k / 4.0, s = outline ? 0 : jitter(rng) * 0.1;
            c.push_back({a.X + dx * t - dy * s, a.Y + dy * t + dx * s});
        }
        c.push_back(b);
        edges.push_back(c);
    };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j <= ny; ++j) edge(at(i, j), at(i + 1, j), j == 0 || j == ny);
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j < ny; ++j) edge(at(i, j), at(i, j + 1), i == 0 || i == nx);
    return edges;
}

TEST(LineJoining, GridEdgesOfManyVerticesComeThroughWhole)
{
    const std::vector<Coords> edges = GridEdges(4, 3, 100, 7);
    for (bool selfTest : {false, true}) {
        TJoinLinesSettings s;
        s.SnapDistance = 0.01;
        s.SelfTest = selfTest;
        const TJoined r = JoinLines(edges, s);
        EXPECT_EQ(r.out.size(), edges.size()) << selfTest;
        for (const Coords& e : edges) EXPECT_TRUE(HasLine(r.out, e)) << selfTest;
    }
}

double PolylineLengthOf(const Coords& c)
{
    double s = 0;
    for (size_t i = 1; i < c.size(); ++i) s += std::hypot(c[i].X - c[i - 1].X, c[i].Y - c[i - 1].Y);
    return s;
}

// Two such grids over each other: every crossing cuts both lines, nothing
// else does, and no length is lost or made.
TEST(LineJoining, CrossingGridsOfManyVerticesAreCutOnlyWhereTheyCross)
{
    std::vector<Coords> edges = GridEdges(4, 3, 100, 7);
    const std::vector<Coords> second = GridEdges(5, 4, 70, 9, {13, 7});
    edges.insert(edges.end(), second.begin(), second.end());
    double length = 0;
    for (const Coords& e : edges) length += PolylineLengthOf(e);
    TJoinLinesSettings s;
    s.SnapDistance = 0.01;
    s.SelfTest = true;
    const TJoined r = JoinLines(edges, s);
    double out = 0;
    for (const Coords& e : r.out) out += PolylineLengthOf(e);
    EXPECT_NEAR(out, length, 1e-6);
    EXPECT_TRUE(NodingFaults(r.out).empty());
    EXPECT_GT(r.out.size(), edges.size());
}

}  // namespace
