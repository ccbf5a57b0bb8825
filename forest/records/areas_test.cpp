// Areas of areal records, their text forms and class names, the area sums of
// composite records (deleted records left out), the land-use and
// cadastral-area tables and the area summaries of a stand group.
#include "forest/records/areas.h"

#include "core/model/properties.h"
#include "forest/element/columns.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Decodes UTF-8 because the expected message text contains Czech letters.
QString S(const char* t) { return QString::fromUtf8(t); }

// Gives each test an empty forest and a headless user interface that records messages, so tests
// can check what was reported without a dialog.
class Areas : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        // The switch is global, so it is set here and again in TearDown; a test that turns it off
        // cannot affect the next one, even if it stops at a failed assertion.
        SetLandUseMessagesEnabled(true);
    }
    void TearDown() override { SetLandUseMessagesEnabled(true); }

    // Compartment 12, sub-compartment a, stand 1; stored, so that deleted
    // records go to the deleted-children sets.
    TPorost* Stand()
    {
        // SetNovyPrvek makes the new record the current one of its set, and the accessor without
        // arguments then returns it. The levels have to be built from the top down.
        lhc->OddeleniMN()->SetNovyPrvek(S("12"));
        TOddeleni* o = lhc->Oddeleni();
        o->DilecMN()->SetNovyPrvek(S("a"));
        TDilec* d = o->Dilec();
        d->PorostMN()->SetNovyPrvek(S("1"));
        TPorost* p = d->Porost();
        for (TObecnyLesniPrvek* r : std::initializer_list<TObecnyLesniPrvek*> {o, d, p})
            r->SetPuvodni_oznaceni("x");
        return p;
    }
    // Assigns the fields directly, which does not move the change clock. Fill in the records
    // before the first sum is read; later changes have to go through a property or a setter, or a
    // kept sum is read again.
    static TPorostniSkupina* Group(TPorost* p, const char* key, double area, double acreage, qint32 ku = 0)
    {
        p->PorostniSkupinaMN()->SetNovyPrvek(S(key));
        TPorostniSkupina* g = p->PorostniSkupina();
        g->m_cPlosny.FPlocha = area;
        g->m_cPlosny.FVymera = acreage;
        g->m_cPlosny.FKU_KOD1 = ku;
        return g;
    }
    // Like Group, with the land-use code set as a text of the record, which is where the land-use
    // table looks for it.
    static TBezlesi* NonForest(TPorost* p, const char* key, double area, double acreage, const char* use)
    {
        p->BezlesiMN()->SetNovyPrvek(S(key));
        TBezlesi* b = p->Bezlesi();
        b->m_cPlosny.FPlocha = area;
        b->m_cPlosny.FVymera = acreage;
        b->Texts().Set(TLesniPlosnyNeporostniPrvek_FVYUZITI, S(use));
        return b;
    }
    // Reading by name also checks that the name is published and bound to the right routine, not
    // just the function behind it.
    static double Dbl(TElement* e, const char* name) { return e->GetPropertyFloatByName(S(name)); }
    static QString Txt(TElement* e, const char* name) { return e->GetPropertyStringByName(S(name)); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // forest goes while the interface is still installed, and the interface outlives its scope
    // object.
    HeadlessUi ui;
    ScopedUi scoped {ui};
    std::unique_ptr<TLHC> lhc = std::make_unique<TLHC>();
};

// Both the function and the published property are checked. The rows with the flag set show that
// the acreage is rounded too, 1.234 to 1.23, and that the stored area then plays no part.
TEST_F(Areas, AreaReadsRoundedToHundredthsOrAsTheAcreage)
{
    struct Case {
        double stored, acreage;
        bool asAcreage;
        double expected;
    };
    const Case cases[] = {
        {1.005, 2.0, false, 1.01},  // stored just below 1.005: still rounds up
        {1.005, 2.0, true, 2.0},
        {0.125, 0.0, false, 0.13},  // an exact half goes away from zero
        {0.004, 9.0, false, 0.0},
        {3.0, 1.234, true, 1.23},
    };
    for (const Case& c : cases) {
        TPorostniSkupina g;
        g.m_cPlosny.FPlocha = c.stored;
        g.m_cPlosny.FVymera = c.acreage;
        g.m_cPlosny.FPouzivatPlochuJakoVymeru = c.asAcreage;
        EXPECT_DOUBLE_EQ(Plocha(&g), c.expected) << c.stored;
        EXPECT_DOUBLE_EQ(Dbl(&g, "Plocha"), c.expected) << c.stored;
    }
}

