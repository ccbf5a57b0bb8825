/*
 * Cuts an XML part into slices of its own text and joins them again, so that children nobody
 * changed are written back as they were read. ParseXmlDoc walks the tokens and takes the reader's
 * character offsets as cutting points; a callback may read a child itself, and ReadContainer
 * splits such a child one level deeper. The attribute helpers work on element text by pattern,
 * without a parser. ReadContainer raises its errors on the reader, and ParseXmlDoc turns them into
 * the exception that names the part.
 */
#include "platform/workbook/xmlparts.h"

#include "platform/workbook/workbook.h"

#include <QRegularExpression>

namespace dx::workbook {

namespace {

constexpr int kMaxDepth = 64;

[[noreturn]] void Damaged(const QString& part, const QString& why)
{
    throw EWorkbookError(QStringLiteral("Část %1 sešitu je poškozená: %2").arg(part, why));
}

// The DTD token comes before the root, so refusing it ends the parse before an entity it declares
// can be expanded in the content.
void CheckToken(const QXmlStreamReader& reader, const QString& part)
{
    if (reader.tokenType() == QXmlStreamReader::DTD)
        Damaged(part, QStringLiteral("deklarace typu dokumentu není dovolena"));
    if (reader.tokenType() == QXmlStreamReader::EntityReference)
        Damaged(part, QStringLiteral("neznámá entita"));
}

}  // namespace

int TXmlDoc::find(const QString& name) const
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].name == name) return int(i);
    return -1;
}

void TXmlDoc::put(const QString& name, const QString& raw, const QStringList& order)
{
    const int at = find(name);
    if (at >= 0) {
        // Taking the last child away leaves head and tail as they are: the root is then written as
        // a start and an end tag, not as "<a/>".
        if (raw.isEmpty())
            children.erase(children.begin() + at);
        else
            children[size_t(at)].raw = raw;
        return;
    }
    if (raw.isEmpty()) return;
    const qsizetype rank = order.indexOf(name);
    size_t place = children.size();
    for (size_t i = 0; i < children.size(); ++i) {
        const qsizetype other = order.indexOf(children[i].name);
        // With order a, b, c and children a, c, putting b has rank 1; c has 2, so b goes before c.
        // Children the order does not list give -1 and are passed over, except extLst, which stays
        // behind a listed newcomer. A new name that is itself unlisted has rank -1 and lands
        // before the first listed child.
        if (other > rank || (other < 0 && rank >= 0 && children[i].name == QLatin1String("extLst"))) {
            place = i;
            break;
        }
    }
    children.insert(children.begin() + qsizetype(place), TXmlChild {name, raw});
    if (selfClosed) {
        // "<a .../>" becomes "<a ...>" with an end tag.
        head.chop(2);
        while (head.endsWith(QLatin1Char(' '))) head.chop(1);
        head += QLatin1Char('>');
        // For a self-closed root the tail held just what followed the root, so the new end tag
        // goes in front of it. Clearing selfClosed keeps a second put from doing this again.
        tail = QStringLiteral("</") + rootName + QLatin1Char('>') + tail;
        selfClosed = false;
    }
}

QByteArray TXmlDoc::bytes() const
{
    QString all = head;
    for (const TXmlChild& c : children) all += c.raw;
    all += tail;
    QByteArray out;
    if (bom) out = QByteArray("\xEF\xBB\xBF");
    out += all.toUtf8();
    return out;
}

