/*
 * Compares two trees of elements and builds a third tree, of nodes, that tells where they differ.
 * A run starts when the root, a TCompareModel, is given its second model, so the first model, the
 * compare type and the class lists must be set before. Each node pairs a left child with its match
 * on the right and descends into the pair, then adds nodes for right children left over. Through
 * the root the nodes share the counters, the progress and the set of elements already taken. The
 * task classes and TGroup at the end work apart from this.
 */
#include "gis/comparison/compare.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/values/values.h"

#include <cmath>
#include <type_traits>

namespace {
const char* const kUnit = "CompMod";

// A null element or a property whose reading throws gives an empty text. Two elements that both
// lack a property therefore agree in it, and a lacking one equals an empty one.
QString PropText(TElement* e, const QString& name)
{
    try {
        return e ? e->GetPropertyStringByName(name) : QString();
    } catch (const std::exception&) {
        return QString();
    }
}

// Looks for the list by its exact name and adds an empty one when there is none, so even a mere
// read can give the owner a new child.
TStringListElement* FindOrMakeList(TEntity* owner, const QString& name)
{
    for (int i = 0; i < owner->Count(); ++i) {
        auto* l = dynamic_cast<TStringListElement*>(owner->Get(i));
        if (l && l->GetName() == name) return l;
    }
    auto* l = new TStringListElement();
    l->SetName(name);
    owner->AddElement(l);
    return l;
}

QStringList Names(TStringListElement* list)
{
    QStringList names;
    for (int i = 0; list && i < list->Count(); ++i) names << list->GetString(i);
    return names;
}
}  // namespace

const TEnumInfo& TEnumTraits<TCompareStatus>::info()
{
    static const TEnumInfo i {QStringLiteral("TCompareStatus"),
        {QStringLiteral("csOK"), QStringLiteral("csLeftNotFound"), QStringLiteral("csRightNotFound"),
            QStringLiteral("csDifference"), QStringLiteral("csClassNotFound")},
        0};
    return i;
}

const TEnumInfo& TEnumTraits<TCompareType>::info()
{
    static const TEnumInfo i {QStringLiteral("TCompareType"),
        {QStringLiteral("ctCompareNames"), QStringLiteral("ctCompareNameAndClass"),
            QStringLiteral("ctCompareAll")},
        0};
    return i;
}

// ---------------------------------------------------------------- class models

KAVRA_IMPLEMENT(TCompareClassModel, kUnit)

void TCompareClassModel::DescribeClass(TClassBuilder<TCompareClassModel>& b)
{
    using C = TCompareClassModel;
    b.readOnly("KeyProperties", &C::KeyProperties).never();
    b.readOnly("Properties", &C::Properties).never();
    // Each write appends a name and replaces nothing, so a list is filled by assigning this
    // property again and again.
    b.writeOnly("NextKeyProperty", [](C* c, const QString& v) { c->KeyProperties()->AddString(v); }).never();
    b.writeOnly("NextProperty", [](C* c, const QString& v) { c->Properties()->AddString(v); }).never();
}

// These properties decide whether two elements are the same one; those in Properties are compared
// once the pair has been found.
TStringListElement* TCompareClassModel::KeyProperties()
{
    return FindOrMakeList(this, QStringLiteral("Key Properties"));
}

TStringListElement* TCompareClassModel::Properties()
{
    return FindOrMakeList(this, QStringLiteral("Properties"));
}

KAVRA_IMPLEMENT(TCompareClassModels, kUnit)
KAVRA_IMPLEMENT(TCompareStops, kUnit)

TCompareClassModel* TCompareClassModels::CheckClassModel(TElement* element)
{
    if (!element) return nullptr;
    TElementClass cls = &element->ClassType();
    // The last answer is kept, a null one too, so a row of siblings of one class costs one lookup.
    // Class models should therefore be in place before the first question about their class.
    if (cls != m_lastClass) {
        m_lastClass = cls;
        m_lastModel = ElementHandle(dynamic_cast<TCompareClassModel*>(GetItemForClass(cls)));
    }
    return dynamic_cast<TCompareClassModel*>(ElementFromHandle(m_lastModel));
}

// ---------------------------------------------------------------- TCompareNode

KAVRA_IMPLEMENT(TCompareNodes, kUnit)
KAVRA_IMPLEMENT(TCompareNode, kUnit)