TEST_F(Areas, TextFormsReadAndWriteTheSameFields)
{
    struct Case {
        double area, acreage, second;
        const char *areaXml, *acreageXml, *secondXml;
    };
    const Case cases[] = {
        {0.5, 0.5, 0.00004, "0.50", "0.5000", ""},
        {0.00004, 0.1234, 2.0, "", "0.1200", "2.0000"},
        // 1.005 × 100 lies just below 100.5: the text form rounds it down.
        {1.005, 12.3456, 0.0, "1.00", "12.3500", ""},
        {-1.0, 0.0, 0.0, "", "", ""},
    };
    // The stand group's names are read here; the threshold is seen from below with 0.00004 and
    // with a negative area, both giving an empty text.
    for (const Case& c : cases) {
        TPorostniSkupina g;
        g.m_cPlosny.FPlocha = c.area;
        g.m_cPlosny.FVymera = c.acreage;
        g.m_cPlosny.FPlocha0 = c.second;
        EXPECT_EQ(Txt(&g, "PSK_P_XML"), S(c.areaXml)) << c.area;
        EXPECT_EQ(Txt(&g, "PSK_V_XML"), S(c.acreageXml)) << c.acreage;
        EXPECT_EQ(Txt(&g, "PSK_P0_XML"), S(c.secondXml)) << c.second;
    }
    TPorostniSkupina g;
    g.m_cPlosny.FVymera = 0.5;
    // The stored area is left unset, so "0.50" can come only from the acreage, still with the two
    // decimals of the area form.
    g.m_cPlosny.FPouzivatPlochuJakoVymeru = true;
    EXPECT_EQ(Txt(&g, "PSK_P_XML"), S("0.50"));

    // The class names of every land kind reach the same three fields.
    TBezlesi b;
    TJinyPozemek j;
    TOstatni o;
    struct Named {
        TLesniPlosnyPrvek* rec;
        const char *area, *acreage, *second;
    };
    // The last two rows use the same record: TOstatni publishes its fields under two sets of
    // names, and the second pass writes through the other set.
    const Named named[] = {
        {&b, "BZL_P_XML", "BZL_V_XML", "BZL_P0_XML"},
        {&j, "JP_P_XML", "JP_V_XML", "JP_P0_XML"},
        {&o, "OST_P_XML", "OST_V_XML", "OST_P0_XML"},
        {&o, "OP_P_XML", "OP_V_XML", "OP_P0_XML"},
    };
    for (const Named& n : named) {
        // The three texts cover blanks at both ends, a decimal comma and a decimal point.
        n.rec->SetPropertyStringByName(S(n.area), S(" 1,25 "));
        n.rec->SetPropertyStringByName(S(n.acreage), S("2.5"));
        n.rec->SetPropertyStringByName(S(n.second), S("0,75"));
        EXPECT_DOUBLE_EQ(n.rec->m_cPlosny.FPlocha, 1.25) << n.area;
        EXPECT_DOUBLE_EQ(n.rec->m_cPlosny.FVymera, 2.5) << n.acreage;
        EXPECT_DOUBLE_EQ(n.rec->m_cPlosny.FPlocha0, 0.75) << n.second;
    }
    EXPECT_DOUBLE_EQ(Dbl(&b, "BZL_P"), 1.25);
    EXPECT_DOUBLE_EQ(Dbl(&j, "JP_V"), 2.5);
    EXPECT_DOUBLE_EQ(Dbl(&o, "OP_P0"), 0.75);
    // A number written by name arrives in the field unrounded; 7.125 also serves the width check
    // below.
    b.SetPropertyFloatByName(S("BZL_V"), 7.125);
    EXPECT_DOUBLE_EQ(b.m_cPlosny.FVymera, 7.125);
    g.SetPropertyFloatByName(S("PSK_P0"), 0.3);
    EXPECT_DOUBLE_EQ(g.m_cPlosny.FPlocha0, 0.3);
    EXPECT_DOUBLE_EQ(Dbl(&g, "PSK_V"), 0.5);
    // Width 6, two decimals; writing them writes the text forms.
    EXPECT_EQ(Txt(&b, "BZL_P_st"), S("  1.25"));
    // 7.125 is an exact binary value, so this shows the half going up to 7.13 in the fixed-width
    // form.
    EXPECT_EQ(Txt(&b, "BZL_V_st"), S("  7.13"));
    // The padded text can be written back as it was read, because the blanks are removed before it
    // is parsed.
    j.SetPropertyStringByName(S("JP_P_st"), S("  3.40"));
    EXPECT_DOUBLE_EQ(j.m_cPlosny.FPlocha, 3.4);
}

