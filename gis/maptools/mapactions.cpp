/*
 * Builds the actions that put map tools behind the program's commands. An action list owns its
 * actions, passes its client flag on to them and is linked with a host by pointers in both
 * directions. An action creates its tool in CreateTool, which leaves an existing tool alone, and
 * hands it over through Keep. Registered actions look the tool's class up by name, set it up in
 * Configure with properties passed as text, and show a message when the class is missing. The two
 * functions that fill a list only store settings in the actions; these reach a tool when it is
 * created.
 */
#include "gis/maptools/mapactions.h"

#include "core/model/registry.h"
#include "gis/maptools/interactive.h"
#include "gis/maptools/selectors.h"
#include "platform/ui/userinteraction.h"

// ---------------------------------------------------------------- TKavraActionList

TKavraActionList::TKavraActionList() = default;

TKavraActionList::~TKavraActionList()
{
    // The component must not keep a list that is gone.
    TKavraListHost* host = m_host;
    // Cleared before the host is told, so a call back into this list from SetKavraActionList would
    // already find no host. A host that has since been given another list keeps that one.
    m_host = nullptr;
    if (host && host->KavraActionList() == this) host->SetKavraActionList(nullptr);
}

// Takes ownership and returns a plain pointer for further setup, which is good only while the list
// holds the action. A null action adds nothing and returns null.
TKavraAction* TKavraActionList::AddAction(std::unique_ptr<TKavraAction> action)
{
    if (!action) return nullptr;
    // Taken before the move below, which leaves the unique_ptr empty.
    TKavraAction* a = action.get();
    // Names are not checked for duplicates. Two unnamed actions of one class both get the class
    // name, and FindAction then returns the one added first.
    if (a->Name.isEmpty()) a->Name = a->ClassName();
    a->SetCLient(m_client);
    m_actions.push_back(std::move(action));
    return a;
}

TKavraAction* TKavraActionList::Action(int index) const
{
    // The sign is tested before the cast, since -1 as a size_t would be a huge index.
    return index >= 0 && index < Count() ? m_actions[size_t(index)].get() : nullptr;
}

TKavraAction* TKavraActionList::FindAction(const QString& name) const
{
    // Searches in the order of adding and ignores case, so the first match wins.
    for (const auto& a : m_actions)
        if (a->Name.compare(name, Qt::CaseInsensitive) == 0) return a.get();
    return nullptr;
}

void TKavraActionList::SetKavra01(TKavraListHost* host)
{
    // Together with storing m_host before the call below, this ends the recursion if the host
    // answers by calling SetKavra01 with itself.
    if (host == m_host) return;
    m_host = host;
    if (host) host->SetKavraActionList(this);
}

// The flag is also stored, because AddAction gives it to actions that are added later.
void TKavraActionList::SetCLient(bool v)
{
    m_client = v;
    for (const auto& a : m_actions) a->SetCLient(v);
}

// ---------------------------------------------------------------- the map actions

const char* const kToolNotAvailableText = "Tento nástroj zatím není k dispozici.";

// Last step of the CreateTool methods here. The tool must not be null, as it is used at once.
void TKavraToolAction::Keep(TTool* tool)
{
    tool->Client = CLient();
    // The tool is found by its class name (the link tool's ActiveToolName);
    // the action keeps the name its list gave it.
    if (tool->GetName().isEmpty()) tool->SetName(tool->ClassName());
    // A copy, because SetTool may change Name.
    const QString name = Name;
    SetTool(tool);
    Name = name;
}

void TViewerAction::CreateTool()
{
    // A second call keeps the tool already held, along with its state.
    if (Tool()) return;
    auto* viewer = new TStandardViewer();
    viewer->CanBeFlash = true;
    Keep(viewer);
}

void TShiftImageAction::CreateTool()
{
    if (Tool()) return;
    auto* pan = new TShiftImage();
    pan->ShareInput = true;
    pan->CanBeFlash = true;
    Keep(pan);
}

void Tgis_SkupinaSelectAction::CreateTool()
{
    if (Tool()) return;
    auto* selector = new Tgis_PorostniSkupinaSelector();
    // The handler is passed on only here, so it has to be set on the action before the tool is
    // created.
    selector->OnDialog = OnDialog;
    Keep(selector);
}

