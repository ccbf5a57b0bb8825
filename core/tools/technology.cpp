/*
 * Lets a tool hold other tools and run them. The sub-tools live in a TTools list that is itself an
 * element of the technology; Tools() makes it on first use, while heldTools() only looks, so
 * queries leave the technology unchanged. A model fills the list: CreateSelfByModel leads to
 * CreateDynamicPart and from there to CreateToolByModel, which has each new tool build itself, so
 * nested technologies unfold in the same way. TSeqTechnology hands the output of one tool to the
 * next, and TSelectTechnology runs a single tool picked by index, or a fallback.
 */
#include "core/tools/technology.h"

#include "core/tools/models.h"
#include "core/model/properties.h"
#include "core/model/registry.h"

KAVRA_IMPLEMENT(TTools, "Tools")

// ---------------------------------------------------------------- TTechnology

KAVRA_IMPLEMENT(TTechnology, "Tools")

void TTechnology::DescribeClass(TClassBuilder<TTechnology>& b)
{
    b.prop("ActiveTool", &TTechnology::GetActiveTool, &TTechnology::SetActiveTool).never();
    b.writeOnly("ToolToAdd", &TTechnology::SetToolToAdd).never();
    // Writing these properties is a command: the value is the model or tool to act on, and nothing
    // is stored under the property.
    b.writeOnly("NewToolByModel", [](TTechnology* t, TToolModel* m) { t->CreateToolByModel(m); }).never();
    b.writeOnly("ToolToFree", [](TTechnology* t, TTool* tool) { t->FreeTool(tool); }).never();
    b.writeOnly("ToolToRemove", [](TTechnology* t, TTool* tool) { t->RemoveTool(tool); }).never();
}

TTools* TTechnology::Tools()
{
    if (TTools* tools = heldTools()) return tools;
    auto* tools = new TTools();
    m_tools = ElementHandle(tools);
    AddElement(tools);
    return tools;
}

void TTechnology::SetTools(TTools* tools)
{
    TTools* old = heldTools();
    if (tools == old) return;
    // The handle is switched before the old list is freed, so m_tools does not refer to a list
    // that is being destroyed.
    m_tools = ElementHandle(tools);
    if (old) FreeElement(old);
}

int TTechnology::ToolCount() const
{
    TTools* tools = heldTools();
    return tools ? tools->Count() : 0;
}

bool TTechnology::NoTools() const
{
    TTools* tools = heldTools();
    return !tools || tools->NoElements();
}

// Null when the place is empty or holds something that is no tool, so loops over the sub-tools
// have to check each one.
TTool* TTechnology::Tool(int index) { return dynamic_cast<TTool*>(Tools()->Get(index)); }
void TTechnology::SetTool(int index, TTool* tool) { Tools()->Put(index, tool); }

TTool* TTechnology::GetToolByName(const QString& name) { return dynamic_cast<TTool*>(Tools()->FindElementName(name)); }

TTool* TTechnology::GetActiveTool()
{
    try {
        // The active tool is kept as a position, not as a pointer. With index 2, once the list has
        // shrunk to two tools the answer is null.
        if (m_activeIndex < 0 || m_activeIndex >= ToolCount()) return nullptr;
        return dynamic_cast<TTool*>(heldTools()->Get(m_activeIndex));
    } catch (...) {
        return nullptr;
    }
}

void TTechnology::SetActiveTool(TTool* tool)
{
    try {
        TTools* tools = heldTools();
        // A tool that is not in the list gives -1, which leaves no tool active.
        m_activeIndex = tool && tools ? tools->IndexOf(tool) : -1;
    } catch (...) {
        m_activeIndex = -1;
    }
}

void TTechnology::SetActiveToolIndex(int index)
{
    m_activeIndex = (index < 0 || index >= ToolCount()) ? -1 : index;
}

TTool* TTechnology::AddTool(TTool* tool)
{
    Tools()->AddElement(tool);
    return tool;
}

TTool* TTechnology::InsertTool(int index, TTool* tool)
{
    Tools()->InsertElement(index, tool);
    return tool;
}

TTool* TTechnology::CreateTool(const QString& className, const QString& name)
{
    TElement* e = Tools()->CreateElement(className, name);
    // The list creates any class by name, so the type can be checked only afterwards; an element
    // of the wrong kind is freed again.
    if (e && !dynamic_cast<TTool*>(e)) {
        // Sub-tools must be tools.
        Tools()->FreeElement(e);
        return nullptr;
    }
    return static_cast<TTool*>(e);
}

void TTechnology::RemoveTool(TTool* tool) { Tools()->RemoveElement(tool); }
void TTechnology::FreeTool(TTool* tool) { Tools()->FreeElement(tool); }

void TTechnology::ExchangeFieldTool(TTool*& field, TTool* tool)
{
    if (field) {
        TTool* old = field;
        // The caller's field is changed before the old tool is freed, so it does not point to a
        // dead tool during FreeTool.
        field = tool;
        FreeTool(old);
        AddTool(tool);
    } else {
        field = tool;
        // The tool may already be in the list, for instance when it was created there; it must not
        // be listed twice.
        if (tool && Tools()->IndexOf(tool) < 0) AddTool(tool);
    }
}

