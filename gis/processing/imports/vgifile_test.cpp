// The reader of the digital cadastral map's text drawings in both
// dialects, on drawings written for the case at hand.
#include "gis/processing/imports/vgifile.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace dx::vgi;

namespace {

// A sink that copies what it is told, so a test can compare it after the reading. Lines are copied
// point by point into pairs, which the test framework can compare and print, and because the
// reader empties its own line right after the call.
struct Recorder : TVgiSink {
    struct Got {
        std::vector<std::pair<double, double>> points;
        int accuracy = 0, code = 0;
        TVgiRing ring = TVgiRing::None;
    };
    std::vector<std::pair<int, int>> parcels;
    std::vector<Got> lines;
    std::vector<std::pair<std::pair<double, double>, QByteArray>> texts;
    std::vector<int> areas;
    int holes = 0;

    void CadastralArea(int code) override { areas.push_back(code); }
    void Parcel(int n, int m) override { parcels.emplace_back(n, m); }
    void Hole() override { ++holes; }
    void Line(const TVgiLine& l, TVgiRing ring) override
    {
        Got out;
        for (const TVgiPoint& p : l.points) out.points.emplace_back(p.x, p.y);
        out.accuracy = l.accuracy;
        out.code = l.code;
        out.ring = ring;
        lines.push_back(out);
    }
    void Text(const TVgiPoint& at, const QByteArray& text) override { texts.push_back({{at.x, at.y}, text}); }
};

// Reads a whole drawing with a fresh state, so no case depends on another. BeginFile comes before
// ReadAll, as the reader needs it. The state is copied out at the end because the reader works on
// a local one.
Recorder Read(const QByteArray& file, bool object, TVgiState* out = nullptr)
{
    Recorder rec;
    TVgiState state;
    state.objectDialect = object;
    TVgiReader reader(state, rec);
    reader.BeginFile();
    reader.ReadAll(file);
    if (out) *out = state;
    return rec;
}

using Points = std::vector<std::pair<double, double>>;

TEST(VgiFile, ParcelObjectGivesItsRing)
{
    // The closing "&O KLADPAR" matters: a record is what finishes the ring, and without it the
    // open line would be dropped at the end of the data.
    const QByteArray file = "&V KU600001 0 0\n"
                            "&O KLADPAR\n"
                            "&A PARCIS=12.3\n"
                            "P 600000.5 1100000 T=3\n"
                            "L 600010 1100000 T=5 K=220\n"
                            "L 600010 1100010,5 T=2\n"
                            "&O KLADPAR\n";
    const Recorder r = Read(file, true);
    // The digits after "KU" are the area code, reported by the header record in this dialect.
    EXPECT_EQ(r.areas, std::vector<int> {600001});
    ASSERT_EQ(r.parcels, (std::vector<std::pair<int, int>> {{12, 3}}));
    ASSERT_EQ(r.lines.size(), 1u);
    // Both coordinates change sign, and the decimal comma in "1100010,5" reads as a point.
    EXPECT_EQ(
        r.lines[0].points, (Points {{-600000.5, -1100000}, {-600010, -1100000}, {-600010, -1100010.5}}));
    EXPECT_EQ(r.lines[0].ring, TVgiRing::Outer);
    // The largest of the T values 3, 5 and 2.
    EXPECT_EQ(r.lines[0].accuracy, 5);
    // In a parcel object every line bounds a parcel, whatever its code.
    EXPECT_EQ(r.lines[0].code, 219);
}

TEST(VgiFile, HolesAlternateWithTheOuterBoundary)
{
    // The first NL switches to a hole and the second back to the outer boundary, so three lines
    // come out but one hole is announced.
    const QByteArray file = "&O KLADPAR\n"
                            "&A PARCIS=7\n"
                            "P 0 0\nL 10 0\nL 10 10\n"
                            "NL 2 2\nL 3 2\nL 3 3\n"
                            "NL 10 10\nL 0 10\nL 0 0\n"
                            "&O KLADPAR\n";
    const Recorder r = Read(file, true);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.holes, 1);
    EXPECT_EQ(r.lines[0].ring, TVgiRing::Outer);
    EXPECT_EQ(r.lines[1].ring, TVgiRing::Hole);
    EXPECT_EQ(r.lines[2].ring, TVgiRing::Outer);
    // A number without a point has subnumber 0.
    EXPECT_EQ(r.parcels, (std::vector<std::pair<int, int>> {{7, 0}}));
}

