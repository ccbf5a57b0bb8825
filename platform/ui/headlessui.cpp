/*
 * Plays the user's side of the interface without showing anything: questions are answered from a
 * script queued beforehand, and calls are kept as a list of interactions to look at afterwards. A
 * question takes the front entry of m_script; with the script empty, or an entry of a sort the
 * question cannot use, it falls back to a default. An unusable entry is still consumed and counted
 * in m_mismatches. Answers must therefore be queued in the order the questions will come. The
 * script, the defaults, the record and the wait and progress state are shared under m_mutex, which
 * the public methods take and the private helpers expect to be held.
 */
#include "platform/ui/headlessui.h"

#include <cstdio>

namespace dx::ui {

namespace {

const char* kindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return "information";
    case MessageKind::Warning:
        return "warning";
    case MessageKind::Error:
        return "error";
    }
    // Reached only by a value outside the enumerators; without a default label the compiler can
    // warn when a new kind is not handled.
    return "";
}

const char* answerName(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return "yes";
    case Answer::No:
        return "no";
    case Answer::YesToAll:
        return "yes to all";
    case Answer::NoToAll:
        return "no to all";
    case Answer::Cancel:
        return "cancel";
    }
    return "";
}

// Caption "Export" and text "Done" give "Export: Done"; an empty caption gives just "Done",
// without a stray colon.
QString withCaption(const QString& caption, const QString& text)
{
    return caption.isEmpty() ? text : caption + QStringLiteral(": ") + text;
}

}  // namespace

// The entry suits the four-button and yes/no/cancel questions too, where it becomes Answer::Yes or
// Answer::No.
void HeadlessUi::queueYesNo(bool yes)
{
    std::lock_guard lock(m_mutex);
    Scripted entry;
    entry.sort = Scripted::Sort::YesNo;
    entry.yes = yes;
    m_script.push_back(std::move(entry));
}

void HeadlessUi::queueAnswer(Answer answer)
{
    std::lock_guard lock(m_mutex);
    Scripted entry;
    entry.sort = Scripted::Sort::FourButton;
    entry.answer = answer;
    m_script.push_back(std::move(entry));
}

// An empty optional stands for the user cancelling. hasInput keeps that apart from an empty text
// that was entered, since both leave entry.input empty.
void HeadlessUi::queueInput(std::optional<QString> input)
{
    std::lock_guard lock(m_mutex);
    Scripted entry;
    entry.sort = Scripted::Sort::Input;
    entry.hasInput = input.has_value();
    entry.input = input.value_or(QString());
    m_script.push_back(std::move(entry));
}

// As with queueInput, an empty optional means cancelled. An empty list ends the same way, because
// chooseFiles turns it into no choice.
void HeadlessUi::queueFiles(std::optional<QStringList> files)
{
    std::lock_guard lock(m_mutex);
    Scripted entry;
    entry.sort = Scripted::Sort::Files;
    entry.hasInput = files.has_value();
    entry.files = files.value_or(QStringList());
    m_script.push_back(std::move(entry));
}

// Anything above zero after a run means that fewer questions were asked than answers queued.
int HeadlessUi::pendingAnswers() const
{
    std::lock_guard lock(m_mutex);
    return int(m_script.size());
}

int HeadlessUi::scriptMismatches() const
{
    std::lock_guard lock(m_mutex);
    return m_mismatches;
}

void HeadlessUi::setDefaultYesNo(bool yes)
{
    std::lock_guard lock(m_mutex);
    m_defaultYesNo = yes;
}

// Used by askFourButton only; askYesNoCancel falls back to Cancel whatever is set here.
void HeadlessUi::setDefaultAnswer(Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_defaultAnswer = answer;
}

// An empty optional makes unscripted inputs and file choices count as cancelled. A text also
// serves chooseFiles, as a list of one file.
void HeadlessUi::setDefaultInput(std::optional<QString> input)
{
    std::lock_guard lock(m_mutex);
    m_defaultInput = std::move(input);
}

void HeadlessUi::setEcho(bool on)
{
    std::lock_guard lock(m_mutex);
    m_echo = on;
}

// Returns a copy, so the caller can walk through it without the lock while other calls go on
// recording.
std::vector<Interaction> HeadlessUi::interactions() const
{
    std::lock_guard lock(m_mutex);
    return m_record;
}

std::vector<Interaction> HeadlessUi::interactions(Interaction::Kind kind) const
{
    std::lock_guard lock(m_mutex);
    std::vector<Interaction> result;
    for (const Interaction& entry : m_record)
        if (entry.kind == kind) result.push_back(entry);
    return result;
}

