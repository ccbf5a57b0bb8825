/*
 * Executes a block-structured program by walking its tree of statement nodes, on the calling
 * thread or on a thread the program starts for itself. Entering a block or routine pushes one
 * value per declared variable onto a value stack, addressed from StackIndex, and leaving it pops
 * them again. Statement lists and loops poll the program running on the thread, which is where a
 * stop, a pause or the time limit takes effect. A TRunTimeError ends the nearest TRY block or is
 * reported by RunProgram, while a plain TLangError passes through both. Between threads, requests
 * travel as atomic flags and the paused state is guarded by m_mutex.
 */
#include "script/block/runtree.h"

#include "core/tools/world.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <pthread.h>

KAVRA_IMPLEMENT(TOilLine, "OilRunTree")
KAVRA_IMPLEMENT(TVarInfo, "OilRunTree")
KAVRA_IMPLEMENT(TOilBlock, "OilRunTree")
KAVRA_IMPLEMENT(TProtectBlock, "OilRunTree")
KAVRA_IMPLEMENT(TRepeatline, "OilRunTree")
KAVRA_IMPLEMENT(TOilProc, "OilRunTree")
KAVRA_IMPLEMENT(TOilFunc, "OilRunTree")
KAVRA_IMPLEMENT(TOilProgram, "OilRunTree")
KAVRA_IMPLEMENT(TAssignLine, "OilRunTree")
KAVRA_IMPLEMENT(TExprLine, "OilRunTree")
KAVRA_IMPLEMENT(TIfLine, "OilRunTree")
KAVRA_IMPLEMENT(TForLine, "OilRunTree")
KAVRA_IMPLEMENT(TWhileLine, "OilRunTree")
KAVRA_IMPLEMENT(TCaseLine, "OilRunTree")

namespace {

// Set by RunProgram for the length of a run and put back afterwards. Being per thread, it lets
// programs on different threads run side by side, each polled only by its own statements.
thread_local TOilProgram* t_current = nullptr;

// The lowest address of this thread's stack and its size, found once per
// thread.
struct TStackBounds {
    const char* low = nullptr;
    size_t size = 0;
};
thread_local TStackBounds t_stack;

// Nesting of blocks and calls ends with a language error while the stack
// still has room to unwind, instead of overflowing it: the room kept free
// is an eighth of the stack, at least 256 KiB.
void CheckStackRoom()
{
    // The bounds are looked up on the first call in a thread. If the lookup fails, low stays null,
    // this check is skipped and the next call tries again.
    if (!t_stack.low) {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
        void* addr = nullptr;
        size_t size = 0;
        pthread_attr_getstack(&attr, &addr, &size);
        pthread_attr_destroy(&attr);
        t_stack.low = static_cast<const char*>(addr);
        t_stack.size = size;
    }
    // On a 64 MiB program thread the eighth is 8 MiB; on a 1 MiB stack it would be 128 KiB, so the
    // minimum of 256 KiB applies.
    const size_t room = std::max<size_t>(256 * 1024, t_stack.size / 8);
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    // The stack grows towards low, so a small distance means little room. The error is a plain
    // TLangError, which a TRY block does not catch, so a runaway recursion cannot swallow it and
    // go on.
    if (here < t_stack.low + room) throw TLangError(RunErr::TooDeep);
}

void PollProgram()
{
    if (TOilProgram* p = t_current) p->Poll();
}

// Makes the starting value of a variable as a new element, which EnterBlock puts on the stack. A
// type without a case of its own gets a bare TTypeElement.
TTypeElement* NewZeroValue(TType type, const QString& typeName)
{
    switch (type) {
    case _Boolean:
        return TBooleanElement::CreateValue(false);
    case _Char:
        return TCharElement::CreateValue(QChar());
    case _Byte:
        return TByteElement::CreateValue(0);
    case _Float:
        return TFloatElement::CreateValue(0.0);
    case _String:
        return TStringElement::CreateValue(QString());
    case _Integer:
        return TIntegerElement::CreateValue(0);
    case _Pointer: {
        // The declared class name goes along with the null pointer, so the stack item itself
        // carries it.
        TPointerElement* p = TPointerElement::CreateValue(nullptr);
        p->aClassName = typeName;
        return p;
    }
    case _Other:
        break;
    }
    return new TTypeElement();
}

// A condition's truth: error 2 without a value, 10 when it is no truth
// value; the value is released either way.
bool EvaluateCondition(TOilOperator* expr)
{
    if (!expr) throw TRunTimeError(RunErr::NotExpressible);
    TOilValue v(TakeOilValue(expr));
    if (!v) throw TRunTimeError(RunErr::NotExpressible);
    if (v->GetTyp() != _Boolean) throw TRunTimeError(RunErr::NotBoolean);
    return v->GetAsBoolean();
}

}  // namespace

