/*
 * Scans folders and turns what it finds into trees of elements, and derives drives and their kinds
 * from the mount table. A folder name goes through ReadFolderTree into nested TFolderEntry
 * records, and TDirectoryElement::Build then makes child elements of them, while DirectoryCheckSum
 * sums the same records without making elements. The two sums follow the same rule and have to be
 * changed together. Drive elements reuse the directory scan, run when they are activated. Values
 * read from a unit file or from the mount table are looked up at each access, not cached.
 */
#include "core/files/fileelements.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "platform/ini/inifunctions.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

namespace {

const char* const kUnit = "E_files";

// When resolve gives nothing, the name itself is used, so a name that is not empty never becomes
// an empty path here.
QString Resolved(const QString& name)
{
    const QString r = dx::paths::resolve(name);
    return r.isEmpty() ? name : r;
}

// The folder's own path: resolved, absolute, without a trailing separator.
QString FolderPath(const QString& name)
{
    // Mount points are compared with this path as text, so a relative name is first made absolute
    // against the process's current folder.
    QString path = QDir::cleanPath(QDir::current().absoluteFilePath(Resolved(name)));
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

// Shared by all levels of one scan. The set of folders works as a stack: a sub-folder is entered
// before the descent into it and taken out after.
struct ScanContext {
    bool dirOnly = false;
    QSet<QString> closedMounts;          // pseudo and network mount points
    QSet<QPair<quint64, quint64>> path;  // the folders being read, by device and inode
};

// Appends the entries of one folder to out and recurses into its sub-folders, so each entry
// arrives with its children filled in. A folder that cannot be listed yields no names and
// therefore adds nothing.
void ReadInto(const QString& folder, ScanContext& ctx, std::vector<TFolderEntry>& out)
{
    QDir dir(folder);
    QStringList names
        = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    // Names equal apart from case are ordered by exact comparison, so "A" comes before "a" and the
    // result does not depend on the order in which the disk lists them.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString& name : std::as_const(names)) {
        // The root already ends in a separator; "//home" would not match the mount point "/home"
        // in closedMounts.
        const QString path
            = folder == QLatin1String("/") ? QLatin1Char('/') + name : folder + QLatin1Char('/') + name;
        TFolderEntry entry;
        if (ctx.closedMounts.contains(path)) {
            // Not even asked for its record: the device may not answer.
            entry.rec.Name = name;
            // With no record read, the attribute and the flag are set by hand. The mount point is
            // taken for a folder, so it is listed under dirOnly as well.
            entry.rec.Attr = faDirectory;
            entry.isDir = true;
            out.push_back(std::move(entry));
            continue;
        }
        quint64 device = 0, inode = 0;
        // An entry whose record cannot be read, for instance because it vanished after the
        // listing, is left out and the scan goes on.
        if (!ReadSearchRecExact(path, entry.rec, &entry.isDir, &device, &inode)) continue;
        entry.rec.Name = name;
        // Whether an entry is a folder is known only from its record, so this test cannot come
        // before the read.
        if (ctx.dirOnly && !entry.isDir) continue;
        if (entry.isDir) {
            // Device and inode identify a folder whatever path leads to it, which a comparison of
            // paths would not do for a bind mount.
            const QPair<quint64, quint64> key(device, inode);
            if (!ctx.path.contains(key)) {
                ctx.path.insert(key);
                ReadInto(path, ctx, entry.children);
                // Taking the key out again limits the check to the folders above: one folder
                // mounted at two places side by side is read at both.
                ctx.path.remove(key);
            }
        }
        out.push_back(std::move(entry));
    }
}

// The comparison is made in capitals, so "map.tfe" is skipped just as "MAP.TFE" is. Only the
// entry's own share is left out; the contents of a folder with such a name still count.
bool CountsInCheckSum(const QString& name)
{
    const QString upper = name.toUpper();
    return upper != QLatin1String("MIND.MIX") && !upper.endsWith(QLatin1String(".TFE"))
        && !upper.endsWith(QLatin1String(".JGE"));
}

// Adds the parts as plain numbers: 2021-03-04 10:20:30.500 gives 2021 + 3 + 4 + 10 + 20 + 30 + 500
// = 2588.
double TimeParts(double time)
{
    const QDateTime dt = DateTimeFromValue(time);
    const QDate d = dt.date();
    const QTime t = dt.time();
    return double(d.year() + d.month() + d.day() + t.hour() + t.minute() + t.second() + t.msec());
}

// Must agree with the sum made in TDirectoryElement::Build. A file "a.dat" of 5 bytes with time
// parts 2588 adds 328 for "A.DAT", 5 and 2588, together 2921.
double TreeCheckSum(const std::vector<TFolderEntry>& entries)
{
    double sum = 0;
    for (const TFolderEntry& e : entries) {
        if (e.isDir) sum += TreeCheckSum(e.children);
        if (CountsInCheckSum(e.rec.Name))
            sum += double(CharCodeSum(e.rec.Name.toUpper())) + double(e.rec.Size) + TimeParts(e.rec.Time);
    }
    return sum;
}

}  // namespace

