// dBase tables through shapelib.
//
// A table is read whole when it opens; a posted row, a deletion or the
// emptying is written record by record (a deleted record keeps its number,
// marked deleted, so every row keeps its record number as its id).
#include "platform/tables/tablefile_p.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <shapefil.h>

#include <algorithm>
#include <map>
#include <set>

namespace dx::tables::detail {

namespace {

using Row = DataRow;

// The dBase code page named by a ".cpg" file or the language-driver byte.
QString dbaseCodePage(const char* shapelibCodePage)
{
    if (!shapelibCodePage || !*shapelibCodePage) return QString();
    const QString cp = QString::fromLatin1(shapelibCodePage).trimmed().toUpper();
    if (cp.startsWith(QLatin1String("LDID/"))) {
        switch (cp.mid(5).toInt()) {
        case 0xC8:
            return QStringLiteral("CP1250");
        case 0x64:
            return QStringLiteral("CP852");
        case 0x02:
            return QStringLiteral("CP850");
        case 0x01:
            return QStringLiteral("CP437");
        case 0x57:
        case 0x03:
            return QStringLiteral("CP1252");
        case 0xC9:
            return QStringLiteral("CP1251");
        default:
            return QString();
        }
    }
    bool isNumber = false;
    const int n = cp.toInt(&isNumber);
    if (isNumber) return QStringLiteral("CP%1").arg(n);
    if (cp.startsWith(QLatin1String("CP")) || cp.startsWith(QLatin1String("UTF"))) return cp;
    if (cp.startsWith(QLatin1String("WINDOWS-")) || cp.startsWith(QLatin1String("ANSI ")))
        return QStringLiteral("CP") + cp.section(QRegularExpression(QStringLiteral("[- ]")), 1);
    return cp;
}

// Writes the values into record r (0-based; r = the record count appends
// one); false when shapelib refuses a value.
bool writeDbaseValues(DBFHandle h, int r, const std::vector<TFieldDef>& fields, const QString& codePage,
    const std::vector<QVariant>& values)
{
    bool ok = true;
    for (int i = 0; i < int(fields.size()) && ok; ++i) {
        const QVariant& v = i < int(values.size()) ? values[i] : QVariant();
        if (!v.isValid() || v.isNull()) {
            ok = DBFWriteNULLAttribute(h, r, i);
            continue;
        }
        switch (fields[i].DataType) {
        case TFieldType::ftInteger:
            ok = DBFWriteIntegerAttribute(h, r, i, v.toInt());
            break;
        case TFieldType::ftFloat:
            ok = DBFWriteDoubleAttribute(h, r, i, v.toDouble());
            break;
        case TFieldType::ftBoolean:
            ok = DBFWriteLogicalAttribute(h, r, i, v.toBool() ? 'T' : 'F');
            break;
        case TFieldType::ftDate: {
            // shapelib writes date fields from a number: yyyymmdd.
            const QDate date = v.toDate();
            ok = DBFWriteIntegerAttribute(h, r, i, date.year() * 10000 + date.month() * 100 + date.day());
            break;
        }
        default: {
            const QByteArray s = encodeText(v.toString(), codePage);
            ok = DBFWriteStringAttribute(h, r, i, s.constData());
            break;
        }
        }
    }
    return ok;
}

// ---- The back end -----------------------------------------------------------

class DbaseTable final : public TableBackend {
public:
    using TableBackend::TableBackend;

    void read(std::vector<TFieldDef>& defs, std::vector<Row>& rows, QString& primary, bool) override
    {
        openDbase(defs, rows);
        primary.clear();
    }

    // Rows keep their record numbers.
    bool stableRowIds() const override { return true; }
    QStringList companionFiles() const override { return {}; }
    bool canModify() const override { return true; }

    void prepare(Row&, bool, const TableRows&) override { }
    void post(Row& row, bool inserted, const TableRows&) override { writeDbaseRow(row, inserted); }
    void remove(const Row& row, const TableRows&) override { deleteDbaseRows({row.id}); }

    void empty() override
    {
        DBFHandle h = DBFOpen(QFile::encodeName(m_file.path).constData(), "rb");
        if (!h) fail(QStringLiteral("Cannot open table '%1'").arg(m_file.path));
        const int count = DBFGetRecordCount(h);
        DBFClose(h);
        std::vector<qint64> ids;
        for (int r = 0; r < count; ++r) ids.push_back(r + 1);
        deleteDbaseRows(ids);
    }

    // A copy keeps its record number.
    qint64 idOfCopy(const Row& row) override { return row.id; }