// Widening goes one way: a Byte fits an Integer or a Float and a Char fits a String, but an
// Integer does not fit a Byte. A variable of type _Other takes a value of any type.
bool IsAssignable(TType varType, TType valueType)
{
    if (varType == valueType || varType == _Other) return true;
    if (varType == _Float) return valueType == _Byte || valueType == _Integer;
    if (varType == _String) return valueType == _Char;
    if (varType == _Integer) return valueType == _Byte;
    return false;
}

// One activation of a block: checks the room on the stack, and when the
// activation ends (normally or by an error) gives the block its previous
// frame base back; an error also takes away what the activation left on
// the stack.
class TOilFrame {
public:
    // The old StackIndex is read before EnterBlock moves it. If CheckStackRoom throws here, the
    // destructor does not run, and nothing needs undoing because neither the stack nor StackIndex
    // has changed yet.
    explicit TOilFrame(TOilBlock* block) : m_block(block), m_savedIndex(block->StackIndex)
    {
        CheckStackRoom();
        m_count = block->Stack()->Count();
    }
    ~TOilFrame()
    {
        // Without Done the activation ended by an error before LeaveBlock finished, so the stack
        // is cut back to its height at entry. StackIndex is restored in both cases: if a routine
        // based at 3 calls itself and the inner call is based at 5, the outer one needs 3 again to
        // find its variables.
        if (!m_done) m_block->TruncateStack(m_count);
        m_block->StackIndex = m_savedIndex;
    }
    TOilFrame(const TOilFrame&) = delete;
    TOilFrame& operator=(const TOilFrame&) = delete;
    void Done() { m_done = true; }

private:
    TOilBlock* m_block;
    int m_savedIndex;
    int m_count = 0;
    bool m_done = false;
};

// ---------------------------------------------------------------- lines

void TOilLine::DescribeClass(TClassBuilder<TOilLine>& b)
{
    b.prop(
         "SourceLineNum", [](TOilLine* l) { return l->SourceLineNum(); },
         [](TOilLine* l, int v) { l->SetSourceLineNum(v); })
        .never();
}

void TVarInfo::DescribeClass(TClassBuilder<TVarInfo>& b)
{
    b.prop(
        "VarType", [](TVarInfo* v) { return v->VarType; }, [](TVarInfo* v, TType t) { v->VarType = t; });
    b.prop(
        "TypeName", [](TVarInfo* v) { return v->TypeName(); },
        [](TVarInfo* v, const QString& s) { v->SetTypeName(s); });
}

// ---------------------------------------------------------------- blocks

void TOilBlock::DescribeClass(TClassBuilder<TOilBlock>& b)
{
    b.prop(
         "StackIndex", [](TOilBlock* o) { return o->StackIndex; },
         [](TOilBlock* o, int v) { o->StackIndex = v; })
        .never();
}

TOilBlock::~TOilBlock() = default;

TOwnerEntity* TOilBlock::Stack()
{
    if (!m_stack) {
        m_stack = new TOwnerEntity();
        m_stack->SetName(QStringLiteral("STACK") + GetName());
        AddElement(m_stack);
    }
    return m_stack;
}

void TOilBlock::SetStack(TOwnerEntity* stack)
{
    // Setting the stack already in use must do nothing, or the code below would free the very
    // stack it is about to keep.
    if (stack == m_stack) return;
    TOwnerEntity* old = m_stack;
    m_stack = stack;
    if (old) FreeElement(old);
    if (stack) AddElement(stack);
}

// The position counts from the bottom of the stack, not from the frame; callers add StackIndex
// themselves. A position outside the stack gives null.
TTypeElement* TOilBlock::GetStackItem(int position)
{
    TOwnerEntity* s = Stack();
    if (position < 0 || position >= s->Count()) return nullptr;
    return static_cast<TTypeElement*>(s->Get(position));
}

// Takes over the value in either case. An existing item is overwritten in place and not exchanged,
// so pointers to it, such as those made for by-reference arguments, stay valid. Any position
// outside the stack appends: with 5 items, position 9 lands at 5.
void TOilBlock::SetStackItem(int position, TTypeElement* value)
{
    if (!value) return;
    TOwnerEntity* s = Stack();
    if (position >= 0 && position < s->Count()) {
        CopyOilValue(*static_cast<TTypeElement*>(s->Get(position)), *value);
        FreeOilValue(value);
    } else {
        s->AddElement(value);
    }
}

void TOilBlock::TruncateStack(int count)
{
    // Items go from the top down, and a negative count empties the stack just as 0 does.
    TOwnerEntity* s = Stack();
    while (s->Count() > std::max(count, 0)) s->FreeElementIndex(s->Count() - 1);
}

