// The forest roots: naming and the current element of a set, lookups up
// the owner chain, subtree operations, ordered searches and the small
// conversion functions.
#include "forest/element/forestelement.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/values/values.h"
#include "forest/element/kindabilities_test.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// A record with a few columns.
class TFtRec : public TObecnyLesniPrvek {
    KAVRA_CLASS(TFtRec, TObecnyLesniPrvek)
public:
    // Publishes the fields under their column names, each with a read and a write lambda. The
    // sums, searches and list imports tested below receive these names as text, so a renamed
    // column here breaks those tests without a compile error.
    static void DescribeClass(TClassBuilder<TFtRec>& b)
    {
        b.prop(
            "KOD", [](TFtRec* e) { return e->kod; }, [](TFtRec* e, QString v) { e->kod = v; });
        b.prop(
            "CISLO", [](TFtRec* e) { return e->cislo; }, [](TFtRec* e, qint32 v) { e->cislo = v; });
        b.prop(
            "PLOCHA", [](TFtRec* e) { return e->plocha; }, [](TFtRec* e, double v) { e->plocha = v; });
        // The two zone columns exist as a pair on purpose: NactiProperty redirects a value named
        // "NP_ZONA_2020" to the "_XML" column when a class has both, so zona stays empty in that
        // test.
        b.prop(
            "NP_ZONA_2020", [](TFtRec* e) { return e->zona; }, [](TFtRec* e, QString v) { e->zona = v; });
        b.prop(
            "NP_ZONA_2020_XML", [](TFtRec* e) { return e->zonaXml; },
            [](TFtRec* e, QString v) { e->zonaXml = v; });
    }
    QString kod;
    qint32 cislo = 0;
    double plocha = 0;
    QString zona;
    QString zonaXml;
};
KAVRA_IMPLEMENT(TFtRec, "ForestTest")

// Another record class.
class TFtOther : public TObecnyLesniPrvek {
    KAVRA_CLASS(TFtOther, TObecnyLesniPrvek)
};
KAVRA_IMPLEMENT(TFtOther, "ForestTest")

// A species-like record that recomputes its table stock.
class TFtSpecies : public TFtRec {
    KAVRA_CLASS(TFtSpecies, TFtRec)
public:
    // One entry per recomputation, holding the value StockUnderBark() had during that call. It
    // therefore shows both how often the record was reached and in which switch state.
    std::vector<bool> switchSeen;

protected:
    void ObnovTabulkovouZasobu() override { switchSeen.push_back(StockUnderBark()); }
};
KAVRA_IMPLEMENT(TFtSpecies, "ForestTest")

// The unit record as the lookups find it: a child named "TLHC".
class TFtLhc : public TObecnyLesniPrvek {
    KAVRA_CLASS(TFtLhc, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TFtLhc>& b)
    {
        b.prop(
            "LHC_KOD", [](TFtLhc* e) { return e->kod; }, [](TFtLhc* e, qint32 v) { e->kod = v; });
    }
    // The default 0 differs from the -1 that LHC_KODOwnEnt answers when it finds no unit record,
    // so the two cases can be told apart.
    qint32 kod = 0;
};
KAVRA_IMPLEMENT(TFtLhc, "ForestTest")

// Stand-ins of the code-list classes.
class TFtCiselnik : public TOwnerEntity {
    KAVRA_CLASS(TFtCiselnik, TOwnerEntity)
};
KAVRA_IMPLEMENT(TFtCiselnik, "ForestTest")
class TFtCiselnikTB : public TOwnerEntity {
    KAVRA_CLASS(TFtCiselnikTB, TOwnerEntity)
};
KAVRA_IMPLEMENT(TFtCiselnikTB, "ForestTest")

TFtCiselnik* g_globalCis = nullptr;
// Both pointers are borrowed from locals of the code-list test. They are globals because the
// lambdas stored in the links capture nothing, and TearDown replaces those links when the test is
// over.
TFtCiselnikTB* g_globalCisTB = nullptr;

// A set of TFtRec records with a prefix.
std::unique_ptr<TLesniMnozina> RecSet(const QString& prefix, TElementClass cls = &TFtRec::StaticClass())
{
    // FClass decides which elements AddElement takes and which class SetNovyPrvek creates. The
    // prefix goes in front of element names, and the set's own name becomes prefix plus "MN", so
    // "DIL" gives the "DILMN" seen in the refusal message.
    auto set = std::make_unique<TLesniMnozina>();
    set->FClass = cls;
    set->SetPredponaName(prefix);
    set->SetName(prefix + QStringLiteral("MN"));
    return set;
}

// Creates a record through the set's own naming path and returns it as the new current element. A
// key that is already taken leaves nothing current, so the result is then null; callers here use
// fresh keys and mostly do not check.
TFtRec* Rec(TLesniMnozina& set, const QString& key)
{
    set.SetNovyPrvek(key);
    return dynamic_cast<TFtRec*>(set.AktualniPrvek());
}

QStringList Messages(const HeadlessUi& ui) { return ui.texts(Interaction::Kind::Message); }

// The current unit, the bark switch and the code-list links are program-wide, so each test has to
// start from known values. Without the reset a test could pass or fail depending on which one ran
// before it.
class ForestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentForestUnit(nullptr);
        SetStockUnderBark(false);
    }
    void TearDown() override
    {
        // An empty link set drops the lambdas that read g_globalCis and g_globalCisTB, whose
        // targets ended with the test body.
        SetForestCodeListLinks({});
        SetCurrentForestUnit(nullptr);
    }
    // ui has to be declared before scoped: scoped is built on a reference to it, and members are
    // destroyed in reverse order, so ui outlives its use.
    HeadlessUi ui;
    ScopedUi scoped {ui};
};

// ---------------------------------------------------------------- naming and adding

TEST_F(ForestBase, AddRefusesAnElementOfAnotherClassAndLeavesTheSetAlone)
{
    auto set = RecSet(QStringLiteral("DIL"));
    TFtRec* first = Rec(*set, QStringLiteral("a"));
    // The refusal leaves ownership with the caller, which is why the test deletes this element
    // itself. Its name also stays "cizi", so the class check comes before the prefix is put on.
    auto* wrong = new TFtOther();
    wrong->SetName(QStringLiteral("cizi"));
    set->AddElement(wrong);
    EXPECT_EQ(set->Count(), 1);
    EXPECT_EQ(set->AktualniPrvek(), first);
    EXPECT_EQ(wrong->GetName(), QStringLiteral("cizi"));
    EXPECT_EQ(Messages(ui), QStringList {QStringLiteral("Prvek \"cizi\" neni typem pro mnozinu \"DILMN\"")});
    delete wrong;
}

// SetNovyPrvek builds the stored name from prefix, blank and key: "POR" and "1a" give "POR 1a".
// The short name read back is the key alone.
TEST_F(ForestBase, NovyPrvekNamesByPrefixAndRefusesADuplicateKey)
{
    auto set = RecSet(QStringLiteral("POR"));
    TFtRec* r = Rec(*set, QStringLiteral("1a"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetName(), QStringLiteral("POR 1a"));
    EXPECT_EQ(set->JmenoAktualnihoPrvku(), QStringLiteral("1a"));
    EXPECT_TRUE(r->kod.isEmpty());  // the key column is the caller's business
    EXPECT_EQ(r->TypDatLHP(), NeniLHP);
    EXPECT_TRUE(r->Selekt());
    EXPECT_FALSE(r->BylEditovan());

    set->SetNovyPrvek(QStringLiteral("1A"));  // names compare without case
    // A refused key does not select the record that already holds it. It clears the current
    // element, so code that goes on to write to the current element must check for null first.
    EXPECT_EQ(set->AktualniPrvek(), nullptr);
    EXPECT_EQ(set->Count(), 1);
    // The lookup takes the short key, not the stored name "POR 1a".
    EXPECT_EQ(set->prvekDleJmena(QStringLiteral("1a")), r);
}

TEST_F(ForestBase, PrefixIsAddedOnlyToNamesThatLackIt)
{
    struct Case {
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("PORX"), QStringLiteral("PORX")},        // begins with the prefix
        {QString(), QStringLiteral("POR TFtRec")},               // no stored name: the class name
        {QStringLiteral("por 2"), QStringLiteral("POR por 2")},  // the prefix test is exact
        {QStringLiteral("POR 3"), QStringLiteral("POR 3")},
    };
    for (const Case& c : cases) {
        // Each case gets its own set, so names from earlier cases cannot count as duplicates.
        auto set = RecSet(QStringLiteral("POR"));
        auto* e = new TFtRec();
        // The empty case skips SetName, so GetName falls back to the class name "TFtRec", and
        // adding then puts the prefix before it.
        if (!c.name.isEmpty()) e->SetName(c.name);
        set->AddElement(e);
        EXPECT_EQ(e->GetName(), c.expected) << c.name.toStdString();
        EXPECT_EQ(set->AktualniPrvek(), e);
        // Made current twice: the old name is the element's own short name.
        EXPECT_EQ(set->JmenoStarehoPrvku(), set->KratkeJmeno(e));
    }
}

