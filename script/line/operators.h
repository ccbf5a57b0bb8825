#pragma once
// The operator tree of a compiled condition or expression. Every node is a
// tool whose DoIt leaves the node's value as a typed value element in
// Output, computed from the values of its operands (its tools); a missing
// value (no Output) answers every type mismatch and every operand that
// cannot be read, and spreads upwards. Leaves are constants, script
// variables and property reads of the element under test, which reaches
// them through one parameter table shared by the whole tree.
//
// Protocol: the caller sets parameter 0 (SetParamItem(0, element)), runs
// DoIt of the root, reads Output and then calls CleanData of the root.
// Each operator releases its operands' values right after use.
#include "core/tools/technology.h"
#include "core/values/values.h"

#include <array>
#include <memory>
#include <unordered_map>

class TOperator;

namespace dx::cmdline {
// Raised whenever what a name in a script stands for may have changed: a
// variable declared, an interpreter given other variable lists, compiled
// trees dropped. What was found by name while it stays the same still
// holds, as long as the element found is alive.
extern quint64 g_scopeChanges;
}  // namespace dx::cmdline

// The parameter table: references indexed from 0 (not owned).
class TShortList : public TOwnerElement {
    KAVRA_CLASS(TShortList, TOwnerElement)
public:
    // Raises EListError outside the list.
    TElement* GetItem(int index) const
    {
        if (index < 0 || index >= int(FList.size())) throwIndex(index);
        return FList[size_t(index)];
    }
    // Extends the list by repeating the reference until it has index + 1
    // entries, then sets the entry.
    void SetItem(int index, TElement* item)
    {
        if (index >= 0 && index < int(FList.size()))
            FList[size_t(index)] = item;
        else
            extendTo(index, item);
    }
    int Count() const { return int(FList.size()); }

    // Every node of a tree owns its one table, so a long chain gives the
    // table as many owners: each is added and removed in constant time
    // (their order is not kept), which keeps freeing a tree linear.
    ~TShortList() override;
    int GetOwnersCount() const override { return int(m_owners.size()); }
    TEntity* GetOwnerEntity(int index) const override;
    void PutOwner(int index, TEntity* owner) override
    {
        AddOwner(owner);
        (void)index;
    }
    void AddOwner(TEntity* owner) override;
    void RemoveOwner(TEntity* owner) override;
    bool IsMyOwner(const TEntity* owner) const override { return m_ownerAt.count(owner) != 0; }
    bool NoOwners() const override { return m_owners.empty(); }
    TEntity* FindOwnerClass(TElementClass cls) const override;
    TEntity* FindOwnerName(const QString& name) const override;

private:
    [[noreturn]] static void throwIndex(int index);
    void extendTo(int index, TElement* item);
    std::vector<TElement*> FList;
    std::vector<TEntity*> m_owners;
    std::unordered_multimap<const TEntity*, size_t> m_ownerAt;  // owner -> index in m_owners
};

// The result-type table of a type query: one flag per TType.
using TTypeFlags = std::array<bool, 8>;

// A value without a value element: what a leaf answers to a parent that
// only needs to look at it (comparisons), so that evaluating a condition
// over many elements creates nothing per element.
struct TScalar {
    TType type = _Other;
    double num = 0;                 // numeric types
    qint64 whole = 0;               // _Byte, _Integer; _Char code; _Boolean 0/1; _Pointer reference number
    const QString* text = nullptr;  // _String
    QString store;                  // a text owned by the scalar
    TElement* element = nullptr;    // _Pointer
};

class TOperator : public TTechnology {
    KAVRA_CLASS(TOperator, TTechnology)
public:
    ~TOperator() override;
    static void DescribeClass(TClassBuilder<TOperator>& b);

