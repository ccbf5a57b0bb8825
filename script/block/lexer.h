#pragma once
// The lexer of the block-structured dialect: turns a program's lines into
// tokens, remembers where each token began, can hand the last token back
// once and knows the two path dividers of the dialect (the element divider,
// "\" by default, and the owner divider, "\\" by default).
//
// Tokens, blanks and comments:
//
//   token    := word | number | string | punctuation | divider
//   word     := ("A".."Z" | "a".."z" | "_") { letter | digit | "_" }
//               -- a keyword when its upper-cased text is one
//   number   := digits [ "." digits ] [ ("e" | "E") [ "+" | "-" ] digits ]
//               -- whole (kw_celecislo) without fraction and exponent,
//                  kw_cislo otherwise; a sign is never part of a number
//   string   := '"' { char } '"' | "'" { char } "'"
//               -- closed on its own line; no escape and no doubling
//   blank    := " "   -- only the space: a tab is a syntax error
//   comment  := "(*" ... "*)" | "//" rest of line | "{" ... "}"
//               -- "(*" and "{" comments may span lines and end silently
//                  at the end of the text
//   directive:= "{$ELEMENTDIVIDER" " "* divider ... "}"
//             | "{$OWNERDIVIDER" " "* divider ... "}"
//   divider  := one or more of ! # $ % & ? @ \ ^ | ~
//
// The lexer is a tool only so that it can report progress while a long
// text is compiled: the compiler starts the progress, and the lexer then
// reports the line it reads. Lines count from 0, positions from 1.
#include "core/tools/tool.h"

#include <QStringList>

#include <bitset>

enum KeyType : int {
    kw_PROGRAM = 0,
    kw_FUNCTION,
    kw_PROCEDURE,
    kw_BEGIN,
    kw_IF,
    kw_CASE,
    kw_WHILE,
    kw_REPEAT,
    kw_FOR,
    kw_TRY,
    kw_END,
    kw_THEN,
    kw_ELSE,
    kw_OF,
    kw_DO,
    kw_TO,
    kw_DOWNTO,
    kw_UNTIL,
    kw_OR,
    kw_VAR,
    kw_AND,
    kw_NOT,
    kw_MOD,
    kw_DIV,
    kw_NIL,
    kw_INTEGER,
    kw_FLOAT,
    kw_CHAR,
    kw_BOOLEAN,
    kw_TRUE,
    kw_FALSE,
    kw_STRING,
    kw_tecka,  // 32 "."
    kw_carka,
    kw_strednik,
    kw_rovno,
    kw_plus,
    kw_minus,
    kw_krat,
    kw_deleno,
    kw_bracket,
    kw_bracket2,
    kw_zavorka,
    kw_zavorka2,
    kw_dvojtecka,
    kw_mensi,
    kw_vetsi,
    kw_uvozovka,  // never returned: a double quote opens a string
    kw_apostrof,  // never returned: an apostrophe opens a string
    kw_mensirovno,
    kw_vetsirovno,
    kw_ruzne,
    kw_assign,
    kw_ElementDivider,
    kw_OwnerDivider,
    kw_ElementByNumber,  // never returned
    kw_OwnerByNumber,
    kw_mezera,  // 57: blank, never returned
    kw_slovo,
    kw_cislo,
    kw_celecislo,
    kw_retezec,
    kw_eof,
};

// The texts of kinds 0 to 56, indexed by the kind.
extern const char* const KeyTexts[57];

// True for the characters allowed in a divider.
bool IsDividerChar(QChar c);

class TPreCompiler : public TTool {
    KAVRA_CLASS(TPreCompiler, TTool)
public:
    TPreCompiler();
    static void DescribeClass(TClassBuilder<TPreCompiler>& b);

    // The program's lines, copied; reading starts at line 0, position 1.
    virtual void SetSource(const QStringList& lines);
    virtual const QStringList& GetSource() const { return FSource; }
    // Back to the start of the source with the default dividers.
    void Restart();
    virtual void SetOwnerDivider(const QString& v);
    virtual void SetElementDivider(const QString& v);
    QString OwnerDivider() const { return FOwnerDivider; }
    QString ElementDivider() const { return FElementDivider; }

    // Moves to line n; the position is left as it is (the compilers set
    // Line and Pos together to return to a saved token start).
    virtual void SetLine(int n);
    int GetLine() const { return FLine; }
    int GetPos() const { return FPos; }
    void SetPos(int p) { FPos = p; }
    int RealLine() const { return RLine; }
    int RealPos() const { return RPos; }
    int LineCount() const { return FLines; }

    virtual void NextLine();
    // The next GiveNextWord returns the last token again.
    virtual void Hold() { FHold = true; }
    virtual void CancelHold() { FHold = false; }

    // The next token; res receives its text (for dividers only their first
    // character). Raises TCompilerError on a malformed token.
    KeyType GiveNextWord(QString& res);
    // The character right behind the last token, #0 past the end of the line.
    QChar StopLetter() const;

private:
    // Skips blanks and comments; true when the end of the text is reached.
    bool skipBlanks();
    void braceComment();
    void reportLine();
    QChar at(int pos) const { return pos >= 1 && pos <= FLen ? FStr.at(pos - 1) : QChar(0); }
    bool standsAt(int pos, const QString& text) const;
    [[noreturn]] void fail(int number, int pos, const QString& detail = QString()) const;
    void setStart(QChar c, bool on);
    bool inStarts(QChar c) const { return c.unicode() < 256 && FStarts.test(c.unicode()); }

    bool FHold = false;
    QString FStr;
    int FLen = 0;
    QString oldres;
    KeyType oldkey = kw_eof;
    int RLine = 0;
    int RPos = 1;
    int FLine = 0;
    int FPos = 1;
    int FLines = 0;
    std::bitset<256> FStarts;
    QString FElementDivider;
    QString FOwnerDivider;
    QStringList FSource;
    int m_reportedLine = -1;
    int m_tokensSinceReport = 0;
};
