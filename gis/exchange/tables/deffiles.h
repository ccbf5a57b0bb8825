#pragma once
// The small text and byte formats that describe attribute tables, read
// from their bytes: the ".CRT" field definitions (one field a line), the
// field descriptors of a ".DBF" header taken as a template, and the
// SOURCE TARGET name pairs that steer transfers between tables (".TDS").
// Texts are in the system's ANSI code page (Windows-1250).
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

namespace dx::exchange {

struct TFieldDefLine {
    QString name;
    QChar type;
    quint16 width = 0;
    quint16 decimals = 0;
};

struct TCrtDefinition {
    std::vector<TFieldDefLine> fields;
    // A line named "CISLO" (any case) was seen, even one then refused.
    bool keyFieldMarked = false;
    // At least one field line was read.
    bool fieldsRead = false;
    // The messages of refused lines, in line order: the file's name, then
    // ": Spatne jmeno polozky, radek c." or ": Spatny typ polozky, radek
    // c." and the line number (counted from 1, every line counts).
    QStringList errors;
};

// Reads a ".CRT" definition. fileName is the name the messages show.
// When at least one field was read and none is named "CISLO", the key
// field CISLO N(keyWidth, 0) is appended at the end.
TCrtDefinition ParseCrtDefinition(const QByteArray& bytes, const QString& fileName, quint16 keyWidth);

struct TDbfHeaderFields {
    std::vector<TFieldDefLine> fields;
    // False when the bytes end before the header length they claim (or
    // before the header record itself).
    bool complete = true;
};

// The field descriptors of a dBase header: the header length L at bytes
// 8 and 9; when L is at least 64, L / 32 - 1 descriptors of 32 bytes
// follow the header record (name in bytes 0 to 10, type letter 11, width
// 16, decimals 17). No key field is appended.
TDbfHeaderFields ParseDbfHeaderFields(const QByteArray& bytes);
// The number of bytes ParseDbfHeaderFields needs from the start of a file
// whose first bytes these are (at least the 32 bytes of the header record).
qsizetype DbfHeaderBytesNeeded(const QByteArray& firstBytes);

struct TNamePair {
    QString source;
    QString target;
};

// The pairs of a name-pair file: per line, SOURCE up to the first blank
// after leading blanks, TARGET the rest (at most 255 characters); both
// trimmed of blanks and NULs and raised to upper case (a to z only); a
// line gives a pair only when both are non-empty.
std::vector<TNamePair> ParseNamePairs(const QByteArray& bytes);

// The lines of a text file as the program's text reader gives them: ended
// by CR LF, LF or a lone CR, decoded from Windows-1250.
QStringList AnsiTextLines(const QByteArray& bytes);

}  // namespace dx::exchange
