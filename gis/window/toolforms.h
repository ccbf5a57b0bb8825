#pragma once
// The engine's own windows over Qt widgets, as the form, frame, control
// group and extended form tools ask for them: the plain window with its
// dropped files and its size-move flag, the control group's window with
// its menu, embeddable frames, and the extended window with its bars on
// four sides, its menu bar, its status bar and the menus of the tasks, whose
// buttons and items run the actions of the tool groups and show their
// check mark, caption, hint and image. The windows decide nothing: files,
// menu choices and buttons become messages and actions of their tools.
#include "gis/forms/scriptforms.h"
#include "gis/tools/toolwindows.h"

#include <QFrame>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

class QMenu;
class QMenuBar;
class QLabel;
class QStatusBar;

// Posts the files to the tool as messages 77, one per file in order with
// its full name, then one with an empty text; sender and receiver are the
// tool (none: the main tool gets them).
void PostDroppedFiles(TTool* tool, const QStringList& files);

// Whether a tool group of the window tool still has the action: a menu
// item may outlive the group whose action it runs.
bool GroupHasAction(TTool* windowTool, TKavraAction* action);

// What every engine window does for its tool: keeps the back link, posts
// dropped files, and raises its size-move flag while the user moves or
// sizes it (one run of moves and resizes, ended once none came for a
// while).
class TFormHelper {
public:
    explicit TFormHelper(QWidget* window);
    void SetTool(TTool* tool);
    TTool* Tool() const;
    bool SizeMove() const { return m_sizeMove; }
    void StartSizeMove();
    void EndSizeMove();
    // A move or resize of the shown window: a step of a size-move.
    void Moved();
    // A resize of the window: the tool may refuse it (the window goes back
    // to its old size and false is answered) and hears of its limits.
    bool Resized(TToolForm& form, QResizeEvent* event);
    // The drop events of the window (only while it accepts dropped files).
    void DragEnter(QDragEnterEvent* event, bool accept);
    void Drop(QDropEvent* event, bool accept);

    std::function<void()> OnStartSizeMove;
    std::function<void()> OnEndSizeMove;
    // How long a size-move lasts after its last step.
    static int SizeMoveEndMs;

private:
    QWidget* m_window;
    QTimer m_end;
    quint32 m_tool = 0;
    bool m_sizeMove = false, m_undoing = false;
};

// The base window "KAVRAForm": controls are placed on the window itself.
class TKAVRAForm : public QWidget, public TToolForm {
public:
    TKAVRAForm();
    ~TKAVRAForm() override;

    TFormHelper& Helper() { return m_helper; }
    bool SizeMove() const { return m_helper.SizeMove(); }
    bool IsPossibleToClose() const { return m_possibleToClose; }

    // ---- TWindowPart ----
    int Left() const override { return x(); }
    void SetLeft(int v) override { move(v, y()); }
    int Top() const override { return y(); }
    void SetTop(int v) override { move(x(), v); }
    int Width() const override { return width(); }
    void SetWidth(int v) override { resize(v, height()); }
    int Height() const override { return height(); }
    void SetHeight(int v) override { resize(width(), v); }
    bool Visible() const override { return isVisible(); }
    void SetVisible(bool v) override { setVisible(v); }
    bool Enabled() const override { return isEnabled(); }
    void SetEnabled(bool v) override { setEnabled(v); }
    TAlign Align() const override { return TAlign::alNone; }
    void SetAlign(TAlign) override { }
    quint8 Anchors() const override { return akLeft | akTop; }
    void SetAnchors(quint8) override { }
    TWindowPart* Parent() const override { return nullptr; }
    void SetParent(TWindowPart*) override { }
    TWindowPart* Owner() const override { return nullptr; }
    void SetOwner(TWindowPart*) override { }
    bool GetPlatformProperty(const QString& name, QString& value) const override;
    bool SetPlatformProperty(const QString& name, const QString& value) override;

