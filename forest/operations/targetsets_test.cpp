/*
 * Exercises the rules that fill FCIL_HS of a compartment's area records and the lookups of a
 * storey's management set. The rule tests plant marker numbers in records, run a rule on the whole
 * compartment and tell filled records from untouched ones by those markers. The lookup test asks
 * about one storey before and after the unit's list is filled, and the last test asks only that
 * the operations can be found by name.
 */
#include "forest/operations/targetsets.h"

#include "forest/measures/standops.h"
#include "forest/operations/optable.h"
#include "forest/operations/smallcompartment_test.h"
#include "forest/records/regeneration.h"

#include <gtest/gtest.h>

namespace {

TEST(TargetSetTest, StoreysDecideTheTargetSetOfTheirGroup)
{
    TSmallCompartment c;
    TPorostniSkupina* two = c.Group("1");
    c.Storey(two, "1")->Texts().Set(TEtaz_FHS, S("1234"));
    c.Storey(two, "2")->Texts().Set(TEtaz_FHS, S("1245"));
    TPorostniSkupina* none = c.Group("2");
    // 77 marks the group without storeys; it has to survive both rules below.
    none->m_cPlosny.FCIL_HS = 77;
    DoplnCIL_HSzHS(c.o);
    // "1245" yields 24 here and 124 in the three-digit form, so "1234" of the first storey can
    // have produced neither.
    EXPECT_EQ(two->m_cPlosny.FCIL_HS, 24);  // the second storey decides
    EXPECT_EQ(none->m_cPlosny.FCIL_HS, 77);
    VypCIL_HSzHS_TVL(c.o);
    EXPECT_EQ(two->m_cPlosny.FCIL_HS, 124);
    EXPECT_EQ(none->m_cPlosny.FCIL_HS, 77);
    EXPECT_FALSE(two->BylEditovan());
}

// Every stand group and land record of every stand, but no other area, takes
// its forest type's target.
TEST(TargetSetTest, ForestTypeFillsGroupsAndLandButNotOtherAreas)
{
    TSmallCompartment c;
    TPorostniSkupina* g = c.Group("1");
    c.stand->BezlesiMN()->SetNovyPrvekVzdy(S("1"));
    c.stand->OstatniMN()->SetNovyPrvekVzdy(S("1"));
    // The second stand shows that the walk goes on past the first one.
    c.o.DilecMN()->At(0)->PorostMN()->SetNovyPrvek(S("2"));
    TPorost* second = c.o.DilecMN()->At(0)->PorostMN()->At(1);
    ASSERT_NE(second, c.stand);
    second->JinyPozemekMN()->SetNovyPrvekVzdy(S("1"));
    const std::vector<TLesniPlosnyPrvek*> filled
        = {g, c.stand->BezlesiMN()->At(0), second->JinyPozemekMN()->At(0)};
    TOstatni* other = c.stand->OstatniMN()->At(0);
    std::vector<qint32> expected;
    for (TLesniPlosnyPrvek* r : filled) {
        r->Texts().Set(TLesniPlosnyPrvek_FLT, S("3B1"));
        // The preset shows whether the rule wrote at all; the expected value is looked up for each
        // record before the rule runs.
        r->m_cPlosny.FCIL_HS = 12345;
        expected.push_back(GetCIL_HSdleLT_z_tabulky(r));
    }
    other->Texts().Set(TLesniPlosnyPrvek_FLT, S("3B1"));
    other->m_cPlosny.FCIL_HS = 12345;
    DoplnCIL_HSzLT(c.o);
    for (size_t i = 0; i < filled.size(); ++i) EXPECT_EQ(filled[i]->m_cPlosny.FCIL_HS, expected[i]) << i;
    // Guards the loop above, where a lookup that merely handed the preset back would pass.
    EXPECT_NE(g->m_cPlosny.FCIL_HS, 12345);
    EXPECT_EQ(other->m_cPlosny.FCIL_HS, 12345);
}

// The storey's lookups in the unit's management-set list: a set the list
// lacks (or no list) is transported as "D" and may be felled; only an
// exact "N" forbids felling.
TEST(TargetSetTest, ManagementSetLookups)
{
    TSmallCompartment c;
    TEtaz* e = c.Storey(c.Group("1"));
    e->Texts().Set(TEtaz_FHS, S("21"));
    EXPECT_EQ(ODVOZ_TEZzHS(e), S("D"));
    EXPECT_TRUE(PovolenaTezbaDleObmytiHS(e));
    struct Row {
        const char *cislo, *povTez, *odvoz;
    };
    // The lower-case "n" checks that letter case matters, and the empty transport code that it
    // comes back empty instead of as "D".
    for (const Row& r : {Row {"21", "N", "I"}, Row {"45", "n", "D"}, Row {"47", "A", ""}}) {
        auto* h = new TCisHs();
        h->SetPropertyStringByName(S("CISLO_HS"), S(r.cislo));
        h->SetPropertyStringByName(S("PovolenaTezbaPod80DleObmyti"), S(r.povTez));
        h->SetPropertyStringByName(S("ODVOZ_TEZ"), S(r.odvoz));
        c.kavra->cisHsMN()->AddElement(h);
    }
    struct Case {
        const char* hs;
        const char* odvoz;
        bool felling;
    };
    for (const Case& k :
        {Case {"21", "I", false}, Case {"45", "D", true}, Case {"47", "", true}, Case {"99", "D", true}}) {
        e->Texts().Set(TEtaz_FHS, S(k.hs));
        EXPECT_EQ(ODVOZ_TEZzHS(e), S(k.odvoz)) << k.hs;
        EXPECT_EQ(PovolenaTezbaDleObmytiHS(e), k.felling) << k.hs;
    }
}

TEST(TargetSetTest, TheOperationsAreInTheTable)
{
    for (const char* n : {"DoplnCIL_HSzHS", "VypCIL_HSzHS_TVL", "DoplnCIL_HSzLT"})
        EXPECT_TRUE(FindOperation(S(n))) << n;
}

}  // namespace
