#pragma once
// The run-time tree of a block-structured program: statements, blocks with
// their variables, procedures, functions and the program. Running the
// program is calling its DoIt: the tree executes itself on the calling
// thread (or on a program thread of its own, see StartThread). Variables
// live in one stack of typed value elements shared by the program and all
// its routines; each activation of a block addresses its variables from the
// frame base it saved on entry, so a routine active more than once at a
// time (recursion) reads and writes its own frame.
#include "script/block/access.h"
#include "script/block/errors.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <vector>

class TOilBreakPoint;
class TOilProgram;
class TOilThread;

// A statement.
class TOilLine : public TOwnerEntity {
    KAVRA_CLASS(TOilLine, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TOilLine>& b);
    // The plain forms carry no breakpoint and no source line.
    virtual TOilBreakPoint* BreakPoint() const { return nullptr; }
    virtual void SetBreakPoint(TOilBreakPoint*) { }
    virtual int SourceLineNum() const { return -1; }
    virtual void SetSourceLineNum(int) { }
    virtual void DoIt() { }

protected:
    // Sets an owned sub-node, freeing the previous one.
    template <class T> void SetChild(T*& field, T* node)
    {
        if (field == node) return;
        T* old = field;
        field = node;
        if (old) FreeElement(old);
        if (node) AddElement(node);
    }
};

// The declaration of one variable of a block.
class TVarInfo : public TElement {
    KAVRA_CLASS(TVarInfo, TElement)
public:
    static void DescribeClass(TClassBuilder<TVarInfo>& b);
    TType VarType = _Other;
    // For a _Pointer variable the class it may point to (at most 30
    // characters).
    QString TypeName() const { return m_typeName; }
    void SetTypeName(const QString& name) { m_typeName = name.left(30); }

private:
    QString m_typeName;
};

// A statement list with its own variables; also a nested BEGIN ... END.
class TOilBlock : public TOilLine {
    KAVRA_CLASS(TOilBlock, TOilLine)
public:
    static void DescribeClass(TClassBuilder<TOilBlock>& b);
    ~TOilBlock() override;

    // The stack position of variable 0 in the activation now running.
    int StackIndex = 0;

    virtual void SetStackItem(int position, TTypeElement* value);
    virtual TTypeElement* GetStackItem(int position);
    // The value stack, "STACK" + the block's name, made on first use; the
    // compiler hands a routine the stack of the block that declares it.
    virtual void SetStack(TOwnerEntity* stack);
    virtual TOwnerEntity* Stack();
    virtual void SetPrgLinelist(TNameEntity* list);
    virtual TNameEntity* PrgLinelist();
    virtual TOilLine* GetPrgLine(int index);
    // Below the count: replaces (the old line is freed); else appends.
    virtual void SetPrgline(int index, TOilLine* line);
    virtual void EnterBlock();
    virtual void LeaveBlock();
    virtual void SetVarInfoList(TNameEntity* list);
    virtual TNameEntity* VarInfoList();
    virtual TType GetVarType(int index);
    virtual void SetVarType(int index, TType type);
    virtual QString GetVarTypeName(int index);
    virtual void SetVarTypeName(int index, const QString& name);
    // The name stack: only the debug forms keep one.
    virtual void SetNameStack(TStringListElement*) { }
    virtual TStringListElement* NameStack() { return nullptr; }
    virtual QString GetVarName(int) { return QString(); }
    virtual QString GetVarDBInfoName(int) { return QString(); }
    virtual void SetVarDBInfoName(int, const QString&) { }
    virtual void AddPrgLine(TOilLine* line);
    virtual void NewDBVarName(const QString&) { }
    virtual void ClearLastDBVarName() { }

    // A new declaration of this block's kind (the debug forms keep names).
    virtual TVarInfo* NewVarInfo();
    // Declares a variable; its index.
    int AddVariable(TType type, const QString& typeName = QString(), const QString& name = QString());
    int VarCount();
    int LineCount();

    void DoIt() override;

protected:
    // Runs the statements in order (empty entries skipped).
    void RunLines();
    // Takes every stack item above count away (a frame abandoned by an
    // error); the debug forms drop the names with them.
    virtual void TruncateStack(int count);

    friend class TOilFrame;

private:
    TOwnerEntity* m_stack = nullptr;
    TNameEntity* m_lines = nullptr;
    TNameEntity* m_varInfos = nullptr;
};

// TRY: a run-time error inside ends the block quietly.
class TProtectBlock : public TOilBlock {
    KAVRA_CLASS(TProtectBlock, TOilBlock)
public:
    void DoIt() override;
};