// The prefix is dropped only when the name begins with exactly "POR" and a blank. "POR  a" loses
// four characters and keeps its second blank, while "PORa" stays whole because no blank follows
// the prefix.
TEST_F(ForestBase, ShortNameDropsOnlyThePrefixAndOneBlank)
{
    auto set = RecSet(QStringLiteral("POR"));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("POR a"), QStringLiteral("a")},
        {QStringLiteral("POR  a"), QStringLiteral(" a")},  // only the first blank goes
        {QStringLiteral("POR "), QString()},
        {QStringLiteral("POR"), QStringLiteral("POR")},  // no blank after the prefix
        {QStringLiteral("PORa"), QStringLiteral("PORa")},
        {QStringLiteral("XPOR a"), QStringLiteral("XPOR a")},
        {QStringLiteral("por a"), QStringLiteral("por a")},  // the prefix test is exact
    };
    for (const auto& [name, expected] : cases) {
        // The element is never added to the set: the short name is worked out from the element's
        // name and the set's prefix alone. Adding it would also have changed names such as "XPOR
        // a".
        TFtRec e;
        e.SetName(name);
        EXPECT_EQ(set->KratkeJmeno(&e), expected) << name.toStdString();
    }
}

TEST_F(ForestBase, NovyPrvekVzdyAlwaysCreatesAndNovyNeboAktualniSelectsFirst)
{
    auto set = RecSet(QStringLiteral("ETZ"));
    // This variant skips the duplicate check of SetNovyPrvek, so two elements may share the name
    // "ETZ 1". Lookups by name must then settle for one of them.
    set->SetNovyPrvekVzdy(QStringLiteral("1"));
    set->SetNovyPrvekVzdy(QStringLiteral("1"));
    EXPECT_EQ(set->Count(), 2);
    EXPECT_EQ(set->Get(0)->GetName(), QStringLiteral("ETZ 1"));
    EXPECT_EQ(set->Get(1)->GetName(), QStringLiteral("ETZ 1"));

    set->SetNovyNeboAktualniPrvek(QStringLiteral("1"));
    // Of the two elements named "ETZ 1" the first is selected and nothing is created. Key "2" has
    // no match, so that call adds a third element and makes it current.
    EXPECT_EQ(set->AktualniPrvek(), set->Get(0));
    set->SetNovyNeboAktualniPrvek(QStringLiteral("2"));
    EXPECT_EQ(set->Count(), 3);
    EXPECT_EQ(set->JmenoAktualnihoPrvku(), QStringLiteral("2"));
}

TEST_F(ForestBase, CurrentElementReaders)
{
    // AktualniPrvekVzdy on an empty set creates the "Vzdy" element...
    auto set = RecSet(QStringLiteral("DIL"));
    TElement* vzdy = set->AktualniPrvekVzdy();
    ASSERT_NE(vzdy, nullptr);
    EXPECT_EQ(vzdy->GetName(), QStringLiteral("DIL Vzdy"));
    // ... and selects it again once nothing is current.
    set->SetAktualniPrvek(nullptr);
    // The same pointer and a count of 1 show that a second call reuses the "Vzdy" element and does
    // not add another one.
    EXPECT_EQ(set->AktualniPrvekVzdy(), vzdy);
    EXPECT_EQ(set->Count(), 1);

    // With nothing current the two readers choose opposite ends: AktualniPrvekVzdyN answers the
    // first element, a, and AktualniPrvekKdyzJe the last, c.
    auto three = RecSet(QStringLiteral("POR"));
    TFtRec* a = Rec(*three, QStringLiteral("a"));
    Rec(*three, QStringLiteral("b"));
    TFtRec* c = Rec(*three, QStringLiteral("c"));
    three->SetAktualniPrvek(nullptr);
    three->SetJmenoStarehoPrvku(QStringLiteral("stare"));
    EXPECT_EQ(three->AktualniPrvekVzdyN(), a);
    // There was no current element to take a short name from, so the value set by hand is not
    // overwritten.
    EXPECT_EQ(three->JmenoStarehoPrvku(), QStringLiteral("stare"));  // set directly
    three->SetAktualniPrvek(nullptr);
    EXPECT_EQ(three->AktualniPrvekKdyzJe(), c);
    // Positions count from zero, so c, the third of three, is at 2.
    EXPECT_EQ(three->PoradiAktualnihoPrvku(), 2);

    auto empty = RecSet(QStringLiteral("POR"));
    // AktualniPrvekKdyzJe never fills an empty set; it answers null and the count stays 0.
    // AktualniPrvekVzdyN below creates the "Vzdy" element in the same situation.
    EXPECT_EQ(empty->AktualniPrvekKdyzJe(), nullptr);
    EXPECT_EQ(empty->Count(), 0);
    TElement* made = empty->AktualniPrvekVzdyN();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), QStringLiteral("POR Vzdy"));
}

TEST_F(ForestBase, CurrentElementFreedElsewhereReadsAsNone)
{
    auto set = RecSet(QStringLiteral("POR"));
    TFtRec* a = Rec(*set, QStringLiteral("a"));
    set->FreeElement(a);
    EXPECT_EQ(set->JmenoAktualnihoPrvku(), QStringLiteral("PrvekNeni"));
    EXPECT_EQ(set->AktualniPrvek(), nullptr);  // never a dangling pointer
    // Without a current element the position reads 0, the same as for the first element. So 0
    // alone does not prove that something is current, while the -1 further down means a current
    // element that is not listed.
    EXPECT_EQ(set->PoradiAktualnihoPrvku(), 0);

    // Removed but alive: still current, but no longer in the set.
    TFtRec* b = Rec(*set, QStringLiteral("b"));
    set->RemoveElement(b);
    EXPECT_EQ(set->AktualniPrvek(), b);
    EXPECT_EQ(set->JmenoAktualnihoPrvku(), QStringLiteral("PrvekNeni"));
    EXPECT_EQ(set->PoradiAktualnihoPrvku(), -1);
    EXPECT_FALSE(set->AktualniPrvekJeVMnozine());
    // RemoveElement only takes the element off the list, so the test owns it from that point and
    // has to free it.
    delete b;
}

