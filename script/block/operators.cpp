#include "script/block/operators.h"

#include "script/block/errors.h"

#include <QVarLengthArray>

#include <cmath>
#include <limits>
#include <vector>

KAVRA_IMPLEMENT(TOilOperator, "OilOperators")
KAVRA_IMPLEMENT(TOilPtrOperator, "OilOperators")
KAVRA_IMPLEMENT(TOilTwoPtrOperator, "OilOperators")
KAVRA_IMPLEMENT(TOilConst, "OilOperators")
KAVRA_IMPLEMENT(TOilUnMinus, "OilOperators")
KAVRA_IMPLEMENT(TOilNot, "OilOperators")
KAVRA_IMPLEMENT(TOilArithOperator, "OilOperators")
KAVRA_IMPLEMENT(TOilPlus, "OilOperators")
KAVRA_IMPLEMENT(TOilMinus, "OilOperators")
KAVRA_IMPLEMENT(TOilKrat, "OilOperators")
KAVRA_IMPLEMENT(TOilDeleno, "OilOperators")
KAVRA_IMPLEMENT(TOilMod, "OilOperators")
KAVRA_IMPLEMENT(TOilDiv, "OilOperators")
KAVRA_IMPLEMENT(TOilCompare, "OilOperators")
KAVRA_IMPLEMENT(TOilVetsi, "OilOperators")
KAVRA_IMPLEMENT(TOilMensi, "OilOperators")
KAVRA_IMPLEMENT(TOilVetsiRovno, "OilOperators")
KAVRA_IMPLEMENT(TOilMensiRovno, "OilOperators")
KAVRA_IMPLEMENT(TOilRovno, "OilOperators")
KAVRA_IMPLEMENT(TOilRuzne, "OilOperators")
KAVRA_IMPLEMENT(TOilLogic, "OilOperators")
KAVRA_IMPLEMENT(TOilAnd, "OilOperators")
KAVRA_IMPLEMENT(TOilOr, "OilOperators")

void FreeOilValue(TTypeElement* value)
{
    if (value && value->NoOwners()) delete value;
}

// ---------------------------------------------------------------- TOilOperator

namespace {

// The operator nodes waiting to be freed while a tree is being freed by the
// loop of the outermost destructor; null otherwise.
thread_local std::vector<TOilOperator*>* t_toFree = nullptr;

// Moves the operator nodes that list alone holds out of it onto out.
void TakeOperatorNodes(TEntity* list, std::vector<TOilOperator*>& out)
{
    for (int i = list->Count() - 1; i >= 0; --i) {
        auto* op = dynamic_cast<TOilOperator*>(list->Get(i));
        if (!op || op->GetOwnersCount() != 1 || !op->IsMyOwner(list)) continue;
        list->RemoveElementIndex(i);
        out.push_back(op);
    }
}

}  // namespace

TOilOperator::~TOilOperator()
{
    CleanData();
    // The operand nodes are freed after this node, not inside its
    // destructor: a node being freed from the loop below only adds its own
    // operands to the loop's list, so freeing a long chain does not deepen
    // the stack.
    std::vector<TOilOperator*> local;
    std::vector<TOilOperator*>& pending = t_toFree ? *t_toFree : local;
    if (!NoElements()) TakeOperatorNodes(this, pending);
    if (!NoTools()) TakeOperatorNodes(Tools(), pending);
    if (t_toFree) return;
    t_toFree = &local;
    while (!local.empty()) {
        TOilOperator* next = local.back();
        local.pop_back();
        delete next;
    }
    t_toFree = nullptr;
}

void TOilOperator::DoIt()
{
    TTechnology::DoIt();
    FOutput = nullptr;
}

bool TOilOperator::GetTypeItem(TType t) const
{
    if (!m_typeList || t < _Boolean || t > _Other) return false;
    return (*m_typeList)[size_t(t)];
}

