/*
 * Runs statements of a script program under debugger control and reports stops, errors and run
 * events as messages. A debug statement's DoIt goes through RunDebugLine, which may stop the
 * program before the statement's own work and puts a line on errors passing out. Stops, errors,
 * start, reset and continuation all go through TDBOilProgram::Notify, which hands one message to
 * the current receiver. TOilDebugListener is such a receiver: it stores entries under a mutex, so
 * another thread can read them. TOilDebugSession uses both from the controlling thread, turning
 * text commands into program calls and listener entries into a transcript.
 */
#include "script/block/debug.h"

#include <QThread>

KAVRA_IMPLEMENT(TLineMessage, "OilDebug")
KAVRA_IMPLEMENT(TErrorMessage, "OilDebug")
KAVRA_IMPLEMENT(TOilBreakPoint, "OilDebug")
KAVRA_IMPLEMENT(TDBVarInfo, "OilDebug")
KAVRA_IMPLEMENT(TDBOilBlock, "OilDebug")
KAVRA_IMPLEMENT(TDBProtectBlock, "OilDebug")
KAVRA_IMPLEMENT(TDBOilProc, "OilDebug")
KAVRA_IMPLEMENT(TDBOilFunc, "OilDebug")
KAVRA_IMPLEMENT(TDBRepeatLine, "OilDebug")
KAVRA_IMPLEMENT(TDBAssignLine, "OilDebug")
KAVRA_IMPLEMENT(TDBExprLine, "OilDebug")
KAVRA_IMPLEMENT(TDBIfLine, "OilDebug")
KAVRA_IMPLEMENT(TDBForLine, "OilDebug")
KAVRA_IMPLEMENT(TDBWhileLine, "OilDebug")
KAVRA_IMPLEMENT(TDBCaseLine, "OilDebug")
KAVRA_IMPLEMENT(TDBOilProgram, "OilDebug")
KAVRA_IMPLEMENT(TOilDebugListener, "OilDebug")

void TLineMessage::DescribeClass(TClassBuilder<TLineMessage>& b)
{
    b.prop(
        "LineNum", [](TLineMessage* m) { return m->LineNum; },
        [](TLineMessage* m, int v) { m->LineNum = v; });
}

void TErrorMessage::DescribeClass(TClassBuilder<TErrorMessage>& b)
{
    b.prop(
        "LineNum", [](TErrorMessage* m) { return m->LineNum; },
        [](TErrorMessage* m, int v) { m->LineNum = v; });
}

void TDBVarInfo::DescribeClass(TClassBuilder<TDBVarInfo>& b)
{
    b.prop(
        "VarName", [](TDBVarInfo* v) { return v->VarName; },
        [](TDBVarInfo* v, const QString& s) { v->VarName = s; });
}

// ---------------------------------------------------------------- breakpoints

void TOilBreakPoint::DescribeClass(TClassBuilder<TOilBreakPoint>& b)
{
    b.prop(
        "Active", [](TOilBreakPoint* p) { return p->Active; },
        [](TOilBreakPoint* p, bool v) { p->Active = v; });
    b.prop(
        "LineNum", [](TOilBreakPoint* p) { return p->LineNum; },
        [](TOilBreakPoint* p, int v) { p->LineNum = v; });
    // The assigned value is ignored: writing false pauses just as writing true does.
    b.writeOnly("Pause", [](TOilBreakPoint* p, bool) { p->Pause(); }).never();
}

// The message goes out before the program pauses, because TOilDebugSession::Wait reads the newest
// tm_OilBreak entry as soon as it sees the pause. In the opposite order that entry could still be
// absent and the stop would have no line. A program that is not a TDBOilProgram pauses without a
// message.
void TOilBreakPoint::Pause()
{
    if (auto* program = dynamic_cast<TDBOilProgram*>(OilProgram)) {
        auto* m = new TLineMessage();
        m->LineNum = LineNum;
        program->Notify(m, tm_OilBreak, this);
    }
    if (OilProgram) OilProgram->Pause();
}

