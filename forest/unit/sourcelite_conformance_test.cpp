// The source conformance suites over the SQLite copy of the sample unit,
// checked with the sqlite3 program.
#include "forest/unit/columnmap98_test.h"
#include "forest/unit/sourceconformance_read_test.h"
#include "forest/unit/sourceconformance_write_test.h"

#include "forest/storage/plan/packedrows.h"
#include "forest/storage/sqlite/litemodule.h"
#include "forest/storage/sqlite/sourcelite.h"
#include "platform/tables/detailquery.h"

#include <array>
#include <utility>

namespace {

// The factory of this kind's sources: the unit data set on the folder, as
// the catalogue opens a unit.
std::unique_ptr<TLesniCelek> OpenLiteSource(const QString& folder)
{
    auto unit = std::make_unique<TLesniCelek>();
    // The kind found is not checked here: a folder without a usable plan gives a unit whose kind
    // is not DBlite. The call also records the folder in the ini file under DATA_OBECNE.
    unit->NajdiTypDatLHP(false, folder, true, false, true, false);
    return unit;
}

// DX_SAMPLE_UNIT must be a string literal, as it is joined to its neighbours when compiled.
QString PlanOf(const QString& folder) { return folder + QStringLiteral("/" DX_SAMPLE_UNIT ".s3db"); }

QString TableOf(TPlanLevel level)
{
    // Indexed by the numeric value of TPlanLevel, so the names must follow the order of the enum.
    // The assertion below catches a missing or extra name but not two that are swapped.
    static const char* const tables[] = {"lhc", "Oddeleni", "dilec", "porost", "prekryv", "zvlst", "bezlesi",
        "jine_poz", "ost_poz", "ps", "etaz", "zalesneni", "drevina", "poskoz"};
    static_assert(std::size(tables) == size_t(TPlanLevel::Count));
    return QString::fromLatin1(tables[int(level)]);
}

QString Q(const QString& folder, const QString& sql)
{
    // Joins the output lines into one text. For a query with a single cell that is the cell
    // itself, which is how most callers use it.
    return Sqlite3(PlanOf(folder), sql).join(QLatin1Char('|'));
}

using conformance::TSampled;
using conformance::TStoredRow;

// What the typed suites need to know of this storage. Rows, Ids, Cell and Stored read the file
// through sqlite3 and not through the unit, so an error in the program's own reader cannot hide
// itself by appearing on both sides of a comparison.
struct LiteKind {
    static constexpr TTypDatLHP kKind = DBlite;
    // The fixture copies the SQLite sample unit to root/A.
    static QString Copy(const std::function<QString(const QString&)>& path)
    {
        return path(QStringLiteral("root/A/data"));
    }
    static std::unique_ptr<TLesniCelek> Open(const QString& folder) { return OpenLiteSource(folder); }
    static int Rows(const QString& folder, TPlanLevel level)
    {
        // Output that is not a number, including none at all, turns into 0, so a failed query
        // looks like an empty table.
        return Q(folder, QStringLiteral("select count(*) from \"%1\"").arg(TableOf(level))).toInt();
    }
    static bool HasRow(const QString& folder, TPlanLevel level, qint64 id)
    {
        // Damage rows are looked up by VAZBA, so for that level the answer is whether any row has
        // this VAZBA, not whether one particular row exists.
        const char* column = level == TPlanLevel::Poskozeni ? "VAZBA" : "ID";
        return Q(folder,
                   QStringLiteral("select count(*) from \"%1\" where \"%2\" = %3")
                       .arg(TableOf(level), QLatin1String(column))
                       .arg(id))
                   .toInt()
            > 0;
    }
    static std::set<qint64> Ids(const QString& folder, TPlanLevel level)
    {
        const char* column = level == TPlanLevel::Poskozeni ? "VAZBA" : "ID";
        // Being a set, it keeps one entry for several damage rows with the same VAZBA, so its size
        // can be smaller than what Rows returns.
        std::set<qint64> ids;
        for (const QString& line : Sqlite3(PlanOf(folder),
                 QStringLiteral("select \"%1\" from \"%2\"").arg(QLatin1String(column), TableOf(level))))
            ids.insert(line.toLongLong());
        return ids;
    }
    static QStringList Columns(const QString& folder, TPlanLevel level)
    {
        return Sqlite3(
            PlanOf(folder), QStringLiteral("select name from pragma_table_info('%1')").arg(TableOf(level)));
    }
    static QString Cell(const QString& folder, TPlanLevel level, qint64 id, const QString& column)
    {
        // Selects by ID at every level, unlike HasRow and Ids, which switch to VAZBA for damage.
        return Q(folder,
            QStringLiteral("select \"%1\" from \"%2\" where ID = %3").arg(column, TableOf(level)).arg(id));
    }

