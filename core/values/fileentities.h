#pragma once
// Elements bound to a file by name: the file element, whose name is the
// file's name without its folder, and the file-based entity, which loads
// itself when its file is named and reports the outcome only through its
// Error code. Both keep the name as given; it is resolved against the file
// system (case of the letters, the current folder) when the file is used.
#include "core/model/entity.h"

#include <QByteArray>
#include <QStringList>

// A file of the disk by its full name.
class TFileElement : public TOwnerEntity {
    KAVRA_CLASS(TFileElement, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TFileElement>& b);

    virtual QString FileName() const { return m_fileName; }
    // The element's name becomes the name's part after the last separator
    // (either separator).
    virtual void SetFileName(const QString& name);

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
