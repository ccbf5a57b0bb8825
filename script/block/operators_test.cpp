/*
 * Checks the expression operators by building small trees of nodes, running them and comparing the
 * outcome with tables of expected values. A table row holds a function that builds its tree, or
 * its first operand, so that Evaluate or flagsOf can own and destroy what it is given. Evaluate
 * turns the ways a node can end, with a value, with none or with a language error, into one type
 * and text. Other tests count how often a second operand runs, ask nodes for their possible types
 * without evaluating them, and follow the ownership of constants and replaced operands.
 */
#include "script/block/blocktree_test.h"
#include "script/block/operators.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace blocktest;

namespace {

// A node that counts its evaluations and yields an integer, to show which
// operands an operator evaluates.
class TCountingOperator : public TOilOperator {
public:
    // Must be set before DoIt, which increments through it. The int belongs to the test and has to
    // outlive the node's last evaluation.
    int* counter = nullptr;
    void DoIt() override
    {
        // The base DoIt clears Output, so it has to come before SetOutputValue; called afterwards
        // it would drop the new value.
        TOilOperator::DoIt();
        ++*counter;
        // An integer is no truth value, so an AND or OR that does evaluate this operand ends in
        // error 3, besides raising the count.
        SetOutputValue(TIntegerElement::CreateValue(1));
    }
};

// A value of type _Other that copies itself.
class TOtherValue : public TTypeElement {
public:
    // A TOilConst leaves a copy of its constant in Output, so a value wrapped as a literal has to
    // be able to copy itself.
    TTypeElement* SelfCopy() const override { return new TOtherValue(); }
};

// A node that yields nothing.
class TNothingOperator : public TOilOperator { };

struct Outcome {
    // _Other stands for an error or a missing value as well as for a real value of that type; the
    // text tells them apart.
    TType type;
    QString text;  // the value's text; for an error "error N"
};

// Takes root over, evaluates it once and destroys it on every path, a thrown error included. The
// caller must not touch the tree afterwards, and the outcome keeps no pointer into it.
Outcome Evaluate(TOilOperator* root)
{
    std::unique_ptr<TOilOperator> owner(root);
    try {
        root->DoIt();
    } catch (const TRunTimeError& e) {
        // The separate prefix keeps the run-time kind from passing for the base kind: a row
        // expecting "error 3" fails on "run-time error 3".
        return {_Other, QStringLiteral("run-time error %1").arg(e.ErrorNumber())};
    } catch (const TLangError& e) {
        return {_Other, QStringLiteral("error %1").arg(e.ErrorNumber())};
    }
    TTypeElement* v = root->Output();
    // Ending without a value is not an error in itself. Error 12 comes from an operator whose
    // required operand yielded nothing.
    if (!v) return {_Other, QStringLiteral("nothing")};
    // Seventeen significant digits tell neighbouring doubles apart, so a rounded match cannot slip
    // through. The 'g' format drops trailing zeros, so a floating 5 reads "5" just like an
    // integer, which is why the type is reported as well.
    Outcome o {
        v->GetTyp(), v->GetTyp() == _Float ? QString::number(v->GetAsFloat(), 'g', 17) : OilValueText(v)};
    // The outcome already holds its own type and text, so the value, which nobody else owns, can
    // be freed here.
    root->CleanData();
    return o;
}

}  // namespace

