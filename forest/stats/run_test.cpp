// The statistics run over the sample unit (SQLite and its 1998 Paradox
// copy): the tables written into "vypocty" checked with ogrinfo and pxlib
// against what the sqlite3 program sums over the plan database; the unit's
// statistic sets and element counters.
#include "forest/stats/statistics.h"

#include "core/model/properties.h"

#include "forest/stats/ageclasses.h"
#include "forest/stats/damagestats.h"
#include "forest/stats/natureprotection.h"
#include "forest/stats/registration.h"
#include "forest/stats/seedstands.h"
#include "forest/stats/sitestats.h"
#include "forest/stats/stattables_test.h"
#include "forest/stats/targetsets.h"
#include "forest/unit/unitfixture_test.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

class StatisticsRun : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterForestStatsClasses();
    }
    // What the sqlite3 program prints, each line split at "|".
    std::vector<QStringList> Query(const QString& sql) const
    {
        std::vector<QStringList> rows;
        for (const QString& line : Sqlite3(LitePlan(), sql)) rows.push_back(line.split(QLatin1Char('|')));
        return rows;
    }
    int Count(const QString& table) const
    {
        return Sqlite3(LitePlan(), QStringLiteral("select count(*) from ") + table).value(0).toInt();
    }
    QStringList Errors() const
    {
        QStringList out;
        for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::Message))
            if (i.messageKind != dx::ui::MessageKind::Information) out << i.text;
        return out;
    }
};

// The storey areas per age class (18 and older folded into 17) and per
// pair of periods, as GROUP BY sums them.
const char* const kVekSql = "select min(min((VEK + 9) / 10, 30), 17), sum(ETAZ_PP) from etaz "
                            "where (VEK + 9) / 10 > 0 group by 1 order by 1";
const char* const kObmytiSql = "select coalesce(OBMYTI, 0), coalesce(OBN_DOBA, 0), sum(ETAZ_PP) from etaz "
                               "group by 1, 2 order by 1, 2";

class StatisticsRunKinds : public StatisticsRun, public ::testing::WithParamInterface<bool> { };

