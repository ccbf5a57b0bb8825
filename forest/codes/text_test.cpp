// Text helpers: clean-up, digit filters, splitting, notes and SQL dates.
#include "forest/codes/text.h"

#include "platform/errors/exception.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// Several texts hold Czech letters that take more than one byte, so the literals are decoded as
// UTF-8.
QString U(const char* s) { return QString::fromUtf8(s); }

TEST(ForestHelpers, TextHelpers)
{
    struct Case {
        QString got;
        QString expected;
    };
    // The helpers run while this array is being built; the loop below only compares results that
    // are already there.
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
    // The index, counted from 0, is the only pointer to the failing entry, since the call itself
    // is not part of the message.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;

    // The sign and the point are dropped before conversion, which turns -1.5 into 15.
    EXPECT_EQ(DigitsToIntSafe(U("-1.5")), 15);
    EXPECT_EQ(DigitsToIntSafe(U("abc")), 0);
    // Fourteen digits do not fit an int, and the result is 0 rather than a cut-off number.
    EXPECT_EQ(DigitsToIntSafe(U("99999999999999")), 0);
    EXPECT_TRUE(IsItemInDelimitedList(QLatin1Char(','), U("B"), U("A,B,C")));
    // "A" is only the beginning of the item "AB", and whole items must match.
    EXPECT_FALSE(IsItemInDelimitedList(QLatin1Char(','), U("A"), U("AB,C")));
    EXPECT_TRUE(IsDigitsOnly(U(" 12 ")));
    EXPECT_FALSE(IsDigitsOnly(U("  ")));
    EXPECT_FALSE(IsDigitsOnly(U("1 2")));
    EXPECT_TRUE(IsDigitsAndSlashes(U("1/2")));
    EXPECT_FALSE(IsDigitsAndSlashes(U("")));
    EXPECT_TRUE(IsLettersSpacesDashes(U("")));
    EXPECT_TRUE(IsLettersSpacesDashes(U(" Novy Dvur-Sever ")));
    // "ý" is a letter but lies outside A-Z and a-z, so the name is refused.
    EXPECT_FALSE(IsLettersSpacesDashes(U("Nový")));
    EXPECT_FALSE(IsLettersSpacesDashes(U("a1")));
    EXPECT_TRUE(StartsWithAOrT(U("ANO")));
    EXPECT_TRUE(StartsWithAOrT(U("True")));
    EXPECT_FALSE(StartsWithAOrT(U("ano")));

    // The outputs start with other texts to show that the call overwrites both.
    QString before = U("x");
    QString after = U("y");
    SplitAtFirst(U("a=b=c"), U("="), before, after);
    EXPECT_EQ(before, U("a"));
    EXPECT_EQ(after, U("b=c"));
    // The second output still holds "b=c" from the call before, so this also proves that it is
    // cleared when the separator is missing.
    SplitAtFirst(U("abc"), U("="), before, after);
    EXPECT_EQ(before, U("abc"));
    EXPECT_EQ(after, QString());
}

TEST(ForestHelpers, HigherCodesCompareAsText)
{
    EXPECT_FALSE(IsHigherCode(U(""), U("1")));
    // The second code is a single blank, which is stripped and then ranks below any code that is
    // left.
    EXPECT_TRUE(IsHigherCode(U("1"), U(" ")));
    EXPECT_FALSE(IsHigherCode(U("0"), U("1")));
    EXPECT_TRUE(IsHigherCode(U("1"), U("0")));
    // Characters decide, not values: '1' comes before '9', so 10 is not higher than 9.
    EXPECT_FALSE(IsHigherCode(U("10"), U("9")));
    EXPECT_TRUE(IsHigherCode(U("b"), U("a")));
}

TEST(ForestHelpers, LineWrappingSplit)
{
    QString before;
    QString after;
    // Position 9 is just after the blank at 8, which is the last one in reach; it is dropped from
    // both parts.
    SplitAtLastBefore(U("one two three"), U(" "), 9, before, after);  // 't' of "three"
    EXPECT_EQ(before, U("one two"));
    EXPECT_EQ(after, U("three"));
    // With no blank to break at, the split falls at the position itself and loses no character.
    SplitAtLastBefore(U("onetwothree"), U(" "), 4, before, after);
    EXPECT_EQ(before, U("one"));
    EXPECT_EQ(after, U("twothree"));
    // The second ", " takes up characters 5 and 6, so it just fits within position 6.
    SplitAtLastBefore(U("a, b, c"), U(", "), 6, before, after);
    EXPECT_EQ(before, U("a, b"));
    EXPECT_EQ(after, U("c"));
}

TEST(ForestHelpers, NoteTextIsCutBeforeAMarker)
{
    // 99 + 3 + 38 = 140 characters, over the limit of 135, with the marker well inside the part
    // that is kept.
    QString note = QString(99, QLatin1Char('x')) + U("@$&") + QString(38, QLatin1Char('y'));
    ASSERT_EQ(note.size(), 140);
    // The first cut leaves 33 of the y's after the marker; the second goes back to the marker and
    // drops them with it.
    EXPECT_EQ(PrepareNoteText(note), QString(99, QLatin1Char('x')));
    // A short note is not cut, and its marker becomes three blanks.
    EXPECT_EQ(PrepareNoteText(U("a@$&b")), U("a   b"));
    const QString longPlain(140, QLatin1Char('z'));
    // Without a marker there is nothing to go back to, so the plain cut stands.
    EXPECT_EQ(PrepareNoteText(longPlain).size(), 135);
}

TEST(ForestHelpers, DateToSqlMonthLiteralUsesCzechMonthNames)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // A one-digit day gains a zero, blanks around day and month vanish, and a time after the year
    // is kept. Months 0 and 13 and texts with fewer than two dots give an unquoted null.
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
    // A month that is no number is treated differently from one out of range: it throws instead of
    // giving null.
    EXPECT_THROW(DateToSqlMonthLiteral(U("5.x.2020")), Exception);
}

}  // namespace
