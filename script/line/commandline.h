#pragma once
// TCommandLine: the interpreter of the engine's line scripts (.oil files).
// It runs a script file, a list of lines or one line over the element model:
// object paths from the active element, the world or a variable down to a
// property, commands and tool calls in parentheses, quoted constants,
// variable declarations, expressions in braces, block words (IF, FOR, WHILE,
// REPEAT, FUNCTION ...) and script functions.
//
// A caller creates an interpreter, gives it FileName, Lines or Line (and
// possibly an active element, shared Vars and Functions), runs DoIt and reads
// ResultLine / ResultLines. With ByDDE set, errors come back as result lines
// "ERROR n: text" instead of message boxes. One instance may be run again and
// again: variables and functions stay in its lists between runs.
#include "core/tools/tool.h"
#include "core/values/values.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

class TCommandLine;
class TCondition;
class TOperator;
namespace dx::cmdline {
template <class T> struct TreeLoan;
}

// A script variable holding a reference to an element; it records the class
// it was declared with (recorded, not enforced).
class TElementVar : public TPointerElement {
    KAVRA_CLASS(TElementVar, TPointerElement)
public:
    static void DescribeClass(TClassBuilder<TElementVar>& b);
    TElementClass ElementClass() const { return FElementClass; }
    void SetElementClass(TElementClass cls) { FElementClass = cls; }
    TTypeElement* SelfCopy() const override;

private:
    TElementClass FElementClass = nullptr;
};

enum TFlowInfoType : int { fi_NULL, fi_IF, fi_FOR, fi_While, fi_Repeat, fi_Function };
enum TFlowInfoStatus : int {
    fi_IF_RUN,
    fi_IF_SKIP,
    fi_ELSE_RUN,
    fi_ELSE_SKIP,
    fi_FOR_Break,
    fi_FOR_Continue,
    fi_FOR_RUN,
    fi_Shadow
};
template <> struct TEnumTraits<TFlowInfoType> {
    static const TEnumInfo& info();
};
template <> struct TEnumTraits<TFlowInfoStatus> {
    static const TEnumInfo& info();
};

// One open block of a script (IF, FOR, WHILE, REPEAT or a function being
// recorded). The elements it refers to are kept by reference number, so a
// script that frees them meanwhile leaves the block pointing at nothing.
class TFlowInfo : public TOwnerElement {
    KAVRA_CLASS(TFlowInfo, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TFlowInfo>& b);

    TFlowInfoType FlowType = fi_NULL;
    TFlowInfoStatus Status = fi_IF_RUN;
    int ActualIndex = 0;
    int FirstLine = 0;
    // Index of the line that opened the block (for the error when a script
    // ends with the block still open).
    int OpenedAt = 0;
    QString Condition;
    bool _In = false;

    TEntity* Entity() const;
    void SetEntity(TEntity* e) { m_entity = ElementHandle(e); }
    TTypeElement* Variable() const;
    void SetVariable(TTypeElement* v) { m_variable = ElementHandle(v); }
    TElement* _Element() const { return ElementFromHandle(m_element); }
    void Set_Element(TElement* e) { m_element = ElementHandle(e); }
    TCommandLine* aFunction() const;
    void SetaFunction(TCommandLine* f);

    // Whether the lines below this block are passed over.
    bool NewFlowIsShadow() const;

private:
    quint32 m_entity = 0;
    quint32 m_variable = 0;
    quint32 m_element = 0;
    quint32 m_function = 0;
};

// The compiled form of one side of a line. The element and the variable are
// kept by reference number: a command further along the line may free them.
struct TPropertyInfo {
    TElement* Element() const { return ElementFromHandle(m_element); }
    void SetElement(TElement* e) { m_element = e ? ElementHandle(e) : 0; }
    TTypeElement* Variable() const;
    void SetVariable(TTypeElement* v) { m_variable = v ? ElementHandle(v) : 0; }

    bool List = false;
    bool IsConstant = false;
    bool IsVariable = false;
    QString PropertyName;

private:
    quint32 m_element = 0;
    quint32 m_variable = 0;
};

