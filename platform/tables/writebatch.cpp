// Write batches: the registry of active batches and the journalled commit.
//
// The journal of a folder is the hidden subfolder ".dxbatch". A commit
// builds it under another name (".dxbatch-new": copies of the original
// files, the new contents and a manifest, each synced) and renames it into
// place only when it is complete, so a kill while it is being built leaves
// no journal, only leftovers that are removed; nothing has been written in
// place yet then. Once ".dxbatch" exists, the tables are written in place;
// the journal is then renamed away (".dxbatch-done") and removed. Recovery
// copies the originals of a ".dxbatch" back over the tables (in place, and
// removes files the commit created) and removes it the same way.
//
// A batch holds an exclusive lock (flock) on the folder itself while it is
// active, so that two processes cannot run batches on one folder and a
// recovery in another process waits for a commit to end instead of undoing
// it while it runs.
#include "platform/tables/writebatch.h"

#include "platform/tables/tables_p.h"

#include "platform/paths/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace dx::tables {

using detail::fail;

namespace detail {

struct WriteBatchState {
    QString dir;            // canonical folder
    QStringList immediate;  // file names (or base names), as given
    int dirFd = -1;         // holds the folder lock
    // Files changed in the batch, by canonical path, in the order of their
    // first change.
    std::vector<std::pair<QString, std::unique_ptr<BatchedFile>>> files;
};

namespace {

std::mutex g_registryMutex;
std::map<QString, WriteBatchState*>& registry()
{
    static std::map<QString, WriteBatchState*> batches;
    return batches;
}

std::function<void(const char*, int)>& testHook()
{
    static std::function<void(const char*, int)> hook;
    return hook;
}

void step(const char* name, int index)
{
    if (testHook()) testHook()(name, index);
}

const QString kJournal = QStringLiteral(".dxbatch");
const QString kStaging = QStringLiteral(".dxbatch-new");
const QString kDone = QStringLiteral(".dxbatch-done");
const QString kManifest = QStringLiteral("manifest");
const QByteArray kManifestEnd = "end\n";

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

void syncPath(const QString& path)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(QStringLiteral("Cannot open '%1': %2").arg(path, errnoText()));
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) {
        errno = err;
        fail(QStringLiteral("Cannot save '%1': %2").arg(path, errnoText()));
    }
}

// Writes all bytes of src to fd from its start, then cuts the file there
// and syncs it.
void copyToFd(const QString& from, int out, const QString& to)
{
    const int in = ::open(nativePath(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) fail(QStringLiteral("Cannot read '%1': %2").arg(from, errnoText()));
    off_t written = 0;
    // The kernel copies the bytes itself where it can (tens of MB per
    // commit, twice, otherwise each time through a buffer here).
    for (off_t inAt = 0;;) {
        off_t outAt = written;
        const ssize_t n = ::copy_file_range(in, &inAt, out, &outAt, size_t(1) << 30, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0 && written == 0
                && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP
                    || errno == EBADF))
                break;   // not here: copied through the buffer below
            if (n < 0) {
                const QString why = errnoText();
                ::close(in);
                fail(QStringLiteral("Cannot write '%1': %2").arg(to, why));
            }
            ::close(in);
            if (::ftruncate(out, written) != 0 || ::fsync(out) != 0)
                fail(QStringLiteral("Cannot write '%1': %2").arg(to, errnoText()));
            return;
        }
        written += n;
    }
    std::vector<char> buf(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            const QString why = errnoText();
            ::close(in);
            fail(QStringLiteral("Cannot read '%1': %2").arg(from, why));
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, buf.data() + done, size_t(n - done), written);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                const QString why = errnoText();
                ::close(in);
                fail(QStringLiteral("Cannot write '%1': %2").arg(to, why));
            }
            done += w;
            written += w;
        }
    }
    ::close(in);
    if (::ftruncate(out, written) != 0 || ::fsync(out) != 0)
        fail(QStringLiteral("Cannot write '%1': %2").arg(to, errnoText()));
}

