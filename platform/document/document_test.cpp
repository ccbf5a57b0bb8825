/*
 * Takes document packages through a full round: a package is built in memory or read from the
 * letter template, changed through TDocument, written out and read back by other means than the
 * code under test. Python's zipfile and XML reader check the structure, LibreOffice and the PDF
 * tools check what a reader would see. The small packages come from one helper with a fixed order
 * of entries, and tests that damage a package rely on that order. Values for the letter come from
 * one shared table, which serves both the filling and the expected text.
 */
#include "platform/document/document.h"

#include "platform/document/templatebuilder.h"
#include "platform/office/office.h"

#include <QMap>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/testmain/python.h"
#include <csignal>
#include <sys/resource.h>

using namespace dx::document;

namespace {

// The macro must expand to a string literal, because the folder and the file name are joined by
// the compiler before QStringLiteral sees them.
QString LetterTemplate() { return QStringLiteral(DX_DOCUMENT_TEMPLATES "/dopis_vlastnikovi.dotx"); }

// Runs python3 (its own zipfile and XML reader only) with the arguments;
// its standard output. A failure of the script fails the test.
QString RunPython(const QString& script, const QStringList& arguments)
{
    const dx::testing::TPythonRun p = dx::testing::RunPython(script, arguments, {}, 60000);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value. After a failure the caller still goes on with whatever the script printed.
    EXPECT_TRUE(p.ok()) << "python3 failed: " << p.err.toStdString();
    return QString::fromUtf8(p.out);
}

// "name=result" of every text form field and merge field of the document's
// main part, as python's XML reader finds them: the runs walked in order,
// the field's name taken from its form data or its instruction, its result
// the text between its separator and its end.
QStringList PythonFields(const QString& path)
{
    // A stack keeps nested fields apart: text counts for the innermost open field, as instruction
    // before its separator and as result after it. Without a form field name the second word of
    // the instruction is taken, so " MERGEFIELD PSC_C " gives PSC_C. Fields with markers are
    // printed at their end marker, so an inner one comes before the field around it. A line break
    // is shown as "|", which keeps each field on one output line.
    const QString out = RunPython(QStringLiteral(R"(
import sys, zipfile, xml.etree.ElementTree as ET
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('word/document.xml'))
stack = []
for el in root.iter():
    if el.tag == W + 'fldChar':
        t = el.get(W + 'fldCharType')
        if t == 'begin':
            n = el.find(W + 'ffData/' + W + 'name')
            stack.append({'name': n.get(W + 'val') if n is not None else None, 'instr': '', 'res': '', 'sep': False})
        elif t == 'separate' and stack:
            stack[-1]['sep'] = True
        elif t == 'end' and stack:
            f = stack.pop()
            name = f['name'] or f['instr'].replace('"', '').split()[1]
            print('%s=%s' % (name, f['res']))
    elif el.tag == W + 'instrText' and stack and not stack[-1]['sep']:
        stack[-1]['instr'] += el.text or ''
    elif el.tag == W + 't' and stack and stack[-1]['sep']:
        stack[-1]['res'] += el.text or ''
    elif el.tag == W + 'br' and stack and stack[-1]['sep']:
        stack[-1]['res'] += '|'
    elif el.tag == W + 'fldSimple':
        res = ''.join((e.text or '') if e.tag == W + 't' else '|' for e in el.iter() if e.tag in (W + 't', W + 'br'))
        print('%s=%s' % (el.get(W + 'instr').replace('"', '').split()[1], res))
)"),
        {path});
    // The output ends with a line end, which would otherwise add an empty last entry to the list.
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The body texts in the tests use the prefix "w", which Package binds to this namespace. Python's
// reader compares the namespace and not the prefix.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// A package around a main part's body (and further parts).
QByteArray Package(const QString& body, const QList<dx::archive::TMemoryEntry>& more = {})
{
    // The order is part of the contract: content types at 0, package relationships at 1, the main
    // part at 2. Tests reach for these indexes after reading the package back, or drop the last
    // entry to lose the main part. The body is joined on after arg() has run, so a "%1" in it
    // would stay as it is.
    QList<dx::archive::TMemoryEntry> entries {
        {QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
            "Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
            "Extension=\"xml\" "
            "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "</Types>"},
        {QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"word/document.xml\"/></Relationships>"},
        {QStringLiteral("word/document.xml"),
            (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"%1\"><w:body>")
                    .arg(kW)
                + body + QStringLiteral("<w:sectPr/></w:body></w:document>"))
                .toUtf8()},
    };
    // Further parts go last, so the indexes of the first three hold. They get no relationship, and
    // an extension other than "rels" or "xml" gets no content type, which suits parts the model is
    // to carry along unread.
    entries += more;
    return dx::archive::ArchiveBytes(entries);
}

// The bytes of one entry, read straight through the archive layer so that TDocument has no hand in
// the comparison.
QByteArray Entry(const QByteArray& package, const QString& name)
{
    for (const auto& e : dx::archive::ReadArchiveBytes(package, QStringLiteral("x")))
        if (e.name == name) return e.bytes;
    // A name that is absent gives the same empty array as an entry without bytes.
    return {};
}

// The values are chosen to be awkward: letters outside ASCII test the encoding, and "<&>" must be
// escaped in the XML and come back unchanged.
const QHash<QString, QString> kOwner {
    {QStringLiteral("MAJ_NAZ_C"), QStringLiteral("Josef Dvořák")},
    {QStringLiteral("AdrUlice_C"), QStringLiteral("Lesní")},
    {QStringLiteral("AdrCDomu_C"), QStringLiteral("12")},
    {QStringLiteral("PSC_C"), QStringLiteral("39301")},
    {QStringLiteral("AdrObec_C"), QStringLiteral("Pelhřimov")},
    {QStringLiteral("LHC_NAZ"), QStringLiteral("Horní les")},
    {QStringLiteral("LesniPoz_C"), QStringLiteral("12.50")},
    {QStringLiteral("ODB_SPR_C"), QStringLiteral("Ing. Marek <&> Novák")},
};

// The answer for fillFields. A field whose column is not in the table gets no value, which leaves
// it unfilled and uncounted.
std::optional<QString> OwnerValue(const TDocField& f)
{
    // A column used twice in a template has a numbered second field: "MAJ_NAZ_C__1" is cut at the
    // double underscore to "MAJ_NAZ_C". Single underscores are part of the name and stay.
    const QString column = f.name.section(QStringLiteral("__"), 0, 0);
    if (kOwner.contains(column)) return kOwner.value(column);
    return std::nullopt;
}

// A JPEG picture of that size.
TPicture Jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels. Filling it makes two calls with the same size give
    // the same bytes, which the picture test needs when it encodes a picture again to learn its
    // length.
    image.fill(Qt::darkGreen);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Saving fails when Qt has no JPEG writer at hand, and the picture would then have no bytes.
    EXPECT_TRUE(image.save(&buffer, "JPEG"));
    return {buffer.data(), QStringLiteral("jpeg"), width, height};
}

