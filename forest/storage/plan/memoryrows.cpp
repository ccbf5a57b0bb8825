/*
 * Serves a plan's rows from memory through the same calls the builder makes on a table set. A
 * reader fills a level in a fixed order: columns, then rows, then values. Reading goes through a
 * cursor of row indexes, which Start fills with the children of one parent and Step moves along,
 * while StandOnCompartment sets it directly. The typed readers share Current for the lookup, and a
 * value that is no usable number ends in Bad, which throws.
 */
#include "forest/storage/plan/memoryrows.h"

#include <cassert>
#include <cmath>

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

int IndexIn(const QStringList& columns, const char* column)
{
    const QLatin1String name(column);
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

}  // namespace

void TPlanMemoryRows::SetColumns(TPlanLevel level, const QStringList& columns)
{
    TTable& t = Of(level);
    t = {};
    t.columns = columns;
    // Places looked up under the old column list could now point at other columns.
    ForgetColumns();
}

int TPlanMemoryRows::AddRow(TPlanLevel level)
{
    TTable& t = Of(level);
    // The row gets its full width here, so a level's columns have to be set before its rows are
    // added.
    t.rows.emplace_back(size_t(t.columns.size()));
    return int(t.rows.size()) - 1;
}

void TPlanMemoryRows::Set(TPlanLevel level, int row, const char* column, const QVariant& value)
{
    TTable& t = Of(level);
    const int i = IndexIn(t.columns, column);
    assert(i >= 0 && row >= 0 && row < int(t.rows.size()));
    if (i < 0 || row < 0 || row >= int(t.rows.size())) return;
    t.rows[size_t(row)][size_t(i)] = value;
}

QVariant TPlanMemoryRows::Get(TPlanLevel level, int row, const char* column) const
{
    const TTable& t = Of(level);
    const int i = IndexIn(t.columns, column);
    if (i < 0 || row < 0 || row >= int(t.rows.size())) return {};
    return t.rows[size_t(row)][size_t(i)];
}

void TPlanMemoryRows::SetAt(TPlanLevel level, int row, int column, const QVariant& value)
{
    TTable& t = Of(level);
    assert(column >= 0 && column < t.columns.size() && row >= 0 && row < int(t.rows.size()));
    if (column < 0 || column >= t.columns.size() || row < 0 || row >= int(t.rows.size())) return;
    t.rows[size_t(row)][size_t(column)] = value;
}

QVariant TPlanMemoryRows::GetAt(TPlanLevel level, int row, int column) const
{
    const TTable& t = Of(level);
    if (column < 0 || column >= t.columns.size() || row < 0 || row >= int(t.rows.size())) return {};
    return t.rows[size_t(row)][size_t(column)];
}

int TPlanMemoryRows::RowCount(TPlanLevel level) const { return int(Of(level).rows.size()); }

void TPlanMemoryRows::ClearRows()
{
    for (TTable& t : m_tables) {
        t.rows.clear();
        t.cursor.clear();
        t.pos = -1;
    }
}

void TPlanMemoryRows::StandOnCompartment(int row)
{
    TTable& t = Of(TPlanLevel::Oddeleni);
    // The row counts as already stepped on: pos is 0, so it can be read without Start or Step.
    t.cursor = {row};
    t.pos = 0;
}

bool TPlanMemoryRows::Start(TPlanLevel level, qint64 parentId)
{
    TTable& t = Of(level);
    t.cursor.clear();
    t.pos = -1;
    const int vazba = IndexIn(t.columns, "VAZBA");
    // Without a VAZBA column no row can be matched to a parent, so the level starts with no rows
    // rather than failing.
    if (vazba < 0) return true;
    for (int i = 0; i < int(t.rows.size()); ++i) {
        const QVariant& v = t.rows[size_t(i)][size_t(vazba)];
        if (v.isValid() && v.toLongLong() == parentId) t.cursor.push_back(i);
    }
    return true;
}

bool TPlanMemoryRows::Step(TPlanLevel level)
{
    TTable& t = Of(level);
    // Start leaves pos at -1, so the first Step lands on entry 0; with two rows started, the third
    // Step compares 2 < 2 and ends.
    return ++t.pos < int(t.cursor.size());
}

int TPlanMemoryRows::ColumnIndex(TPlanLevel level, const char* column)
{
    return IndexIn(Of(level).columns, column);
}

QVariant TPlanMemoryRows::Current(TPlanLevel level, TPlanField column)
{
    TTable& t = Of(level);
    if (column.index < 0 || column.index >= t.columns.size() || t.pos < 0 || t.pos >= int(t.cursor.size()))
        return {};
    return t.rows[size_t(t.cursor[size_t(t.pos)])][size_t(column.index)];
}

bool TPlanMemoryRows::IsNull(TPlanLevel level, TPlanField column)
{
    const QVariant v = Current(level, column);
    return !v.isValid() || v.isNull();
}

QString TPlanMemoryRows::Text(TPlanLevel level, TPlanField column)
{
    const QVariant v = Current(level, column);
    return v.isValid() ? v.toString() : QString();
}

double TPlanMemoryRows::Number(TPlanLevel level, TPlanField column)
{
    const QVariant v = Current(level, column);
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return 0;
        d = s.toDouble(&ok);
    } else {
        d = v.toDouble(&ok);
    }
    // The text conversion accepts "nan" and "inf" as numbers, hence the separate test for a finite
    // value.
    if (!ok || !std::isfinite(d)) Bad(level, column, v);
    return d;
}

qint64 TPlanMemoryRows::Integer(TPlanLevel level, TPlanField column)
{
    const QVariant v = Current(level, column);
    if (!v.isValid() || v.isNull()) return 0;
    const double d = Number(level, column);
    // Beyond 2^53, about 9.007e15, a double no longer holds every whole number, and the bound also
    // keeps llround within qint64. Halves round away from zero: 12.5 gives 13, -2.5 gives -3.
    if (std::fabs(d) > 9.0e15) Bad(level, column, v);
    return qint64(std::llround(d));
}

void TPlanMemoryRows::Bad(TPlanLevel level, TPlanField column, const QVariant& value)
{
    throw EPlanBadValue(U("Poškozená hodnota (tabulka %1, sloupec %2): \"%3\" není číslo.")
                            .arg(TableName(level), QLatin1String(column.name), value.toString()));
}