// Reads on the calling thread unless the folder lies on a network file system. An empty name, a
// link, a folder that cannot be listed and a timeout all give an empty list, and only the link and
// the timeout also show a message.
std::vector<TFolderEntry> ReadFolderTree(const QString& folder, bool dirOnly)
{
    if (folder.isEmpty()) return {};
    const QString path = FolderPath(folder);
    // FolderPath has cut the trailing separator; with it the system would resolve the link and see
    // the folder behind it.
    if (dx::paths::isLink(path)) {
        dx::ui::ui().message(
            QStringLiteral("Složka \"%1\" je symbolický odkaz; obsah jiného místa se nenačítá.").arg(folder),
            dx::ui::MessageKind::Warning);
        return {};
    }
    // One reading of the table serves both the closed mount points and the choice of thread, so
    // the two cannot disagree.
    const QList<TMountPoint> mounts = CurrentMounts();
    auto ctx = std::make_shared<ScanContext>();
    ctx->dirOnly = dirOnly;
    // The folder asked for is not closed even when it is such a mount point itself: a scan of "/"
    // lists "/mnt/share" without contents, while a scan of "/mnt/share" reads it.
    for (const TMountPoint& m : mounts)
        if ((IsPseudoFileSystem(m.fsType) || IsNetworkFileSystem(m.fsType)) && m.mountPoint != path)
            ctx->closedMounts.insert(m.mountPoint);
    const TMountPoint* mount = MountOf(path, mounts);
    if (!mount || !IsNetworkFileSystem(mount->fsType)) {
        std::vector<TFolderEntry> entries;
        ReadInto(path, *ctx, entries);
        return entries;
    }
    // A folder on another machine: read on a thread of its own, and given up
    // when the server does not answer in time.
    auto result = std::make_shared<std::vector<TFolderEntry>>();
    // After a timeout the worker goes on running while this call has returned. The list, the mutex
    // and the context are therefore held by shared pointers captured by value, and a late worker
    // writes only into its own result.
    auto mutex = std::make_shared<std::mutex>();
    const bool inTime = RunWithin(
        [path, ctx, result, mutex]() {
            // Reading into a local list keeps the lock down to the final move instead of the
            // whole, possibly slow, scan.
            std::vector<TFolderEntry> read;
            ReadInto(path, *ctx, read);
            std::lock_guard<std::mutex> lock(*mutex);
            *result = std::move(read);
        },
        kNetworkFolderWait);
    if (!inTime) {
        dx::ui::ui().message(
            QStringLiteral("Složka \"%1\" na síťovém disku neodpovídá; její obsah není načten.").arg(folder),
            dx::ui::MessageKind::Warning);
        return {};
    }
    std::lock_guard<std::mutex> lock(*mutex);
    return std::move(*result);
}

