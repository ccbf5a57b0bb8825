#pragma once
// Internals shared by the files of the table layer.
#include "platform/tables/tables.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace dx::tables::detail {

// Converts a value to the canonical form of a field type (QString, int,
// qint64, double, bool, QDate, QTime, QDateTime, QByteArray). A null value
// or an empty text for a non-text field gives a null QVariant; a value that
// cannot be converted throws EDatabaseError naming the field.
QVariant coerce(const QVariant& value, const TFieldDef& field);

// Key order of two canonical values of one field type (see tables.h).
int compareValues(const QVariant& a, const QVariant& b, TFieldType type, bool caseInsensitive);

// Text of a value as TField::AsString gives it.
QString valueToString(const QVariant& value, TFieldType type);

bool isTextType(TFieldType type);
QString fieldTypeName(TFieldType type);

// The field an SQLite column of that declared type is read as.
TFieldDef sqliteFieldFromDecl(const QString& name, const QString& declared);
// Binds a value to a parameter (from 1) of a prepared SQLite statement
// (sqlite3_stmt*) as a query's parameters are bound.
void bindSqliteValue(void* statement, int index, const QVariant& value);

// Splits a ";"-separated field list, dropping empty parts and blanks.
QStringList splitFieldList(const QString& fields);

[[noreturn]] void fail(const QString& message);

// Checks a Paradox table file's header, field descriptions and block chain
// against the file's size before pxlib reads it; throws EDatabaseError
// naming the fault when the file is damaged (see paradoxcheck.cpp).
void checkParadoxFile(const QString& path);

// Text of a table in its code page ("CP1250", "UTF-8", ...) and back, as the
// table layer stores and reads it.
QByteArray encodeText(const QString& text, const QString& codepage);
QString decodeText(const QByteArray& bytes, const QString& codepage);

// Writes a Paradox table file (and its primary index) as a restructure or a
// commit does; writeParadoxByRecords writes it record by record through
// pxlib instead (the way encrypted tables are written), to check the block
// writer against.
void writeParadox(const QString& file, const std::vector<TFieldDef>& fields, int primaryKeys,
    const QString& codepage, const QString& password, const QString& tableName,
    const std::vector<std::vector<QVariant>>& rows);
void writeParadoxByRecords(const QString& file, const std::vector<TFieldDef>& fields, int primaryKeys,
    const QString& codepage, const QString& password, const QString& tableName,
    const std::vector<std::vector<QVariant>>& rows);

// ---- Write batches (see writebatch.h) ----------------------------------

// The pending state of one table file within a write batch: made by the
// table layer on the first change of the file in the batch, owned by it.
struct BatchedFile {
    virtual ~BatchedFile() = default;
    // Writes the new contents of the table (and of its companion files) into
    // files of the folder stagingDir, names starting with prefix; returns
    // (file to replace, file holding its new contents) for each.
    virtual std::vector<std::pair<QString, QString>> writeNew(
        const QString& stagingDir, const QString& prefix)
        = 0;
    // The batch ended without these changes: the open tables read the file
    // again.
    virtual void forget() = 0;
    // The new contents are on disk.
    virtual void committed() = 0;
};

struct WriteBatchState;

// The active batch that covers a table file (canonical folder and file
// name), or nullptr when none does or the file is one of its immediate ones.
WriteBatchState* batchCovering(const QString& canonicalDir, const QString& fileName);
// A number that changes whenever a batch begins or ends or a file gets its
// pending state in one (never given twice in the process): what
// batchCovering and batchedFile answered stays their answer while it is
// the same.
quint64 batchesVersion();
// The pending state of a file in the batch (canonical path); nullptr when
// the batch has none yet.
BatchedFile* batchedFile(WriteBatchState* batch, const QString& canonicalPath);
BatchedFile& addBatchedFile(
    WriteBatchState* batch, const QString& canonicalPath, std::unique_ptr<BatchedFile> file);
// Throws EDatabaseError when an active batch holds changes of the table
// file (which creating, deleting or restructuring it would lose).
void refuseWhileBatched(const QString& path);
// Puts the originals back when the folder holds the journal of an
// interrupted commit (cheap when it does not). Throws EDatabaseError when
// they cannot be put back.
void recoverIfInterrupted(const QString& dir);

// A test hook called at the steps of a commit ("staged" i, "journaled" 0,
// "written" i, "done" 0): it may throw (a write error) or end the process.
void setWriteBatchTestHook(std::function<void(const char* step, int index)> hook);

}  // namespace dx::tables::detail