quint8 Tgis_SkupinaSelectAction::Shift() const
{
    // The cast gives null both when there is no tool yet and when the tool is of another kind.
    // Either way the result is 0, the same as for a selector whose Shift is 0.
    auto* selector = dynamic_cast<TGraphicSelector*>(Tool());
    return selector ? selector->Shift : 0;
}

void Tgis_ParcelaSelectAction::CreateTool()
{
    if (Tool()) return;
    auto* selector = new Tgis_ParcelaCastSelector();
    selector->OnDialog = OnDialog;
    Keep(selector);
}

quint8 Tgis_ParcelaSelectAction::Shift() const
{
    auto* selector = dynamic_cast<TGraphicSelector*>(Tool());
    return selector ? selector->Shift : 0;
}

// Disabled from the start; TRegisteredToolAction, built on this class, sets Enabled again once it
// has looked up its tool class.
TUnavailableToolAction::TUnavailableToolAction() { Enabled = false; }

void TUnavailableToolAction::Execute() { dx::ui::ui().message(QString::fromUtf8(kToolNotAvailableText)); }

TRegisteredToolAction::TRegisteredToolAction(const char* toolClass)
    : m_toolClass(QString::fromLatin1(toolClass))
{
    // Looked up once, at construction, so the tool class must be registered before the action is
    // built for it to start enabled.
    Enabled = GetKavraClass(m_toolClass) != nullptr;
}

void TRegisteredToolAction::Execute()
{
    // The registry is asked again here, independently of Enabled, so running a disabled action
    // still ends in the message.
    if (!GetKavraClass(m_toolClass)) {
        TUnavailableToolAction::Execute();
        return;
    }
    // Does nothing when the tool exists, so a repeated run reuses the same tool.
    CreateTool();
    TToolAction::Execute();
}

void TRegisteredToolAction::CreateTool()
{
    if (Tool() || !GetKavraClass(m_toolClass)) return;
    auto* tool = dynamic_cast<TTool*>(CreateRegisteredElement(m_toolClass));
    if (!tool) return;
    // Runs before Keep, so the action never holds a half-configured tool. It runs once per tool:
    // changing the action's fields afterwards does not alter a tool already created.
    Configure(tool);
    Keep(tool);
}

