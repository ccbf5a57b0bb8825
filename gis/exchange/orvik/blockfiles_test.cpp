// The block files: six-byte reals (read back by python3 from a coordinate
// file), the record layouts at their offsets, record files bounded by
// their bytes, INFO.TXT and the empty block.
#include "gis/exchange/orvik/blockfiles.h"

#include "gis/exchange/orvik/blockformat.h"
#include "gis/exchange/orvik/blockwrite.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace dx::orvik;
namespace f = dx::orvik::format;

namespace blockfiles_test {

// The buffer is exactly the six bytes WriteReal6 fills. Where constData is taken from the result,
// the temporary lives to the end of the full expression, long enough for ReadReal6.
QByteArray Real6(double v)
{
    QByteArray b(6, '\0');
    WriteReal6(b.data(), v);
    return b;
}

TEST(Real6, KnownBytesAndRounding)
{
    // The leading 1 of the significand is implied, so powers of two have a zero fraction: 1.0 is
    // only its exponent, 129 or 0x81.
    EXPECT_EQ(Real6(1.0).toHex(' '), QByteArray("81 00 00 00 00 00"));
    EXPECT_EQ(Real6(-2.0).toHex(' '), QByteArray("82 00 00 00 00 80"));
    EXPECT_EQ(Real6(0.0).toHex(' '), QByteArray("00 00 00 00 00 00"));
    EXPECT_EQ(ReadReal6(QByteArray::fromHex("81000000 0000").constData()), 1.0);
    // Exponent 0 wins over a full fraction and a set sign bit.
    EXPECT_EQ(ReadReal6(QByteArray::fromHex("00ffffffffff").constData()), 0.0);
    EXPECT_EQ(ReadReal6(QByteArray::fromHex("820000000080").constData()), -2.0);
    // The first dropped bit is added: half a unit rounds away from zero.
    EXPECT_EQ(ReadReal6(Real6(1.0 + std::ldexp(1.0, -40)).constData()), 1.0 + std::ldexp(1.0, -39));
    // Rounding works on the magnitude, so the negative value moves down by the same amount as the
    // positive one moves up.
    EXPECT_EQ(ReadReal6(Real6(-(1.0 + std::ldexp(1.0, -40))).constData()), -(1.0 + std::ldexp(1.0, -39)));
    // All 39 kept bits and the first dropped bit are ones, so the carry runs into the exponent and
    // the result is exactly 2.0.
    EXPECT_EQ(ReadReal6(Real6(2.0 - std::ldexp(1.0, -41)).constData()), 2.0);
    // Rounding errs by at most 2^-40 of the value, so the tolerance leaves a factor of two. The
    // values span both signs and come near both ends of the exponent range.
    for (double v : {743210.57, -1043355.125, 0.001, 1e-30, 3.0e37}) {
        const double back = ReadReal6(Real6(v).constData());
        EXPECT_NEAR(back, v, std::fabs(v) * std::ldexp(1.0, -39)) << v;
    }
    // Below the smallest exponent: zero; above the largest: an overflow.
    EXPECT_EQ(Real6(1e-40).toHex(), QByteArray("000000000000"));
    // 1e40 lies between 2^132 and 2^133, which would need the exponent 132 + 129 = 261.
    EXPECT_THROW(Real6(1e40), EReal6Overflow);
    EXPECT_THROW(Real6(std::nan("")), EReal6Overflow);
}

// A second decoder, written from the formula, catches an error that WriteReal6 and ReadReal6 might
// share and so cancel out in a round trip. It needs python3 on the search path.
TEST(Real6, ACoordinateFileReadsTheSameInPython)
{
    QTemporaryDir dir;
    const std::vector<TSour> coords = {{0, 0}, {743210.57, 1043355.12}, {-1.5, 2.25}, {1e-3, 899999.999}};
    const QString path = dir.filePath(QStringLiteral("TN.CRD"));
    WriteBlockFile(path, EncodeCoordinates(coords));
    QProcess p;
    p.start(QStringLiteral("python3"),
        {QStringLiteral("-c"), QStringLiteral(R"(
import sys
b = open(sys.argv[1], 'rb').read()
def r6(x):
    if x[0] == 0: return 0.0
    f = int.from_bytes(x[1:6], 'little') & ((1 << 39) - 1)
    v = (1 + f / 2.0**39) * 2.0**(x[0] - 129)
    return -v if x[5] & 0x80 else v
for i in range(len(b) // 12):
    print('%.4f %.4f' % (r6(b[12*i:12*i+6]), r6(b[12*i+6:12*i+12])))
)"),
            path});
    // Also false when the program could not be started; the exit code means something only after
    // this has passed.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The output ends in a newline, and the empty piece after it would spoil the count.
    const QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // An assertion, since the loop below indexes lines by coordinate number.
    ASSERT_EQ(lines.size(), int(coords.size()));
    // Four decimals are within reach: near 1043355 neighbouring six-byte reals lie 2^-20 apart,
    // about 0.000001.
    for (size_t i = 0; i < coords.size(); ++i)
        EXPECT_EQ(
            lines[int(i)], QStringLiteral("%1 %2").arg(coords[i].Y, 0, 'f', 4).arg(coords[i].X, 0, 'f', 4));
    // Compared with the value after its own rounding, because 39 bits do not hold 1043355.12 as
    // closely as the double does.
    EXPECT_EQ(DecodeCoordinates(EncodeCoordinates(coords))[1].X, ReadReal6(Real6(1043355.12).constData()));
}

// Reads the bytes without the code under test, so that the offsets are checked independently of
// the decoders.
qint32 I32At(const QByteArray& b, int at)
{
    return qint32(quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24);
}

// Offsets are written as plain numbers and not taken from blockformat.h: a changed constant would
// move encoder and decoder together and still survive the round trip, but not these checks.
TEST(BlockRecords, FieldsLieAtTheirOffsetsAndComeBack)
{
    TLin l;
    l.Cislo = 7;
    l.Druh = 12;
    l.Atributy = f::lin::Netopologicka;
    l.Vybrana = true;
    l.Symbol = 1001;
    l.PrvniSour = 10;
    l.PosledniSour = 14;
    l.LevouRukou = {3, true};
    l.LevouNohou = {4, false};
    l.PravouRukou = {5, true};
    l.PravouNohou = {-1, false};
    l.LevaPlocha = -1;
    l.PravaPlocha = 9;
    l.Delka = 12.5;
    l.OpsanyObdelnik = {{1, 2}, {3, 4}};
    l.PolohaSour = {5, 6};
    l.UhelKolmice = 0.75;
    // The 0x55 filling shows up any byte that the encoder fails to write, here and in the three
    // records below.
    QByteArray b(f::lin::kSize, '\x55');
    EncodeLin(l, b.data());
    EXPECT_EQ(I32At(b, 0), 7);
    EXPECT_EQ(b[4], 12);
    EXPECT_EQ(b[7], char(f::lin::Netopologicka));
    EXPECT_EQ(b[8], 1);
    // 1001 is E9 03, so both bytes and their order are tested.
    EXPECT_EQ(quint8(b[13]) | quint8(b[14]) << 8, 1001);
    EXPECT_EQ(I32At(b, 15), 0);  // the time stamp
    EXPECT_EQ(I32At(b, 19), 10);
    EXPECT_EQ(I32At(b, 23), 14);
    EXPECT_EQ(I32At(b, 27), 3);
    EXPECT_EQ(b[31], 1);
    EXPECT_EQ(I32At(b, 32), 4);
    EXPECT_EQ(I32At(b, 37), 5);
    EXPECT_EQ(I32At(b, 42), -1);
    EXPECT_EQ(I32At(b, 47), -1);
    EXPECT_EQ(I32At(b, 51), 9);
    EXPECT_EQ(ReadReal6(b.constData() + 55), 12.5);
    // The rectangle starts at 61, LD lies 12 further and its X another 6.
    EXPECT_EQ(ReadReal6(b.constData() + 61 + 18), 4.0);  // LD.X
    EXPECT_EQ(ReadReal6(b.constData() + 97), 0.75);
    // Whole records can be compared because Cas was left 0, the value the encoder writes, and the
    // reals chosen fit 39 bits exactly.
    EXPECT_EQ(DecodeLin(b.constData()), l);

    TPlocha a;
    a.Cislo = 3;
    a.Atributy = f::are::NeosetrenaP;
    a.MaEnklavu = true;
    a.CisloOtce = 2;
    a.PrvniLinie = 8;
    a.Sour = {700000, 1100000};
    a.Vymera = 1234.5;
    QByteArray pb(f::are::kSize, '\x55');
    EncodePlocha(a, pb.data());
    EXPECT_EQ(I32At(pb, 16), 8);
    EXPECT_EQ(pb[24], 1);
    EXPECT_EQ(I32At(pb, 25), 2);
    EXPECT_EQ(ReadReal6(pb.constData() + 29), 700000.0);
    EXPECT_EQ(ReadReal6(pb.constData() + 65), 1234.5);
    // Equality also relies on PosledniLinie being 0, as the encoder does not store it.
    EXPECT_EQ(DecodePlocha(pb.constData()), a);

    TBod p;
    p.Cislo = 1;
    p.Sour = {650000, 1150000};
    p.Uhel = -0.5;
    QByteArray bb(f::pnt::kSize, '\x55');
    EncodeBod(p, bb.data());
    // The reserved bytes, cleared from 0x55.
    EXPECT_EQ(I32At(bb, 13), 0);
    EXPECT_EQ(ReadReal6(bb.constData() + 23), 1150000.0);
    EXPECT_EQ(ReadReal6(bb.constData() + 29), -0.5);
    EXPECT_EQ(DecodeBod(bb.constData()), p);

    TTextBox t;
    t.TextAtrib = 16;
    t.OrvikFont = 3;
    t.StartPoint = {1, 2};
    t.Height = 2.5;
    t.Distance = 0.25;
    t.Barva = 5;
    QByteArray tb(f::tbx::kSize, '\x55');
    EncodeTextBox(t, tb.data());
    EXPECT_EQ(tb[11], 16);
    EXPECT_EQ(tb[13], 3);
    // The flag byte, which is set without any field of t.
    EXPECT_EQ(tb[44], 1);
    EXPECT_EQ(ReadReal6(tb.constData() + 26), 2.5);
    EXPECT_EQ(ReadReal6(tb.constData() + 51), 0.25);
    EXPECT_EQ(tb[57], 5);
    // From 61 to the end of the record at 85, 24 bytes.
    EXPECT_EQ(tb.mid(61), QByteArray(24, '\0'));
    EXPECT_EQ(DecodeTextBox(tb.constData()), t);
}

TEST(BlockRecords, RecordFilesAnswerNothingPastTheirEnd)
{
    // 2 * 103 + 50 = 256 bytes: two whole records and a remainder that must not count as a third.
    const TRecordFile file(QByteArray(f::lin::kSize * 2 + 50, '\0'), f::lin::kSize);
    EXPECT_EQ(file.Count(), 2);
    EXPECT_TRUE(file.Record(1));
    EXPECT_FALSE(file.Record(2));
    EXPECT_FALSE(file.Record(-1));
    // Cut to 32 bits this index would become 0 and find a record, so it has to be compared at full
    // width.
    EXPECT_FALSE(file.Record(qint64(1) << 40));
    TRecordFile missing;
    QTemporaryDir dir;
    // A missing file loads successfully, with no records.
    EXPECT_TRUE(missing.Load(dir.filePath(QStringLiteral("TN.ARE")), f::are::kSize));
    EXPECT_EQ(missing.Count(), 0);

    TLin l;
    // The flags are all clear, so the index alone turns the line down.
    EXPECT_FALSE(IsReadableLine(l, 0));
    EXPECT_TRUE(IsReadableLine(l, 1));
    for (quint8 bit : {f::lin::ZrusenaL, f::lin::lnKrivka, f::lin::lnKruznice}) {
        l.Atributy = bit;
        EXPECT_FALSE(IsReadableLine(l, 1)) << int(bit);
    }
    l.Atributy = f::lin::Netopologicka;
    EXPECT_TRUE(IsReadableLine(l, 1));
    // The upper limit itself is still in range.
    EXPECT_TRUE(PointInRange({2000000, 0}));
    EXPECT_FALSE(PointInRange({100, -0.5}));
    EXPECT_FALSE(PointInRange({2000000.001, 5}));
}

TEST(BlockInfo, SystemCodePageAndExtent)
{
    // The texts vary the case of names, blanks around values and line ends. "GK" is not the full
    // spelling and 1252 is not a listed code page, so both fall back to the defaults.
    struct Case {
        const char* text;
        bool gk;
        TCodePage cp;
        bool hasExtent;
    } cases[] = {
        {"souradnysystem=  gauss-kruger \nCODEPAGE=867\n", true, cpKamenickych, false},
        {"SOURADNYSYSTEM=GK\r\nCODEPAGE=1252\r\n", false, cpIBM, false},
        {"CODEPAGE=852\nOPSANYOBDELNIKBLOKU=0 0 0 0\n", false, cpLatin2, false},
        {"CODEPAGE= 1250 \nOPSANYOBDELNIKBLOKU=600000.5;1100000 650000,x 1200000\n", false, cpWindows, true},
        {"", false, cpIBM, false},
    };
    for (const Case& c : cases) {
        const TBlockInfo info = ParseBlockInfo(c.text);
        EXPECT_EQ(info.GaussKruger, c.gk) << c.text;
        EXPECT_EQ(info.CodePage, c.cp) << c.text;
        EXPECT_EQ(info.HasExtent, c.hasExtent) << c.text;
    }
    // The table checks only whether there is an extent; this checks the numbers, with semicolon,
    // blank, comma and a letter as separators.
    const TBlockInfo info = ParseBlockInfo("OPSANYOBDELNIKBLOKU=600000.5;1100000 650000,x 1200000\n");
    EXPECT_EQ(info.ModelExtent(), (TDoubleRect {-650000, -1200000, -600000.5, -1100000}));
    // "1.2.3" is one run of digits and points but no number, so reading stops there and 650000 is
    // never reached.
    const TBlockInfo cut = ParseBlockInfo("OPSANYOBDELNIKBLOKU=600000 1.2.3 650000 1200000\n");
    EXPECT_EQ(cut.Extent[0], 600000);
    EXPECT_EQ(cut.Extent[1], 0);
    EXPECT_EQ(cut.Extent[2], 0);
    EXPECT_TRUE(cut.HasExtent);  // only the first and third both 0 say none
    EXPECT_EQ(ToModel({700000, 1100000}, false), (TDoubleCoord {-700000, -1100000}));
    EXPECT_EQ(ToModel({700000, 1100000}, true), (TDoubleCoord {700000, 1100000}));
    // Undoes the first ToModel call above.
    EXPECT_EQ(FromModel({-700000, -1100000}, false), (TSour {700000, 1100000}));
}

TEST(BlockFiles, AnEmptyBlockHoldsOnePlaceholderInEachFile)
{
    QTemporaryDir dir;
    const QString block = dir.filePath(QStringLiteral("A.BLK"));
    CreateEmptyBlock(block);
    // A file that cannot be opened yields "missing", which none of the expected contents equals,
    // so it is not mistaken for an empty one.
    const auto read = [&](const char* name) {
        QFile file(BlockFilePath(block, name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    };
    EXPECT_EQ(read(f::kCrdFile), QByteArray(12, '\0'));
    QByteArray lin(f::lin::kSize, '\0');
    // The deleted bit, so the placeholder is turned down by its flags as well as by its index.
    lin[7] = 1;
    EXPECT_EQ(read(f::kLinFile), lin);
    QByteArray are(f::are::kSize, '\0');
    // For an area the deleted bit is 4, and the flags lie at 6 rather than 7.
    are[6] = 4;
    EXPECT_EQ(read(f::kAreFile), are);
    QByteArray pnt(f::pnt::kSize, '\0');
    pnt[7] = 1;
    EXPECT_EQ(read(f::kPntFile), pnt);
    QByteArray tbx(f::tbx::kSize, '\0');
    tbx[11] = 1;
    EXPECT_EQ(read(f::kTbxFile), tbx);
    EXPECT_EQ(read(f::kTtxFile),
        "Kavra-export pro Orvik (2002) ... soubor textu pro blok " + block.toUtf8() + "\r\n");
    // One input with CR LF, a blank line, a lone CR, a lone LF and a last line without an end.
    EXPECT_EQ(TextLines("a\r\n\r\nb\rc\nd"), QStringList({"a", "", "b", "c", "d"}));
}

}  // namespace blockfiles_test