TEST_F(Areas, AreaQualityTakesTheSecondAreaOrTheAcreage)
{
    struct Case {
        qint32 k;
        double expectedArea;
    };
    // Stored 3.0, acreage 2.346, second area 1.234.
    const Case cases[] = {{2, 1.23}, {5, 1.23}, {1, 2.35}, {0, 2.35}, {-1, 1.23}};
    for (const Case& c : cases) {
        TBezlesi b;
        b.m_cPlosny.FPlocha = 3.0;
        b.m_cPlosny.FVymera = 2.346;
        b.m_cPlosny.FPlocha0 = 1.234;
        b.SetPropertyLongIntByName(S("BZL_KVAL_Vypocet"), c.k);
        EXPECT_DOUBLE_EQ(b.m_cPlosny.FPlocha, c.expectedArea) << c.k;
        // The old area is 3.0 in each case, which would fail if it were saved after the new area
        // was stored.
        EXPECT_DOUBLE_EQ(b.m_cPlosny.FStaraPlocha, 3.0) << c.k;
        EXPECT_EQ(b.m_cPlosny.FKVAL_P, c.k);
    }
    TOstatni o;
    o.m_cPlosny.FVymera = 0.5;
    // The same routine under another class's name; code 1 takes the acreage of 0.5.
    o.SetPropertyLongIntByName(S("OST_KVAL_Vypocet"), 1);
    EXPECT_DOUBLE_EQ(o.m_cPlosny.FPlocha, 0.5);
}

TEST_F(Areas, SumsOfTheSubtreeLeaveDeletedRecordsOut)
{
    TPorost* p = Stand();
    // Acreages of 0.333: 0.333, then 0.33 + 0.333, then 0.66 + 0.333.
    Group(p, "1", 1.25, 0.333);
    Group(p, "2", 2.5, 0.333);
    Group(p, "3", 0.75, 0.333);
    // Large values on the records to be deleted make a wrong count obvious: leaving this group in
    // would add 10 to the area sums.
    TPorostniSkupina* gone = Group(p, "4", 10.0, 10.0);
    NonForest(p, "1", 0.4, 0.5, "RP");
    NonForest(p, "2", 0.6, 0.7, "SP");
    p->JinyPozemekMN()->SetNovyPrvek(S("1"));
    p->JinyPozemek()->m_cPlosny.FPlocha = 1.1;
    p->JinyPozemek()->m_cPlosny.FVymera = 1.2;
    p->OstatniMN()->SetNovyPrvek(S("1"));
    p->Ostatni()->m_cPlosny.FPlocha = 0.3;
    p->BezlesiMN()->SetNovyPrvek(S("3"));
    TBezlesi* goneLand = p->Bezlesi();
    goneLand->m_cPlosny.FPlocha = 5.0;

    // Read once with every record, then delete two and read again.
    EXPECT_DOUBLE_EQ(PorostniPuda(lhc.get()), 14.5);
    p->PresunDoSmazPorostniSkupinu(gone);
    p->PresunDoSmazBezlesi(goneLand);
    // Makes sure the group really went to the deleted set; had it been destroyed, the sums would
    // be right without testing that the set is skipped.
    ASSERT_EQ(p->SmazanyPorostniSkupinaMN()->Count(), 1);

    struct Case {
        const char* name;
        double expected;
    };
    const Case cases[] = {
        {"PorostniPuda", 4.5},
        {"PorostniPuda_V", 0.993},
        {"PlochaBEZLESI", 1.0},
        {"PlochaOSTATNI", 0.3},
        {"PlochaPUPFL", 6.6},  // groups 4.5, non-forest 1.0, other land 1.1
        {"VymeraPUPFL", 0.999 + 1.2 + 1.2},
        {"PlochaLesnichPozemku", 5.5},
        {"PlochaJinychPozemku", 1.1},
    };
    // Each level has a single child on the way down, so the same numbers are expected from the
    // whole forest to the stand.
    TElement* levels[] = {lhc.get(), lhc->Oddeleni(), lhc->Oddeleni()->Dilec(), p};
    for (TElement* level : levels)
        for (const Case& c : cases) EXPECT_NEAR(Dbl(level, c.name), c.expected, 1e-9) << c.name;
    // The stand publishes the two stand-land sums under names of its own as well.
    EXPECT_NEAR(Dbl(p, "POR_P"), 4.5, 1e-9);
    EXPECT_NEAR(Dbl(p, "POR_V"), 0.993, 1e-9);
    // Asked again without a change: the same; after a change: the new sum.
    EXPECT_DOUBLE_EQ(PorostniPuda(lhc.get()), 4.5);
    // Written through the property so that the clock moves. The first group goes from 1.25 to
    // 2.25, which lifts the sum from 4.5 to 5.5.
    p->PorostniSkupinaMN()->Get(0)->SetPropertyFloatByName(S("Plocha"), 2.25);
    EXPECT_DOUBLE_EQ(PorostniPuda(lhc.get()), 5.5);
}

