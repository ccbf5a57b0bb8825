/*
 * Carries out the user-interaction service with real Qt windows. The asking methods block until
 * the user answers and turn a dismissed box into a no, a cancel or an empty optional. The
 * please-wait window and the progress form stay open between calls instead. Their pointers turn
 * null when the window is deleted, so the methods test them before use and need not reset them.
 */
#include "platform/ui_widgets/widgetsui.h"

#include "platform/ui_widgets/anonedialog.h"
#include "platform/ui_widgets/fonts.h"
#include "platform/ui_widgets/gaugeform.h"
#include "platform/ui_widgets/pleasewait.h"
#include "platform/ui_widgets/questiondialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace dx::ui {

namespace {

// Looked up anew for each box; null when no window of the program is active, and the box then has
// no parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
}

}  // namespace

WidgetsUi::WidgetsUi() : openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    InstallFontSubstitutions();
}

TFSpPracuj* WidgetsUi::pleaseWaitWindow() const { return m_pleaseWait; }

TF_gaugeForm* WidgetsUi::progressForm() const { return m_progress; }

WidgetsUi::~WidgetsUi()
{
    delete m_pleaseWait.data();
    delete m_progress.data();
    // Takes back each wait cursor still set: a depth of 2 means two restores.
    while (m_waitDepth > 0) {
        QGuiApplication::restoreOverrideCursor();
        --m_waitDepth;
    }
}

