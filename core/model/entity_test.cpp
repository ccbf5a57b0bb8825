// Entities and owners: child-list operations, the freeing protocol with
// shared and owner-keeping children, message pumping while freeing large
// lists, aliases, quick and envelope entities and ordered sub-entities.
#include "core/model/entity.h"
#include "core/model/messages.h"
#include "core/model/registry.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Freed elements are checked through their handle, because a pointer to a deleted element may not
// be touched. A test therefore has to take ElementHandle while the element still lives and ask
// here afterwards.
bool Alive(quint32 handle) { return ElementFromHandle(handle) != nullptr; }

// Counts the messages handed to it.
class TEnMessageSink : public TOwnerEntity {
    KAVRA_CLASS(TEnMessageSink, TOwnerEntity)
public:
    // The sink only records the message and never deletes it, so whoever calls HandleMessage keeps
    // that duty.
    void HandleMessage(TKavraMessage*& m, bool& handled) override
    {
        // A null message is stored as -1, so the vector still counts the call.
        received.push_back(m ? m->Message : -1);
        lastReceiver = m ? m->Receiver() : nullptr;
        handled = true;
    }
    std::vector<int> received;
    TElement* lastReceiver = nullptr;
};
KAVRA_IMPLEMENT(TEnMessageSink, "EntityTest")

QStringList ChildNames(TEntity& e)
{
    // The names come in list order, so one comparison against a QStringList checks order, content
    // and count together.
    QStringList names;
    for (int i = 0; i < e.Count(); ++i) names << e.Get(i)->Name();
    return names;
}

TEST(EntityList, NewEntityAndInsertElement)
{
    TOwnerEntity e;
    EXPECT_EQ(e.Get(0), nullptr);  // never had a list: no error
    // Allocated with new because an owner entity's destructor frees the children that have no
    // other owner; a listed element on the stack would be deleted wrongly.
    auto* x = new TOwnerElement();
    e.InsertElement(3, x);         // only position 0 is accepted before the list exists
    // The refused insert is silent and leaves no trace on either side, so x can be offered again
    // at position 0.
    EXPECT_EQ(e.IndexOf(x), -1);
    EXPECT_EQ(x->GetOwnersCount(), 0);
    e.InsertElement(0, x);
    EXPECT_EQ(e.Count(), 1);
    EXPECT_TRUE(x->IsMyOwner(&e));
    EXPECT_EQ(x->GetOwnersCount(), 1);

    // With a list, the position is checked and the error reaches the caller.
    auto* y = new TOwnerElement();
    EXPECT_THROW(e.InsertElement(5, y), EListError);
    // The owner must not be recorded when the insert throws, or y would name an owner that does
    // not list it.
    EXPECT_EQ(y->GetOwnersCount(), 0);
    e.InsertElement(1, y);  // Count appends
    // A null element is ignored without an error: the count stays at the two from x and y.
    e.InsertElement(0, nullptr);
    EXPECT_EQ(e.Count(), 2);
    EXPECT_EQ(e.Get(1), y);
    // Once a list exists Get checks its index: with two children 0 and 1 are valid and 2 throws,
    // while a fresh entity returned null even for 0.
    EXPECT_THROW(e.Get(2), EListError);
    EXPECT_EQ(e.LastIndex(), 1);
}

TEST(EntityList, AddRemovePutKeepOwnerListsInStep)
{
    TOwnerEntity e;
    auto* x = std::make_unique<TOwnerElement>().release();
    e.AddElement(x);
    // There is one owner record for each listing. RemoveElement below takes off one entry and one
    // record, so 2 and 2 become 1 and 1, and x stays owned.
    e.AddElement(x);  // listed twice, owned twice
    e.AddElement(nullptr);
    EXPECT_EQ(e.Count(), 2);
    EXPECT_EQ(x->GetOwnersCount(), 2);
    e.RemoveElement(x);
    EXPECT_EQ(e.Count(), 1);
    EXPECT_EQ(x->GetOwnersCount(), 1);
    e.RemoveElementIndex(5);  // outside: nothing
    e.RemoveElementIndex(0);
    EXPECT_EQ(e.Count(), 0);
    EXPECT_EQ(x->GetOwnersCount(), 0);

    // Put replaces without telling anybody; on an empty list index 0 appends.
    e.Put(0, x);
    EXPECT_EQ(e.Count(), 1);
    // x is listed but has no owner record, so the two sides are out of step after Put and the
    // caller has to settle it.
    EXPECT_EQ(x->GetOwnersCount(), 0);
    EXPECT_THROW(e.Put(1, x), EListError);
    // Clear drops the entries without freeing them. It must come before the delete, because x has
    // no owner record through which it could be taken off the list.
    e.Clear();
    delete x;
}

