/*
 * Shows a task's progress and holds the application's wait cursor from the first show until the
 * window is closed or destroyed. Closing and cancelling are separate: closing sets m_closeQuery
 * and frees the window, while the button only sets m_cancelled and leaves the window open. Neither
 * interrupts anything, so the running task has to ask for both flags between its steps.
 */
#include "platform/ui_widgets/gaugeform.h"

#include "platform/ui_widgets/fonts.h"
#include "platform/ui_widgets/placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace dx::ui {

TF_gaugeForm::TF_gaugeForm(QWidget* parent)
    // A window with a title and a close box only; not resizable.
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("F_gaugeForm"));
    // A closed window deletes itself, so one that may be closed must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(DialogFont());
    setFixedSize(461, 19);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setGeometry(4, 2, 453, 16);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
}

// Covers a window destroyed without being closed, since closeEvent of this class is not reached
// from the base destructor.
TF_gaugeForm::~TF_gaugeForm() { restoreCursor(); }

int TF_gaugeForm::MaxValue() const { return m_bar->maximum(); }

void TF_gaugeForm::setMaxValue(int value)
{
    // The bar keeps minimum <= maximum; a maximum below the minimum lowers it.
    m_bar->setMaximum(value);
}

int TF_gaugeForm::Progress() const { return m_bar->value(); }

void TF_gaugeForm::setProgress(int value)
{
    // QProgressBar ignores a value outside its range, so without the clamp a position of 80 with a
    // maximum of 50 would leave the bar where it was instead of full.
    if (m_bar->maximum() > 0) m_bar->setValue(std::clamp(value, m_bar->minimum(), m_bar->maximum()));
}

void TF_gaugeForm::ShowCancelButton()
{
    // A second call keeps the existing button and its state.
    if (m_cancel) return;
    m_cancel = new QPushButton(QString::fromUtf8("Přerušit"), this);
    m_cancel->setObjectName(QStringLiteral("Prerusit"));
    m_cancel->setGeometry(193, 22, 75, 25);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        m_cancel->setEnabled(false);  // once is enough; the task stops at its next step
    });
    // The button ends at 22 + 25 = 47, within the new height of 50.
    setFixedSize(461, 50);
    // A child added to a window already on screen stays hidden until it is shown itself.
    m_cancel->show();
}

bool TF_gaugeForm::RealyClose(const QString& text)
{
    // exec() blocks until the box is answered; leaving it with Escape counts as Cancel and gives
    // false.
    QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::Ok | QMessageBox::Cancel, this);
    return box.exec() == QMessageBox::Ok;
}

void TF_gaugeForm::showEvent(QShowEvent* event)
{
    // Override cursors stack and a window can be shown repeatedly, so the flag allows one push
    // only, to match the single restore.
    if (!m_cursorSet) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    QWidget::showEvent(event);
    CentreOnScreen(this);
}

void TF_gaugeForm::closeEvent(QCloseEvent* event)
{
    m_closeQuery = true;
    restoreCursor();
    event->accept();
}

void TF_gaugeForm::restoreCursor()
{
    // A closed window comes here twice, from closeEvent and from the destructor. The flag keeps
    // the second call from removing an override cursor set by other code.
    if (!m_cursorSet) return;
    QGuiApplication::restoreOverrideCursor();
    m_cursorSet = false;
}

}  // namespace dx::ui
