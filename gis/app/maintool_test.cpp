// The main tool receives what names no receiver: protocol lines, progress
// (to a callback or the progress display) and the request to quit.
#include "core/model/properties.h"
#include "core/registration.h"
#include "core/text/textutils.h"
#include "core/tools/models.h"
#include "core/tools/tool.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/app/progressmonitor.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/engine/palette.h"
#include "gis/engine/params.h"
#include "gis/geometry/wcsworld.h"
#include "gis/render/devices/textdevices.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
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

// The projects as the main tool sees them: the changed flag only.
class ChangeNotingProjects : public TMainToolProjects {
public:
    void HandleMessage(TMainTool&, TKavraMessage*&, bool&) override { }
    void LoadProjectFromFile(TMainTool&, const QString&) override { }
    void SaveProjectData(TMainTool&) override { }
    void SaveProjects(TMainTool&) override { }
    bool ProjectChanged(TMainTool&) override { return changed; }
    void SetProjectChanged(TMainTool&, bool v) override { changed = v; }
    QString ProjectDataDirectoryEx(TMainTool&) override { return QString(); }
    bool changed = false;
};

// A map editor that changed the data posts message 29 to nobody: the main
// tool marks the open project changed, so that closing asks to save it.
TEST_F(MainToolTest, ModelChangedMarksTheProjectChanged)
{
    ChangeNotingProjects projects;
    TMainToolProjects* previous = SetMainToolProjects(&projects);
    TTool editor;
    editor.PostMsg(29, nullptr, nullptr, false);
    ProcessPendingMessages();
    EXPECT_TRUE(projects.changed);
    EXPECT_TRUE(main->GetPropertyStringByName(QStringLiteral("ProjectChanged")) == QStringLiteral("True"));
    SetMainToolProjects(previous);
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
    EXPECT_EQ(main->ProtocolLines(), QStringList({"první", "druhý"}));
    EXPECT_EQ(seen, main->ProtocolLines());
    main->NoProtocol = true;
    tool.PostTextMsg(tm_AddToProtocol, "třetí");
    ProcessPendingMessages();
    EXPECT_EQ(main->ProtocolLines().size(), 2);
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
    ASSERT_NE(main->ProgressMonitor(), nullptr);
    EXPECT_TRUE(main->ProgressMonitor()->Visible);
    EXPECT_EQ(main->ProgressMonitor()->PanelCount(), 1);
    tool->EndProgress();
    ProcessPendingMessages();
    EXPECT_EQ(main->ProgressMonitor(), nullptr);
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::ProgressStart).size(), 1u);

    std::vector<int> numbers;
    main->On_Progress_Event = [&](qint64 id, int n, const QString&, const QString&, int, int, int) {
        EXPECT_EQ(id, qint64(ElementHandle(tool)));
        numbers.push_back(n);
    };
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
    auto asked = ui.interactions(dx::ui::Interaction::Kind::AskYesNoCancel);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Opravdu ukončit aplikaci ?");
}

