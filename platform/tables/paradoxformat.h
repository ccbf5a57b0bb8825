#pragma once
// The Paradox table file format, as far as the table layer reads or writes
// it itself. The checker (paradoxcheck.cpp) tests a file against it before
// pxlib reads anything, and the block writer (paradoxtable.cpp) lays out new
// tables and primary indexes by it; pxlib encodes the header as a whole and
// the values, and enciphers encrypted tables.
//
// Numbers are little-endian; offsets count bytes from the start of the file
// (header) or of the block (blocks, records).
//
// File header
//
//   offset  size  name                 meaning
//   0x00    2     kRecordSize          bytes of one record; >= the sum of the
//                                      field lengths, fits a block
//   0x02    2     kHeaderSize          bytes of the header: block 1 starts here
//   0x04    1     kFileType            kKeyedTable, kPrimaryIndex, kTable
//   0x05    1     kBlockKib            block size in KiB, kMinBlockKib..kMaxBlockKib
//   0x06    4     kRecordCount         records in the file
//   0x0A    2     kBlocksInUse         blocks in use
//   0x0C    2     kFileBlocks          blocks in the file
//   0x0E    2     kFirstBlock          first block of the chain, 0 = no data
//   0x10    2     kLastBlock           last block of the chain
//   0x1E    2     kIndexRoot           root block of a primary index
//   0x20    1     kIndexLevels         levels of a primary index
//   0x21    2     kFieldCount          fields, 1..kMaxFields
//   0x23    2     kPrimaryKeyFields    leading fields that form the key
//   0x25    4     kEncryption          password checksum, 0 = plain;
//                                      kEncryptionInDataHeader: see 0x5C
//   0x39    1     kFileVersion         kMinVersion..kMaxVersion
//   0x3A    2     kHighestBlock        highest block in use
//
//   From kDataHeaderVersion on, a data header follows:
//   0x5C    4     kEncryption2         password checksum
//   0x60    4     kUpdateTime          time of the last write (Unix seconds)
//   0x6A    2     kCodePage            DOS code page of the texts
//
//   kFieldInfo (0x78 from kDataHeaderVersion on, else kFieldInfoOld = 0x58):
//                 kFieldInfoSize (2) bytes per field: type, length (decimals
//                 for kBcd, whose length is kBcdLength)
//   then    4     the table name pointer, kPointerSize per field: field name
//                 pointers, then the table name (kTableNameLength bytes,
//                 kTableNameLength12 in version 12, NUL within) and one
//                 NUL-terminated name per field, all inside the header.
//
// Data blocks: block n (from 1) at kHeaderSize + (n - 1) * block size.
//
//   0x00    2     kBlockNext           next block of the chain, 0 = the last
//   0x02    2     kBlockPrevious       previous block, 0 = the first
//   0x04    2     kBlockLastRecord     (records in the block - 1) * record
//                                      size, signed: -record size when empty
//   0x06          kBlockHeadSize       the records follow, each kRecordSize
//                                      bytes; a field of all zero bytes is null
//
// At most kMaxBlocks blocks (block numbers are signed 16-bit).
//
// Primary index (.PX beside the table): a file of the same header (file
// type kPrimaryIndex, no fields) whose records are kIndexEntrySize bytes:
// three 16-bit numbers, the data block, its records and 0. When the entries
// fill more than one index block, a first index block holds one entry per
// index block (its number, the records below it, 0) and kIndexLevels is 2.
//
// Values: a date is a 32-bit day number, 1 for 1 January of year 1 (the
// serial day number pxlib's calendar functions take, less kSdnOffset); a
// time milliseconds since midnight; a timestamp milliseconds since the day
// before day 1, as a double.
#include <cstdint>

