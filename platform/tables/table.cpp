// TTable: one table file, Paradox or dBase, behind the common dataset.
//
// The format's reading and writing is its back end's (paradoxtable.cpp,
// dbasetable.cpp, chosen on Open by the file's type); this file holds what
// every table file needs: the file found case-insensitively, its lock, and
// its sharing.
//
// Several TTable objects may have one table open: each write raises a
// number shared by the opens of that file in this process, and the others
// re-read the file before their next move. Before a write every open also
// compares the file with what it last read or wrote, so rows written by
// another process are read first instead of being overwritten.
//
// While a write batch covers the table's folder (writebatch.h), a change is
// not written: the TTable that made it becomes the holder of the file's
// latest rows, and the other TTable objects on the file copy them from it
// (instead of re-reading the file) before their next move. The batch writes
// the holder's rows on Commit, in the back end's format.
#include "platform/tables/tablefile_p.h"
#include "platform/tables/writebatch.h"

#include "platform/encoding/codepage.h"
#include "platform/paths/paths.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

namespace dx::tables {

using detail::fail;

// ---- Session passwords ------------------------------------------------

namespace {
QStringList& passwordList()
{
    static QStringList list;
    return list;
}
}  // namespace

namespace Session {
void AddPassword(const QString& password)
{
    if (!passwordList().contains(password)) passwordList().append(password);
}
void RemovePassword(const QString& password) { passwordList().removeAll(password); }
void RemoveAllPasswords() { passwordList().clear(); }
QStringList Passwords() { return passwordList(); }
}  // namespace Session

// ---- Text in a table's code page ---------------------------------------------

namespace {
bool isUtf8(const QString& codepage)
{
    return codepage.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
        || codepage.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}
}  // namespace

QByteArray detail::encodeText(const QString& text, const QString& codepage)
{
    if (isUtf8(codepage)) return text.toUtf8();
    return dx::encoding::toCodePage(text, codepage.toLatin1().constData());
}

QString detail::decodeText(const QByteArray& bytes, const QString& codepage)
{
    if (isUtf8(codepage)) return QString::fromUtf8(bytes);
    return dx::encoding::fromCodePage(bytes, codepage.toLatin1().constData());
}

// ---- The open table file ---------------------------------------------------

namespace detail {

bool fileWritable(const QString& path)
{
    struct stat st { };
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0) return false;
    // The permission bits count for everyone: a file nobody may write is a
    // read-only one, also for a user whom the system would let write it.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(native.constData(), W_OK) == 0;
}

void refuseLinks(const QString& path, const QStringList& suffixes)
{
    const QFileInfo fi(path);
    QStringList files {path};
    for (const QString& suffix : suffixes)
        files << dx::paths::resolve(fi.path() + QLatin1Char('/') + fi.completeBaseName() + suffix);
    for (const QString& f : files)
        if (!f.isEmpty() && dx::paths::isLink(f))
            fail(QStringLiteral("'%1' is a link to another place; a table is never read or written "
                                "through a link")
                     .arg(f));
}

FileStamp fileStamp(const QString& path)
{
    FileStamp stamp;
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        stamp.inode = qint64(st.st_ino);
        stamp.size = qint64(st.st_size);
        stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return stamp;
}

std::shared_ptr<SharedTable> sharedTableFor(const QString& path)
{
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<SharedTable>> tables;
    const QString key = QFileInfo(path).canonicalFilePath();
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = tables.begin(); it != tables.end();)
        it = it->second.expired() ? tables.erase(it) : std::next(it);
    std::shared_ptr<SharedTable> shared = tables[key].lock();
    if (!shared) {
        shared = std::make_shared<SharedTable>();
        tables[key] = shared;
    }
    return shared;
}

void TableFile::markSeen()
{
    if (shared) seenGeneration = shared->generation.load();
    seenStamp = fileStamp(path);
}

void TableFile::markWritten()
{
    seenStamp = fileStamp(path);
    if (shared) {
        seenGeneration = ++shared->generation;
        shared->writtenGeneration = seenGeneration;
        shared->writtenStamp = seenStamp;
    }
}

