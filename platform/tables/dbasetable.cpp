// dBase tables through shapelib.
//
// A table is read whole when it opens; a posted row, a deletion or the
// emptying is written record by record (a deleted record keeps its number,
// marked deleted, so every row keeps its record number as its id).
#include "platform/tables/dbasecreate.h"
#include "platform/tables/tablefile_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <shapefil.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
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

// The value as it is written into field i: one that the field's decimals
// show as zero is written as a plain zero, never as "-0.000000".
double withoutNegativeZero(DBFHandle h, int i, double value)
{
    if (!std::signbit(value) || !std::isfinite(value)) return value;
    int width = 0;
    int decimals = 0;
    DBFGetFieldInfo(h, i, nullptr, &width, &decimals);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 30), value);
    for (const char* c = text; *c; ++c)
        if (*c >= '1' && *c <= '9') return value;
    return 0.0;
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
            ok = DBFWriteDoubleAttribute(h, r, i, withoutNegativeZero(h, i, v.toDouble()));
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

// ---- A table file written in memory -------------------------------------------

// shapelib writes a record at a time and seeks the file before each: through
// stdio every record costs a flush and two system calls. A commit writes the
// whole table, so shapelib is given the table's bytes in memory instead (its
// file hooks), and they go to the file in one checked write at the end.
// shapelib reads and writes exactly the bytes it would through a file.
class MemoryDbf {
public:
    // The bytes of the table at `from`, to be written to `to`. The hooks
    // open `to` as these bytes, and any other name (the code page file
    // beside it) as that file, for reading only.
    MemoryDbf(const QString& from, const QString& to) : m_to(QFile::encodeName(to))
    {
        QFile f(from);
        if (!f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("Cannot read '%1': %2").arg(from, f.errorString()));
        const QByteArray all = f.readAll();
        if (f.error() != QFileDevice::NoError)
            fail(QStringLiteral("Cannot read '%1': %2").arg(from, f.errorString()));
        m_mode = modeOf(from);
        m_image.bytes.assign(all.begin(), all.end());
        SASetupDefaultHooks(&m_hooks);
        m_hooks.FOpen = hookOpen;
        m_hooks.FRead = hookRead;
        m_hooks.FWrite = hookWrite;
        m_hooks.FSeek = hookSeek;
        m_hooks.FTell = hookTell;
        m_hooks.FFlush = hookFlush;
        m_hooks.FClose = hookClose;
    }

    // A handle on the bytes for reading and writing; nullptr when shapelib
    // refuses them. DBFClose ends it.
    DBFHandle open()
    {
        t_current = this;
        DBFHandle h = DBFOpenLL(m_to.constData(), "rb+", &m_hooks);
        t_current = nullptr;
        return h;
    }

    // Makes room for that many records at once (the bytes would otherwise
    // grow record by record).
    void reserveRecords(qint64 records)
    {
        const std::vector<char>& b = m_image.bytes;
        if (b.size() < 12 || records <= 0) return;
        const auto u16 = [&](size_t at) { return size_t(quint8(b[at])) | (size_t(quint8(b[at + 1])) << 8); };
        m_image.bytes.reserve(u16(8) + size_t(records) * u16(10) + 1);
    }

    // Writes the bytes to their file, made anew with the permissions of the
    // table they were read from; throws on any failure.
    void save() const
    {
        const QString to = QFile::decodeName(m_to);
        const auto failed = [&](int err) {
            fail(QStringLiteral("Cannot write '%1': %2").arg(to, QString::fromLocal8Bit(std::strerror(err))));
        };
        const int fd = ::open(m_to.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) failed(errno);
        const std::vector<char>& bytes = m_image.bytes;
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const int err = n < 0 ? errno : ENOSPC;
                ::close(fd);
                failed(err);
            }
            done += size_t(n);
        }
        if (::fchmod(fd, m_mode) != 0) {
            const int err = errno;
            ::close(fd);
            failed(err);
        }
        if (::close(fd) != 0) failed(errno);
    }

