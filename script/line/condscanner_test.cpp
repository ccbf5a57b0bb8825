/*
 * Checks the condition scanner from the bottom up: operator words, the small scanners, and then
 * the search for operators in a whole text or part of it. Two kinds of position occur. The
 * scanners and error positions count from 1, with 0 for a scan that used up the text, while
 * operator starts and group closings in a TCondSource count from 0. Most tests run a table of
 * cases and print the offending text on failure. Expected errors are caught as SyntaxExcept, and
 * both message and position are compared.
 */
#include "script/line/condscanner.h"

#include <gtest/gtest.h>

#include <vector>

// Must stay outside the unnamed namespace: GoogleTest finds PrintTo by argument-dependent lookup,
// which searches the namespace of QString.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

// Decodes as UTF-8 because some expected messages hold accented letters.
QString u(const char* s) { return QString::fromUtf8(s); }

TEST(CondScanner, LookupIgnoresCaseAndAnswersZeroForUnknownWords)
{
    struct Case {
        const char* word;
        int code;
    } cases[] = {{"and", 22}, {"And", 22}, {"AND", 22}, {"FOO", 0}, {"match", 1}, {"FindToLevel", 5},
        {"<>", 31}, {"<=", 29}, {"/", 35}, {"ToInteger", 41}, {"is", 42}, {"Nil", 43}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(LookupOperator(u(c.word)), c.code) << c.word;
    // Round trip over the codes 1 to opLast: two codes sharing a word, even in different case,
    // would fail here.
    for (int code = 1; code <= opLast; ++code) EXPECT_EQ(LookupOperator(OperatorWord(code)), code);
}

TEST(CondScanner, ScannersStopAtTheirCharacterClassesAndAnswerZeroAtTheEnd)
{
    // Two blanks and 14 identifier characters fill positions 1 to 16, so the scan stops at the
    // plus sign on 17. Dot, underscore, digit and @ belong to the identifier.
    int pos = 1;
    EXPECT_EQ(ScanIdentifier(u("  Owner.Area_2@x+1"), pos), u("Owner.Area_2@x"));
    EXPECT_EQ(pos, 17);
    pos = 1;
    EXPECT_EQ(ScanIdentifier(u(" abc"), pos), u("abc"));
    // Zero says that the identifier ran to the end of the text, so there is no next position.
    EXPECT_EQ(pos, 0);
    pos = 1;
    // An exponent is not part of the number: the scan stops at E on position 5.
    EXPECT_EQ(ScanNumber(u(" 1.5E3"), pos), u("1.5"));
    EXPECT_EQ(pos, 5);
    pos = 1;
    EXPECT_EQ(ScanString(u(" 'a b' x"), pos), u("a b"));
    EXPECT_EQ(pos, 7);
    pos = 1;
    // The inner pair is counted, so the group closes at position 8 and the scan goes on from 9.
    EXPECT_EQ(ScanParenthesized(u(" (a(b)c) d"), pos), u("a(b)c"));
    EXPECT_EQ(pos, 9);
    pos = 1;
    EXPECT_EQ(ScanParenthesized(u("(x)"), pos), u("x"));
    EXPECT_EQ(pos, 0);

    // Only the space is a blank.
    EXPECT_EQ(SkipBlanks(u("  x"), 1), 3);
    EXPECT_EQ(SkipBlanks(u("\tx"), 1), 1);
    EXPECT_EQ(SkipBlanks(u("   "), 1), 0);
    // A finished position stays finished, so calls can be chained without testing for 0 in
    // between.
    EXPECT_EQ(SkipBlanks(u("x"), 0), 0);
    EXPECT_TRUE(IsBlankFrom(u("x  "), 2));
    EXPECT_FALSE(IsBlankFrom(u("x  y"), 2));
    EXPECT_TRUE(IsBlankFrom(u("x"), 5));
}

TEST(CondScanner, ParenthesisErrorsCarryTheirPositions)
{
    // A missing opening parenthesis is reported at the first character that is not blank, at the
    // start when there are only blanks, and one past the end when the scan had already finished
    // (start 0, three characters, position 4). An unclosed group is reported one past the end.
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
    // AND and OR share one level, so the rightmost wins whichever it is. MOD binds more weakly
    // than plus, as "a + b MOD c" splits at MOD. A sign is not an operator, and an operator ending
    // the text leaves 0 as the position after it.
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
        // Starts at a value that no case expects, so a position left unset shows up.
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
    // Positions are one past the end: "(a + b" has six characters and reports 7. A quote with
    // nothing after it has a message of its own.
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

TEST(CondScanner, ALevelsOperatorsAreAllFoundInOneWalk)
{
    // Starts count from 0 and include only the weakest level present, outside groups and quotes;
    // level 0 means that no operator was found.
    struct Case {
        const char* text;
        int level;
        std::vector<qsizetype> starts;
    } cases[] = {
        {"a AND b OR (c AND d) AND 'x AND y'", 1, {2, 8, 21}},
        {"a < b <= c = (d > e)", 2, {2, 6, 11}},
        {"a MOD b DIV c MATCH d", 3, {2, 8, 14}},
        {"-a + -b - (c - d) - -1", 4, {3, 8, 18}},
        {"a * b / (c * d)", 5, {2, 6}},
        {"(a + b)", 0, {}},
    };
    for (const Case& c : cases) {
        const TCondSource source(u(c.text));
        int level = -1;
        const std::vector<TFoundOperator> found = FindMainOperators(source, 0, source.Text().size(), &level);
        EXPECT_EQ(level, c.level) << c.text;
        std::vector<qsizetype> starts;
        for (const TFoundOperator& f : found) starts.push_back(f.start);
        EXPECT_EQ(starts, c.starts) << c.text;
    }
    // A range is walked on its own: positions count from its start, and a
    // group closing beyond it is open.
    const TCondSource source(u("x = (a + b) * c"));
    // Characters 5 to 9 are "a + b"; the plus at index 7 of the text is reported as 7 - 5 = 2.
    int level = 0;
    const std::vector<TFoundOperator> inner = FindMainOperators(source, 5, 10, &level);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].start, 2);
    EXPECT_EQ(level, 4);
    try {
        // The range "(a + " has five characters, so the error lies at 6, counted from the start of
        // the range.
        FindMainOperators(source, 4, 9);
        ADD_FAILURE();
    } catch (const SyntaxExcept& e) {
        EXPECT_EQ(e.Message(), u("Ocekavam: )"));
        EXPECT_EQ(e.Pos, 6);
    }
}