TEST_P(StatisticsRunKinds, AgeClassTablesAgreeWithGroupBy)
{
    const bool paradox = GetParam();
    const QString data = paradox ? CopyP98(QStringLiteral("P")) : LiteData();
    auto u = Open(data);
    ASSERT_TRUE(u->Source());
    const int heldBefore = u->LHC()->Oddeleni()->ODD();
    const QString ext = paradox ? QStringLiteral(".db") : QStringLiteral(".dbf");
    const QString vypocty = QDir(data).filePath(QStringLiteral("vypocty"));

    // Twice over the SQLite unit: the second run must give the first's table.
    QList<TReadTable> runs;
    for (int run = 0; run < (paradox ? 1 : 2); ++run) {
        const QStringList written = ProvedStatistiky(*u, {QStringLiteral("plochyvek_stmn")});
        ASSERT_EQ(written.size(), 2) << Errors().join('\n').toStdString();
        EXPECT_EQ(QFileInfo(written[0]).fileName(), QStringLiteral("plVek") + ext);
        EXPECT_EQ(QFileInfo(written[1]).fileName(), QStringLiteral("ObmObnD") + ext);
        EXPECT_EQ(QFileInfo(written[0]).absolutePath(), QFileInfo(vypocty).absoluteFilePath());
        const TReadTable plVek = ReadResultTable(written[0]);
        ASSERT_TRUE(plVek.ok);
        EXPECT_EQ(plVek.fields, (QStringList {"VEK_ST", "PLOCHA", "NORPLOCH", "PODKNOR"}));
        if (paradox) {
            EXPECT_EQ(plVek.primaryKeys, 1);
        }
        ASSERT_EQ(plVek.rows.size(), 17u);
        // Every class of the plan database with its area; the others 0.
        QMap<int, double> expected;
        for (const QStringList& r : Query(QString::fromLatin1(kVekSql)))
            expected.insert(r[0].toInt(), r[1].toDouble());
        ASSERT_FALSE(expected.isEmpty());
        double normal = 0, real = 0;
        for (size_t i = 0; i < 17; ++i) {
            const int trida = plVek.rows[i][0].toInt();
            EXPECT_EQ(trida, int(i) + 1);
            EXPECT_NEAR(plVek.rows[i][1].toDouble(), expected.value(trida), 1e-5) << "class " << trida;
            normal += plVek.rows[i][2].toDouble();
            real += plVek.rows[i][1].toDouble();
        }
        // The normal areas spread the whole area of the periods.
        double allAreas = 0;
        const auto obmyti = Query(QString::fromLatin1(kObmytiSql));
        for (const QStringList& r : obmyti) allAreas += r[2].toDouble();
        EXPECT_NEAR(normal, allAreas, 1e-3);
        EXPECT_GT(real, 0);

        const TReadTable obm = ReadResultTable(written[1]);
        ASSERT_EQ(obm.rows.size(), obmyti.size());
        for (size_t i = 0; i < obmyti.size(); ++i) {
            EXPECT_EQ(obm.rows[i][0].toInt(), obmyti[i][0].toInt()) << i;
            EXPECT_EQ(obm.rows[i][1].toInt(), obmyti[i][1].toInt()) << i;
            EXPECT_NEAR(obm.rows[i][2].toDouble(), obmyti[i][2].toDouble(), 1e-5) << i;
        }
        runs << plVek;
    }
    // The second run gives the same table: nothing of the first is added to.
    EXPECT_EQ(runs.first().rows, runs.last().rows);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    // The compartment held before the run is held again.
    EXPECT_EQ(u->LHC()->Oddeleni()->ODD(), heldBefore);
    // Only the tables of the run, nothing temporary, are left.
    QStringList left = QDir(vypocty).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.sort(Qt::CaseInsensitive);
    EXPECT_EQ(left,
        paradox ? (QStringList {"ObmObnD.db", "plVek.db", "plVek.PX"})
                : (QStringList {"ObmObnD.cpg", "ObmObnD.dbf", "plVek.cpg", "plVek.dbf"}));
}

TEST_P(StatisticsRunKinds, StoreyListsKeepTheirDesignations)
{
    const bool paradox = GetParam();
    auto u = Open(paradox ? CopyP98(QStringLiteral("P")) : LiteData());
    const QStringList written = ProvedStatistiky(*u,
        {QStringLiteral("LEtazStup1MN"), QStringLiteral("LEtazStup1DrevMN"),
            QStringLiteral("LViceEtazStupVseMN")});
    ASSERT_EQ(written.size(), 3) << Errors().join('\n').toStdString();
    const TReadTable etSt1 = ReadResultTable(written[0]);
    const TReadTable etSt1Dr = ReadResultTable(written[1]);
    const TReadTable vse = ReadResultTable(written[2]);
    EXPECT_EQ(int(etSt1.rows.size()), Count(QStringLiteral("etaz where (VEK + 9) / 10 = 1")));
    EXPECT_EQ(int(etSt1Dr.rows.size()),
        Count(QStringLiteral("drevina d join etaz e on d.VAZBA = e.ID where (e.VEK + 9) / 10 = 1")));
    EXPECT_EQ(int(vse.rows.size()),
        Count(QStringLiteral("etaz e where (select count(*) from etaz f where f.VAZBA = e.VAZBA) > 1")));
    // The designations as the plan database holds them (blanks around them
    // aside), none cut.
    QSet<QString> stored;
    for (const QStringList& r :
        Query(QStringLiteral("select ODD, trim(DIL), trim(POR), trim(PSK), trim(ETAZ) from etaz")))
        stored.insert(r.join(QLatin1Char('|')));
    ASSERT_FALSE(etSt1.rows.empty());
    for (const auto& row : etSt1.rows) {
        QStringList parts;
        for (size_t k = 0; k < 5; ++k) parts << row[k].toString().trimmed();
        const QString key = parts.join(QLatin1Char('|'));
        EXPECT_TRUE(stored.contains(key)) << key.toStdString();
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Units, StatisticsRunKinds, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? std::string("Paradox1998") : std::string("SQLite"); });

