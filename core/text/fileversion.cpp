#include "core/text/fileversion.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>

#include <array>
#include <cstring>

namespace {

// Keeps the build's version record in every program that uses this reader:
// the record's object file is only linked when something refers to it.
__attribute__((used)) const unsigned char* (*const s_keepVersionRecord)() = &dx::build::VersionRecordData;

// The magic, stored scrambled: the search pattern must not stand verbatim in
// this code's own constants, or a search of our own program would stop here
// instead of at the record. The key is volatile so the compiler cannot undo
// the scrambling at compile time.
constexpr unsigned char kScrambleKey = 0x5A;
constexpr std::array<unsigned char, 16> kScrambledMagic = {
    0x9C ^ kScrambleKey, 'D' ^ kScrambleKey, 'X' ^ kScrambleKey, '2' ^ kScrambleKey,
    '4' ^ kScrambleKey,  'V' ^ kScrambleKey, 'E' ^ kScrambleKey, 'R' ^ kScrambleKey,
    'R' ^ kScrambleKey,  'E' ^ kScrambleKey, 'C' ^ kScrambleKey, 0x1A ^ kScrambleKey,
    0xE5 ^ kScrambleKey, 0x07 ^ kScrambleKey, 0x3B ^ kScrambleKey, 0xC6 ^ kScrambleKey};
volatile unsigned char g_scrambleKey = kScrambleKey;

constexpr quint32 kFixedSignature = 0xFEEF04BDu;
constexpr quint32 kFixedSize = 52;

const QString kInfoSizeZero = QStringLiteral("InfoSize=0");
const QString kNoFileVersionInfo = QStringLiteral("No FileVersionInfo");
const QString kNoFixedInfo = QStringLiteral("No FixedInfo");
const QString kBadFixedSize = QStringLiteral("Bad size of FixedInfo");
const QString kNoLanguageInfo = QStringLiteral("No Language Info");

// Bounds-checked little-endian reading of a byte range.
class Reader {
public:
    Reader(const char* data, qsizetype size) : m_data(data), m_size(size) {}
    qsizetype left() const { return m_size - m_pos; }
    bool u16(quint16& v)
    {
        if (left() < 2)
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_data + m_pos);
        v = quint16(p[0] | (p[1] << 8));
        m_pos += 2;
        return true;
    }
    bool u32(quint32& v)
    {
        if (left() < 4)
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_data + m_pos);
        v = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
        m_pos += 4;
        return true;
    }
    bool bytes(qsizetype n, const char*& p)
    {
        if (n < 0 || left() < n)
            return false;
        p = m_data + m_pos;
        m_pos += n;
        return true;
    }

private:
    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

struct Block {
    const char* data = nullptr;
    qsizetype size = 0;
    bool present = false;
};

struct LanguageName {
    quint16 id;
    const char* name;  // UTF-8
};

constexpr LanguageName kLanguages[] = {
    {0x0405, "Čeština"},
    {0x041B, "Slovenčina"},
    {0x0407, "Deutsch (Deutschland)"},
    {0x0409, "English (United States)"},
    {0x0809, "English (United Kingdom)"},
    {0x0415, "Polski"},
};

} // namespace

QByteArray TFileVersion::RecordMagic()
{
    QByteArray m(qsizetype(kScrambledMagic.size()), Qt::Uninitialized);
    const unsigned char key = g_scrambleKey;
    for (size_t i = 0; i < kScrambledMagic.size(); ++i)
        m[qsizetype(i)] = char(kScrambledMagic[i] ^ key);
    return m;
}

TFileVersion::TFileVersion()
    : m_error(QStringLiteral("Empty FileName"))
{
}

void TFileVersion::clear()
{
    m_fileVersionMS = m_fileVersionLS = 0;
    m_fileFlagsMask = m_fileFlags = 0;
    m_hasTranslation = false;
    m_language = m_codePage = 0;
    m_strings.clear();
}

void TFileVersion::SetFileName(const QString& fileName)
{
    m_fileName = fileName;
    clear();

    QFile f(fileName);
    if (fileName.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() <= 0) {
        m_error = kInfoSizeZero;
        return;
    }
    QByteArray contents;
    const char* data = nullptr;
    qsizetype size = 0;
    if (uchar* mapped = f.map(0, f.size())) {
        data = reinterpret_cast<const char*>(mapped);
        size = qsizetype(f.size());
    } else {
        contents = f.readAll();
        data = contents.constData();
        size = contents.size();
    }
    const QByteArray magic = RecordMagic();
    const qsizetype at = QByteArrayView(data, size).indexOf(magic);
    if (at < 0) {
        m_error = kInfoSizeZero;
        return;
    }
    const qsizetype from = at + magic.size();
    m_error = parseRecord(data + from, size - from);
    if (!m_error.isEmpty())
        clear();
}

