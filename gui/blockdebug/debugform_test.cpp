/*
 * Tests the debugger window by clicking its real buttons under a headless user interface. The
 * programs are put together by hand from statement objects, with source lines that match the text
 * shown. They run on their own threads, so the tests wait with qWaitFor, which keeps the event
 * loop turning; without it neither the queued debug messages nor the window's timer would be
 * handled. In both tests the program is declared before the window, because the window's
 * destructor still uses it.
 */
#include "gui/blockdebug/debugform.h"

#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::string S(const QString& s) { return s.toStdString(); }

TNormalVariable* Var(TOilBlock* b, int i)
{
    auto* v = new TNormalVariable();
    v->SetBlock(b);
    v->VarIndex = i;
    return v;
}

TOilConst* Int(int i)
{
    auto* c = new TOilConst();
    c->SetConstant(TIntegerElement::CreateValue(i));
    return c;
}

// The line counts from 0 and is the number that breakpoints and StopLine are compared with.
TDBAssignLine* Assign(TVariable* v, TOilOperator* e, int line)
{
    auto* a = new TDBAssignLine();
    a->SetLeftVar(v);
    a->SetExpression(e);
    a->SetSourceLineNum(line);
    return a;
}

// The program of the source below, built as the compiler builds it with
// its debug forms (lines from 0).
const QStringList kSource = {
    "PROGRAM COUNT;",
    "BEGIN",
    "  X: INTEGER := 0;",
    "  WHILE X < 3 DO",
    "    X := X + 1;",
    "END.",
};

TDBOilProgram* CountingProgram()
{
    auto* p = new TDBOilProgram();
    p->SetName("COUNT");
    p->AddPredeclaredVariables();
    const int x = p->AddVariable(_Integer, "INTEGER", "X");
    p->AddPrgLine(Assign(Var(p, x), Int(0), 2));
    auto* w = new TDBWhileLine();
    auto* less = new TOilMensi();
    less->SetFirstOperator(Var(p, x));
    less->SetSecondOperator(Int(3));
    w->SetExpression(less);
    auto* plus = new TOilPlus();
    plus->SetFirstOperator(Var(p, x));
    plus->SetSecondOperator(Int(1));
    w->SetBlock(Assign(Var(p, x), plus, 4));
    w->SetSourceLineNum(3);
    p->AddPrgLine(w);
    return p;
}

// A missing name gives a text rather than a failure, so a wait condition can call this before the
// table is filled.
QString VariableValue(QTableWidget* t, const QString& name)
{
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0) && t->item(r, 0)->text() == name) return t->item(r, 1)->text();
    return QStringLiteral("<none>");
}

// The breakpoint button acts on the line of the text cursor, so this chooses its target.
void PutCursorOnLine(QPlainTextEdit* edit, int line)
{
    QTextCursor c(edit->document()->findBlockByNumber(line));
    edit->setTextCursor(c);
}

}  // namespace

TEST(BlockDebugForm, StopsAtABreakpointStepsShowsVariablesAndStops)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    std::unique_ptr<TDBOilProgram> program(CountingProgram());
    auto form = std::make_unique<TOilDebugForm>(program.get(), kSource);
    form->show();
    EXPECT_FALSE(form->StepButton()->isEnabled());
    EXPECT_FALSE(form->StopButton()->isEnabled());

    // A breakpoint where the cursor stands; a line without a statement
    // takes none.
    PutCursorOnLine(form->SourceView(), 4);
    QTest::mouseClick(form->BreakButton(), Qt::LeftButton);
    EXPECT_TRUE(form->HasBreakPoint(4));
    EXPECT_FALSE(form->ToggleBreakPoint(5));
    EXPECT_FALSE(form->SourceView()->extraSelections().isEmpty());

    QTest::mouseClick(form->RunButton(), Qt::LeftButton);
    // OnDebugMessage sets the stop line, status and variables in one go on this thread, so once
    // the line is seen the others can be checked without waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->StopLine() == 4; }, 20000));
    EXPECT_EQ(S(form->Status()), "Zastaveno na řádku 5");
    // The program stops before the line is carried out: X still has its starting value.
    EXPECT_EQ(S(VariableValue(form->VariablesView(), "X")), "0");
    EXPECT_EQ(S(VariableValue(form->VariablesView(), "WORLD")), "nil");
    EXPECT_TRUE(form->StepButton()->isEnabled());
    EXPECT_FALSE(form->RunButton()->isEnabled());

    QTest::mouseClick(form->StepButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->StopLine() == 4 && VariableValue(form->VariablesView(), "X") == "1"; }, 20000));

    // Without the breakpoint the run goes to its end.
    form->ToggleBreakPoint(4);
    EXPECT_FALSE(form->HasBreakPoint(4));
    QTest::mouseClick(form->ContinueButton(), Qt::LeftButton);
    // CheckEnded writes this text after it has reset the buttons, so they can be checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Status() == "Hotovo"; }, 20000));
    EXPECT_TRUE(form->RunButton()->isEnabled());
    EXPECT_FALSE(form->StopButton()->isEnabled());
    // The two 3s are unrelated: the first is the place of X, the second its value when 3 < 3 ends
    // the loop.
    EXPECT_EQ(program->GetStackItem(3)->GetAsInteger(), 3);
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
}

TEST(BlockDebugForm, StopButtonEndsAHangingRunAndClosingTheWindowEndsARun)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    // WHILE TRUE DO X := X + 1
    auto make = [] {
        auto* p = new TDBOilProgram();
        p->AddPredeclaredVariables();
        const int x = p->AddVariable(_Integer, "INTEGER", "X");
        auto* w = new TDBWhileLine();
        auto* t = new TOilConst();
        t->SetConstant(TBooleanElement::CreateValue(true));
        w->SetExpression(t);
        auto* plus = new TOilPlus();
        plus->SetFirstOperator(Var(p, x));
        plus->SetSecondOperator(Int(1));
        w->SetBlock(Assign(Var(p, x), plus, 1));
        w->SetSourceLineNum(0);
        p->AddPrgLine(w);
        return p;
    };
    std::unique_ptr<TDBOilProgram> program(make());
    {
        TOilDebugForm form(program.get(), {"WHILE TRUE DO", "X := X + 1"});
        form.show();
        QTest::mouseClick(form.RunButton(), Qt::LeftButton);
        EXPECT_TRUE(program->Running());
        // Long enough for the window's 50 ms timer to fire while the program runs, which must not
        // be taken for an end.
        QTest::qWait(100);
        QTest::mouseClick(form.StopButton(), Qt::LeftButton);
        // The whole text is compared, as a stop at a breakpoint also begins with this word.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Status() == "Zastaveno"; }, 20000));
        EXPECT_FALSE(program->Running());

        // Run again and close the window while it runs.
        QTest::mouseClick(form.RunButton(), Qt::LeftButton);
        EXPECT_TRUE(program->Running());
    }
    // The window was destroyed at the brace above; its destructor has to end the run and take its
    // listener off the program.
    EXPECT_FALSE(program->Running());
    EXPECT_EQ(program->ToNotify(), nullptr);
}
