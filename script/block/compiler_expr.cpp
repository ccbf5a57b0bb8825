#include "script/block/compiler_expr.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "script/block/access.h"
#include "script/block/errors.h"
#include "script/block/operators.h"
#include "script/block/runtree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

KAVRA_IMPLEMENT(TExpressionCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TSimpleExpCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TTermCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TFactorCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TPathCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TFuncCallerCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TToolCompiler, "BlockCompiler")

namespace {

// Frees the node unless released: what a compiler has built so far goes
// when an error passes.
class TNodeGuard {
public:
    explicit TNodeGuard(TElement* node = nullptr) : m_node(node) { }
    ~TNodeGuard() { FreeNode(m_node); }
    TNodeGuard(const TNodeGuard&) = delete;
    TNodeGuard& operator=(const TNodeGuard&) = delete;
    void reset(TElement* node) { m_node = node; }
    template <class T> T* release(T* node)
    {
        m_node = nullptr;
        return node;
    }

private:
    TElement* m_node;
};

TOilConst* constant(TTypeElement* value)
{
    auto* c = new TOilConst();
    c->SetConstant(value);
    return c;
}

// A whole-number literal: converted through a floating value and truncated;
// beyond the 32-bit range it stays at the nearest end of the range.
qint32 wholeNumber(const QString& text)
{
    const double v = std::trunc(TextToFloat(text));
    if (!(v < 2147483647.0)) return std::numeric_limits<qint32>::max();
    if (!(v > -2147483648.0)) return std::numeric_limits<qint32>::min();
    return qint32(v);
}

// Checks a finished operator node: it must be able to yield some type.
template <class N> N* checked(TCompiler* c, N* node, TNodeGuard& guard)
{
    guard.reset(node);
    if (!CanYieldAny(node)) c->ErrorAtPos(CompErr::TypeMismatch);
    return guard.release(node);
}

// The two-operand operators a word stands for, one table per level of
// precedence.
struct TOperatorWord {
    KeyType word;
    TOilTwoPtrOperator* (*make)();
};

template <class T> TOilTwoPtrOperator* make() { return new T(); }

constexpr TOperatorWord kRelations[] = {
    {kw_rovno, &make<TOilRovno>},
    {kw_mensi, &make<TOilMensi>},
    {kw_vetsi, &make<TOilVetsi>},
    {kw_mensirovno, &make<TOilMensiRovno>},
    {kw_vetsirovno, &make<TOilVetsiRovno>},
    {kw_ruzne, &make<TOilRuzne>},
};
constexpr TOperatorWord kAdding[] = {
    {kw_plus, &make<TOilPlus>},
    {kw_minus, &make<TOilMinus>},
    {kw_OR, &make<TOilOr>},
};
constexpr TOperatorWord kMultiplying[] = {
    {kw_krat, &make<TOilKrat>},
    {kw_deleno, &make<TOilDeleno>},
    {kw_DIV, &make<TOilDiv>},
    {kw_MOD, &make<TOilMod>},
    {kw_AND, &make<TOilAnd>},
};

// Reads the next word: a new node of the operator it stands for in the
// table, or null with the word held back for whoever reads next.
template <size_t N> TOilTwoPtrOperator* nextOperator(TCompiler* c, const TOperatorWord (&table)[N])
{
    QString res;
    const KeyType word = c->GiveNextWord(res);
    for (const TOperatorWord& o : table)
        if (o.word == word) return o.make();
    c->PreCompiler()->Hold();
    return nullptr;
}

// chain := operand { operator operand }, the operators those of the table,
// each node taking the chain so far as its first operand (left
// associative). node is the first operand, owned by the guard. Each new
// node must be able to yield some type: its types follow from those of the
// chain so far, kept from one link to the next, so that a long chain is
// checked in time linear in its length.
template <size_t N, class Operand>
TOilOperator* chain(
    TCompiler* c, TNodeGuard& guard, TOilOperator* node, const TOperatorWord (&table)[N], Operand operand)
{
    std::optional<TOilTypeFlags> types;
    while (TOilTwoPtrOperator* op = nextOperator(c, table)) {
        if (!types) types = node->PossibleTypes();
        op->SetFirstOperator(guard.release(node));
        guard.reset(op);
        op->SetSecondOperator(operand());
        types = op->ChainTypes(*types);
        if (std::find(types->begin(), types->end(), true) == types->end())
            c->ErrorAtPos(CompErr::TypeMismatch);
        node = op;
    }
    return node;
}

}  // namespace

