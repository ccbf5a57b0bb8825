/*
 * Builds small operator trees by hand, or compiles them from condition text, and checks the
 * values, truth values and ownership they leave behind. The hand-built trees follow the protocol
 * of the operators: operands are attached first, then the parameter table and the element under
 * test where a property is read, then DoIt, a look at Value, and CleanData. Conditions and
 * comparisons are asked through IsTrue, IsConditionTrue or Truth instead, which hand back an
 * answer and leave no value to clean. Ownership is tested by giving a value, a variable or a whole
 * subtree a second owner and checking that it outlives the tree. The last tests use chains of
 * 100000 links, so that a walk which recursed once per link would exhaust the stack.
 */
#include "script/line/operators.h"

#include "script/line/condcompiler.h"

#include <gtest/gtest.h>

#include <memory>

// gtest finds this by argument-dependent lookup, so it has to stand in the namespace of QString
// and not in the unnamed one below; there a failing check would no longer print the text readably.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The node takes the value as its child, so a fresh value needs no other owner and goes with the
// node. A value that already has an owner, such as a script variable, gains the node as a further
// one.
TOperator* Const(TTypeElement* v)
{
    auto* c = new TConstOperator();
    c->SetConstant(v);
    return c;
}

// Hands back the operator it was given, with both constants attached as its sub-tools, so a
// complete tree fits into one initializer and deleting the operator frees all of it.
TTwoPtrOperator* Binary(TTwoPtrOperator* op, TTypeElement* a, TTypeElement* b)
{
    op->SetFirstOperator(Const(a));
    op->SetSecondOperator(Const(b));
    return op;
}

TEST(ShortList, SetItemExtendsByRepeatingTheReference)
{
    TShortList list;
    TOwnerElement a, b;
    // Index 2 of an empty list needs three entries, so the reference is repeated at 0 and 1 as
    // well and no entry is left null.
    list.SetItem(2, &a);
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetItem(i), &a);
    // Index 0 now lies inside the list, so only that entry changes and the count stays 3.
    list.SetItem(0, &b);
    EXPECT_EQ(list.GetItem(0), &b);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_THROW(list.GetItem(3), EListError);
    EXPECT_THROW(list.GetItem(-1), EListError);
}

TEST(Operators, ParamsTableWriteReachesEveryNodeAndSurvivesUntilTheLastOwner)
{
    auto* root = new TAndOperator();
    auto* left = new TNotOperator();
    auto* read = new TReadPropOperator();
    read->SetComparedName(u("FLAG"));
    left->SetFirstOperator(read);
    root->SetFirstOperator(left);
    root->SetSecondOperator(Const(TBooleanElement::CreateValue(true)));
    auto* table = new TShortList();
    root->SetParamsTable(table);
    EXPECT_EQ(read->GetParamsTable(), table);
    EXPECT_EQ(root->GetSecondOperator()->GetParamsTable(), table);
    // One owner for each node of the tree: the AND, the NOT, the property read and the constant.
    EXPECT_EQ(table->GetOwnersCount(), 4);

    // A new table replaces the old one everywhere; the old one goes with
    // its last owner.
    auto* other = new TShortList();
    root->SetParamsTable(other);
    EXPECT_EQ(read->GetParamsTable(), other);
    TOwnerElement probe;
    // Written once at the root and read back at a leaf two levels down: both go to the same table,
    // so moving on to another element takes a single write.
    root->SetParamItem(0, &probe);
    EXPECT_EQ(read->GetParamItem(0), &probe);
    delete root;  // frees the tree and its table without faults under ASan
}

