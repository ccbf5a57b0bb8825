/*
 * Positions a caller's keyed table at the nearest row and reads fields from whatever row is then
 * current. The nearest row may carry a different key, so a true result does not mean a match; the
 * caller compares the row's values with the record.
 */
#include "forest/operations/sidetable.h"

#include "forest/codes/text.h"
#include "platform/tables/tables.h"

bool GoToNearestRow(dx::tables::TTable& table, const TSideKey& key)
{
    if (table.IsEmpty()) return false;
    table.SetKey();
    for (const auto& [field, value] : key)
        if (dx::tables::TField* f = table.FindField(field)) f->SetAsString(value);
    table.GotoNearest();
    return !table.Eof();
}

QString SideRowText(dx::tables::TTable& table, const QString& field)
{
    if (table.IsEmpty()) return {};
    const dx::tables::TField* f = table.FindField(field);
    return f && !f->IsNull() ? f->AsString() : QString();
}

qint32 SideRowInt(dx::tables::TTable& table, const QString& field)
{
    bool ok = false;
    const qint32 v = RemoveSpaces(SideRowText(table, field)).toInt(&ok);
    return ok ? v : 0;
}

bool SideRowHoldsNumber(dx::tables::TTable& table, const QString& field, qint32 number)
{
    bool ok = false;
    // A decimal comma is read like a point and the comparison is on doubles, so "2,0" holds 2
    // while "2,5" does not. Text that is empty or no number holds nothing, not even 0.
    const double v
        = RemoveSpaces(SideRowText(table, field)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && v == double(number);
}

QString QuotedSideRow(dx::tables::TTable& table, const QStringList& fields)
{
    QString out;
    for (const QString& f : fields) out += QLatin1Char('"') + SideRowText(table, f);
    return out + QLatin1Char('"');
}
