/*
 * Fills and extends a word-processing package held in memory: it reads the archive's entries,
 * lists form and merge fields, fills them, adds pictures or closing paragraphs and packs the
 * entries again. No document tree is built. A streaming scan notes character offsets in a part's
 * text, and edits replace or insert text at those offsets, so what lies outside an edit keeps its
 * exact characters. Offsets hold only for the text they were scanned from, so the editing methods
 * scan the current text first and apply their edits afterwards. The entries' bytes and the decoded
 * texts live side by side, and a changed text takes precedence over the bytes when the package is
 * written.
 */
#include "platform/document/document.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace dx::document {

namespace {

// Limit on element nesting, the root counted as 1: a 256th level is accepted, a 257th refuses the
// part.
constexpr int kMaxDepth = 256;
// Elements and attributes are recognised by this namespace and not by a prefix, so a part may bind
// it to "w", to another prefix or to none.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// Throws and never returns, so callers need no branch after it. The first argument is the part or
// the document to name in the message.
[[noreturn]] void Damaged(const QString& what, const QString& why)
{
    throw EDocumentError(QStringLiteral("Dokument %1 je poškozený: %2").arg(what, why));
}

// Called after each token the readers deliver. A document type is refused at its own token, so a
// part cannot declare entities that expand while it is read.
void CheckToken(const QXmlStreamReader& reader, const QString& part)
{
    if (reader.tokenType() == QXmlStreamReader::DTD)
        Damaged(part, QStringLiteral("deklarace typu dokumentu není dovolena"));
    if (reader.tokenType() == QXmlStreamReader::EntityReference)
        Damaged(part, QStringLiteral("neznámá entita"));
}

// Turns a part's bytes into the text that offsets refer to. The byte order mark is cut off and
// reported in bom, so that writing can put it back and no offset has to count it.
QString DecodePart(const QByteArray& bytes, const QString& part, bool& bom)
{
    QByteArray data = bytes;
    bom = data.startsWith("\xEF\xBB\xBF");
    if (bom) data.remove(0, 3);
    // UTF-16 is told by its mark or by a zero second byte, as in "<" followed by 0 in
    // little-endian text without a mark.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF") || (data.size() > 1 && data[1] == '\0'))
        Damaged(part, QStringLiteral("není v kódování UTF-8"));
    // Stateless makes a sequence cut off at the end of the data an error; otherwise the decoder
    // would keep it for a next call that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs when the result is converted to QString, so the error flag below means
    // something only after this line.
    QString text = decoder.decode(data);
    if (decoder.hasError()) Damaged(part, QStringLiteral("není v kódování UTF-8"));
    return text;
}

// Makes text fit for element content or, with attribute set, for a value in double quotes. Control
// characters other than tab and line ends, and the two noncharacters, cannot stand in XML 1.0 even
// as references, so they are dropped: "a", U+0001, "b" gives "ab".
QString Escape(QStringView text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    // Goes by UTF-16 units; the halves of a surrogate pair match none of the cases and pass
    // through in order.
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '<')
            out += QLatin1String("&lt;");
        else if (u == '>')
            out += QLatin1String("&gt;");
        else if (u == '&')
            out += QLatin1String("&amp;");
        else if (attribute && u == '"')
            out += QLatin1String("&quot;");
        else if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        else if (u == 0xFFFE || u == 0xFFFF)
            continue;
        else
            out += c;
    }
    return out;
}

// The run content that shows text: texts, line breaks and tabs.
QString RunContent(const QString& text, const QString& p)
{
    QString out;
    QString chunk;
    // Writes the text gathered so far as one text element. It must run before each break or tab to
    // keep the order, and does nothing for an empty chunk. The preserve attribute keeps leading
    // and trailing spaces. Both values go in with one arg call, so a "%1" inside the text is not
    // taken for a place marker.
    auto flush = [&] {
        if (!chunk.isEmpty())
            out += QStringLiteral("<%1t xml:space=\"preserve\">%2</%1t>").arg(p, Escape(chunk, false));
        chunk.clear();
    };
    // "a", tab, "b", CR, LF becomes a text with a, a tab element, a text with b and a line break;
    // the CR is dropped.
    for (QChar c : text) {
        if (c == QLatin1Char('\n')) {
            flush();
            out += QStringLiteral("<%1br/>").arg(p);
        } else if (c == QLatin1Char('\t')) {
            flush();
            out += QStringLiteral("<%1tab/>").arg(p);
        } else if (c != QLatin1Char('\r')) {
            chunk += c;
        }
    }
    flush();
    // Empty text still yields an empty text element, so a cleared field keeps a place that the
    // next scan finds and the next filling replaces.
    if (out.isEmpty()) out = QStringLiteral("<%1t></%1t>").arg(p);
    return out;
}