TEST(Operators, ARootLeavesANewValueThatItsCallerMayKeep)
{
    std::unique_ptr<TOperator> root(
        Binary(new TPlusOperator(), TIntegerElement::CreateValue(2), TIntegerElement::CreateValue(3)));
    root->DoIt();
    TTypeElement* first = root->Value();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetAsInteger(), 5);
    EXPECT_EQ(root->Output(), first);

    // A value the caller adopted is not freed by CleanData.
    TOwnerEntity keeper;
    // The new owner is what CleanData goes by: an owned value is only let go of, while one without
    // owners would be kept by the node for its next evaluation.
    keeper.AddElement(first);
    root->CleanData();
    EXPECT_EQ(root->Output(), nullptr);
    EXPECT_EQ(root->Value(), nullptr);
    EXPECT_EQ(keeper.Count(), 1);
    EXPECT_EQ(dynamic_cast<TTypeElement*>(keeper.Get(0))->GetAsInteger(), 5);

    root->DoIt();
    // The next evaluation has to make another element. Writing its result into the adopted one
    // would change a value the keeper now holds.
    EXPECT_NE(root->Value(), first);
    root->CleanData();
}

TEST(Operators, OperandValuesAreReleasedAfterEachEvaluation)
{
    // (2 + 3) * 2, evaluated repeatedly: the operand's value is gone after
    // each evaluation, and the result stays right.
    auto* plus
        = Binary(new TPlusOperator(), TIntegerElement::CreateValue(2), TIntegerElement::CreateValue(3));
    std::unique_ptr<TKratOperator> times(new TKratOperator());
    times->SetFirstOperator(plus);
    times->SetSecondOperator(Const(TIntegerElement::CreateValue(2)));
    for (int i = 0; i < 3; ++i) {
        times->DoIt();
        EXPECT_EQ(times->Value()->GetAsInteger(), 10);
        // The sum is an operand here, so its parent lets go of its value as soon as the product is
        // computed. Both the operand's Output and the parent's reference to the result must be
        // empty again before CleanData of the root runs.
        EXPECT_EQ(plus->Output(), nullptr);
        EXPECT_EQ(times->GetFirstResult(), nullptr);
        times->CleanData();
    }
}

TEST(Operators, ConstantKeepsItsValueAcrossCleanData)
{
    std::unique_ptr<TConstOperator> c(new TConstOperator());
    auto* v = TStringElement::CreateValue(u("x"));
    c->SetConstant(v);
    c->DoIt();
    // The very element that was set, not a copy. CleanData does nothing on a constant, so the
    // value stays readable between evaluations.
    EXPECT_EQ(c->Value(), v);
    c->CleanData();
    EXPECT_EQ(c->Value(), v);
    EXPECT_EQ(c->GetConstant(), v);
}

TEST(Operators, MatchFollowsItsPatternAndSurvivesBadOnes)
{
    // The second operand is a variable, so the pattern changes between
    // evaluations of the same node.
    TOwnerEntity vars;
    auto* pattern = TStringElement::CreateAll(u("P"), u("b+"));
    // The list owns the variable before the constant node does, which is why the variable is still
    // there when the tree is gone.
    vars.AddElement(pattern);
    auto* m = new TSubstrOperator();
    m->FFindStatus = TSubstrOperator::fsMatch;
    m->SetFirstOperator(Const(TStringElement::CreateValue(u("abbc\nxyz"))));
    m->SetSecondOperator(Const(pattern));
    std::unique_ptr<TCondition> c(new TCondition());
    c->SetFirstOperator(m);
    // The subject has two lines, so ^x and c$ hold only because the anchors also match at line
    // breaks. ABB fails and (?i)ABB matches, so case counts unless the pattern says otherwise. The
    // unclosed bracket, the lone backslash and the reversed range y{2,1} are invalid and make the
    // condition false. Valid patterns follow the first invalid one, to show that the node
    // recovers.
    struct Case {
        const char* pattern;
        bool result;
    } cases[] = {{"b+", true}, {"b+", true}, {"^x", true}, {"c$", true}, {"[", false}, {"(?i)ABB", true},
        {"ABB", false}, {"q", false}, {"\\", false}, {"y{2,1}", false}};
    for (const Case& k : cases) {
        // Changes the text inside the same element, so the node cannot tell a new pattern by the
        // element's address and has to go by the text.
        pattern->SetAsString(u(k.pattern));
        EXPECT_EQ(c->IsTrue(), k.result) << k.pattern;
    }
    EXPECT_EQ(vars.Count(), 1);
    c.reset();
    EXPECT_EQ(vars.Count(), 1);  // the variable outlives the tree
}

