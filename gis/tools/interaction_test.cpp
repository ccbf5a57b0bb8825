// Window input reaches an interface tool as engine messages: each number
// goes to its handler, cursors are announced to the owners, a renderer is
// stopped, restarted or asked to draw again, and a flash partner forgets a
// tool that is freed.
#include "gis/render/devices/device.h"
#include "gis/tools/tooltest_test.h"

#include <memory>

namespace {

// Notes the handler each message reached and the events' fields.
class NotingTool : public TInterfaceTool {
public:
    // Each cast fills only the fields of its own event class, so a plain TKavraMessage leaves
    // mouse, key and device as they were, and a key event does not disturb the fields of an
    // earlier mouse event.
    void Note(const char* name, TKavraMessage* m, bool& handled)
    {
        handlers << QString::fromLatin1(name);
        last = m;
        if (auto* e = dynamic_cast<TKavraMouseEvent*>(m))
            mouse = {e->FButton, e->FShift, e->FX, e->FY, e->FActiveDevice, e->Sender()};
        if (auto* e = dynamic_cast<TKavraKeyEvent*>(m)) key = {e->FKey, e->FShift};
        if (auto* e = dynamic_cast<TKavraExternalDeviceEvent*>(m)) device = {e->FButton, e->FX, e->FY};
        handled = true;
    }
// The stringized name is what the tests compare, so a recorded entry is spelled exactly like the
// overridden handler. On_tm_Resize takes only the flag and no message, so it cannot use the macro;
// it also leaves the flag as the dispatch set it, which is why number 50 is expected to run a
// handler and still count as not handled.
#define NOTE(H)                                                                                              \
    void H(TKavraMessage*& m, bool& h) override { Note(#H, m, h); }
    NOTE(On_tm_Cursor)
    NOTE(On_tm_Keydown)
    NOTE(On_tm_MouseDown)
    NOTE(On_tm_MouseUp)
    NOTE(On_tm_MouseWheelDown)
    NOTE(On_tm_MouseWheelUp)
    NOTE(On_tm_MouseMove)
    NOTE(On_tm_StartDrag)
    NOTE(On_tm_DragOver)
    NOTE(On_tm_DragDrop)
    NOTE(On_tm_DragEnd)
    NOTE(On_tm_ExternalDeviceMove)
    NOTE(On_tm_ExternalDeviceDown)
    NOTE(On_tm_Review)
    NOTE(On_tm_ReviewByElement)
    NOTE(On_tm_BreakInterpret)
    NOTE(On_tm_BreakAndReview)
#undef NOTE
    void On_tm_Resize(bool&) override { handlers << QStringLiteral("On_tm_Resize"); }
    // The names are registered in the order of the wanted list, and that order gives each cursor
    // its index in the tool. The list has to be filled before the registration runs.
    void RegisterCursors() override
    {
        for (const QString& name : wanted) NewCursorname(name);
    }
    bool IKnowIDontHaveAnyCursors() override { return quietWithoutCursors; }

    // Note assigns this struct by position from a brace list, so the order of the fields must stay
    // the same as there; the same holds for Key and Device.
    struct Mouse {
        TMouseButton button;
        TShiftState shift;
        qint32 x, y;
        bool active;
        TElement* sender;
    } mouse {};
    struct Key {
        quint16 key;
        TShiftState shift;
    } key {};
    struct Device {
        qint32 button;
        double x, y;
    } device {};
    QStringList handlers;
    QStringList wanted;
    bool quietWithoutCursors = false;
    TKavraMessage* last = nullptr;
};

// Counts its walks.
class CountingInterpret : public TInterpret {
public:
    // The count goes up before the inherited walk, so a walk that finds nothing to draw is counted
    // too.
    void DoIt() override
    {
        ++walks;
        TInterpret::DoIt();
    }
    int walks = 0;
};

using InterfaceToolTest = ToolsTest;

// Each row gets a fresh tool, so the joined handler list holds only what this one number caused. A
// number that reached two handlers would give two names with a comma and fail, and one that
// reached none gives the empty text.
TEST_F(InterfaceToolTest, EachMessageNumberReachesItsHandler)
{
    const struct {
        int number;
        const char* handler;  // empty: nobody handles it
        bool handled;
    } cases[] = {
        {9, "On_tm_BreakInterpret", true},
        {34, "On_tm_Review", true},
        {35, "On_tm_ReviewByElement", true},
        {36, "On_tm_BreakAndReview", true},
        {50, "On_tm_Resize", false},
        {66, "On_tm_Keydown", true},
        {67, "On_tm_MouseDown", true},
        {68, "On_tm_MouseUp", true},
        {69, "On_tm_MouseMove", true},
        {70, "On_tm_MouseWheelUp", true},
        {71, "On_tm_MouseWheelDown", true},
        {72, "On_tm_StartDrag", true},
        {73, "On_tm_DragOver", true},
        {74, "On_tm_DragDrop", true},
        {75, "On_tm_DragEnd", true},
        {78, "On_tm_Cursor", true},
        {80, "On_tm_ExternalDeviceDown", true},
        {82, "On_tm_ExternalDeviceMove", true},
        {47, "", false},
        {76, "", false},
        {81, "", false},
        {112, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        NotingTool tool;
        // The base message class is used even for the mouse and key numbers, so the handler has to
        // be chosen by the number alone and not by the class of the message.
        auto message = std::make_unique<TKavraMessage>();
        message->CreateAll(c.number, nullptr, &tool, nullptr, false);
        // The handlers take the message pointer by reference, so it needs a variable of its own;
        // the unique_ptr stays the owner.
        TKavraMessage* m = message.get();
        // Starting from false would let the rows that expect false pass even if HandleMessage
        // never wrote the flag.
        bool handled = true;  // cleared by the dispatch
        tool.HandleMessage(m, handled);
        EXPECT_EQ(tool.handlers.join(','), QString::fromLatin1(c.handler));
        EXPECT_EQ(handled, c.handled);
    }
}

// Checks both ways of posting a mouse event: PostMouseEvent is given Qt buttons and modifiers and
// has to translate them, while PostMouse is given the engine's own values.
TEST_F(InterfaceToolTest, PostedEventsCarryTheirFieldsToTheTool)
{
    NotingTool tool;
    // The coordinates are chosen to show narrowing: 70000 does not fit in 16 bits and would come
    // back as 4464, and -5 would lose its sign in an unsigned field.
    tool.PostMouseEvent(
        tm_MouseDown, &tool, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, -5, 70000, true);
    DrainEngineMessages();
    ASSERT_EQ(tool.handlers, QStringList {"On_tm_MouseDown"});
    EXPECT_EQ(tool.mouse.button, mbRight);
    EXPECT_EQ(tool.mouse.shift, ssShift | ssCtrl);
    EXPECT_EQ(tool.mouse.x, -5);
    EXPECT_EQ(tool.mouse.y, 70000);
    EXPECT_TRUE(tool.mouse.active);
    EXPECT_EQ(tool.mouse.sender, &tool);

    // Three events of different classes wait together before one drain, so the list below also
    // checks that they arrive in the order of posting. It still begins with the entry from the
    // first part, because handlers is not cleared.
    tool.PostMouse(tm_MouseWheelUp, &tool, mbMiddle, ssAlt, 3, 4, false);
    tool.PostKeyEvent(tm_KeyDown, &tool, 116, Qt::AltModifier);
    // Both coordinates end in binary fractions (.5 and .25) that a double holds exactly, so they
    // can be compared for equality.
    tool.PostExternalDeviceEvent(tm_ExternalDeviceDown, &tool, 3, -601234.5, -1100000.25);
    DrainEngineMessages();
    EXPECT_EQ(tool.handlers,
        (QStringList {"On_tm_MouseDown", "On_tm_MouseWheelUp", "On_tm_Keydown", "On_tm_ExternalDeviceDown"}));
    EXPECT_EQ(tool.mouse.button, mbMiddle);
    EXPECT_FALSE(tool.mouse.active);
    EXPECT_EQ(tool.key.key, 116);
    EXPECT_EQ(tool.key.shift, ssAlt);
    EXPECT_EQ(tool.device.button, 3);
    EXPECT_EQ(tool.device.x, -601234.5);
    EXPECT_EQ(tool.device.y, -1100000.25);
}

// A cursor's number is its place in the system register counted from 1, and 0 stands for an
// unknown name or an index outside the tool's list. Here posun is 1 and lupa is 2, so the wanted
// names LUPA, neznamy, posun give 2, 0, 1; the upper-case LUPA shows that the lookup ignores case.
TEST_F(InterfaceToolTest, CursorNamesTakeTheirNumbersFromTheSystemRegister)
{
    TStringListElement* cursors = world->SystemRegister()->Cursors();
    cursors->AddNameString("posun", "Kurzory/posun.cur");
    cursors->AddNameString("lupa", "Kurzory/lupa.cur");
    RecordingOwner owner;
    auto* tool = new NotingTool();
    tool->wanted = {"LUPA", "neznamy", "posun"};
    owner.AddTool(tool);
    EXPECT_EQ(tool->GetCursors(0), 2);
    EXPECT_EQ(tool->GetCursors(1), 0);  // a name the register does not know
    EXPECT_EQ(tool->GetCursors(2), 1);
    EXPECT_EQ(tool->GetCursors(3), 0);
    EXPECT_EQ(tool->Curs()->GetName(), "CURSORS");
    EXPECT_EQ(tool->GetCursor(), 2);  // no index: the first

    // Each row moves the index and names the cursor number the owner should then receive. In {2,
    // 0, 0, 2} index 0 is LUPA, whose number is 2; in {0, 3, -1, 0} the list has only the indices
    // 0 to 2, so the index falls back to -1 and number 0 is announced.
    const struct {
        int from, to;
        int index;      // afterwards
        qint32 posted;  // -1: nothing posted
    } cases[] = {
        {-1, -1, -1, -1},                                           // the same index: nothing
        {-1, 2, 2, 1}, {2, 2, 2, -1}, {2, 0, 0, 2}, {0, 3, -1, 0},  // past the end
        {1, -7, -1, 0},                                             // negative
        {-1, 1, 1, 0},  // the unknown name's cursor is the default one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 -> %2").arg(c.from).arg(c.to).toStdString());
        // Reaching the start index may post a message of its own, so it is drained and forgotten
        // before the step under test. This also makes each row independent of the one before.
        tool->SetCursorIndex(c.from);
        DrainEngineMessages();
        owner.messages.clear();
        tool->SetCursorIndex(c.to);
        DrainEngineMessages();
        EXPECT_EQ(tool->CursorIndex(), c.index);
        if (c.posted < 0) {
            EXPECT_TRUE(owner.messages.empty());
        } else {
            ASSERT_EQ(owner.messages.size(), 1u);
            EXPECT_EQ(owner.messages[0].number, tm_Cursor);
            EXPECT_EQ(owner.messages[0].cursor, c.posted);
            EXPECT_EQ(owner.messages[0].sender, tool);
        }
    }
    // Setting the cursor number announces it and keeps the index.
    owner.messages.clear();
    tool->SetCursor(7);
    DrainEngineMessages();
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].cursor, 7);
    // The last row left the index at 1, and a cursor number set directly does not change it.
    EXPECT_EQ(tool->CursorIndex(), 1);
    // Registering again empties the list first.
    tool->SetPropertyStringByName("ReRegisterCursors", "True");
    // Three entries and not six, as they would be if the names were appended; the unknown name
    // still takes a place.
    EXPECT_EQ(tool->Curs()->Count(), 3);
}

// Three tools separate the cases: Posun has a cursor, Lupa has none and is reported, and Tichy has
// none but says so through IKnowIDontHaveAnyCursors and is not reported. Lacking cursors does not
// keep Lupa from becoming active.
TEST_F(InterfaceToolTest, ActivationAnnouncesTheFirstCursorAndReportsAToolWithout)
{
    world->SystemRegister()->Cursors()->AddNameString("posun", "posun.cur");
    RecordingOwner owner;
    auto* with = new NotingTool();
    with->SetName("Posun");
    with->wanted = {"posun"};
    auto* without = new NotingTool();
    without->SetName("Lupa");
    auto* quiet = new NotingTool();
    quiet->SetName("Tichy");
    quiet->quietWithoutCursors = true;
    owner.AddTool(with);
    owner.AddTool(without);
    owner.AddTool(quiet);

    with->SetCursorIndex(0);
    DrainEngineMessages();
    // The announcement made by SetCursorIndex is dropped here, so the message checked below can
    // only come from the activation. Setting the same index again would post nothing, but
    // activating does.
    owner.messages.clear();
    with->On_Activate();  // the index is announced again
    without->On_Activate();
    quiet->On_Activate();
    EXPECT_EQ(Protocol(), QStringList {"a tool Lupa has no cursors !"});
    EXPECT_TRUE(with->Active());
    EXPECT_TRUE(without->Active());
    EXPECT_TRUE(with->GetPropertyBooleanByName("Busy"));
    ASSERT_GE(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].sender, with);
    EXPECT_EQ(owner.messages[0].cursor, 1);
    with->On_DeActivate();
    EXPECT_FALSE(with->GetPropertyBooleanByName("Active"));
}

// The tool sits in two owners, in one as a tool and in the other as a plain element, and both must
// be told. Selecting sends the tool as the data and deselecting sends null, so an owner can tell
// the two apart although the number is the same.
TEST_F(InterfaceToolTest, SelectedPostsToolSelectedToEveryOwner)
{
    RecordingOwner first;
    RecordingOwner second;
    auto* tool = new NotingTool();
    first.AddTool(tool);
    second.AddElement(tool);
    tool->SetPropertyStringByName("Selected", "True");
    tool->SetPropertyStringByName("Selected", "False");
    DrainEngineMessages();
    for (RecordingOwner* owner : {&first, &second}) {
        ASSERT_EQ(owner->Numbers(), (std::vector<int> {tm_ToolSelected, tm_ToolSelected}));
        EXPECT_EQ(owner->messages[0].data, tool);
        EXPECT_EQ(owner->messages[1].data, nullptr);
    }
    // Locals are destroyed in reverse order, so second goes before first; taking the tool out
    // leaves first as its only owner by then.
    second.RemoveElement(tool);
}

TEST_F(InterfaceToolTest, BreakAndReviewRestartsABusyRendererOrAsksAnIdleOneToDraw)
{
    RecordingOwner receiver;
    TRectEntity data;
    TInterfaceTool tool;
    auto* renderer = new TInterpret();
    tool.SetInterpret(renderer);

    // Sends one message straight to the tool and drains what the handler posted, so that
    // receiver.messages is complete when the call returns. The result is the handled flag.
    auto handle = [&](int number) {
        auto message = std::make_unique<TKavraMessage>();
        message->CreateAll(number, nullptr, &receiver, &data, false);
        TKavraMessage* m = message.get();
        bool handled = false;
        tool.HandleMessage(m, handled);
        DrainEngineMessages();
        return handled;
    };
    // Idle: message 34 to the same receiver with the same data.
    EXPECT_TRUE(handle(tm_BreakAndReView));
    ASSERT_EQ(receiver.Numbers(), std::vector<int> {tm_ReView});
    EXPECT_EQ(receiver.messages[0].data, &data);
    EXPECT_EQ(receiver.messages[0].sender, &tool);
    EXPECT_FALSE(renderer->StatusBit(TTool::stBreakReview));
    // Busy: the renderer stops and draws again; nothing posted.
    receiver.messages.clear();
    // The busy bit is set by hand and no walk is running, so nothing uses up the break request and
    // the checks can still read it.
    renderer->SetStatusBit(TTool::stBusy, true);
    EXPECT_TRUE(handle(tm_BreakAndReView));
    EXPECT_TRUE(receiver.messages.empty());
    EXPECT_TRUE(renderer->StatusBit(TTool::stBreakReview));
    EXPECT_TRUE(renderer->BreakWork());
    // Break: a busy renderer is told to stop; an idle one is left alone.
    renderer->SetBreakWork(false);
    EXPECT_TRUE(handle(tm_BreakInterpret));
    EXPECT_TRUE(renderer->StatusBit(TTool::stBreakWork));
    renderer->SetBreakWork(false);
    // With the break flag and the busy bit both off, a flag that is on afterwards could only have
    // been set by the message.
    renderer->SetStatusBit(TTool::stBusy, false);
    EXPECT_TRUE(handle(tm_BreakInterpret));
    EXPECT_FALSE(renderer->BreakWork());
    // Without a renderer neither is handled.
    TInterfaceTool bare;
    auto message = std::make_unique<TKavraMessage>();
    message->CreateAll(tm_BreakAndReView, nullptr, &receiver, nullptr, false);
    TKavraMessage* m = message.get();
    bool handled = true;
    bare.HandleMessage(m, handled);
    EXPECT_FALSE(handled);
}

TEST_F(InterfaceToolTest, ANewRendererTakesOverDeviceAndInputAndFreesTheOld)
{
    TRectEntity input;
    TInterfaceTool tool;
    auto* device = new TDevice();
    tool.SetDevice(device);
    tool.SetInput(&input);
    auto* first = new CountingInterpret();
    tool.SetInterpret(first);
    EXPECT_EQ(first->Device(), device);
    EXPECT_EQ(first->Input(), &input);
    EXPECT_EQ(tool.GetPropertyStringByName("Interpret"), ElementHandleText(first));

    // The old renderer gets an input that differs from the tool's, so finding it in the second
    // renderer proves that the input is taken over from the old renderer and not from the tool.
    TRectEntity other;
    first->SetInput(&other);
    // The handle is taken while the renderer lives, because the pointer may not be used once
    // SetInterpret has freed it. A handle can still be looked up then and gives null.
    const quint32 firstHandle = ElementHandle(first);
    auto* second = new CountingInterpret();
    tool.SetInterpret(second);
    EXPECT_EQ(ElementFromHandle(firstHandle), nullptr);  // freed
    EXPECT_EQ(second->Device(), device);
    EXPECT_EQ(second->Input(), &other);
    EXPECT_GE(tool.IndexOf(second), 0);
    tool.SetInput(&input);
    EXPECT_EQ(second->Input(), &input);

    // A review reaches the renderer only while the tool is not idle.
    auto review = [&] {
        auto message = std::make_unique<TKavraMessage>();
        message->CreateAll(tm_ReView, nullptr, &tool, nullptr, false);
        TKavraMessage* m = message.get();
        bool handled = false;
        tool.HandleMessage(m, handled);
    };
    // The tool is not idle yet, so this review walks once; the one after the idle bit is set must
    // leave the count at 1.
    review();
    EXPECT_EQ(second->walks, 1);
    tool.SetStatusBit(TTool::stIdle, true);
    review();
    EXPECT_EQ(second->walks, 1);
}

// Two linked tools point at each other, so whichever is freed first must clear the other's pointer
// or leave it dangling. Both orders are tried.
TEST_F(InterfaceToolTest, AFreedToolLeavesItsFlashPartnerUnlinked)
{
    auto suspended = std::make_unique<TInterfaceTool>();
    auto flash = std::make_unique<TInterfaceTool>();
    suspended->AllowFlash = true;
    flash->CanBeFlash = true;
    suspended->SetFlashTool(flash.get());
    flash->SetFlashTool(suspended.get());
    suspended.reset();
    EXPECT_EQ(flash->FlashTool(), nullptr);

    // The flash tool freed first reads as none to the suspended tool.
    auto kept = std::make_unique<TInterfaceTool>();
    auto gone = std::make_unique<TInterfaceTool>();
    kept->AllowFlash = true;
    kept->SetFlashTool(gone.get());
    gone->SetFlashTool(kept.get());
    gone.reset();
    EXPECT_EQ(kept->FlashTool(), nullptr);
}

// A tool that may not be left.
class StubbornTool : public TInterfaceTool {
public:
    bool IsPossibleToDeactivate() override { return false; }
};

// IsPossibleToQuit depends on IsPossibleToDeactivate only while the tool is active: the override
// refuses from the start, yet the inactive tool may quit.
TEST_F(InterfaceToolTest, AnActiveToolThatCannotBeLeftCannotQuit)
{
    StubbornTool tool;
    EXPECT_TRUE(tool.IsPossibleToQuit());
    tool.SetActive(true);
    EXPECT_FALSE(tool.IsPossibleToQuit());
}

// Three paths make four messages, the last with an empty text, from which a receiver can tell that
// the list is complete. The window is both the sender and the receiver.
TEST_F(InterfaceToolTest, DroppedFilesComeOneAMessageAndAnEmptyOneLast)
{
    RecordingOwner window;
    PostDroppedFiles(&window, {"/data/a.kvr", "/data/b.oil", "/data/c.txt"});
    DrainEngineMessages();
    ASSERT_EQ(window.Numbers(), (std::vector<int> {77, 77, 77, 77}));
    QStringList texts;
    for (const SeenMessage& m : window.messages) {
        texts << m.text;
        EXPECT_EQ(m.sender, &window);
    }
    EXPECT_EQ(texts, (QStringList {"/data/a.kvr", "/data/b.oil", "/data/c.txt", ""}));
}

}  // namespace
