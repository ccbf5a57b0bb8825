#pragma once
// The embedded map component: the one panel through which the desktop
// program's main window uses the GIS engine. It owns the map frame in which
// the map is drawn, switches the engine on and off (Active), keeps the
// engine's map link tool and a forest-unit position monitor while active,
// turns the main tool's notifications into its own events and carries the
// host's current place (unit, year, compartment down to stand group, and
// the cadastral parcel) as plain values, which the host writes before it
// asks the map for something and reads back after a selection in the map.
//
// There is one engine per process: the first activation creates the world
// and its main tool, a deactivation frees the link tool and empties the
// object model, and the next activation reuses the world.
//
// Operations report through Error (codes below) and never raise to the
// host. An operation on an inactive component does nothing but set its
// code; one that cannot do what was asked never answers success.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "gis/maptools/mapactions.h"

#include <functional>

class QComboBox;
class QIODevice;
class QKeyEvent;
class QPainter;
class TElement;
class TEntity;
class TGraphicLinkTool;
class TInterpret;
class TKavraGraphic_Frame;
class TLHCPositionMonitor;
class TKavra01LHCInfo;
class TKavra01Projects;
class TKAVRALHCProject;
class TMainTool;
class TProjectionInfoModel;
class TRectEntity;
class TTool;
class Tgis_ForestModel;
class Tgis_ForestUnit;
class Tgis_ParcelModel;
class Tgis_PorostniSkupina;
struct TKavra01UserLayerCounts;
struct TDoubleRect;

class TKavra01 : public QWidget, public TKavraListHost {
public:
    // The result codes of Error.
    enum ErrorCode {
        err_OK = 0,
        // The engine failed to start; a view operation found the component
        // inactive or without its map link tool.
        err_NotActive = 1,
        // The unit (or the cadastral area) is not in the project registry.
        err_NotRegistered = 2,
        // No unit number or cadastral area; a geometry of a class that cannot
        // be copied or moved.
        err_NoNumber = 3,
        // The object model holds no project registry.
        err_NoRegistry = 4,
        // The main tool reported an error after creating a project or a
        // cadastre.
        err_MainTool = 5,
        // Continual mode is on but the unit is not a continual project.
        err_NotContinual = 6,
        // The named selection set does not exist.
        err_NoSelectSet = 8,
        // A unit with the target year already exists.
        err_YearExists = 9,
    };

    explicit TKavra01(QWidget* owner = nullptr);
    // A component destroyed while active first lets go of every engine tool
    // and hook that refers to it (the link tool with its monitor is freed,
    // the main tool's notifications cleared), so that nothing in the engine
    // keeps its map frame or calls into it afterwards. The world, the main
    // tool and the object model stay.
    ~TKavra01() override;

    // ---- life cycle ----
    bool Active() const { return m_active; }
    void SetActive(bool active);
    // The result of the last operation (ErrorCode).
    int Error = err_OK;

    // The map frame: the component's only child, filling it.
    TKavraGraphic_Frame* MapFrame() const { return m_frame; }

    // ---- directories (passed on to the options when active) ----
    QString Directory_Root() const { return m_dirRoot; }
    void SetDirectory_Root(const QString& value) { m_dirRoot = value; }
    QString Directory_Script() const { return m_dirScript; }
    void SetDirectory_Script(const QString& value);
    QString Directory_Service() const { return m_dirService; }
    void SetDirectory_Service(const QString& value);
    // Also pumps pending messages, active or not.
    QString Directory_Store() const { return m_dirStore; }
    void SetDirectory_Store(const QString& value);
    QString Directory_Project() const { return m_dirProject; }
    void SetDirectory_Project(const QString& value);

    // ---- the map actions (two-way link; the list's component) ----
    TKavraActionList* KavraActionList() const override { return m_actionList; }
    void SetKavraActionList(TKavraActionList* list) override;