void TOilOperator::SetTypeItem(TType t, bool on)
{
    if (t < _Boolean || t > _Other) return;
    if (!m_typeList) m_typeList = TOilTypeFlags {};
    (*m_typeList)[size_t(t)] = on;
}

void TOilOperator::CleanData()
{
    FreeOilValue(FOutput);
    FOutput = nullptr;
}

void TOilOperator::GetTypeInfo() { NewTypeList(); }

bool TOilOperator::TypeCheck()
{
    const TOilTypeFlags flags = PossibleTypes();
    for (bool f : flags)
        if (f) return true;
    return false;
}

TOilTypeFlags TOilOperator::PossibleTypes()
{
    // The links whose types follow from their chain operand's, head first;
    // the types are worked out from the deepest one up.
    QVarLengthArray<TOilOperator*, 16> links;
    TOilOperator* n = this;
    while (n->TypesFromChain() && n->ChainOperand()) {
        links.append(n);
        n = n->ChainOperand();
    }
    n->GetTypeInfo();
    TOilTypeFlags flags = n->m_typeList ? *n->m_typeList : TOilTypeFlags {};
    n->ClearTypeInfo();
    for (qsizetype i = links.size() - 1; i >= 0; --i) flags = links[i]->ChainTypes(flags);
    return flags;
}

TTypeElement* TOilOperator::ChainValue(TTypeElement* first)
{
    FreeOilValue(first);
    return nullptr;
}

TOilTypeFlags TOilOperator::ChainTypes(const TOilTypeFlags&) { return TOilTypeFlags {}; }

TTypeElement* TOilOperator::ChainValueOf()
{
    QVarLengthArray<TOilOperator*, 16> links;
    TOilOperator* n = ChainOperand();
    while (n && n->ChainOperand()) {
        links.append(n);
        n = n->ChainOperand();
    }
    TOilValue v(TakeOilValue(n));
    for (qsizetype i = links.size() - 1; i >= 0; --i) {
        TOilOperator* link = links[i];
        // Each link starts as its own DoIt would have started it.
        link->TOilOperator::DoIt();
        v.reset(link->ChainValue(v.release()));
    }
    return ChainValue(v.release());
}

void TOilOperator::ChainTypeInfo()
{
    const TOilTypeFlags flags = ChainOperand() ? PossibleTypes() : ChainTypes(TOilTypeFlags {});
    NewTypeList() = flags;
}

// ---------------------------------------------------------------- operands

void TOilPtrOperator::SetFirstOperator(TOilOperator* op)
{
    if (m_first == op) return;
    if (m_first) FreeTool(m_first);
    m_first = op;
    m_firstResult = nullptr;
    if (op) AddTool(op);
}

void TOilPtrOperator::DoIt()
{
    TOilOperator::DoIt();
    SetOutputValue(ChainValueOf());
}

void TOilPtrOperator::EvaluateFirst()
{
    FreeOilValue(m_firstResult);
    m_firstResult = TakeOilValue(m_first);
}

void TOilPtrOperator::CleanOperands()
{
    if (m_first) m_first->CleanData();
    FreeOilValue(m_firstResult);
    m_firstResult = nullptr;
}

void TOilTwoPtrOperator::SetSecondOperator(TOilOperator* op)
{
    if (m_second == op) return;
    if (m_second) FreeTool(m_second);
    m_second = op;
    m_secondResult = nullptr;
    if (op) AddTool(op);
}

void TOilTwoPtrOperator::EvaluateSecond()
{
    FreeOilValue(m_secondResult);
    m_secondResult = m_firstResult ? TakeOilValue(m_second) : nullptr;
}

void TOilTwoPtrOperator::CleanOperands()
{
    TOilPtrOperator::CleanOperands();
    if (m_second) m_second->CleanData();
    FreeOilValue(m_secondResult);
    m_secondResult = nullptr;
}

namespace {

}  // namespace

