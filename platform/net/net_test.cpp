#include "platform/net/net.h"

#include "platform/net/httpserver_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of the bytes its allocator has handed out and not
// yet taken back (its own header is not shipped with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace dx::net;
using TMode = TTestHttpServer::TMode;

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Pattern(int size)
{
    QByteArray b;
    b.reserve(size);
    for (int i = 0; i < size; ++i) b.append(char('a' + (i * 7) % 26));
    return b;
}

class Net : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listening()); }
    TTestHttpServer server;
    QTemporaryDir tmp;
};

TEST_F(Net, GetGivesStatusTextAndBodyAndSendsTheHeaders)
{
    server.routes["/a.txt"] = {200, "Fine", "text/plain; charset=windows-1250", QByteArray("k\xf9\x9e", 3)};
    THttpRequest r;
    r.url = server.url("/a.txt");
    r.accept = "text/plain";
    r.headers = {{"X-Token", "abc"}};
    const THttpReply reply = Get(r);
    EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.statusText, QStringLiteral("Fine"));
    EXPECT_EQ(DecodeBody(reply.contentType, reply.body), QString::fromUtf8("kůž"));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].method, QByteArray("GET"));
    EXPECT_EQ(server.requests[0].header("accept"), QByteArray("text/plain"));
    EXPECT_EQ(server.requests[0].header("x-token"), QByteArray("abc"));
}

TEST_F(Net, PostSendsTheBodyWithItsType)
{
    server.routes["/api"]
        = {201, "Created", "application/json; charset=utf-8", QByteArray("{\"ok\":\"ano\"}")};
    THttpRequest r;
    r.url = server.url("/api");
    r.contentType = "application/json";
    r.headers = {{"Authorization", "Bearer x=y"}};
    const QByteArray body = "{\"a\":1}\r\n";
    const THttpReply reply = Post(r, body);
    EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.body, QByteArray("{\"ok\":\"ano\"}"));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].method, QByteArray("POST"));
    EXPECT_EQ(server.requests[0].body, body);
    EXPECT_EQ(server.requests[0].header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(server.requests[0].header("authorization"), QByteArray("Bearer x=y"));
}

// Each way a request can fail is reported as a failure with its reason,
// within the timeout.
TEST_F(Net, FailuresAreReported)
{
    server.routes["/gone"] = {410, "Gone", "text/plain", "gone"};
    server.routes["/error"] = {500, "Internal Server Error", "text/plain", "boom"};
    server.routes["/cut"] = {200, "OK", "text/plain", Pattern(4000), TMode::CutShort};
    server.routes["/silent"] = {200, "OK", "text/plain", "x", TMode::Silent};
    server.routes["/stalls"] = {200, "OK", "text/plain", Pattern(4000), TMode::Pause, 3000};
    QString closedUrl;
    {
        // A port that was free a moment ago and is closed now.
        TTestHttpServer closed;
        closedUrl = closed.url("/x");
    }
    const struct {
        QString url;
        int status;
        const char* reason;
    } cases[] = {
        {server.url("/missing"), 404, "404"},
        {server.url("/gone"), 410, "410 Gone"},
        {server.url("/error"), 500, "500"},
        {server.url("/cut"), -2, ""},
        {server.url("/silent"), -1, "neodpověděl"},
        {server.url("/stalls"), -2, "neodpověděl"},
        {closedUrl, -1, ""},
        {QStringLiteral("ftp://127.0.0.1/x"), -1, "Neplatná adresa"},
        {QStringLiteral("no address"), -1, "Neplatná adresa"},
        {QStringLiteral("http:///path"), -1, "nemá server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        THttpRequest r;
        r.url = c.url;
        r.timeoutMs = 400;
        QElapsedTimer clock;
        clock.start();
        const THttpReply reply = Get(r);
        EXPECT_LT(clock.elapsed(), 2500);
        EXPECT_FALSE(reply.ok());
        if (c.status != -2) {
            EXPECT_EQ(reply.status, c.status);
        }
        EXPECT_TRUE(reply.error.contains(QString::fromUtf8(c.reason))) << reply.error.toStdString();
    }
}

TEST_F(Net, DownloadReplacesTheFileWhenCompleteAndTellsItsProgress)
{
    const QByteArray body = Pattern(300000);
    // Qt tells the progress at most every 100 ms: the pause lets it tell the first half.
    server.routes["/big.bin"] = {200, "OK", "application/octet-stream", body, TMode::Pause, 300};
    const QString file = tmp.filePath("big.bin");
    WriteFile(file, "former");
    QList<QPair<qint64, qint64>> notices;
    QString error;
    ASSERT_TRUE(Download(server.url("/big.bin"), file, &error, [&](qint64 done, qint64 total) {
        notices.append({done, total});
        // The file keeps its former bytes until the download is complete.
        EXPECT_EQ(ReadFile(file), QByteArray("former"));
    })) << error.toStdString();
    EXPECT_EQ(ReadFile(file), body);
    ASSERT_GE(notices.size(), 2);
    EXPECT_EQ(notices.first().second, body.size());
    EXPECT_EQ(notices.last(), qMakePair(qint64(body.size()), qint64(body.size())));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList {"big.bin"});
}

