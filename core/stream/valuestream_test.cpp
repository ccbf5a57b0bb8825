// Tagged values: the shortest integer, the text encoding rule, the 80-bit
// float converted bit by bit, and a reader that fails cleanly on damaged
// bytes.
#include "core/stream/valuestream.h"

#include <QBuffer>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Runs f on a writer over an in-memory device and returns the bytes it produced. The writer's 16
// bytes fill up within longer values, so results also depend on the order of bytes across flushes.
QByteArray Written(const std::function<void(TTaggedWriter&)>& f)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    TTaggedWriter w(&buf, 16);  // a small buffer: values cross flushes
    f(w);
    // Short values still sit in the writer's own buffer here: the integer 0 takes two bytes of 16,
    // so without this flush they would be missing from the result.
    w.Flush();
    return out;
}

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

}  // namespace

// The cases sit on both sides of each width limit. 127 and -128 still fit one signed byte after
// tag 2; 128 and -129 need tag 3 with two bytes, low byte first, so -129 (0xFF7F) becomes 7f ff.
// From 32768 and -32769 on, tag 4 carries four bytes.
TEST(TaggedValues, IntegersTakeTheShortestTag)
{
    const struct {
        qint32 value;
        const char* hex;
    } cases[] = {
        {0, "0200"},
        {127, "027f"},
        {-128, "0280"},
        {-1, "02ff"},
        {128, "038000"},
        {32767, "03ff7f"},
        {-32768, "030080"},
        {-129, "037fff"},
        {32768, "0400800000"},
        {-32769, "04ff7fffff"},
        {INT_MIN, "0400000080"},
        {INT_MAX, "04ffffff7f"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = Written([&](TTaggedWriter& w) { w.WriteInteger(c.value); });
        EXPECT_EQ(bytes, Hex(c.hex)) << c.value;
        // The reader keeps a pointer, not a copy, so the bytes need a name that outlives it;
        // passing the result of Written directly would not compile.
        TTaggedReader r(bytes);
        EXPECT_EQ(r.ReadInteger(), c.value);
        EXPECT_TRUE(r.AtEnd());
    }
}

// ASCII texts take vaString up to 255 characters and vaLString beyond. Other texts take UTF-8 only
// when it is strictly shorter than UTF-16: "abcdefgž" has 9 bytes against 16, while "čř" ties at 4
// against 4 and stays vaWString, as does the empty text.
TEST(TaggedValues, TextsChooseTheirTagByLength)
{
    const QString zz = QString::fromUtf8("abcdefgž");  // 8 characters, 9 UTF-8 bytes
    const struct {
        QString text;
        quint8 tag;
        int headerLength;  // the length field's value
    } cases[] = {
        {QStringLiteral("abcdef"), vaString, 6}, {zz, vaUTF8String, 9},
        {QString::fromUtf8("čř"), vaWString, 2}, {QString(), vaWString, 0},
        {QString(300, u'x'), vaLString, 300}, {QString(255, u'x'), vaString, 255},
        {QString::fromUtf8("ž"), vaWString, 1},
        {QString::fromUtf8("a😀"), vaUTF8String, 5},  // 5 UTF-8 bytes against 6
    };
    for (const auto& c : cases) {
        const QByteArray bytes = Written([&](TTaggedWriter& w) { w.WriteString(c.text); });
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(quint8(bytes[0]), c.tag) << c.text.toStdString();
        // vaString has a one-byte length after its tag; the other text tags have four bytes, low
        // byte first. The unit differs too: vaWString counts UTF-16 units, so "čř" gives 2, and
        // vaUTF8String counts bytes.
        const int length
            = c.tag == vaString ? quint8(bytes[1]) : int(qFromLittleEndian<qint32>(bytes.constData() + 1));
        EXPECT_EQ(length, c.headerLength) << c.text.toStdString();
        TTaggedReader r(bytes);
        EXPECT_EQ(r.ReadString(), c.text);
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(TaggedValues, CharactersAreOneCharacterTexts)
{
    EXPECT_EQ(Written([](TTaggedWriter& w) { w.WriteChar(u'a'); }), Hex("060161"));
    // A zero character is still a text of length 1 with the byte 00, distinct from an empty text.
    EXPECT_EQ(Written([](TTaggedWriter& w) { w.WriteChar(QChar(0)); }), Hex("060100"));
    EXPECT_EQ(Written([](TTaggedWriter& w) { w.WriteChar(QChar(u'č')); }), Hex("12010000000d01"));
    const QByteArray bytes = Hex("12010000000d01"
                                 "060261"
                                 "62");
    TTaggedReader r(bytes);
    EXPECT_EQ(r.ReadChar(), QChar(u'č'));
    EXPECT_THROW(r.ReadChar(), EReadError);  // two characters
}

TEST(TaggedValues, EightBitTextsAreReadInTheSystemCodePage)
{
    // "Žďár" as an older version wrote it: tag 6, Windows-1250 bytes.
    const QByteArray bytes = Hex("06048eefe172");
    TTaggedReader r(bytes);
    // This result needs the bytes decoded as Windows-1250, where 8e is Ž, ef is ď and e1 is á;
    // Latin-1 would turn ef into ï.
    EXPECT_EQ(r.ReadString(), QString::fromUtf8("Žďár"));
}

// The significand comes first, low byte first, with its integer bit stored explicitly as the 80 in
// the eighth byte; sign and exponent, biased by 16383, fill the last two. So 1.0 ends in ff3f
// (0x3FFF), and -2.0 in 00c0: exponent 0x4000 plus the sign bit.
TEST(ExtendedFloat, KnownEncodings)
{
    const struct {
        double value;
        const char* hex;
    } cases[] = {
        {1.0, "0000000000000080ff3f"},
        {-2.0, "000000000000008000c0"},
        {0.0, "00000000000000000000"},
        {-0.0, "00000000000000000080"},
        {0.5, "0000000000000080fe3f"},
        {std::numeric_limits<double>::infinity(), "0000000000000080ff7f"},
    };
    for (const auto& c : cases) {
        unsigned char out[10];
        EncodeExtended(c.value, out);
        EXPECT_EQ(QByteArray(reinterpret_cast<char*>(out), 10), Hex(c.hex)) << c.value;
        // The sign is compared on its own because -0.0 == 0.0 holds, so the value check below
        // would accept a lost minus sign.
        EXPECT_EQ(std::signbit(DecodeExtended(out)), std::signbit(c.value));
        EXPECT_EQ(DecodeExtended(out), c.value);
    }
}

TEST(ExtendedFloat, EveryDoubleRoundTripsExactly)
{
    // Several values are subnormal doubles, from denorm_min up to 2.2250738585072009e-308, just
    // under the smallest normal one. They have no implicit leading bit, so encoding must normalize
    // them and decoding must shift them back.
    const double values[] = {0.1, -123456.789, 1e300, -1e-300, std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
        4.9406564584124654e-320, 2.2250738585072009e-308, 3.0e-310, 1.0 / 3.0};
    for (double v : values) {
        unsigned char out[10];
        EncodeExtended(v, out);
        EXPECT_EQ(DecodeExtended(out), v) << v;
    }
    unsigned char nan[10];
    EncodeExtended(std::numeric_limits<double>::quiet_NaN(), nan);
    // NaN differs from itself, so it cannot go through the equality check of the loop.
    EXPECT_TRUE(std::isnan(DecodeExtended(nan)));
}

// The format has 64 significand bits and a double 53, so the low 11 are rounded away. One step of
// a double near 1 is 0x0800 in the lowest two bytes and half a step is 0x0400, stored as 00 04;
// 0x0401 is the first value above the tie.
TEST(ExtendedFloat, ValuesBeyondADoubleRoundCorrectly)
{
    const struct {
        const char* hex;
        double expected;
    } cases[] = {
        // 1 + 2^-53 exactly halfway: ties to even gives 1.
        {"0004000000000080ff3f", 1.0},
        // 1 + 3 * 2^-53: halfway, rounds up to the even 1 + 2^-51.
        {"000c000000000080ff3f", 1.0 + std::ldexp(1.0, -51)},
        // Slightly above halfway rounds up.
        {"0104000000000080ff3f", 1.0 + std::ldexp(1.0, -52)},
        // 2^16000: beyond a double.
        {"00000000000000807f7e", std::numeric_limits<double>::infinity()},
        // 2^-16000: below the least subnormal.
        {"00000000000000807f01", 0.0},
        // 2^-1074 exactly: the least subnormal.
        {"0000000000000080cd3b", std::numeric_limits<double>::denorm_min()},
        // 2^-1075: halfway to zero, ties to even gives 0.
        {"0000000000000080cc3b", 0.0},
        // An unnormal significand (integer bit clear) still has its value: 2^-1 * 2^0.
        {"0000000000000040ff3f", 0.5},
        // A denormal extended value is far below a double.
        {"01000000000000000000", 0.0},
    };
    for (const auto& c : cases) {
        const QByteArray b = Hex(c.hex);
        EXPECT_EQ(DecodeExtended(reinterpret_cast<const unsigned char*>(b.constData())), c.expected) << c.hex;
    }
}

// Integers of 1, 2, 4 and 8 bytes (tags 2, 3, 4 and 0x13), a plain double (0x15) and an extended
// float (5) follow each other, so a wrong width for one would also spoil the next value.
TEST(TaggedValues, FloatsAcceptEveryNumericTag)
{
    const QByteArray numbers = Hex("0205"
                                   "03e803"
                                   "0400000100"
                                   "13ffffffffffffffff"
                                   "15000000000000f83f"
                                   "050000000000000080ff3f");
    TTaggedReader r(numbers);
    EXPECT_EQ(r.ReadFloat(), 5.0);
    EXPECT_EQ(r.ReadFloat(), 1000.0);
    EXPECT_EQ(r.ReadFloat(), 65536.0);
    EXPECT_EQ(r.ReadFloat(), -1.0);
    EXPECT_EQ(r.ReadFloat(), 1.5);
    EXPECT_EQ(r.ReadFloat(), 1.0);
    EXPECT_TRUE(r.AtEnd());
    // The text "1" is refused, not parsed as a number.
    const QByteArray one = Hex("060131");
    TTaggedReader text(one);
    EXPECT_THROW(text.ReadFloat(), EReadError);
    const QByteArray extended = Hex("050000000000000080ff3f");
    TTaggedReader f(extended);
    EXPECT_THROW(f.ReadInteger(), EReadError);  // integers take only tags 2, 3 and 4
}

TEST(TaggedValues, DamagedBytesRaiseReadErrors)
{
    const struct {
        const char* hex;
        const char* message;
    } cases[] = {
        {"", "Stream read error"}, {"03ff", "Stream read error"},
        {"0603616263", "Invalid property value"},  // a text where an integer was expected
        {"07", "Invalid property value"},          // a tag no value has
    };
    for (const auto& c : cases) {
        const QByteArray bytes = Hex(c.hex);
        TTaggedReader r(bytes);
        // Caught by hand because the message matters as well as the type: running out of bytes and
        // meeting an unsuitable tag are reported differently.
        try {
            r.ReadInteger();
            ADD_FAILURE() << c.hex;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message)) << c.hex;
        }
    }
    // Lengths are checked against what remains before anything is allocated.
    const char* texts[]
        = {"0cffffff7f41", "12ffffff7f4100", "14ffffff7f41", "0cffffffff", "06054142", "12010000"};
    // The lengths include 0x7fffffff with one byte left and ffffffff, which is -1 as a signed
    // number. For tag 0x12 the length counts two-byte units, so 0x7fffffff of them is 4294967294
    // bytes, more than 32-bit signed arithmetic holds. The last entry ends inside the length field
    // itself.
    for (const char* hex : texts) {
        const QByteArray bytes = Hex(hex);
        TTaggedReader r(bytes);
        EXPECT_THROW(r.ReadString(), EReadError) << hex;
        // A second reader starts again at the tag, so skipping must make the same checks as
        // reading.
        TTaggedReader s(bytes);
        EXPECT_THROW(s.SkipValue(), EReadError) << hex;
    }
}

TEST(TaggedValues, SkippingDeeplyNestedListsNeedsNoRecursion)
{
    // A million list openings with no end: the skip has to run out of bytes and raise, where one
    // call per level could exhaust the stack.
    QByteArray open(1000000, char(vaList));
    TTaggedReader r(open);
    EXPECT_THROW(r.SkipValue(), EReadError);
    const QByteArray closed = open + QByteArray(1000000, char(vaNull)) + Hex("0201");
    TTaggedReader s(closed);
    // One call takes the outermost list with everything nested in it and stops right after its
    // closing byte, leaving the integer 1 to be read.
    s.SkipValue();
    EXPECT_EQ(s.ReadInteger(), 1);
}

TEST(TaggedValues, ReadingThroughASmallWindowGivesWhatReadingTheBytesGives)
{
    const QString longText = QString(100, QChar(u'x')) + QStringLiteral("ž");
    const QByteArray bytes = Written([&](TTaggedWriter& w) {
        w.WriteListBegin();
        for (int i = 0; i < 40; ++i) {
            // These take two bytes for 0, three up to 32000 and five from 33000 on, so values fall
            // at varying offsets against the 16-byte window and some straddle a refill.
            w.WriteInteger(i * 1000);
            w.WriteString(QStringLiteral("n%1").arg(i % 7));  // repeated short texts
            w.WriteFloat(i + 0.5);
        }
        w.WriteString(longText);  // longer than the window
        w.WriteString(QString(300, QChar(u'y')));
        w.WriteInteger(-5);
        w.WriteListEnd();
    });
    // The second pass skips the 300-character text instead of reading it. Reading -5 correctly
    // afterwards shows that a skip far past the window lands on the next tag.
    for (bool skipLong : {false, true}) {
        QByteArray copy = bytes;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        TTaggedReader r(&device, copy.size(), 16);
        r.ReadListBegin();
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(r.ReadInteger(), i * 1000);
            EXPECT_EQ(r.ReadString(), QStringLiteral("n%1").arg(i % 7));
            EXPECT_EQ(r.ReadFloat(), i + 0.5);
        }
        EXPECT_EQ(r.ReadString(), longText);
        if (skipLong)
            r.SkipValue();
        else
            EXPECT_EQ(r.ReadString(), QString(300, QChar(u'y')));
        EXPECT_EQ(r.ReadInteger(), -5);
        r.ReadListEnd();
        EXPECT_TRUE(r.AtEnd());
        // Position counts from the start of the source, not of the window, so it must equal the
        // full size after all the refills.
        EXPECT_EQ(r.Position(), copy.size());
    }
    // A device with fewer bytes than announced, a length beyond what
    // remains, a truncated value: each ends in a read error.
    const struct {
        QByteArray data;
        qint64 announced;
    } damaged[] = {
        {bytes.left(200), qint64(bytes.size())},
        {Hex("0cffffff7f41"), 6},
        {Hex("06ff") + QByteArray(100, 'a'), 102},
    };
    // The first entry promises more than the device delivers, so the failure appears only on
    // refilling. The other two announce their true size, and the length inside is too big: 255
    // characters with 100 left in the last.
    for (const auto& d : damaged) {
        QByteArray copy = d.data;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        TTaggedReader r(&device, d.announced, 16);
        EXPECT_THROW(r.SkipValue(), EReadError);
    }
}