TEST_F(ForestBase, CurrentElementHeldInPlaceIsForgottenEveryWayItCanGo)
{
    // Listed in two sets, current in both, then freed directly: neither
    // set keeps it.
    auto one = RecSet(QStringLiteral("POR"));
    auto two = RecSet(QStringLiteral("POR"));
    TFtRec* a = Rec(*one, QStringLiteral("a"));
    // Adding makes the element current in the second set too. Its name already begins with "POR",
    // so it is not renamed.
    two->AddElement(a);
    EXPECT_EQ(one->AktualniPrvek(), a);
    EXPECT_EQ(two->AktualniPrvek(), a);
    // Deleting the element directly, without going through a set, must take it off both lists and
    // clear both current elements. If one of them missed this, its next read would use freed
    // memory.
    delete a;
    EXPECT_EQ(one->AktualniPrvek(), nullptr);
    EXPECT_EQ(two->AktualniPrvek(), nullptr);
    EXPECT_EQ(one->Count(), 0);
    EXPECT_EQ(two->Count(), 0);

    // Taken out (still current), then freed: none.
    TFtRec* b = Rec(*one, QStringLiteral("b"));
    one->RemoveElement(b);
    EXPECT_EQ(one->AktualniPrvek(), b);
    delete b;
    // The set no longer lists b, so its child list cannot tell it about the deletion. The current
    // element still has to read as none.
    EXPECT_EQ(one->AktualniPrvek(), nullptr);

    // Taken out and put back: current again while listed, and freeing the
    // set's children leaves none.
    TFtRec* c = Rec(*one, QStringLiteral("c"));
    one->RemoveElement(c);
    one->AddElement(c);
    EXPECT_EQ(one->AktualniPrvek(), c);
    one->SmazVsechnyPrvkyVMnozine();
    EXPECT_EQ(one->AktualniPrvek(), nullptr);

    // An element that is not listed is current by its number.
    TFtRec outside;
    // outside is declared after the sets and is destroyed before them, so it goes away while it is
    // still current in one.
    one->SetAktualniPrvek(&outside);
    EXPECT_EQ(one->AktualniPrvek(), &outside);
    EXPECT_NE(ElementHandle(&outside), 0u);
}

TEST_F(ForestBase, TheOldCurrentNameIsTheShortNameAtTheTimeOfTheChange)
{
    auto set = RecSet(QStringLiteral("POR"));
    Rec(*set, QStringLiteral("a"));
    EXPECT_EQ(set->JmenoStarehoPrvku(), QStringLiteral("a"));  // the new one was current while it was added
    TFtRec* b = Rec(*set, QStringLiteral("b"));
    // Switching from b back to a stores the short name of the element being left, so the old name
    // becomes "b".
    set->SetAktualniPrvek(set->Get(0));
    EXPECT_EQ(set->JmenoStarehoPrvku(), QStringLiteral("b"));
    // The old name is kept as text from the moment of the switch, or behaves so: renaming b to
    // "POR x" afterwards still reads "b".
    b->SetName(QStringLiteral("POR x"));  // later renames do not reach it
    EXPECT_EQ(set->JmenoStarehoPrvku(), QStringLiteral("b"));
    // A name without the prefix stays whole; a value set directly is kept as given.
    TFtRec* odd = Rec(*set, QStringLiteral("c"));
    odd->SetName(QStringLiteral("PORd"));
    set->SetAktualniPrvek(set->Get(0));
    EXPECT_EQ(set->JmenoStarehoPrvku(), QStringLiteral("PORd"));
    // The setter does not shorten its value. "POR 7" would become "7" if it passed through the
    // same rule as an element's name.
    set->SetJmenoStarehoPrvku(QStringLiteral("POR 7"));
    EXPECT_EQ(set->JmenoStarehoPrvku(), QStringLiteral("POR 7"));
}

TEST_F(ForestBase, TheOldCurrentNameDropsAPrefixOfAnyLength)
{
    // Prefixes around the longest one whose length is kept as a count,
    // and one longer still.
    for (const int length : {1, 65534, 65535, 70000}) {
        // With length 1 the names are "P a" and "P b"; with 70000 the same key follows 70000
        // letters. 65535 is the largest value of an unsigned 16-bit number, so the lengths lie
        // below, on and above that limit.
        const QString prefix(length, QLatin1Char('P'));
        auto set = RecSet(prefix);
        Rec(*set, QStringLiteral("a"));
        Rec(*set, QStringLiteral("b"));
        // The switch goes both ways, from b to a and then from a to b, so the shortening is
        // checked for each of the two names.
        set->SetAktualniPrvek(set->Get(0));
        EXPECT_EQ(set->JmenoStarehoPrvku(), QStringLiteral("b")) << length;
        set->SetAktualniPrvek(set->Get(1));
        EXPECT_EQ(set->JmenoStarehoPrvku(), QStringLiteral("a")) << length;
    }
}

TEST_F(ForestBase, ASetWithoutASideFileHasItsDefaultsAndTakesValuesBack)
{
    auto set = RecSet(QStringLiteral("POR"));
    EXPECT_EQ(set->AdresaKavru(), QString());
    EXPECT_FALSE(set->KontrolovatSdileni());
    EXPECT_FALSE(set->PouzeCteni());
    // Through the published properties as a script or a model file sets them.
    set->SetPropertyStringByName(QStringLiteral("AdresaKavru"), QStringLiteral("/tmp/mnozina.kav"));
    set->SetPropertyBooleanByName(QStringLiteral("KontrolovatSdileni"), true);
    EXPECT_EQ(
        set->GetPropertyStringByName(QStringLiteral("AdresaKavru")), QStringLiteral("/tmp/mnozina.kav"));
    EXPECT_TRUE(set->GetPropertyBooleanByName(QStringLiteral("KontrolovatSdileni")));
    // The direct setters undo what was set by property name above, so both routes reach the same
    // values.
    set->SetAdresaKavru(QString());
    set->SetKontrolovatSdileni(false);
    EXPECT_EQ(set->AdresaKavru(), QString());
    EXPECT_FALSE(set->KontrolovatSdileni());
    // A set without a file has no lock: made writable, it stays writable.
    set->SetPouzeCteni(true);
    EXPECT_TRUE(set->PouzeCteni());
    set->SetPouzeCteni(false);
    EXPECT_FALSE(set->PouzeCteni());
    // None of the reads and writes on a set without a file may raise a message, including turning
    // read-only on and off.
    EXPECT_TRUE(Messages(ui).isEmpty());
}

TEST_F(ForestBase, StepThroughTheSet)
{
    auto set = RecSet(QStringLiteral("POR"));
    set->DecAktualniPrvek();  // empty: nothing
    TFtRec* a = Rec(*set, QStringLiteral("a"));
    TFtRec* b = Rec(*set, QStringLiteral("b"));
    // With nothing current a step back does nothing, while a step forward starts at the first
    // element.
    set->SetAktualniPrvek(nullptr);
    set->DecAktualniPrvek();
    EXPECT_EQ(set->AktualniPrvek(), nullptr);
    set->IncAktualniPrvek();
    EXPECT_EQ(set->AktualniPrvek(), a);
    set->IncAktualniPrvek();
    EXPECT_EQ(set->AktualniPrvek(), b);
    // Stepping records the old name just as SetAktualniPrvek does: going from a to b leaves "a".
    EXPECT_EQ(set->JmenoStarehoPrvku(), QStringLiteral("a"));
    set->IncAktualniPrvek();  // at the end: stays
    EXPECT_EQ(set->AktualniPrvek(), b);
    // The first step goes from b to a and the second finds itself at the start and stays there.
    // Stepping does not wrap around at either end.
    set->DecAktualniPrvek();
    set->DecAktualniPrvek();
    EXPECT_EQ(set->AktualniPrvek(), a);
}

