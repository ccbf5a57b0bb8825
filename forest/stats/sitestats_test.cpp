// Stand-group areas by site classification, on compartments built in memory.
#include "forest/stats/sitestats.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>

namespace {

// The expected Czech texts hold letters outside Latin-1, such as "ž" and "ř", so they are decoded
// as UTF-8. QLatin1String, used for the plain codes below, would turn each of their bytes into a
// separate character.
QString S(const char* text) { return QString::fromUtf8(text); }

// Each test gets its own headless UI, so the messages it counts are those of its own statistics.
// The classes are registered before a test makes a set.
class SiteStatistics : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestStatsClasses();
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
    }
    dx::ui::HeadlessUi m_ui;
    // Declared after m_ui and so destroyed before it: the scope must not outlive the UI object it
    // was given.
    std::unique_ptr<dx::ui::ScopedUi> m_scope;
};

// A stand group of the forest type with a first storey of the management set.
TPorostniSkupina* Group(
    TTestOddeleni& c, const char* mark, const char* lt, double area, const char* hs = nullptr)
{
    TPorostniSkupina* s = c.Skupina(QLatin1String(mark), area);
    s->Texts().Set(TLesniPlosnyPrvek_FLT, QLatin1String(lt));  // as stored, letter case kept
    // Without a management set the group gets no storey at all. The category statistic then has no
    // first storey to take a set from, which is the case the first test checks with group 4.
    if (hs)
        TTestOddeleni::Etaz(s, QStringLiteral("1"), 50, area)
            ->SetPropertyStringByName(QStringLiteral("HS"), QLatin1String(hs));
    return s;
}

// Runs one set over one compartment. The calculation flag and the input compartment are set first,
// because PripoctiOddeleni takes no arguments and works from what the set already holds.
template <class Set> void Add(Set& set, TOddeleni* c)
{
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c);
    set.PripoctiOddeleni();
}

// The same four groups are added twice, once by category and once by target set, so the two keys
// can be compared on equal input.
TEST_F(SiteStatistics, ForestTypesByCategoryAndTargetSet)
{
    TTestOddeleni c(1);
    Group(c, "1", "3B1", 1.5, "43")->m_cPlosny.FCIL_HS = 45;
    Group(c, "2", "3B2", 2.0, "45")->m_cPlosny.FCIL_HS = 45;
    Group(c, "3", "3B1", 0.5, "143")->m_cPlosny.FCIL_HS = 43;
    Group(c, "4", "5K1", 4.0);  // no storey: told, and left out

    TPlochyLesnichTypuMN byCategory;
    Add(byCategory, c.odd.get());
    // Groups 1 and 3 share an item: the sets 43 and 143 both give category 4, and both groups are
    // of type 3B1, so their areas add to 1.5 + 0.5 = 2.0.
    ASSERT_EQ(byCategory.Count(), 2);
    auto item = [](TLesniMnozina& set, int i) { return dynamic_cast<TPlochyLesnichTypu*>(set.Get(i)); };
    EXPECT_EQ(item(byCategory, 0)->nCHS, QStringLiteral("4"));
    EXPECT_EQ(item(byCategory, 0)->nLT, QStringLiteral("3B1"));
    EXPECT_DOUBLE_EQ(item(byCategory, 0)->nPlocha, 2.0);
    EXPECT_EQ(item(byCategory, 1)->nLT, QStringLiteral("3B2"));
    EXPECT_EQ(item(byCategory, 1)->nSLT(), QStringLiteral("3B"));
    // The text is "--", the category 4 and the whole type 3B2, run together without a separator.
    EXPECT_EQ(item(byCategory, 1)->CHS_LT(), QStringLiteral("--43B2"));
    const QStringList told = m_ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].endsWith(S("neobsahuje žádnou etáž"))) << told[0].toStdString();

    TPlochyLesnichTypuMN byTarget;
    // Set before the walk, since it decides the key under which the groups are added.
    byTarget.PodleCilHS = true;
    Add(byTarget, c.odd.get());
    // The target sets keep apart what the category joined: 45 with 3B1 (1.5), 45 with 3B2 (2.0)
    // and 43 with 3B1 (0.5). Group 4 adds no item here either.
    ASSERT_EQ(byTarget.Count(), 3);
    EXPECT_EQ(item(byTarget, 0)->nCHS, QStringLiteral("45"));
    EXPECT_DOUBLE_EQ(item(byTarget, 0)->nPlocha, 1.5);
    EXPECT_EQ(item(byTarget, 2)->nCHS, QStringLiteral("43"));
    // The count runs over both walks, so the walk by target set told one message more.
    EXPECT_EQ(m_ui.texts(dx::ui::Interaction::Kind::Message).size(), 2u);

    // The Paradox table keeps the rows in the order of its key CHS;LT.
    QTemporaryDir dir;
    const TCilTabulky cil {dir.path(), QStringLiteral("Cil_HS_LT.db")};
    const TReadTable t = ReadResultTable(byTarget.DoTabulky(&cil));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields, (QStringList {"CHS", "LT", "PLOCHA"}));
    EXPECT_EQ(t.primaryKeys, 2);
    ASSERT_EQ(t.rows.size(), 3u);
    // Set 43 is the last item in memory, yet its row comes first in the table.
    EXPECT_EQ(t.At(0, QStringLiteral("CHS")).toString(), QStringLiteral("43"));
}

