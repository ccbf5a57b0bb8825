#pragma once
// A small HTTP server for tests, in the test's own thread, on 127.0.0.1 at
// a free port: the synchronous calls of platform/net run an event loop, in
// which the server answers. Each path answers as its route says: a status
// with a body, a body cut short, a pause in the middle of the body, the
// body dripped a byte at a time, an endless body, no answer at all, or
// raw bytes as they stand (any head, any framing), closed or followed by
// more of them for as long as the client listens. Requests are recorded
// (a request through a proxy with its whole URL as its path).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

class TTestHttpServer {
public:
    enum class TMode {
        Whole,     // the body as announced
        CutShort,  // Content-Length announced, half the body sent, then the connection closed
        Pause,     // half the body, a pause of pauseMs, then the rest
        Silent,    // the request read, nothing answered
        Drip,      // the body as announced, one byte every pauseMs
        Endless,   // no length announced, the body sent over and over until the client goes
        Raw,       // the body is the whole answer, sent as it stands; then repeat sent over
                   // and over until the client goes, or the connection closed when it is empty
    };
    struct TRoute {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray contentType = "application/octet-stream";
        QByteArray body;
        TMode mode = TMode::Whole;
        int pauseMs = 0;
        QByteArray repeat = QByteArray();
    };
    struct TRequest {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case
        QByteArray body;
        QByteArray header(const QByteArray& name) const
        {
            for (const auto& h : headers)
                if (h.first == name) return h.second;
            return QByteArray();
        }
    };

    QHash<QByteArray, TRoute> routes;  // a path not listed answers 404
    QList<TRequest> requests;

    TTestHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_sockets.append(s);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
            }
        });
    }
    ~TTestHttpServer()
    {
        for (const QPointer<QTcpSocket>& s : m_sockets)
            if (s) s->abort();
    }
    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QString::fromLatin1(path));
    }

private:
    void onData(QTcpSocket* s)
    {
        QByteArray& buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        TRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name == "content-length") length = value.toLongLong();
        }
        if (buffer.size() < end + 4 + length) return;
        request.body = buffer.mid(end + 4, length);
        m_buffers.remove(s);
        requests.append(request);
        const TRoute route
            = routes.value(request.path, TRoute {404, "Not Found", "text/plain", "missing", TMode::Whole, 0});
        if (route.mode == TMode::Silent) return;
        if (route.mode == TMode::Raw) {
            s->write(route.body);
            if (route.repeat.isEmpty()) {
                s->disconnectFromHost();
                return;
            }
            const QPointer<QTcpSocket> guarded(s);
            QByteArray repeat = route.repeat;
            while (repeat.size() < 16384) repeat += route.repeat;
            const auto more = [guarded, repeat] {
                if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) return;
                while (guarded->bytesToWrite() < 65536) guarded->write(repeat);
            };
            QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
            more();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + route.reason + "\r\n";
        head += "Content-Type: " + route.contentType + "\r\n";
        if (route.mode != TMode::Endless)
            head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        const qsizetype half = route.body.size() / 2;
        switch (route.mode) {
        case TMode::Whole:
            s->write(head + route.body);
            s->disconnectFromHost();
            break;
        case TMode::CutShort:
            s->write(head + route.body.left(half));
            s->flush();
            s->disconnectFromHost();
            break;
        case TMode::Pause: {
            s->write(head + route.body.left(half));
            s->flush();
            const QPointer<QTcpSocket> guarded(s);
            const QByteArray rest = route.body.mid(half);
            QTimer::singleShot(route.pauseMs, s, [guarded, rest] {
                if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) return;
                guarded->write(rest);
                guarded->disconnectFromHost();
            });
            break;
        }
        case TMode::Drip: {
            s->write(head);
            s->flush();
            auto* timer = new QTimer(s);
            const QPointer<QTcpSocket> guarded(s);
            auto sent = std::make_shared<qsizetype>(0);
            const QByteArray body = route.body;
            QObject::connect(timer, &QTimer::timeout, s, [guarded, sent, body, timer] {
                if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) return;
                if (*sent >= body.size()) {
                    timer->stop();
                    guarded->disconnectFromHost();
                    return;
                }
                guarded->write(body.mid((*sent)++, 1));
                guarded->flush();
            });
            timer->start(route.pauseMs);
            break;
        }
        case TMode::Endless: {
            s->write(head);
            const QPointer<QTcpSocket> guarded(s);
            const QByteArray body = route.body.isEmpty() ? QByteArray(65536, 'x') : route.body;
            // More whenever what was written has gone out, for as long as
            // the client listens.
            const auto more = [guarded, body] {
                if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) return;
                if (guarded->bytesToWrite() < 4 * body.size()) guarded->write(body);
            };
            QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
            more();
            break;
        }
        case TMode::Silent:
        case TMode::Raw:
            break;
        }
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
