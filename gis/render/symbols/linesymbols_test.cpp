#include "gis/render/symbols/linesymbols.h"

#include "gis/render/symbols/symbolsink_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// One millimetre of the files is one model metre; ten device units a metre.
TSymbolScale MetreScale()
{
    TSymbolScale s;
    s.Scale = 1000;
    s.VirtualScale = 1000;
    s.MultX = s.MultY = 0.1;
    return s;
}

const QString BuildSymbols = QStringLiteral(DX_SYMBOLS_BUILD);

std::unique_ptr<TLiniovaZnacka> Read(const QByteArray& text, qint32 kod)
{
    bool readerOk = false;
    TCteniParametru reader(text, readerOk);
    TCteniLiniovychZnacek cteni(reader, MetreScale(), BuildSymbols);
    return cteni.CtiLiniovouZnacku(kod);
}

QByteArray OneChain(const QByteArray& chainKeys, const QByteArray& links)
{
    return "[LINIOVAZNACKA]\nKOD=1000\n[RETEZ]\n" + chainKeys + links + "[END]\n[END]\n";
}

QByteArray Clanek(const QByteArray& keys) { return "[CLANEK]\n" + keys + "[END]\n"; }

TRecordingSink Draw(
    TLiniovaZnacka& z, std::vector<TDoubleCoord> line, bool orez = false, TDoubleRect rect = {})
{
    TRecordingSink sink;
    sink.Scale = MetreScale();
    z.ZobrazLinii(sink, TSymbolColor::Index(3), line, orez, rect);
    return sink;
}

using Seg = std::pair<TDoubleCoord, TDoubleCoord>;

std::vector<Seg> Segments(const TRecordingSink& sink)
{
    std::vector<Seg> out;
    for (const auto& s : sink.Strokes)
        for (size_t i = 0; i + 1 < s.Points.size(); ++i) out.push_back({s.Points[i], s.Points[i + 1]});
    return out;
}

void ExpectSegments(const std::vector<Seg>& got, const std::vector<Seg>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first.X, want[i].first.X, 1e-9) << what << " " << i;
        EXPECT_NEAR(got[i].first.Y, want[i].first.Y, 1e-9) << what << " " << i;
        EXPECT_NEAR(got[i].second.X, want[i].second.X, 1e-9) << what << " " << i;
        EXPECT_NEAR(got[i].second.Y, want[i].second.Y, 1e-9) << what << " " << i;
    }
}

}  // namespace

TEST(LineSymbols, ReaderKeysSidesAndFlags)
{
    const QByteArray file
        = "[LINIOVAZNACKA]\nKOD=1000\nNAZEV=Velmi dlouhý název liniové značky přes třicet znaků\n"
          "[RETEZ]\nSTRANA=vlevo\n"
        + Clanek("VELIKOST=2\nVZDALENOST=1\nUHEL=-90\n")
        + "[END]\n[RETEZ]\nSTRANA=Pravá\nVZDALENOST=1.5\nBARVA=4\nHARMONIKA=T\n"
        + Clanek("VELIKOST=0\nVZDALENOST=0\n") + Clanek("VELIKOST=1\nLAMATZNACKU=N\nKRESLITPOSLEDNI=A\n")
        + "[END]\n[RETEZ]\nSTRANA=x\n[END]\n[RETEZ]\n[END]\n[END]\n";
    const auto z = Read(file, 1000);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->Nazev.size(), 30);
    ASSERT_EQ(z->Znacky.size(), 4u);
    // Chains come in reverse file order.
    EXPECT_TRUE(z->Znacky[0].Vlevo);   // no STRANA: the default
    EXPECT_FALSE(z->Znacky[1].Vlevo);  // no L, P or R
    const TRetezovaZnacka& right = z->Znacky[2];
    EXPECT_FALSE(right.Vlevo);  // "Pravá": P before any L
    EXPECT_DOUBLE_EQ(right.Vzdalenost, 1.5);
    EXPECT_EQ(right.Barva, 4);
    EXPECT_TRUE(right.Has(lsHarmonika));
    ASSERT_EQ(right.Znacky.size(), 1u);  // a link of no length and no gap is dropped
    EXPECT_FALSE(right.Znacky[0].Has(lsLamatZnacku));
    EXPECT_TRUE(right.Znacky[0].Has(lsKreslitPosledni));
    const TRetezovaZnacka& left = z->Znacky[3];
    EXPECT_TRUE(left.Vlevo);
    ASSERT_EQ(left.Znacky.size(), 1u);
    EXPECT_NEAR(left.Znacky[0].Uhel, 270 * Pi / 180, 1e-12);
    EXPECT_EQ(left.Znacky[0].Status, 75);
    // A stroke at 270 degrees points to the right of the line, then back.
    ASSERT_EQ(left.Znacky[0].Definice.size(), 2u);
    EXPECT_NEAR(left.Znacky[0].Definice[0].Sour.Y, -2, 1e-12);
    EXPECT_NEAR(left.Znacky[0].Definice[1].Sour.X, 2, 1e-12);

    EXPECT_FALSE(Read(file, 1001));
    EXPECT_FALSE(Read("[LINIOVAZNACKA]\nKOD=1000\n[END]\n", 1000));  // no chain
}

