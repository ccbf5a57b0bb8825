// The age-structure statistics on compartments built in memory.
#include "forest/stats/ageclasses.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"
#include "platform/ui/headlessui.h"

#include <cmath>

namespace {

class AgeClasses : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
    template <class S> static void Feed(S& set, std::initializer_list<TOddeleni*> compartments)
    {
        set.ProvadetVypocet = true;
        for (TOddeleni* c : compartments) {
            set.SetInputOddeleni(c);
            set.PripoctiOddeleni();
        }
    }
};

TEST_F(AgeClasses, RemainingPercentOfTheClasses)
{
    struct Case {
        int obmyti, obnDoba;
        std::vector<std::pair<int, double>> expected;  // class, percent
    };
    const Case cases[] = {
        // The steps starting at 81, 91 and 101 regenerate 25, 67 and 100 %.
        {100, 20, {{1, 100}, {9, 100}, {10, 75}, {11, 24.75}, {12, 0}, {30, 0}}},
        // Periods of 5 years or less and of 66 or more regenerate nothing.
        {100, 5, {{1, 100}, {15, 100}, {30, 100}}},
        {100, 66, {{1, 100}, {30, 100}}},
        {0, 0, {{1, 100}, {30, 100}}},
        // 65 years still take the column of 60.
        {100, 65, {{30, 0}}},
    };
    for (const Case& c : cases) {
        const auto f = ZbyvajiciProcentaTrid(c.obmyti, c.obnDoba);
        for (const auto& [trida, procento] : c.expected)
            EXPECT_NEAR(f[size_t(trida - 1)], procento, 1e-9)
                << c.obmyti << "/" << c.obnDoba << " class " << trida;
    }
}

TEST_F(AgeClasses, AreasSpruceMeansAndNormalAreas)
{
    TTestOddeleni c(1);
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"));
    TEtaz* young = c.Etaz(s, QStringLiteral("1"), 10, 2.0);  // class 1
    young->m_c.FOBMYTI = 100;
    young->m_c.FOBN_DOBA = 20;
    c.Drevina(young, QStringLiteral("SM"), 50, 4, 30);
    c.Drevina(young, QStringLiteral("BK"), 50, 3, 20);
    TEtaz* older = c.Etaz(s, QStringLiteral("2"), 11, 1.0);  // class 2, spruce without species rows
    older->m_c.FOBMYTI = 100;
    older->m_c.FOBN_DOBA = 20;
    TEtaz* zero = c.Etaz(s, QStringLiteral("3"), 0, 5.0);  // no class
    zero->m_c.FOBMYTI = 90;
    zero->m_c.FOBN_DOBA = 30;
    TEtaz* old = c.Etaz(s, QStringLiteral("4"), 400, 3.0);  // past the last class
    old->m_c.FOBMYTI = 100;
    old->m_c.FOBN_DOBA = 20;

    TPlochyVEK_STMN vek;
    TPlochyObmytObnDobaMN obmyti;
    Feed(vek, {c.odd.get()});
    Feed(obmyti, {c.odd.get()});
    EXPECT_DOUBLE_EQ(vek.Trida(1)->nPlocha1, 2.0);
    EXPECT_DOUBLE_EQ(vek.Trida(2)->nPlocha1, 1.0);
    EXPECT_DOUBLE_EQ(vek.Trida(30)->nPlocha1, 3.0);  // counted in the last class
    EXPECT_DOUBLE_EQ(vek.Trida(2)->plochaProVysku, 0.0);
    ASSERT_EQ(obmyti.Count(), 2);  // 100_20 and the storey aged 0 with 90_30

    obmyti.DoplnNormalituDoPlochyVEK_ST(&vek);
    ASSERT_EQ(vek.Count(), kPosledniTrida);
    // Spruce: 1 ha of the 2 ha storey, height 4, site index 30.
    EXPECT_DOUBLE_EQ(vek.Trida(1)->PrumVyska, 4.0);
    EXPECT_DOUBLE_EQ(vek.Trida(1)->PrumBonita, 30.0);
    EXPECT_EQ(vek.Trida(2)->PrumVyska, 0.0);  // nothing to divide by
    // 6 ha under 100/20 and 5 ha under 90/30, spread by f.
    const auto f1 = ZbyvajiciProcentaTrid(100, 20);
    const auto f2 = ZbyvajiciProcentaTrid(90, 30);
    double s1 = 0, s2 = 0;
    for (int q = 0; q < kVekoveTridy; ++q) {
        s1 += f1[size_t(q)];
        s2 += f2[size_t(q)];
    }
    for (int q = 1; q < kPosledniTrida; ++q)
        EXPECT_NEAR(
            vek.Trida(q)->NormalniPlocha, 6.0 * f1[size_t(q - 1)] / s1 + 5.0 * f2[size_t(q - 1)] / s2, 1e-9)
            << q;
    double total = 0;
    for (int q = 1; q <= kPosledniTrida; ++q) total += vek.Trida(q)->NormalniPlocha;
    EXPECT_NEAR(total, 11.0, 1e-9);  // classes 18 to 30 folded into 17
    EXPECT_DOUBLE_EQ(vek.Trida(17)->nPlocha1, 3.0);
    EXPECT_NEAR(vek.Trida(1)->PodilKNormalite, 2.0 / vek.Trida(1)->NormalniPlocha, 1e-12);
    EXPECT_EQ(vek.Trida(17)->PodilKNormalite,
        vek.Trida(17)->NormalniPlocha > 0.0001 ? 3.0 / vek.Trida(17)->NormalniPlocha : 0.0);

    const TStatTabulka t = vek.Tabulka();
    ASSERT_EQ(t.rows.size(), 17u);  // classes 1 to 12 only still give 17 rows
    EXPECT_EQ(t.rows[12][1].toDouble(), 0.0);
}

