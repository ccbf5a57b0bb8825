// Checks a Paradox table file before pxlib reads it.
//
// pxlib trusts its input: it reads field names byte by byte past the end of
// a short file, sizes buffers from the header's record count, follows block
// chains without noticing a cycle and hands back field bytes past the end of
// a record when the fields add up to more than the record size. So every
// number the reader will rely on is checked here first, against the file's
// real size, and a file that fails is refused with a message naming what
// is wrong.
//
// Header fields checked (little-endian; offsets from the start of the file):
//
//   offset  size  field
//   0x00    2     record size in bytes; > 0, >= the sum of the field lengths
//                 and small enough for one record to fit into a block
//   0x02    2     header size: the data blocks start here; within the file
//                 and large enough for everything the header holds (below)
//   0x04    1     file type: 0 keyed table, 2 table without a key (others
//                 are index files, not tables)
//   0x05    1     block size in KiB, 1..32
//   0x06    4     record count; no more than the records the blocks of the
//                 chain hold
//   0x0C    2     blocks in the file; they must all be in the file
//   0x0E    2     first block of the chain (0 = no data); within the blocks
//   0x21    2     number of fields, 1..255
//   0x25    4     password checksum (0xFF00FF00: the one at 0x5C counts)
//   0x39    1     file version, 3..12 (12 has 261-byte table names, the
//                 others 79; from 5 on a data header of 0x20 bytes follows)
//   0x5C    4     password checksum of tables from version 5 on
//   0x58 or 0x78  field descriptions, 2 bytes each: type and length; the
//                 type must be known and the length fit the type
//   then    4     table name pointer, 4 per field: field name pointers,
//                 the table name (79 or 261 bytes, NUL within), and one
//                 NUL-terminated name per field, all within the header
//
// Data blocks (block n at header size + (n - 1) * block size) start with:
//
//   0x00    2     next block of the chain (0 = the last); within the blocks
//   0x02    2     previous block (0 = the first); within the blocks
//   0x04    2     (records in the block - 1) * record size, signed: -record
//                 size for an empty block; the records must fit the block
//
// The chain from the first block is followed to its end; a block met twice
// is a cycle and the file is refused. In an encrypted table each block is
// decrypted before its header is read, as pxlib does.
#include "platform/tables/tables_p.h"

#include <QFile>

#include <cstring>
#include <vector>

// pxlib's block decryption; exported by the library but not declared in its
// header.
extern "C" void px_decrypt_db_block(unsigned char* src, unsigned char* dest,
                                    unsigned long encryption, unsigned long blocksize,
                                    unsigned long blockno);

namespace dx::tables::detail {

namespace {

unsigned u16(const QByteArray& b, int at)
{
    return unsigned(quint8(b[at])) | (unsigned(quint8(b[at + 1])) << 8);
}

quint32 u32(const QByteArray& b, int at)
{
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

// Byte length a field type must have in a record; 0 when the length is
// free within limits checked by the caller; -1 for an unknown type.
int fixedLength(unsigned type)
{
    switch (type) {
    case 0x01: return 0;    // alpha: 1..255
    case 0x02: return 4;    // date
    case 0x03: return 2;    // short
    case 0x04: return 4;    // long
    case 0x05: return 8;    // currency
    case 0x06: return 8;    // number
    case 0x09: return 1;    // logical
    case 0x0C:              // memo
    case 0x0D:              // BLOB
    case 0x0E:              // formatted memo
    case 0x0F:              // OLE
    case 0x10: return 0;    // graphic: 10..255 (a pointer into the .MB file and a head)
    case 0x14: return 4;    // time
    case 0x15: return 8;    // timestamp
    case 0x16: return 4;    // auto-increment
    case 0x17: return 17;   // BCD: the header holds the decimals, the field 17 bytes
    case 0x18: return 0;    // bytes: 1..255
    default: return -1;
    }
}

} // namespace

void checkParadoxFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot open table '%1'").arg(path));
    const auto bad = [&](const QString& what) {
        fail(QStringLiteral("'%1' is not a valid Paradox table: %2").arg(path, what));
    };
    const qint64 fileSize = f.size();
    if (fileSize < 0x58)
        bad(QStringLiteral("the file is shorter than a table header (%1 bytes)").arg(fileSize));
    const QByteArray fixed = f.read(0x78);

    const unsigned recordSize = u16(fixed, 0x00);
    const unsigned headerSize = u16(fixed, 0x02);
    const unsigned fileType = quint8(fixed[0x04]);
    const unsigned blockKib = quint8(fixed[0x05]);
    const quint32 recordCount = u32(fixed, 0x06);
    const unsigned fileBlocks = u16(fixed, 0x0C);
    const unsigned firstBlock = u16(fixed, 0x0E);
    const unsigned fieldCount = u16(fixed, 0x21);
    const unsigned version = quint8(fixed[0x39]);

    if (fileType != 0 && fileType != 2)
        bad(QStringLiteral("file type %1 is not a table").arg(fileType));
    if (version < 3 || version > 12)
        bad(QStringLiteral("unknown file version %1").arg(version));
    if (blockKib < 1 || blockKib > 32)
        bad(QStringLiteral("block size of %1 KiB").arg(blockKib));
    const qint64 blockSize = qint64(blockKib) * 1024;
    if (fieldCount < 1 || fieldCount > 255)
        bad(QStringLiteral("%1 fields").arg(fieldCount));
    if (headerSize > fileSize)
        bad(QStringLiteral("header of %1 bytes in a file of %2 bytes").arg(headerSize).arg(fileSize));

