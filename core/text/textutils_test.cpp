/*
 * Checks the text helpers against literal inputs and expected results: scanning delimited tokens,
 * splitting at a separator, trimming and replacing characters, and converting integers, floats,
 * booleans and Roman numerals to and from text. The scanner tables share one row layout in which
 * positions count from 1, and a scan reports the token, the delimiter that ended it and the
 * position to resume from. Float parsing and formatting depend on a decimal separator shared by
 * the whole program, so those tests hold a SeparatorScope that puts the old one back.
 */
#include "core/text/textutils.h"


#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// Sets the program's decimal separator for one test and restores it.
class SeparatorScope {
public:
    // The old separator is read in the initializer list, before the body overwrites it; the other
    // order would save the new one.
    explicit SeparatorScope(QChar sep) : m_old(DecimalSeparator()) { SetDecimalSeparator(sep); }
    // Runs on any exit from the enclosing block, so a test that returns early still restores the
    // separator.
    ~SeparatorScope() { SetDecimalSeparator(m_old); }

private:
    QChar m_old;
};

TEST(TSysCharSet, HoldsOnlyEightBitCharacters)
{
    // The comma is itself a member of the set here, not a divider between members.
    TSysCharSet s(QString::fromUtf8("a,é\u010D"));  // č is above 255
    EXPECT_TRUE(s.Contains(QChar(u'a')));
    EXPECT_TRUE(s.Contains(QChar(u',')));
    EXPECT_TRUE(s.Contains(QChar(u'\u00E9')));
    EXPECT_FALSE(s.Contains(QChar(u'\u010D')));
    // č (0x10D) must not alias to 0x0D.
    EXPECT_FALSE(s.Contains(QChar(u'\r')));
    TSysCharSet r;
    r.AddRange(u'0', u'9');
    EXPECT_TRUE(r.Contains(u'5'));
    EXPECT_FALSE(r.Contains(u'a'));
}

// ---- Tokenizing -----------------------------------------------------------

struct ScanCase {
    const char* text;
    const char* delims;
    // One-based: 1 is the first character.
    int start;
    const char* token;
    // 0 when the text ended before a delimiter was found.
    char16_t delimiter;
    // One past the delimiter. A text that runs out counts as if a delimiter followed it: "a,b"
    // from 3 ends at 3, the imagined delimiter is at 4, so next is 5.
    int next;
};

TEST(ScanToken, Table)
{
    const ScanCase cases[] = {
        {"a,b", ",", 1, "a", u',', 3},
        {"a,b", ",", 3, "b", 0, 5},
        {",b", ",", 1, "", u',', 2},       // delimiter right at start
        {"a,b", ",", 4, "", 0, 5},         // start just past the end
        {"", ",", 7, "", 0, 7},            // empty text: next = start
        {" a ;b", ",;", 1, " a ", u';', 5}, // not trimmed
        {"abc", ",", 1, "abc", 0, 5},
    };
    for (const ScanCase& c : cases) {
        // The outputs start with junk so that a row expecting an empty token or a zero delimiter
        // fails if the scan leaves them untouched.
        QString token = QStringLiteral("junk");
        QChar delim = QLatin1Char('?');
        int next = -1;
        ScanToken(QString::fromLatin1(c.text), TSysCharSet(c.delims), c.start, token, delim, next);
        // Names the row in a failure message, since the loop goes on after a failed EXPECT.
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        EXPECT_EQ(token, QString::fromLatin1(c.token));
        EXPECT_EQ(delim.unicode(), c.delimiter);
        EXPECT_EQ(next, c.next);
    }
}

TEST(ScanToken, TrimVariantTrimsSpacesAndNulls)
{
    QString token;
    QChar delim;
    int next = 0;
    // QStringLiteral takes its length from the array, so the text after the embedded null is kept.
    // The null is character 6, the semicolon 7, and the scan resumes at 8.
    ScanTokenTrim(QStringLiteral("  ab \0;x"), TSysCharSet(";"), 1, token, delim, next);
    EXPECT_EQ(token, QStringLiteral("ab"));
    EXPECT_EQ(delim, QLatin1Char(';'));
    EXPECT_EQ(next, 8);
}

