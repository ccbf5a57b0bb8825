/*
 * Wraps windows, frames and controls in tools, so that scripts reach them through named properties
 * and messages. A form, frame or control is made when first asked for, and a flag remembers the
 * attempt, so a failed one is not repeated. Adding a control or frame tool to a form tool gives
 * its part the window as owner and parent, and that owner later decides whether the tool's
 * destructor deletes the part. Window events travel back through bound handlers, which post the
 * script named for the event. A control group replaces this message path and passes messages on to
 * its tools instead.
 */
#include "gis/tools/formtool.h"

#include "platform/errors/exception.h"

namespace {

// The window tool has no window to read or write.
[[noreturn]] void NoWindow(const TElement* tool)
{
    throw Exception(QStringLiteral("Nástroj ") + tool->GetName() + QStringLiteral(" nemá okno."));
}

}  // namespace

const TEnumInfo& TEnumTraits<TAlign>::info()
{
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid.
    static const TEnumInfo e {QStringLiteral("TAlign"),
        {QStringLiteral("alNone"), QStringLiteral("alTop"), QStringLiteral("alBottom"),
            QStringLiteral("alLeft"), QStringLiteral("alRight"), QStringLiteral("alClient"),
            QStringLiteral("alCustom")},
        0};
    return e;
}

// ---------------------------------------------------------------- TFormTool

KAVRA_IMPLEMENT(TFormTool, "t_FormTool")

void TFormTool::DescribeClass(TClassBuilder<TFormTool>& b)
{
    b.prop(
        "ManualSetting", [](TFormTool* t) { return t->ManualSetting; },
        [](TFormTool* t, bool v) { t->ManualSetting = v; });
    b.prop("Caption", &TFormTool::Caption, &TFormTool::SetCaption);
    b.prop("Left", &TFormTool::Left, &TFormTool::SetLeft);
    b.prop("Top", &TFormTool::Top, &TFormTool::SetTop);
    b.prop("Width", &TFormTool::Width, &TFormTool::SetWidth);
    b.prop("Height", &TFormTool::Height, &TFormTool::SetHeight);
    b.prop("Autosize", &TFormTool::Autosize, &TFormTool::SetAutosize);
    // The call is virtual: on a TControlGroup, writing Visible posts messages to the group's tools
    // instead of showing a window.
    b.prop("Visible", &TFormTool::Visible, [](TFormTool* t, bool v) { t->SetVisible(v); });
    b.prop("AcceptDropFiles", &TFormTool::AcceptDropFiles, &TFormTool::SetAcceptDropFiles);
    b.prop("StayOnTop", &TFormTool::StayOnTop, &TFormTool::SetStayOnTop);
    // Writing this property also runs the script before the setter returns, so the script sees
    // just the properties that were written ahead of it. The other script properties only store a
    // name.
    b.prop("OnCreateScript", &TFormTool::OnCreateScript, &TFormTool::SetOnCreateScript);
    b.prop(
        "OnCloseScript", [](TFormTool* t) { return t->OnCloseScript; },
        [](TFormTool* t, const QString& v) { t->OnCloseScript = v; });
    b.prop(
        "OnShowScript", [](TFormTool* t) { return t->OnShowScript; },
        [](TFormTool* t, const QString& v) { t->OnShowScript = v; });
    b.prop(
        "OnResizeScript", [](TFormTool* t) { return t->OnResizeScript; },
        [](TFormTool* t, const QString& v) { t->OnResizeScript = v; });
    b.prop(
        "OnConstrainedResizeScript", [](TFormTool* t) { return t->OnConstrainedResizeScript; },
        [](TFormTool* t, const QString& v) { t->OnConstrainedResizeScript = v; });
    // Color through TransparentColorValue go through RequiredForm, so unlike the properties above,
    // reading or writing them raises an exception when there is no window.
    b.prop("Color", &TFormTool::Color, &TFormTool::SetColor).never();
    b.prop("AlphaBlend", &TFormTool::AlphaBlend, &TFormTool::SetAlphaBlend).never();
    b.prop("AlphaBlendValue", &TFormTool::AlphaBlendValue, &TFormTool::SetAlphaBlendValue).never();
    b.prop("TransparentColor", &TFormTool::TransparentColor, &TFormTool::SetTransparentColor).never();
    b.prop("TransparentColorValue", &TFormTool::TransparentColorValue, &TFormTool::SetTransparentColorValue)
        .never();
    b.writeOnly("ModalResult", &TFormTool::SetModalResult).never();
}

