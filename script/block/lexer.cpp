/*
 * Cuts the lines of a program into tokens. GiveNextWord skips blanks and comments, notes the
 * token's start in RLine and RPos, reads a string, number, word, divider or punctuation mark, and
 * returns its kind with the text in res. Lines count from 0 and positions from 1; FStr and FLen
 * describe the current line, and the source is over once FLine reaches FLines. A brace comment can
 * change the two dividers while reading, and FStarts, the set of characters that may begin a mark,
 * must follow them. Errors are thrown through fail with the current line.
 */
#include "script/block/lexer.h"

#include "script/block/errors.h"

KAVRA_IMPLEMENT(TPreCompiler, "block")

const char* const KeyTexts[57] = {
    "PROGRAM",
    "FUNCTION",
    "PROCEDURE",
    "BEGIN",
    "IF",
    "CASE",
    "WHILE",
    "REPEAT",
    "FOR",
    "TRY",
    "END",
    "THEN",
    "ELSE",
    "OF",
    "DO",
    "TO",
    "DOWNTO",
    "UNTIL",
    "OR",
    "VAR",
    "AND",
    "NOT",
    "MOD",
    "DIV",
    "NIL",
    "INTEGER",
    "FLOAT",
    "CHAR",
    "BOOLEAN",
    "TRUE",
    "FALSE",
    "STRING",
    ".",
    ",",
    ";",
    "=",
    "+",
    "-",
    "*",
    "/",
    "[",
    "]",
    "(",
    ")",
    ":",
    "<",
    ">",
    "\"",
    "'",
    "<=",
    ">=",
    "<>",
    ":=",
    "\\",
    "\\\\",
    "[",
    "[",
};

