#pragma once
// The one service through which the program talks to its user: message
// boxes, questions, text input, beeps, the wait cursor, the please-wait
// window and progress. The windowed program installs the Qt Widgets
// implementation; consoles and tests use the headless one, which records
// what was shown and answers from a script.
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace dx::ui {

enum class MessageKind { Information, Warning, Error };

// Answers of the four-button question ("yes", "no", "yes to all", "no to
// all") plus cancel.
enum class Answer { Yes, No, YesToAll, NoToAll, Cancel };

class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    // A modal message box with one OK button.
    virtual void message(
        const QString& text, MessageKind kind = MessageKind::Information, const QString& caption = QString())
        = 0;
    // A yes/no question; true for yes.
    virtual bool askYesNo(const QString& text, const QString& caption = QString()) = 0;
    // The program's own yes/no box with the buttons "&Ano" and "&Ne".
    virtual bool askAnoNe(const QString& text) = 0;
    // The question box with the buttons "Ano" and "Ne" and the focus on
    // "Ne"; true for "Ano". Closing the box is a no.
    virtual bool askTwoButton(const QString& text, const QString& caption = QString()) = 0;
    // The four-button question with its "all" answers (and cancel when
    // allowCancel is set).
    virtual Answer askFourButton(
        const QString& text, bool allowCancel = false, const QString& caption = QString())
        = 0;
    // The question with the buttons "Ano", "Ne" and "Storno": Yes, No or
    // Cancel (closing the box is a cancel). By default the four-button
    // question with cancel, its "all" answers taken as yes and no.
    virtual Answer askYesNoCancel(const QString& text, const QString& caption = QString());
    // A line of text; no value when the user cancelled. A secret (a
    // password) is hidden while it is typed and never echoed or logged.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
        const QString& defaultValue = QString(), bool secret = false)
        = 0;
    // A folder chosen by the user, starting at startFolder; no value when
    // the user left without choosing.
    virtual std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) = 0;
    // A file chosen by the user, starting in startFolder and offering the
    // files whose names match mask ("*.kvr"); no value when the user left
    // without choosing.
    virtual std::optional<QString> chooseFile(
        const QString& caption, const QString& startFolder, const QString& mask)
        = 0;
    // Several files chosen at once (at least one), in the order the user
    // gave them; no value when the user left without choosing. By default
    // the choice of one file.
    virtual std::optional<QStringList> chooseFiles(
        const QString& caption, const QString& startFolder, const QString& mask);
    virtual void beep() = 0;
    // Wait cursor on/off (nests: each true needs one false).
    virtual void setWaitCursor(bool on) = 0;
    // The please-wait window; an empty text hides it.
    virtual void pleaseWait(const QString& text) = 0;
    // A progress display: start, position, text, end.
    virtual void progressStart(const QString& caption, int min, int max) = 0;
    virtual void progressPosition(int value) = 0;
    virtual void progressMaximum(int max) = 0;
    virtual void progressText(const QString& text) = 0;
    virtual void progressEnd() = 0;
    // A task that can be given up between its steps calls this after
    // progressStart: the progress display offers the user to stop it (the
    // windowed program: a "Přerušit" button). Nothing by default.
    virtual void progressAllowCancel() { }
    // Whether the user asked to stop the task shown by the progress display
    // (asked by the task between its steps; it ends the display itself).
    // False by default and whenever no progress is shown.
    virtual bool progressCancelled() { return false; }
    // The help topic of a form (its class name, "_" and the name of its
    // active control). Without a help viewer: "Nápověda k tématu <topic>
    // není k dispozici." as a message.
    virtual void showHelp(const QString& topic);
};

// The installed service; the headless one until something else is installed.
UserInteraction& ui();
// Installs a service (not owned; nullptr goes back to the default headless
// service). Returns the previous one.
UserInteraction* setUi(UserInteraction* service);

// Installs a service for the lifetime of the guard and puts the previous one
// back afterwards (tests, console commands).
class ScopedUi {
public:
    explicit ScopedUi(UserInteraction& service) : m_previous(setUi(&service)) { }
    ~ScopedUi() { setUi(m_previous); }
    ScopedUi(const ScopedUi&) = delete;
    ScopedUi& operator=(const ScopedUi&) = delete;

private:
    UserInteraction* m_previous;
};

// The help topic of a form: its class name, "_" and the name of its active
// control, which is the focused object or, when that is a part Qt builds
// inside a control (named "qt_..." or not at all), the nearest of its
// owners below the form that has a name. The class name alone when no
// control of the form is active.
QString FormHelpTopic(const QString& formClassName, const QObject* form, const QObject* activeControl);

}  // namespace dx::ui

// The "&Ano"/"&Ne" question through the installed service; true for "&Ano".
bool ShowAnoNeDialog(const QString& text);