// A new file holding a copy of from, synced.
void copyToNewFile(const QString& from, const QString& to)
{
    const int out = ::open(nativePath(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) fail(QStringLiteral("Cannot write '%1': %2").arg(to, errnoText()));
    try {
        copyToFd(from, out, to);
    } catch (...) {
        ::close(out);
        throw;
    }
    ::close(out);
}

// Replaces the contents of `to` with those of `from` in place: the file
// keeps its inode, and so the locks others hold on it. Creates it when it
// does not exist, keeping the permissions of `from`.
void copyInPlace(const QString& from, const QString& to)
{
    struct stat st { };
    const mode_t mode = ::stat(nativePath(from).constData(), &st) == 0 ? (st.st_mode & 0777) : 0644;
    const int out = ::open(nativePath(to).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
    if (out < 0) fail(QStringLiteral("Cannot write '%1': %2").arg(to, errnoText()));
    try {
        copyToFd(from, out, to);
    } catch (...) {
        ::close(out);
        throw;
    }
    ::close(out);
}

void removeTree(const QString& path)
{
    if (QFileInfo::exists(path)) QDir(path).removeRecursively();
}

// Renames a journal folder away and removes it: a kill in between leaves a
// folder that recovery only removes.
void retireJournal(const QString& dir, const QString& journal)
{
    const QString done = dir + QLatin1Char('/') + kDone;
    removeTree(done);
    if (::rename(nativePath(journal).constData(), nativePath(done).constData()) != 0)
        fail(QStringLiteral("Cannot remove the journal '%1': %2").arg(journal, errnoText()));
    syncPath(dir);
    removeTree(done);
}

struct ManifestEntry {
    int index = 0;
    bool existed = false;
    QString target;  // file name in the folder
};

QByteArray manifestLine(const ManifestEntry& e)
{
    return QByteArray::number(e.index) + '\t' + (e.existed ? '1' : '0') + '\t'
        + e.target.toUtf8().toPercentEncoding() + '\n';
}

std::vector<ManifestEntry> readManifest(const QString& journal)
{
    QFile f(journal + QLatin1Char('/') + kManifest);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("The journal '%1' has no manifest").arg(journal));
    const QByteArray all = f.readAll();
    if (!all.endsWith(kManifestEnd))
        fail(QStringLiteral("The manifest of the journal '%1' is incomplete").arg(journal));
    std::vector<ManifestEntry> entries;
    const QList<QByteArray> lines = all.left(all.size() - kManifestEnd.size()).split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty()) continue;
        const QList<QByteArray> parts = line.split('\t');
        bool ok = parts.size() == 3;
        ManifestEntry e;
        if (ok) e.index = parts[0].toInt(&ok);
        if (ok) {
            e.existed = parts[1] == "1";
            e.target = QString::fromUtf8(QByteArray::fromPercentEncoding(parts[2]));
            ok = !e.target.isEmpty() && !e.target.contains(QLatin1Char('/')) && e.target != QLatin1String(".")
                && e.target != QLatin1String("..");
        }
        if (!ok) fail(QStringLiteral("The manifest of the journal '%1' is damaged").arg(journal));
        entries.push_back(e);
    }
    return entries;
}

QString originalName(int index) { return QStringLiteral("O%1").arg(index); }
QString newName(int index) { return QStringLiteral("N%1").arg(index); }

// Copies the originals of a complete journal back and removes it.
void restoreJournal(const QString& dir, const QString& journal)
{
    for (const ManifestEntry& e : readManifest(journal)) {
        const QString target = dir + QLatin1Char('/') + e.target;
        if (e.existed) {
            copyInPlace(journal + QLatin1Char('/') + originalName(e.index), target);
        } else if (QFileInfo::exists(target) && !QFile::remove(target)) {
            fail(QStringLiteral("Cannot remove '%1'").arg(target));
        }
    }
    syncPath(dir);
    retireJournal(dir, journal);
}

