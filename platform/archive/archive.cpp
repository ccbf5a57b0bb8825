/*
 * Packs folders into zip archives and unpacks them with libzip, and does the same for entries held
 * in memory. PackDirectory() lists the files and leaves the writing to zip_close();
 * UnpackArchive() checks every entry before it writes the first one. ReadArchiveEntries() loads a
 * file for ReadArchiveBytes(), which holds the entries to the caller's limits, while
 * WriteArchiveEntries() passes the result of ArchiveBytes() to WriteFileAtomically(). Both readers
 * and ArchiveBytes() put entry names through SafeEntryPath(). Errors detected here are thrown as
 * EArchiveError, and the handles release libzip's objects on the way out.
 */
#include "platform/archive/archive.h"
#include "platform/paths/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dx::archive {

namespace {

// The file type bits of a Unix mode, which an entry made on Unix carries in the upper 16 bits of
// its external attributes. A mode of 0120777 under the mask gives 0120000, a link.
constexpr zip_uint32_t kUnixTypeMask = 0170000;
constexpr zip_uint32_t kUnixLink = 0120000;
constexpr zip_uint32_t kUnixFile = 0100000;
constexpr zip_uint32_t kUnixFolder = 0040000;

// Turns the bare code that zip_open() leaves into text. The text belongs to the error object, so
// it is copied before the object is ended.
QString ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Discarding drops the archive without writing it, which is what an exception on the way should
// do. A successful zip_close() has already freed the archive, so the handle must then be released;
// after a failed one the archive still exists and is discarded here.
struct TZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using TZipHandle = std::unique_ptr<zip_t, TZipCloser>;

struct TEntryFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// One file or folder to pack: its place on the disk, its name in the
// archive and its size.
struct TPackItem {
    QString path;
    // Relative to the packed folder, with "/" between the parts and at the end of a folder's name.
    QString name;
    qint64 size = 0;
    bool folder = false;
};

// Lists a folder depth first and in name order, each folder before what it holds: "a/", then
// "a/x.txt". Empty folders get an entry too. What is neither a folder nor a regular file is left
// out, and so is the file named by skip, the archive being written, which may lie inside the
// packed folder. skip has to be an absolute path, as it is compared with one.
void Collect(const QString& folder, const QString& prefix, const QString& skip, std::vector<TPackItem>& items)
{
    const QFileInfoList list = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& fi : list) {
        // Asked first, because isDir() and isFile() follow links: a link to a parent folder would
        // make the recursion go round in circles.
        if (fi.isSymLink()) continue;
        const QString name = prefix + fi.fileName();
        if (fi.isDir()) {
            items.push_back({fi.filePath(), name + QLatin1Char('/'), 0, true});
            Collect(fi.filePath(), name + QLatin1Char('/'), skip, items);
        } else if (fi.isFile() && fi.absoluteFilePath() != skip) {
            items.push_back({fi.filePath(), name, fi.size(), false});
        }
    }
}

// The progress of libzip's writing as a whole, turned into the entry being
// written and the bytes of it done.
struct TPackProgress {
    // The items and the notice are borrowed and have to live until zip_close() returns.
    const std::vector<TPackItem>* items = nullptr;
    qint64 total = 0;
    const TEntryNotice* notice = nullptr;
    // The first exception the notice threw. It cannot pass through libzip's C code, so it waits
    // here until PackDirectory() throws it again.
    std::exception_ptr failure;
};

// libzip reports one fraction for the whole archive. It is turned into bytes of the total, and the
// sizes of the files before are taken off. With files of 100 and 300 bytes a fraction of 0.5 is
// 200 bytes: 100 belong to the first, so the second is reported with 100 of 300. After a failure
// the notice is not called again.
void OnPackProgress(zip_t*, double fraction, void* state)
{
    auto* p = static_cast<TPackProgress*>(state);
    if (p->failure || !*p->notice) return;
    qint64 done = qint64(fraction * double(p->total));
    const TPackItem* current = nullptr;
    for (const TPackItem& item : *p->items) {
        if (item.folder) continue;
        current = &item;
        if (done < item.size) break;
        done -= item.size;
    }
    // An archive of folders alone has no file to report.
    if (!current) return;
    try {
        (*p->notice)(current->name, std::min(done, current->size), current->size);
    } catch (...) {
        p->failure = std::current_exception();
    }
}

