// Urgency forms, the care-plan texts and counts, the plain accessors of the
// measure fields and the merging of exchange interventions.
#include "forest/records/measuretexts.h"

#include "core/model/properties.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistfixtures_test.h"
#include "forest/records/areas.h"
#include "forest/records/codetexts.h"
#include "forest/records/regeneration.h"
#include "forest/records/siteindex.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::ScopedUi;

// The literals hold Czech letters, so they are decoded as UTF-8.
QString S(const char* t) { return QString::fromUtf8(t); }

// One group with one storey that has an age and a species, and no code lists of its own. Values
// are read mostly by property name, so the tests cover the column definitions and their routines
// together with the functions behind them.
class MeasureTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        group.EtazMN()->SetNovyPrvek(S("1"));
        storey = group.Etaz();
        // The age and the species keep the storey from counting as a clearing, which would force
        // the care-plan urgency to 1.
        storey->m_c.FVEK = 40;
        storey->DrevinaMN()->SetNovyPrvek(S("SM"));
    }
    QString Txt(const char* name) { return storey->GetPropertyStringByName(S(name)); }
    // Writes the cell directly, past the column's write routine, so a test can plant raw texts
    // such as " 1".
    void Set(quint16 cell, const char* v) { storey->Texts().Set(cell, S(v)); }

    HeadlessUi ui;
    // Takes ui as its argument, so it has to be declared after it: members are built in the order
    // of declaration and destroyed in reverse.
    ScopedUi scoped {ui};
    TPorostniSkupina group;
    // Points to the storey reached through the group and is not deleted here.
    TEtaz* storey = nullptr;
};

// Runs eleven stored texts through four fields and checks two forms of each. A finished field
// keeps the last text, "x", which reads empty, so a later column that read that cell instead of
// its own would fail.
TEST_F(MeasureTexts, UrgencyFormsOfTheFourFields)
{
    struct Case {
        const char *stored, *exchange, *book;
    };
    // The rows " 1" and "1 " show that these forms accept a single character and do not strip
    // blanks.
    const Case cases[] = {
        {"0", "0", "3"},
        {"1", "1", "1"},
        {"2", "0", "2"},
        {"3", "0", "3"},
        {"4", "1", "2"},
        {"5", "0", "1"},
        {"", "", ""},
        {"6", "", ""},
        {" 1", "", ""},
        {"1 ", "", ""},
        {"x", "", ""},
    };
    const struct {
        quint16 cell;
        const char *xml, *hosp;
    } fields[] = {
        {TEtaz_FPRO_NAL, "PRO_NAL_XML", "PRO_NAL_HOSP"},
        {TEtaz_FTV_NAL, "TV_NAL_XML", "TV_NAL_HOSP"},
        {TEtaz_FTO_NAL, "TO_NAL_XML", "TO_NAL_HOSP"},
        {TEtaz_FTVYB_NAL, "TVYB_NAL_XML", "TVYB_NAL_HOSP"},
    };
    for (const auto& f : fields)
        for (const Case& c : cases) {
            Set(f.cell, c.stored);
            EXPECT_EQ(Txt(f.xml), S(c.exchange)) << f.xml << " '" << c.stored << "'";
            EXPECT_EQ(Txt(f.hosp), S(c.book)) << f.hosp << " '" << c.stored << "'";
        }
    // The exchange form is written as the stored urgency.
    storey->SetPropertyStringByName(S("TV_NAL_XML"), S("4"));
    // The mapping is not reversed on writing, and could not be: "1" and "4" both read as "1" in
    // the exchange form.
    EXPECT_EQ(storey->Texts().Get(TEtaz_FTV_NAL), S("4"));
}

