/*
 * Answers two-column lookups from a hash of value pairs built in one pass over the dataset's rows.
 * A static map keeps one index per dataset address, rebuilt when the rows version, a column
 * position or the blank handling differs. The index stores row positions, not results, so the same
 * index serves different result columns.
 */
#include "forest/codes/pairlookup.h"

#include "platform/tables/tables.h"

#include <QHash>

#include <unordered_map>

using dx::tables::TDataSet;

namespace {

struct PairIndex {
    quint64 rowsVersion = 0;
    QString field1, field2;
    bool removeBlanks = false;
    int column1 = -1, column2 = -1;
    // (value1, value2) -> position of the last row holding them.
    QHash<QPair<QString, QString>, int> lastRow;
};

// A null cell becomes an empty text and so matches an empty search value. Blanks are removed
// throughout the text, not only at its ends.
QString CellText(const QVariant& v, bool removeBlanks)
{
    QString t = v.isNull() ? QString() : v.toString();
    if (removeBlanks) t.remove(QLatin1Char(' '));
    return t;
}

std::unordered_map<const TDataSet*, PairIndex>& Indexes()
{
    static std::unordered_map<const TDataSet*, PairIndex> indexes;
    return indexes;
}

}  // namespace

bool LookupLastRowByTwoColumns(TMujTFDQueryTTable table, const QString& field1, const QString& value1,
    const QString& field2, const QString& value2, const QString& resultField, bool removeBlanks,
    QString& result)
{
    TDataSet* ds = table.DataSet();
    if (!ds) return false;
    if (!ds->Active()) ds->Open();
    dx::tables::TField* f1 = ds->FindField(field1);
    dx::tables::TField* f2 = ds->FindField(field2);
    dx::tables::TField* fr = ds->FindField(resultField);
    if (!f1 || !f2 || !fr) return false;

    PairIndex& index = Indexes()[ds];
    // Version numbers are never reused, so an index left by a freed dataset
    // at the same address is never taken for this one's.
    if (index.rowsVersion != ds->RowsVersion() || index.column1 != f1->Index() || index.column2 != f2->Index()
        || index.removeBlanks != removeBlanks) {
        // Starting from a fresh index drops the old pairs too; otherwise pairs that no longer
        // exist could still be found.
        index = PairIndex();
        index.rowsVersion = ds->RowsVersion();
        index.column1 = f1->Index();
        index.column2 = f2->Index();
        index.removeBlanks = removeBlanks;
        const int rows = ds->RecordCount();
        for (int pos = 0; pos < rows; ++pos) {
            const QVariant* row = ds->RowValues(pos);
            if (!row) break;
            // insert replaces the position stored for an equal pair, so the last row wins: equal
            // pairs at positions 0 and 2 leave 2.
            index.lastRow.insert(
                {CellText(row[index.column1], removeBlanks), CellText(row[index.column2], removeBlanks)},
                pos);
        }
    }
    const auto it = index.lastRow.constFind({value1, value2});
    if (it == index.lastRow.constEnd()) return false;
    const QVariant* row = ds->RowValues(it.value());
    if (!row) return false;
    // The result keeps its blanks even when the compared columns lost theirs.
    result = CellText(row[fr->Index()], false);
    return true;
}