TEST_F(SiteStatistics, BuiltInTypesSeriesAndTrophicSeries)
{
    const std::vector<TRadekSLT>& table = TabulkaSLT();
    ASSERT_EQ(table.size(), 227u);
    EXPECT_EQ(table.front().kod, QStringLiteral("0X"));
    EXPECT_EQ(table[27].kod, QStringLiteral("0N"));
    EXPECT_EQ(table[27].ekologickaRada, S("EXPONOVANÁ"));
    EXPECT_EQ(table.back().kod, QStringLiteral("3U"));
    EXPECT_EQ(table.back().ekologickaRada, S("LUŽNÍ"));

    TTestOddeleni c(1);
    Group(c, "1", "5K1", 2.0);   // not built in: its series 5K is
    Group(c, "2", "6K", 1.0);    // a series itself
    Group(c, "3", "6k", 0.5);    // lower case: no trophic series
    Group(c, "4", "3X1", 0.25);  // extreme
    Group(c, "5", "Q", 4.0);     // too short for a trophic series
    TPlochyLesnichTypuKelmarekMN types;
    // The items exist before any compartment is added, so a count says nothing about which types
    // occur in the unit.
    EXPECT_EQ(types.Count(), 227);
    Add(types, c.odd.get());
    auto find = [&](const QString& code) {
        return dynamic_cast<TPlochyLesnichTypuKelmarek*>(types.prvekDleJmena(code));
    };
    ASSERT_TRUE(find(QStringLiteral("5K")));
    EXPECT_DOUBLE_EQ(find(QStringLiteral("5K"))->nPlocha, 2.0);
    EXPECT_DOUBLE_EQ(find(QStringLiteral("6K"))->nPlocha, 1.5);  // "6k" finds it too (letter case ignored)
    // The sum takes in all five groups, "Q" included: 2.0 + 1.0 + 0.5 + 0.25 + 4.0.
    EXPECT_DOUBLE_EQ(types.SumaPlochy, 7.75);
    // Series 5K with 2.0 and 6K with 1.5. The name must match in letter case, unlike the lookup of
    // a type above.
    EXPECT_DOUBLE_EQ(types.PlochaEkolRady(S("KYSELÁ")), 3.5);
    EXPECT_DOUBLE_EQ(types.PlochaEkolRady(S("kyselá")), 0.0);

    // Only the types with area are written.
    QTemporaryDir dir;
    const TCilTabulky cil {dir.path(), QStringLiteral("LT_LT.dbf")};
    const TReadTable t = ReadResultTable(types.DoTabulky(&cil));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields, (QStringList {"LT", "NazevLT", "EkolRada", "PLOCHA"}));
    // A lower bound only: 5K and 6K are sure to have area, and the loop checks that no row without
    // area was written.
    EXPECT_GE(t.rows.size(), 2u);
    for (size_t i = 0; i < t.rows.size(); ++i)
        EXPECT_GT(t.At(i, QStringLiteral("PLOCHA")).toDouble(), 0.0001);

    TPlochyTrofickychRadMN trophic;
    // Called before the walk, so the eight series stand in their fixed order whatever the groups
    // contain.
    trophic.inicializace();
    ASSERT_EQ(trophic.Count(), 8);
    Add(trophic, c.odd.get());
    ASSERT_EQ(trophic.Count(), 8);  // the lower-case and short types count nowhere
    auto rada = [&](int i) { return dynamic_cast<TPlochyTrofickychRad*>(trophic.Get(i)); };
    EXPECT_EQ(rada(0)->nTrofickaRada, S("Extrémní řada  (X,Z,Y)"));
    EXPECT_DOUBLE_EQ(rada(0)->nPlocha, 0.25);
    EXPECT_EQ(rada(1)->nTrofickaRada, S("Kyselá řada  (M,K,N,I)"));
    // 5K1 with 2.0 and 6K with 1.0. The 0.5 of "6k" is missing because the series letter is
    // matched in exact case.
    EXPECT_DOUBLE_EQ(rada(1)->nPlocha, 3.0);
    EXPECT_EQ(rada(3)->nTrofickaRada, S("Řada obohacená humusem /javorová/(D,A,J)"));
    const TCilTabulky trof {dir.path(), QStringLiteral("TROF.dbf")};
    EXPECT_EQ(ReadResultTable(trophic.DoTabulky(&trof)).rows.size(), 8u);  // also the series without area

    // Without the initialisation the series appear as they are first used.
    TPlochyTrofickychRadMN used;
    Add(used, c.odd.get());
    // Group 1 (5K1) brings in the acid series first and group 4 (3X1) the extreme one, the reverse
    // of their order after inicializace.
    ASSERT_EQ(used.Count(), 2);
    EXPECT_EQ(dynamic_cast<TPlochyTrofickychRad*>(used.Get(0))->nTrofickaRada, S("Kyselá řada  (M,K,N,I)"));
}

