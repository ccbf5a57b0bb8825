#pragma once
// The debug forms of the run-time tree. They remember the source line of
// their construct, may carry a breakpoint, stamp their line into a language
// error that passes out of them without one, and keep a stack of variable
// names beside the value stack. The debug program tells a receiving tool of
// its start (88), reset (89), a run-time error (90), a stop at a breakpoint
// or a step (91) and its continuation (93) by calling the receiver's
// HandleMessage directly, on the thread that runs the program.
#include "core/tools/tool.h"
#include "script/block/runtree.h"

#include <QList>
#include <QPair>

#include <algorithm>
#include <functional>

class TDBOilProgram;

// Engine message numbers of the debug program.
enum : int {
    tm_OilRun = 88,
    tm_OilReset = 89,
    tm_OilError = 90,
    tm_OilBreak = 91,
    tm_OilContinue = 93,
};

class TLineMessage : public TKavraMessage {
    KAVRA_CLASS(TLineMessage, TKavraMessage)
public:
    static void DescribeClass(TClassBuilder<TLineMessage>& b);
    int LineNum = -1;
};

class TErrorMessage : public TKavraTextMessage {
    KAVRA_CLASS(TErrorMessage, TKavraTextMessage)
public:
    static void DescribeClass(TClassBuilder<TErrorMessage>& b);
    int LineNum = -1;
};

// A breakpoint: it stops the program before the statement it is set on.
class TOilBreakPoint : public TOwnerElement {
    KAVRA_CLASS(TOilBreakPoint, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TOilBreakPoint>& b);
    bool Active = true;
    int LineNum = -1;
    TOilLine* Line = nullptr;
    TOilProgram* OilProgram = nullptr;
    // Tells the program's receiver (91) and pauses the program.
    void Pause();
};

// The debug form's work around a statement: a pending step or an active
// breakpoint stops first; a language error leaving without a line gets it.
void RunDebugLine(TOilLine* line, TOilBreakPoint* breakPoint, const std::function<void()>& run);

// A source line.
template <class Base> class TDBSourceLine : public Base {
public:
    int SourceLineNum() const override { return m_sourceLine; }
    void SetSourceLineNum(int line) override { m_sourceLine = line; }

private:
    int m_sourceLine = -1;
};

// A source line and a breakpoint, and the debug run of the statement.
template <class Base> class TDBLine : public TDBSourceLine<Base> {
public:
    TOilBreakPoint* BreakPoint() const override { return m_breakPoint; }
    // Owned (with the program's list); the previous one is let go.
    void SetBreakPoint(TOilBreakPoint* bp) override
    {
        if (bp == m_breakPoint) return;
        TOilBreakPoint* old = m_breakPoint;
        m_breakPoint = bp;
        if (old) this->FreeElement(old);
        if (bp) this->AddElement(bp);
    }
    void DoIt() override
    {
        RunDebugLine(this, m_breakPoint, [this] { Base::DoIt(); });
    }

private:
    TOilBreakPoint* m_breakPoint = nullptr;
};

// The declaration of a variable with its source name.
class TDBVarInfo : public TVarInfo {
    KAVRA_CLASS(TDBVarInfo, TVarInfo)
public:
    static void DescribeClass(TClassBuilder<TDBVarInfo>& b);
    QString VarName;
};

// The name stack of a block, parallel to the value stack: the name at
// position i names the value stack item at position i.
template <class Base> class TDBNames : public Base {
public:
    TStringListElement* NameStack() override
    {
        if (!m_names) {
            m_names = new TStringListElement();
            m_names->SetName(QStringLiteral("NameSTACK") + this->GetName());
            this->AddElement(m_names);
        }
        return m_names;
    }
    void SetNameStack(TStringListElement* names) override
    {
        if (names == m_names) return;
        TStringListElement* old = m_names;
        m_names = names;
        if (old) this->FreeElement(old);
        if (names) this->AddElement(names);
    }
    QString GetVarName(int position) override
    {
        TStringListElement* n = NameStack();
        return position >= 0 && position < n->Count() ? n->GetString(position) : QString();
    }
    QString GetVarDBInfoName(int index) override
    {
        auto* v = index >= 0 && index < this->VarCount()
            ? dynamic_cast<TDBVarInfo*>(this->VarInfoList()->Get(index))
            : nullptr;
        return v ? v->VarName : QString();
    }
    void SetVarDBInfoName(int index, const QString& name) override
    {
        if (index < 0) return;
        while (this->VarCount() <= index) this->VarInfoList()->AddElement(NewVarInfo());
        if (auto* v = dynamic_cast<TDBVarInfo*>(this->VarInfoList()->Get(index))) v->VarName = name;
    }
    void NewDBVarName(const QString& name) override { NameStack()->AddString(name); }
    void ClearLastDBVarName() override
    {
        TStringListElement* n = NameStack();
        if (n->Count() > 0) n->FreeElementIndex(n->Count() - 1);
    }
    TVarInfo* NewVarInfo() override { return new TDBVarInfo(); }
    void EnterBlock() override
    {
        Base::EnterBlock();
        const int n = this->VarCount();
        for (int i = 0; i < n; ++i) NewDBVarName(GetVarDBInfoName(i));
    }
    void LeaveBlock() override
    {
        Base::LeaveBlock();
        for (int n = this->VarCount(); n > 0; --n) ClearLastDBVarName();
    }

protected:
    void TruncateStack(int count) override
    {
        Base::TruncateStack(count);
        TStringListElement* n = NameStack();
        while (n->Count() > std::max(count, 0)) n->FreeElementIndex(n->Count() - 1);
    }

private:
    TStringListElement* m_names = nullptr;
};