// A download that fails says so and leaves the file as it was, with no
// temporary file beside it.
TEST_F(Net, FailedDownloadLeavesTheFormerFile)
{
    server.routes["/cut"] = {200, "OK", "text/plain", Pattern(100000), TMode::CutShort};
    server.routes["/stalls"] = {200, "OK", "text/plain", Pattern(4000), TMode::Pause, 3000};
    server.routes["/forbidden"] = {403, "Forbidden", "text/plain", "no"};
    const QString file = tmp.filePath("data.kvr");
    for (const char* path : {"/cut", "/stalls", "/forbidden", "/missing"}) {
        SCOPED_TRACE(path);
        WriteFile(file, "former");
        QString error;
        EXPECT_FALSE(Download(server.url(path), file, &error, {}, 400));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadFile(file), QByteArray("former"));
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList {"data.kvr"});
    }
    // Nowhere to write: a failure before any request.
    server.routes["/ok"] = {200, "OK", "text/plain", "ok"};
    QString error;
    EXPECT_FALSE(Download(server.url("/ok"), tmp.filePath("no/such/folder/f"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nelze zapsat"))) << error.toStdString();
}

TEST_F(Net, NoticeThatRaisesEndsTheDownload)
{
    server.routes["/big"] = {200, "OK", "text/plain", Pattern(200000), TMode::Pause, 300};
    const QString file = tmp.filePath("f");
    EXPECT_THROW(Download(server.url("/big"), file, nullptr, [](qint64, qint64) { throw ENetError("stop"); }),
        ENetError);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList());
}

// An answer is held only up to the size its request allows, and a call
// ends at its deadline however steadily the bytes come: an endless answer
// and one dripped a byte at a time both fail soon with their reason, into
// memory and into a file (which keeps its former bytes).
TEST_F(Net, AnswersAreBoundedInSizeAndTime)
{
    server.routes["/endless"] = {200, "OK", "application/octet-stream", {}, TMode::Endless};
    server.routes["/large"] = {200, "OK", "application/octet-stream", Pattern(300000)};
    server.routes["/drip"] = {200, "OK", "text/plain", Pattern(200), TMode::Drip, 20};
    server.routes["/fits"] = {200, "OK", "text/plain", Pattern(100000)};
    const struct {
        const char* path;
        qint64 maxBytes;
        int deadlineMs;
        const char* reason;  // empty: a success
    } cases[] = {
        {"/endless", 1000000, 60000, "větší než 1000000 bajtů"},
        {"/large", 100000, 60000, "větší než 100000 bajtů"},
        {"/drip", 1000000, 600, "neposlal celou odpověď do 0.6 s"},
        {"/fits", 100000, 60000, ""},
    };
    const QString file = tmp.filePath("f.bin");
    for (const auto& c : cases) {
        for (const bool download : {false, true}) {
            SCOPED_TRACE(std::string(c.path) + (download ? " download" : " get"));
            THttpRequest r;
            r.url = server.url(c.path);
            r.timeoutMs = 2000;  // the drip sends a byte far more often
            r.maxBytes = c.maxBytes;
            r.deadlineMs = c.deadlineMs;
            WriteFile(file, "former");
            QElapsedTimer clock;
            clock.start();
            QString error;
            if (download) {
                EXPECT_EQ(Download(r, file, &error), !*c.reason);
                EXPECT_EQ(ReadFile(file), *c.reason ? QByteArray("former") : server.routes[c.path].body);
                EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList {"f.bin"});
            } else {
                const THttpReply reply = Get(r);
                error = reply.error;
                EXPECT_EQ(reply.ok(), !*c.reason);
                EXPECT_LE(reply.body.size(), c.maxBytes);
            }
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
            EXPECT_LT(clock.elapsed(), 3000);
        }
    }
    // The limits of a download are larger than those of an answer in memory.
    const THttpRequest plain;
    const THttpRequest download = DownloadRequest(server.url("/x"));
    EXPECT_GT(download.maxBytes, plain.maxBytes);
    EXPECT_GT(download.deadlineMs, plain.deadlineMs);
    EXPECT_GT(plain.maxBytes, 0);
    EXPECT_GT(plain.deadlineMs, 0);
}

