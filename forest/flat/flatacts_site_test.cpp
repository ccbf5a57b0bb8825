// Site, category and nature-protection completions written by name on a
// small unit: the forest type normalised, the site-type set and the
// terrain group completed by both schemes, categories left alone when they
// agree with the table, and a blank special-status row the user has just
// added kept alive through a rebuild of the statuses.
#include "forest/flat/flatactions.h"
#include "forest/flat/flatacts_test.h"

#include "forest/records/unitfill.h"

#include <gtest/gtest.h>

namespace {

class FlatSiteActions : public FlatActionTest { };

TEST_F(FlatSiteActions, ForestTypeAndSiteTypeSet)
{
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"3 k 1 e", "3K1e"}, {" 5 ", "5"}, {"3k", "3K"}, {"3K1", "3K1"}};
    for (const auto& c : cases) {
        group->SetPropertyStringByName(QStringLiteral("LT"), QString::fromLatin1(c.typed));
        Act("UpravLT");
        EXPECT_EQ(Text(group, "LT"), QLatin1String(c.stored)) << c.typed;
    }
    group->SetPropertyStringByName(QStringLiteral("SLT"), QStringLiteral("3K"));
    group->SetBylEditovan(false);
    Act("DoplnSLT");
    EXPECT_FALSE(group->BylEditovan());
    group->SetPropertyStringByName(QStringLiteral("SLT"), QStringLiteral("2K"));
    Act("DoplnSLT1");
    EXPECT_EQ(Text(group, "SLT"), QStringLiteral("3K"));
    EXPECT_TRUE(group->BylEditovan());
}

TEST_F(FlatSiteActions, TerrainGroupByBothSchemes)
{
    const struct {
        const char* type;
        bool dolvin;
        const char* before;
        const char* after;
    } cases[] = {
        {"14", false, "x", "B"},
        {"14", true, "x", "x"},
        {"36", false, "x", ""},
        {"36", true, "x", "L"},
        {"12", false, "x", "A"},
        {"12", true, "x", "S"},
        {"", true, "x", ""},
        {"4 1", true, "", "K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        lhc->m_c.FVerzeProVRMDolvin = c.dolvin;
        group->SetPropertyStringByName(QStringLiteral("TER_TYP"), QString::fromLatin1(c.type));
        group->SetPropertyStringByName(QStringLiteral("Terenni_skupina"), QString::fromLatin1(c.before));
        group->SetBylEditovan(false);
        Act("DoplnTerenniSkupinu");
        EXPECT_EQ(Text(group, "Terenni_skupina"), QLatin1String(c.after));
        EXPECT_EQ(group->BylEditovan(), qstrcmp(c.before, c.after) != 0);
    }
}

TEST_F(FlatSiteActions, CategoriesThatAgreeWithTheTableStay)
{
    lhc->options.DoplnovatKtgZvlOchrZeSamostTabulek = true;
    stand->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(dx::unitfill::KTGDlePor(stand, false));
    ASSERT_GT(stand->Kategorie1Mn()->Count(), 0);
    TElement* first = stand->Kategorie1Mn()->Get(0);
    const int count = stand->Kategorie1Mn()->Count();
    Act("DoplnKategorii");
    ASSERT_EQ(stand->Kategorie1Mn()->Count(), count);
    EXPECT_EQ(stand->Kategorie1Mn()->Get(0), first) << "nothing was deleted and made again";
}

TEST_F(FlatSiteActions, ABlankStatusRowJustAddedSurvivesTheRebuild)
{
    lhc->options.DoplnovatKtgZvlOchrZeSamostTabulek = false;
    TZvlStMN* set = stand->ZvlStMn();
    set->SetNovaZvlStVcetnePrekryvu(QStringLiteral("5/7"));
    ASSERT_EQ(set->Count(), 2);
    set->SetNovyPrvek(QStringLiteral("novy"));
    TZvlSt* blank = set->Current();
    ASSERT_EQ(set->Count(), 3);
    // The stand table (none here) gives no statuses: the two coded rows go,
    // the blank one stays current.
    Act("DoplnZvlSt");
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ(set->Get(0), blank);
    EXPECT_EQ(set->AktualniPrvek(), blank);
    EXPECT_TRUE(Text(blank, "ZVL_STATUT").trimmed().isEmpty());
}

}  // namespace
