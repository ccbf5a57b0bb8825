/*
 * Builds the program's tool windows from Qt widgets and hands them out through a factory that
 * InstallToolWindows puts in place, so that call must come before these classes can be asked for.
 * Move, resize and drop events of a window pass through its TFormHelper, which joins a run of
 * moves into one start and one end call and turns dropped files into messages for the tool. In the
 * extended window, tool bars and menus keep pointers to actions, and a timer copies the actions'
 * current state into the Qt items while the window is shown. Frames take their places from
 * LayOutChildren, run on the host when it or an aligned frame changes. Page forms and page frames
 * add a tab widget that fills them.
 */
#include "gis/window/toolforms.h"

#include "core/tools/tool.h"
#include "gis/tools/actions.h"
#include "gis/tools/extendedform.h"
#include "gis/tools/interaction.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QMimeData>
#include <QPixmap>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Red is in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128, blue 255.
// Bits above the lowest 24 are dropped.
QColor ToQColor(qint32 v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// The widget's own property as text, by name in any case.
bool ReadProperty(const QObject* o, const QString& name, QString& value)
{
    // Qt's name for the hint is toolTip, so that name is looked up instead.
    const QByteArray key = name == QLatin1String("Hint") ? QByteArray("toolTip") : name.toLatin1();
    const QMetaObject* m = o->metaObject();
    for (int i = 0; i < m->propertyCount(); ++i) {
        // QMetaObject::indexOfProperty matches case exactly, so the names are compared one by one.
        // Inherited properties are in the list too, those of the base classes first, and the first
        // match wins.
        if (qstricmp(m->property(i).name(), key.constData()) != 0) continue;
        value = m->property(i).read(o).toString();
        return true;
    }
    // A QWidget has no property called Name; the Qt object name stands for it.
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
        value = o->objectName();
        return true;
    }
    return false;
}

// Returns false when the property is unknown, the text does not convert to its type, or Qt refuses
// the write, as it does for a read-only property.
bool WriteProperty(QObject* o, const QString& name, const QString& value)
{
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
        o->setObjectName(value);
        return true;
    }
    const QByteArray key = name == QLatin1String("Hint") ? QByteArray("toolTip") : name.toLatin1();
    const QMetaObject* m = o->metaObject();
    for (int i = 0; i < m->propertyCount(); ++i) {
        QMetaProperty p = m->property(i);
        if (qstricmp(p.name(), key.constData()) != 0) continue;
        QVariant v(value);
        // The text is turned into the property's own type before the write. For minimumWidth,
        // "375" becomes the integer 375, while "abc" does not convert and the property keeps its
        // value.
        if (!v.convert(p.metaType())) return false;
        return p.write(o, v);
    }
    return false;
}

void SetWindowColor(QWidget* w, qint32 v)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ToQColor(v));
    w->setPalette(p);
    // A child widget does not paint its palette's window colour by itself, so without this the new
    // colour would not show on a client area.
    w->setAutoFillBackground(true);
}

// Explicit popup mode: the window stays above the program's windows.
bool StaysOnTop(const QWidget* w) { return w->windowFlags() & Qt::WindowStaysOnTopHint; }
void SetStaysOnTop(QWidget* w, bool v)
{
    if (StaysOnTop(w) == v) return;
    // Changing a window flag hides the window in Qt, so its visibility is read first and a shown
    // window is shown again after the change.
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, v);
    if (shown) w->show();
}

}  // namespace

// ---- dropped files and size-move

void PostDroppedFiles(TTool* tool, const QStringList& files)
{
    auto post = [tool](const QString& text) {
        auto* m = new TKavraTextMessage();
        m->CreateAll(tm_DropFile, tool, tool, nullptr, false);
        m->Text = text;
        m->Post();
    };
    for (const QString& file : files) post(file);
    // A message with no text follows the last file and marks the end of the batch: two files give
    // three messages.
    post(QString());
}

// Milliseconds without a move or resize after which a size-move counts as finished. The value is
// shared by all windows.
int TFormHelper::SizeMoveEndMs = 150;

TFormHelper::TFormHelper(QWidget* window) : m_window(window)
{
    // Moved restarts the timer at every event, so it fires once, after the last event of a run.
    m_end.setSingleShot(true);
    QObject::connect(&m_end, &QTimer::timeout, [this] { EndSizeMove(); });
}

void TFormHelper::SetTool(TTool* tool) { m_tool = ElementHandle(tool); }

// The handle is resolved at every call instead of keeping a pointer. The result is null when the
// handle does not lead to a TTool.
TTool* TFormHelper::Tool() const { return dynamic_cast<TTool*>(ElementFromHandle(m_tool)); }

void TFormHelper::StartSizeMove()
{
    m_sizeMove = true;
    if (OnStartSizeMove) OnStartSizeMove();
}

