// Stock, share and area recompute actions written by name on a small unit:
// the storey's area and share of the stand group, thinning values and
// afforestation areas and shares from the value entered by hand (blue),
// with halves rounded to even and no division by a zero area; the site
// class asked for only when it differs.
#include "forest/flat/flatactions.h"
#include "forest/flat/flatacts_test.h"

#include "forest/records/siteindex.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh storey in the stand group of the base fixture.
class FlatStockActions : public FlatActionTest {
protected:
    TEtaz* e = nullptr;
    void SetUp() override
    {
        // The base has to set up first, because the storey is added to what it builds.
        FlatActionTest::SetUp();
        e = AddStorey(QStringLiteral(" 1 "));
    }
    // Marks a field as typed by hand. It changes the colour, not the value, so tests set the value
    // separately.
    static void Blue(TObecnyLesniPrvek* r, const char* property) { FlatMark(r, property, clAqua); }
};

TEST_F(FlatStockActions, StoreyAreaFromItsShareAndBack)
{
    // The share is set without a mark, so the first run must leave the area at 1.0.
    e->SetPropertyLongIntByName(QStringLiteral("PODIL_ET"), 35);
    e->SetPropertyFloatByName(QStringLiteral("ETAZ_PS"), 1.0);
    Act("DoplnEtaz_PSDlePODIL_ET");
    EXPECT_DOUBLE_EQ(Dbl(e, "ETAZ_PS"), 1.0) << "a share not entered by hand gives nothing";
    Blue(e, "PODIL_ET");
    // The area is marked too, to check that overwriting a typed value turns it yellow.
    Blue(e, "ETAZ_PS");
    Act("DoplnEtaz_PSDlePODIL_ET");
    EXPECT_DOUBLE_EQ(Dbl(e, "ETAZ_PS"), 0.88) << "35 % of 2.5 ha: 87.5 hundredths, halves to even";
    EXPECT_EQ(Colour(e, "ETAZ_PS"), clYellow) << "a typed area that was overwritten shows yellow";

    // The roles are swapped: the share loses its blue and the area becomes the typed source.
    FlatMark(e, "PODIL_ET", clInfoBk);
    Blue(e, "ETAZ_PS");
    e->SetPropertyFloatByName(QStringLiteral("ETAZ_PS"), 1.0);
    Act("DoplnPODIL_ETdleETAZ_PS");
    // 1.0 ha of the group's 2.5 ha is 40 %.
    EXPECT_EQ(Int(e, "PODIL_ET"), 40);
    // A stand group without area: the share stays, nothing fails.
    group->SetPropertyFloatByName(QStringLiteral("Plocha"), 0.0);
    // A new area that would give another share if the group had any area, so the 40 left from the
    // previous step proves that nothing was written.
    e->SetPropertyFloatByName(QStringLiteral("ETAZ_PS"), 0.5);
    Blue(e, "ETAZ_PS");
    Act("DoplnPODIL_ETdleETAZ_PS");
    EXPECT_EQ(Int(e, "PODIL_ET"), 40);
}

