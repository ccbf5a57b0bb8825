/*
 * Runs a map window: a manager tool ties together the window, the image device that paints into
 * the window's bitmap, and the interpreter that draws the input, while a viewer tool turns mouse
 * drags into zooming. Input arrives as messages, which mostly go to the active tool first and
 * reach the manager's own handlers if left unhandled. A redraw or quit asked for during a drawing
 * is put off with a status bit and resumed when the interpreter reports tm_Done. Device and window
 * share one bitmap, so the device must let go before the bitmap is replaced or freed and be
 * attached again afterwards.
 */
#include "gis/tools/view/formtoolmanager.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/maptools/linktool.h"
#include "gis/render/interpretscript.h"
#include "gis/render/universal.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/mapview.h"
#include "platform/ui/userinteraction.h"

#include <cmath>
#include <memory>

namespace {

const char* const kUnit = "t_FormTool";
const QString kViewerName = QStringLiteral("Prohlížeč");
const QString kTransparencyScript = QStringLiteral("$SCRIPT\\FormTool_CheckTransparency.oil");

enum : quint16 { kEsc = 27, kF5 = 116, kF6 = 117 };
enum : int { tm_QuickView = 53 };

// The part after the last slash or backslash. In out\plan/a.pdf the slash is at 8 and the
// backslash at 3, so the text from 9 on, a.pdf, is returned. With neither, both searches give -1
// and the whole name comes back; a name ending in a separator gives an empty text.
QString FilePart(const QString& name)
{
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : name.mid(cut + 1);
}

// A coordinate of the status line: three decimals with the program's
// decimal separator.
QString CoordText(double v)
{
    QString text = QString::number(v, 'f', 3);
    // QString::number writes a point whatever the locale, so there is just one character to
    // replace: 12.3456 becomes 12.346, and then 12,346 where the separator is a comma.
    text.replace(QLatin1Char('.'), DecimalSeparator());
    return text;
}

// Gives null both for a null message and for one that is no mouse event, so a handler needs only
// one test.
TKavraMouseEvent* Mouse(TKavraMessage* message) { return dynamic_cast<TKavraMouseEvent*>(message); }

}  // namespace

KAVRA_IMPLEMENT(TFormToolManager, kUnit)
KAVRA_IMPLEMENT(TViewer, kUnit)

// ---------------------------------------------------------------- the manager

void TFormToolManager::DescribeClass(TClassBuilder<TFormToolManager>& b)
{
    using E = TFormToolManager;
    b.writeOnly("SimpleMenu", &E::SetSimpleMenu);
    b.writeOnly("NextTool", &E::SetNextTool).never();
    b.prop("ActiveToolName", &E::ActiveToolName, &E::SetActiveToolName);
    b.prop("ActiveToolClassName", &E::ActiveToolClassName, &E::SetActiveToolClassName);
    b.prop("PageColor", &E::PageColor, &E::SetPageColor);
    b.readOnly("Projection", &E::Projection).never();
    b.prop("InterpretScript", &E::InterpretScript, &E::SetInterpretScript);
    b.prop("Left", &E::Left, &E::SetLeft);
    b.prop("Top", &E::Top, &E::SetTop);
    b.prop("Width", &E::Width, &E::SetWidth);
    b.prop("Height", &E::Height, &E::SetHeight);
    b.prop("Caption", &E::Caption, &E::SetCaption);
    b.writeOnly("BreakReView", &E::SetBreakReView).never();
    b.writeOnly("ElementForReView", &E::SetElementForReView);
    b.writeOnly("ElementForKillReView", &E::SetElementForKillReView);
    // These write-only properties act as commands: true assigned to FreeForm drops the window, and
    // a file name assigned to the other two loads or saves the bitmap at once.
    b.writeOnly("FreeForm", &E::SetFreeForm);
    b.writeOnly("LoadFromFile", &E::SetLoadFromFile);
    b.writeOnly("SaveToFile", &E::SetSaveToFile);
    b.prop("QuickView", &E::QuickView, &E::SetQuickView);
    b.prop(
        "PrintToFileName", [](E* e) { return e->PrintToFileName; },
        [](E* e, const QString& v) { e->PrintToFileName = v; });
    b.prop(
        "CloseAfterPrinting", [](E* e) { return e->CloseAfterPrinting; },
        [](E* e, bool v) { e->CloseAfterPrinting = v; });
    b.writeOnly("PrintIt", [](E* e, bool) {
         // The assigned value is ignored, so false prints too. There is no message to pass on, and
         // the print handler does not read the one it is given.
         TKavraMessage* none = nullptr;
         bool handled = false;
         e->on_tm_Print(none, handled);
     }).never();
    b.prop(
        "SilentMode", [](E* e) { return e->SilentMode; }, [](E* e, bool v) { e->SilentMode = v; });
    b.prop("Tile", &E::Tile, &E::SetTile);
    b.prop(
        "OnPrinterChangedScript", [](E* e) { return e->OnPrinterChangedScript; },
        [](E* e, const QString& v) { e->OnPrinterChangedScript = v; });
    b.writeOnly("PrinterChanged", &E::SetPrinterChanged).never();
    b.prop("Visible", &E::Visible, &E::SetVisible).never();
    b.prop("FormCursor", &E::FormCursor, &E::SetFormCursor).never();
}

