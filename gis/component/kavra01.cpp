// The embedded map component's life cycle: activation and deactivation of
// the engine, the properties passed on to it and the forwarders of the main
// tool's notifications.
#include "gis/component/kavra01.h"

#include "core/model/element.h"
#include "core/model/messages.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/continual/continual.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/engine/palette.h"
#include "gis/geometry/page.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/thematicmaps.h"
#include "gis/maptools/linktool.h"
#include "gis/maptools/positionmonitor.h"
#include "gis/maptools/selectors.h"
#include "gis/render/interpretscript.h"
#include "gis/tools/viewhistory.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "gis/window/graphicframe.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"

#include <QFileInfo>
#include <QVBoxLayout>

#include <exception>

// The frame starts disabled. Activate enables it once the link tool has been attached and started,
// and Deactivate disables it again.
TKavra01::TKavra01(QWidget* owner) : QWidget(owner)
{
    Error = err_OK;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_frame = new TKavraGraphic_Frame(this);
    m_frame->setObjectName(QStringLiteral("MapFrame"));
    m_frame->setEnabled(false);
    layout->addWidget(m_frame);
    ProcessPendingMessages();
}

TKavra01::~TKavra01()
{
    // The action list no longer has a component to call.
    SetKavraActionList(nullptr);
    // Deactivate is not called here because it would also close the project and empty the object
    // model, which must outlive the component.
    if (m_active) {
        m_frame->SetTool(nullptr);
        if (TMainTool* main = EngineMainTool()) {
            ClearMainToolHooks(main);
            ReleaseLinkTool(main);
        }
        m_active = false;
    }
}

// The answer is null both without a world and when the world's main tool is of another class, so
// callers must test it.
TMainTool* TKavra01::EngineMainTool()
{
    TWorld* world = World();
    return world ? dynamic_cast<TMainTool*>(world->MainTool()) : nullptr;
}

// ---- life cycle ----

void TKavra01::SetActive(bool active)
{
    // Writing the current state does nothing. A failed activation leaves m_active false, so
    // writing true again makes a new attempt.
    if (active == m_active) return;
    if (active)
        Activate();
    else
        Deactivate();
}

