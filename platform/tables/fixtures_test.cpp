/*
 * Builds small Paradox and dBase files for the tests by calling pxlib and shapelib directly. Both
 * writers remove an old file of the same path, declare the columns, then put the rows in one by
 * one in the order given, with text passed through iconv into the wanted code page. Invalid and
 * null values are written as nulls. The writers check their main steps with gtest's ASSERT macros,
 * so they return void, and a failure leaves the writer but not the test that called it.
 */
#include "platform/tables/fixtures_test.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}
#include <shapefil.h>

#include <iconv.h>

#include <cstring>
#include <stdexcept>

namespace dx::tables::fixtures {

namespace {

// The buffer allows four bytes for each UTF-8 byte, and iconv lowers dstLeft by what it writes, so
// the result is cut to the bytes used. For "Dub" the buffer has 16 bytes, 13 stay free and 3 are
// kept.
QByteArray iconvTo(const QString& text, const char* codepage)
{
    const QByteArray in = text.toUtf8();
    iconv_t cd = iconv_open(codepage, "UTF-8");
    if (cd == iconv_t(-1)) throw std::runtime_error("iconv_open");
    QByteArray out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    out.truncate(out.size() - int(dstLeft));
    return out;
}

}  // namespace

// Each row must hold a value for every column, and columns[i].len must be the field's true byte
// length, since it places the fields within the record.
void writeParadox(const QString& path, const std::vector<Column>& columns, const Rows& rows, int codepage,
    int primaryKeys, const char* password)
{
    pxdoc_t* px = PX_new();
    const int n = int(columns.size());
    auto* pf = static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * n, "fixture"));
    for (int i = 0; i < n; ++i) {
        pf[i].px_fname = PX_strdup(px, columns[i].name);
        pf[i].px_ftype = columns[i].type;
        pf[i].px_flen = columns[i].len;
        pf[i].px_fdc = columns[i].decimals;
    }
    QFile::remove(path);
    ASSERT_GE(PX_create_file(px, pf, n, QFile::encodeName(path).constData(),
                  primaryKeys > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB),
        0);
    PX_set_value(px, "codepage", float(codepage));
    if (primaryKeys > 0) PX_set_value(px, "numprimkeys", float(primaryKeys));
    if (password) PX_set_parameter(px, "password", password);
    // The number also gives the iconv name: 1250 becomes "CP1250".
    const QByteArray enc = QByteArray("CP") + QByteArray::number(codepage);
    std::vector<char> buf(PX_get_recordsize(px));
    for (const auto& row : rows) {
        // The buffer serves all rows, so it is cleared first. A null column is skipped below and
        // stays zero bytes, which is how Paradox stores a null.
        std::fill(buf.begin(), buf.end(), 0);
        int off = 0;
        for (int i = 0; i < n; ++i) {
            char* p = buf.data() + off;
            // The offset moves on before the null check, so a skipped field still takes its place.
            // With lengths 6 and 40 the third field starts at byte 46 whether or not the first two
            // are null.
            off += columns[i].len;
            const QVariant& v = row[i];
            if (!v.isValid() || v.isNull()) continue;
            switch (columns[i].type) {
            case pxfAlpha: {
                QByteArray raw = iconvTo(v.toString(), enc.constData());
                PX_put_data_alpha(px, p, columns[i].len, raw.data());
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
            case pxfBCD: {
                // The text gets the column's fixed number of decimals: 1.5 with two decimals is
                // passed as "1.50".
                QByteArray text = QByteArray::number(v.toDouble(), 'f', columns[i].decimals);
                PX_put_data_bcd(px, p, columns[i].decimals, text.data());
                break;
            }
            case pxfDate: {
                const QDate d = v.toDate();
                // The serial day number is shifted to the day count that the date field stores as
                // a four-byte integer.
                PX_put_data_long(px, p, 4, int(PX_GregorianToSdn(d.year(), d.month(), d.day()) - 1721425));
                break;
            }
            default:
                break;
            }
        }
        ASSERT_GE(PX_put_record(px, buf.data()), 0);
    }
    PX_close(px);
    PX_delete(px);
}

void writeDbase(const QString& path, const std::vector<Column>& columns, const Rows& rows,
    const char* codepage, const char* cpgText)
{
    QFile::remove(path);
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), cpgText);
    ASSERT_NE(h, nullptr);
    for (const Column& c : columns) {
        ASSERT_GE(DBFAddNativeFieldType(h, c.name, c.type, c.len, c.decimals), 0);
    }
    // Writing to record r when the file has r records appends one, so r must rise by one per row
    // without gaps.
    int r = 0;
    for (const auto& row : rows) {
        for (int i = 0; i < int(columns.size()); ++i) {
            const QVariant& v = row[i];
            if (!v.isValid() || v.isNull()) {
                DBFWriteNULLAttribute(h, r, i);
                continue;
            }
            // shapelib takes numbers (and dates) as doubles, text as bytes.
            if (columns[i].type == 'C') {
                const QByteArray raw = iconvTo(v.toString(), codepage);
                DBFWriteStringAttribute(h, r, i, raw.constData());
            } else if (columns[i].type == 'D') {
                // A date goes in directly as its eight digits, 31 January 2020 as "20200131".
                QByteArray raw = v.toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
                DBFWriteAttributeDirectly(h, r, i, raw.data());
            } else if (columns[i].type == 'L') {
                DBFWriteLogicalAttribute(h, r, i, v.toBool() ? 'T' : 'F');
            } else {
                DBFWriteDoubleAttribute(h, r, i, v.toDouble());
            }
        }
        ++r;
    }
    DBFClose(h);
    if (!*cpgText) {
        // No .cpg: DBFCreateEx with "" still may leave none; make sure.
        QFileInfo fi(path);
        // completeBaseName drops only the last suffix, so the name stays right for a table with a
        // dot in its name.
        QFile::remove(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".cpg"));
    }
}

}  // namespace dx::tables::fixtures
