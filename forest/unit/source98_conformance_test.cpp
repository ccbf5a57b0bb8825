// The source conformance suite over the 1998 Paradox copy of the sample
// unit, checked with pxlib.
#include "forest/unit/sourceconformance_test.h"

#include "forest/storage/paradox98/writer98.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables_p.h"
#include "platform/tables/writebatch.h"

#include <array>
#include <string>
#include <utility>

extern "C" {
#include <paradox.h>
}

namespace {

// The factory of this kind's sources: the unit data set on the folder, as
// the catalogue opens a unit.
std::unique_ptr<TLesniCelek> Open98Source(const QString& folder)
{
    auto unit = std::make_unique<TLesniCelek>();
    unit->NajdiTypDatLHP(false, folder, true, false, true, false);
    return unit;
}

const char* FileOf(TPlanLevel level)
{
    static const char* const files[]
        = {"LHC.DB", "ODDELENI.DB", "DILEC.DB", "POROST.DB", "PREKRYV.DB", "ZvlSt.DB", "BEZLESI.DB",
            "JINE_POZ.DB", "OST_POZ.DB", "PS.DB", "ETAZ.DB", "NAVRH.DB", "DREVINA.DB", "POSKOZ.DB"};
    static_assert(std::size(files) == size_t(TPlanLevel::Count));
    return files[int(level)];
}

using TRow = std::map<QString, QVariant>;  // field name upper-cased -> value (null: invalid)

// The rows of a table read by pxlib alone, and its field names.
std::vector<TRow> PxRows(const QString& folder, TPlanLevel level, QStringList* fields = nullptr)
{
    std::vector<TRow> out;
    QString path;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files))
        if (fi.fileName().compare(QLatin1String(FileOf(level)), Qt::CaseInsensitive) == 0)
            path = fi.filePath();
    if (path.isEmpty()) return out;
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, QFile::encodeName(path).constData()) < 0) {
        PX_delete(px);
        ADD_FAILURE() << "pxlib cannot open " << path.toStdString();
        return out;
    }
    pxfield_t* f = PX_get_fields(px);
    const int n = PX_get_num_fields(px);
    if (fields)
        for (int i = 0; i < n; ++i) *fields << QString::fromLatin1(f[i].px_fname);
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        pxval_t** vals = PX_retrieve_record(px, r);
        if (!vals) continue;
        TRow row;
        for (int i = 0; i < n; ++i) {
            pxval_t* v = vals[i];
            QVariant value;
            if (!v->isnull) {
                switch (f[i].px_ftype) {
                case pxfAlpha:
                    value = QString::fromLatin1(v->value.str.val, v->value.str.len);
                    break;
                case pxfShort:
                case pxfLong:
                case pxfAutoInc:
                    value = qint64(v->value.lval);
                    break;
                case pxfNumber:
                case pxfCurrency:
                    value = v->value.dval;
                    break;
                default:
                    break;
                }
            }
            row[QString::fromLatin1(f[i].px_fname).toUpper()] = value;
            if (f[i].px_ftype == pxfAlpha && !v->isnull) px->free(px, v->value.str.val);
            px->free(px, v);
        }
        px->free(px, vals);
        // The afforestation rows are the proposals of kinds 0 to 7.
        const qint64 kind = row[QStringLiteral("N_DRUH_VYKONU")].toLongLong();
        if (level == TPlanLevel::Zalesneni && (kind < 0 || kind > 7)) continue;
        out.push_back(std::move(row));
    }
    PX_close(px);
    PX_delete(px);
    return out;
}

qint64 IdOf(const TRow& row, const char* column)
{
    auto it = row.find(QLatin1String(column));
    return it == row.end() ? -1 : qint64(std::llround(it->second.toDouble()));
}

