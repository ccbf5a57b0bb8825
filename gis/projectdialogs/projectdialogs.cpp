/*
 * Runs the project dialogs: the intro, the source data of a new project, the yes/no question, the
 * project properties and the manager. A dialog's CreateForm lets the form factory put a panel on
 * the form, and Panel() falls back to a plain panel, so DoIt and the windowless questions work on
 * a panel either way. A Result of 1 means confirmed. A project made by a dialog stays in its
 * m_project until it is taken. TProjectDialogs ties the dialogs to the main tool, once
 * InstallMainToolDialogs has registered it.
 */
#include "gis/projectdialogs/projectdialogs.h"

#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/engine/options.h"
#include "gis/mapmodel/projects.h"
#include "gis/projects/engineprojects.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

namespace {

using Field = TProjectPropertiesPanel::Field;
using namespace projecttexts;

// Null when there is no world, no main tool, or one of another type, so callers must test it.
TOldMainTool* EngineMainTool()
{
    TWorld* world = World();
    return world ? dynamic_cast<TOldMainTool*>(world->MainTool()) : nullptr;
}

// A caption compared as the user may type it: trimmed, without the "&" of
// a shortcut and the closing ":", in any case.
bool SameCaption(const QString& typed, const QString& caption)
{
    auto plain = [](QString s) {
        // Trimmed before the colon is looked for, so a blank typed after it doesn't hide it, and
        // again afterwards for a blank that stood before it. "&Name : " compares as "Name".
        s = s.trimmed();
        s.remove(QLatin1Char('&'));
        if (s.endsWith(QLatin1Char(':'))) s.chop(1);
        return s.trimmed();
    };
    return plain(typed).compare(plain(caption), Qt::CaseInsensitive) == 0;
}

// The project folder as DoIt names files in it: made absolute against the
// engine root, with a separator at its end.
QString ResolvedFolder(const QString& folder)
{
    QString resolved = ExpandRootPath(folder);
    IncludeBackslash(resolved);
    return resolved;
}

// A new project that a dialog made owns its Output until a caller takes it;
// once something else owns it, it is no longer the dialog's to free.
void DropNewProject(std::unique_ptr<TKAVRALHCProject>& project)
{
    // With an owner elsewhere the pointer is let go without deleting, and the reset below finds
    // nothing to free. Without one, the reset deletes the project.
    if (project && project->GetOwnersCount() > 0) (void)project.release();
    project.reset();
}

// Hands the project to the caller, who then has to free it or pass it on. Null means there was
// none, or that something else already owns it; in both cases the unique pointer is empty
// afterwards.
TKAVRALHCProject* TakeProject(std::unique_ptr<TKAVRALHCProject>& project)
{
    if (project && project->GetOwnersCount() > 0) {
        (void)project.release();
        return nullptr;
    }
    return project.release();
}

}  // namespace

// ---------------------------------------------------------------- intro

KAVRA_IMPLEMENT(TProjectIntroDialog, "ProjectIntroDialog")

void TProjectIntroDialog::DescribeClass(TClassBuilder<TProjectIntroDialog>& b)
{
    b.writeOnly("LastProjectName", &TProjectIntroDialog::SetLastProjectName);
    b.prop(
        "OpenLastProject", &TProjectIntroDialog::OpenLastProject, &TProjectIntroDialog::SetOpenLastProject);
    b.readOnly("DontViewDialog", &TProjectIntroDialog::DontViewDialog);
}

// The panel was made on the form, so it is freed here, before the members and the base class go.
TProjectIntroDialog::~TProjectIntroDialog() { m_panel.reset(); }

// The base class makes the form and the factory adds the panel. If the form is no TDialogForm or
// no factory is set, m_panel stays empty, and Panel() supplies a plain one.
std::unique_ptr<TToolForm> TProjectIntroDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    auto* dialog = dynamic_cast<TDialogForm*>(form.get());
    if (dialog) {
        dialog->SetCaption(kIntroCaption);
        dialog->SetPopupExplicit(true);
        if (TProjectFormFactory* factory = ProjectFormFactory()) m_panel = factory->CreateIntroPanel(*dialog);
    }
    return form;
}

TProjectIntroPanel& TProjectIntroDialog::Panel()
{
    // Has to come before the test of m_panel, because making the form is what may set it;
    // otherwise a plain panel would be made although the form has its own.
    Form();
    if (!m_panel) m_panel = MakePlainIntroPanel();
    return *m_panel;
}

