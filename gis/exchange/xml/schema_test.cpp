// The schema model: declarations read from DTD lines, and the checks of
// attribute values against their restrictions, unions and types, each
// answering a defined result.
#include "gis/exchange/xml/schema.h"

#include "core/registration.h"
#include "gis/exchange/xml/registration.h"

#include <gtest/gtest.h>

namespace schema_test {

// Registers the classes before each test and offers a helper that lists child names. The tests
// build models and attributes directly in C++ and need no files.
class Schema : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterExchangeXmlClasses();
    }
    static QStringList Children(TDTDModelElement* e)
    {
        QStringList out;
        // Asked first because DTDElements() would create a list in an element that has none, and
        // the helper should not change what it inspects.
        if (e->Empty()) return out;
        for (int i = 0; i < e->DTDElements()->Count(); ++i) out << e->DTDElements()->Get(i)->GetName();
        return out;
    }
};

// Covers the forms a line can take: a closed list, a quantifier, a list cut off at the line end,
// content without parentheses, an attribute line, and lines that must be skipped. Children such as
// B and E have no line of their own and still get a declaration.
TEST_F(Schema, DtdLinesMakeDeclarations)
{
    TDTDModel m;
    m.DTD = QStringList({"<!ELEMENT A (B, C*)>", "<!-- comment -->", "<!ELEMENT D (E, F",
        "<!ELEMENT G (#PCDATA)>", "<!ELEMENT H EMPTY>", "<!ATTLIST A X CDATA #REQUIRED>", "not a declaration",
        "<!ENTITY e \"x\">"});
    m.ProcessDTD();
    ASSERT_NE(m.RootElement, nullptr);
    // A is the root because its line comes first; its children are requested after it.
    EXPECT_EQ(m.RootElement->GetName(), "A");
    EXPECT_EQ(Children(m.FindDTDElement(QStringLiteral("A"))), QStringList({"B", "C"}));
    EXPECT_EQ(Children(m.FindDTDElement(QStringLiteral("D"))), QStringList({"E", "F"}));
    EXPECT_EQ(Children(m.FindDTDElement(QStringLiteral("G"))), QStringList({"#PCDATA"}));
    EXPECT_TRUE(m.FindDTDElement(QStringLiteral("H"))->Empty());
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H"})
        EXPECT_NE(m.FindDTDElement(QString::fromLatin1(name)), nullptr) << name;
    // The entity line must not leave a declaration under its name.
    EXPECT_EQ(m.FindDTDElement(QStringLiteral("e")), nullptr);
    TDTDModelElement* a = m.FindDTDElement(QStringLiteral("A"));
    ASSERT_FALSE(a->NoAttributes());
    EXPECT_EQ(a->Attributes()->GetAttribute(0)->GetName(), "X");
    EXPECT_EQ(a->Attributes()->GetName(), "ATTLIST");
    EXPECT_EQ(a->DTDElements()->GetName(), "ELEMENTS");
    EXPECT_TRUE(a->DTDElementExists(QStringLiteral("C")));
    EXPECT_FALSE(a->DTDElementExists(QStringLiteral("E")));
    // Processing again starts anew.
    m.DTD = QStringList({"<!ELEMENT Z (Y)>"});
    // The second run has to drop the old declarations together with the root, otherwise A would
    // still be found and stay the root.
    m.ProcessDTD();
    EXPECT_EQ(m.RootElement->GetName(), "Z");
    EXPECT_EQ(m.FindDTDElement(QStringLiteral("A")), nullptr);
}

// A missing file is reported through Error and not by an Exception, and no declaration is made.
TEST_F(Schema, AMissingTemplateSetsTheError)
{
    TDTDModel m;
    m.SetTemplateDTDFileName(QStringLiteral("/nonexistent/none.dtd"));
    EXPECT_EQ(m.Error, 1);
    EXPECT_EQ(m.RootElement, nullptr);
}