void TFormHelper::EndSizeMove()
{
    // Stopping the timer first keeps a direct call from being followed by a late timeout. The flag
    // is cleared before the callback, so a nested call does nothing and a move made by the
    // callback starts a new size-move.
    m_end.stop();
    if (!m_sizeMove) return;
    m_sizeMove = false;
    if (OnEndSizeMove) OnEndSizeMove();
}

// Qt's move and resize events do not say when a drag ends, so a pause stands for the end. With the
// default 150 ms, events at 0, 100 and 200 ms give one start at 0 and one end at about 350 ms.
// Moves of a hidden window do not count.
void TFormHelper::Moved()
{
    if (!m_window->isVisible()) return;
    if (!m_sizeMove) StartSizeMove();
    m_end.start(SizeMoveEndMs);
}

// Returns true when the new size stands and the caller should go on with its own resize work, such
// as calling OnResize. A refused size and the resize that undoes it both return false.
bool TFormHelper::Resized(TToolForm& form, QResizeEvent* event)
{
    if (m_undoing) return false;
    Moved();
    // The tool may refuse the new size: the window goes back to the old one.
    int w = event->size().width(), h = event->size().height();
    bool allow = true;
    if (form.OnCanResize) form.OnCanResize(w, h, allow);
    // The first resize event of a window has no valid old size. There is nothing to go back to
    // then, so a refusal has no effect and the new size stays.
    if (!allow && event->oldSize().isValid()) {
        // Going back raises another resize event. The flag makes that nested call return at once,
        // so the tool is not asked about the old size as well.
        m_undoing = true;
        m_window->resize(event->oldSize());
        m_undoing = false;
        return false;
    }
    if (form.OnConstrainedResize) {
        int minW = m_window->minimumWidth(), minH = m_window->minimumHeight();
        int maxW = m_window->maximumWidth(), maxH = m_window->maximumHeight();
        form.OnConstrainedResize(minW, minH, maxW, maxH);
    }
    return true;
}