TEST_F(MeasureTexts, PlainAccessorsOfTheMeasureFields)
{
    // One text has blanks at its ends and the other in the middle; both kinds are removed on
    // reading.
    Set(TEtaz_FTO_NAL, " 2 ");
    Set(TEtaz_FTO_DUVOD, "1 3");
    EXPECT_EQ(Txt("TO_NAL"), S("2"));
    EXPECT_EQ(Txt("TO_DUVOD"), S("13"));
    struct Case {
        const char *stored, *read;
    };
    // "0" and " 0" differ because the test for "0" is made before blanks are removed.
    for (const Case& c : {Case {"0", ""}, Case {" 0", "0"}, Case {"1 2", "12"}, Case {"", ""}}) {
        Set(TEtaz_FTO_ZPUSOB, c.stored);
        EXPECT_EQ(Txt("TO_ZPUSOB"), S(c.read)) << c.stored;
    }
    // Written unchanged.
    storey->SetPropertyStringByName(S("TO_NAL"), S(" 3"));
    // Blanks are dropped on reading, not on writing, so the cell keeps the text exactly as given.
    EXPECT_EQ(storey->Texts().Get(TEtaz_FTO_NAL), S(" 3"));

    // A text of blanks counts as an empty one and gives 0.
    Set(TEtaz_FPRO_NAL, " ");
    Set(TEtaz_FTV_NAL, " 4");
    EXPECT_EQ(storey->GetPropertyLongIntByName(S("PRO_NALi")), 0);
    EXPECT_EQ(storey->GetPropertyLongIntByName(S("TV_NALi")), 4);

    struct Kind {
        const char *stored, *xml, *norva;
    };
    // The row " 5" tells the two readings apart: the exchange form keeps the blank, while the
    // letter form removes it before comparing.
    const Kind kinds[] = {
        {"-", "", ""},
        {"1", "1", "H"},
        {"2", "2", "V"},
        {"3", "3", "HP"},
        {"5", "5", "P"},
        {" 5", " 5", "P"},
        {"4", "4", ""},
        {"", "", ""},
    };
    for (const Kind& k : kinds) {
        Set(TEtaz_FZAL_DRUH, k.stored);
        EXPECT_EQ(Txt("ZAL_DRUH_xml"), S(k.xml)) << k.stored;
        EXPECT_EQ(Txt("ZAL_DRUH_Norva"), S(k.norva)) << k.stored;
        // This column shows the stored text unchanged, "-" included, which proves that the other
        // two convert on reading alone.
        EXPECT_EQ(Txt("ZAL_DRUH_ETAZ"), S(k.stored));
    }
    Set(TEtaz_FZAL_DRUH, "2");
    storey->SetPropertyStringByName(S("ZAL_DRUH_xml"), S("  "));
    EXPECT_EQ(Txt("ZAL_DRUH"), S("2"));  // a blank value is ignored
    storey->SetPropertyStringByName(S("ZAL_DRUH_xml"), S("3"));
    EXPECT_EQ(Txt("ZAL_DRUH"), S("3"));

    // An afforestation row's area in width 6; written with a comma or a point.
    storey->ZalesneniMN()->SetNovyPrvek(S("BK"));
    TZalesneni* z = storey->Zalesneni();
    z->m_c.FZAL_P = 1.5;
    // Two blanks and four characters fill the width of 6.
    EXPECT_EQ(z->GetPropertyStringByName(S("ZAL_P_st")), S("  1.50"));
    for (const char* v : {"2,25", " 2.25 ", "2.25"}) {
        // Reset to 0 each time, so that the 2.25 of the previous text cannot make a failed write
        // pass.
        z->m_c.FZAL_P = 0;
        z->SetPropertyStringByName(S("ZAL_P_st"), S(v));
        EXPECT_DOUBLE_EQ(z->m_c.FZAL_P, 2.25) << v;
    }
    // The field still holds 2.25 here, so the 0 below shows that an unreadable text overwrites the
    // area and is not skipped.
    z->SetPropertyStringByName(S("ZAL_P_st"), S("x"));
    EXPECT_DOUBLE_EQ(z->m_c.FZAL_P, 0.0);
}

