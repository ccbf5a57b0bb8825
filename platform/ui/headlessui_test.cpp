/*
 * Checks how a scripted user-interaction service answers, records and echoes, and how the current
 * service is swapped and help topics are named. Most tests queue answers first, then ask questions
 * that consume them from the head, then compare the returned values with the recorded interactions
 * and the mismatch count. The order of queueing and asking must therefore agree. Tests of the
 * shared service go through ui() and setUi(), and put the earlier service back before they end.
 */
#include "platform/ui/headlessui.h"
#include "platform/ui/userinteraction.h"

#include <gtest/gtest.h>

using namespace dx::ui;

TEST(HeadlessUi, ScriptIsAnsweredInOrderThenFallsBackToSafeDefaults)
{
    // Four answers are queued for the four questions that follow. Moving the text input ahead of a
    // yes/no question would make it meet the wrong sort of answer, be dropped and count as a
    // mismatch.
    HeadlessUi h;
    h.queueYesNo(true);
    h.queueAnswer(Answer::YesToAll);
    h.queueInput(QStringLiteral("Lesní úsek"));
    h.queueYesNo(true);
    EXPECT_EQ(h.pendingAnswers(), 4);

    EXPECT_TRUE(h.askYesNo(QStringLiteral("Smazat?"), QStringLiteral("Dotaz")));
    EXPECT_EQ(h.askFourButton(QStringLiteral("Přepsat?")), Answer::YesToAll);
    // The queued text wins over the offered default "x", which is only stored in the record.
    EXPECT_EQ(h.inputText(QStringLiteral("Název"), QStringLiteral("Zadejte:"), QStringLiteral("x")),
        std::optional<QString>(QStringLiteral("Lesní úsek")));
    EXPECT_TRUE(h.askAnoNe(QStringLiteral("Uložit?")));
    EXPECT_EQ(h.pendingAnswers(), 0);

    // Script exhausted: the safe choices.
    EXPECT_FALSE(h.askYesNo(QStringLiteral("a")));
    EXPECT_FALSE(h.askAnoNe(QStringLiteral("b")));
    // Offering cancel does not make it the fallback: the initial default answer is NoToAll, with
    // or without a cancel button.
    EXPECT_EQ(h.askFourButton(QStringLiteral("c"), true), Answer::NoToAll);
    EXPECT_EQ(h.inputText(QStringLiteral("d"), QStringLiteral("e")), std::nullopt);
    // Running out of answers is no mismatch; only an answer of the wrong sort raises the count.
    EXPECT_EQ(h.scriptMismatches(), 0);

    // Defaults do not go into the script and are not used up: the single Cancel set here serves
    // both four-button questions below.
    h.setDefaultYesNo(true);
    h.setDefaultAnswer(Answer::Cancel);
    h.setDefaultInput(QStringLiteral("def"));
    EXPECT_TRUE(h.askYesNo(QStringLiteral("a")));
    EXPECT_EQ(h.askFourButton(QStringLiteral("c"), true), Answer::Cancel);
    // Cancel cannot be the answer when the box has no cancel button.
    EXPECT_EQ(h.askFourButton(QStringLiteral("c"), false), Answer::NoToAll);
    EXPECT_EQ(
        h.inputText(QStringLiteral("d"), QStringLiteral("e")), std::optional<QString>(QStringLiteral("def")));
}

TEST(HeadlessUi, ScriptConvertsBetweenYesNoAndFourButtonAndCountsMismatches)
{
    // Five answers meet five questions, and each question removes one entry even when it cannot
    // use it. Traced: YesToAll gives true, Cancel gives false, yes gives Answer::Yes, then the
    // text and the last yes are dropped in favour of the defaults.
    HeadlessUi h;
    h.queueAnswer(Answer::YesToAll);
    h.queueAnswer(Answer::Cancel);
    h.queueYesNo(true);
    h.queueInput(QStringLiteral("text"));  // wrong sort for a question
    h.queueYesNo(true);                    // wrong sort for an input
    EXPECT_TRUE(h.askYesNo(QStringLiteral("q1")));
    // Cancel counts as "no" for a question that has no cancel, and this conversion is not a
    // mismatch.
    EXPECT_FALSE(h.askAnoNe(QStringLiteral("q2")));
    EXPECT_EQ(h.askFourButton(QStringLiteral("q3")), Answer::Yes);
    // Drops the queued text and returns the default "no". If the text stayed at the head, the
    // inputText call below would receive it instead of nothing.
    EXPECT_FALSE(h.askYesNo(QStringLiteral("q4")));
    EXPECT_EQ(h.inputText(QStringLiteral("c"), QStringLiteral("p")), std::nullopt);
    // The two mismatches are q4, which met a text, and the input, which met a yes/no.
    EXPECT_EQ(h.scriptMismatches(), 2);
    EXPECT_EQ(h.pendingAnswers(), 0);
}

