/*
 * Cuts a script into tokens, one line at a time, and tells the colours and font style of the
 * current token. SetRange gives the state the line before ended in, SetLine takes the text and
 * already reads the first token, and Next goes on until the kind is Null; the state therefore has
 * to be set before the line. That state, m_range, is what carries block comments, asm blocks and
 * property declarations from line to line, while the other scanning fields start anew with each
 * line. Reserved words are looked up in a table built on first use. A change of an attribute's
 * style is passed to its highlighter, which calls the registered listeners.
 */
#include "gui/scripteditor/oilhighlighter.h"

#include <array>

namespace {

// A letter counts 1 to 26 (either case), any other character 0.
int LetterValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z') return u - u'A' + 1;
    if (u >= u'a' && u <= u'z') return u - u'a' + 1;
    return 0;
}

// Slots 0 to 191. "Resourcestring" and "Stringresource" have the same letters and both sum to 191,
// so a smaller table would silently lose them.
constexpr int kSlots = 192;

// The order and the case of the words do not matter to the lookup. The words IsPropertyWord names
// have to be listed here too, because identifier() asks IsKeyword first.
const char* const kWords[] = {"Absolute", "Abstract", "And", "Array", "As", "Asm", "Assembler", "Automated",
    "Begin", "call", "Cdecl", "Class", "Const", "Constructor", "Create", "CreateElement", "CreateTool",
    "Default", "Destructor", "Dispid", "Dispinterface", "Div", "Do", "DoIt", "Downto", "Dynamic", "Else",
    "End", "Except", "exit", "Export", "Exports", "External", "Far", "File", "Finalization", "Finally", "For",
    "Forward", "Free", "FreeAll", "Function", "Goto", "If", "Implementation", "In", "Index", "Inherited",
    "Initialization", "Inline", "Interface", "Label", "Library", "Message", "Mod", "Near", "Nil", "Nodefault",
    "Not", "Object", "Of", "Or", "Out", "overload", "Override", "Packed", "Private", "Procedure", "Program",
    "Property", "Protected", "Public", "Published", "Readonly", "Record", "Register", "Reintroduce", "Repeat",
    "Resourcestring", "Set", "Shl", "Shr", "Stdcall", "Stored", "String", "Stringresource", "Then",
    "Threadvar", "To", "Try", "Type", "Unit", "Until", "Uses", "Var", "Virtual", "While", "With", "Write",
    "Writeonly", "Xor"};

// The reserved words by the sum of their letters; a sum of kSlots or more
// has no slot.
const std::array<QStringList, kSlots>& KeywordSlots()
{
    // Built once, at the first call. Words may share a slot: "And" (1+14+4) and "Do" (4+15) both
    // land in 19, so each slot holds a list.
    static const std::array<QStringList, kSlots> table = [] {
        std::array<QStringList, kSlots> s;
        for (const char* w : kWords) {
            const QString word = QString::fromLatin1(w);
            int sum = 0;
            for (QChar c : word) sum += LetterValue(c);
            if (sum < kSlots) s[size_t(sum)].append(word);
        }
        return s;
    }();
    return table;
}

// The word reserved only in a property declaration.
bool IsPropertyWord(const QString& w)
{
    return w.compare(QLatin1String("Index"), Qt::CaseInsensitive) == 0
        || w.compare(QLatin1String("Stored"), Qt::CaseInsensitive) == 0
        || w.compare(QLatin1String("Write"), Qt::CaseInsensitive) == 0
        || w.compare(QLatin1String("Automated"), Qt::CaseInsensitive) == 0;
}

bool Is(const QString& w, const char* word)
{
    return w.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

}  // namespace

void TOilAttribute::SetBackground(const QColor& c)
{
    // An equal value returns before the notice, so listeners are called only for a real change.
    if (c == m_background) return;
    m_background = c;
    changed();
}

void TOilAttribute::SetForeground(const QColor& c)
{
    if (c == m_foreground) return;
    m_foreground = c;
    changed();
}

void TOilAttribute::SetBold(bool on)
{
    if (on == m_bold) return;
    m_bold = on;
    changed();
}

void TOilAttribute::SetItalic(bool on)
{
    if (on == m_italic) return;
    m_italic = on;
    changed();
}

void TOilAttribute::changed()
{
    if (m_owner) m_owner->AttributeChanged();
}

TOILHighlighter::TOILHighlighter()
    : m_asm(this, QStringLiteral("assembler")),
      m_comment(this, QStringLiteral("comment")),
      m_identifier(this, QStringLiteral("identifier")),
      m_key(this, QStringLiteral("reserved word")),
      m_number(this, QStringLiteral("number")),
      m_space(this, QStringLiteral("space")),
      m_string(this, QStringLiteral("String")),
      m_symbol(this, QStringLiteral("symbol"))
{
    // These setters call back into AttributeChanged. That works here in the body, where the
    // members are already constructed, and no listener can be registered yet.
    m_comment.SetItalic(true);
    m_key.SetBold(true);
}