    const int fieldInfoAt = version >= 5 ? 0x78 : 0x58;
    const int tableNameLength = version == 12 ? 261 : 79;
    const qint64 namesAt = qint64(fieldInfoAt) + fieldCount * 6 + 4 + tableNameLength;
    if (namesAt + fieldCount > qint64(headerSize))
        bad(QStringLiteral("header of %1 bytes too short for %2 fields").arg(headerSize).arg(fieldCount));
    f.seek(0);
    const QByteArray header = f.read(headerSize);
    if (header.size() != int(headerSize))
        bad(QStringLiteral("cannot read the header"));

    quint32 encryption = u32(header, 0x25);
    if (encryption == 0xFF00FF00u)
        encryption = version >= 5 ? u32(header, 0x5C) : 0;

    // Field descriptions: known types, lengths that fit them, and a record
    // that holds them all.
    qint64 fieldBytes = 0;
    for (unsigned i = 0; i < fieldCount; ++i) {
        const unsigned type = quint8(header[fieldInfoAt + int(i) * 2]);
        const unsigned size = quint8(header[fieldInfoAt + int(i) * 2 + 1]);
        const int fixedLen = fixedLength(type);
        if (fixedLen < 0)
            bad(QStringLiteral("field %1 has the unknown type 0x%2").arg(i + 1).arg(type, 2, 16, QLatin1Char('0')));
        int length = int(size);
        if (fixedLen > 0 && type != 0x17 && length != fixedLen)
            bad(QStringLiteral("field %1 is %2 bytes long, its type takes %3").arg(i + 1).arg(length).arg(fixedLen));
        if (type == 0x17) {
            if (size > 32)
                bad(QStringLiteral("field %1 has %2 decimals").arg(i + 1).arg(size));
            length = 17;
        }
        if (length == 0)
            bad(QStringLiteral("field %1 has no length").arg(i + 1));
        if (type >= 0x0C && type <= 0x10 && length < 10)
            bad(QStringLiteral("field %1 is too short for a memo or BLOB").arg(i + 1));
        fieldBytes += length;
    }
    if (recordSize == 0 || fieldBytes > qint64(recordSize))
        bad(QStringLiteral("the fields take %1 bytes, a record has %2").arg(fieldBytes).arg(recordSize));
    if (qint64(recordSize) > blockSize - 6)
        bad(QStringLiteral("a record of %1 bytes does not fit a block of %2").arg(recordSize).arg(blockSize));

    // The table name and the field names end inside the header.
    const char* h = header.constData();
    if (!std::memchr(h + namesAt - tableNameLength, 0, size_t(tableNameLength)))
        bad(QStringLiteral("the table name is not terminated"));
    qint64 at = namesAt;
    for (unsigned i = 0; i < fieldCount; ++i) {
        const void* end = std::memchr(h + at, 0, size_t(qint64(headerSize) - at));
        if (!end)
            bad(QStringLiteral("the name of field %1 is not terminated").arg(i + 1));
        at = static_cast<const char*>(end) - h + 1;
    }

    // The blocks: all in the file, the chain without cycles, and room in it
    // for the records the header counts.
    const qint64 blocksInFile = (fileSize - headerSize) / blockSize;
    if (fileBlocks > blocksInFile)
        bad(QStringLiteral("the header counts %1 blocks, the file holds %2").arg(fileBlocks).arg(blocksInFile));
    const qint64 perBlock = (blockSize - 6) / recordSize;
    std::vector<bool> seen(size_t(blocksInFile) + 1, false);
    std::vector<unsigned char> block(static_cast<size_t>(blockSize));
    qint64 recordsInChain = 0;
    unsigned b = firstBlock;
    while (b != 0) {
        if (b > fileBlocks)
            bad(QStringLiteral("block %1 is outside the file's %2 blocks").arg(b).arg(fileBlocks));
        if (seen[b])
            bad(QStringLiteral("the chain of blocks returns to block %1").arg(b));
        seen[b] = true;
        if (!f.seek(qint64(headerSize) + qint64(b - 1) * blockSize)
            || f.read(reinterpret_cast<char*>(block.data()), blockSize) != blockSize)
            bad(QStringLiteral("cannot read block %1").arg(b));
        if (encryption != 0)
            px_decrypt_db_block(block.data(), block.data(), encryption, (unsigned long)blockSize, b);
        const QByteArray head(reinterpret_cast<const char*>(block.data()), 6);
        const unsigned next = u16(head, 0);
        const unsigned prev = u16(head, 2);
        const int used = qint16(u16(head, 4));
        if (prev > fileBlocks)
            bad(QStringLiteral("block %1 names block %2 as its predecessor").arg(b).arg(prev));
        const qint64 bytes = qint64(used) + recordSize;
        if (bytes < 0 || bytes % recordSize != 0 || bytes / recordSize > perBlock)
            bad(QStringLiteral("block %1 claims %2 bytes of records").arg(b).arg(bytes));
        recordsInChain += bytes / recordSize;
        b = next;
    }
    if (recordCount > quint64(recordsInChain))
        bad(QStringLiteral("the header counts %1 records, the blocks hold %2")
                .arg(recordCount)
                .arg(recordsInChain));
}

} // namespace dx::tables::detail
