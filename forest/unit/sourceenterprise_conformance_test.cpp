// The read half of the source conformance suite over the sample unit in the
// enterprise database of the test server (read only), checked with psql.
#include "forest/unit/psqlrows_test.h"

#include "platform/ini/inifile.h"

namespace {

using conformance::TPsqlLevel;
using conformance::TSampled;
using conformance::TStoredRow;

// The unit is LHC_ID 1; the database keys rows by their designations, a
// stand's with its owner.
const TPsqlLevel kLevels[] = {
    {TPlanLevel::Oddeleni, "select odd, odd from t_odd where lhc_id = 1", 1, {"ODD"}},
    {TPlanLevel::Dilec, "select odd, dil from t_dil where lhc_id = 1", 2, {}},
    {TPlanLevel::Porost, "select odd, dil, por, maj_kod from t_por where lhc_id = 1", 3, {"MAJ_KOD"}},
    {TPlanLevel::ZvlSt, "select odd, dil, por, zvl_statut from t_zvs where lhc_id = 1", 4, {}},
    {TPlanLevel::Prekryv, "select odd, dil, por, kategorie from t_kateg where lhc_id = 1", 4, {}},
    {TPlanLevel::Skupina, "select odd, dil, por, psk, psk_p from t_psk where lhc_id = 1", 4, {"PSK_P"}},
    {TPlanLevel::Etaz, "select odd, dil, por, psk, etaz, vek from t_etaz where lhc_id = 1", 5, {"VEK"}},
    {TPlanLevel::Zalesneni,
        "select odd, dil, por, psk, etaz, zal_dr, zal_dr_p from t_zal_dr where lhc_id = 1", 6, {"ZAL_DR_P"}},
    {TPlanLevel::Drevina,
        "select odd, dil, por, psk, etaz, dr_zkr, zast, vyska from t_drevin where lhc_id = 1", 6,
        {"ZAST", "VYSKA"}},
    {TPlanLevel::Poskozeni,
        "select odd, dil, por, psk, etaz, dr_zkr, poskoz_d, poskoz_r from t_poskoz where lhc_id = 1", 7,
        {"POSKOZ_R"}},
    {TPlanLevel::Bezlesi, "select odd, dil, por, bzl, bzl_p from t_bzl where lhc_id = 1", 4, {"BZL_P"}},
    {TPlanLevel::JinyPozemek, "select odd, dil, por, jp, jp_p from t_jp where lhc_id = 1", 4, {"JP_P"}},
};

struct EnterpriseKind {
    static constexpr TTypDatLHP kKind = OraQVT;
    // The database the unit is read from: the shared one, or a copy of its
    // own made for a test that changes rows.
    static inline QString database;
    // The settings of alias QVT: the test server's database "enterprise".
    static QString Copy(const std::function<QString(const QString&)>&)
    {
        dx::ini::TIniFile ini(DvxIniPath());
        const QString db = QStringLiteral("DATABASE");
        ini.WriteString(
            db, QStringLiteral("QVT_HOST"), QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath());
        ini.WriteString(db, QStringLiteral("QVT_USER"), QStringLiteral("dx"));
        UseDatabase(QStringLiteral("enterprise"));
        return QStringLiteral("QVT-Oracle");
    }
    static void UseDatabase(const QString& name)
    {
        database = name;
        dx::ini::TIniFile(DvxIniPath())
            .WriteString(QStringLiteral("DATABASE"), QStringLiteral("QVT_DATABASE"), name);
    }
    static std::vector<TStoredRow> Stored(const QString&, TPlanLevel level)
    {
        for (const TPsqlLevel& q : kLevels)
            if (q.level == level) return conformance::PsqlRows(database, q);
        return {};
    }
    // A stand group shows a designation made from its storeys and keeps the
    // one stored apart.
    static QString KeyOf(TLesniPrvek& r) { return conformance::DesignationKey(r, "PSK_Nactene"); }
    static inline const std::vector<TSampled> kSampled = {{TPlanLevel::Porost, "MAJ_KOD", "MAJ_KOD"},
        {TPlanLevel::Skupina, "PSK_P", "PSK_P"}, {TPlanLevel::Etaz, "VEK", "VEK"},
        {TPlanLevel::Drevina, "ZAST", "ZAST"}, {TPlanLevel::Drevina, "VYSKA", "VYSKA"},
        {TPlanLevel::Poskozeni, "POSKOZ_R", "POSKOZ_R"}, {TPlanLevel::Zalesneni, "ZAL_DR_P", "ZAL_DR_P"},
        {TPlanLevel::Bezlesi, "BZL_P", "BZL_P"}, {TPlanLevel::JinyPozemek, "JP_P", "JP_P"}};

