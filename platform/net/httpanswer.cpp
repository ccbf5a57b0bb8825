/*
 * Turns the bytes of an answer into a status, headers and body by a state machine on m_phase.
 * feed() copies body bytes straight out in the Data phase and otherwise gathers a line in m_line,
 * which may span calls; takeLine() hands each finished line to the handler for its phase, and the
 * handler sets the next one. endOfHead() picks the framing from the headers. The first fault stops
 * the reading for good, and finish() must be called when the connection ends to settle what is
 * still open.
 */
#include "platform/net/httpanswer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace dx::net {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A length of decimal digits alone; -1 when it is none (or beyond any
// size a body can have).
qint64 DecimalLength(const QByteArray& text)
{
    // Eighteen digits at most stay below 2^63, so the sum cannot overflow; a sign or an inner
    // space fails as no digit.
    if (text.isEmpty() || text.size() > 18) return -1;
    qint64 value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

THttpAnswerReader::THttpAnswerReader(qint64 maxBodyBytes, bool headOnly)
    : m_maxBodyBytes(maxBodyBytes), m_headOnly(headOnly)
{
}

// Names are stored in lower case and compared byte for byte, so name must come in lower case too.
// A header with an empty value looks the same as a missing one.
QByteArray THttpAnswerReader::header(QByteArrayView name) const
{
    for (const THeader& h : m_headers)
        if (h.name.compare(name) == 0) return h.value;
    return QByteArray();
}

void THttpAnswerReader::fail(TFault fault)
{
    if (m_fault == TFault::None) m_fault = fault;
}

qsizetype THttpAnswerReader::feed(QByteArrayView bytes, QByteArray& body)
{
    qsizetype at = 0;
    const qsizetype size = bytes.size();
    while (at < size && !failed() && m_phase != TPhase::Done) {
        if (m_phase == TPhase::Data) {
            qint64 take = size - at;
            if (!m_untilClosed) take = std::min(take, m_left);
            // Bodies that last until the connection closes meet their limit here; the others were
            // refused at their announced length or chunk size. The piece that crosses the limit is
            // dropped whole.
            if (m_maxBodyBytes > 0 && m_bodyBytes + take > m_maxBodyBytes) {
                fail(TFault::TooLarge);
                break;
            }
            body.append(bytes.data() + at, qsizetype(take));
            at += qsizetype(take);
            m_bodyBytes += take;
            if (!m_untilClosed) {
                m_left -= take;
                if (m_left == 0) m_phase = m_chunked ? TPhase::ChunkEnd : TPhase::Done;
            }
            continue;
        }
        // A line: of the head, a chunk's size or the end of a chunk's data.
        const bool head
            = m_phase == TPhase::Status || m_phase == TPhase::Header || m_phase == TPhase::Trailer;
        const char* start = bytes.data() + at;
        // Searching the new bytes is enough: m_line never holds a line feed, as a line is handed
        // on as soon as its own arrives.
        const void* newline = std::memchr(start, '\n', size_t(size - at));
        const qsizetype take = newline ? static_cast<const char*>(newline) - start + 1 : size - at;
        if (m_line.size() + take > (head ? kMaxHeadLineBytes : kMaxChunkLineBytes)) {
            fail(head ? TFault::HeadTooLarge : TFault::Malformed);
            break;
        }
        if (head) {
            // Not reset after an interim answer: 25-byte 100 Continue heads without end fail in
            // the 2622nd, as 2621 of them make 65525 of the 65536 bytes.
            m_headBytes += take;
            if (m_headBytes > kMaxHeadBytes) {
                fail(TFault::HeadTooLarge);
                break;
            }
        }
        m_line.append(start, take);
        at += take;
        if (!newline) break;
        QByteArray line = std::exchange(m_line, QByteArray());
        line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        const bool before = m_headComplete;
        takeLine(line);
        // The caller looks at the head before the body comes.
        if (!before && m_headComplete) break;
    }
    return at;
}

void THttpAnswerReader::finish()
{
    if (failed() || m_phase == TPhase::Done) return;
    if (m_phase == TPhase::Data && m_untilClosed) {
        m_phase = TPhase::Done;
        return;
    }
    fail(TFault::CutShort);
}

void THttpAnswerReader::takeLine(QByteArray line)
{
    switch (m_phase) {
    case TPhase::Status:
        takeStatusLine(line);
        break;
    case TPhase::Header:
    case TPhase::Trailer:
        takeHeaderLine(line);
        break;
    case TPhase::ChunkSize:
        takeChunkSize(line);
        break;
    case TPhase::ChunkEnd:
        // What follows a chunk's data must be a bare line end: a size of 2 before "abc" leaves "c"
        // here.
        if (line.isEmpty())
            m_phase = TPhase::ChunkSize;
        else
            fail(TFault::Malformed);
        break;
    case TPhase::Data:
    case TPhase::Done:
        break;
    }
}

void THttpAnswerReader::takeStatusLine(const QByteArray& line)
{
    // Empty lines before an answer are passed over (within the head's bound).
    if (line.isEmpty()) return;
    const qsizetype space = line.indexOf(' ');
    if (!line.startsWith("HTTP/") || space < 0) {
        fail(TFault::Malformed);
        return;
    }
    qsizetype code = space;
    while (code < line.size() && line[code] == ' ') ++code;
    const QByteArray rest = line.mid(code);
    // Three digits, then the end or a space: "20 OK" fails at its third character, "2000" at its
    // fourth. The size test comes first to keep the indexes in range.
    if (rest.size() < 3 || !IsDigit(rest[0]) || !IsDigit(rest[1]) || !IsDigit(rest[2])
        || (rest.size() > 3 && rest[3] != ' ')) {
        fail(TFault::Malformed);
        return;
    }
    const int status = (rest[0] - '0') * 100 + (rest[1] - '0') * 10 + (rest[2] - '0');
    // A switch of protocols was never asked for.
    if (status < 100 || status == 101) {
        fail(TFault::Malformed);
        return;
    }
    m_status = status;
    m_reason = rest.mid(4).trimmed();
    m_headers.clear();
    m_fields = 0;
    m_phase = TPhase::Header;
}

void THttpAnswerReader::takeHeaderLine(const QByteArray& line)
{
    if (line.isEmpty()) {
        if (m_phase == TPhase::Trailer)
            m_phase = TPhase::Done;
        else
            endOfHead();
        return;
    }
    // Folded lines and lines that are no field count as well, so the 101st line fails whatever it
    // holds.
    if (++m_fields > kMaxHeaderFields) {
        fail(TFault::TooManyHeaders);
        return;
    }
    // Trailers are bounded and passed over.
    if (m_phase == TPhase::Trailer) return;
    if (line[0] == ' ' || line[0] == '\t') {
        // A value folded onto a further line.
        if (!m_headers.isEmpty()) m_headers.last().value += ' ' + line.trimmed();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    // A line that is no field is passed over.
    if (colon <= 0) return;
    m_headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
}

void THttpAnswerReader::endOfHead()
{
    if (m_status < 200) {
        // An interim answer: the final one follows.
        m_status = -1;
        m_reason.clear();
        m_headers.clear();
        m_fields = 0;
        m_phase = TPhase::Status;
        return;
    }
    // Set before the framing is judged, so the head stays readable even when its length is then
    // refused.
    m_headComplete = true;
    // A Content-Length is not read here: a 204 that announces 9 bytes is done at once, and
    // contentLength() stays -1.
    if (m_headOnly || m_status == 204 || m_status == 304) {
        m_phase = TPhase::Done;
        return;
    }
    // The last transfer coding frames the body: chunks, or else the end of
    // the connection.
    bool coded = false;
    // The last non-empty coding over all such headers wins: "gzip, chunked" is read in chunks,
    // "chunked, gzip" until closed. Content-Length is then ignored.
    QByteArray coding;
    for (const THeader& h : m_headers) {
        if (h.name != "transfer-encoding") continue;
        coded = true;
        for (const QByteArray& part : h.value.split(',')) {
            const QByteArray c = part.trimmed().toLower();
            if (!c.isEmpty()) coding = c;
        }
    }
    if (coded) {
        m_chunked = coding == "chunked";
        m_untilClosed = !m_chunked;
        m_phase = m_chunked ? TPhase::ChunkSize : TPhase::Data;
        return;
    }
    qint64 length = -1;
    for (const THeader& h : m_headers) {
        if (h.name != "content-length") continue;
        for (const QByteArray& part : h.value.split(',')) {
            const qint64 value = DecimalLength(part.trimmed());
            // Repeated lengths must agree: "2, 2" gives 2, while 3 and then 4 is malformed, as is
            // an empty value.
            if (value < 0 || (length >= 0 && value != length)) {
                fail(TFault::Malformed);
                return;
            }
            length = value;
        }
    }
    if (length < 0) {
        m_untilClosed = true;
        m_phase = TPhase::Data;
        return;
    }
    m_contentLength = length;
    // An answer that announces more than it may have is refused before
    // its body comes.
    if (m_maxBodyBytes > 0 && length > m_maxBodyBytes) {
        fail(TFault::TooLarge);
        return;
    }
    m_left = length;
    // A length of 0 must skip Data, which is left only when more bytes come; finish() would
    // otherwise report CutShort.
    m_phase = length == 0 ? TPhase::Done : TPhase::Data;
}

void THttpAnswerReader::takeChunkSize(const QByteArray& line)
{
    const qsizetype semicolon = line.indexOf(';');
    QByteArray digits = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
    // One digit is kept, so "00" becomes "0" and still ends the chunks.
    qsizetype zeros = 0;
    while (zeros + 1 < digits.size() && digits[zeros] == '0') ++zeros;
    digits.remove(0, zeros);
    // Fifteen hex digits are 60 bits and fit a qint64.
    if (digits.isEmpty() || digits.size() > 15) {
        fail(TFault::Malformed);
        return;
    }
    qint64 size = 0;
    for (char c : digits) {
        const int v = HexValue(c);
        if (v < 0) {
            fail(TFault::Malformed);
            return;
        }
        size = size * 16 + v;
    }
    if (size == 0) {
        // Trailers get a count of their own, while m_headBytes runs on.
        m_fields = 0;
        m_phase = TPhase::Trailer;
        return;
    }
    // With a limit of 100 and 50 bytes taken, a size of 33 (51 in decimal) is refused before its
    // data comes.
    if (m_maxBodyBytes > 0 && m_bodyBytes + size > m_maxBodyBytes) {
        fail(TFault::TooLarge);
        return;
    }
    m_left = size;
    m_phase = TPhase::Data;
}

}  // namespace dx::net
