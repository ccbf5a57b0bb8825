/*
 * Gives tools their common behaviour: settings from a model, input and output, parameters, task
 * messages and progress. Input, output and the parameter entity are held as reference numbers and
 * looked up at each use, so a freed one reads as null. A tool reads its model through the
 * properties published in DescribeClass, and UpdateModel writes them back the same way. Progress
 * calls take effect only between StartProgress and EndProgress, tied together by the in-progress
 * bit. A quit message becomes an end message to the owners, who decide what to do with the tool.
 */
#include "core/tools/tool.h"

#include "core/tools/models.h"
#include "core/model/registry.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// A tool takes its settings from its model: the values of the property
// models (unless only their links count), the links of each property model,
// and last the links of the tool model itself.
void ApplyToolModel(TToolModel* model, TTool* tool)
{
    // Copied before the properties, so a property model named DynamicTool has the last word.
    tool->DynamicTool = model->DynamicTool;
    if (TModelProperties* props = model->FindModelProperties()) {
        for (int i = 0; i < props->Count(); ++i) {
            auto* pm = dynamic_cast<TPropertyModel*>(props->Get(i));
            if (!pm) continue;
            if (!pm->LinkOnly) tool->SetPropertyStringByName(pm->GetName(), pm->Value);
            pm->ApplyLinks();
        }
    }
    model->ApplyLinks();
}

// The way back: refreshes the property models that exist and adds none, so a property without one
// is not saved here.
void UpdateToolModel(TToolModel* model, TTool* tool)
{
    TModelProperties* props = model->FindModelProperties();
    if (!props) return;
    for (int i = 0; i < props->Count(); ++i)
        if (auto* pm = dynamic_cast<TPropertyModel*>(props->Get(i)))
            pm->Value = tool->GetPropertyStringByName(pm->GetName());
}

} // namespace

// ---------------------------------------------------------------- small classes

KAVRA_IMPLEMENT(TParameters, "Tools")
KAVRA_IMPLEMENT(TToolProperties, "Tools")
KAVRA_IMPLEMENT(TProgressMessage, "Tools")

void TProgressMessage::DescribeClass(TClassBuilder<TProgressMessage>& b)
{
    b.prop("ProcessName", [](TProgressMessage* m) { return m->ProcessName; },
           [](TProgressMessage* m, const QString& v) { m->ProcessName = v; });
    b.prop("MinProgress", [](TProgressMessage* m) { return m->MinProgress; },
           [](TProgressMessage* m, int v) { m->MinProgress = v; });
    b.prop("MaxProgress", [](TProgressMessage* m) { return m->MaxProgress; },
           [](TProgressMessage* m, int v) { m->MaxProgress = v; });
    b.prop("Progress", [](TProgressMessage* m) { return m->Progress; },
           [](TProgressMessage* m, int v) { m->Progress = v; });
}

KAVRA_IMPLEMENT(TResultTool, "Tools")

void TResultTool::DescribeClass(TClassBuilder<TResultTool>& b)
{
    b.prop("Result", [](TResultTool* t) { return t->Result; },
           [](TResultTool* t, const QString& v) { t->Result = v; }).never();
}

KAVRA_IMPLEMENT(TBooleanTool, "Tools")

void TBooleanTool::DescribeClass(TClassBuilder<TBooleanTool>& b)
{
    b.prop("Result", [](TBooleanTool* t) { return t->Result; },
           [](TBooleanTool* t, bool v) { t->Result = v; }).never();
}

// ---------------------------------------------------------------- TTool

KAVRA_IMPLEMENT(TTool, "Tools")

