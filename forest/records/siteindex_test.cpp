// Site index in both scales and the smaller computed attributes of species,
// storeys and stand groups.
//
// Relative classes follow top - 2 × class with the growth type's top site
// index: spruce SM (type 0) 36, beech BK (type 5) 36, oak DB (type 4) 32;
// a code the species list does not know has type 14 (no classes).
#include "forest/records/siteindex.h"

#include "core/model/properties.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::ScopedUi;

// Turns UTF-8 literals into QString, so column names, codes and expected texts can be written as
// plain strings in the case tables.
QString S(const char* t) { return QString::fromUtf8(t); }

class SiteIndex : public ::testing::Test {
protected:
    // The fixture's members, storey included, are constructed before SetUp runs; the registration
    // comes before a test body adds species or uses columns by name.
    void SetUp() override { RegisterForestRecordClasses(); }
    // The storey keeps the species, so the returned pointer is good only until the next call,
    // which empties the set.
    TDrevina* Species(const char* code)
    {
        // One species at a time: the earlier one is freed.
        storey.DrevinaMN()->SmazVsechnyPrvkyVMnozine();
        storey.DrevinaMN()->SetNovyPrvek(S(code));
        TDrevina* d = storey.Drevina();
        // Written straight into the text field, so the species carries the code exactly as the
        // case spells it, even "XYZ" or the five-character "SMABC".
        d->Texts().Set(TDrevina_FDR_ZKR, S(code));
        return d;
    }
    HeadlessUi ui;
    // Holds a reference to ui, so ui must be declared first. The storey comes last and is
    // therefore destroyed first, while both still exist.
    ScopedUi scoped {ui};
    TEtaz storey;
};

TEST_F(SiteIndex, AbsoluteIndexWrittenDirectlyOrAsARelativeClass)
{
    struct Case {
        const char* code;
        const char* name;  // the column written
        qint32 value, storedBON_A;
    };
    // Zero means different things in the two columns: BON_A 0 is stored as 0, while BON_RVyhl 0 is
    // a class and gives 36 - 2 × 0 = 36. BON_A 10 is the first value past the classes and is kept
    // as it is.
    const Case cases[] = {
        {"SM", "BON_A", 5, 26},  // 36 - 2 × 5
        {"SM", "BON_A", 28, 28},
        {"SM", "BON_A", 10, 10},
        {"SM", "BON_A", 0, 0},
        {"BK", "BON_A", 3, 30},
        {"DB", "BON_A", 9, 14},
        {"XYZ", "BON_A", 5, 0},    // no classes for its type
        {"SMABC", "BON_A", 5, 0},  // a code of five characters
        {"SM", "BON_RVyhl", 10, 0},
        {"SM", "BON_RVyhl", -1, 0},
        {"SM", "BON_RVyhl", 0, 36},
        {"SM", "BON_RVyhl", 9, 18},
    };
    for (const Case& c : cases) {
        TDrevina* d = Species(c.code);
        // A value no case expects, so a write that stored nothing would fail even where 0 is the
        // right result.
        d->m_c.FBON_A = 99;
        d->SetPropertyLongIntByName(S(c.name), c.value);
        EXPECT_EQ(d->m_c.FBON_A, c.storedBON_A) << c.code << " " << c.name << " " << c.value;
        EXPECT_EQ(d->GetPropertyLongIntByName(S("BON_A")), c.storedBON_A);
    }
}

TEST_F(SiteIndex, RelativeClassOfTheStoredIndex)
{
    struct Case {
        const char* code;
        qint32 bonA, expected;
    };
    // The range test looks at the stored index and comes before the limiting: 10 gives (36 - 10) /
    // 2 = 13 and is cut to 9, but 9 gives no class at all. Because halves go to the even class,
    // 27, 28 and 29 all read as 4.
    const Case cases[] = {
        {"SM", 28, 4},  // (36 - 28) / 2
        {"SM", 29, 4},  // 3.5: halves to even
        {"SM", 27, 4},  // 4.5: halves to even
        {"SM", 38, 1},  // -1 limited to 1
        {"SM", 10, 9},  // 13 limited to 9
        {"SM", 9, 0},   // outside 10 ... 50
        {"SM", 51, 0},
        {"DB", 20, 6},
        {"XYZ", 28, 0},
        {"SMABC", 28, 0},
    };
    for (const Case& c : cases) {
        TDrevina* d = Species(c.code);
        // Set in the field and not through the column, since writing 9 to BON_A would be taken as
        // a relative class.
        d->m_c.FBON_A = c.bonA;
        EXPECT_EQ(d->GetPropertyLongIntByName(S("BON_RVyhl")), c.expected) << c.code << " " << c.bonA;
    }
}

