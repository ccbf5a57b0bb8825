/*
 * Keeps the data behind a tree view and a list view and posts their scripts, while a window part
 * made by an installed maker only draws it. SetInput fills the nodes or rows from a model element;
 * user actions then arrive through calls such as Expand, Select or SetItemChecked, which change
 * the data, store what a script may ask for and then post it. Model elements are held by handle
 * and looked up at each use, whereas the tree's selection is a raw pointer into its own nodes and
 * must be moved before a node is destroyed. Changes the window must redraw end in ShowChanges.
 */
#include "gis/controlsex/viewcontrols.h"

#include "gis/controlsex/pageforms.h"

#include "core/model/entity.h"
#include "core/model/registry.h"
#include "platform/ui/userinteraction.h"

#include <cstddef>

namespace {
const char* const kUnit = "t_KavraControlElementsEx";

// F is deduced apart from T because a pointer to an inherited field has the base class in its
// type. The lambdas copy the member pointer, so they stay valid after this call returns.
template <class T, class F> void StringField(TClassBuilder<T>& b, const char* name, QString F::*field)
{
    b.prop(
        QString::fromLatin1(name), [field](T* t) { return t->*field; },
        [field](T* t, const QString& v) { t->*field = v; });
}

template <class T, class F> void BoolField(TClassBuilder<T>& b, const char* name, bool F::*field)
{
    b.prop(
        QString::fromLatin1(name), [field](T* t) { return t->*field; },
        [field](T* t, bool v) { t->*field = v; });
}

TTreeViewPartMaker& TreeMaker()
{
    // Created on first use, so the makers can be installed at any point of program start without
    // depending on initialisation order across files.
    static TTreeViewPartMaker maker;
    return maker;
}

TListViewPartMaker& ListMaker()
{
    static TListViewPartMaker maker;
    return maker;
}

// The view's control, when it has one, shows the view again.
void ShowChanges(TControlTool& tool)
{
    // The cast gives null for a missing control as well as for one of another kind, so the views
    // can call this without a window.
    if (auto* part = dynamic_cast<TViewControlPart*>(tool.Control())) part->Rebuild();
}

template <class T, class F> void IntField(TClassBuilder<T>& b, const char* name, qint32 F::*field)
{
    b.prop(
        QString::fromLatin1(name), [field](T* t) { return t->*field; },
        [field](T* t, qint32 v) { t->*field = v; });
}
}  // namespace

void SetViewControlMakers(TTreeViewPartMaker tree, TListViewPartMaker list)
{
    TreeMaker() = std::move(tree);
    ListMaker() = std::move(list);
}

// ---------------------------------------------------------------- TKavra_TreeView

KAVRA_IMPLEMENT(TKavra_TreeView, kUnit)

TElement* TKavra_TreeView::TNode::Element() const { return ElementFromHandle(element); }

void TKavra_TreeView::DescribeClass(TClassBuilder<TKavra_TreeView>& b)
{
    using C = TKavra_TreeView;
    BoolField(b, "ShowOwners", &C::ShowOwners);
    StringField(b, "StatusText", &C::StatusText);
    b.readOnly("SelectedElement", [](C* t) { return t->SelectedElement(); }).never();
    StringField(b, "OnSelectScript", &C::OnSelectScript);
    b.writeOnly("Check", [](C* t, bool v) { t->SetCheck(v); }).never();
    BoolField(b, "Updating", &C::Updating);
    b.prop("StopClassList", &C::StopClassList, &C::SetStopClassList);
    b.readOnly("SelectedPath", &C::SelectedPath).never();
}

TKavra_TreeView::~TKavra_TreeView() { ClearNodes(); }

// Calling an empty std::function throws, hence the test first; without a maker the view simply has
// no control.
TWindowPart* TKavra_TreeView::CreateControl() { return TreeMaker() ? TreeMaker()(*this) : nullptr; }

void TKavra_TreeView::ClearNodes()
{
    // The selection points into the nodes freed by the next statement, so it is dropped first.
    m_selected = nullptr;
    m_roots.clear();
}

bool TKavra_TreeView::IsStopClass(TElement* e) const
{
    if (!m_useStopClasses || !e) return false;
    // InheritsFrom lets a listed class stop its descendants too. Null entries in the list are
    // passed over.
    for (TElementClass cls : m_stopClasses)
        if (cls && e->InheritsFrom(cls)) return true;
    return false;
}

