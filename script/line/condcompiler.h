#pragma once
// The compiler of the condition and expression language: splits a text at
// its operator of lowest precedence, recursively, into an operator tree.
// Names are properties of the element under test (parameter 0) unless a
// script variable of that name exists.
#include "core/tools/tool.h"

#include <QString>

class TOperator;
class TCondition;
class TEntity;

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

    void DoIt() override;
    // The tree of the text (the caller owns it); raises SyntaxExcept with a
    // position counted in the text, after freeing what it had built.
    virtual TOperator* CompileExpression(const QString& text);

protected:
    QString FLine;

private:
    TOperator* compileSingle(const QString& text);
    TOperator* compileNumber(const QString& text, int pos, bool negative);
    TOperator* compileName(const QString& text, int pos);

    quint32 FVars = 0;       // variable lists by reference number
    quint32 FLocalVars = 0;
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
