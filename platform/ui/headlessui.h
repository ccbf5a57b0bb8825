#pragma once
// The user-interaction service without windows: every interaction is
// recorded for inspection, questions are answered from a script of queued
// answers (first in, first out) and, when the script is empty, with the safe
// default ("no", "no to all", cancelled input). Messages can be echoed to
// stderr for console use.
#include "platform/ui/userinteraction.h"

#include <QStringList>

#include <deque>
#include <mutex>
#include <vector>

namespace dx::ui {

struct Interaction {
    enum class Kind {
        Message,
        AskYesNo,
        AskAnoNe,
        AskFourButton,
        AskTwoButton,
        InputText,
        ChooseFolder,
        Beep,
        WaitCursor,
        PleaseWait,
        ProgressStart,
        ProgressPosition,
        ProgressMaximum,
        ProgressText,
        ProgressEnd,
        ChooseFile,
        ProgressAllowCancel,
        ProgressCancelled,  // flag: the answer given
        AskYesNoCancel,
        ShowHelp,     // text: the topic
        ChooseFiles,  // text: the file mask; files: the answer
    };

    Kind kind = Kind::Message;
    // Message / question text, the input prompt, the please-wait or progress
    // text, the file mask of ChooseFile.
    QString text;
    // Caption of the box (input and progress captions too).
    QString caption;
    MessageKind messageKind = MessageKind::Information;
    // Default value offered by inputText; the start folder of ChooseFolder
    // and ChooseFile.
    QString defaultValue;
    // WaitCursor: on/off; AskFourButton: whether cancel was offered;
    // InputText: whether the answer is a secret (never echoed).
    bool flag = false;
    // ProgressStart: min and max; ProgressPosition: the value in first;
    // ProgressMaximum: the new maximum in second.
    int first = 0;
    int second = 0;
    // The answer given to a question (AskYesNo/AskAnoNe/AskTwoButton: Yes or
    // No; AskYesNoCancel: Yes, No or Cancel).
    Answer answer = Answer::No;
    // The answer given to inputText, chooseFolder and chooseFile.
    std::optional<QString> input;
    // The answer given to chooseFiles.
    std::optional<QStringList> files;
};

class HeadlessUi : public UserInteraction {
public:
    HeadlessUi() = default;

    // --- the script -------------------------------------------------------
    // An answer for askYesNo / askAnoNe / askTwoButton (also accepted by
    // askFourButton as Yes / No).
    void queueYesNo(bool yes);
    // An answer for askFourButton (also accepted by the yes/no questions:
    // Yes and YesToAll mean yes, anything else no; and by askYesNoCancel:
    // the "all" answers as yes and no, Cancel as cancel).
    void queueAnswer(Answer answer);
    // An answer for inputText, chooseFolder and chooseFile; no value means
    // the user cancelled.
    void queueInput(std::optional<QString> input);
    // An answer for chooseFiles; no value means the user cancelled. A
    // queued input answers it too, as a choice of that one file.
    void queueFiles(std::optional<QStringList> files);
    // Answers still waiting in the script.
    int pendingAnswers() const;
    // Questions that found an answer of the wrong sort at the head of the
    // script (it was dropped and the default used).
    int scriptMismatches() const;

    // Answers used when the script is empty (askYesNoCancel: cancel).
    void setDefaultYesNo(bool yes);
    void setDefaultAnswer(Answer answer);
    void setDefaultInput(std::optional<QString> input);

    // The user stops a task that offers it once the progress shown has
    // moved on that many times since its start (progressCancelled answers
    // true from then on); -1, the default: never.
    void setCancelAfterPositions(int positions);

    // Copies messages and questions to stderr.
    void setEcho(bool on);

    // --- the record -------------------------------------------------------
    std::vector<Interaction> interactions() const;
    std::vector<Interaction> interactions(Interaction::Kind kind) const;
    // The texts of the interactions of one kind, in order.
    QStringList texts(Interaction::Kind kind) const;
    void clear();
    // Current nesting depth of the wait cursor.
    int waitCursorDepth() const;
    // Text of the please-wait window; empty when hidden.
    QString pleaseWaitText() const;
    bool progressActive() const;

    // --- UserInteraction ----------------------------------------------------
    void message(const QString& text, MessageKind kind = MessageKind::Information,
        const QString& caption = QString()) override;
    bool askYesNo(const QString& text, const QString& caption = QString()) override;
    bool askAnoNe(const QString& text) override;
    bool askTwoButton(const QString& text, const QString& caption = QString()) override;
    Answer askFourButton(
        const QString& text, bool allowCancel = false, const QString& caption = QString()) override;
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
    void progressAllowCancel() override;
    bool progressCancelled() override;
    // Records the topic; no message.
    void showHelp(const QString& topic) override;

private:
    // The input answer at the head of the script, else the default (the
    // mutex is held).
    std::optional<QString> nextInput();
    // Answers a text input or a folder or file choice from the script and
    // records it; echoes "[tag] shown -> answer", a secret answer as
    // "(skryto)".
    std::optional<QString> answerInput(Interaction::Kind kind, const QString& caption, const QString& text,
        const QString& defaultValue, const char* tag, const QString& shown, bool secret = false);
    // One queued answer: to a yes/no question, a four-button question or
    // a text input.
    struct Scripted {
        enum class Sort { YesNo, FourButton, Input, Files };
        Sort sort = Sort::YesNo;
        bool yes = false;
        Answer answer = Answer::No;
        bool hasInput = false;  // false: the input was cancelled
        QString input;
        QStringList files;
    };

    bool takeYesNo();
    // A yes/no question of the given kind, answered from the script.
    bool askYesNoKind(Interaction::Kind kind, const QString& text, const QString& caption);
    void record(Interaction entry);
    void echo(const QString& line) const;

    mutable std::mutex m_mutex;
    std::deque<Scripted> m_script;
    std::vector<Interaction> m_record;
    int m_mismatches = 0;
    bool m_defaultYesNo = false;
    Answer m_defaultAnswer = Answer::NoToAll;
    std::optional<QString> m_defaultInput;
    bool m_echo = false;
    int m_waitDepth = 0;
    QString m_pleaseWait;
    bool m_progress = false;
    int m_cancelAfter = -1;
    int m_positions = 0;  // since the progress started
};

}  // namespace dx::ui
