// The Paradox layout of paradoxformat.h against pxlib: at every offset the
// layout names, a table and its primary index hold what pxlib reads from
// them, for files pxlib wrote and for files our block writer wrote.
#include "platform/tables/fixtures_test.h"
#include "platform/tables/paradoxformat.h"
#include "platform/tables/tables_p.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

using namespace dx::tables;
namespace px = dx::tables::pxformat;

namespace {

// A file that cannot be opened is recorded as a failure but still returns an empty array; the size
// assertions in the layout checks then stop before any offset is read.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The cast to quint8 comes first because char may be signed: a byte such as 0xE6 would otherwise
// widen to a negative number.
unsigned u8(const QByteArray& b, int at) { return quint8(b.at(at)); }
// Low byte first: the bytes 00 08 give 0x0800, which is 2048.
unsigned u16(const QByteArray& b, int at) { return u8(b, at) | (u8(b, at + 1) << 8); }
quint32 u32(const QByteArray& b, int at) { return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16); }

// pxlib's reading of a file's header; the document stays open for the test.
struct PxRead {
    pxdoc_t* doc = PX_new();
    // A failed open does not stop the constructor, it only marks the test as failed.
    explicit PxRead(const QString& path)
    {
        EXPECT_GE(PX_open_file(doc, QFile::encodeName(path).constData()), 0) << path.toStdString();
    }
    ~PxRead()
    {
        PX_close(doc);
        PX_delete(doc);
    }
    // The reference points into the open document, so it must not outlive this object.
    const pxhead_t& head() const { return *doc->px_head; }
};

