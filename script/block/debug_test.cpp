/*
 * Builds small programs by hand from debug statement nodes and checks what a debug listener is
 * told, which line an error carries, where breakpoints and steps stop, and how variable names
 * follow the value stack. Where a listener is used, it is attached with SetToNotify before
 * RunProgram, and its entries are compared as one string. Its OnMessage callback runs while the
 * program stands at a stop, so it can read variables or ask for a step. The session tests drive
 * the same kind of program with a list of commands and compare the transcript.
 */
#include "script/block/blocktree_test.h"
#include "script/block/debug.h"

#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

using namespace blocktest;

namespace {

std::string S(const QString& s) { return s.toStdString(); }

// The numbers and lines of the messages a listener got, "88 91@4 ...".
QString Told(const TOilDebugListener& l)
{
    QStringList out;
    for (const auto& e : l.Entries())
        out << (e.line >= 0 ? QStringLiteral("%1@%2").arg(e.number).arg(e.line) : QString::number(e.number));
    return out.join(' ');
}

// PROGRAM with X: INTEGER and S: STRING, debug forms, source lines:
//   2  X := 0;
//   3  WHILE X < 3 DO
//   4    X := X + 1;
//   5  S := "done";
TDBOilProgram* CountingProgram()
{
    // The caller takes ownership of the returned program.
    auto* p = new TDBOilProgram();
    p->SetName("COUNT");
    // The predeclared variables must come first: they take indexes 0 to 2, so X gets index 3,
    // which the tests use as a literal.
    p->AddPredeclaredVariables();
    const int x = p->AddVariable(_Integer, "INTEGER", "X");
    const int s = p->AddVariable(_String, "STRING", "S");
    p->AddPrgLine(Assign<TDBAssignLine>(Var(p, x), Int(0), 2));
    p->AddPrgLine(While<TDBWhileLine>(Bin<TOilMensi>(Var(p, x), Int(3)),
        Assign<TDBAssignLine>(Var(p, x), Bin<TOilPlus>(Var(p, x), Int(1)), 4), 3));
    p->AddPrgLine(Assign<TDBAssignLine>(Var(p, s), Str("done"), 5));
    return p;
}

}  // namespace

TEST(BlockDebug, ErrorsCarryTheLineOfTheInnermostDebugStatement)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    struct Case {
        const char* what;
        std::function<void(TDBOilProgram*)> build;
        QString told;     // the listener's messages
        QString escaped;  // "error N@line" that left the run
    };
    const Case cases[] = {
        {"IF in WHILE: the IF's line",
            [](TDBOilProgram* p) {
                // The condition is the integer 1, which is no boolean. Both the IF at 12 and the
                // WHILE at 10 are being left by the error, and the inner line has to win.
                p->AddPrgLine(
                    While<TDBWhileLine>(Bool(true), If<TDBIfLine>(Int(1), nullptr, nullptr, 12), 10));
            },
            "88 90@12", ""},
        {"assignment in a block: the assignment's line",
            [](TDBOilProgram* p) {
                auto* b = new TDBOilBlock();
                // The block works on the program's own stack, where variable 3 lives.
                b->SetStack(p->Stack());
                b->SetSourceLineNum(20);
                b->AddPrgLine(Assign<TDBAssignLine>(Var(p, 3), Flt(1.5), 21));
                p->AddPrgLine(b);
            },
            "88 90@21", ""},
        {"a plain statement in a debug block gets the block's line",
            [](TDBOilProgram* p) {
                auto* b = new TDBOilBlock();
                b->SetStack(p->Stack());
                b->SetSourceLineNum(30);
                b->AddPrgLine(Assign(Var(p, 3), Flt(1.5)));
                p->AddPrgLine(b);
            },
            "88 90@30", ""},
        {"an operator error leaves the run with its line",
            [](TDBOilProgram* p) {
                p->AddPrgLine(Assign<TDBAssignLine>(Var(p, 3), Bin<TOilPlus>(Int(1), Str("a")), 40));
            },
            "88", "error 3@40"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TDBOilProgram> p(NewProgram<TDBOilProgram>({_Integer}));
        TOilDebugListener listener;
        p->SetToNotify(&listener);
        c.build(p.get());
        // Stays empty when RunProgram returns normally, which is what the cases with message 90
        // expect.
        QString escaped;
        try {
            p->RunProgram();
        } catch (const TLangError& e) {
            escaped = QStringLiteral("error %1@%2").arg(e.ErrorNumber()).arg(e.Line());
        }
        EXPECT_EQ(S(Told(listener)), S(c.told)) << c.what;
        EXPECT_EQ(S(escaped), S(c.escaped)) << c.what;
        if (c.told.contains("90")) {
            EXPECT_EQ(S(listener.Entries().last().text), c.what[0] == 'I' ? "Není boolean" : "Typová neshoda")
                << c.what;
        }
    }
    // The debug program shows no message box of its own.
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
}