TTypeElement* TakeOilValue(TOilOperator* op)
{
    if (!op) return nullptr;
    op->DoIt();
    return op->TakeOutput();
}

void TOilTwoPtrOperator::TakeBoth(TTypeElement* first, TOilValue& a, TOilValue& b)
{
    a.reset(first);
    if (!a) throw TLangError(RunErr::Internal);
    b.reset(TakeOilValue(m_second));
    if (!b) throw TLangError(RunErr::Internal);
}

// ---------------------------------------------------------------- constants

void TOilConst::SetConstant(TTypeElement* c)
{
    if (c == m_constant) return;
    TTypeElement* old = m_constant;
    m_constant = c;
    if (old) FreeElement(old);
    if (c) AddElement(c);
}

void TOilConst::DoIt()
{
    TOilOperator::DoIt();
    if (m_constant) SetOutputValue(m_constant->SelfCopy());
}

void TOilConst::GetTypeInfo()
{
    TOilTypeFlags& f = NewTypeList();
    if (m_constant) f[size_t(m_constant->GetTyp())] = true;
}

// ---------------------------------------------------------------- one operand

namespace {

bool CanIntegral(const TOilTypeFlags& f) { return f[_Byte] || f[_Integer]; }
bool CanNumeric(const TOilTypeFlags& f) { return f[_Byte] || f[_Integer] || f[_Float]; }
bool CanText(const TOilTypeFlags& f) { return f[_Char] || f[_String]; }

qint32 Wrap(qint64 v) { return qint32(quint32(quint64(v))); }

}  // namespace

TTypeElement* TOilUnMinus::ChainValue(TTypeElement* first)
{
    TOilValue a(first);
    if (!a) throw TLangError(RunErr::Internal);
    if (IsIntegralType(a->GetTyp())) return TIntegerElement::CreateValue(Wrap(-qint64(a->GetAsInteger())));
    if (a->GetTyp() == _Float) return TFloatElement::CreateValue(-a->GetAsFloat());
    throw TLangError(RunErr::TypeMismatch);
}

TOilTypeFlags TOilUnMinus::ChainTypes(const TOilTypeFlags& f)
{
    TOilTypeFlags r {};
    r[_Integer] = CanIntegral(f);
    r[_Float] = f[_Float];
    return r;
}

TTypeElement* TOilNot::ChainValue(TTypeElement* first)
{
    TOilValue a(first);
    if (!a) throw TLangError(RunErr::Internal);
    if (a->GetTyp() != _Boolean) throw TLangError(RunErr::TypeMismatch);
    return TBooleanElement::CreateValue(!a->GetAsBoolean());
}

TOilTypeFlags TOilNot::ChainTypes(const TOilTypeFlags& f)
{
    TOilTypeFlags r {};
    r[_Boolean] = f[_Boolean];
    return r;
}

// ---------------------------------------------------------------- arithmetic

// What an arithmetic operator does with each group of operand types, and
// which result types its type rule admits. A missing function is a type
// mismatch; a function answering none refuses the values (a zero divisor).
struct TOilArithmetic {
    using Fn = TTypeElement* (*)(const TTypeElement& a, const TTypeElement& b);
    Fn integral;  // both operands integral
    Fn floating;  // both numeric, at least one floating
    Fn text;      // both text
    enum FloatRule { NoFloat, OneFloat, BothNumeric };
    bool intRule;         // _Integer when both can be integral
    FloatRule floatRule;  // when _Float can come out
    bool stringRule;      // _String when both can be text
    // The text function appends the second text to the first: a fresh text
    // value may grow in place.
    bool appends = false;
};