TEST_F(SiteIndex, IndexInOrderByGrowthTypeRange)
{
    struct Case {
        const char* code;
        qint32 bonA;
        bool expected;
    };
    // The upper limit is not the top index of the class formula: SM accepts 38 with a top of 36,
    // and DB 34 with a top of 32. The lower limit depends on the type too, as 14 passes for SM and
    // fails for BK. 27 lies inside the range and fails only for being odd.
    const Case cases[] = {
        {"SM", 38, true},
        {"SM", 40, false},
        {"SM", 27, false},
        {"SM", 14, true},
        {"SM", 12, false},
        {"BK", 16, true},
        {"BK", 14, false},
        {"DB", 34, true},
        {"DB", 36, false},
        {"XYZ", 0, true},
        {"XYZ", 20, false},
        {"XYZ", 1, false},
    };
    for (const Case& c : cases) {
        TDrevina* d = Species(c.code);
        d->m_c.FBON_A = c.bonA;
        EXPECT_EQ(d->GetPropertyBooleanByName(S("BON_AvPoradku")), c.expected) << c.code << " " << c.bonA;
    }
}

TEST_F(SiteIndex, YoungStoreyMakesNoFit)
{
    TDrevina* d = Species("SM");
    storey.m_c.FVEK = 5;
    // Even 40 at age 5 passes: without a fit there is no curve to compare the height with, so the
    // check answers true and the computed index stays 0.
    for (qint32 h : {0, 3, 40}) {
        d->m_c.FVYSKA = h;
        EXPECT_TRUE(d->GetPropertyBooleanByName(S("VyskaAVekVPoradku"))) << h;
        EXPECT_EQ(d->GetPropertyLongIntByName(S("BON_AVypoctena")), 0) << h;
    }
}

TEST_F(SiteIndex, TextFormsSlendernessGrowthTypeAndPollution)
{
    TDrevina* d = Species("SM");
    EXPECT_EQ(d->GetPropertyStringByName(S("BON_A_XML")), QString());
    d->m_c.FBON_A = 28;
    EXPECT_EQ(d->GetPropertyStringByName(S("BON_A_XML")), S("28"));
    // A text without digits must overwrite the 28 set above with 0. The next write shows that
    // blanks between digits are dropped, so " 3 2" becomes 32.
    d->SetPropertyStringByName(S("BON_A_XML"), S("x"));
    EXPECT_EQ(d->m_c.FBON_A, 0);
    d->SetPropertyStringByName(S("BON_A_XML"), S(" 3 2"));
    EXPECT_EQ(d->m_c.FBON_A, 32);
    EXPECT_EQ(d->GetPropertyStringByName(S("BON_R_XML")), QString());
    d->SetPropertyStringByName(S("BON_R_XML"), S("3"));
    EXPECT_EQ(d->m_c.FBON_R, 3);
    EXPECT_EQ(d->GetPropertyStringByName(S("BON_R_XML")), S("3"));

    EXPECT_DOUBLE_EQ(d->GetPropertyFloatByName(S("StihlKoef")), 1.0);  // no diameter
    d->m_c.FTLOUSTKA = 20;
    d->m_c.FVYSKA = 25;
    // 25 / 20 = 1.25, a plain quotient of the two fields with no change of units.
    EXPECT_DOUBLE_EQ(StihlKoef(d), 1.25);
    EXPECT_EQ(d->GetPropertyLongIntByName(S("drevTaxTab")), 0);

    struct Case {
        const char *written, *stored;
    };
    // Blanks are ignored only for recognising "0/1". "0 1" has no slash, so it is stored
    // unchanged, blank included.
    for (const Case& c : {Case {"0 / 1", "01"}, Case {"0/1", "01"}, Case {"1", "1"}, Case {"0 1", "0 1"}}) {
        d->SetPropertyStringByName(S("IMISE"), S(c.written));
        EXPECT_EQ(d->Texts().Get(TDrevina_FIMISE), S(c.stored)) << c.written;
    }
    // This call frees the species d points to, so it has to stay after the last use of d.
    EXPECT_EQ(drevTaxTab(Species("BK")), 5);
}

