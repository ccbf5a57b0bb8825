/*
 * Pins down how the typed value elements convert, copy, refer to each other and behave in lists,
 * by comparing them with exact expected results. The tests build elements directly or through the
 * factories, write through one accessor or a published property as text, and read back through
 * another, so a conversion is checked from both ends. Tables of cases hold the boundary inputs,
 * and the list tests go on to joined texts, file encodings and by-name access. State is local to
 * each test except for the decimal separator, which one test changes and puts back, and the class
 * registry, which the last test fills.
 */
#include "core/values/values.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "platform/encoding/codepage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Takes ownership of what a factory or copy returns, so the element is freed even when a failed
// ASSERT leaves the test early.
template <class T>
std::unique_ptr<T> own(T* p)
{
    return std::unique_ptr<T>(p);
}

// Keeps the order of the class's property table, where inherited properties come before the
// class's own; the callers rely on that order when they skip a prefix by position.
QStringList PublishedNames(const TElement& e)
{
    QStringList names;
    for (const TPropInfo& p : e.ClassType().props) names << p.name;
    return names;
}

// ---------------------------------------------------------------- types and reads

TEST(ValueType, EnumNamesAndTypeTexts)
{
    const TEnumInfo& info = TEnumTraits<TType>::info();
    EXPECT_EQ(info.names, (QStringList{"_Boolean", "_Char", "_Byte", "_Float", "_String", "_Integer",
                                       "_Pointer", "_Other"}));

    // The rows hold raw pointers that the loop takes over one by one. TPathElement overrides no
    // GetTyp, so it reports _String like its base class.
    struct Case {
        TTypeElement* element;
        TType type;
        const char* text;
    } cases[] = {
        {new TBooleanElement, _Boolean, "boolean"}, {new TCharElement, _Char, "char"},
        {new TByteElement, _Byte, "byte"},          {new TFloatElement, _Float, "float"},
        {new TStringElement, _String, "string"},    {new TIntegerElement, _Integer, "integer"},
        {new TPointerElement, _Pointer, "pointer"}, {new TPathElement, _String, "string"},
        {new TTypeElement, _Other, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TTypeElement> e(c.element);
        EXPECT_EQ(e->GetTyp(), c.type) << c.text;
        EXPECT_EQ(e->GetTypeAsString(), QString::fromLatin1(c.text));
        // Typ reads as its enum name, so the names list is indexed by the enum number: _Float is 3
        // and names[3] is "_Float". Reordering either one alone breaks this.
        EXPECT_EQ(e->GetPropertyStringByName("Typ"), info.names[c.type]);
    }
}

TEST(ValueType, PublishedPropertiesInOrderAndOnlyValueStored)
{
    TStringElement s;
    const QStringList names = PublishedNames(s);
    // The first six properties belong to the classes below the value elements; Typ is the first
    // one that TTypeElement adds.
    EXPECT_EQ(names.mid(6), (QStringList{"Typ", "TypeAsString", "AsByte", "AsInteger", "AsNativeInt", "AsChar",
                                         "AsString", "AsFloat", "AsBoolean", "Text", "UpperName", "Value",
                                         "NameIsValue"}));
    // The As... properties, Text and NameIsValue are other views of the same value, so just Value
    // may be stored; a second stored view would write the value again when a model is loaded.
    for (const TPropInfo& p : s.ClassType().props) {
        if (p.index < 6) continue;
        EXPECT_EQ(p.IsStoredFor(&s), p.name == QLatin1String("Value")) << p.name.toStdString();
    }
    EXPECT_EQ(s.ClassType().Prop("AsChar")->kind, tkWChar);

    TPointerElement ptr;
    // 17 is the 6 skipped above plus the 11 properties from Typ to UpperName that all value
    // elements share, which leaves those of the pointer class itself.
    EXPECT_EQ(PublishedNames(ptr).mid(17), (QStringList{"_Element", "aClassName"}));
    EXPECT_TRUE(ptr.ClassType().Prop("_Element")->IsStoredFor(&ptr));
    EXPECT_TRUE(ptr.ClassType().Prop("aClassName")->IsStoredFor(&ptr));
}

TEST(ValueType, BaseElementHoldsNothing)
{
    TTypeElement e;
    // The base setters have empty bodies, so these calls succeed without effect and the reads
    // below give the defaults.
    e.SetAsInteger(5);
    e.SetAsString("x");
    e.SetAsBoolean(true);
    EXPECT_EQ(e.GetAsInteger(), 0);
    EXPECT_EQ(e.GetAsString(), QString());
    EXPECT_FALSE(e.GetAsBoolean());
    EXPECT_TRUE(e.GetAsChar().isNull());
    EXPECT_EQ(e.GetAsElement(), nullptr);
    EXPECT_EQ(e.SelfCopy(), nullptr);
}

// Every scalar class read as every other type.
TEST(ValueRead, ConversionTable)
{
    // Expected readings of one element through each accessor. A reading the class does not
    // override comes from TTypeElement and is 0, false or NUL: the character row is false as a
    // boolean although its code is not 0, and the integer 300 gives no character. Its byte is 44,
    // the low 8 bits of 300 (300 - 256).
    struct Case {
        const char* what;
        TTypeElement* element;
        bool asBoolean;
        int asByte;
        char16_t asChar;
        qint32 asInteger;
        double asFloat;
        const char* asString;
    } cases[] = {
        {"bool true", TBooleanElement::CreateValue(true), true, 1, 0, 0, 0, "true"},
        {"bool false", TBooleanElement::CreateValue(false), false, 0, 0, 0, 0, "false"},
        {"char", TCharElement::CreateValue(QChar(0x10D)), false, 0x0D, 0x10D, 0x10D, 0, "\xC4\x8D"},
        {"byte", TByteElement::CreateValue(65), true, 65, u'A', 65, 65, "65"},
        {"byte 0", TByteElement::CreateValue(0), false, 0, 0, 0, 0, "0"},
        {"float", TFloatElement::CreateValue(-2.7), false, 0, 0, -2, -2.7, "-2.70000000000000E+0000"},
        {"string number", TStringElement::CreateValue("42"), true, 0, 0, 42, 42, "42"},
        {"integer", TIntegerElement::CreateValue(300), true, 44, 0, 300, 300, "300"},
        {"integer 0", TIntegerElement::CreateValue(0), false, 0, 0, 0, 0, "0"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TTypeElement> e(c.element);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(e->GetAsBoolean(), c.asBoolean);
        EXPECT_EQ(e->GetAsByte(), c.asByte);
        EXPECT_EQ(e->GetAsChar().unicode(), c.asChar);
        EXPECT_EQ(e->GetAsInteger(), c.asInteger);
        // The native integer shares the expected column of the 32-bit one, since the values in the
        // table fit both.
        EXPECT_EQ(e->GetAsNativeInt(), c.asInteger);
        EXPECT_DOUBLE_EQ(e->GetAsFloat(), c.asFloat);
        EXPECT_EQ(e->GetAsString(), QString::fromUtf8(c.asString));
        // An integer names the element of that reference number, if any.
        if (!dynamic_cast<TIntegerElement*>(e.get())) {
            EXPECT_EQ(e->GetAsElement(), nullptr);
        }
    }
}

TEST(ValueRead, FloatScientificText)
{
    // The width of 23 is made of a sign or blank, one digit, the point, 14 decimals, "E", the
    // exponent's sign and four exponent digits: 1 + 1 + 1 + 14 + 1 + 1 + 4. Infinity and Nan are
    // padded on the left to the same width, and negative zero loses its sign.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1.5, " 1.50000000000000E+0000"},
        {0.0, " 0.00000000000000E+0000"},
        {-0.0, " 0.00000000000000E+0000"},
        {-2.7, "-2.70000000000000E+0000"},
        {123456.789, " 1.23456789000000E+0005"},
        {0.00012, " 1.20000000000000E-0004"},
        {1e300, " 1.00000000000000E+0300"},
        {std::numeric_limits<double>::infinity(), "                   +Inf"},
        {-std::numeric_limits<double>::infinity(), "                   -Inf"},
        {std::numeric_limits<double>::quiet_NaN(), "                    Nan"},
    };
    for (const Case& c : cases) {
        TFloatElement f;
        f.SetAsFloat(c.value);
        EXPECT_EQ(f.GetAsString(), QString::fromLatin1(c.text)) << c.value;
        EXPECT_EQ(f.GetAsString().size(), 23);
    }
}

TEST(ValueRead, FloatTruncationTakesLow32BitsAndRefusesOutOfRange)
{
    TFloatElement f;
    f.SetAsFloat(1.5);
    EXPECT_EQ(f.GetAsInteger(), 1);
    f.SetAsFloat(-2.7);
    EXPECT_EQ(f.GetAsInteger(), -2);
    // Truncation gives 4294967297, which is 2^32 + 1, and the low 32 bits of that are 1.
    f.SetAsFloat(4294967297.9);  // 2^32 + 1
    EXPECT_EQ(f.GetAsInteger(), 1);
    // 2^31 fits 64 bits and so raises nothing, but its low 32 bits have just the top bit set,
    // which reads as the smallest qint32.
    f.SetAsFloat(2147483648.0);
    EXPECT_EQ(f.GetAsInteger(), std::numeric_limits<qint32>::min());

    // The 64-bit limit is about 9.22e18, so 1e19 is just beyond it on either side.
    for (double bad : {1e19, -1e19, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        // A float element stores any double and refuses only when read as an integer; the integer
        // and byte elements must convert in order to store, so they refuse on the write.
        f.SetAsFloat(bad);
        EXPECT_THROW(f.GetAsInteger(), Exception) << bad;
        TIntegerElement i;
        EXPECT_THROW(i.SetAsFloat(bad), Exception) << bad;
        TByteElement b;
        EXPECT_THROW(b.SetAsFloat(bad), Exception) << bad;
    }
    try {
        f.SetAsFloat(1e30);
        f.GetAsInteger();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid floating point operation"));
    }
}

TEST(ValueRead, StringAsBooleanAndInteger)
{
    // The two readings follow different rules. "12 " and "0,5" are numbers for the boolean but not
    // integers, so they give true and 0. "$1F" is the hexadecimal integer 31 yet no number for the
    // boolean, hence false. "99999999999" does not fit 32 bits, so its integer is 0 while the
    // boolean is still true.
    struct Case {
        const char* text;
        bool asBoolean;
        qint32 asInteger;
    } cases[] = {
        {"ANO", true, 0},   {"ano", true, 0},    {"TRUE", true, 0},  {"true", true, 0},
        {"0", false, 0},    {"0,5", true, 0},    {"0.5", true, 0},   {"abc", false, 0},
        {"12 ", true, 0},   {" 12", true, 12},   {"-7", true, -7},   {"$1F", false, 31},
        {"", false, 0},     {"yes", false, 0},   {"99999999999", true, 0},
    };
    for (const Case& c : cases) {
        auto s = own(TStringElement::CreateValue(QString::fromLatin1(c.text)));
        EXPECT_EQ(s->GetAsBoolean(), c.asBoolean) << c.text;
        EXPECT_EQ(s->GetAsInteger(), c.asInteger) << c.text;
        qint32 v = -1;
        // GetLongInt tells a real zero from a failed reading, which GetAsInteger cannot. "0" is
        // the one text in the table that is an integer of value 0; the other rows with 0 must
        // report failure.
        EXPECT_EQ(s->GetLongInt(v), c.asInteger != 0 || QByteArray(c.text) == "0") << c.text;
    }
    auto s = own(TStringElement::CreateValue("0,5"));
    // The comma is accepted by GetAsFloat, which unlike GetDouble is not bound to the program's
    // separator.
    EXPECT_DOUBLE_EQ(s->GetAsFloat(), 0.5);
}

TEST(ValueRead, StringGetDoubleUsesOnlyTheProgramSeparator)
{
    // The separator is a program-wide setting, so it is restored at the end for the tests that
    // follow. The checks in between are EXPECT and not ASSERT, so a failed one still reaches the
    // restoring line.
    const QChar saved = DecimalSeparator();
    SetDecimalSeparator(QLatin1Char('.'));
    double v = -1;
    EXPECT_TRUE(own(TStringElement::CreateValue("2.5"))->GetDouble(v));
    EXPECT_DOUBLE_EQ(v, 2.5);
    EXPECT_FALSE(own(TStringElement::CreateValue("2,5"))->GetDouble(v));
    // v still held 2.5 from the successful call, so this shows that a failure overwrites the
    // output with 0.
    EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(own(TStringElement::CreateValue("x"))->GetDouble(v));
    SetDecimalSeparator(QLatin1Char(','));
    EXPECT_TRUE(own(TStringElement::CreateValue("2,5"))->GetDouble(v));
    EXPECT_DOUBLE_EQ(v, 2.5);
    EXPECT_FALSE(own(TStringElement::CreateValue("2.5"))->GetDouble(v));
    SetDecimalSeparator(saved);
}

// ---------------------------------------------------------------- writes

TEST(ValueWrite, Boolean)
{
    TBooleanElement b;
    b.SetAsBoolean(true);
    b.SetAsString("yes");
    EXPECT_TRUE(b.GetAsBoolean());
    // The words true and false are recognised in any mix of case.
    b.SetAsString("FaLsE");
    EXPECT_FALSE(b.GetAsBoolean());
    b.SetAsString("tRUE");
    EXPECT_TRUE(b.GetAsBoolean());
    // TBooleanElement does not override these three setters, so the empty ones of the base class
    // run and the value stays true.
    b.SetAsInteger(0);
    b.SetAsFloat(0);
    b.SetAsChar(QLatin1Char('0'));
    EXPECT_TRUE(b.GetAsBoolean());  // ignored
    b.SetAsByte(0);
    EXPECT_FALSE(b.GetAsBoolean());
    // A byte is the numeric way into a boolean; every value but 0 means true.
    b.SetAsByte(7);
    EXPECT_TRUE(b.GetAsBoolean());
}

TEST(ValueWrite, CharFromIntegerOnlyInByteRange)
{
    TCharElement c;
    c.SetAsChar(QLatin1Char('x'));
    // 0 and 256 are the nearest values on either side of the accepted range 1 to 255. Anything
    // outside leaves the character as it was and is not cut down to 8 bits.
    for (int ignored : {0, 256, -1, 70000}) {
        c.SetAsInteger(ignored);
        EXPECT_EQ(c.GetAsChar(), QLatin1Char('x')) << ignored;
    }
    c.SetAsInteger(65);
    EXPECT_EQ(c.GetAsChar(), QLatin1Char('A'));
    // An empty text has no first character to take, so the old one stays; a longer text gives its
    // first character and the rest is dropped.
    c.SetAsString("");
    EXPECT_EQ(c.GetAsChar(), QLatin1Char('A'));
    c.SetAsString(QString::fromUtf8("čx"));
    EXPECT_EQ(c.GetAsChar(), QChar(0x10D));
    c.SetAsByte(66);
    EXPECT_EQ(c.GetAsChar(), QLatin1Char('B'));
    // Float and boolean writes are not overridden for characters and have no effect.
    c.SetAsFloat(67);
    c.SetAsBoolean(true);
    EXPECT_EQ(c.GetAsChar(), QLatin1Char('B'));
}

TEST(ValueWrite, ByteTakesLow8Bits)
{
    TByteElement b;
    // 300 is 256 + 44, and the byte keeps the low 8 bits.
    b.SetAsInteger(300);
    EXPECT_EQ(b.GetAsByte(), 44);
    // Moves the value away from 44, so that the next check proves the text was converted and not
    // that the old result survived.
    b.SetAsByte(1);
    b.SetAsString("300");
    EXPECT_EQ(b.GetAsByte(), 44);
    // A text that is no integer leaves the value alone instead of clearing it.
    b.SetAsString("3x");
    EXPECT_EQ(b.GetAsByte(), 44);
    // Two steps: truncation to 513, then the low 8 bits, as 513 is 2 * 256 + 1.
    b.SetAsFloat(513.9);
    EXPECT_EQ(b.GetAsByte(), 1);
    b.SetAsChar(QChar(0x10D));
    EXPECT_EQ(b.GetAsByte(), 0x0D);
    b.SetAsBoolean(true);
    EXPECT_EQ(b.GetAsByte(), 1);
    // Through the published property as text.
    b.SetPropertyStringByName("Value", "258");
    // 258 - 256 is 2, so the published property wraps in the same way as the direct setters.
    EXPECT_EQ(b.GetAsByte(), 2);
}

TEST(ValueWrite, FloatAndInteger)
{
    TFloatElement f;
    f.SetAsString("1,5");
    EXPECT_DOUBLE_EQ(f.GetAsFloat(), 1.5);
    // A float element turns unreadable text into 0, whereas the integer element below keeps its
    // former value.
    f.SetAsString("abc");
    EXPECT_EQ(f.GetAsFloat(), 0.0);
    f.SetAsInteger(-4);
    EXPECT_EQ(f.GetAsFloat(), -4.0);
    // Neither the boolean nor the byte setter is overridden for floats, so -4 stays.
    f.SetAsBoolean(true);
    f.SetAsByte(9);
    EXPECT_EQ(f.GetAsFloat(), -4.0);

    TIntegerElement i;
    i.SetAsString("12");
    EXPECT_EQ(i.GetAsInteger(), 12);
    i.SetAsString("12 ");
    EXPECT_EQ(i.GetAsInteger(), 12);  // not an integer: ignored
    i.SetAsFloat(-7.9);
    EXPECT_EQ(i.GetAsInteger(), -7);
    // 4294967298 is 2^32 + 2, so the low 32 bits are 2.
    i.SetAsFloat(4294967298.0);
    EXPECT_EQ(i.GetAsInteger(), 2);
    i.SetAsBoolean(true);
    EXPECT_EQ(i.GetAsInteger(), 1);
    i.SetAsChar(QLatin1Char('Z'));
    EXPECT_EQ(i.GetAsInteger(), 1);
}

TEST(ValueWrite, StringFromOtherTypes)
{
    TStringElement s;
    // The upper-case words are those GetAsBoolean of a text recognises; a boolean element gives
    // its own text in lower case.
    s.SetAsBoolean(true);
    EXPECT_EQ(s.GetAsString(), "TRUE");
    s.SetAsBoolean(false);
    EXPECT_EQ(s.GetAsString(), "FALSE");
    s.SetAsInteger(-12);
    EXPECT_EQ(s.GetAsString(), "-12");
    s.SetAsFloat(0.25);
    // The expected text comes from the formatter itself, so the check does not depend on how that
    // writes a number.
    EXPECT_EQ(s.GetAsString(), FormatGeneralFloat(0.25));
    // Byte and character writes are not overridden for texts, so the number above remains.
    s.SetAsByte(5);
    s.SetAsChar(QLatin1Char('q'));
    EXPECT_EQ(s.GetAsString(), FormatGeneralFloat(0.25));
}

TEST(ValueWrite, NameIsValue)
{
    // The split is at the first "=" and both parts are trimmed, so "a=b=c" gives the name a and
    // the value b=c. When one side is missing the name is kept: "SM" and "Druh=" set the value
    // alone. An empty text or an empty name changes nothing.
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {
        {"Druh = SM", "Druh", "SM"},
        {"SM", "Old", "SM"},
        {"Druh=", "Old", "Druh"},
        {"", "Old", "v"},
        {"=SM", "Old", "v"},
        {"a=b=c", "a", "b=c"},
    };
    for (const Case& c : cases) {
        // Each row starts from the name Old and the value v, so a part left untouched can be told
        // from one that was set.
        auto s = own(TStringElement::CreateAll("Old", "v"));
        s->SetPropertyStringByName("NameIsValue", QString::fromLatin1(c.text));
        EXPECT_EQ(s->GetName(), QString::fromLatin1(c.name)) << c.text;
        EXPECT_EQ(s->GetAsString(), QString::fromLatin1(c.value)) << c.text;
    }
    auto s = own(TStringElement::CreateAllFromString("Druh = SM"));
    // The joined form has no blanks around "=", whatever the source text had.
    EXPECT_EQ(s->GetNameIsValue(), "Druh=SM");
}

// ---------------------------------------------------------------- references

TEST(ValueReference, PointerTravelsThroughLiveHandles)
{
    // Held by a smart pointer so that it can be freed in the middle of the test while the
    // references to it live on.
    auto target = std::make_unique<TStringElement>();
    TPointerElement p;
    EXPECT_EQ(p.GetAsString(), "0");
    p.SetAsElement(target.get());
    EXPECT_EQ(p.GetAsElement(), target.get());
    const QString text = p.GetAsString();
    EXPECT_EQ(text, ElementHandleText(target.get()));
    EXPECT_EQ(p.GetAsInteger(), qint32(ElementHandle(target.get())));

    TPointerElement q;
    q.SetAsString(text);
    EXPECT_EQ(q.GetAsElement(), target.get());
    // A text that is no number clears the reference; it does not keep the former one, unlike the
    // integer element, which ignores such a text.
    q.SetAsString("not a number");
    EXPECT_EQ(q.GetAsElement(), nullptr);
    q.SetAsInteger(p.GetAsInteger());
    EXPECT_EQ(q.GetAsElement(), target.get());
    // The published reference takes the same number text as AsString, which is how a reference can
    // pass through text.
    q.SetPropertyStringByName("_Element", text);
    EXPECT_EQ(q.GetAsElement(), target.get());
    q.SetAsInteger(0);
    EXPECT_EQ(q.GetAsElement(), nullptr);

    // An integer element holds the same handle and gives the element back.
    TIntegerElement i;
    i.SetAsElement(target.get());
    EXPECT_EQ(i.GetAsElement(), target.get());
    EXPECT_EQ(i.GetAsInteger(), p.GetAsInteger());

    // A freed target reads as none, also as number and text.
    target.reset();
    // Nothing told p about the deletion. It still keeps the old number, but each read looks the
    // element up first and gives 0 when the lookup finds none.
    EXPECT_EQ(p.GetAsElement(), nullptr);
    EXPECT_EQ(p.GetAsInteger(), 0);
    EXPECT_EQ(p.GetAsString(), "0");
    // Here only the lookup fails: the integer element's GetAsInteger returns the stored number
    // without asking whether the element lives.
    EXPECT_EQ(i.GetAsElement(), nullptr);
}

TEST(ValueReference, NumbersOfFreedOrUnknownElementsGiveNone)
{
    auto* gone = new TStringElement();
    // The text must be taken while the element lives, since a reference number belongs to a living
    // element.
    const QString text = ElementHandleText(gone);
    delete gone;
    TPointerElement p;
    p.SetAsString(text);
    EXPECT_EQ(p.GetAsElement(), nullptr);
    TIntegerElement i;
    i.SetAsString(text);
    EXPECT_EQ(i.GetAsElement(), nullptr);
    // Reference numbers have 32 bits, so 2^40 cannot name an element.
    p.SetAsNativeInt(qintptr(1) << 40);
    EXPECT_EQ(p.GetAsElement(), nullptr);
    p.SetAsString("-1");
    EXPECT_EQ(p.GetAsElement(), nullptr);
}

// ---------------------------------------------------------------- copies

TEST(ValueCopy, SelfCopyKeepsClassValueAndName)
{
    TStringElement target;
    // TPathElement is left out because its copy has another class, which the loop would reject; it
    // is checked separately below.
    std::unique_ptr<TTypeElement> originals[] = {
        std::unique_ptr<TTypeElement>(TBooleanElement::CreateAll("b", true)),
        std::unique_ptr<TTypeElement>(TCharElement::CreateAll("c", QLatin1Char('z'))),
        std::unique_ptr<TTypeElement>(TByteElement::CreateAll("y", 200)),
        std::unique_ptr<TTypeElement>(TFloatElement::CreateAll("f", 2.25)),
        std::unique_ptr<TTypeElement>(TStringElement::CreateAll("s", "text")),
        std::unique_ptr<TTypeElement>(TIntegerElement::CreateAll("i", -9)),
        std::unique_ptr<TTypeElement>(TPointerElement::CreateAll("p", &target)),
    };
    for (const auto& o : originals) {
        std::unique_ptr<TTypeElement> c(o->SelfCopy());
        ASSERT_TRUE(c);
        EXPECT_EQ(c->ClassName(), o->ClassName());
        EXPECT_EQ(c->GetName(), o->GetName());
        EXPECT_EQ(c->GetAsString(), o->GetAsString());
        // Both hold the same reference number, so a copied reference leads to the same target and
        // the target itself is not copied.
        EXPECT_EQ(c->GetAsElement(), o->GetAsElement());
    }
    // A reference's copy keeps the class it was declared with.
    auto ref = own(TPointerElement::CreateAll("r", &target));
    // The class name is outside the value and name that the generic copy carries, which is why
    // TPointerElement overrides SelfCopy.
    ref->aClassName = "TStringElement";
    std::unique_ptr<TTypeElement> rc(ref->SelfCopy());
    // Must be an ASSERT: the unchecked cast on the next line is valid only for this class.
    ASSERT_EQ(rc->ClassName(), "TPointerElement");
    EXPECT_EQ(static_cast<TPointerElement*>(rc.get())->aClassName, "TStringElement");
    EXPECT_EQ(rc->GetAsElement(), &target);

    // TPathElement also inherits the factories of TStringElement; those from its own TValueElement
    // base hide them, which decides the class made here.
    TPathElement* made = TPathElement::CreateValue("/tmp");  // the factories give their own class
    EXPECT_EQ(made->ClassName(), "TPathElement");
    delete made;
    auto path = own(TPathElement::CreateAll("dir", "/tmp"));
    std::unique_ptr<TTypeElement> c(path->SelfCopy());
    EXPECT_EQ(c->ClassName(), "TStringElement");
    EXPECT_EQ(c->GetName(), "dir");
    EXPECT_EQ(c->GetAsString(), "/tmp");

    // Unnamed elements stay unnamed.
    auto unnamed = own(TIntegerElement::CreateValue(3));
    std::unique_ptr<TTypeElement> uc(unnamed->SelfCopy());
    // Asks StoreName and not GetName, because an unnamed element answers GetName with its class
    // name and would look named.
    EXPECT_FALSE(uc->StoreName());
}

TEST(ValueCopy, CloneElementCarriesTheStoredValue)
{
    auto f = own(TFloatElement::CreateAll("x", 3.75));
    std::unique_ptr<TElement> c(CloneElement(f.get()));
    auto* cf = dynamic_cast<TFloatElement*>(c.get());
    ASSERT_TRUE(cf);
    EXPECT_EQ(cf->GetName(), "x");
    EXPECT_DOUBLE_EQ(cf->GetAsFloat(), 3.75);
}

TEST(ValueString, CreateIntegerList)
{
    // Anything that is not part of an integer acts as a separator, so the comma, the semicolon,
    // the blanks and the x are passed over, while the minus stays with its 3.
    auto s = own(TStringElement::CreateValue("1, 2;-3 x 40"));
    auto list = own(s->CreateIntegerList());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 4);
    EXPECT_EQ(list->GetInteger(0), 1);
    EXPECT_EQ(list->GetInteger(2), -3);
    EXPECT_EQ(list->GetInteger(3), 40);
    // Without a single integer the result is nullptr and not an empty list, so callers must check
    // it before use.
    EXPECT_EQ(own(TStringElement::CreateValue("no numbers"))->CreateIntegerList(), nullptr);
    EXPECT_EQ(own(TStringElement::CreateValue(""))->CreateIntegerList(), nullptr);
}

// ---------------------------------------------------------------- integer list

TEST(ValueIntegerList, SortedInsertionAndDuplicates)
{
    // Duplicates matters only when Sorted is set: the unsorted first row keeps both fives although
    // Duplicates is false. In the sorted rows the second 5 is either dropped or placed beside the
    // first.
    struct Case {
        bool sorted, duplicates;
        std::vector<int> expected;
    } cases[] = {
        {false, false, {5, 3, 5, 4}},
        {true, false, {3, 4, 5}},
        {true, true, {3, 4, 5, 5}},
    };
    for (const Case& c : cases) {
        TIntegerListElement l;
        // The flags are plain fields, so setting one does not rearrange items already in the list;
        // they have to be set before the first AddInteger.
        l.Sorted = c.sorted;
        l.Duplicates = c.duplicates;
        for (int v : {5, 3, 5, 4}) l.AddInteger(v);
        std::vector<int> got;
        for (int i = 0; i < l.Count(); ++i) got.push_back(l.GetInteger(i));
        EXPECT_EQ(got, c.expected) << c.sorted << c.duplicates;
    }
}

TEST(ValueIntegerList, EqualValuesKeepArrivalOrder)
{
    TIntegerListElement l;
    l.Sorted = true;
    l.Duplicates = true;
    l.AddInteger(5);
    TElement* first = l.Get(0);
    l.AddInteger(5);
    l.AddInteger(1);
    // The list is now 1, 5, 5. The first 5 was moved to index 1 by the 1 alone, so the later equal
    // value went in behind it.
    EXPECT_EQ(l.Get(1), first);
}

TEST(ValueIntegerList, ValuesStringAndIndexErrors)
{
    TIntegerListElement l;
    // Leading blanks are allowed, so " 3" and "-2" count. The x, the empty part and "4 5" are no
    // integers and are skipped, which leaves 1, 3 and -2.
    l.SetPropertyStringByName("ValuesString", "1, x, 3,,-2, 4 5");
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.GetInteger(1), 3);
    EXPECT_EQ(l.GetInteger(2), -2);
    EXPECT_TRUE(l.ValueExists(-2));
    EXPECT_FALSE(l.ValueExists(4));
    // Writing the joined text appends and never clears, so an empty text leaves the three values
    // in place.
    l.SetValuesString("");
    EXPECT_EQ(l.Count(), 3);
    l.PutInteger(0, 9);
    EXPECT_EQ(l.GetInteger(0), 9);
    EXPECT_THROW(l.GetInteger(3), EListError);
    EXPECT_THROW(l.PutInteger(-1, 0), EListError);
    TIntegerListElement empty;
    EXPECT_THROW(empty.GetInteger(0), EListError);
}

