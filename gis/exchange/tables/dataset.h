#pragma once
// An element that owns one dBase table and offers the few table operations
// the attribute tables need. It reads the process-wide No_BDE switch once,
// when it is made, and keeps that choice; both choices reach the file
// through the table layer's dBase back end. A record number is the 1-based
// position of a row in the table file, stable while the file is not
// packed, so that numbers stored on disk stay valid.
#include "core/model/entity.h"

#include <QString>

#include <memory>

namespace dx::tables {
class TTable;
}

class TDatasetElement : public TOwnerEntity {
    KAVRA_CLASS(TDatasetElement, TOwnerEntity)
public:
    TDatasetElement();
    ~TDatasetElement() override;

    dx::tables::TTable& Table() const { return *m_table; }
    bool No_BDE() const { return m_noBde; }
    void SetNo_BDE(bool value) { m_noBde = value; }
    // The table file as it was named (a path; either separator).
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString& name);
    bool ReadOnly() const;
    void SetReadOnly(bool value);

    // The record number of the current row; -1 with Error set when the
    // table is closed or has no current row.
    int RecNo();
    // Makes the row of that record number current; Error set (nothing
    // raised) when the table is closed or holds no such row.
    void SetRecNo(int recNo);
    // The number of rows; -1 with Error set when the table is closed.
    int RecordCount();
    int Error() const { return m_error; }
    void SetError(int code) { m_error = code; }

    // The codes of Error.
    static constexpr int kNotOpen = 1;
    static constexpr int kNoCurrentRow = 2;
    static constexpr int kNoSuchRecord = 3;

private:
    std::unique_ptr<dx::tables::TTable> m_table;
    QString m_tableName;
    bool m_noBde = false;
    int m_error = 0;
};
