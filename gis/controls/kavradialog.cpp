/*
 * Runs a modal dialog on behalf of a script and leaves the outcome in Result. The installed
 * factory supplies the window and DoIt shows it; when there is none, the user is asked a yes/no
 * question instead. Button texts live only in the window, while the other settings are fields of
 * the tool.
 */
#include "gis/controls/kavradialog.h"

#include "platform/ui/userinteraction.h"

KAVRA_IMPLEMENT(TKavraDialog, "T_KavraDialog")

void TKavraDialog::DescribeClass(TClassBuilder<TKavraDialog>& b)
{
    b.prop(
        "Result", [](TKavraDialog* t) { return t->Result; },
        [](TKavraDialog* t, qint32 v) { t->Result = v; });
    b.prop(
        "DontShowForm", [](TKavraDialog* t) { return t->DontShowForm; },
        [](TKavraDialog* t, bool v) { t->DontShowForm = v; });
    b.prop(
        "NewObject", [](TKavraDialog* t) { return t->NewObject; },
        [](TKavraDialog* t, bool v) { t->NewObject = v; });
    b.prop(
        "Modified", [](TKavraDialog* t) { return t->Modified; },
        [](TKavraDialog* t, bool v) { t->Modified = v; });
    b.prop("OKText", &TKavraDialog::OKText, &TKavraDialog::SetOKText);
    b.prop("StornoText", &TKavraDialog::StornoText, &TKavraDialog::SetStornoText);
    b.prop(
        "StatusScript", [](TKavraDialog* t) { return t->StatusScript; },
        [](TKavraDialog* t, const QString& v) { t->StatusScript = v; });
    b.prop("HideStandardButtons", &TKavraDialog::HideStandardButtons, &TKavraDialog::SetHideStandardButtons);
    b.prop(
        "AfterDoItScript", [](TKavraDialog* t) { return t->AfterDoItScript; },
        [](TKavraDialog* t, const QString& v) { t->AfterDoItScript = v; });
}

// Null both when there is no window and when the form is not a dialog window, so callers must test
// it.
TDialogForm* TKavraDialog::DialogForm() { return dynamic_cast<TDialogForm*>(Form()); }

std::unique_ptr<TToolForm> TKavraDialog::CreateForm()
{
    TScriptFormFactory* factory = ScriptFormFactory();
    if (!factory) return nullptr;
    std::unique_ptr<TDialogForm> form = factory->CreateDialogForm();
    if (!form) return nullptr;
    form->SetTool(this);
    form->SetIsPossibleToClose(false);
    // The handler captures the tool, so the tool must still exist whenever the window is shown.
    form->OnShow = [this] { OnFormShow(); };
    return form;
}

void TKavraDialog::DoIt()
{
    // Cleared before the window opens, so code running while it is shown reads 0 and not the
    // previous outcome.
    Result = 0;
    if (DontShowForm) {
        Result = 1;
    } else if (TDialogForm* form = DialogForm()) {
        Result = form->ShowModal();
    } else {
        Result = AskWithoutWindow();
    }
    // True runs the script before DoIt returns; SendStatus passes false and only queues it. Result
    // is already final here, so the script can read it.
    PostScript(AfterDoItScript, true);
}

int TKavraDialog::AskWithoutWindow()
{
    // Nobody to show the window to: the user (or the script answering for
    // them) confirms or cancels it.
    return dx::ui::ui().askYesNo(QStringLiteral("Potvrdit dialog %1?").arg(GetName())) ? 1 : 2;
}

void TKavraDialog::SendStatus() { PostScript(StatusScript, false); }

QString TKavraDialog::OKText()
{
    TDialogForm* f = DialogForm();
    return f ? f->OKText() : QString();
}

void TKavraDialog::SetOKText(const QString& v)
{
    if (TDialogForm* f = DialogForm()) f->SetOKText(v);
}

QString TKavraDialog::StornoText()
{
    TDialogForm* f = DialogForm();
    return f ? f->StornoText() : QString();
}

void TKavraDialog::SetStornoText(const QString& v)
{
    if (TDialogForm* f = DialogForm()) f->SetStornoText(v);
}

void TKavraDialog::SetHideStandardButtons(bool v)
{
    // Kept even without a window, so the property reads back; the window gets the inverse, so true
    // hides the buttons.
    m_hideStandardButtons = v;
    if (TDialogForm* f = DialogForm()) f->SetButtonsVisible(!v);
}