TEST_F(SiteIndex, AgeClassAndStoreyMarkByAge)
{
    struct Case {
        qint32 age;
        const char* mark;
        qint32 ageClass;
        const char* byAge;
    };
    // The class steps up just after each full ten years: (10 + 9) / 10 = 1, but (11 + 9) / 10 = 2.
    // In the mark by age only the number is replaced and the letter stays, so "2a" at age 35,
    // class 4, becomes " 4a".
    const Case cases[] = {
        {0, "1", 0, " 0 "},
        {1, "1", 1, " 1 "},
        {10, "2a", 1, " 1a"},
        {11, "1", 2, " 2 "},
        {35, "2a", 4, " 4a"},
        {105, "1", 11, "11 "},
        {105, "1b", 11, "11b"},
    };
    for (const Case& c : cases) {
        storey.m_c.FVEK = c.age;
        storey.SetPropertyStringByName(S("ETAZ"), S(c.mark));
        EXPECT_EQ(storey.GetPropertyLongIntByName(S("VekovyStupen")), c.ageClass) << c.age;
        EXPECT_EQ(storey.GetPropertyStringByName(S("EtazPodleVeku")), S(c.byAge)) << c.age << " " << c.mark;
    }
    // ZAKM_XML has no value of its own: reading and writing both go to the ZAKM field.
    storey.m_c.FZAKM = 7;
    EXPECT_EQ(storey.GetPropertyLongIntByName(S("ZAKM_XML")), 7);
    storey.SetPropertyLongIntByName(S("ZAKM_XML"), 9);
    EXPECT_EQ(storey.m_c.FZAKM, 9);
}

TEST_F(SiteIndex, TargetSetTextAndComputedTaxFlag)
{
    TPorostniSkupina g;
    for (auto [set, text] :
        {std::pair {7, "07"}, std::pair {12, "12"}, std::pair {0, "00"}, std::pair {123, "123"}}) {
        g.m_cPlosny.FCIL_HS = set;
        EXPECT_EQ(g.GetPropertyStringByName(S("CHS")), S(text)) << set;
    }

    struct Case {
        const char* pasOhr;
        const char* categories;
        const char* expected;
    };
    // PAS_OHR "B" decides alone, even with category "10". Without "A" or "B" the whole category
    // text counts, so "10/21a" gives "A" although it contains "10".
    const Case cases[] = {
        {"", "10", "N"},
        {"", "", "N"},
        {"A", "", "A"},
        {"B", "10", "A"},
        {"C", "10", "N"},
        {"", "21a", "A"},
        {"", "10/21a", "A"},
    };
    for (const Case& c : cases) {
        // A new stand for each case, so categories added for one case cannot carry over into the
        // next.
        TPorost p;
        p.PorostniSkupinaMN()->SetNovyPrvek(S("1"));
        p.Texts().Set(TPorost_FPAS_OHR, S(c.pasOhr));
        if (*c.categories) p.Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(S(c.categories));
        EXPECT_EQ(p.PorostniSkupina()->GetPropertyStringByName(S("DAN_Vypoctena")), S(c.expected))
            << c.pasOhr << " " << c.categories;
    }
}

TEST_F(SiteIndex, StoreyNumbersSpeciesNumbersAndStocksOfForestTypes)
{
    struct Case {
        const char* mark;
        qint32 expected;
    };
    // Blank and empty marks count as "0" and give 0, which keeps them apart from "a1", whose first
    // two characters are no number and give -2.
    for (const Case& c :
        {Case {" 2 ", 2}, Case {"12a", 12}, Case {"1", 1}, Case {"  ", 0}, Case {"", 0}, Case {"a1", -2}}) {
        EXPECT_EQ(CisloEtazeZOznaceni(S(c.mark)), c.expected) << c.mark;
    }
    // No code lists reached, no table: the failure values.
    TDrevina d;
    EXPECT_EQ(CisloDreviny(&d, S("SM")), -1);
    EXPECT_EQ(ZasobaTypuLesa(TMujTFDQueryTTable(), S("1A1")), -1);
}

}  // namespace