// The order of the steps matters: attaching the bitmap needs both window and device, the
// interpreter is given the device, and the viewer takes the device and puts its item into the
// window's menu.
TFormToolManager::TFormToolManager()
{
    CreateForm();
    CreateDevice();
    AttachBitmap();
    CreateInterpret();
    AttachInterpretDevice();
    CreateViewer();
}

TFormToolManager::~TFormToolManager()
{
    // The device lets go of the window's bitmap and the window goes while
    // the manager is whole.
    FreeWindow();
    FreeEnvelope();
}

void TFormToolManager::CreateForm()
{
    m_form = NewImageToolWindow();
    // m_form may stay null, so each later use has to test it first.
    if (!m_form) return;
    m_form->SetTool(this);
    // The old bitmap goes: nothing may paint it any more.
    m_form->OnImageResizing = [this] {
        // The device is looked up on each resize, because it does not exist yet when this handler
        // is bound.
        if (TImageCanvasDevice* device = ImageDevice()) device->SetBitmap(nullptr);
    };
}

void TFormToolManager::CreateDevice() { m_device = mapview::NewImageDevice(*this); }

// Must follow every step that can leave the device without the current bitmap: showing, resizing,
// loading and saving. The bitmap is asked for anew each time, since the window replaces it when
// its image changes size.
void TFormToolManager::AttachBitmap()
{
    if (m_form) mapview::AttachBitmap(*this, ImageDevice(), m_form->ImageBitmap());
}

void TFormToolManager::CreateInterpret() { SetInterpret(new TUniversalInterpret()); }

void TFormToolManager::AttachInterpretDevice()
{
    if (TInterpret* interpret = Interpret()) interpret->SetDevice(Device());
}

// Going through SetNextTool gives the viewer the device and makes it the first active tool.
void TFormToolManager::CreateViewer() { SetNextTool(new TViewer()); }

TImageCanvasDevice* TFormToolManager::ImageDevice() const { return mapview::ImageDevice(m_device); }

TUniversalInterpret* TFormToolManager::Universal() const
{
    // Null when the interpreter is missing or of another class; tile and script settings then have
    // nowhere to go and are skipped.
    return dynamic_cast<TUniversalInterpret*>(Interpret());
}

TPageProjection* TFormToolManager::Projection() const { return mapview::Projection(*this); }

// May run twice, as when a quit is followed by the destructor: m_form is null by then, and the
// second run only clears the device's bitmap again.
void TFormToolManager::FreeWindow()
{
    if (TImageCanvasDevice* device = ImageDevice()) device->SetBitmap(nullptr);
    // The handler captures the manager, so it is unbound first and a resize during the window's
    // destruction calls nothing.
    if (m_form) m_form->OnImageResizing = nullptr;
    m_form.reset();
}

void TFormToolManager::FreeEnvelope() { mapview::FreeEnvelope(*this, m_envelope); }

// ---- the tools

void TFormToolManager::SetNextTool(TInteractiveTool* tool)
{
    if (!tool) return;
    tool->SetDevice(Device());
    tool->SetManager(this);
    AddTool(tool);
    SetActiveTool(tool);
    if (m_form) m_form->CheckToolItems(tool->ClassName());
}

TTool* TFormToolManager::AddTool(TTool* tool)
{
    TInteractiveTool::AddTool(tool);
    if (m_form && tool) {
        // The menu callback keeps a handle and resolves it on each click, so it holds no pointer
        // to a tool that may be freed before its item. If the handle leads to no interactive tool,
        // the click does nothing.
        const quint32 handle = ElementHandle(tool);
        m_form->AddToolItem(tool->ClassName(), tool->GetName(), [handle] {
            if (auto* t = dynamic_cast<TInteractiveTool*>(ElementFromHandle(handle))) t->Select(t);
        });
    }
    return tool;
}

