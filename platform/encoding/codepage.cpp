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

// What each byte of a single-byte code page reads as (U+FFFD where the code
// page leaves the byte undefined): reading a table file converts every text
// value, and opening an iconv converter for each costs more than the rest
// of the conversion. Only stateless code pages that map every byte to one
// character on its own are listed; any other goes through iconv.
using ByteTable = std::array<char16_t, 256>;

bool IsTableCodePage(const char* codepage)
{
    static const char* const kListed[] = {"CP1250", "CP1251", "CP1252", "CP1257", "CP437", "CP850", "CP852"};
    for (const char* name : kListed)
        if (strcasecmp(name, codepage) == 0) return true;
    return false;
}

// The table made by asking iconv for each byte alone; none when iconv does
// not know the code page or a byte does not stand for a single character.
std::unique_ptr<ByteTable> MakeByteTable(const char* codepage)
{
    Converter converter("UTF-16LE", codepage);
    if (!converter.valid()) return nullptr;
    auto table = std::make_unique<ByteTable>();
    bool single = true;
    for (int b = 0; b < 256; ++b) {
        const QByteArray in(1, char(b));
        bool undefined = false;
        const QByteArray out = converter.convert(in, [&](QByteArray&, const char*, size_t) -> size_t {
            undefined = true;
            return 1;
        });
        if (undefined && out.isEmpty()) {
            (*table)[size_t(b)] = 0xFFFD;
        } else if (!undefined && out.size() == 2) {
            (*table)[size_t(b)] = char16_t(uchar(out[0]) | (uchar(out[1]) << 8));
            if (QChar::isSurrogate((*table)[size_t(b)])) single = false;
        } else {
            single = false;
        }
    }
    if (!single) return nullptr;
    return table;
}

// The table of a listed code page, made on first use and kept for the
// process; none for a code page that goes through iconv.
const ByteTable* ByteTableFor(const char* codepage)
{
    if (!IsTableCodePage(codepage)) return nullptr;
    struct Entry {
        std::string name;
        std::unique_ptr<ByteTable> table;  // none: iconv could not make it
    };
    static std::mutex mutex;
    static std::vector<Entry> tables;
    const std::lock_guard<std::mutex> lock(mutex);
    for (const Entry& e : tables)
        if (strcasecmp(e.name.c_str(), codepage) == 0) return e.table.get();
    tables.push_back(Entry{codepage, MakeByteTable(codepage)});
    return tables.back().table.get();
}

} // namespace

QByteArray toCodePage(const QString& text, const char* codepage)
{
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
    if (const ByteTable* table = ByteTableFor(codepage)) {
        QString text(bytes.size(), Qt::Uninitialized);
        QChar* out = text.data();
        const char* in = bytes.constData();
        for (qsizetype i = 0; i < bytes.size(); ++i) out[i] = QChar((*table)[uchar(in[i])]);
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