TEST(BlockOperators, EvaluateByOperandTypes)
{
    struct Case {
        const char* what;
        std::function<TOilOperator*()> make;
        TType type;
        QString text;
    };
    // The integer limits are the delicate rows. 46340*46340 is 2147395600 and stays an integer,
    // while 46341*46341 is 2147488281, above 2147483647, and turns floating. Sums, differences and
    // DIV wrap instead: maxint+1 gives -2147483648. DIV truncates toward zero, so -7 DIV 2 is -3,
    // and MOD takes the sign of the first operand. The smallest integer is written -2147483647 - 1
    // because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"7 MOD 3", [] { return Bin<TOilMod>(Int(7), Int(3)); }, _Integer, "1"},
        {"-7 MOD 3", [] { return Bin<TOilMod>(Int(-7), Int(3)); }, _Integer, "-1"},
        {"-7 DIV 2", [] { return Bin<TOilDiv>(Int(-7), Int(2)); }, _Integer, "-3"},
        {"7 MOD 0", [] { return Bin<TOilMod>(Int(7), Int(0)); }, _Other, "error 3"},
        {"7 DIV 0", [] { return Bin<TOilDiv>(Int(7), Int(0)); }, _Other, "error 3"},
        {"minint DIV -1 wraps", [] { return Bin<TOilDiv>(Int(-2147483647 - 1), Int(-1)); }, _Integer,
            "-2147483648"},
        {"minint MOD -1", [] { return Bin<TOilMod>(Int(-2147483647 - 1), Int(-1)); }, _Integer, "0"},
        {"7.0 MOD 2", [] { return Bin<TOilMod>(Flt(7), Int(2)); }, _Other, "error 3"},
        {"46341*46341", [] { return Bin<TOilKrat>(Int(46341), Int(46341)); }, _Float, "2147488281"},
        {"46340*46340", [] { return Bin<TOilKrat>(Int(46340), Int(46340)); }, _Integer, "2147395600"},
        {"-46341*46341", [] { return Bin<TOilKrat>(Int(-46341), Int(46341)); }, _Float, "-2147488281"},
        {"byte*int", [] { return Bin<TOilKrat>(Byte(3), Int(4)); }, _Integer, "12"},
        {"2.5*2", [] { return Bin<TOilKrat>(Flt(2.5), Int(2)); }, _Float, "5"},
        {"7/2", [] { return Bin<TOilDeleno>(Int(7), Int(2)); }, _Float, "3.5"},
        {"6/3", [] { return Bin<TOilDeleno>(Int(6), Int(3)); }, _Float, "2"},
        {"'a'/1", [] { return Bin<TOilDeleno>(Chr('a'), Int(1)); }, _Other, "error 3"},
        {"maxint+1 wraps", [] { return Bin<TOilPlus>(Int(2147483647), Int(1)); }, _Integer, "-2147483648"},
        {"1+2.5", [] { return Bin<TOilPlus>(Int(1), Flt(2.5)); }, _Float, "3.5"},
        {"'a'+'b'", [] { return Bin<TOilPlus>(Chr('a'), Chr('b')); }, _String, "ab"},
        {"'a'+\"bc\"", [] { return Bin<TOilPlus>(Chr('a'), Str("bc")); }, _String, "abc"},
        {"1+'a'", [] { return Bin<TOilPlus>(Int(1), Chr('a')); }, _Other, "error 3"},
        {"TRUE+TRUE", [] { return Bin<TOilPlus>(Bool(true), Bool(true)); }, _Other, "error 3"},
        {"\"ab\"-\"b\"", [] { return Bin<TOilMinus>(Str("ab"), Str("b")); }, _Other, "error 3"},
        {"5-7.5", [] { return Bin<TOilMinus>(Int(5), Flt(7.5)); }, _Float, "-2.5"},
        {"minint-1 wraps", [] { return Bin<TOilMinus>(Int(-2147483647 - 1), Int(1)); }, _Integer,
            "2147483647"},
        {"-byte", [] { return Un<TOilUnMinus>(Byte(5)); }, _Integer, "-5"},
        {"-2.5", [] { return Un<TOilUnMinus>(Flt(2.5)); }, _Float, "-2.5"},
        {"-'a'", [] { return Un<TOilUnMinus>(Chr('a')); }, _Other, "error 3"},
        {"-\"x\"", [] { return Un<TOilUnMinus>(Str("x")); }, _Other, "error 3"},
        {"NOT 1", [] { return Un<TOilNot>(Int(1)); }, _Other, "error 3"},
        {"NOT FALSE", [] { return Un<TOilNot>(Bool(false)); }, _Boolean, "True"},
        {"missing operand", [] { return Bin<TOilPlus>(new TNothingOperator(), Int(1)); }, _Other, "error 12"},
        {"missing second", [] { return Bin<TOilPlus>(Int(1), new TNothingOperator()); }, _Other, "error 12"},
        {"NOT nothing", [] { return Un<TOilNot>(new TNothingOperator()); }, _Other, "error 12"},
    };
    for (const Case& c : cases) {
        const Outcome o = Evaluate(c.make());
        EXPECT_EQ(o.text.toStdString(), c.text.toStdString()) << c.what;
        // The text alone would let a wrong type through: 6/3 must be a floating 2, not an integer
        // one.
        EXPECT_EQ(o.type, c.type) << c.what;
    }
}

