/*
 * Shows a bitmap in Qt windows and turns the user's mouse, wheel, key, menu and close actions into
 * messages posted to a device tool. An event on the image widget goes to its TImageHost, from
 * there to the window's TImageInput, which tracks dragging and activation, and then into the
 * tool's queue. The tool is held as a handle and looked up at each use. The bitmap belongs to the
 * window, so OnImageResizing must run before the bitmap is replaced or destroyed. A scale dialog
 * and a factory complete the code; InstallGraphicWindows has to run before the factory hands out
 * the map window.
 */
#include "gis/window/graphicwindow.h"

#include "core/tools/tool.h"
#include "gis/render/devices/devicetool.h"
#include "gis/tools/actions.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/interaction.h"
#include "gis/window/editdialogs.h"
#include "gis/window/folderwindow.h"
#include "gis/window/imagetoolwindow.h"
#include "gis/window/mapmanagerforms.h"
#include "gis/window/printdialogwindow.h"
#include "gis/window/rasterdialog.h"
#include "gis/window/toolforms.h"
#include "gis/window/viewhistoryforms.h"
#include "gui/canvas/printer.h"
#include "platform/ui/userinteraction.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

// The image: shows the bitmap and hands its input to the window.
class TGraphicImage : public QWidget {
public:
    TGraphicImage(QWidget* parent, TImageHost* host) : QWidget(parent), m_form(host)
    {
        // Qt does not clear the background before painting, so paintEvent has to cover the whole
        // widget; it does because ResizeImage keeps the bitmap at the widget's size.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Without tracking Qt reports moves only while a button is held, and the tool would get no
        // tm_MouseMove from a free pointer.
        setMouseTracking(true);
        // The image takes the focus on a click or by Tab. It handles no keys itself, so Qt passes
        // them up to the window's keyPressEvent.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Drawn one to one from the top left corner, with no scaling: a pixel of the bitmap is a
        // pixel of the widget, and mouse positions need no conversion.
        p.drawImage(0, 0, *m_form->HostBitmap());
    }
    void resizeEvent(QResizeEvent*) override
    {
        // A resize may be one step of the user dragging the border: the
        // tool hears of it once the steps end.
        m_form->ImageResized();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        m_form->ImageMouse(tm_MouseDown, e->button(), e->modifiers(), e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // In a Qt move event button() is NoButton, so the held state comes from buttons(). Only
        // the left button is passed on; a move with just the right one held arrives as NoButton
        // and so can't begin a drag in TImageInput::Mouse.
        m_form->ImageMouse(tm_MouseMove, e->buttons() & Qt::LeftButton ? Qt::LeftButton : Qt::NoButton,
            e->modifiers(), e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        m_form->ImageMouse(tm_MouseUp, e->button(), e->modifiers(), e->position().toPoint());
    }
    void wheelEvent(QWheelEvent* e) override { m_form->ImageWheel(e); }

private:
    TImageHost* m_form;
};

namespace {

// A tool bar of buttons bound to actions.
class TQtToolBar : public TToolBarControl {
public:
    // The window frees the bar with itself.
    TQtToolBar(QToolBar* bar, TWindowPart* window) : m_bar(bar), m_window(window) { }
    int Left() const override { return m_bar->x(); }
    // The setters for position, size, alignment, anchors, parent and owner do nothing: the main
    // window's layout places the bar, and the getters report what Qt made of it.
    void SetLeft(int) override { }
    int Top() const override { return m_bar->y(); }
    void SetTop(int) override { }
    int Width() const override { return m_bar->width(); }
    void SetWidth(int) override { }
    int Height() const override { return m_bar->height(); }
    void SetHeight(int) override { }
    bool Visible() const override { return m_bar->isVisible(); }
    void SetVisible(bool v) override { m_bar->setVisible(v); }
    bool Enabled() const override { return m_bar->isEnabled(); }
    void SetEnabled(bool v) override { m_bar->setEnabled(v); }
    TAlign Align() const override { return TAlign::alTop; }
    void SetAlign(TAlign) override { }
    quint8 Anchors() const override { return akLeft | akTop; }
    void SetAnchors(quint8) override { }
    TWindowPart* Parent() const override { return nullptr; }
    void SetParent(TWindowPart*) override { }
    TWindowPart* Owner() const override { return m_window; }
    void SetOwner(TWindowPart*) override { }
    bool GetPlatformProperty(const QString&, QString&) const override { return false; }
    bool SetPlatformProperty(const QString&, const QString&) override { return false; }
    // Flat, button height, button width and wrapping are only remembered for reading back; nothing
    // here applies them to the Qt bar.
    void SetFlat(bool v) override { m_flat = v; }
    bool Flat() const override { return m_flat; }
    void SetButtonHeight(int v) override { m_buttonHeight = v; }
    int ButtonHeight() const override { return m_buttonHeight; }
    void SetButtonWidth(int v) override { m_buttonWidth = v; }
    int ButtonWidth() const override { return m_buttonWidth; }
    void SetWrapable(bool v) override { m_wrapable = v; }
    bool Wrapable() const override { return m_wrapable; }
    void SetShowCaptions(bool v) override
    {
        m_showCaptions = v;
        m_bar->setToolButtonStyle(v ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    }
    bool ShowCaptions() const override { return m_showCaptions; }
    void SetAutoDrag(bool v) override { m_bar->setMovable(v); }
    bool AutoDrag() const override { return m_bar->isMovable(); }
    // Copies caption, hint and checked state at this moment, so later changes to the action do not
    // reach the button. The click handler keeps the bare pointer: the action must outlive the
    // button. A null action still adds a button, one with no caption and no effect.
    void InsertButton(TKavraAction* action, bool, std::function<void()>) override
    {
        QAction* a = m_bar->addAction(action ? action->Caption : QString());
        if (action) {
            a->setToolTip(action->Hint);
            a->setCheckable(true);
            a->setChecked(action->Checked);
            QObject::connect(a, &QAction::triggered, [action] { action->Execute(); });
        }
        ++m_buttons;
    }
    void InsertSeparator(bool) override
    {
        m_bar->addSeparator();
        // Separators count as buttons too: two buttons with a separator between them give a
        // ButtonCount of 3.
        ++m_buttons;
    }
    int ButtonCount() const override { return m_buttons; }
    void ClearButtons() override
    {
        m_bar->clear();
        m_buttons = 0;
    }
    bool ResizeFloatingWindow(int, int) override { return false; }
    QToolBar* Bar() const { return m_bar; }

private:
    QToolBar* m_bar;
    TWindowPart* m_window;
    bool m_flat = true, m_wrapable = false, m_showCaptions = false;
    int m_buttonHeight = 22, m_buttonWidth = 23, m_buttons = 0;
};

// A wheel stays still while the drawing it asks for starts: a size-move of
// the window ends when no resize came for this long.
constexpr int kSizeMoveEndMs = 150;

}  // namespace

// ---- image input

// The engine's key code of a key: Esc 27, F1 to F12 112 to 123, the arrows
// 37 to 40, letters and digits their upper-case character; 0 for others.
int VirtualKey(const QKeyEvent* event)
{
    // The ranges below work because Qt numbers F1 to F12 in sequence and the arrows in the order
    // left, up, right, down. F5 gives 112 + 4 = 116, and Down gives 37 + 3 = 40.
    const int k = event->key();
    if (k == Qt::Key_Escape) return 27;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return 112 + (k - Qt::Key_F1);
    if (k >= Qt::Key_Left && k <= Qt::Key_Down) return 37 + (k - Qt::Key_Left);
    if (k == Qt::Key_Return || k == Qt::Key_Enter) return 13;
    // Qt's codes for these keys equal their ASCII characters, with letters in upper case whether
    // or not Shift is held, so they pass through unchanged.
    if (k == Qt::Key_Space || (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z')) return k;
    return 0;
}

// Turns raw mouse events into tool messages, with a drag as a second state. Press at (10,10), move
// to (12,10) and on to (15,10) with the left button held, then release: the tool gets
// tm_MouseDown, tm_MouseMove, tm_StartDrag, tm_DragOver, tm_DragDrop and tm_DragEnd.
void TImageInput::Mouse(
    TDeviceTool* tool, int msg, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)
{
    // With no tool the event is dropped before it touches any state, so IsActive and the drag
    // fields stay as they were.
    if (!tool) return;
    if (msg == tm_MouseDown) {
        // The modifiers of the press are kept for the whole drag: the drag messages carry these,
        // not the ones held later.
        m_dragShift = shift;
        m_dragStart = pos;
    }
    if (m_dragging && msg == tm_MouseMove) {
        // While the image is dragged a move is a drag over it.
        m_realyDraged = true;
        tool->PostMouseEvent(tm_DragOver, tool, Qt::LeftButton, m_dragShift, pos.x(), pos.y(), IsActive);
        return;
    }
    if (m_dragging && msg == tm_MouseUp) {
        // The release of any button ends the drag, since the button is not looked at here.
        EndDrag(tool, pos);
        return;
    }
    if (msg == tm_MouseUp && m_lockMouseUp) return;
    // Posted with the old IsActive, and only then is the flag raised: the first release still
    // arrives as inactive and the next press is the first active event. Swapping the two lines
    // would mark that first release active.
    tool->PostMouseEvent(msg, tool, button, shift, pos.x(), pos.y(), IsActive);
    if (msg == tm_MouseUp) IsActive = true;
    // There is no minimum distance: one pixel away from the press is enough. The move itself has
    // already been posted as tm_MouseMove, so tm_StartDrag follows it.
    if (msg == tm_MouseMove && button == Qt::LeftButton && pos != m_dragStart) {
        // A drag of the image begins.
        m_lockMouseUp = true;
        m_dragging = true;
        // Stays false until a further move arrives; EndDrag uses it to tell a real drag from a
        // click with a slight shake.
        m_realyDraged = false;
        // The start message carries 0, 0 instead of the pointer's position; the drag messages
        // after it carry the real one.
        tool->PostMouseEvent(tm_StartDrag, tool, Qt::LeftButton, m_dragShift, 0, 0, IsActive);
    }
}

// Posts the drop, then the end. If no tm_DragOver came in between, a tm_MouseUp follows, so that a
// click which slipped by one move still ends as a click: press (10,10), move (11,10), release
// gives tm_DragDrop, tm_DragEnd, tm_MouseUp. IsActive is left as it is on this path, unlike after
// a plain release.
void TImageInput::EndDrag(TDeviceTool* tool, QPoint pos)
{
    m_dragging = false;
    tool->PostMouseEvent(tm_DragDrop, tool, Qt::LeftButton, m_dragShift, pos.x(), pos.y(), IsActive);
    tool->PostMouseEvent(tm_DragEnd, tool, Qt::LeftButton, m_dragShift, pos.x(), pos.y(), IsActive);
    if (!m_realyDraged)
        tool->PostMouseEvent(tm_MouseUp, tool, Qt::LeftButton, m_dragShift, pos.x(), pos.y(), IsActive);
    m_realyDraged = false;
    m_lockMouseUp = false;
}

void TImageInput::Wheel(TDeviceTool* tool, QWidget* image, QWheelEvent* event)
{
    // Accepted even without a tool, so that Qt does not offer the event to the parent widget.
    event->accept();
    // A purely horizontal scroll has a y of 0 and posts nothing.
    if (!tool || event->angleDelta().y() == 0) return;
    const QPoint pos = image->mapFromGlobal(event->globalPosition().toPoint());
    // Only the sign counts: each event posts one message, whether its delta is 120 or 240.
    const int msg = event->angleDelta().y() > 0 ? tm_MouseWheelUp : tm_MouseWheelDown;
    tool->PostMouseEvent(msg, tool, Qt::MiddleButton, event->modifiers(), pos.x(), pos.y(), IsActive);
}

// ---- the map window

TGraphic_Form::TGraphic_Form()
{
    // The factory hands the window out in a unique_ptr, so closing may only hide it; deletion by
    // Qt would free it twice.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(727, 500);
    m_image = new TGraphicImage(this, this);
    setCentralWidget(m_image);
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(this);
        m_status[i]->setMinimumWidth(300);
        statusBar()->addWidget(m_status[i]);
    }
    // Despite its name this is a tool bar wrapped for MenuBar(); the real Qt menu bar is
    // menuBar(), which holds the two menus below.
    m_menuBar = std::make_unique<TQtToolBar>(addToolBar(QStringLiteral("MenuBar1")), this);
    m_tasksMenu = menuBar()->addMenu(QStringLiteral("Úlohy"));
    // Both menus start empty and hidden; SetTasksMenu and SetTaskToolsMenu fill them and decide
    // whether they show.
    m_tasksMenu->menuAction()->setVisible(false);
    m_taskToolsMenu = menuBar()->addMenu(QStringLiteral("-"));
    m_taskToolsMenu->menuAction()->setVisible(false);
    m_sizeMove.setSingleShot(true);
    m_sizeMove.setInterval(kSizeMoveEndMs);
    // A single-shot timer is no longer active when its timeout arrives, so this call of
    // ResizeImage gets past the isActive check and reports the size.
    QObject::connect(&m_sizeMove, &QTimer::timeout, [this] { ResizeImage(); });
    // The image has its bitmap from the start, so that a tool can set its
    // view before the window is first shown.
    ensurePolished();
    if (layout()) layout()->activate();
    // At least 1 by 1, because a QImage with a zero side is null and can't be painted on.
    m_bitmap = QImage(m_image->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_bitmap.fill(Qt::white);
}

// m_bitmap is still alive in the destructor's body, as members are destroyed after it; that is why
// the callback has to run here.
TGraphic_Form::~TGraphic_Form()
{
    // Whoever paints the bitmap lets go of it first.
    if (OnImageResizing) OnImageResizing();
}

void TGraphic_Form::SetVisible(bool v)
{
    setVisible(v);
    if (v) {
        // The image gets its size now, not when the window system gets round to it.
        QApplication::sendPostedEvents(this);
        // The resize events just delivered may have started the timer through ImageResized. Left
        // running, it would make ResizeImage stop early and the tool would hear of its size only
        // 150 ms later.
        m_sizeMove.stop();
        ResizeImage();
    }
}

// The one platform property is Name, in any letter case, kept as the Qt object name. False tells
// the caller that the property is not handled here.
bool TGraphic_Form::GetPlatformProperty(const QString& name, QString& value) const
{
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) != 0) return false;
    value = objectName();
    return true;
}

bool TGraphic_Form::SetPlatformProperty(const QString& name, const QString& value)
{
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) != 0) return false;
    setObjectName(value);
    return true;
}

// Null or a tool of another kind stores handle 0, which detaches the tool the window had.
void TGraphic_Form::SetTool(TTool* tool)
{
    // Only a device tool can own the map window.
    m_tool = dynamic_cast<TDeviceTool*>(tool) ? ElementHandle(tool) : 0;
}

// Resolved from the handle on each call instead of keeping a pointer; the callers here take null
// to mean that there is no tool.
TTool* TGraphic_Form::Tool() const { return dynamic_cast<TTool*>(ElementFromHandle(m_tool)); }

// The window owns the wrapper and the caller only borrows it. As m_bars holds pointers, a returned
// bar stays where it is when more are added.
TToolBarControl* TGraphic_Form::CreateToolBar(const QString& name)
{
    m_bars.push_back(std::make_unique<TQtToolBar>(addToolBar(name), this));
    return m_bars.back().get();
}

TToolBarControl* TGraphic_Form::MenuBar() { return m_menuBar.get(); }

void TGraphic_Form::MoveToBar(TToolBarControl* bar, TAlign side)
{
    auto* qtBar = dynamic_cast<TQtToolBar*>(bar);
    // A bar that is null or not one of this file's wrappers has no QToolBar to move and is
    // ignored.
    if (!qtBar) return;
    // Sides other than bottom, left and right end up at the top.
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    if (side == TAlign::alBottom) area = Qt::BottomToolBarArea;
    if (side == TAlign::alLeft) area = Qt::LeftToolBarArea;
    if (side == TAlign::alRight) area = Qt::RightToolBarArea;
    // For a bar the window already has, Qt's addToolBar moves it to the new area and adds no
    // second one.
    addToolBar(area, qtBar->Bar());
}

// Rebuilds the menu from scratch. Caption, checked and enabled state are copied now, so the menu
// has to be filled again when the actions change. Null entries are skipped.
void TGraphic_Form::FillMenu(QMenu* menu, const QList<TKavraAction*>& items, bool tasks)
{
    // Also deletes the Qt actions the menu owns, and with them the old click handlers and the
    // pointers they captured.
    menu->clear();
    for (TKavraAction* item : items) {
        if (!item) continue;
        QAction* a = menu->addAction(item->Caption);
        a->setCheckable(true);
        a->setChecked(item->Checked);
        a->setEnabled(item->Enabled);
        // The action may be gone by the time the item is chosen: it runs
        // only while the tool still lists it.
        QObject::connect(a, &QAction::triggered, [this, item, tasks] {
            auto* tool = dynamic_cast<TExtendedFormTool*>(Tool());
            if (!tool) return;
            const QList<TKavraAction*>& now = tasks ? tool->TasksMenu() : tool->TaskToolsMenu();
            // The lookup in the list compares addresses only and does not read the action, so it
            // has to come before Execute.
            if (now.contains(item) && GroupHasAction(tool, item)) item->Execute();
        });
    }
}

void TGraphic_Form::SetTasksMenu(const QList<TKavraAction*>& items, bool visible)
{
    FillMenu(m_tasksMenu, items, true);
    m_tasksMenu->menuAction()->setVisible(visible);
}

void TGraphic_Form::SetTaskToolsMenu(const QString& caption, const QList<TKavraAction*>& items, bool visible)
{
    FillMenu(m_taskToolsMenu, items, false);
    m_taskToolsMenu->setTitle(caption);
    m_taskToolsMenu->menuAction()->setVisible(visible);
}

// Paints before it returns, where update() would wait for the event loop; drawing thus shows while
// the engine is still at work.
void TGraphic_Form::RefreshImage() { m_image->repaint(); }

QString TGraphic_Form::StatusText(int panel) const
{
    // Panels run from 0 to 2. Any other index reads as an empty text here and is ignored by
    // SetStatusText.
    return panel >= 0 && panel < 3 ? m_status[panel]->text() : QString();
}

void TGraphic_Form::SetStatusText(int panel, const QString& text)
{
    if (panel >= 0 && panel < 3) m_status[panel]->setText(text);
}

void TGraphic_Form::SetImageCursor(qint32 cursor)
{
    m_cursor = cursor;
    // Just two shapes are shown: the arrow for 0 and the cross for any other number. The number
    // itself is kept in m_cursor.
    m_image->setCursor(cursor == 0 ? Qt::ArrowCursor : Qt::CrossCursor);
}

// Relative to the image's top left corner; the pointer may be outside, which gives negative values
// or values beyond the size.
QPoint TGraphic_Form::CursorImagePos() const { return m_image->mapFromGlobal(QCursor::pos()); }

QWidget* TGraphic_Form::ImageWidget() const { return m_image; }

void TGraphic_Form::ImageResized()
{
    // Restarts the timer if it is running, and must come before ResizeImage, which checks it.
    // Resizes at 0, 100 and 200 ms each get a bitmap of their own size at once, but the tool gets
    // a single tm_Resize at about 350 ms.
    m_sizeMove.start();
    ResizeImage();
}

// Works in two stages: the bitmap follows the image's size right away, while the tool is told only
// when no size-move is running and the size differs from the last one reported.
void TGraphic_Form::ResizeImage()
{
    // A hidden window keeps its bitmap; SetVisible calls this again once the window shows.
    if (!isVisible()) return;
    const QSize size = m_image->size();
    if (size.isEmpty()) return;
    if (m_bitmap.size() != size) {
        // Whoever paints on the old bitmap must let go of it before the assignment below frees its
        // pixels.
        if (OnImageResizing) OnImageResizing();
        m_bitmap = QImage(size, QImage::Format_RGB32);
        m_bitmap.fill(Qt::white);
    }
    // While the user drags the border the rest waits for the end of it.
    if (m_sizeMove.isActive()) return;
    TTool* tool = Tool();
    // Returns without recording the size, so the report is not lost: the next call with a tool
    // that is not idle still sends it.
    if (!tool || tool->Idle()) return;
    if (size.width() == m_reportedW && size.height() == m_reportedH) return;
    // The queue is run at once and the size is recorded only afterwards; should the handling
    // throw, the size counts as not yet reported.
    PostToTool(tm_Resize);
    ProcessPendingMessages();
    m_reportedW = size.width();
    m_reportedH = size.height();
}

void TGraphic_Form::PostToTool(int msg)
{
    if (TTool* tool = Tool()) tool->PostMsg(msg, tool, nullptr, false);
}

void TGraphic_Form::ImageMouse(int msg, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)
{
    m_input.Mouse(dynamic_cast<TDeviceTool*>(Tool()), msg, button, shift, pos);
}

void TGraphic_Form::ImageWheel(QWheelEvent* event)
{
    m_input.Wheel(dynamic_cast<TDeviceTool*>(Tool()), m_image, event);
}

void TGraphic_Form::keyPressEvent(QKeyEvent* event)
{
    auto* tool = dynamic_cast<TDeviceTool*>(Tool());
    // Without a tool Qt gets the key. With one, each key is accepted, even those whose code is 0
    // and which post nothing.
    if (!tool) return QMainWindow::keyPressEvent(event);
    if (const int key = VirtualKey(event)) tool->PostKeyEvent(tm_KeyDown, tool, key, event->modifiers());
    event->accept();
}

void TGraphic_Form::changeEvent(QEvent* event)
{
    // After the window loses activation, input counts as inactive again until the next plain
    // mouse-up, as it does at the start.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) m_input.IsActive = false;
    QMainWindow::changeEvent(event);
}

void TGraphic_Form::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    // Asked at every close request, also at the one the tool makes, and able to refuse each time.
    if (OnCloseQuery) OnCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    // The first request goes to the tool, which finishes and closes the
    // window itself.
    if (!m_possibleToClose && Tool()) {
        // Set before the message goes out, so that the close the tool then asks for is accepted
        // below instead of being sent round again. With no tool the first request already closes
        // the window.
        m_possibleToClose = true;
        event->ignore();
        PostToTool(tm_QuitTask);
        return;
    }
    event->accept();
}