TEST(EntityList, FindByClassNameAndProperty)
{
    TOwnerEntity e;
    auto* a = new TStringEntity();
    a->SetName(QString::fromUtf8("Lesy"));
    a->SetValue("v1");
    auto* b = new TNameElement();
    b->SetName(QString::fromUtf8("Čistina"));
    // b is listed first, so the searches that return a have to pass over a child that does not
    // match.
    e.AddElement(b);
    e.AddElement(a);
    EXPECT_EQ(e.FindElementName("LESY"), a);
    EXPECT_EQ(e.FindElementName("lesy"), a);
    EXPECT_EQ(e.FindElementName(QString::fromUtf8("čISTINA")), b);  // accented letters too
    // The whole name has to match; a leading part such as "Les" finds nothing.
    EXPECT_EQ(e.FindElementName("Les"), nullptr);
    // A class search accepts descendants too: a is a TStringEntity and is found as a TNameEntity,
    // while b, though listed earlier, is not one.
    EXPECT_EQ(e.FindElementClass(&TNameEntity::StaticClass()), a);
    EXPECT_EQ(e.FindElementClass(&TNameElement::StaticClass()), b);
    EXPECT_EQ(e.FindElementClass(&TQuickEntity::StaticClass()), nullptr);
    // The property value is compared without regard to case, so "V1" finds the stored "v1".
    EXPECT_EQ(e.FindElementByProperty("Value", "V1"), a);
    EXPECT_EQ(e.FindElementByProperty("Value", "v2"), nullptr);
    // With a single argument the text is matched against the element's name.
    EXPECT_EQ(e.FindElementByProperty("lesy"), a);
    // Descendants count as well, so both children are TElement, but only a is a TStringEntity.
    EXPECT_EQ(e.GetClassCount(&TElement::StaticClass()), 2);
    EXPECT_EQ(e.GetClassCount(&TStringEntity::StaticClass()), 1);

    // FindOwnerName counts case, FindElementName does not.
    EXPECT_EQ(a->GetOwnerEntity(0), &e);
    e.SetName("Lesy");
    EXPECT_EQ(a->FindOwnerName("Lesy"), &e);
    EXPECT_EQ(a->FindOwnerName("LESY"), nullptr);
    // Asking for an owner past the end gives null instead of throwing, unlike Get on a child list.
    EXPECT_EQ(a->GetOwnerEntity(1), nullptr);
}

TEST(EntityList, ExchangeAndGetElements)
{
    TOwnerEntity e, other;
    for (const char* n : {"a", "b", "c"}) {
        auto* x = new TOwnerElement();
        x->SetName(n);
        e.AddElement(x);
    }
    e.ExchangeElements(e.Get(0), e.Get(2));
    EXPECT_EQ(ChildNames(e), QStringList({"c", "b", "a"}));
    TOwnerElement stranger;
    // Both elements must be children. The failed exchange changes nothing: the list is still c, b,
    // a, which the next exchange turns into b, c, a.
    EXPECT_THROW(e.ExchangeElements(e.Get(0), &stranger), EListError);
    e.ExchangeElementsIndex(0, 1);
    EXPECT_EQ(ChildNames(e), QStringList({"b", "c", "a"}));

    // Both bounds are inclusive and the elements are appended in order: positions 1 to 2 of b, c,
    // a give c, a.
    other.GetElements(&e, 1, 2);
    EXPECT_EQ(ChildNames(other), QStringList({"c", "a"}));
    other.GetElements(&e, 2, 1);  // to < from: nothing
    EXPECT_EQ(other.Count(), 2);
    // GetElements shares the children instead of moving or copying them, so "a" now has e and
    // other as owners.
    EXPECT_EQ(e.Get(2)->GetOwnersCount(), 2);

    // The write-only commands.
    TOwnerEntity third;
    // Elements are passed to property commands as their handle in an integer. The source b, c, a
    // is walked from its end, which gives a, c, b.
    third.SetPropertyIntByName("AddAllFromRev", qint32(ElementHandle(&e)));
    EXPECT_EQ(ChildNames(third), QStringList({"a", "c", "b"}));
    // e.Get(0) is "b", so only that entry leaves third; it stays alive as a child of e.
    third.SetPropertyIntByName("ElementToRemove", qint32(ElementHandle(e.Get(0))));
    EXPECT_EQ(ChildNames(third), QStringList({"a", "c"}));
    third.SetPropertyIntByName("AddAllFrom", qint32(ElementHandle(&third)));  // itself: nothing
    EXPECT_EQ(third.Count(), 2);
}

// --- freeing ---------------------------------------------------------------

