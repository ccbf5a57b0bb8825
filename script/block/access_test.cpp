/*
 * Builds small expression trees by hand, runs them and compares what they yield with expected text
 * or error numbers. Two probe elements publish properties of differing kinds, and a probe tool
 * records the inputs it ran with. Most checks go through one path: a builder makes the node, the
 * evaluator runs it, and the output comes back as "type number:value" or as the name of the error
 * raised. The fixture gives the tests a small tree, ROOT with children A and B, and one element
 * outside it. Pointer assignments and routine calls instead run in a program's stack frame, which
 * has to be entered first.
 */
#include "script/block/access.h"
#include "script/block/blocktree_test.h"

#include "core/model/registry.h"
#include "core/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace blocktest;

// An element with a property of every kind a program meets.
class TAccessProbe : public TOwnerEntity {
    KAVRA_CLASS(TAccessProbe, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TAccessProbe>& b)
    {
        b.prop(
            "Count", [](TAccessProbe* p) { return p->Count_; },
            [](TAccessProbe* p, int v) { p->Count_ = v; });
        b.prop(
            "Ratio", [](TAccessProbe* p) { return p->Ratio; },
            [](TAccessProbe* p, double v) { p->Ratio = v; });
        b.prop(
            "Title", [](TAccessProbe* p) { return p->Title; },
            [](TAccessProbe* p, const QString& v) { p->Title = v; });
        b.prop(
            "Mark", [](TAccessProbe* p) { return p->Mark; }, [](TAccessProbe* p, QChar v) { p->Mark = v; });
        b.prop(
            "Flag", [](TAccessProbe* p) { return p->Flag; }, [](TAccessProbe* p, bool v) { p->Flag = v; });
        b.prop(
            "Kind", [](TAccessProbe* p) { return p->Kind; }, [](TAccessProbe* p, TType v) { p->Kind = v; });
        b.prop(
            "Big", [](TAccessProbe* p) { return p->Big; }, [](TAccessProbe* p, qint64 v) { p->Big = v; });
        b.prop(
            "Link", [](TAccessProbe* p) { return p->Link; },
            [](TAccessProbe* p, TElement* v) { p->Link = v; });
    }
    // These starting values are what the read test expects, so Count_ = 7 comes back as "5:7" and
    // Ratio = 0.5 as the long exponent form. Changing one here means changing its expected text
    // there.
    int Count_ = 7;
    double Ratio = 0.5;
    QString Title = QStringLiteral("t");
    QChar Mark = QLatin1Char('m');
    bool Flag = true;
    TType Kind = _Float;
    qint64 Big = 1;
    TElement* Link = nullptr;
};
KAVRA_IMPLEMENT(TAccessProbe, "AccessTest")

// Another class publishing "Count", in another place and of another kind.
class TTextCountProbe : public TOwnerElement {
    KAVRA_CLASS(TTextCountProbe, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TTextCountProbe>& b)
    {
        // Title is published before Count here and after it in TAccessProbe, and Count is text
        // instead of an integer. A node that kept the property found for the other class would
        // therefore give a visibly wrong answer.
        b.prop(
            "Title", [](TTextCountProbe*) { return QStringLiteral("other"); },
            [](TTextCountProbe*, const QString&) {});
        b.prop(
            "Count", [](TTextCountProbe*) { return QStringLiteral("seven"); },
            [](TTextCountProbe*, const QString&) {});
    }
};
KAVRA_IMPLEMENT(TTextCountProbe, "AccessTest")

// A tool that keeps what it was given and answers its input as output.
class TProbeTool : public TTool {
    KAVRA_CLASS(TProbeTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TProbeTool>& b)
    {
        b.prop(
            "Amount", [](TProbeTool* t) { return t->Amount; }, [](TProbeTool* t, int v) { t->Amount = v; });
        b.prop(
            "Factor", [](TProbeTool* t) { return t->Factor; },
            [](TProbeTool* t, double v) { t->Factor = v; });
        b.prop(
            "Label", [](TProbeTool* t) { return t->Label; },
            [](TProbeTool* t, const QString& v) { t->Label = v; });
    }
    void DoIt() override
    {
        TTool::DoIt();
        // The four inputs are joined into one line so a single comparison covers them: Amount 3,
        // Factor 2, Label "q" and input A give "3|2|q|A". A missing input is written as "nil".
        s_seen = QStringLiteral("%1|%2|%3|%4")
                     .arg(Amount)
                     .arg(Factor)
                     .arg(Label)
                     .arg(Input() ? Input()->GetName() : "nil");
        // Handing the input back as output lets the caller recognise the result of the call:
        // calling with A must yield A, and calling with no input must yield nil.
        SetOutput(Input());
    }
    int Amount = 0;
    double Factor = 0;
    QString Label;
    // Static because a test gives the call node just the tool class and has no tool instance to
    // ask afterwards. The text outlives a call, so it has to be cleared or overwritten before it
    // proves anything.
    static QString s_seen;
};
KAVRA_IMPLEMENT(TProbeTool, "AccessTest")
QString TProbeTool::s_seen;

