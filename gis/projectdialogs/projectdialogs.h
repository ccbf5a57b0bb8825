#pragma once
// The modal dialogs of the engine's project handling, each a script-built
// dialog tool (kavradialog.h) whose window gets its own controls
// (projectforms.h): the project intro, the new project from forest-plan
// source data, the yes/no/cancel confirmation with the two functions through
// which the engine asks such questions, the project properties and the
// (empty) project manager. Each window is always dismissed through its
// buttons. Without a window each asks the user through the user-interaction
// service instead (AskWithoutWindow), so scripted answers drive them.
#include "gis/controls/kavradialog.h"
#include "gis/projectdialogs/projectforms.h"

class TKAVRALHCProject;

// Asks whether to create, open or reopen a project.
class TProjectIntroDialog : public TKavraDialog {
    KAVRA_CLASS(TProjectIntroDialog, TKavraDialog)
public:
    static void DescribeClass(TClassBuilder<TProjectIntroDialog>& b);
    ~TProjectIntroDialog() override;

    // Captioned "Úvodní dialog projektů", always on top.
    std::unique_ptr<TToolForm> CreateForm() override;
    // The dialog's controls (making the window first when there is one to
    // make; a plain panel otherwise).
    TProjectIntroPanel& Panel();
    // The base dialog, then a confirmed result becomes 4 (a new project), 5
    // (an existing project) or 6 (the last project) by the radio button
    // checked; other results stay (2: "&Storno").
    void DoIt() override;

    // Write only: a name enables "Otevřít poslední projekt:" and shows it;
    // an empty one changes nothing.
    void SetLastProjectName(const QString& name) { Panel().SetLastProject(name); }
    bool OpenLastProject() { return Panel().AutoLastProject(); }
    void SetOpenLastProject(bool on) { Panel().SetAutoLastProject(on); }
    bool DontViewDialog() { return Panel().DontViewDialog(); }

protected:
    // One text input: the caption of the radio button to take, offered with
    // the one checked; no answer, or one naming no enabled choice, is
    // "&Storno".
    int AskWithoutWindow() override;

private:
    std::unique_ptr<TProjectIntroPanel> m_panel;
};

// The project of a unit's forest-plan source data: an XML file or a folder
// of Orvik blocks.
class TKavra01PDialog : public TKavraDialog {
    KAVRA_CLASS(TKavra01PDialog, TKavraDialog)
public:
    static void DescribeClass(TClassBuilder<TKavra01PDialog>& b);
    ~TKavra01PDialog() override;

    std::unique_ptr<TToolForm> CreateForm() override;
    TSourceDataPanel& Panel();
    // Names the project "LHP" or "LHP" with the first number from 1 whose
    // ".OPR" file is not in ProjectDirectory (made absolute against the
    // engine root); the base dialog runs; confirmed, a new project of that
    // name becomes Output (Author "KAVRA01", Comment "XML" or "BLK" by the
    // source, the external data the path, the other folders empty, its data
    // directory ProjectDirectory as written). Otherwise no Output.
    void DoIt() override;
    // The button "...": the XML file through the main tool's file chooser
    // when it has one, else the user-interaction service's; the Orvik folder
    // likewise through the directory choosers. A chosen name goes into the
    // path; a cancelled choice leaves it.
    void BrowsePath();

    // The new project made by the last confirmed DoIt, which the caller
    // takes (none when taken or not made). Until taken the dialog frees it,
    // unless something else became its owner.
    TKAVRALHCProject* TakeNewProject();
    // The name DoIt gives the project in that folder.
    static QString FreeProjectName(const QString& projectDirectory, const QString& base);

    QString ProjectDirectory;
    bool NewProject = false;

protected:
    // Two text inputs: the kind of source ("soubor XML" or "data Orvik
    // (BLK)", offered with the one checked) and the path (offered with the
    // one written); cancelling either, or naming no kind, is "&Storno".
    int AskWithoutWindow() override;

private:
    std::unique_ptr<TSourceDataPanel> m_panel;
    std::unique_ptr<TKAVRALHCProject> m_project;
};

// The yes/no/cancel confirmation: results 1 ("&Ano"), 3 ("&Ne"), 2
// ("&Storno").
class TKavraConfirmDialog : public TKavraDialog {
    KAVRA_CLASS(TKavraConfirmDialog, TKavraDialog)
public:
    static void DescribeClass(TClassBuilder<TKavraConfirmDialog>& b);
    ~TKavraConfirmDialog() override;

    // Centred on the screen, its OK button captioned "&Ano".
    std::unique_ptr<TToolForm> CreateForm() override;
    // The question: the label's text; empty while there is no window.
    QString Text();
    void SetText(const QString& text);
    // The caption the question is asked with when there is no window.
    QString QuestionCaption;

protected:
    // The user-interaction service's yes/no/cancel question.
    int AskWithoutWindow() override;

private:
    std::unique_ptr<TConfirmPanel> m_panel;
};

// The properties of a unit's project, or a new project.
class TLHCProjectDialog : public TKavraDialog {
    KAVRA_CLASS(TLHCProjectDialog, TKavraDialog)
public:
    static void DescribeClass(TClassBuilder<TLHCProjectDialog>& b);
    ~TLHCProjectDialog() override;

    // Always on top.
    std::unique_ptr<TToolForm> CreateForm() override;
    TProjectPropertiesPanel& Panel();
    // Input: the project to edit, or none for a new one. Fills the form
    // (an edited project's empty export folders first take its import
    // folders), runs the base dialog and, confirmed, writes the form into
    // the project (a new one for a new project) and makes it Output.
    void DoIt() override;
    // The button "..." of a folder edit: the user-interaction service's
    // folder choice starting at the edit's folder (or nowhere when it does
    // not exist); a chosen folder goes into the edit.
    void BrowseFolder(TProjectPropertiesPanel::Field field);
    // The new project of the last confirmed DoIt, as TKavra01PDialog's.
    TKAVRALHCProject* TakeNewProject();

    QString ProjectDirectory;
    bool NewProject = false;

private:
    std::unique_ptr<TProjectPropertiesPanel> m_panel;
    std::unique_ptr<TKAVRALHCProject> m_project;
};

// The project manager: an empty window with its OK and cancel buttons.
class TLHCProjectManager : public TKavraDialog {
    KAVRA_CLASS(TLHCProjectManager, TKavraDialog)
public:
    std::unique_ptr<TToolForm> CreateForm() override;
};

// Runs a confirmation dialog captioned "?" with the question and frees it;
// true when the user chose "&Ano".
bool ConfirmYesNo(const QString& question);
// Runs a confirmation dialog with the caption and the question and frees
// it; its result as it came: 1 yes, 3 no, 2 cancel.
int ShowConfirmDialog(const QString& caption, const QString& question);

// Installs the project dialogs as the main tool's (maintool.h); called by
// the registration.
void InstallMainToolDialogs();
