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

}  // namespace dx::archive
