// Models: inheritance trees and their command properties, the system
// register, element and tool models with their containers, and model links.
#include "core/tools/models.h"

#include "core/model/registry.h"
#include "core/values/values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Class lookup by name needs the root classes and the model classes in the
// registry; other test files may have registered some of them already.
void EnsureClassesRegistered()
{
    for (TElementClass cls : {&TElement::StaticClass(), &TNameElement::StaticClass(), &TOwnerElement::StaticClass(),
                              &TEntity::StaticClass(), &TNameEntity::StaticClass(), &TOwnerEntity::StaticClass(),
                              &TStringEntity::StaticClass()}) {
        // The registry outlives a single test, so each class is looked up by name first and
        // registered only when it is absent.
        if (!GetKavraClass(cls->name)) RegisterKavraClass(cls);
    }
    // Runs again before each test. Repeated calls add nothing, which
    // RegisteredOnceAndCreatableByName checks by comparing the registry count.
    RegisterModelClasses();
}

// The shared fixture. The suites below are aliases of it, so each group of tests runs under its
// own suite name with the same setup.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureClassesRegistered(); }
};

// Takes the reference number rather than a pointer, so a freed element can be asked about without
// touching its memory. The number has to be read before the element is freed.
bool Alive(quint32 handle) { return ElementFromHandle(handle) != nullptr; }

// The tree below a node as text, sub-nodes sorted by name so that the shape
// does not depend on the order in which siblings happened to be appended.
QString Shape(TInheritanceModel* node)
{
    QStringList subs;
    // GetItem answers null behind the last sub-node, and that ends the loop. A leaf therefore gets
    // its bare class name, without parentheses.
    for (int i = 0; TInheritanceModel* sub = node->GetItem(i); ++i) subs << Shape(sub);
    // Each entry is the text of a whole subtree that is already in sorted form, so equal trees
    // give equal texts. A TElement node holding TNameElement and TEntity reads
    // "TElement(TEntity,TNameElement)" either way round.
    subs.sort();
    QString text = node->GetElementClassName();
    if (!subs.isEmpty()) text += "(" + subs.join(",") + ")";
    return text;
}

// Like Shape, but leaves out the root itself, which usually has no class to name. An empty tree
// gives the empty string.
QString RootShape(TInheritanceModel* root)
{
    QStringList subs;
    for (int i = 0; TInheritanceModel* sub = root->GetItem(i); ++i) subs << Shape(sub);
    subs.sort();
    return subs.join(",");
}

// Counts by name alone, ignoring letter case and class, so a second container created beside a
// loaded one would be counted even if its name were spelled in other letters.
int CountNamed(TEntity* owner, const QString& name)
{
    int n = 0;
    for (int i = 0; i < owner->Count(); ++i)
        if (owner->Get(i)->GetName().compare(name, Qt::CaseInsensitive) == 0) ++n;
    return n;
}

// ---------------------------------------------------------------- inheritance trees

using ModelInheritanceTree = ModelTest;

TEST_F(ModelInheritanceTree, SameTreeWhateverTheOrderOfInsertion)
{
    QStringList classes = {"TElement", "TEntity", "TNameElement", "TOwnerEntity"};
    // std::next_permutation stops after the last permutation in sort order, so all orders are
    // visited only when the loop starts from the sorted one. Four distinct names give 4! = 24
    // rounds, checked after the loop.
    std::sort(classes.begin(), classes.end());
    int permutations = 0;
    do {
        SCOPED_TRACE(classes.join(" ").toStdString());
        TInheritanceModelEntity root;
        for (const QString& name : classes) {
            root.SetPropertyStringByName("NewClassName", name);
            EXPECT_EQ(root.Error(), 0);
            ASSERT_NE(root.ActualItem(), nullptr);
            EXPECT_EQ(root.ActualItem()->GetName(), name);
        }
        // With the order TOwnerEntity, TEntity, TElement, TNameElement, the first node starts at
        // the top, is pulled below TEntity, and both then move below TElement, where TNameElement
        // joins them. Inserting from general to specific moves nothing and must end in the same
        // tree.
        EXPECT_EQ(RootShape(&root), "TElement(TEntity(TOwnerEntity),TNameElement)");
        // Every node is listed exactly once, in one container.
        TInheritanceModel* elementNode = root.GetItem(0);
        ASSERT_NE(elementNode, nullptr);
        // A node that moved below a later one must also leave its former container. If it stayed
        // listed there, the root would count more than the single TElement node.
        EXPECT_EQ(root.Items()->Count(), 1);
        EXPECT_EQ(elementNode->Items()->Count(), 2);
        // An element can have several owners, so a move that added the node to the new container
        // without removing it from the old one would show up here as a second owner.
        EXPECT_EQ(elementNode->GetOwnersCount(), 1);
        ++permutations;
    } while (std::next_permutation(classes.begin(), classes.end()));
    EXPECT_EQ(permutations, 24);
}

TEST_F(ModelInheritanceTree, UnrelatedClassesStaySiblings)
{
    // Neither class derives from the other and there is no TElement node to gather them, so both
    // stay directly below the root.
    TInheritanceModelEntity root;
    root.SetPropertyStringByName("NewClassName", "TNameElement");
    root.SetPropertyStringByName("NewClassName", "TEntity");
    EXPECT_EQ(RootShape(&root), "TEntity,TNameElement");
}

