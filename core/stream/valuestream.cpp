/*
 * Turns integers, floats and texts into tagged binary values and back: a tag byte tells the kind
 * and a little-endian payload follows. The writer collects bytes in a buffer, which goes to the
 * device when the next block does not fit or on Flush. The reader works over a block of memory or
 * over a window that Fetch slides along a device, and its reads call Need before they touch any
 * bytes. Malformed or short input raises EReadError; a failed write raises Exception.
 */
#include "core/stream/valuestream.h"

#include "platform/encoding/codepage.h"

#include <QIODevice>
#include <bit>
#include <cstring>

namespace {

const QString kReadError = QStringLiteral("Stream read error");
const QString kInvalidValue = QStringLiteral("Invalid property value");

// Texts of vaString and vaLString come from the system's 8-bit code page.
QString From8Bit(const char* p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return dx::encoding::fromCodePage(QByteArray(p, n), "CP1250");
    return QString::fromLatin1(p, n);
}

template <class T> void PutLE(unsigned char* out, T v)
{
    // Low byte first, whatever the machine. A negative keeps its low bytes when widened: qint16
    // -200 is 0xFF38 and goes out as 38 FF, which GetLE cuts back to -200.
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<unsigned char>(quint64(v) >> (8 * i));
}

template <class T> T GetLE(const unsigned char* in)
{
    quint64 v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= quint64(in[i]) << (8 * i);
    return static_cast<T>(v);
}

}  // namespace

// ---------------------------------------------------------------- extended floats

void EncodeExtended(double value, unsigned char out[kExtendedSize])
{
    const quint64 bits = std::bit_cast<quint64>(value);
    const bool negative = bits >> 63;
    const int exp = int((bits >> 52) & 0x7FF);
    const quint64 frac = bits & ((quint64(1) << 52) - 1);
    quint64 significand = 0;
    int biased = 0;
    if (exp == 0x7FF) {
        biased = kExtendedExpAllOnes;
        significand = (quint64(1) << 63) | (frac << 11);
        if (frac) significand |= quint64(1) << 62;  // a quiet NaN stays a NaN
    } else if (exp != 0) {
        // The extended form stores the leading one that a double only implies, at bit 63, with the
        // 52 fraction bits shifted by 11 to lie right under it. 1.0 has exp 1023 and frac 0, which
        // gives kExtendedBias and 2^63.
        biased = exp - 1023 + kExtendedBias;
        significand = (quint64(1) << 63) | (frac << 11);
    } else if (frac != 0) {
        // A subnormal double is a normal extended value.
        const int top = 63 - std::countl_zero(frac);  // 0..51
        // The value is frac * 2^-1074, so its highest bit weighs 2^(top - 1074). For frac 1, top
        // is 0 and the significand becomes 2^63.
        biased = top - 1074 + kExtendedBias;
        significand = frac << (63 - top);
    }
    PutLE(out, significand);
    PutLE(out + 8, quint16(quint16(biased) | (negative ? 0x8000 : 0)));
}

double DecodeExtended(const unsigned char in[kExtendedSize])
{
    quint64 significand = GetLE<quint64>(in);
    const quint16 se = GetLE<quint16>(in + 8);
    const quint64 sign = quint64(se >> 15) << 63;
    const int biased = se & kExtendedExpAllOnes;
    if (biased == kExtendedExpAllOnes) {
        // The shift drops the stored leading one: no fraction left means infinity, anything else a
        // NaN. Setting bit 51 below keeps a NaN whose payload sits only in the 11 lowest bits,
        // which are lost, from turning into infinity.
        if ((significand << 1) == 0) return std::bit_cast<double>(sign | (quint64(0x7FF) << 52));
        return std::bit_cast<double>(
            sign | (quint64(0x7FF) << 52) | (quint64(1) << 51) | ((significand << 1) >> 12));
    }
    if (significand == 0) return std::bit_cast<double>(sign);
    // value = significand * 2^(e - 63); normalise so that bit 63 is set.
    int e = (biased == 0 ? 1 : biased) - kExtendedBias;
    const int lead = std::countl_zero(significand);
    significand <<= lead;
    e -= lead;
    if (e > 1023) return std::bit_cast<double>(sign | (quint64(0x7FF) << 52));
    if (e >= -1022) {
        // A double keeps 53 bits, so 11 are dropped and 0x400 is exactly half a unit. On such a
        // tie an odd mant goes up and an even one stays.
        quint64 mant = significand >> 11;
        const quint64 rest = significand & 0x7FF;
        if (rest > 0x400 || (rest == 0x400 && (mant & 1))) ++mant;
        // Rounding up a mant of all ones gives 2^53, one bit too many; halving it and raising e
        // keeps the value.
        if (mant >> 53) {
            mant >>= 1;
            ++e;
            if (e > 1023) return std::bit_cast<double>(sign | (quint64(0x7FF) << 52));
        }
        return std::bit_cast<double>(sign | (quint64(e + 1023) << 52) | (mant & ((quint64(1) << 52) - 1)));
    }
    // Subnormal result: units of 2^-1074.
    const int shift = -(e + 1011);  // at least 12
    // The shift turns significand * 2^(e - 63) into units of 2^-1074: e = -1023 gives 12. Beyond
    // 64 the value is under half a unit and rounds to a signed zero.
    if (shift > 64) return std::bit_cast<double>(sign);
    quint64 mant, rest, half;
    // Shifting a 64-bit value by 64 is undefined, so this case is set by hand. The whole
    // significand is the remainder, and exactly 2^63 is a tie that goes to zero.
    if (shift == 64) {
        mant = 0;
        rest = significand;
        half = quint64(1) << 63;
    } else {
        mant = significand >> shift;
        rest = significand & ((quint64(1) << shift) - 1);
        half = quint64(1) << (shift - 1);
    }
    if (rest > half || (rest == half && (mant & 1))) ++mant;  // may become the least normal
    return std::bit_cast<double>(sign | mant);
}

