// The forest tree walkers, the named INI list, building a table index from
// a list and fitting a text into a box.
#include "forest/query/forestrecursors.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;

// A node of a test tree with the properties the walkers look at.
class TUzel : public TOwnerEntity {
    KAVRA_CLASS(TUzel, TOwnerEntity)
public:
    // The properties get and set plain text, so a test can store "AB" or an empty string where a
    // summing walker expects a number. Walkers look the values up by the names given here: a
    // rename has to reach every PropertaStr in the tests, and VEK, TV_P and PRO_P have to stay as
    // TSumVychovaDo40LET reads them.
    static void DescribeClass(TClassBuilder<TUzel>& b)
    {
        b.prop("Hodnota", [](TUzel* u) { return u->Hodnota; }, [](TUzel* u, const QString& v) { u->Hodnota = v; });
        b.prop("VEK", [](TUzel* u) { return u->VEK; }, [](TUzel* u, const QString& v) { u->VEK = v; });
        b.prop("TV_P", [](TUzel* u) { return u->TV_P; }, [](TUzel* u, const QString& v) { u->TV_P = v; });
        b.prop("PRO_P", [](TUzel* u) { return u->PRO_P; }, [](TUzel* u, const QString& v) { u->PRO_P = v; });
    }
    QString Hodnota, VEK, TV_P, PRO_P;
};
// Adds nothing but a class of its own, so a filter on TList picks the leaves alone while a filter
// on TUzel takes leaves and inner nodes alike.
class TList : public TUzel {
    KAVRA_CLASS(TList, TUzel)
};
KAVRA_IMPLEMENT(TUzel, "test")
KAVRA_IMPLEMENT(TList, "test")

template <class T>
T* Child(TEntity* parent, const QString& hodnota = QString())
{
    auto* e = new T();
    e->Hodnota = hodnota;
    // From here on the parent owns the child, so a test never deletes what Child returns and must
    // not use it once the parent or a deleting walker has freed it.
    parent->AddElement(e);
    return e;
}

class ForestRecursors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sums read numbers in the program's number format; the dot has to be the separator
        // for "1.5" to convert on every machine.
        SetDecimalSeparator(QLatin1Char('.'));
        RegisterForestRecursorClasses();
        // root
        //  +- a (1)      +- leaf x (2), leaf y (1), node b (3) +- leaf z (AB)
        //  +- leaf w (1)
        a = Child<TUzel>(&root, QStringLiteral("1"));
        Child<TList>(a, QStringLiteral("2"));
        Child<TList>(a, QStringLiteral("1"));
        b = Child<TUzel>(a, QStringLiteral("3"));
        z = Child<TList>(b, QStringLiteral("4"));
        Child<TList>(&root, QStringLiteral("1"));
        // In walk order the values are now 0, 1, 2, 1, 3, 4, 1: seven elements, a sum of 12 and
        // five distinct values. The tests below count on these figures, so a change to the tree
        // changes their expectations.
        root.Hodnota = QStringLiteral("0");
    }
    template <class W>
    void Run(W& w, TElement* start)
    {
        // The walker's parameters must be set before this call. The result stays in the walker,
        // and passing the same one again adds to it.
        w.SetInput(start);
        w.DoIt();
    }
    HeadlessUi ui;
    // Members are destroyed in reverse order, so the tree goes while the headless UI is still in
    // place, and the UI outlives the scope that refers to it.
    dx::ui::ScopedUi scoped{ui};
    TUzel root;
    TUzel* a = nullptr;
    TUzel* b = nullptr;
    TList* z = nullptr;
};

TEST_F(ForestRecursors, CountersIncludeTheStartAndAccumulate)
{
    TPocetPrvku all;
    all.AClass = &TUzel::StaticClass();
    Run(all, &root);
    EXPECT_EQ(all.pocetElement, 7);  // the start, its subclasses included
    Run(all, &root);
    EXPECT_EQ(all.pocetElement, 14);  // not reset

    TPocetPrvku leaves;
    leaves.AClass = &TList::StaticClass();
    // Starting at a leaves out w, the leaf directly under root: only x, y and z count.
    Run(leaves, a);
    EXPECT_EQ(leaves.pocetElement, 3);

    TPocetHolin bare;
    bare.AClass = &TUzel::StaticClass();
    // Added only after the count of 7 above, which it would raise to 8.
    Child<TUzel>(&root);  // a node without children
    Run(bare, &root);
    EXPECT_EQ(bare.pocetElement, 5);  // four leaves and the new node

    // Under an entity of a class: z is under b (a TUzel) directly, and the
    // leaves of a under a; the leaf w's owner is root.
    TPocetPrvkuVEntite inEntity;
    inEntity.AClass = &TList::StaticClass();
    inEntity.AEntiClass = &TUzel::StaticClass();
    Run(inEntity, &root);
    // One each for x, y, z and w: their owners a, b and root are TUzel, so the owners' owners are
    // not asked.
    EXPECT_EQ(inEntity.pocetElement, 4);
    TPocetPrvkuVEntite none;
    none.AClass = &TList::StaticClass();
    none.AEntiClass = &TList::StaticClass();  // leaves own nothing: only the owners' owners are asked
    Run(none, &root);
    EXPECT_EQ(none.pocetElement, 0);
}