// Follows the urgency through the measures in the order thinning of the young stand, thinning,
// felling, as the function visits them, with the rule that a 1 once reached stays.
TEST_F(MeasureTexts, CarePlanUrgency)
{
    struct Case {
        bool clearing;
        double proP, tvP;
        const char *proNal, *tvNal, *toZpusob, *toNal, *expected;
    };
    // In the row with areas 0.5 and 0.3 and urgencies "1" and "4", u becomes 1 and the 4 is
    // refused. An area of 0.001 is not above the limit, so its "2" is never read and the result is
    // empty. "7" is read but belongs to no group, which gives an empty text too.
    const Case cases[] = {
        {false, 0.5, 0, " 1", "", "", "", "1"},  // the digits of " 1"
        {false, 0.5, 0, "0", "", "", "", "3"}, {false, 0.5, 0.3, "1", "4", "", "", "1"},  // u = 1 stays
        {false, 0.5, 0.3, "3", "4", "", "", "2"},  // TV_NAL 4 replaces 3
        {false, 0, 0, "", "", "0", "2", ""},       // TO_ZPUSOB "0" reads empty: TO_NAL ignored
        {false, 0, 0, "", "", "3", "5", "1"}, {false, 0, 0, "", "", "3", "", "3"},  // no digits: 0
        {false, 0.001, 0, "2", "", "", "", ""}, {false, 0, 0.3, "", "7", "", "", ""},
        {true, 0, 0.3, "", "2", "", "", "1"},  // a clearing is already 1
    };
    for (const Case& c : cases) {
        // The species and the age are not put back afterwards, so the clearing has to be the last
        // case; any case added after it would run on a clearing too.
        if (c.clearing) {
            storey->DrevinaMN()->SmazVsechnyPrvkyVMnozine();
            storey->m_c.FVEK = 0;
        }
        storey->m_c.FPRO_P = c.proP;
        storey->m_c.FTV_P = c.tvP;
        Set(TEtaz_FPRO_NAL, c.proNal);
        Set(TEtaz_FTV_NAL, c.tvNal);
        Set(TEtaz_FTO_ZPUSOB, c.toZpusob);
        Set(TEtaz_FTO_NAL, c.toNal);
        EXPECT_EQ(Txt("NalehavostProPlanPece"), S(c.expected))
            << c.proP << " " << c.tvP << " " << c.proNal << "/" << c.tvNal << "/" << c.toZpusob << "/"
            << c.toNal;
    }
}

TEST_F(MeasureTexts, PlannedInterventionsInOneLine)
{
    // The area is above the limit of 0.001, while "-" stands for no afforestation, so a single
    // part remains and its closing comma is cut.
    storey->m_c.FPRO_P = 0.5;
    Set(TEtaz_FZAL_DRUH, "-");
    EXPECT_EQ(Txt("PlanovanyZasah"), S("prořezávka"));
    Set(TEtaz_FTO_ZPUSOB, "0");  // reads empty: no felling
    EXPECT_EQ(Txt("PlanovanyZasah"), S("prořezávka"));
    // Exactly at the limit, so this part goes as well. TO_ZPUSOB still holds "0" from above, and
    // the kind "0" counts as none, which leaves the line empty.
    storey->m_c.FPRO_P = 0.001;
    Set(TEtaz_FZAL_DRUH, "0");
    EXPECT_EQ(Txt("PlanovanyZasah"), QString());
    // A storey without species has no thinning volume.
    storey->DrevinaMN()->SmazVsechnyPrvkyVMnozine();
    storey->m_c.FPRO_P = 0.5;
    storey->m_c.FTV_P = 0.3;
    // TV_P alone decides whether the thinning is named; a volume of 0 is still printed.
    EXPECT_EQ(Txt("PlanovanyZasah"), S("prořezávka,probírka 0 m3"));
}