    // The operations of every operator; this root answers none of them.
    virtual void SetFirstOperator(TOperator*) { }
    virtual TOperator* GetFirstOperator() const { return nullptr; }
    virtual void SetSecondOperator(TOperator*) { }
    virtual TOperator* GetSecondOperator() const { return nullptr; }
    virtual void SetFirstResult(TTypeElement*) { }
    virtual TTypeElement* GetFirstResult() const { return nullptr; }
    virtual void SetSecondResult(TTypeElement*) { }
    virtual TTypeElement* GetSecondResult() const { return nullptr; }
    virtual void SetParamsIndex(int) { }
    virtual int GetParamsIndex() const { return 0; }
    virtual void CleanOperands() { }
    virtual void SetParamsTable(TShortList*) { }
    virtual TShortList* GetParamsTable() { return nullptr; }
    virtual bool GetTypeItem(TType) const { return false; }
    virtual void SetTypeItem(TType, bool) { }
    virtual TTypeFlags* GetTypeList() const { return nullptr; }
    virtual void SetTypeList(TTypeFlags*) { }
    virtual void SetParamItem(int, TElement*) { }
    virtual TElement* GetParamItem(int) { return nullptr; }
    virtual void EvaluateFirst() { }
    virtual void EvaluateSecond() { }
    virtual void SpreadParameters() { }
    virtual void CleanData() { }
    virtual bool TypeCheck() { return false; }
    virtual void GetTypeInfo() { }
    virtual void ClearTypeInfo() { }

    // The node's truth value: 1 true, 0 false, -1 no value or no truth
    // value. The same answer as DoIt, without leaving a value; nothing of
    // the node's is left over.
    virtual int Truth();
    // Leaves only (constants, property reads): their value as a scalar
    // (has: whether there is one) without running DoIt; false for other
    // nodes.
    virtual bool LeafScalar(TScalar&, bool&) { return false; }

    // Whether evaluating the tree under this node runs nothing but
    // constants and arithmetic, comparison and Boolean operators (no
    // property reads, searches or conversions that could call into other
    // objects). Worked out once, for the tree as it is then: for trees
    // that are not changed after they were compiled.
    bool EvaluatesInPlace();

    // Keeps Value() in step with Output.
    void SetOutput(TElement* e) override;
    // The current value (Output as a typed value), without a handle lookup.
    TTypeElement* Value() const { return m_value; }

protected:
    friend class TOnePtrOperator;
    friend class TTwoPtrOperator;

    // Runs an operand's DoIt on behalf of its parent.
    static void RunAsOperand(TOperator* op);
    // Makes v the Output; a value made by MakeValue or a constant.
    void SetValue(TTypeElement* v, bool spare);
    // A value element of the class for this evaluation. The value of an
    // operand is seen only by its parent, which releases it right after
    // use, so an operand reuses one element per value type instead of
    // allocating one per evaluation. A root hands its value to its caller,
    // who may keep it; one the caller let go of (CleanData found it
    // without owners, where it used to be freed) is used again.
    template <class T> T* MakeValue()
    {
        TTypeElement*& s = m_spare[spareSlot<T>()];
        if (!m_isOperand) {
            // A root's value that came back unkept (see DropValue) is used
            // again; it leaves the spares while it is out.
            T* v = (s && s->NoOwners()) ? static_cast<T*>(s) : new T();
            s = nullptr;
            return v;
        }
        if (!s) s = new T();
        return static_cast<T*>(s);
    }
    // A root's value that nobody kept becomes a spare instead of being
    // freed, when it is of a value class this node makes; false otherwise.
    bool KeepRootValue(TTypeElement* v);
    void SetBoolean(bool v);
    void SetInteger(qint32 v);
    void SetFloat(double v);
    void SetString(const QString& v);
    void SetString(QString&& v);
    void SetChar(QChar v);
    void SetByte(quint8 v);
    void SetPointer(TElement* e);
    // An integer when it fits 32 bits, else the float.
    void SetWhole(double v);
    // Output becomes nothing; a value nobody else owns is released.
    void DropValue();
    // Marks the node as another operator's operand.
    void SetIsOperand(bool v) { m_isOperand = v; }