namespace {

// Converts to std::string so that results compare directly with plain literals.
std::string S(const QString& s) { return s.toStdString(); }

// The value of an expression as text, or the error it raised; the
// expression stays the caller's.
QString EvalKept(TOilOperator* root)
{
    try {
        root->DoIt();
    } catch (const TRunTimeError& e) {
        return QStringLiteral("run-time error %1").arg(e.ErrorNumber());
    } catch (const TLangError& e) {
        return QStringLiteral("error %1").arg(e.ErrorNumber());
    } catch (const EListError&) {
        return QStringLiteral("list index error");
    }
    // The text is built before CleanData, and v is not touched after it. Without an output the
    // answer is "nothing", which differs from a nil pointer, shown as "6:nil".
    TTypeElement* v = root->Output();
    if (!v) return QStringLiteral("nothing");
    // The type number in front keeps equal-looking values of different types apart: an integer 7
    // gives "5:7", while the string "7" would give "4:7".
    const QString text = QString::number(v->GetTyp()) + QLatin1Char(':') + OilValueText(v);
    root->CleanData();
    return text;
}

// The same, the expression freed after.
QString Eval(TOilOperator* root)
{
    // Takes ownership before the run, so the tree is also freed when an exception that EvalKept
    // does not catch passes through. A tree given here must come from new and cannot be used
    // again.
    std::unique_ptr<TOilOperator> owner(root);
    return EvalKept(root);
}

TPropVariable* Prop(TOilOperator* of, const char* name)
{
    auto* p = new TPropVariable();
    // A null expression is allowed, and one test passes it on purpose to see the read refused with
    // error 2.
    p->SetInitialExp(of);
    p->PropertyName = QString::fromLatin1(name);
    return p;
}

TElementOperator* Child(TOilOperator* of, const char* name)
{
    auto* op = new TElementOperator();
    op->SetFirstOperator(of);
    op->ElementName = QString::fromLatin1(name);
    return op;
}

TOwnerOperator* Owner(TOilOperator* of, const char* name)
{
    auto* op = new TOwnerOperator();
    op->SetFirstOperator(of);
    op->ElementName = QString::fromLatin1(name);
    return op;
}

// One builder serves both children and owners by position, because the owner form derives from the
// child form and shares its operand setters.
template <class Op> Op* ByNumber(TOilOperator* of, TOilOperator* position)
{
    auto* op = new Op();
    op->SetFirstOperator(of);
    op->SetPositionIndex(position);
    return op;
}

class BlockAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        root.SetName("ROOT");
        a = new TAccessProbe();
        a->SetName("A");
        b = new TOwnerEntity();
        b->SetName("B");
        // The order matters: A becomes position 0 and B position 1, and the navigation test counts
        // on both.
        root.AddElement(a);
        root.AddElement(b);
    }
    TOwnerEntity root;
    TAccessProbe* a = nullptr;
    TOwnerEntity* b = nullptr;
    // Stands outside the tree, with no child or owner list to navigate, and publishes no Count.
    // The tests use it for the refusals with errors 14 and 5.
    TOwnerElement plain;
};

}  // namespace

TEST_F(BlockAccess, PropertiesAreReadByTheirKind)
{
    struct Case {
        const char* property;
        QString text;
    };
    // Link starts as null. Pointing it at B makes the expected text name a class and an element.
    a->Link = b;
    // The leading numbers show the type each property kind turns into: 0 Boolean, 1 character, 3
    // float, 4 string, 5 integer, 6 pointer. A kind that cannot be read raises error 15, and an
    // unknown name raises error 5.
    const Case cases[] = {
        {"Count", "5:7"},
        {"count", "5:7"},  // names in any letter case
        {"Ratio", "3: 5.00000000000000E-0001"},
        {"Title", "4:t"},
        {"Mark", "1:m"},
        {"Flag", "0:True"},
        {"Kind", "run-time error 15"},  // an enumeration other than Boolean
        {"Big", "run-time error 15"},   // 64-bit integers are not read
        {"Link", "6:TOwnerEntity B"},
        {"Missing", "run-time error 5"},
    };
    for (const Case& c : cases) EXPECT_EQ(S(Eval(Prop(Ptr(a), c.property))), S(c.text)) << c.property;

    // The element expression must give an element.
    EXPECT_EQ(S(Eval(Prop(Ptr(nullptr), "Count"))), "run-time error 2");
    // A number, a nil pointer and a missing expression all end in the same error 2, so a program
    // cannot tell them apart by number.
    EXPECT_EQ(S(Eval(Prop(Int(3), "Count"))), "run-time error 2");
    EXPECT_EQ(S(Eval(Prop(nullptr, "Count"))), "run-time error 2");
}