    // ---- the host's current place ----
    qint32 LHC = 0;
    qint32 ROK() const { return m_rok; }
    // Also written to CONTINUAL_ROK.
    void SetROK(qint32 year);
    // The main tool's ContinualYear; 0 and ignored while inactive.
    qint32 CONTINUAL_ROK() const;
    void SetCONTINUAL_ROK(qint32 year);
    // "unit_year": split at the first "_", each side an integer (0 when
    // empty or not a number).
    void SetLHC_ROK(const QString& value);
    qint32 ODDELENI = 0;
    QString DILEC;
    QString POROST;
    QString SKUPINA;
    qint32 par_KATASTR = 0;
    qint32 par_CISLO = 0;
    qint32 par_PODLOMENI = 0;
    bool SkupinaSelected = false;
    bool ParcelaSelected = false;
    // The point of the last selector click in client mode.
    double SelX = 0;
    double SelY = 0;

    // The user identifier stamped on new geometry; also the world's UID.
    QString UID() const { return m_uid; }
    void SetUID(const QString& value);

    // ---- engine switches ----
    bool NoProtocol() const { return m_noProtocol; }
    void SetNoProtocol(bool value);
    bool MonitorCoords() const { return m_monitorCoords; }
    void SetMonitorCoords(bool value);
    bool MonitorLHC() const { return m_monitorLHC; }
    void SetMonitorLHC(bool value);
    bool MonitorParcely() const { return m_monitorParcely; }
    void SetMonitorParcely(bool value);
    // Takes effect only when written while active.
    bool MonitorActive() const { return m_monitorActive; }
    void SetMonitorActive(bool value);
    // The main tool's continual mode; false and ignored while inactive.
    bool Continual() const;
    void SetContinual(bool value);
    bool ClearIfLHCNotFound = false;
    // The engine-wide dBase switch: a read while active takes its value
    // first, a write while active sets it, activation sets it.
    bool No_BDE();
    void SetNo_BDE(bool value);
    bool NewUserDataSplitted() const { return m_newUserDataSplitted; }
    void SetNewUserDataSplitted(bool value);

    // ---- public, not stored ----
    // The map link tool while active, else none.
    TGraphicLinkTool* Tool() const;
    void SetTool(TGraphicLinkTool* tool);
    // The position monitor while active, else none.
    TLHCPositionMonitor* Monitor() const;
    // Client mode; passed to the action list's CLient.
    bool Client() const { return m_client; }
    void SetClient(bool value);
    Qt::KeyboardModifiers Shift;

    // ---- events ----
    std::function<void()> OnSelect;
    std::function<void()> OnNewModel;
    std::function<void()> OnNewDATA;
    std::function<void()> OnRastersChange;
    std::function<void()> OnMapsChange;
    std::function<void()> OnVrsChange;
    std::function<void()> OnTypChange;
    std::function<void(const QString& id, const QString& value)> OnGeneralEvent;
    std::function<void(bool& toSave)> OnSaveUserData;
    std::function<void(bool continual)> OnContinualChanged;
    std::function<void()> OnContinualLoadStart;
    std::function<void()> OnContinualLoadEnd;
    std::function<void(double x, double y, double scale, double virtualScale)> OnProjectionCHanged;
    std::function<void(double value, double value1, double area)> OnLengthChanged;
    std::function<void(double value, double value1, double area)> OnAreaChanged;
    std::function<void()> OnInterpretDone;
    std::function<void(double x, double y)> OnMonitorCoordsChange;
    std::function<void(
        qint32 lhc, qint32 oddeleni, const QString& dilec, const QString& porost, const QString& skupina)>
        OnMonitorLHCCHange;
    std::function<void(qint32 katastr, qint32 parcis, qint32 parpod)> OnMonitorParcelyCHange;
    std::function<void(
        qint64 id, const QString& progressName, int minProgress, int maxProgress, int progress)>
        On_ProgressStart;
    std::function<void(qint64 id, int value)> On_Progress;
    std::function<void(qint64 id, int value)> On_ProgressMax;
    std::function<void(qint64 id, int value)> On_ProgressEnd;
    std::function<void(qint64 id, const QString& value)> On_ProgressText;
    std::function<bool(const QString& caption, const QString& root, QString& directory)> On_SelectDirectory;
    std::function<bool(
        const QString& caption, const QString& directory, const QString& filter, QString& fileName)>
        On_SelectFile;
    std::function<bool(const QString& url, QIODevice& content, QString& statusText)> On_DownloadURL;
    std::function<void(const QString& file)> On_FileBeforeLoad;
    std::function<void(const QString& file)> On_FileAfterSave;
    std::function<void(const QString& file)> On_FileExists;
    std::function<void(const QString& file)> On_FileDelete;