    // The plan tables name their columns as the 1998 set does.
    static const TColumnDef* PropertyOf(
        TElementClass cls, TPlanLevel level, const QString& column, const TEditionSettings& edition)
    {
        return conformance::PropertyOf98(cls, level, column, edition);
    }
    static constexpr qint64 kOfficeCodeBase = 3101;
    // Columns read and written only in editions the sample has off: HOS in
    // the VRM and Morvel editions, a stand group's STR_VRS in the Morvel one.
    static inline const QStringList kEditionColumns = {"HOS", "STR_VRS"};
    static constexpr std::array<const char*, 0> kVolatileFiles {};

    static void BreakSaves(TLesniCelek&, const QString& folder)
    {
        // The trigger is stored in the database file, so it also acts on the connection of an open
        // unit. Only inserts into drevina are refused; updates and deletes still pass.
        Sqlite3(PlanOf(folder),
            QStringLiteral("create trigger conformance_refuse before insert on drevina "
                           "begin select raise(abort, 'species refused'); end"));
    }
    static void MendSaves(TLesniCelek&, const QString& folder)
    {
        // Must follow BreakSaves, since dropping a trigger that does not exist is an error in
        // SQLite.
        Sqlite3(PlanOf(folder), QStringLiteral("drop trigger conformance_refuse"));
    }

    static std::vector<TStoredRow> Stored(const QString& folder, TPlanLevel level)
    {
        // The first three columns form the key. Levels other than damage repeat ID in third place
        // so that the sampled values start at index 3 everywhere: for Drevina the list is ID,
        // VAZBA, ID, ZAST, VYSKA, with ZAST at 3 and VYSKA at 4.
        QStringList columns = {QStringLiteral("ID"), QStringLiteral("VAZBA"),
            QLatin1String(level == TPlanLevel::Poskozeni ? "Druh_poskozeni" : "ID")};
        for (const TSampled& s : kSampled)
            if (s.level == level) columns << QLatin1String(s.column);
        if (level == TPlanLevel::Oddeleni) columns << QStringLiteral("ODD");
        QStringList quoted;
        for (const QString& c : columns) quoted << QLatin1Char('"') + c + QLatin1Char('"');
        std::vector<TStoredRow> rows;
        for (const QString& line :
            Sqlite3(PlanOf(folder),
                QStringLiteral("select %1 from \"%2\"").arg(quoted.join(QLatin1Char(',')), TableOf(level)))) {
            // Relies on no selected value containing the separator, which would shift the cells
            // after it. A missing cell reads as empty through value().
            const QStringList v = line.split(QLatin1Char('|'));
            TStoredRow row {
                conformance::IdKey(level, v.value(0).toLongLong(), v.value(1).toLongLong(), v.value(2)), {}};
            for (int i = 3; i < columns.size(); ++i) row.values[columns[i]] = v.value(i);
            rows.push_back(std::move(row));
        }
        return rows;
    }
    static QString KeyOf(TLesniPrvek& r) { return conformance::IdKey(r); }
    // Stored puts the column of each entry into its SQL, so the column must exist in the table of
    // that level. A level with no entry yields rows with the key alone, or with ODD as well for
    // Oddeleni.
    static inline const std::vector<TSampled> kSampled = {{TPlanLevel::Porost, "MAJ_KOD", "MAJ_KOD"},
        {TPlanLevel::Skupina, "PSK_P", "PSK_P"}, {TPlanLevel::Etaz, "VEK", "VEK"},
        {TPlanLevel::Drevina, "ZAST", "ZAST"}, {TPlanLevel::Drevina, "VYSKA", "VYSKA"},
        {TPlanLevel::Poskozeni, "Stupen_poskozeni", "POSKOZ_R"}, {TPlanLevel::Zalesneni, "ZAL_P", "ZAL_P"},
        {TPlanLevel::Bezlesi, "BZL_P", "BZL_P"}, {TPlanLevel::JinyPozemek, "JP_P", "JP_P"}};