    // ---- TToolForm ----
    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString& v) override { setWindowTitle(v); }
    bool AutoSize() const override { return m_autoSize; }
    void SetAutoSize(bool v) override;
    bool AcceptDropFiles() const override { return acceptDrops(); }
    void SetAcceptDropFiles(bool v) override { setAcceptDrops(v); }
    bool PopupExplicit() const override;
    void SetPopupExplicit(bool v) override;
    qint32 Color() const override;
    void SetColor(qint32 v) override;
    bool AlphaBlend() const override { return m_alphaBlend; }
    void SetAlphaBlend(bool v) override;
    int AlphaBlendValue() const override { return m_alphaValue; }
    void SetAlphaBlendValue(int v) override;
    bool TransparentColor() const override { return m_transparent; }
    void SetTransparentColor(bool v) override { m_transparent = v; }
    qint32 TransparentColorValue() const override { return m_transparentValue; }
    void SetTransparentColorValue(qint32 v) override { m_transparentValue = v; }
    void SetModalResult(int v) override;
    void SetKeyPreview(bool) override { }
    void SetIsPossibleToClose(bool v) override { m_possibleToClose = v; }
    void SetTool(TTool* tool) override { m_helper.SetTool(tool); }
    TTool* Tool() const override { return m_helper.Tool(); }
    int ModalResult() const { return m_modalResult; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    TFormHelper m_helper;

private:
    void ApplyOpacity();

    int m_modalResult = 0;
    int m_alphaValue = 255;
    qint32 m_transparentValue = 0;
    bool m_autoSize = false, m_alphaBlend = false, m_transparent = false;
    bool m_possibleToClose = true;
};

// "ControlGroupForm": the control group's window, a menu of "Okna" (empty)
// and "Konec" (posts quit to the tool) over its control bar, where the
// controls go.
class TControlGroupForm : public TKAVRAForm, public TQtClientArea {
public:
    TControlGroupForm();
    QWidget* ClientWidget() override { return m_controlBar; }
    QMenuBar* MainMenu() const { return m_menu; }
    QAction* Quit() const { return m_quit; }

private:
    QMenuBar* m_menu;
    QAction* m_quit;
    QFrame* m_controlBar;
};

class TExtendedKAVRA_Form;

// The tool bar of a tool group: one button per action, showing the
// action's caption, hint, image, visibility and check mark (brought up to
// date when the window is idle and after each press); a press runs the
// action, a context click on a tool's button its popup.
class TKavraToolBar : public QToolBar, public TToolBarControl {
public:
    TKavraToolBar(const QString& name, TExtendedKAVRA_Form* window);
    ~TKavraToolBar() override;

    // The buttons' actions, in order (none for a gap).
    QAction* ButtonAction(int index) const;
    // Brings the buttons up to date with their actions.
    void UpdateButtons();

    // ---- TWindowPart ----
    int Left() const override { return x(); }
    void SetLeft(int v) override { move(v, y()); }
    int Top() const override { return y(); }
    void SetTop(int v) override { move(x(), v); }
    int Width() const override { return width(); }
    void SetWidth(int v) override { resize(v, height()); }
    int Height() const override { return height(); }
    void SetHeight(int v) override { resize(width(), v); }
    bool Visible() const override { return !isHidden(); }
    void SetVisible(bool v) override { setVisible(v); }
    bool Enabled() const override { return isEnabled(); }
    void SetEnabled(bool v) override { setEnabled(v); }
    TAlign Align() const override { return m_align; }
    void SetAlign(TAlign v) override { m_align = v; }
    quint8 Anchors() const override { return akLeft | akTop; }
    void SetAnchors(quint8) override { }
    TWindowPart* Parent() const override;
    void SetParent(TWindowPart*) override { }
    // The window frees its bars.
    TWindowPart* Owner() const override;
    void SetOwner(TWindowPart*) override { }
    bool GetPlatformProperty(const QString& name, QString& value) const override;
    bool SetPlatformProperty(const QString& name, const QString& value) override;

    // ---- TToolBarControl ----
    void SetFlat(bool v) override { m_flat = v; }
    bool Flat() const override { return m_flat; }
    void SetButtonHeight(int v) override;
    int ButtonHeight() const override { return m_buttonHeight; }
    void SetButtonWidth(int v) override;
    int ButtonWidth() const override { return m_buttonWidth; }
    void SetWrapable(bool v) override { m_wrapable = v; }
    bool Wrapable() const override { return m_wrapable; }
    void SetShowCaptions(bool v) override;
    bool ShowCaptions() const override { return m_showCaptions; }
    void SetAutoDrag(bool v) override { setMovable(v); }
    bool AutoDrag() const override { return isMovable(); }
    void InsertButton(TKavraAction* action, bool checkStyle, std::function<void()> onPopup) override;
    void InsertSeparator(bool divider) override;
    int ButtonCount() const override { return int(m_buttons.size()); }
    void ClearButtons() override;
    bool ResizeFloatingWindow(int width, int height) override;

private:
    friend class TExtendedKAVRA_Form;
    struct TButton {
        QAction* qt = nullptr;
        TKavraAction* action = nullptr;
        bool checkStyle = false;
        // The image the icon was made of (0: none).
        qint64 imageKey = 0;
    };
    void UpdateButton(TButton& b);
    void ApplyButtonSize();

