// Increments by category and management set on compartments built in
// memory.
#include "forest/stats/increments.h"

#include "forest/element/forestelement.h"
#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"

#include <QTemporaryDir>

namespace {

// The classes are registered before every test, since the sets create their items and the columns
// are published through them. Compartments are built in memory, added one by one, and checked as
// items or as a table read back.
class Increments : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
};

// A storey of management set hs and age vek over 2 ha at full stocking with
// species of the shares given.
TEtaz* Storey(TTestOddeleni& c, const QString& hs, int vek, std::initializer_list<int> shares)
{
    // Every call opens a new group of 2 ha, so storeys of equal set and age stay separate until
    // the statistic joins them.
    TPorostniSkupina* s = c.Skupina(QString::number(c.por->PorostniSkupinaMN()->Count() + 1), 2.0);
    TEtaz* e = TTestOddeleni::Etaz(s, QStringLiteral("1"), vek, 2.0);
    e->m_c.FZAKM = 10;
    e->Texts().Set(TEtaz_FHS, hs);
    // The shares are percentages of the storey: 60 of 2 ha gives a reduced area of 1.2 ha.
    for (int share : shares) TTestOddeleni::Drevina(e, QStringLiteral("SM"), share);
    return e;
}

void Category(TPorost* por, const char* code)
{
    auto* k = new TKategorie1();
    por->Kategorie1Mn()->AddElement(k);
    k->Texts().Set(TKategorie1_FKATEGORIE, QLatin1String(code));
}

// Items are taken by their order of creation, which follows the first appearance of each key.
TPrirustyPoHS_ZvlSt_Ktg* Item(TPrirustyPoHS_ZvlSt_KtgMN& set, int i)
{
    return dynamic_cast<TPrirustyPoHS_ZvlSt_Ktg*>(set.Get(i));
}

TEST_F(Increments, SpeciesSumByMainCategoryAndManagementSet)
{
    TTestOddeleni first(1), second(2), bare(3);
    Category(first.por, "32a");
    // With two categories in the stand, only the main one, here "32a", may appear in the key; "10"
    // must not make an item.
    Category(first.por, "10");
    Category(second.por, "32a");
    Storey(first, QStringLiteral("45"), 50, {60, 40});  // reduced areas 1.2 and 0.8 ha
    Storey(first, QStringLiteral("13"), 20, {100});
    Storey(second, QStringLiteral("45"), 100, {50});  // 1 ha
    // No categories: grouped by the management set alone; a storey without
    // species adds nothing.
    Storey(bare, QStringLiteral("45"), 30, {100});
    Storey(bare, QStringLiteral("55"), 30, {});

    TPrirustyPoHS_ZvlSt_KtgMN set;
    set.ProvadetVypocet = true;
    for (TOddeleni* c : {first.odd.get(), second.odd.get(), bare.odd.get()}) {
        set.SetInputOddeleni(c);
        set.PripoctiOddeleni();
    }
    // Five storeys make three items: set 45 of the first two compartments is joined, 13 stands
    // alone, and the bare compartment gives one for 45 and none for 55.
    ASSERT_EQ(set.Count(), 3);
    TPrirustyPoHS_ZvlSt_Ktg* a = Item(set, 0);
    EXPECT_EQ(a->GetName(), QStringLiteral("Prirusty 32a------45"));
    EXPECT_EQ(a->NKtg, QStringLiteral("32a"));
    EXPECT_EQ(a->NHS, QStringLiteral("45"));
    EXPECT_TRUE(a->NZvlSt.isEmpty());
    EXPECT_NEAR(a->NPrPlo, 3.0, 1e-9);
    // The first storey brings 1.2 + 0.8 = 2 ha at age 50, the one of the second compartment 1 ha
    // at age 100.
    EXPECT_NEAR(a->NSumVek, 2.0 * 50 + 1.0 * 100, 1e-9);
    EXPECT_NEAR(a->NPrumVek(), 200.0 / 3.0, 1e-9);
    // Twelve zeros before "32a", fifteen for the empty status and six before "45".
    EXPECT_EQ(a->KtgZvlStHs(), QStringLiteral("00000000000032a00000000000000000000045"));
    EXPECT_EQ(Item(set, 1)->GetName(), QStringLiteral("Prirusty 32a------13"));
    TPrirustyPoHS_ZvlSt_Ktg* c = Item(set, 2);
    // Nine dashes: three for the missing category and six that fill "45" to eight characters.
    EXPECT_EQ(c->GetName(), QStringLiteral("Prirusty ---------45"));
    EXPECT_TRUE(c->NKtg.isEmpty());
    EXPECT_NEAR(c->NPrPlo, 2.0, 1e-9);
    EXPECT_NEAR(c->NPrumVek(), 30.0, 1e-9);
    // The mean age is computed, not stored, yet it can be read by name like the stored values.
    EXPECT_NEAR(c->GetPropertyFloatByName(QStringLiteral("NPrumVek")), 30.0, 1e-9);
}

TEST_F(Increments, MeanAgeOnlyFromTheLeastReducedArea)
{
    struct Case {
        double plocha;
        double sumVek;
        double prumVek;
    };
    // The second row would give an age of 100 if divided, but its area lies just below the limit;
    // the third has exactly the limit and is divided.
    const Case cases[] = {{0, 0, 0}, {0.0019, 0.19, 0}, {0.002, 0.2, 100}, {4, 200, 50}};
    for (const Case& k : cases) {
        TPrirustyPoHS_ZvlSt_Ktg item;
        item.NPrPlo = k.plocha;
        item.NSumVek = k.sumVek;
        EXPECT_NEAR(item.NPrumVek(), k.prumVek, 1e-9) << k.plocha;
    }
}

TEST_F(Increments, UnderBarkColumnTellsTheSwitchWhenWritten)
{
    TTestOddeleni c(1);
    Storey(c, QStringLiteral("45"), 50, {100});
    TPrirustyPoHS_ZvlSt_KtgMN set;
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c.odd.get());
    set.PripoctiOddeleni();
    // The switch is shared beyond this test, so its state is kept here and put back at the end.
    const bool was = StockUnderBark();
    QTemporaryDir dir;
    // The sums are made once and the table twice from them, so a differing Bez_Kury can only come
    // from the switch at the time of writing; area and mean age stay the same.
    for (bool on : {false, true}) {
        SetStockUnderBark(on);
        const TCilTabulky cil {dir.path(), QStringLiteral("Prirusty.db")};
        const TReadTable t = ReadResultTable(set.DoTabulky(&cil));
        ASSERT_TRUE(t.ok);
        EXPECT_EQ(t.fields,
            (QStringList {"KATEGORIE", "ZVL_STAT", "HS", "CPP", "PMP", "CBP", "PrPlo", "SumVek", "PrumVek",
                "Bez_Kury"}));
        ASSERT_EQ(t.rows.size(), 1u);
        EXPECT_EQ(t.At(0, QStringLiteral("Bez_Kury")).toString(),
            on ? QStringLiteral("ANO") : QStringLiteral("NE"));
        EXPECT_NEAR(t.At(0, QStringLiteral("PrumVek")).toDouble(), 50.0, 1e-9);
        EXPECT_NEAR(t.At(0, QStringLiteral("PrPlo")).toDouble(), 2.0, 1e-9);
        EXPECT_EQ(t.primaryKeys, 3);
    }
    SetStockUnderBark(was);
}

}  // namespace
