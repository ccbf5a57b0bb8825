/*
 * Feeds literal lines to the field-by-field reader and checks three things together: the value
 * returned, the character or position the reader stops on, and the error flag. The stopping place
 * matters because each read starts where the last one ended, so several tests chain reads on one
 * line. The flag is sticky, so a test that has provoked an error continues only after NovyString
 * or with a new reader.
 */
#include "core/text/linereader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The letters, "=" and ";" between the numbers are passed over by the read itself, with no
// explicit skipping. The third read finds no digit left and sets the flag.
TEST(TCtiRadekClass, IntegersAcrossFieldsThenError)
{
    TCtiRadekClass r(QStringLiteral("x=12;y=-5"));
    EXPECT_EQ(r.DejInteger(), 12);
    EXPECT_EQ(r.DejInteger(), -5);
    EXPECT_FALSE(r.DosloKChybe());
    EXPECT_EQ(r.DejInteger(), 0);
    EXPECT_TRUE(r.DosloKChybe());
}

// A sign ends a number once digits have been read, but it is not consumed. It stays the current
// character and becomes the sign of the next number.
TEST(TCtiRadekClass, IntegerStopsAtSignAfterDigits)
{
    TCtiRadekClass r(QStringLiteral("12-3"));
    EXPECT_EQ(r.DejInteger(), 12);
    EXPECT_EQ(r.AktualniZnak(), QLatin1Char('-'));
    EXPECT_EQ(r.DejLongInt(), -3);
    EXPECT_FALSE(r.DosloKChybe());
}

TEST(TCtiRadekClass, InvalidIntegersSetTheErrorFlag)
{
    // A separate reader for each line keeps a flag set by one case from deciding the next. The
    // cases cover a sign without digits, doubled signs, a value beyond 32 bits and a line without
    // digits.
    for (const char* line : {"a - b", "+-5", "--5", "99999999999", "no number"}) {
        TCtiRadekClass r(QString::fromLatin1(line));
        EXPECT_EQ(r.DejInteger(), 0) << line;
        EXPECT_TRUE(r.DosloKChybe()) << line;
    }
    TCtiRadekClass r(QStringLiteral("+7"));
    EXPECT_EQ(r.DejInteger(), 7);
    EXPECT_FALSE(r.DosloKChybe());
}

TEST(TCtiRadekClass, Extended)
{
    TCtiRadekClass r(QStringLiteral("width 2.50 m"));
    EXPECT_DOUBLE_EQ(r.DejExtended(), 2.5);
    EXPECT_FALSE(r.DosloKChybe());

    r.NovyString(QStringLiteral("2,50"));
    // The comma ends the number without an error and stays current, so the fraction after it is
    // left unread.
    EXPECT_DOUBLE_EQ(r.DejExtended(), 2.0);
    EXPECT_EQ(r.AktualniZnak(), QLatin1Char(','));
    EXPECT_FALSE(r.DosloKChybe());

    r.NovyString(QStringLiteral("a -.5 b"));
    EXPECT_DOUBLE_EQ(r.DejExtended(), -0.5);

    // Characters of the number set are collected in any order.
    for (const char* line : {"1.2.3", "1-2", "x . y", "none"}) {
        r.NovyString(QString::fromLatin1(line));
        EXPECT_EQ(r.DejExtended(), 0.0) << line;
        EXPECT_TRUE(r.DosloKChybe()) << line;
    }
}

