#pragma once
// The transfer window "Výběry" of a unit of the server plan database
// (TFDtbVyb): the selection list of the unit's compartments, stands, stand
// groups, non-forest and other land, the copy, move and delete of the
// selected item into another unit, the end of the window's transaction,
// and the check window ("Kontrola") that shows the destination unit through
// the same connection, uncommitted copies included.
//
// The work is done by dx::plandb::TPlanTransfer; the window shows its state
// after every button. The check window hides every operation button (its
// deletes too: it only looks); closing it only hides it, and it is freed
// when its window ends its transaction or chooses another destination.
#include "forest/storage/serverplan/transfer.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TFDtbVyb : public QWidget {
public:
    // The window of a transfer (owned). Caption "Výběry " + code + "-" + id
    // + " " + name.
    explicit TFDtbVyb(std::unique_ptr<dx::plandb::TPlanTransfer> transfer, QWidget* parent = nullptr);
    ~TFDtbVyb() override;

    dx::plandb::TPlanTransfer& Transfer() { return *m_transfer; }
    // The check window opened from this one (null when none) and, in a check
    // window, the window that opened it.
    TFDtbVyb* FDtbVyb1() const { return m_checkWindow; }
    TFDtbVyb* FDtbVybPuvodni() const { return m_origin; }

    QLabel* LLHC_KOD() const { return m_lCode; }
    QLabel* LLHC_KOD_ID() const { return m_lId; }
    QLabel* LLHC_NAZ() const { return m_lName; }
    QPushButton* ButODD() const { return m_butOdd; }
    QPushButton* ButPOR() const { return m_butPor; }
    QPushButton* ButPSK() const { return m_butPsk; }
    QPushButton* Button1() const { return m_butBzl; }  // "Výběr BZL"
    QPushButton* Button2() const { return m_butJp; }   // "Výběr JP"
    QTableView* DBVyber() const { return m_grid; }
    QLineEdit* InfoEdit() const { return m_info; }
    QPushButton* ButCopy() const { return m_butCopy; }
    QPushButton* ButMove() const { return m_butMove; }
    QPushButton* ButDelete() const { return m_butDelete; }
    QPushButton* ButDeleteBezBZL() const { return m_butDeleteBezBzl; }
    QPushButton* ButTrans() const { return m_butTrans; }
    QLabel* LMazano() const { return m_lMazano; }
    QLabel* LOdd() const { return m_lOdd; }
    QLabel* LODD_ID() const { return m_lOddId; }
    QLabel* LLHC_KODcopy() const { return m_lCodeCopy; }
    QLabel* LLHC_KOD_IDCopy() const { return m_lIdCopy; }
    QLabel* LLHC_NAZcopy() const { return m_lNameCopy; }
    QPushButton* ButDestinLHC() const { return m_butDestin; }
    QPlainTextEdit* RichEdit1() const { return m_log; }

protected:
    // A transfer window ends its transaction (asking when something waits),
    // closes its connection and goes; a check window only hides.
    void closeEvent(QCloseEvent* event) override;
    // Activated: the selection list is read again (obnov).
    void changeEvent(QEvent* event) override;

private:
    // The check window of checkView, opened from origin.
    TFDtbVyb(dx::plandb::TPlanTransfer& checkView, TFDtbVyb* origin);
    void Build();
    // Runs a button's work; an error is shown, then the window shows the
    // transfer's state.
    void Run(const std::function<void()>& work);
    void Refresh();
    void ShowCheckWindow();
    void DropCheckWindow();

    std::unique_ptr<dx::plandb::TPlanTransfer> m_ownTransfer;
    dx::plandb::TPlanTransfer* m_transfer = nullptr;
    QPointer<TFDtbVyb> m_checkWindow;
    TFDtbVyb* m_origin = nullptr;
    bool m_closed = false;
    bool m_refreshing = false;

    QLabel* m_lCode = nullptr;
    QLabel* m_lId = nullptr;
    QLabel* m_lName = nullptr;
    QPushButton* m_butOdd = nullptr;
    QPushButton* m_butPor = nullptr;
    QPushButton* m_butPsk = nullptr;
    QPushButton* m_butBzl = nullptr;
    QPushButton* m_butJp = nullptr;
    QStandardItemModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_info = nullptr;
    QPushButton* m_butCopy = nullptr;
    QPushButton* m_butMove = nullptr;
    QPushButton* m_butDelete = nullptr;
    QPushButton* m_butDeleteBezBzl = nullptr;
    QPushButton* m_butTrans = nullptr;
    QLabel* m_lMazano = nullptr;
    QLabel* m_lOdd = nullptr;
    QLabel* m_lOddId = nullptr;
    QLabel* m_lCodeCopy = nullptr;
    QLabel* m_lIdCopy = nullptr;
    QLabel* m_lNameCopy = nullptr;
    QPushButton* m_butDestin = nullptr;
    QPlainTextEdit* m_log = nullptr;
};

// Opens the transfer window of a unit for the unit list's button "LHC
// výběry": a connection of its own with settings (those of the unit list's
// connection), shown at once (not modal) and freed when closed. Null when
// the unit's window is open already or the connection is refused (the user
// was told "Nelze připojit databázi. Pravděpodobně se snažíš otevří podruhé
// stejný LHC.").
TFDtbVyb* OpenTransferWindow(const QString& code, const QString& id, const QString& name,
    const dx::pg::TPgSettings& settings, QWidget* parent = nullptr);
