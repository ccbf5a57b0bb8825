#pragma once
// The windows of the map tools over Qt widgets: the map window of the map
// window tool (an image the tool's device draws into, tool bars, a status
// bar of three panels), which posts every mouse, wheel, drag, key and resize
// input to its tool and decides nothing itself; the scale dialog; and the
// installer that gives the windowed programs these windows.
#include "gis/tools/toolwindows.h"

#include <QDialog>
#include <QMainWindow>
#include <QTimer>

class QComboBox;
class QMenu;
class TElement;
class QLabel;
class QToolBar;
class QKeyEvent;
class TDeviceTool;
class TGraphicImage;

// What the image of a map window asks of its window.
class TImageHost {
public:
    virtual ~TImageHost() = default;
    virtual QImage* HostBitmap() = 0;
    virtual void ImageMouse(int msg, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos) = 0;
    virtual void ImageWheel(QWheelEvent* event) = 0;
    // The image was resized: a step of a size-move, perhaps.
    virtual void ImageResized() = 0;
};

// Mouse, drag and wheel input of an image as the messages of its tool,
// with the window's active flag: false after deactivation until the next
// mouse-up. A left button moved while down begins a drag of the image
// (72, then 73 per move), whose release ends it (74, 75) instead of a
// mouse-up; a drag that never went over the image reports the mouse-up at
// its end.
class TImageInput {
public:
    void Mouse(TDeviceTool* tool, int msg, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    // Up or down by the angle; the position in the image's pixels.
    void Wheel(TDeviceTool* tool, QWidget* image, QWheelEvent* event);
    bool Dragging() const { return m_dragging; }
    bool IsActive = true;

private:
    void EndDrag(TDeviceTool* tool, QPoint pos);
    bool m_dragging = false, m_lockMouseUp = false, m_realyDraged = false;
    Qt::KeyboardModifiers m_dragShift;
    QPoint m_dragStart;
};

// The map window.
class TGraphic_Form : public QMainWindow, public TGraphicToolForm, public TImageHost {
public:
    TGraphic_Form();
    ~TGraphic_Form() override;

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
    void SetVisible(bool v) override;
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
    bool PopupExplicit() const override { return m_popup; }
    void SetPopupExplicit(bool v) override { m_popup = v; }
    qint32 Color() const override { return m_color; }
    void SetColor(qint32 v) override { m_color = v; }
    bool AlphaBlend() const override { return m_alphaBlend; }
    void SetAlphaBlend(bool v) override { m_alphaBlend = v; }
    int AlphaBlendValue() const override { return m_alphaValue; }
    void SetAlphaBlendValue(int v) override { m_alphaValue = v; }
    bool TransparentColor() const override { return false; }
    void SetTransparentColor(bool) override { }
    qint32 TransparentColorValue() const override { return 0; }
    void SetTransparentColorValue(qint32) override { }
    void SetModalResult(int) override { }
    void SetKeyPreview(bool) override { }
    void SetIsPossibleToClose(bool v) override { m_possibleToClose = v; }
    void SetTool(TTool* tool) override;
    TTool* Tool() const override;

    // ---- TExtendedToolForm ----
    TToolBarControl* CreateToolBar(const QString& name) override;
    TToolBarControl* MenuBar() override;
    void MoveToBar(TToolBarControl* bar, TAlign side) override;
    void SetTopBarAlignDisabled(bool) override { }
    bool AutoDock() const override { return false; }
    void SetAutoDock(bool) override { }
    // Menus whose items run the actions while the tool still lists them.
    void SetTasksMenu(const QList<TKavraAction*>& items, bool visible) override;
    void SetTaskToolsMenu(const QString& caption, const QList<TKavraAction*>& items, bool visible) override;
    QMenu* TasksMenu() const { return m_tasksMenu; }
    QMenu* TaskToolsMenu() const { return m_taskToolsMenu; }
    void RebuildMenuBar() override { }

    // ---- TGraphicToolForm ----
    QImage* ImageBitmap() override { return &m_bitmap; }
    int ImageWidth() const override { return m_bitmap.width(); }
    int ImageHeight() const override { return m_bitmap.height(); }
    void RefreshImage() override;
    QString StatusText(int panel) const override;
    void SetStatusText(int panel, const QString& text) override;
    qint32 ImageCursor() const override { return m_cursor; }
    void SetImageCursor(qint32 cursor) override;
    bool Dragging() const override { return m_input.Dragging(); }
    void SetDragCursor(qint32 cursor) override { m_dragCursor = cursor; }
    QPoint CursorImagePos() const override;

