#pragma once
// HTTP requests and downloads, made synchronously by a client of our own:
// HTTP/1.1 on a socket of the calling thread (encrypted for https, through
// the proxy the application or the system names), in a local event loop,
// so the program's pending events (engine messages, windows) go on
// meanwhile and nothing of a call is left running when it returns. A call
// gives up when nothing arrives for its timeout, when the whole call has
// taken longer than its deadline (however steadily the bytes come), when
// the answer grows beyond the size the request allows (an endless answer
// is never held whole), when its head grows beyond its bounds (an endless
// header, a flood of headers, an endless chunk size: httpanswer.h) and
// when the caller's stop says so. Redirections are followed a bounded
// number of times, never from https to http. Nothing raised while the
// loop runs crosses it: it ends the call and is raised again (or, for
// want of memory, reported) after the loop. Needs a running
// QCoreApplication (without one every call fails).
//
// A download is written to a temporary file beside its place and renamed
// to the file's name only when it is complete: a failed download leaves a
// former file as it was.
#include "platform/errors/exception.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace dx::net {

// The time without a byte arriving after which a call gives up.
constexpr int kDefaultTimeoutMs = 30000;
// The longest a request answered into memory may take as a whole, and the
// most bytes its answer may have.
constexpr int kDefaultDeadlineMs = 5 * 60 * 1000;
constexpr qint64 kDefaultMaxBytes = 64 * 1024 * 1024;
// The same for a download into a file.
constexpr int kDefaultDownloadDeadlineMs = 4 * 60 * 60 * 1000;
constexpr qint64 kDefaultDownloadMaxBytes = qint64(4) * 1024 * 1024 * 1024;
// How often a waiting call asks its stop.
constexpr int kStopPollMs = 100;

// A failure of a request, for callers that raise it.
class ENetError : public Exception {
public:
    using Exception::Exception;
};

struct THttpHeader {
    QByteArray name;
    QByteArray value;
};

struct THttpRequest {
    QString url;             // http, https or file
    QByteArray contentType;  // a POST without one is form data (application/x-www-form-urlencoded)
    QByteArray accept;
    QList<THttpHeader> headers;
    int timeoutMs = kDefaultTimeoutMs;
    // The longest the whole call may take (0 or less: no limit).
    int deadlineMs = kDefaultDeadlineMs;
    // The most bytes the answer's body may have (0 or less: no limit); a
    // larger answer fails as soon as it announces or sends more.
    qint64 maxBytes = kDefaultMaxBytes;
    // Asked while the call waits (every kStopPollMs and as bytes arrive):
    // true gives the call up, as the user's stop of a progress display
    // does. What it raises ends the call and passes on.
    std::function<bool()> stop;
};

struct THttpReply {
    int status = -1;  // the HTTP status; -1 when no answer came
    QString statusText;
    QByteArray contentType;
    QByteArray body;
    // Empty when the request got a complete answer of success (a status
    // 2xx); otherwise why not, in Czech, naming the address.
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// GET and POST of the body; the reply says what came and why it failed.
THttpReply Get(const THttpRequest& request);
THttpReply Post(const THttpRequest& request, const QByteArray& body);

// Told while a download goes on: the bytes received and the size the server
// announced (-1 when it announced none). The first notice comes when data
// begins to arrive.
using TDownloadNotice = std::function<void(qint64 received, qint64 total)>;

// Downloads the URL into the file (replacing it when complete). False, with
// the reason in error when given, when the answer was not a success, was
// cut short, timed out, outgrew its limit, was stopped or could not be
// written; the file is then as before. An exception the notice raises ends
// the download and passes on. The request's limits are those of a
// download (kDefaultDownloadDeadlineMs, kDefaultDownloadMaxBytes) unless
// a request is given.
bool Download(const QString& url, const QString& fileName, QString* error = nullptr,
    const TDownloadNotice& notice = {}, int timeoutMs = kDefaultTimeoutMs);
bool Download(const THttpRequest& request, const QString& fileName, QString* error = nullptr,
    const TDownloadNotice& notice = {});
// A request for a download of the URL with the download's limits.
THttpRequest DownloadRequest(const QString& url, int timeoutMs = kDefaultTimeoutMs);

// The charset a Content-Type value declares ("text/plain; charset=utf-8"),
// in lower case; empty when it declares none or one that is no charset name.
QByteArray CharsetOf(const QByteArray& contentType);
// The body as text in the declared charset; UTF-8 when none is declared or
// the charset is unknown.
QString DecodeBody(const QByteArray& contentType, const QByteArray& body);

}  // namespace dx::net
