// The block writer of Paradox tables against pxlib's record-by-record
// writing of the same tables: the same bytes, and pxlib reads them back.
#include "platform/encoding/codepage.h"
#include "platform/tables/fixtures_test.h"
#include "platform/tables/paradoxformat.h"
#include "platform/tables/tables.h"
#include "platform/tables/tables_p.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

using namespace dx::tables;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// pxlib writes a few header words that depend on nothing in the table: the
// time of the write and addresses of its own stack (the "pointers" of the
// header), so that two writes by pxlib itself differ there. They are set to
// zero in both files before comparing.
void maskVolatile(QByteArray& bytes, int fields, bool index)
{
    auto zero = [&](int from, int count) {
        for (int i = from; i < from + count && i < bytes.size(); ++i) bytes[i] = 0;
    };
    zero(0x16, 8);  // primary index workspace, another pointer
    zero(0x30, 8);  // pointers to the table name pointer and the field infos
    // One header byte pxlib leaves as it finds it in memory: two writes of
    // the same table by pxlib differ there.
    zero(0x55, 1);
    if (index) {
        zero(0x58, 4);  // table name pointer
        return;
    }
    zero(0x60, 4);                            // time of the write
    zero(0x78 + 2 * fields, 4 + 4 * fields);  // table and field name pointers
}

struct Case {
    const char* name;
    std::vector<TFieldDef> fields;
    int primaryKeys;
    QString codepage;
    QString password;
    std::vector<std::vector<QVariant>> rows;
};

std::vector<TFieldDef> allTypes()
{
    return {
        {QStringLiteral("KOD"), TFieldType::ftString, 6},
        {QStringLiteral("NÁZEV"), TFieldType::ftString, 30},
        {QStringLiteral("MALE"), TFieldType::ftSmallint},
        {QStringLiteral("CISLO"), TFieldType::ftInteger},
        {QStringLiteral("POCITADLO"), TFieldType::ftAutoInc},
        {QStringLiteral("VELKE"), TFieldType::ftLargeint},
        {QStringLiteral("PLOCHA"), TFieldType::ftFloat},
        {QStringLiteral("CENA"), TFieldType::ftCurrency},
        {QStringLiteral("BCD"), TFieldType::ftBCD, 2},
        {QStringLiteral("PLATNY"), TFieldType::ftBoolean},
        {QStringLiteral("DATUM"), TFieldType::ftDate},
        {QStringLiteral("CAS"), TFieldType::ftTime},
        {QStringLiteral("ZMENA"), TFieldType::ftDateTime},
    };
}

std::vector<QVariant> allTypesRow(int i)
{
    const QString kun = QString::fromUtf8("Žluťoučký kůň úpěl ďábelské ódy");
    const QString text = i % 3 == 0 ? kun  // longer than 30
        : i % 3 == 1                ? QString::fromUtf8("Smrk ztepilý ěščřžýáíéůú").left(30)
                                    : QString(30, QChar(u'ř'));  // at the width
    // A few texts the code page lacks characters of, and one with a zero
    // character (pxlib stops there).
    const QString odd[] = {QString::fromUtf8("Ж ruský znak"), QString::fromUtf8("strom \xF0\x9F\x8C\xB2 ok"),
        QStringLiteral("před") + QChar(0) + QStringLiteral("po")};
    return {QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')), i >= 1 && i <= 3 ? odd[i - 1] : text,
        i % 7 == 0 ? QVariant() : QVariant(i % 30000 - 15000), QVariant(i * 1000 - 7), QVariant(i + 1),
        QVariant(qint64(i) * 3), i % 5 == 0 ? QVariant() : QVariant(i * 0.25 - 3.5), QVariant(i * 1.5),
        QVariant(i * 0.01 - 1), i % 4 == 0 ? QVariant() : QVariant(i % 2 == 0),
        i % 6 == 0 ? QVariant() : QVariant(QDate(1998, 1, 1).addDays(i)),
        QVariant(QTime(0, 0).addMSecs(i * 1000)),
        QVariant(QDateTime(QDate(2001, 9, 3).addDays(i % 1000), QTime(12, 30, 15)))};
}