TTool* TFormToolManager::InsertTool(int index, TTool* tool)
{
    TInteractiveTool::InsertTool(index, tool);
    if (m_form && tool) {
        // The index places the tool in the tool list only; AddToolItem is not told of it, so the
        // menu need not follow the order of the list.
        const quint32 handle = ElementHandle(tool);
        m_form->AddToolItem(tool->ClassName(), tool->GetName(), [handle] {
            if (auto* t = dynamic_cast<TInteractiveTool*>(ElementFromHandle(handle))) t->Select(t);
        });
    }
    return tool;
}

void TFormToolManager::RemoveTool(TTool* tool)
{
    if (m_form && tool) m_form->RemoveToolItem(tool->ClassName());
    TInteractiveTool::RemoveTool(tool);
}

void TFormToolManager::FreeTool(TTool* tool)
{
    // The item is removed by class name, which has to be read before the base call frees the tool.
    if (m_form && tool) m_form->RemoveToolItem(tool->ClassName());
    TInteractiveTool::FreeTool(tool);
}

void TFormToolManager::FreeTools()
{
    // From the last: each tool once, however often it is listed.
    while (ToolCount() > 0) {
        // The count is read anew on each round because the loop relies on FreeTool shortening the
        // list. A null entry ends it early.
        TTool* tool = Tool(ToolCount() - 1);
        if (!tool) break;
        FreeTool(tool);
    }
}

void TFormToolManager::SetActiveToolIndex(int index)
{
    // Setting the present index again must not repeat the switch made by the base class.
    if (index == GetActiveToolIndex()) return;
    TInteractiveTool::SetActiveToolIndex(index);
}

QString TFormToolManager::ActiveToolName() { return mapview::ActiveToolName(*this); }

void TFormToolManager::SetActiveToolName(const QString& name) { mapview::SelectToolByName(*this, name); }

QString TFormToolManager::ActiveToolClassName() { return mapview::ActiveToolClassName(*this); }

void TFormToolManager::SetActiveToolClassName(const QString& name)
{
    mapview::SelectToolByClassName(*this, name);
}

// Switches the active tool. The outgoing tool is deactivated while it is still the active one, and
// the new tool gets device and input before On_Activate, so it can use both there. Selecting the
// tool that is already active skips the deactivation but runs On_Activate again.
void TFormToolManager::SelectTool(TInteractiveTool* tool)
{
    if (!tool) return;
    if (auto* active = dynamic_cast<TInteractiveTool*>(GetActiveTool()); active && active != tool)
        active->On_DeActivate();
    SetActiveTool(tool);
    tool->SetDevice(Device());
    tool->SetInput(Input());
    tool->On_Activate();
    if (m_form) {
        m_form->CheckToolItems(tool->ClassName());
        // Read after On_Activate, so a cursor the tool chooses there is the one shown.
        m_form->SetImageCursor(tool->Cursor());
    }
}

void TFormToolManager::on_tm_ToolSelected(TKavraMessage*& message, bool& handled)
{
    auto* tool = message ? dynamic_cast<TInteractiveTool*>(message->Data()) : nullptr;
    if (!tool) return;
    SelectTool(tool);
    handled = true;
}

// ---- the window

int TFormToolManager::Left() const { return m_form ? m_form->Left() : 0; }
void TFormToolManager::SetLeft(int v)
{
    if (m_form) m_form->SetLeft(v);
}
int TFormToolManager::Top() const { return m_form ? m_form->Top() : 0; }
void TFormToolManager::SetTop(int v)
{
    if (m_form) m_form->SetTop(v);
}
int TFormToolManager::Width() const { return m_form ? m_form->Width() : 0; }
void TFormToolManager::SetWidth(int v)
{
    if (m_form) m_form->SetWidth(v);
}
int TFormToolManager::Height() const { return m_form ? m_form->Height() : 0; }
void TFormToolManager::SetHeight(int v)
{
    if (m_form) m_form->SetHeight(v);
}
QString TFormToolManager::Caption() const { return m_form ? m_form->Caption() : QString(); }
void TFormToolManager::SetCaption(const QString& v)
{
    if (m_form) m_form->SetCaption(v);
}

bool TFormToolManager::Visible() const { return m_form && m_form->Visible(); }

void TFormToolManager::SetVisible(bool v)
{
    if (!m_form) return;
    // A failure here is dropped and not passed to whoever set the property; if showing throws, the
    // bitmap is not attached again either.
    try {
        m_form->SetVisible(v);
        // Showing the window can change the image's size and with it the bitmap, so the device is
        // given the current one.
        AttachBitmap();
    } catch (const std::exception&) {
    }
}

qint32 TFormToolManager::FormCursor() const { return m_form ? m_form->ImageCursor() : 0; }

