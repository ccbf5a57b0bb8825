#pragma once
// The tools that own the engine's windows: a form tool owns a top-level
// window, a frame tool an embeddable frame, a control tool one control. A
// script creates them by class name, sets the window's properties through
// the tool, fills the window with control tools and reacts to its events
// with scripts: a property ending in "Script" names a script file, which
// the tool posts to the main tool (message 112) when the event fires.
#include "gis/tools/interaction.h"
#include "gis/tools/toolwindows.h"

template <> struct TEnumTraits<TAlign> {
    static const TEnumInfo& info();
};

class TFormTool : public TInterfaceTool {
    KAVRA_CLASS(TFormTool, TInterfaceTool)
public:
    // Frees the window first.
    ~TFormTool() override;
    static void DescribeClass(TClassBuilder<TFormTool>& b);

    // The window, made by CreateForm when first asked for; none when the
    // program installed no window factory.
    TToolForm* Form();
    // Makes the window: a plain one with its key preview, its events bound
    // to the tool, but not the tool bound to it (its dropped files go to the
    // main tool). Descendants make their own kind.
    virtual std::unique_ptr<TToolForm> CreateForm();

    // Adds the tool; a control tool's control and a frame tool's frame then
    // belong to the window and are shown in it.
    TTool* AddTool(TTool* tool) override;
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    // A form shows the default cursor and takes no other.
    qint32 GetCursor() override { return 0; }
    void SetCursor(qint32) override { }

    virtual void SetVisible(bool v);
    virtual void on_tm_DropFile(TKavraMessage*&, bool&) { }
    virtual void on_tm_Show(TKavraMessage*& message, bool& handled);
    virtual void on_tm_Hide(TKavraMessage*& message, bool& handled);
    // The window's events: the script of each is posted (and, for resize,
    // constrained resize and show, run at once by processing the queue).
    virtual void OnFormCanResize(int& newWidth, int& newHeight, bool& resize);
    virtual void OnFormConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);
    virtual void OnFormResize();
    virtual void OnFormCloseQuery(bool& canClose);
    virtual void OnFormShow();

    // ---- the window's properties (nothing without a window) ----
    QString Caption();
    void SetCaption(const QString& v);
    int Left();
    void SetLeft(int v);
    int Top();
    void SetTop(int v);
    int Width();
    void SetWidth(int v);
    int Height();
    void SetHeight(int v);
    bool Autosize();
    void SetAutosize(bool v);
    bool Visible();
    bool AcceptDropFiles();
    void SetAcceptDropFiles(bool v);
    bool StayOnTop();
    void SetStayOnTop(bool v);
    void SetModalResult(int v);
    // These need the window: without one they raise Exception.
    qint32 Color();
    void SetColor(qint32 v);
    bool AlphaBlend();
    void SetAlphaBlend(bool v);
    int AlphaBlendValue();
    void SetAlphaBlendValue(int v);
    bool TransparentColor();
    void SetTransparentColor(bool v);
    qint32 TransparentColorValue();
    void SetTransparentColorValue(qint32 v);

    // The same name again does nothing; a new name is kept and, when not
    // empty, its script runs at once.
    void SetOnCreateScript(const QString& name);
    QString OnCreateScript() const { return m_onCreateScript; }

    bool ManualSetting = false;
    QString OnCloseScript;
    QString OnResizeScript;
    QString OnConstrainedResizeScript;
    QString OnShowScript;

protected:
    // Posts the script file as message 112; with run, the queue is then
    // processed so that the script has run when this returns.
    void PostScript(const QString& name, bool run);
    // Binds the window's events to this tool's handlers.
    void BindFormEvents(TToolForm& form);
    // The window, or raises Exception.
    TToolForm& RequiredForm();
    // Frees the window; the tool has none from then on.
    void FreeWindow();
    // The window when it has been made, without making it.
    TToolForm* FormIfMade() const { return m_form.get(); }

private:
    std::unique_ptr<TToolForm> m_form;
    bool m_formMade = false;
    QString m_onCreateScript;
};

// A tool owning an embeddable frame; the frame belongs to the window of the
// form tool the tool is added to.
class TKavraFrame : public TInterfaceTool {
    KAVRA_CLASS(TKavraFrame, TInterfaceTool)
public:
    ~TKavraFrame() override;
    static void DescribeClass(TClassBuilder<TKavraFrame>& b);

    // The frame, made by CreateFrame when first asked for.
    TWindowPart* aFrame();
    // A plain frame without owner; none without a window factory.
    virtual std::unique_ptr<TWindowPart> CreateFrame();
    // Only a windowed part can be the parent.
    void SetParent(TWindowPart* parent);
    void SetOwner(TWindowPart* owner);

private:
    TPartRef<TWindowPart> m_frame;
    bool m_frameMade = false;
};

// A technology owning one control: the base of the script-built controls
// and the tool bars. A name beginning with "@" reaches the control's own
// published property of the rest of the name.
class TControlTool : public TTechnology {
    KAVRA_CLASS(TControlTool, TTechnology)
public:
    ~TControlTool() override;
    static void DescribeClass(TClassBuilder<TControlTool>& b);

    // The control, made by CreateControl when first asked for.
    TWindowPart* Control();
    // Makes the control; none here, each control class makes its own.
    virtual TWindowPart* CreateControl() { return nullptr; }
    // Takes the control: the tool frees it unless it has an owner and
    // DestroyControl is clear.
    void SetControl(TWindowPart* control);

    // Adds the tool; a control tool's control then belongs to this control
    // and is shown in it (controls nest).
    TTool* AddTool(TTool* tool) override;
    QString GetPropertyStringByName(const QString& name) override;
    void SetPropertyStringByName(const QString& name, const QString& value) override;

    // ---- the control's properties (nothing without one) ----
    bool Visible();
    void SetVisible(bool v);
    bool Enabled();
    void SetEnabled(bool v);
    TAlign Align();
    virtual void SetAlign(TAlign v);
    virtual int GetLeft();
    void SetLeft(int v);
    virtual int GetTop();
    void SetTop(int v);
    int Width();
    void SetWidth(int v);
    int Height();
    void SetHeight(int v);
    bool Anchor(TAnchor side);
    void SetAnchor(TAnchor side, bool v);
    virtual QString GetCaption() { return QString(); }
    virtual void SetCaption(const QString&) { }
    virtual bool GetAutoSize() { return false; }
    virtual void SetAutoSize(bool) { }
    virtual qint32 GetColor() { return 0; }
    virtual void SetColor(qint32) { }
    // The control's font attribute by name ("Name", "Size", "Height",
    // "Style", "Color", "Charset"); none here, so reads are empty and
    // writes ignored.
    virtual QString GetFontAttribute(const QString&) { return QString(); }
    virtual void SetFontAttribute(const QString&, const QString&) { }
    // Only a windowed part can be the parent.
    virtual void SetParent(TWindowPart* parent);
    void SetOwner(TWindowPart* owner);

    bool DestroyControl = false;

private:
    TPartRef<TWindowPart> m_control;
    bool m_controlMade = false;
};

// A form tool whose window shows and hides a group of tools together: the
// group's own window is never shown, its tools are told.
class TControlGroup : public TFormTool {
    KAVRA_CLASS(TControlGroup, TFormTool)
public:
    std::unique_ptr<TToolForm> CreateForm() override;
    // Quit (2) is the tool's own; any other message goes to the tools in
    // order, leaving out its sender, until one handles it.
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    // Posts message 54 (shown) or 55 (hidden) to each tool in order.
    void SetVisible(bool v) override;
};