TEST(TCtiRadekClass, RealHasTheSixByteRealPrecision)
{
    TCtiRadekClass r(QStringLiteral("0.1 123456789.123456789 1.5"));
    const double tenth = r.DejReal();
    EXPECT_NE(tenth, 0.1);                       // the double's extra bits are gone
    // With 40 significant bits the spacing of values is at most 2^-39 of the value, which gives
    // the tolerance here and for the larger number below.
    EXPECT_NEAR(tenth, 0.1, 0.1 * std::ldexp(1.0, -39));
    const double big = r.DejReal();
    EXPECT_NEAR(big, 123456789.123456789, 123456789.0 * std::ldexp(1.0, -39));
    EXPECT_DOUBLE_EQ(r.DejReal(), 1.5);          // exactly representable
    // 40 significant bits: the result has no bits below that.
    int e = 0;
    // frexp yields a mantissa from 0.5 up to 1. Scaled by 2^40 it is a whole number only if no bit
    // lies below the 40th.
    const double m = std::frexp(tenth, &e);
    EXPECT_EQ(std::ldexp(m, 40), std::nearbyint(std::ldexp(m, 40)));

    // Beyond the format's range: an error instead of a wrong value.
    r.NovyString(QString(QStringLiteral("1") + QString(40, QLatin1Char('0'))));
    // The text is 1E40, which a double holds but the six-byte real, ending near 1.7E38, does not.
    EXPECT_EQ(r.DejReal(), 0.0);
    EXPECT_TRUE(r.DosloKChybe());
}

TEST(TCtiRadekClass, QuotedStrings)
{
    TCtiRadekClass r(QStringLiteral("'it''s here' rest"));
    // DejStringPoApostrof expects to start behind the opening apostrophe, hence the step. It stops
    // on the closing one, whereas DejStringMeziApostrofy below finds the opening one itself and
    // ends behind the closing one.
    r.StepVp();
    EXPECT_EQ(r.DejStringPoApostrof(), QStringLiteral("it's here"));
    EXPECT_EQ(r.AktualniZnak(), QLatin1Char('\''));

    r.NovyString(QStringLiteral("name = 'a b''c' next"));
    EXPECT_EQ(r.DejStringMeziApostrofy(), QStringLiteral("a b'c"));
    EXPECT_EQ(r.AktualniZnak(), QLatin1Char(' '));

    // No closing apostrophe: the rest of the line.
    r.NovyString(QStringLiteral("'open"));
    EXPECT_EQ(r.DejStringMeziApostrofy(), QStringLiteral("open"));
    EXPECT_TRUE(r.KonecRadku());
}

TEST(TCtiRadekClass, Parameters)
{
    TCtiRadekClass r(QStringLiteral("'a b' plain next"));
    bool quoted = false;
    EXPECT_EQ(r.DejParametrStr(quoted), QStringLiteral("a b"));
    EXPECT_TRUE(quoted);
    r.PreskocMezery();
    // quoted is still true from the first parameter, so this also proves that the call resets it.
    EXPECT_EQ(r.DejParametrStr(quoted), QStringLiteral("plain"));
    EXPECT_FALSE(quoted);
    EXPECT_EQ(r.AktualniZnak(), QLatin1Char(' '));
}

TEST(TCtiRadekClass, DelimitedStringsAndSteps)
{
    TCtiRadekClass r(QStringLiteral("  ab;cd,ef"));
    r.PreskocMezery();
    EXPECT_EQ(r.Ukazovatko, 3);
    EXPECT_EQ(r.DejStringPoZnak(QLatin1Char(';')), QStringLiteral("ab"));
    EXPECT_EQ(r.AktualniZnak(), QLatin1Char(';'));
    // The read stopped on the semicolon. Without this skip the next delimited read would meet it
    // at once.
    r.PreskocMnozinu(TSysCharSet(";"));
    EXPECT_EQ(r.DejStringPoMnozinu(TSysCharSet(",;")), QStringLiteral("cd"));
    r.JdiZaZnak(QLatin1Char(','));
    EXPECT_EQ(r.DejStringPoZnak(QLatin1Char('#')), QStringLiteral("ef"));
    EXPECT_TRUE(r.KonecRadku());
    EXPECT_EQ(r.AktualniZnak(), QChar(0));

    r.ZnovuOdZacatkuRadku();
    r.JdiNaMnozinu(TSysCharSet(","));
    EXPECT_EQ(r.Ukazovatko, 8);
    r.JdiNaMnozinu(TSysCharSet("#"));
    EXPECT_TRUE(r.KonecRadku());

    r.JdiNa(1);
    // Position 0 is still allowed; only the step back from 0 raises the error.
    r.StepVl();
    EXPECT_EQ(r.Ukazovatko, 0);
    EXPECT_FALSE(r.DosloKChybe());
    r.StepVl();
    EXPECT_TRUE(r.DosloKChybe());
}