bool ArgumentFits(TType formal, TOilOperator* argument)
{
    switch (formal) {
    case _Boolean:
        return CanYield(argument, {_Boolean, _Other});
    case _Char:
        return CanYield(argument, {_Char, _Other});
    case _Float:
        return CanYield(argument, {_Float, _Integer, _Byte, _Other});
    case _String:
        return CanYield(argument, {_String, _Char, _Other});
    case _Integer:
        return CanYield(argument, {_Integer, _Byte, _Other});
    case _Pointer:
        return CanYield(argument, {_Pointer, _Other});
    default:
        return CanYield(argument, {formal});
    }
}

// ---------------------------------------------------------------- expression

TElement* TExpressionCompiler::Compile() { return CompileNode(); }

// expression := simple [ relation simple ]
TOilOperator* TExpressionCompiler::CompileNode()
{
    TNestingGuard nesting(this);
    TNodeGuard guard;
    TOilOperator* left = SimpleExpCompiler()->CompileNode();
    guard.reset(left);
    TOilTwoPtrOperator* rel = nextOperator(this, kRelations);
    if (!rel) return guard.release(left);
    rel->SetFirstOperator(guard.release(left));
    guard.reset(rel);
    rel->SetSecondOperator(SimpleExpCompiler()->CompileNode());
    return checked(this, guard.release(rel), guard);
}

// ---------------------------------------------------------------- simple expression

TElement* TSimpleExpCompiler::Compile() { return CompileNode(); }

// simple := [ "+" | "-" ] term { ("+" | "-" | "OR") term }
TOilOperator* TSimpleExpCompiler::CompileNode()
{
    QString res;
    const KeyType sign = GiveNextWord(res);
    if (sign != kw_plus && sign != kw_minus) PreCompiler()->Hold();
    TNodeGuard guard;
    TOilOperator* node = TermCompiler()->CompileNode();
    guard.reset(node);
    node = chain(this, guard, node, kAdding, [this] { return TermCompiler()->CompileNode(); });
    if (sign == kw_minus) {
        auto* neg = new TOilUnMinus();
        neg->SetFirstOperator(guard.release(node));
        node = neg;
        guard.reset(node);
    }
    return checked(this, guard.release(node), guard);
}

// ---------------------------------------------------------------- term

TElement* TTermCompiler::Compile() { return CompileNode(); }

// term := factor { ("*" | "/" | "DIV" | "MOD" | "AND") factor }
TOilOperator* TTermCompiler::CompileNode()
{
    TNodeGuard guard;
    TOilOperator* node = FactorCompiler()->CompileNode();
    guard.reset(node);
    node = chain(this, guard, node, kMultiplying, [this] { return FactorCompiler()->CompileNode(); });
    return guard.release(node);
}

// ---------------------------------------------------------------- factor

TElement* TFactorCompiler::Compile() { return CompileNode(); }

// factor := "NOT" factor | "TRUE" | "FALSE" | number | string
//         | "(" expression ")" | path
TOilOperator* TFactorCompiler::CompileNode()
{
    TNestingGuard nesting(this);
    QString res;
    const KeyType k = GiveNextWord(res);
    switch (k) {
    case kw_NOT: {
        TNodeGuard guard;
        auto* node = new TOilNot();
        guard.reset(node);
        node->SetFirstOperator(CompileNode());
        return checked(this, guard.release(node), guard);
    }
    case kw_TRUE:
    case kw_FALSE:
        return constant(TBooleanElement::CreateValue(k == kw_TRUE));
    case kw_celecislo:
        return constant(TIntegerElement::CreateValue(wholeNumber(res)));
    case kw_cislo:
        return constant(TFloatElement::CreateValue(TextToFloat(res)));
    case kw_retezec: {
        const QString inner = res.mid(1, res.size() - 2);
        // One character in apostrophes is a character; an empty literal is
        // an empty text (a character would be NUL).
        if (res.at(0) == u'\'' && inner.size() == 1) {
            auto* c = new TCharElement();
            c->SetAsString(inner);
            return constant(c);
        }
        return constant(TStringElement::CreateValue(inner));
    }
    case kw_zavorka: {
        TNodeGuard guard;
        TOilOperator* inner = ExpressionCompiler()->CompileNode();
        guard.reset(inner);
        if (GiveNextWord(res) != kw_zavorka2) ErrorAtPos(CompErr::Expected, Expect::RParen);
        return guard.release(inner);
    }
    case kw_NIL:
    case kw_tecka:
    case kw_bracket:
    case kw_ElementDivider:
    case kw_OwnerDivider:
    case kw_slovo:
        PreCompiler()->Hold();
        return PathCompiler()->CompileNode();
    default:
        ErrorAtToken(CompErr::Syntax);
    }
}

