// Areas per target management set on compartments built in memory.
#include "forest/stats/targetsets.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"
#include "forest/unit/unitfixture_test.h"
#include "platform/errors/exception.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Checks the area sums, the species shares and a whole run of the target set statistics. The first
// tests fill a set from a compartment in memory and read its table. Those built on TargetSpecies
// then call the completion directly with a temporary folder, so each can put its own share table
// there beforehand. The last fixture runs the statistic over the sample unit, where the completion
// is started by the run itself and a failure shows up as a message.
class TargetSets : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
};

// Feeds one compartment to the set and goes no further: the species and the total are still
// missing afterwards, so the tests call the completion themselves.
template <class S> void Add(S& set, TOddeleni* c)
{
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c);
    set.PripoctiOddeleni();
}

TPorostniSkupina* Group(TTestOddeleni& c, const char* mark, int cil, double area)
{
    TPorostniSkupina* g = c.Skupina(QLatin1String(mark), area);
    // Written straight into the record, because Skupina takes only the mark and the area.
    g->m_cPlosny.FCIL_HS = cil;
    return g;
}

TEST_F(TargetSets, EveryTableRowIsWrittenAndOnlyTheFilledLoseTheirZero)
{
    TTestOddeleni c(1);
    Group(c, "1", 25, 2.0);
    Group(c, "2", 25, 1.5);
    Group(c, "3", 0, 0.5);   // adds to the row "00", which then shows "0"
    Group(c, "4", 99, 1.0);  // not in the table: a new item at the end
    TPlochyCilHSzLTMN set;
    Add(set, c.odd.get());
    const TStatTabulka t = set.Tabulka();
    // 52 built-in target sets and the one added for 99, which therefore stands at index 52, after
    // "78".
    ASSERT_EQ(t.rows.size(), 53u);
    EXPECT_EQ(t.rows[0][0].toString(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(t.rows[0][1].toDouble(), 0.5);
    // No group has set 1, so its row keeps the padded code and area 0.
    EXPECT_EQ(t.rows[1][0].toString(), QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(t.rows[1][1].toDouble(), 0.0);
    EXPECT_EQ(t.rows[8][0].toString(), QStringLiteral("25"));
    // Both groups of set 25 end in one row: 2.0 + 1.5.
    EXPECT_DOUBLE_EQ(t.rows[8][1].toDouble(), 3.5);
    EXPECT_EQ(t.rows[51][0].toString(), QStringLiteral("78"));
    EXPECT_EQ(t.rows[52][0].toString(), QStringLiteral("99"));
    auto* extra = dynamic_cast<TPlochyCilHS*>(set.Get(52));
    // A target set outside the built-in table has no name to take.
    EXPECT_TRUE(extra->nNazevCilHS.isEmpty());
    EXPECT_FALSE(dynamic_cast<TPlochyCilHS*>(set.Get(8))->nNazevCilHS.isEmpty());
    EXPECT_EQ(t.primaryIndex, QStringLiteral("CilHS"));
}

TEST_F(TargetSets, StoreysCountByTheSetOfTheirManagementSet)
{
    TTestOddeleni c(1);
    // The group has set 0 and 3 ha; neither may show up in the result, which comes from the
    // storeys alone.
    TPorostniSkupina* g = Group(c, "1", 0, 3.0);
    TEtaz* a = c.Etaz(g, QStringLiteral("1"), 50, 1.25);
    a->SetPropertyStringByName(QStringLiteral("HS"), QStringLiteral("251"));
    TEtaz* b = c.Etaz(g, QStringLiteral("2"), 50, 0.75);
    // The longer code leads to target set 25 just as "251" does, so both storeys fall into one
    // row: 1.25 + 0.75 = 2.0.
    b->SetPropertyStringByName(QStringLiteral("HS"), QStringLiteral("1251"));
    TPlochyCilHSzHSMN set;
    Add(set, c.odd.get());
    const TStatTabulka t = set.Tabulka();
    EXPECT_EQ(t.rows[8][0].toString(), QStringLiteral("25"));
    EXPECT_DOUBLE_EQ(t.rows[8][1].toDouble(), 2.0);
}

class TargetSpecies : public TargetSets {
protected:
    // The fixture is made anew for each test, so each starts with an empty folder and share tables
    // do not mix.
    QTemporaryDir m_phs;
    // Adds the areas and completes the species. A share table the test wants used must be in the
    // folder before this call, or the default one is made there.
    std::unique_ptr<TPlochyCilHSDrevMN> Completed(TTestOddeleni& c)
    {
        auto set = std::make_unique<TPlochyCilHSDrevMN>();
        Add(*set, c.odd.get());
        set->dopocitejDreviny(m_phs.path());
        return set;
    }
    TPlochyCilHSDrev* Item(TPlochyCilHSDrevMN& set, int i)
    {
        return dynamic_cast<TPlochyCilHSDrev*>(set.Get(i));
    }
};

TEST_F(TargetSpecies, DefaultSharesSpreadTheAreaAndTheTotalSumsThem)
{
    TTestOddeleni c(1);
    Group(c, "1", 1, 10.0);
    Group(c, "2", 13, 10.0);
    auto set = Completed(c);
    // The two target sets met and the total, which comes last.
    ASSERT_EQ(set->Count(), 3);
    EXPECT_EQ(Item(*set, 0)->MaxDrev(), 4);
    EXPECT_EQ(Item(*set, 1)->MaxDrev(), 5);
    TPlochyCilHSDrev* total = Item(*set, 2);
    EXPECT_EQ(total->nCilHS, QStringLiteral("Celkem"));
    EXPECT_EQ(total->GetName(), QStringLiteral("cHSDr Celkem"));
    EXPECT_DOUBLE_EQ(total->nPlocha, 20.0);
    const TPdrev* bo = total->Drevina(1);
    ASSERT_TRUE(bo);
    EXPECT_EQ(bo->dr, QStringLiteral("BO"));
    // 25 percent of 10 ha from set 1 and 80 percent of 10 ha from set 13: 2.5 + 8.0, which is 52.5
    // percent of 20 ha.
    EXPECT_DOUBLE_EQ(bo->plocha, 10.5);
    EXPECT_DOUBLE_EQ(bo->proc, 52.5);
    EXPECT_EQ(total->MaxDrev(), 5);  // BO DB SM BK, then BR

    // The share table was made with its 53 default rows.
    QString file;
    // The name is searched without regard to letter case, as the code under test does it.
    for (const QString& n : QDir(m_phs.path()).entryList(QDir::Files))
        if (n.compare(QStringLiteral("cilHSDrev.db"), Qt::CaseInsensitive) == 0) file = n;
    ASSERT_FALSE(file.isEmpty());
    const TReadTable shares = ReadParadox(QDir(m_phs.path()).filePath(file));
    ASSERT_TRUE(shares.ok);
    EXPECT_EQ(shares.fields, (QStringList {"CilHS", "DREV", "Procento"}));
    EXPECT_EQ(shares.rows.size(), 53u);
    EXPECT_EQ(shares.rows.size(), VychoziCilHSDrev().size());
    EXPECT_EQ(shares.primaryKeys, 0);

    // The table: one row per species entry; the total's rows as "Cel".
    const TStatTabulka t = set->Tabulka();
    // Four species of set 1, five of set 13 and five of the total, so the rows of the total begin
    // at index 9.
    ASSERT_EQ(t.rows.size(), 4u + 5u + 5u);
    EXPECT_EQ(t.rows[0][0].toString(), QStringLiteral("1"));
    EXPECT_EQ(t.rows[9][0].toString(), QStringLiteral("Cel"));
    EXPECT_EQ(t.primaryIndex, QStringLiteral("CilHS;DREV"));
}

TEST_F(TargetSpecies, AnExistingTableIsReadAsItIsAndGrowsPastAHundredSpecies)
{
    // A user's table: 120 species rows for target set 25, shares rounded to
    // whole percents (halves to even).
    TStatTabulka user;
    user.label = QStringLiteral("cilHSDrev");
    user.fields = {{QStringLiteral("CilHS"), dx::tables::TFieldType::ftString, 3},
        {QStringLiteral("DREV"), dx::tables::TFieldType::ftString, 3},
        {QStringLiteral("Procento"), dx::tables::TFieldType::ftFloat, 0}};
    // The species marks are all different, so none are merged in the total. The first share of 2.5
    // rounds to 2, the others of 0.5 to 0.
    for (int i = 0; i < 120; ++i)
        user.rows.push_back({QStringLiteral("25"), QStringLiteral("X%1").arg(i), i == 0 ? 2.5 : 0.5});
    ZapisStatTabulku({m_phs.path(), QStringLiteral("cilHSDrev.db")}, user, {});
    TTestOddeleni c(1);
    Group(c, "1", 25, 8.0);
    auto set = Completed(c);
    ASSERT_EQ(set->Count(), 2);
    TPlochyCilHSDrev* item = Item(*set, 0);
    ASSERT_EQ(item->MaxDrev(), 120);
    EXPECT_DOUBLE_EQ(item->Drevina(1)->proc, 2.0);
    // Computed from the rounded share: 8 ha * 2 / 100, not 8 * 2.5 / 100.
    EXPECT_DOUBLE_EQ(item->Drevina(1)->plocha, 0.16);
    EXPECT_DOUBLE_EQ(item->Drevina(120)->proc, 0.0);
    // One past the last species gives null instead of an entry.
    EXPECT_EQ(item->Drevina(121), nullptr);
    // Species with share 0 count as entries in the total too.
    EXPECT_EQ(Item(*set, 1)->MaxDrev(), 120);
}

TEST_F(TargetSpecies, NoSpeciesGivesAnEmptyTotalAndNoDivisionByZero)
{
    TTestOddeleni c(1);
    // The item is made and keeps its 2 ha, but without share rows it gives the total neither
    // species nor area.
    Group(c, "1", 79, 2.0);  // no default rows
    Group(c, "2", 13, 0.0);  // rows, but no area
    auto set = Completed(c);
    ASSERT_EQ(set->Count(), 3);
    EXPECT_EQ(Item(*set, 0)->MaxDrev(), 0);
    TPlochyCilHSDrev* total = Item(*set, 2);
    EXPECT_EQ(total->MaxDrev(), 5);
    // Five species with 0 ha each: the total has entries but no area, which is the case the
    // division must avoid.
    EXPECT_DOUBLE_EQ(total->nPlocha, 0.0);
    for (int k = 1; k <= total->MaxDrev(); ++k) EXPECT_DOUBLE_EQ(total->Drevina(k)->proc, 0.0);

    TTestOddeleni empty(2);
    auto none = Completed(empty);
    // Even a set without any item gets its total; having no species, it gives no row in the table.
    ASSERT_EQ(none->Count(), 1);
    EXPECT_EQ(Item(*none, 0)->MaxDrev(), 0);
    EXPECT_TRUE(none->Tabulka().rows.empty());
}

TEST_F(TargetSpecies, ARowThatIsNotAWholeNumberStopsTheCompletion)
{
    TStatTabulka user;
    user.label = QStringLiteral("cilHSDrev");
    user.fields = {{QStringLiteral("CilHS"), dx::tables::TFieldType::ftString, 3},
        {QStringLiteral("DREV"), dx::tables::TFieldType::ftString, 3},
        {QStringLiteral("Procento"), dx::tables::TFieldType::ftFloat, 0}};
    // The only item has set 25, yet the row "x" still stops the work, because the number is
    // checked before the sets are compared.
    user.rows = {{QStringLiteral("25"), QStringLiteral("BK"), 50.0},
        {QStringLiteral("x"), QStringLiteral("SM"), 50.0}};
    ZapisStatTabulku({m_phs.path(), QStringLiteral("cilHSDrev.db")}, user, {});
    TTestOddeleni c(1);
    Group(c, "1", 25, 4.0);
    TPlochyCilHSDrevMN set;
    Add(set, c.odd.get());
    // The first row is taken before the faulty one stops the completion.
    EXPECT_THROW(set.dopocitejDreviny(m_phs.path()), Exception);
    // Still one item: the total is not appended after the exception.
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(dynamic_cast<TPlochyCilHSDrev*>(set.Get(0))->MaxDrev(), 1);
}

}  // namespace

namespace {

class TargetSetsRun : public SampleUnitTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the statistics classes are registered.
        SampleUnitTest::SetUp();
        RegisterForestStatsClasses();
    }
};

// Over the sample unit: the share table is made in the unit's PHS folder,
// the species are completed once per run (a second run gives the same
// table, not the species twice), and a share table with a faulty row is
// told while the table is still written with what was completed.
TEST_F(TargetSetsRun, CompletedOncePerRunAndAFaultyShareTableIsTold)
{
    auto u = Open(LiteData());
    ASSERT_TRUE(u->Source());
    QList<TReadTable> runs;
    // The second run finds the share table the first one made, so this covers both making it and
    // reading it.
    for (int run = 0; run < 2; ++run) {
        const QStringList written = ProvedStatistiky(*u, {QStringLiteral("PlochyCilHSDrevMN")});
        ASSERT_EQ(written.size(), 1);
        runs << ReadResultTable(written[0]);
        ASSERT_TRUE(runs.last().ok);
    }
    // Without this check two empty tables would count as equal below.
    EXPECT_FALSE(runs.first().rows.empty());
    EXPECT_EQ(runs.first().rows, runs.last().rows);
    auto* set
        = dynamic_cast<TPlochyCilHSDrevMN*>(u->StatistickaMnozinaKdyzJe(QStringLiteral("PlochyCilHSDrevMN")));
    ASSERT_TRUE(set);
    // Counts the totals left in the unit's set after the second run; a total kept from the first
    // would make it two.
    int totals = 0;
    for (int i = 0; i < set->Count(); ++i)
        if (dynamic_cast<TPlochyCilHS*>(set->Get(i))->nCilHS == QStringLiteral("Celkem")) ++totals;
    EXPECT_EQ(totals, 1);
    const QString phs = u->PHSNazev();
    ASSERT_TRUE(QFileInfo::exists(QDir(phs).filePath(QStringLiteral("cilHSDrev.db"))));
    EXPECT_EQ(Messages(), 0);

    // A faulty row at the end of the user's table: every item but the last
    // keeps its species; no total.
    TStatTabulka user;
    user.label = QStringLiteral("cilHSDrev");
    user.fields = {{QStringLiteral("CilHS"), dx::tables::TFieldType::ftString, 3},
        {QStringLiteral("DREV"), dx::tables::TFieldType::ftString, 3},
        {QStringLiteral("Procento"), dx::tables::TFieldType::ftFloat, 0}};
    // Six valid rows stand before the faulty one, so the first item can still find its species
    // among them.
    for (const char* cil : {"13", "45", "53", "55", "73", "79"})
        user.rows.push_back({QLatin1String(cil), QStringLiteral("SM"), 100.0});
    // The whole text must be a number, so "1a" is refused and not read as 1.
    user.rows.push_back({QStringLiteral("1a"), QStringLiteral("BK"), 10.0});
    ZapisStatTabulku({phs, QStringLiteral("cilHSDrev.db")}, user, {});
    const QStringList written = ProvedStatistiky(*u, {QStringLiteral("PlochyCilHSDrevMN")});
    ASSERT_EQ(written.size(), 1);
    // The failed completion is told once, and the run still writes its table.
    EXPECT_EQ(Messages(), 1);
    const TReadTable faulty = ReadResultTable(written[0]);
    ASSERT_TRUE(faulty.ok);
    // The first item got its species before the faulty row stopped the
    // completion at its end.
    ASSERT_EQ(faulty.rows.size(), 1u);
    EXPECT_EQ(faulty.At(0, QStringLiteral("DREV")).toString(), QStringLiteral("SM"));
}

}  // namespace