std::vector<std::vector<QVariant>> rowsOf(int count, std::vector<QVariant> (*make)(int))
{
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < count; ++i) rows.push_back(make(i));
    return rows;
}

std::vector<QVariant> narrowRow(int i) { return {QVariant(i), QStringLiteral("r%1").arg(i)}; }

std::vector<Case> cases()
{
    const std::vector<TFieldDef> narrow
        = {{QStringLiteral("ID"), TFieldType::ftInteger}, {QStringLiteral("T"), TFieldType::ftString, 10}};
    const QString cp = QStringLiteral("CP1250");
    return {
        {"empty unkeyed", allTypes(), 0, cp, QString(), {}},
        {"empty keyed", allTypes(), 2, cp, QString(), {}},
        {"one row", allTypes(), 1, cp, QString(), rowsOf(1, allTypesRow)},
        {"all nulls", allTypes(), 0, cp, QString(), {std::vector<QVariant>(13)}},
        {"many blocks unkeyed", allTypes(), 0, cp, QString(), rowsOf(1500, allTypesRow)},
        {"many blocks keyed", allTypes(), 1, cp, QString(), rowsOf(1500, allTypesRow)},
        // More data blocks than one index block lists: a two-level index.
        {"two-level index", narrow, 1, cp, QString(), rowsOf(60000, narrowRow)},
        {"block exactly full", narrow, 1, cp, QString(), rowsOf(145, narrowRow)},
        {"other code page", allTypes(), 1, QStringLiteral("CP852"), QString(), rowsOf(40, allTypesRow)},
        {"encrypted", allTypes(), 1, cp, QStringLiteral("tajne"), rowsOf(300, allTypesRow)},
    };
}

TEST(ParadoxBlockWriter, WritesTheBytesPxlibWritesRecordByRecord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // One path for both, written in turn: pxlib keeps the table's name
        // and the index's path in the headers.
        const QString table = dir.filePath(QStringLiteral("TABULKA.DB"));
        const QString index = dir.filePath(QStringLiteral("TABULKA.PX"));
        auto write = [&](bool byRecords, QByteArray& tableBytes, QByteArray& indexBytes) {
            QFile::remove(table);
            QFile::remove(index);
            (byRecords ? detail::writeParadoxByRecords : detail::writeParadox)(
                table, c.fields, c.primaryKeys, c.codepage, c.password, QStringLiteral("TABULKA"), c.rows);
            tableBytes = readAll(table);
            ASSERT_EQ(QFile::exists(index), c.primaryKeys > 0);
            if (c.primaryKeys > 0) indexBytes = readAll(index);
        };
        QByteArray a, b, ia, ib;
        write(true, b, ib);
        write(false, a, ia);
        // Again, with the headers pxlib made the first time; these files
        // stay for the reading below.
        write(false, a, ia);
        const int n = int(c.fields.size());
        ASSERT_EQ(a.size(), b.size());
        maskVolatile(a, n, false);
        maskVolatile(b, n, false);
        for (qsizetype i = 0; i < a.size(); ++i)
            ASSERT_EQ(int(uchar(a[i])), int(uchar(b[i])))
                << "table byte 0x" << std::hex << i << " of 0x" << a.size();
        ASSERT_EQ(ia.size(), ib.size());
        maskVolatile(ia, 0, true);
        maskVolatile(ib, 0, true);
        for (qsizetype i = 0; i < ia.size(); ++i)
            ASSERT_EQ(int(uchar(ia[i])), int(uchar(ib[i]))) << "index byte 0x" << std::hex << i;

        // pxlib reads the block writer's file row for row.
        pxdoc_t* px = PX_new();
        ASSERT_GE(PX_open_file(px, QFile::encodeName(table).constData()), 0);
        if (!c.password.isEmpty()) PX_set_parameter(px, "password", c.password.toLatin1().constData());
        ASSERT_EQ(PX_get_num_records(px), int(c.rows.size()));
        EXPECT_EQ(px->px_head->px_primarykeyfields, c.primaryKeys);
        EXPECT_EQ(QStringLiteral("CP%1").arg(px->px_head->px_doscodepage), c.codepage);
        std::vector<char> buf(PX_get_recordsize(px));
        for (int r = 0; r < PX_get_num_records(px); ++r) {
            ASSERT_TRUE(PX_get_record(px, r, buf.data())) << r;
            if (c.fields[0].DataType == TFieldType::ftInteger) {
                long v = 0;
                ASSERT_GT(PX_get_data_long(px, buf.data(), 4, &v), 0);
                ASSERT_EQ(v, c.rows[size_t(r)][0].toInt()) << r;
            } else {
                char* text = nullptr;
                const int got = PX_get_data_alpha(px, buf.data(), 6, &text);
                const QString expected = c.rows[size_t(r)][0].toString();
                EXPECT_EQ(got > 0 ? QString::fromLatin1(text) : QString(), expected) << r;
                if (text) px->free(px, text);
            }
        }
        PX_close(px);
        PX_delete(px);
    }
}