// ---------------------------------------------------------------- path

TElement* TPathCompiler::Compile() { return CompileNode(); }

TOilOperator* TPathCompiler::ActiveElement()
{
    auto* v = new TNormalVariable();
    v->VarIndex = 2;
    TBlockInfo* program = BlockInfoAt(0);
    v->SetBlock(program ? program->Block : nullptr);
    return v;
}

// path := head { selector }, each selector adjacent to what it follows
TOilOperator* TPathCompiler::CompileNode()
{
    QString res;
    TNodeGuard guard;
    TOilOperator* path = nullptr;
    // Whether the head is a variable or a call, whose first selector needs
    // it to be able to yield an element.
    bool checkHead = false;
    bool pending = false;
    const KeyType k = GiveNextWord(res);
    switch (k) {
    case kw_NIL: {
        auto* nil = new TPointerElement();
        path = constant(nil);
        break;
    }
    case kw_tecka:
    case kw_bracket:
    case kw_ElementDivider:
    case kw_OwnerDivider:
        PreCompiler()->Hold();
        path = ActiveElement();
        pending = true;
        break;
    case kw_slovo:
        if (StopLetter() == u'(' && IsRoutineName(res)) {
            PreCompiler()->Hold();
            path = FuncCallerCompiler()->CompileNode();
            checkHead = true;
        } else if (StopLetter() != u'(' && (path = FindVariable(res))) {
            checkHead = true;
        } else {
            // The word is a property or a tool of ACTIVEELEMENT, as if
            // written after ".".
            PreCompiler()->Hold();
            path = nameSelector(ActiveElement(), kw_tecka, false);
        }
        break;
    default:
        ErrorAtToken(CompErr::Syntax);
    }
    guard.reset(path);

    while (true) {
        // A selector that began the path has been read and handed back
        // already; any further one must follow adjacently.
        if (!pending) {
            const QChar c = StopLetter();
            const QString& element = PreCompiler()->ElementDivider();
            const QString& owner = PreCompiler()->OwnerDivider();
            if (c != u'.' && c != u'[' && c != element.at(0) && c != owner.at(0)) break;
        }
        pending = false;
        const KeyType sel = GiveNextWord(res);
        if (sel != kw_tecka && sel != kw_bracket && sel != kw_ElementDivider && sel != kw_OwnerDivider
            && sel != kw_OwnerByNumber) {
            PreCompiler()->Hold();
            break;
        }
        if (checkHead && !CanYield(path, {_Pointer, _Other})) ErrorAtToken(CompErr::NoElementPointer);
        checkHead = false;
        guard.release(path);
        if (sel == kw_bracket || sel == kw_OwnerByNumber)
            path = indexSelector(path, sel);
        else
            path = nameSelector(path, sel, true);
        guard.reset(path);
    }
    return guard.release(path);
}