// Files are always included here, so the value differs from the CheckSum of an element scanned
// with DirOnly, which sums folders alone.
double DirectoryCheckSum(const QString& folder) { return TreeCheckSum(ReadFolderTree(folder, false)); }

// ---------------------------------------------------------------- directory element

KAVRA_IMPLEMENT(TDirectoryElement, kUnit)

void TDirectoryElement::DescribeClass(TClassBuilder<TDirectoryElement>& b)
{
    using E = TDirectoryElement;
    b.prop(
        "DirOnly", [](E* e) { return e->DirOnly; }, [](E* e, bool v) { e->DirOnly = v; });
    // A written value stays only until the next scan, which starts again from zero.
    b.prop(
        "CheckSum", [](E* e) { return e->CheckSum; }, [](E* e, double v) { e->CheckSum = v; });
}

// Asks the disk at every call. A file of that name does not count, and neither does a link.
bool TDirectoryElement::Exists() const
{
    if (m_fileName.isEmpty()) return false;
    bool isDir = false;
    TSearchRec rec;
    return ReadSearchRecExact(FolderPath(m_fileName), rec, &isDir) && isDir;
}

// DirOnly has to be set before the name, since the scan runs within this call. To read the same
// folder again, write an empty name first: it frees the tree, and the next name then differs from
// the stored one.
void TDirectoryElement::SetFileName(const QString& name)
{
    // An element can have several owners, and one directory element among them is enough to refuse
    // the new name.
    for (int i = 0; i < GetOwnersCount(); ++i)
        if (dynamic_cast<TDirectoryElement*>(GetOwnerEntity(i))) return;
    if (name.compare(m_fileName, Qt::CaseInsensitive) == 0) return;
    m_fileName = name;
    FreeAll();
    // Build only adds to CheckSum, so the old sum has to go before the new scan.
    CheckSum = 0;
    // An empty name asks for no folder (it would otherwise be the root of
    // the whole disk).
    if (name.isEmpty()) return;
    // The children's names start with the name as given, not with its resolved form; a relative
    // name gives relative child names.
    Build(WithTrailingSeparator(name), ReadFolderTree(name, DirOnly));
}

// Makes elements from records already read, without listing any folder again. For that reason a
// sub-folder gets its m_fileName directly: SetFileName would start a scan of its own.
void TDirectoryElement::Build(const QString& folder, const std::vector<TFolderEntry>& entries)
{
    for (const TFolderEntry& entry : entries) {
        const QString name = folder + entry.rec.Name;
        std::unique_ptr<TFileElement> element;
        if (entry.isDir) {
            auto dir = std::make_unique<TDirectoryElement>();
            dir->DirOnly = DirOnly;
            dir->SearchRec = entry.rec;
            dir->m_fileName = name;
            dir->Build(WithTrailingSeparator(name), entry.children);
            // The sub-folder's sum is complete only after its Build has returned.
            CheckSum += dir->CheckSum;
            element = std::move(dir);
        } else {
            if (DirOnly) continue;
            element = std::make_unique<TFileElement>();
            element->SearchRec = entry.rec;
            element->SetFileName(name);
        }
        // Taken while element still holds the scanned record, before a unit element made from the
        // name alone may replace it below.
        if (CountsInCheckSum(entry.rec.Name))
            CheckSum += double(CharCodeSum(entry.rec.Name.toUpper())) + element->FileCheckSum();
        // A unit file (extension "PAS" in capitals) becomes a unit element;
        // a folder of such a name stays a folder.
        if (!entry.isDir && element->FileExt() == QLatin1String("PAS")) {
            auto unit = std::make_unique<TPascalUnitElement>();
            unit->SetFileName(name);
            element = std::move(unit);
        }
        // The child list takes over ownership; FreeAll later frees the element.
        AddElement(element.release());
    }
}

// The children are dropped only once the deletion has succeeded, so after a failure the element
// still shows its tree. The name is kept in both cases.
bool TDirectoryElement::DeleteFromDisk(QString* error)
{
    if (!DeleteEntryAllOrNothing(m_fileName, error)) return false;
    FreeAll();
    CheckSum = 0;
    return true;
}

