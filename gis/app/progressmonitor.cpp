/*
 * Turns the progress messages of running operations into panels stacked in one monitor. A start
 * message makes a panel and binds it to the sender; later messages find their panel through that
 * sender and are dropped when there is none. Each handler writes the panel's fields first and then
 * passes the new value to the user-interaction service. When the last panel goes, the monitor
 * hides, tells its owners that it is done and posts its own quit message.
 */
#include "gis/app/progressmonitor.h"

#include "core/model/registry.h"
#include "core/tools/tool.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>

// ---------------------------------------------------------------- TProcessMonitor

KAVRA_IMPLEMENT(TProcessMonitor, "MainTool")

void TProcessMonitor::DescribeClass(TClassBuilder<TProcessMonitor>& b)
{
    b.prop("Process", &TProcessMonitor::Process, &TProcessMonitor::SetProcess).never();
    // Writing this or the properties below changes the field alone. The user-interaction service
    // is told by the monitor's handlers, not from here.
    b.prop(
         "ProcessName", [](TProcessMonitor* t) { return t->ProcessName; },
         [](TProcessMonitor* t, const QString& v) { t->ProcessName = v; })
        .never();
    b.prop(
         "Text", [](TProcessMonitor* t) { return t->Text; },
         [](TProcessMonitor* t, const QString& v) { t->Text = v; })
        .never();
    b.prop(
         "MinProgress", [](TProcessMonitor* t) { return t->MinProgress; },
         [](TProcessMonitor* t, int v) { t->MinProgress = v; })
        .never();
    b.prop(
         "MaxProgress", [](TProcessMonitor* t) { return t->MaxProgress; },
         [](TProcessMonitor* t, int v) { t->MaxProgress = v; })
        .never();
    b.prop(
         "Progress", [](TProcessMonitor* t) { return t->Progress; },
         [](TProcessMonitor* t, int v) { t->Progress = v; })
        .never();
}

TProcessMonitor::~TProcessMonitor()
{
    // The panel's window may close now that its monitor lets it go.
    m_closing = true;
    Visible = false;
}

// ---------------------------------------------------------------- TProgressMonitor

KAVRA_IMPLEMENT(TProgressMonitor, "MainTool")

void TProgressMonitor::DescribeClass(TClassBuilder<TProgressMonitor>& b)
{
    // No setters: the height and visibility follow from the panels, as the handlers below set
    // them.
    b.readOnly("Caption", [](TProgressMonitor* t) { return t->Caption; }).never();
    b.readOnly("ClientHeight", [](TProgressMonitor* t) { return t->ClientHeight; }).never();
    b.readOnly("Visible", [](TProgressMonitor* t) { return t->Visible; }).never();
}

void TProgressMonitor::HandleMessage(TKavraMessage*& message, bool& handled)
{
    handled = false;
    TTechnology::HandleMessage(message, handled);
    // The base class sees the message first and may take it or, through the reference, clear the
    // pointer, so both are checked before the message is read. The cases below leave handled
    // false.
    if (handled || !message) return;
    switch (message->Message) {
    case tm_StartProgress:
        on_tm_StartProgress(message);
        break;
    case tm_Progress:
        on_tm_Progress(message);
        break;
    case tm_MaxProgress:
        on_tm_MaxProgress(message);
        break;
    case tm_EndProgress:
        on_tm_EndProgress(message);
        break;
    case tm_ProgressText:
        on_tm_ProgressText(message);
        break;
    default:
        break;
    }
}

TProcessMonitor* TProgressMonitor::GetProcessMonitor(TElement* process)
{
    // Needed because a panel whose element was freed, or which is not yet bound, has a null
    // process and would otherwise match a null argument.
    if (!process) return nullptr;
    for (int i = 0; i < ToolCount(); ++i) {
        auto* panel = dynamic_cast<TProcessMonitor*>(Tool(i));
        if (panel && panel->Process() == process) return panel;
    }
    return nullptr;
}

int TProgressMonitor::PanelCount()
{
    int n = 0;
    for (int i = 0; i < ToolCount(); ++i)
        if (dynamic_cast<TProcessMonitor*>(Tool(i))) ++n;
    return n;
}