TEST(ParadoxBlockWriter, TheLayerReadsWhatItWrote)
{
    // Texts in the code page, nulls and values of every type come back as
    // they were written.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto rows = rowsOf(700, allTypesRow);
    detail::writeParadox(dir.filePath(QStringLiteral("T.DB")), allTypes(), 1, QStringLiteral("CP1250"),
        QString(), QStringLiteral("T"), rows);
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName(QStringLiteral("T.DB"));
    t.Open();
    ASSERT_EQ(t.RecordCount(), 700);
    for (int i = 0; i < 700; ++i) {
        SCOPED_TRACE(i);
        const auto& row = rows[size_t(i)];
        EXPECT_EQ(t.FieldByName(QStringLiteral("KOD")).AsString(), row[0].toString());
        // Characters the code page lacks come back as '?', a text ends at a
        // zero character.
        QByteArray stored = detail::encodeText(row[1].toString(), QStringLiteral("CP1250"));
        if (stored.indexOf('\0') >= 0) stored.truncate(stored.indexOf('\0'));
        EXPECT_EQ(t.FieldByName(QStringLiteral("NÁZEV")).AsString(),
            detail::decodeText(stored.left(30), QStringLiteral("CP1250")).trimmed());
        EXPECT_EQ(t.FieldByName(QStringLiteral("MALE")).IsNull(), row[2].isNull());
        EXPECT_EQ(t.FieldByName(QStringLiteral("CISLO")).AsInteger(), row[3].toInt());
        EXPECT_EQ(t.FieldByName(QStringLiteral("PLATNY")).IsNull(), row[9].isNull());
        EXPECT_EQ(t.FieldByName(QStringLiteral("DATUM")).AsDateTime().date(), row[10].toDate());
        t.Next();
    }
}