TEST(ScanTokenQuoted, Table)
{
    // In the first row the quotes span 1 to 5, so the comma at 3 is passed over and the one at 7
    // ends the token; the blank at 6 is trimmed away, unlike in ScanToken. In the fourth row the
    // quotes close at 3, the one at 4 opens nothing, and the comma at 6 ends the token.
    const ScanCase cases[] = {
        // A delimiter inside quotes does not count; quotes stay.
        {"'a,b' , c", ",", 1, "'a,b'", u',', 8},
        {"x\"a=b\"y=z", "=", 1, "x\"a=b\"y", u'=', 9},
        // Unclosed quote: the token runs to the end.
        {"'a,b", ",", 1, "'a,b", 0, 6},
        // After the first closed stretch quotes are plain characters.
        {"'a''b,c',d", ",", 1, "'a''b", u',', 7},
        {"a,b", ",", 3, "b", 0, 5},
    };
    for (const ScanCase& c : cases) {
        QString token;
        QChar delim;
        int next = -1;
        // Either quote character may open a stretch, as both are in the quote set.
        ScanTokenQuoted(QString::fromLatin1(c.text), TSysCharSet(c.delims), TSysCharSet("'\""),
                        c.start, token, delim, next);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(token, QString::fromLatin1(c.token));
        EXPECT_EQ(delim.unicode(), c.delimiter);
        EXPECT_EQ(next, c.next);
    }
}

TEST(Split, AtChar)
{
    QString l, r;
    // Without the separator the whole trimmed text goes to the left part, the right part is
    // emptied and the result is false.
    EXPECT_FALSE(SplitAtChar(QStringLiteral("  no colon  "), QLatin1Char(':'), l, r));
    EXPECT_EQ(l, QStringLiteral("no colon"));
    EXPECT_TRUE(r.isEmpty());

    // The right part is empty here too; only the result tells a trailing separator from a missing
    // one.
    EXPECT_TRUE(SplitAtChar(QStringLiteral(" key :"), QLatin1Char(':'), l, r));
    EXPECT_EQ(l, QStringLiteral("key"));
    EXPECT_TRUE(r.isEmpty());

    // The split is at the first separator; later ones stay in the right part.
    EXPECT_TRUE(SplitAtChar(QStringLiteral("a : b : c "), QLatin1Char(':'), l, r));
    EXPECT_EQ(l, QStringLiteral("a"));
    EXPECT_EQ(r, QStringLiteral("b : c"));

    // The raw variant keeps the blanks around both parts.
    EXPECT_TRUE(SplitAtCharRaw(QStringLiteral(" a : b "), QLatin1Char(':'), l, r));
    EXPECT_EQ(l, QStringLiteral(" a "));
    EXPECT_EQ(r, QStringLiteral(" b "));
}

TEST(Split, NameValue)
{
    QString n, v;
    EXPECT_TRUE(SplitNameValue(QStringLiteral(" Width = 12 = 3 "), n, v));
    EXPECT_EQ(n, QStringLiteral("Width"));
    EXPECT_EQ(v, QStringLiteral("12 = 3"));
    EXPECT_FALSE(SplitNameValue(QStringLiteral(" alone "), n, v));
    EXPECT_EQ(n, QStringLiteral("alone"));
    EXPECT_TRUE(v.isEmpty());

    // The equals signs inside quotes do not split, and the quotes stay on both parts.
    EXPECT_TRUE(SplitNameValueQuoted(QStringLiteral("'a=b' = 'x=y' "), TSysCharSet("'"), n, v));
    EXPECT_EQ(n, QStringLiteral("'a=b'"));
    EXPECT_EQ(v, QStringLiteral("'x=y'"));
    // A leftover value must be cleared when no separator is found outside the quotes.
    v = QStringLiteral("stale");
    EXPECT_FALSE(SplitNameValueQuoted(QStringLiteral("'a=b'"), TSysCharSet("'"), n, v));
    EXPECT_EQ(n, QStringLiteral("'a=b'"));
    EXPECT_TRUE(v.isEmpty());
}

