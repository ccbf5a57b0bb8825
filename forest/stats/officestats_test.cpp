// Areas by forest office on compartments built in memory.
#include "forest/stats/officestats.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"

#include <QTemporaryDir>

namespace {

// Checks the three office statistics on compartments built in memory, from the sums in the items
// to the tables written on disk. Each test fills a TTestOddeleni by hand, runs a set over it
// through Add, compares the items, then has DoTabulky write to a temporary directory and reads the
// result back. The areas are small enough to add up by head, and each case that should be merged,
// redirected or skipped has a record of its own. The fixture registers the statistics classes
// before every test, so that registration has to bear being repeated within one process.
class OfficeStatistics : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
};

// Pripocti is protected, so the sum is started through the public PripoctiOddeleni. The
// calculation flag and the input compartment are set first because that call takes no arguments.
template <class Set> void Add(Set& set, TOddeleni* c)
{
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c);
    set.PripoctiOddeleni();
}

// The element type chooses the set of the stand it is added to; any type other than the three
// named ones is treated as a stand group. A parcel kind left at 0 would count in nPlochaJC.
template <class T> T* Land(TPorost* p, qint32 office, double area, qint32 parcelKind = 0)
{
    auto* e = new T();
    if constexpr (std::is_same_v<T, TBezlesi>)
        p->BezlesiMN()->AddElement(e);
    else if constexpr (std::is_same_v<T, TJinyPozemek>)
        p->JinyPozemekMN()->AddElement(e);
    else if constexpr (std::is_same_v<T, TOstatni>)
        p->OstatniMN()->AddElement(e);
    else
        p->PorostniSkupinaMN()->AddElement(e);
    e->m_cPlosny.FLES_URAD = office;
    e->m_cPlosny.FPlocha = area;
    e->m_cPlosny.FPOT_VLAST = parcelKind;
    return e;
}

TEST_F(OfficeStatistics, LandByOfficeAndParcelKind)
{
    TTestOddeleni c(1);
    // Office 3101 stored with and without the marker 200000.
    Land<TPorostniSkupina>(c.por, 3101, 2.0, 11);
    // 203101 less the marker is 3101, so this area must join the record above instead of opening a
    // third office. Kind 20 has no sum of its own and goes to nPlochaJC.
    Land<TPorostniSkupina>(c.por, 203101, 1.0, 20);
    Land<TBezlesi>(c.por, 3101, 0.5, 12);
    Land<TJinyPozemek>(c.por, 3101, 0.25, 14);
    Land<TOstatni>(c.por, 3101, 0.5, 11);   // not in the parcel kinds
    Land<TBezlesi>(c.por, 3102, 0.75, 13);  // an office with non-forest land only

    TPlochyORP_KatParKodMN kinds;
    Add(kinds, c.odd.get());
    // Six records give two items, one for each office. If the TOstatni record were counted as
    // well, nPlocha11 of office 3101 would be 2.5 instead of 2.0.
    ASSERT_EQ(kinds.Count(), 2);
    auto* k = dynamic_cast<TPlochyORP_KatParKod*>(kinds.Get(0));
    EXPECT_EQ(k->GetName(), QStringLiteral("ORP_KatParKod ------3101"));
    EXPECT_EQ(k->nORP, 3101);
    EXPECT_DOUBLE_EQ(k->nPlocha11, 2.0);
    EXPECT_DOUBLE_EQ(k->nPlochaJC, 1.0);
    EXPECT_DOUBLE_EQ(k->nPlocha12, 0.5);
    EXPECT_DOUBLE_EQ(k->nPlocha14, 0.25);
    EXPECT_DOUBLE_EQ(dynamic_cast<TPlochyORP_KatParKod*>(kinds.Get(1))->nPlocha13, 0.75);

    TPlochyORP_SK_BzlJpOstMN land;
    Add(land, c.odd.get());
    ASSERT_EQ(land.Count(), 2);
    auto* l = dynamic_cast<TPlochyORP_SK_BzlJpOst*>(land.Get(0));
    EXPECT_EQ(l->GetName(), QStringLiteral("ORP_SK_BzlJpOst 3101"));
    // Stand groups are summed whatever their parcel kind: 2.0 + 1.0, with and without the marker.
    EXPECT_DOUBLE_EQ(l->nPlochaSkup, 3.0);
    EXPECT_DOUBLE_EQ(l->nPlochaBzl, 0.5);
    EXPECT_DOUBLE_EQ(l->nPlochaJP, 0.25);
    EXPECT_DOUBLE_EQ(l->nPlochaOst, 0.5);
    auto* only = dynamic_cast<TPlochyORP_SK_BzlJpOst*>(land.Get(1));
    // Office 3102 has no stand group, and only those fill in the name in this set.
    EXPECT_EQ(only->nORP_Nazev, QString());
    EXPECT_DOUBLE_EQ(only->nPlochaBzl, 0.75);
    EXPECT_DOUBLE_EQ(only->nPlochaSkup, 0.0);

    // Without other areas both tables give an office the same total.
    const double kindsTotal = k->nPlocha11 + k->nPlocha12 + k->nPlocha13 + k->nPlocha14 + k->nPlochaJC;
    // For office 3101 the kinds give 2.0 + 0.5 + 0 + 0.25 + 1.0 = 3.75, and the land gives 3.0 +
    // 0.5 + 0.25 = 3.75.
    EXPECT_DOUBLE_EQ(kindsTotal, l->nPlochaSkup + l->nPlochaBzl + l->nPlochaJP);

    QTemporaryDir dir;
    const TCilTabulky kp {dir.path(), QStringLiteral("KatParKod.db")};
    const TReadTable t = ReadResultTable(kinds.DoTabulky(&kp));
    ASSERT_TRUE(t.ok);
    // The office name is missing from the fields because its column has no table field name.
    EXPECT_EQ(t.fields, (QStringList {"ORP", "PLOCHA11", "PLOCHA12", "PLOCHA13", "PLOCHA14", "PLOCHAJC"}));
    EXPECT_EQ(t.primaryKeys, 1);
    ASSERT_EQ(t.rows.size(), 2u);
    const TCilTabulky sk {dir.path(), QStringLiteral("SkBzlJpOst.db")};
    const TReadTable u = ReadResultTable(land.DoTabulky(&sk));
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.fields, (QStringList {"ORP", "PLOCHSKU", "PLOCHBZL", "PLOCHJP", "PLOCHOST"}));
    EXPECT_EQ(u.primaryKeys, 0);
}

