// The XML reader and its document tree: texts, CDATA, attributes and the
// names kept apart, the declaration, entities decoded, the encodings a
// document declares (UTF-8 read as UTF-8, code page 1250 converted),
// refused document type declarations and malformed documents, documents
// cut at every chunk boundary, and the two entity conversions.
#include "gis/exchange/xml/xmldocument.h"

#include "core/registration.h"
#include "core/values/values.h"
#include "gis/exchange/xml/registration.h"
#include "gis/exchange/xml/xmlstream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace xmldocument_test {

class XmlReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterExchangeXmlClasses();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { dx::xml::TXmlStream::ChunkSize() = 64 * 1024; }
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("doc.xml"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The document read from the bytes (owned by the fixture).
    TXML_FileElement* Read(const QByteArray& bytes)
    {
        loader = std::make_unique<TXMLLoad>();
        loader->FileName = Write(bytes);
        loader->DoIt();
        doc.reset(dynamic_cast<TXML_FileElement*>(loader->Output()));
        return doc.get();
    }
    static TXML_NodeElement* Child(TEntity* e, int i) { return dynamic_cast<TXML_NodeElement*>(e->Get(i)); }

    QTemporaryDir dir;
    std::unique_ptr<TXMLLoad> loader;
    std::unique_ptr<TXML_FileElement> doc;
};

TEST_F(XmlReader, TextsCdataAndAttributesMakeTheTree)
{
    TXML_FileElement* d = Read("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<root name=\"n\" id=\"7\" Value=\"v\" other=\"o\">\n"
                               "  <mixed>x<empty/>y</mixed>\n"
                               "  <blank>  \r\n\t </blank>\n"
                               "  <cdata><![CDATA[a<b]]></cdata>\n"
                               "  <ref a=\"&lt;&amp;&quot;\">&lt;tag&gt; &amp; &#x10D;</ref>\n"
                               "</root>\n");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetName(), loader->FileName);
    EXPECT_EQ(d->Header, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    ASSERT_EQ(d->Count(), 1);
    TXML_NodeElement* root = Child(d, 0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "root");
    TStringListElement* a = root->Attributes();
    ASSERT_EQ(a->Count(), 4);
    EXPECT_EQ(a->GetNameAtIndex(0), "@name");
    EXPECT_EQ(a->GetNameAtIndex(1), "@id");
    EXPECT_EQ(a->GetNameAtIndex(2), "@Value");
    EXPECT_EQ(a->GetNameAtIndex(3), "other");
    EXPECT_EQ(a->GetString(1), "7");
    ASSERT_EQ(root->Count(), 4);
    TXML_NodeElement* mixed = Child(root, 0);
    EXPECT_EQ(mixed->Text, "y");
    ASSERT_EQ(mixed->Count(), 1);
    EXPECT_EQ(Child(mixed, 0)->Text, "");
    EXPECT_EQ(Child(root, 1)->Text, "");
    EXPECT_EQ(Child(root, 2)->Text, "a<b");
    // Entities and character references are decoded in the tree.
    EXPECT_EQ(Child(root, 3)->Text, QString::fromUtf8("<tag> & č"));
    EXPECT_EQ(Child(root, 3)->Attribute(QStringLiteral("a")), "<&\"");
}

TEST_F(XmlReader, ADocumentWithoutDeclarationHasNoHeader) { EXPECT_EQ(Read("<a/>")->Header, ""); }

