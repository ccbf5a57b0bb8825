/*
 * Keeps a list of actions, shows each as a button on a tool bar, and switches the form's active
 * tool when a tool action is executed. Actions may be made before or after the window: those made
 * earlier get their buttons in CreateForm, later ones at once. m_actual is shared by both uses, as
 * the action last made or found by name and as the one whose button is down. The actions belong to
 * the form, while the buttons and handlers hold plain pointers to them, so the buttons have to go
 * first.
 */
#include "gis/taskforms/taskform.h"

#include "gis/tools/actionprops.h"

#include "core/model/registry.h"
#include "core/tools/models.h"
#include "core/values/values.h"
#include "gis/tools/interaction.h"
#include "platform/paths/rootpaths.h"

namespace {
const char* const kUnit = "t_TaskForm";
constexpr qint32 kGrey = 8421504;

// A colour as the window system keeps it: red in the low byte.
qint32 WindowsColor(QRgb rgb) { return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16); }
}  // namespace

KAVRA_IMPLEMENT(TTaskForm, kUnit)

void TTaskForm::DescribeClass(TClassBuilder<TTaskForm>& b)
{
    DescribeToolBarSettings(b, false);
    b.writeOnly("NewImage", &TTaskForm::NewImage).never();
    // The written text is ignored; writing the property is itself the command that makes the
    // action.
    b.writeOnly("NewScriptAction", [](TTaskForm* f, const QString&) { f->NewScriptAction(); }).never();
    b.writeOnly("NewToolAction", [](TTaskForm* f, const QString&) { f->NewToolAction(); }).never();
    b.writeOnly("FindActionName", &TTaskForm::FindActionName).never();
    DescribeActualAction(b, false);
}

// No task of a new form is active.
TTaskForm::TTaskForm() { SetActiveToolIndex(-1); }

TTaskForm::~TTaskForm()
{
    // The buttons go before the actions they are bound to.
    if (TToolBarControl* bar = m_toolBar.get()) bar->ClearButtons();
}

std::unique_ptr<TToolForm> TTaskForm::CreateForm()
{
    TToolWindowFactory* factory = ToolWindowFactory();
    if (!factory) return nullptr;
    std::unique_ptr<TToolForm> form = factory->CreateForm(TFormKind::Extended);
    auto* window = dynamic_cast<TExtendedToolForm*>(form.get());
    // A window of another kind is handed on as it is, without a tool bar, and m_toolBar stays
    // empty.
    if (!window) return form;
    window->SetCaption(QStringLiteral("Task_Form"));
    window->SetWidth(65);
    window->SetHeight(236);
    window->SetAutoSize(true);
    window->SetPopupExplicit(true);
    if (TToolBarControl* bar = window->CreateToolBar(QStringLiteral("ToolBar"))) {
        bar->SetAutoDrag(true);
        // From here on, new actions put their own buttons on the bar.
        m_toolBar.reset(bar);
        // Buttons of the actions made before the window.
        for (const auto& a : m_actions) {
            if (auto* ta = dynamic_cast<TToolAction*>(a.get()))
                bar->InsertButton(ta, true, [this, ta] { ActionPopup(ta); });
            else
                bar->InsertButton(a.get(), false, nullptr);
        }
    }
    return form;
}

TToolBarControl* TTaskForm::ToolBar()
{
    // Asking for the bar builds the window if need be. The answer is still null when no window
    // could be made.
    if (!m_toolBar) Form();
    return m_toolBar.get();
}

void TTaskForm::CreateSelfByModel()
{
    TToolModel* model = SelfModel();
    if (!model) return;
    TFormTool::CreateSelfByModel();
    if (!model->NoImages()) {
        TStringListElement* images = model->Images();
        for (int i = 0; i < images->Count(); ++i) {
            // An image that throws is passed over, so the rest of the list is still loaded.
            try {
                NewImage(images->GetString(i));
            } catch (const std::exception&) {
            }
        }
    }
    // Each action made from the model became the actual one in turn. Without this reset, the first
    // press of the last button would count as a press of the current task and activate nothing.
    m_actual = nullptr;
}

