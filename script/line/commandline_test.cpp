// The line interpreter: scripts as tables of text and expected result lines,
// flow control, functions, commands and tool calls, script files and their
// encodings, error reporting, smart mode and re-running one instance.
#include "script/line/commandline.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/tools/sorting.h"
#include "core/tools/world.h"
#include "platform/encoding/codepage.h"
#include "platform/ui/headlessui.h"
#include "script/line/condcompiler.h"

#include <gtest/gtest.h>

#include <ctime>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A model class with a text, a number and two object-valued properties.
class TScriptItem : public TOwnerEntity {
    KAVRA_CLASS(TScriptItem, TOwnerEntity)
public:
    ~TScriptItem() override
    {
        if (m_list && m_list->NoOwners()) delete m_list;
    }
    static void DescribeClass(TClassBuilder<TScriptItem>& b)
    {
        b.prop(
            "Text", [](TScriptItem* t) { return t->Text; },
            [](TScriptItem* t, const QString& v) { t->Text = v; });
        b.prop(
            "Num", [](TScriptItem* t) { return t->Num; }, [](TScriptItem* t, int v) { t->Num = v; });
        b.prop(
            "Ref", [](TScriptItem* t) { return t->Ref(); },
            [](TScriptItem* t, TElement* e) { t->SetRef(e); });
        b.prop(
            "Strings", [](TScriptItem* t) { return t->m_list; },
            [](TScriptItem* t, TStringListElement* l) { t->m_list = l; });
        b.prop(
            "Handle", [](TScriptItem* t) { return t->HandleText; },
            [](TScriptItem* t, const QString& v) { t->HandleText = v; });
    }
    TElement* Ref() const { return ElementFromHandle(m_ref); }
    void SetRef(TElement* e) { m_ref = ElementHandle(e); }
    TStringListElement* Strings() const { return m_list; }

    QString Text;
    int Num = 0;
    QString HandleText;

private:
    quint32 m_ref = 0;
    TStringListElement* m_list = nullptr;
};
KAVRA_IMPLEMENT(TScriptItem, "CommandLineTest")

// A result tool: positions 0 and 1 are A and B; the result joins them and
// the output is the input.
class TEchoTool : public TResultTool {
    KAVRA_CLASS(TEchoTool, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TEchoTool>& b)
    {
        b.prop(
            "A", [](TEchoTool* t) { return t->A; }, [](TEchoTool* t, const QString& v) { t->A = v; });
        b.prop(
            "B", [](TEchoTool* t) { return t->B; }, [](TEchoTool* t, const QString& v) { t->B = v; });
    }
    QString NumberToPropertyName(int n) override
    {
        return n == 0 ? QStringLiteral("A") : n == 1 ? QStringLiteral("B") : QString();
    }
    void DoIt() override
    {
        ++runs;
        Result = A + QLatin1Char('|') + B;
        SetOutput(Input());
    }
    QString A, B;
    static int runs;
};
int TEchoTool::runs = 0;
KAVRA_IMPLEMENT(TEchoTool, "CommandLineTest")

// A technology that records the engine messages reaching the main tool.
class TTestMainTool : public TTechnology {
    KAVRA_CLASS(TTestMainTool, TTechnology)
public:
    void HandleMessage(TKavraMessage*& m, bool& handled) override
    {
        if (m) messages.push_back(m->Message);
        handled = true;
    }
    std::vector<int> messages;
};
KAVRA_IMPLEMENT(TTestMainTool, "CommandLineTest")

void registerAll()
{
    RegisterCoreClasses();
    RegisterSortingClasses();
    RegisterCommandLineClasses();
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TScriptItem>();
    RegisterKavraClass<TEchoTool>();
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerAll();
        world = new TWorld();
        world->Install();
        mainTool = new TTestMainTool();
        world->SetMainTool(mainTool);
        // The object model holds an item "Box" with the children B, A and B.
        box = new TScriptItem();
        box->SetName(QStringLiteral("Box"));
        box->Text = QStringLiteral("box text");
        world->ObjectModel()->AddElement(box);
        const char* names[] = {"B", "A", "B"};
        for (int i = 0; i < 3; ++i) {
            auto* c = new TScriptItem();
            c->SetName(QString::fromLatin1(names[i]));
            c->Num = i + 1;
            c->Text = QStringLiteral("t%1").arg(i + 1);
            box->AddElement(c);
            kids[i] = c;
        }
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        SetWorld(nullptr);
        delete world;
    }

    // Runs the script text (lines separated by \n) in a fresh interpreter
    // with ByDDE set and answers its result lines.
    QStringList run(const QString& script)
    {
        TCommandLine cl;
        cl.SetByDDE(true);
        cl.SetLines(script.split(QLatin1Char('\n')));
        cl.DoIt();
        return cl.ResultLines();
    }
    QString handle(TElement* e) { return ElementHandleText(e); }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TWorld* world = nullptr;
    TTestMainTool* mainTool = nullptr;
    TScriptItem* box = nullptr;
    TScriptItem* kids[3] = {};
};