void TFormToolManager::SetFormCursor(qint32 cursor)
{
    if (m_form) m_form->SetImageCursor(cursor);
}

// Works one way: false does nothing and does not bring a window back. After true, position and
// size read 0 and the caption is empty.
void TFormToolManager::SetFreeForm(bool v)
{
    if (v) FreeWindow();
}

void TFormToolManager::SetLoadFromFile(const QString& fileName)
{
    if (!m_form) return;
    // The file is read into a separate picture first, so one that cannot be loaded leaves the
    // window's bitmap and the device as they were.
    QImage picture;
    if (!picture.load(fileName)) {
        dx::ui::ui().message(
            QStringLiteral("Ze souboru ") + fileName + QStringLiteral(" nejde načíst bitmapa"),
            dx::ui::MessageKind::Error);
        return;
    }
    // The device paints the bitmap: it lets go while the picture changes.
    if (TImageCanvasDevice* device = ImageDevice()) device->SetBitmap(nullptr);
    // The proportions are not kept: a 400 x 100 picture loaded into a 200 x 200 image is halved in
    // width and doubled in height.
    if (QImage* bitmap = m_form->ImageBitmap()) {
        // The image keeps its size; the picture is stretched into it.
        const QSize size = bitmap->size();
        *bitmap = picture.convertToFormat(QImage::Format_RGB32)
                      .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    AttachBitmap();
    m_form->RefreshImage();
}

void TFormToolManager::SetSaveToFile(const QString& fileName)
{
    if (!m_form) return;
    // What the device painted so far is in the bitmap once it lets go.
    if (TImageCanvasDevice* device = ImageDevice()) device->ReleaseCanvas();
    // QImage::save picks the format from the file name's suffix, so an unknown suffix fails just
    // like an unwritable path. A missing or null bitmap ends in the same error message.
    QImage* bitmap = m_form->ImageBitmap();
    const bool saved = bitmap && !bitmap->isNull() && bitmap->save(fileName);
    // Done whether or not the save worked, and before the message is shown, so the device can
    // paint again in either case.
    AttachBitmap();
    if (!saved)
        dx::ui::ui().message(
            QStringLiteral("Do souboru ") + fileName + QStringLiteral(" nejde uložit bitmapa"),
            dx::ui::MessageKind::Error);
}

void TFormToolManager::SetSimpleMenu(bool v)
{
    if (m_form) m_form->SetMenusVisible(!v);
    // Both true and false return to the viewer, which is found by its fixed name. If it is no
    // longer in the list, the active tool stays.
    if (auto* viewer = dynamic_cast<TInteractiveTool*>(GetToolByName(kViewerName))) SelectTool(viewer);
}

void TFormToolManager::SetQuickView(bool v)
{
    // Kept here as well as in the window's button, so On_tm_QuickView has a state to flip even
    // without a window.
    m_quickView = v;
    if (m_form) m_form->SetQuickViewDown(v);
}

bool TFormToolManager::Tile() const { return m_form && m_form->PrintAsBitmap(); }

// The window's setting is what Tile() reads back. Without a window it reads false whatever was
// set, though the interpreter still gets the value.
void TFormToolManager::SetTile(bool v)
{
    if (m_form) m_form->SetPrintAsBitmap(v);
    if (TUniversalInterpret* universal = Universal()) {
        universal->SetTile(v);
        universal->SetTilePart(v);
    }
}

void TFormToolManager::SetPrinterChanged(bool v)
{
    if (!v || OnPrinterChangedScript.isEmpty()) return;
    PostTextMsg(tm_RunScript, OnPrinterChangedScript, nullptr);
    // Delivers the queue now, so the request to run the script does not wait for the next round of
    // messages.
    ProcessPendingMessages();
}

// ---- the view

qint32 TFormToolManager::PageColor() const
{
    // An exception from the view reads as colour 0, and SetPageColor ignores one as well, so
    // neither access passes it on to the caller.
    try {
        return mapview::PageColor(*this);
    } catch (const std::exception&) {
        return 0;
    }
}

void TFormToolManager::SetPageColor(qint32 color)
{
    try {
        mapview::SetPageColor(*this, color);
    } catch (const std::exception&) {
    }
}

TInterpretScript* TFormToolManager::InterpretScript() const
{
    TUniversalInterpret* universal = Universal();
    return universal ? universal->Script() : nullptr;
}

void TFormToolManager::SetInterpretScript(TElement* script)
{
    auto* s = dynamic_cast<TInterpretScript*>(script);
    TUniversalInterpret* universal = Universal();
    // Null or an element of another class is ignored, so a script can be replaced here but not
    // taken away.
    if (universal && s) universal->SetScript(s);
}

void TFormToolManager::SetBreakReView(bool)
{
    TInterpret* interpret = Interpret();
    // The property's value plays no part: even false breaks off a running drawing. An idle
    // interpreter is left alone and gets no break request.
    if (interpret && interpret->Busy()) interpret->SetBreakWork(true);
}

// Both setters post the same message with the element as its data; only the last argument, false
// here and true below, tells drawing from removing.
void TFormToolManager::SetElementForReView(TElement* element) { PostMsg(tm_ReView, this, element, false); }

void TFormToolManager::SetElementForKillReView(TElement* element) { PostMsg(tm_ReView, this, element, true); }

void TFormToolManager::ChangeProjectionTo(TElement* element) { mapview::FitView(*this, element); }

void TFormToolManager::ShowAll()
{
    // Without an input the view stays as it is. Only the projection changes here; on_tm_ShowAll
    // posts the redraw itself.
    if (TElement* input = Input()) ChangeProjectionTo(input);
}

// The old envelope is freed before a new one is made, so m_envelope stands for one envelope at a
// time. The base class is given the element behind that handle, so Input() need not be the element
// passed in. The script is asked for when the input is cleared, too.
void TFormToolManager::SetInput(TElement* e)
{
    FreeEnvelope();
    if (!e) {
        TInteractiveTool::SetInput(nullptr);
    } else {
        m_envelope = mapview::WrapInEnvelope(*this, e);
        TInteractiveTool::SetInput(ElementFromHandle(m_envelope));
    }
    // The main tool runs the window's transparency script.
    PostTextMsg(tm_RunScript, kTransparencyScript, nullptr);
    ProcessPendingMessages();
}

void TFormToolManager::DoIt()
{
    // Only shows the window and queues the redraw; the drawing starts when the message reaches
    // On_tm_Review.
    Show();
    PostMsg(tm_ReView, this, nullptr, false);
}

// ---- messages

void TFormToolManager::HandleMessage(TKavraMessage*& message, bool& handled)
{
    // The message is passed by reference and a handler may leave it null, so it is tested again
    // after each hand-over before its number is read.
    handled = false;
    if (!message) return;
    // The active tool answers the window's input first, but never a redraw
    // (it gets its own after each drawing) nor the task messages, which are
    // the manager's own: a quit of the window is no quit of its tool, and a
    // tool that ended is the manager's to free.
    if (message->Message != tm_ReView && message->Message > tm_Done) {
        // The test against tm_Done relies on the numbering: a task message with a higher number
        // would go to the active tool.
        TTool* active = nullptr;
        try {
            active = GetActiveTool();
        } catch (const std::exception&) {
            active = nullptr;
        }
        // Should the manager be its own active tool, passing the message on would recurse without
        // end.
        if (active && active != this) {
            // A tool that throws does not stop the dispatch: handled stands as the tool left it,
            // and if it is still false the manager tries the message itself.
            try {
                active->HandleMessage(message, handled);
            } catch (const std::exception&) {
            }
            if (!message) return;
        }
    }
    if (handled) return;
    TInteractiveTool::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
    case tm_ToolSelected:
        on_tm_ToolSelected(message, handled);
        break;
    case tm_EndOfPrint:
        On_tm_EndOfPrint(message, handled);
        break;
    case tm_Open:
    case tm_SaveAs:
        // Taken without any action, so that the two messages are not offered further.
        handled = true;
        break;
    case tm_Print:
        on_tm_Print(message, handled);
        break;
    case tm_NewScale:
        On_tm_NewScale(message, handled);
        break;
    case tm_ShowAll:
        on_tm_ShowAll(message, handled);
        break;
    case tm_Repaint:
        On_tm_RePaint(message, handled);
        break;
    case tm_QuickView:
        On_tm_QuickView(message, handled);
        break;
    default:
        break;
    }
}

