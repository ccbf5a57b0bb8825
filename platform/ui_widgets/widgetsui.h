#pragma once
// The user-interaction service of the windowed program: Qt message boxes and
// input dialogs, the program's own question boxes (TAnoNeDialog, TdotazF1),
// its progress window (TF_gaugeForm), its please-wait window (TFSpPracuj)
// and the override cursor. Constructing it registers the substitutes of the
// program's design fonts.
#include "platform/ui/userinteraction.h"

#include <QPointer>
#include <QUrl>

#include <functional>

class TFSpPracuj;

namespace dx::ui {

class TF_gaugeForm;

class WidgetsUi : public UserInteraction {
public:
    WidgetsUi();
    ~WidgetsUi() override;
    WidgetsUi(const WidgetsUi&) = delete;
    WidgetsUi& operator=(const WidgetsUi&) = delete;

    void message(const QString& text, MessageKind kind = MessageKind::Information,
        const QString& caption = QString()) override;
    bool askYesNo(const QString& text, const QString& caption = QString()) override;
    bool askAnoNe(const QString& text) override;
    bool askTwoButton(const QString& text, const QString& caption = QString()) override;
    Answer askFourButton(
        const QString& text, bool allowCancel = false, const QString& caption = QString()) override;
    // The question box with "Ano", "Ne" and "Storno" (TdotazF1).
    Answer askYesNoCancel(const QString& text, const QString& caption = QString()) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
        const QString& defaultValue = QString(), bool secret = false) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) override;
    std::optional<QString> chooseFile(
        const QString& caption, const QString& startFolder, const QString& mask) override;
    std::optional<QStringList> chooseFiles(
        const QString& caption, const QString& startFolder, const QString& mask) override;
    void beep() override;
    void setWaitCursor(bool on) override;
    void pleaseWait(const QString& text) override;
    void progressStart(const QString& caption, int min, int max) override;
    void progressPosition(int value) override;
    void progressMaximum(int max) override;
    void progressText(const QString& text) override;
    void progressEnd() override;
    // Shows the "Přerušit" button of the progress window.
    void progressAllowCancel() override;
    // Handles the events waiting (the button's click among them); true once
    // the button was pressed or the window closed by the user.
    bool progressCancelled() override;
    // Opens "<topic>.html" (or ".htm") of the help folder, its name matched
    // without regard to case, through the desktop; without such a file
    // (or folder) tells the user "Nápověda k tématu <topic> není k
    // dispozici.".
    void showHelp(const QString& topic) override;

    // The folder of the help pages (the windowed program gives "help" in
    // its writable root); none until set.
    void setHelpFolder(const QString& folder) { m_helpFolder = folder; }
    QString helpFolder() const { return m_helpFolder; }
    // Where a help page is opened; the desktop's handler of the file unless
    // replaced (tests).
    std::function<bool(const QUrl&)> openUrl;

    // The please-wait window while it exists (shown, or hidden by the user
    // until the command ends); null otherwise.
    TFSpPracuj* pleaseWaitWindow() const;
    // The progress window between progressStart and progressEnd; null once
    // the user closed it and it freed itself.
    TF_gaugeForm* progressForm() const;

private:
    int m_waitDepth = 0;
    QPointer<TFSpPracuj> m_pleaseWait;
    QPointer<TF_gaugeForm> m_progress;
    bool m_progressShown = false;  // between progressStart and progressEnd
    QString m_helpFolder;
};

}  // namespace dx::ui
