// Stock and structure lists on compartments built in memory.
#include "forest/stats/stocklists.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>

namespace {

class StockLists : public ::testing::Test {
protected:
    // Google Test runs this before each test in the same process, so the registration has to bear
    // being repeated.
    void SetUp() override { RegisterForestStatsClasses(); }
};

// Takes one compartment through a set without the usual reading of records. The input has to be
// set before PripoctiOddeleni, which takes no argument and works on it. The returned pointer is
// the caller's own set.
template <class S> S* Pridej(S& set, TOddeleni* c)
{
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c);
    set.PripoctiOddeleni();
    return &set;
}

// Items of other classes are passed over, so this suits the lists whose items derive from
// TSeznEtazi, not the species list.
QStringList Etaze(TLesniMnozina& set)
{
    QStringList out;
    for (int i = 0; i < set.Count(); ++i)
        if (auto* item = dynamic_cast<TSeznEtazi*>(set.Get(i))) out << item->NEtaz;
    return out;
}

TEST_F(StockLists, SpeciesWithAMeasurableStemVolume)
{
    TTestOddeleni c(3);
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"));
    TEtaz* e = c.Etaz(s, QStringLiteral("1"), 80, 1.0);
    TDrevina* velky = c.Drevina(e, QStringLiteral("SM"), 70, 28);
    // The builder has no parameter for this field, so it is set here to bring the two volumes to
    // either side of 0.05.
    velky->m_c.FTLOUSTKA = 34;
    TDrevina* maly = c.Drevina(e, QStringLiteral("BK"), 30, 3);
    maly->m_c.FTLOUSTKA = 2;
    // Checks the input first: if the computed volumes moved across the limit, the test would stop
    // here and not blame the list.
    ASSERT_GT(velky->GetPropertyFloatByName(QStringLiteral("HMOT")), 0.05);
    ASSERT_LE(maly->GetPropertyFloatByName(QStringLiteral("HMOT")), 0.05);
    TSeznDrevinHmotnMN set;
    Pridej(set, c.odd.get());
    ASSERT_EQ(set.Count(), 1);
    auto* item = dynamic_cast<TSeznDrevinHmotn*>(set.Get(0));
    EXPECT_EQ(item->NDR_ZKR, QStringLiteral("SM"));
    EXPECT_EQ(item->NZAST, 70);
    EXPECT_DOUBLE_EQ(item->NHmotnatost, velky->GetPropertyFloatByName(QStringLiteral("HMOT")));
    EXPECT_EQ(item->NOdd, 3);
}

TEST_F(StockLists, UnusualStockMethodsWithTheirSortKey)
{
    TTestOddeleni c(12);
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"), 1.5);
    // The storeys "1" to "5" get these methods in order. The first two are dropped, which leaves
    // 1, -2 and 13 at positions 0, 1 and 2.
    const int zpusoby[] = {0, 4, 1, -2, 13};
    for (int i = 0; i < 5; ++i) c.Etaz(s, QString::number(i + 1), 50, 0.3)->m_c.FM_Z_ZASOBY = zpusoby[i];
    TZpusobZjZasobMN set;
    Pridej(set, c.odd.get());
    ASSERT_EQ(set.Count(), 3);
    auto* prvni = dynamic_cast<TZpusobZjZasob*>(set.Get(0));
    EXPECT_EQ(prvni->NM_Z_ZASOBY, 1);
    EXPECT_DOUBLE_EQ(prvni->NPSK_P, 1.5);
    // The group's and the storey's marks are taken from the item, so the expected text does not
    // depend on how the setters store them.
    const QString skupina = prvni->NPSK;
    // Read by name rather than by a direct call, so the check also covers the publishing of the
    // computed column.
    EXPECT_EQ(prvni->GetPropertyStringByName(QStringLiteral("M_Z_ZASOBYOddDilPorPSK")),
        QStringLiteral("010012A1") + skupina + prvni->NEtaz);
    EXPECT_EQ(dynamic_cast<TZpusobZjZasob*>(set.Get(1))->NM_Z_ZASOBY, -2);
    // A method of three characters is not cut.
    EXPECT_TRUE(dynamic_cast<TZpusobZjZasob*>(set.Get(2))->M_Z_ZASOBYOddDilPorPSK().startsWith("130012"));
}

