/*
 * Drives two inspection windows, one that browses an element's children or owners and one that
 * shows and edits its published properties, while the windows themselves stay behind view
 * interfaces. Each tool gets its view from a replaceable maker the first time Form is called, and
 * keeps its own caption and bounds so that these have values without a view. DoIt takes the tool's
 * input, prepares the view and shows it; the view then calls back for details, commands and edits.
 * Closing a window frees its tool only after a turn of the event loop, since the call comes from
 * the window's own handlers. Column layouts and node images come from the class models in the
 * world's system register.
 */
#include "gis/inspect/inspect.h"

#include "core/model/entity.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/tools/models.h"
#include "core/tools/technology.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QTimer>

KAVRA_IMPLEMENT(TExplorer, "Explorer")
KAVRA_IMPLEMENT(TObjectPropertyEditor, "Explorer")

namespace {

// The message on which a map tool draws its view again (all of it when
// the message carries no element).
constexpr int kReViewMessage = 34;

// Every tool of the main tool is asked to draw again; the map views do,
// the others let the message pass.
void ReViewAll(TElement& sender)
{
    TWorld* world = World();
    TTechnology* main = world ? world->MainTool() : nullptr;
    if (!main) return;
    for (int i = 0; i < main->ToolCount(); ++i)
        if (TTool* tool = main->Tool(i); tool && tool != &sender)
            sender.PostMsg(kReViewMessage, tool, nullptr, false);
}

TExplorerViewMaker& ExplorerMaker()
{
    // Made on first use, so a maker can be set during static initialisation without depending on
    // the order of the source files.
    static TExplorerViewMaker maker;
    return maker;
}

TPropertyEditorViewMaker& EditorMaker()
{
    static TPropertyEditorViewMaker maker;
    return maker;
}

// Out of its owners (the main tool's tools) and freed once the event loop
// has left the window's handlers.
void FreeLater(TElement* tool)
{
    // The handle is captured instead of the pointer, because the tool may be gone before the timer
    // fires; the lookup then gives null and nothing is done.
    const quint32 handle = ElementHandle(tool);
    QTimer::singleShot(0, QCoreApplication::instance(), [handle] {
        TElement* self = ElementFromHandle(handle);
        if (!self) return;
        // From the last owner down, as each removal shortens the list that is being walked.
        for (int i = self->GetOwnersCount() - 1; i >= 0; --i)
            if (TEntity* owner = self->GetOwnerEntity(i)) owner->RemoveElement(self);
        delete self;
    });
}

}  // namespace

// ---- the explorer ----

QList<TElement*> ExplorerChildren(TElement* element, bool owners)
{
    // Lists what the explorer shows below an element, its owners or its children, with empty slots
    // left out. An envelope answers with its single Owner instead of the general owner list. A
    // null element, or one that is no entity, has no children to list.
    QList<TElement*> out;
    if (!element) return out;
    if (owners) {
        if (auto* envelope = dynamic_cast<TEnvelopeEntity*>(element)) {
            if (envelope->Owner()) out.append(envelope->Owner());
            return out;
        }
        for (int i = 0; i < element->GetOwnersCount(); ++i)
            if (TElement* o = element->GetOwnerEntity(i)) out.append(o);
        return out;
    }
    if (auto* entity = dynamic_cast<TEntity*>(element))
        for (int i = 0; i < entity->Count(); ++i)
            if (TElement* e = entity->Get(i)) out.append(e);
    return out;
}

QString ExplorerStatusText(TElement* element)
{
    if (!element) return {};
    const QString cls = element->ClassName();
    // R+ means that the registry holds this very class under the class name; R- means that it
    // holds none or a different one. A registered owner entity named vrstva reads "vrstva
    // (TOwnerEntity) R+".
    return element->GetName() + QStringLiteral(" (") + cls + u')'
        + (GetKavraClass(cls) == &element->ClassType() ? QStringLiteral(" R+") : QStringLiteral(" R-"));
}

QStringList ExplorerDetailRow(TElement* element)
{
    if (!element) return {};
    int owners = element->GetOwnersCount();
    // An envelope is counted by its own Owner, as in ExplorerChildren, so the number agrees with
    // the owners listed for it.
    if (auto* envelope = dynamic_cast<TEnvelopeEntity*>(element)) owners = envelope->Owner() ? 1 : 0;
    auto* entity = dynamic_cast<TEntity*>(element);
    return {element->GetName(), QString::number(entity ? entity->Count() : 0), QString::number(owners)};
}

