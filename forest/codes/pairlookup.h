#pragma once
// Lookups of a code-list row by the values of two columns (a district by
// its administration and its own code, a forest manager by its id and
// legal title). Like the one-column lookups of codelistlookup.h they are
// not answered by walking the table on every call: the first call builds
// an index of the dataset's rows for the two columns, which serves while
// the dataset's RowsVersion stays the same.
#include "forest/codes/sqltable.h"

#include <QString>

// The text of resultField of the last row, in the table's current order,
// whose first and second columns equal the two values as whole texts
// (exact comparison; with removeBlanks the columns' texts lose their
// blanks before comparing, the values are taken as given). False, and the
// result untouched, when no row matches, the table is none or lacks one of
// the columns. The table is opened when it is closed; errors while opening
// reach the caller.
bool LookupLastRowByTwoColumns(TMujTFDQueryTTable table, const QString& field1, const QString& value1,
    const QString& field2, const QString& value2, const QString& resultField, bool removeBlanks,
    QString& result);