// Every header field, field info and block head the layout names, against
// pxlib's reading of the same file; the block chain holds the records.
// (An encrypted table's blocks are enciphered: only its header is looked at.)
void ExpectTableLayout(const QString& path, bool encrypted = false)
{
    SCOPED_TRACE(path.toStdString());
    const QByteArray b = readAll(path);
    // ASSERT leaves this function at once. 0x78 bytes cover every fixed header offset read below,
    // up to the code page at 0x6A.
    ASSERT_GE(b.size(), px::kFieldInfo);
    PxRead read(path);
    const pxhead_t& h = read.head();

    EXPECT_EQ(u16(b, px::kRecordSize), unsigned(h.px_recordsize));
    EXPECT_EQ(u16(b, px::kHeaderSize), unsigned(h.px_headersize));
    EXPECT_EQ(u8(b, px::kFileType), unsigned(h.px_filetype));
    EXPECT_EQ(u8(b, px::kBlockKib), unsigned(h.px_maxtablesize));
    EXPECT_EQ(u32(b, px::kRecordCount), quint32(h.px_numrecords));
    EXPECT_EQ(u16(b, px::kFileBlocks), h.px_fileblocks);
    EXPECT_EQ(u16(b, px::kFirstBlock), h.px_firstblock);
    EXPECT_EQ(u16(b, px::kLastBlock), h.px_lastblock);
    EXPECT_EQ(u16(b, px::kFieldCount), unsigned(h.px_numfields));
    EXPECT_EQ(u16(b, px::kPrimaryKeyFields), unsigned(h.px_primarykeyfields));
    EXPECT_EQ(u16(b, px::kCodePage), unsigned(h.px_doscodepage));
    EXPECT_EQ(u32(b, px::kUpdateTime), quint32(h.px_fileupdatetime));
    quint32 encryption = u32(b, px::kEncryption);
    // The marker 0xFF00FF00 is no checksum itself, it sends the reader to 0x5C. A plain table
    // keeps its 0 and is compared as it is.
    if (encryption == px::kEncryptionInDataHeader) encryption = u32(b, px::kEncryption2);
    EXPECT_EQ(encryption, quint32(h.px_encryption));

    const int version = int(u8(b, px::kFileVersion));
    // The update time, code page and second checksum exist only from version 5 on, so an older
    // file would make these comparisons meaningless.
    ASSERT_GE(version, px::kDataHeaderVersion);
    const int infoAt = px::fieldInfoAt(version);
    EXPECT_EQ(infoAt, px::kFieldInfo);
    for (int i = 0; i < h.px_numfields; ++i) {
        const unsigned type = u8(b, infoAt + i * px::kFieldInfoSize);
        const unsigned length = u8(b, infoAt + i * px::kFieldInfoSize + 1);
        EXPECT_EQ(type, unsigned(quint8(h.px_fields[i].px_ftype))) << "field " << i;
        const int fixed = px::fieldLength(int(type));
        // A result of -1 is a type the layout does not know; 0 is allowed and means that the
        // length is the field's own.
        EXPECT_GE(fixed, 0) << "field " << i;
        if (int(type) == px::kBcd) {
            // A BCD field's info holds its decimals; its length is the type's.
            EXPECT_EQ(length, unsigned(h.px_fields[i].px_fdc)) << "field " << i;
            EXPECT_EQ(h.px_fields[i].px_flen, fixed) << "field " << i;
        } else {
            EXPECT_EQ(length, unsigned(h.px_fields[i].px_flen)) << "field " << i;
            // Text and blob types return 0 here and have no fixed length to hold the info byte
            // against.
            if (fixed > 0) {
                EXPECT_EQ(int(length), fixed) << "field " << i;
            }
        }
    }
    // The table name follows the field infos and their pointers.
    const int nameAt = infoAt + h.px_numfields * (px::kFieldInfoSize + px::kPointerSize) + px::kPointerSize;
    // With three fields the name starts at 120 + 3 * (2 + 4) + 4 = 142. Building the array from a
    // char pointer stops at the first NUL, so the padding after the name is not compared.
    EXPECT_EQ(QByteArray(b.constData() + nameAt), QByteArray(h.px_tablename));

    if (encrypted) return;
    const int blockSize = h.px_maxtablesize * 1024;
    quint32 records = 0;
    unsigned previous = 0, last = 0;
    // Follows the chain by its next links, not by position in the file. An empty table has first
    // block 0, so the loop is skipped and both totals stay 0.
    for (unsigned block = h.px_firstblock; block != 0;) {
        // Must stop the walk, not just report: the offset computed from a block number beyond the
        // file would read past the bytes.
        ASSERT_LE(block, h.px_fileblocks);
        const int at = h.px_headersize + int(block - 1) * blockSize;
        EXPECT_EQ(u16(b, at + px::kBlockPrevious), previous) << "block " << block;
        // The stored offset is signed. With 52-byte records, three records store 104, and 104 / 52
        // + 1 = 3; an empty block stores -52, which gives 0. Read as unsigned, that -52 would
        // count as 1260 records.
        records += quint32(qint16(u16(b, at + px::kBlockLastRecord)) / h.px_recordsize + 1);
        previous = last = block;
        block = u16(b, at + px::kBlockNext);
    }
    EXPECT_EQ(records, quint32(h.px_numrecords));
    EXPECT_EQ(last, h.px_lastblock);
}

// Compares the index header only; the entries in its blocks are not followed.
void ExpectIndexLayout(const QString& path)
{
    SCOPED_TRACE(path.toStdString());
    const QByteArray b = readAll(path);
    ASSERT_GE(b.size(), px::kFieldInfo);
    PxRead read(path);
    const pxhead_t& h = read.head();
    EXPECT_EQ(u8(b, px::kFileType), unsigned(px::kPrimaryIndex));
    EXPECT_EQ(u8(b, px::kFileType), unsigned(h.px_filetype));
    EXPECT_EQ(u16(b, px::kRecordSize), unsigned(px::kIndexEntrySize));
    EXPECT_EQ(u16(b, px::kIndexRoot), unsigned(h.px_indexroot));
    EXPECT_EQ(u8(b, px::kIndexLevels), unsigned(h.px_numindexlevels));
    EXPECT_EQ(u32(b, px::kRecordCount), quint32(h.px_numrecords));
}