TNameEntity* TOilBlock::PrgLinelist()
{
    if (!m_lines) {
        m_lines = new TNameEntity();
        m_lines->SetName(QStringLiteral("Program Lines"));
        AddElement(m_lines);
    }
    return m_lines;
}

void TOilBlock::SetPrgLinelist(TNameEntity* list) { SetChild(m_lines, list); }

int TOilBlock::LineCount() { return m_lines ? m_lines->Count() : 0; }

TOilLine* TOilBlock::GetPrgLine(int index)
{
    if (!m_lines || index < 0 || index >= m_lines->Count()) return nullptr;
    // An entry that is not a TOilLine comes back as null, and RunLines then skips it.
    return dynamic_cast<TOilLine*>(m_lines->Get(index));
}

void TOilBlock::SetPrgline(int index, TOilLine* line)
{
    TNameEntity* list = PrgLinelist();
    if (index >= 0 && index < list->Count()) {
        TElement* old = list->Get(index);
        if (old == line) return;
        list->InsertElement(index, line);
        if (old) list->FreeElementIndex(index + 1);
    } else if (line) {
        list->AddElement(line);
    }
}

void TOilBlock::AddPrgLine(TOilLine* line)
{
    if (line) PrgLinelist()->AddElement(line);
}

TNameEntity* TOilBlock::VarInfoList()
{
    if (!m_varInfos) {
        m_varInfos = new TNameEntity();
        m_varInfos->SetName(QStringLiteral("VarInfo"));
        AddElement(m_varInfos);
    }
    return m_varInfos;
}

void TOilBlock::SetVarInfoList(TNameEntity* list) { SetChild(m_varInfos, list); }

int TOilBlock::VarCount() { return m_varInfos ? m_varInfos->Count() : 0; }

TVarInfo* TOilBlock::NewVarInfo() { return new TVarInfo(); }

namespace {
// With create, the list is filled up to the index with default declarations: asking for index 4 of
// a list of 2 adds three. The added entries count as variables, so EnterBlock makes stack items
// for them too.
TVarInfo* VarInfoAt(TOilBlock* b, int index, bool create)
{
    if (index < 0) return nullptr;
    TNameEntity* list = b->VarInfoList();
    while (create && list->Count() <= index) list->AddElement(b->NewVarInfo());
    if (index >= list->Count()) return nullptr;
    return dynamic_cast<TVarInfo*>(list->Get(index));
}
}  // namespace

TType TOilBlock::GetVarType(int index)
{
    TVarInfo* v = VarInfoAt(this, index, false);
    // An undeclared variable counts as _Other, which IsAssignable lets take any value.
    return v ? v->VarType : _Other;
}

void TOilBlock::SetVarType(int index, TType type)
{
    if (TVarInfo* v = VarInfoAt(this, index, true)) v->VarType = type;
}

QString TOilBlock::GetVarTypeName(int index)
{
    TVarInfo* v = VarInfoAt(this, index, false);
    return v ? v->TypeName() : QString();
}

void TOilBlock::SetVarTypeName(int index, const QString& name)
{
    if (TVarInfo* v = VarInfoAt(this, index, true)) v->SetTypeName(name);
}

// The returned index is also the variable's offset from StackIndex in a running frame, so
// declarations must keep their order once expressions refer to them. The name is set after the
// append because it is stored by index.
int TOilBlock::AddVariable(TType type, const QString& typeName, const QString& name)
{
    TVarInfo* v = NewVarInfo();
    v->VarType = type;
    v->SetTypeName(typeName);
    VarInfoList()->AddElement(v);
    const int index = VarCount() - 1;
    if (!name.isEmpty()) SetVarDBInfoName(index, name);
    return index;
}

// Variable i ends up at StackIndex + i. With 7 items on the stack and two variables, StackIndex
// becomes 7 and the variables take positions 7 and 8.
void TOilBlock::EnterBlock()
{
    TOwnerEntity* s = Stack();
    StackIndex = s->Count();
    const int n = VarCount();
    for (int i = 0; i < n; ++i) {
        // The cast is unchecked, so the declaration list must hold nothing but TVarInfo nodes.
        auto* v = static_cast<TVarInfo*>(m_varInfos->Get(i));
        s->AddElement(NewZeroValue(v->VarType, v->TypeName()));
    }
}

// Pops by number, not by position, so the block's own frame must be on top again: whatever its
// statements pushed has to be gone by now.
void TOilBlock::LeaveBlock()
{
    TOwnerEntity* s = Stack();
    for (int n = VarCount(); n > 0 && s->Count() > 0; --n) s->FreeElementIndex(s->Count() - 1);
}