TEST(LineSymbols, ASearchEndsAtASymbolHeadOnTheLastLine)
{
    // The head of a symbol on the last line, with no code after it: the
    // search for a number looks one line ahead, finds the end and stops.
    const QByteArray files[] = {
        "[LINIOVAZNACKA]",
        "[LINIOVAZNACKA]\n",
        OneChain("", Clanek("VELIKOST=2\nVZDALENOST=1\n")) + "[LINIOVAZNACKA]\r\n",
    };
    for (const QByteArray& file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(Read(file, 1200));
    }
    EXPECT_TRUE(Read(files[2], 1000));
}

TEST(LineSymbols, DashesRepeatAlongTheLineAndCarryOverVertices)
{
    // Dashes of 2 m with gaps of 1 m along an L: 4 m east, then 6 m north.
    const std::vector<TDoubleCoord> line {{0, 0}, {4, 0}, {4, 6}};
    struct Case {
        const char* name;
        QByteArray flags;
        std::vector<Seg> want;
    };
    const std::vector<Case> cases {
        // Split at the vertex: the dash bends round it and the pattern runs on.
        {"split", "LAMATZNACKU=A\n",
            {{{0, 0}, {2, 0}}, {{3, 0}, {4, 0}}, {{4, 0}, {4, 1}}, {{4, 2}, {4, 4}}, {{4, 5}, {4, 6}}}},
        // No cut flag: the dash that does not fit moves whole to the next segment.
        {"postponed", "LAMATZNACKU=N\nKRESLITZBYTEK=N\n",
            {{{0, 0}, {2, 0}}, {{4, 0}, {4, 2}}, {{4, 3}, {4, 5}}}},
        // Drawn whole over the vertex; the next segment skips what it overhung.
        {"overhang", "LAMATZNACKU=N\nKRESLITPOSLEDNI=A\nKRESLITZBYTEK=N\n",
            {{{0, 0}, {2, 0}}, {{3, 0}, {5, 0}}, {{4, 2}, {4, 4}}, {{4, 5}, {4, 7}}}},
    };
    for (const Case& c : cases) {
        auto z = Read(OneChain("", Clanek("VELIKOST=2\nVZDALENOST=1\n" + c.flags)), 1000);
        ASSERT_TRUE(z) << c.name;
        ExpectSegments(Segments(Draw(*z, line)), c.want, c.name);
    }
    // At the line's end the first part of a split dash draws only with
    // KRESLITZBYTEK.
    for (const char* zbytek : {"A", "N"}) {
        auto z = Read(
            OneChain("", Clanek(QByteArray("VELIKOST=2\nVZDALENOST=1\nKRESLITZBYTEK=") + zbytek + "\n")),
            1000);
        ASSERT_TRUE(z);
        const auto segs = Segments(Draw(*z, {{0, 0}, {10, 0}}));
        ASSERT_EQ(segs.size(), zbytek[0] == 'A' ? 4u : 3u) << zbytek;
        if (zbytek[0] == 'A') {
            EXPECT_NEAR(segs.back().second.X, 10, 1e-9);
        }
    }
}