TEST(HeadlessUi, TwoButtonQuestionTakesYesNoAndFourButtonAnswersAndRecordsItsKind)
{
    // Three queued answers serve four questions, so q4 shows the fallback after both sorts of
    // answer have been converted.
    HeadlessUi h;
    h.queueYesNo(true);
    h.queueAnswer(Answer::YesToAll);  // a yes of the four-button sort
    h.queueAnswer(Answer::NoToAll);
    EXPECT_TRUE(h.askTwoButton(QStringLiteral("Zrušit okno?"), QStringLiteral("Dotaz")));
    EXPECT_TRUE(h.askTwoButton(QStringLiteral("q2")));
    EXPECT_FALSE(h.askTwoButton(QStringLiteral("q3")));
    // Script exhausted: no.
    EXPECT_FALSE(h.askTwoButton(QStringLiteral("q4")));
    EXPECT_EQ(h.scriptMismatches(), 0);

    // The filtered list keeps the order of asking, so index 0 is the question with a caption and
    // index 3 the one answered by default.
    const auto asked = h.interactions(Interaction::Kind::AskTwoButton);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Zrušit okno?"));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Dotaz"));
    EXPECT_EQ(asked[0].answer, Answer::Yes);
    EXPECT_EQ(asked[3].answer, Answer::No);
    // Not mixed up with the other yes/no questions.
    EXPECT_TRUE(h.interactions(Interaction::Kind::AskYesNo).empty());
    EXPECT_TRUE(h.interactions(Interaction::Kind::AskAnoNe).empty());
}

TEST(HeadlessUi, YesNoCancelQuestionTakesEverySortOfAnswerAndCancelsWhenNobodyAnswers)
{
    // The yesNo column chooses how the answer is queued: 1 and 0 go through queueYesNo, -1 sends
    // the queued column through queueAnswer. In the first two rows the queued column is therefore
    // not used.
    const struct {
        const char* name;
        int yesNo;  // -1: a four-button answer is queued instead
        Answer queued;
        Answer expected;
    } cases[] = {
        {"yes", 1, Answer::Yes, Answer::Yes},
        {"no", 0, Answer::No, Answer::No},
        {"four-button yes", -1, Answer::Yes, Answer::Yes},
        {"yes to all", -1, Answer::YesToAll, Answer::Yes},
        {"no to all", -1, Answer::NoToAll, Answer::No},
        {"cancel", -1, Answer::Cancel, Answer::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each row keeps the record at two questions, so the size and the
        // indexes below hold for every row.
        HeadlessUi h;
        if (c.yesNo >= 0)
            h.queueYesNo(c.yesNo == 1);
        else
            h.queueAnswer(c.queued);
        EXPECT_EQ(h.askYesNoCancel(QStringLiteral("Uložit?"), QStringLiteral("Projekt")), c.expected);
        // Script exhausted: cancel, even where yes/no default to yes.
        h.setDefaultYesNo(true);
        EXPECT_EQ(h.askYesNoCancel(QStringLiteral("Znovu?")), Answer::Cancel);
        const auto asked = h.interactions(Interaction::Kind::AskYesNoCancel);
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].text, QStringLiteral("Uložit?"));
        EXPECT_EQ(asked[0].caption, QStringLiteral("Projekt"));
        // The record holds the converted answer, not the queued one: a queued YesToAll is recorded
        // as Yes.
        EXPECT_EQ(asked[0].answer, c.expected);
        EXPECT_EQ(asked[1].answer, Answer::Cancel);
        // The question is recorded under its own kind only; an entry of either kind below would
        // mean it had been passed on to another question.
        EXPECT_TRUE(h.interactions(Interaction::Kind::AskYesNo).empty());
        EXPECT_TRUE(h.interactions(Interaction::Kind::AskFourButton).empty());
    }
    // A text input at the head of the script is no answer to it.
    HeadlessUi h;
    h.queueInput(QStringLiteral("x"));
    // The text is dropped and the answer is Cancel, the same as for an empty script; only the
    // mismatch count tells the two cases apart.
    EXPECT_EQ(h.askYesNoCancel(QStringLiteral("q")), Answer::Cancel);
    EXPECT_EQ(h.scriptMismatches(), 1);
}