void TOilBlock::RunLines()
{
    // The count is read once, so lines appended while the block runs wait for its next run.
    const int n = LineCount();
    for (int i = 0; i < n; ++i) {
        // Polling before the statement lets a stop or pause take effect between two statements,
        // never halfway through one.
        PollProgram();
        if (TOilLine* line = GetPrgLine(i)) line->DoIt();
    }
}

void TOilBlock::DoIt()
{
    TOilFrame frame(this);
    EnterBlock();
    RunLines();
    LeaveBlock();
    // Reached only after LeaveBlock, so that the frame's destructor does not cut the stack a
    // second time.
    frame.Done();
}

// Runs its lines without EnterBlock or a TOilFrame, so StackIndex stays as it was. Only
// TRunTimeError is caught; a stop, an expired time limit or too deep nesting is a plain TLangError
// and goes on outwards, so a script cannot hold off Terminate with TRY.
void TProtectBlock::DoIt()
{
    try {
        RunLines();
    } catch (const TRunTimeError&) {
        // The block ends quietly; the frames the error abandoned were taken
        // away on its way out.
    }
}

void TRepeatline::DoIt()
{
    // The lines run at least once, and a true condition ends the loop. The extra poll keeps a loop
    // with no lines stoppable.
    for (;;) {
        RunLines();
        PollProgram();
        if (EvaluateCondition(m_expr)) break;
    }
}

// ---------------------------------------------------------------- routines

void TOilProc::DescribeClass(TClassBuilder<TOilProc>& b)
{
    b.prop(
        "Calls", [](TOilProc* p) { return p->Calls; }, [](TOilProc* p, int v) { p->Calls = v; });
}

TEntity* TOilProc::SubProcs()
{
    if (!m_subProcs) {
        m_subProcs = new TEntity();
        m_subProcs->SetName(QStringLiteral("Podprocedury"));
        AddElement(m_subProcs);
    }
    return m_subProcs;
}

// Runs on the callee's node, so Calls and GetVarType describe the callee's parameters, while the
// expressions still read the caller's variables. A parameter without an expression is skipped, and
// its variable keeps the zero value from EnterBlock.
void TOilProc::EvaluateArguments(TEntity* params, std::vector<std::pair<int, TTypeElement*>>& out)
{
    if (!params) return;
    try {
        const int n = params->Count();
        for (int i = 0; i < n; ++i) {
            auto* p = dynamic_cast<TParametr*>(params->Get(i));
            if (!p || !p->Expression()) continue;
            TOilOperator* expr = p->Expression();
            TTypeElement* v = TakeOilValue(expr);
            if (!v) throw TRunTimeError(RunErr::TypeMismatch);
            // Indexes below Calls go by reference: with Calls = 1, variable 0 receives a pointer
            // and variable 1 a value.
            if (p->VarIndex >= Calls) {
                // An Integer parameter accepts a Byte argument but not a Float one. The value is
                // not in the list yet, so it has to be freed here before the throw.
                if (!IsAssignable(GetVarType(p->VarIndex), v->GetTyp())) {
                    FreeOilValue(v);
                    throw TRunTimeError(RunErr::TypeMismatch);
                }
                out.emplace_back(p->VarIndex, v);
            } else {
                // By reference: the argument names the caller's variable
                // node; the callee's slot refers to the stack item that node
                // reads in the caller's activation, now, before the new
                // frame changes any frame base.
                auto* var = dynamic_cast<TNormalVariable*>(v->GetAsElement());
                FreeOilValue(v);
                TTypeElement* item = var ? var->ValueItem() : nullptr;
                if (!item) throw TRunTimeError(RunErr::NotExpressible);
                out.emplace_back(p->VarIndex, TPointerElement::CreateValue(item));
            }
        }
    } catch (...) {
        // The values evaluated so far belong to this list alone, since no frame exists yet, so an
        // error in a later argument must free them here.
        for (auto& a : out) FreeOilValue(a.second);
        out.clear();
        throw;
    }
}

void TOilProc::PassParameters()
{
    std::vector<std::pair<int, TTypeElement*>> args;
    // Taking the list out of the member leaves it empty for the next call of this routine.
    args.swap(m_arguments);
    TOwnerEntity* s = Stack();
    for (auto& [index, value] : args) {
        // The index counts from the frame base: with StackIndex 6, variable 2 is at position 8.
        const int position = StackIndex + index;
        if (index < Calls && position < s->Count()) {
            // The slot keeps the reference itself, whatever the declared type.
            s->InsertElement(position, value);
            // The insertion pushed the zero value made by EnterBlock up by one; freeing it puts
            // the variables above back in their places.
            s->FreeElementIndex(position + 1);
        } else {
            SetStackItem(position, value);
        }
    }
}

