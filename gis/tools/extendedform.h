#pragma once
// The extended form tool: a window with tool bars, a menu bar, a status
// text and the menus of its tasks. Its tool groups are tool bars whose
// buttons are actions bound to tools; pressing one posts message 4, and the
// window makes the tool its active map tool: the one before is deactivated,
// or suspended while a flash tool stands in for it briefly. Special
// technologies found by name: the tasks ("TASKS"), the tools of the current
// task ("TASKTOOLS"), the monitors that see every message ("MONITORS") and
// the frame selectors ("FRAMESELECTORS") of the frame tools. Shortcut
// scripts run a script file on a key.
#include "gis/tools/actions.h"
#include "gis/tools/formtool.h"

#include <QImage>
#include <vector>

class TExtendedFormTool;
class TToolModel;

class TExtendedToolGroup : public TControlTool {
    KAVRA_CLASS(TExtendedToolGroup, TControlTool)
public:
    TExtendedToolGroup();
    ~TExtendedToolGroup() override;
    static void DescribeClass(TClassBuilder<TExtendedToolGroup>& b);

    // Builds the group on the window: its tool bar "tb_" + name in the
    // window's top bar (a menu group takes the window's menu bar); nothing
    // without a window.
    virtual void SetexForm(TExtendedToolForm* form);
    TExtendedToolForm* exForm() const { return m_exForm.get(); }
    TToolBarControl* ToolBar() const;

    // Every message goes on to the owners.
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    // The group's model, then each image file of the model (failures
    // ignored).
    void CreateSelfByModel() override;
    // "." adds a separator and "|" a divider, and no tool; a control tool
    // comes back as made, a frame tool gets the window's device, any other
    // tool a button with the model's alias, comment and image index.
    TTool* CreateToolByModel(TToolModel* model) override;
    // Adds the tool, with a button when it has a model.
    virtual void AddToolByModel(TTool* tool);
    // The technology's model images and each of its tools.
    virtual void AddToolsByModel(TTechnology* technology);
    int GetLeft() override;
    int GetTop() override;
    void SetAlign(TAlign v) override;

    // ---- actions ----
    const std::vector<std::unique_ptr<TKavraAction>>& Actions() const { return m_actions; }
    TKavraAction* ActualAction() const { return m_actual; }
    void SetActualAction(TKavraAction* action);
    // A new tool action bound to the tool, with a check-style button.
    TToolAction* NewToolAction();
    TScriptAction* NewScriptAction();
    // A divider for "|", a separator for any other text.
    void NewSeparator(const QString& text);
    // The action of that name (any case) becomes the actual one, or none.
    void FindActionName(const QString& name);
    // The first tool action of the tool; none.
    TToolAction* FindActionByTool(TTool* tool) const;
    // A button was pressed: message 4 with the action's tool to the owners.
    void ActionExecute(TKavraAction* sender);
    // "Hint: " and the action's hint in a message box.
    void ActionPopup(TKavraAction* sender);

    // ---- images ----
    // The bitmap file (made absolute against the engine root) in the image
    // list's size; its transparent colour is its top-left pixel, grey
    // (8421504) for a file that cannot be read, which adds an empty image.
    void NewImage(const QString& fileName);
    int ImageCount() const { return int(m_images.size()); }
    const QImage& Image(int index) const { return m_images[size_t(index)].image; }
    qint32 ImageTransparentColor(int index) const { return m_images[size_t(index)].transparent; }
    int ImageWidth = 16;
    int ImageHeight = 16;

    // Empty: the group has no tools. Emptying frees the buttons, actions,
    // images and tools.
    bool Empty() const { return NoTools(); }
    void MakeEmpty();

private:
    friend class TMenuGroup;
    TToolAction* AddToolAction(TTool* tool, const QString& caption, const QString& hint, int imageIndex);

    struct TImageEntry {
        QImage image;
        qint32 transparent = 0;
    };
    std::vector<std::unique_ptr<TKavraAction>> m_actions;
    std::vector<TImageEntry> m_images;
    TKavraAction* m_actual = nullptr;
    TPartRef<TExtendedToolForm> m_exForm;
    TAlign m_align = TAlign::alNone;
};

// The group of the window's menu bar.
class TMenuGroup : public TExtendedToolGroup {
    KAVRA_CLASS(TMenuGroup, TExtendedToolGroup)
public:
    void SetexForm(TExtendedToolForm* form) override;
};

class TExtendedFormTool : public TFormTool {
    KAVRA_CLASS(TExtendedFormTool, TFormTool)
public:
    TExtendedFormTool();
    static void DescribeClass(TClassBuilder<TExtendedFormTool>& b);

    std::unique_ptr<TToolForm> CreateForm() override;
    TExtendedToolForm* ExtendedForm();
    // Adds the tool; a group gets its tool bar on the window, and the
    // special groups and technologies are found by their names.
    TTool* AddTool(TTool* tool) override;
    // Monitors, then the active tool (not 34 and 78), then the form tool's
    // handling, then tool, task and external task selection and status text.
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    void CreateDynamicPart() override;

