/*
 * Checks the intervention operations on small compartments built in code, and one of them on a
 * unit that is stored and read back. The tests set columns directly, run an operation over the
 * compartment and compare the storey and species values with figures worked out by hand. Beside
 * the records that should change they place others that must stay as they were, such as a storey
 * in another zone or one with a different code. The coefficient felling is fetched through
 * FindOperation, so its registration is exercised as well.
 */
#include "forest/operations/interventions.h"

#include "forest/codes/codelistfixtures_test.h"
#include "forest/operations/optable.h"
#include "forest/operations/stockfixture_test.h"
#include "forest/operations/walk.h"
#include "forest/records/colourmarks.h"
#include "forest/records/regeneration.h"
#include "forest/unit/unitfixture_test.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

class InterventionOpsTest : public ::testing::Test {
protected:
    TStockCompartment c;
    // Initialised from c, so it has to be declared after it.
    TEtaz* e = c.storey;
};

TEST_F(InterventionOpsTest, TendingAreasOfSeveralStoreysFollowTheirStocking)
{
    e->m_c.FETAZ_PS = 2.0;
    e->m_c.FZAKM = 7;
    e->m_c.FTV_P = 2.0;
    // Differs from ETAZ_PS on purpose, so that the equality test in PlVychEtaz passes over it.
    e->m_c.FPRO_P = 1.0;
    // A single storey is left alone.
    PlVychEtaz(*c.o);
    EXPECT_DOUBLE_EQ(e->m_c.FTV_P, 2.0);

    // The second storey brings the group to the two that PlVychEtaz requires, so the run below
    // reduces the first one: 7 / 10 × 2.0 = 1.4.
    TEtaz* beside = c.AddStorey(c.group, "2");
    // Without the "A" this storey would be reduced too, as its TV_P equals its ETAZ_PS: 5 / 10 ×
    // 1.0 = 0.5.
    beside->Texts().Set(TEtaz_FEtVedle, QStringLiteral("A"));
    beside->m_c.FETAZ_PS = 1.0;
    beside->m_c.FZAKM = 5;
    beside->m_c.FTV_P = 1.0;
    PlVychEtaz(*c.o);
    EXPECT_DOUBLE_EQ(e->m_c.FTV_P, 1.4);
    EXPECT_DOUBLE_EQ(e->m_c.FPRO_P, 1.0);  // not the storey's area: kept
    EXPECT_DOUBLE_EQ(beside->m_c.FTV_P, 1.0);
}

TEST_F(InterventionOpsTest, ThinningAreasFromTheGroupArea)
{
    const struct {
        double etazPS, toP;
        int perHa;
        double wantTV;
        int wantDR_TV;
    } cases[] = {
        {0.0, 0.5, 50, 1.5, 75},  // no storey area: the group's is taken
        {2.0, 2.0, 50, 0.0, 0},   // the whole group under final felling
        {2.0, 3.0, 50, 0.0, 0},   // a felling area beyond the group: 0, not negative
    };
    for (const auto& t : cases) {
        // A fresh compartment for each case, so no area or volume carries over. Its group area is
        // 2.0 ha, from which the expected values follow: 2.0 - 0.5 = 1.5 ha and 50 × 1.5 = 75 m³.
        TStockCompartment k;
        k.storey->m_c.FETAZ_PS = t.etazPS;
        k.storey->m_c.FTO_P = t.toP;
        // One cleaning pass makes PRO_P follow the same formula as TV_P, hence the shared expected
        // value.
        k.storey->m_c.FPRO_POC = 1;
        TDrevina* d = k.AddSpecies(k.storey, "SM", 100);
        d->m_c.FN_ObjemHaTV2 = t.perHa;
        // A leftover volume that must be replaced, even when the new area is 0.
        d->m_c.FDR_TV2 = 999;
        doplnPlochyProbirek(*k.o);
        EXPECT_DOUBLE_EQ(k.storey->m_c.FETAZ_PS, t.etazPS < 0.0001 ? 2.0 : t.etazPS);
        EXPECT_DOUBLE_EQ(k.storey->m_c.FTV_P, t.wantTV) << t.toP;
        EXPECT_DOUBLE_EQ(k.storey->m_c.FPRO_P, t.wantTV) << t.toP;
        EXPECT_EQ(d->m_c.FDR_TV2, t.wantDR_TV) << t.toP;
    }
}