// ASCII only: an accented letter ends an identifier and becomes a token of its own of kind
// Unknown.
bool TOILHighlighter::IsIdentChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// The order of the indexes is fixed here and differs from the order of construction: number is 3
// and reserved word 4. An index out of range gives null.
TOilAttribute* TOILHighlighter::Attribute(int index)
{
    switch (index) {
    case 0:
        return &m_asm;
    case 1:
        return &m_comment;
    case 2:
        return &m_identifier;
    case 3:
        return &m_number;
    case 4:
        return &m_key;
    case 5:
        return &m_space;
    case 6:
        return &m_string;
    case 7:
        return &m_symbol;
    default:
        return nullptr;
    }
}

// Returns the id that RemoveChangeListener needs. Ids only count up, so a removed listener's id is
// not given to a later one.
int TOILHighlighter::AddChangeListener(std::function<void()> listener)
{
    m_listeners.emplace_back(m_nextListener, std::move(listener));
    return m_nextListener++;
}

void TOILHighlighter::RemoveChangeListener(int id)
{
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        if (it->first == id) {
            m_listeners.erase(it);
            return;
        }
}

void TOILHighlighter::AttributeChanged()
{
    // Calls go through a copy, so a listener may add or remove listeners meanwhile without
    // upsetting the loop. One removed during the round is still called in it.
    const auto listeners = m_listeners;
    for (const auto& l : listeners) l.second();
}