// What python's zipfile and XML reader find of the pictures in the main
// part: for each drawing in document order, "before:<name of the element
// just before its run, with its w:name or field name>|<media part>|<size
// of the media part>|<cx>x<cy>|<content type of the extension>", after
// the drawing's relationship was looked up in the main part's
// relationships.
QStringList PythonPictures(const QString& path)
{
    // The line also names the element after the drawing, as its second column. When the drawing's
    // run is the first thing in a paragraph without properties, the neighbours of the paragraph
    // are looked at instead, so a paragraph made for the picture between two others is placed by
    // what surrounds it. A relationship that is not an embedded image breaks the assertion, and a
    // part that is not in the zip breaks the read; either fails the test through RunPython.
    return RunPython(QStringLiteral(R"(
import sys, zipfile, posixpath, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
WP = '{http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
P = '{http://schemas.openxmlformats.org/package/2006/relationships}'
C = '{http://schemas.openxmlformats.org/package/2006/content-types}'
rels = {r.get('Id'): r for r in ET.fromstring(z.read('word/_rels/document.xml.rels')).iter(P + 'Relationship')}
types = {d.get('Extension').lower(): d.get('ContentType') for d in ET.fromstring(z.read('[Content_Types].xml')).iter(C + 'Default')}
root = ET.fromstring(z.read('word/document.xml'))
parent = {c: p for p in root.iter() for c in p}
for run in root.iter(W + 'r'):
    d = run.find(W + 'drawing')
    if d is None: continue
    box = parent[run]
    if box.tag == W + 'p' and list(box).index(run) == 0 and box.find(W + 'pPr') is None:
        box, run = parent[box], box
    kids = list(box)
    i = kids.index(run)
    prev = kids[i - 1] if i > 0 else None
    if prev is None: before = '-'
    elif prev.tag == W + 'bookmarkStart': before = 'bookmark ' + prev.get(W + 'name')
    else: before = prev.tag.replace(W, '')
    nxt = kids[i + 1] if i + 1 < len(kids) else None
    after = '-' if nxt is None else ('field' if nxt.find(W + 'fldChar') is not None else nxt.tag.replace(W, ''))
    rel = rels[d.find('.//' + A + 'blip').get(R + 'embed')]
    assert rel.get('Type').endswith('/image') and rel.get('TargetMode') is None
    part = posixpath.normpath(posixpath.join('word', rel.get('Target')))
    ext = d.find('.//' + WP + 'extent')
    print('%s|%s|%s|%d|%sx%s|%s' % (before, after, part, len(z.read(part)), ext.get('cx'), ext.get('cy'), types.get(part.rsplit('.', 1)[1].lower())))
)"),
        {path})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

// A picture goes to the field's bookmark (or, without one, before the
// field): an image part in word/media, its relationship, its content type
// and an inline drawing at that place, as python's reader finds them; the
// rest of the main part and every other part keep their bytes.
TEST(Document, PictureAtAFieldsBookmark)
{
    // A complete form field without a bookmark around it: begin marker with the form data,
    // instruction, separator, result, end marker. The cases below add the bookmark inside the
    // paragraph, outside it, or not at all.
    const QString field = QStringLiteral(
        "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"MAPA_1\"/><w:textInput>"
        "<w:default w:val=\"Porostní mapa\"/></w:textInput></w:ffData></w:fldChar></w:r>"
        "<w:r><w:instrText> FORMTEXT </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
        "<w:r><w:t>Porostní mapa</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
    struct Case {
        const char* what;
        QByteArray package;
        QString where;  // the element before the drawing's run (or paragraph) and the one after
    };
    // The places cover both ways of finding the spot, by bookmark and by field. A bookmark between
    // paragraphs cannot be followed by a bare run, so a paragraph has to be made for the drawing
    // there. The first case alone has a second field, LHC_NAZ, for the second picture.
    const std::vector<Case> cases {
        {"bookmark around the field in a paragraph (the template tool's)",
            BuildDocumentBytes(QStringLiteral("p Mapa: {MAPA_1|Porostní mapa} konec\np {LHC_NAZ}")),
            QStringLiteral("bookmark MAPA_1|field")},
        {"bookmark between paragraphs, no relationships part yet",
            Package(QStringLiteral("<w:p><w:r><w:t>a</w:t></w:r></w:p><w:bookmarkStart w:id=\"3\" "
                                   "w:name=\"MAPA_1\"/><w:p>")
                + field + QStringLiteral("</w:p><w:bookmarkEnd w:id=\"3\"/>")),
            QStringLiteral("bookmark MAPA_1|p")},
        {"empty, prefixed relationships root and an empty content-types root",
            [&] {
                // Reads a good package back in order to replace and add single entries, as Package
                // itself writes the content types in one fixed form.
                QList<dx::archive::TMemoryEntry> entries = dx::archive::ReadArchiveBytes(
                    Package(QStringLiteral("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"MAPA_1\"/>") + field
                        + QStringLiteral("<w:bookmarkEnd w:id=\"1\"/></w:p>")),
                    QStringLiteral("x"));
                // A root that closes itself has no end tag to insert before, so it must be opened
                // up to take the new declaration.
                entries[0].bytes
                    = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\" />";
                // Here the namespace is bound to a prefix and there is no default one. A plain
                // "Relationship" without a namespace of its own would be in none, and python's
                // lookup would not find it.
                entries.append({QStringLiteral("word/_rels/document.xml.rels"),
                    "<?xml version=\"1.0\"?><pr:Relationships "
                    "xmlns:pr=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>"});
                return dx::archive::ArchiveBytes(entries);
            }(),
            QStringLiteral("bookmark MAPA_1|field")},
        {"field without a bookmark",
            Package(QStringLiteral("<w:p><w:r><w:t>a</w:t></w:r>") + field + QStringLiteral("</w:p>")),
            QStringLiteral("r|field")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = TDocument::FromBytes(c.package, QStringLiteral("t.dotx"));
        // The state before the change. Parts that the insertion creates are not in it, so the loop
        // below compares just those that were there already.
        QHash<QString, QByteArray> before;
        for (const QString& name : doc->partNames()) before.insert(name, doc->part(name));
        const TPicture picture = Jpeg(1600, 900);
        // Fatal, because the checks that follow look for the picture's part and drawing.
        ASSERT_TRUE(doc->insertPicture(QStringLiteral("MAPA_1"), picture));
        EXPECT_EQ(doc->part(QStringLiteral("word/media/image1.jpeg")), picture.bytes);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() == QLatin1String("word/document.xml")) {
                // Without the drawing's run (and the paragraph made for it)
                // the main part is what it was.
                QString text = QString::fromUtf8(doc->part(it.key()));
                // The wider pattern, with the paragraph, is tried first: taking out the run alone
                // would leave an empty paragraph behind and the comparison would fail. The greedy
                // ".*" is fine here since the part holds a single drawing at this point.
                QString without = text;
                without.remove(
                    QRegularExpression(QStringLiteral("<w:p><w:r><w:drawing>.*</w:drawing></w:r></w:p>")));
                if (without == text)
                    without.remove(
                        QRegularExpression(QStringLiteral("<w:r><w:drawing>.*</w:drawing></w:r>")));
                // Guards the next check: had neither pattern matched, an insertion that did
                // nothing would pass as an unchanged main part.
                EXPECT_NE(without, text);
                EXPECT_EQ(without, QString::fromUtf8(it.value()));
            } else if (it.key() != QLatin1String("[Content_Types].xml")
                && it.key() != QLatin1String("word/_rels/document.xml.rels")) {
                EXPECT_EQ(doc->part(it.key()), it.value()) << it.key().toStdString();
            }
        }
        // A second picture at another field's place gets parts and names of
        // its own; the content type is declared once.
        const bool second = doc->insertPicture(QStringLiteral("LHC_NAZ"), Jpeg(200, 100));
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("dopis.docx"));
        doc->Save(out);
        // Sizes are in EMU, 914400 an inch or 9525 a pixel at 96 pixels an inch. 1600 pixels would
        // be over 16 inches, so the width is held at 6 * 914400 = 5486400, and the height follows
        // as 5486400 * 900 / 1600 = 3086100.
        QStringList expected {c.where
            + QStringLiteral("|word/media/image1.jpeg|%1|5486400x3086100|image/jpeg")
                  .arg(picture.bytes.size())};
        // This picture is under the six inches and keeps its size: 200 * 9525 = 1905000 by 100 *
        // 9525 = 952500.
        if (second)
            expected << QStringLiteral(
                "bookmark LHC_NAZ|field|word/media/image2.jpeg|%1|1905000x952500|image/jpeg")
                            .arg(Jpeg(200, 100).bytes.size());
        EXPECT_EQ(PythonPictures(out), expected);
        // The second insertion must succeed in the first case and in no other.
        EXPECT_EQ(second, c.package == cases[0].package);
        const QString types = QString::fromUtf8(doc->part(QStringLiteral("[Content_Types].xml")));
        EXPECT_EQ(types.count(QStringLiteral("Extension=\"jpeg\"")), 1);
        // The relationship identifiers and drawing identifiers differ.
        const QString rels = QString::fromUtf8(doc->part(QStringLiteral("word/_rels/document.xml.rels")));
        // Exactly one holder of rId1, whether the relationships part was there before, was empty
        // or had to be created. A repeated identifier would make the drawing's reference
        // ambiguous.
        EXPECT_EQ(rels.count(QStringLiteral("Id=\"rId1\"")), 1);
        const QString main = QString::fromUtf8(doc->part(QStringLiteral("word/document.xml")));
        // Drawings are numbered from 1 within the main part, and the second one must go on with 2.
        EXPECT_EQ(main.count(QStringLiteral("docPr id=\"1\"")), 1);
        if (second) {
            EXPECT_EQ(main.count(QStringLiteral("docPr id=\"2\"")), 1);
        }
    }
}