// A service that implements only the required questions gets the
// three-button question from its four-button one.
TEST(UserInteraction, YesNoCancelDefaultsToTheFourButtonQuestionWithCancel)
{
    // Overrides the scripted version so that the base class version runs. Its askFourButton call
    // is virtual and lands in HeadlessUi again, which is why the script still answers and the
    // record shows a four-button question.
    class FourOnly : public HeadlessUi {
    public:
        Answer askYesNoCancel(const QString& text, const QString& caption) override
        {
            // The class qualifier is needed: an unqualified call would come back to this override
            // and recurse without end.
            return UserInteraction::askYesNoCancel(text, caption);
        }
    };
    const struct {
        Answer four;
        Answer expected;
    } cases[] = {{Answer::Yes, Answer::Yes}, {Answer::YesToAll, Answer::Yes}, {Answer::No, Answer::No},
        {Answer::NoToAll, Answer::No}, {Answer::Cancel, Answer::Cancel}};
    for (const auto& c : cases) {
        FourOnly h;
        h.queueAnswer(c.four);
        // The caption must be passed here because default arguments come from the static type, and
        // the override in FourOnly declares none.
        EXPECT_EQ(h.askYesNoCancel(QStringLiteral("q"), QString()), c.expected);
        const auto asked = h.interactions(Interaction::Kind::AskFourButton);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].flag);  // cancel offered
    }
}

