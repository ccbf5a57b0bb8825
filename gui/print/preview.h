#pragma once
// TFCanvOR: the preview window of the management book, a plain window in
// the system window colour showing one image (Image1) with scroll bars.
// The caller draws on the image's canvas, then shows the window modally.
//
// The canvas keeps what is drawn and ZobrazObraz paints it onto an image
// of at least 1500 x 1500 pixels that grows to hold all of it. A page feed
// on the canvas (NewPage) moves the origin of everything drawn afterwards
// down by the page step, so that the pages of a stand that runs to several
// preview pages stand one below the other instead of over each other.
#include <QDialog>
#include <QImage>
#include <memory>

class QLabel;
class QScrollArea;
class TCanvas;

class TFCanvOR : public QDialog {
public:
    // The smallest image, in pixels either way.
    static constexpr int kNejmensiObraz = 1500;
    // The largest image height and width the preview paints; what lies
    // beyond is not shown (a guard against absurd positions).
    static constexpr int kNejvetsiObraz = 32000;

    explicit TFCanvOR(QWidget* parent = nullptr);
    ~TFCanvOR() override;

    // The canvas to draw the pages on (valid while the window lives; 96
    // pixels per inch). Its NewPage answers true and starts the next page
    // one page step lower.
    TCanvas& ImageCanvas();
    // The distance in pixels from the top of one preview page to the top of
    // the next (the caller sets it before drawing; 0 keeps every page at the
    // top of the image).
    void SetKrokStranky(int pixels);
    int KrokStranky() const;
    // Paints what was drawn onto the image and shows it (the repaint of
    // Image1).
    void ZobrazObraz();
    // The image shown (empty before ZobrazObraz).
    QImage Obraz() const { return m_obraz; }
    QLabel* Image1() const { return m_image1; }
    QScrollArea* ScrollBox() const { return m_scroll; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_image1 = nullptr;
    QImage m_obraz;
};
