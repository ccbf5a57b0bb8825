/*
 * Checks the compiler together with the operators it creates, mostly by compiling a text, running
 * the tree and comparing the result as a short "type:text" string. Compile returns the tree, and
 * Eval also sets parameter 0, runs it and turns a syntax error into text. The tests cover typed
 * values, property and variable lookup, error positions, tree shape, nesting limits and the time
 * long texts take. A tree that is run again has CleanData called between the runs.
 */
#include "script/line/condcompiler.h"

#include "core/model/registry.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "script/line/condscanner.h"
#include "script/line/operators.h"
#include "script/line/registration.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

#include <functional>
#include <memory>

// An element with published properties of the kinds that conditions read.
class TCondProbe : public TOwnerEntity {
    // The published property types matter: the tests expect a qint64 to read as a float and a
    // QChar as a text.
    KAVRA_CLASS(TCondProbe, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TCondProbe>& b)
    {
        b.prop(
            "Area", [](TCondProbe* e) { return e->area; }, [](TCondProbe* e, double v) { e->area = v; });
        b.prop(
            "Kind", [](TCondProbe* e) { return e->kind; },
            [](TCondProbe* e, const QString& v) { e->kind = v; });
        b.prop(
            "Count", [](TCondProbe* e) { return e->count; }, [](TCondProbe* e, int v) { e->count = v; });
        b.prop(
            "Big", [](TCondProbe* e) { return e->big; }, [](TCondProbe* e, qint64 v) { e->big = v; });
        b.prop(
            "Flag", [](TCondProbe* e) { return e->flag; }, [](TCondProbe* e, bool v) { e->flag = v; });
        b.prop(
            "Letter", [](TCondProbe* e) { return e->letter; }, [](TCondProbe* e, QChar v) { e->letter = v; });
        b.prop(
            "Partner", [](TCondProbe* e) { return e->partner; },
            [](TCondProbe* e, TCondProbe* v) { e->partner = v; });
    }
    // Partner is a plain pointer that the probe does not delete; tests aim it at other local
    // objects, or leave it null to check paths that break off.
    double area = 0;
    QString kind;
    int count = 0;
    qint64 big = 0;
    bool flag = false;
    QChar letter = QLatin1Char('q');
    TCondProbe* partner = nullptr;
};
KAVRA_IMPLEMENT(TCondProbe, "CondTest")

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

// Reads UTF-8, which the accented test texts and the accented message of the scanner need.
QString u(const char* s) { return QString::fromUtf8(s); }

// The value of an expression as "type:text", "none" without value.
QString Show(const TTypeElement* v)
{
    // Null stands for an expression without a value, for instance after mixing types that do not
    // go together.
    if (!v) return u("none");
    switch (v->GetTyp()) {
    case _Boolean:
        return v->GetAsBoolean() ? u("bool:true") : u("bool:false");
    case _Char:
        return u("char:") + v->GetAsChar();
    case _Byte:
        return u("byte:") + QString::number(v->GetAsByte());
    case _Float:
        // Fifteen significant digits print 10000000000 without an exponent and hide the rounding
        // noise of the last binary digits.
        return u("float:") + QString::number(v->GetAsFloat(), 'g', 15);
    case _String:
        return u("str:") + v->GetAsString();
    case _Integer:
        return u("int:") + QString::number(v->GetAsInteger());
    case _Pointer:
        return u("ptr:") + QString::number(v->GetAsNativeInt());
    default:
        return u("other");
    }
}

// The creator is destroyed on return while the tree lives on in the unique_ptr. A SyntaxExcept
// passes through to the test.
std::unique_ptr<TOperator> Compile(const QString& text, TEntity* vars = nullptr, TEntity* localVars = nullptr)
{
    TExpressionCreator creator;
    creator.SetCommand(text);
    creator.SetVars(vars);
    creator.SetLocalVars(localVars);
    creator.DoIt();
    return std::unique_ptr<TOperator>(dynamic_cast<TOperator*>(creator.Output()));
}

QString Eval(const QString& text, TElement* element = nullptr, TEntity* vars = nullptr)
{
    std::unique_ptr<TOperator> root;
    try {
        root = Compile(text, vars);
    } catch (const SyntaxExcept& e) {
        return u("syntax:") + e.Message();
    }
    // An empty text is not an error but gives no tree at all.
    if (!root) return u("no tree");
    // Set even when element is null. Item 0 then exists and holds null, which reads as no value; a
    // table without item 0 makes the read throw instead.
    root->SetParamItem(0, element);
    root->DoIt();
    // Turned into a text before CleanData, because the value belongs to the run that CleanData
    // clears away.
    const QString shown = Show(root->Value());
    root->CleanData();
    return shown;
}