void TCompareNode::DescribeClass(TClassBuilder<TCompareNode>& b)
{
    using C = TCompareNode;
    b.prop(
        "Status", [](C* c) { return c->Status; }, [](C* c, TCompareStatus v) { c->Status = v; });
    b.prop(
        "GlobalStatus", [](C* c) { return c->GlobalStatus; },
        [](C* c, TCompareStatus v) { c->GlobalStatus = v; });
    b.prop("Model1", &C::Model1, &C::SetModel1).never();
    b.prop("Model2", &C::Model2, [](C* c, TElement* e) { c->SetModel2(e); }).never();
    b.readOnly("Model1Name", &C::Model1Name).never();
    b.readOnly("Model2Name", &C::Model2Name).never();
    b.readOnly("ErrProps", &C::ErrProps).never();
    b.readOnly("Nodes", &C::Nodes).never();
}

TCompareModel* TCompareNode::CompareModel() const
{
    return dynamic_cast<TCompareModel*>(ElementFromHandle(m_compareModel));
}

void TCompareNode::SetCompareModel(TCompareModel* model) { m_compareModel = ElementHandle(model); }

TElement* TCompareNode::Model1() const { return ElementFromHandle(m_model1); }
TElement* TCompareNode::Model2() const { return ElementFromHandle(m_model2); }

void TCompareNode::OwnAsModel(quint32& handle, TElement* e)
{
    handle = ElementHandle(e);
    if (!e) return;
    // Marked before the returns and the removal below, so that TakenByNode also knows an element
    // this node cannot list among its children.
    if (TCompareModel* root = CompareModel()) root->Taken.insert(handle);
    // Keeps an element from being listed twice, as when both models are the same one.
    if (IndexOf(e) >= 0) return;
    AddElement(e);
    // An element that keeps no list of its owners cannot be shared: listed
    // here it would be freed with the node while its own tree still holds
    // it. The node keeps it by its number only.
    if (!e->IsMyOwner(this)) RemoveElement(e);
}

void TCompareNode::SetModel1(TElement* e) { OwnAsModel(m_model1, e); }
void TCompareNode::SetModel2(TElement* e) { OwnAsModel(m_model2, e); }

QString TCompareNode::Model1Name() const
{
    TElement* e = Model1();
    return e ? e->GetName() : QString();
}

QString TCompareNode::Model2Name() const
{
    TElement* e = Model2();
    return e ? e->GetName() : QString();
}

// Made on first use and found again by its handle. It receives the name of the property that
// differed, with the result of the text comparison.
TStringListElement* TCompareNode::ErrProps()
{
    if (auto* l = dynamic_cast<TStringListElement*>(ElementFromHandle(m_errProps))) return l;
    auto* l = new TStringListElement();
    l->SetName(QStringLiteral("Differences"));
    AddElement(l);
    m_errProps = ElementHandle(l);
    return l;
}

TCompareNodes* TCompareNode::Nodes()
{
    if (auto* n = dynamic_cast<TCompareNodes*>(ElementFromHandle(m_nodes))) return n;
    auto* n = new TCompareNodes();
    AddElement(n);
    m_nodes = ElementHandle(n);
    return n;
}

TCompareNode* TCompareNode::NewNode()
{
    auto* node = new TCompareNode();
    // The root must be known before a model is set, because OwnAsModel marks the element as taken
    // through it.
    node->SetCompareModel(CompareModel());
    Nodes()->AddElement(node);
    return node;
}

TCompareNode* TCompareNode::GetCompareNode(int index)
{
    TCompareNodes* n = Nodes();
    return index >= 0 && index < n->Count() ? dynamic_cast<TCompareNode*>(n->Get(index)) : nullptr;
}

void TCompareNode::SetCompareNode(int index, TCompareNode* node) { Nodes()->InsertElement(index, node); }

// Two signs are needed: the root's set covers elements that a node holds by handle only, and the
// owners cover those a node lists as children.
bool TCompareNode::TakenByNode(TElement* element) const
{
    if (!element) return false;
    if (TCompareModel* root = CompareModel(); root && root->Taken.contains(ElementHandle(element)))
        return true;
    for (int i = 0; i < element->GetOwnersCount(); ++i)
        if (dynamic_cast<TCompareNode*>(element->GetOwnerEntity(i))) return true;
    return false;
}

