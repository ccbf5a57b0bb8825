// Paradox tables through pxlib.
//
// A table is read whole when it opens. A posted change rewrites the file:
// the new contents are laid out in memory block by block (with pxlib's
// header and value encodings) and then written over the old file's bytes in
// place, so the lock on it stays valid; a keyed table gets its rows in
// primary-key order and a fresh primary index (.PX). An encrypted table,
// whose blocks pxlib enciphers as it writes them, is written record by
// record through pxlib instead.
#include "platform/tables/paradoxformat.h"
#include "platform/tables/tablefile_p.h"

#include "platform/encoding/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

extern "C" {
#include <paradox.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>

// The checksum pxlib keeps in the header of an encrypted table; exported by
// the library but not declared in its header.
extern "C" long px_passwd_checksum(const char* password);

namespace dx::tables::detail {

namespace {

using Row = DataRow;

// A buffer pxlib allocated for a field's value. pxlib may hand one out even
// when it reports the value as empty or bad, so it is freed whatever the
// result.
struct PxBuffer {
    explicit PxBuffer(pxdoc_t* doc) : px(doc) { }
    ~PxBuffer()
    {
        if (p) px->free(px, p);
    }
    PxBuffer(const PxBuffer&) = delete;
    PxBuffer& operator=(const PxBuffer&) = delete;
    pxdoc_t* px;
    char* p = nullptr;
};

// Set while a test has tables written record by record through pxlib.
thread_local bool t_writeByRecords = false;

// pxlib reports through a callback; the last message explains a failure.
thread_local QString g_pxError;

void pxErrorHandler(pxdoc_t*, int, const char* msg, void*) { g_pxError = QString::fromLocal8Bit(msg); }

struct PxDoc {
    pxdoc_t* px = nullptr;
    bool closed = false;
    FILE* fp = nullptr;  // the file read, when the document reads one we opened
    PxDoc() : px(PX_new2(pxErrorHandler, nullptr, nullptr, nullptr)) { }
    ~PxDoc()
    {
        if (px) {
            close();
            PX_delete(px);
        }
        if (fp) ::fclose(fp);
    }
    void close()
    {
        if (px && !closed) PX_close(px);
        closed = true;
    }
    PxDoc(const PxDoc&) = delete;
    PxDoc& operator=(const PxDoc&) = delete;
};

QString codePageName(int number) { return number > 0 ? QStringLiteral("CP%1").arg(number) : QString(); }

using pxformat::kMsPerDay;
using pxformat::kSdnOffset;

// pxlib's names of the format's numbers are the layout's.
static_assert(pxfFileTypIndexDB == pxformat::kKeyedTable && pxfFileTypPrimIndex == pxformat::kPrimaryIndex
    && pxfFileTypNonIndexDB == pxformat::kTable);
static_assert(pxfAlpha == pxformat::kAlpha && pxfDate == pxformat::kDate && pxfShort == pxformat::kShort
    && pxfLong == pxformat::kLong && pxfCurrency == pxformat::kCurrency && pxfNumber == pxformat::kNumber
    && pxfLogical == pxformat::kLogical && pxfMemoBLOb == pxformat::kMemo && pxfBLOb == pxformat::kBlob
    && pxfFmtMemoBLOb == pxformat::kFormattedMemo && pxfOLE == pxformat::kOle
    && pxfGraphic == pxformat::kGraphic && pxfTime == pxformat::kTime && pxfTimestamp == pxformat::kTimestamp
    && pxfAutoInc == pxformat::kAutoInc && pxfBCD == pxformat::kBcd && pxfBytes == pxformat::kBytes);

TFieldType paradoxType(char t)
{
    switch (t) {
    case pxfAlpha:
        return TFieldType::ftString;
    case pxfDate:
        return TFieldType::ftDate;
    case pxfShort:
        return TFieldType::ftSmallint;
    case pxfLong:
        return TFieldType::ftInteger;
    case pxfCurrency:
        return TFieldType::ftCurrency;
    case pxfNumber:
        return TFieldType::ftFloat;
    case pxfLogical:
        return TFieldType::ftBoolean;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
        return TFieldType::ftMemo;
    case pxfBLOb:
    case pxfOLE:
    case pxfGraphic:
    case pxfBytes:
        return TFieldType::ftBlob;
    case pxfTime:
        return TFieldType::ftTime;
    case pxfTimestamp:
        return TFieldType::ftDateTime;
    case pxfAutoInc:
        return TFieldType::ftAutoInc;
    case pxfBCD:
        return TFieldType::ftBCD;
    default:
        return TFieldType::ftUnknown;
    }
}

// Paradox type and byte length for a field definition.
void paradoxFieldFor(const TFieldDef& def, char& type, int& len, int& fdc)
{
    fdc = 0;
    switch (def.DataType) {
    case TFieldType::ftString:
    case TFieldType::ftUnknown:
        type = pxfAlpha;
        len = def.Size > 0 ? std::min(def.Size, pxformat::kMaxAlphaLength) : pxformat::kMaxAlphaLength;
        return;
    case TFieldType::ftSmallint:
        type = pxfShort;
        break;
    case TFieldType::ftInteger:
        type = pxfLong;
        break;
    case TFieldType::ftAutoInc:
        type = pxfAutoInc;
        break;
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
        type = pxfNumber;
        break;
    case TFieldType::ftCurrency:
        type = pxfCurrency;
        break;
    case TFieldType::ftBCD:
        type = pxfBCD;
        fdc = std::clamp(def.Size, 0, pxformat::kMaxBcdDecimals);
        break;
    case TFieldType::ftBoolean:
        type = pxfLogical;
        break;
    case TFieldType::ftDate:
        type = pxfDate;
        break;
    case TFieldType::ftTime:
        type = pxfTime;
        break;
    case TFieldType::ftDateTime:
        type = pxfTimestamp;
        break;
    case TFieldType::ftMemo:
    case TFieldType::ftBlob:
        fail(QStringLiteral("Field '%1': memo and BLOB fields cannot be written to Paradox tables")
                 .arg(def.Name));
    }
    len = pxformat::fieldLength(type);
}

// Text fields in the common one-byte code pages go through the code page's
// tables, without an iconv conversion per value.
const dx::encoding::SingleByteTable* singleByteCodePage(const QString& codepage)
{
    const bool utf8 = codepage.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
        || codepage.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
    return utf8 ? nullptr : dx::encoding::singleByteTable(codepage.toLatin1().constData());
}

QString decode(const QByteArray& bytes, const QString& codepage) { return decodeText(bytes, codepage); }

QByteArray encode(const QString& text, const QString& codepage) { return encodeText(text, codepage); }

// Copies the record a row read from a table is held as, when the table's
// fields and code page are these: the row is written as it was read.
// False for other rows.
bool copyReadRecord(const Row& row, const std::vector<char>& type, const std::vector<int>& len,
    const std::vector<int>& fdc, const QString& codepage, char* record);

// Writes whole Paradox files: a table with its primary index.
struct ParadoxWriter {
    // Writes a complete table file with these fields and rows.
    static void writeParadoxFile(const QString& file, const std::vector<TFieldDef>& defs, int primaryKeys,
        const QString& codepage, const QString& password, const QString& tableName,
        const std::vector<const Row*>& rows)
    {
        // pxlib writes a record at a time and rewrites the file header after
        // each (seconds for a table of 100,000 rows, even in memory). The
        // table is laid out here block by block instead, with pxlib's own
        // header and value encodings; an encrypted table, whose blocks pxlib
        // enciphers as it writes them, still goes through pxlib.
        if (password.isEmpty() && !t_writeByRecords
            && writeParadoxBlocks(file, defs, primaryKeys, codepage, tableName, rows))
            return;
        writeParadoxFileByRecords(file, defs, primaryKeys, codepage, password, tableName, rows);
    }

    // The same file written record by record through pxlib (kept for
    // encrypted tables, and to check the block writer against).
    static void writeParadoxFileByRecords(const QString& file, const std::vector<TFieldDef>& defs,
        int primaryKeys, const QString& codepage, const QString& password, const QString& tableName,
        const std::vector<const Row*>& rows)
    {
        // pxlib seeks, asks for the position and writes around every
        // record, each a system call or two on a file (seconds for a table
        // of 100,000 rows). The table is built in memory and written at
        // once; should that fail, it is written by pxlib to the file.
        try {
            if (writeParadoxFileVia(file, defs, primaryKeys, codepage, password, tableName, rows, true))
                return;
        } catch (const EDatabaseError&) {
        }
        writeParadoxFileVia(file, defs, primaryKeys, codepage, password, tableName, rows, false);
    }

    // Puts one row's values into a record of the table (the bytes zero
    // before: a null field stays all zero), in pxlib's encodings.
    static void encodeRecord(pxdoc_t* px, const Row& row, const std::vector<char>& type,
        const std::vector<int>& len, const std::vector<int>& fdc, const QString& codepage, char* record)
    {
        // A row not changed since it was read keeps its bytes (a number
        // or a text the values would not give back exactly among them).
        if (row.isRecord() && copyReadRecord(row, type, len, fdc, codepage, record)) return;
        const int n = int(type.size());
        const dx::encoding::SingleByteTable* page = singleByteCodePage(codepage);
        int offset = 0;
        for (int i = 0; i < n; ++i) {
            QVariant scratch;
            const QVariant& v = row.valueRef(i, scratch);
            char* p = record + offset;
            offset += len[i];
            if (!v.isValid() || v.isNull()) continue;  // all zero bytes: null
            switch (type[i]) {
            case pxfAlpha: {
                // As PX_put_data_alpha puts it: the bytes up to the first
                // zero byte, at most the field's width (the record is zero
                // before).
                const QString text = v.toString();
                if (page) {
                    for (qsizetype at = 0, k = 0; at < text.size() && k < len[i];) {
                        const char b = page->encode(text, at);
                        if (b == 0) break;
                        p[k++] = b;
                    }
                    break;
                }
                QByteArray raw = encode(text, codepage);
                raw.truncate(len[i]);
                if (!raw.isEmpty()) PX_put_data_alpha(px, p, len[i], raw.data());
                break;
            }
            case pxfShort:
                PX_put_data_short(px, p, 2, short(v.toInt()));
                break;
            case pxfLong:
            case pxfAutoInc:
                PX_put_data_long(px, p, 4, v.toInt());
                break;
            case pxfNumber:
            case pxfCurrency:
                PX_put_data_double(px, p, 8, v.toDouble());
                break;
            case pxfLogical:
                PX_put_data_byte(px, p, 1, v.toBool() ? 1 : 0);
                break;
            case pxfDate: {
                const QDate d = v.toDate();
                PX_put_data_long(px, p, 4, int(PX_GregorianToSdn(d.year(), d.month(), d.day()) - kSdnOffset));
                break;
            }
            case pxfTime:
                PX_put_data_long(px, p, 4, v.toTime().msecsSinceStartOfDay());
                break;
            case pxfTimestamp: {
                const QDateTime dt = v.toDateTime();
                const QDate d = dt.date();
                const double days = double(PX_GregorianToSdn(d.year(), d.month(), d.day()) - kSdnOffset);
                PX_put_data_double(px, p, 8, days * kMsPerDay + dt.time().msecsSinceStartOfDay());
                break;
            }
            case pxfBCD: {
                QByteArray text = QByteArray::number(v.toDouble(), 'f', fdc[i]);
                PX_put_data_bcd(px, p, fdc[i], text.data());
                break;
            }
            default:
                break;
            }
        }
    }

    // The layout pxlib gives a new file: its header bytes (written by
    // pxlib for an empty file), record size and block size.
    struct ParadoxLayout {
        QByteArray header;
        int recordSize = 0;
        int blockSize = 0;
    };

    // The headers pxlib wrote last, by what they were made of: a table
    // written again and again (the identifier counter, at every new row)
    // does not have pxlib make its header every time.
    static ParadoxLayout cachedHeader(const QByteArray& key, const std::function<ParadoxLayout()>& make)
    {
        static std::mutex mutex;
        static std::map<QByteArray, ParadoxLayout> cache;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto it = cache.find(key);
            if (it != cache.end()) return it->second;
        }
        ParadoxLayout layout = make();
        std::lock_guard<std::mutex> lock(mutex);
        if (cache.size() >= 64) cache.clear();
        cache.emplace(key, layout);
        return layout;
    }

    // Lets pxlib write the header of an empty file of these fields (none
    // for a primary index) into memory. configure sets the header's
    // values before it is written.
    static ParadoxLayout paradoxHeader(PxDoc& doc, pxfield_t* fields, int n, int fileType,
        const QString& file, const std::function<void(pxdoc_t*)>& configure)
    {
        pxdoc_t* px = doc.px;
        // The header of a Paradox file takes at most a few blocks of 2 KB.
        std::vector<char> memory(size_t(1) << 17);
        struct MemoryFile {
            FILE* fp = nullptr;
            ~MemoryFile()
            {
                if (fp) std::fclose(fp);
            }
        } memoryFile;
        memoryFile.fp = ::fmemopen(memory.data(), memory.size(), "w+");
        if (!memoryFile.fp) fail(QStringLiteral("Out of memory"));
        g_pxError.clear();
        if (PX_create_fp(px, fields, n, memoryFile.fp, fileType) < 0)
            fail(QStringLiteral("Cannot create table '%1': %2").arg(file, g_pxError));
        if (configure) configure(px);
        ParadoxLayout layout;
        const pxhead_t* head = px->px_head;
        layout.recordSize = head->px_recordsize;
        layout.blockSize = head->px_maxtablesize * 1024;  // KiB
        const int headerSize = head->px_headersize;
        doc.close();
        if (std::fflush(memoryFile.fp) != 0 || layout.recordSize <= 0
            || layout.blockSize <= pxformat::kBlockHeadSize + layout.recordSize || headerSize <= 0
            || size_t(headerSize) > memory.size())
            fail(QStringLiteral("Cannot create table '%1'").arg(file));
        layout.header = QByteArray(memory.data(), headerSize);
        return layout;
    }

    static void putLe16(char* p, int v)
    {
        p[0] = char(v & 0xff);
        p[1] = char((v >> 8) & 0xff);
    }
    static void putLe32(char* p, qint64 v)
    {
        for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xff);
    }

    // The records in each block when count records fill the blocks in
    // order, as pxlib fills them.
    static std::vector<int> filledBlocks(const ParadoxLayout& layout, qint64 count)
    {
        const int perBlock = (layout.blockSize - pxformat::kBlockHeadSize) / layout.recordSize;
        std::vector<int> blocks;
        for (qint64 left = count; left > 0; left -= perBlock)
            blocks.push_back(int(std::min<qint64>(perBlock, left)));
        return blocks;
    }

    // Lays out a file whose blocks hold these numbers of records, and sets
    // the header's counts as pxlib leaves them. record(i, p) writes record
    // i (counted over all blocks) at p; sink(bytes, size) takes the file's
    // bytes in order, a run of whole blocks at a time. Returns false, having
    // given nothing, when the file needs more blocks than the format counts.
    static bool layOutBlocks(const ParadoxLayout& layout, const std::vector<int>& inBlocks,
        const std::function<void(qint64, char*)>& record,
        const std::function<void(const char*, qint64)>& sink)
    {
        const qint64 blocks = qint64(inBlocks.size());
        if (blocks > pxformat::kMaxBlocks) return false;
        const qint64 count = std::accumulate(inBlocks.begin(), inBlocks.end(), qint64(0));
        QByteArray header = layout.header;
        char* data = header.data();
        // The header fields that change as records are added: records,
        // next, file, first, last and highest block.
        putLe32(data + pxformat::kRecordCount, count);
        putLe16(data + pxformat::kBlocksInUse, int(blocks));
        putLe16(data + pxformat::kFileBlocks, int(blocks));
        putLe16(data + pxformat::kFirstBlock, blocks > 0 ? 1 : 0);
        putLe16(data + pxformat::kLastBlock, int(blocks));
        putLe16(data + pxformat::kHighestBlock, int(blocks));
        sink(header.constData(), header.size());
        // About 256 KB of blocks at a time.
        const qint64 run = std::max<qint64>(1, (qint64(1) << 18) / layout.blockSize);
        std::vector<char> buffer(size_t(std::min(run, std::max<qint64>(blocks, 1)) * layout.blockSize));
        qint64 next = 0;
        for (qint64 first = 0; first < blocks; first += run) {
            const qint64 last = std::min(blocks, first + run);
            std::memset(buffer.data(), 0, size_t((last - first) * layout.blockSize));
            for (qint64 b = first; b < last; ++b) {
                char* block = buffer.data() + (b - first) * layout.blockSize;
                const int inBlock = inBlocks[size_t(b)];
                // Block head: the next and the previous block (numbered from
                // 1, 0 for none) and the bytes of the records after the first.
                putLe16(block + pxformat::kBlockNext, b + 1 < blocks ? int(b + 2) : 0);
                putLe16(block + pxformat::kBlockPrevious, int(b));
                putLe16(block + pxformat::kBlockLastRecord, (inBlock - 1) * layout.recordSize);
                char* p = block + pxformat::kBlockHeadSize;
                for (int r = 0; r < inBlock; ++r) record(next + r, p + qint64(r) * layout.recordSize);
                next += inBlock;
            }
            sink(buffer.data(), (last - first) * layout.blockSize);
        }
        return true;
    }

    // The same, the file's bytes in memory (empty when it cannot be laid out).
    static QByteArray layOutBlocksInMemory(const ParadoxLayout& layout, const std::vector<int>& inBlocks,
        const std::function<void(qint64, char*)>& record)
    {
        QByteArray image;
        image.reserve(layout.header.size() + qint64(inBlocks.size()) * layout.blockSize);
        if (!layOutBlocks(
                layout, inBlocks, record, [&](const char* bytes, qint64 size) { image.append(bytes, size); }))
            return QByteArray();
        return image;
    }

    // A table file ready to be laid out: pxlib's header, the records in
    // each block, the fields' types and sizes, and the primary index
    // (empty for a table without a key).
    struct PreparedTable {
        ParadoxLayout layout;
        std::vector<int> inBlocks;
        std::vector<char> type;
        std::vector<int> len, fdc;
        QByteArray index;
    };

    // Prepares a table of rowCount rows (its primary index, which pxlib
    // names after indexFile, is made here). Returns nothing for a table
    // pxlib cannot describe this way.
    static std::optional<PreparedTable> prepareParadox(const QString& indexFile,
        const std::vector<TFieldDef>& defs, int primaryKeys, const QString& codepage,
        const QString& tableName, qint64 rowCount)
    {
        const int n = int(defs.size());
        PreparedTable table;
        table.type.resize(size_t(n));
        table.len.resize(size_t(n));
        table.fdc.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            paradoxFieldFor(
                defs[size_t(i)], table.type[size_t(i)], table.len[size_t(i)], table.fdc[size_t(i)]);
        QByteArray key = QFile::encodeName(indexFile) + '\0' + codepage.toUtf8() + '\0' + tableName.toUtf8()
            + '\0' + QByteArray::number(primaryKeys);
        for (int i = 0; i < n; ++i)
            key += '\0' + defs[size_t(i)].Name.toUtf8() + '\1'
                + QByteArray::number(int(table.type[size_t(i)])) + ','
                + QByteArray::number(table.len[size_t(i)]) + ',' + QByteArray::number(table.fdc[size_t(i)]);
        table.layout = cachedHeader(key, [&]() -> ParadoxLayout {
            PxDoc doc;
            pxdoc_t* px = doc.px;
            if (!px) fail(QStringLiteral("Out of memory"));
            // pxlib owns the field array and the names from here on.
            auto* pf = static_cast<pxfield_t*>(
                px->malloc(px, sizeof(pxfield_t) * size_t(std::max(n, 1)), "fields"));
            for (int i = 0; i < n; ++i) {
                const QByteArray name = encode(defs[size_t(i)].Name, codepage);
                pf[i].px_fname = PX_strdup(px, name.constData());
                pf[i].px_ftype = table.type[size_t(i)];
                pf[i].px_flen = table.len[size_t(i)];
                pf[i].px_fdc = table.fdc[size_t(i)];
            }
            const int fileType = primaryKeys > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB;
            return paradoxHeader(doc, pf, n, fileType, indexFile, [&](pxdoc_t* d) {
                const int cpNumber = QString(codepage).remove(QLatin1String("CP")).toInt();
                if (cpNumber > 0) PX_set_value(d, "codepage", float(cpNumber));
                if (primaryKeys > 0) PX_set_value(d, "numprimkeys", float(primaryKeys));
                if (!tableName.isEmpty())
                    PX_set_parameter(d, "tablename", encode(tableName, codepage).constData());
            });
        });
        // pxlib stamps the header of a table with the time of the write.
        if (table.layout.header.size() >= pxformat::kUpdateTime + 4)
            putLe32(table.layout.header.data() + pxformat::kUpdateTime, qint64(std::time(nullptr)));
        if (table.layout.recordSize != std::accumulate(table.len.begin(), table.len.end(), 0))
            return std::nullopt;
        table.inBlocks = filledBlocks(table.layout, rowCount);
        if (table.inBlocks.size() > size_t(pxformat::kMaxBlocks)) return std::nullopt;
        if (primaryKeys > 0) {
            table.index = primaryIndexFor(indexFile, table.inBlocks);
            if (table.index.isEmpty()) return std::nullopt;
        }
        return table;
    }

    // Gives the bytes of a prepared table of these rows to sink, in order.
    static void layOutTable(const PreparedTable& table, const std::vector<const Row*>& rows,
        const QString& codepage, const std::function<void(const char*, qint64)>& sink)
    {
        // The value encoders need a document only to report through.
        PxDoc encoder;
        if (!encoder.px) fail(QStringLiteral("Out of memory"));
        const bool ok = layOutBlocks(
            table.layout, table.inBlocks,
            [&](qint64 i, char* p) {
                encodeRecord(encoder.px, *rows[size_t(i)], table.type, table.len, table.fdc, codepage, p);
            },
            sink);
        Q_ASSERT(ok);  // prepareParadox checked the number of blocks
        (void)ok;
    }

    static void writeWhole(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()
            || !out.flush())
            fail(QStringLiteral("Cannot write '%1'").arg(file));
    }

    // A table file and its primary index (empty for a table without a key)
    // as laid out in memory.
    struct ParadoxImages {
        QByteArray table, index;
    };

    // Lays out the table (and its primary index, which pxlib names after
    // indexFile) in memory. Returns nothing for a table pxlib cannot
    // describe this way.
    static std::optional<ParadoxImages> paradoxImages(const QString& indexFile,
        const std::vector<TFieldDef>& defs, int primaryKeys, const QString& codepage,
        const QString& tableName, const std::vector<const Row*>& rows)
    {
        const auto table
            = prepareParadox(indexFile, defs, primaryKeys, codepage, tableName, qint64(rows.size()));
        if (!table) return std::nullopt;
        ParadoxImages images;
        images.table.reserve(
            table->layout.header.size() + qint64(table->inBlocks.size()) * table->layout.blockSize);
        layOutTable(*table, rows, codepage,
            [&](const char* bytes, qint64 size) { images.table.append(bytes, size); });
        images.index = table->index;
        return images;
    }

    static QString indexFileOf(const QString& file)
    {
        const QFileInfo fi(file);
        return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".PX");
    }

    // Writes the table (and its primary index) block by block, a run of
    // blocks at a time. Returns false, having written nothing, for a table
    // pxlib cannot describe this way.
    static bool writeParadoxBlocks(const QString& file, const std::vector<TFieldDef>& defs, int primaryKeys,
        const QString& codepage, const QString& tableName, const std::vector<const Row*>& rows)
    {
        const QString indexFile = indexFileOf(file);
        const auto table
            = prepareParadox(indexFile, defs, primaryKeys, codepage, tableName, qint64(rows.size()));
        if (!table) return false;
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            fail(QStringLiteral("Cannot write '%1'").arg(file));
        layOutTable(*table, rows, codepage, [&](const char* bytes, qint64 size) {
            if (out.write(bytes, size) != size) fail(QStringLiteral("Cannot write '%1'").arg(file));
        });
        if (!out.flush()) fail(QStringLiteral("Cannot write '%1'").arg(file));
        out.close();
        if (primaryKeys > 0) writeWhole(indexFile, table->index);
        return true;
    }

    // The primary index (.PX) of a table file as pxlib writes it: no key
    // values, one entry per data block (its number, its records, 0), and
    // when these fill more than one index block, a first block of entries
    // for every index block. Empty when it cannot be laid out here.
    static QByteArray primaryIndexFor(const QString& indexFile, const std::vector<int>& recordsIn)
    {
        const qint64 blocks = qint64(recordsIn.size());
        const ParadoxLayout layout
            = cachedHeader("index\0" + QFile::encodeName(indexFile), [&]() -> ParadoxLayout {
                  PxDoc doc;
                  if (!doc.px) fail(QStringLiteral("Out of memory"));
                  return paradoxHeader(doc, nullptr, 0, pxfFileTypPrimIndex, indexFile, [&](pxdoc_t* d) {
                      // pxlib names an index it creates after its file.
                      PX_set_parameter(d, "tablename", QFile::encodeName(indexFile).constData());
                  });
              });
        if (layout.recordSize != pxformat::kIndexEntrySize) return QByteArray();
        const int per = (layout.blockSize - pxformat::kBlockHeadSize) / layout.recordSize;
        const int levels = per < blocks ? 2 : 1;
        // Entries: the upper level (when there is one) fills the first
        // index block, the entries of the data blocks start on the next.
        std::vector<std::array<int, 3>> entries;
        std::vector<int> inBlocks;
        if (levels == 2) {
            for (qint64 first = 0, indexBlock = 2; first < blocks; first += per, ++indexBlock) {
                int sum = 0;
                for (qint64 b = first; b < std::min<qint64>(blocks, first + per); ++b)
                    sum += recordsIn[size_t(b)];
                entries.push_back({int(indexBlock), sum, 0});
            }
            if (int(entries.size()) > per) return QByteArray();
            inBlocks.push_back(int(entries.size()));
        }
        for (qint64 b = 0; b < blocks; ++b) entries.push_back({int(b + 1), recordsIn[size_t(b)], 0});
        for (int count : filledBlocks(layout, blocks)) inBlocks.push_back(count);
        PxDoc encoder;
        if (!encoder.px) return QByteArray();
        QByteArray image = layOutBlocksInMemory(layout, inBlocks, [&](qint64 i, char* p) {
            const auto& e = entries[size_t(i)];
            for (int k = 0; k < 3; ++k) PX_put_data_short(encoder.px, p + 2 * k, 2, short(e[size_t(k)]));
        });
        if (!image.isEmpty() && blocks > 0) {
            // The root block and the levels, set once an entry is written.
            putLe16(image.data() + pxformat::kIndexRoot, 1);
            image[pxformat::kIndexLevels] = char(levels);
        }
        return image;
    }

    // The bytes a table of these rows can take at most: a header and
    // blocks of 1 to 32 KiB holding as many records as fit (each block's head
    // is its own); 0 when there is no sensible bound.
    static qint64 paradoxSizeBound(int recordSize, qint64 rowCount)
    {
        if (recordSize <= 0) return 0;
        qint64 bound = 0;
        for (qint64 block = pxformat::kMinBlockKib * 1024; block <= pxformat::kMaxBlockKib * 1024;
             block *= 2) {
            const qint64 perBlock = (block - pxformat::kBlockHeadSize) / recordSize;
            // The header is no larger than its 16-bit size says.
            if (perBlock > 0) bound = std::max(bound, 65536 + (rowCount / perBlock + 2) * block);
        }
        return bound;
    }

    // inMemory: false when no bound on the size is known (nothing written).
    static bool writeParadoxFileVia(const QString& file, const std::vector<TFieldDef>& defs, int primaryKeys,
        const QString& codepage, const QString& password, const QString& tableName,
        const std::vector<const Row*>& rows, bool inMemory)
    {
        const int n = int(defs.size());
        std::vector<char> type(n);
        std::vector<int> len(n), fdc(n);
        for (int i = 0; i < n; ++i) paradoxFieldFor(defs[i], type[i], len[i], fdc[i]);
        std::vector<char> memory;
        struct MemoryFile {
            FILE* fp = nullptr;
            ~MemoryFile()
            {
                if (fp) std::fclose(fp);
            }
        } memoryFile;
        if (inMemory) {
            const qint64 bound
                = paradoxSizeBound(std::accumulate(len.begin(), len.end(), 0), qint64(rows.size()));
            if (bound <= 0 || bound > (qint64(1) << 31)) return false;
            memory.resize(size_t(bound));
            memoryFile.fp = ::fmemopen(memory.data(), memory.size(), "w+");
            if (!memoryFile.fp) return false;
        }
        PxDoc doc;
        pxdoc_t* px = doc.px;
        if (!px) fail(QStringLiteral("Out of memory"));
        // pxlib owns the field array and the names from here on.
        auto* pf = static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * n, "fields"));
        for (int i = 0; i < n; ++i) {
            const QByteArray name = encode(defs[i].Name, codepage);
            pf[i].px_fname = PX_strdup(px, name.constData());
            pf[i].px_ftype = type[i];
            pf[i].px_flen = len[i];
            pf[i].px_fdc = fdc[i];
        }
        g_pxError.clear();
        const int fileType = primaryKeys > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB;
        if ((memoryFile.fp ? PX_create_fp(px, pf, n, memoryFile.fp, fileType)
                           : PX_create_file(px, pf, n, QFile::encodeName(file).constData(), fileType))
            < 0)
            fail(QStringLiteral("Cannot create table '%1': %2").arg(file, g_pxError));
        const int cpNumber = QString(codepage).remove(QLatin1String("CP")).toInt();
        if (cpNumber > 0) PX_set_value(px, "codepage", float(cpNumber));
        if (primaryKeys > 0) PX_set_value(px, "numprimkeys", float(primaryKeys));
        if (!tableName.isEmpty()) PX_set_parameter(px, "tablename", encode(tableName, codepage).constData());
        if (!password.isEmpty()) PX_set_parameter(px, "password", password.toLatin1().constData());

        const int recordSize = PX_get_recordsize(px);
        std::vector<char> buf(recordSize);
        for (const Row* row : rows) {
            std::fill(buf.begin(), buf.end(), 0);
            encodeRecord(px, *row, type, len, fdc, codepage, buf.data());
            if (PX_put_record(px, buf.data()) < 0)
                fail(QStringLiteral("Cannot write to table '%1': %2").arg(file, g_pxError));
        }
        if (primaryKeys > 0) {
            // The primary index beside the table (.PX), for other readers.
            QFileInfo fi(file);
            const QString pxFile
                = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".PX");
            PxDoc index;
            if (index.px
                && PX_create_file(
                       index.px, nullptr, 0, QFile::encodeName(pxFile).constData(), pxfFileTypPrimIndex)
                    >= 0)
                PX_write_primary_index(px, index.px);
        }
        if (!memoryFile.fp) return true;
        // The header (written as the document closes) says how long the
        // file is.
        const pxhead_t* head = px->px_head;
        const qint64 size
            = qint64(head->px_headersize) + qint64(head->px_fileblocks) * head->px_maxtablesize * 1024;
        doc.close();
        if (std::fflush(memoryFile.fp) != 0 || size <= 0 || size > qint64(memory.size()))
            fail(QStringLiteral("Cannot create table '%1'").arg(file));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(memory.data(), size) != size
            || !out.flush())
            fail(QStringLiteral("Cannot write '%1'").arg(file));
        return true;
    }

    // Replaces a file's contents with these bytes in place (the inode, and
    // so the lock on it, stays); creates the file when it is missing.
    static void writeInPlace(const QByteArray& bytes, const QString& to)
    {
        const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) fail(QStringLiteral("Cannot write '%1'").arg(to));
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t w
                = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += w;
        }
        const bool ok = done == bytes.size() && ::ftruncate(fd, off_t(bytes.size())) == 0;
        ::close(fd);
        if (!ok) fail(QStringLiteral("Cannot write '%1'").arg(to));
    }

    // Replaces a file's contents in place (the inode, and so the lock on
    // it, stays).
    static void copyOver(const QString& from, const QString& to)
    {
        QFile src(from);
        if (!src.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot read '%1'").arg(from));
        const QByteArray bytes = src.readAll();
        QFile dst(to);
        if (!dst.open(QIODevice::ReadWrite) || !dst.resize(0) || dst.write(bytes) != bytes.size()
            || !dst.flush())
            fail(QStringLiteral("Cannot write '%1'").arg(to));
    }
};

