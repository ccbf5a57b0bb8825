/*
 * Exercises the block compiler end to end: program texts are compiled, most accepted ones are run,
 * and the variables they leave are compared with expected lines, while rejected texts are checked
 * for error number, line, position and message. The fixture builds a small world of named elements
 * before each test, so that paths in the programs have something to reach, and takes it down
 * afterwards. A small logging tool records its calls in one shared list, which makes tool calls
 * visible to the tests. Other tests look directly at the compiled trees, the variable layout, the
 * bounds on nesting and size, the reading of program files and the debug form of a program.
 */
#include "script/block/compiler_program.h"

#include "core/model/registry.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "platform/ui/headlessui.h"
#include "script/block/access.h"
#include "script/block/blocktree_test.h"
#include "script/block/compiler_expr.h"
#include "script/block/compiler_stmt.h"
#include "script/block/debug.h"
#include "script/block/errors.h"
#include "script/block/operators.h"
#include "script/block/runtree.h"

#include <QElapsedTimer>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <memory>

// A tool the programs call: it logs its Text and Count and answers its
// input as its output.
class TBlockLogTool : public TTool {
    KAVRA_CLASS(TBlockLogTool, TTool)
public:
    // These names are what a program writes for named inputs, as in Count: 5, Text: 'n'. A name
    // that is not described here, such as Colour in the statement errors, is refused when the
    // program is compiled.
    static void DescribeClass(TClassBuilder<TBlockLogTool>& b)
    {
        b.prop("Text", &TBlockLogTool::GetText, &TBlockLogTool::SetText);
        b.prop("Count", &TBlockLogTool::GetCount, &TBlockLogTool::SetCount);
    }
    QString GetText() const { return m_text; }
    void SetText(const QString& t) { m_text = t; }
    int GetCount() const { return m_count; }
    void SetCount(int c) { m_count = c; }
    // Maps the place of a positional input to its property: in BlockLogTool('a', 2) the 'a' goes
    // to Text and the 2 to Count. The empty answer from number 2 on is what makes BlockLogTool(1,
    // 2, 3) fail at its third input with error 14.
    QString NumberToPropertyName(int number) override
    {
        return number == 0 ? QStringLiteral("Text") : number == 1 ? QStringLiteral("Count") : QString();
    }
    // Writes text/count/input name, so a call without inputs on B logs "/0/B" and a call on NIL
    // ends in "-". Handing the input on as the output lets a program assign the call's result or
    // append another call to it.
    void DoIt() override
    {
        Log() << m_text + QLatin1Char('/') + QString::number(m_count) + QLatin1Char('/')
                + (Input() ? Input()->GetName() : QStringLiteral("-"));
        SetOutput(Input());
    }
    // One list for all instances of the tool, because the tests never see the instances a program
    // creates. It outlives each test, so it has to be cleared before anything is counted or
    // compared.
    static QStringList& Log()
    {
        static QStringList log;
        return log;
    }

private:
    QString m_text;
    // A call that gives no Count logs this zero, which the expected "/0/B" and "x/0/-" rely on.
    int m_count = 0;
};

KAVRA_IMPLEMENT(TBlockLogTool, "BlockCompilerTest")

namespace {

// SetUp comes here before every test, but the class registry serves the whole process; the static
// flag lets only the first call register.
void registerOnce()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterCoreClasses();
    RegisterKavraClass<TBlockLogTool>();
}

// A world named "World" with a child entity "A" that holds "B" and "C".
class BlockProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes have to be registered before programs name TElement or the log tool.
        registerOnce();
        world = new TWorld();
        world->SetName(QStringLiteral("World"));
        // Paths that start at the root are resolved against this world, so it has to be set before
        // a program runs.
        SetWorld(world);
        auto* a = new TOwnerEntity();
        a->SetName(QStringLiteral("A"));
        world->AddElement(a);
        // The order of the names matters: B becomes child 0 and C child 1, which is why the path
        // tests expect \A[1] to be C.
        for (const char* n : {"B", "C"}) {
            auto* child = new TOwnerEntity();
            child->SetName(QString::fromLatin1(n));
            a->AddElement(child);
        }
        TBlockLogTool::Log().clear();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the world is deleted, so nothing can reach the dead
        // world through it.
        SetWorld(nullptr);
        delete world;
    }

    // Compiles and runs the program; its own variables as "NAME = value".
    QStringList run(const QString& text)
    {
        QStringList names;
        // The false asks for the plain, not the debug, form. The names of the program's own
        // variables come back in names, which ProgramVariableLines needs for its output. Errors
        // are not caught here: they leave through the caller, and the unique_ptr frees the program
        // on the way.
        std::unique_ptr<TOilProgram> program(CompileBlockProgram(text.split(u'\n'), false, &names));
        if (!program) return {QStringLiteral("no program")};
        program->RunProgram();
        // The values are read after the run and before ResetProgram, while the variables still
        // hold what the program left in them.
        QStringList out = ProgramVariableLines(program.get(), names);
        program->ResetProgram();
        return out;
    }

    TWorld* world = nullptr;
    dx::ui::HeadlessUi ui;
    // Declared after ui because it refers to it: members are built in this order and destroyed in
    // reverse, so the scope ends while ui still exists.
    dx::ui::ScopedUi scoped {ui};
};

QString program(const QString& body, const QString& routines = QString())
{
    return QStringLiteral("PROGRAM t;\n") + routines + QStringLiteral("BEGIN\n") + body
        + QStringLiteral("\nEND.");
}

