#pragma once
// The unit list of the server plan database and the tables behind it (the
// logic of the window "Seznam LHC"; no widgets).
//
// TServerPlanDatabase owns the connection to the database of alias "LHP"
// (LHP_DATABASE), a second connection to the same database used by the
// copy of a whole unit (NOVA_DATABASE), the unit list QuLHC (the rows of
// LHC in the order LHC_KOD, LHC_KOD_ID with a current row, which is the
// current unit of every operation) and one row set per table of the
// database (TU_MAJETEK ... TU_PARC_PL_JP). A row set is a parameterised,
// ordered query of a table's rows; linked to a master, it shows only the
// rows under the master's current row and follows the master as it moves.
//
// The maintenance of units (copy, renumber, delete, empty all tables, the
// local table of species rows, the listing of stand-group texts with an
// apostrophe) works on the current unit; each runs in one transaction, so
// a failure leaves every table as it was.
//
// Progress texts go to the installed progress edit (SetInfoEdit), messages
// and questions through the user-interaction service (dx::ui), the unit
// dialog and the login through the plan databases' dialogs (planDbDialogs).
#include "forest/storage/serverplan/copyrows.h"
#include "platform/pgsql/pgconnection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace dx::tables {
class TTable;
}

namespace dx::plandb {

// The rows of one table (or of the unit list) read from the server, with a
// current row. Opening runs one statement: every column of the table, the
// rows under the master's current row when a master is set (the master
// fields equal, as parameters), ordered by the index fields and then by
// the rest of the table's key, so the order is always defined. Without a
// master it reads the whole table in the order of its key.
class TServerRows {
public:
    // table: a table of the schema; key: its key columns in index order.
    TServerRows(QString table, QStringList key);
    // Unlinks from its master and its details.
    ~TServerRows();
    TServerRows(const TServerRows&) = delete;
    TServerRows& operator=(const TServerRows&) = delete;

    const QString& TableName() const { return m_table; }
    const QStringList& KeyFields() const { return m_key; }

    // The link: master (not owned; nullptr: none), its fields the rows must
    // match (";"-separated, the same names in this table) and the order of
    // the rows (";"-separated; empty: the key's). Takes effect at the next
    // Open (or move of the master).
    void SetLink(TServerRows* master, const QString& masterFields, const QString& indexFieldNames);
    TServerRows* MasterSource() const { return m_master; }
    const QString& MasterFields() const { return m_masterFields; }
    const QString& IndexFieldNames() const { return m_indexFieldNames; }

    // Reads the rows (on the first row). db must outlive the open rows.
    // Raises dx::pg::EPgError.
    void Open(dx::pg::TPgConnection& db);
    // Forgets the rows; the details show none.
    void Close();
    bool Active() const { return m_db != nullptr; }

    // The statement and its values of the last Open (for the log).
    const QString& Sql() const { return m_sql; }
    const dx::pg::TPgParams& Params() const { return m_params; }

    int RecordCount() const { return int(m_rows.size()); }
    int ColumnCount() const { return int(m_columns.size()); }
    // Column names as the server gave them (lower case).
    const QStringList& ColumnNames() const { return m_columns; }
    // -1 when there is no such column (any case).
    int ColumnIndex(const QString& name) const;
    bool IsNull(int row, int column) const;
    QString Text(int row, int column) const;
    QString Text(int row, const QString& column) const;

    // The current row: 0-based, -1 when there is none (closed or empty).
    int RecNo() const { return m_current; }
    // Like a table cursor: Next on the last row stays there and sets Eof;
    // moving anywhere else clears it. An empty or closed set is at its end.
    bool Eof() const { return m_eof || m_rows.empty(); }
    void First();
    void Next();
    // Moves to a row (clamped into the rows).
    void MoveTo(int row);
    // The current row's value of a column; empty when there is no row.
    QString FieldText(const QString& column) const;
    qint64 FieldInt(const QString& column) const;

    // Called after the rows changed (reloaded: true) or only the current
    // row moved (false); the window's model listens here.
    std::function<void(bool reloaded)> OnChanged;

private:
    void Reload();
    void Moved(bool reloaded);
    void AddDetail(TServerRows* detail);
    void RemoveDetail(TServerRows* detail);

    QString m_table;
    QStringList m_key;
    TServerRows* m_master = nullptr;
    std::vector<TServerRows*> m_details;
    QString m_masterFields;
    QString m_indexFieldNames;
    dx::pg::TPgConnection* m_db = nullptr;
    QString m_sql;
    dx::pg::TPgParams m_params;
    QStringList m_columns;
    std::vector<std::vector<std::optional<QString>>> m_rows;
    int m_current = -1;
    bool m_eof = false;
};

// The link configurations of the tables.
enum class TLinks {
    None,          // no links: each table shows all its rows
    FullTree,      // each table under the current row of its parent
    WholeUnit,     // every table shows all rows of the current unit
    WholeUnitTree  // as WholeUnit, but species and damage under the current storey and species
};

// A unit of the list.
struct TUnitKey {
    qint64 code = 0;  // LHC_KOD
    qint64 id = 0;    // LHC_KOD_ID
    bool operator==(const TUnitKey&) const = default;
};

class TServerPlanDatabase {
public:
    // iniFile: dvx.ini, where the settings of alias "LHP" are read.
    explicit TServerPlanDatabase(QString iniFile);
    ~TServerPlanDatabase();
    TServerPlanDatabase(const TServerPlanDatabase&) = delete;
    TServerPlanDatabase& operator=(const TServerPlanDatabase&) = delete;

