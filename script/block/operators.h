#pragma once
// The expression nodes of a block-structured program. Every node is a tool:
// DoIt evaluates it and leaves its value, a fresh typed value element that
// nobody owns, in Output (none when the node yields nothing); the consumer
// releases it with CleanData or takes it over. GetTypeInfo answers the
// types the node can yield, which the compiler asks before it accepts an
// expression.
//
// Operators fail with the base language error TLangError (never the
// run-time kind), so no TRY block catches them; the operands' values they
// took over are released on the way out.
#include "core/tools/technology.h"
#include "core/values/values.h"

#include <array>
#include <optional>

// One flag per TType, in the enumeration's order.
using TOilTypeFlags = std::array<bool, 8>;

// Frees a value element that nobody owns (a fresh value); leaves an owned
// one alone.
void FreeOilValue(TTypeElement* value);

class TOilOperator;

// A value taken over from a node: freed when it goes unless released.
class TOilValue {
public:
    explicit TOilValue(TTypeElement* v = nullptr) : m_v(v) { }
    ~TOilValue() { FreeOilValue(m_v); }
    TOilValue(const TOilValue&) = delete;
    TOilValue& operator=(const TOilValue&) = delete;
    TTypeElement* get() const { return m_v; }
    TTypeElement* operator->() const { return m_v; }
    explicit operator bool() const { return m_v != nullptr; }
    TTypeElement* release()
    {
        TTypeElement* v = m_v;
        m_v = nullptr;
        return v;
    }
    void reset(TTypeElement* v = nullptr)
    {
        FreeOilValue(m_v);
        m_v = v;
    }

private:
    TTypeElement* m_v;
};

// Evaluates a node and takes its value over at once. The same node may be
// evaluated again before the value is used (a routine calling itself from
// an operand): a value left in the node's Output would then be lost, so
// every consumer takes it out first.
TTypeElement* TakeOilValue(TOilOperator* op);

class TOilOperator : public TTechnology {
    KAVRA_CLASS(TOilOperator, TTechnology)
public:
    ~TOilOperator() override;

    // Operators start with the tool's DoIt and clear Output.
    void DoIt() override;
    // The value of the last DoIt (not the tool's reference-number output:
    // the node keeps it directly, it is asked for on every step).
    TTypeElement* Output() const { return FOutput; }
    // Takes the value over: Output is cleared without freeing it.
    TTypeElement* TakeOutput()
    {
        TTypeElement* v = FOutput;
        FOutput = nullptr;
        return v;
    }

    virtual bool GetTypeItem(TType t) const;
    virtual void SetTypeItem(TType t, bool on);
    const std::optional<TOilTypeFlags>& FTypeList() const { return m_typeList; }
    void SetFTypeList(const std::optional<TOilTypeFlags>& list) { m_typeList = list; }
    virtual void CleanOperands() { }
    virtual void CleanData();
    // Allocates the type list and fills it (the base yields no type).
    virtual void GetTypeInfo();
    virtual void ClearTypeInfo() { m_typeList.reset(); }
    // Whether the node can yield any type at all.
    virtual bool TypeCheck();
    // GetTypeInfo, the flags, ClearTypeInfo.
    TOilTypeFlags PossibleTypes();

    // Chains. A node whose value is made from the value of one operand
    // evaluated first, its chain operand, is a link: a sum of many terms or a
    // path of many selectors is a long left-deep chain of links. A chain is
    // evaluated from its deepest link up and freed from its head down, each
    // in a loop (never by each link asking the one below it), so that its
    // length does not deepen the stack.
    virtual TOilOperator* ChainOperand() const { return nullptr; }
    // A link's value made from its chain operand's value, which it takes
    // over (none when the operand yielded none). The base yields nothing.
    virtual TTypeElement* ChainValue(TTypeElement* first);
    // Whether the node's possible types follow from its chain operand's
    // (ChainTypes); then the chain's types are worked out in a loop too.
    virtual bool TypesFromChain() const { return false; }
    // The types a link can yield when its chain operand can yield first.
    virtual TOilTypeFlags ChainTypes(const TOilTypeFlags& first);

protected:
    // The value of the chain this node heads: its links below it evaluated
    // deepest first, then this one's ChainValue.
    TTypeElement* ChainValueOf();
    // GetTypeInfo of a node whose types follow from its chain operand.
    void ChainTypeInfo();

    void SetOutputValue(TTypeElement* v) { FOutput = v; }
    // A fresh type list with every flag clear.
    TOilTypeFlags& NewTypeList()
    {
        m_typeList = TOilTypeFlags {};
        return *m_typeList;
    }