TEST(LineSymbols, TicksSideChainsAndPen)
{
    // Ticks of 1 m to the left every 3 m, on a chain 2 m to the right.
    auto z = Read(OneChain("VZDALENOST=2\nSTRANA=P\nSILA=0.5\nBARVA=-1\n",
                      Clanek("VELIKOST=1\nUHEL=90\nVZDALENOST=2\n")),
        1000);
    ASSERT_TRUE(z);
    TRecordingSink sink = Draw(*z, {{0, 0}, {9, 0}});
    const auto segs = Segments(sink);
    ASSERT_EQ(segs.size(), 3u);
    for (size_t i = 0; i < segs.size(); ++i) {
        EXPECT_NEAR(segs[i].first.X, 3.0 * i, 1e-9);
        EXPECT_NEAR(segs[i].first.Y, -2, 1e-9);
        EXPECT_NEAR(segs[i].second.X, 3.0 * i, 1e-9);
        EXPECT_NEAR(segs[i].second.Y, -1, 1e-9);
    }
    // The line's own colour; 0.5 mm at 1:1000 is 0.5 m, 5 device units.
    EXPECT_EQ(sink.Strokes[0].Color, TSymbolColor::Index(3));
    EXPECT_EQ(sink.Strokes[0].Width, 5);

    auto coloured = Read(OneChain("BARVA=8\n", Clanek("VELIKOST=1\nVZDALENOST=1\n")), 1000);
    EXPECT_EQ(Draw(*coloured, {{0, 0}, {9, 0}}).Strokes[0].Color, TSymbolColor::Index(8));
    // Drawn in the page colour (erasing), every chain keeps it.
    TRecordingSink erase;
    erase.Scale = MetreScale();
    coloured->ZobrazLinii(erase, erase.PageColor(), std::vector<TDoubleCoord> {{0, 0}, {9, 0}}, false, {});
    EXPECT_EQ(erase.Strokes[0].Color, erase.PageColor());
}

TEST(LineSymbols, ShortChainsDrawTheirBaseLineAndShowAllDrawsEverything)
{
    // Links of 0.2 m (2 units) and gaps of 0.1 m (1 unit): too small to show.
    const std::vector<TDoubleCoord> line {{0, 0}, {10, 0}, {10, 10}};
    auto z = Read(OneChain("", Clanek("VELIKOST=0.2\nVZDALENOST=0.1\n")), 1000);
    ASSERT_TRUE(z);
    TRecordingSink plain = Draw(*z, line);
    ASSERT_EQ(plain.Strokes.size(), 1u);
    ASSERT_EQ(plain.Strokes[0].Points.size(), 3u);
    EXPECT_EQ(plain.Strokes[0].Points[2], (TDoubleCoord {10, 10}));
    z->ShowAll = true;
    EXPECT_GT(Draw(*z, line).Strokes.size(), 60u);
    // A gap of 2 units or more keeps the pattern.
    auto gaps = Read(OneChain("", Clanek("VELIKOST=0.2\nVZDALENOST=0.2\n")), 1000);
    EXPECT_GT(Draw(*gaps, line).Strokes.size(), 40u);
}

TEST(LineSymbols, AChainTooFineToEverEndDrawsItsBaseLine)
{
    // Links of a micrometre shown in full along 10 km would be ten billion
    // strokes: the line is drawn plain instead.
    auto z = Read(OneChain("", Clanek("VELIKOST=0.0005\nVZDALENOST=0.0005\n")), 1000);
    ASSERT_TRUE(z);
    z->ShowAll = true;
    const TRecordingSink sink = Draw(*z, {{0, 0}, {10000, 0}});
    ASSERT_EQ(sink.Strokes.size(), 1u);
    EXPECT_EQ(sink.Strokes[0].Points.size(), 2u);
}

