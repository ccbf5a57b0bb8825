// The shared forest helpers: text and code clean-up, number helpers,
// encodings, status texts and the land-code bands.
#include "forest/codes/helpers.h"

#include "core/model/element.h"
#include "platform/paths/paths.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Decodes literals as UTF-8 explicitly, so the accented letters in the expectations do not depend
// on a default conversion.
QString U(const char* s) { return QString::fromUtf8(s); }

TEST(ForestHelpers, TextHelpers)
{
    // The calls run while the array is being built; the loop afterwards only compares, and reports
    // the index of a failing row.
    struct Case {
        QString got;
        QString expected;
    };
    const Case cases[] = {
        {RemoveTrailingChar(U("a,,"), QLatin1Char(',')), U("a,")},
        {RemoveTrailingChars(U("a,,"), QLatin1Char(',')), U("a")},
        {RemoveChar(U("a-b-c"), QLatin1Char('-')), U("abc")},
        {RemoveSpacesOrZero(U("   ")), U("0")},
        {RemoveSpacesOrZero(U(" 1 2 ")), U("12")},
        {KeepAlphanumeric(U("a-1 Č_")), U("a1")},
        {KeepLetters(U("a1b2č")), U("ab")},
        {KeepDigits(U(" 1a0 ")), U("10")},
        {KeepDigits1To9(U("1020")), U("12")},
        {TrimDigitsOrZero(U(" x ")), U("0")},
        {DigitsOrZero(U("-1.5")), U("15")},
        {NonZeroNumberTextOrEmpty(U("00")), QString()},
        {NonZeroNumberTextOrEmpty(U("0 1")), U("0 1")},
        {NonZeroNumberTextOrEmpty(U("000000000000000000001")), U("000000000000000000001")},
        {CommaToDot(U("1,5,6")), U("1.5.6")},
        {CommaToDotOrNull(QString()), U("null")},
        {DoubleApostrophes(U("O'Neil's")), U("O''Neil''s")},
        {ReplaceAllText(U("aaa"), U("aa"), U("b")), U("ba")},
        {ReplaceAllText(U("abc"), QString(), U("x")), U("abc")},
        {PadLeft(U("7"), 3, QLatin1Char('0')), U("007")},
        {PadRight(U("abcd"), 3, QLatin1Char(' ')), U("abcd")},
        {InsertBeforeFirst(U("a.b.c"), U("."), U("X")), U("aX.b.c")},
        {InsertBeforeFirst(U("abc"), U("."), U("X")), U("abcX.")},
        {InsertAfterFirst(U("a.b.c"), U("."), U("X")), U("a.Xb.c")},
        {InsertAfterFirst(U("abc"), U("."), U("X")), U("abc.X")},
        {InsertBeforeLastChar(U("soubor.kvr.bak"), QLatin1Char('.'), U("nn")), U("soubor.kvrnn.bak")},
        {InsertBeforeLastChar(U("soubor"), QLatin1Char('.'), U("1")), U("soubor1")},
        {TextAfterFirst(U("a::b::c"), U("::")), U("b::c")},
        {TextAfterFirst(U("abc"), U("::")), U("abc")},
        {TextAfterFirstChar(U("a=b=c"), QLatin1Char('=')), U("b=c")},
        {TextBeforeFirstChar(U("a=b=c"), QLatin1Char('=')), U("a")},
        {TextBeforeLastChar(U("C:\\prog\\dx.exe"), QLatin1Char('\\')), U("C:\\prog")},
        {TextBeforeLastChar(U("dx.exe"), QLatin1Char('\\')), U("dx.exe")},
        {TextAfterLastChar(U("a/b/c"), QLatin1Char('/')), U("c")},
        {RemoveDuplicateListItems(QLatin1Char('/'), U(" 1a / 2 /1a//3/")), U("1a/2/3")},
        {RemoveDuplicateListItems(QLatin1Char('/'), QString()), QString()},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;

    EXPECT_EQ(DigitsToIntSafe(U("-1.5")), 15);
    EXPECT_EQ(DigitsToIntSafe(U("abc")), 0);
    // Fourteen digits overflow int, which must give 0 rather than a truncated number.
    EXPECT_EQ(DigitsToIntSafe(U("99999999999999")), 0);
    EXPECT_TRUE(IsItemInDelimitedList(QLatin1Char(','), U("B"), U("A,B,C")));
    // "A" is only a prefix of the item "AB", so it must not match.
    EXPECT_FALSE(IsItemInDelimitedList(QLatin1Char(','), U("A"), U("AB,C")));
    EXPECT_TRUE(IsDigitsOnly(U(" 12 ")));
    EXPECT_FALSE(IsDigitsOnly(U("  ")));
    EXPECT_FALSE(IsDigitsOnly(U("1 2")));
    EXPECT_TRUE(IsDigitsAndSlashes(U("1/2")));
    EXPECT_FALSE(IsDigitsAndSlashes(U("")));
    // Emptiness is accepted here, in contrast to the two digit checks above.
    EXPECT_TRUE(IsLettersSpacesDashes(U("")));
    EXPECT_TRUE(IsLettersSpacesDashes(U(" Novy Dvur-Sever ")));
    EXPECT_FALSE(IsLettersSpacesDashes(U("Nový")));
    EXPECT_FALSE(IsLettersSpacesDashes(U("a1")));
    // Only the first character counts and case matters, hence "ano" fails below.
    EXPECT_TRUE(StartsWithAOrT(U("ANO")));
    EXPECT_TRUE(StartsWithAOrT(U("True")));
    EXPECT_FALSE(StartsWithAOrT(U("ano")));

    // Both outputs start with other text, to show that each call overwrites them.
    QString before = U("x");
    QString after = U("y");
    SplitAtFirst(U("a=b=c"), U("="), before, after);
    EXPECT_EQ(before, U("a"));
    EXPECT_EQ(after, U("b=c"));
    // Reuses the filled outputs: without a separator after must be emptied, not left at "b=c".
    SplitAtFirst(U("abc"), U("="), before, after);
    EXPECT_EQ(before, U("abc"));
    EXPECT_EQ(after, QString());
}

// Pins the special ranks of the empty code and "0" ahead of plain text order. "10" against "9" is
// the case that a numeric comparison would answer differently.
TEST(ForestHelpers, HigherCodesCompareAsText)
{
    EXPECT_FALSE(IsHigherCode(U(""), U("1")));
    EXPECT_TRUE(IsHigherCode(U("1"), U(" ")));
    EXPECT_FALSE(IsHigherCode(U("0"), U("1")));
    EXPECT_TRUE(IsHigherCode(U("1"), U("0")));
    EXPECT_FALSE(IsHigherCode(U("10"), U("9")));
    EXPECT_TRUE(IsHigherCode(U("b"), U("a")));
}

TEST(ForestHelpers, LineWrappingSplit)
{
    QString before;
    QString after;
    SplitAtLastBefore(U("one two three"), U(" "), 9, before, after);  // 't' of "three"
    EXPECT_EQ(before, U("one two"));
    EXPECT_EQ(after, U("three"));
    // No blank lies within the first four characters, so the text is cut in front of the fourth.
    SplitAtLastBefore(U("onetwothree"), U(" "), 4, before, after);
    EXPECT_EQ(before, U("one"));
    EXPECT_EQ(after, U("twothree"));
    // A separator of two characters fits only if it ends by the given position: ", " occupies 5
    // and 6, so position 6 is just enough.
    SplitAtLastBefore(U("a, b, c"), U(", "), 6, before, after);
    EXPECT_EQ(before, U("a, b"));
    EXPECT_EQ(after, U("c"));
}

TEST(ForestHelpers, NoteTextIsCutBeforeAMarker)
{
    // 99 + 3 + 38 makes 140 characters. The cut at 135 leaves the marker whole, and the text then
    // shrinks to the 99 characters before it.
    QString note = QString(99, QLatin1Char('x')) + U("@$&") + QString(38, QLatin1Char('y'));
    ASSERT_EQ(note.size(), 140);
    EXPECT_EQ(PrepareNoteText(note), QString(99, QLatin1Char('x')));
    // A short note is not cut; its marker turns into three blanks.
    EXPECT_EQ(PrepareNoteText(U("a@$&b")), U("a   b"));
    // With no marker inside, the length limit alone decides.
    const QString longPlain(140, QLatin1Char('z'));
    EXPECT_EQ(PrepareNoteText(longPlain).size(), 135);
}

TEST(ForestHelpers, DateToSqlMonthLiteralUsesCzechMonthNames)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Covers padding of the day, blanks around day and month, a time carried through, months just
    // outside 1 to 12, and texts with too few dots.
    const Case cases[] = {
        {"5.1.2020", "'05-LED-2020'"},  // January is "LED"
        {"15.2.2021 10:30:00", "'15-ÚNO-2021 10:30:00'"},
        {" 1 . 12 .1999", "'01-PRO-1999'"},
        {"5.7.2020", "'05-ČVC-2020'"},
        {"5.13.2020", "null"},
        {"5.0.2020", "null"},
        {"2020-01-05", "null"},
        {"5.1", "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(DateToSqlMonthLiteral(U(c.text)), U(c.expected)) << c.text;
    // A month that is not a number throws, whereas 13 or 0 in the table above gives null.
    EXPECT_THROW(DateToSqlMonthLiteral(U("5.x.2020")), Exception);
}

TEST(ForestHelpers, CodeNormalisers)
{
    struct Case {
        QString got;
        QString expected;
    };
    // The rows cover padding, longer codes kept whole, and the shift of a letter into the third
    // column. In the last row both kinds of slash separate parts and come out as "/".
    const Case cases[] = {
        {NormalizeDrevinaCodeCopy(U("sm")), U("SM ")},
        {NormalizeDrevinaCodeCopy(U("")), U("   ")},
        {NormalizeDrevinaCodeCopy(U(" b k ")), U("BK ")},
        {NormalizeDrevinaCodeCopy(U("jdlx")), U("JDLX")},
        {NormalizeEtazMarkCopy(U("1A")), U(" 1a")},
        {NormalizeEtazMarkCopy(U("12")), U("12 ")},
        {NormalizeEtazMarkCopy(U("b")), U(" b ")},
        {NormalizeEtazMarkCopy(U("1 a b")), U("1ab")},
        {NormalizeEtazMarkBlankZero(U("01")), U(" 1 ")},
        {NormalizeEtazMarkBlankZero(U("0a")), U(" 0a")},
        {NormalizeEtazMarkBlankZero(U("")), U(" ")},
        {NormalizePSKMark(U("1a\\2/B")), U(" 1a/ 2 / b ")},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;

    // Calls the in-place form directly, since the Copy form would strip the blank before
    // normalising.
    QString m = U("1 2x");
    NormalizeEtazMark(m);
    EXPECT_EQ(m, U("1 2x"));  // other lengths keep their blanks

    struct OCase {
        const char* in;
        const char* oblast;
        const char* code3;
    };
    // "AB" is shifted because B is no digit, while "A1" is not and gains only a trailing blank in
    // the second form. "4 1" is already three characters wide and keeps its inner blank.
    const OCase ocases[] = {{"XXX", "XXX", "XXX"}, {"AB", " ab", " ab"}, {"A", " a", " a "},
                            {"A1", "a1", "a1 "},   {"4 1", "4 1", "4 1"}, {"BCD", "bcd", "bcd"}};
    for (const OCase& c : ocases) {
        QString o = U(c.in);
        NormalizeOblastCode(o);
        EXPECT_EQ(o, U(c.oblast)) << c.in;
        // Starts from the raw input again, because o has already been rewritten in place.
        QString o3 = U(c.in);
        NormalizeCode3(o3);
        EXPECT_EQ(o3, U(c.code3)) << c.in;
    }
}

TEST(ForestHelpers, CodeShapes)
{
    // Blanks are skipped in this check, and text after the fourth character is not looked at.
    for (const char* ok : {"1A2", "1A2e", " 3 K 4 ", "1A2ex"}) EXPECT_TRUE(IsLesTypCode(U(ok))) << ok;
    // Each row breaks one rule: a lower-case letter, an upper-case E, the wrong order, and a
    // missing digit.
    for (const char* bad : {"1a2", "1A2E", "A12", "1A"}) EXPECT_FALSE(IsLesTypCode(U(bad))) << bad;
    for (const char* ok : {" 1a", "12 ", " 1 "}) EXPECT_TRUE(IsEtazMark(U(ok))) << ok;
    // Too short, a letter in the units column, an upper-case letter, and four characters.
    for (const char* bad : {"1a", "a1 ", " 1A", "1a  "}) EXPECT_FALSE(IsEtazMark(U(bad))) << bad;
    for (const char* ok : {" 1a", " 1a/ 2 ", " 1a/"}) EXPECT_TRUE(IsEtazMarkList(U(ok))) << ok;
    // An empty part is tolerated only at the very end, so a leading or doubled slash fails.
    for (const char* bad : {"", "/ 1a", " 1a// 2 ", " 1a/xx"}) EXPECT_FALSE(IsEtazMarkList(U(bad))) << bad;
}

TEST(ForestHelpers, NumberHelpers)
{
    EXPECT_EQ(MaxInt(3, -4), 3);
    EXPECT_EQ(MinInt(3, -4), -4);
    // Scaled by 10^6 the values are 1000000.1 and 1000000.4, and both round to 1000000.
    EXPECT_TRUE(SameValueToDecimals(9, 1.0000001, 1.0000004));  // compared at 6 decimals
    EXPECT_FALSE(SameValueToDecimals(2, 1.004, 1.006));
    EXPECT_TRUE(SameValueToDecimals(0, 2.5, 2.4));  // halves to even: 2 and 2
    // The input lies just above the half, so the result does not hinge on how ties are rounded.
    EXPECT_DOUBLE_EQ(RoundTo6Decimals(0.12345650000001), 0.123457);
    EXPECT_DOUBLE_EQ(RoundToPowerOf10(1, 14.99999), 10);
    EXPECT_DOUBLE_EQ(RoundToPowerOf10(1, 15), 20);
    EXPECT_DOUBLE_EQ(RoundToPowerOf10(0, -2.5), -3);
    // 1.005 is stored slightly below its decimal value; this passes thanks to the enlarged half in
    // RoundToPowerOf10.
    EXPECT_DOUBLE_EQ(RoundToPowerOf10(-2, 1.005), 1.01);
    EXPECT_NEAR(Log10(1000), 3, 1e-12);
    EXPECT_DOUBLE_EQ(StrToFloatNoSpaces(U(" ")), 0);
    EXPECT_DOUBLE_EQ(StrToFloatNoSpaces(U(" 1 2,5")), 12.5);

    struct Case {
        double base;
        double exponent;
        double expected;
    };
    // The expected 1e30 in the last row is far below the true value of 0.5^-200, about 1.6e60, so
    // the row pins a substitute result, not the mathematical power.
    const Case cases[] = {
        {2, 0.5, std::sqrt(2.0)}, {0, 3, 0}, {0, 1.5, 0}, {0.001, 50, 0},
        {3, 2, 9},                {1.5, 5, 7.59375},      {0.5, 2.5, std::pow(0.5, 2.5)},
        {0.5, -200, 1e30},  // e < -75
    };
    // The tolerance is absolute up to an expected value of 1 and relative above it. For 0.001^50
    // the true value of 1e-150 would pass as 0 as well.
    for (const Case& c : cases)
        EXPECT_NEAR(RaiseToPower(c.base, c.exponent), c.expected, 1e-12 * std::max(1.0, c.expected))
            << c.base << "^" << c.exponent;
    // Expects the real cube root of a negative base, where std::pow returns NaN.
    EXPECT_NEAR(double(RaiseToPowerExt(-8.0L, 1.0L / 3.0L)), -2.0, 1e-12);
    // Zero to a negative power is expected to be 0, not infinity.
    EXPECT_EQ(RaiseToPowerExt(0.0L, -1.0L), 0.0L);
    EXPECT_NEAR(double(RaiseToPowerExt(2.0L, 0.5L)), std::sqrt(2.0), 1e-12);
}

TEST(ForestHelpers, Encodings)
{
    // Mixes accented and plain letters, so it also shows that characters outside the table are
    // left alone.
    EXPECT_EQ(RemoveCzechDiacritics(U("Žluťoučký kůň úpěl ďábelské ódy")), U("Zlutoucky kun upel dabelske ody"));
    // CP852 bytes held as their Windows-1250 characters: 0xAC (¬) is Č, 0xA0 (nbsp) is á.
    EXPECT_EQ(ConvertCP852ToAnsi(QString(QChar(0xAC)) + U("esk") + QChar(0xA0)), U("Česká"));
    // The program's own variant: 0xC5 (Ĺ) stands for Á first (its first position).
    EXPECT_EQ(ConvertAltCzechToAnsi(QString(QChar(0x0139)) + U("x")), U("Áx"));
    // Read as p, 9F, D8, A1, t, blank, E7, a. The FD formed by two neighbouring pairs must not be
    // decoded as ř.
    EXPECT_EQ(DecodeHexCzechLetters(U("p9FD8A1t E7a")), U("pčěít ša"));
    // A pair that ends exactly at the end of the text must still be recognised.
    EXPECT_EQ(DecodeHexCzechLetters(U("9F")), U("č"));
    EXPECT_EQ(DecodeHexCzechLetters(U("9f")), U("9f"));  // upper-case hex digits only
}

TEST(ForestHelpers, StatusTextAndBeeps)
{
    // scoped refers to ui and is declared after it, so it is destroyed first.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    // A bare QObject declares neither "text" nor "visible": setting the text creates a dynamic
    // property, and the missing visibility reads as false, so no repaint is attempted.
    QObject edit;
    ShowStatusText(U("Načítám"), &edit);
    EXPECT_EQ(edit.property("text").toString(), U("Načítám"));
    // A null target is allowed and must not fail.
    ShowStatusText(U("nikam"), nullptr);
    ShowMessageAfterBeeps(U("Pozor"));
    // ShowMessageAfterBeeps is the only call here that beeps, so the count is exactly one series
    // of 32.
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::Beep).size(), 32u);
    ASSERT_EQ(ui.interactions(dx::ui::Interaction::Kind::Message).size(), 1u);
}

// ---------------------------------------------------------------- bands

class LandCodeBands : public ::testing::Test {
protected:
    // The bounds outlive a test, so each one saves them first and puts them back afterwards;
    // otherwise the checks of the default values would depend on test order. The saved values are
    // ascending, so SetLandCodeBands accepts them on return.
    void SetUp() override { GetLandCodeBands(b1, b2, b3); }
    void TearDown() override { SetLandCodeBands(b1, b2, b3); }
    int b1 = 0, b2 = 0, b3 = 0;
};

TEST_F(LandCodeBands, DefaultBoundsSortCodesIntoFourKinds)
{
    // Stand-group marks are at most two digits; the bands lie above them.
    EXPECT_EQ(b1, 100);
    EXPECT_EQ(b2, 200);
    EXPECT_EQ(b3, 300);
    struct Case {
        const char* code;
        bool below, band1, band2, band3;
    };
    // Each row has exactly one true column. Values on both sides of a bound, such as 199 and 200,
    // pin the lower bound as inclusive and the upper as exclusive.
    const Case cases[] = {
        {"1a", true, false, false, false},  {"12", true, false, false, false},
        {" 99 ", true, false, false, false}, {"100", false, true, false, false},
        {"199", false, true, false, false},  {"200", false, false, true, false},
        {"299", false, false, true, false},  {"300", false, false, false, true},
        {"-5", true, false, false, false},   {"", true, false, false, false},
        {"99999999999999999999999", true, false, false, false},  // no conversion
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumberBelowBand1(U(c.code)), c.below) << c.code;
        EXPECT_EQ(IsNumberInBand1(U(c.code)), c.band1) << c.code;
        EXPECT_EQ(IsNumberInBand2(U(c.code)), c.band2) << c.code;
        EXPECT_EQ(IsNumberInBand3(U(c.code)), c.band3) << c.code;
    }
}

TEST_F(LandCodeBands, OnlyAscendingBoundsAreAccepted)
{
    // 50 is above 40, and -1 is negative; either one alone causes a rejection.
    EXPECT_FALSE(SetLandCodeBands(50, 40, 60));
    EXPECT_FALSE(SetLandCodeBands(-1, 40, 60));
    int x, y, z;
    GetLandCodeBands(x, y, z);
    // The first bound still has its default, so the rejected calls wrote nothing to it.
    EXPECT_EQ(x, 100);
    // Equal second and third bounds are allowed: the second band [20, 20) holds nothing, and 20
    // falls into the third.
    EXPECT_TRUE(SetLandCodeBands(10, 20, 20));
    EXPECT_TRUE(IsNumberInBand1(U("15")));
    EXPECT_FALSE(IsNumberInBand2(U("20")));  // an empty band
    EXPECT_TRUE(IsNumberInBand3(U("20")));
}

} // namespace
