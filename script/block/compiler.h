#pragma once
// The base of the block-structured dialect's compilers: a family of
// recursive-descent compilers, one class per grammar rule, that build the
// run-time tree. Every compiler of one program shares one compile state:
// the lexer, the stack of open scopes and the list of routine headers
// visible so far. A compiler creates its sub-compilers on first need and
// reuses them for every later construct at its level; since a construct
// nested inside itself (a parenthesised expression, a statement inside a
// statement) is compiled by a sub-compiler one level further down, the
// compilers form a chain as deep as the program nests. Nesting is bounded
// (MaxNesting) so that a hostile program gets a compiler error, never a
// stack overflow, and so is the size of a program (MaxProgramLines,
// MaxProgramChars).
//
// Scopes: the program, each routine and each BEGIN block open one. A
// name is looked up from the innermost scope outward, and inside a scope
// from the latest variable back; names ignore letter case. A scope holds at
// most MaxScopeVariables variables.
#include "core/tools/technology.h"
#include "core/values/values.h"
#include "script/block/lexer.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

class TOilBlock;
class TOilProc;
class TOilOperator;
class TOilLine;
class TVariable;

enum TBlockType : int { _BeginBlock = 0, _Function = 1, _Procedure = 2, _Program = 3 };
enum TVarStatus : int { primary = 0, called = 1 };

// One open scope: the run-time block whose variables it names.
struct TBlockInfo {
    virtual ~TBlockInfo() = default;
    TBlockType BlockType = _BeginBlock;
    TOilBlock* Block = nullptr;  // not owned
    // Upper-cased names; entry i names variable i of the block.
    QStringList VarName;
};

// The scope of a routine or of the program; its first FCalls variables
// are the by-reference parameters.
struct TProcInfo : TBlockInfo {
    int FCalls = 0;
};

// A formal parameter of a routine header (or a function's RESULT while the
// header is read).
struct TVarCompileInfo {
    QString VarName;  // upper-cased
    TVarStatus Status = primary;
    int VarIndex = 0;
    TType Typ = _Other;
    QString TypeName;  // upper-cased type word; "T"-prefixed class name for an element type
};

// A declared routine: its run-time node and its formal parameters in
// declaration order.
struct TProcHeaderInfo {
    virtual ~TProcHeaderInfo() = default;
    TOilProc* OilProc = nullptr;  // not owned: the routine belongs to its declaring block
    QString ProcName;             // upper-cased
    std::vector<TVarCompileInfo> Params;
};

struct TFuncHeaderInfo : TProcHeaderInfo {
    TType FuncTyp = _Other;
    QString FuncTypeName;
};

// What all compilers of one program share.
class TCompileState {
public:
    TCompileState();
    ~TCompileState();

    TPreCompiler* PreCompiler() const { return m_lexer; }

    // Scopes, outermost first.
    std::vector<std::unique_ptr<TBlockInfo>> Blocks;
    // Routine headers visible so far, in declaration order, and the same by
    // upper-cased name (visible names are unique: a second declaration of a
    // visible name is refused).
    std::vector<std::unique_ptr<TProcHeaderInfo>> Headers;
    QHash<QString, TProcHeaderInfo*> HeaderByName;
    // How deep the compilers are nested right now.
    int Depth = 0;

private:
    TPreCompiler* m_lexer;
};

class TCompiler : public TTechnology {
    KAVRA_CLASS(TCompiler, TTechnology)
public:
    // How deep statements, expressions and routine declarations may nest
    // inside each other, all kinds counted together.
    static constexpr int MaxNesting = 256;
    // The most variables (parameters included) one scope may hold.
    static constexpr int MaxScopeVariables = 50;
    // The largest program the compiler takes.
    static constexpr int MaxProgramLines = 1000000;
    static constexpr qsizetype MaxProgramChars = 32 * 1024 * 1024;

    TCompiler();
    ~TCompiler() override;

    // The shared state; a compiler made alone starts a state of its own.
    const std::shared_ptr<TCompileState>& State();
    void SetState(std::shared_ptr<TCompileState> state);
    TPreCompiler* PreCompiler() { return State()->PreCompiler(); }