TEST(LineSymbols, ClippingSkipsSegmentsOutsideUnlessShowAll)
{
    const std::vector<TDoubleCoord> line {{0, 0}, {10, 0}, {10, 10}};
    const TDoubleRect rect {8, 5, 20, 20};  // meets only the second segment
    auto z = Read(OneChain("", Clanek("VELIKOST=2\nVZDALENOST=1\n")), 1000);
    ASSERT_TRUE(z);
    const auto clipped = Segments(Draw(*z, line, true, rect));
    ASSERT_FALSE(clipped.empty());
    for (const Seg& s : clipped) EXPECT_NEAR(s.first.X, 10, 1e-9);
    z->ShowAll = true;
    EXPECT_EQ(Segments(Draw(*z, line, true, rect)).size(), Segments(Draw(*z, line)).size());
}

TEST(LineSymbols, HarmonicaDrawsItsEndsOnce)
{
    // Start tick, repeated dash, end tick.
    auto z = Read(OneChain("HARMONIKA=A\n",
                      Clanek("VELIKOST=1\nUHEL=90\n") + Clanek("VELIKOST=1\nVZDALENOST=1\n")
                          + Clanek("VELIKOST=1\nUHEL=270\n") + Clanek("VELIKOST=5\n")),
        1000);
    ASSERT_TRUE(z);
    const auto segs = Segments(Draw(*z, {{0, 0}, {6, 0}}));
    // The start tick at 0, three dashes, the end tick at 6.
    ASSERT_EQ(segs.size(), 5u);
    EXPECT_NEAR(segs.front().second.Y, 1, 1e-9);
    EXPECT_NEAR(segs.back().first.X, 6, 1e-9);
    EXPECT_NEAR(segs.back().second.Y, -1, 1e-9);
    for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(segs[i].second.X - segs[i].first.X, 1, 1e-9);
    // A harmonica of one link draws nothing.
    auto single = Read(OneChain("HARMONIKA=A\n", Clanek("VELIKOST=1\n")), 1000);
    EXPECT_TRUE(Draw(*single, {{0, 0}, {6, 0}}).Strokes.empty());
}

TEST(LineSymbols, FontLinksDrawTheirCharacterAtItsLength)
{
    const QByteArray petrklic = "[PETRKLIC]\nSOUBOR=Simp.CHR\nKOD=72\nVELIKOST=4\nVZDALENOST=1\n[END]\n";
    auto z = Read(OneChain("", petrklic), 1000);
    ASSERT_TRUE(z);
    const TLinZnacka& l = z->Znacky[0].Znacky[0];
    ASSERT_TRUE(l.Petrklic);
    ASSERT_FALSE(l.Definice.empty());
    EXPECT_EQ(l.Definice.back().Sour, (TDoubleCoord {4, 0}));
    // "H" is 16 font units wide: scaled by 4/16, its stems stand 18/4 m high.
    TRecordingSink sink = Draw(*z, {{0, 0}, {0, 10}});
    const TDoubleRect r = sink.StrokeBounds();
    // Two characters, from 0.5 m to 8.5 m; the third, cut by the line's end, stays out.
    EXPECT_NEAR(r.MinY, 0.5, 1e-9);
    EXPECT_NEAR(r.MaxY, 8.5, 1e-9);
    EXPECT_NEAR(r.MinX, -18 * 0.25, 1e-9);  // the character stands left of a line running north
    // A code the font does not hold, or a font without its signature, gives no drawing.
    auto missing = Read(OneChain("", "[PETRKLIC]\nSOUBOR=Simp.CHR\nKOD=200\nVELIKOST=4\n[END]\n"), 1000);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->Znacky[0].Znacky[0].Definice.empty());
    auto nofont = Read(OneChain("", "[PETRKLIC]\nSOUBOR=none.chr\nKOD=72\nVELIKOST=4\n[END]\n"), 1000);
    ASSERT_TRUE(nofont);
    EXPECT_TRUE(Draw(*nofont, {{0, 0}, {0, 10}}).Strokes.empty());
    // A font name leading to a device, a folder or a pipe is a font that
    // does not open, never a read without end.
    for (const char* name : {"/dev/zero", "/dev/urandom", "/", "/proc/self/fd/0"}) {
        auto odd = Read(
            OneChain("", QByteArray("[PETRKLIC]\nSOUBOR=") + name + "\nKOD=72\nVELIKOST=4\n[END]\n"), 1000);
        ASSERT_TRUE(odd) << name;
        EXPECT_TRUE(Draw(*odd, {{0, 0}, {0, 10}}).Strokes.empty()) << name;
    }
}

