#pragma once
// The progress window of a long task: one bar, the hourglass cursor while
// it is shown. A user who closes the window gives the task up: the window
// sets DoCloseQuery, restores the cursor and frees itself (later, from the
// event loop), so a caller keeps it in a QPointer and checks DoCloseQuery.
// A task that can stop between its steps shows the "Přerušit" button
// (ShowCancelButton); pressing it sets Cancelled and leaves the window
// open until the task ends it.
#include <QWidget>

class QProgressBar;
class QPushButton;

namespace dx::ui {

class TF_gaugeForm : public QWidget {
public:
    explicit TF_gaugeForm(QWidget* parent = nullptr);
    // Closes the window first (restores the cursor) when it is still open.
    ~TF_gaugeForm() override;

    int MaxValue() const;
    void setMaxValue(int value);
    // The bar's position; a new one is taken only while MaxValue > 0 and
    // is held to the bar's range.
    int Progress() const;
    void setProgress(int value);
    // The window was asked to close.
    bool DoCloseQuery() const { return m_closeQuery; }
    void setDoCloseQuery(bool value) { m_closeQuery = value; }

    // Adds the "Přerušit" button below the bar (the window grows to hold it).
    void ShowCancelButton();
    // The "Přerušit" button was pressed.
    bool Cancelled() const { return m_cancelled; }
    QPushButton* CancelButton() const { return m_cancel; }

    // Shows the text in a box with OK and Cancel; true for OK.
    bool RealyClose(const QString& text);

    QProgressBar* ProgressBar() const { return m_bar; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void restoreCursor();

    QProgressBar* m_bar;
    QPushButton* m_cancel = nullptr;
    bool m_cancelled = false;
    bool m_closeQuery = false;
    bool m_cursorSet = false;
};

}  // namespace dx::ui
