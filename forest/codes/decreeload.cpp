/*
 * Fills the shared run-time decree table from a unit's own rows, held in a Paradox table or
 * delivered by a query. Both loaders reset the table first and then hand the open dataset to
 * CopyRows, which stores what ReadRow makes of each record under its position, counted from 1. A
 * missing source or one without rows leaves the table as the reset made it, and an exception marks
 * it empty. The Paradox loader then also offers to delete the file.
 */
#include "forest/codes/decreeload.h"

#include "forest/mensuration/decree.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QFile>
#include <QStringList>

#include <exception>

namespace {

const QChar kComma = QLatin1Char(',');

QString BlankFreeUpper(const QString& text)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result.toUpper();
}

// Fields are found by name, so column order does not matter. A table lacking one of them, such as
// "LVS", makes the load fail and ends in the caller's catch block.
strlt_MZD ReadRow(const dx::tables::TDataSet& rows)
{
    strlt_MZD r;
    r.oHS = rows.FieldByName(QStringLiteral("oHS")).AsInteger();
    r.LT = NormalizeMZDForestTypes(rows.FieldByName(QStringLiteral("LT")).AsString());
    r.hdr = rows.FieldByName(QStringLiteral("hDR")).AsString();
    r.p = rows.FieldByName(QStringLiteral("p")).AsInteger();
    r.LVS = rows.FieldByName(QStringLiteral("LVS")).AsInteger();
    r.Dr = NormalizeMZDSpeciesList(rows.FieldByName(QStringLiteral("DR")).AsString());
    return r;
}

// Copies the rows of an open dataset; tooManyRows is shown once for each
// row beyond the table's size.
void CopyRows(dx::tables::TDataSet& rows, const QString& tooManyRows)
{
    int n = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        ++n;
        // Counting goes on past the limit, so 118 rows store 116 and show two messages.
        if (n <= kMZDRowCount)
            SetRuntimeMZDRow(n, ReadRow(rows));
        else
            dx::ui::ui().message(tooManyRows, dx::ui::MessageKind::Warning);
    }
}

}  // namespace

QString NormalizeMZDForestTypes(const QString& text)
{
    QString result = BlankFreeUpper(text);
    if (result.isEmpty()) return result;  // no forest type: nothing to terminate
    if (!result.endsWith(kComma)) result += kComma;
    return result;
}

QString NormalizeMZDSpeciesList(const QString& text)
{
    QString result = BlankFreeUpper(text);
    if (result.isEmpty()) return result;  // no species: nothing to enclose
    // Each comma is added only where it is missing: "bk, br" gives ",BK,BR," and ",bk" gives
    // ",BK,".
    if (!result.endsWith(kComma)) result += kComma;
    if (!result.startsWith(kComma)) result.prepend(kComma);
    return result;
}

void NactiMelDRVyhlDBKdyzJe(const QString& folder)
{
    // Start from empty rows, so that a shorter table leaves nothing of a
    // previous unit's table behind; an empty file keeps the built-in rows.
    ResetRuntimeMZDTable();

    dx::tables::TTable table;
    table.SetDatabaseName(folder);
    table.SetTableName(QStringLiteral("MelDRVyhl.DB"));
    const QString path = table.FilePath();
    // The reset has already happened, so a unit without the file does not inherit the rows of the
    // unit loaded before it.
    if (!QFile::exists(path)) return;

    const QString quote = QStringLiteral("\"");
    try {
        table.SetReadOnly(true);
        table.Open();
        CopyRows(table,
            QStringLiteral("v tabulce ") + quote + path + quote + QString::fromUtf8(" nesmí být více než ")
                + QString::number(kMZDRowCount) + QString::fromUtf8(" řádků."));
        table.Close();
    } catch (const std::exception&) {
        // The failure may come after some rows were stored; marking the table empty keeps such a
        // partial copy from being used.
        MarkRuntimeMZDTableEmpty();
        const QStringList lines = {QStringLiteral("Tabulka ") + quote + path + quote + QStringLiteral(" "),
            QString::fromUtf8("má starý formát a vůbec vypadá divně."), QString::fromUtf8("Mám ji smazat?")};
        if (dx::ui::ui().askYesNo(
                lines.join(QLatin1Char('\n')), QString::fromUtf8("Dotaz na smazání souboru"))) {
            // The exception may have skipped the Close above, so the table is closed before its
            // file is removed.
            table.Close();
            QFile::remove(path);
        }
    }
}

void NactiMelDRVyhlDBKdyzJeVCL(dx::tables::TDataSet* decreeRows)
{
    ResetRuntimeMZDTable();
    // As with a missing file, this comes after the reset, so a null query still clears the earlier
    // rows.
    if (!decreeRows) return;
    try {
        // The dataset is the caller's and is not closed here. One that is already open may stand
        // on any row, since CopyRows begins with First.
        if (!decreeRows->Active()) decreeRows->Open();
        CopyRows(*decreeRows,
            QString::fromUtf8("V LiteTabulce MelDrVyhl nesmí být více než ") + QString::number(kMZDRowCount)
                + QString::fromUtf8(" řádků."));
    } catch (const std::exception&) {
        MarkRuntimeMZDTableEmpty();
    }
}
