#pragma once
// A prepared SQLite statement stepped row by row, for readers that walk
// many small result sets (the rows of one parent row at a time) and cannot
// afford a query read whole into memory for each (TQuery, tables.h).
//
// Values are bound, never pasted into the statement's text. A statement
// belongs to one connection, which must stay open while it lives.
#include "platform/tables/tables.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace dx::tables {

class TSqlConnection;

// The storage class of a column's value in the current row.
enum class TSqlType : quint8 { Null, Integer, Float, Text, Blob };

enum class TSqlStep : quint8 { Row, Done, Error };

class TSqlStatement {
public:
    TSqlStatement() = default;
    ~TSqlStatement();
    TSqlStatement(TSqlStatement&& other) noexcept;
    TSqlStatement& operator=(TSqlStatement&& other) noexcept;
    TSqlStatement(const TSqlStatement&) = delete;
    TSqlStatement& operator=(const TSqlStatement&) = delete;

    // Prepares the statement on an open connection, finalizing one held
    // before. False when it cannot be prepared (a table or column the
    // database lacks, a syntax error): ErrorText() says why and nothing is
    // held.
    bool Prepare(TSqlConnection& connection, const QString& sql);
    bool Prepared() const { return m_stmt != nullptr; }
    void Finalize();
    // The connection's last error message.
    QString ErrorText() const;

    // The number of "?" parameters; 0 when nothing is prepared.
    int ParameterCount() const;
    // Parameters count from 1. Binding keeps its value across Reset.
    void BindInt64(int index, qint64 value);
    void BindNull(int index);
    // Binds the value as a query's parameters are bound (null: NULL).
    void BindValue(int index, const QVariant& value);
    // The same, a text bound where it is, not copied: the value must stay
    // as it is until the statement is stepped, reset or bound again.
    void BindValueInPlace(int index, const QVariant& value);
    // Back to before the first row, for stepping again.
    void Reset();
    // The next row (Row), the end (Done) or a failure (Error, ErrorText()).
    TSqlStep Step();

    // Columns of the result; valid once prepared. Values of the current
    // row (after Step answered Row); index from 0.
    int ColumnCount() const;
    QString ColumnName(int index) const;
    TSqlType ColumnType(int index) const;
    qint64 ColumnInt64(int index) const;
    double ColumnDouble(int index) const;
    // The value as UTF-8 text; empty for NULL.
    QString ColumnText(int index) const;
    // The value's UTF-8 bytes as SQLite holds them, valid until the next
    // step, reset or column call of another type; empty for NULL.
    QByteArrayView ColumnBytes(int index) const;

    // Steps SQLite spent in full table scans since the statement was
    // prepared or the counter was last taken; 0 when nothing is prepared.
    qint64 FullScanSteps() const;
    // The same, and the counter starts again from 0.
    qint64 TakeFullScanSteps();

    // The number of rows the last finished insert, update or delete of the
    // connection changed; the rowid of its last insert.
    qint64 Changes() const;
    qint64 LastInsertRowid() const;

private:
    friend std::vector<TFieldDef> SqlTableFields(TSqlConnection& connection, const QString& table);
    void* m_db = nullptr;    // sqlite3*
    void* m_stmt = nullptr;  // sqlite3_stmt*
};

// The columns of a table as a query "select * from <table>" reads them: in
// table order, each with the field type its declared type gives; empty
// when the connection has no such table.
std::vector<TFieldDef> SqlTableFields(TSqlConnection& connection, const QString& table);
// A value as a query's field of that definition holds it once set
// (TField::SetValue): its canonical form, null for a null value or an empty
// text of a non-text field. Throws EDatabaseError naming the field when the
// value cannot be converted.
QVariant SqlFieldValue(const QVariant& value, const TFieldDef& field);
// The text TField::AsString gives for a value held so.
QString SqlFieldText(const QVariant& value, TFieldType type);

}  // namespace dx::tables
