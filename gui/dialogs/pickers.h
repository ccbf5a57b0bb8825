#pragma once
// Two small modal pickers of the main window's tabs. Each only collects
// the choice: the caller creates it, prepares it, runs it modally, reads
// the result flag and the controls, and frees it. The result flag is
// cleared whenever the window is shown and set only by its confirming
// button, so leaving the window any other way (its cancel button, Escape,
// the frame's close box) is no choice.
//
// TS_VyhlSoHel ("Vyhledávání souboru"): a file or a folder. The folder list
// shows the parent ("..") and the subfolders of the current folder; opening
// one makes it current, writes it into Edit1 and lists its files that match
// the mask. Selecting a file writes its full name into Edit1; Edit1 may also
// be typed into. The result is Edit1's text at the moment of the choice.
//
// TFSPHrTiskSep ("Homadný tisk separátů"): the settings of a bulk print of
// owner extracts: the count (Edit1, "0" to the end), the parts to print,
// closing the job after all extracts, parcels, and the extension of a file
// to print into (ButKonc: "", "PDF", "XPS").
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TS_VyhlSoHel : public QDialog {
public:
    explicit TS_VyhlSoHel(QWidget* parent = nullptr);

    // The user chose ("Vybrat"); the choice is Edit1's text.
    bool vybrano = false;

    // Makes the folder current (folder list, drive, file list, Edit1).
    void SetAdresar(const QString& folder);
    QString Adresar() const { return m_adresar; }
    // The file mask of the file list (";"-separated patterns; "*.db" at
    // first); the list is refreshed.
    void SetMaska(const QString& mask);
    QString Maska() const { return m_maska; }

    QLineEdit* Edit1() const { return m_edit1; }
    QListWidget* DirectoryListBox1() const { return m_adresare; }
    QListWidget* FileListBox1() const { return m_soubory; }
    QComboBox* DriveComboBox1() const { return m_disky; }
    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }

    // The handlers of the controls (run by them; public for callers that
    // drive the window without a user).
    void DriveComboBox1Change();
    void DirectoryListBox1Change(QListWidgetItem* item);
    void FileListBox1Change();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void NaplnSeznamy();

    QString m_adresar;
    QString m_maska = QStringLiteral("*.db");
    QLineEdit* m_edit1;
    QListWidget* m_adresare;
    QListWidget* m_soubory;
    QComboBox* m_disky;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

class TFSPHrTiskSep : public QDialog {
public:
    explicit TFSPHrTiskSep(QWidget* parent = nullptr);

    // The user confirmed the print ("ANO").
    bool OK = false;

    QLineEdit* Edit1() const { return m_edit1; }
    QCheckBox* CheckPlTabulku() const { return m_plTabulku; }
    QCheckBox* CheckHospKnihu() const { return m_hospKnihu; }
    QCheckBox* CheckProtokol() const { return m_protokol; }
    QCheckBox* CheckUzaviratAzPo() const { return m_uzaviratAzPo; }
    QCheckBox* CheckVcetneParcel() const { return m_vcetneParcel; }
    QComboBox* ButKonc() const { return m_konc; }
    QPushButton* ButANO() const { return m_ano; }
    QPushButton* ButNE() const { return m_ne; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edit1;
    QCheckBox *m_plTabulku, *m_hospKnihu, *m_protokol, *m_uzaviratAzPo, *m_vcetneParcel;
    QComboBox* m_konc;
    QPushButton* m_ano;
    QPushButton* m_ne;
};
