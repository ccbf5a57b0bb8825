#pragma once
// The lexical layer of the condition and expression language: the table of
// operator words (their positions are the operator codes), small scanners
// over a text, the search for the operator at which a text is split, and the
// syntax error with its position.
//
// Positions count characters from 1; a position of 0 means past the end of
// the text.
#include "core/model/element.h"

#include <QString>

// A syntax error of the condition language; Pos counts from 1 in the text
// being compiled.
class SyntaxExcept : public Exception {
public:
    SyntaxExcept(const QString& message, int pos) : Exception(message), Pos(pos) {}
    static SyntaxExcept CreatePos(const QString& message, int pos) { return SyntaxExcept(message, pos); }
    int Pos = 0;
};

// Operator codes: positions of the words in the operator table (1-based).
enum TOperatorCode : int {
    opNone = 0,
    opMatch = 1, opContainsText, opStartsText, opEndsText, opFindToLevel,
    opClass, opAncestor, opExistsProp,
    opRound, opTrunc, opCos, opSin, opArcTan, opExp, opFrac, opLn, opSqr, opSqrt,
    opOdd, opAbs, opNot, opAnd, opOr, opMod, opDiv,
    opLess, opGreater, opEqual, opLessEqual, opGreaterEqual, opNotEqual,
    opPlus, opMinus, opTimes, opDivide,
    opToBoolean, opToChar, opToByte, opToFloat, opToString, opToInteger,
    opIs, opNil,
    opLast = opNil
};

// The code of an operator word (letter case ignored), 0 for none.
int LookupOperator(const QString& word);
// The word of a code, empty outside 1..43.
QString OperatorWord(int code);

// Moves the position over spaces; 0 when only spaces remain or when the
// position is 0 or beyond the text.
int SkipBlanks(const QString& text, int pos);
// Nothing but spaces from the position on (or the position is 0 or beyond).
bool IsBlankFrom(const QString& text, int pos);
// Skips spaces and takes name characters; pos becomes the position after
// them (0 at the end of the text).
QString ScanIdentifier(const QString& text, int& pos);
// Skips spaces and takes digits and dots.
QString ScanNumber(const QString& text, int& pos);
// Skips spaces, steps over the opening quote and takes everything up to the
// next single quote; pos ends after the closing quote (0 at the end).
QString ScanString(const QString& text, int& pos);
// Skips spaces and takes the parenthesised group starting there; answers
// the text between the parentheses, pos after the ")" (0 at the end).
// Raises "Ocekavam: (" or "Ocekavam: )".
QString ScanParenthesized(const QString& text, int& pos);

// The operator at which the text is split: its text as written and the
// position just after it (0 when it ends the text). False when the text has
// no operator outside quotes and parentheses. Raises SyntaxExcept for
// unclosed quotes and parentheses.
bool FindMainOperator(const QString& text, QString& op, int& pos);