void TKavra01::Activate()
{
    // Taken before a world can be created below, because it later decides between DoIt for a fresh
    // engine and DoItReActivate for a reused one.
    const bool worldExisted = World() != nullptr;
    if (!worldExisted) {
        auto* tool = new TMainTool();
        tool->SetName(QStringLiteral("Main tool"));
        tool->CreateWorld();
    }
    TMainTool* main = EngineMainTool();
    if (!main) {
        // A world without our main tool cannot run the map.
        m_active = false;
        Error = err_NotActive;
        return;
    }
    try {
        World()->UID = m_uid;
        if (!m_dirRoot.isEmpty()) {
            QString root = m_dirRoot;
            SetRootDirectory(IncludeBackslash(root));
        }
        // The host's directories are written after the ini file is read, so a non-empty one wins
        // over whatever the file has put into the options. An empty one leaves the option as it
        // is.
        main->ReadIniFile();
        if (TOptions* options = main->Options()) {
            if (!m_dirScript.isEmpty()) options->ScriptDirectory = m_dirScript;
            if (!m_dirService.isEmpty()) options->SetServiceDirectory(m_dirService);
            if (!m_dirStore.isEmpty()) options->SetStoreDirectory(m_dirStore);
            if (!m_dirProject.isEmpty()) options->ProjectDirectory = m_dirProject;
        }

        // The hooks the start-up already needs.
        main->On_FileBeforeLoadEvent = [this](const QString& file) {
            // The host's event is looked up at each call, so it may be set, replaced or cleared
            // while the component is active.
            if (On_FileBeforeLoad) On_FileBeforeLoad(file);
        };
        main->On_FileAfterSaveEvent = [this](const QString& file) {
            if (On_FileAfterSave) On_FileAfterSave(file);
        };
        main->On_FileExistsEvent = [this](const QString& file) {
            if (On_FileExists) On_FileExists(file);
        };
        main->On_FileDeleteEvent = [this](const QString& file) {
            if (On_FileDelete) On_FileDelete(file);
        };
        // The host's choosers and downloader are handed over as they are now.
        main->On_SelectDirectory_Event = On_SelectDirectory;
        main->On_DownloadURL_Event = On_DownloadURL;
        main->On_SelectFile_Event = On_SelectFile;
        // The progress hook is installed only when at least one of the five progress events is set
        // at this moment. The first one set after activation stays silent until the next
        // activation, but once the hook is in, the others may be added at will.
        if (On_ProgressStart || On_ProgressEnd || On_Progress || On_ProgressMax || On_ProgressText) {
            main->On_Progress_Event = [this](qint64 id, int event, const QString& name, const QString& text,
                                          int minValue, int maxValue, int progress) {
                ProgressForwarder(id, event, name, text, minValue, maxValue, progress);
            };
        } else {
            main->On_Progress_Event = nullptr;
        }
        // The hook is in place before the engine starts, and the selection set is dropped before
        // the host is told about the new model.
        main->OnNewModelEvent = [this] {
            SetActualSelect(nullptr);
            if (OnNewModel) OnNewModel();
        };

        if (worldExisted)
            main->DoItReActivate();
        else
            main->DoIt();

        // This hook and the ones after it are set only once the engine has started, so what DoIt
        // or DoItReActivate announces while running does not come through them. The input is shown
        // by the ShowCurrentInput call further down instead.
        main->OnNewDATAEvent = [this] {
            SetActualSelect(nullptr);
            ShowCurrentInput();
            if (OnNewDATA) OnNewDATA();
        };
        main->OnRastersChangeEvent = [this] {
            if (OnRastersChange) OnRastersChange();
        };
        main->OnGeneralEvent = [this](const QString& id, const QString& value) {
            if (OnGeneralEvent) OnGeneralEvent(id, value);
        };
        main->OnMapsCHangeEvent = [this] {
            if (OnMapsChange) OnMapsChange();
        };
        main->OnVrsChangeEvent = [this] {
            if (OnVrsChange) OnVrsChange();
        };
        main->OnTypChangeEvent = [this] {
            if (OnTypChange) OnTypChange();
        };
        // The flag is passed on by reference, so the host's handler can change the main tool's
        // decision. Without a handler it keeps the value it came with.
        main->OnSaveUserdataEvent = [this](bool& toSave) {
            if (OnSaveUserData) OnSaveUserData(toSave);
        };
        main->OnContinualChangeEvent = [this](bool continual) { ContinualChanged(continual); };

        main->SetPropertyBooleanByName(QStringLiteral("NewUserDataSplitted"), m_newUserDataSplitted);

        // The map link tool draws into the frame.
        auto* link = new TGraphicLinkTool();
        main->AddTool(link);
        main->NoProtocol = m_noProtocol;
        // The tool is kept as a handle, with 0 for none, and its class is checked at each lookup.
        // It is stored before the tool is started, so that ReleaseLinkTool finds it when a later
        // step throws.
        m_tool = ElementHandle(link);
        link->SetGFrame(m_frame);
        link->DoIt();
        m_frame->setEnabled(true);
        if (TExtendedLinkToolGroup* group = link->LinkTools()) group->SetActionList(m_actionList);
        link->OnSelect = [this](TElement* element) { SelectionHandler(element); };
        // This event and the length, area and monitor events are handed over as they are now. A
        // handler the host assigns later takes effect at the next activation, unlike OnSelect and
        // OnProjectionCHanged, which are looked up when they fire.
        link->OnInterpretDone = OnInterpretDone;
        link->OnProjectionChanged = [this](double x, double y, double scale, double virtualScale) {
            ViewChanged(x, y, scale, virtualScale);
        };
        link->OnLengthChanged = OnLengthChanged;
        link->OnAreaChanged = OnAreaChanged;
        // What the map draws and by which rules: the engine's own script
        // gives the rules, the current thematic map (else the project's
        // data) is the input.
        TakeMapRules(*main, *link);
        // Messages run inside this call while m_active is still false, so a view change raised
        // here starts no continual pass.
        ShowCurrentInput();

        // The position monitor sees every move over the map.
        auto* monitor = new TLHCPositionMonitor();
        monitor->SetDevice(link->Device());
        link->Monitors()->AddTool(monitor);
        m_monitor = ElementHandle(monitor);
        monitor->MonitorCoords = m_monitorCoords;
        monitor->MonitorLHC = m_monitorLHC;
        monitor->MonitorParcely = m_monitorParcely;
        monitor->OnCoordsChange = OnMonitorCoordsChange;
        monitor->OnLHCChange = OnMonitorLHCCHange;
        monitor->OnParcelyChange = OnMonitorParcelyCHange;
    } catch (const std::exception& e) {
        // A start that failed half-way leaves no hook of ours behind.
        ClearMainToolHooks(main);
        ReleaseLinkTool(main);
        main->PostTextMsg(tm_AddToProtocol, QString::fromUtf8(e.what()));
        m_active = false;
        Error = err_NotActive;
        return;
    }
    // Set last, so that code which tests m_active treats the component as off until the link tool
    // and the monitor are both set up.
    m_active = true;
    TMainTool::No_BDE = m_noBDE;
}