TXmlDoc ParseXmlDoc(const QByteArray& bytes, const QString& part, const TChildReader& childReader)
{
    TXmlDoc doc;
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF")) {
        doc.bom = true;
        data.remove(0, 3);
    }
    // Must come before the decoding, which would replace bad bytes instead of failing. The zero
    // second byte catches UTF-16 without a mark, where "<" is 3C 00.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF") || (data.size() > 1 && data[1] == '\0'))
        Damaged(part, QStringLiteral("není v kódování UTF-8"));
    // The reader gets the decoded text, not the bytes, so that its character offsets can be used
    // directly as positions in text.
    const QString text = QString::fromUtf8(data);
    QXmlStreamReader reader(text);
    qint64 before = 0;
    int depth = 0;
    // The end of the last slice taken. A child's slice runs from here to its end tag, so
    // whitespace and comments before it belong to it, and head, children and tail together give
    // text again.
    qint64 gap = 0;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        before = reader.characterOffset();
        const QXmlStreamReader::TokenType token = reader.readNext();
        CheckToken(reader, part);
        if (token == QXmlStreamReader::StartElement) {
            if (depth == 0) {
                if (rootSeen) Damaged(part, QStringLiteral("více kořenových prvků"));
                rootSeen = true;
                doc.rootName = reader.qualifiedName().toString();
                doc.prefix
                    = reader.prefix().isEmpty() ? QString() : reader.prefix().toString() + QLatin1Char(':');
                gap = reader.characterOffset();
                doc.head = text.left(gap);
                doc.selfClosed = doc.head.endsWith(QLatin1String("/>"));
                depth = 1;
                continue;
            }
            if (depth == 1) {
                // Copied before the child is read: the reader's name changes with the next token.
                const QString name = reader.name().toString();
                // A callback that returns true must have stopped at the child's end tag, since the
                // slice ends where the reader stands. One that returns false must not have moved
                // the reader, because the skipping below counts from the child's start tag.
                bool consumed = childReader && childReader(reader, text, before);
                if (reader.hasError()) break;
                if (!consumed) {
                    // Skipped children are walked token by token so that the
                    // depth limit and the refusal of entities hold there too.
                    int inner = 1;
                    while (inner > 0 && !reader.atEnd()) {
                        const QXmlStreamReader::TokenType t = reader.readNext();
                        CheckToken(reader, part);
                        // The 1 added stands for the root: the child itself is level 2, an inner
                        // of 63 is level 64 and still passes, 64 is refused.
                        if (t == QXmlStreamReader::StartElement && ++inner + 1 > kMaxDepth)
                            Damaged(part, QStringLiteral("příliš hluboké vnoření prvků"));
                        if (t == QXmlStreamReader::EndElement) --inner;
                    }
                    if (reader.hasError()) break;
                }
                const qint64 end = reader.characterOffset();
                doc.children.push_back({name, text.mid(gap, end - gap)});
                gap = end;
                continue;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The end tags of children are consumed in the branch above, so this one is the
            // root's. The tail also takes comments or whitespace after it.
            if (depth == 1) {
                doc.tail = text.mid(gap);
                depth = 0;
            }
        }
    }
    if (reader.hasError())
        Damaged(part, QStringLiteral("%1 (řádek %2)").arg(reader.errorString()).arg(reader.lineNumber()));
    if (!rootSeen) Damaged(part, QStringLiteral("chybí kořenový prvek"));
    return doc;
}

QString TXmlContainer::raw() const
{
    QString all = startTag;
    for (const QString& item : items) all += item;
    all += end;
    return all;
}

// The container counts as depth 1, so an item is complete when the depth falls back to 1. On an
// error the loop stops and what was collected so far is returned; the caller has to look at
// reader.hasError().
TXmlContainer ReadContainer(
    QXmlStreamReader& reader, const QString& text, qint64 tokenStart, bool collectTexts)
{
    TXmlContainer c;
    c.qualifiedName = reader.qualifiedName().toString();
    qint64 gap = reader.characterOffset();
    c.startTag = text.mid(tokenStart, gap - tokenStart);
    const bool selfClosed = c.startTag.endsWith(QLatin1String("/>"));
    int depth = 1;
    int phonetic = 0;
    int inT = 0;
    QString current;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType t = reader.readNext();
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) {
            reader.raiseError(QStringLiteral("DTD"));
            break;
        }
        if (t == QXmlStreamReader::StartElement) {
            if (++depth > kMaxDepth) {
                reader.raiseError(QStringLiteral("příliš hluboké vnoření prvků"));
                break;
            }
            if (collectTexts) {
                if (reader.name() == QLatin1String("rPh")) ++phonetic;
                if (reader.name() == QLatin1String("t")) ++inT;
            }
        } else if (t == QXmlStreamReader::Characters) {
            // Text runs of one item are joined: two "t" elements "ab" and "cd" give "abcd", while
            // a "t" inside "rPh" adds nothing.
            if (collectTexts && inT > 0 && phonetic == 0) current += reader.text();
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
            if (collectTexts) {
                if (reader.name() == QLatin1String("rPh")) --phonetic;
                if (reader.name() == QLatin1String("t")) --inT;
            }
            const qint64 off = reader.characterOffset();
            if (depth == 1) {
                c.items.push_back(text.mid(gap, off - gap));
                // Pushed for an item without text too, so that texts[i] belongs to items[i].
                if (collectTexts) c.texts.push_back(DecodeEscapes(current));
                current.clear();
                gap = off;
            } else if (depth == 0) {
                c.end = text.mid(gap, off - gap);
                break;
            }
        }
    }
    // An empty container is opened up, "<fonts/>" to "<fonts>" and "</fonts>", so that items added
    // later stand between startTag and end.
    if (selfClosed) {
        c.startTag.chop(2);
        while (c.startTag.endsWith(QLatin1Char(' '))) c.startTag.chop(1);
        c.startTag += QLatin1Char('>');
        c.end = QStringLiteral("</") + c.qualifiedName + QLatin1Char('>');
    }
    return c;
}

namespace {

// Escapes what XML's character data needs; an attribute value also needs
// its quote and the white space its parser would otherwise normalise.
QString Escape(QStringView text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        // Needed in plain text as well: a parser reads a bare carriage return as a line feed, so
        // "\r\n" would come back as "\n".
        case u'\r':
            out += QLatin1String("&#13;");
            break;
        case u'"':
            if (attribute)
                out += QLatin1String("&quot;");
            else
                out += ch;
            break;
        case u'\n':
            if (attribute)
                out += QLatin1String("&#10;");
            else
                out += ch;
            break;
        case u'\t':
            if (attribute)
                out += QLatin1String("&#9;");
            else
                out += ch;
            break;
        default:
            out += ch;
        }
    }
    return out;
}

}  // namespace