TEST_F(FlatStockActions, ThinningValuesFromTheOneEnteredByHand)
{
    // Two species with different typed fields, so each action has one to work on and one to leave
    // alone.
    TDrevina* byVolume = AddSpecies(e, QStringLiteral("SM "), 50);
    TDrevina* byHectare = AddSpecies(e, QStringLiteral("BK "), 50);
    byVolume->SetPropertyLongIntByName(QStringLiteral("DR_ZAS_CEL"), 400);
    byVolume->SetPropertyLongIntByName(QStringLiteral("DR_TV"), 40);
    Blue(byVolume, "DR_TV");
    // A stock of zero leads into the branch that gives 0 % without dividing.
    byHectare->SetPropertyLongIntByName(QStringLiteral("DR_ZAS_HA"), 0);
    byHectare->SetPropertyLongIntByName(QStringLiteral("N_ObjemHaTV"), 15);
    Blue(byHectare, "N_ObjemHaTV");

    e->SetPropertyFloatByName(QStringLiteral("TV_P"), 2.0);
    Act("DopoctiTVHa_Proc");
    // 40 over 2.0 ha is 20 per hectare, and 40 of 400 is 10 %.
    EXPECT_EQ(Int(byVolume, "N_ObjemHaTV"), 20);
    EXPECT_EQ(Int(byVolume, "N_ProcentoTV"), 10);
    // Chosen so that 15 times 1.5 lands on a half and shows the rounding to even.
    e->SetPropertyFloatByName(QStringLiteral("TV_P"), 1.5);
    Act("DopoctiDRTV_Proc");
    EXPECT_EQ(Int(byHectare, "DR_TV"), 22) << "22.5 rounds to the even 22";
    EXPECT_EQ(Int(byHectare, "N_ProcentoTV"), 0) << "no stock per hectare, no percentage";
    // The 20 per hectare computed before is not marked as typed. Had it been taken as a source,
    // DR_TV would now be 30.
    EXPECT_EQ(Int(byVolume, "DR_TV"), 40) << "only the species entered per hectare";

    // No tending area: no volume per hectare, and no failure.
    e->SetPropertyFloatByName(QStringLiteral("TV_P"), 0.0);
    // DR_TV of the first species is still blue, so it is computed again, now with a zero area.
    Act("DopoctiTVHa_Proc");
    EXPECT_EQ(Int(byVolume, "N_ObjemHaTV"), 0);
}

TEST_F(FlatStockActions, AfforestationAreaAndShareOfARow)
{
    e->SetPropertyFloatByName(QStringLiteral("ZAL_P_TAX"), 1.25);
    e->ZalesneniMN()->SetNovyPrvek(QStringLiteral("BK "));
    TZalesneni* z = e->ZalesneniMN()->Current();
    z->SetPropertyLongIntByName(QStringLiteral("ZAL_DR_P"), 40);
    Act("SpoctiZAL_P");
    // 40 % of 1.25 ha is 50 hundredths.
    EXPECT_DOUBLE_EQ(Dbl(z, "ZAL_P"), 0.5);
    EXPECT_TRUE(z->BylEditovan());

    z->SetPropertyFloatByName(QStringLiteral("ZAL_P"), 0.25);
    Act("DopoctiZAL_DR_P");
    // 0.25 of 1.25 is 20 %, which replaces the 40 set above.
    EXPECT_EQ(Int(z, "ZAL_DR_P"), 20);
    // Nothing to afforest: the share stays, nothing fails.
    e->SetPropertyFloatByName(QStringLiteral("ZAL_P_TAX"), 0.0);
    // With both values zero the quotient would be 0 / 0, so the unchanged 20 shows that the action
    // returned before dividing.
    z->SetPropertyFloatByName(QStringLiteral("ZAL_P"), 0.0);
    Act("DopoctiZAL_DR_P");
    EXPECT_EQ(Int(z, "ZAL_DR_P"), 20);
}

TEST_F(FlatStockActions, DefaultsFillOnlyEmptyUntypedFields)
{
    // The new storey has an unmarked 0 here, the one case in which the default is filled in.
    Act("M_Z_ZASOBYVypln4");
    EXPECT_EQ(Int(e, "M_Z_ZASOBY"), 4);
    e->SetPropertyLongIntByName(QStringLiteral("M_Z_ZASOBY"), 0);
    Blue(e, "M_Z_ZASOBY");
    Act("M_Z_ZASOBYVypln4");
    EXPECT_EQ(Int(e, "M_Z_ZASOBY"), 0) << "a typed 0 stays";

    Act("HOSP_TVnaV");
    EXPECT_EQ(Text(e, "HOSP_TV"), QStringLiteral("V"));
    // This value is not marked as typed; it stays because it is not empty.
    e->SetPropertyStringByName(QStringLiteral("HOSP_TV"), QStringLiteral("P"));
    Act("HOSP_TVnaV");
    EXPECT_EQ(Text(e, "HOSP_TV"), QStringLiteral("P"));
}

