/*
 * Implements element classes that describe registered classes and objects, and that callers reach
 * through named properties. One group builds a tree of nodes, each standing for a class, with more
 * general classes above more derived ones; the entity that heads such a tree also keeps a current
 * node and an error code, which its command properties set. The other group describes an object by
 * its properties, child elements, images and tools, held in containers that are child elements
 * found by name and created when first asked for. Links sit below a property model and, when
 * applied, resolve both ends to live objects before copying a value or adding a child.
 */
#include "core/tools/models.h"

#include "core/model/registry.h"
#include "core/values/values.h"

namespace {

// These names are the keys by which containers are found among an entity's children. After a
// change here, a container that still carries the old name is no longer found, and the getter
// creates a second one beside it.
const QString kItems = QStringLiteral("ITEMS");
const QString kLinks = QStringLiteral("LINKS");
const QString kProperties = QStringLiteral("PROPERTIES");
const QString kElements = QStringLiteral("ELEMENTS");
const QString kImages = QStringLiteral("IMAGES");
const QString kTools = QStringLiteral("TOOLS");
const QString kPropertyModels = QStringLiteral("PROPERTY MODELS");
const QString kShell = QStringLiteral("SHELL");
const QString kClassModels = QStringLiteral("CLASS MODELS");
const QString kCursors = QStringLiteral("CURSORS");

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The first child of that name and class, or none. A child of the right name
// but another class is not the container (a model file may hold anything).
template <class T>
T* FindNamedChild(const TEntity* owner, const QString& name)
{
    // A null list counts as having no children. The owner itself is not checked, so callers must
    // pass a real one.
    const TSuperList* l = owner->List();
    if (!l) return nullptr;
    for (TElement* e : *l)
        if (auto* t = dynamic_cast<T*>(e); t && SameName(t->GetName(), name)) return t;
    return nullptr;
}

// The name is set on the new child so that the next call with the same name finds it instead of
// creating another.
template <class T>
T* FindOrCreateNamedChild(TEntity* owner, const QString& name)
{
    if (T* t = FindNamedChild<T>(owner, name)) return t;
    auto* t = new T();
    t->SetName(name);
    owner->AddElement(t);
    return t;
}

// A missing container and an empty one count the same, so callers can pass the result of a lookup
// that creates nothing.
bool Empty(const TEntity* e) { return !e || e->NoElements(); }

// Looks at the last child alone. If that child is of another class the result is null, even when
// an earlier child is a T.
template <class T>
T* LastChildOf(const TEntity* container)
{
    if (!container || !container->List()) return nullptr;
    const TSuperList& l = *container->List();
    return l.Count() > 0 ? dynamic_cast<T*>(l.Get(l.Count() - 1)) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- TInheritanceModel

KAVRA_IMPLEMENT(TInheritanceModel, "Models")

void TInheritanceModel::DescribeClass(TClassBuilder<TInheritanceModel>& b)
{
    // Reading Items creates the container if there is none, while NoItems only looks for it.
    b.readOnly("Items", [](TInheritanceModel* m) { return m->Items(); }).never();
    b.readOnly("NoItems", [](TInheritanceModel* m) { return m->NoItems(); }).never();
    // Declared as an element: a class cannot name itself as a property type
    // while its own description is being built.
    b.writeOnly("NextItem", [](TInheritanceModel* m, TElement* e) {
         // An element that is not a node becomes null in the cast, and SetNextItem ignores null.
         m->SetNextItem(dynamic_cast<TInheritanceModel*>(e));
     }).never();
    b.prop("ElementClassName", &TInheritanceModel::GetElementClassName,
           [](TInheritanceModel* m, const QString& s) { m->SetElementClassName(s); });
}

TModelItems* TInheritanceModel::FindItems() const { return FindChild<TModelItems>(); }

TModelItems* TInheritanceModel::Items()
{
    if (TModelItems* items = FindItems()) return items;
    auto* items = new TModelItems();
    AddElement(items);
    return items;
}

bool TInheritanceModel::NoItems() const { return Empty(FindItems()); }

// Adds the node directly below this one without comparing classes. Use SetNextItem to have the
// node placed by its class.
void TInheritanceModel::AddItem(TInheritanceModel* node)
{
    if (node) Items()->AddElement(node);
}

// An index out of range, a missing container and a child that is not a node all give null.
TInheritanceModel* TInheritanceModel::GetItem(int index)
{
    TModelItems* items = FindItems();
    if (!items || index < 0 || index >= items->Count()) return nullptr;
    return dynamic_cast<TInheritanceModel*>(items->Get(index));
}

// Places a node in the tree by its class. Children with a more derived class move below the new
// node; a child with a more general class receives the node and places it in its own subtree. With
// children for B and C, both derived from A, adding A moves B and C below A and then puts A here;
// adding D derived from B hands D to B's node.
void TInheritanceModel::SetNextItem(TInheritanceModel* node)
{
    if (!node || node == this) return;
    const TElementClass newClass = node->ElementClass();
    TModelItems* items = Items();
    // The walk runs from the end because moving a child out shifts the indexes after it, and those
    // have been visited already. The check against Count() covers a list that shrank by more than
    // one.
    for (int i = items->Count() - 1; i >= 0; --i) {
        if (i >= items->Count()) continue;
        auto* visited = dynamic_cast<TInheritanceModel*>(items->Get(i));
        if (!visited || visited == node) continue;
        const TElementClass visitedClass = visited->ElementClass();
        // Without a class on both sides there is nothing to compare, so such nodes stay side by
        // side as siblings.
        if (!visitedClass || !newClass) continue;
        if (visitedClass->InheritsFrom(newClass)) {
            // The new node is more general: the visited node goes below it.
            items->RemoveElement(visited);
            node->AddItem(visited);
        } else if (newClass->InheritsFrom(visitedClass)) {
            visited->SetNextItem(node);
        }
    }
    // A node that was passed down to a child has an owner by now. Only a node that found no place
    // deeper is added at this level.
    if (node->NoOwners()) items->AddElement(node);
}

// The node takes the name of its class. Clearing the class with null leaves the earlier name in
// place.
void TInheritanceModel::SetElementClass(TElementClass cls)
{
    m_elementClass = cls;
    if (cls) SetName(cls->name);
}

QString TInheritanceModel::GetElementClassName() const
{
    return m_elementClass ? m_elementClass->name : QString();
}

// A name the registry does not know yields a null class, so it clears the class of this node.
void TInheritanceModel::SetElementClassName(const QString& name)
{
    SetElementClass(GetKavraClass(name));
}

// Returns the deepest node that covers the class, which may be the node of an ancestor. With A
// above B and no node for C, a class C derived from B gives B's node. The first child that covers
// the class is followed, and its answer is final. A node without a class never offers itself, so a
// search that matches nothing below a classless root gives null.
TInheritanceModel* TInheritanceModel::GetItemForClass(TElementClass cls)
{
    TInheritanceModel* self = m_elementClass ? this : nullptr;
    if (cls == m_elementClass || NoItems()) return self;
    // NoItems() returned false above, so the container exists and needs no null check.
    TModelItems* items = FindItems();
    for (int i = 0; i < items->Count(); ++i) {
        auto* sub = dynamic_cast<TInheritanceModel*>(items->Get(i));
        if (sub && sub->ItsMyClass(cls)) return sub->GetItemForClass(cls);
    }
    return self;
}

TInheritanceModel* TInheritanceModel::GetItemForClassName(const QString& name)
{
    TElementClass cls = GetKavraClass(name);
    return cls ? GetItemForClass(cls) : nullptr;
}

// A node without a class covers everything, even a null class. Other nodes cover only classes that
// inherit from theirs.
bool TInheritanceModel::ItsMyClass(TElementClass cls) const
{
    if (!m_elementClass) return true;
    return cls && cls->InheritsFrom(m_elementClass);
}

// ---------------------------------------------------------------- TModelItems

KAVRA_IMPLEMENT(TModelItems, "Models")

QString TModelItems::GetName() const { return kItems; }

// ---------------------------------------------------------------- TInheritanceModelEntity

KAVRA_IMPLEMENT(TInheritanceModelEntity, "Models")

void TInheritanceModelEntity::DescribeClass(TClassBuilder<TInheritanceModelEntity>& b)
{
    b.prop("ItemClassName", &TInheritanceModelEntity::GetItemClassName,
           &TInheritanceModelEntity::SetItemClassName);
    b.readOnly("ActualItem", &TInheritanceModelEntity::ActualItem).never();
    // Assigning to these properties runs a command. The outcome is read afterwards from ActualItem
    // and the error properties.
    b.writeOnly("NewClassName", [](TInheritanceModelEntity* m, const QString& s) { m->SetNewClassName(s); })
        .never();
    b.writeOnly("FindClassName", [](TInheritanceModelEntity* m, const QString& s) { m->SetFindClassName(s); })
        .never();
    b.prop("ActualClassName", [](TInheritanceModelEntity* m) { return m->GetActualClassName(); },
           [](TInheritanceModelEntity* m, const QString& s) { m->SetActualClassName(s); })
        .never();
    b.writeOnly("DeleteActualItem", [](TInheritanceModelEntity* m, bool v) { m->SetDeleteActualItem(v); })
        .never();
    b.readOnly("IsError", [](TInheritanceModelEntity* m) { return m->IsError(); }).never();
    b.prop("Error", &TInheritanceModelEntity::Error, &TInheritanceModelEntity::SetError).never();
}

// The node class used when none was set by name. TRegisterClassModels supplies its own.
TElementClass TInheritanceModelEntity::GetItemClass() const { return &TInheritanceModel::StaticClass(); }

TElementClass TInheritanceModelEntity::ItemClass() const { return m_itemClass ? m_itemClass : GetItemClass(); }

QString TInheritanceModelEntity::GetItemClassName() const
{
    TElementClass cls = ItemClass();
    return cls ? cls->name : QString();
}

// SetNewClassName casts what it creates to TInheritanceModel, so only classes derived from it are
// accepted. Any other name, known or not, selects TInheritanceModel itself.
void TInheritanceModelEntity::SetItemClassName(const QString& name)
{
    TElementClass cls = GetKavraClass(name);
    if (!cls || !cls->InheritsFrom(&TInheritanceModel::StaticClass())) cls = &TInheritanceModel::StaticClass();
    m_itemClass = cls;
}

// The current node is kept as a handle and resolved again on each call, with 0 standing for no
// node.
TInheritanceModel* TInheritanceModelEntity::ActualItem() const
{
    return dynamic_cast<TInheritanceModel*>(ElementFromHandle(m_actual));
}

void TInheritanceModelEntity::SetActual(TInheritanceModel* node) { m_actual = node ? ElementHandle(node) : 0; }

void TInheritanceModelEntity::FreeNode(TInheritanceModel* node)
{
    // The root itself is never the current node's victim: freeing it here
    // would pull the object out from under the running command.
    if (!node || node == this) return;
    // A node with an owner is freed through its first owner, and one without is deleted directly.
    // The stored handle is not cleared here, so callers that free the current node must reset it
    // themselves.
    if (TEntity* owner = node->GetOwnerEntity(0))
        owner->FreeElement(node);
    else
        delete node;
}

// Reading can change the error code: with no current node it sets NoCurrentNode and returns NIL. A
// current node that has no class gives an empty string instead, and the error code stays as it
// was.
QString TInheritanceModelEntity::GetActualClassName()
{
    TInheritanceModel* node = ActualItem();
    if (!node) {
        m_error = NoCurrentNode;
        return QStringLiteral("NIL");
    }
    return node->GetElementClassName();
}

// Creates a node for the named class, makes it current and sorts it into the tree. The previous
// current node is only deselected, not freed. An empty name just clears the selection and the
// error; an unknown name leaves no current node and sets ClassNotRegistered.
void TInheritanceModelEntity::SetNewClassName(const QString& name)
{
    SetActual(nullptr);
    m_error = NoError;
    if (name.isEmpty()) return;
    TElementClass cls = GetKavraClass(name);
    if (!cls) {
        m_error = ClassNotRegistered;
        return;
    }
    TElementClass itemClass = ItemClass();
    TElement* created = itemClass && itemClass->create ? itemClass->create() : nullptr;
    auto* node = dynamic_cast<TInheritanceModel*>(created);
    if (!node) {
        // Nothing owns the created object yet, so an object of the wrong type has to be deleted
        // here.
        delete created;
        return;
    }
    // The class must be set before SetNextItem, which compares classes to find the place. Without
    // one the node would simply be added at the top level.
    node->SetElementClass(cls);
    SetActual(node);
    SetNextItem(node);
}

// Replaces the current node. Freeing comes first, because SetNewClassName resets the handle
// through which the old node is reached.
void TInheritanceModelEntity::SetActualClassName(const QString& name)
{
    FreeNode(ActualItem());
    SetNewClassName(name);
}

// Selects the node that covers the class, so the current node may stand for an ancestor rather
// than for the class asked for. NoNodeForClass is set when no node covers it.
void TInheritanceModelEntity::SetFindClassName(const QString& name)
{
    SetActual(nullptr);
    TElementClass cls = GetKavraClass(name);
    if (!cls) {
        m_error = ClassNotRegistered;
        return;
    }
    TInheritanceModel* node = GetItemForClass(cls);
    SetActual(node);
    m_error = node ? NoError : NoNodeForClass;
}

// The assignment itself is the command and its value is not read. Without a current node nothing
// happens and the error code is kept; after a deletion it reads NoCurrentNode, since nothing is
// selected any more. If the root is the current node, it is deselected but not freed.
void TInheritanceModelEntity::SetDeleteActualItem(bool)
{
    TInheritanceModel* node = ActualItem();
    if (!node) return;
    FreeNode(node);
    SetActual(nullptr);
    m_error = NoCurrentNode;
}

// ---------------------------------------------------------------- TSystemRegister

KAVRA_IMPLEMENT(TSystemRegister, "Models")

void TSystemRegister::DescribeClass(TClassBuilder<TSystemRegister>& b)
{
    // Reading one of these properties creates the child if it is not there yet.
    b.readOnly("Images", &TSystemRegister::Images).never();
    b.readOnly("Cursors", &TSystemRegister::Cursors).never();
    b.readOnly("ClassModels", &TSystemRegister::ClassModels).never();
}

TStringListElement* TSystemRegister::Images() { return FindOrCreateNamedChild<TStringListElement>(this, kImages); }

TStringListElement* TSystemRegister::Cursors()
{
    return FindOrCreateNamedChild<TStringListElement>(this, kCursors);
}

TRegisterClassModels* TSystemRegister::ClassModels()
{
    return FindOrCreateNamedChild<TRegisterClassModels>(this, kClassModels);
}

// ---------------------------------------------------------------- TRegisterClassModels

KAVRA_IMPLEMENT(TRegisterClassModels, "Models")

void TRegisterClassModels::DescribeClass(TClassBuilder<TRegisterClassModels>& b)
{
    b.readOnly("ActualClassModel", &TRegisterClassModels::ActualClassModel).never();
}

// Null when there is no current node, or when ItemClassName selected a node class that is not a
// TRegisterClassModel.
TRegisterClassModel* TRegisterClassModels::ActualClassModel() const
{
    return dynamic_cast<TRegisterClassModel*>(ActualItem());
}

// Makes new nodes TRegisterClassModel objects by default, which ActualClassModel depends on.
TElementClass TRegisterClassModels::GetItemClass() const { return &TRegisterClassModel::StaticClass(); }

// ---------------------------------------------------------------- TRegisterClassModel

KAVRA_IMPLEMENT(TRegisterClassModel, "Models")

void TRegisterClassModel::DescribeClass(TClassBuilder<TRegisterClassModel>& b)
{
    using M = TRegisterClassModel;
    b.prop("Alias", [](M* m) { return m->Alias; }, [](M* m, const QString& v) { m->Alias = v; });
    b.prop("ImageIndex", [](M* m) { return m->ImageIndex; }, [](M* m, qint32 v) { m->ImageIndex = v; });
    b.prop("ImageSelectedIndex", [](M* m) { return m->ImageSelectedIndex; },
           [](M* m, qint32 v) { m->ImageSelectedIndex = v; });
    b.prop("Editor", [](M* m) { return m->Editor; }, [](M* m, const QString& v) { m->Editor = v; });
    b.prop("Interpret", [](M* m) { return m->Interpret; }, [](M* m, const QString& v) { m->Interpret = v; });
    b.prop("SubClass", [](M* m) { return m->SubClass; }, [](M* m, const QString& v) { m->SubClass = v; });
    b.readOnly("PropertyModels", &M::PropertyModels).never();
    b.readOnly("Shell", &M::Shell).never();
}

// This container and Shell have the same type, so only their names tell them apart.
TOwnerEntity* TRegisterClassModel::PropertyModels()
{
    return FindOrCreateNamedChild<TOwnerEntity>(this, kPropertyModels);
}

TOwnerEntity* TRegisterClassModel::Shell() { return FindOrCreateNamedChild<TOwnerEntity>(this, kShell); }

// ---------------------------------------------------------------- TRegisterPropertyModel

KAVRA_IMPLEMENT(TRegisterPropertyModel, "Models")

void TRegisterPropertyModel::DescribeClass(TClassBuilder<TRegisterPropertyModel>& b)
{
    using M = TRegisterPropertyModel;
    b.prop("Alias", [](M* m) { return m->Alias; }, [](M* m, const QString& v) { m->Alias = v; });
    b.prop("ImageIndex", [](M* m) { return m->ImageIndex; }, [](M* m, qint32 v) { m->ImageIndex = v; });
    b.prop("Editor", [](M* m) { return m->Editor; }, [](M* m, const QString& v) { m->Editor = v; });
}

// ---------------------------------------------------------------- TPropertyModel

KAVRA_IMPLEMENT(TPropertyModel, "Models")

void TPropertyModel::DescribeClass(TClassBuilder<TPropertyModel>& b)
{
    using M = TPropertyModel;
    b.prop("Alias", [](M* m) { return m->Alias; }, [](M* m, const QString& v) { m->Alias = v; });
    b.prop("Value", [](M* m) { return m->Value; }, [](M* m, const QString& v) { m->Value = v; });
    b.prop("LinkOnly", [](M* m) { return m->LinkOnly; }, [](M* m, bool v) { m->LinkOnly = v; });
    b.readOnly("Links", &M::Links).never();
    b.readOnly("NoLinks", &M::NoLinks).never();
    b.writeOnly("NewSourceLink", &M::SetNewSourceLink).never();
    b.writeOnly("NewDestinationLink", &M::SetNewDestinationLink).never();
}

TOwnerEntity* TPropertyModel::Links() { return FindOrCreateNamedChild<TOwnerEntity>(this, kLinks); }

// Looks without creating, so NoLinks and ApplyLinks do not add an empty container to the model.
TOwnerEntity* TPropertyModel::FindLinks() const { return FindNamedChild<TOwnerEntity>(this, kLinks); }

bool TPropertyModel::NoLinks() const { return Empty(FindLinks()); }

// Adds a link whose source is the given element and whose destination is this property model. Each
// call adds another link, even for an element linked before; null adds nothing.
void TPropertyModel::SetNewSourceLink(TElement* element)
{
    if (!element) return;
    auto* link = new TSourceModelLink();
    Links()->AddElement(link);
    link->LinkTo(element);
}

// The reverse of SetNewSourceLink: this property model is the source and the given element the
// destination.
void TPropertyModel::SetNewDestinationLink(TElement* element)
{
    if (!element) return;
    auto* link = new TDestinationModelLink();
    Links()->AddElement(link);
    link->LinkTo(element);
}

// A property has no object of its own, so it answers with the instance of the element model that
// owns it, or null outside one. The comparison with this keeps a model from calling itself without
// end.
TElement* TPropertyModel::GetInstance()
{
    auto* model = dynamic_cast<TElementModel*>(FindClassInOwners(&TElementModel::StaticClass()));
    return model && model != this ? model->GetInstance() : nullptr;
}

// The leading colons are needed: inside the class the plain name would mean this method, not the
// free function. That function accepts the null that FindLinks gives when there are no links.
void TPropertyModel::ApplyLinks() { ::ApplyLinks(FindLinks()); }

// ---------------------------------------------------------------- TElementModel

KAVRA_IMPLEMENT(TElementModel, "Models")

void TElementModel::DescribeClass(TClassBuilder<TElementModel>& b)
{
    using M = TElementModel;
    b.prop("ElementClassName", [](M* m) { return m->ElementClassName; },
           [](M* m, const QString& v) { m->ElementClassName = v; });
    b.prop("AttachToPropertyName", [](M* m) { return m->AttachToPropertyName; },
           [](M* m, const QString& v) { m->AttachToPropertyName = v; });
    b.prop("Comment", [](M* m) { return m->Comment; }, [](M* m, const QString& v) { m->Comment = v; });
    b.prop("ImageIndex", [](M* m) { return m->ImageIndex; }, [](M* m, qint32 v) { m->ImageIndex = v; });
    b.readOnly("ModelProperties", &M::ModelProperties).never();
    // A second name for the container that ModelProperties returns.
    b.readOnly("Properties", &M::ModelProperties).never();
    b.readOnly("ModelElements", &M::ModelElements).never();
    b.readOnly("Images", &M::Images).never();
    b.readOnly("NoModelProperties", &M::NoModelProperties).never();
    b.readOnly("NoModelElements", &M::NoModelElements).never();
    b.readOnly("NoImages", &M::NoImages).never();
    b.writeOnly("NewPropertyName", [](M* m, const QString& v) { m->NewPropertyName(v); }).never();
    b.writeOnly("NewElementName", [](M* m, const QString& v) { m->NewElementName(v); }).never();
    b.writeOnly("NewImage", [](M* m, const QString& v) { m->NewImage(v); }).never();
    b.readOnly("LastPropertyModel", &M::LastPropertyModel).never();
}

TModelProperties* TElementModel::ModelProperties()
{
    return FindOrCreateNamedChild<TModelProperties>(this, kProperties);
}

TModelProperties* TElementModel::FindModelProperties() const
{
    return FindNamedChild<TModelProperties>(this, kProperties);
}

TOwnerEntity* TElementModel::ModelElements() { return FindOrCreateNamedChild<TOwnerEntity>(this, kElements); }

TStringListElement* TElementModel::Images() { return FindOrCreateNamedChild<TStringListElement>(this, kImages); }

// This test and the two after it search for the container instead of using its getter, so asking
// does not create it.
bool TElementModel::NoModelProperties() const { return Empty(FindModelProperties()); }

bool TElementModel::NoModelElements() const { return Empty(FindNamedChild<TOwnerEntity>(this, kElements)); }

bool TElementModel::NoImages() const { return Empty(FindNamedChild<TStringListElement>(this, kImages)); }

// Adds a new model even if one of that name exists, and a lookup by name then returns the first of
// them. FindOrCreatePropertyModel reuses the existing one.
TPropertyModel* TElementModel::NewPropertyName(const QString& name)
{
    auto* model = new TPropertyModel();
    model->SetName(name);
    ModelProperties()->AddElement(model);
    return model;
}

TElementModel* TElementModel::NewElementName(const QString& name)
{
    auto* model = new TElementModel();
    model->SetName(name);
    ModelElements()->AddElement(model);
    return model;
}

void TElementModel::NewImage(const QString& text) { Images()->AddString(text); }

// The write-only NewPropertyName property hands nothing back, so a caller working through
// properties uses this to reach a model in the container.
TPropertyModel* TElementModel::LastPropertyModel() const
{
    return LastChildOf<TPropertyModel>(FindModelProperties());
}

// The live object is looked for among the owners of this model: the first whose name matches
// without regard to case and whose class name matches ElementClassName. A model named Main is thus
// resolved by an owner named MAIN of the right class. Owners such as a container holding the model
// are passed over, and null means the model is attached to no such object.
TElement* TElementModel::GetInstance()
{
    const QString name = GetName();
    const QString className = UpperAscii(ElementClassName);
    for (int i = 0; i < GetOwnersCount(); ++i) {
        TEntity* owner = GetOwnerEntity(i);
        if (owner && SameName(owner->GetName(), name) && UpperAscii(owner->ClassName()) == className)
            return owner;
    }
    return nullptr;
}

// ---------------------------------------------------------------- TModelProperties

KAVRA_IMPLEMENT(TModelProperties, "Models")

TPropertyModel* TModelProperties::FindPropertyModel(const QString& name) const
{
    return FindNamedChild<TPropertyModel>(this, name);
}

TPropertyModel* TModelProperties::FindOrCreatePropertyModel(const QString& name)
{
    // A property model without a name would take its class name instead
    // and could never be found again under the name it was asked for.
    if (name.isEmpty()) return nullptr;
    return FindOrCreateNamedChild<TPropertyModel>(this, name);
}

// Reading gives the handle text of the property model, not its Value, and creates the model if the
// name is new. An empty name gives an empty string.
QString TModelProperties::GetPropertyStringByName(const QString& name)
{
    TPropertyModel* model = FindOrCreatePropertyModel(name);
    return model ? ElementHandleText(model) : QString();
}

// Writing stores the text in the model's Value, creating the model if needed. With an empty name
// the value is dropped.
void TModelProperties::SetPropertyStringByName(const QString& name, const QString& value)
{
    if (TPropertyModel* model = FindOrCreatePropertyModel(name)) model->Value = value;
}

// ---------------------------------------------------------------- TModelLink

KAVRA_IMPLEMENT(TModelLink, "Models")

void TModelLink::DescribeClass(TClassBuilder<TModelLink>& b)
{
    b.readOnly("Source", [](TModelLink* l) { return l->Source(); }).never();
    b.readOnly("Destination", [](TModelLink* l) { return l->Destination(); }).never();
}

void TModelLink::LinkTo(TElement* element)
{
    // Free every other child first; the element itself stays, so linking
    // an element that is already the link's child does not free it.
    for (int i = Count() - 1; i >= 0; --i) {
        // Freeing one child may take others out of the list, so the index is checked against the
        // current count.
        if (i >= Count()) continue;
        TElement* child = Get(i);
        if (child != element) FreeElementIndex(i);
    }
    // Afterwards the link holds one child, or none when element is null. With children a, b, a,
    // linking a frees b and then drops the second a. That last step removes and does not free,
    // because the remaining entry is the same object.
    if (element && IndexOf(element) < 0) AddElement(element);
    // Several copies of the same element would each be a link end.
    while (Count() > 1) RemoveElementIndex(Count() - 1);
}

// LinkTo leaves at most one child, so the first is the linked element.
TElement* TModelLink::LinkedElement() { return Count() > 0 ? Get(0) : nullptr; }

TPropertyModel* TModelLink::OwningPropertyModel()
{
    return dynamic_cast<TPropertyModel*>(FindClassInOwners(&TPropertyModel::StaticClass()));
}

// Applies the link. The destination decides what happens: a property receives a string, an element
// receives the source object as a child. If an end is missing, of the wrong kind or without a live
// instance, nothing changes.
void TModelLink::Link()
{
    TElement* source = Source();
    TElement* destination = Destination();
    if (!source || !destination) return;

    // A property end is a property model itself; an element end is an
    // element model (or a tool model). Anything else cannot be linked.
    enum class End { None, Property, Element };
    auto endOf = [](TElement* e) {
        // The class must match exactly here, because an element model is also a property model, as
        // the casts below rely on. Testing by inheritance would report element models as
        // properties.
        if (&e->ClassType() == &TPropertyModel::StaticClass()) return End::Property;
        if (e->InheritsFrom(&TElementModel::StaticClass())) return End::Element;
        return End::None;
    };
    const End sourceEnd = endOf(source);
    const End destinationEnd = endOf(destination);
    if (sourceEnd == End::None || destinationEnd == End::None) return;

    // Both ends passed the check above, so the static casts hold. For an element end GetInstance
    // gives the object it describes, for a property end the object that has the property.
    auto* sourceModel = static_cast<TPropertyModel*>(source);
    auto* destinationModel = static_cast<TPropertyModel*>(destination);
    TElement* sourceInstance = sourceModel->GetInstance();
    TElement* destinationInstance = destinationModel->GetInstance();
    if (!sourceInstance || !destinationInstance) return;

    if (destinationEnd == End::Property) {
        // A property source passes on its current string, so linking Caption of one object to Text
        // of another copies the caption there. An element source passes the handle text of its
        // object instead.
        const QString value = sourceEnd == End::Property
                                  ? sourceInstance->GetPropertyStringByName(sourceModel->GetName())
                                  : ElementHandleText(sourceInstance);
        destinationInstance->SetPropertyStringByName(destinationModel->GetName(), value);
        return;
    }
    // An element is never made its own child: that would be a cycle that
    // freeing could not end.
    auto* entity = dynamic_cast<TEntity*>(destinationInstance);
    // The IndexOf test lets links be applied repeatedly without adding the same child twice. An
    // instance that is not a TEntity is left alone.
    if (entity && sourceInstance != destinationInstance && entity->IndexOf(sourceInstance) < 0)
        entity->AddElement(sourceInstance);
}

// The property model above the link is the destination, so values flow from the linked element
// into the property.
KAVRA_IMPLEMENT(TSourceModelLink, "Models")

TElement* TSourceModelLink::Destination() { return OwningPropertyModel(); }

// Here the property model above the link is the source, so its value flows out to the linked
// element.
KAVRA_IMPLEMENT(TDestinationModelLink, "Models")

TElement* TDestinationModelLink::Source() { return OwningPropertyModel(); }

// ---------------------------------------------------------------- TToolModel

KAVRA_IMPLEMENT(TToolModel, "Models")

void TToolModel::DescribeClass(TClassBuilder<TToolModel>& b)
{
    using M = TToolModel;
    b.prop("DynamicTool", [](M* m) { return m->DynamicTool; }, [](M* m, bool v) { m->DynamicTool = v; });
    b.prop("ShortCut", [](M* m) { return m->ShortCut; }, [](M* m, const QString& v) { m->ShortCut = v; });
    b.readOnly("ModelTools", &M::ModelTools).never();
    b.readOnly("NoModelTools", &M::NoModelTools).never();
    b.writeOnly("NewToolName", [](M* m, const QString& v) { m->NewToolName(v); }).never();
    // Declared as an element model: a class cannot name itself as a
    // property type while its own description is being built.
    b.readOnly("LastTool", [](M* m) -> TElementModel* { return m->GetLastToolModel(); }).never();
}

TOwnerEntity* TToolModel::ModelTools() { return FindOrCreateNamedChild<TOwnerEntity>(this, kTools); }

bool TToolModel::NoModelTools() const { return Empty(FindNamedChild<TOwnerEntity>(this, kTools)); }

// The new tool goes into this tool's own container, so tools can be nested to form submenus or
// groups of any depth.
TToolModel* TToolModel::NewToolName(const QString& name)
{
    auto* model = new TToolModel();
    model->SetName(name);
    ModelTools()->AddElement(model);
    return model;
}

// Null when there are no tools or the last child is not a tool model. The container is not created
// by asking.
TToolModel* TToolModel::GetLastToolModel() const
{
    return LastChildOf<TToolModel>(FindNamedChild<TOwnerEntity>(this, kTools));
}

// ---------------------------------------------------------------- functions

void ApplyLinks(TEntity* linksContainer)
{
    // Null means the model has no links. Links run in list order, so if two write the same
    // property, the later one decides its value.
    if (!linksContainer) return;
    // By index: applying a link may add elements elsewhere, never here, but
    // the count is read again each time all the same.
    for (int i = 0; i < linksContainer->Count(); ++i)
        if (auto* link = dynamic_cast<TModelLink*>(linksContainer->Get(i))) link->Link();
}

void RegisterModelClasses()
{
    // The flag makes repeated calls return at once. It is set before the registrations, so a
    // nested call made during them returns too.
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterKavraClass<TInheritanceModel>();
    RegisterKavraClass<TModelItems>();
    RegisterKavraClass<TInheritanceModelEntity>();
    RegisterKavraClass<TSystemRegister>();
    RegisterKavraClass<TRegisterClassModels>();
    RegisterKavraClass<TRegisterClassModel>();
    RegisterKavraClass<TRegisterPropertyModel>();
    RegisterKavraClass<TPropertyModel>();
    RegisterKavraClass<TElementModel>();
    RegisterKavraClass<TModelProperties>();
    RegisterKavraClass<TModelLink>();
    RegisterKavraClass<TSourceModelLink>();
    RegisterKavraClass<TDestinationModelLink>();
    RegisterKavraClass<TToolModel>();
}