    TExtendedKAVRA_Form* m_window;
    std::vector<TButton> m_buttons;
    TAlign m_align = TAlign::alTop;
    bool m_flat = true, m_wrapable = false, m_showCaptions = false;
    int m_buttonHeight = 22, m_buttonWidth = 23;
};

// "ExtendedKAVRA_Form": tool bars at the top (with the menu bar of the menu
// group), bottom, left and right, the main menu "Zobrazení", "Úlohy" and the
// current task's tools, and the status bar "Ahoj". Controls go into the
// area between the bars.
class TExtendedKAVRA_Form : public QMainWindow, public TExtendedToolForm, public TQtClientArea {
public:
    TExtendedKAVRA_Form();
    ~TExtendedKAVRA_Form() override;

    TFormHelper& Helper() { return m_helper; }
    bool SizeMove() const { return m_helper.SizeMove(); }
    QWidget* ClientWidget() override { return m_client; }
    QStatusBar* StatusBar() const;
    QMenu* ViewMenu() const { return m_viewMenu; }
    QMenu* TasksMenu() const { return m_tasksMenu; }
    QMenu* TaskToolsMenu() const { return m_taskToolsMenu; }
    TKavraToolBar* MenuToolBar() const { return m_menuBar; }
    // The bars of the groups, in the order they were made.
    const std::vector<TKavraToolBar*>& ToolBars() const { return m_bars; }
    // The side a bar is docked on.
    TAlign SideOf(TKavraToolBar* bar) const;
    // Brings every button and menu item up to date with its action.
    void UpdateActions();
    // The image of the action: the image list of the tool group that lists
    // it, at the action's image index.
    QImage ActionImage(TKavraAction* action) const;
    // What identifies that image while it stays the same; 0 for none.
    qint64 ActionImageKey(TKavraAction* action) const;

    // ---- TWindowPart ----
    int Left() const override { return x(); }
    void SetLeft(int v) override { move(v, y()); }
    int Top() const override { return y(); }
    void SetTop(int v) override { move(x(), v); }
    int Width() const override { return width(); }
    void SetWidth(int v) override { resize(v, height()); }
    int Height() const override { return height(); }
    void SetHeight(int v) override { resize(width(), v); }
    bool Visible() const override { return isVisible(); }
    void SetVisible(bool v) override { setVisible(v); }
    bool Enabled() const override { return isEnabled(); }
    void SetEnabled(bool v) override { setEnabled(v); }
    TAlign Align() const override { return TAlign::alNone; }
    void SetAlign(TAlign) override { }
    quint8 Anchors() const override { return akLeft | akTop; }
    void SetAnchors(quint8) override { }
    TWindowPart* Parent() const override { return nullptr; }
    void SetParent(TWindowPart*) override { }
    TWindowPart* Owner() const override { return nullptr; }
    void SetOwner(TWindowPart*) override { }
    bool GetPlatformProperty(const QString& name, QString& value) const override;
    bool SetPlatformProperty(const QString& name, const QString& value) override;

    // ---- TToolForm ----
    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString& v) override { setWindowTitle(v); }
    bool AutoSize() const override { return false; }
    void SetAutoSize(bool) override { }
    bool AcceptDropFiles() const override { return acceptDrops(); }
    void SetAcceptDropFiles(bool v) override { setAcceptDrops(v); }
    bool PopupExplicit() const override;
    void SetPopupExplicit(bool v) override;
    qint32 Color() const override { return m_color; }
    void SetColor(qint32 v) override;
    bool AlphaBlend() const override { return m_alphaBlend; }
    void SetAlphaBlend(bool v) override;
    int AlphaBlendValue() const override { return m_alphaValue; }
    void SetAlphaBlendValue(int v) override;
    bool TransparentColor() const override { return m_transparent; }
    void SetTransparentColor(bool v) override { m_transparent = v; }
    qint32 TransparentColorValue() const override { return m_transparentValue; }
    void SetTransparentColorValue(qint32 v) override { m_transparentValue = v; }
    void SetModalResult(int) override { }
    void SetKeyPreview(bool) override { }
    void SetIsPossibleToClose(bool v) override { m_possibleToClose = v; }
    void SetTool(TTool* tool) override { m_helper.SetTool(tool); }
    TTool* Tool() const override { return m_helper.Tool(); }

    // ---- TExtendedToolForm ----
    TToolBarControl* CreateToolBar(const QString& name) override;
    TToolBarControl* MenuBar() override { return m_menuBar; }
    void MoveToBar(TToolBarControl* bar, TAlign side) override;
    void SetTopBarAlignDisabled(bool v) override;
    // Whether bars dragged over the top and bottom dock there; the left and
    // right ones always take them, and a bar may stay where it is.
    bool AutoDock() const override { return m_autoDock; }
    void SetAutoDock(bool v) override;
    void SetTasksMenu(const QList<TKavraAction*>& items, bool visible) override;
    void SetTaskToolsMenu(const QString& caption, const QList<TKavraAction*>& items, bool visible) override;
    void RebuildMenuBar() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TKavraToolBar;
    void FillMenu(QMenu* menu, const QList<TKavraAction*>& items, bool tasks);
    // Whether a tool group of the window still has the action.
    bool Listed(TKavraAction* action) const;
    void ApplyDocking(TKavraToolBar* bar);
    // The group's image of the action and its transparent colour; false
    // when it has none.
    bool FindImage(TKavraAction* action, const QImage*& image, qint32& transparent) const;
    void ForgetBar(TKavraToolBar* bar);

    TFormHelper m_helper;
    QWidget* m_client;
    TKavraToolBar* m_menuBar;
    std::vector<TKavraToolBar*> m_bars;
    QMenu* m_viewMenu;
    QMenu* m_tasksMenu;
    QMenu* m_taskToolsMenu;
    QTimer m_idle;
    qint32 m_color = 0;
    int m_alphaValue = 255;
    qint32 m_transparentValue = 0;
    bool m_alphaBlend = false, m_transparent = false, m_autoDock = true;
    bool m_possibleToClose = true;
};

