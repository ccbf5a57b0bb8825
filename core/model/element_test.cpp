// The element root: defaults of new elements, names, visit marks and the
// walks that use them, owner searches, reference numbers and TSuperList.
#include "core/model/element.h"
#include "core/model/entity.h"
#include "core/model/properties.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

bool Alive(quint32 handle) { return ElementFromHandle(handle) != nullptr; }

// Remembers how many children it still had when its destructor began.
int g_countAtDestruction = -1;
class TElRecordingEntity : public TEntity {
    KAVRA_CLASS(TElRecordingEntity, TEntity)
public:
    ~TElRecordingEntity() override { g_countAtDestruction = Count(); }
};
KAVRA_IMPLEMENT(TElRecordingEntity, "ElementTest")

TEST(ElementDefaults, NewElementsOfEveryRootClass)
{
    const std::vector<TElementClass> classes = {
        &TElement::StaticClass(),     &TNameElement::StaticClass(), &TOwnerElement::StaticClass(),
        &TEntity::StaticClass(),      &TNameEntity::StaticClass(),  &TOwnerEntity::StaticClass(),
        &TStringEntity::StaticClass(), &TQuickEntity::StaticClass(), &TEnvelopeEntity::StaticClass(),
        &TYouShallNotPass::StaticClass(),
    };
    for (TElementClass cls : classes) {
        SCOPED_TRACE(cls->name.toStdString());
        std::unique_ptr<TElement> e(cls->create());
        EXPECT_EQ(e->ID, -1);
        EXPECT_EQ(e->Name(), cls->name);
        EXPECT_EQ(e->GetOwnersCount(), 0);
        EXPECT_TRUE(e->NoOwners());
        EXPECT_TRUE(e->NoElements());
        EXPECT_FALSE(e->StoreName());
        EXPECT_EQ(e->GetPropertyStringByName("_ClassName"), e->Name());
        EXPECT_EQ(e->GetPropertyStringByName("ID"), "-1");
        EXPECT_EQ(e->GetPropertyIntByName("OwnersCount"), 0);
        EXPECT_EQ(e->LastPropertyIndex(), cls->PropCount() - 1);
    }
}

TEST(ElementNames, PlainElementIgnoresNameNamedClassesStoreIt)
{
    TElement plain;
    plain.SetName("Lesy");
    EXPECT_EQ(plain.Name(), "TElement");
    EXPECT_FALSE(plain.StoreName());
    plain.SetPropertyStringByName("Name", "Lesy");
    EXPECT_EQ(plain.GetPropertyStringByName("name"), "TElement");

    for (TElementClass cls : {&TNameElement::StaticClass(), &TNameEntity::StaticClass(), &TOwnerEntity::StaticClass(),
                              &TOwnerElement::StaticClass()}) {
        SCOPED_TRACE(cls->name.toStdString());
        std::unique_ptr<TElement> e(cls->create());
        e->SetName("Lesy");
        EXPECT_EQ(e->Name(), "Lesy");
        EXPECT_TRUE(e->StoreName());
        EXPECT_EQ(e->GetPropertyStringByName("_ClassName"), cls->name);
        e->SetName("");  // clearing falls back to the class name
        EXPECT_EQ(e->Name(), cls->name);
        EXPECT_FALSE(e->StoreName());
    }
}

TEST(ElementSize, NamedElementAndNamedEntityCountTheNameDifferently)
{
    TElement plain;
    EXPECT_EQ(plain.GetSize(), int(sizeof(TElement)));

    TNameElement ne;
    const int neBase = TNameElement::StaticClass().instanceSize;
    EXPECT_EQ(ne.GetSize(), neBase + 1);  // Name falls back to the class name: 1 is added
    ne.SetName("abc");
    EXPECT_EQ(ne.GetSize(), neBase + 4);

    TNameEntity nt;
    const int ntBase = TNameEntity::StaticClass().instanceSize;
    EXPECT_EQ(nt.GetSize(), ntBase);  // only a stored name counts
    nt.SetName("abc");
    EXPECT_EQ(nt.GetSize(), ntBase + 4);
    EXPECT_EQ(nt.GetPropertyIntByName("Size"), ntBase + 4);
}

TEST(VisitMarks, AlwaysInRangeAndDifferentFromThePrevious)
{
    qint32 previous = NewVisitMark();
    for (int i = 0; i < 5000; ++i) {
        const qint32 m = NewVisitMark();
        ASSERT_LE(m, -3);
        ASSERT_GE(m, -31999);
        ASSERT_NE(m, previous);
        ASSERT_EQ(CurrentVisitMark(), m);
        previous = m;
    }
}

