// TTable::RestructureTable: a Paradox table gets new columns (or wider
// ones) by writing its rows into a new file beside it, which then takes the
// table's place. The old file stays untouched until the new one is
// complete and read back, so a failure at any step leaves the table as it
// was.
#include "platform/tables/tables_p.h"

#include "platform/paths/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace dx::tables {

using detail::fail;

namespace {

bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Files that are removed when the restructuring ends, whatever way.
struct RemoveOnExit {
    QStringList files;
    ~RemoveOnExit()
    {
        for (const QString& f : files) QFile::remove(f);
    }
};

}  // namespace

void TTable::RestructureTable(const std::vector<TFieldDef>& fields)
{
    CheckInactive("RestructureTable");
    if (fields.empty()) fail(QStringLiteral("No field definitions"));
    for (size_t i = 0; i < fields.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (fields[i].Name.compare(fields[j].Name, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("Field '%1' is named twice").arg(fields[i].Name));

    // The exclusive open keeps every other user out until the new file has
    // taken the old one's place.
    TTable source;
    source.SetDatabaseName(DatabaseName());
    source.SetTableName(TableName());
    source.SetTableType(TableType());
    source.SetDefaultCodePage(DefaultCodePage());
    source.SetExclusive(true);
    source.Open();
    const QString path = source.FilePath();
    detail::refuseWhileBatched(path);
    if (QFileInfo(path).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
        fail(QStringLiteral("Table '%1': only Paradox tables can be restructured").arg(path));
    if (source.HasBlobFields())
        fail(QStringLiteral("Table '%1' has memo or BLOB fields and cannot be restructured").arg(path));

    const std::vector<TFieldDef> old = source.FieldDefs();
    const QStringList primary = source.PrimaryIndexFieldList();
    for (qsizetype k = 0; k < primary.size(); ++k) {
        const TFieldDef* had = nullptr;
        for (const TFieldDef& f : old)
            if (f.Name.compare(primary[k], Qt::CaseInsensitive) == 0) had = &f;
        if (qsizetype(fields.size()) <= k || !had
            || fields[k].Name.compare(primary[k], Qt::CaseInsensitive) != 0
            || fields[k].DataType != had->DataType)
            fail(QStringLiteral("Table '%1': the primary key fields must stay the leading fields "
                                "with their types")
                     .arg(path));
    }

    // Where each new field takes its values from (-1: a new, empty column).
    std::vector<int> from(fields.size(), -1);
    for (size_t i = 0; i < fields.size(); ++i)
        for (size_t j = 0; j < old.size(); ++j)
            if (fields[i].Name.compare(old[j].Name, Qt::CaseInsensitive) == 0) from[i] = int(j);

    std::vector<std::vector<QVariant>> rows;
    rows.reserve(source.RecordCount());
    for (int r = 0; r < source.RecordCount(); ++r) {
        const QVariant* values = source.RowValues(r);
        std::vector<QVariant> row(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            if (from[i] < 0) continue;
            try {
                row[i] = detail::coerce(values[from[i]], fields[i]);
            } catch (const EDatabaseError& e) {
                fail(QStringLiteral("Table '%1', record %2: %3").arg(path).arg(r + 1).arg(e.Message()));
            }
        }
        rows.push_back(std::move(row));
    }

    const QFileInfo fi(path);
    QString newFile;
    {
        QTemporaryFile tmp(fi.path() + QStringLiteral("/.dxrestructXXXXXX.DB"));
        if (!tmp.open()) fail(QStringLiteral("Cannot write to the folder of '%1'").arg(path));
        newFile = tmp.fileName();
    }
    const QFileInfo nfi(newFile);
    const QString newIndex = nfi.path() + QLatin1Char('/') + nfi.completeBaseName() + QStringLiteral(".PX");
    const QString oldIndex
        = dx::paths::resolve(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".PX"));
    const QString savedFile = newFile + QStringLiteral(".old");
    const QString savedIndex = newIndex + QStringLiteral(".old");
    RemoveOnExit cleanup {{newFile, newIndex, savedFile, savedIndex}};
    QFile::remove(newFile);

    detail::writeParadox(newFile, fields, int(primary.size()), source.CodePage(), source.OpenPassword(),
        fi.completeBaseName(), rows);

    // The new file must read back whole before it replaces anything.
    {
        TTable check;
        check.SetDatabaseName(nfi.path());
        check.SetTableName(nfi.fileName());
        check.SetDefaultCodePage(source.CodePage());
        check.Open();
        if (check.RecordCount() != int(rows.size()) || check.FieldCount() != int(fields.size()))
            fail(QStringLiteral("Table '%1': the restructured table did not read back whole").arg(path));
    }

    // The swap: the old files step aside, the new ones take their names,
    // and any failure on the way puts the old ones back.
    const bool hadIndex = QFileInfo::exists(oldIndex);
    if (hadIndex && !renameOver(oldIndex, savedIndex))
        fail(QStringLiteral("Cannot replace '%1'").arg(oldIndex));
    const auto restoreIndex = [&] {
        if (hadIndex)
            renameOver(savedIndex, oldIndex);
        else
            QFile::remove(oldIndex);
    };
    if (!renameOver(path, savedFile)) {
        restoreIndex();
        fail(QStringLiteral("Cannot replace '%1'").arg(path));
    }
    if (!renameOver(newFile, path)) {
        renameOver(savedFile, path);
        restoreIndex();
        fail(QStringLiteral("Cannot replace '%1'").arg(path));
    }
    if (QFileInfo::exists(newIndex) && !renameOver(newIndex, oldIndex)) {
        renameOver(savedFile, path);
        restoreIndex();
        fail(QStringLiteral("Cannot replace '%1'").arg(oldIndex));
    }
    source.Close();
}

}  // namespace dx::tables