// Acreages below half a hundredth make the effect visible: each running sum is rounded away before
// the next value comes.
TEST_F(Areas, StandLandRoundsTheRunningSumBeforeEachAddition)
{
    TPorost* p = Stand();
    // Areas are read rounded; acreages are summed as they are, the running
    // sum rounded to hundredths before each addition.
    Group(p, "1", 0.0, 0.004);
    Group(p, "2", 0.0, 0.004);
    Group(p, "3", 0.0, 0.004);
    // 0.004; round 0.0 + 0.004; round 0.0 + 0.004.
    EXPECT_NEAR(PorostniPuda_V(p), 0.004, 1e-12);
    // The same at every level above: each level rounds before adding.
    EXPECT_NEAR(PorostniPuda_V(lhc.get()), 0.004, 1e-12);
    // Without intermediate rounding the other sums add all three.
    EXPECT_NEAR(VymeraPUPFL(p), 0.012, 1e-12);
}

// Reads the table at the sub-tree's top, above the stand, so the areas have to travel up through
// the tables of the levels between.
TEST_F(Areas, LandUseTableByCodeAndItsMessage)
{
    TPorost* p = Stand();
    // This code is not in the table, so its 0.6 must show up in no row and in a message instead.
    TBezlesi* bad = NonForest(p, "1", 0.6, 0.0, "XX");
    NonForest(p, "2", 0.4, 0.0, "RP");
    NonForest(p, "3", 0.25, 0.0, "RP");
    p->JinyPozemekMN()->SetNovyPrvek(S("1"));
    p->JinyPozemek()->m_cPlosny.FPlocha = 1.1;
    p->JinyPozemek()->Texts().Set(TLesniPlosnyNeporostniPrvek_FVYUZITI, S("SP"));
    p->OstatniMN()->SetNovyPrvek(S("1"));
    p->Ostatni()->m_cPlosny.FPlocha = 0.3;
    p->Ostatni()->Texts().Set(TLesniPlosnyNeporostniPrvek_FVYUZITI, S("RP"));  // other parts are not counted

    struct Case {
        int row;
        double expected;
    };
    // Row 1 is 0.4 + 0.25 for "RP" and row 5 the other land with "SP". Rows 2 and 18 are in use
    // but empty, and row 25 lies past the 18 codes.
    const Case cases[] = {{1, 0.65}, {5, 1.1}, {2, 0.0}, {18, 0.0}, {25, 0.0}};
    TOddeleni* o = lhc->Oddeleni();
    for (const Case& c : cases) {
        o->FAktualniVPoli = c.row;
        EXPECT_NEAR(PlochaVyuziti(o), c.expected, 1e-12) << c.row;
    }
    EXPECT_EQ(o->FPocetVPoli, 18);
    EXPECT_EQ(o->FPole()->Radek(18)->Klasifikator(), S("DJ"));
    EXPECT_EQ(RadekKlasifikatoru(o, S("SP")), 5);
    EXPECT_EQ(RadekKlasifikatoru(o, S("XX")), 0);

    // The message is built from the record's full designation and the rejected code, so the user
    // can find the record.
    const QString expected = bad->CeleOznaceni() + S(" je chybné využití XX");
    bool reported = false;
    // One match is enough: the table was rebuilt for each case above, and each rebuild reports the
    // record again.
    for (const Interaction& i : ui.interactions(Interaction::Kind::Message)) reported |= i.text == expected;
    EXPECT_TRUE(reported);
    // Without clearing, the messages from the earlier rebuilds would make the check for silence
    // fail.
    ui.clear();
    SetLandUseMessagesEnabled(false);
    o->FAktualniVPoli = 1;
    // Turning messages off must not change the result, only the report.
    EXPECT_NEAR(Dbl(o, "PlochaVyuziti"), 0.65, 1e-12);
    EXPECT_TRUE(ui.interactions(Interaction::Kind::Message).empty());
}

