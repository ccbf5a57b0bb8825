/*
 * Checks TFileVersion against the record embedded in the running build and against records
 * assembled byte by byte. The RecordFile helpers nest: fixedPart, translation and strings make
 * contents, block puts a tag and a length in front, and record adds leading junk, the magic and
 * the body size. load writes the result to a temporary file and reads it back through SetFileName,
 * so the search for the magic is exercised along with the parsing. Failed loads are checked both
 * for their error text and for values back at zero or empty.
 */
#include "core/text/fileversion.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>

namespace {

// Error is not looked at here, so callers check it themselves. After a failed load the strings are
// empty through InfoString's early return, but the numbers are zero only because clear() reset
// them.
void expectEmptyValues(const TFileVersion& v)
{
    EXPECT_EQ(v.MajorVersion(), 0);
    EXPECT_EQ(v.MinorVersion(), 0);
    EXPECT_EQ(v.Release(), 0);
    EXPECT_EQ(v.Build(), 0);
    EXPECT_EQ(v.FileFlagsMask(), 0u);
    EXPECT_EQ(v.FileFlags(), 0u);
    EXPECT_TRUE(v.Language().isEmpty());
    EXPECT_TRUE(v.CompanyName().isEmpty());
    EXPECT_TRUE(v.FileVersion().isEmpty());
}

TEST(TFileVersion, NewObjectHasNoFile)
{
    TFileVersion v;
    // This text comes from the constructor alone; loading an empty name gives "InfoSize=0"
    // instead.
    EXPECT_EQ(v.Error(), QStringLiteral("Empty FileName"));
    expectEmptyValues(v);
}

TEST(TFileVersion, OwnExecutableCarriesTheBuildRecord)
{
    TFileVersion v;
    v.SetFileName(dx::build::VersionRecordFile());
    ASSERT_EQ(v.Error(), QString());
    EXPECT_EQ(v.MajorVersion(), dx::build::VersionMajor());
    EXPECT_EQ(v.MinorVersion(), dx::build::VersionMinor());
    EXPECT_EQ(v.Release(), dx::build::VersionPatch());
    EXPECT_EQ(v.Build(), dx::build::VersionTweak());
    const QString version = QStringLiteral("%1.%2.%3.%4")
                                .arg(dx::build::VersionMajor())
                                .arg(dx::build::VersionMinor())
                                .arg(dx::build::VersionPatch())
                                .arg(dx::build::VersionTweak());
    EXPECT_EQ(v.FileVersion(), version);
    EXPECT_EQ(v.ProductVersion(), version);
    EXPECT_EQ(v.Language(), QString::fromUtf8("Čeština"));
    EXPECT_FALSE(v.CompanyName().isEmpty());
    EXPECT_FALSE(v.ProductName().isEmpty());
    EXPECT_FALSE(v.InternalName().isEmpty());
    // An unknown key gives an empty string; the "No " prefix is kept for keys that are present
    // with an empty value.
    EXPECT_EQ(v.InfoString(QStringLiteral("NoSuchItem")), QString());
}

// Writes version records by hand, valid or damaged.
class RecordFile : public ::testing::Test {
protected:
    // Low byte first, the order Reader expects: 0x0409 becomes 09 04.
    static void u16(QByteArray& b, quint16 v)
    {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    }
    static void u32(QByteArray& b, quint32 v)
    {
        u16(b, quint16(v & 0xFFFF));
        u16(b, quint16(v >> 16));
    }
    // Four bytes are copied from tag, so it must have that many. The length counts the data alone:
    // a TRNS block with 4 data bytes takes 12 bytes in the file.
    static QByteArray block(const char* tag, const QByteArray& data)
    {
        QByteArray b(tag, 4);
        u32(b, quint32(data.size()));
        return b + data;
    }
    // Thirteen 32-bit words make 52 bytes, the one size parseRecord accepts. For 1, 2, 3, 4 the
    // packed halves are ms = 0x00010002 and ls = 0x00030004.
    static QByteArray fixedPart(quint16 a, quint16 b, quint16 c, quint16 d, quint32 signature = 0xFEEF04BD)
    {
        QByteArray f;
        const quint32 ms = (quint32(a) << 16) | b;
        const quint32 ls = (quint32(c) << 16) | d;
        // Counting from 0, parseRecord takes words 2 and 3 as the version and words 6 and 7 as
        // flag mask and flags. Words 4 and 5 repeat the version, so these tests would not notice a
        // reader that used them instead.
        for (quint32 x : {signature, 0x10000u, ms, ls, ms, ls, 0x3Fu, 0x2u, 0u, 1u, 0u, 0u, 0u})
            u32(f, x);
        return f;
    }
    static QByteArray translation(quint16 lang, quint16 cp)
    {
        QByteArray t;
        u16(t, lang);
        u16(t, cp);
        return t;
    }
    static QByteArray strings(quint16 lang, quint16 cp, const QList<std::pair<QByteArray, QByteArray>>& entries)
    {
        // A string table opens with the same four bytes as a translation, which is what
        // parseRecord matches the two by. The entry {"CompanyName", "Acme"} then adds 2 + 11 + 2 +
        // 4 = 19 bytes.
        QByteArray s = translation(lang, cp);
        for (const auto& [k, v] : entries) {
            u16(s, quint16(k.size()));
            s += k;
            u16(s, quint16(v.size()));
            s += v;
        }
        return s;
    }
    // Some leading junk, the magic, the body size and the blocks.
    static QByteArray record(const QByteArray& blocks)
    {
        // The literal is split because a hex escape runs on through following hex digits and would
        // swallow the E. The junk keeps the magic away from offset 0.
        QByteArray r = QByteArray("\x7F" "ELF junk before the record", 26) + TFileVersion::RecordMagic();
        u32(r, quint32(blocks.size()));
        return r + blocks;
    }
    QString write(const QByteArray& contents)
    {
        // A fresh name per call (f0.bin, f1.bin) lets one test write several files without
        // overwriting.
        const QString path = m_dir.filePath(QStringLiteral("f%1.bin").arg(m_count++));
        QFile f(path);
        // ASSERT_TRUE cannot be used here, as it needs a function returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
        // f is closed, and so flushed, when it goes out of scope, before the caller can open the
        // path.
        return path;
    }
    TFileVersion load(const QByteArray& contents)
    {
        TFileVersion v;
        v.SetFileName(write(contents));
        return v;
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(RecordFile, ReadsAHandWrittenRecord)
{
    // The unknown XTRA block must be stepped over by its length. The first string table has
    // another language and code page, so picking tables by position would yield "wrong table".
    const QByteArray blocks = block("FIXD", fixedPart(1, 2, 3, 4)) + block("XTRA", "ignored")
                              + block("TRNS", translation(0x0409, 1252))
                              + block("STRS", strings(0x0405, 1250, {{"CompanyName", "wrong table"}}))
                              + block("STRS", strings(0x0409, 1252, {{"CompanyName", "Acme"}, {"Comments", ""}}));
    // The trailing bytes lie beyond the body size and must not be parsed as a block.
    TFileVersion v = load(record(blocks) + "trailing bytes");
    ASSERT_EQ(v.Error(), QString());
    EXPECT_EQ(v.MajorVersion(), 1);
    EXPECT_EQ(v.MinorVersion(), 2);
    EXPECT_EQ(v.Release(), 3);
    EXPECT_EQ(v.Build(), 4);
    EXPECT_EQ(v.FileFlagsMask(), 0x3Fu);
    EXPECT_EQ(v.FileFlags(), 0x2u);
    EXPECT_EQ(v.Language(), QStringLiteral("English (United States)"));
    EXPECT_EQ(v.CompanyName(), QStringLiteral("Acme"));
    EXPECT_EQ(v.InfoString(QStringLiteral("Comments")), QStringLiteral("No Comments"));
    EXPECT_EQ(v.ProductName(), QString());  // not in the table
}

TEST_F(RecordFile, WithoutTranslationThereAreNoStrings)
{
    // With no TRNS block parsing ends successfully before the string tables are looked at, so the
    // numbers stay and the strings are dropped.
    TFileVersion v = load(record(block("FIXD", fixedPart(5, 6, 7, 8))
                                 + block("STRS", strings(0x0405, 1250, {{"CompanyName", "x"}}))));
    EXPECT_EQ(v.Error(), QString());
    EXPECT_EQ(v.MajorVersion(), 5);
    EXPECT_EQ(v.Language(), QString());
    EXPECT_EQ(v.CompanyName(), QString());

    TFileVersion u = load(record(block("FIXD", fixedPart(1, 0, 0, 0)) + block("TRNS", translation(0x0999, 0))));
    EXPECT_EQ(u.Error(), QString());
    EXPECT_EQ(u.Language(), QString());  // unknown language
}

TEST_F(RecordFile, FaultsGiveTheirErrorAndNoValues)
{
    const QByteArray goodFixed = block("FIXD", fixedPart(1, 2, 3, 4));
    // Built without record(), which would write the true body size.
    QByteArray hugeSize = TFileVersion::RecordMagic();
    u32(hugeSize, 0xFFFFFFF0u);
    hugeSize += goodFixed;
    QByteArray blockOverrun = goodFixed;
    // The length bytes read as 0x7FFFFFFF. record() still gives a correct body size, so it is the
    // inner bounds check that has to fail.
    blockOverrun += QByteArray("TRNS\xFF\xFF\xFF\x7F", 8);
    QByteArray badEntry = strings(0x0405, 1250, {});
    u16(badEntry, 500);  // key longer than the table
    badEntry += "Company";

    const struct {
        const char* name;
        QByteArray contents;
        const char* error;
    } cases[] = {
        {"no record", QByteArray("just some bytes"), "InfoSize=0"},
        {"empty file", QByteArray(), "InfoSize=0"},
        {"magic at the very end", TFileVersion::RecordMagic(), "InfoSize=0"},
        {"body size zero", record(QByteArray()), "InfoSize=0"},
        {"body beyond the file", hugeSize, "No FileVersionInfo"},
        {"block beyond the body", record(blockOverrun), "No FileVersionInfo"},
        {"truncated block header", record(goodFixed + "TR"), "No FileVersionInfo"},
        {"bad string entry",
         record(goodFixed + block("TRNS", translation(0x0405, 1250)) + block("STRS", badEntry)),
         "No FileVersionInfo"},
        {"no fixed part", record(block("TRNS", translation(0x0405, 1250))), "No FixedInfo"},
        {"empty fixed part", record(block("FIXD", QByteArray())), "No FixedInfo"},
        {"bad signature", record(block("FIXD", fixedPart(1, 2, 3, 4, 0x12345678))), "No FixedInfo"},
        {"short fixed part", record(block("FIXD", fixedPart(1, 2, 3, 4).left(40))), "Bad size of FixedInfo"},
        {"long fixed part", record(block("FIXD", fixedPart(1, 2, 3, 4) + "xxxx")), "Bad size of FixedInfo"},
        {"short translation", record(goodFixed + block("TRNS", "ab")), "No Language Info"},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, since the expectations are shared by the whole
        // table.
        SCOPED_TRACE(c.name);
        TFileVersion v = load(c.contents);
        EXPECT_EQ(v.Error(), QString::fromLatin1(c.error));
        expectEmptyValues(v);
    }
}

TEST_F(RecordFile, ReloadingForgetsThePreviousFile)
{
    TFileVersion v;
    v.SetFileName(write(record(block("FIXD", fixedPart(9, 8, 7, 6)) + block("TRNS", translation(0x0405, 1250))
                               + block("STRS", strings(0x0405, 1250, {{"CompanyName", "A"}})))));
    ASSERT_EQ(v.MajorVersion(), 9);
    // A record without a fixed part must not leave the old numbers behind.
    v.SetFileName(write(record(block("TRNS", translation(0x0405, 1250)))));
    EXPECT_EQ(v.Error(), QStringLiteral("No FixedInfo"));
    expectEmptyValues(v);

    v.SetFileName(m_dir.filePath(QStringLiteral("missing.bin")));
    EXPECT_EQ(v.Error(), QStringLiteral("InfoSize=0"));
    // The name is stored before the file is opened, so even this failed load replaces FileName.
    v.SetFileName(QString());
    EXPECT_EQ(v.Error(), QStringLiteral("InfoSize=0"));
    EXPECT_EQ(v.FileName(), QString());
}

TEST(TFileVersion, BuildRecordStartsWithTheMagic)
{
    const QByteArray magic = TFileVersion::RecordMagic();
    // Must hold before the next line, which reads that many bytes from the record.
    ASSERT_GE(dx::build::VersionRecordSize(), size_t(magic.size()));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(dx::build::VersionRecordData()), magic.size()), magic);
}

} // namespace
