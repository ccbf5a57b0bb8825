// The column tables of statistic items: which tables a class description
// refuses, what the published properties allow, and how the values of the
// rows are typed; the statistics' own tests check their tables' contents.
#include "forest/stats/itemcolumns.h"

#include <gtest/gtest.h>

namespace {

using dx::tables::TFieldType;

// A storey item with one member of every kind and a value derived from one.
class TPokusnyPrvek : public TSeznEtazi {
    // Inherited names the base here, and PublikujSloupce looks there first when an entry marked
    // zdedena claims that its property is published already.
    KAVRA_CLASS(TPokusnyPrvek, TSeznEtazi)
public:
    static void DescribeClass(TClassBuilder<TPokusnyPrvek>& b);
    // One member feeds the properties NCele and NDvojnasobek and four fields of the table: CELE,
    // CELE_F, CELE_S and, doubled, DVOJ.
    qint32 NCele = 0;
    double NDesetinne = 0;
    QString NText;
    static std::span<const TSloupecPrvku<TPokusnyPrvek>> Sloupce();
};

// An item that is not a storey.
class TPokusnaSuma : public TSetMemberEntity {
    KAVRA_CLASS(TPokusnaSuma, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPokusnaSuma>& b);
    double NPlocha = 0;
    static std::span<const TSloupecPrvku<TPokusnaSuma>> Sloupce();
};

// An item keeping values per class in arrays, and a Boolean.
class TPokusnePole : public TSetMemberEntity {
    KAVRA_CLASS(TPokusnePole, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPokusnePole>& b);
    bool NZnacka = false;
    std::array<double, 3> plocha {};
    // Integer elements beside the float ones above, so that an entry can name the right element of
    // the wrong kind.
    std::array<qint32, 3> zasoba {};
    static std::span<const TSloupecPrvku<TPokusnePole>> Sloupce();
};

using P = TPokusnyPrvek;
using TSloupce = std::vector<TSloupecPrvku<P>>;

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

// A function as a source gives a read-only property. The doubling is done in qint32, so NCele has
// to stay within 1073741823; the largest value used here, 16777217, gives 33554434.
qint32 Dvojnasobek(const P& p) { return 2 * p.NCele; }
// An invalid value leaves the field blank: RadekSloupcu writes it to the row before the conversion
// to the field's type, which would make 0 or an empty text of it.
QVariant Prazdna(const P&, int) { return QVariant(); }
// The index is whatever the caller of RadekSloupcu passes; RadkySloupcu passes the item's position
// in the set.
QVariant Poradi(const P&, int index) { return index; }

// Twelve entries give eleven fields and four new properties. The first NText entry publishes
// without a field and the last one only places the value, so TEXT comes at the end of the row. The
// tests compare fields by position, so an entry added here needs its case in
// RowValuesHaveTheFieldsTypes, and a new property changes the expected property count.
const TSloupecPrvku<P> kSloupcePokusu[] = {
    {"NOdd", "ODD", I, 0, &TSeznEtazi::NOdd, nullptr, true},
    {"NCele", "CELE", I, 0, &P::NCele},
    {nullptr, "CELE_F", F, 0, &P::NCele},
    {nullptr, "CELE_S", S, 10, &P::NCele},
    {"NDesetinne", "DES", F, 0, &P::NDesetinne},
    {"NText", nullptr, S, 0, &P::NText},
    {"NDvojnasobek", "DVOJ", I, 0, &Dvojnasobek},
    {nullptr, "ID", I, 0, {}, &Poradi},
    {nullptr, "PRAZDNE_F", F, 0, {}, &Prazdna},
    {nullptr, "PRAZDNE_I", I, 0, {}, &Prazdna},
    {nullptr, "PRAZDNE_S", S, 5, {}, &Prazdna},
    {"NText", "TEXT", S, 20, &P::NText, nullptr, true},
};

const TSloupecPrvku<TPokusnaSuma> kSloupceSumy[] = {
    {"NPlocha", "PLOCHA", F, 0, &TPokusnaSuma::NPlocha},
};

// The properties in the order Znacka, Plocha1, Zasoba1, Zasoba2; the
// fields the other way round, and a field of the row's number.
using A = TPokusnePole;
// Plocha1 is published by its first entry and placed by its second, which puts its field after
// ZASOBA1. Zasoba2 stays an integer property although its field is a float one, because the
// property's kind follows the source and not the field's type.
const TSloupecPrvku<A> kSloupcePole[] = {
    {"NZnacka", nullptr, S, 0, &A::NZnacka},
    {"Plocha1", nullptr, F, 0, PrvekPole<&A::plocha, 1>()},
    {"Zasoba1", "ZASOBA1", I, 0, PrvekPole<&A::zasoba, 1>()},
    {"Plocha1", "PLOCHA1", F, 0, PrvekPole<&A::plocha, 1>(), nullptr, true},
    {"Zasoba2", "ZASOBA2", F, 0, PrvekPole<&A::zasoba, 2>()},
    {nullptr, "TRIDA", I, 0, {}, [](const A&, int trida) { return QVariant(trida); }},
};

}  // namespace