TEST_F(ForestBase, CountsAndTheBlankElement)
{
    auto set = RecSet(QStringLiteral("POR"));
    Rec(*set, QStringLiteral("a"));
    TFtRec* b = Rec(*set, QStringLiteral("b"));
    b->SetSelekt(false);
    // The qualified call goes straight to the base class and so passes by the set's class check,
    // which would refuse a TFtOther with a message.
    set->TEntity::AddElement(new TFtOther());  // a child of another class
    EXPECT_EQ(set->Count(), 3);
    // Three children, but PocetPrvku counts only those of the set's class, so the TFtOther is left
    // out.
    EXPECT_EQ(set->PocetPrvku(), 2);
    // SelektPocet does not filter by class: of three children only b is deselected, which leaves
    // 2.
    EXPECT_EQ(set->SelektPocet(), 2);  // a and the other record

    // The blank element is created once on demand, has the set's class and is kept outside the
    // child list. It therefore appears neither in IndexOf nor in the counts.
    TElement* blank = set->GetPrazdny();
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->Is<TFtRec>());
    EXPECT_EQ(set->GetPrazdny(), blank);
    EXPECT_EQ(set->IndexOf(blank), -1);
    // The handle has to be taken while the element is alive. Once the set is gone the pointer may
    // not be used, but the handle can still be looked up, and null shows that the blank was freed
    // with its set.
    const quint32 h = ElementHandle(blank);
    set.reset();
    EXPECT_EQ(ElementFromHandle(h), nullptr);
}

TEST_F(ForestBase, KeepingOneElementFreesThePreviousOfTheClass)
{
    auto set = RecSet(QStringLiteral("ODD"));
    // From here on adding a record frees the earlier child of the same class, so a pointer kept
    // from a previous Rec call is no longer valid.
    set->SetNechavatJenJedenPrvek(true);
    TFtRec* first = Rec(*set, QStringLiteral("1"));
    const quint32 h = ElementHandle(first);
    auto* other = new TFtOther();
    set->TEntity::AddElement(other);
    TFtRec* second = Rec(*set, QStringLiteral("2"));
    EXPECT_EQ(ElementFromHandle(h), nullptr);
    EXPECT_EQ(set->Count(), 2);  // the other class stays
    // After the first record is gone, the TFtOther has moved to index 0 and the new record follows
    // it at 1.
    EXPECT_EQ(set->Get(1), second);
    // Adding the held element again does not free it.
    set->AddElement(second);
    EXPECT_NE(ElementFromHandle(ElementHandle(second)), nullptr);
}

TEST_F(ForestBase, ClearingAndJoiningSets)
{
    auto a = RecSet(QStringLiteral("POR"));
    auto b = RecSet(QStringLiteral("POR"));
    TFtRec* x = Rec(*a, QStringLiteral("x"));
    TFtRec* y = Rec(*a, QStringLiteral("y"));
    // Joining lists the same elements in the second set without copying them, so each now has two
    // owners.
    b->pripojLesniMnozinu(a.get());
    EXPECT_EQ(b->Count(), 2);
    EXPECT_EQ(x->GetOwnersCount(), 2);

    // Detaching only undoes the listing. The records live on in a with one owner, in contrast to
    // SmazVsechnyPrvkyVMnozine below, which frees them.
    b->OdpojVsechnyPrvkyVMnozine();
    EXPECT_EQ(b->Count(), 0);
    EXPECT_EQ(b->AktualniPrvek(), nullptr);
    EXPECT_EQ(x->GetOwnersCount(), 1);

    const quint32 hy = ElementHandle(y);
    a->SmazVsechnyPrvkyVMnozine();
    EXPECT_EQ(a->Count(), 0);
    EXPECT_EQ(a->AktualniPrvek(), nullptr);
    EXPECT_EQ(ElementFromHandle(hy), nullptr);
}

// ---------------------------------------------------------------- owner chain

TEST_F(ForestBase, SourceKindIsCopiedFromTheOwnersAndKept)
{
    TObecnyLesniPrvek data;
    data.SetTypDatLHP(DBlite);
    auto set = RecSet(QStringLiteral("POR"));
    // The set stays the property of its unique_ptr although it is listed in data, so it is taken
    // out again at the end of the test.
    data.AddElement(set.get());
    TFtRec* r = Rec(*set, QStringLiteral("a"));
    auto child = RecSet(QStringLiteral("ETZ"));
    r->AddElement(child.get());
    TFtRec* deep = Rec(*child, QStringLiteral("1"));

    EXPECT_EQ(deep->TypDatLHP(), DBlite);  // through owners that do not store it yet
    // OwnTypDatLHP reads only what the record itself stores. It gives DBlite here because the call
    // to TypDatLHP just before climbed from deep through child, r and set to data and stored the
    // answer on the way.
    EXPECT_EQ(deep->OwnTypDatLHP(), DBlite);
    // Moved elsewhere, it keeps what it copied.
    child->RemoveElement(deep);
    // Without an owner there is nothing to climb to, so this answer can only come from the stored
    // copy. A record asked before a move therefore does not take on the kind of its new place.
    EXPECT_EQ(deep->TypDatLHP(), DBlite);
    delete deep;

    TFtRec lonely;
    EXPECT_EQ(lonely.TypDatLHP(), NeniLHP);
    EXPECT_EQ(lonely.OwnTypDatLHP(), NeniLHP);
    data.RemoveElement(set.get());
    r->RemoveElement(child.get());
}

// A unit stand-in that holds storage options of its own.
class TFtUnit : public TObecnyLesniPrvek {
    KAVRA_CLASS(TFtUnit, TObecnyLesniPrvek)
public:
    TNastaveniPHS options;
    // Hands out the address of a member, so the pointer is valid only as long as the unit itself.
    // Records below the unit reach these options through StorageOptions().
    const TNastaveniPHS* OwnStorageOptions() override { return &options; }
};
KAVRA_IMPLEMENT(TFtUnit, "ForestTest")

// Two units side by side: each record answers its own unit's options and
// kind; a record in no unit the defaults. The program-wide kind only shows
// the current unit.
TEST_F(ForestBase, OptionsAndKindComeFromTheRecordsOwnUnit)
{
    TFtUnit six, nine;
    six.options.Katastr6mist9Mist = QStringLiteral("KU6mist");
    six.SetTypDatLHP(DBlite);
    nine.options.Katastr6mist9Mist = QStringLiteral("KU9mist");
    nine.options.ReviryOd1VKazdeSprave = true;
    nine.SetTypDatLHP(vyr98);
    auto sixSet = RecSet(QStringLiteral("POR"));
    auto nineSet = RecSet(QStringLiteral("POR"));
    six.AddElement(sixSet.get());
    nine.AddElement(nineSet.get());
    TFtRec* a = Rec(*sixSet, QStringLiteral("a"));
    // Both records have the key "a", so a lookup by name instead of by owner would mix up the two
    // units.
    TFtRec* b = Rec(*nineSet, QStringLiteral("a"));

    EXPECT_EQ(a->StorageOptions().Katastr6mist9Mist, QStringLiteral("KU6mist"));
    EXPECT_FALSE(a->StorageOptions().ReviryOd1VKazdeSprave);
    EXPECT_EQ(b->StorageOptions().Katastr6mist9Mist, QStringLiteral("KU9mist"));
    EXPECT_TRUE(b->StorageOptions().ReviryOd1VKazdeSprave);
    EXPECT_EQ(a->TypDatLHP(), DBlite);
    EXPECT_EQ(b->TypDatLHP(), vyr98);
    TFtRec lonely;
    // A record with no unit above it gets the default options, not those of another unit that
    // happens to exist.
    EXPECT_EQ(lonely.StorageOptions().Katastr6mist9Mist, QStringLiteral("dleDat"));
    EXPECT_TRUE(lonely.StorageOptions().PocitatHSdleZatwinPostaru);

    // The view follows the current unit and never changes a unit.
    EXPECT_EQ(GlobalniTypDatLHP(), NeniLHP);
    SetCurrentForestUnit(&six);
    EXPECT_EQ(GlobalniTypDatLHP(), DBlite);
    SetCurrentForestUnit(&nine);
    EXPECT_EQ(GlobalniTypDatLHP(), vyr98);
    // The unit nine is current now, yet a still answers DBlite from its own unit. Code that works
    // on a record must ask the record and not the program-wide view.
    EXPECT_EQ(a->TypDatLHP(), DBlite);
    {
        // This unit ends at the closing brace while it is still the current one. Its destruction
        // has to clear the current unit, or the next read would follow a pointer to a dead object.
        TFtUnit gone;
        gone.SetTypDatLHP(DBlite);
        SetCurrentForestUnit(&gone);
    }
    EXPECT_EQ(CurrentForestUnit(), nullptr);  // a freed unit leaves nothing behind
    EXPECT_EQ(GlobalniTypDatLHP(), NeniLHP);
    six.RemoveElement(sixSet.get());
    nine.RemoveElement(nineSet.get());
}

