#pragma once
// The compiler of the condition and expression language: splits a text at
// its operators of lowest precedence into an operator tree.
// Names are properties of the element under test (parameter 0) unless a
// script variable of that name exists.
//
// Grammar (levels as in condscanner.h; each rule is written again above the
// function that compiles it):
//
//   expr    := operand { op operand }      -- op: the weakest level present;
//                                             a chain becomes a left-deep tree
//   operand := expr of the stronger levels | single
//   single  := string | "(" expr ")" | sign expr | number | name | "NIL"
//            | "NOT" expr | function "(" expr ")"
//
// Precedence, weakest first: AND OR; < > = <= >= <>; CONTAINSTEXT
// STARTSTEXT ENDSTEXT MATCH IS MOD DIV; + -; * /.
//
// Groups, signs, NOT and function arguments nest at most MaxNesting deep;
// deeper nesting is the syntax error "Vyraz je prilis vnoren". Chains of
// binary operators may be of any length: they do not nest.
#include "core/tools/tool.h"

#include <QString>

class TOperator;
class TCondition;
class TEntity;
class TCondSource;

// Compiles Command into an operator tree handed over through Output (the
// caller frees it); nothing for an empty Command. Syntax errors leave DoIt
// as SyntaxExcept.
class TExpressionCreator : public TTool {
    KAVRA_CLASS(TExpressionCreator, TTool)
public:
    static void DescribeClass(TClassBuilder<TExpressionCreator>& b);

    QString GetCommand() const { return FLine; }
    void SetCommand(const QString& text) { FLine = text; }
    TEntity* GetVars() const;
    void SetVars(TEntity* vars);
    TEntity* GetLocalVars() const;
    void SetLocalVars(TEntity* vars);
    // Convenience names used by callers.
    TEntity* Vars() const { return GetVars(); }
    TEntity* LocalVars() const { return GetLocalVars(); }

    // How deep groups, signs, NOT and function arguments may nest.
    static constexpr int MaxNesting = 200;

    void DoIt() override;
    // The tree of the text (the caller owns it); raises SyntaxExcept with a
    // position counted in the text, after freeing what it had built.
    virtual TOperator* CompileExpression(const QString& text);

protected:
    QString FLine;

private:
    // A range [begin, end) of a prepared text; positions of syntax errors in
    // it count from begin and are moved by shift when they leave it.
    struct TPart {
        const TCondSource* source = nullptr;
        qsizetype begin = 0;
        qsizetype end = 0;
        int shift = 0;
    };
    TOperator* compileRange(const TPart& part);
    // compileRange one nesting level deeper; at: the position of the
    // construct in the current part, where a too deep nesting is reported.
    TOperator* compileNested(const TPart& part, int at);
    TOperator* compileSingle(const TPart& part);
    TOperator* compileNumber(const TPart& part, int pos, bool negative);
    TOperator* compileName(const TPart& part, int pos);

    quint32 FVars = 0;  // variable lists by reference number
    quint32 FLocalVars = 0;
    int m_depth = 0;  // nesting level being compiled
};

// Compiles Command into a new TCondition named "Condition" (handed over
// through Output); an empty Command gives a condition without operand,
// which is never true.
class TCondCreator : public TExpressionCreator {
    KAVRA_CLASS(TCondCreator, TExpressionCreator)
public:
    void DoIt() override;
};

// Compiles a condition without variable lists; the caller owns the result.
// Syntax errors pass to the caller as SyntaxExcept.
TCondition* CreateCondition(const QString& text);
// True without a condition; otherwise the element becomes parameter 0 and
// the condition answers.
bool IsConditionTrue(TElement* element, TCondition* condition);
// How many texts have been compiled in this process (each call of
// CompileExpression, whatever its outcome): for checks that a caller
// compiles a text once and then runs the tree it got.
quint64 CompiledTextCount();