void TFormToolManager::ShowScale()
{
    if (!m_form) return;
    try {
        // The test uses the unrounded value: 2.5 shows as 2.500 and 1234.6 as 1235, but 9.9996 is
        // still below 10 and shows as 10.000.
        const double scale = Scale();
        // Small scales with a point whatever the locale says.
        m_form->SetScaleText(
            scale < 10 ? QString::number(scale, 'f', 3) : QString::number(std::llround(scale)));
    } catch (const std::exception&) {
    }
}

void TFormToolManager::On_tm_Review(TKavraMessage*& message, bool& handled)
{
    TInterpret* interpret = Interpret();
    // If the interpreter is still drawing, the redraw is not started inside it. The status bit
    // remembers the request, and on_tm_Done turns it into a new DoIt.
    if (mapview::DeferWhileDrawing(*this, interpret, st_BREAK_AND_DOIT)) {
        handled = true;
        return;
    }
    // The viewer switches XOR mode on while a rectangle is dragged; a map drawn in that mode would
    // mix with the pixels already there.
    if (TDevice* device = Device()) device->SetXorMode(false);
    TInteractiveTool::On_tm_Review(message, handled);
    handled = true;
    ShowScale();
    // A drawing broken off does not report done itself: the restart or the
    // quit it was broken for must not wait for a report that never comes.
    if (interpret && (StatusBit(st_BREAK_AND_DOIT) || StatusBit(st_DIE)))
        interpret->PostMsg(tm_Done, this, nullptr, false);
    if (TTool* active = GetActiveTool()) PostMsg(tm_ReView, active, nullptr, false);
    // Delivers the active tool's redraw before the manager reports its own tm_Done, so the tool
    // has had its turn by then.
    ProcessPendingMessages();
    PostMsg(tm_Done, nullptr, this, false);
}