    TTypeElement* m_value = nullptr;
    bool m_valueIsSpare = false;
    bool m_isOperand = false;
    // Set while the parent evaluates this operand: the value goes to the
    // parent through Value() only, Output is not kept in step.
    bool m_quiet = false;
    bool m_outputSet = false;  // Output names a value
    qint8 m_inPlace = -1;      // EvaluatesInPlace, -1 not yet known
    // A link of a long left-deep chain that already ran for its parent: the
    // parent's RunAsOperand takes the value as it is (see RunAsOperand).
    bool m_ready = false;
    qint8 m_link = -1;  // chainLink, -1 not yet known

private:
    // Whether this node is of a two-operand class whose evaluation starts by
    // running its first operand through RunAsOperand.
    bool chainLink();
    // The first operand when both it and this node are chain links.
    TOperator* chainNext();

    template <class T> static constexpr int spareSlot()
    {
        if constexpr (std::is_same_v<T, TBooleanElement>)
            return _Boolean;
        else if constexpr (std::is_same_v<T, TCharElement>)
            return _Char;
        else if constexpr (std::is_same_v<T, TByteElement>)
            return _Byte;
        else if constexpr (std::is_same_v<T, TFloatElement>)
            return _Float;
        else if constexpr (std::is_same_v<T, TStringElement>)
            return _String;
        else if constexpr (std::is_same_v<T, TIntegerElement>)
            return _Integer;
        else if constexpr (std::is_same_v<T, TPointerElement>)
            return _Pointer;
        else
            return _Other;
    }
    std::array<TTypeElement*, 8> m_spare {};
};

class TNoPtrOperator : public TOperator {
    KAVRA_CLASS(TNoPtrOperator, TOperator)
public:
    ~TNoPtrOperator() override;
    void SetParamsIndex(int index) override { FIndex = index; }
    int GetParamsIndex() const override { return FIndex; }
    void SetParamsTable(TShortList* table) override;
    TShortList* GetParamsTable() override;
    bool GetTypeItem(TType t) const override;
    void SetTypeItem(TType t, bool flag) override;
    TTypeFlags* GetTypeList() const override { return FTypeList.get(); }
    void SetTypeList(TTypeFlags* list) override { FTypeList.reset(list); }
    void SetParamItem(int index, TElement* item) override;
    TElement* GetParamItem(int index) override;
    void CleanData() override;
    bool TypeCheck() override;
    void GetTypeInfo() override;
    void ClearTypeInfo() override;

protected:
    // The element under test: the parameter at ParamsIndex.
    TElement* ElementUnderTest();
    // A fresh table with every flag cleared.
    TTypeFlags& NewTypeList();

    std::unique_ptr<TTypeFlags> FTypeList;
    TShortList* FParamsTable = nullptr;
    int FIndex = 0;
};

class TOnePtrOperator : public TNoPtrOperator {
    KAVRA_CLASS(TOnePtrOperator, TNoPtrOperator)
public:
    // Frees the operands one after another from a list rather than each
    // inside its parent's destructor: a tree of any depth is freed without
    // a deeper stack.
    ~TOnePtrOperator() override;
    void SetFirstOperator(TOperator* op) override;
    TOperator* GetFirstOperator() const override { return FFirstOperator; }
    void SetFirstResult(TTypeElement* v) override { FFirstResult = v; }
    TTypeElement* GetFirstResult() const override { return FFirstResult; }
    void SetParamsTable(TShortList* table) override;
    void EvaluateFirst() override;
    void CleanOperands() override;
    void GetTypeInfo() override;

protected:
    // The frame of a one-operand operator's DoIt: the node's value is
    // cleared, the operand runs, compute(a, type of a) sets the node's value
    // from the operand's value (a is null when it has none), and the
    // operand's value is let go of after.
    template <class Compute> void EvaluateUnary(Compute&& compute);
    // A float function: a number operand x gives f(x) when domain(x) holds,
    // anything else no value.
    template <class Function, class Domain> void EvaluateFloat(Function f, Domain domain);
    // Type flags of the first operand after its GetTypeInfo (all clear
    // without operand).
    TTypeFlags FirstTypes();
    // Puts an operand into one of the slots: the previous one is freed as a
    // sub-tool, the new one becomes a sub-tool marked as an operand.
    void ReplaceOperand(TOperator*& slot, TTypeElement*& result, TOperator* op);
    // Empties the slot: the operand stops being a sub-tool and is freed
    // (after this node, when a tree is being freed) unless another owner
    // keeps it.
    void ReleaseOperand(TOperator*& slot);