namespace {
QString Flag(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

// A new dialog of that class (when the program has it) given to the tool
// as its Dialog; one the tool did not take is freed.
void GiveDialog(TTool* tool, const char* dialogClass)
{
    const QString name = QLatin1String(dialogClass);
    TElement* dialog = GetKavraClass(name) ? CreateRegisteredElement(name) : nullptr;
    if (!dialog) return;
    // Properties travel as text, so the dialog is passed as a handle string and not as a pointer.
    tool->SetPropertyStringByName(QStringLiteral("Dialog"), ElementHandleText(dialog));
    // Must come after the property is set, because only then do the owners show whether the tool
    // took the dialog.
    if (dialog->NoOwners()) TSuperList::FreeItem(dialog);
}
}  // namespace

void TMeasureAreaAction::Configure(TTool* tool)
{
    tool->SetPropertyStringByName(QStringLiteral("UsePattern"), Flag(UsePattern));
    tool->SetPropertyStringByName(QStringLiteral("UserScript"), UserScript);
}

void TPolyLineEditorAction::Configure(TTool* tool)
{
    tool->SetPropertyStringByName(QStringLiteral("ConfirmText"),
        QStringLiteral("Linie byla změněna, přejete si změny uložit?   Storno-pokračování editace"));
    tool->SetPropertyStringByName(QStringLiteral("CanCreateNewObject"), Flag(ed_CanCreateNewObject));
    tool->SetPropertyStringByName(QStringLiteral("PixelTolerance"), QStringLiteral("10"));
    // Set as a field and not by property name, hence the cast; a tool that is not a TInterfaceTool
    // is passed over.
    if (auto* interactive = dynamic_cast<TInterfaceTool*>(tool)) interactive->AllowFlash = AllowFlash;
    tool->SetPropertyStringByName(QStringLiteral("LevelName"), ed_LevelName);
    tool->SetPropertyStringByName(QStringLiteral("SnapLevels"), ed_SnapLevels);
    tool->SetPropertyStringByName(QStringLiteral("Topology"), Flag(ed_Topology));
    // The plain line dialog (the kinds of the catalogue's objects are not
    // offered).
    GiveDialog(tool, "TLineDialog");
    // The snap tool gets all its settings before it is handed over. If none can be created, the
    // editor is left without one.
    if (TElement* snap = CreateRegisteredElement(QStringLiteral("TPointLineSnapTool"))) {
        snap->SetPropertyStringByName(QStringLiteral("SnapToLine"), Flag(ed_SnapToLine));
        snap->SetPropertyStringByName(QStringLiteral("SnapToLinePoint"), Flag(ed_SnapToLinePoint));
        snap->SetPropertyStringByName(QStringLiteral("SnapToLineBody"), Flag(ed_SnapToLineBody));
        // Seventeen significant digits let any double survive the trip through text: 2 is written
        // as "2", 0.1 as "0.10000000000000001".
        snap->SetPropertyStringByName(
            QStringLiteral("SnapDistance"), QString::number(ed_SnapDistance, 'g', 17));
        tool->SetPropertyStringByName(QStringLiteral("SnapTool"), ElementHandleText(snap));
        // A tool that took no snap tool leaves it to nobody.
        if (snap->NoOwners()) TSuperList::FreeItem(snap);
    }
}

void TRasterManipulatorAction::Configure(TTool* tool)
{
    tool->SetPropertyStringByName(QStringLiteral("RasterLayerName"), ed_RasterLayerName);
    tool->SetPropertyStringByName(QStringLiteral("Directory"), ed_RasterDirectory);
    GiveDialog(tool, "TRasterDialog");
}

void TAreaEditorAction::Configure(TTool* tool)
{
    // Fixed here, while the line editor takes this from a field of its action.
    tool->SetPropertyStringByName(QStringLiteral("CanCreateNewObject"), Flag(true));
    tool->SetPropertyStringByName(QStringLiteral("FrameLevelName"), ed_FrameLevelName);
    tool->SetPropertyStringByName(QStringLiteral("TargetLevelName"), ed_TargetLevelName);
    tool->SetPropertyStringByName(QStringLiteral("ConstructLevelName"), ed_ConstructLevelName);
    tool->SetPropertyStringByName(QStringLiteral("ConstructLevelCopy"), Flag(ed_ConstructLevelCopy));
    tool->SetPropertyStringByName(QStringLiteral("SluLevelName"), ed_SLULevelName);
    GiveDialog(tool, "TUserLHCAreaDialog");
}

void TNoteEditorAction::Configure(TTool* tool)
{
    tool->SetPropertyStringByName(QStringLiteral("LevelName"), ed_LevelName);
    GiveDialog(tool, "TGis_NoteDialog");
}

TRasterToolOperations* TRasterManipulatorAction::Operations() const
{
    // Casts across to the raster interface. Null means that no tool has been created yet or that
    // it lacks this interface, and the methods below check for it.
    return dynamic_cast<TRasterToolOperations*>(Tool());
}

void TRasterManipulatorAction::AddRasterFile(const QString& rasterFile)
{
    // Without a tool the file name is dropped, not kept for later, so the tool has to be created
    // first.
    if (TRasterToolOperations* tool = Operations()) tool->AddRasterFile(rasterFile);
}

void TRasterManipulatorAction::AddRastersForView()
{
    if (TRasterToolOperations* tool = Operations()) tool->ReadRastersForDevice();
}

void TRasterManipulatorAction::FreeAllRasters()
{
    if (TRasterToolOperations* tool = Operations()) tool->FreeAllRasters();
}

bool TRasterManipulatorAction::FreeRaster(const QString& rasterFile)
{
    TRasterToolOperations* tool = Operations();
    // With no tool there is no raster to free, which counts as success.
    return tool ? tool->FreeRaster(rasterFile) : true;
}

void TRasterManipulatorAction::FillRastersList(QStringList* list)
{
    if (!list) return;
    // Cleared before the tool is looked up, so without a tool or a layer the caller gets an empty
    // list and not old names.
    list->clear();
    TRasterToolOperations* tool = Operations();
    // Empty slots are skipped, so positions in the list can differ from those in the layer. With
    // three slots and the middle one null, the second name belongs to slot 2.
    if (TEntity* layer = tool ? tool->RasterLayer() : nullptr)
        for (int i = 0; i < layer->Count(); ++i)
            if (TElement* e = layer->Get(i)) list->append(e->GetName());
}

void FillMainWindowActions(TKavraActionList& list)
{
    list.Category = QStringLiteral("KAVRA");
    // The hint repeats the caption; Name is not touched here.
    auto named = [](TKavraAction* a, const char* caption) {
        a->Caption = QString::fromUtf8(caption);
        a->Hint = a->Caption;
    };
    named(list.Add<TViewerAction>(), "Změna výřezu");
    named(list.Add<TShiftImageAction>(), "Posun");
    named(list.Add<Tgis_SkupinaSelectAction>(), "Výběr porostní skupiny");
    named(list.Add<Tgis_ParcelaSelectAction>(), "Výběr parcely");
    named(list.Add<TMeasureLengthAction>(), "Měření délek");
    auto* area = list.Add<TMeasureAreaAction>();
    named(area, "Měření ploch");
    area->UsePattern = true;
    area->UserScript = QStringLiteral("VIRERA\\MeasureArea_Dialog.oil");
    const QString lines = QStringLiteral("ObjectModel.DATA.LAYERS.LIN_USR");
    // Several levels go into one string, separated by commas.
    const QString snaps = QStringLiteral(
        "ObjectModel.DATA.LAYERS.LIN_DET,ObjectModel.DATA.LAYERS.LIN_SLU,ObjectModel.DATA.LAYERS.ARE_USR");
    // Two actions share one class. This one may create new lines and snaps to line points; the
    // other only changes existing lines and snaps to the line body.
    auto* edit = list.Add<TPolyLineEditorAction>();
    named(edit, "Editace linií");
    edit->ed_CanCreateNewObject = true;
    edit->ed_SnapToLinePoint = true;
    auto* fix = list.Add<TPolyLineEditorAction>();
    named(fix, "Oprava linií");
    fix->ed_CanCreateNewObject = false;
    fix->ed_SnapToLineBody = true;
    // Both editors work on the same level with the same snapping. The distance 2 reaches the snap
    // tool as the text "2".
    for (TPolyLineEditorAction* a : {edit, fix}) {
        a->ed_LevelName = lines;
        a->ed_SnapLevels = snaps;
        a->ed_SnapDistance = 2;
    }
    auto* areas = list.Add<TAreaEditorAction>();
    named(areas, "Editace ploch");
    areas->ed_FrameLevelName = QStringLiteral("ObjectModel.Data.LAYERS.ARE_DET");
    areas->ed_TargetLevelName = QStringLiteral("ObjectModel.Data.LAYERS.ARE_USR");
    areas->ed_ConstructLevelName = QStringLiteral("ObjectModel.Data.LAYERS.LIN_USR");
    areas->ed_SLULevelName = QStringLiteral("ObjectModel.Data.LAYERS.LIN_SLU");
    auto* rasters = list.Add<TRasterManipulatorAction>();
    named(rasters, "Rastry");
    rasters->ed_RasterLayerName = QStringLiteral("ObjectModel.DATA.Layers.RAS_LET");
}

// ---------------------------------------------------------------- the area editors

TAreaDialogToolAction::TAreaDialogToolAction(const char* toolClass, const char* dialogClass)
    : TRegisteredToolAction(toolClass), m_dialogClass(QString::fromLatin1(dialogClass))
{
    // Without its dialog the editor would file nothing.
    Enabled = Enabled && GetKavraClass(m_dialogClass) != nullptr;
}

void TAreaDialogToolAction::Configure(TTool* tool)
{
    // The tool gets these even when the dialog class is not registered.
    for (const auto& [name, value] : ToolProperties) tool->SetPropertyStringByName(name, value);
    TElement* dialog = GetKavraClass(m_dialogClass) ? CreateRegisteredElement(m_dialogClass) : nullptr;
    if (!dialog) return;
    // Set before the handover, so the tool receives a dialog that is already set up.
    for (const auto& [name, value] : DialogProperties) dialog->SetPropertyStringByName(name, value);
    tool->SetPropertyStringByName(QStringLiteral("Dialog"), ElementHandleText(dialog));
    // A dialog the tool did not take belongs to nobody.
    if (dialog->NoOwners()) TSuperList::FreeItem(dialog);
}

// Built on the first call and kept until the program ends, so the reference stays valid.
// AddAreaEditorActions picks entries by position 0, 1 and 2, so a change of order here has to be
// matched there.
const std::vector<TAreaEditorItem>& AreaEditorItems()
{
    static const std::vector<TAreaEditorItem> items = {
        {"HarvestAreaAction", "Plochy těžeb"},
        {"ParcelAreaAction", "Části parcel"},
        {"UnitAreaAction", "Porostní skupiny"},
    };
    return items;
}

void AddAreaEditorActions(TKavraActionList& list)
{
    const QString standGroups = QStringLiteral("ObjectModel.DATA.ARE_DET");
    const QString lines = QStringLiteral("ObjectModel.DATA.LAYERS.Linie");
    const std::vector<TAreaEditorItem>& items = AreaEditorItems();
    // The index is not checked and must lie within AreaEditorItems. Setting Name before AddAction
    // matters, as an unnamed action would be given its class name, which is no way to tell these
    // three apart.
    auto named = [&](TAreaDialogToolAction* a, size_t i) {
        a->Name = QLatin1String(items[i].name);
        a->Caption = QString::fromUtf8(items[i].caption);
        a->Hint = a->Caption;
    };

    // Harvest areas drawn by clicks into the stand groups, from copies of
    // the borders around the click and the user's lines.
    auto harvest = std::make_unique<TAreaDialogToolAction>("TEditorSRFPloch", "TTezPDialog");
    harvest->ToolProperties = {
        {QStringLiteral("CanCreateNewObject"), QStringLiteral("True")},
        {QStringLiteral("FrameLevelName"), standGroups},
        {QStringLiteral("TargetLevelName"), QStringLiteral("ObjectModel.DATA.LAYERS.ARE_TEZ")},
        {QStringLiteral("ConstructLevelName"), QStringLiteral("ObjectModel.DATA.LAYERS.LIN_USR")},
        {QStringLiteral("ConstructLevelCopy"), QStringLiteral("True")},
    };
    harvest->DialogProperties = {{QStringLiteral("SRFOnly"), QStringLiteral("False")}};
    // Uses the plain pointer while the unique_ptr still owns the action; after the move below it
    // would be null.
    named(harvest.get(), 0);
    list.AddAction(std::move(harvest));

    // Parcel parts: an area the map's lines enclose, or a part filed
    // already, to the parcel dialog.
    auto parcels = std::make_unique<TAreaDialogToolAction>("TPolyLineAreaEditorNoFrame", "TKatastrPDialog");
    parcels->ToolProperties = {
        {QStringLiteral("CanCreateNewObject"), QStringLiteral("True")},
        {QStringLiteral("OldAreasLevel"), QStringLiteral("ObjectModel.DATA.LAYERS.ARE_PAR")},
        {QStringLiteral("LinesLevel"), lines},
    };
    parcels->DialogProperties = {
        {QStringLiteral("PAR"), QStringLiteral("True")},
        {QStringLiteral("NewObjectText"), QStringLiteral("Nová část parcely")},
        {QStringLiteral("OldObjectText"), QStringLiteral("Část parcely")},
    };
    named(parcels.get(), 1);
    list.AddAction(std::move(parcels));

    // Stand groups of the forest-unit model: the one under the click, or an
    // area the lines enclose as a new one, to the unit dialog.
    auto units = std::make_unique<TAreaDialogToolAction>("TPolyLineAreaEditorNoFrame", "TLHCPDialog");
    // Same tool class as for the parcel parts. The level of existing areas, KillGeometryOnly and
    // the dialog make the difference.
    units->ToolProperties = {
        {QStringLiteral("CanCreateNewObject"), QStringLiteral("True")},
        {QStringLiteral("OldAreasLevel"), standGroups},
        {QStringLiteral("LinesLevel"), lines},
        {QStringLiteral("KillGeometryOnly"), QStringLiteral("True")},
    };
    units->DialogProperties = {
        {QStringLiteral("DET"), QStringLiteral("True")},
        {QStringLiteral("NewObjectText"), QStringLiteral("Nová porostní skupina")},
        {QStringLiteral("OldObjectText"), QStringLiteral("Porostní skupina")},
    };
    named(units.get(), 2);
    list.AddAction(std::move(units));
}
