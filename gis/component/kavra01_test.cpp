// The embedded map component on the offscreen platform: activation over a
// data root of the test's own (the engine scripts, a registry of one unit
// and that unit's project with a small forest-unit map), the engine kept
// for the next activation, the events it forwards, the registry and
// user-data operations with their files, the map view through the link
// tool, and the answers of an inactive component.
#include "core/model/modules.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/component/kavra01.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/engine/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/index/registration.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/registration.h"
#include "gis/maptools/linktool.h"
#include "gis/maptools/positionmonitor.h"
#include "gis/maptools/registration.h"
#include "gis/maptools/selectors.h"
#include "gis/notes/notes.h"
#include "gis/projects/engineprojects.h"
#include "gis/render/interpretscript.h"
#include "gis/render/layers/registration.h"
#include "gis/render/registration.h"
#include "gis/tools/registration.h"
#include "gis/topology/registration.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "gis/window/graphicframe.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kUnit = QStringLiteral("601000");
const QString kYear = QStringLiteral("2021");
const QString kProject = QStringLiteral("LHP_601000_2021");

const TKavraModule kModules[] = {
    {"core", RegisterCoreClasses},
    {"core.stream", RegisterStreamClasses},
    {"script.line", RegisterScriptLineClasses},
    {"gis.geometry", RegisterGeometryClasses},
    {"gis.index", RegisterIndexClasses},
    {"gis.topology", RegisterTopologyClasses},
    {"gis.engine", RegisterEngineClasses},
    {"gis.exchange", RegisterExchangeClasses},
    {"gis.units", RegisterUnitClasses},
    {"gis.mapmodel", RegisterMapModelClasses},
    {"gis.render", RegisterRenderClasses},
    {"gis.render.layers", RegisterLayerRendererClasses},
    {"gis.app", RegisterMainToolClasses},
    {"gis.projects", RegisterProjectClasses},
    {"gis.tools", RegisterToolClasses},
    {"gis.maptools", RegisterMapToolClasses},
};

bool CopyTree(const QString& from, const QString& to)
{
    QDir source(QFileInfo(from).absoluteFilePath());
    if (!source.exists()) {
        ADD_FAILURE() << "no folder " << from.toStdString() << " in " << QDir::currentPath().toStdString();
        return false;
    }
    QDir().mkpath(to);
    QDirIterator it(
        source.absolutePath(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + u'/' + source.relativeFilePath(path);
        if (QFileInfo(path).isDir()) {
            QDir().mkpath(target);
        } else if (!QFile::copy(path, target)) {
            ADD_FAILURE() << "cannot copy " << path.toStdString() << " to " << target.toStdString();
            return false;
        }
    }
    return true;
}

void WriteText(const QString& file, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(text), text.size());
}

TElement* ModelElement(const QString& name)
{
    return World() ? World()->ObjectModel()->FindElementName(name) : nullptr;
}

// A square ring of the side around the point.
TAreaElement* Square(double x, double y, double side)
{
    auto* area = new TAreaElement();
    area->SetCoords({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
    area->RecalculateRect();
    return area;
}

// The project's data: the forest-unit model of unit 601000 of 2021 with
// compartment 1, sub-compartment a, stand 1 and the stand groups 1a1 and
// 1a2 side by side, each a square of 100 m; the parcel model and the
// layers.
void WriteUnitData(const QString& file)
{
    TOwnerEntity data;
    data.SetName(QStringLiteral("DATA"));
    auto* model = new Tgis_ForestModel();
    model->SetName(QStringLiteral("LHC"));
    data.AddElement(model);
    double x = -600000;
    for (const char* name : {"1a1", "1a2"}) {
        Tgis_PorostniSkupina* group = model->CreateSkupina(601000, 1, 1, "a", "1", name);
        ASSERT_NE(group, nullptr);
        group->SetGeometry(Square(x, -1100000, 100));
        // Filled in a plain colour of the palette.
        group->Znacka = 1;
        group->Barva = 4;
        x += 100;
    }
    model->ActualLHC()->ROK = 2021;
    model->UpdateAll();
    auto* parcels = new Tgis_ParcelModel();
    parcels->SetName(QStringLiteral("PARCELY"));
    data.AddElement(parcels);
    auto* layers = new TOwnerEntity();
    layers->SetName(QStringLiteral("LAYERS"));
    data.AddElement(layers);
    SaveElementFile(&data, file);
}

void WriteProjectFile(const QString& file, const QString& name)
{
    TKAVRALHCProject project;
    project.SetName(name);
    SaveElementFile(&project, file);
}

void WriteRegistry(const QString& file)
{
    TKavra01Projects registry;
    registry.SetName(QStringLiteral("PROJECTS"));
    TKavra01LHCInfo* entry = registry.NewLHCInfo();
    entry->SetLHCNumber(601000);
    entry->SetLHCYear(2021);
    entry->ProjectName = kProject;
    SaveElementFile(&registry, file);
}

// A root of the test's own: the engine scripts of the source tree, the
// store with the registry and the project directory with the unit's
// project, and an INI file whose script directory the component must
// override.
class Kavra01Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterKavraModules(kModules);
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + u'/';
        ASSERT_TRUE(CopyTree(QStringLiteral(DX_COMPONENT_SCRIPTS), root + "Skripty"));
        QDir().mkpath(root + "STORE");
        QDir().mkpath(root + "PROJEKTY");
        WriteRegistry(root + "STORE/PROJECTS.kvr");
        WriteProjectFile(Projects() + kProject + ".opr", kProject);
        WriteUnitData(Projects() + kProject + ".kvr");
        WriteText(root + "Kavra01.ini", "[Options]\r\nScriptDirectory=NOWHERE\r\nAllowContinual=True\r\n");
        savedRoot = GetRootDirectory();
    }
    void TearDown() override
    {
        component.reset();
        ProcessPendingMessages();
        delete World();
        SetRootDirectory(savedRoot);
        ResetEngineServiceDirectory();
        TMainTool::No_BDE = false;
    }
    // A component set up as the main window sets up its own.
    TKavra01* NewComponent()
    {
        component = std::make_unique<TKavra01>();
        component->SetDirectory_Root(root);
        component->SetDirectory_Script(QStringLiteral("Skripty"));
        component->SetDirectory_Store(QStringLiteral("STORE"));
        component->SetDirectory_Project(QStringLiteral("PROJEKTY"));
        component->SetNoProtocol(true);
        return component.get();
    }
    TKavra01* Activated()
    {
        TKavra01* k = NewComponent();
        k->SetActive(true);
        return k;
    }
    TKavra01Projects* Registry() { return dynamic_cast<TKavra01Projects*>(ModelElement("PROJECTS")); }
    QString Projects() { return root + "PROJEKTY/"; }

    QTemporaryDir dir;
    QString root, savedRoot;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TKavra01> component;
};