namespace {

TTypeElement* IntValue(qint64 v) { return TIntegerElement::CreateValue(Wrap(v)); }
TTypeElement* FloatValue(double v) { return TFloatElement::CreateValue(v); }

const TOilArithmetic kNoArithmetic {nullptr, nullptr, nullptr, false, TOilArithmetic::NoFloat, false};

const TOilArithmetic kPlus {[](const TTypeElement& a, const TTypeElement& b) {
                                return IntValue(qint64(a.GetAsInteger()) + b.GetAsInteger());
                            },
    [](const TTypeElement& a, const TTypeElement& b) { return FloatValue(a.GetAsFloat() + b.GetAsFloat()); },
    [](const TTypeElement& a, const TTypeElement& b) -> TTypeElement* {
        return TStringElement::CreateValue(a.GetAsString() + b.GetAsString());
    },
    true, TOilArithmetic::OneFloat, true, true};

const TOilArithmetic kMinus {[](const TTypeElement& a, const TTypeElement& b) {
                                 return IntValue(qint64(a.GetAsInteger()) - b.GetAsInteger());
                             },
    [](const TTypeElement& a, const TTypeElement& b) { return FloatValue(a.GetAsFloat() - b.GetAsFloat()); },
    nullptr, true, TOilArithmetic::OneFloat, false};

// An integral product that does not fit 32 bits turns floating instead of
// wrapping.
const TOilArithmetic kKrat {[](const TTypeElement& a, const TTypeElement& b) {
                                const double p = a.GetAsFloat() * b.GetAsFloat();
                                if (std::fabs(p) <= 2147483647.0)
                                    return IntValue(qint64(a.GetAsInteger()) * b.GetAsInteger());
                                return FloatValue(p);
                            },
    [](const TTypeElement& a, const TTypeElement& b) { return FloatValue(a.GetAsFloat() * b.GetAsFloat()); },
    nullptr, true, TOilArithmetic::BothNumeric, false};

// Always floating, even for two integers. A zero divisor gives the
// floating-point infinity or NaN.
const TOilArithmetic kDeleno {
    [](const TTypeElement& a, const TTypeElement& b) { return FloatValue(a.GetAsFloat() / b.GetAsFloat()); },
    [](const TTypeElement& a, const TTypeElement& b) { return FloatValue(a.GetAsFloat() / b.GetAsFloat()); },
    nullptr, false, TOilArithmetic::BothNumeric, false};

// Truncating toward zero, the remainder with the dividend's sign; a zero
// divisor is refused. The one quotient beyond 32 bits (the least integer
// divided by -1) wraps as the rest of the integer arithmetic does.
const TOilArithmetic kMod {[](const TTypeElement& a, const TTypeElement& b) -> TTypeElement* {
                               const qint64 d = b.GetAsInteger();
                               if (d == 0) return nullptr;
                               return IntValue(qint64(a.GetAsInteger()) % d);
                           },
    nullptr, nullptr, true, TOilArithmetic::NoFloat, false};

const TOilArithmetic kDiv {[](const TTypeElement& a, const TTypeElement& b) -> TTypeElement* {
                               const qint64 d = b.GetAsInteger();
                               if (d == 0) return nullptr;
                               return IntValue(qint64(a.GetAsInteger()) / d);
                           },
    nullptr, nullptr, true, TOilArithmetic::NoFloat, false};

}  // namespace

const TOilArithmetic& TOilArithOperator::Arithmetic() const { return kNoArithmetic; }
const TOilArithmetic& TOilPlus::Arithmetic() const { return kPlus; }
const TOilArithmetic& TOilMinus::Arithmetic() const { return kMinus; }
const TOilArithmetic& TOilKrat::Arithmetic() const { return kKrat; }
const TOilArithmetic& TOilDeleno::Arithmetic() const { return kDeleno; }
const TOilArithmetic& TOilMod::Arithmetic() const { return kMod; }
const TOilArithmetic& TOilDiv::Arithmetic() const { return kDiv; }