// ---------------------------------------------------------------- string list

TEST(ValueStringList, LookupUpperCasesOnlyAsciiLetters)
{
    TStringListElement l;
    l.AddNameString(QString::fromUtf8("č"), "1");
    l.AddNameString("dbh", "2");
    // The letter is outside a to z and is not upper-cased, so its two cases are different names;
    // the same spelling is still found.
    EXPECT_EQ(l.GetStringElementByName(QString::fromUtf8("Č")), nullptr);
    EXPECT_EQ(l.GetStringByName(QString::fromUtf8("č")), "1");
    // -5 is neither a valid index nor the value for a miss, so both checks below prove that the
    // index was written.
    int index = -5;
    ASSERT_NE(l.GetStringElementByName("DBH", index), nullptr);
    EXPECT_EQ(index, 1);
    l.GetStringElementByName("none", index);
    EXPECT_EQ(index, -1);
}

TEST(ValueStringList, TypedAccessByName)
{
    TStringListElement l;
    l.SetIntegerByName("n", 12);
    l.SetDoubleByName("d", 2.5);
    l.SetStringByName("b", "ano");
    // The name matches n regardless of case, so the write replaces 12 with 13. A write to an
    // unknown name adds an item, as the three lines above did.
    l.SetStringByName("N", "13");  // the same item
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.GetIntegerByName("n"), 13);
    EXPECT_DOUBLE_EQ(l.GetDoubleByName("d"), 2.5);
    EXPECT_TRUE(l.GetBooleanByName("b"));
    EXPECT_EQ(l.GetIntegerByName("missing"), 0);
    // The item exists but "ano" is no number, which reads as 0 just like a missing item.
    EXPECT_EQ(l.GetDoubleByName("b"), 0.0);
    EXPECT_FALSE(l.GetBooleanByName("missing"));
    EXPECT_EQ(l.GetStringByName("missing"), QString());
}