namespace dx::tables::pxformat {

// ---- File header ----------------------------------------------------------

constexpr int kRecordSize = 0x00;
constexpr int kHeaderSize = 0x02;
constexpr int kFileType = 0x04;
constexpr int kBlockKib = 0x05;
constexpr int kRecordCount = 0x06;
constexpr int kBlocksInUse = 0x0A;
constexpr int kFileBlocks = 0x0C;
constexpr int kFirstBlock = 0x0E;
constexpr int kLastBlock = 0x10;
constexpr int kIndexRoot = 0x1E;
constexpr int kIndexLevels = 0x20;
constexpr int kFieldCount = 0x21;
constexpr int kPrimaryKeyFields = 0x23;
constexpr int kEncryption = 0x25;
constexpr int kFileVersion = 0x39;
constexpr int kHighestBlock = 0x3A;
constexpr int kEncryption2 = 0x5C;
constexpr int kUpdateTime = 0x60;
constexpr int kCodePage = 0x6A;
constexpr int kFieldInfo = 0x78;
constexpr int kFieldInfoOld = 0x58;

// The shortest file that can hold a header (version 4 and before).
constexpr int kMinHeaderSize = kFieldInfoOld;

// File types.
constexpr int kKeyedTable = 0;
constexpr int kPrimaryIndex = 1;
constexpr int kTable = 2;

constexpr int kMinBlockKib = 1;
constexpr int kMaxBlockKib = 32;
constexpr int kMaxFields = 255;
constexpr int kMinVersion = 3;
constexpr int kMaxVersion = 12;
// The first version with the data header (and its field infos at kFieldInfo).
constexpr int kDataHeaderVersion = 5;
// kEncryption's value when the checksum is kEncryption2's.
constexpr std::uint32_t kEncryptionInDataHeader = 0xFF00FF00u;
constexpr int kFieldInfoSize = 2;
constexpr int kPointerSize = 4;
constexpr int kTableNameLength = 79;
constexpr int kTableNameLength12 = 261;

// Where the field infos start in a file of this version.
constexpr int fieldInfoAt(int version) { return version >= kDataHeaderVersion ? kFieldInfo : kFieldInfoOld; }
// The bytes of the table name in a file of this version.
constexpr int tableNameLength(int version) { return version == 12 ? kTableNameLength12 : kTableNameLength; }

// ---- Data blocks ------------------------------------------------------------

constexpr int kBlockNext = 0x00;
constexpr int kBlockPrevious = 0x02;
constexpr int kBlockLastRecord = 0x04;
constexpr int kBlockHeadSize = 6;
constexpr int kMaxBlocks = 0x7fff;

// ---- Primary index ------------------------------------------------------------

constexpr int kIndexEntrySize = 6;

// ---- Field types ----------------------------------------------------------------

constexpr int kAlpha = 0x01;
constexpr int kDate = 0x02;
constexpr int kShort = 0x03;
constexpr int kLong = 0x04;
constexpr int kCurrency = 0x05;
constexpr int kNumber = 0x06;
constexpr int kLogical = 0x09;
constexpr int kMemo = 0x0C;
constexpr int kBlob = 0x0D;
constexpr int kFormattedMemo = 0x0E;
constexpr int kOle = 0x0F;
constexpr int kGraphic = 0x10;
constexpr int kTime = 0x14;
constexpr int kTimestamp = 0x15;
constexpr int kAutoInc = 0x16;
constexpr int kBcd = 0x17;
constexpr int kBytes = 0x18;

constexpr int kMaxAlphaLength = 255;
constexpr int kBcdLength = 17;
constexpr int kMaxBcdDecimals = 32;
// Memo and BLOB fields hold a pointer into the .MB file and the head of the
// value: at least this many bytes.
constexpr int kMinBlobLength = 10;

// The byte length a field of this type has in a record; 0 when the length
// is the field's own (text, bytes, memo and BLOB fields); -1 for a type not
// known.
constexpr int fieldLength(int type)
{
    switch (type) {
    case kDate:
    case kLong:
    case kTime:
    case kAutoInc:
        return 4;
    case kShort:
        return 2;
    case kCurrency:
    case kNumber:
    case kTimestamp:
        return 8;
    case kLogical:
        return 1;
    case kBcd:
        return kBcdLength;
    case kAlpha:
    case kBytes:
    case kMemo:
    case kBlob:
    case kFormattedMemo:
    case kOle:
    case kGraphic:
        return 0;
    default:
        return -1;
    }
}

constexpr bool isBlobType(int type) { return type >= kMemo && type <= kGraphic; }

// ---- Values -----------------------------------------------------------------------

constexpr long kSdnOffset = 1721425;
constexpr double kMsPerDay = 86400000.0;

}  // namespace dx::tables::pxformat
