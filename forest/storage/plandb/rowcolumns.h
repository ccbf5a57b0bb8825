#pragma once
// The rows of the plan databases on the server as a row source of the plan
// builder (forest/storage/plan/builder.h), shared by the readers of the
// server plan database and of the enterprise database.
//
// Each level's rows are the rows of one query (TQueryRows), held in memory
// as the server sent them while the source lives. A child row finds its
// parent by key columns: the rows of a level are grouped by the texts of
// the columns they share with their parent level's rows (DIL, POR, PSK
// ...), and Start gives the group named by the parent level's current row.
// Rows come in the order of their query; a row whose parent is not read
// (or was skipped by the builder) is never started.
//
// Values: Text as the server sent it; Number and Integer from the text
// ('.' as the decimal point; an integer from a whole real, a fraction to
// the nearest), 0 for NULL or an empty text; a text that is no number, or
// a number out of range, throws EPlanBadValue naming the table, the column
// and the value. A column the query lacks reads as NULL.
//
// Errors of the server (a lost connection, a missing table, a missing key
// column) are raised as dx::pg::EPgError, and so is a damaged row that
// fails its compartment (BuildCompartment).
#include "forest/storage/plan/builder.h"
#include "platform/pgsql/pgconnection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

namespace dx::plandb {

// The rows of one query, kept as the server sent them (the result itself):
// a value becomes a QString only when it is read as a text, and numbers
// are read from its bytes.
class TQueryRows {
public:
    explicit TQueryRows(dx::pg::TPgResult rows);

    int RowCount() const { return m_rowCount; }
    // The column's place (its name without regard to case), -1 when the
    // query has none.
    int ColumnIndex(const char* name) const;
    // The place of a key column; raises EPgError when the query lacks it.
    int KeyColumn(const char* name) const;
    bool IsNull(int row, int column) const;
    QString Text(int row, int column) const;
    // The value's UTF-8 bytes; empty for NULL or a place outside the rows.
    QByteArrayView Bytes(int row, int column) const;

private:
    dx::pg::TPgResult m_result;
    std::vector<QString> m_names;  // upper-cased
    int m_rowCount = 0;
};

// A row source over the rows of queries, one per level (see above). The
// format's source binds each level to its rows (SetLevel), places the
// top level it builds from (StartGroup and Step) and adds its own steps.
class TQueryRowSource : public TPlanRowSource {
public:
    bool Start(TPlanLevel level, qint64 parentId) override;
    bool Step(TPlanLevel level) override;
    int ColumnIndex(TPlanLevel level, const char* column) override;
    bool IsNull(TPlanLevel level, TPlanField column) override;
    QString Text(TPlanLevel level, TPlanField column) override;
    double Number(TPlanLevel level, TPlanField column) override;
    qint64 Integer(TPlanLevel level, TPlanField column) override;
    QString TableName(TPlanLevel level) const override;
    quint32 Editions() const override { return 0; }
    bool Colours() const override { return false; }
    bool ReadsThroughWriteRoutine() const override { return false; }

protected:
    // The level reads these rows (another level may read the same ones),
    // named table in messages. group: the key columns its rows share with
    // the parent level's rows (both must have them); distinct: a column of
    // which a group gives only the first row of each value (nullptr: every
    // row).
    void SetLevel(TPlanLevel level, std::shared_ptr<TQueryRows> rows, const char* table,
        std::initializer_list<const char*> group, const char* distinct = nullptr);
    // Starts the level's rows of the group of these key texts (a level
    // without a parent: the source places it itself). False when there are
    // none.
    bool StartGroup(TPlanLevel level, const QStringList& key);
    // The current row of the level; -1 when there is none.
    int Row(TPlanLevel level) const { return m_levels[size_t(level)].row; }
    // The compartment of the compartment level's current row, built by the
    // plan builder. A damaged row the compartment cannot be given without
    // (builder.h) is raised as dx::pg::EPgError with the builder's
    // message, as the server's errors are, so that a caller that passes
    // over an unreadable compartment passes over this one too.
    std::unique_ptr<TOddeleni> BuildCompartment();
    // The text of the level's current row in the named column (empty when
    // the query lacks it or the level has no current row).
    QString TextOf(TPlanLevel level, const char* column) const;
    // An alias: the builder's name of a column that the level's rows hold
    // under another name.
    void Alias(TPlanLevel level, const char* builderName, const char* column);

private:
    struct TLevel {
        std::shared_ptr<TQueryRows> rows;
        QString table;
        std::vector<int> group;        // the key columns in the level's rows
        std::vector<int> parentGroup;  // the same columns in the parent level's rows
        QHash<QByteArray, std::vector<int>> groups;
        std::vector<std::pair<QByteArray, QByteArray>> aliases;
        const std::vector<int>* current = nullptr;
        size_t next = 0;
        int row = -1;
    };
    // The group key of a row: the bytes of its key columns, each ended by
    // a separator.
    static QByteArray Key(const TQueryRows& rows, int row, const std::vector<int>& columns);
    [[noreturn]] void Bad(TPlanLevel level, const char* column, const QString& why) const;
    bool Open(TLevel& l, const QByteArray& key);

    std::array<TLevel, size_t(TPlanLevel::Count)> m_levels;
};

}  // namespace dx::plandb
