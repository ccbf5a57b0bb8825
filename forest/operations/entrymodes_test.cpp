#include "forest/operations/entrymodes.h"

#include "forest/operations/optable.h"
#include "forest/operations/smallcompartment_test.h"

#include <gtest/gtest.h>

namespace {

class EntryModeTest : public ::testing::Test {
protected:
    TSmallCompartment c;
    TPorostniSkupina* g = c.Group("1", 2.0);
    TEtaz* e = Marked(c.Storey(g));

    template <class R> static R* Marked(R* r) { return TSmallCompartment::WithMarks(r); }
    TDrevina* Species(const char* code = "SM") { return Marked(c.Species(e, code, 50)); }
    static bool Aqua(TObecnyLesniPrvek* r, const char* p) { return GetBarva(r, S(p)) == clAqua; }
    static QString Code(TDrevina* d) { return d->Texts().Get(TDrevina_FZPZADZAS); }
};

// The stock and thinning codes a species stores come back unchanged after
// the marks have been made from them and the codes from the marks, also
// when the codes were spoilt in between.
TEST_F(EntryModeTest, StockAndThinningCodesSurviveTheRoundTrip)
{
    struct Case {
        const char* zpZadZas;
        const char* stockMark;
        TZpZadTV tv;
        int procentoTV;
        const char* thinningMark;  // nullptr: none
    };
    const Case cases[] = {
        {"0", "ZAST", TVDleProc, 10, "N_ProcentoTV"},
        {"1", "DR_ZAS_HA", TVDleHA, 0, "N_ObjemHaTV"},
        {"2", "DR_ZAS_CEL", TVDleCEL, 0, "DR_TV"},
        {"3", "POCET_KMENU", TVDleProc, 0, nullptr},
        {"4", "VYCETNI_ZAKLADNA", TVDleHA, 0, "N_ObjemHaTV"},
    };
    std::vector<TDrevina*> species;
    for (const Case& k : cases) {
        TDrevina* d = Species(k.zpZadZas);
        d->Texts().Set(TDrevina_FZPZADZAS, S(k.zpZadZas));
        d->SetZpZadTVT(k.tv);
        d->m_c.FN_ProcentoTV = k.procentoTV;
        d->SetBylEditovan(false);
        species.push_back(d);
    }
    bool conflict = true;
    DoplnBarvy(c.o, conflict);
    EXPECT_FALSE(conflict);
    for (size_t i = 0; i < species.size(); ++i) {
        TDrevina* d = species[i];
        const Case& k = cases[i];
        SCOPED_TRACE(k.zpZadZas);
        EXPECT_TRUE(Aqua(d, k.stockMark));
        int aqua = 0;
        for (const char* p : {"ZAST", "DR_ZAS_HA", "DR_ZAS_CEL", "POCET_KMENU", "VYCETNI_ZAKLADNA"})
            aqua += Aqua(d, p);
        EXPECT_EQ(aqua, 1);
        if (k.thinningMark) {
            EXPECT_TRUE(Aqua(d, k.thinningMark));
        }
        EXPECT_EQ(IsBlueMark(d, "N_ProcentoTV"), k.thinningMark && !strcmp(k.thinningMark, "N_ProcentoTV"));
        EXPECT_TRUE(d->BylEditovan());
        d->Texts().Set(TDrevina_FZPZADZAS, S("7"));
        d->SetZpZadTVT(k.tv == TVDleCEL ? TVDleHA : TVDleCEL);
    }
    DoplnZpZdPodleBarev(c.o);
    for (size_t i = 0; i < species.size(); ++i) {
        SCOPED_TRACE(cases[i].zpZadZas);
        EXPECT_EQ(Code(species[i]), S(cases[i].zpZadZas));
        // A thinning code with no mark behind it is left as it was.
        if (cases[i].thinningMark) {
            EXPECT_EQ(species[i]->ZpZadTVT(), cases[i].tv);
        }
    }
}

// A species read with colours whose marks hold no blue one: its stored code
// decides, not the marks (which would read as "not known" and turn an
// entered total stock into an entered share).
TEST_F(EntryModeTest, StoredCodeDecidesWhenNoMarkIsBlue)
{
    TDrevina* d = Species();
    d->Texts().Set(TDrevina_FZPZADZAS, S("2"));
    SetBarva(d, S("ZAST"), clWhite);
    // What a reader gives a property stored without a mark.
    SetBarva(d, S("DR_ZAS_HA"), cl3DLight);
    ASSERT_EQ(d->ZpZadZasT(), dleNevim);
    DoplnBarvy(c.o);
    EXPECT_TRUE(Aqua(d, "DR_ZAS_CEL"));
    EXPECT_FALSE(IsBlueMark(d, "ZAST"));
    DoplnZpZdPodleBarev(c.o);
    EXPECT_EQ(Code(d), S("2"));
    // The colour of no mark is not reported as an odd colour.
    EXPECT_EQ(c.ui.interactions(dx::ui::Interaction::Kind::Message).size(), 0u);
}

TEST_F(EntryModeTest, AfforestationAndFinalFellingCodesSurviveTheRoundTrip)
{
    TZalesneni* share = Marked(c.Afforestation(e, "BK", 60));
    TZalesneni* area = Marked(c.Afforestation(e, "DB", 40));
    TZalesneni* none = Marked(c.Afforestation(e, "LP", 0));
    share->m_c.FZpZadZal = 1;
    area->m_c.FZpZadZal = 2;
    none->m_c.FZpZadZal = 0;
    TDrevina* first = Species();
    first->Texts().Set(TDrevina_FZpZadTO, S("2"));
    e->m_c.FETAZ_PS = 2.0;
    e->m_c.FTO_P = 0.5;
    DoplnBarvy(c.o);
    EXPECT_TRUE(Aqua(share, "ZAL_DR_P"));
    EXPECT_TRUE(Aqua(area, "ZAL_P_st"));
    EXPECT_FALSE(MaModrouBarvu(none));
    EXPECT_TRUE(share->BylEditovan());
    EXPECT_FALSE(none->BylEditovan());
    EXPECT_TRUE(Aqua(e, "TO_P_TAX"));
    EXPECT_TRUE(e->BylEditovan());

    share->m_c.FZpZadZal = 0;
    area->m_c.FZpZadZal = 0;
    first->Texts().Set(TDrevina_FZpZadTO, S("1"));
    DoplnZpZdPodleBarev(c.o);
    EXPECT_EQ(share->m_c.FZpZadZal, 1);
    EXPECT_EQ(area->m_c.FZpZadZal, 2);
    EXPECT_EQ(none->m_c.FZpZadZal, 0);
    EXPECT_EQ(first->Texts().Get(TDrevina_FZpZadTO), S("2"));
}

// The storey's areas: an area equal to the one it defaults to stays
// neutral; one of its own is marked.
TEST_F(EntryModeTest, StoreyAreasAreMarkedWhereTheyDifferFromTheDefaults)
{
    struct Case {
        double etazPs, toP, tvP, proP;
        bool etazAqua, toAqua, tvAqua, proAqua;
    };
    const Case cases[] = {
        // final felling equal to the storey's area ends neutral though entered
        {1.5, 1.5, 0.3, 0.0, true, false, true, false},
        // equal to the group's area: neutral; a storey of the group's area too
        {2.0, 2.0, 2.0, 0.0005, false, false, false, false},
        {1.0, 0.4, 1.0, 0.2, true, true, false, true},
    };
    for (const Case& k : cases) {
        TSmallCompartment cc;
        TEtaz* s = Marked(cc.Storey(cc.Group("1", 2.0)));
        Marked(cc.Species(s, "SM", 100))->Texts().Set(TDrevina_FZpZadTO, S("2"));
        s->m_c.FETAZ_PS = k.etazPs;
        s->m_c.FTO_P = k.toP;
        s->m_c.FTV_P = k.tvP;
        s->m_c.FPRO_P = k.proP;
        DoplnBarvy(cc.o);
        EXPECT_EQ(Aqua(s, "ETAZ_PS"), k.etazAqua) << k.etazPs;
        EXPECT_EQ(Aqua(s, "TO_P_TAX"), k.toAqua) << k.etazPs;
        EXPECT_EQ(Aqua(s, "TV_P_TAX"), k.tvAqua) << k.etazPs;
        EXPECT_EQ(Aqua(s, "PRO_P"), k.proAqua) << k.etazPs;
        EXPECT_EQ(s->BylEditovan(), k.etazAqua || k.toAqua || k.tvAqua || k.proAqua);
    }
}

// A group that already holds a blue mark keeps all of its marks.
TEST_F(EntryModeTest, EnteredMarksAreKept)
{
    e->m_c.FETAZ_PS = 1.0;
    e->m_c.FTV_P = 0.5;
    SetBarva(e, S("ZAL_P"), clFuchsia);
    TDrevina* d = Species();
    d->Texts().Set(TDrevina_FZPZADZAS, S("1"));
    SetBarva(d, S("ZAST"), clFuchsia);
    SetBarva(d, S("N_ObjemHaTV"), clAqua);
    d->SetZpZadTVT(TVDleCEL);
    TZalesneni* z = Marked(c.Afforestation(e, "BK", 100));
    z->m_c.FZpZadZal = 2;
    SetBarva(z, S("ZAL_DR_P"), clAqua);
    DoplnBarvy(c.o);
    EXPECT_FALSE(IsBlueMark(e, "ETAZ_PS"));
    EXPECT_FALSE(IsBlueMark(e, "TV_P_TAX"));
    EXPECT_EQ(GetBarva(d, S("ZAST")), clFuchsia);
    EXPECT_FALSE(IsBlueMark(d, "DR_ZAS_HA"));
    EXPECT_FALSE(IsBlueMark(d, "DR_TV"));
    EXPECT_FALSE(IsBlueMark(z, "ZAL_P_st"));
    // Both stock marks blue: the share wins on the way back.
    SetBarva(d, S("DR_ZAS_HA"), clAqua);
    DoplnZpZdPodleBarev(c.o);
    EXPECT_EQ(Code(d), S("0"));
    EXPECT_EQ(d->ZpZadTVT(), TVDleHA);
    EXPECT_EQ(z->m_c.FZpZadZal, 1);
}

TEST_F(EntryModeTest, StockDeterminationSetsCodeAndMarks)
{
    struct Case {
        int method;
        const char* code;  // nullptr: unchanged
        const char* entered;
    };
    const Case cases[] = {{1, "2", "DR_ZAS_CEL"}, {2, "1", "DR_ZAS_HA"}, {3, "4", "VYCETNI_ZAKLADNA"},
        {5, "3", "POCET_KMENU"}, {4, nullptr, nullptr}, {6, nullptr, nullptr}};
    for (const Case& k : cases) {
        TSmallCompartment cc;
        TEtaz* s = cc.Storey(cc.Group("1"));
        s->m_c.FM_Z_ZASOBY = k.method;
        TDrevina* d = Marked(cc.Species(s, "BK", 100));
        d->Texts().Set(TDrevina_FZPZADZAS, S("0"));
        SetBarva(d, S("ZAST"), clAqua);
        DoplnPodleZjistZasob(cc.o);
        SCOPED_TRACE(k.method);
        EXPECT_FALSE(d->BylEditovan());
        if (!k.code) {
            EXPECT_EQ(Code(d), S("0"));
            EXPECT_EQ(GetBarva(d, S("ZAST")), clAqua);
            continue;
        }
        EXPECT_EQ(Code(d), S(k.code));
        for (const char* p : {"ZAST", "DR_ZAS_HA", "DR_ZAS_CEL", "POCET_KMENU", "VYCETNI_ZAKLADNA"})
            EXPECT_EQ(GetBarva(d, S(p)), strcmp(p, k.entered) ? clInfoBk : clAqua) << p;
    }
}

TEST_F(EntryModeTest, TheOperationsAreInTheTable)
{
    for (const char* n : {"DoplnBarvy", "DoplnZpZdPodleBarev", "DoplnPodleZjistZasob"}) {
        const TOperation* op = FindOperation(S(n));
        ASSERT_TRUE(op) << n;
        EXPECT_EQ(op->kind, TOperationKind::Edit);
    }
    // A compartment without sub-compartments: nothing to do.
    TOptionsCompartment empty;
    TOperationArgs args;
    FindOperation(S("DoplnBarvy"))->run(empty, args);
    EXPECT_EQ(empty.DilecMN()->Count(), 0);
}

}  // namespace

namespace {

// For display the same marks are made, but nothing is flagged edited.
TEST_F(EntryModeTest, MarksForDisplayFlagNothing)
{
    e->m_c.FETAZ_PS = 1.0;
    TDrevina* d = Species();
    d->Texts().Set(TDrevina_FZPZADZAS, S("1"));
    TZalesneni* z = Marked(c.Afforestation(e, "BK", 100));
    z->m_c.FZpZadZal = 2;
    DoplnBarvyProZobrazeni(c.o);
    EXPECT_TRUE(Aqua(e, "ETAZ_PS"));
    EXPECT_TRUE(Aqua(d, "DR_ZAS_HA"));
    EXPECT_TRUE(Aqua(z, "ZAL_P_st"));
    EXPECT_FALSE(e->BylEditovan());
    EXPECT_FALSE(d->BylEditovan());
    EXPECT_FALSE(z->BylEditovan());
}

}  // namespace
