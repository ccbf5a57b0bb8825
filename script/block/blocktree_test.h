#pragma once
// Small builders of run-time trees for the tests: constants, operators,
// variables and statements made by hand, as the compiler would make them.
#include "script/block/debug.h"
#include "script/block/runtree.h"

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace blocktest {

inline TOilConst* Const(TTypeElement* v)
{
    auto* c = new TOilConst();
    c->SetConstant(v);
    return c;
}
inline TOilConst* Int(qint32 v) { return Const(TIntegerElement::CreateValue(v)); }
inline TOilConst* Flt(double v) { return Const(TFloatElement::CreateValue(v)); }
inline TOilConst* Str(const QString& v) { return Const(TStringElement::CreateValue(v)); }
inline TOilConst* Chr(char16_t v) { return Const(TCharElement::CreateValue(QChar(v))); }
inline TOilConst* Bool(bool v) { return Const(TBooleanElement::CreateValue(v)); }
inline TOilConst* Byte(quint8 v) { return Const(TByteElement::CreateValue(v)); }
inline TOilConst* Ptr(TElement* e) { return Const(TPointerElement::CreateValue(e)); }

template <class Op> Op* Un(TOilOperator* a)
{
    auto* op = new Op();
    op->SetFirstOperator(a);
    return op;
}

template <class Op> Op* Bin(TOilOperator* a, TOilOperator* b)
{
    auto* op = new Op();
    op->SetFirstOperator(a);
    op->SetSecondOperator(b);
    return op;
}

inline TNormalVariable* Var(TOilBlock* block, int index)
{
    auto* v = new TNormalVariable();
    v->SetBlock(block);
    v->VarIndex = index;
    return v;
}

inline TCalledVariable* RefVar(TOilBlock* block, int index)
{
    auto* v = new TCalledVariable();
    v->SetBlock(block);
    v->VarIndex = index;
    return v;
}

template <class Line = TAssignLine> Line* Assign(TVariable* left, TOilOperator* expr, int sourceLine = -1)
{
    auto* a = new Line();
    a->SetLeftVar(left);
    a->SetExpression(expr);
    a->SetSourceLineNum(sourceLine);
    return a;
}

template <class Line = TIfLine>
Line* If(TOilOperator* cond, TOilLine* then, TOilLine* otherwise = nullptr, int sourceLine = -1)
{
    auto* l = new Line();
    l->SetExpression(cond);
    l->SetThenBlock(then);
    l->SetElseBlock(otherwise);
    l->SetSourceLineNum(sourceLine);
    return l;
}

template <class Line = TWhileLine> Line* While(TOilOperator* cond, TOilLine* body, int sourceLine = -1)
{
    auto* l = new Line();
    l->SetExpression(cond);
    l->SetBlock(body);
    l->SetSourceLineNum(sourceLine);
    return l;
}

template <class Line = TForLine>
Line* For(
    TNormalVariable* var, TOilOperator* from, TOilOperator* to, bool up, TOilLine* body, int sourceLine = -1)
{
    auto* l = new Line();
    l->SetVariable(var);
    l->SetStartValue(from);
    l->SetEndValue(to);
    l->Increase = up;
    l->SetBlock(body);
    l->SetSourceLineNum(sourceLine);
    return l;
}

template <class Line = TExprLine> Line* Call(TOilOperator* op, int sourceLine = -1)
{
    auto* l = new Line();
    l->SetOperator(op);
    l->SetSourceLineNum(sourceLine);
    return l;
}

// A call of a routine with arguments for its variables (index, expression).
inline TProcCaller* CallOf(TOilProc* proc, std::initializer_list<std::pair<int, TOilOperator*>> args)
{
    auto* c = new TProcCaller();
    c->SetOilProc(proc);
    for (const auto& [index, expr] : args) {
        auto* p = new TParametr();
        p->VarIndex = index;
        p->SetExpression(expr);
        c->AddParameter(p);
    }
    return c;
}

// A by-reference argument: a pointer to the caller's variable node, which
// the caller keeps (here: a node owned by the holder entity).
inline TOilConst* RefTo(TEntity* holder, TNormalVariable* var)
{
    holder->AddElement(var);
    return Ptr(var);
}

// A program (plain or debug) with the three predeclared variables and the
// variables given, sharing its stack.
template <class P = TOilProgram> P* NewProgram(std::initializer_list<TType> vars = {})
{
    auto* p = new P();
    p->SetName(QStringLiteral("TEST"));
    p->AddPredeclaredVariables();
    for (TType t : vars) p->AddVariable(t, QString(), QStringLiteral("V%1").arg(p->VarCount()));
    return p;
}

// A routine declared in the program, running on its stack (and its name
// stack in the debug forms).
template <class R>
R* NewRoutine(TOilProgram* program, int calls, std::initializer_list<TType> vars,
    std::initializer_list<QString> names = {})
{
    auto* r = new R();
    r->SetStack(program->Stack());
    if (program->NameStack()) r->SetNameStack(program->NameStack());
    r->Calls = calls;
    auto name = names.begin();
    for (TType t : vars) {
        r->AddVariable(t, QString(), name != names.end() ? *name : QString());
        if (name != names.end()) ++name;
    }
    program->SubProcs()->AddElement(r);
    return r;
}

// The value of the program's variable after a run, as text.
inline QString ValueOf(TOilBlock* block, int position)
{
    TTypeElement* item = block->GetStackItem(position);
    return item ? item->GetAsString() : QStringLiteral("<none>");
}

}  // namespace blocktest