void TProjectIntroDialog::DoIt()
{
    // Makes sure a panel exists before the dialog runs.
    Panel();
    TKavraDialog::DoIt();
    // Any other result is passed on as it is. A confirmed dialog replaces 1 by 4, 5 or 6 for the
    // choice made, which ViewProjectIntroDialog acts on.
    if (Result != 1) return;
    switch (Panel().Selected()) {
    case TProjectIntroPanel::Choice::NewProject:
        Result = 4;
        break;
    case TProjectIntroPanel::Choice::OpenProject:
        Result = 5;
        break;
    case TProjectIntroPanel::Choice::OpenLastProject:
        Result = 6;
        break;
    }
}

// Asks by a line of text: the captions are shown joined by " / " and the answer is matched against
// them. Returns 1 for a match and 2 for a cancelled or unknown answer, which leaves the selection
// as it was.
int TProjectIntroDialog::AskWithoutWindow()
{
    using Choice = TProjectIntroPanel::Choice;
    TProjectIntroPanel& panel = Panel();
    struct Option {
        Choice choice;
        QString caption;
    };
    QList<Option> options {{Choice::NewProject, kNewProject}, {Choice::OpenProject, kOpenProject}};
    // The last project is offered just when the panel allows it, so typing its caption otherwise
    // counts as unknown.
    if (panel.LastProjectEnabled()) options.append({Choice::OpenLastProject, kOpenLastProject});
    QStringList captions;
    QString offered;
    for (const Option& o : options) {
        captions << o.caption;
        // Stays empty when the selected choice is not among those offered.
        if (o.choice == panel.Selected()) offered = o.caption;
    }
    const std::optional<QString> answer
        = dx::ui::ui().inputText(kIntroCaption, captions.join(QStringLiteral(" / ")), offered);
    if (!answer) return 2;
    for (const Option& o : options) {
        if (!SameCaption(*answer, o.caption)) continue;
        // Stored in the panel because DoIt reads the choice from there, whichever way it was made.
        panel.Select(o.choice);
        return 1;
    }
    return 2;
}

// ---------------------------------------------------------------- source data

KAVRA_IMPLEMENT(TKavra01PDialog, "Kavra01PDialog")

void TKavra01PDialog::DescribeClass(TClassBuilder<TKavra01PDialog>& b)
{
    b.prop(
        "ProjectDirectory", [](TKavra01PDialog* t) { return t->ProjectDirectory; },
        [](TKavra01PDialog* t, const QString& v) { t->ProjectDirectory = v; });
    b.prop(
        "NewProject", [](TKavra01PDialog* t) { return t->NewProject; },
        [](TKavra01PDialog* t, bool v) { t->NewProject = v; });
}

TKavra01PDialog::~TKavra01PDialog()
{
    m_panel.reset();
    // Frees a project that nobody took, unless something else owns it by now.
    DropNewProject(m_project);
}

std::unique_ptr<TToolForm> TKavra01PDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    if (auto* dialog = dynamic_cast<TDialogForm*>(form.get()))
        if (TProjectFormFactory* factory = ProjectFormFactory())
            m_panel = factory->CreateSourceDataPanel(*dialog);
    if (m_panel) m_panel->OnBrowse = [this] { BrowsePath(); };
    return form;
}

TSourceDataPanel& TKavra01PDialog::Panel()
{
    Form();
    if (!m_panel) m_panel = MakePlainSourceDataPanel();
    // A plain panel never went through CreateForm, so its browse handler is set here. The handler
    // holds a bare pointer to the dialog, which owns the panel.
    if (!m_panel->OnBrowse) m_panel->OnBrowse = [this] { BrowsePath(); };
    return *m_panel;
}

// Tries the bare name, then the name with 1, 2 and so on: if LHP.OPR and LHP1.OPR exist, the
// answer is LHP2. No file is created, so the name is not reserved and a second call gives the same
// one.
QString TKavra01PDialog::FreeProjectName(const QString& projectDirectory, const QString& base)
{
    const QString folder = ResolvedFolder(projectDirectory);
    const QString opr = QStringLiteral(".OPR");
    if (!dx::paths::exists(folder + base + opr)) return base;
    for (int i = 1;; ++i) {
        const QString name = base + QString::number(i);
        if (!dx::paths::exists(folder + name + opr)) return name;
    }
}