// The record's source kind, its export item list and its mark set are read
// by name as scripts read them.
TEST_F(ForestBase, KindExportListAndMarksArePublished)
{
    TFtUnit unit;
    unit.SetTypDatLHP(vyr98);
    auto* exportList = new TObecnyLesniPrvek();
    exportList->SetName(QStringLiteral("SeznamExportStandard"));
    unit.AddElement(exportList);
    auto set = RecSet(QStringLiteral("POR"));
    unit.AddElement(set.get());
    // The record itself has no child called "SeznamExportStandard"; reading that property climbs
    // through the set to the unit and finds the list there by name.
    TFtRec* r = Rec(*set, QStringLiteral("a"));
    EXPECT_EQ(r->GetPropertyStringByName(QStringLiteral("TypDatLHP")), QStringLiteral("vyr98"));
    EXPECT_EQ(GetPublishedObjectProp(r, QStringLiteral("SeznamExportStandard")), exportList);
    EXPECT_EQ(GetPublishedObjectProp(r, QStringLiteral("VlastnostiMN")), nullptr);
    for (const char* name : {"Ciselnik_TB", "CiselnikVCL"}) {
        // Only the property descriptors are looked at. Reading the values could raise the messages
        // that the code-list test below expects for records of the wrong kind.
        const TPropInfo* p = r->ClassType().Prop(QLatin1String(name));
        ASSERT_NE(p, nullptr) << name;
        EXPECT_TRUE(p->CanRead() && !p->CanWrite()) << name;
    }
    unit.RemoveElement(set.get());
}

TEST_F(ForestBase, UnitRecordLookups)
{
    TObecnyLesniPrvek data;
    auto* lhc = new TFtLhc();
    lhc->SetName(QStringLiteral("TLHC"));
    lhc->kod = 4711;
    data.AddElement(lhc);
    auto set = RecSet(QStringLiteral("POR"));
    data.AddElement(set.get());
    TFtRec* r = Rec(*set, QStringLiteral("a"));
    // The search goes from r through its set to data and finds the child there by its name "TLHC".
    EXPECT_EQ(r->LHCOwnEnt(), lhc);
    EXPECT_EQ(r->LHC_KODOwnEnt(), 4711);

    // The last owner asked decides, even when it answers none.
    auto stray = RecSet(QStringLiteral("POR"));
    // Makes stray a second owner of r. It has no unit record above it, and since it is asked last,
    // its empty answer replaces the good one from data. The order in which owners are added
    // therefore matters.
    stray->TEntity::AddElement(r);
    EXPECT_EQ(r->LHCOwnEnt(), nullptr);
    EXPECT_EQ(r->LHC_KODOwnEnt(), -1);
    stray->RemoveElement(r);

    // The child name is compared exactly.
    TObecnyLesniPrvek other;
    auto* lower = new TFtLhc();
    // The comparison here is exact, unlike the check for duplicate keys in a set, where "1a" and
    // "1A" are the same.
    lower->SetName(QStringLiteral("tlhc"));
    other.AddElement(lower);
    EXPECT_EQ(other.LHCOwnEnt(), nullptr);
    EXPECT_EQ(other.LHC_KODOwnEnt(), -1);

    // ciselKavraOwnEnt: own child first, then the first owner that has one.
    auto* ck = new TObecnyLesniPrvek();
    ck->SetName(QStringLiteral("CiselKavra"));
    data.AddElement(ck);
    EXPECT_EQ(r->ciselKavraOwnEnt(), ck);
    EXPECT_EQ(other.ciselKavraOwnEnt(), nullptr);
    data.RemoveElement(set.get());
}

TEST_F(ForestBase, CodeListLookupsFollowOwnersThenTheProgramWideObject)
{
    TFtCiselnik global;
    TFtCiselnikTB globalTB;
    // The lambdas below read these globals when they are called, so they must point to live
    // objects before the first lookup.
    g_globalCis = &global;
    g_globalCisTB = &globalTB;
    TForestCodeListLinks links;
    links.ciselnikClass = &TFtCiselnik::StaticClass();
    links.ciselnikTBClass = &TFtCiselnikTB::StaticClass();
    links.globalCiselnik = [] { return static_cast<TElement*>(g_globalCis); };
    links.globalCiselnikTB = [] { return static_cast<TElement*>(g_globalCisTB); };
    SetForestCodeListLinks(links);

    TFtRec lonely;
    // The record has no owner to search, so the answer comes from the program-wide lambda.
    EXPECT_EQ(lonely.CiselnikElement(), &global);  // never none

    TObecnyLesniPrvek unit;
    auto* mine1 = new TFtCiselnik();
    auto* mine2 = new TFtCiselnik();
    unit.AddElement(mine1);
    unit.AddElement(mine2);
    auto set = RecSet(QStringLiteral("POR"));
    unit.AddElement(set.get());
    TFtRec* r = Rec(*set, QStringLiteral("a"));
    EXPECT_EQ(r->CiselnikElement(), mine2);  // the last child of the class
    // The unit has a TFtCiselnik but no TFtCiselnikTB, so this lookup falls through to the
    // program-wide object.
    EXPECT_EQ(r->CiselnikTBElement(), &globalTB);

    // Paradox container for a record of a SQLite unit: a message and none.
    r->SetTypDatLHP(DBlite);
    // The kind is checked before the search: for a DBlite record the answer is null, even though a
    // TFtCiselnikTB is available program-wide.
    EXPECT_EQ(r->Ciselnik_TB(), nullptr);
    // The SQLite module for a record of another kind: a message, then the lookup.
    r->SetTypDatLHP(vyr98);
    // Here the message does not end the call. The lookup still runs and finds nothing in this
    // setup.
    EXPECT_EQ(r->CiselnikVCL(), nullptr);
    EXPECT_EQ(Messages(ui),
        (QStringList {QStringLiteral("\"POR a\" Je-li dbLite nesmí se volat ObecnyLesniPrvek.cislenik_TB"),
            QStringLiteral("POR a Není-li dbLite nesmí se volat ObecnyLesniPrvek.cislenikVCL")}));
    unit.RemoveElement(set.get());
}

TEST_F(ForestBase, OwnerTypuTriesAllDirectOwnersBeforeTheirOwners)
{
    // rec is in two sets: s1 (inside a TFtLhc) and s2 (a TFtOther's child set).
    TFtLhc lhc;
    TFtOther other;
    auto s1 = RecSet(QStringLiteral("A"));
    auto s2 = RecSet(QStringLiteral("B"));
    lhc.AddElement(s1.get());
    other.AddElement(s2.get());
    TFtRec* rec = Rec(*s1, QStringLiteral("x"));
    s2->AddElement(rec);
    // Both direct owners are sets, so the one added first is the answer.
    EXPECT_EQ(rec->OwnerTypu(&TLesniMnozina::StaticClass()), s1.get());
    EXPECT_EQ(rec->OwnerLesniMnozina(), s1.get());
    // other is two levels up, through s2. The search finishes the direct owners s1 and s2 and only
    // then goes on to lhc and other.
    EXPECT_EQ(rec->OwnerTypu(&TFtOther::StaticClass()), &other);
    EXPECT_EQ(rec->OwnerTypu(&TFtLhc::StaticClass()), &lhc);
    // No owner of this class exists at either level, so the search ends with null.
    EXPECT_EQ(rec->OwnerTypu(&TFtSpecies::StaticClass()), nullptr);
    s2->RemoveElement(rec);
    lhc.RemoveElement(s1.get());
    other.RemoveElement(s2.get());
}