TEST(BlockDebug, ErrorsThatAreNoLanguageErrorsPassWithoutALine)
{
    std::unique_ptr<TDBOilProgram> p(NewProgram<TDBOilProgram>({_Integer}));
    // The owner holds one element while position 3 is asked for, so the list raises EListError. It
    // is no TLangError and must come out of the debug run with its type unchanged.
    TOwnerEntity one;
    one.AddElement(new TOwnerElement());
    auto* at = new TElementByNumberOperator();
    at->SetFirstOperator(Ptr(&one));
    at->SetPositionIndex(Int(3));
    p->AddPrgLine(Call<TDBExprLine>(at, 50));
    EXPECT_THROW(p->RunProgram(), EListError);
}

TEST(BlockDebug, WithoutReceiverTheRunEndsQuietlyAndOnEndIsCalled)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    std::unique_ptr<TDBOilProgram> p(NewProgram<TDBOilProgram>({_Integer}));
    // No listener is set here. The type mismatch must neither escape RunProgram nor keep OnEnd
    // from being called.
    p->AddPrgLine(Assign<TDBAssignLine>(Var(p.get(), 3), Str("x"), 3));
    bool ended = false;
    p->OnEnd = [&ended] { ended = true; };
    p->RunProgram();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());

    // The plain program shows the same error in a message box.
    std::unique_ptr<TOilProgram> plain(NewProgram({_Integer}));
    plain->AddPrgLine(Assign(Var(plain.get(), 3), Str("x")));
    plain->RunProgram();
    // Joining with a bar would also reveal a second message, so this checks that exactly one was
    // shown.
    EXPECT_EQ(S(ui.texts(dx::ui::Interaction::Kind::Message).join('|')), "Typová neshoda");
}

TEST(BlockDebug, BreakpointsStopOnlyWhenActiveAndStepsStopAtTheNextStatement)
{
    // A synchronous run: the receiver acts on each stop as it is told.
    std::unique_ptr<TDBOilProgram> p(CountingProgram());
    TOilDebugListener listener;
    p->SetToNotify(&listener);
    TOilBreakPoint* bp = p->AddBreakPoint(4);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(p->BreakPoints(), 1);
    EXPECT_EQ(p->GetBPoint(0), bp);
    EXPECT_EQ(p->AddBreakPoint(99), nullptr);

    // An inactive breakpoint stays in the program's list but does not stop the run, so X reaches 3
    // and only message 88 is told.
    bp->Active = false;
    p->RunProgram();
    EXPECT_EQ(S(Told(listener)), "88");
    EXPECT_EQ(S(ValueOf(p.get(), 3)), "3");

    // Active: a stop at line 4 on each pass; at the first stop the receiver
    // asks for a step, which stops once more at the next statement.
    p->ResetProgram();
    EXPECT_EQ(S(Told(listener)), "88 89");
    // Drops 88 and 89 so that the expected string below holds the second run alone.
    listener.Clear();
    bp->Active = true;
    QStringList seen;
    bool stepped = false;
    listener.OnMessage = [&](const TOilDebugListener::Entry& e) {
        if (e.number != tm_OilBreak) return;
        for (const TOilVariableView& v : p->Variables())
            if (v.name == "X") seen << QStringLiteral("%1:X=%2").arg(e.line).arg(v.value);
        // Only the first stop asks for a step; the later ones simply return and let the run go on.
        if (!stepped) {
            stepped = true;
            p->Step();
        }
    };
    p->RunProgram();
    // A stop comes before its statement is carried out, so the first pass still shows X=0 and the
    // third X=2.
    EXPECT_EQ(S(seen.join(' ')), "4:X=0 4:X=1 4:X=2");
    EXPECT_EQ(S(Told(listener)), "88 91@4 93 91@4 91@4");

    // A breakpoint taken away stops nothing.
    p->RemoveBreakPoint(bp);
    EXPECT_EQ(p->BreakPoints(), 0);
    // The line's own pointer to the breakpoint has to be cleared too, not just the program's list.
    EXPECT_EQ(p->FindLine(4)->BreakPoint(), nullptr);
}