TEST(CondScanner, GroupsCloseWhereScanParenthesizedClosesThem)
{
    // Parentheses count inside quotes too.
    const QString text = u("(a ')' b) ((c) (");
    const TCondSource source(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('(')) continue;
        int pos = int(i) + 1;
        qsizetype expected = -1;
        try {
            ScanParenthesized(text, pos);
            // The position is 1-based and one past the parenthesis, hence minus 2: the first group
            // closes at index 4, inside the quotes, and the scan returns 6. Zero means the last
            // character closed the group.
            expected = pos == 0 ? text.size() - 1 : pos - 2;
        } catch (const SyntaxExcept&) {
        }
        EXPECT_EQ(source.CloseOf(i), expected) << i;
    }
}

TEST(CondScanner, AWordGluedToAFollowingMatchIsSeenWhenTheTextIsCut)
{
    // The last argument is where the previous operator ended. MOD starts at index 8, so an end of
    // 5 leaves it whole and an end of 9 cuts into it.
    const TCondSource source(u("x MOD 1 MODMATCH 'y' ISMATCH z"));
    EXPECT_TRUE(EndsWithGluedOperator(source, 0, 11, 5));   // "x MOD 1 MOD"
    EXPECT_FALSE(EndsWithGluedOperator(source, 0, 11, 9));  // the word overlaps an operator found before
    EXPECT_FALSE(EndsWithGluedOperator(source, 0, 10, 5));  // "x MOD 1 MO"
    EXPECT_TRUE(EndsWithGluedOperator(source, 0, 23, 16));  // "... 'y' IS"
}

}  // namespace