TEST(Freeing, SharedOwnerElementIsDetachedUntilItsLastOwnerFreesIt)
{
    // e1 is on the heap so that the second half of the test can delete it and watch its destructor
    // free the last claim.
    auto* e1 = new TOwnerEntity();
    TOwnerEntity e2;
    auto* x = new TOwnerElement();
    const quint32 hx = ElementHandle(x);
    e1->AddElement(x);
    e2.AddElement(x);
    EXPECT_EQ(x->GetOwnersCount(), 2);

    // With two owners, freeing from e1 only withdraws its claim: the entry leaves e1 and the owner
    // record leaves x, so one owner remains.
    e1->FreeAll();
    ASSERT_TRUE(Alive(hx));
    EXPECT_EQ(x->GetOwnersCount(), 1);
    EXPECT_TRUE(x->IsMyOwner(&e2));
    EXPECT_EQ(e1->Count(), 0);

    e2.FreeAll();
    EXPECT_FALSE(Alive(hx));
    EXPECT_EQ(e2.Count(), 0);

    // The same through destruction, and the other order of owners.
    auto* y = new TOwnerEntity();
    e1->AddElement(y);
    e2.AddElement(y);
    const quint32 hy = ElementHandle(y);
    e2.FreeAll();
    ASSERT_TRUE(Alive(hy));
    EXPECT_EQ(y->GetOwnerEntity(0), e1);
    delete e1;
    EXPECT_FALSE(Alive(hy));
}

// Every way of freeing a whole child list frees an element listed twice
// once, with a few children (held in place) and with many (past them);
// the elements are plain elements (no owner list), which nothing else
// takes off the list before the walk meets them again.
TEST(Freeing, AnElementListedTwiceIsFreedOnce)
{
    struct Way {
        const char* what;
        void (*free)(TEntity&);
    };
    // The lambdas capture nothing and so convert to plain function pointers, which lets the three
    // ways share one table.
    const Way ways[] = {
        {"FreeAll", [](TEntity& e) { e.FreeAll(); }},
        {"HardFreeAll", [](TEntity& e) { e.HardFreeAll(); }},
        {"FastFreeAll", [](TEntity& e) { e.FastFreeAll(); }},
    };
    for (const Way& way : ways)
        for (int n : {3, 8, 9, 40}) {
            // Failures inside the loops name the way and the number of children, for example
            // "FreeAll of 9".
            SCOPED_TRACE(std::string(way.what) + " of " + std::to_string(n));
            TEntity list;
            std::vector<quint32> handles;
            std::vector<TElement*> made;
            for (int i = 0; i < n; ++i) {
                made.push_back(new TElement());
                handles.push_back(ElementHandle(made.back()));
                list.AddElement(made.back());
            }
            // Every second element is listed again, starting from the last. For n = 3 this appends
            // made[2] and made[0], so three elements fill five entries.
            for (int i = n - 1; i >= 0; i -= 2) list.AddElement(made[size_t(i)]);
            way.free(list);
            EXPECT_EQ(list.Count(), 0);
            for (quint32 h : handles) EXPECT_FALSE(Alive(h));
        }
}

TEST(Freeing, FreedOwnerKeepingElementLeavesItsOtherOwners)
{
    // An owner-keeping entity that owns a shared child and is itself listed
    // twice: freeing it from one side must leave no dangling entries.
    TOwnerEntity left, right;
    auto* node = new TOwnerEntity();
    auto* leaf = new TOwnerElement();
    // leaf gets two owners, node and right. Freeing node has to withdraw only node's claim, which
    // leaves one owner record.
    node->AddElement(leaf);
    right.AddElement(leaf);
    left.AddElement(node);
    const quint32 hNode = ElementHandle(node), hLeaf = ElementHandle(leaf);

    left.FreeElement(node);
    EXPECT_FALSE(Alive(hNode));
    ASSERT_TRUE(Alive(hLeaf));  // right still holds it
    EXPECT_EQ(leaf->GetOwnersCount(), 1);
    EXPECT_EQ(left.Count(), 0);
}