TEST(ValueStringList, JoinedFormsAndSeparator)
{
    TStringListElement l;
    EXPECT_TRUE(l.Separator.isNull());
    l.SetNextName("a");
    l.SetNextName("b");
    // Two empty values joined by one separator; this first joined access also changes Separator
    // from NUL to ",".
    EXPECT_EQ(l.GetValuesString(), ",");
    EXPECT_EQ(l.Separator, QLatin1Char(','));

    // Three parts for two items: both set, a third appended.
    l.SetPropertyStringByName("ValuesString", "1, 2 ,3");
    // Parts go to the items by position: "1" and "2" fill the existing two and "3" has no item
    // left, so one is appended.
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.GetString(0), "1");
    EXPECT_EQ(l.GetString(1), "2");
    EXPECT_EQ(l.GetString(2), "3");
    // The appended item has no name of its own and therefore shows its class name.
    EXPECT_EQ(l.GetNamesString(), "a,b,TStringElement");

    TStringListElement m;
    m.Separator = QLatin1Char(';');
    // A part without "=" is dropped here, and "z=" gives a value without a name, so the item shows
    // its class name in the joined text.
    m.SetNameIsValueString("x=1; y = 2;skipped;z=");
    EXPECT_EQ(m.GetNameIsValueString(), "x=1;y=2;TStringElement=z");
    m.SetNamesString("p;q");
    // Names are always appended, unlike values, which fill existing items first: 3 items and 2
    // names make 5, with q at index 4.
    EXPECT_EQ(m.Count(), 5);
    EXPECT_EQ(m.GetNameAtIndex(4), "q");
    m.SetNamesString("");
    EXPECT_EQ(m.Count(), 5);
}