TEST_F(ForestRecursors, SumsAndTheirConversionErrors)
{
    TSumaPodleProperty sum;
    sum.PropertaStr = QStringLiteral("Hodnota");
    Run(sum, &root);
    EXPECT_DOUBLE_EQ(sum.Suma, 12.0);
    z->Hodnota = QStringLiteral("1.5");
    // Walks b and z only, adding 3 + 1.5 = 4.5 to the 12 already held.
    Run(sum, b);
    EXPECT_DOUBLE_EQ(sum.Suma, 16.5);  // accumulates
    z->Hodnota = QStringLiteral("AB");
    EXPECT_THROW(Run(sum, b), Exception);
    // Qt's own text conversion accepts "nan" and "inf", yet the sum has to refuse them as it
    // refuses an empty text. Starting at the leaf z makes its value the only one that can raise.
    for (const char* bad : {"", "nan", "inf"}) {
        z->Hodnota = QString::fromLatin1(bad);
        TSumaPodleProperty s;
        s.PropertaStr = QStringLiteral("Hodnota");
        EXPECT_THROW(Run(s, z), Exception) << bad;
    }

    // Tending and thinning up to 40 years: 40 counts, 41 does not.
    const struct {
        const char* vek;
        const char* tv;
        const char* pro;
        double expected;
    } cases[] = {{"40", "1.5", "0.5", 2.0}, {"41", "1.5", "0.5", 0.0}, {"0", "0", "2", 2.0}};
    // A new stand and walker for each case keep the totals apart: VEK 40 gives 1.5 + 0.5 = 2,
    // while 41 gives 0 from the same areas.
    for (const auto& c : cases) {
        TUzel stand;
        stand.VEK = QString::fromLatin1(c.vek);
        stand.TV_P = QString::fromLatin1(c.tv);
        stand.PRO_P = QString::fromLatin1(c.pro);
        TSumVychovaDo40LET w;
        Run(w, &stand);
        EXPECT_DOUBLE_EQ(w.Suma, c.expected) << c.vek;
    }
    TUzel odd;
    odd.VEK = QStringLiteral("čtyřicet");
    TSumVychovaDo40LET w;
    EXPECT_THROW(Run(w, &odd), Exception);
}

TEST_F(ForestRecursors, DistinctValuesAsTextAndAsList)
{
    const struct {
        QStringList values;
        const char* expected;
    } cases[] = {
        {{"A", "B", "A"}, "A,B"},
        {{"A", "AB", "A", "B"}, "A,AB,B"},  // AB is not taken for A
        {{"AB", "A"}, "AB,A"},
    };
    for (const auto& c : cases) {
        TUzel top;
        for (const QString& v : c.values) Child<TList>(&top, v);
        // The top is processed before its children, so it supplies the first value and the first
        // child is already a duplicate: A, A, B, A gives "A,B".
        top.Hodnota = c.values.first();
        TSumRetezecPodleProperty w;
        w.PropertaStr = QStringLiteral("Hodnota");
        w.Oddelovac = QStringLiteral(",");
        Run(w, &top);
        EXPECT_EQ(w.Retezec, QString::fromLatin1(c.expected));
    }

    TVytvorSeznamPodleProperty list;
    list.PropertaStr = QStringLiteral("Hodnota");
    // The input is set without Run because DoIt is called twice: the first call raises before the
    // walk, and the second needs only the output added.
    list.SetInput(&root);
    EXPECT_THROW(list.DoIt(), Exception);  // no integer list to write into
    TIntegerListElement out;
    list.SetOutput(&out);
    z->Hodnota = QStringLiteral("4");
    list.DoIt();
    // Seven elements give five items, since the value 1 of y and w was already met at a.
    ASSERT_EQ(out.Count(), 5);
    const qint32 expected[] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out.GetInteger(i), expected[i]);
        EXPECT_EQ(out.Get(i)->GetName(), QString::number(expected[i]));
    }
}