// The bytes of an archive without entries (libzip writes none for it).
QByteArray EmptyArchive()
{
    // The end record alone, as the zip format has it: a signature of 4 bytes and 18 zero bytes, 22
    // in all, so the counts, sizes and offset in it are zero.
    QByteArray bytes("PK\x05\x06", 4);
    bytes.append(18, '\0');
    return bytes;
}

// The steps stop at the first that fails, so commit() runs only after all bytes were written.
void WriteEmptyArchive(const QString& zipFile)
{
    dx::paths::TSaveFile out(zipFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(EmptyArchive()) != EmptyArchive().size()
        || !out.commit())
        throw EArchiveError(QStringLiteral("Archiv %1 nelze zapsat: %2").arg(zipFile, out.errorString()));
}

// Looks at each step of the path below root, the last one included: for "a/b/c.txt" at a, a/b and
// a/b/c.txt. root itself is not looked at, so the target folder may be reached through a link. A
// step that does not exist yet is no link.
bool IsLinkOnTheWay(const QString& root, const QString& relative)
{
    QString path = root;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isSymLink()) return true;
    }
    return false;
}

// One entry to unpack.
struct TUnpackItem {
    zip_uint64_t index = 0;
    QString name;  // as the archive names it
    QString path;  // relative to the target folder
    qint64 size = 0;
    bool folder = false;
};

// Copies one entry to its file in pieces of up to 64 KiB. The folder of the target has to exist
// already. The notice hears 0 first and then the bytes done after each piece; an empty file brings
// just the first call. commit() comes last, after the length has proved right, so neither a
// damaged entry nor an exception from the notice gets that far.
void UnpackFile(zip_t* za, const TUnpackItem& item, const QString& zipFile, const QString& target,
    const TEntryNotice& notice)
{
    dx::paths::TSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw EArchiveError(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(target, out.errorString()));
    std::unique_ptr<zip_file_t, TEntryFileCloser> in(zip_fopen_index(za, item.index, 0));
    if (!in)
        throw EArchiveError(QStringLiteral("Položku „%1“ archivu %2 nelze přečíst: %3")
                                .arg(item.name, zipFile, QString::fromLocal8Bit(zip_strerror(za))));
    if (notice) notice(item.name, 0, item.size);
    char buffer[65536];
    qint64 done = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
        if (n < 0)
            throw EArchiveError(
                QStringLiteral("Položku „%1“ archivu %2 nelze přečíst: %3")
                    .arg(item.name, zipFile, QString::fromLocal8Bit(zip_file_strerror(in.get()))));
        if (n == 0) break;
        // No entry brings more than its recorded size.
        if (done + n > item.size)
            throw EArchiveError(QStringLiteral("Položka „%1“ archivu %2 je poškozená: je delší než %3 bajtů.")
                                    .arg(item.name, zipFile)
                                    .arg(item.size));
        if (out.write(buffer, n) != n)
            throw EArchiveError(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(target, out.errorString()));
        done += n;
        if (notice) notice(item.name, done, item.size);
    }
    // The data ended early; a longer entry was already refused in the loop.
    if (done != item.size)
        throw EArchiveError(QStringLiteral("Položka „%1“ archivu %2 je poškozená: má %3 bajtů místo %4.")
                                .arg(item.name, zipFile)
                                .arg(done)
                                .arg(item.size));
    if (!out.commit())
        throw EArchiveError(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(target, out.errorString()));
}

}  // namespace

// Turns an entry's name into a path relative to the target folder, or returns an empty string for
// a name that is refused: an empty or absolute one, one with a colon, as in a drive letter, or one
// with a ".." part. "a\.\b//c" becomes "a/b/c". "a/../b" is refused although it would stay inside,
// since no ".." is ever resolved. A slash at the end is kept, because the callers tell a folder by
// it.
QString SafeEntryPath(const QString& name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':')))
        return QString();
    QStringList kept;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) return QString();
        if (part != QLatin1String(".")) kept.append(part);
    }
    // Names such as "./" have no part left and would mean the target folder itself.
    if (kept.isEmpty()) return QString();
    QString result = kept.join(QLatin1Char('/'));
    if (path.endsWith(QLatin1Char('/'))) result += QLatin1Char('/');
    return result;
}