    TOperator* FFirstOperator = nullptr;
    TTypeElement* FFirstResult = nullptr;
};

class TTwoPtrOperator : public TOnePtrOperator {
    KAVRA_CLASS(TTwoPtrOperator, TOnePtrOperator)
public:
    ~TTwoPtrOperator() override;
    void SetFirstOperator(TOperator* op) override;
    void SetSecondOperator(TOperator* op) override;
    TOperator* GetSecondOperator() const override { return FSecondOperator; }
    void SetSecondResult(TTypeElement* v) override { FSecondResult = v; }
    TTypeElement* GetSecondResult() const override { return FSecondResult; }
    void SetParamsTable(TShortList* table) override;
    void EvaluateSecond() override;
    void CleanOperands() override;

protected:
    TTypeFlags SecondTypes();

    // The frame of a two-operand operator's DoIt: the node's value is
    // cleared, both operands run, compute(a, type of a, b, type of b) sets
    // the node's value when both have a value, and their values are let go
    // of after (a compute that throws lets go of them first).
    template <class Compute> void EvaluateBinary(Compute&& compute);

    // A number held by a constant: whole (an integer) or not (a float).
    struct TNumber {
        bool whole = false;
        qint32 i = 0;
        double f = 0;
    };
    // When both operands are constants (exactly TConstOperator) holding an
    // integer or a float value element: runs them as EvaluateFirst and
    // EvaluateSecond would, lets go of their values as CleanOperands would,
    // and answers their numbers. False, with nothing run, otherwise.
    bool ConstNumbers(TNumber& a, TNumber& b) { return m_constOperands != 0 && constNumbers(a, b, true); }
    // The same numbers for a parent that reads constants without running
    // them (comparisons read leaves by LeafScalar).
    bool ConstNumbersUnrun(TNumber& a, TNumber& b)
    {
        return m_constOperands != 0 && constNumbers(a, b, false);
    }
    // As EvaluateBinary, but two number constants go to fast(x, y) as
    // their TNumbers, without value elements.
    template <class Fast, class Compute> void EvaluateArithmetic(Fast&& fast, Compute&& compute);

    TOperator* FSecondOperator = nullptr;
    TTypeElement* FSecondResult = nullptr;

private:
    bool constNumbers(TNumber& a, TNumber& b, bool run);
    qint8 m_constOperands = -1;  // both operands are constants: -1 not yet known
};

// A constant leaf; its value is a child (a script variable used as a
// constant gains this node as a further owner and survives the tree).
class TConstOperator : public TNoPtrOperator {
    KAVRA_CLASS(TConstOperator, TNoPtrOperator)
    friend class TTwoPtrOperator;

public:
    static void DescribeClass(TClassBuilder<TConstOperator>& b);
    TTypeElement* GetConstant() const { return FConst; }
    void SetConstant(TTypeElement* value);
    void DoIt() override;
    void CleanData() override { }
    void GetTypeInfo() override;
    bool LeafScalar(TScalar& s, bool& has) override;

private:
    TTypeElement* FConst = nullptr;
    // The exact value class of FConst among the plain ones (0: another),
    // so that LeafScalar reads the value without virtual calls.
    quint8 m_constClass = 0;
};

// EXISTSPROP, and the existence test inside a property read (simple mode).
class TPropExistsOperator : public TOnePtrOperator {
    KAVRA_CLASS(TPropExistsOperator, TOnePtrOperator)
public:
    static void DescribeClass(TClassBuilder<TPropExistsOperator>& b);
    void Set_SimpleMode(bool mode, TElement* element, const QString& name);
    bool FSimpleMode = false;
    QString FaPropName;
    TElement* FaElement = nullptr;
    void DoIt() override;
    void GetTypeInfo() override;
};