TEST(Operators, BadPatternGivesNoValue)
{
    std::unique_ptr<TOperator> m(Binary(
        new TSubstrOperator(), TStringElement::CreateValue(u("abc")), TStringElement::CreateValue(u("(a"))));
    // Set before DoIt, since a new node starts as a plain containment test. The node is run
    // without a TCondition around it because IsTrue answers false both for a mismatch and for no
    // value, and the difference matters here.
    static_cast<TSubstrOperator*>(m.get())->FFindStatus = TSubstrOperator::fsMatch;
    m->DoIt();
    EXPECT_EQ(m->Value(), nullptr);
}

// Arithmetic and comparisons of two constants (read directly, without
// running the constants) give the values and types of the general way:
// whole sums that leave 32 bits become floats, mixed sums are floats, a
// text and a number have no sum, equality of numbers allows for rounding.
TEST(Operators, ConstantOperandsKeepTypesAndRounding)
{
    // The two overflow cases leave the 32-bit range on either side: 2147483647 + 1 is one above
    // the largest integer, and -2147483647 - 10 = -2147483657 lies below the smallest,
    // -2147483648. Both must come out as exact floats instead of wrapping round.
    struct Arith {
        TTwoPtrOperator* op;
        TType type;  // _Other: no value
        double value;
    } sums[] = {
        {Binary(new TPlusOperator(), TIntegerElement::CreateValue(2), TIntegerElement::CreateValue(3)),
            _Integer, 5},
        {Binary(
             new TPlusOperator(), TIntegerElement::CreateValue(2147483647), TIntegerElement::CreateValue(1)),
            _Float, 2147483648.0},
        {Binary(new TMinusOperator(), TIntegerElement::CreateValue(-2147483647),
             TIntegerElement::CreateValue(10)),
            _Float, -2147483657.0},
        {Binary(new TPlusOperator(), TIntegerElement::CreateValue(2), TFloatElement::CreateValue(0.5)),
            _Float, 2.5},
        {Binary(new TMinusOperator(), TFloatElement::CreateValue(0.5), TIntegerElement::CreateValue(2)),
            _Float, -1.5},
        {Binary(new TMinusOperator(), TIntegerElement::CreateValue(5), TIntegerElement::CreateValue(7)),
            _Integer, -2},
        {Binary(new TPlusOperator(), TStringElement::CreateValue(u("a")), TIntegerElement::CreateValue(1)),
            _Other, 0},
    };
    for (const Arith& c : sums) {
        std::unique_ptr<TOperator> root(c.op);
        for (int round = 0; round < 2; ++round) {  // the second time with constants already shown
            root->DoIt();
            TTypeElement* v = root->Value();
            if (c.type == _Other) {
                EXPECT_EQ(v, nullptr);
            } else {
                ASSERT_TRUE(v);
                EXPECT_EQ(v->GetTyp(), c.type);
                EXPECT_EQ(v->GetAsFloat(), c.value);
            }
            // Even when the numbers are taken straight from the constants, the constants must look
            // as if they had been run, with their Value showing the constant element.
            EXPECT_EQ(c.op->GetFirstOperator()->Value(),
                static_cast<TConstOperator*>(c.op->GetFirstOperator())->GetConstant());
            root->CleanData();
        }
    }
    // As doubles, 0.1 + 0.2 and 0.3 differ in the last digits. The pair answers 1 to the equality
    // and also to the inequality, so only the equality allows for rounding and neither relation
    // can be derived by negating the other. An integer against a text has no truth value, which is
    // -1 and not 0.
    struct Cmp {
        TTwoPtrOperator* op;
        int truth;
    } comparisons[] = {
        {Binary(new TMensiOperator(), TIntegerElement::CreateValue(1), TIntegerElement::CreateValue(2)), 1},
        {Binary(new TRovnoOperator(), TFloatElement::CreateValue(0.1 + 0.2), TFloatElement::CreateValue(0.3)),
            1},
        {Binary(new TRuzneOperator(), TFloatElement::CreateValue(0.1 + 0.2), TFloatElement::CreateValue(0.3)),
            1},
        {Binary(new TRovnoOperator(), TIntegerElement::CreateValue(3), TFloatElement::CreateValue(3.5)), 0},
        {Binary(new TVetsiRovnoOperator(), TFloatElement::CreateValue(3), TIntegerElement::CreateValue(3)),
            1},
        {Binary(new TRovnoOperator(), TIntegerElement::CreateValue(1), TStringElement::CreateValue(u("1"))),
            -1},
    };
    for (const Cmp& c : comparisons) {
        std::unique_ptr<TOperator> root(c.op);
        EXPECT_EQ(root->Truth(), c.truth) << c.op->ClassName().toStdString();
        // Constants are read, not run, by a comparison.
        EXPECT_EQ(c.op->GetFirstOperator()->Value(), nullptr);
    }
}