void TOilProc::DoIt()
{
    // Checked before the arguments as well, because evaluating them can call further routines
    // before this call's TOilFrame exists.
    CheckStackRoom();
    // The arguments are evaluated in the caller's frame.
    std::vector<std::pair<int, TTypeElement*>> args;
    // This has to come before EnterBlock: in a recursive call caller and callee are the same node,
    // and a StackIndex already moved would make the arguments read the new, zeroed variables.
    EvaluateArguments(m_parameters, args);
    TOilFrame frame(this);
    EnterBlock();
    m_arguments.swap(args);
    PassParameters();
    RunLines();
    // Must run before LeaveBlock, which frees the stack item holding a function's result.
    KeepResult();
    LeaveBlock();
    frame.Done();
}

TOilFunc::~TOilFunc() { FreeOilValue(m_result); }

// The result follows the by-reference parameters: with StackIndex 10 and Calls 2 it is at position
// 12. It is copied because the item itself goes with the frame. A result nobody took from an
// earlier call is freed first.
void TOilFunc::KeepResult()
{
    FreeOilValue(m_result);
    m_result = nullptr;
    if (TTypeElement* item = GetStackItem(StackIndex + Calls)) m_result = item->SelfCopy();
}

// Clearing the field makes the caller the only owner, so neither the next call nor the destructor
// frees the value again.
TTypeElement* TOilFunc::TakeFuncResult()
{
    TTypeElement* r = m_result;
    m_result = nullptr;
    return r;
}

// ---------------------------------------------------------------- program

void TOilProgram::DescribeClass(TClassBuilder<TOilProgram>& b)
{
    b.readOnly("Running", [](TOilProgram* p) { return p->Running(); });
}

// The program thread works on this object, so it must have ended before the members are destroyed.
TOilProgram::~TOilProgram() { ReleaseThread(); }

TOilProgram* TOilProgram::Current() { return t_current; }

// Must be called before any other variable is declared, because RunProgram fills positions 0, 1
// and 2 in this order.
void TOilProgram::AddPredeclaredVariables()
{
    AddVariable(_Pointer, QStringLiteral("TELEMENT"), QStringLiteral("WORLD"));
    AddVariable(_Pointer, QStringLiteral("TTOOL"), QStringLiteral("MAINTOOL"));
    AddVariable(_Pointer, QStringLiteral("TELEMENT"), QStringLiteral("ACTIVEELEMENT"));
}

void TOilProgram::ReportRunError(const TLangError& error)
{
    dx::ui::ui().message(error.Message(), dx::ui::MessageKind::Error);
}

void TOilProgram::RunProgram()
{
    // The program's variables are addressed from position 0: what an
    // earlier run left on the stack goes first.
    if (Stack()->Count() > 0) TruncateStack(0);
    // Remembered so that a program started from within another one on the same thread gives the
    // outer one its place back, even when an error leaves this function.
    TOilProgram* const outer = t_current;
    t_current = this;
    struct TRestore {
        TOilProgram* outer;
        ~TRestore() { t_current = outer; }
    } restore {outer};

    // A stop asked for before the program thread got here still counts
    // (StartThread cleared the earlier ones).
    const bool onOwnThread = FThreadForRun && QThread::currentThread() == FThreadForRun;
    // On the program thread, flags of 5 (stop and step) become 1, so the stop still acts at the
    // first poll. On any other thread the stop is cleared as well, and only a pause request stays.
    m_flags.fetch_and(onOwnThread ? ~(kStep | kTimed) : ~(kStop | kStep | kTimed));
    if (m_timeLimitMs > 0) {
        QElapsedTimer clock;
        clock.start();
        // The deadline is a point on the monotonic clock that Service compares with later. It is
        // stored before kTimed is set, since that flag is what makes Service look at it.
        m_deadline = clock.msecsSinceReference() + m_timeLimitMs;
        m_flags.fetch_or(kTimed);
    }
    StackIndex = 0;
    EnterBlock();
    TWorld* world = World();
    SetStackItem(0, TPointerElement::CreateValue(world));
    SetStackItem(1, TPointerElement::CreateValue(world ? world->MainTool() : nullptr));
    // ACTIVEELEMENT starts out pointing to the same object as WORLD.
    SetStackItem(2, TPointerElement::CreateValue(world));
    // Errors other than TRunTimeError leave the function from here, so OnEnd is called after a
    // normal or a reported end but not after a stop.
    try {
        RunLines();
    } catch (const TRunTimeError& e) {
        ReportRunError(e);
    }
    m_flags.fetch_and(~kTimed);
    if (OnEnd) OnEnd();
}

