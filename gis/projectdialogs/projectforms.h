#pragma once
// The controls of the project dialogs' windows, as the dialog tools see
// them. Each dialog's window is the script-built dialog window (the bottom
// panel with "&OK" and "&Storno") with the dialog's own controls placed in
// it by a panel made for that window. The windowed program's form folder
// makes these panels over Qt widgets and installs its factory; without one
// (or without a window) a dialog keeps a plain panel that holds the same
// values and follows the same rules, so the tools behave alike headless.
#include <QString>
#include <functional>
#include <memory>

class TDialogForm;

// The intro form: three radio buttons that exclude each other, the label
// of the last project and two check boxes.
class TProjectIntroPanel {
public:
    enum class Choice { NewProject, OpenProject, OpenLastProject };
    virtual ~TProjectIntroPanel() = default;

    // The checked radio button ("Vytvořit nový projekt" at start).
    virtual Choice Selected() const = 0;
    // Checks one radio button and unchecks the other two.
    virtual void Select(Choice choice) = 0;
    // "Otevřít poslední projekt:" and the label under it (disabled at
    // start).
    virtual bool LastProjectEnabled() const = 0;
    // The label's text.
    virtual QString LastProject() const = 0;
    // Enables the radio button and the label and shows the name; an empty
    // name changes nothing.
    virtual void SetLastProject(const QString& name) = 0;
    // "Automaticky otevírat poslední projekt": checking it checks
    // "Tento dialog si napříště strčit za klobouk" too.
    virtual bool AutoLastProject() const = 0;
    virtual void SetAutoLastProject(bool on) = 0;
    // "Tento dialog si napříště strčit za klobouk": unchecking it unchecks
    // the automatic opening too.
    virtual bool DontViewDialog() const = 0;
    virtual void SetDontViewDialog(bool on) = 0;
};

// The source-data form: the kind of the source data, the path and the
// button "..." that looks for it.
class TSourceDataPanel {
public:
    enum class Source { XML, Orvik };
    virtual ~TSourceDataPanel() = default;

    virtual Source Selected() const = 0;
    // Checks the radio button of the kind and captions the path label
    // after it ("Cesta k souboru XML" or "Složka s bloky Orviku (adr.
    // *.BLK)").
    virtual void Select(Source source) = 0;
    // The path label's caption ("Cesta k souboru XML:" at start).
    virtual QString PathCaption() const = 0;
    virtual QString Path() const = 0;
    virtual void SetPath(const QString& path) = 0;

    // The button "...": bound by the tool.
    std::function<void()> OnBrowse;
};

// The project properties form: eight texts, the folder edits with their
// "..." buttons and the export folders that follow the import folders until
// the user makes them differ.
class TProjectPropertiesPanel {
public:
    enum class Field {
        Name,          // ed_Name
        Author,        // ed_Author
        Comment,       // m_Comment
        ExternalData,  // ed_ExternalData
        Data,          // ed_Data
        ParcelData,    // ed_ParcelData
        ExportData,    // ed_ExportData
        ExportParcel,  // ed_ExportParcel
    };
    virtual ~TProjectPropertiesPanel() = default;

    virtual QString Text(Field field) const = 0;
    // Sets the text; the change then runs as the user's would (Changed).
    virtual void SetText(Field field, const QString& text) = 0;
    // ed_Data and its button.
    virtual bool DataEnabled() const = 0;
    virtual void SetDataEnabled(bool on) = 0;

    // The export folder was made to differ from its import folder.
    bool ExportDataModified = false;
    bool ExportParcelModified = false;

    // The button "..." of a folder edit: bound by the tool.
    std::function<void(Field)> OnBrowse;

protected:
    // What a change of a text does: a changed import folder is copied into
    // its export folder while that was not made to differ; a changed export
    // folder is made to differ when it is not its import folder (ignoring
    // case).
    void Changed(Field field);
};

// The confirmation form: the question and the buttons "&Ano" (1), "&Ne" (3)
// and "&Storno" (2).
class TConfirmPanel {
public:
    virtual ~TConfirmPanel() = default;
    virtual QString Message() const = 0;
    virtual void SetMessage(const QString& text) = 0;
};

// Makes the panels of the project dialogs in their dialog windows.
class TProjectFormFactory {
public:
    virtual ~TProjectFormFactory() = default;
    // Each places its controls into the window (which owns and frees them)
    // and answers the panel over them; the tool owns the panel, which it
    // frees before the window. None: the tool keeps a plain panel.
    virtual std::unique_ptr<TProjectIntroPanel> CreateIntroPanel(TDialogForm& form) = 0;
    virtual std::unique_ptr<TSourceDataPanel> CreateSourceDataPanel(TDialogForm& form) = 0;
    virtual std::unique_ptr<TProjectPropertiesPanel> CreatePropertiesPanel(TDialogForm& form) = 0;
    virtual std::unique_ptr<TConfirmPanel> CreateConfirmPanel(TDialogForm& form) = 0;
    // The window of the project manager: only its button panel (nothing to
    // place); named and captioned.
    virtual void PrepareManagerForm(TDialogForm& form) = 0;
};

// The installed factory, or none.
TProjectFormFactory* ProjectFormFactory();
// Installs the factory (none: uninstalls); answers the one installed before.
TProjectFormFactory* SetProjectFormFactory(TProjectFormFactory* factory);

// The panels without windows: values only, with the rules of the forms.
std::unique_ptr<TProjectIntroPanel> MakePlainIntroPanel();
std::unique_ptr<TSourceDataPanel> MakePlainSourceDataPanel();
std::unique_ptr<TProjectPropertiesPanel> MakePlainPropertiesPanel();
std::unique_ptr<TConfirmPanel> MakePlainConfirmPanel();

// The captions and texts the forms show.
namespace projecttexts {
inline const QString kIntroCaption = QStringLiteral("Úvodní dialog projektů");
inline const QString kNewProject = QStringLiteral("Vytvořit nový projekt");
inline const QString kOpenProject = QStringLiteral("Otevřít existující projekt");
inline const QString kOpenLastProject = QStringLiteral("Otevřít poslední projekt:");
inline const QString kAutoLastProject = QStringLiteral("Automaticky otevírat poslední projekt");
inline const QString kDontViewDialog = QStringLiteral("Tento dialog si napříště strčit za klobouk");
inline const QString kChooseSource = QStringLiteral("Zvolte typ zdrojových dat:");
inline const QString kSourceXML = QStringLiteral("soubor XML");
inline const QString kSourceOrvik = QStringLiteral("data Orvik (BLK)");
inline const QString kPathXML = QStringLiteral("Cesta k souboru XML");
inline const QString kPathOrvik = QStringLiteral("Složka s bloky Orviku (adr. *.BLK)");
inline const QString kPathXMLStart = QStringLiteral("Cesta k souboru XML:");
inline const QString kSelectXML = QStringLiteral("Vyberte soubor XML");
inline const QString kXMLFilter = QStringLiteral("standard XML|*.XML");
inline const QString kSelectOrvik = QStringLiteral("Výběr složky s daty Orviku");
inline const QString kYes = QStringLiteral("&Ano");
inline const QString kNo = QStringLiteral("&Ne");
// The labels of the properties form's fields, in the order of Field.
QString FieldLabel(TProjectPropertiesPanel::Field field);
}  // namespace projecttexts