void TFormToolManager::on_tm_Done(TKavraMessage*& message, bool& handled)
{
    // Only the interpreter's report counts. The manager posts tm_Done as well, and this test keeps
    // such a report from setting off a restart or a quit.
    if (!message || !dynamic_cast<TUniversalInterpret*>(message->Sender())) return;
    handled = true;
    // A quit is tested before a restart: with both bits set the window goes and nothing is drawn
    // again. Each bit is cleared before it is acted on, so a later report does not repeat the
    // step.
    if (StatusBit(st_DIE)) {
        SetStatusBit(st_DIE, false);
        FreeWindow();
        TTool::on_tm_QuitTask(message, handled);
    } else if (StatusBit(st_BREAK_AND_DOIT)) {
        SetStatusBit(st_BREAK_AND_DOIT, false);
        DoIt();
    } else if (CloseAfterPrinting && !m_printedOnce) {
        // The renderer reports each pass: the first completed drawing
        // prints, once.
        m_printedOnce = true;
        PostMsg(tm_Print, this, nullptr, false);
    }
}

void TFormToolManager::on_tm_QuitTask(TKavraMessage*& message, bool& handled)
{
    // The window must not go while the interpreter paints into its bitmap. The quit is noted in
    // st_DIE, and on_tm_Done completes it after the drawing.
    if (mapview::DeferWhileDrawing(*this, Interpret(), st_DIE)) {
        handled = true;
        return;
    }
    FreeWindow();
    TInteractiveTool::on_tm_QuitTask(message, handled);
}

void TFormToolManager::on_tm_ShowAll(TKavraMessage*&, bool& handled)
{
    ShowAll();
    PostMsg(tm_BreakAndReView, this, nullptr, false);
    handled = true;
}

void TFormToolManager::On_tm_RePaint(TKavraMessage*&, bool& handled)
{
    handled = true;
    // Shows the bitmap as it is, without drawing the map again; this is enough for the viewer,
    // which posts tm_Repaint after each stretch of its rectangle.
    if (m_form) m_form->RefreshImage();
}

void TFormToolManager::On_tm_QuickView(TKavraMessage*&, bool& handled)
{
    handled = true;
    SetQuickView(!m_quickView);
}

void TFormToolManager::On_tm_Resize(TKavraMessage*&, bool& handled)
{
    handled = true;
    // The running drawing is broken off and the queue emptied before the device gets the new
    // bitmap; only then is a drawing at the new size asked for.
    PostMsg(tm_BreakInterpret, this, nullptr, false);
    ProcessPendingMessages();
    AttachBitmap();
    PostMsg(tm_BreakAndReView, this, nullptr, false);
}

void TFormToolManager::On_tm_Keydown(TKavraMessage*& message, bool& handled)
{
    auto* key = dynamic_cast<TKavraKeyEvent*>(message);
    if (!key) return;
    switch (key->FKey) {
    case kEsc:
        PostMsg(tm_BreakInterpret, this, nullptr, false);
        handled = true;
        return;
    case kF5:
    case kF6:
        // From a scale of 1000, F5 goes to 500 and F6 to 2000, so pressing one and then the other
        // gives the first scale back.
        SetScale(key->FKey == kF5 ? Scale() / 2 : Scale() * 2);
        PostMsg(tm_BreakAndReView, this, nullptr, false);
        handled = true;
        return;
    default:
        return;
    }
}

void TFormToolManager::On_tm_MouseMove(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    if (!m || !m_form) return;
    handled = true;
    TPageProjection* projection = Projection();
    if (!projection) return;
    try {
        // Turns image pixels into model coordinates. If the conversion throws, the texts of the
        // last position stay.
        const TDoubleCoord at = projection->GetModelPoint(m->FX, m->FY);
        m_form->SetCoordTexts(CoordText(at.X), CoordText(at.Y));
    } catch (const std::exception&) {
    }
}