// Whether a journal holds its manifest, and the original (when the file
// existed) and the new contents of every file of the manifest (rule 3).
[[maybe_unused]] bool journalComplete(const QString& journal, const std::vector<ManifestEntry>& entries)
{
    QFile manifest(journal + QLatin1Char('/') + kManifest);
    if (!manifest.open(QIODevice::ReadOnly) || !manifest.readAll().endsWith(kManifestEnd)) return false;
    for (const ManifestEntry& e : entries) {
        if (!QFileInfo::exists(journal + QLatin1Char('/') + newName(e.index))) return false;
        if (e.existed && !QFileInfo::exists(journal + QLatin1Char('/') + originalName(e.index)))
            return false;
    }
    return true;
}

// Locks the folder against batches of other processes. Waits up to a while
// when wait is true (a commit is short); -1 when the lock is not had.
int lockFolder(const QString& dir, bool wait)
{
    const int fd = ::open(nativePath(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(QStringLiteral("Cannot open the folder '%1': %2").arg(dir, errnoText()));
    for (int attempt = 0;; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            fail(QStringLiteral("Cannot lock the folder '%1': %2").arg(dir, errnoText()));
        }
        if (!wait || attempt >= 300) {
            ::close(fd);
            return -1;
        }
        QThread::msleep(50);
    }
}

void unlockFolder(int fd)
{
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
}

QString canonicalFolder(const QString& folder)
{
    const QString resolved = dx::paths::resolve(folder);
    const QFileInfo fi(resolved);
    if (resolved.isEmpty() || !fi.isDir()) fail(QStringLiteral("The folder '%1' does not exist").arg(folder));
    return fi.canonicalFilePath();
}

bool ownsBatch(const QString& dir)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return registry().count(dir) > 0;
}

// Recovery with the folder lock already held: lockFd is the lock this
// recovery took, -1 when this process's batch on the folder holds it.
bool recoverLocked(const QString& dir, [[maybe_unused]] int lockFd)
{
    assert(lockFd >= 0 || ownsBatch(dir));   // rule 6
    removeTree(dir + QLatin1Char('/') + kStaging);
    removeTree(dir + QLatin1Char('/') + kDone);
    const QString journal = dir + QLatin1Char('/') + kJournal;
    if (!QFileInfo(journal).isDir()) return false;
    if (!QFileInfo::exists(journal + QLatin1Char('/') + kManifest)) {
        // Retired after the commit had written everything.
        removeTree(journal);
        return false;
    }
    try {
        restoreJournal(dir, journal);
    } catch (const std::exception& e) {
        fail(QStringLiteral("The tables in '%1' were left half saved and cannot be restored: %2")
                 .arg(dir, ExceptionText(e)));
    }
    return true;
}

bool leftoversIn(const QString& dir)
{
    for (const QString& name : {kJournal, kStaging, kDone})
        if (QFileInfo::exists(dir + QLatin1Char('/') + name)) return true;
    return false;
}

bool recover(const QString& dir)
{
    // Nothing to do: no need to wait for a batch another program has open.
    if (!leftoversIn(dir)) return false;
    if (ownsBatch(dir)) return recoverLocked(dir, -1);
    const int fd = lockFolder(dir, true);
    if (fd < 0) fail(QStringLiteral("The tables in '%1' are being saved by another program").arg(dir));
    try {
        const bool restored = recoverLocked(dir, fd);
        unlockFolder(fd);
        return restored;
    } catch (...) {
        unlockFolder(fd);
        throw;
    }
}

}  // namespace

WriteBatchState* batchCovering(const QString& canonicalDir, const QString& fileName)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = registry().find(canonicalDir);
    if (it == registry().end()) return nullptr;
    assert(it->second->dirFd >= 0);   // rule 1: an active batch holds the folder's lock
    const QString base = QFileInfo(fileName).completeBaseName();
    for (const QString& name : it->second->immediate) {
        if (name.compare(fileName, Qt::CaseInsensitive) == 0) return nullptr;
        if (QFileInfo(name).suffix().isEmpty() && name.compare(base, Qt::CaseInsensitive) == 0)
            return nullptr;
    }
    return it->second;
}

BatchedFile* batchedFile(WriteBatchState* batch, const QString& canonicalPath)
{
    if (!batch) return nullptr;
    for (auto& [path, file] : batch->files)
        if (path == canonicalPath) return file.get();
    return nullptr;
}

