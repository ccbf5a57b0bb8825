#pragma once
// What the tools ask of the windows, frames and controls they own. The
// tools never include widget headers: the windowed program's window folder
// implements these interfaces over Qt widgets and installs its factory;
// without a factory a tool has no window, and its window properties read
// 0, false or empty and ignore writes. Tests install a fake.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class TTool;
class TKavraAction;

enum class TAlign : int { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
// The anchor set of a control, one bit a side.
enum TAnchor : quint8 { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

// A window, frame or control.
class TWindowPart {
public:
    virtual ~TWindowPart() = default;
    // Whether the part can be the parent of other controls.
    virtual bool IsWindowed() const { return true; }
    virtual int Left() const = 0;
    virtual void SetLeft(int v) = 0;
    virtual int Top() const = 0;
    virtual void SetTop(int v) = 0;
    virtual int Width() const = 0;
    virtual void SetWidth(int v) = 0;
    virtual int Height() const = 0;
    virtual void SetHeight(int v) = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool v) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool v) = 0;
    virtual TAlign Align() const = 0;
    virtual void SetAlign(TAlign v) = 0;
    virtual quint8 Anchors() const = 0;
    virtual void SetAnchors(quint8 v) = 0;
    // The part it is shown in.
    virtual TWindowPart* Parent() const = 0;
    virtual void SetParent(TWindowPart* parent) = 0;
    // The part that frees it with itself; none: whoever made it frees it.
    // A new owner takes it from the previous one, and a part deleted first
    // leaves its owner.
    virtual TWindowPart* Owner() const = 0;
    virtual void SetOwner(TWindowPart* owner) = 0;
    // The platform object's own published properties, by name, as text:
    // false when it has none of that name.
    virtual bool GetPlatformProperty(const QString& name, QString& value) const = 0;
    virtual bool SetPlatformProperty(const QString& name, const QString& value) = 0;

    // Lives as long as the part: a tool keeps it to know whether the part
    // its window's owner freed is still there.
    std::weak_ptr<int> Token() const { return m_alive; }

private:
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// The top-level window of a form tool.
class TToolForm : public TWindowPart {
public:
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& v) = 0;
    virtual bool AutoSize() const = 0;
    virtual void SetAutoSize(bool v) = 0;
    // Registered with the desktop for files dropped on it.
    virtual bool AcceptDropFiles() const = 0;
    virtual void SetAcceptDropFiles(bool v) = 0;
    // Explicit popup mode: the window stays above the program's windows.
    virtual bool PopupExplicit() const = 0;
    virtual void SetPopupExplicit(bool v) = 0;
    virtual qint32 Color() const = 0;
    virtual void SetColor(qint32 v) = 0;
    virtual bool AlphaBlend() const = 0;
    virtual void SetAlphaBlend(bool v) = 0;
    virtual int AlphaBlendValue() const = 0;
    virtual void SetAlphaBlendValue(int v) = 0;
    virtual bool TransparentColor() const = 0;
    virtual void SetTransparentColor(bool v) = 0;
    virtual qint32 TransparentColorValue() const = 0;
    virtual void SetTransparentColorValue(qint32 v) = 0;
    // Closes a modal window with that result.
    virtual void SetModalResult(int v) = 0;
    virtual void SetKeyPreview(bool v) = 0;
    virtual void SetIsPossibleToClose(bool v) = 0;
    // The back link to the tool: dropped files and the window's own input
    // go to it.
    virtual void SetTool(TTool* tool) = 0;
    virtual TTool* Tool() const = 0;

    // The window's events, bound by the tool that made it.
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void(int& newWidth, int& newHeight, bool& resize)> OnCanResize;
    std::function<void(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight)> OnConstrainedResize;
    std::function<void()> OnResize;
    std::function<void()> OnShow;
};

// The tool bar of a tool group: buttons bound to actions.
class TToolBarControl : public TWindowPart {
public:
    virtual void SetFlat(bool v) = 0;
    virtual bool Flat() const = 0;
    virtual void SetButtonHeight(int v) = 0;
    virtual int ButtonHeight() const = 0;
    virtual void SetButtonWidth(int v) = 0;
    virtual int ButtonWidth() const = 0;
    virtual void SetWrapable(bool v) = 0;
    virtual bool Wrapable() const = 0;
    virtual void SetShowCaptions(bool v) = 0;
    virtual bool ShowCaptions() const = 0;
    // Automatic drag mode (the bar can be torn off and docked elsewhere).
    virtual void SetAutoDrag(bool v) = 0;
    virtual bool AutoDrag() const = 0;
    // A check-style button shows its action's check mark; a popup button
    // calls the handler on its context popup.
    virtual void InsertButton(TKavraAction* action, bool handPointCursor, std::function<void()> onPopup) = 0;
    // A gap of width 10: a divider line or an empty separator.
    virtual void InsertSeparator(bool divider) = 0;
    virtual int ButtonCount() const = 0;
    // Frees every button (captions off while they go).
    virtual void ClearButtons() = 0;
    // The window the bar floats in, resized; false when it does not float.
    virtual bool ResizeFloatingWindow(int width, int height) = 0;
};

