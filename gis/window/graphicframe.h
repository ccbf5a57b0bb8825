#pragma once
// The map frame of the embedded map: a frame holding one image, whose
// bitmap the map link tool's device draws into. The frame posts the
// image's mouse, drag and wheel input and its resizes to its tool and
// decides nothing itself; when it goes, the tool lets go of its bitmap and
// of it.
#include "gis/maptools/linktool.h"
#include "gis/window/graphicwindow.h"

#include <QFrame>

class TKavraGraphic_Frame : public QFrame, public TGraphicToolFrame, public TImageHost {
public:
    explicit TKavraGraphic_Frame(QWidget* owner = nullptr);
    ~TKavraGraphic_Frame() override;

    // ---- TWindowPart ----
    int Left() const override { return x(); }
    void SetLeft(int v) override { move(v, y()); }
    int Top() const override { return y(); }
    void SetTop(int v) override { move(x(), v); }
    int Width() const override { return width(); }
    void SetWidth(int v) override { resize(v, height()); }
    int Height() const override { return height(); }
    void SetHeight(int v) override { resize(width(), v); }
    // Placed in a window, the frame shows with it unless made invisible.
    bool Visible() const override { return parentWidget() ? !isHidden() : isVisible(); }
    void SetVisible(bool v) override
    {
        m_visible = v;
        setVisible(v);
    }
    bool Enabled() const override { return isEnabled(); }
    void SetEnabled(bool v) override { setEnabled(v); }
    // Placed by its bounds unless aligned.
    TAlign Align() const override { return m_align; }
    void SetAlign(TAlign v) override { m_align = v; }
    quint8 Anchors() const override { return akLeft | akTop; }
    void SetAnchors(quint8) override { }
    // A dialog places a small map in itself: the frame goes into the
    // window part's client area (a dialog's area above its buttons, a
    // panel), which frees it with itself.
    TWindowPart* Parent() const override;
    void SetParent(TWindowPart* parent) override;
    TWindowPart* Owner() const override { return m_owner.get(); }
    void SetOwner(TWindowPart* owner) override;
    bool GetPlatformProperty(const QString&, QString&) const override { return false; }
    bool SetPlatformProperty(const QString&, const QString&) override { return false; }

    // ---- TGraphicToolFrame ----
    QImage* ImageBitmap() override { return &m_bitmap; }
    int ImageWidth() const override { return m_bitmap.width(); }
    int ImageHeight() const override { return m_bitmap.height(); }
    void RefreshImage() override;
    qint32 ImageCursor() const override { return m_cursor; }
    void SetImageCursor(qint32 cursor) override;
    bool Dragging() const override { return m_input.Dragging(); }
    void SetDragCursor(qint32 cursor) override { m_dragCursor = cursor; }
    QPoint CursorImagePos() const override;
    TTool* Tool() const override;
    void SetTool(TTool* tool) override;
    void StartSizeMove() override;
    void EndSizeMove() override;

    QWidget* ImageWidget() const { return m_image; }
    // False until the first mouse-up in the image.
    bool IsActive() const { return m_input.IsActive; }
    // The resize step: the bitmap takes the image's size and, unless a
    // size-move runs or the tool is idle, the tool gets 50 once per new size.
    void ResizeImage();

    // ---- TImageHost ----
    QImage* HostBitmap() override { return &m_bitmap; }
    void ImageMouse(int msg, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos) override;
    void ImageWheel(QWheelEvent* event) override;
    void ImageResized() override { ResizeImage(); }

protected:
    void wheelEvent(QWheelEvent* event) override { ImageWheel(event); }
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_image = nullptr;
    QImage m_bitmap;
    TImageInput m_input;
    quint32 m_tool = 0;
    qint32 m_cursor = 0, m_dragCursor = 0;
    int m_reportedW = -1, m_reportedH = -1;
    bool m_sizeMove = false;
    bool m_visible = true;
    TAlign m_align = TAlign::alNone;
    TPartRef<TWindowPart> m_owner;
};
