// The small X/Y tool bar control: a borderless bar 245 by 22 holding two
// edits and their labels, owned and shown by the bar; its text is nothing.
#include "core/model/registry.h"
#include "gis/controls/fakecontrols_test.h"
#include "gis/tools/tooltest_test.h"
#include "gis/tools/view/registration.h"
#include "gis/tools/view/testcontrol.h"

#include <iterator>

namespace {

// Registers the view tool classes before each test, as the first test creates its tool by class
// name through the registry.
class TestControlToolTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        RegisterViewToolClasses();
    }
};

TEST_F(TestControlToolTest, TheBarHoldsTheTwoEditsAndTheirLabels)
{
    // The factory is not handed to the tool, which finds it through ScriptFormFactory; it has to
    // exist before Control() is asked for.
    FakeScriptFormFactory factory;
    std::unique_ptr<TTestControlTool> tool(
        dynamic_cast<TTestControlTool*>(CreateRegisteredElement(QStringLiteral("TTestControlTool"))));
    ASSERT_TRUE(tool);
    auto* bar = dynamic_cast<FakeScriptControl*>(tool->Control());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Kind(), TControlKind::Panel);
    EXPECT_EQ(bar->Width(), 245);
    EXPECT_EQ(bar->Height(), 22);
    struct Want {
        TControlKind kind;
        int left, width, height;
        const char* caption;
    };
    // Listed in the order in which CreateControl places the controls, since the loop compares by
    // index. A width of -1 marks the labels, whose width is not set.
    const Want want[] = {
        {TControlKind::Edit, 140, 100, 8, ""},
        {TControlKind::Label, 120, -1, 13, " Y: "},
        {TControlKind::Edit, 20, 100, 15, ""},
        {TControlKind::Label, 0, -1, 13, " X: "},
    };
    // Asserted, not expected, because the loop indexes owned by the size of the wanted list.
    ASSERT_EQ(bar->owned.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        auto* c = dynamic_cast<FakeScriptControl*>(bar->owned[i]);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Kind(), want[i].kind);
        EXPECT_EQ(c->Parent(), bar);
        EXPECT_EQ(c->Left(), want[i].left);
        // Label widths are left to the control, so only the edits' 100 is compared.
        if (want[i].width > 0) {
            EXPECT_EQ(c->Width(), want[i].width);
        }
        EXPECT_EQ(c->Height(), want[i].height);
        // Centred in the bar's height.
        EXPECT_EQ(c->Top(), (22 - want[i].height) / 2);
        EXPECT_EQ(c->Caption(), want[i].caption);
    }
    // The write must be accepted and leave no trace.
    tool->SetPropertyStringByName("Text", "123");
    EXPECT_EQ(tool->GetPropertyStringByName("Text"), "");
}

TEST_F(TestControlToolTest, WithoutControlsThereIsNoBar)
{
    // No factory is created here, so CreateControl answers null before it builds anything.
    TTestControlTool tool;
    EXPECT_EQ(tool.Control(), nullptr);
}

}  // namespace
