// Published properties as text: every kind to text and back, the typed
// shortcuts of elements, the by-position and object functions, and the
// texts of failing reads and writes.
#include "core/model/entity.h"
#include "core/model/properties.h"
#include "core/text/textutils.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

namespace {

// The values run from 0 to 2 in this order, which the name list below must follow.
enum class TPrShade { Light, Dark, Dusk };

} // namespace

// A specialization cannot stand inside the unnamed namespace, so that one is closed above and
// opened again below. It also has to come before DescribeClass uses the traits.
template <>
struct TEnumTraits<TPrShade> {
    static const TEnumInfo& info()
    {
        // The names are listed by value from the minimum 0, so shLight is 0, shDusk is 2 and 3 is
        // out of range. Being static, the object outlives the call that returns a reference to it.
        static const TEnumInfo i{QStringLiteral("TPrShade"),
                                 {QStringLiteral("shLight"), QStringLiteral("shDark"), QStringLiteral("shDusk")}, 0};
        return i;
    }
};

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Makes the one exception that the failing readers and the failing writer throw.
Exception Broken() { return Exception(QStringLiteral("broken")); }

// One published property of every kind the element classes use, plus
// properties whose reader or writer fails.
class TPrProbe : public TOwnerEntity {
    KAVRA_CLASS(TPrProbe, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPrProbe>& b)
    {
        b.prop("Int", [](TPrProbe* o) { return o->i; }, [](TPrProbe* o, int v) { o->i = v; });
        b.prop("Big", [](TPrProbe* o) { return o->big; }, [](TPrProbe* o, qint64 v) { o->big = v; });
        b.prop("Flag", [](TPrProbe* o) { return o->flag; }, [](TPrProbe* o, bool v) { o->flag = v; });
        b.prop("Shade", [](TPrProbe* o) { return o->shade; }, [](TPrProbe* o, TPrShade v) { o->shade = v; });
        // The field is a plain int, so asSet has to say that it is a bit mask over the shades; 5
        // stands for bits 0 and 2, shLight and shDusk.
        b.prop("Shades", [](TPrProbe* o) { return o->shades; }, [](TPrProbe* o, int v) { o->shades = v; })
            .asSet(TEnumTraits<TPrShade>::info());
        b.prop("Ratio", [](TPrProbe* o) { return o->ratio; }, [](TPrProbe* o, double v) { o->ratio = v; });
        b.prop("Label", [](TPrProbe* o) { return o->label; }, [](TPrProbe* o, const QString& v) { o->label = v; });
        b.prop("Wide", [](TPrProbe* o) { return o->wide; }, [](TPrProbe* o, QChar v) { o->wide = v; });
        // Also an int in C++; asKind makes it a one-byte character for the converters.
        b.prop("Byte", [](TPrProbe* o) { return o->byte; }, [](TPrProbe* o, int v) { o->byte = v; }).asKind(tkChar);
        // The writer takes a TNameEntity, so a plain TElement must be refused and an element of a
        // derived class accepted.
        b.prop("Link", [](TPrProbe* o) { return o->link; }, [](TPrProbe* o, TNameEntity* v) { o->link = v; });
        b.readOnly("LinkRo", [](TPrProbe* o) { return o->link; });
        b.prop("Handler", [](TPrProbe* o) { return o->handler; }, [](TPrProbe* o, TMethodValue v) { o->handler = v; });
        // Shares its field with Label. It stores "half" before it may throw, so a test can see
        // that a failed write is not rolled back.
        b.prop("Picky", [](TPrProbe* o) { return o->label; },
               [](TPrProbe* o, const QString& v) {
                   o->label = QStringLiteral("half");
                   if (v == QLatin1String("bad")) throw Broken();
                   o->label = v;
               });
        // The return types of these readers are spelled out because a lambda that only throws
        // would otherwise return void and tell nothing about the property's type.
        b.readOnly("BadInt", [](TPrProbe*) -> int { throw Broken(); });
        b.readOnly("BadFlag", [](TPrProbe*) -> bool { throw Broken(); });
        b.readOnly("BadWide", [](TPrProbe*) -> QChar { throw Broken(); });
        b.readOnly("BadSet", [](TPrProbe*) -> int { throw Broken(); }).asSet(TEnumTraits<TPrShade>::info());
        b.readOnly("BadBig", [](TPrProbe*) -> qint64 { throw Broken(); });
        b.readOnly("BadRatio", [](TPrProbe*) -> double { throw Broken(); });
        b.readOnly("BadLabel", [](TPrProbe*) -> QString { throw Broken(); });
        b.readOnly("BadLink", [](TPrProbe*) -> TElement* { throw Broken(); });
        b.readOnly("BadHandler", [](TPrProbe*) -> TMethodValue { throw Broken(); });
    }