    std::unique_ptr<TableBatchFile> newBatchFile() const override;

private:
    void openDbase(std::vector<TFieldDef>& defs, std::vector<Row>& rows)
    {
        checkDbaseSize();
        DBFHandle h = DBFOpen(QFile::encodeName(m_file.path).constData(), "rb");
        if (!h) fail(QStringLiteral("Cannot open table '%1'").arg(m_file.path));
        m_file.codePage = dbaseCodePage(DBFGetCodePage(h));
        if (m_file.codePage.isEmpty()) m_file.codePage = m_file.defaultCodePage;
        const int n = DBFGetFieldCount(h);
        m_file.fields.clear();
        for (int i = 0; i < n; ++i) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            int width = 0, decimals = 0;
            DBFGetFieldInfo(h, i, name, &width, &decimals);
            TFieldDef def;
            def.Name = decodeText(QByteArray(name), m_file.codePage);
            switch (DBFGetNativeFieldType(h, i)) {
            case 'N':
            case 'F':
                def.DataType = decimals > 0 ? TFieldType::ftFloat
                                            : (width < 10 ? TFieldType::ftInteger : TFieldType::ftFloat);
                break;
            case 'L':
                def.DataType = TFieldType::ftBoolean;
                break;
            case 'D':
                def.DataType = TFieldType::ftDate;
                break;
            default:
                def.DataType = TFieldType::ftString;
                def.Size = width;
                break;
            }
            m_file.fields.push_back(def);
        }
        defs = m_file.fields;
        const int count = DBFGetRecordCount(h);
        rows.clear();
        for (int r = 0; r < count; ++r) {
            // Loads the record; an unreadable one ends the table with an
            // error rather than a row of nulls.
            if (!DBFReadTuple(h, r)) {
                DBFClose(h);
                fail(QStringLiteral("Cannot read record %1 of '%2'").arg(r + 1).arg(m_file.path));
            }
            if (DBFIsRecordDeleted(h, r)) continue;
            Row row;
            row.id = r + 1;
            row.values.resize(n);
            for (int i = 0; i < n; ++i) {
                if (DBFIsAttributeNULL(h, r, i)) continue;
                const char* raw = DBFReadStringAttribute(h, r, i);
                if (!raw) continue;
                const QString text = decodeText(QByteArray(raw), m_file.codePage);
                try {
                    if (m_file.fields[i].DataType == TFieldType::ftDate) {
                        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyyMMdd"));
                        if (d.isValid()) row.values[i] = d;
                    } else
                        row.values[i] = detail::coerce(text, m_file.fields[i]);
                } catch (const EDatabaseError&) {
                    row.values[i] = QVariant();  // an unreadable number reads as null
                }
            }
            rows.push_back(std::move(row));
        }
        DBFClose(h);
    }

    // The header's record count must fit the file: header length + count *
    // record length bytes (a trailing end-of-file mark 0x1A may follow).
    // shapelib trusts the count and would invent rows past the end.
    void checkDbaseSize() const
    {
        QFile f(m_file.path);
        if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot open table '%1'").arg(m_file.path));
        const QByteArray head = f.read(12);
        if (head.size() < 12)
            fail(QStringLiteral("'%1' is not a valid dBase table: the header is cut short").arg(m_file.path));
        const auto u16
            = [&](int at) { return qint64(quint8(head[at])) | (qint64(quint8(head[at + 1])) << 8); };
        // Read here rather than from shapelib, which drops the count's top bit.
        const qint64 count = u16(4) | (u16(6) << 16);
        const qint64 headerLength = u16(8), recordLength = u16(10);
        const qint64 fileSize = f.size();
        if (recordLength <= 0 || headerLength > fileSize)
            fail(QStringLiteral("'%1' is not a valid dBase table: damaged header").arg(m_file.path));
        const qint64 room = (fileSize - headerLength) / recordLength;
        if (qint64(count) > room)
            fail(QStringLiteral("'%1' is not a valid dBase table: the header counts %2 records, "
                                "the file holds %3")
                     .arg(m_file.path)
                     .arg(count)
                     .arg(room));
    }

    void writeDbaseRow(Row& row, bool inserted)
    {
        DBFHandle h = DBFOpen(QFile::encodeName(m_file.path).constData(), "rb+");
        if (!h) fail(QStringLiteral("Cannot write to table '%1'").arg(m_file.path));
        const int r = inserted ? DBFGetRecordCount(h) : int(row.id - 1);
        const bool ok = writeDbaseValues(h, r, m_file.fields, m_file.codePage, row.values);
        DBFClose(h);
        m_file.markWritten();
        if (!ok) fail(QStringLiteral("Cannot write record %1 of '%2'").arg(r + 1).arg(m_file.path));
        if (inserted) row.id = r + 1;
    }

