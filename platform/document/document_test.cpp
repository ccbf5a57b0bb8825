#include "platform/document/document.h"

#include "platform/document/templatebuilder.h"
#include "platform/office/office.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace dx::document;

namespace {

QString LetterTemplate() { return QStringLiteral(DX_DOCUMENT_TEMPLATES "/dopis_vlastnikovi.dotx"); }

// Runs python3 (its own zipfile and XML reader only) with the arguments;
// its standard output. A failure of the script fails the test.
QString RunPython(const QString& script, const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral(DX_PYTHON), QStringList {QStringLiteral("-c"), script} + arguments);
    const bool finished = p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << "python3 failed: " << p.readAllStandardError().toStdString();
    return out;
}

// "name=result" of every text form field and merge field of the document's
// main part, as python's XML reader finds them: the runs walked in order,
// the field's name taken from its form data or its instruction, its result
// the text between its separator and its end.
QStringList PythonFields(const QString& path)
{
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
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// A package around a main part's body (and further parts).
QByteArray Package(const QString& body, const QList<dx::archive::TMemoryEntry>& more = {})
{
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
    entries += more;
    return dx::archive::ArchiveBytes(entries);
}

QByteArray Entry(const QByteArray& package, const QString& name)
{
    for (const auto& e : dx::archive::ReadArchiveBytes(package, QStringLiteral("x")))
        if (e.name == name) return e.bytes;
    return {};
}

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

std::optional<QString> OwnerValue(const TDocField& f)
{
    const QString column = f.name.section(QStringLiteral("__"), 0, 0);
    if (kOwner.contains(column)) return kOwner.value(column);
    return std::nullopt;
}

}  // namespace