    // Apart from link, the start values are neither 0 nor empty, so a stored 0 and a refused write
    // look different: after "abc" Int reads 0, while Shades still reads 2.
    int i = 1;
    qint64 big = 1;
    bool flag = true;
    TPrShade shade = TPrShade::Dark;
    int shades = 2;
    double ratio = 1;
    QString label = QStringLiteral("start");
    QChar wide = u'w';
    int byte = 'b';
    TNameEntity* link = nullptr;
    TMethodValue handler{1, 2};
};
KAVRA_IMPLEMENT(TPrProbe, "PropertiesTest")

// Runs a test body with the given decimal separator and puts the old one back.
class WithSeparator {
public:
    // The old separator is read in the initializer list, which runs before the body sets the new
    // one.
    explicit WithSeparator(QChar sep) : m_old(DecimalSeparator()) { SetDecimalSeparator(sep); }
    // Runs even when a failed ASSERT leaves the test early, so the changed separator does not leak
    // into the next test.
    ~WithSeparator() { SetDecimalSeparator(m_old); }

private:
    QChar m_old;
};

// One write and the text expected afterwards: the converted value in the first table, the probe's
// start value in the table of refusals.
struct TextCase {
    const char* property;
    QString written;
    QString read;  // read back after writing into a fresh probe
};

// The pairs that differ show the rules. "$1F" is hexadecimal for 31, a trailing blank makes "5 "
// unreadable and therefore 0, Wide keeps only the first character of a longer text, and a method
// without ";" gets 0 as its second number.
TEST(TextForms, EveryKindWrittenAndReadBack)
{
    // Floats are written out with the program's separator, so it is fixed here; the expected "1.5"
    // would otherwise depend on the setting.
    const WithSeparator dot(u'.');
    const TextCase cases[] = {
        // integers: the whole text or 0
        {"Int", "42", "42"},
        {"Int", " -5", "-5"},
        {"Int", "+7", "7"},
        {"Int", "$1F", "31"},
        {"Int", "0x1f", "31"},
        {"Int", "12abc", "0"},
        {"Int", "5 ", "0"},
        {"Int", "", "0"},
        {"Int", "$", "0"},
        {"Big", "9000000000", "9000000000"},
        {"Big", "-$10", "-16"},
        {"Big", "12abc", "0"},
        // enumerations: a number in range or a value name, case ignored
        {"Flag", "true", "True"},
        {"Flag", "TRUE", "True"},
        {"Flag", "1", "True"},
        {"Flag", "False", "False"},
        {"Flag", "0", "False"},
        {"Shade", "shDusk", "shDusk"},
        {"Shade", "SHLIGHT", "shLight"},
        {"Shade", "2", "shDusk"},
        // sets: the bit mask as a number
        {"Shades", "5", "5"},
        {"Shades", "0", "0"},
        // floats: either separator; nothing readable is 0
        {"Ratio", "1,5", "1.5"},
        {"Ratio", "1.5", "1.5"},
        {"Ratio", "-2.5E3", "-2500"},
        {"Ratio", "abc", "0"},
        {"Ratio", "", "0"},
        // texts and characters
        {"Label", QString::fromUtf8("smrk ztepilý"), QString::fromUtf8("smrk ztepilý")},
        {"Label", "", ""},
        {"Wide", QString::fromUtf8("Žluť"), QString::fromUtf8("Ž")},
        {"Wide", "", QString(QChar(0))},
        {"Byte", "A", "A"},
        {"Byte", QString::fromUtf8("Ž"), "}"},  // only the low byte of U+017D
        // methods: code and object handles
        {"Handler", "5;6", "5;6"},
        {"Handler", "7", "7;0"},
        {"Handler", "x;y", "0;0"},
    };
    for (const TextCase& c : cases) {
        // A new probe for each case, so none sees a value left by the case before.
        TPrProbe p;
        p.SetPropertyStringByName(c.property, c.written);
        EXPECT_EQ(p.GetPropertyStringByName(c.property), c.read)
            << c.property << " <- \"" << c.written.toStdString() << "\"";
    }
}