// The reset runs in the body, while the script names and the base class are still alive, so an
// event the window fires as it goes down still finds a usable tool. Left to member destruction,
// the window would go after the public script strings, which are declared later and so destroyed
// earlier.
TFormTool::~TFormTool() { m_form.reset(); }

// The flag is set before CreateForm runs, so a call that comes back here during creation gets null
// instead of starting a second window. It also makes a failure final: if no factory was installed
// at the first call, the tool stays without a window even if one is installed later.
TToolForm* TFormTool::Form()
{
    if (!m_formMade) {
        m_formMade = true;
        m_form = CreateForm();
    }
    return m_form.get();
}

// The form is still held by the local pointer while it is set up, so a handler that fires during
// the setup and asks Form() gets null. Descendants that override this must call BindFormEvents
// themselves, or no event reaches the tool.
std::unique_ptr<TToolForm> TFormTool::CreateForm()
{
    TToolWindowFactory* factory = ToolWindowFactory();
    if (!factory) return nullptr;
    std::unique_ptr<TToolForm> form = factory->CreateForm(TFormKind::Plain);
    if (!form) return nullptr;
    form->SetKeyPreview(true);
    BindFormEvents(*form);
    return form;
}

// The lambdas hold a bare pointer to this tool, so the window must not outlive it; m_form's
// ownership sees to that. The handlers are virtual, so a descendant changes a reaction by
// overriding it, without binding again.
void TFormTool::BindFormEvents(TToolForm& form)
{
    form.OnCloseQuery = [this](bool& canClose) { OnFormCloseQuery(canClose); };
    form.OnCanResize = [this](int& w, int& h, bool& resize) { OnFormCanResize(w, h, resize); };
    form.OnConstrainedResize
        = [this](int& a, int& b, int& c, int& d) { OnFormConstrainedResize(a, b, c, d); };
    form.OnResize = [this] { OnFormResize(); };
    form.OnShow = [this] { OnFormShow(); };
}

// Setting the flag matters even if no window was ever made: otherwise the next property access
// would create one through Form(). Afterwards the plain properties read as 0, false or empty, and
// those using RequiredForm raise.
void TFormTool::FreeWindow()
{
    m_formMade = true;
    m_form.reset();
}

TToolForm& TFormTool::RequiredForm()
{
    TToolForm* form = Form();
    // NoWindow never returns, so the dereference below is reached only with a window.
    if (!form) NoWindow(this);
    return *form;
}

// A standard exception from the base class becomes a null result, and the tool's part is then not
// placed in the window. Callers must therefore check the result to notice a refusal.
TTool* TFormTool::AddTool(TTool* tool)
{
    try {
        TInterfaceTool::AddTool(tool);
    } catch (const std::exception&) {
        return nullptr;
    }
    // Asked for whatever the kind of tool, so adding the first tool makes the window if it does
    // not exist yet.
    TToolForm* form = Form();
    if (auto* control = dynamic_cast<TControlTool*>(tool)) {
        if (form && control->Control()) {
            // With an owner set, the control tool's destructor leaves the control to the window,
            // unless DestroyControl is set.
            control->SetOwner(form);
            control->SetParent(form);
        }
    } else if (auto* frame = dynamic_cast<TKavraFrame*>(tool)) {
        if (form && frame->aFrame()) {
            frame->SetOwner(form);
            frame->SetParent(form);
        }
    }
    return tool;
}