// root -> a, b; a and b both list the leaf; a also lists b.
struct SharedTree {
    TEntity root;
    TEntity* a = new TEntity();
    TEntity* b = new TEntity();
    TNameElement* leaf = new TNameElement();
    SharedTree()
    {
        leaf->SetName("leaf");
        root.AddElement(a);
        root.AddElement(b);
        a->AddElement(leaf);
        b->AddElement(leaf);
    }
    // Plain elements keep no owners, so the first parent to go would free
    // the leaf under the other: let only b free it.
    ~SharedTree() { a->Clear(); }
};

TEST(WholeWalks, WholeSizeCountsASharedElementOnceAndMarksEverything)
{
    SharedTree t;
    const int expected = t.root.GetSize() + t.a->GetSize() + t.b->GetSize() + t.leaf->GetSize();
    EXPECT_EQ(t.root.GetWholeSize(), expected);
    const qint32 mark = CurrentVisitMark();
    for (TElement* e : std::initializer_list<TElement*>{&t.root, t.a, t.b, t.leaf}) EXPECT_EQ(e->ID, mark);

    // A plain element's WholeSize is its Size, and it draws a new mark.
    TElement single;
    EXPECT_EQ(single.GetWholeSize(), single.GetSize());
    EXPECT_NE(CurrentVisitMark(), mark);
    EXPECT_EQ(single.ID, CurrentVisitMark());
}

TEST(WholeWalks, WholeCountCountsLinksOncePerVisitedEntity)
{
    SharedTree t;
    // root: 2 links, a: 1, b: 1 -> the leaf counts once per parent.
    EXPECT_EQ(t.root.WholeCount(), 4);
    EXPECT_EQ(t.leaf->ID, CurrentVisitMark());
    // Now b is also a child of a: b's own children still count only once.
    t.a->AddElement(t.b);
    EXPECT_EQ(t.root.WholeCount(), 2 + 2 + 1);
    EXPECT_EQ(t.root.GetPropertyIntByName("WholeCount"), 5);
    t.a->RemoveElement(t.b);
}

TEST(WholeWalks, ResetIdMarksEveryReachableElement)
{
    SharedTree t;
    t.leaf->ID = 17;
    t.root.ResetID();
    const qint32 mark = CurrentVisitMark();
    for (TElement* e : std::initializer_list<TElement*>{&t.root, t.a, t.b, t.leaf}) EXPECT_EQ(e->ID, mark);
}

// An owner chain: top lists mid (both TStringEntity), mid lists low.
struct OwnerChain {
    TOwnerEntity top;
    TStringEntity* mid = new TStringEntity();
    TStringEntity* low = new TStringEntity();
    OwnerChain()
    {
        top.SetName("top");
        mid->SetName("mid");
        low->SetName("low");
        top.AddElement(mid);
        mid->AddElement(low);
    }
};

TEST(OwnerSearch, FirstClassStopsAtTheFirstElementOfTheClass)
{
    OwnerChain c;
    const TElementClass strings = &TStringEntity::StaticClass();
    // low is of the class but not owned by top: the "first" search stops...
    EXPECT_EQ(c.low->FindFirstClassWithOwnerInOwners(strings, &c.top), nullptr);
    // ...while the other goes on and finds mid, which top owns.
    EXPECT_EQ(c.low->FindClassWithOwnerInOwners(strings, &c.top), c.mid);
    // Owned by the given owner: both answer the element itself.
    EXPECT_EQ(c.low->FindFirstClassWithOwnerInOwners(strings, c.mid), c.low);
    EXPECT_EQ(c.low->FindClassWithOwnerInOwners(strings, c.mid), c.low);
    // An element not of the class recurses; the first search still stops at
    // the first owner of the class it meets.
    auto* leaf = new TOwnerElement();
    c.low->AddElement(leaf);
    EXPECT_EQ(leaf->FindFirstClassWithOwnerInOwners(strings, c.mid), c.low);
    EXPECT_EQ(leaf->FindFirstClassWithOwnerInOwners(strings, &c.top), nullptr);
    EXPECT_EQ(leaf->FindClassWithOwnerInOwners(strings, &c.top), c.mid);
    EXPECT_EQ(leaf->FindClassInOwners(&TOwnerEntity::StaticClass()), c.low);
    EXPECT_EQ(c.low->FindClassInOwners(&TOwnerEntity::StaticClass()), c.low);
    EXPECT_EQ(c.low->FindClassInOwners(&TQuickEntity::StaticClass()), nullptr);
    // No owner of the class: none.
    EXPECT_EQ(c.low->FindClassWithOwnerInOwners(&TQuickEntity::StaticClass(), &c.top), nullptr);
}