// REPEAT ... UNTIL: no frame of its own.
class TRepeatline : public TOilBlock {
    KAVRA_CLASS(TRepeatline, TOilBlock)
public:
    TOilOperator* Expression() const { return m_expr; }
    void SetExpression(TOilOperator* op) { SetChild(m_expr, op); }
    void DoIt() override;

private:
    TOilOperator* m_expr = nullptr;
};

// A procedure.
class TOilProc : public TOilBlock {
    KAVRA_CLASS(TOilProc, TOilBlock)
public:
    static void DescribeClass(TClassBuilder<TOilProc>& b);
    // How many parameters are passed by reference (variables 0 to Calls-1).
    int Calls = 0;
    // The arguments of the call in progress, set by the caller (not owned).
    TEntity* Parameters() const { return m_parameters; }
    void SetParameters(TEntity* p) { m_parameters = p; }
    // "Podprocedury": the routines declared inside, made on first use.
    TEntity* SubProcs();
    // Moves the arguments evaluated for this call into the new frame.
    virtual void PassParameters();
    // A copy of the result of the last call (functions); none for a
    // procedure.
    virtual TTypeElement* FuncResult() const { return nullptr; }
    // Hands the result over to the caller, who owns it from now on.
    virtual TTypeElement* TakeFuncResult() { return nullptr; }

    void DoIt() override;

protected:
    // After the statements, before the frame goes (functions keep their
    // result).
    virtual void KeepResult() { }

    // The arguments of the call in progress, evaluated in the caller's
    // frame before this call's frame is pushed: the variable index and the
    // value (a by-reference argument: a pointer to the caller's stack item).
    std::vector<std::pair<int, TTypeElement*>> m_arguments;

private:
    void EvaluateArguments(TEntity* params, std::vector<std::pair<int, TTypeElement*>>& out);
    TEntity* m_parameters = nullptr;
    TEntity* m_subProcs = nullptr;
};

// A function: its variable Calls is the result.
class TOilFunc : public TOilProc {
    KAVRA_CLASS(TOilFunc, TOilProc)
public:
    ~TOilFunc() override;
    TTypeElement* FuncResult() const override { return m_result; }
    TTypeElement* TakeFuncResult() override;

protected:
    void KeepResult() override;

private:
    TTypeElement* m_result = nullptr;
};

using TOilCallBackProcedure = std::function<void()>;

// The program. Its variables 0, 1 and 2 are WORLD, MAINTOOL and
// ACTIVEELEMENT.
class TOilProgram : public TOilProc {
    KAVRA_CLASS(TOilProgram, TOilProc)
public:
    static void DescribeClass(TClassBuilder<TOilProgram>& b);
    ~TOilProgram() override;

    TOilCallBackProcedure OnEnd;

    // Shows a run-time error that ended the run (a message box).
    virtual void ReportRunError(const TLangError& error);
    // Runs the program on the calling thread. A run-time error is reported
    // and ends the run; any other error reaches the caller. The variables
    // stay on the stack until ResetProgram.
    virtual void RunProgram();
    virtual void ResetProgram();
    // With a program thread: Pause suspends it at its next statement (at
    // once when it asks itself, as a breakpoint does) until Continue, Step
    // or Terminate; without one they do nothing but Terminate, which stops
    // the run at its next statement.
    virtual void Pause();
    virtual void Continue();
    virtual void Terminate();
    bool Running() const;
    void DoIt() override { RunProgram(); }
    void LeaveBlock() override;

    // The predeclared variables WORLD, MAINTOOL and ACTIVEELEMENT.
    void AddPredeclaredVariables();

    // Runs the program on a thread of its own (a large stack); Running
    // until it ends. False when a thread is attached already.
    bool StartThread();
    // Waits for the program thread to end; false when it has not ended in
    // time (or none is attached).
    bool WaitForThread(int milliseconds);
    // Continues a paused run and pauses again at the next statement of a
    // debug form.
    void Step();
    bool StepPending() const;
    void ClearStep();
    // Whether the program thread waits in Pause; WaitUntilPaused waits for
    // that (false when it did not happen in time or the run ended).
    bool IsPaused();
    bool WaitUntilPaused(int milliseconds);
    // A run that lasts longer is stopped with a language error (0: none).
    void SetTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }
    // The text of an error that escaped the program thread's run.
    QString ThreadError() const;

    // Called by the statements as they run: stops, pauses and the time
    // limit take effect here.
    void Poll()
    {
        if (m_flags.load(std::memory_order_relaxed)) Service();
    }
    // The program running on this thread, if any.
    static TOilProgram* Current();

protected:
    // What the debug form sends; the plain program sends nothing.
    virtual void NotifyContinue() { }