// The order matters: the frame lets go of the tool and the hooks are cleared before the project is
// closed, so the host gets no events from the teardown.
void TKavra01::Deactivate()
{
    m_frame->SetTool(nullptr);
    m_frame->setEnabled(false);
    TMainTool* main = EngineMainTool();
    if (main) {
        ClearMainToolHooks(main);
        main->SetProject(nullptr);
        m_monitor = 0;
        ReleaseLinkTool(main);
        // The model is emptied only after the link tool is gone, because the tool's input is an
        // element of this model.
        if (TWorld* world = World()) world->ObjectModel()->FreeAll();
    }
    m_active = false;
}

// This list must match the hooks in Activate whose functions capture the component. One that is
// added there and forgotten here could call a component that has been destroyed.
void TKavra01::ClearMainToolHooks(TMainTool* main)
{
    main->On_FileBeforeLoadEvent = nullptr;
    main->On_FileAfterSaveEvent = nullptr;
    main->On_FileExistsEvent = nullptr;
    main->On_FileDeleteEvent = nullptr;
    main->OnNewModelEvent = nullptr;
    main->OnNewDATAEvent = nullptr;
    main->OnRastersChangeEvent = nullptr;
    main->OnGeneralEvent = nullptr;
    main->OnMapsCHangeEvent = nullptr;
    main->OnVrsChangeEvent = nullptr;
    main->OnTypChangeEvent = nullptr;
    main->OnSaveUserdataEvent = nullptr;
    main->OnContinualChangeEvent = nullptr;
    main->On_Progress_Event = nullptr;
}

void TKavra01::ReleaseLinkTool(TMainTool* main)
{
    // Our own link tool; else the first one among the main tool's tools.
    TGraphicLinkTool* link = dynamic_cast<TGraphicLinkTool*>(ElementFromHandle(m_tool));
    for (int i = 0; i < main->ToolCount() && !link; ++i)
        link = dynamic_cast<TGraphicLinkTool*>(main->Tool(i));
    // Both handles are cleared before anything is freed, so Tool and Monitor find nothing while
    // the teardown runs. They are cleared even when no link tool was found.
    m_tool = 0;
    m_monitor = 0;
    if (!link) return;
    link->SetInput(nullptr);
    if (TExtendedLinkToolGroup* group = link->LinkTools()) group->DisconnectActionList();
    // The frame lets go of the tool, and the tools it owns (the monitor
    // among them) go with it.
    link->SetGFrame(nullptr);
    // Freed through the main tool, since Activate put it among the main tool's tools with AddTool.
    main->FreeTool(link);
}