// A name the main part has neither as a bookmark nor as a field changes
// nothing; pictures of other kinds or without a size are refused before
// anything changes.
TEST(Document, PictureRefusals)
{
    auto doc = TDocument::FromFile(LetterTemplate());
    // The parts, not the package's bytes, whose entries carry the time of
    // writing.
    const auto parts = [&doc] {
        // A QMap, so that two snapshots compare by name and bytes whatever the order of
        // partNames().
        QMap<QString, QByteArray> all;
        for (const QString& name : doc->partNames()) all.insert(name, doc->part(name));
        return all;
    };
    const QMap<QString, QByteArray> original = parts();
    // An unknown name is an ordinary answer, false, and not an error.
    EXPECT_FALSE(doc->insertPicture(QStringLiteral("MAPA_X"), Jpeg(10, 10)));
    TPicture gif = Jpeg(10, 10);
    // The bytes remain a JPEG, so the refusal here rests on the extension. The field name is a
    // real one in both refusals, which rules out the name as the cause.
    gif.extension = QStringLiteral("gif");
    EXPECT_THROW(doc->insertPicture(QStringLiteral("LHC_NAZ"), gif), EDocumentError);
    TPicture flat = Jpeg(10, 10);
    // One side of zero is enough to be refused, even with a good width.
    flat.heightPx = 0;
    EXPECT_THROW(doc->insertPicture(QStringLiteral("LHC_NAZ"), flat), EDocumentError);
    // Compared once after all three calls, so neither the false answer nor the two exceptions may
    // leave a part, a relationship or a declaration behind.
    EXPECT_EQ(parts(), original);
}