TEST_F(Schema, FacetsCheckValues)
{
    // One row sets facets on a fresh restriction and gives the value to check, the expected result
    // and the exact error text, including its leading space.
    struct Case {
        const char* what;
        void (*set)(Txs_Restriction&);
        const char* value;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        {"length", [](Txs_Restriction& r) { r._Length = 3, r.Use_Length = true; }, "abcd", false,
            " Length=3"},
        {"length ok", [](Txs_Restriction& r) { r._Length = 3, r.Use_Length = true; }, "abc", true, ""},
        {"length unused", [](Txs_Restriction& r) { r._Length = 3; }, "abcd", true, ""},
        {"min and max length",
            [](Txs_Restriction& r) {
                r.minLength = 2, r.useminLength = true, r.maxLength = 3, r.usemaxLength = true;
            },
            "a", false, " minLength=2"},
        {"max length", [](Txs_Restriction& r) { r.maxLength = 3, r.usemaxLength = true; }, "abcd", false,
            " maxLength=3"},
        {"min inclusive comma bound",
            [](Txs_Restriction& r) { r.minInclusive = "1,5", r.UseminInclusive = true; }, "1.4", false,
            " minInclusive=1,5"},
        {"min inclusive passes", [](Txs_Restriction& r) { r.minInclusive = "1,5", r.UseminInclusive = true; },
            "1.5", true, ""},
        {"min inclusive no number",
            [](Txs_Restriction& r) { r.minInclusive = "1", r.UseminInclusive = true; }, "abc", false,
            " minInclusive=1"},
        {"max inclusive", [](Txs_Restriction& r) { r.maxInclusive = "10", r.UsemaxInclusive = true; }, "10,5",
            false, " maxInclusive=10"},
        {"pattern anywhere", [](Txs_Restriction& r) { r.SetPattern("[0-9]+"), r.UsePattern = true; }, "abc12",
            true, ""},
        {"pattern fails", [](Txs_Restriction& r) { r.SetPattern("[0-9]+"), r.UsePattern = true; }, "abc",
            false, " Pattern[0-9]+"},
        {"empty alternative", [](Txs_Restriction& r) { r.SetPattern("^([0-9]+|())$"), r.UsePattern = true; },
            "", true, ""},
        {"invalid pattern", [](Txs_Restriction& r) { r.SetPattern("(["), r.UsePattern = true; }, "x", false,
            " Pattern(["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Txs_Attribute a;
        // The attribute has no type, so Restriction() makes its own one on this first call.
        c.set(*a.Restriction());
        // The old text shows that the check clears the string: rows that pass expect it to be
        // empty.
        QString err = QStringLiteral("before");
        EXPECT_EQ(a.CheckRestriction(QString::fromLatin1(c.value), err), c.ok);
        EXPECT_EQ(err, QString::fromLatin1(c.error));
    }
}

TEST_F(Schema, EnumerationsNameTheEmptyValue)
{
    Txs_Attribute a;
    a.Restriction()->AddEnumeration(QStringLiteral("A"));
    a.Restriction()->AddEnumeration(QString());
    QString err;
    EXPECT_TRUE(a.CheckRestriction(QStringLiteral("A"), err));
    EXPECT_TRUE(a.CheckRestriction(QString(), err));
    EXPECT_FALSE(a.CheckRestriction(QStringLiteral("B"), err));
    EXPECT_EQ(err, " Enumeration! ");
}

TEST_F(Schema, AnAttributeWithoutRestrictionAcceptsEverything)
{
    Txs_Attribute a;
    QString err = QStringLiteral("before");
    EXPECT_TRUE(a.CheckRestriction(QStringLiteral("anything"), err));
    EXPECT_EQ(err, "");
    EXPECT_FALSE(a.IsRestriction());
}

// The union is attached to the attribute while still empty, and members added later count at once,
// since they are collected anew for each check.
TEST_F(Schema, UnionsAcceptWhatAMemberAccepts)
{
    TDTDModel m;
    Txs_Attribute a;
    auto* u = new Txs_Union();
    a.Setxs_AType(u);
    QString err = QStringLiteral("before");
    EXPECT_FALSE(u->CheckRestriction(QStringLiteral("x"), err)) << "no member";
    EXPECT_EQ(err, "");
    // A named type from the model's list, while the type made below is known to the union alone;
    // both serve as members.
    Txs_AttributeType* digits = m.AddSimleType(QStringLiteral("digits"));
    digits->Restriction()->SetPattern(QStringLiteral("^[0-9]+$"));
    digits->Restriction()->UsePattern = true;
    auto* three = new Txs_AttributeType();
    three->Restriction()->_Length = 3;
    three->Restriction()->Use_Length = true;
    u->Setxs_AType(digits);
    u->Setxs_AType(three);
    EXPECT_EQ(u->GetName(), "union");
    EXPECT_TRUE(a.IsRestriction());
    EXPECT_TRUE(a.CheckRestriction(QStringLiteral("12345"), err));
    EXPECT_TRUE(a.CheckRestriction(QStringLiteral("abc"), err));
    // "ab" has no digits and is two characters long, so both members reject it and their texts are
    // joined in the order of adding.
    EXPECT_FALSE(a.CheckRestriction(QStringLiteral("ab"), err));
    EXPECT_EQ(err, " Pattern^[0-9]+$ or Length=3");
    // Asking for the name again must return the same object and not a second type.
    EXPECT_EQ(m.AddSimleType(QStringLiteral("digits")), digits);
}

TEST_F(Schema, RecursiveDeclarationsAreFreedWithTheModel)
{
    auto* m = new TDTDModel();
    // Each declaration lists the other, which is the cycle that the model's destructor has to cut.
    m->DTD = QStringList({"<!ELEMENT A (B)>", "<!ELEMENT B (A)>"});
    m->ProcessDTD();
    TDTDModelElement* a = m->FindDTDElement(QStringLiteral("A"));
    TDTDModelElement* t = m->GetType(QStringLiteral("T"));
    a->Setxs_Type(t);
    // The walk starts at A, goes on to its type T and meets the object being changed, so the call
    // does nothing.
    t->Setxs_Type(a);  // a cycle of types is refused
    EXPECT_EQ(t->xs_Type(), nullptr);
    EXPECT_EQ(a->xs_Type(), t);
    delete m;  // the leak checker sees whether the cycle was freed
}

// The loop runs through a union here: S has the union as its type, and the union is then offered S
// as a member.
TEST_F(Schema, ATypeThatWouldHoldItselfIsRefused)
{
    TDTDModel m;
    Txs_AttributeType* s = m.AddSimleType(QStringLiteral("S"));
    auto* u = new Txs_Union();
    s->Setxs_AType(u);
    // LeadsTo starts at S, follows its type to the union and finds the target, so no member is
    // added.
    u->Setxs_AType(s);  // S would be a member of its own union
    EXPECT_TRUE(u->Members().empty());
    QString err;
    EXPECT_FALSE(s->CheckRestriction(QStringLiteral("x"), err)) << "a union without members accepts nothing";
}

}  // namespace schema_test
