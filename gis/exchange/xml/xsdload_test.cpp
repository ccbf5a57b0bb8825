// The XSD loader: declarations, references, complex and simple types,
// restrictions, unions and includes; a schema written without prefixes
// reads the same as one with them; and the verdicts of the checks agree
// with those of an independent validator (xmllint --schema).
#include "gis/exchange/xml/xsdload.h"

#include "core/registration.h"
#include "gis/exchange/xml/registration.h"
#include "gis/exchange/xml/schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace xsdload_test {

// The forest-plan root with a nested chain, a reference, a shared complex
// type, an attribute of a named simple type and one with an inline
// restriction; "xs:" stands for the prefix the case writes.
const char* const kSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" NS>
  <xs:element name="DATAISLH">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="LHC">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="ODD" type="TODD" maxOccurs="unbounded"/>
              <xs:element ref="KAT" minOccurs="0"/>
            </xs:sequence>
            <xs:attribute name="LHC_KOD" type="TKod"/>
            <xs:attribute name="DRUH">
              <xs:simpleType>
                <xs:restriction base="xs:string">
                  <xs:enumeration value="A"/>
                  <xs:enumeration value="B"/>
                </xs:restriction>
              </xs:simpleType>
            </xs:attribute>
          </xs:complexType>
        </xs:element>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
  <xs:element name="KAT"/>
  <xs:complexType name="TODD">
    <xs:attribute name="ODD">
      <xs:simpleType>
        <xs:restriction base="xs:decimal">
          <xs:minInclusive value="1.5"/>
          <xs:maxInclusive value="999"/>
        </xs:restriction>
      </xs:simpleType>
    </xs:attribute>
    <xs:attribute name="ZN">
      <xs:simpleType>
        <xs:restriction base="xs:string">
          <xs:minLength value="2"/>
          <xs:maxLength value="4"/>
          <xs:pattern value="[A-Z0-9]+"/>
        </xs:restriction>
      </xs:simpleType>
    </xs:attribute>
  </xs:complexType>
  <xs:simpleType name="TKod">
    <xs:restriction base="xs:string">
      <xs:length value="6"/>
    </xs:restriction>
  </xs:simpleType>
</xs:schema>
)";

// Gives the cases a temporary folder for their schema files and keeps the last loader and its
// model alive while a case inspects them.
class XsdLoad : public ::testing::Test {
protected:
    // The classes are registered before a loader is made. A case stops here if the temporary
    // folder could not be created.
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterExchangeXmlClasses();
        ASSERT_TRUE(dir.isValid());
    }
    // Creates missing folders on the way, so a name such as sub/a.xsd works. The file is closed
    // when f goes out of scope, so the text is on disk before the caller uses the path.
    QString Write(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }
    // Runs a fresh loader and takes over its output, so the fixture frees the model. The pointer
    // returned holds until the next Load, which replaces both loader and model. It is null when
    // the output is not a TDTDModel.
    TDTDModel* Load(const QString& path, const QString& root = QString())
    {
        loader = std::make_unique<TXSDLoad>();
        loader->FileName = path;
        loader->RootElementName = root;
        loader->DoIt();
        model.reset(dynamic_cast<TDTDModel*>(loader->Output()));
        return model.get();
    }
    // Writes the sample with the wanted prefix. With an empty prefix xs:element becomes element,
    // and the NS mark turns into a default namespace so that the bare names still belong to the
    // schema language; with a prefix the mark is dropped.
    static QString Schema(const QString& prefix)
    {
        QString s = QString::fromLatin1(kSchema);
        s.replace(QStringLiteral("xs:"), prefix);
        s.replace(QStringLiteral(" NS"),
            prefix.isEmpty() ? QStringLiteral(" xmlns=\"http://www.w3.org/2001/XMLSchema\"") : QString());
        return s;
    }
    // Names of the direct children in model order, so comparisons check the order too.
    static QStringList Children(TDTDModelElement* e)
    {
        QStringList out;
        if (e->Empty()) return out;
        for (int i = 0; i < e->DTDElements()->Count(); ++i) out << e->DTDElements()->Get(i)->GetName();
        return out;
    }
    // Null when the element is not in the model, so a case can assert on the result instead of
    // crashing on a missing declaration.
    static Txs_Attribute* Attribute(TDTDModel* m, const char* element, const char* name)
    {
        TDTDModelElement* e = m->DTDElements()->Find(QString::fromLatin1(element));
        return e ? e->Attributes()->GetAttributeByName(QString::fromLatin1(name)) : nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<TXSDLoad> loader;
    std::unique_ptr<TDTDModel> model;
};

