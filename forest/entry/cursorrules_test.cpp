/*
 * Checks the cursor rules against small rule trees that the tests build with the fixture's Jump
 * and Action helpers. TestStav is the number that conditions read, so setting it switches rules on
 * and off between calls. Effects are observed through the action log and the list of messages
 * shown to the user. The stopwatch test stands apart and uses no fixture.
 */
#include "forest/entry/cursorrules_test.h"

#include "core/model/properties.h"
#include "core/model/registry.h"

TEST_F(RuleWorld, AlwaysAndConditionsOverTheAccessor)
{
    for (const char* text : {"VZDY", "vzdy", "  v z d y  ", "Vzdy"})
        EXPECT_TRUE(EvaluateCursorCondition(QString::fromLatin1(text))) << text;
    // One value decides both conditions below: 3 = 3 holds and 3 > 3 does not.
    TestStav() = 3;
    EXPECT_TRUE(EvaluateCursorCondition(QStringLiteral("TestStav = 3")));
    EXPECT_FALSE(EvaluateCursorCondition(QStringLiteral("TestStav > 3")));
    // Accepts any exception type, as the error may come from the compiler or from the evaluation.
    EXPECT_ANY_THROW(EvaluateCursorCondition(QStringLiteral("TestStav = (")));
}

TEST_F(RuleWorld, JumpTargetsByDirectionAndCondition)
{
    const QString key = QStringLiteral("StGrmDrevina#DR_ZKR");
    // No tree entry for the field: the default move.
    EXPECT_EQ(FindCursorJumpTarget(key, TSmerSkoku::Napred), QString::fromLatin1(kNoCursorRules));

    // TestStav is not 1 yet, so this rule is passed over at first and the third one answers.
    Jump(key, QStringLiteral("TestStav = 1 :: napred"), QStringLiteral("stGrm1VEK"));
    Jump(key, QStringLiteral("VZDY::ZPET"), QStringLiteral("StGrmDrevina#ZAST"));
    Jump(key, QStringLiteral("VZDY:: Na Pred"), QStringLiteral("stGrm1ETAZ"));
    // The first true rule of the direction wins; rules of the other
    // direction are passed over; the key's case does not matter.
    EXPECT_EQ(FindCursorJumpTarget(key, TSmerSkoku::Napred), QStringLiteral("stGrm1ETAZ"));
    // Now the first and third rules both hold, and the first wins by its place in the tree.
    TestStav() = 1;
    EXPECT_EQ(FindCursorJumpTarget(key.toLower(), TSmerSkoku::Napred), QStringLiteral("stGrm1VEK"));
    EXPECT_EQ(FindCursorJumpTarget(key, TSmerSkoku::Zpet), QStringLiteral("StGrmDrevina#ZAST"));

    // Without "::" a rule is a backward one; no true rule: empty.
    const QString other = QStringLiteral("stGrm1VEK");
    // Forward finds nothing because the rule counts as backward; backward finds nothing until
    // TestStav becomes 5.
    Jump(other, QStringLiteral("TestStav = 5"), QStringLiteral("x"));
    EXPECT_EQ(FindCursorJumpTarget(other, TSmerSkoku::Napred), QString());
    EXPECT_EQ(FindCursorJumpTarget(other, TSmerSkoku::Zpet), QString());
    TestStav() = 5;
    EXPECT_EQ(FindCursorJumpTarget(other, TSmerSkoku::Zpet), QStringLiteral("x"));
    // False conditions and rules of the other direction are ordinary outcomes and must give no
    // message.
    EXPECT_TRUE(Messages().isEmpty());
}

// A condition that cannot be compiled, and a true rule without a target,
// are told to the user and end the search with no target.
TEST_F(RuleWorld, FaultyJumpRulesAreReported)
{
    const QString key = QStringLiteral("pole");
    // The message quotes only the part before "::", so the direction is missing from the expected
    // text. The second rule is true, yet the answer stays empty, which shows that the search stops
    // at the faulty one.
    Jump(key, QStringLiteral("TestStav = (::NAPRED"), QStringLiteral("a"));
    Jump(key, QStringLiteral("VZDY::NAPRED"), QStringLiteral("b"));
    EXPECT_EQ(FindCursorJumpTarget(key, TSmerSkoku::Napred), QString());
    EXPECT_EQ(Messages(), QStringList({QString::fromUtf8("Nedokážu vyhodnotit podminku \"TestStav = (\".")}));

    const QString bare = QStringLiteral("holy");
    Jump(bare, QStringLiteral("VZDY::NAPRED"), QString());
    EXPECT_EQ(FindCursorJumpTarget(bare, TSmerSkoku::Napred), QString());
    // Counts the message from the first half of the test plus the one for the missing target.
    EXPECT_EQ(Messages().size(), 2);
}

