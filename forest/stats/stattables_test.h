/*
 * Gives the statistics tests an independent view of written tables and a quick way to make input
 * for them. ReadResultTable picks a reader by file suffix, and both readers fill the same
 * TReadTable with the same type letters, so one set of checks serves both formats. DbaseTexts goes
 * below that level and returns the raw bytes of each field. TTestOddeleni builds the compartment
 * tree from the top down: its constructor makes the fixed upper levels, and each builder method
 * hangs one record under the parent it is given.
 */
#pragma once
// Readers of written result tables that do not go through our table layer:
// pxlib for Paradox tables, GDAL's ogrinfo program for dBase tables (and the
// dBase header bytes for the field types ogrinfo does not tell apart), and
// small builders of compartments for the statistics tests.
#include "forest/records/records.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QVariant>

#include <gtest/gtest.h>
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <vector>

// fields, types, widths and each row run in parallel, so one index addresses them all. ok stays
// false when the file could not be opened or the outside program was missing or failed; check it
// before the contents.
struct TReadTable {
    bool ok = false;
    QStringList fields;   // names in order
    QList<char> types;    // 'A' text, 'I' integer, 'F' float, 'L' logical, '?' other
    // Fields that are not text get width 0 rather than no entry, which keeps the indexes aligned
    // with fields.
    QList<int> widths;    // text widths
    int primaryKeys = 0;  // Paradox only
    std::vector<std::vector<QVariant>> rows;
    // Gives -1 for an unknown name.
    int Field(const QString& name) const { return int(fields.indexOf(name)); }
    // An unknown field, a row past the end and a null value all come back as an invalid QVariant,
    // which toInt() turns into 0. Check the row count and field names first where that difference
    // matters.
    QVariant At(size_t row, const QString& field) const
    {
        const int f = Field(field);
        return row < rows.size() && f >= 0 ? rows[row][size_t(f)] : QVariant();
    }
};

// The table as pxlib reads it.
inline TReadTable ReadParadox(const QString& path)
{
    TReadTable t;
    pxdoc_t* px = PX_new();
    // The document object exists before the file is opened, so a failed open still has to delete
    // it, but there is nothing to close.
    if (PX_open_file(px, QFile::encodeName(path).constData()) < 0) {
        PX_delete(px);
        return t;
    }
    t.ok = true;
    t.primaryKeys = px->px_head->px_primarykeyfields;
    // Set before any record is read, because the text fields below are decoded as UTF-8.
    PX_set_targetencoding(px, "UTF-8");
    const int n = PX_get_num_fields(px);
    pxfield_t* pf = PX_get_fields(px);
    for (int i = 0; i < n; ++i) {
        t.fields << QString::fromLatin1(pf[i].px_fname);
        const int type = pf[i].px_ftype;
        t.types << (type == pxfAlpha ? 'A'
                : type == pxfLong    ? 'I'
                : type == pxfNumber  ? 'F'
                : type == pxfLogical ? 'L'
                                     : '?');
        t.widths << (type == pxfAlpha ? pf[i].px_flen : 0);
    }
    // One buffer of record size is reused for each record; the values are copied out of it into
    // the row.
    std::vector<char> buf(size_t(PX_get_recordsize(px)));
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        PX_get_record(px, r, buf.data());
        std::vector<QVariant> row;
        int off = 0;
        for (int i = 0; i < n; ++i) {
            char* p = buf.data() + off;
            // The offset moves on for each field, also for types that are not decoded, or the
            // fields after it would be read from the wrong bytes. With lengths 1, 4 and 8 the
            // fields start at 0, 1 and 5.
            off += pf[i].px_flen;
            // Stays invalid when the getter reports no value, and for the field types listed as
            // '?'.
            QVariant v;
            if (pf[i].px_ftype == pxfAlpha) {
                char* s = nullptr;
                if (PX_get_data_alpha(px, p, pf[i].px_flen, &s) > 0) v = QString::fromUtf8(s);
                // pxlib allocated this string with the document's own allocator, so it is released
                // through the same document.
                if (s) px->free(px, s);
            } else if (pf[i].px_ftype == pxfLong) {
                long l = 0;
                if (PX_get_data_long(px, p, 4, &l) > 0) v = int(l);
            } else if (pf[i].px_ftype == pxfNumber) {
                double d = 0;
                if (PX_get_data_double(px, p, 8, &d) > 0) v = d;
            } else if (pf[i].px_ftype == pxfLogical) {
                char b = 0;
                if (PX_get_data_byte(px, p, 1, &b) > 0) v = b != 0;
            }
            row.push_back(v);
        }
        t.rows.push_back(row);
    }
    PX_close(px);
    PX_delete(px);
    return t;
}