// A field as the scan of a part finds it: what it is and the offsets the
// filling edits at.
struct TSpan {
    TDocField field;
    // Tells a field held in one element from one built of begin, separate and end markers. It
    // decides which group of offsets below is set.
    bool simple = false;
    QString prefix;  // of the word-processing elements, with ":" when any
    QString rPr;     // the formatting of the result's first run (or the field's)
    // The field's instruction: one attribute for a simple field, joined from pieces for a complex
    // one, whose instruction may be spread over several runs.
    QString instr;
    bool named = false;  // a form field's name was read from its data
    // Complex fields.
    qint64 beginRunStart = -1;
    // Set once the separator is met. Text before it belongs to the instruction, text after it to
    // the result.
    bool hasSeparate = false;
    // The end of the separator's run and the end of the separator marker itself. The first stays
    // -1 when the field ends within that same run.
    qint64 sepRunStart = -1, sepRunEnd = -1, sepCharEnd = -1;
    qint64 endRunStart = -1, endCharStart = -1;
    // Simple fields.
    qint64 start = -1, contentStart = -1, end = -1;
    bool selfClosed = false;
    // The start tag is kept as written, so an empty tag can be opened up without losing its
    // attributes.
    QString qualifiedName, startTag;
    // The result's text elements.
    std::vector<std::pair<qint64, qint64>> texts;
};

// What one pass over a part yields: the fields that can be filled, ordered by where they start,
// and the places where new body content may go.
struct TScan {
    std::vector<TSpan> spans;
    qint64 bodySectPr = -1;  // the body's own section properties
    qint64 bodyEnd = -1;     // the body's end tag
    // The root element's prefix, used for paragraphs and runs that are inserted outside a field.
    QString prefix;
};

// The colon is included, so the result can be put straight before a local name; with a default
// namespace it is empty.
QString Prefix(const QXmlStreamReader& r)
{
    return r.prefix().isEmpty() ? QString() : r.prefix().toString() + QLatin1Char(':');
}

// The first word in capitals; surrounding and repeated blanks do not matter, so "  mergefield
// Name" gives "MERGEFIELD".
QString FieldKind(const QString& instr)
{
    return instr.simplified().section(QLatin1Char(' '), 0, 0).toUpper();
}