TEST_F(FlatStockActions, TheSiteClassIsAskedForOnlyWhenItDiffers)
{
    TDrevina* d = AddSpecies(e, QStringLiteral("SM "), 100);
    // The expected value comes from the same function the action uses, so the test does not depend
    // on the site class tables.
    const int computed = BON_AVypoctena(d);
    d->SetPropertyLongIntByName(QStringLiteral("BON_A"), computed);
    Act("ZeptejSeAVypoctiBonA");
    EXPECT_TRUE(Questions().isEmpty());

    d->SetPropertyLongIntByName(QStringLiteral("BON_A"), computed + 4);
    // Read back from the record, so the later comparisons use the value as it was stored.
    const int typed = Int(d, "BON_A");
    ASSERT_NE(typed, computed);
    ui.queueYesNo(false);
    Act("ZeptejSeAVypoctiBonA");
    ASSERT_EQ(Questions().size(), 1);
    EXPECT_EQ(Questions()[0],
        QStringLiteral("Mám u dřeviny SMznovu vypočítat bonitu, přestože byla zadána ručně?\n\n"));
    EXPECT_EQ(Int(d, "BON_A"), typed);
    // The refusal changed nothing, so the same difference is asked about again, this time with a
    // yes.
    ui.queueYesNo(true);
    Act("ZeptejSeAVypoctiBonA");
    EXPECT_EQ(Int(d, "BON_A"), computed);
    EXPECT_EQ(Colour(d, "BON_A"), clWhite);

    // The whole storey: a hand-entered class is asked for, another one
    // recomputed at once.
    TDrevina* other = AddSpecies(e, QStringLiteral("BK "), 0);
    // Differs from the computed class but has no blue mark, so it must be replaced without a
    // question.
    other->SetPropertyLongIntByName(QStringLiteral("BON_A"), BON_AVypoctena(other) + 2);
    ASSERT_NE(Int(other, "BON_A"), BON_AVypoctena(other));
    d->SetPropertyLongIntByName(QStringLiteral("BON_A"), computed + 4);
    // The accepted recompute above left the mark white, so it has to be blue again for the
    // question to come up.
    Blue(d, "BON_A");
    // Drops the questions collected so far, so the count below belongs to the storey-wide run
    // alone.
    ui.clear();
    ui.queueYesNo(false);
    Act("ZeptejSeAVypoctiVsechnyBonAvEtazi");
    EXPECT_EQ(Questions().size(), 1);
    EXPECT_EQ(Int(d, "BON_A"), typed) << "no keeps the hand-entered class";
    EXPECT_EQ(Int(other, "BON_A"), BON_AVypoctena(other));
}

TEST_F(FlatStockActions, StockConflictsAreReportedInsteadOfComputed)
{
    // The action reads this accessor column, so without it there is nothing to test.
    if (!acc->HasPropertyByName(QStringLiteral("KonfliktBarevVZasobach")))
        GTEST_SKIP() << "the check columns of the stock marks are not part of this build";
    TDrevina* conflict = AddSpecies(e, QStringLiteral("SM "), 60);
    AddSpecies(e, QStringLiteral("BK "), 40);
    conflict->SetPropertyLongIntByName(QStringLiteral("DR_ZAS_HA"), 300);
    // Two typed values, the share and the stock per hectare, make up the conflict. The second
    // species has no marks and produces no such message.
    Blue(conflict, "ZAST");
    Blue(conflict, "DR_ZAS_HA");
    Act("VypoctiVsechnyZasobyvEtazi");
    EXPECT_EQ(Messages().filter(QStringLiteral("Zásoba u dřeviny SM")).size(), 1);
    // The loop makes each species current in turn and does not restore the earlier one.
    EXPECT_EQ(e->DrevinaMN()->Current(), e->DrevinaMN()->At(1)) << "the last species stays current";
}

}  // namespace