TEST_F(StockLists, ClearingsAreStoreysWithoutTreesMarkedVxyz)
{
    TTestOddeleni c(1);
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"), 3.0);
    c.Etaz(s, QStringLiteral("1v"), 0, 0.4);                                        // a clearing
    c.Drevina(c.Etaz(s, QStringLiteral("1x"), 0, 0.5), QStringLiteral("SM"), 100);  // has species
    c.Etaz(s, QStringLiteral("1y"), 5, 0.6);                                        // has an age
    c.Etaz(s, QStringLiteral("2z"), 0, 0.7);                                        // a clearing
    c.Etaz(s, QStringLiteral("3"), 0, 0.8);                                         // no letter
    THoliny_vxyzMN set;
    Pridej(set, c.odd.get());
    ASSERT_EQ(set.Count(), 2);
    // The second clearing is storey "2z" with area 0.7; its NPSK_P is 0 although the group has
    // 3.0.
    auto* h = dynamic_cast<THoliny_vxyz*>(set.Get(1));
    EXPECT_DOUBLE_EQ(h->NEtaz_PP1, 0.7);
    EXPECT_EQ(h->NPSK_P, 0.0);
}

TEST_F(StockLists, OpenOlderStoreysThatMustMeetTheAmeliorationShare)
{
    TTestOddeleni c(12);
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"), 2.0);
    // The first three cases sit on the limits of age and stocking; the last two pass both limits
    // and differ in whether the amelioration share is due.
    struct Case {
        const char* etaz;
        int vek, zakm;
        double toP;
        bool listed;
    };
    // The amelioration share is due for storeys over 80 years and for those
    // with a regeneration felling.
    const Case cases[] = {{"1", 21, 6, 0.5, true}, {"2", 20, 6, 0.5, false}, {"3", 21, 7, 0.5, false},
        {"4", 90, 3, 0, true}, {"5", 50, 5, 0, false}};
    for (const Case& k : cases) {
        TEtaz* e = c.Etaz(s, QLatin1String(k.etaz), k.vek, 1.0);
        e->m_c.FZAKM = k.zakm;
        e->m_c.FTO_P = k.toP;
        e->SetPropertyStringByName(QStringLiteral("HS"), QStringLiteral("5"));
    }
    TMytEtZakm6MN set;
    Pridej(set, c.odd.get());
    QStringList expected;
    for (const Case& k : cases)
        if (k.listed) expected << QLatin1String(k.etaz);
    QStringList got;
    // The stored mark may carry padding, so it is trimmed before the comparison with the plain
    // marks.
    for (const QString& e : Etaze(set)) got << e.trimmed();
    EXPECT_EQ(got, expected);
    auto* item = dynamic_cast<TMytEtZakm6*>(set.Get(0));
    EXPECT_DOUBLE_EQ(item->NPlochaTezby, 0.5);
    EXPECT_EQ(item->NZAKM, 6);
    // Management set 5 in compartment 12: "0005", "0012", then the marks.
    EXPECT_TRUE(item->HSODDDILPOR().startsWith(QStringLiteral("00050012A1")))
        << item->HSODDDILPOR().toStdString();

    // Deletes its directory when it goes out of scope, so it has to live until the table has been
    // read back.
    QTemporaryDir tmp;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    const TCilTabulky cil {tmp.path(), QStringLiteral("MytZakm6.db")};
    // DoTabulky gives the path of the written file, which pxlib then reads without help from the
    // table layer.
    const TReadTable t = ReadParadox(set.DoTabulky(&cil));
    ASSERT_TRUE(t.ok);
    // NZas_Celk and HSODDDILPOR are absent because their columns have no field name.
    EXPECT_EQ(t.fields,
        (QStringList {"HS", "ODD", "DIL", "POR", "PSK", "ETAZ", "ZAKM", "PSK_P", "PL_TEZBY", "OBJ_TEZBY"}));
    EXPECT_EQ(t.primaryKeys, 6);
    ASSERT_EQ(t.rows.size(), 2u);
    // Row 1 is case "4", the second one listed, with stocking 3.
    EXPECT_EQ(t.At(1, "ZAKM").toInt(), 3);
    EXPECT_DOUBLE_EQ(t.At(1, "PSK_P").toDouble(), 2.0);
}

}  // namespace