// Adding an entry only registers it; the files are read and compressed inside zip_close(). Until
// that call succeeds, an exception discards the new archive.
void PackDirectory(const QString& zipFile, const QString& directory, const TEntryNotice& notice)
{
    const QFileInfo folder(directory);
    if (!folder.isDir()) throw EArchiveError(QStringLiteral("Složka %1 neexistuje.").arg(directory));
    std::vector<TPackItem> items;
    Collect(folder.filePath(), QString(), QFileInfo(zipFile).absoluteFilePath(), items);
    if (items.empty()) {
        WriteEmptyArchive(zipFile);
        return;
    }
    int code = 0;
    // ZIP_TRUNCATE starts from nothing, so entries of an existing archive do not stay in the new
    // one.
    TZipHandle za(zip_open(QFile::encodeName(zipFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!za)
        throw EArchiveError(QStringLiteral("Archiv %1 nelze zapsat: %2").arg(zipFile, ZipErrorText(code)));
    TPackProgress progress;
    progress.items = &items;
    progress.notice = &notice;
    for (const TPackItem& item : items) {
        const QByteArray name = item.name.toUtf8();
        if (item.folder) {
            if (zip_dir_add(za.get(), name.constData(), ZIP_FL_ENC_UTF_8) < 0)
                throw EArchiveError(QStringLiteral("Archiv %1 nelze zapsat: %2")
                                        .arg(zipFile, QString::fromLocal8Bit(zip_strerror(za.get()))));
            continue;
        }
        zip_error_t error;
        zip_error_init(&error);
        // From offset 0, with -1 for everything up to the end of the file.
        zip_source_t* source
            = zip_source_file_create(QFile::encodeName(item.path).constData(), 0, -1, &error);
        if (!source) {
            const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
            zip_error_fini(&error);
            throw EArchiveError(QStringLiteral("Soubor %1 nelze číst: %2").arg(item.path, text));
        }
        zip_error_fini(&error);
        const zip_int64_t index = zip_file_add(za.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
        // The archive takes over the source only when the entry is added; after a failure it still
        // has to be freed here.
        if (index < 0) {
            zip_source_free(source);
            throw EArchiveError(QStringLiteral("Archiv %1 nelze zapsat: %2")
                                    .arg(zipFile, QString::fromLocal8Bit(zip_strerror(za.get()))));
        }
        zip_set_file_compression(za.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
        // The total must be the sum of the same sizes OnPackProgress() takes off, or the reports
        // would name the wrong file.
        progress.total += item.size;
    }
    // The callback comes for steps of about one percent, and only if somebody wants to know.
    if (notice) zip_register_progress_callback_with_state(za.get(), 0.01, OnPackProgress, nullptr, &progress);
    // libzip writes the archive under a temporary name and renames it into
    // place only when it is complete.
    if (zip_close(za.get()) != 0) {
        const QString text = QString::fromLocal8Bit(zip_strerror(za.get()));
        throw EArchiveError(QStringLiteral("Archiv %1 nelze zapsat: %2").arg(zipFile, text));
    }
    // zip_close() has freed the archive, so the handle must not discard it again.
    za.release();
    // By now the archive is complete and in place, and it stays there even though the caller gets
    // the exception of its notice. Had the writing failed, that error would have been thrown
    // instead.
    if (progress.failure) std::rethrow_exception(progress.failure);
}

// Works in two passes. The first checks the name, type and size of every entry and the way to its
// target, so an archive with one bad entry writes nothing at all. The second writes in the
// archive's order; an error there, such as damaged data, leaves what earlier entries wrote. The
// target folder has to exist.
void UnpackArchive(const QString& zipFile, const QString& directory, const TEntryNotice& notice)
{
    const QFileInfo folder(directory);
    if (!folder.isDir()) throw EArchiveError(QStringLiteral("Složka %1 neexistuje.").arg(directory));
    const QString root = QDir::cleanPath(folder.absoluteFilePath());
    if (!QFileInfo(zipFile).isFile())
        throw EArchiveError(QStringLiteral("Archiv %1 neexistuje.").arg(zipFile));
    int code = 0;
    TZipHandle za(zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &code));
    if (!za)
        throw EArchiveError(QStringLiteral("Archiv %1 nelze otevřít: %2").arg(zipFile, ZipErrorText(code)));
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    // Every entry is looked at before anything is written.
    std::vector<TUnpackItem> items;
    for (zip_int64_t i = 0; i < count; ++i) {
        TUnpackItem item;
        item.index = zip_uint64_t(i);
        zip_stat_t st;
        zip_stat_init(&st);
        // With this flag libzip guesses the encoding of the name and returns it as UTF-8, hence
        // fromUtf8() below.
        const char* raw = zip_get_name(za.get(), item.index, ZIP_FL_ENC_GUESS);
        if (!raw || zip_stat_index(za.get(), item.index, 0, &st) != 0)
            throw EArchiveError(QStringLiteral("Archiv %1 je poškozený: %2")
                                    .arg(zipFile, QString::fromLocal8Bit(zip_strerror(za.get()))));
        item.name = QString::fromUtf8(raw);
        item.path = SafeEntryPath(item.name);
        if (item.path.isEmpty())
            throw EArchiveError(QStringLiteral(
                "Archiv %1 obsahuje položku „%2“, která míří mimo cílovou složku; archiv nebyl rozbalen.")
                                    .arg(zipFile, item.name));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // The upper half of the attributes is a Unix mode only if the entry says it was made on
        // Unix.
        if (zip_file_get_external_attributes(za.get(), item.index, 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX) {
            const zip_uint32_t type = (attributes >> 16) & kUnixTypeMask;
            if (type == kUnixLink)
                throw EArchiveError(
                    QStringLiteral("Archiv %1 obsahuje symbolický odkaz „%2“; archiv nebyl rozbalen.")
                        .arg(zipFile, item.name));
            // A type of 0 means that the mode names none, which is accepted.
            if (type != 0 && type != kUnixFile && type != kUnixFolder)
                throw EArchiveError(
                    QStringLiteral("Archiv %1 obsahuje zvláštní soubor „%2“; archiv nebyl rozbalen.")
                        .arg(zipFile, item.name));
        }
        item.folder = item.path.endsWith(QLatin1Char('/'));
        // Without a recorded size the entry counts as empty, and UnpackFile() refuses it at the
        // first byte.
        item.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        if (item.folder && item.size != 0)
            throw EArchiveError(
                QStringLiteral("Archiv %1 je poškozený: složka „%2“ má obsah.").arg(zipFile, item.name));
        // This concerns links already in the target folder: if a is one, "a/x" would be written to
        // wherever it leads.
        if (IsLinkOnTheWay(root, item.path))
            throw EArchiveError(QStringLiteral(
                "Cesta položky „%1“ vede přes symbolický odkaz ve složce %2; archiv %3 nebyl rozbalen.")
                                    .arg(item.name, directory, zipFile));
        items.push_back(item);
    }
    for (const TUnpackItem& item : items) {
        const QString target = root + QLatin1Char('/') + item.path;
        // The folders above a file are made even if the archive has no entries for them.
        const QString parent = item.folder ? target : QFileInfo(target).path();
        // A folder made by an earlier entry is no link: entries never make links.
        if (!QDir().mkpath(parent) || !QFileInfo(parent).isDir())
            throw EArchiveError(QStringLiteral("Složku %1 nelze vytvořit.").arg(parent));
        if (item.folder) {
            if (notice) notice(item.name, 0, 0);
            continue;
        }
        if (QFileInfo(target).isDir())
            throw EArchiveError(QStringLiteral("Soubor %1 nelze zapsat: je to složka.").arg(target));
        UnpackFile(za.get(), item, zipFile, target, notice);
    }
}

namespace {

// Gives up one reference to a source. Once an archive has taken that reference over, the handle
// must be released.
struct TSourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using TSourceHandle = std::unique_ptr<zip_source_t, TSourceFree>;

// Also ends the error object, so it is called once for each error, as the last use of it.
QString ErrorText(zip_error_t* error)
{
    const QString text = QString::fromLocal8Bit(zip_error_strerror(error));
    zip_error_fini(error);
    return text;
}

}  // namespace

// The size is compared before reading, so a file that is too large is never loaded. The limit on
// the unpacked total serves for the packed file as well.
QList<TMemoryEntry> ReadArchiveEntries(const QString& zipFile, const TMemoryLimits& limits)
{
    QFile f(zipFile);
    if (!f.open(QIODevice::ReadOnly))
        throw EArchiveError(QStringLiteral("Archiv %1 nelze otevřít: %2").arg(zipFile, f.errorString()));
    if (f.size() > limits.maxTotalBytes)
        throw EArchiveError(
            QStringLiteral("Archiv %1 je příliš velký (%2 bajtů).").arg(zipFile).arg(f.size()));
    const QByteArray bytes = f.readAll();
    // readAll() returns what it got even when it fails, so only the error state tells a short
    // read.
    if (f.error() != QFileDevice::NoError)
        throw EArchiveError(QStringLiteral("Archiv %1 nelze přečíst: %2").arg(zipFile, f.errorString()));
    return ReadArchiveBytes(bytes, zipFile, limits);
}

// Returns the files of an archive in its order, under the names the archive gives them; folders
// are checked but not returned. The first pass applies the limits to the recorded sizes, before
// memory is taken for the contents, and the second reads each entry and holds it to its record.
// name is used only in messages.
QList<TMemoryEntry> ReadArchiveBytes(const QByteArray& zip, const QString& name, const TMemoryLimits& limits)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 before the error tells libzip not to free the bytes. They are borrowed from zip, which
    // outlives the archive handle.
    TSourceHandle source(zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error));
    if (!source)
        throw EArchiveError(QStringLiteral("Archiv %1 nelze otevřít: %2").arg(name, ErrorText(&error)));
    TZipHandle za(zip_open_from_source(source.get(), ZIP_RDONLY, &error));
    if (!za) throw EArchiveError(QStringLiteral("Archiv %1 nelze otevřít: %2").arg(name, ErrorText(&error)));
    source.release();  // the archive owns its source now
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count > limits.maxEntries)
        throw EArchiveError(
            QStringLiteral("Archiv %1 má příliš mnoho položek (%2).").arg(name).arg(qint64(count)));
    struct TItem {
        zip_uint64_t index;
        QString name;
        qint64 size;
    };
    std::vector<TItem> items;
    // Cleaned paths in lower case, so "A.txt" and "a.txt" count as the same entry, and so do "a\b"
    // and "a/b".
    QSet<QString> seen;
    qint64 total = 0;
    // Makes the exception but leaves the throwing to the caller.
    const auto damaged = [&](const QString& why) {
        return EArchiveError(QStringLiteral("Archiv %1 je poškozený: %2").arg(name, why));
    };
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = zip_uint64_t(i);
        zip_stat_t st;
        zip_stat_init(&st);
        const char* raw = zip_get_name(za.get(), index, ZIP_FL_ENC_GUESS);
        if (!raw || zip_stat_index(za.get(), index, 0, &st) != 0)
            throw damaged(QString::fromLocal8Bit(zip_strerror(za.get())));
        const QString entry = QString::fromUtf8(raw);
        const QString path = SafeEntryPath(entry);
        if (path.isEmpty())
            throw EArchiveError(
                QStringLiteral("Archiv %1 obsahuje položku „%2“, která míří mimo archiv.").arg(name, entry));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za.get(), index, 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX) {
            const zip_uint32_t type = (attributes >> 16) & kUnixTypeMask;
            if (type != 0 && type != kUnixFile && type != kUnixFolder)
                throw EArchiveError(
                    QStringLiteral("Archiv %1 obsahuje odkaz nebo zvláštní soubor „%2“.").arg(name, entry));
        }
        // Both sizes are needed: the limits rest on the one, the ratio to the packed data on the
        // other.
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
            throw damaged(QStringLiteral("položka „%1“ nemá velikost").arg(entry));
        if (path.endsWith(QLatin1Char('/'))) {
            if (st.size != 0) throw damaged(QStringLiteral("složka „%1“ má obsah").arg(entry));
            continue;
        }
        if (seen.contains(path.toLower()))
            throw damaged(QStringLiteral("položka „%1“ je v archivu dvakrát").arg(entry));
        seen.insert(path.toLower());
        // The recorded size is unsigned and might turn negative in a qint64, slipping under the
        // limit. With a limit of 1000 anything larger becomes 1001, which the next check refuses.
        const qint64 size
            = st.size > zip_uint64_t(limits.maxEntryBytes) ? limits.maxEntryBytes + 1 : qint64(st.size);
        if (size > limits.maxEntryBytes)
            throw EArchiveError(QStringLiteral("Položka „%1“ archivu %2 je příliš velká.").arg(entry, name));
        // A deflated entry cannot grow by much more than a thousand times;
        // one that claims to is a bomb or damaged.
        if (size > (1 << 20) && qint64(st.comp_size) * limits.maxRatio < size)
            throw EArchiveError(
                QStringLiteral("Položka „%1“ archivu %2 se rozbaluje na nepřiměřenou velikost.")
                    .arg(entry, name));
        total += size;
        // Compared after each addition, so the sum passes the limit by one entry at most before it
        // is refused.
        if (total > limits.maxTotalBytes)
            throw EArchiveError(QStringLiteral("Archiv %1 se rozbaluje na příliš mnoho dat.").arg(name));
        items.push_back({index, entry, size});
    }
    QList<TMemoryEntry> entries;
    entries.reserve(qsizetype(items.size()));
    for (const TItem& item : items) {
        std::unique_ptr<zip_file_t, TEntryFileCloser> in(zip_fopen_index(za.get(), item.index, 0));
        if (!in)
            throw EArchiveError(QStringLiteral("Položku „%1“ archivu %2 nelze přečíst: %3")
                                    .arg(item.name, name, QString::fromLocal8Bit(zip_strerror(za.get()))));
        // Left uninitialised because every byte gets written: an entry that fills less of it is
        // refused below.
        QByteArray bytes(item.size, Qt::Uninitialized);
        qint64 done = 0;
        for (;;) {
            // Once the buffer is full, one more byte is asked for to see whether the entry really
            // ends. An entry of 5 bytes is read, then the probe has to bring 0; if it brings 1,
            // the entry is longer than recorded. An empty entry starts with the probe.
            char probe;
            char* into = done < item.size ? bytes.data() + done : &probe;
            const zip_uint64_t want = done < item.size ? zip_uint64_t(item.size - done) : 1;
            const zip_int64_t n = zip_fread(in.get(), into, want);
            if (n < 0)
                throw EArchiveError(
                    QStringLiteral("Položku „%1“ archivu %2 nelze přečíst: %3")
                        .arg(item.name, name, QString::fromLocal8Bit(zip_file_strerror(in.get()))));
            if (n == 0) break;
            if (done >= item.size)
                throw damaged(QStringLiteral("položka „%1“ je delší, než uvádí").arg(item.name));
            done += n;
        }
        if (done != item.size)
            throw damaged(QStringLiteral("položka „%1“ je kratší, než uvádí").arg(item.name));
        entries.append({item.name, bytes});
    }
    return entries;
}

