/*
 * Finds text by turning every search, literal or not, into one QRegularExpression built by
 * Pattern(). FindText() cuts the scope to the text, strips marks from both sides if asked and then
 * searches forwards, or tries each start backwards. PatternError() builds the same pattern to
 * explain why it does not compile. FindDialogStates() and HistoryWithText() are the dialog's
 * rules, kept free of widgets.
 */
#include "gui/scripteditor/textsearch.h"

#include <QRegularExpression>

namespace {

// The pattern of the text to find under the options.
QRegularExpression Pattern(const QString& what, const TSearchOptions& o)
{
    QString pattern;
    if (o.regularExpression) {
        pattern = what;
    } else if (o.spaceCompression) {
        // Any run of blanks matches any other.
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // Blanks at either end leave an empty piece, so they still count: " a  b" gives
        // "\s+a\s+b".
        const QStringList pieces = what.split(blanks);
        QStringList escaped;
        for (const QString& p : pieces) escaped << QRegularExpression::escape(p);
        pattern = escaped.join(QStringLiteral("\\s+"));
    } else {
        pattern = QRegularExpression::escape(what);
    }
    // Lookarounds rather than \b, which would demand a word character before a text such as "(x".
    if (o.wholeWord && !o.regularExpression)
        pattern = QStringLiteral("(?<!\\w)(?:") + pattern + QStringLiteral(")(?!\\w)");
    QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
    if (!o.matchCase) flags |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, flags);
}

}  // namespace

// Replaces characters one for one, so a position in the result is the same position in the
// original; FindText() relies on that.
QString WithoutNonSpacing(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c.decompositionTag() != QChar::Canonical) continue;
        // The first part may itself be composed, as ü is in ǖ, hence the recursion. A surrogate is
        // left alone, as its letter would not fit in one place.
        const QString parts = c.decomposition();
        // A letter and its marks: the letter alone, in the same place.
        if (parts.size() >= 2 && !parts[0].isSurrogate() && parts[1].category() == QChar::Mark_NonSpacing)
            out[i] = WithoutNonSpacing(parts.left(1)).at(0);
    }
    return out;
}

QString PatternError(const QString& what, const TSearchOptions& options)
{
    if (what.isEmpty()) return {};
    const QRegularExpression re = Pattern(options.ignoreNonSpacing ? WithoutNonSpacing(what) : what, options);
    if (re.isValid()) return {};
    // The offset counts from 0 and is shown counted from 1.
    return re.errorString() + QStringLiteral(" (at ") + QString::number(re.patternErrorOffset() + 1)
        + QLatin1Char(')');
}

TSearchMatch FindText(const QString& text, const QString& what, const TSearchOptions& options, int from,
    int scopeBegin, int scopeEnd)
{
    if (what.isEmpty()) return {};
    scopeBegin = qBound(0, scopeBegin, int(text.size()));
    // Bounded below by scopeBegin, so a reversed scope becomes an empty one.
    scopeEnd = qBound(scopeBegin, scopeEnd, int(text.size()));
    const QString hay = options.ignoreNonSpacing ? WithoutNonSpacing(text) : text;
    const QRegularExpression re = Pattern(options.ignoreNonSpacing ? WithoutNonSpacing(what) : what, options);
    if (!re.isValid()) return {};
    if (!options.backwards) {
        int at = options.entireScope ? scopeBegin : qBound(scopeBegin, from, scopeEnd);
        while (at <= scopeEnd) {
            const QRegularExpressionMatch m = re.match(hay, at);
            if (!m.hasMatch() || m.capturedEnd() > scopeEnd) return {};
            if (m.capturedLength() > 0) return {int(m.capturedStart()), int(m.capturedLength())};
            // A match of no characters moves the start on by one, so the loop always ends.
            at = int(m.capturedStart()) + 1;
        }
        return {};
    }
    // Backwards: the match nearest before the end, tried at each start (the
    // whole text seen, so that a word's end is told by what follows it).
    const int end = options.entireScope ? scopeEnd : qBound(scopeBegin, from, scopeEnd);
    // In "ab ab ab ab" with end 8, "ab" fails at 7 and matches at 6.
    for (int at = end - 1; at >= scopeBegin; --at) {
        const QRegularExpressionMatch m = re.match(
            hay, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (m.hasMatch() && m.capturedLength() > 0 && m.capturedEnd() <= end)
            return {at, int(m.capturedLength())};
    }
    return {};
}

// A regular expression switches off the three options that do not go with it here.
TFindDialogStates FindDialogStates(const QString& textToFind, bool replacing, bool regularExpression)
{
    TFindDialogStates s;
    s.insertText = replacing;
    s.promptOnReplace = replacing;
    s.okButton = !textToFind.isEmpty();
    s.replaceAllButton = s.okButton && replacing;
    s.spaceCompression = !regularExpression;
    s.wholeWords = !regularExpression;
    s.direction = !regularExpression;
    return s;
}

QStringList HistoryWithText(const QStringList& history, const QString& text)
{
    if (text.isEmpty()) return history;
    QStringList out = history;
    out.removeAll(text);
    out.prepend(text);
    return out;
}
