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
    bool Visible() const override { return isVisible(); }
    void SetVisible(bool v) override { setVisible(v); }
    bool Enabled() const override { return isEnabled(); }
    void SetEnabled(bool v) override { setEnabled(v); }
    TAlign Align() const override { return TAlign::alClient; }
    void SetAlign(TAlign) override { }
    quint8 Anchors() const override { return akLeft | akTop; }
    void SetAnchors(quint8) override { }
    TWindowPart* Parent() const override { return nullptr; }
    void SetParent(TWindowPart*) override { }
    TWindowPart* Owner() const override { return nullptr; }
    void SetOwner(TWindowPart*) override { }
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
};