// Judges this pair and then its children, depth first. Status speaks of the pair itself,
// GlobalStatus of the left children below it. A node that has a left model needs a root, which is
// used here unchecked.
void TCompareNode::CompareModels()
{
    TCompareModel* root = CompareModel();
    Status = csOK;
    TElement* m1 = Model1();
    TElement* m2 = Model2();
    if (!m1) {
        Status = csLeftNotFound;
        if (m2) SetName(m2->GetName());
        return;
    }
    // The progress value this node must leave behind, whichever way it returns. A node with a
    // share of 25 that starts at 50 ends at 75, even if its subtree is skipped.
    const double end = root->ActualIndex + ProgressPart;
    SetName(m1->GetName());
    if (!m2) {
        Status = csRightNotFound;
        root->ActualIndex = end;
        return;
    }
    if (root->CompareType == ctCompareAll) CompareProperties();
    // Unless told to go on through differences, the run does not enter a pair that differs or
    // whose class has no model, and counts it once.
    if (Status != csOK && !root->CompareThruDifference) {
        ++root->Differences;
        root->ActualIndex = end;
        return;
    }
    auto* e1 = dynamic_cast<TEntity*>(m1);
    // An element of a stop class is still compared itself, but its children are not.
    if (root->StopClasses()->CheckClassModel(m1) || !e1 || e1->Count() == 0) {
        root->ActualIndex = end;
        return;
    }
    const int count = e1->Count();
    auto* e2 = dynamic_cast<TEntity*>(m2);
    // The shares rest on the count at the start; the second bound ends the loop if e1 gets shorter
    // meanwhile, as messages handled in nested calls might cause.
    for (int i = 0; i < count && i < e1->Count(); ++i) {
        TElement* child = e1->Get(i);
        TCompareNode* node = NewNode();
        // The share is split evenly: 100 over 4 children gives 25 each, and one of those with 5
        // children gives them 5 each.
        node->ProgressPart = ProgressPart / count;
        node->SetModel1(child);
        // With no match the second model is null, and the child's node ends as csRightNotFound.
        node->SetModel2(e2 ? FindSameElement(child, e2) : nullptr);
        node->CompareModels();
        // Carries the result upwards: a leaf that differs sets GlobalStatus on each node above it,
        // while their own Status may stay csOK.
        if (node->Status != csOK || node->GlobalStatus != csOK) GlobalStatus = csDifference;
    }
    root->ActualIndex = end;
    const qint32 rounded = qint32(std::nearbyint(root->ActualIndex));
    // Reports only when the rounded value grows, so moving from 12.1 to 12.4 costs no repaint or
    // message handling.
    if (rounded > root->LastProgr) {
        root->LastProgr = rounded;
        root->ProgressTool()->SetProgressText(
            root->DifferencesText + QLatin1Char(' ') + QString::number(root->Differences));
        root->ProgressTool()->SetProgress(rounded);
        ProcessPendingMessages();
    }
    // Must follow the pairing loop, since only then are the matched right children marked. Those
    // left over get a node with no left model, which ends as csLeftNotFound.
    if (e2)
        for (int i = 0; i < e2->Count(); ++i) {
            TElement* child = e2->Get(i);
            if (TakenByNode(child)) continue;
            TCompareNode* node = NewNode();
            node->SetModel2(child);
            node->CompareModels();
        }
}

