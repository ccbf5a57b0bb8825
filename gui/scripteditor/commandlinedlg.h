#pragma once
// The script editor window "Z.U.D. Dialog": a script in the highlighting
// editor, run over an element as a line script or, when its first line
// holds PROGRAM, compiled and run as a block-structured program, its output
// in the pane beside it; the program may instead be run in the debugger
// window, with breakpoints and the variables of a stop. Files are opened,
// saved and loaded by name (dropped or selected in the text); the window
// keeps its place, its open folder and the history of saved names in the
// program's INI file. Questions and messages go through the
// user-interaction service.
#include "gui/scripteditor/syntaxedit.h"
#include "gui/scripteditor/textsearch.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QKeySequence;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTextEdit;
class TCommandLine;
class TElement;
class TOilDebugForm;
class TSyntaxFindDialog;

class TCommandLineDlg : public QMainWindow {
public:
    explicit TCommandLineDlg(TElement* element = nullptr, QWidget* parent = nullptr);
    ~TCommandLineDlg() override;

    // The scanner every script editor window shares.
    static TOILHighlighter& Highlighter();
    // The chooser of a save name (caption, folder, proposed name); by
    // default the system's save dialog, which asks before overwriting.
    using SaveChooser = std::function<std::optional<QString>(const QString&, const QString&, const QString&)>;
    static void SetSaveChooser(SaveChooser chooser);

    TElement* E() const;
    void SetE(TElement* element);
    TCommandLine* C() const { return m_c; }
    TSyntaxEdit* SyntaxEdit() const { return m_edit; }
    QTextEdit* RMemo() const { return m_memo; }
    QCheckBox* Vycet() const { return m_vycet; }
    QPushButton* RunButton() const { return m_runButton; }
    QString StatusPanel(int index) const;
    QStringList History() const { return m_history; }
    QString OpenDir() const { return m_openDir; }
    // The debugger window of the last debug run, none when closed.
    TOilDebugForm* DebugForm() const;
    QAction* Action(const QString& caption) const;

    // ---- commands ----
    void NewFile();
    void OpenFile();
    void SaveFile();
    void RunScript();
    // Compiles the program in the editor for debugging and opens the
    // debugger window on it.
    void DebugProgram();
    void OpenLink();
    void ClassBrowser();
    // "Hledat...": the search dialog (modal) on the selection or the word
    // at the caret, then the search or the replacement it asks for.
    void Search();
    // "Hledat další...": the last search again from the caret in the whole
    // text; the dialog when nothing was searched for yet.
    void SearchAgain();
    // The search dialog, made on first use.
    TSyntaxFindDialog* FindDialog();
    // Loads a file named from outside (dropped, or a link): only scripts,
    // texts, INI and XML files; false when nothing was loaded.
    bool LoadNamedFile(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* addCommand(
        QMenu* menu, const QString& caption, const QKeySequence& key, void (TCommandLineDlg::*fn)());
    void buildOptionsMenu(QMenu* menu);
    void updateStatus();
    void updateActions();
    void setRunning(bool running);
    void output(const QString& line);
    void freeProgram();
    void closeDebugForm();
    void readSettings();
    void writeSettings();
    void setFileCaption(const QString& fileName, bool byOpen);
    void searchText(const QString& what, const QString& insert, TSearchOptions options);

    TSyntaxEdit* m_edit;
    QTextEdit* m_memo;
    QCheckBox* m_vycet;
    QPushButton* m_runButton;
    QLabel* m_indicator;
    QSpinBox* m_width;
    QLabel* m_panels[4];
    TCommandLine* m_c;
    quint32 m_element = 0;
    QStringList m_history;
    QString m_openDir;
    QString m_openName;
    QPointer<TOilDebugForm> m_debug;
    TSyntaxFindDialog* m_findDialog = nullptr;
    TSearchOptions m_lastSearchOptions;
    QString m_lastSearch;
    QString m_lastInsert;
    bool m_closing = false;
};

// Opens a script editor window without waiting (message 88 of the main
// tool); the window frees itself when closed.
TCommandLineDlg* OpenScriptEditor(TElement* element);
// Installs the script editor as the main tool's window of message 88.
void InstallScriptEditorWindow();