// Turns the clicked element into plain values for the host. Both flags are reset first, and a null
// element ends there without an event. The place fields are not cleared, so the host must read the
// flags to know which of them belong to this selection.
void TKavra01::SelectionHandler(TElement* element)
{
    SkupinaSelected = false;
    ParcelaSelected = false;
    if (!element) return;
    if (auto* group = dynamic_cast<Tgis_PorostniSkupina*>(element)) {
        SkupinaSelected = true;
        const TStandGroupPlace place = PlaceOf(group);
        LHC = place.lhc;
        ODDELENI = place.oddeleni;
        DILEC = place.dilec;
        POROST = place.porost;
        SKUPINA = group->GetName();
    } else if (auto* part = dynamic_cast<Tgis_ParcelaCast*>(element)) {
        ParcelaSelected = true;
        par_KATASTR = part->GetPropertyLongIntByName(QStringLiteral("KU_KOD"));
        par_CISLO = part->GetPropertyLongIntByName(QStringLiteral("PARCIS"));
        par_PODLOMENI = part->GetPropertyLongIntByName(QStringLiteral("PARPOD"));
    } else {
        // Outside client mode any other element ends here without an event. In client mode
        // OnSelect still fires for an element that is neither selector, with both flags false.
        if (!m_client) return;
        if (auto* selector = dynamic_cast<Tgis_PorostniSkupinaSelector*>(element)) {
            // A selector gives only the clicked point. The unit and parcel fields keep their
            // earlier values, although the flag is now set.
            SelX = selector->SelX;
            SelY = selector->SelY;
            SkupinaSelected = true;
        } else if (auto* selector = dynamic_cast<Tgis_ParcelaCastSelector*>(element)) {
            SelX = selector->SelX;
            SelY = selector->SelY;
            ParcelaSelected = true;
        }
    }
    if (OnSelect) OnSelect();
}

// The view history is updated first, then the host is told, then continual data is loaded for the
// new view. An exception in one step skips the steps after it.
void TKavra01::ViewChanged(double x, double y, double scale, double virtualScale)
{
    // The map tool that reported the change never sees a failure here.
    try {
        if (TProjectionInfoModel* history = Projections())
            history->Projections()->ProjectionChange(x, y, scale, virtualScale);
        if (OnProjectionCHanged) OnProjectionCHanged(x, y, scale, virtualScale);
        RunContinualPass();
    } catch (...) {
    }
}

void TKavra01::ProgressForwarder(
    qint64 id, int event, const QString& name, const QString& text, int minValue, int maxValue, int progress)
{
    switch (event) {
    case tm_StartProgress:
        // The lower bound is passed twice, as the minimum and as the starting position: a range of
        // 0 to 200 reaches the host as 0, 200 and progress 0.
        if (On_ProgressStart) On_ProgressStart(id, name, minValue, maxValue, minValue);
        break;
    case tm_Progress:
        if (On_Progress) On_Progress(id, progress);
        break;
    case tm_MaxProgress:
        if (On_ProgressMax) On_ProgressMax(id, maxValue);
        break;
    case tm_EndProgress:
        if (On_ProgressEnd) On_ProgressEnd(id, 0);
        break;
    case tm_ProgressText:
        if (On_ProgressText) On_ProgressText(id, text);
        break;
    default:
        break;
    }
}

// The host hears of the new mode before any loading starts. The monitor is reactivated even when
// the mode was switched off and the pass did nothing.
void TKavra01::ContinualChanged(bool continual)
{
    if (OnContinualChanged) OnContinualChanged(continual);
    RunContinualPass();
    ReactivateMonitor();
}

// Does nothing unless the component is active, continual mode is on and the link tool has a
// projection, so callers need not check first.
void TKavra01::RunContinualPass()
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    TGraphicLinkTool* link = m_active ? Tool() : nullptr;
    if (!main || !link || !main->Continual()) return;
    TPageProjection* projection = link->Projection();
    if (!projection) return;
    // The pieces read are drawn one by one over what is already drawn.
    link->SetNoResetReviewByElement(true);
    // The loader lives for one pass only and takes the host's load events afresh, so a changed
    // handler counts from the next pass.
    TContinualLoader loader;
    loader.OnLoadStart = OnContinualLoadStart;
    loader.OnLoadEnd = OnContinualLoadEnd;
    loader.Pass(*main, TContinualView {projection->ModelView(), projection->Scale()}, link);
}

