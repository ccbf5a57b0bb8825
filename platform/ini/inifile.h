#pragma once
// INI files with the behaviour of the Windows private-profile functions:
// case-insensitive section and key names, order kept, comments kept, raw
// values (no escaping; a value in a matching pair of quotes is read without
// them), text in code page 1250, and every write going straight to the file.
#include "platform/errors/exception.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace dx::ini {

// A write that could not reach the file.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class TIniFile {
public:
    // The name is matched case-insensitively against the file system; the
    // file need not exist (it then reads as empty and is created, with its
    // folder, by the first write).
    explicit TIniFile(const QString& fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    // The resolved path of the file.
    QString FileName() const;

    QString ReadString(const QString& section, const QString& ident,
                       const QString& defaultValue) const;
    // Rewrites the file at once; throws EIniFileException when it cannot.
    void WriteString(const QString& section, const QString& ident, const QString& value);

    // Decimal, or hexadecimal written "0x..." or "$..."; the default when
    // the value is missing or not a number.
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    void WriteInteger(const QString& section, const QString& ident, int value);
    // True when the value reads as a non-zero integer; the default when it
    // is missing or not a number.
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
    // Writes "1" or "0".
    void WriteBool(const QString& section, const QString& ident, bool value);
    // Accepts '.' and ',' as the decimal separator; writes '.'.
    double ReadFloat(const QString& section, const QString& ident, double defaultValue) const;
    void WriteFloat(const QString& section, const QString& ident, double value);

    // The names of all sections, in file order.
    void ReadSections(QStringList& strings) const;
    // The keys of a section, in file order.
    void ReadSection(const QString& section, QStringList& strings) const;
    // The entries of a section as "key=value" (values as ReadString gives them).
    void ReadSectionValues(const QString& section, QStringList& strings) const;
    // Whether the section holds at least one key (an empty section counts as
    // missing, as in the classic implementation).
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    // Removes the section with its keys and comments.
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);
    // Nothing to do: every write has already reached the file.
    void UpdateFile();

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace dx::ini
