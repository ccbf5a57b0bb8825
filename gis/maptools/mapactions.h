#pragma once
// The map actions: the tool actions behind the main window's map buttons
// (zoom window, pan, select a stand group or a parcel, measure, edit lines
// and areas, place rasters), held by an action list that the embedded map
// component is linked to. When the map becomes active the link tool's group
// of map tools takes the list: every action makes its map tool once, with
// the action's settings, and executing the action selects that tool.
#include "gis/tools/actions.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TEntity;
class TKavraActionList;

// What the list asks of the map component it is linked to; the component,
// which lies above the map tools, implements it.
class TKavraListHost {
public:
    virtual ~TKavraListHost() = default;
    virtual TKavraActionList* KavraActionList() const = 0;
    // The component's side of the two-way link.
    virtual void SetKavraActionList(TKavraActionList* list) = 0;
};

class TKavraActionList {
public:
    TKavraActionList();
    // The linked component loses its list.
    ~TKavraActionList();
    TKavraActionList(const TKavraActionList&) = delete;
    TKavraActionList& operator=(const TKavraActionList&) = delete;

    // Appends an action, which the list owns from then on.
    TKavraAction* AddAction(std::unique_ptr<TKavraAction> action);
    template <class A> A* Add()
    {
        auto owned = std::make_unique<A>();
        A* action = owned.get();
        AddAction(std::move(owned));
        return action;
    }
    const std::vector<std::unique_ptr<TKavraAction>>& Actions() const { return m_actions; }
    int Count() const { return int(m_actions.size()); }
    TKavraAction* Action(int index) const;
    // The action of that component name (any case); none.
    TKavraAction* FindAction(const QString& name) const;

    // The linked component; a new one is linked both ways.
    TKavraListHost* Kavra01() const { return m_host; }
    void SetKavra01(TKavraListHost* host);
    // Also the CLient flag of every action of the list.
    bool CLient() const { return m_client; }
    void SetCLient(bool v);

    QString GroupName;
    QString Category = QStringLiteral("KAVRA");