// Each expected text is a start value: shDark, True or the mask 2. Shade takes 0 to 2 and Flag
// takes 0 to 1. An unreadable set keeps its mask, where an unreadable integer would become 0.
TEST(TextForms, OutOfRangeOrUnknownValuesAreRefused)
{
    const TextCase refused[] = {
        {"Shade", "3", "shDark"},     {"Shade", "-1", "shDark"}, {"Shade", "shNight", "shDark"},
        {"Shade", "", "shDark"},      {"Flag", "2", "True"},     {"Flag", "yes", "True"},
        {"Shades", "abc", "2"},       {"Shades", "", "2"},
    };
    for (const TextCase& c : refused) {
        TPrProbe p;
        p.SetPropertyStringByName(c.property, c.written);
        EXPECT_EQ(p.GetPropertyStringByName(c.property), c.read)
            << c.property << " <- \"" << c.written.toStdString() << "\"";
    }
}

// Text with either separator is understood under both settings, but the text given back uses the
// current one: with a comma set, "1.5" is stored as 1.5 and reads back as "1,5".
TEST(TextForms, FloatsReadWithTheProgramsSeparator)
{
    for (QChar sep : {QChar(u'.'), QChar(u',')}) {
        const WithSeparator use(sep);
        for (const char* written : {"1,5", "1.5"}) {
            TPrProbe p;
            p.SetPropertyStringByName("Ratio", written);
            EXPECT_DOUBLE_EQ(p.ratio, 1.5) << written << " with " << char(sep.unicode());
            EXPECT_EQ(p.GetPropertyStringByName("Ratio"), QStringLiteral("1") + sep + QStringLiteral("5"));
            EXPECT_DOUBLE_EQ(p.GetPropertyFloatByName("Ratio"), 1.5);
        }
        TPrProbe p;
        // The float shortcut must deliver the number itself under both separators; 1e-7 checks
        // that a very small value is not rounded away.
        p.SetPropertyFloatByName("Ratio", 2.25);
        EXPECT_DOUBLE_EQ(p.ratio, 2.25);
        p.SetPropertyFloatByName("Ratio", 1e-7);
        EXPECT_DOUBLE_EQ(p.ratio, 1e-7);
    }
}

// Follows a link from pointer to number and back, then through the values that must clear it and
// those that must leave it alone.
TEST(TextForms, ClassTypedPropertiesTravelAsLiveReferenceNumbers)
{
    TPrProbe p;
    TNameEntity target;
    p.link = &target;
    const QString text = p.GetPropertyStringByName("Link");
    EXPECT_EQ(text, QString::number(ElementHandle(&target)));
    // Cleared first, so that only the write on the next line can bring the target back.
    p.link = nullptr;
    p.SetPropertyStringByName("Link", text);
    EXPECT_EQ(p.link, &target);  // the same object again
    // The name is given in lower case on purpose: look-ups ignore case.
    EXPECT_EQ(GetPublishedObjectProp(&p, "link"), &target);

    p.SetPropertyStringByName("Link", "0");
    EXPECT_EQ(p.link, nullptr);
    EXPECT_EQ(p.GetPropertyStringByName("Link"), "0");

    // Numbers that are not wholly numbers, and numbers of freed elements, are none.
    for (const char* junk : {"abc", "12abc", ""}) {
        // Set again for each text, so a null afterwards proves that the junk cleared the link and
        // was not just ignored.
        p.link = &target;
        p.SetPropertyStringByName("Link", junk);
        EXPECT_EQ(p.link, nullptr) << junk;
    }
    auto* gone = new TNameEntity();
    // The number is taken while the element lives. After the delete it must lead to no element,
    // and writing it clears the link like junk does.
    const QString stale = ElementHandleText(gone);
    delete gone;
    p.link = &target;
    p.SetPropertyStringByName("Link", stale);
    EXPECT_EQ(p.link, nullptr);

    // An element of another class than the declared one is refused.
    TElement plain;
    // Here the link must survive, unlike above: the number names a live element, only of the wrong
    // class, so the old target stays.
    p.link = &target;
    p.SetPropertyStringByName("Link", ElementHandleText(&plain));
    EXPECT_EQ(p.link, &target);
    p.SetPropertyIntByName("Link", qint32(ElementHandle(&plain)));
    EXPECT_EQ(p.link, &target);

    // An integer written by the typed shortcut is a reference number too.
    TOwnerEntity other;
    // A TOwnerEntity passes as a TNameEntity, so it is accepted where the plain element was
    // refused.
    p.SetPropertyIntByName("Link", qint32(ElementHandle(&other)));
    EXPECT_EQ(p.link, &other);
}