// What reading a record's values takes: the fields' Paradox types,
// lengths and decimals, their offsets in the record, the code page of the
// texts, and the names the messages give.
struct ParadoxFields {
    std::vector<int> len, fdc, offset;
    std::vector<char> type;
    QString codePage;
    // The table of a one-byte code page the texts are in; nullptr for others.
    const dx::encoding::SingleByteTable* page = nullptr;
    QString path;
    std::vector<QString> names;
};

// Numbers are stored big-endian with the sign bit flipped (all the bytes
// of a negative real complemented), so that their bytes sort as they do;
// read here as pxlib reads them, from fields not all zero (null).
quint64 bigEndian(const char* p, int n)
{
    quint64 v = 0;
    for (int k = 0; k < n; ++k) v = (v << 8) | uchar(p[k]);
    return v;
}

double realOf(const char* data)
{
    quint64 bits = bigEndian(data, 8);
    bits = (bits & (quint64(1) << 63)) ? bits & ~(quint64(1) << 63) : ~bits;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The value of field i whose bytes start at data (which pxlib's readers
// may change while they read: a copy). Throws EDatabaseError for a value
// the field cannot hold.
QVariant readParadoxValue(const ParadoxFields& t, pxdoc_t* px, char* data, int i)
{
    const int len = t.len[size_t(i)];
    // A field of zero bytes is null, whatever its type.
    if (std::all_of(data, data + len, [](char c) { return c == 0; })) return QVariant();
    switch (t.type[size_t(i)]) {
    case pxfAlpha: {
        // As PX_get_data_alpha gives it: null when the first byte is
        // zero, else the bytes up to the first zero byte; decoded from
        // the record itself, without pxlib's copy.
        if (data[0] == 0) return QVariant();
        const void* end = std::memchr(data, 0, size_t(len));
        const qsizetype n = end ? static_cast<const char*>(end) - data : len;
        if (t.page) {
            QString text(n, Qt::Uninitialized);
            QChar* out = text.data();
            for (qsizetype k = 0; k < n; ++k) out[k] = QChar(t.page->toUnicode[uchar(data[k])]);
            return text;
        }
        return decode(QByteArray::fromRawData(data, n), t.codePage);
    }
    case pxfShort: {
        if (len == 2) return int(qint16(quint16(bigEndian(data, 2) ^ 0x8000u)));
        short v = 0;
        return PX_get_data_short(px, data, len, &v) > 0 ? QVariant(int(v)) : QVariant();
    }
    case pxfLong:
    case pxfAutoInc: {
        if (len == 4) return int(qint32(quint32(bigEndian(data, 4) ^ 0x80000000u)));
        long v = 0;
        return PX_get_data_long(px, data, len, &v) > 0 ? QVariant(int(v)) : QVariant();
    }
    case pxfNumber:
    case pxfCurrency: {
        if (len == 8) return realOf(data);
        double v = 0;
        return PX_get_data_double(px, data, len, &v) > 0 ? QVariant(v) : QVariant();
    }
    case pxfLogical: {
        // The byte with its top bit flipped: 0x80 is false.
        if (len == 1) return uchar(data[0]) != 0x80;
        char v = 0;
        return PX_get_data_byte(px, data, len, &v) > 0 ? QVariant(v != 0) : QVariant();
    }
    case pxfDate: {
        long v = 0;
        if (len == 4)
            v = qint32(quint32(bigEndian(data, 4) ^ 0x80000000u));
        else if (PX_get_data_long(px, data, len, &v) <= 0)
            return QVariant();
        int y = 0, m = 0, d = 0;
        PX_SdnToGregorian(v + kSdnOffset, &y, &m, &d);
        return QDate(y, m, d);
    }
    case pxfTime: {
        long v = 0;
        if (len == 4)
            v = qint32(quint32(bigEndian(data, 4) ^ 0x80000000u));
        else if (PX_get_data_long(px, data, len, &v) <= 0)
            return QVariant();
        return QTime::fromMSecsSinceStartOfDay(int(v));
    }
    case pxfTimestamp: {
        double v = 0;
        if (PX_get_data_double(px, data, len, &v) <= 0) return QVariant();
        // Milliseconds since year 0: a value past year 9999 (or not a
        // number) is no timestamp, and its day count would not fit.
        constexpr double kMaxDays = 3700000.0;
        if (!std::isfinite(v) || std::fabs(v / kMsPerDay) > kMaxDays)
            fail(QStringLiteral("Field '%1' of '%2' holds no valid timestamp")
                     .arg(t.names[size_t(i)], t.path));
        const long days = long(v / kMsPerDay);
        int y = 0, m = 0, d = 0;
        PX_SdnToGregorian(days + kSdnOffset, &y, &m, &d);
        const int ms = int(v - double(days) * kMsPerDay);
        return QDateTime(QDate(y, m, d), QTime::fromMSecsSinceStartOfDay(ms));
    }
    case pxfBCD: {
        // Byte 0: sign (0x80 set: positive) and the count of decimals;
        // then 32 digit nibbles, each complemented in a negative number.
        // pxlib leaks its buffer on a count that differs from the
        // field's and turns other nibbles into punctuation, so both are
        // refused here.
        const auto* bcd = reinterpret_cast<const unsigned char*>(data);
        const bool negative = !(bcd[0] & 0x80);
        bool valid = len == pxformat::kBcdLength && (bcd[0] & 0x3F) == t.fdc[size_t(i)];
        for (int b = 1; valid && b < len; ++b)
            for (const int nibble : {bcd[b] >> 4, bcd[b] & 0x0F})
                if ((negative ? 0x0F - nibble : nibble) > 9) valid = false;
        if (!valid)
            fail(QStringLiteral("Field '%1' of '%2' holds no valid BCD number")
                     .arg(t.names[size_t(i)], t.path));
        PxBuffer value(px);
        if (PX_get_data_bcd(px, reinterpret_cast<unsigned char*>(data), t.fdc[size_t(i)], &value.p) > 0
            && value.p)
            return QByteArray(value.p).toDouble();
        return QVariant();
    }
    case pxfBytes: {
        PxBuffer value(px);
        if (PX_get_data_bytes(px, data, len, &value.p) > 0 && value.p) return QByteArray(value.p, len);
        return QVariant();
    }
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
    case pxfBLOb:
    case pxfOLE:
    case pxfGraphic: {
        PxBuffer value(px);
        int mod = 0, size = 0;
        const int rc = t.type[size_t(i)] == pxfGraphic
            ? PX_get_data_graphic(px, data, len, &mod, &size, &value.p)
            : PX_get_data_blob(px, data, len, &mod, &size, &value.p);
        if (rc > 0 && value.p) {
            const QByteArray b(value.p, size);
            if (t.type[size_t(i)] == pxfMemoBLOb || t.type[size_t(i)] == pxfFmtMemoBLOb)
                return decode(b, t.codePage);
            return b;
        }
        return QVariant();
    }
    default:
        return QVariant();
    }
}

// The records of a plain table (not encrypted, no memo or BLOB fields) as
// its file holds them: the file's bytes as read, the records taken in the
// order of the block chain, each value decoded when it is asked for. Every
// open of the file that read the same contents shares one.
class ParadoxRecords final : public RecordStore {
public:
    ParadoxRecords() : m_doc(std::make_unique<PxDoc>()) { }

    int fieldCount() const override { return int(layout.type.size()); }

    // A plain table's record holds its values and nothing else (no memo or
    // BLOB pointers into another file), so equal bytes are equal values.
    int recordBytes() const override { return std::accumulate(layout.len.begin(), layout.len.end(), 0); }
    bool sameLayout(const RecordStore& other) const override
    {
        if (&other == this) return true;
        const auto* o = dynamic_cast<const ParadoxRecords*>(&other);
        return o && o->layout.type == layout.type && o->layout.len == layout.len
            && o->layout.fdc == layout.fdc && o->layout.offset == layout.offset
            && o->layout.codePage == layout.codePage;
    }

    QVariant value(const char* record, int field) const override
    {
        const size_t f = size_t(field);
        const char* data = record + layout.offset[f];
        // The readers of numbers flip bits of what they read and put them
        // back; the records are shared, so they read a copy.
        // Texts are read as they stand.
        if (layout.type[f] == pxfAlpha)
            return readParadoxValue(layout, m_doc->px, const_cast<char*>(data), field);
        char copy[256];
        const size_t n = size_t(std::clamp(layout.len[f], 0, int(sizeof copy)));
        std::memcpy(copy, data, n);
        return readParadoxValue(layout, m_doc->px, copy, field);
    }

    bool numberValue(const char* record, int field, double& out, bool& null) const override
    {
        const size_t f = size_t(field);
        const char* data = record + layout.offset[f];
        const int len = layout.len[f];
        const char type = layout.type[f];
        const bool real = (type == pxfNumber || type == pxfCurrency) && len == 8;
        if (!real && !(type == pxfShort && len == 2)
            && !((type == pxfLong || type == pxfAutoInc) && len == 4))
            return false;
        null = std::all_of(data, data + len, [](char c) { return c == 0; });
        if (null) return true;
        if (real)
            out = realOf(data);
        else
            out = len == 2 ? double(qint16(quint16(bigEndian(data, 2) ^ 0x8000u)))
                           : double(qint32(quint32(bigEndian(data, 4) ^ 0x80000000u)));
        return true;
    }

    ParadoxFields layout;
    // What the open made of the header.
    std::vector<TFieldDef> fields;
    QString headerCodePage;  // the code page the file names ("" for none)
    int primaryKeyCount = 0;
    // The file as read, and where each record (in pxlib's order) is in it.
    std::vector<char> bytes;
    std::vector<const char*> records;
    // The file these are of, as the open saw it.
    FileStamp stamp;
    quint64 generation = 0;

private:
    // The readers of the values report through a document.
    std::unique_ptr<PxDoc> m_doc;
};

bool copyReadRecord(const Row& row, const std::vector<char>& type, const std::vector<int>& len,
    const std::vector<int>& fdc, const QString& codepage, char* record)
{
    const auto* read = dynamic_cast<const ParadoxRecords*>(row.store.get());
    if (!read) return false;
    const ParadoxFields& from = read->layout;
    if (from.type != type || from.len != len || from.codePage != codepage) return false;
    // The decimals count only where the type has them.
    for (size_t i = 0; i < type.size(); ++i)
        if (type[i] == pxfBCD && from.fdc[i] != fdc[i]) return false;
    std::memcpy(record, row.record, size_t(std::accumulate(len.begin(), len.end(), 0)));
    return true;
}

// ---- The back end ---------------------------------------------------------

class ParadoxTable final : public TableBackend {
public:
    using TableBackend::TableBackend;

    void read(std::vector<TFieldDef>& defs, std::vector<Row>& rows, QString& primary, bool reload) override
    {
        openParadox(defs, rows, primary, reload);
    }

    // A rewrite renumbers the records.
    bool stableRowIds() const override { return false; }

    QStringList companionFiles() const override { return {m_file.siblingPath(QStringLiteral(".PX"))}; }

    bool canModify() const override
    {
        if (m_hasBlobFields) return false;  // pxlib cannot write memo/BLOB files back
        // A write may build the new file beside the table.
        return fileWritable(QFileInfo(m_file.path).path());
    }

    QString password() const override { return m_password; }
    bool hasBlobFields() const override { return m_hasBlobFields; }

    void prepare(Row& row, bool inserted, const TableRows& rows) override
    {
        if (!inserted) return;
        row.id = m_nextId++;
        // Auto-increment fields: one above the largest value in the table.
        for (size_t i = 0; i < m_file.fields.size(); ++i) {
            if (m_file.fields[i].DataType != TFieldType::ftAutoInc) continue;
            const QVariant& v = row.values[i];
            if (v.isValid() && !v.isNull()) continue;
            int maxValue = 0;
            for (const Row* r : rows.all())
                if (r != &row) maxValue = std::max(maxValue, r->value(int(i)).toInt());
            row.values[i] = maxValue + 1;
        }
    }

    void post(Row&, bool, const TableRows& rows) override { rewriteParadox(rows.inPrimaryOrder()); }
    void remove(const Row&, const TableRows& rows) override { rewriteParadox(rows.inPrimaryOrder()); }
    void empty() override { rewriteParadox({}); }

    // A copy is a row this open has not read: a fresh id.
    qint64 idOfCopy(const Row&) override { return m_nextId++; }

    std::unique_ptr<TableBatchFile> newBatchFile() const override;

private:
    // ---- Reading ----------------------------------------------------------

    void openParadox(
        std::vector<TFieldDef>& defs, std::vector<Row>& rows, QString& primary, bool reload = false)
    {
        if (!reload) m_nextId = 1;  // a re-read goes on counting: its ids are fresh ones
        // Another open of the file read the same contents: its records
        // serve this open too.
        if (std::shared_ptr<const ParadoxRecords> same = recordsOfSameFile()) {
            useRecords(same, defs, rows, primary);
            return;
        }
        // pxlib trusts the header and the block chain; a damaged file is
        // refused before it reads anything.
        checkParadoxFile(m_file.path);
        PxDoc doc;
        if (!doc.px) fail(QStringLiteral("Out of memory"));
        g_pxError.clear();
        // Read only: a table the user may read but not write (a read-only
        // share, an unpacked archive) is read all the same; writes build
        // the file anew.
        doc.fp = ::fopen(QFile::encodeName(m_file.path).constData(), "rbe");
        if (!doc.fp)
            fail(QStringLiteral("Cannot open table '%1': %2")
                     .arg(m_file.path, QString::fromLocal8Bit(std::strerror(errno))));
        if (PX_open_fp(doc.px, doc.fp) < 0)
            fail(QStringLiteral("Cannot open table '%1': %2").arg(m_file.path, g_pxError));
        pxhead_t* head = doc.px->px_head;
        if (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB)
            fail(QStringLiteral("'%1' is not a Paradox table").arg(m_file.path));

        m_password.clear();
        if (head->px_encryption != 0) {
            bool found = false;
            for (const QString& pw : Session::Passwords()) {
                const QByteArray raw = pw.toLatin1();
                // pxlib reads the header's checksum as a signed number: the
                // low 32 bits are the checksum.
                if (quint32(px_passwd_checksum(raw.constData())) == quint32(head->px_encryption)) {
                    m_password = pw;
                    found = true;
                    break;
                }
            }
            if (!found) fail(QStringLiteral("Table '%1' is encrypted and no password fits").arg(m_file.path));
        }

        const QString headerCodePage = codePageName(head->px_doscodepage);
        m_file.codePage = headerCodePage.isEmpty() ? m_file.defaultCodePage : headerCodePage;
        m_primaryKeyCount = head->px_filetype == pxfFileTypIndexDB ? head->px_primarykeyfields : 0;

        const int n = PX_get_num_fields(doc.px);
        pxfield_t* pf = PX_get_fields(doc.px);
        m_file.fields.clear();
        ParadoxFields layout;
        layout.codePage = m_file.codePage;
        layout.page = singleByteCodePage(m_file.codePage);
        layout.path = m_file.path;
        m_hasBlobFields = false;
        int offset = 0;
        for (int i = 0; i < n; ++i) {
            TFieldDef def;
            def.Name = decode(QByteArray(pf[i].px_fname), m_file.codePage);
            def.DataType = paradoxType(pf[i].px_ftype);
            if (def.DataType == TFieldType::ftString)
                def.Size = pf[i].px_flen;
            else if (def.DataType == TFieldType::ftBCD)
                def.Size = pf[i].px_fdc;
            if (def.DataType == TFieldType::ftMemo || def.DataType == TFieldType::ftBlob)
                m_hasBlobFields = true;
            m_file.fields.push_back(def);
            layout.len.push_back(pf[i].px_flen);
            layout.fdc.push_back(pf[i].px_fdc);
            layout.type.push_back(pf[i].px_ftype);
            layout.offset.push_back(offset);
            layout.names.push_back(def.Name);
            offset += pf[i].px_flen;
        }
        defs = m_file.fields;
        primary = primaryFields();

        if (m_hasBlobFields) {
            const QString mb = m_file.siblingPath(QStringLiteral(".MB"));
            if (QFileInfo::exists(mb)) PX_set_blob_file(doc.px, QFile::encodeName(mb).constData());
        }

        const int count = PX_get_num_records(doc.px);
        rows.clear();
        rows.reserve(count);
        if (head->px_encryption == 0 && !m_hasBlobFields) {
            // A plain table is held as its records, its values decoded as
            // they are read.
            auto records = std::make_shared<ParadoxRecords>();
            records->fields = m_file.fields;
            records->headerCodePage = headerCodePage;
            records->primaryKeyCount = m_primaryKeyCount;
            records->stamp = m_file.seenStamp;
            records->generation = m_file.seenGeneration;
            records->records.reserve(size_t(std::max(count, 0)));
            readRecordsByBlocks(::fileno(doc.fp), head, count, records->bytes,
                [&](const char* record) { records->records.push_back(record); });
            records->layout = std::move(layout);
            // A value that cannot be read refuses the table as it opens,
            // not when the value is first read.
            for (int i = 0; i < n; ++i) {
                const char type = records->layout.type[size_t(i)];
                if (type != pxfBCD && type != pxfTimestamp) continue;
                for (const char* record : records->records) (void)records->value(record, i);
            }
            if (m_file.shared) {
                std::lock_guard<std::mutex> lock(m_file.shared->recordsMutex);
                m_file.shared->records = records;
            }
            giveRows(*records, records, rows);
            return;
        }
        // pxlib reads an encrypted table (deciphering its blocks) and the
        // memo and BLOB files; such a table is held as its values.
        std::vector<char> buf(PX_get_recordsize(doc.px) + 1);
        for (int r = 0; r < count; ++r) {
            if (!PX_get_record(doc.px, r, buf.data()))
                fail(QStringLiteral("Cannot read record %1 of '%2': %3").arg(r).arg(m_file.path, g_pxError));
            Row row;
            row.id = m_nextId++;
            row.values.resize(n);
            for (int i = 0; i < n; ++i)
                row.values[i] = readParadoxValue(layout, doc.px, buf.data() + layout.offset[size_t(i)], i);
            rows.push_back(std::move(row));
        }
    }

    QString primaryFields() const
    {
        QStringList pk;
        for (int i = 0; i < m_primaryKeyCount && i < int(m_file.fields.size()); ++i)
            pk << m_file.fields[size_t(i)].Name;
        return pk.join(QLatin1Char(';'));
    }

    // The records another open of the file read, when the file is still as
    // it was then (the same stamp, no write by this process since) and
    // they were read in the code page this open reads it in.
    std::shared_ptr<const ParadoxRecords> recordsOfSameFile() const
    {
        if (!m_file.shared) return nullptr;
        std::shared_ptr<const RecordStore> held;
        {
            std::lock_guard<std::mutex> lock(m_file.shared->recordsMutex);
            held = m_file.shared->records.lock();
        }
        const auto records = std::dynamic_pointer_cast<const ParadoxRecords>(held);
        if (!records || records->generation != m_file.seenGeneration || !(records->stamp == m_file.seenStamp)
            || records->stamp.inode < 0)
            return nullptr;
        const QString codePage
            = records->headerCodePage.isEmpty() ? m_file.defaultCodePage : records->headerCodePage;
        if (codePage != records->layout.codePage) return nullptr;
        return records;
    }

    void useRecords(const std::shared_ptr<const ParadoxRecords>& records, std::vector<TFieldDef>& defs,
        std::vector<Row>& rows, QString& primary)
    {
        m_password.clear();
        m_hasBlobFields = false;
        m_file.codePage = records->layout.codePage;
        m_file.fields = records->fields;
        m_primaryKeyCount = records->primaryKeyCount;
        defs = m_file.fields;
        primary = primaryFields();
        giveRows(*records, records, rows);
    }

    void giveRows(const ParadoxRecords& records, const std::shared_ptr<const RecordStore>& store,
        std::vector<Row>& rows)
    {
        rows.clear();
        rows.reserve(records.records.size());
        for (const char* record : records.records) {
            Row row;
            row.id = m_nextId++;
            row.record = record;
            row.store = store;
            rows.push_back(std::move(row));
        }
    }

    // Gives the first count records of a plain table to each, in the order
    // of the block chain (pxlib's record order). The file is read whole,
    // at once: pxlib would seek and read for every record.
    void readRecordsByBlocks(int fd, const pxhead_t* head, int count, std::vector<char>& file,
        const std::function<void(const char*)>& each) const
    {
        const qint64 headerSize = head->px_headersize;
        const qint64 blockSize = qint64(head->px_maxtablesize) * 1024;
        const qint64 recordSize = head->px_recordsize;
        const qint64 blocks = head->px_fileblocks;
        if (count <= 0) return;
        const auto damaged = [&](const QString& what) {
            fail(QStringLiteral("'%1' is not a valid Paradox table: %2").arg(m_file.path, what));
        };
        if (blockSize <= pxformat::kBlockHeadSize || recordSize <= 0 || blocks <= 0)
            damaged(QStringLiteral("no blocks for its records"));
        file.assign(size_t(headerSize + blocks * blockSize), 0);
        for (size_t done = 0; done < file.size();) {
            const ssize_t got = ::pread(fd, file.data() + done, file.size() - done, off_t(done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0)
                fail(QStringLiteral("Cannot read table '%1': %2")
                         .arg(m_file.path, QString::fromLocal8Bit(std::strerror(errno))));
            if (got == 0) damaged(QStringLiteral("the file ends inside its blocks"));
            done += size_t(got);
        }
        const auto u16 = [](const char* p) { return unsigned(quint8(p[0])) | (unsigned(quint8(p[1])) << 8); };
        const qint64 perBlock = (blockSize - pxformat::kBlockHeadSize) / recordSize;
        int given = 0;
        qint64 visited = 0;
        for (unsigned b = unsigned(head->px_firstblock); b != 0 && given < count;) {
            // The checker followed this chain; the file may have changed since.
            if (qint64(b) > blocks || ++visited > blocks)
                damaged(QStringLiteral("the chain of blocks leaves the file or returns"));
            const char* block = file.data() + headerSize + qint64(b - 1) * blockSize;
            const qint64 bytes = qint64(qint16(u16(block + pxformat::kBlockLastRecord))) + recordSize;
            if (bytes < 0 || bytes % recordSize != 0 || bytes / recordSize > perBlock)
                damaged(QStringLiteral("block %1 claims %2 bytes of records").arg(b).arg(bytes));
            const char* record = block + pxformat::kBlockHeadSize;
            for (qint64 r = bytes / recordSize; r > 0 && given < count; --r, ++given, record += recordSize)
                each(record);
            b = u16(block + pxformat::kBlockNext);
        }
        if (given < count)
            damaged(QStringLiteral("the header counts %1 records, the blocks hold %2").arg(count).arg(given));
    }

    // ---- Writing ----------------------------------------------------------

    void rewriteParadox(const std::vector<const Row*>& rows)
    {
        // Laid out in memory, the new contents go straight over the old.
        if (m_password.isEmpty() && !t_writeByRecords) {
            const QString indexPath = m_file.siblingPath(QStringLiteral(".PX"));
            const auto images = ParadoxWriter::paradoxImages(indexPath, m_file.fields, m_primaryKeyCount,
                m_file.codePage, QFileInfo(m_file.path).completeBaseName(), rows);
            if (images) {
                ParadoxWriter::writeInPlace(images->table, m_file.path);
                if (m_primaryKeyCount > 0) ParadoxWriter::writeInPlace(images->index, indexPath);
                m_file.markWritten();
                return;
            }
        }
        const QFileInfo fi(m_file.path);
        QTemporaryFile tmp(fi.path() + QStringLiteral("/.dxtableXXXXXX.db"));
        if (!tmp.open()) fail(QStringLiteral("Cannot write to the folder of '%1'").arg(m_file.path));
        const QString tmpPath = tmp.fileName();
        tmp.close();
        QFile::remove(tmpPath);
        const QString tmpIndex = QFileInfo(tmpPath).path() + QLatin1Char('/')
            + QFileInfo(tmpPath).completeBaseName() + QStringLiteral(".PX");
        struct Cleanup {
            QString a, b;
            ~Cleanup()
            {
                QFile::remove(a);
                QFile::remove(b);
            }
        } cleanup {tmpPath, tmpIndex};
        ParadoxWriter::writeParadoxFile(tmpPath, m_file.fields, m_primaryKeyCount, m_file.codePage,
            m_password, fi.completeBaseName(), rows);
        ParadoxWriter::copyOver(tmpPath, m_file.path);
        if (m_primaryKeyCount > 0 && QFileInfo::exists(tmpIndex)) {
            QString target = m_file.siblingPath(QStringLiteral(".PX"));
            ParadoxWriter::copyOver(tmpIndex, target);
        }
        m_file.markWritten();
    }

    // What a rewrite must keep.
    int m_primaryKeyCount = 0;
    QString m_password;
    bool m_hasBlobFields = false;
    qint64 m_nextId = 1;
};

// ---- Write batches ----------------------------------------------------------

// A Paradox table in a write batch: Commit writes the latest rows as a new
// file (and primary index) at once.
class ParadoxBatchFile final : public TableBatchFile {
public:
    ParadoxBatchFile(const TableFile& file, int primaryKeys, const QString& password)
        : m_fields(file.fields),
          m_primaryKeyCount(primaryKeys),
          m_codePage(file.codePage),
          m_password(password),
          m_tableName(QFileInfo(file.path).completeBaseName()),
          m_pxPath(file.siblingPath(QStringLiteral(".PX")))
    {
    }

    std::vector<std::pair<QString, QString>> writeNew(
        const QString& stagingDir, const QString& prefix) override
    {
        std::vector<std::pair<QString, QString>> out;
        const QString staged = stagingDir + QLatin1Char('/') + prefix + QStringLiteral(".DB");
        ParadoxWriter::writeParadoxFile(
            staged, m_fields, m_primaryKeyCount, m_codePage, m_password, m_tableName, rows());
        out.emplace_back(m_path, staged);
        const QString stagedIndex = stagingDir + QLatin1Char('/') + prefix + QStringLiteral(".PX");
        if (m_primaryKeyCount > 0 && QFileInfo::exists(stagedIndex)) out.emplace_back(m_pxPath, stagedIndex);
        return out;
    }

private:
    std::vector<TFieldDef> m_fields;
    int m_primaryKeyCount = 0;
    QString m_codePage, m_password, m_tableName, m_pxPath;
};

std::unique_ptr<TableBatchFile> ParadoxTable::newBatchFile() const
{
    return std::make_unique<ParadoxBatchFile>(m_file, m_primaryKeyCount, m_password);
}

}  // namespace

std::unique_ptr<TableBackend> makeParadoxTable(TableFile& file)
{
    return std::make_unique<ParadoxTable>(file);
}

void createParadoxTable(
    const QString& file, const std::vector<TFieldDef>& fields, int primaryKeys, const QString& codepage)
{
    const QFileInfo fi(file);
    QFile::remove(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".PX"));
    QFile::remove(file);
    ParadoxWriter::writeParadoxFile(
        file, fields, primaryKeys, codepage, QString(), fi.completeBaseName(), {});
}

// Writes rows given as value lists (each made one value per field).
static void writeRows(const QString& file, const std::vector<TFieldDef>& fields, int primaryKeys,
    const QString& codepage, const QString& password, const QString& tableName,
    const std::vector<std::vector<QVariant>>& rows)
{
    std::vector<Row> owned(rows.size());
    std::vector<const Row*> list;
    list.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        owned[i].values = rows[i];
        owned[i].values.resize(fields.size());
        list.push_back(&owned[i]);
    }
    ParadoxWriter::writeParadoxFile(file, fields, primaryKeys, codepage, password, tableName, list);
}

void writeParadoxByRecords(const QString& file, const std::vector<TFieldDef>& fields, int primaryKeys,
    const QString& codepage, const QString& password, const QString& tableName,
    const std::vector<std::vector<QVariant>>& rows)
{
    struct Restore {
        ~Restore() { t_writeByRecords = false; }
    } restore;
    t_writeByRecords = true;
    writeRows(file, fields, primaryKeys, codepage, password, tableName, rows);
}

void writeParadox(const QString& file, const std::vector<TFieldDef>& fields, int primaryKeys,
    const QString& codepage, const QString& password, const QString& tableName,
    const std::vector<std::vector<QVariant>>& rows)
{
    writeRows(file, fields, primaryKeys, codepage, password, tableName, rows);
}

}  // namespace dx::tables::detail