TEST_F(MeasureTexts, AfforestationLineMeanHeightAndRowsOfTheCarePlan)
{
    // Without rows the text stays empty and nothing is cut from it.
    EXPECT_EQ(Txt("ZalesneniDoPece"), QString());
    for (auto [code, share] : {std::pair {"BK", 60}, std::pair {"JD", 40}}) {
        storey->ZalesneniMN()->SetNovyPrvek(S(code));
        storey->Zalesneni()->Texts().Set(TZalesneni_FZAL_DR, S(code));
        storey->Zalesneni()->m_c.FZAL_DR_P = share;
    }
    // The separator after the last row is gone, and the one between the rows is kept.
    EXPECT_EQ(Txt("ZalesneniDoPece"), S("BK 60%, JD 40%"));

    struct Case {
        qint32 h1, z1, h2, z2, expected;
    };
    // The first two rows belong together: 12.5 + 10 = 22.5 goes down to 22 and 11.5 + 12 = 23.5
    // goes up to 24. Rounding halves upwards would give 23 in the first row, so that row alone
    // would catch it.
    const Case cases[] = {
        {25, 50, 20, 50, 22},  // 22.5: halves to even
        {23, 50, 24, 50, 24},  // 23.5
        {30, 70, 10, 20, 23},  // 21 + 2 = 23 (shares below 100)
        {0, 0, 0, 0, 0},
    };
    // Joins the species added in SetUp, so the storey now has two, reached below by the indices 0
    // and 1.
    storey->DrevinaMN()->SetNovyPrvek(S("BK"));
    TDrevina* d1 = storey->GetIDrevina(0);
    TDrevina* d2 = storey->GetIDrevina(1);
    for (const Case& c : cases) {
        d1->m_c.FVYSKA = c.h1;
        d1->m_c.FZAST = c.z1;
        d2->m_c.FVYSKA = c.h2;
        d2->m_c.FZAST = c.z2;
        EXPECT_EQ(storey->GetPropertyLongIntByName(S("PrumernaVyskaProPlanPece")), c.expected) << c.h1;
    }

    // Two species: 3 rows; a storey without species: 2.
    group.EtazMN()->SetNovyPrvek(S("2"));
    EXPECT_EQ(group.GetPropertyLongIntByName(S("PocetRadkuProPlanPece")), 5);
}

// One number feeds both counts, so each row compares three texts: the two for parts differ at 1
// alone, where the first is empty.
TEST_F(MeasureTexts, CountsOfPartsInWords)
{
    struct Case {
        qint32 n;
        const char *parts, *partsK, *fellings;
    };
    // The rows 4 and 5 stand on either side of the change of word form, and 12 shows that the
    // later form goes on. Zero and -1 must give an empty text before any form is chosen.
    const Case cases[] = {
        {0, "", "", ""},
        {-1, "", "", ""},
        {1, "", "1 část.", "1 těžební plocha."},
        {2, "2 části.", "2 části.", "2 těžební plochy."},
        {4, "4 části.", "4 části.", "4 těžební plochy."},
        {5, "5 částí.", "5 částí.", "5 těžebních ploch."},
        {12, "12 částí.", "12 částí.", "12 těžebních ploch."},
    };
    for (const Case& c : cases) {
        group.m_c.FPocetCasti = c.n;
        group.m_c.FPocetCastiTezby = c.n;
        EXPECT_EQ(group.GetPropertyStringByName(S("PocetCastiSlovne")), S(c.parts)) << c.n;
        EXPECT_EQ(group.GetPropertyStringByName(S("PocetCastiSlovneDleKelmarka")), S(c.partsK)) << c.n;
        EXPECT_EQ(group.GetPropertyStringByName(S("PocetCastiTezbySlovne")), S(c.fellings)) << c.n;
    }
}