// A comparison that has read its operands one way reads them the new way
// once an operand is replaced.
TEST(Operators, ReplacedOperandIsReadAnew)
{
    std::unique_ptr<TTwoPtrOperator> cmp(
        Binary(new TRovnoOperator(), TIntegerElement::CreateValue(4), TIntegerElement::CreateValue(4)));
    EXPECT_EQ(cmp->Truth(), 1);
    auto* read = new TReadPropOperator();
    read->SetComparedName(u("ID"));
    // The slot changes from a constant to a property read, so what the comparison remembered about
    // how to read this operand no longer applies and must be worked out again.
    cmp->SetSecondOperator(read);
    cmp->SetParamsTable(new TShortList());  // as the compiler does: one table for the tree
    TElement probe;
    probe.ID = 5;
    cmp->SetParamItem(0, &probe);
    // 4 = 5 fails; once ID is set to 4 the same tree answers 1, as the property is read afresh on
    // each call.
    EXPECT_EQ(cmp->Truth(), 0);
    probe.ID = 4;
    EXPECT_EQ(cmp->Truth(), 1);
    cmp->SetSecondOperator(Const(TStringElement::CreateValue(u("4"))));
    EXPECT_EQ(cmp->Truth(), -1);

    std::unique_ptr<TTwoPtrOperator> sum(
        Binary(new TPlusOperator(), TIntegerElement::CreateValue(1), TIntegerElement::CreateValue(2)));
    sum->DoIt();
    EXPECT_EQ(sum->Value()->GetAsInteger(), 3);
    sum->CleanData();
    // Both operands are still constants, but one is now a text, so the shortcut for two numbers
    // must not answer from what it knew of the old operand 1.
    sum->SetFirstOperator(Const(TStringElement::CreateValue(u("a"))));
    sum->DoIt();
    EXPECT_EQ(sum->Value(), nullptr);
    sum->CleanData();
}

// An element with text handed out by reference and by value, a float, an
// integer and a Boolean: conditions read them through the direct readers
// and answer as through the general getter.
class TOpStand : public TOwnerElement {
    KAVRA_CLASS(TOpStand, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TOpStand>& b)
    {
        b.readOnly("Kind", &TOpStand::Kind);
        // The deduced return type of a lambda drops the reference, so this hands out the same text
        // as Kind, but by value.
        b.readOnly("Copy", [](TOpStand* s) { return s->kind; });
        b.readOnly("Area", [](TOpStand* s) { return s->area; });
        b.readOnly("Count", [](TOpStand* s) { return s->count; });
        b.readOnly("Flag", [](TOpStand* s) { return s->flag; });
        int k = 1;  // not constant: a constant needs no capture
        b.readOnly("Later", [k](TOpStand* s) { return s->count + k; });  // no direct readers
    }
    const QString& Kind() const { return kind; }
    QString kind;
    double area = 0;
    int count = 0;
    bool flag = false;
};
KAVRA_IMPLEMENT(TOpStand, "OperatorsTest")