TEST_F(ForestBase, FirstElementOfAClassPrefersDirectChildren)
{
    TObecnyLesniPrvek root;
    auto* setA = new TLesniMnozina();
    root.AddElement(setA);
    auto* deep = new TFtSpecies();
    setA->AddElement(deep);
    auto* direct = new TFtSpecies();
    root.AddElement(direct);
    // setA was added first, so a plain depth-first walk would meet deep before direct. The direct
    // children are all looked at before the search goes down.
    EXPECT_EQ(root.prvniPrvekTypu(&TFtSpecies::StaticClass()), direct);
    EXPECT_EQ(setA->prvniPrvekTypu(&TFtSpecies::StaticClass()), deep);
    EXPECT_EQ(root.prvniPrvekTypu(&TFtLhc::StaticClass()), nullptr);
}

// ---------------------------------------------------------------- subtree operations

// unit > set > [rec a (CISLO 3) > set > [species (CISLO 5), rec (CISLO 3)], rec b (CISLO 2)]
struct SmallTree {
    // root is held by value and the rest hangs below it. The two sets get no FClass; they take the
    // records added here but refuse the integer list in the sum test.
    TObecnyLesniPrvek root;
    TLesniMnozina* set = new TLesniMnozina();
    TFtRec* a = new TFtRec();
    TFtRec* b = new TFtRec();
    TLesniMnozina* inner = new TLesniMnozina();
    TFtSpecies* sp = new TFtSpecies();
    TFtRec* c = new TFtRec();

    SmallTree()
    {
        root.AddElement(set);
        set->AddElement(a);
        a->AddElement(inner);
        inner->AddElement(sp);
        inner->AddElement(c);
        set->AddElement(b);
        // The CISLO values add up to 3 + 5 + 3 + 2 = 13. The value 3 and the text "A" occur twice,
        // at different depths, so that the value lists have a duplicate to drop. "AB" begins with
        // "A" to catch a comparison by substring.
        a->cislo = 3;
        a->kod = QStringLiteral("A");
        sp->cislo = 5;
        sp->kod = QStringLiteral("AB");
        c->cislo = 3;
        c->kod = QStringLiteral("A");
        b->cislo = 2;
        b->kod = QStringLiteral("B");
        a->plocha = 0.25;
        b->plocha = 0.25;  // 0.5 in all: rounds to the even 0
    }
};

TEST_F(ForestBase, SumsAndValueListsOverTheSubtree)
{
    SmallTree t;
    // The walk takes in records below records: a 3, sp 5, c 3 and b 2.
    EXPECT_EQ(t.root.SumaPodleProperty(QStringLiteral("CISLO")), 13);
    EXPECT_EQ(t.root.SumaPodleProperty(QStringLiteral("PLOCHA")), 0);
    t.c->plocha = 1.0;  // 1.5 -> 2
    EXPECT_EQ(t.root.SumaPodleProperty(QStringLiteral("PLOCHA")), 2);
    // A property that no element publishes adds nothing and raises no error, whereas a text value
    // such as "A" throws.
    EXPECT_EQ(t.root.SumaPodleProperty(QStringLiteral("NENI")), 0);
    // A value that is no number stops the sum.
    EXPECT_THROW(t.root.SumaPodleProperty(QStringLiteral("KOD")), Exception);

    // Distinct values in the order met; "AB" is not taken for "A".
    EXPECT_EQ(
        t.root.SumRetezecPodleProperty(QStringLiteral("KOD"), QStringLiteral(",")), QStringLiteral("A,AB,B"));

    // Started at a, the walk meets 3 in a, 5 in sp and 3 again in c, which is dropped. The 2 of b
    // lies outside this subtree.
    TIntegerListElement* list = t.a->SeznamHodnotTypu(QStringLiteral("CISLO"));
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetInteger(0), 3);
    EXPECT_EQ(list->GetInteger(1), 5);
    EXPECT_EQ(list->Get(0)->GetName(), QStringLiteral("3"));
    EXPECT_EQ(t.a->IndexOf(list), t.a->Count() - 1);  // a record takes the list

    // A set refuses it with its class message; the caller owns it then.
    TIntegerListElement* refused = t.set->SeznamHodnotTypu(QStringLiteral("CISLO"));
    EXPECT_EQ(t.set->IndexOf(refused), -1);
    EXPECT_EQ(Messages(ui).size(), 1);
    // Nobody else holds the refused list, so it has to be freed here. The accepted one above
    // became a child of a.
    delete refused;
}

TEST_F(ForestBase, DeletingByClass)
{
    SmallTree t;
    // Handles are taken before anything is deleted, because the raw pointers may not be used
    // afterwards.
    const quint32 hSp = ElementHandle(t.sp);
    const quint32 hC = ElementHandle(t.c);
    // Only direct children.
    t.inner->SmazEntityTridy(&TFtSpecies::StaticClass());
    EXPECT_EQ(ElementFromHandle(hSp), nullptr);
    EXPECT_EQ(t.inner->Count(), 1);
    // Recursively: records at every depth (subclasses included).
    t.root.SmazEntityTridyRekursivne(&TFtRec::StaticClass());
    EXPECT_EQ(ElementFromHandle(hC), nullptr);
    // a and b are removed although they hold children, and inner and c go with a. The set itself
    // is no TFtRec and stays, now empty.
    EXPECT_EQ(t.set->Count(), 0);

    SmallTree u;
    // Frees everything below root but not root itself, which lives on the stack.
    u.root.VsechnoSmaz();
    EXPECT_EQ(u.root.Count(), 0);
}

TEST_F(ForestBase, TableStocksAreRecomputedWithTheSwitchOffAndItComesBack)
{
    SmallTree t;
    // The switch is turned on first, so the false recorded by the species shows that the walk
    // turned it off for the recomputation and put the old value back afterwards.
    SetStockUnderBark(true);
    t.root.VypoctiVsechnyTabulkoveZasoby();
    EXPECT_EQ(t.sp->switchSeen, std::vector<bool> {false});
    EXPECT_TRUE(StockUnderBark());
}

TEST_F(ForestBase, EditFlagsAndDeletedChildrenOverTheSubtree)
{
    SmallTree t;
    // Gives each record an original label other than kNoveVytvorenyPrvek, so none counts as newly
    // created and the first check depends on the edit flags alone.
    for (TObecnyLesniPrvek* e : {static_cast<TObecnyLesniPrvek*>(t.a), static_cast<TObecnyLesniPrvek*>(t.b),
             static_cast<TObecnyLesniPrvek*>(t.c), static_cast<TObecnyLesniPrvek*>(t.sp)})
        e->SetPuvodni_oznaceni(QStringLiteral("x"));
    EXPECT_FALSE(t.root.BylEditovanNeboNoveVytvorenRekurz());
    t.sp->SetBylEditovan(true);
    EXPECT_TRUE(t.root.BylEditovanNeboNoveVytvorenRekurz());
    // Clears the edit flag through the whole subtree: sp lies two sets below root and is reset as
    // well.
    t.root.NastavNebylEditovanVytvorRekurz();
    EXPECT_FALSE(t.sp->BylEditovan());
    // Being newly created is told by this marker in the label, not by a flag. The combined check
    // is true again although no record is flagged as edited.
    t.c->SetPuvodni_oznaceni(QString::fromLatin1(kNoveVytvorenyPrvek));
    EXPECT_TRUE(t.c->BylNoveVytvoren());
    EXPECT_TRUE(t.root.BylEditovanNeboNoveVytvorenRekurz());
    EXPECT_FALSE(t.root.MaSmazanyRekurz());

    // The published flags by name.
    t.b->SetPropertyStringByName(QStringLiteral("FFBylEditovan"), QStringLiteral("True"));
    EXPECT_TRUE(t.b->BylEditovan());
}

