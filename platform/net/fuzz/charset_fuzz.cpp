// libFuzzer target of the reading of an HTTP answer's text: the input's
// first line is taken as the Content-Type value and the rest as the body.
// The charset found must be empty or a plain charset name in lower case
// that the value holds; the body decodes to text whatever the charset, and
// with none declared (or an unknown one) exactly as UTF-8.
#include "platform/net/net.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype eol = bytes.indexOf('\n');
    const QByteArray contentType = eol < 0 ? bytes : bytes.left(eol);
    const QByteArray body = eol < 0 ? QByteArray() : bytes.mid(eol + 1);
    const QByteArray charset = dx::net::CharsetOf(contentType);
    if (charset.size() > 40 || charset != charset.toLower()) std::abort();
    if (!charset.isEmpty() && !contentType.toLower().contains(charset)) std::abort();
    for (char c : charset)
        if (!(std::isalnum(uchar(c)) || c == '-' || c == '_' || c == '.' || c == ':')) std::abort();
    const QString text = dx::net::DecodeBody(contentType, body);
    if (charset.isEmpty() && text != QString::fromUtf8(body)) std::abort();
    if (!body.isEmpty() && text.isEmpty() && charset.isEmpty()) std::abort();
    return 0;
}