KAVRA_IMPLEMENT(TPokusnyPrvek, "Statistics")
void TPokusnyPrvek::DescribeClass(TClassBuilder<TPokusnyPrvek>& b) { PublikujSloupce(b, Sloupce()); }
// The span only refers to the array and owns nothing; it stays valid because the array lives as
// long as the program.
std::span<const TSloupecPrvku<TPokusnyPrvek>> TPokusnyPrvek::Sloupce() { return kSloupcePokusu; }

KAVRA_IMPLEMENT(TPokusnaSuma, "Statistics")
void TPokusnaSuma::DescribeClass(TClassBuilder<TPokusnaSuma>& b) { PublikujSloupce(b, Sloupce()); }
std::span<const TSloupecPrvku<TPokusnaSuma>> TPokusnaSuma::Sloupce() { return kSloupceSumy; }

KAVRA_IMPLEMENT(TPokusnePole, "Statistics")
void TPokusnePole::DescribeClass(TClassBuilder<TPokusnePole>& b) { PublikujSloupce(b, Sloupce()); }
std::span<const TSloupecPrvku<TPokusnePole>> TPokusnePole::Sloupce() { return kSloupcePole; }

namespace {

// The properties a table adds to those of the storey item, in order, or
// the refusal of the table.
QStringList Publikuj(const TSloupce& sloupce, bool& odmitnuta)
{
    // A class info of its own for each trial table, so that the tables do not add up. The
    // builder's base has to be the class P inherits from, since PublikujSloupce checks the base's
    // properties through P::Inherited and not through the builder.
    TClassInfo ci;
    ci.name = QStringLiteral("TPokusnyPrvek");
    TClassBuilder<P> b(ci, &TSeznEtazi::StaticClass());
    odmitnuta = false;
    try {
        // P is spelled out because the class cannot be deduced through the conversion of a vector
        // to a span.
        PublikujSloupce<P>(b, sloupce);
    } catch (const Exception&) {
        // Entries above the refused one may have been published already, so the partly built class
        // is left unfinished and no names are returned.
        odmitnuta = true;
        return {};
    }
    b.finish();
    QStringList names;
    // The base's properties stand first in the finished class, so what the table added starts at
    // the base's count.
    for (size_t i = TSeznEtazi::StaticClass().props.size(); i < ci.props.size(); ++i)
        names << ci.props[i].name;
    return names;
}

TEST(ItemColumns, TablesThatCannotBeReadAreRefused)
{
    // A refusal comes from a missing source or from a false claim that the property is published.
    // NOdd read from NDesetinne is refused because the base has it as tkInteger and the source
    // gives tkFloat. A claim about an entry below fails because only the entries above are
    // searched. Poradi alone is enough for a field, but not for a property, which needs a member
    // or a function to read.
    const struct {
        const char* what;
        TSloupce sloupce;
        bool odmitnuta;
        QStringList vlastnosti;
    } cases[] = {
        {"a base's property with its kind", {{"NOdd", "ODD", I, 0, &TSeznEtazi::NOdd, nullptr, true}}, false,
            {}},
        {"a base's property of another kind", {{"NOdd", "ODD", F, 0, &P::NDesetinne, nullptr, true}}, true,
            {}},
        {"a field naming an unpublished property", {{"NCele", "CELE", I, 0, &P::NCele, nullptr, true}}, true,
            {}},
        {"a field naming a property published above, in the properties' order",
            {{"NText", nullptr, S, 0, &P::NText}, {"NCele", "CELE", I, 0, &P::NCele},
                {"NText", "TEXT", S, 20, &P::NText, nullptr, true}},
            false, {"NText", "NCele"}},
        {"a field naming a property published below",
            {{"NText", "TEXT", S, 20, &P::NText, nullptr, true}, {"NText", nullptr, S, 0, &P::NText}}, true,
            {}},
        {"a field naming a property above of another kind",
            {{"NCele", nullptr, I, 0, &P::NCele}, {"NCele", "CELE", F, 0, &P::NDesetinne, nullptr, true}},
            true, {}},
        {"a property without a source", {{"NCele", "CELE", I, 0, {}, &Poradi}}, true, {}},
        {"a field without a value", {{nullptr, "CELE", I, 0}}, true, {}},
        {"a field of a derived value only", {{nullptr, "ID", I, 0, {}, &Poradi}}, false, {}},
        {"members and a derived value",
            {{"NCele", "CELE", I, 0, &P::NCele}, {"NDvojnasobek", nullptr, I, 0, &Dvojnasobek},
                {"NDesetinne", "DES", F, 0, &P::NDesetinne}},
            false, {"NCele", "NDvojnasobek", "NDesetinne"}},
    };
    for (const auto& c : cases) {
        bool odmitnuta = false;
        const QStringList vlastnosti = Publikuj(c.sloupce, odmitnuta);
        EXPECT_EQ(odmitnuta, c.odmitnuta) << c.what;
        // Joined into one text, the names are compared together with their order, and a refused
        // table compares as an empty text.
        EXPECT_EQ(vlastnosti.join(QLatin1Char(' ')).toStdString(),
            c.vlastnosti.join(QLatin1Char(' ')).toStdString())
            << c.what;
    }
}

TEST(ItemColumns, DerivedPropertiesAreReadOnlyAndMembersReadWrite)
{
    // The table adds NCele, NDesetinne, NText and NDvojnasobek; the NOdd entry and the second
    // NText entry publish nothing, hence the four in the count below.
    const TClassInfo& ci = TPokusnyPrvek::StaticClass();
    const TPropInfo* derived = ci.Prop(QStringLiteral("NDvojnasobek"));
    ASSERT_NE(derived, nullptr);
    EXPECT_TRUE(derived->CanRead());
    EXPECT_FALSE(derived->CanWrite());
    // Each property once, the base's where the base put it.
    EXPECT_EQ(ci.PropCount(), TSeznEtazi::StaticClass().PropCount() + 4);
    EXPECT_EQ(ci.Prop(QStringLiteral("NOdd"))->index,
        TSeznEtazi::StaticClass().Prop(QStringLiteral("NOdd"))->index);

    TPokusnyPrvek p;
    p.NCele = 21;
    // Writing a read-only property by name changes nothing and throws nothing: the value read next
    // is still 2 * 21.
    p.SetPropertyLongIntByName(QStringLiteral("NDvojnasobek"), 5);
    EXPECT_EQ(p.GetPropertyLongIntByName(QStringLiteral("NDvojnasobek")), 42);
    p.SetPropertyLongIntByName(QStringLiteral("NCele"), 5);
    p.SetPropertyFloatByName(QStringLiteral("NDesetinne"), 2.5);
    p.SetPropertyStringByName(QStringLiteral("NText"), QStringLiteral("abc"));
    EXPECT_EQ(p.NCele, 5);
    EXPECT_EQ(p.NDesetinne, 2.5);
    EXPECT_EQ(p.NText, QStringLiteral("abc"));
    // The function is called at each reading, so the new NCele of 5 shows at once as 10.
    EXPECT_EQ(p.GetPropertyLongIntByName(QStringLiteral("NDvojnasobek")), 10);
    // Nothing of an item is kept in a model file.
    for (const TPropInfo& prop : ci.props) {
        // Only the properties the table added are checked; how the base's own are stored is not
        // the table's concern.
        if (!TSeznEtazi::StaticClass().Prop(prop.name)) {
            EXPECT_EQ(prop.stored, TStoredRule::Never) << prop.name.toStdString();
        }
    }
}

TEST(ItemColumns, RowValuesHaveTheFieldsTypes)
{
    TPokusnyPrvek p;
    p.NOdd = 12;
    p.NCele = 16777217;  // no float holds it, nor six digits
    // The sum is 0.30000000000000004, so a row that rounded to fifteen digits would give 0.3 and
    // fail below. RadekSloupcu does not round; only DesetinnaJakoText does.
    p.NDesetinne = 0.1 + 0.2;
    p.NText = QStringLiteral("text");
    const std::vector<TStatPole> fields = PoleSloupcu(TPokusnyPrvek::Sloupce());
    // The item is in no set here; the 7 is simply handed on to Poradi and comes back in the field
    // ID.
    const std::vector<QVariant> row = RadekSloupcu(TPokusnyPrvek::Sloupce(), p, 7);
    ASSERT_EQ(row.size(), fields.size());
    const struct {
        const char* pole;
        QMetaType::Type typ;  // UnknownType: blank
        QVariant hodnota;
    } cases[] = {
        {"ODD", QMetaType::Int, 12},
        {"CELE", QMetaType::Int, 16777217},
        // An integer in a float field keeps its exact value.
        {"CELE_F", QMetaType::Double, 16777217.0},
        {"CELE_S", QMetaType::QString, QStringLiteral("16777217")},
        {"DES", QMetaType::Double, 0.1 + 0.2},
        {"DVOJ", QMetaType::Int, 33554434},
        {"ID", QMetaType::Int, 7},
        {"PRAZDNE_F", QMetaType::UnknownType, QVariant()},
        {"PRAZDNE_I", QMetaType::UnknownType, QVariant()},
        {"PRAZDNE_S", QMetaType::UnknownType, QVariant()},
        {"TEXT", QMetaType::QString, QStringLiteral("text")},
    };
    // The loop below takes cases and fields by the same index, so a differing count has to stop
    // the test first.
    ASSERT_EQ(std::size(cases), fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(fields[i].name, QLatin1String(c.pole));
        EXPECT_EQ(row[i].typeId(), int(c.typ)) << c.pole;
        // Plain doubles are compared without tolerance, so a difference in the last bit fails the
        // test.
        if (c.typ == QMetaType::Double) {
            EXPECT_EQ(row[i].toDouble(), c.hodnota.toDouble()) << c.pole;  // bit for bit
        } else {
            EXPECT_EQ(row[i], c.hodnota) << c.pole << " " << row[i].toString().toStdString();
        }
    }
    // A set leaving fields out leaves their values out.
    const TVyberPole bezPrazdnych = [](const char* pole) { return qstrncmp(pole, "PRAZDNE", 7) != 0; };
    // The filter drops the three PRAZDNE fields, leaving eight of eleven. The fields and the row
    // have to be made with the same filter, or the values would shift against their fields.
    EXPECT_EQ(PoleSloupcu(TPokusnyPrvek::Sloupce(), bezPrazdnych).size(), fields.size() - 3);
    EXPECT_EQ(RadekSloupcu(TPokusnyPrvek::Sloupce(), p, 7, bezPrazdnych).size(), fields.size() - 3);
}

TEST(ItemColumns, RowsAreNamedByTheStoreyMarksOrTheItemsName)
{
    TLesniMnozina etaze;
    etaze.FClass = &TPokusnyPrvek::StaticClass();
    auto* p = new TPokusnyPrvek();
    p->NOdd = 12;
    p->NDil = QStringLiteral("a");
    p->NPor = QStringLiteral("1");
    p->NPSK = QStringLiteral("2");
    p->NEtaz = QStringLiteral("3");
    etaze.AddElement(p);
    TStatTabulka t;
    RadkySloupcu<TPokusnyPrvek>(t, etaze, TPokusnyPrvek::Sloupce());
    // The item derives from TSeznEtazi, so its marks are used and not its name: 12, a and 1 run
    // together, then 2 and 3 after spaces.
    EXPECT_EQ(t.rowLabels, QStringList {QStringLiteral("12a1 2 3")});
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0][0], QVariant(12));

    TLesniMnozina sumy;
    sumy.FClass = &TPokusnaSuma::StaticClass();
    sumy.SetPredponaName(QStringLiteral("Suma"));
    auto* s = new TPokusnaSuma();
    s->SetName(QStringLiteral("Suma 07"));
    s->NPlocha = 1.25;
    sumy.AddElement(s);
    // RadkySloupcu replaces the fields but appends rows and labels, so without the reset the
    // storey's row would still stand before the new one.
    t = {};
    RadkySloupcu<TPokusnaSuma>(t, sumy, TPokusnaSuma::Sloupce());
    EXPECT_EQ(t.rowLabels, QStringList {QStringLiteral("Suma 07")});
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0][0], QVariant(1.25));
}