// A quoted name may hold blanks, a bare one ends at the first: MERGEFIELD "First Name" \*
// MERGEFORMAT gives First Name, MERGEFIELD City \* Upper gives City. No match or an empty pair of
// quotes gives an empty name, which Finish refuses.
QString MergeFieldName(const QString& instr)
{
    static const QRegularExpression re(QStringLiteral("^\\s*MERGEFIELD\\s+(\"([^\"]*)\"|(\\S+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(instr);
    if (!m.hasMatch()) return {};
    return m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
}

// Finishes a field: its kind and name from its data and instruction; false
// for fields that are not filled.
bool Finish(TSpan& s)
{
    s.field.kind = FieldKind(s.instr);
    // A form field takes its name from its data, never from the instruction; one without a name is
    // left out of the scan's result.
    if (s.field.kind == QLatin1String("FORMTEXT")) return s.named && !s.field.name.isEmpty();
    if (s.field.kind == QLatin1String("MERGEFIELD")) {
        s.field.name = MergeFieldName(s.instr);
        return !s.field.name.isEmpty();
    }
    // Other kinds, such as PAGE, were still tracked while open, so that their text was not counted
    // to a field around them.
    return false;
}

// Walks the part once with two stacks, one of open elements and one of open fields. Markers,
// instruction text and result text go to the innermost open field; a field leaves its stack at its
// end and is kept if Finish accepts it. Damaged XML throws, so a returned scan covers the whole
// part.
TScan ScanPart(const QString& text, const QString& part)
{
    TScan scan;
    QXmlStreamReader reader(text);
    struct TOpen {
        QString name;  // local name, "" for elements of other namespaces
        qint64 start;
    };
    std::vector<TOpen> stack;
    std::vector<TSpan> open;  // fields begun and not ended, innermost last
    qint64 runStart = -1;
    // The properties of the current run as written, tags included; cleared where a run starts and
    // ends so they do not leak into the next one.
    QString runRPr;
    qint64 rPrStart = -1;
    // This and the next are positions in open rather than pointers, because open may move its
    // elements as it grows.
    int fldCharField = -1;  // the field whose begin marker is being read
    int pendingSep = -1;    // the field whose separator lies in the current run
    bool inInstr = false, inText = false;
    qint64 textStart = -1;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        CheckToken(reader, part);
        // Where a tag begins: the last "<" before the reader's offset (no
        // "<" stands inside a tag). The offset before the token would not
        // do: after character data the reader has looked ahead.
        const qint64 before
            = (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement)
            ? text.lastIndexOf(QLatin1Char('<'), reader.characterOffset() - 1)
            : reader.characterOffset();
        if (token == QXmlStreamReader::StartElement) {
            if (stack.empty()) {
                if (rootSeen) Damaged(part, QStringLiteral("více kořenových prvků"));
                rootSeen = true;
                scan.prefix = Prefix(reader);
            }
            if (int(stack.size()) + 1 > kMaxDepth)
                Damaged(part, QStringLiteral("příliš hluboké vnoření prvků"));
            const bool w = reader.namespaceUri() == kW;
            // Elements of other namespaces get an empty name, so an "r" or "t" of another
            // vocabulary is not taken for a run or a text.
            const QString name = w ? reader.name().toString() : QString();
            const QString parent = stack.empty() ? QString() : stack.back().name;
            // Pushed before foreign elements are skipped: each end tag pops one entry, so each
            // start tag has to push one.
            stack.push_back({name, before});
            if (!w) continue;
            const QXmlStreamAttributes attrs = reader.attributes();
            if (name == QLatin1String("r")) {
                runStart = before;
                runRPr.clear();
            } else if (name == QLatin1String("rPr") && parent == QLatin1String("r")) {
                rPrStart = before;
            } else if (name == QLatin1String("sectPr") && parent == QLatin1String("body")) {
                scan.bodySectPr = before;
            } else if (name == QLatin1String("fldChar")) {
                const QString type = attrs.value(kW, QStringLiteral("fldCharType")).toString();
                if (type == QLatin1String("begin")) {
                    TSpan s;
                    s.field.part = part;
                    s.prefix = Prefix(reader);
                    // Formatting of the run with the begin marker, used for a new result run
                    // unless the first result text brings its own.
                    s.rPr = runRPr;
                    s.beginRunStart = runStart;
                    open.push_back(s);
                    // Until this marker's end tag, form field data read below belongs to this
                    // field.
                    fldCharField = int(open.size()) - 1;
                } else if (type == QLatin1String("separate") && !open.empty() && !open.back().simple) {
                    TSpan& s = open.back();
                    s.hasSeparate = true;
                    s.sepRunStart = runStart;
                    pendingSep = int(open.size()) - 1;
                } else if (type == QLatin1String("end") && !open.empty() && !open.back().simple) {
                    TSpan s = open.back();
                    open.pop_back();
                    s.endRunStart = runStart;
                    s.endCharStart = before;
                    // After the pop the size equals the index of the field just closed. If its
                    // separator lies in this same run, the run's end must not be recorded for it.
                    if (pendingSep == int(open.size())) pendingSep = -1;
                    if (Finish(s)) scan.spans.push_back(s);
                }
            } else if (fldCharField >= 0 && fldCharField < int(open.size())) {
                // The form field's name and default text are children of the begin marker, so they
                // are read only while that marker is open.
                TSpan& s = open[size_t(fldCharField)];
                if (name == QLatin1String("name") && parent == QLatin1String("ffData")) {
                    s.field.name = attrs.value(kW, QStringLiteral("val")).toString();
                    s.named = true;
                } else if (name == QLatin1String("default") && parent == QLatin1String("textInput")) {
                    s.field.defaultText = attrs.value(kW, QStringLiteral("val")).toString();
                }
            }
            if (name == QLatin1String("instrText")) {
                inInstr = true;
            } else if (name == QLatin1String("t") && parent == QLatin1String("r")) {
                inText = true;
                textStart = before;
            } else if (name == QLatin1String("fldSimple")) {
                TSpan s;
                s.simple = true;
                s.field.part = part;
                s.prefix = Prefix(reader);
                s.instr = attrs.value(kW, QStringLiteral("instr")).toString();
                s.start = before;
                // At a start tag the reader's offset lies right behind its ">", where the content
                // begins.
                s.contentStart = reader.characterOffset();
                s.qualifiedName = reader.qualifiedName().toString();
                s.startTag = text.mid(before, s.contentStart - before);
                s.rPr = runRPr;
                open.push_back(s);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (stack.empty()) break;
            // The name pushed at the start tag already has the namespace test applied, so end tags
            // need no second test.
            const QString name = stack.back().name;
            const qint64 after = reader.characterOffset();
            stack.pop_back();
            if (name.isEmpty()) continue;
            if (name == QLatin1String("rPr") && rPrStart >= 0 && !stack.empty()
                && stack.back().name == QLatin1String("r")) {
                // The stack was popped above, so its top is the parent here. The slice keeps the
                // properties' own spelling for reuse in a new run.
                runRPr = text.mid(rPrStart, after - rPrStart);
                rPrStart = -1;
            } else if (name == QLatin1String("r")) {
                // The run holding a separator ends here, and a separate result run can follow it.
                if (pendingSep >= 0 && pendingSep < int(open.size()))
                    open[size_t(pendingSep)].sepRunEnd = after;
                pendingSep = -1;
                runStart = -1;
                runRPr.clear();
            } else if (name == QLatin1String("fldChar")) {
                if (fldCharField >= 0) fldCharField = -1;
                // Only the first marker end after the separator counts, which is the separator's
                // own; a later marker in the same run does not move the offset.
                if (pendingSep >= 0 && pendingSep < int(open.size())
                    && open[size_t(pendingSep)].sepCharEnd < 0)
                    open[size_t(pendingSep)].sepCharEnd = after;
            } else if (name == QLatin1String("instrText")) {
                inInstr = false;
            } else if (name == QLatin1String("t") && inText) {
                inText = false;
                if (!open.empty()) {
                    TSpan& s = open.back();
                    // In a complex field, only text elements after the separator are its result.
                    if (s.simple || s.hasSeparate) {
                        // The first result text's run sets the formatting; later runs are ignored
                        // even if they differ.
                        if (s.texts.empty() && !runRPr.isEmpty()) s.rPr = runRPr;
                        s.texts.push_back({textStart, after});
                    }
                }
            } else if (name == QLatin1String("fldSimple") && !open.empty() && open.back().simple) {
                TSpan s = open.back();
                open.pop_back();
                s.end = after;
                // An empty tag yields a start and an end token from the same characters, so its
                // slice ends in "/>" and not in an end tag.
                s.selfClosed = text.mid(s.start, after - s.start).endsWith(QLatin1String("/>"));
                if (Finish(s)) scan.spans.push_back(s);
            } else if (name == QLatin1String("body")) {
                scan.bodyEnd = before;
            }
        } else if (token == QXmlStreamReader::Characters) {
            // Text may arrive in several tokens and runs: "MERGE" and "FIELD City" join to
            // "MERGEFIELD City". The result below gathers characters of text elements only, so
            // breaks and tabs do not show in it.
            if (inInstr && !open.empty() && !open.back().simple && !open.back().hasSeparate)
                open.back().instr += reader.text();
            if (inText && !open.empty() && (open.back().simple || open.back().hasSeparate))
                open.back().field.result += reader.text();
        }
    }
    // A reading error also ends the loop, so without this check a part cut short would pass as a
    // complete one.
    if (reader.hasError())
        Damaged(part,
            QStringLiteral("chybné XML na řádku %1: %2").arg(reader.lineNumber()).arg(reader.errorString()));
    if (!rootSeen) Damaged(part, QStringLiteral("nemá kořenový prvek"));
    // Fields are added when they end, which puts a nested field before the one around it; sorting
    // by start restores document order.
    std::sort(scan.spans.begin(), scan.spans.end(), [](const TSpan& a, const TSpan& b) {
        return (a.simple ? a.start : a.beginRunStart) < (b.simple ? b.start : b.beginRunStart);
    });
    return scan;
}

// Replaces the characters from start up to but not including end; equal offsets make a pure
// insertion.
struct TEdit {
    qint64 start, end;
    QString text;
};

// The edits that put text into a field's result.
void FillEdits(const TSpan& s, const QString& value, std::vector<TEdit>& edits)
{
    const QString& p = s.prefix;
    const QString content = RunContent(value, p);
    // The first text element takes the whole new content and thereby its run's formatting; the
    // others are removed, or remains of the old result would follow the new one.
    if (!s.texts.empty()) {
        edits.push_back({s.texts[0].first, s.texts[0].second, content});
        for (size_t i = 1; i < s.texts.size(); ++i)
            edits.push_back({s.texts[i].first, s.texts[i].second, {}});
        return;
    }
    // Nothing shown yet: the content needs a run of its own, in the formatting the scan found.
    const QString run = QStringLiteral("<%1r>%2%3</%1r>").arg(p, s.rPr, content);
    if (s.simple) {
        // An empty tag has no inside to insert into, so it is rewritten: "<w:fldSimple a="b" />"
        // loses "/>" and the blank, then gets ">", the run and its end tag.
        if (s.selfClosed) {
            QString open = s.startTag;
            open.chop(2);
            while (open.endsWith(QLatin1Char(' '))) open.chop(1);
            edits.push_back({s.start, s.end,
                open + QLatin1Char('>') + run + QStringLiteral("</") + s.qualifiedName + QLatin1Char('>')});
        } else {
            edits.push_back({s.contentStart, s.contentStart, run});
        }
        return;
    }
    if (s.hasSeparate) {
        // With separator and end marker in different runs, a new run fits right behind the
        // separator's. If they share one, only bare content can go between them, since a run
        // cannot be nested directly in a run.
        if (s.sepRunStart >= 0 && s.sepRunStart != s.endRunStart && s.sepRunEnd >= 0)
            edits.push_back({s.sepRunEnd, s.sepRunEnd, run});
        else if (s.sepCharEnd >= 0)
            edits.push_back({s.sepCharEnd, s.sepCharEnd, content});
        return;
    }
    // No result yet: the separator and the result go right before the end
    // marker, inside its run (which may hold the instruction's last part).
    const QString separate = QStringLiteral("<%1fldChar %1fldCharType=\"separate\"/>").arg(p);
    edits.push_back({s.endCharStart, s.endCharStart, separate + content});
}

// Works from the last edit to the first, so a replacement never shifts the offsets still to come.
// limit is the start of the edit made last; after 15 to 30 is replaced, an edit of 10 to 20
// reaches past 15 and is skipped.
QString ApplyEdits(const QString& text, std::vector<TEdit> edits)
{
    std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.start > b.start; });
    QString out = text;
    qint64 limit = text.size();
    for (const TEdit& e : edits) {
        if (e.end > limit) continue;  // overlaps an edit already made
        out.replace(e.start, e.end - e.start, e.text);
        limit = e.start;
    }
    return out;
}