    // Lives as long as the list: a group bound to it knows whether it is
    // still there.
    std::weak_ptr<int> Token() const { return m_alive; }

private:
    std::vector<std::unique_ptr<TKavraAction>> m_actions;
    TKavraListHost* m_host = nullptr;
    bool m_client = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// The base of the map actions: a tool action whose tool, once made, gets
// the action's client flag.
class TKavraToolAction : public TToolAction {
public:
    QString ClassName() const override { return QStringLiteral("TKavraToolAction"); }

protected:
    // Makes the action's tool; the tool takes the client flag.
    void Keep(TTool* tool);
};

// "Změna výřezu": the zoom window, which can stand in for an editor.
class TViewerAction : public TKavraToolAction {
public:
    QString ClassName() const override { return QStringLiteral("TViewerAction"); }
    void CreateTool() override;
};

// The pan tool, which shares the map's input and can stand in too.
class TShiftImageAction : public TKavraToolAction {
public:
    QString ClassName() const override { return QStringLiteral("TShiftImageAction"); }
    void CreateTool() override;
};

// The stand-group and parcel-part selectors; OnDialog reaches the selector
// when it is made, Shift is the shift state of its last click (none
// without a tool).
class Tgis_SkupinaSelectAction : public TKavraToolAction {
public:
    QString ClassName() const override { return QStringLiteral("Tgis_SkupinaSelectAction"); }
    void CreateTool() override;
    quint8 Shift() const;
    std::function<void()> OnDialog;
};

class Tgis_ParcelaSelectAction : public TKavraToolAction {
public:
    QString ClassName() const override { return QStringLiteral("Tgis_ParcelaSelectAction"); }
    void CreateTool() override;
    quint8 Shift() const;
    std::function<void()> OnDialog;
};

// The actions of map tools the program does not have yet: listed with
// their settings, disabled, and executing one tells the user so.
class TUnavailableToolAction : public TKavraToolAction {
public:
    TUnavailableToolAction();
    // "Tento nástroj zatím není k dispozici." through the user-interaction
    // service; nothing is selected.
    void Execute() override;
};

// The actions of map tools of a module above this one: the tool is made by
// its registered class name and given the action's settings by property
// name. A program without that class keeps the action disabled, and
// executing it tells the user so.
class TRegisteredToolAction : public TUnavailableToolAction {
public:
    explicit TRegisteredToolAction(const char* toolClass);
    void Execute() override;
    void CreateTool() override;

protected:
    // Passes the action's settings to its new tool.
    virtual void Configure(TTool*) { }

private:
    QString m_toolClass;
};

class TMeasureLengthAction : public TRegisteredToolAction {
public:
    TMeasureLengthAction() : TRegisteredToolAction("TMeasureLengthTool") { }
    QString ClassName() const override { return QStringLiteral("TMeasureLengthAction"); }
};

class TMeasureAreaAction : public TRegisteredToolAction {
public:
    TMeasureAreaAction() : TRegisteredToolAction("TMeasureAreaTool") { }
    QString ClassName() const override { return QStringLiteral("TMeasureAreaAction"); }
    bool UsePattern = false;
    QString UserScript;

protected:
    void Configure(TTool* tool) override;
};

// The map notes: the note editor over the notes layer with its dialog.
class TNoteEditorAction : public TRegisteredToolAction {
public:
    TNoteEditorAction() : TRegisteredToolAction("TGis_Note_Editor") { }
    QString ClassName() const override { return QStringLiteral("TNoteEditorAction"); }
    QString ed_LevelName = QStringLiteral("ObjectModel.DATA.LAYERS.NOT_USR");

protected:
    void Configure(TTool* tool) override;
};

// What the raster action asks of its tool, the raster manipulator of a
// module above, which implements it.
class TRasterToolOperations {
public:
    virtual ~TRasterToolOperations() = default;
    virtual bool AddRasterFile(const QString& fileName) = 0;
    virtual void ReadRastersForDevice() = 0;
    virtual void FreeAllRasters() = 0;
    virtual bool FreeRaster(const QString& name) = 0;
    // The layer the tool's raster layer name names; none.
    virtual TEntity* RasterLayer() const = 0;
};

class TRasterManipulatorAction : public TRegisteredToolAction {
public:
    TRasterManipulatorAction() : TRegisteredToolAction("TRasterManipulator") { }
    QString ClassName() const override { return QStringLiteral("TRasterManipulatorAction"); }
    // Each does nothing without a tool; FreeRaster answers true then.
    void AddRasterFile(const QString& rasterFile);
    void AddRastersForView();
    void FreeAllRasters();
    bool FreeRaster(const QString& rasterFile);
    // Clears the list; without a tool it stays empty.
    void FillRastersList(QStringList* list);
    QString ed_RasterLayerName;
    QString ed_RasterDirectory;

protected:
    // The layer name, the folder and a new raster dialog.
    void Configure(TTool* tool) override;

private:
    TRasterToolOperations* Operations() const;
};

class TPolyLineEditorAction : public TRegisteredToolAction {
public:
    TPolyLineEditorAction() : TRegisteredToolAction("TPolyLineEditorNoFrame") { }
    QString ClassName() const override { return QStringLiteral("TPolyLineEditorAction"); }
    bool ed_CanCreateNewObject = false;
    QString ed_LevelName;
    QString ed_SnapLevels;
    bool ed_SnapToLine = false;
    bool ed_SnapToLinePoint = false;
    bool ed_SnapToLineBody = false;
    double ed_SnapDistance = 0;
    bool ed_Karto = false;
    QString ed_DruhyList;
    qint32 ed_Presnost = 0;
    bool ed_Topology = false;

protected:
    void Configure(TTool* tool) override;
};

// The area editor of the user areas with the user area dialog. The editor
// always may make new areas, whatever ed_CanCreateNewObject says.
class TAreaEditorAction : public TRegisteredToolAction {
public:
    TAreaEditorAction() : TRegisteredToolAction("TEditorSRFPloch") { }
    QString ClassName() const override { return QStringLiteral("TAreaEditorAction"); }
    bool ed_CanCreateNewObject = false;
    QString ed_FrameLevelName;
    QString ed_TargetLevelName;
    QString ed_ConstructLevelName;
    bool ed_ConstructLevelCopy = false;
    QString ed_SLULevelName;

protected:
    void Configure(TTool* tool) override;
};

// The message of an action whose tool the program does not have yet.
extern const char* const kToolNotAvailableText;

// The main window's map actions, in the category "KAVRA": the zoom window,
// the pan tool, the stand-group and parcel selectors, the measuring of
// lengths and areas, the two line editors, the area editor and the rasters,
// with their captions and settings.
void FillMainWindowActions(TKavraActionList& list);

// The area editors that file what a click makes in the unit's models, each
// picked from the drop-down of the main window's "Editace ploch": the
// harvest areas drawn into stand groups (the area editor of the forest map
// with the harvest dialog), parcel parts made of the areas the map's lines
// enclose (the area editor from lines with the parcel dialog) and the
// stand groups of the forest-unit model (the same editor with the unit
// dialog). Each tool and its dialog are made by their registered class
// names and given their settings by property name; a program without one
// of them keeps its action disabled.
using TPropertyValues = std::vector<std::pair<QString, QString>>;

class TAreaDialogToolAction : public TRegisteredToolAction {
public:
    TAreaDialogToolAction(const char* toolClass, const char* dialogClass);
    QString ClassName() const override { return QStringLiteral("TAreaDialogToolAction"); }
    // Set on the tool and on its dialog when the tool is made.
    TPropertyValues ToolProperties;
    TPropertyValues DialogProperties;

protected:
    void Configure(TTool* tool) override;

private:
    QString m_dialogClass;
};

// One area editor of the drop-down: its action's name and its caption.
struct TAreaEditorItem {
    const char* name;
    const char* caption;
};
// The drop-down's editors in their order.
const std::vector<TAreaEditorItem>& AreaEditorItems();

// Appends the drop-down's actions (named as AreaEditorItems names them)
// over the layers of the project's "DATA".
void AddAreaEditorActions(TKavraActionList& list);