TEST(ItemColumns, FloatsAsTheirTextGivesThemKeepFifteenDigits)
{
    const struct {
        double hodnota;
        // The value after being written with fifteen significant digits and read back:
        // 123456789012345678 keeps 123456789012345, rounded up by the 678 that follows to
        // 123456789012346.
        double zapsana;
    } cases[] = {
        {0.1 + 0.2, 0.3},
        {85.220000000000027, 85.22},
        {1348.4899999999998, 1348.49},
        {-2.0000000000000004, -2},
        {1.0 / 3, 0.333333333333333},
        {123456789012345678.0, 1.23456789012346e17},
        {0, 0},
    };
    TStatTabulka t;
    t.fields
        = {{QStringLiteral("PLOCHA"), F, 0}, {QStringLiteral("ID"), I, 0}, {QStringLiteral("TEXT"), S, 9}};
    // The integer and the text must come through untouched; the text looks like an unrounded
    // number to show that the field's type decides, not the content.
    for (const auto& c : cases) t.rows.push_back({c.hodnota, 7, QStringLiteral("0.30000000000000004")});
    // The blank row goes last, beyond the indexes of the cases, and is checked apart after the
    // loop.
    t.rows.push_back({QVariant(), QVariant(), QVariant()});
    DesetinnaJakoText(t);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(t.rows[i][0].typeId(), int(QMetaType::Double));
        EXPECT_EQ(t.rows[i][0].toDouble(), cases[i].zapsana) << i;
        EXPECT_EQ(t.rows[i][1], QVariant(7));
        EXPECT_EQ(t.rows[i][2], QVariant(QStringLiteral("0.30000000000000004")));
    }
    // A blank value stays blank.
    EXPECT_FALSE(t.rows.back()[0].isValid());
}