// The base class goes first and may handle the message or clear the pointer, which is passed by
// reference; hence the test before it is read. Show and hide leave the handled flag as it was.
void TFormTool::HandleMessage(TKavraMessage*& message, bool& handled)
{
    TInterfaceTool::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
    case tm_Show:
        on_tm_Show(message, handled);
        break;
    case tm_Hide:
        on_tm_Hide(message, handled);
        break;
    case tm_DropFile:
        on_tm_DropFile(message, handled);
        break;
    default:
        break;
    }
}

void TFormTool::on_tm_Show(TKavraMessage*&, bool&) { SetVisible(true); }
void TFormTool::on_tm_Hide(TKavraMessage*&, bool&) { SetVisible(false); }

// An empty name means that no script is set, and nothing is posted. With run set, the whole queue
// is processed, so messages posted earlier by others may also run before this returns; callers
// must expect the tool's state to have changed.
void TFormTool::PostScript(const QString& name, bool run)
{
    if (name.isEmpty()) return;
    PostTextMsg(tm_RunScript, name, nullptr);
    if (run) ProcessPendingMessages();
}

// Accepts any proposed size and leaves the width and height as they came.
void TFormTool::OnFormCanResize(int&, int&, bool& resize) { resize = true; }

// The four limits are left untouched, and the script is not given them; it only learns that the
// event took place.
void TFormTool::OnFormConstrainedResize(int&, int&, int&, int&)
{
    PostScript(OnConstrainedResizeScript, true);
}

void TFormTool::OnFormResize() { PostScript(OnResizeScript, true); }

// The close is granted before the script is posted, and the script is not run here, so it cannot
// refuse the close. It runs when the queue is next processed.
void TFormTool::OnFormCloseQuery(bool& canClose)
{
    canClose = true;
    PostScript(OnCloseScript, false);
}

void TFormTool::OnFormShow() { PostScript(OnShowScript, true); }

void TFormTool::SetOnCreateScript(const QString& name)
{
    if (name == m_onCreateScript) return;
    // Stored before the script runs, so a script that writes the same name again is stopped by the
    // test above instead of starting itself over. Clearing the name in between allows a second
    // run: writing "a", then an empty name, then "a" runs the script twice.
    m_onCreateScript = name;
    PostScript(name, true);
}

// ---- the window's properties

