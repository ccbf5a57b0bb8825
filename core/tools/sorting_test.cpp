// Sorted entities (by name, by a property) and the sorting tools.
#include "core/registration.h"
#include "core/model/registry.h"
#include "core/tools/sorting.h"

#include <gtest/gtest.h>

#include <QHash>

#include <algorithm>
#include <memory>

namespace {

class TSortItem : public TOwnerEntity {
    KAVRA_CLASS(TSortItem, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TSortItem>& b)
    {
        // The sorting tools and TSortedByPropertyEntity reach their keys by property name, so
        // these strings must agree with what the tests put into PropertyName and PropertyName1;
        // renaming one here silently turns a sort into a comparison of missing properties.
        b.prop("Key", [](TSortItem* e) { return e->Key; }, [](TSortItem* e, int v) { e->Key = v; });
        b.prop("Key2", [](TSortItem* e) { return e->Key2; }, [](TSortItem* e, int v) { e->Key2 = v; });
        b.prop("Text", [](TSortItem* e) { return e->Text; }, [](TSortItem* e, const QString& v) { e->Text = v; });
    }
    int Key = 0;
    int Key2 = 0;
    QString Text;
};
KAVRA_IMPLEMENT(TSortItem, "SortingTest")

TSortItem* Item(const QString& name, int key = 0, int key2 = 0, const QString& text = QString())
{
    // The element starts without an owner. A test that never gets it into an entity, or takes it
    // out again, has to delete it itself.
    auto* e = new TSortItem();
    e->SetName(name);
    e->Key = key;
    e->Key2 = key2;
    e->Text = text;
    return e;
}

QStringList Names(TEntity& e)
{
    QStringList names;
    // An empty place shows as a text of its own, so a list with holes can still be compared
    // position by position.
    for (int i = 0; i < e.Count(); ++i) names << (e.Get(i) ? e.Get(i)->GetName() : QStringLiteral("<none>"));
    return names;
}

TEST(FindSortedPosition, FollowsTheBisectionSteps)
{
    // Each row gives the key, the expected index of an equal item and the expected insert
    // position. A hit inserts one place behind the item found: key 5 is found at 2 and belongs at
    // 3. Key 7 is found at 3, and the place behind it is past the end, so the answer is -1
    // (append) instead of 4. A key between two items takes the index of the larger one: 4 goes to
    // 2, before the 5.
    const std::vector<int> four{1, 3, 5, 7};
    const std::vector<int> one{5};
    struct Case {
        const std::vector<int>* keys;
        int key;
        int found;
        int insert;
    } cases[] = {
        {&four, 0, -1, 0},  {&four, 1, 0, 1},   {&four, 2, -1, 1}, {&four, 3, 1, 2},
        {&four, 4, -1, 2},  {&four, 5, 2, 3},   {&four, 6, -1, 3}, {&four, 7, 3, -1},
        {&four, 8, -1, -1}, {&one, 3, -1, 0},   {&one, 5, 0, -1},  {&one, 6, -1, -1},
    };
    for (const Case& c : cases) {
        // No row expects 99, so a search that leaves insertIndex unset fails the comparison below.
        int insert = 99;
        const int found = FindSortedPosition(
            int(c.keys->size()), [&](int i) { return c.key < (*c.keys)[i] ? -1 : (c.key > (*c.keys)[i] ? 1 : 0); },
            insert);
        EXPECT_EQ(found, c.found) << c.key;
        EXPECT_EQ(insert, c.insert) << c.key;
    }
    // With no items there is nothing to compare. The callback would call any item equal, so the -1
    // also shows that its answer is not taken for a hit.
    int insert = 99;
    EXPECT_EQ(FindSortedPosition(0, [](int) { return 0; }, insert), -1);
    EXPECT_EQ(insert, -1);
}

TEST(SortedEntity, InsertsByNameIgnoringCaseAndNumbersWhatItAdds)
{
    TSortedEntity sorted;
    TSortItem* b = Item("b");
    TSortItem* a = Item("A");
    TSortItem* c = Item("c");
    TSortItem* b2 = Item("B");
    // The order of adding differs from the sorted order on purpose: the IDs below follow the
    // adding (b 0, A 1, c 2, B 3), the positions follow the names.
    for (TSortItem* e : {b, a, c, b2}) sorted.AddElement(e);
    EXPECT_EQ(Names(sorted), (QStringList{"A", "b", "B", "c"}));
    EXPECT_EQ(sorted.Get(1), b);  // an equal name lands right after the first
    EXPECT_EQ(b->ID, 0);
    EXPECT_EQ(a->ID, 1);
    EXPECT_EQ(c->ID, 2);
    EXPECT_EQ(b2->ID, 3);
    EXPECT_TRUE(b->IsMyOwner(&sorted));

    EXPECT_EQ(sorted.FindElementName("C"), c);
    EXPECT_EQ(sorted.FindElementName("a"), a);
    // Both "b" and "B" are equal to this key, and which one the bisection meets first depends on
    // the number of children, so only a hit is asked for.
    EXPECT_NE(sorted.FindElementName("b"), nullptr);
    // Two misses: a key that falls between existing names and one that falls before the first.
    EXPECT_EQ(sorted.FindElementName("bb"), nullptr);
    EXPECT_EQ(sorted.FindElementName("0"), nullptr);
}

TEST(SortedEntity, NoDuplicatesRefusesTheSameElementNotTheSameName)
{
    TSortedEntity sorted;
    sorted.SetPropertyBooleanByName("NoDuplicates", true);
    ASSERT_TRUE(sorted.NoDuplicates);
    TSortItem* x = Item("x");
    sorted.AddElement(x);
    // The check goes by the element, not by its name: this second addition is refused, while
    // another element named "x" is accepted below.
    sorted.AddElement(x);
    EXPECT_EQ(sorted.Count(), 1);
    TSortItem* other = Item("x");
    sorted.AddElement(other);
    EXPECT_EQ(sorted.Count(), 2);
    EXPECT_EQ(other->ID, 1);  // the refused addition took no number

    TSortedEntity plain;  // without the switch the same element is listed twice
    TSortItem* y = Item("y");
    plain.AddElement(y);
    plain.AddElement(y);
    EXPECT_EQ(plain.Count(), 2);
    // Takes both entries of y out of the list without deleting it, so the delete that follows is
    // the one that frees it and plain keeps no pointer to it.
    plain.Clear();
    delete y;
}

// Adding a batch to several sorted entities at once ends each as adding
// the elements one after the other ends it (with noSameName as the
// deletion records add theirs: a name there already passed over): the same
// order, the same IDs, the same owners, and the numbering goes on alike.
// Two entities hold the same children, a third others, done on its own.
TEST(SortedEntity, AddingABatchEndsAsAddingOneAfterTheOther)
{
    struct Case {
        const char* what;
        QStringList before;
        QStringList batch;
        bool noSameName;
        bool noDuplicates;
        bool repeatFirst;  // the batch's first element once more at its end
    };
    // The first case also tests the batch against itself: "a" comes after "A", so with noSameName
    // it must be passed over although no list held that name before the call. It also brings
    // letters beyond ASCII that differ only in case, digits and an empty name.
    const Case cases[] = {
        {"into empty lists", {}, {"c", "A", "b", "a", "B", "č", "Č", "d", "10", "9", ""}, true, false, false},
        {"names there already passed over", {"b", "D", "ch"}, {"B", "a", "d", "e", "E", "CH", "c"}, true,
            false, false},
        {"equal names added after the first", {"b"}, {"B", "b", "a", "A", "c"}, false, false, false},
        {"the same element again", {"k"}, {"x", "y", "K"}, false, false, true},
        {"the same element again with NoDuplicates", {"k"}, {"x", "y", "K"}, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each side: three lists, the first two holding the same children,
        // the third one child of its own; the batch's elements by tag.
        struct Side {
            TSortedEntity lists[3];
            std::vector<TElement*> batch;
            QHash<const TElement*, QString> tags;
        };
        // ref is filled one element at a time and serves as the expected result, got is filled by
        // AddElements. Each side needs elements of its own, because adding writes the ID and the
        // owner into the element; the sides are therefore compared by tag, not by pointer.
        Side ref, got;
        for (Side* side : {&ref, &got}) {
            for (TSortedEntity& l : side->lists) l.NoDuplicates = c.noDuplicates;
            for (int j = 0; j < c.before.size(); ++j) {
                TSortItem* e = Item(c.before[j]);
                // The tag carries the position in the case, so elements with equal names stay
                // distinguishable: p for those there before, b for the batch.
                side->tags.insert(e, QStringLiteral("p%1").arg(j));
                side->lists[0].AddElement(e);
                side->lists[1].AddElement(e);
            }
            // A child the other two lists lack, so the third list cannot share their search
            // positions.
            TSortItem* own = Item("m");
            side->tags.insert(own, QStringLiteral("own"));
            side->lists[2].AddElement(own);
            for (int i = 0; i < c.batch.size(); ++i) {
                TSortItem* e = Item(c.batch[i]);
                side->tags.insert(e, QStringLiteral("b%1").arg(i));
                side->batch.push_back(e);
            }
            // The very same pointer again, not a new element of that name, so it keeps its tag b0
            // and can meet the NoDuplicates check.
            if (c.repeatFirst) side->batch.push_back(side->batch.front());
        }
        // The element loop is the outer one, so an element's final ID comes from the last list
        // that took it. The name check is made for each list separately: in the second case "B" is
        // passed over by the first two lists, which hold "b", but the third holds only "m" and
        // adds it with ID 1.
        for (TElement* e : ref.batch)
            for (TSortedEntity& l : ref.lists)
                if (!(c.noSameName && l.FindElementName(e->GetName()))) l.AddElement(e);
        const std::vector<TElement*> added = TSortedEntity::AddElements(
            {&got.lists[0], &got.lists[1], &got.lists[2]}, got.batch, c.noSameName);

        auto tagsOf = [](Side& side, TEntity& l) {
            QStringList out;
            for (int i = 0; i < l.Count(); ++i) out << side.tags.value(l.Get(i));
            return out;
        };
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(tagsOf(got, got.lists[k]), tagsOf(ref, ref.lists[k])) << "list " << k;
        // Each batch element that reached the first reference list has to be in the answer. Tags
        // not starting with b belong to children that were there before the call.
        QStringList addedTags;
        for (TElement* e : added) addedTags << got.tags.value(e);
        for (int i = 0; i < ref.lists[0].Count(); ++i) {
            const QString tag = ref.tags.value(ref.lists[0].Get(i));
            if (tag.startsWith('b') && !addedTags.contains(tag))
                ADD_FAILURE() << "not answered: " << tag.toStdString();
        }
        // Elements that were passed over are compared too: their ID and owners must be as
        // untouched as on the reference side.
        for (size_t i = 0; i < ref.batch.size(); ++i) {
            EXPECT_EQ(got.batch[i]->ID, ref.batch[i]->ID) << i;
            EXPECT_EQ(got.batch[i]->GetOwnersCount(), ref.batch[i]->GetOwnersCount()) << i;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(got.batch[i]->IsMyOwner(&got.lists[k]), ref.batch[i]->IsMyOwner(&ref.lists[k]));
        }
        // The counter behind the IDs is private, so one more addition makes it visible. "z" is
        // expected to land at the end, where its ID is read. In the case of equal names added
        // after the first, the first list has taken 1 + 5 elements, so its "z" gets 6.
        for (Side* side : {&ref, &got})
            for (TSortedEntity& l : side->lists) l.AddElement(Item("z"));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(got.lists[k].Get(got.lists[k].Count() - 1)->ID,
                ref.lists[k].Get(ref.lists[k].Count() - 1)->ID);

        // Elements nobody took are the test's to free.
        for (Side* side : {&ref, &got}) {
            // In the first case "a" ends without an owner, since all three lists hold "A" by then.
            // The elements are collected before any is deleted, and each once, because a pointer
            // can stand twice in the batch and NoOwners must not be called on a freed element.
            std::vector<TElement*> gone;
            for (TElement* e : side->batch)
                if (e->NoOwners() && std::find(gone.begin(), gone.end(), e) == gone.end()) gone.push_back(e);
            for (TElement* e : gone) delete e;
        }
    }
}

TEST(SortedByPropertyEntity, KeepsChildrenInPropertyOrder)
{
    TSortedByPropertyEntity sorted;
    // The property name has to be set before the first addition, because each child's place is
    // worked out while it is added.
    sorted.SetPropertyStringByName("PropertyName", "Text");
    // Name and text are the same, so the names read back show the order of the property.
    for (const char* t : {"m", "B", "z", "a"}) sorted.AddElement(Item(QString::fromLatin1(t), 0, 0, QString::fromLatin1(t)));
    EXPECT_EQ(Names(sorted), (QStringList{"a", "B", "m", "z"}));
    ASSERT_NE(sorted.FindElementByProperty("M"), nullptr);
    EXPECT_EQ(sorted.FindElementByProperty("M")->GetName(), "m");
    EXPECT_EQ(sorted.FindElementByProperty("q"), nullptr);
    // The generic two-argument search is still there.
    EXPECT_EQ(sorted.FindElementByProperty("Text", "z")->GetName(), "z");
}

struct SortCase {
    const char* className;
    QString property;
    QString property1;
    bool down;
    std::vector<std::tuple<int, int, QString>> items;  // Key, Key2, Text; named by position
    QStringList expected;                              // positions in the result order
};

TEST(SortElements, SortsChildrenInPlace)
{
    // The tools are created by class name below, which finds nothing until the classes are
    // registered.
    RegisterCoreClasses();
    RegisterSortingClasses();
    // The third row guards against comparing by subtraction: 2000000000 - (-2000000000) is
    // 4000000000, beyond a 32-bit int, and would turn the order round. With two integers, items 0
    // and 2 tie on Key 1, so Key2 puts item 2 (1) before item 0 (2). In the float row a decimal
    // comma counts like a point and "abc" as 0, giving -2, 0, 1.25, 1.5.
    const std::vector<SortCase> cases{
        {"TSortElementsByInteger", "Key", "", false, {{10, 0, ""}, {-5, 0, ""}, {3, 0, ""}}, {"1", "2", "0"}},
        {"TSortElementsByInteger", "Key", "", true, {{10, 0, ""}, {-5, 0, ""}, {3, 0, ""}}, {"0", "2", "1"}},
        {"TSortElementsByInteger", "Key", "", false,
         {{2000000000, 0, ""}, {-2000000000, 0, ""}, {0, 0, ""}}, {"1", "2", "0"}},
        {"TSortElementsBy2Integers", "Key", "Key2", false,
         {{1, 2, ""}, {0, 9, ""}, {1, 1, ""}, {-1, 5, ""}}, {"3", "1", "2", "0"}},
        {"TSortElementsByString", "Text", "", false, {{0, 0, "b"}, {0, 0, "A"}, {0, 0, "c"}}, {"1", "0", "2"}},
        {"TSortElementsByString", "Text", "", true, {{0, 0, "b"}, {0, 0, "A"}, {0, 0, "c"}}, {"2", "0", "1"}},
        {"TSortElementsByFloat", "Text", "", false,
         {{0, 0, "1,5"}, {0, 0, "-2"}, {0, 0, "1.25"}, {0, 0, "abc"}}, {"1", "3", "2", "0"}},
        // A missing property reads as 0 everywhere: the order stays.
        {"TSortElementsByInteger", "Nothing", "", false, {{3, 0, ""}, {1, 0, ""}, {2, 0, ""}}, {"0", "1", "2"}},
    };
    for (const SortCase& c : cases) {
        std::unique_ptr<TElement> toolElement(CreateRegisteredElement(QString::fromLatin1(c.className)));
        auto* tool = dynamic_cast<TSortElements*>(toolElement.get());
        ASSERT_NE(tool, nullptr) << c.className;
        tool->PropertyName = c.property;
        tool->PropertyName1 = c.property1;
        tool->Down = c.down;
        // Declared after toolElement, so it would be destroyed before the tool; the reset at the
        // end of the round makes the tool go first, while the children can still be counted.
        TOwnerEntity input;
        for (size_t i = 0; i < c.items.size(); ++i) {
            const auto& [k, k2, t] = c.items[i];
            // The name is the position in the case, which is what the expected lists refer to.
            input.AddElement(Item(QString::number(i), k, k2, t));
        }
        tool->SetInput(&input);
        tool->DoIt();
        EXPECT_EQ(Names(input), c.expected) << c.className << " down " << c.down;
        // The sort may move the children about but must leave them owned by the input.
        for (int i = 0; i < input.Count(); ++i) EXPECT_TRUE(input.Get(i)->IsMyOwner(&input));
        // Sorting again changes nothing and leaves the working list empty.
        tool->DoIt();
        EXPECT_EQ(Names(input), c.expected) << c.className;
        toolElement.reset();  // the tool's working list must not take the children with it
        EXPECT_EQ(input.Count(), int(c.items.size()));
    }
}

TEST(SortElements, BaseKeepsOrderAndDownReverses)
{
    TOwnerEntity input;
    for (const char* n : {"x", "a", "m"}) input.AddElement(Item(QString::fromLatin1(n)));
    TSortElements tool;
    tool.SetInput(&input);
    tool.DoIt();
    EXPECT_EQ(Names(input), (QStringList{"x", "a", "m"}));
    // The base comparison sets no order, and negating "equal" would change nothing. The result m,
    // a, x therefore shows that Down turns the finished order round.
    tool.Down = true;
    tool.DoIt();
    EXPECT_EQ(Names(input), (QStringList{"m", "a", "x"}));
}

TEST(SortElements, NothingHappensWithoutChildren)
{
    TSortElementsByInteger tool;
    tool.PropertyName = "Key";
    // Three inputs that give nothing to sort: an element that is no entity, an entity without
    // children, and none at all.
    TOwnerElement notEntity;
    tool.SetInput(&notEntity);
    tool.DoIt();
    TOwnerEntity empty;
    tool.SetInput(&empty);
    tool.DoIt();
    EXPECT_EQ(empty.Count(), 0);
    tool.SetInput(nullptr);
    tool.DoIt();
    EXPECT_TRUE(tool.NoElements());  // no working list was made
}

TEST(SortElements, HolesInTheChildListGoLast)
{
    TOwnerEntity input;
    TSortItem* b = Item("b", 1);
    input.AddElement(Item("a", 5));
    input.AddElement(b);
    input.AddElement(Item("c", 3));
    // Makes the hole. The place is emptied first, then b gives up its owner, and only then is it
    // deleted, so the input keeps no pointer to a freed element.
    input.Put(1, nullptr);
    b->RemoveOwner(&input);
    delete b;
    TSortElementsByInteger tool;
    tool.PropertyName = "Key";
    tool.SetInput(&input);
    tool.DoIt();
    // Keys 5 and 3 change places, and the hole moves from the middle to the end instead of being
    // dropped.
    EXPECT_EQ(Names(input), (QStringList{"c", "a", "<none>"}));
}

TEST(SortElements, PositionalArgumentsNameTheirProperties)
{
    TSortElementsByInteger one;
    // The number of Down comes from DownPropertyNumber: 1 by default, 2 for the sort by two
    // integers, which needs number 1 for PropertyName1. A number past Down names no property.
    EXPECT_EQ(one.NumberToPropertyName(0), "PropertyName");
    EXPECT_EQ(one.NumberToPropertyName(1), "Down");
    EXPECT_EQ(one.NumberToPropertyName(2), "");
    // Script arguments arrive as text, so this has to become the bool behind Down, in capitals as
    // well.
    one.SetPropertyNumber(1, "TRUE");
    EXPECT_TRUE(one.Down);

    TSortElementsBy2Integers two;
    EXPECT_EQ(two.NumberToPropertyName(0), "PropertyName");
    EXPECT_EQ(two.NumberToPropertyName(1), "PropertyName1");
    EXPECT_EQ(two.NumberToPropertyName(2), "Down");
    two.SetPropertyNumber(1, "Key2");
    EXPECT_EQ(two.PropertyName1, "Key2");
}

TEST(SortingRegistration, RegistersTheConcreteClassesOnly)
{
    RegisterCoreClasses();
    RegisterSortingClasses();
    // The second call is deliberate: registering again must do no harm.
    RegisterSortingClasses();
    for (const char* n : {"TSortedByPropertyEntity", "TSortedEntity", "TSortElementsByString",
                          "TSortElementsByInteger", "TSortElementsBy2Integers", "TSortElementsByFloat"})
        EXPECT_NE(GetKavraClass(QString::fromLatin1(n)), nullptr) << n;
    // The two base classes stay unknown to the registry, so they cannot be looked up by name.
    EXPECT_EQ(GetKavraClass("TCustomSortedEntity"), nullptr);
    EXPECT_EQ(GetKavraClass("TSortElements"), nullptr);
}

} // namespace
