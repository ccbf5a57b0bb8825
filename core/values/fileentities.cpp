/*
 * Gives scripts a file as an element whose name, time and attributes can be read and changed, and
 * reads text files into lines. Names given by callers go through Resolved before they reach the
 * disk, and most changes act on the entry itself and not on a link's target. TFileElement keeps a
 * record, SearchRec, which ReadInfo fills; time and attributes are read from it, so ReadInfo has
 * to come before them. Setters update the record first and then the disk. Deletion checks a whole
 * folder tree before it touches anything, while TFileBasedEntity loads its content as soon as it
 * gets a file name.
 */
#include "core/values/fileentities.h"

#include "core/model/registry.h"
#include "platform/encoding/codepage.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"

#include "platform/ui/userinteraction.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kUnit = "E_files";

// Falls back to the name as given when it resolves to nothing, so later calls fail on, and report,
// a real name instead of an empty one.
QString Resolved(const QString& name)
{
    const QString r = dx::paths::resolve(name);
    return r.isEmpty() ? name : r;
}

}  // namespace

// ---------------------------------------------------------------- names and records

QString ExtractFilePart(const QString& name)
{
    // Both separators count and the later one wins: "C:\a/b.txt" gives "b.txt". A name ending in a
    // separator gives an empty text.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : name.mid(cut + 1);
}

QString ExtractPathPart(const QString& name)
{
    // The separator stays in the result. Without one, cut is -1 and left(0) gives an empty text,
    // so path part plus file part always rebuild the name.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.left(cut + 1);
}

QString WithTrailingSeparator(const QString& name)
{
    if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) return name;
    // Follows the style the name already uses: "C:\a" gets a backslash, "a/b" and a plain "a" get
    // a slash. An empty name gets a backslash.
    const bool backslashes = name.isEmpty() || (name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('/')));
    return name + (backslashes ? QLatin1Char('\\') : QLatin1Char('/'));
}

namespace {

// Date values count days from this date, with the time of day as the fraction: 2.5 is 1 January
// 1900, 12:00.
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

// Accepts only a name that stays in its folder. A zero character is refused as well, because the
// system call would end the path there and use a shorter name than the one checked.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QByteArray Local(const QString& path) { return QFile::encodeName(path); }

// The name's own entry, a link as itself.
bool Lstat(const QString& path, struct stat& st)
{
    return !path.isEmpty() && ::lstat(Local(path).constData(), &st) == 0;
}

// The path with its trailing separators taken away (the root stays).
QString WithoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

QString Reason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

}  // namespace