TEST(Freeing, FreeElementOfANonChildWithAtMostOneOwnerFreesIt)
{
    TOwnerEntity e, elsewhere;
    // This child gives e a list. Without one FreeElement would do nothing, as the fresh entity at
    // the end of the test shows.
    auto* child = new TOwnerElement();
    e.AddElement(child);
    auto* orphan = new TOwnerElement();
    auto* foreign = new TOwnerElement();
    elsewhere.AddElement(foreign);
    const quint32 hOrphan = ElementHandle(orphan), hForeign = ElementHandle(foreign);

    e.FreeElement(orphan);
    EXPECT_FALSE(Alive(hOrphan));
    e.FreeElement(foreign);  // its one owner is another entity
    EXPECT_FALSE(Alive(hForeign));
    EXPECT_EQ(elsewhere.Count(), 0);  // and it left that entity on its way out
    EXPECT_EQ(e.Count(), 1);

    // A shared element that is not a child stays.
    TOwnerEntity o1, o2;
    auto* shared = new TOwnerElement();
    o1.AddElement(shared);
    o2.AddElement(shared);
    // The element has two owners and e is neither of them, so nothing is freed or detached and
    // both records stay.
    e.FreeElement(shared);
    EXPECT_EQ(shared->GetOwnersCount(), 2);

    // An entity that never had a list does nothing at all.
    TOwnerEntity fresh;
    auto* loose = new TOwnerElement();
    const quint32 hLoose = ElementHandle(loose);
    // loose has no owner, just like orphan above, yet it survives because fresh has no list. The
    // test must delete it itself.
    fresh.FreeElement(loose);
    EXPECT_TRUE(Alive(hLoose));
    delete loose;
}

TEST(Freeing, FreeElementIndexFreesOrDetaches)
{
    TOwnerEntity e, other;
    auto* a = new TOwnerElement();
    auto* b = new TOwnerElement();
    e.AddElement(a);
    e.AddElement(b);
    other.AddElement(b);
    const quint32 ha = ElementHandle(a);
    // An index outside the list is ignored without an error.
    e.FreeElementIndex(7);
    EXPECT_EQ(e.Count(), 2);
    // Index 1 is b, which other also owns, so it is detached and lives on. Index 0 below is a,
    // whose only owner is e, so that call frees it.
    e.FreeElementIndex(1);
    EXPECT_EQ(b->GetOwnersCount(), 1);
    EXPECT_TRUE(b->IsMyOwner(&other));
    e.FreeElementIndex(0);
    EXPECT_FALSE(Alive(ha));
    EXPECT_EQ(e.Count(), 0);
    // ElementToFree is the same as a property command.
    auto* c = new TOwnerElement();
    e.AddElement(c);
    const quint32 hc = ElementHandle(c);
    e.SetPropertyIntByName("ElementToFree", qint32(hc));
    EXPECT_FALSE(Alive(hc));
}

TEST(Freeing, HardAndFastFreeAllFreeSharedChildrenToo)
{
    TOwnerEntity keeper;
    auto* hard = new TOwnerEntity();
    auto* shared = new TOwnerElement();
    hard->AddElement(shared);
    keeper.AddElement(shared);
    const quint32 h = ElementHandle(shared);
    // Unlike FreeAll, this frees a child that another entity still owns. The child also leaves
    // keeper's list, so no dangling entry remains there.
    hard->HardFreeAll();
    EXPECT_FALSE(Alive(h));
    EXPECT_EQ(keeper.Count(), 0);
    EXPECT_EQ(hard->Count(), 0);
    delete hard;

    auto* fast = new TOwnerEntity();
    auto* sub = new TOwnerEntity();
    auto* leaf = new TOwnerElement();
    sub->AddElement(leaf);
    fast->AddElement(sub);
    keeper.AddElement(leaf);
    const quint32 hSub = ElementHandle(sub), hLeaf = ElementHandle(leaf);
    // The freeing reaches the grandchildren: leaf goes together with sub although keeper owns it
    // too, and keeper's list is left empty.
    fast->FastFreeAll();
    EXPECT_FALSE(Alive(hSub));
    EXPECT_FALSE(Alive(hLeaf));
    EXPECT_EQ(keeper.Count(), 0);
    EXPECT_EQ(fast->Count(), 0);
    delete fast;
}