TEST_F(Kavra01Test, ActivationStartsTheEngineOnTheRootWithTheComponentsDirectories)
{
    EXPECT_EQ(World(), nullptr);
    TKavra01* k = NewComponent();
    k->SetUID(QStringLiteral("uzivatel"));
    EXPECT_FALSE(k->Active());
    EXPECT_FALSE(k->MapFrame()->isEnabled());
    ASSERT_EQ(k->MapFrame()->parentWidget(), k);

    k->SetActive(true);
    ASSERT_TRUE(k->Active());
    EXPECT_EQ(k->Error, 0);
    ASSERT_NE(World(), nullptr);
    TMainTool* main = TKavra01::EngineMainTool();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(World()->UID, "uzivatel");
    // The INI file of the root was read; its script directory gave way to
    // the component's, so the start scripts ran and built the data.
    EXPECT_TRUE(main->Options()->AllowContinual);
    EXPECT_EQ(main->Options()->ScriptDirectory, "Skripty");
    EXPECT_EQ(main->Options()->ProjectDirectory, "PROJEKTY");
    EXPECT_TRUE(main->NoProtocol);
    EXPECT_NE(ModelElement("DATA"), nullptr);
    ASSERT_NE(Registry(), nullptr);
    EXPECT_NE(Registry()->GetLHCInfo(kUnit.toInt(), kYear.toInt(), true), nullptr);
    EXPECT_EQ(k->FillLHCsString(), "\"" + kUnit + "_" + kYear + "\"");
}

TEST_F(Kavra01Test, DeactivationEmptiesTheModelAndTheNextActivationReusesTheEngine)
{
    TKavra01* k = Activated();
    ASSERT_TRUE(k->Active());
    TWorld* world = World();
    TMainTool* main = TKavra01::EngineMainTool();
    int newModels = 0;
    k->OnNewModel = [&] { ++newModels; };

    // Writing the value it has changes nothing.
    k->SetActive(true);
    EXPECT_EQ(newModels, 0);

    k->LoadProject(Projects() + kProject + ".opr");
    ASSERT_NE(k->Project(), nullptr);
    EXPECT_EQ(k->Project()->GetName(), kProject);

    k->SetActive(false);
    EXPECT_FALSE(k->Active());
    EXPECT_EQ(World(), world);
    EXPECT_EQ(TKavra01::EngineMainTool(), main);
    EXPECT_EQ(world->ObjectModel()->Count(), 0);
    EXPECT_EQ(main->Project(), nullptr);
    EXPECT_EQ(main->OnNewModelEvent, nullptr);
    EXPECT_EQ(main->On_FileAfterSaveEvent, nullptr);
    EXPECT_FALSE(k->MapFrame()->isEnabled());

    // Again on: the same world starts anew (a new object model, which the
    // component announces), not a second start of the engine.
    k->SetActive(true);
    ASSERT_TRUE(k->Active());
    EXPECT_EQ(World(), world);
    EXPECT_EQ(TKavra01::EngineMainTool(), main);
    EXPECT_EQ(newModels, 1);
    EXPECT_NE(Registry(), nullptr);
    EXPECT_NE(ModelElement("DATA"), nullptr);
}

// A world whose main tool is not the engine's cannot run the map: Error 1
// and the component stays off.
TEST_F(Kavra01Test, AWorldWithoutTheEnginesMainToolLeavesTheComponentOff)
{
    auto* world = new TWCSWorld();
    SetWorld(world);
    TKavra01* k = NewComponent();
    k->SetActive(true);
    EXPECT_FALSE(k->Active());
    EXPECT_EQ(k->Error, TKavra01::err_NotActive);
    EXPECT_EQ(World(), world);
}