// The quit question offers Yes, No and Cancel; only Yes ends the running
// event loop, No and Cancel leave the engine running.
TEST_F(MainToolTest, QuitEndsTheApplicationOnlyOnYes)
{
    const struct {
        const char* name;
        dx::ui::Answer answer;
        bool ends;
    } cases[] = {
        {"yes", dx::ui::Answer::Yes, true},
        {"no", dx::ui::Answer::No, false},
        {"cancel", dx::ui::Answer::Cancel, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        ui.queueAnswer(c.answer);
        QEventLoop loop;
        QTimer::singleShot(0, [this] {
            TTool tool;
            tool.PostMsg(tm_QuitTask, nullptr, nullptr, false);
            ProcessPendingMessages();
        });
        // Still running after the question: the loop ends by the timer.
        QTimer::singleShot(500, &loop, [&loop] { loop.exit(7); });
        const int code = loop.exec();
        EXPECT_EQ(code, c.ends ? 0 : 7);
        if (code != 7) {
            // The application's exit request stays with the thread until
            // the application's own loop runs: it is run once, briefly, so
            // that later loops of this test program run again.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        ASSERT_EQ(ui.interactions(dx::ui::Interaction::Kind::AskYesNoCancel).size(), 1u);
        EXPECT_EQ(ui.pendingAnswers(), 0);
    }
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
    TProgressMonitor* monitor = main->ProgressMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->PanelCount(), 2);
    EXPECT_EQ(monitor->ClientHeight, 210);

    // End and value messages of a sender without a panel change nothing.
    for (int n : {tm_Progress, tm_EndProgress}) stranger->PostMsg(n, nullptr, nullptr, false);
    ProcessPendingMessages();
    EXPECT_EQ(monitor->PanelCount(), 2);

    a->EndProgress();
    ProcessPendingMessages();
    EXPECT_EQ(monitor->PanelCount(), 1);
    EXPECT_EQ(monitor->ClientHeight, 105);
    EXPECT_TRUE(monitor->Visible);  // b still has its panel
    b->EndProgress();
    DrainEngineMessages();
    // The monitor ended its task: forgotten and freed.
    EXPECT_EQ(main->ProgressMonitor(), nullptr);
    EXPECT_EQ(main->ToolCount(), 3);
}

TEST_F(MainToolTest, ToolFreedWhileInProgressEndsItsLine)
{
    auto* tool = new TTool();
    main->AddTool(tool);
    tool->StartProgress("Načítám", 0, 10);
    ProcessPendingMessages();
    ASSERT_NE(main->ProgressMonitor(), nullptr);
    ASSERT_EQ(main->ProgressMonitor()->PanelCount(), 1);
    main->FreeTool(tool);  // ends the progress while the tool is being freed
    ProcessPendingMessages();
    EXPECT_EQ(main->ProgressMonitor(), nullptr);
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::ProgressEnd).size(), 1u);
}

TEST_F(MainToolTest, DoneAndMessage30HaveNoEffect)
{
    TTool tool;
    tool.PostMsg(tm_Done, nullptr, nullptr, false);
    tool.PostMsg(30, nullptr, nullptr, false);
    ProcessPendingMessages();
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::AskYesNo).empty());
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::AskYesNoCancel).empty());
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

namespace {

// A protocol window of the test: it keeps the lines it gets.
class RecordingWindow : public TTextWindow {
public:
    int LineCount() const override { return int(lines.size()); }
    void SetLastLine(const QString& text) override
    {
        if (lines.isEmpty())
            lines << text;
        else
            lines.last() = text;
    }
    void AddLine(const QString& text, qint32) override { lines << text; }
    QString TakeLastLine() override { return lines.isEmpty() ? QString() : lines.takeLast(); }
    void ClearLines() override { lines.clear(); }
    void ScrollToEnd() override { }
    void SetStayOnTop(bool) override { }
    QRect WindowGeometry() const override { return {}; }
    void SetWindowGeometry(const QRect&) override { }
    QString Caption() const override { return {}; }
    void SetCaption(const QString&) override { }
    QStringList lines;
};

}  // namespace

// The protocol is the memo device of the protocol window: made by the first
// log line, forgotten when the window closed, made again by the next line.
TEST_F(MainToolOptions, ProtocolWindowComesAndGoes)
{
    std::vector<std::unique_ptr<RecordingWindow>> windows;
    TTextWindowFactory previous = SetTextWindowFactory([&](TMemoFormDevice*) {
        windows.push_back(std::make_unique<RecordingWindow>());
        return windows.back().get();
    });
    TTool tool;
    main->NoProtocol = true;
    tool.PostTextMsg(tm_AddToProtocol, "potichu");
    ProcessPendingMessages();
    EXPECT_EQ(main->Protocol(), nullptr);
    EXPECT_TRUE(windows.empty());

    main->NoProtocol = false;
    EXPECT_EQ(main->Protocol(), nullptr);
    tool.PostTextMsg(tm_AddToProtocol, "první řádek");
    ProcessPendingMessages();
    TMemoFormDevice* first = main->Protocol();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetPublishedObjectProp(main, QStringLiteral("Protocol")), first);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows[0]->lines.join(QLatin1Char('|')).contains("první řádek"));

    windows[0]->FinishClose();  // the user closed the window: its device goes
    ProcessPendingMessages();
    EXPECT_EQ(main->Protocol(), nullptr);
    tool.PostTextMsg(tm_AddToProtocol, "druhý řádek");
    ProcessPendingMessages();
    ASSERT_NE(main->Protocol(), nullptr);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_TRUE(windows[1]->lines.join(QLatin1Char('|')).contains("druhý řádek"));
    EXPECT_FALSE(windows[1]->lines.join(QLatin1Char('|')).contains("první"));
    EXPECT_EQ(main->ProtocolLines(), QStringList({"první řádek", "druhý řádek"}));
    windows[1]->FinishClose();
    ProcessPendingMessages();
    SetTextWindowFactory(std::move(previous));
}