void TFormHelper::DragEnter(QDragEnterEvent* event, bool accept)
{
    // Qt delivers the drop only if the drag was accepted on entry, so ignoring it here also shows
    // the user that the window takes no files.
    if (accept && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFormHelper::Drop(QDropEvent* event, bool accept)
{
    if (!accept || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QStringList files;
    // Links to places other than the local disk are skipped. If nothing is left, the drop is still
    // accepted but no message is posted, not even the closing one.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    event->acceptProposedAction();
    if (!files.isEmpty()) PostDroppedFiles(Tool(), files);
}

// ---- the plain window

TKAVRAForm::TKAVRAForm() : m_helper(this)
{
    setWindowTitle(QStringLiteral("KAVRAForm"));
    setObjectName(QStringLiteral("KAVRAForm"));
    resize(367, 227);
}

TKAVRAForm::~TKAVRAForm() = default;

bool TKAVRAForm::GetPlatformProperty(const QString& name, QString& value) const
{
    return ReadProperty(this, name, value);
}

bool TKAVRAForm::SetPlatformProperty(const QString& name, const QString& value)
{
    return WriteProperty(this, name, value);
}

void TKAVRAForm::SetAutoSize(bool v)
{
    m_autoSize = v;
    if (v) adjustSize();
}

bool TKAVRAForm::PopupExplicit() const { return StaysOnTop(this); }
void TKAVRAForm::SetPopupExplicit(bool v) { SetStaysOnTop(this, v); }

// The reverse of ToQColor: pure blue comes back as 0xFF0000. The value is read from the palette,
// so before any SetColor it is the colour of the current style.
qint32 TKAVRAForm::Color() const
{
    const QColor c = palette().color(QPalette::Window);
    return qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
}

void TKAVRAForm::SetColor(qint32 v) { SetWindowColor(this, v); }

void TKAVRAForm::SetAlphaBlend(bool v)
{
    m_alphaBlend = v;
    ApplyOpacity();
}

void TKAVRAForm::SetAlphaBlendValue(int v)
{
    // The value is kept while blending is off and takes effect once SetAlphaBlend turns it on.
    m_alphaValue = std::clamp(v, 0, 255);
    ApplyOpacity();
}

// With blending on, 255 is opaque and 128 gives an opacity of about 0.5. With blending off the
// window is opaque whatever the stored value.
void TKAVRAForm::ApplyOpacity() { setWindowOpacity(m_alphaBlend ? m_alphaValue / 255.0 : 1.0); }

// A result other than zero closes a modal window. The close goes through closeEvent, so
// OnCloseQuery can still refuse it, and the result stays stored even then.
void TKAVRAForm::SetModalResult(int v)
{
    m_modalResult = v;
    if (v != 0 && isModal()) close();
}

void TKAVRAForm::closeEvent(QCloseEvent* event)
{
    // Without a handler the window closes. An ignored event keeps it open.
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TKAVRAForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (OnShow) OnShow();
}

void TKAVRAForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // After a refused size the window is back at its old size, so the children stay as they are.
    // Otherwise they are placed before OnResize runs, and the handler sees their new positions.
    if (!m_helper.Resized(*this, event)) return;
    LayOutChildren(this, event->oldSize());
    if (OnResize) OnResize();
}

void TKAVRAForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    m_helper.Moved();
}

void TKAVRAForm::dragEnterEvent(QDragEnterEvent* event) { m_helper.DragEnter(event, AcceptDropFiles()); }

void TKAVRAForm::dropEvent(QDropEvent* event) { m_helper.Drop(event, AcceptDropFiles()); }

// ---- the control group's window

TControlGroupForm::TControlGroupForm()
{
    setWindowTitle(QStringLiteral("ControlGroupForm"));
    setObjectName(QStringLiteral("ControlGroupForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_menu = new QMenuBar(this);
    m_menu->setObjectName(QStringLiteral("MainMenu1"));
    m_menu->addMenu(QStringLiteral("Okna"))->setObjectName(QStringLiteral("Okna"));
    m_quit = m_menu->addAction(QStringLiteral("Konec"));
    m_quit->setObjectName(QStringLiteral("Quit"));
    m_quit->setToolTip(QStringLiteral("Ukončení "));
    // The tool is looked up when the item is chosen, so it may be set after the window is built.
    // Without a tool nothing is posted.
    QObject::connect(m_quit, &QAction::triggered, [this] {
        if (TTool* tool = Tool()) tool->PostMsg(tm_QuitTask, tool, nullptr, false);
    });
    // The layout keeps the menu bar at the top, outside its own items, and the control bar takes
    // all the space below.
    layout->setMenuBar(m_menu);
    m_controlBar = new QFrame(this);
    m_controlBar->setObjectName(QStringLiteral("ControlBar1"));
    // Marks the widget as a client area: TKavraQtFrame::Parent passes over such a widget to the
    // window that holds it.
    m_controlBar->setProperty("dxClientArea", true);
    layout->addWidget(m_controlBar, 1);
    resize(371, 100);
}

// ---- tool bars

TKavraToolBar::TKavraToolBar(const QString& name, TExtendedKAVRA_Form* window)
    : QToolBar(name, window), m_window(window)
{
    setObjectName(name);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    ApplyButtonSize();
}

// A bar deleted on its own must leave the window's list, or UpdateActions would use a dead
// pointer. When the window goes first, it has already cleared m_window and no call is made.
TKavraToolBar::~TKavraToolBar()
{
    if (m_window) m_window->ForgetBar(this);
}

TWindowPart* TKavraToolBar::Parent() const { return m_window; }
TWindowPart* TKavraToolBar::Owner() const { return m_window; }

bool TKavraToolBar::GetPlatformProperty(const QString& name, QString& value) const
{
    return ReadProperty(this, name, value);
}

bool TKavraToolBar::SetPlatformProperty(const QString& name, const QString& value)
{
    return WriteProperty(this, name, value);
}

void TKavraToolBar::SetButtonHeight(int v)
{
    m_buttonHeight = std::max(1, v);
    ApplyButtonSize();
}

void TKavraToolBar::SetButtonWidth(int v)
{
    m_buttonWidth = std::max(1, v);
    ApplyButtonSize();
}

// The border takes 7 pixels of the width and 6 of the height: a 23 by 22 button gets a 16 by 16
// image. Very small buttons still get at least 1 by 1.
void TKavraToolBar::ApplyButtonSize()
{
    // The image sits inside the button with a small border.
    setIconSize(QSize(std::max(1, m_buttonWidth - 7), std::max(1, m_buttonHeight - 6)));
}

void TKavraToolBar::SetShowCaptions(bool v)
{
    m_showCaptions = v;
    setToolButtonStyle(v ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

// Separators share the list with buttons and so take up an index too. An index out of range gives
// null.
QAction* TKavraToolBar::ButtonAction(int index) const
{
    return index >= 0 && index < ButtonCount() ? m_buttons[size_t(index)].qt : nullptr;
}

// The action may be null, which gives a button without caption or handler. onPopup, if given, runs
// on a request for the button's context menu.
void TKavraToolBar::InsertButton(TKavraAction* action, bool checkStyle, std::function<void()> onPopup)
{
    TButton b;
    b.action = action;
    b.checkStyle = checkStyle;
    b.qt = addAction(action ? action->Caption : QString());
    b.qt->setCheckable(checkStyle);
    if (action) {
        // The check mark is the action's: a press runs the action, and the
        // tool decides what is checked.
        QObject::connect(b.qt, &QAction::triggered, this, [this, action, qt = b.qt] {
            // Qt has already flipped the mark of a checkable button when this runs, so it is first
            // set back to the action's state. UpdateActions then shows whatever Execute changed,
            // on the bars and in the menus alike.
            qt->setChecked(action->Checked);
            action->Execute();
            if (m_window) m_window->UpdateActions();
        });
    }
    if (onPopup) {
        if (QWidget* button = widgetForAction(b.qt)) {
            button->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(button, &QWidget::customContextMenuRequested, this,
                [onPopup = std::move(onPopup)] { onPopup(); });
        }
    }
    if (checkStyle)
        if (QWidget* button = widgetForAction(b.qt)) button->setCursor(Qt::PointingHandCursor);
    m_buttons.push_back(b);
    // The button is right at once with what the action holds now. The queued call below repeats
    // the update from the event loop, and Qt drops it if the bar is deleted before then.
    UpdateButton(m_buttons.back());
    // The group names the action and gives its image after adding it.
    QMetaObject::invokeMethod(
        this, [this] { UpdateButtons(); }, Qt::QueuedConnection);
    // The menu group's bar is created hidden and appears with its first button; other bars keep
    // their visibility.
    if (m_window && this == m_window->MenuToolBar()) setVisible(true);
}

void TKavraToolBar::InsertSeparator(bool divider)
{
    TButton b;
    if (divider) {
        b.qt = addSeparator();
    } else {
        auto* gap = new QWidget(this);
        gap->setFixedWidth(10);
        // addWidget wraps the gap in an action that owns it, so deleting the action in
        // ClearButtons frees the gap as well.
        b.qt = addWidget(gap);
    }
    m_buttons.push_back(b);
}

void TKavraToolBar::ClearButtons()
{
    // The actions go after their buttons: nothing may refer to them then.
    std::vector<TButton> buttons;
    // The list is emptied before the buttons go, so an update still waiting in the event queue
    // finds nothing to touch. clear() just takes the actions off the bar; they would live on as
    // its children if they were not deleted.
    buttons.swap(m_buttons);
    clear();
    for (const TButton& b : buttons) delete b.qt;
}

bool TKavraToolBar::ResizeFloatingWindow(int w, int h)
{
    // The window's layout sets the size of a docked bar, so the request is turned down and the
    // caller learns it from the result.
    if (!isFloating()) return false;
    resize(w, h);
    return true;
}

// Runs for every button at each tick of the window's timer, so the costly part, making the icon,
// is kept for real changes. Entries without an action, such as separators, are left alone.
void TKavraToolBar::UpdateButton(TButton& b)
{
    if (!b.qt || !b.action) return;
    TKavraAction* a = b.action;
    if (b.qt->text() != a->Caption) b.qt->setText(a->Caption);
    if (b.qt->toolTip() != a->Hint) {
        // The status bar shows the hint of the button under the mouse.
        b.qt->setToolTip(a->Hint);
        b.qt->setStatusTip(a->Hint);
    }
    b.qt->setVisible(a->Visible);
    b.qt->setEnabled(a->Enabled);
    if (b.checkStyle) b.qt->setChecked(a->Checked);
    // The icon is made again only when the image changed.
    const qint64 key = m_window ? m_window->ActionImageKey(a) : 0;
    if (key != b.imageKey) {
        b.imageKey = key;
        const QImage image = key ? m_window->ActionImage(a) : QImage();
        b.qt->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    }
    // Without an image the button shows its caption.
    if (QToolButton* button = qobject_cast<QToolButton*>(widgetForAction(b.qt)))
        button->setToolButtonStyle(b.imageKey == 0 ? Qt::ToolButtonTextOnly : toolButtonStyle());
}

void TKavraToolBar::UpdateButtons()
{
    for (TButton& b : m_buttons) UpdateButton(b);
}

// ---- the extended window

TExtendedKAVRA_Form::TExtendedKAVRA_Form() : m_helper(this)
{
    // The factory hands the window out in a unique_ptr, so closing must hide it and not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("ExtendedKAVRA_Form"));
    setObjectName(QStringLiteral("ExtendedKAVRA_Form"));
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    m_client->setProperty("dxClientArea", true);
    setCentralWidget(m_client);

    // The menu group's bar, hidden until it has buttons.
    m_menuBar = new TKavraToolBar(QStringLiteral("MenuBar"), this);
    m_menuBar->SetShowCaptions(true);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    m_menuBar->setFont(font);
    m_menuBar->setVisible(false);
    addToolBar(Qt::TopToolBarArea, m_menuBar);

    m_viewMenu = menuBar()->addMenu(QStringLiteral("Zobrazení"));
    m_viewMenu->setObjectName(QStringLiteral("View"));
    // The view items show their state; they have no handlers.
    QAction* status = m_viewMenu->addAction(QStringLiteral("Status bar"));
    status->setObjectName(QStringLiteral("Statusbar1"));
    status->setToolTip(QStringLiteral("Zobrazení status baru"));
    QAction* menu = m_viewMenu->addAction(QStringLiteral("Menu"));
    menu->setObjectName(QStringLiteral("Menu1"));
    for (QAction* a : {status, menu}) {
        a->setCheckable(true);
        a->setChecked(true);
        a->setEnabled(false);
    }
    m_tasksMenu = menuBar()->addMenu(QStringLiteral("Úlohy"));
    m_tasksMenu->setObjectName(QStringLiteral("Tasks"));
    // menuAction is the menu's entry in the menu bar. Both task menus stay out of sight until
    // SetTasksMenu and SetTaskToolsMenu decide otherwise.
    m_tasksMenu->menuAction()->setVisible(false);
    m_taskToolsMenu = menuBar()->addMenu(QStringLiteral("-"));
    m_taskToolsMenu->setObjectName(QStringLiteral("TaskTools"));
    m_taskToolsMenu->menuAction()->setVisible(false);

    statusBar()->showMessage(QStringLiteral("Ahoj"));
    resize(575, 385);

    // The buttons and items follow their actions while the window is idle.
    m_idle.setInterval(100);
    QObject::connect(&m_idle, &QTimer::timeout, [this] { UpdateActions(); });
}

// The Qt base class deletes the child bars after the members of this class are gone. A bar that
// still called ForgetBar then would reach into a destroyed m_bars.
TExtendedKAVRA_Form::~TExtendedKAVRA_Form()
{
    // The bars go with the window; they no longer tell it.
    for (TKavraToolBar* bar : m_bars) bar->m_window = nullptr;
    m_menuBar->m_window = nullptr;
}

QStatusBar* TExtendedKAVRA_Form::StatusBar() const { return statusBar(); }

bool TExtendedKAVRA_Form::GetPlatformProperty(const QString& name, QString& value) const
{
    return ReadProperty(this, name, value);
}

bool TExtendedKAVRA_Form::SetPlatformProperty(const QString& name, const QString& value)
{
    return WriteProperty(this, name, value);
}

bool TExtendedKAVRA_Form::PopupExplicit() const { return StaysOnTop(this); }
void TExtendedKAVRA_Form::SetPopupExplicit(bool v) { SetStaysOnTop(this, v); }

void TExtendedKAVRA_Form::SetColor(qint32 v)
{
    m_color = v;
    // The client area alone is painted; the bars and menus keep their own colours.
    SetWindowColor(m_client, v);
}

void TExtendedKAVRA_Form::SetAlphaBlend(bool v)
{
    m_alphaBlend = v;
    setWindowOpacity(v ? m_alphaValue / 255.0 : 1.0);
}

void TExtendedKAVRA_Form::SetAlphaBlendValue(int v)
{
    m_alphaValue = std::clamp(v, 0, 255);
    // Setting the unchanged flag again applies the new value to the window.
    SetAlphaBlend(m_alphaBlend);
}

// The bar is a child of the window, which frees it, so the caller must not. It has to be added
// before ApplyDocking, which asks the window where the bar sits.
TToolBarControl* TExtendedKAVRA_Form::CreateToolBar(const QString& name)
{
    auto* bar = new TKavraToolBar(name, this);
    addToolBar(Qt::TopToolBarArea, bar);
    m_bars.push_back(bar);
    ApplyDocking(bar);
    return bar;
}

void TExtendedKAVRA_Form::SetAutoDock(bool v)
{
    m_autoDock = v;
    for (TKavraToolBar* bar : m_bars) ApplyDocking(bar);
}

// Without automatic docking a bar may go left or right, and may also stay where it is: a new bar
// at the top gets left, right and top. The place it sits in is included so that the rule does not
// contradict its present position.
void TExtendedKAVRA_Form::ApplyDocking(TKavraToolBar* bar)
{
    Qt::ToolBarAreas areas = Qt::LeftToolBarArea | Qt::RightToolBarArea;
    if (m_autoDock) areas |= Qt::TopToolBarArea | Qt::BottomToolBarArea;
    const Qt::ToolBarArea here = toolBarArea(bar);
    if (here != Qt::NoToolBarArea) areas |= here;
    bar->setAllowedAreas(areas);
}

// Drops the pointer from the list and does not delete the bar.
void TExtendedKAVRA_Form::ForgetBar(TKavraToolBar* bar) { std::erase(m_bars, bar); }

// A bar of another window or of another kind is ignored. Sides other than bottom, left and right
// mean the top. Docking is worked out last, so the new side counts as the present one.
void TExtendedKAVRA_Form::MoveToBar(TToolBarControl* bar, TAlign side)
{
    auto* qtBar = dynamic_cast<TKavraToolBar*>(bar);
    if (!qtBar || qtBar->m_window != this) return;
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    if (side == TAlign::alBottom) area = Qt::BottomToolBarArea;
    if (side == TAlign::alLeft) area = Qt::LeftToolBarArea;
    if (side == TAlign::alRight) area = Qt::RightToolBarArea;
    addToolBar(area, qtBar);
    qtBar->setVisible(true);
    ApplyDocking(qtBar);
}

TAlign TExtendedKAVRA_Form::SideOf(TKavraToolBar* bar) const
{
    switch (toolBarArea(bar)) {
    case Qt::BottomToolBarArea:
        return TAlign::alBottom;
    case Qt::LeftToolBarArea:
        return TAlign::alLeft;
    case Qt::RightToolBarArea:
        return TAlign::alRight;
    case Qt::TopToolBarArea:
        return TAlign::alTop;
    default:
        return TAlign::alNone;
    }
}

// Painting stops for the whole window, not just the top bar. A call with true needs a later one
// with false, or the window stays unpainted.
void TExtendedKAVRA_Form::SetTopBarAlignDisabled(bool v) { setUpdatesEnabled(!v); }

// The image pointer leads into the group's own storage, so it is for immediate use and not for
// keeping. Use the results when the return value is true: the index can lie outside the group's
// images, or the image found can be null.
bool TExtendedKAVRA_Form::FindImage(TKavraAction* action, const QImage*& image, qint32& transparent) const
{
    auto* tool = dynamic_cast<TTechnology*>(Tool());
    if (!tool || !action || action->ImageIndex < 0) return false;
    for (int i = 0; i < tool->ToolCount(); ++i) {
        auto* group = dynamic_cast<TExtendedToolGroup*>(tool->Tool(i));
        if (!group) continue;
        for (const auto& a : group->Actions()) {
            if (a.get() != action) continue;
            if (action->ImageIndex >= group->ImageCount()) return false;
            image = &group->Image(action->ImageIndex);
            transparent = group->ImageTransparentColor(action->ImageIndex);
            return !image->isNull();
        }
    }
    return false;
}

qint64 TExtendedKAVRA_Form::ActionImageKey(TKavraAction* action) const
{
    const QImage* image = nullptr;
    qint32 transparent = 0;
    return FindImage(action, image, transparent) ? image->cacheKey() : 0;
}

QImage TExtendedKAVRA_Form::ActionImage(TKavraAction* action) const
{
    const QImage* found = nullptr;
    qint32 transparent = 0;
    if (!FindImage(action, found, transparent)) return QImage();
    // The conversion gives a separate image with an alpha byte in every pixel, so clearing pixels
    // does not touch the group's image.
    QImage image = found->convertToFormat(QImage::Format_ARGB32);
    // The image's transparent colour shows the bar through it.
    const QRgb clear = ToQColor(transparent).rgb() & 0xFFFFFF;
    // Alpha is left out of the comparison. A transparent value of 0x0000FF is red, so clear is
    // 0xFF0000; an opaque red pixel 0xFFFF0000 matches it and becomes 0, fully transparent.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == clear) line[x] = 0;
    }
    return image;
}

namespace {

// The pointer was stored as a number by FillMenu and may be out of date. Check it with Listed
// before reading through it. An item without data gives null.
TKavraAction* ItemAction(const QAction* item)
{
    return reinterpret_cast<TKavraAction*>(item->data().value<quintptr>());
}

}  // namespace

bool TExtendedKAVRA_Form::Listed(TKavraAction* action) const { return GroupHasAction(Tool(), action); }

// The address is compared and the action itself is not read, so the test also works for a pointer
// whose action has been deleted.
bool GroupHasAction(TTool* windowTool, TKavraAction* action)
{
    auto* tool = dynamic_cast<TTechnology*>(windowTool);
    if (!tool || !action) return false;
    for (int i = 0; i < tool->ToolCount(); ++i)
        if (auto* group = dynamic_cast<TExtendedToolGroup*>(tool->Tool(i)))
            for (const auto& a : group->Actions())
                if (a.get() == action) return true;
    return false;
}

void TExtendedKAVRA_Form::UpdateActions()
{
    m_menuBar->UpdateButtons();
    for (TKavraToolBar* bar : m_bars) bar->UpdateButtons();
    for (QMenu* menu : {m_tasksMenu, m_taskToolsMenu}) {
        for (QAction* item : menu->actions()) {
            TKavraAction* a = ItemAction(item);
            // The action behind a menu item may be gone, so its fields are read after this test.
            // An item that fails it keeps its last state until the menu is filled again.
            if (!Listed(a)) continue;
            item->setChecked(a->Checked);
            item->setEnabled(a->Enabled);
            item->setVisible(a->Visible);
        }
    }
}

// The old items and their handlers go with clear(). The tasks flag tells the handler which of the
// tool's two lists to look in when an item is chosen.
void TExtendedKAVRA_Form::FillMenu(QMenu* menu, const QList<TKavraAction*>& items, bool tasks)
{
    menu->clear();
    for (TKavraAction* item : items) {
        if (!item) continue;
        QAction* a = menu->addAction(item->Caption);
        // UpdateActions reads this back through ItemAction to find the action of the item.
        a->setData(QVariant::fromValue(reinterpret_cast<quintptr>(item)));
        a->setCheckable(true);
        a->setChecked(item->Checked);
        a->setEnabled(item->Enabled);
        a->setToolTip(item->Hint);
        // The action may be gone by the time the item is chosen: it runs
        // only while the tool still lists it and a group of the window
        // still has it.
        QObject::connect(a, &QAction::triggered, [this, a, item, tasks] {
            auto* tool = dynamic_cast<TExtendedFormTool*>(Tool());
            if (!tool) return;
            // The list is fetched again at the moment of choice, since it may differ from the one
            // the menu was filled from.
            const QList<TKavraAction*>& now = tasks ? tool->TasksMenu() : tool->TaskToolsMenu();
            if (!now.contains(item) || !Listed(item)) {
                a->setChecked(false);
                return;
            }
            // Qt has already flipped the mark, so it is put back to the action's state. Execute
            // comes last because an action that refills this menu deletes the item, and nothing
            // may use it after that.
            a->setChecked(item->Checked);
            item->Execute();
        });
    }
}

void TExtendedKAVRA_Form::SetTasksMenu(const QList<TKavraAction*>& items, bool visible)
{
    FillMenu(m_tasksMenu, items, true);
    m_tasksMenu->menuAction()->setVisible(visible);
}

void TExtendedKAVRA_Form::SetTaskToolsMenu(
    const QString& caption, const QList<TKavraAction*>& items, bool visible)
{
    FillMenu(m_taskToolsMenu, items, false);
    m_taskToolsMenu->setTitle(caption);
    m_taskToolsMenu->menuAction()->setVisible(visible);
}

// The items themselves come from SetTasksMenu and SetTaskToolsMenu; this shows the bar and brings
// their state up to date.
void TExtendedKAVRA_Form::RebuildMenuBar()
{
    menuBar()->setVisible(true);
    UpdateActions();
}

void TExtendedKAVRA_Form::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TExtendedKAVRA_Form::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Updating before the timer starts spares the window a first 100 ms with old captions and
    // states.
    UpdateActions();
    m_idle.start();
    if (OnShow) OnShow();
}

void TExtendedKAVRA_Form::hideEvent(QHideEvent* event)
{
    m_idle.stop();
    QMainWindow::hideEvent(event);
}

void TExtendedKAVRA_Form::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // QMainWindow places its bars and central widget itself, so there is no LayOutChildren call
    // here as there is in the plain form.
    if (m_helper.Resized(*this, event) && OnResize) OnResize();
}

void TExtendedKAVRA_Form::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    m_helper.Moved();
}

void TExtendedKAVRA_Form::dragEnterEvent(QDragEnterEvent* event)
{
    m_helper.DragEnter(event, AcceptDropFiles());
}

void TExtendedKAVRA_Form::dropEvent(QDropEvent* event) { m_helper.Drop(event, AcceptDropFiles()); }

// ---- frames

TKavraQtFrame::TKavraQtFrame()
{
    setObjectName(QStringLiteral("KavraFrame"));
    // Without a parent a frame would show as a window of its own.
    hide();
}

void TKavraQtFrame::SetWidth(int v)
{
    resize(std::max(0, v), height());
    // A new size of an aligned frame can shift its neighbours, so the parent is laid out again.
    // Negative sizes count as 0.
    Realign();
}

void TKavraQtFrame::SetHeight(int v)
{
    resize(width(), std::max(0, v));
    Realign();
}

// Without a parent the wish is just remembered; SetParent or SetOwner applies it once there is a
// host.
void TKavraQtFrame::SetVisible(bool v)
{
    m_visible = v;
    if (parentWidget()) setVisible(v);
}

void TKavraQtFrame::SetAlign(TAlign v)
{
    m_align = v;
    Realign();
}

// The whole parent is laid out, because aligned frames share its space. A frame with no alignment
// or no parent keeps its place.
void TKavraQtFrame::Realign()
{
    if (m_align != TAlign::alNone && parentWidget()) LayOutChildren(parentWidget(), QSize());
}

TWindowPart* TKavraQtFrame::Parent() const
{
    QWidget* w = parentWidget();
    // A client area stands for the window it belongs to.
    while (w && !dynamic_cast<TWindowPart*>(w) && w->property("dxClientArea").toBool()) w = w->parentWidget();
    return dynamic_cast<TWindowPart*>(w);
}

void TKavraQtFrame::SetParent(TWindowPart* parent)
{
    QWidget* host = ClientWidgetOf(parent);
    // A part with no client widget leaves the frame where it is, so this method cannot detach it;
    // SetOwner with null does that.
    if (!host || host == parentWidget()) return;
    setParent(host);
    // Qt hides a widget when its parent changes, so the remembered visibility is applied again.
    setVisible(m_visible);
    Realign();
}

// Owner and parent share the single Qt parent, so a new owner also moves a frame that SetParent
// had put elsewhere. After a null owner no Qt parent is left to free the frame, and that falls to
// whoever holds it.
void TKavraQtFrame::SetOwner(TWindowPart* owner)
{
    m_owner.reset(owner);
    // The owner frees it: in Qt, its parent does.
    if (QWidget* host = ClientWidgetOf(owner)) {
        if (parentWidget() != host) {
            setParent(host);
            setVisible(m_visible);
        }
    } else if (!owner && parentWidget()) {
        setParent(nullptr);
    }
}

bool TKavraQtFrame::GetPlatformProperty(const QString& name, QString& value) const
{
    return ReadProperty(this, name, value);
}

bool TKavraQtFrame::SetPlatformProperty(const QString& name, const QString& value)
{
    return WriteProperty(this, name, value);
}

void TKavraQtFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayOutChildren(this, event->oldSize());
}