QString TFormTool::Caption()
{
    TToolForm* f = Form();
    return f ? f->Caption() : QString();
}
void TFormTool::SetCaption(const QString& v)
{
    if (TToolForm* f = Form()) f->SetCaption(v);
}
int TFormTool::Left()
{
    // Reading a property also makes the window if needed. A result of 0 may mean a window at the
    // left edge or no window at all; the other getters that go through Form() have the same double
    // meaning.
    TToolForm* f = Form();
    return f ? f->Left() : 0;
}
void TFormTool::SetLeft(int v)
{
    if (TToolForm* f = Form()) f->SetLeft(v);
}
int TFormTool::Top()
{
    TToolForm* f = Form();
    return f ? f->Top() : 0;
}
void TFormTool::SetTop(int v)
{
    if (TToolForm* f = Form()) f->SetTop(v);
}
int TFormTool::Width()
{
    TToolForm* f = Form();
    return f ? f->Width() : 0;
}
void TFormTool::SetWidth(int v)
{
    if (TToolForm* f = Form()) f->SetWidth(v);
}
int TFormTool::Height()
{
    TToolForm* f = Form();
    return f ? f->Height() : 0;
}
void TFormTool::SetHeight(int v)
{
    if (TToolForm* f = Form()) f->SetHeight(v);
}
bool TFormTool::Autosize()
{
    TToolForm* f = Form();
    return f && f->AutoSize();
}
void TFormTool::SetAutosize(bool v)
{
    if (TToolForm* f = Form()) f->SetAutoSize(v);
}
bool TFormTool::Visible()
{
    TToolForm* f = Form();
    return f && f->Visible();
}
void TFormTool::SetVisible(bool v)
{
    if (TToolForm* f = Form()) f->SetVisible(v);
}
bool TFormTool::AcceptDropFiles()
{
    TToolForm* f = Form();
    return f && f->AcceptDropFiles();
}
void TFormTool::SetAcceptDropFiles(bool v)
{
    if (TToolForm* f = Form()) f->SetAcceptDropFiles(v);
}
bool TFormTool::StayOnTop()
{
    TToolForm* f = Form();
    // The property is kept in the window's PopupExplicit setting, which the setter writes too.
    return f && f->PopupExplicit();
}
void TFormTool::SetStayOnTop(bool v)
{
    if (TToolForm* f = Form()) f->SetPopupExplicit(v);
}
void TFormTool::SetModalResult(int v)
{
    if (TToolForm* f = Form()) f->SetModalResult(v);
}
// From here on a missing window is an error rather than a default value, for writes as well as
// reads.
qint32 TFormTool::Color() { return RequiredForm().Color(); }
void TFormTool::SetColor(qint32 v) { RequiredForm().SetColor(v); }
bool TFormTool::AlphaBlend() { return RequiredForm().AlphaBlend(); }
void TFormTool::SetAlphaBlend(bool v) { RequiredForm().SetAlphaBlend(v); }
int TFormTool::AlphaBlendValue() { return RequiredForm().AlphaBlendValue(); }
void TFormTool::SetAlphaBlendValue(int v) { RequiredForm().SetAlphaBlendValue(v); }
bool TFormTool::TransparentColor() { return RequiredForm().TransparentColor(); }
void TFormTool::SetTransparentColor(bool v) { RequiredForm().SetTransparentColor(v); }
qint32 TFormTool::TransparentColorValue() { return RequiredForm().TransparentColorValue(); }
void TFormTool::SetTransparentColorValue(qint32 v) { RequiredForm().SetTransparentColorValue(v); }

// ---------------------------------------------------------------- TKavraFrame

KAVRA_IMPLEMENT(TKavraFrame, "t_KavraFrame")

void TKavraFrame::DescribeClass(TClassBuilder<TKavraFrame>& b)
{
    // Captured by value in each accessor below, so none of them refers to this local after the
    // function returns. It goes through aFrame, so the first property access makes the frame.
    auto part = [](TKavraFrame* t) { return t->aFrame(); };
    b.prop(
        "Align",
        [part](TKavraFrame* t) {
            TWindowPart* f = part(t);
            return f ? f->Align() : TAlign::alNone;
        },
        [part](TKavraFrame* t, TAlign v) {
            if (TWindowPart* f = part(t)) f->SetAlign(v);
        });
    b.prop(
        "Left",
        [part](TKavraFrame* t) {
            TWindowPart* f = part(t);
            return f ? f->Left() : 0;
        },
        [part](TKavraFrame* t, qint32 v) {
            if (TWindowPart* f = part(t)) f->SetLeft(v);
        });
    b.prop(
        "Top",
        [part](TKavraFrame* t) {
            TWindowPart* f = part(t);
            return f ? f->Top() : 0;
        },
        [part](TKavraFrame* t, qint32 v) {
            if (TWindowPart* f = part(t)) f->SetTop(v);
        });
    b.prop(
        "Width",
        [part](TKavraFrame* t) {
            TWindowPart* f = part(t);
            return f ? f->Width() : 0;
        },
        [part](TKavraFrame* t, qint32 v) {
            if (TWindowPart* f = part(t)) f->SetWidth(v);
        });
    b.prop(
        "Height",
        [part](TKavraFrame* t) {
            TWindowPart* f = part(t);
            return f ? f->Height() : 0;
        },
        [part](TKavraFrame* t, qint32 v) {
            if (TWindowPart* f = part(t)) f->SetHeight(v);
        });
    b.prop(
        "Visible",
        [part](TKavraFrame* t) {
            TWindowPart* f = part(t);
            return f && f->Visible();
        },
        [part](TKavraFrame* t, bool v) {
            if (TWindowPart* f = part(t)) f->SetVisible(v);
        });
}

