// The conditional value change over a compartment: every row of the
// flattened hierarchy is visited exactly once with its chain current, also
// when the action written adds or removes rows of a level being walked;
// conditions select the rows, and a bad condition or column name changes
// nothing.
#include "forest/flat/flatacts_test.h"
#include "forest/flat/flatbulk.h"

#include "platform/errors/exception.h"

#include <gtest/gtest.h>

namespace {

class FlatBulkChange : public FlatActionTest {
protected:
    // Storey " 1 " aged 10 with species SM (damages 0, 26, 0), BK and JD;
    // storey " 2 " aged 90 without species. A second stand "2" without
    // stand groups but with one barren-land and one other-area parcel.
    TEtaz* young = nullptr;
    TEtaz* old = nullptr;
    TDrevina* spruce = nullptr;
    TPorost* bare = nullptr;

    void SetUp() override
    {
        FlatActionTest::SetUp();
        young = AddStorey(QStringLiteral(" 1 "));
        young->SetPropertyLongIntByName(QStringLiteral("VEK"), 10);
        spruce = AddSpecies(young, QStringLiteral("SM "), 50);
        int n = 0;
        for (int code : {0, 26, 0}) {
            spruce->PoskozeniMN()->SetNovyPrvek(QString::number(n++));
            spruce->PoskozeniMN()->Current()->SetPropertyLongIntByName(QStringLiteral("POSKOZ_D"), code);
        }
        AddSpecies(young, QStringLiteral("BK "), 30);
        AddSpecies(young, QStringLiteral("JD "), 20);
        old = AddStorey(QStringLiteral(" 2 "));
        old->SetPropertyLongIntByName(QStringLiteral("VEK"), 90);
        dilec->PorostMN()->SetNovyPrvek(QStringLiteral("2"));
        bare = dilec->PorostMN()->Current();
        bare->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("2"));
        bare->BezlesiMN()->SetNovyPrvek(QStringLiteral("1"));
        bare->OstatniMN()->SetNovyPrvek(QStringLiteral("1"));
        // Another compartment's rows are never visited: only the current
        // compartment is walked.
    }
    int Walk(const char* condition, const char* column, const char* value = "True")
    {
        ZmenHodnotyPodlePodminek(
            *acc, QString::fromUtf8(condition), QString::fromLatin1(column), QString::fromLatin1(value));
        return PocetZmenenychRadku();
    }
};

TEST_F(FlatBulkChange, EveryRowIsVisitedOnceWithItsChainCurrent)
{
    // Stand 1: SM's three damages, BK, JD, the storey without species (6);
    // stand 2: no stand group (1), a barren-land and an other-area parcel (2).
    EXPECT_EQ(Walk("", "NeniTakovySloupec"), 9);
    // The condition sees the chain: species rows of the young storey.
    EXPECT_EQ(Walk("(VEK=10)", "NeniTakovySloupec"), 5);
    EXPECT_EQ(Walk("(DR_ZKR='SM')", "NeniTakovySloupec"), 3);
    EXPECT_EQ(Walk("(POR='2')", "NeniTakovySloupec"), 3);
    EXPECT_EQ(Walk("(VEK>200)", "NavrhniPror"), 0);
    EXPECT_DOUBLE_EQ(young->GetPropertyFloatByName(QStringLiteral("PRO_P")), 0.0);
    EXPECT_DOUBLE_EQ(old->GetPropertyFloatByName(QStringLiteral("PRO_P")), 0.0);
    EXPECT_EQ(old->DrevinaMN()->Count(), 0) << "a storey without species is visited without making one";
}

TEST_F(FlatBulkChange, AConditionSelectsTheRowsAnActionRunsOn)
{
    old->SetPropertyFloatByName(QStringLiteral("ETAZ_PS"), 0.7);
    young->SetPropertyFloatByName(QStringLiteral("ETAZ_PS"), 1.1);
    Walk("(VEK>50)", "NavrhniPror");
    EXPECT_DOUBLE_EQ(old->GetPropertyFloatByName(QStringLiteral("PRO_P")), 0.7);
    EXPECT_DOUBLE_EQ(young->GetPropertyFloatByName(QStringLiteral("PRO_P")), 0.0);
}

TEST_F(FlatBulkChange, RowsRemovedByTheActionAreNotVisitedAgain)
{
    // Writing SmazPoskozeni0 on SM's first damage removes both damages of
    // code 0; the walk goes on with the damage of code 26 and never
    // reaches a removed row or an index past the end.
    EXPECT_EQ(Walk("", "SmazPoskozeni0"), 2 + 2 + 1 + 3);
    ASSERT_EQ(spruce->PoskozeniMN()->Count(), 1);
    EXPECT_EQ(spruce->PoskozeniMN()->At(0)->GetPropertyLongIntByName(QStringLiteral("POSKOZ_D")), 26);
}

TEST_F(FlatBulkChange, RowsAddedByTheActionAreNotVisited)
{
    // Each species row of the young storey adds an empty species (the
    // first) or is told that one exists (the others); the new row is not
    // walked, so the walk ends with one row more and each old row visited
    // once.
    EXPECT_EQ(Walk("(VEK=10) AND (DR_ZKR<>'   ')", "PridejDrevinu"), 5);
    EXPECT_EQ(young->DrevinaMN()->Count(), 4);
    EXPECT_EQ(Messages().size(), 4) << "every later row finds the empty row made by the first";
    // Damage rows added under species that had none are not walked either.
    ui.clear();
    const int rows = Walk("", "NeniTakovySloupec");
    EXPECT_EQ(Walk("", "PridejPoskozeni"), rows);
    // SM gains one empty damage row; BK, JD and the empty species swap
    // their row without damage for one damage row each.
    EXPECT_EQ(Walk("", "NeniTakovySloupec"), rows + 1);
}

TEST_F(FlatBulkChange, BadConditionsAndColumnsChangeNothing)
{
    EXPECT_THROW(Walk("(VEK>", "NavrhniPror"), Exception);
    EXPECT_DOUBLE_EQ(young->GetPropertyFloatByName(QStringLiteral("PRO_P")), 0.0);
    EXPECT_EQ(Walk("   ", "NavrhniPrr"), 9);
    EXPECT_DOUBLE_EQ(young->GetPropertyFloatByName(QStringLiteral("PRO_P")), 0.0);
}

}  // namespace
