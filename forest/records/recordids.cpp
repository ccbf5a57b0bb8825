#include "forest/records/recordids.h"

#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>
#include <QLockFile>

#include <limits>
#include <memory>

using dx::tables::TDataSet;
using dx::tables::TDataSetState;
using dx::tables::TQuery;
using dx::tables::TTable;

namespace {

const QString kTableField = QStringLiteral("TABULKA");
const QString kIdField = QStringLiteral("ID");

// Puts the counter on the rows of the name: its current index must lead
// with the name column for the range.
void RangeOnName(TDataSet& counter, const QString& tableName)
{
    const QStringList fields = counter.IndexFields();
    if (fields.isEmpty() || fields.first().compare(kTableField, Qt::CaseInsensitive) != 0)
        counter.SetIndexFieldNames(kTableField);
    counter.SetRange({tableName}, {tableName});
}

// Opens the counter, or reads it again from its store when another process
// may have changed it since it was opened. A counter kept only in memory
// is left as it is: reopening would drop its rows.
void FreshCounter(TDataSet& counter, bool backedByStore)
{
    if (!counter.Active()) {
        counter.Open();
        return;
    }
    if (!backedByStore) return;
    // A row being edited would be lost by the reopening: it belongs to the
    // counter, so it is written first.
    PostIfEditing(counter);
    counter.Close();
    counter.Open();
}

}  // namespace

void PostIfEditing(TDataSet& dataSet)
{
    const TDataSetState s = dataSet.State();
    if (s == TDataSetState::dsEdit || s == TDataSetState::dsInsert) dataSet.Post();
}

QString IdCounterLockPath(const TDataSet& counter)
{
    if (auto* t = dynamic_cast<const TTable*>(&counter)) {
        const QString file = t->FilePath();
        return file.isEmpty() ? QString() : file + QStringLiteral(".idlock");
    }
    if (auto* q = dynamic_cast<const TQuery*>(&counter)) {
        if (q->InMemory() || !q->Connection()) return {};
        const QString db = q->Connection()->DatabaseName();
        if (db.isEmpty() || db == QLatin1String(":memory:")) return {};
        return db + QStringLiteral(".idlock");
    }
    return {};
}

qint32 TakeNextIdFromIdTable(TDataSet& counter, const QString& tableName, int lockTimeoutMs)
{
    const QString lockPath = IdCounterLockPath(counter);
    std::unique_ptr<QLockFile> lock;
    if (!lockPath.isEmpty()) {
        lock = std::make_unique<QLockFile>(lockPath);
        // A lock left by a program that died is taken over once it is this old;
        // the guarded step takes milliseconds.
        lock->setStaleLockTime(60000);
        if (!lock->tryLock(lockTimeoutMs))
            throw Exception(QStringLiteral("Čítač identifikátorů je zamčen jiným programem (") + lockPath
                + QStringLiteral("), identifikátor pro ") + tableName + QStringLiteral(" nelze přidělit."));
    }
    FreshCounter(counter, !lockPath.isEmpty());
    RangeOnName(counter, tableName);
    if (counter.IsEmpty()) {
        counter.Insert();
        counter.FieldByName(kTableField).SetAsString(tableName);
        counter.FieldByName(kIdField).SetAsInteger(0);
        counter.Post();
        RangeOnName(counter, tableName);
    }
    counter.First();
    const qint64 last
        = counter.FieldByName(kIdField).IsNull() ? 0 : counter.FieldByName(kIdField).AsInteger();
    // A damaged counter (negative, or at the end of the Integer range) must
    // not hand out an identifier that is no valid row identity.
    if (last < 0 || last >= std::numeric_limits<qint32>::max())
        throw Exception(QStringLiteral("Čítač identifikátorů tabulky ") + tableName
            + QStringLiteral(" má neplatnou hodnotu ") + QString::number(last) + QLatin1Char('.'));
    const qint32 next = qint32(last + 1);
    counter.Edit();
    counter.FieldByName(kIdField).SetAsInteger(next);
    counter.Post();  // written to the store at once, before the lock goes
    return next;
}

void AssignIdFromIdTable(TDataSet& counter, TDataSet& dataTable, const QString& tableName)
{
    // A new counter row used to post the data table first; the order does
    // not matter to the counter, and the row keeps its state otherwise.
    const qint32 id = TakeNextIdFromIdTable(counter, tableName);
    if (dataTable.State() != TDataSetState::dsInsert && dataTable.State() != TDataSetState::dsEdit)
        dataTable.Edit();
    dataTable.FieldByName(kIdField).SetAsInteger(id);
    dataTable.Post();
    if (!dataTable.IsEmpty()) {
        dataTable.Edit();
    } else {
        dx::ui::ui().message(QStringLiteral("Po přidání ID nejsou v tabulce \"") + dataTable.TableName()
            + QStringLiteral(" žádné řádky."));
    }
}
