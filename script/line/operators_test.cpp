#include "script/line/operators.h"

#include "script/line/condcompiler.h"

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

TOperator* Const(TTypeElement* v)
{
    auto* c = new TConstOperator();
    c->SetConstant(v);
    return c;
}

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
    list.SetItem(2, &a);
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetItem(i), &a);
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
    EXPECT_EQ(table->GetOwnersCount(), 4);

    // A new table replaces the old one everywhere; the old one goes with
    // its last owner.
    auto* other = new TShortList();
    root->SetParamsTable(other);
    EXPECT_EQ(read->GetParamsTable(), other);
    TOwnerElement probe;
    root->SetParamItem(0, &probe);
    EXPECT_EQ(read->GetParamItem(0), &probe);
    delete root;  // frees the tree and its table without faults under ASan
}

TEST(Operators, ARootLeavesANewValueThatItsCallerMayKeep)
{
    std::unique_ptr<TOperator> root(Binary(new TPlusOperator(), TIntegerElement::CreateValue(2),
                                           TIntegerElement::CreateValue(3)));
    root->DoIt();
    TTypeElement* first = root->Value();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetAsInteger(), 5);
    EXPECT_EQ(root->Output(), first);

    // A value the caller adopted is not freed by CleanData.
    TOwnerEntity keeper;
    keeper.AddElement(first);
    root->CleanData();
    EXPECT_EQ(root->Output(), nullptr);
    EXPECT_EQ(root->Value(), nullptr);
    EXPECT_EQ(keeper.Count(), 1);
    EXPECT_EQ(dynamic_cast<TTypeElement*>(keeper.Get(0))->GetAsInteger(), 5);

    root->DoIt();
    EXPECT_NE(root->Value(), first);
    root->CleanData();
}

TEST(Operators, OperandValuesAreReleasedAfterEachEvaluation)
{
    // (2 + 3) * 2, evaluated repeatedly: the operand's value is gone after
    // each evaluation, and the result stays right.
    auto* plus = Binary(new TPlusOperator(), TIntegerElement::CreateValue(2), TIntegerElement::CreateValue(3));
    std::unique_ptr<TKratOperator> times(new TKratOperator());
    times->SetFirstOperator(plus);
    times->SetSecondOperator(Const(TIntegerElement::CreateValue(2)));
    for (int i = 0; i < 3; ++i) {
        times->DoIt();
        EXPECT_EQ(times->Value()->GetAsInteger(), 10);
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
    vars.AddElement(pattern);
    auto* m = new TSubstrOperator();
    m->FFindStatus = TSubstrOperator::fsMatch;
    m->SetFirstOperator(Const(TStringElement::CreateValue(u("abbc\nxyz"))));
    m->SetSecondOperator(Const(pattern));
    std::unique_ptr<TCondition> c(new TCondition());
    c->SetFirstOperator(m);
    struct Case {
        const char* pattern;
        bool result;
    } cases[] = {{"b+", true}, {"b+", true}, {"^x", true}, {"c$", true}, {"[", false}, {"(?i)ABB", true},
                 {"ABB", false}, {"q", false}, {"\\", false}, {"y{2,1}", false}};
    for (const Case& k : cases) {
        pattern->SetAsString(u(k.pattern));
        EXPECT_EQ(c->IsTrue(), k.result) << k.pattern;
    }
    EXPECT_EQ(vars.Count(), 1);
    c.reset();
    EXPECT_EQ(vars.Count(), 1);  // the variable outlives the tree
}

TEST(Operators, BadPatternGivesNoValue)
{
    std::unique_ptr<TOperator> m(Binary(new TSubstrOperator(), TStringElement::CreateValue(u("abc")),
                                        TStringElement::CreateValue(u("(a"))));
    static_cast<TSubstrOperator*>(m.get())->FFindStatus = TSubstrOperator::fsMatch;
    m->DoIt();
    EXPECT_EQ(m->Value(), nullptr);
}

TEST(Operators, TypeCheckAnswersWhetherAnyResultTypeIsPossible)
{
    struct Case {
        TOperator* op;
        bool possible;
    } cases[] = {
        {Binary(new TPlusOperator(), TStringElement::CreateValue(u("a")), TIntegerElement::CreateValue(1)), false},
        {Binary(new TPlusOperator(), TStringElement::CreateValue(u("a")), TStringElement::CreateValue(u("b"))), true},
        {Binary(new TModOperator(), TFloatElement::CreateValue(1), TIntegerElement::CreateValue(1)), false},
        {Binary(new TRovnoOperator(), TFloatElement::CreateValue(1), TStringElement::CreateValue(u("b"))), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.op->TypeCheck(), c.possible) << c.op->ClassName().toStdString();
        EXPECT_EQ(c.op->GetTypeList(), nullptr);
        delete c.op;
    }
    std::unique_ptr<TOperator> s(Binary(new TPlusOperator(), TStringElement::CreateValue(u("a")),
                                        TStringElement::CreateValue(u("b"))));
    s->GetTypeInfo();
    EXPECT_TRUE(s->GetTypeItem(_String));
    EXPECT_FALSE(s->GetTypeItem(_Integer));
    s->ClearTypeInfo();
    EXPECT_FALSE(s->GetTypeItem(_String));
}

} // namespace
