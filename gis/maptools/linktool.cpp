/*
 * Connects a map view to the frame that shows it and to the actions that choose its tools. Binding
 * an action list makes the tools, puts them in the group and hangs a handler on each tool action;
 * a selection comes back as an engine message, after which the actions' check marks are set again.
 * Input, drawing and view changes travel the same message path, and what the base class leaves is
 * turned into calls of the embedding component's events. The frame and the list are not owned and
 * may go first, so both are looked up through references that notice this. Whoever goes first has
 * to unhook itself, because the handlers capture raw pointers.
 */
#include "gis/maptools/linktool.h"

#include "core/model/registry.h"
#include "core/tools/world.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/maptools/mapactions.h"
#include "gis/render/universal.h"

namespace {
const char* const kUnit = "t_GraphicLinkTool";
enum : quint16 { kF7 = 118 };

TTechnology* NewGroup(const QString& name, bool linkGroup)
{
    TTechnology* group = linkGroup ? new TExtendedLinkToolGroup() : new TTechnology();
    group->SetName(name);
    return group;
}
}  // namespace

// Empty parts keep their place as 0, so the positions stay meaningful: " 12.5 : 3 :7.25" gives
// 12.5, 3 and 7.25, and "100:x" gives 100 and 0. The list is as long as the text has parts; a
// caller that needs a fixed number pads it.
QList<double> MeasuredValues(const QString& text)
{
    QList<double> values;
    for (const QString& part : text.split(QLatin1Char(':'))) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        values.append(ok ? v : 0);
    }
    return values;
}

// ---------------------------------------------------------------- TExtendedLinkToolGroup

KAVRA_IMPLEMENT(TExtendedLinkToolGroup, kUnit)

TExtendedLinkToolGroup::~TExtendedLinkToolGroup()
{
    // The actions' execute handlers name this group: none may outlive it.
    DisconnectActionList();
}

void TExtendedLinkToolGroup::DescribeClass(TClassBuilder<TExtendedLinkToolGroup>& b)
{
    using G = TExtendedLinkToolGroup;
    // The group's actions are those of the bound list: the properties of
    // the actual action act on it, and the group makes no actions itself.
    b.writeOnly("FindActionName", &G::FindListActionName).never();
    // The three writes are accepted and dropped, so a script that sets them runs on without
    // changing the group or the list.
    b.writeOnly("NewScriptAction", [](G*, const QString&) {}).never();
    b.writeOnly("NewToolAction", [](G*, const QString&) {}).never();
    b.writeOnly("NewSeparator", [](G*, const QString&) {}).never();
    // Reading gives the component name while writing sets the caption, so a read after a write
    // does not return the text written. With no actual action this and the following properties
    // read as a neutral value (empty text, -1, False or no tool) and ignore writes.
    b.prop(
         "ActualCaption",
         [](G* g) {
             TKavraAction* a = g->ListActualAction();
             return a ? a->Name : QString();
         },
         [](G* g, const QString& v) {
             if (TKavraAction* a = g->ListActualAction()) a->Caption = v;
         })
        .never();
    b.prop(
         "ActualHint",
         [](G* g) {
             TKavraAction* a = g->ListActualAction();
             return a ? a->Hint : QString();
         },
         [](G* g, const QString& v) {
             if (TKavraAction* a = g->ListActualAction()) a->Hint = v;
         })
        .never();
    b.prop(
         "ActualImageIndex",
         [](G* g) {
             TKavraAction* a = g->ListActualAction();
             return a ? qint32(a->ImageIndex) : qint32(-1);
         },
         [](G* g, qint32 v) {
             if (TKavraAction* a = g->ListActualAction()) a->ImageIndex = v;
         })
        .never();
    b.prop(
         "ActualVisible",
         [](G* g) {
             TKavraAction* a = g->ListActualAction();
             return a && a->Visible;
         },
         [](G* g, bool v) {
             if (TKavraAction* a = g->ListActualAction()) a->Visible = v;
         })
        .never();
    b.prop(
         "ActualShortCut",
         [](G* g) {
             TKavraAction* a = g->ListActualAction();
             return a ? ShortCutToText(a->ShortCut) : QString();
         },
         [](G* g, const QString& v) {
             if (TKavraAction* a = g->ListActualAction()) a->ShortCut = TextToShortCut(v);
         })
        .never();
    // Only script actions carry a script: with a tool action as the actual one this reads empty
    // and a write is lost.
    b.prop(
         "ActualScript",
         [](G* g) {
             auto* a = dynamic_cast<TScriptAction*>(g->ListActualAction());
             return a ? a->Script : QString();
         },
         [](G* g, const QString& v) {
             if (auto* a = dynamic_cast<TScriptAction*>(g->ListActualAction())) a->Script = v;
         })
        .never();
    b.prop(
         "ActualTool",
         [](G* g) {
             auto* a = dynamic_cast<TToolAction*>(g->ListActualAction());
             return a ? a->Tool() : nullptr;
         },
         [](G* g, TTool* v) {
             if (auto* a = dynamic_cast<TToolAction*>(g->ListActualAction())) a->SetTool(v);
         })
        .never();
}