private:
    struct File {
        std::vector<char> bytes;
        size_t at = 0;
        bool image = false;  // the table's bytes, kept when shapelib closes them
    };

    static mode_t modeOf(const QString& path)
    {
        struct stat st { };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? mode_t(st.st_mode & 0777) : 0644;
    }

    // The hooks take no context: DBFOpenLL opens the bytes of the MemoryDbf
    // whose open runs on this thread.
    static thread_local MemoryDbf* t_current;
    static File* file(SAFile f) { return reinterpret_cast<File*>(f); }

    static SAFile hookOpen(const char* name, const char* access)
    {
        MemoryDbf* self = t_current;
        if (!self) return nullptr;
        if (self->m_to == name) {
            self->m_image.at = 0;
            return reinterpret_cast<SAFile>(&self->m_image);
        }
        if (std::strpbrk(access, "+wa")) return nullptr;
        QFile f(QFile::decodeName(name));
        if (!f.open(QIODevice::ReadOnly)) return nullptr;
        auto other = std::make_unique<File>();
        const QByteArray all = f.readAll();
        other->bytes.assign(all.begin(), all.end());
        return reinterpret_cast<SAFile>(other.release());
    }

    // As fread: the whole items that were there; the bytes of a last
    // partial one are copied too.
    static SAOffset hookRead(void* p, SAOffset size, SAOffset count, SAFile handle)
    {
        File* f = file(handle);
        if (size == 0 || count == 0) return 0;
        const size_t want = size_t(size) * size_t(count);
        const size_t have = f->at < f->bytes.size() ? f->bytes.size() - f->at : 0;
        const size_t n = std::min(want, have);
        if (n > 0) std::memcpy(p, f->bytes.data() + f->at, n);
        f->at += n;
        return SAOffset(n / size_t(size));
    }

    // As fwrite: past the end the file grows, a gap reading as zeros.
    static SAOffset hookWrite(void* p, SAOffset size, SAOffset count, SAFile handle)
    {
        File* f = file(handle);
        const size_t n = size_t(size) * size_t(count);
        if (n == 0) return 0;
        if (f->at + n > f->bytes.size()) f->bytes.resize(f->at + n, 0);
        std::memcpy(f->bytes.data() + f->at, p, n);
        f->at += n;
        return count;
    }

    static SAOffset hookSeek(SAFile handle, SAOffset offset, int whence)
    {
        File* f = file(handle);
        switch (whence) {
        case SEEK_SET:
            f->at = size_t(offset);
            return 0;
        case SEEK_CUR:
            f->at += size_t(offset);
            return 0;
        case SEEK_END:
            f->at = f->bytes.size() + size_t(offset);
            return 0;
        default:
            return SAOffset(-1);
        }
    }

    static SAOffset hookTell(SAFile handle) { return SAOffset(file(handle)->at); }
    static int hookFlush(SAFile) { return 0; }
    static int hookClose(SAFile handle)
    {
        File* f = file(handle);
        if (!f->image) delete f;
        return 0;
    }

    QByteArray m_to;
    mode_t m_mode = 0644;
    File m_image {{}, 0, true};
    SAHooks m_hooks {};
};

thread_local MemoryDbf* MemoryDbf::t_current = nullptr;

// ---- Opening a table file ---------------------------------------------------

// shapelib opens a table only as "<base>.dbf" or "<base>.DBF", and its code
// page as "<base>.cpg" or "<base>.CPG": a table named "Parcely.dbF" would
// not open. The hooks open the table's own file under those names, and its
// code-page file whatever the case of its extension.
struct DbfPath {
    QByteArray real;  // the table's file
    QByteArray base;  // its path without the extension
    QByteArray cpg;   // its code-page file as it is named; empty when none
};

thread_local const DbfPath* t_dbfPath = nullptr;
SAFile (*g_defaultOpen)(const char*, const char*) = nullptr;

SAFile openDbfPart(const char* name, const char* access)
{
    const DbfPath* p = t_dbfPath;
    if (p) {
        const QByteArray asked(name);
        if (asked == p->base + ".dbf" || asked == p->base + ".DBF")
            return g_defaultOpen(p->real.constData(), access);
        if ((asked == p->base + ".cpg" || asked == p->base + ".CPG") && !p->cpg.isEmpty())
            return g_defaultOpen(p->cpg.constData(), access);
    }
    return g_defaultOpen(name, access);
}

