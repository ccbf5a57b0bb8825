// The dialog tool runs its window modally and keeps its modal result; the
// script run after DoIt has run when DoIt returns; without a window the user
// (a scripted answer here) confirms or cancels the dialog.
#include "gis/controls/controlelements.h"
#include "gis/controls/fakecontrols_test.h"
#include "gis/controls/kavradialog.h"
#include "gis/controls/registration.h"
#include "gis/tools/tooltest_test.h"

namespace {

// Adds the control classes to the tools fixture, whose world, main script list and scripted user
// the tests below rely on.
class DialogTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        // Runs for each test, which is harmless because registration does its work only once.
        RegisterControlClasses();
    }
};

TEST_F(DialogTest, DoItKeepsTheModalResultAndRunsTheAfterScriptBeforeReturning)
{
    // None installs no factory, so the dialog has no window. ClosedBy has the simulated user leave
    // the window with closeWith. NotShown has a window that DontShowForm keeps from opening: its
    // row closes with 2 yet expects 1, which shows that the callback never ran.
    enum class Window { None, ClosedBy, NotShown };
    const struct {
        const char* name;
        Window window;
        bool dontShow;
        int closeWith;       // the window's modal result when the user leaves it
        int headlessAnswer;  // -1: none queued (the default "no")
        int result;
        int shown;
    } cases[] = {
        {"OK button", Window::ClosedBy, false, 1, -1, 1, 1},
        {"cancel button", Window::ClosedBy, false, 2, -1, 2, 1},
        {"close box", Window::ClosedBy, false, 2, -1, 2, 1},
        {"a control's own result", Window::ClosedBy, false, 7, -1, 7, 1},
        {"not shown", Window::NotShown, true, 2, -1, 1, 0},
        {"no window, not shown", Window::None, true, 0, -1, 1, 0},
        {"no window, confirmed", Window::None, false, 0, 1, 1, 0},
        {"no window, cancelled", Window::None, false, 0, 0, 2, 0},
        {"no window, nobody answers", Window::None, false, 0, -1, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FakeScriptFormFactory> factory;
        // Installed before the dialog asks for its window, and uninstalled at the end of the
        // iteration, so the next row starts without it.
        if (c.window != Window::None) factory = std::make_unique<FakeScriptFormFactory>();
        // Scripts and answers gathered by the previous row would otherwise count against this one.
        main->scripts.clear();
        ui.clear();
        if (c.headlessAnswer >= 0) ui.queueYesNo(c.headlessAnswer == 1);

        auto* dialog = new TKavraDialog();
        dialog->SetName("Vlastnosti");
        world->WorkPlace()->AddElement(dialog);
        // A stale value that DoIt must replace; 99 is no row's expected result.
        dialog->Result = 99;
        dialog->DontShowForm = c.dontShow;
        dialog->AfterDoItScript = "po.oil";
        // Stays -1 if the window is never shown; the callback overwrites it with what Result holds
        // during the showing.
        int resultWhileShown = -1;
        if (factory) {
            // Also guards the next line, which uses the window through lastDialog.
            ASSERT_NE(dialog->DialogForm(), nullptr);
            factory->lastDialog->user = [&](FakeDialogForm& f) {
                resultWhileShown = dialog->Result;
                f.SetModalResult(c.closeWith);
            };
        }
        dialog->DoIt();
        EXPECT_EQ(dialog->Result, c.result);
        // Checked without draining the queue, so it passes only if DoIt itself ran the script.
        EXPECT_EQ(main->scripts, QStringList {"po.oil"});
        if (factory) {
            EXPECT_EQ(factory->lastDialog->shown, c.shown);
            if (c.shown) {
                // Shows that the 99 was cleared before the window opened, not just replaced
                // afterwards.
                EXPECT_EQ(resultWhileShown, 0);
            }
        }
        // Only a dialog nobody could see is asked about.
        const bool asked = c.window == Window::None && !c.dontShow;
        // The three windowless rows with dontShow false expect one question each; the windowless
        // row with dontShow true expects none.
        EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::AskYesNo).size(), asked ? 1u : 0u);
        // A queued answer left over would mean that DoIt did not ask its question.
        EXPECT_EQ(ui.pendingAnswers(), 0);
        world->WorkPlace()->FreeElement(dialog);
    }
}