TEST_F(MeasureTexts, MergedUrgencyKeepsTheMostUrgentAndMethodTheLargest)
{
    struct Case {
        const char *before, *merged, *after;
    };
    // Traced for "3" and "1": 1 is smaller than 3, so it is stored; the other way round the 1
    // stays. Merging "0" into an empty cell leaves it empty, since the function returns before
    // storing. " 4" arrives in the cell without its blank, and "x" has no digits and so changes
    // nothing.
    const Case urgencies[] = {
        {"3", "1", "1"},
        {"1", "3", "1"},
        {"2", "0", "2"},
        {"", "0", ""},
        {"", " 4", "4"},
        {"0", "5", "5"},
        {"2", "x", "2"},
    };
    for (const Case& c : urgencies) {
        Set(TEtaz_FTO_NAL, c.before);
        storey->SetPropertyStringByName(S("TO_NAL_P0135"), S(c.merged));
        EXPECT_EQ(storey->Texts().Get(TEtaz_FTO_NAL), S(c.after)) << c.before << "+" << c.merged;
    }
    // Here the larger number wins: 5 replaces 2, and 2 does not replace 5. A stored "0" counts as
    // no method, so even 1 replaces it.
    const Case methods[] = {
        {"2", "5", "5"},
        {"5", "2", "5"},
        {"", "3", "3"},
        {"4", "0", "4"},
        {"0", " 1", "1"},
    };
    for (const Case& c : methods) {
        Set(TEtaz_FTO_ZPUSOB, c.before);
        storey->SetPropertyStringByName(S("TO_ZPUSOB_P0135"), S(c.merged));
        EXPECT_EQ(storey->Texts().Get(TEtaz_FTO_ZPUSOB), S(c.after)) << c.before << "+" << c.merged;
    }
}

TEST_F(MeasureTexts, InterventionAreaChosenByTheHatchCode)
{
    struct Case {
        qint32 srafa;
        // A pointer to member names the expected field, so the loop can look into the record
        // itself and not just at what the property reads back.
        double TPorostniSkupinaCols::*field;
    };
    // Takes at least one code from each group, among them the lowest and the highest of the
    // felling codes, 1 and 31205, and the single code 31046.
    const Case cases[] = {
        {1, &TPorostniSkupinaCols::FTO_P_P0135},
        {31053, &TPorostniSkupinaCols::FTO_P_P0135},
        {31205, &TPorostniSkupinaCols::FTO_P_P0135},
        {31006, &TPorostniSkupinaCols::FTV_P_P0135},
        {31109, &TPorostniSkupinaCols::FTV_P_P0135},
        {31041, &TPorostniSkupinaCols::FPRO_P_P0135},
        {31046, &TPorostniSkupinaCols::FTV_PRO_P_P0135},
        {31350, &TPorostniSkupinaCols::FPomRek_DomVyst_P0135},
    };
    for (const Case& c : cases) {
        TPorostniSkupina g;
        // The code is set before any area is written, because both writes below use it to find
        // their field.
        g.m_c.FSRAFA = c.srafa;
        // The first write replaces the area, the second adds to it: 0.5 + 0.25 = 0.75.
        g.SetPropertyFloatByName(S("Pl_Zasahu_P0135"), 0.5);
        g.SetPropertyFloatByName(S("Pripocti_Pl_P0135"), 0.25);
        EXPECT_DOUBLE_EQ(g.m_c.*(c.field), 0.75) << c.srafa;
        EXPECT_DOUBLE_EQ(g.GetPropertyFloatByName(S("Pl_Zasahu_P0135")), 0.75);
        // The adding column reads back the whole area, not the amount last added.
        EXPECT_DOUBLE_EQ(g.GetPropertyFloatByName(S("Pripocti_Pl_P0135")), 0.75);
    }
    // A code that chooses none: reads 0, ignores writes and additions.
    for (qint32 srafa : {0, 31001, 31055, 31116}) {
        TPorostniSkupina g;
        // Apart from 0 these codes lie right beside listed ones: 31001 before 31002, 31055 after
        // 31054 and 31116 after 31115. A choice by ranges instead of by exact codes could let them
        // in.
        g.m_c.FSRAFA = srafa;
        g.SetPropertyFloatByName(S("Pl_Zasahu_P0135"), 0.5);
        g.SetPropertyFloatByName(S("Pripocti_Pl_P0135"), 0.25);
        EXPECT_DOUBLE_EQ(g.GetPropertyFloatByName(S("Pl_Zasahu_P0135")), 0.0) << srafa;
        const TPorostniSkupinaCols& m = g.m_c;
        // The property reads 0 for such a code whatever the fields hold, so the fields themselves
        // are summed to show that neither write reached one.
        EXPECT_EQ(
            m.FTO_P_P0135 + m.FTV_P_P0135 + m.FPRO_P_P0135 + m.FTV_PRO_P_P0135 + m.FPomRek_DomVyst_P0135,
            0.0);
    }
}