struct ScriptCase {
    const char* name;
    const char* script;
    std::vector<const char*> expected;
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

QStringList toList(const std::vector<const char*>& v)
{
    QStringList l;
    for (const char* s : v) l.append(QString::fromUtf8(s));
    return l;
}

// ---- scripts and their result lines ----------------------------------------

const ScriptCase kScripts[] = {
    // values and variables
    {"BracesSum", "X:INTEGER = {2 + 3}\nX", {"5"}},
    {"BracesComparisonIsEvaluation", "X:INTEGER = {1}\n{X <= 2}", {"true"}},
    {"BracesOnRightWithEquals", "B:BOOLEAN = {1 = 1}\nB", {"true"}},
    {"DoubleQuotedKeepsBlanks", "S:STRING = \" a b \"\nS", {" a b "}},
    {"SingleQuotedIsTrimmed", "S:STRING = ' a b '\nS", {"a b"}},
    {"DeclarationReusedWithSameType", "X:INTEGER = {1}\nX:INTEGER = {X + 1}\nX", {"2"}},
    {"VariableNamesIgnoreCase", "abc:STRING = \"v\"\nABC", {"v"}},
    {"EmptyBracesGiveZero", "{}", {"0"}},
    {"AssignmentResultIsRightSide", "X:INTEGER = {40 + 2}", {"42"}},
    // integer results: their text, and the number read back from it
    {"MostNegativeIntegerResult", "X:INTEGER = {0 - 2147483647 - 1}\nX", {"-2147483648"}},
    {"IntegerOverflowGivesFloatText", "{2147483647 + 1}", {" 2.14748364800000E+0009"}},
    {"IntegerVariableRefusesFloatText", "X:INTEGER = {7}\nX = {2147483647 + 1}\nX", {"7"}},
    {"IntegerVariableRefusesFraction", "X:INTEGER = {7}\nX = {10 / 4}\nX", {"7"}},
    {"NegativeTextReadBackAsInteger", "S:STRING = {0 - 12}\nN:INTEGER = {S}\nN = {N * 2}\nN", {"-24"}},
    {"TextOfIntegerResultOutlivesLaterResults",
        "I:INTEGER = {0}\nS:STRING = ''\nWHILE I < 3\nI = {I + 1}\nS = {I * 10}\nEND\nS", {"30"}},
    {"FloatVariableTakesIntegerResult", "F:FLOAT = {1 + 1}\nF = {F + 0.5}\nF", {" 2.50000000000000E+0000"}},
    {"LoopEndingWithEndLeavesLastAssignment", "I:INTEGER = {0}\nWHILE I < 3\nI = {I + 1}\nEND", {"3"}},
    {"WordBecomesVariableOnceDeclared",
        "I:INTEGER = {0}\nWHILE I < 3\nI = {I + 1}\nIF I = 2 THEN\nY:INTEGER = {0}\nEND\nY = {I * "
        "10}\nEND\nY",
        {"30"}},
    {"CountingDownPastZero", "I:INTEGER = {0}\nWHILE I > -3\nI = {I - 1}\nEND\nI", {"-3"}},
    {"TextAssignedToIntegerKeepsValue", "X:INTEGER = {7}\nX = \"abc\"\nX", {"7"}},
    // paths
    {"ChildByNameGivesReference", "WORLD.ObjectModel.Box", {"@box"}},
    {"MissingChildGivesZero", "WORLD.ObjectModel.Nothing", {"0"}},
    {"PropertyThroughPath", "WORLD.ObjectModel.Box.Text", {"box text"}},
    {"DollarReadsOnlyTheProperty", "WORLD.ObjectModel.$Box", {""}},
    {"ListOfChildren", "WORLD.ObjectModel.Box.ELEMENT.Text", {"t1", "t2", "t3"}},
    {"ListWithTwoNames", "WORLD.ObjectModel.Box.ELEMENT.Name|Num", {"B 1", "A 2", "B 3"}},
    {"VarSideIsNothing", "VAR", {"@world"}},
    // flow control
    {"IfTrueRunsBody", "X:INTEGER = {1}\nIF X = 1 THEN\nS:STRING = \"yes\"\nEND\nS", {"yes"}},
    {"IfFalseRunsElse", "X:INTEGER = {2}\nIF X = 1 THEN\nS:STRING = \"yes\"\nELSE\nS:STRING = \"no\"\nEND\nS",
        {"no"}},
    {"StatementAfterThenNeverRuns", "S:STRING = \"a\"\nIF 1 = 1 THEN S = \"b\"\nEND\nS", {"a"}},
    {"ThenInsideQuotesIsNotTheKeyword", "S:STRING = 'THEN'\nIF S = 'THEN' THEN\nR:STRING = \"hit\"\nEND\nR",
        {"hit"}},
    {"NestedIfInSkippedBlock",
        "IF 1 = 2 THEN\nIF 1 = 1 THEN\nS:STRING = \"x\"\nEND\nELSE\nS:STRING = \"y\"\nEND\nS", {"y"}},
    {"WhileCounts", "I:INTEGER = {0}\nWHILE I < 5\nI = {I + 1}\nEND\nI", {"5"}},
    {"WhileFalseSkipsBody", "I:INTEGER = {9}\nWHILE I < 5\nI = {I + 1}\nEND\nI", {"9"}},
    {"RepeatUntil", "I:INTEGER = {0}\nREPEAT\nI = {I + 2}\nUNTIL I >= 7\nI", {"8"}},
    {"ContinueInRepeat",
        "I:INTEGER = {0}\nN:INTEGER = {0}\nREPEAT\nI = {I + 1}\nIF I MOD 2 = 0 THEN\nCONTINUE\nEND\nN = {N + "
        "1}\nUNTIL "
        "I >= 6\nN",
        {"3"}},
    {"BreakInsideIfInsideFor",
        "N:INTEGER = {0}\nFOR E IN WORLD.ObjectModel.Box\nN = {N + 1}\nIF N = 2 THEN\nBREAK\nEND\nEND\nN",
        {"2"}},
    {"ForInVisitsChildren", "S:STRING = \"\"\nFOR E IN WORLD.ObjectModel.Box\nS = {S + E.Text}\nEND\nS",
        {"t1t2t3"}},
    {"ForInEmptyEntityRunsZeroTimes",
        "N:INTEGER = {0}\nFOR E IN WORLD.ObjectModel.Box.A\nN = {N + 1}\nEND\nN", {"0"}},
    {"ForOutVisitsOwners",
        "ACTIVEELEMENT = WORLD.ObjectModel.Box.A\nFOR O IN ACTIVEELEMENT\nEND\nFOR O OUT "
        "ACTIVEELEMENT\nR:STRING = {O.Name}\nEND\nR",
        {"Box"}},
    // A FOR line run again (an inner loop, a function called twice) walks
    // what its path names now, with the loop variable of its own scope.
    {"InnerForFollowsTheOuterVariable",
        "S:STRING = \"\"\nFOR E IN WORLD.ObjectModel.Box\nFOR O OUT E\nS = {S + E.Text + "
        "O.Name}\nEND\nEND\nS",
        {"t1Boxt2Boxt3Box"}},
    {"ForInAFunctionCalledTwice",
        "FUNCTION F(A:INTEGER)\nN:INTEGER = {0}\nFOR E IN WORLD.ObjectModel.Box\nN = {N + A * "
        "E.Num}\nEND\nN\nEND\n"
        "X:INTEGER = F({1})\nY:INTEGER = F({10})\n{X * 1000 + Y}",
        {"6060"}},
    {"ExitStopsTheRun", "S:STRING = \"a\"\nEXIT\nS = \"b\"\nS", {"a"}},
    // comments
    {"TrailingNoteIsCut", "S:STRING = \"a\" // S = \"b\"\nS", {"a"}},
    {"SlashesInsideQuotesStay", "S:STRING = \"http://host/x\"\nS", {"http://host/x"}},
    {"CommentLines", "S:STRING = \"a\"\n// S = \"b\"\n; S = \"c\"\nS", {"a"}},
    {"CommentMode", "S:STRING = \"a\"\n*\nS = \"b\"\n*\nS", {"a"}},
    // functions
    {"FunctionCall", "FUNCTION F(A:INTEGER; B:STRING)\n{A * 2}\nEND\nF({21}, \"x\")", {"42"}},
    {"FunctionInSkippedIfIsDefined", "IF 1 = 2 THEN\nFUNCTION G(A:INTEGER)\n{A + 1}\nEND\nEND\nG({1})",
        {"2"}},
    {"FunctionBodyCommentNotRecorded", "FUNCTION F(A:INTEGER)\n// nothing\n{A}\nEND\nF({3})", {"3"}},
    {"RecursiveFunction",
        "FUNCTION FACT(N:INTEGER)\nR:INTEGER = {1}\nIF N > 1 THEN\nM:INTEGER = FACT({N - 1})\nR = {N * "
        "M}\nEND\nR\n"
        "END\nFACT({5})",
        {"120"}},
    {"FunctionSeesGlobals", "G:INTEGER = {10}\nFUNCTION F(A:INTEGER)\n{A + G}\nEND\nF({5})", {"15"}},
    {"ExitEndsOnlyTheFunction", "FUNCTION F(A:INTEGER)\n{A}\nEXIT\n{0}\nEND\nX:INTEGER = F({4})\nX", {"4"}},
    // commands and tools
    {"FindElementByName", "WORLD.ObjectModel.FINDELEMENTBYNAME(box).Text", {"box text"}},
    {"FindElementByClass", "WORLD.ObjectModel.FINDELEMENTBYCLASS(ScriptItem).Text", {"box text"}},
    {"FindElementByProperty", "WORLD.ObjectModel.Box.FINDELEMENTBYPROPERTY(Text, t3).Num", {"3"}},
    {"ToolResultIsTheValue", "EchoTool(\"a\", \"b\")", {"a|b"}},
    {"ToolNamedArgument", "EchoTool(B:\"x\")", {"|x"}},
    {"ToolNamedArgumentUsesItsPosition", "EchoTool(B:\"x\", \"y\")", {"|y"}},
    {"ToolArgumentWithDoubleColon", "EchoTool(\"p\", q::r)", {"p|q::r"}},
    {"ToolOutputContinuesThePath", "WORLD.ObjectModel.Box.EchoTool().Text", {"box text"}},
    {"ToolGetsObjectAsReference", "EchoTool(WORLD.ObjectModel.)", {"@objectmodel|"}},
    {"CreateWithOneArgument", "E:TElement = CREATE(ScriptItem)\nE.Name", {"ScriptItem"}},
    {"CreateElementInEntity", "WORLD.ObjectModel.Box.A.CREATEELEMENT(ScriptItem, Kid).Kid.Name", {"Kid"}},
    {"FreeLeavesNothing", "E:TElement = CREATE(ScriptItem, x)\nE.FREE().Name\nE", {"0"}},
};

class CommandLineScripts : public CommandLine, public ::testing::WithParamInterface<ScriptCase> { };

TEST_P(CommandLineScripts, ResultLines)
{
    const ScriptCase& c = GetParam();
    QStringList expected = toList(c.expected);
    for (QString& s : expected) {
        s.replace(QStringLiteral("@box"), handle(box));
        s.replace(QStringLiteral("@world"), handle(world));
        s.replace(QStringLiteral("@objectmodel"), handle(world->ObjectModel()));
    }
    EXPECT_EQ(run(QString::fromUtf8(c.script)), expected) << c.script;
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::Message).empty());
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineScripts, ::testing::ValuesIn(kScripts),
    [](const ::testing::TestParamInfo<ScriptCase>& i) { return std::string(i.param.name); });

// ---- the flow words --------------------------------------------------------

// Every flow word in any letter case, after blanks or tabs; inside a block
// that is passed over (where each must still open or close its own block);
// recorded into a function and run when it is called; and words that only
// begin like a flow word, which are no flow words.
const ScriptCase kFlowWords[] = {
    {"LowerCaseWhile", "i:integer = {0}\nwhile i < 3\ni = {i + 1}\nend\ni", {"3"}},
    {"MixedCaseIfElse", "If 1 = 2 Then\nS:STRING = \"a\"\nElse\nS:STRING = \"b\"\nEnd\nS", {"b"}},
    {"LowerCaseRepeatUntil", "I:INTEGER = {0}\nrepeat\nI = {I + 1}\nuntil I >= 2\nI", {"2"}},
    {"LowerCaseForIn", "N:INTEGER = {0}\nfor E in WORLD.ObjectModel.Box\nN = {N + 1}\nend\nN", {"3"}},
    {"LowerCaseBreakAndContinue",
        "I:INTEGER = {0}\nN:INTEGER = {0}\nwhile I < 10\nI = {I + 1}\nif I = 2 then\ncontinue\nend\nif I = 5 "
        "then\n"
        "break\nend\nN = {N + 1}\nend\nN",
        {"3"}},
    {"LowerCaseExit", "S:STRING = \"a\"\nexit\nS = \"b\"\nS", {"a"}},
    {"LowerCaseFunction", "function F(A:INTEGER)\n{A + 1}\nend\nF({1})", {"2"}},
    {"WordsAfterTabs", "I:INTEGER = {0}\n\tWHILE I < 2\nI = {I + 1}\n \tEND\t\nI", {"2"}},
    {"EveryWordInABlockPassedOver",
        "R:STRING = \"before\"\nIF 1 = 2 THEN\nWHILE 1 = 1\nREPEAT\nFOR E IN WORLD.ObjectModel.Box\nIF 1 = 1 "
        "THEN\n"
        "ELSE\nBREAK\nCONTINUE\nEXIT\nEND\nEND\nUNTIL 1 = 1\nEND\nR = \"inside\"\nEND\nA:STRING = \" "
        "after\"\nR = {R + A}\n"
        "R",
        {"before after"}},
    {"EveryLoopWordRecordedIntoAFunction",
        "FUNCTION F(N:INTEGER)\nR:INTEGER = {0}\nI:INTEGER = {0}\nwhile I < N\nI = {I + 1}\nif I = 2 "
        "then\ncontinue\n"
        "end\nR = {R + I}\nend\nREPEAT\nR = {R * 10}\nUNTIL R > 100\nFOR E IN WORLD.ObjectModel.Box\nR = {R "
        "+ 1}\n"
        "IF R > 801 THEN\nBREAK\nEND\nEND\nR\nEXIT\nR = {0}\nEND\nF({4})",
        {"802"}},
    {"WordsThatOnlyBeginLikeFlowWords",
        "ENDE:INTEGER = {1}\nIFS:INTEGER = {1}\nELSEX:INTEGER = {1}\nFORX:INTEGER = {1}\nWHILEX:INTEGER = "
        "{1}\n"
        "REPEATS:INTEGER = {1}\nUNTILX:INTEGER = {1}\nEXITS:INTEGER = {1}\nBREAKS:INTEGER = {1}\n"
        "CONTINUED:INTEGER = {1}\nFUNCTIONS:INTEGER = {1}\n"
        "{ENDE + IFS + ELSEX + FORX + WHILEX + REPEATS + UNTILX + EXITS + BREAKS + CONTINUED + FUNCTIONS}",
        {"11"}},
};

