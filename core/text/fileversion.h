#pragma once
// The version record of a program or library file: fixed version numbers,
// flags, language and the standard version strings. Our own executables and
// libraries carry the record the build embeds (version_record.cpp.in); other
// files have none and report "InfoSize=0".
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <utility>

class TFileVersion {
public:
    TFileVersion();

    QString FileName() const { return m_fileName; }
    // Loads the file's version record; failures go to Error.
    void SetFileName(const QString& fileName);

    quint16 MajorVersion() const { return quint16(m_fileVersionMS >> 16); }
    quint16 MinorVersion() const { return quint16(m_fileVersionMS & 0xFFFF); }
    quint16 Release() const { return quint16(m_fileVersionLS >> 16); }
    quint16 Build() const { return quint16(m_fileVersionLS & 0xFFFF); }
    quint32 FileFlagsMask() const { return m_fileFlagsMask; }
    quint32 FileFlags() const { return m_fileFlags; }
    // Empty when the file's record was read.
    QString Error() const { return m_error; }
    QString Language() const;

    QString CompanyName() const { return InfoString(QStringLiteral("CompanyName")); }
    QString FileDescription() const { return InfoString(QStringLiteral("FileDescription")); }
    QString FileVersion() const { return InfoString(QStringLiteral("FileVersion")); }
    QString InternalName() const { return InfoString(QStringLiteral("InternalName")); }
    QString LegalCopyright() const { return InfoString(QStringLiteral("LegalCopyright")); }
    QString OriginalFilename() const { return InfoString(QStringLiteral("OriginalFilename")); }
    QString ProductName() const { return InfoString(QStringLiteral("ProductName")); }
    QString ProductVersion() const { return InfoString(QStringLiteral("ProductVersion")); }

    // The version string named Item of the first translation: "No " + Item
    // for an empty value, empty when the record has no such string.
    QString InfoString(const QString& Item) const;

    // The bytes that open a version record in a file.
    static QByteArray RecordMagic();

private:
    void clear();
    QString parseRecord(const char* data, qsizetype size);

    QString m_fileName;
    QString m_error;
    quint32 m_fileVersionMS = 0;
    quint32 m_fileVersionLS = 0;
    quint32 m_fileFlagsMask = 0;
    quint32 m_fileFlags = 0;
    bool m_hasTranslation = false;
    quint16 m_language = 0;
    quint16 m_codePage = 0;
    QList<std::pair<QString, QString>> m_strings;  // of the first translation
};

// The version record this build embeds, and the numbers it was built with.
namespace dx::build {
const unsigned char* VersionRecordData();
std::size_t VersionRecordSize();
unsigned VersionMajor();
unsigned VersionMinor();
unsigned VersionPatch();
unsigned VersionTweak();
// The file of the running program that holds the record: the program
// itself, or the core library when the program loads it as a shared
// library (the test build). The program's own file when it cannot be told.
QString VersionRecordFile();
} // namespace dx::build
