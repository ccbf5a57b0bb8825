// Bark peeling, pollution zones and forest managers on compartments built
// in memory.
#include "forest/stats/damagestats.h"

#include "forest/records/stock.h"
#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"

#include <QTemporaryDir>

namespace {

// Feeds compartments built in memory through three statistics sets and compares the resulting
// items with figures worked out by hand. A test builds stands, groups, storeys and species, hands
// the compartment to a set through Add, then reads the items in the order the set holds them. The
// bark peeling and pollution zone tests also write the table to a temporary folder and read it
// back, so that field names and row order are checked as well. Registration in SetUp comes before
// a set is made.
class DamageStatistics : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
};

// The switch and the input come first because PripoctiOddeleni takes no argument and works on what
// the set already holds.
template <class Set> void Add(Set& set, TOddeleni* c)
{
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c);
    set.PripoctiOddeleni();
}

// The species' set gets the new record, so callers only use the returned pointer and do not delete
// it.
TPoskozeni* Damage(TDrevina* d, int kind, int extent)
{
    auto* p = new TPoskozeni();
    d->PoskozeniMN()->AddElement(p);
    p->m_c.FPOSKOZ_D = kind;
    p->m_c.FPOSKOZ_R = extent;
    return p;
}

TEST_F(DamageStatistics, BarkPeelingByAgeClass)
{
    TTestOddeleni c(1);
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"), 4.0);
    TDrevina* sm = TTestOddeleni::Drevina(
        TTestOddeleni::Etaz(s, QStringLiteral("1"), 45, 2.0), QStringLiteral("SM"), 100, 20);
    // Age 45 falls in class 5, and 30 % of a stock of 205 is 61.5.
    sm->m_c.FDR_ZAS_CEL2 = 205;
    Damage(sm, 26, 30);
    Damage(sm, 7, 50);  // another kind: ignored
    TDrevina* bk = TTestOddeleni::Drevina(
        TTestOddeleni::Etaz(s, QStringLiteral("2"), 230, 1.0), QStringLiteral("BK"), 100, 20);
    bk->m_c.FDR_ZAS_CEL2 = 100;
    // Two rows of the same kind on a stock of 100: 10 % and 15 % give 10 + 15 = 25, all in class
    // 17 because the storey is 230 years old.
    Damage(bk, 26, 10);
    Damage(bk, 26, 15);  // every row adds
    TDrevina* young = TTestOddeleni::Drevina(
        TTestOddeleni::Etaz(s, QStringLiteral("3"), 0, 1.0), QStringLiteral("JD"), 100);
    young->m_c.FDR_ZAS_CEL2 = 50;
    Damage(young, 26, 100);  // class 0: left out

    TPlochyDR_LoupaniMN set;
    Add(set, c.odd.get());
    ASSERT_EQ(set.Count(), 2);
    auto* spruce = dynamic_cast<TPlochyDR_Loupani*>(set.Get(0));
    // The item's name holds the species code padded to three characters, hence the trailing blank
    // here and the trimmed comparisons below.
    EXPECT_EQ(spruce->GetName(), QStringLiteral("loup SM "));
    EXPECT_EQ(spruce->nDR_ZKR.trimmed(), QStringLiteral("SM"));
    EXPECT_EQ(spruce->zasoba[5], 62);  // 61.5 rounded half to even
    EXPECT_NEAR(spruce->plocha[5], RedukovanaPlochaDrDleZasoby(sm) * 30 / 100.0, 1e-12);
    EXPECT_GT(spruce->plocha[5], 0.0);
    auto* beech = dynamic_cast<TPlochyDR_Loupani*>(set.Get(1));
    EXPECT_EQ(beech->zasoba[17], 10 + 15);
    for (int j = 1; j < 17; ++j) EXPECT_EQ(beech->zasoba[size_t(j)], 0) << j;

    QTemporaryDir dir;
    // This table is written as .db and the empty one further down as .dbf, so both file forms are
    // run.
    const TCilTabulky cil {dir.path(), QStringLiteral("Loupani.db")};
    const TReadTable t = ReadResultTable(set.DoTabulky(&cil));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields, (QStringList {"DR_ZKR", "VEK_ST", "ZASOBA", "PLOCHA"}));
    ASSERT_EQ(t.rows.size(), 2u);  // one row per species and class with damage
    // The rows come back by species code, BK before SM, although the set holds SM first.
    EXPECT_EQ(t.At(0, QStringLiteral("DR_ZKR")).toString().trimmed(), QStringLiteral("BK"));
    EXPECT_EQ(t.At(0, QStringLiteral("VEK_ST")).toInt(), 17);
    EXPECT_EQ(t.At(1, QStringLiteral("ZASOBA")).toInt(), 62);

    // Nothing damaged: an empty table.
    TPlochyDR_LoupaniMN none;
    // No compartment is given to this set; a table with fields but no rows must still be written.
    none.ProvadetVypocet = true;
    const TCilTabulky empty {dir.path(), QStringLiteral("Prazdna.dbf")};
    const TReadTable e = ReadResultTable(none.DoTabulky(&empty));
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.rows.size(), 0u);
}