INSTANTIATE_TEST_SUITE_P(FlowWords, CommandLineScripts, ::testing::ValuesIn(kFlowWords),
    [](const ::testing::TestParamInfo<ScriptCase>& i) { return std::string(i.param.name); });

// ---- errors as result lines ---------------------------------------------------

struct ErrorCase {
    const char* name;
    const char* script;
    const char* error;   // the expected first result line starts with this
    const char* notRun;  // a variable that a later line would have declared
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

const ErrorCase kErrors[] = {
    {"EndWithoutBlock", "END\nLATER:INTEGER = {1}",
        "ERROR 0: Chyba Syntaxe, chybí [IF,FOR,WHILE,Function] \r\n ř.č.1\r\nEND", "LATER"},
    {"ElseAfterFor", "FOR E IN WORLD.ObjectModel.Box\nELSE\nLATER:INTEGER = {1}",
        "ERROR 0: Chyba Syntaxe, chybí IF", "LATER"},
    {"IfWithoutThen", "IF 1 = 1\nLATER:INTEGER = {1}", "ERROR 0: Chyba Syntaxe, chybí THEN", "LATER"},
    {"UntilWithoutRepeat", "UNTIL 1 = 1\nLATER:INTEGER = {1}", "ERROR 0: Chyba Syntaxe, chybí REPEAT ",
        "LATER"},
    {"BreakOutsideLoop", "IF 1 = 1 THEN\nBREAK\nLATER:INTEGER = {1}",
        "ERROR 0: Chyba Syntaxe, chybí [FOR,WHILE,REPEAT] ", "LATER"},
    {"ForWithoutVariable", "FOR\nLATER:INTEGER = {1}", "ERROR 0: Cyklus FOR, chybí proměnná", "LATER"},
    {"ForWithoutInOut", "FOR E AT X\nLATER:INTEGER = {1}", "ERROR 0: Cyklus FOR, chybí IN|OUT", "LATER"},
    {"LowerCaseElseWithoutIf", "else\nLATER:INTEGER = {1}", "ERROR 0: Chyba Syntaxe, chybí IF", "LATER"},
    {"LowerCaseIfWithoutThen", "if 1 = 1\nLATER:INTEGER = {1}", "ERROR 0: Chyba Syntaxe, chybí THEN",
        "LATER"},
    {"ContinueOutsideLoop", "IF 1 = 1 THEN\ncontinue\nLATER:INTEGER = {1}",
        "ERROR 0: Chyba Syntaxe, chybí [FOR,WHILE,REPEAT] ", "LATER"},
    {"ContinueWithoutBlock", "CONTINUE\nLATER:INTEGER = {1}",
        "ERROR 0: Chyba Syntaxe, chybí [FOR,WHILE,REPEAT] ", "LATER"},
    {"DuplicateFunction", "FUNCTION F(A:INTEGER)\nEND\nFUNCTION F(A:INTEGER)\nEND\nLATER:INTEGER = {1}",
        "ERROR 0: Duplikované jméno funkce \r\n ř.č.3", "LATER"},
    {"FunctionWithoutParentheses", "FUNCTION F\nLATER:INTEGER = {1}",
        "ERROR 0: Function Závorky - Chybí nebo špatné pořadí ", "LATER"},
    {"FunctionParameterOfOtherType", "FUNCTION F(A:INTEGER; A:STRING)\nLATER:INTEGER = {1}",
        "ERROR 0: Proměnná - redeklarace jiného typu: A:STRING", "LATER"},
    {"FunctionParameterOfUnknownType", "FUNCTION F(A:WHATEVER)\nLATER:INTEGER = {1}",
        "ERROR 0: Proměnná - neznámý typ: WHATEVER \r\n", "LATER"},
    {"FifthLineFails", "A:INTEGER = {1}\nB:INTEGER = {2}\n\n; note\nWORLD.Nowhere.Name\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.5:\r\n\"WORLD.Nowhere.Name\"\r\r\nChyba: Nemohu nalézt element Nowhere",
        "LATER"},
    {"UnknownVariableType", "X:WHATEVER = {1}\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:\r\n\"X:WHATEVER = {1}\"\r\r\nChyba: Chybná definice proměnné- Neznámý "
        "typ: WHATEVER",
        "LATER"},
    {"RedeclarationOfOtherType", "X:INTEGER = {1}\nX:STRING = \"a\"\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.2:", "LATER"},
    {"SyntaxErrorInBraces", "X:INTEGER = {1 +}\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:", "LATER"},
    {"DivisionByZeroInLoopBody",
        "I:INTEGER = {0}\nWHILE I < 4\nI = {I + 1}\nX:INTEGER = {1 / (I - 2)}\nEND\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.4:\r\n\"X:INTEGER = {1 / (I - 2)}\"\r\r\nChyba: Dělení nulou", "LATER"},
    {"DivisionByZeroInLoopCondition",
        "I:INTEGER = {0}\nWHILE 1 / (2 - I) > 0\nI = {I + 1}\nEND\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.4:\r\n\"END\"\r\r\nChyba: Dělení nulou", "LATER"},
    {"SyntaxErrorInCondition", "IF 1 + THEN\nEND\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:", "LATER"},
    {"UnknownFunction", "NOSUCHTHING(1)\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:\r\n\"NOSUCHTHING(1)\"\r\r\nChyba: chybná funkce: NOSUCHTHING", "LATER"},
    {"ConditionCompilerIsNoTool", "CondCreator()\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:\r\n\"CondCreator()\"\r\r\nChyba: chybná funkce: CONDCREATOR", "LATER"},
    {"CommandNeedsEntity", "WORLD.ObjectModel.Box.Text.X\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:", "LATER"},
    {"FindOnNonEntity", "S:STRING = \"x\"\nS.FINDELEMENTBYNAME(a)\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.2:\r\n\"S.FINDELEMENTBYNAME(a)\"\r\r\nChyba: Objekt na pozici 20 není "
        "Entita",
        "LATER"},
    {"UnregisteredClassInCreate", "CREATE(NoSuchClass, x)\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:\r\n\"CREATE(NoSuchClass, x)\"\r\r\nChyba: Kavra nenašel třídu "
        "TNoSuchClass",
        "LATER"},
    {"MissingClosingParenthesis", "EchoTool(\"a\"\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:\r\n\"EchoTool(\"a\"\"\r\r\nChyba: Syntaktická chyba - na pozici 13 "
        "očekávám  \")\"",
        "LATER"},
    {"GarbageAfterCall", "EchoTool(\"a\") (x)\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:\r\n\"EchoTool(\"a\") (x)\"\r\r\nChyba: Syntaktická chyba - na pozici "
        "13 očekávám  \".\"",
        "LATER"},
    {"TooManyFunctionArguments", "FUNCTION F(A:INTEGER)\n{A}\nEND\nF({1}, {2})\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.4:", "LATER"},
    {"FreeingTheRunningScriptIsRefused", "SELF.FREE()\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:\r\n\"SELF.FREE()\"\r\r\nChyba: Nelze uvolnit objekt, ve kterém běží "
        "skript",
        "LATER"},
    {"FreeingTheWorldIsRefused", "WORLD.FREE()\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:", "LATER"},
    {"FreeingTheClassRegistryIsRefused", "WORLD.ObjectClasses.FREEALL()\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:", "LATER"},
    {"RunawayRecursionIsStopped", "FUNCTION F(N:INTEGER)\nF({N + 1})\nEND\nF({0})\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:\r\n\"F({N + 1})\"\r\r\nChyba: Příliš hluboké vnoření skriptů a funkcí "
        "(400)",
        "LATER"},
    // Without the whole run ending, each calling level would call again:
    // about 2^400 calls.
    {"BranchingRecursionEndsTheRun", "FUNCTION G()\nG()\nG()\nEND\nG()\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:\r\n\"G()\"\r\r\nChyba: Příliš hluboké vnoření", "LATER"},
    {"RecursionInsideExpressionEndsTheRun",
        "FUNCTION H(N:INTEGER)\nX:INTEGER = {1}\nIF N >= 0 THEN\nX = H({N + 1})\nX = H({N + "
        "1})\nEND\nX\nEND\nH({0})\n"
        "LATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.3:\r\n\"X = H({N + 1})\"", "LATER"},
    // A quote left open: the rest of the line would be taken as text.
    {"UnterminatedDoubleQuote", "S:STRING = \"abc\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:\r\n\"S:STRING = \"abc\"\r\r\nChyba: Neukončený řetězec, chybí uvozovka "
        "\" k té na pozici 12",
        "LATER"},
    {"UnterminatedSingleQuoteInCondition", "S:STRING = 'a'\nWHILE S = 'abc\nEND\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.2:\r\n\"WHILE S = 'abc\"\r\r\nChyba: Neukončený řetězec, chybí uvozovka '",
        "LATER"},
    {"UnterminatedQuoteHidesTheNote", "S:STRING = \"a // b\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:", "LATER"},
    // An error in a function is the function's: the caller goes on.
    {"UnterminatedQuoteInFunctionBody", "FUNCTION F(N:INTEGER)\n\"x\nEND\nF({1})\nLATER:INTEGER = {1}",
        "ERROR 2: Soubor , řádek.č.1:\r\n\"\"x\"\r\r\nChyba: Neukončený řetězec", ""},
};

class CommandLineErrors : public CommandLine, public ::testing::WithParamInterface<ErrorCase> { };

TEST_P(CommandLineErrors, ReportedAsResultLine)
{
    const ErrorCase& c = GetParam();
    TCommandLine cl;
    cl.SetByDDE(true);
    cl.SetLines(QString::fromUtf8(c.script).split(QLatin1Char('\n')));
    cl.DoIt();
    const QString error = QString::fromUtf8(c.error);
    EXPECT_TRUE(std::any_of(cl.ResultLines().begin(), cl.ResultLines().end(), [&](const QString& l) {
        return l.startsWith(error);
    })) << cl.ResultLines().join(QStringLiteral("\n")).toStdString();
    if (*c.notRun) {
        EXPECT_FALSE(cl.IsVar(QString::fromUtf8(c.notRun)));
    }
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::Message).empty());
    // The run is over: the interpreter does not hold on to the failed line.
    EXPECT_TRUE(cl.GetLine().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineErrors, ::testing::ValuesIn(kErrors),
    [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

// Errors after which the script goes on (codes 3 to 9) stay among the result
// lines even when later lines run.
TEST_F(CommandLine, ReportedErrorsSurviveLaterLines)
{
    const QStringList r
        = run(QStringLiteral("ACTIVEELEMENT\nX:INTEGER = {1}\nWORLD.ObjectModel. = \"a\"\nX"));
    ASSERT_EQ(r.size(), 3) << r.join('\n').toStdString();
    EXPECT_EQ(r[0], "1");
    EXPECT_EQ(r[1], "ERROR 3: Chyba .. nastavení aktivního elementu: ACTIVEELEMENT");
    EXPECT_EQ(r[2],
        "ERROR 9: Chyba .. Chybný objekt nebo properta na levé straně výrazu : WORLD.ObjectModel. = \"a\"");
}

TEST_F(CommandLine, ReportedErrorCodes)
{
    auto* leaf = new TOwnerElement();
    leaf->SetName(QStringLiteral("Leaf"));
    box->AddElement(leaf);
    struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"ACTIVEELEMENT = WORLD.ObjectModel.Box.ELEMENT.Name",
            "ERROR 4: Chyba .. jako aktivní element nelze přiřadit seznam"},
        {"ACTIVEELEMENT = WORLD.ObjectModel.Missing", "ERROR 5: Chyba .. Nemohu nalézt objekt Missing"},
        {"WORLD.ObjectModel.Box.Leaf.ELEMENT.Name = \"x\"",
            "ERROR 7: Chyba .. Základ seznamu na levé straně není entita"},
        {"S:STRING = WORLD.ObjectModel.", "ERROR 8: Proměnná na levé straně není element: "},
        {"WORLD.ObjectModel. = \"x\"",
            "ERROR 9: Chyba .. Chybný objekt nebo properta na levé straně výrazu : "},
        // A single line with a quote left open, as a whole script line.
        {"S:STRING = \"abc",
            "ERROR 2: Soubor , řádek.č.1:\r\n\"S:STRING = \"abc\"\r\r\nChyba: Neukončený řetězec, chybí "
            "uvozovka \""},
    };
    for (const auto& c : cases) {
        TCommandLine cl;
        cl.SetByDDE(true);
        cl.SetLine(QString::fromUtf8(c.line));
        cl.DoIt();
        ASSERT_FALSE(cl.ResultLines().isEmpty()) << c.line;
        EXPECT_TRUE(cl.ResultLines().last().startsWith(QString::fromUtf8(c.error)))
            << c.line << " -> " << cl.ResultLines().join('\n').toStdString();
    }
}