TEST(BlockOperators, CompareByFirstOperandType)
{
    // Two separate objects, so that pointers to them differ. The rows capture them by reference,
    // and they outlive the table.
    TOwnerElement a, b;
    struct Case {
        const char* what;
        std::function<TOilOperator*()> make;
        QString text;
    };
    // The first two rows are both true on purpose: 0.1+0.2 differs from 0.3 by about 6e-17, which
    // = accepts as closer than 1e-13 while <> sees two different numbers. 1 and 1.0000001 are 1e-7
    // apart, too far for =. Letters compare by code, so 'B' (66) comes before 'a' (97). A
    // character and a string do not compare at all, even with the same text.
    const Case cases[] = {
        {"0.1+0.2 = 0.3", [] { return Bin<TOilRovno>(Bin<TOilPlus>(Flt(0.1), Flt(0.2)), Flt(0.3)); }, "True"},
        {"0.1+0.2 <> 0.3", [] { return Bin<TOilRuzne>(Bin<TOilPlus>(Flt(0.1), Flt(0.2)), Flt(0.3)); },
            "True"},
        {"1 = 1.0000001", [] { return Bin<TOilRovno>(Int(1), Flt(1.0000001)); }, "False"},
        {"5 = 5.0", [] { return Bin<TOilRovno>(Int(5), Flt(5.0)); }, "True"},
        {"byte 5 = 5", [] { return Bin<TOilRovno>(Byte(5), Int(5)); }, "True"},
        {"5 <> 5", [] { return Bin<TOilRuzne>(Int(5), Int(5)); }, "False"},
        {"2 > 1.5", [] { return Bin<TOilVetsi>(Int(2), Flt(1.5)); }, "True"},
        {"2 >= 2", [] { return Bin<TOilVetsiRovno>(Int(2), Int(2)); }, "True"},
        {"2 <= 1", [] { return Bin<TOilMensiRovno>(Int(2), Int(1)); }, "False"},
        {"'a' < 'B'", [] { return Bin<TOilMensi>(Chr('a'), Chr('B')); }, "False"},
        {"'B' < 'a'", [] { return Bin<TOilMensi>(Chr('B'), Chr('a')); }, "True"},
        {"'a' = \"a\"", [] { return Bin<TOilRovno>(Chr('a'), Str("a")); }, "error 3"},
        {"1 = \"1\"", [] { return Bin<TOilRovno>(Int(1), Str("1")); }, "error 3"},
        {"\"abc\" < \"abd\"", [] { return Bin<TOilMensi>(Str("abc"), Str("abd")); }, "True"},
        {"\"B\" < \"a\" (code units)", [] { return Bin<TOilMensi>(Str("B"), Str("a")); }, "True"},
        {"\"a\" = \"A\"", [] { return Bin<TOilRovno>(Str("a"), Str("A")); }, "False"},
        {"TRUE = TRUE", [] { return Bin<TOilRovno>(Bool(true), Bool(true)); }, "True"},
        {"TRUE <> FALSE", [] { return Bin<TOilRuzne>(Bool(true), Bool(false)); }, "True"},
        {"TRUE < FALSE", [] { return Bin<TOilMensi>(Bool(true), Bool(false)); }, "error 3"},
        {"TRUE = 1", [] { return Bin<TOilRovno>(Bool(true), Int(1)); }, "error 3"},
        {"ptr = NIL", [&a] { return Bin<TOilRovno>(Ptr(&a), Ptr(nullptr)); }, "False"},
        {"ptr <> NIL", [&a] { return Bin<TOilRuzne>(Ptr(&a), Ptr(nullptr)); }, "True"},
        {"ptr = same ptr", [&a] { return Bin<TOilRovno>(Ptr(&a), Ptr(&a)); }, "True"},
        {"ptr = other ptr", [&a, &b] { return Bin<TOilRovno>(Ptr(&a), Ptr(&b)); }, "False"},
        {"other = other", [] { return Bin<TOilRovno>(Const(new TOtherValue()), Const(new TOtherValue())); },
            "error 3"},
        {"nothing = 1", [] { return Bin<TOilRovno>(new TNothingOperator(), Int(1)); }, "error 12"},
    };
    for (const Case& c : cases) {
        const Outcome o = Evaluate(c.make());
        EXPECT_EQ(o.text.toStdString(), c.text.toStdString()) << c.what;
        // Evaluate reports _Other for an error, so the truth type is expected only from rows that
        // yield a value.
        if (!o.text.startsWith(QLatin1String("error"))) {
            EXPECT_EQ(o.type, _Boolean) << c.what;
        }
    }
}