// LibreOffice opens a letter with a picture at a field: the PDF it makes
// holds one image (pdfimages -list).
TEST(Document, LibreOfficeShowsTheInsertedPicture)
{
    // A machine without the office program skips the test. The PDF tool has no such check, and its
    // absence fails the test.
    if (dx::office::OfficeProgram().isEmpty()) GTEST_SKIP() << "no office program installed";
    auto doc = TDocument::FromBytes(
        BuildDocumentBytes(QStringLiteral("p Mapa: {MAPA_1|Porostní mapa} konec")), QStringLiteral("t.dotx"));
    ASSERT_TRUE(doc->insertPicture(QStringLiteral("MAPA_1"), Jpeg(400, 300)));
    // Empties the field after the picture went in beside it, so the picture stands without the
    // placeholder text. The field must still be found by name although the insertion has moved it
    // within the part.
    doc->setField(QStringLiteral("MAPA_1"), QString());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("mapa.docx"));
    doc->Save(out);
    const dx::office::TOfficeResult result = dx::office::ConvertToPdf(out, dir.path(), 180000);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    QProcess images;
    // The converter's output is the path of the PDF it made, handed on as the tool's argument.
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), result.output});
    ASSERT_TRUE(images.waitForFinished(60000));
    ASSERT_EQ(images.exitCode(), 0);
    // A head of two lines, then one line an image.
    const QStringList lines
        = QString::fromUtf8(images.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two head lines and one image make three. Fatal, because the next line reads index 2.
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[2].contains(QLatin1String("image"))) << lines[2].toStdString();
}