// Without ByDDE the error goes to a message box and nothing to the results.
TEST_F(CommandLine, ErrorsWithoutByDDEAreMessageBoxes)
{
    TCommandLine cl;
    cl.SetLines({QStringLiteral("END")});
    cl.DoIt();
    EXPECT_TRUE(cl.ResultLines().isEmpty());
    const auto boxes = ui.interactions(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        boxes[0].text, QStringLiteral("Chyba Syntaxe, chybí [IF,FOR,WHILE,Function] \r\n ř.č.1\r\nEND"));
}

// ---- assignments and objects ---------------------------------------------------

TEST_F(CommandLine, PropertyAssignments)
{
    run(QStringLiteral("WORLD.ObjectModel.Box.Text = \"a=b\"\nWORLD.ObjectModel.Box.Num = {6 * 7}"));
    EXPECT_EQ(box->Text, "a=b");
    EXPECT_EQ(box->Num, 42);
    // A list side sets the property on every child.
    run(QStringLiteral("WORLD.ObjectModel.Box.ELEMENT.Text = \"same\""));
    for (TScriptItem* k : kids) EXPECT_EQ(k->Text, "same");
    // An object on the right is stored into an object-valued property.
    run(QStringLiteral("WORLD.ObjectModel.Box.Ref = WORLD.ObjectModel.Box.A"));
    EXPECT_EQ(box->Ref(), kids[1]);
    // A list on the right is handed to an object-valued property.
    run(QStringLiteral("WORLD.ObjectModel.Box.A.Strings = WORLD.ObjectModel.Box.ELEMENT.Name"));
    ASSERT_NE(kids[1]->Strings(), nullptr);
    EXPECT_EQ(kids[1]->Strings()->Count(), 3);
}

TEST_F(CommandLine, ActiveElementAndPathsThroughObjectProperties)
{
    box->SetRef(kids[2]);
    // A step through an object-valued property comes before a child of that name.
    auto* decoy = new TScriptItem();
    decoy->SetName(QStringLiteral("Ref"));
    decoy->Text = QStringLiteral("child");
    box->AddElement(decoy);
    EXPECT_EQ(run(QStringLiteral("WORLD.ObjectModel.Box.Ref.Text")), QStringList {"t3"});
    EXPECT_EQ(run(QStringLiteral("ACTIVEELEMENT = WORLD.ObjectModel.Box\nText")), QStringList {"box text"});
    EXPECT_EQ(run(QStringLiteral("ACTIVEELEMENT = WORLD.ObjectModel.Box.Ref\nText")), QStringList {"t3"});
    EXPECT_EQ(run(QStringLiteral("E:TScriptItem = WORLD.ObjectModel.Box.A\nACTIVEELEMENT = E\nNum")),
        QStringList {"2"});
}

// A number is followed only to a live element: a stale number, or text that
// merely begins with digits, goes on to the child name.
TEST_F(CommandLine, ReferenceNumbersResolveOnlyToLiveElements)
{
    auto* gone = new TScriptItem();
    const QString stale = handle(gone);
    delete gone;
    box->HandleText = stale;
    EXPECT_EQ(run(QStringLiteral("WORLD.ObjectModel.Box.Handle.Name")).value(0).left(8), "ERROR 2:");
    box->HandleText = handle(kids[0]) + QStringLiteral("x");
    EXPECT_EQ(run(QStringLiteral("WORLD.ObjectModel.Box.Handle.Name")).value(0).left(8), "ERROR 2:");
    box->HandleText = handle(kids[1]);
    EXPECT_EQ(run(QStringLiteral("WORLD.ObjectModel.Box.Handle.Name")), QStringList {"A"});
    EXPECT_EQ(EvalCommandLineEntity(QStringLiteral("WORLD.ObjectModel.Box")), box);
    EXPECT_EQ(EvalCommandLineValue(QStringLiteral("WORLD.ObjectModel.Box")), qint64(ElementHandle(box)));
    EXPECT_EQ(EvalCommandLineEntity(QStringLiteral("WORLD.ObjectModel.Box.Text")), nullptr);
    EXPECT_EQ(EvalCommandLineEntity(stale), nullptr);
}

