// A form tool passes its properties to its window and posts the scripts of
// the window's events to the main tool; control and frame tools belong to
// the window they are added to, and a control group shows its tools
// instead of its own window. The windows are fakes that keep what is set.
#include "gis/tools/fakewindows_test.h"
#include "gis/tools/formtool.h"
#include "gis/tools/tooltest_test.h"

#include <memory>

namespace {

// A control tool over a fake control with a platform property "Hint".
class FakeControlTool : public TControlTool {
public:
    // The tool gets the control as the return value, while made only notes it so a test can look
    // at it. The pointer is not cleared when the control is freed, so it may be used only while
    // the control is known to live.
    TWindowPart* CreateControl() override
    {
        auto* c = new FakeControl();
        c->platform.insert("Hint", "Posun mapy");
        made = c;
        return c;
    }
    FakeControl* made = nullptr;
};

// Notes the dropped file names.
class DropNotingForm : public TFormTool {
public:
    // Takes message by reference to a pointer, as the base's signature asks, and leaves that
    // pointer alone. A message without text adds nothing, but one with an empty text adds an empty
    // entry, which the test of the dropped files counts on.
    void on_tm_DropFile(TKavraMessage*& message, bool& handled) override
    {
        if (auto* t = dynamic_cast<TKavraTextMessage*>(message)) files << t->Text;
        handled = true;
    }
    QStringList files;
};

using FormToolTest = ToolsTest;

TEST_F(FormToolTest, WithoutAWindowThePropertiesReadNothingAndTheColoursRaise)
{
    TFormTool tool;
    EXPECT_EQ(tool.Form(), nullptr);
    for (const char* name :
        {"Caption", "Left", "Width", "Visible", "AcceptDropFiles", "StayOnTop", "Autosize"}) {
        SCOPED_TRACE(name);
        // Written before it is read: without a window there is nowhere to keep the "1", so the
        // read must give the empty value of the property's type, whether that is an empty text,
        // "0" or "False".
        tool.SetPropertyStringByName(name, "1");
        const QString read = tool.GetPropertyStringByName(name);
        EXPECT_TRUE(read.isEmpty() || read == "0" || read == "False") << read.toStdString();
    }
    // The colours need the window: a caller is told, a script reads the
    // failure's text.
    EXPECT_THROW(tool.Color(), Exception);
    EXPECT_THROW(tool.SetAlphaBlendValue(10), Exception);
    EXPECT_THROW(tool.TransparentColorValue(), Exception);
    for (const char* name :
        {"Color", "AlphaBlend", "AlphaBlendValue", "TransparentColor", "TransparentColorValue"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(tool.GetPropertyStringByName(name).startsWith("Err"));
        // There is no expectation here because the check is that nothing is thrown: an exception
        // leaving the write would fail the test, whereas the direct setter above has to raise.
        tool.SetPropertyStringByName(name, "1");
    }
}

TEST_F(FormToolTest, PropertiesGoToTheWindowMadeOnce)
{
    FakeFactory factory;
    TFormTool tool;
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"Caption", "Lesní mapa"},
        {"Left", "12"},
        {"Top", "-3"},
        {"Width", "640"},
        {"Height", "480"},
        {"Autosize", "True"},
        {"Visible", "True"},
        {"AcceptDropFiles", "True"},
        {"StayOnTop", "True"},
        {"Color", "16711680"},
        {"AlphaBlend", "True"},
        {"AlphaBlendValue", "128"},
        {"TransparentColor", "True"},
        {"TransparentColorValue", "255"},
    };
    // The values are spelled the way the property reads back, since the same text is compared on
    // both sides. The case "Top" covers a negative number and "Caption" text outside ASCII.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tool.SetPropertyStringByName(c.name, QString::fromUtf8(c.value));
        EXPECT_EQ(tool.GetPropertyStringByName(c.name), QString::fromUtf8(c.value));
    }
    // Fourteen properties were written and read by now, yet the factory was asked for one window.
    // It is an ASSERT because the next line indexes the list.
    ASSERT_EQ(factory.kinds.size(), 1u);
    EXPECT_EQ(factory.kinds[0], TFormKind::Plain);
    FakeForm* form = factory.lastForm;
    EXPECT_EQ(form->caption, "Lesní mapa");
    EXPECT_EQ(form->width, 640);
    EXPECT_TRUE(form->popupExplicit);
    EXPECT_TRUE(form->keyPreview);
    EXPECT_EQ(form->Tool(), nullptr);  // a plain window is not bound to its tool
    tool.SetPropertyStringByName("ModalResult", "2");
    EXPECT_EQ(form->modalResult, 2);
    // Messages 54 and 55 show and hide it.
    tool.PostMsg(tm_Hide, &tool, nullptr, false);
    // PostMsg only queues the message, so the window changes when the queue is drained. Checking
    // before that would still see the old state.
    DrainEngineMessages();
    EXPECT_FALSE(form->visible);
    tool.PostMsg(tm_Show, &tool, nullptr, false);
    DrainEngineMessages();
    EXPECT_TRUE(form->visible);
}