TEST_F(StatisticsRun, NothingRunsThatWouldLoseOrNotExist)
{
    auto u = Open(LiteData());
    const QString vypocty = QDir(LiteData()).filePath(QStringLiteral("vypocty"));
    struct Case {
        const char* name;
        QStringList names;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"unknown statistic", {QStringLiteral("PlochyVEK_STMN"), QStringLiteral("Nic")}, {}},
        // A table's name is not a statistic's.
        {"table name for a statistic", {QStringLiteral("PlochyOLH")}, {}},
        // A stand deleted and nothing else changed: the deletion is unsaved too.
        {"unsaved deletion in the held compartment", {QStringLiteral("PlochyVEK_STMN")},
            [&] {
                auto* dilec = dynamic_cast<TDilec*>(u->LHC()->Oddeleni()->DilecMN()->Get(0));
                ASSERT_TRUE(dilec);
                auto* porost = dynamic_cast<TPorost*>(dilec->PorostMN()->Get(0));
                ASSERT_TRUE(porost);
                dilec->PresunDoSmazPorost(porost);
                ASSERT_FALSE(u->LHC()->Oddeleni()->BylEditovanNeboNoveVytvorenRekurz());
            }},
        {"unsaved changes of the held compartment", {QStringLiteral("PlochyVEK_STMN")},
            [&] { u->LHC()->Oddeleni()->SetBylEditovan(true); }},
    };
    for (const Case& c : cases) {
        if (c.before) c.before();
        const int messages = Messages();
        EXPECT_TRUE(ProvedStatistiky(*u, c.names).isEmpty()) << c.name;
        EXPECT_EQ(Messages(), messages + 1) << c.name;
        // A stop is told as an error: a script run ends as failed.
        const auto shown = m_ui.interactions(dx::ui::Interaction::Kind::Message);
        EXPECT_EQ(shown.back().messageKind, dx::ui::MessageKind::Error) << c.name;
        EXPECT_FALSE(QFileInfo::exists(vypocty)) << c.name;
    }
}

// Units kept in the exchange files or in LHP 160 files are only read: the
// statistics run over them all the same (a compartment read is not taken
// for an edited one), and as they have no folder for result tables none is
// written anywhere, neither beside the files nor in the current folder; the
// user is told. Without a folder of share tables the target sets' species
// are completed from the default shares, with their total row, and nothing
// more is said.
class StatisticsRunReadOnly : public StatisticsRun, public ::testing::WithParamInterface<bool> { };