TEST(TCtiRadekClass, StringsAndCharsAfterError)
{
    TCtiRadekClass r(QStringLiteral("abcdef"));
    EXPECT_EQ(r.DejString(2), QStringLiteral("ab"));
    EXPECT_EQ(r.DejChar(), QLatin1Char('c'));
    EXPECT_EQ(r.DejString(10), QStringLiteral("def"));
    // Only three characters were left, yet the position goes from 4 to 4 + 10 = 14 with no error
    // until the next read.
    EXPECT_EQ(r.Ukazovatko, 14);  // moved on by the full length
    EXPECT_EQ(r.DejChar(), QChar(0));
    EXPECT_TRUE(r.DosloKChybe());
    // Rewinding resets the position but not the flag, so the reads below stay empty although text
    // is available.
    r.ZnovuOdZacatkuRadku();
    EXPECT_EQ(r.DejString(3), QString());  // the flag stays until a new line
    EXPECT_EQ(r.DejStringPoZnak(QLatin1Char('x')), QString());
    EXPECT_FALSE(r.DejBoolean());
    r.NovyString(QStringLiteral("xyz"));
    EXPECT_FALSE(r.DosloKChybe());
    EXPECT_EQ(r.DejString(3), QStringLiteral("xyz"));
}

TEST(TCtiRadekClass, Booleans)
{
    const struct {
        const char* line;
        bool value;
        bool error;
    } cases[] = {
        {"flag: n", false, false},  // the f of flag comes first
        {"ano", true, false},
        {" = 1", true, false},
        {"   true", true, false},
        {"xyz", false, true},       // nothing found: error at the end
    };
    for (const auto& c : cases) {
        TCtiRadekClass r(QString::fromLatin1(c.line));
        EXPECT_EQ(r.DejBoolean(), c.value) << c.line;
        EXPECT_EQ(r.DosloKChybe(), c.error) << c.line;
    }
}

TEST(TCtiRadekClass, LongLines)
{
    QString line;
    for (int i = 0; i < 300; ++i)
        line += QChar(u'a' + i % 26);
    TCtiRadekClass r(line);
    // Delimited reads reach beyond the old one-byte position.
    EXPECT_EQ(r.DejString(250), line.left(250));
    EXPECT_EQ(r.DejStringPoZnak(QLatin1Char('#')), line.mid(250));
    EXPECT_TRUE(r.KonecRadku());
    EXPECT_FALSE(r.DosloKChybe());

    // Single characters and steps stop after position 253.
    r.JdiNa(253);
    // Position 253 is index 252. This read still advances to 254; the next one returns its
    // character but stays there and sets the flag.
    EXPECT_EQ(r.DejChar(), line[252]);
    EXPECT_EQ(r.Ukazovatko, 254);
    EXPECT_FALSE(r.DosloKChybe());
    EXPECT_EQ(r.DejChar(), line[253]);  // returned, but the flag is set
    EXPECT_EQ(r.Ukazovatko, 254);
    EXPECT_TRUE(r.DosloKChybe());

    r.NovyString(line);
    r.JdiNa(254);
    r.StepVp();
    EXPECT_EQ(r.Ukazovatko, 254);
    EXPECT_TRUE(r.DosloKChybe());

    r.NovyString(line);
    r.JdiNa(1000);
    // A target beyond the limit is cut to 255 although the line has 300 characters.
    EXPECT_EQ(r.Ukazovatko, 255);
}

} // namespace