// ---- the page controls

TKavraQtTabSheet::TKavraQtTabSheet(TWindowPart* host) { m_host.reset(host); }

// The tab widget is a child of parent, which frees it, so parent must already be a constructed
// widget. The host is passed on to the sheets that AddPage makes.
TQtPageControl::TQtPageControl(QWidget* parent, TWindowPart* host)
    : m_tabs(new QTabWidget(parent)), m_host(host)
{
    m_tabs->setObjectName(QStringLiteral("PageControl"));
}

void TQtPageControl::Fill(const QRect& rect) { m_tabs->setGeometry(rect); }

int TQtPageControl::PageCount() const { return m_tabs->count(); }

// Gives -1 when there are no pages, a value that SetActivePageIndex ignores.
int TQtPageControl::ActivePageIndex() const { return m_tabs->currentIndex(); }

void TQtPageControl::SetActivePageIndex(int index)
{
    if (index >= 0 && index < m_tabs->count()) m_tabs->setCurrentIndex(index);
}

TWindowPart* TQtPageControl::AddPage(const QString& componentName, const QString& caption)
{
    auto* sheet = new TKavraQtTabSheet(m_host);
    sheet->setObjectName(componentName);
    // The tab widget becomes the sheet's parent and frees it; the pointer returned to the caller
    // is not theirs to delete.
    m_tabs->addTab(sheet, caption);
    return sheet;
}

