/*
 * Runs short program texts through the lexer and compares the kinds, texts, start places and
 * errors it gives with literal tables. The table-driven tests go through helpers that build a new
 * lexer per text and read it to its end or first error, so a divider changed by one text cannot
 * reach the next. The hold and rewind tests drive one lexer by hand, since there the order of
 * calls is what is checked. Expected lines count from 0 and positions from 1.
 */
#include "script/block/lexer.h"

#include "script/block/errors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Tok {
    KeyType kind;
    QString text;
    int line;
    int pos;
};

std::unique_ptr<TPreCompiler> lexer(const QStringList& lines)
{
    auto p = std::make_unique<TPreCompiler>();
    p->SetSource(lines);
    return p;
}

// Every token up to the end of the text, with where it began.
std::vector<Tok> tokens(const QStringList& lines)
{
    // The lexer stays alive in p for the whole loop, because a divider directive met early in the
    // text changes how later tokens are read.
    auto p = lexer(lines);
    std::vector<Tok> out;
    // The bound ends the test even if the lexer never answers kw_eof. It also caps the result at
    // 1000 tokens, so a longer text would be cut without a message.
    for (int guard = 0; guard < 1000; ++guard) {
        QString res;
        const KeyType k = p->GiveNextWord(res);
        if (k == kw_eof) break;
        // RealLine and RealPos describe the token just returned, so they are read before the next
        // GiveNextWord. The end token is not stored: an empty text gives an empty vector.
        out.push_back({k, res, p->RealLine(), p->RealPos()});
    }
    return out;
}

std::vector<KeyType> kinds(const QStringList& lines)
{
    std::vector<KeyType> out;
    for (const Tok& t : tokens(lines)) out.push_back(t.kind);
    return out;
}

struct Failure {
    int number = -1;
    int line = -1;
    int pos = -1;
    QString message;
};

Failure failure(const QStringList& lines)
{
    Failure f;
    try {
        // The tokens are dropped, as only the exception matters. Anything other than
        // TCompilerError passes through to the test framework.
        tokens(lines);
    } catch (const TCompilerError& e) {
        f.number = e.ErrorNumber();
        f.line = e.Line();
        f.pos = e.Position();
        f.message = e.Message();
    }
    return f;
}