// Takes no lock itself, because interactions(kind) does and hands back a copy.
QStringList HeadlessUi::texts(Interaction::Kind kind) const
{
    QStringList result;
    for (const Interaction& entry : interactions(kind)) result << entry.text;
    return result;
}

// Empties the record only; queued answers, defaults, the mismatch count and the wait and progress
// state stay as they are.
void HeadlessUi::clear()
{
    std::lock_guard lock(m_mutex);
    m_record.clear();
}

int HeadlessUi::waitCursorDepth() const
{
    std::lock_guard lock(m_mutex);
    return m_waitDepth;
}

QString HeadlessUi::pleaseWaitText() const
{
    std::lock_guard lock(m_mutex);
    return m_pleaseWait;
}

bool HeadlessUi::progressActive() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

// Called with the mutex held.
bool HeadlessUi::takeYesNo()
{
    if (m_script.empty()) return m_defaultYesNo;
    // The entry leaves the queue before its sort is looked at, so a mismatch uses it up and the
    // next question sees the one after it.
    Scripted next = std::move(m_script.front());
    m_script.pop_front();
    if (next.sort == Scripted::Sort::YesNo) return next.yes;
    // A four-button answer is narrowed to yes or no: Yes and YesToAll give true, while No, NoToAll
    // and Cancel give false.
    if (next.sort == Scripted::Sort::FourButton)
        return next.answer == Answer::Yes || next.answer == Answer::YesToAll;
    ++m_mismatches;
    return m_defaultYesNo;
}

// Called with the mutex held.
void HeadlessUi::record(Interaction entry) { m_record.push_back(std::move(entry)); }