TEST(OwnerSearch, ClassInOwnersWalksOwnerOrder)
{
    TOwnerEntity first, second;
    first.SetName("first");
    second.SetName("second");
    auto* leaf = new TOwnerElement();
    first.AddElement(leaf);
    second.AddElement(leaf);
    EXPECT_EQ(leaf->FindClassInOwners(&TOwnerEntity::StaticClass()), &first);
    EXPECT_EQ(leaf->FindOwnerClass(&TOwnerEntity::StaticClass()), &first);
    EXPECT_EQ(leaf->FindOwnerName("second"), &second);
    EXPECT_EQ(leaf->FindOwnerName("SECOND"), nullptr);  // owner names are compared exactly
    EXPECT_EQ(leaf->FindClassWithOwnerInOwners(&TOwnerElement::StaticClass(), &second), leaf);
}

TEST(ReferenceNumbers, LiveElementsOnly)
{
    auto* e = new TElement();
    const quint32 h = ElementHandle(e);
    EXPECT_GT(h, 0u);
    EXPECT_EQ(ElementHandle(e), h);  // stable
    EXPECT_EQ(ElementFromHandle(h), e);
    EXPECT_EQ(ElementFromHandleText(QString::number(h)), e);
    EXPECT_EQ(ElementHandleText(nullptr), "0");
    delete e;
    EXPECT_EQ(ElementFromHandle(h), nullptr);
    EXPECT_EQ(ElementFromHandleText(QString::number(h)), nullptr);
    const struct {
        qint64 number;
    } junk[] = {{0}, {-1}, {0x100000000LL}, {0x7FFFFFFFLL}};
    for (const auto& j : junk) EXPECT_EQ(ElementFromHandle(j.number), nullptr) << j.number;
    EXPECT_EQ(ElementFromHandleText("abc"), nullptr);
    // A new element never gets a number that is still in use.
    TElement a, b;
    EXPECT_NE(ElementHandle(&a), ElementHandle(&b));
}

TEST(CreateEnvelope, ZeroStateWithPrefixedName)
{
    TNameElement named;
    named.SetName("Porost");
    named.ID = 42;
    std::unique_ptr<TElement> env(named.CreateEnvelope());
    EXPECT_EQ(&env->ClassType(), &TNameElement::StaticClass());
    EXPECT_EQ(env->Name(), QString::fromUtf8("Obálka: Porost"));
    EXPECT_EQ(env->ID, 0);

    TElement plain;
    std::unique_ptr<TElement> plainEnv(plain.CreateEnvelope());
    EXPECT_EQ(plainEnv->Name(), "TElement");  // a plain element cannot hold the name
    EXPECT_EQ(plainEnv->ID, 0);
}

TEST(SuperList, IndexErrorsOutsideTheRange)
{
    TSuperList l;
    TElement a, b;
    EXPECT_THROW(l.Get(0), EListError);
    l.Add(&a);
    l.Insert(1, &b);
    EXPECT_EQ(l.IndexOf(&b), 1);
    l.Exchange(0, 1);
    EXPECT_EQ(l[0], &b);
    EXPECT_THROW(l.Get(2), EListError);
    EXPECT_THROW(l.Put(-1, &a), EListError);
    EXPECT_THROW(l.Insert(3, &a), EListError);
    EXPECT_THROW(l.Exchange(0, 2), EListError);
    EXPECT_EQ(l.Remove(&a), 1);
    EXPECT_EQ(l.Remove(&a), -1);
    // Searched from the end: of an item listed twice the later one goes.
    l.Add(&a);
    l.Add(&b);
    EXPECT_EQ(l.Remove(&b), 2);
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l[0], &b);
    EXPECT_EQ(l[1], &a);
    l.Clear();
    try {
        l.Delete(5);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(ExceptionText(e), "List index out of bounds (5)");
    }
}

TEST(SuperList, FreeAllAsksFastFreeAllDoesNot)
{
    TOwnerEntity o1, o2;
    auto* shared = new TOwnerElement();
    o1.AddElement(shared);
    o2.AddElement(shared);
    auto* single = new TNameElement();
    const quint32 hShared = ElementHandle(shared), hSingle = ElementHandle(single);

    TSuperList l;
    l.Add(shared);
    l.Add(single);
    l.Add(nullptr);
    l.FreeAll();
    EXPECT_TRUE(Alive(hShared));  // two owners that do not agree
    EXPECT_FALSE(Alive(hSingle));
    EXPECT_EQ(l.Count(), 3);  // FreeAll leaves the list to its user
    l.Clear();

    // The fast way empties an entity item before freeing it, asking nobody.
    auto* ent = new TElRecordingEntity();
    auto* child = new TOwnerElement();
    ent->AddElement(child);
    const quint32 hChild = ElementHandle(child);
    l.Add(ent);
    l.Add(shared);
    g_countAtDestruction = -1;
    l.FastFreeAll();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(g_countAtDestruction, 0);
    EXPECT_FALSE(Alive(hChild));
    EXPECT_FALSE(Alive(hShared));
    // The freed shared element took itself off both owners.
    EXPECT_EQ(o1.Count(), 0);
    EXPECT_EQ(o2.Count(), 0);
}

} // namespace