void TableFile::markChangedInMemory()
{
    if (!shared) return;
    // The file still holds what this process wrote last and this open has
    // those rows: it stays the file this open has seen, or its next write
    // would take the file for another's and read it again.
    if (seenGeneration == shared->writtenGeneration && !(seenStamp == shared->writtenStamp)
        && fileStamp(path) == shared->writtenStamp)
        seenStamp = shared->writtenStamp;
    seenGeneration = ++shared->generation;
}

void TableFile::lookUpBatch() const
{
    // The number is read before the look-up: a change in between makes
    // the next call look again.
    const quint64 now = batchesVersion();
    if (now == m_batchesSeen) return;
    m_batch = canonicalDir.isEmpty() ? nullptr : batchCovering(canonicalDir, fileName);
    m_pending = batchedFile(m_batch, canonicalPath);
    m_batchesSeen = now;
}

WriteBatchState* TableFile::batch() const
{
    lookUpBatch();
    return m_batch;
}

BatchedFile* TableFile::pendingInBatch() const
{
    lookUpBatch();
    return m_pending;
}

QString TableFile::siblingPath(const QString& suffix) const
{
    const QFileInfo fi(path);
    return dx::paths::resolve(fi.path() + QLatin1Char('/') + fi.completeBaseName() + suffix);
}

// ---- A table file in a write batch -------------------------------------------

