// The map actions: the list keeps its link with the map component both
// ways and hands its client flag to every action; the actions of the
// existing map tools make their tool once with the action's settings, and
// the link tool's group selects it when the action runs; the actions of
// tools still missing are disabled and say so when run.
#include "gis/maptools/interactive.h"
#include "gis/maptools/mapactions.h"
#include "gis/maptools/maptools_test.h"
#include "gis/maptools/selectors.h"

namespace {

// The component's side of the link.
class Host : public TKavraListHost {
public:
    TKavraActionList* KavraActionList() const override { return list; }
    void SetKavraActionList(TKavraActionList* l) override
    {
        ++writes;
        if (l == list) return;
        list = l;
        if (l) l->SetKavra01(this);
    }
    TKavraActionList* list = nullptr;
    int writes = 0;
};

using MapActionsTest = LinkToolTest;

TEST_F(MapActionsTest, TheListAndTheComponentKeepEachOtherInStep)
{
    Host host;
    auto list = std::make_unique<TKavraActionList>();
    list->SetKavra01(&host);
    EXPECT_EQ(host.list, list.get());
    EXPECT_EQ(list->Kavra01(), &host);
    const int writes = host.writes;
    host.SetKavraActionList(list.get());
    list->SetKavra01(&host);
    EXPECT_EQ(host.writes, writes + 1);
    list.reset();
    EXPECT_EQ(host.list, nullptr);
}

TEST_F(MapActionsTest, TheMainWindowsActionsMakeTheirToolsWithTheirSettings)
{
    TKavraActionList list;
    FillMainWindowActions(list);
    ASSERT_EQ(list.Count(), 10);
    // The client flag reaches every action, also those without a tool yet.
    list.SetCLient(true);
    for (const auto& a : list.Actions()) EXPECT_TRUE(a->CLient()) << a->ClassName().toStdString();

    int dialogs = 0;
    auto* groups = dynamic_cast<Tgis_SkupinaSelectAction*>(list.Action(2));
    ASSERT_NE(groups, nullptr);
    groups->OnDialog = [&dialogs] { ++dialogs; };
    EXPECT_EQ(groups->Shift(), 0);
    link->LinkTools()->SetActionList(&list);

    const struct {
        int index;
        const char* actionClass;
        const char* toolClass;  // empty: no tool yet
        const char* caption;
        bool enabled;
    } cases[] = {
        {0, "TViewerAction", "TStandardViewer", "Změna výřezu", true},
        {1, "TShiftImageAction", "TShiftImage", "Posun", true},
        {2, "Tgis_SkupinaSelectAction", "Tgis_PorostniSkupinaSelector", "Výběr porostní skupiny", true},
        {3, "Tgis_ParcelaSelectAction", "Tgis_ParcelaCastSelector", "Výběr parcely", true},
        {4, "TMeasureLengthAction", "", "Měření délek", false},
        {5, "TMeasureAreaAction", "", "Měření ploch", false},
        {6, "TPolyLineEditorAction", "", "Editace linií", false},
        {7, "TPolyLineEditorAction", "", "Oprava linií", false},
        {8, "TAreaEditorAction", "", "Editace ploch", false},
        {9, "TRasterManipulatorAction", "", "Rastry", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actionClass);
        auto* action = dynamic_cast<TToolAction*>(list.Action(c.index));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->ClassName(), c.actionClass);
        EXPECT_EQ(action->Caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(action->Enabled, c.enabled);
        TTool* tool = action->Tool();
        EXPECT_EQ(tool ? tool->ClassName() : QString(), c.toolClass);
        if (!tool) continue;
        EXPECT_TRUE(tool->Client);
        EXPECT_EQ(dynamic_cast<TDeviceTool*>(tool)->Device(), link->Device());
        // Running the action selects its tool.
        action->Execute();
        DrainEngineMessages();
        EXPECT_EQ(link->GetActiveTool(), tool);
        EXPECT_TRUE(action->Checked);
    }
    auto* viewer = dynamic_cast<TInterfaceTool*>(dynamic_cast<TToolAction*>(list.Action(0))->Tool());
    auto* pan = dynamic_cast<TInterfaceTool*>(dynamic_cast<TToolAction*>(list.Action(1))->Tool());
    EXPECT_TRUE(viewer->CanBeFlash);
    EXPECT_TRUE(pan->CanBeFlash && pan->ShareInput);
    // The tools answer to their class names, the actions keep theirs.
    link->SetActiveToolName("TShiftImage");
    EXPECT_EQ(link->GetActiveTool(), pan);
    EXPECT_EQ(list.Action(1)->Name, "TShiftImageAction");
    auto* selector = dynamic_cast<TGraphicSelector*>(groups->Tool());
    ASSERT_TRUE(selector && selector->OnDialog);
    selector->OnDialog();
    EXPECT_EQ(dialogs, 1);

    // The settings of the missing tools are kept as the window gives them.
    auto* area = dynamic_cast<TMeasureAreaAction*>(list.Action(5));
    EXPECT_TRUE(area->UsePattern);
    EXPECT_EQ(area->UserScript, "VIRERA\\MeasureArea_Dialog.oil");
    auto* edit = dynamic_cast<TPolyLineEditorAction*>(list.Action(6));
    auto* fix = dynamic_cast<TPolyLineEditorAction*>(list.Action(7));
    EXPECT_TRUE(edit->ed_CanCreateNewObject && edit->ed_SnapToLinePoint && !edit->ed_SnapToLineBody);
    EXPECT_TRUE(!fix->ed_CanCreateNewObject && fix->ed_SnapToLineBody && !fix->ed_SnapToLinePoint);
    EXPECT_EQ(fix->ed_SnapDistance, 2);
    EXPECT_EQ(fix->ed_LevelName, "ObjectModel.DATA.LAYERS.LIN_USR");
    auto* rasters = dynamic_cast<TRasterManipulatorAction*>(list.Action(9));
    EXPECT_EQ(rasters->ed_RasterLayerName, "ObjectModel.DATA.Layers.RAS_LET");
    EXPECT_TRUE(rasters->FreeRaster("a.tif"));
    QStringList names {"old"};
    rasters->FillRastersList(&names);
    EXPECT_TRUE(names.isEmpty());

    // A disconnect leaves every action without its tool: a new link tool
    // makes new ones.
    link->LinkTools()->DisconnectActionList();
    for (const auto& a : list.Actions()) EXPECT_EQ(dynamic_cast<TToolAction*>(a.get())->Tool(), nullptr);
    EXPECT_EQ(groups->Shift(), 0);
}

TEST_F(MapActionsTest, AMissingToolSaysSoAndSelectsNothing)
{
    TKavraActionList list;
    FillMainWindowActions(list);
    link->LinkTools()->SetActionList(&list);
    list.Action(0)->Execute();
    DrainEngineMessages();
    TTool* active = link->GetActiveTool();
    ASSERT_NE(active, nullptr);
    for (int i = 4; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        ui.clear();
        list.Action(i)->Execute();
        DrainEngineMessages();
        EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
            QStringList {QStringLiteral("Tento nástroj zatím není k dispozici.")});
        EXPECT_EQ(link->GetActiveTool(), active);
    }
}

}  // namespace