TEST_F(XmlReader, EncodingsAreReadAsDeclared)
{
    const QString expected = QString::fromUtf8("Žluťoučký kůň");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const QByteArray utf8 = expected.toUtf8();
    // "Žluťoučký kůň" in code page 1250.
    const QByteArray cp1250("\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2");
    const Case cases[] = {
        {"UTF-8 declared",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a t=\"" + utf8 + "\">" + utf8 + "</a>"},
        {"utf-8 in lower case",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><a t=\"" + utf8 + "\">" + utf8 + "</a>"},
        {"UTF-8 with a mark", "\xEF\xBB\xBF<a t=\"" + utf8 + "\">" + utf8 + "</a>"},
        {"UTF-8 undeclared", "<a t=\"" + utf8 + "\">" + utf8 + "</a>"},
        {"windows-1250 declared",
            "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a t=\"" + cp1250 + "\">" + cp1250 + "</a>"},
        {"Windows-1250 as written by the writer",
            "<?xml version=\"1.0\" encoding=\"Windows-1250\" ?>\r\n<a t=\"" + cp1250 + "\">" + cp1250
                + "</a>"},
        {"code page 1250 undeclared", "<a t=\"" + cp1250 + "\">" + cp1250 + "</a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TXML_FileElement* d = nullptr;
        try {
            d = Read(c.bytes);
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message().toStdString();
            continue;
        }
        ASSERT_EQ(d->Count(), 1);
        EXPECT_EQ(Child(d, 0)->Text, expected);
        EXPECT_EQ(Child(d, 0)->Attribute(QStringLiteral("t")), expected);
    }
}

TEST_F(XmlReader, EveryChunkBoundaryGivesTheSameTree)
{
    const QByteArray cp1250("\x8Elu\x9Dou\xE8k\xFD");
    const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<!-- c -->\n<r a=\"" + cp1250
        + "\"><s>&amp;" + cp1250 + "</s><![CDATA[x]]></r>\n";
    for (qint64 chunk : {1, 2, 3, 5, 17, 4096}) {
        SCOPED_TRACE(chunk);
        dx::xml::TXmlStream::ChunkSize() = chunk;
        TXML_FileElement* d = Read(bytes);
        TXML_NodeElement* r = Child(d, 0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Attribute(QStringLiteral("a")), QString::fromUtf8("Žluťoučký"));
        EXPECT_EQ(Child(r, 0)->Text, QString::fromUtf8("&Žluťoučký"));
        EXPECT_EQ(r->Text, "x");
    }
}

TEST_F(XmlReader, RefusedDocumentsRaiseWithTheirReason)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"a DOCTYPE with an internal entity", "<!DOCTYPE r [<!ENTITY e \"boom\">]><r>&e;</r>", "DOCTYPE"},
        {"a DOCTYPE naming an external file", "<!DOCTYPE r SYSTEM \"/etc/passwd\"><r/>", "DOCTYPE"},
        {"an unclosed element", "<a><b></a>", "řádek"},
        {"an unknown entity", "<a>&nbsp;</a>", "řádek"},
        {"an empty file", "", "prázdný"},
        {"an unknown encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>", "Shift_JIS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TXMLLoad l;
        l.FileName = Write(c.bytes);
        try {
            l.DoIt();
            ADD_FAILURE() << "read";
        } catch (const dx::xml::EXmlError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.reason))) << e.Message().toStdString();
        }
        delete l.Output();
    }
    TXMLLoad missing;
    missing.FileName = dir.filePath(QStringLiteral("none.xml"));
    EXPECT_THROW(missing.DoIt(), dx::xml::EXmlError);
}

TEST_F(XmlReader, TheTextOfAnInputElementIsRead)
{
    TXMLLoad l;
    TStringElement text;
    text.SetAsString(QStringLiteral("<a b=\"č\">x</a>"));
    l.SetInput(&text);
    l.DoIt();
    std::unique_ptr<TXML_FileElement> d(dynamic_cast<TXML_FileElement*>(l.Output()));
    ASSERT_TRUE(d);
    EXPECT_EQ(Child(d.get(), 0)->Attribute(QStringLiteral("b")), QString::fromUtf8("č"));
}

// The base reader builds nothing and hands every element's attributes over.
class RecordingLoader : public TXMLLoader {
public:
    void ProcessElement(TElement* e) override
    {
        auto* list = dynamic_cast<TStringListElement*>(e);
        seen << e->GetName() + QLatin1Char(':') + list->GetNameIsValueString();
    }
    QStringList seen;
};

TEST_F(XmlReader, TheBaseReaderHandsOverEveryElement)
{
    RecordingLoader l;
    l.FileName = Write("<a x=\"1\"><b y=\"2\" z=\"3\"/><c/></a>");
    l.DoIt();
    EXPECT_EQ(l.seen, QStringList({"a:x=1", "b:y=2,z=3", "c:"}));
    EXPECT_EQ(l.Output()->GetName(), "XML");
    delete l.Output();
}

TEST(XmlText, EntitiesConvertBothWays)
{
    EXPECT_EQ(TXMLTool::StrToXML(QStringLiteral("a<b&c")), "a&lt;b&amp;c");
    EXPECT_EQ(TXMLTool::StrToXML(QStringLiteral("\"'>")), "&quot;&apos;&gt;");
    EXPECT_EQ(TXMLTool::XMLToStr(QStringLiteral("a&lt;b&amp;c")), "a<b&c");
    EXPECT_EQ(TXMLTool::XMLToStr(QStringLiteral("&nbsp;&#269;")), "&nbsp;&#269;");
    EXPECT_EQ(TXMLTool::XMLToStr(QStringLiteral("&AMP;")), "&");
    EXPECT_EQ(TXMLTool::XMLToStr(QStringLiteral("x & y")), "x & y");
    EXPECT_EQ(TXMLTool::XMLToStr(QStringLiteral("&amp;lt;")), "&lt;");
}

TEST(XmlNode, NextAttributeSplitsAndUnquotes)
{
    TXML_NodeElement n;
    n.SetNextAttribute(QStringLiteral(" a = \"x \"\"q\"\" \""));
    n.SetNextAttribute(QStringLiteral("b='y'"));
    n.SetNextAttribute(QStringLiteral("flag"));
    TStringListElement* a = n.Attributes();
    ASSERT_EQ(a->Count(), 3);
    EXPECT_EQ(a->GetString(0), "x \"q\" ");
    EXPECT_EQ(a->GetString(1), "y");
    EXPECT_EQ(a->GetNameAtIndex(2), "flag");
    EXPECT_FALSE(n.NoAttributes());
    n.SetNoAttributes(true);
    EXPECT_TRUE(n.NoAttributes());
}

}  // namespace xmldocument_test
