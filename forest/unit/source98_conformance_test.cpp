// The source conformance suites over the 1998 Paradox copy of the sample
// unit, checked with pxlib.
#include "forest/unit/columnmap98_test.h"
#include "forest/unit/pxrows_test.h"
#include "forest/unit/sourceconformance_read_test.h"
#include "forest/unit/sourceconformance_write_test.h"

#include "forest/storage/paradox98/writer98.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables_p.h"
#include "platform/tables/writebatch.h"

#include <array>
#include <string>
#include <utility>

namespace {

// The factory of this kind's sources: the unit data set on the folder, as
// the catalogue opens a unit.
std::unique_ptr<TLesniCelek> Open98Source(const QString& folder)
{
    auto unit = std::make_unique<TLesniCelek>();
    // Only the type is found and the folder opened; nothing here asks for the first compartment.
    unit->NajdiTypDatLHP(false, folder, true, false, true, false);
    return unit;
}

const char* FileOf(TPlanLevel level)
{
    // Indexed by the numeric value of TPlanLevel, so the names must stand in the order of the
    // enum.
    static const char* const files[]
        = {"LHC.DB", "ODDELENI.DB", "DILEC.DB", "POROST.DB", "PREKRYV.DB", "ZvlSt.DB", "BEZLESI.DB",
            "JINE_POZ.DB", "OST_POZ.DB", "PS.DB", "ETAZ.DB", "NAVRH.DB", "DREVINA.DB", "POSKOZ.DB"};
    // Stops the build when a level is added without a file name. It compares lengths only, so two
    // swapped names would still compile.
    static_assert(std::size(files) == size_t(TPlanLevel::Count));
    return files[int(level)];
}

using conformance::TSampled;
using conformance::TStoredRow;

// The rows of a level's table read by pxlib alone; the afforestation rows
// are the proposals of kinds 0 to 7.
std::vector<TPxRow> Rows98(const QString& folder, TPlanLevel level, QStringList* fields = nullptr)
{
    std::vector<TPxRow> rows = PxRows(folder, QLatin1String(FileOf(level)), fields);
    if (level == TPlanLevel::Zalesneni)
        std::erase_if(rows, [](const TPxRow& row) {
            // Both bounds belong to the kept range: kind 7 stays, kinds 8 and -1 are dropped.
            const qint64 kind = PxId(row, "N_DRUH_VYKONU");
            return kind < 0 || kind > 7;
        });
    return rows;
}

// Answers the suites' questions about stored data by reading the tables again with pxlib at each
// call, so the answers show what is on disk and not what an open unit holds in memory. Only the
// members that damage a copy or break a save go through the program's own table and writer code.
struct P98Kind {
    static constexpr TTypDatLHP kKind = vyr98;
    static QString Copy(const std::function<QString(const QString&)>& path)
    {
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC98/" DX_SAMPLE_UNIT), path(QStringLiteral("root/P")));
        // The code lists lie beside the unit folder under the same root. A second call with that
        // root finds them in place and leaves them alone.
        if (!QFileInfo::exists(path(QStringLiteral("root/CISELNIK"))))
            CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC98/CISELNIK"), path(QStringLiteral("root/CISELNIK")));
        return path(QStringLiteral("root/P/data"));
    }
    static std::unique_ptr<TLesniCelek> Open(const QString& folder) { return Open98Source(folder); }
    static int Rows(const QString& folder, TPlanLevel level) { return int(Rows98(folder, level).size()); }
    static std::set<qint64> Ids(const QString& folder, TPlanLevel level)
    {
        // Damage rows are identified by VAZBA. Several rows can share one value and the set keeps
        // it once: two rows with VAZBA 40 count as 2 in Rows but give one entry here.
        const char* column = level == TPlanLevel::Poskozeni ? "VAZBA" : "ID";
        std::set<qint64> ids;
        for (const TPxRow& row : Rows98(folder, level)) ids.insert(PxId(row, column));
        return ids;
    }
    static bool HasRow(const QString& folder, TPlanLevel level, qint64 id)
    {
        // Goes through Ids, so for damage the id asked for is a VAZBA value.
        return Ids(folder, level).count(id) > 0;
    }
    static QStringList Columns(const QString& folder, TPlanLevel level)
    {
        QStringList fields;
        // Called for the column names it puts into fields; the rows are dropped.
        Rows98(folder, level, &fields);
        return fields;
    }
    static QString Cell(const QString& folder, TPlanLevel level, qint64 id, const QString& column)
    {
        for (const TPxRow& row : Rows98(folder, level))
            if (PxId(row, "ID") == id) return PxText(row, column);
        // A marker text, so that a missing row cannot be taken for an empty cell.
        return QStringLiteral("<no row>");
    }

    // The column map knows the editions of its columns.
    static const TColumnDef* PropertyOf(
        TElementClass cls, TPlanLevel level, const QString& column, const TEditionSettings& edition)
    {
        return conformance::PropertyOf98(cls, level, column, edition);
    }
    static constexpr qint64 kOfficeCodeBase = 250000;
    static inline const QStringList kEditionColumns = {};
    // The row-ID counter (and its index) is written as IDs are taken, saved
    // or not.
    static constexpr std::array<const char*, 2> kVolatileFiles {"ID.DB", "ID.PX"};