BatchedFile& addBatchedFile(
    WriteBatchState* batch, const QString& canonicalPath, std::unique_ptr<BatchedFile> file)
{
    // Rule 2: one pending state per file, for files of the batch's folder
    // that are not immediate ones.
    assert(batch && !batchedFile(batch, canonicalPath));
    assert(QFileInfo(canonicalPath).path() == batch->dir);
    assert(batchCovering(batch->dir, QFileInfo(canonicalPath).fileName()) == batch);
    batch->files.emplace_back(canonicalPath, std::move(file));
    return *batch->files.back().second;
}

void refuseWhileBatched(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists()) return;
    const QString canonical = fi.canonicalFilePath();
    WriteBatchState* batch = batchCovering(QFileInfo(canonical).path(), fi.fileName());
    if (batchedFile(batch, canonical))
        fail(QStringLiteral("Table '%1' has unsaved changes of a write batch").arg(path));
}

void recoverIfInterrupted(const QString& dir) { recover(dir); }

void setWriteBatchTestHook(std::function<void(const char*, int)> hook) { testHook() = std::move(hook); }

}  // namespace detail

// ---- TWriteBatch --------------------------------------------------------

struct TWriteBatch::State {
    detail::WriteBatchState batch;
    bool active = false;
};

TWriteBatch::TWriteBatch(const QString& folder, const QStringList& immediate)
    : m_state(std::make_unique<State>())
{
    const QString dir = detail::canonicalFolder(folder);
    if (detail::ownsBatch(dir)) fail(QStringLiteral("The folder '%1' already has a write batch").arg(dir));
    const int fd = detail::lockFolder(dir, false);
    if (fd < 0) fail(QStringLiteral("The folder '%1' already has a write batch in another program").arg(dir));
    try {
        detail::recoverLocked(dir, fd);
    } catch (...) {
        detail::unlockFolder(fd);
        throw;
    }
    m_state->batch.dir = dir;
    m_state->batch.immediate = immediate;
    m_state->batch.dirFd = fd;
    {
        std::lock_guard<std::mutex> lock(detail::g_registryMutex);
        assert(!detail::registry().count(dir));   // rule 1
        detail::registry()[dir] = &m_state->batch;
    }
    m_state->active = true;
}

TWriteBatch::~TWriteBatch()
{
    if (m_state->active) Rollback();
}

bool TWriteBatch::Active() const { return m_state->active; }
QString TWriteBatch::Folder() const { return m_state->batch.dir; }

namespace {

// Ends the batch: no longer covers the folder; the pending states are
// forgotten or told that they are on disk.
void endBatch(detail::WriteBatchState& batch, bool committed)
{
    {
        std::lock_guard<std::mutex> lock(detail::g_registryMutex);
        detail::registry().erase(batch.dir);
    }
    std::vector<std::pair<QString, std::unique_ptr<detail::BatchedFile>>> files = std::move(batch.files);
    batch.files.clear();
    for (auto& entry : files) {
        if (committed)
            entry.second->committed();
        else
            entry.second->forget();
    }
    detail::unlockFolder(batch.dirFd);
    batch.dirFd = -1;
    // Rule 7: the ended batch covers nothing and holds nothing.
    assert(batch.files.empty());
    assert(!detail::ownsBatch(batch.dir));
}

}  // namespace

void TWriteBatch::Rollback()
{
    if (!m_state->active) return;
    m_state->active = false;
    endBatch(m_state->batch, false);
}

