#pragma once
// Looking a record up in a side table the caller opened and keyed (its
// current index on the key fields): the key is set field by field through
// the table layer and the nearest row is taken, so no statement text is
// ever built from the record's codes. The row reached is then compared
// with the record by the operation's own rule.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace dx::tables {
class TTable;
}

using TSideKey = std::vector<std::pair<QString, QString>>;  // field, value

// Sets the key (fields the table lacks are left out) and goes to the
// nearest row at or after it; false when the table has no row there (the
// last row stays current, or none when the table is empty).
bool GoToNearestRow(dx::tables::TTable& table, const TSideKey& key);
// The current row's value of the field as text; empty without a current row
// or without that field.
QString SideRowText(dx::tables::TTable& table, const QString& field);
// The current row's integer value of the field (0 for none or no number).
qint32 SideRowInt(dx::tables::TTable& table, const QString& field);
// Whether the current row's field holds the number (its text, blanks
// removed, read as an integer).
bool SideRowHoldsNumber(dx::tables::TTable& table, const QString& field, qint32 number);
// The values of the fields of the current row, each preceded by a double
// quote, with one more double quote at the end: "1"a"2"1"SM".
QString QuotedSideRow(dx::tables::TTable& table, const QStringList& fields);
