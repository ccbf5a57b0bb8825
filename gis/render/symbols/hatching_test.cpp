/*
 * Exercises the area symbols from text to pixels: how stripes are read and converted, how a fill
 * lays them over an area, and how the library keeps what it has read. Most tests nest Stripe,
 * Layer and Symbol into a parameter text, parse it with Read, and pass the result with some Rings
 * to Fill, which draws on a recording sink. The checks then look at the recorded runs and fills,
 * where a run has a fixed line S and spans T0 to T1 with both ends included. Read and Fill start
 * from a new reader or sink on each call, so calls do not influence each other.
 */
#include "gis/render/symbols/hatching.h"

#include "gis/render/symbols/symbolsink_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <map>
#include <set>

namespace {

// One millimetre at the virtual scale is one device unit.
TSymbolScale UnitScale()
{
    TSymbolScale s;
    s.Scale = 1000;
    s.VirtualScale = 1000;
    s.MultX = s.MultY = 1;
    s.HRes = s.VRes = 2000;  // two units per millimetre of paper
    return s;
}

// The number is searched from the top of the text each time, because the reader is new. The reader
// object must outlive the one that refers to it, which the order of the locals ensures; the
// returned symbol belongs to the caller.
std::unique_ptr<TPlosnaZnacka> Read(const QByteArray& text, qint32 kod, TSymbolScale scale = UnitScale())
{
    bool readerOk = false;
    TCteniParametru reader(text, readerOk);
    TCteniPlosnychZnacek cteni(reader, scale);
    return cteni.CtiPlosnouZnacku(kod);
}

// The layers go in as they are, so each needs its own line ends and its own [END]; the [END] added
// here closes only the symbol.
QByteArray Symbol(int kod, const char* podklad, const char* layers)
{
    return QByteArray("[PLOSNAZNACKA]\nKOD=") + QByteArray::number(kod) + "\nPODKLAD=" + podklad + "\n"
        + layers + "[END]\n";
}

// UHEL stands ahead of the stripes because a stripe is converted for the direction known when it
// is read; a direction given after them leaves them with straight widths.
QByteArray Layer(const char* uhel, const char* stripes)
{
    return QByteArray("[VRSTVASRAF]\nUHEL=") + uhel + "\n" + stripes + "[END]\n";
}

QByteArray Stripe(const char* keys) { return QByteArray("[SRAFA]\n") + keys + "[END]\n"; }

// The drawn device pixels of the runs.
std::set<std::pair<int, int>> Pixels(const TRecordingSink& sink)
{
    // Each pair holds the row first and the column second, for both kinds of run. Being a set, it
    // counts a pixel covered by several runs once.
    std::set<std::pair<int, int>> px;
    for (const auto& r : sink.Runs)
        for (int t = r.T0; t <= r.T1; ++t) px.insert(r.Vertical ? std::pair {t, r.S} : std::pair {r.S, t});
    return px;
}

// Rings in the form VyplnPlochu takes: all points in one row, and the number of points of each
// ring. Both vectors must grow together, so rings go in through Add. A ring is not closed by
// repeating its first point.
struct Rings {
    std::vector<TPoint> points;
    std::vector<int> lengths;
    void Add(std::initializer_list<TPoint> ring)
    {
        points.insert(points.end(), ring);
        lengths.push_back(int(ring.size()));
    }
};

// Without a clip the whole area is drawn. The fill sees the points only as spans over the vectors
// of r, so r has to live until the call returns.
TRecordingSink Fill(const TPlosnaZnacka& z, const Rings& r, qint32 refX, qint32 refY,
    std::optional<TRect> clip = std::nullopt)
{
    TRecordingSink sink;
    sink.Scale = UnitScale();
    sink.Clip = clip;
    z.VyplnPlochu(sink, r.points, r.lengths, refX, refY);
    return sink;
}

// Corners lie at both x0 and x0 + size, and the edges are drawn too: a size of 100 covers 101 rows
// and columns.
Rings Square(int x0, int y0, int size)
{
    Rings r;
    r.Add({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
    return r;
}

}  // namespace

TEST(AreaSymbols, ReaderConvertsMillimetresAndDirections)
{
    struct Case {
        const char* uhel;
        int code;
    };
    // The negative angles take the code of their positive twin: -45 gives 1 like 45, not 3 as
    // adding a half turn would. Angles from 180 on lose a half turn, so 270 gives 2 like 90.
    for (const Case& c : {Case {"0", 0}, Case {"45", 1}, Case {"90", 2}, Case {"135", 3}, Case {"-45", 1},
             Case {"180", 0}, Case {"-90", 2}, Case {"270", 2}, Case {"-135", 3}}) {
        const auto z
            = Read(Symbol(1000, "-1", Layer(c.uhel, Stripe("SIRKA=2\nVZDALENOST=3\nBARVA=4\n"))), 1000);
        ASSERT_TRUE(z) << c.uhel;
        ASSERT_EQ(z->Znacky.size(), 1u);
        EXPECT_EQ(z->Znacky[0].Uhel, c.code) << c.uhel;
        const TSrafa& s = z->Znacky[0].Srafy[0];
        if (c.code == 1 || c.code == 3) {
            // Drawn as horizontal runs: sqrt(2) wider across the rows.
            EXPECT_EQ(s.Sirka, 3 - 1) << c.uhel;
            // Width 2 becomes 2.83, rounded to 3, and gap 3 becomes 4.24, rounded to 4. One unit
            // then moves from the width to the gap, giving 2 and 5, so the period remains 7.
            EXPECT_EQ(s.Vzdalenost, 4 + 1) << c.uhel;
        } else {
            EXPECT_EQ(s.Sirka, 2) << c.uhel;
            EXPECT_EQ(s.Vzdalenost, 3) << c.uhel;
        }
    }
    // A hair-thin stripe stays one unit wide; the page mode uses the
    // resolution of the paper.
    const auto thin = Read(Symbol(1001, "-1", Layer("0", Stripe("SIRKA=0,01\nSIRKA=0.01\nBARVA=1\n"))), 1001);
    ASSERT_TRUE(thin);
    // 0.01 mm would round to 0 units here, but a thin stripe must not vanish. A width of exactly 0
    // is different: such a stripe is dropped, as symbol 1004 in the next test shows.
    EXPECT_EQ(thin->Znacky[0].Srafy[0].Sirka, 1);
    const auto page = Read(
        "[PLOSNAZNACKA]\nKOD=1002\nREZIM=A\n" + Layer("0", Stripe("SIRKA=3\nBARVA=1\n")) + "[END]\n", 1002);
    ASSERT_TRUE(page);
    // 3 mm at two units per millimetre of paper make 6; the virtual scale would give 3.
    EXPECT_EQ(page->Znacky[0].Srafy[0].Sirka, 6);
}

TEST(AreaSymbols, ReaderFindsSymbolsByNumberAndDropsTheEmptyOnes)
{
    const QByteArray file = Symbol(1001, "-1", Layer("0", Stripe("SIRKA=1\nBARVA=1\n")))
        + Symbol(1002, "-1", "")  // no layer, no base symbol
        + Symbol(1003, "5", Layer("90", Stripe("SIRKA=1\nBARVA=5\n") + Stripe("SIRKA=2\nBARVA=5\n")))
        + Symbol(1004, "5", Layer("90", Stripe("SIRKA=1\nBARVA=5\n") + Stripe("SIRKA=0\nBARVA=1\n")))
        + "[PLOSNAZNACKA]\nKOD=1005\nZAKLADNIZNACKA=1001\n[END]\n";
    EXPECT_TRUE(Read(file, 1001));
    // 1002 is present in the file but has nothing to draw, while 1099 is not there at all; both
    // come back as nullptr. 1005 has no layer either, yet its base symbol is enough to make it
    // valid.
    EXPECT_FALSE(Read(file, 1002));
    EXPECT_FALSE(Read(file, 1099));
    // Stripes all in the background colour: a plain fill.
    const auto plain = Read(file, 1003);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Status, TPlosnaZnacka::BackgroundOnlyStatus);
    EXPECT_EQ(plain->Znacky[0].PocetSraf(), 2);
    EXPECT_EQ(plain->Znacky[0].Srafy[0].Sirka, 2);  // the one read last first
    // A dropped stripe of another colour still counts against the plain fill.
    const auto mixed = Read(file, 1004);
    ASSERT_TRUE(mixed);
    // The stripe of width 0 has colour 1 against the background 5. It leaves the layer, but the
    // symbol keeps its status 0 instead of becoming a plain fill.
    EXPECT_EQ(mixed->Status, 0);
    EXPECT_EQ(mixed->Znacky[0].PocetSraf(), 1);
    EXPECT_TRUE(Read(file, 1005));

    bool readerOk = false;
    TCteniParametru reader(file, readerOk);
    TCteniPlosnychZnacek cteni(reader, UnitScale());
    // The list names 1002 as well, since it takes the KOD lines without judging the symbols;
    // reading all symbols below gives only four.
    EXPECT_EQ(cteni.VratListKodu(), (QStringList {"1001", "1002", "1003", "1004", "1005"}));
    bool reader2Ok = false;
    // A reader of its own for the second call, so that the count does not depend on the line where
    // the listing stopped.
    TCteniParametru reader2(file, reader2Ok);
    TCteniPlosnychZnacek cteni2(reader2, UnitScale());
    EXPECT_EQ(cteni2.CtiVsechnyZnacky().size(), 4u);
}

TEST(AreaSymbols, ASearchEndsAtASymbolHeadOnTheLastLine)
{
    // The head of a symbol on the last line, with no code after it: the
    // search for a number looks one line ahead, finds the end and stops.
    const QByteArray files[] = {
        "[PLOSNAZNACKA]",
        "[PLOSNAZNACKA]\n",
        Symbol(1001, "-1", Layer("0", Stripe("SIRKA=1\nBARVA=1\n"))) + "[PLOSNAZNACKA]\r\n",
    };
    for (const QByteArray& file : files) {
        SCOPED_TRACE(file.toStdString());
        // 1200 takes the searching path, which is used from 1000 up; a smaller number would read
        // the block at the current line. In the third text the search must first pass the complete
        // symbol 1001.
        EXPECT_FALSE(Read(file, 1200));
    }
    // The unfinished head at the end does not spoil a symbol that stands before it.
    EXPECT_TRUE(Read(files[2], 1001));
}

TEST(AreaSymbols, HorizontalStripesKeepWidthGapAndAnchor)
{
    const auto z = Read(Symbol(1000, "-1", Layer("0", Stripe("SIRKA=2\nVZDALENOST=8\nBARVA=3\n"))), 1000);
    ASSERT_TRUE(z);
    for (const TPoint shift : {TPoint {0, 0}, TPoint {7, 3}, TPoint {-13, 21}}) {
        const TRecordingSink sink
            = Fill(*z, Square(10 + shift.X, 20 + shift.Y, 100), 10 + shift.X, 20 + shift.Y);
        std::map<int, std::pair<int, int>> rows;
        for (const auto& r : sink.Runs) {
            ASSERT_FALSE(r.Vertical);
            EXPECT_EQ(r.Color, TSymbolColor::Index(3));
            // The square is convex and the stripe has no dashes, so each row can carry one run at
            // most.
            ASSERT_EQ(rows.count(r.S), 0u) << "two runs on row " << r.S;
            rows[r.S] = {r.T0, r.T1};
        }
        ASSERT_FALSE(rows.empty());
        for (const auto& [y, run] : rows) {
            // Stripes of 2 rows every 10 rows, counted from the reference.
            const int phase = ((y - (20 + shift.Y)) % 10 + 10) % 10;
            EXPECT_TRUE(phase == 0 || phase == 9) << "row " << y - shift.Y;
            EXPECT_EQ(run.first, 10 + shift.X);
            EXPECT_EQ(run.second, 110 + shift.X);
        }
        // Of the row offsets 0..100, phase 0 occurs 11 times (0, 10 to 100) and phase 9 occurs 10
        // times (9 to 99).
        EXPECT_EQ(rows.size(), 21u);
    }
}

TEST(AreaSymbols, VerticalStripesRunInColumns)
{
    const auto z = Read(Symbol(1000, "-1", Layer("90", Stripe("SIRKA=3\nVZDALENOST=5\nBARVA=3\n"))), 1000);
    ASSERT_TRUE(z);
    const TRecordingSink sink = Fill(*z, Square(0, 0, 80), 0, 0);
    std::set<int> columns;
    for (const auto& r : sink.Runs) {
        ASSERT_TRUE(r.Vertical);
        EXPECT_EQ(r.T0, 0);
        EXPECT_EQ(r.T1, 80);
        columns.insert(r.S);
    }
    ASSERT_FALSE(columns.empty());
    for (int x : columns) {
        const int phase = x % 8;
        // The width 3 ends on the reference column and reaches two columns back, so the phases of
        // the period 3 + 5 = 8 are 6, 7 and 0.
        EXPECT_TRUE(phase == 0 || phase >= 6) << x;
    }
    // Of the columns 0..80, phase 0 occurs 11 times and phases 6 and 7 occur 10 times each.
    EXPECT_EQ(columns.size(), 31u);
}

TEST(AreaSymbols, DiagonalStripesRunAt45Degrees)
{
    for (const char* uhel : {"45", "135"}) {
        const auto z
            = Read(Symbol(1000, "-1", Layer(uhel, Stripe("SIRKA=3\nVZDALENOST=6\nBARVA=2\n"))), 1000);
        ASSERT_TRUE(z);
        const TRecordingSink sink = Fill(*z, Square(0, 0, 60), 0, 0);
        const auto px = Pixels(sink);
        ASSERT_GT(px.size(), 200u) << uhel;
        // Code 1 keeps its phase along x - y, code 3 along x + y.
        const int dy = z->Znacky[0].Uhel == 1 ? 1 : -1;
        int inside = 0;
        for (const auto& [x, y] : px) {
            // Pixels near the edge are passed over, because their diagonal neighbour may lie
            // outside the area and be missing for that reason alone.
            if (x + 1 > 58 || y + dy < 2 || y + dy > 58 || x < 2 || y < 2 || y > 58) continue;
            ++inside;
            EXPECT_TRUE(px.count({x + 1, y + dy})) << uhel << " at " << x << "," << y;
        }
        // Without a minimum the loop could pass by testing no pixel at all.
        EXPECT_GT(inside, 100);
        // Not everything is covered: the gaps stay.
        EXPECT_LT(px.size(), 61u * 61u * 2 / 3) << uhel;
    }
}

TEST(AreaSymbols, EveryDirectionStaysAnchoredToTheArea)
{
    // Moving the map by whole device units moves the area and its reference
    // point alike: the pattern keeps its place on the area.
    const QByteArray stripes = Stripe("SIRKA=2\nVZDALENOST=5\nBARVA=2\nD1=1\nDELKAVZORU=3\nD2=2\n")
        + Stripe("SIRKA=1\nVZDALENOST=3\nBARVA=6\n");
    // The dashes in these stripes make the anchoring along a line count as well as the one across
    // the lines.
    for (const char* uhel : {"0", "45", "90", "135"}) {
        const auto z = Read(Symbol(1000, "-1", Layer(uhel, stripes.constData())), 1000);
        ASSERT_TRUE(z) << uhel;
        std::set<std::tuple<int, int, qint32>> first;
        for (const TPoint shift : {TPoint {0, 0}, TPoint {17, -9}, TPoint {-40, 33}}) {
            Rings r;
            r.Add({{shift.X, shift.Y}, {shift.X + 70, shift.Y + 5}, {shift.X + 50, shift.Y + 60}});
            // The reference moves with the area. The shifts below zero matter: a remainder that
            // changes sign at the origin would displace the pattern there.
            const TRecordingSink sink = Fill(*z, r, shift.X, shift.Y);
            std::set<std::tuple<int, int, qint32>> px;
            for (const auto& run : sink.Runs)
                for (int t = run.T0; t <= run.T1; ++t)
                    px.insert({(run.Vertical ? run.S : t) - shift.X, (run.Vertical ? t : run.S) - shift.Y,
                        run.Color.Value});
            ASSERT_GT(px.size(), 100u) << uhel;
            // Only the first shift finds the set empty, as the check above stops the test on a
            // nearly empty fill. Later shifts are compared with it in coordinates relative to the
            // area, colours included.
            if (first.empty())
                first = px;
            else
                EXPECT_EQ(px, first) << uhel << " moved by " << shift.X << "," << shift.Y;
        }
    }
}

TEST(AreaSymbols, HolesStayEmptyAndAStraightThroughVertexCountsOnce)
{
    const auto z = Read(Symbol(1000, "-1", Layer("0", Stripe("SIRKA=1\nVZDALENOST=0\nBARVA=3\n"))), 1000);
    ASSERT_TRUE(z);
    Rings r;
    // A hexagon whose left vertex (0, 50) lies on a scan line the ring
    // passes straight through, with a square hole.
    r.Add({{20, 0}, {80, 0}, {100, 50}, {80, 100}, {20, 100}, {0, 50}});
    r.Add({{40, 40}, {60, 40}, {60, 60}, {40, 60}});
    const TRecordingSink sink = Fill(*z, r, 0, 0);
    std::map<int, std::vector<std::pair<int, int>>> rows;
    for (const auto& run : sink.Runs) rows[run.S].push_back({run.T0, run.T1});
    // Every row is filled, the vertex row once across the whole width.
    EXPECT_EQ(rows.size(), 101u);
    // The crossings on row 50 are 0, 40, 60 and 100, which pair into the two runs beside the hole.
    // With both side vertices counted twice they would be 0, 0, 40, 60, 100, 100, and the middle
    // pair would fill the hole.
    ASSERT_EQ(rows[50].size(), 2u);
    EXPECT_EQ(rows[50][0].first, 0);
    EXPECT_EQ(rows[50][1].second, 100);
    for (const auto& [y, runs] : rows) {
        EXPECT_LE(runs.size(), 2u) << y;
        for (const auto& [a, b] : runs) {
            EXPECT_LE(a, b);
            // One unit of tolerance is left at the hole's edges 40 and 60 for the rounding of the
            // ends.
            if (y > 41 && y < 59) {
                // nothing starts or ends inside the hole
                EXPECT_FALSE(a > 41 && a < 59) << y;
                EXPECT_FALSE(b > 41 && b < 59) << y;
            }
        }
    }
}

TEST(AreaSymbols, DashesRepeatAlongTheRowAndSkipEveryXth)
{
    // D1 2, dash 4, D2 2: a period of 8 from the reference.
    struct Case {
        const char* uhel;
        const char* x;
        bool skips;
    };
    // X = 3 leaves out every third repetition on horizontal lines; the vertical case with the same
    // X expects no gaps in the sequence.
    for (const Case& c : {Case {"0", "0", false}, Case {"0", "3", true}, Case {"90", "3", false}}) {
        const QByteArray stripe
            = QByteArray("SIRKA=1\nVZDALENOST=0\nBARVA=3\nD1=2\nDELKAVZORU=4\nD2=2\nX=") + c.x + "\n";
        const auto z = Read(Symbol(1000, "-1", Layer(c.uhel, Stripe(stripe.constData()))), 1000);
        ASSERT_TRUE(z);
        EXPECT_TRUE(z->Znacky[0].Srafy[0].Vzor);
        EXPECT_EQ(z->Znacky[0].Srafy[0].DelkaVzoru, 8);
        const TRecordingSink sink = Fill(*z, Square(0, 0, 96), 0, 0);
        std::map<int, std::set<int>> dashStarts;  // per line, the dash starts
        for (const auto& r : sink.Runs) {
            if (r.T0 == 0 || r.T1 == 96) continue;  // cut by the area's edge
            // A dash length of 4 is the distance between the ends, so the run covers five pixels.
            EXPECT_EQ(r.T1 - r.T0, 4) << c.uhel;
            dashStarts[r.S].insert(r.T0);
        }
        ASSERT_FALSE(dashStarts.empty());
        for (const auto& [s, starts] : dashStarts) {
            std::set<int> repetitions;
            for (int t : starts) {
                // Each dash starts D1 = 2 units into its period of 8: repetition 1 runs from 10 to
                // 14, repetition 2 from 18 to 22.
                EXPECT_EQ((t % 8 + 8) % 8, 2) << c.uhel << " line " << s << " start " << t;
                repetitions.insert(t / 8);
            }
            // With X = 3 the repetitions 3, 6 and 9 must be missing, so nothing starts at 26, 50
            // or 74. The first and last repetitions, next to the area's edges, are not judged.
            for (int k = 1; k < 11; ++k)
                EXPECT_EQ(repetitions.count(k) == 0, c.skips && k % 3 == 0)
                    << c.uhel << " x=" << c.x << " rep " << k;
        }
    }
}

TEST(AreaSymbols, AClippedFillDrawsWhatTheWholeFillDrawsInsideTheClip)
{
    // Each direction, with dashes, a dash shift and two stripes.
    const QByteArray stripes = Stripe("SIRKA=3\nVZDALENOST=4\nBARVA=2\nD1=1\nDELKAVZORU=5\nD2=2\nDX=3\nX=2\n")
        + Stripe("SIRKA=2\nVZDALENOST=5\nBARVA=6\n");
    Rings r;
    r.Add({{3, 1}, {180, 20}, {200, 170}, {90, 210}, {-10, 120}});
    r.Add({{60, 60}, {100, 60}, {80, 100}});
    const TRect clip {50, 70, 130, 160};
    for (const char* uhel : {"0", "45", "90", "135"}) {
        const auto z = Read(Symbol(1000, "-1", Layer(uhel, stripes.constData())), 1000);
        ASSERT_TRUE(z) << uhel;
        // Collects coloured pixels, optionally only those within a rectangle whose edges belong to
        // it. A pixel drawn in two colours gives two entries, so a difference in colour shows up
        // as well.
        auto colored = [](const TRecordingSink& sink, const TRect* within) {
            std::set<std::tuple<int, int, qint32>> px;
            for (const auto& run : sink.Runs)
                for (int t = run.T0; t <= run.T1; ++t) {
                    const int x = run.Vertical ? run.S : t, y = run.Vertical ? t : run.S;
                    if (within
                        && (x < within->Left || x > within->Right || y < within->Top || y > within->Bottom))
                        continue;
                    px.insert({x, y, run.Color.Value});
                }
            return px;
        };
        const auto whole = colored(Fill(*z, r, -10, 1), &clip);
        // The reference is the same as for the whole fill, the top-left corner (-10, 1) of the
        // bounds. The pattern must take its phase from there and not from the clip's corner.
        const TRecordingSink clippedSink = Fill(*z, r, -10, 1, clip);
        // No filter here: a pixel drawn outside the clip has to appear as a difference.
        const auto clipped = colored(clippedSink, nullptr);
        ASSERT_GT(whole.size(), 500u) << uhel;
        EXPECT_EQ(clipped.size(), whole.size()) << uhel;
        std::vector<std::tuple<int, int, qint32>> onlyWhole, onlyClipped;
        // set_difference needs sorted input, which iterating a std::set provides. Both directions
        // are taken to tell missing pixels from surplus ones.
        std::set_difference(
            whole.begin(), whole.end(), clipped.begin(), clipped.end(), std::back_inserter(onlyWhole));
        std::set_difference(
            clipped.begin(), clipped.end(), whole.begin(), whole.end(), std::back_inserter(onlyClipped));
        EXPECT_TRUE(onlyWhole.empty() && onlyClipped.empty())
            << uhel << ": " << onlyWhole.size() << " only unclipped, first at "
            << (onlyWhole.empty() ? -1 : std::get<0>(onlyWhole[0])) << ","
            << (onlyWhole.empty() ? -1 : std::get<1>(onlyWhole[0])) << "; " << onlyClipped.size()
            << " only clipped, first at " << (onlyClipped.empty() ? -1 : std::get<0>(onlyClipped[0])) << ","
            << (onlyClipped.empty() ? -1 : std::get<1>(onlyClipped[0]));
    }
}

TEST(AreaSymbols, AHugeAreaFillsOnlyTheClip)
{
    // An area far larger than any page: only the clip's rows are walked.
    const auto z = Read(
        Symbol(1000, "-1", Layer("0", Stripe("SIRKA=1\nVZDALENOST=1\nBARVA=3\nD1=1\nDELKAVZORU=1\nD2=1\n"))),
        1000);
    const auto d = Read(Symbol(1000, "-1", Layer("45", Stripe("SIRKA=1\nVZDALENOST=1\nBARVA=3\n"))), 1000);
    ASSERT_TRUE(z && d);
    // Each coordinate fits in 32 bits, but the side of 4000000000 does not, so differences between
    // corners need wider arithmetic.
    const int big = 2000000000;
    Rings r;
    r.Add({{-big, -big}, {big, -big}, {big, big}, {-big, big}});
    for (const TPlosnaZnacka* symbol : {z.get(), d.get()}) {
        // The reference lies two thousand million rows above the clip. The phase at the clip has
        // to be computed, as walking there stripe by stripe or dash by dash would take far too
        // long.
        const TRecordingSink sink = Fill(*symbol, r, -big, -big, TRect {0, 0, 99, 49});
        ASSERT_FALSE(sink.Runs.empty());
        for (const auto& run : sink.Runs) {
            EXPECT_GE(run.S, 0);
            EXPECT_LE(run.S, 49);
            EXPECT_GE(run.T0, 0);
            EXPECT_LE(run.T1, 99);
        }
        // The clip has 50 rows, so this allows 50 runs on each, enough for dashes that repeat
        // every 3 units over a width of 100.
        EXPECT_LE(sink.Runs.size(), 50u * 50u);
    }
}

TEST(AreaSymbols, RunsStayWithinTheAreasExtent)
{
    // The left edge falls 2000 units over 3000 rows: its step of 0.667
    // units a row, kept to a thousandth, runs a unit past the corner at
    // (0, 0) by the last row.
    const auto z = Read(Symbol(1000, "-1", Layer("0", Stripe("SIRKA=1\nVZDALENOST=0\nBARVA=3\n"))), 1000);
    ASSERT_TRUE(z);
    Rings r;
    r.Add({{0, 0}, {2000, 3000}, {4000, 0}});
    const TRecordingSink sink = Fill(*z, r, 0, 0);
    // One run for each row from 0 to 3000, the single point at the tip included.
    ASSERT_EQ(sink.Runs.size(), 3001u);
    for (const auto& run : sink.Runs) {
        // 3000 rows of 0.667 add up to 2001 instead of 2000, which would put the left end at -1
        // and, by symmetry, the right end at 4001. The ends must therefore be held to the area's
        // extent.
        EXPECT_GE(run.T0, 0) << "row " << run.S;
        EXPECT_LE(run.T1, 4000) << "row " << run.S;
    }
}

TEST(AreaSymbols, NegativeDashGapsCountAsNone)
{
    const auto z
        = Read(Symbol(1000, "-1",
                   Layer("0", Stripe("SIRKA=1\nVZDALENOST=-5\nBARVA=3\nD1=-50\nDELKAVZORU=4\nD2=-60\n"))),
            1000);
    ASSERT_TRUE(z);
    const TSrafa& s = z->Znacky[0].Srafy[0];
    EXPECT_EQ(s.Vzdalenost, 0);
    EXPECT_EQ(s.vzVzd1, 0);
    EXPECT_EQ(s.vzVzd2, 0);
    // With both gaps at 0 the dashes join into a solid line, so the stripe counts as having no
    // pattern. Taken as written, the period would be -50 + 4 - 60 = -106, and steps along the row
    // would go backwards.
    EXPECT_FALSE(s.Vzor);
    const TRecordingSink sink = Fill(*z, Square(10, 10, 30), 0, 0);
    ASSERT_FALSE(sink.Runs.empty());
    for (const auto& r : sink.Runs) {
        EXPECT_GE(r.T0, 10);
        EXPECT_LE(r.T1, 40);
    }
}

TEST(AreaSymbols, ADiagonalLayerWithANegativeGapStaysInItsRuns)
{
    // The stripes come before the direction: they are read as straight
    // ones, the negative gap among them as none.
    const auto z = Read(Symbol(1000, "-1",
                            QByteArray("[VRSTVASRAF]\n") + Stripe("SIRKA=2\nVZDALENOST=-3\nBARVA=1\n")
                                + Stripe("SIRKA=1\nVZDALENOST=1\nBARVA=2\n") + "UHEL=135\n[END]\n"),
        1000);
    ASSERT_TRUE(z);
    ASSERT_EQ(z->Znacky[0].Uhel, 3);
    // Index 1 is the stripe read first, since the ring begins with the one read last.
    EXPECT_EQ(z->Znacky[0].Srafy[1].Vzdalenost, 0);
    // A diagonal layer holding such stripes: the pieces never walk back
    // out of their run.
    TPlosnaZnacka mixed;
    TVrstvaSraf layer;
    layer.Uhel = 3;
    // Built by hand to hold gaps of 0 in a diagonal layer; conversion for a diagonal adds one unit
    // to the gap, so they come only from stripes read as straight. The width 95 exceeds the area's
    // 40, so one stripe can outlast a whole run.
    for (const auto& [w, g] : {std::pair {2, 2}, {95, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}}) {
        TSrafa stripe;
        stripe.Sirka = w;
        stripe.Vzdalenost = g;
        layer.Srafy.push_back(stripe);
    }
    mixed.Znacky.push_back(layer);
    Rings r;
    r.Add({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    r.Add({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    // A sliver two units high, separate from the square, which gives very short runs near its tip.
    r.Add({{5, 45}, {35, 46}, {5, 47}});
    for (const TRecordingSink& sink : {Fill(*z, Square(0, 0, 40), 0, 0), Fill(mixed, r, 0, 0)}) {
        ASSERT_FALSE(sink.Runs.empty());
        for (const auto& run : sink.Runs) {
            EXPECT_GE(run.T0, 0) << "row " << run.S;
            EXPECT_LE(run.T0, run.T1);
            EXPECT_LE(run.T1, 40);
        }
    }
}

TEST(AreaSymbols, BackgroundKinds)
{
    Rings r = Square(0, 0, 10);
    struct Case {
        qint32 podklad;
        bool fillBackground;
        int fills;
        TSymbolColor color;
    };
    // Podklad 0 is the special case: index 0 is filled only when FillBackground asks for it, while
    // 7 needs no flag. The symbols have no layers, so no runs are expected.
    for (const Case& c : {Case {-1, false, 0, {}}, Case {-2, false, 1, TSymbolColor::Rgb(0x123456)},
             Case {7, false, 1, TSymbolColor::Index(7)}, Case {0, false, 0, {}},
             Case {0, true, 1, TSymbolColor::Index(0)}}) {
        TPlosnaZnacka z;
        z.Podklad = c.podklad;
        z.FillBackground = c.fillBackground;
        z.ExternalColor = 0x123456;
        z.Status = TPlosnaZnacka::BackgroundOnlyStatus;
        const TRecordingSink sink = Fill(z, r, 0, 0);
        // Stops the test on a wrong count, so that Fills[0] is read only when it exists.
        ASSERT_EQ(int(sink.Fills.size()), c.fills) << c.podklad;
        if (c.fills) {
            EXPECT_EQ(sink.Fills[0].Color, c.color) << c.podklad;
        }
        EXPECT_TRUE(sink.Runs.empty());
    }
}

TEST(AreaSymbols, LibraryReadsOnceAndFallsBackToAPlaceholder)
{
    const QString file = QDir(QStringLiteral(DX_SYMBOLS_SOURCE)).filePath(QStringLiteral("Srafy.txt"));
    TPlosneZnacky lib(file);
    // The scale has to be set before the first request, because lengths are converted while a
    // symbol is read and kept that way.
    lib.SetScale(UnitScale());
    QStringList told;
    lib.SetMessageHook([&](const QString& t) { told << t; });
    const QStringList codes = lib.VratListKodu();
    ASSERT_FALSE(codes.isEmpty());
    for (const QString& code : codes) {
        TPlosnaZnacka* z = lib.VratZnackuDleKodu(code.toInt());
        ASSERT_NE(z, nullptr) << code.toStdString();
        EXPECT_EQ(z->Kod, code.toInt());
        // The same pointer means that the second request was answered from the kept symbols and
        // the file was not read into a new one.
        EXPECT_EQ(lib.VratZnackuDleKodu(code.toInt()), z);
    }
    EXPECT_TRUE(told.isEmpty());
    TPlosnaZnacka* missing = lib.VratZnackuDleKodu(4321);
    ASSERT_NE(missing, nullptr);
    // The placeholder is an ordinary symbol owned by the library, so it adds one to the count
    // below.
    EXPECT_EQ(missing->Podklad, 11);
    EXPECT_EQ(told, QStringList {QStringLiteral("ARE symbol 4321 Err")});
    // This also requires every code in the file to be distinct and valid: one kept symbol for
    // each, plus the placeholder.
    EXPECT_EQ(lib.Count(), codes.size() + 1);
    // Switching the offer mode frees what was read; switching to the mode
    // in force keeps it.
    lib.ZrusNabidku();
    EXPECT_EQ(lib.Count(), codes.size() + 1);
    // Frees every symbol, so the pointers obtained above, missing among them, must not be used
    // from here on.
    lib.NastavNabidku();
    EXPECT_TRUE(lib.Nabidka());
    EXPECT_EQ(lib.Count(), 0);

    TPlosneZnacky none(QStringLiteral("no/such/Srafy.txt"));
    // Adding a symbol reports the failure with nullptr; the placeholder comes only from
    // VratZnackuDleKodu.
    EXPECT_EQ(none.PridejZnackuDleKodu(1001), nullptr);
    EXPECT_TRUE(none.VratListKodu().isEmpty());
}
