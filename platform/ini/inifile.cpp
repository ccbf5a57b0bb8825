/*
 * Reads and edits INI files in CP1250 as a list of lines, each holding its text, its bytes from
 * disk and, for headers and keys, the parsed parts. Reads and edits begin with Data::refresh,
 * which reloads the list when the file's stamp has changed, and then search or alter that list. An
 * edit ends in Data::save, which writes the whole file at once and takes a new stamp. Integers,
 * booleans and floats are stored as text through WriteString and parsed again on reading.
 */
#include "platform/ini/inifile.h"

#include "platform/encoding/codepage.h"
#include "platform/paths/paths.h"
#include "platform/paths/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace dx::ini {

using dx::encoding::fromCodePage;
using dx::encoding::toCodePage;

namespace {

constexpr const char* kCodePage = "CP1250";

// Other stands for comments, blank lines and lines without '='; they are kept so that saving
// writes them back in place.
struct Line {
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    QString text;   // the decoded line
    QByteArray raw; // its bytes on disk; unused while dirty
    // Starts true because a line made by parseLine has text but no bytes yet; refresh clears it on
    // handing over the bytes from disk, save after encoding.
    bool dirty = true;
    QString name;   // section name or key
    QString value;  // value with blanks trimmed (quotes still on)
};

// The order of the tests decides: "; a=b" is a comment and "[a=b]" a header, though both contain
// '='. The first '=' divides a key line, so "a = b=c" gives the name a and the value b=c.
Line parseLine(const QString& text)
{
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char(';'))) {
        line.kind = Line::Kind::Other;
    } else if (trimmed.startsWith(QLatin1Char('['))) {
        line.kind = Line::Kind::Section;
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        // A header without ']' takes the rest of the line as its name; text after ']' is not part
        // of the name but stays in the line's text.
        line.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    } else if (const qsizetype eq = text.indexOf(QLatin1Char('=')); eq >= 0) {
        line.kind = Line::Kind::Key;
        line.name = text.left(eq).trimmed();
        line.value = text.mid(eq + 1).trimmed();
    }
    return line;
}

// Splits at CR LF, LF or CR; a final line end does not start another line.
template <typename Text>
std::vector<Text> splitLines(const Text& all)
{
    // Serves both bytes and decoded text, and refresh pairs the two results by index. "a\r\n\nb"
    // gives a, an empty line and b.
    std::vector<Text> result;
    qsizetype start = 0;
    const qsizetype n = all.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = all.at(i);
        if (c == '\r' || c == '\n') {
            result.push_back(all.mid(start, i - start));
            if (c == '\r' && i + 1 < n && all.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        result.push_back(all.mid(start));
    return result;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line break inside a written key or value would split the line and could
// forge new keys or sections on the next read.
QString singleLine(QString text)
{
    // The pair goes first, so that CR LF becomes one blank and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Takes off one pair of equal quotes: "" becomes empty, while a value with different quotes at its
// ends stays whole.
QString unquoted(const QString& value)
{
    // A lone quote is both first and last character; the size check keeps it from counting as a
    // pair.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// Reads an optional sign, then decimal digits or hexadecimal ones after $ or 0x: "-$10" is -16.
// Any other character, a missing digit or a number out of range gives nullopt, which ReadInteger
// turns into the default.
std::optional<int> parseInteger(const QString& text)
{
    QString s = text.trimmed();
    bool negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.front() == QLatin1Char('-');
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(QLatin1Char('$'))) {
        base = 16;
        s.remove(0, 1);
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s.remove(0, 2);
    }
    if (s.isEmpty())
        return std::nullopt;
    qint64 magnitude = 0;
    for (QChar c : s) {
        // The limit of 128 is needed because QChar::isDigit also accepts the digits of other
        // scripts, for which subtracting '0' gives no digit value.
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                          : base == 16 && c.toLower() >= QLatin1Char('a')
                                  && c.toLower() <= QLatin1Char('f')
                              ? c.toLower().unicode() - 'a' + 10
                              : -1;
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the magnitude cannot outgrow 64 bits however long the text
        // is.
        if (magnitude > 0xFFFFFFFFLL)
            return std::nullopt;
    }
    qint64 value;
    if (base == 16) {
        // Hexadecimal covers the full 32 bits ($FFFFFFFF is -1).
        value = qint64(qint32(quint32(magnitude)));
    } else {
        value = magnitude;
        // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not.
        if (value > qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0))
            return std::nullopt;
    }
    return int(negative ? -value : value);
}

// Identifies one state of the file on disk. Replacing the file shows in the inode, editing it in
// place in the size or the modification time. Two stamps of an absent file are equal, so a missing
// file is not looked for again as a change.
struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeSec = 0;
    qint64 mtimeNsec = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& path)
{
    Stamp s;
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    // Anything but a regular file, such as a folder, counts as absent.
    if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeSec = st.st_mtim.tv_sec;
        s.mtimeNsec = st.st_mtim.tv_nsec;
    }
    return s;
}

} // namespace