TEST_F(SiteStatistics, VegetationZonesAndRegions)
{
    TTestOddeleni c(1);
    Group(c, "1", "5K1", 2.0)->m_cPlosny.FLVS = 5;
    Group(c, "2", "5K1", 1.0)->m_cPlosny.FLVS = 5;
    Group(c, "3", "3K1", 0.5)->m_cPlosny.FLVS = 3;
    // The region is set on the stand, not on the groups, so all three groups fall into region 10
    // with 2.0 + 1.0 + 0.5 = 3.5.
    c.por->SetPropertyStringByName(QStringLiteral("LES_OBL"), QStringLiteral("10"));
    TPlochyLvsMN zones;
    Add(zones, c.odd.get());
    ASSERT_EQ(zones.Count(), 2);
    // Zone 5 comes before zone 3 because the items stand in the order of first use, not by zone
    // number.
    EXPECT_EQ(dynamic_cast<TPlochyLvs*>(zones.Get(0))->nLvs, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(dynamic_cast<TPlochyLvs*>(zones.Get(0))->nPlocha, 3.0);
    TPlochyPLOMN regions;
    Add(regions, c.odd.get());
    ASSERT_EQ(regions.Count(), 1);
    EXPECT_EQ(dynamic_cast<TPlochyPLO*>(regions.Get(0))->nPLO, QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(dynamic_cast<TPlochyPLO*>(regions.Get(0))->nPlocha, 3.5);
}

}  // namespace