fixtures::Rows ManyRows(int n)
{
    fixtures::Rows rows;
    // The IDs rise from 1, so the rows are already in key order. Row 3 is 3, "řádek 3", 1.5.
    for (int i = 1; i <= n; ++i) rows.push_back({i, QStringLiteral("řádek %1").arg(i), i * 0.5});
    return rows;
}

TEST(ParadoxLayout, NamesWhatPxlibReadsInFilesPxlibWrote)
{
    QTemporaryDir dir;
    const std::vector<fixtures::Column> columns
        = {{"ID", pxfLong, 4}, {"NAZEV", pxfAlpha, 40}, {"PLOCHA", pxfNumber, 8}};
    // Keyed and not, one block and many, plain and encrypted.
    fixtures::writeParadox(dir.filePath("KEYED.DB"), columns, ManyRows(500), 1250, 1);
    // Without the key argument this is the unkeyed case, and code page 852 shows that the value at
    // 0x6A follows the table.
    fixtures::writeParadox(dir.filePath("PLAIN.DB"), columns, ManyRows(3), 852);
    fixtures::writeParadox(dir.filePath("EMPTY.DB"), columns, {}, 1250, 1);
    fixtures::writeParadox(dir.filePath("SECRET.DB"), columns, ManyRows(20), 1250, 1, "heslo");
    ExpectTableLayout(dir.filePath("KEYED.DB"));
    ExpectTableLayout(dir.filePath("PLAIN.DB"));
    ExpectTableLayout(dir.filePath("EMPTY.DB"));
    ExpectTableLayout(dir.filePath("SECRET.DB"), true);
    // Makes sure the 500 rows really spill into a second block; otherwise the chain walk would
    // never have followed a link.
    EXPECT_GT(PxRead(dir.filePath("KEYED.DB")).head().px_fileblocks, 1u);
}

TEST(ParadoxLayout, NamesWhatPxlibReadsInFilesOurBlockWriterWrote)
{
    QTemporaryDir dir;
    // The rows below carry three values for these five fields, so DATUM and CENA are given none.
    const std::vector<TFieldDef> fields = {{"ID", TFieldType::ftInteger, 0, false},
        {"NAZEV", TFieldType::ftString, 40, false}, {"PLOCHA", TFieldType::ftFloat, 0, false},
        {"DATUM", TFieldType::ftDate, 0, false}, {"CENA", TFieldType::ftBCD, 2, false}};
    std::vector<std::vector<QVariant>> rows;
    // Enough rows for a primary index of two levels.
    for (int i = 1; i <= 40000; ++i) rows.push_back({i, QStringLiteral("řádek %1").arg(i), i * 0.5});
    // The first element names std::pair so that the list's type can be deduced; the others convert
    // to it.
    for (const auto& [name, count] : {std::pair {"BIG", 40000}, {"SMALL", 2}, {"NONE", 0}}) {
        const QString file = dir.filePath(QStringLiteral("%1.DB").arg(QLatin1String(name)));
        // A prefix of the rows keeps the keys ascending, and a count of 0 gives a table without
        // rows.
        const std::vector<std::vector<QVariant>> some(rows.begin(), rows.begin() + count);
        // The 1 makes ID the primary key, which is why a .PX file is expected beside each table.
        detail::writeParadox(file, fields, 1, QStringLiteral("CP1250"), QString(), QLatin1String(name), some);
        ExpectTableLayout(file);
        ExpectIndexLayout(dir.filePath(QStringLiteral("%1.PX").arg(QLatin1String(name))));
    }
    // Guards the row count: with fewer data blocks their 6-byte entries would fit one index block
    // and the two-level form would go untested.
    EXPECT_EQ(u8(readAll(dir.filePath("BIG.PX")), px::kIndexLevels), 2u);
    EXPECT_EQ(u8(readAll(dir.filePath("SMALL.PX")), px::kIndexLevels), 1u);
}

}  // namespace
