#pragma once
// All-or-nothing writes to the Paradox and dBase tables of one folder.
//
// The table files have no transactions of their own, and a save of one
// record touches many tables. A batch keeps every change to the tables of a
// folder in memory until Commit, which then writes each changed file once:
// the original files are first copied into a journal in the folder (a hidden
// subfolder, made durable before anything else is written), then the new
// contents are written over the tables in place (so the locks held on them
// stay valid), and the journal is removed last. Whatever stops a commit (an
// error, a kill, a power cut), the journal puts the original files back:
// at once when the error is seen, else on the next open of any table of the
// folder, the next batch on it, or RecoverWriteBatch.
//
// The rules a batch keeps; each is checked by an assert where it could break
// (writebatch.cpp; the test build runs them):
//   1. A folder has at most one active batch in this process, and an active
//      batch holds the folder's lock, so that no other process has one.
//   2. A table file has at most one pending state in a batch, made on its
//      first change, and only a file of the batch's folder that is not one
//      of its immediate files has one.
//   3. Commit writes over no table before the journal is complete on disk:
//      its manifest, and for every file the commit writes, the original
//      (or the mark that the file did not exist) and the new contents.
//   4. Commit writes each file once.
//   5. The journal is removed only after every file it names was written
//      and the folder synced.
//   6. A journal is put back only with the folder's lock held (by this
//      process's batch or by the recovery), so that a recovery never undoes
//      a commit that is running.
//   7. A batch that has ended (committed, rolled back, or failed) covers no
//      folder, holds no pending file and no lock: later changes are written
//      at once.
//   8. A journal is put back only onto what its commit left: every file it
//      names is untouched since the commit recorded its size and time, or
//      holds only bytes of its new or its former contents. A file put there
//      since (a copy from elsewhere) is reported and the journal kept.
//   9. Nothing is followed out of the folder: the journal, its manifest,
//      its files and the tables it names are never links, the names in it
//      hold no separator and no "..", and a name that breaks this is
//      refused with a message, with nothing removed or restored.
#include <QString>
#include <QStringList>

#include <memory>

namespace dx::tables {

class TWriteBatch {
public:
    // Starts a batch over the tables of the folder (path resolved
    // case-insensitively; an interrupted batch of that folder is recovered
    // first). While it is active, posts, deletes and empties of any TTable on
    // a file of that folder (also tables opened before the batch began)
    // change memory only; several TTable objects open on one file see each
    // other's changes at once; FlushBuffers writes nothing. Files named in
    // `immediate` (e.g. "ID.DB", the row-ID counter, which other processes
    // share; a name without extension names the table of any type) are left
    // out of the batch and written at once as usual. Creating, deleting or
    // restructuring a table that has changes in the batch is refused.
    // Throws EDatabaseError when the folder does not exist or already has a
    // batch (in this or another process).
    explicit TWriteBatch(const QString& folder, const QStringList& immediate = {});
    ~TWriteBatch();  // not committed: Rollback()
    TWriteBatch(const TWriteBatch&) = delete;
    TWriteBatch& operator=(const TWriteBatch&) = delete;

    // Writes every changed file once; kill-safe: after a crash or SIGKILL at
    // any moment the next open of any table of the folder (or
    // RecoverWriteBatch) leaves either all old or all new files. Throws
    // EDatabaseError on failure; then nothing of the batch is on disk and the
    // open tables show their former rows. Either way the batch has ended:
    // later changes are written at once again.
    void Commit();
    // Forgets the changes and ends the batch; the open tables show the rows
    // on disk again (each stays on its row when the row is still there).
    void Rollback();
    // Whether the batch is still active (neither committed nor rolled back).
    bool Active() const;
    // The resolved folder of the batch.
    QString Folder() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The folder's lock that write batches hold, for other work on the folder
// that two programs must not do at once (making a table that is missing:
// the second waits, then finds the table the first made). Waits a while
// (longer than for a commit) for another program's batch or lock; throws
// EDatabaseError when the lock is not had then. In a process whose active
// batch covers the folder, or that holds a TFolderLock on it already, it
// takes nothing more; while one is held, this process's batches, recovery
// and further TFolderLock objects on the folder go on under it. Destroy
// them in the reverse order of making.
class TFolderLock {
public:
    explicit TFolderLock(const QString& folder);
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

private:
    QString m_dir;
    int m_fd = -1;
};

// Whether a table file (or a folder) may be written: some write permission
// bit is set and the system grants writing. A file without any write bit
// counts as read-only also for a user whom the system would let write it
// (an administrator), so that a read-only share or an unpacked archive is
// treated alike for everyone. False for a missing file.
bool FileWritable(const QString& path);

// Restores the folder after an interrupted batch; true when something was
// restored. Throws EDatabaseError when the journal cannot be put back (the
// folder is read-only, a file cannot be written): the tables must not be
// used then.
bool RecoverWriteBatch(const QString& folder);

}  // namespace dx::tables