struct TIniFile::Data {
    // Kept as the caller gave it, because save may have to resolve it again.
    QString givenName;
    QString path;
    std::vector<Line> lines;
    Stamp stamp;
    // False forces the next refresh to read the file even when the stamps agree.
    bool loaded = false;

    // Brings the lines up to date with the file when it changed on disk.
    void refresh()
    {
        // Taken before the file is read: if the file changes during the reading, the next stamp
        // differs and the file is read again.
        const Stamp now = stampOf(path);
        if (loaded && now == stamp)
            return;
        loaded = true;
        stamp = now;
        // Cleared before the check for existence, so that a file deleted meanwhile reads as empty
        // and callers get their defaults.
        lines.clear();
        if (!now.exists)
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        const std::vector<QByteArray> rawLines = splitLines(bytes);
        const std::vector<QString> textLines = splitLines(fromCodePage(bytes, kCodePage));
        // The code page is single-byte, so both splits agree; if they ever did
        // not, the lines are simply rewritten from their text.
        const bool paired = rawLines.size() == textLines.size();
        lines.reserve(textLines.size());
        for (size_t i = 0; i < textLines.size(); ++i) {
            Line line = parseLine(textLines[i]);
            if (paired) {
                line.raw = rawLines[i];
                line.dirty = false;
            }
            lines.push_back(std::move(line));
        }
    }

    // Writes all lines, each ending in CR LF whatever ended it before, and creates the folder when
    // it is missing. Throws EIniFileException when the folder or the file cannot be written.
    void save()
    {
        if (!QFileInfo::exists(path))
            path = dx::paths::resolve(givenName); // the folder may have appeared meanwhile
        const QString dir = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(dir))
            throw EIniFileException(
                QStringLiteral("Cannot create the folder %1").arg(dir));
        QByteArray out;
        for (Line& line : lines) {
            // Only new or edited lines are encoded. A byte CP1250 leaves undefined, such as 0x81,
            // decodes to U+FFFD and would come back as '?', so unedited lines keep their bytes
            // from disk.
            if (line.dirty) {
                line.raw = toCodePage(line.text, kCodePage);
                line.dirty = false;
            }
            out += line.raw;
            out += "\r\n";
        }
        dx::paths::TSaveFile file(path);
        // A short write counts as a failure too. After one, the edit held in memory is dropped by
        // the next refresh.
        if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
            loaded = false; // what is on disk is unknown now: read it again next time
            throw EIniFileException(QStringLiteral("Cannot write the file %1: %2")
                                        .arg(path, file.errorString()));
        }
        // Records the program's own write, so the next refresh does not take it for a change and
        // read the file back.
        stamp = stampOf(path);
    }

    // Index of the header of the first section with this name, or -1.
    qsizetype findSection(const QString& section) const
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Kind::Section && sameName(lines[i].name, section))
                return qsizetype(i);
        return -1;
    }

    // One past the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < qsizetype(lines.size()) && lines[size_t(i)].kind != Line::Kind::Section)
            ++i;
        return i;
    }

    // Of repeated sections or keys the first one counts. The pointer leads into lines, so it is
    // good only until the next refresh or edit.
    const Line* findKey(const QString& section, const QString& ident) const
    {
        const qsizetype header = findSection(section);
        if (header < 0)
            return nullptr;
        const QString key = ident.trimmed();
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            const Line& line = lines[size_t(i)];
            if (line.kind == Line::Kind::Key && sameName(line.name, key))
                return &line;
        }
        return nullptr;
    }

    // The names come in file order with the file's spelling, repeated keys included.
    QStringList keys(const QString& section) const
    {
        QStringList result;
        const qsizetype header = findSection(section);
        if (header < 0)
            return result;
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i)
            if (lines[size_t(i)].kind == Line::Kind::Key)
                result << lines[size_t(i)].name;
        return result;
    }
};

// Only resolves the path; the file is first read by the first access to a value or section.
TIniFile::TIniFile(const QString& fileName) : d(std::make_unique<Data>())
{
    d->givenName = fileName;
    d->path = dx::paths::resolve(fileName);
}

// Defined here because Data is complete only in this file, and unique_ptr needs the complete type
// to delete it.
TIniFile::~TIniFile() = default;

// The path can change after construction, as save resolves the name again while the file does not
// exist.
QString TIniFile::FileName() const
{
    return d->path;
}

// A key that is present with nothing after '=' gives an empty string, not the default.
QString TIniFile::ReadString(const QString& section, const QString& ident,
                             const QString& defaultValue) const
{
    d->refresh();
    const Line* line = d->findKey(section, ident);
    return line ? unquoted(line->value) : defaultValue;
}