TEST(BlockOperators, AndOrEvaluateTheSecondOperandOnlyWhenNeeded)
{
    struct Case {
        const char* what;
        bool isAnd;
        std::function<TOilOperator*()> first;
        // When true, the second operand is a plain TRUE that counts nothing, so secondRuns is 0 in
        // those rows even though the operand is evaluated.
        bool secondIsBool;
        QString text;
        int secondRuns;
    };
    // A count of 0 with a counting operand proves the short cut; error 3 with a count of 1 proves
    // that the operand ran and was then refused as no truth value. A first operand that is an
    // integer gives no error here: the node yields nothing and leaves the second alone.
    const Case cases[] = {
        {"FALSE AND X", true, [] { return Bool(false); }, false, "False", 0},
        {"TRUE OR X", false, [] { return Bool(true); }, false, "True", 0},
        {"TRUE AND 1", true, [] { return Bool(true); }, false, "error 3", 1},
        {"FALSE OR 1", false, [] { return Bool(false); }, false, "error 3", 1},
        {"TRUE AND TRUE", true, [] { return Bool(true); }, true, "True", 0},
        {"FALSE OR TRUE", false, [] { return Bool(false); }, true, "True", 0},
        {"1 AND X yields nothing", true, [] { return Int(1); }, false, "nothing", 0},
        {"nothing AND X", true, [] { return new TNothingOperator(); }, false, "error 12", 0},
    };
    for (const Case& c : cases) {
        // A fresh count for each row. Evaluate destroys the tree before the row ends, so the
        // node's pointer to it never dangles.
        int runs = 0;
        TOilOperator* second;
        if (c.secondIsBool) {
            second = Bool(true);
        } else {
            auto* counting = new TCountingOperator();
            counting->counter = &runs;
            second = counting;
        }
        // TOilAnd and TOilOr are siblings, and the conditional operator finds no common type for
        // pointers to them without the casts.
        TOilOperator* op = c.isAnd ? static_cast<TOilOperator*>(Bin<TOilAnd>(c.first(), second))
                                   : static_cast<TOilOperator*>(Bin<TOilOr>(c.first(), second));
        EXPECT_EQ(Evaluate(op).text.toStdString(), c.text.toStdString()) << c.what;
        EXPECT_EQ(runs, c.secondRuns) << c.what;
    }
}