void TTool::DescribeClass(TClassBuilder<TTool>& b)
{
    // Publishes one status bit as a boolean. mask is captured by value because the accessors are
    // called after this function has returned; b is used only while it runs.
    auto bit = [&b](const char* name, quint16 mask, bool stored) {
        TPropInfo& p = b.prop(QString::fromLatin1(name),
                              [mask](TTool* t) { return t->StatusBit(mask); },
                              [mask](TTool* t, bool v) { t->SetStatusBit(mask, v); });
        if (!stored) p.never();
        return &p;
    };
    b.prop("Input", &TTool::Input, &TTool::SetInput).never();
    b.prop("Output", &TTool::Output, &TTool::SetOutput).never();
    bit("Busy", stBusy, false);
    bit("Idle", stIdle, false);
    bit("ZeroActivity", stZeroActivity, true);
    b.prop("HighActivity", &TTool::HighActivity, &TTool::SetHighActivity);
    bit("InProgress", stInProgress, false);
    b.prop("BreakWork", &TTool::BreakWork, &TTool::SetBreakWork).never();
    b.prop("DynamicTool", [](TTool* t) { return t->DynamicTool; }, [](TTool* t, bool v) { t->DynamicTool = v; });
    b.prop("SelfModel", &TTool::SelfModel, &TTool::SetSelfModel).never();
    b.prop("Error", [](TTool* t) { return t->Error; }, [](TTool* t, int v) { t->Error = v; }).never();
    b.writeOnly("NextParameter", &TTool::AddNamedParameter).never();
    bit("NoProgress", stNoProgress, true);
    b.prop("Client", [](TTool* t) { return t->Client; }, [](TTool* t, bool v) { t->Client = v; });
    b.prop("MuteFileEvents", [](TTool* t) { return t->MuteFileEvents; },
           [](TTool* t, int v) { t->MuteFileEvents = v; }).never();
}

// Closes progress still open, so the main tool is not left with a start that has no end.
TTool::~TTool()
{
    if (InProgress()) EndProgress();
}

void TTool::SetInput(TElement* e) { m_input = ElementHandle(e); }
void TTool::SetOutput(TElement* e) { m_output = ElementHandle(e); }

// Null means never made or freed since; both lead to a new entity, added as a child. Calling this
// therefore changes the tool: code that only wants to look uses heldParameters.
TParameters* TTool::GetParameters()
{
    if (TParameters* p = heldParameters()) return p;
    auto* p = new TParameters();
    m_parameters = ElementHandle(p);
    AddElement(p);
    return p;
}

void TTool::SetParameters(TParameters* p)
{
    TParameters* old = heldParameters();
    // Setting the same entity again must stop here, or it would be freed and then added.
    if (p == old) return;
    m_parameters = ElementHandle(p);
    if (old) FreeElement(old);
    if (p) AddElement(p);
}

TElement* TTool::GetNameParameter(const QString& name) { return GetParameters()->GetElement(name); }

void TTool::SetNameParameter(const QString& name, TElement* e) { GetParameters()->SetElement(name, e); }

// BreakWork reads true on either of two bits, so switching it off has to clear both: status 13
// (running 1, break 4, review 8) becomes 1. Switching on sets only 4.
void TTool::SetBreakWork(bool v)
{
    if (v) SetStatusBit(stBreakWork, true);
    else m_status &= quint16(~(stBreakWork | stBreakReview));
}

void TTool::DoIt() { SetStatusBit(stRunning, true); }

bool TTool::ReadyForZeroActivity()
{
    // Set even when the answer is no: the bit records the wish, so that SetHighActivity(false) can
    // post tm_ZeroActivity later.
    SetStatusBit(stZeroActivity, true);
    return !HighActivity();
}

void TTool::EndZeroActivity() { SetStatusBit(stZeroActivity, false); }

void TTool::SetHighActivity(bool v)
{
    SetStatusBit(stHighActivity, v);
    if (!v && ZeroActivity()) PostMsg(tm_ZeroActivity, nullptr, nullptr, false);
}

void TTool::CreateSelfByModel()
{
    TToolModel* model = SelfModel();
    if (!model) {
        PostTextMsg(tm_AddToProtocol, QStringLiteral("Tool: ") + GetName() + QStringLiteral(" class: ") + ClassName() +
                                          QStringLiteral(" Has no model!"));
        return;
    }
    ApplyToolModel(model, this);
}

void TTool::UpdateModel()
{
    if (TToolModel* model = SelfModel()) UpdateToolModel(model, this);
}

void TTool::on_tm_StartTask(TKavraMessage*&, bool&) {}

// A refusal is silent and leaves the tool as it was. An accepted quit only tells the owners; the
// tool does not free itself.
void TTool::on_tm_QuitTask(TKavraMessage*&, bool&)
{
    if (!IsPossibleToQuit()) return;
    SetStatusBit(stRunning, false);
    PostMsgToOwners(tm_EndTask, nullptr, false);
}

void TTool::on_tm_EndTask(TKavraMessage*&, bool&) {}
void TTool::on_tm_Done(TKavraMessage*&, bool&) {}

QString TTool::NumberToPropertyName(int) { return QString(); }