// ---- Text functions -------------------------------------------------------

TEST(TextFunctions, TrimRemoveStrip)
{
    // A string of one null character, which is not the same as an empty string.
    const QString nul(QChar(0));
    EXPECT_EQ(TrimBlanks(nul + QStringLiteral("  a b ") + nul), QStringLiteral("a b"));
    // Qt compares null and empty strings as equal, so this checks only that nothing is left.
    EXPECT_EQ(TrimBlanks(QStringLiteral("   ") + nul), QString());
    EXPECT_EQ(TrimBlanks(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));  // tabs are not blanks
    EXPECT_EQ(RemoveBlanks(QStringLiteral(" a b ") + nul + QStringLiteral("c")), QStringLiteral("abc"));

    EXPECT_EQ(StripQuotes(QStringLiteral("'abc'")), QStringLiteral("abc"));
    // A lone quote is both the first and the last character, and must give an empty text rather
    // than be cut twice.
    EXPECT_EQ(StripQuotes(QStringLiteral("'")), QString());
    EXPECT_EQ(StripQuotes(QStringLiteral("''")), QString());
    EXPECT_EQ(StripQuotes(QStringLiteral("'abc")), QStringLiteral("'abc"));
    EXPECT_EQ(StripQuotes(QString()), QString());
}

TEST(TextFunctions, ReplaceChar)
{
    QString t = QStringLiteral("a.b.c");
    // The last argument chooses between the first match and all matches.
    EXPECT_TRUE(ReplaceChar(t, QLatin1Char('.'), QLatin1Char(','), false));
    EXPECT_EQ(t, QStringLiteral("a,b.c"));
    t = QStringLiteral("a.b.c");
    EXPECT_TRUE(ReplaceChar(t, QLatin1Char('.'), QLatin1Char(','), true));
    EXPECT_EQ(t, QStringLiteral("a,b,c"));
    EXPECT_FALSE(ReplaceChar(t, QLatin1Char('x'), QLatin1Char('y'), true));
    QString empty;
    EXPECT_FALSE(ReplaceChar(empty, QLatin1Char('x'), QLatin1Char('y'), true));
    EXPECT_FALSE(ReplaceChar(t, QChar(0), QLatin1Char('y'), true));
    // Replacing a character by itself must finish and change nothing.
    t = QStringLiteral("aaa");
    // The result says that a match was found, not that the text changed.
    EXPECT_TRUE(ReplaceChar(t, QLatin1Char('a'), QLatin1Char('a'), true));
    EXPECT_EQ(t, QStringLiteral("aaa"));
}