namespace {

// The order must match the cells of ExplorerDetailRow. DetailList also compares against this list
// to recognise the standard layout.
const QStringList& DesignColumns()
{
    static const QStringList columns {
        QStringLiteral("Name"), QStringLiteral("Count"), QStringLiteral("Owners")};
    return columns;
}

// The system register's class model of a class, none without one.
TRegisterClassModel* ClassModelOf(TElementClass cls)
{
    TWorld* world = World();
    if (!world || !cls) return nullptr;
    return dynamic_cast<TRegisterClassModel*>(world->SystemRegister()->ClassModels()->GetItemForClass(cls));
}

TRegisterClassModel* ClassModelNamed(const QString& name)
{
    TWorld* world = World();
    if (!world || name.isEmpty()) return nullptr;
    return dynamic_cast<TRegisterClassModel*>(
        world->SystemRegister()->ClassModels()->GetItemForClassName(name));
}

// A property's value as text; empty where the element has no such property
// or reading it fails.
QString PropertyText(TElement* element, const QString& name)
{
    if (!element->HasPropertyByName(name)) return {};
    try {
        return element->GetPropertyStringByName(name);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

// Returns the maker that was set before, so a caller can put it back. Views already made are kept,
// since Form asks the maker only while a tool has none.
TExplorerViewMaker SetExplorerViewMaker(TExplorerViewMaker maker)
{
    TExplorerViewMaker old = std::move(ExplorerMaker());
    ExplorerMaker() = std::move(maker);
    return old;
}

void TExplorer::DescribeClass(TClassBuilder<TExplorer>& b)
{
    using T = TExplorer;
    b.prop(
        "Modal", [](T* t) { return t->Modal; }, [](T* t, bool v) { t->Modal = v; });
    b.prop(
        "Left", [](T* t) { return t->Bound(0); }, [](T* t, qint32 v) { t->SetBound(0, v); });
    b.prop(
        "Top", [](T* t) { return t->Bound(1); }, [](T* t, qint32 v) { t->SetBound(1, v); });
    b.prop(
        "Width", [](T* t) { return t->Bound(2); }, [](T* t, qint32 v) { t->SetBound(2, v); });
    b.prop(
        "Height", [](T* t) { return t->Bound(3); }, [](T* t, qint32 v) { t->SetBound(3, v); });
    b.prop(
        "Caption", [](T* t) { return t->Caption(); }, [](T* t, const QString& v) { t->SetCaption(v); });
    b.prop(
        "ShowOwners", [](T* t) { return t->ShowOwners; }, [](T* t, bool v) { t->ShowOwners = v; });
    b.prop(
        "DontShowList", [](T* t) { return t->DontShowList; }, [](T* t, bool v) { t->DontShowList = v; });
}

TExplorer::TExplorer() = default;

TExplorer::~TExplorer() = default;

TExplorerView* TExplorer::Form()
{
    // While no maker is set the result is null, and the next call tries again. A caption given
    // earlier is passed on to the new view; an empty one leaves the view's own title alone.
    if (!m_view && ExplorerMaker()) {
        m_view = ExplorerMaker()(*this);
        if (m_view && !m_caption.isEmpty()) m_view->SetCaption(m_caption);
    }
    return m_view.get();
}

QString TExplorer::Caption() const { return m_view ? m_view->Caption() : m_caption; }

void TExplorer::SetCaption(const QString& caption)
{
    // Stored before Form is called, because a view made there reads the caption from this field.
    m_caption = caption;
    if (TExplorerView* v = Form()) v->SetCaption(caption);
}

int TExplorer::Bound(int which) const
{
    // The index runs from 0 to 3 for left, top, width and height; others read as 0 and are ignored
    // when set. Once there is a view its own value counts, not the stored one.
    if (which < 0 || which > 3) return 0;
    return m_view ? m_view->Bound(which) : m_bounds[which];
}

void TExplorer::SetBound(int which, int value)
{
    if (which < 0 || which > 3) return;
    m_bounds[which] = value;
    if (TExplorerView* v = Form()) v->SetBound(which, value);
}

void TExplorer::DoIt()
{
    TElement* input = Input();
    if (!input) return;
    TExplorerView* view = Form();
    if (!view) return;
    // The root is set first, so the view has its content when it is shown.
    view->SetRoot(input, ShowOwners, DontShowList);
    view->ShowView(Modal);
}

void TExplorer::Command(int message, TElement* element)
{
    if (!element) return;
    // "OIL" names no receiver either: every command goes to the main tool.
    element->PostMsg(message, nullptr, element, false);
}

void TExplorer::WindowClosed()
{
    // The callback is taken away before hiding, so that the hidden window does not schedule a
    // release of its own. The watch list itself goes with the explorer.
    if (m_watches) {
        m_watches->SetOnClosed(nullptr);
        m_watches->HideWindow();
    }
    FreeLater(this);
}

void TExplorer::ToggleWatches(TElement* element)
{
    if (m_watches) {
        closeWatches();
        return;
    }
    m_watches = std::make_unique<TWatchList>();
    // The explorer may be freed before the delayed release runs, so the lambda finds it again by
    // handle.
    const quint32 self = ElementHandle(this);
    // Closed by the user: let go of them once their window's handlers are
    // done.
    TWatchList* watches = m_watches.get();
    m_watches->SetOnClosed([self, watches] {
        QTimer::singleShot(0, QCoreApplication::instance(), [self, watches] {
            auto* explorer = dynamic_cast<TExplorer*>(ElementFromHandle(self));
            // The raw pointer is only compared, not followed. If the user closed the watches and
            // opened new ones before the timer fired, m_watches holds another list, which must
            // stay.
            if (explorer && explorer->m_watches.get() == watches) explorer->m_watches.reset();
        });
    });
    m_watches->SetElement(element);
    TWatchView* view = m_watches->Form();
    // Evaluated before the window is shown, so it opens with values. This also runs when there is
    // no view.
    m_watches->EvaluateAll();
    if (view) view->ShowView();
}

void TExplorer::Selected(TElement* element)
{
    if (!m_watches) return;
    m_watches->SetElement(element);
    m_watches->EvaluateAll();
}

// Builds the detail table. For owners it has the standard columns. For children the columns follow
// the class model of the element: its SubClass names a second model, whose property models give
// one column each after Name. The layout is kept in m_columns and m_propertyNames between calls,
// and the owners table leaves it untouched.
TExplorerDetail TExplorer::DetailList(TElement* element, bool owners)
{
    TExplorerDetail detail;
    if (m_columns.isEmpty()) m_columns = DesignColumns();
    if (owners) {
        detail.columns = DesignColumns();
        for (TElement* e : ExplorerChildren(element, true)) detail.rows.append(ExplorerDetailRow(e));
        return detail;
    }
    if (element) {
        TRegisterClassModel* model = ClassModelOf(&element->ClassType());
        TRegisterClassModel* sub = model ? ClassModelNamed(model->SubClass) : nullptr;
        // The last models are remembered as handles, since a model may be freed between two calls.
        auto* lastModel = ElementFromHandle(m_lastClassModel);
        auto* lastSub = ElementFromHandle(m_lastSubModel);
        // The columns are rebuilt only when both models differ from the last ones. Two classes
        // with the same sub model share the layout, because it comes from the sub model alone.
        // Going from a class with a sub model to one without leaves the single column Name.
        if (model != lastModel && sub != lastSub) {
            m_lastClassModel = ElementHandle(model);
            m_lastSubModel = ElementHandle(sub);
            m_columns = QStringList {QStringLiteral("Name")};
            m_propertyNames.clear();
            TOwnerEntity* properties = sub ? sub->PropertyModels() : nullptr;
            for (int i = 0; properties && i < properties->Count(); ++i) {
                TElement* p = properties->Get(i);
                if (!p) continue;
                const QString alias = p->HasPropertyByName(QStringLiteral("Alias"))
                    ? p->GetPropertyStringByName(QStringLiteral("Alias"))
                    : QString();
                // The alias is only the heading; the value is read by the property's real name.
                // With properties Colour, alias Barva, and Width without an alias, the headings
                // are Name, Barva, Width and the names kept are Colour, Width.
                m_columns.append(alias.isEmpty() ? p->GetName() : alias);
                m_propertyNames.append(p->GetName());
            }
        }
    }
    detail.columns = m_columns;
    // The headings alone do not decide: a sub model could give aliases that read Count and Owners,
    // and its rows must still show property values.
    const bool designed = m_columns == DesignColumns() && m_propertyNames.isEmpty();
    for (TElement* e : ExplorerChildren(element, false)) {
        if (designed) {
            detail.rows.append(ExplorerDetailRow(e));
            continue;
        }
        QStringList row {e->GetName()};
        // One cell for each kept name, in heading order. PropertyText gives an empty text for a
        // child without the property, so the cells stay aligned with the columns.
        for (const QString& name : std::as_const(m_propertyNames)) row.append(PropertyText(e, name));
        detail.rows.append(row);
    }
    return detail;
}

void TExplorer::closeWatches()
{
    // Freed here, the window tells nobody of its going.
    std::unique_ptr<TWatchList> watches = std::move(m_watches);
    // The member is already empty when the list is destroyed at the end of this function, so code
    // that runs meanwhile sees no watches.
    if (watches) watches->SetOnClosed(nullptr);
}

// ---- the property editor ----

TPropertyEditorViewMaker SetPropertyEditorViewMaker(TPropertyEditorViewMaker maker)
{
    TPropertyEditorViewMaker old = std::move(EditorMaker());
    EditorMaker() = std::move(maker);
    return old;
}

void TObjectPropertyEditor::DescribeClass(TClassBuilder<TObjectPropertyEditor>& b)
{
    using T = TObjectPropertyEditor;
    b.prop(
        "Left", [](T* t) { return t->Bound(0); }, [](T* t, qint32 v) { t->SetBound(0, v); });
    b.prop(
        "Top", [](T* t) { return t->Bound(1); }, [](T* t, qint32 v) { t->SetBound(1, v); });
    b.prop(
        "Width", [](T* t) { return t->Bound(2); }, [](T* t, qint32 v) { t->SetBound(2, v); });
    b.prop(
        "Height", [](T* t) { return t->Bound(3); }, [](T* t, qint32 v) { t->SetBound(3, v); });
    b.prop(
        "Caption", [](T* t) { return t->Caption(); }, [](T* t, const QString& v) { t->SetCaption(v); });
}

TObjectPropertyEditor::TObjectPropertyEditor() = default;

TObjectPropertyEditor::~TObjectPropertyEditor() = default;

TPropertyEditorView* TObjectPropertyEditor::Form()
{
    if (!m_view && EditorMaker()) {
        m_view = EditorMaker()(*this);
        if (m_view) m_view->SetCaption(m_caption);
    }
    return m_view.get();
}

QString TObjectPropertyEditor::Caption() const { return m_view ? m_view->Caption() : m_caption; }

void TObjectPropertyEditor::SetCaption(const QString& caption)
{
    m_caption = caption;
    if (TPropertyEditorView* v = Form()) v->SetCaption(caption);
}

int TObjectPropertyEditor::Bound(int which) const
{
    if (which < 0 || which > 3) return 0;
    return m_view ? m_view->Bound(which) : m_bounds[which];
}

void TObjectPropertyEditor::SetBound(int which, int value)
{
    if (which < 0 || which > 3) return;
    m_bounds[which] = value;
    if (TPropertyEditorView* v = Form()) v->SetBound(which, value);
}

void TObjectPropertyEditor::DoIt()
{
    TElement* input = Input();
    if (!input) return;
    m_label
        = GetPublishedPropText(input, QStringLiteral("NAME")) + QStringLiteral(" : ") + input->ClassName();
    // The most derived of the element base classes the input belongs to.
    TElementClass base = nullptr;
    // Ordered from the most derived class to the root, and the first match wins. An input that is
    // a TNameEntity but no TOwnerEntity stops at the second entry.
    for (TElementClass cls :
        {&TOwnerEntity::StaticClass(), &TNameEntity::StaticClass(), &TEntity::StaticClass(),
            &TOwnerElement::StaticClass(), &TNameElement::StaticClass(), &TElement::StaticClass()})
        if (input->ClassType().InheritsFrom(cls)) {
            base = cls;
            break;
        }
    m_elementTab = base != nullptr;
    m_elementTabCaption = base ? base->name : QString();
    // FillGrids uses this count as a boundary in the property list, which relies on the inherited
    // properties coming before the class's own.
    m_basePropCount = base ? base->PropCount() : 0;
    // The view is made before the grids are filled, so that the refresh at the end of FillGrids
    // reaches it.
    TPropertyEditorView* view = Form();
    FillGrids();
    if (view) view->ShowView();
}

void TObjectPropertyEditor::FillGrids()
{
    TElement* input = Input();
    for (QList<TPropertyRow>& rows : m_rows) rows.clear();
    if (!input) return;
    const TClassInfo& cls = input->ClassType();
    for (int i = 0; i < cls.PropCount(); ++i) {
        const TPropInfo* p = cls.PropAt(i);
        if (!p) continue;
        QString value;
        try {
            if (p->kind == tkClass) {
                // An object property shows the name of the object it points to, or nil. A property
                // that cannot be read keeps an empty value but still gets its row.
                TElement* object = GetPublishedObjectProp(input, p->name);
                value = object ? object->GetName() : QStringLiteral("nil");
            } else if (p->CanRead()) {
                value = PropValueToText(input, *p);
            }
        } catch (const std::exception&) {
            dx::ui::ui().message(QStringLiteral("Error filling property form (") + p->name + u')');
            // The first property that fails ends the filling: the rows before it stay, and it and
            // those after it are missing.
            break;
        }
        // Page 0 takes the base class's properties, page 2 the methods and page 1 the rest. With a
        // base count of 4, indexes 0 to 3 go to page 0 whatever their kind, and a method at index
        // 4 goes to page 2.
        const int page = i < m_basePropCount ? 0 : p->kind == tkMethod ? 2 : 1;
        m_rows[page].append({p->name, value});
    }
    m_filled = true;
    if (m_view) m_view->Refresh();
}

void TObjectPropertyEditor::EditRow(int page, int row, const QString& text)
{
    TElement* input = Input();
    if (!input || page < 0 || page > 2 || row <= 0 || row >= m_rows[page].size()) return;
    const QString name = m_rows[page][row].name;
    // Looked up by name, because a row number counts within its page and is not an index into the
    // class's properties.
    const int index = FindPublishedPropIndex(input, name);
    if (index < 0) return;
    if (GetPublishedPropKind(input, index) == tkClass) {
        // A property that holds an object is not set from the text: a message asks for that object
        // to be edited. When it holds none, the text is applied as for other properties.
        if (TElement* object = GetPublishedObjectProp(input, name)) {
            object->PostMsg(tm_EditElement, nullptr, object, false);
            return;
        }
    }
    try {
        SetPublishedPropText(input, name, text);
        // What the element looks like may have changed with the value (a
        // colour, a symbol, a layer's visibility): the views draw again.
        ReViewAll(*this);
    } catch (const std::exception& e) {
        dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Error);
    }
    // Filled again after a failure too, so the grid shows the value the element really has and not
    // the text that was typed.
    FillGrids();
}

void TObjectPropertyEditor::Post(int message)
{
    if (TElement* input = Input()) PostMsg(message, nullptr, input, false);
}

void TObjectPropertyEditor::WindowClosed() { FreeLater(this); }

void RegisterInspectionClasses()
{
    // Later calls return without registering the classes a second time.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TExplorer>();
    RegisterKavraClass<TObjectPropertyEditor>();
}

QStringList ExplorerImageFiles()
{
    QStringList files;
    TWorld* world = World();
    if (!world) return files;
    TStringListElement* images = world->SystemRegister()->Images();
    for (int i = 0; i < images->Count(); ++i) {
        // Blank entries are dropped, and the others are resolved against the root directory.
        // Without a world the list is empty.
        const QString name = images->GetString(i).trimmed();
        if (!name.isEmpty()) files << FromRootDirectory(name);
    }
    return files;
}

std::pair<int, int> ExplorerNodeImages(TElement* element)
{
    TRegisterClassModel* model = element ? ClassModelOf(&element->ClassType()) : nullptr;
    // The pair -1, -1 stands for no image: for a null element, without a world, or for a class
    // that has no model in the register.
    if (!model) return {-1, -1};
    return {model->ImageIndex, model->ImageSelectedIndex};
}