TEST(BlockOperators, TypeRulesAnswerWhatANodeCanYield)
{
    // A variable of type _Other can yield any of the first seven types.
    TOilProgram block;
    // The order matters: the rows below reach these variables by index, 0 for _Other and 1 for
    // _Boolean.
    block.AddVariable(_Other);
    block.AddVariable(_Boolean);
    // Owns the node and writes the numbers of its possible types in ascending order, so "35" means
    // _Float or _Integer. An empty string means that no type is possible.
    auto flagsOf = [](TOilOperator* op) {
        std::unique_ptr<TOilOperator> owner(op);
        QString s;
        const TOilTypeFlags f = op->PossibleTypes();
        for (int t = _Boolean; t <= _Other; ++t)
            if (f[size_t(t)]) s += QString::number(t);
        return s;
    };
    struct Case {
        const char* what;
        std::function<TOilOperator*()> make;
        QString flags;  // TType numbers that are set
    };
    // The answers follow from operand types alone, not from values: byte * byte gives "35"
    // although 1*2 is small, because a product may turn floating. int + int gives just "5", since
    // a sum wraps and stays an integer.
    const Case cases[] = {
        {"int + int", [] { return Bin<TOilPlus>(Int(1), Int(2)); }, "5"},
        {"int + float", [] { return Bin<TOilPlus>(Int(1), Flt(2)); }, "3"},
        {"char + string", [] { return Bin<TOilPlus>(Chr('a'), Str("b")); }, "4"},
        {"other + other", [&] { return Bin<TOilPlus>(Var(&block, 0), Var(&block, 0)); }, "345"},
        {"other - other", [&] { return Bin<TOilMinus>(Var(&block, 0), Var(&block, 0)); }, "35"},
        {"byte * byte", [] { return Bin<TOilKrat>(Byte(1), Byte(2)); }, "35"},
        {"int / int", [] { return Bin<TOilDeleno>(Int(1), Int(2)); }, "3"},
        {"float DIV int", [] { return Bin<TOilDiv>(Flt(1), Int(2)); }, ""},
        {"int MOD byte", [] { return Bin<TOilMod>(Int(1), Byte(2)); }, "5"},
        {"bool = bool", [] { return Bin<TOilRovno>(Bool(true), Bool(true)); }, ""},
        {"char < char", [] { return Bin<TOilMensi>(Chr('a'), Chr('b')); }, "0"},
        {"char = string", [] { return Bin<TOilRovno>(Chr('a'), Str("b")); }, ""},
        {"ptr = ptr", [] { return Bin<TOilRovno>(Ptr(nullptr), Ptr(nullptr)); }, "0"},
        {"bool AND other", [&] { return Bin<TOilAnd>(Var(&block, 1), Var(&block, 0)); }, "0"},
        {"int OR bool", [] { return Bin<TOilOr>(Int(1), Bool(true)); }, ""},
        {"NOT int", [] { return Un<TOilNot>(Int(1)); }, ""},
        {"-byte", [] { return Un<TOilUnMinus>(Byte(1)); }, "5"},
        {"-string", [] { return Un<TOilUnMinus>(Str("x")); }, ""},
        {"-(other)", [&] { return Un<TOilUnMinus>(Var(&block, 0)); }, "35"},
    };
    for (const Case& c : cases) EXPECT_EQ(flagsOf(c.make()).toStdString(), c.flags.toStdString()) << c.what;

    // No arithmetic row takes an integer with a truth value, so no flag is set and TypeCheck
    // refuses the node.
    std::unique_ptr<TOilOperator> bad(Bin<TOilPlus>(Int(1), Bool(true)));
    EXPECT_FALSE(bad->TypeCheck());
    EXPECT_FALSE(bad->FTypeList().has_value());  // released after the question
    std::unique_ptr<TOilOperator> good(Bin<TOilPlus>(Int(1), Int(2)));
    EXPECT_TRUE(good->TypeCheck());
    // Unlike TypeCheck, a direct GetTypeInfo leaves the list in place for GetTypeItem until
    // ClearTypeInfo drops it; without a list the answer is false.
    good->GetTypeInfo();
    EXPECT_TRUE(good->GetTypeItem(_Integer));
    EXPECT_FALSE(good->GetTypeItem(_Float));
    good->ClearTypeInfo();
    EXPECT_FALSE(good->GetTypeItem(_Integer));
}

TEST(BlockOperators, ConstantHandsOutCopiesAndOperandsAreReplacedAndFreed)
{
    std::unique_ptr<TOilConst> c(Int(5));
    c->DoIt();
    TTypeElement* first = c->Output();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, c->Constant());
    first->SetAsInteger(99);  // the copy, not the literal
    // Frees the altered copy, so first must not be used from here on.
    c->CleanData();
    c->DoIt();
    EXPECT_EQ(c->Output()->GetAsInteger(), 5);
    c->CleanData();

    // Replacing an operand frees the previous one (the sanitizer build
    // would report it leaked otherwise); the new one counts.
    std::unique_ptr<TOilPlus> plus(Bin<TOilPlus>(Int(1), Int(2)));
    // The numbers show which operands count: 2+40 is 42, while keeping the old first would give 41
    // and keeping the old second 4.
    plus->SetSecondOperator(Int(40));
    plus->SetFirstOperator(Int(2));
    plus->DoIt();
    EXPECT_EQ(plus->Output()->GetAsInteger(), 42);
    // The operands' values were released as soon as the sum was made.
    EXPECT_EQ(plus->FirstOperator()->Output(), nullptr);
    EXPECT_EQ(plus->SecondOperator()->Output(), nullptr);
}
