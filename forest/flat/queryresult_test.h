/*
 * Reads result tables back as plain text, so that a test can compare them with the rows it wrote.
 * ReadPx walks the raw records of a Paradox table field by field, ReadOgr parses what an ogrinfo
 * process prints, and DbaseFieldType picks one byte out of the dBase header. The two table readers
 * return ok false when the table cannot be read, so check ok before looking at fields or values. A
 * null value comes back as an empty text.
 */
#pragma once
// Readers of written result tables independent of the table layer: pxlib
// for Paradox tables and GDAL's ogrinfo program for dBase tables.
#include "platform/encoding/codepage.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <vector>

extern "C" {
#include <paradox.h>
}

struct PxField {
    QString name;
    // Stays "?" for a field type that ReadPx has no name for.
    QString type = QStringLiteral("?");
    // The width in bytes inside the record, which is also the step ReadPx takes from one field to
    // the next.
    int len = 0;
};
struct PxTable {
    bool ok = false;
    std::vector<PxField> fields;
    std::vector<QStringList> rows;  // values as text; "" for a null value
};

// The fields and rows of a Paradox table as pxlib reads them (alpha texts
// in code page 1250).
inline PxTable ReadPx(const QString& path)
{
    PxTable t;
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, QFile::encodeName(path).constData()) < 0) {
        PX_delete(px);
        return t;
    }
    t.ok = true;
    pxfield_t* fields = PX_get_fields(px);
    const int n = PX_get_num_fields(px);
    for (int i = 0; i < n; ++i) {
        PxField f;
        f.name = QString::fromLatin1(fields[i].px_fname);
        f.len = fields[i].px_flen;
        switch (fields[i].px_ftype) {
        case pxfAlpha:
            f.type = QStringLiteral("alpha");
            break;
        case pxfLong:
            f.type = QStringLiteral("long");
            break;
        case pxfNumber:
            f.type = QStringLiteral("number");
            break;
        case pxfLogical:
            f.type = QStringLiteral("logical");
            break;
        case pxfShort:
            f.type = QStringLiteral("short");
            break;
        default:
            break;
        }
        t.fields.push_back(f);
    }
    std::vector<char> record(size_t(px->px_head->px_recordsize));
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        // An unreadable record is skipped, so rows can hold fewer entries than the table has
        // records.
        if (!PX_get_record(px, r, record.data())) continue;
        QStringList row;
        char* data = record.data();
        // The step is evaluated from left to right: data moves on by the width of the current
        // field before i goes to the next one.
        for (int i = 0; i < n; data += fields[i].px_flen, ++i) {
            QString text;
            switch (fields[i].px_ftype) {
            case pxfAlpha: {
                char* value = nullptr;
                // pxlib allocates the text with the document's own allocator, so it must go back
                // through px->free.
                if (PX_get_data_alpha(px, data, fields[i].px_flen, &value) > 0 && value) {
                    text = dx::encoding::fromCodePage(QByteArray(value), "CP1250");
                    px->free(px, value);
                }
                break;
            }
            case pxfLong: {
                long v = 0;
                // Paradox stores a number with its sign bit flipped, so a real 0 begins with byte
                // 0x80 and four zero bytes mean null.
                if ((data[0] | data[1] | data[2] | data[3])
                    && PX_get_data_long(px, data, fields[i].px_flen, &v) > 0)
                    text = QString::number(v);
                break;
            }
            case pxfNumber: {
                double v = 0;
                if (PX_get_data_double(px, data, fields[i].px_flen, &v) > 0)
                    text = QString::number(v, 'g', 12);
                break;
            }
            case pxfLogical: {
                char v = 0;
                // A zero byte is null here too; stored false and true both have the high bit set.
                if (data[0] && PX_get_data_byte(px, data, fields[i].px_flen, &v) > 0)
                    text = v ? QStringLiteral("true") : QStringLiteral("false");
                break;
            }
            default:
                break;
            }
            row << text;
        }
        t.rows.push_back(row);
    }
    PX_close(px);
    PX_delete(px);
    return t;
}

struct OgrTable {
    bool ok = false;
    QString error;
    // Stays -1 until the count line is seen, which tells a missing line from an empty table.
    int featureCount = -1;
    QMap<QString, QString> fieldTypes;           // name -> "Integer", "String", "Integer(Boolean)" ...
    std::vector<QMap<QString, QString>> values;  // per feature: name -> value as ogrinfo prints it
};

// What ogrinfo says of a dBase table: its fields, their types and every
// feature's values.
inline OgrTable ReadOgr(const QString& path)
{
    OgrTable t;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (tool.isEmpty()) {
        t.error = QStringLiteral("no ogrinfo program");
        return t;
    }
    QProcess p;
    p.start(tool, {QStringLiteral("-ro"), QStringLiteral("-al"), path});
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitCode() != 0) {
        t.error = QString::fromUtf8(p.readAllStandardError());
        return t;
    }
    t.ok = true;
    // The three patterns match lines such as "Feature Count: 3", "DIL: String (2.0)" and "  DIL
    // (String) = ab"; the two leading spaces keep a value line from matching the field pattern.
    static const QRegularExpression count(QStringLiteral("^Feature Count: (\\d+)$"));
    static const QRegularExpression field(QStringLiteral("^(\\w+): ([\\w()]+) \\("));
    static const QRegularExpression value(QStringLiteral("^  (\\w+) \\(([\\w()]+)\\) = ?(.*)$"));
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (auto m = count.match(line); m.hasMatch()) {
            t.featureCount = m.captured(1).toInt();
        } else if (line.startsWith(QLatin1String("OGRFeature("))) {
            t.values.emplace_back();
        } else if (auto m = value.match(line); m.hasMatch() && !t.values.empty()) {
            t.values.back().insert(
                m.captured(1), m.captured(3) == QLatin1String("(null)") ? QString() : m.captured(3));
        } else if (auto m = field.match(line); m.hasMatch() && t.values.empty()) {
            // Definitions are taken only before the first feature, so that later text of the same
            // shape cannot alter the types.
            t.fieldTypes.insert(m.captured(1), m.captured(2));
        }
    }
    return t;
}

// The type letter of a field in a dBase file's header (the descriptors
// follow the 32-byte header, 32 bytes each, the type at offset 11).
inline char DbaseFieldType(const QString& path, int field)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // The field index counts from zero: for field 3 this reads 160 bytes and the type is byte 139.
    // A shorter file gives 0.
    const QByteArray head = f.read(32 + 32 * (field + 1));
    return head.size() > 32 + 32 * field + 11 ? head[32 + 32 * field + 11] : 0;
}
