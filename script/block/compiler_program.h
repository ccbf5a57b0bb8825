#pragma once
// The entry of the block-structured dialect's compiler: a program's lines
// in, its run-time program out (the caller owns it), or the first compiler
// error (TCompilerError with its text, line and position).
//
//   program := "PROGRAM" name ";" { routine ";" }
//              "BEGIN" { statement ";" } "END" "." (end of text)
//   routine := ("PROCEDURE" | "FUNCTION") name
//              [ "(" [ group { ";" group } ] ")" ] [ ":" type ]  -- the type
//                                                   for a function only
//              ";" { routine ";" } "BEGIN" { statement ";" } "END"
//   group   := [ "VAR" ] name { "," name } ":" type
//
// The program's scope holds WORLD, MAINTOOL and ACTIVEELEMENT before any
// declaration. A routine's variables are its by-reference parameters, then
// (a function's RESULT and) its by-value parameters, then its locals. A
// routine is visible from its own header on (it may call itself) and, when
// nested, only inside the routine that declares it.
#include "script/block/compiler.h"

class TCommandCompiler;
class TOilProc;
class TOilProgram;

class TFuncDeclarationCompiler : public TWithExprCompiler {
    KAVRA_CLASS(TFuncDeclarationCompiler, TWithExprCompiler)
public:
    static void DescribeClass(TClassBuilder<TFuncDeclarationCompiler>& b);
    TElement* Compile() override;
    TOilProc* CompileNode();
    TFuncDeclarationCompiler* FuncDeclCompiler();
    TCommandCompiler* CommandCompiler();

private:
    TFuncDeclarationCompiler* m_decl = nullptr;
    TCommandCompiler* m_command = nullptr;
};

class TProgramCompiler : public TFuncDeclarationCompiler {
    KAVRA_CLASS(TProgramCompiler, TFuncDeclarationCompiler)
public:
    void SetSource(const QStringList& lines) { PreCompiler()->SetSource(lines); }
    const QStringList& Source() { return PreCompiler()->GetSource(); }
    TElement* Compile() override;
    TOilProgram* CompileProgram();
    // The upper-cased names of the program's variables of the last
    // compile, in order (WORLD, MAINTOOL and ACTIVEELEMENT first).
    const QStringList& ProgramVariables() const { return m_programVariables; }

private:
    QStringList m_programVariables;
};

// Compiles the program text (its lines); the caller owns the program.
// Raises TCompilerError. variables: where the names of the program's
// variables go, when given.
TOilProgram* CompileBlockProgram(
    const QStringList& lines, bool debug = false, QStringList* variables = nullptr);

// The lines of a block-structured program from the bytes of its file, read
// as script files are read: a byte-order mark selects UTF-8 or UTF-16,
// anything else is code page 1250; CR LF, CR and LF each end a line.
QStringList BlockProgramLines(const QByteArray& bytes);

// A value as the console shows it: truth values "TRUE" and "FALSE",
// floating values in the general number format, an element by its name
// ("NIL" for none), everything else as its text.
QString BlockValueText(const TTypeElement* value);
// "NAME = value" for each variable the program declared itself (the three
// predeclared ones left out), as the last run left them on the stack.
QStringList ProgramVariableLines(TOilProgram* program, const QStringList& variables);