class CondCompiler : public ::testing::Test {
protected:
    void SetUp() override
    {
        probe.area = 12.5;
        probe.kind = u("X");
        probe.count = 7;
        // Beyond 32 bits, so that reading it cannot pass as an integer.
        probe.big = 5000000000LL;
        probe.flag = true;
        partner.area = 3;
        partner.kind = u("P");
        // The partner's own Partner stays null, so "Partner.Partner" is a path that ends in NIL.
        probe.partner = &partner;
    }
    TCondProbe probe;
    TCondProbe partner;
};

// Word operators such as MOD and DIV bind more weakly than "+", so "1 + 2 MOD 2" is 3 MOD 2 and
// gives 1. NOT binds more tightly than "=", so "NOT 1 = 1" negates the number 1 and has no value.
// Whole results stay integers while they fit 32 bits: 100000 * 100000 becomes a float.
TEST_F(CondCompiler, ExpressionsGiveTheirTypedValues)
{
    // ROUND takes halves to the even neighbour, 2.5 to 2 and 3.5 to 4, while DIV cuts toward zero,
    // -7 DIV 2 being -3. The rows with 1 / 0 behind AND and OR show that the right side is skipped
    // once the left decides, as "/" by zero would otherwise throw.
    struct Case {
        // Text is compared by character code, so 'a' (97) is not less than 'B' (66). CONTAINSTEXT,
        // STARTSTEXT and ENDSTEXT ignore case, but MATCH does not.
        const char* text;
        const char* value;
    } cases[] = {
        // literals
        {"2.0", "int:2"},
        {"2.5", "float:2.5"},
        {"-3", "int:-3"},
        {"- 3", "int:-3"},
        {"+4", "int:4"},
        {"3000000000", "float:3000000000"},
        {"-2147483648", "int:-2147483648"},
        {"1.", "int:1"},
        {"'a b'", "str:a b"},
        {"''", "str:"},
        {"(((5)))", "int:5"},
        // arithmetic
        {"7 MOD 0", "none"},
        {"7 DIV 0", "none"},
        {"7 / 2", "float:3.5"},
        {"7 DIV 2", "int:3"},
        {"-7 MOD 2", "int:-1"},
        {"-7 DIV 2", "int:-3"},
        {"1 + 2 * 3", "int:7"},
        {"(1 + 2) * 3", "int:9"},
        {"10 - 2 - 3", "int:5"},
        {"1 + 2 MOD 2", "int:1"},
        {"1.5 + 1", "float:2.5"},
        {"2 * 0.5", "float:1"},
        {"'ab' + 'c'", "str:abc"},
        {"'ab' + 1", "none"},
        {"'ab' - 'a'", "none"},
        {"100000 * 100000", "float:10000000000"},
        {"1000 * 1000", "int:1000000"},
        {"2147483647 + 1", "float:2147483648"},
        {"-(-2147483647 - 1)", "float:2147483648"},
        // DIV binds more weakly than "-"; the one quotient that leaves 32 bits becomes a float.
        {"-2147483647 - 1 DIV -1", "float:2147483648"},
        {"-2147483647 - 1 MOD -1", "int:0"},
        {"3 - -1", "int:4"},
        {"3 * -2", "int:-6"},
        {"-(2)", "int:-2"},
        {"-(2.5)", "float:-2.5"},
        // functions
        {"ROUND(2.5)", "int:2"},
        {"ROUND(3.5)", "int:4"},
        {"ROUND(-2.5)", "int:-2"},
        {"ROUND(7)", "int:7"},
        {"TRUNC(-2.7)", "int:-2"},
        {"TRUNC(-10000000000)", "float:-10000000000"},
        {"TRUNC(10000000000.5)", "float:10000000000"},
        {"ABS(-5)", "int:5"},
        {"ABS(-2.5)", "float:2.5"},
        {"ABS('x')", "none"},
        {"SQRT(-1)", "none"},
        {"SQRT(4)", "float:2"},
        {"LN(0)", "none"},
        {"LN(1)", "float:0"},
        {"SQR(3)", "float:9"},
        {"FRAC(2.25)", "float:0.25"},
        {"COS(0)", "float:1"},
        {"EXP(0)", "float:1"},
        {"ODD(3)", "bool:true"},
        {"ODD(-3)", "bool:true"},
        {"ODD(4)", "bool:false"},
        {"ODD(3.0)", "bool:true"},
        {"ODD(3.5)", "none"},
        // conversions
        {"TOSTRING(NIL)", "str:"},
        {"TOSTRING(12)", "str:12"},
        {"TOSTRING(1 = 1)", "str:true"},
        {"TOSTRING(7 MOD 0)", "str:"},
        {"TOINTEGER('12')", "int:12"},
        {"TOINTEGER(2.9)", "int:2"},
        {"TOFLOAT(3)", "float:3"},
        {"TOFLOAT('2,5')", "float:2.5"},
        {"TOBYTE(65)", "byte:65"},
        {"TOCHAR(65)", "none"},
        {"TOCHAR(TOBYTE(65))", "char:A"},
        {"TOBOOLEAN(0)", "bool:false"},
        {"TOBOOLEAN('1')", "none"},
        {"TOBYTE(1 = 1)", "byte:1"},
        // comparisons
        {"'a' < 'B'", "bool:false"},
        {"'B' < 'a'", "bool:true"},
        {"'abc' = 'abc'", "bool:true"},
        {"'abc' = 'ABC'", "bool:false"},
        {"1 = 'a'", "none"},
        {"1 = 1.0", "bool:true"},
        {"(1 = 1) = (2 = 2)", "bool:true"},
        {"(1 = 1) < (2 = 2)", "none"},
        {"NIL = NIL", "bool:true"},
        {"TOCHAR(TOBYTE(66)) > TOCHAR(TOBYTE(65))", "bool:true"},
        {"TOCHAR(TOBYTE(66)) > 'A'", "none"},
        {"TOBYTE(3) < 3.5", "bool:true"},
        // Boolean operators
        {"(1 = 2) AND (1 / 0 = 1)", "bool:false"},
        {"(1 = 1) OR (1 / 0 = 1)", "bool:true"},
        {"(1 = 1) AND 1", "none"},
        {"1 AND (1 = 1)", "none"},
        {"(1 = 2) OR (2 = 2)", "bool:true"},
        {"NOT (1 = 2)", "bool:true"},
        {"NOT 1 = 1", "none"},
        {"NOT NOT (1 = 1)", "bool:true"},
        // text search
        {"'abc' CONTAINSTEXT 'B'", "bool:true"},
        {"'abc' STARTSTEXT 'AB'", "bool:true"},
        {"'abc' ENDSTEXT 'BC'", "bool:true"},
        {"'bc' ENDSTEXT 'abc'", "bool:false"},
        {"'abc' CONTAINSTEXT 1", "none"},
        {"1 CONTAINSTEXT 'a'", "none"},
        {"'abc' MATCH 'b.'", "bool:true"},
        {"'abc' MATCH '^c'", "bool:false"},
        {"'ABC' MATCH 'abc'", "bool:false"},
        {"'a\nb' MATCH '^b$'", "bool:true"},
        {"'abc' MATCH '('", "none"},
        {"'žluť' MATCH '^.{4}$'", "bool:true"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(u(c.text)), u(c.value)) << c.text;
}

// CLASS wants the exact class of the element, so CLASS(TEntity) is false for the probe where
// ANCESTOR(TEntity) is true. IS accepts a base class as well. A path through a null or unknown
// element has no value rather than raising an error.
TEST_F(CondCompiler, NamesReadPropertiesOfTheElementUnderTest)
{
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {
        {"Area", "float:12.5"},
        {"KIND", "str:X"},
        {"count", "int:7"},
        {"Big", "float:5000000000"},
        {"Flag", "bool:true"},
        {"Letter", "str:q"},
        {"Area > 10 AND Kind = 'X'", "bool:true"},
        {"Area > 20 OR Kind <> 'X'", "bool:false"},
        {"Count * 2 + 1", "int:15"},
        {"Partner.Area", "float:3"},
        {"PARTNER.Kind + Kind", "str:PX"},
        {"Partner.Partner.Area", "none"},
        {"NoSuchThing.Area", "none"},
        {"Partner IS 'TCondProbe'", "bool:true"},
        {"Partner IS 'TOwnerEntity'", "bool:true"},
        {"Partner IS 'TTool'", "bool:false"},
        {"Partner.Partner IS 'TCondProbe'", "none"},
        {"Partner = NIL", "bool:false"},
        {"Partner.Partner = NIL", "bool:true"},
        {"CLASS(TCondProbe)", "bool:true"},
        {"CLASS(tcondprobe)", "bool:true"},
        {"CLASS(TEntity)", "bool:false"},
        {"ANCESTOR(TEntity)", "bool:true"},
        {"ANCESTOR(TTool)", "bool:false"},
        {"EXISTSPROP(Area)", "bool:true"},
        {"EXISTSPROP(Nope)", "bool:false"},
        {"EXISTSPROP()", "bool:false"},
        {"Area CONTAINSTEXT '1'", "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(u(c.text), &probe), u(c.value)) << c.text;

    // Without an element under test, the element tests have no value.
    EXPECT_EQ(Eval(u("CLASS(TCondProbe)"), nullptr), u("none"));
    // Eval stores null as parameter 0 here, so the property test has an item to look at but no
    // element.
    EXPECT_EQ(Eval(u("EXISTSPROP(Area)"), nullptr), u("none"));
    EXPECT_EQ(Eval(u("Area"), nullptr), u("none"));
}

TEST_F(CondCompiler, PointerComparisonUsesReferenceNumbers)
{
    TCondProbe other;
    other.partner = &partner;
    probe.partner = &partner;
    // Both name the same element; NIL differs from it.
    auto root = Compile(u("Partner = Partner.Partner"));
    TCondProbe outer;
    // "Partner" reads other and "Partner.Partner" reads partner, two different elements, so the
    // first run is false.
    outer.partner = &other;  // outer.Partner = other, other.Partner = partner
    root->SetParamItem(0, &outer);
    root->DoIt();
    EXPECT_EQ(Show(root->Value()), u("bool:false"));
    root->CleanData();
    // Now other points to itself, so both sides end at other and the same tree gives true.
    other.partner = &other;
    root->DoIt();
    EXPECT_EQ(Show(root->Value()), u("bool:true"));
    root->CleanData();
}

TEST_F(CondCompiler, AreaEqualityAllowsForRoundingButInequalityDoesNot)
{
    // Doubles near 10 lie about 1.8e-15 apart, so this value really differs from 10. Both "=" and
    // "<>" hold for it, which means that one must not be rewritten as the negation of the other.
    probe.area = 10 + 1e-14;
    EXPECT_EQ(Eval(u("Area = 10"), &probe), u("bool:true"));
    EXPECT_EQ(Eval(u("Area <> 10"), &probe), u("bool:true"));
    // A hundred times further away, the difference is beyond what "=" forgives.
    probe.area = 10 + 1e-12;
    EXPECT_EQ(Eval(u("Area = 10"), &probe), u("bool:false"));
}

TEST_F(CondCompiler, PropertiesAnsweredByNameReadAsNumbersOrTexts)
{
    // The values are stored as texts, and reading them picks the type: "12" becomes an integer,
    // "1,5" and "2.25" become floats with either separator, and anything else, the empty text
    // included, stays a text.
    TDynamicProperties d;
    d.SetPropertyStringByName(u("Twelve"), u("12"));
    d.SetPropertyStringByName(u("Half"), u("1,5"));
    d.SetPropertyStringByName(u("Dot"), u("2.25"));
    d.SetPropertyStringByName(u("Empty"), u(""));
    d.SetPropertyStringByName(u("Word"), u("abc"));
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {
        {"Twelve", "int:12"},
        {"Half", "float:1.5"},
        {"Dot", "float:2.25"},
        {"Empty", "str:"},
        {"Word", "str:abc"},
        {"Twelve + 1", "int:13"},
        {"Word STARTSTEXT 'A'", "bool:true"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(u(c.text), &d), u(c.value)) << c.text;
}

TEST_F(CondCompiler, ScriptVariablesWinOverPropertiesAndSurviveTheTree)
{
    // Both lists are declared before the trees, so they are destroyed after them; the trees refer
    // to elements in the lists.
    TOwnerEntity vars;
    TOwnerEntity local;
    // The probe's own Area is 12.5, so a result of 6 can only come from this variable.
    vars.AddElement(TIntegerElement::CreateAll(u("Area"), 5));
    vars.AddElement(TPointerElement::CreateAll(u("Other"), &partner));
    local.AddElement(TStringElement::CreateAll(u("Kind"), u("local")));
    vars.AddElement(TStringElement::CreateAll(u("Kind"), u("global")));

    auto root = Compile(u("Area + 1"), &vars);
    // The variable must have become a constant node; a property read would be a TReadPropOperator.
    ASSERT_TRUE(dynamic_cast<TConstOperator*>(root->GetFirstOperator()));
    root->SetParamItem(0, &probe);
    root->DoIt();
    EXPECT_EQ(Show(root->Value()), u("int:6"));
    root->CleanData();
    // The value is read when evaluated, not when compiled.
    dynamic_cast<TTypeElement*>(vars.FindElementName(u("AREA")))->SetAsInteger(41);
    // The same tree runs again, and 41 + 1 shows that it sees the new value.
    root->DoIt();
    EXPECT_EQ(Show(root->Value()), u("int:42"));
    root->CleanData();
    // Destroying the tree first shows that it leaves the list's elements alone: all three are
    // still there and the first keeps its 41.
    root.reset();
    ASSERT_EQ(vars.Count(), 3);
    EXPECT_EQ(dynamic_cast<TTypeElement*>(vars.Get(0))->GetAsInteger(), 41);

    // Local variables first; paths start at element variables.
    auto kind = Compile(u("Kind"), &vars, &local);
    kind->SetParamItem(0, &probe);
    kind->DoIt();
    EXPECT_EQ(Show(kind->Value()), u("str:local"));
    kind->CleanData();
    // No variable is called "OTHER.KIND", so the name becomes a property path that starts at the
    // pointer variable and reads the partner's Kind.
    EXPECT_EQ(Eval(u("Other.Kind"), &probe, &vars), u("str:P"));
}

TEST_F(CondCompiler, SyntaxErrorsCarryMessageAndPosition)
{
    // Positions count from 1, and a missing operand is reported one behind the end: "x AND" has
    // five characters and fails at 6. Function arguments and operands of NOT count from their own
    // start, so TRUNC(1E10) fails at 2, on the E, and a bare NOT at 1.
    struct Case {
        const char* text;
        const char* message;
        int pos;
    } cases[] = {
        {"   ", "Ocekavam vyraz", 1},
        {"A B", "Chyba v syntaxi", 2},
        {"1.2.3", "Chybna hodnota", 1},
        {"x = 1.2.3", "Chybna hodnota", 5},
        {"ROUND (x)", "Ocekavam: (", 6},
        {"ROUND", "Ocekavam: (", 0},
        {"ROUND(x) y", "Chyba v syntaxi", 9},
        {"x AND", "Ocekavam vyraz", 6},
        {"AND x", "Ocekavam vyraz", 1},
        {"a = 1 +", "Ocekavam vyraz", 8},
        {"a = 1 + b c", "Chyba v syntaxi", 10},
        {"12x", "Chyba v sytaxi", 3},
        {"'abc' x", "Chyba v syntaxi", 6},
        {"#", "Nesmyslny znak", 1},
        {"a = #", "Nesmyslny znak", 5},
        {".5", "Nesmyslny znak", 1},
        {"+'a'", "Vyraz nema smysl", 2},
        {"-", "Ocekavam vyraz", 2},
        {"(a + b", "Ocekavam: )", 7},
        {"x = 'abc", "Očekávám uzavření textu: '", 9},
        {"NOT", "Ocekavam vyraz", 1},
        {"CLASS('x')", "Chyba v syntaxi", 3},
        {"-'a'", "Vyraz nema smysl", 2},
        {"TRUNC(1E10)", "Chyba v sytaxi", 2},
        {"x = ROUND(1", "Ocekavam: )", 12},
    };
    for (const Case& c : cases) {
        try {
            Compile(u(c.text));
            // Reached only when nothing was thrown; without it a text that compiles would pass
            // unnoticed.
            ADD_FAILURE() << c.text << " compiled";
        } catch (const SyntaxExcept& e) {
            EXPECT_EQ(e.Message(), u(c.message)) << c.text;
            EXPECT_EQ(e.Pos, c.pos) << c.text;
        }
    }
}

TEST_F(CondCompiler, ConditionTreeHasTheExpectedShape)
{
    std::unique_ptr<TCondition> c(CreateCondition(u("Area > 10 AND Kind = 'X'")));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetName(), u("Condition"));
    // AND is the weakest operator in the text, so it must be the root, with the two comparisons
    // below it.
    auto* andOp = dynamic_cast<TAndOperator*>(c->GetFirstOperator());
    ASSERT_TRUE(andOp);
    auto* greater = dynamic_cast<TVetsiOperator*>(andOp->GetFirstOperator());
    auto* equal = dynamic_cast<TRovnoOperator*>(andOp->GetSecondOperator());
    ASSERT_TRUE(greater && equal);
    auto* area = dynamic_cast<TReadPropOperator*>(greater->GetFirstOperator());
    ASSERT_TRUE(area);
    // The compiler puts names in upper case before it stores them.
    EXPECT_EQ(area->GetComparedName(), u("AREA"));
    EXPECT_EQ(area->GetParamsIndex(), 0);
    // One parameter table serves the whole tree.
    EXPECT_EQ(area->GetParamsTable(), c->GetParamsTable());
    // Checked deep in the right branch too, since a node with a table of its own would not see the
    // element set at the root.
    EXPECT_EQ(equal->GetSecondOperator()->GetParamsTable(), c->GetParamsTable());
    auto m = Compile(u("a MATCH b"));
    // Pins the number behind the MATCH status, not just the class of the node.
    EXPECT_EQ(dynamic_cast<TSubstrOperator*>(m.get())->FFindStatus, 3);
}

TEST_F(CondCompiler, ConditionsAnswerTrueOnlyForTrueTruthValues)
{
    // The probe has 12.5 and "X" and passes; the partner has 3 and "P" and fails.
    std::unique_ptr<TCondition> c(CreateCondition(u("(AREA > 10) AND (KIND = 'X')")));
    EXPECT_TRUE(IsConditionTrue(&probe, c.get()));
    EXPECT_FALSE(IsConditionTrue(&partner, c.get()));
    EXPECT_TRUE(IsConditionTrue(&probe, c.get()));  // nothing left over between evaluations

    std::unique_ptr<TCondition> empty(CreateCondition(u("")));
    ASSERT_TRUE(empty);
    // An empty text gives a condition without operand, which answers false, whereas a null
    // condition answers true.
    EXPECT_EQ(empty->GetFirstOperator(), nullptr);
    EXPECT_FALSE(IsConditionTrue(&probe, empty.get()));
    EXPECT_TRUE(IsConditionTrue(&probe, nullptr));

    // Two of these have no value and two give a number. None of that is an error; the answer is
    // simply false.
    for (const char* text : {"7 MOD 0 = 1", "Area", "1 = 'a'", "Area + 1"}) {
        std::unique_ptr<TCondition> n(CreateCondition(u(text)));
        EXPECT_FALSE(IsConditionTrue(&probe, n.get())) << text;
    }

    // DoIt leaves a new truth value.
    c->SetParamItem(0, &probe);
    c->DoIt();
    EXPECT_EQ(Show(c->Value()), u("bool:true"));
    c->CleanData();
    // After CleanData the result is gone, so callers must read Value before it.
    EXPECT_EQ(c->Output(), nullptr);
}

TEST_F(CondCompiler, DivisionByZeroIsAnErrorOfTheEvaluation)
{
    std::unique_ptr<TCondition> c(CreateCondition(u("Area / (Count - 7) > 1")));
    // Count is 7, so the divisor is 0. Unlike 7 MOD 0, which merely has no value, "/" throws.
    EXPECT_THROW(IsConditionTrue(&probe, c.get()), Exception);
    probe.count = 8;
    // The divisor is now 1 and 12.5 > 1 holds. The condition is usable again although its last run
    // ended in an exception.
    EXPECT_TRUE(IsConditionTrue(&probe, c.get()));
}

TEST_F(CondCompiler, ReadingWithoutAnElementUnderTestIsAnError)
{
    TExpressionCreator creator;
    creator.SetCommand(u("Area"));
    creator.DoIt();
    std::unique_ptr<TOperator> root(dynamic_cast<TOperator*>(creator.Output()));
    ASSERT_TRUE(root);
    // Parameter 0 was never set, so the table has no item 0, which is different from an item that
    // holds null.
    EXPECT_THROW(root->DoIt(), EListError);
}

TEST_F(CondCompiler, EmptyCommandGivesNoTree)
{
    TExpressionCreator creator;
    // No command was set, so the text is empty and DoIt returns before compiling.
    creator.DoIt();
    EXPECT_EQ(creator.Output(), nullptr);
}

TEST_F(CondCompiler, LanguageClassesAreNotCreatableByName)
{
    // The module's registration registers the interpreter and the
    // selectors, never the classes the compiler creates itself.
    RegisterScriptLineClasses();
    for (const char* name : {"TCondCreator", "TExpressionCreator", "TCondition", "TSubstrOperator",
             "TRuzneOperator", "TShortList", "TReadPropOperator", "TNaIntegerOperator", "TOperator"})
        EXPECT_EQ(GetKavraClass(u(name)), nullptr) << name;
    // These two must be found, which proves that the registration took place and that the nulls
    // above mean something.
    for (const char* name : {"TCommandLine", "TAllSelector"})
        EXPECT_NE(GetKavraClass(u(name)), nullptr) << name;
}

// n copies of piece joined by sep.
QString Repeat(const QString& piece, int n, const QString& sep = QString())
{
    QString r;
    // Room for one separator more than needed; it spares the huge texts below repeated
    // reallocation.
    r.reserve((piece.size() + sep.size()) * n);
    for (int k = 0; k < n; ++k) {
        // The separator goes before each piece but the first, so none is left at the end.
        if (k) r += sep;
        r += piece;
    }
    return r;
}

QString Nest(const QString& open, const QString& inner, const QString& close, int n)
{
    return Repeat(open, n) + inner + Repeat(close, n);
}

TEST_F(CondCompiler, NestingBeyondTheLimitIsASyntaxErrorNotACrash)
{
    // The message must be this one: with such depths an unlimited recursion could exhaust the
    // stack before reporting anything.
    const QString tooDeep = u("Vyraz je prilis vnoren");
    struct Case {
        const char* what;
        // Each kind of nesting is tried on its own: groups, NOT, signs and function arguments all
        // have to pass through the same depth count.
        QString text;
    } cases[] = {
        {"1e4 parentheses", Nest(u("("), u("1"), u(")"), 10000)},
        {"1e5 parentheses", Nest(u("("), u("1"), u(")"), 100000)},
        {"1e5 NOTs", Repeat(u("NOT "), 100000) + u("1 = 1")},
        {"1e4 signs", Repeat(u("- "), 10000) + u("x")},
        {"1e4 functions", Nest(u("ABS("), u("1"), u(")"), 10000)},
        {"parentheses inside a long sum", u("1 + ") + Nest(u("(1 + "), u("1"), u(")"), 5000)},
    };
    for (const Case& c : cases) {
        try {
            Compile(c.text);
            ADD_FAILURE() << c.what << " compiled";
        } catch (const SyntaxExcept& e) {
            EXPECT_EQ(e.Message(), tooDeep) << c.what;
            EXPECT_GT(e.Pos, 0) << c.what;
        }
    }
    // The error is reported where the first construct too many starts.
    try {
        // With 201 groups the last one fails at position 1 of its range. The 200 groups around it
        // add 1 each, which gives 201.
        Compile(Nest(u("("), u("1"), u(")"), TExpressionCreator::MaxNesting + 1));
        ADD_FAILURE();
    } catch (const SyntaxExcept& e) {
        EXPECT_EQ(e.Pos, TExpressionCreator::MaxNesting + 1);
    }
}

TEST_F(CondCompiler, NestingUpToTheLimitCompilesAndEvaluates)
{
    const int n = TExpressionCreator::MaxNesting;
    EXPECT_EQ(Eval(Nest(u("("), u("7"), u(")"), n)), u("int:7"));
    // 198 NOTs and one group make 199 levels; an even number of negations leaves true.
    EXPECT_EQ(Eval(Repeat(u("NOT "), n - 2) + u("(1 = 1)")), u("bool:true"));
    // Here all 200 levels are used. The innermost -3 is a literal and adds none.
    EXPECT_EQ(Eval(Nest(u("ABS("), u("-3"), u(")"), n)), u("int:3"));
    // The last minus belongs to the literal -2, so 200 signs need 199 levels, and their even
    // number gives 2.
    EXPECT_EQ(Eval(Repeat(u("- "), n - 1) + u("- 2")), u("int:2"));
    // Every level inside each group: the deepest stacks that compiling and
    // evaluating may build.
    EXPECT_EQ(
        Eval(Nest(u("(1 = 1 AND 1 < 2 + 3 * 1 MOD 7 = "), u("(1 = 1)"), u(")"), n - 1)), u("bool:true"));
    // Each piece costs two levels, one for NOT and one for the group, so 99 of them use 198. Since
    // "1 = 2 OR" adds nothing, the 99 negations of false give true.
    std::unique_ptr<TCondition> c(CreateCondition(Nest(u("NOT (1 = 2 OR "), u("1 = 2"), u(")"), n / 2 - 1)));
    EXPECT_TRUE(IsConditionTrue(&probe, c.get()));
}

TEST_F(CondCompiler, LongChainsGiveTheirValuesWithoutDeepStacks)
{
    // Chains become left-deep trees as deep as the chain is long, so running and freeing them must
    // not recurse once per operator either. In the mixed row the first term is 6 + 1 = 7 and each
    // of the other 19999 gives -6 + 1 = -5, so the sum is 7 - 99995 = -99988.
    struct Case {
        const char* what;
        // The chain of "=" has no value because the first comparison gives a truth value, which
        // the next one compares with the number 1.
        QString text;
        const char* value;
    } cases[] = {
        {"sum of 1e4", Repeat(u("1"), 10000, u("+")), "int:10000"},
        {"sum of 1e5", Repeat(u("1"), 100000, u(" + ")), "int:100000"},
        {"difference chain", u("100000") + Repeat(u(" - 1"), 99999), "int:1"},
        {"product chain", Repeat(u("1"), 50000, u(" * ")) + u(" * 2.5"), "float:2.5"},
        {"mixed levels", Repeat(u("2 * 3 + 1"), 20000, u(" - ")), "int:-99988"},
        {"text sum", Repeat(u("'a'"), 5000, u(" + ")) + u(" = ") + u("'") + Repeat(u("a"), 5000) + u("'"),
            "bool:true"},
        {"AND chain", Repeat(u("1 = 1"), 50000, u(" AND ")), "bool:true"},
        {"AND chain false at the end", Repeat(u("1 = 1"), 50000, u(" AND ")) + u(" AND 1 = 2"), "bool:false"},
        {"OR chain", Repeat(u("1 = 2"), 50000, u(" OR ")) + u(" OR Area > 1"), "bool:true"},
        {"comparison chain", Repeat(u("1"), 20000, u(" = ")), "none"},
        {"property sum", Repeat(u("Count"), 20000, u(" + ")), "int:140000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.text, &probe), u(c.value)) << c.what;
}

TEST_F(CondCompiler, AMegabyteConditionCompilesAndRunsQuickly)
{
    // Each "1 = 1" and each " AND " is five characters, so the text has 1099995.
    const QString text = Repeat(u("1 = 1"), 110000, u(" AND "));  // over 1 MB of text
    ASSERT_GT(text.size(), 1000000);
    // The thread's CPU time: other work on a busy machine does not count.
    timespec a {}, b {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    std::unique_ptr<TCondition> c(CreateCondition(text));
    EXPECT_TRUE(IsConditionTrue(&probe, c.get()));
    EXPECT_TRUE(IsConditionTrue(&probe, c.get()));  // nothing left over from the first run
    // Freed before the clock is read, so destroying the tree counts toward the time.
    c.reset();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    const qint64 ms = qint64(b.tv_sec - a.tv_sec) * 1000 + (b.tv_nsec - a.tv_nsec) / 1000000;
    EXPECT_LT(ms, 60000) << "a loose bound for sanitizer builds";
}

TEST_F(CondCompiler, CompilingTakesTimeLinearInTheText)
{
    // Eight times the text must not take anywhere near 64 times as long.
    // Measured in the thread's CPU time, the best of three: other work on a
    // busy machine does not count.
    auto compileTime = [](int terms) {
        const QString text = Repeat(u("1"), terms, u("+"));
        qint64 best = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 3; ++round) {
            timespec a {}, b {};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
            auto root = Compile(text);
            // Read while root is still alive, so only compiling is measured and not the
            // destruction of the tree.
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
            EXPECT_TRUE(root);
            best = std::min(best, qint64(b.tv_sec - a.tv_sec) * 1000000000 + (b.tv_nsec - a.tv_nsec));
        }
        return best;
    };
    // The first run pays for things such as memory the allocator has yet to obtain, which would
    // distort the small measurement.
    compileTime(2000);  // warm up
    const qint64 small = compileTime(12500);
    const qint64 large = compileTime(100000);  // 200 KB
    // Linear growth means a factor of 8, so 24 leaves threefold room, and the added 0.2 s covers
    // noise when small is tiny. Quadratic growth would come near 64.
    EXPECT_LT(large, 24 * small + 200000000) << small << " ns, then " << large << " ns";
}

TEST_F(CondCompiler, ErrorsInChainsComeInTheOrderOfTheSplits)
{
    // Each chain is checked from its last operator back before anything is
    // compiled, then its operands are compiled left to right.
    struct Case {
        // For "1 + (1 + (1 + #))" the error is 2 in the innermost operand. Three "+" shifts of 3
        // and two group shifts of 1 bring it to 13, two less than the true place because of the
        // blank before each group.
        const char* text;
        const char* message;
        int pos;
    } cases[] = {
        {"# + 1 +", "Ocekavam vyraz", 8},
        {"1 + # + 1", "Nesmyslny znak", 5},
        {"1 * * 2", "Ocekavam vyraz", 4},
        {"a <> = b", "Ocekavam vyraz", 5},
        {"# AND x MODMATCH 'y' AND 1", "Nesmyslny znak", 1},
        {"x MOD 1 MODMATCH 'y'", "Ocekavam vyraz", 12},
        // Positions inside a group count from one before its "(" whatever blanks
        // precede it, as they always have.
        {"1 = 1 AND (1 #) AND 2 = 2", "Chyba v sytaxi", 12},
        {"1 + (1 + (1 + #))", "Nesmyslny znak", 13},
    };
    for (const Case& c : cases) {
        try {
            Compile(u(c.text));
            ADD_FAILURE() << c.text << " compiled";
        } catch (const SyntaxExcept& e) {
            EXPECT_EQ(e.Message(), u(c.message)) << c.text;
            EXPECT_EQ(e.Pos, c.pos) << c.text;
        }
    }
}

}  // namespace