// The template tool builds: every field of the letter is found, filled,
// and python's reader finds every one filled in the saved document, which
// is declared a document, not a template.
TEST(Document, FilledLetterAsPythonReadsIt)
{
    auto doc = TDocument::FromFile(LetterTemplate());
    QStringList names;
    for (const TDocField& f : doc->fields()) names << f.name;
    // The list fixes document order as well as completeness. The owner's name occurs twice, the
    // second time with a number added to keep the field names apart.
    EXPECT_EQ(names,
        QStringList({QStringLiteral("MAJ_NAZ_C"), QStringLiteral("AdrUlice_C"), QStringLiteral("AdrCDomu_C"),
            QStringLiteral("PSC_C"), QStringLiteral("AdrObec_C"), QStringLiteral("LHC_NAZ"),
            QStringLiteral("MAJ_NAZ_C__1"), QStringLiteral("LesniPoz_C"), QStringLiteral("ODB_SPR_C")}));
    // Index 5 is LHC_NAZ in the list just checked.
    EXPECT_EQ(doc->fields()[5].defaultText, QStringLiteral("celek"));
    // Each of the nine names leads to a column of the table, so the count of filled fields equals
    // the count of fields found.
    EXPECT_EQ(doc->fillFields(OwnerValue), names.size());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("dopis.docx"));
    doc->Save(out);

    QStringList expected;
    // Shortens the name by the same rule as OwnerValue, so MAJ_NAZ_C__1 is expected to show the
    // owner's name again.
    for (const QString& n : names)
        expected << n + QLatin1Char('=') + kOwner.value(n.section(QStringLiteral("__"), 0, 0));
    EXPECT_EQ(PythonFields(out), expected);
    const QString types = RunPython(
        QStringLiteral(
            "import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).read('[Content_Types].xml').decode())"),
        {out});
    // The template's main part was declared as a template. Both checks are needed: the document
    // type must be there and the template type must be gone.
    EXPECT_TRUE(types.contains(QStringLiteral("wordprocessingml.document.main+xml")));
    EXPECT_FALSE(types.contains(QStringLiteral("template.main")));
}