void TGraphic_Form::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (OnShow) OnShow();
}

// ---- the plain map window

namespace {

enum : int { tm_Explore = 39, tm_QuickView = 53 };

}  // namespace

// Held in a replaceable function, so the dialog can be swapped for something else. True means that
// the engine's printer has taken the new settings; a cancelled dialog returns false before
// anything is written.
std::function<bool(QWidget*)> TStandardImageForm::RunPrinterSetup = [](QWidget* parent) {
    // The engine's printer takes the printer, paper and orientation chosen.
    TPrinter& engine = GetGlobalPrinter();
    QPrinter printer;
    const QStringList names = engine.Printers();
    // If the engine can't give its printer index, the dialog just opens with Qt's default printer.
    try {
        const int index = engine.PrinterIndex();
        if (index >= 0 && index < names.size()) printer.setPrinterName(names[index]);
    } catch (const std::exception&) {
    }
    printer.setPageOrientation(engine.Orientation == TPrinterOrientation::Landscape ? QPageLayout::Landscape
                                                                                    : QPageLayout::Portrait);
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    const int chosen = names.indexOf(printer.printerName());
    try {
        // A printer that is not in the engine's list has index -1 and leaves the engine's choice
        // alone; orientation and paper size are still taken over.
        if (chosen >= 0) engine.SetPrinterIndex(chosen);
    } catch (const std::exception&) {
    }
    engine.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape
        ? TPrinterOrientation::Landscape
        : TPrinterOrientation::Portrait;
    engine.PaperSize = printer.pageLayout().pageSize();
    return true;
};

