// libFuzzer target of the HTTP client: a server of the target's own, on
// 127.0.0.1 in the target's thread, answers every request with the input as
// the raw answer (status line, headers, body: chunked or not, compressed or
// not, any bytes), and the answer is fetched through Get or Download with a
// small size limit, a short idle timeout and a short deadline.
//
// The input's first byte tells how the server sends the rest:
//   bits 0-1  0: all of it, then the connection closed
//             1: all of it, then the connection held open without a word
//             2: all of it, then what follows its head ("\r\n\r\n") again
//                and again for as long as the client listens (an endless
//                answer)
//             3: a byte every few milliseconds, then closed (a drip)
//   bit 2     a download into a file instead of an answer in memory
//   bit 3     the caller stops the wait at its second asking
//
// The server is also the program's proxy, so that an answer redirecting
// elsewhere (any host, any port) comes back to it: the target never sends
// anything beyond this machine's loopback, and looks no name up.
//
// Whatever comes, the call ends within its deadline (and some slack for a
// slow machine), an answer in memory is never larger than its limit, and a
// success is a status 2xx. A failed download leaves the former file as it
// was and nothing beside it; a download that succeeds is within the limit.
#include "cmake/fuzz/fuzzinput.h"
#include "platform/net/net.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

enum class TMode { Close, Hold, Endless, Drip };

constexpr qint64 kMaxBytes = 1024;
constexpr int kTimeoutMs = 150;
constexpr int kDeadlineMs = 400;
constexpr int kDripMs = 5;
// What a slow machine (a sanitizer build, other work beside it) may add to
// the deadline before the call counts as not bounded.
constexpr int kSlackMs = 5000;

struct TAnswer {
    TMode mode = TMode::Close;
    QByteArray bytes;   // sent first
    QByteArray repeat;  // sent over and over after it (TMode::Endless)
};

TAnswer g_answer;
QTcpServer* g_server = nullptr;
QList<QPointer<QTcpSocket>> g_sockets;
QString g_file;

[[noreturn]] void Broken(const char* what, const QString& detail)
{
    std::fprintf(stderr, "http_fuzz: %s: %s\n", what, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

// Sends the answer on a connection whose request has come.
void Answer(QTcpSocket* s)
{
    const QPointer<QTcpSocket> guarded(s);
    switch (g_answer.mode) {
    case TMode::Close:
        s->write(g_answer.bytes);
        s->disconnectFromHost();
        break;
    case TMode::Hold:
        s->write(g_answer.bytes);
        break;
    case TMode::Endless: {
        s->write(g_answer.bytes);
        if (g_answer.repeat.isEmpty()) break;
        QByteArray repeat = g_answer.repeat;
        while (repeat.size() < 4096) repeat += g_answer.repeat;
        // More whenever what was written has gone out, for as long as the
        // client listens.
        const auto more = [guarded, repeat] {
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) return;
            while (guarded->bytesToWrite() < 65536) guarded->write(repeat);
        };
        QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
        more();
        break;
    }
    case TMode::Drip: {
        auto* timer = new QTimer(s);
        auto sent = std::make_shared<qsizetype>(0);
        const QByteArray bytes = g_answer.bytes;
        QObject::connect(timer, &QTimer::timeout, s, [guarded, sent, bytes, timer] {
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) return;
            if (*sent >= bytes.size()) {
                timer->stop();
                guarded->disconnectFromHost();
                return;
            }
            guarded->write(bytes.mid((*sent)++, 1));
        });
        timer->start(kDripMs);
        break;
    }
    }
}

void Accept()
{
    while (QTcpSocket* s = g_server->nextPendingConnection()) {
        g_sockets.append(s);
        struct TRequest {
            QByteArray head;
            bool answered = false;
        };
        auto request = std::make_shared<TRequest>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, request] {
            if (request->answered) {
                s->readAll();
                return;
            }
            request->head += s->readAll();
            if (!request->head.contains("\r\n\r\n")) return;
            request->answered = true;
            Answer(s);
        });
    }
}

// Ends every connection of the last input, so that nothing of it is sent
// into the next.
void Hangup()
{
    for (const QPointer<QTcpSocket>& s : g_sockets)
        if (s) {
            s->abort();
            s->deleteLater();
        }
    g_sockets.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        Broken("reading the download", path + QStringLiteral(": ") + f.errorString());
    return f.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    g_file = dx::fuzz::InputFolder(QStringLiteral("http_fuzz")) + QStringLiteral("/answer.bin");
    static QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        dx::fuzz::Fail(QStringLiteral("a server on 127.0.0.1"), server.errorString());
    g_server = &server;
    QObject::connect(&server, &QTcpServer::newConnection, &server, Accept);
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.serverPort()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t how = size > 0 ? data[0] : 0;
    const QByteArray input
        = size > 0 ? QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)) : QByteArray();
    g_answer.mode = TMode(how & 3);
    g_answer.bytes = input;
    const qsizetype head = input.indexOf("\r\n\r\n");
    g_answer.repeat = head < 0 ? input : input.mid(head + 4);
    const bool download = how & 4;

    dx::net::THttpRequest request;
    request.url = QStringLiteral("http://127.0.0.1:%1/answer").arg(g_server->serverPort());
    request.timeoutMs = kTimeoutMs;
    request.deadlineMs = kDeadlineMs;
    request.maxBytes = kMaxBytes;
    if (how & 8) {
        auto asked = std::make_shared<int>(0);
        request.stop = [asked] { return ++*asked >= 2; };
    }

    QElapsedTimer clock;
    clock.start();
    if (download) {
        const QByteArray former("former");
        dx::fuzz::WriteInput(
            g_file, reinterpret_cast<const uint8_t*>(former.constData()), size_t(former.size()));
        QString error;
        const bool ok = dx::net::Download(request, g_file, &error);
        const QByteArray written = ReadFile(g_file);
        if (ok && written.size() > kMaxBytes)
            Broken("a download beyond its limit", QString::number(written.size()));
        if (!ok && written != former) Broken("a failed download changed the file", error);
        if (!ok && error.isEmpty()) Broken("a failed download without a reason", QString());
        const QStringList beside = QDir(QFileInfo(g_file).path()).entryList(QDir::Files | QDir::Hidden);
        if (beside != QStringList {QStringLiteral("answer.bin")})
            Broken("a download left files beside its own", beside.join(QLatin1Char(' ')));
    } else {
        const dx::net::THttpReply reply = dx::net::Get(request);
        if (reply.body.size() > kMaxBytes)
            Broken("an answer beyond its limit", QString::number(reply.body.size()));
        if (reply.ok() && (reply.status < 200 || reply.status > 299))
            Broken("a success without a status 2xx", QString::number(reply.status));
    }
    const qint64 took = clock.elapsed();
    if (took > kDeadlineMs + kSlackMs)
        Broken("a call beyond its deadline", QString::number(took) + QStringLiteral(" ms"));
    Hangup();
    return 0;
}