class TCommandLine : public TTool {
    KAVRA_CLASS(TCommandLine, TTool)
public:
    TCommandLine();
    ~TCommandLine() override;
    static void DescribeClass(TClassBuilder<TCommandLine>& b);
    // Conditions and expressions compiled so far by every interpreter of
    // the process: lines run again reuse what was compiled for them.
    static quint64 CompiledCount();

    // ---- the tool ----
    void DoIt() override;
    void SetInput(TElement* e) override;
    QString NumberToPropertyName(int number) override;
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    virtual void on_tm_CMDLNextLine(TKavraMessage*& message, bool& handled);

    // ---- published ----
    QString GetLine() const { return FLine; }
    void SetLine(const QString& line) { FLine = line; }
    void SetNextLine(const QString& line) { FLines.append(line); }
    QString GetActualDirectory() const { return FActualDirectory; }
    void SetActualDirectory(const QString& dir);
    QString GetFileName() const { return FFileName; }
    void SetFileName(const QString& name);
    TOwnerEntity* Vars();
    void SetVars(TOwnerEntity* list);
    TOwnerEntity* LocalVars();
    bool LocVar() const { return FLocVar; }
    void SetLocVar(bool v);
    TOwnerEntity* Functions();
    void SetFunctions(TOwnerEntity* list);
    TOwnerEntity* FlowInfos();
    TTypeElement* ActualVar() const;
    void SetActualVar(TTypeElement* v) { m_actualVar = ElementHandle(v); }
    TCommandLine* ActualFunction() const;
    void SetActualFunction(TCommandLine* f) { m_actualFunction = ElementHandle(f); }
    TFlowInfo* LastFlowInfo();
    bool ByDDE() const { return FByDDE; }
    void SetByDDE(bool v) { FByDDE = v; }
    bool SmartMode() const { return FSmartMode; }
    void SetSmartMode(bool v) { FSmartMode = v; }
    int Iteration() const { return FIteration; }
    void SetIteration(int v) { FIteration = v; }
    TOwnerEntity* IterationCopies();
    TCommandLine* LastIterationCopy();

    // ---- limits of a run ----
    // At most this many lines run (counted over the run and every script
    // function, CALL and INCLUDE it runs) and at most this many milliseconds
    // pass; when either is used up the whole run ends with an error. 0 (the
    // default) is no limit. The limits of the interpreter whose DoIt starts
    // the run apply; nested runs share them.
    qint64 MaxLines() const { return FMaxLines; }
    void SetMaxLines(qint64 n) { FMaxLines = n; }
    qint64 MaxMilliseconds() const { return FMaxMilliseconds; }
    void SetMaxMilliseconds(qint64 ms) { FMaxMilliseconds = ms; }

    // ---- public ----
    bool DeleteResult() const { return FDeleteResult; }
    void SetDeleteResult(bool v) { FDeleteResult = v; }
    const QStringList& Lines() const { return FLines; }
    void SetLines(const QStringList& lines);
    TElement* ActiveElement() const { return ElementFromHandle(m_activeElement); }
    void SetActiveElement(TElement* e) { m_activeElement = e ? ElementHandle(e) : 0; }
    QString ResultLine() const { return FResult.isEmpty() ? QString() : FResult.first(); }
    void SetResultLine(const QString& line);  // appends
    const QStringList& ResultLines() const { return FResult; }
    void SetResultLines(const QStringList& lines);
    bool ResultLinesNoDuplicates() const { return FResultLinesNoDuplicates; }
    void SetResultLinesNoDuplicates(bool v);
    int LineNumber() const { return FLineNumber; }
    void SetLineNumber(int v) { FLineNumber = v; }
    bool Comment() const { return FComment; }
    void SetComment(bool v) { FComment = v; }
    const QStringList& ParamList() const { return FParamList; }

    // ---- variables and errors ----
    void Reset();
    bool IsVar(const QString& name);
    void DeclareVar(const QString& name, TType type, TElementClass cls);
    static TType GetVarType(const QString& word, TElementClass& cls);
    QString GetErrorPosition() const;
    void ReportError(const QString& text, int code);
    TElement* OnlyCreateElement(const QString& className, const QString& name);

    // ---- flow control and script functions ----
    bool CheckFlow(int& index);
    bool Process_IF(const QString& condition);
    bool IsFunction(const QString& name);
    void IncIteration();
    void DecIteration();
    TCommandLine* NewIterationCopy();