TEST(VgiFile, LevelDialectLinesAndTexts)
{
    // Lines of level 1 with their codes, texts of level 2 (K=28 a building
    // plot), lines of other levels ignored, and an open line dropped at
    // the end.
    const QByteArray file = "&U 1\n"
                            "&L P 1 2 K=219\n"
                            "L 3 4\n"
                            "P 5 6 K=220123\n"
                            "L 7 8\n"
                            "&U 3\n"
                            "&L P 9 9\nL 9 10\n"
                            "&U 2\n"
                            "&T 50 60 \"47\" K=28\n"
                            "&T 51 61 \"125/3\" K=1\n"
                            "&U 1\n"
                            "P 1 1\nL 2 2\n";
    const Recorder r = Read(file, false);
    // The two lines of level 1 are finished by "P 5 6" and "&U 3". The line on level 3 never
    // starts, and the last one has no record after it.
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].code, 219);
    // Cut to its first three digits from 220123.
    EXPECT_EQ(r.lines[1].code, 220);
    EXPECT_EQ(r.lines[0].ring, TVgiRing::None);
    EXPECT_EQ(r.lines[1].points, (Points {{-5, -6}, {-7, -8}}));
    ASSERT_EQ(r.texts.size(), 2u);
    // The dash is put before the text once its quotes are off.
    EXPECT_EQ(r.texts[0].second, QByteArray("-47"));
    EXPECT_EQ(r.texts[0].first, (std::pair<double, double> {-50, -60}));
    EXPECT_EQ(r.texts[1].second, QByteArray("125/3"));
}

TEST(VgiFile, QuotedTextWithBlanksIsReadWhole)
{
    // A tab separates tokens outside quotes but is kept inside them, so the second text must come
    // back with its tab in place.
    const QByteArray file = "&U 2\n&T 1 2 \"st. 47\" K=28\n&T 1 2 \"a\tb c\"\n";
    const Recorder r = Read(file, false);
    ASSERT_EQ(r.texts.size(), 2u);
    EXPECT_EQ(r.texts[0].second, QByteArray("-st. 47"));
    EXPECT_EQ(r.texts[1].second, QByteArray("a\tb c"));
}

TEST(VgiFile, HeaderRecords)
{
    // Relative coordinates after &R, the header's origin, area code and
    // quality, the sheet system of &D.
    const QByteArray file = "&V KU600001 1000 2000 4 777777\n"
                            "&R 0 0 0 0 x R\n"
                            "&D A=1 S=2 S=3\n"
                            "&U 1\n"
                            "P 1 2\nL 3 4\n&U 0\n";
    TVgiState state;
    const Recorder r = Read(file, false, &state);
    EXPECT_TRUE(state.relative);
    // The six-character value at the end of the header replaces the code 600001, while the short
    // "4" goes to kvalB.
    EXPECT_EQ(state.kuKod, 777777);
    EXPECT_EQ(state.kvalB, 4);
    // The first S counts, so S=3 is not looked at; 2 is also one of the two values that set
    // trafoRequired.
    EXPECT_EQ(state.coordinateSystem, 2);
    EXPECT_TRUE(state.trafoRequired);
    ASSERT_EQ(r.lines.size(), 1u);
    // The origin 1000, 2000 is added before the signs are turned: 1 and 2 become -1001 and -2002.
    EXPECT_EQ(r.lines[0].points, (Points {{-1001, -2002}, {-1003, -2004}}));

    // The same record with another letter in the seventh token leaves the coordinates absolute.
    TVgiState plain;
    Read("&R 0 0 0 0 x A\n", false, &plain);
    EXPECT_FALSE(plain.relative);
}

TEST(VgiFile, AccuracyBeyondItsCodeIsHeldAtTheLargest)
{
    // 4e46 does not fit an int, so it has to be limited while still a double. The -7 is below the
    // accuracy already held and changes nothing.
    const Recorder r = Read("&U 1\nP 1 2 T=4e46\nL 3 4 T=-7\n&U 0\n", false);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].accuracy, 255);
}

TEST(VgiFile, TokensAndNumbers)
{
    std::vector<QByteArrayView> t;
    // The length is given because the text holds a zero character, at which a plain C string would
    // end. That zero separates "K=3" from "x", making the sixth token.
    SplitVgiLine(QByteArrayView("P\t1,5  2 \"a b\" K=3\0x", 20), t);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[3], QByteArrayView("\"a b\""));
    EXPECT_EQ(t[5], QByteArrayView("x"));
    EXPECT_DOUBLE_EQ(VgiNumber(t[1]), 1.5);
    EXPECT_DOUBLE_EQ(VgiNumber("abc"), 0);
    EXPECT_EQ(VgiInt("-12"), -12);
    // A point is no digit, so the whole token is refused rather than cut to 1.
    EXPECT_EQ(VgiInt("1.5"), 0);
    EXPECT_TRUE(IdentifyVgi("  &V KU1"));
    EXPECT_FALSE(IdentifyVgi("P 1 2"));
}

}  // namespace