// Every operation of a component that is off answers Error 1 and a value
// that is no success, whether it never ran or was switched off.
TEST_F(Kavra01Test, AnInactiveComponentAnswersItsErrorCodeNeverSuccess)
{
    struct Case {
        const char* name;
        std::function<bool(TKavra01&)> call;  // true: the answer is no success
    };
    const QString absent = root + "nic.kvr";
    const std::vector<Case> cases = {
        {"DeleteLHC", [](TKavra01& k) { return !k.DeleteLHC(601000, 2021); }},
        {"ChangeLHCYear", [](TKavra01& k) { return !k.ChangeLHCYear(601000, 2021, 2030); }},
        {"DeleteLHC_Continual", [](TKavra01& k) { return !k.DeleteLHC_Continual(601000, 2021); }},
        {"RenumberLHC", [](TKavra01& k) { return !k.RenumberLHC(601000, 601001); }},
        {"JoinProjects", [&](TKavra01& k) { return k.JoinProjects(absent) != 0; }},
        {"LHC_UserDataSplitted", [](TKavra01& k) { return !k.LHC_UserDataSplitted(601000, 2021); }},
        {"LHC_UserDataUUIDIsSet", [](TKavra01& k) { return !k.LHC_UserDataUUIDIsSet(601000, 2021); }},
        {"LHC_SplitUserData", [](TKavra01& k) { return !k.LHC_SplitUserData(601000, 2021); }},
        {"LHC_SetUserDataUUID", [](TKavra01& k) { return !k.LHC_SetUserDataUUID(601000, 2021, "u", true); }},
        {"DeleteUserLayer", [](TKavra01& k) { return !k.DeleteUserLayer(601000, 2021, "USR"); }},
        {"DeleteUserPhysicalLayer",
            [](TKavra01& k) { return !k.DeleteUserPhysicalLayer(601000, 2021, "USR", "ARE"); }},
        {"QueryUserLayerCounts",
            [](TKavra01& k) {
                TKavra01UserLayerCounts counts;
                return !k.QueryUserLayerCounts(601000, 2021, "USR", counts);
            }},
        {"NewProject",
            [&](TKavra01& k) {
                k.NewProject(absent, QString());
                return true;
            }},
        {"LoadProject",
            [&](TKavra01& k) {
                k.LoadProject(absent);
                return k.Project() == nullptr;
            }},
        {"ExecuteScript",
            [&](TKavra01& k) {
                k.ExecuteScript(absent);
                return true;
            }},
        {"SetMapInfo",
            [](TKavra01& k) {
                k.SetMapInfo({QStringLiteral("MSD=x")});
                return true;
            }},
        {"PrintToolOnPage", [](TKavra01& k) { return !k.PrintToolOnPage(QStringLiteral("mm")); }},
        {"ClearData",
            [](TKavra01& k) {
                k.ClearData();
                return true;
            }},
        {"NewKatastr",
            [&](TKavra01& k) {
                k.NewKatastr(absent, 5);
                return true;
            }},
        {"CHeckTheForest",
            [](TKavra01& k) {
                k.LHC = 601000;
                k.CHeckTheForest();
                return true;
            }},
        {"FindTheForest", [](TKavra01& k) { return k.FindTheForest() == nullptr; }},
        {"CHeckTheKatastr",
            [](TKavra01& k) {
                k.par_KATASTR = 5;
                k.CHeckTheKatastr();
                return true;
            }},
        {"ActualSelectName",
            [](TKavra01& k) {
                k.SetActualSelectName("Vyber");
                return k.ActualSelect() == nullptr;
            }},
        {"Scale", [](TKavra01& k) { return k.Scale() == 0; }},
        {"CenterX", [](TKavra01& k) { return k.CenterX() == 0; }},
        {"VirtualScale", [](TKavra01& k) { return k.VirtualScale() == 5000; }},
        {"ZoomIn",
            [](TKavra01& k) {
                k.ZoomIn();
                return true;
            }},
        {"ReView",
            [](TKavra01& k) {
                k.ReView();
                return true;
            }},
        {"Projection_Move", [](TKavra01& k) { return !k.Projection_Move(true); }},
        {"PrintLegendToCanvas",
            [](TKavra01& k) {
                int rows = 0;
                return !k.PrintLegendToCanvas(nullptr, 5000, QRect(), 0, false, false, rows);
            }},
    };
    auto runAll = [&](TKavra01& k, const char* when) {
        for (const Case& c : cases) {
            k.Error = 0;
            EXPECT_TRUE(c.call(k)) << c.name << " " << when;
            EXPECT_EQ(k.Error, TKavra01::err_NotActive) << c.name << " " << when;
        }
        // Reads that have their own answer while off.
        EXPECT_FALSE(k.Continual());
        EXPECT_EQ(k.CONTINUAL_ROK(), 0);
        EXPECT_EQ(k.ActualEditLayer(), "USR");
        EXPECT_EQ(k.FillLHCsString(), "");
        EXPECT_EQ(k.GetParam("X"), "");
        EXPECT_EQ(k.Projects(), nullptr);
        EXPECT_EQ(k.Maps(), nullptr);
    };
    TKavra01* k = NewComponent();
    runAll(*k, "before the first activation");
    EXPECT_EQ(World(), nullptr);

    k->SetActive(true);
    ASSERT_TRUE(k->Active());
    k->SetActive(false);
    const QStringList before = QDir(Projects()).entryList(QDir::Files);
    runAll(*k, "after a deactivation");
    EXPECT_EQ(QDir(Projects()).entryList(QDir::Files), before);
}

TEST_F(Kavra01Test, UnitAndYearTextSetsBothNumbers)
{
    const struct {
        const char* text;
        qint32 lhc, rok;
    } cases[] = {
        {"1234_2015", 1234, 2015},
        {"1234", 1234, 0},
        {"_2015", 0, 2015},
        {"abc_x", 0, 0},
        {"12_2015_3", 12, 0},
        {"", 0, 0},
    };
    TKavra01* k = NewComponent();
    for (const auto& c : cases) {
        k->LHC = -5;
        k->SetROK(-5);
        k->SetLHC_ROK(c.text);
        EXPECT_EQ(k->LHC, c.lhc) << c.text;
        EXPECT_EQ(k->ROK(), c.rok) << c.text;
        EXPECT_EQ(k->CONTINUAL_ROK(), 0) << c.text;
    }
    // While active the year reaches the main tool's continual year.
    k->SetActive(true);
    ASSERT_TRUE(k->Active());
    k->SetLHC_ROK("1234_2015");
    EXPECT_EQ(TKavra01::EngineMainTool()->ContinualYear, 2015);
    EXPECT_EQ(k->CONTINUAL_ROK(), 2015);
    k->SetCONTINUAL_ROK(2020);
    EXPECT_EQ(k->CONTINUAL_ROK(), 2020);
    EXPECT_EQ(k->ROK(), 2015);
}

TEST_F(Kavra01Test, PropertiesWrittenWhileOffApplyAtActivationAndPassOnWhileOn)
{
    TKavra01* k = NewComponent();
    k->SetNo_BDE(true);
    EXPECT_FALSE(TMainTool::No_BDE);
    k->SetActive(true);
    ASSERT_TRUE(k->Active());
    EXPECT_TRUE(TMainTool::No_BDE);
    TMainTool::No_BDE = false;
    // A read while active takes the switch's value first.
    EXPECT_FALSE(k->No_BDE());

    TMainTool* main = TKavra01::EngineMainTool();
    k->SetDirectory_Project(QStringLiteral("JINAM"));
    EXPECT_EQ(main->Options()->ProjectDirectory, "JINAM");
    k->SetNoProtocol(false);
    EXPECT_FALSE(main->NoProtocol);
    k->SetUID(QStringLiteral("druhy"));
    EXPECT_EQ(World()->UID, "druhy");
    k->SetParam(QStringLiteral("Jmeno"), QStringLiteral("Hodnota"));
    EXPECT_EQ(k->GetParam(QStringLiteral("Jmeno")), "Hodnota");
}

