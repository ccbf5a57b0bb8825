#include "platform/net/net.h"

#include "platform/encoding/codepage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <cctype>
#include <exception>

namespace dx::net {

namespace {

// What one exchange brings: the reply's fields and, for a download, the
// bytes written to the sink.
struct TExchange {
    THttpReply reply;
    qint64 received = 0;
};

QString Seconds(int ms) { return QString::number(double(ms) / 1000.0, 'g', 3); }

// The URL when it is one this layer fetches, else the reason why not.
QUrl CheckedUrl(const QString& text, QString& error)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")
            && scheme != QLatin1String("file")))
        error = QStringLiteral("Neplatná adresa: %1").arg(text);
    else if (scheme != QLatin1String("file") && url.host().isEmpty())
        error = QStringLiteral("Adresa %1 nemá server.").arg(text);
    return url;
}

// Runs one request to its end. The sink, when given, takes the body as it
// arrives (for a download) and the notice hears of its progress.
TExchange Exchange(
    const THttpRequest& request, const QByteArray* postBody, QSaveFile* sink, const TDownloadNotice& notice)
{
    TExchange x;
    QString error;
    const QUrl url = CheckedUrl(request.url, error);
    if (!error.isEmpty()) {
        x.reply.error = error;
        return x;
    }
    if (!QCoreApplication::instance()) {
        x.reply.error
            = QStringLiteral("Síť není k dispozici: program neběží s událostmi (%1).").arg(request.url);
        return x;
    }
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest r(url);
    if (!request.contentType.isEmpty())
        r.setRawHeader("Content-Type", request.contentType);
    else if (postBody)
        r.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    if (!request.accept.isEmpty()) r.setRawHeader("Accept", request.accept);
    for (const THttpHeader& h : request.headers)
        if (!h.name.isEmpty()) r.setRawHeader(h.name, h.value);
    QNetworkReply* reply = postBody ? manager.post(r, *postBody) : manager.get(r);

    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    bool timedOut = false;
    bool begun = false;
    QString writeError;
    std::exception_ptr failure;
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    const auto drain = [&] {
        if (!reply->isOpen()) return;
        const QByteArray chunk = reply->readAll();
        if (!sink) {
            x.reply.body += chunk;
        } else if (!chunk.isEmpty() && writeError.isEmpty()) {
            if (sink->write(chunk) != chunk.size()) {
                writeError = sink->errorString();
                reply->abort();
                return;
            }
        }
        x.received += chunk.size();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        idle.start(request.timeoutMs);
        drain();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&] { idle.start(request.timeoutMs); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 done, qint64 total) {
        idle.start(request.timeoutMs);
        if (!notice || failure || (done == 0 && total <= 0 && !begun)) return;
        begun = true;
        try {
            notice(done, total);
        } catch (...) {
            failure = std::current_exception();
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start(request.timeoutMs);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    idle.stop();
    drain();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) x.reply.status = status.toInt();
    x.reply.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    x.reply.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const bool http = url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool encoded = !reply->rawHeader("Content-Encoding").isEmpty();
    if (failure) {
        reply->deleteLater();
        std::rethrow_exception(failure);
    }
    if (timedOut)
        x.reply.error
            = QStringLiteral("Server neodpověděl do %1 s: %2").arg(Seconds(request.timeoutMs), request.url);
    else if (!writeError.isEmpty())
        x.reply.error = QStringLiteral("Soubor %1 nelze zapsat: %2").arg(sink->fileName(), writeError);
    else if (http && x.reply.status >= 0 && (x.reply.status < 200 || x.reply.status > 299))
        x.reply.error = QStringLiteral("Server vrátil %1 %2: %3")
                            .arg(QString::number(x.reply.status), x.reply.statusText, request.url);
    else if (reply->error() != QNetworkReply::NoError)
        x.reply.error = QStringLiteral("%1: %2").arg(reply->errorString(), request.url);
    else if (http && x.reply.status < 0)
        x.reply.error = QStringLiteral("Server neposlal odpověď: %1").arg(request.url);
    else if (http && announced.isValid() && !encoded && announced.toLongLong() != x.received)
        x.reply.error
            = QStringLiteral("Odpověď serveru je neúplná (%1 z %2 bajtů): %3")
                  .arg(QString::number(x.received), QString::number(announced.toLongLong()), request.url);
    reply->deleteLater();
    return x;
}

bool IsCharsetName(const QByteArray& name)
{
    if (name.isEmpty() || name.size() > 40) return false;
    for (char c : name)
        if (!(std::isalnum(uchar(c)) || c == '-' || c == '_' || c == '.' || c == ':')) return false;
    return true;
}

}  // namespace

THttpReply Get(const THttpRequest& request) { return Exchange(request, nullptr, nullptr, {}).reply; }

THttpReply Post(const THttpRequest& request, const QByteArray& body)
{
    return Exchange(request, &body, nullptr, {}).reply;
}

bool Download(
    const QString& url, const QString& fileName, QString* error, const TDownloadNotice& notice, int timeoutMs)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("Soubor %1 nelze zapsat: %2").arg(fileName, file.errorString());
        return false;
    }
    THttpRequest request;
    request.url = url;
    request.timeoutMs = timeoutMs;
    const TExchange x = Exchange(request, nullptr, &file, notice);
    if (!x.reply.ok()) {
        file.cancelWriting();
        if (error) *error = x.reply.error;
        return false;
    }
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
        if (table.startsWith("WINDOWS-")) table = "CP" + table.mid(8);
        if (table.startsWith("CP") && dx::encoding::singleByteTable(table.constData()))
            return dx::encoding::fromCodePage(body, table.constData());
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

}  // namespace dx::net