    // The active tool is the active group's active tool.
    TTool* GetActiveTool() override;
    // Makes the tool's group active and the tool its active tool (a tool
    // of no group is reported); none clears the active group.
    void SetActiveTool(TTool* tool) override;
    TExtendedToolGroup* ActiveGroup();
    TTool* ActiveTask();
    TTool* ActiveFrameSelector();

    // Posts message 4 with the tool to the window tool and handles it and
    // what it brings about (a task's selection) before returning.
    void SetToolToSelect(TTool* tool);
    // A new group of that name, unless a tool has that name (reported).
    void SetNewGroupName(const QString& name);

    TMenuGroup* Menu() const;
    TExtendedToolGroup* Tasks() const;
    TExtendedToolGroup* TaskTools() const;
    TTechnology* Monitors() const;
    TTechnology* FrameSelectors() const;
    bool AutoDock();
    void SetAutoDock(bool v);

    // Status texts; nothing here.
    virtual QString GetText() { return QString(); }
    virtual void SetText(const QString&) { }
    virtual QString GetText1() { return QString(); }
    virtual void SetText1(const QString&) { }

    virtual void RemoveTaskTools();
    virtual void RemoveTasks();
    virtual void AddTasks(TTechnology* technology);
    virtual void AddTaskTools(TTechnology* technology);
    virtual void on_tm_ExternalTaskSelected(TKavraMessage*& message, bool& handled);
    virtual void on_tm_TaskSelected(TKavraMessage*& message, bool& handled);
    virtual void on_tm_ToolSelected(TKavraMessage*& message, bool& handled);
    virtual void on_tm_ShowText(TKavraMessage*& message, bool& handled);
    virtual void BeginUpdate() { }
    virtual void EndUpdate() { }

    // The menus the window shows: the tasks' items and the current task's
    // tools' items, each bound to an action.
    // The menus list only the actions their group still holds: a group
    // freed or emptied elsewhere leaves nothing of its own to be run.
    QList<TKavraAction*> TasksMenu() const { return HeldBy(Tasks(), m_tasksMenu); }
    bool TasksMenuVisible() const { return m_tasksMenuVisible; }
    QList<TKavraAction*> TaskToolsMenu() const { return HeldBy(TaskTools(), m_taskToolsMenu); }
    QString TaskToolsCaption() const { return m_taskToolsCaption; }
    bool TaskToolsMenuVisible() const { return m_taskToolsMenuVisible; }

private:
    void RebuildMenuBar();
    void ShowMenus();
    void Log(const QString& text);
    void Check(TKavraAction* action, bool v);

    quint32 m_menu = 0;
    quint32 m_tasks = 0;
    quint32 m_taskTools = 0;
    quint32 m_monitors = 0;
    quint32 m_frameSelectors = 0;
    static QList<TKavraAction*> HeldBy(const TExtendedToolGroup* group, const QList<TKavraAction*>& menu);
    QList<TKavraAction*> m_tasksMenu;
    QList<TKavraAction*> m_taskToolsMenu;
    QString m_taskToolsCaption = QStringLiteral("-");
    bool m_tasksMenuVisible = false;
    bool m_taskToolsMenuVisible = false;
};

// A keyboard shortcut that runs a script file (message 112).
class TKavraShortCutScript : public TTool {
    KAVRA_CLASS(TKavraShortCutScript, TTool)
public:
    static void DescribeClass(TClassBuilder<TKavraShortCutScript>& b);
    // The shortcut and the comment.
    QString GetName() const override;
    // "F2 | Zoom": the shortcut left of the first "|", the comment right of
    // it (both trimmed); without "|" the whole text is the comment.
    void SetName(const QString& name) override;
    bool StoreName() const override { return false; }
    void DoIt() override;

    QString ShortCutText() const { return m_shortCut; }
    // Keeps the text and its code, split into key and shift state.
    void SetShortCutText(const QString& text);
    int ShortCutCode() const { return m_code; }
    quint16 Key() const { return m_key; }
    quint8 Shift() const { return m_shift; }

    QString Script;
    QString Comment;

private:
    QString m_shortCut;
    int m_code = 0;
    quint16 m_key = 0;
    quint8 m_shift = 0;
};

// Runs the shortcut script of a key it sees (as a monitor of a window).
class TKavraShortCutScripts : public TInterfaceTool {
    KAVRA_CLASS(TKavraShortCutScripts, TInterfaceTool)
public:
    static void DescribeClass(TClassBuilder<TKavraShortCutScripts>& b);
    // The first shortcut script of the key and shift runs; handled stays.
    void On_tm_Keydown(TKavraMessage*& message, bool& handled) override;
    // A new shortcut script of that name becomes the actual one.
    void SetNewShortCutScriptName(const QString& name);
    TKavraShortCutScript* ActualShortCutScript() const;
    void SetActualShortCutScript(TKavraShortCutScript* s) { m_actual = ElementHandle(s); }

private:
    quint32 m_actual = 0;
};