TEST_F(CommandLine, FreeingTheActiveElementLeavesNothingBehind)
{
    auto* tmp = new TScriptItem();
    world->ObjectModel()->AddElement(tmp);
    tmp->SetName(QStringLiteral("Tmp"));
    const QStringList r = run(QStringLiteral(
        "ACTIVEELEMENT = WORLD.ObjectModel.Tmp\nACTIVEELEMENT.FREE()\nText\nX:INTEGER = {1}\nX"));
    EXPECT_EQ(r, (QStringList {"1"})) << r.join('\n').toStdString();
    EXPECT_EQ(world->ObjectModel()->FindElementName(QStringLiteral("Tmp")), nullptr);
}

TEST_F(CommandLine, FreeAllAndDoIt)
{
    TEchoTool::runs = 0;
    run(QStringLiteral("T:TElement = CREATE(EchoTool, t)\nT.DOIT()\nT.DOIT()\nT.FREE()"));
    EXPECT_EQ(TEchoTool::runs, 2);
    run(QStringLiteral("WORLD.ObjectModel.Box.FREEALL()"));
    EXPECT_EQ(box->Count(), 0);
}

TEST_F(CommandLine, ResultLinesWithoutDuplicates)
{
    TCommandLine cl;
    cl.SetResultLinesNoDuplicates(true);
    cl.SetLine(QStringLiteral("WORLD.ObjectModel.Box.ELEMENT.Name"));
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), (QStringList {"A", "B"}));
    TCommandLine fresh;
    EXPECT_EQ(fresh.ResultLine(), QString());
}

TEST_F(CommandLine, VariableListsAndTypes)
{
    TElementClass cls = nullptr;
    EXPECT_EQ(TCommandLine::GetVarType(QStringLiteral("integer"), cls), _Integer);
    EXPECT_EQ(TCommandLine::GetVarType(QStringLiteral("Bool"), cls), _Other);
    EXPECT_EQ(TCommandLine::GetVarType(QStringLiteral("tscriptitem"), cls), _Pointer);
    EXPECT_EQ(cls, &TScriptItem::StaticClass());
    EXPECT_EQ(TCommandLine::GetVarType(QStringLiteral("TNoSuch"), cls), _Other);
    EXPECT_EQ(TCommandLine::GetVarType(QString(), cls), _Other);

    TCommandLine cl;
    cl.SetLines({QStringLiteral("b:INTEGER = {1}"), QStringLiteral("a:STRING = \"x\""),
        QStringLiteral("c:TScriptItem = WORLD.ObjectModel.Box")});
    cl.DoIt();
    TOwnerEntity* vars = cl.Vars();
    EXPECT_EQ(vars->GetName(), "VAR:");
    ASSERT_EQ(vars->Count(), 3);
    EXPECT_EQ(vars->Get(0)->GetName(), "A");  // kept sorted by name
    auto* ev = dynamic_cast<TElementVar*>(vars->FindElementName(QStringLiteral("C")));
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->GetAsElement(), box);
    EXPECT_EQ(ev->ElementClass(), &TScriptItem::StaticClass());
}

// ---- functions --------------------------------------------------------------

TEST_F(CommandLine, FunctionParametersAndIterationCopies)
{
    TCommandLine cl;
    cl.SetByDDE(true);
    cl.SetLines({QStringLiteral("FUNCTION F(A:INTEGER; B:STRING)"), QStringLiteral("END")});
    cl.DoIt();
    ASSERT_TRUE(cl.IsFunction(QStringLiteral("f")));
    TCommandLine* f = cl.ActualFunction();
    ASSERT_EQ(f->LocalVars()->Count(), 2);
    EXPECT_EQ(f->LocalVars()->Get(0)->GetName(), "A");
    EXPECT_EQ(f->LocalVars()->Get(1)->GetName(), "B");
    EXPECT_TRUE(f->LocVar());
    EXPECT_TRUE(f->Lines().isEmpty());

    // A recursive call leaves no copy behind and the function idle again.
    cl.SetLines({QStringLiteral("FUNCTION R(N:INTEGER)"), QStringLiteral("IF N > 0 THEN"),
        QStringLiteral("X:INTEGER = R({N - 1})"), QStringLiteral("END"), QStringLiteral("N"),
        QStringLiteral("END"), QStringLiteral("R({3})")});
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"3"});
    ASSERT_TRUE(cl.IsFunction(QStringLiteral("R")));
    EXPECT_EQ(cl.ActualFunction()->Iteration(), -1);
    EXPECT_EQ(cl.ActualFunction()->IterationCopies()->Count(), 0);
}

// ---- lines run again -----------------------------------------------------------

// A path side is split into its steps once and run again on every pass of a
// loop; what the steps name (children, variables, functions, tool
// arguments) is looked up on every run, so elements freed and made anew,
// variables pointing elsewhere and values that change are seen as they are
// now.
TEST_F(CommandLine, LinesRunAgainSeeTheModelAsItIsNow)
{
    const struct {
        const char* name;
        const char* script;
        const char* expected;
    } cases[] = {
        {"ChildFreedAndMadeAnew",
            "I:INTEGER = {0}\nSUM:INTEGER = {0}\nWHILE I < 3\nI = {I + 1}\n"
            "WORLD.ObjectModel.Box.CREATEELEMENT(ScriptItem, Tmp)\nWORLD.ObjectModel.Box.Tmp.Num = {I}\n"
            "N:INTEGER = WORLD.ObjectModel.Box.Tmp.Num\nSUM = {SUM + "
            "N}\nWORLD.ObjectModel.Box.Tmp.FREE()\nEND\n"
            "SUM",
            "6"},
        {"VariablePointsElsewhere",
            "S:STRING = \"\"\nFOR E IN WORLD.ObjectModel.Box\nT:STRING = E.Text\nS = {S + T}\nEND\nS",
            "t1t2t3"},
        {"FunctionArgumentChanges",
            "FUNCTION F(A:INTEGER)\n{A * 2}\nEND\nI:INTEGER = {0}\nS:INTEGER = {0}\nWHILE I < 3\nI = {I + "
            "1}\n"
            "X:INTEGER = F(I)\nS = {S + X}\nEND\nS",
            "12"},
        {"NamedToolArgumentChanges",
            "I:INTEGER = {0}\nR:STRING = \"\"\nWHILE I < 3\nI = {I + 1}\nT:STRING = EchoTool(\"a\", B:I)\n"
            "R = {R + T}\nEND\nR",
            "a|1a|2a|3"},
        // A command word wins over a script function of the same name, in
        // any letter case.
        {"CommandWordBeforeFunction",
            "FUNCTION FREE(A:INTEGER)\n{A}\nEND\nE:TElement = CREATE(ScriptItem, x)\nE.free()\nE", "0"},
        {"CommandWordsIgnoreCase", "WORLD.objectmodel.Box.FindElementByName(a).Text", "t2"},
    };
    for (const auto& c : cases) {
        const QStringList r = run(QString::fromUtf8(c.script));
        EXPECT_EQ(r, QStringList {QString::fromUtf8(c.expected)})
            << c.name << ": " << r.join('|').toStdString();
    }
    EXPECT_EQ(box->Count(), 3);
}

// Each line of a loop body is compiled once, however many passes the loop
// makes: variables declared in the body on its first pass, a script
// function called on every pass (its own lines too) and properties set on
// every pass leave what was compiled in place. What a name stands for is
// still seen anew: a variable declared on a later pass wins over the
// property of that name from then on.
TEST_F(CommandLine, LoopBodiesAreCompiledOnce)
{
    const QString body = QStringLiteral(
        "FUNCTION TWICE(X:INTEGER)\nH:INTEGER = {X DIV 2}\nIF H < 10 THEN\nH = {H + 0}\nEND\n{X * 2}\nEND\n"
        "SUM:INTEGER = {0}\nI:INTEGER = {0}\nWHILE I < %1\nI = {I + 1}\n"
        "FOR E IN WORLD.ObjectModel.Box\nN:INTEGER = {E.Num + I}\nD:INTEGER = TWICE(N)\n"
        "SUM = {SUM + D}\nP:STRING = I\nWORLD.ObjectModel.Box.Text = {'pass ' + P}\nEND\nEND\nSUM");
    auto compiledFor = [&](int passes, QStringList& result) {
        const quint64 before = TCommandLine::CompiledCount();
        result = run(body.arg(passes));
        return TCommandLine::CompiledCount() - before;
    };
    QStringList two, many;
    const quint64 compiledTwo = compiledFor(2, two);
    const quint64 compiledMany = compiledFor(40, many);
    // Sum over passes p of 2 * (1 + 2 + 3 + 3p).
    EXPECT_EQ(two, QStringList {"42"});
    EXPECT_EQ(many, QStringList {QString::number(2 * (6 * 40 + 3 * 40 * 41 / 2))});
    EXPECT_EQ(box->Text, QStringLiteral("pass 40"));
    EXPECT_GT(compiledTwo, 0u);
    EXPECT_EQ(compiledMany, compiledTwo);

    // Num is the property of the active element until NUM is declared.
    EXPECT_EQ(run(QStringLiteral("ACTIVEELEMENT = WORLD.ObjectModel.Box.A\nI:INTEGER = {0}\nS:STRING = ''\n"
                                 "WHILE I < 3\nI = {I + 1}\nIF I = 2 THEN\nNUM:INTEGER = {40}\nEND\n"
                                 "T:STRING = {NUM + I}\nS = {S + T + ','}\nEND\nS")),
        QStringList {"3,42,43,"});
}