TEST_F(ModelInheritanceTree, GetItemForClassAnswersTheMostSpecificAncestorNode)
{
    TInheritanceModelEntity root;
    for (const char* name : {"TOwnerEntity", "TNameElement", "TElement", "TEntity"})
        root.SetPropertyStringByName("NewClassName", name);

    struct Case {
        TElementClass asked;
        const char* expected;  // null: no node
    };
    // The three asked classes that have a node of their own get that node. The other five get the
    // nearest ancestor that has one: TStringEntity has no node, so TOwnerEntity serves it,
    // although TEntity and TElement would also accept it.
    const Case cases[] = {
        {&TNameEntity::StaticClass(), "TEntity"},
        {&TElement::StaticClass(), "TElement"},
        {&TEntity::StaticClass(), "TEntity"},
        {&TOwnerEntity::StaticClass(), "TOwnerEntity"},
        {&TStringEntity::StaticClass(), "TOwnerEntity"},
        {&TOwnerElement::StaticClass(), "TNameElement"},
        {&TModelItems::StaticClass(), "TEntity"},  // an envelope entity
        {&TToolModel::StaticClass(), "TOwnerEntity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked->name.toStdString());
        TInheritanceModel* node = root.GetItemForClass(c.asked);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetElementClassName(), c.expected);
        // The name is written in lower case on purpose, since the lookup by name ignores letter
        // case.
        TInheritanceModel* byName = root.GetItemForClassName(c.asked->name.toLower());
        // The search by name goes through the class registry, so the two answers can be compared
        // only for a class that is registered.
        if (GetKavraClass(c.asked->name)) {
            EXPECT_EQ(byName, node);
        }
    }
    // An unregistered name finds nothing, even though this tree has a TElement node at its top
    // that serves very general classes.
    EXPECT_EQ(root.GetItemForClassName("TNothingSuch"), nullptr);

    // A root without a class never offers itself as the answer, so an empty tree serves no class.
    // RootWithAClassIsNeverFreedAsCurrentNode shows the contrast, where the root has a class and
    // is found itself.
    TInheritanceModelEntity empty;
    EXPECT_EQ(empty.GetItemForClass(&TElement::StaticClass()), nullptr);
    EXPECT_TRUE(empty.NoItems());
}

TEST_F(ModelInheritanceTree, NodeWithoutClassAcceptsEveryClass)
{
    TInheritanceModel node;
    EXPECT_TRUE(node.ItsMyClass(&TElement::StaticClass()));
    node.SetElementClass(&TEntity::StaticClass());
    EXPECT_EQ(node.GetName(), "TEntity");
    EXPECT_TRUE(node.ItsMyClass(&TOwnerEntity::StaticClass()));
    EXPECT_FALSE(node.ItsMyClass(&TElement::StaticClass()));
    // Once the node has a class, no class at all is refused, just as an unrelated or more general
    // class is.
    EXPECT_FALSE(node.ItsMyClass(nullptr));

    // The failed lookup clears the class that was set before instead of keeping TEntity, and the
    // class name then reads as the empty string.
    node.SetPropertyStringByName("ElementClassName", "TNothingSuch");
    EXPECT_EQ(node.ElementClass(), nullptr);
    EXPECT_EQ(node.GetPropertyStringByName("ElementClassName"), "");
    node.SetPropertyStringByName("ElementClassName", "tOwnerEntity");
    EXPECT_EQ(node.ElementClass(), &TOwnerEntity::StaticClass());
}

TEST_F(ModelInheritanceTree, ItemsContainerIsCreatedOnFirstAccessAndNamedItems)
{
    TInheritanceModel node;
    EXPECT_TRUE(node.NoItems());
    EXPECT_EQ(node.GetPropertyStringByName("NoItems"), "True");
    EXPECT_EQ(node.Count(), 0);  // asking NoItems creates nothing

    TModelItems* items = node.Items();
    EXPECT_EQ(node.Count(), 1);
    EXPECT_EQ(node.Items(), items);
    EXPECT_EQ(items->GetName(), "ITEMS");
    // GetName is overridden to give a fixed text, so renaming the container does not change the
    // name it shows.
    items->SetName("other");
    EXPECT_EQ(items->GetName(), "ITEMS");
    EXPECT_EQ(ElementFromHandleText(node.GetPropertyStringByName("Items")), items);
    // A position outside the container, including a negative one, gives null rather than an error.
    // Loops that walk sub-nodes, such as the one in Shape, rely on this to end.
    EXPECT_EQ(node.GetItem(0), nullptr);
    EXPECT_EQ(node.GetItem(-1), nullptr);
}

TEST_F(ModelInheritanceTree, NextItemIgnoresNoneSelfAndNonNodes)
{
    TInheritanceModel node;
    node.SetElementClass(&TElement::StaticClass());
    node.SetNextItem(nullptr);
    // A node placed below itself would form a cycle, and walking down the tree would never end.
    node.SetNextItem(&node);
    EXPECT_TRUE(node.NoItems());

    auto* plain = new TOwnerEntity();
    TOwnerEntity keeper;
    // The keeper owns the plain entity, so it still has an owner after the node has refused it.
    // The command property receives elements as text holding their reference number.
    keeper.AddElement(plain);
    node.SetPropertyStringByName("NextItem", ElementHandleText(plain));
    EXPECT_TRUE(node.NoItems());

    // No keeper is needed here, because the node accepts this element and lists it in its own
    // container.
    auto* sub = new TInheritanceModel();
    sub->SetElementClass(&TEntity::StaticClass());
    node.SetPropertyStringByName("NextItem", ElementHandleText(sub));
    EXPECT_EQ(node.GetItem(0), sub);
}

// ---------------------------------------------------------------- command properties

using ModelInheritanceCommands = ModelTest;