TTool* TTaskForm::CreateToolByModel(TToolModel* model)
{
    if (!model) return nullptr;
    TTool* tool = TFormTool::CreateToolByModel(model);
    // Without a tool no action is made, so the bar gets no button that leads nowhere.
    if (!tool) return nullptr;
    TToolAction* action = NewToolAction();
    action->SetTool(tool);
    action->Caption = model->Alias;
    action->Hint = model->Comment;
    action->ImageIndex = model->ImageIndex;
    return tool;
}

TToolAction* TTaskForm::NewToolAction()
{
    auto owned = std::make_unique<TToolAction>();
    TToolAction* action = owned.get();
    action->Name = action->ClassName();
    action->DisableIfNoHandler = false;
    action->OnExecute = [this](TKavraAction* a) { ActionExecute(a); };
    // The list takes ownership, but the action itself does not move, so the plain pointer stays
    // valid when the list grows.
    m_actions.push_back(std::move(owned));
    m_actual = action;
    if (TToolBarControl* bar = m_toolBar.get())
        bar->InsertButton(action, true, [this, action] { ActionPopup(action); });
    return action;
}

// Unlike a tool action, this one is not tied to ActionExecute here, so its button is a plain one
// without a check state or popup.
TScriptAction* TTaskForm::NewScriptAction()
{
    auto owned = std::make_unique<TScriptAction>();
    TScriptAction* action = owned.get();
    action->Name = action->ClassName();
    action->DisableIfNoHandler = false;
    m_actions.push_back(std::move(owned));
    m_actual = action;
    if (TToolBarControl* bar = m_toolBar.get()) bar->InsertButton(action, false, nullptr);
    return action;
}

void TTaskForm::FindActionName(const QString& name)
{
    // Cleared first, so an unknown name leaves no actual action. With equal names the first one
    // made is found; new actions of one class share its name until they are renamed.
    m_actual = nullptr;
    for (const auto& a : m_actions) {
        if (a->Name.compare(name, Qt::CaseInsensitive) == 0) {
            m_actual = a.get();
            return;
        }
    }
}

void TTaskForm::ActionExecute(TKavraAction* sender)
{
    if (!sender) return;
    // The pressed button of the current task stays down.
    if (sender == m_actual) {
        // The early return keeps the running tool from being ended and started again, and the
        // owners from being told twice.
        sender->Checked = false;
        sender->Checked = true;
        return;
    }
    if (m_actual) m_actual->Checked = false;
    // The old tool is ended completely before the new one starts, so two tasks are not active at
    // once.
    if (TTool* active = GetActiveTool()) {
        if (active->DynamicTool) active->DestroyDynamicPart();
        if (auto* i = dynamic_cast<TInterfaceTool*>(active)) i->On_DeActivate();
        SetActiveTool(nullptr);
    }
    auto* action = dynamic_cast<TToolAction*>(sender);
    // An action that has no tool still becomes the current one. The form then has no active tool,
    // and the owners are told with a null tool.
    TTool* tool = action ? action->Tool() : nullptr;
    if (tool) {
        // The dynamic part is built before the tool becomes active, so On_Activate finds it in
        // place.
        if (tool->DynamicTool) tool->CreateDynamicPart();
        SetActiveTool(tool);
        if (auto* i = dynamic_cast<TInterfaceTool*>(tool)) i->On_Activate();
    }
    m_actual = sender;
    sender->Checked = true;
    // Sent last, so an owner that asks the form finds the new tool and action already set.
    PostMsgToOwners(tm_ExternalTaskSelected, tool, false);
}

void TTaskForm::NewImage(const QString& fileName)
{
    QImage image;
    qint32 transparent = kGrey;
    if (image.load(ExpandRootPath(fileName)) && !image.isNull()) {
        // The colour is turned from Qt's order into red-lowest order: red 255, green 128, blue 0
        // gives 255 + 128 * 256 = 33023.
        transparent = WindowsColor(image.pixel(0, 0));
    } else {
        // An unreadable file still takes a place in the list, so the image indexes of the actions
        // after it do not shift. The sizes are raised to at least 1, since an image of size 0
        // would be null.
        image = QImage(qMax(1, ImageWidth), qMax(1, ImageHeight), QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    m_images.push_back({image, transparent});
}

void RegisterTaskFormClasses() { RegisterKavraClass<TTaskForm>(); }