void WidgetsUi::showHelp(const QString& topic)
{
    // A topic is a file name of the help folder, never a path or a pattern.
    static const QString forbidden = QStringLiteral("/\\*?[]");
    // "faktura" passes; "a/b" fails on the separator, and "a*" fails because entryList would read
    // it as a pattern. A rejected topic goes straight to the base class below.
    const bool plain = !topic.isEmpty() && std::none_of(topic.begin(), topic.end(), [](QChar c) {
        return forbidden.contains(c) || c.unicode() < 0x20;
    }) && topic != QStringLiteral("..");
    if (plain && !m_helpFolder.isEmpty()) {
        const QDir folder(m_helpFolder);
        for (const QString& extension : {QStringLiteral(".html"), QStringLiteral(".htm")}) {
            // Name filters ignore case by default, so the path is built from the name found on
            // disk, which may differ in case from the topic.
            const QStringList found = folder.entryList({topic + extension}, QDir::Files | QDir::Readable);
            if (found.isEmpty()) continue;
            if (openUrl && openUrl(QUrl::fromLocalFile(folder.absoluteFilePath(found.front())))) return;
            // The file exists but could not be opened, so ".htm" is not tried after ".html" and
            // the base class takes over.
            break;
        }
    }
    UserInteraction::showHelp(topic);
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
    // Enter says yes here, while Escape and the frame say no.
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

bool WidgetsUi::askTwoButton(const QString& text, const QString& caption)
{
    TdotazF1 dialog(dialogParent());
    dialog.setWindowTitle(captionOr(caption));
    dialog.setText(text);
    // The result of exec() is not needed: odpoved holds the answer and is false when the box was
    // closed without a button.
    dialog.exec();
    return dialog.odpoved;
}

Answer WidgetsUi::askFourButton(const QString& text, bool allowCancel, const QString& caption)
{
    TdotazF1 dialog(dialogParent());
    dialog.setWindowTitle(captionOr(caption));
    dialog.setText(text);
    dialog.ButAnoVsem()->show();
    dialog.ButNeVsem()->show();
    dialog.ButStorno()->setVisible(allowCancel);
    dialog.exec();
    // Left without an answer (the frame, Escape, "Storno"): cancel when it
    // is offered, else the box's own no.
    if (allowCancel && !dialog.answered()) return Answer::Cancel;
    // "Ne všem" leaves odpoved false and vsem true, which gives NoToAll. A box closed while cancel
    // is not offered has both false and ends as No.
    if (dialog.odpoved) return dialog.vsem ? Answer::YesToAll : Answer::Yes;
    return dialog.vsem ? Answer::NoToAll : Answer::No;
}

Answer WidgetsUi::askYesNoCancel(const QString& text, const QString& caption)
{
    TdotazF1 dialog(dialogParent());
    dialog.setWindowTitle(captionOr(caption));
    dialog.setText(text);
    // The two "all" buttons stay hidden, so vsem plays no part in the result.
    dialog.ButStorno()->show();
    dialog.exec();
    // The frame, Escape and "Storno" leave without an answer.
    if (!dialog.answered()) return Answer::Cancel;
    return dialog.odpoved ? Answer::Yes : Answer::No;
}

std::optional<QString> WidgetsUi::inputText(
    const QString& caption, const QString& prompt, const QString& defaultValue, bool secret)
{
    bool ok = false;
    const QString value = QInputDialog::getText(dialogParent(), captionOr(caption), prompt,
        secret ? QLineEdit::Password : QLineEdit::Normal, defaultValue, &ok);
    // Only ok tells a cancel from a confirmed empty text, which is returned as an empty string.
    if (!ok) return std::nullopt;
    return value;
}

std::optional<QString> WidgetsUi::chooseFolder(const QString& caption, const QString& startFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(dialogParent(), captionOr(caption), startFolder);
    // Qt reports a cancelled chooser as an empty path.
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

std::optional<QString> WidgetsUi::chooseFile(
    const QString& caption, const QString& startFolder, const QString& mask)
{
    // The mask reaches Qt unchanged, so it has to be in Qt's filter form, such as "Text (*.txt)".
    const QString file = QFileDialog::getOpenFileName(dialogParent(), captionOr(caption), startFolder, mask);
    if (file.isEmpty()) return std::nullopt;
    return file;
}

std::optional<QStringList> WidgetsUi::chooseFiles(
    const QString& caption, const QString& startFolder, const QString& mask)
{
    const QStringList files
        = QFileDialog::getOpenFileNames(dialogParent(), captionOr(caption), startFolder, mask);
    // A returned list therefore holds at least one file.
    if (files.isEmpty()) return std::nullopt;
    return files;
}

void WidgetsUi::beep() { QApplication::beep(); }

void WidgetsUi::setWaitCursor(bool on)
{
    if (on) {
        // Qt keeps override cursors on a stack, so two calls with true need two with false before
        // the former cursor is back.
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
    // An empty text ends the notice. Deleting is enough, as the pointer turns null and the next
    // text makes a new window.
    if (text.isEmpty()) {
        delete m_pleaseWait.data();
        return;
    }
    // A window already there is used again with the new text, even if the user has closed it,
    // since closing only hides it.
    if (!m_pleaseWait) m_pleaseWait = new TFSpPracuj(nullptr);
    m_pleaseWait->Label1()->setText(text);
    m_pleaseWait->show();
    m_pleaseWait->raise();
    // The caller is usually about to block the event loop: paint now.
    m_pleaseWait->repaint();
}

void WidgetsUi::progressStart(const QString& caption, int min, int max)
{
    // The old form goes before dialogParent() is called; if it were the active window, it would
    // otherwise become the parent of the new one.
    delete m_progress.data();
    auto* form = new TF_gaugeForm(dialogParent());
    form->setWindowTitle(captionOr(caption));
    // Modality has to be set before show(), as a change on a visible window has no effect.
    form->setWindowModality(Qt::ApplicationModal);
    form->ProgressBar()->setMinimum(min);
    form->setMaxValue(max);
    form->setProgress(min);
    m_progress = form;
    m_progressShown = true;
    form->show();
}

void WidgetsUi::progressPosition(int value)
{
    // Without a form the call does nothing, so a caller may report progress after the form is
    // gone.
    if (m_progress) m_progress->setProgress(value);
}

void WidgetsUi::progressMaximum(int max)
{
    if (m_progress) m_progress->setMaxValue(max);
}

void WidgetsUi::progressText(const QString& text)
{
    // The text is written on the bar (where "%p", "%v" and "%m" would be
    // its placeholders).
    if (m_progress) m_progress->ProgressBar()->setFormat(text);
}

void WidgetsUi::progressEnd()
{
    // Cleared so that progressCancelled() does not take the missing form for a cancel once the
    // work has ended.
    m_progressShown = false;
    delete m_progress.data();
}

void WidgetsUi::progressAllowCancel()
{
    if (m_progress) m_progress->ShowCancelButton();
}

bool WidgetsUi::progressCancelled()
{
    // This flag separates a form that was never started or has ended, which is no cancel, from one
    // that vanished while the work ran, which counts as one.
    if (!m_progressShown) return false;
    // Lets a waiting click or close request reach the form while the caller's loop keeps the event
    // loop from running. The pointer is tested only afterwards, because these events may free the
    // form.
    QCoreApplication::processEvents();
    return !m_progress || m_progress->DoCloseQuery() || m_progress->Cancelled();
}

}  // namespace dx::ui