void RunDebugLine(TOilLine* line, TOilBreakPoint* breakPoint, const std::function<void()>& run)
{
    TOilProgram* program = TOilProgram::Current();
    // The step is tested first and the breakpoint only in the else branch, so a step landing on a
    // statement with an active breakpoint gives one stop and one message, not two. The step is
    // cleared before Pause, so that a new step requested during the stop is not wiped out
    // afterwards.
    if (program && program->StepPending()) {
        // A step stops at the next statement, breakpoint or not.
        program->ClearStep();
        if (auto* db = dynamic_cast<TDBOilProgram*>(program)) {
            auto* m = new TLineMessage();
            m->LineNum = line->SourceLineNum();
            db->Notify(m, tm_OilBreak, program);
        }
        program->Pause();
    } else if (breakPoint && breakPoint->Active) {
        breakPoint->Pause();
    }
    try {
        run();
    } catch (TLangError& e) {
        if (e.Line() < 0) e.SetLine(line->SourceLineNum());
        throw;
    }
}

// ---------------------------------------------------------------- program

void TDBOilProgram::DescribeClass(TClassBuilder<TDBOilProgram>& b)
{
    b.readOnly("BreakPoints", [](TDBOilProgram* p) { return p->BreakPoints(); });
    b.prop(
         "ToNotify", [](TDBOilProgram* p) { return p->ToNotify(); },
         [](TDBOilProgram* p, TTool* t) { p->SetToNotify(t); })
        .never();
}

// Takes over the message: it is deleted here when there is no receiver, after handling, and when
// the handler throws, so callers pass a fresh object and must not touch it again.
void TDBOilProgram::Notify(TKavraMessage* message, int number, TElement* sender)
{
    TTool* receiver = ToNotify();
    if (!receiver) {
        delete message;
        return;
    }
    message->CreateAll(number, sender, receiver, nullptr, false);
    TKavraMessage* m = message;
    bool handled = false;
    try {
        // HandleMessage gets the pointer by reference. A receiver that keeps the message sets it
        // to null, which makes the later delete do nothing; otherwise the message is gone once
        // this call returns.
        receiver->HandleMessage(m, handled);
    } catch (...) {
        delete m;
        throw;
    }
    // The receiver may keep the message by taking it.
    delete m;
}

// Creates the list on first use and makes it an element of the program. BreakPoints and GetBPoint
// test the field instead, so merely asking for a count creates nothing.
TEntity* TDBOilProgram::BreakPointList()
{
    if (!m_breakPoints) {
        m_breakPoints = new TEntity();
        AddElement(m_breakPoints);
    }
    return m_breakPoints;
}

void TDBOilProgram::SetBreakPointList(TEntity* list)
{
    // Passing the list already in place must change nothing; going on would release it and then
    // add it again. A null list is accepted, and the next BreakPointList call then makes a new
    // one.
    if (list == m_breakPoints) return;
    TEntity* old = m_breakPoints;
    m_breakPoints = list;
    if (old) FreeElement(old);
    if (list) AddElement(list);
}

int TDBOilProgram::BreakPoints() { return m_breakPoints ? m_breakPoints->Count() : 0; }

TOilBreakPoint* TDBOilProgram::GetBPoint(int index)
{
    // A missing list or an index outside 0 to Count() - 1 gives null.
    if (!m_breakPoints || index < 0 || index >= m_breakPoints->Count()) return nullptr;
    return dynamic_cast<TOilBreakPoint*>(m_breakPoints->Get(index));
}

namespace {

// The statements of a tree in the order they were written (a node before
// the nodes inside it); value and name stacks are not walked.
TOilLine* FindLineIn(TEntity* node, int sourceLine)
{
    const int n = node->Count();
    for (int i = 0; i < n; ++i) {
        TElement* e = node->Get(i);
        if (auto* line = dynamic_cast<TOilLine*>(e)) {
            // A procedure is not itself a match for its line, but the search still goes into it
            // below, so statements in its body are found.
            if (line->SourceLineNum() == sourceLine && !dynamic_cast<TOilProc*>(line)) return line;
        }
        auto* sub = dynamic_cast<TEntity*>(e);
        if (!sub || dynamic_cast<TOilOperator*>(e) || dynamic_cast<TStringListElement*>(e)) continue;
        // This skips value stacks by the start of their name. Name stacks are called
        // "NameSTACK...", which this test would not catch; they are string lists and are already
        // skipped above.
        if (sub->GetName().startsWith(QLatin1String("STACK"))) continue;
        if (TOilLine* found = FindLineIn(sub, sourceLine)) return found;
    }
    return nullptr;
}

}  // namespace

