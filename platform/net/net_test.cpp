#include "platform/net/net.h"

#include "platform/net/httpserver_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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
