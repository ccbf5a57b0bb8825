#include "forest/storage/paradox98/workingcopy98.h"

#include "platform/paths/paths.h"
#include "platform/tables/writebatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <optional>

using dx::tables::EDatabaseError;
using dx::tables::TFieldDef;
using dx::tables::TTable;

namespace {

std::function<void(const QString&)>& BackHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

bool RenameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A name for a new file in the folder that no file has yet.
QString FreshName(const QString& folder, const QString& pattern)
{
    QTemporaryFile tmp(folder + QLatin1Char('/') + pattern);
    if (!tmp.open()) return QString();
    return tmp.fileName();  // removed when tmp goes; the name stays free
}

// Copies the file to a fresh name in the folder and makes it durable.
QString CopyInto(const QString& file, const QString& folder)
{
    const QString target = FreshName(folder, QStringLiteral(".dxcopyXXXXXX"));
    if (target.isEmpty() || !QFile::copy(file, target)) {
        if (!target.isEmpty()) QFile::remove(target);
        return QString();
    }
    QFile f(target);
    if (!f.open(QIODevice::ReadWrite) || f.size() != QFileInfo(file).size()) {
        QFile::remove(target);
        return QString();
    }
    f.flush();
    return target;
}

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

QString WorkingCopyRoot() { return dx::paths::writableRoot() + QStringLiteral("upgrade98"); }

void SetWorkingCopyBackHook(std::function<void(const QString&)> hook) { BackHook() = std::move(hook); }

void RestructureOnWorkingCopy(
    TTable& table, const std::vector<TFieldDef>& fields, const TWorkingCopySteps& steps)
{
    auto reached = [&](TWorkingCopyStep step, const QString& copyPath) {
        if (steps) steps(step, copyPath);
    };
    if (table.Active())
        throw EDatabaseError(QStringLiteral("Tabulka \"%1\" musí být zavřená.").arg(table.TableName()));
    const QString path = table.FilePath();
    const QFileInfo fi(path);
    if (!fi.isFile()) throw EDatabaseError(Text("Tabulka \"%1\" neexistuje.").arg(path));
    const QString folder = fi.absolutePath();
    const QString base = fi.completeBaseName();
    const QString index = dx::paths::resolve(folder + QLatin1Char('/') + base + QStringLiteral(".PX"));
    const bool hadIndex = QFileInfo(index).isFile();

    // A write batch of the folder keeps its changes in memory and writes
    // them over the files at its commit; files swapped under it would be
    // overwritten with the old layout. While one is active the table layer
    // restructures in place, refusing a table the batch has changed. Else
    // a batch is held here, so that none starts before the swap is done.
    std::optional<dx::tables::TWriteBatch> noBatch;
    try {
        noBatch.emplace(folder);
    } catch (const EDatabaseError&) {
        reached(TWorkingCopyStep::Changing, QString());
        table.RestructureTable(fields);
        reached(TWorkingCopyStep::Changed, QString());
        reached(TWorkingCopyStep::CopiedBack, QString());
        return;
    }

    // Nobody else may use the table until the new files stand in place.
    TTable guard;
    guard.SetDatabaseName(folder);
    guard.SetTableName(fi.fileName());
    guard.SetTableType(table.TableType());
    guard.SetDefaultCodePage(table.DefaultCodePage());
    guard.SetExclusive(true);
    guard.Open();

    reached(TWorkingCopyStep::Copying, QString());
    QDir().mkpath(WorkingCopyRoot());
    QTemporaryDir work(WorkingCopyRoot() + QStringLiteral("/XXXXXX"));
    if (!work.isValid())
        throw EDatabaseError(
            Text("Nelze vytvořit pracovní kopii tabulky \"%1\" v \"%2\".").arg(path, WorkingCopyRoot()));
    const QString copyDb = work.filePath(fi.fileName());
    const QString copyPx = work.filePath(base + QStringLiteral(".PX"));
    if (!QFile::copy(path, copyDb) || (hadIndex && !QFile::copy(index, copyPx)))
        throw EDatabaseError(Text("Nelze vytvořit pracovní kopii tabulky \"%1\".").arg(path));
    reached(TWorkingCopyStep::CopyMade, copyDb);

    TTable copy;
    copy.SetDatabaseName(work.path());
    copy.SetTableName(fi.fileName());
    copy.SetTableType(table.TableType());
    copy.SetDefaultCodePage(table.DefaultCodePage());
    reached(TWorkingCopyStep::Changing, copyDb);
    copy.RestructureTable(fields);
    reached(TWorkingCopyStep::Changed, copyDb);

    // The copy back: the new files first land beside the original under
    // names of their own, then take the original's names in one short swap
    // that puts the original back when any step fails.
    QString newDb, newPx;
    auto dropNew = [&] {
        if (!newDb.isEmpty()) QFile::remove(newDb);
        if (!newPx.isEmpty()) QFile::remove(newPx);
    };
    try {
        if (BackHook()) BackHook()(work.path());
        newDb = CopyInto(copyDb, folder);
        if (newDb.isEmpty()) throw EDatabaseError(Text("nelze zapsat do složky \"%1\"").arg(folder));
        if (QFileInfo(copyPx).isFile()) {
            newPx = CopyInto(copyPx, folder);
            if (newPx.isEmpty()) throw EDatabaseError(Text("nelze zapsat do složky \"%1\"").arg(folder));
        }
    } catch (const std::exception& e) {
        dropNew();
        throw EDatabaseError(
            Text("Upravenou tabulku \"%1\" nelze zapsat zpět (%2); tabulka zůstala beze změny.")
                .arg(path, QString::fromUtf8(e.what())));
    }

    const QString savedDb = FreshName(folder, QStringLiteral(".dxoldXXXXXX"));
    const QString savedPx = FreshName(folder, QStringLiteral(".dxoldXXXXXX"));
    const QString indexTarget = hadIndex ? index : folder + QLatin1Char('/') + base + QStringLiteral(".PX");
    auto failSwap = [&](const QString& what) {
        dropNew();
        throw EDatabaseError(
            Text("Upravenou tabulku \"%1\" nelze zapsat zpět (%2); tabulka zůstala beze změny.")
                .arg(path, what));
    };
    if (savedDb.isEmpty() || savedPx.isEmpty()) failSwap(Text("nelze zapsat do složky \"%1\"").arg(folder));
    if (hadIndex && !RenameOver(index, savedPx)) failSwap(Text("nelze přejmenovat \"%1\"").arg(index));
    auto restoreIndex = [&] {
        if (hadIndex) RenameOver(savedPx, index);
    };
    if (!RenameOver(path, savedDb)) {
        restoreIndex();
        failSwap(Text("nelze přejmenovat \"%1\"").arg(path));
    }
    if (!RenameOver(newDb, path)) {
        RenameOver(savedDb, path);
        restoreIndex();
        failSwap(Text("nelze přejmenovat \"%1\"").arg(newDb));
    }
    newDb.clear();
    if (!newPx.isEmpty()) {
        if (!RenameOver(newPx, indexTarget)) {
            RenameOver(savedDb, path);
            restoreIndex();
            failSwap(Text("nelze přejmenovat \"%1\"").arg(newPx));
        }
        newPx.clear();
    } else if (hadIndex) {
        // The changed table has no primary index any more: its old one goes.
        QFile::remove(savedPx);
    }
    QFile::remove(savedDb);
    QFile::remove(savedPx);
    guard.Close();
    reached(TWorkingCopyStep::CopiedBack, copyDb);
}
