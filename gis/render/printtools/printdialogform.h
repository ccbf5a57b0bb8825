#pragma once
// The window of the print dialog tool ("Tiskový dialog") as the tool sees
// it: a preview image, the buttons of fitting to the page, centring and
// line rasterising, the edits of the print scale and of the page overlap,
// the choice of the pages of a multi-page desktop, the labels of the start
// and the time taken, and a timer of 500 ms. The window posts its input to
// the tool as engine messages (200 fit to page, 201 scale changed, 202
// overlap changed, 203 centring, 204 line rasterising; 34 when shown) and
// never acts on it itself.
//
// The windowed program installs a factory of Qt windows
// (gis/window/printdialogwindow.h); without one the tool gets the plain
// window below, which keeps the same values, draws its preview into an
// image of its own, asks the user through the user-interaction service
// whether to print, and has no timer of its own.
#include <QDateTime>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class TTool;

// Engine messages of the print dialog's window.
enum : int {
    tm_FitToPage = 200,
    tm_PrintScaleChanged = 201,
    tm_PrintOverlapChanged = 202,
    tm_CenterPage = 203,
    tm_RasterLines = 204,
};

// The results of a modal showing.
enum : int { kPrintDialogOK = 1, kPrintDialogCancel = 2 };

class TPrintDialogForm {
public:
    virtual ~TPrintDialogForm() = default;

    // The tool the window posts to (kept by reference number).
    virtual void SetTool(TTool* tool) = 0;
    // The bitmap of the preview image, sized to the image.
    virtual QImage* ImageBitmap() = 0;
    // Shows what was drawn into the bitmap.
    virtual void RefreshImage() { }

    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // b_FitToPage, b_CenterPage, b_RasterLines: down or up.
    virtual bool FitToPage() const = 0;
    virtual void SetFitToPage(bool down) = 0;
    virtual bool CenterPage() const = 0;
    virtual void SetCenterPage(bool down) = 0;
    virtual bool RasterLines() const = 0;
    virtual void SetRasterLines(bool down) = 0;
    // ed_Scale ("1" at the start) and ed_Overlap ("0"), in millimetres.
    virtual QString ScaleText() const = 0;
    virtual void SetScaleText(const QString& text) = 0;
    virtual QString OverlapText() const = 0;
    virtual void SetOverlapText(const QString& text) = 0;
    // g_Pages: shown only for a multi-page desktop; "Pouze stránky:" and
    // the list of ed_Pages.
    virtual bool PagesVisible() const = 0;
    virtual void SetPagesVisible(bool visible) = 0;
    virtual bool OnlyPages() const = 0;
    virtual void SetOnlyPages(bool only) = 0;
    virtual QString PagesText() const = 0;
    virtual void SetPagesText(const QString& text) = 0;
    // Silent mode disables "Tisk", the three buttons and both edits.
    virtual bool SilentMode() const = 0;
    virtual void SetSilentMode(bool silent) = 0;
    // lbStart and lbTime.
    virtual QString StartText() const = 0;
    virtual void SetStartText(const QString& text) = 0;
    virtual QString TimeText() const = 0;
    virtual void SetTimeText(const QString& text) = 0;

    // Shows the window modally: kPrintDialogOK for "Tisk", else
    // kPrintDialogCancel. Showing posts 34 to the tool.
    virtual int ShowModal() = 0;
    // Shows it as the progress window (the settings can no longer change).
    virtual void ShowModeless() = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    // The timer of 500 ms, which runs the tool's timer step. A window
    // without a timer of its own (the plain one) leaves the steps to the
    // print run.
    virtual bool HasTimer() const = 0;
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;
    virtual bool TimerRunning() const = 0;

    // Printing has started (the window is the progress window).
    bool TheEnd = false;
    // When printing started.
    QDateTime Start;
};

// The window without a screen.
class TPlainPrintDialogForm : public TPrintDialogForm {
public:
    void SetTool(TTool* tool) override;
    QImage* ImageBitmap() override { return &m_image; }
    QString Caption() const override { return m_caption; }
    void SetCaption(const QString& caption) override { m_caption = caption; }
    bool FitToPage() const override { return m_fit; }
    void SetFitToPage(bool down) override { m_fit = down; }
    bool CenterPage() const override { return m_center; }
    void SetCenterPage(bool down) override { m_center = down; }
    bool RasterLines() const override { return m_raster; }
    void SetRasterLines(bool down) override { m_raster = down; }
    QString ScaleText() const override { return m_scale; }
    void SetScaleText(const QString& text) override { m_scale = text; }
    QString OverlapText() const override { return m_overlap; }
    void SetOverlapText(const QString& text) override { m_overlap = text; }
    bool PagesVisible() const override { return m_pagesVisible; }
    void SetPagesVisible(bool visible) override { m_pagesVisible = visible; }
    bool OnlyPages() const override { return m_onlyPages; }
    void SetOnlyPages(bool only) override { m_onlyPages = only; }
    QString PagesText() const override { return m_pages; }
    void SetPagesText(const QString& text) override { m_pages = text; }
    bool SilentMode() const override { return m_silent; }
    void SetSilentMode(bool silent) override { m_silent = silent; }
    QString StartText() const override { return m_start; }
    void SetStartText(const QString& text) override { m_start = text; }
    QString TimeText() const override { return m_time; }
    void SetTimeText(const QString& text) override { m_time = text; }
    // Draws the preview (message 34 to the tool, handled at once), then
    // asks the user whether to print.
    int ShowModal() override;
    void ShowModeless() override { m_visible = true; }
    bool Visible() const override { return m_visible; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool HasTimer() const override { return false; }
    void StartTimer() override { m_timer = true; }
    void StopTimer() override { m_timer = false; }
    bool TimerRunning() const override { return m_timer; }

private:
    quint32 m_tool = 0;
    QImage m_image {480, 360, QImage::Format_RGB32};
    QString m_caption = QStringLiteral("Tiskový dialog");
    bool m_fit = false;
    bool m_center = false;
    bool m_raster = false;
    QString m_scale = QStringLiteral("1");
    QString m_overlap = QStringLiteral("0");
    bool m_pagesVisible = true;
    bool m_onlyPages = false;
    QString m_pages;
    bool m_silent = false;
    QString m_start;
    QString m_time;
    bool m_visible = false;
    bool m_timer = false;
};

using TPrintDialogFormFactory = std::function<std::unique_ptr<TPrintDialogForm>()>;
// Installs the factory of the print dialog's windows (empty: none); answers
// the one installed before.
TPrintDialogFormFactory SetPrintDialogFormFactory(TPrintDialogFormFactory factory);
// A window from the installed factory, else a plain one.
std::unique_ptr<TPrintDialogForm> NewPrintDialogForm();
