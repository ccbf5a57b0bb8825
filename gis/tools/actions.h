#pragma once
// The actions behind the buttons and menu items of the engine's windows: a
// tool action selects its tool (and may run it), a script action runs a
// script file. Actions are plain objects of the tool group that lists them;
// the window binds its buttons and menu items to them and shows their
// caption, hint, image and check mark.
#include <QString>
#include <functional>

class TTool;

// Shortcut codes: a virtual key code with the bits of the keys held.
enum : int { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };
// "F2", "Ctrl+S", "Shift+Alt+Del" (letter case ignored) as a code; 0 for a
// text that names no key.
int TextToShortCut(const QString& text);
// The code as text ("Ctrl+F5"); empty for 0 and for a key without a name.
QString ShortCutToText(int shortCut);
// The key and the shift state (ssShift, ssAlt, ssCtrl of interaction.h)
// of a code, and back.
void ShortCutToKey(int shortCut, quint16& key, quint8& shift);
int ShortCut(quint16 key, quint8 shift);

class TKavraAction {
public:
    TKavraAction();
    virtual ~TKavraAction();
    TKavraAction(const TKavraAction&) = delete;
    TKavraAction& operator=(const TKavraAction&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TKavraAction"); }
    // Fires OnExecute; descendants then do their own part.
    virtual void Execute();
    virtual void SetCLient(bool v) { m_client = v; }
    bool CLient() const { return m_client; }

    // The action's component name; a group names its new actions after
    // their class.
    QString Name;
    QString Caption;
    QString Hint;
    int ImageIndex = -1;
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
    int ShortCut = 0;
    QString UID;
    // An action without a handler is not disabled.
    bool DisableIfNoHandler = true;
    std::function<void(TKavraAction*)> OnExecute;

private:
    bool m_client = false;
};

// Runs its script file (made absolute against the engine root) through a
// new script interpreter when executed.
class TScriptAction : public TKavraAction {
public:
    QString ClassName() const override { return QStringLiteral("TScriptAction"); }
    void Execute() override;
    QString Script;
};

class TToolAction : public TKavraAction {
public:
    TToolAction();
    QString ClassName() const override { return QStringLiteral("TToolAction"); }
    // Fires OnExecute, then runs the tool with DirectExecute.
    void Execute() override;
    // Also the tool's Client flag.
    void SetCLient(bool v) override;
    // Not owned: a tool freed elsewhere reads as none.
    TTool* Tool() const;
    // Keeps the tool; an action still named after its class is renamed
    // "Action_" + the tool's name.
    void SetTool(TTool* tool);
    // Makes the tool of the action; nothing here.
    virtual void CreateTool() { }

    bool DirectExecute = false;
    bool KavraMonitor = false;  // a flag for the action's users
    bool AllowFlash = false;    // a flag for the action's users

private:
    quint32 m_tool = 0;
};