// One node read again and again finds the property of the element it
// reads now: of another class, of another name, or none.
TEST_F(BlockAccess, APropertyReadAgainFollowsTheElementsClassAndName)
{
    TTextCountProbe other;
    // The raw pointer stays usable because the property node holds this constant as its initial
    // expression. Replacing the constant's value changes the element read while the property node,
    // with whatever it remembers, stays the same.
    auto* from = Ptr(a);
    std::unique_ptr<TPropVariable> node(Prop(from, "Count"));
    auto readFrom = [&](TElement* e) {
        from->SetConstant(TPointerElement::CreateValue(e));
        return S(EvalKept(node.get()));
    };
    EXPECT_EQ(readFrom(a), "5:7");
    // The second read has the same class and name as the first, so it is the one that can use the
    // remembered property.
    EXPECT_EQ(readFrom(a), "5:7");
    EXPECT_EQ(readFrom(&other), "4:seven");
    // This class has no Count, so the lookup fails. The next read of A shows that a failed lookup
    // does not spoil later ones.
    EXPECT_EQ(readFrom(&plain), "run-time error 5");
    EXPECT_EQ(readFrom(a), "5:7");
    // Only the name changes here, while the class is still that of the last read, so the name must
    // count as well as the class.
    node->PropertyName = QStringLiteral("title");
    EXPECT_EQ(readFrom(a), "4:t");
    EXPECT_EQ(readFrom(&other), "4:other");
    // What is remembered is the property, not its value: the final read must give 9 and not the
    // earlier 7.
    a->Count_ = 9;
    node->PropertyName = QStringLiteral("Count");
    EXPECT_EQ(readFrom(a), "5:9");
}

