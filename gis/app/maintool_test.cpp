// The main tool receives what names no receiver: protocol lines, progress
// (to a callback or the progress display) and the request to quit.
#include "core/model/properties.h"
#include "core/registration.h"
#include "core/text/textutils.h"
#include "core/tools/tool.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/engine/params.h"
#include "gis/geometry/wcsworld.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class MainToolTest : public ::testing::Test {
protected:
    // The engine root is a folder of the test's own: quitting writes the
    // options file there.
    void SetUp() override
    {
        RegisterCoreClasses();
        ASSERT_TRUE(dir.isValid());
        savedRoot = GetRootDirectory();
        SetRootDirectory(dir.path() + QLatin1Char('/'));
        main = new TMainTool();
        world = main->CreateWorld();
    }
    void TearDown() override
    {
        ProcessPendingMessages();
        delete world;
        SetRootDirectory(savedRoot);
        ResetEngineServiceDirectory();
    }
    QTemporaryDir dir;
    QString savedRoot;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
};

TEST_F(MainToolTest, CreateWorldWiresTheWorld)
{
    EXPECT_EQ(World(), world);
    EXPECT_EQ(world->MainTool(), main);
    EXPECT_TRUE(main->IsMyOwner(world));
    EXPECT_TRUE(HasApplicationMessageHook());
}

TEST_F(MainToolTest, ProtocolCollectsNonEmptyLinesUnlessSwitchedOff)
{
    QStringList seen;
    main->SetProtocolSink([&](const QString& s) { seen << s; });
    TTool tool;
    tool.PostTextMsg(tm_AddToProtocol, "první");
    tool.PostTextMsg(tm_AddToProtocol, "");
    tool.PostTextMsg(tm_AddToProtocol, "druhý");
    ProcessPendingMessages();
    EXPECT_EQ(main->Protocol(), QStringList({"první", "druhý"}));
    EXPECT_EQ(seen, main->Protocol());
    main->ProtocolOff = true;
    tool.PostTextMsg(tm_AddToProtocol, "třetí");
    ProcessPendingMessages();
    EXPECT_EQ(main->Protocol().size(), 2);
}

TEST_F(MainToolTest, ProgressGoesToCallbackOrMonitor)
{
    auto* tool = new TTool();
    main->AddTool(tool);
    tool->StartProgress("Ukládám", 0, 5);
    tool->SetProgress(3);
    tool->SetMaxProgress(-4);  // a negative maximum counts as 0
    ProcessPendingMessages();
    auto maxima = ui.interactions(dx::ui::Interaction::Kind::ProgressMaximum);
    ASSERT_EQ(maxima.size(), 1u);
    EXPECT_EQ(maxima[0].second, 0);
    EXPECT_TRUE(main->ProgressMonitor().IsShown());
    EXPECT_EQ(main->ProgressMonitor().LineCount(), 1);
    tool->EndProgress();
    ProcessPendingMessages();
    EXPECT_FALSE(main->ProgressMonitor().IsShown());
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::ProgressStart).size(), 1u);

    std::vector<int> numbers;
    main->SetProgressCallback([&](TElement* sender, int n, int, int, const QString&) {
        EXPECT_EQ(sender, tool);
        numbers.push_back(n);
    });
    tool->StartProgress("x", 0, 1);
    tool->SetProgress(1);
    tool->EndProgress();
    ProcessPendingMessages();
    EXPECT_EQ(numbers, (std::vector<int> {10, 11, 13}));
}

TEST_F(MainToolTest, QuitAsksFirst)
{
    TTool tool;
    ui.queueYesNo(false);
    tool.PostMsg(tm_QuitTask, nullptr, nullptr, false);
    ProcessPendingMessages();
    auto asked = ui.interactions(dx::ui::Interaction::Kind::AskYesNo);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Opravdu ukončit aplikaci ?");
}

TEST_F(MainToolTest, ProgressLinesAreKeptPerSender)
{
    auto* a = new TTool();
    auto* b = new TTool();
    auto* stranger = new TTool();
    main->AddTool(a);
    main->AddTool(b);
    main->AddTool(stranger);
    a->StartProgress("a", 0, 5);
    b->StartProgress("b", 0, 0);
    ProcessPendingMessages();
    EXPECT_EQ(main->ProgressMonitor().LineCount(), 2);

    // End and value messages of a sender without a line change nothing.
    for (int n : {tm_Progress, tm_EndProgress}) stranger->PostMsg(n, nullptr, nullptr, false);
    ProcessPendingMessages();
    EXPECT_EQ(main->ProgressMonitor().LineCount(), 2);

    a->EndProgress();
    ProcessPendingMessages();
    EXPECT_EQ(main->ProgressMonitor().LineCount(), 1);
    EXPECT_TRUE(main->ProgressMonitor().IsShown());  // b still has its line
    b->EndProgress();
    ProcessPendingMessages();
    EXPECT_EQ(main->ProgressMonitor().LineCount(), 0);
    EXPECT_FALSE(main->ProgressMonitor().IsShown());
}

TEST_F(MainToolTest, ToolFreedWhileInProgressEndsItsLine)
{
    auto* tool = new TTool();
    main->AddTool(tool);
    tool->StartProgress("Načítám", 0, 10);
    ProcessPendingMessages();
    ASSERT_EQ(main->ProgressMonitor().LineCount(), 1);
    main->FreeTool(tool);  // ends the progress; the end arrives after the tool is gone
    ProcessPendingMessages();
    EXPECT_EQ(main->ProgressMonitor().LineCount(), 0);
    EXPECT_FALSE(main->ProgressMonitor().IsShown());
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::ProgressEnd).size(), 1u);
}