// A loop far down a long script is compiled once too, not on every pass:
// the lines there are kept from their second run on.
TEST_F(CommandLine, LoopsFarDownALongScriptAreCompiledOnce)
{
    QStringList lines(100010, QStringLiteral("// a note"));
    lines << QStringLiteral("SUM:INTEGER = {0}") << QStringLiteral("I:INTEGER = {0}")
          << QStringLiteral("P:STRING = ''") << QStringLiteral("WHILE I < %1")
          << QStringLiteral("I = {I + 1}") << QStringLiteral("SUM = {SUM + I * 2}") << QStringLiteral("P = I")
          << QStringLiteral("B.Text = {'pass ' + P}") << QStringLiteral("END") << QStringLiteral("SUM");
    auto compiledFor = [&](int passes, QStringList& result) {
        QStringList script = lines;
        script[100013] = script[100013].arg(passes);
        TCommandLine cl;
        cl.SetByDDE(true);
        cl.SetActiveElement(box);
        cl.SetLines(script);
        const quint64 before = TCommandLine::CompiledCount();
        cl.DoIt();
        result = cl.ResultLines();
        return TCommandLine::CompiledCount() - before;
    };
    QStringList two, many;
    const quint64 compiledTwo = compiledFor(2, two);
    const quint64 compiledMany = compiledFor(30, many);
    EXPECT_EQ(two, QStringList {"6"});
    EXPECT_EQ(many, QStringList {QString::number(30 * 31)});
    EXPECT_EQ(kids[0]->Text, QStringLiteral("pass 30"));
    EXPECT_GT(compiledTwo, 0u);
    // The second pass compiles what it keeps; no pass after it compiles.
    EXPECT_LE(compiledMany, compiledTwo);
}

// Lines of the same side text share their steps; each still goes through
// the element its variable holds when the line runs, and a quoted constant
// reads as the path reads it: up to its closing quote, a single-quoted one
// without its blanks, a double-quoted one with them.
TEST_F(CommandLine, SidesOfTheSameTextAnswerAsTheyStandWhenRun)
{
    TCommandLine cl;
    cl.SetByDDE(true);
    cl.SetLines(
        {QStringLiteral("X:TScriptItem = WORLD.ObjectModel.Box.A"), QStringLiteral("X.Text = \"one\""),
            QStringLiteral("X = WORLD.ObjectModel.Box"), QStringLiteral("X.Text = ' two '"),
            QStringLiteral("X.Text"), QStringLiteral("X = WORLD.ObjectModel.Box.B"),
            QStringLiteral("X.Text = \" three \" and more"), QStringLiteral("X.Text")});
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {" three "});
    EXPECT_EQ(kids[1]->Text, QStringLiteral("one"));
    EXPECT_EQ(box->Text, QStringLiteral("two"));
    EXPECT_EQ(kids[0]->Text, QStringLiteral(" three "));
}

// One interpreter runs the same line of a list again after the element its
// path went through was freed and another took its name: the path must not
// lead to the freed one.
TEST_F(CommandLine, CachedPathSurvivesFreeingWhatItNamed)
{
    TCommandLine cl;
    cl.SetByDDE(true);
    cl.SetLines({QStringLiteral("WORLD.ObjectModel.Box.A.Text")});
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"t2"});
    delete kids[1];
    auto* again = new TScriptItem();
    again->SetName(QStringLiteral("A"));
    again->Text = QStringLiteral("new");
    box->AddElement(again);
    cl.SetResultLines({});
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"new"});
    delete again;
    cl.SetResultLines({});
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines().value(0).left(8), "ERROR 2:");
}

// ---- files ------------------------------------------------------------------

class CommandLineFiles : public CommandLine {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir dir;
};

TEST_F(CommandLineFiles, EncodingsFromByteOrderMark)
{
    const QString text = QStringLiteral("S:STRING = \"Žluťoučký kůň\"\r\nS\r\n");
    struct {
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {"utf8.oil", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16le.oil",
            QByteArray("\xFF\xFE")
                + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)},
        {"cp1250.oil", dx::encoding::toCodePage(text, "CP1250")},
    };
    QByteArray be("\xFE\xFF");
    for (QChar c : text) {
        be.append(char(c.unicode() >> 8));
        be.append(char(c.unicode() & 0xFF));
    }
    write(QStringLiteral("utf16be.oil"), be);
    for (auto& c : cases) write(QString::fromLatin1(c.file), c.bytes);
    for (const char* name : {"utf8.oil", "utf16le.oil", "utf16be.oil", "cp1250.oil"}) {
        TCommandLine cl;
        cl.SetByDDE(true);
        cl.SetActualDirectory(dir.path());
        cl.SetFileName(QString::fromLatin1(name));
        cl.DoIt();
        EXPECT_EQ(cl.ResultLines(), QStringList {QStringLiteral("Žluťoučký kůň")}) << name;
    }
}

TEST_F(CommandLineFiles, PathsAndMissingFiles)
{
    write(QStringLiteral("Sub.oil"), "X:INTEGER = {3}\nX\n");
    QDir().mkpath(dir.filePath(QStringLiteral("Data")));
    write(QStringLiteral("Data/Inner.oil"), "Y:INTEGER = {4}\nY\n");
    TCommandLine cl;
    cl.SetByDDE(true);
    // A directory without its separator gets one; names match in any case,
    // with either separator.
    cl.SetActualDirectory(dir.path());
    EXPECT_TRUE(cl.GetActualDirectory().endsWith('\\'));
    cl.SetFileName(QStringLiteral("SUB.OIL"));
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"3"});
    cl.SetFileName(QStringLiteral("data\\inner.oil"));
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"4"});

    // A missing file is error 1, named with one kind of separator however
    // the script and its folder named it.
    for (const QString& name : {QStringLiteral("x.oil"), QStringLiteral("VIRERA\\x.oil")}) {
        cl.SetResultLines({});
        cl.SetFileName(name);
        cl.DoIt();
        QString expected = dir.path() + u'/' + name;
        expected.replace(u'\\', u'/');
        EXPECT_EQ(cl.ResultLines(),
            QStringList {QStringLiteral("ERROR 1: Skriptový soubor ") + QDir::cleanPath(expected)
                + QStringLiteral(" nenalezen !")});
    }

    // An error in a script named with both separators names its file with
    // one.
    write(QStringLiteral("Data/Bad.oil"), "WORLD.Nowhere.Name\n");
    cl.SetResultLines({});
    cl.SetFileName(dir.path() + QStringLiteral("\\Data\\Bad.oil"));
    cl.DoIt();
    ASSERT_FALSE(cl.ResultLines().isEmpty());
    EXPECT_TRUE(cl.ResultLines().first().startsWith(QStringLiteral("ERROR 2: Soubor ")
        + QDir::cleanPath(dir.path() + QStringLiteral("/Data/Bad.oil")) + QStringLiteral(", řádek.č.1:")))
        << cl.ResultLines().first().toStdString();

    // An empty directory stays empty: the name is used as given (relative to
    // the working directory), not at the file-system root.
    cl.SetActualDirectory(QString());
    EXPECT_EQ(cl.GetActualDirectory(), QString());
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    cl.SetFileName(QStringLiteral("sub.oil"));
    cl.DoIt();
    QDir::setCurrent(cwd);
    EXPECT_EQ(cl.ResultLines(), QStringList {"3"});

    // An absolute name ignores the directory.
    cl.SetActualDirectory(QStringLiteral("/nonexistent"));
    cl.SetFileName(dir.filePath(QStringLiteral("Sub.oil")));
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"3"});
}

TEST_F(CommandLineFiles, IncludeSharesVariablesCallDoesNot)
{
    write(QStringLiteral("decl.oil"), "SHARED:INTEGER = {5}\nFUNCTION TWICE(A:INTEGER)\n{A * 2}\nEND\n");
    const QString path = dir.filePath(QStringLiteral("decl.oil"));
    TCommandLine a;
    a.SetByDDE(true);
    a.SetLines({QStringLiteral("CALL(") + path + QStringLiteral(")")});
    a.DoIt();
    EXPECT_FALSE(a.IsVar(QStringLiteral("SHARED")));
    EXPECT_FALSE(a.IsFunction(QStringLiteral("TWICE")));

    TCommandLine b;
    b.SetByDDE(true);
    b.SetLines(
        {QStringLiteral("INCLUDE(\"") + path + QStringLiteral("\")"), QStringLiteral("TWICE(SHARED)")});
    b.DoIt();
    EXPECT_TRUE(b.IsVar(QStringLiteral("SHARED")));
    EXPECT_EQ(b.ResultLines(), QStringList {"10"});

    // A quoted name is part of the file name for CALL: not found, and the
    // error of the called script reaches the caller's result lines.
    TCommandLine c;
    c.SetByDDE(true);
    c.SetLines({QStringLiteral("CALL(\"") + path + QStringLiteral("\")"), QStringLiteral("X:INTEGER = {1}")});
    c.DoIt();
    ASSERT_EQ(c.ResultLines().size(), 2);
    EXPECT_TRUE(c.ResultLines()[1].startsWith(QStringLiteral("ERROR 1: Skriptový soubor ")));
}

