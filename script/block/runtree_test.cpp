/*
 * Builds small programs straight from tree nodes, runs them and checks what is left behind:
 * variable texts, message boxes, escaped errors and the number of stack positions in use. RunIt
 * carries out most runs under a headless user interface and returns a RunResult to compare, while
 * the tests for threads install that interface themselves. A failure shows up either as a message
 * box text or as a TLangError leaving RunProgram, and the tests keep the two apart. Variables are
 * read with ValueOf after the run, which works because the program's frame stays on its stack
 * until ResetProgram.
 */
#include "script/block/blocktree_test.h"
#include "script/block/runtree.h"

#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace blocktest;

namespace {

// What a run left behind: the error that escaped, the message boxes shown,
// whether OnEnd was called.
struct RunResult {
    // Empty when no TLangError came out of RunProgram, otherwise the word "error" and its number,
    // as in "error 3".
    QString escaped;
    QStringList messages;
    // Set only by the OnEnd handler. It is expected to be true after an error that was merely
    // reported and false after one that escaped.
    bool ended = false;
};

// Runs the program once on the calling thread. Only TLangError is turned into a result; any other
// exception passes through and fails the test.
RunResult RunIt(TOilProgram* p)
{
    // The interface must be in place before the run, so that message boxes are recorded instead of
    // shown, and must live until its texts are read below.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    RunResult r;
    // Each run installs its own handler, because the lambda refers to the result of this very
    // call.
    p->OnEnd = [&r] { r.ended = true; };
    try {
        p->RunProgram();
    } catch (const TLangError& e) {
        r.escaped = QStringLiteral("error %1").arg(e.ErrorNumber());
    }
    // Reported errors are collected here in the order they were shown; a run without a message box
    // gives an empty list.
    r.messages = ui.texts(dx::ui::Interaction::Kind::Message);
    return r;
}

// gtest compares and prints std::string as readable text, which it does not do for QString.
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

// Table test: each case fills a fresh program, and all three variable texts are checked even where
// only one should change, so a stray write is noticed.
TEST(BlockRunTree, SmallProgramsLeaveTheirVariables)
{
    // Programs over the variables 3 (INTEGER), 4 (FLOAT), 5 (STRING),
    // 6 (CHAR), 7 (BOOLEAN); the text of the variables after the run, the
    // message shown, the error that escaped.
    struct Case {
        const char* what;
        // Only adds lines; the program it receives already has its five variables.
        std::function<void(TOilProgram*)> build;
        QString integer, floating, text;
        QString message;
        QString escaped;
    };
    const Case cases[] = {
        {"char into string, integer into float",
            [](TOilProgram* p) {
                // The CHAR 'x' becomes the STRING "x" and the INTEGER 3 becomes a FLOAT. Variable
                // 3 is not written and keeps its "0".
                p->AddPrgLine(Assign(Var(p, 5), Chr('x')));
                p->AddPrgLine(Assign(Var(p, 4), Int(3)));
            },
            "0", " 3.00000000000000E+0000", "x", "", ""},
        {"float into integer is refused by the program's report",
            [](TOilProgram* p) {
                // The first assignment stands, the second fails on 2.5 and ends the run, so the 99
                // of the third never arrives and the variable stays 1.
                p->AddPrgLine(Assign(Var(p, 3), Int(1)));
                p->AddPrgLine(Assign(Var(p, 3), Flt(2.5)));
                p->AddPrgLine(Assign(Var(p, 3), Int(99)));
            },
            "1", " 0.00000000000000E+0000", "", "Typová neshoda", ""},
        {"FOR 5 TO 1 runs no pass and leaves the start",
            [](TOilProgram* p) {
                // The flag true means counting up. With 5 above 1 the body never runs, yet the
                // variable has already received the start value; an "x" in variable 5 would betray
                // a pass.
                p->AddPrgLine(For(
                    Var(p, 3), Int(5), Int(1), true, Assign(Var(p, 5), Bin<TOilPlus>(Var(p, 5), Str("x")))));
            },
            "5", " 0.00000000000000E+0000", "", "", ""},
        {"FOR 3 DOWNTO 3 runs once",
            [](TOilProgram* p) {
                // The flag false means counting down. Equal bounds still give exactly one pass,
                // hence a single "x".
                p->AddPrgLine(For(
                    Var(p, 3), Int(3), Int(3), false, Assign(Var(p, 5), Bin<TOilPlus>(Var(p, 5), Str("x")))));
            },
            "3", " 0.00000000000000E+0000", "x", "", ""},
        {"FOR passes are fixed: the body's writes change neither count nor next value",
            [](TOilProgram* p) {
                // The passes 1, 2, 3 and 4 each append an "a" although the body sets the variable
                // to 100 every time. The 100 left at the end is the body's last write.
                auto* body = new TOilBlock();
                body->SetStack(p->Stack());
                body->AddPrgLine(Assign(Var(p, 5), Bin<TOilPlus>(Var(p, 5), Chr('a'))));
                body->AddPrgLine(Assign(Var(p, 3), Int(100)));
                p->AddPrgLine(For(Var(p, 3), Int(1), Int(4), true, body));
            },
            "100", " 0.00000000000000E+0000", "aaaa", "", ""},
        {"FOR with a string bound",
            [](TOilProgram* p) { p->AddPrgLine(For(Var(p, 3), Int(1), Str("4"), true, nullptr)); }, "1",
            " 0.00000000000000E+0000", "", "Typová neshoda", ""},
        {"FOR over a FLOAT variable",
            [](TOilProgram* p) { p->AddPrgLine(For(Var(p, 4), Int(1), Int(4), true, nullptr)); }, "0",
            " 0.00000000000000E+0000", "", "Nevyjádřitelná proměnná", ""},
        {"WHILE counts up",
            [](TOilProgram* p) {
                // The variable starts at 0 and is raised while it is below 5, so the fifth pass
                // makes it 5 and the next test fails.
                p->AddPrgLine(While(
                    Bin<TOilMensi>(Var(p, 3), Int(5)), Assign(Var(p, 3), Bin<TOilPlus>(Var(p, 3), Int(1)))));
            },
            "5", " 0.00000000000000E+0000", "", "", ""},
        {"REPEAT runs once before its test",
            [](TOilProgram* p) {
                // The condition is true from the start, so the loop ends after its first pass: 0 +
                // 7 = 7.
                auto* r = new TRepeatline();
                r->AddPrgLine(Assign(Var(p, 3), Bin<TOilPlus>(Var(p, 3), Int(7))));
                r->SetExpression(Bool(true));
                p->AddPrgLine(r);
            },
            "7", " 0.00000000000000E+0000", "", "", ""},
        {"IF on an integer", [](TOilProgram* p) { p->AddPrgLine(If(Int(1), Assign(Var(p, 3), Int(1)))); },
            "0", " 0.00000000000000E+0000", "", "Není boolean", ""},
        {"an expression that yields nothing cannot be assigned",
            [](TOilProgram* p) { p->AddPrgLine(Assign(Var(p, 7), Bin<TOilAnd>(Int(1), Bool(true)))); }, "0",
            " 0.00000000000000E+0000", "", "Nevyčíslitelný výraz", ""},
        {"a WHILE condition that yields nothing",
            [](TOilProgram* p) { p->AddPrgLine(While(Bin<TOilOr>(Int(1), Bool(true)), nullptr)); }, "0",
            " 0.00000000000000E+0000", "", "Nevyjádřitelná proměnná", ""},
        {"IF ELSE",
            [](TOilProgram* p) {
                // 1 is not greater than 2, so only the second assignment runs.
                p->AddPrgLine(If(Bin<TOilVetsi>(Int(1), Int(2)), Assign(Var(p, 5), Str("then")),
                    Assign(Var(p, 5), Str("else"))));
            },
            "0", " 0.00000000000000E+0000", "else", "", ""},
        {"TRY swallows a run-time error and goes on after the block",
            [](TOilProgram* p) {
                // The failing assignment leaves the block at once: variable 5 stays empty, no
                // message appears, and the line after the block sets variable 3 to 2.
                auto* t = new TProtectBlock();
                t->AddPrgLine(Assign(Var(p, 3), Flt(2.5)));
                t->AddPrgLine(Assign(Var(p, 5), Str("not reached")));
                p->AddPrgLine(t);
                p->AddPrgLine(Assign(Var(p, 3), Int(2)));
            },
            "2", " 0.00000000000000E+0000", "", "", ""},
        {"TRY lets an operator error through and OnEnd is skipped",
            [](TOilProgram* p) {
                // Adding an integer and a string raises TLangError 3, a kind that TProtectBlock
                // does not hold back, so the assignment of 2 after the block is never reached.
                auto* t = new TProtectBlock();
                t->AddPrgLine(Assign(Var(p, 5), Bin<TOilPlus>(Int(1), Str("a"))));
                p->AddPrgLine(t);
                p->AddPrgLine(Assign(Var(p, 3), Int(2)));
            },
            "0", " 0.00000000000000E+0000", "", "", "error 3"},
        {"nested BEGIN block with its own variable",
            [](TOilProgram* p) {
                // Position 0 is counted within the block's own variables, while position 3 belongs
                // to the program. The block's 41 plus 1 arrives in the program as 42.
                auto* b = new TOilBlock();
                b->SetStack(p->Stack());
                b->AddVariable(_Integer);
                b->AddPrgLine(Assign(Var(b, 0), Int(41)));
                b->AddPrgLine(Assign(Var(p, 3), Bin<TOilPlus>(Var(b, 0), Int(1))));
                p->AddPrgLine(b);
            },
            "42", " 0.00000000000000E+0000", "", "", ""},
    };
    for (const Case& c : cases) {
        // The order of the types gives the positions: the first one listed is variable 3, the last
        // one variable 7.
        std::unique_ptr<TOilProgram> p(NewProgram({_Integer, _Float, _String, _Char, _Boolean}));
        c.build(p.get());
        const RunResult r = RunIt(p.get());
        EXPECT_EQ(S(r.escaped), S(c.escaped)) << c.what;
        EXPECT_EQ(S(r.messages.join('|')), S(c.message)) << c.what;
        // A run that stopped with a message box still calls OnEnd; only an escaped error skips it.
        EXPECT_EQ(r.ended, c.escaped.isEmpty()) << c.what;
        EXPECT_EQ(S(ValueOf(p.get(), 3)), S(c.integer)) << c.what;
        EXPECT_EQ(S(ValueOf(p.get(), 4)), S(c.floating)) << c.what;
        EXPECT_EQ(S(ValueOf(p.get(), 5)), S(c.text)) << c.what;
    }
}

// One CASE with labels of four types is run against values of various types, to see which label,
// if any, a value matches.
TEST(BlockRunTree, CaseMatchesLabelsOfFittingTypes)
{
    struct Case {
        const char* what;
        // Called once while its case runs, so that every program gets an operator of its own.
        std::function<TOilOperator*()> value;
        QString ran;  // the branch that ran, or the message
    };
    // Only lends its address to the pointer case, and so has to outlive the loop below.
    TOwnerElement element;
    const Case cases[] = {
        {"float 2.0 matches label 2", [] { return Flt(2.0); }, "two"},
        {"integer 1 matches label 1.0", [] { return Int(1); }, "one"},
        {"char a matches the label \"a\"", [] { return Chr('a'); }, "a"},
        {"byte 2 never matches", [] { return Byte(2); }, "else"},
        {"TRUE matches TRUE", [] { return Bool(true); }, "true"},
        {"\"A\" does not match \"a\"", [] { return Str("A"); }, "else"},
        {"pointer", [&element] { return Ptr(&element); }, "Špatný typ pro case"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TOilProgram> p(NewProgram({_String}));
        auto* cl = new TCaseLine();
        cl->SetExpression(c.value());
        // Integer and float labels match across the two types, but a byte does not: the value 2 as
        // a byte goes to the else branch although a label 2 is there.
        const std::pair<TTypeElement*, const char*> labels[] = {
            {TFloatElement::CreateValue(1.0), "one"},
            {TIntegerElement::CreateValue(2), "two"},
            {TStringElement::CreateValue("a"), "a"},
            {TBooleanElement::CreateValue(true), "true"},
        };
        int i = 0;
        for (const auto& [label, text] : labels) {
            // Label and block belong together through the same index, so i moves on only after
            // both have been set.
            cl->SetCaseItem(i, label);
            cl->SetBlockItem(i++, Assign(Var(p.get(), 3), Str(text)));
        }
        cl->SetElseBlock(Assign(Var(p.get(), 3), Str("else")));
        p->AddPrgLine(cl);
        const RunResult r = RunIt(p.get());
        // A message takes precedence over the variable, because a refused CASE runs no branch and
        // leaves the variable empty.
        EXPECT_EQ(S(r.messages.isEmpty() ? ValueOf(p.get(), 3) : r.messages.join('|')), S(c.ran)) << c.what;
    }

    // A label without its block.
    std::unique_ptr<TOilProgram> p(NewProgram({_String}));
    // The value 3 matches label 0, but no block was set for that index, and the run reports an
    // internal error.
    auto* cl = new TCaseLine();
    cl->SetExpression(Int(3));
    cl->SetCaseItem(0, TIntegerElement::CreateValue(3));
    p->AddPrgLine(cl);
    EXPECT_EQ(S(RunIt(p.get()).messages.join('|')), "Vnitřní chyba");
}

// Works on a bare block without a program or a run; the checks watch counts, pointers and lengths.
TEST(BlockRunTree, ReplacingLinesAndItemsFreesTheOldOnes)
{
    TOilBlock b;
    b.SetPrgline(0, Assign(Var(&b, 0), Int(1)));
    // With one line present, position 5 does not leave a gap: the line lands at position 1 and the
    // count becomes 2.
    b.SetPrgline(5, Assign(Var(&b, 0), Int(2)));  // beyond the count: appended
    ASSERT_EQ(b.LineCount(), 2);
    TOilLine* replacement = Assign(Var(&b, 0), Int(3));
    b.SetPrgline(0, replacement);
    EXPECT_EQ(b.LineCount(), 2);
    EXPECT_EQ(b.GetPrgLine(0), replacement);
    // A null line is ignored, so the count does not change.
    b.AddPrgLine(nullptr);
    EXPECT_EQ(b.LineCount(), 2);

    // Naming the type of variable 2 extends the block to three variables, and the name of 40
    // characters is cut to 30.
    b.SetVarTypeName(2, QString(40, QLatin1Char('X')));
    EXPECT_EQ(b.VarCount(), 3);
    EXPECT_EQ(b.GetVarTypeName(2).size(), 30);
}

TEST(BlockRunTree, ProgramKeepsItsVariablesUntilReset)
{
    TOwnerElement world;
    std::unique_ptr<TOilProgram> p(NewProgram({_Integer}));
    p->AddPrgLine(Assign(Var(p.get(), 3), Int(5)));
    EXPECT_TRUE(RunIt(p.get()).escaped.isEmpty());
    // Three positions lie in front of the first variable, so a program with one variable occupies
    // 4.
    EXPECT_EQ(p->Stack()->Count(), 4);
    EXPECT_EQ(ValueOf(p.get(), 3), "5");
    // A second run starts from a fresh frame at position 0.
    EXPECT_TRUE(RunIt(p.get()).escaped.isEmpty());
    // Still 4 and not 8: the second run did not stack its frame on top of the first.
    EXPECT_EQ(p->Stack()->Count(), 4);
    p->ResetProgram();
    EXPECT_EQ(p->Stack()->Count(), 0);
}

// Recursion: every activation reads and writes its own frame.
TEST(BlockRunTree, RecursiveFunctionReadsItsOwnFrame)
{
    // FUNCTION fact(n: INTEGER): INTEGER;
    //   IF n <= 1 THEN RESULT := 1 ELSE RESULT := n * fact(n - 1)
    std::unique_ptr<TOilProgram> p(NewProgram({_Integer}));
    // The slots count from 0 in the order of the types. The second argument is 0 here and 1 for
    // the routines below whose first parameter is by reference.
    auto* fact = NewRoutine<TOilFunc>(p.get(), 0, {_Integer, _Integer});  // RESULT, n
    // n is needed in the same expression as the inner call, so each level must find its own n. For
    // 3 the product is 3 * (2 * 1) = 6.
    fact->AddPrgLine(If(Bin<TOilMensiRovno>(Var(fact, 1), Int(1)), Assign(Var(fact, 0), Int(1)),
        Assign(Var(fact, 0),
            Bin<TOilKrat>(Var(fact, 1), CallOf(fact, {{1, Bin<TOilMinus>(Var(fact, 1), Int(1))}})))));
    // The argument goes to slot 1, as slot 0 holds the result. 10! is 3628800.
    p->AddPrgLine(Assign(Var(p.get(), 3), CallOf(fact, {{1, Int(10)}})));
    const RunResult r = RunIt(p.get());
    EXPECT_TRUE(r.messages.isEmpty()) << S(r.messages.join('|'));
    EXPECT_EQ(ValueOf(p.get(), 3), "3628800");
    // Every frame of the calls is gone again.
    EXPECT_EQ(p->Stack()->Count(), 4);
}

// The deepest activation, depth 0, appends first and the outermost last, which gives
// "<0><1><2><3>". A local overwritten by an inner call would repeat or lose a label.
TEST(BlockRunTree, RecursiveProcedureKeepsItsLocalsAcrossTheInnerCall)
{
    // PROCEDURE walk(d: INTEGER; label: STRING); x: STRING;
    //   x := "<" + label + ">";
    //   CASE d OF 1: walk(0, "0") 2: walk(1, "1") 3: walk(2, "2") END;
    //   out := out + x
    // Each activation appends its own x after the inner call returned.
    std::unique_ptr<TOilProgram> q(NewProgram({_String}));
    auto* w2 = NewRoutine<TOilProc>(q.get(), 0, {_Integer, _String, _String});  // d, label, x
    // Computed before the inner call and used only after it, so slot 2 has to survive the whole
    // recursion below.
    w2->AddPrgLine(Assign(Var(w2, 2), Bin<TOilPlus>(Bin<TOilPlus>(Chr('<'), Var(w2, 1)), Chr('>'))));
    auto* inner = new TCaseLine();  // the label of the next depth
    inner->SetExpression(Var(w2, 0));
    const char* labels[] = {"0", "1", "2"};
    for (int i = 0; i < 3; ++i) {
        // Depth 1 calls with "0", depth 2 with "1", depth 3 with "2". Depth 0 matches no label and
        // there is no else block, which ends the recursion.
        inner->SetCaseItem(i, TIntegerElement::CreateValue(i + 1));
        inner->SetBlockItem(
            i, Call(CallOf(w2, {{0, Bin<TOilMinus>(Var(w2, 0), Int(1))}, {1, Str(labels[i])}})));
    }
    w2->AddPrgLine(inner);
    w2->AddPrgLine(Assign(Var(q.get(), 3), Bin<TOilPlus>(Var(q.get(), 3), Var(w2, 2))));
    q->AddPrgLine(Call(CallOf(w2, {{0, Int(3)}, {1, Str("3")}})));
    const RunResult r2 = RunIt(q.get());
    EXPECT_TRUE(r2.messages.isEmpty()) << S(r2.messages.join('|'));
    EXPECT_EQ(S(ValueOf(q.get(), 3)), "<0><1><2><3>");
}

TEST(BlockRunTree, ByReferenceParameterReachesTheCallersFrameThroughRecursion)
{
    // PROCEDURE add(VAR total: INTEGER; d: INTEGER);
    //   IF d > 0 THEN BEGIN total := total + d; add(total, d - 1) END
    // The inner call passes its own by-reference parameter on: it must
    // still reach the program's variable, not the callee's new slot.
    std::unique_ptr<TOilProgram> p(NewProgram({_Integer}));
    auto* add = NewRoutine<TOilProc>(p.get(), 1, {_Integer, _Integer});  // total (by reference), d
    auto* body = new TOilBlock();
    body->SetStack(p->Stack());
    // RefVar reads and writes through the reference, whereas Var(add, 1) reads the slot of this
    // activation.
    body->AddPrgLine(Assign(RefVar(add, 0), Bin<TOilPlus>(RefVar(add, 0), Var(add, 1))));
    // RefTo around RefVar hands on the place the reference leads to, so every depth adds to the
    // same variable.
    body->AddPrgLine(
        Call(CallOf(add, {{0, RefTo(add, RefVar(add, 0))}, {1, Bin<TOilMinus>(Var(add, 1), Int(1))}})));
    add->AddPrgLine(If(Bin<TOilVetsi>(Var(add, 1), Int(0)), body));
    // 100 + 4 + 3 + 2 + 1 gives the 110 expected below.
    p->AddPrgLine(Assign(Var(p.get(), 3), Int(100)));
    p->AddPrgLine(Call(CallOf(add, {{0, RefTo(p.get(), Var(p.get(), 3))}, {1, Int(4)}})));
    const RunResult r = RunIt(p.get());
    EXPECT_TRUE(r.messages.isEmpty()) << S(r.messages.join('|'));
    EXPECT_EQ(ValueOf(p.get(), 3), "110");

    // A routine's own local passed by reference to its recursive call is
    // that activation's local: PROCEDURE r(VAR acc: STRING; d: INTEGER);
    // mine: STRING; IF d > 0 THEN r(mine, d - 1); mine := mine + "x";
    // acc := acc + mine.
    std::unique_ptr<TOilProgram> q(NewProgram({_String}));
    auto* rr = NewRoutine<TOilProc>(q.get(), 1, {_String, _Integer, _String});  // acc, d, mine
    rr->AddPrgLine(If(Bin<TOilVetsi>(Var(rr, 1), Int(0)),
        Call(CallOf(rr, {{0, RefTo(rr, Var(rr, 2))}, {1, Bin<TOilMinus>(Var(rr, 1), Int(1))}}))));
    // Has to come after the inner call, which by then has appended its own text to this
    // activation's local.
    rr->AddPrgLine(Assign(Var(rr, 2), Bin<TOilPlus>(Var(rr, 2), Chr('x'))));
    rr->AddPrgLine(Assign(RefVar(rr, 0), Bin<TOilPlus>(RefVar(rr, 0), Var(rr, 2))));
    q->AddPrgLine(Call(CallOf(rr, {{0, RefTo(q.get(), Var(q.get(), 3))}, {1, Int(2)}})));
    const RunResult r2 = RunIt(q.get());
    EXPECT_TRUE(r2.messages.isEmpty()) << S(r2.messages.join('|'));
    // depth 0 appends "x" to depth 1's mine ("x"), depth 1 then has "xx"
    // and appends it to depth 2's mine, which becomes "xxx"; the program
    // gets depth 2's "xxx".
    EXPECT_EQ(S(ValueOf(q.get(), 3)), "xxx");
}

// A string for an INTEGER parameter stops the run before the routine's body or the next program
// line can write, so the variable stays 0; the count of 4 shows that the callee's frame is gone.
TEST(BlockRunTree, ByValueArgumentOfTheWrongTypeIsARunTimeError)
{
    std::unique_ptr<TOilProgram> p(NewProgram({_Integer}));
    auto* proc = NewRoutine<TOilProc>(p.get(), 0, {_Integer});
    proc->AddPrgLine(Assign(Var(p.get(), 3), Var(proc, 0)));
    p->AddPrgLine(Call(CallOf(proc, {{0, Str("x")}})));
    p->AddPrgLine(Assign(Var(p.get(), 3), Int(7)));
    const RunResult r = RunIt(p.get());
    EXPECT_EQ(S(r.messages.join('|')), "Typová neshoda");
    EXPECT_EQ(ValueOf(p.get(), 3), "0");
    EXPECT_EQ(p->Stack()->Count(), 4);
}

TEST(BlockRunTree, EndlessRecursionEndsWithALanguageErrorInsteadOfAStackOverflow)
{
    // PROCEDURE p; BEGIN TRY p() END — not even a TRY block catches it.
    for (bool onThread : {false, true}) {
        std::unique_ptr<TOilProgram> p(NewProgram({_Integer}));
        auto* proc = NewRoutine<TOilProc>(p.get(), 0, {_Integer});
        auto* t = new TProtectBlock();
        // Every level adds a call and a TRY block, so the error has to pass through all of these
        // blocks on its way out.
        t->AddPrgLine(Call(CallOf(proc, {})));
        proc->AddPrgLine(t);
        p->AddPrgLine(Call(CallOf(proc, {})));
        if (!onThread) {
            const RunResult r = RunIt(p.get());
            EXPECT_EQ(S(r.escaped), "error 16");
            EXPECT_FALSE(r.ended);
        } else {
            // RunIt is not used for a run on a thread, so the recording interface is set up here.
            dx::ui::HeadlessUi ui;
            dx::ui::ScopedUi scoped(ui);
            ASSERT_TRUE(p->StartThread());
            // A generous limit in place of an endless wait: a run that never stops fails the test
            // instead of hanging it.
            ASSERT_TRUE(p->WaitForThread(120000));
            EXPECT_EQ(S(p->ThreadError()), "Příliš hluboké vnoření bloků a volání");
            // The box is shown on the application's thread.
            QCoreApplication::processEvents();
            // ThreadError holds the text of the language error, while the message box has a
            // general text of its own.
            EXPECT_EQ(S(ui.texts(dx::ui::Interaction::Kind::Message).join('|')),
                "Hruba Chyba OILu- nejspis spatne odalokovani");
        }
        // The abandoned frames went on the way out.
        EXPECT_EQ(p->Stack()->Count(), 4);
    }
}

// The same endless loop is stopped in three ways: by its time limit, by Terminate while it is
// running, and by Terminate right after the start.
TEST(BlockRunTree, HangingProgramIsStoppedByTimeLimitOrTerminate)
{
    // WHILE TRUE DO x := x + 1
    auto build = [] {
        TOilProgram* p = NewProgram({_Integer});
        p->AddPrgLine(While(Bool(true), Assign(Var(p, 3), Bin<TOilPlus>(Var(p, 3), Int(1)))));
        return p;
    };
    std::unique_ptr<TOilProgram> timed(build());
    timed->SetTimeLimit(300);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(S(RunIt(timed.get()).escaped), "error 17");
    // The bound is wide, so that a slow machine does not fail the test; it only has to tell a
    // stopped loop from an endless one.
    EXPECT_LT(clock.elapsed(), 30000);
    // Shows that the loop really ran and that its variable can still be read after the stop.
    EXPECT_GT(ValueOf(timed.get(), 3).toInt(), 0);

    std::unique_ptr<TOilProgram> threaded(build());
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    ASSERT_TRUE(threaded->StartThread());
    EXPECT_TRUE(threaded->Running());
    // The loop cannot have ended by itself, so the wait has to run out and answer false.
    EXPECT_FALSE(threaded->WaitForThread(100));
    // Returns only when the thread has ended, which is why Running can be checked straight away.
    threaded->Terminate();
    EXPECT_FALSE(threaded->Running());
    EXPECT_EQ(S(threaded->ThreadError()), "Běh programu byl zastaven");
    // A stop asked for is no failure: no message box.
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());

    // A stop asked for at once, before the thread has begun the run, still
    // ends it (it would otherwise run on while Terminate waits for it).
    for (int round = 0; round < 20; ++round) {
        // Repeated because the order of thread start and stop request differs from round to round.
        std::unique_ptr<TOilProgram> early(build());
        ASSERT_TRUE(early->StartThread());
        early->Terminate();
        EXPECT_FALSE(early->Running());
    }
}
