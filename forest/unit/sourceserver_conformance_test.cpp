// The read half of the source conformance suite over the sample unit in the
// server plan database of the test server (read only), checked with psql.
#include "forest/unit/psqlrows_test.h"

#include "platform/ini/inifile.h"

namespace {

using conformance::TPsqlLevel;
using conformance::TSampled;
using conformance::TStoredRow;

// The database keys rows by their designations; compartments and
// sub-compartments are those of the stands.
const TPsqlLevel kLevels[] = {
    {TPlanLevel::Oddeleni,
        "select distinct odd, odd from porost where lhc_kod = " DX_SAMPLE_UNIT " and lhc_kod_id = 1", 1,
        {"ODD"}},
    {TPlanLevel::Dilec,
        "select distinct odd, dil from porost where lhc_kod = " DX_SAMPLE_UNIT " and lhc_kod_id = 1", 2, {}},
    {TPlanLevel::Porost,
        "select odd, dil, por, maj_kod from porost where lhc_kod = " DX_SAMPLE_UNIT " and lhc_kod_id = 1", 3,
        {"MAJ_KOD"}},
    {TPlanLevel::Prekryv,
        "select odd, dil, por, kategorie from prekryv where lhc_kod = " DX_SAMPLE_UNIT " and lhc_kod_id = 1",
        4, {}},
    {TPlanLevel::Skupina,
        "select odd, dil, por, psk, psk_p from porost_skup where lhc_kod = " DX_SAMPLE_UNIT
        " and lhc_kod_id = 1",
        4, {"PSK_P"}},
    {TPlanLevel::Etaz,
        "select odd, dil, por, psk, etaz, vek from etaz where lhc_kod = " DX_SAMPLE_UNIT
        " and lhc_kod_id = 1",
        5, {"VEK"}},
    {TPlanLevel::Zalesneni,
        "select odd, dil, por, psk, etaz, zal_dr, zal_p from drev_zales where lhc_kod = " DX_SAMPLE_UNIT
        " and lhc_kod_id = 1",
        6, {"ZAL_P"}},
    {TPlanLevel::Drevina,
        "select odd, dil, por, psk, etaz, dr_zkr, zast, vyska from drevina where lhc_kod = " DX_SAMPLE_UNIT
        " and lhc_kod_id = 1",
        6, {"ZAST", "VYSKA"}},
    {TPlanLevel::Poskozeni,
        "select odd, dil, por, psk, etaz, dr_zkr, poskoz_d, poskoz_r from skody where lhc_kod "
        "= " DX_SAMPLE_UNIT " and lhc_kod_id = 1",
        7, {"POSKOZ_R"}},
    {TPlanLevel::Bezlesi,
        "select odd, dil, por, bzl, bzl_p from bezlesi where lhc_kod = " DX_SAMPLE_UNIT " and lhc_kod_id = 1",
        4, {"BZL_P"}},
    {TPlanLevel::JinyPozemek,
        "select odd, dil, por, jp, jp_p from jine_poz where lhc_kod = " DX_SAMPLE_UNIT " and lhc_kod_id = 1",
        4, {"JP_P"}},
};

struct ServerPlanKind {
    static constexpr TTypDatLHP kKind = OraIDC;
    // The database the unit is read from: the shared one, or a copy of its
    // own made for a test that changes rows.
    static inline QString database;
    // The settings of alias LHP: the test server's database "serverplan".
    static QString Copy(const std::function<QString(const QString&)>&)
    {
        dx::ini::TIniFile ini(DvxIniPath());
        const QString db = QStringLiteral("DATABASE");
        ini.WriteString(
            db, QStringLiteral("LHP_HOST"), QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath());
        ini.WriteString(db, QStringLiteral("LHP_USER"), QStringLiteral("dx"));
        UseDatabase(QStringLiteral("serverplan"));
        return QStringLiteral("ALIAS");
    }
    static void UseDatabase(const QString& name)
    {
        database = name;
        dx::ini::TIniFile(DvxIniPath())
            .WriteString(QStringLiteral("DATABASE"), QStringLiteral("LHP_DATABASE"), name);
    }
    static std::vector<TStoredRow> Stored(const QString&, TPlanLevel level)
    {
        for (const TPsqlLevel& q : kLevels)
            if (q.level == level) return conformance::PsqlRows(database, q);
        return {};
    }
    static QString KeyOf(TLesniPrvek& r) { return conformance::DesignationKey(r); }
    static inline const std::vector<TSampled> kSampled = {{TPlanLevel::Porost, "MAJ_KOD", "MAJ_KOD"},
        {TPlanLevel::Skupina, "PSK_P", "PSK_P"}, {TPlanLevel::Etaz, "VEK", "VEK"},
        {TPlanLevel::Drevina, "ZAST", "ZAST"}, {TPlanLevel::Drevina, "VYSKA", "VYSKA"},
        {TPlanLevel::Poskozeni, "POSKOZ_R", "POSKOZ_R"}, {TPlanLevel::Zalesneni, "ZAL_P", "ZAL_P"},
        {TPlanLevel::Bezlesi, "BZL_P", "BZL_P"}, {TPlanLevel::JinyPozemek, "JP_P", "JP_P"}};

