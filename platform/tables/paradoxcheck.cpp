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
// What is checked, in the terms of the layout in paradoxformat.h:
//
//   - the header: a table's file type (kKeyedTable or kTable), a known
//     version, a block size in range, 1..kMaxFields fields, a header inside
//     the file and large enough for its field infos, pointers, table name
//     and field names (each name NUL-terminated inside the header);
//   - the field infos: known types, lengths that fit them, a record that
//     holds them all and fits a block;
//   - the blocks: all that kFileBlocks counts are in the file; the chain from
//     kFirstBlock is followed to its end, each block's neighbours within the
//     file and its records within the block; a block met twice is a cycle;
//     the chain holds at least kRecordCount records.
//
// In an encrypted table each block is decrypted before its head is read, as
// pxlib does.
#include "platform/tables/paradoxformat.h"
#include "platform/tables/tables_p.h"

#include <QFile>

#include <cstring>
#include <vector>

// pxlib's block decryption; exported by the library but not declared in its
// header.
extern "C" void px_decrypt_db_block(unsigned char* src, unsigned char* dest, unsigned long encryption,
    unsigned long blocksize, unsigned long blockno);

namespace dx::tables::detail {

using namespace pxformat;

namespace {

unsigned u16(const QByteArray& b, int at)
{
    return unsigned(quint8(b[at])) | (unsigned(quint8(b[at + 1])) << 8);
}

quint32 u32(const QByteArray& b, int at) { return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16); }

}  // namespace

void checkParadoxFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot open table '%1'").arg(path));
    const auto bad = [&](const QString& what) {
        fail(QStringLiteral("'%1' is not a valid Paradox table: %2").arg(path, what));
    };
    const qint64 fileSize = f.size();
    if (fileSize < kMinHeaderSize)
        bad(QStringLiteral("the file is shorter than a table header (%1 bytes)").arg(fileSize));
    const QByteArray fixed = f.read(kFieldInfo);

    const unsigned recordSize = u16(fixed, kRecordSize);
    const unsigned headerSize = u16(fixed, kHeaderSize);
    const unsigned fileType = quint8(fixed[kFileType]);
    const unsigned blockKib = quint8(fixed[kBlockKib]);
    const quint32 recordCount = u32(fixed, kRecordCount);
    const unsigned fileBlocks = u16(fixed, kFileBlocks);
    const unsigned firstBlock = u16(fixed, kFirstBlock);
    const unsigned fieldCount = u16(fixed, kFieldCount);
    const unsigned version = quint8(fixed[kFileVersion]);

    if (fileType != kKeyedTable && fileType != kTable)
        bad(QStringLiteral("file type %1 is not a table").arg(fileType));
    if (version < kMinVersion || version > kMaxVersion)
        bad(QStringLiteral("unknown file version %1").arg(version));
    if (blockKib < kMinBlockKib || blockKib > kMaxBlockKib)
        bad(QStringLiteral("block size of %1 KiB").arg(blockKib));
    const qint64 blockSize = qint64(blockKib) * 1024;
    if (fieldCount < 1 || fieldCount > kMaxFields) bad(QStringLiteral("%1 fields").arg(fieldCount));
    if (headerSize > fileSize)
        bad(QStringLiteral("header of %1 bytes in a file of %2 bytes").arg(headerSize).arg(fileSize));

    const int infoAt = fieldInfoAt(int(version));
    const int nameLength = tableNameLength(int(version));
    const qint64 namesAt
        = qint64(infoAt) + fieldCount * (kFieldInfoSize + kPointerSize) + kPointerSize + nameLength;
    if (namesAt + fieldCount > qint64(headerSize))
        bad(QStringLiteral("header of %1 bytes too short for %2 fields").arg(headerSize).arg(fieldCount));
    f.seek(0);
    const QByteArray header = f.read(headerSize);
    if (header.size() != int(headerSize)) bad(QStringLiteral("cannot read the header"));

    quint32 encryption = u32(header, kEncryption);
    if (encryption == kEncryptionInDataHeader)
        encryption = version >= kDataHeaderVersion ? u32(header, kEncryption2) : 0;

    // Field descriptions: known types, lengths that fit them, and a record
    // that holds them all.
    qint64 fieldBytes = 0;
    for (unsigned i = 0; i < fieldCount; ++i) {
        const unsigned type = quint8(header[infoAt + int(i) * kFieldInfoSize]);
        const unsigned size = quint8(header[infoAt + int(i) * kFieldInfoSize + 1]);
        const int fixedLen = fieldLength(int(type));
        if (fixedLen < 0)
            bad(QStringLiteral("field %1 has the unknown type 0x%2")
                    .arg(i + 1)
                    .arg(type, 2, 16, QLatin1Char('0')));
        int length = int(size);
        if (fixedLen > 0 && type != kBcd && length != fixedLen)
            bad(QStringLiteral("field %1 is %2 bytes long, its type takes %3")
                    .arg(i + 1)
                    .arg(length)
                    .arg(fixedLen));
        if (type == kBcd) {
            if (size > kMaxBcdDecimals) bad(QStringLiteral("field %1 has %2 decimals").arg(i + 1).arg(size));
            length = kBcdLength;
        }
        if (length == 0) bad(QStringLiteral("field %1 has no length").arg(i + 1));
        if (isBlobType(int(type)) && length < kMinBlobLength)
            bad(QStringLiteral("field %1 is too short for a memo or BLOB").arg(i + 1));
        fieldBytes += length;
    }
    if (recordSize == 0 || fieldBytes > qint64(recordSize))
        bad(QStringLiteral("the fields take %1 bytes, a record has %2").arg(fieldBytes).arg(recordSize));
    if (qint64(recordSize) > blockSize - kBlockHeadSize)
        bad(QStringLiteral("a record of %1 bytes does not fit a block of %2").arg(recordSize).arg(blockSize));

    // The table name and the field names end inside the header.
    const char* h = header.constData();
    if (!std::memchr(h + namesAt - nameLength, 0, size_t(nameLength)))
        bad(QStringLiteral("the table name is not terminated"));
    qint64 at = namesAt;
    for (unsigned i = 0; i < fieldCount; ++i) {
        const void* end = std::memchr(h + at, 0, size_t(qint64(headerSize) - at));
        if (!end) bad(QStringLiteral("the name of field %1 is not terminated").arg(i + 1));
        at = static_cast<const char*>(end) - h + 1;
    }

    // The blocks: all in the file, the chain without cycles, and room in it
    // for the records the header counts.
    const qint64 blocksInFile = (fileSize - headerSize) / blockSize;
    if (fileBlocks > blocksInFile)
        bad(QStringLiteral("the header counts %1 blocks, the file holds %2")
                .arg(fileBlocks)
                .arg(blocksInFile));
    const qint64 perBlock = (blockSize - kBlockHeadSize) / recordSize;
    std::vector<bool> seen(size_t(blocksInFile) + 1, false);
    std::vector<unsigned char> block(static_cast<size_t>(blockSize));
    qint64 recordsInChain = 0;
    unsigned b = firstBlock;
    while (b != 0) {
        if (b > fileBlocks)
            bad(QStringLiteral("block %1 is outside the file's %2 blocks").arg(b).arg(fileBlocks));
        if (seen[b]) bad(QStringLiteral("the chain of blocks returns to block %1").arg(b));
        seen[b] = true;
        if (!f.seek(qint64(headerSize) + qint64(b - 1) * blockSize)
            || f.read(reinterpret_cast<char*>(block.data()), blockSize) != blockSize)
            bad(QStringLiteral("cannot read block %1").arg(b));
        if (encryption != 0)
            px_decrypt_db_block(block.data(), block.data(), encryption, (unsigned long)blockSize, b);
        const QByteArray head(reinterpret_cast<const char*>(block.data()), kBlockHeadSize);
        const unsigned next = u16(head, kBlockNext);
        const unsigned prev = u16(head, kBlockPrevious);
        const int used = qint16(u16(head, kBlockLastRecord));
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

}  // namespace dx::tables::detail