TEST(ValueStringList, NextStringListAndParamToNames)
{
    TStringListElement l;
    // CR LF, a lone LF and a lone CR all end a line, and empty lines are skipped, so three items
    // remain. A line without "=" becomes a name with an empty value.
    l.SetPropertyStringByName("NextStringList", "a=1\r\n\nplain\rb = 2\n");
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.GetNameAtIndex(1), "plain");
    EXPECT_EQ(l.GetString(1), QString());
    EXPECT_EQ(l.GetStringByName("b"), "2");

    l.SetNextNameIsValue("no equals sign");
    EXPECT_EQ(l.Count(), 3);
    // The whole text goes in as a value; ParamToNames later splits it and trims both parts. Items
    // without "=" in their value are left as they are.
    l.SetNextValue("k = v");
    l.ParamToNames();
    EXPECT_EQ(l.GetNameAtIndex(3), "k");
    EXPECT_EQ(l.GetString(3), "v");
    EXPECT_EQ(l.CreateStringList(), (QStringList{"1", "", "2", "v"}));
}

TEST(ValueStringList, ByNameTextAccessPrefersPublishedProperties)
{
    TStringListElement l;
    l.SetName("list");
    // This item has the same name as a published property and so cannot be reached by property
    // access, which tries the published one first.
    l.AddNameString("Name", "item name");
    l.AddNameString("Druh", "SM");
    EXPECT_EQ(l.GetPropertyStringByName("Name"), "list");
    EXPECT_EQ(l.GetPropertyStringByName("druh"), "SM");
    EXPECT_EQ(l.GetPropertyIntByName("Count"), 2);
    l.SetPropertyStringByName("Simple", "True");
    EXPECT_TRUE(l.Simple);
    l.SetPropertyStringByName("Druh", "BK");
    // Integer access goes through the text access that the list overrides, so an unknown name adds
    // an item. Simple above was a published property and added none, hence the count of 3.
    l.SetPropertyIntByName("Vek", 40);
    EXPECT_EQ(l.GetStringByName("Druh"), "BK");
    EXPECT_EQ(l.GetPropertyIntByName("VEK"), 40);
    EXPECT_EQ(l.Count(), 3);
}