// The window of an extended form tool: bars on its four sides, a menu bar,
// a status bar and the menus of the tasks.
class TExtendedToolForm : public TToolForm {
public:
    // A new tool bar owned by the window, in its top bar (the window frees
    // it).
    virtual TToolBarControl* CreateToolBar(const QString& name) = 0;
    // The menu bar, which a menu group takes as its tool bar.
    virtual TToolBarControl* MenuBar() = 0;
    // Moves the tool bar into the bar of that side (top, bottom, left,
    // right).
    virtual void MoveToBar(TToolBarControl* bar, TAlign side) = 0;
    virtual void SetTopBarAlignDisabled(bool v) = 0;
    virtual bool AutoDock() const = 0;
    virtual void SetAutoDock(bool v) = 0;
    // The menus "Úlohy" (the tasks) and the current task's tools, each a
    // list of items bound to the actions, in order; the caption "-" for no
    // task.
    virtual void SetTasksMenu(const QList<TKavraAction*>& items, bool visible) = 0;
    virtual void SetTaskToolsMenu(const QString& caption, const QList<TKavraAction*>& items, bool visible)
        = 0;
    // Shows the main menu on the menu bar again.
    virtual void RebuildMenuBar() = 0;
};

// The kinds of window a form tool makes. A Page window is a plain window
// that is also a TPageControlHost.
enum class TFormKind { Plain, ControlGroup, Extended, Dialog, Graphic, Page };

// A window or frame holding one page control that fills it; each page is a
// tab sheet, a windowed part in which the controls of its page are shown.
class TPageControlHost {
public:
    virtual ~TPageControlHost() = default;
    virtual int PageCount() const = 0;
    virtual int ActivePageIndex() const = 0;
    virtual void SetActivePageIndex(int index) = 0;
    // A new last page of that component name and caption, owned by the
    // host (freed with it).
    virtual TWindowPart* AddPage(const QString& componentName, const QString& caption) = 0;
    // The caption of a page of the host; nothing for another part.
    virtual void SetPageCaption(TWindowPart* page, const QString& caption) = 0;
};

class TToolWindowFactory {
public:
    virtual ~TToolWindowFactory() = default;
    // A new window of the kind (an extended one for Extended and Graphic);
    // the caller owns it. None when the kind cannot be made.
    virtual std::unique_ptr<TToolForm> CreateForm(TFormKind kind) = 0;
    // A new frame without owner.
    virtual std::unique_ptr<TWindowPart> CreateFrame() = 0;
    // A new frame without owner that is also a TPageControlHost; none when
    // the factory has none.
    virtual std::unique_ptr<TWindowPart> CreatePageFrame() { return nullptr; }
};

// The installed factory, or none.
TToolWindowFactory* ToolWindowFactory();
// Installs the factory (none: uninstalls); answers the one installed before.
TToolWindowFactory* SetToolWindowFactory(TToolWindowFactory* factory);

// A pointer to a part that reads as none once the part is freed.
template <class T> class TPartRef {
public:
    TPartRef() = default;
    explicit TPartRef(T* part) { reset(part); }
    void reset(T* part = nullptr)
    {
        m_part = part;
        m_token = part ? part->Token() : std::weak_ptr<int>();
    }
    T* get() const { return m_token.expired() ? nullptr : m_part; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* m_part = nullptr;
    std::weak_ptr<int> m_token;
};

// The window of a map window tool: the extended window with the map image
// the tool's device draws into and a status bar of three panels. The window
// posts its mouse, wheel, drag, key and resize input to its tool.
class TGraphicToolForm : public TExtendedToolForm {
public:
    // The image's bitmap, as large as the image; the window keeps it and
    // makes a new one when the image is resized (OnImageResizing first, so
    // that whoever paints the old one lets go of it).
    virtual QImage* ImageBitmap() = 0;
    virtual int ImageWidth() const = 0;
    virtual int ImageHeight() const = 0;
    // Shows what has been drawn into the bitmap so far.
    virtual void RefreshImage() = 0;
    // The status bar's panels 0 to 2.
    virtual QString StatusText(int panel) const = 0;
    virtual void SetStatusText(int panel, const QString& text) = 0;
    // The cursor of the image (the cursor register's number; 0 the
    // default one) and, while the image is dragged, its drag cursor.
    virtual qint32 ImageCursor() const = 0;
    virtual void SetImageCursor(qint32 cursor) = 0;
    virtual bool Dragging() const = 0;
    virtual void SetDragCursor(qint32 cursor) = 0;
    // Where the mouse is, in pixels of the image.
    virtual QPoint CursorImagePos() const = 0;

    std::function<void()> OnImageResizing;
};