void TQtPageControl::SetPageCaption(TWindowPart* page, const QString& caption)
{
    // A page that is not a widget, or that belongs to another control, gives -1 and nothing is
    // changed.
    const int index = m_tabs->indexOf(dynamic_cast<QWidget*>(page));
    if (index >= 0) m_tabs->setTabText(index, caption);
}

TKAVRAPage_Form::TKAVRAPage_Form() : TQtPageControl(this, this)
{
    setWindowTitle(QStringLiteral("KAVRAPage_Form"));
    setObjectName(QStringLiteral("KAVRAPage_Form"));
    // Qt holds back resize events until a widget is shown, so the tabs get their first size here.
    Fill(rect());
}

void TKAVRAPage_Form::resizeEvent(QResizeEvent* event)
{
    TKAVRAForm::resizeEvent(event);
    // The tabs are fitted last and to the size the window has now, so they also match after a
    // refused resize.
    Fill(rect());
}

TKavraPage_Frame::TKavraPage_Frame() : TQtPageControl(this, this)
{
    setObjectName(QStringLiteral("KavraPage_Frame"));
    resize(320, 240);
    Fill(rect());
}

void TKavraPage_Frame::resizeEvent(QResizeEvent* event)
{
    TKavraQtFrame::resizeEvent(event);
    Fill(rect());
}