// LibreOffice opens the filled letter: the owner's name and address are in
// its PDF as pdftotext reads it.
TEST(Document, LibreOfficeShowsTheFilledLetter)
{
    if (dx::office::OfficeProgram().isEmpty()) GTEST_SKIP() << "no office program installed";
    auto doc = TDocument::FromFile(LetterTemplate());
    doc->fillFields(OwnerValue);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("dopis.docx"));
    doc->Save(out);
    const dx::office::TOfficeResult result = dx::office::ConvertToPdf(out, dir.path(), 180000);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    QProcess text;
    // The "-" sends the text to standard output, so no further file has to be read.
    text.start(QStringLiteral("pdftotext"), {result.output, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    // "Lesní 12" and "39301 Pelhřimov" each join two fields, so they also show that the blank
    // between the fields survived the filling. The piece with "<&>" shows that the escaping is
    // undone on the page.
    for (const QString& piece :
        {QStringLiteral("Josef Dvořák"), QStringLiteral("Lesní 12"), QStringLiteral("39301 Pelhřimov"),
            QStringLiteral("Ing. Marek <&> Novák"), QStringLiteral("Horní les")})
        EXPECT_TRUE(pdf.contains(piece)) << piece.toStdString() << " not in:\n" << pdf.toStdString();
}

// Fields whose markers, instruction and result lie in several runs, simple
// fields and fields without a result are all found and filled; the text
// around them stays, and the result keeps its first run's formatting.
TEST(Document, FieldsAcrossRuns)
{
    struct Case {
        const char* what;
        QString body;
        QString name;
    };
    // Markers in runs of their own, shared by the cases. The later cases write some markers out by
    // hand to put two of them, or a marker and the instruction, into one run.
    const QString b = QStringLiteral("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>");
    const QString sep = QStringLiteral("<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>");
    const QString end = QStringLiteral("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
    // The pieces of a split instruction must be joined before it is read: "MERGE", "FIELD ",
    // "MAJ_" and "NAZ_C" make MERGEFIELD MAJ_NAZ_C, and the switch after the name is no part of
    // it. Where there is no separator, or nothing after it, filling has to create the place for
    // the result.
    const std::vector<Case> cases {
        {"instruction and result split",
            b
                + "<w:r><w:instrText xml:space=\"preserve\"> "
                  "MERGE</w:instrText></w:r><w:r><w:instrText>FIELD "
                  "MAJ_</w:instrText></w:r><w:r><w:instrText>NAZ_C \\* MERGEFORMAT </w:instrText></w:r>"
                + sep
                + "<w:r><w:rPr><w:b/></w:rPr><w:t>«MAJ_</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>NAZ_C»</"
                  "w:t></w:r>"
                + end,
            QStringLiteral("MAJ_NAZ_C")},
        {"form field, name in its data",
            "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name "
            "w:val=\"PSC_C\"/><w:textInput/></w:ffData>"
            "</w:fldChar></w:r><w:r><w:instrText> FORMTEXT </w:instrText></w:r>"
                + sep + "<w:r><w:t>\u2002\u2002</w:t></w:r><w:r><w:t>\u2002</w:t></w:r>" + end,
            QStringLiteral("PSC_C")},
        {"no result yet", b + "<w:r><w:instrText> MERGEFIELD \"AdrObec_C\" </w:instrText></w:r>" + end,
            QStringLiteral("AdrObec_C")},
        {"instruction ends in the end marker's run",
            b
                + "<w:r><w:instrText> MERGEFIELD "
                  "</w:instrText></w:r><w:r><w:instrText>PSC_C</w:instrText><w:fldChar "
                  "w:fldCharType=\"end\"/></w:r>",
            QStringLiteral("PSC_C")},
        {"separator and end in one run",
            b
                + "<w:r><w:instrText> MERGEFIELD LHC_NAZ </w:instrText></w:r><w:r><w:fldChar "
                  "w:fldCharType=\"separate\"/><w:fldChar w:fldCharType=\"end\"/></w:r>",
            QStringLiteral("LHC_NAZ")},
        {"all in one run",
            "<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText> MERGEFIELD AdrUlice_C "
            "</w:instrText><w:fldChar "
            "w:fldCharType=\"end\"/></w:r>",
            QStringLiteral("AdrUlice_C")},
        {"simple field",
            "<w:fldSimple w:instr=\" MERGEFIELD ODB_SPR_C \"><w:r><w:t>«ODB»</w:t></w:r></w:fldSimple>",
            QStringLiteral("ODB_SPR_C")},
        {"empty simple field", "<w:fldSimple w:instr=\" MERGEFIELD LesniPoz_C \"/>",
            QStringLiteral("LesniPoz_C")},
    };
    // Each case runs twice, since blanks between tags must neither hide a field nor end up in its
    // text.
    for (const bool pretty : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(pretty ? "indented" : "in one line");
            // Text on both sides, with a blank towards the field, so that an edit reaching too far
            // would show in the joined text below.
            QString body = QStringLiteral("<w:p><w:r><w:t>před </w:t></w:r>") + c.body
                + QStringLiteral("<w:r><w:t> za</w:t></w:r></w:p>");
            // An indented part: blanks and line ends between the tags.
            if (pretty) body.replace(QStringLiteral("><"), QStringLiteral(">\n  <"));
            auto doc = TDocument::FromBytes(Package(body), QStringLiteral("x.docx"));
            ASSERT_EQ(doc->fields().size(), 1);
            EXPECT_EQ(doc->fields()[0].name, c.name);
            // The line end in the value tests that a text of two lines becomes two text elements
            // with a break between them.
            EXPECT_EQ(doc->setField(c.name, QStringLiteral("řádek 1\nřádek 2")), 1);
            QTemporaryDir dir;
            const QString out = dir.filePath(QStringLiteral("x.docx"));
            doc->Save(out);
            // The "|" is the break element as the script prints it, proof that the line end was
            // not written as plain character data.
            EXPECT_EQ(PythonFields(out), QStringList {c.name + QStringLiteral("=řádek 1|řádek 2")});
            const QString all = RunPython(QStringLiteral(R"(
import sys, zipfile, xml.etree.ElementTree as ET
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('word/document.xml'))
print(''.join(t.text or '' for t in root.iter(W + 't')))
)"),
                {out});
            // The script joins text elements alone, so the break leaves nothing between "1" and
            // "řádek". Trimming takes off the line end that print adds.
            EXPECT_EQ(all.trimmed(), QStringLiteral("před řádek 1řádek 2 za"));
            auto again = TDocument::FromFile(out);
            ASSERT_EQ(again->fields().size(), 1);
            // The result a field reports leaves the break out as well, so a text with several
            // lines does not come back as it was set.
            EXPECT_EQ(again->fields()[0].result, QStringLiteral("řádek 1řádek 2"));
        }
    // The formatting of the result's first run is kept.
    auto doc
        = TDocument::FromBytes(Package(QStringLiteral("<w:p>") + cases[0].body + QStringLiteral("</w:p>")),
            QStringLiteral("x.docx"));
    // The first case has a bold first result run and an italic second one, so the value must turn
    // up in bold.
    doc->setField(QStringLiteral("MAJ_NAZ_C"), QStringLiteral("Jan"));
    const QString xml = QString::fromUtf8(doc->part(QStringLiteral("word/document.xml")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Jan</w:t>")))
        << xml.toStdString();
    // The second run's text must go too, or the old placeholder would trail after the new value.
    EXPECT_FALSE(xml.contains(QStringLiteral("NAZ_C»")));
}

// Parts the model does not read, and every byte of the main part outside
// the field, come back as they were.
TEST(Document, UnknownPartsSurvive)
{
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. The 12 bytes are four escaped ones, seven characters and the literal's closing zero.
    const QByteArray binary("\x00\x01\xff\xfe binary", 12);
    const QByteArray custom("<?xml version=\"1.0\"?><x:data xmlns:x=\"urn:x\"><x:a b=\"1\"/></x:data>");
    // An element of a foreign namespace in the middle of the paragraph, which must come back with
    // its own prefix declaration and attributes.
    const QString head = QStringLiteral("<w:p><x:keep xmlns:x=\"urn:x\" x:y=\"1\"><x:z/></x:keep>"
                                        "<w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>Vážený</w:t></w:r>");
    const QString tail = QStringLiteral("<w:bookmarkEnd w:id=\"0\"/></w:p>");
    // A simple field without content: filling it has to turn the empty element into one with a run
    // inside, the largest change an edit makes to the text around.
    const QString field = QStringLiteral("<w:fldSimple w:instr=\"MERGEFIELD MAJ_NAZ_C\"/>");
    const QByteArray package = Package(head + field + tail,
        {{QStringLiteral("customXml/item1.xml"), custom}, {QStringLiteral("word/media/image1.bin"), binary}});
    auto doc = TDocument::FromBytes(package, QStringLiteral("x.docx"));
    doc->setField(QStringLiteral("MAJ_NAZ_C"), QStringLiteral("Jan"));
    const QByteArray out = doc->ToBytes();
    EXPECT_EQ(Entry(out, QStringLiteral("customXml/item1.xml")), custom);
    EXPECT_EQ(Entry(out, QStringLiteral("word/media/image1.bin")), binary);
    EXPECT_EQ(Entry(out, QStringLiteral("_rels/.rels")), Entry(package, QStringLiteral("_rels/.rels")));
    const QString before = QString::fromUtf8(Entry(package, QStringLiteral("word/document.xml")));
    const QString after = QString::fromUtf8(Entry(out, QStringLiteral("word/document.xml")));
    const qsizetype at = before.indexOf(field);
    // Fatal, because with indexOf giving -1 the left() and mid() below would compare the wrong
    // stretches.
    ASSERT_GT(at, 0);
    EXPECT_EQ(after.left(at), before.left(at));
    // The filled field is longer than the empty one, so the text after it is measured from the end
    // of the part, by the length it had before.
    EXPECT_EQ(after.right(before.size() - at - field.size()), before.mid(at + field.size()));
    EXPECT_TRUE(after.contains(QStringLiteral(">Jan</w:t>")));
}

// Makes the write fail for real by limiting the size of files this process may write, then looks
// at what is left in the folder. The letter's package must be larger than the limit for the test
// to mean anything.
TEST(Document, AFailedSaveLeavesNothingHalfWritten)
{
    QTemporaryDir dir;
    auto doc = TDocument::FromFile(LetterTemplate());
    doc->fillFields(OwnerValue);
    const QString target = dir.filePath(QStringLiteral("dopis.docx"));
    {
        // The inner scope closes the file, so its content is on disk before Save runs.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old letter");
    }
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is ignored
    // the write returns an error instead, so this has to come before the limit is set.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Just the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again afterwards without special rights.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    try {
        doc->Save(target);
    } catch (const EDocumentError& e) {
        // The outcome goes into a flag and is checked after the limit is lifted, as the limit
        // holds for the whole process and would also hit test output written to a file.
        failed = !e.Message().isEmpty();
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);
    EXPECT_TRUE(failed);
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old letter"));
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("dopis.docx")});

    // A folder in the way: refused, nothing written beside it.
    const QString folder = dir.filePath(QStringLiteral("slozka.docx"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A rename cannot put a file in the place of a folder, so this failure comes from the target
    // itself and not from the writing.
    EXPECT_THROW(doc->Save(folder), EDocumentError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The filter lists files and no folders, so the folder just made does not appear and the
    // expected list is the same as before.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("dopis.docx")});
}

// Damaged and hostile packages are refused with a message, never a crash.
TEST(Document, RefusesDamagedAndHostilePackages)
{
    const QByteArray good = Package(QStringLiteral("<w:p/>"));
    QList<dx::archive::TMemoryEntry> noMain = dx::archive::ReadArchiveBytes(good, QStringLiteral("x"));
    // Drops word/document.xml, while the package relationships still point to it.
    noMain.removeLast();
    QList<dx::archive::TMemoryEntry> climbing = dx::archive::ReadArchiveBytes(good, QStringLiteral("x"));
    // Index 2 is the main part; its new name would lead out of the folder the package is unpacked
    // to.
    climbing[2].name = QStringLiteral("../word/document.xml");
    // Well-formed XML, 300 paragraphs inside one another, so the depth is the reason for the
    // refusal.
    const QString deep = QStringLiteral("<w:p>").repeated(300) + QStringLiteral("</w:p>").repeated(300);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The package without content types holds the relationships part alone, so it lacks the main
    // part as well. The entity case uses a name that is declared nowhere.
    const std::vector<Case> cases {
        {"not a zip", QByteArray("this is no package")},
        {"no main part", dx::archive::ArchiveBytes(noMain)},
        {"no content types", dx::archive::ArchiveBytes({noMain[1]})},
        {"bad XML", Package(QStringLiteral("<w:p>"))},
        {"nesting too deep", Package(deep)},
        {"entity", Package(QStringLiteral("<w:p><w:r><w:t>&lol;</w:t></w:r></w:p>"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            TDocument::FromBytes(c.bytes, QStringLiteral("x.docx"));
            // Not fatal, so the remaining cases still run. An exception of another type is not
            // caught here and fails the test.
            ADD_FAILURE() << "opened";
        } catch (const EDocumentError& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
    // Names leaving the package are refused when the archive is written
    // already; a document type declaration in the main part is refused.
    EXPECT_ANY_THROW(dx::archive::ArchiveBytes(climbing));
    // Declares an entity and uses it, so the text would be complete if declarations were accepted.
    QList<dx::archive::TMemoryEntry> dtd = dx::archive::ReadArchiveBytes(good, QStringLiteral("x"));
    dtd[2].bytes
        = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaa\">]><w:document "
          "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>&a;</w:body>"
          "</w:document>";
    EXPECT_THROW(
        TDocument::FromBytes(dx::archive::ArchiveBytes(dtd), QStringLiteral("x.docx")), EDocumentError);
    QList<dx::archive::TMemoryEntry> utf16 = dx::archive::ReadArchiveBytes(good, QStringLiteral("x"));
    // A UTF-16 byte order mark and the first two characters "<w", with the length given because of
    // the zero bytes.
    utf16[2].bytes = QByteArray("\xFF\xFE<\0w\0", 6);
    EXPECT_THROW(
        TDocument::FromBytes(dx::archive::ArchiveBytes(utf16), QStringLiteral("x.docx")), EDocumentError);
    // Otherwise a good part, with two bytes in its text that never occur in UTF-8. The fault lies
    // deep in the content, so looking at the start of the part would not reveal it.
    utf16[2].bytes = QByteArray("<?xml version=\"1.0\"?><w:document xmlns:w=\"") + kW.toUtf8()
        + "\"><w:body><w:p><w:r><w:t>\xff\xfe</w:t></w:r></w:p></w:body></w:document>";
    EXPECT_THROW(
        TDocument::FromBytes(dx::archive::ArchiveBytes(utf16), QStringLiteral("x.docx")), EDocumentError);
    // A package beyond the limits.
    dx::archive::TMemoryLimits small = TDocument::DefaultLimits();
    // The good package has three entries, one more than this allows.
    small.maxEntries = 2;
    EXPECT_THROW(TDocument::FromBytes(good, QStringLiteral("x.docx"), small), EDocumentError);
}

// Text typed at the end lands before the body's section properties, its
// paragraphs, tabs and page breaks as the word processor writes them.
TEST(Document, TypesTextAtTheEnd)
{
    auto doc = TDocument::FromBytes(
        Package(QStringLiteral("<w:p><w:r><w:t>A</w:t></w:r></w:p>")), QStringLiteral("x"));
    // Each "\r" closes a paragraph of its own after the existing "A", so two of them give two
    // empty paragraphs and the text starts in a third.
    doc->typeAtEnd(QStringLiteral("\r\rVlastník \t\tJan\f"));
    // Character data right before the body's end: the text goes after it.
    auto loose = TDocument::FromBytes(Package(QStringLiteral("<w:p/>,w:x/> ")), QStringLiteral("x"));
    // The stray text ends in "/>", which looks like the end of a tag without being one; a lone ">"
    // is legal in character data. Opening the result again shows that the insertion did not break
    // the XML.
    loose->typeAtEnd(QStringLiteral("B"));
    EXPECT_NO_THROW(TDocument::FromBytes(loose->ToBytes(), QStringLiteral("x")));
    const QString xml = QString::fromUtf8(doc->part(QStringLiteral("word/document.xml")));
    // The string runs on to the section properties, which must remain the last element of the
    // body. It also fixes that the page break gets a run of its own in the same paragraph.
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<w:p></w:p><w:p></w:p><w:p><w:r><w:t xml:space=\"preserve\">Vlastník "
                       "</w:t><w:tab/><w:tab/><w:t xml:space=\"preserve\">Jan</w:t></w:r><w:r><w:br "
                       "w:type=\"page\"/></w:r></w:p><w:sectPr/>")))
        << xml.toStdString();
}

// The builder must report a bad description instead of writing a template whose fields could not
// be found by name later.
TEST(Document, TheTemplateToolRefusesBadDescriptions)
{
    // In turn: a field without a name, a name that starts with a digit, a name with a blank in it,
    // and a line that starts with another word than "p".
    for (const char* bad : {"p {}", "p {1abc}", "p {a b}", "nadpis X"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(BuildDocumentBytes(QString::fromUtf8(bad)), EDocumentError);
    }
}