    static void BreakSaves(TLesniCelek&, const QString&)
    {
        // Ignores the number it is given and throws each time, so a save already fails at its
        // first post. The hook belongs to the writer and not to the unit passed in, and it stays
        // set until MendSaves clears it.
        SetWriter98PostHook([](int) { throw Exception(QStringLiteral("disk full")); });
    }
    static void MendSaves(TLesniCelek&, const QString&) { SetWriter98PostHook({}); }

    static std::vector<TStoredRow> Stored(const QString& folder, TPlanLevel level)
    {
        return PxStoredRows(Rows98(folder, level), level, kSampled);
    }
    static QString KeyOf(TLesniPrvek& r) { return conformance::IdKey(r); }
    // Each entry gives the level, the column in the table and the property of the record to
    // compare it with. The two names can differ, as with N_Plocha and ZAL_P.
    static inline const std::vector<TSampled> kSampled = {{TPlanLevel::Porost, "MAJ_KOD", "MAJ_KOD"},
        {TPlanLevel::Skupina, "PSK_P", "PSK_P"}, {TPlanLevel::Etaz, "VEK", "VEK"},
        {TPlanLevel::Drevina, "ZAST", "ZAST"}, {TPlanLevel::Drevina, "VYSKA", "VYSKA"},
        {TPlanLevel::Poskozeni, "Stupen_poskozeni", "POSKOZ_R"}, {TPlanLevel::Zalesneni, "N_Plocha", "ZAL_P"},
        {TPlanLevel::Bezlesi, "BZL_P", "BZL_P"}, {TPlanLevel::JinyPozemek, "JP_P", "JP_P"}};

    // A second row of the first species' code in its storey; its key.
    static QString RepeatSpeciesRow(const QString& folder) { return PxRepeatSpeciesRow(folder); }
    // ZAST made a text column holding letters in the first species row.
    static QString DamageValue(const QString& folder)
    {
        dx::tables::TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(QStringLiteral("DREVINA.DB"));
        t.Open();
        std::vector<dx::tables::TFieldDef> fields = t.FieldDefs();
        // The definitions are a copy, so they outlive the closing, and the table is not held open
        // by this object while it is restructured.
        t.Close();
        for (dx::tables::TFieldDef& f : fields)
            if (f.Name.compare(QLatin1String("ZAST"), Qt::CaseInsensitive) == 0) {
                // The type belongs to the whole column, so it is changed for the table first; only
                // then can the first row take letters. The width of 3 leaves room for the two
                // written below.
                f.DataType = dx::tables::TFieldType::ftString;
                f.Size = 3;
            }
        t.RestructureTable(fields);
        // Opened again after the restructuring, so that the field below has the new text type.
        t.Open();
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("ZAST")).SetAsString(QStringLiteral("xy"));
        t.Post();
        return QStringLiteral("ZAST");
    }
    static void DropColumn(const QString& folder, TPlanLevel level, const QString& column)
    {
        dx::tables::TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(QLatin1String(FileOf(level)));
        t.Open();
        std::vector<dx::tables::TFieldDef> fields = t.FieldDefs();
        t.Close();
        // Names are compared without regard to case. If no column matches, the table is
        // restructured with the columns it had.
        std::erase_if(fields,
            [&](const dx::tables::TFieldDef& f) { return f.Name.compare(column, Qt::CaseInsensitive) == 0; });
        t.RestructureTable(fields);
    }

    // Killed at the first post (everything still in memory), while the
    // batch's files are written.
    static constexpr int kKillPoints = 2;
    static void KillAt(TLesniCelek&, int point)
    {
        // SIGKILL cannot be caught, so no destructor or handler gets to tidy up. The caller has to
        // run this in a process it can afford to lose.
        if (point == 0) {
            SetWriter98PostHook([](int posts) {
                if (posts == 1) raise(SIGKILL);
            });
            return;
        }
        // Point 0 is handled above, so point 1 takes steps[0]. A step added here needs kKillPoints
        // raised by one as well.
        static const char* const steps[] = {"written"};
        const std::string step = steps[point - 1];
        // The step is captured by value because the hook runs after this function has returned. As
        // a std::string it is compared by its text and not by address, and index 0 limits the kill
        // to the first call for that step.
        dx::tables::detail::setWriteBatchTestHook([step](const char* at, int index) {
            if (at == step && index == 0) raise(SIGKILL);
        });
    }
};

}  // namespace

namespace conformance {
using P98Kinds = ::testing::Types<P98Kind>;
INSTANTIATE_TYPED_TEST_SUITE_P(Paradox98, SourceReadConformance, P98Kinds);
// The same kind also runs the write suite, since this table set can be saved as well as read.
INSTANTIATE_TYPED_TEST_SUITE_P(Paradox98, SourceWriteConformance, P98Kinds);
}  // namespace conformance