TEST_F(Areas, CadastralTableOfAStandKeepsTheOrderOfFirstAppearance)
{
    TPorost* p = Stand();
    Group(p, "1", 1.25, 0, 600100);
    Group(p, "2", 2.5, 0, 600200);
    // Repeats the first group's code, so its 0.75 joins row 1 for 2.0 in total, and the count
    // stays at 2.
    Group(p, "3", 0.75, 0, 600100);
    EXPECT_EQ(PocetKatastruZeSkupin(p), 2);
    // Choosing the row is the caller's step; the property read that follows rebuilds the table and
    // then looks at this row.
    p->FAktualniVPoli = 1;
    EXPECT_EQ(Txt(p, "CisloAktualnihoKatastruZeSkupin"), S("600100"));
    EXPECT_DOUBLE_EQ(Dbl(p, "PlochaAktualnihoKatastruZeSkupin"), 2.0);
    p->FAktualniVPoli = 2;
    EXPECT_EQ(Txt(p, "CisloAktualnihoKatastruZeSkupin"), S("600200"));
    EXPECT_DOUBLE_EQ(Dbl(p, "PlochaAktualnihoKatastruZeSkupin"), 2.5);
    EXPECT_EQ(p->GetPropertyLongIntByName(S("PocetKatastruZeSkupin")), 2);
    // No code lists: the cadastral name falls back to "xx".
    EXPECT_EQ(Txt(p->PorostniSkupina(), "NazevKatastru"), S("xx"));
    // A second published name for the same lookup, with the same fallback.
    EXPECT_EQ(Txt(p->PorostniSkupina(), "KU_NAZ_JP"), S("xx"));
}

TEST_F(Areas, AcreageAsAreaOnEveryArealRecordOfTheSubtree)
{
    TPorost* p = Stand();
    TPorostniSkupina* g = Group(p, "1", 1.0, 4.0);
    TBezlesi* b = NonForest(p, "1", 0.5, 0.75, "RP");
    // Set once at the top; the group and the non-forest land two set levels of records further
    // down must both follow.
    lhc->SetPropertyBooleanByName(S("PouzivatPlochuJakoVymeruUVsech"), true);
    EXPECT_DOUBLE_EQ(Plocha(g), 4.0);
    EXPECT_DOUBLE_EQ(Plocha(b), 0.75);
    // 4.0 + 0.75 from the acreages. This read also leaves a kept sum behind.
    EXPECT_DOUBLE_EQ(PlochaPUPFL(lhc.get()), 4.75);
    lhc->SetPropertyBooleanByName(S("PouzivatPlochuJakoVymeruUVsech"), false);
    // 1.0 + 0.5 from the stored areas: the kept 4.75 must not be used again after the flags
    // change.
    EXPECT_DOUBLE_EQ(PlochaPUPFL(lhc.get()), 1.5);
}