TEST(HeadlessUi, RecordsEveryInteractionWithItsDetails)
{
    // Makes one call after another, then compares the whole record by position. Adding or moving a
    // call here shifts the kinds list and the fixed indexes below.
    HeadlessUi h;
    // Meant for askFourButton: message does not take an answer from the script. A No in entry 1
    // proves it arrived, since the fallback would have been NoToAll. The later inputText finds the
    // script empty.
    h.queueAnswer(Answer::No);
    h.message(QStringLiteral("Chyba čtení"), MessageKind::Error, QStringLiteral("Dendrix"));
    h.askFourButton(QStringLiteral("Přepsat?"), true, QStringLiteral("Soubor"));
    h.inputText(QStringLiteral("Cap"), QStringLiteral("Prompt"), QStringLiteral("Def"));
    h.beep();
    h.setWaitCursor(true);
    h.setWaitCursor(true);
    EXPECT_EQ(h.waitCursorDepth(), 2);
    // The depth goes 1, 2, 1, so one wait cursor is still on when it is checked again after the
    // progress has ended.
    h.setWaitCursor(false);
    h.pleaseWait(QStringLiteral("Čekejte"));
    EXPECT_EQ(h.pleaseWaitText(), QStringLiteral("Čekejte"));
    // An empty text hides the window but is still recorded, which accounts for the second
    // PleaseWait in the expected list.
    h.pleaseWait(QString());
    h.progressStart(QStringLiteral("Import"), 0, 10);
    EXPECT_TRUE(h.progressActive());
    h.progressPosition(5);
    h.progressText(QStringLiteral("půl"));
    h.progressEnd();
    EXPECT_FALSE(h.progressActive());
    EXPECT_EQ(h.waitCursorDepth(), 1);
    EXPECT_TRUE(h.pleaseWaitText().isEmpty());

    const std::vector<Interaction> all = h.interactions();
    using K = Interaction::Kind;
    // Switching the cursor off is recorded as well, hence three WaitCursor entries. Reading the
    // depth, the please-wait text or the progress state adds none.
    const std::vector<K> kinds = {K::Message, K::AskFourButton, K::InputText, K::Beep, K::WaitCursor,
        K::WaitCursor, K::WaitCursor, K::PleaseWait, K::PleaseWait, K::ProgressStart, K::ProgressPosition,
        K::ProgressText, K::ProgressEnd};
    // A fatal check, because the loop and the fixed indexes below would read past the end of a
    // shorter record.
    ASSERT_EQ(all.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(all[i].kind, kinds[i]) << i;

    EXPECT_EQ(all[0].text, QStringLiteral("Chyba čtení"));
    EXPECT_EQ(all[0].caption, QStringLiteral("Dendrix"));
    EXPECT_EQ(all[0].messageKind, MessageKind::Error);
    EXPECT_EQ(all[1].answer, Answer::No);
    EXPECT_TRUE(all[1].flag);
    EXPECT_EQ(all[2].caption, QStringLiteral("Cap"));
    EXPECT_EQ(all[2].text, QStringLiteral("Prompt"));
    EXPECT_EQ(all[2].defaultValue, QStringLiteral("Def"));
    // Entry 6 is the third cursor call, the one that switched it off.
    EXPECT_FALSE(all[6].flag);
    // The progress range 0 to 10 is kept as first and second; a position, as in entry 10, uses
    // first alone.
    EXPECT_EQ(all[9].first, 0);
    EXPECT_EQ(all[9].second, 10);
    EXPECT_EQ(all[10].first, 5);

    EXPECT_EQ(h.interactions(K::WaitCursor).size(), 3u);
    h.clear();
    EXPECT_TRUE(h.interactions().empty());
}

TEST(HeadlessUi, UnbalancedWaitCursorOffDoesNotGoNegative)
{
    // An "off" at depth 0 is ignored. If it counted down to -1, the following "on" would only
    // reach 0 and the last check would fail.
    HeadlessUi h;
    h.setWaitCursor(false);
    EXPECT_EQ(h.waitCursorDepth(), 0);
    h.setWaitCursor(true);
    EXPECT_EQ(h.waitCursorDepth(), 1);
}

TEST(UiService, DefaultIsHeadlessAndScopedUiRestoresThePrevious)
{
    // With no service installed ui() gives the built-in one, so this check relies on earlier tests
    // having put back what they replaced.
    UserInteraction* original = &ui();
    ASSERT_NE(dynamic_cast<HeadlessUi*>(original), nullptr);
    // The default answers safely.
    EXPECT_FALSE(ui().askYesNo(QStringLiteral("?")));

    // Both services are declared outside the scopes because the current service is held as a plain
    // pointer; they must outlive the time they are installed.
    HeadlessUi outer;
    HeadlessUi inner;
    {
        ScopedUi a(outer);
        EXPECT_EQ(&ui(), &outer);
        {
            ScopedUi b(inner);
            EXPECT_EQ(&ui(), &inner);
            // Goes to the innermost service only, so the counts below are 1 for inner and 0 for
            // outer.
            ui().message(QStringLiteral("hi"));
        }
        EXPECT_EQ(&ui(), &outer);
    }
    EXPECT_EQ(&ui(), original);
    EXPECT_EQ(inner.interactions().size(), 1u);
    EXPECT_TRUE(outer.interactions().empty());

    // setUi(nullptr) returns to the default.
    UserInteraction* prev = setUi(&outer);
    // With nothing else installed, the returned previous service is the built-in one and not null,
    // so it can be compared with the address taken at the start.
    EXPECT_EQ(prev, original);
    // The call returns the service it removes, here outer, while the next ui() falls back to the
    // built-in one.
    EXPECT_EQ(setUi(nullptr), &outer);
    EXPECT_EQ(&ui(), original);
}

TEST(HeadlessUi, EchoWritesMessagesToStderr)
{
    // Echo is off at first, so the first message is inside the captured range but must not appear
    // in it. Setting echo affects only what comes later.
    HeadlessUi h;
    testing::internal::CaptureStderr();
    h.message(QStringLiteral("silent"));
    h.setEcho(true);
    h.message(QStringLiteral("loud"), MessageKind::Warning, QStringLiteral("Cap"));
    h.askYesNo(QStringLiteral("sure"));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("silent"), std::string::npos);
    EXPECT_NE(out.find("[warning] Cap: loud"), std::string::npos);
    // A question is echoed together with its answer; "no" is the default here because nothing was
    // queued.
    EXPECT_NE(out.find("sure -> no"), std::string::npos);
}