// Yields a name as archive entries carry it, without a leading slash: "/word/document.xml" gives
// "word/document.xml", and "../media/a.png" from "word" gives "media/a.png". A ".." above the top
// is ignored.
QString ResolveTarget(const QString& base, const QString& target)
{
    QString t = target;
    if (t.startsWith(QLatin1Char('/'))) return t.mid(1);
    QStringList parts = base.isEmpty() ? QStringList() : base.split(QLatin1Char('/'));
    for (const QString& piece : t.split(QLatin1Char('/'))) {
        if (piece == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
        } else if (piece != QLatin1String(".") && !piece.isEmpty()) {
            parts << piece;
        }
    }
    return parts.join(QLatin1Char('/'));
}

// Where a part's root element ends, and the values of the attribute attr
// of the root's children named child.
struct TRootEnd {
    qint64 at = -1;           // its end tag's "<"; for an empty root the offset after its "/>"
    bool selfClosed = false;  // the root is one empty tag
    QString qualifiedName;
    QString prefix() const
    {
        return qualifiedName.contains(QLatin1Char(':')) ? qualifiedName.section(QLatin1Char(':'), 0, 0) + u':'
                                                        : QString();
    }
};

// Reads the part to its end even though only the root matters, so damage anywhere is found before
// the text is edited. Values are appended for direct children of the root only.
TRootEnd RootEnd(
    const QString& text, const QString& part, const QString& child, const QString& attr, QStringList& values)
{
    QXmlStreamReader r(text);
    int depth = 0;
    TRootEnd end;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        CheckToken(r, part);
        if (t == QXmlStreamReader::StartElement) {
            if (++depth > kMaxDepth) Damaged(part, QStringLiteral("příliš hluboké vnoření prvků"));
            if (depth == 1) end.qualifiedName = r.qualifiedName().toString();
            if (depth == 2 && r.name() == child) values << r.attributes().value(attr).toString();
        } else if (t == QXmlStreamReader::EndElement) {
            if (--depth == 0) {
                const qint64 after = r.characterOffset();
                // For "<Types/>" the last "<" is that of the tag itself and is followed by "T",
                // not "/", which marks the root as empty; at then moves behind the tag.
                end.at = text.lastIndexOf(QLatin1Char('<'), after - 1);
                end.selfClosed = text.mid(end.at, 2) != QLatin1String("</");
                if (end.selfClosed) end.at = after;
            }
        }
    }
    if (r.hasError() || end.at < 0)
        Damaged(part, r.hasError() ? r.errorString() : QStringLiteral("nemá kořenový prvek"));
    return end;
}

