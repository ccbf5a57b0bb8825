// The task form: its buttons made by a script or from a tool model, a
// pressed task made the active tool and announced to the owners (message
// 6), the pressed button of the current task left down and nothing posted.
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "gis/taskforms/taskform.h"
#include "gis/tools/fakewindows_test.h"
#include "gis/tools/tooltest_test.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

namespace {

// A task that counts its activations and its dynamic parts.
class Task : public TInterfaceTool {
public:
    bool IKnowIDontHaveAnyCursors() override { return true; }
    void On_Activate() override
    {
        ++activations;
        TInterfaceTool::On_Activate();
    }
    void On_DeActivate() override
    {
        ++deactivations;
        TInterfaceTool::On_DeActivate();
    }
    void CreateDynamicPart() override { ++made; }
    void DestroyDynamicPart() override { ++destroyed; }
    int activations = 0, deactivations = 0, made = 0, destroyed = 0;
};

class TaskFormTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        RegisterTaskFormClasses();
        form = new TTaskForm();
        form->SetName("Ulohy");
        owner.AddTool(form);
    }
    void TearDown() override
    {
        owner.FreeAll();
        ToolsTest::TearDown();
    }
    // A task with its button, made the way a script makes it.
    Task* AddTask(const char* name, bool dynamic = false)
    {
        auto* task = new Task();
        task->SetName(name);
        task->DynamicTool = dynamic;
        form->AddTool(task);
        form->SetPropertyStringByName("NewToolAction", "x");
        SetPublishedObjectProp(form, "ActualTool", task);
        return task;
    }
    TToolAction* ActionOf(TTool* tool)
    {
        for (const auto& a : form->Actions())
            if (auto* ta = dynamic_cast<TToolAction*>(a.get()); ta && ta->Tool() == tool) return ta;
        return nullptr;
    }
    // Presses the button of the task; the tasks announced meanwhile.
    std::vector<SeenMessage> Press(TTool* tool)
    {
        owner.messages.clear();
        TToolAction* action = ActionOf(tool);
        EXPECT_NE(action, nullptr);
        if (action) action->Execute();
        DrainEngineMessages();
        // The announcements of tasks; an activated tool may post others.
        std::vector<SeenMessage> tasks;
        for (const SeenMessage& m : owner.messages)
            if (m.number == int(tm_ExternalTaskSelected)) tasks.push_back(m);
        return tasks;
    }

    FakeFactory factory;
    RecordingOwner owner;
    TTaskForm* form = nullptr;
};

TEST_F(TaskFormTest, APressedTaskBecomesActiveAndIsAnnouncedOnce)
{
    Task* first = AddTask("Prvni", true);
    Task* second = AddTask("Druhy");
    EXPECT_EQ(ActionOf(first)->Name, QStringLiteral("Action_Prvni"));

    std::vector<SeenMessage> seen = Press(first);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].number, int(tm_ExternalTaskSelected));
    EXPECT_EQ(seen[0].data, first);
    EXPECT_EQ(form->GetActiveTool(), first);
    EXPECT_EQ(first->activations, 1);
    EXPECT_EQ(first->made, 1);
    EXPECT_TRUE(ActionOf(first)->Checked);

    // Pressed again: it stays down, nothing is posted or activated.
    EXPECT_TRUE(Press(first).empty());
    EXPECT_TRUE(ActionOf(first)->Checked);
    EXPECT_EQ(first->activations, 1);
    EXPECT_EQ(first->made, 1);

    // Another task: the first is left (its dynamic part goes) and unchecked.
    seen = Press(second);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].data, second);
    EXPECT_EQ(form->GetActiveTool(), second);
    EXPECT_EQ(first->deactivations, 1);
    EXPECT_EQ(first->destroyed, 1);
    EXPECT_EQ(second->activations, 1);
    EXPECT_EQ(second->made, 0);
    EXPECT_FALSE(ActionOf(first)->Checked);
    EXPECT_TRUE(ActionOf(second)->Checked);
}

