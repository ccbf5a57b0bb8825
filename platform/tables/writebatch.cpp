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

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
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
// Raised after every change of what batchCovering and batchedFile answer.
std::atomic<quint64> g_batchesVersion {1};

void batchesChanged() { g_batchesVersion.fetch_add(1, std::memory_order_acq_rel); }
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

// The kind of a name in the folder, the name itself looked at (a link is
// a link, never what it points to).
enum class NameKind { Missing, File, Folder, Link, Other };

NameKind nameKind(const QString& path)
{
    struct stat st { };
    if (::lstat(nativePath(path).constData(), &st) != 0) return NameKind::Missing;
    if (S_ISLNK(st.st_mode)) return NameKind::Link;
    if (S_ISREG(st.st_mode)) return NameKind::File;
    if (S_ISDIR(st.st_mode)) return NameKind::Folder;
    return NameKind::Other;
}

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
    // Neither a table nor a file of the journal is ever a link: one is
    // never followed out of the folder.
    const int in = ::open(nativePath(from).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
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
                break;  // not here: copied through the buffer below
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
    const int out
        = ::open(nativePath(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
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
    const int out = ::open(nativePath(to).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
    if (out < 0) fail(QStringLiteral("Cannot write '%1': %2").arg(to, errnoText()));
    try {
        copyToFd(from, out, to);
    } catch (...) {
        ::close(out);
        throw;
    }
    ::close(out);
}

// Removes a folder of the journal's and what it holds (links in it as
// links). A name that is not a folder of its own (a link, a file) is never
// removed or followed: that is refused.
void removeTree(const QString& path)
{
    switch (nameKind(path)) {
    case NameKind::Missing:
        return;
    case NameKind::Folder:
        QDir(path).removeRecursively();
        return;
    default:
        fail(QStringLiteral("'%1' is a link or another file, not a journal folder of the tables; "
                            "it is left as it is and the tables of its folder are not used")
                 .arg(path));
    }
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

// What the commit saw of a file it writes: its size and modification
// time before the commit (-1 when it did not exist) and the size of the
// new contents. Journals of earlier versions have no stamps (known false).
struct ManifestEntry {
    int index = 0;
    bool existed = false;
    QString target;  // file name in the folder
    bool stamped = false;
    qint64 size = -1, mtimeNs = -1, newSize = -1;
};

QByteArray manifestLine(const ManifestEntry& e)
{
    QByteArray line = QByteArray::number(e.index) + '\t' + (e.existed ? '1' : '0') + '\t'
        + e.target.toUtf8().toPercentEncoding();
    if (e.stamped)
        line += '\t' + QByteArray::number(e.size) + '\t' + QByteArray::number(e.mtimeNs) + '\t'
            + QByteArray::number(e.newSize);
    return line + '\n';
}

// Whether a name from a journal is a plain file name of the folder: no
// separator of either kind, no "..", nothing the folder's own journal uses.
bool plainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && !name.contains(QChar(0)) && name != QLatin1String(".")
        && !name.startsWith(kJournal);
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
        // index, existed, name; since stamps were kept also the size and
        // modification time the file had and the size of its new contents.
        const QList<QByteArray> parts = line.split('\t');
        bool ok = parts.size() == 3 || parts.size() == 6;
        ManifestEntry e;
        if (ok) e.index = parts[0].toInt(&ok);
        if (ok) ok = e.index >= 0 && (parts[1] == "1" || parts[1] == "0");
        if (ok && parts.size() == 6) {
            e.stamped = true;
            bool a = false, b = false, c = false;
            e.size = parts[3].toLongLong(&a);
            e.mtimeNs = parts[4].toLongLong(&b);
            e.newSize = parts[5].toLongLong(&c);
            ok = a && b && c;
        }
        if (ok) {
            e.existed = parts[1] == "1";
            e.target = QString::fromUtf8(QByteArray::fromPercentEncoding(parts[2]));
            if (!plainFileName(e.target))
                fail(QStringLiteral("The journal '%1' names '%2', which is not a file of its folder; "
                                    "nothing was restored")
                         .arg(journal, e.target));
        }
        if (!ok) fail(QStringLiteral("The manifest of the journal '%1' is damaged").arg(journal));
        entries.push_back(e);
    }
    return entries;
}

QString originalName(int index) { return QStringLiteral("O%1").arg(index); }
QString newName(int index) { return QStringLiteral("N%1").arg(index); }

// The whole of a file that must be a plain file (never a link).
QByteArray readPlainFile(const QString& path)
{
    if (nameKind(path) != NameKind::File)
        fail(QStringLiteral("'%1' is missing or is not a plain file").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot read '%1': %2").arg(path, f.errorString()));
    return f.readAll();
}

// Whether the file in the folder is one the commit of the journal left:
// untouched (the size and modification time it saw), or written by it over
// the original from the start (every byte the new contents' or the
// original's at its place; whole pages of zeros where a power cut lost
// what was written). Anything else was put there since (a copy from
// elsewhere) and is not the commit's to undo. why: what is wrong.
bool leftByCommit(const QString& target, const QString& journal, const ManifestEntry& e, QString& why)
{
    const NameKind kind = nameKind(target);
    if (kind == NameKind::Missing) return true;
    if (kind != NameKind::File) {
        why = QStringLiteral("'%1' is a link or not a plain file").arg(target);
        return false;
    }
    struct stat st { };
    if (::lstat(nativePath(target).constData(), &st) != 0) return true;
    const qint64 mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (e.stamped && e.existed) {
        if (qint64(st.st_size) == e.size && mtimeNs == e.mtimeNs) return true;
        if (mtimeNs < e.mtimeNs) {
            why = QStringLiteral("'%1' is older than the table the save found").arg(target);
            return false;
        }
    }
    const QByteArray now = readPlainFile(target);
    const QByteArray fresh = readPlainFile(journal + QLatin1Char('/') + newName(e.index));
    const QByteArray old
        = e.existed ? readPlainFile(journal + QLatin1Char('/') + originalName(e.index)) : QByteArray();
    if (e.stamped && (fresh.size() != e.newSize || (e.existed && old.size() != e.size))) {
        why = QStringLiteral("the journal's copies of '%1' are not the ones it recorded").arg(target);
        return false;
    }
    if (now.size() > std::max(old.size(), fresh.size())) {
        why = QStringLiteral("'%1' is larger than both its saved and its former contents").arg(target);
        return false;
    }
    constexpr qsizetype kPage = 4096;
    for (qsizetype page = 0; page < now.size(); page += kPage) {
        const qsizetype end = std::min(page + kPage, now.size());
        bool zeros = true;
        bool ok = true;
        for (qsizetype i = page; i < end; ++i) {
            const char c = now[i];
            zeros = zeros && c == 0;
            ok = ok && ((i < fresh.size() && fresh[i] == c) || (i < old.size() && old[i] == c));
        }
        if (!ok && !zeros) {
            why = QStringLiteral("'%1' holds data that is neither its saved nor its former contents")
                      .arg(target);
            return false;
        }
    }
    return true;
}

// Copies the originals of a complete journal back and removes it. Nothing
// is restored unless every file of the journal is one its commit left
// (leftByCommit): a table copied in since is reported, never replaced.
void restoreJournal(const QString& dir, const QString& journal)
{
    if (nameKind(journal + QLatin1Char('/') + kManifest) != NameKind::File)
        fail(QStringLiteral("The manifest of the journal '%1' is a link or not a plain file").arg(journal));
    const std::vector<ManifestEntry> entries = readManifest(journal);
    QStringList foreign;
    for (const ManifestEntry& e : entries) {
        for (const QString& own : {newName(e.index), originalName(e.index)}) {
            if (own == originalName(e.index) && !e.existed) continue;
            if (nameKind(journal + QLatin1Char('/') + own) != NameKind::File)
                fail(
                    QStringLiteral("The journal '%1' lacks the file '%2' or it is a link").arg(journal, own));
        }
        QString why;
        if (!leftByCommit(dir + QLatin1Char('/') + e.target, journal, e, why)) foreign << why;
    }
    if (!foreign.isEmpty())
        fail(
            QStringLiteral("%1. The journal '%2' belongs to other contents of the tables and was not put "
                           "back, so that nothing is replaced; to keep the tables as they are now, remove it")
                .arg(foreign.join(QStringLiteral("; ")), journal));
    for (const ManifestEntry& e : entries) {
        const QString target = dir + QLatin1Char('/') + e.target;
        if (e.existed) {
            copyInPlace(journal + QLatin1Char('/') + originalName(e.index), target);
        } else if (nameKind(target) == NameKind::File && !QFile::remove(target)) {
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
        if (e.existed && !QFileInfo::exists(journal + QLatin1Char('/') + originalName(e.index))) return false;
    }
    return true;
}

// Locks the folder against batches of other processes. Waits up to a while
// when wait is true (a commit is short); -1 when the lock is not had.
int lockFolder(const QString& dir, bool wait, int attempts = 300)
{
    const int fd = ::open(nativePath(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(QStringLiteral("Cannot open the folder '%1': %2").arg(dir, errnoText()));
    for (int attempt = 0;; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            fail(QStringLiteral("Cannot lock the folder '%1': %2").arg(dir, errnoText()));
        }
        if (!wait || attempt >= attempts) {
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

// Folders whose lock a TFolderLock of this process holds, with the number
// of TFolderLock objects on each; a child process made by fork holds none.
std::map<QString, int>& heldFolders()
{
    static std::map<QString, int> held;
    static pid_t owner = ::getpid();
    if (owner != ::getpid()) {
        held.clear();
        owner = ::getpid();
    }
    return held;
}

bool holdsFolder(const QString& dir)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return heldFolders().count(dir) > 0;
}

// Recovery with the folder lock already held: lockFd is the lock this
// recovery took, -1 when this process's batch on the folder holds it.
bool recoverLocked(const QString& dir, [[maybe_unused]] int lockFd)
{
    assert(lockFd >= 0 || ownsBatch(dir) || holdsFolder(dir));  // rule 6
    removeTree(dir + QLatin1Char('/') + kStaging);
    removeTree(dir + QLatin1Char('/') + kDone);
    const QString journal = dir + QLatin1Char('/') + kJournal;
    const NameKind kind = nameKind(journal);
    if (kind == NameKind::Missing) return false;
    if (kind != NameKind::Folder)
        fail(
            QStringLiteral("The tables in '%1' cannot be used: their journal '%2' is a link or not a folder; "
                           "it is left as it is")
                .arg(dir, journal));
    if (nameKind(journal + QLatin1Char('/') + kManifest) == NameKind::Missing) {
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
        if (nameKind(dir + QLatin1Char('/') + name) != NameKind::Missing) return true;
    return false;
}

bool recover(const QString& dir)
{
    // Nothing to do: no need to wait for a batch another program has open.
    if (!leftoversIn(dir)) return false;
    if (ownsBatch(dir) || holdsFolder(dir)) return recoverLocked(dir, -1);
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

quint64 batchesVersion() { return g_batchesVersion.load(std::memory_order_acquire); }

WriteBatchState* batchCovering(const QString& canonicalDir, const QString& fileName)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = registry().find(canonicalDir);
    if (it == registry().end()) return nullptr;
    // Rule 1: an active batch holds the folder's lock (or this process's
    // TFolderLock does).
    assert(it->second->dirFd >= 0 || heldFolders().count(canonicalDir) > 0);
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
    batchesChanged();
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
    // Under this process's TFolderLock the lock is had already.
    const int fd = detail::holdsFolder(dir) ? -1 : detail::lockFolder(dir, false);
    if (fd < 0 && !detail::holdsFolder(dir))
        fail(QStringLiteral("The folder '%1' already has a write batch in another program").arg(dir));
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
        assert(!detail::registry().count(dir));  // rule 1
        detail::registry()[dir] = &m_state->batch;
    }
    detail::batchesChanged();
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
    detail::batchesChanged();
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
                assert(std::none_of(entries.begin(), entries.end(),
                    [&](const detail::ManifestEntry& o) { return o.target == e.target; }));  // rule 4
                const detail::NameKind kind = detail::nameKind(target);
                if (kind != detail::NameKind::Missing && kind != detail::NameKind::File)
                    fail(QStringLiteral("'%1' is a link or not a plain file; it is not written through")
                             .arg(target));
                e.existed = kind == detail::NameKind::File;
                // What the commit saw: recovery puts the journal back only
                // onto these files (or what this commit made of them).
                e.stamped = true;
                if (e.existed) {
                    struct stat st { };
                    if (::lstat(QFile::encodeName(target).constData(), &st) != 0)
                        fail(QStringLiteral("Cannot read '%1': %2").arg(target, detail::errnoText()));
                    e.size = qint64(st.st_size);
                    e.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
                }
                const QString fresh = staging + QLatin1Char('/') + detail::newName(e.index);
                if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(fresh).constData())
                    != 0)
                    fail(QStringLiteral("Cannot write '%1': %2").arg(fresh, detail::errnoText()));
                // The new contents need not be on disk yet: a commit cut
                // short puts the originals back, and the tables are synced
                // once written.
                e.newSize = QFileInfo(fresh).size();
                if (e.existed) {
                    const QString original = staging + QLatin1Char('/') + detail::originalName(e.index);
                    detail::copyToNewFile(target, original);
                    if (QFileInfo(original).size() != e.size)
                        fail(QStringLiteral("'%1' changed while it was being saved").arg(target));
                }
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
        try {
            detail::removeTree(staging);
        } catch (const std::exception&) {
        }
        endBatch(batch, false);
        fail(QStringLiteral("The changes to the tables in '%1' could not be saved: %2")
                 .arg(dir, ExceptionText(e)));
    }
    // 2. The tables, in place.
    [[maybe_unused]] size_t written = 0;
    [[maybe_unused]] bool synced = false;
    assert(detail::journalComplete(journal, entries));  // rule 3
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
    assert(written == entries.size() && synced);  // rule 5
    try {
        detail::retireJournal(dir, journal);
    } catch (const std::exception&) {
        // A journal without its manifest is one that was retired.
        QFile::remove(journal + QLatin1Char('/') + detail::kManifest);
        try {
            detail::removeTree(journal);
        } catch (const std::exception&) {
        }
    }
    endBatch(batch, true);
    detail::step("done", 0);
}

TFolderLock::TFolderLock(const QString& folder) : m_dir(detail::canonicalFolder(folder))
{
    if (!detail::ownsBatch(m_dir) && !detail::holdsFolder(m_dir)) {
        // A program opening a unit for the first time may take a while.
        m_fd = detail::lockFolder(m_dir, true, 2400);
        if (m_fd < 0)
            fail(QStringLiteral("The tables in '%1' are in use by another program for too long").arg(m_dir));
    }
    std::lock_guard<std::mutex> lock(detail::g_registryMutex);
    ++detail::heldFolders()[m_dir];
}

TFolderLock::~TFolderLock()
{
    {
        std::lock_guard<std::mutex> lock(detail::g_registryMutex);
        auto it = detail::heldFolders().find(m_dir);
        if (it != detail::heldFolders().end() && --it->second == 0) detail::heldFolders().erase(it);
    }
    detail::unlockFolder(m_fd);
}

bool RecoverWriteBatch(const QString& folder) { return detail::recover(detail::canonicalFolder(folder)); }

}  // namespace dx::tables
