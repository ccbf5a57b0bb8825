/*
 * Carries columns of a result's current row into the properties of a record. Take goes through its
 * list in order: Value reads the column in the form asked for, and Put converts it with AsColumn
 * to the type of the record's column before writing it. RowKey joins columns of the same row into
 * a text for matching rows with records. The functions read where the result stands and do not
 * move it, so the caller steps to the row first.
 */
#include "forest/storage/serverplan/rowcolumns.h"

#include "core/model/element.h"
#include "core/text/textutils.h"
#include "forest/element/columns.h"

#include <cmath>

using dx::pg::TPgResult;

namespace dx::plandb {

TPropValue AsColumn(const TPropValue& v, TColTyp typ)
{
    switch (typ) {
    case TColTyp::Int:
    case TColTyp::Bool:
        // nearbyint follows the current rounding mode, by default halves to the even number: 2.5
        // becomes 2 and 3.5 becomes 4.
        if (const double* d = std::get_if<double>(&v)) return qint64(std::nearbyint(*d));
        // A text that is no whole number gives 0, and so does "12.5".
        if (const QString* s = std::get_if<QString>(&v)) return s->trimmed().toLongLong();
        return v;
    case TColTyp::Dbl:
        if (const qint64* i = std::get_if<qint64>(&v)) return double(*i);
        if (const QString* s = std::get_if<QString>(&v)) return s->trimmed().toDouble();
        return v;
    case TColTyp::Text:
        if (const qint64* i = std::get_if<qint64>(&v)) return QString::number(*i);
        if (const double* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 15);
        return v;
    }
    return v;
}

TPropValue Value(const TPgResult& rows, const char* column, TRead read)
{
    const QString name = QLatin1String(column);
    switch (read) {
    case TRead::Int:
        return rows.Int(name);
    case TRead::Real:
        return rows.Double(name);
    case TRead::Digits:
        return qint64(DigitsToIntSafe(rows.Text(name)));
    case TRead::Text:
        break;
    }
    return rows.Text(name);
}

void Put(TElement& record, const char* property, const TPropValue& v, THow how)
{
    if (const TColumnDef* c = FindColumn(&record.ClassType(), property)) {
        const TPropValue value = AsColumn(v, c->typ);
        const TColumnTable* table = TableOfColumn(c);
        // Stored needs a field and a table to write to; a column lacking either goes through its
        // write routine even when Stored was asked for.
        if (how == THow::Stored && c->field && table)
            SetColumnRaw(&record, *table, *c, value);
        else
            WriteColumnValue(&record, c, value);
        return;
    }
    // A property computed in code (OLH_98, PROC_SOUS ...).
    assert(record.ClassType().Prop(QLatin1String(property)));
    const QString name = QLatin1String(property);
    if (const qint64* i = std::get_if<qint64>(&v))
        record.SetPropertyLongIntByName(name, qint32(*i));
    else if (const double* d = std::get_if<double>(&v))
        record.SetPropertyFloatByName(name, *d);
    else if (const QString* s = std::get_if<QString>(&v))
        record.SetPropertyStringByName(name, *s);
}

void Take(TElement& record, const TPgResult& rows, std::initializer_list<TColumn> columns)
{
    for (const TColumn& c : columns) Put(record, c.property, Value(rows, c.column, c.read), c.how);
}

QString RowKey(const TPgResult& rows, std::initializer_list<const char*> columns)
{
    QString key;
    for (const char* c : columns) {
        key += rows.Text(QLatin1String(c));
        // The separator keeps neighbouring columns apart: without it "1" and "23" would give the
        // same key as "12" and "3".
        key += QChar(0x1f);
    }
    return key;
}

}  // namespace dx::plandb