// A field's value as pxlib reads it from a record (data: pxlib may change
// the bytes while it reads), in the types the table layer gives: null for
// an empty field.
QVariant pxlibValue(pxdoc_t* px, const pxfield_t& f, char* data, const QString& codepage)
{
    QVariant out;
    // A field of zero bytes is null, whatever its type (pxlib's readers of
    // some types look past the field for that).
    if (std::all_of(data, data + f.px_flen, [](char c) { return c == 0; })) return out;
    switch (f.px_ftype) {
    case pxfAlpha: {
        char* text = nullptr;
        if (PX_get_data_alpha(px, data, f.px_flen, &text) > 0 && text)
            out = dx::encoding::fromCodePage(QByteArray(text), codepage.toLatin1().constData());
        if (text) px->free(px, text);
        break;
    }
    case pxfShort: {
        short v = 0;
        if (PX_get_data_short(px, data, f.px_flen, &v) > 0) out = int(v);
        break;
    }
    case pxfLong:
    case pxfAutoInc: {
        long v = 0;
        if (PX_get_data_long(px, data, f.px_flen, &v) > 0) out = int(v);
        break;
    }
    case pxfNumber:
    case pxfCurrency: {
        double v = 0;
        if (PX_get_data_double(px, data, f.px_flen, &v) > 0) out = v;
        break;
    }
    case pxfLogical: {
        char v = 0;
        if (PX_get_data_byte(px, data, f.px_flen, &v) > 0) out = v != 0;
        break;
    }
    case pxfDate: {
        long v = 0;
        int y = 0, m = 0, d = 0;
        if (PX_get_data_long(px, data, f.px_flen, &v) > 0) {
            PX_SdnToGregorian(v + pxformat::kSdnOffset, &y, &m, &d);
            out = QDate(y, m, d);
        }
        break;
    }
    case pxfTime: {
        long v = 0;
        if (PX_get_data_long(px, data, f.px_flen, &v) > 0) out = QTime::fromMSecsSinceStartOfDay(int(v));
        break;
    }
    case pxfTimestamp: {
        double v = 0;
        int y = 0, m = 0, d = 0;
        if (PX_get_data_double(px, data, f.px_flen, &v) > 0) {
            const long days = long(v / pxformat::kMsPerDay);
            PX_SdnToGregorian(days + pxformat::kSdnOffset, &y, &m, &d);
            out = QDateTime(
                QDate(y, m, d), QTime::fromMSecsSinceStartOfDay(int(v - double(days) * pxformat::kMsPerDay)));
        }
        break;
    }
    case pxfBCD: {
        char* text = nullptr;
        if (PX_get_data_bcd(px, reinterpret_cast<unsigned char*>(data), f.px_fdc, &text) > 0 && text)
            out = QByteArray(text).toDouble();
        if (text) px->free(px, text);
        break;
    }
    default:
        ADD_FAILURE() << "no reading of type " << int(f.px_ftype);
    }
    return out;
}

TEST(ParadoxReading, EveryValueIsTheOnePxlibReads)
{
    // Every field of every row of each table above, read through an open
    // table (by field as a walk reads it, and by row as RowValues gives
    // it), against pxlib's reading of the same record: every type, nulls,
    // two code pages, an encrypted table, several blocks.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QString table = dir.filePath(QStringLiteral("TABULKA.DB"));
        QFile::remove(table);
        QFile::remove(dir.filePath(QStringLiteral("TABULKA.PX")));
        detail::writeParadox(
            table, c.fields, c.primaryKeys, c.codepage, c.password, QStringLiteral("TABULKA"), c.rows);

        std::vector<std::vector<QVariant>> expected;
        pxdoc_t* px = PX_new();
        ASSERT_GE(PX_open_file(px, QFile::encodeName(table).constData()), 0);
        if (!c.password.isEmpty()) PX_set_parameter(px, "password", c.password.toLatin1().constData());
        const int n = PX_get_num_fields(px);
        ASSERT_EQ(n, int(c.fields.size()));
        std::vector<char> buf(size_t(PX_get_recordsize(px)));
        for (int r = 0; r < PX_get_num_records(px); ++r) {
            ASSERT_TRUE(PX_get_record(px, r, buf.data())) << r;
            std::vector<QVariant> row;
            char* data = buf.data();
            for (int i = 0; i < n; ++i) {
                const pxfield_t& f = PX_get_fields(px)[i];
                row.push_back(pxlibValue(px, f, data, c.codepage));
                data += f.px_flen;
            }
            expected.push_back(std::move(row));
        }
        PX_close(px);
        PX_delete(px);

        if (!c.password.isEmpty()) Session::AddPassword(c.password);
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("TABULKA.DB"));
        t.Open();
        if (!c.password.isEmpty()) Session::RemovePassword(c.password);
        ASSERT_EQ(t.RecordCount(), int(expected.size()));
        // An index that is not the file's order: the rows come back sorted
        // here, so each is matched to pxlib's by the first field, unique.
        const auto same = [](const QVariant& ours, const QVariant& theirs) {
            if (theirs.isNull()) return ours.isNull();
            return !ours.isNull() && ours.metaType() == theirs.metaType() && ours == theirs;
        };
        std::map<QString, size_t> byKey;
        for (size_t r = 0; r < expected.size(); ++r) byKey[expected[r][0].toString()] = r;
        ASSERT_EQ(byKey.size(), expected.size());
        int position = 0;
        for (t.First(); !t.Eof(); t.Next(), ++position) {
            const size_t r = byKey.at(t.Fields(0).Value().toString());
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE(same(t.Fields(i).Value(), expected[r][size_t(i)]))
                    << "row " << r << " field " << c.fields[size_t(i)].Name.toStdString() << ": "
                    << t.Fields(i).Value().toString().toStdString() << " against "
                    << expected[r][size_t(i)].toString().toStdString();
            const QVariant* values = t.RowValues(position);
            ASSERT_NE(values, nullptr);
            for (int i = 0; i < n; ++i) ASSERT_TRUE(same(values[i], expected[r][size_t(i)])) << r << " " << i;
        }
    }
}