namespace {

// The start of the engine over a data root of the test's own: the scripts
// it writes append their names to the script parameters, so their order
// shows.
class MainToolStart : public MainToolTest {
protected:
    void SetUp() override
    {
        MainToolTest::SetUp();
        RegisterScriptLineClasses();
        RegisterMainToolClasses();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Skripty/Tools")));
        main->SetArguments({});
    }
    // A script that records its name, in the root or below it.
    QString Script(const QString& relative, const QString& extra = QString())
    {
        const QString path = dir.path() + QLatin1Char('/') + relative;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("WORLD.MainTool.Params.NextValue = \"" + QFileInfo(relative).fileName() + "\"\n" + extra)
                    .toUtf8());
        return path;
    }
    // The loading scripts of the stored models, in the order the start
    // runs them when their elements are missing.
    static QStringList LoadingScripts()
    {
        return {"Maps.OIL", "Projects.OIL", "Rasters_Load.OIL", "Katastrs_Load.OIL", "CodeBooks_Load.OIL",
            "UserLayers_LoadShared.OIL", "UserLayers_Load.OIL", "MapsInfo_Load.OIL", "SymbolZ_Load.OIL"};
    }
    // Their protocol lines when the folder (with its trailing '/') has none.
    static QStringList MissingLoadingScripts(const QString& folder)
    {
        QStringList lines;
        for (const QString& script : LoadingScripts()) lines << "Nelze nalézt soubor " + folder + script;
        return lines;
    }
    QStringList Ran()
    {
        QStringList ran;
        TStringListElement* params = ScriptParams();
        for (int i = 0; params && i < params->Count(); ++i) ran << params->GetString(i);
        return ran;
    }
};

}  // namespace

TEST_F(MainToolStart, StartScriptThenSysRegAndModel)
{
    struct Case {
        const char* label;
        QStringList arguments;  // relative names are made absolute below
        QString startScript;
        QStringList expected;
    };
    const QString a = Script(QStringLiteral("a.oil"));
    Script(QStringLiteral("b.OIL"));
    Script(QStringLiteral("s.oil"));
    Script(QStringLiteral("Skripty/SysReg.Oil"));
    Script(QStringLiteral("Skripty/Model.Oil"));
    // Recording loading scripts build nothing, so each runs at every start,
    // after the maps of the start scripts.
    for (const QString& script : LoadingScripts()) Script("Skripty/" + script);
    const QString root = dir.path() + QLatin1Char('/');
    const std::vector<Case> cases = {
        {"first .OIL argument only", {root + "x.txt", a, root + "b.OIL"}, "s.oil",
            {"a.oil", "SysReg.Oil", "Model.Oil"}},
        {"missing argument falls back to StartScript", {root + "nic.oil", a}, "s.oil",
            {"s.oil", "SysReg.Oil", "Model.Oil"}},
        {"no argument, no StartScript", {}, "", {"SysReg.Oil", "Model.Oil"}},
        {"StartScript with $SCRIPT", {}, "$script/../s.oil", {"s.oil", "SysReg.Oil", "Model.Oil"}},
    };
    for (const Case& c : cases) {
        ScriptParams()->FreeAll();
        main->SetArguments(c.arguments);
        main->Options()->StartScript = c.startScript;
        main->Options()->ScriptDirectory = root + "Skripty";
        int newModel = 0;
        main->OnNewModelEvent = [&] { ++newModel; };
        main->DoIt();
        EXPECT_EQ(Ran(), c.expected + LoadingScripts()) << c.label;
        EXPECT_EQ(newModel, 1) << c.label;
        EXPECT_TRUE(main->ProtocolLines().isEmpty())
            << c.label << main->ProtocolLines().join('|').toStdString();
        // The data directory is the current directory.
        EXPECT_EQ(main->Options()->DataDirectory, QDir::currentPath()) << c.label;
    }
}