// Each text is a single source line, so a comment left open runs into the end of the text and
// yields no token. An owner divider directly followed by "[" is one token: "\\[1]" gives
// kw_OwnerByNumber, the number and the closing bracket, with no kw_bracket.
TEST(BlockLexer, KindsOfTokens)
{
    struct Case {
        QString text;
        std::vector<KeyType> kinds;
    };
    const std::vector<Case> cases = {
        {"begin Begin BEGIN", {kw_BEGIN, kw_BEGIN, kw_BEGIN}},
        {"begin1 _x x_1 END", {kw_slovo, kw_slovo, kw_slovo, kw_END}},
        {"12 1.5 1e3 2.5E-3 7e+2", {kw_celecislo, kw_cislo, kw_cislo, kw_cislo, kw_cislo}},
        {"-12", {kw_minus, kw_celecislo}},
        {"a:=b:c", {kw_slovo, kw_assign, kw_slovo, kw_dvojtecka, kw_slovo}},
        {"<= >= <> < > =", {kw_mensirovno, kw_vetsirovno, kw_ruzne, kw_mensi, kw_vetsi, kw_rovno}},
        {". , ; + - * / [ ] ( )",
            {kw_tecka, kw_carka, kw_strednik, kw_plus, kw_minus, kw_krat, kw_deleno, kw_bracket, kw_bracket2,
                kw_zavorka, kw_zavorka2}},
        {"'a' \"bc\"", {kw_retezec, kw_retezec}},
        {"\\\\x", {kw_OwnerDivider, kw_slovo}},
        {"\\\\[1]", {kw_OwnerByNumber, kw_celecislo, kw_bracket2}},
        {"\\x", {kw_ElementDivider, kw_slovo}},
        {"a\\b\\\\c", {kw_slovo, kw_ElementDivider, kw_slovo, kw_OwnerDivider, kw_slovo}},
        {"a (* comment *) b // rest", {kw_slovo, kw_slovo}},
        {"a { brace } b (x) 4/2",
            {kw_slovo, kw_slovo, kw_zavorka, kw_slovo, kw_zavorka2, kw_celecislo, kw_deleno, kw_celecislo}},
        {"", {}},
        {"(* never closed", {}},
        {"{ never closed", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(kinds({c.text}), c.kinds) << c.text.toStdString();
}

TEST(BlockLexer, TextsAndPositions)
{
    // A doubled apostrophe is no escape: it closes one literal and opens the
    // next.
    const auto u = tokens({"PROGRAM p;", "  x := 'it''s';", "(* a", " b *) y.\"a b\"\\\\q"});
    // The row for the owner divider shows that its text is only the first character although the
    // token is two wide: it begins at 14 and q follows at 16.
    const std::vector<Tok> want = {
        {kw_PROGRAM, "PROGRAM", 0, 1},
        {kw_slovo, "p", 0, 9},
        {kw_strednik, ";", 0, 10},
        {kw_slovo, "x", 1, 3},
        {kw_assign, ":=", 1, 5},
        {kw_retezec, "'it'", 1, 8},
        {kw_retezec, "'s'", 1, 12},
        {kw_strednik, ";", 1, 15},
        {kw_slovo, "y", 3, 7},
        {kw_tecka, ".", 3, 8},
        {kw_retezec, "\"a b\"", 3, 9},
        {kw_OwnerDivider, "\\", 3, 14},
        {kw_slovo, "q", 3, 16},
    };
    // ASSERT, not EXPECT: the loop below indexes u by the size of want and would read past its end
    // if tokens were missing.
    ASSERT_EQ(u.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(u[i].kind, want[i].kind) << i;
        EXPECT_EQ(u[i].text, want[i].text) << i;
        EXPECT_EQ(u[i].line, want[i].line) << i;
        EXPECT_EQ(u[i].pos, want[i].pos) << i;
    }
}

// The place reported is where reading failed, not always where the token began: "12." fails at 4,
// where a digit is due, while an unclosed string is reported at its opening quote.
TEST(BlockLexer, Errors)
{
    struct Case {
        QStringList text;
        int number;
        int line;
        int pos;
        // The number alone does not tell errors apart: 1 stands both for a missing whole number
        // and for a missing identifier, so the text is compared too.
        QString message;
    };
    const std::vector<Case> cases = {
        {{"x", "\ty"}, 3, 1, 1, "Chyba v syntaxi"},
        {{"a # b"}, 3, 0, 3, "Chyba v syntaxi"},
        {{"a \u010d"}, 3, 0, 3, "Chyba v syntaxi"},
        {{"12."}, 1, 0, 4, "Očekávám celé číslo"},
        {{"1.x"}, 1, 0, 3, "Očekávám celé číslo"},
        {{"3e"}, 1, 0, 3, "Očekávám celé číslo"},
        {{"3e+ 1"}, 1, 0, 4, "Očekávám celé číslo"},
        {{"", "  'open"}, 16, 1, 3, "Neuzavřený řetězec"},
        {{"\"x'"}, 16, 0, 1, "Neuzavřený řetězec"},
        {{"{$OWNERDIVIDER \\}"}, 19, 0, 16, "Kolize mezi NameDivider a OwnerDivider"},
        {{"{$ELEMENTDIVIDER \\\\}"}, 19, 0, 20, "Kolize mezi NameDivider a OwnerDivider"},
        {{"{$OWNERDIVIDER #a}"}, 20, 0, 15, "Tento znak není povolen: a"},
        {{"{$OWNERDIVIDER a}"}, 20, 0, 16, "Tento znak není povolen: a"},
        {{"{$DEFINE x}"}, 1, 0, 3, "Očekávám identifikátor"},
        {{"{$OWNERDIVIDER"}, 1, 0, 15, "Očekávám identifikátor"},
        {{"{$OWNERDIVIDER   "}, 1, 0, 18, "Očekávám identifikátor"},
        // A divider character that begins no divider.
        {{"{$OWNERDIVIDER ##} a #b"}, 3, 0, 22, "Chyba v syntaxi"},
    };
    for (const Case& c : cases) {
        const Failure f = failure(c.text);
        EXPECT_EQ(f.number, c.number) << c.text.join('|').toStdString();
        EXPECT_EQ(f.line, c.line) << c.text.join('|').toStdString();
        EXPECT_EQ(f.pos, c.pos) << c.text.join('|').toStdString();
        EXPECT_EQ(f.message, c.message) << c.text.join('|').toStdString();
    }
}

TEST(BlockLexer, DividerDirectivesChangeTheDividersFromTheirPlaceOn)
{
    // Before the directive "\\" is the owner divider; after it "##" is, and
    // "\\" reads as two element dividers.
    EXPECT_EQ(kinds({"a\\\\b {$OWNERDIVIDER ##} a##b a\\\\b a##[1]"}),
        (std::vector<KeyType> {kw_slovo, kw_OwnerDivider, kw_slovo, kw_slovo, kw_OwnerDivider, kw_slovo,
            kw_slovo, kw_ElementDivider, kw_ElementDivider, kw_slovo, kw_slovo, kw_OwnerByNumber,
            kw_celecislo, kw_bracket2}));
    // A directive may open a longer comment that spans lines.
    EXPECT_EQ(kinds({"{$elementdivider ~ and some", "more text} a~b", "a\\\\b"}),
        (std::vector<KeyType> {kw_slovo, kw_ElementDivider, kw_slovo, kw_slovo, kw_OwnerDivider, kw_slovo}));
    // Of two dividers that both match, the longer wins; when the element
    // divider is the longer one it wins over the owner divider.
    EXPECT_EQ(kinds({"{$OWNERDIVIDER #}{$ELEMENTDIVIDER ##} a##b a#b"}),
        (std::vector<KeyType> {kw_slovo, kw_ElementDivider, kw_slovo, kw_slovo, kw_OwnerDivider, kw_slovo}));
}

TEST(BlockLexer, HoldHandsTheLastTokenBackOnce)
{
    auto p = lexer({"a b"});
    QString res;
    EXPECT_EQ(p->GiveNextWord(res), kw_slovo);
    EXPECT_EQ(res, "a");
    p->Hold();
    // Overwriting res proves that the held token's text is written again, not merely left in place
    // by the caller.
    res = "junk";
    EXPECT_EQ(p->GiveNextWord(res), kw_slovo);
    EXPECT_EQ(res, "a");
    EXPECT_EQ(p->GiveNextWord(res), kw_slovo);
    EXPECT_EQ(res, "b");
    // At the end the lexer answers the end again and again; the text is kept.
    EXPECT_EQ(p->GiveNextWord(res), kw_eof);
    EXPECT_EQ(res, "b");
    EXPECT_EQ(p->GiveNextWord(res), kw_eof);
    // The end can be held like any other token, and handing it back gives kw_eof again.
    p->Hold();
    EXPECT_EQ(p->GiveNextWord(res), kw_eof);
}

TEST(BlockLexer, StopLetterAndRewind)
{
    auto p = lexer({"f(x) g (y)", "z"});
    QString res;
    p->GiveNextWord(res);
    EXPECT_EQ(p->StopLetter(), QChar(u'('));
    // The start of "f" is saved now, since each later token replaces RealLine and RealPos.
    const int line = p->RealLine();
    const int pos = p->RealPos();
    p->GiveNextWord(res);
    p->GiveNextWord(res);
    p->GiveNextWord(res);
    p->GiveNextWord(res);
    EXPECT_EQ(res, "g");
    EXPECT_EQ(p->StopLetter(), QChar(u' '));
    p->GiveNextWord(res);
    p->GiveNextWord(res);
    p->GiveNextWord(res);
    EXPECT_EQ(p->StopLetter(), QChar(0));
    p->GiveNextWord(res);
    EXPECT_EQ(res, "z");
    // Back to the first token's start.
    p->SetLine(line);
    p->SetPos(pos);
    EXPECT_EQ(p->GiveNextWord(res), kw_slovo);
    EXPECT_EQ(res, "f");
}

}  // namespace