// The caller's stop ends a wait soon; what it raises ends the call and
// passes on after the event loop, as does running out of memory.
TEST_F(Net, AWaitCanBeStopped)
{
    server.routes["/silent"] = {200, "OK", "text/plain", "x", TMode::Silent};
    server.routes["/drip"] = {200, "OK", "text/plain", Pattern(200), TMode::Drip, 20};
    for (const char* path : {"/silent", "/drip"}) {
        SCOPED_TRACE(path);
        THttpRequest r;
        r.url = server.url(path);
        QElapsedTimer clock;
        clock.start();
        int asked = 0;
        r.stop = [&] { return ++asked >= 3; };
        const THttpReply reply = Get(r);
        EXPECT_FALSE(reply.ok());
        EXPECT_TRUE(reply.error.contains(QStringLiteral("přerušen"))) << reply.error.toStdString();
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(asked, 3);

        r.stop = []() -> bool { throw ENetError("stop"); };
        EXPECT_THROW(Get(r), ENetError);
        r.stop = []() -> bool { throw std::bad_alloc(); };
        const THttpReply starved = Get(r);
        EXPECT_TRUE(starved.error.contains(QStringLiteral("paměti"))) << starved.error.toStdString();
    }
}

// The bytes the heap holds now: what a call holds while it runs, the
// threads it may leave reading included.
qint64 HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
#endif
}