TEST(ParadoxReading, AnyBytesOfANumberReadAsPxlibReadsThem)
{
    // The numbers' bytes as another program may leave them: every record
    // of a table of each kind of number filled with bytes of chosen and of
    // random patterns, read by the table layer and by pxlib.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<TFieldDef> fields = {
        {QStringLiteral("MALE"), TFieldType::ftSmallint},
        {QStringLiteral("CISLO"), TFieldType::ftInteger},
        {QStringLiteral("POCITADLO"), TFieldType::ftAutoInc},
        {QStringLiteral("PLOCHA"), TFieldType::ftFloat},
        {QStringLiteral("CENA"), TFieldType::ftCurrency},
        {QStringLiteral("PLATNY"), TFieldType::ftBoolean},
        {QStringLiteral("DATUM"), TFieldType::ftDate},
        {QStringLiteral("CAS"), TFieldType::ftTime},
    };
    const int recordSize = 2 + 4 + 4 + 8 + 8 + 1 + 4 + 4;
    std::vector<std::vector<QVariant>> rows(
        2000, std::vector<QVariant> {1, 1, 1, 1.0, 1.0, true, QDate(2000, 1, 1), QTime(1, 0)});
    const QString file = dir.filePath(QStringLiteral("CISLA.DB"));
    detail::writeParadox(file, fields, 0, QStringLiteral("CP1250"), QString(), QStringLiteral("CISLA"), rows);

    QByteArray bytes = readAll(file);
    const auto u16 = [&](qint64 at) { return int(uchar(bytes[at])) | (int(uchar(bytes[at + 1])) << 8); };
    const qint64 headerSize = u16(pxformat::kHeaderSize),
                 blockSize = qint64(uchar(bytes[pxformat::kBlockKib])) * 1024;
    ASSERT_EQ(u16(pxformat::kRecordSize), recordSize);
    std::mt19937 random(46);
    const unsigned char patterns[][8] = {
        {0x80, 0, 0, 0, 0, 0, 0, 0},
        {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0, 0, 0, 0, 0, 0, 0, 1},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x80, 0, 0, 1, 0, 0, 0, 0},
        {0x00, 0x80, 0, 0, 0, 0, 0, 0},
        {0x7F, 0, 0, 0, 0, 0, 0, 0},
        {0x01, 0, 0, 0, 0, 0, 0, 0},
        {0xC0, 0x14, 0, 0, 0, 0, 0, 0},
        {0x3F, 0xEB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    int record = 0;
    for (qint64 block = headerSize; block + blockSize <= bytes.size(); block += blockSize) {
        const int inBlock = u16(block + pxformat::kBlockLastRecord) / recordSize + 1;
        for (int r = 0; r < inBlock; ++r, ++record) {
            char* p = bytes.data() + block + pxformat::kBlockHeadSize + qint64(r) * recordSize;
            for (int k = 0; k < recordSize; ++k) {
                // Chosen patterns in the first records, each at the start of
                // every field, then random bytes; a field now and then all
                // zero (null).
                p[k] = record < 10 ? char(patterns[record][k % 8]) : char(random() & 0xFF);
            }
            if (record >= 10 && record % 9 == 0) std::memset(p + (record % 4) * 4, 0, 4);
        }
    }
    ASSERT_EQ(record, int(rows.size()));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    pxdoc_t* px = PX_new();
    ASSERT_GE(PX_open_file(px, QFile::encodeName(file).constData()), 0);
    std::vector<std::vector<QVariant>> expected;
    std::vector<char> buf(size_t(PX_get_recordsize(px)));
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        ASSERT_TRUE(PX_get_record(px, r, buf.data())) << r;
        std::vector<QVariant> row;
        char* data = buf.data();
        for (int i = 0; i < PX_get_num_fields(px); ++i) {
            const pxfield_t& f = PX_get_fields(px)[i];
            row.push_back(pxlibValue(px, f, data, QStringLiteral("CP1250")));
            data += f.px_flen;
        }
        expected.push_back(std::move(row));
    }
    PX_close(px);
    PX_delete(px);

    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName(QStringLiteral("CISLA.DB"));
    t.Open();
    ASSERT_EQ(t.RecordCount(), int(expected.size()));
    int r = 0;
    for (t.First(); !t.Eof(); t.Next(), ++r)
        for (int i = 0; i < int(fields.size()); ++i) {
            const QVariant ours = t.Fields(i).Value(), theirs = expected[size_t(r)][size_t(i)];
            const bool same = theirs.isNull() ? ours.isNull()
                : theirs.typeId() == QMetaType::Double
                ? ours.typeId() == QMetaType::Double
                    && (ours.toDouble() == theirs.toDouble()
                        || (std::isnan(ours.toDouble()) && std::isnan(theirs.toDouble())))
                : (ours.metaType() == theirs.metaType() && ours == theirs);
            ASSERT_TRUE(same) << "record " << r << " field " << fields[size_t(i)].Name.toStdString() << ": "
                              << ours.toString().toStdString() << " against "
                              << theirs.toString().toStdString();
        }
}

