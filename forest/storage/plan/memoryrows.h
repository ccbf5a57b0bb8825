#pragma once
// Rows of a plan held in memory, for the formats whose files are not
// tables (the plan text files): their reader turns the lines of one
// compartment into rows of the levels first, and the builder (builder.h)
// reads those rows as it reads the rows of a table set.
//
// A level's table is its list of columns (SetColumns); a row holds a value
// or none (an invalid QVariant: NULL) per column. Rows below a parent are
// those whose VAZBA equals the parent row's ID, in the order they were
// added; the compartment row the builder starts on is chosen with
// StandOnCompartment. Numbers are read from numbers or from texts in the C
// locale (blanks around them ignored); a value that is not one throws
// EPlanBadValue naming the table, the column and the value.
//
// A format derives from it for what it names and does itself (TableName,
// SourceKey, Format, the hook steps of TPlanRowSource).
#include "forest/storage/plan/builder.h"

#include <QStringList>
#include <QVariant>

#include <array>
#include <vector>

class TPlanMemoryRows : public TPlanRowSource {
public:
    // The columns of the level's table, in order (names matched without
    // regard to case); the level's rows are dropped.
    void SetColumns(TPlanLevel level, const QStringList& columns);
    // A new row of the level, every value NULL; its index among the level's
    // rows.
    int AddRow(TPlanLevel level);
    // A value of a row (row: AddRow's index); a column the table lacks is
    // a mistake of the caller (assert) and is ignored.
    void Set(TPlanLevel level, int row, const char* column, const QVariant& value);
    QVariant Get(TPlanLevel level, int row, const char* column) const;
    // The same by the column's place in the level's table (SetColumns'
    // order), for a reader that finds its columns once.
    void SetAt(TPlanLevel level, int row, int column, const QVariant& value);
    QVariant GetAt(TPlanLevel level, int row, int column) const;
    // The number of rows of the level.
    int RowCount(TPlanLevel level) const;
    // Every row of every level dropped; the columns stay.
    void ClearRows();
    // The compartment row (an index of the Oddeleni rows) made current.
    void StandOnCompartment(int row);

    bool Start(TPlanLevel level, qint64 parentId) override;
    bool Step(TPlanLevel level) override;
    int ColumnIndex(TPlanLevel level, const char* column) override;
    bool IsNull(TPlanLevel level, TPlanField column) override;
    QString Text(TPlanLevel level, TPlanField column) override;
    double Number(TPlanLevel level, TPlanField column) override;
    qint64 Integer(TPlanLevel level, TPlanField column) override;

private:
    struct TTable {
        QStringList columns;
        std::vector<std::vector<QVariant>> rows;
        // The rows started (indexes) and the place among them.
        std::vector<int> cursor;
        int pos = -1;
    };
    std::array<TTable, size_t(TPlanLevel::Count)> m_tables;

    TTable& Of(TPlanLevel level) { return m_tables[size_t(level)]; }
    const TTable& Of(TPlanLevel level) const { return m_tables[size_t(level)]; }
    // The current row's value; invalid when none.
    QVariant Current(TPlanLevel level, TPlanField column);
    [[noreturn]] void Bad(TPlanLevel level, TPlanField column, const QVariant& value);
};