namespace {

bool isWordStart(QChar c)
{
    // Only ASCII letters and the underscore begin a word; accented letters are accepted only
    // inside strings and comments.
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

bool isWordChar(QChar c) { return isWordStart(c) || isDigit(c); }

// Progress is reported when the reading moves to another line, and at the
// latest after this many tokens of one line.
constexpr int TokensPerReport = 256;

}  // namespace

bool IsDividerChar(QChar c)
{
    // None of these characters is a letter, digit, blank or mark of the language, so a divider
    // cannot take the place of another token.
    switch (c.unicode()) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '?':
    case '@':
    case '\\':
    case '^':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

TPreCompiler::TPreCompiler() { Restart(); }

void TPreCompiler::DescribeClass(TClassBuilder<TPreCompiler>& b)
{
    b.prop("Line", &TPreCompiler::GetLine, &TPreCompiler::SetLine);
    b.prop("Pos", &TPreCompiler::GetPos, &TPreCompiler::SetPos);
    b.readOnly("RealLine", &TPreCompiler::RealLine);
    b.readOnly("RealPos", &TPreCompiler::RealPos);
}

void TPreCompiler::fail(int number, int pos, const QString& detail) const
{
    throw TCompilerError(number, FLine, pos, detail);
}

void TPreCompiler::setStart(QChar c, bool on)
{
    // The set covers character codes below 256; anything above is ignored.
    if (c.unicode() < 256) FStarts.set(c.unicode(), on);
}

bool TPreCompiler::standsAt(int pos, const QString& text) const
{
    // Positions count from 1, so a text of 2 at position 4 needs 4 - 1 + 2 = 5 characters in the
    // line.
    if (text.isEmpty() || pos < 1 || pos - 1 + text.size() > FLen) return false;
    return QStringView(FStr).mid(pos - 1, text.size()) == text;
}

// Starts at the first line but keeps the dividers and a held token; Restart resets those as well.
void TPreCompiler::SetSource(const QStringList& lines)
{
    FSource = lines;
    FLine = 0;
    FPos = 1;
    FLines = int(FSource.size());
    FStr.clear();
    FLen = 0;
    if (FLines > 0) {
        FStr = FSource.at(0);
        FLen = int(FStr.size());
    }
    // No token has line -1, so the first token is sure to be reported.
    m_reportedLine = -1;
}

void TPreCompiler::Restart()
{
    FStarts.reset();
    // Only the first character of each mark is entered.
    for (int k = kw_tecka; k <= kw_apostrof; ++k) FStarts.set(uchar(KeyTexts[k][0]));
    FElementDivider = QStringLiteral("\\");
    setStart(FElementDivider.at(0), true);
    FOwnerDivider = QStringLiteral("\\\\");
    setStart(FOwnerDivider.at(0), true);
    FHold = false;
    oldres.clear();
    oldkey = kw_eof;
    RLine = 0;
    RPos = 1;
    // Passes a copy because SetSource assigns to FSource, the very list being handed over.
    SetSource(QStringList(FSource));
}

void TPreCompiler::SetLine(int n)
{
    // A number outside the source is stored, but the text of the former line stays loaded. FPos is
    // not changed either.
    FLine = n;
    if (n >= 0 && n < FLines) {
        FStr = FSource.at(n);
        FLen = int(FStr.size());
    }
}

void TPreCompiler::NextLine()
{
    FPos = 1;
    ++FLine;
    // Past the last line FStr keeps its old text, so callers must compare FLine with FLines before
    // reading on.
    if (FLine < FLines) {
        FStr = FSource.at(FLine);
        FLen = int(FStr.size());
    }
}

QChar TPreCompiler::StopLetter() const { return at(FPos); }

// divider setter: v := one or more divider characters, other than the
// element divider.
void TPreCompiler::SetOwnerDivider(const QString& v)
{
    if (v == FElementDivider) fail(CompErr::DividerCollision, FPos - int(v.size()));
    if (v.isEmpty()) fail(CompErr::Expected, FPos, Expect::Identifier);
    for (QChar c : v)
        if (!IsDividerChar(c)) fail(CompErr::CharNotAllowed, FPos - int(v.size()) - 1, QString(c));
    // The old first character is taken out before both dividers are entered again, because they
    // may share it. With the defaults, changing the owner divider to # removes the backslash, and
    // the last line puts it back for the element divider.
    setStart(FOwnerDivider.at(0), false);
    FOwnerDivider = v;
    setStart(FOwnerDivider.at(0), true);
    setStart(FElementDivider.at(0), true);
}

// divider setter: v := one or more divider characters, other than the
// owner divider.
void TPreCompiler::SetElementDivider(const QString& v)
{
    if (v == FOwnerDivider) fail(CompErr::DividerCollision, FPos);
    if (v.isEmpty()) fail(CompErr::Expected, FPos, Expect::Identifier);
    for (QChar c : v)
        if (!IsDividerChar(c)) fail(CompErr::CharNotAllowed, FPos - int(v.size()) - 1, QString(c));
    // Same order as in SetOwnerDivider, and for the same reason: the shared first character must
    // survive for the other divider.
    setStart(FElementDivider.at(0), false);
    FElementDivider = v;
    setStart(FElementDivider.at(0), true);
    setStart(FOwnerDivider.at(0), true);
}

// brace := "{" [ "$" ("ELEMENTDIVIDER" | "OWNERDIVIDER") " "* divider ] ... "}"
void TPreCompiler::braceComment()
{
    if (FPos < FLen && at(FPos + 1) == u'$') {
        // The name must follow the dollar sign directly; with the brace at position 1 it begins at
        // 3.
        const int name = FPos + 2;
        static const QString elementWord = QStringLiteral("ELEMENTDIVIDER");
        static const QString ownerWord = QStringLiteral("OWNERDIVIDER");
        bool element = false;
        bool owner = false;
        if (name - 1 + elementWord.size() <= FLen)
            element = QStringView(FStr)
                          .mid(name - 1, elementWord.size())
                          .compare(elementWord, Qt::CaseInsensitive)
                == 0;
        if (!element && name - 1 + ownerWord.size() <= FLen)
            owner = QStringView(FStr).mid(name - 1, ownerWord.size()).compare(ownerWord, Qt::CaseInsensitive)
                == 0;
        // An unknown word after the dollar sign is an error and not an ordinary comment.
        if (!element && !owner) fail(CompErr::Expected, name, Expect::Identifier);
        FPos = name + int(element ? elementWord.size() : ownerWord.size());
        if (FPos > FLen) fail(CompErr::Expected, FPos, Expect::Identifier);
        while (FPos <= FLen && at(FPos) == u' ') ++FPos;
        // The divider has to stand on the same line as its name; blanks up to the line's end do
        // not continue on the next one.
        if (FPos > FLen) fail(CompErr::Expected, FPos, Expect::Identifier);
        if (!IsDividerChar(at(FPos))) fail(CompErr::CharNotAllowed, FPos, QString(at(FPos)));
        const int start = FPos;
        while (FPos <= FLen && at(FPos) != u' ' && at(FPos) != u'}') ++FPos;
        // In {$OWNERDIVIDER ##} the name covers positions 3 to 14 and the divider starts at 16.
        // The loop stops at the brace at 18, so two characters are taken from offset 15.
        const QString divider = FStr.mid(start - 1, FPos - start);
        if (element)
            SetElementDivider(divider);
        else
            SetOwnerDivider(divider);
    }
    // The rest of the comment, up to and including "}".
    while (true) {
        // A comment may run over several lines, empty ones included. If it is never closed, the
        // source simply ends without an error.
        if (FPos > FLen) {
            NextLine();
            if (FLine >= FLines) return;
            continue;
        }
        if (at(FPos) == u'}') {
            ++FPos;
            return;
        }
        ++FPos;
    }
}

// blanks := { " " | comment }
bool TPreCompiler::skipBlanks()
{
    // Returns true when the source is over and false when FPos stands on the first character of a
    // token.
    if (FLine >= FLines) return true;
    while (true) {
        if (FPos > FLen) {
            NextLine();
            if (FLine >= FLines) return true;
            continue;
        }
        const QChar c = at(FPos);
        if (c == u' ') {
            ++FPos;
        } else if (c == u'(' && at(FPos + 1) == u'*') {
            // Both characters are passed at once, so the star of the opening cannot also serve as
            // the star of the closing: (*) is still open.
            FPos += 2;
            while (true) {
                if (FPos > FLen) {
                    NextLine();
                    if (FLine >= FLines) return true;
                    continue;
                }
                if (at(FPos) == u'*' && at(FPos + 1) == u')') {
                    FPos += 2;
                    break;
                }
                ++FPos;
            }
        } else if (c == u'/' && at(FPos + 1) == u'/') {
            NextLine();
            if (FLine >= FLines) return true;
        } else if (c == u'{') {
            braceComment();
            if (FLine >= FLines) return true;
        } else {
            return false;
        }
    }
}

void TPreCompiler::reportLine()
{
    // A new line is reported at once. On the same line the counter rises with each token and the
    // 256th after the last report gets through, which keeps very long lines from going silent.
    if (RLine == m_reportedLine && ++m_tokensSinceReport < TokensPerReport) return;
    m_reportedLine = RLine;
    m_tokensSinceReport = 0;
    if (!InProgress()) return;
    SetProgressText(QStringLiteral("Line no.") + QString::number(RLine));
    SetProgress(RLine);
    ProcessPendingMessages();
}

// token := string | number | word | punctuation | divider
KeyType TPreCompiler::GiveNextWord(QString& res)
{
    // A held token is given out once more without reading: FPos, RLine and RPos stay as they were.
    if (FHold) {
        FHold = false;
        res = oldres;
        return oldkey;
    }
    // At the end res keeps whatever the caller passed in; only the kind tells that the source is
    // over.
    if (skipBlanks()) {
        oldres = res;
        oldkey = kw_eof;
        return kw_eof;
    }
    RPos = FPos;
    RLine = FLine;
    reportLine();

    KeyType kind;
    const int start = FPos;
    const QChar c = at(FPos);
    if (c == u'"' || c == u'\'') {
        // string := quote { char } quote, on one line
        int end = FPos + 1;
        while (end <= FLen && at(end) != c) ++end;
        // The error points at the opening quote, and a string cannot continue on the next line.
        if (end > FLen) fail(CompErr::UnclosedString, FPos);
        FPos = end + 1;
        // The text keeps its quotes. The other kind of quote may stand inside, but there is no
        // escape for the same kind.
        res = FStr.mid(start - 1, FPos - start);
        kind = kw_retezec;
    } else if (isDigit(c)) {
        // number := digits [ "." digits ] [ ("e" | "E") [ "+" | "-" ] digits ]
        kind = kw_celecislo;
        while (isDigit(at(FPos))) ++FPos;
        // A dot makes the number a kw_cislo and needs a digit right after it, so both 1. and 1..5
        // are errors.
        if (at(FPos) == u'.') {
            kind = kw_cislo;
            ++FPos;
            if (!isDigit(at(FPos))) fail(CompErr::Expected, FPos, Expect::Integer);
            while (isDigit(at(FPos))) ++FPos;
        }
        // An e directly behind the digits is taken as an exponent, so 12.5e-3 is one token while
        // 2end fails for want of a digit.
        if (at(FPos) == u'e' || at(FPos) == u'E') {
            kind = kw_cislo;
            ++FPos;
            if (at(FPos) == u'+' || at(FPos) == u'-') ++FPos;
            if (!isDigit(at(FPos))) fail(CompErr::Expected, FPos, Expect::Integer);
            while (isDigit(at(FPos))) ++FPos;
        }
        res = FStr.mid(start - 1, FPos - start);
    } else if (isWordStart(c)) {
        // word := word-start { word-char }
        while (isWordChar(at(FPos))) ++FPos;
        res = FStr.mid(start - 1, FPos - start);
        kind = kw_slovo;
        // Keywords are matched without regard to case, while res keeps the spelling of the source.
        const QString upper = res.toUpper();
        for (int k = kw_PROGRAM; k <= kw_STRING; ++k)
            if (upper == QLatin1String(KeyTexts[k])) {
                kind = KeyType(k);
                break;
            }
    } else {
        // For dividers res stays at this first character even when the divider is longer, so
        // callers must go by the kind.
        res = QString(c);
        if (!inStarts(c)) fail(CompErr::Syntax, FPos);
        bool ownerCandidate = false;
        bool elementCandidate = false;
        bool ownerByNumber = false;
        const bool beginsDivider = c == FOwnerDivider.at(0) || c == FElementDivider.at(0);
        if (c == FOwnerDivider.at(0) && standsAt(FPos, FOwnerDivider)) {
            if (standsAt(FPos, FOwnerDivider + u'['))
                ownerByNumber = true;
            else
                ownerCandidate = true;
        }
        if (!ownerByNumber && c == FElementDivider.at(0) && standsAt(FPos, FElementDivider))
            elementCandidate = true;
        // The owner divider with a bracket goes first and swallows the bracket. Otherwise the
        // longer divider wins: with the defaults two backslashes fit both, and 2 > 1 makes them an
        // owner divider, while a single one is an element divider.
        if (ownerByNumber) {
            FPos += int(FOwnerDivider.size()) + 1;
            kind = kw_OwnerByNumber;
        } else if (ownerCandidate && (!elementCandidate || FOwnerDivider.size() > FElementDivider.size())) {
            FPos += int(FOwnerDivider.size());
            kind = kw_OwnerDivider;
        } else if (elementCandidate) {
            FPos += int(FElementDivider.size());
            kind = kw_ElementDivider;
        } else if (beginsDivider) {
            // The character begins a divider that is not complete here, such as a lone # when the
            // divider is #$.
            fail(CompErr::Syntax, FPos);
        } else if (c == u':' || c == u'<' || c == u'>') {
            const QChar next = at(FPos + 1);
            ++FPos;
            if (c == u':') {
                kind = kw_dvojtecka;
                if (next == u'=') kind = kw_assign;
            } else if (c == u'>') {
                kind = kw_vetsi;
                if (next == u'=') kind = kw_vetsirovno;
            } else {
                kind = kw_mensi;
                if (next == u'=')
                    kind = kw_mensirovno;
                else if (next == u'>')
                    kind = kw_ruzne;
            }
            // The two-character marks still have to take their second character; for := the result
            // is both characters and FPos moves on by 2 in all.
            if (kind != kw_dvojtecka && kind != kw_vetsi && kind != kw_mensi) {
                res += next;
                ++FPos;
            }
        } else {
            int found = -1;
            for (int k = kw_tecka; k <= kw_zavorka2; ++k)
                if (c == QLatin1Char(KeyTexts[k][0])) {
                    found = k;
                    break;
                }
            if (found < 0) fail(CompErr::Syntax, FPos);
            ++FPos;
            kind = KeyType(found);
        }
    }
    // Kept so that a set FHold can give the same token again on the next call.
    oldres = res;
    oldkey = kind;
    return kind;
}