TEST(ValueStringList, IndexOperations)
{
    TStringListElement l;
    l.AddNameString("a", "1");
    l.PutName(0, "b");
    l.PutString(0, "2");
    EXPECT_EQ(l.GetUpperName(0), "B");
    EXPECT_EQ(l.GetSElems(0)->GetAsString(), "2");
    // The list takes over the new element and frees the old one, so a pointer got earlier from
    // GetSElems(0) must not be used after this.
    l.PutSElems(0, TStringElement::CreateAll("c", "3"));
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.GetNameAtIndex(0), "c");
    // With one item in the list, -1 and 1 are the nearest indexes outside it.
    for (int bad : {-1, 1}) {
        EXPECT_THROW(l.GetString(bad), EListError);
        EXPECT_THROW(l.PutString(bad, "x"), EListError);
        EXPECT_THROW(l.GetNameAtIndex(bad), EListError);
        EXPECT_THROW(l.PutName(bad, "x"), EListError);
        EXPECT_THROW(l.GetSElems(bad), EListError);
    }
}

TEST(ValueStringList, MakeSelfCopyIsIndependent)
{
    TStringListElement l;
    l.SetName("src");
    l.AddNameString("a", "1");
    l.AddString("2");
    auto copy = own(l.MakeSelfCopy());
    EXPECT_EQ(copy->GetName(), "src");
    ASSERT_EQ(copy->Count(), 2);
    // The copy has elements of its own; sharing them would let the write below change the source
    // and have both lists free the same items.
    EXPECT_NE(copy->Get(0), l.Get(0));
    copy->PutString(0, "changed");
    EXPECT_EQ(l.GetString(0), "1");
    EXPECT_EQ(copy->GetString(1), "2");
    EXPECT_FALSE(copy->GetSElems(1)->StoreName());

    // The empty line is skipped and "y" becomes a name with no value, hence "y=".
    auto fromLines = own(TStringListElement::CreateFromStringList({"x=1", "", "y"}));
    EXPECT_EQ(fromLines->GetNameIsValueString(), "x=1,y=");
}