quint64 TableBatchFile::nextBatchFileSerial()
{
    static std::atomic<quint64> last {0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

TableBatchFile* TableBatchFile::find(const TableFile& file)
{
    return static_cast<TableBatchFile*>(file.pendingInBatch());
}

TableBatchFile& TableBatchFile::make(
    WriteBatchState* batch, const TableFile& file, const TableBackend& backend)
{
    BatchedFile* existing
        = batch == file.batch() ? file.pendingInBatch() : batchedFile(batch, file.canonicalPath);
    if (existing) return *static_cast<TableBatchFile*>(existing);
    std::unique_ptr<TableBatchFile> made = backend.newBatchFile();
    made->m_shared = file.shared;
    made->m_path = file.path;
    return static_cast<TableBatchFile&>(addBatchedFile(batch, file.canonicalPath, std::move(made)));
}

std::vector<const DataRow*> TableBatchFile::rows(bool anyOrder) const
{
    if (m_owner) return anyOrder ? m_owner->all() : m_owner->inPrimaryOrder();
    std::vector<const DataRow*> out;
    out.reserve(m_kept.size());
    for (const DataRow& r : m_kept) out.push_back(&r);
    return out;
}

void TableBatchFile::copyRows(TableBackend& backend, std::vector<DataRow>& out) const
{
    const std::vector<const DataRow*> latest = rows(true);  // the open sorts them itself
    out.clear();
    out.reserve(latest.size());
    for (const DataRow* r : latest) {
        DataRow copy;
        copy.values = r->values;
        copy.record = r->record;
        copy.store = r->store;
        copy.id = backend.idOfCopy(*r);
        out.push_back(std::move(copy));
    }
}

void TableBatchFile::changedBy(const TableRows* rows)
{
    m_owner = rows;
    m_kept.clear();
}

void TableBatchFile::keepRowsOf(const TableRows* rows)
{
    if (m_owner != rows) return;
    std::vector<DataRow> copy;
    for (const DataRow* r : this->rows()) copy.push_back(*r);
    m_owner = nullptr;
    m_kept = std::move(copy);
}

void TableBatchFile::forget()
{
    m_owner = nullptr;
    m_kept.clear();
    if (m_shared) ++m_shared->generation;
}

void TableBatchFile::committed()
{
    m_owner = nullptr;
    m_kept.clear();
    if (m_shared) {
        // The opens that saw the latest rows have what is now on disk.
        m_shared->writtenGeneration = m_shared->generation;
        m_shared->writtenStamp = fileStamp(m_path);
    }
}

}  // namespace detail

bool FileWritable(const QString& path) { return detail::fileWritable(path); }

// ---- TTable -------------------------------------------------------------

struct TTable::Impl {
    explicit Impl(const TTable& table) : rows(table) { }

    QString databaseName;
    QString tableName;
    TTableType tableType = TTableType::ttDefault;
    bool readOnly = false;
    bool exclusive = false;
    QString defaultCodePage = QStringLiteral("CP1250");

    // Open state: the file, its lock, and the format's back end.
    detail::TableFile file;
    std::unique_ptr<detail::TableBackend> backend;
    int lockFd = -1;
    // The serial of the file's pending state in a write batch for which the
    // table was found modifiable (0: none).
    mutable quint64 modifiableInBatch = 0;

    // The dataset's rows, for the back end and the write batch.
    struct Rows final : detail::TableRows {
        explicit Rows(const TTable& t) : table(t) { }
        std::vector<const Row*> all() const override { return table.AllRows(); }
        std::vector<const Row*> inPrimaryOrder() const override { return table.AllRowsInPrimaryOrder(); }
        const TTable& table;
    } rows;

    bool isDbase() const
    {
        if (tableType == TTableType::ttDBase) return true;
        if (tableType == TTableType::ttParadox) return false;
        return QFileInfo(tableName).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0;
    }

    // A table name given beside a folder names a file of that folder (or
    // below it), never one above it.
    void checkName() const
    {
        if (databaseName.isEmpty() || QFileInfo(tableName).isAbsolute()) return;
        const QStringList parts
            = QString(tableName).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
        if (parts.contains(QLatin1String("..")))
            fail(QStringLiteral("The table name '%1' leads out of the folder '%2'")
                     .arg(tableName, databaseName));
    }

    QString filePath() const
    {
        QString name = tableName;
        if (QFileInfo(name).suffix().isEmpty())
            name += isDbase() ? QStringLiteral(".DBF") : QStringLiteral(".DB");
        QString dir = databaseName;
        if (!dir.isEmpty() && !QFileInfo(name).isAbsolute() && !name.startsWith(QLatin1Char('\\')))
            name = dir + QLatin1Char('/') + name;
        return dx::paths::resolve(name);
    }

    // The pending state of the file in the batch, made on the first change.
    detail::TableBatchFile& batchFile(detail::WriteBatchState* batch)
    {
        return detail::TableBatchFile::make(batch, file, *backend);
    }

    void lock()
    {
        lockFd = ::open(QFile::encodeName(file.path).constData(), O_RDONLY | O_CLOEXEC);
        if (lockFd < 0) fail(QStringLiteral("Table '%1' does not exist").arg(file.path));
        if (::flock(lockFd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            ::close(lockFd);
            lockFd = -1;
            fail(exclusive
                    ? QStringLiteral("Table '%1' is in use by another user and cannot be "
                                     "opened exclusively")
                          .arg(file.path)
                    : QStringLiteral("Table '%1' is opened exclusively by another user").arg(file.path));
        }
    }

    void unlock()
    {
        if (lockFd >= 0) {
            ::flock(lockFd, LOCK_UN);
            ::close(lockFd);
            lockFd = -1;
        }
    }
};

TTable::TTable() : t(std::make_unique<Impl>(*this)) { }

TTable::~TTable() { Close(); }

QString TTable::DatabaseName() const { return t->databaseName; }
void TTable::SetDatabaseName(const QString& folder)
{
    CheckInactive("SetDatabaseName");
    t->databaseName = folder;
}
QString TTable::TableName() const { return t->tableName; }
void TTable::SetTableName(const QString& name)
{
    CheckInactive("SetTableName");
    t->tableName = name;
}
TTable::TTableType TTable::TableType() const { return t->tableType; }
void TTable::SetTableType(TTableType type)
{
    CheckInactive("SetTableType");
    t->tableType = type;
}
QString TTable::FilePath() const { return Active() ? t->file.path : t->filePath(); }
bool TTable::ReadOnly() const { return t->readOnly; }
void TTable::SetReadOnly(bool readOnly)
{
    CheckInactive("SetReadOnly");
    t->readOnly = readOnly;
}
bool TTable::Exclusive() const { return t->exclusive; }
void TTable::SetExclusive(bool exclusive)
{
    CheckInactive("SetExclusive");
    t->exclusive = exclusive;
}
QString TTable::DefaultCodePage() const { return t->defaultCodePage; }
void TTable::SetDefaultCodePage(const QString& codepage) { t->defaultCodePage = codepage; }
QString TTable::CodePage() const { return t->file.codePage; }

void TTable::DoOpen(std::vector<TFieldDef>& fields, std::vector<Row>& rows, QString& primary)
{
    if (t->tableName.isEmpty()) fail(QStringLiteral("No table name"));
    t->checkName();
    detail::TableFile& file = t->file;
    file = detail::TableFile();
    file.path = t->filePath();
    file.defaultCodePage = t->defaultCodePage;
    detail::refuseLinks(file.path, {QStringLiteral(".PX"), QStringLiteral(".MB")});
    if (!QFileInfo(file.path).isFile()) {
        if (QFileInfo::exists(file.path)) fail(QStringLiteral("'%1' is not a table file").arg(file.path));
        fail(QStringLiteral("Table '%1' does not exist").arg(file.path));
    }
    if (!QFileInfo(file.path).isReadable())
        fail(QStringLiteral("Table '%1' cannot be read: permission denied").arg(file.path));
    file.canonicalPath = QFileInfo(file.path).canonicalFilePath();
    file.canonicalDir = QFileInfo(file.canonicalPath).path();
    file.fileName = QFileInfo(file.canonicalPath).fileName();
    // A save that was cut short leaves the tables of the folder half
    // written: the originals go back first.
    detail::recoverIfInterrupted(file.canonicalDir);
    t->lock();
    try {
        t->backend = t->isDbase() ? detail::makeDbaseTable(file) : detail::makeParadoxTable(file);
        file.shared = detail::sharedTableFor(file.path);
        file.markSeen();
        t->backend->read(fields, rows, primary, false);
        // Rows changed in a write batch are read from memory.
        if (const detail::TableBatchFile* pending = detail::TableBatchFile::find(file))
            pending->copyRows(*t->backend, rows);
    } catch (...) {
        t->backend.reset();
        t->unlock();
        throw;
    }
}

void TTable::DoClose()
{
    if (detail::TableBatchFile* pending = detail::TableBatchFile::find(t->file))
        pending->keepRowsOf(&t->rows);
    t->unlock();
    t->file.shared.reset();
    t->backend.reset();
}

void TTable::DoReload(std::vector<Row>& rows)
{
    t->file.markSeen();
    if (const detail::TableBatchFile* pending = detail::TableBatchFile::find(t->file)) {
        pending->copyRows(*t->backend, rows);
        return;
    }
    std::vector<TFieldDef> fields;
    QString primary;
    t->backend->read(fields, rows, primary, true);
}

bool TTable::DoStableRowIds() const { return t->backend && t->backend->stableRowIds(); }

bool TTable::DoSourceChanged(bool beforeWrite) const
{
    const detail::TableFile& file = t->file;
    if (file.shared && file.shared->generation.load(std::memory_order_relaxed) != file.seenGeneration)
        return true;
    if (!beforeWrite) return false;
    // While a write batch holds changes of the file, the table's rows are
    // the batch's (a re-read copies them from there), not the file's: the
    // file is looked at before the first change in the batch, not before
    // every row.
    if (file.pendingInBatch()) return false;
    const detail::FileStamp now = detail::fileStamp(file.path);
    if (now == file.seenStamp) return false;
    // Written by this process since: unchanged when that write held the
    // rows this open has.
    return !(file.shared && file.shared->writtenGeneration == file.seenGeneration
        && now == file.shared->writtenStamp);
}

void TTable::DoFlush()
{
    if (t->file.batch()) return;  // the batch's commit makes its changes durable
    QStringList files {t->file.path};
    if (t->backend) files += t->backend->companionFiles();
    for (const QString& f : files) {
        if (f.isEmpty() || !QFileInfo::exists(f)) continue;
        // The contents and what is needed to read them back (the size): a
        // table rewritten in place keeps its other metadata.
        const int fd = ::open(QFile::encodeName(f).constData(), O_RDONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::fdatasync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok) fail(QStringLiteral("Cannot save the changes of '%1'").arg(f));
    }
}

bool TTable::DoCanModify() const
{
    if (t->readOnly || !t->backend) return false;
    // In a write batch the file is written once, by the commit: once the
    // table was found modifiable with changes of the file in the batch, the
    // file's and the folder's permissions are not looked at again for every
    // row appended. A commit that cannot write what was made read-only
    // meanwhile fails and leaves everything as it was.
    const detail::TableBatchFile* pending = detail::TableBatchFile::find(t->file);
    if (pending && pending->serial() == t->modifiableInBatch) return true;
    const bool can = t->backend->canModify() && detail::fileWritable(t->file.path);
    if (can && pending) t->modifiableInBatch = pending->serial();
    return can;
}

QString TTable::OpenPassword() const { return t->backend ? t->backend->password() : QString(); }
bool TTable::HasBlobFields() const { return t->backend && t->backend->hasBlobFields(); }

void TTable::DoPost(Row& row, bool inserted)
{
    // A record without fields has nothing to write: a new one would not
    // reach the file (a damaged header ends the field list at once).
    if (t->file.fields.empty())
        fail(QStringLiteral("Table '%1' has no fields; no record can be written to it").arg(t->file.path));
    t->backend->prepare(row, inserted, t->rows);
    if (detail::WriteBatchState* batch = t->file.batch()) {
        detail::TableBatchFile& pending = t->batchFile(batch);
        pending.posted(row, inserted);
        pending.changedBy(&t->rows);
        t->file.markChangedInMemory();
        return;
    }
    t->backend->post(row, inserted, t->rows);
}

void TTable::DoDelete(const Row& row)
{
    if (detail::WriteBatchState* batch = t->file.batch()) {
        detail::TableBatchFile& pending = t->batchFile(batch);
        pending.deleted(row);
        pending.changedBy(&t->rows);
        t->file.markChangedInMemory();
        return;
    }
    t->backend->remove(row, t->rows);
}

void TTable::DoEmpty()
{
    if (detail::WriteBatchState* batch = t->file.batch()) {
        detail::TableBatchFile& pending = t->batchFile(batch);
        pending.emptied();
        pending.changedBy(&t->rows);
        t->file.markChangedInMemory();
        return;
    }
    t->backend->empty();
}

void TTable::CreateTable(const std::vector<TIndexDef>& indexDefs) { TDataSet::CreateTable(indexDefs); }

void TTable::DoCreateTable(const std::vector<TFieldDef>& fields, const QStringList& primaryKey)
{
    if (t->tableName.isEmpty()) fail(QStringLiteral("No table name"));
    t->checkName();
    const QString file = t->filePath();
    detail::refuseLinks(file, {QStringLiteral(".PX"), QStringLiteral(".MB"), QStringLiteral(".cpg")});
    detail::refuseWhileBatched(file);
    // Another dataset holding the table open keeps it from being replaced.
    if (QFileInfo::exists(file)) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
            if (!free) fail(QStringLiteral("Table '%1' is in use").arg(file));
        }
    }
    if (t->isDbase())
        detail::createDbaseTable(file, fields, t->defaultCodePage);
    else
        detail::createParadoxTable(file, fields, int(primaryKey.size()), t->defaultCodePage);
}

void TTable::DoDeleteTable()
{
    t->checkName();
    const QString file = t->filePath();
    detail::refuseLinks(file, {QStringLiteral(".PX"), QStringLiteral(".MB"), QStringLiteral(".cpg")});
    detail::refuseWhileBatched(file);
    if (!QFileInfo::exists(file)) fail(QStringLiteral("Table '%1' does not exist").arg(file));
    if (!QFile::remove(file)) fail(QStringLiteral("Cannot delete table '%1'").arg(file));
    const QFileInfo fi(file);
    for (const char* ext : {".PX", ".MB", ".px", ".mb", ".cpg", ".CPG"}) {
        const QString side = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(ext);
        if (QFileInfo::exists(side)) QFile::remove(side);
    }
}

}  // namespace dx::tables