    // ---- object-model lookups (none while inactive or missing) ----
    TEntity* Maps() const;
    TKavra01Projects* Projects() const;
    TKAVRALHCProject* Project() const;
    TProjectionInfoModel* Projections() const;
    TEntity* Layers() const;
    TEntity* EditLayers() const;
    Tgis_ForestModel* ForestModel() const;
    Tgis_ParcelModel* ParcelModel() const;
    // The link tool's renderer.
    TInterpret* Interpret() const;

    // ---- forest units, parcels, selections and the view ----
    void CHeckTheForest();
    void ShowTheForest(bool pattern);
    void HighlightTheForest();
    Tgis_ForestUnit* FindTheForest();
    Tgis_PorostniSkupina* FindPSKByXY(double x, double y);
    bool ShowKartoText(const QString& text);
    void FillKartoTextsList(QStringList* list);
    void LoadKatastr(const QString& fileName);
    void LoadKatastrID(qint32 id);
    void CHeckTheKatastr();
    void ShowTheKatastr(bool pattern);
    void HighlightTheKatastr();
    void NewKatastr(const QString& path, qint32 id);
    void NewKatastrDialog() { }
    // The position monitor and the map's pickers look up their models
    // again after a load or after a script changed the map's data.
    void ReactivateMonitor();
    QString ActualSelectName() const { return m_selectName; }
    void SetActualSelectName(const QString& name);
    TEntity* ActualSelect() const;
    void SetActualSelect(TEntity* set);
    void AddToSelect(Tgis_ForestUnit* unit);
    void ClearTheSelect();
    void HighlightTheSelect();
    void ShowTheSelect(bool pattern);
    void ViewAll();
    void ZoomIn();
    void ZoomOut();
    double CenterX();
    void SetCenterX(double value);
    double CenterY();
    void SetCenterY(double value);
    double Scale();
    void SetScale(double value);
    double VirtualScale();
    void SetVirtualScale(double value);
    void SetShiftView(const QString& direction);
    void ReView();
    bool Projection_Move(bool next);
    bool Projection_Status(bool& noNext, bool& noPrevious);
    bool ManualProjectionChange = false;
    QString ActiveToolName() const;
    void SetActiveToolName(const QString& name);
    // Hands a key of the host's window (in the engine's key codes, KeyCode)
    // to the map.
    void OnKeyDown(QObject* sender, quint16& key, Qt::KeyboardModifiers shift);
    // The engine's code of a key of the host's window, as the map windows
    // give it (Esc 27, F1 to F12 112 to 123, arrows 37 to 40, Enter 13,
    // space, digits and letters); 0 for a key the engine does not know.
    static quint16 KeyCode(const QKeyEvent* event);
    void OnWheelDown(QObject* sender, Qt::KeyboardModifiers shift, QPoint mousePos, bool& handled);
    void OnWheelUp(QObject* sender, Qt::KeyboardModifiers shift, QPoint mousePos, bool& handled);
    void StartSizeMove();
    void EndSizeMove();
    void DoResize(QObject*) { }

    // ---- projects, user data, maps and layer settings ----
    void ExploreWorld();
    // The main tool posts message 88 without receiver or data and the
    // pending messages run: the main tool's script command window over the
    // world. Nothing happens before the engine exists.
    void ScriptCommandWindow();
    void Import();
    void OILEditor();
    void NewProjectDialog();
    void NewProject(const QString& path, const QString& dataProfile);
    void LoadProject(const QString& projectName);
    int LoadProjectDataFromKVR(const QString& fileName, const QString& dataType);
    int JoinProjects(const QString& sourcePath);
    void SaveProjectAsContinual();
    void ClearData();
    QString GetParam(const QString& name) const;
    void SetParam(const QString& name, const QString& value);
    void ExecuteScript(const QString& script);
    void PrintMap();
    void Print();
    // The sheet texts of a map print: the string list "MAPINFO" of the
    // world's object model (made when missing; an element of another class
    // of that name is freed and replaced) is emptied and takes the lines,
    // each "name=value". Nothing while the component is inactive (Error).
    void SetMapInfo(const QStringList& lines);
    // Prints the renderer of the engine's window tool of that name onto the
    // page of the print job that is open, at the view's centre and scale,
    // through the print tool "TDynamicPrint", then closes the tool's
    // window. False when there is no such tool or no print tool; nothing
    // while the component is inactive.
    bool PrintToolOnPage(const QString& toolName);