TEST_F(ForestRecursors, SettingAndDeletingEverywhere)
{
    TNastavHodnotuProperty set;
    set.PropertaStr = QStringLiteral("VEK");
    set.HodnotaStr = QStringLiteral("25");
    Run(set, a);
    EXPECT_EQ(z->VEK, QStringLiteral("25"));
    EXPECT_EQ(root.VEK, QString());  // above the start: untouched

    TMazacTridy del;
    del.AClass = &TList::StaticClass();
    // This frees x, y, z and w, so the fixture's z must not be read afterwards. The nodes a and b
    // are TUzel but not TList and remain valid.
    Run(del, &root);
    TPocetPrvku left;
    left.AClass = &TList::StaticClass();
    Run(left, &root);
    EXPECT_EQ(left.pocetElement, 0);  // at every depth
    EXPECT_EQ(root.Count(), 1);
    EXPECT_EQ(b->Count(), 0);
}

TEST_F(ForestRecursors, NamedListOfAnIniSection)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("phs.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "sloupec" and "Sloupec " differ in case and a trailing blank, and both become SLOUPEC when
    // upper-cased and trimmed.
    f.write("[Hosp_Kniha]\r\nTisk=ANO\r\nbarva=ano\r\nsloupec=ODD\r\nSloupec =DIL\r\n");
    // Closing writes the buffered bytes out, so the loader finds the whole section.
    f.close();

    TLesniStringListElement* e = nullptr;
    LoadIniSectionList(e, ini, QStringLiteral("Hosp_Kniha"));
    // Ownership is taken before the first ASSERT, which leaves the test at once when it fails.
    std::unique_ptr<TLesniStringListElement> owned(e);
    ASSERT_NE(e->StringListElement(), nullptr);
    e->AktualniPolozka = QStringLiteral("tisk");
    EXPECT_TRUE(e->AktualniJeVSeznamu());
    EXPECT_TRUE(e->AktualniJeVSeznamuAMaAno());
    EXPECT_EQ(e->AktualniPolozka, QStringLiteral("TISK"));
    e->AktualniPolozka = QStringLiteral("barva");
    EXPECT_FALSE(e->AktualniJeVSeznamuAMaAno());  // "ano" is not "ANO"
    e->AktualniPolozka = QStringLiteral("nic");
    EXPECT_FALSE(e->AktualniJeVSeznamu());
    EXPECT_EQ(e->StringVybranych(QStringLiteral(" SLOUPEC "), QStringLiteral(";")), QStringLiteral("ODD;DIL"));
    EXPECT_EQ(e->StringVybranych(QStringLiteral("jiny"), QStringLiteral(";")), QString());

    TLesniStringListElement* missing = nullptr;
    // Even without the file an element is created, which the caller has to free; its list is null
    // and its queries answer false.
    LoadIniSectionList(missing, dir.filePath(QStringLiteral("nic.ini")), QStringLiteral("Hosp_Kniha"));
    std::unique_ptr<TLesniStringListElement> owned2(missing);
    EXPECT_EQ(missing->StringListElement(), nullptr);
    EXPECT_FALSE(missing->AktualniJeVSeznamu());
    const auto shown = ui.interactions(Interaction::Kind::Message);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().text.startsWith(QStringLiteral("Chybí soubor \""))) << shown.back().text.toStdString();

    // Creation by name relies on the registration done in SetUp, and the caller owns the new
    // element.
    auto* reg = CreateRegisteredElement(QStringLiteral("TLesniStringListElement"));
    EXPECT_NE(dynamic_cast<TLesniStringListElement*>(reg), nullptr);
    delete reg;
}