// Replaces the first matching key, or adds the key, or adds section and key, and writes the file
// on each call.
void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    // Picks up changes made on disk since the last access, so that saving does not put older lines
    // over them.
    d->refresh();
    const QString key = singleLine(ident).trimmed();
    // Blanks at the ends are trimmed when the line is parsed; a value that needs them must come in
    // quotes, which are taken off on reading.
    const QString text = singleLine(value);
    qsizetype header = d->findSection(section);
    if (header >= 0) {
        const qsizetype end = d->sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            Line& line = d->lines[size_t(i)];
            if (line.kind == Line::Kind::Key && sameName(line.name, key)) {
                // The key keeps its spelling from the file.
                line = parseLine(line.name + QLatin1Char('=') + text);
                d->save();
                return;
            }
        }
        // A new key goes after the last non-blank line of its section.
        qsizetype at = end;
        // With [A], x=1, a blank line and [B], end is 3 and the new key goes in at 2, under x=1,
        // leaving the blank line before [B]. The bound keeps the key below the header when the
        // section is empty.
        while (at > header + 1 && d->lines[size_t(at - 1)].text.trimmed().isEmpty())
            --at;
        d->lines.insert(d->lines.begin() + at, parseLine(key + QLatin1Char('=') + text));
    } else {
        // Sets the new section apart by one blank line, unless the file is empty or already ends
        // in one.
        if (!d->lines.empty() && !d->lines.back().text.trimmed().isEmpty())
            d->lines.push_back(parseLine(QString()));
        d->lines.push_back(parseLine(QLatin1Char('[') + singleLine(section).trimmed()
                                     + QLatin1Char(']')));
        d->lines.push_back(parseLine(key + QLatin1Char('=') + text));
    }
    d->save();
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    d->refresh();
    const Line* line = d->findKey(section, ident);
    if (!line)
        return defaultValue;
    return parseInteger(unquoted(line->value)).value_or(defaultValue);
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

// Goes through ReadInteger, so any number but 0 is true, and a word such as "true" is no number
// and gives the default.
bool TIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TIniFile::ReadFloat(const QString& section, const QString& ident,
                           double defaultValue) const
{
    d->refresh();
    const Line* line = d->findKey(section, ident);
    if (!line)
        return defaultValue;
    QString text = unquoted(line->value).trimmed();
    // Accepts a decimal comma: "3,5" reads as 3.5. A text with both signs, such as "1,234.5", ends
    // up with two points and gives the default.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // QLocale also parses "inf" and "nan"; these give the default as well.
    return ok && std::isfinite(value) ? value : defaultValue;
}

void TIniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    // Fifteen significant digits write 0.1 as 0.1 and not as a long fraction; a value that needs
    // more digits comes back rounded.
    WriteString(section, ident, QString::number(value, 'g', 15));
}

void TIniFile::ReadSections(QStringList& strings) const
{
    d->refresh();
    strings.clear();
    for (const Line& line : d->lines)
        if (line.kind == Line::Kind::Section)
            strings << line.name;
}

void TIniFile::ReadSection(const QString& section, QStringList& strings) const
{
    d->refresh();
    strings = d->keys(section);
}

void TIniFile::ReadSectionValues(const QString& section, QStringList& strings) const
{
    d->refresh();
    strings.clear();
    const qsizetype header = d->findSection(section);
    if (header < 0)
        return;
    const qsizetype end = d->sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& line = d->lines[size_t(i)];
        if (line.kind == Line::Kind::Key)
            strings << line.name + QLatin1Char('=') + unquoted(line.value);
    }
}

// True only when the first section of this name has a key; a bare header counts as missing here,
// though ReadSections lists it.
bool TIniFile::SectionExists(const QString& section) const
{
    d->refresh();
    return !d->keys(section).isEmpty();
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    d->refresh();
    return d->findKey(section, ident) != nullptr;
}

void TIniFile::EraseSection(const QString& section)
{
    d->refresh();
    bool changed = false;
    // Removes each section of this name with all lines up to the next header, comments included.
    // The search starts afresh each time because erasing shifts the indexes.
    for (qsizetype header = d->findSection(section); header >= 0;
         header = d->findSection(section)) {
        const qsizetype end = d->sectionEnd(header);
        d->lines.erase(d->lines.begin() + header, d->lines.begin() + end);
        changed = true;
    }
    if (changed)
        d->save();
}

// Unlike the reads, which stop at the first match, this removes the key wherever it occurs in
// sections of this name; otherwise a second occurrence would become the value after the deletion.
void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    d->refresh();
    const QString key = ident.trimmed();
    bool changed = false;
    bool inSection = false;
    for (size_t i = 0; i < d->lines.size();) {
        const Line& line = d->lines[i];
        // Each header switches the state, so lines before the first header belong to no section
        // and are left alone.
        if (line.kind == Line::Kind::Section)
            inSection = sameName(line.name, section);
        if (inSection && line.kind == Line::Kind::Key && sameName(line.name, key)) {
            // The index stays put here, since the following line moves into the freed place.
            d->lines.erase(d->lines.begin() + qsizetype(i));
            changed = true;
        } else {
            ++i;
        }
    }
    // When nothing matched, the file is neither rewritten nor created.
    if (changed)
        d->save();
}

// Has nothing to flush, as each edit has already saved the file.
void TIniFile::UpdateFile() {}

} // namespace dx::ini