TEST_F(DialogTest, TheWindowIsBoundToTheToolAndRunsOnlyTheShowScript)
{
    // Declared before the dialog, so it is destroyed after it and stays installed for the dialog's
    // whole life.
    FakeScriptFormFactory factory;
    TKavraDialog dialog;
    world->WorkPlace()->AddElement(&dialog);
    FakeDialogForm* form = dynamic_cast<FakeDialogForm*>(dialog.DialogForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Tool(), &dialog);
    EXPECT_FALSE(form->possibleToClose);
    // An empty std::function converts to false, so these two lines check that the close and resize
    // events were left unbound.
    EXPECT_FALSE(form->OnCloseQuery);
    EXPECT_FALSE(form->OnResize);
    dialog.OnShowScript = "ukaz.oil";
    dialog.OnCloseScript = "zavri.oil";
    form->user = [](FakeDialogForm& f) { f.SetModalResult(1); };
    dialog.DoIt();
    // The close script was set as well, but its absence here shows that closing the window does
    // not run it.
    EXPECT_EQ(main->scripts, QStringList {"ukaz.oil"});
    // The dialog lives on the stack, so it is taken out of the workplace before its destructor
    // runs; the tests that use new call FreeElement instead.
    world->WorkPlace()->RemoveElement(&dialog);
}

TEST_F(DialogTest, ButtonTextsAndTheButtonPanelGoToTheWindow)
{
    {
        // Without a window: empty, ignored; the flag is kept.
        TKavraDialog dialog;
        // There is no window to take the text, so the write is lost and the property reads empty
        // below.
        dialog.SetPropertyStringByName("OKText", "Uložit");
        dialog.SetPropertyStringByName("HideStandardButtons", "True");
        EXPECT_EQ(dialog.GetPropertyStringByName("OKText"), "");
        EXPECT_EQ(dialog.GetPropertyStringByName("StornoText"), "");
        EXPECT_EQ(dialog.GetPropertyStringByName("HideStandardButtons"), "True");
    }
    // Installed only after the windowless dialog has gone out of scope, so the dialog below gets a
    // window.
    FakeScriptFormFactory factory;
    TKavraDialog dialog;
    // The text comes from the fake window's default, which shows that the getter asks the window.
    EXPECT_EQ(dialog.GetPropertyStringByName("OKText"), "&OK");
    dialog.SetPropertyStringByName("OKText", "&Uložit");
    dialog.SetPropertyStringByName("StornoText", "&Zpět");
    EXPECT_EQ(factory.lastDialog->okText, "&Uložit");
    EXPECT_EQ(dialog.GetPropertyStringByName("StornoText"), "&Zpět");
    dialog.SetPropertyStringByName("HideStandardButtons", "True");
    // The property and the window's flag are opposites: hiding set to True leaves buttonsVisible
    // false, and False brings it back to true.
    EXPECT_FALSE(factory.lastDialog->buttonsVisible);
    dialog.SetPropertyStringByName("HideStandardButtons", "False");
    EXPECT_TRUE(factory.lastDialog->buttonsVisible);
}

TEST_F(DialogTest, AButtonWithAModalResultClosesTheDialogWithoutTheStandardButtons)
{
    FakeScriptFormFactory factory;
    auto* dialog = new TKavraDialog();
    world->WorkPlace()->AddElement(dialog);
    dialog->SetHideStandardButtons(true);
    auto* button = new TKavra_Button();
    ASSERT_EQ(dialog->AddTool(button), button);
    // Read straight after AddTool, while the button's control is still the last one made.
    FakeScriptControl* control = factory.lastControl;
    // The button's control now belongs to the dialog's window.
    EXPECT_EQ(control->Owner(), factory.lastDialog);
    EXPECT_EQ(control->Parent(), factory.lastDialog);
    button->SetPropertyStringByName("ModalResult", "1");
    button->OnClickScript = "stisk.oil";
    // The window closes with the result of the button the user presses; the
    // button's script is posted too.
    factory.lastDialog->user = [control](FakeDialogForm& f) {
        // The fake control has no link between a click and its window, so the callback plays both
        // parts: it fires the click handler, then copies the button's result, 1, to the window.
        control->OnClick();
        f.SetModalResult(control->ModalResult());
    };
    dialog->DoIt();
    EXPECT_EQ(dialog->GetPropertyStringByName("Result"), "1");
    // The click only posted the script, so the queue is drained before the list is checked.
    DrainEngineMessages();
    EXPECT_EQ(main->scripts, QStringList {"stisk.oil"});
    world->WorkPlace()->FreeElement(dialog);
}

TEST_F(DialogTest, SendStatusPostsTheStatusScriptWithoutRunningIt)
{
    TKavraDialog dialog;
    world->WorkPlace()->AddElement(&dialog);
    // With StatusScript still empty nothing may reach the script list, even after the queue is
    // drained.
    dialog.SendStatus();
    DrainEngineMessages();
    EXPECT_TRUE(main->scripts.isEmpty());
    dialog.StatusScript = "stav.oil";
    dialog.SendStatus();
    // Still empty between posting and draining, which shows that SendStatus leaves the queue to
    // run later.
    EXPECT_TRUE(main->scripts.isEmpty());
    DrainEngineMessages();
    EXPECT_EQ(main->scripts, QStringList {"stav.oil"});
    world->WorkPlace()->RemoveElement(&dialog);
}

}  // namespace