// The forwarders read the component's events when they fire; what is
// handed to the main tool as it is takes effect only at the next
// activation; progress is forwarded only when an event was there at
// activation.
TEST_F(Kavra01Test, EventsReachTheOwnerAsTheyWereHandedOver)
{
    TKavra01* k = NewComponent();
    k->SetActive(true);
    ASSERT_TRUE(k->Active());
    TMainTool* main = TKavra01::EngineMainTool();

    // Assigned after activation: the file event arrives, the chooser and the
    // progress do not reach the main tool.
    QStringList saved;
    k->On_FileAfterSave = [&](const QString& f) { saved << f; };
    k->On_SelectFile = [](const QString&, const QString&, const QString&, QString& f) {
        f = "x";
        return true;
    };
    k->On_Progress = [](qint64, int) {};
    main->PostTextMsg(tm_FileSaved, QStringLiteral("ulozeny.kvr"), main);
    ProcessPendingMessages();
    EXPECT_EQ(saved, QStringList {"ulozeny.kvr"});
    EXPECT_FALSE(main->On_SelectFile_Event);
    EXPECT_FALSE(main->On_Progress_Event);

    // The next activation hands them over.
    k->SetActive(false);
    QStringList progress;
    k->On_ProgressStart = [&](qint64 id, const QString& name, int mn, int mx, int pos) {
        progress << QString("start %1 %2 %3 %4 %5").arg(id).arg(name).arg(mn).arg(mx).arg(pos);
    };
    k->On_Progress = [&](qint64 id, int v) { progress << QString("pos %1 %2").arg(id).arg(v); };
    k->On_ProgressMax = [&](qint64 id, int v) { progress << QString("max %1 %2").arg(id).arg(v); };
    k->On_ProgressEnd = [&](qint64 id, int v) { progress << QString("end %1 %2").arg(id).arg(v); };
    k->On_ProgressText
        = [&](qint64 id, const QString& t) { progress << QString("text %1 %2").arg(id).arg(t); };
    k->SetActive(true);
    ASSERT_TRUE(k->Active());
    ASSERT_TRUE(main->On_SelectFile_Event);
    QString chosen;
    EXPECT_TRUE(main->On_SelectFile_Event("", "", "", chosen));
    EXPECT_EQ(chosen, "x");
    ASSERT_TRUE(main->On_Progress_Event);
    progress.clear();
    for (int kind : {10, 11, 12, 13, 14, 15, 9}) main->On_Progress_Event(7, kind, "Nazev", "Text", 2, 9, 5);
    EXPECT_EQ(
        progress, (QStringList {"start 7 Nazev 2 9 2", "pos 7 5", "max 7 9", "end 7 0", "text 7 Text"}));

    // The main tool's notifications.
    QStringList heard;
    k->OnNewDATA = [&] { heard << "data"; };
    k->OnRastersChange = [&] { heard << "rasters"; };
    k->OnMapsChange = [&] { heard << "maps"; };
    k->OnVrsChange = [&] { heard << "vrs"; };
    k->OnTypChange = [&] { heard << "typ"; };
    k->OnGeneralEvent = [&](const QString& id, const QString& v) { heard << id + "=" + v; };
    k->OnSaveUserData = [&](bool& toSave) {
        heard << "save";
        toSave = false;
    };
    k->OnContinualChanged = [&](bool on) { heard << (on ? "continual on" : "continual off"); };
    main->OnNewDATAEvent();
    main->OnRastersChangeEvent();
    main->OnMapsCHangeEvent();
    main->OnVrsChangeEvent();
    main->OnTypChangeEvent();
    main->SetGeneralEvent(QStringLiteral("Klic & Hodnota"));
    bool toSave = true;
    main->OnSaveUserdataEvent(toSave);
    main->OnContinualChangeEvent(true);
    EXPECT_EQ(heard,
        (QStringList {"data", "rasters", "maps", "vrs", "typ", "Klic=Hodnota", "save", "continual on"}));
    EXPECT_FALSE(toSave);
}

// The fault this guards against: the main tool kept the component's
// forwarders after the component was gone and called into freed memory
// (AddressSanitizer reports it) at its next notification.
TEST_F(Kavra01Test, DestroyingAnActiveComponentLeavesNoHookBehind)
{
    TKavra01* k = Activated();
    ASSERT_TRUE(k->Active());
    TMainTool* main = TKavra01::EngineMainTool();
    TWorld* world = World();
    k->OnNewModel = [] {};
    k->On_FileAfterSave = [](const QString&) {};
    component.reset();

    EXPECT_FALSE(main->OnNewModelEvent);
    EXPECT_FALSE(main->OnNewDATAEvent);
    EXPECT_FALSE(main->OnContinualChangeEvent);
    EXPECT_FALSE(main->On_FileAfterSaveEvent);
    EXPECT_FALSE(main->On_FileBeforeLoadEvent);
    EXPECT_FALSE(main->On_Progress_Event);
    // The engine goes on without it: a notification and a file event reach
    // nobody, and a new component runs the same engine.
    main->CreateNewModel();
    main->PostTextMsg(tm_FileSaved, QStringLiteral("po.kvr"), main);
    ProcessPendingMessages();
    EXPECT_EQ(World(), world);

    TKavra01* again = Activated();
    EXPECT_TRUE(again->Active());
    EXPECT_EQ(TKavra01::EngineMainTool(), main);
    EXPECT_NE(Registry(), nullptr);
}

TEST_F(Kavra01Test, RegistryOperationsCheckBeforeTheyTouchAFile)
{
    TKavra01* k = Activated();
    ASSERT_TRUE(k->Active());
    ASSERT_NE(Registry(), nullptr);
    const QStringList files = QDir(Projects()).entryList(QDir::Files);

    // A unit and year the registry does not have.
    EXPECT_FALSE(k->DeleteLHC(601000, 1999));
    EXPECT_EQ(k->Error, TKavra01::err_NotRegistered);
    EXPECT_FALSE(k->ChangeLHCYear(601000, 1999, 2030));
    EXPECT_EQ(k->Error, TKavra01::err_NotRegistered);
    EXPECT_FALSE(k->LHC_UserDataSplitted(777, 2021));
    EXPECT_EQ(k->Error, TKavra01::err_NotRegistered);

    // A target year the unit already has.
    TKavra01LHCInfo* other = Registry()->NewLHCInfo();
    other->SetLHCNumber(601000);
    other->SetLHCYear(2030);
    other->ProjectName = QStringLiteral("LHP_601000_2030");
    EXPECT_FALSE(k->ChangeLHCYear(601000, 2021, 2030));
    EXPECT_EQ(k->Error, TKavra01::err_YearExists);
    EXPECT_EQ(QDir(Projects()).entryList(QDir::Files), files);
    Registry()->LHCs()->FreeElement(other);

    // No registry at all.
    World()->ObjectModel()->FreeElement(Registry());
    EXPECT_FALSE(k->DeleteLHC(601000, 2021));
    EXPECT_EQ(k->Error, TKavra01::err_NoRegistry);
    EXPECT_FALSE(k->LHC_UserDataUUIDIsSet(601000, 2021));
    EXPECT_EQ(k->Error, TKavra01::err_NoRegistry);
    EXPECT_EQ(k->FillLHCsString(), "");
    EXPECT_EQ(QDir(Projects()).entryList(QDir::Files), files);
}