// The template the tool builds: every field of the letter is found, filled,
// and python's reader finds every one filled in the saved document, which
// is declared a document, not a template.
TEST(Document, FilledLetterAsPythonReadsIt)
{
    auto doc = TDocument::FromFile(LetterTemplate());
    QStringList names;
    for (const TDocField& f : doc->fields()) names << f.name;
    EXPECT_EQ(names,
        QStringList({QStringLiteral("MAJ_NAZ_C"), QStringLiteral("AdrUlice_C"), QStringLiteral("AdrCDomu_C"),
            QStringLiteral("PSC_C"), QStringLiteral("AdrObec_C"), QStringLiteral("LHC_NAZ"),
            QStringLiteral("MAJ_NAZ_C__1"), QStringLiteral("LesniPoz_C"), QStringLiteral("ODB_SPR_C")}));
    EXPECT_EQ(doc->fields()[5].defaultText, QStringLiteral("celek"));
    EXPECT_EQ(doc->fillFields(OwnerValue), names.size());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("dopis.docx"));
    doc->Save(out);

    QStringList expected;
    for (const QString& n : names)
        expected << n + QLatin1Char('=') + kOwner.value(n.section(QStringLiteral("__"), 0, 0));
    EXPECT_EQ(PythonFields(out), expected);
    const QString types = RunPython(
        QStringLiteral(
            "import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).read('[Content_Types].xml').decode())"),
        {out});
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
    text.start(QStringLiteral("pdftotext"), {result.output, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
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
    const QString b = QStringLiteral("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>");
    const QString sep = QStringLiteral("<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>");
    const QString end = QStringLiteral("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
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
    for (const bool pretty : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(pretty ? "indented" : "in one line");
            QString body = QStringLiteral("<w:p><w:r><w:t>před </w:t></w:r>") + c.body
                + QStringLiteral("<w:r><w:t> za</w:t></w:r></w:p>");
            // An indented part: blanks and line ends between the tags.
            if (pretty) body.replace(QStringLiteral("><"), QStringLiteral(">\n  <"));
            auto doc = TDocument::FromBytes(Package(body), QStringLiteral("x.docx"));
            ASSERT_EQ(doc->fields().size(), 1);
            EXPECT_EQ(doc->fields()[0].name, c.name);
            EXPECT_EQ(doc->setField(c.name, QStringLiteral("řádek 1\nřádek 2")), 1);
            QTemporaryDir dir;
            const QString out = dir.filePath(QStringLiteral("x.docx"));
            doc->Save(out);
            EXPECT_EQ(PythonFields(out), QStringList {c.name + QStringLiteral("=řádek 1|řádek 2")});
            const QString all = RunPython(QStringLiteral(R"(
import sys, zipfile, xml.etree.ElementTree as ET
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('word/document.xml'))
print(''.join(t.text or '' for t in root.iter(W + 't')))
)"),
                {out});
            EXPECT_EQ(all.trimmed(), QStringLiteral("před řádek 1řádek 2 za"));
            auto again = TDocument::FromFile(out);
            ASSERT_EQ(again->fields().size(), 1);
            EXPECT_EQ(again->fields()[0].result, QStringLiteral("řádek 1řádek 2"));
        }
    // The formatting of the result's first run is kept.
    auto doc
        = TDocument::FromBytes(Package(QStringLiteral("<w:p>") + cases[0].body + QStringLiteral("</w:p>")),
            QStringLiteral("x.docx"));
    doc->setField(QStringLiteral("MAJ_NAZ_C"), QStringLiteral("Jan"));
    const QString xml = QString::fromUtf8(doc->part(QStringLiteral("word/document.xml")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Jan</w:t>")))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("NAZ_C»")));
}

// Parts the model does not read, and every byte of the main part outside
// the field, come back as they were.
TEST(Document, UnknownPartsSurvive)
{
    const QByteArray binary("\x00\x01\xff\xfe binary", 12);
    const QByteArray custom("<?xml version=\"1.0\"?><x:data xmlns:x=\"urn:x\"><x:a b=\"1\"/></x:data>");
    const QString head = QStringLiteral("<w:p><x:keep xmlns:x=\"urn:x\" x:y=\"1\"><x:z/></x:keep>"
                                        "<w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>Vážený</w:t></w:r>");
    const QString tail = QStringLiteral("<w:bookmarkEnd w:id=\"0\"/></w:p>");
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
    ASSERT_GT(at, 0);
    EXPECT_EQ(after.left(at), before.left(at));
    EXPECT_EQ(after.right(before.size() - at - field.size()), before.mid(at + field.size()));
    EXPECT_TRUE(after.contains(QStringLiteral(">Jan</w:t>")));
}

TEST(Document, AFailedSaveLeavesNothingHalfWritten)
{
    QTemporaryDir dir;
    auto doc = TDocument::FromFile(LetterTemplate());
    doc->fillFields(OwnerValue);
    const QString target = dir.filePath(QStringLiteral("dopis.docx"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old letter");
    }
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    try {
        doc->Save(target);
    } catch (const EDocumentError& e) {
        failed = !e.Message().isEmpty();
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);
    EXPECT_TRUE(failed);
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old letter"));
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("dopis.docx")});

    // A folder in the way: refused, nothing written beside it.
    const QString folder = dir.filePath(QStringLiteral("slozka.docx"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_THROW(doc->Save(folder), EDocumentError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("dopis.docx")});
}

// Damaged and hostile packages are refused with a message, never a crash.
TEST(Document, RefusesDamagedAndHostilePackages)
{
    const QByteArray good = Package(QStringLiteral("<w:p/>"));
    QList<dx::archive::TMemoryEntry> noMain = dx::archive::ReadArchiveBytes(good, QStringLiteral("x"));
    noMain.removeLast();
    QList<dx::archive::TMemoryEntry> climbing = dx::archive::ReadArchiveBytes(good, QStringLiteral("x"));
    climbing[2].name = QStringLiteral("../word/document.xml");
    const QString deep = QStringLiteral("<w:p>").repeated(300) + QStringLiteral("</w:p>").repeated(300);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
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
            ADD_FAILURE() << "opened";
        } catch (const EDocumentError& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
    // Names leaving the package are refused when the archive is written
    // already; a document type declaration in the main part is refused.
    EXPECT_ANY_THROW(dx::archive::ArchiveBytes(climbing));
    QList<dx::archive::TMemoryEntry> dtd = dx::archive::ReadArchiveBytes(good, QStringLiteral("x"));
    dtd[2].bytes
        = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaa\">]><w:document "
          "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>&a;</w:body>"
          "</w:document>";
    EXPECT_THROW(
        TDocument::FromBytes(dx::archive::ArchiveBytes(dtd), QStringLiteral("x.docx")), EDocumentError);
    QList<dx::archive::TMemoryEntry> utf16 = dx::archive::ReadArchiveBytes(good, QStringLiteral("x"));
    utf16[2].bytes = QByteArray("\xFF\xFE<\0w\0", 6);
    EXPECT_THROW(
        TDocument::FromBytes(dx::archive::ArchiveBytes(utf16), QStringLiteral("x.docx")), EDocumentError);
    utf16[2].bytes = QByteArray("<?xml version=\"1.0\"?><w:document xmlns:w=\"") + kW.toUtf8()
        + "\"><w:body><w:p><w:r><w:t>\xff\xfe</w:t></w:r></w:p></w:body></w:document>";
    EXPECT_THROW(
        TDocument::FromBytes(dx::archive::ArchiveBytes(utf16), QStringLiteral("x.docx")), EDocumentError);
    // A package beyond the limits.
    dx::archive::TMemoryLimits small = TDocument::DefaultLimits();
    small.maxEntries = 2;
    EXPECT_THROW(TDocument::FromBytes(good, QStringLiteral("x.docx"), small), EDocumentError);
}

// Text typed at the end lands before the body's section properties, its
// paragraphs, tabs and page breaks as the word processor writes them.
TEST(Document, TypesTextAtTheEnd)
{
    auto doc = TDocument::FromBytes(
        Package(QStringLiteral("<w:p><w:r><w:t>A</w:t></w:r></w:p>")), QStringLiteral("x"));
    doc->typeAtEnd(QStringLiteral("\r\rVlastník \t\tJan\f"));
    // Character data right before the body's end: the text goes after it.
    auto loose = TDocument::FromBytes(Package(QStringLiteral("<w:p/>,w:x/> ")), QStringLiteral("x"));
    loose->typeAtEnd(QStringLiteral("B"));
    EXPECT_NO_THROW(TDocument::FromBytes(loose->ToBytes(), QStringLiteral("x")));
    const QString xml = QString::fromUtf8(doc->part(QStringLiteral("word/document.xml")));
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<w:p></w:p><w:p></w:p><w:p><w:r><w:t xml:space=\"preserve\">Vlastník "
                       "</w:t><w:tab/><w:tab/><w:t xml:space=\"preserve\">Jan</w:t></w:r><w:r><w:br "
                       "w:type=\"page\"/></w:r></w:p><w:sectPr/>")))
        << xml.toStdString();
}

TEST(Document, TheTemplateToolRefusesBadDescriptions)
{
    for (const char* bad : {"p {}", "p {1abc}", "p {a b}", "nadpis X"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(BuildDocumentBytes(QString::fromUtf8(bad)), EDocumentError);
    }
}
