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
class QLabel;
class QToolBar;
class TGraphicImage;

// The map window.
class TGraphic_Form : public QMainWindow, public TGraphicToolForm {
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
    void SetTasksMenu(const QList<TKavraAction*>&, bool) override { }
    void SetTaskToolsMenu(const QString&, const QList<TKavraAction*>&, bool) override { }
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
    bool Dragging() const override { return m_dragging; }
    void SetDragCursor(qint32 cursor) override { m_dragCursor = cursor; }
    QPoint CursorImagePos() const override;

    QWidget* ImageWidget() const;
    // The resize step of the image: the bitmap takes the image's size and,
    // when the tool is not idle, it gets 50 and the size is remembered.
    void ResizeImage();
    // A step of a size-move: the resize step waits for its end.
    void SizeMoveStep();

    // Window input, from the image.
    void ImageMouse(int msg, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void ImageWheel(QWheelEvent* event);
    void ImageDragged(QPoint pos, Qt::KeyboardModifiers shift, bool released);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void PostToTool(int msg);

    TGraphicImage* m_image = nullptr;
    QImage m_bitmap;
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
    bool m_isActive = true;
    bool m_dragging = false, m_lockMouseUp = false, m_realyDraged = false;
    Qt::KeyboardModifiers m_dragShift;
    QPoint m_dragStart;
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

// Makes the map windows of the map window tools from now on; any other kind
// of window comes from the factory installed before, if any.
void InstallGraphicWindows();