TEST_F(Kavra01Test, ChangingAUnitsYearRenamesItsFilesAndItsEntry)
{
    TKavra01* k = Activated();
    ASSERT_TRUE(k->Active());
    WriteText(Projects() + "USERDATA_601000_2021.kvr", "x");
    QStringList moved;
    k->On_FileAfterSave = [&](const QString& f) { moved << QFileInfo(f).fileName(); };

    ASSERT_TRUE(k->ChangeLHCYear(601000, 2021, 2030)) << k->Error;
    EXPECT_EQ(k->Error, 0);
    const QString p2 = QStringLiteral("LHP_601000_2030");
    EXPECT_EQ(QDir(Projects()).entryList(QDir::Files),
        (QStringList {p2 + ".kvr", p2 + ".opr", "USERDATA_601000_2030.kvr"}));
    std::unique_ptr<TElement> project(LoadElementFile(Projects() + p2 + ".opr"));
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetName(), p2);
    EXPECT_TRUE(moved.contains("USERDATA_601000_2030.kvr"));

    // The registry in memory and on disk.
    TKavra01LHCInfo* entry = Registry()->GetLHCInfo(601000, 2030, true);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ProjectName, p2);
    EXPECT_EQ(entry->GetName(), "601000_2030");
    EXPECT_EQ(Registry()->GetLHCInfo(601000, 2021, true), nullptr);
    std::unique_ptr<TElement> stored(LoadElementFile(root + "STORE/PROJECTS.kvr"));
    auto* registry = dynamic_cast<TKavra01Projects*>(stored.get());
    ASSERT_NE(registry, nullptr);
    ASSERT_NE(registry->GetLHCInfo(601000, 2030, true), nullptr);
    EXPECT_EQ(registry->GetLHCInfo(601000, 2030, true)->ProjectName, p2);
    EXPECT_EQ(registry->GetLHCInfo(601000, 2021, true), nullptr);

    // The project opens under its new name.
    k->LHC = 601000;
    k->SetROK(2030);
    k->CHeckTheForest();
    EXPECT_EQ(k->Error, 0);
    ASSERT_NE(k->Project(), nullptr);
    EXPECT_EQ(k->Project()->GetName(), p2);
}

TEST_F(Kavra01Test, DeletingAUnitRemovesItsThreeFilesAndItsEntry)
{
    TKavra01* k = Activated();
    ASSERT_TRUE(k->Active());
    // A unit of year 0 names its user data with the 0.
    TKavra01LHCInfo* twelve = Registry()->NewLHCInfo();
    twelve->SetLHCNumber(12);
    twelve->SetLHCYear(0);
    twelve->ProjectName = QStringLiteral("LHP_12_0");
    for (const char* name : {"USERDATA_12_0.kvr", "LHP_12_0.opr", "LHP_12_0.kvr", "USERDATA_601000_2021.kvr"})
        WriteText(Projects() + name, "x");
    QStringList deleted;
    k->On_FileDelete = [&](const QString& f) { deleted << QFileInfo(f).fileName(); };

    ASSERT_TRUE(k->DeleteLHC(12, 0));
    EXPECT_EQ(k->Error, 0);
    EXPECT_EQ(QDir(Projects()).entryList(QDir::Files),
        (QStringList {kProject + ".kvr", kProject + ".opr", "USERDATA_601000_2021.kvr"}));
    EXPECT_EQ(Registry()->GetLHCInfo(12, 0, true), nullptr);
    deleted.sort();
    EXPECT_EQ(deleted, (QStringList {"LHP_12_0.kvr", "LHP_12_0.opr", "USERDATA_12_0.kvr"}));
    EXPECT_EQ(k->FillLHCsString(), "\"601000_2021\"");
    std::unique_ptr<TElement> stored(LoadElementFile(root + "STORE/PROJECTS.kvr"));
    auto* registry = dynamic_cast<TKavra01Projects*>(stored.get());
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->GetLHCInfo(12, 0, true), nullptr);
    EXPECT_NE(registry->GetLHCInfo(601000, 2021, true), nullptr);
}

TEST_F(Kavra01Test, ForestCheckOpensTheUnitsProjectOnce)
{
    TKavra01* k = Activated();
    ASSERT_TRUE(k->Active());
    const struct {
        qint32 lhc, rok;
        int error;
    } failing[] = {{0, 2021, TKavra01::err_NoNumber}, {-3, 0, TKavra01::err_NoNumber},
        {777, 2021, TKavra01::err_NotRegistered}};
    for (const auto& c : failing) {
        k->LHC = c.lhc;
        k->SetROK(c.rok);
        k->CHeckTheForest();
        EXPECT_EQ(k->Error, c.error) << c.lhc;
        EXPECT_EQ(k->Project(), nullptr) << c.lhc;
    }
    k->LHC = 601000;
    k->SetROK(2021);
    int files = 0;
    k->On_FileBeforeLoad = [&](const QString&) { ++files; };
    // The check leaves Error as it is when it passes.
    k->Error = 0;
    k->CHeckTheForest();
    EXPECT_EQ(k->Error, 0);
    ASSERT_NE(k->Project(), nullptr);
    EXPECT_EQ(k->Project()->GetName(), kProject);
    const int loaded = files;
    EXPECT_GT(loaded, 0);
    // The project is open: nothing is read again.
    k->CHeckTheForest();
    EXPECT_EQ(files, loaded);
    // The unit of the data, cut back to what exists.
    k->ODDELENI = 99999;
    k->DILEC = "q";
    ASSERT_NE(k->FindTheForest(), nullptr);
    EXPECT_EQ(k->LHC, 601000);
    EXPECT_EQ(k->ODDELENI, -1);
    EXPECT_EQ(k->DILEC, "");

    // ClearIfLHCNotFound empties the data of a unit not found.
    auto units = [] {
        auto* data = dynamic_cast<TEntity*>(ModelElement("DATA"));
        auto* model = data ? dynamic_cast<TEntity*>(data->FindElementName("LHC")) : nullptr;
        return model ? model->Count() : -1;
    };
    const int before = units();
    EXPECT_GT(before, 0);
    k->LHC = 0;
    k->CHeckTheForest();
    EXPECT_EQ(units(), before);
    k->ClearIfLHCNotFound = true;
    k->CHeckTheForest();
    EXPECT_EQ(k->Error, TKavra01::err_NoNumber);
    EXPECT_EQ(units(), 0);
}

