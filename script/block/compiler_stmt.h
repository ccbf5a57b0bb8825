#pragma once
// The statement compilers of the block-structured dialect. Each reads one
// statement from the current token on and answers its line of the run-time
// tree (the caller owns it), or none for an empty statement or a
// declaration without initial value.
//
//   statement  := begin | if | case | while | repeat | for | try
//               | assignment | call | declaration | (empty)
//   begin      := "BEGIN" { statement ";" } "END"
//   if         := "IF" expression "THEN" statement [ "ELSE" statement ]
//                 -- followed by ";" or "ELSE" in any case
//   case       := "CASE" expression "OF" { label ":" statement }
//                 ( "END" | "ELSE" statement )
//   label      := "TRUE" | "FALSE" | number | string
//   while      := "WHILE" expression "DO" statement
//   repeat     := "REPEAT" { statement ";" } "UNTIL" expression
//   for        := "FOR" variable ":=" expression ("TO" | "DOWNTO") expression
//                 "DO" statement
//   try        := "TRY" { statement ";" } "END"
//   assignment := path ":=" expression
//   call       := path                     -- a routine or tool call
//   declaration:= name { "," name } ":" type [ ":=" expression ]
//                 -- an initial value only for a single name
//   type       := "INTEGER" | "FLOAT" | "CHAR" | "BOOLEAN" | "STRING"
//               | element-class-name
#include "script/block/compiler.h"

class TCommandCompiler;
class TTermCompiler;
class TFuncCallerCompiler;
class TOilLine;
class TOilBlock;
class TForCompiler;
class TIfCompiler;
class TWhileCompiler;
class TRepeatCompiler;
class TCaseCompiler;
class TTryCompiler;
class TBeginCompiler;
class TOtherCompiler;

// Reads one statement and hands it to the compiler of its kind.
class TCommandCompiler : public TCompiler {
    KAVRA_CLASS(TCommandCompiler, TCompiler)
public:
    TElement* Compile() override;
    TOilLine* CompileLine();
    // Statements up to the closing keyword, each followed by ";", appended
    // to block; the closing keyword is read. Answers the closing token.
    KeyType CompileList(TOilBlock* block, std::initializer_list<KeyType> closers);

    TForCompiler* ForCompiler();
    TIfCompiler* IfCompiler();
    TWhileCompiler* WhileCompiler();
    TRepeatCompiler* RepeatCompiler();
    TCaseCompiler* CaseCompiler();
    TTryCompiler* TryCompiler();
    TBeginCompiler* BeginCompiler();
    TOtherCompiler* OtherCompiler();

private:
    TForCompiler* m_for = nullptr;
    TIfCompiler* m_if = nullptr;
    TWhileCompiler* m_while = nullptr;
    TRepeatCompiler* m_repeat = nullptr;
    TCaseCompiler* m_case = nullptr;
    TTryCompiler* m_try = nullptr;
    TBeginCompiler* m_begin = nullptr;
    TOtherCompiler* m_other = nullptr;
};

// The base of the keyword statements: the statements nested in them go to
// a command compiler of their own.
class TLineCompiler : public TWithExprCompiler {
    KAVRA_CLASS(TLineCompiler, TWithExprCompiler)
public:
    TElement* Compile() override;
    virtual TOilLine* CompileLine() { return nullptr; }
    TCommandCompiler* CommandCompiler();

protected:
    // Reads the statement's keyword; another token is error 1 with detail.
    void expectKeyword(KeyType k, const QString& detail);
    // A condition: an expression that can yield a truth value.
    TOilOperator* condition();

private:
    TCommandCompiler* m_command = nullptr;
};

class TBeginCompiler : public TLineCompiler {
    KAVRA_CLASS(TBeginCompiler, TLineCompiler)
public:
    TOilLine* CompileLine() override;
};

class TIfCompiler : public TLineCompiler {
    KAVRA_CLASS(TIfCompiler, TLineCompiler)
public:
    TOilLine* CompileLine() override;
};

class TWhileCompiler : public TLineCompiler {
    KAVRA_CLASS(TWhileCompiler, TLineCompiler)
public:
    TOilLine* CompileLine() override;
};

class TRepeatCompiler : public TLineCompiler {
    KAVRA_CLASS(TRepeatCompiler, TLineCompiler)
public:
    TOilLine* CompileLine() override;
};

class TForCompiler : public TLineCompiler {
    KAVRA_CLASS(TForCompiler, TLineCompiler)
public:
    TOilLine* CompileLine() override;
};

class TCaseCompiler : public TLineCompiler {
    KAVRA_CLASS(TCaseCompiler, TLineCompiler)
public:
    TOilLine* CompileLine() override;
};

class TTryCompiler : public TLineCompiler {
    KAVRA_CLASS(TTryCompiler, TLineCompiler)
public:
    TOilLine* CompileLine() override;
};

// Assignments, call statements and declarations.
class TOtherCompiler : public TWithExprCompiler {
    KAVRA_CLASS(TOtherCompiler, TWithExprCompiler)
public:
    TElement* Compile() override;
    TOilLine* CompileLine();
    TTermCompiler* TermCompiler();
    TFuncCallerCompiler* FuncCallerCompiler();

private:
    TOilLine* declaration(const QString& firstName, int line, int pos);
    // An assignment of the expression after ":=" to target (taken over).
    TOilLine* assignment(TVariable* target);

    TTermCompiler* m_term = nullptr;
    TFuncCallerCompiler* m_caller = nullptr;
};

// Whether a value of the expression's possible types may be assigned to a
// target of the target's possible types.
bool AssignmentFits(TOilOperator* target, TOilOperator* expression);

// Appends a variable to the innermost scope (its block's variable list and
// the scope's name table).
void DeclareVariable(TCompiler* c, TBlockInfo* scope, const QString& name, TType typ, const QString& typeName,
    const QString& debugName);