const QByteArray kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// Whatever a server keeps sending, a call ends as soon as the answer's
// head or body outgrows its bounds, long before its deadline, with its
// reason, holding no more memory than its limits while it runs: an
// endless header line or status line, a flood of headers or of interim
// answers, an endless chunk-size line, chunks past the size limit, a
// flood of trailers. Into memory and into a file (which keeps its former
// bytes).
TEST_F(Net, EndlessHeadsAndChunksEndSoonWithinTheirLimits)
{
    const QByteArray chunk = "4000\r\n" + Pattern(0x4000) + "\r\n";
    const struct {
        const char* name;
        QByteArray start;
        QByteArray repeat;
        const char* reason;
    } cases[] = {
        {"endless header", "HTTP/1.1 200 OK\r\nX: 1", "xxxxxxxx",
            "Hlavička odpovědi serveru je příliš dlouhá"},
        {"endless status line", "HTTP/1.1 200 ", "OK OK ", "Hlavička odpovědi serveru je příliš dlouhá"},
        {"header flood", "HTTP/1.1 200 OK\r\n", "X-Flood: 1\r\n", "víc než 100 hlaviček"},
        {"endless interim answers", "", "HTTP/1.1 100 Continue\r\n\r\n",
            "Hlavička odpovědi serveru je příliš dlouhá"},
        {"endless chunk-size line", kChunkedHead + "1", "0000", "neplatnou odpověď"},
        {"endless chunk extension", kChunkedHead + "5;x=", "yyyy", "neplatnou odpověď"},
        {"chunked body past the limit", kChunkedHead, chunk, "větší než 100000 bajtů"},
        {"trailer flood", kChunkedHead + "5\r\nhello\r\n0\r\n", "T: 1\r\n", "víc než 100 hlaviček"},
    };
    const qint64 maxBytes = 100000;
    const int deadlineMs = 5000;
    const QString file = tmp.filePath("f.bin");
    for (const auto& c : cases) {
        server.routes["/x"] = {200, "OK", "", c.start, TMode::Raw, 0, c.repeat};
        for (const bool download : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (download ? " download" : " get"));
            THttpRequest r;
            r.url = server.url("/x");
            r.timeoutMs = deadlineMs;
            r.deadlineMs = deadlineMs;
            r.maxBytes = maxBytes;
            WriteFile(file, "former");
            const qint64 heap = HeapInUse();
            qint64 held = 0;
            // Asked while the call runs (every 100 ms and as bytes come).
            r.stop = [&] {
                held = std::max(held, HeapInUse() - heap);
                return false;
            };
            QElapsedTimer clock;
            clock.start();
            QString error;
            if (download) {
                EXPECT_FALSE(Download(r, file, &error));
                EXPECT_EQ(ReadFile(file), QByteArray("former"));
                EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList {"f.bin"});
            } else {
                const THttpReply reply = Get(r);
                error = reply.error;
                EXPECT_FALSE(reply.ok());
                EXPECT_LE(reply.body.size(), maxBytes);
            }
            const qint64 took = clock.elapsed();
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
            // Ended by a bound, not by the deadline.
            EXPECT_LT(took, deadlineMs / 2);
            // The limit, the head's bounds and the buffers of a connection.
            EXPECT_LT(held, maxBytes + 2 * 1024 * 1024);
        }
    }
}

// Answers of every framing come whole, and damaged ones fail with their
// reason.
TEST_F(Net, AnswersOfEveryFramingComeWhole)
{
    const struct {
        const char* name;
        QByteArray answer;
        int status;
        QByteArray body;
        const char* reason;  // empty: a success
    } cases[] = {
        {"chunks", kChunkedHead + "5;a=1\r\nhello\r\n6\r\n world\r\n0\r\nT: 1\r\n\r\n", 200, "hello world",
            ""},
        {"until closed", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nto the end", 200, "to the end",
            ""},
        {"interim answers, bare line feeds",
            "HTTP/1.1 100 Continue\n\nHTTP/1.1 200 OK\nContent-Length: 2\n\nok", 200, "ok", ""},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", 204, "", ""},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 200, "abc",
            "neúplná (3 z 10 bajtů)"},
        {"chunks cut short", kChunkedHead + "5\r\nhel", 200, "hel", "neúplná"},
        {"lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 200,
            "", "neplatnou odpověď"},
        {"a bad chunk", kChunkedHead + "zz\r\n", 200, "", "neplatnou odpověď"},
        {"no HTTP", "garbage\r\n\r\n", -1, "", "neplatnou odpověď"},
        {"nothing", "", -1, "", "neposlal odpověď"},
        {"an error page", "HTTP/1.1 503 Busy\r\nContent-Length: 4\r\n\r\nbusy", 503, "busy", "503 Busy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.routes["/x"] = {200, "OK", "", c.answer, TMode::Raw};
        THttpRequest r;
        r.url = server.url("/x");
        r.timeoutMs = 2000;
        const THttpReply reply = Get(r);
        EXPECT_EQ(reply.ok(), !*c.reason) << reply.error.toStdString();
        EXPECT_TRUE(reply.error.contains(QString::fromUtf8(c.reason))) << reply.error.toStdString();
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
    }
}