// The remembered pointer is only compared with the list's entries and not followed, so an action
// that has left the list reads as none instead of being touched.
TKavraAction* TExtendedLinkToolGroup::ListActualAction() const
{
    TKavraActionList* list = ActionList();
    if (!list || !m_listActual) return nullptr;
    for (const auto& a : list->Actions())
        if (a.get() == m_listActual) return m_listActual;
    return nullptr;
}

// Stores first and then lets ListActualAction judge the pointer, so the membership test lives in
// one place.
void TExtendedLinkToolGroup::SetListActualAction(TKavraAction* action)
{
    m_listActual = action;
    if (!ListActualAction()) m_listActual = nullptr;
}

// The old choice is dropped before the search, so a name that is not found leaves no actual action
// rather than the previous one. With equal names the first in the list wins.
void TExtendedLinkToolGroup::FindListActionName(const QString& name)
{
    m_listActual = nullptr;
    TKavraActionList* list = ActionList();
    if (!list) return;
    for (const auto& a : list->Actions()) {
        if (a->Name.compare(name, Qt::CaseInsensitive) == 0) {
            m_listActual = a.get();
            return;
        }
    }
}

TKavraActionList* TExtendedLinkToolGroup::ActionList() const
{
    // The list's token expires with the list; m_list alone would still hold the old address. Code
    // here asks this method rather than reading m_list.
    return m_listAlive.expired() ? nullptr : m_list;
}

// Null while no link tool is among the group's owners; SetActionList then still fills the group,
// but hands out no device and adds no monitors.
TGraphicLinkTool* TExtendedLinkToolGroup::ExtLinkTool() const
{
    return dynamic_cast<TGraphicLinkTool*>(
        const_cast<TExtendedLinkToolGroup*>(this)->FindClassInOwners(&TGraphicLinkTool::StaticClass()));
}

// The order matters: the old actions let go of their tools before the tools are freed, otherwise
// they would keep pointers to freed tools. A null list stops after this clearing and so empties
// the group.
void TExtendedLinkToolGroup::SetActionList(TKavraActionList* list)
{
    if (list && list == ActionList()) return;
    if (ActionList()) DisconnectActionList();
    while (ToolCount() > 0) FreeTool(Tool(0));
    SetActiveTool(nullptr);
    if (!list) return;
    m_list = list;
    m_listAlive = list->Token();
    TGraphicLinkTool* link = ExtLinkTool();
    for (const auto& a : list->Actions()) {
        auto* action = dynamic_cast<TToolAction*>(a.get());
        if (!action) continue;
        action->CreateTool();
        TTool* tool = action->Tool();
        // An action may come out of CreateTool without a tool; it is skipped and gets no execute
        // handler.
        if (!tool) continue;
        AddTool(tool);
        if (auto* deviceTool = dynamic_cast<TDeviceTool*>(tool); deviceTool && link)
            deviceTool->SetDevice(link->Device());
        action->OnExecute = [this](TKavraAction* sender) { ActionExecute(sender); };
        // A monitor's tool is in two groups, so while it is also the active tool it sees one mouse
        // move twice.
        if (action->KavraMonitor && link)
            if (TTechnology* monitors = link->Monitors()) monitors->AddTool(tool);
    }
    SetActiveTool(nullptr);
}

