// The XML writers: the layout of a written tree (indentation, one-line
// elements, "@" names), escaped texts and values read back unchanged, the
// declaration naming the encoding written, the saver's tags of schema
// declarations, and a failed run leaving the file as it was.
#include "gis/exchange/xml/xmlwriter.h"

#include "core/registration.h"
#include "core/values/values.h"
#include "gis/exchange/xml/registration.h"
#include "gis/exchange/xml/schema.h"
#include "gis/exchange/xml/xmlstream.h"
#include "platform/ui/headlessui.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace xmlwriter_test {

// Gives each test its own temporary directory and a headless user interface that records messages,
// so that a save and a load can run without a window.
class XmlWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterExchangeXmlClasses();
        ASSERT_TRUE(dir.isValid());
    }
    // Saves through TXMLSave and returns the raw bytes, so tests can check encoding and line ends
    // that a parser would hide. The default name is the one the tests pass to Load afterwards.
    QByteArray Save(TXML_FileElement& doc, const QString& name = QStringLiteral("out.xml"))
    {
        TXMLSave s;
        s.FileName = dir.filePath(name);
        s.SetInput(&doc);
        s.DoIt();
        QFile f(s.FileName);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The caller owns the tree returned; the pointer is empty when the output is not a document.
    std::unique_ptr<TXML_FileElement> Load(const QString& path)
    {
        TXMLLoad l;
        l.FileName = path;
        l.DoIt();
        return std::unique_ptr<TXML_FileElement>(dynamic_cast<TXML_FileElement*>(l.Output()));
    }
    QTemporaryDir dir;
    dx::ui::HeadlessUi ui;
    // Declared after ui because it refers to it: members are destroyed in reverse order, so the
    // scope ends while ui still exists.
    dx::ui::ScopedUi scoped {ui};
};

TEST_F(XmlWriter, ATreeIsWrittenWithItsLevels)
{
    TXML_FileElement doc;
    doc.Header = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    TXML_NodeElement* root = doc.NewNode(QStringLiteral("root"));
    TXML_NodeElement* child = root->NewNode(QStringLiteral("child"));
    child->NewNode(QStringLiteral("grand"));
    root->NewNode_Text(QStringLiteral("t"), QStringLiteral("text"));
    root->SetAttribute(QStringLiteral("name"), QStringLiteral("n"));
    // The root starts at level -1, so "child" and "t" are written at level 0 without blanks and
    // "grand" at level 1 with two. The name attribute, though set last, stands in the start tag.
    EXPECT_EQ(Save(doc),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<root name=\"n\">\r\n"
        "<child>\r\n"
        "  <grand/>\r\n"
        "</child>\r\n"
        "<t>text</t>\r\n"
        "</root>\r\n");
}

TEST_F(XmlWriter, TextsAndValuesAreEscapedAndReadBackUnchanged)
{
    // Holds the markup characters, both quotes, a tab, two letters outside ASCII and U+1F332,
    // which takes a surrogate pair in UTF-16. The line feed is added for the attribute alone,
    // where it survives only as a reference.
    const QString tricky = QString::fromUtf8("a<b & \"c\" 'd' > e\tž€\U0001F332");
    TXML_FileElement doc;
    doc.Header = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    TXML_NodeElement* root = doc.NewNode(QStringLiteral("r"));
    root->SetAttribute(QStringLiteral("v"), tricky + QStringLiteral("\nline"));
    root->NewNode_Text(QStringLiteral("t"), tricky);
    const QByteArray bytes = Save(doc);
    EXPECT_FALSE(bytes.contains("a<b")) << bytes.toStdString();
    std::unique_ptr<TXML_FileElement> back = Load(dir.filePath(QStringLiteral("out.xml")));
    auto* r = dynamic_cast<TXML_NodeElement*>(back->Get(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Attribute(QStringLiteral("v")), tricky + QStringLiteral("\nline"));
    EXPECT_EQ(dynamic_cast<TXML_NodeElement*>(r->Get(0))->Text, tricky);
}

TEST_F(XmlWriter, TheDeclarationNamesTheEncodingWritten)
{
    const QString czech = QString::fromUtf8("čáp €");
    struct Case {
        const char* header;
        const char* declared;
        QByteArray body;
    };
    // The second case checks real code page bytes: E8 and E1 for the accented letters and 80 for
    // the euro sign. The last two reach UTF-8 by different ways: one has the encoding inserted
    // into its declaration, the other gets a whole declaration.
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", "UTF-8", czech.toUtf8()},
        {"<?xml version=\"1.0\" encoding=\"windows-1250\" ?>", "Windows-1250", QByteArray("\xE8\xE1p \x80")},
        {"<?xml version=\"1.0\" ?>", "UTF-8", czech.toUtf8()},
        {"", "UTF-8", czech.toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        TXML_FileElement doc;
        doc.Header = QString::fromLatin1(c.header);
        doc.NewNode_Text(QStringLiteral("a"), czech);
        const QByteArray bytes = Save(doc);
        EXPECT_EQ(dx::xml::DeclaredEncoding(bytes), QString::fromLatin1(c.declared));
        EXPECT_TRUE(bytes.contains("<a>" + c.body + "</a>")) << bytes.toStdString();
        std::unique_ptr<TXML_FileElement> back = Load(dir.filePath(QStringLiteral("out.xml")));
        EXPECT_EQ(dynamic_cast<TXML_NodeElement*>(back->Get(0))->Text, czech);
    }
    // A character code page 1250 lacks becomes a reference.
    TXML_FileElement doc;
    doc.Header = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>");
    // The first letter exists in code page 1250 as B3 and stays one byte; the arrow, U+2192, does
    // not and is written by its decimal number, 8594.
    doc.NewNode_Text(QStringLiteral("a"), QString::fromUtf8("ł→"));
    const QByteArray bytes = Save(doc);
    EXPECT_TRUE(bytes.contains("<a>\xB3&#8594;</a>")) << bytes.toStdString();
}

TEST_F(XmlWriter, AnIndependentParserReadsWhatIsWritten)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint is not installed";
    // One round writes code page 1250, the other UTF-8, as an empty header leads to that.
    for (const char* header : {"<?xml version=\"1.0\" encoding=\"windows-1250\"?>", ""}) {
        TXML_FileElement doc;
        doc.Header = QString::fromLatin1(header);
        TXML_NodeElement* r = doc.NewNode(QStringLiteral("r"));
        r->SetAttribute(QStringLiteral("q"), QStringLiteral("\"<&>'"));
        r->NewNode_Text(QStringLiteral("t"), QString::fromUtf8("Žďár & <x>"));
        Save(doc);
        QProcess p;
        // The output is asked for in UTF-8 so that both rounds compare with the same text. The
        // expression joins the attribute and the element's text with "|", so one comparison covers
        // both kinds of escaping; trimming removes the line end after the result.
        p.start(xmllint,
            {QStringLiteral("--encode"), QStringLiteral("UTF-8"), QStringLiteral("--xpath"),
                QStringLiteral("concat(/r/@q, '|', /r/t)"), dir.filePath(QStringLiteral("out.xml"))});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(
            QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QString::fromUtf8("\"<&>'|Žďár & <x>"));
    }
}