    TTypeElement* FOutput = nullptr;

private:
    std::optional<TOilTypeFlags> m_typeList;
};

// An operator with one operand. FFirstResult (and FSecondResult) hold the
// operands' values taken over by EvaluateFirst (EvaluateSecond) until
// CleanOperands frees them; the operators themselves keep the values they
// work on in locals, so that a nested evaluation of the same node (a
// routine calling itself from an operand) cannot touch them.
class TOilPtrOperator : public TOilOperator {
    KAVRA_CLASS(TOilPtrOperator, TOilOperator)
public:
    ~TOilPtrOperator() override { FreeOilValue(m_firstResult); }
    virtual void SetFirstOperator(TOilOperator* op);
    virtual TOilOperator* FirstOperator() const { return m_first; }
    // The first operand is the chain operand: DoIt leaves ChainValueOf in
    // Output.
    TOilOperator* ChainOperand() const override { return m_first; }
    void DoIt() override;
    virtual void SetFFirstResult(TTypeElement* v) { m_firstResult = v; }
    virtual TTypeElement* FFirstResult() const { return m_firstResult; }
    // Runs the operand and keeps its value as FFirstResult (none without an
    // operand).
    virtual void EvaluateFirst();
    void CleanOperands() override;

protected:
    TOilOperator* m_first = nullptr;
    TTypeElement* m_firstResult = nullptr;
};

// An operator with two operands.
class TOilTwoPtrOperator : public TOilPtrOperator {
    KAVRA_CLASS(TOilTwoPtrOperator, TOilPtrOperator)
public:
    ~TOilTwoPtrOperator() override { FreeOilValue(m_secondResult); }
    virtual void SetSecondOperator(TOilOperator* op);
    virtual TOilOperator* SecondOperator() const { return m_second; }
    virtual void SetFSecondResult(TTypeElement* v) { m_secondResult = v; }
    virtual TTypeElement* FSecondResult() const { return m_secondResult; }
    // Runs the second operand only when the first yielded a value.
    virtual void EvaluateSecond();
    void CleanOperands() override;

protected:
    // Takes both operands' values over, the first one's given, each
    // required (error 12 otherwise).
    void TakeBoth(TTypeElement* first, TOilValue& a, TOilValue& b);
    TOilOperator* m_second = nullptr;
    TTypeElement* m_secondResult = nullptr;
};

// A literal: Output is a copy of the constant, never the constant itself.
class TOilConst : public TOilOperator {
    KAVRA_CLASS(TOilConst, TOilOperator)
public:
    TTypeElement* Constant() const { return m_constant; }
    // Owns the constant; the previous one is freed.
    virtual void SetConstant(TTypeElement* c);
    void DoIt() override;
    void GetTypeInfo() override;

private:
    TTypeElement* m_constant = nullptr;
};

class TOilUnMinus : public TOilPtrOperator {
    KAVRA_CLASS(TOilUnMinus, TOilPtrOperator)
public:
    TTypeElement* ChainValue(TTypeElement* first) override;
    bool TypesFromChain() const override { return true; }
    TOilTypeFlags ChainTypes(const TOilTypeFlags& first) override;
    void GetTypeInfo() override { ChainTypeInfo(); }
};

class TOilNot : public TOilPtrOperator {
    KAVRA_CLASS(TOilNot, TOilPtrOperator)
public:
    TTypeElement* ChainValue(TTypeElement* first) override;
    bool TypesFromChain() const override { return true; }
    TOilTypeFlags ChainTypes(const TOilTypeFlags& first) override;
    void GetTypeInfo() override { ChainTypeInfo(); }
};

// The arithmetic operators share one evaluation: the pair of operand types
// picks a row of the operator's table (integral, floating, text), and the
// row's function makes the result or there is none and the types mismatch.
struct TOilArithmetic;

class TOilArithOperator : public TOilTwoPtrOperator {
    KAVRA_CLASS(TOilArithOperator, TOilTwoPtrOperator)
public:
    TTypeElement* ChainValue(TTypeElement* first) override;
    bool TypesFromChain() const override { return true; }
    TOilTypeFlags ChainTypes(const TOilTypeFlags& first) override;
    void GetTypeInfo() override { ChainTypeInfo(); }

protected:
    virtual const TOilArithmetic& Arithmetic() const;
};

