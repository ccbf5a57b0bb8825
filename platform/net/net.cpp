#include "platform/net/net.h"

#include "platform/encoding/codepage.h"
#include "platform/paths/savefile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>
#include <new>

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

// Why a call ended before its answer was complete.
enum class TCut { None, Idle, Deadline, TooLarge, Stopped, NoMemory, Raised };

// The most bytes Qt keeps read ahead of the call.
constexpr qint64 kReadBufferBytes = 1024 * 1024;

// Runs one request to its end. The sink, when given, takes the body as it
// arrives (for a download) and the notice hears of its progress. Every
// handler that runs inside the loop keeps what it raises to itself: the
// call is cut and the exception raised again after the loop.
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
    reply->setReadBufferSize(kReadBufferBytes);
    const qint64 maxBytes = request.maxBytes > 0 ? request.maxBytes : std::numeric_limits<qint64>::max();

    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    QTimer deadline;
    deadline.setSingleShot(true);
    QTimer poll;
    TCut cut = TCut::None;
    bool begun = false;
    QString writeError;
    std::exception_ptr failure;
    // Ends the call for the reason given (the first reason counts).
    const auto cutShort = [&](TCut why) {
        if (cut == TCut::None) cut = why;
        idle.stop();
        deadline.stop();
        poll.stop();
        reply->abort();
        loop.quit();
    };
    // Runs a handler's work: what it raises cuts the call.
    const auto guarded = [&](const auto& work) {
        try {
            work();
        } catch (const std::bad_alloc&) {
            cutShort(TCut::NoMemory);
        } catch (...) {
            if (!failure) failure = std::current_exception();
            cutShort(TCut::Raised);
        }
    };
    // Takes what has arrived, a piece at a time: at most one byte more than
    // the answer may have, enough to know it is too large, never the rest
    // of an endless answer.
    const auto drain = [&] {
        const qint64 room = maxBytes - x.received;
        const qint64 want
            = std::min(reply->bytesAvailable(), room < kReadBufferBytes ? room + 1 : kReadBufferBytes);
        const QByteArray chunk = reply->read(want);
        if (chunk.size() > room) {
            cutShort(TCut::TooLarge);
            return;
        }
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
    const auto drainAll = [&] {
        while (cut == TCut::None && writeError.isEmpty() && reply->isOpen() && reply->bytesAvailable() > 0)
            drain();
    };
    const auto askStop = [&] {
        if (request.stop && cut == TCut::None && request.stop()) cutShort(TCut::Stopped);
    };
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] { cutShort(TCut::Idle); });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { cutShort(TCut::Deadline); });
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] { guarded(askStop); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        guarded([&] {
            // An answer that announces more than it may have is refused
            // before its body comes.
            const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
            if (announced.isValid() && announced.toLongLong() > maxBytes) cutShort(TCut::TooLarge);
        });
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (cut != TCut::None) return;
        idle.start(request.timeoutMs);
        guarded(drainAll);
        guarded(askStop);
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&] {
        if (cut == TCut::None) idle.start(request.timeoutMs);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 done, qint64 total) {
        if (cut != TCut::None) return;
        idle.start(request.timeoutMs);
        if (!notice || (done == 0 && total <= 0 && !begun)) return;
        begun = true;
        guarded([&] { notice(done, total); });
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start(request.timeoutMs);
    if (request.deadlineMs > 0) deadline.start(request.deadlineMs);
    if (request.stop) poll.start(kStopPollMs);
    if (!reply->isFinished()) guarded(askStop);
    if (!reply->isFinished() && cut == TCut::None) loop.exec(QEventLoop::ExcludeUserInputEvents);
    idle.stop();
    deadline.stop();
    poll.stop();
    guarded(drainAll);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) x.reply.status = status.toInt();
    x.reply.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    x.reply.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const bool http = url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool encoded = !reply->rawHeader("Content-Encoding").isEmpty();
    reply->deleteLater();
    if (failure) std::rethrow_exception(failure);
    if (cut != TCut::None) x.reply.body.clear();
    if (cut == TCut::Idle)
        x.reply.error
            = QStringLiteral("Server neodpověděl do %1 s: %2").arg(Seconds(request.timeoutMs), request.url);
    else if (cut == TCut::Deadline)
        x.reply.error = QStringLiteral("Server neposlal celou odpověď do %1 s: %2")
                            .arg(Seconds(request.deadlineMs), request.url);
    else if (cut == TCut::TooLarge)
        x.reply.error = QStringLiteral("Odpověď serveru je větší než %1 bajtů: %2")
                            .arg(QString::number(maxBytes), request.url);
    else if (cut == TCut::Stopped)
        x.reply.error = QStringLiteral("Požadavek byl přerušen: %1").arg(request.url);
    else if (cut == TCut::NoMemory)
        x.reply.error = QStringLiteral("Pro odpověď serveru není dost paměti: %1").arg(request.url);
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

THttpRequest DownloadRequest(const QString& url, int timeoutMs)
{
    THttpRequest request;
    request.url = url;
    request.timeoutMs = timeoutMs;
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
    dx::paths::TSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("Soubor %1 nelze zapsat: %2").arg(fileName, file.errorString());
        return false;
    }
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