TEST(Conditions, DirectlyReadPropertiesAnswerAsTheGetters)
{
    TOpStand a, b;
    a.kind = u("X");
    a.area = 12.5;
    a.count = 3;
    a.flag = true;
    b.kind = u("XY");
    b.area = 10;
    b.count = -4;
    // The names are written in capitals although the properties are published in mixed case. LATER
    // is count + 1, so it gives 4 for the first element and -3 for the second; 'XY' sorts after
    // its own prefix 'X', and the second element keeps its default false flag.
    const struct {
        const char* text;
        bool a, b;
    } cases[] = {
        {"(AREA > 10) AND (KIND = 'X')", true, false},
        {"KIND = COPY", true, true},
        {"KIND > 'X'", false, true},
        {"KIND <> 'X'", false, true},
        {"AREA = 10", false, true},
        {"COUNT < 0", false, true},
        {"LATER = 4", true, false},
        {"FLAG", true, false},
        {"NOT FLAG", false, true},
        {"(COUNT > 0) OR (COPY = 'XY')", true, true},
        {"'X' = KIND", true, false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TCondition> cond(CreateCondition(u(c.text)));
        // One compiled condition alternates between the two elements, so anything a node remembers
        // from one of them would show as a wrong answer for the other.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(IsConditionTrue(&a, cond.get()), c.a) << c.text;
            EXPECT_EQ(IsConditionTrue(&b, cond.get()), c.b) << c.text;
        }
    }
    // The text read by reference is the element's current one.
    std::unique_ptr<TCondition> cond(CreateCondition(u("KIND = 'Z'")));
    EXPECT_FALSE(IsConditionTrue(&a, cond.get()));
    a.kind = u("Z");
    EXPECT_TRUE(IsConditionTrue(&a, cond.get()));
}

TEST(Operators, TypeCheckAnswersWhetherAnyResultTypeIsPossible)
{
    // The check asks whether some result type is possible, not whether an evaluation will give a
    // value: a float against a text passes because a comparison results in a Boolean, while a text
    // plus a number, or MOD with a float, has no result type at all.
    struct Case {
        TOperator* op;
        bool possible;
    } cases[] = {
        {Binary(new TPlusOperator(), TStringElement::CreateValue(u("a")), TIntegerElement::CreateValue(1)),
            false},
        {Binary(
             new TPlusOperator(), TStringElement::CreateValue(u("a")), TStringElement::CreateValue(u("b"))),
            true},
        {Binary(new TModOperator(), TFloatElement::CreateValue(1), TIntegerElement::CreateValue(1)), false},
        {Binary(new TRovnoOperator(), TFloatElement::CreateValue(1), TStringElement::CreateValue(u("b"))),
            true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.op->TypeCheck(), c.possible) << c.op->ClassName().toStdString();
        // TypeCheck leaves no type table behind at the node, unlike GetTypeInfo, whose flags stay
        // until ClearTypeInfo.
        EXPECT_EQ(c.op->GetTypeList(), nullptr);
        delete c.op;
    }
    std::unique_ptr<TOperator> s(Binary(
        new TPlusOperator(), TStringElement::CreateValue(u("a")), TStringElement::CreateValue(u("b"))));
    s->GetTypeInfo();
    EXPECT_TRUE(s->GetTypeItem(_String));
    EXPECT_FALSE(s->GetTypeItem(_Integer));
    s->ClearTypeInfo();
    EXPECT_FALSE(s->GetTypeItem(_String));
}