// The table as ogrinfo prints it; the field types from the header bytes.
inline TReadTable ReadDbase(const QString& path)
{
    TReadTable t;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    // Without ogrinfo on the search path the result has ok false and no fields, which a test can
    // tell from an empty table.
    if (tool.isEmpty()) return t;
    QProcess p;
    p.start(tool, {QStringLiteral("-ro"), QStringLiteral("-al"), path});
    p.waitForFinished(60000);
    if (p.exitCode() != 0) return t;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return t;
    // Room for 127 descriptors after the first 32 bytes; only the header is needed here, since the
    // values come from ogrinfo.
    const QByteArray head = f.read(4096);
    // Field descriptors: 32 bytes each from offset 32 up to the 0x0D mark.
    for (int at = 32; at + 32 <= head.size() && head.at(at) != '\r'; at += 32) {
        // Names shorter than 11 bytes are padded with zeros; passing the bytes as a C string ends
        // the name at the first zero.
        t.fields << QString::fromLatin1(head.mid(at, 11).constData());
        const char type = head.at(at + 11);
        const int decimals = quint8(head.at(at + 17));
        // A numeric field counts as an integer when its descriptor has no decimals: N with 0
        // decimals gives 'I', with 2 decimals 'F'.
        t.types << (type == 'C'              ? 'A'
                : type == 'L'                ? 'L'
                : type == 'N' || type == 'F' ? (decimals ? 'F' : 'I')
                                             : '?');
        t.widths << (type == 'C' ? int(quint8(head.at(at + 16))) : 0);
    }
    t.ok = true;
    // Points into the last element of t.rows. Adding a row may move the vector's storage, so the
    // pointer is taken again after each emplace_back.
    std::vector<QVariant>* row = nullptr;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("OGRFeature("))) {
            // The row starts with one invalid value per field, so a field that is skipped below
            // stays null.
            t.rows.emplace_back(size_t(t.fields.size()));
            row = &t.rows.back();
            continue;
        }
        // Until the first feature line row is null, which passes over the layer description that
        // ogrinfo prints first.
        if (!row || !line.startsWith(QLatin1String("  "))) continue;
        // For the line "  ODD (Integer) = 12" paren is 5 and eq is 14, so the name is the 3
        // characters from 2, the type the 7 characters from 7, and the value starts at 18.
        const qsizetype paren = line.indexOf(QLatin1String(" ("));
        const qsizetype eq = line.indexOf(QLatin1String(") = "));
        if (paren < 0 || eq < 0) continue;
        const int field = int(t.fields.indexOf(line.mid(2, paren - 2)));
        if (field < 0) continue;
        // Only the exact names Integer and Real give numbers; a value of any other type keeps its
        // printed text.
        const QString type = line.mid(paren + 2, eq - paren - 2);
        const QString value = line.mid(eq + 4);
        // An empty field (a blank number) is null.
        if (value == QLatin1String("(null)")) continue;
        (*row)[size_t(field)] = type == QLatin1String("Integer") ? QVariant(value.toInt())
            : type == QLatin1String("Real")                      ? QVariant(value.toDouble())
                                                                 : QVariant(value);
    }
    return t;
}