TEST_F(RuleWorld, ActionsRunInTreeOrderByKind)
{
    const QString key = QStringLiteral("stGrm1VEK");
    // Starts as true to show that the call resets it even for a field without rules.
    bool refresh = true;
    EXPECT_FALSE(RunEnterActions(key));
    EXPECT_FALSE(RunImmediateEnterActions(key, refresh));
    EXPECT_FALSE(refresh);

    // Of the three enter actions only two are due: VZDY holds, TestStav = 0 holds and TestStav = 9
    // does not. The log also shows the "%" characters removed and the value 1 written.
    Action<TAkcePoEntru>(key, QStringLiteral("Uloz%%"), QStringLiteral("VZDY"));
    Action<TAkcePoEntru>(key, QStringLiteral("Prepocti"), QStringLiteral("TestStav = 0"));
    Action<TAkcePoEntru>(key, QStringLiteral("Prepocti"), QStringLiteral("TestStav = 9"));
    Action<TAkcePoExitu>(key, QStringLiteral("Prepocti"), QStringLiteral("vzdy"));
    Action<TAkcePoEntruIhned>(key, QStringLiteral("ObnovObrazovku%"), QStringLiteral("VZDY"));
    // Jump rules are no actions.
    Jump(key, QStringLiteral("VZDY::NAPRED"), QStringLiteral("Uloz"));

    EXPECT_TRUE(RunEnterActions(key.toUpper()));
    EXPECT_EQ(ActionLog(), QStringList({QStringLiteral("Uloz=1"), QStringLiteral("Prepocti=1")}));
    // Cleared between runs so that each kind's log proves that the other kinds on the same field
    // stayed out.
    ActionLog().clear();
    EXPECT_TRUE(RunExitActions(key));
    EXPECT_EQ(ActionLog(), QStringList({QStringLiteral("Prepocti=1")}));
    ActionLog().clear();
    EXPECT_TRUE(RunImmediateEnterActions(key, refresh));
    EXPECT_TRUE(refresh);
    EXPECT_EQ(ActionLog(), QStringList({QStringLiteral("ObnovObrazovku=1")}));

    // An action the accessor does not publish changes nothing.
    ActionLog().clear();
    RunCursorAction(QStringLiteral("NeniTakova%"));
    EXPECT_TRUE(ActionLog().isEmpty());
}

// Without a world or a rule tree nothing runs and the jump answer is the
// default move.
TEST_F(RuleWorld, NoRuleTree)
{
    // Removes the tree but keeps the world, so the lookup fails at the rule root; the later
    // SetWorld(nullptr) makes it fail one step earlier, at the object model.
    world->ObjectModel()->FreeElement(root);
    EXPECT_EQ(
        FindCursorJumpTarget(QStringLiteral("x"), TSmerSkoku::Zpet), QString::fromLatin1(kNoCursorRules));
    bool refresh = false;
    EXPECT_FALSE(RunImmediateEnterActions(QStringLiteral("x"), refresh));
    SetWorld(nullptr);
    EXPECT_FALSE(RunExitActions(QStringLiteral("x")));
    // Puts the world back, since SetWorld changes state that outlasts this test's body.
    SetWorld(world);
}

TEST_F(RuleWorld, RuleClassesAreRegisteredForScripts)
{
    for (const char* name : {"TOkynkoTlacitko", "TPodminkaSkoku", "TPohybKurzoru", "TAkcePoExitu",
             "TAkcePoEntru", "TAkcePoEntruIhned"})
        EXPECT_NE(FindKavraClass(QString::fromLatin1(name)), nullptr) << name;
    // Setting Podminka on an action class shows that the property is inherited from the jump rule.
    // The object belongs to no tree, so the test deletes it itself.
    auto* rule = static_cast<TPodminkaSkoku*>(FindKavraClass(QStringLiteral("TAkcePoEntru"))->create());
    ASSERT_TRUE(SetPublishedPropText(rule, QStringLiteral("Podminka"), QStringLiteral("VZDY")));
    EXPECT_EQ(rule->FPodminka, QStringLiteral("VZDY"));
    delete rule;
}

TEST(CursorStopwatch, Format)
{
    EXPECT_EQ(FormatStopwatch(0), QStringLiteral("0:00:00,000"));
    // 3600000 + 120000 + 3000 + 4 ms, so each part has its own digit and the zero padding shows.
    EXPECT_EQ(FormatStopwatch(3723004), QStringLiteral("1:02:03,004"));
    QString shown;
    SetStopwatchLabel([&](const QString& s) { shown = s; });
    StartStopwatch();
    ShowStopwatch();
    // Only the start is compared, as the seconds and milliseconds depend on the run.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("0:00:")));
    // The label captures a local variable by reference and must be removed before that variable
    // goes out of scope.
    SetStopwatchLabel(nullptr);
}