TEST(TypedShortcuts, NamesIntegersAndBooleans)
{
    TElement plain;
    // An element that was given no name answers with its class name.
    EXPECT_EQ(plain.GetPropertyStringByName("name"), "TElement");
    EXPECT_EQ(plain.GetPropertyStringByName("NAME"), "TElement");
    EXPECT_EQ(plain.GetPropertyStringByName("Nothing"), QString());
    EXPECT_TRUE(plain.HasPropertyByName("wholesize"));
    EXPECT_FALSE(plain.HasPropertyByName("Nothing"));

    TPrProbe p;
    // Written to Int this text would give 0, since ParseWholeInteger wants the whole text to be a
    // number. The integer shortcut reads the same text more loosely.
    p.SetPropertyStringByName("Label", "12abc");
    EXPECT_EQ(p.GetPropertyIntByName("Label"), 12);  // lenient: the digits read so far
    EXPECT_EQ(p.GetPropertyLongIntByName("Label"), 12);
    p.SetPropertyIntByName("Int", -40);
    EXPECT_EQ(p.i, -40);
    EXPECT_EQ(p.GetPropertyIntByName("Int"), -40);
    EXPECT_EQ(p.GetPropertyIntByName("Nothing"), 0);
    // A failing reader counts as 0 here, the same as an unknown name, and no exception gets out.
    EXPECT_EQ(p.GetPropertyIntByName("BadInt"), 0);

    p.SetPropertyBooleanByName("Flag", false);
    EXPECT_FALSE(p.flag);
    EXPECT_EQ(p.GetPropertyStringByName("Flag"), "False");
    p.SetPropertyBooleanByName("Flag", true);
    EXPECT_TRUE(p.flag);
    EXPECT_TRUE(p.GetPropertyBooleanByName("Flag"));
    // Any text beginning with T is true, everything else false.
    const struct {
        const char* text;
        bool value;
    } bools[] = {{"True", true}, {"tak", true}, {"False", false}, {"", false}, {"1", false}, {" True", false}};
    // Only the first character decides, in either case, so a leading blank already makes the
    // answer false. "1" is false here too, although writing "1" to Flag makes it True.
    for (const auto& c : bools) {
        p.label = QString::fromLatin1(c.text);
        EXPECT_EQ(p.GetPropertyBooleanByName("Label"), c.value) << c.text;
    }
    EXPECT_FALSE(p.GetPropertyBooleanByName("Nothing"));

    // Names the object does not publish, and read-only properties, are not written.
    HeadlessUi ui;
    // Declared after ui and therefore destroyed before it.
    ScopedUi scope(ui);
    p.SetPropertyStringByName("Nothing", "1");
    // Taken before the attempt to write, to show that the read-only Size does not move.
    const int size = p.GetSize();
    p.SetPropertyStringByName("Size", "1");
    EXPECT_EQ(p.GetPropertyIntByName("Size"), size);
    // Ignored writes are silent; a message appears only when a writer throws.
    EXPECT_TRUE(ui.interactions().empty());
}