// Empties the whole stack, not just the declared variables. RunProgram does not call it, which is
// why the variables can still be read after the run.
void TOilProgram::LeaveBlock() { TruncateStack(0); }

void TOilProgram::ResetProgram()
{
    // The thread goes first, because a run still going on would be using the stack emptied next.
    ReleaseThread();
    LeaveBlock();
}

void TOilProgram::Service()
{
    const int f = m_flags.load();
    if (f & kStop) throw TLangError(RunErr::Stopped);
    // The clock is read only on every 256th poll to keep polling cheap, so a run may go on for up
    // to 255 more polls after its time is up.
    if ((f & kTimed) && (++m_polls & 255) == 0) {
        QElapsedTimer clock;
        clock.start();
        if (clock.msecsSinceReference() > m_deadline) throw TLangError(RunErr::Stopped);
    }
    if (f & kPause) {
        // Cleared before waiting, so one request gives one pause. In a run that is not on the
        // program thread the request is dropped without waiting.
        m_flags.fetch_and(~kPause);
        if (FThreadForRun && QThread::currentThread() == FThreadForRun) WaitWhilePaused();
    }
}

void TOilProgram::WaitWhilePaused()
{
    {
        QMutexLocker lock(&m_mutex);
        m_paused = true;
        // Wakes a caller of WaitUntilPaused. The loop below tests its condition again after each
        // wake-up, since a wait can also end without Continue or Terminate.
        m_wake.wakeAll();
        while (m_paused && !(m_flags.load() & kStop)) m_wake.wait(&m_mutex);
        m_paused = false;
        m_wake.wakeAll();
    }
    // A stop given during the pause ends the run here, before another statement runs.
    if (m_flags.load() & kStop) throw TLangError(RunErr::Stopped);
}

void TOilProgram::Pause()
{
    if (!FThreadForRun) return;
    if (QThread::currentThread() == FThreadForRun)
        WaitWhilePaused();
    else
        m_flags.fetch_or(kPause);
}

// Also withdraws a pause that was asked for but not yet taken. The paused state changes under the
// mutex, so the waiting thread cannot miss the wake-up between its test and its wait.
void TOilProgram::Continue()
{
    NotifyContinue();
    QMutexLocker lock(&m_mutex);
    m_flags.fetch_and(~kPause);
    m_paused = false;
    m_wake.wakeAll();
}

void TOilProgram::Step()
{
    // Set before the thread is woken, so the step is already pending when its next statement runs.
    m_flags.fetch_or(kStep);
    Continue();
}

bool TOilProgram::StepPending() const { return m_flags.load() & kStep; }

void TOilProgram::ClearStep() { m_flags.fetch_and(~kStep); }

void TOilProgram::Terminate()
{
    {
        QMutexLocker lock(&m_mutex);
        m_flags.fetch_or(kStop);
        m_paused = false;
        m_wake.wakeAll();
    }
    // Asked from the run itself: the stop takes effect at the next statement.
    if (FThreadForRun && QThread::currentThread() != FThreadForRun) ReleaseThread();
}

// Stops the program thread, waits for it without a time limit and deletes it. The wait lasts until
// the run reaches its next poll, so one long statement delays the caller by as much.
void TOilProgram::ReleaseThread()
{
    if (!FThreadForRun) return;
    // A thread cannot wait for its own end, so a call from the run itself leaves the thread
    // attached.
    if (QThread::currentThread() == FThreadForRun) return;
    if (FThreadForRun->isRunning()) {
        {
            QMutexLocker lock(&m_mutex);
            m_flags.fetch_or(kStop);
            m_paused = false;
            m_wake.wakeAll();
        }
        FThreadForRun->wait();
    }
    delete FThreadForRun;
    FThreadForRun = nullptr;
}

bool TOilProgram::Running() const { return FThreadForRun && !FThreadForRun->isFinished(); }

bool TOilProgram::StartThread()
{
    if (Running()) return false;
    // A thread that has already ended is deleted here and replaced; only one still running makes
    // the function return false.
    ReleaseThread();
    m_threadError.clear();
    m_threadDone = false;
    // Cleared here, before the thread starts, and not in the run itself, so a Terminate that
    // arrives before the run begins is not lost.
    m_flags.fetch_and(~(kStop | kPause));
    FThreadForRun = new TOilThread(this);
    // Deep nesting ends with a language error long before this is used up.
    FThreadForRun->setStackSize(64u * 1024u * 1024u);
    FThreadForRun->start();
    return true;
}

bool TOilProgram::WaitForThread(int milliseconds)
{
    if (!FThreadForRun) return false;
    return FThreadForRun->wait(QDeadlineTimer(milliseconds));
}