// The first saver has a name but an input of the wrong type, the second a document but no name.
// Both return before Start, with a message and no exception, and the messages are compared in the
// order of the runs.
TEST_F(XmlWriter, InvalidInputOrNameIsReportedAndNothingWritten)
{
    TXMLSave s;
    s.FileName = dir.filePath(QStringLiteral("x.xml"));
    TStringElement notADocument;
    s.SetInput(&notADocument);
    s.DoIt();
    TXML_FileElement doc;
    TXMLSave unnamed;
    unnamed.SetInput(&doc);
    unnamed.DoIt();
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList({"xml input is not valid XML element!", "xml FileName err!: \"\""}));
    EXPECT_FALSE(QFile::exists(s.FileName));
}

TEST_F(XmlWriter, AFailedWriteKeepsTheFileAsItWas)
{
    const QString path = dir.filePath(QStringLiteral("keep.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<old/>");
    }
    // A saver whose root element cannot be written fails half way.
    class Failing : public TXMLSaver {
    public:
        void SaveRootElement() override
        {
            // This line is written successfully, so the saver's failure flag stays unset; the old
            // content survives through the handler in DoIt, which cancels the file before passing
            // the exception on.
            WriteLnToXML(QStringLiteral("<partial>"));
            throw Exception(QStringLiteral("disk full"));
        }
    } s;
    s.FileName = path;
    EXPECT_THROW(s.DoIt(), Exception);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "<old/>");
}

// Calls the steps one by one instead of DoIt, so Start and Finish have to frame them. Start sets
// the level to 0, so A is not indented; its open tag raises the level to 1 and B gets one tab and
// two blanks.
TEST_F(XmlWriter, SchemaDeclarationsAreWrittenAsTags)
{
    TXMLSaver s;
    s.FileName = dir.filePath(QStringLiteral("dtd.xml"));
    s.RootElement = QStringLiteral("DATAISLH");
    s.SetLevelSpaceString(QStringLiteral("#9,**"));
    // What reads back is the expanded indentation, not the description that was set.
    EXPECT_EQ(s.LevelSpaceString(), "\t  ");
    TDTDModel* m = s.DTD();
    m->DTD = QStringList({"<!ELEMENT A (B)>", "<!ATTLIST A X CDATA #IMPLIED>"});
    m->ProcessDTD();
    TDTDModelElement* a = m->FindDTDElement(QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    a->Attributes()->SetAttributeByName(QStringLiteral("X"), QStringLiteral("1<2"));
    s.Start();
    s.SaveHeader();
    s.SaveRootElement();
    s.SaveActualDTDElementSTART();
    s.SaveDTDElementSTART(m->FindDTDElement(QStringLiteral("B")));
    // The result is not used: the lookup is made for its effect on ActualElement, which the next
    // call reads to write the end tag of A after B was looked up.
    m->FindDTDElement(QStringLiteral("A"));
    s.SaveActualDTDElementEND();
    s.Finish();
    QFile f(s.FileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
        "<?xml version=\"1.0\" encoding=\"Windows-1250\" ?>\r\n<DATAISLH/>\r\n<A X=\"1&lt;2\">\r\n\t  "
        "<B/>\r\n</A>\r\n");
    // Without a current element the saver must set Error to 2; the file is already finished here,
    // so an attempt to write would raise instead.
    m->ActualElement = nullptr;
    s.SaveActualDTDElementSTART();
    EXPECT_EQ(s.Error, 2);
}

}  // namespace xmlwriter_test
