#include "forest/operations/optable.h"
#include "forest/operations/sitecodes.h"
#include "forest/records/colourmarks.h"
#include "forest/records/unittablesfixture_test.h"

#include <gtest/gtest.h>

namespace {

using unitfilltest::S;

TEST(SiteCodeTables, TerrainTypeByTheForestTypesSecondCharacter)
{
    struct Case {
        const char* lt;
        const char* type;  // nullptr: kept
        bool clear;
    };
    const Case cases[] = {
        {"5S1", "11", false},
        {"3A", "31", false},
        {"6Z1", "31", false},
        {"4G2", "21", false},
        {"1V", "21", false},
        {"5W1", "11", false},
        {"5E1", nullptr, false},
        {"5N1", nullptr, false},
        {"5e1", nullptr, false},  // a lower-case letter is no code
        {"5-", nullptr, false},
        {"5", nullptr, true},
        {"", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lt);
        bool clear = !c.clear;
        const char* type = TerenniTypDleLT(S(c.lt), &clear);
        EXPECT_EQ(clear, c.clear);
        EXPECT_EQ(QString::fromLatin1(type), QString::fromLatin1(c.type));
        EXPECT_EQ(type == nullptr, c.type == nullptr);
    }
}

TEST(SiteCodeTables, TerrainGroupOfBothTables)
{
    struct Case {
        qint32 type;
        const char* general;  // nullptr: kept, "": cleared
        const char* vrm;
    };
    const Case cases[] = {
        {11, "A", "U"},
        {13, "A", "F"},
        {14, "B", nullptr},
        {15, "C", "L"},
        {16, "", "L"},
        {17, "", nullptr},
        {21, "D", "U"},
        {24, "D", nullptr},
        {25, "D", "L"},
        {29, "", "E"},
        {30, "", nullptr},
        {31, "E", "F"},
        {34, "E", nullptr},
        {36, "", "L"},
        {39, "", "E"},
        {42, "", "K"},
        {46, "", "L"},
        {69, "", "E"},
        {0, "", nullptr},
        {99, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const char* general = TerenniSkupinaDleTypu(c.type, false);
        const char* vrm = TerenniSkupinaDleTypu(c.type, true);
        ASSERT_NE(general, nullptr);
        EXPECT_STREQ(general, c.general);
        EXPECT_EQ(vrm == nullptr, c.vrm == nullptr);
        if (vrm && c.vrm) {
            EXPECT_STREQ(vrm, c.vrm);
        }
    }
}

// Compartment 3 of the fixture: stand 3a1 (groups 1 and 2, non-forest land
// 1), stand 3a2 (group 1, and other land added here), stand 3b1 (group 1).
class SiteCodes : public unitfilltest::UnitTables {
protected:
    void SetUp() override
    {
        UnitTables::SetUp();
        s32->JinyPozemekMN()->SetNovyPrvek(S("1"));
        jp = s32->JinyPozemek();
    }
    static void Group(TPorostniSkupina* g, const char* lt, double area)
    {
        g->SetPropertyStringByName(S("LT"), S(lt));
        g->SetPropertyFloatByName(S("Plocha"), area);
    }
    static void Blue(TLesniPlosnyPrvek* r, const char* property)
    {
        VlastnostiMNCreateKdyzNejsou(r);
        SetBarva(r, S(property), clAqua);
    }
    static QString Stored(TLesniPlosnyPrvek* r, quint16 cell) { return r->Texts().Get(cell); }
    TOddeleni& Compartment() { return *unit->OddeleniMN()->At(0); }
    TJinyPozemek* jp = nullptr;
};

TEST_F(SiteCodes, TerrainTypeAndGroupOfStandGroups)
{
    g1->SetPropertyStringByName(S("TER_TYP"), S("99"));
    g2->SetPropertyStringByName(S("TER_TYP"), S("99"));
    h1->SetPropertyStringByName(S("TER_TYP"), S("99"));
    g1->Texts().Set(TLesniPlosnyPrvek_FLT, S("5e1"));  // as an import may leave it
    Group(g2, "5S1", 1);
    Group(h1, "5", 1);
    DoplnTer_typDleLT(Compartment());
    EXPECT_EQ(g1->GetPropertyStringByName(S("TER_TYP")), S("99"));
    EXPECT_EQ(g2->GetPropertyStringByName(S("TER_TYP")), S("11"));
    EXPECT_EQ(h1->GetPropertyStringByName(S("TER_TYP")), QString());

    g1->SetPropertyStringByName(S("TER_TYP"), S("14"));
    g1->SetPropertyStringByName(S("Terenni_skupina"), S("X"));
    h1->SetPropertyStringByName(S("Terenni_skupina"), S("X"));  // no terrain type: left alone
    DoplnTskZTerTyp(Compartment(), true);
    EXPECT_EQ(g1->GetPropertyStringByName(S("Terenni_skupina")), S("X"));
    EXPECT_EQ(g2->GetPropertyStringByName(S("Terenni_skupina")), S("U"));
    DoplnTskZTerTyp(Compartment(), false);
    EXPECT_EQ(g1->GetPropertyStringByName(S("Terenni_skupina")), S("B"));
    EXPECT_EQ(g2->GetPropertyStringByName(S("Terenni_skupina")), S("A"));
    EXPECT_EQ(h1->GetPropertyStringByName(S("Terenni_skupina")), S("X"));
}

TEST_F(SiteCodes, VegetationZoneFromOwnCodesThenTheStandsThenTheCompartments)
{
    Group(g1, "6K1", 3);
    g1->m_cPlosny.FLVS = 3;
    Group(g2, "6K1", 1);
    bzl->Texts().Set(TLesniPlosnyPrvek_FSLT, S("4B"));
    // Stand 3a2 has no forest type of its own: its land takes the
    // compartment's prevailing zone, never stand 3a1's buffer of values.
    Group(k1, "2A", 10);
    DoplnLVS(Compartment(), false);
    EXPECT_EQ(g1->m_cPlosny.FLVS, 3);  // a zone present is kept
    EXPECT_EQ(g2->m_cPlosny.FLVS, 6);
    EXPECT_EQ(bzl->m_cPlosny.FLVS, 4);  // from the land's own series
    EXPECT_EQ(h1->m_cPlosny.FLVS, 2);
    EXPECT_EQ(jp->m_cPlosny.FLVS, 2);
    EXPECT_EQ(k1->m_cPlosny.FLVS, 2);

    // A blue zone is kept unless told; land records mark it as LVS_BZL or
    // LVS_JP.
    for (TLesniPlosnyPrvek* r : {static_cast<TLesniPlosnyPrvek*>(g2), static_cast<TLesniPlosnyPrvek*>(jp),
             static_cast<TLesniPlosnyPrvek*>(bzl)})
        r->m_cPlosny.FLVS = 0;
    Blue(g2, "LVS");
    Blue(bzl, "LVS_BZL");
    DoplnLVS(Compartment(), false);
    EXPECT_EQ(g2->m_cPlosny.FLVS, 0);
    EXPECT_EQ(bzl->m_cPlosny.FLVS, 0);
    EXPECT_EQ(jp->m_cPlosny.FLVS, 2);
    DoplnLVS(Compartment(), true);
    EXPECT_EQ(g2->m_cPlosny.FLVS, 6);
    EXPECT_EQ(bzl->m_cPlosny.FLVS, 4);
    EXPECT_FALSE(g2->BylEditovan());
}

TEST_F(SiteCodes, SiteSeriesOfLandRecords)
{
    Group(g1, "5S1", 2);
    Group(g2, "3K1", 1);
    Group(h1, "4B2", 1);
    Group(k1, "1Z1", 10);
    bzl->Texts().Set(TLesniPlosnyPrvek_FSLT, S("ne"));
    jp->Texts().Set(TLesniPlosnyPrvek_FSLT, S(" Ne"));
    DoplnSLTDoBZLJP(Compartment(), false);
    EXPECT_EQ(Stored(bzl, TLesniPlosnyPrvek_FSLT), S("5S"));  // its stand's, by area
    EXPECT_EQ(Stored(jp, TLesniPlosnyPrvek_FSLT), S("4B"));   // its own stand's

    // From the record's own forest type first; a blue series stays.
    bzl->Texts().Set(TLesniPlosnyPrvek_FSLT, S("NE"));
    bzl->SetPropertyStringByName(S("LT"), S("2A1"));
    jp->Texts().Set(TLesniPlosnyPrvek_FSLT, QString());
    Blue(jp, "SLT_JP");  // the mark of other land's series
    DoplnSLTDoBZLJP(Compartment(), false);
    EXPECT_EQ(Stored(bzl, TLesniPlosnyPrvek_FSLT), S("2A"));
    EXPECT_EQ(Stored(jp, TLesniPlosnyPrvek_FSLT), QString());
    DoplnSLTDoBZLJP(Compartment(), true);
    EXPECT_EQ(Stored(jp, TLesniPlosnyPrvek_FSLT), S("4B"));

    // The variant for all overwrites an entered series by the forest type.
    bzl->Texts().Set(TLesniPlosnyPrvek_FSLT, S("7K"));
    Blue(bzl, "SLT_BZL");
    DoplnSLTDoBZLJPvsechno(Compartment());
    EXPECT_EQ(Stored(bzl, TLesniPlosnyPrvek_FSLT), S("2A"));
    EXPECT_EQ(Stored(jp, TLesniPlosnyPrvek_FSLT), S("4B"));  // no forest type: its stand's
    // A one-character forest type clears the series, which then reads as
    // that character and takes nothing from the stand.
    jp->SetPropertyStringByName(S("LT"), S("3"));
    DoplnSLTDoBZLJPvsechno(Compartment());
    EXPECT_EQ(Stored(jp, TLesniPlosnyPrvek_FSLT), QString());
}

TEST_F(SiteCodes, ForestTypeOfLandRecordsAndNothingWhenNoneIsFound)
{
    bzl->Texts().Set(TLesniPlosnyPrvek_FLT, S("ne"));
    jp->Texts().Set(TLesniPlosnyPrvek_FSLT, S("NE"));
    // No stand group has a forest type: nothing to fill in, nothing changes.
    DoplnLTDoBZLJP(Compartment(), false);
    DoplnSLTDoBZLJP(Compartment(), false);
    DoplnLVS(Compartment(), false);
    EXPECT_EQ(Stored(bzl, TLesniPlosnyPrvek_FLT), S("ne"));
    EXPECT_EQ(Stored(jp, TLesniPlosnyPrvek_FSLT), S("NE"));
    EXPECT_EQ(jp->m_cPlosny.FLVS, 0);

    Group(g1, "5s1", 1);
    Group(k1, "1Z1", 10);
    Blue(jp, "LT_JP");
    DoplnLTDoBZLJP(Compartment(), false);
    EXPECT_EQ(Stored(bzl, TLesniPlosnyPrvek_FLT), S("5S1"));
    EXPECT_EQ(Stored(jp, TLesniPlosnyPrvek_FLT), QString());
    DoplnLTDoBZLJP(Compartment(), true);
    EXPECT_EQ(Stored(jp, TLesniPlosnyPrvek_FLT), S("1Z1"));  // the compartment's
}

TEST_F(SiteCodes, OperationsAreInTheTableWithTheirParameters)
{
    struct Case {
        const char* name;
        const char* param;
    };
    for (const Case& c : {Case {"DoplnTer_typDleLT", nullptr}, Case {"DoplnTskZTerTyp", "VerzeProVRMDolvin"},
             Case {"DoplnPLTzLT", nullptr}, Case {"DoplnPLTzLTAbyVyhovelVorle", nullptr},
             Case {"DoplnLVS", "menitModre"}, Case {"DoplnSLTDoBZLJP", "menitModre"},
             Case {"DoplnSLTDoBZLJPvsechno", nullptr}, Case {"DoplnLTDoBZLJP", "menitModre"}}) {
        const TOperation* op = FindOperation(S(c.name));
        ASSERT_NE(op, nullptr) << c.name;
        ASSERT_EQ(op->params.size(), c.param ? 1u : 0u) << c.name;
        if (c.param) {
            EXPECT_EQ(op->params[0].name, S(c.param));
            EXPECT_EQ(op->params[0].kind, TParamKind::Bool);
        }
    }
    Group(g1, "6K1", 1);
    Blue(g1, "LVS");
    TOperationArgs args({true});
    FindOperation(S("DoplnLVS"))->run(Compartment(), args);
    EXPECT_EQ(g1->m_cPlosny.FLVS, 6);
}

}  // namespace