void TKavra01::TakeMapRules(TMainTool& main, TGraphicLinkTool& link)
{
    static const QString kRules = QStringLiteral("MAPRULES");
    static const QString kRulesScript = QStringLiteral("MapRules.OIL");
    TObjectModel* model = World()->ObjectModel();
    // A script that is not there leaves the map without rules, as the map
    // window without its script draws nothing; the protocol says so.
    const QString file = ExpandScriptName(main.ScriptDirectory() + kRulesScript, QString());
    // Only the existence test uses the resolved path. The script is run under its unresolved name,
    // which is also the one shown in the protocol.
    if (!QFileInfo(dx::paths::resolve(file)).isFile()) {
        main.PostTextMsg(tm_AddToProtocol, QStringLiteral("Nelze nalézt soubor ") + file);
        return;
    }
    // The old rules go first, so that the lookup after the script can only find what the script
    // itself has made.
    if (TElement* old = model->FindElementName(kRules)) model->FreeElement(old);
    main.ExecuteScript(file);
    // The result is null when the script made no such element or one of another class. The
    // renderer then keeps what it had.
    auto* rules = dynamic_cast<TInterpretScript*>(model->FindElementName(kRules));
    if (!rules) return;
    // The renderer of the link tool owns the rules from now on.
    model->RemoveElement(rules);
    link.SetInterpretScript(rules);
}

void TKavra01::ShowCurrentInput()
{
    // Also during the activation, before the component counts as on: the
    // link tool is there only while it runs.
    TGraphicLinkTool* link = Tool();
    if (!link || !World()) return;
    TObjectModel* model = World()->ObjectModel();
    TElement* input = nullptr;
    // The search ends at the first manager that has a current map. A manager without one yields
    // null and the loop goes on to the next.
    for (int i = 0; i < model->Count() && !input; ++i)
        if (auto* maps = dynamic_cast<TThematicMaps*>(model->Get(i))) input = maps->ActualMap();
    if (!input) input = model->FindElementName(QStringLiteral("DATA"));
    if (!input) return;
    // The change of input is posted, so FinishDrawing has to follow for the map to show it before
    // this call returns.
    link->PostMsg(tm_ChangeThematicInput, link, input, false);
    FinishDrawing();
}

void TKavra01::FinishDrawing()
{
    ProcessPendingMessages();
    DrainEngineMessages();
}

void TKavra01::ReactivateMonitor()
{
    if (TLHCPositionMonitor* monitor = Monitor()) monitor->Reactivate();
}

// ---- properties passed on ----

void TKavra01::SetDirectory_Script(const QString& value)
{
    // The value is stored even while inactive, and Activate passes it on later. An empty value
    // differs between the two ways: written while active it reaches the options, whereas Activate
    // skips it.
    m_dirScript = value;
    if (!m_active) return;
    if (TMainTool* main = EngineMainTool())
        if (TOptions* options = main->Options()) options->ScriptDirectory = value;
}

void TKavra01::SetDirectory_Service(const QString& value)
{
    m_dirService = value;
    if (!m_active) return;
    if (TMainTool* main = EngineMainTool())
        if (TOptions* options = main->Options()) options->SetServiceDirectory(value);
}

void TKavra01::SetDirectory_Store(const QString& value)
{
    m_dirStore = value;
    if (m_active)
        if (TMainTool* main = EngineMainTool())
            if (TOptions* options = main->Options()) options->SetStoreDirectory(value);
    ProcessPendingMessages();
}

void TKavra01::SetDirectory_Project(const QString& value)
{
    m_dirProject = value;
    if (!m_active) return;
    if (TMainTool* main = EngineMainTool())
        if (TOptions* options = main->Options()) options->ProjectDirectory = value;
}

void TKavra01::SetKavraActionList(TKavraActionList* list)
{
    if (list == m_actionList) return;
    TKavraActionList* old = m_actionList;
    // The member is changed before either list is called. Should a list call back into this setter
    // with the same value, the comparison at the top ends the recursion.
    m_actionList = list;
    // The old list is released only if it still points to this component, so one already taken
    // over by another component keeps its new link.
    if (old && old->Kavra01() == this) old->SetKavra01(nullptr);
    if (list) list->SetKavra01(this);
}

// The year itself is kept while inactive, but the main tool's continual year is then left alone
// and is not caught up by Activate.
void TKavra01::SetROK(qint32 year)
{
    m_rok = year;
    SetCONTINUAL_ROK(year);
}

qint32 TKavra01::CONTINUAL_ROK() const
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    return main ? main->ContinualYear : 0;
}

void TKavra01::SetCONTINUAL_ROK(qint32 year)
{
    if (!m_active) return;
    if (TMainTool* main = EngineMainTool()) main->ContinualYear = year;
}