// Gives each file test its own temporary folder, which is removed together with the fixture, so no
// test sees files of another.
class ValueStringListFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Returns void because ASSERT_TRUE needs that. The file is closed when f goes out of scope, so
    // the bytes are on disk before the caller loads them.
    void write(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(ValueStringListFile, SaveWritesCp1250WithCrLfAndLoadReadsItBack)
{
    TStringListElement l;
    l.AddNameString(QString::fromUtf8("Dřevina"), QString::fromUtf8("smrk ztepilý"));
    l.AddNameString("b", "2");
    const QString p = path("list.txt");
    l.SetPropertyStringByName("SaveToFile", p);

    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, dx::encoding::toCodePage(QString::fromUtf8("Dřevina=smrk ztepilý\r\nb=2\r\n"), "CP1250"));
    // The first letter takes byte 0, so this is the second. The cast keeps the comparison between
    // equal char types where char is signed.
    EXPECT_EQ(bytes.at(1), char(0xF8));  // ř in code page 1250

    TStringListElement back;
    back.SetPropertyStringByName("LoadFromFile", p);
    EXPECT_EQ(back.GetNameIsValueString(), l.GetNameIsValueString());

    l.Simple = true;
    l.SetSaveToFile(p);
    TStringListElement names;
    names.SetLoadFromFile(p);
    EXPECT_EQ(names.GetNamesString(), QString::fromUtf8("Dřevina,b"));
}

