/*
 * Reads three kinds of table description from bytes already in memory: text definitions of fields,
 * the field part of a dBase header, and lists of name pairs. The two text forms are first cut into
 * lines by AnsiTextLines and then scanned character by character. Text is decoded as CP1250
 * throughout. Bad input raises nothing here: it shows up as error texts, as a cleared complete
 * flag, or as a line left out.
 */
#include "gis/exchange/tables/deffiles.h"

#include "platform/encoding/codepage.h"

#include <limits>

namespace dx::exchange {

namespace {

constexpr const char* kAnsi = "CP1250";

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsSign(QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-'); }

// The next integer of a field line from position i on: anything but digits
// and signs skipped, then a run of signs and a run of digits. False for a
// run without digits or a number too large for an integer.
bool NextInteger(const QString& line, qsizetype& i, qint64& value)
{
    while (i < line.size() && !IsDigit(line[i]) && !IsSign(line[i])) ++i;
    bool negative = false;
    while (i < line.size() && IsSign(line[i])) {
        // Each minus flips the sign, so --5 is read as 5.
        if (line[i] == QLatin1Char('-')) negative = !negative;
        ++i;
    }
    qint64 v = 0;
    bool any = false;
    while (i < line.size() && IsDigit(line[i])) {
        v = v * 10 + (line[i].unicode() - u'0');
        // Checked after every digit, so v stays far below the limit of qint64. The remaining
        // digits are skipped so that the next call does not start in the middle of this number.
        if (v > std::numeric_limits<qint32>::max()) {
            while (i < line.size() && IsDigit(line[i])) ++i;
            return false;
        }
        any = true;
        ++i;
    }
    if (!any) return false;
    value = negative ? -v : v;
    return true;
}

// Changes only a to z; accented letters stay as they are, unlike with toUpper.
QString AsciiUpper(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return out;
}

QString TrimBlanksAndNuls(const QString& s)
{
    qsizetype b = 0, e = s.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0); };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

// The low byte comes first: E1 00 gives 225. The caller makes sure that at + 1 is inside the
// array.
quint16 Le16(const QByteArray& b, qsizetype at) { return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8)); }

}  // namespace

// Ends a line at CR, LF or CR LF. Empty lines are kept, so that line numbers match the file, and a
// last line without an ending counts too; an ending at the very end adds no empty line.
QStringList AnsiTextLines(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        lines << encoding::fromCodePage(bytes.mid(start, i - start), kAnsi);
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) lines << encoding::fromCodePage(bytes.mid(start), kAnsi);
    return lines;
}

TCrtDefinition ParseCrtDefinition(const QByteArray& bytes, const QString& fileName, quint16 keyWidth)
{
    TCrtDefinition def;
    const QStringList lines = AnsiTextLines(bytes);
    int lineNo = 0;
    for (const QString& line : lines) {
        ++lineNo;
        if (line.isEmpty()) continue;
        const QChar first = line[0];
        // Only the very first character marks a comment line; a blank before it makes the line a
        // field line.
        if (first == QLatin1Char('(') || first == QLatin1Char(';') || first == QLatin1Char('{')) continue;
        qsizetype i = 0;
        while (i < line.size() && line[i] == QLatin1Char(' ')) ++i;
        const qsizetype nameStart = i;
        while (i < line.size() && line[i] != QLatin1Char(' ')) ++i;
        const QString name = line.mid(nameStart, i - nameStart);
        if (!def.keyFieldMarked && name.toUpper() == QLatin1String("CISLO")) def.keyFieldMarked = true;
        // Reached by a line of blanks only, which is an error, while a wholly empty line was
        // skipped above.
        if (name.isEmpty()) {
            def.errors << fileName + QStringLiteral(": Spatne jmeno polozky, radek c.")
                    + QString::number(lineNo);
            continue;
        }
        while (i < line.size() && line[i] == QLatin1Char(' ')) ++i;
        QChar type;
        if (i < line.size()) {
            // Just one character is taken, so N8.2 and N 8 2 both give type N, width 8 and 2
            // decimals.
            type = line[i++];
            if (type >= QLatin1Char('a') && type <= QLatin1Char('z')) type = QChar(type.unicode() - 32);
        }
        if (type != QLatin1Char('C') && type != QLatin1Char('D') && type != QLatin1Char('L')
            && type != QLatin1Char('N')) {
            def.errors << fileName + QStringLiteral(": Spatny typ polozky, radek c.")
                    + QString::number(lineNo);
            continue;
        }
        qint64 width = 0, decimals = 0;
        // Decimals are looked for only after a good width; a line such as PLATNY L gets 0 for
        // both.
        if (!NextInteger(line, i, width))
            width = 0;
        else if (!NextInteger(line, i, decimals))
            decimals = 0;
        def.fields.push_back({name, type, quint16(width), quint16(decimals)});
        def.fieldsRead = true;
    }
    // The key field is added only when some field was read, so a file without usable lines gives
    // no fields at all.
    if (def.fieldsRead && !def.keyFieldMarked)
        def.fields.push_back({QStringLiteral("CISLO"), QLatin1Char('N'), keyWidth, 0});
    return def;
}