// One instance runs a file and then single lines, as a console driver does:
// variables and functions carry over, errors are reported per run.
TEST_F(CommandLineFiles, OneInstanceRunsAgainAndAgain)
{
    write(QStringLiteral("lib.oil"), "COUNT:INTEGER = {1}\nFUNCTION INC(A:INTEGER)\n{A + 1}\nEND\n");
    TCommandLine cl;
    cl.SetByDDE(true);
    cl.SetActualDirectory(dir.path());
    cl.SetFileName(QStringLiteral("lib.oil"));
    cl.DoIt();
    cl.SetResultLines({});
    cl.SetLine(QStringLiteral("COUNT = INC(COUNT)"));
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"2"});
    cl.SetResultLines({});
    cl.SetLine(QStringLiteral("WORLD.Nowhere.X"));
    cl.DoIt();
    ASSERT_EQ(cl.ResultLines().size(), 1);
    EXPECT_TRUE(cl.ResultLines()[0].startsWith(QStringLiteral("ERROR 2: ")));
    cl.SetResultLines({});
    cl.SetLine(QStringLiteral("INC(COUNT)"));
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"3"});
    // Lines as a list run through the flow check as well.
    cl.SetLines({QStringLiteral("IF COUNT = 2 THEN"), QStringLiteral("\"two\""), QStringLiteral("END")});
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"two"});
    // Running the file again defines its function a second time: an error.
    cl.SetResultLines({});
    cl.SetFileName(QStringLiteral("lib.oil"));
    cl.DoIt();
    ASSERT_EQ(cl.ResultLines().size(), 2);
    EXPECT_TRUE(cl.ResultLines()[1].startsWith(QStringLiteral("ERROR 0: Duplikované jméno funkce ")))
        << cl.ResultLines().join('\n').toStdString();
}

// ---- precedence of Line, Lines and FileName ------------------------------------

TEST_F(CommandLine, LineWinsOverLinesAndFileNameClearsBoth)
{
    TCommandLine cl;
    cl.SetLines({QStringLiteral("\"from lines\"")});
    cl.SetLine(QStringLiteral("\"from line\""));
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"from line"});
    cl.SetLine(QString());
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"from lines"});
    EXPECT_TRUE(cl.GetLine().isEmpty());
    cl.SetLine(QStringLiteral("x"));
    cl.SetFileName(QStringLiteral("y.oil"));
    EXPECT_TRUE(cl.GetLine().isEmpty());
    EXPECT_TRUE(cl.Lines().isEmpty());
    // Positional parameters of the tool.
    EXPECT_EQ(cl.NumberToPropertyName(0), "FileName");
    EXPECT_EQ(cl.NumberToPropertyName(1), "ActualDirectory");
    EXPECT_EQ(cl.NumberToPropertyName(2), QString());
}

TEST_F(CommandLine, BlankLinesLeaveTheBlockStackAlone)
{
    TCommandLine cl;
    cl.SetByDDE(true);
    cl.SetLines({QStringLiteral("IF 1 = 1 THEN"), QString(), QStringLiteral("   "), QStringLiteral("\t")});
    cl.DoIt();
    // The block is left open at the end of the script: an error.
    EXPECT_EQ(cl.ResultLines(),
        QStringList {QStringLiteral("ERROR 0: Neukončený blok IF, chybí END\r\n ř.č.1\r\nIF 1 = 1 THEN")});
    ASSERT_NE(cl.LastFlowInfo(), nullptr);
    EXPECT_EQ(cl.LastFlowInfo()->FlowType, fi_IF);
    EXPECT_EQ(cl.LastFlowInfo()->Status, fi_IF_RUN);
    // Blocks left open stay until the next run of lines empties the stack.
    cl.SetLines({QStringLiteral("X:INTEGER = {1}")});
    cl.DoIt();
    EXPECT_EQ(cl.LastFlowInfo(), nullptr);
}

// A script that ends inside blocks reports each open block (where it
// began), outermost first; what ran before stays, nothing after the opening
// of a function runs.
TEST_F(CommandLine, BlocksLeftOpenAreReported)
{
    const QString fn
        = QStringLiteral("ERROR 0: Neukončená funkce F, chybí END\r\n ř.č.2\r\nFUNCTION F(N:INTEGER)");
    const struct {
        const char* script;
        std::vector<const char*> expected;
    } cases[] = {
        // The function swallows the rest of the script.
        {"X:INTEGER = {1}\nFUNCTION F(N:INTEGER)\nX = {2}\nX", {"1", "@fn"}},
        {"IF 1 = 1 THEN\n\"in\"",
            {"in", "ERROR 0: Neukončený blok IF, chybí END\r\n ř.č.1\r\nIF 1 = 1 THEN"}},
        {"IF 1 = 2 THEN\n\"in\"", {"ERROR 0: Neukončený blok IF, chybí END\r\n ř.č.1\r\nIF 1 = 2 THEN"}},
        {"IF 1 = 2 THEN\nELSE\n\"else\"",
            {"else", "ERROR 0: Neukončený blok IF, chybí END\r\n ř.č.1\r\nIF 1 = 2 THEN"}},
        {"\"a\"\n  WHILE 1 = 2\n\"in\"",
            {"a", "ERROR 0: Neukončený cyklus WHILE, chybí END\r\n ř.č.2\r\n  WHILE 1 = 2"}},
        {"REPEAT\n\"in\"", {"in", "ERROR 0: Neukončený cyklus REPEAT, chybí UNTIL\r\n ř.č.1\r\nREPEAT"}},
        {"FOR E IN WORLD.ObjectModel.Box\nEND\nFOR E IN WORLD.ObjectModel.Box\n\"in\"",
            {"in", "ERROR 0: Neukončený cyklus FOR, chybí END\r\n ř.č.3\r\nFOR E IN WORLD.ObjectModel.Box"}},
        {"IF 1 = 1 THEN\nWHILE 1 = 2\nIF 1 = 1 THEN\nEND",
            {"ERROR 0: Neukončený blok IF, chybí END\r\n ř.č.1\r\nIF 1 = 1 THEN",
                "ERROR 0: Neukončený cyklus WHILE, chybí END\r\n ř.č.2\r\nWHILE 1 = 2"}},
        // A note after the opening line is not part of the reported line.
        {"IF 1 = 1 THEN // note\nEND\nREPEAT // r",
            {"ERROR 0: Neukončený cyklus REPEAT, chybí UNTIL\r\n ř.č.3\r\nREPEAT // r"}},
        // EXIT and errors end a script inside blocks on purpose.
        {"IF 1 = 1 THEN\n\"a\"\nEXIT", {"a"}},
        {"WHILE 1 = 1\nEXIT\n\"not run\"", {}},
    };
    for (const auto& c : cases) {
        QStringList expected = toList(c.expected);
        for (QString& e : expected)
            if (e == QLatin1String("@fn")) e = fn;
        EXPECT_EQ(run(QString::fromUtf8(c.script)), expected) << c.script;
    }

    // Many open blocks: the first few one by one, the rest counted.
    QStringList lines;
    for (int i = 0; i < 8; ++i) lines << QStringLiteral("IF 1 = 1 THEN");
    const QStringList r = run(lines.join('\n'));
    ASSERT_EQ(r.size(), 6) << r.join('\n').toStdString();
    EXPECT_EQ(r[4], QStringLiteral("ERROR 0: Neukončený blok IF, chybí END\r\n ř.č.5\r\nIF 1 = 1 THEN"));
    EXPECT_EQ(r[5], QStringLiteral("ERROR 0: Neukončených bloků je dalších 3 (celkem 8)"));
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::Message).empty());
}

// Quotes that are closed, or that a note, a comment or a skipped block holds,
// are no error.
TEST_F(CommandLine, ClosedOrPassedOverQuotesAreNoError)
{
    EXPECT_EQ(run(QStringLiteral("S:STRING = \"it's\"\nS")), QStringList {"it's"});
    EXPECT_EQ(run(QStringLiteral("S:STRING = 'a' // it's\nS")), QStringList {"a"});
    EXPECT_EQ(run(QStringLiteral("; it's\n// it's\n\"b\"")), QStringList {"b"});
    EXPECT_EQ(run(QStringLiteral("*\nit's\n*\n\"c\"")), QStringList {"c"});
    EXPECT_EQ(run(QStringLiteral("IF 1 = 2 THEN\nS:STRING = \"open\nEND\n\"d\"")), QStringList {"d"});
    // A function defined with such a line fails only when called.
    EXPECT_EQ(run(QStringLiteral("FUNCTION F(N:INTEGER)\n\"x\nEND\n\"e\"")), QStringList {"e"});
}