// Reads a property path of the element under test.
class TReadPropOperator : public TOnePtrOperator {
    KAVRA_CLASS(TReadPropOperator, TOnePtrOperator)
    friend class TCompareOperator;

public:
    static void DescribeClass(TClassBuilder<TReadPropOperator>& b);
    QString GetComparedName() const { return FComparedName; }
    void SetComparedName(const QString& name);
    TEntity* GetVars() const;
    void SetVars(TEntity* vars);
    TEntity* GetLocalVars() const;
    void SetLocalVars(TEntity* vars);
    void DoIt() override;
    void GetTypeInfo() override;
    bool LeafScalar(TScalar& s, bool& has) override;

private:
    TElement* Step(TElement* element, const QString& token, bool first);
    bool Publishes(TElement* element, const TPropInfo*& prop);
    // The value read, false for none.
    bool Read(TScalar& s);
    bool ReadPublished(TElement* element, const TPropInfo& prop, TScalar& s);
    // ReadPublished through the property's direct readers; false when it
    // has none for its kind.
    bool ReadDirect(TElement* element, const TPropInfo& prop, TScalar& s);
    void ReadByName(TElement* element, TScalar& s);
    void SetScalar(TScalar& s);

    QString FComparedName;
    QStringList m_steps;  // path tokens ended by "."
    QString m_propName;   // the last token
    quint32 FVars = 0;    // variable lists by reference number
    quint32 FLocalVars = 0;
    // The variable the first step of the path named (0 for none), found
    // while dx::cmdline::g_scopeChanges was m_firstVarSeen.
    quint32 m_firstVar = 0;
    quint64 m_firstVarSeen = 0;
    // The last class asked about and its property of that name (or none).
    const TClassInfo* m_cacheClass = nullptr;
    const TPropInfo* m_cacheProp = nullptr;
};

class TClassIsOperator : public TOnePtrOperator {
    KAVRA_CLASS(TClassIsOperator, TOnePtrOperator)
public:
    void DoIt() override;
    void GetTypeInfo() override;
};

class TIsAncestorOperator : public TOnePtrOperator {
    KAVRA_CLASS(TIsAncestorOperator, TOnePtrOperator)
public:
    void DoIt() override;
    void GetTypeInfo() override;
};

#define DX_ONE_OPERAND_OPERATOR(Cls)                                                                         \
    class Cls : public TOnePtrOperator {                                                                     \
        KAVRA_CLASS(Cls, TOnePtrOperator)                                                                    \
    public:                                                                                                  \
        void DoIt() override;                                                                                \
        void GetTypeInfo() override;                                                                         \
    };

DX_ONE_OPERAND_OPERATOR(TAbsValOperator)
DX_ONE_OPERAND_OPERATOR(TRoundOperator)
DX_ONE_OPERAND_OPERATOR(TTruncOperator)
DX_ONE_OPERAND_OPERATOR(TCosOperator)
DX_ONE_OPERAND_OPERATOR(TSinOperator)
DX_ONE_OPERAND_OPERATOR(TArcTanOperator)
DX_ONE_OPERAND_OPERATOR(TExpOperator)
DX_ONE_OPERAND_OPERATOR(TFracOperator)
DX_ONE_OPERAND_OPERATOR(TLnOperator)
DX_ONE_OPERAND_OPERATOR(TOddOperator)
DX_ONE_OPERAND_OPERATOR(TSqrOperator)
DX_ONE_OPERAND_OPERATOR(TSqrtOperator)
DX_ONE_OPERAND_OPERATOR(TUnMinusOperator)
class TNotOperator : public TOnePtrOperator {
    KAVRA_CLASS(TNotOperator, TOnePtrOperator)
public:
    void DoIt() override;
    void GetTypeInfo() override;
    int Truth() override;
};
DX_ONE_OPERAND_OPERATOR(TNaBooleanOperator)
DX_ONE_OPERAND_OPERATOR(TNaCharOperator)
DX_ONE_OPERAND_OPERATOR(TNaByteOperator)
DX_ONE_OPERAND_OPERATOR(TNaFloatOperator)
DX_ONE_OPERAND_OPERATOR(TNaStringOperator)
DX_ONE_OPERAND_OPERATOR(TNaIntegerOperator)

// The root of a condition.
class TCondition : public TOnePtrOperator {
    KAVRA_CLASS(TCondition, TOnePtrOperator)
public:
    // True only when the operand's value is a true truth value.
    virtual bool IsTrue();
    void DoIt() override;
    void GetTypeInfo() override;
};

