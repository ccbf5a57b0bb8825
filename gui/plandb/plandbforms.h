#pragma once
// The small modal dialogs of the plan databases on the server: the login
// (TFVybBase), a unit code and ID (TFVybLHCID), the end of a transaction
// (TFUkonTrans) and the compartment ID of a copied compartment (TFVyODDID).
// The caller fills the edits, runs the dialog with exec() and reads
// `vybrano` and the edits afterwards. Every control carries its name as
// objectName. The widgets belong to the dialog.
#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// A dialog whose answer is the flag `vybrano`: set by its accepting button,
// false however else it is left, cleared whenever it is shown.
class TVybranoDialog : public QDialog {
public:
    using QDialog::QDialog;

    bool vybrano = false;

protected:
    void showEvent(QShowEvent* event) override;
};

// "Vyběr database LHP :": alias, user name and password, the password
// hidden while it is typed.
class TFVybBase : public TVybranoDialog {
public:
    explicit TFVybBase(QWidget* parent = nullptr);

    QLineEdit* EAlias() const { return m_alias; }
    QLineEdit* EUserName() const { return m_userName; }
    QLineEdit* EPassword() const { return m_password; }
    QPushButton* ButOK() const { return m_ok; }
    QPushButton* ButStorno() const { return m_storno; }

private:
    QLineEdit* m_alias;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QPushButton* m_ok;
    QPushButton* m_storno;
};

// "Zadej LHC": a unit code and a unit ID. "OK" trims both edits and closes
// with `vybrano` set only when both are integers; otherwise the user is
// told "Zadání není v pořádku." and the dialog stays open.
class TFVybLHCID : public TVybranoDialog {
public:
    explicit TFVybLHCID(QWidget* parent = nullptr);

    QLineEdit* ELHC_KOD() const { return m_code; }
    QLineEdit* ELHC_KOD_ID() const { return m_id; }
    QPushButton* ButOK() const { return m_ok; }
    QPushButton* ButStorno() const { return m_storno; }

private:
    void Confirm();

    QLineEdit* m_code;
    QLineEdit* m_id;
    QPushButton* m_ok;
    QPushButton* m_storno;
};

// "Ukončení transakce": `vybrano` set means the changes are committed.
class TFUkonTrans : public TVybranoDialog {
public:
    explicit TFUkonTrans(QWidget* parent = nullptr);

    QPushButton* ButOK() const { return m_ok; }
    QPushButton* ButStorno() const { return m_storno; }

private:
    QPushButton* m_ok;
    QPushButton* m_storno;
};

// "Výběr ODD_ID": the compartment (LODD, bold), the compartment IDs it
// already has in the destination (DBGrid1, one column "ODD_ID") and the
// edit of the ID to store the copy under (EODD_IDNove). Only "OK"; however
// the dialog is closed, the edit's text is the answer.
class TFVyODDID : public QDialog {
public:
    explicit TFVyODDID(QWidget* parent = nullptr);

    // Fills the grid with the IDs found, one a row.
    void SetFoundIds(const QStringList& ids);

    QLabel* LODD() const { return m_odd; }
    QTableWidget* DBGrid1() const { return m_grid; }
    QLineEdit* EODD_IDNove() const { return m_newId; }
    QPushButton* Button1() const { return m_ok; }

private:
    QLabel* m_odd;
    QTableWidget* m_grid;
    QLineEdit* m_newId;
    QPushButton* m_ok;
};