TEST_F(MeasureTexts, FellingAreaWithoutMatchingAfforestation)
{
    // No afforestation rows and a felling area: only TO_P changes.
    storey->m_c.FTO_P = 0.5;
    // The afforestation area differs from the 0.5 in TO_P, so it does not follow the change.
    storey->SetPropertyFloatByName(S("TO_P_ZAL"), 0.8);
    EXPECT_DOUBLE_EQ(storey->m_c.FTO_P, 0.8);
    // Without afforestation the exchange form of its area is empty.
    EXPECT_EQ(Txt("ZAL_P_xml"), QString());
    EXPECT_EQ(NalehavostXml(S("4")), S("1"));
}

}  // namespace

// ---- names from the code lists ----

namespace {

using namespace dx::tables;

// The default size suits the description columns; the code columns pass their own shorter one.
TFieldDef TextField(const char* name, int size = 40) { return TestCodeLists::Text(name, size); }

// Small code lists as Paradox tables in the program-wide facade.
class MeasureCodeTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        RegisterCodeListClasses();
        // The current unit and the record of missing codes are program-wide, so they are reset
        // here to keep one test from affecting the next.
        SetCurrentForestUnit(nullptr);
        ResetMissingCodeListReports();
        m_codes = std::make_unique<TestCodeLists>();
        const std::vector<TFieldDef> kodPopis = {TextField("Kod", 8), TextField("POPIS")};
        List(TCodeList::TB_nal, "nal.db", kodPopis, {{"1", "ihned"}, {"2", "do 5 let"}});
        List(TCodeList::TB_Duv_tezb, "Duv_tezb.db", kodPopis, {{"13", "kalamita"}});
        // One name has two dashes and the other none, which covers both ways through the text that
        // follows the first dash.
        List(TCodeList::TB_Zp_TEZBY, "Zp_TEZBY.db", kodPopis,
            {{"3", "H-holoseč-mýtní"}, {"4", "bez pomlčky"}});
        List(TCodeList::TB_Druh_Zal, "Druh_Zal.db", kodPopis, {{"2", "U-umělá obnova"}});
        List(TCodeList::TB_TypManag, "TypManag.db", kodPopis, {{"B", "bezzásahový"}});
        List(TCodeList::TB_KU6a, "KU6a.db", kodPopis, {{"600100", "Dolní Les"}});
        List(TCodeList::TB_Kval_P, "Kval_P.db", kodPopis, {{"2", "z mapy"}});
        List(TCodeList::TB_ZJZ, "ZJZ.db", kodPopis, {{"1", "odhadem"}});
        // SEST_DTO holds "A" in one row and "N" in the other, for the yes-or-no column checked
        // with the management sets.
        List(TCodeList::TB_HS, "HS.db",
            {TextField("CISLO_HS", 4), TextField("NAZEV_HS"), TextField("SEST_DTO", 2)},
            {{"21", "soubor 21", "A"}, {"45", "soubor 45", "N"}});
        // The numbers are stored as text on purpose: one with a leading blank, one that is no
        // number and one empty. The codes are filled up with a blank to three characters, and the
        // tests look them up in that form.
        List(TCodeList::TB_DrevCis, "CIS_DREV.DB",
            {TextField("CKOD", 3), TextField("POPIS_CS"), TextField("NKOD", 5)},
            {{"BK ", "buk", " 20"}, {"OL ", "olše", "x"}, {"DG ", "douglaska", ""}});
        // The tree is built from the top down: each new element is fetched through its parent's
        // accessor before anything is added below it.
        lhc->OddeleniMN()->SetNovyPrvek(S("1"));
        lhc->Oddeleni()->DilecMN()->SetNovyPrvek(S("a"));
        lhc->Oddeleni()->Dilec()->PorostMN()->SetNovyPrvek(S("1"));
        TPorost* p = lhc->Oddeleni()->Dilec()->Porost();
        p->PorostniSkupinaMN()->SetNovyPrvek(S("1"));
        group = p->PorostniSkupina();
        group->EtazMN()->SetNovyPrvek(S("1"));
        storey = group->Etaz();
        // The storey gets no species, so the age alone keeps it from being a clearing, and its
        // volumes come out as 0.
        storey->m_c.FVEK = 50;
    }
    // Releases the lists while the unit and the user interface still exist. Left to the destructor
    // they would go last, being declared before both.
    void TearDown() override { m_codes.reset(); }
    // Hands back the table, so a test can also read it directly, as the one on forest types does.
    TTable* List(TCodeList list, const char* file, const std::vector<TFieldDef>& fields,
        const std::vector<std::vector<const char*>>& rows)
    {
        return m_codes->List(list, file, fields, rows);
    }
    QString Txt(const char* name) { return storey->GetPropertyStringByName(S(name)); }
    void Set(quint16 cell, const char* v) { storey->Texts().Set(cell, S(v)); }

    std::unique_ptr<TestCodeLists> m_codes;
    HeadlessUi ui;
    ScopedUi scoped {ui};
    std::unique_ptr<TLHC> lhc = std::make_unique<TLHC>();
    TPorostniSkupina* group = nullptr;
    TEtaz* storey = nullptr;
};