// Called with the mutex held.
void HeadlessUi::echo(const QString& line) const
{
    if (!m_echo) return;
    const QByteArray bytes = line.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

// Needs no answer, so the script is left alone. A warning with caption "Export" and text "Done" is
// echoed as "[warning] Export: Done".
void HeadlessUi::message(const QString& text, MessageKind kind, const QString& caption)
{
    std::lock_guard lock(m_mutex);
    Interaction entry;
    entry.kind = Interaction::Kind::Message;
    entry.text = text;
    entry.caption = caption;
    entry.messageKind = kind;
    record(std::move(entry));
    echo(QStringLiteral("[%1] ").arg(QLatin1String(kindName(kind))) + withCaption(caption, text));
}

// Shared body of the three two-way questions; kind changes only what is recorded. Taking the
// answer and recording it under one lock keeps the record in the order in which the script was
// used up.
bool HeadlessUi::askYesNoKind(Interaction::Kind kind, const QString& text, const QString& caption)
{
    std::lock_guard lock(m_mutex);
    const bool yes = takeYesNo();
    Interaction entry;
    entry.kind = kind;
    entry.text = text;
    entry.caption = caption;
    entry.answer = yes ? Answer::Yes : Answer::No;
    record(std::move(entry));
    echo(QStringLiteral("[question] ") + withCaption(caption, text) + QStringLiteral(" -> ")
        + QLatin1String(yes ? "yes" : "no"));
    return yes;
}

bool HeadlessUi::askYesNo(const QString& text, const QString& caption)
{
    return askYesNoKind(Interaction::Kind::AskYesNo, text, caption);
}

bool HeadlessUi::askAnoNe(const QString& text)
{
    return askYesNoKind(Interaction::Kind::AskAnoNe, text, QString());
}

bool HeadlessUi::askTwoButton(const QString& text, const QString& caption)
{
    return askYesNoKind(Interaction::Kind::AskTwoButton, text, caption);
}

Answer HeadlessUi::askFourButton(const QString& text, bool allowCancel, const QString& caption)
{
    std::lock_guard lock(m_mutex);
    // Stands when the script is empty or its front entry is an input or a file list.
    Answer answer = m_defaultAnswer;
    if (!m_script.empty()) {
        Scripted next = std::move(m_script.front());
        m_script.pop_front();
        if (next.sort == Scripted::Sort::FourButton)
            answer = next.answer;
        else if (next.sort == Scripted::Sort::YesNo)
            answer = next.yes ? Answer::Yes : Answer::No;
        else
            ++m_mismatches;
    }
    // Without a cancel button the user cannot cancel; the safe remaining
    // choice is to refuse the rest.
    if (answer == Answer::Cancel && !allowCancel) answer = Answer::NoToAll;
    Interaction entry;
    entry.kind = Interaction::Kind::AskFourButton;
    entry.text = text;
    entry.caption = caption;
    entry.flag = allowCancel;
    // Recorded after the Cancel rule above, so the record shows what the caller really got: a
    // queued Cancel with allowCancel false appears as NoToAll.
    entry.answer = answer;
    record(std::move(entry));
    echo(QStringLiteral("[question] ") + withCaption(caption, text) + QStringLiteral(" -> ")
        + QLatin1String(answerName(answer)));
    return answer;
}

Answer HeadlessUi::askYesNoCancel(const QString& text, const QString& caption)
{
    std::lock_guard lock(m_mutex);
    // Nobody answering leaves everything as it is.
    Answer answer = Answer::Cancel;
    // The caller may get only Yes, No or Cancel, so the "to all" answers of a queued four-button
    // entry are reduced to their plain forms: YesToAll becomes Yes. A mismatch leaves Cancel.
    if (!m_script.empty()) {
        Scripted next = std::move(m_script.front());
        m_script.pop_front();
        if (next.sort == Scripted::Sort::YesNo)
            answer = next.yes ? Answer::Yes : Answer::No;
        else if (next.sort == Scripted::Sort::FourButton)
            answer = next.answer == Answer::YesToAll ? Answer::Yes
                : next.answer == Answer::NoToAll     ? Answer::No
                                                     : next.answer;
        else
            ++m_mismatches;
    }
    Interaction entry;
    entry.kind = Interaction::Kind::AskYesNoCancel;
    entry.text = text;
    entry.caption = caption;
    entry.answer = answer;
    record(std::move(entry));
    echo(QStringLiteral("[question] ") + withCaption(caption, text) + QStringLiteral(" -> ")
        + QLatin1String(answerName(answer)));
    return answer;
}

// Call with the mutex held. The result is empty when the user is to have cancelled, whether by
// script or by default.
std::optional<QString> HeadlessUi::nextInput()
{
    std::optional<QString> input = m_defaultInput;
    if (!m_script.empty()) {
        const Scripted& next = m_script.front();
        if (next.sort == Scripted::Sort::Input)
            input = next.hasInput ? std::optional<QString>(next.input) : std::nullopt;
        else
            ++m_mismatches;
        // Popped last, because next refers to the entry inside the queue and would dangle after
        // this.
        m_script.pop_front();
    }
    return input;
}

// Shared body of the single-value questions. text goes into the record, while shown is what the
// echo prints, so the two can differ: chooseFile records its mask but echoes only the caption.
std::optional<QString> HeadlessUi::answerInput(Interaction::Kind kind, const QString& caption,
    const QString& text, const QString& defaultValue, const char* tag, const QString& shown, bool secret)
{
    std::lock_guard lock(m_mutex);
    const std::optional<QString> input = nextInput();
    Interaction entry;
    entry.kind = kind;
    entry.text = text;
    entry.caption = caption;
    entry.defaultValue = defaultValue;
    entry.input = input;
    entry.flag = secret;
    record(std::move(entry));
    // Masking a secret affects the echo only; the record above holds the input itself, with flag
    // set to mark it.
    const QString answer = !input ? QStringLiteral("(cancelled)")
        : secret                  ? QStringLiteral("(skryto)")
                                  : *input;
    echo(QStringLiteral("[%1] ").arg(QLatin1String(tag)) + shown + QStringLiteral(" -> ") + answer);
    return input;
}

std::optional<QString> HeadlessUi::inputText(
    const QString& caption, const QString& prompt, const QString& defaultValue, bool secret)
{
    return answerInput(Interaction::Kind::InputText, caption, prompt, defaultValue, "input",
        withCaption(caption, prompt), secret);
}

// The start folder is recorded as the default value and does not become the answer: without a
// script or default input the choice counts as cancelled.
std::optional<QString> HeadlessUi::chooseFolder(const QString& caption, const QString& startFolder)
{
    return answerInput(Interaction::Kind::ChooseFolder, caption, QString(), startFolder, "folder", caption);
}

// The mask is recorded as the text, so texts(Interaction::Kind::ChooseFile) returns the masks
// asked for.
std::optional<QString> HeadlessUi::chooseFile(
    const QString& caption, const QString& startFolder, const QString& mask)
{
    return answerInput(Interaction::Kind::ChooseFile, caption, mask, startFolder, "file", caption);
}

std::optional<QStringList> HeadlessUi::chooseFiles(
    const QString& caption, const QString& startFolder, const QString& mask)
{
    std::lock_guard lock(m_mutex);
    std::optional<QStringList> files;
    if (m_defaultInput) files = QStringList {*m_defaultInput};
    if (!m_script.empty()) {
        const Scripted& next = m_script.front();
        // A single queued input is accepted as well: queueInput with "a.txt" gives the list
        // {"a.txt"}. A cancelled entry of either sort overrides the default.
        if (next.sort == Scripted::Sort::Files || next.sort == Scripted::Sort::Input) {
            if (!next.hasInput)
                files = std::nullopt;
            else
                files = next.sort == Scripted::Sort::Files ? next.files : QStringList {next.input};
        } else {
            ++m_mismatches;
        }
        // Done only after files has its copy, since next refers into the queue.
        m_script.pop_front();
    }
    // A choice of no file is no choice.
    if (files && files->isEmpty()) files = std::nullopt;
    Interaction entry;
    entry.kind = Interaction::Kind::ChooseFiles;
    entry.text = mask;
    entry.caption = caption;
    entry.defaultValue = startFolder;
    entry.files = files;
    record(std::move(entry));
    echo(QStringLiteral("[files] ") + caption + QStringLiteral(" -> ")
        + (files ? files->join(QStringLiteral("; ")) : QStringLiteral("(cancelled)")));
    return files;
}

void HeadlessUi::beep()
{
    std::lock_guard lock(m_mutex);
    Interaction entry;
    entry.kind = Interaction::Kind::Beep;
    record(std::move(entry));
}

// Calls nest: on, on, off leaves a depth of 1. An off without a matching on leaves it at zero, but
// is recorded all the same.
void HeadlessUi::setWaitCursor(bool on)
{
    std::lock_guard lock(m_mutex);
    if (on)
        ++m_waitDepth;
    else if (m_waitDepth > 0)
        --m_waitDepth;
    Interaction entry;
    entry.kind = Interaction::Kind::WaitCursor;
    entry.flag = on;
    record(std::move(entry));
}

// An empty text clears the current one; that is recorded but not echoed.
void HeadlessUi::pleaseWait(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_pleaseWait = text;
    Interaction entry;
    entry.kind = Interaction::Kind::PleaseWait;
    entry.text = text;
    record(std::move(entry));
    if (!text.isEmpty()) echo(QStringLiteral("[wait] ") + text);
}

void HeadlessUi::progressStart(const QString& caption, int min, int max)
{
    std::lock_guard lock(m_mutex);
    m_progress = true;
    // Positions are counted afresh for each progress, so the limit of setCancelAfterPositions
    // applies to each one separately and need not be set again.
    m_positions = 0;
    Interaction entry;
    entry.kind = Interaction::Kind::ProgressStart;
    entry.caption = caption;
    entry.first = min;
    entry.second = max;
    record(std::move(entry));
}

void HeadlessUi::progressMaximum(int max)
{
    std::lock_guard lock(m_mutex);
    Interaction entry;
    entry.kind = Interaction::Kind::ProgressMaximum;
    entry.second = max;
    record(std::move(entry));
}

// Counts the calls, not the value: a single report of position 50 adds 1 towards the cancel limit.
void HeadlessUi::progressPosition(int value)
{
    std::lock_guard lock(m_mutex);
    ++m_positions;
    Interaction entry;
    entry.kind = Interaction::Kind::ProgressPosition;
    entry.first = value;
    record(std::move(entry));
}

void HeadlessUi::progressText(const QString& text)
{
    std::lock_guard lock(m_mutex);
    Interaction entry;
    entry.kind = Interaction::Kind::ProgressText;
    entry.text = text;
    record(std::move(entry));
}

// With m_progress false, progressCancelled answers false even if the limit had been reached.
void HeadlessUi::progressEnd()
{
    std::lock_guard lock(m_mutex);
    m_progress = false;
    Interaction entry;
    entry.kind = Interaction::Kind::ProgressEnd;
    record(std::move(entry));
}

// A negative number never cancels, and 0 cancels as soon as a progress is active. With 3,
// progressCancelled answers false after two reported positions and true after the third.
void HeadlessUi::setCancelAfterPositions(int positions)
{
    std::lock_guard lock(m_mutex);
    m_cancelAfter = positions;
}

void HeadlessUi::showHelp(const QString& topic)
{
    std::lock_guard lock(m_mutex);
    Interaction entry;
    entry.kind = Interaction::Kind::ShowHelp;
    entry.text = topic;
    record(std::move(entry));
    echo(QStringLiteral("[help] ") + topic);
}

// Leaves only a trace in the record; progressCancelled does not depend on this having been called.
void HeadlessUi::progressAllowCancel()
{
    std::lock_guard lock(m_mutex);
    Interaction entry;
    entry.kind = Interaction::Kind::ProgressAllowCancel;
    record(std::move(entry));
}

// Once true it stays true on later calls, until the progress ends, a new one resets the count or
// the limit is changed. Each poll is recorded with its result in flag, so a test can see that the
// work did ask.
bool HeadlessUi::progressCancelled()
{
    std::lock_guard lock(m_mutex);
    const bool cancelled = m_progress && m_cancelAfter >= 0 && m_positions >= m_cancelAfter;
    Interaction entry;
    entry.kind = Interaction::Kind::ProgressCancelled;
    entry.flag = cancelled;
    record(std::move(entry));
    return cancelled;
}

}  // namespace dx::ui