// ---------------------------------------------------------------- drives

const TEnumInfo& TEnumTraits<TDriveType>::info()
{
    // The names have to stand in the order of the TDriveType enumerators.
    static const TEnumInfo i {QStringLiteral("TDriveType"),
        {QStringLiteral("Unknown"), QStringLiteral("DontExists"), QStringLiteral("Removable"),
            QStringLiteral("HardDisk"), QStringLiteral("Network"), QStringLiteral("CDROM"),
            QStringLiteral("RAM")},
        0};
    return i;
}

namespace {

// True only strictly below one of the folders: "/media/usb" is below "/media", but "/media",
// "/media/" and "/mediax/a" are not.
bool BelowAny(const QString& path, std::initializer_list<const char*> folders)
{
    for (const char* f : folders) {
        const QString folder = QLatin1String(f);
        if (path.size() > folder.size() + 1 && path.startsWith(folder)
            && path[folder.size()] == QLatin1Char('/'))
            return true;
    }
    return false;
}

// What the kernel says of the source device ("/dev/sdb1"): removable or not.
// Only the kernel's own files under /sys are read.
bool KernelSaysRemovable(const QString& source)
{
    // Sources such as "tmpfs" or "server:/export" name no device file and end here.
    if (!source.startsWith(QLatin1String("/dev/"))) return false;
    const QString name = source.mid(5);
    // The name becomes part of a path under /sys, so it must stay a single component.
    // "/dev/mapper/x" leaves "mapper/x" and is answered with false.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1String(".."))) return false;
    // The kernel keeps this flag with the whole disk, not with a partition. For "sdb1" the first
    // file is missing, and the second path leads through the partition's entry up to "sdb". The
    // first file that opens decides.
    for (const QString& file : {QStringLiteral("/sys/class/block/%1/removable").arg(name),
             QStringLiteral("/sys/class/block/%1/../removable").arg(name)}) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) return f.read(2).startsWith('1');
    }
    return false;
}

}  // namespace

TDriveType DriveTypeOf(const QString& root, const QList<TMountPoint>& mounts)
{
    if (root.isEmpty()) return TDriveType::DontExists;
    const QString path = QDir::cleanPath(root);
    bool mounted = false;
    for (const TMountPoint& m : mounts) mounted = mounted || m.mountPoint == path;
    // Has to come before MountOf: a folder left over at "/mnt/gone" belongs to the mount "/" and
    // would be reported as a hard disk. Elsewhere the path need not be a mount point, so
    // "/home/jan" takes the kind of the mount that holds it.
    if (!mounted && BelowAny(path, {"/media", "/mnt", "/run/media"})) return TDriveType::DontExists;
    const TMountPoint* m = MountOf(path, mounts);
    if (!m) return TDriveType::Unknown;
    // The file system type is tested before the place, so a network share mounted below /media is
    // Network and not Removable.
    if (IsNetworkFileSystem(m->fsType)) return TDriveType::Network;
    if (m->fsType == QLatin1String("iso9660") || m->fsType == QLatin1String("udf")) return TDriveType::CDROM;
    if (m->fsType == QLatin1String("tmpfs") || m->fsType == QLatin1String("ramfs")) return TDriveType::RAM;
    if (BelowAny(m->mountPoint, {"/media", "/run/media"}) || KernelSaysRemovable(m->source))
        return TDriveType::Removable;
    return TDriveType::HardDisk;
}

// These texts become part of the drive names and are not the enumerator names of info(): "UnKnown"
// is spelled differently, and "not found " ends in a space.
QString DriveTypeText(TDriveType type)
{
    switch (type) {
    case TDriveType::Unknown:
        return QStringLiteral("UnKnown");
    case TDriveType::DontExists:
        return QStringLiteral("not found ");
    case TDriveType::Removable:
        return QStringLiteral("Removable disk");  // no floppy letters here
    case TDriveType::HardDisk:
        return QStringLiteral("HD");
    case TDriveType::Network:
        return QStringLiteral("REMOTE disk");
    case TDriveType::CDROM:
        return QStringLiteral("CDROM");
    case TDriveType::RAM:
        return QStringLiteral("RAM Disk");
    }
    // Reached only by a value outside the enumeration, as every enumerator returns above.
    return QString();
}