TEST_F(BlockAccess, PropertiesAreWrittenWhenTheValueFits)
{
    struct Case {
        const char* property;
        std::function<TTypeElement*()> value;
        QString error;  // empty: written
        std::function<bool(TAccessProbe*)> check;
    };
    // The cases share element A and run in order. Count becomes 9 from a byte, and the refused 2.5
    // must leave that 9 in place; Flag becomes false, and the refused integer 1 must leave it
    // false. Reordering them breaks the checks.
    const Case cases[] = {
        {"Title", [] { return TCharElement::CreateValue(QLatin1Char('z')); }, "",
            [](TAccessProbe* p) { return p->Title == "z"; }},
        {"Ratio", [] { return TIntegerElement::CreateValue(4); }, "",
            [](TAccessProbe* p) { return p->Ratio == 4.0; }},
        {"Count", [] { return TByteElement::CreateValue(9); }, "",
            [](TAccessProbe* p) { return p->Count_ == 9; }},
        {"Count", [] { return TFloatElement::CreateValue(2.5); }, "3",
            [](TAccessProbe* p) { return p->Count_ == 9; }},
        {"Flag", [] { return TBooleanElement::CreateValue(false); }, "",
            [](TAccessProbe* p) { return !p->Flag; }},
        {"Flag", [] { return TIntegerElement::CreateValue(1); }, "3",
            [](TAccessProbe* p) { return !p->Flag; }},
        {"Mark", [] { return TStringElement::CreateValue("xy"); }, "3",
            [](TAccessProbe* p) { return p->Mark == 'm'; }},
        {"Big", [] { return TIntegerElement::CreateValue(5); }, "15",
            [](TAccessProbe* p) { return p->Big == 1; }},
        {"Link", [this] { return TPointerElement::CreateValue(b); }, "",
            [this](TAccessProbe* p) { return p->Link == b; }},
        {"Nothing", [] { return TIntegerElement::CreateValue(5); }, "5", [](TAccessProbe*) { return true; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TPropVariable> v(Prop(Ptr(a), c.property));
        // Stays empty when nothing is thrown, which matches the empty error of a case that is
        // expected to write.
        QString error;
        try {
            // The value is made anew for this call because SetConstant takes it over; a value
            // stored in the table could not be handed out and kept.
            v->SetConstant(c.value());  // the value is taken over, also on an error
        } catch (const TRunTimeError& e) {
            error = QString::number(e.ErrorNumber());
        }
        EXPECT_EQ(S(error), S(c.error)) << c.property;
        EXPECT_TRUE(c.check(a)) << c.property;
    }
}

TEST_F(BlockAccess, NavigationByNameAndPosition)
{
    struct Case {
        const char* what;
        std::function<TOilOperator*()> make;
        QString text;
    };
    // A missing child is nil, not an error, but stepping on from that nil raises error 2.
    // Positions differ by direction: ROOT[5] with two children raises the list error, while owner
    // position 3 of A simply gives nil. A position must be a whole-number type, so even 1.0 is
    // refused with error 3.
    const Case cases[] = {
        {"ROOT\\A", [this] { return Child(Ptr(&root), "A"); }, "6:TAccessProbe A"},
        {"ROOT\\missing is nil", [this] { return Child(Ptr(&root), "Z"); }, "6:nil"},
        {"ROOT\\missing\\A", [this] { return Child(Child(Ptr(&root), "Z"), "A"); }, "run-time error 2"},
        {"plain\\A", [this] { return Child(Ptr(&plain), "A"); }, "run-time error 14"},
        {"5\\A", [] { return Child(Int(5), "A"); }, "run-time error 2"},
        {"ROOT[1]", [this] { return ByNumber<TElementByNumberOperator>(Ptr(&root), Int(1)); },
            "6:TOwnerEntity B"},
        {"ROOT[byte 0]", [this] { return ByNumber<TElementByNumberOperator>(Ptr(&root), Byte(0)); },
            "6:TAccessProbe A"},
        {"ROOT[1.0]", [this] { return ByNumber<TElementByNumberOperator>(Ptr(&root), Flt(1)); },
            "run-time error 3"},
        {"ROOT[5]", [this] { return ByNumber<TElementByNumberOperator>(Ptr(&root), Int(5)); },
            "list index error"},
        {"A/ROOT", [this] { return Owner(Ptr(a), "ROOT"); }, "6:TOwnerEntity ROOT"},
        {"A/other", [this] { return Owner(Ptr(a), "X"); }, "6:nil"},
        {"A/[0]", [this] { return ByNumber<TOwnerByNumberOperator>(Ptr(a), Int(0)); }, "6:TOwnerEntity ROOT"},
        {"A/[3]", [this] { return ByNumber<TOwnerByNumberOperator>(Ptr(a), Int(3)); }, "6:nil"},
        {"plain/[0]", [this] { return ByNumber<TOwnerByNumberOperator>(Ptr(&plain), Int(0)); },
            "run-time error 14"},
        {"ROOT\\A.Count", [this] { return Prop(Child(Ptr(&root), "A"), "Count"); }, "5:7"},
    };
    for (const Case& c : cases) EXPECT_EQ(S(Eval(c.make())), S(c.text)) << c.what;
}

TEST_F(BlockAccess, ToolCallsSetTheirInputsAndAnswerTheOutput)
{
    auto call = [](TOilOperator* input, std::initializer_list<std::pair<const char*, TOilOperator*>> inputs) {
        auto* op = new TToolOperator();
        op->ToolClass = &TProbeTool::StaticClass();
        op->SetFirstOperator(input);
        for (const auto& [name, expr] : inputs) {
            auto* info = new TToolInputInfo();
            // PropIndexOf counts from 0 while PropIndex counts from 1, hence the added one:
            // Amount, if found at 0, is stored as 1.
            info->PropIndex = TProbeTool::StaticClass().PropIndexOf(QString::fromLatin1(name)) + 1;
            info->SetInputExpr(expr);
            op->AddInput(info);
        }
        return op;
    };
    TProbeTool::s_seen.clear();
    // Each input is of a narrower type than its property, so the call has to widen it: byte to
    // integer, integer to float, character to string.
    EXPECT_EQ(S(Eval(call(Ptr(a), {{"Amount", Byte(3)}, {"Factor", Int(2)}, {"Label", Chr('q')}}))),
        "6:TAccessProbe A");
    EXPECT_EQ(S(TProbeTool::s_seen), "3|2|q|A");
    // Without an element expression the tool runs with no input.
    EXPECT_EQ(S(Eval(call(nullptr, {}))), "6:nil");
    // The zeros and the empty label show that nothing is left over from the previous call's 3, 2
    // and "q".
    EXPECT_EQ(S(TProbeTool::s_seen), "0|0||nil");
    EXPECT_EQ(S(Eval(call(Int(1), {}))), "run-time error 8");
    EXPECT_EQ(S(Eval(call(nullptr, {{"Amount", Flt(1.5)}}))), "run-time error 3");
    auto* none = call(nullptr, {});
    // A call without a tool class fails with its own error 9, apart from error 8 for an input that
    // is not an element and error 3 for an input value that does not fit.
    none->ToolClass = nullptr;
    EXPECT_EQ(S(Eval(none)), "run-time error 9");

    // Tool inputs follow their own rule: a 64-bit property takes a byte here, although a property
    // variable refuses to read or write such a property with error 15.
    EXPECT_TRUE(PropKindAccepts(tkInt64, _Byte));
    EXPECT_FALSE(PropKindAccepts(tkInteger, _Float));
    EXPECT_TRUE(PropKindAccepts(tkMethod, _Other));
    EXPECT_FALSE(PropKindAccepts(tkSet, _Integer));
}

TEST_F(BlockAccess, PointerVariablesTakeOnlyTheirDeclaredClass)
{
    std::unique_ptr<TOilProgram> p(NewProgram());
    const int tool = p->AddVariable(_Pointer, "TTOOL");
    const int element = p->AddVariable(_Pointer, "TELEMENT");
    const int unknown = p->AddVariable(_Pointer, "TNOSUCHCLASS");
    TProbeTool probe;
    struct Case {
        int var;
        TElement* value;
        bool accepted;
    };
    // A descendant of the declared class is accepted, as the probe tool is for TTOOL. Nil fits
    // each of these variables, even the one whose class name is unknown, while a real element is
    // refused there.
    const Case cases[] = {
        {tool, &probe, true},
        {tool, a, false},
        {tool, nullptr, true},
        {element, a, true},
        {unknown, a, false},
        {unknown, nullptr, true},
    };
    for (const Case& c : cases) {
        // Lines are added in the order of the cases, so line i of the program belongs to case i in
        // the loop below.
        p->AddPrgLine(Assign(Var(p.get(), c.var), Ptr(c.value)));
    }
    // Run each line alone, in a fresh frame.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // Starting over with a new frame keeps a value assigned by an earlier line from passing
        // for the result of this one.
        p->ResetProgram();
        p->EnterBlock();
        bool accepted = true;
        try {
            // The line is run directly and not through the program, so a refused assignment ends
            // just its own case.
            p->GetPrgLine(i)->DoIt();
        } catch (const TRunTimeError& e) {
            EXPECT_EQ(e.ErrorNumber(), 3);
            accepted = false;
        }
        EXPECT_EQ(accepted, cases[i].accepted) << i;
        if (accepted) {
            EXPECT_EQ(p->GetStackItem(cases[i].var)->GetAsElement(), cases[i].value) << i;
        }
    }
}

TEST_F(BlockAccess, FunctionCallYieldsACopyOfItsResultAndProcedureCallNoType)
{
    // The program's own variable is an integer and the function's is a string, so a mix-up of the
    // two frames would show in the type as well as in the value.
    std::unique_ptr<TOilProgram> p(NewProgram({_Integer}));
    auto* f = NewRoutine<TOilFunc>(p.get(), 0, {_String});
    // Variable 0 of the function carries its result: what is assigned here is what the call
    // yields.
    f->AddPrgLine(Assign(Var(f, 0), Str("done")));
    auto* proc = NewRoutine<TOilProc>(p.get(), 0, {});
    // Declared after the program, so the calls are destroyed before it and the routines they refer
    // to.
    std::unique_ptr<TProcCaller> callF(CallOf(f, {}));
    std::unique_ptr<TProcCaller> callP(CallOf(proc, {}));
    EXPECT_EQ(callF->PossibleTypes()[_String], true);
    // A procedure yields no value, so its call does not pass the type check of an expression, yet
    // it can still be run below.
    EXPECT_FALSE(callP->TypeCheck());
    // The program's frame must be on the stack before a routine is called on top of it.
    p->EnterBlock();
    callF->DoIt();
    ASSERT_NE(callF->Output(), nullptr);
    EXPECT_EQ(S(callF->Output()->GetAsString()), "done");
    // Without owners the result is free for whoever takes it over, for instance a variable that
    // stores it.
    EXPECT_TRUE(callF->Output()->NoOwners());
    EXPECT_EQ(f->FuncResult(), nullptr);  // handed over to the caller
    callP->DoIt();
    EXPECT_EQ(callP->Output(), nullptr);
    // Both calls left the stack as they found it.
    EXPECT_EQ(p->Stack()->Count(), 4);
}