// Works on a list that is already gone too: its actions are not visited, and only the group's own
// references are cleared. The tools stay in the group; freeing them is left to SetActionList.
void TExtendedLinkToolGroup::DisconnectActionList()
{
    if (TKavraActionList* list = ActionList()) {
        for (const auto& a : list->Actions()) {
            if (auto* action = dynamic_cast<TToolAction*>(a.get())) {
                action->SetTool(nullptr);
                action->OnExecute = nullptr;
                action->Checked = false;
            }
        }
    }
    m_list = nullptr;
    m_listAlive.reset();
    m_listActual = nullptr;
    SetActiveTool(nullptr);
}

// ---------------------------------------------------------------- TGraphicLinkTool

KAVRA_IMPLEMENT(TGraphicLinkTool, kUnit)

void TGraphicLinkTool::DescribeClass(TClassBuilder<TGraphicLinkTool>& b)
{
    b.readOnly("LinkTools", &TGraphicLinkTool::LinkTools).never();
    // The message is processed before the write returns, so a script's next statement already
    // meets the new input.
    b.writeOnly("NewThematic", [](TGraphicLinkTool* t, TElement* e) {
         t->PostMsg(tm_ChangeThematicInput, t, e, false);
         ProcessPendingMessages();
     }).never();
    b.writeOnly("NoResetReviewByElement", &TGraphicLinkTool::SetNoResetReviewByElement).never();
    b.writeOnly("ReViewByElement", &TGraphicLinkTool::SetReViewByElement).never();
}

TGraphicLinkTool::TGraphicLinkTool() : TGraphicForm(TNoWindow {})
{
    auto* linkTools = static_cast<TExtendedLinkToolGroup*>(NewGroup(QStringLiteral("LINKTOOLS"), true));
    AddTool(linkTools);
    // Kept as a handle, not a pointer, so LinkTools gives null once the group has gone, which the
    // destructor checks for.
    m_linkTools = ElementHandle(linkTools);
    AddTool(NewGroup(QStringLiteral("MONITORS"), false));
    AddTool(NewGroup(QStringLiteral("FRAMESELECTORS"), false));
    // The map lies on white paper, as the map window's and the printer's
    // do: every drawing clears the image to the page colour first, and a
    // page nobody coloured would be black. Scripts may set another.
    SetPageColor(0xFFFFFF);
}

TGraphicLinkTool::~TGraphicLinkTool()
{
    // The tools go before the device they draw on, and the list's actions
    // are told first.
    if (TExtendedLinkToolGroup* group = LinkTools()) group->DisconnectActionList();
    // Takes the resize handler, which captures this tool, out of the frame while the device can
    // still be asked for.
    SetGFrame(nullptr);
}

TExtendedLinkToolGroup* TGraphicLinkTool::LinkTools() const
{
    return dynamic_cast<TExtendedLinkToolGroup*>(ElementFromHandle(m_linkTools));
}

// The old frame is released completely before the new one is taken. Passing the same frame again
// skips the release and just sets the tool, the handler and the device once more.
void TGraphicLinkTool::SetGFrame(TGraphicToolFrame* frame)
{
    TGraphicToolFrame* old = m_frame.get();
    if (old && old != frame) {
        old->OnImageResizing = nullptr;
        // A frame that has meanwhile been given to another tool keeps that tool.
        if (old->Tool() == this) old->SetTool(nullptr);
        if (TImageCanvasDevice* device = ImageDevice()) device->SetBitmap(nullptr);
    }
    m_frame.reset(frame);
    if (!frame) return;
    frame->SetTool(this);
    // The old bitmap goes: nothing may paint it any more.
    frame->OnImageResizing = [this] {
        if (TImageCanvasDevice* device = ImageDevice()) device->SetBitmap(nullptr);
    };
    AttachDevice();
}

// Called again before every DoIt, so it replaces the bitmap only when the frame has a different
// one or the device has no handle; the page is set up each time. A failure is swallowed and shows
// only as a drawing that does not appear.
void TGraphicLinkTool::AttachDevice()
{
    TImageCanvasDevice* device = ImageDevice();
    TGraphicToolFrame* frame = GFrame();
    if (!device || !frame) return;
    try {
        QImage* bitmap = frame->ImageBitmap();
        if (bitmap != device->Bitmap() || !device->Handle()) device->SetBitmap(bitmap);
        device->SetupPage(this);
    } catch (const std::exception&) {
    }
}