TEST_F(MeasureCodeTexts, MeasureFieldNames)
{
    Set(TEtaz_FPRO_NAL, "1");
    Set(TEtaz_FTV_NAL, "2");
    Set(TEtaz_FTO_NAL, " 2 ");
    Set(TEtaz_FTVYB_NAL, "9");
    // The list has the key "13". Trimming the ends would not be enough to find it; the inner blank
    // has to go as well.
    Set(TEtaz_FTO_DUVOD, "1 3");
    Set(TEtaz_FTO_ZPUSOB, "3");
    Set(TEtaz_FZAL_DRUH, "2");
    EXPECT_EQ(Txt("PRO_NAL_nazev"), S("ihned"));
    EXPECT_EQ(Txt("TV_NAL_nazev"), S("do 5 let"));
    EXPECT_EQ(Txt("TO_NAL_nazev"), S("do 5 let"));                    // the key without its blanks
    // A code missing from the list gives a text that starts with "*", so the test checks just that
    // start.
    EXPECT_TRUE(Txt("TVYB_NAL_nazev").startsWith(QLatin1Char('*')));  // not in the list
    EXPECT_EQ(Txt("TO_DUVOD_nazev"), S("kalamita"));
    EXPECT_EQ(Txt("TO_ZPUSOB_nazev"), S("H-holoseč-mýtní"));
    EXPECT_EQ(Txt("TO_ZPUSOB_JenomNazev"), S("holoseč-mýtní"));  // after the first "-"
    EXPECT_EQ(Txt("ZAL_DRUH_nazev"), S("U-umělá obnova"));
    EXPECT_EQ(Txt("ZAL_DRUH_JenomNazev"), S("umělá obnova"));
    Set(TEtaz_FTO_ZPUSOB, "4");
    EXPECT_EQ(Txt("TO_ZPUSOB_JenomNazev"), S("bez pomlčky"));

    // Everything planned, in order; no species: no volumes.
    Set(TEtaz_FTO_ZPUSOB, "3");
    storey->m_c.FPRO_P = 0.5;
    storey->m_c.FTV_P = 0.3;
    // The parts come in a fixed order, and the felling is named by the text after its first dash.
    // Afforestation carries no volume, and the comma after it is cut.
    EXPECT_EQ(Txt("PlanovanyZasah"), S("prořezávka,probírka 0 m3,holoseč-mýtní 0 m3,zalesnění umělá obnova"));

    group->Texts().Set(TPorostniSkupina_FTypManag, S(" "));
    // A blank code returns before the lookup, so the result is empty and not the "*" text of a
    // missing code.
    EXPECT_EQ(group->GetPropertyStringByName(S("TypManag_Nazev")), QString());
    group->Texts().Set(TPorostniSkupina_FTypManag, S("B"));
    EXPECT_EQ(group->GetPropertyStringByName(S("TypManag_Nazev")), S("bezzásahový"));
}