TEST(Operators, DeepTreesAreWalkedAndFreedWithoutDeepStacks)
{
    // Trees deeper than the compiler builds: a left-deep sum and an AND
    // chain of 100000 links, and a right-deep NOT chain (no evaluation: NOT
    // asks its operand recursively, which compiled trees bound in depth).
    constexpr int kLinks = 100000;
    auto* sum = new TPlusOperator();
    sum->SetFirstOperator(Const(TIntegerElement::CreateValue(1)));
    sum->SetSecondOperator(Const(TIntegerElement::CreateValue(1)));
    TOperator* top = sum;
    // The first sum already adds two ones, and k = 2 to 99999 adds 99998 more, which makes exactly
    // 100000.
    for (int k = 2; k < kLinks; ++k) {
        auto* next = new TPlusOperator();
        next->SetFirstOperator(top);
        next->SetSecondOperator(Const(TIntegerElement::CreateValue(1)));
        top = next;
    }
    std::unique_ptr<TOperator> root(top);
    root->SetParamsTable(new TShortList());
    // Asked only now that the tree is complete, because the answer is worked out once and then
    // remembered.
    EXPECT_TRUE(root->EvaluatesInPlace());
    for (int run = 0; run < 2; ++run) {
        root->DoIt();
        ASSERT_TRUE(root->Value());
        EXPECT_EQ(root->Value()->GetAsInteger(), kLinks);
        root->CleanData();
    }
    root->ClearTypeInfo();
    root.reset();

    TOperator* chain = new TRovnoOperator();
    chain->SetFirstOperator(Const(TIntegerElement::CreateValue(1)));
    chain->SetSecondOperator(Const(TIntegerElement::CreateValue(1)));
    for (int k = 1; k < kLinks; ++k) {
        // Odd links are AND and even ones OR, so both kinds alternate down the left side of one
        // chain.
        auto* next = k % 2 ? static_cast<TTwoPtrOperator*>(new TAndOperator()) : new TOrOperator();
        auto* test = new TRovnoOperator();
        test->SetFirstOperator(Const(TIntegerElement::CreateValue(k)));
        // Compares k with itself, or with 0 when 3 divides k: 4 = 4 holds, 6 = 0 does not.
        test->SetSecondOperator(Const(TIntegerElement::CreateValue(k % 3 ? k : 0)));
        next->SetFirstOperator(chain);
        next->SetSecondOperator(test);
        chain = next;
    }
    std::unique_ptr<TCondition> condition(new TCondition());
    condition->SetFirstOperator(chain);
    condition->SetParamsTable(new TShortList());
    // ((((1 = 1) AND t1) OR t2) AND t3) ...: tk holds unless 3 divides k.
    bool expected = true;
    // The same fold in a plain loop. Link 3 is an AND with a false test and turns the result
    // false, and link 4 is an OR with a true one and turns it true again. The last link, 99999, is
    // odd and divisible by 3, so the whole chain ends up false.
    for (int k = 1; k < kLinks; ++k) expected = k % 2 ? (expected && k % 3 != 0) : (expected || k % 3 != 0);
    EXPECT_EQ(condition->IsTrue(), expected);
    condition.reset();

    TOperator* nots = Const(TBooleanElement::CreateValue(true));
    for (int k = 0; k < kLinks; ++k) {
        auto* n = new TNotOperator();
        n->SetFirstOperator(nots);
        nots = n;
    }
    // Spreading the table, the question after it and the delete each have to reach all 100000
    // links without a stack frame per link.
    nots->SetParamsTable(new TShortList());
    EXPECT_TRUE(nots->EvaluatesInPlace());
    delete nots;
}

TEST(Operators, AnOperandOwnedElsewhereSurvivesItsParent)
{
    TOwnerEntity keeper;
    auto* shared
        = Binary(new TPlusOperator(), TIntegerElement::CreateValue(2), TIntegerElement::CreateValue(3));
    // The keeper owns the subtree before it becomes an operand, so when the parent is destroyed it
    // gives up its own hold and does not free the subtree.
    keeper.AddElement(shared);
    {
        std::unique_ptr<TOperator> root(new TUnMinusOperator());
        root->SetFirstOperator(shared);
    }
    ASSERT_EQ(keeper.Count(), 1);
    // With its parent gone, the former operand must still evaluate by itself, with its constants
    // intact: 2 + 3 = 5.
    shared->DoIt();
    EXPECT_EQ(shared->Value()->GetAsInteger(), 5);
    shared->CleanData();
}

}  // namespace
