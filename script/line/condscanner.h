#pragma once
// The lexical layer of the condition and expression language: the table of
// operator words (their positions are the operator codes), small scanners
// over a text, the search for the operators at which a text is split, and
// the syntax error with its position.
//
// Grammar, weakest level first; every binary level is left-associative,
// blanks are spaces only, words ignore letter case:
//
//   expr     := level1
//   level1   := level2 { ("AND" | "OR") level2 }           -- one level
//   level2   := level3 { ("<" | ">" | "=" | "<=" | ">=" | "<>") level3 }
//   level3   := level4 { ("CONTAINSTEXT" | "STARTSTEXT" | "ENDSTEXT" | "MATCH"
//                         | "IS" | "MOD" | "DIV") level4 }
//   level4   := level5 { ("+" | "-") level5 }    -- a sign with no operand
//                                                  before it is unary
//   level5   := single { ("*" | "/") single }
//   single   := "'" chars "'" | "(" expr ")" | ("+" | "-") expr
//             | number | "NOT" expr | "NIL" | function "(" expr ")"
//             | name
//
// MOD and DIV bind more weakly than "+" and "-". An operator is found by
// walking the text outside quotes and parentheses; a level's operators are
// all found in one walk, and "(" is stepped over through a table of where
// each group closes, so that compiling takes time linear in the text.
//
// Positions count characters from 1; a position of 0 means past the end of
// the text.
#include "core/model/element.h"

#include <QString>
#include <QStringView>

#include <vector>

// A syntax error of the condition language; Pos counts from 1 in the text
// being compiled.
class SyntaxExcept : public Exception {
public:
    SyntaxExcept(const QString& message, int pos) : Exception(message), Pos(pos) { }
    static SyntaxExcept CreatePos(const QString& message, int pos) { return SyntaxExcept(message, pos); }
    int Pos = 0;
};

// Operator codes: positions of the words in the operator table (1-based).
enum TOperatorCode : int {
    opNone = 0,
    opMatch = 1,
    opContainsText,
    opStartsText,
    opEndsText,
    opFindToLevel,
    opClass,
    opAncestor,
    opExistsProp,
    opRound,
    opTrunc,
    opCos,
    opSin,
    opArcTan,
    opExp,
    opFrac,
    opLn,
    opSqr,
    opSqrt,
    opOdd,
    opAbs,
    opNot,
    opAnd,
    opOr,
    opMod,
    opDiv,
    opLess,
    opGreater,
    opEqual,
    opLessEqual,
    opGreaterEqual,
    opNotEqual,
    opPlus,
    opMinus,
    opTimes,
    opDivide,
    opToBoolean,
    opToChar,
    opToByte,
    opToFloat,
    opToString,
    opToInteger,
    opIs,
    opNil,
    opLast = opNil
};

// The code of an operator word (letter case ignored), 0 for none.
int LookupOperator(const QString& word);
// The word of a code, empty outside 1..43.
QString OperatorWord(int code);

// Moves the position over spaces; 0 when only spaces remain or when the
// position is 0 or beyond the text.
int SkipBlanks(QStringView text, int pos);
// Nothing but spaces from the position on (or the position is 0 or beyond).
bool IsBlankFrom(QStringView text, int pos);
// Skips spaces and takes name characters; pos becomes the position after
// them (0 at the end of the text).
QString ScanIdentifier(QStringView text, int& pos);
// Skips spaces and takes digits and dots.
QString ScanNumber(QStringView text, int& pos);
// Skips spaces, steps over the opening quote and takes everything up to the
// next single quote; pos ends after the closing quote (0 at the end).
QString ScanString(QStringView text, int& pos);
// Skips spaces and takes the parenthesised group starting there; answers
// the text between the parentheses, pos after the ")" (0 at the end).
// Raises "Ocekavam: (" or "Ocekavam: )".
QString ScanParenthesized(QStringView text, int& pos);

// The operator at which the text is split: its text as written and the
// position just after it (0 when it ends the text). False when the text has
// no operator outside quotes and parentheses. Raises SyntaxExcept for
// unclosed quotes and parentheses.
bool FindMainOperator(const QString& text, QString& op, int& pos);

// A text prepared for compiling: for every "(" the index of the ")" that
// closes it (parentheses are counted inside quotes too, as
// ScanParenthesized counts them), worked out once in linear time.
class TCondSource {
public:
    explicit TCondSource(const QString& text);
    const QString& Text() const { return m_text; }
    // The index of the ")" closing the "(" at index i, -1 when it is never
    // closed or i holds no "(".
    qsizetype CloseOf(qsizetype i) const { return m_close[size_t(i)]; }

private:
    QString m_text;
    std::vector<qint32> m_close;
};

// An operator found by FindMainOperators: indices from the start of the
// range searched.
struct TFoundOperator {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The operators of the weakest level present in source[begin, end), left to
// right (the last one is the one FindMainOperator answers for that text);
// empty when there is none; level (when given) becomes that level, 1..5 as in
// the grammar above, 0 for none. Raises SyntaxExcept, with positions counted
// from begin, for quotes and groups left open inside the range.
std::vector<TFoundOperator> FindMainOperators(
    const TCondSource& source, qsizetype begin, qsizetype end, int* level = nullptr);

// The text [begin, end) of a source, split at its last main operator,
// would find another operator of that level ending right at its end (a word
// operator glued to a following MATCH): checked without walking the text.
bool EndsWithGluedOperator(const TCondSource& source, qsizetype begin, qsizetype end, qsizetype previousEnd);

// The group of source[begin, end) opening at index open (from begin): the
// index after its ")" relative to begin. Raises "Ocekavam: )" at the end of
// the range when it does not close inside it.
qsizetype SkipGroup(const TCondSource& source, qsizetype begin, qsizetype end, qsizetype open);