TEST_F(TaskFormTest, TheActualActionIsAddressedByTheScriptsProperties)
{
    // Without an action the properties read empty and take nothing.
    EXPECT_EQ(form->GetPropertyStringByName("ActualImageIndex"), QStringLiteral("-1"));
    form->SetPropertyStringByName("ActualCaption", "nic");
    EXPECT_EQ(form->GetPropertyStringByName("ActualCaption"), QString());

    Task* task = AddTask("Lupa");
    form->SetPropertyStringByName("ActualCaption", "Zvětšit");
    form->SetPropertyStringByName("ActualHint", "Zvětší mapu");
    form->SetPropertyStringByName("ActualImageIndex", "3");
    EXPECT_EQ(form->GetPropertyStringByName("ActualCaption"), QStringLiteral("Zvětšit"));
    EXPECT_EQ(form->GetPropertyStringByName("ActualHint"), QStringLiteral("Zvětší mapu"));
    EXPECT_EQ(form->GetPropertyStringByName("ActualImageIndex"), QStringLiteral("3"));

    form->SetPropertyStringByName("NewScriptAction", "x");
    form->SetPropertyStringByName("ActualScript", "Skripty/tisk.oil");
    EXPECT_EQ(form->GetPropertyStringByName("ActualScript"), QStringLiteral("Skripty/tisk.oil"));
    // A script action has no tool.
    EXPECT_EQ(GetPublishedObjectProp(form, "ActualTool"), nullptr);

    form->SetPropertyStringByName("FindActionName", "ACTION_LUPA");
    EXPECT_EQ(form->ActualAction(), ActionOf(task));
    EXPECT_EQ(form->GetPropertyStringByName("ActualCaption"), QStringLiteral("Zvětšit"));
    form->SetPropertyStringByName("FindActionName", "neni");
    EXPECT_EQ(form->ActualAction(), nullptr);

    // None of them is stored.
    for (const char* name :
        {"ActualCaption", "ActualHint", "ActualImageIndex", "ActualVisible", "ActualScript", "ActualTool",
            "NewImage", "NewToolAction", "NewScriptAction", "FindActionName"}) {
        SCOPED_TRACE(name);
        const TPropInfo* p = form->ClassType().Prop(QString::fromLatin1(name));
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->IsStoredFor(form));
    }
}

TEST_F(TaskFormTest, TheWindowHoldsOneToolBarWithTheButtons)
{
    AddTask("Prvni");
    form->SetPropertyStringByName("NewScriptAction", "x");
    ASSERT_NE(form->Form(), nullptr);
    FakeForm* window = factory.lastForm;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(factory.kinds.back(), TFormKind::Extended);
    EXPECT_EQ(window->caption, QStringLiteral("Task_Form"));
    EXPECT_EQ(window->Width(), 65);
    EXPECT_EQ(window->Height(), 236);
    EXPECT_TRUE(window->popupExplicit);
    // The window is not bound to the tool.
    EXPECT_EQ(window->Tool(), nullptr);
    ASSERT_EQ(window->toolBars.size(), 1u);
    FakeToolBar* bar = window->toolBars[0];
    EXPECT_EQ(bar->platform.value("Name"), QStringLiteral("ToolBar"));
    // The buttons of the actions made before the window, then the new one.
    AddTask("Treti");
    EXPECT_EQ(bar->Names(), (QStringList {"Action_Prvni", "TScriptAction", "Action_Treti"}));
    form->SetPropertyStringByName("ButtonWidth", "40");
    EXPECT_EQ(form->GetPropertyStringByName("ButtonWidth"), QStringLiteral("40"));
}

TEST_F(TaskFormTest, ImagesAreAddedAsTheyAreWithTheirTransparentColour)
{
    QTemporaryDir dir;
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    const QString file = dir.filePath("lupa.bmp");
    ASSERT_TRUE(picture.save(file));
    form->SetPropertyStringByName("NewImage", file);
    form->SetPropertyStringByName("NewImage", dir.filePath("neni.bmp"));
    ASSERT_EQ(form->ImageCount(), 2);
    // Not resized to the list's size.
    EXPECT_EQ(form->Image(0).size(), QSize(20, 10));
    EXPECT_EQ(form->ImageTransparentColor(0), 255);
    EXPECT_EQ(form->ImageTransparentColor(1), 8421504);
}

TEST_F(TaskFormTest, ButtonsFromAToolModel)
{
    RegisterKavraClass<TTaskForm>();
    // The tool made by a model owns it.
    auto* model = new TToolModel();
    model->ElementClassName = QStringLiteral("TTool");
    model->Alias = QStringLiteral("Úloha");
    model->Comment = QStringLiteral("Spustí úlohu");
    model->ImageIndex = 2;
    TTool* tool = form->CreateToolByModel(model);
    ASSERT_NE(tool, nullptr);
    TToolAction* action = ActionOf(tool);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Caption, QStringLiteral("Úloha"));
    EXPECT_EQ(action->Hint, QStringLiteral("Spustí úlohu"));
    EXPECT_EQ(action->ImageIndex, 2);
    // A model naming no class makes no tool and no button.
    auto empty = std::make_unique<TToolModel>();
    EXPECT_EQ(form->CreateToolByModel(empty.get()), nullptr);
    EXPECT_EQ(form->Actions().size(), 1u);
}

}  // namespace
