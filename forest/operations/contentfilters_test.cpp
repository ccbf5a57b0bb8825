/*
 * Applies the keep-only filters to a small compartment and compares what remains with expected
 * texts written out by hand. TContentPlan builds the stands, and its values sit on or near the
 * filters' limits so that a shifted comparison changes a result. Filters remove records, so each
 * case builds its own plan, checks or relies on the full starting state, runs the filter and reads
 * the remainder through Left. The decree filter has its own test because its share comes from a
 * function passed in, and the last test reaches a filter through the operation table.
 */
#include "forest/operations/contentfilters.h"

#include "forest/operations/filterfixture_test.h"
#include "forest/records/records.h"
#include "platform/errors/exception.h"

#include <QHash>

#include <functional>

namespace {

// Stand 1a (special status 55) with stand groups a1 (two storeys), a2, a
// and b2 (no storeys), non-forest land 1, other land 1 and other area 1;
// stand 1b with stand group c2 (no storeys).
class TContentPlan : public TFilterCompartment {
public:
    TContentPlan()
    {
        TDilec* d = Sub("1");
        TPorost* a = Stand(d, "a");
        a->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(U("55"));
        a1 = Group(a, "a1");
        Area(a1, 25, 2.0);
        // Arguments after the management set are age, stocking, area and regeneration age. Age 10
        // against 15 makes the plan's age decisive: 5 years just reach it, 4 do not.
        a1e1 = Layer(a1, "1", "255", 10, 8, 1.5, 15);
        Species(a1e1, "SM", 60);
        Species(a1e1, "BK", 40);
        // Its area of 0.5 is below the limit of 2.0 / 2 - 0.001 = 0.999, so the Natura filter
        // drops this storey while the group survives through the other one.
        a1e2 = Layer(a1, "2", "134", 40, 0, 0.5, 100);
        Species(a1e2, "BK", 100);
        a2 = Group(a, "a2");
        Area(a2, 13, 1.0);
        a2->m_cPlosny.FPP_KOD = 5;  // a nature monument: felling derived inductively
        // Stocking 7 is the lowest the decree filter accepts, and age 5 needs a plan of at least
        // one year to reach 6.
        a2e1 = Layer(a2, "1", "134", 5, 7, 1.0, 0);
        Species(a2e1, "BK", 95);
        Species(a2e1, "DBC", 5);
        ga = Group(a, "a");
        Area(ga, 25, 1.0);
        // Area 0.4995 passes the half-area test only thanks to the 0.001 allowance, since half of
        // 1.0 is 0.5.
        gae1 = Layer(ga, "1", "255", 100, 10, 0.4995, 90);
        Species(gae1, "SM", 100);
        // A group without storeys shows which filters judge the group itself and which need a
        // storey to keep it.
        Area(Group(a, "b2"), 0, 1.0);
        Bzl(a, 1);
        Jp(a, 1);
        Ost(a, 1);
        Area(Group(Stand(d, "b"), "c2"), 25, 1.0);
    }
    static void Area(TPorostniSkupina* g, int targetSet, double area)
    {
        g->m_cPlosny.FCIL_HS = targetSet;
        g->m_cPlosny.FPlocha = area;
    }
    TEtaz* Layer(TPorostniSkupina* g, const char* etaz, const char* hs, int age, int stocking, double area,
        int regenerationAge)
    {
        TEtaz* e = Storey(g, etaz);
        e->Texts().Set(TEtaz_FHS, U(hs));
        e->m_c.FVEK = age;
        e->m_c.FZAKM = stocking;
        e->m_c.FETAZ_PP = area;
        e->m_c.FPOC_OBNOVY = regenerationAge;
        return e;
    }