TEST_F(AgeClasses, ZeroTotalsDivideNothing)
{
    // No storey at all, and a storey of zero area with periods that
    // regenerate nothing: every ratio and mean is 0, none is NaN.
    TTestOddeleni c(1);
    TEtaz* e = c.Etaz(c.Skupina(QStringLiteral("1")), QStringLiteral("1"), 15, 0.0);
    c.Drevina(e, QStringLiteral("SM"), 100, 10, 20);
    for (TOddeleni* odd : {static_cast<TOddeleni*>(nullptr), c.odd.get()}) {
        TPlochyVEK_STMN vek;
        TPlochyObmytObnDobaMN obmyti;
        if (odd) {
            Feed(vek, {odd});
            Feed(obmyti, {odd});
        }
        obmyti.DoplnNormalituDoPlochyVEK_ST(&vek);
        for (int q = 1; q <= vek.Count(); ++q) {
            const TPlochyVEK_ST* item = vek.Trida(q);
            for (double v :
                {item->NormalniPlocha, item->PodilKNormalite, item->PrumVyska, item->PrumBonita}) {
                EXPECT_FALSE(std::isnan(v)) << q;
                EXPECT_EQ(v, 0.0) << q;
            }
        }
    }
}

TEST_F(AgeClasses, VolumesByClassAndDryTrees)
{
    TTestOddeleni c(1);
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"));
    struct Storey {
        int vek;
        const char* drevina;
        int zasoba;
        int procSous;
        int kubikyIndex;  // VEK_ST index of the growing stock (0: none)
        int sousiIndex;   // index of the dry trees (0: none)
    };
    const Storey storeys[] = {
        {0, "SM", 100, 10, 0, 1},      // age 0: no class, dry trees at ages 0-9
        {9, "SM", 100, 10, 1, 1},      // class 1
        {10, "SM", 100, 10, 1, 2},     // class 1, dry trees at ages 10-19
        {165, "SM", 100, 10, 17, 17},  // class 17
        {900, "SM", 100, 10, 17, 17},  // class 90: the last bucket
        {50, "BK", 200, 0, 5, 0},      // no dry trees
    };
    int i = 0;
    for (const Storey& st : storeys) {
        TEtaz* e = c.Etaz(s, QString::number(++i), st.vek, 1.0);
        TDrevina* d = c.Drevina(e, QString::fromLatin1(st.drevina), 100);
        d->m_c.FDR_ZAS_CEL2 = st.zasoba;
        d->m_c.FPROC_SOUS = st.procSous;
    }
    // A row of dead softwood: its whole stock counts as dry trees.
    TEtaz* dead = c.Etaz(s, QStringLiteral("9"), 30, 1.0);
    TDrevina* soj = c.Drevina(dead, QStringLiteral("SM"), 100);
    soj->m_c.FDR_ZAS_CEL2 = 40;
    soj->m_c.FPROC_SOUS = 100;  // read as "SOJ"

    TKubikyVEK_STdrevMN kubiky;
    TKubikySousiMN sousi;
    Feed(kubiky, {c.odd.get()});
    Feed(sousi, {c.odd.get()});
    std::array<qint32, 18> smKubiky {}, smSousi {};
    for (const Storey& st : storeys)
        if (QLatin1String(st.drevina) == QLatin1String("SM")) {
            if (st.kubikyIndex) smKubiky[size_t(st.kubikyIndex)] += st.zasoba;
            if (st.sousiIndex) smSousi[size_t(st.sousiIndex)] += st.zasoba * st.procSous / 100;
        }
    auto* sm = dynamic_cast<TKubikyVEK_STdrev*>(kubiky.prvekDleJmena(QStringLiteral("SM")));
    ASSERT_TRUE(sm);
    EXPECT_EQ(sm->nVEK_ST_kubiky, smKubiky);
    auto* smSous = dynamic_cast<TKubikySousi*>(sousi.prvekDleJmena(QStringLiteral("SM")));
    ASSERT_TRUE(smSous);
    EXPECT_EQ(smSous->Kub, smSousi);
    auto* sojSous = dynamic_cast<TKubikySousi*>(sousi.prvekDleJmena(QStringLiteral("SOJ")));
    ASSERT_TRUE(sojSous);
    EXPECT_EQ(sojSous->Kub[4], 40);
    EXPECT_EQ(sojSous->nCelkem(), 40);
    EXPECT_FALSE(sousi.prvekDleJmena(QStringLiteral("BK")));
    // The table: Celkem is the sum of the 17 volumes.
    const TStatTabulka t = kubiky.Tabulka();
    ASSERT_EQ(t.fields.size(), 19u);
    for (const auto& row : t.rows) {
        double sum = 0;
        for (size_t k = 1; k <= 17; ++k) sum += row[k].toDouble();
        EXPECT_EQ(row[18].toDouble(), sum);
    }
}