// selector := "." name [ tool-args ] | element-divider name | owner-divider name
// name     := word | string
TOilOperator* TPathCompiler::nameSelector(TOilOperator* path, KeyType selector, bool adjacent)
{
    TNodeGuard guard(path);
    const QString& detail = selector == kw_tecka ? Expect::PropertyName : Expect::ElementName;
    const int line = PreCompiler()->GetLine();
    const int pos = PreCompiler()->GetPos();
    const QChar next = StopLetter();
    if (adjacent && (next == u' ' || next.isNull())) ErrorAt(CompErr::Expected, line, pos, detail);
    QString res;
    const KeyType k = GiveNextWord(res);
    if (k != kw_slovo && k != kw_retezec) ErrorAt(CompErr::Expected, line, pos, detail);
    if (k == kw_retezec) res = res.mid(1, res.size() - 2);
    if (selector == kw_tecka) {
        if (StopLetter() == u'(') {
            // A tool call on the path's element: the tool compiler reads the
            // name again.
            PreCompiler()->Hold();
            return ToolCompiler()->CompileCall(guard.release(path));
        }
        auto* prop = new TPropVariable();
        prop->PropertyName = res;
        prop->SetInitialExp(guard.release(path));
        return prop;
    }
    TElementOperator* step = selector == kw_OwnerDivider ? new TOwnerOperator() : new TElementOperator();
    step->ElementName = res;
    step->SetFirstOperator(guard.release(path));
    return step;
}

// selector := "[" term "]" | owner-divider "[" term "]"
TOilOperator* TPathCompiler::indexSelector(TOilOperator* path, KeyType selector)
{
    TElementByNumberOperator* step
        = selector == kw_OwnerByNumber ? new TOwnerByNumberOperator() : new TElementByNumberOperator();
    step->SetFirstOperator(path);
    TNodeGuard guard(step);
    QString res;
    GiveNextWord(res);
    const int line = PreCompiler()->RealLine();
    const int pos = PreCompiler()->RealPos();
    PreCompiler()->Hold();
    TOilOperator* index = TermCompiler()->CompileNode();
    step->SetPositionIndex(index);
    if (!CanYield(index, {_Integer, _Byte})) ErrorAt(CompErr::TypeMismatch, line, pos);
    if (GiveNextWord(res) != kw_bracket2) ErrorAtPos(CompErr::Expected, Expect::RBracket);
    return guard.release(step);
}

// ---------------------------------------------------------------- routine calls

TElement* TFuncCallerCompiler::Compile() { return CompileNode(); }

// routine-call := name "(" [ argument { "," argument } ] ")"
// argument     := expression              -- by value
//               | variable                -- by reference
TOilOperator* TFuncCallerCompiler::CompileNode()
{
    QString res;
    if (GiveNextWord(res) != kw_slovo) ErrorAtToken(CompErr::Expected, Expect::ProcIdentifier);
    TProcHeaderInfo* header = FindRoutine(res);
    if (!header) ErrorAtToken(CompErr::UnknownIdentifier);
    if (StopLetter() != u'(') ErrorAtPos(CompErr::Expected, Expect::LParen);
    GiveNextWord(res);
    auto* caller = new TProcCaller();
    TNodeGuard guard(caller);
    caller->SetOilProc(header->OilProc);
    bool first = true;
    for (const TVarCompileInfo& formal : header->Params) {
        if (!first && GiveNextWord(res) != kw_carka) ErrorAtPos(CompErr::Expected, Expect::Comma);
        first = false;
        auto* param = new TParametr();
        caller->AddParameter(param);
        param->VarIndex = formal.VarIndex;
        if (formal.Status == primary) {
            TOilOperator* arg = CompileExpression();
            param->SetExpression(arg);
            if (!ArgumentFits(formal.Typ, arg)) ErrorAtPos(CompErr::TypeMismatch);
            continue;
        }
        // By reference: the argument names a variable, and the callee
        // receives a reference to the variable's node.
        TVariable* var = nullptr;
        if (GiveNextWord(res) == kw_slovo) var = FindVariable(res);
        if (!var) ErrorAtToken(CompErr::Expected, Expect::Variable);
        param->AddElement(var);
        auto* ref = new TPointerElement();
        ref->SetAsElement(var);
        param->SetExpression(constant(ref));
        bool fits = false;
        switch (formal.Typ) {
        case _Float:
            fits = var->Typ() == _Float || var->Typ() == _Integer;
            break;
        case _String:
            fits = var->Typ() == _String || var->Typ() == _Char;
            break;
        case _Pointer: {
            const TElementClass have = GetKavraClass(var->TypeName());
            const TElementClass want = GetKavraClass(formal.TypeName);
            fits = var->Typ() == _Pointer && have && want && have->InheritsFrom(want);
            break;
        }
        default:
            fits = var->Typ() == formal.Typ;
            break;
        }
        if (!fits) ErrorAtPos(CompErr::TypeMismatch);
    }
    if (GiveNextWord(res) != kw_zavorka2) ErrorAtPos(CompErr::Expected, Expect::RParen);
    return guard.release(caller);
}