TEST_F(InterventionOpsTest, AfforestationAreasFromClearingsAndFellings)
{
    auto row = [](TEtaz* storey) {
        storey->ZalesneniMN()->SetNovyPrvekVzdy(QStringLiteral("SM"));
        TZalesneni* z = storey->ZalesneniMN()->Current();
        // At 100 the row is expected to take over the storey's ZAL_P unchanged, 0.8 and 0.6 below.
        z->m_c.FZAL_DR_P = 100;
        return z;
    };
    // A clearing: age 0 and no species.
    e->m_c.FETAZ_PP = 0.8;
    TZalesneni* clearing = row(e);
    // A storey afforested after its final felling.
    TEtaz* felled = c.AddStorey(c.group, "2");
    // Age and species keep this storey out of PlHolinyDoZalesneni, so its area can come only from
    // TO_P.
    felled->m_c.FVEK = 90;
    felled->m_c.FTO_P = 0.6;
    felled->Texts().Set(TEtaz_FZAL_DRUH, QStringLiteral("3"));
    c.AddSpecies(felled, "SM", 100);
    TZalesneni* after = row(felled);
    // A stocked storey of another afforestation kind keeps its area.
    TEtaz* other = c.AddStorey(c.group, "3");
    other->m_c.FVEK = 30;
    other->m_c.FTO_P = 0.4;
    other->Texts().Set(TEtaz_FZAL_DRUH, QStringLiteral("1"));
    c.AddSpecies(other, "BK", 100);
    TZalesneni* kept = row(other);
    kept->m_c.FZAL_P = 0.1;

    // Both operations run before the checks, which also shows that neither overwrites what the
    // other has set.
    PlHolinyDoZalesneni(*c.o);
    PlTezbyDoZalesneni(*c.o);
    EXPECT_DOUBLE_EQ(clearing->m_c.FZAL_P, 0.8);
    EXPECT_DOUBLE_EQ(after->m_c.FZAL_P, 0.6);
    EXPECT_DOUBLE_EQ(kept->m_c.FZAL_P, 0.1);

    // A thinning proposed wherever a thinning volume is planned.
    TDrevina* d = felled->DrevinaMN()->At(0);
    d->m_c.FDR_TV2 = 10;
    // ETAZ_PS less the TO_P of 0.6 set above leaves 0.4 ha for the thinning.
    felled->m_c.FETAZ_PS = 1.0;
    DopTVvsude(*c.o);
    EXPECT_DOUBLE_EQ(felled->m_c.FTV_P, 0.4);
    EXPECT_EQ(felled->m_c.FTV_POC, 1);
    // This storey was given no thinning volume, so no pass is proposed for it.
    EXPECT_EQ(other->m_c.FTV_POC, 0);
}

TEST_F(InterventionOpsTest, FellingByCoefficientOnlyInZoneZpb)
{
    // The blank and the lower case must not prevent the match with "ZPB".
    c.stand->Texts().Set(TPorost_FZONACE, QStringLiteral(" zpb"));
    // The lowest whole age that gets a final felling.
    e->m_c.FVEK = 81;
    e->m_c.FETAZ_PS = 1.5;
    e->m_c.FPRO_P = 0.5;
    // MarkNeutral skips a storey without this collection, so the colour check below depends on it.
    // The mark starts as clAqua to make the change to clInfoBk visible.
    e->VlastnostiMNCreate();
    SetBarva(e, QStringLiteral("TO_P_TAX"), clAqua);
    TDrevina* old = c.AddSpecies(e, "SM", 100);
    old->m_c.FDR_ZAS_CEL2 = 500;
    TEtaz* young = c.AddStorey(c.group, "2");
    young->m_c.FVEK = 40;
    young->m_c.FETAZ_PS = 1.0;
    TDrevina* y = c.AddSpecies(young, "BK", 100);
    y->m_c.FDR_ZAS_CEL2 = 200;
    y->m_c.FDR_ZAS_HA2 = 200;
    // A stand of another zone keeps everything.
    TPorost* other = c.AddStand(c.dilec, "2");
    TEtaz* kept = c.AddStorey(c.AddGroup(other, "1", 1.0), "1");
    // Old enough and stocked, so only the zone of its stand keeps this storey from being felled.
    kept->m_c.FVEK = 90;
    kept->m_c.FPRO_P = 0.7;
    TDrevina* k = c.AddSpecies(kept, "SM", 100);
    k->m_c.FDR_ZAS_CEL2 = 500;

    const TOperation* op = FindOperation(QStringLiteral("EtatDleKoefDoTezbyObnovni"));
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->marksOwnEdits);
    // The single value is what the registered operation reads as koef: 0.3 × 500 = 150 m³ for the
    // old storey.
    TOperationArgs args({0.3});
    op->run(*c.o, args);

    EXPECT_EQ(old->m_c.FDR_TO2, 150);
    EXPECT_DOUBLE_EQ(e->m_c.FTO_P, 1.5);
    // The felling branch does not write PRO_P; the 0 comes from the cancellations that run first.
    EXPECT_DOUBLE_EQ(e->m_c.FPRO_P, 0.0);
    EXPECT_EQ(e->Texts().Get(TEtaz_FTO_ZPUSOB), QStringLiteral("6"));
    EXPECT_EQ(GetBarva(e, QStringLiteral("TO_P_TAX")), clInfoBk);
    EXPECT_TRUE(e->BylEditovan());
    EXPECT_TRUE(old->BylEditovan());

    // Below the age limit koef goes to the thinning instead: 0.3 × 200 = 60 for the total and per
    // hectare, and 30 %.
    EXPECT_EQ(y->m_c.FDR_TV2, 60);
    EXPECT_EQ(y->m_c.FN_ProcentoTV, 30);
    EXPECT_EQ(y->m_c.FN_ObjemHaTV2, 60);
    EXPECT_DOUBLE_EQ(young->m_c.FTV_P, 1.0);
    EXPECT_EQ(young->m_c.FTV_POC, 1);

    EXPECT_EQ(k->m_c.FDR_TO2, 0);
    EXPECT_DOUBLE_EQ(kept->m_c.FPRO_P, 0.7);
    EXPECT_FALSE(kept->BylEditovan());

    // A negative coefficient fells nothing rather than a negative volume.
    EtatDleKoefDoTezbyObnovni(*c.o, -0.5);
    // The 150 m³ of the first run must be replaced by 0, not left standing.
    EXPECT_EQ(old->m_c.FDR_TO2, 0);
}