TEST(HeadlessUi, EchoHidesASecretAnswer)
{
    // The secret flag masks an answer that was given, but a cancelled secret input is still shown
    // as cancelled. The rows compare a plain answer, a masked one and a cancelled one for the same
    // caption and prompt.
    const struct {
        bool secret;
        std::optional<QString> answer;
        const char* echoed;
    } cases[] = {
        {false, QStringLiteral("LHP"), "[input] Vyběr: ALIAS : -> LHP"},
        {true, QStringLiteral("tajne-heslo"), "[input] Vyběr: ALIAS : -> (skryto)"},
        {true, std::nullopt, "[input] Vyběr: ALIAS : -> (cancelled)"},
    };
    for (const auto& c : cases) {
        HeadlessUi h;
        h.setEcho(true);
        h.queueInput(c.answer);
        // Only one stderr capture may be active at a time, so each row ends its own before the
        // checks. A fatal check placed between start and end could return with the capture still
        // running.
        testing::internal::CaptureStderr();
        const auto got = h.inputText(QStringLiteral("Vyběr"), QStringLiteral("ALIAS :"), QString(), c.secret);
        const std::string out = testing::internal::GetCapturedStderr();
        // The answer itself still reaches the caller and the record.
        EXPECT_EQ(got, c.answer);
        ASSERT_EQ(h.interactions(Interaction::Kind::InputText).size(), 1u);
        // For an input the flag of the record is the secret mark, so a reader of the record can
        // tell which answers were secret.
        EXPECT_EQ(h.interactions(Interaction::Kind::InputText)[0].flag, c.secret);
        EXPECT_NE(out.find(c.echoed), std::string::npos) << out;
        if (c.secret) {
            EXPECT_EQ(out.find("tajne-heslo"), std::string::npos) << out;
        }
    }
}

TEST(AnoNeDialog, AnswersFromTheUserInteractionService)
{
    // ShowAnoNeDialog takes no service argument and asks whichever one is current, so the scripted
    // one has to be installed first.
    dx::ui::HeadlessUi headless;
    dx::ui::UserInteraction* previous = dx::ui::setUi(&headless);
    headless.queueYesNo(true);
    headless.queueYesNo(false);
    EXPECT_TRUE(ShowAnoNeDialog(QStringLiteral("Uložit?")));
    EXPECT_FALSE(ShowAnoNeDialog(QStringLiteral("Smazat?")));
    const auto asked = headless.interactions(dx::ui::Interaction::Kind::AskAnoNe);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Uložit?"));
    // Must happen before headless goes out of scope, otherwise the shared pointer would refer to a
    // destroyed object.
    dx::ui::setUi(previous);
}

TEST(HeadlessUi, FileChoiceTakesInputAnswersAndRecordsFolderAndMask)
{
    HeadlessUi h;
    h.queueInput(QStringLiteral("/data/dotazy/Dotaz1.kvr"));
    // An empty optional is a queued answer in its own right, meaning "cancelled". It takes a place
    // in the script and is no mismatch.
    h.queueInput(std::nullopt);
    EXPECT_EQ(
        h.chooseFile(QStringLiteral("Vyber dotaz "), QStringLiteral("/data/dotazy"), QStringLiteral("*.kvr")),
        std::optional<QString>(QStringLiteral("/data/dotazy/Dotaz1.kvr")));
    EXPECT_EQ(
        h.chooseFile(QStringLiteral("Vyber dotaz "), QStringLiteral("/data/dotazy"), QStringLiteral("*.kvr")),
        std::nullopt);
    const auto asked = h.interactions(Interaction::Kind::ChooseFile);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Vyber dotaz "));
    // The start folder is stored as the default value and the mask as the text, as ChooseFile has
    // no fields of its own for them.
    EXPECT_EQ(asked[0].defaultValue, QStringLiteral("/data/dotazy"));
    EXPECT_EQ(asked[0].text, QStringLiteral("*.kvr"));
    EXPECT_EQ(h.scriptMismatches(), 0);
}