DBFHandle openDbf(const QString& path, const char* access)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    if (suffix == QLatin1String("dbf") || suffix == QLatin1String("DBF") || suffix.isEmpty())
        return DBFOpen(QFile::encodeName(path).constData(), access);
    DbfPath p;
    p.real = QFile::encodeName(path);
    p.base = p.real.left(p.real.size() - suffix.toUtf8().size() - 1);
    const QString cpgName = info.completeBaseName() + QStringLiteral(".cpg");
    for (const QString& f : info.dir().entryList({cpgName}, QDir::Files))
        if (f.compare(cpgName, Qt::CaseInsensitive) == 0) p.cpg = QFile::encodeName(info.dir().filePath(f));
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    g_defaultOpen = hooks.FOpen;
    hooks.FOpen = openDbfPart;
    t_dbfPath = &p;
    DBFHandle h = DBFOpenLL(p.real.constData(), access, &hooks);
    t_dbfPath = nullptr;
    return h;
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
        DBFHandle h = openDbf(m_file.path, "rb");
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
        DBFHandle h = openDbf(m_file.path, "rb");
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
        DBFHandle h = openDbf(m_file.path, "rb+");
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
        DBFHandle h = openDbf(m_file.path, "rb+");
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
        DBFHandle h = openDbf(file.path, "rb");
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
        // The table's bytes are changed in memory and written to the staged
        // file once.
        MemoryDbf image(m_path, staged);
        DBFHandle h = image.open();
        if (!h) fail(QStringLiteral("Cannot write '%1'").arg(staged));
        std::map<qint64, const Row*> latest;
        for (const Row* r : rows()) latest[r->id] = r;
        const qint64 onDisk = DBFGetRecordCount(h);
        const qint64 last = std::max(onDisk, m_nextRecord - 1);
        image.reserveRecords(last);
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
        image.save();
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

namespace dx::tables {

void CreateDbaseFile(const QString& path, const std::vector<TDbaseField>& fields, const QString& codepage)
{
    QFile::remove(path);
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), codepage.toLatin1().constData());
    if (!h) detail::fail(QStringLiteral("Cannot create table '%1'").arg(path));
    const auto refuse = [&](const QString& why) {
        DBFClose(h);
        QFile::remove(path);
        detail::fail(why);
    };
    for (const TDbaseField& f : fields) {
        const QByteArray name = detail::encodeText(f.Name, codepage);
        int width = f.Width, decimals = f.Decimals;
        switch (f.Type) {
        case 'C':
            if (width < 1 || width > 254)
                refuse(QStringLiteral("Field '%1': width %2").arg(f.Name).arg(width));
            decimals = 0;
            break;
        case 'N':
            if (width < 1 || width > 32 || decimals < 0 || (decimals > 0 && decimals > width - 2))
                refuse(QStringLiteral("Field '%1': width %2,%3").arg(f.Name).arg(width).arg(decimals));
            break;
        case 'D':
            width = 8;
            decimals = 0;
            break;
        case 'L':
            width = 1;
            decimals = 0;
            break;
        default:
            refuse(QStringLiteral("Field '%1': type not supported in dBase tables").arg(f.Name));
        }
        if (DBFAddNativeFieldType(h, name.constData(), f.Type, width, decimals) < 0)
            refuse(QStringLiteral("Cannot add field '%1' to '%2'").arg(f.Name, path));
    }
    DBFClose(h);
    // shapelib names the file by the path without its extension and ".dbf":
    // it takes the name asked for.
    const QFileInfo info(path);
    const QString made = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".dbf");
    if (made != path && QFile::exists(made) && !QFile::rename(made, path)) {
        QFile::remove(made);
        detail::fail(QStringLiteral("Cannot create table '%1'").arg(path));
    }
    if (!QFile::exists(path)) detail::fail(QStringLiteral("Cannot create table '%1'").arg(path));
}

}  // namespace dx::tables