    // The first species row of the unit as psql prints its designations.
    static QString FirstSpecies()
    {
        return dx::plandb::test::Psql(conformance::PgSocket(), database,
            QStringLiteral(
                "select odd, dil, por, psk, etaz, dr_zkr from drevina where lhc_kod = " DX_SAMPLE_UNIT
                " and lhc_kod_id = 1 order by odd, dil, por, psk, etaz, dr_zkr limit 1"));
    }
    static void Sql(const QString& sql) { dx::plandb::test::Psql(conformance::PgSocket(), database, sql); }

    // In a copy of the database whose species table lost its key, the
    // first species row twice; the key of its record.
    static QString RepeatSpeciesRow(const QString&)
    {
        UseDatabase(conformance::ScratchDatabase(QStringLiteral("serverplan")));
        Sql(QStringLiteral("alter table drevina drop constraint drevina_pkey cascade"));
        const QString first = FirstSpecies();
        Sql(QStringLiteral("insert into drevina select * from drevina where lhc_kod = " DX_SAMPLE_UNIT
                           " and lhc_kod_id = 1 and (odd, dil, por, psk, etaz, dr_zkr) = (%1)")
                .arg(conformance::Literals(first)));
        return conformance::MarksKey(TPlanLevel::Drevina, first.split(QLatin1Char('|')));
    }
    // In a copy of the database whose ZAST holds texts, letters in the
    // first species row.
    static QString DamageValue(const QString&)
    {
        UseDatabase(conformance::ScratchDatabase(QStringLiteral("serverplan")));
        Sql(QStringLiteral("alter table drevina alter column zast type text"));
        Sql(QStringLiteral("update drevina set zast = 'xy' where lhc_kod = " DX_SAMPLE_UNIT
                           " and lhc_kod_id = 1 and (odd, dil, por, psk, etaz, dr_zkr) = (%1)")
                .arg(conformance::Literals(FirstSpecies())));
        return QStringLiteral("ZAST");
    }
    // In a copy of the database, the column gone from the level's table.
    static void DropColumn(const QString&, TPlanLevel level, const QString& column)
    {
        if (!database.contains(QLatin1String("_scratch_")))
            UseDatabase(conformance::ScratchDatabase(QStringLiteral("serverplan")));
        Sql(QStringLiteral("alter table %1 drop column %2 cascade").arg(TableOf(level), column.toLower()));
    }
    static QStringList Columns(const QString&, TPlanLevel level)
    {
        return conformance::PsqlColumns(database, TableOf(level));
    }
    static QString TableOf(TPlanLevel level)
    {
        return level == TPlanLevel::Drevina ? QStringLiteral("drevina") : QString();
    }
};

}  // namespace

namespace conformance {
using ServerPlanKinds = ::testing::Types<ServerPlanKind>;
INSTANTIATE_TYPED_TEST_SUITE_P(ServerPlan, SourceReadConformance, ServerPlanKinds);
}  // namespace conformance