TEST_P(StatisticsRunReadOnly, ComputesAndWritesNoTables)
{
    const bool lhp160 = GetParam();
    const QString data = lhp160 ? Copy160(QStringLiteral("G")) : CopyFst(QStringLiteral("F"));
    auto u = Open(data);
    ASSERT_TRUE(u->Source());
    const int heldBefore = u->LHC()->Oddeleni()->ODD();
    const auto before = TreeHashes(Path(QStringLiteral("root")));
    // The current folder, where a table named by no folder would land.
    QTemporaryDir current;
    const QString wasCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    ASSERT_TRUE(u->PHSNazev().isEmpty());
    const QStringList written
        = ProvedStatistiky(*u, {QStringLiteral("PlochyVEK_STMN"), QStringLiteral("PlochyCilHSDrevMN")});
    QDir::setCurrent(wasCurrent);

    EXPECT_TRUE(written.isEmpty()) << written.join('\n').toStdString();
    EXPECT_TRUE(
        QDir(current.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(TreeHashes(Path(QStringLiteral("root"))), before);
    // Told once, as a warning: the statistics were computed.
    const auto shown = m_ui.interactions(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(shown.size(), 1u) << Errors().join('\n').toStdString();
    EXPECT_EQ(shown[0].messageKind, dx::ui::MessageKind::Warning);
    EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8("tabulky se nezapisují")))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(lhp160 ? QStringLiteral("LHP160") : QStringLiteral("IsKvo99")));

    // Every compartment was added: the exchange copy holds the storeys of
    // the plan database whole.
    auto* vek = dynamic_cast<TPlochyVEK_STMN*>(u->StatistickaMnozinaKdyzJe(QStringLiteral("PlochyVEK_STMN")));
    ASSERT_TRUE(vek);
    QMap<int, double> computed;
    for (int i = 0; i < vek->Count(); ++i) {
        auto* item = dynamic_cast<TPlochyVEK_ST*>(vek->Get(i));
        ASSERT_TRUE(item);
        computed[std::min(item->nVEK_ST, 17)] += item->nPlocha1;
    }
    double total = 0;
    for (const QStringList& r : Query(QString::fromLatin1(kVekSql))) {
        total += r[1].toDouble();
        if (!lhp160) {
            EXPECT_NEAR(computed.value(r[0].toInt()), r[1].toDouble(), 1e-5)
                << "class " << r[0].toStdString();
        }
    }
    double computedTotal = 0;
    for (double a : computed) computedTotal += a;
    EXPECT_GT(computedTotal, total / 2);
    EXPECT_EQ(u->LHC()->Oddeleni()->ODD(), heldBefore);

    // The target sets completed from the default shares (these copies keep
    // no target set: all in set 0, which has none), and one total row.
    auto* cil
        = dynamic_cast<TPlochyCilHSDrevMN*>(u->StatistickaMnozinaKdyzJe(QStringLiteral("PlochyCilHSDrevMN")));
    ASSERT_TRUE(cil);
    int totals = 0, sets = 0;
    for (int i = 0; i < cil->Count(); ++i) {
        auto* item = dynamic_cast<TPlochyCilHSDrev*>(cil->Get(i));
        ASSERT_TRUE(item);
        if (item->nCilHS == QStringLiteral("Celkem")) {
            ++totals;
            continue;
        }
        ++sets;
        int shares = 0;
        for (const TCilHSDrevRadek& r : VychoziCilHSDrev())
            shares += QString::fromLatin1(r.cilHS).toInt() == item->nCilHS.toInt();
        EXPECT_EQ(item->MaxDrev(), shares) << item->nCilHS.toStdString();
    }
    EXPECT_GT(sets, 0);
    EXPECT_EQ(totals, 1);
}

INSTANTIATE_TEST_SUITE_P(Units, StatisticsRunReadOnly, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? std::string("Lhp160") : std::string("Exchange"); });

TEST_F(StatisticsRun, ScriptToolRunsOverItsInput)
{
    auto u = Open(LiteData());
    TVypocetStatistik tool;
    tool.SetPropertyNumber(0, QStringLiteral("KubikyVEK_STdrevMN;KubikySousiMN"));
    tool.SetInput(u.get());
    tool.DoIt();
    const QStringList lines = tool.Result.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << tool.Result.toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("/vypocty/KubVekDr.dbf")));
    const TReadTable kub = ReadResultTable(lines[0]);
    // The growing stock of the storeys with a class, per species.
    QMap<QString, double> expected;
    for (const QStringList& r :
        Query(QStringLiteral("select trim(d.DR_ZKR), sum(d.DR_ZAS_CELK) from drevina d join "
                             "etaz e on d.VAZBA = e.ID where (e.VEK + 9) / 10 > 0 group by 1")))
        expected.insert(r[0], r[1].toDouble());
    double total = 0;
    for (const auto& row : kub.rows) total += row[18].toDouble();
    double expectedTotal = 0;
    for (double v : expected) expectedTotal += v;
    EXPECT_EQ(total, expectedTotal);
    EXPECT_EQ(tool.Output(), u.get());
}

// ---- the unit's statistic sets and element counters -----------------------------------------