inline TReadTable ReadResultTable(const QString& path)
{
    // The suffix test ignores case, so ".DBF" is also read as dBase; any other name goes to pxlib.
    return path.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) ? ReadDbase(path) : ReadParadox(path);
}

// The fields of a dBase table as the file's bytes hold them (blanks kept),
// by field name, one list per record: what a number was written as.
inline std::vector<QMap<QString, QByteArray>> DbaseTexts(const QString& path)
{
    std::vector<QMap<QString, QByteArray>> records;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return records;
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 32) return records;
    // Little-endian pair of bytes. The casts to quint8 prevent sign extension: bytes 0x2C and 0x01
    // give 44 + 256 = 300.
    const auto u16 = [&](int at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
    const int count = u16(4) | u16(6) << 16;
    const int headerLength = u16(8);
    const int recordLength = u16(10);
    // Kept as a list in file order, because a field's position is the sum of the widths before it;
    // the map built per record sorts by name and would lose that order.
    QList<QPair<QString, int>> fields;
    for (int at = 32; at + 32 <= headerLength && bytes.at(at) != '\r'; at += 32)
        fields << qMakePair(
            QString::fromLatin1(bytes.mid(at, 11).constData()), int(quint8(bytes.at(at + 16))));
    for (int r = 0; r < count; ++r) {
        const int start = headerLength + r * recordLength;
        // A file cut short ends the list at the last whole record, so the result can hold fewer
        // records than the header's count.
        if (start + recordLength > bytes.size()) break;
        QMap<QString, QByteArray> record;
        int at = start + 1;  // after the deletion mark
        for (const auto& [name, width] : fields) {
            record.insert(name, bytes.mid(at, width));
            at += width;
        }
        records.push_back(record);
    }
    return records;
}

// ---- compartments built in memory ----------------------------------------------------------

// A compartment with one sub-compartment and one stand; stand groups and
// storeys are added to it.
struct TTestOddeleni {
    // Tests hand odd.get() to a set, so this builder has to stay alive while the set reads the
    // compartment.
    std::unique_ptr<TOddeleni> odd = std::make_unique<TOddeleni>();
    TPorost* por = nullptr;
    explicit TTestOddeleni(
        int number, const QString& dil = QStringLiteral("A"), const QString& porost = QStringLiteral("1"))
    {
        odd->SetODD(number);
        auto* d = new TDilec();
        odd->DilecMN()->AddElement(d);
        d->SetDIL(dil);
        // Kept as a member because Skupina hangs each new stand group under this one stand.
        por = new TPorost();
        d->PorostMN()->AddElement(por);
        por->SetPOR(porost);
    }
    // plocha is the group's area, which the lists show again as NPSK_P.
    TPorostniSkupina* Skupina(const QString& mark, double plocha = 1.0)
    {
        auto* s = new TPorostniSkupina();
        por->PorostniSkupinaMN()->AddElement(s);
        s->SetPSK(mark);
        s->m_cPlosny.FPlocha = plocha;
        return s;
    }
    // The one area pp fills both FETAZ_PP and FETAZ_PS; a test that needs them to differ changes
    // one on the returned storey.
    static TEtaz* Etaz(TPorostniSkupina* s, const QString& mark, int vek, double pp)
    {
        auto* e = new TEtaz();
        s->EtazMN()->AddElement(e);
        e->SetETAZ(mark);
        e->m_c.FVEK = vek;
        e->m_c.FETAZ_PP = pp;
        e->m_c.FETAZ_PS = pp;
        return e;
    }
    // Fields without a parameter here, such as FTLOUSTKA, are set by the test on the returned
    // species.
    static TDrevina* Drevina(TEtaz* e, const QString& code, int zast, int vyska = 0, int bonA = 0)
    {
        auto* d = new TDrevina();
        e->DrevinaMN()->AddElement(d);
        d->SetDR_ZKR(code);
        d->m_c.FZAST = zast;
        d->m_c.FVYSKA = vyska;
        d->m_c.FBON_A = bonA;
        return d;
    }
};