TEST(TableCodePages, EveryCharacterConvertsAsIconvConvertsIt)
{
    // The table layer converts the common code pages by tables of its own;
    // every character of the basic plane, and every byte, must come out as
    // the conversion through iconv gives it.
    for (const char* cp : {"CP1250", "CP852"}) {
        SCOPED_TRACE(cp);
        const QString name = QString::fromLatin1(cp);
        for (int b = 1; b < 256; ++b) {
            const QByteArray one(1, char(b));
            ASSERT_EQ(detail::decodeText(one, name), dx::encoding::fromCodePage(one, cp)) << b;
        }
        QString all;
        for (int c = 1; c < 0x10000; ++c) all += QChar(char16_t(c));
        all += QString::fromUtf8("\xF0\x9F\x8C\xB2 ok");  // a pair of surrogates
        const QByteArray ours = detail::encodeText(all, name);
        const QByteArray iconv = dx::encoding::toCodePage(all, cp);
        ASSERT_EQ(ours.size(), iconv.size());
        for (qsizetype i = 0; i < ours.size(); ++i)
            ASSERT_EQ(int(uchar(ours[i])), int(uchar(iconv[i]))) << "at " << i;
        const QString czech = QString::fromUtf8("Žluťoučký kůň úpěl ďábelské ódy");
        EXPECT_EQ(detail::decodeText(detail::encodeText(czech, name), name),
            dx::encoding::fromCodePage(dx::encoding::toCodePage(czech, cp), cp));
    }
}

}  // namespace