struct P98Kind {
    static QString Copy(const std::function<QString(const QString&)>& path)
    {
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC98/" DX_SAMPLE_UNIT), path(QStringLiteral("root/P")));
        if (!QFileInfo::exists(path(QStringLiteral("root/CISELNIK"))))
            CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC98/CISELNIK"), path(QStringLiteral("root/CISELNIK")));
        return path(QStringLiteral("root/P/data"));
    }
    static std::unique_ptr<TLesniCelek> Open(const QString& folder) { return Open98Source(folder); }
    static int Rows(const QString& folder, TPlanLevel level) { return int(PxRows(folder, level).size()); }
    static std::set<qint64> Ids(const QString& folder, TPlanLevel level)
    {
        const char* column = level == TPlanLevel::Poskozeni ? "VAZBA" : "ID";
        std::set<qint64> ids;
        for (const TRow& row : PxRows(folder, level)) ids.insert(IdOf(row, column));
        return ids;
    }
    static bool HasRow(const QString& folder, TPlanLevel level, qint64 id)
    {
        return Ids(folder, level).count(id) > 0;
    }
    static QStringList Columns(const QString& folder, TPlanLevel level)
    {
        QStringList fields;
        PxRows(folder, level, &fields);
        return fields;
    }
    static QString Cell(const QString& folder, TPlanLevel level, qint64 id, const QString& column)
    {
        for (const TRow& row : PxRows(folder, level))
            if (IdOf(row, "ID") == id) {
                const QVariant v = row.count(column.toUpper()) ? row.at(column.toUpper()) : QVariant();
                return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 3) : v.toString();
            }
        return QStringLiteral("<no row>");
    }

    // The column map knows the editions of its columns.
    static constexpr qint64 kOfficeCodeBase = 250000;
    static inline const QStringList kEditionColumns = {};
    // The row-ID counter (and its index) is written as IDs are taken, saved
    // or not.
    static constexpr std::array<const char*, 2> kVolatileFiles {"ID.DB", "ID.PX"};

    static void BreakSaves(TLesniCelek&, const QString&)
    {
        SetWriter98PostHook([](int) { throw Exception(QStringLiteral("disk full")); });
    }
    static void MendSaves(TLesniCelek&, const QString&) { SetWriter98PostHook({}); }

    static std::pair<qint64, qint64> RepeatSpeciesRow(const QString& folder)
    {
        dx::tables::TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(QStringLiteral("DREVINA.DB"));
        t.Open();
        t.First();
        const qint64 storey = qint64(t.FieldByName(QStringLiteral("VAZBA")).AsFloat());
        const QString code = t.FieldByName(QStringLiteral("DR_ZKR")).AsString();
        const qint64 repeated = 990001;
        t.Append();
        t.FieldByName(QStringLiteral("ID")).SetAsInteger(int(repeated));
        t.FieldByName(QStringLiteral("VAZBA")).SetAsInteger(int(storey));
        t.FieldByName(QStringLiteral("DR_ZKR")).SetAsString(code);
        t.Post();
        return {storey, repeated};
    }
    static void DropColumn(const QString& folder, TPlanLevel level, const QString& column)
    {
        dx::tables::TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(QLatin1String(FileOf(level)));
        t.Open();
        std::vector<dx::tables::TFieldDef> fields = t.FieldDefs();
        t.Close();
        std::erase_if(fields,
            [&](const dx::tables::TFieldDef& f) { return f.Name.compare(column, Qt::CaseInsensitive) == 0; });
        t.RestructureTable(fields);
    }

    // Killed at the first post (everything still in memory), while the
    // batch's files are written.
    static constexpr int kKillPoints = 2;
    static void KillAt(TLesniCelek&, int point)
    {
        if (point == 0) {
            SetWriter98PostHook([](int posts) {
                if (posts == 1) raise(SIGKILL);
            });
            return;
        }
        static const char* const steps[] = {"written"};
        const std::string step = steps[point - 1];
        dx::tables::detail::setWriteBatchTestHook([step](const char* at, int index) {
            if (at == step && index == 0) raise(SIGKILL);
        });
    }
};

}  // namespace

namespace conformance {
using P98Kinds = ::testing::Types<P98Kind>;
INSTANTIATE_TYPED_TEST_SUITE_P(Paradox98, SourceConformance, P98Kinds);
}  // namespace conformance