    QString FillLHCsString() const;
    bool RenumberLHC(qint32 lhcOld, qint32 lhcNew);
    bool DeleteLHC(qint32 lhcKod, qint32 lhcYear);
    bool ChangeLHCYear(qint32 lhcKod, qint32 lhcYear, qint32 newYear);
    bool DeleteLHC_Continual(qint32 lhcKod, qint32 lhcYear);

    void FillMapsList(QStringList* list) const;
    QString FillMapsString() const;
    QString ActualMap();
    void SetActualMap(const QString& name);
    void ShowMap(const QString& map);
    void SetupMaps();
    void MapDialog();
    void NewMap();

    void FillEditLayersList(QStringList* list) const;
    QString ActualEditLayer() const;
    void SetActualEditLayer(const QString& name);
    void NewEditLayer();
    void ActualEditLayerToActualMap();
    void LoadUserDataFrom(const QString& fileName);
    void SaveUserDataTo(const QString& fileName, bool actualLayerOnly);
    void CheckUserDataForSave();
    bool LHC_UserDataSplitted(qint32 lhcKod, qint32 lhcYear);
    bool LHC_UserDataUUIDIsSet(qint32 lhcKod, qint32 lhcYear);
    bool LHC_SplitUserData(qint32 lhcKod, qint32 lhcYear);
    bool LHC_SetUserDataUUID(qint32 lhcKod, qint32 lhcYear, const QString& userId, bool setUserId);
    bool DeleteUserLayer(qint32 lhcKod, qint32 lhcYear, const QString& layerName);
    bool DeleteUserPhysicalLayer(
        qint32 lhcKod, qint32 lhcYear, const QString& layerName, const QString& layerType);
    bool QueryUserLayerCounts(
        qint32 lhcKod, qint32 lhcYear, const QString& layerName, TKavra01UserLayerCounts& counts);
    int Synchronize_with_mobile_user_data_layer(const QString& layer, const QString& mobileFile,
        const QString& desktopFile, const QString& mediaFile, int& added, int& deleted, int& changed,
        int& resurrected);
    int Synchronize_with_New_user_data_layer(const QString& layer, const QString& newFile,
        const QString& desktopFile, const QString& mediaFile, int& added, int& deleted, int& changed,
        int& resurrected);
    // 0 done, 1 the source is no geometry collection, 2 the target is none,
    // 4 no geometry, 5 neither area nor line.
    int CopyGeometryFromTo(TElement* geometry, TEntity* from, TEntity* to);
    int MoveGeometryFromTo(TElement* geometry, TEntity* from, TEntity* to);

    TElement* GetRasterInfo() const;
    void CheckRasters();
    void SetupRasters();
    // The map's view exported by the engine's export tools, which tell their
    // own failures: as a georeferenced GeoTIFF with its world file, a pixel
    // of the map's image a pixel of the file ("TRasTest"), or as a picture
    // of the map image's size in the format ("png", "jpg", other: BMP) with
    // its world file ("TExportToBitmap"). False when the component is
    // inactive, the map's renderer is not one the export tools draw
    // through (a universal one) or the program has no such tool.
    bool ExportViewRaster(const QString& fileName);
    bool ExportViewPicture(const QString& fileName, const QString& format);
    TElement* GetVrsInfo() const;
    void CheckVrs();
    void SetupVrs();
    TElement* GetTypInfo() const;
    void CheckTyp();
    void SetupTyp();
    void FillAreSymbolsList(QStringList* list);
    void FillAreSymbolsComboBoxEx(QComboBox* combo, QStringList* list, int imageWidth, int imageHeight);
    static qint32 KavraIndexToColor(qint32 index);