TEST(ItemColumns, ArrayElementsAndBooleansAreMembersOfTheirKind)
{
    const TClassInfo& ci = TPokusnePole::StaticClass();
    const struct {
        const char* vlastnost;
        TTypeKind druh;
    } cases[]
        = {{"NZnacka", tkEnumeration}, {"Plocha1", tkFloat}, {"Zasoba1", tkInteger}, {"Zasoba2", tkInteger}};
    // The loop below indexes the class's properties past the inherited ones, so their number has
    // to be right first.
    ASSERT_EQ(size_t(ci.PropCount() - A::Inherited::StaticClass().PropCount()), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TPropInfo& p = ci.props[size_t(A::Inherited::StaticClass().PropCount()) + i];
        EXPECT_EQ(p.name, QLatin1String(cases[i].vlastnost));
        EXPECT_EQ(p.kind, cases[i].druh) << cases[i].vlastnost;
        EXPECT_TRUE(p.CanRead() && p.CanWrite()) << cases[i].vlastnost;
        EXPECT_EQ(p.stored, TStoredRule::Never) << cases[i].vlastnost;
    }

    // Each property reads and writes its own element, none of its neighbours.
    TPokusnePole a;
    // All elements differ, so reading or writing a neighbour would show.
    a.plocha = {1.5, 2.5, 3.5};
    a.zasoba = {10, 20, 30};
    EXPECT_EQ(a.GetPropertyFloatByName(QStringLiteral("Plocha1")), 2.5);
    EXPECT_EQ(a.GetPropertyLongIntByName(QStringLiteral("Zasoba2")), 30);
    a.SetPropertyFloatByName(QStringLiteral("Plocha1"), 7.25);
    a.SetPropertyLongIntByName(QStringLiteral("Zasoba1"), 21);
    a.SetPropertyBooleanByName(QStringLiteral("NZnacka"), true);
    EXPECT_EQ(a.plocha, (std::array<double, 3> {1.5, 7.25, 3.5}));
    EXPECT_EQ(a.zasoba, (std::array<qint32, 3> {10, 21, 30}));
    EXPECT_TRUE(a.NZnacka);
    EXPECT_TRUE(a.GetPropertyBooleanByName(QStringLiteral("NZnacka")));

    // The row takes the elements in the fields' order and types.
    const std::vector<TStatPole> fields = PoleSloupcu(TPokusnePole::Sloupce());
    // The 4 stands for the number a set gives to one of an item's rows, and the last entry's
    // function returns it as TRIDA.
    const std::vector<QVariant> row = RadekSloupcu(TPokusnePole::Sloupce(), a, 4);
    ASSERT_EQ(fields.size(), 4u);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(fields[0].name, QStringLiteral("ZASOBA1"));
    EXPECT_EQ(row[0], QVariant(21));
    EXPECT_EQ(fields[1].name, QStringLiteral("PLOCHA1"));
    EXPECT_EQ(row[1], QVariant(7.25));
    // The type is checked apart from the value, because variants holding 30 and 30.0 compare as
    // equal.
    EXPECT_EQ(row[2].typeId(), int(QMetaType::Double));
    EXPECT_EQ(row[2], QVariant(30.0));
    EXPECT_EQ(row[3], QVariant(4));

    // An element of another kind does not stand for a property published above.
    TClassInfo other;
    other.name = QStringLiteral("TPokusnePole");
    TClassBuilder<A> b(other, &A::Inherited::StaticClass());
    // Both entries name Plocha1, but the second reads a qint32 element, so its tkInteger does not
    // match the tkFloat published above and the table is refused.
    const TSloupecPrvku<A> jinyDruh[] = {{"Plocha1", nullptr, F, 0, PrvekPole<&A::plocha, 1>()},
        {"Plocha1", "PLOCHA1", I, 0, PrvekPole<&A::zasoba, 1>(), nullptr, true}};
    EXPECT_THROW(PublikujSloupce<A>(b, jinyDruh), Exception);
}

}  // namespace