TEST_F(OfficeStatistics, GeneticClassesBySpeciesAndRegion)
{
    TTestOddeleni c(1);
    // The region belongs to the stand, not to the group or the storey, and has to be there before
    // the set runs.
    c.por->SetPropertyStringByName(QStringLiteral("LES_OBL"), QStringLiteral("10"));
    TPorostniSkupina* s = Land<TPorostniSkupina>(c.por, 3101, 4.0);
    TEtaz* e = TTestOddeleni::Etaz(s, QStringLiteral("1"), 80, 4.0);
    struct Row {
        const char* code;
        int share;
        const char* klas;
    };
    // The shares add up to 100 percent of the 4.0 storey. SM appears in both classes to test the
    // merging, BK has a class that is not counted, and JD has class A only.
    for (const Row& r :
        {Row {"SM", 50, "A"}, Row {"SM", 25, "B"}, Row {"BK", 15, "S"}, Row {"JD", 10, "A"}}) {
        TDrevina* d = TTestOddeleni::Drevina(e, QLatin1String(r.code), r.share, 20);
        d->Texts().Set(TDrevina_FGEN_KLAS, QLatin1String(r.klas));
    }
    TPlochyORP_FenKlasMN set;
    Add(set, c.odd.get());
    ASSERT_EQ(set.Count(), 2);  // class S adds nothing
    // Items stand in the order they were first met, so SM comes before JD here, while the table
    // further down is in key order with JD first.
    auto* sm = dynamic_cast<TPlochyORP_FenKlas*>(set.Get(0));
    EXPECT_EQ(sm->nORP, 3101);
    EXPECT_EQ(sm->nDR_ZKR.trimmed(), QStringLiteral("SM"));
    // 50 percent of 4.0 is 2.0 and 25 percent is 1.0; JD with 10 percent gives the 0.4 checked
    // below.
    EXPECT_DOUBLE_EQ(sm->nPlochaA, 2.0);
    EXPECT_DOUBLE_EQ(sm->nPlochaB, 1.0);
    EXPECT_EQ(sm->ORP_LES_OBL(), QStringLiteral("000031010010"));
    EXPECT_EQ(sm->GetName(), QStringLiteral("ORP_FenKlas ------3101SM ") + QStringLiteral("--10"));
    EXPECT_DOUBLE_EQ(dynamic_cast<TPlochyORP_FenKlas*>(set.Get(1))->nPlochaA, 0.4);

    // The table: a row per office, species and region (in key order), with
    // the area of either class.
    QTemporaryDir dir;
    const TCilTabulky cil {dir.path(), QStringLiteral("ORPFenKl.db")};
    const TReadTable t = ReadResultTable(set.DoTabulky(&cil));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields, (QStringList {"ORP", "DR_ZKR", "LES_OBL", "PLOCHAA", "PLOCHAB"}));
    // The types follow the column kinds: integer, two texts and two floating-point areas.
    EXPECT_EQ(t.types, (QList<char> {'I', 'A', 'A', 'F', 'F'}));
    EXPECT_EQ(t.primaryKeys, 3);
    ASSERT_EQ(t.rows.size(), 2u);
    const struct {
        const char* drevina;
        // JD has no class B species, so its second area is written as 0.
        double a, b;
    } rows[] = {{"JD", 0.4, 0.0}, {"SM", 2.0, 1.0}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(t.At(i, QStringLiteral("ORP")).toInt(), 3101) << i;
        EXPECT_EQ(t.At(i, QStringLiteral("DR_ZKR")).toString().trimmed(), QLatin1String(rows[i].drevina))
            << i;
        EXPECT_EQ(t.At(i, QStringLiteral("LES_OBL")).toString(), QStringLiteral("10")) << i;
        EXPECT_DOUBLE_EQ(t.At(i, QStringLiteral("PLOCHAA")).toDouble(), rows[i].a) << i;
        EXPECT_DOUBLE_EQ(t.At(i, QStringLiteral("PLOCHAB")).toDouble(), rows[i].b) << i;
    }
}

}  // namespace