// An embeddable frame: placed into the window of the form tool it is added
// to, aligned and anchored there like the controls.
class TKavraQtFrame : public QFrame, public TWindowPart {
public:
    TKavraQtFrame();

    int Left() const override { return x(); }
    void SetLeft(int v) override { move(v, y()); }
    int Top() const override { return y(); }
    void SetTop(int v) override { move(x(), v); }
    int Width() const override { return width(); }
    void SetWidth(int v) override;
    int Height() const override { return height(); }
    void SetHeight(int v) override;
    bool Visible() const override { return m_visible; }
    void SetVisible(bool v) override;
    bool Enabled() const override { return isEnabled(); }
    void SetEnabled(bool v) override { setEnabled(v); }
    TAlign Align() const override { return m_align; }
    void SetAlign(TAlign v) override;
    quint8 Anchors() const override { return m_anchors; }
    void SetAnchors(quint8 v) override { m_anchors = v; }
    TWindowPart* Parent() const override;
    void SetParent(TWindowPart* parent) override;
    TWindowPart* Owner() const override { return m_owner.get(); }
    void SetOwner(TWindowPart* owner) override;
    bool GetPlatformProperty(const QString& name, QString& value) const override;
    bool SetPlatformProperty(const QString& name, const QString& value) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Realign();

    bool m_visible = true;
    TAlign m_align = TAlign::alNone;
    quint8 m_anchors = akLeft | akTop;
    TPartRef<TWindowPart> m_owner;
};

// A page of a page control: a frame in its tab, owned by the window or
// frame of the page control (freed with it), which neither an owner nor a
// parent given later moves.
class TKavraQtTabSheet : public TKavraQtFrame {
public:
    explicit TKavraQtTabSheet(TWindowPart* host);
    TWindowPart* Owner() const override { return m_host.get(); }
    void SetOwner(TWindowPart*) override { }
    void SetParent(TWindowPart*) override { }

private:
    TPartRef<TWindowPart> m_host;
};

class QTabWidget;

// The page control of a page window or frame ("PageControl"), filling it.
class TQtPageControl : public TPageControlHost {
public:
    TQtPageControl(QWidget* parent, TWindowPart* host);
    QTabWidget* Tabs() const { return m_tabs; }
    void Fill(const QRect& rect);
    int PageCount() const override;
    int ActivePageIndex() const override;
    void SetActivePageIndex(int index) override;
    TWindowPart* AddPage(const QString& componentName, const QString& caption) override;
    void SetPageCaption(TWindowPart* page, const QString& caption) override;

private:
    QTabWidget* m_tabs;
    TWindowPart* m_host;
};

// "KAVRAPage_Form": a plain window holding one page control.
class TKAVRAPage_Form : public TKAVRAForm, public TQtPageControl {
public:
    TKAVRAPage_Form();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// A frame (320 by 240) holding one page control.
class TKavraPage_Frame : public TKavraQtFrame, public TQtPageControl {
public:
    TKavraPage_Frame();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Makes the form, control group and extended form tools get these windows
// and the frame tools these frames from now on; any other kind comes from
// the factory installed before, if any. InstallGraphicWindows calls it.
void InstallToolWindows();