TEST(TextFunctions, SafeNameSumNumberPrefix)
{
    // The blank, the non-ASCII letter and the slash each become one underscore, so the length is
    // kept; dots and hyphens stay.
    EXPECT_EQ(MakeSafeName(QString::fromUtf8("Les č.1/A-b_z")), QStringLiteral("Les__.1_A-b_z"));
    EXPECT_EQ(CharCodeSum(QStringLiteral("AB")), 65 + 66);
    EXPECT_EQ(CharCodeSum(QString()), 0);

    // The hyphen is not taken as a sign, and the digits after the x are not reached.
    EXPECT_EQ(ExtractFirstNumber(QStringLiteral("abc-123x45")), 123);
    // 0 stands for "no digits" as well as for a number too large for an int, so callers cannot
    // tell these apart.
    EXPECT_EQ(ExtractFirstNumber(QStringLiteral("none")), 0);
    EXPECT_EQ(ExtractFirstNumber(QStringLiteral("n99999999999")), 0);  // does not fit

    // A T is put in front unless the text already starts with one in either case; an empty text
    // stays empty.
    EXPECT_EQ(EnsureTPrefix(QStringLiteral("ool")), QStringLiteral("Tool"));
    EXPECT_EQ(EnsureTPrefix(QStringLiteral("tool")), QStringLiteral("tool"));
    EXPECT_EQ(EnsureTPrefix(QStringLiteral("Element")), QStringLiteral("TElement"));
    EXPECT_EQ(EnsureTPrefix(QStringLiteral("TTool")), QStringLiteral("TTool"));
    EXPECT_EQ(EnsureTPrefix(QStringLiteral("tElement")), QStringLiteral("tElement"));
    EXPECT_EQ(EnsureTPrefix(QString()), QString());
}

// ---- Numbers --------------------------------------------------------------

TEST(Numbers, ParseIntText)
{
    // Reading stops at the first character that does not fit, so "12abc" gives 12. A sign may
    // precede a hexadecimal prefix, and hexadecimal digits fill the 32 bits as they are: $FFFFFFFF
    // is -1.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},          {"42", 42},        {"  -42", -42},  {"+7", 7},
        {"$1F", 31},      {"0x1f", 31},      {"X10", 16},     {"-$10", -16},
        {"12abc", 12},    {"-12abc", 12},    {"abc", 0},      {"12 ", 12},
        {"2147483647", 2147483647},          {"-2147483648", int(0x80000000u)},
        {"$FFFFFFFF", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIntText(QString::fromLatin1(c.text)), c.value) << c.text;

    // Starts as true so that the failing first call has to write false.
    bool ok = true;
    EXPECT_EQ(ParseWholeInt(QStringLiteral("12abc"), ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ParseWholeInt(QStringLiteral(" -0x10"), ok), -16);
    EXPECT_TRUE(ok);
    // One above the largest int, so it fails instead of wrapping.
    ParseWholeInt(QStringLiteral("2147483648"), ok);
    EXPECT_FALSE(ok);
    ParseWholeInt(QStringLiteral("-"), ok);
    EXPECT_FALSE(ok);
}

TEST(Numbers, TextToFloatAcceptsBothSeparators)
{
    for (QChar sep : {QChar(u','), QChar(u'.')}) {
        // Lives for one pass, so the next separator is set from the restored state.
        SeparatorScope scope(sep);
        SCOPED_TRACE(QString(sep).toStdString());
        EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("1,5")), 1.5);
        EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("1.5")), 1.5);
        EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral(" -2.5E3 ")), -2500.0);
        EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("word")), 0.0);
        EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("1.5.6")), 0.0);
        // A number beyond the range of double gives 0, not infinity.
        EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("1e999")), 0.0);
        EXPECT_TRUE(IsFloatText(QStringLiteral("3,25")));
        EXPECT_TRUE(IsFloatText(QStringLiteral("3.25")));
        EXPECT_FALSE(IsFloatText(QStringLiteral("3,2,5")));
        EXPECT_FALSE(IsFloatText(QString()));
        EXPECT_FALSE(IsFloatText(QStringLiteral("1e")));
    }
}

TEST(Numbers, SwapDecimalSeparatorSwapsFirstOnly)
{
    QString t = QStringLiteral("1,234.5");
    // The comma comes first and becomes a dot; the dot already in the text is left, which gives
    // two dots.
    SwapDecimalSeparator(t, QLatin1Char('.'), QLatin1Char(','));
    EXPECT_EQ(t, QStringLiteral("1.234.5"));
}

