#pragma once
// The user-interaction service of the windowed program: Qt message boxes,
// input dialogs, a progress dialog, the override cursor and the program's
// own yes/no box.
#include "platform/ui/userinteraction.h"

#include <QPointer>

class QLabel;
class QProgressDialog;

namespace dx::ui {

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
    Answer askFourButton(
        const QString& text, bool allowCancel = false, const QString& caption = QString()) override;
    std::optional<QString> inputText(
        const QString& caption, const QString& prompt, const QString& defaultValue = QString()) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) override;
    void beep() override;
    void setWaitCursor(bool on) override;
    void pleaseWait(const QString& text) override;
    void progressStart(const QString& caption, int min, int max) override;
    void progressPosition(int value) override;
    void progressMaximum(int max) override;
    void progressText(const QString& text) override;
    void progressEnd() override;

    // The open windows (for tests); null when not shown.
    QLabel* pleaseWaitWindow() const { return m_pleaseWait; }
    QProgressDialog* progressDialog() const { return m_progress; }

private:
    int m_waitDepth = 0;
    QPointer<QLabel> m_pleaseWait;
    QPointer<QProgressDialog> m_progress;
};

}  // namespace dx::ui
