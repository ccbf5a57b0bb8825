#pragma once
// Tabbed containers of the forms scripts build: the page form
// TKavraPageForm, a form tool whose window holds one page control; the page
// frame TKavraPageFrame, a frame tool whose frame holds one; and the page
// TKavraFormPage, the control tool of one tab of either, whose controls are
// placed on that tab and whose name is the tab's caption. A script adds a
// page by writing NewPageName. Their windows are the window layer's
// (TPageControlHost of toolwindows.h); without them the tools keep their
// pages as tools alone.
#include "gis/tools/formtool.h"

class TKavraFormPage : public TControlTool {
    KAVRA_CLASS(TKavraFormPage, TControlTool)
public:
    static void DescribeClass(TClassBuilder<TKavraFormPage>&) { }
    // The name is the tab's caption too.
    void SetName(const QString& name) override;
    // The page control whose tab sheet this page's control is.
    void SetHost(TWindowPart* host) { m_host.reset(host); }

private:
    TPartRef<TWindowPart> m_host;
};

// What the page form and the page frame share: a page added to them gets a
// tab sheet of the host named "Tab" and the number of pages before it, as
// their last page.
void AddPageToHost(TWindowPart* host, TKavraFormPage& page);

class TKavraPageForm : public TFormTool {
    KAVRA_CLASS(TKavraPageForm, TFormTool)
public:
    static void DescribeClass(TClassBuilder<TKavraPageForm>& b);
    // A page window, its events bound to the tool as a plain form's are.
    std::unique_ptr<TToolForm> CreateForm() override;
    // A page goes into the page control; any other tool onto the window.
    TTool* AddTool(TTool* tool) override;
    // A new page of that name (its tab's caption).
    void NewPageName(const QString& name);
    int ActivePageIndex();
    void SetActivePageIndex(int index);
};

class TKavraPageFrame : public TKavraFrame {
    KAVRA_CLASS(TKavraPageFrame, TKavraFrame)
public:
    static void DescribeClass(TClassBuilder<TKavraPageFrame>& b);
    std::unique_ptr<TWindowPart> CreateFrame() override;
    // A page goes into the page control; any other tool only joins the
    // frame tool.
    TTool* AddTool(TTool* tool) override;
    void NewPageName(const QString& name);
};

void RegisterPageFormClasses();