// Tells how much of the file to read before ParseDbfHeaderFields can run. A header length of 225
// gives 7 * 32 = 224 bytes: the 32 fixed ones and six fields of 32. With fewer than 10 bytes the
// length at offset 8 is not there yet, so 32 are asked for.
qsizetype DbfHeaderBytesNeeded(const QByteArray& firstBytes)
{
    if (firstBytes.size() < 10) return 32;
    const quint16 length = Le16(firstBytes, 8);
    if (length < 64) return 32;
    return qsizetype(length / 32) * 32;
}

TDbfHeaderFields ParseDbfHeaderFields(const QByteArray& bytes)
{
    TDbfHeaderFields out;
    if (bytes.size() < 32) {
        out.complete = false;
        return out;
    }
    const quint16 length = Le16(bytes, 8);
    if (length < 64) return out;
    // The first 32 bytes are no field, hence the minus one: 225 / 32 - 1 = 6.
    const int count = length / 32 - 1;
    for (int k = 0; k < count; ++k) {
        const qsizetype at = qsizetype(k + 1) * 32;
        if (at + 32 > bytes.size()) {
            // Fields already read stay in the result; the flag tells that more were announced than
            // the bytes hold.
            out.complete = false;
            return out;
        }
        // A name that fills all 11 bytes has no closing NUL.
        qsizetype nameLength = 0;
        while (nameLength < 11 && bytes[at + nameLength] != '\0') ++nameLength;
        TFieldDefLine f;
        f.name = encoding::fromCodePage(bytes.mid(at, nameLength), kAnsi);
        f.type = QChar(quint8(bytes[at + 11]));
        f.width = quint8(bytes[at + 16]);
        f.decimals = quint8(bytes[at + 17]);
        out.fields.push_back(f);
    }
    return out;
}

std::vector<TNamePair> ParseNamePairs(const QByteArray& bytes)
{
    std::vector<TNamePair> pairs;
    for (const QString& line : AnsiTextLines(bytes)) {
        qsizetype i = 0;
        while (i < line.size() && line[i] == QLatin1Char(' ')) ++i;
        const qsizetype start = i;
        while (i < line.size() && line[i] != QLatin1Char(' ')) ++i;
        const QString source = AsciiUpper(TrimBlanksAndNuls(line.mid(start, i - start)));
        // The target is the rest of the line and may contain blanks: "stara Nova 1" gives STARA
        // and NOVA 1.
        const QString target = AsciiUpper(TrimBlanksAndNuls(line.mid(i, 255)));
        // A line with only one name is left out without notice.
        if (!source.isEmpty() && !target.isEmpty()) pairs.push_back({source, target});
    }
    return pairs;
}

}  // namespace dx::exchange