QString EscapeText(QStringView text) { return Escape(text, false); }

QString EscapeAttribute(QStringView text) { return Escape(text, true); }

QString AttributesText(const QXmlStreamReader& reader, const QStringList& leaveOut)
{
    QString out;
    // The reader reports namespace declarations apart from the attributes; without them a copied
    // tag could use prefixes it no longer declares.
    for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
        out += ns.prefix().isEmpty()
            ? QStringLiteral(" xmlns=\"")
            : QStringLiteral(" xmlns:") + ns.prefix().toString() + QStringLiteral("=\"");
        out += EscapeAttribute(ns.namespaceUri()) + QLatin1Char('"');
    }
    for (const QXmlStreamAttribute& a : reader.attributes()) {
        // Compared for names without a prefix, so leaving out "id" keeps "r:id".
        if (a.prefix().isEmpty() && leaveOut.contains(a.name().toString())) continue;
        out += QLatin1Char(' ') + a.qualifiedName().toString() + QStringLiteral("=\"")
            + EscapeAttribute(a.value()) + QLatin1Char('"');
    }
    return out;
}

namespace {

QRegularExpression AttributePattern(const QString& name)
{
    // Group 1 is the white space before the name, 3 the value in double quotes, 4 the value in
    // single ones. The white space is required so that "id" does not match the end of "r:id".
    return QRegularExpression(
        QStringLiteral("(\\s)%1\\s*=\\s*(\"([^\"]*)\"|'([^']*)')").arg(QRegularExpression::escape(name)));
}

// The end of the first start tag of element (the index of its ">" or of
// "/>"), -1 when none.
qsizetype StartTagEnd(const QString& element, bool& selfClosing)
{
    qsizetype open = element.indexOf(QLatin1Char('<'));
    // The declaration, comments and instructions before the element.
    while (
        open >= 0 && open + 1 < element.size() && (element[open + 1] == u'?' || element[open + 1] == u'!')) {
        const qsizetype close = element.indexOf(QLatin1Char('>'), open);
        if (close < 0) return -1;
        open = element.indexOf(QLatin1Char('<'), close);
    }
    if (open < 0) return -1;
    QChar quote;
    for (qsizetype i = open + 1; i < element.size(); ++i) {
        const QChar ch = element[i];
        // A ">" may stand inside a quoted value, as in <a t="x>y">, and must not end the tag.
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
            continue;
        }
        if (ch == u'"' || ch == u'\'') quote = ch;
        if (ch == u'>') {
            selfClosing = element[i - 1] == u'/';
            return selfClosing ? i - 1 : i;
        }
    }
    return -1;
}

}  // namespace

QString AttributeOf(const QString& element, const QString& name)
{
    bool self = false;
    const qsizetype end = StartTagEnd(element, self);
    if (end < 0) return QString();
    const QRegularExpressionMatch m = AttributePattern(name).match(QStringView(element).left(end));
    if (!m.hasMatch()) return QString();
    QString value = m.captured(3).isNull() ? m.captured(4) : m.captured(3);
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&apos;"), QLatin1String("'"));
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // Last on purpose: "&amp;lt;" has to become "&lt;". Done first, it would leave "&lt;" for the
    // replacement above to turn into "<".
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

QString WithAttribute(const QString& element, const QString& name, const QString& value)
{
    bool self = false;
    const qsizetype end = StartTagEnd(element, self);
    if (end < 0) return element;
    const QString tag = element.left(end);
    const QString pair = name + QStringLiteral("=\"") + EscapeAttribute(value) + QLatin1Char('"');
    const QRegularExpressionMatch m = AttributePattern(name).match(tag);
    // An existing attribute is replaced in its place with the white space before it kept. A new
    // one goes to the end of the tag: s set to 3 in <c r="A1"/> gives <c r="A1" s="3"/>.
    if (m.hasMatch())
        return element.left(m.capturedStart(0)) + m.captured(1) + pair + element.mid(m.capturedEnd(0));
    return tag + QLatin1Char(' ') + pair + element.mid(end);
}

QString DecodeEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x"))) return text;
    static const QRegularExpression pattern(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    // Matches do not overlap: in "_x005F_x000A_" the first seven characters become "_" and the
    // rest stays, giving the literal "_x000A_".
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart(0) - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd(0);
    }
    out += QStringView(text).mid(last);
    return out;
}

QString EncodeEscapes(const QString& text)
{
    QString out;
    bool any = false;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF) {
            // For 0x0B the number is padded to "000b"; toUpper makes it "_X000B_", and the
            // replacement restores the small x that DecodeEscapes looks for.
            out += QStringLiteral("_x%1_")
                       .arg(int(u), 4, 16, QLatin1Char('0'))
                       .toUpper()
                       .replace(QLatin1String("_X"), QLatin1String("_x"));
            any = true;
        } else {
            out += ch;
        }
    }
    return any ? out : text;
}

}  // namespace dx::workbook