// The nesting limit ends the whole run once: one error, the calling levels
// run nothing more, and the interpreter (and any other) runs normally after.
TEST_F(CommandLine, NestingLimitEndsTheWholeRunOnce)
{
    TCommandLine cl;
    cl.SetByDDE(true);
    cl.SetLines({QStringLiteral("N:INTEGER = {0}"), QStringLiteral("FUNCTION G()"),
        QStringLiteral("N = {N + 1}"), QStringLiteral("G()"), QStringLiteral("G()"), QStringLiteral("END"),
        QStringLiteral("G()"), QStringLiteral("N = {N + 1000}")});
    QElapsedTimer t;
    t.start();
    cl.DoIt();
    EXPECT_LT(t.elapsed(), 60000);
    const QStringList r = cl.ResultLines();
    ASSERT_EQ(r.size(), 1) << r.join('\n').toStdString();
    EXPECT_TRUE(
        r[0].startsWith(QStringLiteral("ERROR 2: Soubor , řádek.č.2:\r\n\"G()\"\r\r\nChyba: Příliš hluboké")))
        << r[0].toStdString();
    // Each level ran its first line and its first call only: 399 levels
    // below the first call at the top.
    ASSERT_TRUE(cl.IsVar(QStringLiteral("N")));
    EXPECT_EQ(cl.ActualVar()->GetAsString(), "399");

    cl.SetResultLines({});
    cl.SetLines({QStringLiteral("N = {N + 1}")});
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"400"});
    EXPECT_EQ(run(QStringLiteral("\"again\"")), QStringList {"again"});
}

// The limits of a run: an endless loop, endless recursion through many
// functions, a time limit; the error ends the run as one error, and the
// next run without limits is not limited.
TEST_F(CommandLine, RunLimitsEndTheRun)
{
    struct {
        const char* script;
        qint64 lines;
        qint64 ms;
        const char* error;
    } cases[] = {
        {"WHILE 1 = 1\nEND", 1000, 0, "ERROR 2: Skript překročil povolený počet řádků (1000)\r\n ř.č."},
        {"FUNCTION F(N:INTEGER)\nIF N < 50 THEN\nF({N + 1})\nF({N + 1})\nEND\nEND\nF({0})", 5000, 0,
            "ERROR 2: Skript překročil povolený počet řádků (5000)"},
        {"WHILE 1 = 1\nEND", 0, 100, "ERROR 2: Skript překročil povolený čas (100 ms)"},
    };
    for (const auto& c : cases) {
        TCommandLine cl;
        cl.SetByDDE(true);
        cl.SetMaxLines(c.lines);
        cl.SetMaxMilliseconds(c.ms);
        cl.SetLines(QString::fromUtf8(c.script).split('\n'));
        cl.DoIt();
        ASSERT_EQ(cl.ResultLines().size(), 1) << c.script << cl.ResultLines().join('\n').toStdString();
        EXPECT_TRUE(cl.ResultLines()[0].startsWith(QString::fromUtf8(c.error)))
            << cl.ResultLines()[0].toStdString();
    }
    // Within the limit, and with the limit off again.
    TCommandLine cl;
    cl.SetByDDE(true);
    cl.SetMaxLines(100);
    cl.SetLines({QStringLiteral("I:INTEGER = {0}"), QStringLiteral("WHILE I < 10"),
        QStringLiteral("I = {I + 1}"), QStringLiteral("END"), QStringLiteral("I")});
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"10"});
    cl.SetMaxLines(0);
    cl.SetLines({QStringLiteral("I:INTEGER = {0}"), QStringLiteral("WHILE I < 1000"),
        QStringLiteral("I = {I + 1}"), QStringLiteral("END"), QStringLiteral("I")});
    cl.DoIt();
    EXPECT_EQ(cl.ResultLines(), QStringList {"1000"});
}

// A FOR loop whose target or variable does not fit reports it (code 0), passes
// its body over, and the script goes on after its END.
TEST_F(CommandLine, ForLoopProblemsAreReportedAndTheBodyPassedOver)
{
    struct {
        const char* head;
        const char* error;
    } cases[] = {
        {"FOR E IN WORLD.ObjectModel.Box.Text",
            "ERROR 0: Cyklus FOR,\"WORLD.ObjectModel.Box.Text\" není entita \r\n ř.č.2\r\nFOR E IN "},
        {"FOR E OUT WORLD.ObjectModel.Nothing",
            "ERROR 0: Cyklus FOR,\"WORLD.ObjectModel.Nothing\" not Assigned \r\n ř.č.2\r\nFOR E OUT "},
        {"FOR N IN WORLD.ObjectModel.Box", "ERROR 0: Cyklus FOR, redeklarace proměnné \"N\" jiného typu ["},
    };
    for (const auto& c : cases) {
        const QStringList r = run(QStringLiteral("N:INTEGER = {0}\n") + QString::fromUtf8(c.head)
            + QStringLiteral("\nN = {N + 1}\nEND\nN"));
        ASSERT_EQ(r.size(), 2) << c.head << ": " << r.join('\n').toStdString();
        EXPECT_EQ(r[0], "0") << c.head;
        EXPECT_TRUE(r[1].startsWith(QString::fromUtf8(c.error))) << r[1].toStdString();
    }
}

// ---- smart mode ---------------------------------------------------------------

TEST_F(CommandLine, SmartModeRunsOneLinePerMessage)
{
    auto* cl = new TCommandLine();
    cl->SetSmartMode(true);
    cl->SetByDDE(true);
    cl->SetLines({QStringLiteral("X:INTEGER = {1}"), QString(), QStringLiteral("// not a comment here"),
        QStringLiteral("X = {X + 1}")});
    cl->DoIt();
    EXPECT_TRUE(cl->Busy());
    EXPECT_FALSE(cl->IsVar(QStringLiteral("X")));  // nothing ran yet
    for (int i = 0; i < 50 && cl->Busy(); ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(cl->Busy());
    QCoreApplication::processEvents();
    ASSERT_TRUE(cl->IsVar(QStringLiteral("X")));
    EXPECT_EQ(cl->ActualVar()->GetAsString(), "2");
    EXPECT_EQ(std::count(mainTool->messages.begin(), mainTool->messages.end(), 3), 1);
    delete cl;
}

TEST_F(CommandLine, ClosePostsQuitToTheMainTool)
{
    run(QStringLiteral("CLOSE()"));
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(mainTool->messages.begin(), mainTool->messages.end(), 2), 1);
}

// ---- speed ----------------------------------------------------------------------

// A counting loop stays fast once its lines have been seen (compiled
// conditions and expressions are reused).
TEST_F(CommandLine, CountingLoopSpeed)
{
    TCommandLine cl;
    cl.SetByDDE(true);
    cl.SetLines({QStringLiteral("I:INTEGER = {0}"), QStringLiteral("WHILE I < 100000"),
        QStringLiteral("I = {I + 1}"), QStringLiteral("END"), QStringLiteral("I")});
    QElapsedTimer t;
    t.start();
    cl.DoIt();
    const qint64 ms = t.elapsed();
    EXPECT_EQ(cl.ResultLines(), QStringList {"100000"});
    std::printf("[ counting loop of 100000 iterations: %lld ms ]\n", static_cast<long long>(ms));
    EXPECT_LT(ms, 20000);
}

// The thread's CPU time in milliseconds: other work on a busy machine does
// not count.
qint64 ThreadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Milliseconds of CPU a fresh interpreter takes to run the lines and be freed.
qint64 runAndFree(const QStringList& lines, QStringList* result = nullptr)
{
    const qint64 start = ThreadCpuMs();
    {
        TCommandLine cl;
        cl.SetByDDE(true);
        cl.SetLines(lines);
        cl.DoIt();
        if (result) *result = cl.ResultLines();
    }
    return ThreadCpuMs() - start;
}

// The cost of nesting stays linear: four times the blocks take well under
// sixteen times as long (blocks are closed from the end of the stack, and
// are not given reference numbers).
TEST_F(CommandLine, NestingAndVariablesCostLinearTime)
{
    // skipped: inside a block passed over, so that no condition is
    // compiled and only the block stack is measured.
    auto nested = [](int n, bool closed, bool skipped = false) {
        QStringList l;
        if (skipped) l << QStringLiteral("IF 1 = 2 THEN");
        for (int i = 0; i < n; ++i) l << QStringLiteral("IF 1 = 1 THEN");
        if (closed)
            for (int i = 0; i < n; ++i) l << QStringLiteral("END");
        if (skipped) l << QStringLiteral("END");
        l << QStringLiteral("\"done\"");
        return l;
    };
    const int small = 5000, large = 20000;
    struct {
        const char* what;
        QStringList smallLines, largeLines;
    } cases[] = {
        {"closed nested IF", nested(small, true), nested(large, true)},
        {"unclosed nested IF", nested(small, false), nested(large, false)},
        {"closed nested IF passed over", nested(small, true, true), nested(large, true, true)},
    };
    for (const auto& c : cases) {
        QStringList r;
        const qint64 a = runAndFree(c.smallLines);
        const qint64 b = runAndFree(c.largeLines, &r);
        std::printf("[ %s: %d lines %lld ms, %d lines %lld ms ]\n", c.what, int(c.smallLines.size()),
            static_cast<long long>(a), int(c.largeLines.size()), static_cast<long long>(b));
        EXPECT_LT(b, 10 * a + 300) << c.what;
        ASSERT_FALSE(r.isEmpty()) << c.what;
    }
}

}  // namespace