TEST_F(ForestRecursors, IndexFromTheItemsNamedIndex)
{
    using namespace dx::tables;
    QTemporaryDir dir;
    // Declared after dir, so the table is destroyed before its folder is removed.
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName(QStringLiteral("Porosty.DB"));
    t.SetFieldDefs({{QStringLiteral("ODD"), TFieldType::ftInteger, 0}, {QStringLiteral("DIL"), TFieldType::ftString, 4}});
    t.CreateTable();
    t.Open();
    // Stored out of key order: by ODD then DIL the records read 1 a, 1 c, 2 b.
    for (auto [odd, dil] : {std::pair{2, "b"}, {1, "c"}, {1, "a"}}) {
        t.Append();
        t.Fields(0).SetValue(odd);
        t.Fields(1).SetValue(QString::fromLatin1(dil));
        t.Post();
    }
    TStringListElement list;
    // Without blanks and in lower case this name reads "index:1" and so counts; "jine" does not,
    // and its NIC, which is no field, is never asked for.
    list.AddNameString(QStringLiteral("Index: 1"), QStringLiteral("ODD"));
    list.AddNameString(QStringLiteral("jine"), QStringLiteral("NIC"));
    list.AddNameString(QStringLiteral("index:2"), QStringLiteral("DIL"));
    ASSERT_TRUE(CreateIndexFromList(&t, &list, QStringLiteral("Klic")));
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.IndexFields(), (QStringList{QStringLiteral("ODD"), QStringLiteral("DIL")}));
    t.First();
    // Only both fields together put this record first: by ODD alone, 1 c and 1 a would tie.
    EXPECT_EQ(t.FieldByName(QStringLiteral("DIL")).AsString(), QStringLiteral("a"));

    TStringListElement bad;
    bad.AddNameString(QStringLiteral("index:1"), QStringLiteral("NENI"));
    EXPECT_FALSE(CreateIndexFromList(&t, &bad, QStringLiteral("Klic")));
    const auto shown = ui.interactions(Interaction::Kind::Message);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().text.contains(QStringLiteral("NENI"))) << shown.back().text.toStdString();
    t.Close();
}

// Characters are as wide and as high as the font size.
class FakeCanvas : public TTextBoxCanvas {
public:
    int size = 10;
    std::vector<std::tuple<int, int, QString>> drawn;
    int FontSize() const override { return size; }
    void SetFontSize(int s) override { size = s; }
    int TextWidth(const QString& t) override { return int(t.size()) * size; }
    int TextHeight(const QString&) override { return size; }
    void DrawLine(int x, int y, const QString& t) override { drawn.emplace_back(x, y, t); }
};

TEST_F(ForestRecursors, TextFittedIntoABox)
{
    FakeCanvas c;
    // 10 characters of 10 wide fit a width of 100: two lines of pitch 20.
    DrawTextFittedInBox(c, 5, 0, 105, 40, QStringLiteral("aaaa bbbb cccc"));
    // The box is 105 - 5 = 100 wide: "aaaa bbbb" takes 9 x 10 = 90, with "cccc" it would take 140.
    // Two lines in a height of 40 have their centres at 10 and 30.
    ASSERT_EQ(c.drawn.size(), 2u);
    EXPECT_EQ(c.drawn[0], std::make_tuple(5, 10, QStringLiteral("aaaa bbbb")));
    EXPECT_EQ(c.drawn[1], std::make_tuple(5, 30, QStringLiteral("cccc")));
    EXPECT_EQ(c.size, 10);  // restored

    // A box too low: the font shrinks until the lines fit, not below 1.
    FakeCanvas small;
    // At size 10 the two lines need a height of 20 and the box has 12, so the font must shrink for
    // the drawing; the size read afterwards is the restored one.
    DrawTextFittedInBox(small, 0, 0, 100, 12, QStringLiteral("aaaa bbbb cccc"));
    EXPECT_EQ(small.size, 10);
    ASSERT_FALSE(small.drawn.empty());
    FakeCanvas none;
    // No size fits a box of zero width and height, so only the lower limit of 1 ends the
    // shrinking, and the text is still drawn.
    DrawTextFittedInBox(none, 0, 0, 0, 0, QStringLiteral("a word  and  more"));
    EXPECT_EQ(none.size, 10);
    EXPECT_FALSE(none.drawn.empty());
    // A word wider than the box stands alone on its line.
    FakeCanvas wide;
    // "abcdefgh" is 80 wide in a box of 30, "ij" is 20; two lines of 10 fit the height of 100, so
    // the width alone decides the breaks.
    DrawTextFittedInBox(wide, 0, 0, 30, 100, QStringLiteral("abcdefgh ij"));
    ASSERT_EQ(wide.drawn.size(), 2u);
    EXPECT_EQ(std::get<2>(wide.drawn[0]), QStringLiteral("abcdefgh"));
    EXPECT_EQ(std::get<2>(wide.drawn[1]), QStringLiteral("ij"));
}

} // namespace