TEST(Freeing, ElementListedTwiceIsFreedOnce)
{
    const struct {
        const char* way;
        void (*freeAll)(TEntity&);
    } ways[] = {
        {"FreeAll", [](TEntity& e) { e.FreeAll(); }},
        {"HardFreeAll", [](TEntity& e) { e.HardFreeAll(); }},
        {"FastFreeAll", [](TEntity& e) { e.FastFreeAll(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        auto* e = new TOwnerEntity();
        // This element carries two owner records for e, while the plain one below has none, so the
        // double entry must be recognised both with and without an owner list.
        auto* owning = new TOwnerElement();
        e->AddElement(owning);
        e->AddElement(owning);
        auto* plain = new TNameElement();  // keeps no owner list
        e->AddElement(plain);
        e->AddElement(plain);
        const quint32 h1 = ElementHandle(owning), h2 = ElementHandle(plain);
        w.freeAll(*e);
        EXPECT_FALSE(Alive(h1));
        EXPECT_FALSE(Alive(h2));
        EXPECT_EQ(e->Count(), 0);
        delete e;
    }
}

// Pending messages are processed once before freeing more than 200 children.
class FreeAllPumping : public ::testing::TestWithParam<std::pair<int, bool>> {
protected:
    void SetUp() override
    {
        // The hook delivers queued messages for the test: to their own receiver if they have one,
        // otherwise to mainTool.
        SetApplicationMessageHook([this](TWinMsg& w, bool& handled) {
            // Other window messages are left alone, with handled unchanged.
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            TKavraMessage* m = w.lParam;
            if (TElement* r = m->Receiver()) r->HandleMessage(m, handled);
            else {
                // The receiver is set before the call because the sink records m->Receiver(),
                // which the test later compares with mainTool.
                m->SetReceiver(&mainTool);
                mainTool.HandleMessage(m, handled);
            }
            // The hook frees the message after delivery, since the sink does not. A receiver
            // taking the pointer by reference could set it to null, and the delete would then do
            // nothing.
            delete m;
        });
    }
    void TearDown() override
    {
        // Anything still queued is delivered while the hook and mainTool exist. The hook captures
        // this, so it must be removed before the fixture is destroyed.
        QCoreApplication::processEvents();
        SetApplicationMessageHook(nullptr);
    }
    TEnMessageSink mainTool;
};

TEST_P(FreeAllPumping, OnlyAboveTwoHundredChildren)
{
    const auto [children, pumps] = GetParam();
    TOwnerEntity e;
    for (int i = 0; i < children; ++i) e.AddElement(new TOwnerElement());
    TElement sender;
    // The message stays in the queue until somebody processes events, which makes it a probe for
    // pumping inside FreeAll.
    sender.PostMsg(77, nullptr, nullptr, false);
    e.FreeAll();
    EXPECT_EQ(e.Count(), 0);
    // This is checked before the test processes events itself, so a received message can only have
    // come through FreeAll.
    EXPECT_EQ(mainTool.received.size(), pumps ? 1u : 0u);
    // With 200 children the message arrives only here. With 201 it has already arrived, and the
    // list below must still hold it just once.
    QCoreApplication::processEvents();
    EXPECT_EQ(mainTool.received, std::vector<int>{77});
    EXPECT_EQ(mainTool.lastReceiver, &mainTool);
}

// The pairs sit on both sides of the limit: 200 children do not pump, 201 do.
INSTANTIATE_TEST_SUITE_P(Entity, FreeAllPumping,
                         ::testing::Values(std::make_pair(200, false), std::make_pair(201, true)));

TEST(Freeing, QuickEntityEmptiedWithClearItLeavesTheElementsAlone)
{
    TOwnerEntity home;
    auto* a = new TOwnerElement();
    auto* b = new TOwnerEntity();
    home.AddElement(a);
    home.AddElement(b);

    auto* quick = new TQuickEntity();
    quick->AddElement(a);
    quick->InsertElement(0, b);
    EXPECT_EQ(quick->Count(), 2);
    EXPECT_EQ(a->GetOwnersCount(), 1);  // the quick list does not own them
    // The command acts only on true; writing false leaves both entries in place.
    quick->SetPropertyBooleanByName("ClearIt", false);
    EXPECT_EQ(quick->Count(), 2);
    quick->SetPropertyBooleanByName("ClearIt", true);
    EXPECT_EQ(quick->Count(), 0);
    delete quick;
    ASSERT_EQ(home.Count(), 2);
    EXPECT_EQ(a->GetOwnersCount(), 1);
    EXPECT_EQ(b->GetOwnersCount(), 1);
    EXPECT_TRUE(a->IsMyOwner(&home));
}

TEST(Envelope, OwnerReferenceAndSearchesGoThroughTheOwner)
{
    TOwnerEntity top;
    top.SetName("Top");
    auto* env = new TEnvelopeEntity();
    top.AddElement(env);  // AddOwner sets the single owner
    EXPECT_EQ(env->Owner(), &top);
    // An envelope keeps its owner apart from the owner list, so Owner() gives top while the count
    // stays zero.
    EXPECT_EQ(env->GetOwnersCount(), 0);
    auto* child = new TOwnerEntity();
    env->AddElement(child);

    // Owner searches of an owner entity look through the envelope.
    EXPECT_EQ(child->FindOwnerName("Top"), &top);
    EXPECT_EQ(child->FindOwnerClass(&TOwnerEntity::StaticClass()), &top);
    EXPECT_EQ(env->FindOwnerClass(&TEnvelopeEntity::StaticClass()), env);
    // The search starts with the envelope itself, which is a TEntity but not a TOwnerEntity.
    // Asking for TOwnerEntity therefore moves on to top, while asking for TEntity stops at env.
    EXPECT_EQ(env->FindClassInOwners(&TOwnerEntity::StaticClass()), &top);
    EXPECT_EQ(env->FindClassInOwners(&TEntity::StaticClass()), env);
    // The envelope itself of the class: none (it is nobody's child).
    EXPECT_EQ(env->FindClassWithOwnerInOwners(&TEntity::StaticClass(), &top), nullptr);
    EXPECT_EQ(env->FindFirstClassWithOwnerInOwners(&TEntity::StaticClass(), &top), nullptr);

    // Messages go to the owner, which becomes the receiver.
    TEnMessageSink sink;
    // Writing the Owner property replaces the single owner, so messages now go to sink instead of
    // top.
    env->SetPropertyIntByName("Owner", qint32(ElementHandle(&sink)));
    EXPECT_EQ(env->Owner(), &sink);
    auto* m = new TKavraMessage();
    m->CreateAll(9, nullptr, env, nullptr, false);
    bool handled = false;
    env->HandleMessage(m, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(sink.received, std::vector<int>{9});
    EXPECT_EQ(m->Receiver(), &sink);
    // Neither the envelope nor the sink frees the message, so the test does.
    delete m;

    // Without an owner the message stays unhandled.
    TEnvelopeEntity lonely;
    auto* m2 = new TKavraMessage();
    handled = false;
    lonely.HandleMessage(m2, handled);
    EXPECT_FALSE(handled);
    delete m2;
}

TEST(Envelope, CreateEnvelopeSharesOwnedChildrenAndCopiesTheOthers)
{
    TOwnerEntity source;
    source.SetName("Zdroj");
    auto* owned = new TOwnerElement();
    owned->SetName("owned");
    auto* plain = new TNameElement();
    plain->SetName("plain");
    source.AddElement(owned);
    source.AddElement(plain);

    TElement* made = source.CreateEnvelope();
    auto* env = dynamic_cast<TOwnerEntity*>(made);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->Name(), QString::fromUtf8("Obálka: Zdroj"));
    EXPECT_EQ(env->ID, 0);
    ASSERT_EQ(env->Count(), 2);
    // The owned child is the same object in both lists, which its two owner records make possible.
    EXPECT_EQ(env->Get(0), owned);
    // TNameElement keeps no owner list and could not tell that two entities hold it, so the
    // envelope gets its own copy with the prefixed name.
    EXPECT_NE(env->Get(1), plain);
    EXPECT_EQ(env->Get(1)->Name(), QString::fromUtf8("Obálka: plain"));
    EXPECT_EQ(owned->GetOwnersCount(), 2);

    const quint32 hOwned = ElementHandle(owned);
    delete env;  // the shared child is only detached
    ASSERT_TRUE(Alive(hOwned));
    EXPECT_EQ(owned->GetOwnersCount(), 1);
    EXPECT_EQ(source.Count(), 2);
}

TEST(SubEntities, CreateSubEntityKeepsCharacterCodeOrder)
{
    TOwnerEntity e;
    for (const char* n : {"b", "a", "D", "c"}) e.CreateSubEntity(&TOwnerEntity::StaticClass(), n);
    // Capital letters have lower codes than small ones, so "D" (68) comes before "a" (97),
    // whatever the order of creation.
    EXPECT_EQ(ChildNames(e), QStringList({"D", "a", "b", "c"}));
    // The lookup ignores case although the order does not: "A" finds "a" at position 1 and "d"
    // finds "D" at position 0, so the count stays four.
    EXPECT_EQ(e.CreateSubEntity(&TOwnerEntity::StaticClass(), "A"), e.Get(1));
    EXPECT_EQ(e.CreateSubEntity(&TOwnerEntity::StaticClass(), "d"), e.Get(0));
    EXPECT_EQ(e.Count(), 4);
    TElement* unnamed = e.CreateSubEntity(&TStringEntity::StaticClass(), "");
    EXPECT_EQ(unnamed->Name(), "no name");
    EXPECT_EQ(unnamed->ClassName(), "TStringEntity");
    EXPECT_EQ(ChildNames(e), QStringList({"D", "a", "b", "c", "no name"}));
    EXPECT_TRUE(unnamed->IsMyOwner(&e));
    // Only the name decides: "C" returns "c", which was created as a TOwnerEntity, although
    // TStringEntity is asked for here. A caller must not rely on the class of the result.
    EXPECT_EQ(e.CreateSubEntity(&TStringEntity::StaticClass(), "C"), e.Get(3));  // found, not created
}

TEST(SubEntities, FindOrCreateElementName)
{
    TOwnerEntity e;
    TElement* x = e.FindOrCreateElementName(&TStringEntity::StaticClass(), "Etaz");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->ClassName(), "TStringEntity");
    // An element with a matching name is returned whatever its class, so x stays a TStringEntity
    // and nothing is added.
    EXPECT_EQ(e.FindOrCreateElementName(&TOwnerEntity::StaticClass(), "ETAZ"), x);
    EXPECT_EQ(e.Count(), 1);
}

TEST(Aliases, WritingElementFreesThePreviousOneAndListsTheNew)
{
    TOwnerEntity e;
    auto* e1 = new TOwnerElement();
    auto* e2 = new TOwnerElement();
    e1->SetName("first");
    const quint32 h1 = ElementHandle(e1);
    e.SetElement("x", e1);
    EXPECT_EQ(e.GetElement("x"), e1);
    EXPECT_EQ(e.GetElement("X"), e1);  // alias names ignore case like element names
    e.SetElement("x", e2);
    EXPECT_FALSE(Alive(h1));
    EXPECT_EQ(e.GetElement("x"), e2);
    // Only membership is checked, because the entity also keeps a TAliases child in the same list
    // and positions depend on it.
    EXPECT_GE(e.IndexOf(e2), 0);
    EXPECT_NE(e.FindChild<TAliases>(), nullptr);
    // Writing the same element again keeps it.
    e.SetElement("x", e2);
    // Freeing the previous element without comparing it first would destroy the one being written.
    EXPECT_EQ(e.GetElement("x"), e2);
    // Without an alias the child's own name is used.
    EXPECT_EQ(e.GetElement("first"), nullptr);
    e2->SetName("second");
    EXPECT_EQ(e.GetElement("SECOND"), e2);
}

TEST(Aliases, AFreedTargetReadsAsNone)
{
    TOwnerEntity e;
    auto* target = new TOwnerElement();
    e.SetElement("x", target);
    e.FreeElement(target);
    // The alias was not written again, yet it must not hand out the freed element.
    EXPECT_EQ(e.GetElement("x"), nullptr);

    // Writing none frees the previous target and leaves the alias empty.
    auto* t2 = new TOwnerElement();
    const quint32 h2 = ElementHandle(t2);
    e.SetElement("y", t2);
    e.SetElement("y", nullptr);
    EXPECT_FALSE(Alive(h2));
    EXPECT_EQ(e.GetElement("y"), nullptr);

    TAliases aliases;
    aliases.SetAlias("z", nullptr);  // none does nothing
    EXPECT_EQ(aliases.Count(), 0);
    // A stack element will do because a TAliases on its own only refers to its target. shown is
    // declared later, so it is destroyed before aliases.
    TElement shown;
    aliases.SetAlias("z", &shown);
    EXPECT_EQ(aliases.GetAlias("Z"), &shown);
    EXPECT_EQ(aliases.GetAlias("w"), nullptr);
}

TEST(OwnerEntity, ExchangeFieldElementFreesTheOldFieldElement)
{
    TOwnerEntity e;
    // The field must start as null, since ExchangeFieldElement frees whatever element it finds
    // there.
    TOwnerElement* field = nullptr;
    auto* first = new TOwnerElement();
    e.AddElement(first);
    e.ExchangeFieldElement(field, first);  // already a child: not added again
    EXPECT_EQ(field, first);
    EXPECT_EQ(e.Count(), 1);
    const quint32 h = ElementHandle(first);
    auto* second = new TOwnerElement();
    // The old element is freed and leaves the list while the new one is added, so the count stays
    // at one and second takes position 0.
    e.ExchangeFieldElement(field, second);
    EXPECT_FALSE(Alive(h));
    EXPECT_EQ(field, second);
    EXPECT_EQ(e.Count(), 1);
    EXPECT_EQ(e.Get(0), second);
}

TEST(OwnerEntity, PutOwnerAppendsAtZeroAndInsertsElsewhere)
{
    TOwnerEntity o1, o2, o3;
    TOwnerElement x;
    x.PutOwner(0, &o1);
    x.PutOwner(0, &o2);
    // The two calls with index 0 append and give o1, o2; inserting at 1 then pushes o2 back,
    // giving o1, o3, o2.
    x.PutOwner(1, &o3);
    EXPECT_EQ(x.GetOwnerEntity(0), &o1);
    EXPECT_EQ(x.GetOwnerEntity(1), &o3);
    EXPECT_EQ(x.GetOwnerEntity(2), &o2);
    // Not really listed by them: let go before destruction.
    for (TOwnerEntity* o : {&o1, &o2, &o3}) x.RemoveOwner(o);
    EXPECT_TRUE(x.NoOwners());
}

TEST(OwnerEntity, CreateElementUsesTheRegistryWithoutTPrefix)
{
    // The class is registered only when the lookup does not already return it, so the test works
    // whether or not something registered it before.
    if (GetKavraClass("TStringEntity") != &TStringEntity::StaticClass()) RegisterKavraClass<TStringEntity>();
    TOwnerEntity e;
    // The registered name is found without regard to case.
    TElement* x = e.CreateElement("tstringentity", "Hodnota");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->ClassName(), "TStringEntity");
    EXPECT_EQ(x->Name(), "Hodnota");
    EXPECT_TRUE(x->IsMyOwner(&e));
    // Leaving out the leading T finds no class: the result is null and no child is added.
    EXPECT_EQ(e.CreateElement("StringEntity", "no"), nullptr);
    EXPECT_EQ(e.Count(), 1);
}

TEST(OwnerEntity, StringEntityValueIsAPublishedStoredProperty)
{
    TStringEntity s;
    // The property is published as "Value" but written as "value", so its name is matched without
    // regard to case.
    s.SetPropertyStringByName("value", QString::fromUtf8("smrk ztepilý"));
    EXPECT_EQ(s.Value(), QString::fromUtf8("smrk ztepilý"));
    EXPECT_TRUE(TStringEntity::StaticClass().Prop("Value")->IsStoredFor(&s));
}

TEST(OwnerEntity, TimerReachesEveryChild)
{
    // Static because a member function of a local class cannot use the automatic variables of the
    // enclosing function.
    static int ticks = 0;
    struct Ticking : TElement {
        void OnTimer() override { ++ticks; }
    };
    TEntity e;
    e.AddElement(new Ticking());
    e.AddElement(new Ticking());
    // Reset so that a repeated run in the same process starts from zero.
    ticks = 0;
    e.OnTimer();
    EXPECT_EQ(ticks, 2);
}

TEST(OwnerEntity, EmptyOwnerEntriesAreReportedAndSkipped)
{
    HeadlessUi ui;
    ScopedUi scope(ui);
    TOwnerEntity keeper;
    auto* x = new TOwnerEntity();
    x->SetName("Dilec");
    keeper.AddElement(x);
    x->PutOwner(0, nullptr);  // a broken owner list
    // PutOwner at 0 appends, so the null entry stands at index 1 behind keeper. Reading it returns
    // null and shows one message.
    EXPECT_EQ(x->GetOwnerEntity(1), nullptr);
    auto shown = ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("TOwnerEntity(Dilec).GetOwner: Objekt vlastníka je prázdný"));

    // Freeing still takes it off its real owner and reports the bad entry.
    ui.clear();
    const quint32 h = ElementHandle(x);
    delete x;
    EXPECT_FALSE(Alive(h));
    // The null entry must not stop the destructor before it reaches keeper, or keeper would list a
    // deleted element.
    EXPECT_EQ(keeper.Count(), 0);
    shown = ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("TOwnerEntity.Destroy: Špatný vlastník"));
}

} // namespace