// For example, two panels give 105 * 2 = 210, and back to one gives 105.
void TProgressMonitor::UpdateSize() { ClientHeight = kPanelHeight * ToolCount(); }

void TProgressMonitor::on_tm_StartProgress(TKavraMessage* message)
{
    auto* pm = dynamic_cast<TProgressMessage*>(message);
    auto* panel = new TProcessMonitor();
    AddTool(panel);
    UpdateSize();
    Visible = true;
    ProcessPendingMessages();
    // A start message of another class counts as one without a range: 0 to 0, with an empty name.
    const int minimum = pm ? pm->MinProgress : 0;
    const int maximum = pm ? pm->MaxProgress : 0;
    // The gauge is hidden only when both ends are 0. A later maximum above 0 shows it again.
    if (minimum == 0 && maximum == 0) panel->GaugeVisible = false;
    panel->Visible = true;
    ProcessPendingMessages();
    panel->SetProcess(message->Sender());
    panel->ProcessName = pm ? pm->ProcessName : QString();
    panel->MinProgress = minimum;
    panel->MaxProgress = maximum;
    // The position starts at the minimum, so a range of 2 to 9 begins at 2 and not at 0.
    panel->Progress = minimum;
    dx::ui::ui().progressStart(panel->ProcessName, minimum, maximum);
}

void TProgressMonitor::on_tm_Progress(TKavraMessage* message)
{
    TProcessMonitor* panel = GetProcessMonitor(message->Sender());
    auto* pm = dynamic_cast<TProgressMessage*>(message);
    // Without a panel for the sender, or with a message of another class, neither the field nor
    // the service is touched. The position is stored as sent, not limited to the range.
    if (!panel || !pm) return;
    panel->Progress = pm->Progress;
    dx::ui::ui().progressPosition(panel->Progress);
}

void TProgressMonitor::on_tm_MaxProgress(TKavraMessage* message)
{
    TProcessMonitor* panel = GetProcessMonitor(message->Sender());
    auto* pm = dynamic_cast<TProgressMessage*>(message);
    if (!panel || !pm) return;
    // A negative maximum is kept as 0, so -5 stores 0 and hides the gauge, while 40 stores 40 and
    // shows it. The minimum and the position stay as they are.
    panel->MaxProgress = std::max(0, pm->MaxProgress);
    panel->GaugeVisible = pm->MaxProgress > 0;
    dx::ui::ui().progressMaximum(panel->MaxProgress);
}

void TProgressMonitor::on_tm_ProgressText(TKavraMessage* message)
{
    TProcessMonitor* panel = GetProcessMonitor(message->Sender());
    // Text arrives in a different message class from the other progress values, hence the other
    // cast.
    auto* tm = dynamic_cast<TKavraTextMessage*>(message);
    if (!panel || !tm) return;
    panel->Text = tm->Text;
    dx::ui::ui().progressText(panel->Text);
}

void TProgressMonitor::on_tm_EndProgress(TKavraMessage* message)
{
    TProcessMonitor* panel = GetProcessMonitor(message->Sender());
    if (!panel) return;
    FreeTool(panel);
    // While other operations run, the stack only shrinks. The service hears of the end once, when
    // the last panel has gone.
    if (ToolCount() > 0) {
        UpdateSize();
        return;
    }
    Visible = false;
    dx::ui::ui().progressEnd();
    // The main tool forgets this monitor; the next start makes a new one.
    PostMsgToOwners(tm_Done, nullptr, false);
    // Lets the owners handle tm_Done before the quit message is posted.
    ProcessPendingMessages();
    // Posted, not carried out here, because this handler is still running on the monitor that is
    // to end.
    PostMsg(tm_QuitTask, this, nullptr, false);
}

void RegisterProgressMonitorClasses()
{
    static bool done = false;
    // Repeated calls return here, so both classes are registered once.
    if (done) return;
    done = true;
    RegisterKavraClass<TProcessMonitor>();
    RegisterKavraClass<TProgressMonitor>();
}