// Appends a node as the last child of parent, or as a new root when parent is null. The returned
// pointer stays valid while the vector grows, since only the unique_ptr moves and not the node.
// The text is a copy of the element's name at this moment.
TKavra_TreeView::TNode* TKavra_TreeView::AddChild(TNode* parent, TElement* element)
{
    auto node = std::make_unique<TNode>();
    node->element = ElementHandle(element);
    node->text = element ? element->GetName() : QString();
    node->parent = parent;
    TNode* made = node.get();
    if (parent)
        parent->children.push_back(std::move(node));
    else
        m_roots.push_back(std::move(node));
    return made;
}

// The placeholder is no dummy: it is the real first child, or the first owner when ShowOwners is
// set. Expand relies on this and adds the rest from index 1. A node that gets no placeholder has
// no expand button, which is how stop classes and empty entities become leaves. Stop classes count
// only when browsing children.
void TKavra_TreeView::AddPlaceholder(TNode* node)
{
    TElement* e = node->Element();
    if (!e) return;
    if (ShowOwners) {
        if (auto* envelope = dynamic_cast<TEnvelopeEntity*>(e)) {
            if (envelope->Owner()) AddChild(node, envelope->Owner());
        } else if (e->GetOwnersCount() > 0) {
            AddChild(node, e->GetOwnerEntity(0));
        }
        return;
    }
    auto* entity = dynamic_cast<TEntity*>(e);
    if (entity && !IsStopClass(entity) && entity->Count() > 0) AddChild(node, entity->Get(0));
}

void TKavra_TreeView::SetInput(TElement* e)
{
    TKavraControlTool::SetInput(e);
    if (!e) {
        ClearNodes();
        ShowChanges(*this);
        return;
    }
    TNode* root = AddChild(nullptr, e);
    AddPlaceholder(root);
    // Selecting the new root also posts OnSelectScript, unless Updating is set.
    Select(root);
    ShowChanges(*this);
}

// Completes the level that the placeholder began. For an entity of three elements the node already
// holds child 0, so this adds 1 and 2. Each child receives a placeholder of its own, which keeps
// the tree one level ahead of what is open. The expanded flag makes a second call harmless, as it
// would otherwise add the same children again.
void TKavra_TreeView::Expand(TNode* node)
{
    if (!node || node->expanded) return;
    node->expanded = true;
    if (!node->children.empty()) AddPlaceholder(node->children.front().get());
    TElement* e = node->Element();
    if (!e) return;
    if (ShowOwners) {
        // An envelope is browsed through its single Owner, which the placeholder already shows, so
        // there is nothing to add.
        if (dynamic_cast<TEnvelopeEntity*>(e)) return;
        for (int i = 1; i < e->GetOwnersCount(); ++i) AddPlaceholder(AddChild(node, e->GetOwnerEntity(i)));
        ShowChanges(*this);
        return;
    }
    if (auto* entity = dynamic_cast<TEntity*>(e))
        for (int i = 1; i < entity->Count(); ++i) AddPlaceholder(AddChild(node, entity->Get(i)));
    ShowChanges(*this);
}

// Frees the whole level below the node and leaves it as it was before Expand. The selection is
// moved first because it may point into that level: with A.B.C selected, closing A climbs from C
// to B, finds A as B's parent and selects A. No script is posted for this move, and
// SelectedElement keeps its earlier value until Select or SetCheck updates it.
void TKavra_TreeView::Collapse(TNode* node)
{
    if (!node) return;
    // A selected node inside the level that goes leaves the selection on
    // the closed node.
    for (TNode* s = m_selected; s; s = s->parent)
        if (s->parent == node) {
            m_selected = node;
            break;
        }
    node->expanded = false;
    node->children.clear();
    // Must follow the clear, since the placeholder has to be child 0 and the only child.
    AddPlaceholder(node);
    ShowChanges(*this);
}

// Records the node and, unless Updating is set, publishes it to scripts. While Updating is set
// only m_selected changes, so SelectedPath follows the new node but SelectedElement and StatusText
// keep the old one. A null node, or one whose element is gone, clears the selected element without
// a script.
void TKavra_TreeView::Select(TNode* node)
{
    m_selected = node;
    TElement* e = node ? node->Element() : nullptr;
    if (!e) {
        m_selectedElement = 0;
        return;
    }
    if (Updating) return;
    // R+ means that the class registered under this name is the element's own class. An element
    // Road of such a class TRoad gives "Road (TRoad) R+".
    const QString cls = e->ClassName();
    StatusText = e->GetName() + QStringLiteral(" (") + cls + QLatin1Char(')')
        + (GetKavraClass(cls) == &e->ClassType() ? QStringLiteral(" R+") : QStringLiteral(" R-"));
    // Stored before posting, so that the script finds the new element in SelectedElement.
    m_selectedElement = ElementHandle(e);
    PostScript(OnSelectScript);
}