// The owner list keeps one owner in place and moves to a heap list when a
// second (or a null) one arrives; seen from outside it is an ordered list.
// A random run of its operations against a vector that does the same.
TEST(OwnerList, BehavesLikeAnOrderedList)
{
    TEntity a, b, c;
    // Null is a legal entry here: it can be added, inserted, found and removed like an owner.
    TEntity* pool[] = {&a, &b, &c, nullptr};
    // The fixed seed gives the same sequence in every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int run = 0; run < 200; ++run) {
        TOwnerList list;
        std::vector<TEntity*> model;
        for (int step = 0; step < 12; ++step) {
            // With four values and up to twelve entries duplicates are frequent, which tests that
            // removal takes the right one.
            TEntity* o = pool[rng() % 4];
            switch (rng() % 4) {
            case 0:
                list.add(o);
                model.push_back(o);
                break;
            case 1: {
                // The position ranges from 0 to the size inclusive, so inserting at the end and
                // into an empty list are both covered.
                const int at = int(rng() % (model.size() + 1));
                list.insert(at, o);
                model.insert(model.begin() + at, o);
                break;
            }
            case 2: {
                // Only the first matching entry goes, and removing a value that is not listed does
                // nothing; the model below follows the same rule.
                list.remove(o);
                auto it = std::find(model.begin(), model.end(), o);
                if (it != model.end()) model.erase(it);
                break;
            }
            default:
                EXPECT_EQ(list.has(o), std::find(model.begin(), model.end(), o) != model.end());
            }
            // This must stop the test on a mismatch, because the loop below indexes the model by
            // the list's size.
            ASSERT_EQ(list.size(), int(model.size()));
            for (int i = 0; i < list.size(); ++i) ASSERT_EQ(list[i], model[size_t(i)]);
        }
    }
}