TOilLine* TDBOilProgram::FindLine(int sourceLine) { return FindLineIn(this, sourceLine); }

TOilBreakPoint* TDBOilProgram::AddBreakPoint(int sourceLine)
{
    // The line is looked up before anything is created, so a number without a statement leaves
    // list and tree unchanged.
    TOilLine* line = FindLine(sourceLine);
    if (!line) return nullptr;
    auto* bp = new TOilBreakPoint();
    bp->LineNum = sourceLine;
    bp->Line = line;
    bp->OilProgram = this;
    BreakPointList()->AddElement(bp);
    line->SetBreakPoint(bp);
    return bp;
}

void TDBOilProgram::RemoveBreakPoint(TOilBreakPoint* bp)
{
    if (!bp) return;
    // The statement is cleared only if it still holds this very breakpoint, as another may have
    // replaced it. This comes before the list lets go, because bp is read here and may not exist
    // afterwards.
    if (bp->Line && bp->Line->BreakPoint() == bp) bp->Line->SetBreakPoint(nullptr);
    if (m_breakPoints) m_breakPoints->FreeElement(bp);
}

QString OilValueText(TTypeElement* value)
{
    // A missing value gives an empty text, whereas a pointer value that points nowhere gives
    // "nil". An element of class TTool named Main reads "TTool Main", and an unnamed one just
    // "TTool".
    if (!value) return QString();
    if (value->GetTyp() == _Pointer) {
        TElement* e = value->GetAsElement();
        if (!e) return QStringLiteral("nil");
        const QString name = e->GetName();
        return name.isEmpty() ? e->ClassName() : e->ClassName() + QLatin1Char(' ') + name;
    }
    if (value->GetTyp() == _Boolean)
        return value->GetAsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    return value->GetAsString();
}

// Pairs value i of the stack with name i, which works because TDBNames adds and removes names in
// step with the values. It reads the live stack, so the session calls it only while the program is
// paused.
QList<TOilVariableView> TDBOilProgram::Variables()
{
    QList<TOilVariableView> out;
    TOwnerEntity* s = Stack();
    const int n = s->Count();
    for (int i = 0; i < n; ++i) {
        auto* item = dynamic_cast<TTypeElement*>(s->Get(i));
        // A trailing "+" marks a by-reference parameter and stays in the name shown. If its
        // pointer leads to something other than a TTypeElement, the value text is empty.
        QString name = GetVarName(i);
        // A by-reference parameter shows the variable it stands for.
        if (name.endsWith(QLatin1Char('+')) && item && item->GetTyp() == _Pointer)
            item = dynamic_cast<TTypeElement*>(item->GetAsElement());
        out.append({name, OilValueText(item)});
    }
    return out;
}

void TDBOilProgram::RunProgram()
{
    // Sent before the base run begins, so the receiver hears of the start ahead of any stop or
    // error.
    Notify(new TKavraMessage(), tm_OilRun, this);
    TOilProgram::RunProgram();
}

void TDBOilProgram::ReportRunError(const TLangError& error)
{
    if (!ToNotify()) return;
    auto* m = new TErrorMessage();
    m->LineNum = error.Line();
    m->Text = error.Message();
    Notify(m, tm_OilError, this);
}

void TDBOilProgram::ResetProgram()
{
    Notify(new TKavraMessage(), tm_OilReset, this);
    TOilProgram::ResetProgram();
}

// Replaces the TDBNames version, which drops one name per declared variable. Cutting to 0 goes
// through TDBNames::TruncateStack and empties the name stack together with the value stack.
void TDBOilProgram::LeaveBlock() { TruncateStack(0); }

void TDBOilProgram::NotifyContinue() { Notify(new TKavraMessage(), tm_OilContinue, this); }

// ---------------------------------------------------------------- listener

QList<TOilDebugListener::Entry> TOilDebugListener::Entries() const
{
    // The caller gets its own copy of the list and can walk it without the lock while the
    // program's thread adds more.
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

void TOilDebugListener::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}

