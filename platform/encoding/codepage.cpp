#include "platform/encoding/codepage.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <strings.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dx::encoding {

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts `in`; on a sequence the target cannot hold (or the source does
    // not define) calls `bad`, which appends its replacement to the output
    // and tells how many input bytes to skip.
    template <typename Bad>
    QByteArray convert(const QByteArray& in, Bad bad)
    {
        QByteArray out;
        out.resize(in.size() * 3 + 16);
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = size_t(in.size());
        size_t used = 0;
        while (inLeft > 0) {
            char* outPtr = out.data() + used;
            size_t outLeft = size_t(out.size()) - used;
            const size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            used = size_t(out.size()) - outLeft;
            if (rc != size_t(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ, or EINVAL for a sequence cut off at the end.
            out.resize(qsizetype(used));
            const size_t skip = std::min(inLeft, size_t(bad(out, inPtr, inLeft)));
            used = size_t(out.size());
            out.resize(qMax<qsizetype>(out.size() * 2, qsizetype(used + inLeft * 3 + 16)));
            inPtr += skip;
            inLeft -= skip;
        }
        out.resize(qsizetype(used));
        return out;
    }

private:
    iconv_t m_cd;
};

// Length of the UTF-8 sequence starting with `lead` (1 for stray bytes).
size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool IsTableCodePage(const char* codepage)
{
    static const char* const kListed[] = {"CP437", "CP737", "CP775", "CP850", "CP852", "CP855",
        "CP857", "CP860", "CP861", "CP862", "CP863", "CP865", "CP866", "CP869", "CP874", "CP1250",
        "CP1251", "CP1252", "CP1253", "CP1254", "CP1257"};
    for (const char* name : kListed)
        if (strcasecmp(name, codepage) == 0) return true;
    return false;
}

// The tables made by asking iconv for each byte alone and for each
// character back; none when iconv does not know the code page, a byte
// does not stand for a single character, a byte below 0x80 is not ASCII or
// a character does not go back to its byte.
std::unique_ptr<SingleByteTable> MakeTable(const char* codepage)
{
    Converter in("UTF-16LE", codepage), out(codepage, "UTF-16LE");
    if (!in.valid() || !out.valid()) return nullptr;
    auto table = std::make_unique<SingleByteTable>();
    for (int b = 0; b < 256; ++b) {
        bool undefined = false;
        const QByteArray u = in.convert(QByteArray(1, char(b)), [&](QByteArray&, const char*, size_t) -> size_t {
            undefined = true;
            return 1;
        });
        if (undefined && u.isEmpty()) {
            table->toUnicode[b] = 0xFFFD;
            continue;
        }
        if (undefined || u.size() != 2) return nullptr;
        const char16_t c = char16_t(uchar(u[0]) | (uchar(u[1]) << 8));
        if (QChar::isSurrogate(c) || (b < 0x80 && c != char16_t(b))) return nullptr;
        table->toUnicode[b] = c;
    }
    for (int b = 0x80; b < 256; ++b) {
        const char16_t c = table->toUnicode[b];
        if (c == 0xFFFD || table->fromUnicode.contains(c)) continue;
        const QByteArray u(reinterpret_cast<const char*>(&c), 2);
        bool bad = false;
        const QByteArray back = out.convert(u, [&](QByteArray&, const char*, size_t) -> size_t {
            bad = true;
            return 2;
        });
        if (bad || back != QByteArray(1, char(b))) return nullptr;
        table->fromUnicode.insert(c, char(b));
    }
    return table;
}

} // namespace

const SingleByteTable* singleByteTable(const char* codepage)
{
    // A file is read or written in one code page: the last one asked for
    // is kept at hand without the lock.
    thread_local std::string lastName;
    thread_local const SingleByteTable* last = nullptr;
    if (!lastName.empty() && strcasecmp(lastName.c_str(), codepage) == 0) return last;
    const SingleByteTable* found = nullptr;
    if (IsTableCodePage(codepage)) {
        struct Entry {
            std::string name;
            std::unique_ptr<SingleByteTable> table;  // none: iconv could not make it
        };
        static std::mutex mutex;
        static std::vector<Entry> tables;
        const std::lock_guard<std::mutex> lock(mutex);
        auto it = std::find_if(tables.begin(), tables.end(),
                               [&](const Entry& e) { return strcasecmp(e.name.c_str(), codepage) == 0; });
        if (it == tables.end()) {
            tables.push_back(Entry{codepage, MakeTable(codepage)});
            it = tables.end() - 1;
        }
        found = it->table.get();
    }
    lastName = codepage;
    last = found;
    return found;
}


QByteArray toCodePage(const QString& text, const char* codepage)
{
    if (const SingleByteTable* table = singleByteTable(codepage)) {
        QByteArray bytes;
        bytes.reserve(text.size());
        for (qsizetype i = 0; i < text.size();) bytes += table->encode(text, i);
        return bytes;
    }
    Converter converter(codepage, "UTF-8");
    if (!converter.valid()) {
        qWarning("toCodePage: code page %s is not available", codepage);
        return text.toLatin1();
    }
    return converter.convert(text.toUtf8(), [](QByteArray& out, const char* at, size_t left) {
        out += '?';
        return std::min(left, utf8Length(static_cast<unsigned char>(*at)));
    });
}

QString fromCodePage(const QByteArray& bytes, const char* codepage)
{
    if (const SingleByteTable* table = singleByteTable(codepage)) {
        QString text(bytes.size(), Qt::Uninitialized);
        QChar* out = text.data();
        const char* in = bytes.constData();
        for (qsizetype i = 0; i < bytes.size(); ++i) out[i] = QChar(table->toUnicode[uchar(in[i])]);
        return text;
    }
    Converter converter("UTF-8", codepage);
    if (!converter.valid()) {
        qWarning("fromCodePage: code page %s is not available", codepage);
        return QString::fromLatin1(bytes);
    }
    const QByteArray utf8 =
        converter.convert(bytes, [](QByteArray& out, const char*, size_t) -> size_t {
            out += "\xEF\xBF\xBD"; // U+FFFD
            return 1;
        });
    return QString::fromUtf8(utf8);
}

} // namespace dx::encoding