KAVRA_IMPLEMENT(TLogicalDriveElement, kUnit)

void TLogicalDriveElement::DescribeClass(TClassBuilder<TLogicalDriveElement>& b)
{
    using E = TLogicalDriveElement;
    // Writing RootName changes this character only; the root that Active scans stays as it was.
    b.prop(
        "RootName", [](E* e) { return e->RootName; }, [](E* e, QChar v) { e->RootName = v; });
    b.prop(
         "Active", [](E* e) { return e->Active(); }, [](E* e, bool v) { e->SetActive(v); })
        .never();
    b.readOnly("DriveType", [](E* e) { return e->DriveType(); });
    b.readOnly("DriveTypeString", [](E* e) { return e->DriveTypeString(); });
}

QString TLogicalDriveElement::Root() const { return m_root.isEmpty() ? m_fileName : m_root; }

// Only stores the root and reads nothing from it. An empty root gives a null character, as there
// is no first one to take.
void TLogicalDriveElement::SetRoot(const QString& root)
{
    m_root = root;
    RootName = root.isEmpty() ? QChar() : root.at(0);
}

bool TLogicalDriveElement::Exists() const
{
    const TDriveType type = DriveType();
    return type != TDriveType::DontExists && type != TDriveType::Unknown;
}

// Reads the mount table at each call, so a drive unmounted in the meantime is noticed.
TDriveType TLogicalDriveElement::DriveType() const { return DriveTypeOf(Root(), CurrentMounts()); }

void TLogicalDriveElement::SetActive(bool on)
{
    // Writing the state it already has does nothing; in particular, a second true does not scan
    // again.
    if (on == m_active) return;
    m_active = on;
    if (on) {
        SetFileName(Root());
    } else {
        FreeAll();
        CheckSum = 0;
        // So that the next activation reads the drive again.
        if (!m_root.isEmpty()) m_fileName.clear();
    }
}

KAVRA_IMPLEMENT(TLocalComputerElement, kUnit)

TLocalComputerElement::TLocalComputerElement() { AddDrives(CurrentMounts()); }

TLocalComputerElement::TLocalComputerElement(const QList<TMountPoint>& mounts) { AddDrives(mounts); }

// No drive is scanned here, since SetRoot only stores the path. The kind in the name, as in "/home
// HD", is the one at creation and does not follow later changes of the mounts, while DriveType
// does.
void TLocalComputerElement::AddDrives(const QList<TMountPoint>& mounts)
{
    for (const TMountPoint& m : PickableDrives(mounts)) {
        auto drive = std::make_unique<TLogicalDriveElement>();
        drive->SetRoot(m.mountPoint);
        drive->SetName(m.mountPoint + QLatin1Char(' ') + DriveTypeText(DriveTypeOf(m.mountPoint, mounts)));
        AddElement(drive.release());
    }
}

// ---------------------------------------------------------------- models

KAVRA_IMPLEMENT(TFileModel, kUnit)

void TFileModel::DescribeClass(TClassBuilder<TFileModel>& b)
{
    using E = TFileModel;
    b.prop(
        "FileName", [](E* e) { return e->FileName(); }, [](E* e, const QString& v) { e->SetFileName(v); });
    b.prop(
        "Path", [](E* e) { return e->Path(); }, [](E* e, const QString& v) { e->SetPath(v); });
}

void TFileModel::SetPath(const QString& path)
{
    // An empty path leaves the bare name (a lone separator would make it a
    // name in the root).
    const QString file = ExtractFilePart(m_fileName);
    // "/srv/a/plan.msd" with the path "/srv/b" becomes "/srv/b/plan.msd". The call goes through
    // the virtual SetFileName, so an override sees this change too.
    SetFileName(path.isEmpty() ? file : WithTrailingSeparator(path) + file);
}

