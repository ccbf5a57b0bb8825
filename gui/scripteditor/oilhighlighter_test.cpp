/*
 * Feeds script lines to the scanner and checks its tokens, carried states, attributes and reserved
 * words. Most checks go through Scan, which walks each line to its end and writes the tokens as
 * one string, so an expected result can be read beside its input. The scanner object holds the
 * state between lines, so lines passed together influence each other, while a new scanner starts
 * in the normal state. The later tests drive the scanner directly where token lengths, colours or
 * listeners matter.
 */
#include "gui/scripteditor/oilhighlighter.h"

#include <gtest/gtest.h>

namespace {

// Scan never writes '0', since its loop stops at the end of the line, nor '_', since it skips
// spaces; the line break test does use '_'.
char KindLetter(TOilTokenKind k)
{
    switch (k) {
    case TOilTokenKind::Asm:
        return 'A';
    case TOilTokenKind::Comment:
        return 'C';
    case TOilTokenKind::Identifier:
        return 'I';
    case TOilTokenKind::Key:
        return 'K';
    case TOilTokenKind::Null:
        return '0';
    case TOilTokenKind::Number:
        return 'N';
    case TOilTokenKind::Space:
        return '_';
    case TOilTokenKind::String:
        return 'S';
    case TOilTokenKind::Symbol:
        return 'Y';
    case TOilTokenKind::Unknown:
        return 'U';
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new kind lacks a letter.
    return '?';
}

// The tokens of the lines as "kind[text]" joined by blanks, one line after
// another separated by " | ", each line starting in the state the one
// before left; spaces are left out.
std::string Scan(const QStringList& lines, TOILHighlighter& h)
{
    std::string out;
    for (int i = 0; i < lines.size(); ++i) {
        // No blank follows the bar because each token brings its own in front: "x" and "y" give "
        // I[x] | I[y]".
        if (i) out += " |";
        // SetLine already stands on the first token, so the loop reads before it calls Next;
        // calling Next first would lose that token.
        h.SetLine(lines[i]);
        while (!h.EOL()) {
            if (h.GetTokenKind() != TOilTokenKind::Space) {
                out += ' ';
                out += KindLetter(h.GetTokenKind());
                out += '[' + h.GetToken().toStdString() + ']';
            }
            h.Next();
        }
    }
    return out;
}

std::string Scan(const QStringList& lines)
{
    TOILHighlighter h;
    return Scan(lines, h);
}

// The expected tokens must start with a blank, as Scan's output does; the name only labels a
// failure.
struct Case {
    const char* name;
    QStringList lines;
    const char* tokens;
};

TEST(OilHighlighter, TokensOfLines)
{
    // Several cases depend on the state carried from line to line. After "property Stored" the
    // declaration is still open, and "public" behind blanks closes it, so the next Stored is an
    // identifier. In "property x; public Stored" it stays open and Stored is reserved. One
    // character before "public" still lets it close the declaration, two do not, which the last
    // two cases pin down. A closing star takes the blanks before it into the comment token, "[
    // *]", whereas blanks before an opening star are a separate space token.
    const Case cases[] = {
        {"star comment after blanks, star symbol inside a line",
            {"   * a comment", "x", "  * closes", "a * b"},
            " C[* a comment] | C[x] | C[  *] I[closes] | I[a] Y[*] I[b]"},
        {"semicolon comment first, symbol between assignments", {"  ; note", "A = 1; B = 2"},
            " C[; note] | I[A] Y[=] N[1] Y[;] I[B] Y[=] N[2]"},
        {"bracket comment over four lines, text after it scanned",
            {"a (* one", "two", "three", "end *) b := 'x'"},
            " I[a] C[(* one] | C[two] | C[three] | C[end *)] I[b] Y[:=] S['x']"},
        {"FreeAll in any case, with a digit an identifier", {"FreeAll freeall FREEALL FreeAll1"},
            " K[FreeAll] K[freeall] K[FREEALL] I[FreeAll1]"},
        {"identifier between braces", {"{Name}"}, " K[{] I[Name] K[}]"},
        {"numbers joined by two dots", {"1..20 1.5E3"}, " N[1] Y[..] N[20] N[1.5E3]"},
        {"euro sign, number sign, dollar, bar unrecognised", {"\u20ac#$|"}, " U[\u20ac] U[#] U[$] U[|]"},
        {"property index both reserved", {"property index"}, " K[property] K[index]"},
        {"Index outside a property an identifier", {"Index Stored Write Automated"},
            " I[Index] I[Stored] I[Write] I[Automated]"},
        {"Automated ends a property declaration", {"property Automated Index"},
            " K[property] K[Automated] I[Index]"},
        {"two-character symbols", {"a<=b<>c>=d:=e@@f(.g.)h"},
            " I[a] Y[<=] I[b] Y[<>] I[c] Y[>=] I[d] Y[:=] I[e] Y[@@] I[f] Y[(.] I[g] Y[.)] I[h]"},
        {"strings: double quotes, unterminated, triple quote", {"\"a;b\" 'open", "'''x'"},
            " S[\"a;b\"] S['open] | S['''x']"},
        {"slash comment anywhere, single slash a symbol", {"a / b // rest"}, " I[a] Y[/] I[b] C[// rest]"},
        {"asm block: tokens are assembler until End", {"asm mov ax, 1 // c", "end x"},
            " K[asm] A[mov] A[ax] A[,] A[1] C[// c] | K[end] I[x]"},
        {"public after blanks ends a property declaration, after text it does not",
            {"property Stored", "  public Stored", "property x; public Stored", "x public Stored"},
            " K[property] K[Stored] | K[public] I[Stored] | K[property] I[x] Y[;] K[public] K[Stored] |"
            " I[x] K[public] I[Stored]"},
        {"two characters before public count", {"property", "xy public Write"},
            " K[property] | I[xy] K[public] K[Write]"},
    };
    // Each case gets its own scanner, so an open comment or declaration cannot leak into the next
    // one.
    for (const Case& c : cases) EXPECT_EQ(Scan(c.lines), c.tokens) << c.name;
}

TEST(OilHighlighter, RangeCarriesAcrossLinesThroughTheEditor)
{
    TOILHighlighter h;
    h.SetLine(QStringLiteral("x (* open"));
    while (!h.EOL()) h.Next();
    // The state is read only after the whole line has been walked, because tokens change it on the
    // way.
    const int range = h.GetRange();
    EXPECT_EQ(range, rsBor);
    // Another scanner told the state (the editor keeps it per line).
    TOILHighlighter other;
    // The state has to be set before the line, since SetLine scans the first token with it.
    other.SetRange(range);
    EXPECT_EQ(Scan({"still *) y"}, other), " C[still *)] I[y]");
    EXPECT_EQ(other.GetRange(), rsUnknown);
    // A comment opened inside an assembler block must return there: after "*)" the word mov is an
    // assembler token again, not an identifier.
    other.SetRange(rsAsm);
    EXPECT_EQ(Scan({"(* c", "*) mov"}, other), " C[(* c] | C[*)] A[mov]");
    EXPECT_EQ(other.GetRange(), rsAsm);
    other.ReSetRange();
    EXPECT_EQ(other.GetRange(), rsUnknown);
}

TEST(OilHighlighter, AttributesAndTheirColours)
{
    TOILHighlighter h;
    EXPECT_EQ(h.AttrCount(), 8);
    QStringList names;
    for (int i = 0; i < h.AttrCount(); ++i) names << h.Attribute(i)->Name();
    EXPECT_EQ(names.join(u','), "assembler,comment,identifier,number,reserved word,space,String,symbol");
    // The last valid index is 7; one past it answers null.
    EXPECT_EQ(h.Attribute(8), nullptr);
    EXPECT_TRUE(h.CommentAttributes().Italic());
    EXPECT_TRUE(h.KeyAttributes().Bold());
    EXPECT_EQ(TOILHighlighter::LanguageName(), "KAVRA");

    int repaints = 0;
    const int id = h.AddChangeListener([&] { ++repaints; });
    h.SymbolAttributes().SetForeground(Qt::darkBlue);
    h.AsmAttributes().SetBold(true);
    // One call for each of the two changes.
    EXPECT_EQ(repaints, 2);
    // An unrecognised token: the symbol's colours, the assembler's style.
    h.SetLine(QStringLiteral("#"));
    EXPECT_EQ(h.GetTokenKind(), TOilTokenKind::Unknown);
    EXPECT_EQ(h.TokenForeground(), QColor(Qt::darkBlue));
    EXPECT_TRUE(h.TokenBold());
    h.Next();
    EXPECT_TRUE(h.EOL());
    EXPECT_FALSE(h.TokenForeground().isValid());
    h.RemoveChangeListener(id);
    h.KeyAttributes().SetItalic(true);
    EXPECT_EQ(repaints, 2);
}

TEST(OilHighlighter, KeywordTableFindsEveryWordAndNoNeighbour)
{
    // Both lists probe exact matching: Xor is reserved but Xo is not, so accepting a mere prefix
    // would fail here, as would ignoring letter order in Bgein.
    for (const char* w : {"Absolute", "Resourcestring", "Stringresource", "Implementation", "Initialization",
             "CreateElement", "Dispinterface", "Xor", "call", "exit", "overload", "DoIt"})
        EXPECT_TRUE(TOILHighlighter::IsKeyword(QString::fromLatin1(w))) << w;
    for (const char* w : {"Begins", "Xo", "Ifx", "Programs", "Bgein", "Nill", ""})
        EXPECT_FALSE(TOILHighlighter::IsKeyword(QString::fromLatin1(w))) << w;
}

TEST(OilHighlighter, LineBreakCharactersAreSpaces)
{
    TOILHighlighter h;
    h.SetLine(QStringLiteral("a\r\nb\nc"));
    QStringList kinds;
    while (!h.EOL()) {
        kinds << QString(QChar::fromLatin1(KindLetter(h.GetTokenKind())))
                + QString::number(h.GetTokenLength());
        h.Next();
    }
    // A line break does not end the scan. "\r\n" is one space token of length 2 and the lone "\n"
    // one of length 1; the five lengths add up to the 6 characters given.
    EXPECT_EQ(kinds.join(u' '), "I1 _2 I1 _1 I1");
}

}  // namespace