// With no current unit set, the names here come from the code list TB_HS.
TEST_F(MeasureCodeTexts, ManagementSetFromTheCodeListWithoutTheUnitsList)
{
    struct Case {
        const char *hs, *name;
        bool dto;
    };
    // The third set is in no row of the list. Its name is then a "*" text, while HS_JdeDoSestavDTO
    // reads true, so a set is left out by its "N" and not by being unknown.
    for (const Case& c :
        {Case {"21", "soubor 21", true}, Case {"45", "soubor 45", false}, Case {"99", "", true}}) {
        Set(TEtaz_FHS, c.hs);
        // An empty expected name marks a code that is not in the list.
        if (*c.name)
            EXPECT_EQ(Txt("HS_nazev"), S(c.name)) << c.hs;
        else
            EXPECT_TRUE(Txt("HS_nazev").startsWith(QLatin1Char('*'))) << c.hs;
        EXPECT_EQ(storey->GetPropertyBooleanByName(S("HS_JdeDoSestavDTO")), c.dto) << c.hs;
    }
}

TEST_F(MeasureCodeTexts, AreaCodeNamesStockMethodAndNumbersFromTables)
{
    // The code is a number in the record and text in the list, so the lookup has to match 600100
    // with "600100".
    group->m_cPlosny.FKU_KOD1 = 600100;
    group->m_cPlosny.FKVAL_P = 2;
    for (const char* name : {"NazevKatastru", "KU_NAZ", "NazevKatastru_JP", "KU_NAZ_BZL"})
        EXPECT_EQ(group->GetPropertyStringByName(S(name)), S("Dolní Les")) << name;
    EXPECT_EQ(group->GetPropertyStringByName(S("KVAL_P_nazev")), S("z mapy"));
    TPorost* p = lhc->Oddeleni()->Dilec()->Porost();
    p->FAktualniVPoli = 1;
    // The cadastral code was set on the group alone, so the stand must have taken this name from
    // its group.
    EXPECT_EQ(p->GetPropertyStringByName(S("NazevAktualnihoKatastruZeSkupin")), S("Dolní Les"));
    storey->m_c.FM_Z_ZASOBY = 1;
    EXPECT_EQ(Txt("M_Z_ZASOBY_nazev"), S("odhadem"));

    struct Species {
        const char* code;
        qint32 expected;
    };
    // The results keep two failures apart from an empty number: -1 stands for an unknown species
    // and for a text that is no number, 0 for an empty text. " 20" reads as 20 in spite of its
    // blank.
    for (const Species& s :
        {Species {"BK ", 20}, Species {"OL ", -1}, Species {"DG ", 0}, Species {"XX ", -1}})
        EXPECT_EQ(CisloDreviny(storey, S(s.code)), s.expected) << s.code;

    // This table is passed to the function through the returned pointer and is not looked up by a
    // list.
    TTable* types = List(TCodeList(-1), "TVL.db", {TextField("TVL", 6), TextField("ZASOBA", 6)},
        {{"1A1", " 350"}, {"3C", "abc"}, {"4D", ""}});
    struct Type {
        const char* key;
        qint32 expected;
    };
    // Follows the same convention as the species numbers: a missing type and the text "abc" give
    // -1, an empty stock gives 0.
    for (const Type& t : {Type {"1A1", 350}, Type {"2B", -1}, Type {"3C", -1}, Type {"4D", 0}})
        EXPECT_EQ(ZasobaTypuLesa(TMujTFDQueryTTable(types), S(t.key)), t.expected) << t.key;
}

}  // namespace