    // ---- line execution ----
    void ExecuteLine();
    void CompileLine(const QString& side, TPropertyInfo& info);
    QString SideValueText(const TPropertyInfo& info);
    void FillResultLines(const TPropertyInfo& info);

    bool ActiveElementSetting = false;
    TPropertyInfo LeftSide;
    TPropertyInfo RightSide;

private:
    template <class T> friend struct dx::cmdline::TreeLoan;

    void runLines();
    void reportOpenBlocks();
    void loadScriptFile(const QString& path);
    QString lineErrorText(const QString& message) const;
    void stopFlow(const QString& text);
    void recordLine();
    TFlowInfo* pushFlow(TFlowInfoType type);
    // The innermost block before something runs that may change the block
    // stack (a condition, the path of FOR), and that block again after it
    // when the stack is still as it was, else null. Blocks are not given
    // reference numbers for this: the stack may be tens of thousands deep.
    struct FlowMark {
        quint32 list;
        int depth;
        TElement* top;
        quint64 pushes;
    };
    FlowMark markTop();
    TFlowInfo* stillTop(const FlowMark& mark);
    void closeTop();
    struct LineCache;
    // lc: the FOR line's cache (its variable, direction and path are split
    // once and the path compiled with a plan), or null.
    void checkFor(const QString& line, int pos, TFlowInfo* fi, int nextIndex, LineCache* lc = nullptr);
    void defineFunction(const QString& line, int pos);
    // The flow words (IF, FOR, END, ...) sit in a table from the word to
    // its handler (Flow, its entries FlowWord), as the commands do; a
    // handler gets the line's flow call (FlowCall). All three live in
    // commandline_flow.cpp.
    struct Flow;
    struct FlowWord;
    struct FlowCall;
    // A side that is a path (steps, commands, calls) is split into steps
    // once (PathPlan); the commands sit in a table from their word to their
    // handler (Commands), and the arguments of script functions and tools
    // are bound by one binder (CommandCall). All three live in
    // commandline_exec.cpp.
    struct PathStep;
    struct PathPlan;
    struct CommandCall;
    struct Commands;
    void runCall(const PathStep& step, TPropertyInfo& info, bool& finished);
    void pathStep(const PathStep& step, bool firstStep, TPropertyInfo& info);
    void declaration(const QString& token, const QString& type, TPropertyInfo& info);
    void assign(const QString& line);
    void freeReceiver(TElement* element);
    void noteChildErrors(const TCommandLine* child);
    void addResult(const QString& line);
    void addResult(QString&& line);
    TTypeElement* findVar(const QString& name) const;
    TTypeElement* lookupVar(const QString& name) const;