// Puts xml at the end of the root element's content (an empty root tag
// gets an end tag).
void InsertInRoot(QString& text, const TRootEnd& end, const QString& xml)
{
    // The insertion moves the end tag, so end must not be used again on the changed text.
    if (!end.selfClosed) {
        text.insert(end.at, xml);
        return;
    }
    // In an empty root tag everything from its last slash is replaced by ">", the new content and
    // an end tag of the same qualified name.
    const qint64 slash = text.lastIndexOf(QLatin1Char('/'), end.at - 1);
    text.replace(
        slash, end.at - slash, QLatin1Char('>') + xml + QStringLiteral("</") + end.qualifiedName + u'>');
}

// Where the bookmark named name starts: the offset right after its start
// marker and whether that marker stands in a paragraph (else between
// paragraphs); -1 when the part has no such bookmark in either place.
qint64 BookmarkStart(const QString& text, const QString& part, const QString& name, bool& inParagraph)
{
    QXmlStreamReader r(text);
    QStringList stack;
    bool found = false;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        CheckToken(r, part);
        if (t == QXmlStreamReader::StartElement) {
            const bool w = r.namespaceUri() == kW;
            const QString parent = stack.isEmpty() ? QString() : stack.back();
            // The parent limits the match to places where a run or a paragraph can be inserted.
            // The first match wins.
            if (!found && w && r.name() == QLatin1String("bookmarkStart")
                && r.attributes().value(kW, QStringLiteral("name")) == name
                && (parent == QLatin1String("p") || parent == QLatin1String("body")
                    || parent == QLatin1String("tc"))) {
                found = true;
                inParagraph = parent == QLatin1String("p");
            }
            stack << (w ? r.name().toString() : QString());
        } else if (t == QXmlStreamReader::EndElement) {
            if (!stack.isEmpty()) stack.removeLast();
            // The first end tag after the match is the marker's own, so the offset is right behind
            // it, whether it is written as one empty tag or as a pair.
            if (found) return r.characterOffset();
        }
    }
    return -1;
}

// The inline drawing of an embedded picture (its relationship rel), with
// the namespaces it needs declared where they are used.
QString InlineDrawing(const QString& p, const QString& rel, qint64 cx, qint64 cy, int id, const QString& file)
{
    // Each arg call fills the lowest marker left, in all its places, so the calls must follow the
    // numbering. The size stands twice, for the space in the line and for the picture itself.
    return QStringLiteral(
        "<%1r><%1drawing>"
        "<wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
        "distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
        "<wp:extent cx=\"%2\" cy=\"%3\"/><wp:docPr id=\"%4\" name=\"Obrázek %4\"/>"
        "<wp:cNvGraphicFramePr>"
        "<a:graphicFrameLocks xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
        "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
        "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"%5\"/><pic:cNvPicPr/></pic:nvPicPr>"
        "<pic:blipFill><a:blip "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "r:embed=\"%6\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
        "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%2\" cy=\"%3\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
        "</pic:pic></a:graphicData></a:graphic></wp:inline></%1drawing></%1r>")
        .arg(p)
        .arg(cx)
        .arg(cy)
        .arg(id)
        .arg(Escape(file, true), Escape(rel, true));
}

}  // namespace

// parts holds the package's entries in order, xml the decoded texts of the main part, headers and
// footers. Edits to those go to the text only, leaving their bytes in parts as loaded, so contents
// should be fetched through part().
struct TDocument::Private {
    QList<archive::TMemoryEntry> parts;
    QString main;
    struct TXmlPart {
        QString text;
        // Whether the bytes began with a byte order mark, which the text itself does not hold.
        bool bom = false;
        // Unset until a text is edited; such a part is written with its original bytes.
        bool changed = false;
    };
    QHash<QString, TXmlPart> xml;  // the parts whose fields are read
    QStringList fieldParts;        // in the order fields are listed