// A missing SysReg.Oil or Model.Oil is one protocol line each and the start
// goes on; without a script directory the root holds them.
TEST_F(MainToolStart, MissingStartScriptsAreProtocolLines)
{
    int newModel = 0;
    main->OnNewModelEvent = [&] { ++newModel; };
    Script(QStringLiteral("Model.Oil"));
    main->DoIt();
    ProcessPendingMessages();
    const QString sysReg = QFileInfo(dir.path() + QStringLiteral("/SysReg.Oil")).absoluteFilePath();
    const QString root = QFileInfo(dir.path()).absoluteFilePath() + QLatin1Char('/');
    EXPECT_EQ(
        main->ProtocolLines(), QStringList({"Nelze nalézt soubor " + sysReg}) + MissingLoadingScripts(root));
    EXPECT_EQ(Ran(), QStringList({"Model.Oil"}));
    EXPECT_EQ(newModel, 1);

    // Model.Oil and the StartScript of the options missing too: no
    // new-model event, nothing asked of the user.
    QFile::remove(dir.path() + QStringLiteral("/Model.Oil"));
    main->Options()->StartScript = QStringLiteral("start.oil");
    main->DoIt();
    ProcessPendingMessages();
    const qsizetype firstStart = 1 + LoadingScripts().size();
    EXPECT_EQ(main->ProtocolLines().mid(firstStart),
        QStringList({"Nelze nalézt soubor " + root + "start.oil",
            "Nelze nalézt soubor " + root + "SysReg.Oil", "Nelze nalézt soubor " + root + "Model.Oil"})
            + MissingLoadingScripts(root));
    EXPECT_EQ(newModel, 1);
    EXPECT_TRUE(ui.interactions().empty());

    // A folder of the name is no script; a file differing in letter case is.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("SysReg.Oil")));
    Script(QStringLiteral("MODEL.OIL"));
    main->Options()->StartScript.clear();
    ScriptParams()->FreeAll();
    main->DoIt();
    ProcessPendingMessages();
    EXPECT_EQ(main->ProtocolLines().mid(firstStart + 3 + LoadingScripts().size()),
        QStringList({"Nelze nalézt soubor " + root + "SysReg.Oil"}) + MissingLoadingScripts(root));
    EXPECT_EQ(Ran(), QStringList({"MODEL.OIL"}));
    EXPECT_EQ(newModel, 2);
    EXPECT_TRUE(ui.interactions().empty());
}

TEST_F(MainToolStart, ScriptsRunOnRequestWithTheirSender)
{
    main->Options()->ScriptDirectory = dir.path() + QStringLiteral("/Skripty");
    Script(QStringLiteral("Skripty/Tools/X.oil"),
        QStringLiteral("WORLD.MainTool.ScriptSender.Name = \"viden\"\n"));
    // "$SCRIPT" in any case, either separator.
    for (const char* name : {"$Script/Tools/X.oil", "$script\\Tools\\X.oil"})
        SetPublishedPropText(main, QStringLiteral("ExecuteScript"), QString::fromLatin1(name));
    EXPECT_EQ(Ran(), QStringList({"X.oil", "X.oil"}));
    SetPublishedPropText(main, QStringLiteral("ExecuteScript"), QString());  // nothing
    EXPECT_EQ(Ran().size(), 2);

    // Message 112 runs the text as a script with the poster as its sender.
    TTool poster;
    poster.SetName(QStringLiteral("tlačítko"));
    poster.PostTextMsg(112, QStringLiteral("$SCRIPT/Tools/X.oil"));
    poster.PostMsg(112, nullptr, nullptr, false);  // no text: ignored
    ProcessPendingMessages();
    EXPECT_EQ(Ran(), QStringList({"X.oil", "X.oil", "X.oil"}));
    EXPECT_EQ(poster.GetName(), QStringLiteral("viden"));
    EXPECT_EQ(main->ScriptSender(), nullptr);

    // The same through the services the engine's parts use.
    ASSERT_EQ(EngineServices(), static_cast<TEngineServices*>(main));
    TTool other;
    EXPECT_TRUE(RunEngineScript(QStringLiteral("$SCRIPT/Tools/X.oil"), &other));
    EXPECT_EQ(other.GetName(), QStringLiteral("viden"));
    EXPECT_EQ(main->ScriptSender(), nullptr);
}

