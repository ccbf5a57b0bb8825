// Damaged and hostile table files: each must fail to open with a message
// naming what is wrong, never crash, hang, read past a buffer or invent
// rows. The fixtures are valid tables written through pxlib, shapelib and
// SQLite, then damaged byte by byte.
#include "platform/tables/fixtures_test.h"
#include "platform/tables/tables.h"
#include "platform/tables/writebatch.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

extern "C" {
#include <paradox.h>
}

using namespace dx::tables;

namespace {

// A file that can't be opened marks the test as failed, but the test goes on with an empty array,
// so callers check the size before they rely on offsets where that matters.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Truncating matters for the cases that shorten a file: otherwise the old tail would stay behind
// the new bytes. The file is closed on return, so the table opened next sees all of it. A failed
// ASSERT leaves only this helper, not the test that called it.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Stores the low byte first: 0x1234 becomes 34 12. Both bytes must already lie inside the array.
void put16(QByteArray& b, int at, unsigned v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

// The low half goes first, so 31 is stored as 1F 00 00 00.
void put32(QByteArray& b, int at, quint32 v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// The casts to quint8 keep a byte such as 0xF0 from turning negative where char is signed, which
// would spoil the combined value.
unsigned get16(const QByteArray& b, int at)
{
    return unsigned(quint8(b[at])) | (unsigned(quint8(b[at + 1])) << 8);
}

// Opens the table and returns the error message; "" when it opened.
QString openError(const QString& folder, const QString& name)
{
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(name);
    t.SetReadOnly(true);
    try {
        t.Open();
        // Every field of every row is read, so damage that shows only when a value is decoded is
        // reported as well as damage found on opening.
        for (t.First(); !t.Eof(); t.Next())
            for (int i = 0; i < t.FieldCount(); ++i) (void)t.Fields(i).AsString();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return QString();
}

// One way to spoil a valid file: apply changes a copy of its bytes in place, and may shorten it.
struct Damage {
    const char* what;
    std::function<void(QByteArray&)> apply;
    const char* message;  // part of the expected error; nullptr: opens
};

// A table without a key: a text and a number, rows enough for two blocks
// of 1 KiB when blockKib is 1.
void writeParadoxFixture(const QString& path, int rowCount)
{
    fixtures::Rows rows;
    // Row i holds "R" and i as text and i as a number, so the last of 300 rows can be told by its
    // 299.
    for (int i = 0; i < rowCount; ++i) rows.push_back({QStringLiteral("R%1").arg(i), i});
    fixtures::writeParadox(path, {{"KOD", pxfAlpha, 10}, {"N", pxfLong, 4}}, rows, 1250);
}

// Each case starts from the same valid bytes, so the damages don't add up and each message belongs
// to a single change. The first case changes nothing and shows that the fixture itself is
// accepted.
TEST(DamagedParadox, RefusedWithAClearMessage)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/T.DB";
    writeParadoxFixture(file, 30);
    const QByteArray good = readAll(file);
    ASSERT_GE(good.size(), 0x78);
    const unsigned headerSize = get16(good, 0x02);
    const unsigned recordSize = get16(good, 0x00);
    // 10 bytes of text and 4 of number; the case that sets the record size to 10 expects these 14
    // in its message.
    ASSERT_EQ(recordSize, 14u);
    ASSERT_EQ(quint8(good[0x39]) >= 5, true);  // field descriptions at 0x78

    // Header fields are patched at fixed offsets. From 0x78 each field has a type byte and a
    // length byte, so 0x7B is the length of the second field. The first data block begins at
    // headerSize with three 16-bit values: the next block, the previous block and the size of its
    // records. The fixture has 30 rows, hence 31 as the count that is one too many.
    const Damage cases[] = {
        {"valid table", [](QByteArray&) {}, nullptr},
        {"record size smaller than the fields", [](QByteArray& b) { put16(b, 0x00, 10); },
            "the fields take 14 bytes"},
        {"record count -1", [](QByteArray& b) { put32(b, 0x06, 0xFFFFFFFFu); }, "records"},
        {"record count 2^31", [](QByteArray& b) { put32(b, 0x06, 0x80000000u); }, "records"},
        {"record count one too many", [](QByteArray& b) { put32(b, 0x06, 31); },
            "the header counts 31 records, the blocks hold 30"},
        {"block chain pointing back at its own block",
            [headerSize](QByteArray& b) { put16(b, int(headerSize), 1); }, "returns to block 1"},
        {"first block outside the file", [](QByteArray& b) { put16(b, 0x0E, 9); }, "block 9 is outside"},
        {"more blocks counted than the file holds", [](QByteArray& b) { put16(b, 0x0C, 40); },
            "the header counts 40 blocks"},
        {"previous block outside the file",
            [headerSize](QByteArray& b) { put16(b, int(headerSize) + 2, 500); }, "predecessor"},
        {"block claiming more records than fit",
            [headerSize](QByteArray& b) { put16(b, int(headerSize) + 4, 0x7FF0); }, "bytes of records"},
        {"truncated to 77 bytes", [](QByteArray& b) { b.truncate(77); }, "shorter than a table header"},
        {"truncated to 0x100 bytes", [](QByteArray& b) { b.truncate(0x100); }, "header of"},
        {"truncated to 64 bytes", [](QByteArray& b) { b.truncate(64); }, "shorter than a table header"},
        {"truncated inside the data", [](QByteArray& b) { b.truncate(b.size() - 10); }, "blocks"},
        {"header size past the end", [](QByteArray& b) { put16(b, 0x02, 0xF000); }, "header of"},
        {"no fields", [](QByteArray& b) { put16(b, 0x21, 0); }, "0 fields"},
        {"unknown field type", [](QByteArray& b) { b[0x78] = char(0x42); }, "unknown type"},
        {"number field of 2 bytes", [](QByteArray& b) { b[0x7B] = 2; }, "its type takes 4"},
        {"unknown file version", [](QByteArray& b) { b[0x39] = 0x0F; }, "file version"},
        {"index file, not a table", [](QByteArray& b) { b[0x04] = 1; }, "not a table"},
        {"block size 0", [](QByteArray& b) { b[0x05] = 0; }, "block size"},
        {"field names without their end",
            [headerSize](QByteArray& b) {
                // Everything after the table name up to the data: no NUL.
                const int namesAt = 0x78 + 2 * 6 + 4 + 79;
                // Filling stops at headerSize, so the data blocks stay valid and only the missing
                // terminator can be the reason for the refusal.
                for (int i = namesAt; i < int(headerSize); ++i) b[i] = 'A';
            },
            "not terminated"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case; good itself must stay unchanged.
        QByteArray bytes = good;
        c.apply(bytes);
        writeAll(file, bytes);
        const QString error = openError(dir.path(), "T.DB");
        if (!c.message) {
            EXPECT_EQ(error, QString());
            continue;
        }
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }
}

// The counterpart to the refusals: checks on the block chain must not reject a long valid chain or
// an encrypted table, yet must still find a cycle that spans more than one block.
TEST(DamagedParadox, ChainOverSeveralBlocksAndEncryptedTablesStillOpen)
{
    QTemporaryDir dir;
    // 300 rows of 14 bytes take more than one block whatever its size.
    writeParadoxFixture(dir.path() + "/BIG.DB", 300);
    EXPECT_EQ(openError(dir.path(), "BIG.DB"), QString());
    {
        // The inner scope destroys this table before the file is overwritten below.
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName("BIG.DB");
        t.Open();
        EXPECT_EQ(t.RecordCount(), 300);
        t.Last();
        // The value of the last row shows that the chain was followed to its end and in order,
        // which the count alone would not.
        EXPECT_EQ(t.FieldByName("N").AsInteger(), 299);
    }
    // A cycle over two blocks: the second points back at the first.
    QByteArray bytes = readAll(dir.path() + "/BIG.DB");
    const unsigned headerSize = get16(bytes, 0x02);
    const int blockSize = quint8(bytes[0x05]) * 1024;
    ASSERT_GE(get16(bytes, 0x0C), 2u);
    // The first block's link to its successor. Blocks are numbered from 1, so a link of at least 2
    // proves that there is another block to damage.
    const int second = int(get16(bytes, int(headerSize)));
    ASSERT_GE(second, 2);
    // Block n starts at headerSize + (n - 1) * blockSize; for block 2 that is one block size after
    // the header. Its link now leads back to block 1.
    put16(bytes, int(headerSize) + (second - 1) * blockSize, 1);
    writeAll(dir.path() + "/BIG.DB", bytes);
    EXPECT_TRUE(openError(dir.path(), "BIG.DB").contains("returns to block 1"));

    // Encrypted blocks are checked after decryption.
    fixtures::writeParadox(
        dir.path() + "/TAJNE.DB", {{"KOD", pxfAlpha, 10}}, {{"A"}, {"B"}}, 1250, 0, "81K7P04");
    // The password is registered with the session, not with the table, so it has to be there
    // before the open and is removed again to keep it from other tests.
    Session::AddPassword("81K7P04");
    EXPECT_EQ(openError(dir.path(), "TAJNE.DB"), QString());
    Session::RemovePassword("81K7P04");
}

TEST(DamagedParadox, TimestampOutOfRangeIsAnError)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/TS.DB";
    fixtures::writeParadox(file, {{"KOD", pxfAlpha, 4}, {"TS", pxfTimestamp, 8}}, {{"A", QVariant()}}, 1250);
    const QByteArray good = readAll(file);
    // The record starts after the 6-byte block header, and KOD takes its first 4 bytes. With a
    // header of 2048 bytes the timestamp would lie at 2058.
    const int field = int(get16(good, 0x02)) + 6 + 4;  // first record, after KOD
    struct Case {
        const char* what;
        QByteArray bytes;  // as stored: big-endian, sign bit flipped
        bool valid;
    };
    // Undoing the flipped sign bit turns eight bytes FF into 7F FF and so on, which is a NaN. FE
    // followed by zeros becomes 7E 00 and so on, which is 2 to the power of 993, far beyond any
    // date. The last case guards against a range check that is too strict for early dates.
    const Case cases[] = {
        {"not a number", QByteArray(8, char(0xFF)), false},
        {"past any year", QByteArray("\xFE\x00\x00\x00\x00\x00\x00\x00", 8), false},
        {"before any year", QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8), false},
        {"a day in year 1", QByteArray("\xC2\x1D\x87\xF7\x90\x00\x00\x00", 8), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        // Eight bytes replace eight, so the file keeps its length and only the value can be at
        // fault.
        bytes.replace(field, 8, c.bytes);
        writeAll(file, bytes);
        const QString error = openError(dir.path(), "TS.DB");
        if (c.valid)
            EXPECT_EQ(error, QString());
        else
            EXPECT_TRUE(error.contains("no valid timestamp")) << error.toStdString();
    }
}

// Valid numbers, one of them negative, are read back first, so the refusals below can't come from
// a reader that rejects every BCD field.
TEST(DamagedParadox, BcdNumbersReadOrAreRefused)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/BCD.DB";
    fixtures::writeParadox(
        file, {{"KOD", pxfAlpha, 4}, {"CENA", pxfBCD, 17, 2}}, {{"A", 12.34}, {"B", -5.5}}, 1250);
    {
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName("BCD.DB");
        t.SetReadOnly(true);
        t.Open();
        t.First();
        EXPECT_DOUBLE_EQ(t.FieldByName("CENA").AsFloat(), 12.34);
        t.Next();
        EXPECT_DOUBLE_EQ(t.FieldByName("CENA").AsFloat(), -5.5);
    }
    const QByteArray good = readAll(file);
    const int field = int(get16(good, 0x02)) + 6 + 4;  // first record, after KOD
    struct Case {
        const char* what;
        int at;  // byte of the field
        char value;
    };
    // The field takes 17 bytes. Byte 0 is given 5 decimals where the field was declared with 2.
    // Byte 16, the last, becomes 3A, whose lower half is 10 and thus no decimal digit.
    const Case cases[] = {
        {"decimals other than the field's", 0, char(0x80 | 5)},  // pxlib leaked its buffer here
        {"a nibble that is no digit", 16, char(0x3A)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        bytes[field + c.at] = c.value;
        writeAll(file, bytes);
        EXPECT_TRUE(openError(dir.path(), "BCD.DB").contains("no valid BCD number"));
    }
}

// A dBase table of 30 rows; the path of the file written (shapelib picks
// the case of the extension).
QString writeDbaseFixture(const QString& dir, const QString& base)
{
    fixtures::Rows rows;
    for (int i = 0; i < 30; ++i) rows.push_back({QStringLiteral("R%1").arg(i), i});
    fixtures::writeDbase(dir + "/" + base + ".DBF", {{"KOD", 'C', 10}, {"N", 'N', 6}}, rows, "CP1250");
    // The pattern can also match companion files with the same base name, so the ending is
    // compared as well, in either case.
    for (const QString& name : QDir(dir).entryList({base + ".*"}, QDir::Files))
        if (name.endsWith(".dbf", Qt::CaseInsensitive)) return dir + "/" + name;
    // The test is marked as failed but goes on with an empty path.
    ADD_FAILURE() << "no dBase file written";
    return QString();
}

// The record count in the header is compared with what the file can hold, so a huge count is
// refused rather than believed, while a missing end mark alone is tolerated.
TEST(DamagedDbase, RecordCountBoundByTheFileSize)
{
    QTemporaryDir dir;
    const QString file = writeDbaseFixture(dir.path(), "T");
    const QByteArray good = readAll(file);
    // The 16-bit header length is at offset 8 and the record length at 10; the cases below patch
    // the 32-bit record count at 4.
    const unsigned headerLength = get16(good, 8), recordLength = get16(good, 10);
    ASSERT_GE(good.size(), int(headerLength + 30 * recordLength));

    // A record is 17 bytes: a deletion flag, 10 of text and 6 of number. Thirty take 510 bytes;
    // cut by 3, the remaining 507 hold 29 whole records, the number the message must give.
    const Damage cases[] = {
        {"valid table", [](QByteArray&) {}, nullptr},
        {"without the end-of-file mark",
            [=](QByteArray& b) { b.truncate(int(headerLength + 30 * recordLength)); }, nullptr},
        {"100000 records counted", [](QByteArray& b) { put32(b, 4, 100000); },
            "the header counts 100000 records, the file holds 30"},
        {"2^31 records counted", [](QByteArray& b) { put32(b, 4, 0x80000000u); }, "dBase"},
        {"2^31 - 1 records counted", [](QByteArray& b) { put32(b, 4, 0x7FFFFFFFu); }, "dBase"},
        {"last record cut short",
            [=](QByteArray& b) { b.truncate(int(headerLength + 30 * recordLength) - 3); },
            "the file holds 29"},
        {"header length past the end", [](QByteArray& b) { put16(b, 8, 0xFFF0); }, "dBase"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        c.apply(bytes);
        writeAll(file, bytes);
        const QString error = openError(dir.path(), "T.DBF");
        if (!c.message) {
            EXPECT_EQ(error, QString());
            // openError tells only that nothing was thrown; the count shows that no row was lost,
            // also without the end mark.
            TTable t;
            t.SetDatabaseName(dir.path());
            t.SetTableName("T.DBF");
            t.Open();
            EXPECT_EQ(t.RecordCount(), 30);
            continue;
        }
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }
}

TEST(DamagedDbase, ATableWithoutFieldsTakesNoNewRows)
{
    // The field list ends before its first field: the records have no
    // values, so a new one would not reach the file while the post reported
    // success.
    QTemporaryDir dir;
    const QString file = writeDbaseFixture(dir.path(), "T");
    QByteArray bytes = readAll(file);
    // The fixed part of the header is 32 bytes long, so the mark that ends the field list now
    // stands where the first field would be described. The header and record lengths stay as they
    // were, which is why 30 records are still counted.
    bytes[32] = '\x0d';
    writeAll(file, bytes);
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName("T.DBF");
    t.Open();
    EXPECT_EQ(t.FieldCount(), 0);
    EXPECT_EQ(t.RecordCount(), 30);
    // The refusal must be the same for a direct write and inside a batch, where writing could be
    // put off until the commit.
    for (bool inBatch : {false, true}) {
        SCOPED_TRACE(inBatch);
        std::unique_ptr<TWriteBatch> batch;
        if (inBatch) batch = std::make_unique<TWriteBatch>(dir.path());
        t.Append();
        EXPECT_THROW(t.Post(), EDatabaseError);
        // Drops the row that could not be posted, so the count is 30 again and the second pass
        // starts without a pending row.
        t.Cancel();
        EXPECT_EQ(t.RecordCount(), 30);
        // Committing after the refused post must not bring the row to the file.
        if (batch) batch->Commit();
    }
    // Comparing all bytes also catches a changed header, such as a raised record count, not only
    // an added record.
    EXPECT_EQ(readAll(file), bytes);
}

// The view counts up from 1 without end, so Open can finish only because a bound stops it. The
// small table then checks where exactly the bounds lie.
TEST(EndlessSqliteResult, FailsAtTheBoundInsteadOfGrowing)
{
    QTemporaryDir dir;
    TSqlConnection conn(dir.path() + "/db.s3db");
    conn.ExecSQL("create view evil as with recursive r(n) as "
                 "(select 1 union all select n + 1 from r) select n from r");
    conn.ExecSQL("create table t (a integer, b text)");
    for (int i = 0; i < 5; ++i)
        conn.ExecSQL("insert into t values (?, ?)", {i, QString(100, QLatin1Char('x'))});

    struct Case {
        const char* what;
        const char* sql;
        qint64 maxRows, maxBytes;
        const char* message;  // nullptr: opens
    };
    // A bound of 0 means no limit, which lets each case test one bound alone. The row bound is
    // inclusive: 5 rows open at 5 and fail at 4. In the last case the five texts of 100 characters
    // have to be counted, not just the number of rows.
    const Case cases[] = {
        {"endless view, row bound", "select * from evil", 1000, 0, "more than 1000 rows"},
        {"endless view, memory bound", "select * from \"evil\"", 0, 1024 * 1024, "larger than 1 MiB"},
        {"table at the row bound", "select * from t", 5, 0, nullptr},
        {"table over the row bound", "select * from t", 4, 0, "more than 4 rows"},
        {"text counts against the memory bound", "select * from t", 0, 1000, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TQuery q(&conn);
        q.SetSQL(c.sql);
        // Both bounds are set before Open, since that is where the rows are fetched and the error
        // is expected.
        q.SetMaxRows(c.maxRows);
        q.SetMaxBytes(c.maxBytes);
        if (!c.message) {
            q.Open();
            EXPECT_EQ(q.RecordCount(), 5);
            continue;
        }
        try {
            q.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.message))) << e.Message().toStdString();
        }
        // A failed open must not leave the query active with part of the rows.
        EXPECT_FALSE(q.Active());
    }
    // With nothing set there is no row limit, but results are still held to 512 MiB, so an endless
    // query ends by default too.
    EXPECT_EQ(TQuery().MaxRows(), 0);
    EXPECT_EQ(TQuery().MaxBytes(), qint64(512) * 1024 * 1024);
}

// Runs the real program on one damaged table of each format, to check what a calling script sees:
// the exit code and the two output streams.
TEST(DamagedTables, TabledumpReportsAnErrorAndPrintsNoRows)
{
    QTemporaryDir dir;
    writeParadoxFixture(dir.path() + "/P.DB", 30);
    QByteArray px = readAll(dir.path() + "/P.DB");
    // The fields need 14 bytes, so a record size of 10 makes the table invalid.
    put16(px, 0x00, 10);
    writeAll(dir.path() + "/P.DB", px);
    const QString dbfFile = writeDbaseFixture(dir.path(), "D");
    QByteArray dbf = readAll(dbfFile);
    put32(dbf, 4, 100000);
    writeAll(dbfFile, dbf);

    for (const char* name : {"/P.DB", "/D.DBF"}) {
        SCOPED_TRACE(name);
        QProcess p;
        p.start(QStringLiteral(DX_TABLEDUMP_PATH), {dir.path() + name});
        // After 20 seconds without an end the test fails, so a program that hangs can't block the
        // run.
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 1);
        // Empty output shows that the damage was found before the first row was printed; a script
        // must not take part of a table for the whole.
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(p.readAllStandardError().contains("not a valid"));
    }
}

}  // namespace