    // What was worked out for a line already seen: its flow word, its split
    // into sides, and the conditions and expressions compiled on it. Kept by
    // line index and checked against the line's text before use.
    // What names in a compiled tree or in the variable cache stand for: the
    // variable lists looked in and how far each had changed. Anything
    // compiled under one scope holds while the interpreter's scope is the
    // same; a variable declared in a list, or other lists taken, make it
    // another (commandline_internal.h).
    struct Scope {
        quint64 generation = 0;  // dx::cmdline::g_generation
        quint32 locals = 0;      // the local list and its version
        quint64 localsVersion = 0;
        quint32 vars = 0;  // the variable list and its version
        quint64 varsVersion = 0;
        bool locVar = false;
        bool operator==(const Scope&) const = default;
    };
    // The interpreter's scope now.
    inline const Scope& scope() const;
    struct TreeSlot {
        QString text;
        TElement* tree = nullptr;
        Scope scope;
        bool condition = false;
    };
    // What a side of a line is, worked out from its text alone: an
    // expression in braces (its text), a single word (the word and which of
    // the reserved words it is), a quoted constant (its text), or anything
    // else (its steps).
    struct SidePlan {
        enum Kind : quint8 { spUnknown, spBraces, spWord, spGeneral, spQuote };
        enum Word : quint8 { swOther, swVar, swWorld, swActiveElement };
        Kind kind = spUnknown;
        Word word = swOther;
        QString text;  // the expression, the word or the constant
        // The variable the word named when last looked up, valid while the
        // variable cache it came from is (see m_varStamp).
        quint64 varStamp = 0;
        quint32 varHandle = 0;
        // spGeneral: the side's steps. Shared, so that a run going through
        // them keeps them while what it runs replaces the plan.
        std::shared_ptr<const PathPlan> path;
    };
    struct LineCache {
        QString raw;
        bool flowReady = false;
        qsizetype slashes = -1;
        QString cut;
        bool blank = false;              // no word, or a ";" line: neither flow nor run
        const FlowWord* flow = nullptr;  // the line's flow word, null for none
        int pos = 0;
        qsizetype then = -1;
        bool star = false;         // the first non-blank of the cut line is "*"
        qsizetype openQuote = -1;  // a quote the cut line leaves open
        bool execReady = false;
        QString execText;
        qsizetype eq = -1;
        QString left;
        QString right;
        bool leftIsActiveElement = false;
        SidePlan leftPlan;
        SidePlan rightPlan;
        std::vector<TreeSlot> trees;
        int lastSlot[2] = {-1, -1};  // the slot last lent: expressions, conditions
        // FOR variable IN|OUT path: the words after FOR, split once.
        bool forReady = false;
        QString forVar;
        bool forIn = false;
        QString forPath;
        SidePlan forPlan;
        // The loop variable found last time (as SidePlan's varStamp).
        quint64 forVarStamp = 0;
        quint32 forVarHandle = 0;
    };
    static SidePlan::Word classifyWord(const QString& token);
    // The steps of a path side, made once per text and script: lines of the
    // same side text (every "B.X" of a long script) share them. Scanning a
    // side depends on its text alone, so a plan never goes stale; what its
    // steps remember of variables is checked on every use.
    std::shared_ptr<const PathPlan> pathPlan(const QString& side);
    // active: the active element when the caller knows it is the same as
    // ActiveElement() would answer now (nothing ran since it asked).
    void compileSide(
        const QString& side, TPropertyInfo& info, SidePlan* plan, TElement* const* active = nullptr);
    // The variable the word named, if any.
    TTypeElement* applyWord(const QString& token, SidePlan::Word word, TPropertyInfo& info, SidePlan* plan);
    // Runs the steps of a path side; plan: the side's plan when the path
    // came from one (a first step that is a word remembers its variable).
    void runPath(const PathPlan& path, TPropertyInfo& info, SidePlan* plan);
    void assignToVariable(const QString& line, TTypeElement* v);
    void evaluateExpression(const QString& expr, TPropertyInfo& info, TElement* const* active = nullptr);
    TElement* compileTree(const QString& text, bool condition);
    void executeSides(const QString& line, LineCache& c);
    void prepareLine(int index, const QString& raw);
    LineCache* lineCache(int index)
    {
        return index >= 0 && size_t(index) < m_lineCache.size() ? m_lineCache[size_t(index)].get() : nullptr;
    }
    // A compiled tree for the text, taken out of the cache while it is used
    // (so that a clean-up meanwhile cannot free it), and given back after.
    // The slot lent last is looked at first (commandline_internal.h).
    inline TElement* takeTree(int line, const QString& text, bool condition);
    inline void giveBackTree(
        int line, const QString& text, bool condition, TElement* tree, const Scope& scope);
    TElement* takeTreeSlow(LineCache* lc, const QString& text, bool condition);
    // A tree that evaluates in place (TOperator::EvaluatesInPlace) in the
    // slot lent last: nothing its evaluation runs can clean the cache up,
    // so it is evaluated where it sits instead of being lent out. Null
    // otherwise.
    inline TElement* treeInPlace(int line, const QString& text, bool condition, TreeSlot*& slot);
    void giveBackTreeSlow(
        LineCache* lc, const QString& text, bool condition, TElement* tree, const Scope& scope);
    void clearCompiled();
    static void clearAllCompiled();
    // The variables of every interpreter: its lists and, in order, each
    // list's variables and their names. What was compiled and looked up
    // before anything else ran holds while this stays the same.
    struct VarsPrint {
        std::vector<quint64> ids;
        QStringList names;
        bool operator==(const VarsPrint&) const = default;
    };
    template <class OnId, class OnName> static bool walkVars(OnId&& id, OnName&& name);
    // The print now, into p (whose buffers are used again).
    static void takeVarsPrint(VarsPrint& p);
    // Drops everything compiled when the variables are no longer as the
    // print says (something that ran meanwhile made, freed or renamed
    // variables, or replaced their lists).
    static void clearCompiledUnless(const VarsPrint& before);
    // clearCompiledUnless at the end of its scope, with the print taken at
    // its start (commandline_exec.cpp).
    struct CompiledCheck;