namespace {

void Deliver(TMainTool* main, TKavraMessage* m, bool* handledOut = nullptr)
{
    TKavraMessage* handedOver = m;
    bool handled = false;
    main->HandleMessage(handedOver, handled);
    delete m;
    if (handledOut) *handledOut = handled;
}

TKavraMessage* Text(int number, const QString& text)
{
    auto* m = new TKavraTextMessage();
    m->CreateAll(number, nullptr, nullptr, nullptr, false);
    m->Text = text;
    return m;
}

}  // namespace

TEST_F(MainToolStart, FileEventsReachTheirHandlersUnlessSwitchedOff)
{
    QStringList seen;
    main->On_FileBeforeLoadEvent = [&](const QString& f) { seen << "83 " + f; };
    main->On_FileAfterSaveEvent = [&](const QString& f) { seen << "84 " + f; };
    main->On_FileExistsEvent = [&](const QString& f) { seen << "85 " + f; };
    main->On_FileDeleteEvent = [&](const QString& f) { seen << "86 " + f; };
    for (int n : {83, 84, 85, 86}) Deliver(main, Text(n, "/d/" + QString::number(n) + ".kvr"));
    auto* bare = new TKavraMessage();  // no text: ignored
    bare->CreateAll(85, nullptr, nullptr, nullptr, false);
    Deliver(main, bare);
    EXPECT_EQ(seen, QStringList({"83 /d/83.kvr", "84 /d/84.kvr", "85 /d/85.kvr", "86 /d/86.kvr"}));
    SetPublishedPropText(main, QStringLiteral("No_FileEvents"), QStringLiteral("True"));
    for (int n : {83, 84, 85, 86}) Deliver(main, Text(n, QStringLiteral("/d/x")));
    EXPECT_EQ(seen.size(), 4);
}

TEST_F(MainToolStart, PropertiesAndMessagesWithoutEffect)
{
    // ActualAction keeps at most 4.
    for (auto [written, read] : {std::pair {7, 4}, {4, 4}, {-2, -2}, {0, 0}}) {
        SetPublishedPropText(main, QStringLiteral("ActualAction"), QString::number(written));
        EXPECT_EQ(GetPublishedPropText(main, QStringLiteral("ActualAction")), QString::number(read))
            << written;
    }
    // GeneralEvent splits at the first "&".
    QStringList events;
    main->OnGeneralEvent = [&](const QString& id, const QString& value) { events << id + "|" + value; };
    for (const char* text : {" Mapa & a&b ", "Jen", " & bez jména", ""})
        SetPublishedPropText(main, QStringLiteral("GeneralEvent"), QString::fromUtf8(text));
    EXPECT_EQ(events, QStringList({"Mapa|a&b", "Jen|"}));
    // The tool-bar properties of the embedding component read as nothing.
    SetPublishedPropText(main, QStringLiteral("ActualActionCaption"), QStringLiteral("x"));
    EXPECT_EQ(GetPublishedPropText(main, QStringLiteral("ActualActionCaption")), QString());
    SetPublishedPropText(main, QStringLiteral("Progress"), QStringLiteral("5"));
    EXPECT_EQ(GetPublishedPropText(main, QStringLiteral("Progress")), QStringLiteral("0"));

    // 30 and 113 change nothing; 47 and 106 are taken; 21 ends script reading.
    main->ScriptReading = true;
    for (auto [number, taken] : {std::pair {30, false}, {113, false}, {47, true}, {106, true}, {21, false}}) {
        bool handled = true;
        Deliver(main, Text(number, QStringLiteral("A=2")), &handled);
        EXPECT_EQ(handled, taken) << number;
    }
    EXPECT_FALSE(main->ScriptReading);
    EXPECT_EQ(GetParam(QStringLiteral("A")), QString());
    EXPECT_TRUE(main->ProtocolLines().isEmpty());
    EXPECT_TRUE(ui.interactions().empty());

    // The parameter methods of the main tool.
    main->SetParam(QStringLiteral("Split"), QStringLiteral("true"));
    main->SetParam(QStringLiteral("Jedna"), QStringLiteral("1"));
    EXPECT_TRUE(main->GetParamAsBoolean(QStringLiteral("split")));
    EXPECT_FALSE(main->GetParamAsBoolean(QStringLiteral("Jedna")));
    EXPECT_EQ(main->GetParam(QStringLiteral("Jedna")), QStringLiteral("1"));
}