    QWidget* ImageWidget() const;
    // The resize step of the image: the bitmap takes the image's size and,
    // when the tool is not idle, it gets 50 and the size is remembered.
    void ResizeImage();

    // ---- TImageHost ----
    QImage* HostBitmap() override { return &m_bitmap; }
    void ImageMouse(int msg, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos) override;
    void ImageWheel(QWheelEvent* event) override;
    // The resize step waits for the end of the size-move.
    void ImageResized() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PostToTool(int msg);

    void FillMenu(QMenu* menu, const QList<TKavraAction*>& items, bool tasks);

    TGraphicImage* m_image = nullptr;
    QImage m_bitmap;
    QMenu* m_tasksMenu = nullptr;
    QMenu* m_taskToolsMenu = nullptr;
    QLabel* m_status[3] = {nullptr, nullptr, nullptr};
    std::vector<std::unique_ptr<TToolBarControl>> m_bars;
    std::unique_ptr<TToolBarControl> m_menuBar;
    QTimer m_sizeMove;
    quint32 m_tool = 0;
    int m_reportedW = -1, m_reportedH = -1;
    qint32 m_color = 0xFFFFFF;
    qint32 m_cursor = 0, m_dragCursor = 0;
    int m_alphaValue = 255;
    bool m_popup = false, m_alphaBlend = false;
    bool m_possibleToClose = true;
    TImageInput m_input;
};

// "Zobrazovač": the plain map window of a device tool. The image is the
// drawing surface of the tool's image canvas device; every mouse, wheel,
// drag, key, resize and menu event becomes a message to the tool, which
// fills the labels of the coordinates and the scale.
class TStandardImageForm : public QMainWindow, public TImageHost {
public:
    TStandardImageForm();
    ~TStandardImageForm() override;

    TDeviceTool* Tool() const;
    void SetTool(TDeviceTool* tool);
    QImage* ImageBitmap() { return &m_bitmap; }
    QWidget* ImageWidget() const;
    // The labels "x:", "y:" and "M 1 :" the tool fills.
    QLabel* LabelX() const { return m_lx; }
    QLabel* LabelY() const { return m_ly; }
    QLabel* LabelM() const { return m_lm; }
    // A menu item or button by its object name ("Prezobraz", "b_QuickView").
    QAction* Item(const QString& name) const;
    QMenu* PopupMenu1() const { return m_popup1; }
    QMenu* PopupMenu2() const { return m_popup2; }
    bool IsPossibleToClose() const { return m_possibleToClose; }
    // Bitmap printing chosen ("Tisknout jako bitmapu").
    bool PrintAsBitmap() const;
    // Runs the printer set-up dialog; true when the user chose. Tests
    // replace it.
    static std::function<bool(QWidget*)> RunPrinterSetup;
    // Called before the bitmap is replaced, so that a device painting it
    // lets go of it.
    std::function<void()> OnImageResizing;

    // The resize step of the image, as in the map window.
    void ResizeImage();

    // ---- TImageHost ----
    QImage* HostBitmap() override { return &m_bitmap; }
    void ImageMouse(int msg, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos) override;
    void ImageWheel(QWheelEvent* event) override;
    void ImageResized() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QAction* AddItem(QMenu* menu, const QString& name, const QString& caption, std::function<void()> run);
    void Post(int msg, TElement* data = nullptr);
    void PostKey(int key);
    // 9, the messages pumped, then the message.
    void BreakThen(int msg);
    void PrinterSetup();

    TGraphicImage* m_image = nullptr;
    QImage m_bitmap;
    QLabel *m_lx = nullptr, *m_ly = nullptr, *m_lm = nullptr;
    QMenu *m_popup1 = nullptr, *m_popup2 = nullptr;
    QToolBar* m_toolBar = nullptr;
    QTimer m_sizeMove;
    TImageInput m_input;
    quint32 m_tool = 0;
    int m_imageW = -1, m_imageH = -1;
    bool m_possibleToClose = false;
};

// "Nastavení měřítka": the user picks a scale or "Zobraz vše".
class Tf_SetScale : public QDialog {
public:
    explicit Tf_SetScale(QWidget* parent = nullptr);
    QComboBox* Combo() const { return m_combo; }
    // The chosen text; empty when the dialog was cancelled.
    static QString Ask(QWidget* parent, const QString& current);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QComboBox* m_combo;
};

// The engine's key code of a key (Esc 27, F1 to F12 112 to 123, the arrows
// 37 to 40, Enter 13, space, digits and letters as upper case); 0 for
// others.
int VirtualKey(const QKeyEvent* event);

// Makes the map windows of the map window tools from now on; any other kind
// of window comes from the factory installed before, if any.
void InstallGraphicWindows();
