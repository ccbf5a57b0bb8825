#pragma once
// What TTable shares with its back ends: the open table file, the back-end
// interface that the Paradox and the dBase classes implement, and a table
// file's pending state in a write batch.
//
// TTable (table.cpp) does what every table file needs: finding the file,
// the lock, noticing writes by other opens and processes, and putting
// changes into a write batch instead of the file while one covers the
// folder. The back end (paradoxtable.cpp, dbasetable.cpp) reads and writes
// its format only.
#include "platform/tables/tables_p.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace dx::tables::detail {

// What tells a file's contents apart from what it held at another time.
struct FileStamp {
    qint64 inode = -1, size = -1, mtimeNs = -1;
    bool operator==(const FileStamp&) const = default;
};

// Whether the file may be written: some write permission bit is set and
// the system grants writing (a file without any write bit counts as
// read-only even for a user the system would let write it).
bool fileWritable(const QString& path);
// Throws EDatabaseError when the table file or one of its companions
// (the same base name with each suffix, found case-insensitively) is a
// link (dx::paths::isLink).
void refuseLinks(const QString& path, const QStringList& suffixes);

// The stamp of the file now (all -1 when it is missing).
FileStamp fileStamp(const QString& path);

// Tables open in this process, by canonical path: a write through one
// TTable raises the number, and the others re-read before their next move.
struct SharedTable {
    std::atomic<quint64> generation {0};
    // The file as this process last wrote it, holding the rows of that
    // generation: an open that has seen them need not read it again.
    quint64 writtenGeneration = 0;
    FileStamp writtenStamp;
    // The records an open last read from the file, for the next open of
    // the same contents (the format checks that they are).
    std::weak_ptr<const RecordStore> records;
    std::mutex recordsMutex;  // guards records
};

// The entry of the file (any spelling of its path); made on first use,
// shared by every open of the file, dropped with the last.
std::shared_ptr<SharedTable> sharedTableFor(const QString& path);

// One open table file, as the TTable and its back end see it.
struct TableFile {
    QString path;                                   // resolved path of the table
    QString canonicalPath, canonicalDir, fileName;  // where write batches look the file up
    QString defaultCodePage;                        // when the file names none
    // Set by the back end as it reads the file.
    QString codePage;  // in force
    std::vector<TFieldDef> fields;
    // Sharing: what this open last read or wrote.
    std::shared_ptr<SharedTable> shared;
    quint64 seenGeneration = 0;
    FileStamp seenStamp;

    // Called before reading the file.
    void markSeen();
    // Called after writing it.
    void markWritten();
    // A change held in memory by a write batch: the other opens of the file
    // copy the rows before their next move.
    void markChangedInMemory();
    // The active write batch covering the file, or nullptr.
    WriteBatchState* batch() const;
    // The file's pending state in that batch, or nullptr. Both are looked
    // up again only after a batch began or ended or a file got its pending
    // state (every row posted in a batch asks).
    BatchedFile* pendingInBatch() const;
    // The file beside the table with the same base name and this suffix
    // (".PX"), found case-insensitively.
    QString siblingPath(const QString& suffix) const;

private:
    void lookUpBatch() const;
    mutable quint64 m_batchesSeen = 0;  // batchesVersion() at the last look-up, 0 before one
    mutable WriteBatchState* m_batch = nullptr;
    mutable BatchedFile* m_pending = nullptr;
};

// The rows of the dataset that has the file open.
struct TableRows {
    virtual ~TableRows() = default;
    // In no particular order.
    virtual std::vector<const DataRow*> all() const = 0;
    // In primary-key order (row id order between equal keys).
    virtual std::vector<const DataRow*> inPrimaryOrder() const = 0;
};

class TableBatchFile;

// A table format. Made for one open of a table file (it holds what the
// format needs to write the file again) and dropped when the table closes.
// Every function throws EDatabaseError on failure.
class TableBackend {
public:
    explicit TableBackend(TableFile& file) : m_file(file) { }
    virtual ~TableBackend() = default;
    TableBackend(const TableBackend&) = delete;
    TableBackend& operator=(const TableBackend&) = delete;

