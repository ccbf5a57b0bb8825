/*
 * Builds tabbed containers for scripts: a form or a frame whose window part is a page control, and
 * the pages that become its tabs. Writing NewPageName makes a page tool, names it and passes it to
 * AddTool, which first joins it to the tool tree and then lets AddPageToHost create the tab sheet
 * and bind it to the page. The name must be set before that step, because the new sheet takes its
 * caption from it; later renames go through the host the page remembers.
 */
#include "gis/controlsex/pageforms.h"

#include "core/model/registry.h"

namespace {
const char* const kPageFormUnit = "t_KavraPageForm";
const char* const kPageFrameUnit = "t_KavraPageFrame";

TPageControlHost* HostOf(TWindowPart* part) { return dynamic_cast<TPageControlHost*>(part); }
}  // namespace

KAVRA_IMPLEMENT(TKavraFormPage, kPageFrameUnit)
KAVRA_IMPLEMENT(TKavraPageForm, kPageFormUnit)
KAVRA_IMPLEMENT(TKavraPageFrame, kPageFrameUnit)

void TKavraFormPage::SetName(const QString& name)
{
    TControlTool::SetName(name);
    // Before AddPageToHost has run there is no host, so a new page only stores its name here.
    if (TPageControlHost* host = HostOf(m_host.get())) host->SetPageCaption(Control(), name);
}

void AddPageToHost(TWindowPart* part, TKavraFormPage& page)
{
    TPageControlHost* host = HostOf(part);
    if (!host) return;
    // PageCount is read before the sheet exists, so numbering starts at zero: with two pages
    // present the new sheet is named Tab2.
    TWindowPart* sheet
        = host->AddPage(QStringLiteral("Tab") + QString::number(host->PageCount()), page.GetName());
    page.SetControl(sheet);
    page.SetHost(part);
}

// ---------------------------------------------------------------- the page form

void TKavraPageForm::DescribeClass(TClassBuilder<TKavraPageForm>& b)
{
    using C = TKavraPageForm;
    b.writeOnly("NewPageName", &C::NewPageName).never();
    b.prop("ActivePageIndex", &C::ActivePageIndex, &C::SetActivePageIndex);
}

std::unique_ptr<TToolForm> TKavraPageForm::CreateForm()
{
    TToolWindowFactory* factory = ToolWindowFactory();
    if (!factory) return nullptr;
    std::unique_ptr<TToolForm> form = factory->CreateForm(TFormKind::Page);
    if (!form) return nullptr;
    form->SetKeyPreview(true);
    BindFormEvents(*form);
    return form;
}

TTool* TKavraPageForm::AddTool(TTool* tool)
{
    auto* page = dynamic_cast<TKavraFormPage*>(tool);
    if (!page) return TFormTool::AddTool(tool);
    try {
        // Called past TFormTool::AddTool, which serves the other tools. The tab is made only after
        // this succeeds, so a page refused with an exception gets none and the caller receives
        // null.
        TInterfaceTool::AddTool(tool);
    } catch (const std::exception&) {
        return nullptr;
    }
    AddPageToHost(Form(), *page);
    return tool;
}

void TKavraPageForm::NewPageName(const QString& name)
{
    auto* page = new TKavraFormPage();
    page->SetName(name);
    AddTool(page);
}

int TKavraPageForm::ActivePageIndex()
{
    TPageControlHost* host = HostOf(Form());
    // -1 tells the script that the form has no page control.
    return host ? host->ActivePageIndex() : -1;
}

void TKavraPageForm::SetActivePageIndex(int index)
{
    if (TPageControlHost* host = HostOf(Form())) host->SetActivePageIndex(index);
}

// ---------------------------------------------------------------- the page frame

void TKavraPageFrame::DescribeClass(TClassBuilder<TKavraPageFrame>& b)
{
    b.writeOnly("NewPageName", &TKavraPageFrame::NewPageName).never();
}

std::unique_ptr<TWindowPart> TKavraPageFrame::CreateFrame()
{
    TToolWindowFactory* factory = ToolWindowFactory();
    return factory ? factory->CreatePageFrame() : nullptr;
}

TTool* TKavraPageFrame::AddTool(TTool* tool)
{
    try {
        TInterfaceTool::AddTool(tool);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (auto* page = dynamic_cast<TKavraFormPage*>(tool)) AddPageToHost(aFrame(), *page);
    return tool;
}

void TKavraPageFrame::NewPageName(const QString& name)
{
    auto* page = new TKavraFormPage();
    page->SetName(name);
    AddTool(page);
}

void RegisterPageFormClasses()
{
    RegisterKavraClass<TKavraFormPage>();
    RegisterKavraClass<TKavraPageForm>();
    RegisterKavraClass<TKavraPageFrame>();
}
