#include "platform/encoding/codepage.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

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
