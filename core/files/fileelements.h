#pragma once
// The file system as elements: a directory element that, named, builds the
// whole tree of its folder as child elements with a checksum that changes
// when the folder does; the drives of the machine; a file-name model; text
// and unit files. A scan never follows a symbolic link: a link is listed as
// an entry of its own and nothing behind it is read.
//
// Drives: this platform has no drive letters. The local computer lists the
// places a user would pick as a drive (the root, /home when it is a mount of
// its own, the mounts below /media, /mnt and /run/media), each a drive
// element named by its mount point and kind ("/ HD", "/media/usb Removable
// disk"). Which they are and what kind is read from the kernel's mount table,
// never by asking the device; a folder on a network file system is read on a
// thread of its own and given up when it does not answer in time.
#include "core/files/mounts.h"
#include "core/values/fileentities.h"

#include <vector>

// One entry of a folder as the scan read it, with the entries below it.
struct TFolderEntry {
    TSearchRec rec;
    bool isDir = false;
    std::vector<TFolderEntry> children;
};

// How long a folder on a network file system may take to be read.
inline constexpr std::chrono::milliseconds kNetworkFolderWait {10000};

// The entries of the folder and, depth first, of its sub-folders, each folder
// in name order; "." and ".." left out, only folders when dirOnly. Links are
// entries, never followed; a folder met again below itself (a bind mount) and
// the mount points of pseudo and network file systems inside it are listed
// without their contents. The folder itself must be no link: a link asked
// for is refused with a message. A folder on a network file system that does
// not answer within kNetworkFolderWait gives no entries and a message.
std::vector<TFolderEntry> ReadFolderTree(const QString& folder, bool dirOnly);

// The checksum of a folder tree without elements: for every entry of the
// folder and its sub-folders the sum of its upper-cased name's code units,
// its size and the year, month, day, hour, minute, second and millisecond of
// its time; "MIND.MIX" and the extensions ".TFE" and ".JGE" do not count.
double DirectoryCheckSum(const QString& folder);

// A folder and, as its children, its entries (directory elements for
// sub-folders, file elements for files, unit elements for files with the
// extension "PAS"). Writing FileName scans the folder anew, unless the name
// is the current one apart from letter case, or the element belongs to a
// directory element (an element of a scanned tree keeps its name).
class TDirectoryElement : public TFileElement {
    KAVRA_CLASS(TDirectoryElement, TFileElement)
public:
    static void DescribeClass(TClassBuilder<TDirectoryElement>& b);

    bool Exists() const override;
    void SetFileName(const QString& name) override;
    bool DeleteFromDisk(QString* error = nullptr) override;

    bool DirOnly = false;
    double CheckSum = 0;

protected:
    // Adds the entries read from the folder (its name with a separator at
    // its end) as children, summing CheckSum.
    void Build(const QString& folder, const std::vector<TFolderEntry>& entries);
};

enum class TDriveType { Unknown, DontExists, Removable, HardDisk, Network, CDROM, RAM };
template <> struct TEnumTraits<TDriveType> {
    static const TEnumInfo& info();
};

// The kind of the drive at that mount point by the mount table: a network,
// CD or memory file system by its type, a removable disk below /media and
// /run/media or when the kernel says its device is removable, a hard disk
// otherwise; DontExists for an empty root or a mount point below /media,
// /mnt or /run/media that is mounted no more.
TDriveType DriveTypeOf(const QString& root, const QList<TMountPoint>& mounts);
QString DriveTypeText(TDriveType type);

// A drive: its root folder, which Active scans as a directory element. Its
// Name is stored as given, not taken from FileName.
class TLogicalDriveElement : public TDirectoryElement {
    KAVRA_CLASS(TLogicalDriveElement, TDirectoryElement)
public:
    static void DescribeClass(TClassBuilder<TLogicalDriveElement>& b);

    QString GetName() const override { return TNameEntity::GetName(); }
    void SetName(const QString& name) override { TNameEntity::SetName(name); }
    bool StoreName() const override { return TNameEntity::StoreName(); }
    // Exists by the mount table, without asking the device.
    bool Exists() const override;

    // The drive's root folder: the one it was made for, else its FileName.
    QString Root() const;
    void SetRoot(const QString& root);
    TDriveType DriveType() const;
    QString DriveTypeString() const { return DriveTypeText(DriveType()); }
    bool Active() const { return m_active; }
    // true: scans the root (with DirOnly); false: frees the children, and a
    // later activation scans again.
    void SetActive(bool on);

    // The first character of the root ("/").
    QChar RootName;

private:
    QString m_root;
    bool m_active = false;
};

// The machine: one drive element per drive a user would pick, made when
// the element is.
class TLocalComputerElement : public TOwnerEntity {
    KAVRA_CLASS(TLocalComputerElement, TOwnerEntity)
public:
    TLocalComputerElement();
    explicit TLocalComputerElement(const QList<TMountPoint>& mounts);

private:
    void AddDrives(const QList<TMountPoint>& mounts);
};

// A file name and its folder; writing Path keeps the file's name and puts it
// into that folder.
class TFileModel : public TOwnerEntity {
    KAVRA_CLASS(TFileModel, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TFileModel>& b);

    virtual QString FileName() const { return m_fileName; }
    virtual QString Path() const { return ExtractPathPart(m_fileName); }
    virtual void SetFileName(const QString& name) { m_fileName = name; }
    virtual void SetPath(const QString& path);

protected:
    QString m_fileName;
};

class TFilePathModel : public TFileModel {
    KAVRA_CLASS(TFilePathModel, TFileModel)
public:
    static void DescribeClass(TClassBuilder<TFilePathModel>& b);

    QString Path1;
};

class TTextFileElement : public TFileElement {
    KAVRA_CLASS(TTextFileElement, TFileElement)
};

// A source unit file: its description keys of section "Unit_Description",
// read anew at every access (empty when the file is missing, is a link or
// lacks the key). Writing them does nothing.
class TPascalUnitElement : public TFileElement {
    KAVRA_CLASS(TPascalUnitElement, TFileElement)
public:
    static void DescribeClass(TClassBuilder<TPascalUnitElement>& b);

    QString DescriptionKey(const QString& key) const;
};

// Groups of unit files: the children "Admins", "Tech topics", "Topics" and
// "Units", each made on first read.
class TPascalUnits : public TOwnerEntity {
    KAVRA_CLASS(TPascalUnits, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPascalUnits>& b);

    TOwnerEntity* Group(const QString& name);
    // Takes a unit file; nothing is done with it.
    void AddUnitFile(TFileElement*) { }
};

void RegisterFileElementClasses();
