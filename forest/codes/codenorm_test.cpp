// The normalisation and the shapes of forest-record codes.
#include "forest/codes/codenorm.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(ForestHelpers, CodeNormalisers)
{
    // Both strings are computed while the array is built, so a failure can name just the index of
    // the case, counted from 0.
    struct Case {
        QString got;
        QString expected;
    };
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

    // Without its blank the mark has three characters, so the in-place form merely lower-cases it;
    // NormalizeEtazMarkCopy would return "12x".
    QString m = U("1 2x");
    NormalizeEtazMark(m);
    EXPECT_EQ(m, U("1 2x"));  // other lengths keep their blanks

    struct OCase {
        const char* in;
        const char* oblast;
        const char* code3;
    };
    // The inputs cover each branch: the exempt "XXX", two letters, one letter, a letter with a
    // digit, an inner blank and three letters. The last two columns differ where the region code
    // stays shorter than three, as with "a1" and "a1 ".
    const OCase ocases[] = {{"XXX", "XXX", "XXX"}, {"AB", " ab", " ab"}, {"A", " a", " a "},
        {"A1", "a1", "a1 "}, {"4 1", "4 1", "4 1"}, {"BCD", "bcd", "bcd"}};
    for (const OCase& c : ocases) {
        QString o = U(c.in);
        NormalizeOblastCode(o);
        EXPECT_EQ(o, U(c.oblast)) << c.in;
        // The second function gets the raw input again, not the result of the first.
        QString o3 = U(c.in);
        NormalizeCode3(o3);
        EXPECT_EQ(o3, U(c.code3)) << c.in;
    }
}

TEST(ForestHelpers, CodeShapes)
{
    for (const char* ok : {"1A2", "1A2e", " 3 K 4 ", "1A2ex"}) EXPECT_TRUE(IsLesTypCode(U(ok))) << ok;
    // These fail in turn on a lower-case second character, an upper-case "E" in fourth place, a
    // letter in first place and a length below three.
    for (const char* bad : {"1a2", "1A2E", "A12", "1A"}) EXPECT_FALSE(IsLesTypCode(U(bad))) << bad;
    for (const char* ok : {" 1a", "12 ", " 1 "}) EXPECT_TRUE(IsEtazMark(U(ok))) << ok;
    // The last of these has a valid beginning but four characters; a mark must have exactly three.
    for (const char* bad : {"1a", "a1 ", " 1A", "1a  "}) EXPECT_FALSE(IsEtazMark(U(bad))) << bad;
    for (const char* ok : {" 1a", " 1a/ 2 ", " 1a/"}) EXPECT_TRUE(IsEtazMarkList(U(ok))) << ok;
    // One empty part is forgiven at the end alone; a leading or doubled "/" leaves an empty part
    // that fails IsEtazMark.
    for (const char* bad : {"", "/ 1a", " 1a// 2 ", " 1a/xx"}) EXPECT_FALSE(IsEtazMarkList(U(bad))) << bad;
}

}  // namespace