namespace {

// Surrounding blanks are allowed, anything else that is not a whole 32-bit number gives 0: " 12 "
// gives 12, while "12a", an empty text and "3000000000" give 0.
qint32 IntegerOrZero(const QString& text)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

}  // namespace

// "123456_2020" gives unit 123456 and year 2020, and "123456" alone gives year 0. Only the first
// underscore splits, so "12_20_5" leaves "20_5" for the year, which is no number and becomes 0.
void TKavra01::SetLHC_ROK(const QString& value)
{
    const qsizetype at = value.indexOf(u'_');
    LHC = IntegerOrZero(at < 0 ? value : value.left(at));
    SetROK(at < 0 ? 0 : IntegerOrZero(value.mid(at + 1)));
}

void TKavra01::SetUID(const QString& value)
{
    m_uid = value;
    if (TWorld* world = World(); world && m_active) world->UID = value;
}

void TKavra01::SetNoProtocol(bool value)
{
    m_noProtocol = value;
    if (!m_active) return;
    if (TMainTool* main = EngineMainTool()) main->NoProtocol = value;
}

// Monitor answers null while inactive, so the value is then only stored and Activate copies it to
// the new monitor. The LHC and parcel switches work the same way.
void TKavra01::SetMonitorCoords(bool value)
{
    m_monitorCoords = value;
    if (TLHCPositionMonitor* monitor = Monitor()) monitor->MonitorCoords = value;
}

void TKavra01::SetMonitorLHC(bool value)
{
    m_monitorLHC = value;
    if (TLHCPositionMonitor* monitor = Monitor()) monitor->MonitorLHC = value;
}

void TKavra01::SetMonitorParcely(bool value)
{
    m_monitorParcely = value;
    if (TLHCPositionMonitor* monitor = Monitor()) monitor->MonitorParcely = value;
}

// Activate does not copy this switch to the monitor it creates, so it has to be written again
// after each activation.
void TKavra01::SetMonitorActive(bool value)
{
    m_monitorActive = value;
    if (TLHCPositionMonitor* monitor = Monitor()) monitor->SetActive(value);
}

// Null during Activate as well, since m_active is not yet set. That is why Activate configures the
// new monitor through its own pointer.
TLHCPositionMonitor* TKavra01::Monitor() const
{
    return m_active ? dynamic_cast<TLHCPositionMonitor*>(ElementFromHandle(m_monitor)) : nullptr;
}

bool TKavra01::Continual() const
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    return main ? main->Continual() : false;
}

void TKavra01::SetContinual(bool value)
{
    if (!m_active) return;
    TMainTool* main = EngineMainTool();
    // The mode is written only when it differs, so asking for the current mode does not switch the
    // main tool again.
    if (main && main->Continual() != value) main->SetContinual(value);
}

bool TKavra01::No_BDE()
{
    // The switch is shared by the whole engine and may have been changed elsewhere, so the stored
    // copy is refreshed first. While inactive the last known value is returned, and the next
    // activation writes it back.
    if (m_active) m_noBDE = TMainTool::No_BDE;
    return m_noBDE;
}

void TKavra01::SetNo_BDE(bool value)
{
    m_noBDE = value;
    if (m_active) TMainTool::No_BDE = value;
}

void TKavra01::SetNewUserDataSplitted(bool value)
{
    m_newUserDataSplitted = value;
    if (!m_active) return;
    if (TMainTool* main = EngineMainTool())
        main->SetPropertyBooleanByName(QStringLiteral("NewUserDataSplitted"), value);
}

TGraphicLinkTool* TKavra01::Tool() const
{
    // Unlike Monitor, this does not test m_active, because ShowCurrentInput needs the tool while
    // the activation is still running. It ends with the handle, which ReleaseLinkTool sets to 0.
    return dynamic_cast<TGraphicLinkTool*>(ElementFromHandle(m_tool));
}

void TKavra01::SetTool(TGraphicLinkTool* tool) { m_tool = ElementHandle(tool); }

// Client mode also decides in SelectionHandler whether a click on a selector is reported to the
// host.
void TKavra01::SetClient(bool value)
{
    m_client = value;
    if (m_actionList) m_actionList->SetCLient(value);
}

bool LoadKavraPalette(const QString& fileName) { return LoadPalette(fileName); }