TEST_F(MainToolStart, PaletteMessageRunsTheInstalledEditor)
{
    int opened = 0;
    TPaletteEditor previous = SetPaletteEditor([&](QList<TPaletteRow>&, QString&) {
        ++opened;
        return false;
    });
    TTool tool;
    tool.PostMsg(122, nullptr, nullptr, false);
    ProcessPendingMessages();
    SetPaletteEditor(std::move(previous));
    EXPECT_EQ(opened, 1);
}

// The cursor files of the system register: entry i becomes cursor i + 1; a
// missing file is one protocol line. The picture formats are registered by
// the same start.
TEST_F(MainToolStart, CursorsAndPictureFormats)
{
    QDir(dir.path()).mkpath(QStringLiteral("Kurzory"));
    for (const char* name : {"Kurzory/a.cur", "Kurzory/c.cur"}) {
        QFile f(dir.path() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TStringListElement* list = world->SystemRegister()->Cursors();
    for (const char* name : {"Kurzory/a.cur", "Kurzory/b.cur", "Kurzory/c.cur"})
        list->AddString(QLatin1String(name));
    std::vector<std::pair<int, QString>> loaded;
    TCursorLoader previous = SetCursorLoader([&](int n, const QString& file) {
        loaded.emplace_back(n, QFileInfo(file).fileName());
        return true;
    });
    main->DoIt();
    ProcessPendingMessages();
    SetCursorLoader(std::move(previous));
    EXPECT_EQ(loaded, (std::vector<std::pair<int, QString>> {{1, "a.cur"}, {3, "c.cur"}}));
    EXPECT_EQ(main->InstalledCursors().keys(), (QList<int> {1, 3}));
    const QStringList notFound = main->ProtocolLines().filter(QStringLiteral("Cursor file: "));
    ASSERT_EQ(notFound.size(), 1);
    EXPECT_EQ(notFound[0], "Cursor file: " + dir.path() + "/Kurzory/b.cur not found");

    EXPECT_EQ(PictureFormatOf(QStringLiteral("mapa.J")), QByteArray("jpeg"));
    EXPECT_EQ(PictureFormatOf(QStringLiteral("/a/b/legenda.p")), QByteArray("png"));
    EXPECT_EQ(PictureFormatOf(QStringLiteral("mapa.jpg")), QByteArray());
    EXPECT_EQ(PictureFormatDescription(QStringLiteral("j")), QStringLiteral("JPEG image "));
    EXPECT_EQ(PictureFormatDescription(QStringLiteral("P")), QStringLiteral("Portable Network Graphics"));
}

TEST_F(MainToolStart, DownloadsGoThroughTheEmbeddingApplicationOrTheInstalledDownloader)
{
    const QString target = dir.path() + QStringLiteral("/stažený.txt");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("původní");
    }
    auto content = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
    };
    QString error;
    // Nothing to download with.
    EXPECT_FALSE(EngineDownload(QStringLiteral("http://a/x"), target, &error));
    EXPECT_FALSE(error.isEmpty());

    // The installed downloader.
    QStringList asked;
    TUrlDownloader previous = SetUrlDownloader([&](const QString& url, const QString&, QString*) {
        asked << url;
        return false;
    });
    EXPECT_FALSE(EngineDownload(QStringLiteral("http://a/y"), target, &error));
    EXPECT_EQ(asked, QStringList({"http://a/y"}));

    // The embedding application's event wins; a failed one leaves the file
    // as it was, a complete one replaces it.
    main->On_DownloadURL_Event = [&](const QString& url, QIODevice& out, QString& status) {
        out.write("část");
        if (url.endsWith(QLatin1String("bad"))) {
            status = QStringLiteral("404");
            return false;
        }
        out.write(" a zbytek");
        return true;
    };
    EXPECT_FALSE(EngineDownload(QStringLiteral("http://a/bad"), target, &error));
    EXPECT_EQ(error, QStringLiteral("404"));
    EXPECT_EQ(QString::fromUtf8(content()), QStringLiteral("původní"));
    EXPECT_TRUE(EngineDownload(QStringLiteral("http://a/good"), target, &error));
    EXPECT_EQ(QString::fromUtf8(content()), QStringLiteral("část a zbytek"));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // no temporary file left
    SetUrlDownloader(std::move(previous));
}