TEST_F(StatisticsRun, UnitMakesItsSetsOnceAndFreesThem)
{
    auto u = Open(LiteData());
    TLesniMnozina* vek = u->StatistickaMnozina(QStringLiteral("PlochyVEK_STMN"));
    ASSERT_TRUE(dynamic_cast<TPlochyVEK_STMN*>(vek));
    // The published property gives the same set, found among the children.
    EXPECT_EQ(u->GetPropertyStringByName(QStringLiteral("plochyVEK_STMN")), ElementHandleText(vek));
    EXPECT_EQ(u->StatistickaMnozina(QStringLiteral("PLOCHYVEK_STMN")), vek);
    EXPECT_GE(u->IndexOf(vek), 0);
    // Every statistic property of the unit makes its set, of a statistic.
    for (const QString& name : StatisticSetProperties())
        EXPECT_TRUE(dynamic_cast<TStatistikaMN*>(u->StatistickaMnozina(name))) << name.toStdString();
    EXPECT_TRUE(dynamic_cast<TPlochyOLHMN*>(u->StatistickaMnozina(QStringLiteral("PlochyOLHMN"))));
    EXPECT_TRUE(
        dynamic_cast<TSkupinyOchrPrirMN*>(u->StatistickaMnozina(QStringLiteral("skupinyochrprirmn"))));
    auto* byTarget = dynamic_cast<TPlochyLesnichTypuMN*>(
        u->StatistickaMnozina(QStringLiteral("PlochyLesnichTypuCil_HSMN")));
    ASSERT_TRUE(byTarget);
    EXPECT_TRUE(byTarget->PodleCilHS);
    EXPECT_EQ(u->StatistickaMnozina(QStringLiteral("Nic")), nullptr);
    EXPECT_EQ(StatisticSetProperties().size(), 63);
    // smazVypocty frees the sets but keeps the seed stands.
    TLesniMnozina* seed = u->StatistickaMnozina(QStringLiteral("UznanePorostyMN"));
    u->smazVypocty();
    EXPECT_EQ(u->StatistickaMnozinaKdyzJe(QStringLiteral("PlochyVEK_STMN")), nullptr);
    EXPECT_EQ(u->StatistickaMnozinaKdyzJe(QStringLiteral("UznanePorostyMN")), seed);
    TLesniMnozina* fresh = u->StatistickaMnozina(QStringLiteral("PlochyVEK_STMN"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->Count(), kVekoveTridy);
}

TEST_F(StatisticsRun, CountersOverTheWholeUnit)
{
    const QString p98 = CopyP98(QStringLiteral("P"));
    const int species = Count(QStringLiteral("drevina"));
    const int clearings
        = Count(QStringLiteral("etaz e where not exists (select 1 from drevina d where d.VAZBA = e.ID)"));
    for (const QString& data : {LiteData(), p98}) {
        auto u = Open(data);
        const int held = u->LHC()->Oddeleni()->ODD();
        const TPoctyPrvku n = u->SpoctiPrvky();
        EXPECT_EQ(n.skupin, Count(QStringLiteral("ps")));
        EXPECT_EQ(n.bezlesi, Count(QStringLiteral("bezlesi")));
        EXPECT_EQ(n.jinychPozemku, Count(QStringLiteral("jine_poz")));
        EXPECT_EQ(n.ostatnich, Count(QStringLiteral("ost_poz")));
        EXPECT_EQ(n.drevinAHolin, species + clearings);
        // Every group and land record counts at least its one parcel part.
        EXPECT_GE(n.castParcelyVPsk, n.skupin);
        EXPECT_GE(n.castParcelyVBzl, n.bezlesi);
        EXPECT_GE(n.castParcelyVJp, n.jinychPozemku);
        EXPECT_EQ(u->GetPropertyLongIntByName(QStringLiteral("PocetSkupin")), n.skupin);
        // The compartment held stays, and a walk goes on after it.
        EXPECT_EQ(u->LHC()->Oddeleni()->ODD(), held);
        u->nactiOddeleni();
        EXPECT_NE(u->LHC()->Oddeleni()->ODD(), held);
    }
}

TEST_F(StatisticsRun, UnitWithoutStandGroupsCountsNone)
{
    Sqlite3(LitePlan(), QStringLiteral("delete from drevina; delete from etaz; delete from ps;"));
    auto u = Open(LiteData());
    const TPoctyPrvku n = u->SpoctiPrvky();
    EXPECT_EQ(n.skupin, 0);
    EXPECT_EQ(n.castParcelyVPsk, 0);
    EXPECT_EQ(n.drevinAHolin, 0);
    EXPECT_EQ(n.bezlesi, Count(QStringLiteral("bezlesi")));
}

// Every item of a statistic's set with every published value, one line each.
QStringList ItemsOf(TLesniMnozina* set)
{
    QStringList out;
    if (!set) return out;
    for (int i = 0; i < set->Count(); ++i) {
        TElement* e = set->Get(i);
        QStringList values {e->GetName()};
        const TClassInfo& cls = e->ClassType();
        for (int p = 0; p < cls.PropCount(); ++p)
            if (const TPropInfo* prop = cls.PropAt(p); prop && prop->CanRead())
                values << prop->name + QLatin1Char('=') + PropValueToText(e, *prop);
        out << values.join(QLatin1Char(' '));
    }
    return out;
}

TEST_F(StatisticsRun, EveryStatisticReadByItsPlanAsByAWholeRead)
{
    const char* const names[] = {"PlochyVEK_STMN", "PlochyObmytObnDobaMN", "KubikyVEK_STdrevMN",
        "KubikySousiMN", "UznanePorostyMN", "LEtazStup1MN", "LEtazStup1DrevMN", "LViceEtazStup1aMN",
        "LViceEtazStup2aMN", "LViceEtazStup3aMN", "LViceEtazStup4aMN", "LViceEtazStupVseMN",
        "PlochyVychZasahMN", "PlochyZAl_DRUHMN", "LZpusobZjZasobMN", "LHoliny_vxyzMN", "LPlanovaneProrezavky",
        "LProbirkaDo40Nal1", "LProbirkaNad40"};
    auto u = Open(LiteData());
    ASSERT_TRUE(u->Source());
    const TPlanReadPlan everything;
    int filled = 0;  // runs whose set has items
    for (const char* name : names) {
        const QString property = QString::fromLatin1(name);
        const std::vector<bool> selections = property == QLatin1String("UznanePorostyMN")
            ? std::vector<bool> {true, false}
            : std::vector<bool> {true};
        for (bool tiskAB : selections) {
            ProvedStatistiky(*u, {property}, {}, tiskAB);
            const QStringList planned = ItemsOf(u->StatistickaMnozinaKdyzJe(property));
            QStringList whole;
            {
                const TLesniCelek::TReadPlanScope scope(*u, &everything);
                ProvedStatistiky(*u, {property}, {}, tiskAB);
                whole = ItemsOf(u->StatistickaMnozinaKdyzJe(property));
            }
            filled += whole.isEmpty() ? 0 : 1;
            EXPECT_EQ(planned, whole) << name << (tiskAB ? " AB" : " C");
            EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
        }
    }
    // Most of the sample's statistics have items to compare.
    EXPECT_GE(filled, 10);
    // The age classes read storeys and a few columns of their species.
    auto* vek = dynamic_cast<TStatistikaMN*>(u->StatistickaMnozinaKdyzJe(QStringLiteral("PlochyVEK_STMN")));
    ASSERT_NE(vek, nullptr);
    const TPlanReadPlan plan = vek->PlanCteni();
    EXPECT_FALSE(plan.Everything());
    EXPECT_TRUE(plan.ReadsLevel(TPlanLevel::Drevina));
    EXPECT_FALSE(plan.ReadsWholeLevel(TPlanLevel::Drevina));
    EXPECT_FALSE(plan.ReadsLevel(TPlanLevel::Poskozeni));
    EXPECT_FALSE(plan.ReadsLevel(TPlanLevel::Zalesneni));
    EXPECT_FALSE(plan.ReadsLevel(TPlanLevel::Bezlesi));
    EXPECT_FALSE(plan.ReadsColours());
    // The compartment held before the run is held again, read whole: it
    // may be saved.
    TOddeleni* held = u->LHC()->OddeleniKdyzJe();
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(u->CastecneNacteno(held));
}

}  // namespace
