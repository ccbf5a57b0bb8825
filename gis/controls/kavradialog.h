#pragma once
// The modal dialog tool: a form tool whose window has a bottom panel with an
// OK and a cancel button. A script creates it, places controls into it,
// runs it with DoIt and reads Result. Without a window (no form factory
// installed, a headless run) DoIt asks the user through the
// user-interaction service whether to confirm the dialog: yes is OK (1), no
// is cancel (2), so scripted answers run dialogs in tests.
#include "gis/controls/scriptcontrols.h"
#include "gis/tools/formtool.h"

class TKavraDialog : public TFormTool {
    KAVRA_CLASS(TKavraDialog, TFormTool)
public:
    static void DescribeClass(TClassBuilder<TKavraDialog>& b);

    // The window as a dialog window, or none.
    TDialogForm* DialogForm();
    // A dialog window bound to the tool that keeps its close flag cleared;
    // only its show event is bound (the close and resize scripts of the
    // form tool do not run for dialogs).
    std::unique_ptr<TToolForm> CreateForm() override;
    // Result 0; then 1 without showing the window when DontShowForm is set,
    // else the window's modal result; then AfterDoItScript runs.
    void DoIt() override;
    // Posts StatusScript (without running the queue).
    void SendStatus();

    QString OKText();
    void SetOKText(const QString& v);
    QString StornoText();
    void SetStornoText(const QString& v);
    bool HideStandardButtons() const { return m_hideStandardButtons; }
    void SetHideStandardButtons(bool v);

    int Result = 0;
    bool DontShowForm = false;
    bool NewObject = false;
    bool Modified = false;
    QString StatusScript;
    QString AfterDoItScript;

protected:
    // The result of a dialog that has no window to show: by default the
    // user confirms (1) or cancels (2) it through the user-interaction
    // service. Dialogs with more to ask ask it here.
    virtual int AskWithoutWindow();

private:
    bool m_hideStandardButtons = false;
};