void TFormToolManager::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    if (!m || !m_form) return;
    handled = true;
    // The viewer handles only the left button's release, so the right one arrives here and opens
    // the menu at the mouse position.
    if (m->FButton == mbRight) m_form->Popup(QPoint(m->FX, m->FY));
}

void TFormToolManager::WheelZoom(TKavraMessage* message, bool& handled, double factor)
{
    handled = true;
    // The message counts as handled in any case, but a redraw is posted only if ZoomAbout answers
    // true.
    if (mapview::ZoomAbout(*this, Mouse(message), factor)) PostMsg(tm_BreakAndReView, this, nullptr, false);
}

// The wheel's steps are reciprocal: one up and one down give the scale back.
void TFormToolManager::On_tm_MouseWheelUp(TKavraMessage*& message, bool& handled)
{
    WheelZoom(message, handled, 1 / kWheelStep);
}

void TFormToolManager::On_tm_MouseWheelDown(TKavraMessage*& message, bool& handled)
{
    WheelZoom(message, handled, kWheelStep);
}

void TFormToolManager::On_tm_NewScale(TKavraMessage*&, bool& handled)
{
    if (!m_form) return;
    try {
        // The dialog starts from the rounded scale, so accepting it unchanged can still alter the
        // scale: 2500.4 becomes 2500. Without an answer nothing changes and the message stays
        // unhandled.
        const std::optional<QString> answer = m_form->AskScale(QString::number(std::llround(Scale())));
        if (!answer) return;
        const double scale = TextToFloat(answer->trimmed());
        if (scale > 0) {
            SetScale(scale);
            PostMsg(tm_BreakAndReView, this, nullptr, false);
            handled = true;
        } else {
            ShowAll();
        }
    } catch (const std::exception&) {
    }
}

void TFormToolManager::on_tm_Print(TKavraMessage*&, bool& handled)
{
    handled = true;
    TInterpret* renderer = Interpret();
    if (!renderer) return;
    // The printing tool prints what the renderer draws; a program without
    // one prints nothing.
    std::unique_ptr<TElement> made(CreateRegisteredElement(QStringLiteral("TPrint")));
    // The unique_ptr owns the element and frees it on return, even when it is no tool; print only
    // borrows it.
    auto* print = dynamic_cast<TTool*>(made.get());
    if (!print) return;
    TUniversalInterpret* universal = Universal();
    // The interpreter's own tile flag is set aside, replaced by the window's choice for this print
    // and put back at the end. Exceptions are caught in between, so a failed print reaches that
    // step too.
    const bool ownTile = universal && universal->Tile();
    if (universal) universal->SetTile(Tile());
    try {
        print->SetInput(renderer);
        // The title is a space and the caption or, when printing to a file, its name without
        // folders: out/plan.pdf gives plan.pdf after the space.
        print->SetPropertyStringByName(QStringLiteral("Title"),
            QStringLiteral(" ") + (PrintToFileName.isEmpty() ? Caption() : FilePart(PrintToFileName)));
        print->SetPropertyStringByName(QStringLiteral("FileName"), PrintToFileName);
        print->SetPropertyBooleanByName(QStringLiteral("SilentMode"), SilentMode);
        print->DoIt();
    } catch (const std::exception&) {
    }
    if (universal) universal->SetTile(ownTile);
}

void TFormToolManager::On_tm_EndOfPrint(TKavraMessage*& message, bool& handled)
{
    handled = true;
    if (!CloseAfterPrinting) return;
    // The owners are told before the quit, while the manager is still whole. The quit itself may
    // yet be put off if a drawing is running.
    PostMsgToOwners(tm_EndOfPrint, nullptr, false);
    on_tm_QuitTask(message, handled);
}

// ---------------------------------------------------------------- the viewer

TViewer::TViewer() { TInteractiveTool::SetName(kViewerName); }

// The given name is ignored, because SetSimpleMenu finds the viewer by this fixed one.
void TViewer::SetName(const QString&) { TInteractiveTool::SetName(kViewerName); }

// Draws the outline and flips m_drawn. In XOR mode the same outline drawn a second time restores
// the pixels, so this method both shows and erases. That works only if XOR mode is on and m_rect
// has not changed between the two calls. Without a device m_drawn is not flipped either.
void TViewer::DrawRect()
{
    TDevice* device = Device();
    if (!device) return;
    const QRect r = m_rect;
    device->MoveToDevice(r.left(), r.top());
    device->LineToDevice(r.right(), r.top());
    device->LineToDevice(r.right(), r.bottom());
    device->LineToDevice(r.left(), r.bottom());
    device->LineToDevice(r.left(), r.top());
    m_drawn = !m_drawn;
}