    void deleteDbaseRows(const std::vector<qint64>& ids)
    {
        DBFHandle h = DBFOpen(QFile::encodeName(m_file.path).constData(), "rb+");
        if (!h) fail(QStringLiteral("Cannot write to table '%1'").arg(m_file.path));
        bool ok = true;
        for (qint64 id : ids) ok = DBFMarkRecordDeleted(h, int(id - 1), 1) && ok;
        DBFClose(h);
        m_file.markWritten();
        if (!ok) fail(QStringLiteral("Cannot delete from table '%1'").arg(m_file.path));
    }
};

// ---- Write batches ------------------------------------------------------------

// A dBase table in a write batch. Rows keep their record numbers as ids;
// new rows are numbered on from the file's records. Commit writes the
// records that changed into a copy of the file.
class DbaseBatchFile final : public TableBatchFile {
public:
    explicit DbaseBatchFile(const TableFile& file) : m_fields(file.fields), m_codePage(file.codePage)
    {
        DBFHandle h = DBFOpen(QFile::encodeName(file.path).constData(), "rb");
        if (!h) fail(QStringLiteral("Cannot open table '%1'").arg(file.path));
        m_nextRecord = qint64(DBFGetRecordCount(h)) + 1;
        DBFClose(h);
    }

    void posted(Row& row, bool inserted) override
    {
        if (inserted) row.id = m_nextRecord++;
        m_written.insert(row.id);
    }
    void deleted(const Row& row) override { m_deleted.insert(row.id); }
    void emptied() override { m_emptiedUpTo = m_nextRecord - 1; }

    std::vector<std::pair<QString, QString>> writeNew(
        const QString& stagingDir, const QString& prefix) override
    {
        std::vector<std::pair<QString, QString>> out;
        const QString staged = stagingDir + QLatin1Char('/') + prefix + QStringLiteral(".DBF");
        if (!QFile::copy(m_path, staged)) fail(QStringLiteral("Cannot write '%1'").arg(staged));
        DBFHandle h = DBFOpen(QFile::encodeName(staged).constData(), "rb+");
        if (!h) fail(QStringLiteral("Cannot write '%1'").arg(staged));
        std::map<qint64, const Row*> latest;
        for (const Row* r : rows()) latest[r->id] = r;
        const qint64 onDisk = DBFGetRecordCount(h);
        const qint64 last = std::max(onDisk, m_nextRecord - 1);
        bool ok = true;
        for (qint64 id = 1; id <= last && ok; ++id) {
            const int r = int(id - 1);
            const auto it = latest.find(id);
            if (it != latest.end()) {
                if (id > onDisk || m_written.count(id))
                    ok = writeDbaseValues(h, r, m_fields, m_codePage, it->second->values);
            } else if (id > onDisk) {
                // A row added and deleted again in the batch: its number
                // stays taken, so the rows after it keep theirs.
                ok = writeDbaseValues(h, r, m_fields, m_codePage, {}) && DBFMarkRecordDeleted(h, r, 1);
            } else if ((m_deleted.count(id) || id <= m_emptiedUpTo) && !DBFIsRecordDeleted(h, r)) {
                ok = DBFMarkRecordDeleted(h, r, 1);
            }
        }
        DBFClose(h);
        if (!ok) fail(QStringLiteral("Cannot write '%1'").arg(staged));
        out.emplace_back(m_path, staged);
        return out;
    }

private:
    std::vector<TFieldDef> m_fields;
    QString m_codePage;
    qint64 m_nextRecord = 1, m_emptiedUpTo = 0;
    std::set<qint64> m_written, m_deleted;
};

std::unique_ptr<TableBatchFile> DbaseTable::newBatchFile() const
{
    return std::make_unique<DbaseBatchFile>(m_file);
}

}  // namespace

std::unique_ptr<TableBackend> makeDbaseTable(TableFile& file) { return std::make_unique<DbaseTable>(file); }

void createDbaseTable(const QString& file, const std::vector<TFieldDef>& fields, const QString& codepage)
{
    QFile::remove(file);
    DBFHandle h = DBFCreateEx(QFile::encodeName(file).constData(), codepage.toLatin1().constData());
    if (!h) fail(QStringLiteral("Cannot create table '%1'").arg(file));
    for (const TFieldDef& f : fields) {
        const QByteArray name = encodeText(f.Name, codepage);
        int rc = -1;
        switch (f.DataType) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftAutoInc:
            rc = DBFAddField(h, name.constData(), FTInteger, 9, 0);
            break;
        case TFieldType::ftLargeint:
            rc = DBFAddField(h, name.constData(), FTDouble, 19, 0);
            break;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftBCD:
            rc = DBFAddField(h, name.constData(), FTDouble, 19, 6);
            break;
        case TFieldType::ftBoolean:
            rc = DBFAddField(h, name.constData(), FTLogical, 1, 0);
            break;
        case TFieldType::ftDate:
            rc = DBFAddNativeFieldType(h, name.constData(), 'D', 8, 0);
            break;
        case TFieldType::ftString:
            rc = DBFAddField(h, name.constData(), FTString, std::clamp(f.Size, 1, 254), 0);
            break;
        default:
            DBFClose(h);
            QFile::remove(file);
            fail(QStringLiteral("Field '%1': type not supported in dBase tables").arg(f.Name));
        }
        if (rc < 0) {
            DBFClose(h);
            QFile::remove(file);
            fail(QStringLiteral("Cannot add field '%1' to '%2'").arg(f.Name, file));
        }
    }
    DBFClose(h);
}

}  // namespace dx::tables::detail