TEST_F(AgeClasses, BucketsNeverOverflow)
{
    const std::pair<int, int> classes[]
        = {{-5, 1}, {0, 1}, {1, 1}, {16, 16}, {17, 17}, {18, 17}, {1000000, 17}};
    for (const auto& [trida, index] : classes) EXPECT_EQ(IndexTridyKubiku(trida), index) << trida;
    const std::pair<int, int> ages[]
        = {{-30, 1}, {0, 1}, {9, 1}, {10, 2}, {159, 16}, {160, 17}, {INT32_MAX, 17}};
    for (const auto& [vek, index] : ages) EXPECT_EQ(IndexVekuSousi(vek), index) << vek;
}

TEST_F(AgeClasses, RotationTableSortedByPeriods)
{
    TTestOddeleni c(1);
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"));
    const std::pair<int, int> periods[] = {{100, 20}, {90, 30}, {100, 10}, {100, 20}};
    int i = 0;
    for (const auto& [u, o] : periods) {
        TEtaz* e = c.Etaz(s, QString::number(++i), 50, 1.0);
        e->m_c.FOBMYTI = u;
        e->m_c.FOBN_DOBA = o;
    }
    TPlochyObmytObnDobaMN obmyti;
    Feed(obmyti, {c.odd.get()});
    const TStatTabulka t = obmyti.Tabulka();
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0], (std::vector<QVariant> {90, 30, 1.0}));
    EXPECT_EQ(t.rows[1], (std::vector<QVariant> {100, 10, 1.0}));
    EXPECT_EQ(t.rows[2], (std::vector<QVariant> {100, 20, 2.0}));
}

}  // namespace