    // The first species row of the unit (no snag) as psql prints its
    // designations.
    static QString FirstSpecies()
    {
        return dx::plandb::test::Psql(conformance::PgSocket(), database,
            QStringLiteral(
                "select odd, dil, por, psk, etaz, dr_zkr from t_drevin where lhc_id = 1 and proc_sous = 0 "
                "order by odd, dil, por, psk, etaz, dr_zkr limit 1"));
    }
    static void Sql(const QString& sql) { dx::plandb::test::Psql(conformance::PgSocket(), database, sql); }

    // In a copy of the database, a second row of the first species' code
    // in its storey, neither row a snag; the key of the row.
    static QString RepeatSpeciesRow(const QString&)
    {
        UseDatabase(conformance::ScratchDatabase(QStringLiteral("enterprise")));
        const QString first = FirstSpecies();
        Sql(QStringLiteral(
            "insert into t_drevin select lhc_id, odd, dil, por, maj_kod, psk, etaz, dr_zkr, 10, "
            "dr_puvod, zast, vyska, tloustka, gen_klas, vyb_str, dr_kval, dr_tvyb, bon_r, bon_a, "
            "dr_zas_ha, dr_zas_cel, imise, dr_tv, dr_to, dr_zas_tab from t_drevin where lhc_id = 1 "
            "and proc_sous = 0 and (odd, dil, por, psk, etaz, dr_zkr) = (%1)")
                .arg(conformance::Literals(first)));
        return conformance::MarksKey(TPlanLevel::Drevina, first.split(QLatin1Char('|')));
    }
    // In a copy of the database whose ZAST holds texts, letters in the
    // first species row.
    static QString DamageValue(const QString&)
    {
        UseDatabase(conformance::ScratchDatabase(QStringLiteral("enterprise")));
        Sql(QStringLiteral("alter table t_drevin alter column zast type text"));
        Sql(QStringLiteral("update t_drevin set zast = 'xy' where lhc_id = 1 and proc_sous = 0 "
                           "and (odd, dil, por, psk, etaz, dr_zkr) = (%1)")
                .arg(conformance::Literals(FirstSpecies())));
        return QStringLiteral("ZAST");
    }
    // In a copy of the database, the column gone from the level's table.
    static void DropColumn(const QString&, TPlanLevel level, const QString& column)
    {
        if (!database.contains(QLatin1String("_scratch_")))
            UseDatabase(conformance::ScratchDatabase(QStringLiteral("enterprise")));
        Sql(QStringLiteral("alter table %1 drop column %2 cascade").arg(TableOf(level), column.toLower()));
    }
    static QStringList Columns(const QString&, TPlanLevel level)
    {
        return conformance::PsqlColumns(database, TableOf(level));
    }
    static QString TableOf(TPlanLevel level)
    {
        return level == TPlanLevel::Drevina ? QStringLiteral("t_drevin") : QString();
    }
};

}  // namespace

namespace conformance {
using EnterpriseKinds = ::testing::Types<EnterpriseKind>;
INSTANTIATE_TYPED_TEST_SUITE_P(Enterprise, SourceReadConformance, EnterpriseKinds);
}  // namespace conformance
