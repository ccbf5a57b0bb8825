#pragma once
// The transfer of compartments, stands, stand groups and land parts of one
// unit of the server plan database into another unit (the logic of the
// window "Výběry", TFDtbVyb, without its widgets).
//
// A transfer works on one unit (LHC_KOD, LHC_KOD_ID) through a connection
// of its own, named "ORAC" + code + "I" + id. A name can be open only once
// in the program: a second transfer of the same unit is refused. Everything
// the transfer does (copies into the destination unit, deletes in its own
// unit) runs in one open transaction until the user ends it
// (ZaridUkonceniTransAkce): "ANO" commits, "NE" rolls back.
//
// The selection list holds the compartments, stands, stand groups,
// non-forest land or other land of the unit; its current row is the item
// the operations act on. Every statement binds its values ($1, $2 ...);
// only table and column names of this file go into the text.
//
// A check view shows the destination unit through the connection of the
// transfer that opened it, so it sees the uncommitted copies. It owns no
// connection and has no operations of its own (copy, move, delete and the
// end of the transaction belong to the transfer that opened it); it lives
// until that transfer ends its transaction or chooses another destination.
#include "forest/storage/serverplan/copyrows.h"

#include "platform/pgsql/pgconnection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace dx::plandb {

// What the selection list holds; decided by its columns in the order JP,
// BZL, PSK, POR, ODD (the first found wins).
enum class TStavVyberu {
    vybranoNic,
    vybranoODD,
    vybranoPOR,
    vybranoPSK,
    vybranoBZL,
    vybranoJP,
};

// A unit of the server plan database: its code, ID and name as texts.
struct TTransferUnit {
    QString code;
    QString id;
    QString name;
};

// A condition of a statement: "WHERE ..." with $n placeholders and their
// values. None() is the text "Nic není vybráno." without placeholders,
// which no statement may use.
struct TCondition {
    QString sql;
    dx::pg::TPgParams params;
    bool none = false;

    static TCondition None();
};

// The result of a copy or a move.
struct TTransferResult {
    // The copy ran (a destination was chosen, the item was not there
    // already, something was selected).
    bool copied = false;
    // Rows inserted, rows inserted only with ODD_ID -1, rows left out.
    TCopyCount rows;
    // The copy ran and no row of the item was left out.
    bool Complete() const { return copied && rows.refused == 0; }
};

class TPlanTransfer {
public:
    // One selection row: the texts of the list's columns.
    using TRow = QStringList;

    // Opens the transfer of unit on a connection of its own with settings
    // (those of the unit list's connection) and starts its transaction;
    // the compartment list is filled. When the unit's database name is open
    // already, or the server refuses the connection, the user is shown
    // "Nelze připojit databázi. Pravděpodobně se snažíš otevří podruhé
    // stejný LHC." and the answer is null.
    static std::unique_ptr<TPlanTransfer> Open(
        const TTransferUnit& unit, const dx::pg::TPgSettings& settings);
    // "ORAC" + code + "I" + id.
    static QString DatabaseNameOf(const TTransferUnit& unit);
    // Whether a transfer holds that database name open.
    static bool IsDatabaseOpen(const QString& databaseName);

    // A transfer still open is rolled back (nothing asked) and its name
    // released; its check view goes with it.
    ~TPlanTransfer();
    TPlanTransfer(const TPlanTransfer&) = delete;
    TPlanTransfer& operator=(const TPlanTransfer&) = delete;

    const TTransferUnit& Unit() const { return m_unit; }
    // The database name the transfer works on (for a check view, that of
    // the transfer that opened it).
    QString DatabaseName() const;
    bool IsCheckView() const { return m_origin != nullptr; }
    // The transfer that opened this check view; null for a transfer.
    TPlanTransfer* Origin() const { return m_origin; }
    dx::pg::TPgConnection& Connection() { return *m_db; }

    // --- the selection list --------------------------------------------
    // Fills the list: "Výběr ODD" (vybranoODD), "Výběr POR", "Výběr PSK",
    // "Výběr BZL", "Výběr JP"; the first row is current. vybranoNic closes
    // the list.
    void Vyber(TStavVyberu kind);
    bool IsListOpen() const { return m_listKind != TStavVyberu::vybranoNic; }
    // The list's column names ("ODD", "ODD_ID", "DIL", ...).
    const QStringList& Columns() const { return m_columns; }
    const std::vector<TRow>& Rows() const { return m_rows; }
    // The current row (-1: none); setting one out of range makes none.
    int CurrentRow() const { return m_current; }
    void SetCurrentRow(int row);
    // A column of the current row; empty without a current row or column.
    QString Value(const QString& column) const;
    // Reads the list again and goes back to the row it stood on (by its
    // values; the first row when that row is gone).
    void obnov();

