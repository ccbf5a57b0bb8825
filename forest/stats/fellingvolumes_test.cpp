// Felling volumes by species and age class on compartments built in memory.
#include "forest/stats/fellingvolumes.h"

#include "forest/records/fellings.h"
#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>

namespace {

// Each test gets the registered classes and a headless user interface, so the messages of a
// statistic are collected in m_ui and can be compared instead of being shown. The tests build
// compartments in memory, add them to a set and read the items or the written table back.
class FellingVolumes : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestStatsClasses();
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
    }
    void TearDown() override { m_scope.reset(); }
    // The texts of the collected messages in the order they came. Comparing the whole list also
    // proves that no further message was given.
    QStringList Warnings() const
    {
        QStringList out;
        for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::Message)) out << i.text;
        return out;
    }
    // Declared before m_scope, which is built on it: members are destroyed in reverse order, so
    // the interface outlives its scope even without TearDown.
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scope;
};

// A species row with a renewal felling of to m³ at the diameter tloustka in
// a storey of the age (no stock: nothing is computed from percentages).
TDrevina* Renewal(TTestOddeleni& c, const QString& code, int vek, int to, int tloustka)
{
    // The group is named after the number of groups already there, so every call makes a new group
    // with one storey. Rows of one species and age thus lie in different storeys and meet only in
    // the statistic.
    TPorostniSkupina* s = c.Skupina(QString::number(c.por->PorostniSkupinaMN()->Count() + 1));
    TEtaz* e = TTestOddeleni::Etaz(s, QStringLiteral("1"), vek, 1.0);
    TDrevina* d = TTestOddeleni::Drevina(e, code, 100);
    d->m_c.FDR_TO2 = to;
    d->m_c.FTLOUSTKA = tloustka;
    return d;
}

TEST_F(FellingVolumes, MeanDiameterWeightedByVolume)
{
    struct Case {
        qint64 v;
        double d;
        qint64 v1, d1, v2, d2;
        double expected;
    };
    // The first row is (10 * 20 + 30 * 40) / 40 = 35, and the second takes that result on: (40 *
    // 35 + 40 * 30) / 80 = 32.5. In the last row 10 - 10 leaves a volume of 0, so the old mean of
    // 30 is kept.
    const Case cases[] = {
        {0, 0, 10, 20, 30, 40, 35},    // tending and renewal of a new item
        {40, 35, 40, 30, 0, 0, 32.5},  // a second row of the same pair
        {0, 0, 0, 0, 25, 28, 28},      // an earlier volume of 0 weighs nothing
        {0, 17, 0, 0, 0, 0, 17},       // nothing added: the mean stays
        {10, 30, -10, 50, 0, 0, 30},   // no positive volume left: not divided
    };
    for (const Case& k : cases)
        EXPECT_DOUBLE_EQ(PrumernaTloustka(k.v, k.d, k.v1, k.d1, k.v2, k.d2), k.expected)
            << k.v << " " << k.v1;
}

TEST_F(FellingVolumes, ItemsBySpeciesAndAgeClass)
{
    TTestOddeleni c(1);
    Renewal(c, QStringLiteral("SM"), 95, 40, 35);   // class 10
    // Age 100 still belongs to class 10 and 105 to class 11; with the 91 of the second compartment
    // both ends of the ten-year class are covered.
    Renewal(c, QStringLiteral("SM"), 100, 40, 30);  // class 10: mean 32.5
    Renewal(c, QStringLiteral("SM"), 105, 10, 40);  // class 11
    Renewal(c, QStringLiteral("BO"), 95, 10, 40);   // another species
    Renewal(c, QStringLiteral("BK"), 95, 0, 40);    // nothing felled: no item
    TTestOddeleni second(2);
    Renewal(second, QStringLiteral("SM"), 91, 20, 30);  // class 10 again

    TKubikyTezbyDleDrevinMN set;
    set.ProvadetVypocet = true;
    // The compartment has to be set before it is added. The set keeps its items between the
    // rounds, so the second compartment adds to the item of the first.
    for (TOddeleni* odd : {c.odd.get(), second.odd.get()}) {
        set.SetInputOddeleni(odd);
        set.PripoctiOddeleni();
    }
    ASSERT_EQ(set.Count(), 3);
    auto item = [&](int i) { return dynamic_cast<TKubikyTezbyDleDrevin*>(set.Get(i)); };
    EXPECT_EQ(item(0)->Drev, QStringLiteral("SM"));
    EXPECT_EQ(item(0)->Vek_st, 10);
    EXPECT_EQ(item(0)->Objem_TezSkut, 100);
    // The 80 m³ of the first compartment enter with their mean of 32.5 and the 20 m³ of the second
    // with 30: 3200 / 100 = 32. Weighting step by step gives the same as weighting all rows at
    // once.
    EXPECT_DOUBLE_EQ(item(0)->PrumTloustka, (80 * 32.5 + 20 * 30) / 100.0);
    EXPECT_EQ(item(0)->ObjemTezDleProc, 0);
    EXPECT_EQ(item(1)->Vek_st, 11);
    EXPECT_EQ(item(2)->Drev, QStringLiteral("BO"));
    // The search gives the item of the set itself, not a copy, and a pair that was never felled
    // gives null without making an item.
    EXPECT_EQ(set.Polozka(10, QStringLiteral("SM")), item(0));
    EXPECT_EQ(set.Polozka(10, QStringLiteral("BK")), nullptr);
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join('\n').toStdString();
}