// Reads m_frame directly, because aFrame would create a frame just to destroy it. A frame that was
// given an owner, as TFormTool::AddTool does, is left to that owner; one never added to a window
// is deleted here.
TKavraFrame::~TKavraFrame()
{
    TWindowPart* frame = m_frame.get();
    if (frame && !frame->Owner()) delete frame;
}

TWindowPart* TKavraFrame::aFrame()
{
    if (!m_frameMade) {
        m_frameMade = true;
        // The unique_ptr gives up its ownership here; from now on the destructor decides by the
        // frame's owner whether to delete it.
        m_frame.reset(CreateFrame().release());
    }
    return m_frame.get();
}

std::unique_ptr<TWindowPart> TKavraFrame::CreateFrame()
{
    TToolWindowFactory* factory = ToolWindowFactory();
    return factory ? factory->CreateFrame() : nullptr;
}

// A null or non-windowed parent is ignored, so the frame keeps the parent it had. SetOwner
// differs: it passes a null owner on.
void TKavraFrame::SetParent(TWindowPart* parent)
{
    TWindowPart* frame = aFrame();
    if (frame && parent && parent->IsWindowed()) frame->SetParent(parent);
}

void TKavraFrame::SetOwner(TWindowPart* owner)
{
    if (TWindowPart* frame = aFrame()) frame->SetOwner(owner);
}

// ---------------------------------------------------------------- TControlTool

KAVRA_IMPLEMENT(TControlTool, "t_ControlTool")

void TControlTool::DescribeClass(TClassBuilder<TControlTool>& b)
{
    b.prop("Visible", &TControlTool::Visible, &TControlTool::SetVisible);
    b.prop("Enabled", &TControlTool::Enabled, &TControlTool::SetEnabled);
    b.prop("Align", &TControlTool::Align, [](TControlTool* t, TAlign v) { t->SetAlign(v); });
    b.prop(
        "Left", [](TControlTool* t) { return t->GetLeft(); }, &TControlTool::SetLeft);
    b.prop(
        "Top", [](TControlTool* t) { return t->GetTop(); }, &TControlTool::SetTop);
    b.prop("Width", &TControlTool::Width, &TControlTool::SetWidth);
    b.prop("Height", &TControlTool::Height, &TControlTool::SetHeight);
    b.prop(
        "Caption", [](TControlTool* t) { return t->GetCaption(); },
        [](TControlTool* t, const QString& v) { t->SetCaption(v); });
    b.prop(
        "AutoSize", [](TControlTool* t) { return t->GetAutoSize(); },
        [](TControlTool* t, bool v) { t->SetAutoSize(v); });
    b.prop(
        "Color", [](TControlTool* t) { return t->GetColor(); },
        [](TControlTool* t, qint32 v) { t->SetColor(v); });
    // Registers six properties, Font_Name to Font_Charset. Each pair of accessors keeps its own
    // copy of the attribute name, since the loop's variables are gone by the time a script uses
    // the property.
    const char* const fontAttributes[] = {"Name", "Size", "Height", "Style", "Color", "Charset"};
    for (const char* a : fontAttributes) {
        const QString attribute = QString::fromLatin1(a);
        b.prop(
             QStringLiteral("Font_") + attribute,
             [attribute](TControlTool* t) { return t->GetFontAttribute(attribute); },
             [attribute](TControlTool* t, const QString& v) { t->SetFontAttribute(attribute, v); })
            .never();
    }
    // The side is captured by value for the stored accessors; the builder is captured by reference
    // because it is used only during this call.
    auto anchor = [&b](const char* name, TAnchor side) {
        b.prop(
            QString::fromLatin1(name), [side](TControlTool* t) { return t->Anchor(side); },
            [side](TControlTool* t, bool v) { t->SetAnchor(side, v); });
    };
    anchor("AnchorLeft", akLeft);
    anchor("AnchorTop", akTop);
    anchor("AnchorRight", akRight);
    anchor("AnchorBottom", akBottom);
    b.prop(
        "DestroyControl", [](TControlTool* t) { return t->DestroyControl; },
        [](TControlTool* t, bool v) { t->DestroyControl = v; });
}

