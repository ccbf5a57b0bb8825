/*
 * Turns the current row of a Paradox table into text, reals or 32-bit integers for a plan builder.
 * The row source's methods pick the table of a level and hand the column's index to the shared
 * readers, which keep no state and depend on the row the table stands on. Missing values come out
 * as empty or 0, while an unusable number ends in an exception that names its place. Separately,
 * the proposal views are narrowed to the current storey.
 */
#include "forest/storage/plan/paradoxrows.h"

#include "forest/storage/plan/builder.h"

#include <cmath>
#include <limits>

using dx::tables::TTable;

namespace dx::paradoxvalues {

namespace {
QString U(const char* text) { return QString::fromUtf8(text); }
}  // namespace

QString Where(const TTable& t, const char* column)
{
    QString where = U("tabulka %1, sloupec %2").arg(t.TableName(), QLatin1String(column));
    // The ID is added only when the table has such a column and it holds a value, so the message
    // can be built for any table.
    if (const dx::tables::TField* id = t.FindField(QStringLiteral("ID")))
        if (id->ValueRef().isValid()) where += U(", řádek ID %1").arg(id->ValueRef().toString());
    return where;
}
[[noreturn]] void Bad(const TTable& t, const char* column, const QString& why)
{
    throw EPlanBadValue(U("Poškozená hodnota (%1): %2").arg(Where(t, column), why));
}

const QVariant& Raw(const TTable& t, int index) { return t.Fields(index).ValueRef(); }

bool IsIntegerType(int type)
{
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong || type == QMetaType::Short || type == QMetaType::UShort
        || type == QMetaType::Bool;
}

QString TextAt(const TTable& t, int index)
{
    // Must come before Fields(index), which would otherwise get a negative index.
    if (index < 0) return QString();
    const dx::tables::TField& f = t.Fields(index);
    if (const QString* s = f.TextRef()) return *s;
    const QVariant& v = f.ValueRef();
    if (!v.isValid() || v.isNull()) return QString();
    if (IsIntegerType(v.typeId())) return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // A stored 12.0 gives "12" and 12.5 falls through to give "12.5". The 1e15 limit keeps the
        // cast to qint64 in range.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

double FloatAt(const TTable& t, int index, const char* column)
{
    if (index < 0) return 0;
    const QVariant& v = Raw(t, index);
    if (!v.isValid() || v.isNull()) return 0;
    double d = 0;
    if (IsIntegerType(v.typeId())) {
        d = double(v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        d = v.toDouble();
    } else {
        QString s = v.toString().trimmed();
        if (s.isEmpty()) return 0;
        bool ok = false;
        d = s.toDouble(&ok);
        // Tried only after the plain parse fails: "12,5" becomes "12.5" and reads as 12.5.
        if (!ok) d = s.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) Bad(t, column, U("„%1“ není číslo").arg(v.toString()));
    }
    if (!std::isfinite(d)) Bad(t, column, U("číslo mimo rozsah"));
    return d;
}

qint64 IntAt(const TTable& t, int index, const char* column)
{
    if (index < 0) return 0;
    const QVariant& v = Raw(t, index);
    if (!v.isValid() || v.isNull()) return 0;
    qint64 n = 0;
    if (IsIntegerType(v.typeId())) {
        n = v.toLongLong();
    } else {
        // A whole number written as text or as a real reads as that number;
        // a fraction goes to the nearest, halves to even.
        const double d = FloatAt(t, index, column);
        // Checked before the cast below, since converting a real too large for qint64 is
        // undefined.
        if (std::fabs(d) > double(std::numeric_limits<qint32>::max()))
            Bad(t, column, U("číslo %1 je mimo rozsah").arg(d, 0, 'g', 15));
        // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
        n = qint64(std::nearbyint(d));
    }
    if (n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min())
        Bad(t, column, U("číslo %1 je mimo rozsah").arg(n));
    return n;
}

}  // namespace dx::paradoxvalues

bool TParadoxPlanRows::IsNull(TPlanLevel level, TPlanField column)
{
    if (column.index < 0) return true;
    const dx::tables::TField& f = LevelTable(level).Fields(column.index);
    // Empty text counts as null, but text of spaces alone does not, though FloatAt reads it as 0.
    if (const QString* s = f.TextRef()) return s->isEmpty();
    return !f.ValueRef().isValid() || f.ValueRef().isNull();
}
QString TParadoxPlanRows::Text(TPlanLevel level, TPlanField column)
{
    return dx::paradoxvalues::TextAt(LevelTable(level), column.index);
}
double TParadoxPlanRows::Number(TPlanLevel level, TPlanField column)
{
    return dx::paradoxvalues::FloatAt(LevelTable(level), column.index, column.name);
}
qint64 TParadoxPlanRows::Integer(TPlanLevel level, TPlanField column)
{
    return dx::paradoxvalues::IntAt(LevelTable(level), column.index, column.name);
}

void RangeProposalViews(TTable& storeys, std::initializer_list<TProposalView> views)
{
    // The ID is read once per call, so the views need ranging again after the storey table moves
    // to another row.
    const int storey
        = storeys.Active() && !storeys.IsEmpty() ? storeys.FieldByName(QStringLiteral("ID")).AsInteger() : -1;
    for (const TProposalView& v : views)
        if (v.view->Active()) v.view->SetRange({storey, v.kindLow, 0}, {storey, v.kindHigh, 900000});
}