// ---- the installer

namespace {

// Makes the kinds it knows and passes the others to the factory that was in place before it, or
// gives null if there was none. Frames are made here without asking the earlier factory.
class TToolFormFactory : public TToolWindowFactory {
public:
    explicit TToolFormFactory(TToolWindowFactory* previous) : m_previous(previous) { }
    std::unique_ptr<TToolForm> CreateForm(TFormKind kind) override
    {
        switch (kind) {
        case TFormKind::Plain:
            return std::make_unique<TKAVRAForm>();
        case TFormKind::ControlGroup:
            return std::make_unique<TControlGroupForm>();
        case TFormKind::Extended:
            return std::make_unique<TExtendedKAVRA_Form>();
        case TFormKind::Page:
            return std::make_unique<TKAVRAPage_Form>();
        default:
            return m_previous ? m_previous->CreateForm(kind) : nullptr;
        }
    }
    std::unique_ptr<TWindowPart> CreateFrame() override { return std::make_unique<TKavraQtFrame>(); }
    std::unique_ptr<TWindowPart> CreatePageFrame() override { return std::make_unique<TKavraPage_Frame>(); }

private:
    // Not owned: the earlier factory has to live as long as this one.
    TToolWindowFactory* m_previous;
};

}  // namespace

void InstallToolWindows()
{
    // Every factory made stays: a later one may still pass kinds to it.
    static std::vector<std::unique_ptr<TToolFormFactory>> made;
    // Calling again changes nothing while our factory is the current one. If another was set in
    // between, a new one is put on top of it and hands it the kinds it does not make.
    if (!made.empty() && ToolWindowFactory() == made.back().get()) return;
    // The current factory is read before it is replaced, so the new one links to it and not to
    // itself.
    made.push_back(std::make_unique<TToolFormFactory>(ToolWindowFactory()));
    SetToolWindowFactory(made.back().get());
}
