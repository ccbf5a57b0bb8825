/*
 * Provides the shared state, name lookup, error raising and nesting count that the rule compilers
 * rely on while they build the run-time tree. Compilers holding the same state pointer see each
 * other's scopes, headers and reading position, so a scope pushed by one is searched by the next.
 * Errors leave as a thrown TCompilerError, and guard objects then undo scopes, depth and unowned
 * nodes as the stack unwinds.
 */
#include "script/block/compiler.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "script/block/access.h"
#include "script/block/compiler_expr.h"
#include "script/block/errors.h"
#include "script/block/operators.h"
#include "script/block/runtree.h"

KAVRA_IMPLEMENT(TCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TWithExprCompiler, "BlockCompiler")

// ---------------------------------------------------------------- state

TCompileState::TCompileState() : m_lexer(new TPreCompiler()) { }

TCompileState::~TCompileState()
{
    m_lexer->EndProgress();
    delete m_lexer;
}

// ---------------------------------------------------------------- helpers

bool CanYield(TOilOperator* node, std::initializer_list<TType> types)
{
    if (!node) return false;
    const TOilTypeFlags flags = node->PossibleTypes();
    for (TType t : types)
        if (flags[size_t(t)]) return true;
    return false;
}

bool CanYieldAny(TOilOperator* node) { return node && node->TypeCheck(); }

void FreeNode(TElement* node)
{
    if (!node) return;
    delete node;
}

// On false, typ and typeName stay untouched, and unknownClass tells the two failures apart: true
// for an ordinary word with no registered class, false for a token that cannot be a type at all.
bool TypeOfWord(KeyType kind, const QString& word, TType& typ, QString& typeName, bool& unknownClass)
{
    unknownClass = false;
    switch (kind) {
    case kw_INTEGER:
        typ = _Integer;
        break;
    case kw_FLOAT:
        typ = _Float;
        break;
    case kw_CHAR:
        typ = _Char;
        break;
    case kw_BOOLEAN:
        typ = _Boolean;
        break;
    case kw_STRING:
        typ = _String;
        break;
    case kw_slovo: {
        const QString name = EnsureTPrefix(word.toUpper());
        if (!GetKavraClass(name)) {
            unknownClass = true;
            return false;
        }
        typ = _Pointer;
        typeName = name;
        return true;
    }
    default:
        return false;
    }
    // Only the simple types get here, so the word integer gives _Integer with the name INTEGER.
    typeName = word.toUpper();
    return true;
}

// ---------------------------------------------------------------- TCompiler

TCompiler::TCompiler() = default;
TCompiler::~TCompiler() = default;

const std::shared_ptr<TCompileState>& TCompiler::State()
{
    if (!m_state) m_state = std::make_shared<TCompileState>();
    return m_state;
}

// Sub-compilers take the state once, when Sub creates them, so a new state must be set before the
// first of them is made; existing ones keep the old one.
void TCompiler::SetState(std::shared_ptr<TCompileState> state) { m_state = std::move(state); }

TBlockInfo* TCompiler::TopBlockInfo()
{
    auto& blocks = State()->Blocks;
    return blocks.empty() ? nullptr : blocks.back().get();
}

void TCompiler::PushBlockInfo(std::unique_ptr<TBlockInfo> r) { State()->Blocks.push_back(std::move(r)); }

TBlockInfo* TCompiler::BlockInfoAt(int i)
{
    auto& blocks = State()->Blocks;
    return i >= 0 && i < int(blocks.size()) ? blocks[size_t(i)].get() : nullptr;
}

void TCompiler::PopBlockInfo()
{
    auto& blocks = State()->Blocks;
    if (!blocks.empty()) blocks.pop_back();
}

TProcHeaderInfo* TCompiler::FindRoutine(const QString& name)
{
    return State()->HeaderByName.value(name.toUpper(), nullptr);
}

bool TCompiler::IsRoutineName(const QString& name) { return FindRoutine(name) != nullptr; }

bool TCompiler::IsProcedureName(const QString& name)
{
    TProcHeaderInfo* h = FindRoutine(name);
    return h && !dynamic_cast<TFuncHeaderInfo*>(h);
}

TVariable* TCompiler::FindVariable(const QString& name)
{
    const QString upper = name.toUpper();
    auto& blocks = State()->Blocks;
    for (auto r = blocks.rbegin(); r != blocks.rend(); ++r) {
        TBlockInfo* info = r->get();
        // Searching backwards lets the latest of two equal names in a scope win.
        for (int i = int(info->VarName.size()) - 1; i >= 0; --i) {
            if (info->VarName.at(i) != upper) continue;
            auto* proc = dynamic_cast<TProcInfo*>(info);
            // By-reference parameters occupy the lowest indexes: with FCalls at 2, variables 0 and
            // 1 become TCalledVariable nodes and variable 2 a TNormalVariable. Each hit allocates
            // a fresh node that the caller must own or free.
            TNormalVariable* v = proc && i < proc->FCalls ? new TCalledVariable() : new TNormalVariable();
            v->VarIndex = i;
            v->SetBlock(info->Block);
            return v;
        }
    }
    return nullptr;
}

void TCompiler::DoIt()
{
    // Cleared before compiling, so that an error thrown by Compile cannot leave the previous
    // result in Output.
    SetOutput(nullptr);
    TElement* node = Compile();
    SetOutput(node);
}

void TCompiler::ErrorAt(int number, int line, int pos, const QString& detail)
{
    throw TCompilerError(number, line, pos, detail);
}

void TCompiler::ErrorAtToken(int number, const QString& detail)
{
    ErrorAt(number, PreCompiler()->RealLine(), PreCompiler()->RealPos(), detail);
}

void TCompiler::ErrorAtPos(int number, const QString& detail)
{
    ErrorAt(number, PreCompiler()->GetLine(), PreCompiler()->GetPos(), detail);
}

// ---------------------------------------------------------------- nesting

TNestingGuard::TNestingGuard(TCompiler* compiler) : m_state(compiler->State().get())
{
    // Tested before the increment: depth 255 still enters and becomes 256, the next level throws.
    // A throwing constructor never runs its destructor, so the count stays balanced.
    if (m_state->Depth >= TCompiler::MaxNesting)
        compiler->ErrorAtToken(CompErr::NotAllowedHere, QStringLiteral("hlubší vnoření"));
    ++m_state->Depth;
}

TNestingGuard::~TNestingGuard() { --m_state->Depth; }

// ---------------------------------------------------------------- TWithExprCompiler

TExpressionCompiler* TWithExprCompiler::ExpressionCompiler() { return Sub(m_expression, false); }

TOilOperator* TWithExprCompiler::CompileExpression() { return ExpressionCompiler()->CompileNode(); }