KAVRA_IMPLEMENT(TFilePathModel, kUnit)

void TFilePathModel::DescribeClass(TClassBuilder<TFilePathModel>& b)
{
    b.prop(
        "Path1", [](TFilePathModel* e) { return e->Path1; },
        [](TFilePathModel* e, const QString& v) { e->Path1 = v; });
}

KAVRA_IMPLEMENT(TTextFileElement, kUnit)

// ---------------------------------------------------------------- unit files

KAVRA_IMPLEMENT(TPascalUnitElement, kUnit)

void TPascalUnitElement::DescribeClass(TClassBuilder<TPascalUnitElement>& b)
{
    using E = TPascalUnitElement;
    // The setters take a value and drop it: the text belongs to the unit file, which is never
    // written here.
    b.prop(
        "Description", [](E* e) { return e->DescriptionKey(QStringLiteral("Description")); },
        [](E*, const QString&) {});
    b.prop(
        "Version", [](E* e) { return e->DescriptionKey(QStringLiteral("Version")); },
        [](E*, const QString&) {});
    for (const char* key : {"Admin", "TechTopic", "Topic"}) {
        // The getter outlives this loop, so it captures its own copy of the key.
        const QString k = QLatin1String(key);
        b.prop(
             k, [k](E* e) { return e->DescriptionKey(k); }, [](E*, const QString&) {})
            .never();
    }
}

// Opens the file at each call. Whatever stands in the way, including an exception from the INI
// reader, gives an empty text, so reading a property does not fail because of the file.
QString TPascalUnitElement::DescriptionKey(const QString& key) const
{
    const QString path = Resolved(m_fileName);
    if (m_fileName.isEmpty() || dx::paths::isLink(path) || !QFileInfo(path).isFile()) return QString();
    try {
        return ReadIniString(path, QStringLiteral("Unit_Description"), key, QString());
    } catch (const std::exception&) {
        return QString();
    }
}

KAVRA_IMPLEMENT(TPascalUnits, kUnit)

void TPascalUnits::DescribeClass(TClassBuilder<TPascalUnits>& b)
{
    using E = TPascalUnits;
    // Reading one of these properties adds the group as a child when it is not there yet, so a
    // read can change Count().
    b.readOnly("Admins", [](E* e) { return e->Group(QStringLiteral("Admins")); });
    b.readOnly("TechTopics", [](E* e) { return e->Group(QStringLiteral("Tech topics")); });
    b.readOnly("Topics", [](E* e) { return e->Group(QStringLiteral("Topics")); });
    b.readOnly("Units", [](E* e) { return e->Group(QStringLiteral("Units")); });
    b.writeOnly("NextUnit", [](E* e, TFileElement* f) { e->AddUnitFile(f); });
}

// Matches the name exactly, including case, and passes over children that are no TOwnerEntity. The
// returned pointer stays owned by this element.
TOwnerEntity* TPascalUnits::Group(const QString& name)
{
    for (int i = 0; i < Count(); ++i) {
        auto* group = dynamic_cast<TOwnerEntity*>(Get(i));
        if (group && group->GetName() == name) return group;
    }
    auto group = std::make_unique<TOwnerEntity>();
    group->SetName(name);
    TOwnerEntity* raw = group.get();
    AddElement(group.release());
    return raw;
}

// Calls after the first return at once, so every user of these classes may call it without asking
// whether another already has.
void RegisterFileElementClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TDirectoryElement>();
    RegisterKavraClass<TLogicalDriveElement>();
    RegisterKavraClass<TLocalComputerElement>();
    RegisterKavraClass<TTextFileElement>();
    RegisterKavraClass<TFileModel>();
    RegisterKavraClass<TFilePathModel>();
    RegisterKavraClass<TPascalUnitElement>();
    RegisterKavraClass<TPascalUnits>();
}