QDateTime DateTimeFromValue(double value)
{
    // Values that are not finite or lie beyond three million days become day zero. This has to
    // happen before the rounding, whose result might otherwise not fit the integer.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) value = 0;
    qint64 ms = qint64(std::llround(value * double(kMsPerDay)));
    // Division truncates toward zero, so the remainder has the sign of the value. For -1.25 this
    // gives day -1 and a rest of minus six hours, which is turned into 29 December 1899, 06:00.
    qint64 days = ms / kMsPerDay;
    qint64 rest = ms % kMsPerDay;
    if (rest < 0) {
        // Before the day zero the fraction counts forward from the day's start
        // as well.
        rest = -rest;
    }
    return QDateTime(kDayZero.addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

double DateTimeToValue(const QDateTime& time)
{
    // Days are counted between calendar dates and the clock time is added separately, so a day
    // with a clock change, 23 or 25 hours long, still counts as one.
    const QDateTime local = time.toLocalTime();
    return double(kDayZero.daysTo(local.date())) + double(local.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

bool ReadSearchRec(const QString& fileName, TSearchRec& rec)
{
    // The trailing separator has to go: with it the file part would be empty, and the system would
    // follow a link to a folder instead of describing the link.
    return ReadSearchRecExact(WithoutTrailingSeparator(Resolved(fileName)), rec);
}

// Takes the path as it is, without resolving it. The three pointers may be null. When the entry
// cannot be read the result is false and neither the record nor the pointers' targets are written.
bool ReadSearchRecExact(const QString& path, TSearchRec& rec, bool* isDir, quint64* device, quint64* inode)
{
    struct stat st;
    if (!Lstat(path, st)) return false;
    if (isDir) *isDir = S_ISDIR(st.st_mode);
    if (device) *device = quint64(st.st_dev);
    if (inode) *inode = quint64(st.st_ino);
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    rec.Time = DateTimeToValue(QDateTime::fromMSecsSinceEpoch(ms));
    // Folders, links and devices report size 0, whatever the system stores for them.
    rec.Size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
    rec.Name = ExtractFilePart(path);
    quint8 attr = 0;
    // Read-only means that nobody has write permission, neither owner, group nor others. It does
    // not tell whether this process may write.
    if ((st.st_mode & 0222) == 0) attr |= faReadOnly;
    if (rec.Name.startsWith(QLatin1Char('.'))) attr |= faHidden;
    if (S_ISDIR(st.st_mode)) attr |= faDirectory;
    else if (S_ISREG(st.st_mode)) attr |= faArchive;
    else attr |= faSysFile;
    rec.Attr = attr;
    return true;
}

// ---------------------------------------------------------------- deleting

namespace {

// Whether the entry carries a flag that forbids removing it or what is in
// it (immutable, append-only). Only folders and regular files are opened
// for the question, never through a link; a file system without such flags
// answers no.
bool HasLockingFlags(const QString& path, const struct stat& st)
{
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
    // O_NONBLOCK keeps the open from waiting if the entry was replaced by a pipe after its record
    // was read, and O_NOFOLLOW makes it fail on a link. An entry that cannot be opened counts as
    // unflagged.
    const int fd = ::open(Local(path).constData(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (S_ISDIR(st.st_mode) ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    int flags = 0;
    const bool got = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return got && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// Whether an entry of the folder (folderSt) may be removed by this process:
// the folder writable and searchable, not locked by a flag, and the sticky
// bit's owner rule kept.
QString WhyNotRemovableFrom(const QString& folder, const struct stat& folderSt, const struct stat& entrySt)
{
    // Removing an entry changes its folder, so the folder's permissions are what matters here, not
    // those of the entry.
    if (::access(Local(folder).constData(), W_OK | X_OK) != 0) return Reason(errno) + QStringLiteral(": ") + folder;
    if (HasLockingFlags(folder, folderSt)) return Reason(EPERM) + QStringLiteral(": ") + folder;
    const uid_t me = ::geteuid();
    // In a sticky folder, such as the usual shared temporary one, an entry may be removed by its
    // owner, the folder's owner or root. Being allowed to write there is not enough.
    if ((folderSt.st_mode & S_ISVTX) && me != 0 && entrySt.st_uid != me && folderSt.st_uid != me)
        return Reason(EPERM) + QStringLiteral(": ") + folder;
    return QString();
}

// Every entry below the folder (its own record st) checked as above before
// anything is removed; the first obstacle, or an empty text.
QString WhyTreeNotRemovable(const QString& folder, const struct stat& st, dev_t device, int depth)
{
    // A folder on another device is a mount point. It is refused because emptying it would reach
    // into a different volume and the mount point itself could not be removed.
    if (st.st_dev != device) return QStringLiteral("jiný svazek: ") + folder;
    if (depth > 4096) return QStringLiteral("příliš hluboko vnořené složky: ") + folder;
    DIR* dir = ::opendir(Local(folder).constData());
    if (!dir) return Reason(errno) + QStringLiteral(": ") + folder;
    QString why;
    while (why.isEmpty()) {
        // readdir returns null both at the end and on failure. Only errno tells them apart, so it
        // has to be cleared before each call.
        errno = 0;
        const dirent* ent = ::readdir(dir);
        if (!ent) {
            if (errno != 0) why = Reason(errno) + QStringLiteral(": ") + folder;
            break;
        }
        if (std::strcmp(ent->d_name, ".") == 0 || std::strcmp(ent->d_name, "..") == 0) continue;
        const QString path = folder + QLatin1Char('/') + QFile::decodeName(ent->d_name);
        struct stat entrySt;
        if (!Lstat(path, entrySt)) {
            why = Reason(errno) + QStringLiteral(": ") + path;
            break;
        }
        why = WhyNotRemovableFrom(folder, st, entrySt);
        if (why.isEmpty() && S_ISREG(entrySt.st_mode) && HasLockingFlags(path, entrySt))
            why = Reason(EPERM) + QStringLiteral(": ") + path;
        // Only real folders are entered; a link to a folder has its own record and is left at
        // that. The folder handle stays open during the recursion, so nesting deeper than the
        // process's limit of open files ends as an obstacle too.
        if (why.isEmpty() && S_ISDIR(entrySt.st_mode)) why = WhyTreeNotRemovable(path, entrySt, device, depth + 1);
    }
    ::closedir(dir);
    return why;
}

// Removes the folder's tree bottom up, links as themselves.
bool RemoveTree(const QString& folder, QString* why)
{
    DIR* dir = ::opendir(Local(folder).constData());
    if (!dir) {
        *why = Reason(errno) + QStringLiteral(": ") + folder;
        return false;
    }
    // Names are collected and the folder is closed before anything is removed. Deleting while
    // reading could make entries be skipped, and an open handle per level would limit the depth.
    QStringList names;
    while (const dirent* ent = ::readdir(dir)) {
        if (std::strcmp(ent->d_name, ".") == 0 || std::strcmp(ent->d_name, "..") == 0) continue;
        names << QFile::decodeName(ent->d_name);
    }
    ::closedir(dir);
    for (const QString& name : std::as_const(names)) {
        const QString path = folder + QLatin1Char('/') + name;
        struct stat st;
        // An entry that has vanished in the meantime needs no removal. If it is still there but
        // cannot be read, the rmdir at the end fails and reports it.
        if (!Lstat(path, st)) continue;
        if (S_ISDIR(st.st_mode)) {
            if (!RemoveTree(path, why)) return false;
        } else if (::unlink(Local(path).constData()) != 0) {
            *why = Reason(errno) + QStringLiteral(": ") + path;
            return false;
        }
    }
    if (::rmdir(Local(folder).constData()) != 0) {
        *why = Reason(errno) + QStringLiteral(": ") + folder;
        return false;
    }
    return true;
}

// Stores the message if the caller wants one and returns false, so that a check can report and
// leave in one statement.
bool Fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

}  // namespace

// Works in stages: refuse what cannot be deleted, check the whole tree, rename the folder to a
// hidden name, then empty it. Up to the rename a failure leaves the disk unchanged. On failure
// error, when given, receives a message with the name as the caller wrote it.
bool DeleteEntryAllOrNothing(const QString& fileName, QString* error)
{
    const QString path = WithoutTrailingSeparator(Resolved(fileName));
    const QString cannot = QStringLiteral("\"%1\" nelze smazat: %2");
    struct stat st;
    if (fileName.isEmpty() || !Lstat(path, st)) return Fail(error, cannot.arg(fileName, Reason(ENOENT)));
    if (path == QLatin1String("/")) return Fail(error, cannot.arg(fileName, Reason(EPERM)));
    const QString parent = WithoutTrailingSeparator(ExtractPathPart(path));
    // A relative name such as "data" has no path part, so its folder is the current one. For
    // "/data" the parent stays "/", because the root keeps its separator.
    const QString parentPath = parent.isEmpty() ? QStringLiteral(".") : parent;
    struct stat parentSt;
    if (!Lstat(parentPath, parentSt)) return Fail(error, cannot.arg(fileName, Reason(errno)));
    QString why = WhyNotRemovableFrom(parentPath, parentSt, st);
    if (why.isEmpty() && S_ISREG(st.st_mode) && HasLockingFlags(path, st)) why = Reason(EPERM);
    if (!why.isEmpty()) return Fail(error, cannot.arg(fileName, why));

    // A link to a folder also ends here, since st describes the link: the link is removed and its
    // target stays.
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(Local(path).constData()) != 0) return Fail(error, cannot.arg(fileName, Reason(errno)));
        return true;
    }

    why = WhyTreeNotRemovable(path, st, st.st_dev, 0);
    if (!why.isEmpty()) return Fail(error, cannot.arg(fileName, why));

    // The folder leaves its name in one step; only then is it emptied.
    QString hidden;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The hidden name lies in the same folder, hence on the same volume, where a rename is a
        // single step. For "data" it looks like ".~data.0012ab34.del", with eight random
        // hexadecimal digits.
        const QString candidate = parentPath + QStringLiteral("/.~%1.%2.del")
                                                   .arg(ExtractFilePart(path))
                                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // RENAME_NOREPLACE is needed because a plain rename would silently replace an empty folder
        // of that name. Only a name already taken leads to another try; any other error ends the
        // deletion with the folder untouched.
        if (::renameat2(AT_FDCWD, Local(path).constData(), AT_FDCWD, Local(candidate).constData(), RENAME_NOREPLACE)
            == 0) {
            hidden = candidate;
            break;
        }
        if (errno != EEXIST) return Fail(error, cannot.arg(fileName, Reason(errno)));
    }
    if (hidden.isEmpty()) return Fail(error, cannot.arg(fileName, Reason(EEXIST)));
    if (!RemoveTree(hidden, &why)) {
        // Something changed after the check: what is left goes back under its
        // name, and the caller hears that the folder is not whole any more.
        const bool back = ::renameat2(AT_FDCWD, Local(hidden).constData(), AT_FDCWD, Local(path).constData(),
                              RENAME_NOREPLACE)
            == 0;
        return Fail(error,
            QStringLiteral("\"%1\" byl smazán jen zčásti (%2)%3")
                .arg(fileName, why, back ? QString() : QStringLiteral("; zbytek je v \"%1\"").arg(hidden)));
    }
    return true;
}

// ---------------------------------------------------------------- file element

KAVRA_IMPLEMENT(TFileElement, kUnit)

void TFileElement::DescribeClass(TClassBuilder<TFileElement>& b)
{
    using E = TFileElement;
    b.prop(
        "FileName", [](E* e) { return e->FileName(); }, [](E* e, const QString& v) { e->SetFileName(v); });
    b.readOnly("Exists", [](E* e) { return e->Exists(); });
    b.readOnly("UpperName", [](E* e) { return e->UpperName(); });
    b.readOnly("FilePath", [](E* e) { return e->FilePath(); });
    b.prop(
        "FileExt", [](E* e) { return e->FileExt(); }, [](E* e, const QString& v) { e->SetFileExt(v); })
        .never();
    b.readOnly("UpperExt", [](E* e) { return e->FileExt().toUpper(); });
    b.readOnly("FileSize", [](E* e) { return e->FileSize(); });
    b.prop(
        "FileTime", [](E* e) { return e->FileTime(); }, [](E* e, double v) { e->SetFileTime(v); })
        .never();
    b.prop(
        "FileTimeString", [](E* e) { return e->FileTimeString(); },
        [](E* e, const QString& v) { e->SetFileTimeString(v); })
        .never();
    b.readOnly("FileCheckSum", [](E* e) { return e->FileCheckSum(); });
    b.prop(
        "Attributes", [](E* e) { return e->Attributes(); }, [](E* e, quint8 v) { e->SetAttributes(v); })
        .never();
    b.prop(
        "AttrReadOnly", [](E* e) { return e->Attr(faReadOnly); }, [](E* e, bool v) { e->SetAttr(faReadOnly, v); })
        .never();
    b.prop(
        "AttrHidden", [](E* e) { return e->Attr(faHidden); }, [](E* e, bool v) { e->SetAttr(faHidden, v); })
        .never();
    b.prop(
        "AttrSysFile", [](E* e) { return e->Attr(faSysFile); }, [](E* e, bool v) { e->SetAttr(faSysFile, v); })
        .never();
    b.readOnly("AttrVolumeID", [](E* e) { return e->Attr(faVolumeID); });
    b.readOnly("AttrDirectory", [](E* e) { return e->Attr(faDirectory); });
    b.prop(
        "AttrArchive", [](E* e) { return e->Attr(faArchive); }, [](E* e, bool v) { e->SetAttr(faArchive, v); })
        .never();
    b.writeOnly("ReadInfo", [](E* e, bool v) { e->ReadInfo(v); });
}

// The element has no separate name: it is the last part of the file name, so changing one changes
// the other.
QString TFileElement::GetName() const { return ExtractFilePart(m_fileName); }

// Renames the entry on the disk, unlike SetFileName, which only points the element at another
// name. If the system refuses, for instance because the new name is taken, the element keeps its
// old name.
void TFileElement::SetName(const QString& name)
{
    if (m_fileName.isEmpty() || name == GetName()) return;
    if (!IsPlainName(name)) {
        dx::ui::ui().message(
            QStringLiteral("Soubor \"%1\" nelze přejmenovat na \"%2\": nové jméno smí být jen jméno v téže složce.")
                .arg(m_fileName, name),
            dx::ui::MessageKind::Warning);
        return;
    }
    const QString from = WithoutTrailingSeparator(Resolved(m_fileName));
    // The new name is taken as written (not matched against the disk's
    // names), so that a change of letter case alone renames too.
    const QString to = ExtractPathPart(from) + name;
    if (::renameat2(AT_FDCWD, Local(from).constData(), AT_FDCWD, Local(to).constData(), RENAME_NOREPLACE) != 0)
        return;
    // The user's own spelling of the path is kept and only its last part replaced. One trailing
    // separator is taken off first and put back afterwards: "a/old/" renamed to "new" becomes
    // "a/new/".
    QString renamed = m_fileName;
    const bool trailing = renamed.endsWith(QLatin1Char('/')) || renamed.endsWith(QLatin1Char('\\'));
    if (trailing) renamed.chop(1);
    m_fileName = ExtractPathPart(renamed) + name + (trailing ? m_fileName.right(1) : QString());
    SearchRec.Name = name;
}

bool TFileElement::Exists() const
{
    struct stat st;
    // Folders do not count as existing files. The entry at the resolved path is examined itself,
    // so a link found there counts even if its target is gone.
    return !m_fileName.isEmpty() && Lstat(Resolved(m_fileName), st) && !S_ISDIR(st.st_mode);
}

void TFileElement::SetFileName(const QString& name) { m_fileName = name; }

QString TFileElement::FileExt() const
{
    const QString file = GetName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file.mid(dot + 1);
}

// Changes only the name held in memory, not the file on the disk. The part after the last dot is
// replaced, so "a.tar.gz" with "zip" becomes "a.tar.zip", and the extension may be given with or
// without its dot.
void TFileElement::SetFileExt(const QString& ext)
{
    if (ext.contains(QLatin1Char('/')) || ext.contains(QLatin1Char('\\'))) {
        dx::ui::ui().message(
            QStringLiteral("Přípona \"%1\" by ze souboru \"%2\" udělala jméno v jiné složce.").arg(ext, m_fileName),
            dx::ui::MessageKind::Warning);
        return;
    }
    const QString dotted = ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext;
    const QString file = GetName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? file : file.left(dot);
    SetFileName(ExtractPathPart(m_fileName) + stem + dotted);
}

void TFileElement::SetFileTime(double time)
{
    // The record takes the new time even if the disk is not changed afterwards, as for a missing
    // file.
    SearchRec.Time = time;
    const QString path = WithoutTrailingSeparator(Resolved(m_fileName));
    struct stat st;
    // Only a regular file under its own name: never the target of a link.
    if (!Lstat(path, st) || !S_ISREG(st.st_mode)) return;
    const qint64 ms = DateTimeFromValue(time).toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time alone; only the second entry, the modification time, is set.
    times[0].tv_nsec = UTIME_OMIT;
    // Seconds are rounded down for times before 1970 too, because the nanosecond part must not be
    // negative: -1 ms becomes -1 s plus 999 ms.
    times[1].tv_sec = time_t(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    times[1].tv_nsec = long((ms - qint64(times[1].tv_sec) * 1000) * 1000000);
    ::utimensat(AT_FDCWD, Local(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

QString TFileElement::FileTimeString() const
{
    return DateTimeFromValue(SearchRec.Time).toString(QStringLiteral("d.M.yyyy H:mm:ss"));
}

void TFileElement::SetFileTimeString(const QString& text)
{
    const QString t = text.trimmed();
    // The whole text has to match a format, so "1.2.2024 8:05" fails the first and is taken by the
    // second. Parts not given are zero, and a text that fits none changes nothing.
    for (const char* format : {"d.M.yyyy H:mm:ss", "d.M.yyyy H:mm", "d.M.yyyy"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid()) {
            SetFileTime(DateTimeToValue(dt));
            return;
        }
    }
}

double TFileElement::FileCheckSum() const
{
    const QDateTime dt = DateTimeFromValue(SearchRec.Time);
    const QDate d = dt.date();
    const QTime t = dt.time();
    // A plain sum, so different files can share a value. A size of 100 and a time of 1.2.2024
    // 8:05:03 give 100 + 2024 + 2 + 1 + 8 + 5 + 3 = 2143. The time comes from the record, not
    // freshly from the disk.
    return double(FileSize()) + d.year() + d.month() + d.day() + t.hour() + t.minute() + t.second() + t.msec();
}

void TFileElement::SetAttributes(quint8 attr)
{
    // The record keeps all the bits, but only the read-only one has an effect on the disk.
    SearchRec.Attr = attr;
    const QString path = WithoutTrailingSeparator(Resolved(m_fileName));
    struct stat st;
    // chmod follows links, so a link is left out here to keep its target's permissions unchanged.
    if (!Lstat(path, st) || S_ISLNK(st.st_mode)) return;
    mode_t mode = st.st_mode & 07777;
    // Setting read-only removes write permission for everyone, 0644 becoming 0444. Clearing it
    // gives write permission back to the owner alone, and only if nobody had it: 0444 becomes
    // 0644, while 0664 stays as it is.
    if (attr & faReadOnly) mode &= ~mode_t(0222);
    else if ((mode & 0222) == 0) mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777)) ::chmod(Local(path).constData(), mode);
}

void TFileElement::SetAttr(quint8 bit, bool on)
{
    // Starts from the bits in the record, not from the disk. The record should be current, because
    // its read-only bit is applied along with the bit being changed.
    SetAttributes(on ? quint8(SearchRec.Attr | bit) : quint8(SearchRec.Attr & ~bit));
}

void TFileElement::ReadInfo(bool on)
{
    if (on) ReadSearchRec(m_fileName, SearchRec);
}

bool TFileElement::DeleteFromDisk(QString* error) { return DeleteEntryAllOrNothing(m_fileName, error); }

// ---------------------------------------------------------------- file-based entity

KAVRA_IMPLEMENT(TFileBasedEntity, kUnit)

void TFileBasedEntity::DescribeClass(TClassBuilder<TFileBasedEntity>& b)
{
    using E = TFileBasedEntity;
    b.prop(
        "FileName", [](E* e) { return e->FileName(); }, [](E* e, const QString& v) { e->SetFileName(v); });
    b.prop(
        "Error", [](E* e) { return e->Error; }, [](E* e, qint32 v) { e->Error = v; });
}

// Assigning a name loads the file at once and leaves the outcome in Error, 0 meaning success. The
// name is kept even when loading fails, and Error is cleared first so that an earlier failure does
// not linger.
void TFileBasedEntity::SetFileName(const QString& name)
{
    m_fileName = name;
    Error = 0;
    if (name.isEmpty()) {
        Error = kNoFileName;
        return;
    }
    if (!TextFileExists(name)) {
        Error = kFileMissing;
        return;
    }
    try {
        LoadFromFile(name);
    } catch (const std::exception&) {
        Error = kLoadFailed;
    }
}

// ---------------------------------------------------------------- text files

QStringList TextLinesFromBytes(const QByteArray& bytes)
{
    QString text;
    // A byte order mark decides the encoding and is cut off before decoding, three bytes for UTF-8
    // and two for UTF-16. Bytes without a mark are read as CP1250, so UTF-8 text needs its mark to
    // be recognised.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        text = d.decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        text = d.decode(bytes.mid(2));
    } else {
        text = dx::encoding::fromCodePage(bytes, "CP1250");
    }
    return TextLines(std::move(text));
}

QStringList TextLines(QString text)
{
    if (text.isEmpty()) return {};
    // Pairs have to be replaced before single carriage returns, otherwise each "\r\n" would turn
    // into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end closes the last line and does not start another: "a\nb\n" gives two lines,
    // and "a\n\n" gives "a" and one empty line.
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool TextFileExists(const QString& fileName)
{
    // QFileInfo follows links, so a link to a regular file is accepted here, as it is in
    // ReadTextFileLines.
    return !fileName.isEmpty() && QFileInfo(Resolved(fileName)).isFile();
}

QStringList ReadTextFileLines(const QString& fileName)
{
    const QString path = Resolved(fileName);
    const QFileInfo info(path);
    if (!info.isFile()) throw Exception(QStringLiteral("Soubor \"%1\" neexistuje").arg(fileName));
    if (info.size() > kMaxTextFileBytes)
        throw Exception(QStringLiteral("Soubor \"%1\" je příliš velký").arg(fileName));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Nelze otevřít soubor \"%1\". %2").arg(fileName, f.errorString()));
    // Reads one byte more than allowed, so that a file that has grown since the size check, or
    // reports a smaller size than it delivers, is still caught by the check below.
    const QByteArray bytes = f.read(kMaxTextFileBytes + 1);
    if (f.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Nelze číst soubor \"%1\". %2").arg(fileName, f.errorString()));
    if (bytes.size() > kMaxTextFileBytes)
        throw Exception(QStringLiteral("Soubor \"%1\" je příliš velký").arg(fileName));
    return TextLinesFromBytes(bytes);
}

void RegisterFileEntityClasses()
{
    // Remembers for the whole process that the classes are registered, so repeated calls do
    // nothing.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TFileElement>();
    RegisterKavraClass<TFileBasedEntity>();
}
