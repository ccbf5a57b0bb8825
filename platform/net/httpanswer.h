#pragma once
// The reader of an HTTP/1.1 answer as its bytes arrive: the status line,
// the headers (interim 1xx answers passed over), and the body framed by
// Content-Length, by chunks or by the end of the connection. Whatever the
// server sends, the reader holds no more than its bounds: a line of the
// head, the whole head, the count of its headers, a chunk's size line and
// the body's most bytes. The body is handed on as it comes, never kept.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace dx::net {

// The most bytes of one line of an answer's head (status line, header,
// trailer) and of its whole head (interim answers and trailers included),
// and the most header fields it may have.
constexpr qsizetype kMaxHeadLineBytes = 16 * 1024;
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr int kMaxHeaderFields = 100;
// The most bytes of a chunk's size line (the size and its extensions).
constexpr qsizetype kMaxChunkLineBytes = 1024;

class THttpAnswerReader {
public:
    enum class TFault {
        None,
        HeadTooLarge,    // a line of the head or the whole head beyond its bound
        TooManyHeaders,  // more header fields than kMaxHeaderFields
        Malformed,       // no HTTP status line, a wrong length, a wrong chunk
        TooLarge,        // a body beyond the most bytes allowed
        CutShort,        // the connection ended before the answer did
    };
    struct THeader {
        QByteArray name;  // in lower case
        QByteArray value;
    };

    // maxBodyBytes: the most bytes the body may have (0 or less: no limit).
    // headOnly: an answer that has no body (to a CONNECT through a proxy).
    explicit THttpAnswerReader(qint64 maxBodyBytes, bool headOnly = false);

    // Takes the bytes that arrived and appends what they bring of the body
    // to body. Stops once just after the head is complete, so that the
    // caller can look at it before any body comes; returns how many bytes
    // it took (call again with the rest).
    qsizetype feed(QByteArrayView bytes, QByteArray& body);
    // The connection ended: a body that lasts until then is complete, any
    // other answer not yet complete is cut short.
    void finish();

    bool headComplete() const { return m_headComplete; }
    bool done() const { return m_phase == TPhase::Done; }
    bool failed() const { return m_fault != TFault::None; }
    TFault fault() const { return m_fault; }

    // Of the final (not interim) answer; the status is -1 until its status
    // line came.
    int status() const { return m_status; }
    const QByteArray& reason() const { return m_reason; }
    const QList<THeader>& headers() const { return m_headers; }
    // The value of the header (the first of that name); empty when missing.
    QByteArray header(QByteArrayView name) const;
    // The length the head announced; -1 when it announced none.
    qint64 contentLength() const { return m_contentLength; }
    bool chunked() const { return m_chunked; }
    qint64 bodyBytes() const { return m_bodyBytes; }

private:
    enum class TPhase { Status, Header, Data, ChunkSize, ChunkEnd, Trailer, Done };

    void fail(TFault fault);
    void takeLine(QByteArray line);
    void takeStatusLine(const QByteArray& line);
    void takeHeaderLine(const QByteArray& line);
    void endOfHead();
    void takeChunkSize(const QByteArray& line);

    qint64 m_maxBodyBytes;
    bool m_headOnly;
    TPhase m_phase = TPhase::Status;
    TFault m_fault = TFault::None;
    QByteArray m_line;
    qsizetype m_headBytes = 0;
    int m_fields = 0;
    bool m_headComplete = false;
    int m_status = -1;
    QByteArray m_reason;
    QList<THeader> m_headers;
    qint64 m_contentLength = -1;
    bool m_chunked = false;
    bool m_untilClosed = false;
    qint64 m_left = 0;  // of the body or of the current chunk
    qint64 m_bodyBytes = 0;
};

}  // namespace dx::net