TEST_F(ModelInheritanceCommands, ErrorCodesOfTheCommands)
{
    TInheritanceModelEntity root;
    root.SetPropertyStringByName("NewClassName", "TEntity");

    struct Case {
        const char* property;
        const char* value;
        int error;
        const char* current;  // class of the current node, null: none
    };
    // TOwnerEntity is served by the TEntity node because it derives from TEntity, while TElement
    // is an ancestor of TEntity and finds no node. The empty name differs by command: finding
    // treats it as unregistered and gives 2, whereas creating only clears the current node and
    // gives 0.
    const Case cases[] = {
        {"FindClassName", "TOwnerEntity", 0, "TEntity"},
        {"FindClassName", "TNothingSuch", 2, nullptr},
        {"FindClassName", "TEntity", 0, "TEntity"},
        {"FindClassName", "TElement", 1, nullptr},  // registered, but no node serves it
        {"FindClassName", "", 2, nullptr},
        {"NewClassName", "TNothingSuch", 2, nullptr},
        {"NewClassName", "", 0, nullptr},
        {"NewClassName", "TNameEntity", 0, "TNameEntity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + c.value);
        // Every case starts with TEntity as the current node, so a missing current node afterwards
        // is the effect of the command under test and not left over from the previous case.
        root.SetFindClassName("TEntity");
        // 99 is none of the error codes, so a 0 read afterwards must have been written by the
        // command itself.
        root.SetError(99);
        root.SetPropertyStringByName(c.property, c.value);
        // Error has to be read before ActualClassName. Without a current node, reading
        // ActualClassName gives "NIL" and sets Error to 3, which would overwrite the code of the
        // command.
        EXPECT_EQ(root.GetPropertyIntByName("Error"), c.error);
        EXPECT_EQ(root.GetPropertyBooleanByName("IsError"), c.error > 0);
        if (c.current) {
            ASSERT_NE(root.ActualItem(), nullptr);
            EXPECT_EQ(root.ActualItem()->GetElementClassName(), c.current);
            EXPECT_EQ(root.GetPropertyStringByName("ActualClassName"), c.current);
            EXPECT_EQ(root.Error(), c.error);  // reading a current node changes nothing
        } else {
            EXPECT_EQ(root.ActualItem(), nullptr);
            EXPECT_EQ(root.GetPropertyStringByName("ActualClassName"), "NIL");
            EXPECT_EQ(root.Error(), 3);
        }
    }
    // The unregistered names created nothing.
    EXPECT_EQ(RootShape(&root), "TEntity(TNameEntity)");
}

TEST_F(ModelInheritanceCommands, DeleteActualItemFreesTheNodeWithItsSubNodes)
{
    TInheritanceModelEntity root;
    for (const char* name : {"TElement", "TEntity", "TOwnerEntity", "TNameElement"})
        root.SetPropertyStringByName("NewClassName", name);
    // TNameEntity has no node of its own, so the search settles on the TEntity node, and that is
    // the node deleted below.
    root.SetPropertyStringByName("FindClassName", "TNameEntity");
    TInheritanceModel* entityNode = root.ActualItem();
    ASSERT_NE(entityNode, nullptr);
    // Both reference numbers are taken while the nodes still exist, since the pointers must not be
    // used after the deletion.
    const quint32 entityHandle = ElementHandle(entityNode);
    const quint32 ownerHandle = ElementHandle(entityNode->GetItem(0));

    root.SetPropertyBooleanByName("DeleteActualItem", true);
    EXPECT_FALSE(Alive(entityHandle));
    EXPECT_FALSE(Alive(ownerHandle));
    EXPECT_EQ(root.ActualItem(), nullptr);
    EXPECT_EQ(root.Error(), 3);
    // The TOwnerEntity node went with its parent instead of moving up to TElement. The sibling
    // TNameElement is untouched.
    EXPECT_EQ(RootShape(&root), "TElement(TNameElement)");

    // Without a current node the command does nothing.
    root.SetError(0);
    root.SetPropertyBooleanByName("DeleteActualItem", true);
    EXPECT_EQ(root.Error(), 0);
    EXPECT_EQ(RootShape(&root), "TElement(TNameElement)");
}

TEST_F(ModelInheritanceCommands, WritingActualClassNameReplacesTheCurrentNode)
{
    TInheritanceModelEntity root;
    for (const char* name : {"TElement", "TEntity"}) root.SetPropertyStringByName("NewClassName", name);
    root.SetPropertyStringByName("FindClassName", "TEntity");
    const quint32 old = ElementHandle(root.ActualItem());

    // The new node does not take the position of the old one. TEntity is freed, and TNameElement
    // is inserted where its own class belongs, here also below TElement.
    root.SetPropertyStringByName("ActualClassName", "TNameElement");
    EXPECT_FALSE(Alive(old));
    EXPECT_EQ(root.Error(), 0);
    EXPECT_EQ(root.GetPropertyStringByName("ActualClassName"), "TNameElement");
    EXPECT_EQ(RootShape(&root), "TElement(TNameElement)");

    // Without a current node, writing only creates.
    root.SetPropertyStringByName("NewClassName", "");
    // Writing the empty class name cleared the current node without touching the tree.
    // TNameElement therefore survives this write, and TEntity is added beside it.
    root.SetPropertyStringByName("ActualClassName", "TEntity");
    EXPECT_EQ(RootShape(&root), "TElement(TEntity,TNameElement)");
}

TEST_F(ModelInheritanceCommands, CurrentNodeFreedElsewhereIsNoLongerCurrent)
{
    TInheritanceModelEntity root;
    root.SetPropertyStringByName("NewClassName", "TEntity");
    ASSERT_NE(root.ActualItem(), nullptr);
    // Frees the node through its container, without any command of the root. The root has to
    // notice by itself that its current node is gone.
    root.Items()->FreeElement(root.ActualItem());
    EXPECT_EQ(root.ActualItem(), nullptr);
    EXPECT_EQ(root.GetPropertyStringByName("ActualClassName"), "NIL");
    root.SetPropertyBooleanByName("DeleteActualItem", true);  // nothing to free, no crash
}

TEST_F(ModelInheritanceCommands, RootWithAClassIsNeverFreedAsCurrentNode)
{
    TInheritanceModelEntity root;
    root.SetElementClass(&TElement::StaticClass());
    root.SetPropertyStringByName("FindClassName", "TEntity");  // the root itself serves it
    ASSERT_EQ(root.ActualItem(), &root);
    // The root is a local variable here, so freeing it as the current node would delete an object
    // that was not allocated with new. Only the reference to the current node is dropped.
    root.SetPropertyBooleanByName("DeleteActualItem", true);
    EXPECT_EQ(root.ActualItem(), nullptr);
    EXPECT_EQ(root.GetName(), "TElement");  // still alive
}

TEST_F(ModelInheritanceCommands, ItemClassNameDecidesTheClassOfNewNodes)
{
    TInheritanceModelEntity root;
    EXPECT_EQ(root.GetPropertyStringByName("ItemClassName"), "TInheritanceModel");

    // No item class has been set yet, so the default comes from the GetItemClass override of the
    // derived class and not from the base class.
    TRegisterClassModels models;
    EXPECT_EQ(models.GetPropertyStringByName("ItemClassName"), "TRegisterClassModel");
    models.SetPropertyStringByName("NewClassName", "TEntity");
    ASSERT_NE(models.ActualClassModel(), nullptr);
    EXPECT_EQ(ElementFromHandleText(models.GetPropertyStringByName("ActualClassModel")), models.ActualClassModel());

    struct Case {
        const char* written;
        const char* read;
    };
    // A refused name falls back to TInheritanceModel, neither to the default of this root,
    // TRegisterClassModel, nor to the value set before. The last row leaves TInheritanceModel in
    // force, which the check after the loop depends on.
    const Case cases[] = {
        {"TEntity", "TInheritanceModel"},  // not a node class
        {"TNothingSuch", "TInheritanceModel"},
        {"tregisterclassmodel", "TRegisterClassModel"},
        {"TInheritanceModelEntity", "TInheritanceModelEntity"},
        {"TInheritanceModel", "TInheritanceModel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        models.SetPropertyStringByName("ItemClassName", c.written);
        EXPECT_EQ(models.GetPropertyStringByName("ItemClassName"), c.read);
    }
    models.SetPropertyStringByName("NewClassName", "TNameElement");
    ASSERT_NE(models.ActualItem(), nullptr);
    EXPECT_EQ(models.ActualItem()->ClassName(), "TInheritanceModel");
    // ActualClassModel answers only a node of the type TRegisterClassModel. The current node
    // exists but is a plain TInheritanceModel, so the typed access gives null while ActualItem
    // does not.
    EXPECT_EQ(models.ActualClassModel(), nullptr);
}

// ---------------------------------------------------------------- containers

using ModelContainers = ModelTest;

TEST_F(ModelContainers, CreatedOnFirstAccessAndFoundAgainByName)
{
    struct Case {
        const char* name;
        TElementClass ownerClass;
        TElementClass childClass;
        // Casts the owner down to the class of its row without a check, which holds because the
        // owner is always created from ownerClass of the same row. A new row must keep the two in
        // step.
        std::function<TElement*(TElement*)> access;
    };
    const Case cases[] = {
        {"IMAGES", &TSystemRegister::StaticClass(), &TStringListElement::StaticClass(),
         [](TElement* o) { return static_cast<TSystemRegister*>(o)->Images(); }},
        {"CURSORS", &TSystemRegister::StaticClass(), &TStringListElement::StaticClass(),
         [](TElement* o) { return static_cast<TSystemRegister*>(o)->Cursors(); }},
        {"CLASS MODELS", &TSystemRegister::StaticClass(), &TRegisterClassModels::StaticClass(),
         [](TElement* o) { return static_cast<TSystemRegister*>(o)->ClassModels(); }},
        {"PROPERTY MODELS", &TRegisterClassModel::StaticClass(), &TOwnerEntity::StaticClass(),
         [](TElement* o) { return static_cast<TRegisterClassModel*>(o)->PropertyModels(); }},
        {"SHELL", &TRegisterClassModel::StaticClass(), &TOwnerEntity::StaticClass(),
         [](TElement* o) { return static_cast<TRegisterClassModel*>(o)->Shell(); }},
        {"LINKS", &TPropertyModel::StaticClass(), &TOwnerEntity::StaticClass(),
         [](TElement* o) { return static_cast<TPropertyModel*>(o)->Links(); }},
        {"PROPERTIES", &TElementModel::StaticClass(), &TModelProperties::StaticClass(),
         [](TElement* o) { return static_cast<TElementModel*>(o)->ModelProperties(); }},
        {"ELEMENTS", &TElementModel::StaticClass(), &TOwnerEntity::StaticClass(),
         [](TElement* o) { return static_cast<TElementModel*>(o)->ModelElements(); }},
        {"IMAGES", &TElementModel::StaticClass(), &TStringListElement::StaticClass(),
         [](TElement* o) { return static_cast<TElementModel*>(o)->Images(); }},
        {"TOOLS", &TToolModel::StaticClass(), &TOwnerEntity::StaticClass(),
         [](TElement* o) { return static_cast<TToolModel*>(o)->ModelTools(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownerClass->name.toStdString() + " " + c.name);
        std::unique_ptr<TEntity> owner(static_cast<TEntity*>(c.ownerClass->create()));
        TElement* first = c.access(owner.get());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetName(), c.name);
        EXPECT_TRUE(first->InheritsFrom(c.childClass));
        // The first access appends the new container as the last child, so its index is one less
        // than the count.
        EXPECT_EQ(owner->IndexOf(first), owner->Count() - 1);
        const int count = owner->Count();
        // The second access must give the same object and leave the number of children alone,
        // otherwise each access would add another container.
        EXPECT_EQ(c.access(owner.get()), first);
        EXPECT_EQ(owner->Count(), count);

        // A container read back from a model file is a child of that name
        // (letter case aside); it is found, not created a second time.
        std::unique_ptr<TEntity> loaded(static_cast<TEntity*>(c.ownerClass->create()));
        auto* child = static_cast<TNameEntity*>(c.childClass->create());
        child->SetName(QString::fromLatin1(c.name).toLower());
        // The child has to be in place before the first access, because an access that finds
        // nothing creates a container at once.
        loaded->AddElement(child);
        EXPECT_EQ(c.access(loaded.get()), child);
        EXPECT_EQ(CountNamed(loaded.get(), c.name), 1);
    }
}

TEST_F(ModelContainers, ChildOfTheRightNameButAnotherClassIsNotTheContainer)
{
    TElementModel model;
    auto* stranger = new TStringEntity();
    stranger->SetName("PROPERTIES");
    model.AddElement(stranger);
    // The search compares the class as well as the name, so a string entity called "PROPERTIES"
    // does not count as the container.
    EXPECT_TRUE(model.NoModelProperties());
    TModelProperties* properties = model.ModelProperties();
    EXPECT_NE(static_cast<TElement*>(properties), stranger);
    // Two children now bear the same name, and the search must pass over the stranger, which comes
    // first, to reach the real container.
    EXPECT_EQ(model.ModelProperties(), properties);
}

TEST_F(ModelContainers, PublishedContainersAreReachableAsText)
{
    TSystemRegister reg;
    TRegisterClassModels* models = reg.ClassModels();
    EXPECT_EQ(ElementFromHandleText(reg.GetPropertyStringByName("ClassModels")), models);
    EXPECT_EQ(ElementFromHandleText(reg.GetPropertyStringByName("images")), reg.Images());
    // Only the two containers asked for above exist. "CURSORS" was never accessed and so is not
    // among the children.
    EXPECT_EQ(reg.Count(), 2);

    // The register's class models are a working inheritance tree.
    models->SetPropertyStringByName("NewClassName", "TEntity");
    TRegisterClassModel* entityModel = models->ActualClassModel();
    ASSERT_NE(entityModel, nullptr);
    entityModel->SetPropertyStringByName("Alias", "Entita");
    entityModel->SetPropertyIntByName("ImageSelectedIndex", 4);
    // There is no model for TOwnerEntity, so the one for TEntity serves it, with the alias and
    // image index that were just written.
    models->SetPropertyStringByName("FindClassName", "TOwnerEntity");
    EXPECT_EQ(models->ActualClassModel(), entityModel);
    EXPECT_EQ(models->ActualClassModel()->Alias, "Entita");
    EXPECT_EQ(models->ActualClassModel()->ImageSelectedIndex, 4);
}

// ---------------------------------------------------------------- element models

using ModelElementModel = ModelTest;

TEST_F(ModelElementModel, ModelPropertiesCreateOnReadAndWrite)
{
    TElementModel model;
    TModelProperties* props = model.ModelProperties();

    // Merely reading an unknown name appends a property model for it. The text returned is the
    // reference number of that model, not its Value.
    const QString text = props->GetPropertyStringByName("Caption");
    ASSERT_EQ(props->Count(), 1);
    auto* caption = dynamic_cast<TPropertyModel*>(props->Get(0));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetName(), "Caption");
    EXPECT_EQ(ElementFromHandleText(text), caption);
    EXPECT_EQ(props->GetPropertyStringByName("CAPTION"), text);  // found again, any case
    // The answer is a number, so it can be read as an integer as well. The reference number is
    // unsigned and is cast to compare it with the signed result.
    EXPECT_EQ(props->GetPropertyIntByName("caption"), qint32(ElementHandle(caption)));
    EXPECT_EQ(props->Count(), 1);

    // The write finds the existing model in spite of the lower-case name. It changes only Value,
    // and no second model is appended.
    props->SetPropertyStringByName("caption", "Lesy");
    EXPECT_EQ(caption->Value, "Lesy");
    props->SetPropertyStringByName("Width", "12");
    ASSERT_EQ(props->Count(), 2);
    EXPECT_EQ(model.LastPropertyModel()->GetName(), "Width");
    EXPECT_EQ(model.LastPropertyModel()->Value, "12");

    // Its own published properties are out of reach by name: "Count" is a
    // property model like any other.
    props->GetPropertyStringByName("Count");
    // The three models are Caption, Width and now Count. The container's real number of children
    // is available only through the Count() method.
    EXPECT_EQ(props->Count(), 3);

    // The empty name names no property model.
    EXPECT_EQ(props->GetPropertyStringByName(""), "");
    // A write under the empty name is dropped silently, so the count stays at three.
    props->SetPropertyStringByName("", "x");
    EXPECT_EQ(props->Count(), 3);
}

TEST_F(ModelElementModel, CommandPropertiesAppend)
{
    TElementModel model;
    EXPECT_TRUE(model.NoModelProperties());
    EXPECT_TRUE(model.NoModelElements());
    EXPECT_TRUE(model.NoImages());
    EXPECT_EQ(model.LastPropertyModel(), nullptr);
    // An element property that has no element to answer reads as the text "0".
    EXPECT_EQ(model.GetPropertyStringByName("LastPropertyModel"), "0");
    EXPECT_EQ(model.Count(), 0);  // none of these created a container

    model.SetPropertyStringByName("NewPropertyName", "Input");
    model.SetPropertyStringByName("NewPropertyName", "Input");  // appended, not looked up
    model.SetPropertyStringByName("NewElementName", "Child");
    model.SetPropertyStringByName("NewImage", "strom.bmp");
    model.SetPropertyStringByName("NewImage", "les.bmp");

    // Both models are called "Input". NewPropertyName does not look for an existing name, unlike
    // reading or writing a name on "PROPERTIES" itself.
    EXPECT_EQ(model.ModelProperties()->Count(), 2);
    // Two published names lead to the same container, so both read as the same reference number.
    EXPECT_EQ(model.GetPropertyStringByName("Properties"), model.GetPropertyStringByName("ModelProperties"));
    EXPECT_EQ(ElementFromHandleText(model.GetPropertyStringByName("LastPropertyModel")),
              model.ModelProperties()->Get(1));
    ASSERT_EQ(model.ModelElements()->Count(), 1);
    auto* child = dynamic_cast<TElementModel*>(model.ModelElements()->Get(0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetName(), "Child");
    EXPECT_EQ(model.Images()->CreateStringList(), QStringList({"strom.bmp", "les.bmp"}));
    EXPECT_FALSE(model.GetPropertyBooleanByName("NoModelProperties"));
    EXPECT_FALSE(model.GetPropertyBooleanByName("NoModelElements"));
    EXPECT_FALSE(model.GetPropertyBooleanByName("NoImages"));
}

TEST_F(ModelElementModel, InstanceIsTheOwnerOfTheSameNameAndClass)
{
    TOwnerEntity world;
    auto* element = new TStringEntity();
    element->SetName("Porost");
    world.AddElement(element);
    auto* decoy = new TOwnerEntity();
    decoy->SetName("Porost");
    world.AddElement(decoy);

    auto* model = new TElementModel();
    // The name differs from that of its owners only in letter case, which the comparison ignores.
    model->SetName("POROST");
    decoy->AddElement(model);  // the first owner has the right name but not the class
    element->AddElement(model);
    // The new model is a child of "PROPERTIES", which is a child of the element model. Its
    // GetInstance has to climb over the container to reach the model that knows the instance.
    TPropertyModel* valueModel = model->NewPropertyName("Value");

    struct Case {
        const char* className;
        TElement* expected;
    };
    // Both owners carry the right name, so the class name alone decides between them. TEntity is
    // an ancestor of both classes and still matches neither.
    const Case cases[] = {
        {"TStringEntity", element},
        {"tstringentity", element},  // class names ignore ASCII case
        {"TOwnerEntity", decoy},
        {"TEntity", nullptr},        // the class itself, not an ancestor
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        model->ElementClassName = c.className;
        EXPECT_EQ(model->GetInstance(), c.expected);
        EXPECT_EQ(valueModel->GetInstance(), c.expected);  // through "PROPERTIES"
    }

    // Restores a class name that matches, so that the changed name is the only reason left for
    // finding no instance.
    model->ElementClassName = "TStringEntity";
    model->SetName("Jiný");
    EXPECT_EQ(model->GetInstance(), nullptr);

    TElementModel orphan;
    // The class name fits the model itself, but only owners are considered, and this model has
    // none.
    orphan.ElementClassName = "TElementModel";
    EXPECT_EQ(orphan.GetInstance(), nullptr);
    TPropertyModel loose;
    EXPECT_EQ(loose.GetInstance(), nullptr);
}

// ---------------------------------------------------------------- links

// Two described elements A and B, each with its element model as a child.
class ModelLinks : public ModelTest {
protected:
    void SetUp() override
    {
        // This override replaces the base setup, so the base version has to be called for the
        // classes to be registered.
        ModelTest::SetUp();
        a = Described("A", &modelA);
        b = Described("B", &modelB);
        // The two elements start with different values, so a test can tell which way a value went,
        // and "old" still in B means that nothing was copied.
        a->SetValue("abc");
        b->SetValue("old");
    }
    // Builds an element and a model that agree in name and class, and makes the model a child of
    // the element. These three things together let GetInstance of the model answer the element.
    TStringEntity* Described(const char* name, TElementModel** model)
    {
        auto* e = new TStringEntity();
        e->SetName(name);
        world.AddElement(e);
        *model = new TElementModel();
        (*model)->SetName(name);
        (*model)->ElementClassName = "TStringEntity";
        e->AddElement(*model);
        return e;
    }

    TOwnerEntity world;
    TStringEntity* a = nullptr;
    TStringEntity* b = nullptr;
    TElementModel* modelA = nullptr;
    TElementModel* modelB = nullptr;
};

TEST_F(ModelLinks, PropertyToPropertyCopiesTheValueBothWays)
{
    TPropertyModel* valueA = modelA->NewPropertyName("Value");
    TPropertyModel* valueB = modelB->NewPropertyName("Value");

    // A source link in B's property model pulls A's value.
    valueB->SetPropertyStringByName("NewSourceLink", ElementHandleText(valueA));
    ASSERT_EQ(valueB->Links()->Count(), 1);
    auto* link = dynamic_cast<TSourceModelLink*>(valueB->Links()->Get(0));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Source(), valueA);
    EXPECT_EQ(link->Destination(), valueB);
    EXPECT_EQ(ElementFromHandleText(link->GetPropertyStringByName("Source")), valueA);
    // The value is not taken from the Value field of either property model. It is read from the
    // property "Value" of the instance A and written to the same property of the instance B.
    valueB->ApplyLinks();
    EXPECT_EQ(b->Value(), "abc");

    // A destination link in A's property model pushes it. (Links both ways
    // between two property models would hold each other for ever.)
    valueB->Links()->FreeAll();
    // The pulling link was freed just above, so only the new link can carry a value. "xyz" differs
    // from the "abc" already copied, which proves that the second copy took place.
    a->SetValue("xyz");
    valueA->SetNewDestinationLink(valueB);
    auto* push = dynamic_cast<TDestinationModelLink*>(valueA->Links()->Get(0));
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->Source(), valueA);
    EXPECT_EQ(push->Destination(), valueB);
    ApplyLinks(valueA->Links());
    EXPECT_EQ(b->Value(), "xyz");
}

TEST_F(ModelLinks, PropertyToElementAddsTheInstanceOnce)
{
    TPropertyModel* valueA = modelA->NewPropertyName("Value");
    valueA->SetNewDestinationLink(modelB);
    // B already holds its own model as a child, so the count is not zero here. A is expected at
    // exactly this index, which means it was appended at the end.
    const int before = b->Count();
    valueA->ApplyLinks();
    // Applying the link a second time finds A already among the children of B and must not list it
    // again.
    valueA->ApplyLinks();
    EXPECT_EQ(b->Count(), before + 1);
    EXPECT_EQ(b->IndexOf(a), before);
    EXPECT_TRUE(a->IsMyOwner(b));
}

TEST_F(ModelLinks, ElementToPropertyWritesTheReferenceNumber)
{
    TPropertyModel* valueB = modelB->NewPropertyName("Value");
    // The reverse of the previous case: the source is an element model and the destination a
    // property model, so the property receives the reference number of A as text.
    valueB->SetNewSourceLink(modelA);
    valueB->ApplyLinks();
    EXPECT_EQ(ElementFromHandleText(b->Value()), a);
}

TEST_F(ModelLinks, ToolModelLinksOfItsOwnAreElementEnds)
{
    // A tool model is an element model: its own links apply as element ends.
    auto* tool = new TStringEntity();
    tool->SetName("Nástroj");
    world.AddElement(tool);
    auto* toolModel = new TToolModel();
    toolModel->SetName("nástroj");
    toolModel->ElementClassName = "TStringEntity";
    tool->AddElement(toolModel);
    // The link lies in the tool model itself and not in one of its property models. The
    // destination is therefore the described element, and A is added as a child instead of a
    // number being written.
    toolModel->SetNewSourceLink(modelA);
    toolModel->ApplyLinks();
    EXPECT_GE(tool->IndexOf(a), 0);
}

TEST_F(ModelLinks, MissingEndsOrInstancesDoNothing)
{
    TPropertyModel* valueA = modelA->NewPropertyName("Value");
    TPropertyModel* valueB = modelB->NewPropertyName("Value");

    // The source is not a model at all.
    valueB->SetNewSourceLink(new TStringEntity());
    // A model of another kind is neither kind of end.
    valueB->SetNewSourceLink(new TRegisterPropertyModel());
    // A link without a linked element.
    valueB->Links()->AddElement(new TSourceModelLink());
    // A link outside any property model.
    auto* stray = new TDestinationModelLink();
    world.AddElement(stray);
    // The stray link has a linked element, but its owner is not a property model, so it has no
    // source end.
    stray->LinkTo(valueB);
    stray->Link();
    // "LINKS" now holds three links, none with a usable source: a plain entity, a model of another
    // kind and nothing at all. Each is passed over and the value of B stays.
    valueB->ApplyLinks();
    EXPECT_EQ(b->Value(), "old");

    // The source model describes nothing any more.
    valueB->Links()->FreeAll();
    valueB->SetNewSourceLink(valueA);
    // After the renaming, the model no longer has the name of its owner A, so GetInstance finds
    // nothing although the link itself is complete.
    modelA->SetName("Renamed");
    valueB->ApplyLinks();
    EXPECT_EQ(b->Value(), "old");

    // No element, no link.
    valueB->SetNewSourceLink(nullptr);
    // The one link is the earlier link to valueA. Passing null neither appends an empty link nor
    // removes the existing one.
    EXPECT_EQ(valueB->Links()->Count(), 1);
}

TEST_F(ModelLinks, ElementIsNeverAddedToItself)
{
    // A second model of A as the destination: both ends describe A.
    auto* secondModelA = new TElementModel();
    secondModelA->SetName("A");
    secondModelA->ElementClassName = "TStringEntity";
    a->AddElement(secondModelA);
    TPropertyModel* valueA = modelA->NewPropertyName("Value");
    valueA->SetNewDestinationLink(secondModelA);
    // Counted after the second model was added to A, so any further child could only come from the
    // link.
    const int before = a->Count();
    valueA->ApplyLinks();
    EXPECT_EQ(a->Count(), before);
    // An element listed among its own children would be a cycle in the ownership tree.
    EXPECT_EQ(a->IndexOf(a), -1);
}

TEST_F(ModelLinks, LinkToReplacesTheLinkedElement)
{
    TModelLink link;
    auto* first = new TStringEntity();
    link.LinkTo(first);
    const quint32 firstHandle = ElementHandle(first);
    EXPECT_EQ(link.Count(), 1);

    // Linking the same element again keeps it alive and listed once.
    link.LinkTo(first);
    // Replacing frees the children that are not the new element, so an element linked again must
    // be recognised and kept. Freeing it first would leave the link with a dangling pointer.
    EXPECT_TRUE(Alive(firstHandle));
    EXPECT_EQ(link.Count(), 1);

    // A new element frees the one only the link held; a shared one is only let go.
    link.LinkTo(modelA);
    EXPECT_FALSE(Alive(firstHandle));
    link.LinkTo(modelB);
    EXPECT_EQ(link.Count(), 1);
    EXPECT_EQ(link.Get(0), modelB);
    EXPECT_FALSE(modelA->IsMyOwner(&link));
    // The model is still a child of A after the link has let it go, so it still finds the element
    // it describes.
    EXPECT_EQ(modelA->GetInstance(), a);

    // Linking to null empties the link, which a link without an element then applies as nothing.
    link.LinkTo(nullptr);
    EXPECT_EQ(link.Count(), 0);
}

TEST_F(ModelLinks, NoLinksDoesNotCreateTheContainer)
{
    TPropertyModel* valueA = modelA->NewPropertyName("Value");
    EXPECT_TRUE(valueA->NoLinks());
    EXPECT_EQ(valueA->Count(), 0);
    // Applying must look for the container without creating it, so a property model that has no
    // links gets no empty "LINKS" child.
    valueA->ApplyLinks();
    EXPECT_EQ(valueA->Count(), 0);
    valueA->SetNewSourceLink(modelB);
    EXPECT_FALSE(valueA->GetPropertyBooleanByName("NoLinks"));
}

// ---------------------------------------------------------------- tool models

using ModelToolModel = ModelTest;

TEST_F(ModelToolModel, SubToolModelsAndTheirLast)
{
    TToolModel model;
    EXPECT_TRUE(model.NoModelTools());
    // Asking for the last sub-tool model of an empty model gives null and, as the count below
    // shows, does not create "TOOLS".
    EXPECT_EQ(model.GetLastToolModel(), nullptr);
    EXPECT_EQ(model.Count(), 0);

    model.SetPropertyStringByName("NewToolName", "Krok1");
    model.SetPropertyStringByName("NewToolName", "Krok2");
    ASSERT_EQ(model.ModelTools()->Count(), 2);
    TToolModel* last = model.GetLastToolModel();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetName(), "Krok2");
    EXPECT_EQ(ElementFromHandleText(model.GetPropertyStringByName("LastTool")), last);
    EXPECT_FALSE(model.NoModelTools());

    model.SetPropertyBooleanByName("DynamicTool", true);
    model.SetPropertyStringByName("ShortCut", "Ctrl+K");
    EXPECT_TRUE(model.DynamicTool);
    EXPECT_EQ(model.GetPropertyStringByName("ShortCut"), "Ctrl+K");
}