TEST_F(ValueStringListFile, LoadHonoursByteOrderMarks)
{
    const QString text = QString::fromUtf8("č=ž\nx=y");
    // The mark FF FE announces UTF-16 with the low byte first, and the loop writes the characters
    // in that order: U+010D becomes 0D 01.
    QByteArray utf16le("\xFF\xFE", 2);
    for (QChar c : text) {
        utf16le.append(char(c.unicode() & 0xFF));
        utf16le.append(char(c.unicode() >> 8));
    }
    // One text in three encodings that must load alike. The last has no mark and so takes the code
    // page 1250 path.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf8.txt", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16.txt", utf16le},
        {"cp1250.txt", dx::encoding::toCodePage(text, "CP1250")},
    };
    for (const Case& c : cases) {
        write(path(c.name), c.bytes);
        TStringListElement l;
        l.SetLoadFromFile(path(c.name));
        EXPECT_EQ(l.GetNameIsValueString(), QString::fromUtf8("č=ž,x=y")) << c.name;
    }
}

TEST_F(ValueStringListFile, MissingFileAddsNothingAndUnwritablePlaceRaises)
{
    TStringListElement l;
    l.SetLoadFromFile(path("missing.txt"));
    EXPECT_EQ(l.Count(), 0);
    l.AddString("v");
    // The parent folders do not exist and saving does not create them, so opening the file fails.
    const QString bad = path("no/such/dir/out.txt");
    try {
        l.SetSaveToFile(bad);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The message has to name the path, so that the user can tell which file failed.
        EXPECT_TRUE(e.Message().contains(bad)) << e.Message().toStdString();
    }
}