// Parses the record after its magic; answers the error text, empty on
// success. Every length in the record is checked against what is really
// there, so a damaged or hostile file only ever yields an error.
QString TFileVersion::parseRecord(const char* data, qsizetype size)
{
    Reader r(data, size);
    quint32 bodySize = 0;
    if (!r.u32(bodySize) || bodySize == 0)
        return kInfoSizeZero;
    const char* body = nullptr;
    if (!r.bytes(qsizetype(bodySize), body))
        return kNoFileVersionInfo;

    Block fixed, translation;
    QList<Block> stringTables;
    Reader blocks(body, qsizetype(bodySize));
    while (blocks.left() > 0) {
        const char* tag = nullptr;
        quint32 len = 0;
        Block b;
        if (!blocks.bytes(4, tag) || !blocks.u32(len) || !blocks.bytes(qsizetype(len), b.data))
            return kNoFileVersionInfo;
        b.size = qsizetype(len);
        b.present = true;
        if (std::memcmp(tag, "FIXD", 4) == 0) {
            if (!fixed.present)
                fixed = b;
        } else if (std::memcmp(tag, "TRNS", 4) == 0) {
            if (!translation.present)
                translation = b;
        } else if (std::memcmp(tag, "STRS", 4) == 0) {
            stringTables.append(b);
        }
        // Unknown blocks are skipped.
    }

    // The fixed part.
    if (!fixed.present || fixed.size == 0)
        return kNoFixedInfo;
    if (fixed.size != qsizetype(kFixedSize))
        return kBadFixedSize;
    Reader fr(fixed.data, fixed.size);
    quint32 v[13] = {};
    for (quint32& x : v)
        fr.u32(x);
    if (v[0] != kFixedSignature)
        return kNoFixedInfo;
    m_fileVersionMS = v[2];
    m_fileVersionLS = v[3];
    m_fileFlagsMask = v[6];
    m_fileFlags = v[7];

    // The first translation; without a table there are no language and no
    // strings, which is no error.
    if (!translation.present)
        return QString();
    if (translation.size < 4)
        return kNoLanguageInfo;
    Reader tr(translation.data, translation.size);
    tr.u16(m_language);
    tr.u16(m_codePage);
    m_hasTranslation = true;

    // The string table of that translation.
    bool stringsFound = false;
    for (const Block& st : stringTables) {
        Reader sr(st.data, st.size);
        quint16 lang = 0, cp = 0;
        if (!sr.u16(lang) || !sr.u16(cp))
            return kNoFileVersionInfo;
        QList<std::pair<QString, QString>> strings;
        while (sr.left() > 0) {
            quint16 keyLen = 0, valueLen = 0;
            const char* key = nullptr;
            const char* value = nullptr;
            if (!sr.u16(keyLen) || !sr.bytes(keyLen, key) || !sr.u16(valueLen)
                || !sr.bytes(valueLen, value))
                return kNoFileVersionInfo;
            strings.append({QString::fromUtf8(key, keyLen), QString::fromUtf8(value, valueLen)});
        }
        if (lang == m_language && cp == m_codePage && !stringsFound) {
            m_strings = strings;
            stringsFound = true;
        }
    }
    return QString();
}

QString TFileVersion::Language() const
{
    if (!m_error.isEmpty() || !m_hasTranslation)
        return QString();
    for (const LanguageName& l : kLanguages)
        if (l.id == m_language)
            return QString::fromUtf8(l.name);
    return QString();
}

QString TFileVersion::InfoString(const QString& Item) const
{
    if (!m_error.isEmpty() || !m_hasTranslation)
        return QString();
    for (const auto& [key, value] : m_strings) {
        if (key.compare(Item, Qt::CaseInsensitive) == 0)
            return value.isEmpty() ? QStringLiteral("No ") + Item : value;
    }
    return QString();
}

QString dx::build::VersionRecordFile()
{
    // The mapping that holds the record names its file: each line of
    // /proc/self/maps is "start-end perms offset dev inode path".
    const auto at = reinterpret_cast<quintptr>(VersionRecordData());
    // (A file of /proc tells no size: it is read to its end, not by lines
    // until atEnd.)
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly))
        for (QByteArray line : maps.readAll().split('\n')) {
            line = line.trimmed();
            const qsizetype dash = line.indexOf('-'), blank = line.indexOf(' ');
            if (dash <= 0 || blank <= dash) continue;
            bool ok1 = false, ok2 = false;
            const quintptr start = line.left(dash).toULongLong(&ok1, 16);
            const quintptr end = line.mid(dash + 1, blank - dash - 1).toULongLong(&ok2, 16);
            if (!ok1 || !ok2 || at < start || at >= end) continue;
            const qsizetype path = line.indexOf('/');
            if (path > 0) return QString::fromLocal8Bit(line.mid(path));
            break;
        }
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}
