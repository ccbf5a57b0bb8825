#pragma once
// Row identifiers of the 1998 table set. Every data table has an Integer
// column "ID"; the identifiers are handed out per logical table name from a
// counter table with the columns "TABULKA" (the name, for example
// "ODDELENI") and "ID" (the last identifier given out, 0 when none yet).
//
// Several programs may write one unit at the same time, so taking the next
// identifier is atomic between processes: the counter's read, increment and
// write run under a lock file beside the counter's store (the Paradox table
// file or the SQLite database), and the counter rows are read again from
// the store under that lock, so an identifier is never given twice and none
// is lost to a race. A counter that lives only in memory needs no lock.
#include <QString>

namespace dx::tables {
class TDataSet;
}

// Posts the dataset when it is in edit or insert state; otherwise does
// nothing.
void PostIfEditing(dx::tables::TDataSet& dataSet);

// Takes the next identifier of tableName from the counter (opened when it
// is closed) and returns it; the counter row is created with 0 first when
// the name has none. Afterwards the counter stands restricted to the rows
// of that name. Errors of the table layer (a missing table or field) and a
// lock that cannot be had within lockTimeoutMs raise Exception.
qint32 TakeNextIdFromIdTable(
    dx::tables::TDataSet& counter, const QString& tableName, int lockTimeoutMs = 30000);

// Gives the data table's current row the next identifier of tableName and
// advances the counter. A data table in insert state keeps its new row and
// receives the identifier; one in browse state has its current row edited.
// The row is posted; when the table then has rows it is put into edit state
// again so that the caller can go on filling the row, otherwise the message
// "Po přidání ID nejsou v tabulce "<name> žádné řádky." is shown. Errors of
// the table layer reach the caller.
void AssignIdFromIdTable(
    dx::tables::TDataSet& counter, dx::tables::TDataSet& dataTable, const QString& tableName);

// The lock file that guards the counter's store; empty for a counter that
// lives only in memory (or has no store the lock could sit beside).
QString IdCounterLockPath(const dx::tables::TDataSet& counter);