TEST_F(BlockProgram, RunsAndLeavesItsVariables)
{
    // The expected variables stand in order of declaration with their names in upper case. Those
    // declared inside a nested BEGIN block are not among them.
    struct Case {
        QString body;
        QStringList vars;
    };
    // Some results show how a statement ends. A FOR leaves its variable at the last value used,
    // not one beyond: I = 3 after 1 TO 3. In the DOWNTO row N goes 3, 32, 321. The REPEAT tests
    // its condition after the body: i becomes 2, 6, then 14, the first value above 10. In the
    // hiding row y takes the inner 5, while the outer x goes from 1 to 11. In the TRY row x is
    // already 2 when the path fails, x := 3 is skipped, and 2 + 10 gives 12.
    const std::vector<Case> cases = {
        {"", {}},
        {"x : INTEGER := 2 * 3 + 4;", {"X = 10"}},
        // A leading minus negates the whole sum.
        {"x : INTEGER := -2 + 3;", {"X = -5"}},
        {"x : INTEGER := 7 DIV 2; y : INTEGER := -7 MOD 3; z : FLOAT := 7 / 2;",
            {"X = 3", "Y = -1", "Z = 3.5"}},
        {"x : INTEGER := 2 * (3 + 4);", {"X = 14"}},
        {"b : BOOLEAN := NOT (1 > 2) AND (2 < 3);", {"B = TRUE"}},
        {"b : BOOLEAN := (1 = 2) OR (3 <> 4);", {"B = TRUE"}},
        {"c : CHAR := 'a'; s : STRING := c + 'b' + \"c\" + 'de';", {"C = a", "S = abcde"}},
        {"f : FLOAT := 1.5e1 + 2; i : INTEGER := 2147483647;", {"F = 17", "I = 2147483647"}},
        {"x, y : INTEGER; x := 1; y := x + 1;", {"X = 1", "Y = 2"}},
        {"s : STRING := ''; i : INTEGER; FOR i := 1 TO 3 DO s := s + 'x';", {"S = xxx", "I = 3"}},
        {"i : INTEGER; n : INTEGER := 0; FOR i := 3 DOWNTO 1 DO n := n * 10 + i;", {"I = 1", "N = 321"}},
        {"c : CHAR; s : STRING := ''; FOR c := 'a' TO 'c' DO s := s + c;", {"C = c", "S = abc"}},
        {"i : INTEGER := 0; WHILE i < 5 DO i := i + 2;", {"I = 6"}},
        {"i : INTEGER := 0; REPEAT i := i + 1; i := i * 2; UNTIL i > 10;", {"I = 14"}},
        // An ELSE belongs to the nearest IF.
        {"x : INTEGER := 0; IF FALSE THEN IF TRUE THEN x := 1 ELSE x := 2;", {"X = 0"}},
        {"x : INTEGER := 0; IF TRUE THEN IF FALSE THEN x := 1 ELSE x := 2;", {"X = 2"}},
        {"n : INTEGER := 2; s : STRING; CASE n OF 1: s := 'one' 2: s := 'two' END;", {"N = 2", "S = two"}},
        {"f : FLOAT := 2.0; s : STRING; CASE f OF 1.5: s := 'x' 2: s := 'y' END;", {"F = 2", "S = y"}},
        {"n : INTEGER := 9; s : STRING; CASE n OF 1: s := 'one' ELSE s := 'other';", {"N = 9", "S = other"}},
        {"s : STRING := 'b'; r : INTEGER; CASE s OF 'a': r := 1 'b': r := 2 END;", {"S = b", "R = 2"}},
        // A variable of a BEGIN block hides the program's inside the block only.
        {"x : INTEGER := 1; y : INTEGER; BEGIN x : INTEGER := 5; y := x; END; x := x + 10;",
            {"X = 11", "Y = 5"}},
        // A run-time error inside TRY ends the block, the program goes on.
        {"x : INTEGER := 1; s : STRING; TRY x := 2; s := \\A\\Missing.Name; x := 3; END; x := x + 10;",
            {"X = 12", "S = "}},
        // An empty literal is an empty text, not a character.
        {"s : STRING := 'a'; s := ''; t : STRING := s + '' + 'b';", {"S = ", "T = b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        QStringList got;
        try {
            got = run(program(c.body));
        } catch (const TLangError& e) {
            // The message takes the place of the variables, so an unexpected error shows up in the
            // comparison below and the remaining cases still run.
            got = {e.Message()};
        }
        EXPECT_EQ(got, c.vars);
    }
}

TEST_F(BlockProgram, KeywordsIgnoreCaseAndCommentsAreSkipped)
{
    // The three comment forms are all here: // to the end of the line, (* *) across a line break
    // and braces within a line. As run() splits the text at its line breaks, the second form has
    // to carry over from one source line to the next. X and x are the same variable, hence 1 + 1 =
    // 2.
    const QString text = QStringLiteral("program Mixed; // a comment\n"
                                        "(* a comment\n over lines *)\n"
                                        "Begin { brace }\n"
                                        "  X : integer := 1; x := X + 1;\n"
                                        "eNd.");
    EXPECT_EQ(run(text), QStringList {"X = 2"});
}

TEST_F(BlockProgram, RoutinesRecursionAndParameters)
{
    // Each routines text ends in a line break, as program() requires.
    struct Case {
        QString routines;
        QString body;
        QStringList vars;
    };
    // The values trace by hand. The two calls of twice take x from 3 to 6 to 12. In join the
    // by-reference b becomes 'x' + '!', which changes s itself, and RESULT is then '<' + 'x!'. In
    // outer(1) the nested routine gives 101, doubled to 202. In fact, RESULT without parentheses
    // reads the value assigned so far, whereas fact(n - 1) is a new call with its own n and
    // RESULT.
    const std::vector<Case> cases = {
        {"FUNCTION fact(n : INTEGER) : INTEGER;\n"
         "BEGIN IF n <= 1 THEN RESULT := 1 ELSE BEGIN RESULT := fact(n - 1); RESULT := RESULT * n; END; "
         "END;\n",
            "x : INTEGER := fact(10);", {"X = 3628800"}},
        {"PROCEDURE twice(VAR a : INTEGER);\nBEGIN a := a * 2; END;\n",
            "x : INTEGER := 3; twice(x); twice(x);", {"X = 12"}},
        // A by-reference parameter handed on reaches the outermost variable.
        {"PROCEDURE inc(VAR a : INTEGER);\nBEGIN a := a + 1; END;\n"
         "PROCEDURE inc2(VAR b : INTEGER);\nBEGIN inc(b); inc(b); END;\n",
            "x : INTEGER := 0; inc2(x);", {"X = 2"}},
        {"FUNCTION join(a : STRING; VAR b : STRING; c : CHAR) : STRING;\nBEGIN b := b + c; RESULT := a + b; "
         "END;\n",
            "s : STRING := 'x'; t : STRING := join('<', s, '!');", {"S = x!", "T = <x!"}},
        // A nested routine is called from its declaring routine.
        {"FUNCTION outer(n : INTEGER) : INTEGER;\n"
         "  FUNCTION inner(m : INTEGER) : INTEGER;\n  BEGIN RESULT := m + 100; END;\n"
         "BEGIN RESULT := inner(n) * 2; END;\n",
            "x : INTEGER := outer(1);", {"X = 202"}},
        {"FUNCTION fib(n : INTEGER) : INTEGER;\n"
         "BEGIN IF n < 2 THEN RESULT := n ELSE BEGIN a : INTEGER := fib(n - 1); b : INTEGER := fib(n - 2);"
         " RESULT := a + b; END; END;\n",
            "x : INTEGER := fib(15);", {"X = 610"}},
        {"PROCEDURE nothing();\nBEGIN END;\n", "x : INTEGER := 1; nothing();", {"X = 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routines.toStdString());
        EXPECT_EQ(run(program(c.body, c.routines)), c.vars);
    }
}

TEST_F(BlockProgram, PathsReachElementsPropertiesAndTools)
{
    // The log holds one entry for each tool call, in the order of the calls; it is empty for rows
    // that only follow paths.
    struct Case {
        QString body;
        QStringList vars;
        QStringList log;
    };
    // A single backslash steps down to a child and a double one up to an owner, each by name or by
    // index, so \A\C\\A comes back to A. An element that is not found yields NIL when the path
    // ends there. The tool answers to its class name with or without the leading T, and in the NIL
    // row it still runs, with no input.
    const std::vector<Case> cases = {
        // A word that is no variable is a property of ACTIVEELEMENT.
        {"s : STRING := Name;", {"S = TWorld"}, {}},
        {"s : STRING := .Name + \\A\\B.Name;", {"S = TWorldB"}, {}},
        {"e : TElement := \\A[1]; s : STRING := e.\"Name\";", {"E = C", "S = C"}, {}},
        {"s : STRING := \\A\\C\\\\A.Name;", {"S = A"}, {}},
        {"e : TELEMENT := \\A\\B\\\\[0];", {"E = A"}, {}},
        {"e : TElement := \\A\\Missing;", {"E = NIL"}, {}},
        // Tool calls: positional and named inputs, with and without an element.
        {"BlockLogTool('a', 2);", {}, {"a/2/TWorld"}},
        {"\\A.BlockLogTool(Count: 5, Text: 'n');", {}, {"n/5/A"}},
        {"e : TElement := \\A\\B.\"TBlockLogTool\"();", {"E = B"}, {"/0/B"}},
        {"e : TElement := NIL; e := e.BlockLogTool('x');", {"E = NIL"}, {"x/0/-"}},
        // Last: it renames the element the others reach.
        {"e : TElement := \\A; e.Name := 'Renamed'; s : STRING := \\Renamed\\B.Name;",
            {"E = Renamed", "S = B"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // SetUp clears the log once for the whole test, so entries of earlier rows would otherwise
        // be compared again.
        TBlockLogTool::Log().clear();
        QStringList got;
        try {
            got = run(program(c.body));
        } catch (const TCompilerError& e) {
            // The prefix tells a refused program from one that ran, since no variable line begins
            // this way.
            got = {QStringLiteral("compile: ") + e.Message()};
        }
        EXPECT_EQ(got, c.vars);
        EXPECT_EQ(TBlockLogTool::Log(), c.log);
    }
}

// What a refused text must report. Number 1 is shared by all the "Očekávám ..." errors, so for
// these only the message tells which token was missing.
struct ErrorCase {
    QString text;
    int number;
    int line;
    int pos;
    QString message;
};

// Compiles each text without running it, and compares all four parts of the error, so a change in
// where an error is noticed fails as much as a change of its wording.
void expectErrors(const std::vector<ErrorCase>& cases)
{
    for (const ErrorCase& c : cases) {
        // The line breaks become bars to keep the trace on one line; the copy is needed because
        // replace changes the string it is called on.
        SCOPED_TRACE(QString(c.text).replace(u'\n', u'|').toStdString());
        try {
            std::unique_ptr<TOilProgram> p(CompileBlockProgram(c.text.split(u'\n')));
            // Not fatal, so the rows after a text that wrongly compiles are still checked. The
            // unique_ptr frees that program.
            ADD_FAILURE() << "compiled";
        } catch (const TCompilerError& e) {
            EXPECT_EQ(e.ErrorNumber(), c.number);
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_EQ(e.Position(), c.pos);
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST_F(BlockProgram, ProgramAndRoutineErrors)
{
    // Several rows come in pairs that differ in one detail. END with a space before the dot is
    // refused like END without a dot. A PROCEDURE may not name a result type, a FUNCTION must. A
    // text that stops before the ";" of a declaration lacks the ";", one that stops after it is
    // error 17. The names f and F collide because case is ignored, and RESULT is taken in a
    // function before its parameters are read.
    expectErrors({
        {"", 1, 1, 1, "Očekávám PROGRAM"},
        {"BEGIN END.", 1, 0, 6, "Očekávám PROGRAM"},
        {"PROGRAM 1;", 1, 0, 8, "Očekávám jméno programu"},
        {"PROGRAM p BEGIN END.", 1, 0, 11, "Očekávám ;"},
        {"PROGRAM p; END.", 1, 0, 12, "Očekávám BEGIN"},
        {"PROGRAM p;\nBEGIN\nEND .", 1, 2, 4, "Očekávám ."},
        {"PROGRAM p;\nBEGIN\nEND", 1, 2, 4, "Očekávám ."},
        {"PROGRAM p;\nBEGIN\nEND. x", 1, 2, 6, "Očekávám konec souboru"},
        {"PROGRAM p;\nBEGIN\n  x : INTEGER", 1, 2, 7, "Očekávám ;"},
        {"PROGRAM p;\nBEGIN\n  x : INTEGER;", 17, 2, 14, "Neočekávaný konec souboru"},
        {"PROGRAM p;\nFUNCTION f(RESULT : INTEGER) : INTEGER;\nBEGIN END;\nBEGIN END.", 21, 1, 12,
            "Identifikátor byl již použit"},
        {"PROGRAM p;\nPROCEDURE f;\nBEGIN END;\nPROCEDURE F;\nBEGIN END;\nBEGIN END.", 21, 3, 12,
            "Identifikátor byl již použit"},
        {"PROGRAM p;\nPROCEDURE f(a : INTEGER) : INTEGER;\nBEGIN END;\nBEGIN END.", 1, 1, 26, "Očekávám ;"},
        {"PROGRAM p;\nFUNCTION f(a : INTEGER);\nBEGIN END;\nBEGIN END.", 1, 1, 24, "Očekávám :"},
        {"PROGRAM p;\nFUNCTION 1;", 1, 1, 10, "Očekávám jmeno funkce"},
        {"PROGRAM p;\nPROCEDURE 1;", 1, 1, 11, "Očekávám jmeno procedury"},
        {"PROGRAM p;\nPROCEDURE f(a, a : INTEGER);", 21, 1, 16, "Identifikátor byl již použit"},
        {"PROGRAM p;\nPROCEDURE f(1 : INTEGER);", 1, 1, 13, "Očekávám identifikátor proměnné"},
        {"PROGRAM p;\nPROCEDURE f(a INTEGER);", 1, 1, 15, "Očekávám :"},
        {"PROGRAM p;\nPROCEDURE f(a : Nothing);", 10, 1, 17, "Neznámý typ"},
        {"PROGRAM p;\nPROCEDURE f(a : 1);", 1, 1, 17, "Očekávám identifikátor typu"},
        {"PROGRAM p;\nPROCEDURE f(a : INTEGER, b : INTEGER);", 1, 1, 24, "Očekávám )"},
        {"PROGRAM p;\nPROCEDURE f;\nBEGIN END\nBEGIN END.", 1, 3, 6, "Očekávám ;"},
        // A nested routine is not visible outside its declaring routine:
        // its name is read as a tool of ACTIVEELEMENT.
        {"PROGRAM p;\nPROCEDURE o;\n PROCEDURE i;\n BEGIN END;\nBEGIN i(); END;\nBEGIN i(); END.", 13, 5, 7,
            "Neznámý nástroj"},
        // No forward declarations: a routine declared further down is unknown.
        {"PROGRAM p;\nPROCEDURE a;\nBEGIN b(); END;\nPROCEDURE b;\nBEGIN END;\nBEGIN END.", 13, 2, 7,
            "Neznámý nástroj"},
    });
}

TEST_F(BlockProgram, StatementErrors)
{
    expectErrors({
        {program("a : INTEGER; b : INTEGER; BEGIN a := 1; b := 2 END;"), 1, 2, 48, "Očekávám ;"},
        {program("c : BOOLEAN; x : INTEGER; IF c THEN x := 1 END;"), 1, 2, 44, "Očekávám ELSE"},
        {program("x : INTEGER; IF x THEN x := 1;"), 1, 2, 19, "Očekávám logický výraz"},
        {program("x : INTEGER; IF x = 1 x := 1;"), 1, 2, 23, "Očekávám THEN"},
        {program("x : INTEGER; WHILE x = 1 x := 1;"), 1, 2, 26, "Očekávám DO"},
        {program("x : INTEGER; REPEAT x := 1; UNTIL x;"), 1, 2, 36, "Očekávám logický výraz"},
        {program("n, a, b : INTEGER; CASE n OF 1: a := 1; 2: b := 2 END;"), 1, 2, 39, "Očekávám konstantu"},
        {program("n, a : INTEGER; CASE n OF 1 a := 1 END;"), 1, 2, 29, "Očekávám :"},
        {program("n, a : INTEGER; CASE n 1: a := 1 END;"), 1, 2, 24, "Očekávám OF"},
        {program("e : TElement; CASE e OF 1: e := NIL END;"), 7, 2, 22, "Nepovolený typ"},
        // An END after the ELSE statement is not the CASE's.
        {program("n, a, b : INTEGER; CASE n OF 1: a := 1 ELSE b := 2 END;"), 1, 2, 52, "Očekávám ;"},
        {program("i : FLOAT; FOR i := 1 TO 10 DO i := i;"), 6, 2, 16, "Není ordinální typ"},
        {program("i : INTEGER; FOR i := 'a' TO 10 DO i := i;"), 8, 2, 27, "Typová neshoda"},
        {program("i : INTEGER; FOR i := 1 TO 'z' DO i := i;"), 8, 2, 32, "Typová neshoda"},
        {program("i : INTEGER; FOR i = 1 TO 2 DO i := i;"), 1, 2, 20, "Očekávám :="},
        {program("i : INTEGER; FOR i := 1 UPTO 2 DO i := i;"), 1, 2, 25, "Očekávám TO(DOWNTO)"},
        {program("i : INTEGER; FOR i := 1 TO 2 i := i;"), 1, 2, 30, "Očekávám DO"},
        {program("FOR j := 1 TO 2 DO ;"), 1, 2, 5, "Očekávám proměnnou"},
        {program("x : INTEGER; x : FLOAT;"), 11, 2, 14, "Proměnná již existuje"},
        {program("x, X : INTEGER;"), 11, 2, 4, "Proměnná již existuje"},
        {program("x, 1 : INTEGER;"), 1, 2, 4, "Očekávám název proměnné"},
        {program("x, y INTEGER;"), 1, 2, 6, "Očekávám :"},
        {program("x : Nothing;"), 10, 2, 5, "Neznámý typ"},
        {program("x : 1;"), 3, 2, 5, "Chyba v syntaxi"},
        // With several names no initial value is read: ":=" is left over.
        {program("x, y : INTEGER := 5;"), 1, 2, 16, "Očekávám ;"},
        {program("x : INTEGER := 'a';"), 8, 2, 15, "Typová neshoda"},
        {program("s : STRING; s := 1.5;"), 8, 2, 17, "Typová neshoda"},
        // A path ending in a property needs ":="; a constant is no statement.
        {program("Name;"), 1, 2, 5, "Očekávám :="},
        {program("12;"), 3, 2, 1, "Chyba v syntaxi"},
        {program("b : BOOLEAN; b := 1 = 2 = 3;"), 1, 2, 25, "Očekávám ;"},
        {program("x : INTEGER; x := 1 + 'a';"), 8, 2, 27, "Typová neshoda"},
        {program("x : INTEGER; x := NOT 1;"), 8, 2, 24, "Typová neshoda"},
        // OR binds like "+": 2 OR 3 is no truth value.
        {program("b : BOOLEAN := 1 = 2 OR 3 <> 4;"), 8, 2, 29, "Typová neshoda"},
        {program("c : CHAR := '';"), 8, 2, 12, "Typová neshoda"},
        {program("x : INTEGER; x := (1 + 2;"), 1, 2, 26, "Očekávám )"},
        {program("x : INTEGER; x := 1 +;"), 3, 2, 22, "Chyba v syntaxi"},
        // An index is a term: a sum needs parentheses.
        {program("e : TElement := \\A[1 + 1];"), 1, 2, 23, "Očekávám ]"},
        {program("e : TElement := \\A['a'];"), 8, 2, 20, "Typová neshoda"},
        {program("x : INTEGER; e : TElement := x.Name;"), 9, 2, 31, "Nedává ukazatel na prvek"},
        {program("e : TElement := \\ A;"), 1, 2, 18, "Očekávám jméno prvku"},
        {program("s : STRING := . Name;"), 1, 2, 16, "Očekávám název property"},
        {program("e : TElement := \\\\[1];"), 3, 2, 17, "Chyba v syntaxi"},
        {program("Nothing(1);"), 13, 2, 1, "Neznámý nástroj"},
        {program(".\"\"();"), 1, 2, 2, "Očekávám název nástoje"},
        // A name not directly followed by "(" is a property.
        {program("BlockLogTool (1);"), 1, 2, 14, "Očekávám :="},
        {program("BlockLogTool('a', Text: 'b');"), 12, 2, 19, "Properta již byla zadána"},
        {program("BlockLogTool(Colour: 1);"), 14, 2, 14, "Properta neexistuje"},
        {program("BlockLogTool(1, 2, 3);"), 14, 2, 20, "Properta neexistuje"},
        {program("BlockLogTool(: 1);"), 1, 2, 14, "Očekávám název property"},
        {program("BlockLogTool('a' 'b');"), 1, 2, 18, "Očekávám ,"},
    });
}

TEST_F(BlockProgram, CallErrors)
{
    const QString routines = QStringLiteral("PROCEDURE p(VAR a : INTEGER; b : STRING);\nBEGIN END;\nFUNCTION "
                                            "f(a : INTEGER) : INTEGER;\nBEGIN END;\n");
    auto prog = [&](const QString& body) {
        return QStringLiteral("PROGRAM t;\n") + routines + QStringLiteral("BEGIN\n") + body
            + QStringLiteral("\nEND.");
    };
    // By-value and by-reference parameters are checked differently. For the VAR parameter a the
    // argument must be a variable, so the constant 1 is refused outright, and a FLOAT variable
    // does not fit the INTEGER. For the by-value b a character is accepted where a STRING is
    // declared, but a number is not.
    expectErrors({
        {prog("x : INTEGER; p(x, 1);"), 8, 6, 21, "Typová neshoda"},
        {prog("x : FLOAT; p(x, 'a');"), 8, 6, 15, "Typová neshoda"},
        {prog("p(1, 'a');"), 1, 6, 3, "Očekávám proměnnou"},
        {prog("x : INTEGER; p(x 'a');"), 1, 6, 21, "Očekávám ,"},
        {prog("x : INTEGER; p(x, 'a', 1);"), 1, 6, 23, "Očekávám )"},
        {prog("x : INTEGER := f('a');"), 8, 6, 22, "Typová neshoda"},
        // A procedure yields no value.
        {prog("x : INTEGER; x := p(x, 'a');"), 8, 6, 29, "Typová neshoda"},
        // A function call is a statement of its own: ":=" is left over.
        {prog("x : INTEGER; f(1) := 2;"), 1, 6, 19, "Očekávám ;"},
    });
    // A function called as a statement discards its result.
    EXPECT_EQ(run(prog("x : INTEGER := 1; f(2);")), QStringList {"X = 1"});
}

TEST_F(BlockProgram, RoutineVariablesAreLaidOutByReferenceFirst)
{
    std::unique_ptr<TOilProgram> p(CompileBlockProgram(
        QStringLiteral("PROGRAM t;\nFUNCTION f(a : INTEGER; VAR b : STRING) : FLOAT;\nBEGIN END;\nBEGIN END.")
            .split(u'\n')));
    ASSERT_TRUE(p);
    // The program declares nothing of its own: these three are the predeclared variables, so a
    // program's first own variable has index 3.
    EXPECT_EQ(p->VarCount(), 3);
    EXPECT_EQ(p->GetVarType(0), _Pointer);
    EXPECT_EQ(p->GetVarTypeName(1), "TTOOL");
    ASSERT_EQ(p->SubProcs()->Count(), 1);
    auto* f = dynamic_cast<TOilFunc*>(p->SubProcs()->Get(0));
    ASSERT_TRUE(f);
    // The body of this program never calls f, yet the value is 1; f has exactly one by-reference
    // parameter.
    EXPECT_EQ(f->Calls, 1);
    // RESULT takes a place of its own between the by-reference and the by-value parameters. The
    // order therefore differs from the declaration, where a comes before b, and code that fills
    // the variables by index has to follow it.
    ASSERT_EQ(f->VarCount(), 3);
    EXPECT_EQ(f->GetVarType(0), _String);   // b, by reference
    EXPECT_EQ(f->GetVarType(1), _Float);    // RESULT
    EXPECT_EQ(f->GetVarType(2), _Integer);  // a
}

TEST_F(BlockProgram, ExpressionTrees)
{
    // Compiles a bare expression without a program around it. The compiler is freed when the
    // lambda returns, so the answered tree has to stand on its own, and the caller's unique_ptr
    // owns it.
    auto tree = [](const QString& expr) {
        auto* c = new TExpressionCompiler();
        std::unique_ptr<TExpressionCompiler> owner(c);
        c->PreCompiler()->SetSource({expr});
        return std::unique_ptr<TOilOperator>(c->CompileNode());
    };
    {
        auto t = tree("2 * 3 + 4");
        auto* plus = dynamic_cast<TOilPlus*>(t.get());
        ASSERT_TRUE(plus);
        // The product is the first operand of the sum, so the tree is (2 * 3) + 4 = 10; the other
        // grouping would give 2 * 7 = 14.
        EXPECT_TRUE(dynamic_cast<TOilKrat*>(plus->FirstOperator()));
        EXPECT_TRUE(dynamic_cast<TOilConst*>(plus->SecondOperator()));
    }
    {
        auto t = tree("NOT TRUE AND FALSE");
        auto* a = dynamic_cast<TOilAnd*>(t.get());
        ASSERT_TRUE(a);
        // NOT takes only the operand next to it: (NOT TRUE) AND FALSE, with the conjunction at the
        // root.
        EXPECT_TRUE(dynamic_cast<TOilNot*>(a->FirstOperator()));
    }
    {
        auto t = tree("-2 + 3");
        auto* neg = dynamic_cast<TOilUnMinus*>(t.get());
        ASSERT_TRUE(neg);
        // The minus is the root and holds the whole sum, which is why the run of -2 + 3 gives -5
        // and not 1.
        EXPECT_TRUE(dynamic_cast<TOilPlus*>(neg->FirstOperator()));
    }
    // Character and string constants.
    for (const auto& [text, typ] : std::vector<std::pair<QString, TType>> {{"'a'", _Char}, {"''", _String},
             {"'ab'", _String}, {"\"a\"", _String}, {"1", _Integer}, {"1.0", _Float}}) {
        // The quotes decide the type along with the length: one character in single quotes is a
        // character, but in double quotes it is a string. Single quotes around none or several
        // also give a string, and 1.0 stays a float although its value is whole.
        auto t = tree(text);
        auto* c = dynamic_cast<TOilConst*>(t.get());
        ASSERT_TRUE(c) << text.toStdString();
        EXPECT_EQ(c->Constant()->GetTyp(), typ) << text.toStdString();
    }
}

// Gives headers without bodies, for n = 2 "PROCEDURE p0; PROCEDURE p1; ". Each header is read as a
// routine nested in the one before, as no BEGIN comes between. The numbered names keep a duplicate
// name from being the first error.
QString nestedRoutines(int n)
{
    QString s;
    for (int i = 0; i < n; ++i) s += QStringLiteral("PROCEDURE p%1; ").arg(i);
    return s;
}

// Hostile programs: nesting and size beyond the bounds are compiler errors,
// never a stack overflow or a hang.
TEST_F(BlockProgram, NestingIsBounded)
{
    const int deep = 100000;
    // Each row repeats a different construct that contains itself: parentheses, NOT, BEGIN, IF,
    // WHILE, a path in an index, a routine in a routine and a call in a call. A new recursive
    // construct in the grammar deserves a row here, as each has to count its depth.
    const std::vector<QString> hostile = {
        program("x : INTEGER := " + QString("(").repeated(deep) + "1" + QString(")").repeated(deep) + ";"),
        program("b : BOOLEAN := " + QString("NOT ").repeated(deep) + "TRUE;"),
        program(QString("BEGIN ").repeated(deep) + QString("END; ").repeated(deep)),
        program(QString("IF TRUE THEN ").repeated(deep) + ";"),
        program(QString("WHILE FALSE DO ").repeated(deep) + ";"),
        program("e : TElement := \\A[" + QString("\\A[").repeated(deep) + "0" + QString("]").repeated(deep)
            + "];"),
        QStringLiteral("PROGRAM t;\n") + nestedRoutines(deep) + "BEGIN END.",
        program("BlockLogTool(" + QString("BlockLogTool(").repeated(deep) + ");"),
    };
    for (const QString& text : hostile) {
        // The texts run to hundreds of thousands of characters, so only the start goes into the
        // trace.
        SCOPED_TRACE(text.left(60).toStdString());
        try {
            std::unique_ptr<TOilProgram> p(CompileBlockProgram(text.split(u'\n')));
            ADD_FAILURE() << "compiled";
        } catch (const TCompilerError& e) {
            EXPECT_EQ(e.ErrorNumber(), CompErr::NotAllowedHere);
            EXPECT_EQ(e.Message(), "Zde nesmí být hlubší vnoření");
            EXPECT_EQ(e.Line(), 2 - (text.startsWith("PROGRAM t;\nPROCEDURE") ? 1 : 0));
        }
    }
    // Nesting within the bound compiles and runs.
    const int fine = 60;
    // The parentheses close before the blocks open, so neither depth adds to the other. The
    // innermost statement finds x through sixty enclosing scopes and raises it from 1 to 2.
    EXPECT_EQ(
        run(program("x : INTEGER := " + QString("(").repeated(fine) + "1" + QString(")").repeated(fine) + "; "
            + QString("BEGIN ").repeated(fine) + "x := x + 1; " + QString("END; ").repeated(fine))),
        QStringList {"X = 2"});
}

TEST_F(BlockProgram, ProgramSizeIsBoundedAndLongProgramsCompile)
{
    // Ten thousand statements compile and run.
    QStringList lines = {"PROGRAM long;", "BEGIN", "x : INTEGER := 0;"};
    // The added numbers cycle through 0 to 6, which sum to 21. Ten thousand steps are 1428 full
    // cycles, 29988, and then 0 + 1 + 2 + 3, which makes the expected 29994.
    for (int i = 0; i < 10000; ++i) lines << QStringLiteral("x := x + %1;").arg(i % 7);
    lines << "END.";
    QStringList names;
    std::unique_ptr<TOilProgram> p(CompileBlockProgram(lines, false, &names));
    ASSERT_TRUE(p);
    // Ten thousand assignments and the declaration of x, which counts as a line because it has an
    // initial value.
    EXPECT_EQ(p->LineCount(), 10001);
    p->RunProgram();
    EXPECT_EQ(ProgramVariableLines(p.get(), names), QStringList {"X = 29994"});
    p->ResetProgram();

    // A text beyond the bound is refused before it is read.
    QStringList huge(TCompiler::MaxProgramLines + 1, QStringLiteral("//"));
    // The first line alone is a complete program and the rest are empty comments, so nothing but
    // the number of lines can be the reason for the refusal.
    huge[0] = "PROGRAM t; BEGIN END.";
    try {
        std::unique_ptr<TOilProgram> q(CompileBlockProgram(huge));
        ADD_FAILURE() << "compiled";
    } catch (const TCompilerError& e) {
        EXPECT_EQ(e.Message(), "Zde nesmí být delší program");
        // The list has one line more than allowed, so counted from zero this is its last line, the
        // first beyond the bound.
        EXPECT_EQ(e.Line(), TCompiler::MaxProgramLines);
    }
    // So is a single line beyond the size bound.
    QStringList wide = {"PROGRAM t; BEGIN END. //" + QString(TCompiler::MaxProgramChars, u' ')};
    // The padding lies in a comment after a complete program, which leaves the length as the only
    // ground for an error.
    EXPECT_THROW(std::unique_ptr<TOilProgram>(CompileBlockProgram(wide)), TCompilerError);
}

// Flat chains are no nesting: a sum, a text, a conjunction or a path of
// tens of thousands of links compiles, runs and is freed without deep
// recursion (the sanitizer build's stack would overflow otherwise), in time
// linear in its length (the sum of a hundred thousand terms took minutes to
// compile when each link checked the chain below it again).
TEST_F(BlockProgram, LongChainsCompileRunAndAreFreedInLinearTime)
{
    const int n = 20000;
    // The links parameter counts the terms, head included, so one repetition fewer is appended:
    // three terms of "1" and " + 1" give "1 + 1 + 1".
    auto chain
        = [](const QString& head, const QString& link, int links) { return head + link.repeated(links - 1); };
    struct Case {
        QString body;
        QStringList vars;
        // Only the tool row logs anything; the others keep the zero, which checks that they call
        // no tool.
        int logged = 0;
    };
    // The results follow from the number of terms. In the second row the factor 3 binds to the
    // last term alone: 1 - 19998 - 3 = -20000. The FLOAT row is 1 + 19999 * 0.5 = 10000.5. The
    // path rows step down to C and back up to A each time, so any length ends at A. In the last
    // row each call receives the element the previous call put out, hence a thousand entries and A
    // at the end.
    const std::vector<Case> cases = {
        {"x : INTEGER := " + chain("1", " + 1", 100000) + ";", {"X = 100000"}},
        {"x : INTEGER := " + chain("1", " - 1", n) + " * 3;", {"X = -20000"}},
        {"x : INTEGER := 2 + " + chain("1", " * 1", n) + ";", {"X = 3"}},
        {"f : FLOAT := " + chain("1", " + 0.5", n) + ";", {"F = 10000.5"}},
        {"s : STRING := " + chain("'ab'", " + 'ab'", 100000) + ";",
            {"S = " + QString("ab").repeated(100000)}},
        {"b : BOOLEAN := " + chain("TRUE", " AND TRUE", n) + " AND (1 < 2);", {"B = TRUE"}},
        {"b : BOOLEAN := " + chain("FALSE", " OR FALSE", n) + ";", {"B = FALSE"}},
        {"b : BOOLEAN := NOT (" + chain("1", " + 1", n) + " <> 20000);", {"B = TRUE"}},
        // Paths: child and owner by name, by position, a property at the end.
        {"s : STRING := " + chain("\\A", "\\C\\\\A", n) + ".Name;", {"S = A"}},
        {"e : TElement := " + chain("\\A", "[1]\\\\[0]", n) + ";", {"E = A"}},
        {"e : TElement := \\A" + QString(".BlockLogTool()").repeated(1000) + ";", {"E = A"}, 1000},
    };
    QElapsedTimer clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.left(60).toStdString());
        TBlockLogTool::Log().clear();
        clock.start();
        EXPECT_EQ(run(program(c.body)), c.vars);
        EXPECT_EQ(TBlockLogTool::Log().size(), c.logged);
        // In milliseconds. The measured time covers compiling, running and freeing, because run()
        // destroys the program before it returns. The limit is wide enough for slow builds and is
        // meant to catch growth with the square of the length.
        EXPECT_LT(clock.elapsed(), 20000);
    }

    // A long chain refused at its end is freed as well.
    try {
        // The mismatch comes with the last term, when the tree for the 20000 terms before it
        // already exists, so the error path has to free a deep tree too.
        std::unique_ptr<TOilProgram> p(CompileBlockProgram(
            program("x : INTEGER := " + chain("1", " + 1", n) + " + TRUE;").split(u'\n')));
        ADD_FAILURE() << "compiled";
    } catch (const TCompilerError& e) {
        EXPECT_EQ(e.ErrorNumber(), CompErr::TypeMismatch);
    }
    // So is a tree that was never part of a program.
    TOilOperator* sum = nullptr;
    {
        auto* c = new TOilConst();
        c->SetConstant(TIntegerElement::CreateValue(1));
        sum = c;
    }
    // Starts at 1 because the first constant is already in sum. Each round makes the tree so far
    // the first operand of a new plus, so it grows by one level on the left and holds n constants
    // in the end.
    for (int i = 1; i < n; ++i) {
        auto* plus = new TOilPlus();
        plus->SetFirstOperator(sum);
        auto* c = new TOilConst();
        c->SetConstant(TIntegerElement::CreateValue(1));
        plus->SetSecondOperator(c);
        sum = plus;
    }
    EXPECT_TRUE(sum->TypeCheck());
    // The value is held by v, apart from the tree, which is still whole after the evaluation and
    // is deleted below.
    TOilValue v(TakeOilValue(sum));
    EXPECT_EQ(v->GetAsInteger(), n);
    // No program owns this tree, so the test has to delete it; deleting the root must free the
    // operands as well, without recursing once for each level.
    delete sum;
}

// A program file is read as script files are: code page 1250 unless a
// byte-order mark says otherwise.
TEST_F(BlockProgram, ProgramFilesAreReadInCodePage1250UnlessMarkedUnicode)
{
    const QString czech = QStringLiteral("žluťoučký kůň");
    const QString text = "PROGRAM cz;\r\nBEGIN\r\ns : STRING := '" + czech + "';\r\nEND.\r\n";
    // The letters in code page 1250, byte by byte.
    const QByteArray cp1250
        = "PROGRAM cz;\r\nBEGIN\r\ns : STRING := '\x9elu\x9dou\xe8k\xfd k\xf9\xf2';\r\nEND.\r\n";
    // The encoder writes no byte-order mark by itself, so the mark is put in front by hand below;
    // its bytes FF FE have to agree with the little-endian order chosen here.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    const std::vector<QByteArray> files = {
        cp1250,
        QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
        QByteArray("\xFF\xFE") + QByteArray(utf16.encode(text)),
    };
    for (const QByteArray& bytes : files) {
        const QStringList lines = BlockProgramLines(bytes);
        // The text ends in a line break, yet no empty fifth line may come out, and each CR LF pair
        // must count as a single break.
        ASSERT_EQ(lines.size(), 4);
        QStringList names;
        std::unique_ptr<TOilProgram> p(CompileBlockProgram(lines, false, &names));
        p->RunProgram();
        // All three files must give the same letters: a wrong code page would still compile, as
        // the letters stand inside a string, and would show only here.
        EXPECT_EQ(ProgramVariableLines(p.get(), names), QStringList {"S = " + czech});
        p->ResetProgram();
    }
}

TEST_F(BlockProgram, ScopesHoldAtMostFiftyVariables)
{
    QString decl;
    // Gives v0 to v46, names that differ so that the limit and not a duplicate is met first.
    for (int i = 0; i < 47; ++i) decl += QStringLiteral("v%1 : INTEGER; ").arg(i);
    // Three predeclared and 47 own variables fill the program's scope.
    EXPECT_NO_THROW(std::unique_ptr<TOilProgram>(CompileBlockProgram(program(decl).split(u'\n'))));
    // The 48th own variable would be the 51st in the scope. The expected position is the column of
    // the colon after w: w itself stands at the length of decl plus 1.
    expectErrors({{program(decl + "w : INTEGER;"), 5, 2, 3 + int(decl.size()), "Příliš mnoho proměnných"}});
    // A block opens a scope of its own.
    EXPECT_NO_THROW(std::unique_ptr<TOilProgram>(
        CompileBlockProgram(program(decl + "BEGIN w : INTEGER; END;").split(u'\n'))));
}

TEST_F(BlockProgram, ACompilerCompilesASecondTextAfresh)
{
    auto* c = new TProgramCompiler();
    std::unique_ptr<TProgramCompiler> owner(c);
    // The first text leaves two kinds of state a compiler might keep: a routine named p, and a
    // directive that changes the divider for owner paths.
    c->SetSource(
        QStringLiteral("PROGRAM a;\nPROCEDURE p;\nBEGIN END;\n{$OWNERDIVIDER ##}\nBEGIN END.").split(u'\n'));
    c->DoIt();
    std::unique_ptr<TElement> first(c->Output());
    ASSERT_TRUE(first);
    // The program now belongs to first, so the compiler's pointer to it is cleared before the
    // compiler is used again.
    c->SetOutput(nullptr);
    // The routine p and the divider of the first text are gone.
    c->SetSource(QStringLiteral("PROGRAM b;\nPROCEDURE p;\nBEGIN END;\nBEGIN e : TElement := \\\\A; END.")
                     .split(u'\n'));
    // Had the old p survived, declaring it again would be error 21; had the old divider survived,
    // the double backslash would not be read as the step to an owner.
    c->DoIt();
    std::unique_ptr<TElement> second(c->Output());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetName(), "b");
    c->SetOutput(nullptr);
    // A failing compile leaves no program.
    c->SetSource({"PROGRAM c; BEGIN x := ; END."});
    EXPECT_THROW(c->DoIt(), TCompilerError);
    // The output was cleared after the second text, so a program found here could only come from
    // the compile that failed.
    EXPECT_EQ(c->Output(), nullptr);
}

}  // namespace

namespace {

TEST_F(BlockProgram, DebugFormsCarryTheirSourceLines)
{
    // The number after each line is its index from zero, the count that the source line checks and
    // the breakpoint below use.
    const QStringList text = {
        "PROGRAM d;",                     // 0
        "PROCEDURE p(VAR a : INTEGER);",  // 1
        "BEGIN a := a + 1; END;",         // 2
        "BEGIN",                          // 3
        "  x : INTEGER := 1;",            // 4
        "  x := x + 1;",                  // 5
        "  IF x > 1 THEN",                // 6
        "    x := x * 10;",               // 7
        "  p(x);",                        // 8
        "END.",                           // 9
    };
    std::unique_ptr<TOilProgram> plain(CompileBlockProgram(text));
    EXPECT_FALSE(dynamic_cast<TDBOilProgram*>(plain.get()));
    // In this test the name program stands for the compiled program and hides the helper function
    // program().
    std::unique_ptr<TOilProgram> program(CompileBlockProgram(text, true));
    auto* debug = dynamic_cast<TDBOilProgram*>(program.get());
    ASSERT_TRUE(debug);
    EXPECT_EQ(debug->SourceLineNum(), 3);
    ASSERT_EQ(debug->LineCount(), 4);
    const std::vector<std::pair<const char*, int>> lines
        = {{"TDBAssignLine", 4}, {"TDBAssignLine", 5}, {"TDBIfLine", 6}, {"TDBExprLine", 8}};
    for (int i = 0; i < 4; ++i) {
        TOilLine* line = debug->GetPrgLine(i);
        EXPECT_EQ(line->ClassName(), QString::fromLatin1(lines[size_t(i)].first)) << i;
        EXPECT_EQ(line->SourceLineNum(), lines[size_t(i)].second) << i;
    }
    auto* routine = dynamic_cast<TDBOilProc*>(debug->SubProcs()->Get(0));
    ASSERT_TRUE(routine);
    // The recorded name is in upper case, and this by-reference parameter carries a plus sign
    // after it.
    EXPECT_EQ(routine->GetVarDBInfoName(0), "A+");
    // Index 3 because the three predeclared variables come first.
    EXPECT_EQ(debug->GetVarDBInfoName(3), "X");

    // Stopped at a breakpoint, stepped, its variables read.
    TOilDebugSession session(debug);
    session.Run({"break 5", "run", "wait", "vars", "step", "vars", "continue"});
    QStringList seen;
    // Keeps the stops, the values of X and the end, and drops the rest of the transcript. Lines
    // that begin with "fails" are kept so that a failing command spoils the comparison instead of
    // going unnoticed.
    for (const QString& l : session.Transcript())
        if (l.startsWith("stop") || l.startsWith("X =") || l == "ended" || l.startsWith("fails")) seen << l;
    EXPECT_EQ(seen, (QStringList {"stop 5", "X = 1", "stop 6", "X = 2", "ended"}))
        << session.Transcript().join('|').toStdString();
}

}  // namespace