void TViewer::On_tm_MouseDown(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    if (!m) return;
    ProcessPendingMessages();
    // Any button breaks off the running drawing, but only the left one goes on to start a
    // rectangle; for the others handled is not set.
    PostMsgToOwners(tm_BreakInterpret, nullptr, false);
    if (m->FButton != mbLeft) return;
    if (TDevice* device = Device()) {
        device->SetXorMode(true);
        device->SetPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine));
    }
    // No outline of the new press exists yet; with the flag cleared, the DrawRect below sets it to
    // true.
    m_drawn = false;
    m_pressed = true;
    // Built from two points, so right() and bottom() give back exactly the stored mouse position.
    // Right may later lie left of left: the rectangle is not normalised, and Release uses the
    // sign.
    m_rect = QRect(QPoint(m->FX, m->FY), QPoint(m->FX, m->FY));
    DrawRect();
    handled = true;
}

void TViewer::Stretch(TKavraMouseEvent* m)
{
    if (!m->FActiveDevice || !m_pressed) return;
    // The old outline is erased before the corner moves, since only the same corners drawn again
    // remove it. After a press at (10, 10) and a move to (40, 30), the dot at (10, 10) goes first
    // and then the outline up to (40, 30) is drawn.
    if (m_drawn) DrawRect();
    m_rect.setRight(m->FX);
    m_rect.setBottom(m->FY);
    DrawRect();
    PostMsgToOwners(tm_Repaint, nullptr, false);
}

// Leaves handled unset, so the move goes on to the manager, which shows the coordinates.
void TViewer::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    if (TKavraMouseEvent* m = Mouse(message)) Stretch(m);
}

// A window whose image is dragged with the left button reports the moves as
// drag-overs and the release as the end of the drag.
void TViewer::On_tm_DragOver(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    if (!m || !m_pressed) return;
    Stretch(m);
    handled = true;
}

void TViewer::On_tm_DragEnd(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    if (!m || !m_pressed) return;
    handled = true;
    if (m->FActiveDevice) Release(m);
}

void TViewer::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    if (!m || m->FButton != mbLeft) return;
    handled = true;
    // Only a press of this viewer is released (a window reports the end of
    // a short drag as a mouse-up too).
    if (!m->FActiveDevice || !m_pressed) return;
    Release(m);
}

void TViewer::Release(TKavraMouseEvent* m)
{
    // Cleared first, so that a mouse-up arriving after the end of a drag finds no press and does
    // not zoom again.
    m_pressed = false;
    // Erases the outline while XOR mode is still on; once the mode is off, drawing it again would
    // leave it in the picture.
    if (m_drawn) DrawRect();
    TDevice* device = Device();
    if (device) {
        device->SetXorMode(false);
        device->SetPen(QPen(Qt::black, 1));
    }
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (projection) {
        // More than 2 pixels to the right or downwards makes a rectangle. From (100, 100) to (150,
        // 130) the differences are 50 and 30, and that area becomes the view; to (102, 101) they
        // are 2 and 1, which counts as a click and centres. One difference is enough. The corners
        // come from the last move, the centre from the release itself.
        const QRect r = m_rect;
        try {
            // Signed differences: a drag towards the upper left centres.
            if (r.right() - r.left() > 2 || r.bottom() - r.top() > 2)
                projection->SetModelView(projection->GetModelRect(r.left(), r.top(), r.right(), r.bottom()));
            else
                projection->SetCenterPoint(projection->GetModelPoint(m->FX, m->FY));
        } catch (const std::exception&) {
        }
    }
    // Posted even if the view did not change, because the press broke off whatever was being
    // drawn.
    PostMsgToOwners(tm_BreakAndReView, nullptr, false);
}

void TViewer::On_tm_Keydown(TKavraMessage*& message, bool&)
{
    auto* key = dynamic_cast<TKavraKeyEvent*>(message);
    if (!key) return;
    switch (key->FKey) {
    case kEsc:
        // The drawing belongs to the owners and not to the viewer, so the request to stop goes up
        // to them.
        PostMsgToOwners(tm_BreakInterpret, nullptr, false);
        return;
    case kF5:
    case kF6:
        SetScale(key->FKey == kF5 ? Scale() / 2 : Scale() * 2);
        PostMsg(tm_BreakAndReView, this, nullptr, false);
        return;
    default:
        return;
    }
}