TEST_F(MainToolTest, DoneAndMessage30HaveNoEffect)
{
    TTool tool;
    tool.PostMsg(tm_Done, nullptr, nullptr, false);
    tool.PostMsg(30, nullptr, nullptr, false);
    ProcessPendingMessages();
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::AskYesNo).empty());
    EXPECT_EQ(world->MainTool(), main);
}

TEST_F(MainToolTest, ActualEditLayerIsTheProgramWideText)
{
    const QString before = GetActualEditLayer();
    main->SetActualEditLayer("LESY");
    EXPECT_EQ(GetActualEditLayer(), "LESY");
    EXPECT_EQ(main->ActualEditLayer(), "LESY");
    SetActualEditLayer(before);
    EXPECT_EQ(main->ActualEditLayer(), before);
}

}  // namespace

// The main tool owns the options: made on first use as its child, read from
// and written to Kavra01.ini in the engine root, written before the
// question when the user asks to quit.
using MainToolOptions = MainToolTest;

TEST_F(MainToolOptions, OptionsAreAChildMadeOnFirstUse)
{
    TOptions* options = main->Options();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(main->GetOptions(), options);
    EXPECT_GE(main->IndexOf(options), 0);
    EXPECT_EQ(GetPublishedObjectProp(main, QStringLiteral("Options")), options);
    EXPECT_EQ(main->IniFileName(), dir.path() + QStringLiteral("/Kavra01.ini"));
    EXPECT_EQ(GetPublishedPropText(main, QStringLiteral("IniFileName")), main->IniFileName());
    EXPECT_EQ(main->ScriptDirectory(), QStringLiteral("/"));
    options->ScriptDirectory = QStringLiteral("Skripty");
    EXPECT_EQ(GetPublishedPropText(main, QStringLiteral("ScriptDirectory")), QStringLiteral("Skripty/"));
    options->ScriptDirectory = QStringLiteral("C:\\Kavra\\");
    EXPECT_EQ(main->ScriptDirectory(), QStringLiteral("C:\\Kavra\\"));
    EXPECT_TRUE(main->ExePath().endsWith(QLatin1Char('/')));

    // Options given from outside replace the child and stay the giver's.
    TOptions given;
    main->SetOptions(&given);
    EXPECT_EQ(main->GetOptions(), &given);
    EXPECT_LT(main->IndexOf(&given), 0);
    main->SetOptions(nullptr);
    EXPECT_NE(main->GetOptions(), &given);  // a new child
}

TEST_F(MainToolOptions, ReadWrittenAndAskedByName)
{
    main->Options()->ScriptDirectory = QStringLiteral("Skripty");
    main->Options()->AutoSaveUserData = true;
    main->StoreOptions();
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/Kavra01.ini")));

    main->SetOptions(nullptr);
    EXPECT_EQ(main->OptionPropString(QStringLiteral("scriptdirectory")), QString());
    main->ReadIniFile();
    EXPECT_EQ(main->OptionPropString(QStringLiteral("scriptdirectory")), QStringLiteral("Skripty"));
    EXPECT_TRUE(main->OptionBooleanProp(QStringLiteral("AutoSaveUserData")));
    EXPECT_FALSE(main->OptionBooleanProp(QStringLiteral("NoSuchOption")));

    // The base keeps no options: nothing to read or write.
    TOldMainTool bare;
    EXPECT_EQ(bare.GetOptions(), nullptr);
    EXPECT_EQ(bare.OptionPropString(QStringLiteral("ScriptDirectory")), QString());
    EXPECT_TRUE(bare.IniFileName().startsWith(dir.path() + QLatin1Char('/')));
    EXPECT_TRUE(bare.IniFileName().endsWith(QStringLiteral(".INI")));
}

TEST_F(MainToolOptions, QuitWritesTheOptionsEvenWhenTheUserStays)
{
    main->Options()->ProjectFile = QStringLiteral("lhc.opr");
    ui.queueYesNo(false);
    auto* quit = new TKavraMessage();
    quit->CreateAll(tm_QuitTask, nullptr, main, nullptr, false);
    TKavraMessage* m = quit;
    bool handled = false;
    main->HandleMessage(m, handled);
    delete quit;
    EXPECT_TRUE(handled);
    TOptions back;
    LoadOptions(&back, dir.path() + QStringLiteral("/Kavra01.ini"));
    EXPECT_EQ(back.ProjectFile, QStringLiteral("lhc.opr"));

    auto* setOptions = new TKavraMessage();
    setOptions->CreateAll(106, nullptr, main, nullptr, false);
    m = setOptions;
    handled = false;
    main->HandleMessage(m, handled);
    delete setOptions;
    EXPECT_TRUE(handled);
}

// Message 119 carries a script parameter as "name = value"; the main tool
// publishes the parameter list.
TEST_F(MainToolOptions, ParameterMessagesSetScriptParameters)
{
    for (const char* text : {"A = 1", "Split=true", "no equals sign"}) {
        auto* m = new TKavraTextMessage();
        m->CreateAll(119, nullptr, main, nullptr, false);
        m->Text = QString::fromLatin1(text);
        TKavraMessage* handedOver = m;
        bool handled = false;
        main->HandleMessage(handedOver, handled);
        delete m;
        EXPECT_TRUE(handled) << text;
    }
    EXPECT_EQ(GetParam(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_TRUE(GetParamAsBoolean(QStringLiteral("Split")));
    auto* params = dynamic_cast<TStringListElement*>(GetPublishedObjectProp(main, QStringLiteral("Params")));
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->Count(), 2);
    EXPECT_EQ(params, ScriptParams());
}