// A control without an owner is deleted here, and so is an owned one if DestroyControl is set; an
// owned control with the flag clear is left to its owner. The member is read directly so that
// destruction does not create a control.
TControlTool::~TControlTool()
{
    TWindowPart* control = m_control.get();
    if (control && (DestroyControl || !control->Owner())) delete control;
}

TWindowPart* TControlTool::Control()
{
    if (!m_controlMade) {
        // Set before CreateControl, so a call that comes back here during creation gets null
        // instead of creating again.
        m_controlMade = true;
        if (!m_control) {
            m_control.reset(CreateControl());
            // A control the window left unnamed is named as the script
            // named the tool, so that what drives the window finds it.
            QString named;
            // The name is copied once, at creation: a tool that has no name yet leaves its control
            // unnamed, and renaming the tool later does not reach the control. A control that does
            // not yield the property is left alone.
            if (m_control && !GetName().isEmpty()
                && m_control->GetPlatformProperty(QStringLiteral("objectName"), named) && named.isEmpty())
                m_control->SetPlatformProperty(QStringLiteral("objectName"), GetName());
        }
    }
    return m_control.get();
}

// Setting the flag keeps Control() from calling CreateControl afterwards, even when null is given;
// the tool then simply has no control. A control set this way is not named after the tool.
void TControlTool::SetControl(TWindowPart* control)
{
    m_controlMade = true;
    m_control.reset(control);
}

