/*
 * Carries out an HTTP or file request synchronously and turns what came into a reply or a saved
 * file. The public functions build a TCall on the stack and run it once; run checks the address,
 * then reads a local file directly or goes from hop to hop along the redirections. Within a hop,
 * socket signals pass bytes through the answer reader to deliver, which appends them to memory or
 * writes them to the sink. Two ends are kept apart: endHop finishes one connection, while cutShort
 * ends the whole call with a reason in m_cut. Failures gather in members, and run turns them into
 * one error text once the event loop has returned.
 */
#include "platform/net/net.h"

#include "platform/encoding/codepage.h"
#include "platform/net/httpanswer.h"
#include "platform/paths/savefile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace dx::net {

namespace {

// What one exchange brings: the reply's fields and, for a download, the
// bytes written to the sink.
struct TExchange {
    THttpReply reply;
    qint64 received = 0;
};

// Three significant digits, so 1500 ms reads 1.5 and 30000 ms reads 30.
QString Seconds(int ms) { return QString::number(double(ms) / 1000.0, 'g', 3); }

bool IsHttp(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool IsHttps(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The URL when it is one this layer fetches, else the reason why not.
QUrl CheckedUrl(const QString& text, QString& error)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (!IsHttp(url) && scheme != QLatin1String("file")))
        error = QStringLiteral("Neplatná adresa: %1").arg(text);
    else if (scheme != QLatin1String("file") && url.host().isEmpty())
        error = QStringLiteral("Adresa %1 nemá server.").arg(text);
    return url;
}

// Why a call ended before its answer was complete.
enum class TCut { None, Idle, Deadline, TooLarge, Stopped, NoMemory, Raised, Unwritten };

// The most bytes a connection keeps read ahead of the call, and the most
// taken at once.
constexpr qint64 kReadBufferBytes = 256 * 1024;
constexpr qint64 kReadPieceBytes = 64 * 1024;
// The most redirections a request follows.
constexpr int kMaxRedirects = 20;
// How often a download tells its progress at most.
constexpr int kNoticeMs = 100;

// A header's name: a token of HTTP.
bool IsToken(const QByteArray& name)
{
    if (name.isEmpty()) return false;
    // strchr also finds the terminating zero of its list, so a zero byte would pass as a token
    // character without the separate test. The cast to uchar is needed because isalnum is
    // undefined for negative values.
    for (char c : name)
        if (!(std::isalnum(uchar(c)) || std::strchr("!#$%&'*+-.^_`|~", c)) || c == 0) return false;
    return true;
}

// A header's value: no line break, no zero byte.
bool IsFieldValue(const QByteArray& value)
{
    // A line break inside a value would end the field early and turn the rest into a further
    // header line.
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

bool SameName(const QByteArray& a, const char* b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The host and port of the URL as a request names them.
QByteArray Authority(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without its brackets; they are put back so that its colons are not
    // read as the start of a port: ::1 with port 8080 becomes [::1]:8080.
    if (host.contains(':')) host = '[' + host + ']';
    const int port = url.port();
    // Only the default port of the URL's own scheme is left out: 443 is dropped for https but
    // written for http.
    if (port >= 0 && port != (IsHttps(url) ? 443 : 80)) host += ':' + QByteArray::number(port);
    return host;
}

QByteArray ProxyAuthorization(const QNetworkProxy& proxy)
{
    // An empty result means that no Proxy-Authorization line is written; both callers test for it.
    if (proxy.user().isEmpty()) return QByteArray();
    return "Basic " + (proxy.user() + QLatin1Char(':') + proxy.password()).toUtf8().toBase64();
}

// The bytes of a request: the method, the target (the whole URL through
// a proxy that is asked for it), the headers and the body. Empty, with
// the reason in error, when a header given would break the request.
QByteArray RequestBytes(const THttpRequest& request, const QUrl& url, const QByteArray& method,
    const QByteArray* body, bool absolute, const QByteArray& proxyAuthorization, QString& error)
{
    QUrl::FormattingOptions format = QUrl::RemoveFragment | QUrl::RemoveUserInfo | QUrl::FullyEncoded;
    if (!absolute) format |= QUrl::RemoveScheme | QUrl::RemoveAuthority;
    QUrl target = url;
    if (target.path().isEmpty())
        target.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;

    QList<THttpHeader> fields;
    // Adds a field of this layer's unless the caller's headers hold one of that name in whatever
    // letter case; the caller's is then sent by the loop below, and the name does not go out
    // twice.
    const auto own = [&](const char* name, const QByteArray& value) {
        for (const THttpHeader& h : request.headers)
            if (SameName(h.name, name)) return;
        fields.append({name, value});
    };
    if (!request.contentType.isEmpty())
        own("Content-Type", request.contentType);
    else if (body)
        own("Content-Type", "application/x-www-form-urlencoded");
    if (!request.accept.isEmpty()) own("Accept", request.accept);
    own("User-Agent", "Mozilla/5.0");
    for (const THttpHeader& h : request.headers) {
        // A header without a name is skipped silently; one with a malformed name makes the whole
        // request fail further down.
        if (h.name.isEmpty()) continue;
        // The framing of the request is this layer's.
        if (SameName(h.name, "host") || SameName(h.name, "content-length") || SameName(h.name, "connection")
            || SameName(h.name, "transfer-encoding"))
            continue;
        fields.append(h);
    }
    QByteArray bytes
        = method + ' ' + target.toEncoded(format) + " HTTP/1.1\r\nHost: " + Authority(url) + "\r\n";
    for (const THttpHeader& h : fields) {
        // The check covers contentType and accept as well, since they were put into fields like
        // the caller's own headers.
        if (!IsToken(h.name) || !IsFieldValue(h.value)) {
            error = QStringLiteral("Neplatná hlavička požadavku %1: %2")
                        .arg(QString::fromUtf8(h.name), request.url);
            return QByteArray();
        }
        bytes += h.name + ": " + h.value + "\r\n";
    }
    // The pointer decides, not the size: a POST of an empty body still states Content-Length: 0,
    // while a GET passes null and states nothing.
    if (body) bytes += "Content-Length: " + QByteArray::number(body->size()) + "\r\n";
    if (!proxyAuthorization.isEmpty()) bytes += "Proxy-Authorization: " + proxyAuthorization + "\r\n";
    // Each hop has a connection of its own, so the server is told not to keep it open.
    bytes += "Connection: close\r\n\r\n";
    if (body) bytes += *body;
    return bytes;
}

bool IsRedirection(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One call: the request, its redirections, its limits and what it brings.
// It runs in the calling thread on sockets of its own, in a local event
// loop; every handler that runs inside the loop keeps what it raises to
// itself: the call is cut and the exception raised again after the loop.
class TCall {
public:
    // The request, the body and the sink are kept by reference or pointer and must outlive the
    // call. A limit of 0 or less becomes the largest qint64, so later size checks need no special
    // case. An object is good for one run, as its counters and body are not reset.
    TCall(const THttpRequest& request, const QByteArray* postBody, QSaveFile* sink,
        const TDownloadNotice& notice)
        : m_request(request),
          m_postBody(postBody),
          m_sink(sink),
          m_notice(notice),
          m_maxBytes(request.maxBytes > 0 ? request.maxBytes : std::numeric_limits<qint64>::max())
    {
    }
    TExchange run();

private:
    void readFile(const QUrl& url);
    void hop(const QUrl& url, const QByteArray& method, const QByteArray* body);
    void onConnected();
    void onReadyRead();
    void onClosed();
    void onError(QAbstractSocket::SocketError error);
    void readTunnel();
    void drain();
    void take(const QByteArray& piece);
    void deliver(const QByteArray& piece);
    void notify(bool last);
    void askStop();
    void endHop();
    void cutShort(TCut why);
    template <typename F> void guarded(const F& work);
    QString answerError() const;

    const THttpRequest& m_request;
    const QByteArray* m_postBody;
    QSaveFile* m_sink;
    const TDownloadNotice m_notice;
    const qint64 m_maxBytes;

    // The loop is also the context object of the signal connections, and cutShort calls it without
    // a test, so it has to exist before anything can cut the call.
    std::unique_ptr<QEventLoop> m_loop;  // made once the application is known to run
    QTimer m_idle;
    QTimer m_deadline;
    QTimer m_poll;
    QElapsedTimer m_clock;
    TCut m_cut = TCut::None;
    std::exception_ptr m_failure;
    // Set for bad headers, refused redirections and file errors; run reports it ahead of anything
    // answerError would say.
    QString m_error;  // a failure of the call other than a cut
    QString m_writeError;

    // The hop under way: its connection, what it sends, what comes.
    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<THttpAnswerReader> m_answer;
    // Present only while the tunnel is being set up; the handlers test it to tell the proxy's
    // bytes from the server's.
    std::unique_ptr<THttpAnswerReader> m_tunnel;  // the proxy's answer to CONNECT
    QByteArray m_requestBytes;
    QByteArray m_connectBytes;
    QString m_peerName;
    bool m_tls = false;
    // Set once the current hop has what it needs; later signals of the same socket are then
    // ignored.
    bool m_ended = false;
    QString m_socketError;

    QByteArray m_body;
    qint64 m_received = 0;
    qint64 m_total = -1;
    // The byte count last told to the notice; -1 before the first one, so that a count of 0 can
    // still be told.
    qint64 m_told = -1;
    QElapsedTimer m_lastNotice;
};

template <typename F> void TCall::guarded(const F& work)
{
    // Caller code (the stop and the notice) runs under this wrapper, because an exception must not
    // pass through Qt's event loop. A lack of memory becomes an ordinary cut with an error text.
    // Another exception is stored even when the call was already cut for a different reason, and
    // run then raises it instead of reporting that reason.
    try {
        work();
    } catch (const std::bad_alloc&) {
        cutShort(TCut::NoMemory);
    } catch (...) {
        if (!m_failure) m_failure = std::current_exception();
        cutShort(TCut::Raised);
    }
}

// Ends the call for the reason given (the first reason counts).
void TCall::cutShort(TCut why)
{
    if (m_cut == TCut::None) m_cut = why;
    m_idle.stop();
    m_deadline.stop();
    m_poll.stop();
    // This ends only a loop that is running; a quit before exec is forgotten. That is why hop
    // tests m_cut before it enters the loop and readFile tests it on each turn.
    m_loop->quit();
}

void TCall::endHop()
{
    // The timers go on: the deadline covers the whole call, redirections included, and the next
    // hop continues under the same timers.
    m_ended = true;
    m_loop->quit();
}

void TCall::askStop()
{
    // Once the call is cut the stop is not asked again. The stop may raise, so this is called
    // inside guarded.
    if (m_request.stop && m_cut == TCut::None && m_request.stop()) cutShort(TCut::Stopped);
}

void TCall::notify(bool last)
{
    // An unchanged count is not told twice, so the closing notice is dropped when the last piece
    // was already told. An empty download still gets one notice, as 0 differs from the initial -1.
    if (!m_notice || m_received == m_told) return;
    // The first notice passes at once. After it, a piece arriving 50 ms later is counted but not
    // told, and one after 100 ms is told with the sum so far. The last notice ignores the
    // interval.
    if (!last && m_told >= 0 && m_lastNotice.elapsed() < kNoticeMs) return;
    m_told = m_received;
    m_lastNotice.start();
    m_notice(m_received, m_total);
}

// Takes a piece of the body: into memory or into the file.
void TCall::deliver(const QByteArray& piece)
{
    if (piece.isEmpty()) return;
    if (m_sink) {
        // A short write counts as a failure, and its bytes are not added to m_received.
        if (m_sink->write(piece) != piece.size()) {
            m_writeError = m_sink->errorString();
            cutShort(TCut::Unwritten);
            return;
        }
    } else {
        m_body += piece;
    }
    m_received += piece.size();
    notify(false);
}

// Takes bytes of the answer as they come.
void TCall::take(const QByteArray& piece)
{
    qsizetype at = 0;
    while (at < piece.size() && m_cut == TCut::None && !m_ended) {
        // Remembered so that the step from incomplete to complete head is seen exactly once, and
        // the redirection test and the announced size are handled at that moment.
        const bool before = m_answer->headComplete();
        QByteArray body;
        // The reader may take only part of what it is given, so the rest is offered again from at
        // on the next turn.
        const qsizetype used = m_answer->feed(QByteArrayView(piece).sliced(at), body);
        at += used;
        if (!before && m_answer->headComplete()) {
            // A redirection is followed without its body.
            if (IsRedirection(m_answer->status()) && !m_answer->header("location").isEmpty()) {
                // Leaving before deliver keeps the redirection's body out of m_body and the sink,
                // so the next hop starts with nothing received.
                endHop();
                return;
            }
            // Set before the first delivery, so the first notice already carries the announced
            // size.
            m_total = m_answer->contentLength();
        }
        // The body of an error status such as 404 is delivered like that of a success; Download
        // discards the file afterwards, while Get and Post return it along with the error.
        deliver(body);
        if (m_answer->fault() == THttpAnswerReader::TFault::TooLarge) {
            cutShort(TCut::TooLarge);
            return;
        }
        // Stopping when nothing was used keeps the loop from offering the same bytes forever;
        // answerError judges the unfinished answer.
        if (m_answer->failed() || m_answer->done() || used == 0) {
            endHop();
            return;
        }
    }
}

// Takes what has arrived, a piece at a time; the connection reads no more
// ahead than its buffer holds, so this returns to the loop soon however
// fast the bytes come.
void TCall::drain()
{
    while (m_cut == TCut::None && !m_ended && m_socket->bytesAvailable() > 0) {
        const QByteArray piece = m_socket->read(kReadPieceBytes);
        if (piece.isEmpty()) break;
        take(piece);
        // The deadline timer cannot fire while this loop keeps control, so the clock is read after
        // each piece.
        if (m_request.deadlineMs > 0 && m_clock.elapsed() >= m_request.deadlineMs) cutShort(TCut::Deadline);
    }
}

// The proxy's answer to CONNECT: its head alone, then the tunnel is
// encrypted.
void TCall::readTunnel()
{
    while (m_socket->bytesAvailable() > 0 && !m_tunnel->headComplete() && !m_tunnel->failed()) {
        QByteArray none;
        // The bytes are only peeked at, and just as many as the reader took for the head are then
        // removed from the socket.
        const QByteArray piece = m_socket->peek(kReadPieceBytes);
        const qsizetype used = m_tunnel->feed(piece, none);
        m_socket->skip(used);
        if (used == 0) break;
    }
    // Only a 2xx status opens the tunnel. A 407, for example, ends the hop with a text naming that
    // status; answerError reports it because the server's own answer has no head yet.
    if (m_tunnel->failed()
        || (m_tunnel->headComplete() && (m_tunnel->status() < 200 || m_tunnel->status() > 299))) {
        m_socketError = m_tunnel->headComplete()
            ? QStringLiteral("Proxy odmítl spojení (%1 %2)")
                  .arg(QString::number(m_tunnel->status()), QString::fromUtf8(m_tunnel->reason()))
            : QStringLiteral("Proxy neposlal platnou odpověď");
        endHop();
        return;
    }
    // The head is still incomplete, so the next readyRead continues where the reader stopped.
    if (!m_tunnel->headComplete()) return;
    // From here on onReadyRead and onClosed treat what comes as the server's.
    m_tunnel.reset();
    // Nothing the proxy sent beyond its answer is taken for the server's.
    m_socket->readAll();
#if QT_CONFIG(ssl)
    // The cast holds because hop makes a tunnel only for https, where the socket is a QSslSocket.
    auto* tls = static_cast<QSslSocket*>(m_socket.get());
    // The socket was connected to the proxy's host, so the certificate has to be checked against
    // the name of the server instead.
    tls->setPeerVerifyName(m_peerName);
    tls->startClientEncryption();
#endif
}

void TCall::onConnected()
{
    if (m_cut != TCut::None || m_ended) return;
    m_idle.start(m_request.timeoutMs);
    // With a tunnel the CONNECT goes first, and the request waits for the encryption that
    // readTunnel starts.
    if (m_tunnel)
        m_socket->write(m_connectBytes);
    else if (!m_tls)
        m_socket->write(m_requestBytes);
    // An encrypted connection sends the request once it is encrypted.
}

void TCall::onReadyRead()
{
    if (m_cut != TCut::None || m_ended) return;
    // Arriving bytes restart the idle time, so it measures silence and not the length of the
    // answer.
    m_idle.start(m_request.timeoutMs);
    if (m_tunnel) {
        readTunnel();
        return;
    }
    drain();
    askStop();
}

void TCall::onClosed()
{
    if (m_cut != TCut::None || m_ended) return;
    if (m_tunnel) {
        if (m_socketError.isEmpty()) m_socketError = QStringLiteral("Proxy ukončil spojení");
        endHop();
        return;
    }
    // Bytes that arrived before the close may still lie in the socket's buffer and can complete
    // the answer, so they are taken first.
    drain();
    if (m_cut != TCut::None || m_ended) return;
    // Tells the reader that no more bytes will come; its done and fault then decide whether the
    // answer counts as whole.
    m_answer->finish();
    endHop();
}

void TCall::onError(QAbstractSocket::SocketError error)
{
    if (m_cut != TCut::None || m_ended) return;
    // The end of the connection is told on its own; it may end the answer.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    // What came before the failure may be the whole answer.
    drain();
    // If draining completed the answer, the hop has ended well and the socket's error is not
    // recorded.
    if (m_cut != TCut::None || m_ended) return;
    m_socketError = m_socket->errorString();
    endHop();
}

// One request on a connection of its own, to the end of its answer.
void TCall::hop(const QUrl& url, const QByteArray& method, const QByteArray* body)
{
    // A fresh reader for each hop. The function returns nothing: run reads the outcome from
    // m_answer, m_error, m_socketError and m_cut. The early returns below leave before the loop is
    // entered, with one of the error texts set.
    m_answer = std::make_unique<THttpAnswerReader>(m_maxBytes);
    m_tunnel.reset();
    m_ended = false;
    m_socketError.clear();
    m_tls = IsHttps(url);
    m_peerName = url.host();
    const quint16 port = quint16(url.port(m_tls ? 443 : 80));

    // The proxy as the application's settings (or the system's) give it;
    // none for this machine's own addresses.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    // The first usable entry wins. An entry asking for a direct connection ends the search, and a
    // type not handled here is passed over. A caching proxy is taken only for plain http, since
    // https needs a CONNECT tunnel.
    for (const QNetworkProxy& p : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))) {
        const QNetworkProxy::ProxyType type = p.type();
        if (type == QNetworkProxy::NoProxy || type == QNetworkProxy::DefaultProxy) break;
        if (type == QNetworkProxy::HttpProxy || type == QNetworkProxy::Socks5Proxy
            || (type == QNetworkProxy::HttpCachingProxy && !m_tls)) {
            proxy = p;
            break;
        }
    }
    const bool viaHttpProxy
        = proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy;

    if (m_tls) {
#if QT_CONFIG(ssl)
        if (!QSslSocket::supportsSsl()) {
            m_socketError = QStringLiteral("Šifrované spojení není k dispozici");
            return;
        }
        m_socket = std::make_unique<QSslSocket>();
#else
        m_socketError = QStringLiteral("Šifrované spojení není k dispozici");
        return;
#endif
    } else {
        m_socket = std::make_unique<QTcpSocket>();
    }
    QString error;
    // Plain http through an HTTP proxy names the whole URL and carries the proxy's credentials in
    // the request itself. For https they go into the CONNECT instead, so the server does not
    // receive them.
    m_requestBytes = RequestBytes(m_request, url, method, body, viaHttpProxy && !m_tls,
        viaHttpProxy && !m_tls ? ProxyAuthorization(proxy) : QByteArray(), error);
    if (!error.isEmpty()) {
        m_error = error;
        return;
    }
    QTcpSocket* socket = m_socket.get();
    socket->setReadBufferSize(kReadBufferBytes);
    QObject::connect(
        socket, &QTcpSocket::connected, m_loop.get(), [this] { guarded([this] { onConnected(); }); });
    QObject::connect(
        socket, &QTcpSocket::readyRead, m_loop.get(), [this] { guarded([this] { onReadyRead(); }); });
    // Sent bytes count as activity too; otherwise a long upload would run into the idle timeout
    // before the server has a reason to answer.
    QObject::connect(socket, &QTcpSocket::bytesWritten, m_loop.get(), [this] {
        if (m_cut == TCut::None) m_idle.start(m_request.timeoutMs);
    });
    QObject::connect(
        socket, &QTcpSocket::disconnected, m_loop.get(), [this] { guarded([this] { onClosed(); }); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, m_loop.get(),
        [this](QAbstractSocket::SocketError e) { guarded([this, e] { onError(e); }); });
#if QT_CONFIG(ssl)
    if (m_tls) {
        auto* tls = static_cast<QSslSocket*>(socket);
        // Fires both for a direct encrypted connection and for one through the tunnel; the request
        // is written here in either case.
        QObject::connect(tls, &QSslSocket::encrypted, m_loop.get(), [this] {
            guarded([this] {
                if (m_cut == TCut::None && !m_ended) m_socket->write(m_requestBytes);
            });
        });
    }
#endif

    if (viaHttpProxy) {
        // The HTTP proxy is spoken to by hand, so the socket connects to it directly. Without this
        // Qt would apply the application's proxy to that connection as well.
        socket->setProxy(QNetworkProxy::NoProxy);
        if (m_tls) {
            // Through the proxy's tunnel, encrypted from end to end.
            QByteArray target = url.host(QUrl::FullyEncoded).toLatin1();
            if (target.contains(':')) target = '[' + target + ']';
            // The port is written even when it is the default, unlike in the Host line of the
            // request: example.org becomes example.org:443.
            target += ':' + QByteArray::number(port);
            m_connectBytes = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
            const QByteArray auth = ProxyAuthorization(proxy);
            if (!auth.isEmpty()) m_connectBytes += "Proxy-Authorization: " + auth + "\r\n";
            m_connectBytes += "\r\n";
            m_tunnel = std::make_unique<THttpAnswerReader>(0, true);
        }
        // Even for https this starts unencrypted, because the CONNECT exchange with the proxy
        // comes first.
        socket->connectToHost(proxy.hostName(), proxy.port());
    } else {
        // Either a SOCKS5 proxy, which Qt handles below the socket, or NoProxy, which keeps the
        // application's default from being applied.
        socket->setProxy(proxy);
#if QT_CONFIG(ssl)
        if (m_tls)
            static_cast<QSslSocket*>(socket)->connectToHostEncrypted(url.host(), port);
        else
#endif
            socket->connectToHost(url.host(), port);
    }
    // Connecting can fail before the loop starts, and its quit would then be lost, so the loop is
    // entered only while the hop is open. User input is held back meanwhile, while timers, sockets
    // and other events go on.
    if (!m_ended && m_cut == TCut::None) m_loop->exec(QEventLoop::ExcludeUserInputEvents);
    // The handlers are detached first, so that the abort does not reach onClosed as if the server
    // had ended the connection.
    socket->disconnect();
    socket->abort();
}

// A file of this machine, read within the request's size limit.
void TCall::readFile(const QUrl& url)
{
    if (m_postBody) {
        m_error = QStringLiteral("Na adresu %1 nelze nic poslat.").arg(m_request.url);
        return;
    }
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1: %2").arg(file.errorString(), m_request.url);
        return;
    }
    // A size of 0 is passed on as unknown (-1); the reading loop then finds out how much there
    // really is.
    m_total = file.size() > 0 ? file.size() : -1;
    if (m_total > m_maxBytes) {
        // Nothing has been read and no loop is running, so setting the reason is enough.
        m_cut = TCut::TooLarge;
        return;
    }
    // No event loop runs here, but the notice and the stop are still the caller's code. The idle
    // time and the deadline do not apply to a file; the size limit and the stop do.
    guarded([&] {
        while (m_cut == TCut::None) {
            const QByteArray piece = file.read(kReadPieceBytes);
            if (piece.isEmpty()) break;
            // Written as a subtraction because a sum could overflow when there is no limit. With a
            // limit of 100000 and 65536 bytes received, 34464 are left, and a piece of 40000 cuts
            // the call.
            if (piece.size() > m_maxBytes - m_received) {
                cutShort(TCut::TooLarge);
                break;
            }
            deliver(piece);
            askStop();
        }
        // An empty read means either the end of the file or a failure; only the file's error state
        // tells them apart.
        if (m_cut == TCut::None && file.error() != QFileDevice::NoError)
            m_error = QStringLiteral("%1: %2").arg(file.errorString(), m_request.url);
        if (m_cut == TCut::None && m_error.isEmpty()) notify(true);
    });
}

TExchange TCall::run()
{
    TExchange x;
    const QUrl first = CheckedUrl(m_request.url, x.reply.error);
    if (!x.reply.error.isEmpty()) return x;
    if (!QCoreApplication::instance()) {
        x.reply.error
            = QStringLiteral("Síť není k dispozici: program neběží s událostmi (%1).").arg(m_request.url);
        return x;
    }
    // Reading a file needs the loop object too, although it does not run it, because cutShort
    // calls quit on it.
    m_loop = std::make_unique<QEventLoop>();
    const bool http = IsHttp(first);
    if (!http) {
        readFile(first);
    } else {
        m_clock.start();
        m_idle.setSingleShot(true);
        m_deadline.setSingleShot(true);
        QObject::connect(&m_idle, &QTimer::timeout, m_loop.get(), [this] { cutShort(TCut::Idle); });
        QObject::connect(&m_deadline, &QTimer::timeout, m_loop.get(), [this] { cutShort(TCut::Deadline); });
        QObject::connect(&m_poll, &QTimer::timeout, m_loop.get(), [this] { guarded([this] { askStop(); }); });
        // The idle time starts before the first connection, so finding the host and connecting
        // count towards it.
        m_idle.start(m_request.timeoutMs);
        if (m_request.deadlineMs > 0) m_deadline.start(m_request.deadlineMs);
        if (m_request.stop) m_poll.start(kStopPollMs);
        // Asked once before anything is sent; if the answer is true, the loop below makes no hop
        // at all.
        guarded([this] { askStop(); });

        QUrl url = first;
        QByteArray method = m_postBody ? "POST" : "GET";
        const QByteArray* body = m_postBody;
        for (int redirections = 0; m_cut == TCut::None;) {
            hop(url, method, body);
            // Only a complete head from a hop without a failure may be looked at for a
            // redirection.
            if (m_cut != TCut::None || !m_error.isEmpty() || !m_socketError.isEmpty() || !m_answer
                || !m_answer->headComplete())
                break;
            const int status = m_answer->status();
            const QByteArray location = m_answer->header("location");
            if (!IsRedirection(status) || location.isEmpty()) break;
            // The request may be followed by 20 redirections, so at most 21 hops are made; the
            // 21st redirection is the one refused.
            if (++redirections > kMaxRedirects) {
                m_error = QStringLiteral("Server přesměroval požadavek víc než %1krát: %2")
                              .arg(QString::number(kMaxRedirects), m_request.url);
                break;
            }
            // No redirection to another scheme, nor from an encrypted
            // connection to one that is not.
            const QUrl next = url.resolved(QUrl(QString::fromUtf8(location)));
            if (!next.isValid() || !IsHttp(next) || next.host().isEmpty()
                || (IsHttps(url) && !IsHttps(next))) {
                m_error = QStringLiteral("Server přesměroval požadavek na nepřípustnou adresu %1: %2")
                              .arg(QString::fromUtf8(location), m_request.url);
                break;
            }
            // Only 307 and 308 repeat the method and its body.
            if (status != 307 && status != 308) {
                method = "GET";
                // The body stays dropped for the remaining hops, even if a later one answers 307
                // or 308.
                body = nullptr;
            }
            url = next;
        }
        m_idle.stop();
        m_deadline.stop();
        m_poll.stop();
        m_socket.reset();
        // The closing notice is given only when the answer arrived whole, so the caller sees the
        // final count even if the last piece fell within the notice interval.
        if (m_cut == TCut::None && m_error.isEmpty() && m_socketError.isEmpty() && m_answer
            && m_answer->done())
            guarded([this] { notify(true); });
    }
    // The timers are stopped and the loop has returned, so the caller's exception can now pass on;
    // no reply is built in that case.
    if (m_failure) std::rethrow_exception(m_failure);

    x.received = m_received;
    x.reply.body = std::move(m_body);
    // A file has no status, so it stays at -1 even on success; ok looks only at the error text.
    if (http && m_answer && m_answer->headComplete()) {
        x.reply.status = m_answer->status();
        x.reply.statusText = QString::fromUtf8(m_answer->reason());
        x.reply.contentType = m_answer->header("content-type");
    }
    // After a cut the partial body is dropped, but the status and content type stay if the head
    // had come. An answer that merely ended too early keeps its partial body beside the error.
    if (m_cut != TCut::None) x.reply.body.clear();
    const QString& url = m_request.url;
    // The order decides which failure is named: a limit or the stop first, then the write error,
    // then the call's own error, and the judgement of the answer last. TCut::Raised does not get
    // here, as its exception was raised above.
    if (m_cut == TCut::Idle)
        x.reply.error
            = QStringLiteral("Server neodpověděl do %1 s: %2").arg(Seconds(m_request.timeoutMs), url);
    else if (m_cut == TCut::Deadline)
        x.reply.error = QStringLiteral("Server neposlal celou odpověď do %1 s: %2")
                            .arg(Seconds(m_request.deadlineMs), url);
    else if (m_cut == TCut::TooLarge)
        x.reply.error = QStringLiteral("Odpověď serveru je větší než %1 bajtů: %2")
                            .arg(QString::number(m_maxBytes), url);
    else if (m_cut == TCut::Stopped)
        x.reply.error = QStringLiteral("Požadavek byl přerušen: %1").arg(url);
    else if (m_cut == TCut::NoMemory)
        x.reply.error = QStringLiteral("Pro odpověď serveru není dost paměti: %1").arg(url);
    else if (!m_writeError.isEmpty())
        x.reply.error = QStringLiteral("Soubor %1 nelze zapsat: %2").arg(m_sink->fileName(), m_writeError);
    else if (!m_error.isEmpty())
        x.reply.error = m_error;
    else if (http)
        x.reply.error = answerError();
    return x;
}

// Why the answer of an HTTP request is no success; empty when it is one.
QString TCall::answerError() const
{
    const QString& url = m_request.url;
    using TFault = THttpAnswerReader::TFault;
    const TFault fault = m_answer ? m_answer->fault() : TFault::None;
    // Without a complete head there is no status to report, so the connection's error is named
    // first, then the reader's fault.
    if (!m_answer || !m_answer->headComplete()) {
        if (!m_socketError.isEmpty()) return QStringLiteral("%1: %2").arg(m_socketError, url);
        if (fault == TFault::HeadTooLarge)
            return QStringLiteral("Hlavička odpovědi serveru je příliš dlouhá: %1").arg(url);
        if (fault == TFault::TooManyHeaders)
            return QStringLiteral("Odpověď serveru má víc než %1 hlaviček: %2")
                .arg(QString::number(kMaxHeaderFields), url);
        if (fault == TFault::Malformed) return QStringLiteral("Server poslal neplatnou odpověď: %1").arg(url);
        return QStringLiteral("Server neposlal odpověď: %1").arg(url);
    }
    const int status = m_answer->status();
    // An error status is reported ahead of a broken connection or a short body: a 404 whose page
    // was cut off still reads as a 404.
    if (status < 200 || status > 299)
        return QStringLiteral("Server vrátil %1 %2: %3")
            .arg(QString::number(status), QString::fromUtf8(m_answer->reason()), url);
    if (!m_socketError.isEmpty()) return QStringLiteral("%1: %2").arg(m_socketError, url);
    // The head is complete at this point, so the text speaks of the fields after the body and not
    // of the header.
    if (fault == TFault::HeadTooLarge)
        return QStringLiteral("Zápatí odpovědi serveru je příliš dlouhé: %1").arg(url);
    if (fault == TFault::TooManyHeaders)
        return QStringLiteral("Odpověď serveru má víc než %1 hlaviček: %2")
            .arg(QString::number(kMaxHeaderFields), url);
    if (fault == TFault::Malformed) return QStringLiteral("Server poslal neplatnou odpověď: %1").arg(url);
    // With an announced size the text gives both numbers, for example 1000 of 5000 bytes; without
    // one it says only that the answer is incomplete.
    if (fault == TFault::CutShort || !m_answer->done()) {
        if (m_answer->contentLength() >= 0)
            return QStringLiteral("Odpověď serveru je neúplná (%1 z %2 bajtů): %3")
                .arg(QString::number(m_answer->bodyBytes()), QString::number(m_answer->contentLength()), url);
        return QStringLiteral("Odpověď serveru je neúplná: %1").arg(url);
    }
    return QString();
}

bool IsCharsetName(const QByteArray& name)
{
    // A name that is too long or holds other characters counts as not declared, and DecodeBody
    // then reads the body as UTF-8.
    if (name.isEmpty() || name.size() > 40) return false;
    for (char c : name)
        if (!(std::isalnum(uchar(c)) || c == '-' || c == '_' || c == '.' || c == ':')) return false;
    return true;
}

}  // namespace

// The request and the TCall both last until the end of this expression, which is what the
// references inside TCall need.
THttpReply Get(const THttpRequest& request) { return TCall(request, nullptr, nullptr, {}).run().reply; }

THttpReply Post(const THttpRequest& request, const QByteArray& body)
{
    // The address of body is passed even when it is empty, and that pointer is what makes the call
    // a POST.
    return TCall(request, &body, nullptr, {}).run().reply;
}

THttpRequest DownloadRequest(const QString& url, int timeoutMs)
{
    THttpRequest request;
    request.url = url;
    request.timeoutMs = timeoutMs;
    // Replaces the shorter limits that THttpRequest starts with for answers held in memory.
    request.deadlineMs = kDefaultDownloadDeadlineMs;
    request.maxBytes = kDefaultDownloadMaxBytes;
    return request;
}

bool Download(
    const QString& url, const QString& fileName, QString* error, const TDownloadNotice& notice, int timeoutMs)
{
    return Download(DownloadRequest(url, timeoutMs), fileName, error, notice);
}

bool Download(
    const THttpRequest& request, const QString& fileName, QString* error, const TDownloadNotice& notice)
{
    // Opened before the request is made, so a place that cannot be written fails without any
    // network traffic.
    dx::paths::TSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("Soubor %1 nelze zapsat: %2").arg(fileName, file.errorString());
        return false;
    }
    const TExchange x = TCall(request, nullptr, &file, notice).run();
    // Covers a bad status, an incomplete answer, a cut and a failed write alike. If run raises
    // instead, commit is not reached either, and the former file stays.
    if (!x.reply.ok()) {
        file.cancelWriting();
        if (error) *error = x.reply.error;
        return false;
    }
    // Only this step puts the new file in place, so its failure is a failure of the download even
    // though all the bytes arrived.
    if (!file.commit()) {
        if (error) *error = QStringLiteral("Soubor %1 nelze zapsat: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

QByteArray CharsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        const qsizetype eq = p.indexOf('=');
        // The first charset parameter decides. In text/html; Charset="UTF-8" the second part
        // matches whatever its letter case, loses its quotes and gives utf-8. If its value is no
        // valid name the result is empty, and later parameters are not looked at.
        if (eq < 0 || p.left(eq).trimmed().toLower() != "charset") continue;
        QByteArray value = p.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        value = value.toLower();
        return IsCharsetName(value) ? value : QByteArray();
    }
    return QByteArray();
}

QString DecodeBody(const QByteArray& contentType, const QByteArray& body)
{
    const QByteArray charset = CharsetOf(contentType);
    if (!charset.isEmpty()) {
        QByteArray table = charset.toUpper();
        // Brings the name to the form the code page tables are asked for: windows-1250 becomes
        // WINDOWS-1250 and then CP1250, the first 8 characters being replaced.
        if (table.startsWith("WINDOWS-")) table = "CP" + table.mid(8);
        if (table.startsWith("CP") && dx::encoding::singleByteTable(table.constData()))
            return dx::encoding::fromCodePage(body, table.constData());
        // Reached by names without a table of their own, such as utf-8. If Qt does not know the
        // name either, the decoder is invalid and the body is read as UTF-8.
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

}  // namespace dx::net