// Goes through the functions that take a position or a name, then through those that pass links as
// pointers, with the refusals of each group next to its successes.
TEST(PublishedFunctions, PositionsNamesKindsAndObjects)
{
    TPrProbe p;
    const int count = GetPublishedPropCount(&p);
    EXPECT_EQ(count, TPrProbe::StaticClass().PropCount());
    // The probe does not publish Name itself, so inherited properties are counted too, and this
    // one comes early in the order.
    EXPECT_EQ(GetPublishedPropName(&p, 1), "Name");
    // count is the first position past the end. Like -1, it gives an empty name and not an error.
    EXPECT_EQ(GetPublishedPropName(&p, count), QString());
    EXPECT_EQ(GetPublishedPropName(&p, -1), QString());
    EXPECT_EQ(GetPublishedPropName(nullptr, 0), QString());
    const int label = FindPublishedPropIndex(&p, "LABEL");
    // Must hold before going on, because the position is used as an index below.
    ASSERT_GE(label, 0);
    EXPECT_EQ(GetPublishedPropKind(&p, label), tkUString);
    EXPECT_EQ(GetPublishedPropKind(&p, count), tkUnknown);
    EXPECT_EQ(GetPublishedPropTextByIndex(&p, label), "start");
    SetPublishedPropTextByIndex(&p, label, "next");
    EXPECT_EQ(p.label, "next");
    SetPublishedPropTextByIndex(&p, count, "ignored");
    EXPECT_EQ(GetPublishedPropTextByIndex(&p, count), QString());
    EXPECT_EQ(GetPublishedPropText(&p, ""), QString());
    EXPECT_TRUE(SetPublishedPropText(&p, "label", "third"));
    EXPECT_FALSE(SetPublishedPropText(&p, "Nothing", "x"));
    EXPECT_EQ(p.label, "third");
    EXPECT_EQ(FindPublishedPropIndex(&p, "Nothing"), -1);

    TNameEntity target;
    EXPECT_TRUE(SetPublishedObjectProp(&p, "Link", &target));
    EXPECT_EQ(p.link, &target);
    EXPECT_EQ(GetPublishedObjectProp(&p, "LinkRo"), &target);
    // Null would pass the class check, so the refusal can only come from the missing writer.
    EXPECT_FALSE(SetPublishedObjectProp(&p, "LinkRo", nullptr));  // no writer
    EXPECT_FALSE(SetPublishedObjectProp(&p, "Label", &target));   // not class-typed
    EXPECT_FALSE(SetPublishedObjectProp(&p, "Nothing", &target));
    TElement plain;  // not the declared class: refused, and reported so
    EXPECT_FALSE(SetPublishedObjectProp(&p, "Link", &plain));
    EXPECT_EQ(p.link, &target);
    // A class derived from the declared one is accepted.
    TStringEntity derived;
    EXPECT_TRUE(SetPublishedObjectProp(&p, "Link", &derived));
    EXPECT_EQ(p.link, &derived);
    EXPECT_EQ(GetPublishedObjectProp(&p, "Label"), nullptr);
    EXPECT_EQ(GetPublishedObjectProp(&p, "NextElement"), nullptr);  // write only
    // The exception of the reader is swallowed and the answer is null, just as for a property that
    // is not class-typed.
    EXPECT_EQ(GetPublishedObjectProp(&p, "BadLink"), nullptr);
    // Null is a valid value for a link and counts as a successful write.
    EXPECT_TRUE(SetPublishedObjectProp(&p, "Link", nullptr));
    EXPECT_EQ(p.link, nullptr);

    // A write-only property reads as the empty text.
    EXPECT_EQ(p.GetPropertyStringByName("NextElement"), QString());
}

// The text depends on the kind. Integers, enumerations, characters and sets give "Err Ord Value";
// the 64-bit integer does not belong to them and gives "Err Value", as floats and texts do. Links
// and methods read as empty.
TEST(Failures, FailingReadersGiveErrorTexts)
{
    TPrProbe p;
    const struct {
        const char* property;
        const char* text;
    } cases[] = {
        {"BadInt", "Err Ord Value"}, {"BadFlag", "Err Ord Value"}, {"BadWide", "Err Ord Value"},
        {"BadSet", "Err Ord Value"}, {"BadBig", "Err Value"},      {"BadRatio", "Err Value"},
        {"BadLabel", "Err Value"},   {"BadLink", ""},              {"BadHandler", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.GetPropertyStringByName(c.property), QString::fromLatin1(c.text)) << c.property;
}

// The exception does not reach the caller. It becomes one message that names the property and the
// text, and whatever the writer stored before throwing remains.
TEST(Failures, FailingWriterIsShownAndKeepsThePartialWrite)
{
    HeadlessUi ui;
    ScopedUi scope(ui);
    TPrProbe p;
    p.SetPropertyStringByName("Picky", "good");
    // The same writer passes through "half" on this path too, but goes on to store the whole text.
    EXPECT_EQ(p.label, "good");
    EXPECT_TRUE(ui.interactions().empty());
    p.SetPropertyStringByName("Picky", "bad");
    const auto shown = ui.interactions(Interaction::Kind::Message);
    // Stops the test when no message came, since the next line reads the first entry.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Error filling property Picky by string bad");
    EXPECT_EQ(p.label, "half");
}

// Blanks may lead but not trail, and a sign or prefix without digits is no number. The last three
// rows sit on the edge of the signed 64-bit range: the largest value passes, one more is refused,
// and the same digits pass with a minus sign.
TEST(ParseWholeInteger, WholeTextOnly)
{
    const struct {
        const char* text;
        bool ok;
        qint64 value;
    } cases[] = {
        {"0", true, 0},        {"  12", true, 12},    {"-12", true, -12}, {"$ff", true, 255},
        {"0XFF", true, 255},   {"-0x10", true, -16},  {"12 ", false, 0},  {"", false, 0},
        {"+", false, 0},       {"0x", false, 0},      {"1e3", false, 0},  {"$G", false, 0},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"9223372036854775808", false, 0},
        {"-9223372036854775808", true, qint64(0x8000000000000000ULL)},
    };
    for (const auto& c : cases) {
        qint64 v = 0;
        EXPECT_EQ(ParseWholeInteger(QString::fromLatin1(c.text), v), c.ok) << c.text;
        // On a refusal the function sets no value, so there is nothing to compare.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

} // namespace