// Runs the same checks on three spellings of one schema. The sample uses KAT, TODD and TKod before
// it defines them, so the checks also cover forward references.
TEST_F(XsdLoad, SchemasWithAndWithoutPrefixBuildTheSameModel)
{
    for (const char* prefix : {"xs:", "xsd:", ""}) {
        SCOPED_TRACE(prefix);
        TDTDModel* m = Load(Write(QStringLiteral("plan.xsd"), Schema(QString::fromLatin1(prefix))));
        ASSERT_NE(m->RootElement, nullptr);
        EXPECT_EQ(m->RootElement->GetName(), "DATAISLH");
        EXPECT_EQ(Children(m->RootElement), QStringList({"LHC"}));
        TDTDModelElement* lhc = m->DTDElements()->Find(QStringLiteral("LHC"));
        // KAT by reference joins LHC but does not take the elements after it.
        EXPECT_EQ(Children(lhc), QStringList({"ODD", "KAT"}));
        TDTDModelElement* odd = m->DTDElements()->Find(QStringLiteral("ODD"));
        ASSERT_NE(odd->xs_Type(), nullptr);
        EXPECT_EQ(odd->xs_Type()->GetName(), "TODD");
        // The element shares the complex type's attributes.
        EXPECT_NE(odd->Attributes()->GetAttributeByName(QStringLiteral("ZN")), nullptr);
        Txs_Attribute* kod = Attribute(m, "LHC", "LHC_KOD");
        ASSERT_NE(kod, nullptr);
        ASSERT_NE(kod->xs_AType(), nullptr);
        EXPECT_EQ(kod->xs_AType()->GetName(), "TKod");
        // Five characters against a length of 6: the check fails and names the limit that was
        // broken.
        QString err;
        EXPECT_FALSE(kod->CheckRestriction(QStringLiteral("12345"), err));
        EXPECT_EQ(err, " Length=6");
        Txs_Attribute* druh = Attribute(m, "LHC", "DRUH");
        EXPECT_TRUE(druh->CheckRestriction(QStringLiteral("A"), err));
        EXPECT_TRUE(druh->CheckRestriction(QStringLiteral("B"), err));
        // C is not among the enumerated A and B, which shows that the inline restriction reached
        // the attribute.
        EXPECT_FALSE(druh->CheckRestriction(QStringLiteral("C"), err));
    }
}

// A nested element can serve as root as well as a top-level one, since declarations share one
// list. A name that the schema lacks gives a null root, not an error.
TEST_F(XsdLoad, TheRootIsTheDeclarationNamed)
{
    TDTDModel* m
        = Load(Write(QStringLiteral("plan.xsd"), Schema(QStringLiteral("xs:"))), QStringLiteral("LHC"));
    ASSERT_NE(m->RootElement, nullptr);
    EXPECT_EQ(m->RootElement->GetName(), "LHC");
    m = Load(Write(QStringLiteral("plan.xsd"), Schema(QStringLiteral("xs:"))), QStringLiteral("NONE"));
    EXPECT_EQ(m->RootElement, nullptr);
}

// Three files include one another in a circle: main.xsd reads a.xsd, which reads b.xsd and names
// main.xsd again. The load must end and still deliver the declarations of both included files.
TEST_F(XsdLoad, IncludesAreResolvedAgainstTheMainFilesFolder)
{
    const QString main = Write(QStringLiteral("main.xsd"),
        QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                       "<xs:include schemaLocation=\"sub/a.xsd\"/>"
                       "<xs:element name=\"DATAISLH\"><xs:complexType><xs:sequence><xs:element ref=\"A\"/>"
                       "</xs:sequence></xs:complexType></xs:element></xs:schema>"));
    // a.xsd names b.xsd by a path from the main file's folder.
    Write(QStringLiteral("sub/a.xsd"),
        QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                       "<xs:include schemaLocation=\"sub/b.xsd\"/><xs:include schemaLocation=\"main.xsd\"/>"
                       "<xs:element name=\"A\"/></xs:schema>"));
    // Resolved against the folder of a.xsd, the path would point to sub/sub/b.xsd, which does not
    // exist, and the load would raise.
    Write(QStringLiteral("sub/b.xsd"),
        QStringLiteral(
            "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"B\"/></xs:schema>"));
    TDTDModel* m = Load(main);
    EXPECT_NE(m->DTDElements()->Find(QStringLiteral("A")), nullptr);
    EXPECT_NE(m->DTDElements()->Find(QStringLiteral("B")), nullptr);
    EXPECT_EQ(Children(m->RootElement), QStringList({"A"}));
    // The documents read are the loader's children, each once.
    int documents = 0;
    for (int i = 0; i < loader->Count(); ++i)
        documents += dynamic_cast<TXML_FileElement*>(loader->Get(i)) ? 1 : 0;
    // main.xsd, a.xsd and b.xsd. A fourth document would mean that the include pointing back to
    // main.xsd was followed.
    EXPECT_EQ(documents, 3);
}