    // Scopes.
    TBlockInfo* TopBlockInfo();
    void PushBlockInfo(std::unique_ptr<TBlockInfo> r);
    TBlockInfo* BlockInfoAt(int i);
    void PopBlockInfo();
    int BlockInfoCount() { return int(State()->Blocks.size()); }

    // Tokens.
    KeyType GiveNextWord(QString& res) { return PreCompiler()->GiveNextWord(res); }
    QChar StopLetter() { return PreCompiler()->StopLetter(); }

    // Routines visible by that name (any letter case); procedures only.
    bool IsRoutineName(const QString& name);
    bool IsProcedureName(const QString& name);
    TProcHeaderInfo* FindRoutine(const QString& name);
    // A new variable node for the name, or none when no open scope has it.
    TVariable* FindVariable(const QString& name);

    // Runs the construct and leaves its node in Output; an error frees
    // what was built and leaves Output empty.
    void DoIt() override;
    // The node of the next construct (the caller owns it), or none.
    virtual TElement* Compile() { return nullptr; }

    bool Debuged() const { return m_debuged; }
    virtual void SetDebuged(bool on) { m_debuged = on; }

    // Raises the compiler error at the start of the token read last, or at
    // the reading position right after it.
    [[noreturn]] void ErrorAtToken(int number, const QString& detail = QString());
    [[noreturn]] void ErrorAtPos(int number, const QString& detail = QString());
    [[noreturn]] void ErrorAt(int number, int line, int pos, const QString& detail = QString());

protected:
    // A sub-compiler of class C held in slot, created on first use and
    // given this compiler's state (and Debuged when handOn is set).
    template <class C> C* Sub(C*& slot, bool handOn)
    {
        if (!slot) {
            slot = new C();
            AddTool(slot);
            slot->SetState(State());
            if (handOn) slot->SetDebuged(m_debuged);
        }
        return slot;
    }

private:
    std::shared_ptr<TCompileState> m_state;
    bool m_debuged = false;
};

// One nesting level deeper for as long as it lives; beyond MaxNesting the
// compile fails with a compiler error at the token read last.
class TNestingGuard {
public:
    explicit TNestingGuard(TCompiler* compiler);
    ~TNestingGuard();
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;

private:
    TCompileState* m_state;
};

class TExpressionCompiler;

// The base of every compiler that needs an expression compiler.
class TWithExprCompiler : public TCompiler {
    KAVRA_CLASS(TWithExprCompiler, TCompiler)
public:
    TExpressionCompiler* ExpressionCompiler();
    // The node of an expression read from the current token on.
    TOilOperator* CompileExpression();

private:
    TExpressionCompiler* m_expression = nullptr;
};

// Whether the node can yield one of the types (asked of its type list).
bool CanYield(TOilOperator* node, std::initializer_list<TType> types);
// Whether the node can yield any type at all.
bool CanYieldAny(TOilOperator* node);
// Frees a node of the run-time tree that nobody owns yet.
void FreeNode(TElement* node);

// Pops the scope it pushed when it goes.
class TScope {
public:
    TScope(TCompiler* c, std::unique_ptr<TBlockInfo> info) : m_c(c) { c->PushBlockInfo(std::move(info)); }
    ~TScope() { m_c->PopBlockInfo(); }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

private:
    TCompiler* m_c;
};

// Frees the node unless released.
template <class T> class TOwned {
public:
    explicit TOwned(T* node) : m_node(node) { }
    ~TOwned() { FreeNode(m_node); }
    TOwned(const TOwned&) = delete;
    TOwned& operator=(const TOwned&) = delete;
    T* operator->() const { return m_node; }
    T* get() const { return m_node; }
    T* release()
    {
        T* n = m_node;
        m_node = nullptr;
        return n;
    }

private:
    T* m_node;
};

// The type of a type word: the five simple types, or an element class
// registered under the word with "T" ensured in front (_Pointer, the class
// name upper-cased in typeName). False when the word names no type.
bool TypeOfWord(KeyType kind, const QString& word, TType& typ, QString& typeName, bool& unknownClass);