// The letter sum only picks the slot; the word itself is then compared regardless of case. "End1"
// sums to 23 like "End", since a digit counts 0, but fails on its length.
bool TOILHighlighter::IsKeyword(const QString& word)
{
    int sum = 0;
    for (QChar c : word) sum += LetterValue(c);
    if (sum >= kSlots) return false;
    for (const QString& w : KeywordSlots()[size_t(sum)])
        if (w.size() == word.size() && w.compare(word, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void TOILHighlighter::SetRange(int range)
{
    // A value that is no known state falls back to rsUnknown, so the scanner never starts in a
    // state it cannot handle.
    m_range = range >= rsUnknown && range <= rsProperty ? range : rsUnknown;
}

// Resets what belongs to a single line but leaves m_range alone, so a comment or an asm block goes
// on from the line before unless SetRange was called.
void TOILHighlighter::SetLine(const QString& line)
{
    m_line = line;
    m_run = 0;
    m_tokenPos = 0;
    m_firstChar = true;
    m_parenthesis = 0;
    m_square = 0;
    m_tokenKind = TOilTokenKind::Space;  // not at the end yet
    // The first token is read here, so a caller looks at the token first and calls Next
    // afterwards.
    Next();
}

void TOILHighlighter::toEndOfLine(TOilTokenKind kind)
{
    m_run = int(m_line.size());
    m_tokenKind = kind;
}

void TOILHighlighter::borComment()
{
    // Up to and including the next "*)", else the rest of the line.
    m_tokenKind = TOilTokenKind::Comment;
    // When the comment opens on this line, m_run is already past "(*", so the star of "(*)" does
    // not also serve as the closing one. Without a close the state stays and the next line
    // continues the comment.
    const int close = int(m_line.indexOf(QLatin1String("*)"), m_run));
    if (close < 0) {
        m_run = int(m_line.size());
        return;
    }
    m_run = close + 2;
    // Goes back to the state the comment was opened in when that was an asm block, otherwise to
    // rsUnknown.
    m_range = m_range == rsAsmBor ? rsAsm : rsUnknown;
}

void TOILHighlighter::starComment()
{
    // A line of a star comment: comment up to and including a "*" that is
    // the line's first non-blank character, else the whole line.
    m_tokenKind = TOilTokenKind::Comment;
    int i = m_run;
    while (i < m_line.size() && m_line[i].unicode() <= 32) ++i;
    // For "  * x" the comment is the first three characters, and " x" is scanned as ordinary
    // script again. In a line such as "a * b" the star does not come first, so the whole line is
    // comment and the state stays.
    if (i < m_line.size() && m_line[i] == u'*') {
        m_run = i + 1;
        m_range = m_range == rsAsmStarComment ? rsAsm : rsUnknown;
        return;
    }
    m_run = int(m_line.size());
}

void TOILHighlighter::identifier()
{
    while (m_run < m_line.size() && IsIdentChar(m_line[m_run])) ++m_run;
    const QString word = GetToken();
    m_tokenKind = TOilTokenKind::Identifier;
    if (!IsKeyword(word)) return;
    if (IsPropertyWord(word)) {
        // Outside a property declaration "Index" or "Write" stays a plain identifier; after
        // "Property" it becomes a reserved word.
        if (m_range != rsProperty) return;
        m_tokenKind = TOilTokenKind::Key;
        if (Is(word, "Automated")) m_range = rsUnknown;
        return;
    }
    m_tokenKind = TOilTokenKind::Key;
    if (Is(word, "Property")) {
        m_range = rsProperty;
    } else if (Is(word, "Asm")) {
        m_range = rsAsm;
        // Marks "asm" itself, so that the end of Next does not turn this very word into asm text.
        m_asmStart = true;
    } else if (Is(word, "End") || Is(word, "Function") || Is(word, "Procedure")) {
        // Leaving the state here, before Next checks for asm, is what lets the "end" of an asm
        // block show as a reserved word.
        m_range = rsUnknown;
    } else if (Is(word, "Private") || Is(word, "Protected") || Is(word, "Public") || Is(word, "Published")) {
        // Only blanks before it on the line (a character in the first column
        // does not count).
        bool blanksOnly = true;
        for (int i = m_tokenPos - 1; i > 0; --i) {
            const char16_t u = m_line[i].unicode();
            if (u > 32 && u < 256) {
                blanksOnly = false;
                break;
            }
        }
        // "  public" ends a property declaration, while in "  x public" the word is still coloured
        // as reserved but the state goes on.
        if (blanksOnly) m_range = rsUnknown;
    }
}

// Takes digits, E and single points, so "1.5E3" is one token. A sign is not taken: "1E-3" gives
// "1E", "-" and "3".
void TOILHighlighter::number()
{
    m_tokenKind = TOilTokenKind::Number;
    ++m_run;
    while (m_run < m_line.size()) {
        const QChar c = m_line[m_run];
        if (c.isDigit() && c.unicode() < 128) {
            ++m_run;
        } else if (c == u'E' || c == u'e') {
            ++m_run;
        } else if (c == u'.') {
            // Two points are a range: "1..5" gives "1", ".." and "5".
            if (at(m_run + 1) == u'.') break;
            ++m_run;
        } else {
            break;
        }
    }
}

void TOILHighlighter::string(QChar quote)
{
    m_tokenKind = TOilTokenKind::String;
    // Three quotes at the start are an opening quote and a doubled one. In "'''a'" the position
    // moves to 3, then the quote at 4 closes, giving one token of five characters. Without this
    // step the string would end at the second quote.
    if (quote == u'\'' && at(m_run + 1) == u'\'' && at(m_run + 2) == u'\'') m_run += 2;
    ++m_run;
    // A string left open ends with its line; no state carries it to the next.
    while (m_run < m_line.size()) {
        if (m_line[m_run++] == quote) return;
    }
}

// Reads the token starting at m_run. An open comment is continued before any character is looked
// at; otherwise the first character, sometimes with the one after it, decides.
void TOILHighlighter::Next()
{
    m_asmStart = false;
    m_tokenPos = m_run;
    if (m_run >= m_line.size()) {
        m_tokenKind = TOilTokenKind::Null;
        return;
    }
    if (m_range == rsBor || m_range == rsAsmBor) {
        borComment();
    } else if (m_range == rsStarComment || m_range == rsAsmStarComment) {
        starComment();
    } else {
        const QChar c = m_line[m_run];
        const char16_t u = c.unicode();
        const QChar n = at(m_run + 1);
        auto symbol = [&](int length) {
            m_run += length;
            m_tokenKind = TOilTokenKind::Symbol;
        };
        // A zero character ends the line early: m_run does not move, so further calls give Null
        // again and the rest is not scanned.
        if (u == 0) {
            m_tokenKind = TOilTokenKind::Null;
            return;
        }
        if (u == 10) {
            ++m_run;
            m_tokenKind = TOilTokenKind::Space;
        } else if (u == 13) {
            ++m_run;
            if (at(m_run) == u'\n') ++m_run;
            m_tokenKind = TOilTokenKind::Space;
        } else if (u <= 32) {
            // Control characters count as blanks too, but 0, 10 and 13 end the run because they
            // are handled on their own above.
            while (m_run < m_line.size() && m_line[m_run].unicode() <= 32 && m_line[m_run].unicode() != 0
                && m_line[m_run].unicode() != 10 && m_line[m_run].unicode() != 13)
                ++m_run;
            m_tokenKind = TOilTokenKind::Space;
        } else if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_') {
            identifier();
        } else if (u >= u'0' && u <= u'9') {
            number();
        } else if (u == u'\'' || u == u'"') {
            string(c);
        } else if (u == u'(') {
            if (n == u'*') {
                m_range = m_range == rsAsm ? rsAsmBor : rsBor;
                m_run += 2;
                // Called at once, so the opening "(*" and the comment text form one token.
                borComment();
            } else if (n == u'.') {
                // "(." and ".)" are counted as square brackets, the same as "[" and "]".
                symbol(2);
                ++m_square;
            } else {
                symbol(1);
                ++m_parenthesis;
            }
        } else if (u == u')') {
            symbol(1);
            --m_parenthesis;
        } else if (u == u'.') {
            if (n == u')') {
                symbol(2);
                --m_square;
            } else {
                symbol(n == u'.' ? 2 : 1);
            }
        } else if (u == u'*') {
            // A star opens a comment only as the first non-blank character of a line, and the
            // comment then runs on over the following lines. In "a * b" it is an ordinary symbol.
            if (m_firstChar) {
                m_range = m_range == rsAsm ? rsAsmStarComment : rsStarComment;
                toEndOfLine(TOilTokenKind::Comment);
            } else {
                symbol(1);
            }
        } else if (u == u';') {
            // As the first non-blank character a semicolon makes the rest of the line a comment.
            // No state is set, so the next line is not affected.
            if (m_firstChar)
                toEndOfLine(TOilTokenKind::Comment);
            else
                symbol(1);
        } else if (u == u'/') {
            if (n == u'/')
                toEndOfLine(TOilTokenKind::Comment);
            else
                symbol(1);
        } else if (u == u':') {
            symbol(n == u'=' ? 2 : 1);
        } else if (u == u'<') {
            symbol(n == u'=' || n == u'>' ? 2 : 1);
        } else if (u == u'>') {
            symbol(n == u'=' ? 2 : 1);
        } else if (u == u'@') {
            symbol(n == u'@' ? 2 : 1);
        } else if (u == u'[') {
            symbol(1);
            ++m_square;
        } else if (u == u']') {
            symbol(1);
            --m_square;
        } else if (u == u'{' || u == u'}') {
            // Braces take the kind of reserved words and so share their style.
            ++m_run;
            m_tokenKind = TOilTokenKind::Key;
        } else if (u == u'!' || u == u'%' || u == u'&' || u == u'+' || u == u',' || u == u'-' || u == u'='
            || u == u'?' || u == u'\\' || u == u'^' || u == u'`' || u == u'~') {
            symbol(1);
        } else {
            // Moves on by one character even when it is not recognised, such as "#" or an accented
            // letter; otherwise the caller's loop would stand still.
            ++m_run;
            m_tokenKind = TOilTokenKind::Unknown;
        }
    }
    // Blanks do not use up the first place, so an indented star or semicolon still starts a
    // comment.
    if (m_tokenKind != TOilTokenKind::Space && m_tokenKind != TOilTokenKind::Null) m_firstChar = false;
    // Inside an asm block numbers, strings, symbols and words all become asm text; comments and
    // blanks keep their kind, and so does the opening "asm".
    if (m_range == rsAsm && !m_asmStart && m_tokenKind != TOilTokenKind::Comment
        && m_tokenKind != TOilTokenKind::Space && m_tokenKind != TOilTokenKind::Null)
        m_tokenKind = TOilTokenKind::Asm;
}

const TOilAttribute* TOILHighlighter::tokenAttribute() const
{
    switch (m_tokenKind) {
    case TOilTokenKind::Asm:
        return &m_asm;
    case TOilTokenKind::Comment:
        return &m_comment;
    case TOilTokenKind::Identifier:
        return &m_identifier;
    case TOilTokenKind::Key:
        return &m_key;
    case TOilTokenKind::Number:
        return &m_number;
    case TOilTokenKind::Space:
        return &m_space;
    case TOilTokenKind::String:
        return &m_string;
    case TOilTokenKind::Symbol:
    case TOilTokenKind::Unknown:
        return &m_symbol;
    // At the end of the line there is no attribute, so the callers below answer with an invalid
    // colour and no style.
    case TOilTokenKind::Null:
        return nullptr;
    }
    return nullptr;
}

QColor TOILHighlighter::TokenBackground() const
{
    const TOilAttribute* a = tokenAttribute();
    return a ? a->Background() : QColor();
}

QColor TOILHighlighter::TokenForeground() const
{
    const TOilAttribute* a = tokenAttribute();
    return a ? a->Foreground() : QColor();
}

bool TOILHighlighter::TokenBold() const
{
    // An unknown character has the colours of a symbol but takes bold and italic from the
    // assembler attribute.
    if (m_tokenKind == TOilTokenKind::Unknown) return m_asm.Bold();
    const TOilAttribute* a = tokenAttribute();
    return a && a->Bold();
}

bool TOILHighlighter::TokenItalic() const
{
    if (m_tokenKind == TOilTokenKind::Unknown) return m_asm.Italic();
    const TOilAttribute* a = tokenAttribute();
    return a && a->Italic();
}