TTool* TTechnology::CreateToolByModel(TToolModel* model)
{
    if (!model) return nullptr;
    const QString className = model->GetPropertyStringByName(QStringLiteral("ElementClassName"));
    if (className.isEmpty()) return nullptr;
    TElementClass cls = GetKavraClass(className);
    if (!cls) {
        PostTextMsg(tm_AddToProtocol, QStringLiteral("Unknown class: ") + className);
        return nullptr;
    }
    // Checked before anything is created; the static_cast below relies on it.
    if (!cls->InheritsFrom(&TTool::StaticClass())) {
        PostTextMsg(tm_AddToProtocol, QStringLiteral("Class: ") + className + QStringLiteral(" is not a Tool"));
        return nullptr;
    }
    auto* tool = static_cast<TTool*>(cls->create());
    tool->SetName(model->GetName());
    AddTool(tool);
    const QString attach = model->GetPropertyStringByName(QStringLiteral("AttachToPropertyName"));
    // The tool travels to the named property as its reference number, by
    // name, so technologies that answer further names by name see it too.
    if (!attach.isEmpty()) SetPropertyStringByName(attach, ElementHandleText(tool));
    // The model must be set first: CreateDynamicPart reads it through SelfModel and builds nothing
    // without one.
    tool->SetSelfModel(model);
    tool->CreateSelfByModel();
    return tool;
}

void TTechnology::on_tm_EndTask(TKavraMessage*& message, bool& handled)
{
    // The sender is destroyed here, so its pointer is of no use once this handler has run.
    if (message) FreeTool(dynamic_cast<TTool*>(message->Sender()));
    handled = true;
}

bool TTechnology::IsPossibleToQuit()
{
    for (int i = 0; i < ToolCount(); ++i)
        if (TTool* t = Tool(i); t && !t->IsPossibleToQuit()) return false;
    return true;
}

bool TTechnology::ReadyForZeroActivity()
{
    bool ready = TTool::ReadyForZeroActivity();
    for (int i = 0; i < ToolCount(); ++i)
        if (TTool* t = Tool(i)) ready = t->ReadyForZeroActivity() && ready;
    return ready;
}

void TTechnology::EndZeroActivity()
{
    TTool::EndZeroActivity();
    for (int i = 0; i < ToolCount(); ++i)
        if (TTool* t = Tool(i)) t->EndZeroActivity();
}

void TTechnology::CreateSelfByModel()
{
    TTool::CreateSelfByModel();
    // A dynamic tool gets its sub-tools only when CreateDynamicPart is called separately.
    if (!DynamicTool) CreateDynamicPart();
}

void TTechnology::CreateDynamicPart()
{
    TToolModel* model = SelfModel();
    if (!model) return;
    if (model->NoModelTools()) return;
    TOwnerEntity* subs = model->ModelTools();
    for (int i = 0; i < subs->Count(); ++i)
        if (auto* sub = dynamic_cast<TToolModel*>(subs->Get(i))) CreateToolByModel(sub);
}

void TTechnology::DestroyDynamicPart()
{
    // Must come before FreeAll, since it passes through the sub-tools. The emptied list itself
    // stays in place for the next CreateDynamicPart.
    UpdateModel();
    if (TTools* tools = heldTools()) tools->FreeAll();
}

void TTechnology::UpdateModel()
{
    TTool::UpdateModel();
    for (int i = 0; i < ToolCount(); ++i)
        if (TTool* t = Tool(i)) t->UpdateModel();
}

// ---------------------------------------------------------------- TSeqTechnology

KAVRA_IMPLEMENT(TSeqTechnology, "Tools")

void TSeqTechnology::DoIt()
{
    TTool::DoIt();
    if (NoElements()) return;
    for (int i = 0; i < ToolCount(); ++i) {
        TTool* t = Tool(i);
        if (!t) continue;
        // Makes GetActiveTool answer the tool that is running.
        SetActiveToolIndex(i);
        t->SetParameters(GetParameters());
        t->SetInput(Input());
        t->DoIt();
        SetOutput(t->Output());
        // The output becomes the input of the next round: with input x and tools A and B, A gets x
        // and B gets what A made. Afterwards Input is the last output too, so another run without
        // a new SetInput goes on from there.
        SetInput(t->Output());
    }
}

// ---------------------------------------------------------------- TSelectTechnology

KAVRA_IMPLEMENT(TSelectTechnology, "Tools")

void TSelectTechnology::DescribeClass(TClassBuilder<TSelectTechnology>& b)
{
    b.prop("SelIndex", [](TSelectTechnology* t) { return t->SelIndex; },
           [](TSelectTechnology* t, int v) { t->SelIndex = v; });
    b.prop("ElseTool", &TSelectTechnology::ElseTool, &TSelectTechnology::SetElseTool);
}

void TSelectTechnology::SetElseTool(TTool* tool)
{
    // Null is ignored, so a fallback once set cannot be cleared this way.
    if (!tool) return;
    m_elseTool = ElementHandle(tool);
    // The fallback belongs to the technology itself, not to the TTools list, so SelIndex does not
    // count it.
    AddElement(tool);
}

void TSelectTechnology::DoIt()
{
    TElement* chosen = nullptr;
    // NoTools is asked first so that Tools() does not create an empty list. With three tools,
    // SelIndex 3 or -1 leads to ElseTool; without one, DoIt ends and Output stays as it was.
    if (!NoTools() && SelIndex >= 0 && SelIndex < ToolCount()) chosen = Tools()->Get(SelIndex);
    if (!chosen || !dynamic_cast<TTool*>(chosen)) chosen = ElseTool();
    auto* tool = dynamic_cast<TTool*>(chosen);
    if (!tool) return;
    tool->SetInput(Input());
    tool->DoIt();
    SetOutput(tool->Output());
}
