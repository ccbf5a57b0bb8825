#include "platform/ui_widgets/widgetsui.h"

#include "platform/ui_widgets/anonedialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>

namespace dx::ui {

namespace {

QWidget* dialogParent() { return QApplication::activeWindow(); }

QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
}

}  // namespace

WidgetsUi::WidgetsUi() = default;

WidgetsUi::~WidgetsUi()
{
    delete m_pleaseWait.data();
    delete m_progress.data();
    while (m_waitDepth > 0) {
        QGuiApplication::restoreOverrideCursor();
        --m_waitDepth;
    }
}

void WidgetsUi::message(const QString& text, MessageKind kind, const QString& caption)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == MessageKind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == MessageKind::Error)
        icon = QMessageBox::Critical;
    QMessageBox box(icon, captionOr(caption), text, QMessageBox::Ok, dialogParent());
    box.exec();
}

bool WidgetsUi::askYesNo(const QString& text, const QString& caption)
{
    QMessageBox box(
        QMessageBox::Question, captionOr(caption), text, QMessageBox::Yes | QMessageBox::No, dialogParent());
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool WidgetsUi::askAnoNe(const QString& text)
{
    TAnoNeDialog dialog(dialogParent());
    dialog.setText(text);
    return dialog.exec() == TAnoNeDialog::mrYes;
}

Answer WidgetsUi::askFourButton(const QString& text, bool allowCancel, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, captionOr(caption), text, QMessageBox::NoButton, dialogParent());
    QPushButton* yes = box.addButton(QStringLiteral("Ano"), QMessageBox::ActionRole);
    QPushButton* no = box.addButton(QStringLiteral("Ne"), QMessageBox::ActionRole);
    QPushButton* yesToAll = box.addButton(QStringLiteral("Ano všem"), QMessageBox::ActionRole);
    QPushButton* noToAll = box.addButton(QStringLiteral("Ne všem"), QMessageBox::ActionRole);
    QPushButton* cancel
        = allowCancel ? box.addButton(QStringLiteral("Storno"), QMessageBox::RejectRole) : nullptr;
    box.setDefaultButton(yes);
    // Closing the box is the safe choice: cancel when offered, else no to all.
    box.setEscapeButton(cancel ? cancel : noToAll);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == yes) return Answer::Yes;
    if (clicked == no) return Answer::No;
    if (clicked == yesToAll) return Answer::YesToAll;
    if (cancel && clicked == cancel) return Answer::Cancel;
    return Answer::NoToAll;
}

std::optional<QString> WidgetsUi::inputText(
    const QString& caption, const QString& prompt, const QString& defaultValue)
{
    bool ok = false;
    const QString value = QInputDialog::getText(
        dialogParent(), captionOr(caption), prompt, QLineEdit::Normal, defaultValue, &ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<QString> WidgetsUi::chooseFolder(const QString& caption, const QString& startFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(dialogParent(), captionOr(caption), startFolder);
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

void WidgetsUi::beep() { QApplication::beep(); }

void WidgetsUi::setWaitCursor(bool on)
{
    if (on) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_waitDepth;
    } else if (m_waitDepth > 0) {
        // An unmatched "off" must not pop a cursor somebody else set.
        QGuiApplication::restoreOverrideCursor();
        --m_waitDepth;
    }
}

void WidgetsUi::pleaseWait(const QString& text)
{
    if (text.isEmpty()) {
        delete m_pleaseWait.data();
        return;
    }
    if (!m_pleaseWait) {
        auto* window = new QLabel(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window->setFrameStyle(QFrame::Panel | QFrame::Raised);
        window->setLineWidth(2);
        window->setAlignment(Qt::AlignCenter);
        window->setMargin(16);
        window->setMinimumSize(280, 80);
        QFont bold = window->font();
        bold.setBold(true);
        window->setFont(bold);
        m_pleaseWait = window;
    }
    m_pleaseWait->setText(text);
    m_pleaseWait->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = m_pleaseWait->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_pleaseWait->move(frame.topLeft());
    }
    m_pleaseWait->show();
    m_pleaseWait->raise();
    // The caller is usually about to block the event loop: paint now.
    m_pleaseWait->repaint();
}

void WidgetsUi::progressStart(const QString& caption, int min, int max)
{
    delete m_progress.data();
    auto* dialog = new QProgressDialog(dialogParent());
    dialog->setWindowTitle(captionOr(caption));
    dialog->setCancelButton(nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setRange(min, max);
    dialog->setValue(min);
    m_progress = dialog;
}

void WidgetsUi::progressPosition(int value)
{
    if (m_progress) m_progress->setValue(value);
}

void WidgetsUi::progressMaximum(int max)
{
    if (m_progress) m_progress->setMaximum(max);
}

void WidgetsUi::progressText(const QString& text)
{
    if (m_progress) m_progress->setLabelText(text);
}

void WidgetsUi::progressEnd() { delete m_progress.data(); }

}  // namespace dx::ui