// Two halves are needed to tell the rounding apart: rounding up would give 33 for the first
// species, and cutting off would give 33 for the second. Only rounding to the even neighbour gives
// 32 and 34.
TEST_F(FellingVolumes, HalvesRoundToEvenInTheTable)
{
    TTestOddeleni c(1);
    Renewal(c, QStringLiteral("SM"), 95, 40, 35);
    Renewal(c, QStringLiteral("SM"), 95, 40, 30);  // 32.5: written 32
    Renewal(c, QStringLiteral("BO"), 95, 20, 33);
    Renewal(c, QStringLiteral("BO"), 95, 20, 34);  // 33.5: written 34
    TKubikyTezbyDleDrevinMN set;
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c.odd.get());
    set.PripoctiOddeleni();
    QTemporaryDir dir;
    // The same set is written as both file kinds, and the expected names, volumes and rounded
    // diameters are the same for both.
    for (const char* file : {"KubTezDr.db", "KubTezDr.dbf"}) {
        const TCilTabulky cil {dir.path(), QLatin1String(file)};
        const TReadTable t = ReadResultTable(set.DoTabulky(&cil));
        ASSERT_TRUE(t.ok) << file;
        EXPECT_EQ(t.fields, (QStringList {"DREV", "VEK_ST", "TezSkut", "TezProc", "PrumTlou", "PrumTlVyp"}));
        ASSERT_EQ(t.rows.size(), 2u);
        for (size_t r = 0; r < 2; ++r) {
            // The row is recognised by its species, so the check does not depend on the order in
            // which the rows are read back.
            const bool sm = t.At(r, QStringLiteral("DREV")).toString() == QLatin1String("SM");
            EXPECT_DOUBLE_EQ(t.At(r, QStringLiteral("PrumTlou")).toDouble(), sm ? 32.0 : 34.0) << file;
            EXPECT_DOUBLE_EQ(t.At(r, QStringLiteral("TezSkut")).toDouble(), sm ? 80.0 : 40.0) << file;
            EXPECT_EQ(t.At(r, QStringLiteral("VEK_ST")).toInt(), 10);
        }
    }
}

TEST_F(FellingVolumes, AbsurdDiameterIsToldOnceAndStillAdded)
{
    TTestOddeleni c(1);
    Renewal(c, QStringLiteral("SM"), 95, 10, 40);
    Renewal(c, QStringLiteral("SM"), 95, 30, 147);  // (400 + 4410) / 40 = 120.25
    TKubikyTezbyDleDrevinMN set;
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c.odd.get());
    set.PripoctiOddeleni();
    ASSERT_EQ(set.Count(), 1);
    auto* item = dynamic_cast<TKubikyTezbyDleDrevin*>(set.Get(0));
    EXPECT_EQ(item->Objem_TezSkut, 40);
    EXPECT_DOUBLE_EQ(item->PrumTloustka, 120.25);
    // The message carries the values of the single row, not the mean: 30 m³ of renewal at 147 cm
    // in class 10. The row of 40 cm gives no message.
    EXPECT_EQ(Warnings(), QStringList {QStringLiteral("SM   10 DR_TV=0 DR_TO=30 TLOUSTKA=147")});
}

TEST_F(FellingVolumes, TendingWeighedWithItsOwnDiameter)
{
    TTestOddeleni c(1);
    TDrevina* d = Renewal(c, QStringLiteral("SM"), 95, 30, 40);
    d->m_c.FDR_TV2 = 10;
    d->m_c.FDR_ZAS_CEL2 = 400;
    const qint32 tvDiameter = PrumerTloustTV(d);
    // A diameter of 0 would make the tending part of the expected mean vanish, and the check below
    // would no longer show which diameter was used.
    ASSERT_GT(tvDiameter, 0);
    TKubikyTezbyDleDrevinMN set;
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c.odd.get());
    set.PripoctiOddeleni();
    ASSERT_EQ(set.Count(), 1);
    auto* item = dynamic_cast<TKubikyTezbyDleDrevin*>(set.Get(0));
    EXPECT_EQ(item->Objem_TezSkut, 40);
    // Tending weighs 10 with the diameter derived for it and renewal weighs 30 with the 40 cm of
    // the row; the item's volume is the sum of both, 40.
    EXPECT_DOUBLE_EQ(item->PrumTloustka, (10.0 * tvDiameter + 30.0 * 40) / 40.0);
    // The volume computed from the percentages and its diameter.
    const qint32 spocTV = SpocteneDR_TV(d), spocTO = SpocteneDR_TO(d);
    EXPECT_EQ(item->ObjemTezDleProc, spocTV + spocTO);
}

}  // namespace