void TKavra01PDialog::DoIt()
{
    TSourceDataPanel& panel = Panel();
    // A dialog may run more than once; a project left from the last run is dropped, so after a
    // cancelled run neither m_project nor Output holds one.
    DropNewProject(m_project);
    SetOutput(nullptr);
    // Settled before the dialog is shown, from the project folder set by then.
    const QString name = FreeProjectName(ProjectDirectory, QStringLiteral("LHP"));
    TKavraDialog::DoIt();
    if (Result != 1) return;
    auto project = std::make_unique<TKAVRALHCProject>();
    project->SetName(name);
    project->Author = QStringLiteral("KAVRA01");
    // The comment keeps which kind of source the project was made from.
    project->Comment
        = panel.Selected() == TSourceDataPanel::Source::XML ? QStringLiteral("XML") : QStringLiteral("BLK");
    project->ExternalDataDirectory = panel.Path();
    project->ExternalParcelDirectory.clear();
    // Left empty on purpose of use: TLHCProjectDialog fills empty export folders from the import
    // folders when it opens the project.
    project->ExportDataDirectory.clear();
    project->ExportParcelDirectory.clear();
    project->DataDirectory = ProjectDirectory;
    m_project = std::move(project);
    SetOutput(m_project.get());
}

TKAVRALHCProject* TKavra01PDialog::TakeNewProject()
{
    // Output is cleared first, so the dialog doesn't go on pointing at a project that now belongs
    // to the caller.
    if (Output() == m_project.get()) SetOutput(nullptr);
    return TakeProject(m_project);
}

// An XML source is a file, the other source a folder. For both, a handler set on the main tool
// takes precedence over the general file and folder choosers.
void TKavra01PDialog::BrowsePath()
{
    TSourceDataPanel& panel = Panel();
    TOldMainTool* main = EngineMainTool();
    QString chosen;
    bool ok = false;
    if (panel.Selected() == TSourceDataPanel::Source::XML) {
        // Starts in the folder of the file already entered, if any.
        const QString start = panel.Path().isEmpty() ? QString() : QFileInfo(panel.Path()).path();
        if (main && main->On_SelectFile_Event) {
            ok = main->On_SelectFile_Event(kSelectXML, start, kXMLFilter, chosen);
        } else if (std::optional<QString> file
            = dx::ui::ui().chooseFile(kSelectXML, start, QStringLiteral("*.XML"))) {
            ok = true;
            chosen = *file;
        }
    } else {
        if (main && main->On_SelectDirectory_Event) {
            ok = main->On_SelectDirectory_Event(kSelectOrvik, QString(), chosen);
        } else if (std::optional<QString> folder = dx::ui::ui().chooseFolder(kSelectOrvik, QString())) {
            ok = true;
            chosen = *folder;
        }
    }
    // A cancelled choice keeps the path that was there.
    if (ok) panel.SetPath(chosen);
}

// Asks two questions in turn, the kind of source and then its path, with the panel's present
// values offered. Returns 1 when both are answered and 2 otherwise. A kind already chosen stays
// selected even if the path is then cancelled.
int TKavra01PDialog::AskWithoutWindow()
{
    TSourceDataPanel& panel = Panel();
    const bool xml = panel.Selected() == TSourceDataPanel::Source::XML;
    const std::optional<QString> kind = dx::ui::ui().inputText(
        kChooseSource, kSourceXML + QStringLiteral(" / ") + kSourceOrvik, xml ? kSourceXML : kSourceOrvik);
    if (!kind) return 2;
    if (SameCaption(*kind, kSourceXML))
        panel.Select(TSourceDataPanel::Source::XML);
    else if (SameCaption(*kind, kSourceOrvik))
        panel.Select(TSourceDataPanel::Source::Orvik);
    else
        return 2;
    // Asked after the new kind is set, so caption and path come from the panel in its new state.
    // The path is taken as typed, an empty one included.
    const std::optional<QString> path
        = dx::ui::ui().inputText(kChooseSource, panel.PathCaption(), panel.Path());
    if (!path) return 2;
    panel.SetPath(*path);
    return 1;
}

// ---------------------------------------------------------------- confirmation