TEST_F(InterventionOpsTest, P0135PercentagesOfTheGroup)
{
    e->m_c.FVEK = 100;
    e->m_c.FETAZ_PS = 2.0;
    TDrevina* d = c.AddSpecies(e, "SM", 100);
    d->m_c.FDR_TO2 = 101;
    c.group->m_c.FTO_P_P0135 = 1.5;
    // Below 0.001, so it is to become 100 and TO_P takes the record's full 1.5 ha.
    c.group->m_c.FProc_P0135 = 0;
    c.group->m_c.FProcTO_P0135 = 50;
    VlozPlochyZasahu_P0135(*c.o);
    EXPECT_DOUBLE_EQ(c.group->m_c.FProc_P0135, 100);
    EXPECT_DOUBLE_EQ(e->m_c.FTO_P, 1.5);
    EXPECT_EQ(d->m_c.FDR_TO2, 50);  // 50.5 rounded half to even
    // A percentage of the areas.
    c.group->m_c.FProc_P0135 = 40;
    // Becomes 100 in the same way, so the later volume step leaves the 50 m³ as they are.
    c.group->m_c.FProcTO_P0135 = 0;
    // The overload for one group sets areas only, 1.5 × 40 % = 0.6 ha; the volumes need the
    // separate call below.
    VlozPlochyZasahu_P0135(*c.group);
    EXPECT_DOUBLE_EQ(e->m_c.FTO_P, 0.6);
    vlozKubikyTO_P0135(*c.group);
    EXPECT_DOUBLE_EQ(c.group->m_c.FProcTO_P0135, 100);
    EXPECT_EQ(d->m_c.FDR_TO2, 50);
}