TEST_F(Kavra01Test, SelectionSetsAreFoundByNameUnderTheDataLayers)
{
    TKavra01* k = Activated();
    ASSERT_TRUE(k->Active());
    auto* data = dynamic_cast<TEntity*>(ModelElement("DATA"));
    ASSERT_NE(data, nullptr);
    auto* layers = new TOwnerEntity();
    layers->SetName("Layers");
    data->AddElement(layers);
    auto* set = new TRectEntity();
    set->SetName("Vyber");
    layers->AddElement(set);

    k->SetActualSelectName("Neni");
    EXPECT_EQ(k->Error, TKavra01::err_NoSelectSet);
    EXPECT_EQ(k->ActualSelect(), nullptr);
    k->SetActualSelectName("vyber");
    EXPECT_EQ(k->Error, 0);
    ASSERT_EQ(k->ActualSelect(), set);

    auto* unit = new Tgis_PorostniSkupina();
    unit->SetName("1a");
    k->AddToSelect(unit);
    EXPECT_EQ(set->Count(), 1);
    k->ClearTheSelect();
    EXPECT_EQ(set->Count(), 0);

    // A new object model forgets the set.
    TKavra01::EngineMainTool()->CreateNewModel();
    EXPECT_EQ(k->ActualSelect(), nullptr);
}

TEST_F(Kavra01Test, UserLayersAndPaletteColours)
{
    TKavra01* k = Activated();
    ASSERT_TRUE(k->Active());
    // The user layers of the loading script, else a list of the test's own.
    auto* layers = dynamic_cast<TEntity*>(ModelElement("UserLayers"));
    if (!layers) {
        layers = new TOwnerEntity();
        layers->SetName("UserLayers");
        World()->ObjectModel()->AddElement(layers);
    }
    layers->FreeAll();
    for (const auto& [name, restriction] :
        {std::pair {"USR", 0}, {"POZN", 1}, {"ZAMCENA", 2}, {"SKRYTA", 5}}) {
        auto* info = new TKavra01UserLayerInfo();
        info->SetName(name);
        info->Restriction = restriction;
        layers->AddElement(info);
    }
    QStringList list {"stare"};
    k->FillEditLayersList(&list);
    EXPECT_EQ(list, (QStringList {"USR", "POZN"}));
    k->SetActualEditLayer("POZN");
    EXPECT_EQ(k->ActualEditLayer(), "POZN");

    // A direct colour passes, an index past the palette is black.
    EXPECT_NE(TKavra01::KavraIndexToColor(32768 | 0x1F), 0);
    EXPECT_EQ(TKavra01::KavraIndexToColor(30000), 0);
}

// The map link tool and its monitor exist only while the component is on;
// a second activation leaves exactly one.
TEST_F(Kavra01Test, TheMapLinkToolLivesWhileTheComponentIsOn)
{
    auto linkTools = [] {
        int n = 0;
        TMainTool* main = TKavra01::EngineMainTool();
        for (int i = 0; main && i < main->ToolCount(); ++i)
            if (dynamic_cast<TGraphicLinkTool*>(main->Tool(i))) ++n;
        return n;
    };
    TKavra01* k = NewComponent();
    k->SetMonitorCoords(true);
    k->SetMonitorLHC(true);
    EXPECT_EQ(k->Tool(), nullptr);
    EXPECT_EQ(k->Monitor(), nullptr);
    k->SetActive(true);
    ASSERT_TRUE(k->Active());
    ASSERT_NE(k->Tool(), nullptr);
    EXPECT_EQ(k->MapFrame()->Tool(), k->Tool());
    EXPECT_TRUE(k->MapFrame()->isEnabled());
    ASSERT_NE(k->Monitor(), nullptr);
    EXPECT_TRUE(k->Monitor()->MonitorCoords);
    EXPECT_TRUE(k->Monitor()->MonitorLHC);
    EXPECT_FALSE(k->Monitor()->MonitorParcely);
    k->SetMonitorParcely(true);
    EXPECT_TRUE(k->Monitor()->MonitorParcely);
    EXPECT_EQ(linkTools(), 1);
    k->SetActive(true);
    EXPECT_EQ(linkTools(), 1);

    k->SetActive(false);
    EXPECT_EQ(k->Tool(), nullptr);
    EXPECT_EQ(k->Monitor(), nullptr);
    EXPECT_EQ(k->MapFrame()->Tool(), nullptr);
    EXPECT_EQ(linkTools(), 0);
    k->SetActive(true);
    EXPECT_EQ(linkTools(), 1);
    EXPECT_EQ(k->MapFrame()->Tool(), k->Tool());
}

// The fault this guards against: a component destroyed while on left its
// link tool in the main tool with the freed map frame and the component's
// handlers (AddressSanitizer reports the use at the next map message).
TEST_F(Kavra01Test, DestroyingAnActiveComponentFreesItsLinkTool)
{
    TKavra01* k = Activated();
    ASSERT_TRUE(k->Active());
    TMainTool* main = TKavra01::EngineMainTool();
    const quint32 link = ElementHandle(k->Tool());
    const quint32 monitor = ElementHandle(k->Monitor());
    k->OnSelect = [] {};
    component.reset();
    EXPECT_EQ(ElementFromHandle(link), nullptr);
    EXPECT_EQ(ElementFromHandle(monitor), nullptr);
    for (int i = 0; i < main->ToolCount(); ++i)
        EXPECT_EQ(dynamic_cast<TGraphicLinkTool*>(main->Tool(i)), nullptr);
    ProcessPendingMessages();
}