// The bytes are finished before the file is touched, so an entry that cannot be packed leaves an
// existing archive as it was. ArchiveBytes() does not know the file, so its error is wrapped in
// one that names it.
void WriteArchiveEntries(const QString& zipFile, const QList<TMemoryEntry>& entries, bool compress)
{
    QByteArray bytes;
    try {
        bytes = ArchiveBytes(entries, compress);
    } catch (const EArchiveError& e) {
        throw EArchiveError(QStringLiteral("Archiv %1 nelze zapsat: %2").arg(zipFile, e.Message()));
    }
    WriteFileAtomically(zipFile, bytes);
}

// Writes a temporary file beside the target and renames it over the target, so that a reader finds
// either the old content or the new one and never a part. Any failure before the rename removes
// the temporary file and leaves the target alone.
void WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    const auto failed = [&](const QString& why) {
        return EArchiveError(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(path, why));
    };
    const auto errnoText = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    if (info.isDir()) throw failed(QStringLiteral("je to složka"));
    // In the same folder, because a rename works only within one file system. "x.zip" gives
    // ".x.zip.XXXXXX", and mkstemp() fills in the last six characters in place, so name then holds
    // the real one.
    QByteArray name = QFile::encodeName(
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw failed(errnoText());
    bool done = false;
    // Closes and removes the temporary file on every way out. name and done are references, so it
    // sees their values at the end and not those at the start.
    struct TCleanup {
        int fd;
        const QByteArray& name;
        bool& done;
        bool closed = false;
        ~TCleanup()
        {
            if (!closed) ::close(fd);
            if (!done) ::unlink(name.constData());
        }
    } cleanup {fd, name, done};
    // The mask can only be read by setting another, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // mkstemp() lets only the owner in; this gives the mode of an ordinarily created file, 0644
    // with a mask of 022.
    if (::fchmod(fd, 0666 & ~mask) != 0) throw failed(errnoText());
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    // write() may take only a part, so the rest is offered again, also after a signal. A result of
    // 0 counts as a failure, or the loop might never end.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw failed(n < 0 ? errnoText() : QStringLiteral("zápis se zastavil"));
        p += n;
        left -= n;
    }
    // The content goes to the disk before the rename, so the target's name does not get to point
    // at data that was not yet written.
    if (::fsync(fd) != 0) throw failed(errnoText());
    // Set before close(), since the descriptor must not be closed a second time even if this call
    // reports an error.
    cleanup.closed = true;
    if (::close(fd) != 0) throw failed(errnoText());
    if (::rename(name.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
        throw failed(errnoText());
    // The temporary name is gone now, so there is nothing left to remove.
    done = true;
}

// Lets libzip write into a memory source and reads the result back from it. No entries give the
// ready-made empty archive. compress chooses between deflating the entries and storing them as
// they are.
QByteArray ArchiveBytes(const QList<TMemoryEntry>& entries, bool compress)
{
    const QString zipFile = QStringLiteral("(v paměti)");
    QByteArray bytes;
    if (entries.isEmpty()) {
        bytes = EmptyArchive();
    } else {
        zip_error_t error;
        zip_error_init(&error);
        TSourceHandle target(zip_source_buffer_create(nullptr, 0, 0, &error));
        if (!target)
            throw EArchiveError(QStringLiteral("Archiv %1 nelze zapsat: %2").arg(zipFile, ErrorText(&error)));
        // The archive takes over one reference and drops it in zip_close(). The second one, held
        // by target, keeps the written bytes alive for reading.
        zip_source_keep(target.get());
        TZipHandle za(zip_open_from_source(target.get(), ZIP_TRUNCATE, &error));
        if (!za) {
            zip_source_free(target.get());  // the keep above
            throw EArchiveError(QStringLiteral("Archiv %1 nelze zapsat: %2").arg(zipFile, ErrorText(&error)));
        }
        zip_error_fini(&error);
        const auto failed = [&](zip_t* z) {
            return EArchiveError(QStringLiteral("Archiv %1 nelze zapsat: %2")
                                     .arg(zipFile, QString::fromLocal8Bit(zip_strerror(z))));
        };
        for (const TMemoryEntry& entry : entries) {
            // The names must pass the check the readers make, and an entry here is always a file,
            // so one ending in "/" is refused.
            if (SafeEntryPath(entry.name).isEmpty() || entry.name.endsWith(QLatin1Char('/')))
                throw EArchiveError(QStringLiteral("Archiv %1 nelze zapsat: neplatný název položky „%2“.")
                                        .arg(zipFile, entry.name));
            // The contents are borrowed and read only in zip_close(), so entries must stay
            // unchanged until then.
            zip_source_t* source
                = zip_source_buffer(za.get(), entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
            if (!source) throw failed(za.get());
            const zip_int64_t index
                = zip_file_add(za.get(), entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(source);
                throw failed(za.get());
            }
            if (zip_set_file_compression(
                    za.get(), zip_uint64_t(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0)
                != 0)
                throw failed(za.get());
        }
        if (zip_close(za.get()) != 0) throw failed(za.get());
        za.release();
        // The size is learned by going to the end and asking for the position; then the source is
        // set back to its start for reading.
        if (zip_source_open(target.get()) != 0 || zip_source_seek(target.get(), 0, SEEK_END) != 0)
            throw EArchiveError(QStringLiteral("Archiv %1 nelze zapsat.").arg(zipFile));
        const zip_int64_t size = zip_source_tell(target.get());
        if (size < 0 || zip_source_seek(target.get(), 0, SEEK_SET) != 0)
            throw EArchiveError(QStringLiteral("Archiv %1 nelze zapsat.").arg(zipFile));
        bytes.resize(qsizetype(size));
        const zip_int64_t read = zip_source_read(target.get(), bytes.data(), zip_uint64_t(size));
        // Closed before the result is judged, so a short read does not leave the source open.
        zip_source_close(target.get());
        if (read != size) throw EArchiveError(QStringLiteral("Archiv %1 nelze zapsat.").arg(zipFile));
    }
    return bytes;
}

}  // namespace dx::archive
