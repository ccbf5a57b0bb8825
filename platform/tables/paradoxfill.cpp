// FillParadoxTable: loads rows into a Paradox table in one pass (see
// paradoxfill.h). The table is read for its layout only; the new file is
// built beside it, a run of blocks at a time, and copied over it when
// complete, so a failure leaves the table as it was.
#include "platform/tables/paradoxfill.h"

#include "platform/encoding/codepage.h"
#include "platform/tables/paradoxformat.h"
#include "platform/tables/tables_p.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

extern "C" {
#include <paradox.h>
}

#include <algorithm>

namespace dx::tables {

namespace {

thread_local QString g_fillError;

void fillErrorHandler(pxdoc_t*, int, const char* msg, void*) { g_fillError = QString::fromLocal8Bit(msg); }

struct TPxHandle {
    pxdoc_t* px = PX_new2(fillErrorHandler, nullptr, nullptr, nullptr);
    ~TPxHandle()
    {
        if (px) {
            PX_close(px);
            PX_delete(px);
        }
    }
    TPxHandle() = default;
    TPxHandle(const TPxHandle&) = delete;
    TPxHandle& operator=(const TPxHandle&) = delete;
};

struct TLayoutField {
    QByteArray name;
    char type = 0;
    int length = 0;
    TFieldDef def;
};

TFieldType layoutType(char type, const QByteArray& name, const QString& path)
{
    switch (type) {
    case pxfAlpha:
        return TFieldType::ftString;
    case pxfShort:
        return TFieldType::ftSmallint;
    case pxfLong:
        return TFieldType::ftInteger;
    case pxfNumber:
        return TFieldType::ftFloat;
    case pxfCurrency:
        return TFieldType::ftCurrency;
    case pxfLogical:
        return TFieldType::ftBoolean;
    case pxfDate:
        return TFieldType::ftDate;
    default:
        detail::fail(QStringLiteral("Table '%1', field '%2': field type not supported when filling")
                         .arg(path, QString::fromLatin1(name)));
    }
}

// Copies a file's bytes over another's (in place, so locks stay valid).
void copyOver(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        detail::fail(QStringLiteral("Cannot write table '%1'").arg(to));
    const QByteArray bytes = in.readAll();
    if (out.write(bytes) != bytes.size() || !out.flush())
        detail::fail(QStringLiteral("Cannot write table '%1'").arg(to));
}

}  // namespace

void FillParadoxTable(const QString& path, const std::vector<std::vector<QVariant>>& rows)
{
    detail::checkParadoxFile(path);
    // The layout of the table.
    std::vector<TLayoutField> fields;
    int primaryKeys = 0;
    int codePage = 0;
    QByteArray tableName;
    {
        TPxHandle doc;
        if (!doc.px || PX_open_file(doc.px, QFile::encodeName(path).constData()) < 0)
            detail::fail(QStringLiteral("Cannot open table '%1': %2").arg(path, g_fillError));
        pxhead_t* head = doc.px->px_head;
        primaryKeys = head->px_filetype == pxfFileTypIndexDB ? head->px_primarykeyfields : 0;
        codePage = head->px_doscodepage;
        if (head->px_tablename) tableName = head->px_tablename;
        pxfield_t* pf = PX_get_fields(doc.px);
        for (int i = 0; i < PX_get_num_fields(doc.px); ++i) {
            TLayoutField f;
            f.name = pf[i].px_fname;
            f.type = pf[i].px_ftype;
            f.length = pf[i].px_flen;
            f.def.Name = QString::fromLatin1(f.name);
            f.def.DataType = layoutType(f.type, f.name, path);
            f.def.Size = f.type == pxfAlpha ? f.length : 0;
            fields.push_back(f);
        }
    }
    const QByteArray cpName = codePage > 0 ? QByteArray("CP") + QByteArray::number(codePage) : "CP1250";

    // The values in the fields' types, then in key order.
    std::vector<std::vector<QVariant>> values;
    values.reserve(rows.size());
    for (const auto& row : rows) {
        if (row.size() > fields.size())
            detail::fail(
                QStringLiteral("Table '%1': a row has more values than the table has fields").arg(path));
        std::vector<QVariant> v(fields.size());
        for (size_t i = 0; i < row.size(); ++i) {
            // A text is never cut silently: a longer one is refused.
            if (fields[i].type == pxfAlpha && row[i].isValid() && !row[i].isNull()
                && dx::encoding::toCodePage(row[i].toString(), cpName.constData()).size() > fields[i].length)
                detail::fail(
                    QStringLiteral("Table '%1', field '%2': the text \"%3\" is longer than %4 characters")
                        .arg(path, fields[i].def.Name, row[i].toString())
                        .arg(fields[i].length));
            // The field layer's message names the value and the field; the
            // caller loading many tables also needs to know which one.
            try {
                v[i] = detail::coerce(row[i], fields[i].def);
            } catch (const EDatabaseError& e) {
                detail::fail(QStringLiteral("Table '%1': %2").arg(path, e.Message()));
            }
        }
        values.push_back(std::move(v));
    }
    auto keyCompare = [&](const std::vector<QVariant>& a, const std::vector<QVariant>& b) {
        for (int k = 0; k < primaryKeys; ++k) {
            const int c
                = detail::compareValues(a[size_t(k)], b[size_t(k)], fields[size_t(k)].def.DataType, false);
            if (c != 0) return c;
        }
        return 0;
    };
    std::stable_sort(
        values.begin(), values.end(), [&](const auto& a, const auto& b) { return keyCompare(a, b) < 0; });
    for (size_t i = 1; primaryKeys > 0 && i < values.size(); ++i)
        if (keyCompare(values[i - 1], values[i]) == 0)
            detail::fail(QStringLiteral("Table '%1': two rows have the same primary key").arg(path));

    // The new file beside the table.
    const QFileInfo fi(path);
    QTemporaryFile tmp(fi.path() + QStringLiteral("/.dxfillXXXXXX.db"));
    if (!tmp.open()) detail::fail(QStringLiteral("Cannot write to the folder of '%1'").arg(path));
    const QString tmpPath = tmp.fileName();
    tmp.close();
    QFile::remove(tmpPath);
    const QString tmpIndex
        = fi.path() + QLatin1Char('/') + QFileInfo(tmpPath).completeBaseName() + QStringLiteral(".PX");
    struct TCleanup {
        QString a, b;
        ~TCleanup()
        {
            QFile::remove(a);
            QFile::remove(b);
        }
    } cleanup {tmpPath, tmpIndex};
    // The new file is laid out block by block as a table's rewrite is
    // (pxlib would seek and rewrite the header for every record).
    std::vector<TFieldDef> defs;
    defs.reserve(fields.size());
    for (const TLayoutField& f : fields) defs.push_back(f.def);
    detail::writeParadox(tmpPath, defs, primaryKeys, QString::fromLatin1(cpName), QString(),
        detail::decodeText(tableName, QString::fromLatin1(cpName)), values);
    copyOver(tmpPath, path);
    if (primaryKeys > 0)
        copyOver(tmpIndex, fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".PX"));
}

}  // namespace dx::tables