// A value passes the union when one member accepts it: X is enumerated by the first member, and
// abc has the three characters the second asks for.
TEST_F(XsdLoad, UnionsTakeTheirInlineMembers)
{
    TDTDModel* m = Load(Write(QStringLiteral("u.xsd"),
        QStringLiteral(
            "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"DATAISLH\">"
            "<xs:complexType><xs:attribute name=\"U\"><xs:simpleType><xs:union>"
            "<xs:simpleType><xs:restriction base=\"xs:string\"><xs:enumeration value=\"X\"/>"
            "</xs:restriction></xs:simpleType>"
            "<xs:simpleType><xs:restriction base=\"xs:string\"><xs:length value=\"3\"/>"
            "</xs:restriction></xs:simpleType>"
            "</xs:union></xs:simpleType></xs:attribute></xs:complexType></xs:element></xs:schema>")));
    Txs_Attribute* u = Attribute(m, "DATAISLH", "U");
    ASSERT_NE(u, nullptr);
    QString err;
    EXPECT_TRUE(u->CheckRestriction(QStringLiteral("X"), err));
    EXPECT_TRUE(u->CheckRestriction(QStringLiteral("abc"), err));
    EXPECT_FALSE(u->CheckRestriction(QStringLiteral("ab"), err));
    // ab is neither X nor three characters long, so the message joins the complaints of both
    // members.
    EXPECT_EQ(err, " Enumeration!  or Length=3");
}

// The missing file must surface as an exception from DoIt and not as an empty model.
TEST_F(XsdLoad, AnUnreadableSchemaRaises)
{
    TXSDLoad l;
    l.FileName = dir.filePath(QStringLiteral("none.xsd"));
    EXPECT_THROW(l.DoIt(), Exception);
}

// Our verdict on each value against the verdict of xmllint validating a
// document that carries the value.
TEST_F(XsdLoad, VerdictsAgreeWithAnIndependentValidator)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint is not installed";
    // The validator and the loader read the same file, so a difference in verdict cannot come from
    // different schemas.
    const QString schema = Write(QStringLiteral("plan.xsd"), Schema(QStringLiteral("xs:")));
    TDTDModel* m = Load(schema);
    // One attribute value to try, with the element that carries it.
    struct Case {
        const char* element;
        const char* attribute;
        const char* value;
    };
    // The values sit on and just beyond the limits. For ODD, 1.5 and 999 are the inclusive bounds,
    // 1.4 and 999.01 fall outside, and x is no number. For ZN, A is under two characters, ABCDE
    // over four, and ab misses the upper-case pattern. The empty DRUH matches neither enumerated
    // value.
    const Case cases[] = {{"ODD", "ODD", "1.5"}, {"ODD", "ODD", "1.4"}, {"ODD", "ODD", "999"},
        {"ODD", "ODD", "999.01"}, {"ODD", "ODD", "12"}, {"ODD", "ODD", "x"}, {"ODD", "ZN", "AB"},
        {"ODD", "ZN", "A"}, {"ODD", "ZN", "ABCDE"}, {"ODD", "ZN", "ab"}, {"LHC", "LHC_KOD", "123456"},
        {"LHC", "LHC_KOD", "12345"}, {"LHC", "DRUH", "A"}, {"LHC", "DRUH", "C"}, {"LHC", "DRUH", ""}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2=%3").arg(c.element, c.attribute, c.value).toStdString());
        // The schema requires at least one ODD inside LHC, so a plain one is written when the
        // value belongs to LHC. Without it xmllint would reject the document for a reason that has
        // nothing to do with the value.
        const QString odd = QString::fromLatin1(c.element) == QLatin1String("ODD")
            ? QStringLiteral("<ODD %1=\"%2\"/>").arg(c.attribute, c.value)
            : QStringLiteral("<ODD/>");
        const QString lhc = QString::fromLatin1(c.element) == QLatin1String("LHC")
            ? QStringLiteral(" %1=\"%2\"").arg(c.attribute, c.value)
            : QString();
        const QString doc = Write(QStringLiteral("doc%1.xml").arg(run++),
            QStringLiteral("<?xml version=\"1.0\"?><DATAISLH><LHC%1>%2</LHC></DATAISLH>").arg(lhc, odd));
        QProcess p;
        p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, doc});
        ASSERT_TRUE(p.waitForFinished(20000));
        // xmllint exits with 0 for a valid document. Its error output is printed with a mismatch,
        // to show which side objected and why.
        const bool theirs = p.exitCode() == 0;
        // For ODD the attributes are declared on the type TODD and reached through the element
        // that uses it.
        Txs_Attribute* a = Attribute(m, c.element, c.attribute);
        ASSERT_NE(a, nullptr);
        QString err;
        EXPECT_EQ(a->CheckRestriction(QString::fromLatin1(c.value), err), theirs)
            << p.readAllStandardError().toStdString() << " ours: " << err.toStdString();
    }
}

}  // namespace xsdload_test