// ---------------------------------------------------------------- tool calls

TElement* TToolCompiler::Compile() { return CompileCall(nullptr); }

// tool-call := name "(" [ tool-arg { "," tool-arg } ] ")"
// tool-arg  := word ":" expression | expression
TOilOperator* TToolCompiler::CompileCall(TOilOperator* input)
{
    TNodeGuard inputGuard(input);
    QString res;
    const KeyType k = GiveNextWord(res);
    if (k == kw_retezec) {
        res = res.mid(1, res.size() - 2);
        if (res.isEmpty()) ErrorAtToken(CompErr::Expected, Expect::ToolName);
    } else if (k != kw_slovo) {
        ErrorAtToken(CompErr::Syntax);
    }
    const TElementClass cls = GetKavraClass(EnsureTPrefix(res));
    if (!cls || !cls->InheritsFrom(&TTool::StaticClass())) ErrorAtToken(CompErr::UnknownTool);
    auto* node = new TToolOperator();
    node->ToolClass = cls;
    node->SetFirstOperator(inputGuard.release(input));
    TNodeGuard guard(node);
    if (StopLetter() != u'(') ErrorAtPos(CompErr::Expected, Expect::LParen);
    GiveNextWord(res);
    if (GiveNextWord(res) == kw_zavorka2) return guard.release(node);
    PreCompiler()->Hold();

    std::vector<int> given;
    int position = 0;
    while (true) {
        KeyType a = GiveNextWord(res);
        const int line = PreCompiler()->RealLine();
        const int pos = PreCompiler()->RealPos();
        if (a == kw_dvojtecka) ErrorAtToken(CompErr::Expected, Expect::PropertyName);
        QString prop;
        bool named = false;
        if (a == kw_slovo) {
            const QString word = res;
            if (GiveNextWord(res) == kw_dvojtecka) {
                prop = word;
                named = true;
            }
        }
        if (!named) {
            // Positional: the argument's expression starts at its first token.
            PreCompiler()->CancelHold();
            PreCompiler()->SetLine(line);
            PreCompiler()->SetPos(pos);
            TElement* probe = cls->create ? cls->create() : nullptr;
            if (auto* tool = dynamic_cast<TTool*>(probe)) prop = tool->NumberToPropertyName(position);
            FreeNode(probe);
            ++position;
        }
        const int index = prop.isEmpty() ? -1 : cls->PropIndexOf(prop);
        if (index < 0) ErrorAt(CompErr::NoSuchProperty, line, pos);
        if (std::find(given.begin(), given.end(), index) != given.end())
            ErrorAt(CompErr::PropertyGiven, line, pos);
        given.push_back(index);
        auto* info = new TToolInputInfo();
        node->AddInput(info);
        info->PropIndex = index + 1;
        info->SetInputExpr(CompileExpression());
        a = GiveNextWord(res);
        if (a == kw_zavorka2) break;
        if (a != kw_carka) ErrorAtToken(CompErr::Expected, Expect::Comma);
    }
    return guard.release(node);
}

// ---------------------------------------------------------------- sub-compilers

TSimpleExpCompiler* TExpressionCompiler::SimpleExpCompiler() { return Sub(m_simple, false); }
TTermCompiler* TSimpleExpCompiler::TermCompiler() { return Sub(m_term, false); }
TFactorCompiler* TTermCompiler::FactorCompiler() { return Sub(m_factor, false); }
TExpressionCompiler* TFactorCompiler::ExpressionCompiler() { return Sub(m_expression, false); }
TPathCompiler* TFactorCompiler::PathCompiler() { return Sub(m_path, false); }
TToolCompiler* TPathCompiler::ToolCompiler() { return Sub(m_tool, false); }
TFuncCallerCompiler* TPathCompiler::FuncCallerCompiler() { return Sub(m_caller, false); }
TTermCompiler* TPathCompiler::TermCompiler() { return Sub(m_term, false); }