// Redirections are followed to their end, relative ones too, a bounded
// number of times and never to another scheme; 303 asks again with GET,
// 307 repeats the POST with its body, and a download writes only the
// final answer.
TEST_F(Net, RedirectionsAreFollowedWithinTheirBounds)
{
    const auto redirect = [](const char* status, const QByteArray& location) {
        return TTestHttpServer::TRoute {200, "OK", "",
            "HTTP/1.1 " + QByteArray(status) + "\r\nLocation: " + location
                + "\r\nContent-Length: 13\r\n\r\nredirect page",
            TMode::Raw};
    };
    server.routes["/a"] = redirect("302 Found", "b?x=1");
    server.routes["/b?x=1"] = {200, "OK", "text/plain", "bee"};
    server.routes["/see"] = redirect("303 See Other", "/b?x=1");
    server.routes["/again"] = redirect("307 Temporary Redirect", server.url("/api").toUtf8());
    server.routes["/api"] = {201, "Created", "text/plain", "made"};
    server.routes["/loop"] = redirect("301 Moved Permanently", "/loop");
    server.routes["/ftp"] = redirect("302 Found", "ftp://127.0.0.1/x");

    THttpRequest r;
    r.url = server.url("/a");
    THttpReply reply = Get(r);
    EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
    EXPECT_EQ(reply.body, QByteArray("bee"));
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1].path, QByteArray("/b?x=1"));

    const QString file = tmp.filePath("f.txt");
    QString error;
    EXPECT_TRUE(Download(server.url("/a"), file, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(file), QByteArray("bee"));

    server.requests.clear();
    r.url = server.url("/see");
    reply = Post(r, "form=1");
    EXPECT_EQ(reply.body, QByteArray("bee"));
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1].method, QByteArray("GET"));
    EXPECT_EQ(server.requests[1].body, QByteArray());

    server.requests.clear();
    r.url = server.url("/again");
    reply = Post(r, "form=2");
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.body, QByteArray("made"));
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1].method, QByteArray("POST"));
    EXPECT_EQ(server.requests[1].body, QByteArray("form=2"));

    server.requests.clear();
    r.url = server.url("/loop");
    reply = Get(r);
    EXPECT_FALSE(reply.ok());
    EXPECT_TRUE(reply.error.contains(QStringLiteral("víc než 20krát"))) << reply.error.toStdString();
    EXPECT_EQ(server.requests.size(), 21);

    r.url = server.url("/ftp");
    reply = Get(r);
    EXPECT_FALSE(reply.ok());
    EXPECT_TRUE(reply.error.contains(QStringLiteral("nepřípustnou adresu ftp://")))
        << reply.error.toStdString();
}

// The application's proxy carries requests to other machines (asked for
// by their whole URL); this machine's own addresses are asked directly.
TEST_F(Net, RequestsGoThroughTheApplicationsProxy)
{
    struct TProxyGuard {
        ~TProxyGuard()
        {
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
            QNetworkProxyFactory::setUseSystemConfiguration(true);
        }
    } guard;
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.port());
    proxy.setUser(QStringLiteral("jan"));
    proxy.setPassword(QStringLiteral("heslo"));
    QNetworkProxy::setApplicationProxy(proxy);
    server.routes["http://maps.example.invalid:8080/wms?a=1"] = {200, "OK", "text/plain", "via proxy"};
    server.routes["/here"] = {200, "OK", "text/plain", "direct"};

    THttpRequest r;
    r.url = QStringLiteral("http://maps.example.invalid:8080/wms?a=1");
    THttpReply reply = Get(r);
    EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
    EXPECT_EQ(reply.body, QByteArray("via proxy"));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].header("host"), QByteArray("maps.example.invalid:8080"));
    EXPECT_EQ(
        server.requests[0].header("proxy-authorization"), "Basic " + QByteArray("jan:heslo").toBase64());

    r.url = server.url("/here");
    reply = Get(r);
    EXPECT_EQ(reply.body, QByteArray("direct"));
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1].path, QByteArray("/here"));
    EXPECT_EQ(server.requests[1].header("proxy-authorization"), QByteArray());
}