// ---------------------------------------------------------------- writer

TTaggedWriter::TTaggedWriter(QIODevice* device, int bufferSize)
    : m_device(device), m_capacity(bufferSize > 16 ? bufferSize : 16)
{
    m_buffer.reserve(m_capacity + 16);
}

// Nothing is flushed here: bytes still in the buffer are dropped unless the owner has called
// Flush, which can raise.
TTaggedWriter::~TTaggedWriter() = default;

void TTaggedWriter::Flush()
{
    if (m_buffer.isEmpty()) return;
    const qint64 n = m_device->write(m_buffer);
    if (n != m_buffer.size()) throw Exception(QStringLiteral("Chyba zápisu: ") + m_device->errorString());
    m_written += n;
    m_buffer.clear();
}

void TTaggedWriter::Raw(const void* data, qsizetype n)
{
    // The buffer goes out first to keep the bytes in order. With capacity 4096 and 4000 bytes
    // waiting, a block of 200 forces a flush and is then buffered; one of 5000 goes straight to
    // the device.
    if (m_buffer.size() + n > m_capacity) {
        Flush();
        if (n > m_capacity) {
            const qint64 w = m_device->write(static_cast<const char*>(data), n);
            if (w != n) throw Exception(QStringLiteral("Chyba zápisu: ") + m_device->errorString());
            m_written += w;
            return;
        }
    }
    m_buffer.append(static_cast<const char*>(data), n);
}

void TTaggedWriter::WriteSignature(const char signature[kSignatureSize]) { Raw(signature, kSignatureSize); }

void TTaggedWriter::WriteInteger(qint32 value)
{
    unsigned char b[5];
    // The shortest form that holds the value: 127 takes two bytes with its tag, 128 three, 32768
    // five.
    if (value >= -128 && value <= 127) {
        b[0] = vaInt8;
        b[1] = static_cast<unsigned char>(qint8(value));
        Raw(b, 2);
    } else if (value >= -32768 && value <= 32767) {
        b[0] = vaInt16;
        PutLE(b + 1, qint16(value));
        Raw(b, 3);
    } else {
        b[0] = vaInt32;
        PutLE(b + 1, value);
        Raw(b, 5);
    }
}

void TTaggedWriter::WriteFloat(double value)
{
    unsigned char b[1 + kExtendedSize];
    b[0] = vaExtended;
    EncodeExtended(value, b + 1);
    Raw(b, sizeof b);
}

void TTaggedWriter::WriteString(const QString& text)
{
    const qsizetype n = text.size();
    // An empty text is not taken as ASCII and skips the UTF-8 branch too, so it goes out as
    // vaWString of length 0.
    bool ascii = n > 0;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    unsigned char head[5];
    if (ascii) {
        // Seven-bit text: its UTF-8 form is the bytes themselves.
        const QByteArray bytes = text.toLatin1();
        if (n <= kShortStringMax) {
            head[0] = vaString;
            head[1] = static_cast<unsigned char>(n);
            Raw(head, 2);
        } else {
            head[0] = vaLString;
            PutLE(head + 1, qint32(n));
            Raw(head, 5);
        }
        Raw(bytes.constData(), n);
        return;
    }
    if (n > 0) {
        const QByteArray utf8 = text.toUtf8();
        // UTF-8 is used only when it beats two bytes per unit: "čas" takes 4 bytes against 6,
        // while a lone "č" takes 2 against 2 and goes out wide. The UTF-8 length counts bytes, the
        // wide one 16-bit units.
        if (utf8.size() < 2 * n) {
            head[0] = vaUTF8String;
            PutLE(head + 1, qint32(utf8.size()));
            Raw(head, 5);
            Raw(utf8.constData(), utf8.size());
            return;
        }
    }
    head[0] = vaWString;
    PutLE(head + 1, qint32(n));
    Raw(head, 5);
    for (QChar c : text) {
        unsigned char u[2];
        PutLE(u, quint16(c.unicode()));
        Raw(u, 2);
    }
}