    TStavVyberu StavVyberu() const;
    // The condition of the selected item in this unit.
    TCondition SWhere(TStavVyberu state) const;
    // The condition of the selected item in the unit code/id under the
    // compartment ID oddId.
    TCondition SWhereProLHC(
        const QString& code, const QString& id, TStavVyberu state, const QString& oddId) const;
    // The compartment ID of the copies: the chosen one (LODD_ID) when set,
    // else the selected row's ODD_ID, else empty.
    QString ODD_IDNove() const;
    bool RadekVLHCExistuje(const QString& code, const QString& id, TStavVyberu state, const QString& oddId);
    bool PorostMaJednu_PSK_JP_BZL(const QString& code, const QString& id, const QString& por,
        const QString& dil, const QString& oddId, const QString& odd);

    // --- destination and compartment ID --------------------------------
    // The destination unit; an empty code means none.
    const TTransferUnit& Destination() const { return m_destination; }
    bool HasDestination() const { return !m_destination.code.isEmpty(); }
    // LOdd, LODD_ID: the compartment last compared with the destination and
    // the ID chosen for it (empty: the rows keep their own).
    const QString& LOdd() const { return m_lOdd; }
    const QString& LODD_ID() const { return m_lOddId; }
    // Deletions wait in the transaction ("Mazáno").
    bool Mazano() const { return m_mazano; }

    // Ends the transaction, starts a new one and asks for the destination
    // ("Zadej LHC") until a unit that exists is typed; false when the user
    // cancelled.
    bool VyberLHCdoKterehoBudesKopirovat();
    // Compares the selected compartment with the destination and, when the
    // destination holds that compartment number, lets the user choose the
    // compartment ID of the copies ("Výběr ODD_ID").
    void KontrolaODDaODD_ID();

    // --- operations (not in a check view) ------------------------------
    // "Kopíruj do jiného LHC": the selected item with everything below it
    // into the destination (chosen first when none is set).
    TTransferResult Kopiruj();
    // "Přesuň do jiného LHC": the copy and, only when it copied every row
    // of the item, the delete with land parts.
    TTransferResult Presun();
    // "Smaž" (withLandParts) and "Smaž por.půdu" (without).
    void Smaz(bool withLandParts);
    // "Ukonči transakci" and closing: asks "Ukončení transakce" when copies
    // or deletions may wait, then commits or rolls back.
    void ZaridUkonceniTransAkce();
    // Closing: the transaction ended as above, the connection closed and
    // its name released.
    void Zavri();

    // --- check view ----------------------------------------------------
    // The check view of the destination (chosen first when none is set);
    // the one open already when there is one; null when the user cancelled.
    TPlanTransfer* OpenCheckView();
    TPlanTransfer* CheckView() const { return m_check.get(); }
    // Called before the check view is freed (the window showing it closes).
    void SetCheckViewDropped(std::function<void()> callback) { m_checkDropped = std::move(callback); }

    // --- what the window shows -----------------------------------------
    // The progress line (InfoEdit): every text goes to the callback too.
    const QString& Info() const { return m_info; }
    void SetInfoCallback(TInfoEdit callback) { m_infoCallback = std::move(callback); }
    // The copy log (RichEdit1).
    const QStringList& Log() const { return m_log; }

private:
    TPlanTransfer(const TTransferUnit& unit, dx::pg::TPgConnection* db, TPlanTransfer* origin);

    void Report(const QString& text);
    void EnsureTransaction();
    void DropCheckView();
    // Runs an operation under a savepoint: a statement that fails undoes
    // the operation only and is shown to the user; the transaction goes on.
    bool Guarded(const std::function<void()>& operation);

    qint64 Count(const QString& table, const TCondition& where);
    void Delete(const QString& table, const TCondition& where);
    TCopyCount KopirujTabulku(const QString& table, TStavVyberu state);
    TCopyCount KopirujTabulkyOdPOROSTDolu();
    void SmazTabulkyOdPOROST_SKUPDolu();
    void SmazTabulkyOdPOROSTDolu(bool withLandParts);
    // The stand check: a stand with no stand group, non-forest or other
    // land is offered for deletion.
    void KontrolaPorostu(const QString& odd, const QString& oddId, const QString& dil, const QString& por);
    void KontrolaPorostuOddeleni(const QString& odd, const QString& oddId);
    // Copies the stand of the selection when the destination lacks it.
    TCopyCount KopirujPorostKdyzChybi();

    TTransferUnit m_unit;
    std::unique_ptr<dx::pg::TPgConnection> m_ownDb;  // null for a check view
    dx::pg::TPgConnection* m_db = nullptr;
    TPlanTransfer* m_origin = nullptr;
    QString m_databaseName;  // registered name (own connection only)

    TStavVyberu m_listKind = TStavVyberu::vybranoNic;
    QStringList m_columns;
    std::vector<TRow> m_rows;
    int m_current = -1;

    TTransferUnit m_destination;
    QString m_lOdd;
    QString m_lOddId;
    bool m_mazano = false;

    std::unique_ptr<TPlanTransfer> m_check;
    std::function<void()> m_checkDropped;

    QString m_info;
    TInfoEdit m_infoCallback;
    QStringList m_log;
};

}  // namespace dx::plandb
