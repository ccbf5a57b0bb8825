#pragma once
// The failures of the block-structured dialect. The compiler raises
// TCompilerError with the line (from 0) and the character position (from 1)
// of the offending place; the run-time tree raises TRunTimeError from its
// lines, variables and calls and TLangError itself from its operators. The
// texts come from two fixed numbered tables; a compiler error may carry a
// short detail right after its text (the texts that take one end in a blank).
#include "platform/errors/exception.h"

#include <QString>

// Text number n of the compiler's table, empty for an unused or unknown number.
QString CompilerErrorText(int n);
// Text number n of the run-time table, empty for an unused or unknown number.
QString RunTimeErrorText(int n);

class TLangError : public Exception {
public:
    // Message := run-time text aErrorNum, ErrorNumber := aErrorNum, Line := -1.
    static TLangError CreateError(int aErrorNum) { return TLangError(aErrorNum); }
    explicit TLangError(int aErrorNum);

    int ErrorNumber() const { return m_errorNumber; }
    // The source line the error happened on, -1 while nobody recorded it.
    int Line() const { return m_line; }
    void SetLine(int line) { m_line = line; }

protected:
    TLangError(const QString& message, int errorNumber, int line);

private:
    int m_errorNumber;
    int m_line;
};

// Raised by the lines, variables and calls of a running program.
class TRunTimeError : public TLangError {
public:
    static TRunTimeError CreateError(int aErrorNum) { return TRunTimeError(aErrorNum); }
    explicit TRunTimeError(int aErrorNum) : TLangError(aErrorNum) { }
};

// Raised by the compiler: the text, directly followed by StToAdd, at line
// aLine (from 0) and character position aPos (from 1).
class TCompilerError : public TLangError {
public:
    static TCompilerError CreatePos(int aErrorNum, int aLine, int aPos, const QString& StToAdd = QString())
    {
        return TCompilerError(aErrorNum, aLine, aPos, StToAdd);
    }
    TCompilerError(int aErrorNum, int aLine, int aPos, const QString& StToAdd = QString());

    int Position() const { return m_position; }

private:
    int m_position;
};

// The numbers of the compiler's texts.
namespace CompErr {
enum : int {
    Expected = 1,  // "Očekávám " + what
    NotAllowedHere = 2,
    Syntax = 3,
    ByRefNotAllowed = 4,
    TooManyVariables = 5,
    NotOrdinal = 6,
    TypeNotAllowed = 7,
    TypeMismatch = 8,
    NoElementPointer = 9,
    UnknownType = 10,
    VariableExists = 11,
    PropertyGiven = 12,
    UnknownTool = 13,
    NoSuchProperty = 14,
    UnknownIdentifier = 15,
    UnclosedString = 16,
    UnexpectedEnd = 17,
    TooManyParameters = 18,
    DividerCollision = 19,
    CharNotAllowed = 20,  // "Tento znak není povolen: " + the character
    IdentifierUsed = 21,
};
}

// The numbers of the run-time texts.
namespace RunErr {
enum : int {
    NotComputable = 1,
    NotExpressible = 2,
    TypeMismatch = 3,
    NotElement = 4,
    BadPropertyName = 5,
    NoSuchElement = 6,
    CannotAssign = 7,
    InputMustBeElement = 8,
    NoTool = 9,
    NotBoolean = 10,
    NotOrdinal = 11,
    Internal = 12,
    BadCaseType = 13,
    NotEntity = 14,
    UnusablePropertyType = 15,
    // Beyond the fixed table: nesting of blocks and calls too deep for the
    // stack, and a run stopped from outside (the stop command or the time
    // limit). Both are language errors no TRY block catches.
    TooDeep = 16,
    Stopped = 17,
};
}

// The details the compilers append to text 1 ("Očekávám ").
namespace Expect {
inline const QString Integer = QStringLiteral("celé číslo");
inline const QString Identifier = QStringLiteral("identifikátor");
inline const QString ProcIdentifier = QStringLiteral("identifikátor procedury");
inline const QString LParen = QStringLiteral("(");
inline const QString RParen = QStringLiteral(")");
inline const QString Comma = QStringLiteral(",");
inline const QString RBracket = QStringLiteral("]");
inline const QString Colon = QStringLiteral(":");
inline const QString Semicolon = QStringLiteral(";");
inline const QString Dot = QStringLiteral(".");
inline const QString Assign = QStringLiteral(":=");
inline const QString Variable = QStringLiteral("proměnnou");
inline const QString ToolName = QStringLiteral("název nástoje");
inline const QString PropertyName = QStringLiteral("název property");
inline const QString ElementName = QStringLiteral("jméno prvku");
inline const QString For = QStringLiteral("FOR");
inline const QString ToDownTo = QStringLiteral("TO(DOWNTO)");
inline const QString Do = QStringLiteral("DO");
inline const QString If = QStringLiteral("IF");
inline const QString Then = QStringLiteral("THEN");
inline const QString Else = QStringLiteral("ELSE");
inline const QString While = QStringLiteral("WHILE");
inline const QString Repeat = QStringLiteral("REPEAT");
inline const QString Try = QStringLiteral("TRY");
inline const QString Begin = QStringLiteral("BEGIN");
inline const QString Case = QStringLiteral("CASE");
inline const QString Of = QStringLiteral("OF");
inline const QString BoolExpression = QStringLiteral("logický výraz");
inline const QString Constant = QStringLiteral("konstantu");
inline const QString VariableName = QStringLiteral("název proměnné");
inline const QString Program = QStringLiteral("PROGRAM");
inline const QString ProgramName = QStringLiteral("jméno programu");
inline const QString EndOfFile = QStringLiteral("konec souboru");
inline const QString ProcOrFunc = QStringLiteral("PROCEDURE nebo FUNCTION");
inline const QString FuncName = QStringLiteral("jmeno funkce");
inline const QString ProcName = QStringLiteral("jmeno procedury");
inline const QString VariableIdentifier = QStringLiteral("identifikátor proměnné");
inline const QString TypeIdentifier = QStringLiteral("identifikátor typu");
}  // namespace Expect