TEST_F(Areas, StandGroupSummariesFromItsStoreys)
{
    // The group stands alone, without a stand or a forest above it; the storey summaries need
    // nothing beyond the group.
    TPorostniSkupina g;
    g.m_cPlosny.FPlocha = 2.0;
    TEtazMN* set = g.EtazMN();
    TEtaz* storeys[3] = {};
    // Neither rising nor falling, so the order of the results tells sorting by mark from reversing
    // the set.
    const char* marks[3] = {"2", "1", "3"};
    for (int i = 0; i < 3; ++i) {
        set->SetNovyPrvek(S(marks[i]));
        storeys[i] = set->Current();
        storeys[i]->SetPropertyStringByName(S("ETAZ"), S(marks[i]));
    }
    TEtaz* e2 = storeys[0];
    TEtaz* e1 = storeys[1];
    TEtaz* e3 = storeys[2];
    // Copies the padded mark as text, giving two storeys with equal marks to tell the two joined
    // forms apart.
    e3->Texts().Set(TEtaz_FETAZ, e1->ETAZ());  // a second storey of mark 1
    ASSERT_EQ(e2->ETAZ(), S(" 2 "));
    ASSERT_EQ(e1->ETAZ(), S(" 1 "));
    e2->m_c.FZAKM = 7;
    e2->m_c.FETAZ_PS = 1.5;
    e2->m_c.FETAZ_PP = 1.2;
    e1->m_c.FZAKM = 9;
    e1->m_c.FETAZ_PS = 0.5;
    e1->m_c.FETAZ_PP = 0.8;
    // 7 × 1.5 / 2 + 9 × 0.5 / 2 + 0 = 7.5: half away from zero.
    EXPECT_EQ(Zakm_PSK(&g), 8);
    EXPECT_EQ(g.GetPropertyLongIntByName(S("Zakm_PSK_XML")), 8);
    // 7 + 9, with nothing from the third storey; the areas have no weight here.
    EXPECT_EQ(CelZakmZEtazi(&g), 16);
    EXPECT_DOUBLE_EQ(PSK_PzEtaz_PP(&g), 2.0);
    // The shared mark appears once, greatest first, with the blanks on both sides kept.
    EXPECT_EQ(Txt(&g, "PSKzEtazi3"), S(" 2 / 1 "));
    // Last storey first, the shared mark twice, and the trailing blank of each mark cut.
    EXPECT_EQ(Txt(&g, "PSKzEtaziProKont1"), S(" 1/ 1/ 2"));
    // With no area there is nothing to divide by, and the result is 0 although the storeys still
    // hold values.
    g.m_cPlosny.FPlocha = 0;
    EXPECT_EQ(Zakm_PSK(&g), 0);

    // Storeys under 40 report their area only as the group's only storey.
    EXPECT_DOUBLE_EQ(PL_VYCH_DO_40(e1), 0.0);
    TPorostniSkupina single;
    single.EtazMN()->SetNovyPrvek(S("1"));
    TEtaz* only = single.Etaz();
    only->m_c.FETAZ_PS = 1.5;
    struct Case {
        qint32 age;
        double expected;
    };
    // 39 and 40 sit on either side of the limit, and 40 itself is out. An age of 0 still counts as
    // young.
    for (const Case& c : {Case {39, 1.5}, Case {40, 0.0}, Case {0, 1.5}}) {
        only->m_c.FVEK = c.age;
        EXPECT_DOUBLE_EQ(Dbl(only, "PL_VYCH_DO_40"), c.expected) << c.age;
    }
}

TEST_F(Areas, ParcelPartsInSquareMetres)
{
    TCastParcely c;
    // The names ending in "r" take hectares as a real number; the names without it read the same
    // fields as whole square metres.
    c.SetPropertyFloatByName(S("CP_P0r"), 0.12345);
    c.SetPropertyFloatByName(S("PAR_P0r"), 0.5);
    c.SetPropertyFloatByName(S("PAR_Vr"), 0.00025);
    EXPECT_EQ(c.GetPropertyLongIntByName(S("CP_P0")), 1234);  // 1234.5: halves to even
    EXPECT_EQ(c.GetPropertyLongIntByName(S("PAR_P0")), 5000);
    EXPECT_EQ(c.GetPropertyLongIntByName(S("PAR_V")), 2);  // 2.5
    // The fields keep hectares at full precision; only the reading rounds.
    EXPECT_DOUBLE_EQ(c.m_cPlosny.FPlocha0, 0.5);
    EXPECT_DOUBLE_EQ(c.m_cPlosny.FVymera, 0.00025);
}

}  // namespace