    dx::pg::TPgConnection& LHP_DATABASE() { return m_lhp; }
    dx::pg::TPgConnection& NOVA_DATABASE() { return m_nova; }
    TServerRows& QuLHC() { return m_quLHC; }
    // The row set of a table of the database ("MAJETEK", "POROST", ...,
    // "PARC_PL_JP"; not "LHC" nor "PS_V_KU"). Asserts the name.
    TServerRows& TU(const QString& table);
    // The tables with a row set, in the order they are opened.
    static const QStringList& TableNames();

    // The progress edit (may be empty: no progress shown).
    void SetInfoEdit(TInfoEdit info) { m_info = std::move(info); }
    // The log of the copy and of the listing (the window shows it).
    QStringList& RichEdit1() { return m_log; }
    // Called when the log changed.
    std::function<void()> OnLogChanged;
    // Whether the unit list is shown (the window sets it when it is shown):
    // only then does opening the list return to the remembered unit.
    void SetVisible(bool visible) { m_visible = visible; }

    // Connects (the login when not connected) and opens the unit list; a
    // unit list open already is reopened on the unit it stood on. False,
    // after "Databáze LHC nebude otevřena.", when the login was cancelled.
    bool OtevriLHC();
    // Connects and opens the unit list and every table's row set with the
    // links in force. False, after "V datbázi LHC nebudou tabulky
    // otevřeny.", when the login was cancelled.
    bool OtevriTabulky();
    // Closes every row set, commits the reading transaction and
    // disconnects.
    void ZavriTabulky();

    void NastavVazbyVTabulkach();
    void NastavVazbyVTabulkachProLHC();
    void NastavVazbyVTabulkachProDreviny();
    void ZrusVazbyVTabulkach();
    TLinks Links() const { return m_links; }

    // Reopens the unit list and stands on the first row whose code is not
    // below code; on a row of that code, further on to the first row whose
    // ID is not below id (past that code's rows when it has none); the last
    // row when the list ends first.
    void nastavQuLHC(qint64 code, qint64 id);

    // The current unit, none when the list is closed or empty.
    std::optional<TUnitKey> CurrentUnit() const;

    // ---- Maintenance of units ----------------------------------------
    // Copies the current unit under a code and ID asked with the unit
    // dialog (asked again while they exist already). Everything (the unit
    // row and every table) is copied in one transaction on NOVA_DATABASE:
    // a refused row undoes the whole copy and the user is told. True when
    // the copy was committed; the list then stands on the new unit.
    bool ButCopyLHCClick();
    // Renumbers the current unit (code and ID asked as for a copy) in one
    // transaction; the unit's rows of every table follow it. True when done.
    bool PrecislujLHC();
    // Deletes the current unit after the question, every table in one
    // transaction. True when deleted.
    bool ZrusLHC();
    // Empties every table but LHC in one transaction that holds the tables
    // for itself (refused at once while someone else uses them). True when
    // emptied.
    bool VyprazdniTabulky();
    // Builds the local table "TBKoIDC1.DB" (Paradox, in the writable root)
    // in table: one row per species of each storey of the current unit, a
    // row without species for a storey with none. Leaves table open and the
    // links for the whole unit in force. Returns the rows written.
    int TabulkaDrevinychRad1(dx::tables::TTable& table);
    // The stand groups of units with ID 0 and a code from 100000 to 1000099
    // whose text holds an apostrophe, one condition line each, in the order
    // of their keys; the lines also go to the log (cleared first).
    QStringList VybCarka();

private:
    void Report(const QString& text);
    void Log(const QString& line);
    void CloseRowSets();
    void CloseTables(bool disconnect);
    void SetLinks(TLinks links);
    void SwitchLinks(TLinks links, const QString& before, const QString& after);
    void StartReading();
    void EndReading();
    bool AskNewUnit(dx::pg::TPgConnection& db, const QString& refusal, QString& code, QString& id);
    void TellUndone(const QString& what, const dx::pg::EPgError& e);
    void ReopenAt(std::optional<TUnitKey> unit);
    void GoToUnit(std::optional<TUnitKey> unit);

    QString m_iniFile;
    dx::pg::TPgConnection m_lhp;
    dx::pg::TPgConnection m_nova;
    TServerRows m_quLHC;
    std::map<QString, std::unique_ptr<TServerRows>> m_tables;
    TLinks m_links = TLinks::None;
    TInfoEdit m_info;
    QStringList m_log;
    bool m_visible = false;
};

}  // namespace dx::plandb
