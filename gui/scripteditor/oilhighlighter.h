#pragma once
// The scanner that colours engine scripts in the script editor. The editor
// hands it one line at a time with the state the previous line left
// (GetRange / SetRange) and walks the line's tokens with Next until EOL;
// each token has a kind, a position, a length and the attribute whose
// colours and font style paint it. The words of both script dialects and
// the usual declaration words are reserved words; comments are "//" and
// ";" lines, "(* ... *)" across lines and star comments, which a "*" as
// the first non-blank character of a line opens and closes.
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

enum class TOilTokenKind { Asm, Comment, Identifier, Key, Null, Number, Space, String, Symbol, Unknown };

// The scanner states kept per line.
enum TOilRange : int {
    rsUnknown = 0,         // normal
    rsBor = 1,             // inside "(* ... *)"
    rsAsmBor = 2,          // the same, opened inside an assembler block
    rsAsm = 3,             // assembler block
    rsStarComment = 4,     // inside a star comment
    rsAsmStarComment = 5,  // the same, opened inside an assembler block
    rsProperty = 6,        // property declaration
};

class TOILHighlighter;

// The colours and the font style of one kind of token.
class TOilAttribute {
public:
    TOilAttribute(TOILHighlighter* owner, const QString& name) : m_owner(owner), m_name(name) { }
    QString Name() const { return m_name; }
    QColor Background() const { return m_background; }
    QColor Foreground() const { return m_foreground; }
    bool Bold() const { return m_bold; }
    bool Italic() const { return m_italic; }
    void SetBackground(const QColor& c);
    void SetForeground(const QColor& c);
    void SetBold(bool on);
    void SetItalic(bool on);

private:
    void changed();
    TOILHighlighter* m_owner;
    QString m_name;
    QColor m_background;  // invalid: the editor's own
    QColor m_foreground;
    bool m_bold = false;
    bool m_italic = false;
};

class TOILHighlighter {
public:
    TOILHighlighter();
    TOILHighlighter(const TOILHighlighter&) = delete;
    TOILHighlighter& operator=(const TOILHighlighter&) = delete;

    static QString LanguageName() { return QStringLiteral("KAVRA"); }
    static QString DefaultFilter() { return QStringLiteral("KAVRA script files (*.oil)|*.oil"); }
    static bool IsIdentChar(QChar c);

    // The attributes by index 0 to 7: assembler, comment, identifier,
    // number, reserved word, space, String, symbol.
    int AttrCount() const { return 8; }
    TOilAttribute* Attribute(int index);
    TOilAttribute& AsmAttributes() { return m_asm; }
    TOilAttribute& CommentAttributes() { return m_comment; }
    TOilAttribute& IdentifierAttributes() { return m_identifier; }
    TOilAttribute& KeyAttributes() { return m_key; }
    TOilAttribute& NumberAttributes() { return m_number; }
    TOilAttribute& SpaceAttributes() { return m_space; }
    TOilAttribute& StringAttributes() { return m_string; }
    TOilAttribute& SymbolAttributes() { return m_symbol; }

    // Called after any attribute changed (each editor using the highlighter
    // repaints). Answers an id for RemoveChangeListener.
    int AddChangeListener(std::function<void()> listener);
    void RemoveChangeListener(int id);
    void AttributeChanged();

    // ---- scanning ----
    int GetRange() const { return m_range; }
    void SetRange(int range);
    void ReSetRange() { m_range = rsUnknown; }
    // A new line: the scanner stands on its first token.
    void SetLine(const QString& line);
    void Next();
    bool EOL() const { return m_tokenKind == TOilTokenKind::Null; }
    QString GetToken() const { return m_line.mid(m_tokenPos, m_run - m_tokenPos); }
    TOilTokenKind GetTokenKind() const { return m_tokenKind; }
    int GetTokenPos() const { return m_tokenPos; }
    int GetTokenLength() const { return m_run - m_tokenPos; }
    // The colours of the current token: unrecognised tokens take those of
    // the symbol attribute with the font style of the assembler attribute;
    // the end of the line has none (all invalid, plain style).
    QColor TokenBackground() const;
    QColor TokenForeground() const;
    bool TokenBold() const;
    bool TokenItalic() const;

    // The open parentheses and square brackets of the line so far.
    int ParenthesisCount() const { return m_parenthesis; }
    int SquareCount() const { return m_square; }

    // Whether the word (any case) is one of the reserved words.
    static bool IsKeyword(const QString& word);

private:
    const TOilAttribute* tokenAttribute() const;
    QChar at(int i) const { return i < m_line.size() ? m_line[i] : QChar(); }
    void identifier();
    void number();
    void string(QChar quote);
    void borComment();
    void starComment();
    void toEndOfLine(TOilTokenKind kind);

    TOilAttribute m_asm, m_comment, m_identifier, m_key, m_number, m_space, m_string, m_symbol;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;
    int m_nextListener = 1;

    QString m_line;
    int m_run = 0;
    int m_tokenPos = 0;
    TOilTokenKind m_tokenKind = TOilTokenKind::Null;
    int m_range = rsUnknown;
    bool m_firstChar = true;
    bool m_asmStart = false;
    int m_parenthesis = 0;
    int m_square = 0;
};
