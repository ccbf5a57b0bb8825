#pragma once
// TFCanvOR: the preview window of the management book, a plain window in
// the system window colour showing one image (Image1) with scroll bars.
// The caller draws on the image's canvas, then shows the window modally.
#include <QDialog>
#include <memory>

class QLabel;
class QScrollArea;
class TCanvas;

class TFCanvOR : public QDialog {
public:
    explicit TFCanvOR(QWidget* parent = nullptr);
    ~TFCanvOR() override;

    // The canvas to draw the pages on (valid while the window lives). The
    // image grows to hold everything drawn on it (at least 1500 x 1500).
    TCanvas& ImageCanvas();
    // Shows what was drawn (after drawing; the repaint of Image1).
    void ZobrazObraz();
    // The image shown (for tests and the screenshot).
    QImage Obraz() const;
    QScrollArea* ScrollBox() const { return m_scroll; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_image1 = nullptr;
};