void TWriteBatch::Commit()
{
    if (!m_state->active) fail(QStringLiteral("The write batch has ended"));
    detail::WriteBatchState& batch = m_state->batch;
    const QString dir = batch.dir;
    m_state->active = false;
    if (batch.files.empty()) {
        endBatch(batch, true);
        return;
    }
    const QString staging = dir + QLatin1Char('/') + detail::kStaging;
    const QString journal = dir + QLatin1Char('/') + detail::kJournal;

    // 1. The journal, built aside and renamed into place when complete.
    std::vector<detail::ManifestEntry> entries;
    std::vector<QString> newFiles;
    try {
        detail::removeTree(staging);
        if (!QDir().mkdir(staging))
            fail(QStringLiteral("Cannot save the changes: the folder '%1' is not writable").arg(dir));
        int index = 0;
        QByteArray manifest;
        for (auto& [path, file] : batch.files) {
            const auto written = file->writeNew(staging, QStringLiteral("T%1_").arg(index));
            for (const auto& [target, staged] : written) {
                detail::ManifestEntry e;
                e.index = int(entries.size());
                e.target = QFileInfo(target).fileName();
                assert(std::none_of(entries.begin(), entries.end(), [&](const detail::ManifestEntry& o) {
                    return o.target == e.target;
                }));   // rule 4
                e.existed = QFileInfo::exists(target);
                const QString fresh = staging + QLatin1Char('/') + detail::newName(e.index);
                if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(fresh).constData())
                    != 0)
                    fail(QStringLiteral("Cannot write '%1': %2").arg(fresh, detail::errnoText()));
                // The new contents need not be on disk yet: a commit cut
                // short puts the originals back, and the tables are synced
                // once written.
                if (e.existed)
                    detail::copyToNewFile(target, staging + QLatin1Char('/') + detail::originalName(e.index));
                manifest += detail::manifestLine(e);
                entries.push_back(e);
                newFiles.push_back(fresh);
            }
            detail::step("staged", index);
            ++index;
        }
        manifest += detail::kManifestEnd;
        {
            const QString mf = staging + QLatin1Char('/') + detail::kManifest;
            QFile f(mf);
            if (!f.open(QIODevice::WriteOnly) || f.write(manifest) != manifest.size() || !f.flush())
                fail(QStringLiteral("Cannot write '%1'").arg(mf));
            f.close();
            detail::syncPath(mf);
        }
        detail::syncPath(staging);
        if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(journal).constData()) != 0)
            fail(QStringLiteral("Cannot write the journal '%1': %2").arg(journal, detail::errnoText()));
        detail::syncPath(dir);
    } catch (const std::exception& e) {
        detail::removeTree(staging);
        endBatch(batch, false);
        fail(QStringLiteral("The changes to the tables in '%1' could not be saved: %2")
                 .arg(dir, ExceptionText(e)));
    }
    // 2. The tables, in place.
    [[maybe_unused]] size_t written = 0;
    [[maybe_unused]] bool synced = false;
    assert(detail::journalComplete(journal, entries));   // rule 3
    try {
        detail::step("journaled", 0);
        for (size_t i = 0; i < entries.size(); ++i) {
            detail::copyInPlace(journal + QLatin1Char('/') + detail::newName(entries[i].index),
                dir + QLatin1Char('/') + entries[i].target);
            detail::step("written", int(i));
            ++written;
        }
        detail::syncPath(dir);
        synced = true;
    } catch (const std::exception& e) {
        QString restoreError;
        try {
            detail::restoreJournal(dir, journal);
        } catch (const std::exception& again) {
            restoreError = ExceptionText(again);
        }
        endBatch(batch, false);
        if (!restoreError.isEmpty())
            fail(QStringLiteral("The changes to the tables in '%1' could not be saved (%2), and "
                                "the tables could not be restored (%3); they will be restored "
                                "when they are next opened")
                     .arg(dir, ExceptionText(e), restoreError));
        fail(QStringLiteral("The changes to the tables in '%1' could not be saved: %2")
                 .arg(dir, ExceptionText(e)));
    }

    // 3. Done: the journal goes. A failure here leaves the new tables and a
    // journal that would put the old ones back; it has to go.
    assert(written == entries.size() && synced);   // rule 5
    try {
        detail::retireJournal(dir, journal);
    } catch (const std::exception&) {
        // A journal without its manifest is one that was retired.
        QFile::remove(journal + QLatin1Char('/') + detail::kManifest);
        detail::removeTree(journal);
    }
    endBatch(batch, true);
    detail::step("done", 0);
}

bool RecoverWriteBatch(const QString& folder) { return detail::recover(detail::canonicalFolder(folder)); }

}  // namespace dx::tables