TEST_F(ForestBase, CopyOfAnElementHasNoStorageIdentity)
{
    TFtRec r;
    r.SetName(QStringLiteral("POR 1a"));
    r.kod = QStringLiteral("K");
    r.SetRId(12);
    r.SetVazba(3);
    r.SetPuvodni_oznaceni(QStringLiteral("1a"));
    r.SetBylEditovan(true);
    auto* set = new TLesniMnozina();
    r.AddElement(set);
    // The copy is a new object that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<TObecnyLesniPrvek> copy(r.KopieElementu());
    ASSERT_TRUE(copy);
    auto* c = dynamic_cast<TFtRec*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetName(), QStringLiteral("POR 1a"));
    EXPECT_EQ(c->kod, QStringLiteral("K"));
    // A copy that kept row id 12 and link 3 would point at the stored row of the original. Both
    // are set to -1, and the label is replaced by the marker for new elements.
    EXPECT_EQ(c->RId(), -1);
    EXPECT_EQ(c->Vazba(), -1);
    EXPECT_TRUE(c->BylNoveVytvoren());
    EXPECT_TRUE(c->BylEditovan());
    // The published values are copied but not the children: the original holds a set and the copy
    // is empty.
    EXPECT_EQ(c->Count(), 0);
}

TEST_F(ForestBase, FirstElementBecomesCurrentEverywhere)
{
    SmallTree t;
    // Starting from b, and from nothing in inner, shows that the call replaces an existing choice
    // and also makes one where there was none, at both depths.
    t.set->SetAktualniPrvek(t.b);
    t.inner->SetAktualniPrvek(nullptr);
    t.root.nastavAktualniNaPrvni();
    EXPECT_EQ(t.set->AktualniPrvek(), t.a);
    EXPECT_EQ(t.inner->AktualniPrvek(), t.sp);
}

TEST_F(ForestBase, PropertiesFromANameValueList)
{
    TFtRec r;
    TStringListElement list;
    list.AddNameString(QStringLiteral("NP_ZONA_2020"), QStringLiteral("2"));
    list.AddNameString(
        QStringLiteral("KOD"), QString::fromUtf8("ÄŚ"));  // the UTF-8 bytes of "Č" read as CP1250
    list.AddNameString(QStringLiteral("NENI"), QStringLiteral("x"));
    // With mojeUTF8 the text is turned back into its CP1250 bytes and read as UTF-8: "Ä" is C4 and
    // "Ś" is 8C, and C4 8C is "Č". With mojeAnsi the same two characters are kept as they are. The
    // unknown name "NENI" is passed over without a message.
    r.NactiProperty(&list, mojeUTF8);
    EXPECT_EQ(r.zonaXml, QStringLiteral("2"));  // the exchange form wins
    EXPECT_TRUE(r.zona.isEmpty());
    EXPECT_EQ(r.kod, QString::fromUtf8("Č"));
    r.NactiProperty(&list, mojeAnsi);
    EXPECT_EQ(r.kod, QString::fromUtf8("ÄŚ"));
    EXPECT_TRUE(Messages(ui).isEmpty());

    // Other names at the same positions, in other letter cases: each value
    // goes where its own name leads, whatever came there before.
    TStringListElement other;
    // The first list had the zone at position 0 and KOD at 1; here CISLO and the zone stand there.
    // A target remembered by position alone would put "7" into the zone column.
    other.AddNameString(QStringLiteral("cislo"), QStringLiteral("7"));
    other.AddNameString(QStringLiteral("np_zona_2020"), QStringLiteral("3"));
    other.AddNameString(QStringLiteral("Kod"), QStringLiteral("k"));
    r.NactiProperty(&other, mojeAnsi);
    EXPECT_EQ(r.cislo, 7);
    EXPECT_EQ(r.zonaXml, QStringLiteral("3"));
    EXPECT_TRUE(r.zona.isEmpty());
    EXPECT_EQ(r.kod, QStringLiteral("k"));
    // A class of its own with the same names.
    TFtSpecies s;
    s.NactiProperty(&list, mojeAnsi);
    EXPECT_EQ(s.zonaXml, QStringLiteral("2"));
    EXPECT_EQ(s.kod, QString::fromUtf8("ÄŚ"));
    TFtOther o;
    // TFtOther publishes none of these columns, so each entry is passed over silently.
    o.NactiProperty(&list, mojeAnsi);
    EXPECT_TRUE(Messages(ui).isEmpty());
}

// ---------------------------------------------------------------- queries over a set

TEST_F(ForestBase, JoinedValuesAndFindByValue)
{
    auto set = RecSet(QStringLiteral("X"));
    const char* kods[] = {"a", "  ", "b", "A"};
    int i = 0;
    for (const char* k : kods) Rec(*set, QString::number(i++))->kod = QString::fromLatin1(k);
    // The blank value is left out together with its separator, so no ", , " appears. "a" and "A"
    // are both listed.
    EXPECT_EQ(set->ZaSebouStr(QStringLiteral("KOD"), QStringLiteral(", ")), QStringLiteral("a, b, A"));
    EXPECT_EQ(set->ZaSebouStr(QStringLiteral("NENI"), QStringLiteral(",")), QString());

    set->SetAktualniPrvek(nullptr);
    // The value is trimmed and compared without case, so " a " matches both "a" at 0 and "A" at 3.
    // With nothing current the later one is the answer.
    EXPECT_EQ(set->PrvekPodleHodnotyProperty(QStringLiteral("KOD"), QStringLiteral(" a ")),
        set->Get(3));  // last match
    set->SetAktualniPrvek(set->Get(0));
    EXPECT_EQ(set->PrvekPodleHodnotyProperty(QStringLiteral("KOD"), QStringLiteral("A")),
        set->Get(0));  // the current
    // The search only returns an element and does not make it current.
    EXPECT_EQ(set->AktualniPrvek(), set->Get(0));
    EXPECT_EQ(set->PrvekPodleHodnotyProperty(QStringLiteral("KOD"), QStringLiteral("z")), nullptr);
}

TEST_F(ForestBase, OrderedSearchByText)
{
    auto set = RecSet(QStringLiteral("X"));
    EXPECT_EQ(
        set->GetIndexNejblizsihoPrvkuPodleSetridenePropertyString(QStringLiteral("KOD"), QStringLiteral("b")),
        -1);
    // The count is added to the key because "d" occurs twice: the names end in "d1" and "d2", and
    // the second would otherwise be refused as a duplicate, leaving Rec with null.
    for (const char* k : {"b", "d", "d", "f"})
        Rec(*set, QString::fromLatin1(k) + QString::number(set->Count()))->kod = QString::fromLatin1(k);
    set->SetAktualniPrvek(nullptr);
    struct Case {
        const char* value;
        int expected;
    };
    // The answer is the last element that is not greater than the value: "c" lies between "b" and
    // "d" and gives 0, and "d" gives 2, the second of the equal pair. A value before the first
    // element also gives 0, so the caller must compare to know whether it was found.
    const Case cases[] = {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 2}, {"e", 2}, {"f", 3}, {"z", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(set->GetIndexNejblizsihoPrvkuPodleSetridenePropertyString(
                      QStringLiteral("KOD"), QString::fromLatin1(c.value)),
            c.expected)
            << c.value;
    // The current element wins when it holds the value exactly.
    set->SetAktualniPrvek(set->Get(1));
    EXPECT_EQ(
        set->GetIndexNejblizsihoPrvkuPodleSetridenePropertyString(QStringLiteral("KOD"), QStringLiteral("d")),
        1);
}

TEST_F(ForestBase, OrderedRunOfEqualIntegers)
{
    auto set = RecSet(QStringLiteral("X"));
    // The starting value 7 makes sure the zeros below were written by the call and were not there
    // before.
    int first = 7;
    int count = 7;
    set->PrvniIndexAPocetStejnychPrvkuPodleSetridenePropertyLongInt(QStringLiteral("CISLO"), 5, first, count);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 0);
    for (int v : {2, 4, 4, 4, 7}) Rec(*set, QString::number(set->Count()))->cislo = v;
    struct Case {
        int value;
        int first;
        int count;
    };
    // first is where the run starts, or where the value would be inserted when count is 0. In 2,
    // 4, 4, 4, 7 the value 4 starts at 1 and runs for 3, 3 would go in at 1, and 9 after the end
    // at 5.
    const Case cases[] = {{1, 0, 0}, {2, 0, 1}, {3, 1, 0}, {4, 1, 3}, {5, 4, 0}, {7, 4, 1}, {9, 5, 0}};
    for (const Case& c : cases) {
        set->PrvniIndexAPocetStejnychPrvkuPodleSetridenePropertyLongInt(
            QStringLiteral("CISLO"), c.value, first, count);
        EXPECT_EQ(first, c.first) << c.value;
        EXPECT_EQ(count, c.count) << c.value;
    }
}

