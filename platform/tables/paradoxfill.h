#pragma once
// Filling a new Paradox table with many rows at once.
//
// A TTable writes the whole file again on every posted row, which is right
// for editing but quadratic for loading thousands of rows into an empty
// table. FillParadoxTable writes all the rows in one pass instead.
#include "platform/tables/tables.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace dx::tables {

// Replaces the rows of the closed Paradox table file `path` (made by
// TTable::CreateTable, or any table without memo or BLOB fields) by `rows`:
// one value per field, in the table's field order (a shorter row leaves
// the remaining fields null). Values are converted to the field types as
// TField::SetValue does; the rows are stored in primary-key order with a
// fresh primary index beside the table, the table's fields, code page and
// name unchanged. The result does not depend on the order of rows with
// distinct keys. Throws EDatabaseError when the table cannot be read, a
// value does not fit its field, two rows have the same primary key or the
// file cannot be written; the table then keeps its former rows.
void FillParadoxTable(const QString& path, const std::vector<std::vector<QVariant>>& rows);

}  // namespace dx::tables
