#include "script/line/condscanner.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

TEST(CondScanner, LookupIgnoresCaseAndAnswersZeroForUnknownWords)
{
    struct Case {
        const char* word;
        int code;
    } cases[] = {{"and", 22}, {"And", 22}, {"AND", 22}, {"FOO", 0}, {"match", 1}, {"FindToLevel", 5},
                 {"<>", 31}, {"<=", 29}, {"/", 35}, {"ToInteger", 41}, {"is", 42}, {"Nil", 43}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(LookupOperator(u(c.word)), c.code) << c.word;
    for (int code = 1; code <= opLast; ++code) EXPECT_EQ(LookupOperator(OperatorWord(code)), code);
}

TEST(CondScanner, ScannersStopAtTheirCharacterClassesAndAnswerZeroAtTheEnd)
{
    int pos = 1;
    EXPECT_EQ(ScanIdentifier(u("  Owner.Area_2@x+1"), pos), u("Owner.Area_2@x"));
    EXPECT_EQ(pos, 17);
    pos = 1;
    EXPECT_EQ(ScanIdentifier(u(" abc"), pos), u("abc"));
    EXPECT_EQ(pos, 0);
    pos = 1;
    EXPECT_EQ(ScanNumber(u(" 1.5E3"), pos), u("1.5"));
    EXPECT_EQ(pos, 5);
    pos = 1;
    EXPECT_EQ(ScanString(u(" 'a b' x"), pos), u("a b"));
    EXPECT_EQ(pos, 7);
    pos = 1;
    EXPECT_EQ(ScanParenthesized(u(" (a(b)c) d"), pos), u("a(b)c"));
    EXPECT_EQ(pos, 9);
    pos = 1;
    EXPECT_EQ(ScanParenthesized(u("(x)"), pos), u("x"));
    EXPECT_EQ(pos, 0);

    // Only the space is a blank.
    EXPECT_EQ(SkipBlanks(u("  x"), 1), 3);
    EXPECT_EQ(SkipBlanks(u("\tx"), 1), 1);
    EXPECT_EQ(SkipBlanks(u("   "), 1), 0);
    EXPECT_EQ(SkipBlanks(u("x"), 0), 0);
    EXPECT_TRUE(IsBlankFrom(u("x  "), 2));
    EXPECT_FALSE(IsBlankFrom(u("x  y"), 2));
    EXPECT_TRUE(IsBlankFrom(u("x"), 5));
}

TEST(CondScanner, ParenthesisErrorsCarryTheirPositions)
{
    struct Case {
        const char* text;
        int start;
        const char* message;
        int pos;
    } cases[] = {
        {"x", 1, "Ocekavam: (", 1},
        {"  x", 1, "Ocekavam: (", 3},
        {"   ", 1, "Ocekavam: (", 1},
        {"abc", 0, "Ocekavam: (", 4},
        {"(a(b)", 1, "Ocekavam: )", 6},
    };
    for (const Case& c : cases) {
        int pos = c.start;
        try {
            ScanParenthesized(u(c.text), pos);
            ADD_FAILURE() << c.text;
        } catch (const SyntaxExcept& e) {
            EXPECT_EQ(e.Message(), u(c.message)) << c.text;
            EXPECT_EQ(e.Pos, c.pos) << c.text;
        }
    }
}

TEST(CondScanner, MainOperatorIsTheRightmostOfTheWeakestLevel)
{
    struct Case {
        const char* text;
        const char* op;  // nullptr: no operator
        int after;       // position after the operator
    } cases[] = {
        {"band = 1", "=", 7},
        {"a_and = 1", "and", 6},
        {"x = 'A AND B'", "=", 4},
        {"(a OR b) AND c", "AND", 13},
        {"a AND b OR c", "OR", 11},
        {"a OR b AND c", "AND", 11},
        {"a or b", "or", 5},
        {"a - -1", "-", 4},
        {"-a * b", "*", 5},
        {"1E-5", "-", 4},
        {"a + b MOD c", "MOD", 10},
        {"a * b + c", "+", 8},
        {"a + b * c", "+", 4},
        {"a <= b", "<=", 5},
        {"a <> b", "<>", 5},
        {"a >= b", ">=", 5},
        {"a > b < c", "<", 8},
        {"a = b AND c", "AND", 10},
        {"s containstext 'x'", "containstext", 15},
        {"s StartsText 'x'", "StartsText", 13},
        {"s ENDSTEXT 'x'", "ENDSTEXT", 11},
        {"s MATCH 'x'", "MATCH", 8},
        {"e IS 'TElement'", "IS", 5},
        {"ISLAND = 1", "=", 9},
        {"IS_X + 1", "+", 7},
        {"7 DIV 2", "DIV", 6},
        {"DIVISION + 1", "+", 11},
        {"'a+b'", nullptr, 0},
        {"(a AND b)", nullptr, 0},
        {"NOT a", nullptr, 0},
        {"-1", nullptr, 0},
        {"Area", nullptr, 0},
        {"x AND", "AND", 0},
        {"x +", "+", 0},
    };
    for (const Case& c : cases) {
        QString op;
        int after = -1;
        const bool found = FindMainOperator(u(c.text), op, after);
        if (!c.op) {
            EXPECT_FALSE(found) << c.text;
            continue;
        }
        ASSERT_TRUE(found) << c.text;
        EXPECT_EQ(op, u(c.op)) << c.text;
        EXPECT_EQ(after, c.after) << c.text;
    }
}

TEST(CondScanner, UnclosedQuotesAndGroupsRaiseAtTheEnd)
{
    struct Case {
        const char* text;
        const char* message;
        int pos;
    } cases[] = {
        {"(a + b", "Ocekavam: )", 7},
        {"x = 'abc", "Očekávám uzavření textu: '", 9},
        {"x = '", "Chybí párový apos.: '", 6},
        {"'", "Chybí párový apos.: '", 2},
    };
    for (const Case& c : cases) {
        QString op;
        int after = 0;
        try {
            FindMainOperator(u(c.text), op, after);
            ADD_FAILURE() << c.text;
        } catch (const SyntaxExcept& e) {
            EXPECT_EQ(e.Message(), u(c.message)) << c.text;
            EXPECT_EQ(e.Pos, c.pos) << c.text;
        }
    }
}

} // namespace