// ---------------------------------------------------------------- classes

using ModelClasses = ModelTest;

TEST_F(ModelClasses, OwnPublishedPropertiesInDeclaredOrder)
{
    struct Case {
        TElementClass cls;
        QStringList own;
    };
    // The lists are compared in order, so moving a property within DescribeClass fails here too.
    // An empty list means that the class adds no published property to those of its parent.
    const Case cases[] = {
        {&TInheritanceModel::StaticClass(), {"Items", "NoItems", "NextItem", "ElementClassName"}},
        {&TModelItems::StaticClass(), {}},
        {&TInheritanceModelEntity::StaticClass(),
         {"ItemClassName", "ActualItem", "NewClassName", "FindClassName", "ActualClassName", "DeleteActualItem",
          "IsError", "Error"}},
        {&TSystemRegister::StaticClass(), {"Images", "Cursors", "ClassModels"}},
        {&TRegisterClassModels::StaticClass(), {"ActualClassModel"}},
        {&TRegisterClassModel::StaticClass(),
         {"Alias", "ImageIndex", "ImageSelectedIndex", "Editor", "Interpret", "SubClass", "PropertyModels", "Shell"}},
        {&TRegisterPropertyModel::StaticClass(), {"Alias", "ImageIndex", "Editor"}},
        {&TPropertyModel::StaticClass(),
         {"Alias", "Value", "LinkOnly", "Links", "NoLinks", "NewSourceLink", "NewDestinationLink"}},
        {&TElementModel::StaticClass(),
         {"ElementClassName", "AttachToPropertyName", "Comment", "ImageIndex", "ModelProperties", "Properties",
          "ModelElements", "Images", "NoModelProperties", "NoModelElements", "NoImages", "NewPropertyName",
          "NewElementName", "NewImage", "LastPropertyModel"}},
        {&TModelProperties::StaticClass(), {}},
        {&TModelLink::StaticClass(), {"Source", "Destination"}},
        {&TToolModel::StaticClass(), {"DynamicTool", "ShortCut", "ModelTools", "NoModelTools", "NewToolName", "LastTool"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls->name.toStdString());
        QStringList own;
        // The property list of a class starts with the inherited ones, so the count of the parent
        // is the index of the first own property. For TElementModel the walk starts behind the
        // properties of TPropertyModel and yields 15 names.
        for (int i = c.cls->parent->PropCount(); i < c.cls->PropCount(); ++i) own << c.cls->PropAt(i)->name;
        EXPECT_EQ(own, c.own);
    }

    // What a model file stores: the described data, never the containers
    // or the commands.
    const TClassInfo& em = TElementModel::StaticClass();
    // Alias, Value and LinkOnly are declared by TPropertyModel, so this also shows that the lookup
    // by name reaches inherited properties.
    for (const char* stored : {"Alias", "Value", "LinkOnly", "ElementClassName", "AttachToPropertyName", "Comment",
                               "ImageIndex"})
        EXPECT_NE(em.Prop(stored)->stored, TStoredRule::Never) << stored;
    for (const char* transient : {"Links", "ModelProperties", "Properties", "ModelElements", "Images",
                                  "LastPropertyModel"})
        EXPECT_EQ(em.Prop(transient)->stored, TStoredRule::Never) << transient;
    // The item class is a setting of the tree and may be stored, while Error only reports the
    // outcome of the last command.
    EXPECT_NE(TInheritanceModelEntity::StaticClass().Prop("ItemClassName")->stored, TStoredRule::Never);
    EXPECT_EQ(TInheritanceModelEntity::StaticClass().Prop("Error")->stored, TStoredRule::Never);
}

TEST_F(ModelClasses, RegisteredOnceAndCreatableByName)
{
    const int count = KavraClasses()->Count();
    // The fixture has already registered the model classes before this test, so this call is a
    // repetition and must leave the count as it was.
    RegisterModelClasses();
    EXPECT_EQ(KavraClasses()->Count(), count);
    for (const char* name : {"TInheritanceModel", "TModelItems", "TInheritanceModelEntity", "TSystemRegister",
                             "TRegisterClassModels", "TRegisterClassModel", "TRegisterPropertyModel", "TPropertyModel",
                             "TElementModel", "TModelProperties", "TModelLink", "TSourceModelLink",
                             "TDestinationModelLink", "TToolModel"}) {
        SCOPED_TRACE(name);
        TElementClass cls = GetKavraClass(name);
        ASSERT_NE(cls, nullptr);
        // The object made by create() belongs to the caller, so it is held in a smart pointer and
        // freed in each round.
        std::unique_ptr<TElement> e(cls->create());
        // The new object must report the very class asked for. A derived class registered with the
        // factory of its parent would fail here.
        EXPECT_EQ(e->ClassName(), name);
    }
}

} // namespace
