#pragma once
// TS_VyhlSoub1 ("Vyhledávání souboru"): the modal chooser of a file or a
// directory, with the recently used data sources and the making of a new
// data source in a new directory. The rules of its buttons and the recent
// sources live in forest/storage/sourcechooser.h; this window shows the
// lists and calls them.
//
// Panel2 (top): Edit1, the chosen path (typed or taken from the lists). Panel3 (left): the directory tree
// (DirectoryListBox1) and the files of the current directory that match
// the mask (FileListBox1), both over the file system (QFileSystemModel).
// PanelStrGrm: the recent-sources grid StGrmZdroje. Panel1 (bottom): the
// buttons "Vytvoř nový adresář", "Vybrat", "Opustit", "ALIAS" (hidden
// unless asked for) and "Uber řádek". There are no drives on Linux, so the
// form has no drive box; the tree starts at the file system's root.
#include "forest/storage/sourcechooser.h"

#include <QDialog>
#include <QString>

#include <memory>

class QFileSystemModel;
class QLineEdit;
class QListView;
class QPushButton;
class QTreeView;
class QWidget;
class TStringGridMuj;

class TS_VyhlSoub1 : public QDialog {
public:
    explicit TS_VyhlSoub1(QWidget* parent = nullptr);
    ~TS_VyhlSoub1() override;

    dx::sources::TSourceChooserState& State() { return m_state; }
    bool vybrano() const { return m_state.vybrano; }
    bool vybranAlias() const { return m_state.vybranAlias; }
    bool zmacknutNovAdr() const { return m_state.zmacknutNovAdr; }

    // Makes the directory current (tree, file list, Edit1).
    void SetAdresar(const QString& directory);
    // The current directory of the tree.
    QString Adresar() const { return m_adresar; }
    // The file mask of the file list (";"-separated patterns, letter case
    // ignored; "*.db" at first).
    void SetMaska(const QString& mask);
    // 1 hides the recent-sources grid and "Uber řádek" and makes the form
    // 500 wide; any other value shows them, 894 wide.
    void viditelnostStrGrmZdroje(int visibility);
    // OK only records the choice (no new data source, no time, no save).
    void SetBezKopirovani(bool on) { m_bezKopirovani = on; }
    // A directory is chosen (not a file): OK first takes the folder typed
    // into Edit1 (see PrevezmiNapsanyAdresar).
    void SetVyberAdresare(bool on) { m_vyberAdresare = on; }
    // The folder typed into Edit1 becomes the current directory: an
    // absolute path, "~" for the home folder, or a path relative to the
    // current directory; a file's own folder when it names a file. False,
    // with the user told, when it names nothing that exists (the form stays
    // as it was). An empty Edit1 keeps the current directory. A typed folder
    // other than the one just made by "Vytvoř nový adresář" makes no data
    // source.
    bool PrevezmiNapsanyAdresar();
    // Refills the grid from the recent sources.
    void Prezobraz();

    QLineEdit* Edit1() const { return m_edit1; }
    QTreeView* DirectoryListBox1() const { return m_adresare; }
    QListView* FileListBox1() const { return m_soubory; }
    TStringGridMuj* stGrmZdroje() const { return m_grid; }
    QPushButton* ButNovAdr() const { return m_novAdr; }
    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }
    QPushButton* ButAlias() const { return m_alias; }
    QPushButton* ButUbRad() const { return m_ubRad; }

    // The handlers of the controls (run by them; public for callers that
    // drive the window without a user).
    void DirectoryListBox1Change();
    void FileListBox1Change();
    void stGrmZdrojeClick();
    void ButNovAdrClick();
    void OKBtnClick();
    void ButAliasClick();
    void CancelBtnClick();
    void ButUbRadClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    dx::sources::TSourceChooserState m_state;
    QString m_adresar;
    bool m_bezKopirovani = false;
    bool m_vyberAdresare = false;
    QFileSystemModel* m_adresareModel;
    QFileSystemModel* m_souboryModel;
    QLineEdit* m_edit1;
    QTreeView* m_adresare;
    QListView* m_soubory;
    QWidget* m_panelStrGrm;
    TStringGridMuj* m_grid;
    QPushButton* m_novAdr;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_alias;
    QPushButton* m_ubRad;
};

// Shows the form for one entry operation and gives its result: Edit1's text
// (FileNameOrAlias, FilePath), the current directory (the directory kinds),
// "ALIAS" or "NicSeNevybralo".
QString RunSourceChooserForm(const dx::sources::TChooserRequest& request, QWidget* parent = nullptr);
// Installs RunSourceChooserForm as the chooser of the entry operations.
void InstallSourceChooserForm();