TEST_F(ForestBase, SelectOrCreateByText)
{
    auto set = RecSet(QStringLiteral("X"));
    set->nastavNeboVytvorAktualDleProperty(QStringLiteral("KOD"), QStringLiteral("m"));
    ASSERT_EQ(set->Count(), 1);
    auto* m = dynamic_cast<TFtRec*>(set->AktualniPrvek());
    ASSERT_NE(m, nullptr);
    // The test fills in the key column itself, since the next search finds the record by this
    // value.
    m->kod = QStringLiteral("m");
    Rec(*set, QStringLiteral("2"))->kod = QStringLiteral("t");
    set->nastavNeboVytvorAktualDleProperty(QStringLiteral("KOD"), QStringLiteral("m"));
    EXPECT_EQ(set->AktualniPrvek(), m);
    set->nastavNeboVytvorAktualDleProperty(QStringLiteral("KOD"), QStringLiteral("p"));
    EXPECT_EQ(set->Count(), 3);
    // The new record is appended at index 2, although "p" belongs between "m" and "t". The ordered
    // searches rely on sorted values, so the order has to be restored before they are used again.
    EXPECT_EQ(set->AktualniPrvek(), set->Get(2));
}

// ---------------------------------------------------------------- functions

TEST_F(ForestBase, ChangeStatesAndLanguages)
{
    struct ZCase {
        const char* text;
        TTypZmeny kind;
        bool message;
    };
    const ZCase zcases[] = {{"BudeSmazan", BudeSmazan1, false}, {"BYLNOVEZAVEDEN", bylNoveZaveden, false},
        {"nezmenilse", nezmenilse, false}, {"Jinak", nezmenilse, true}};
    for (const ZCase& c : zcases) {
        // Clears the recorded messages, so that the count below belongs to this case alone.
        ui.clear();
        EXPECT_EQ(StringToTypZmeny(QString::fromLatin1(c.text)), c.kind) << c.text;
        EXPECT_EQ(Messages(ui).size(), c.message ? 1 : 0) << c.text;
    }
    ui.clear();
    StringToTypZmeny(QStringLiteral("Jinak"));
    // The text is lowered before it is compared, and the message quotes that form: "Jinak" appears
    // as "jinak". The unknown text still gives a usable result, nezmenilse.
    EXPECT_EQ(Messages(ui), QStringList {QStringLiteral("Neznám typZmeny =\"jinak\"")});
    EXPECT_EQ(TypZmenyToString(BudeSmazan1), QStringLiteral("BudeSmazan"));
    EXPECT_EQ(TypZmenyToString(bylNoveZaveden), QStringLiteral("bylNoveZaveden"));
    EXPECT_EQ(TypZmenyToString(nezmenilse), QStringLiteral("nezmenilse"));

    ui.clear();
    EXPECT_EQ(ParseLanguageName(QStringLiteral("nemecky")), nemecky);
    EXPECT_EQ(ParseLanguageName(QStringLiteral("Anglicky")), anglicky1);
    EXPECT_EQ(ParseLanguageName(QStringLiteral("RAKOUSKO")), Rakousko);
    EXPECT_EQ(ParseLanguageName(QStringLiteral("cesky")), cesky);
    EXPECT_TRUE(Messages(ui).isEmpty());
    // An unknown language falls back to cesky after a message. Here the name is compared in upper
    // case, which is why "polsky" is quoted as "POLSKY".
    EXPECT_EQ(ParseLanguageName(QStringLiteral("polsky")), cesky);
    EXPECT_EQ(Messages(ui), QStringList {QString::fromUtf8("String \"POLSKY\" není názvem jazyka.")});
}

TEST_F(ForestBase, ListHelpers)
{
    QStringList l;
    AddStringIfMissing(l, QStringLiteral("a"));
    AddStringIfMissing(l, QStringLiteral("a"));
    // The code is padded on the left to three characters, so "1" becomes "  1". The next call has
    // the same padded code and is dropped although its name differs, and "1234" is longer than
    // three and stays whole.
    AddCodeNameIfMissing(l, QStringLiteral("1"), QStringLiteral("jedna"));
    AddCodeNameIfMissing(l, QStringLiteral("  1"), QStringLiteral("znovu"));
    AddCodeNameIfMissing(l, QStringLiteral("1234"), QStringLiteral("dlouhy"));
    EXPECT_EQ(
        l, (QStringList {QStringLiteral("a"), QStringLiteral("  1=jedna"), QStringLiteral("1234=dlouhy")}));

    EXPECT_EQ(StringListToElement(nullptr), nullptr);
    const QStringList lines {QStringLiteral("x"), QStringLiteral("y=1")};
    std::unique_ptr<TStringListElement> e(StringListToElement(&lines));
    ASSERT_EQ(e->Count(), 2);
    // The line is not split at the equals sign: both the name and the string of the item are the
    // full "y=1".
    EXPECT_EQ(e->GetNameAtIndex(1), QStringLiteral("y=1"));
    EXPECT_EQ(e->GetString(1), QStringLiteral("y=1"));

    TObecnyLesniPrvek root;
    auto* set = new TLesniMnozina();
    set->SetName(QStringLiteral("Mn"));
    root.AddElement(set);
    auto* r = new TFtRec();
    r->SetName(QStringLiteral("por 1a"));
    // The base-class call lists the record without the set's own adding steps, so its name is
    // still as given when the conversion runs.
    set->TEntity::AddElement(r);
    UpperCaseNamesRecursive(&root);
    EXPECT_EQ(set->GetName(), QStringLiteral("MN"));
    EXPECT_EQ(r->GetName(), QStringLiteral("POR 1A"));
}

TEST_F(ForestBase, RegisteredSetsWorkByPropertyName)
{
    RegisterForestElementClasses();
    RegisterForestElementClasses();  // once only
    std::unique_ptr<TElement> e(CreateRegisteredElement(QStringLiteral("TLesniMnozina")));
    auto* set = dynamic_cast<TLesniMnozina*>(e.get());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->historie, QStringLiteral("h"));
    EXPECT_TRUE(set->AdresaKavru().isEmpty());
    // The prefix has to be set before the next line, because the name of the new element is built
    // from it at that moment.
    set->SetPropertyStringByName(QStringLiteral("PredponaName"), QStringLiteral("POR"));
    // Writing this property is a command: it creates an element with the key "1a" and makes it
    // current, as SetNovyPrvek does.
    set->SetPropertyStringByName(QStringLiteral("NovyPrvek"), QStringLiteral("1a"));
    EXPECT_EQ(set->GetPropertyStringByName(QStringLiteral("JmenoAktualnihoPrvku")), QStringLiteral("1a"));
    EXPECT_EQ(set->GetPropertyStringByName(QStringLiteral("PocetPrvku")), QStringLiteral("1"));
    // The set has no owner and so no unit record, and the -1 for that case arrives as text.
    EXPECT_EQ(set->GetPropertyStringByName(QStringLiteral("LHC_KODOwnEnt")), QStringLiteral("-1"));
}

}  // namespace