// Several files: a queued list answers with every file in its order, a
// queued single input as one file, a cancel or an empty list as no choice;
// a base service without its own asks for one file.
TEST(HeadlessUi, ChoiceOfSeveralFiles)
{
    // Five answers are queued for five calls with the same arguments, so only the script makes the
    // results differ: three files, one file, cancelled, an empty list, and a yes/no of the wrong
    // sort.
    HeadlessUi h;
    const QString caption = QStringLiteral("Vyber soubory");
    h.queueFiles(
        QStringList {QStringLiteral("/d/a.txt"), QStringLiteral("/d/b.txt"), QStringLiteral("/d/c.txt")});
    h.queueInput(QStringLiteral("/d/one.txt"));
    h.queueFiles(std::nullopt);
    // An empty list comes back as no value, so callers need not tell "nothing selected" from
    // "cancelled".
    h.queueFiles(QStringList {});
    h.queueYesNo(true);
    EXPECT_EQ(h.chooseFiles(caption, QStringLiteral("/d"), QStringLiteral("*.txt")),
        std::optional<QStringList>(QStringList {
            QStringLiteral("/d/a.txt"), QStringLiteral("/d/b.txt"), QStringLiteral("/d/c.txt")}));
    EXPECT_EQ(h.chooseFiles(caption, QStringLiteral("/d"), QStringLiteral("*.txt")),
        std::optional<QStringList>(QStringList {QStringLiteral("/d/one.txt")}));
    EXPECT_EQ(h.chooseFiles(caption, QStringLiteral("/d"), QStringLiteral("*.txt")), std::nullopt);
    EXPECT_EQ(h.chooseFiles(caption, QStringLiteral("/d"), QStringLiteral("*.txt")), std::nullopt);
    EXPECT_EQ(h.scriptMismatches(), 0);
    // A yes/no answer is of the wrong sort: dropped, and nothing chosen.
    EXPECT_EQ(h.chooseFiles(caption, QStringLiteral("/d"), QStringLiteral("*.txt")), std::nullopt);
    EXPECT_EQ(h.scriptMismatches(), 1);
    const auto asked = h.interactions(Interaction::Kind::ChooseFiles);
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].caption, caption);
    EXPECT_EQ(asked[0].defaultValue, QStringLiteral("/d"));
    EXPECT_EQ(asked[0].text, QStringLiteral("*.txt"));
    ASSERT_TRUE(asked[0].files);
    EXPECT_EQ(asked[0].files->size(), 3);

    // A service that knows only the choice of one file.
    struct OneFileUi : HeadlessUi {
        std::optional<QStringList> chooseFiles(const QString& c, const QString& s, const QString& m) override
        {
            // The qualified call runs the base version, which asks chooseFile once and wraps its
            // result in a list.
            return UserInteraction::chooseFiles(c, s, m);
        }
    } one;
    // Dropped as a whole by chooseFile, without taking its first file. The default input is not
    // set, so the first call returns nothing and the next one reaches the single path queued
    // below.
    one.queueFiles(QStringList {QStringLiteral("/d/a.txt"), QStringLiteral("/d/b.txt")});
    one.queueInput(QStringLiteral("/d/x.txt"));
    // The list is of the wrong sort for the one-file question.
    EXPECT_EQ(one.chooseFiles(caption, QString(), QString()), std::nullopt);
    EXPECT_EQ(one.chooseFiles(caption, QString(), QString()),
        std::optional<QStringList>(QStringList {QStringLiteral("/d/x.txt")}));
}