TTypeElement* TOilArithOperator::ChainValue(TTypeElement* first)
{
    TOilValue va, vb;
    TakeBoth(first, va, vb);
    const TTypeElement& a = *va.get();
    const TTypeElement& b = *vb.get();
    const TType ta = a.GetTyp();
    const TType tb = b.GetTyp();
    const TOilArithmetic& ar = Arithmetic();
    TOilArithmetic::Fn fn = nullptr;
    if (IsIntegralType(ta) && IsIntegralType(tb))
        fn = ar.integral;
    else if (IsNumericType(ta) && IsNumericType(tb))
        fn = ar.floating;
    else if (IsTextType(ta) && IsTextType(tb))
        fn = ar.text;
    if (fn && fn == ar.text && ar.appends && &a.ClassType() == &TStringElement::StaticClass()
        && a.NoOwners()) {
        // The first text is a value of its own: the second is appended to it
        // in place, so that a long chain of sums of texts takes time linear
        // in the text it makes, not in its square.
        QString text = a.GetAsString();
        va->SetAsString(QString());
        text += b.GetAsString();
        va->SetAsString(text);
        return va.release();
    }
    TTypeElement* r = fn ? fn(a, b) : nullptr;
    if (!r) throw TLangError(RunErr::TypeMismatch);
    return r;
}

TOilTypeFlags TOilArithOperator::ChainTypes(const TOilTypeFlags& f1)
{
    TOilTypeFlags f2 {};
    if (m_second) f2 = m_second->PossibleTypes();
    const TOilArithmetic& ar = Arithmetic();
    TOilTypeFlags r {};
    r[_Integer] = ar.intRule && CanIntegral(f1) && CanIntegral(f2);
    switch (ar.floatRule) {
    case TOilArithmetic::NoFloat:
        break;
    case TOilArithmetic::OneFloat:
        r[_Float] = (f1[_Float] && CanNumeric(f2)) || (CanNumeric(f1) && f2[_Float]);
        break;
    case TOilArithmetic::BothNumeric:
        r[_Float] = CanNumeric(f1) && CanNumeric(f2);
        break;
    }
    r[_String] = ar.stringRule && CanText(f1) && CanText(f2);
    return r;
}

// ---------------------------------------------------------------- comparisons

namespace {

constexpr std::array<bool, 4> kGreater {false, false, true, false};
constexpr std::array<bool, 4> kLess {true, false, false, false};
constexpr std::array<bool, 4> kGreaterEqual {false, true, true, false};
constexpr std::array<bool, 4> kLessEqual {true, true, false, false};
constexpr std::array<bool, 4> kEqual {false, true, false, false};
constexpr std::array<bool, 4> kNotEqual {true, false, true, true};

template <class T> TOilCompare::TOrder OrderOf(const T& a, const T& b)
{
    if (a < b) return TOilCompare::Less;
    if (b < a) return TOilCompare::Greater;
    if (a == b) return TOilCompare::Equal;
    return TOilCompare::Unordered;
}

// How the values of each first-operand type are compared; none: the type
// cannot be compared. approx asks for the approximate numeric equality.
using TCompareFn = TOilCompare::TOrder (*)(const TTypeElement& a, const TTypeElement& b, bool approx);

TOilCompare::TOrder CompareNumbers(const TTypeElement& a, const TTypeElement& b, bool approx)
{
    const double x = a.GetAsFloat();
    const double y = b.GetAsFloat();
    if (approx && std::fabs(x - y) < 1e-13) return TOilCompare::Equal;
    return OrderOf(x, y);
}

const std::array<TCompareFn, 8> kCompareByType = {
    // _Boolean: only equal or not; the ordering comparisons refuse it first.
    [](const TTypeElement& a, const TTypeElement& b, bool) {
        return a.GetAsBoolean() == b.GetAsBoolean() ? TOilCompare::Equal : TOilCompare::Unordered;
    },
    // _Char: code units as unsigned numbers.
    [](const TTypeElement& a, const TTypeElement& b, bool) {
        return OrderOf(a.GetAsChar().unicode(), b.GetAsChar().unicode());
    },
    CompareNumbers,  // _Byte
    CompareNumbers,  // _Float
    // _String: UTF-16 code units, case-sensitive.
    [](const TTypeElement& a, const TTypeElement& b, bool) {
        const int c = QString::compare(a.GetAsString(), b.GetAsString(), Qt::CaseSensitive);
        return c < 0 ? TOilCompare::Less : (c > 0 ? TOilCompare::Greater : TOilCompare::Equal);
    },
    CompareNumbers,  // _Integer
    // _Pointer: the reference numbers as signed 32-bit integers.
    [](const TTypeElement& a, const TTypeElement& b, bool) {
        return OrderOf(qint32(a.GetAsNativeInt()), qint32(b.GetAsNativeInt()));
    },
    nullptr,  // _Other
};

}  // namespace