    QString FLine;
    QStringList FLines;
    QString FActualDirectory;
    QString FFileName;
    QStringList FResult;
    bool FDeleteResult = true;
    quint32 m_activeElement = 0;
    int FLineNumber = 0;
    quint32 m_vars = 0;
    quint32 m_localVars = 0;
    quint32 m_functions = 0;
    quint32 m_flowInfos = 0;
    quint32 m_iterationCopies = 0;
    quint32 m_actualVar = 0;
    quint32 m_actualFunction = 0;
    bool FByDDE = false;
    QStringList FParamList;
    bool FComment = false;
    bool FSmartMode = false;
    bool FLocVar = false;
    int FIteration = -1;
    bool FResultLinesNoDuplicates = false;
    qint64 FMaxLines = 0;
    quint64 m_flowPushes = 0;  // blocks pushed so far (see FlowMark)
    qint64 FMaxMilliseconds = 0;

    // Errors reported while the current run goes on (by this interpreter or
    // by scripts and functions it called); with ByDDE they are kept among the
    // result lines at the end of the run, so a later line cannot hide them.
    QStringList m_runErrors;

    // The last expression in braces that gave an integer: its value and the
    // text made of it. An assignment of that very text (the same buffer,
    // held by RightSide meanwhile) to an integer variable sets the number
    // directly, which is what reading the text back would give.
    qint32 m_intResult = 0;
    const QChar* m_intResultText = nullptr;
    // The buffer integer results are written into: the text of the last
    // one, taken back from RightSide by Reset and used again when nobody
    // else holds it.
    QString m_numberText;
    QString integerText(qint32 n);

    // Held by pointer: a nested run that caches more lines does not move
    // the entry of a line being executed.
    std::vector<std::unique_ptr<LineCache>> m_lineCache;
    // The lines that ran once (by index): a line is kept when it runs again.
    std::vector<bool> m_seenLines;
    // A line's entry while it runs uncached, kept for the next such line
    // (null while one is in use).
    std::unique_ptr<LineCache> m_spareLine;
    std::unique_ptr<LineCache> takeSpareLine();
    void giveSpareLine(std::unique_ptr<LineCache>& line)
    {
        if (line && !m_spareLine) m_spareLine = std::move(line);
    }
    // Gives the spare entry a line took back when the line's run ends,
    // however it ends.
    struct SpareLineReturn {
        TCommandLine& cl;
        std::unique_ptr<LineCache>& line;
        ~SpareLineReturn() { cl.giveSpareLine(line); }
    };
    // Variables found by name, valid while the scope they were found in is
    // the interpreter's.
    mutable QHash<QString, quint32> m_varCache;
    // pathPlan's plans by side text (the hash of commandline_internal.h).
    struct PathPlans;
    std::unique_ptr<PathPlans> m_pathPlans;
    mutable Scope m_varCacheScope;
    // scope(): the answer last worked out, and the count of scope changes
    // (dx::cmdline::g_scopeChanges) it was worked out at.
    mutable Scope m_scope;
    mutable quint64 m_scopeSeen = 0;
    // Raised whenever m_varCache is emptied: what was looked up in it before
    // may name another variable now.
    mutable quint64 m_varStamp = 1;
};

// Runs the text as one line in a new interpreter and answers its first
// result line read as an integer (0 when it is none): the reference number
// of the object that the line named.
qint64 EvalCommandLineValue(const QString& text);
// The object that the line names when it is a live entity, else nothing.
TEntity* EvalCommandLineEntity(const QString& text);

// Whether freeing the element (includeSelf) or only its children would pull
// the ground from under a running script: the world, the class registry, a
// running interpreter or an entity that holds one. Procedures that free
// elements ask it as FREE and FREEALL do.
bool HoldsRunningScript(TElement* element, bool includeSelf);

// Registers the interpreter's classes with the script class registry (once).
void RegisterCommandLineClasses();