    // Kept so that the decree test can assign a share to each storey by its address.
    TPorostniSkupina *a1, *a2, *ga;
    TEtaz *a1e1, *a1e2, *a2e1, *gae1;
};

// A group is followed by its storeys after slashes, so a1/1/2 is group a1 with storeys 1 and 2.
// The entries b1, j1 and o1 are the land records, which the common ending takes away.
const QStringList kFull = {U("1a[a1/1/2 a2/1 a/1 b2 b1 j1 o1]"), U("1b[c2]")};

struct TFilterCase {
    const char* what;
    std::function<void(TOddeleni&)> run;
    QStringList left;
    // Counts removed records without those lying inside a removed parent. For "HS 255" that is
    // storey a1/2, the groups a2, b2 and c2, and three land records: 7. When every group goes it
    // is five groups and three land records: 8, with no storey counted.
    int deleted;
};

TEST(ContentFilters, KeepOnlyTheMatchingStandGroups)
{
    const TFilterCase cases[] = {
        {"HS *", [](TOddeleni& o) { SmazPodleHS(o, U(" * ")); }, kFull, 0},
        {"HS empty", [](TOddeleni& o) { SmazPodleHS(o, U("")); }, kFull, 0},
        {"HS 255", [](TOddeleni& o) { SmazPodleHS(o, U(" 25 5")); }, {U("1a[a1/1 a/1]"), U("1b[]")}, 7},
        {"HS none", [](TOddeleni& o) { SmazPodleHS(o, U("999")); }, {U("1a[]"), U("1b[]")}, 8},
        {"target set without digits", [](TOddeleni& o) { SmazPodleCil_HS(o, U("*")); }, kFull, 0},
        {"target set 25", [](TOddeleni& o) { SmazPodleCil_HS(o, U("cíl 25")); },
            {U("1a[a1/1/2 a/1]"), U("1b[c2]")}, 5},
        {"target set none", [](TOddeleni& o) { SmazPodleCil_HS(o, U("99")); }, {U("1a[]"), U("1b[]")}, 8},
        {"second character *", [](TOddeleni& o) { SmazPodleDruhehoZnakuVPsk(o, U("*")); }, kFull, 0},
        {"second character blank", [](TOddeleni& o) { SmazPodleDruhehoZnakuVPsk(o, U(" ")); }, kFull, 0},
        // "a" has no second character: "blbost" is compared
        {"second character 2", [](TOddeleni& o) { SmazPodleDruhehoZnakuVPsk(o, U("2")); },
            {U("1a[a2/1 b2]"), U("1b[c2]")}, 5},
        {"second character x", [](TOddeleni& o) { SmazPodleDruhehoZnakuVPsk(o, U("x")); },
            {U("1a[]"), U("1b[]")}, 8},
        // DBC counts with the needle-leaved species: 5 < 10
        {"soil-improving below 10", [](TOddeleni& o) { SmazPodleMZDDleDrevin(o, 1); },
            {U("1a[a1/1/2 a2/1]"), U("1b[]")}, 6},
        {"soil-improving above 50", [](TOddeleni& o) { SmazPodleMZDDleDrevin(o, 2); },
            {U("1a[a1/1/2 a/1]"), U("1b[]")}, 6},
        {"soil-improving any", [](TOddeleni& o) { SmazPodleMZDDleDrevin(o, 7); },
            {U("1a[a1/1/2 a2/1 a/1]"), U("1b[]")}, 5},
        {"needle-leaved only", [](TOddeleni& o) { VyberJenJehicnanyNeboJenListnace(o, 3); },
            {U("1a[a1/1 a/1]"), U("1b[]")}, 8},
        {"broadleaved only", [](TOddeleni& o) { VyberJenJehicnanyNeboJenListnace(o, 4); },
            {U("1a[a1/1/2 a2/1]"), U("1b[]")}, 7},
        {"species kept, empty groups go", [](TOddeleni& o) { VyberJenJehicnanyNeboJenListnace(o, 0); },
            {U("1a[a1/1/2 a2/1 a/1]"), U("1b[]")}, 5},
        // a1/2 covers less than half of a1, a2/1 has a set ending in 4, a/1
        // lies within 0.001 ha of half and is old enough; 1b is no Natura site
        {"Natura 2000", [](TOddeleni& o) { Smaz_PonechJenEVL_PO_Zvlst55_56(o, 5); },
            {U("1a[a1/1 a/1]"), U("1b[]")}, 7},
        // a1/1 is one year short of its regeneration age
        {"Natura 2000, a year earlier", [](TOddeleni& o) { Smaz_PonechJenEVL_PO_Zvlst55_56(o, 4); },
            {U("1a[a/1]"), U("1b[]")}, 7},
        {"inductive", [](TOddeleni& o) { smazvybIndDedukt(o, U("induktivní")); },
            {U("1a[a2/1 b2]"), U("1b[c2]")}, 5},
        {"deductive", [](TOddeleni& o) { smazvybIndDedukt(o, U("deduktivní")); },
            {U("1a[a1/1/2 a/1 b2]"), U("1b[c2]")}, 4},
        {"neither: only the land goes", [](TOddeleni& o) { smazvybIndDedukt(o, U("*")); },
            {U("1a[a1/1/2 a2/1 a/1 b2]"), U("1b[c2]")}, 3},
    };
    for (const TFilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        TContentPlan plan;
        // Confirms the starting state, so a wrong remainder can be blamed on the filter and not on
        // the setup.
        ASSERT_EQ(plan.Left(true), kFull);
        c.run(plan.o);
        EXPECT_EQ(plan.Left(true), c.left);
        EXPECT_EQ(plan.DeletedCount(), c.deleted);
        EXPECT_EQ(plan.ui.texts(dx::ui::Interaction::Kind::Message), QStringList());
    }
}

// The decree filter: age at the report 6 to 30, stocking of the group at
// least 7, the storey's share in the band of the condition.
TEST(ContentFilters, SoilImprovingShareUnderTheDecree)
{
    struct TCase {
        const char* what;
        qint32 condition, planAge;
        QStringList left;
    };
    // With a plan of 1 year the ages become 11 and 41 in a1, 6 in a2 and 101 in a, so only a1/1
    // and a2/1 are within 6 to 30 and their shares of 36 and 35 decide the first two cases. With
    // 25 years a2/1 stands at exactly 30, and with 26 at 31, where nothing is left.
    const TCase cases[] = {
        {"36 and more", 4, 1, {U("1a[a1/1/2]"), U("1b[]")}},
        {"26 to 35", 3, 1, {U("1a[a2/1]"), U("1b[]")}},
        {"no band, age 30 inside, 35 outside", 9, 25, {U("1a[a2/1]"), U("1b[]")}},
        {"no band, age 31 outside", 9, 26, {U("1a[]"), U("1b[]")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TContentPlan plan;
        // Storeys a1/2 and a/1 also get 36, which would fit the top band; they must be turned down
        // by age alone.
        QHash<TEtaz*, qint32> share {{plan.a1e1, 36}, {plan.a1e2, 36}, {plan.a2e1, 35}, {plan.gae1, 36}};
        SmazPodleMZDDleVladNariz(plan.o, c.condition, c.planAge, [&](TEtaz& e) { return share.value(&e); });
        EXPECT_EQ(plan.Left(true), c.left);
    }
    // Without the share rule nothing is removed.
    TContentPlan plan;
    // The empty braces make a std::function without a target, which the filter refuses before it
    // touches any stand.
    EXPECT_THROW(SmazPodleMZDDleVladNariz(plan.o, 1, 0, {}), Exception);
    EXPECT_EQ(plan.Left(true), kFull);
    EXPECT_EQ(plan.DeletedCount(), 0);
    // The table's entry measures the share by the decree's rule.
    TOperationArgs args({qint32(1), qint32(0)});
    // Only the absence of an exception is checked, as the remainder depends on the real share
    // rule. With plan age 0, storey a1/1 is 10 years old and within the age limits, so the rule
    // gets called.
    EXPECT_NO_THROW(FindOperation(U("SmazPodleMZDDleVladNariz"))->run(plan.o, args));
}

TEST(ContentFilters, TableEntries)
{
    TContentPlan plan;
    const TOperation* op = FindOperation(U("SmazPodleHS"));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->kind, TOperationKind::Filter);
    TOperationArgs args({U("255")});
    op->run(plan.o, args);
    // Same remainder as the direct call for 255 above, which shows that the entry passes its first
    // argument on to the filter.
    EXPECT_EQ(plan.Left(true), (QStringList {U("1a[a1/1 a/1]"), U("1b[]")}));
}

}  // namespace