TEST_F(MainToolStart, QuestionsAndPostsGoThroughTheServices)
{
    ui.queueYesNo(true);
    ui.queueYesNo(false);
    ui.queueAnswer(dx::ui::Answer::Cancel);
    EXPECT_EQ(EngineConfirm(QStringLiteral("Projekt"), QStringLiteral("Uložit?")), TConfirmResult::Yes);
    EXPECT_EQ(EngineConfirm(QStringLiteral("Projekt"), QStringLiteral("Uložit?")), TConfirmResult::No);
    EXPECT_EQ(EngineConfirm(QStringLiteral("Projekt"), QStringLiteral("Uložit?")), TConfirmResult::Cancel);
    // Nobody answering is a cancel too.
    EXPECT_EQ(EngineConfirm(QStringLiteral("Projekt"), QStringLiteral("Uložit?")), TConfirmResult::Cancel);
    const auto asked = ui.interactions(dx::ui::Interaction::Kind::AskYesNoCancel);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Projekt"));
    EXPECT_EQ(asked[0].text, QStringLiteral("Uložit?"));

    ::PostToMainTool(Text(119, QStringLiteral("Poslano = ano")));
    ProcessPendingMessages();
    EXPECT_EQ(GetParam(QStringLiteral("Poslano")), QStringLiteral("ano"));
}

namespace {

class RefusingTool : public TTool {
public:
    bool IsPossibleToQuit() override { return false; }
};

class AboutMainTool : public TMainTool {
public:
    QString program;
    QStringList arguments;

protected:
    bool StartDetached(const QString& p, const QStringList& a) override
    {
        program = p;
        arguments = a;
        return true;
    }
};

}  // namespace

TEST_F(MainToolStart, QuitIsRefusedWhileAToolCannotQuit)
{
    main->Options()->ProjectFile = QStringLiteral("nové.opr");
    auto* busy = new RefusingTool();
    main->AddTool(busy);
    ui.queueYesNo(true);
    bool handled = false;
    Deliver(main, Text(tm_QuitTask, QString()), &handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::AskYesNoCancel).empty());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Kavra01.ini")));
    main->FreeTool(busy);
    ui.queueYesNo(false);
    Deliver(main, Text(tm_QuitTask, QString()));
    ASSERT_EQ(ui.interactions(dx::ui::Interaction::Kind::AskYesNoCancel).size(), 1u);
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/Kavra01.ini")));
}

TEST_F(MainToolStart, AboutStartsTheCompanionProgramAndNamesAreRead)
{
    AboutMainTool about;
    const QString current = QDir::currentPath();
    auto* m = new TKavraMessage();
    m->CreateAll(32, nullptr, nullptr, nullptr, false);
    Deliver(&about, m);
    // The engine's current directory stays: the data directory is read
    // against it.
    EXPECT_EQ(QDir::currentPath(), current);
    EXPECT_EQ(about.program, TMainTool::ExePath() + QStringLiteral("KAVRAPanel"));
    ASSERT_EQ(about.arguments.size(), 2);
    EXPECT_TRUE(QFileInfo(about.arguments[0]).isAbsolute());
    EXPECT_EQ(about.arguments[1], QStringLiteral("1"));
    EXPECT_FALSE(TOldMainTool::ComputerName().isEmpty());
    EXPECT_FALSE(TOldMainTool::UserName().isEmpty());
}