bool TOilProgram::IsPaused()
{
    QMutexLocker lock(&m_mutex);
    return m_paused;
}

bool TOilProgram::WaitUntilPaused(int milliseconds)
{
    // One deadline covers the whole loop, so repeated wake-ups do not lengthen the total wait.
    QDeadlineTimer deadline(milliseconds);
    QMutexLocker lock(&m_mutex);
    // Once the run has returned no pause can come any more, so the wait ends early.
    while (!m_paused && FThreadForRun && !m_threadDone) {
        if (!m_wake.wait(&m_mutex, deadline)) break;
    }
    return m_paused;
}

QString TOilProgram::ThreadError() const { return m_threadError; }

TOilThread::TOilThread(TOilProgram* program) : m_program(program) { }

namespace {

// The message box of a failed run, shown on the application's thread (the
// user-interaction service belongs to it); without an application, here.
void ShowThreadFailure()
{
    const QString text = QStringLiteral("Hruba Chyba OILu- nejspis spatne odalokovani");
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        dx::ui::ui().message(text, dx::ui::MessageKind::Error);
        return;
    }
    // Queued, not waited for: the application's thread may itself be blocked in ReleaseThread
    // until this thread ends, and waiting for the box would lock up both. The text is captured by
    // value because this function has returned by the time it is shown.
    QMetaObject::invokeMethod(
        app, [text] { dx::ui::ui().message(text, dx::ui::MessageKind::Error); }, Qt::QueuedConnection);
}

}  // namespace

void TOilThread::run()
{
    // Stays true unless the run returns or turns out to have been stopped. Nothing may escape from
    // run, as an exception leaving a thread's function ends the whole process.
    bool failed = true;
    try {
        m_program->RunProgram();
        failed = false;
    } catch (const TLangError& e) {
        Error = e.Message();
        // A stop asked for is no failure of the program.
        failed = e.ErrorNumber() != RunErr::Stopped;
    } catch (const std::exception& e) {
        Error = ExceptionText(e);
    } catch (...) {
        Error = QStringLiteral("?");
    }
    if (failed) ShowThreadFailure();
    QMutexLocker lock(&m_program->m_mutex);
    m_program->m_threadError = Error;
    // Set under the mutex together with the error text, then announced, so a thread in
    // WaitUntilPaused sees that the run is over.
    m_program->m_threadDone = true;
    m_program->m_wake.wakeAll();
}

// ---------------------------------------------------------------- statements

void TAssignLine::DoIt()
{
    if (!m_expr) throw TRunTimeError(RunErr::NotComputable);
    // The value is computed before the target is checked, so side effects of the expression happen
    // even if the assignment then fails.
    TOilValue v(TakeOilValue(m_expr));
    if (!v) throw TRunTimeError(RunErr::NotComputable);
    if (!m_left) throw TRunTimeError(RunErr::NotExpressible);
    if (!IsAssignable(m_left->Typ(), v->GetTyp())) throw TRunTimeError(RunErr::TypeMismatch);
    m_left->SetConstant(v.release());
}

// The call's value is owned by the local and freed as soon as the statement ends.
void TExprLine::DoIt() { TOilValue dropped(TakeOilValue(m_op)); }

void TIfLine::DoIt()
{
    // The condition's value is released before a branch runs.
    if (EvaluateCondition(m_expr)) {
        if (m_then) m_then->DoIt();
    } else if (m_else) {
        m_else->DoIt();
    }
}

void TWhileLine::DoIt()
{
    for (;;) {
        // Polled on each pass, so that a loop whose condition stays true and whose body is empty
        // can still be stopped.
        PollProgram();
        if (!EvaluateCondition(m_expr)) break;
        if (m_block) m_block->DoIt();
    }
}

void TForLine::DescribeClass(TClassBuilder<TForLine>& b)
{
    b.prop(
        "Increase", [](TForLine* f) { return f->Increase; }, [](TForLine* f, bool v) { f->Increase = v; });
}