TStandardImageForm::TStandardImageForm()
{
    setWindowTitle(QStringLiteral("Zobrazovač"));
    resize(640, 480);
    m_image = new TGraphicImage(this, this);
    // The object names given in this constructor are lookup keys: Item() finds an action by its
    // name, and PrintAsBitmap depends on "Tile". Captions can change freely, names can't.
    m_image->setObjectName(QStringLiteral("Image"));
    setCentralWidget(m_image);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&Soubor"));
    file->setObjectName(QStringLiteral("Soubor1"));
    AddItem(file, QStringLiteral("Otevt1"), QStringLiteral("&Otevřít"), [this] { Post(tm_Open); });
    AddItem(file, QStringLiteral("Uloitpodnzvem1"), QStringLiteral("&Uložit pod názvem"),
        [this] { Post(tm_SaveAs); });
    QMenu* print = menuBar()->addMenu(QStringLiteral("&Tisk"));
    print->setObjectName(QStringLiteral("Print"));
    AddItem(print, QStringLiteral("Tiskni"), QStringLiteral("&Tiskni"), [this] { Post(tm_Print); });
    AddItem(print, QStringLiteral("Nastaveni"), QStringLiteral("&Nastavení"), [this] { PrinterSetup(); });
    // No handler is attached; the item is only a check mark that PrintAsBitmap reads.
    AddItem(print, QStringLiteral("Tile"), QStringLiteral("Tisknout jako bitmapu"), nullptr)
        ->setCheckable(true);
    QMenu* view = menuBar()->addMenu(QStringLiteral("&Zobrazení"));
    view->setObjectName(QStringLiteral("View"));
    AddItem(
        view, QStringLiteral("Prezobraz"), QStringLiteral("&Přezobraz"), [this] { BreakThen(tm_ReView); });
    AddItem(view, QStringLiteral("Mtko1"), QStringLiteral("&Měřítko"), [this] { BreakThen(tm_NewScale); });
    AddItem(view, QStringLiteral("Vevevezu1"), QStringLiteral("&Vše ve výřezu"),
        [this] { BreakThen(tm_ShowAll); });
    // Sends the code VirtualKey gives for F5, 112 + 4 = 116, so the menu item and the key reach
    // the tool as the same message. The next item does so for F6 with 117.
    AddItem(view, QStringLiteral("Zvten1"), QStringLiteral("Zvětšení      F5"), [this] { PostKey(116); });
    AddItem(view, QStringLiteral("ZmenenF61"), QStringLiteral("Zmenšení    F6"), [this] { PostKey(117); });
    AddItem(view, QStringLiteral("Struktura1"), QStringLiteral("&Struktura"), [this] {
        // Unlike Post, this passes null as the second argument and the tool itself as the data;
        // the Model item below passes the tool's input instead.
        if (TDeviceTool* tool = Tool()) tool->PostMsg(tm_Explore, nullptr, tool, false);
    });
    QAction* explorer
        = AddItem(view, QStringLiteral("ObjektyzExploreru"), QStringLiteral("Objekty z Exploreru"), nullptr);
    explorer->setCheckable(true);
    // The image accepts drops only while this item is checked.
    QObject::connect(explorer, &QAction::toggled, [this](bool on) { m_image->setAcceptDrops(on); });
    // The tools of a form tool manager, one item each.
    menuBar()->addMenu(QStringLiteral("&Nástroje"))->setObjectName(QStringLiteral("Tools"));
    AddItem(nullptr, QStringLiteral("Model1"), QStringLiteral("&Model"), [this] {
        if (TDeviceTool* tool = Tool()) tool->PostMsg(tm_Explore, nullptr, tool->Input(), false);
    });
    // 27 is the Esc code of VirtualKey, so the item acts like that key.
    AddItem(nullptr, QStringLiteral("Storno2"), QStringLiteral("&Storno"), [this] { PostKey(27); });

    m_popup1 = new QMenu(this);
    m_popup1->setObjectName(QStringLiteral("PopupMenu1"));
    AddItem(
        m_popup1, QStringLiteral("Pezobraz1"), QStringLiteral("Přezobraz"), [this] { BreakThen(tm_ReView); });
    AddItem(
        m_popup1, QStringLiteral("meritko"), QStringLiteral("Měřítko"), [this] { BreakThen(tm_NewScale); });
    AddItem(
        m_popup1, QStringLiteral("All"), QStringLiteral("Vše ve výřezu"), [this] { BreakThen(tm_ShowAll); });
    // The break is posted and worked off before the menu appears, not only when an item is chosen.
    QObject::connect(m_popup1, &QMenu::aboutToShow, [this] {
        Post(tm_BreakInterpret);
        ProcessPendingMessages();
    });
    m_image->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the position in the image's own coordinates, while popup expects global
    // ones.
    QObject::connect(m_image, &QWidget::customContextMenuRequested,
        [this](QPoint at) { m_popup1->popup(m_image->mapToGlobal(at)); });
    m_popup2 = new QMenu(this);
    m_popup2->setObjectName(QStringLiteral("PopupMenu2"));
    for (const char* caption :
        {"Nahoře", "Dole", "Vlevo", "Vpravo", "Plovoucí", "Nastavení", "-", "Storno"}) {
        if (QString::fromUtf8(caption) == QLatin1String("-"))
            m_popup2->addSeparator();
        else
            m_popup2->addAction(QString::fromUtf8(caption));
    }

    m_toolBar = new QToolBar(QStringLiteral("ToolBar"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    addToolBar(Qt::RightToolBarArea, m_toolBar);
    QAction* quick = m_toolBar->addAction(QStringLiteral("b_QuickView"));
    quick->setObjectName(QStringLiteral("b_QuickView"));
    quick->setToolTip(QStringLiteral("Rychlé, informativní zobrazení"));
    QObject::connect(quick, &QAction::triggered, [this] { Post(tm_QuickView); });
    QAction* link = m_toolBar->addAction(QStringLiteral("Link"));
    link->setObjectName(QStringLiteral("btn_Link"));
    link->setVisible(false);
    m_toolBar->setVisible(false);

    m_lx = new QLabel(QStringLiteral("x:"), this);
    m_lx->setObjectName(QStringLiteral("l_x"));
    m_ly = new QLabel(QStringLiteral("y:"), this);
    m_ly->setObjectName(QStringLiteral("l_y"));
    m_lm = new QLabel(QStringLiteral("M 1 :"), this);
    m_lm->setObjectName(QStringLiteral("l_M"));
    // An equal stretch of 1 makes the three labels share the status bar's width evenly.
    statusBar()->addWidget(m_lx, 1);
    statusBar()->addWidget(m_ly, 1);
    statusBar()->addWidget(m_lm, 1);

    m_sizeMove.setSingleShot(true);
    m_sizeMove.setInterval(kSizeMoveEndMs);
    QObject::connect(&m_sizeMove, &QTimer::timeout, [this] { ResizeImage(); });
    ensurePolished();
    if (layout()) layout()->activate();
    // As in the other map window, a bitmap of at least 1 by 1 exists before the window is shown,
    // so a tool can use it straight away.
    m_bitmap = QImage(m_image->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_bitmap.fill(Qt::white);
}

TStandardImageForm::~TStandardImageForm()
{
    // Runs while m_bitmap still exists, so that whoever paints on it can let go first.
    if (OnImageResizing) OnImageResizing();
}

// A null menu puts the item straight on the menu bar, and an empty run leaves it without a
// handler. The action is returned so that the caller can go on setting it up, for example as
// checkable.
QAction* TStandardImageForm::AddItem(
    QMenu* menu, const QString& name, const QString& caption, std::function<void()> run)
{
    QAction* action = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
    action->setObjectName(name);
    if (run) QObject::connect(action, &QAction::triggered, [run = std::move(run)] { run(); });
    return action;
}

// Searches the window's children at all depths, so items of the menus and the popups are found
// alike; an unknown name gives null.
QAction* TStandardImageForm::Item(const QString& name) const { return findChild<QAction*>(name); }

bool TStandardImageForm::PrintAsBitmap() const
{
    QAction* tile = Item(QStringLiteral("Tile"));
    return tile && tile->isChecked();
}

TDeviceTool* TStandardImageForm::Tool() const
{
    return dynamic_cast<TDeviceTool*>(ElementFromHandle(m_tool));
}

void TStandardImageForm::SetTool(TDeviceTool* tool) { m_tool = ElementHandle(tool); }

QWidget* TStandardImageForm::ImageWidget() const { return m_image; }

void TStandardImageForm::Post(int msg, TElement* data)
{
    // With no tool set the message is dropped, so the menu handlers need no check of their own.
    if (TDeviceTool* tool = Tool()) tool->PostMsg(msg, tool, data, false);
}

void TStandardImageForm::PostKey(int key)
{
    if (TDeviceTool* tool = Tool()) tool->PostKeyEvent(tm_KeyDown, tool, key, Qt::NoModifier);
}

// The queue is worked off between the two posts, so the break has been handled before msg is
// queued. Posted together, msg would already be waiting when the break is handled.
void TStandardImageForm::BreakThen(int msg)
{
    Post(tm_BreakInterpret);
    ProcessPendingMessages();
    Post(msg);
}

void TStandardImageForm::PrinterSetup()
{
    // An empty function counts as a cancelled dialog: the tool is told nothing.
    if (!RunPrinterSetup || !RunPrinterSetup(this)) return;
    if (TDeviceTool* tool = Tool()) {
        try {
            // The tool is notified through a property given by name; one that throws on it is
            // tolerated and the new printer settings stay in force.
            tool->SetPropertyStringByName(QStringLiteral("PrinterChanged"), QStringLiteral("True"));
        } catch (const std::exception&) {
        }
    }
}

void TStandardImageForm::ImageMouse(int msg, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)
{
    m_input.Mouse(Tool(), msg, button, shift, pos);
}

void TStandardImageForm::ImageWheel(QWheelEvent* event) { m_input.Wheel(Tool(), m_image, event); }

void TStandardImageForm::ImageResized()
{
    m_sizeMove.start();
    ResizeImage();
}

// Follows the same two stages as TGraphic_Form::ResizeImage but does not ask whether the tool is
// idle. Exceptions end here because the calls come from Qt's event handlers and timer, through
// which none may pass.
void TStandardImageForm::ResizeImage()
{
    if (!isVisible()) return;
    try {
        const QSize size = m_image->size();
        if (size.isEmpty()) return;
        if (m_bitmap.size() != size) {
            if (OnImageResizing) OnImageResizing();
            m_bitmap = QImage(size, QImage::Format_RGB32);
            m_bitmap.fill(Qt::white);
        }
        if (m_sizeMove.isActive() || !Tool()) return;
        if (size.width() == m_imageW && size.height() == m_imageH) return;
        // The size is recorded only after the queue has run: if handling the resize throws, it
        // stays unrecorded and the next resize tries again.
        Post(tm_Resize);
        ProcessPendingMessages();
        m_imageW = size.width();
        m_imageH = size.height();
    } catch (const std::exception&) {
    }
}

void TStandardImageForm::keyPressEvent(QKeyEvent* event)
{
    TDeviceTool* tool = Tool();
    const int key = VirtualKey(event);
    if (tool && key) tool->PostKeyEvent(tm_KeyDown, tool, key, event->modifiers());
    // Accepted in any case, also without a tool or with a key of code 0; QMainWindow never sees
    // the key.
    event->accept();
}

void TStandardImageForm::closeEvent(QCloseEvent* event)
{
    // The first request goes to the tool, which finishes its work and
    // closes the window again.
    if (!m_possibleToClose && Tool()) {
        // Has to be set before the message is posted, so that the second request, or any request
        // without a tool, gets through to the accept below.
        m_possibleToClose = true;
        event->ignore();
        Post(tm_QuitTask);
        return;
    }
    event->accept();
}

void TStandardImageForm::changeEvent(QEvent* event)
{
    // The same rule as in the other map window: once activation is lost, events are marked
    // inactive until the next plain mouse-up.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) m_input.IsActive = false;
    QMainWindow::changeEvent(event);
}

// ---- the scale dialog

Tf_SetScale::Tf_SetScale(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Nastavení měřítka"));
    setObjectName(QStringLiteral("f_SetScale"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo"));
    // Editable, so a scale outside the list can be typed. The last entry is words, not a number,
    // and is returned as it stands, so the caller has to tell the two apart.
    m_combo->setEditable(true);
    m_combo->addItems({QStringLiteral("100"), QStringLiteral("1000"), QStringLiteral("2500"),
        QStringLiteral("5000"), QStringLiteral("10000"), QStringLiteral("100000"), QStringLiteral("1000000"),
        QStringLiteral("Zobraz vše")});
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName("b_OK");
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole)->setObjectName("b_Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    layout->addWidget(buttons);
}

// Runs the dialog modally and returns the text as typed, unchecked. Cancelling gives an empty
// string, and so does OK on an empty field; the caller can't tell them apart.
QString Tf_SetScale::Ask(QWidget* parent, const QString& current)
{
    Tf_SetScale dialog(parent);
    // As the box is editable, the current scale is shown even when it is not among the entries.
    dialog.m_combo->setCurrentText(current);
    return dialog.exec() == QDialog::Accepted ? dialog.m_combo->currentText() : QString();
}

void Tf_SetScale::keyPressEvent(QKeyEvent* event)
{
    // F1: the help topic of the focused control.
    if (event->key() == Qt::Key_F1) {
        event->accept();
        dx::ui::ui().showHelp(dx::ui::FormHelpTopic(QStringLiteral("Tf_SetScale"), this, focusWidget()));
        return;
    }
    // Other keys go to QDialog, which brings its usual handling such as Esc to cancel.
    QDialog::keyPressEvent(event);
}

// ---- the installer

namespace {

// One link in a chain of factories: it makes the Graphic form itself and hands other kinds and
// both frames to the factory before it. With no factory before it, these requests give null.
class TGraphicWindowFactory : public TToolWindowFactory {
public:
    explicit TGraphicWindowFactory(TToolWindowFactory* previous) : m_previous(previous) { }
    std::unique_ptr<TToolForm> CreateForm(TFormKind kind) override
    {
        if (kind == TFormKind::Graphic) return std::make_unique<TGraphic_Form>();
        return m_previous ? m_previous->CreateForm(kind) : nullptr;
    }
    std::unique_ptr<TWindowPart> CreateFrame() override
    {
        return m_previous ? m_previous->CreateFrame() : nullptr;
    }
    std::unique_ptr<TWindowPart> CreatePageFrame() override
    {
        return m_previous ? m_previous->CreatePageFrame() : nullptr;
    }

private:
    // Not owned: the earlier factory has to live as long as this one.
    TToolWindowFactory* m_previous;
};

}  // namespace

void InstallGraphicWindows()
{
    static TGraphicWindowFactory* installed = nullptr;
    // A repeated call does nothing while this factory is still the current one. If another has
    // taken its place, the whole chain is set up again.
    if (installed && ToolWindowFactory() == installed) return;
    // The engine's other windows come from the factory below this one.
    InstallToolWindows();
    InstallViewHistoryWindows();
    InstallMapManagerWindows();
    InstallPrintDialogWindows();
    InstallEditDialogWindows();
    InstallImageToolWindows();
    InstallRasterDialogWindow();
    InstallFolderWindow();
    static std::unique_ptr<TGraphicWindowFactory> keep;
    // ToolWindowFactory() is read only after the installs above, so the new factory sits on top of
    // whatever they left current; read earlier, it would pass over their windows. The static keep
    // owns the factory, as SetToolWindowFactory is given just a bare pointer.
    keep = std::make_unique<TGraphicWindowFactory>(ToolWindowFactory());
    installed = keep.get();
    SetToolWindowFactory(installed);
}