KAVRA_IMPLEMENT(TKavraConfirmDialog, "KavraConfirmDialog")

void TKavraConfirmDialog::DescribeClass(TClassBuilder<TKavraConfirmDialog>& b)
{
    b.prop("Text", &TKavraConfirmDialog::Text, &TKavraConfirmDialog::SetText);
}

TKavraConfirmDialog::~TKavraConfirmDialog() { m_panel.reset(); }

std::unique_ptr<TToolForm> TKavraConfirmDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    if (auto* dialog = dynamic_cast<TDialogForm*>(form.get())) {
        dialog->SetOKText(kYes);
        if (TProjectFormFactory* factory = ProjectFormFactory())
            m_panel = factory->CreateConfirmPanel(*dialog);
    }
    return form;
}

QString TKavraConfirmDialog::Text()
{
    Form();
    return m_panel && DialogForm() ? m_panel->Message() : QString();
}

void TKavraConfirmDialog::SetText(const QString& text)
{
    Form();
    // Without a form panel the question still needs a place to be kept; AskWithoutWindow reads it
    // from this plain panel.
    if (!m_panel) m_panel = MakePlainConfirmPanel();
    m_panel->SetMessage(text);
}

int TKavraConfirmDialog::AskWithoutWindow()
{
    // Read from the panel directly, since Text() gives an empty string when there is no dialog
    // form.
    const QString text = m_panel ? m_panel->Message() : QString();
    // Yes is 1, No is 3, and anything else is 2, the numbers that TProjectDialogs::Confirm turns
    // into its own answers.
    switch (dx::ui::ui().askYesNoCancel(text, QuestionCaption)) {
    case dx::ui::Answer::Yes:
        return 1;
    case dx::ui::Answer::No:
        return 3;
    default:
        return 2;
    }
}

// The caption is set twice because the windowless question takes its title from QuestionCaption
// and not from the dialog's caption.
int ShowConfirmDialog(const QString& caption, const QString& question)
{
    TKavraConfirmDialog dialog;
    dialog.SetCaption(caption);
    dialog.QuestionCaption = caption;
    dialog.SetText(question);
    dialog.DoIt();
    return dialog.Result;
}

// No and Cancel both come out as false; a caller that must tell them apart needs
// ShowConfirmDialog.
bool ConfirmYesNo(const QString& question) { return ShowConfirmDialog(QStringLiteral("?"), question) == 1; }

// ---------------------------------------------------------------- project properties

KAVRA_IMPLEMENT(TLHCProjectDialog, "LHCProjectDialog")

void TLHCProjectDialog::DescribeClass(TClassBuilder<TLHCProjectDialog>& b)
{
    b.prop(
        "ProjectDirectory", [](TLHCProjectDialog* t) { return t->ProjectDirectory; },
        [](TLHCProjectDialog* t, const QString& v) { t->ProjectDirectory = v; });
    b.prop(
        "NewProject", [](TLHCProjectDialog* t) { return t->NewProject; },
        [](TLHCProjectDialog* t, bool v) { t->NewProject = v; });
}

TLHCProjectDialog::~TLHCProjectDialog()
{
    // Panel first, then the project, as long as nothing else owns it.
    m_panel.reset();
    DropNewProject(m_project);
}

std::unique_ptr<TToolForm> TLHCProjectDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    if (auto* dialog = dynamic_cast<TDialogForm*>(form.get())) {
        dialog->SetPopupExplicit(true);
        if (TProjectFormFactory* factory = ProjectFormFactory())
            m_panel = factory->CreatePropertiesPanel(*dialog);
    }
    if (m_panel) m_panel->OnBrowse = [this](Field field) { BrowseFolder(field); };
    return form;
}

TProjectPropertiesPanel& TLHCProjectDialog::Panel()
{
    Form();
    if (!m_panel) m_panel = MakePlainPropertiesPanel();
    if (!m_panel->OnBrowse) m_panel->OnBrowse = [this](Field field) { BrowseFolder(field); };
    return *m_panel;
}