    // ---- drawing onto a canvas, legends and image export ----
    void PrintToCanvas(QPainter* canvas, double& scale, QRect r, int dpi, bool useRectAndDPI);
    void PrintToCanvas(
        QPainter* canvas, const TDoubleRect& rect, double& scale, QRect r, int dpi, bool useRectAndDPI);
    TDoubleRect PrintToCanvas_PrepareRect(
        QPainter* canvas, double& scale, QRect r, int dpi, bool useRectAndDPI);
    bool PrintSymbLegToCanvas(QPainter* canvas, double scale, QRect r, int dpi, bool useRectAndDPI, bool test,
        int& rows, bool oneSymbol, QChar kind, qint32 kod);
    bool PrintSymbolToCanvas(
        QPainter* canvas, double scale, QRect r, int dpi, bool useRectAndDPI, QChar kind, qint32 kod);
    bool PrintLegendToCanvas(
        QPainter* canvas, double scale, QRect r, int dpi, bool useRectAndDPI, bool test, int& rows);
    void ExportToBMPFile(const QString& fileName);
    void ExportToJPGFile(const QString& fileName);
    qint32 JPGCompressionQuality = 0;
    bool JPGGrayscale = false;
    qint32 JPGPixelFormat = 0;

    // The main tool of the process's world; none before the first
    // activation.
    static TMainTool* EngineMainTool();

private:
    void Activate();
    void Deactivate();
    // Clears every hook of the main tool that calls into this component.
    void ClearMainToolHooks(TMainTool* tool);
    // Frees the link tool (and the monitor it owns) after detaching the map
    // frame and the action list from it.
    void ReleaseLinkTool(TMainTool* tool);
    void ProgressForwarder(qint64 id, int event, const QString& name, const QString& text, int minValue,
        int maxValue, int progress);
    void ContinualChanged(bool continual);
    // The link tool's selection and view change.
    void SelectionHandler(TElement* element);
    void ViewChanged(double x, double y, double scale, double virtualScale);
    // Error 1 unless active with the link tool, which it answers.
    TGraphicLinkTool* ViewTool();
    // A continual loading pass over the link tool's view, in continual
    // mode only.
    void RunContinualPass();
    // The drawing rules of the engine script "MapRules.OIL" given to the
    // link tool's renderer.
    void TakeMapRules(TMainTool& main, TGraphicLinkTool& link);
    // The link tool's input: the current thematic map, else the project's
    // data "DATA" (message 57, as the map manager shows a map).
    void ShowCurrentInput();
    // The deepest forest unit of the host's place through the model's
    // indexed lookup (none, and the place left as written, when not even
    // the unit is there); the place is cut back to what was found.
    Tgis_ForestUnit* LocateForest(bool continualLoad, bool writeYear);
    // The parcel of the host's place, else its cadastral area.
    TElement* LocateKatastr(bool writeBack);
    // Lets the waiting events and engine messages run until none waits, so
    // that a change of the view or the input is drawn when the call that
    // made it returns (the break of a drawing posts the drawing itself).
    void FinishDrawing();
    // The registry entry of exactly the unit and year; sets Error 4 or 2
    // when it cannot be found.
    TKavra01LHCInfo* FindStrictEntry(qint32 lhcKod, qint32 lhcYear);
    // The split flag of the unit's entry; Error above 0 when not found.
    bool UserDataSplitFlag(qint32 lhcKod, qint32 lhcYear, bool& found);
    // A script of "VIRERA\" relative to the engine root.
    void RunVireraScript(const QString& name);
    QString ProjectDirectoryPath() const;

    bool m_active = false;
    TKavraGraphic_Frame* m_frame = nullptr;
    QString m_dirRoot, m_dirScript, m_dirService, m_dirStore, m_dirProject;
    TKavraActionList* m_actionList = nullptr;
    quint32 m_tool = 0;
    quint32 m_monitor = 0;
    quint32 m_select = 0;
    QString m_selectName;
    QString m_actualMap;
    qint32 m_rok = 0;
    QString m_uid;
    bool m_noProtocol = false;
    bool m_monitorCoords = false;
    bool m_monitorLHC = false;
    bool m_monitorParcely = false;
    bool m_monitorActive = false;
    bool m_noBDE = false;
    bool m_newUserDataSplitted = false;
    bool m_client = false;
};

// Loads the palette file as the engine's colour palette (the main window's
// palette choice); false when it cannot be read.
bool LoadKavraPalette(const QString& fileName);