#define DX_TWO_OPERAND_OPERATOR(Cls)                                                                         \
    class Cls : public TTwoPtrOperator {                                                                     \
        KAVRA_CLASS(Cls, TTwoPtrOperator)                                                                    \
    public:                                                                                                  \
        void DoIt() override;                                                                                \
        void GetTypeInfo() override;                                                                         \
    };

DX_TWO_OPERAND_OPERATOR(TPlusOperator)
DX_TWO_OPERAND_OPERATOR(TMinusOperator)
DX_TWO_OPERAND_OPERATOR(TKratOperator)
DX_TWO_OPERAND_OPERATOR(TDelenoOperator)
DX_TWO_OPERAND_OPERATOR(TModOperator)
DX_TWO_OPERAND_OPERATOR(TDivOperator)
class TAndOperator : public TTwoPtrOperator {
    KAVRA_CLASS(TAndOperator, TTwoPtrOperator)
public:
    void DoIt() override;
    void GetTypeInfo() override;
    int Truth() override;
};

class TOrOperator : public TTwoPtrOperator {
    KAVRA_CLASS(TOrOperator, TTwoPtrOperator)
public:
    void DoIt() override;
    void GetTypeInfo() override;
    int Truth() override;
};
DX_TWO_OPERAND_OPERATOR(TIsOperator)

struct TRegexCache;

// MATCH, CONTAINSTEXT, STARTSTEXT, ENDSTEXT by FindStatus.
class TSubstrOperator : public TTwoPtrOperator {
    KAVRA_CLASS(TSubstrOperator, TTwoPtrOperator)
public:
    enum { fsContains = 0, fsStarts = 1, fsEnds = 2, fsMatch = 3 };
    TSubstrOperator();
    ~TSubstrOperator() override;
    static void DescribeClass(TClassBuilder<TSubstrOperator>& b);
    int FFindStatus = fsContains;
    void DoIt() override;
    void GetTypeInfo() override;

private:
    // 1 matches, 0 does not, -1 no answer (bad pattern, matching error).
    int Match(const QString& subject, const QString& pattern);
    std::unique_ptr<TRegexCache> m_regex;
};

// The comparisons; the derived classes only choose the relation.
class TCompareOperator : public TTwoPtrOperator {
    KAVRA_CLASS(TCompareOperator, TTwoPtrOperator)
public:
    enum TRelation { crGreater, crLess, crGreaterEqual, crLessEqual, crEqual, crNotEqual };
    void DoIt() override;
    void GetTypeInfo() override;
    int Truth() override;
    void SetFirstOperator(TOperator* op) override;
    void SetSecondOperator(TOperator* op) override;

protected:
    TRelation m_relation = crEqual;

private:
    // How an operand is read, worked out on first use: a property read and
    // a constant are read directly, another node through LeafScalar.
    enum TLeafKind : quint8 { lkUnknown, lkProp, lkConst, lkOther };
    static bool leafOf(TOperator* op, TLeafKind& kind, TScalar& s, bool& has);
    TLeafKind m_leafA = lkUnknown;
    TLeafKind m_leafB = lkUnknown;
};

#define DX_COMPARE_OPERATOR(Cls, Rel)                                                                        \
    class Cls : public TCompareOperator {                                                                    \
        KAVRA_CLASS(Cls, TCompareOperator)                                                                   \
    public:                                                                                                  \
        Cls() { m_relation = Rel; }                                                                          \
    };

DX_COMPARE_OPERATOR(TVetsiOperator, crGreater)
DX_COMPARE_OPERATOR(TMensiOperator, crLess)
DX_COMPARE_OPERATOR(TVetsiRovnoOperator, crGreaterEqual)
DX_COMPARE_OPERATOR(TMensiRovnoOperator, crLessEqual)
DX_COMPARE_OPERATOR(TRovnoOperator, crEqual)
DX_COMPARE_OPERATOR(TRuzneOperator, crNotEqual)

#undef DX_ONE_OPERAND_OPERATOR
#undef DX_TWO_OPERAND_OPERATOR
#undef DX_COMPARE_OPERATOR
