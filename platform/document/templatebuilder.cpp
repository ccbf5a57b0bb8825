/*
 * Turns a line-based description into the bytes of a zipped WordprocessingML package. One pass
 * over the lines appends paragraphs to a single body string, with escaping and run markup left to
 * small helpers, and a running number ties bookmark starts to their ends. The finished body is
 * then set between a fixed head and page setup and packed with fixed styles, content types,
 * relationships and properties. Bad statements and archive failures both leave as EDocumentError,
 * and the file variant builds the whole package before it touches the disk.
 */
#include "platform/document/templatebuilder.h"

#include "platform/archive/archive.h"
#include "platform/document/document.h"

#include <QRegularExpression>
#include <QStringList>

namespace dx::document {

namespace {

// Declares UTF-8, so the parts that start with it have to be stored through toUtf8().
const char* const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The ampersand has to go first: replacing "<" before it would turn "a<b" into "a&lt;b" and then
// into "a&amp;lt;b". Quotes matter just in attribute values, which the markup here puts in double
// quotes.
QString Esc(const QString& text, bool attribute = false)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    if (attribute) out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

// rPr goes in as ready markup, while text is escaped. xml:space="preserve" keeps the blanks at the
// edges, which matter because a paragraph is cut into runs around its fields. Both values go in
// with one arg call, so a "%2" inside the text is not taken for a placeholder.
QString TextRun(const QString& text, const QString& rPr = {})
{
    return QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>").arg(rPr, Esc(text));
}

// A text form field as a word processor writes it: its begin marker with
// the form data, the instruction, the separator, the result and the end
// marker each in a run of its own, inside a bookmark of its name.
QString FormField(const QString& name, const QString& defaultText, int id)
{
    // An empty default would leave nothing to see between the separator and the end marker, so
    // five en spaces are shown instead; the w:default value itself stays empty.
    const QString shown = defaultText.isEmpty() ? QString(5, QChar(0x2002)) : defaultText;
    // The number is filled in before the strings, so a "%1" typed in a default text stays as it
    // is. The start and end of the bookmark are paired by this id.
    return QStringLiteral(
               "<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/>"
               "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"%2\"/><w:enabled/>"
               "<w:calcOnExit w:val=\"0\"/><w:textInput><w:default w:val=\"%3\"/></w:textInput>"
               "</w:ffData></w:fldChar></w:r>"
               "<w:r><w:instrText xml:space=\"preserve\"> FORMTEXT </w:instrText></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>")
               .arg(id)
               .arg(Esc(name, true), Esc(defaultText, true))
        + TextRun(shown)
        + QStringLiteral("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:bookmarkEnd w:id=\"%1\"/>").arg(id);
}

// The reason is inserted last, so percent signs quoted from the description are left alone.
// Callers pass the line counted from 1.
[[noreturn]] void Refuse(int line, const QString& why)
{
    throw EDocumentError(QStringLiteral("Popis šablony, řádek %1: %2").arg(line).arg(why));
}

}  // namespace

QByteArray BuildDocumentBytes(const QString& description)
{
    QString body;
    // Runs through the whole document, not per paragraph, so no two bookmarks share an id.
    int id = 0;
    // The name ends at the first "|", but the default may hold more of them: {A|b|c} gives name A
    // and default "b|c". A brace without a partner does not match and stays plain text, while {}
    // matches and is then refused for its empty name.
    static const QRegularExpression fieldRe(QStringLiteral("\\{([^{}|]*)(\\|([^{}]*))?\\}"));
    // One ASCII letter or underscore and up to 39 more characters, so 1 to 40 in all.
    static const QRegularExpression nameRe(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,39}$"));
    const QStringList lines = description.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Skipped lines still count in n, which keeps the reported line numbers true. Trimming
        // serves this test alone: a statement indented by a space gives an empty word below and is
        // refused.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        // Everything after the first space, further spaces included.
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (word == QLatin1String("title")) {
            // Braces in a title are not looked at and come out as text. w:sz counts half-points,
            // so 32 is 16 pt.
            body += QStringLiteral("<w:p><w:pPr><w:spacing w:after=\"240\"/></w:pPr>")
                + TextRun(rest, QStringLiteral("<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr>"))
                + QStringLiteral("</w:p>");
        } else if (word == QLatin1String("p")) {
            body += QStringLiteral("<w:p>");
            // End of the part of rest already written. For "Dear {NAME|Sir}," the match spans 5 to
            // 15: "Dear " becomes a run, then the field, at moves to 15, and the "," left over is
            // written after the loop.
            qsizetype at = 0;
            QRegularExpressionMatchIterator it = fieldRe.globalMatch(rest);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                if (m.capturedStart() > at) body += TextRun(rest.mid(at, m.capturedStart() - at));
                const QString name = m.captured(1).trimmed();
                if (!nameRe.match(name).hasMatch())
                    Refuse(n + 1, QStringLiteral("chybný název pole „%1“").arg(name));
                // The name was trimmed, the default keeps its blanks; without a "|" the third
                // group is empty.
                body += FormField(name, m.captured(3), id++);
                at = m.capturedEnd();
            }
            if (at < rest.size()) body += TextRun(rest.mid(at));
            body += QStringLiteral("</w:p>");
        } else if (word == QLatin1String("break")) {
            body += QStringLiteral("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
        } else {
            Refuse(n + 1, QStringLiteral("neznámý příkaz „%1“").arg(word));
        }
    }
    const QString w = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    // The body is joined on after arg(w) has run, so a "%1" in the description cannot be replaced
    // by the namespace.
    const QString document = QString::fromLatin1(kHead)
        + QStringLiteral("<w:document xmlns:w=\"%1\"><w:body>").arg(w) + body
        + QStringLiteral(
            "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1417\" w:right=\"1417\" "
            "w:bottom=\"1417\" w:left=\"1417\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
            "</w:sectPr></w:body></w:document>");
    const QString styles = QString::fromLatin1(kHead)
        + QStringLiteral(
            "<w:styles xmlns:w=\"%1\"><w:docDefaults><w:rPrDefault><w:rPr>"
            "<w:rFonts w:ascii=\"Liberation Serif\" w:hAnsi=\"Liberation Serif\" w:cs=\"Liberation Serif\"/>"
            "<w:sz w:val=\"24\"/><w:lang w:val=\"cs-CZ\"/></w:rPr></w:rPrDefault>"
            "<w:pPrDefault><w:pPr><w:spacing w:after=\"120\"/></w:pPr></w:pPrDefault></w:docDefaults>"
            "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
            "</w:style></w:styles>")
              .arg(w);
    // The main part is declared as a template, not as a plain document. The overrides name parts
    // by absolute path and must follow any renaming in the entries below.
    const QString types = QString::fromLatin1(kHead)
        + QStringLiteral(
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/>"
            "<Override PartName=\"/word/styles.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
            "<Override PartName=\"/docProps/core.xml\" "
            "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
            "<Override PartName=\"/docProps/app.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/></"
            "Types>");
    const QString rels = QString::fromLatin1(kHead)
        + QStringLiteral(
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"word/document.xml\"/>"
            "<Relationship Id=\"rId2\" "
            "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
            "Target=\"docProps/core.xml\"/>"
            "<Relationship Id=\"rId3\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "extended-properties\" "
            "Target=\"docProps/app.xml\"/></Relationships>");
    // Targets here are relative to the folder of the main part, so "styles.xml" means
    // word/styles.xml.
    const QString docRels = QString::fromLatin1(kHead)
        + QStringLiteral(
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/></Relationships>");
    const QString core = QString::fromLatin1(kHead)
        + QStringLiteral(
            "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
            "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
            "<dc:creator>Dendrix24</dc:creator></cp:coreProperties>");
    const QString app = QString::fromLatin1(kHead)
        + QStringLiteral("<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "extended-properties\"><Application>Dendrix24</Application></Properties>");
    const QList<archive::TMemoryEntry> entries {
        {QStringLiteral("[Content_Types].xml"), types.toUtf8()},
        {QStringLiteral("_rels/.rels"), rels.toUtf8()},
        {QStringLiteral("docProps/core.xml"), core.toUtf8()},
        {QStringLiteral("docProps/app.xml"), app.toUtf8()},
        {QStringLiteral("word/document.xml"), document.toUtf8()},
        {QStringLiteral("word/styles.xml"), styles.toUtf8()},
        {QStringLiteral("word/_rels/document.xml.rels"), docRels.toUtf8()},
    };
    // Archive errors are rethrown as the document error, so callers have a single type to catch.
    try {
        return archive::ArchiveBytes(entries);
    } catch (const archive::EArchiveError& e) {
        throw EDocumentError(e.Message());
    }
}

void BuildDocumentFile(const QString& description, const QString& path)
{
    // Built first, so a refused description throws before anything is written at path.
    const QByteArray bytes = BuildDocumentBytes(description);
    try {
        archive::WriteFileAtomically(path, bytes);
    } catch (const archive::EArchiveError& e) {
        throw EDocumentError(QStringLiteral("Šablonu %1 nelze uložit: %2").arg(path, e.Message()));
    }
}

}  // namespace dx::document
