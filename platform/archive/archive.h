#pragma once
// Zip archives: a folder packed into a new archive and an archive unpacked
// into a folder, through libzip (the only folder that includes its header).
//
// Unpacking never writes outside the target folder: an entry whose name is
// absolute, carries a drive, climbs out with "..", or that is a symbolic
// link, refuses the whole archive before anything is written, and no file
// is written through a symbolic link that already lies in the target.
// Every file is written under a temporary name beside its place and renamed
// when it is complete, as is the archive a packing writes.
#include "platform/errors/exception.h"

#include <QString>

#include <QByteArray>
#include <QList>

#include <functional>

namespace dx::archive {

// A failure of packing or unpacking; the message says which archive and why.
class EArchiveError : public Exception {
public:
    using Exception::Exception;
};

// Told while an entry is worked on: the entry's name, the bytes of it done
// so far and its uncompressed size (0 for a folder or an empty file).
using TEntryNotice = std::function<void(const QString& entry, qint64 done, qint64 size)>;

// Packs every file and folder below directory (symbolic links left out)
// into a new archive zipFile, entries deflated and named relative to
// directory with "/"; an existing archive is replaced once the new one is
// complete. Throws EArchiveError.
void PackDirectory(const QString& zipFile, const QString& directory, const TEntryNotice& notice = {});

// Unpacks the archive into the existing folder directory, making the
// folders its entries name; existing files are replaced. Throws
// EArchiveError; an archive refused for an entry's name or kind leaves the
// folder untouched.
void UnpackArchive(const QString& zipFile, const QString& directory, const TEntryNotice& notice = {});

// The folder-relative path an entry name stands for, with "/" between its
// parts (a trailing "/" kept for a folder entry); "\" counts as a
// separator too. Empty when the name may not be unpacked: empty, absolute,
// with a drive ("C:"), or with a part "..".
QString SafeEntryPath(const QString& name);

// One entry of an archive held in memory: its name and its bytes.
struct TMemoryEntry {
    QString name;
    QByteArray bytes;
};

// What an archive read into memory may hold at most: entries, bytes of one
// entry and bytes of all entries together (unpacked), and how many times
// the packed bytes an entry may unpack to. An archive beyond any of them is
// refused, before its entries are unpacked where the sizes say so.
struct TMemoryLimits {
    qint64 maxEntries = 10000;
    qint64 maxEntryBytes = 256LL << 20;
    qint64 maxTotalBytes = 512LL << 20;
    qint64 maxRatio = 1000;
};

// Reads every entry of the archive zipFile into memory, in the archive's
// order. Entries are refused as UnpackArchive refuses them (a name leaving
// the folder, a link, a special file), and so is an archive beyond limits,
// a name met twice, or an entry that unpacks to other than its recorded
// size. Folder entries are left out. Throws EArchiveError.
QList<TMemoryEntry> ReadArchiveEntries(const QString& zipFile, const TMemoryLimits& limits = {});
// The same for an archive held in memory; name stands for it in messages.
QList<TMemoryEntry> ReadArchiveBytes(
    const QByteArray& zip, const QString& name, const TMemoryLimits& limits = {});

// Writes a new archive zipFile holding entries in their order, deflated
// (stored when compress is false), under a temporary name beside it that
// is renamed over zipFile once complete: a failure leaves an existing
// zipFile as it was and no new file under its name. Entry names are checked
// with SafeEntryPath. Throws EArchiveError.
void WriteArchiveEntries(const QString& zipFile, const QList<TMemoryEntry>& entries, bool compress = true);
// Writes bytes as the whole file path: into a new file beside it, every
// write checked and the file synced, then renamed over path (a link at path
// is replaced, never written through). A failure leaves an existing file as
// it was and nothing beside it. Throws EArchiveError.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);

// The bytes of such an archive.
QByteArray ArchiveBytes(const QList<TMemoryEntry>& entries, bool compress = true);

}  // namespace dx::archive