void TTaggedWriter::WriteChar(QChar c) { WriteString(QString(c)); }

// ---------------------------------------------------------------- reader

TTaggedReader::TTaggedReader(const char* data, qsizetype size)
    : m_data(reinterpret_cast<const unsigned char*>(data)), m_size(size < 0 ? 0 : size), m_total(m_size)
{
}

// The window starts empty, and nothing is read until a value is asked for. The constructor over
// memory has no device: its data is not copied, must outlive the reader, and Fetch raises once it
// runs out.
TTaggedReader::TTaggedReader(QIODevice* device, qint64 size, qsizetype bufferSize)
    : m_data(nullptr),
      m_size(0),
      m_device(device),
      m_total(size < 0 ? 0 : size),
      m_window(bufferSize > 16 ? bufferSize : 16, Qt::Uninitialized)
{
}

namespace {
// Texts up to this many bytes are looked up among those read before.
constexpr qsizetype kShortText = 24;
// Must stay a power of two, because ShortText masks the hash with kTextSlots - 1.
constexpr quint32 kTextSlots = 1024;
}  // namespace

struct TTaggedReader::TextEntry {
    QString text;
    quint8 tag = 0;
    quint8 size = 0;
    char bytes[kShortText];
};

TTaggedReader::~TTaggedReader() = default;

