// The land balance by organisation levels on compartments built in memory.
#include "forest/stats/orglevels.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"

#include <QTemporaryDir>

#include <cmath>

namespace {

class OrgLevels : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
};

// A stand of the compartment's first sub-compartment with the levels given
// (none when empty) and a stand group of the area.
TPorost* Stand(
    TTestOddeleni& c, const QString& mark, const QString& org1, const QString& org2, double groupArea)
{
    TPorost* por = c.por;
    if (!mark.isEmpty()) {
        por = new TPorost();
        c.odd->DilecMN()->At(0)->PorostMN()->AddElement(por);
        por->SetPOR(mark);
    }
    if (!org1.isEmpty()) por->SetPropertyStringByName(QStringLiteral("ORG_UROVEN1"), org1);
    if (!org2.isEmpty()) por->SetPropertyStringByName(QStringLiteral("ORG_UROVEN2"), org2);
    if (groupArea > 0) {
        auto* s = new TPorostniSkupina();
        por->PorostniSkupinaMN()->AddElement(s);
        s->SetPSK(QStringLiteral("1"));
        s->m_cPlosny.FPlocha = groupArea;
    }
    return por;
}

template <class L> L* Land(TLesniMnozina* set, double area)
{
    auto* l = new L();
    set->AddElement(l);
    l->m_cPlosny.FPlocha = area;
    return l;
}

TOddeleniPoOrgUrovnich* Item(TOddeleniPoOrgUrovnichMN& set, int i)
{
    return dynamic_cast<TOddeleniPoOrgUrovnich*>(set.Get(i));
}

TEST_F(OrgLevels, StandsSumByAdministrationDistrictAndCompartment)
{
    TTestOddeleni c(7);
    TPorost* first = Stand(c, QString(), QStringLiteral("12"), QStringLiteral("3"), 2.5);
    Land<TBezlesi>(first->BezlesiMN(), 0.25);
    Land<TJinyPozemek>(first->JinyPozemekMN(), 0.5);
    Land<TOstatni>(first->OstatniMN(), 1.0);
    // Same levels: into the first item; another district: its own item.
    Stand(c, QStringLiteral("2"), QStringLiteral("12"), QStringLiteral("3"), 1.25);
    Stand(c, QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("4"), 3.0);

    TOddeleniPoOrgUrovnichMN set;
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c.odd.get());
    set.PripoctiOddeleni();
    ASSERT_EQ(set.Count(), 2);
    TOddeleniPoOrgUrovnich* a = Item(set, 0);
    EXPECT_EQ(a->GetName(), QStringLiteral("OddOrgUr -12-3---7"));
    EXPECT_EQ(a->NOdd, 7);
    EXPECT_EQ(a->NORG_UROVEN1, 12);
    EXPECT_EQ(a->NORG_UROVEN2, 3);
    EXPECT_DOUBLE_EQ(a->NPorostniPuda, 3.75);
    EXPECT_DOUBLE_EQ(a->NPlBezlesi, 0.25);
    EXPECT_DOUBLE_EQ(a->NLesniPuda, 4.0);
    EXPECT_DOUBLE_EQ(a->NPlJinePoz, 0.5);
    EXPECT_DOUBLE_EQ(a->NPlPUPFL, 4.5);
    EXPECT_DOUBLE_EQ(a->NPlOstatni, 1.0);
    EXPECT_DOUBLE_EQ(a->NPlCelk, 5.5);
    EXPECT_EQ(a->ORG1ORG2ODD(), QStringLiteral("001200030007"));
    EXPECT_EQ(a->GetPropertyStringByName(QStringLiteral("ORG1ORG2ODD")), QStringLiteral("001200030007"));
    TOddeleniPoOrgUrovnich* b = Item(set, 1);
    EXPECT_EQ(b->NORG_UROVEN2, 4);
    EXPECT_DOUBLE_EQ(b->NPorostniPuda, 3.0);
    EXPECT_DOUBLE_EQ(b->NPlCelk, 3.0);
    // The balance holds for every item.
    for (int i = 0; i < set.Count(); ++i) {
        TOddeleniPoOrgUrovnich* it = Item(set, i);
        EXPECT_NEAR(it->NPlCelk, it->NPlPUPFL + it->NPlOstatni, 1e-9);
        EXPECT_NEAR(it->NLesniPuda + it->NPlJinePoz, it->NPlPUPFL, 1e-9);
    }
}