TEST(LineSymbols, ACharacterSplitAtAVertexMeetsAlongItsBisector)
{
    // "-" is 13 font units wide with its bar at height 9: at VELIKOST 13 one
    // unit is a metre. The line turns left at (7, 0), cutting the first
    // character 7 m in; both parts are sheared to meet on the bisector of
    // the inside corner, 9 m up: at (-2, 9).
    auto z = Read(OneChain("", "[PETRKLIC]\nSOUBOR=Simp.CHR\nKOD=45\nVELIKOST=13\n[END]\n"), 1000);
    ASSERT_TRUE(z);
    for (const bool leftTurn : {true, false}) {
        const std::vector<TDoubleCoord> line = leftTurn
            ? std::vector<TDoubleCoord> {{0, 0}, {7, 0}, {7, 20}}
            : std::vector<TDoubleCoord> {{0, 0}, {7, 0}, {7, -20}};
        const TRecordingSink sink = Draw(*z, line);
        const auto segs = Segments(sink);
        ASSERT_GE(segs.size(), 3u);
        // The bar's first part ends where its second part starts.
        EXPECT_NEAR(segs[0].second.X, segs[1].first.X, 1e-9) << leftTurn;
        EXPECT_NEAR(segs[0].second.Y, segs[1].first.Y, 1e-9) << leftTurn;
        if (leftTurn) {
            EXPECT_NEAR(segs[0].second.X, -2, 1e-9);
            EXPECT_NEAR(segs[0].second.Y, 9, 1e-9);
        } else {
            // The outside of a right turn: the parts spread to meet at (16, 9).
            EXPECT_NEAR(segs[0].second.X, 16, 1e-9);
            EXPECT_NEAR(segs[0].second.Y, 9, 1e-9);
        }
        // The second part's shear fades out towards its end, 4 m on at the
        // bar's end (x 4 of 6): a third of the 9 m left.
        EXPECT_NEAR(segs[1].second.X, leftTurn ? -2 : 16, 1e-9);
        EXPECT_NEAR(segs[1].second.Y, leftTurn ? 4 + 3 : -(4 - 3), 1e-9);
    }
}

TEST(LineSymbols, LibraryReadsTheShippedFileAndFallsBackToThePlainLine)
{
    TLinioveZnacky lib(
        QDir(QStringLiteral(DX_SYMBOLS_SOURCE)).filePath(QStringLiteral("linzn.txt")), BuildSymbols);
    lib.SetScale(MetreScale());
    QStringList told;
    lib.SetMessageHook([&](const QString& t) { told << t; });
    for (int kod = 1001; kod <= 1005; ++kod) {
        TLiniovaZnacka* z = lib.VratZnackuDleKodu(kod);
        ASSERT_NE(z, nullptr);
        EXPECT_FALSE(z->Znacky.empty()) << kod;
        EXPECT_FALSE(z->Znacky.back().Znacky.empty()) << kod;
        EXPECT_EQ(lib.VratZnackuDleKodu(kod), z);
        TRecordingSink sink = Draw(*z, {{0, 0}, {30, 0}, {30, 40}});
        EXPECT_FALSE(sink.Strokes.empty()) << kod;
    }
    EXPECT_TRUE(told.isEmpty()) << told.join(u',').toStdString();
    TLiniovaZnacka* missing = lib.VratZnackuDleKodu(77);
    EXPECT_EQ(told, QStringList {QStringLiteral("LIN symbol 77 Err")});
    const TRecordingSink sink = Draw(*missing, {{0, 0}, {30, 0}, {30, 40}});
    ASSERT_EQ(sink.Strokes.size(), 1u);
    EXPECT_EQ(sink.Strokes[0].Points.size(), 3u);
}