// Edits the project given as Input, or makes a new one when there is none or NewProject is set.
// The panel is filled first, and its texts are written to the project only after a Result of 1.
// Output is then either the input itself or the new project kept in m_project.
void TLHCProjectDialog::DoIt()
{
    TProjectPropertiesPanel& panel = Panel();
    DropNewProject(m_project);
    // An input of another type becomes null here and is treated like no input at all.
    auto* input = dynamic_cast<TKAVRALHCProject*>(Input());
    SetOutput(nullptr);
    if (input) {
        SetCaption(QStringLiteral("Vlastnosti projektu: ") + input->GetName());
        panel.SetText(Field::Name, input->GetName());
        panel.SetText(Field::Author, input->Author);
        panel.SetText(Field::Comment, input->Comment);
        panel.SetText(Field::ExternalData, input->ExternalDataDirectory);
        panel.SetText(Field::ParcelData, input->ExternalParcelDirectory);
        // This changes the project itself before the user has answered, so the filled-in folders
        // remain even after a cancel. SetUpProject saves the project for that reason.
        if (input->ExportDataDirectory.isEmpty()) input->ExportDataDirectory = input->ExternalDataDirectory;
        if (input->ExportParcelDirectory.isEmpty())
            input->ExportParcelDirectory = input->ExternalParcelDirectory;
        panel.SetText(Field::ExportData, input->ExportDataDirectory);
        panel.SetText(Field::ExportParcel, input->ExportParcelDirectory);
        panel.SetText(Field::Data, input->DataDirectory);
    } else {
        NewProject = true;
    }
    // With both an input and NewProject set, the panel keeps the input's author, comment and
    // folders, but takes a free name and the dialog's own project folder, so the result is a copy
    // under a new name.
    if (NewProject) {
        panel.SetText(Field::Data, ProjectDirectory);
        SetCaption(QStringLiteral("Nový projekt"));
        panel.SetText(
            Field::Name, TKavra01PDialog::FreeProjectName(ProjectDirectory, QStringLiteral("Nový projekt")));
    }
    // The data folder of an existing project can be seen but not changed.
    panel.SetDataEnabled(NewProject);
    TKavraDialog::DoIt();
    if (Result != 1) return;
    TKAVRALHCProject* project = input;
    // In the new case the input is left as it is, and the values below go to a fresh project.
    if (NewProject || !project) {
        m_project = std::make_unique<TKAVRALHCProject>();
        project = m_project.get();
    }
    project->SetName(panel.Text(Field::Name));
    project->Author = panel.Text(Field::Author);
    project->Comment = panel.Text(Field::Comment);
    project->ExternalDataDirectory = panel.Text(Field::ExternalData);
    project->ExternalParcelDirectory = panel.Text(Field::ParcelData);
    project->ExportDataDirectory = panel.Text(Field::ExportData);
    project->ExportParcelDirectory = panel.Text(Field::ExportParcel);
    project->DataDirectory = panel.Text(Field::Data);
    // Remembered in the dialog too, so a later run for a new project starts with the folder last
    // confirmed.
    ProjectDirectory = panel.Text(Field::Data);
    SetOutput(project);
}

TKAVRALHCProject* TLHCProjectDialog::TakeNewProject()
{
    // Does nothing to Output when it is the edited input, which never belonged to the dialog.
    if (Output() == m_project.get()) SetOutput(nullptr);
    return TakeProject(m_project);
}

void TLHCProjectDialog::BrowseFolder(Field field)
{
    TProjectPropertiesPanel& panel = Panel();
    const QString current = panel.Text(field);
    // The entered folder may be relative to the engine root, so it is expanded for the test alone;
    // one that doesn't exist is not used as the starting place.
    const QString start
        = !current.isEmpty() && QFileInfo(ExpandRootPath(current)).isDir() ? current : QString();
    if (std::optional<QString> folder = dx::ui::ui().chooseFolder(FieldLabel(field), start))
        panel.SetText(field, *folder);
}

// ---------------------------------------------------------------- project manager

KAVRA_IMPLEMENT(TLHCProjectManager, "LHCProjectManager")

std::unique_ptr<TToolForm> TLHCProjectManager::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    // No panel is kept here: the factory only prepares the form, and without a factory it stays as
    // the base class made it.
    if (auto* dialog = dynamic_cast<TDialogForm*>(form.get()))
        if (TProjectFormFactory* factory = ProjectFormFactory()) factory->PrepareManagerForm(*dialog);
    return form;
}

// ---------------------------------------------------------------- the main tool's dialogs