// The first match in the order of entity wins, and children already taken are not passed over, so
// two left children of one name both pair with the same right child.
TElement* TCompareNode::FindSameElement(TElement* element, TEntity* entity)
{
    TCompareModel* root = CompareModel();
    if (!element || !entity || !root) return nullptr;
    const QString name = element->GetName();
    switch (root->CompareType) {
    case ctCompareNames:
        for (int i = 0; i < entity->Count(); ++i)
            if (TElement* c = entity->Get(i); c && c->GetName().compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return nullptr;
    case ctCompareNameAndClass:
        for (int i = 0; i < entity->Count(); ++i)
            if (TElement* c = entity->Get(i); c && &c->ClassType() == &element->ClassType()
                && c->GetName().compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return nullptr;
    case ctCompareAll:
        // Without a class model there are no key properties to match by. The status is set on this
        // node, which does the searching, not on the child's.
        if (!root->CompareScript()->CheckClassModel(element)) {
            Status = csClassNotFound;
            return nullptr;
        }
        for (int i = 0; i < entity->Count(); ++i)
            if (TElement* c = entity->Get(i);
                c && &c->ClassType() == &element->ClassType() && CompareKeyProperties(element, c))
                return c;
        return nullptr;
    }
    return nullptr;
}

// An empty key list lets any two elements pass, so the first one of the same class becomes the
// match.
bool TCompareNode::CompareKeyProperties(TElement* e1, TElement* e2)
{
    TCompareClassModel* model = CompareModel()->CompareScript()->CheckClassModel(e1);
    if (!model) return true;
    for (const QString& p : Names(model->KeyProperties()))
        if (PropText(e1, p).compare(PropText(e2, p), Qt::CaseInsensitive) != 0) return false;
    return true;
}

// Stops at the first property that differs and records only that one. Case is ignored: "Oak"
// equals "oak", while "Ash" against "Oak" records a negative number, as the left text sorts first.
void TCompareNode::CompareProperties()
{
    TCompareClassModel* model = CompareModel()->CompareScript()->CheckClassModel(Model1());
    if (!model) {
        Status = csClassNotFound;
        return;
    }
    for (const QString& p : Names(model->Properties())) {
        const int result = PropText(Model1(), p).compare(PropText(Model2(), p), Qt::CaseInsensitive);
        if (result != 0) {
            Status = csDifference;
            ErrProps()->AddNameString(p, QString::number(result));
            return;
        }
    }
    Status = csOK;
}

// ---------------------------------------------------------------- TCompareModel

KAVRA_IMPLEMENT(TCompareModel, kUnit)

void TCompareModel::DescribeClass(TClassBuilder<TCompareModel>& b)
{
    using C = TCompareModel;
    b.prop("CompareScript", &C::CompareScript, &C::SetCompareScript).never();
    b.prop("StopClasses", &C::StopClasses, &C::SetStopClasses).never();
    b.prop(
        "CompareType", [](C* c) { return c->CompareType; }, [](C* c, TCompareType v) { c->CompareType = v; });
    b.prop(
        "CompareThruDifference", [](C* c) { return c->CompareThruDifference; },
        [](C* c, bool v) { c->CompareThruDifference = v; });
    b.prop(
        "Differences", [](C* c) { return c->Differences; }, [](C* c, qint32 v) { c->Differences = v; });
    b.prop(
        "Comment", [](C* c) { return c->Comment; }, [](C* c, const QString& v) { c->Comment = v; });
    b.prop(
        "DifferencesText", [](C* c) { return c->DifferencesText; },
        [](C* c, const QString& v) { c->DifferencesText = v; });
}

// The root is its own compare model, so the node code reaches the shared counters in the same way
// at the top as further down.
TCompareModel::TCompareModel() { SetCompareModel(this); }

// Searches by type alone; the name is used only when the child has to be made.
template <class T> T* TCompareModel::Child(const char* name)
{
    for (int i = 0; i < Count(); ++i)
        if (auto* c = dynamic_cast<T*>(Get(i))) return c;
    auto* c = new T();
    c->SetName(QString::fromLatin1(name));
    AddElement(c);
    return c;
}

template <class T> void TCompareModel::Exchange(T* value)
{
    // A stop list also passes the cast to TCompareClassModels, so it is passed over unless stop
    // lists are what is being exchanged; otherwise setting the script could free it.
    for (int i = 0; i < Count(); ++i)
        if (auto* c = dynamic_cast<T*>(Get(i));
            c && (std::is_same_v<T, TCompareStops> || !dynamic_cast<TCompareStops*>(c))) {
            // Setting the object already in place must end here, or it would be freed and then
            // added again.
            if (c == value) return;
            FreeElement(c);
            // Freeing changes the list being walked, so the loop ends at once.
            break;
        }
    if (value) AddElement(value);
}

// Child cannot serve here, because it would return the stop list as the script if that came first.
TCompareClassModels* TCompareModel::CompareScript()
{
    for (int i = 0; i < Count(); ++i)
        if (auto* c = dynamic_cast<TCompareClassModels*>(Get(i)); c && !dynamic_cast<TCompareStops*>(c))
            return c;
    auto* c = new TCompareClassModels();
    c->SetName(QStringLiteral("Compare Script"));
    AddElement(c);
    return c;
}

void TCompareModel::SetCompareScript(TCompareClassModels* script) { Exchange(script); }

TCompareStops* TCompareModel::StopClasses() { return Child<TCompareStops>("STOPC"); }

void TCompareModel::SetStopClasses(TCompareStops* stops) { Exchange(stops); }

// Found by name as well as type, so that another tool among the children is not taken for the
// progress display.
TTool* TCompareModel::ProgressTool()
{
    for (int i = 0; i < Count(); ++i)
        if (auto* t = dynamic_cast<TTool*>(Get(i)); t && t->GetName() == QLatin1String("Progress")) return t;
    auto* t = new TTool();
    t->SetName(QStringLiteral("Progress"));
    AddElement(t);
    return t;
}

// Performs the whole comparison before it returns, handling messages on the way. A null element
// still makes a run, which ends as csRightNotFound when there is a left model.
void TCompareModel::SetModel2(TElement* e)
{
    LastProgr = 0;
    Differences = 0;
    ActualIndex = 0;
    GlobalStatus = csOK;
    // The nodes of a former run go: the tree tells of this run alone.
    Nodes()->FreeAll();
    ErrProps()->FreeAll();
    Taken.clear();
    // The left root was marked when it was set, and clearing the set has just lost that, so it is
    // marked again; the right root is marked by the call below.
    if (TElement* left = Model1()) Taken.insert(ElementHandle(left));
    // The base setter only stores the element; an unqualified call would enter this method again.
    TCompareNode::SetModel2(e);
    // The root holds the full scale, from which the shares of all nodes under it are divided.
    ProgressPart = 100;
    if (Comment.isEmpty()) Comment = QStringLiteral("Comparing elements: ");
    if (DifferencesText.isEmpty()) DifferencesText = QStringLiteral("Difs: ");
    const bool entity = dynamic_cast<TEntity*>(Model1()) != nullptr;
    ProgressTool()->StartProgress(Comment, 0, entity ? 100 : 0);
    CompareModels();
    ProgressTool()->EndProgress();
    ProcessPendingMessages();
}

// ---------------------------------------------------------------- tasks, groups

KAVRA_IMPLEMENT(TTaskModel, kUnit)

void TTaskModel::DescribeClass(TClassBuilder<TTaskModel>& b)
{
    b.readOnly("Tasks", &TTaskModel::Tasks).never();
}

TStringListElement* TTaskModel::Tasks() { return FindOrMakeList(this, QStringLiteral("TASKS")); }

KAVRA_IMPLEMENT(TTaskModelEntity, kUnit)

void TTaskModelEntity::DescribeClass(TClassBuilder<TTaskModelEntity>& b)
{
    b.readOnly("ActualTaskModel", [](TTaskModelEntity* e) {
         // Gives null when the current item is not a task model.
         return dynamic_cast<TTaskModel*>(e->ActualItem());
     }).never();
}

KAVRA_IMPLEMENT(TGroup, kUnit)

void TGroup::HandleMessage(TKavraMessage*& message, bool& handled)
{
    // Offers the message to the children in order until one of them handles it; an empty group
    // leaves it untouched.
    if (!message || Count() == 0) return;
    TElement* sender = message->Sender();
    // The count and the pointer are checked anew at each turn, because a child may alter the group
    // or clear the message, which it gets by reference.
    for (int i = 0; i < Count() && !handled && message; ++i) {
        TElement* child = Get(i);
        // The sender is passed over so that it does not get its own message back.
        if (!child || child == sender) continue;
        child->HandleMessage(message, handled);
    }
}

// Names each class implemented above; a class added to this unit needs its line here too.
void RegisterComparisonClasses()
{
    RegisterKavraClass<TCompareClassModel>();
    RegisterKavraClass<TCompareClassModels>();
    RegisterKavraClass<TCompareStops>();
    RegisterKavraClass<TCompareNodes>();
    RegisterKavraClass<TCompareNode>();
    RegisterKavraClass<TCompareModel>();
    RegisterKavraClass<TTaskModel>();
    RegisterKavraClass<TTaskModelEntity>();
    RegisterKavraClass<TGroup>();
}