TEST_F(Kavra01Test, SelectionsInTheMapSetThePlaceAndRaiseOnSelect)
{
    TKavra01* k = Activated();
    ASSERT_TRUE(k->Active());
    ASSERT_NE(k->Tool(), nullptr);
    int selects = 0;
    k->OnSelect = [&] { ++selects; };

    Tgis_ForestModel model;
    Tgis_PorostniSkupina* group = model.CreateSkupina(42, 1, 7, "b", "3", "2b3");
    ASSERT_NE(group, nullptr);
    // A part of no parcel in no cadastral area reads as such.
    auto part = std::make_unique<Tgis_ParcelaCast>();
    k->par_KATASTR = 99;
    k->par_CISLO = 99;
    k->par_PODLOMENI = 99;
    auto groupSelector = std::make_unique<Tgis_PorostniSkupinaSelector>();
    groupSelector->SelX = -600050;
    groupSelector->SelY = -1100050;
    auto other = std::make_unique<TOwnerEntity>();

    struct Case {
        const char* name;
        bool client;
        TElement* element;
        bool skupina, parcela;
        int selects;
    };
    const Case cases[] = {
        {"stand group", false, group, true, false, 1},
        {"parcel part", false, part.get(), false, true, 1},
        {"nothing", false, nullptr, false, false, 0},
        {"selector outside client mode", false, groupSelector.get(), false, false, 0},
        {"selector in client mode", true, groupSelector.get(), true, false, 1},
        {"other element in client mode", true, other.get(), false, false, 1},
    };
    for (const Case& c : cases) {
        k->SetClient(c.client);
        k->SkupinaSelected = !c.skupina;
        k->ParcelaSelected = !c.parcela;
        selects = 0;
        k->Tool()->OnSelect(c.element);
        EXPECT_EQ(k->SkupinaSelected, c.skupina) << c.name;
        EXPECT_EQ(k->ParcelaSelected, c.parcela) << c.name;
        EXPECT_EQ(selects, c.selects) << c.name;
    }
    // What the two hits wrote.
    EXPECT_EQ(k->LHC, 42);
    EXPECT_EQ(k->ODDELENI, 7);
    EXPECT_EQ(k->DILEC, "b");
    EXPECT_EQ(k->POROST, "3");
    EXPECT_EQ(k->SKUPINA, "2b3");
    EXPECT_EQ(k->par_KATASTR, -1);
    EXPECT_EQ(k->par_CISLO, 0);
    EXPECT_EQ(k->par_PODLOMENI, 0);
    EXPECT_EQ(k->SelX, -600050);
    EXPECT_EQ(k->SelY, -1100050);
}

// The view through the link tool on a shown component: the unit's stand
// group fitted, zoomed by 1.5, the centre written by hand announced once by
// the next redraw; the map image exported.
TEST_F(Kavra01Test, TheViewFollowsTheHostsPlace)
{
    TKavra01* k = NewComponent();
    k->resize(400, 300);
    k->show();
    k->SetActive(true);
    ASSERT_TRUE(k->Active());
    int announced = 0;
    k->OnProjectionCHanged = [&](double, double, double, double) { ++announced; };

    k->LHC = 601000;
    k->SetROK(2021);
    // The map shows the unit's data, which the host's script gives it.
    k->CHeckTheForest();
    ASSERT_NE(k->Project(), nullptr);
    k->Tool()->SetInput(ModelElement("DATA"));
    ProcessPendingMessages();
    k->ODDELENI = 1;
    k->DILEC = "a";
    k->POROST = "1";
    k->SKUPINA = "1a2";
    k->ShowTheForest(true);
    EXPECT_EQ(k->Error, 0);
    EXPECT_EQ(k->SKUPINA, "1a2");
    // The second square's centre.
    EXPECT_NEAR(k->CenterX(), -599850, 1);
    EXPECT_NEAR(k->CenterY(), -1099950, 1);
    const double fitted = k->Scale();
    EXPECT_GT(fitted, 0);

    // A stand group that does not exist: the view fits its stand and the
    // name is cut back.
    k->SKUPINA = "9z9";
    k->ShowTheForest(false);
    EXPECT_EQ(k->SKUPINA, "");
    EXPECT_EQ(k->POROST, "1");
    EXPECT_NEAR(k->CenterX(), -599900, 1);

    const double before = k->Scale();
    k->ZoomIn();
    EXPECT_EQ(k->Error, 0);
    EXPECT_NEAR(k->Scale(), before / 1.5, before * 1e-9);
    k->ZoomOut();
    EXPECT_NEAR(k->Scale(), before, before * 1e-9);

    announced = 0;
    k->SetCenterX(-599000);
    EXPECT_TRUE(k->ManualProjectionChange);
    k->ReView();
    EXPECT_FALSE(k->ManualProjectionChange);
    const int once = announced;
    EXPECT_GE(once, 1);
    k->ReView();
    EXPECT_EQ(announced, once);
    EXPECT_NEAR(k->CenterX(), -599000, 1e-6);

    // The image: JPEG with the quality and pixel format cut to their range.
    k->JPGCompressionQuality = 150;
    k->JPGPixelFormat = 5;
    k->ExportToJPGFile(root + "mapa.jpg");
    EXPECT_EQ(k->JPGCompressionQuality, 100);
    EXPECT_EQ(k->JPGPixelFormat, 1);
    QImageReader jpeg(root + "mapa.jpg");
    EXPECT_EQ(jpeg.format(), "jpeg");
    const QImage read = jpeg.read();
    EXPECT_EQ(read.size(), k->MapFrame()->ImageBitmap()->size());
    EXPECT_TRUE(read.isGrayscale());
    k->ExportToBMPFile(root + "mapa.bmp");
    EXPECT_EQ(QImageReader(root + "mapa.bmp").format(), "bmp");
}