TEST(Numbers, FormatGeneralFloat)
{
    SeparatorScope scope(QLatin1Char(','));
    // Up to 15 significant digits are kept. The exponent form starts at 1E15 and below 0,00001,
    // and its exponent has no plus sign or leading zeros.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {1.5, "1,5"},
        {-2.25, "-2,25"},
        {100.0, "100"},
        {0.1, "0,1"},
        {1.0 / 3.0, "0,333333333333333"},
        {0.00001, "0,00001"},
        {0.000001, "1E-6"},
        {-0.0000015, "-1,5E-6"},
        {1.5e20, "1,5E20"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {123456.789, "123456,789"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneralFloat(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(Numbers, FixedWidthFormats)
{
    EXPECT_EQ(FormatIntWidth(42, 5, true), QStringLiteral("00042"));
    EXPECT_EQ(FormatIntWidth(42, 5, false), QStringLiteral("   42"));
    // With zero filling the width counts digits only, so the sign makes this six characters.
    EXPECT_EQ(FormatIntWidth(-42, 5, true), QStringLiteral("-00042"));
    // A number wider than the field is written in full.
    EXPECT_EQ(FormatIntWidth(123456, 3, true), QStringLiteral("123456"));

    SeparatorScope scope(QLatin1Char(','));
    EXPECT_EQ(FormatFloatWidth(8, 2, 3.14159), QStringLiteral("    3,14"));
    EXPECT_EQ(FormatFloatWidth(1, 1, -2.5), QStringLiteral("-2,5"));
    // With no decimals the value is rounded and the separator is dropped.
    EXPECT_EQ(FormatFloatWidth(4, 0, 7.6), QStringLiteral("   8"));
}

TEST(Numbers, Booleans)
{
    EXPECT_EQ(BoolToText(true), QStringLiteral("TRUE"));
    EXPECT_EQ(BoolToText(false), QStringLiteral("FALSE"));
    EXPECT_TRUE(TextToBool(QStringLiteral("true")));
    EXPECT_TRUE(TextToBool(QStringLiteral("Tak")));
    // The text must match as a whole; a leading blank is not trimmed.
    EXPECT_FALSE(TextToBool(QStringLiteral(" TRUE")));
    EXPECT_FALSE(TextToBool(QString()));
    EXPECT_FALSE(TextToBool(QStringLiteral("1")));
}

TEST(Numbers, RomanNumerals)
{
    // X may stand before D: 495 is 500 - 10 + 5, hence XDV. Zero and negative numbers have no
    // numeral and give an empty text.
    const struct {
        int value;
        const char* roman;
    } writes[] = {
        {1994, "MCMXCIV"}, {495, "XDV"}, {490, "XD"}, {499, "XDIX"}, {400, "CD"},
        {4, "IV"},         {3888, "MMMDCCCLXXXVIII"}, {0, ""},       {-5, ""},
    };
    for (const auto& c : writes)
        EXPECT_EQ(IntToRoman(c.value), QString::fromLatin1(c.roman)) << c.value;

    const struct {
        const char* roman;
        int value;
    } reads[] = {
        {"xiv", 14}, {"MCMXCIV", 1994}, {"XDV", 495}, {"", 0},
        {"IIX", 8},  // equal takes the sign of the right neighbour
        {"X?", 10},  // unknown at the right end contributes nothing
        {"V?I", 7},  // unknown repeats its right neighbour
    };
    for (const auto& c : reads)
        EXPECT_EQ(RomanToInt(QString::fromLatin1(c.roman)), c.value) << c.roman;
}

TEST(GlobalTexts, DefaultsAndSetters)
{
    // Expects the start value, so no earlier test in the same process may change the layer.
    EXPECT_EQ(GetActualEditLayer(), QStringLiteral("USR"));
    SetPrintTitle(QString::fromUtf8("Lesní hospodářský plán"));
    EXPECT_EQ(GetPrintTitle(), QString::fromUtf8("Lesní hospodářský plán"));
    // The title outlives the test, so it is emptied for those that follow.
    SetPrintTitle(QString());
}

} // namespace