// The script stops a task after a number of progress steps; without a
// script, or with no progress shown, nothing is stopped.
TEST(HeadlessUi, CancelAfterPositions)
{
    // Without a limit the cancel count is -1, so no number of positions stops the task.
    HeadlessUi h;
    h.progressStart(QStringLiteral("Běh"), 0, 5);
    h.progressPosition(1);
    EXPECT_FALSE(h.progressCancelled());  // no script: never
    h.progressEnd();

    h.setCancelAfterPositions(2);
    // The limit is already set, but with no progress display active the answer stays false.
    EXPECT_FALSE(h.progressCancelled());  // no progress shown
    h.progressStart(QStringLiteral("Běh"), 0, 5);
    // Only recorded; the answers below follow the number of positions reported. With a limit of 2,
    // counts 0 and 1 give false and count 2 gives true.
    h.progressAllowCancel();
    EXPECT_FALSE(h.progressCancelled());
    h.progressPosition(1);
    EXPECT_FALSE(h.progressCancelled());
    h.progressPosition(2);
    EXPECT_TRUE(h.progressCancelled());
    // Asking does not use up the cancellation, so a task may test it repeatedly until it ends its
    // progress.
    EXPECT_TRUE(h.progressCancelled());
    h.progressEnd();
    // A new display counts its positions from its start.
    h.progressStart(QStringLiteral("Znovu"), 0, 5);
    // Had the count of 2 carried over, this position would make it 3 and the new task would be
    // cancelled at once.
    h.progressPosition(1);
    EXPECT_FALSE(h.progressCancelled());
    h.progressEnd();
    EXPECT_EQ(h.interactions(Interaction::Kind::ProgressAllowCancel).size(), 1u);
}

// A help topic is recorded for the tests to read; it is no message.
TEST(HeadlessUi, RecordsTheHelpTopicAskedFor)
{
    // The local name hides the function ui(), so the calls below go to this object and not to the
    // shared service.
    HeadlessUi ui;
    ui.showHelp(QStringLiteral("Tf_SetScale_Combo"));
    ui.showHelp(QStringLiteral("TFormColor_DG"));
    EXPECT_EQ(ui.texts(Interaction::Kind::ShowHelp),
        QStringList({QStringLiteral("Tf_SetScale_Combo"), QStringLiteral("TFormColor_DG")}));
    EXPECT_TRUE(ui.interactions(Interaction::Kind::Message).empty());
}

// The topic names the control that has the focus, or the nearest named
// owner of a part Qt builds inside a control; never the form itself or
// anything above it.
TEST(FormHelpTopic, NamesTheActiveControl)
{
    // Builds the chain window, form, panel, spin, inner, nameless, and beside the panel a branch
    // without names. Each object is owned by its parent, so destroying the window at the end of
    // the test frees the whole tree.
    QObject window;
    window.setObjectName(QStringLiteral("MainWindow"));
    auto* form = new QObject(&window);
    form->setObjectName(QStringLiteral("FormColor"));
    auto* panel = new QObject(form);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* spin = new QObject(panel);
    spin->setObjectName(QStringLiteral("ed_R"));
    auto* inner = new QObject(spin);
    // Names starting with "qt_" are passed over as internal parts, so the search goes on to the
    // parent "ed_R".
    inner->setObjectName(QStringLiteral("qt_spinbox_lineedit"));
    auto* nameless = new QObject(inner);
    auto* unnamedPanel = new QObject(form);
    auto* unnamedChild = new QObject(unnamedPanel);

    struct Case {
        const QObject* active;
        const char* topic;
    };
    // Traced for nameless: its own name is empty, inner is skipped for its prefix, and "ed_R" is
    // taken before Panel1 is reached. For unnamedChild the walk meets no name before the form, so
    // the class name stands alone.
    const Case cases[] = {
        {spin, "TFormColor_ed_R"},
        {inner, "TFormColor_ed_R"},
        {nameless, "TFormColor_ed_R"},
        {panel, "TFormColor_Panel1"},
        {unnamedChild, "TFormColor"},
        {form, "TFormColor"},
        {nullptr, "TFormColor"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dx::ui::FormHelpTopic(QStringLiteral("TFormColor"), form, c.active), QLatin1String(c.topic))
            << c.topic;
}