    // A second row of the first species' code in its storey; its key.
    static QString RepeatSpeciesRow(const QString& folder)
    {
        const QString first
            = Q(folder, QStringLiteral("select ID || '|' || VAZBA from drevina order by ID limit 1"));
        const qint64 id = first.section(QLatin1Char('|'), 0, 0).toLongLong();
        const qint64 storey = first.section(QLatin1Char('|'), 1, 1).toLongLong();
        // Well above the highest ID, so the copy cannot collide: a maximum of 5000 gives 6000.
        // VAZBA and DR_ZKR are copied from the first row, which puts the same species into the
        // same storey twice.
        const qint64 repeated = Q(folder, QStringLiteral("select max(ID) + 1000 from drevina")).toLongLong();
        Q(folder,
            QStringLiteral("insert into drevina (ID, VAZBA, DR_ZKR, ZAST) select %1, VAZBA, DR_ZKR, ZAST "
                           "from drevina where ID = %2")
                .arg(repeated)
                .arg(id));
        return conformance::IdKey(TPlanLevel::Drevina, repeated, storey);
    }
    static QString DamageValue(const QString& folder)
    {
        // SQLite keeps text that is not a number as text even in a numeric column of an ordinary
        // table, so the bad value really reaches the file. The column name is returned so that the
        // caller knows what was damaged.
        Q(folder, QStringLiteral("update drevina set ZAST = 'x7' where ID = (select min(ID) from drevina)"));
        return QStringLiteral("ZAST");
    }
    static void DropColumn(const QString& folder, TPlanLevel level, const QString& column)
    {
        // SQLite refuses to drop a column that is a primary key or used by an index, so the column
        // passed in must be neither.
        Q(folder, QStringLiteral("alter table \"%1\" drop column \"%2\"").arg(TableOf(level), column));
    }

    // Killed when the first and when the second species row is posted.
    static constexpr int kKillPoints = 2;
    static void KillAt(TLesniCelek& unit, int point)
    {
        static int posts = 0;
        // The counter is static, so it is reset on each call; otherwise posts from an earlier call
        // would count. Point 0 then kills at the first species post and point 1 at the second.
        posts = 0;
        auto* source = dynamic_cast<TLiteUnitSource*>(unit.Source());
        ASSERT_TRUE(source);
        source->Module().RawQuery(TLiteTable::DR).SetBeforePost([point](dx::tables::TDataSet&) {
            // SIGKILL cannot be caught and runs no destructors, so the file stays as a sudden end
            // leaves it. It ends the whole process, so the save has to run in a child process.
            if (posts++ == point) raise(SIGKILL);
        });
    }
};

}  // namespace

namespace conformance {
using LiteKinds = ::testing::Types<LiteKind>;
INSTANTIATE_TYPED_TEST_SUITE_P(Lite, SourceReadConformance, LiteKinds);
INSTANTIATE_TYPED_TEST_SUITE_P(Lite, SourceWriteConformance, LiteKinds);
// The same suites with the species kept packed until touched.
INSTANTIATE_TYPED_TEST_SUITE_P(LitePacked, SourceReadConformance, LiteKinds);
// The prefix LitePacked is what PackedSuites looks for; renaming it here alone would run these
// suites unpacked without any failure to show it.
INSTANTIATE_TYPED_TEST_SUITE_P(LitePacked, SourceWriteConformance, LiteKinds);
}  // namespace conformance

namespace {
class PackedSuites : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        // Suite names look like LitePacked/SourceWriteConformance/0, and the slash in the
        // comparison ties it to the whole prefix. googletest calls this before it builds the
        // fixture, so a unit opened in SetUp already sees the setting.
        SetPlanPacking(QByteArray(test.test_suite_name()).startsWith("LitePacked/"));
    }
    // Switched off after each test, so packing cannot carry over into a suite that expects it off.
    void OnTestEnd(const ::testing::TestInfo&) override { SetPlanPacking(false); }
};
// The variable exists only for its initialiser, which adds the listener during static
// initialisation, before any test runs. googletest takes ownership of the listener, so it is not
// deleted here.
const bool g_packedSuites = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PackedSuites);
    return true;
}();
}  // namespace
