#pragma once
// Elements bound to a file by name: the file element, whose name is the
// file's name without its folder, and the file-based entity, which loads
// itself when its file is named and reports the outcome only through its
// Error code. Both keep the name as given; it is resolved against the file
// system (case of the letters, the current folder) when the file is used.
#include "core/model/entity.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

// What a directory search tells of one entry: its modification time (local
// time as days since 30 December 1899), its size, its attribute bits and its
// name. An entry that is a symbolic link is described by the link itself;
// what it points to is never looked at.
struct TSearchRec {
    double Time = 0;
    qint64 Size = 0;
    quint8 Attr = 0;
    QString Name;
};

// The attribute bits of a search record. On this platform: read-only when
// nobody may write the entry, hidden when its name starts with a dot, a
// system file when it is neither a regular file nor a folder (a device, a
// pipe, a socket, a link), a folder, and archive for every regular file.
enum TFileAttr : quint8 {
    faReadOnly = 1,
    faHidden = 2,
    faSysFile = 4,
    faVolumeID = 8,
    faDirectory = 16,
    faArchive = 32,
};

// Fills the record from the entry of that (resolved) name without following
// a link; false, and the record left as it was, when there is none.
bool ReadSearchRec(const QString& fileName, TSearchRec& rec);
// The same for exactly that path (not matched against the disk's names);
// also whether it is a folder (a link never is) and its device and inode.
bool ReadSearchRecExact(const QString& path, TSearchRec& rec, bool* isDir = nullptr, quint64* device = nullptr,
    quint64* inode = nullptr);
// A date-time value of the program (days since 30 December 1899, local time)
// and back.
QDateTime DateTimeFromValue(double value);
double DateTimeToValue(const QDateTime& time);
// The part of a name after its last separator (either one), and the part
// through that separator (the folder, ending in its separator).
QString ExtractFilePart(const QString& name);
QString ExtractPathPart(const QString& name);
// The name with a separator at its end: the one it already uses (a backslash
// when it holds only those), '/' otherwise; an empty name becomes a lone
// backslash.
QString WithTrailingSeparator(const QString& name);

// Removes the entry of that name from the disk, all or nothing. A file or a
// link goes by itself (a link's target is never touched). A folder is
// checked whole first (every entry below it must be removable by this
// process, none may lie on another file system), then moved to a hidden
// temporary name beside it, so that its name is gone in one step, and then
// removed; when anything is in the way nothing is removed. On failure
// false, with the reason in *error.
bool DeleteEntryAllOrNothing(const QString& fileName, QString* error = nullptr);

// A file of the disk by its full name. Its Name is the name's part after the
// last separator; writing Name renames the file within its folder. The
// search record describes the file as it was when last read (a directory
// scan or ReadInfo); Exists asks the disk each time.
class TFileElement : public TOwnerEntity {
    KAVRA_CLASS(TFileElement, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TFileElement>& b);

    QString GetName() const override;
    // Renames the file: the new name must be a plain name in the same folder
    // (no separator, not "." or ".."); any other is refused with a message.
    // Names change only when the move succeeds.
    void SetName(const QString& name) override;
    bool StoreName() const override { return false; }

    virtual bool Exists() const;
    virtual QString FileName() const { return m_fileName; }
    virtual void SetFileName(const QString& name);

    QString UpperName() const { return GetName().toUpper(); }
    QString FilePath() const { return ExtractPathPart(m_fileName); }
    QString FileExt() const;
    // A leading dot is optional; an extension holding a separator would name
    // another folder and is refused with a message.
    void SetFileExt(const QString& ext);
    qint32 FileSize() const { return qint32(quint32(quint64(SearchRec.Size) & 0xFFFFFFFFu)); }
    double FileTime() const { return SearchRec.Time; }
    // Keeps the time and sets it on the file (not through a link).
    void SetFileTime(double time);
    QString FileTimeString() const;
    void SetFileTimeString(const QString& text);
    double FileCheckSum() const;
    quint8 Attributes() const { return SearchRec.Attr; }
    // Keeps the bits and sets what the platform has of them on the file: the
    // read-only bit as the write permissions (not through a link).
    void SetAttributes(quint8 attr);
    bool Attr(quint8 bit) const { return (SearchRec.Attr & bit) != 0; }
    void SetAttr(quint8 bit, bool on);
    // true: fills the search record from the disk.
    void ReadInfo(bool on);
    // Removes the file (a directory element: the folder with everything in
    // it) from the disk, all or nothing (DeleteEntryAllOrNothing).
    virtual bool DeleteFromDisk(QString* error = nullptr);

    TSearchRec SearchRec;

protected:
    QString m_fileName;
};

// An entity filled from a file: writing FileName stores the name, sets
// Error to 0 and, when the name is not empty and the file exists, runs
// LoadFromFile with it (Error 13 when that raises); a missing file gives
// Error 12 and an empty name Error 11. Nothing raises to the writer.
class TFileBasedEntity : public TOwnerEntity {
    KAVRA_CLASS(TFileBasedEntity, TOwnerEntity)
public:
    enum : qint32 { kNoFileName = 11, kFileMissing = 12, kLoadFailed = 13 };

    static void DescribeClass(TClassBuilder<TFileBasedEntity>& b);

    virtual QString FileName() const { return m_fileName; }
    virtual void SetFileName(const QString& name);
    // Empty here; a derived class reads or writes its content.
    virtual void LoadFromFile(const QString&) { }
    virtual void SaveToFile(const QString&) { }

    qint32 Error = 0;

protected:
    QString m_fileName;
};

// The most bytes a text file named by a script is read with; a larger file
// is refused.
inline constexpr qint64 kMaxTextFileBytes = 64 * 1024 * 1024;

// The lines of a text file's bytes: a byte-order mark selects UTF-8 or
// UTF-16, otherwise the bytes are code page 1250; CR LF, CR and LF each end
// a line, and the break after the last line starts none.
QStringList TextLinesFromBytes(const QByteArray& bytes);
// The lines of a text by the same line ends.
QStringList TextLines(QString text);
// The lines of the text file (resolved as above). Raises Exception when it
// is no regular file, is larger than kMaxTextFileBytes or cannot be read.
QStringList ReadTextFileLines(const QString& fileName);
// Whether the named file (resolved) exists as a file.
bool TextFileExists(const QString& fileName);

void RegisterFileEntityClasses();