TEST_F(FormToolTest, EventScriptsArePostedToTheMainToolWithTheToolAsSender)
{
    FakeFactory factory;
    TFormTool tool;
    // The first call of Form makes the window through the factory, so lastForm may be read only
    // after it.
    ASSERT_NE(tool.Form(), nullptr);
    FakeForm* form = factory.lastForm;

    tool.SetPropertyStringByName("OnCreateScript", "vytvor.oil");
    EXPECT_EQ(main->scripts, QStringList {"vytvor.oil"});  // ran before the write returned
    tool.SetPropertyStringByName("OnCreateScript", "vytvor.oil");
    // The drain matters although nothing should arrive: a script posted by mistake would otherwise
    // still wait in the queue and the check below would pass.
    DrainEngineMessages();
    EXPECT_EQ(main->scripts, QStringList {"vytvor.oil"});  // the same name again: nothing
    ASSERT_EQ(main->senders.size(), 1u);
    EXPECT_EQ(main->senders[0], &tool);

    tool.SetPropertyStringByName("OnShowScript", "ukaz.oil");
    tool.SetPropertyStringByName("OnResizeScript", "velikost.oil");
    tool.SetPropertyStringByName("OnConstrainedResizeScript", "meze.oil");
    tool.SetPropertyStringByName("OnCloseScript", "zavri.oil");
    // Cleared after the four names are set, so what the list holds from here on comes from the
    // window's events alone.
    main->scripts.clear();
    form->OnShow();
    form->OnResize();
    int a = 0, b = 0, c = 0, d = 0;
    form->OnConstrainedResize(a, b, c, d);
    // Nothing is drained before this check: these three scripts reach the main tool during the
    // event itself, in the order of the events. The close script below takes the queue instead.
    EXPECT_EQ(main->scripts, (QStringList {"ukaz.oil", "velikost.oil", "meze.oil"}));
    // Starts as false so that the true expected below can only come from the handler. The same
    // holds for resize further down.
    bool canClose = false;
    form->OnCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(main->scripts.size(), 3);  // posted, not run yet
    DrainEngineMessages();
    EXPECT_EQ(main->scripts.last(), "zavri.oil");
    int w = 10, h = 10;
    bool resize = false;
    form->OnCanResize(w, h, resize);
    EXPECT_TRUE(resize);

    // An event without a script posts nothing.
    TFormTool quiet;
    ASSERT_NE(quiet.Form(), nullptr);
    main->scripts.clear();
    // The factory's last window is now the one of quiet, while form still points to the window of
    // the first tool, which has scripts.
    factory.lastForm->OnShow();
    factory.lastForm->OnCloseQuery(canClose);
    DrainEngineMessages();
    EXPECT_TRUE(main->scripts.isEmpty());
}

TEST_F(FormToolTest, ThreeDroppedFilesArriveAsFourMessages)
{
    DropNotingForm tool;
    // Three names give four messages, the last with an empty text after the names, so the expected
    // list ends with an empty entry.
    PostDroppedFiles(&tool, {"a.kvr", "b.kvr", "c.kvr"});
    DrainEngineMessages();
    EXPECT_EQ(tool.files, (QStringList {"a.kvr", "b.kvr", "c.kvr", ""}));
}

TEST_F(FormToolTest, AddedControlsAndFramesBelongToTheWindowAndPlainToolsDoNot)
{
    FakeFactory factory;
    TFormTool tool;
    ASSERT_NE(tool.Form(), nullptr);
    FakeForm* form = factory.lastForm;

    auto* plain = new TTool();
    EXPECT_EQ(tool.AddTool(plain), plain);
    EXPECT_TRUE(form->owned.empty());
    EXPECT_EQ(tool.Tool(0), plain);

    auto* control = new FakeControlTool();
    tool.AddTool(control);
    // Reading made without a check relies on AddTool having created the control already. Until
    // then it is null.
    EXPECT_EQ(control->made->Owner(), form);
    EXPECT_EQ(control->made->Parent(), form);

    auto* frame = new TKavraFrame();
    tool.AddTool(frame);
    ASSERT_NE(factory.lastFrame, nullptr);
    EXPECT_EQ(factory.lastFrame->Owner(), form);
    EXPECT_EQ(factory.lastFrame->Parent(), form);
    frame->SetPropertyStringByName("Width", "77");
    EXPECT_EQ(factory.lastFrame->width, 77);
    // The two are the control and the frame; the plain tool added nothing. The nested control
    // below goes to the list of its own owner, so it would not change this count.
    EXPECT_EQ(form->owned.size(), 2u);

    // Controls nest in controls.
    auto* inner = new FakeControlTool();
    control->AddTool(inner);
    EXPECT_EQ(inner->made->Owner(), control->made);
    EXPECT_EQ(inner->made->Parent(), control->made);
}