TEST_F(OrgLevels, StandWithoutLevelsAndOneCodedZeroShareTheTableRow)
{
    TTestOddeleni c(4);
    Stand(c, QString(), QString(), QString(), 1.5);
    Stand(c, QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"), 2.0);
    // A compartment whose stand has no land record gives an item with all
    // areas 0.
    TTestOddeleni bare(5);

    TOddeleniPoOrgUrovnichMN set;
    set.ProvadetVypocet = true;
    for (TOddeleni* odd : {c.odd.get(), bare.odd.get()}) {
        set.SetInputOddeleni(odd);
        set.PripoctiOddeleni();
    }
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(Item(set, 0)->GetName(), QStringLiteral("OddOrgUr --------4"));
    EXPECT_EQ(Item(set, 0)->NORG_UROVEN1, 0);
    EXPECT_EQ(Item(set, 0)->NORG_UROVEN2, 0);
    EXPECT_EQ(Item(set, 1)->GetName(), QStringLiteral("OddOrgUr --0-0---4"));
    EXPECT_DOUBLE_EQ(Item(set, 2)->NPlCelk, 0.0);

    // Both items of compartment 4 are written as one row of the key 0, 0,
    // 4 with both stands' land: the Paradox key stays unique, nothing lost.
    QTemporaryDir dir;
    for (const char* file : {"OddOrgUr.db", "OddOrgUr.dbf"}) {
        const TCilTabulky cil {dir.path(), QLatin1String(file)};
        const TReadTable t = ReadResultTable(set.DoTabulky(&cil));
        ASSERT_TRUE(t.ok) << file;
        EXPECT_EQ(t.fields,
            (QStringList {"ORG_UR1", "ORG_UR2", "ODD", "PORPUDA", "PLBZL", "LESPUDA", "PLJINE", "PLPUPFL",
                "PLOST", "PLCElK"}));
        ASSERT_EQ(t.rows.size(), 2u) << file;
        EXPECT_EQ(t.At(0, QStringLiteral("ODD")).toInt(), 4);
        EXPECT_DOUBLE_EQ(t.At(0, QStringLiteral("PORPUDA")).toDouble(), 3.5) << file;
        EXPECT_DOUBLE_EQ(t.At(0, QStringLiteral("PLCElK")).toDouble(), 3.5) << file;
        EXPECT_EQ(t.At(1, QStringLiteral("ODD")).toInt(), 5);
        if (QLatin1String(file).endsWith(QLatin1String(".db"))) {
            EXPECT_EQ(t.primaryKeys, 3);
        }
    }
}

// Stand groups of 2.13, 0.11 and 1.64 ha beside 1.58 ha of non-forest land:
// the stand's land and its forest land are summed in another order (the
// latter rounded as it goes), and the other land between them, in whichever
// order the stand holds its records, is a plain zero, written as
// "0.000000" (read from the file's bytes), never as "-0.000000".
TEST_F(OrgLevels, OtherLandOfAStandWithoutAnyIsAPlainZero)
{
    TTestOddeleni c(3);
    TPorost* por = Stand(c, QString(), QStringLiteral("1"), QStringLiteral("2"), 2.13);
    Land<TPorostniSkupina>(por->PorostniSkupinaMN(), 0.11);
    Land<TPorostniSkupina>(por->PorostniSkupinaMN(), 1.64);
    Land<TBezlesi>(por->BezlesiMN(), 1.58);
    TOddeleniPoOrgUrovnichMN set;
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c.odd.get());
    set.PripoctiOddeleni();
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(Item(set, 0)->NPlJinePoz, 0.0);
    EXPECT_FALSE(std::signbit(Item(set, 0)->NPlJinePoz));
    EXPECT_NEAR(Item(set, 0)->NPlPUPFL, 5.46, 1e-9);

    QTemporaryDir dir;
    const TCilTabulky cil {dir.path(), QStringLiteral("OddOrgUr.dbf")};
    const QString path = set.DoTabulky(&cil);
    ASSERT_FALSE(path.isEmpty());
    const auto records = DbaseTexts(path);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].value(QStringLiteral("PLJINE")).trimmed(), QByteArray("0.000000"));
}

TEST_F(OrgLevels, SwitchedOffAddsNothing)
{
    TTestOddeleni c(1);
    Stand(c, QString(), QStringLiteral("1"), QStringLiteral("1"), 1.0);
    TOddeleniPoOrgUrovnichMN set;
    set.SetInputOddeleni(c.odd.get());
    set.PripoctiOddeleni();
    EXPECT_EQ(set.Count(), 0);
    QTemporaryDir dir;
    const TCilTabulky cil {dir.path(), QStringLiteral("OddOrgUr.db")};
    EXPECT_TRUE(set.DoTabulky(&cil).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("OddOrgUr.db"))));
}

}  // namespace