// The device is attached even when idle; the drawing itself is only posted and happens when the
// messages are processed.
void TGraphicLinkTool::DoIt()
{
    AttachDevice();
    if (!Idle()) PostMsg(tm_ReView, this, nullptr, false);
}

// The number and the data are read before the base class runs, because it gets the message by
// reference and may leave it null. The data is held as a handle, so an element freed meanwhile
// comes back as null.
void TGraphicLinkTool::HandleMessage(TKavraMessage*& message, bool& handled)
{
    const int number = message ? message->Message : -1;
    const quint32 data = message ? ElementHandle(message->Data()) : 0;
    TGraphicForm::HandleMessage(message, handled);
    // These two follow-ups run even when the base class has handled the message; the events below
    // are raised only for what it left.
    if (number == tm_ToolSelected) CheckActions();
    if (number == tm_ChangeThematicInput) ShareNewInput(ElementFromHandle(data));
    if (handled || !message) return;
    switch (number) {
    case tm_ElementSelected:
        handled = true;
        if (OnSelect) OnSelect(message->Data());
        break;
    case tm_ProjectionChanged:
        handled = true;
        if (OnProjectionChanged) {
            if (TPageProjection* p = Projection())
                OnProjectionChanged(p->CenterPoint().X, p->CenterPoint().Y, p->Scale(), p->VirtualScale());
        }
        break;
    case tm_LengthChanged:
    case tm_AreaChanged: {
        handled = true;
        auto* text = dynamic_cast<TKavraTextMessage*>(message);
        if (!text) break;
        // Missing values are filled with 0, so the indexing below holds for short texts: "100:x"
        // reports an area of 100, 0 and 0.
        QList<double> v = MeasuredValues(text->Text);
        while (v.size() < 3) v.append(0);
        if (number == tm_LengthChanged && OnLengthChanged) OnLengthChanged(v[0], v[1], v[2]);
        if (number == tm_AreaChanged && OnAreaChanged) OnAreaChanged(v[0], v[1], 0);
        break;
    }
    default:
        break;
    }
}

void TGraphicLinkTool::on_tm_Done(TKavraMessage*& message, bool& handled)
{
    // Decided before the base class handles the message, which may change it. Only the end of a
    // universal renderer's drawing counts, and not while the tool is being destroyed.
    const bool drawn = message && dynamic_cast<TUniversalInterpret*>(message->Sender()) && !StatusBit(st_DIE);
    TGraphicForm::on_tm_Done(message, handled);
    if (drawn && OnInterpretDone) OnInterpretDone();
}

void TGraphicLinkTool::ShareNewInput(TElement* input)
{
    // A tool sharing the map's input (the pan tool) works on the new one.
    auto* active = dynamic_cast<TInterfaceTool*>(GetActiveTool());
    if (!active || !active->ShareInput) return;
    try {
        active->SetInput(input);
    } catch (const std::exception&) {
    }
}

void TGraphicLinkTool::On_tm_RePaint(TKavraMessage*&, bool& handled)
{
    handled = true;
    if (TGraphicToolFrame* frame = GFrame()) frame->RefreshImage();
}

// Marked handled first, so the request ends here even when nothing can be printed. The tool made
// for the job is deleted after an exception of the standard kind as well.
void TGraphicLinkTool::on_tm_Print(TKavraMessage*&, bool& handled)
{
    handled = true;
    // The printing tool prints what the renderer draws; a program without
    // one prints nothing.
    auto* print = dynamic_cast<TTool*>(CreateRegisteredElement(QStringLiteral("TPrint")));
    if (!print) return;
    try {
        print->SetInput(Interpret());
        print->DoIt();
    } catch (const std::exception&) {
    }
    delete print;
}

// F7 centres the view on the point under the mouse at the same scale. When idle, or without a
// frame or projection, the key is left unhandled and does not reach the base class either.
void TGraphicLinkTool::On_tm_Keydown(TKavraMessage*& message, bool& handled)
{
    auto* key = dynamic_cast<TKavraKeyEvent*>(message);
    TGraphicToolFrame* frame = GFrame();
    TPageProjection* projection = Projection();
    if (key && key->FKey == kF7) {
        if (Idle() || !frame || !projection) return;
        const QPoint p = frame->CursorImagePos();
        try {
            projection->SetCenterPoint(projection->GetModelPoint(p.x(), p.y()));
        } catch (const std::exception&) {
            return;
        }
        ViewChanged();
        handled = true;
        return;
    }
    TGraphicForm::On_tm_Keydown(message, handled);
}

