/*
 * Runs a window whose tool bars hold buttons bound to tools. A pressed button posts a selection
 * message through its group's owners; the window receives it in HandleMessage, after its monitors
 * and the active tool have had their turn, and switches tools, tasks or task tools. Groups own
 * their actions and images, while the bars and the window's menus work with plain pointers to
 * those actions, so buttons and menus are cleared before actions are freed. The active tool is
 * kept on two levels: the window's active group, and that group's active tool. Shortcut scripts
 * turn a key press into a posted script message.
 */
#include "gis/tools/extendedform.h"

#include "gis/tools/actionprops.h"

#include "core/tools/models.h"
#include "core/values/values.h"
#include "gis/tools/frameselect.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QColor>

namespace {
const char* const kUnit = "t_ExtendedFormTool";
// 128 in each of the three channels (128 * 65536 + 128 * 256 + 128), so the value is the same
// whichever byte holds red.
constexpr qint32 kGrey = 8421504;

// A colour as the window system keeps it: red in the low byte.
qint32 WindowsColor(QRgb rgb) { return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16); }

// Goes by ownership, not by the active group, so a tool is found in whichever group owns it. Gives
// null for a null tool and for one with no such group above it, and callers report the second
// case.
TExtendedToolGroup* GroupOf(TTool* tool)
{
    return tool ? dynamic_cast<TExtendedToolGroup*>(tool->FindOwnerClass(&TExtendedToolGroup::StaticClass()))
                : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- TExtendedToolGroup

KAVRA_IMPLEMENT(TExtendedToolGroup, kUnit)

void TExtendedToolGroup::DescribeClass(TClassBuilder<TExtendedToolGroup>& b)
{
    DescribeToolBarSettings(b, true);
    // Lives in the tool bar, not in the group: without a bar it reads false and a write is
    // dropped.
    b.prop(
        "AutoDock",
        [](TExtendedToolGroup* g) {
            TToolBarControl* t = g->ToolBar();
            return t ? t->AutoDrag() : false;
        },
        [](TExtendedToolGroup* g, bool v) {
            if (TToolBarControl* t = g->ToolBar()) t->SetAutoDrag(v);
        });
    b.writeOnly("NewImage", &TExtendedToolGroup::NewImage).never();
    // The text written is ignored; the write itself is the command. The same holds for
    // NewToolAction.
    b.writeOnly("NewScriptAction", [](TExtendedToolGroup* g, const QString&) {
         g->NewScriptAction();
     }).never();
    b.writeOnly("NewToolAction", [](TExtendedToolGroup* g, const QString&) { g->NewToolAction(); }).never();
    b.writeOnly("NewSeparator", &TExtendedToolGroup::NewSeparator).never();
    b.writeOnly("FindActionName", &TExtendedToolGroup::FindActionName).never();
    DescribeActualAction(b, true);
    // Writing either value empties the group, false included.
    b.prop("Empty", &TExtendedToolGroup::Empty, [](TExtendedToolGroup* g, bool) { g->MakeEmpty(); }).never();
}

// No tool of a new group is active.
TExtendedToolGroup::TExtendedToolGroup() { SetActiveToolIndex(-1); }

// The bar's buttons refer to the actions in m_actions and to callbacks that capture this group.
// Members are destroyed after this body, so the buttons go while the actions still exist.
TExtendedToolGroup::~TExtendedToolGroup()
{
    if (TToolBarControl* bar = ToolBar()) bar->ClearButtons();
}

// Null when the group has no control yet or when the control is of another class, so callers test
// the result. The const_cast is there only to call Control() from a const method.
TToolBarControl* TExtendedToolGroup::ToolBar() const
{
    return dynamic_cast<TToolBarControl*>(const_cast<TExtendedToolGroup*>(this)->Control());
}

// The bar is named after the group as it is called at this moment, so the name has to be set
// earlier. A null form clears the reference but leaves the present control in place.
void TExtendedToolGroup::SetexForm(TExtendedToolForm* form)
{
    m_exForm.reset(form);
    if (!form) return;
    TToolBarControl* bar = form->CreateToolBar(QStringLiteral("tb_") + GetName());
    if (!bar) return;
    SetControl(bar);
}

// Does not call the base method, which would make a separate "tb_" bar.
void TMenuGroup::SetexForm(TExtendedToolForm* form)
{
    m_exForm.reset(form);
    if (!form) return;
    SetControl(form->MenuBar());
}

// Only passes the message upwards; the group does not offer it to its own tools here.
void TExtendedToolGroup::HandleMessage(TKavraMessage*& message, bool& handled)
{
    OwnersHandleMessage(message, handled);
}

void TExtendedToolGroup::CreateSelfByModel()
{
    TControlTool::CreateSelfByModel();
    TToolModel* model = SelfModel();
    if (!model || model->NoImages()) return;
    TStringListElement* images = model->Images();
    for (int i = 0; i < images->Count(); ++i) {
        // Caught for each image, so that one failure does not keep the later images from being
        // loaded.
        try {
            NewImage(images->GetString(i));
        } catch (const std::exception&) {
        }
    }
}

TTool* TExtendedToolGroup::CreateToolByModel(TToolModel* model)
{
    if (!model) return nullptr;
    const QString name = model->GetName();
    // Tested before the base class is called, so that no tool is made for a separator. The null
    // returned here means "nothing to add", not a failure.
    if (name == QLatin1String(".") || name == QLatin1String("|")) {
        NewSeparator(name);
        return nullptr;
    }
    TTool* tool = TControlTool::CreateToolByModel(model);
    if (!tool || dynamic_cast<TControlTool*>(tool)) return tool;
    if (auto* frame = dynamic_cast<TKavraFrame*>(tool)) {
        if (auto* window
            = dynamic_cast<TExtendedFormTool*>(FindClassInOwners(&TExtendedFormTool::StaticClass())))
            frame->SetDevice(window->Device());
        return tool;
    }
    AddToolAction(tool, model->Alias, model->Comment, model->ImageIndex);
    return tool;
}

// NewToolAction has already put the action on the bar, with its class name as Name, when the
// fields are filled in here. The new action is also the group's actual one afterwards.
TToolAction* TExtendedToolGroup::AddToolAction(
    TTool* tool, const QString& caption, const QString& hint, int imageIndex)
{
    TToolAction* action = NewToolAction();
    action->SetTool(tool);
    action->Caption = caption;
    action->Hint = hint;
    action->ImageIndex = imageIndex;
    return action;
}

// A tool without a model is still added but has no action, so FindActionByTool gives null for it
// and the window's selection code has to cope with that.
void TExtendedToolGroup::AddToolByModel(TTool* tool)
{
    if (!tool) return;
    AddTool(tool);
    TToolModel* model = tool->SelfModel();
    if (!model) return;
    TToolAction* action = AddToolAction(tool, model->Alias, model->Comment, model->ImageIndex);
    action->ShortCut = TextToShortCut(model->ShortCut);
}

void TExtendedToolGroup::AddToolsByModel(TTechnology* technology)
{
    if (!technology || technology->NoTools()) return;
    TToolModel* model = technology->SelfModel();
    if (!model) return;
    // Images are appended to those already held, while each tool's image index is copied from its
    // model without an offset. The window therefore empties the group before it calls this for
    // another technology.
    if (!model->NoImages()) {
        TStringListElement* images = model->Images();
        for (int i = 0; i < images->Count(); ++i) NewImage(images->GetString(i));
    }
    const int n = technology->ToolCount();
    for (int i = 0; i < n; ++i) AddToolByModel(technology->Tool(i));
    if (TToolBarControl* bar = ToolBar()) {
        const int indent = 2;
        // Sized for one column of buttons. With 5 tools and buttons of 23 by 22 the width is 23 +
        // 4 + 15 = 42 and the height 5 * (22 + 2 + 2) + 40 = 170.
        bar->ResizeFloatingWindow(
            bar->ButtonWidth() + 2 * indent + 15, n * (bar->ButtonHeight() + indent + 2) + 40);
    }
}

int TExtendedToolGroup::GetLeft()
{
    TWindowPart* c = Control();
    return c ? c->Left() : 0;
}

int TExtendedToolGroup::GetTop()
{
    TWindowPart* c = Control();
    return c ? c->Top() : 0;
}

// Only alignments from alTop to alRight move the bar to another side of the form, and that happens
// before the bar itself is aligned. The value is remembered even without a bar; setting the same
// value again does nothing.
void TExtendedToolGroup::SetAlign(TAlign v)
{
    if (v == m_align) return;
    TToolBarControl* bar = ToolBar();
    if (bar && m_exForm && v >= TAlign::alTop && v <= TAlign::alRight) m_exForm->MoveToBar(bar, v);
    if (bar) bar->SetAlign(v);
    m_align = v;
}

// Accepts only an action this group owns; null or a foreign pointer leaves no actual action. The
// pointer is compared but not followed, so m_actual cannot be made to point outside m_actions.
void TExtendedToolGroup::SetActualAction(TKavraAction* action)
{
    m_actual = nullptr;
    for (const auto& a : m_actions)
        if (a.get() == action) m_actual = action;
}

// The group owns the action and returns a plain pointer to it. Because the list holds unique_ptrs,
// that pointer stays valid when the list grows, and until MakeEmpty or the destructor frees the
// action.
TToolAction* TExtendedToolGroup::NewToolAction()
{
    auto owned = std::make_unique<TToolAction>();
    TToolAction* action = owned.get();
    action->Name = action->ClassName();
    action->OnExecute = [this](TKavraAction* a) { ActionExecute(a); };
    m_actions.push_back(std::move(owned));
    m_actual = action;
    if (TToolBarControl* bar = ToolBar())
        bar->InsertButton(action, true, [this, action] { ActionPopup(action); });
    return action;
}

// Set up and owned like a tool action, but its button gets no popup callback.
TScriptAction* TExtendedToolGroup::NewScriptAction()
{
    auto owned = std::make_unique<TScriptAction>();
    TScriptAction* action = owned.get();
    action->Name = action->ClassName();
    action->OnExecute = [this](TKavraAction* a) { ActionExecute(a); };
    m_actions.push_back(std::move(owned));
    m_actual = action;
    if (TToolBarControl* bar = ToolBar()) bar->InsertButton(action, false, nullptr);
    return action;
}

void TExtendedToolGroup::NewSeparator(const QString& text)
{
    // "|" passes true and gives a divider; "." or any other text passes false.
    if (TToolBarControl* bar = ToolBar()) bar->InsertSeparator(text == QLatin1String("|"));
}

void TExtendedToolGroup::FindActionName(const QString& name)
{
    // Cleared first, so a name that is not found leaves no actual action rather than the former
    // one. New actions start out sharing their class name, and of equal names the first added
    // wins.
    m_actual = nullptr;
    for (const auto& a : m_actions) {
        if (a->Name.compare(name, Qt::CaseInsensitive) == 0) {
            m_actual = a.get();
            return;
        }
    }
}

TToolAction* TExtendedToolGroup::FindActionByTool(TTool* tool) const
{
    if (!tool) return nullptr;
    // Script actions fail the cast and are passed over; of several actions for one tool the first
    // added is returned.
    for (const auto& a : m_actions)
        if (auto* ta = dynamic_cast<TToolAction*>(a.get()); ta && ta->Tool() == tool) return ta;
    return nullptr;
}

void TExtendedToolGroup::ActionExecute(TKavraAction* sender)
{
    auto* action = dynamic_cast<TToolAction*>(sender);
    // A script action has no tool: nothing is selected.
    if (!action) return;
    // Posted rather than called: the window decides later, in on_tm_ToolSelected, whether the
    // switch is allowed, and sets the buttons' checked state to match.
    PostMsgToOwners(tm_ToolSelected, action->Tool(), false);
}

void TExtendedToolGroup::ActionPopup(TKavraAction* sender)
{
    if (sender) dx::ui::ui().message(QStringLiteral("Hint: ") + sender->Hint);
}

// Adds an entry even when the file cannot be read, so that the images after it keep the positions
// the models' indexes count on.
void TExtendedToolGroup::NewImage(const QString& fileName)
{
    QImage image;
    qint32 transparent = kGrey;
    if (image.load(ExpandRootPath(fileName)) && !image.isNull()) {
        // Taken before scaling, so it is the corner colour of the file's own picture.
        transparent = WindowsColor(image.pixel(0, 0));
    } else {
        image = QImage(qMax(1, ImageWidth), qMax(1, ImageHeight), QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    // The aspect ratio is not kept: a 32 by 16 picture becomes 16 by 16 with the default sizes.
    // qMax keeps a width or height of zero or less from giving an empty image.
    if (image.width() != ImageWidth || image.height() != ImageHeight)
        image = image.scaled(qMax(1, ImageWidth), qMax(1, ImageHeight));
    m_images.push_back({image, transparent});
}

void TExtendedToolGroup::MakeEmpty()
{
    // Order matters: buttons refer to actions and actions refer to tools, so they go in that
    // order. m_actual is reset with them because it points into m_actions.
    if (TToolBarControl* bar = ToolBar()) bar->ClearButtons();
    m_actual = nullptr;
    m_actions.clear();
    m_images.clear();
    while (ToolCount() > 0) FreeTool(Tool(0));
    SetActiveTool(nullptr);
}

KAVRA_IMPLEMENT(TMenuGroup, kUnit)

// ---------------------------------------------------------------- TExtendedFormTool

KAVRA_IMPLEMENT(TExtendedFormTool, kUnit)

void TExtendedFormTool::DescribeClass(TClassBuilder<TExtendedFormTool>& b)
{
    b.writeOnly("ToolToSelect", &TExtendedFormTool::SetToolToSelect).never();
    b.prop(
        "Text", [](TExtendedFormTool* t) { return t->GetText(); },
        [](TExtendedFormTool* t, const QString& v) { t->SetText(v); });
    b.prop(
        "Text1", [](TExtendedFormTool* t) { return t->GetText1(); },
        [](TExtendedFormTool* t, const QString& v) { t->SetText1(v); });
    b.readOnly("Groups", [](TExtendedFormTool* t) { return t->Tools(); }).never();
    b.writeOnly("NewGroupName", &TExtendedFormTool::SetNewGroupName).never();
    b.readOnly("Menu", &TExtendedFormTool::Menu).never();
    b.readOnly("Tasks", &TExtendedFormTool::Tasks).never();
    b.readOnly("TaskTools", &TExtendedFormTool::TaskTools).never();
    b.readOnly("Monitors", &TExtendedFormTool::Monitors).never();
    b.readOnly("FrameSelectors", &TExtendedFormTool::FrameSelectors).never();
    b.prop("AutoDock", &TExtendedFormTool::AutoDock, &TExtendedFormTool::SetAutoDock);
}

// No group of a new window is active.
TExtendedFormTool::TExtendedFormTool() { TFormTool::SetActiveToolIndex(-1); }

// Returns null when no factory is set or the factory makes no form. The rest of the class allows
// for this by testing ExtendedForm() before using it.
std::unique_ptr<TToolForm> TExtendedFormTool::CreateForm()
{
    TToolWindowFactory* factory = ToolWindowFactory();
    if (!factory) return nullptr;
    std::unique_ptr<TToolForm> form = factory->CreateForm(TFormKind::Extended);
    if (!form) return nullptr;
    form->SetKeyPreview(true);
    BindFormEvents(*form);
    form->SetTool(this);
    form->SetIsPossibleToClose(false);
    return form;
}

TExtendedToolForm* TExtendedFormTool::ExtendedForm() { return dynamic_cast<TExtendedToolForm*>(Form()); }

// The special groups and technologies are kept as handles and looked up on each call. The handle
// is 0 until AddTool meets a matching tool, and the cast gives null for an element of another
// class, so callers test for null.
TMenuGroup* TExtendedFormTool::Menu() const { return dynamic_cast<TMenuGroup*>(ElementFromHandle(m_menu)); }
TExtendedToolGroup* TExtendedFormTool::Tasks() const
{
    return dynamic_cast<TExtendedToolGroup*>(ElementFromHandle(m_tasks));
}
TExtendedToolGroup* TExtendedFormTool::TaskTools() const
{
    return dynamic_cast<TExtendedToolGroup*>(ElementFromHandle(m_taskTools));
}
TTechnology* TExtendedFormTool::Monitors() const
{
    return dynamic_cast<TTechnology*>(ElementFromHandle(m_monitors));
}
TTechnology* TExtendedFormTool::FrameSelectors() const
{
    return dynamic_cast<TTechnology*>(ElementFromHandle(m_frameSelectors));
}

bool TExtendedFormTool::AutoDock()
{
    TExtendedToolForm* form = ExtendedForm();
    return form && form->AutoDock();
}

void TExtendedFormTool::SetAutoDock(bool v)
{
    if (TExtendedToolForm* form = ExtendedForm()) form->SetAutoDock(v);
}

// When the base class refuses the tool, nothing here is touched and null is returned. A later tool
// with the same special name takes the place of the earlier one.
TTool* TExtendedFormTool::AddTool(TTool* tool)
{
    if (!TFormTool::AddTool(tool)) return nullptr;
    const QString name = tool->GetName();
    auto is = [&name](const char* special) {
        return name.compare(QLatin1String(special), Qt::CaseInsensitive) == 0;
    };
    if (auto* group = dynamic_cast<TExtendedToolGroup*>(tool)) {
        group->SetexForm(ExtendedForm());
        // Class comes before name: a menu group called "TASKS" is the menu, not the task group.
        if (dynamic_cast<TMenuGroup*>(group))
            m_menu = ElementHandle(group);
        else if (is("TASKS"))
            m_tasks = ElementHandle(group);
        else if (is("TASKTOOLS"))
            m_taskTools = ElementHandle(group);
    } else if (dynamic_cast<TTechnology*>(tool)) {
        // Reached only for technologies that are not tool groups, so a tool bar group called
        // "MONITORS" is not taken for the monitors.
        if (is("FRAMESELECTORS"))
            m_frameSelectors = ElementHandle(tool);
        else if (is("MONITORS"))
            m_monitors = ElementHandle(tool);
    }
    return tool;
}

// The message is passed by reference and a handler may set it to null, which is why it is tested
// again after each stage.
void TExtendedFormTool::HandleMessage(TKavraMessage*& message, bool& handled)
{
    handled = false;
    if (!message) return;
    // Read now because the message may be gone by the time the number is needed.
    const int number = message->Message;
    // An exception from a monitor or the active tool ends this stage only; a message still
    // unhandled goes on to the window's own handling.
    try {
        if (TTechnology* monitors = Monitors()) {
            // The loop does not stop at handled: a monitor may mark the message and the next one
            // still sees it, as does the active tool. Only a cleared message ends the round.
            for (int i = 0; i < monitors->ToolCount() && message; ++i)
                if (TTool* monitor = monitors->Tool(i)) monitor->HandleMessage(message, handled);
        }
        if (message && number != tm_ReView && number != tm_Cursor)
            if (TTool* active = GetActiveTool()) active->HandleMessage(message, handled);
    } catch (const std::exception&) {
    }
    if (handled || !message) return;
    TFormTool::HandleMessage(message, handled);
    if (handled || !message) return;
    // Reached only when the monitors, the active tool and the base class have all left the message
    // unhandled.
    switch (number) {
    case tm_ToolSelected:
        on_tm_ToolSelected(message, handled);
        break;
    case tm_TaskSelected:
        on_tm_TaskSelected(message, handled);
        break;
    case tm_ExternalTaskSelected:
        on_tm_ExternalTaskSelected(message, handled);
        break;
    case tm_ShowText:
        on_tm_ShowText(message, handled);
        break;
    default:
        break;
    }
}

void TExtendedFormTool::CreateDynamicPart()
{
    TExtendedToolForm* form = ExtendedForm();
    // Top bar alignment is held off while the base class builds the tools and is switched on again
    // once they are in place.
    if (form) form->SetTopBarAlignDisabled(true);
    TFormTool::CreateDynamicPart();
    if (form) form->SetTopBarAlignDisabled(false);
}

// The base class's active tool is a group here, since SetActiveTool passes it nothing but groups
// or null.
TExtendedToolGroup* TExtendedFormTool::ActiveGroup()
{
    return dynamic_cast<TExtendedToolGroup*>(TFormTool::GetActiveTool());
}

TTool* TExtendedFormTool::GetActiveTool()
{
    TExtendedToolGroup* group = ActiveGroup();
    return group ? group->GetActiveTool() : nullptr;
}

void TExtendedFormTool::SetActiveTool(TTool* tool)
{
    if (!tool) {
        // Only the window's level is cleared. The group still remembers its tool, but
        // GetActiveTool no longer reaches it.
        TFormTool::SetActiveTool(nullptr);
        return;
    }
    TExtendedToolGroup* group = GroupOf(tool);
    if (!group) {
        Log(QStringLiteral("Tool ") + tool->GetName() + QStringLiteral(" is not component of ") + GetName());
        return;
    }
    // Both levels are set, group first; GetActiveTool reads them in the same order.
    TFormTool::SetActiveTool(group);
    group->SetActiveTool(tool);
}

TTool* TExtendedFormTool::ActiveTask()
{
    TExtendedToolGroup* tasks = Tasks();
    return tasks ? tasks->GetActiveTool() : nullptr;
}

TTool* TExtendedFormTool::ActiveFrameSelector()
{
    TTechnology* selectors = FrameSelectors();
    return selectors ? selectors->GetActiveTool() : nullptr;
}

// Takes the same path as a pressed button, so refusal by the current tool and the flash rules
// apply here too.
void TExtendedFormTool::SetToolToSelect(TTool* tool)
{
    PostMsg(tm_ToolSelected, this, tool, false);
    ProcessPendingMessages();
    // A task's selection is posted in turn (message 5): it too is done when
    // the write returns.
    DrainEngineMessages();
}

void TExtendedFormTool::SetNewGroupName(const QString& name)
{
    if (GetToolByName(name)) {
        Log(QStringLiteral("Group named ") + name + QStringLiteral(" already exists !"));
        return;
    }
    auto* group = new TExtendedToolGroup();
    // Named before AddTool, which reads the name for the bar and for the special groups: "Draw"
    // gets the bar "tb_Draw", and "Tasks" becomes the task group.
    group->SetName(name);
    AddTool(group);
}

void TExtendedFormTool::Log(const QString& text) { PostTextMsg(tm_AddToProtocol, text); }

// Accepts null so that callers can pass on the result of a lookup, such as the action of a tool
// that has no button.
void TExtendedFormTool::Check(TKavraAction* action, bool v)
{
    if (action) action->Checked = v;
}

void TExtendedFormTool::on_tm_ShowText(TKavraMessage*& message, bool& handled)
{
    // A message with this number but of another class is left unhandled.
    if (auto* text = dynamic_cast<TKavraTextMessage*>(message)) {
        SetText(text->Text);
        handled = true;
    }
}

// Works in two stages: first it finds out what is asked and whether the current tool agrees,
// changing only checked states; then it relinks, deactivates and activates. A refusal must come
// before the second stage, because nothing there is undone.
void TExtendedFormTool::on_tm_ToolSelected(TKavraMessage*& message, bool& handled)
{
    auto* target = dynamic_cast<TTool*>(message->Data());
    TTool* active = GetActiveTool();
    // Null also when the active tool is not an interface tool; such a tool cannot refuse to be
    // replaced.
    auto* current = dynamic_cast<TInterfaceTool*>(active);
    TExtendedToolGroup* activeGroup = ActiveGroup();
    TKavraAction* previousAction = activeGroup ? activeGroup->ActualAction() : nullptr;

    if (!target) {
        // A message without a tool asks for no tool at all. If the current tool refuses, it stays
        // active and its button stays checked.
        if (active && (!current || current->IsPossibleToDeactivate())) {
            Check(previousAction, false);
            SetActiveTool(nullptr);
            SetCursor(0);
        }
        return;
    }
    TExtendedToolGroup* group = GroupOf(target);
    if (!group) {
        Log(QStringLiteral("Tool: ") + target->GetName() + QStringLiteral(" is not component of ")
            + GetName());
        return;
    }
    TToolAction* targetAction = group->FindActionByTool(target);
    // A task is not made the active map tool. Its button is only checked or put back here, and the
    // switch itself is left to on_tm_TaskSelected.
    if (group == Tasks()) {
        TKavraAction* taskAction = group->ActualAction();
        Check(taskAction, false);
        if (target == ActiveTask()) {
            // The chosen task is already the active one, so its button, unchecked just above, is
            // checked again.
            Check(taskAction, true);
        } else if (current && !current->IsPossibleToDeactivate()) {
            Check(targetAction, false);
            Check(taskAction, true);
        } else {
            // Set before the message is posted, because AddTaskTools later takes the menu caption
            // from this action.
            group->SetActualAction(targetAction);
            PostMsg(tm_TaskSelected, this, target, false);
        }
        return;
    }
    auto* tool = dynamic_cast<TInterfaceTool*>(target);
    // A tool that is not an interface tool is a one-off command: its button is checked only while
    // DoIt runs, and the tool active before stays active.
    if (!tool) {
        Check(targetAction, true);
        target->DoIt();
        Check(targetAction, false);
        Check(previousAction, true);
        return;
    }
    if (tool == active) {
        Check(previousAction, true);
        return;
    }
    // Say A allows flash tools and B can be one. Choosing B while A is active is StartFlash;
    // choosing A again is ReturnFromFlash. From B, another tool that allows flash gives
    // LeaveFlash, and another that can be a flash tool gives SwapFlash. Everything else is Plain.
    enum { Plain, StartFlash, ReturnFromFlash, LeaveFlash, SwapFlash } kind = Plain;
    if (active) {
        Check(previousAction, false);
        if (current) {
            TInterfaceTool* flash = current->FlashTool();
            // The first match wins. ReturnFromFlash has to be tested before LeaveFlash, whose
            // condition also holds for the suspended tool.
            if (current->AllowFlash && tool->CanBeFlash)
                kind = StartFlash;
            else if (current->CanBeFlash && flash && tool->AllowFlash && tool == flash)
                kind = ReturnFromFlash;
            else if (current->CanBeFlash && flash && tool->AllowFlash)
                kind = LeaveFlash;
            else if (current->CanBeFlash && flash && tool->CanBeFlash)
                kind = SwapFlash;
            // Leaving a flash tool for a third tool ends the suspended one too, so both must
            // agree. Starting a flash asks nobody, since the current tool is only suspended.
            bool accepted = true;
            if (kind == LeaveFlash)
                accepted = flash->IsPossibleToDeactivate() && current->IsPossibleToDeactivate();
            else if (kind != StartFlash)
                accepted = current->IsPossibleToDeactivate();
            if (!accepted) {
                Check(targetAction, false);
                Check(previousAction, true);
                return;
            }
        }
    }
    // Read before the links change below, since it is still needed for relinking and for
    // deactivating the suspended tool.
    TInterfaceTool* flash = current ? current->FlashTool() : nullptr;
    switch (kind) {
    case StartFlash:
        // Linked both ways: the link from the flash tool back to the suspended one is what later
        // lets a choice be recognised as a return.
        current->SetFlashTool(tool);
        tool->SetFlashTool(current);
        current->StartFlashTool();
        break;
    case SwapFlash:
        tool->SetFlashTool(flash);
        if (flash) flash->SetFlashTool(tool);
        break;
    case ReturnFromFlash:
        current->SetFlashTool(nullptr);
        tool->SetFlashTool(nullptr);
        break;
    default:
        break;
    }
    if (targetAction) {
        // A hint "Zoom" is shown as "Zoom > F" while the tool stands in for another one.
        Check(targetAction, true);
        SetText(targetAction->Hint
            + (kind == StartFlash || kind == SwapFlash ? QStringLiteral(" > F") : QString()));
        SetText1(QString());
    }
    group->SetActualAction(targetAction);
    // On LeaveFlash the suspended tool is ended first, then the flash tool. On StartFlash neither
    // is, so that the suspended tool keeps its state for the return.
    if (kind == LeaveFlash && flash) flash->On_DeActivate();
    if (kind != StartFlash && current) current->On_DeActivate();
    SetCursor(0);
    SetActiveTool(tool);
    // A returning tool is resumed, not activated afresh, so it keeps the device and input it was
    // given before the flash.
    if (kind == ReturnFromFlash) {
        tool->EndFlashTool();
    } else {
        tool->SetDevice(Device());
        tool->SetInput(Input());
        // The frame selector is looked up by name and handed over before On_Activate, so that the
        // tool has it when it starts. When no selector is active after the lookup, the tool gets
        // null.
        if (auto* frameTool = dynamic_cast<TFrameTool*>(tool); frameTool && !frameTool->FrameName.isEmpty()) {
            if (TTechnology* selectors = FrameSelectors()) {
                selectors->SetActiveTool(selectors->GetToolByName(frameTool->FrameName));
                frameTool->SetFrameSelector(dynamic_cast<TFrameSelector*>(ActiveFrameSelector()));
            }
        }
        tool->On_Activate();
    }
    // Set only after a completed switch; the early returns above leave the message unhandled.
    handled = true;
}

void TExtendedFormTool::on_tm_TaskSelected(TKavraMessage*& message, bool&)
{
    BeginUpdate();
    try {
        // The former task's tools go first, whether or not a new task follows; if one of them was
        // the active tool, the window has none afterwards.
        RemoveTaskTools();
        auto* task = dynamic_cast<TTool*>(message->Data());
        TExtendedToolGroup* tasks = Tasks();
        TTool* previous = ActiveTask();
        if (task) {
            // A task that is not idle is run once before it is shown. A failure is swallowed and
            // the switch goes on.
            if (!task->Idle()) {
                try {
                    task->DoIt();
                } catch (const std::exception&) {
                }
            }
            // The old dynamic part is destroyed before the new one is made. Choosing the same task
            // again therefore rebuilds it.
            if (previous && previous->DynamicTool) previous->DestroyDynamicPart();
            // No task counts as active while the new one is being built; it is set only when its
            // tools are in place.
            if (tasks) tasks->SetActiveTool(nullptr);
            if (task->DynamicTool) task->CreateDynamicPart();
            if (auto* technology = dynamic_cast<TTechnology*>(task)) AddTaskTools(technology);
            if (tasks) {
                tasks->SetActiveTool(task);
                Check(tasks->FindActionByTool(task), true);
            }
            RebuildMenuBar();
        } else if (previous) {
            if (previous->DynamicTool) previous->DestroyDynamicPart();
            if (tasks) {
                Check(tasks->FindActionByTool(previous), false);
                tasks->SetActiveTool(nullptr);
            }
        }
    } catch (...) {
        // EndUpdate must match BeginUpdate on this path too before the exception goes on.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TExtendedFormTool::on_tm_ExternalTaskSelected(TKavraMessage*& message, bool&)
{
    BeginUpdate();
    auto* current = dynamic_cast<TInterfaceTool*>(GetActiveTool());
    // The tool in use can refuse, and then the present tasks and menus stay as they are.
    if (!current || current->IsPossibleToDeactivate()) {
        RemoveTaskTools();
        RemoveTasks();
        // A message without a technology just leaves the task group empty.
        if (auto* technology = dynamic_cast<TTechnology*>(message->Data())) AddTasks(technology);
        if (TExtendedToolGroup* tasks = Tasks()) tasks->SetActiveTool(nullptr);
        RebuildMenuBar();
    }
    EndUpdate();
}

void TExtendedFormTool::AddTasks(TTechnology* technology)
{
    TExtendedToolGroup* tasks = Tasks();
    if (!tasks) return;
    tasks->AddToolsByModel(technology);
    m_tasksMenu.clear();
    const auto& actions = tasks->Actions();
    // The menu lists the actions in reverse: buttons A, B, C become items C, B, A. It holds plain
    // pointers, so it is built after AddToolsByModel has made the actions.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) m_tasksMenu.append(it->get());
    m_tasksMenuVisible = true;
    ShowMenus();
}

void TExtendedFormTool::AddTaskTools(TTechnology* technology)
{
    TExtendedToolGroup* taskTools = TaskTools();
    if (!taskTools) return;
    taskTools->AddToolsByModel(technology);
    m_taskToolsMenu.clear();
    const auto& actions = taskTools->Actions();
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) m_taskToolsMenu.append(it->get());
    TExtendedToolGroup* tasks = Tasks();
    // The caption is that of the task chosen last, as on_tm_ToolSelected recorded it, or empty
    // when the task group has no actual action.
    m_taskToolsCaption = tasks && tasks->ActualAction() ? tasks->ActualAction()->Caption : QString();
    m_taskToolsMenuVisible = true;
    ShowMenus();
}

void TExtendedFormTool::RemoveTasks()
{
    // The form gets an empty, hidden menu before MakeEmpty frees the actions, so that it does not
    // go on showing items that no longer exist.
    m_tasksMenu.clear();
    m_tasksMenuVisible = false;
    ShowMenus();
    if (TExtendedToolGroup* tasks = Tasks()) tasks->MakeEmpty();
}

void TExtendedFormTool::RemoveTaskTools()
{
    m_taskToolsMenu.clear();
    m_taskToolsMenuVisible = false;
    // The same placeholder the caption starts with.
    m_taskToolsCaption = QStringLiteral("-");
    ShowMenus();
    if (TExtendedToolGroup* taskTools = TaskTools()) {
        // The current tool of the task goes with the task's tools.
        if (ActiveGroup() == taskTools) TFormTool::SetActiveTool(nullptr);
        taskTools->MakeEmpty();
    }
}

void TExtendedFormTool::ShowMenus()
{
    TExtendedToolForm* form = ExtendedForm();
    if (!form) return;
    form->SetTasksMenu(TasksMenu(), m_tasksMenuVisible);
    form->SetTaskToolsMenu(m_taskToolsCaption, TaskToolsMenu(), m_taskToolsMenuVisible);
}

// Keeps the menu's order and drops entries the group no longer owns. Pointers are only compared,
// so an entry whose action has been freed is not followed; a null group gives an empty list.
QList<TKavraAction*> TExtendedFormTool::HeldBy(
    const TExtendedToolGroup* group, const QList<TKavraAction*>& menu)
{
    QList<TKavraAction*> held;
    if (!group) return held;
    for (TKavraAction* action : menu)
        for (const auto& own : group->Actions())
            if (own.get() == action) {
                held.append(action);
                break;
            }
    return held;
}

void TExtendedFormTool::RebuildMenuBar()
{
    if (TExtendedToolForm* form = ExtendedForm()) form->RebuildMenuBar();
}

// ---------------------------------------------------------------- shortcut scripts

KAVRA_IMPLEMENT(TKavraShortCutScript, kUnit)

void TKavraShortCutScript::DescribeClass(TClassBuilder<TKavraShortCutScript>& b)
{
    b.prop("ShortCut", &TKavraShortCutScript::ShortCutText, &TKavraShortCutScript::SetShortCutText);
    b.readOnly("RealShortCut", [](TKavraShortCutScript* s) { return QString::number(s->m_code); }).never();
    b.prop(
        "Script", [](TKavraShortCutScript* s) { return s->Script; },
        [](TKavraShortCutScript* s, const QString& v) { s->Script = v; });
    b.prop(
        "Comment", [](TKavraShortCutScript* s) { return s->Comment; },
        [](TKavraShortCutScript* s, const QString& v) { s->Comment = v; });
}

// Not the form SetName reads: "F2 Zoom" has no "|", so setting it as a name would make all of it
// the comment.
QString TKavraShortCutScript::GetName() const { return m_shortCut + QLatin1Char(' ') + Comment; }

void TKavraShortCutScript::SetName(const QString& name)
{
    const int bar = name.indexOf(QLatin1Char('|'));
    // Without a bar the shortcut already set is kept. Only the first bar splits, so "F2 | a|b"
    // gives the shortcut "F2" and the comment "a|b".
    if (bar < 0) {
        Comment = name;
        return;
    }
    SetShortCutText(name.left(bar).trimmed());
    Comment = name.mid(bar + 1).trimmed();
}

// The one place where the text changes, so that code, key and shift state stay in step with it.
void TKavraShortCutScript::SetShortCutText(const QString& text)
{
    m_shortCut = text;
    m_code = TextToShortCut(text);
    ShortCutToKey(m_code, m_key, m_shift);
}

// The script's text is posted, not run here, so the call returns without a result from it.
void TKavraShortCutScript::DoIt() { PostTextMsg(tm_RunScript, Script, nullptr); }

KAVRA_IMPLEMENT(TKavraShortCutScripts, kUnit)

void TKavraShortCutScripts::DescribeClass(TClassBuilder<TKavraShortCutScripts>& b)
{
    b.writeOnly("NewShortCutScriptName", &TKavraShortCutScripts::SetNewShortCutScriptName).never();
    b.prop("ActualShortCutScript", &TKavraShortCutScripts::ActualShortCutScript,
         &TKavraShortCutScripts::SetActualShortCutScript)
        .never();
    // This and the next two properties act on the actual script; without one they read as empty
    // and a write is dropped.
    b.prop(
         "ActualShortCut",
         [](TKavraShortCutScripts* t) {
             TKavraShortCutScript* s = t->ActualShortCutScript();
             return s ? s->ShortCutText() : QString();
         },
         [](TKavraShortCutScripts* t, const QString& v) {
             if (TKavraShortCutScript* s = t->ActualShortCutScript()) s->SetShortCutText(v);
         })
        .never();
    b.prop(
         "ActualScript",
         [](TKavraShortCutScripts* t) {
             TKavraShortCutScript* s = t->ActualShortCutScript();
             return s ? s->Script : QString();
         },
         [](TKavraShortCutScripts* t, const QString& v) {
             if (TKavraShortCutScript* s = t->ActualShortCutScript()) s->Script = v;
         })
        .never();
    b.prop(
         "ActualComment",
         [](TKavraShortCutScripts* t) {
             TKavraShortCutScript* s = t->ActualShortCutScript();
             return s ? s->Comment : QString();
         },
         [](TKavraShortCutScripts* t, const QString& v) {
             if (TKavraShortCutScript* s = t->ActualShortCutScript()) s->Comment = v;
         })
        .never();
}

TKavraShortCutScript* TKavraShortCutScripts::ActualShortCutScript() const
{
    return dynamic_cast<TKavraShortCutScript*>(ElementFromHandle(m_actual));
}

// The name goes through SetName, so "F2 | Zoom" sets shortcut and comment at once. Equal shortcuts
// are not rejected; the script added first is the one a key finds.
void TKavraShortCutScripts::SetNewShortCutScriptName(const QString& name)
{
    auto* script = new TKavraShortCutScript();
    script->SetName(name);
    AddElement(script);
    m_actual = ElementHandle(script);
}

void TKavraShortCutScripts::On_tm_Keydown(TKavraMessage*& message, bool&)
{
    auto* key = dynamic_cast<TKavraKeyEvent*>(message);
    if (!key) return;
    // Key and shift state are joined into one code, the form in which each script keeps its
    // shortcut, so a single comparison covers both.
    const int code = ShortCut(key->FKey, key->FShift);
    for (int i = 0; i < Count(); ++i) {
        auto* script = dynamic_cast<TKavraShortCutScript*>(Get(i));
        if (script && script->ShortCutCode() == code) {
            script->DoIt();
            return;
        }
    }
}
