#pragma once
// Interpret tables turn an element (the tool's Input) into a text Result
// without program code of their own: the simple table looks one property
// value up in a list of key-value pairs; the condition table tests rows of
// the condition language in order, and the first row whose condition holds
// for the element gives the result: a constant, or the value of an
// expression over the element. Without a match Result is ElseValue.
//
// A row's text is "condition, result": the text is cut at its first comma
// and both parts trimmed; a result that begins with a digit is a constant,
// any other is an expression. A text without a comma gives a row that never
// matches.
#include "core/tools/tool.h"

#include <memory>

class TCondition;
class TOperator;

// One row of a condition table; its Name holds the whole row text.
class TITItem : public TOwnerElement {
    KAVRA_CLASS(TITItem, TOwnerElement)
public:
    TITItem();
    ~TITItem() override;
    static void DescribeClass(TClassBuilder<TITItem>& b);

    // Compiles the row from the text (above). The former condition and
    // expression are dropped first; a part the compiler refuses is left
    // out (a row without condition never matches).
    void SetText(const QString& text);
    // Kept empty: the row text is the row's Name.
    QString Text() const { return m_text; }

    TCondition* Condition() const { return m_condition.get(); }
    TOperator* Expression() const { return m_expression.get(); }
    QString Result;

    // Whether the row's condition holds for the element (never without a
    // condition).
    bool Matches(TElement* element);
    // The row's answer for the element: the expression's value as text
    // when it has one and it gave a value (otherwise unchanged), else the
    // constant Result.
    void Answer(TElement* element, QString& result);

private:
    std::unique_ptr<TCondition> m_condition;
    std::unique_ptr<TOperator> m_expression;
    QString m_text;
};

class TSimpleInterpretTable : public TResultTool {
    KAVRA_CLASS(TSimpleInterpretTable, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TSimpleInterpretTable>& b);

    // "key, value": a string element named key holding value (no comma:
    // nothing).
    void SetNextItem(const QString& text);
    // With a PropertyName: Result is the value of the item named by the
    // input's property of that name, or ElseValue.
    void DoIt() override;

    QString PropertyName;
    QString ElseValue;
};

class TInterpretTable : public TResultTool {
    KAVRA_CLASS(TInterpretTable, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TInterpretTable>& b);

    QString FileName() const { return m_fileName; }
    // Every line of the file becomes a row, in order; a missing file adds
    // none. A file that cannot be read adds none either and is told as
    // engine message 8.
    void SetFileName(const QString& name);
    // Appends a row of that text.
    TITItem* SetNextItem(const QString& text);
    void DoIt() override;

    QString ElseValue;

private:
    QString m_fileName;
};

void RegisterInterpretTableClasses();
