/*
 * Plays an HTTP server that gives canned replies. Bytes gather per socket until the request's head
 * is complete; it is then parsed, added to the record and passed to the handler, whose answer goes
 * back at once or from a timer. Each connection serves one request and is closed. Set the handler
 * before the first request, as without one the reply is 404.
 */
#pragma once
// A map server of the tests, in the test's own thread on 127.0.0.1 at a
// free port (the synchronous HTTP calls run an event loop in which it
// answers): every GET is answered by the test's handler from the request's
// path and decoded query, after a delay when the answer asks for one.
// Requests are recorded with their raw path.
#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class TFakeMapServer {
public:
    // Answers are also built from brace lists, as in Picture and Xml, so the order of these fields
    // matters.
    struct TAnswer {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray contentType = "image/png";
        QByteArray body;
        int delayMs = 0;
    };
    struct TRequest {
        QByteArray rawPath;  // as it came, query included
        QString path;
        QUrlQuery query;  // decoded
        QString value(const char* key) const
        {
            // The key must have the letter case the client sent; a missing key gives an empty
            // string.
            return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
        }
    };

    std::function<TAnswer(const TRequest&)> handler;
    QList<TRequest> requests;

    TFakeMapServer()
    {
        // Port 0 lets the system pick a free one, which url() then reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so all are taken.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_sockets.append(s);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
            }
        });
    }
    ~TFakeMapServer()
    {
        // Done while m_buffers still exists, since onData uses it. Sockets already deleted read as
        // null.
        for (const QPointer<QTcpSocket>& s : m_sockets)
            if (s) s->abort();
    }
    bool listening() const { return m_server.isListening(); }
    QString url(const char* path) const
    {
        // The path goes in last, so percent signs in it are not taken for place markers.
        return QStringLiteral("http://127.0.0.1:%1%2")
            .arg(m_server.serverPort())
            .arg(QString::fromLatin1(path));
    }
    int count(const char* request) const
    {
        int n = 0;
        for (const TRequest& r : requests)
            if (r.value("request").compare(QString::fromLatin1(request), Qt::CaseInsensitive) == 0) ++n;
        return n;
    }

    static QByteArray Png(const QImage& image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    static TAnswer Picture(const QImage& image) { return {200, "OK", "image/png", Png(image), 0}; }
    static TAnswer Xml(const QByteArray& xml, int status = 200)
    {
        return {status, status == 200 ? QByteArray("OK") : QByteArray("Error"), "application/xml", xml, 0};
    }

private:
    void onData(QTcpSocket* s)
    {
        QByteArray& buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        // A request may come in pieces; what has arrived stays in m_buffers until the blank line
        // ends the head.
        if (end < 0) return;
        const QList<QByteArray> first = buffer.left(buffer.indexOf('\n')).trimmed().split(' ');
        // This ends the life of the buffer reference, so the request line is copied out first.
        // "GET /wms?x=1 HTTP/1.1" splits into three parts, and part 1 is the path.
        m_buffers.remove(s);
        TRequest request;
        request.rawPath = first.value(1);
        // The host is made up, only to give QUrl a complete address to parse.
        const QUrl url(QStringLiteral("http://host") + QString::fromLatin1(request.rawPath));
        request.path = url.path();
        request.query = QUrlQuery(url);
        requests.append(request);
        const TAnswer answer
            = handler ? handler(request) : TAnswer {404, "Not Found", "text/plain", "missing", 0};
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
        reply += "Content-Type: " + answer.contentType + "\r\n";
        reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n" + answer.body;
        const QPointer<QTcpSocket> guarded(s);
        // The reply is captured by value because it may be sent after onData has returned, when
        // the client may have gone.
        const auto send = [guarded, reply] {
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) return;
            guarded->write(reply);
            guarded->disconnectFromHost();
        };
        if (answer.delayMs > 0)
            QTimer::singleShot(answer.delayMs, s, send);
        else
            send();
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
