#pragma once
// TMujTFDQueryTTable: the one table interface the forest code is written
// against. A reference designates a Paradox table (dx::tables::TTable) in
// Paradox form and an SQLite query (dx::tables::TQuery) in SQLite form; each
// operation calls the table's operation or the query's equivalent. The form
// is the reference's own, fixed when it is made: the code-list facade gives
// the form of the unit it answers for, a reference made from a bare dataset
// takes the form of the dataset's kind. A reference whose dataset is of the
// other kind than its form is refused with an Exception instead of being
// used as the wrong kind. Nothing program-wide decides the form, so
// references of units of different kinds can be used side by side.
//
// The reference does not own its dataset; the code-list container, the data
// modules or the caller do. It is a small value: copy it freely.
#include <QString>
#include <QVariantList>

namespace dx::tables {
class TDataSet;
class TTable;
class TQuery;
enum class TDataSetState;
}  // namespace dx::tables

// The form of a reference's operations.
enum class TTableForm : unsigned char { Paradox, Sqlite };

class TMujTFDQueryTTable {
public:
    TMujTFDQueryTTable() = default;
    // Implicit, so that a table or a query can be handed where a reference
    // is expected: the SQLite form for a query, the Paradox form otherwise.
    TMujTFDQueryTTable(dx::tables::TDataSet* dataSet);
    // The given form whatever the dataset (none: no dataset).
    TMujTFDQueryTTable(dx::tables::TDataSet* dataSet, TTableForm form) : m_ds(dataSet), m_form(form) { }

    dx::tables::TDataSet* DataSet() const { return m_ds; }
    TTableForm Form() const { return m_form; }
    bool IsSqlite() const { return m_form == TTableForm::Sqlite; }
    // The common dataset operations (open, first, next, fields ...).
    dx::tables::TDataSet* operator->() const { return m_ds; }
    explicit operator bool() const { return m_ds != nullptr; }
    bool IsNone() const { return m_ds == nullptr; }
    friend bool operator==(const TMujTFDQueryTTable& a, const TMujTFDQueryTTable& b)
    {
        return a.m_ds == b.m_ds;
    }

    // "Paradox mode" and "SQLite mode" below are the reference's form.
    // Paradox mode: the table's name; SQLite mode: the name remembered for
    // the query (its statement is not changed by writing it).
    QString TableName() const;
    void SetTableName(const QString& name);
    // SQLite mode: always false; writing is ignored.
    bool Exclusive() const;
    void SetExclusive(bool exclusive);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    void FindNearest(const QVariantList& keyValues);
    void editkey();
    void setkey();
    void GotoNearest();
    bool gotokey();
    // Deletes the current row.
    void Delete();
    // Paradox mode: posts (raises outside edit or insert state). SQLite
    // mode: posts only in edit or insert state, otherwise does nothing.
    void post();
    // Deletes every row: the table's own operation in Paradox mode,
    // VyprazdniTabulku in SQLite mode.
    void emptytable();
    // SQLite mode: refused with the message "při lite nejde deletetable".
    void deletetable();
    // SQLite mode: a client-side index with the name, fields and descending
    // fields only (the options are not passed on).
    void AddIndex(const QString& name, const QString& fields, int options, const QString& descFields);
    // Paradox mode: creates the table; SQLite mode: makes the query an
    // in-memory dataset.
    void createTable();
    void SetRangeStart();
    void SetRangeEnd();
    void ApplyRange();
    // Paradox mode: closes the table and opens it again; SQLite mode: the
    // query's cancel-range.
    void CancelRange();
    dx::tables::TDataSetState State() const;

private:
    dx::tables::TDataSet& dataSet() const;
    // The dataset as the kind the form selects; raises when it is the
    // other kind.
    dx::tables::TTable& table() const;
    dx::tables::TQuery& query() const;

    dx::tables::TDataSet* m_ds = nullptr;
    TTableForm m_form = TTableForm::Paradox;
};

// Empties the table behind an SQLite query. A query that reads one whole
// table ("select * from T", nothing else) empties it with one DELETE whose
// table name is quoted as an identifier, then is opened again. Any other
// query (a where clause, a join, an expression) has its own rows deleted
// one by one; a row that cannot be deleted is reported in the message box
// "VyprazdniTabulku chyba na radku " + the row's number and the rest are
// still tried.
void VyprazdniTabulku(dx::tables::TQuery& query);

// The table a statement reads when it is exactly "select * from <table>"
// (letter case, blanks and a final ";" aside; the name bare, in double
// quotes, brackets or back quotes); empty otherwise.
QString WholeTableOfSelect(const QString& sql);
// The name quoted as an SQLite identifier ("a""b").
QString QuoteSqlIdentifier(const QString& name);