TEST_F(InterventionOpsTest, ThinningFromTheSideTableForInnerTransportOnly)
{
    TestCodeLists lists;
    // The columns are text, the compartment number included, while DoplnTVzTabulky compares ODD as
    // a number. The index lists the fields in the order in which the search key is built. The "ZZ"
    // row matches no species here.
    dx::tables::TTable* table = lists.List(TCodeList(-1), "TVTAB.db",
        {TestCodeLists::Text("ODD", 4), TestCodeLists::Text("DIL", 2), TestCodeLists::Text("PSK", 4),
            TestCodeLists::Text("ETAZ", 4), TestCodeLists::Text("DR_ZKR", 4),
            TestCodeLists::Text("N_ProcentoTV", 6), TestCodeLists::Text("N_ObjemHaTV", 6),
            TestCodeLists::Text("DR_TV", 6)},
        {{"7", "A", "1", "1", "SM", "12", "30", "60"}, {"7", "A", "1", "1", "ZZ", "1", "1", "1"}},
        "ODD;DIL;PSK;ETAZ;DR_ZKR");
    c.group->m_cPlosny.FPP_KOD = 1;  // a nature monument: inner transport
    // Stops the test if the setup does not yield code "I", since the operation would then skip the
    // storey and the later checks would mislead.
    ASSERT_EQ(ODVOZ_TEZ(e), QStringLiteral("I"));
    TDrevina* sm = c.AddSpecies(e, "SM", 60);
    TDrevina* bk = c.AddSpecies(e, "BK", 40);
    // A value to recognise: a species without a row must keep it rather than be cleared.
    bk->m_c.FDR_TV2 = 9;
    TPorost* outer = c.AddStand(c.dilec, "2");
    TEtaz* notInner = c.AddStorey(c.AddGroup(outer, "1", 1.0), "1");
    ASSERT_NE(ODVOZ_TEZ(notInner), QStringLiteral("I"));
    TDrevina* untouched = c.AddSpecies(notInner, "SM", 100);

    DoplnTVzTabulky(*c.o, table);
    EXPECT_EQ(sm->m_c.FN_ProcentoTV, 12);
    EXPECT_EQ(sm->m_c.FN_ObjemHaTV2, 30);
    EXPECT_EQ(sm->m_c.FDR_TV2, 60);
    EXPECT_EQ(bk->m_c.FDR_TV2, 9);
    EXPECT_EQ(untouched->m_c.FN_ProcentoTV, 0);
    const QStringList messages = c.Messages();
    // Just one message, for BK. The storey with another transport code is passed over before any
    // search, so its species is not reported.
    ASSERT_EQ(messages.size(), 1);
    // The key of BK reaches the next row, which is reported as it stands.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("nenašel jsem drevinu ")));
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("\"7\"A\"1\"1\"SM\""))) << messages[0].toStdString();
}

// Works on a unit opened from the sample data and stored again, where the tests above build their
// compartments in code.
class InterventionSaveTest : public SampleUnitTest { };

// The coefficient felling marks what it changes itself: written back
// without marking the compartment, its volumes are stored and the cancelled
// afforestation rows are gone.
TEST_F(InterventionSaveTest, FellingByCoefficientStoresItsOwnEdits)
{
    auto u = Open(LiteData());
    TOddeleni* c = u->LHC()->Oddeleni();
    TPorost* p = c->DilecMN()->At(0)->PorostMN()->At(0);
    p->Texts().Set(TPorost_FZONACE, QStringLiteral("ZPB"));
    // The zone is changed by the test, not by the operation, so the test flags the stand itself;
    // the operation flags only storeys and species.
    p->SetBylEditovan(true);
    const TOperation* op = FindOperation(QStringLiteral("EtatDleKoefDoTezbyObnovni"));
    ASSERT_TRUE(op && op->marksOwnEdits);
    TOperationArgs args({0.5});
    op->run(*c, args);
    // Keyed by row number because the records are compared with the database after the unit has
    // been released.
    std::map<qint32, qint32> felled;  // species row -> DR_TO + DR_TV
    std::vector<qint32> storeys;
    ForEachAreaRecord(*p, false, [&](TLesniPlosnyPrvek& a) {
        // The cast is valid only as long as the walk, called with false, passes stand groups and
        // no other kind of area record.
        auto& g = static_cast<TPorostniSkupina&>(a);
        for (int i = 0; i < g.EtazMN()->Count(); ++i) {
            TEtaz* e = g.EtazMN()->At(i);
            storeys.push_back(e->RId());
            for (int j = 0; j < e->DrevinaMN()->Count(); ++j) {
                TDrevina* d = e->DrevinaMN()->At(j);
                // A storey receives either a final felling or a thinning, so the sum covers both
                // branches without asking for the age.
                felled[d->RId()] = d->m_c.FDR_TO2 + d->m_c.FDR_TV2;
            }
        }
    });
    ASSERT_FALSE(felled.empty());
    ASSERT_TRUE(u->UlozZnovuOddeleni(c));
    // The unit is released before the database is queried, so the checks see what was stored and
    // not the records in memory.
    u.reset();
    int withVolume = 0;
    for (const auto& [id, volume] : felled) {
        const QStringList row
            = Sqlite3(LitePlan(), QStringLiteral("select DR_TO + DR_TV from drevina where ID = %1").arg(id));
        ASSERT_EQ(row.size(), 1) << id;
        EXPECT_EQ(row[0].toInt(), volume) << id;
        withVolume += volume > 0 ? 1 : 0;
    }
    // Guards against an empty success: if every volume were 0, the comparisons above would pass
    // without showing that anything was felled.
    EXPECT_GT(withVolume, 0);
    // The storeys' rows in zalesneni must be gone from the database itself, not just from the
    // records in memory.
    for (qint32 id : storeys)
        EXPECT_EQ(
            Sqlite3(LitePlan(), QStringLiteral("select count(*) from zalesneni where VAZBA = %1").arg(id))
                .value(0),
            QStringLiteral("0"));
}

}  // namespace