namespace {

// Message numbers. The intro dialog posts 98 and 99 to the main tool, while 107 and 117 arrive in
// HandleMessage below.
constexpr int tm_OpenProject = 99;
constexpr int tm_NewProject = 98;
constexpr int tm_SetUpProject = 107;
constexpr int tm_ProjectManager = 117;

// Holds no data of its own; each call builds its dialog on the stack and takes what it needs from
// the tool passed in, so one object can serve for the whole run.
class TProjectDialogs : public TMainToolDialogs {
public:
    // Acts on two messages and returns at once for others. Neither message nor handled is changed
    // in any case.
    void HandleMessage(TMainTool& tool, TKavraMessage*& message, bool& handled) override
    {
        switch (message->Message) {
        case tm_SetUpProject:
            SetUpProject(tool);
            break;
        case tm_ProjectManager:
            ProjectManager(tool);
            break;
        default:
            return;
        }
        (void)handled;
    }

    TKAVRALHCProject* NewProjectDialog(TMainTool& tool) override
    {
        TKavra01PDialog dialog;
        dialog.ProjectDirectory = tool.Options()->ProjectDirectory;
        dialog.DoIt();
        // The project must be taken before the local dialog is destroyed, which would free it. The
        // caller owns the result; null means the dialog was not confirmed.
        return dialog.Result == 1 ? dialog.TakeNewProject() : nullptr;
    }

    void ViewProjectIntroDialog(TMainTool& tool) override
    {
        TOptions* options = tool.Options();
        TProjectIntroDialog dialog;
        dialog.SetName(QStringLiteral("ProjectIntroDialog"));
        dialog.SetLastProjectName(options->ProjectFile);
        // The check boxes start as the user left them last time.
        dialog.Panel().SetDontViewDialog(options->DontViewProjectIntroDialog);
        if (options->AutoOpenLastProject) dialog.SetOpenLastProject(true);
        dialog.DoIt();
        switch (dialog.Result) {
        case 4:
            // Posted as a message instead of being opened from here, unlike the last project
            // below, which is loaded directly.
            tool.PostMsg(tm_NewProject, &tool, nullptr, false);
            break;
        case 5:
            tool.PostMsg(tm_OpenProject, &tool, nullptr, false);
            break;
        case 6:
            if (MainToolProjects()) MainToolProjects()->LoadProjectFromFile(tool, options->ProjectFile);
            break;
        default:
            break;
        }
        // Stored whatever the answer was, so the check boxes are remembered after a cancel too.
        options->DontViewProjectIntroDialog = dialog.DontViewDialog();
        options->AutoOpenLastProject = dialog.OpenLastProject();
    }

    TConfirmResult Confirm(const QString& caption, const QString& question) override
    {
        switch (ShowConfirmDialog(caption, question)) {
        case 1:
            return TConfirmResult::Yes;
        case 3:
            return TConfirmResult::No;
        // Any result other than 1 or 3 counts as a cancel, so a dialog that was merely closed is
        // not taken for a No.
        default:
            return TConfirmResult::Cancel;
        }
    }

private:
    static void SetUpProject(TMainTool& tool)
    {
        auto* project = dynamic_cast<TKAVRALHCProject*>(tool.Project());
        // Without an open project of this type the message has no effect.
        if (!project) return;
        TLHCProjectDialog dialog;
        dialog.SetName(QStringLiteral("LHCProjectDialog"));
        dialog.ProjectDirectory = tool.Options()->ProjectDirectory;
        // The dialog works on the open project itself, so confirmed values are in place when it
        // returns.
        dialog.SetInput(project);
        dialog.DoIt();
        // The project's file is written whatever the answer was, as the
        // project's export folders may have been filled in from its import
        // folders.
        TEngineProjects::SaveProject(tool);
    }

    static void ProjectManager(TMainTool& tool)
    {
        TLHCProjectManager manager;
        manager.SetName(QStringLiteral("LHCProjectManager"));
        QString caption = QStringLiteral("Stav projektu:");
        // With no project open the caption ends at the colon.
        if (TElement* project = tool.Project()) caption += project->GetName();
        manager.SetCaption(caption);
        manager.DoIt();
    }
};

}  // namespace

void InstallMainToolDialogs()
{
    // Static because its address is handed over and must stay good after this function returns. A
    // repeated call registers the same object again.
    static TProjectDialogs dialogs;
    SetMainToolDialogs(&dialogs);
}