// A slot holds one text, and another that hashes there replaces it. A hit returns the string
// decoded before, which shares its data. The tag is compared too, since the same bytes can decode
// differently as UTF-8.
QString TTaggedReader::ShortText(quint8 tag, const char* p, qsizetype n)
{
    quint32 h = 2166136261u ^ tag;
    for (qsizetype i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
    if (!m_texts) m_texts.reset(new TextEntry[kTextSlots]);
    TextEntry& e = m_texts[(h ^ (h >> 16)) & (kTextSlots - 1)];
    if (e.size == n && e.tag == tag && !e.text.isNull() && std::memcmp(e.bytes, p, size_t(n)) == 0)
        return e.text;
    e.text = tag == vaUTF8String ? QString::fromUtf8(p, n) : From8Bit(p, n);
    e.tag = tag;
    e.size = quint8(n);
    std::memcpy(e.bytes, p, size_t(n));
    return e.text;
}

void TTaggedReader::Fetch(qint64 n)
{
    // The source must hold the bytes before any memory is spent on them.
    if (n < 0 || !m_device || n > m_total - Position()) throw EReadError(kReadError);
    // Unread bytes move to the front of the window, and m_base grows by what m_pos loses, so the
    // place in the source stays the same. The window grows only when a single request is larger
    // than it.
    const qsizetype keep = m_size - m_pos;
    if (n > m_window.size()) {
        QByteArray wider(qsizetype(n), Qt::Uninitialized);
        if (keep > 0) std::memcpy(wider.data(), m_data + m_pos, size_t(keep));
        m_window = std::move(wider);
    } else if (keep > 0 && m_pos > 0) {
        std::memmove(m_window.data(), m_data + m_pos, size_t(keep));
    }
    m_base += m_pos;
    m_pos = 0;
    m_size = keep;
    char* buffer = m_window.data();
    m_data = reinterpret_cast<const unsigned char*>(buffer);
    // Fills the window, not just n bytes, up to the end of the source: with a window of 4096,
    // m_total 10000 and m_base 8000, want is 2000. A read may return less than asked, hence the
    // loop.
    const qint64 want = qMin<qint64>(m_window.size(), m_total - m_base);
    while (m_size < want) {
        const qint64 got = m_device->read(buffer + m_size, want - m_size);
        if (got <= 0) throw EReadError(kReadError);  // the file shrank or failed
        m_size += qsizetype(got);
    }
}

void TTaggedReader::SkipFar(qint64 n)
{
    if (n < 0 || !m_device || n > m_total - Position()) throw EReadError(kReadError);
    // Past the window: the bytes in between are never fetched.
    qint64 rest = n - (m_size - m_pos);
    // The device already stands at the end of the window. With 100 bytes in it, m_pos 90 and n 50,
    // m_base gains 100 and then the remaining 40, which equals 90 + 50.
    m_base += m_size;
    m_pos = m_size = 0;
    while (rest > 0) {
        const qint64 skipped = m_device->skip(rest);
        if (skipped <= 0) throw EReadError(kReadError);
        rest -= skipped;
        m_base += skipped;
    }
}

template <class T> T TTaggedReader::Take()
{
    Need(qint64(sizeof(T)));
    const T v = GetLE<T>(m_data + m_pos);
    m_pos += qsizetype(sizeof(T));
    return v;
}

quint8 TTaggedReader::TakeTag() { return Take<quint8>(); }

qint64 TTaggedReader::Length32()
{
    // Returned in 64 bits, so that doubling it for wide text cannot overflow.
    const qint32 n = Take<qint32>();
    if (n < 0) throw EReadError(kInvalidValue);
    return n;
}

QByteArray TTaggedReader::ReadSignature()
{
    Need(kSignatureSize);
    QByteArray s(reinterpret_cast<const char*>(m_data + m_pos), kSignatureSize);
    m_pos += kSignatureSize;
    return s;
}

TValueType TTaggedReader::NextValue()
{
    Need(1);
    return TValueType(m_data[m_pos]);
}

void TTaggedReader::ReadListBegin()
{
    if (TakeTag() != vaList) throw EReadError(kInvalidValue);
}

void TTaggedReader::ReadListEnd()
{
    if (TakeTag() != vaNull) throw EReadError(kInvalidValue);
}

qint32 TTaggedReader::ReadInteger()
{
    switch (TakeTag()) {
    case vaInt8:
        return Take<qint8>();
    case vaInt16:
        return Take<qint16>();
    case vaInt32:
        return Take<qint32>();
    default:
        throw EReadError(kInvalidValue);
    }
}

double TTaggedReader::ReadFloat()
{
    switch (TakeTag()) {
    case vaInt8:
        return Take<qint8>();
    case vaInt16:
        return Take<qint16>();
    case vaInt32:
        return Take<qint32>();
    case vaInt64:
        return double(Take<qint64>());
    case vaDouble:
        return std::bit_cast<double>(Take<quint64>());
    case vaExtended: {
        Need(kExtendedSize);
        const double v = DecodeExtended(m_data + m_pos);
        m_pos += kExtendedSize;
        return v;
    }
    default:
        throw EReadError(kInvalidValue);
    }
}

QString TTaggedReader::ReadString()
{
    qint64 n = 0;
    const quint8 tag = TakeTag();
    switch (tag) {
    case vaString:
        n = Take<quint8>();
        break;
    case vaLString:
    case vaUTF8String:
        n = Length32();
        break;
    case vaWString: {
        n = Length32();
        // The bytes must be there before the string is allocated, so a damaged length raises and
        // no memory is reserved for it.
        Need(2 * n);
        QString s(qsizetype(n), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(s.data());
        for (qint64 i = 0; i < n; ++i) out[i] = GetLE<quint16>(m_data + m_pos + 2 * i);
        m_pos += qsizetype(2 * n);
        return s;
    }
    default:
        throw EReadError(kInvalidValue);
    }
    Need(n);
    // p points into the window and holds only until the next fetch, so the text is made before
    // anything else is read.
    const char* p = reinterpret_cast<const char*>(m_data + m_pos);
    m_pos += qsizetype(n);
    if (n > 0 && n <= kShortText) return ShortText(tag, p, qsizetype(n));
    return tag == vaUTF8String ? QString::fromUtf8(p, qsizetype(n)) : From8Bit(p, qsizetype(n));
}

QChar TTaggedReader::ReadChar()
{
    const QString s = ReadString();
    if (s.size() != 1) throw EReadError(kInvalidValue);
    return s[0];
}

void TTaggedReader::ReadBuffer(void* data, int size)
{
    if (size < 0) throw EReadError(kReadError);
    Need(size);
    if (size > 0) std::memcpy(data, m_data + m_pos, size_t(size));
    m_pos += size;
}

void TTaggedReader::SkipValue()
{
    // Counts open lists without recursion, so deep input cannot exhaust the stack. A list of one
    // vaInt8 takes depth to 1 and its vaNull back to 0, which ends the loop; a plain value ends it
    // after one pass.
    qint64 depth = 0;
    do {
        const quint8 tag = TakeTag();
        switch (tag) {
        case vaNull:
            if (depth == 0) throw EReadError(kInvalidValue);
            --depth;
            break;
        case vaList:
            ++depth;
            break;
        case vaInt8:
            Skip(1);
            break;
        case vaInt16:
            Skip(2);
            break;
        case vaInt32:
            Skip(4);
            break;
        case vaExtended:
            Skip(kExtendedSize);
            break;
        case vaInt64:
        case vaDouble:
            Skip(8);
            break;
        case vaString:
            Skip(Take<quint8>());
            break;
        case vaLString:
        case vaUTF8String:
            Skip(Length32());
            break;
        case vaWString:
            Skip(2 * Length32());
            break;
        default:
            throw EReadError(kInvalidValue);
        }
    } while (depth > 0);
}