TEST_F(FormToolTest, AnAtSignReachesTheControlsOwnProperties)
{
    FakeControlTool tool;
    // This read also creates the control, as nothing has asked for it before, and made can be used
    // from here on.
    EXPECT_EQ(tool.GetPropertyStringByName("@Hint"), "Posun mapy");
    EXPECT_FALSE(tool.HasPropertyByName("Hint"));
    EXPECT_EQ(tool.GetPropertyStringByName("Hint"), "");
    tool.SetPropertyStringByName("@Hint", "Lupa");
    EXPECT_EQ(tool.made->platform.value("Hint"), "Lupa");
    // An unknown name after the at sign reads as empty text, not as an error.
    EXPECT_EQ(tool.GetPropertyStringByName("@Nic"), "");

    // The anchors are one member each of the control's set.
    tool.SetPropertyStringByName("AnchorRight", "True");
    tool.SetPropertyStringByName("AnchorTop", "False");
    // Left is in the set without having been written, so adding right and taking out top leaves
    // left and right.
    EXPECT_EQ(tool.made->anchors, akLeft | akRight);
    EXPECT_EQ(tool.GetPropertyStringByName("AnchorLeft"), "True");
    EXPECT_EQ(tool.GetPropertyStringByName("AnchorBottom"), "False");
    tool.SetPropertyStringByName("Align", "alClient");
    EXPECT_EQ(tool.made->align, TAlign::alClient);
    // Only a windowed part can be the parent.
    FakeControl label;
    // A FakeControl counts as windowed unless told otherwise, which the nesting of controls in the
    // test above depends on.
    label.windowed = false;
    tool.SetParent(&label);
    EXPECT_EQ(tool.made->Parent(), nullptr);
}

TEST_F(FormToolTest, AControlOwnedByItsWindowOutlivesItsToolUnlessDestroyControl)
{
    FakeControl window;
    auto kept = std::make_unique<FakeControlTool>();
    kept->SetOwner(&window);
    // The token lives as long as the control, so the weak pointer tells whether the control was
    // freed without touching its memory.
    std::weak_ptr<int> keptAlive = kept->made->Token();
    kept.reset();
    EXPECT_FALSE(keptAlive.expired());

    auto destroyed = std::make_unique<FakeControlTool>();
    destroyed->SetPropertyStringByName("DestroyControl", "True");
    destroyed->SetOwner(&window);
    std::weak_ptr<int> destroyedAlive = destroyed->made->Token();
    destroyed.reset();
    EXPECT_TRUE(destroyedAlive.expired());
    // Only the kept control is left: the destroyed one also had to leave its owner's list, or the
    // window would hold a pointer to freed memory.
    EXPECT_EQ(window.owned.size(), 1u);

    // A control its window freed first is none to the tool.
    auto orphan = std::make_unique<FakeControlTool>();
    auto host = std::make_unique<FakeControl>();
    orphan->SetOwner(host.get());
    // Frees the control along with its owner. From here made dangles, so the checks go through the
    // tool, which must neither return the old pointer nor make a new control.
    host.reset();
    EXPECT_EQ(orphan->Control(), nullptr);
    EXPECT_EQ(orphan->GetPropertyStringByName("Width"), "0");
}

// Notes the messages it handles and marks them handled when told to.
class NotingMember : public TTool {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        // Set on each call, even for a null message, so the member's own flag alone decides
        // whether the group goes on to the next one.
        handled = handles;
        if (message) seen.push_back(message->Message);
    }
    bool handles = false;
    std::vector<int> seen;
};

TEST_F(FormToolTest, AControlGroupShowsItsToolsAndPassesMessagesOn)
{
    FakeFactory factory;
    TControlGroup group;
    auto* first = new NotingMember();
    auto* second = new NotingMember();
    auto* third = new NotingMember();
    group.AddTool(first);
    group.AddTool(second);
    group.AddTool(third);
    group.SetPropertyStringByName("Visible", "True");
    group.SetPropertyStringByName("Visible", "False");
    DrainEngineMessages();
    // With handles false in all three, each message travels the whole list, and each member sees
    // 54 for the show and then 55 for the hide.
    for (NotingMember* m : {first, second, third}) EXPECT_EQ(m->seen, (std::vector<int> {54, 55}));
    ASSERT_NE(factory.lastForm, nullptr);
    EXPECT_FALSE(factory.lastForm->visible);
    // The group's window is bound to its tool, unlike the plain window of a form tool.
    EXPECT_EQ(factory.lastForm->Tool(), &group);

    // Offered in order, the sender left out, until one handles it.
    for (NotingMember* m : {first, second, third}) m->seen.clear();
    second->handles = true;
    auto message = std::make_unique<TKavraMessage>();
    message->CreateAll(tm_KeyDown, first, &group, nullptr, false);
    // HandleMessage takes a reference to a raw pointer and so needs a named variable. The
    // unique_ptr still owns the message and frees it at the end of the test.
    TKavraMessage* m = message.get();
    bool handled = false;
    group.HandleMessage(m, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(first->seen.empty());
    EXPECT_EQ(second->seen, std::vector<int> {tm_KeyDown});
    EXPECT_TRUE(third->seen.empty());
}

}  // namespace