class TOilPlus : public TOilArithOperator {
    KAVRA_CLASS(TOilPlus, TOilArithOperator)
protected:
    const TOilArithmetic& Arithmetic() const override;
};

class TOilMinus : public TOilArithOperator {
    KAVRA_CLASS(TOilMinus, TOilArithOperator)
protected:
    const TOilArithmetic& Arithmetic() const override;
};

class TOilKrat : public TOilArithOperator {
    KAVRA_CLASS(TOilKrat, TOilArithOperator)
protected:
    const TOilArithmetic& Arithmetic() const override;
};

class TOilDeleno : public TOilArithOperator {
    KAVRA_CLASS(TOilDeleno, TOilArithOperator)
protected:
    const TOilArithmetic& Arithmetic() const override;
};

class TOilMod : public TOilArithOperator {
    KAVRA_CLASS(TOilMod, TOilArithOperator)
protected:
    const TOilArithmetic& Arithmetic() const override;
};

class TOilDiv : public TOilArithOperator {
    KAVRA_CLASS(TOilDiv, TOilArithOperator)
protected:
    const TOilArithmetic& Arithmetic() const override;
};

// The six comparisons: the first operand's type picks how the two values
// are compared; the operator's own table turns the outcome into its truth.
class TOilCompare : public TOilTwoPtrOperator {
    KAVRA_CLASS(TOilCompare, TOilTwoPtrOperator)
public:
    // Outcome of comparing two values.
    enum TOrder : int { Less = 0, Equal = 1, Greater = 2, Unordered = 3 };
    TTypeElement* ChainValue(TTypeElement* first) override;
    bool TypesFromChain() const override { return true; }
    TOilTypeFlags ChainTypes(const TOilTypeFlags& first) override;
    void GetTypeInfo() override { ChainTypeInfo(); }

protected:
    // The truth for each outcome (Less, Equal, Greater, Unordered).
    virtual const std::array<bool, 4>& Truth() const;
    // Only = and <> compare truth values.
    virtual bool IsEquality() const { return false; }
    // = answers equal for numbers closer than 1e-13; <> only for identical.
    virtual bool ApproximateEquality() const { return false; }
};

class TOilVetsi : public TOilCompare {
    KAVRA_CLASS(TOilVetsi, TOilCompare)
protected:
    const std::array<bool, 4>& Truth() const override;
};

class TOilMensi : public TOilCompare {
    KAVRA_CLASS(TOilMensi, TOilCompare)
protected:
    const std::array<bool, 4>& Truth() const override;
};

class TOilVetsiRovno : public TOilCompare {
    KAVRA_CLASS(TOilVetsiRovno, TOilCompare)
protected:
    const std::array<bool, 4>& Truth() const override;
};

class TOilMensiRovno : public TOilCompare {
    KAVRA_CLASS(TOilMensiRovno, TOilCompare)
protected:
    const std::array<bool, 4>& Truth() const override;
};

class TOilRovno : public TOilCompare {
    KAVRA_CLASS(TOilRovno, TOilCompare)
protected:
    const std::array<bool, 4>& Truth() const override;
    bool IsEquality() const override { return true; }
    bool ApproximateEquality() const override { return true; }
};

class TOilRuzne : public TOilCompare {
    KAVRA_CLASS(TOilRuzne, TOilCompare)
protected:
    const std::array<bool, 4>& Truth() const override;
    bool IsEquality() const override { return true; }
};

// AND and OR: the first operand decides alone when it can.
class TOilLogic : public TOilTwoPtrOperator {
    KAVRA_CLASS(TOilLogic, TOilTwoPtrOperator)
public:
    TTypeElement* ChainValue(TTypeElement* first) override;
    bool TypesFromChain() const override { return true; }
    TOilTypeFlags ChainTypes(const TOilTypeFlags& first) override;
    void GetTypeInfo() override { ChainTypeInfo(); }

protected:
    // The first operand's value that settles the result without the second.
    virtual bool Deciding() const { return false; }
};

class TOilAnd : public TOilLogic {
    KAVRA_CLASS(TOilAnd, TOilLogic)
protected:
    bool Deciding() const override { return false; }
};

class TOilOr : public TOilLogic {
    KAVRA_CLASS(TOilOr, TOilLogic)
protected:
    bool Deciding() const override { return true; }
};

// Type groups of the operators.
inline bool IsIntegralType(TType t) { return t == _Byte || t == _Integer; }
inline bool IsNumericType(TType t) { return t == _Byte || t == _Integer || t == _Float; }
inline bool IsTextType(TType t) { return t == _Char || t == _String; }