// ---------------------------------------------------------------- property list

TEST(ValuePropertyList, FillsAndNegatesFromAnElement)
{
    TStringListElement source;  // its items answer by name like properties
    source.AddNameString("X", "-3");
    source.AddNameString("Y", "7");
    source.AddNameString("Z", "4");

    TPropertyList pl;
    pl.SetNextName("-X");
    pl.SetNextName("Y");
    pl.SetNextName("-Z");
    pl.SetNextName("-Missing");
    // Setting the published Element fills the values at once, so no call of FillFrom is needed.
    SetPublishedObjectProp(&pl, "Element", &source);
    // Negation works on the text: "-3" loses its minus, "4" gains one, and the empty text of a
    // missing property becomes a bare "-".
    EXPECT_EQ(pl.CreateStringList(), (QStringList{"3", "7", "-4", "-"}));
    EXPECT_EQ(pl.GetNameAtIndex(0), "-X");

    // Delimiter joins the values for Catenation and is separate from the Separator of the list.
    pl.Delimiter = ";";
    EXPECT_EQ(pl.GetPropertyStringByName("Catenation"), "3;7;-4;-");
    TPropertyList empty;
    empty.FillFrom(&source);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.GetCatenation(), QString());
}

TEST(ValuePropertyList, ReadsPublishedPropertiesOfPlainElements)
{
    auto i = own(TIntegerElement::CreateAll("n", 5));
    TPropertyList pl;
    // The default separator splits this into three names, and the same property may be asked for
    // both plain and negated.
    pl.SetNamesString("Value,-Value,_ClassName");
    pl.FillFrom(i.get());
    EXPECT_EQ(pl.CreateStringList(), (QStringList{"5", "-5", "TIntegerElement"}));
}

// ---------------------------------------------------------------- registration

TEST(ValueRegistration, RegistersEveryClassOnce)
{
    RegisterValueClasses();
    // Must be an ASSERT, since the registry is dereferenced on the next line.
    ASSERT_NE(KavraClasses(), nullptr);
    const int count = KavraClasses()->Count();
    RegisterValueClasses();
    // A second registration must add nothing, so callers need not know whether the classes are
    // already registered.
    EXPECT_EQ(KavraClasses()->Count(), count);
    for (const char* name : {"TTypeElement", "TBooleanElement", "TCharElement", "TByteElement", "TFloatElement",
                             "TStringElement", "TIntegerElement", "TPointerElement", "TPathElement",
                             "TIntegerListElement", "TStringListElement", "TPropertyList"}) {
        EXPECT_NE(GetKavraClass(QString::fromLatin1(name)), nullptr) << name;
    }
    // The class is found without its leading T and regardless of case. The caller owns the new
    // element.
    std::unique_ptr<TElement> e(CreateRegisteredElement("stringelement"));
    EXPECT_NE(dynamic_cast<TStringElement*>(e.get()), nullptr);
}

} // namespace