class TDBOilBlock : public TDBLine<TDBNames<TOilBlock>> {
    KAVRA_CLASS(TDBOilBlock, TOilBlock)
};

class TDBProtectBlock : public TDBLine<TDBNames<TProtectBlock>> {
    KAVRA_CLASS(TDBProtectBlock, TProtectBlock)
};

class TDBOilProc : public TDBLine<TDBNames<TOilProc>> {
    KAVRA_CLASS(TDBOilProc, TOilProc)
};

class TDBOilFunc : public TDBLine<TDBNames<TOilFunc>> {
    KAVRA_CLASS(TDBOilFunc, TOilFunc)
};

class TDBRepeatLine : public TDBLine<TRepeatline> {
    KAVRA_CLASS(TDBRepeatLine, TRepeatline)
};

class TDBAssignLine : public TDBLine<TAssignLine> {
    KAVRA_CLASS(TDBAssignLine, TAssignLine)
};

class TDBExprLine : public TDBLine<TExprLine> {
    KAVRA_CLASS(TDBExprLine, TExprLine)
};

class TDBIfLine : public TDBLine<TIfLine> {
    KAVRA_CLASS(TDBIfLine, TIfLine)
};

class TDBForLine : public TDBLine<TForLine> {
    KAVRA_CLASS(TDBForLine, TForLine)
};

class TDBWhileLine : public TDBLine<TWhileLine> {
    KAVRA_CLASS(TDBWhileLine, TWhileLine)
};

class TDBCaseLine : public TDBLine<TCaseLine> {
    KAVRA_CLASS(TDBCaseLine, TCaseLine)
};

// One variable as the debugger shows it.
struct TOilVariableView {
    QString name;
    QString value;
};

// The debug program.
class TDBOilProgram : public TDBSourceLine<TDBNames<TOilProgram>> {
    KAVRA_CLASS(TDBOilProgram, TOilProgram)
public:
    static void DescribeClass(TClassBuilder<TDBOilProgram>& b);

    // The receiver of the debug messages (none after construction).
    TTool* ToNotify() const { return dynamic_cast<TTool*>(ElementFromHandle(m_toNotify)); }
    void SetToNotify(TTool* tool) { m_toNotify = ElementHandle(tool); }

    virtual TEntity* BreakPointList();
    virtual void SetBreakPointList(TEntity* list);
    virtual int BreakPoints();
    virtual TOilBreakPoint* GetBPoint(int index);

    // The first debug statement compiled from the source line, none when
    // there is none.
    TOilLine* FindLine(int sourceLine);
    // A breakpoint on the first statement of the source line (none when
    // the line holds no statement); it belongs to the list and the line.
    TOilBreakPoint* AddBreakPoint(int sourceLine);
    void RemoveBreakPoint(TOilBreakPoint* bp);
    // The variables on the stack now, with their names, innermost last.
    QList<TOilVariableView> Variables();

    void RunProgram() override;
    void ReportRunError(const TLangError& error) override;
    void ResetProgram() override;
    void LeaveBlock() override;

    // Delivers a message of the number to the receiver, if there is one.
    void Notify(TKavraMessage* message, int number, TElement* sender);

protected:
    void NotifyContinue() override;

private:
    quint32 m_toNotify = 0;
    TEntity* m_breakPoints = nullptr;
};

// The text a debugger shows for a value: its text, an element's class and
// name, "nil".
QString OilValueText(TTypeElement* value);

// A receiver of the debug messages that keeps what it was told: the
// message numbers with their lines and texts, for a debugger window or a
// headless run. A callback may act on each message as it arrives (on the
// program's thread).
class TOilDebugListener : public TTool {
    KAVRA_CLASS(TOilDebugListener, TTool)
public:
    struct Entry {
        int number = 0;
        int line = -1;
        QString text;
    };
    QList<Entry> Entries() const;
    void Clear();
    std::function<void(const Entry&)> OnMessage;
    void HandleMessage(TKavraMessage*& message, bool& handled) override;

private:
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};

// A headless debugging session driven by a script of commands, one a line,
// from the controlling thread while the program runs on its own thread:
//   break N     a breakpoint on source line N (before "run")
//   run         starts the program
//   wait        waits until the program stops (or ends)
//   vars        writes the variables, "NAME = value" each
//   step        continues and stops at the next statement
//   continue    continues
//   stop        ends the run
//   end         waits until the run ends
// Every command writes what happened into the transcript: "stop N" when
// the program stopped at source line N, "ended" when it ended, the
// messages' lines ("error N: text"), and "fails: ..." for a command that
// could not be done.
class TOilDebugSession {
public:
    explicit TOilDebugSession(TDBOilProgram* program, int timeoutMs = 10000);
    ~TOilDebugSession();
    TOilDebugSession(const TOilDebugSession&) = delete;
    TOilDebugSession& operator=(const TOilDebugSession&) = delete;

    void Execute(const QString& command);
    void Run(const QStringList& script);
    QStringList Transcript() const { return m_transcript; }
    TOilDebugListener* Listener() const { return m_listener; }

private:
    void Wait();
    TDBOilProgram* m_program;
    TOilDebugListener* m_listener;
    int m_timeoutMs;
    QStringList m_transcript;
};