// A header given with a line break in it would make a request of its own:
// such a request is refused before anything is sent.
TEST_F(Net, HeadersCannotBreakTheRequest)
{
    server.routes["/x"] = {200, "OK", "text/plain", "x"};
    const QList<THttpHeader> cases[] = {
        {{"X-A", "1\r\nX-Injected: 2"}},
        {{"X-A\r\nX-B", "1"}},
        {{"X A", "1"}},
    };
    for (const QList<THttpHeader>& headers : cases) {
        SCOPED_TRACE(headers.front().name.toStdString());
        THttpRequest r;
        r.url = server.url("/x");
        r.headers = headers;
        const THttpReply reply = Get(r);
        EXPECT_FALSE(reply.ok());
        EXPECT_TRUE(reply.error.contains(QStringLiteral("Neplatná hlavička"))) << reply.error.toStdString();
    }
    THttpRequest r;
    r.url = server.url("/x");
    r.accept = "text/plain\r\nX-Injected: 1";
    EXPECT_FALSE(Get(r).ok());
    EXPECT_TRUE(server.requests.isEmpty());
}

// A file of this machine is read as an answer, within the size limit.
TEST_F(Net, LocalFilesAreReadWithinTheLimit)
{
    const QString source = tmp.filePath("source.txt");
    WriteFile(source, Pattern(5000));
    THttpRequest r;
    r.url = QUrl::fromLocalFile(source).toString();
    THttpReply reply = Get(r);
    EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
    EXPECT_EQ(reply.body, Pattern(5000));
    r.maxBytes = 4999;
    reply = Get(r);
    EXPECT_TRUE(reply.error.contains(QStringLiteral("větší než 4999 bajtů"))) << reply.error.toStdString();
    EXPECT_TRUE(reply.body.isEmpty());
    QString error;
    const QString copy = tmp.filePath("copy.txt");
    EXPECT_TRUE(Download(QUrl::fromLocalFile(source).toString(), copy, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(copy), Pattern(5000));
    r.url = QUrl::fromLocalFile(tmp.filePath("missing.txt")).toString();
    EXPECT_FALSE(Get(r).ok());
}

// An https request goes only to a server whose certificate is trusted
// (nothing is asked of any other), comes back whole over TLS, and is
// never redirected to plain http. The server's certificate for 127.0.0.1
// is made by openssl.
TEST_F(Net, HttpsIsVerifiedAndNeverRedirectedToHttp)
{
    const QString keyPath = tmp.filePath("key.pem");
    const QString certPath = tmp.filePath("cert.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", keyPath, "-out", certPath, "-days", "2",
            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (!openssl.waitForStarted()) GTEST_SKIP() << "openssl is not installed";
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    const QSslCertificate certificate(ReadFile(certPath), QSsl::Pem);
    const QSslKey key(ReadFile(keyPath), QSsl::Rsa, QSsl::Pem);
    ASSERT_FALSE(certificate.isNull());
    ASSERT_FALSE(key.isNull());

    QSslServer tls;
    QSslConfiguration serverConfiguration = QSslConfiguration::defaultConfiguration();
    serverConfiguration.setLocalCertificate(certificate);
    serverConfiguration.setPrivateKey(key);
    serverConfiguration.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.setSslConfiguration(serverConfiguration);
    ASSERT_TRUE(tls.listen(QHostAddress::LocalHost, 0));
    QList<QByteArray> asked;
    const QByteArray plainUrl = server.url("/x").toUtf8();
    QObject::connect(&tls, &QTcpServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* s = tls.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            const auto answer = [&asked, &plainUrl, s, request] {
                *request += s->readAll();
                if (!request->contains("\r\n\r\n")) return;
                const QByteArray path = request->split(' ').value(1);
                asked.append(path);
                if (path == "/down")
                    s->write("HTTP/1.1 302 Found\r\nLocation: " + plainUrl + "\r\nContent-Length: 0\r\n\r\n");
                else if (path == "/big")
                    s->write("HTTP/1.1 200 OK\r\nContent-Length: 3000000\r\n\r\n" + Pattern(3000000));
                else
                    s->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret");
                s->disconnectFromHost();
            };
            QObject::connect(s, &QTcpSocket::readyRead, s, answer);
            if (s->bytesAvailable() > 0) answer();
        }
    });
    const QString secure = QStringLiteral("https://127.0.0.1:%1").arg(tls.serverPort());
    THttpRequest r;
    r.timeoutMs = 5000;

    // Not trusted: refused before anything is asked.
    r.url = secure + QStringLiteral("/x");
    THttpReply reply = Get(r);
    EXPECT_FALSE(reply.ok());
    EXPECT_EQ(reply.status, -1);
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_TRUE(asked.isEmpty());

    struct TTrust {
        QSslConfiguration former = QSslConfiguration::defaultConfiguration();
        ~TTrust() { QSslConfiguration::setDefaultConfiguration(former); }
    } trust;
    QSslConfiguration trusting = trust.former;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    reply = Get(r);
    EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
    EXPECT_EQ(reply.body, QByteArray("secret"));
    EXPECT_EQ(asked, QList<QByteArray> {"/x"});

    // Larger than what a connection reads ahead, in many records.
    r.url = secure + QStringLiteral("/big");
    reply = Get(r);
    EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
    EXPECT_EQ(reply.body, Pattern(3000000));
    const QString file = tmp.filePath("big.bin");
    QString error;
    EXPECT_TRUE(Download(r, file, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(file), Pattern(3000000));

    r.url = secure + QStringLiteral("/down");
    reply = Get(r);
    EXPECT_FALSE(reply.ok());
    EXPECT_TRUE(reply.error.contains(QStringLiteral("nepřípustnou adresu http://")))
        << reply.error.toStdString();
    EXPECT_TRUE(server.requests.isEmpty());

    // A server that speaks no TLS (it waits for a request it can read).
    r.timeoutMs = 1000;
    r.url = QString::fromUtf8(plainUrl).replace(QStringLiteral("http:"), QStringLiteral("https:"));
    QElapsedTimer clock;
    clock.start();
    reply = Get(r);
    EXPECT_FALSE(reply.ok());
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST(NetCharset, BodiesDecodeByTheirDeclaredCharset)
{
    const QByteArray cp1250("\x9e\x6c\x75\x9d\x6f\x75\xe8\x6b\xfd", 9);
    const struct {
        const char* contentType;
        QByteArray body;
        const char* charset;
        QString text;
    } cases[] = {
        {"text/plain; charset=utf-8", QString::fromUtf8("kůň").toUtf8(), "utf-8", QString::fromUtf8("kůň")},
        {"text/plain;charset=\"UTF-8\"", QByteArray("a"), "utf-8", QStringLiteral("a")},
        {"text/html; CHARSET=windows-1250", cp1250, "windows-1250", QString::fromUtf8("žluťoučký")},
        {"text/plain; charset=iso-8859-1", QByteArray("\xe9", 1), "iso-8859-1", QString::fromUtf8("é")},
        {"text/plain", QString::fromUtf8("kůň").toUtf8(), "", QString::fromUtf8("kůň")},
        {"text/plain; charset=no-such-set", QByteArray("a\xc3\xa1", 3), "no-such-set",
            QString::fromUtf8("aá")},
        {"text/plain; charset=a/../b", QByteArray("x"), "", QStringLiteral("x")},
        {"", QByteArray("x"), "", QStringLiteral("x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        EXPECT_EQ(CharsetOf(c.contentType), QByteArray(c.charset));
        EXPECT_EQ(DecodeBody(c.contentType, c.body), c.text);
    }
}

}  // namespace