TElement* TKavra_TreeView::SelectedElement() const { return ElementFromHandle(m_selectedElement); }

QString TKavra_TreeView::SelectedPath() const
{
    QStringList texts;
    for (TNode* n = m_selected; n; n = n->parent) texts.prepend(n->text);
    return texts.join(QLatin1Char('.'));
}

// Brings a node's children in line with the model while keeping the nodes that still match, with
// their open levels. It recurses into the matched children of open nodes; a closed node just gets
// a fresh placeholder.
void TKavra_TreeView::Refresh(TNode* node)
{
    auto* entity = dynamic_cast<TEntity*>(node->Element());
    // Drops the children from an index on. If the selection lies in one of them, at any depth, it
    // moves up to this node before the child is freed.
    auto dropChildren = [&](size_t from) {
        for (size_t k = from; k < node->children.size(); ++k)
            for (TNode* s = m_selected; s; s = s->parent)
                if (s == node->children[k].get()) {
                    m_selected = node;
                    break;
                }
        node->children.resize(from);
    };
    if (!entity || entity->Count() == 0) {
        dropChildren(0);
        return;
    }
    if (!node->expanded) {
        dropChildren(0);
        AddPlaceholder(node);
        return;
    }
    // The children matched to the entity's elements by position.
    size_t k = 0;
    for (int i = 0; i < entity->Count(); ++i) {
        TElement* wanted = entity->Get(i);
        // Children that differ from the wanted element are erased until one matches or none are
        // left. With children A, B, C and a model of A, C, B goes and C is kept. With children A,
        // B and a model of A, X, B, B is erased while looking for X and then made anew, closed.
        while (k < node->children.size() && node->children[k]->Element() != wanted) {
            for (TNode* s = m_selected; s; s = s->parent)
                if (s == node->children[k].get()) {
                    m_selected = node;
                    break;
                }
            node->children.erase(node->children.begin() + std::ptrdiff_t(k));
        }
        if (k < node->children.size()) {
            Refresh(node->children[k].get());
        } else {
            // Reached only when k is past the last child, so appending puts the node at its right
            // position.
            AddPlaceholder(AddChild(node, wanted));
        }
        ++k;
    }
    dropChildren(k);
}

void TKavra_TreeView::SetCheck(bool v)
{
    // Only writing true has an effect, and an empty tree has nothing to refresh.
    if (!v || m_roots.empty()) return;
    try {
        Refresh(m_roots.front().get());
    } catch (const std::exception&) {
        dx::ui::ui().message(QStringLiteral("TreeView hyba!"));
    }
    // Also done after a failed refresh, since some nodes may already have changed.
    ShowChanges(*this);
    TElement* now = m_selected ? m_selected->Element() : nullptr;
    // Refresh may have moved the selection to a parent because its element left the model. The
    // script is posted only if the element really differs, which also catches a selection made
    // while Updating was set.
    if (now != SelectedElement()) {
        m_selectedElement = ElementHandle(now);
        PostScript(OnSelectScript);
    }
}

