#pragma once
// The print dialog's window "Tiskový dialog" over Qt widgets: the preview
// image, the buttons of fitting to the page, centring, cut marks (not
// offered) and line rasterising, the print scale and the page overlap, the
// choice of the pages of a multi-page desktop, the start and the time
// taken, and "Tisk", "Storno" and "&Nápověda". Its input goes to the print
// dialog tool as engine messages; its timer runs the tool's timer step and,
// once the printer has finished, closes the window and frees the tool.
#include "gis/render/printtools/printdialogform.h"

#include <QDialog>
#include <QTimer>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TPrnDlg : public QDialog, public TPrintDialogForm {
public:
    explicit TPrnDlg(QWidget* parent = nullptr);
    ~TPrnDlg() override;

    void SetTool(TTool* tool) override;
    QImage* ImageBitmap() override { return &m_bitmap; }
    void RefreshImage() override;
    QString Caption() const override;
    void SetCaption(const QString& caption) override;
    bool FitToPage() const override;
    void SetFitToPage(bool down) override;
    bool CenterPage() const override;
    void SetCenterPage(bool down) override;
    bool RasterLines() const override;
    void SetRasterLines(bool down) override;
    QString ScaleText() const override;
    void SetScaleText(const QString& text) override;
    QString OverlapText() const override;
    void SetOverlapText(const QString& text) override;
    bool PagesVisible() const override;
    void SetPagesVisible(bool visible) override;
    bool OnlyPages() const override;
    void SetOnlyPages(bool only) override;
    QString PagesText() const override;
    void SetPagesText(const QString& text) override;
    bool SilentMode() const override { return m_silent; }
    void SetSilentMode(bool silent) override;
    QString StartText() const override;
    void SetStartText(const QString& text) override;
    QString TimeText() const override;
    void SetTimeText(const QString& text) override;
    int ShowModal() override;
    void ShowModeless() override;
    bool Visible() const override { return isVisible(); }
    void SetVisible(bool visible) override { setVisible(visible); }
    bool HasTimer() const override { return true; }
    void StartTimer() override { m_timer.start(); }
    void StopTimer() override { m_timer.stop(); }
    bool TimerRunning() const override { return m_timer.isActive(); }

    // The controls by their names, for tests.
    QToolButton* b_FitToPage = nullptr;
    QToolButton* b_CenterPage = nullptr;
    QToolButton* b_CutMark = nullptr;
    QToolButton* b_RasterLines = nullptr;
    QLineEdit* ed_Scale = nullptr;
    QLineEdit* ed_Overlap = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    QGroupBox* g_Pages = nullptr;
    QRadioButton* r_AllPages = nullptr;
    QRadioButton* r_Pages = nullptr;
    QLineEdit* ed_Pages = nullptr;
    QLabel* lbStart = nullptr;
    QLabel* lbTime = nullptr;
    QLabel* Image = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Post(int message);
    void OnTimer();
    // "Storno" or closing the progress window: it closes at once when the
    // printer has finished, else once its timer finds it finished.
    void CloseProgress();
    // The tool (with this window) is freed once the event loop has left the
    // window's handlers.
    void Dispose();
    void EnableSettings(bool enabled);

    quint32 m_tool = 0;
    QImage m_bitmap;
    QTimer m_timer;
    bool m_silent = false;
    bool m_disposing = false;
};

// Makes the print dialog's windows from now on.
void InstallPrintDialogWindows();
