#pragma once
// The expression compilers of the block-structured dialect. Each reads one
// rule from the current token on and answers the node it built (the caller
// owns it); DoIt leaves the same node in Output.
//
//   expression  := simple [ ("=" | "<" | ">" | "<=" | ">=" | "<>") simple ]
//   simple      := [ "+" | "-" ] term { ("+" | "-" | "OR") term }
//   term        := factor { ("*" | "/" | "DIV" | "MOD" | "AND") factor }
//   factor      := "NOT" factor | "TRUE" | "FALSE" | number | string
//                | "(" expression ")" | path
//   path        := head { selector }          -- selectors written adjacent
//   head        := "NIL" | variable | routine-call | word | (a selector:
//                  the path starts at ACTIVEELEMENT)
//   selector    := "." name [ tool-args ] | element-divider name
//                | owner-divider name | "[" term "]" | owner-divider "[" term "]"
//   routine-call:= name "(" [ argument { "," argument } ] ")"
//   tool-call   := name "(" [ tool-arg { "," tool-arg } ] ")"
//   tool-arg    := word ":" expression | expression
#include "script/block/compiler.h"

class TOilPtrOperator;
class TOilTwoPtrOperator;
class TSimpleExpCompiler;
class TTermCompiler;
class TFactorCompiler;
class TPathCompiler;
class TToolCompiler;
class TFuncCallerCompiler;

class TExpressionCompiler : public TCompiler {
    KAVRA_CLASS(TExpressionCompiler, TCompiler)
public:
    TElement* Compile() override;
    TOilOperator* CompileNode();
    TSimpleExpCompiler* SimpleExpCompiler();

private:
    TSimpleExpCompiler* m_simple = nullptr;
};

class TSimpleExpCompiler : public TCompiler {
    KAVRA_CLASS(TSimpleExpCompiler, TCompiler)
public:
    TElement* Compile() override;
    TOilOperator* CompileNode();
    TTermCompiler* TermCompiler();

private:
    TTermCompiler* m_term = nullptr;
};

class TTermCompiler : public TCompiler {
    KAVRA_CLASS(TTermCompiler, TCompiler)
public:
    TElement* Compile() override;
    TOilOperator* CompileNode();
    TFactorCompiler* FactorCompiler();

private:
    TFactorCompiler* m_factor = nullptr;
};

class TFactorCompiler : public TCompiler {
    KAVRA_CLASS(TFactorCompiler, TCompiler)
public:
    TElement* Compile() override;
    TOilOperator* CompileNode();
    TExpressionCompiler* ExpressionCompiler();
    TPathCompiler* PathCompiler();

private:
    TExpressionCompiler* m_expression = nullptr;
    TPathCompiler* m_path = nullptr;
};

class TPathCompiler : public TCompiler {
    KAVRA_CLASS(TPathCompiler, TCompiler)
public:
    TElement* Compile() override;
    TOilOperator* CompileNode();
    TToolCompiler* ToolCompiler();
    TFuncCallerCompiler* FuncCallerCompiler();
    TTermCompiler* TermCompiler();

    // The variable ACTIVEELEMENT of the program, where paths start.
    TOilOperator* ActiveElement();

private:
    // "." name, element-divider name or owner-divider name applied to path
    // (which the result takes over); the name is the next token. adjacent:
    // the name must follow the selector with no blank between.
    TOilOperator* nameSelector(TOilOperator* path, KeyType selector, bool adjacent);
    // "[" term "]" applied to path.
    TOilOperator* indexSelector(TOilOperator* path, KeyType selector);

    TToolCompiler* m_tool = nullptr;
    TFuncCallerCompiler* m_caller = nullptr;
    TTermCompiler* m_term = nullptr;
};

// A call of one of the program's routines.
class TFuncCallerCompiler : public TWithExprCompiler {
    KAVRA_CLASS(TFuncCallerCompiler, TWithExprCompiler)
public:
    TElement* Compile() override;
    TOilOperator* CompileNode();
};

// A call of a registered tool; the tool works on input's element when input
// is given (the call takes input over).
class TToolCompiler : public TWithExprCompiler {
    KAVRA_CLASS(TToolCompiler, TWithExprCompiler)
public:
    TElement* Compile() override;
    TOilOperator* CompileCall(TOilOperator* input);
};

// Whether a value of the argument's possible types may be passed by value to
// a formal of type formal.
bool ArgumentFits(TType formal, TOilOperator* argument);