void TOilDebugListener::HandleMessage(TKavraMessage*& message, bool& handled)
{
    if (!message) return;
    Entry e;
    e.number = message->Message;
    // Messages that are neither line nor error messages, such as run or reset, keep the line at
    // -1.
    if (auto* lm = dynamic_cast<TLineMessage*>(message)) e.line = lm->LineNum;
    if (auto* em = dynamic_cast<TErrorMessage*>(message)) {
        e.line = em->LineNum;
        e.text = em->Text;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_entries.append(e);
    }
    handled = true;
    // Called after the lock is released, so the callback may itself call Entries or Clear; with
    // the mutex held, that would deadlock.
    if (OnMessage) OnMessage(e);
}

// ---------------------------------------------------------------- session

TOilDebugSession::TOilDebugSession(TDBOilProgram* program, int timeoutMs)
    : m_program(program), m_listener(new TOilDebugListener()), m_timeoutMs(timeoutMs)
{
    m_program->SetToNotify(m_listener);
}

TOilDebugSession::~TOilDebugSession()
{
    // A run still going is stopped; nothing outlives the session.
    if (m_program->Running()) m_program->Terminate();
    // The order matters: the run is waited for while its last messages still have a receiver, then
    // the listener is detached, and only then deleted.
    m_program->WaitForThread(m_timeoutMs);
    m_program->SetToNotify(nullptr);
    delete m_listener;
}

void TOilDebugSession::Run(const QStringList& script)
{
    for (const QString& line : script) {
        const QString command = line.trimmed();
        if (!command.isEmpty()) Execute(command);
    }
}

void TOilDebugSession::Wait()
{
    if (m_program->WaitUntilPaused(m_timeoutMs)) {
        int line = -1;
        const auto entries = m_listener->Entries();
        for (auto it = entries.crbegin(); it != entries.crend(); ++it)
            if (it->number == tm_OilBreak) {
                line = it->line;
                break;
            }
        m_transcript << QStringLiteral("stop %1").arg(line);
        return;
    }
    // A program no longer running counts as ended at once. One still running gets a second wait
    // with the same limit before the timeout line is written.
    if (!m_program->Running() || m_program->WaitForThread(m_timeoutMs)) {
        for (const auto& e : m_listener->Entries())
            if (e.number == tm_OilError)
                m_transcript << QStringLiteral("error %1: %2").arg(e.line).arg(e.text);
        // A stop asked for is no failure.
        const QString failure = m_program->ThreadError();
        if (!failure.isEmpty() && failure != RunTimeErrorText(RunErr::Stopped))
            m_transcript << QStringLiteral("failed: ") + failure;
        m_transcript << QStringLiteral("ended");
        return;
    }
    m_transcript << QStringLiteral("fails: no stop in time");
}

void TOilDebugSession::Execute(const QString& command)
{
    // Extra blanks between words are dropped and the verb is matched in lower case, so "BREAK
    // 12" works like "break 12".
    const QStringList parts = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = parts.value(0).toLower();
    if (verb == QLatin1String("break")) {
        bool ok = false;
        const int line = parts.value(1).toInt(&ok);
        // A word that is no number and a line without a statement are reported alike: "break x"
        // writes "fails: break x".
        if (!ok || !m_program->AddBreakPoint(line)) m_transcript << QStringLiteral("fails: ") + command;
    } else if (verb == QLatin1String("run")) {
        if (!m_program->StartThread()) m_transcript << QStringLiteral("fails: ") + command;
    } else if (verb == QLatin1String("wait")) {
        Wait();
    } else if (verb == QLatin1String("vars")) {
        // While the program runs, its own thread changes the stack, so variables are read only
        // during a stop.
        if (!m_program->IsPaused()) {
            m_transcript << QStringLiteral("fails: not stopped");
            return;
        }
        for (const TOilVariableView& v : m_program->Variables())
            m_transcript << v.name + QStringLiteral(" = ") + v.value;
    } else if (verb == QLatin1String("step")) {
        m_program->Step();
        Wait();
    } else if (verb == QLatin1String("continue")) {
        m_program->Continue();
        Wait();
    } else if (verb == QLatin1String("stop")) {
        m_program->Terminate();
        m_transcript << QStringLiteral("ended");
    } else if (verb == QLatin1String("end")) {
        Wait();
    } else {
        m_transcript << QStringLiteral("fails: ") + command;
    }
}