// Mirrors TFormTool::AddTool, with this tool's control in place of the window. Without a control
// of its own, the tool is still added, but the other tool's control is neither made nor placed
// here.
TTool* TControlTool::AddTool(TTool* tool)
{
    try {
        TTechnology::AddTool(tool);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (auto* sub = dynamic_cast<TControlTool*>(tool)) {
        TWindowPart* own = Control();
        if (own && sub->Control()) {
            sub->SetOwner(own);
            sub->SetParent(own);
        }
    }
    return tool;
}

// The first character picks the route: "@objectName" asks the control for "objectName", while
// "Left" goes to the properties registered for the tool. Without a control, an "@" name reads as
// empty and a write to it is dropped.
QString TControlTool::GetPropertyStringByName(const QString& name)
{
    if (!name.startsWith(QLatin1Char('@'))) return TTechnology::GetPropertyStringByName(name);
    QString value;
    if (TWindowPart* control = Control()) control->GetPlatformProperty(name.mid(1), value);
    return value;
}

void TControlTool::SetPropertyStringByName(const QString& name, const QString& value)
{
    if (!name.startsWith(QLatin1Char('@'))) {
        TTechnology::SetPropertyStringByName(name, value);
        return;
    }
    if (TWindowPart* control = Control()) control->SetPlatformProperty(name.mid(1), value);
}

bool TControlTool::Visible()
{
    TWindowPart* c = Control();
    return c && c->Visible();
}
void TControlTool::SetVisible(bool v)
{
    if (TWindowPart* c = Control()) c->SetVisible(v);
}
bool TControlTool::Enabled()
{
    TWindowPart* c = Control();
    return c && c->Enabled();
}
void TControlTool::SetEnabled(bool v)
{
    if (TWindowPart* c = Control()) c->SetEnabled(v);
}
TAlign TControlTool::Align()
{
    TWindowPart* c = Control();
    return c ? c->Align() : TAlign::alNone;
}
void TControlTool::SetAlign(TAlign v)
{
    if (TWindowPart* c = Control()) c->SetAlign(v);
}
int TControlTool::GetLeft()
{
    TWindowPart* c = Control();
    return c ? c->Left() : 0;
}
void TControlTool::SetLeft(int v)
{
    if (TWindowPart* c = Control()) c->SetLeft(v);
}
int TControlTool::GetTop()
{
    TWindowPart* c = Control();
    return c ? c->Top() : 0;
}
void TControlTool::SetTop(int v)
{
    if (TWindowPart* c = Control()) c->SetTop(v);
}
int TControlTool::Width()
{
    TWindowPart* c = Control();
    return c ? c->Width() : 0;
}
void TControlTool::SetWidth(int v)
{
    if (TWindowPart* c = Control()) c->SetWidth(v);
}
int TControlTool::Height()
{
    TWindowPart* c = Control();
    return c ? c->Height() : 0;
}
void TControlTool::SetHeight(int v)
{
    if (TWindowPart* c = Control()) c->SetHeight(v);
}
bool TControlTool::Anchor(TAnchor side)
{
    TWindowPart* c = Control();
    // The sides are bits of one mask, so each can be tested by itself.
    return c && (c->Anchors() & side);
}
void TControlTool::SetAnchor(TAnchor side, bool v)
{
    TWindowPart* c = Control();
    if (!c) return;
    const quint8 anchors = c->Anchors();
    // Changes one side and keeps the others. If the mask is 0011 in binary, setting 0100 gives
    // 0111, and clearing 0010 gives 0001. The casts bring the result back to eight bits, as the
    // operators work on int.
    c->SetAnchors(v ? quint8(anchors | side) : quint8(anchors & ~side));
}

// Null or non-windowed parents are ignored, as in TKavraFrame::SetParent.
void TControlTool::SetParent(TWindowPart* parent)
{
    TWindowPart* c = Control();
    if (c && parent && parent->IsWindowed()) c->SetParent(parent);
}

void TControlTool::SetOwner(TWindowPart* owner)
{
    if (TWindowPart* c = Control()) c->SetOwner(owner);
}

// ---------------------------------------------------------------- TControlGroup

KAVRA_IMPLEMENT(TControlGroup, "t_ControlGroup")

std::unique_ptr<TToolForm> TControlGroup::CreateForm()
{
    TToolWindowFactory* factory = ToolWindowFactory();
    if (!factory) return nullptr;
    std::unique_ptr<TToolForm> form = factory->CreateForm(TFormKind::ControlGroup);
    if (!form) return nullptr;
    form->SetKeyPreview(true);
    BindFormEvents(*form);
    form->SetTool(this);
    form->SetIsPossibleToClose(false);
    return form;
}

// Does not call the inherited handler, so a show message sent to the group goes to its tools and
// not to SetVisible. With tools A, B and C and sender B, A is asked first, then C, unless A
// handled it.
void TControlGroup::HandleMessage(TKavraMessage*& message, bool& handled)
{
    handled = false;
    if (!message) return;
    if (message->Message == tm_QuitTask) {
        on_tm_QuitTask(message, handled);
        return;
    }
    // Read once before the loop, because a tool may clear the message pointer while handling it.
    TElement* sender = message->Sender();
    // The count is read again on each pass, since handling a message may change the list of tools.
    for (int i = 0; i < ToolCount() && !handled; ++i) {
        TTool* tool = Tool(i);
        if (!tool || tool == sender) continue;
        tool->HandleMessage(message, handled);
        // A cleared pointer means there is nothing left to pass on.
        if (!message) return;
    }
}

// The messages are posted, so the tools react when the queue is processed, not before this
// returns. The group's own window is neither made nor touched here.
void TControlGroup::SetVisible(bool v)
{
    for (int i = 0; i < ToolCount(); ++i)
        if (TTool* tool = Tool(i)) PostMsg(v ? tm_Show : tm_Hide, tool, nullptr, false);
}