void TForLine::DoIt()
{
    if (!m_var) throw TRunTimeError(RunErr::NotExpressible);
    const TType vt = m_var->Typ();
    if (vt != _Char && vt != _Byte && vt != _Integer) throw TRunTimeError(RunErr::NotExpressible);
    // A Char variable needs Char bounds; the other two kinds accept any integral value. This is
    // looser than IsAssignable, which refuses an Integer for a Byte variable.
    auto fits = [vt](TTypeElement* v) {
        return v && (vt == _Char ? v->GetTyp() == _Char : IsIntegralType(v->GetTyp()));
    };

    if (!m_start || !m_end) throw TRunTimeError(RunErr::TypeMismatch);
    TOilValue sv(TakeOilValue(m_start));
    if (!fits(sv.get())) throw TRunTimeError(RunErr::TypeMismatch);
    const qint64 start = sv->GetAsInteger();
    // The variable gets the start value before the end is evaluated, so an end expression that
    // reads it sees the new value: from 3 to the variable plus 2 runs up to 5.
    m_var->SetConstant(sv.release());

    TOilValue ev(TakeOilValue(m_end));
    if (!fits(ev.get())) throw TRunTimeError(RunErr::TypeMismatch);
    const qint64 end = ev->GetAsInteger();
    ev.reset();

    // The number of passes is fixed before the first one: 2 TO 5 gives 4 and 5 TO 2 gives 0. In 64
    // bits even the full 32-bit range, 4294967296 passes, does not overflow.
    const qint64 passes
        = Increase ? (end >= start ? end - start + 1 : 0) : (start >= end ? start - end + 1 : 0);
    for (qint64 k = 0; k < passes; ++k) {
        PollProgram();
        TTypeElement* item = m_var->ValueItem();
        if (!item) throw TRunTimeError(RunErr::NotExpressible);
        // Computed from the pass number, so a change the body makes to the variable lasts only
        // until the next pass. After 2 TO 5 the variable holds 5, not 6, unless the body changed
        // it in the last pass.
        item->SetAsInteger(qint32(Increase ? start + k : start - k));
        if (m_block) m_block->DoIt();
    }
}

TEntity* TCaseLine::CaseList()
{
    if (!m_cases) {
        m_cases = new TEntity();
        AddElement(m_cases);
    }
    return m_cases;
}

TEntity* TCaseLine::BlockList()
{
    if (!m_blocks) {
        m_blocks = new TEntity();
        AddElement(m_blocks);
    }
    return m_blocks;
}

namespace {
// Replaces the entry at index (freeing the old one) or appends.
void PutOrAppend(TEntity* list, int index, TElement* e)
{
    if (index >= 0 && index < list->Count()) {
        TElement* old = list->Get(index);
        // Putting an entry back in its own place must do nothing, or the step below would free the
        // entry being kept.
        if (old == e) return;
        list->InsertElement(index, e);
        if (old) list->FreeElementIndex(index + 1);
    } else if (e) {
        list->AddElement(e);
    }
}
}  // namespace

TTypeElement* TCaseLine::GetCaseItem(int index)
{
    TEntity* l = CaseList();
    return index >= 0 && index < l->Count() ? dynamic_cast<TTypeElement*>(l->Get(index)) : nullptr;
}

void TCaseLine::SetCaseItem(int index, TTypeElement* label) { PutOrAppend(CaseList(), index, label); }

TOilLine* TCaseLine::GetBlockItem(int index)
{
    TEntity* l = BlockList();
    return index >= 0 && index < l->Count() ? dynamic_cast<TOilLine*>(l->Get(index)) : nullptr;
}

void TCaseLine::SetBlockItem(int index, TOilLine* line) { PutOrAppend(BlockList(), index, line); }

// Labels are tried in order and the first match wins, so a repeated label is never reached. A
// label is compared only with a value of the same group: truth values, text, or Integer and Float
// numbers, where label 2 matches 2.0.
void TCaseLine::DoIt()
{
    if (!m_expr) throw TRunTimeError(RunErr::BadCaseType);
    TOilValue v(TakeOilValue(m_expr));
    if (!v || v->GetTyp() == _Pointer || v->GetTyp() == _Other) throw TRunTimeError(RunErr::BadCaseType);
    const TType t = v->GetTyp();
    auto isReal = [](TType x) { return x == _Float || x == _Integer; };
    const int n = m_cases ? m_cases->Count() : 0;
    int found = -1;
    for (int i = 0; i < n && found < 0; ++i) {
        TTypeElement* label = GetCaseItem(i);
        if (!label) continue;
        const TType lt = label->GetTyp();
        if (lt == _Boolean && t == _Boolean) {
            if (label->GetAsBoolean() == v->GetAsBoolean()) found = i;
        } else if (IsTextType(lt) && IsTextType(t)) {
            if (label->GetAsString() == v->GetAsString()) found = i;
        } else if (isReal(lt) && isReal(t)) {
            if (label->GetAsFloat() == v->GetAsFloat()) found = i;
        }
    }
    // The value is freed before the chosen statement runs, so nested statements do not keep it
    // alive.
    v.reset();
    if (found >= 0) {
        TOilLine* block = GetBlockItem(found);
        // Label i needs statement i; a label that matches but has no statement is an error and
        // does not fall back to the else branch.
        if (!block) throw TRunTimeError(RunErr::Internal);
        block->DoIt();
    } else if (m_else) {
        m_else->DoIt();
    }
}