private:
    friend class TOilThread;
    void Service();
    void WaitWhilePaused();
    void ReleaseThread();

    enum : int { kStop = 1, kPause = 2, kStep = 4, kTimed = 8 };
    std::atomic<int> m_flags {0};
    int m_timeLimitMs = 0;
    qint64 m_deadline = 0;
    unsigned m_polls = 0;
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_paused = false;
    bool m_threadDone = false;  // the program thread's run has returned
    TOilThread* FThreadForRun = nullptr;
    QString m_threadError;
};

// The program thread.
class TOilThread : public QThread {
public:
    explicit TOilThread(TOilProgram* program);
    QString Error;

protected:
    void run() override;

private:
    TOilProgram* m_program;
};

// Assignment: the value goes into the variable, which takes it over.
class TAssignLine : public TOilLine {
    KAVRA_CLASS(TAssignLine, TOilLine)
public:
    TVariable* LeftVar() const { return m_left; }
    void SetLeftVar(TVariable* v) { SetChild(m_left, v); }
    TOilOperator* Expression() const { return m_expr; }
    void SetExpression(TOilOperator* op) { SetChild(m_expr, op); }
    void DoIt() override;

private:
    TVariable* m_left = nullptr;
    TOilOperator* m_expr = nullptr;
};

// A call used as a statement; its value is dropped.
class TExprLine : public TOilLine {
    KAVRA_CLASS(TExprLine, TOilLine)
public:
    TOilOperator* Operator() const { return m_op; }
    void SetOperator(TOilOperator* op) { SetChild(m_op, op); }
    void DoIt() override;

private:
    TOilOperator* m_op = nullptr;
};

class TIfLine : public TOilLine {
    KAVRA_CLASS(TIfLine, TOilLine)
public:
    TOilOperator* Expression() const { return m_expr; }
    void SetExpression(TOilOperator* op) { SetChild(m_expr, op); }
    TOilLine* ThenBlock() const { return m_then; }
    void SetThenBlock(TOilLine* line) { SetChild(m_then, line); }
    TOilLine* ElseBlock() const { return m_else; }
    void SetElseBlock(TOilLine* line) { SetChild(m_else, line); }
    void DoIt() override;

private:
    TOilOperator* m_expr = nullptr;
    TOilLine* m_then = nullptr;
    TOilLine* m_else = nullptr;
};

class TForLine : public TOilLine {
    KAVRA_CLASS(TForLine, TOilLine)
public:
    static void DescribeClass(TClassBuilder<TForLine>& b);
    TNormalVariable* Variable() const { return m_var; }
    void SetVariable(TNormalVariable* v) { SetChild(m_var, v); }
    TOilOperator* StartValue() const { return m_start; }
    void SetStartValue(TOilOperator* op) { SetChild(m_start, op); }
    TOilOperator* EndValue() const { return m_end; }
    void SetEndValue(TOilOperator* op) { SetChild(m_end, op); }
    // TO (true) or DOWNTO.
    bool Increase = true;
    TOilLine* Block() const { return m_block; }
    void SetBlock(TOilLine* line) { SetChild(m_block, line); }
    void DoIt() override;

private:
    TNormalVariable* m_var = nullptr;
    TOilOperator* m_start = nullptr;
    TOilOperator* m_end = nullptr;
    TOilLine* m_block = nullptr;
};

class TWhileLine : public TOilLine {
    KAVRA_CLASS(TWhileLine, TOilLine)
public:
    TOilOperator* Expression() const { return m_expr; }
    void SetExpression(TOilOperator* op) { SetChild(m_expr, op); }
    TOilLine* Block() const { return m_block; }
    void SetBlock(TOilLine* line) { SetChild(m_block, line); }
    void DoIt() override;

private:
    TOilOperator* m_expr = nullptr;
    TOilLine* m_block = nullptr;
};

class TCaseLine : public TOilLine {
    KAVRA_CLASS(TCaseLine, TOilLine)
public:
    TOilOperator* Expression() const { return m_expr; }
    void SetExpression(TOilOperator* op) { SetChild(m_expr, op); }
    // The labels (constant values) and the statements, entry i of the one
    // for entry i of the other; both made on first use.
    TEntity* CaseList();
    TEntity* BlockList();
    TTypeElement* GetCaseItem(int index);
    void SetCaseItem(int index, TTypeElement* label);
    TOilLine* GetBlockItem(int index);
    void SetBlockItem(int index, TOilLine* line);
    TOilLine* ElseBlock() const { return m_else; }
    void SetElseBlock(TOilLine* line) { SetChild(m_else, line); }
    void DoIt() override;

private:
    TOilOperator* m_expr = nullptr;
    TEntity* m_cases = nullptr;
    TEntity* m_blocks = nullptr;
    TOilLine* m_else = nullptr;
};

// Whether a value of valueType may be stored into a variable of varType.
bool IsAssignable(TType varType, TType valueType);