// Takes class names separated by commas, with spaces around them allowed. Nodes already made keep
// their placeholders until they are closed or refreshed, so the list is best set before the input.
void TKavra_TreeView::SetStopClassList(const QString& names)
{
    m_stopClassList = names;
    m_stopClasses.clear();
    for (const QString& name : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
        m_stopClasses.push_back(GetKavraClass(name.trimmed()));
    m_useStopClasses = !m_stopClasses.empty();
}

// ---------------------------------------------------------------- columns

KAVRA_IMPLEMENT(TKavra_ListColumn, kUnit)
KAVRA_IMPLEMENT(TKavra_ListColumns, kUnit)

void TKavra_ListColumn::DescribeClass(TClassBuilder<TKavra_ListColumn>& b)
{
    using C = TKavra_ListColumn;
    StringField(b, "PropertyName", &C::PropertyName);
    IntField(b, "Width", &C::Width);
    IntField(b, "PropertyType", &C::PropertyType);
}

void TKavra_ListColumns::DescribeClass(TClassBuilder<TKavra_ListColumns>& b)
{
    using C = TKavra_ListColumns;
    b.writeOnly("NextColumnName", &C::NextColumnName).never();
    b.readOnly("LastColumn", [](C* c) { return static_cast<TElement*>(c->LastColumn()); }).never();
}

void TKavra_ListColumns::NextColumnName(const QString& name)
{
    auto* column = new TKavra_ListColumn();
    column->SetName(name);
    AddElement(column);
}

TKavra_ListColumn* TKavra_ListColumns::LastColumn()
{
    // Null when there are no columns. A script can use this to fill in the column NextColumnName
    // has just added.
    return Count() > 0 ? dynamic_cast<TKavra_ListColumn*>(Get(Count() - 1)) : nullptr;
}

TKavra_ListColumn* TKavra_ListColumns::Column(int index)
{
    return index >= 0 && index < Count() ? dynamic_cast<TKavra_ListColumn*>(Get(index)) : nullptr;
}

// ---------------------------------------------------------------- TKavra_ListView

KAVRA_IMPLEMENT(TKavra_ListView, kUnit)

void TKavra_ListView::DescribeClass(TClassBuilder<TKavra_ListView>& b)
{
    using C = TKavra_ListView;
    b.prop(
         "SelectedElement", [](C* t) { return t->SelectedElement(); },
         [](C* t, TElement* e) { t->SetSelectedElement(e); })
        .never();
    b.readOnly("ChangedElement", [](C* t) { return t->ChangedElement(); }).never();
    b.readOnly("CHangedIsChecked", [](C* t) { return t->ChangedIsChecked(); }).never();
    StringField(b, "OnSelectScript", &C::OnSelectScript);
    StringField(b, "OnClickScript", &C::OnClickScript);
    StringField(b, "OnChangeScript", &C::OnChangeScript);
    b.prop("OnColumnClickScript", &C::OnColumnClickScript, &C::SetOnColumnClickScript);
    IntField(b, "ViewStyle", &C::ViewStyle);
    BoolField(b, "CheckBoxes", &C::CheckBoxes);
    BoolField(b, "ColumnAutoSize", &C::ColumnAutoSize);
    b.writeOnly("CheckAll", [](C* t, bool v) { t->SetCheckAll(v); }).never();
    BoolField(b, "CheckByProperty", &C::CheckByProperty);
    BoolField(b, "CHeckByPropertyReverse", &C::CheckByPropertyReverse);
    StringField(b, "CheckPropertyName", &C::CheckPropertyName);
    b.readOnly("Columns", [](C* t) { return static_cast<TElement*>(t->Columns()); }).never();
    BoolField(b, "ReadOnly", &C::ReadOnly);
    BoolField(b, "NoAutoNameColumn", &C::NoAutoNameColumn);
    BoolField(b, "AutoSort", &C::AutoSort);
    IntField(b, "SortByIndex", &C::SortByIndex);
    StringField(b, "SortBy", &C::SortBy);
    BoolField(b, "SortOrder", &C::SortOrder);
    b.readOnly("ActualColumn", [](C* t) { return static_cast<TElement*>(t->ActualColumn()); }).never();
}

TWindowPart* TKavra_ListView::CreateControl() { return ListMaker() ? ListMaker()(*this) : nullptr; }

TKavra_ListColumns* TKavra_ListView::Columns()
{
    // The handle saves the search by name on later calls. When it no longer leads to a columns
    // entity, the child is looked up again and created if absent, so callers never get null.
    if (auto* held = dynamic_cast<TKavra_ListColumns*>(ElementFromHandle(m_columnsEntity))) return held;
    auto* found = dynamic_cast<TKavra_ListColumns*>(FindElementName(QStringLiteral("COLUMNS")));
    if (!found) {
        found = new TKavra_ListColumns();
        found->SetName(QStringLiteral("COLUMNS"));
        AddElement(found);
    }
    m_columnsEntity = ElementHandle(found);
    return found;
}

TElement* TKavra_ListView::ItemElement(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? ElementFromHandle(m_items[size_t(index)].element)
                                                     : nullptr;
}

void TKavra_ListView::SetInput(TElement* e)
{
    // While this is set, SetItemChecked stores a state without posting OnChangeScript, so filling
    // the list does not look like user changes.
    m_ignoreChanges = true;
    TKavraControlTool::SetInput(e);
    m_items.clear();
    m_columns.clear();
    m_selected = -1;
    m_nameColumn = false;
    auto* entity = dynamic_cast<TEntity*>(e);
    if (!entity) {
        m_ignoreChanges = false;
        ShowChanges(*this);
        return;
    }
    TKavra_ListColumns* columns = Columns();
    const int userColumns = columns->Count();
    // The name column is left out only if there is a user column to take its place as the caption.
    m_nameColumn = !(userColumns > 0 && NoAutoNameColumn);
    if (m_nameColumn) m_columns.push_back({QStringLiteral("Name"), -2});
    for (int c = 0; c < userColumns; ++c) {
        TKavra_ListColumn* column = columns->Column(c);
        // A width of 0 becomes -1, sized to the content; a width of 120 is passed on as it is.
        m_columns.push_back(
            {column ? column->GetName() : QString(), column && column->Width != 0 ? column->Width : -1});
    }
    auto valueOf = [](TElement* element, TKavra_ListColumn* column) {
        return column && !column->PropertyName.isEmpty()
            ? element->GetPropertyStringByName(column->PropertyName)
            : QString();
    };
    for (int i = 0; i < entity->Count(); ++i) {
        TElement* element = entity->Get(i);
        // Skipped elements get no row, so a row number can differ from the element's position in
        // the entity. Use ItemElement to get from a row to its element.
        if (!element) continue;
        TItem item;
        item.element = ElementHandle(element);
        int first = 0;
        // With user columns P and Q, a name column gives the name as caption and P, Q as subitems.
        // Without it P is the caption and only Q is a subitem, so the loop below starts at 1.
        if (m_nameColumn) {
            item.caption = element->GetName();
        } else {
            item.caption = valueOf(element, columns->Column(0));
            first = 1;
        }
        // The inequality flips the property when CheckByPropertyReverse is set: true with reverse
        // gives an unchecked row, false with reverse a checked one.
        if (CheckBoxes && CheckByProperty)
            item.checked = element->GetPropertyBooleanByName(CheckPropertyName) != CheckByPropertyReverse;
        for (int c = first; c < userColumns; ++c) item.subItems << valueOf(element, columns->Column(c));
        m_items.push_back(item);
    }
    m_ignoreChanges = false;
    ShowChanges(*this);
}

void TKavra_ListView::SelectItem(int index)
{
    // Selecting the current row again posts nothing, and -1 clears the selection without a script.
    if (index < -1 || index >= int(m_items.size()) || index == m_selected) return;
    m_selected = index;
    if (index < 0) return;
    PostScript(OnSelectScript);
}

void TKavra_ListView::Click() { PostScript(OnClickScript); }

void TKavra_ListView::SetItemChecked(int index, bool checked)
{
    if (index < 0 || index >= int(m_items.size())) return;
    TItem& item = m_items[size_t(index)];
    if (m_ignoreChanges) {
        item.checked = checked;
        return;
    }
    const bool before = item.checked;
    item.checked = checked;
    if (before == checked) return;
    // The row and its state are stored before posting, as the script reads them through
    // ChangedElement and ChangedIsChecked.
    m_changed = item.element;
    m_changedChecked = checked;
    PostScript(OnChangeScript);
}

void TKavra_ListView::ColumnClick(int column)
{
    if (!AutoSort) return;
    // The name column shifts the user columns by one: a click on shown column 2 means user column
    // 1, and a click on the name gives -1, with no actual column. SortOrder flips at each click,
    // also when the column changes. The rows are not reordered here.
    const int index = m_nameColumn ? column - 1 : column;
    TKavra_ListColumn* user = index >= 0 ? Columns()->Column(index) : nullptr;
    m_actualColumn = ElementHandle(user);
    SortOrder = !SortOrder;
    SortByIndex = index;
    PostScript(m_onColumnClickScript);
}

// Selects the first row showing the element; null or an element not in the list leaves nothing
// selected. Unlike SelectItem it posts no script.
void TKavra_ListView::SetSelectedElement(TElement* e)
{
    m_selected = -1;
    for (size_t i = 0; e && i < m_items.size(); ++i)
        if (ElementFromHandle(m_items[i].element) == e) {
            m_selected = int(i);
            break;
        }
    ShowChanges(*this);
}

TElement* TKavra_ListView::ChangedElement() const { return ElementFromHandle(m_changed); }

void TKavra_ListView::SetCheckAll(bool v)
{
    // Posts OnChangeScript once for each row that changes: with five rows of which two are
    // checked, checking all posts three. Only one changed row is remembered, so a later change
    // replaces the one before.
    for (int i = 0; i < int(m_items.size()); ++i) SetItemChecked(i, v);
    ShowChanges(*this);
}

void TKavra_ListView::SetOnColumnClickScript(const QString& v)
{
    m_onColumnClickScript = v;
    // Headers count as clickable only while there is a script, and the redraw lets the window pick
    // that up.
    m_columnsClickable = !v.isEmpty();
    ShowChanges(*this);
}

TKavra_ListColumn* TKavra_ListView::ActualColumn() const
{
    return dynamic_cast<TKavra_ListColumn*>(ElementFromHandle(m_actualColumn));
}

void RegisterViewControlClasses()
{
    RegisterKavraClass<TKavra_TreeView>();
    RegisterKavraClass<TKavra_ListView>();
    RegisterKavraClass<TKavra_ListColumn>();
    RegisterKavraClass<TKavra_ListColumns>();
    RegisterPageFormClasses();
}