TEST(BlockDebug, NameStackFollowsTheValueStack)
{
    // PROCEDURE twice(VAR r: INTEGER; n: INTEGER); local: INTEGER;
    //   local := n * 2; r := local
    std::unique_ptr<TDBOilProgram> p(NewProgram<TDBOilProgram>());
    const int x = p->AddVariable(_Integer, "INTEGER", "X");
    // The routine has three slots: the by-reference parameter under the name R+, then N, then the
    // local variable.
    auto* twice = NewRoutine<TDBOilProc>(p.get(), 1, {_Integer, _Integer, _Integer}, {"R+", "N", "LOCAL"});
    QStringList inside;
    auto* probe = new TOilDebugListener();  // reads the names while the routine runs
    twice->AddElement(probe);
    twice->AddPrgLine(Assign<TDBAssignLine>(Var(twice, 2), Bin<TOilKrat>(Var(twice, 1), Int(2)), 11));
    twice->AddPrgLine(Assign<TDBAssignLine>(RefVar(twice, 0), Var(twice, 2), 12));
    p->AddPrgLine(Call<TDBExprLine>(CallOf(twice, {{0, RefTo(p.get(), Var(p.get(), x))}, {1, Int(21)}}), 5));
    TOilDebugListener listener;
    p->SetToNotify(&listener);
    p->AddBreakPoint(12);
    listener.OnMessage = [&](const TOilDebugListener::Entry& e) {
        if (e.number != tm_OilBreak) return;
        for (const TOilVariableView& v : p->Variables()) inside << v.name + "=" + v.value;
    };
    p->RunProgram();
    // Skipping the three predeclared variables leaves X and the routine's slots. At the stop LOCAL
    // is already 21 * 2 = 42, while X and R+, which refers to it, are still 0.
    EXPECT_EQ(S(inside.mid(3).join(' ')), "X=0 R+=0 N=21 LOCAL=42");
    EXPECT_EQ(S(ValueOf(p.get(), x)), "42");
    // One name belongs to each value, so both stacks must have the same height after the call and
    // again after the reset.
    EXPECT_EQ(p->NameStack()->Count(), p->Stack()->Count());
    EXPECT_EQ(S(p->GetVarName(0) + p->GetVarName(1) + p->GetVarName(2)), "WORLDMAINTOOLACTIVEELEMENT");
    p->ResetProgram();
    EXPECT_EQ(p->NameStack()->Count(), 0);
    EXPECT_EQ(p->Stack()->Count(), 0);
}

TEST(BlockDebug, SessionScriptStopsStepsReadsVariablesAndEnds)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    struct Case {
        const char* what;
        QStringList script;
        QStringList transcript;
    };
    const Case cases[] = {
        {"break, step, continue", {"break 4", "run", "wait", "vars", "step", "continue", "stop"},
            {"stop 4", "WORLD = nil", "MAINTOOL = nil", "ACTIVEELEMENT = nil", "X = 0", "S = ", "stop 4",
                "stop 4", "ended"}},
        {"to the end", {"break 5", "run", "wait", "vars", "continue"},
            {"stop 5", "WORLD = nil", "MAINTOOL = nil", "ACTIVEELEMENT = nil", "X = 3", "S = ", "ended"}},
        {"no breakpoint", {"run", "end", "vars"}, {"ended", "fails: not stopped"}},
        {"a line without statement", {"break 3", "break 1"}, {"fails: break 1"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TDBOilProgram> p(CountingProgram());
        {
            // The inner scope ends the session before the program is asked whether it still runs,
            // and before the program it points to is freed.
            TOilDebugSession session(p.get());
            session.Run(c.script);
            EXPECT_EQ(S(session.Transcript().join('|')), S(c.transcript.join('|'))) << c.what;
        }
        EXPECT_FALSE(p->Running()) << c.what;
    }
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
}

TEST(BlockDebug, SessionStopsAHangingProgram)
{
    std::unique_ptr<TDBOilProgram> p(NewProgram<TDBOilProgram>({_Integer}));
    p->AddPrgLine(While<TDBWhileLine>(
        Bool(true), Assign<TDBAssignLine>(Var(p.get(), 3), Bin<TOilPlus>(Var(p.get(), 3), Int(1)), 2), 1));
    // The loop never ends and has no breakpoint, so wait gives up at the limit of 300. The stop
    // command then ends the run, and end finds it already over.
    TOilDebugSession session(p.get(), 300);
    session.Run({"run", "wait", "stop", "end"});
    EXPECT_EQ(S(session.Transcript().join('|')), "fails: no stop in time|ended|ended");
    EXPECT_FALSE(p->Running());
    // This is run-time text 17, the error for a run stopped from outside.
    EXPECT_EQ(S(p->ThreadError()), "Běh programu byl zastaven");
}