TEST_F(Kavra01Test, ALookupThatFindsNoUnitLeavesThePlaceTheHostWrote)
{
    TKavra01* k = Activated();
    ASSERT_TRUE(k->Active());
    k->LHC = 601000;
    k->SetROK(2021);
    k->CHeckTheForest();
    ASSERT_NE(k->ForestModel(), nullptr);
    const struct {
        const char* name;
        std::function<Tgis_ForestUnit*()> run;
    } lookups[] = {
        {"find", [k] { return k->FindTheForest(); }},
        {"show",
            [k] {
                k->ShowTheForest(true);
                return nullptr;
            }},
        {"highlight",
            [k] {
                k->HighlightTheForest();
                return nullptr;
            }},
    };
    for (const auto& c : lookups) {
        SCOPED_TRACE(c.name);
        // A unit the loaded data do not hold.
        k->LHC = 777;
        k->SetROK(2021);
        k->ODDELENI = 5;
        k->DILEC = "b";
        k->POROST = "2";
        k->SKUPINA = "3";
        EXPECT_EQ(c.run(), nullptr);
        EXPECT_EQ(k->LHC, 777);
        EXPECT_EQ(k->ROK(), 2021);
        EXPECT_EQ(k->ODDELENI, 5);
        EXPECT_EQ(k->DILEC, "b");
        EXPECT_EQ(k->POROST, "2");
        EXPECT_EQ(k->SKUPINA, "3");
    }
    // A place that exists in part is still cut back to what exists.
    k->LHC = 601000;
    k->ODDELENI = 1;
    k->DILEC = "a";
    k->POROST = "1";
    k->SKUPINA = "9z9";
    Tgis_ForestUnit* stand = k->FindTheForest();
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(stand->GetName(), "1");
    EXPECT_EQ(k->SKUPINA, "");
    EXPECT_EQ(k->POROST, "1");
}

TEST_F(Kavra01Test, TheMapDrawsTheProjectsDataByTheEngineScriptsRules)
{
    TKavra01* k = NewComponent();
    k->resize(400, 300);
    k->show();
    k->SetActive(true);
    ASSERT_TRUE(k->Active());
    TGraphicLinkTool* link = k->Tool();
    ASSERT_NE(link, nullptr);
    TInterpretScript* rules = link->InterpretScript();
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->PassesCount(), 2);
    // The rules left the object model for the renderer.
    EXPECT_EQ(ModelElement("MAPRULES"), nullptr);

    k->LHC = 601000;
    k->SetROK(2021);
    k->ODDELENI = 1;
    k->DILEC = "a";
    k->POROST = "1";
    k->SKUPINA = "1a1";
    // The project's data become the map's input when they are loaded,
    // without the host giving them to the map.
    k->ShowTheForest(false);
    EXPECT_EQ(k->Error, 0);
    ProcessPendingMessages();
    // The map's input is the project's data.
    auto* envelope = dynamic_cast<TEntity*>(link->Input());
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->FindElementName("DATA"), ModelElement("DATA"));

    // A second activation takes the rules again.
    k->SetActive(false);
    k->SetActive(true);
    ASSERT_NE(k->Tool(), nullptr);
    EXPECT_NE(k->Tool()->InterpretScript(), nullptr);
}

TEST_F(Kavra01Test, ViewChangesInContinualModeRunALoadingPass)
{
    TKavra01* k = NewComponent();
    k->resize(400, 300);
    k->show();
    k->SetActive(true);
    ASSERT_TRUE(k->Active());
    int starts = 0, ends = 0;
    k->OnContinualLoadStart = [&] { ++starts; };
    k->OnContinualLoadEnd = [&] { ++ends; };
    // Outside continual mode a view change loads nothing.
    k->ZoomIn();
    EXPECT_EQ(starts, 0);
    k->SetContinual(true);
    ASSERT_TRUE(k->Continual());
    // The continual set with its list of what is loaded.
    TObjectModel* model = World()->ObjectModel();
    if (!model->FindElementName("CONT")) {
        auto* cont = new TOwnerEntity();
        cont->SetName("CONT");
        model->AddElement(cont);
    }
    auto* cont = dynamic_cast<TEntity*>(model->FindElementName("CONT"));
    ASSERT_NE(cont, nullptr);
    if (!cont->FindElementName("LOAD")) {
        auto* load = new TOwnerEntity();
        load->SetName("LOAD");
        cont->AddElement(load);
    }
    starts = ends = 0;
    k->ZoomOut();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    k->SetCenterX(k->CenterX() + 10);
    k->ReView();
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(Kavra01Test, ANoteIsCopiedAsItsOwnCopyAndMovedWithANewIdentity)
{
    TKavra01* k = NewComponent();
    k->SetUID("kopie");
    TGeometryElementCollection from, to;
    auto* note = new Tgis_Note();
    note->Text = "pařez";
    note->Symbol = 7;
    note->CreateUUID();
    from.AddElement(note);
    k->Error = 0;
    EXPECT_EQ(k->CopyGeometryFromTo(note, &from, &to), 0);
    EXPECT_EQ(k->Error, 0);
    ASSERT_EQ(to.Count(), 1);
    auto* copy = dynamic_cast<Tgis_Note*>(to.Get(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, note);
    EXPECT_EQ(copy->Text, "pařez");
    EXPECT_EQ(copy->Symbol, 7);
    EXPECT_NE(copy->UUID(), note->UUID());
    EXPECT_EQ(copy->UID(), "kopie");
    EXPECT_EQ(from.Count(), 1);

    const QString old = note->UUID();
    EXPECT_EQ(k->MoveGeometryFromTo(note, &from, &to), 0);
    EXPECT_EQ(k->Error, 0);
    EXPECT_EQ(from.Count(), 0);
    ASSERT_EQ(to.Count(), 2);
    EXPECT_EQ(to.Get(1), note);
    EXPECT_NE(note->UUID(), old);
}

// The stand group in view is filled in its colour over the white page.
TEST_F(Kavra01Test, TheStandGroupsAreDrawnInTheirColours)
{
    TKavra01* k = NewComponent();
    k->resize(400, 300);
    k->show();
    k->SetActive(true);
    ASSERT_TRUE(k->Active());
    k->Tool()->SetPageColor(0xFFFFFF);
    k->LHC = 601000;
    k->SetROK(2021);
    k->ODDELENI = 1;
    k->DILEC = "a";
    k->POROST = "1";
    k->SKUPINA = "1a1";
    k->ShowTheForest(false);
    ProcessPendingMessages();
    const QImage* image = k->MapFrame()->ImageBitmap();
    ASSERT_NE(image, nullptr);
    const QColor centre = image->pixelColor(image->width() / 2, image->height() / 2);
    EXPECT_NE(centre, QColor(Qt::white));
    EXPECT_NE(centre, QColor(Qt::black));
}

}  // namespace