void TTool::HandleMessage(TKavraMessage*& message, bool& handled)
{
    handled = false;
    TOwnerEntity::HandleMessage(message, handled);
    // The base class goes first and may have cleared message, so it is tested before its number is
    // read.
    if (handled || !message) return;
    switch (message->Message) {
    case tm_StartTask: on_tm_StartTask(message, handled); break;
    case tm_EndTask: on_tm_EndTask(message, handled); break;
    case tm_QuitTask: on_tm_QuitTask(message, handled); break;
    case tm_Done: on_tm_Done(message, handled); break;
    default: break;
    }
}

// Asks heldParameters, because GetParameters would create the entity just to find it empty.
bool TTool::NoParameters() const
{
    TParameters* p = heldParameters();
    return !p || p->NoElements();
}
void TTool::AddParameter(TElement* e) { GetParameters()->AddElement(e); }

void TTool::AddNamedParameter(TElement* e)
{
    if (e) SetNameParameter(e->GetName(), e);
}

void TTool::FreeParameter(TElement* e) { GetParameters()->FreeElement(e); }
void TTool::FreeParameters() { GetParameters()->FreeAll(); }
TElement* TTool::GetParameter(int index) { return GetParameters()->Get(index); }
void TTool::PutParameter(int index, TElement* e) { GetParameters()->Put(index, e); }

QString TTool::GetPropertyNumber(int number)
{
    const QString name = NumberToPropertyName(number);
    return name.isEmpty() ? QString() : GetPropertyStringByName(name);
}

void TTool::SetPropertyNumber(int number, const QString& text)
{
    const QString name = NumberToPropertyName(number);
    if (!name.isEmpty()) SetPropertyStringByName(name, text);
}

void TTool::PostProgress(int number, int value, const QString& text)
{
    auto* m = new TProgressMessage();
    m->CreateAll(number, this, nullptr, nullptr, false);
    if (number == tm_Progress) m->Progress = value;
    if (number == tm_MaxProgress) m->MaxProgress = value;
    m->ProcessName = text;
    m->Post();
}

void TTool::StartProgress(const QString& processName, int minimum, int maximum)
{
    if (NoProgress()) return;
    auto* app = QCoreApplication::instance();
    // Off the application's thread nothing is posted or pumped. Returning before the bit is set
    // also turns the later progress calls into no-ops.
    if (app && QThread::currentThread() != app->thread()) return;
    auto* m = new TProgressMessage();
    m->CreateAll(tm_StartProgress, this, nullptr, nullptr, false);
    m->ProcessName = processName;
    m->MinProgress = minimum;
    m->MaxProgress = maximum;
    m->Post();
    // Set before the pump, so handlers run by it already find the tool in progress.
    SetStatusBit(stInProgress, true);
    ProcessPendingMessages();
}

// Posts without pumping: the value waits for the next pump, at the latest the one in EndProgress.
void TTool::SetProgress(int value)
{
    if (InProgress()) PostProgress(tm_Progress, value);
}

void TTool::SetMaxProgress(int value)
{
    if (InProgress()) PostProgress(tm_MaxProgress, value);
}

void TTool::SetProgressText(const QString& text)
{
    if (InProgress()) PostTextMsg(tm_ProgressText, text);
}

void TTool::EndProgress()
{
    if (!InProgress()) return;
    PostProgress(tm_EndProgress, 0);
    // Cleared before the pump, so a handler that calls EndProgress again does not post a second
    // end.
    SetStatusBit(stInProgress, false);
    ProcessPendingMessages();
}

// The model has no field of its own: it is whichever child is a TToolModel, which is why
// SetSelfModel removes the old one before adding.
TToolModel* TTool::SelfModel() { return FindChild<TToolModel>(); }

void TTool::SetSelfModel(TToolModel* model)
{
    if (TToolModel* old = SelfModel()) {
        if (old == model) return;
        FreeElement(old);
    }
    AddElement(model);
}

// True means that the tool ran, not that it succeeded. It is deleted before the return, so its
// output and Error can't be read afterwards.
bool RunToolByClassName(const QString& className, TElement* input)
{
    TElement* e = CreateRegisteredElement(className);
    if (!e) return false;
    auto* tool = dynamic_cast<TTool*>(e);
    if (!tool) {
        // Only a tool can be run; anything else is created and dropped.
        delete e;
        return false;
    }
    tool->SetInput(input);
    tool->DoIt();
    delete tool;
    return true;
}
