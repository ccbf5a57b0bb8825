/*
 * Checks the answer reader in three ways: the same answer cut at any point must read alike, input
 * that goes on without end must fail within a set number of bytes, and the head of a final answer
 * must be kept apart from interim ones. The first two tests are tables of cases run through one
 * loop, so a new case is a new row. The tests call feed() again with what it left over, since it
 * stops after the head.
 */
#include "platform/net/httpanswer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dx::net;
using TFault = THttpAnswerReader::TFault;

namespace {

struct TRead {
    QByteArray body;
    bool done = false;
    TFault fault = TFault::None;
    int status = -1;
};

// Feeds the answer in pieces of the given sizes (the last repeated to the
// end), then ends the connection when asked.
TRead Read(const QByteArray& answer, qint64 maxBody, QList<qsizetype> pieces, bool close = true)
{
    THttpAnswerReader reader(maxBody);
    TRead r;
    qsizetype at = 0;
    int i = 0;
    while (at < answer.size() && !reader.failed() && !reader.done()) {
        // The index stops at the last entry, so {1} feeds single bytes, and {3, n} feeds 3 and
        // then the rest of an answer of n bytes; pieces must not be empty.
        const qsizetype size = std::min(pieces[std::min(i++, int(pieces.size()) - 1)], answer.size() - at);
        QByteArrayView piece = QByteArrayView(answer).sliced(at, size);
        // What one call leaves (it stops after the head) goes to the next.
        while (!piece.isEmpty() && !reader.failed() && !reader.done()) {
            const qsizetype used = reader.feed(piece, r.body);
            if (used == 0) break;
            piece = piece.sliced(used);
        }
        at += size;
    }
    // Without this call an answer that lasts until the connection closes would never be done.
    if (close) reader.finish();
    r.done = reader.done();
    r.fault = reader.fault();
    r.status = reader.status();
    return r;
}

// Ends with the empty line of the head, so what a case appends starts at a chunk's size line.
const QByteArray kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// Each way an answer may be framed reads to its body, and each damaged
// one fails with its fault, whether the bytes come all at once, a byte at
// a time or split anywhere in two.
TEST(AnswerReader, ReadsEveryFramingHoweverTheBytesAreSplit)
{
    // The limit cases count against the 100 bytes given to Read() below: 65 is hexadecimal for
    // 101, and 32 and 33 for 50 and 51, which together make 101.
    const struct {
        const char* name;
        QByteArray answer;
        int status;
        // What was handed over by the end, also on a fault: the case cut in a chunk of 5 still
        // expects "hel".
        QByteArray body;
        TFault fault;
    } cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloIGNORED", 200, "hello", TFault::None},
        {"chunks with extensions and trailers",
            kChunked + "5;a=1\r\nhello\r\n6\r\n world\r\n00\r\nT: 1\r\n\r\n", 200, "hello world",
            TFault::None},
        {"upper-case chunk size", kChunked + "A\r\n0123456789\r\n0\r\n\r\n", 200, "0123456789", TFault::None},
        {"until closed", "HTTP/1.0 200 OK\r\n\r\nto the end", 200, "to the end", TFault::None},
        {"interim answers first",
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: x\r\n\r\n"
            "HTTP/1.1 201 Created\r\nContent-Length: 3\r\n\r\nabc",
            201, "abc", TFault::None},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", 200, "ok", TFault::None},
        {"no body for 204", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", 204, "", TFault::None},
        {"a coding other than chunked lasts until closed",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 1\r\n\r\nabc", 200, "abc",
            TFault::None},
        {"equal lengths in a list", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\n\r\nab", 200, "ab",
            TFault::None},
        {"cut in the body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc", 200, "abc", TFault::CutShort},
        {"cut in a chunk", kChunked + "5\r\nhel", 200, "hel", TFault::CutShort},
        {"cut in the head", "HTTP/1.1 200 OK\r\nContent-Le", 200, "", TFault::CutShort},
        {"lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 200,
            "", TFault::Malformed},
        {"a length with a sign", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", 200, "", TFault::Malformed},
        {"a chunk size that is no number", kChunked + "zz\r\n", 200, "", TFault::Malformed},
        {"a chunk longer than its size", kChunked + "2\r\nabc\r\n0\r\n\r\n", 200, "ab", TFault::Malformed},
        {"a chunk size beyond any length", kChunked + "1000000000000000\r\n", 200, "", TFault::Malformed},
        {"no status line", "garbage\r\n\r\n", -1, "", TFault::Malformed},
        {"a status of two digits", "HTTP/1.1 20 OK\r\n\r\n", -1, "", TFault::Malformed},
        {"a protocol switch", "HTTP/1.1 101 Switching Protocols\r\n\r\n", -1, "", TFault::Malformed},
        {"a length beyond the limit", "HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\n", 200, "",
            TFault::TooLarge},
        {"a chunk beyond the limit", kChunked + "65\r\n", 200, "", TFault::TooLarge},
        {"chunks beyond the limit", kChunked + "32\r\n" + QByteArray(50, 'a') + "\r\n33\r\n", 200,
            QByteArray(50, 'a'), TFault::TooLarge},
        {"a body until closed beyond the limit", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(101, 'a'), 200, "",
            TFault::TooLarge},
    };
    for (const auto& c : cases) {
        // An answer of n bytes is read n + 1 times: whole, byte by byte, and in two parts for each
        // of the n - 1 cuts. The second part is given as the whole size, which Read() trims to
        // what is left.
        QList<QList<qsizetype>> splits = {{c.answer.size()}, {1}};
        for (qsizetype at = 1; at < c.answer.size(); ++at)
            splits.append(QList<qsizetype> {at, c.answer.size()});
        for (const QList<qsizetype>& split : splits) {
            // Shows just the first size, so the reading byte by byte and the cut after one byte
            // both say 1.
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(split.front()));
            const TRead r = Read(c.answer, 100, split);
            EXPECT_EQ(r.fault, c.fault);
            EXPECT_EQ(r.done, c.fault == TFault::None);
            EXPECT_EQ(r.status, c.status);
            // A body beyond the limit is refused before it is taken.
            if (c.fault != TFault::TooLarge || !c.body.isEmpty()) {
                // A TooLarge case with an empty expected body is not compared, since the outcome
                // depends on the split: 101 bytes until closed leave nothing when fed at once, but
                // 100 when fed one at a time.
                EXPECT_EQ(r.body, c.body);
            }
            EXPECT_LE(r.body.size(), 100);
        }
    }
}

// Nothing a server sends makes the reader hold more than its bounds: a
// line of the head, the whole head, the count of its fields and a chunk's
// size line each end the answer as soon as they are exceeded, however
// long the server goes on.
TEST(AnswerReader, HeadsAndChunkSizeLinesAreBounded)
{
    const struct {
        const char* name;
        QByteArray start;
        QByteArray repeat;
        TFault fault;
        // Start plus repeats up to the failure, with a little room in some rows: the header flood
        // takes 17 + 6 * 101 = 623 of 626. For the chunks, 62 of 16 bytes make 992, and the size
        // line of the 63rd would bring 1008, past the limit of 1000; each is 22 bytes with its
        // framing.
        qsizetype within;  // the bytes fed before it fails, at most
    } cases[] = {
        {"endless status line", "HTTP/1.1 200 ", "OK ", TFault::HeadTooLarge, kMaxHeadLineBytes},
        {"endless header", "HTTP/1.1 200 OK\r\nX: ", "x", TFault::HeadTooLarge, kMaxHeadLineBytes},
        {"header flood", "HTTP/1.1 200 OK\r\n", "X: 1\r\n", TFault::TooManyHeaders, 20 + 6 * 101},
        {"long headers, each within its bound", "HTTP/1.1 200 OK\r\n", "X: " + QByteArray(8000, 'x') + "\r\n",
            TFault::HeadTooLarge, kMaxHeadBytes},
        {"endless interim answers", "", "HTTP/1.1 100 Continue\r\n\r\n", TFault::HeadTooLarge, kMaxHeadBytes},
        {"endless chunk extension", kChunked + "5;", "x", TFault::Malformed, 100 + kMaxChunkLineBytes},
        {"endless chunk size", kChunked, "0", TFault::Malformed, 100 + kMaxChunkLineBytes},
        {"trailer flood", kChunked + "1\r\na\r\n0\r\n", "T: 1\r\n", TFault::TooManyHeaders, 200 + 6 * 101},
        {"chunks past the limit", kChunked, "10\r\n0123456789abcdef\r\n", TFault::TooLarge,
            100 + 1000 / 16 * 22 + 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        THttpAnswerReader reader(1000);
        QByteArray body;
        qsizetype fed = 0;
        QByteArray bytes = c.start;
        // A megabyte at most, in pieces as a socket hands them.
        while (!reader.failed() && fed < 1024 * 1024) {
            while (bytes.size() < 4096) bytes += c.repeat;
            // The piece size matters to the bounds: the endless header takes 4 pieces of 4096,
            // exactly kMaxHeadLineBytes, and the fifth is refused whole. Smaller pieces could get
            // up to 17 bytes further, as the status line does not count toward the header's own
            // line.
            QByteArrayView piece(bytes);
            while (!piece.isEmpty() && !reader.failed()) {
                const qsizetype used = reader.feed(piece, body);
                if (used == 0) break;
                piece = piece.sliced(used);
                fed += used;
            }
            bytes.clear();
        }
        EXPECT_EQ(reader.fault(), c.fault);
        EXPECT_LE(fed, c.within);
        EXPECT_LE(body.size(), 1000);
        EXPECT_FALSE(reader.done());
    }
}

TEST(AnswerReader, KeepsTheHeadOfTheFinalAnswer)
{
    THttpAnswerReader reader(0);
    QByteArray body;
    // Puts the awkward forms in one answer: an interim head with a header, spaces around the
    // reason, a folded value, an empty value and a line without a colon.
    const QByteArray answer = "HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\n"
                              "HTTP/1.1 404   Not Found \r\nContent-Type: text/plain;\r\n\tcharset=utf-8\r\n"
                              "X-Empty:\r\nnot a field\r\nContent-Length: 7\r\n\r\nmissing";
    const qsizetype used = reader.feed(answer, body);
    // It stops right after the head, before the body.
    EXPECT_EQ(used, answer.size() - 7);
    EXPECT_TRUE(reader.headComplete());
    EXPECT_TRUE(body.isEmpty());
    EXPECT_EQ(reader.status(), 404);
    EXPECT_EQ(reader.reason(), QByteArray("Not Found"));
    EXPECT_EQ(reader.header("content-type"), QByteArray("text/plain; charset=utf-8"));
    EXPECT_EQ(reader.header("x-interim"), QByteArray());
    // Content-Type, X-Empty and Content-Length; the folded line joins the first, and the line
    // without a colon is dropped.
    EXPECT_EQ(reader.headers().size(), 3);
    EXPECT_EQ(reader.contentLength(), 7);
    EXPECT_EQ(reader.feed(QByteArrayView(answer).sliced(used), body), 7);
    // Done without finish(), as the announced 7 bytes have all come.
    EXPECT_TRUE(reader.done());
    EXPECT_EQ(body, QByteArray("missing"));
}

}  // namespace