// The factor applies to the scale, and a smaller scale shows less of the map: a step up takes 3000
// to 2000, and a step down brings it back to 3000.
void TGraphicLinkTool::On_tm_MouseWheelUp(TKavraMessage*& message, bool& handled)
{
    WheelZoom(message, handled, 1 / kWheelStep);
}

void TGraphicLinkTool::On_tm_MouseWheelDown(TKavraMessage*& message, bool& handled)
{
    WheelZoom(message, handled, kWheelStep);
}

qint32 TGraphicLinkTool::GetCursor()
{
    TGraphicToolFrame* frame = GFrame();
    return frame ? frame->ImageCursor() : 0;
}

// During a drag the frame shows a separate drag cursor, so the change goes there and the image's
// own cursor is left as it was.
void TGraphicLinkTool::SetCursor(qint32 cursor)
{
    TGraphicToolFrame* frame = GFrame();
    if (!frame) return;
    if (frame->Dragging())
        frame->SetDragCursor(cursor);
    else
        frame->SetImageCursor(cursor);
}

// Goes through the same message as an executed action, so the check marks follow. Case is ignored,
// the first match wins, and an unknown name leaves the active tool as it is.
void TGraphicLinkTool::SetActiveToolName(const QString& name)
{
    TExtendedLinkToolGroup* group = LinkTools();
    if (!group) return;
    for (int i = 0; i < group->ToolCount(); ++i) {
        TTool* tool = group->Tool(i);
        if (tool && tool->GetName().compare(name, Qt::CaseInsensitive) == 0) {
            group->PostMsgToOwners(tm_ToolSelected, tool, false);
            ProcessPendingMessages();
            return;
        }
    }
}

void TGraphicLinkTool::SetElementForPattern(TElement* element)
{
    TGraphicForm::SetElementForPattern(element);
    if (TGraphicToolFrame* frame = GFrame()) frame->RefreshImage();
}

// Renderers without the property are left alone, which the name lookup finds out first.
void TGraphicLinkTool::SetNoResetReviewByElement(bool v)
{
    TInterpret* interpret = Interpret();
    if (!interpret || !interpret->HasPropertyByName(QStringLiteral("NoResetReviewByElement"))) return;
    interpret->SetPropertyBooleanByName(QStringLiteral("NoResetReviewByElement"), v);
}

// A rectangle from 1100, 2100 to 1110, 2120 asks for 1090, 2090 to 1120, 2130; the view may be
// larger in one direction to fit the image. ViewChanged is not called, so OnProjectionChanged is
// not raised.
void TGraphicLinkTool::SetReViewByElement(TElement* element)
{
    auto* rect = dynamic_cast<TRectEntity*>(element);
    TPageProjection* projection = Projection();
    if (!rect || !projection) return;
    TDoubleRect r = rect->DoubleRect();
    r.MinX -= 10;
    r.MinY -= 10;
    r.MaxX += 10;
    r.MaxY += 10;
    try {
        projection->SetModelView(r);
    } catch (const std::exception&) {
        return;
    }
    if (!Idle()) PostMsg(tm_BreakAndReView, this, nullptr, false);
}

void TGraphicLinkTool::StartSizeMove()
{
    if (TGraphicToolFrame* frame = GFrame()) frame->StartSizeMove();
}

void TGraphicLinkTool::EndSizeMove()
{
    if (TGraphicToolFrame* frame = GFrame()) frame->EndSizeMove();
}

// With no active tool every tool action is unchecked, but the actual action stays, since only a
// checked one replaces it.
void TGraphicLinkTool::CheckActions()
{
    TExtendedLinkToolGroup* group = LinkTools();
    TKavraActionList* list = group ? group->ActionList() : nullptr;
    if (!list) return;
    TTool* active = GetActiveTool();
    for (const auto& a : list->Actions()) {
        auto* action = dynamic_cast<TToolAction*>(a.get());
        if (!action) continue;
        // Testing active first keeps an action without a tool from matching when no tool is
        // active.
        action->Checked = active && action->Tool() == active;
        // The group's actual action follows the selected tool.
        if (action->Checked) group->SetListActualAction(action);
    }
}