    // Reads the table (m_file.path): sets the file's code page and fields,
    // gives the field definitions, the rows and the primary index's field
    // list ("A;B", "" for none). reload: the same open reads again, with
    // row ids it never gave before when the ids are not stable.
    virtual void read(std::vector<TFieldDef>& defs, std::vector<DataRow>& rows, QString& primary, bool reload)
        = 0;
    // Whether a row keeps its id when the file is read again.
    virtual bool stableRowIds() const = 0;
    // Files beside the table that a write changes too (made durable with it).
    virtual QStringList companionFiles() const = 0;
    // Whether the format can write this table back (the file's own
    // permissions and ReadOnly are TTable's to check).
    virtual bool canModify() const = 0;
    // The password the table was read with ("" for a plain table) and
    // whether it has memo or BLOB fields.
    virtual QString password() const { return QString(); }
    virtual bool hasBlobFields() const { return false; }

    // Gives a posted row what the format assigns before it is stored (an
    // id, auto-increment values); rows are the dataset's, the posted one
    // among them when it is not new.
    virtual void prepare(DataRow& row, bool inserted, const TableRows& rows) = 0;
    // Writes a posted row, a deletion or the emptying to the file at once.
    virtual void post(DataRow& row, bool inserted, const TableRows& rows) = 0;
    virtual void remove(const DataRow& row, const TableRows& rows) = 0;
    virtual void empty() = 0;

    // The id a row copied from a write batch's latest rows gets in this open.
    virtual qint64 idOfCopy(const DataRow& row) = 0;
    // The pending state of this file in a write batch (see TableBatchFile).
    virtual std::unique_ptr<TableBatchFile> newBatchFile() const = 0;

protected:
    TableFile& m_file;
};

// The formats. Each reads the file when its read is called.
std::unique_ptr<TableBackend> makeParadoxTable(TableFile& file);
std::unique_ptr<TableBackend> makeDbaseTable(TableFile& file);

// Creates an empty table file of the format (an existing one of that name
// is replaced, companion files with it).
void createParadoxTable(
    const QString& file, const std::vector<TFieldDef>& fields, int primaryKeys, const QString& codepage);
void createDbaseTable(const QString& file, const std::vector<TFieldDef>& fields, const QString& codepage);

// A table file changed in a write batch. The open that made the last change
// holds the file's latest rows (owner); when it closes, a copy of them stays
// here. Commit writes them, each format its way (writeNew).
class TableBatchFile : public BatchedFile {
public:
    // The state of the file in the batch covering it; nullptr without a
    // batch or before the first change in it.
    static TableBatchFile* find(const TableFile& file);
    // A number no other pending state of this process has had.
    quint64 serial() const { return m_serial; }
    // The same, made on the first change.
    static TableBatchFile& make(WriteBatchState* batch, const TableFile& file, const TableBackend& backend);

    // The latest rows, in primary-key order unless anyOrder.
    std::vector<const DataRow*> rows(bool anyOrder = false) const;
    // Copies the latest rows for an open of the file (ids as the open's
    // back end gives them).
    void copyRows(TableBackend& backend, std::vector<DataRow>& out) const;
    // The open whose rows are the latest now.
    void changedBy(const TableRows* rows);
    // An open closes: when it held the latest rows, a copy stays here.
    void keepRowsOf(const TableRows* rows);

    // What a change in the batch does to the format's bookkeeping.
    virtual void posted(DataRow& row, bool inserted) { (void)row, (void)inserted; }
    virtual void deleted(const DataRow& row) { (void)row; }
    virtual void emptied() { }

    void forget() override;
    void committed() override;

protected:
    std::shared_ptr<SharedTable> m_shared;
    QString m_path;

private:
    const TableRows* m_owner = nullptr;
    std::vector<DataRow> m_kept;
    quint64 m_serial = nextBatchFileSerial();

    static quint64 nextBatchFileSerial();
};

}  // namespace dx::tables::detail