TEST_F(DamageStatistics, PollutionZones)
{
    TTestOddeleni c(1);
    // Set in lower case, expected in upper case in the item's name and field.
    c.por->Texts().Set(TPorost_FPAS_OHR, QStringLiteral("b"));
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"), 4.0);
    TTestOddeleni::Etaz(s, QStringLiteral("1"), 40, 2.0);  // no species
    TEtaz* e = TTestOddeleni::Etaz(s, QStringLiteral("2"), 60, 2.0);
    struct Row {
        const char* code;
        int share;
        const char* zone;
    };
    for (const Row& r :
        {Row {"SM", 60, "01"}, Row {"BK", 20, "0"}, Row {"JD", 10, "3A"}, Row {"DB", 10, "4b"}}) {
        TDrevina* d = TTestOddeleni::Drevina(e, QLatin1String(r.code), r.share, 20);
        // Ten times the share, so that each stock shows its species: 60 % gives 600, 20 % gives
        // 200 and 10 % gives 100.
        d->m_c.FDR_ZAS_CEL2 = 10 * r.share;
        d->Texts().Set(TDrevina_FIMISE, QLatin1String(r.zone));
    }
    TPlochyDR_ImiseMN set;
    Add(set, c.odd.get());
    ASSERT_EQ(set.Count(), 5);
    auto item = [&](int i) { return dynamic_cast<TPlochyDR_IMISE*>(set.Get(i)); };
    // The storey without species still gets an item, with "--+" in place of a species code, so its
    // 2 ha are not lost from the sum.
    EXPECT_EQ(item(0)->GetName(), QStringLiteral("DR_Imise B--+-"));
    EXPECT_EQ(item(0)->nPAS_OHR, QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(item(0)->PlochaZaPasmo, 2.0);
    EXPECT_EQ(item(1)->GetName(), QStringLiteral("DR_Imise B-SM-"));
    // 60 % of the storey's 2 ha.
    EXPECT_DOUBLE_EQ(item(1)->PlochaZaPasmo, 1.2);
    EXPECT_EQ(item(1)->nZasoba[1], 600);  // "0/1"
    EXPECT_EQ(item(2)->nZasoba[0], 200);  // zone 0: in no written column
    EXPECT_EQ(item(3)->GetName(), QStringLiteral("DR_Imise B-JD-"));
    // The zone text is matched by case: "3A" fits none, so the stock goes to no zone while the 0.2
    // ha still count in PlochaZaPasmo.
    for (int z = 0; z < kImisniPasma; ++z) EXPECT_EQ(item(3)->nZasoba[size_t(z)], 0) << z;  // "3A": no zone
    EXPECT_DOUBLE_EQ(item(3)->PlochaZaPasmo, 0.2);
    EXPECT_EQ(item(4)->nZasoba[7], 100);  // "4b"
    // Every share adds up to 100 %: the storey areas.
    EXPECT_DOUBLE_EQ(set.SumPlochaZaPasmo(), 4.0);

    QTemporaryDir dir;
    const TCilTabulky cil {dir.path(), QStringLiteral("PlDrImise.dbf")};
    const TReadTable t = ReadResultTable(set.DoTabulky(&cil));
    ASSERT_TRUE(t.ok);
    // Two leading fields, then a stock and an area for seven of the eight zones: 2 + 7 x 2 = 16.
    ASSERT_EQ(t.fields.size(), 16);
    EXPECT_EQ(t.fields[2], QStringLiteral("ZASOBA01"));
    EXPECT_EQ(t.fields[15], QStringLiteral("PLOCHA4b"));
    ASSERT_EQ(t.rows.size(), 5u);
    EXPECT_EQ(t.At(1, QStringLiteral("ZASOBA01")).toInt(), 600);
}

TEST_F(DamageStatistics, ForestManagersOfTheStands)
{
    TTestOddeleni c(1);
    c.por->Texts().Set(TPorost_FOLH_98, QStringLiteral("12"));
    c.Skupina(QStringLiteral("1"), 3.0);
    auto* b = new TBezlesi();
    c.por->BezlesiMN()->AddElement(b);
    // This area counts in PlochaPUPFL only: 3 + 1.25 = 4.25 for PorostniPuda, and 4.25 + 0.5 =
    // 4.75 for the other.
    b->m_cPlosny.FPlocha = 0.5;
    auto* second = new TPorost();
    c.odd->DilecMN()->At(0)->PorostMN()->AddElement(second);
    second->SetPOR(QStringLiteral("2"));
    second->Texts().Set(TPorost_FOLH_98, QStringLiteral("12"));
    auto* g = new TPorostniSkupina();
    second->PorostniSkupinaMN()->AddElement(g);
    g->m_cPlosny.FPlocha = 1.25;
    auto* third = new TPorost();
    c.odd->DilecMN()->At(0)->PorostMN()->AddElement(third);
    third->SetPOR(QStringLiteral("3"));
    // A stand with a manager but no land still makes an item, with zero area.
    third->Texts().Set(TPorost_FOLH_98, QStringLiteral("7"));

    TPlochyOLHMN set;
    Add(set, c.odd.get());
    ASSERT_EQ(set.Count(), 2);
    auto* first = dynamic_cast<TPlochyOLH*>(set.Get(0));
    // The name pads the code with blanks on the left, while Kod keeps it bare.
    EXPECT_EQ(first->GetName(), QStringLiteral("plOLH    12"));
    EXPECT_EQ(first->Kod, QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(first->PorostniPuda, 4.25);
    EXPECT_DOUBLE_EQ(first->PlochaPUPFL, 4.75);
    EXPECT_DOUBLE_EQ(dynamic_cast<TPlochyOLH*>(set.Get(1))->PlochaPUPFL, 0.0);
}

}  // namespace