const std::array<bool, 4>& TOilCompare::Truth() const { return kEqual; }
const std::array<bool, 4>& TOilVetsi::Truth() const { return kGreater; }
const std::array<bool, 4>& TOilMensi::Truth() const { return kLess; }
const std::array<bool, 4>& TOilVetsiRovno::Truth() const { return kGreaterEqual; }
const std::array<bool, 4>& TOilMensiRovno::Truth() const { return kLessEqual; }
const std::array<bool, 4>& TOilRovno::Truth() const { return kEqual; }
const std::array<bool, 4>& TOilRuzne::Truth() const { return kNotEqual; }

TTypeElement* TOilCompare::ChainValue(TTypeElement* first)
{
    TOilValue va, vb;
    TakeBoth(first, va, vb);
    const TTypeElement& a = *va.get();
    const TTypeElement& b = *vb.get();
    const TType ta = a.GetTyp();
    const TType tb = b.GetTyp();
    if (ta != tb && !(IsNumericType(ta) && IsNumericType(tb))) throw TLangError(RunErr::TypeMismatch);
    const TCompareFn fn = (ta >= _Boolean && ta <= _Other) ? kCompareByType[size_t(ta)] : nullptr;
    if (!fn || (ta == _Boolean && !IsEquality())) throw TLangError(RunErr::TypeMismatch);
    const TOrder order = fn(a, b, ApproximateEquality());
    return TBooleanElement::CreateValue(Truth()[size_t(order)]);
}

TOilTypeFlags TOilCompare::ChainTypes(const TOilTypeFlags& f1)
{
    TOilTypeFlags f2 {};
    if (m_second) f2 = m_second->PossibleTypes();
    TOilTypeFlags r {};
    r[_Boolean] = (CanNumeric(f1) && CanNumeric(f2)) || (f1[_Char] && f2[_Char])
        || (f1[_Pointer] && f2[_Pointer]) || (f1[_String] && f2[_String]);
    return r;
}

// ---------------------------------------------------------------- AND, OR

TTypeElement* TOilLogic::ChainValue(TTypeElement* first)
{
    TOilValue a(first);
    if (!a) throw TLangError(RunErr::Internal);
    // Not a truth value: the node yields nothing.
    if (a->GetTyp() != _Boolean) return nullptr;
    const bool decided = a->GetAsBoolean();
    if (decided == Deciding()) return TBooleanElement::CreateValue(decided);
    TOilValue b(TakeOilValue(m_second));
    if (!b) throw TLangError(RunErr::Internal);
    if (b->GetTyp() != _Boolean) throw TLangError(RunErr::TypeMismatch);
    return TBooleanElement::CreateValue(b->GetAsBoolean());
}

TOilTypeFlags TOilLogic::ChainTypes(const TOilTypeFlags& f1)
{
    TOilTypeFlags f2 {};
    if (m_second) f2 = m_second->PossibleTypes();
    TOilTypeFlags r {};
    r[_Boolean] = f1[_Boolean] && f2[_Boolean];
    return r;
}
