#pragma once
// A detail query: the rows of one table whose link column equals the value
// of a column of its master dataset's current row, read with one prepared,
// parameter-bound statement ("select * from T where LINK = ?"), so that a
// detail costs what its own rows cost, not what the whole table holds. An
// index on the link column lets SQLite answer it without a scan.
//
// Nothing notifies a detail when its master moves: whoever reads the detail
// calls FollowMaster first, which re-reads it only when the master stands on
// another value than the one it was read for. The rows keep the order of
// the client-side index (SetIndexFieldNames), which survives the re-reads.
#include "platform/tables/tables.h"

namespace dx::tables {

class TDetailQuery : public TQuery {
public:
    // table, linkField and masterField are identifiers of the program's own
    // (they are quoted into the statement, never a value); master is not
    // owned and must outlive the link. Without a master (nullptr) the query
    // reads the whole table.
    TDetailQuery(TSqlConnection* connection, const QString& table, const QString& linkField, TDataSet* master,
        const QString& masterField);

    TDataSet* Master() const { return m_master; }
    const QString& LinkField() const { return m_linkField; }
    const QString& MasterField() const { return m_masterField; }

    // The value of the master field on the master's current row: null when
    // the master is closed, empty, or inserting a row not yet posted.
    QVariant MasterValue() const;
    // Makes the rows those of the master's current row: when the query is
    // closed or was read for another master value, posts a pending edit of
    // it and re-reads it (true); otherwise leaves it as it is, an edit in
    // progress included (false).
    bool FollowMaster();
    // Forgets the value read for, so that the next FollowMaster re-reads
    // (after statements changed the table behind the query's back).
    void Invalidate() { m_followed = false; }
    // Opens the query for the master's current row (re-reading it).
    void Reopen();

protected:
    // EmptyTable of a detail query deletes the rows it shows, not the
    // table's other rows.
    void DoEmpty() override;

private:
    TDataSet* m_master;
    QString m_linkField;
    QString m_masterField;
    QVariant m_boundValue;
    bool m_followed = false;
};

}  // namespace dx::tables
