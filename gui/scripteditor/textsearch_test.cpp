// The search of the script editor without its window: matches under each
// option, forwards and backwards, in a scope; the dialog's rules.
#include "gui/scripteditor/textsearch.h"

#include <gtest/gtest.h>

namespace {

// A std::string lets gtest print a failed comparison as text.
std::string S(const QString& s) { return s.toStdString(); }

// Builds the options inside a table row. A lambda without captures converts to the function
// pointer; a null pointer leaves the defaults.
TSearchOptions With(void (*set)(TSearchOptions&))
{
    TSearchOptions o;
    if (set) set(o);
    return o;
}

// One text serves all rows, so the numbers are places in it: "Vrstva" at 0, "vrstvy" at 7, two
// blanks at 13, "VRSTVA" at 15, a tab at 21, "x" at 22, "čára" at 27, "IF" at 33, and the end at
// 42. Changing the text shifts every expected start after the change.
TEST(TextSearch, MatchesUnderEachOption)
{
    const QString text = QStringLiteral("Vrstva vrstvy  VRSTVA\tx = \"čára\" IF x THEN");
    struct Case {
        const char* name;
        const char* what;
        TSearchOptions options;
        int from;
        int start;  // -1: nothing found
        int length;
    };
    // Some rows are traced easily by hand. Space compression matches from 7 over 6 letters, 2
    // blanks and 6 letters, 14 in all. "x*" matches nothing at 0 to 21 and is moved on each time,
    // until the "x" at 22. Backwards from 20 the "VRSTVA" at 15 ends at 21, past the caret, so the
    // one at 0 is found.
    const Case cases[] = {
        {"case ignored", "vrstva", {}, 0, 0, 6},
        {"from the caret on", "vrstva", {}, 1, 15, 6},
        {"case kept", "VRSTVA", With([](TSearchOptions& o) { o.matchCase = true; }), 0, 15, 6},
        {"whole words skip vrstvy", "vrstv", With([](TSearchOptions& o) { o.wholeWord = true; }), 0, -1, 0},
        {"whole word", "vrstva", With([](TSearchOptions& o) { o.wholeWord = true; }), 1, 15, 6},
        {"blanks literal", "vrstvy VRSTVA", {}, 0, -1, 0},
        {"space compression", "vrstvy VRSTVA", With([](TSearchOptions& o) { o.spaceCompression = true; }), 0,
            7, 14},
        {"marks kept", "cara", {}, 0, -1, 0},
        {"marks ignored", "cara", With([](TSearchOptions& o) { o.ignoreNonSpacing = true; }), 0, 27, 4},
        {"marks ignored in the text to find too", "CÁRA",
            With([](TSearchOptions& o) { o.ignoreNonSpacing = true; }), 0, 27, 4},
        {"regular expression", "I[FN]\\s+x", With([](TSearchOptions& o) { o.regularExpression = true; }), 0,
            33, 4},
        {"a dot is no pattern without it", "I.", {}, 0, -1, 0},
        {"invalid expression finds nothing", "(", With([](TSearchOptions& o) { o.regularExpression = true; }),
            0, -1, 0},
        {"empty match skipped", "x*", With([](TSearchOptions& o) { o.regularExpression = true; }), 0, 22, 1},
        {"backwards from the end", "vrstv", With([](TSearchOptions& o) { o.backwards = true; }), 42, 15, 5},
        {"backwards before the caret", "vrstv", With([](TSearchOptions& o) { o.backwards = true; }), 15, 7,
            5},
        {"backwards a match must end by the caret", "vrstva",
            With([](TSearchOptions& o) { o.backwards = true; }), 20, 0, 6},
        {"from home ignores the caret", "vrstva", With([](TSearchOptions& o) { o.entireScope = true; }), 30,
            0, 6},
        {"backwards from home starts at the end", "vrstva", With([](TSearchOptions& o) {
             o.entireScope = true;
             o.backwards = true;
         }),
            0, 15, 6},
        {"nothing to find", "", {}, 0, -1, 0},
    };
    for (const Case& c : cases) {
        const TSearchMatch m
            = FindText(text, QString::fromUtf8(c.what), c.options, c.from, 0, int(text.size()));
        EXPECT_EQ(m.start, c.start) << c.name;
        // The length says nothing when no match is expected, so it is compared only for a found
        // one.
        if (c.start >= 0) {
            EXPECT_EQ(m.length, c.length) << c.name;
        }
    }
}

// The text has "ab" at 0, 3, 6 and 9, so each scope decides which of the four can be found.
TEST(TextSearch, AScopeBoundsTheMatches)
{
    const QString text = QStringLiteral("ab ab ab ab");
    TSearchOptions o;
    // Within [3, 8): the matches at 3 and 6 only.
    EXPECT_EQ(FindText(text, QStringLiteral("ab"), o, 0, 3, 8).start, 3);
    EXPECT_EQ(FindText(text, QStringLiteral("ab"), o, 4, 3, 8).start, 6);
    // The next "ab" after 7 stands at 9, beyond the scope's end at 8.
    EXPECT_FALSE(FindText(text, QStringLiteral("ab"), o, 7, 3, 8).found());
    // A match crossing the scope's end is outside it.
    EXPECT_FALSE(FindText(text, QStringLiteral("ab"), o, 4, 3, 7).found());
    o.backwards = true;
    // The caret at 11 is pulled back to the scope's end, 8, and the match at 6 ends just there.
    EXPECT_EQ(FindText(text, QStringLiteral("ab"), o, 11, 3, 8).start, 6);
    // With the caret on the scope's start no room is left before it, although "ab" stands at 0
    // outside the scope.
    EXPECT_FALSE(FindText(text, QStringLiteral("ab"), o, 3, 3, 8).found());
    // Whole words at the scope's end are told by the text after it.
    o = {};
    o.wholeWord = true;
    // The "c" lies outside the scope, yet the pattern sees it and so "ab" is no whole word.
    EXPECT_FALSE(FindText(QStringLiteral("abc"), QStringLiteral("ab"), o, 0, 0, 2).found());
    o.backwards = true;
    EXPECT_FALSE(FindText(QStringLiteral("abc"), QStringLiteral("ab"), o, 2, 0, 2).found());
    // A scope outside the text is cut to it.
    o = {};
    // Both the scope and the caret are pulled in: -5 becomes 0 and 100 becomes 11.
    EXPECT_EQ(FindText(text, QStringLiteral("ab"), o, -5, -5, 100).start, 0);
}

// The last letter carries two marks, a diaeresis and a macron, and must lose both.
TEST(TextSearch, NonSpacingMarksLeaveEachLetterInItsPlace)
{
    const QString text = QStringLiteral("Příliš žluťoučký kůň ǖ");
    const QString plain = WithoutNonSpacing(text);
    EXPECT_EQ(S(plain), "Prilis zlutoucky kun u");
    // Equal length is what lets a match in the stripped text be marked in the original.
    EXPECT_EQ(plain.size(), text.size());
}

TEST(TextSearch, OnlyAPatternThatDoesNotCompileHasAnError)
{
    TSearchOptions regex;
    regex.regularExpression = true;
    EXPECT_FALSE(PatternError(QStringLiteral("(alpha"), regex).isEmpty());
    EXPECT_FALSE(PatternError(QStringLiteral("a[b"), regex).isEmpty());
    EXPECT_TRUE(PatternError(QStringLiteral("(alpha)"), regex).isEmpty());
    // The same text searched for as it stands is no pattern.
    EXPECT_TRUE(PatternError(QStringLiteral("(alpha"), TSearchOptions {}).isEmpty());
    // The bracket is the second character of "f(alpha)", hence 1.
    EXPECT_EQ(
        FindText(QStringLiteral("f(alpha)"), QStringLiteral("(alpha"), TSearchOptions {}, 0, 0, 8).start, 1);
}

// The columns after the inputs follow the order of the struct's fields. The third row shows that
// an empty text while replacing still leaves the text to insert and the prompt enabled, but
// neither button; the last shows that a regular expression takes away compression, whole words and
// direction and nothing else.
TEST(TextSearch, TheDialogsRules)
{
    struct Case {
        const char* find;
        bool replacing, regex;
        bool insert, all, prompt, ok, compression, whole, direction;
    };
    const Case cases[] = {
        {"", false, false, false, false, false, false, true, true, true},
        {"x", false, false, false, false, false, true, true, true, true},
        {"", true, false, true, false, true, false, true, true, true},
        {"x", true, false, true, true, true, true, true, true, true},
        {"x", true, true, true, true, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        const TFindDialogStates s = FindDialogStates(QString::fromUtf8(c.find), c.replacing, c.regex);
        // Names the row in a failure, for example "x replace regex".
        const std::string at
            = std::string(c.find) + (c.replacing ? " replace" : " search") + (c.regex ? " regex" : "");
        EXPECT_EQ(s.insertText, c.insert) << at;
        EXPECT_EQ(s.replaceAllButton, c.all) << at;
        EXPECT_EQ(s.promptOnReplace, c.prompt) << at;
        EXPECT_EQ(s.okButton, c.ok) << at;
        EXPECT_EQ(s.spaceCompression, c.compression) << at;
        EXPECT_EQ(s.wholeWords, c.whole) << at;
        EXPECT_EQ(s.direction, c.direction) << at;
    }
    // An entry already in the list moves to the top instead of appearing twice, a new one is added
    // there, and an empty text changes nothing.
    EXPECT_EQ(HistoryWithText({"a", "b", "c"}, QStringLiteral("b")), (QStringList {"b", "a", "c"}));
    EXPECT_EQ(HistoryWithText({"a"}, QStringLiteral("z")), (QStringList {"z", "a"}));
    EXPECT_EQ(HistoryWithText({"a"}, QString()), (QStringList {"a"}));
}

}  // namespace