    // An exact comparison, case included. Entries are only ever appended, so an index stays valid
    // while a method works.
    int index(const QString& name) const
    {
        for (int i = 0; i < parts.size(); ++i)
            if (parts[i].name == name) return i;
        return -1;
    }
};

TDocument::TDocument() : d(std::make_unique<Private>()) { }
// Defined here because the unique_ptr needs the complete Private to destroy it.
TDocument::~TDocument() = default;

archive::TMemoryLimits TDocument::DefaultLimits() { return archive::TMemoryLimits(); }

std::unique_ptr<TDocument> TDocument::FromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EDocumentError(QStringLiteral("Dokument %1 nelze otevřít: %2").arg(path, f.errorString()));
    const archive::TMemoryLimits limits = DefaultLimits();
    // Checked before reading, so an oversized file is never loaded into memory.
    if (f.size() > limits.maxTotalBytes)
        throw EDocumentError(QStringLiteral("Dokument %1 je příliš velký.").arg(path));
    return FromBytes(f.readAll(), path, limits);
}

// Checks in the order of dependence: the archive, the content types, the package relationships,
// the main part they name, then each part with fields. A document is returned only after all of
// them passed.
std::unique_ptr<TDocument> TDocument::FromBytes(
    const QByteArray& bytes, const QString& name, const archive::TMemoryLimits& limits)
{
    std::unique_ptr<TDocument> doc(new TDocument);
    doc->m_fileName = name;
    Private& p = *doc->d;
    try {
        p.parts = archive::ReadArchiveBytes(bytes, name, limits);
    } catch (const archive::EArchiveError& e) {
        // Archive errors are passed on as document errors, so callers have one type to catch.
        throw EDocumentError(e.Message());
    }
    // insertPicture uses the content types entry without looking again whether it exists, so it
    // has to be required here.
    if (p.index(QStringLiteral("[Content_Types].xml")) < 0)
        Damaged(name, QStringLiteral("chybí popis typů obsahu"));
    const int rels = p.index(QStringLiteral("_rels/.rels"));
    if (rels < 0) Damaged(name, QStringLiteral("chybí vztahy balíčku"));
    {
        bool bom = false;
        const QString text = DecodePart(p.parts[rels].bytes, QStringLiteral("_rels/.rels"), bom);
        QXmlStreamReader r(text);
        int depth = 0;
        while (!r.atEnd()) {
            const QXmlStreamReader::TokenType t = r.readNext();
            CheckToken(r, QStringLiteral("_rels/.rels"));
            if (t == QXmlStreamReader::StartElement) {
                if (++depth > kMaxDepth) Damaged(name, QStringLiteral("příliš hluboké vnoření prvků"));
                // The first relationship whose type ends this way names the main part; the start
                // of the type is not compared.
                if (r.name() == QLatin1String("Relationship")
                    && r.attributes().value(QStringLiteral("Type")).endsWith(QLatin1String("/officeDocument"))
                    && p.main.isEmpty())
                    p.main = ResolveTarget({}, r.attributes().value(QStringLiteral("Target")).toString());
            } else if (t == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        if (r.hasError()) Damaged(QStringLiteral("_rels/.rels"), r.errorString());
    }
    if (p.main.isEmpty() || p.index(p.main) < 0) Damaged(name, QStringLiteral("chybí hlavní část dokumentu"));
    // For "word/document.xml" this is "word/"; a main part at the top of the package gives an
    // empty folder.
    const QString folder = p.main.contains(QLatin1Char('/'))
        ? p.main.section(QLatin1Char('/'), 0, -2) + QLatin1Char('/')
        : QString();
    // Headers and footers are found by name, directly in the main part's folder:
    // "word/header2.xml" matches, "word/sub/header2.xml" does not.
    static const QRegularExpression side(QStringLiteral("^(header|footer)[0-9]*\\.xml$"));
    p.fieldParts << p.main;
    for (const archive::TMemoryEntry& e : p.parts)
        if (e.name.startsWith(folder) && side.match(e.name.mid(folder.size())).hasMatch())
            p.fieldParts << e.name;
    for (const QString& part : p.fieldParts) {
        Private::TXmlPart x;
        x.text = DecodePart(p.parts[p.index(part)].bytes, part, x.bom);
        ScanPart(x.text, part);  // refuses a damaged part now
        p.xml.insert(part, x);
    }
    return doc;
}

QString TDocument::mainPart() const { return d->main; }

QStringList TDocument::partNames() const
{
    QStringList out;
    for (const archive::TMemoryEntry& e : d->parts) out << e.name;
    return out;
}

// The bytes as they would be written: an edited text first, else the entry as it stands. An
// unknown name gives an empty array.
QByteArray TDocument::part(const QString& name) const
{
    const auto x = d->xml.constFind(name);
    if (x != d->xml.constEnd() && x->changed)
        return (x->bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + x->text.toUtf8();
    const int i = d->index(name);
    if (i < 0) return {};
    // A package made from a template is declared an ordinary document on the way out; the stored
    // entry keeps its wording.
    if (name == QLatin1String("[Content_Types].xml")) {
        QByteArray b = d->parts[i].bytes;
        b.replace("wordprocessingml.template.main+xml", "wordprocessingml.document.main+xml");
        return b;
    }
    return d->parts[i].bytes;
}

// Scans afresh on each call, so earlier fillings show in the results. The main part's fields come
// first, then headers and footers in package order.
QList<TDocField> TDocument::fields() const
{
    QList<TDocField> out;
    for (const QString& part : d->fieldParts)
        for (const TSpan& s : ScanPart(d->xml[part].text, part).spans) out << s.field;
    return out;
}

// Fills each field of exactly this name, in headers and footers too, and returns how many matched.
int TDocument::setField(const QString& name, const QString& text)
{
    return fillFields([&](const TDocField& f) -> std::optional<QString> {
        if (f.name == name) return text;
        return std::nullopt;
    });
}

// Asks value once for each field. No value leaves the field as it is, while an empty string clears
// its result.
int TDocument::fillFields(const std::function<std::optional<QString>(const TDocField&)>& value)
{
    int count = 0;
    for (const QString& part : d->fieldParts) {
        Private::TXmlPart& x = d->xml[part];
        std::vector<TEdit> edits;
        // All edits of a part are gathered before one is applied, since they share the offsets of
        // this single scan.
        for (const TSpan& s : ScanPart(x.text, part).spans) {
            const std::optional<QString> v = value(s.field);
            if (!v) continue;
            FillEdits(s, *v, edits);
            ++count;
        }
        if (edits.empty()) continue;
        x.text = ApplyEdits(x.text, std::move(edits));
        x.changed = true;
    }
    return count;
}

// Returns false when neither a bookmark nor a field has the name. New texts are prepared in local
// copies first, so an error or a false return leaves the package as it was.
bool TDocument::insertPicture(const QString& name, const TPicture& picture)
{
    const QString ext = picture.extension.toLower();
    QString contentType;
    if (ext == QLatin1String("jpeg") || ext == QLatin1String("jpg"))
        contentType = QStringLiteral("image/jpeg");
    else if (ext == QLatin1String("png"))
        contentType = QStringLiteral("image/png");
    else
        throw EDocumentError(
            QStringLiteral("Obrázek typu „%1“ nelze do dokumentu vložit.").arg(picture.extension));
    if (picture.widthPx <= 0 || picture.heightPx <= 0 || picture.bytes.isEmpty())
        throw EDocumentError(QStringLiteral("Obrázek bez rozměrů nelze do dokumentu vložit."));

    // Where it goes: after the bookmark's start, else before the field.
    Private::TXmlPart& x = d->xml[d->main];
    const TScan scan = ScanPart(x.text, d->main);
    bool inParagraph = true;
    qint64 at = BookmarkStart(x.text, d->main, name, inParagraph);
    if (at < 0) {
        for (const TSpan& s : scan.spans) {
            if (s.field.name != name) continue;
            // The picture goes in front of the whole field, between runs; the field itself stays.
            at = s.simple ? s.start : s.beginRunStart;
            inParagraph = true;
            break;
        }
    }
    if (at < 0) return false;

    // The image part, beside the main part in "media".
    const QString folder = d->main.contains(QLatin1Char('/'))
        ? d->main.section(QLatin1Char('/'), 0, -2) + QLatin1Char('/')
        : QString();
    QString file;
    // Takes the lowest free number, so existing pictures are never replaced.
    for (int n = 1;; ++n) {
        file = QStringLiteral("image%1.%2").arg(n).arg(ext);
        if (d->index(folder + QStringLiteral("media/") + file) < 0) break;
    }

    // Its relationship from the main part (the relationships part is made
    // when the main part has none).
    const QString relsName
        = folder + QStringLiteral("_rels/") + d->main.section(QLatin1Char('/'), -1) + QStringLiteral(".rels");
    int relsIndex = d->index(relsName);
    QString relsText;
    bool relsBom = false;
    if (relsIndex >= 0) {
        relsText = DecodePart(d->parts[relsIndex].bytes, relsName, relsBom);
    } else {
        relsText = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "</Relationships>");
    }
    QStringList ids;
    const TRootEnd relsEnd
        = RootEnd(relsText, relsName, QStringLiteral("Relationship"), QStringLiteral("Id"), ids);
    // Ids must be unique within the relationships part; with rId1 and rId3 taken this gives rId2.
    QString rel;
    for (int n = 1;; ++n) {
        rel = QStringLiteral("rId%1").arg(n);
        if (!ids.contains(rel)) break;
    }
    // The target is relative to the main part's folder, so the folder is left out here although
    // the entry's name below carries it. The root's own prefix keeps the new element in its
    // namespace.
    InsertInRoot(relsText, relsEnd,
        QStringLiteral("<%1Relationship Id=\"%2\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                       "Target=\"media/%3\"/>")
            .arg(relsEnd.prefix(), rel, Escape(file, true)));

    // Its content type, by its extension, unless the package has it.
    const QString typesName = QStringLiteral("[Content_Types].xml");
    const int typesIndex = d->index(typesName);
    bool typesBom = false;
    QString typesText = DecodePart(d->parts[typesIndex].bytes, typesName, typesBom);
    QStringList extensions;
    const TRootEnd typesEnd
        = RootEnd(typesText, typesName, QStringLiteral("Default"), QStringLiteral("Extension"), extensions);
    bool known = false;
    // Extensions are compared without case, so an entry for "PNG" serves a "png" picture and no
    // second one is added.
    for (const QString& e : extensions) known = known || e.compare(ext, Qt::CaseInsensitive) == 0;
    if (!known)
        InsertInRoot(typesText, typesEnd,
            QStringLiteral("<%1Default Extension=\"%2\" ContentType=\"%3\"/>")
                .arg(typesEnd.prefix(), ext, contentType));

    // The drawing, its size in English metric units (9525 a pixel at 96
    // pixels an inch), at most six inches wide.
    constexpr qint64 kEmuPerPixel = 9525;
    constexpr qint64 kMaxWidth = 6 * 914400;
    qint64 cx = qint64(picture.widthPx) * kEmuPerPixel;
    qint64 cy = qint64(picture.heightPx) * kEmuPerPixel;
    // 1200 by 600 pixels is 11430000 by 5715000 units; the width is cut to 5486400 and the height
    // becomes 2743200. The height must be computed first, while cx still holds the full width. Up
    // to 576 pixels nothing changes.
    if (cx > kMaxWidth) {
        cy = cy * kMaxWidth / cx;
        cx = kMaxWidth;
    }
    int id = 1;
    static const QRegularExpression docPr(
        QStringLiteral("<[A-Za-z0-9_.-]*:?docPr\\b[^>]*\\bid=\"([0-9]+)\""));
    // One above the highest drawing id in the main part, or 1 when there is none, so ids 1 and 7
    // give 8.
    for (QRegularExpressionMatchIterator it = docPr.globalMatch(x.text); it.hasNext();)
        id = std::max(id, it.next().captured(1).toInt() + 1);
    QString drawing = InlineDrawing(scan.prefix, rel, cx, cy, id, file);
    // Outside a paragraph a run cannot stand alone, so the drawing gets a paragraph of its own.
    if (!inParagraph) drawing = QStringLiteral("<%1p>%2</%1p>").arg(scan.prefix, drawing);

    // Everything checked: the package changes now.
    x.text.insert(at, drawing);
    x.changed = true;
    const QByteArray relsBytes = (relsBom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + relsText.toUtf8();
    if (relsIndex >= 0)
        d->parts[relsIndex].bytes = relsBytes;
    else
        d->parts.append({relsName, relsBytes});
    if (!known)
        d->parts[typesIndex].bytes
            = (typesBom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + typesText.toUtf8();
    // The picture's bytes are stored as given, under the name its relationship points to.
    d->parts.append({folder + QStringLiteral("media/") + file, picture.bytes});
    return true;
}

// Adds paragraphs at the end of the body, one for each piece between CR characters. "A", CR, "B",
// form feed, "C" gives a paragraph with A and one with B, a page break and C; an empty text adds
// one empty paragraph.
void TDocument::typeAtEnd(const QString& text)
{
    Private::TXmlPart& x = d->xml[d->main];
    const TScan scan = ScanPart(x.text, d->main);
    // The body's section properties must remain its last child, so new paragraphs go in front of
    // them.
    const qint64 at = scan.bodySectPr >= 0 ? scan.bodySectPr : scan.bodyEnd;
    if (at < 0) Damaged(d->main, QStringLiteral("chybí tělo dokumentu"));
    const QString& p = scan.prefix;
    QString xml;
    for (const QString& paragraph : text.split(QLatin1Char('\r'))) {
        xml += QStringLiteral("<%1p>").arg(p);
        QString piece;
        // An empty piece must not reach RunContent, which would return an empty text element and
        // add a needless run beside a page break.
        auto flush = [&] {
            if (!piece.isEmpty()) xml += QStringLiteral("<%1r>%2</%1r>").arg(p, RunContent(piece, p));
            piece.clear();
        };
        for (QChar c : paragraph) {
            if (c == QLatin1Char('\f')) {
                flush();
                xml += QStringLiteral("<%1r><%1br %1type=\"page\"/></%1r>").arg(p);
            } else {
                piece += c;
            }
        }
        flush();
        xml += QStringLiteral("</%1p>").arg(p);
    }
    x.text.insert(at, xml);
    x.changed = true;
}

// Packs the entries in their loaded order, added ones last, each with the contents part() gives.
QByteArray TDocument::ToBytes() const
{
    QList<archive::TMemoryEntry> entries;
    for (const archive::TMemoryEntry& e : d->parts) entries.append({e.name, part(e.name)});
    try {
        return archive::ArchiveBytes(entries);
    } catch (const archive::EArchiveError& e) {
        throw EDocumentError(e.Message());
    }
}

void TDocument::Save(const QString& path) const
{
    try {
        // ToBytes finishes before the write is called, so a failure while packing leaves the
        // target file untouched.
        archive::WriteFileAtomically(path, ToBytes());
    } catch (const archive::EArchiveError& e) {
        throw EDocumentError(QStringLiteral("Dokument %1 nelze uložit: %2").arg(path, e.Message()));
    }
}

}  // namespace dx::document
