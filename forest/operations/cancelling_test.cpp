// Cancelling interventions and clearing fields on a small compartment in
// memory.
#include "forest/operations/cancelling.h"

#include "forest/operations/compartmentplan_test.h"
#include "forest/records/regeneration.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Googletest builds a new fixture object for every TEST_F, so each test starts with its own empty
// compartment o, code-list container and headless interface, and nothing carries over between
// tests.
class CancelOps : public ::testing::Test, public TCompartmentPlan { };

// Afforestation rows of a stored storey go to its deletion set (the next
// save deletes their rows); those of a storey made since loading are freed.
TEST_F(CancelOps, AllInterventionsCancelledAfforestationThroughTheDeletionSet)
{
    TPorostniSkupina* g = Group(Stand("1", "1"), "1");
    TEtaz* stored = Storey(g, "1");
    TEtaz* fresh = Storey(g, "2");
    // Storey() passes its record through Loaded(), which makes it look read from a store.
    // Overwriting the original designation turns this one back into a new storey, and the two
    // asserts below confirm that the pair differs in just this respect before anything is
    // cancelled.
    fresh->SetPuvodni_oznaceni(U8("+-=+-="));
    ASSERT_TRUE(fresh->BylNoveVytvoren());
    ASSERT_FALSE(stored->BylNoveVytvoren());
    std::vector<quint32> freshRows;
    // Both storeys get the same areas, species and two afforestation rows, so a different outcome
    // can only come from the one being loaded and the other new.
    for (TEtaz* e : {stored, fresh}) {
        e->m_c.FPRO_P = 0.4;
        e->m_c.FTV_P = 0.5;
        e->m_c.FTO_P = 0.6;
        e->m_c.FZAKM = 0;
        Species(e, "SM", 100)->m_c.FDR_TO2 = 30;
        Afforestation(e, "BK", 60, 0.36);
        Afforestation(e, "DB", 40, 0.24);
    }
    // The handles must be taken before the operation runs. The fresh storey's rows are freed by
    // it, so a kept pointer would dangle, while a handle can still be looked up and then gives
    // nullptr.
    for (int i = 0; i < 2; ++i) freshRows.push_back(ElementHandle(fresh->ZalesneniMN()->At(i)));
    SmazVsechnyZasahy(o);
    for (TEtaz* e : {stored, fresh}) {
        EXPECT_EQ(e->m_c.FPRO_P, 0);
        EXPECT_EQ(e->m_c.FTV_P, 0);
        EXPECT_EQ(e->m_c.FTO_P, 0);
        EXPECT_EQ(e->m_c.FZAKM, 0);
        EXPECT_EQ(e->Drevina()->m_c.FDR_TO2, 0);
        EXPECT_EQ(e->ZalesneniMN()->Count(), 0);
        // The kind of afforestation is reset to a dash, not to an empty text.
        EXPECT_EQ(e->Texts().Get(TEtaz_FZAL_DRUH), U8("-"));
    }
    EXPECT_EQ(stored->SmazanyZalesneniMN()->Count(), 2);
    EXPECT_EQ(fresh->SmazanyZalesneniMN()->Count(), 0);
    for (quint32 h : freshRows) EXPECT_EQ(ElementFromHandle(h), nullptr);
}

// Which deductive storeys lose their thinning volumes, by the stand's
// special statuses, the storey's age and regeneration-felling percentage.
TEST_F(CancelOps, ThinningVolumesClearedByStandAndStorey)
{
    // One row per stand, with one expected flag for each of the five operations. Rows "56", "7"
    // and "7/56" together show that the third operation spares a stand only when both statuses are
    // present, while the second and fourth already spare it for 56 alone. The row aged 40 is the
    // lower edge: the fourth operation clears a storey of 100 but not one of exactly 40.
    struct Case {
        const char* statuses;
        const char* categories;
        int vek;
        bool vcetne, mimoPt, mimo7a56, nad40, procTO;
    };
    // ODVOZ_TEZ is "I" for a stand of category 21x: nothing is cleared.
    const Case cases[] = {
        {"", "", 100, true, true, true, true, true},
        {"5/155", "", 100, true, false, true, false, false},  // "55" occurs in the text
        {"56", "", 100, true, false, true, false, false},
        {"7", "", 100, true, true, true, true, true},
        {"7/56", "", 100, true, false, false, false, false},
        {"", "", 40, true, true, true, false, false},
        {"", "21a", 100, false, false, false, false, false},
    };
    using Op = void (*)(TOddeleni&);
    // The order here fixes the meaning of k below: the operations stand in the same order as the
    // flags of Case, and reordering one list without the other would compare the wrong
    // expectations.
    const Op ops[] = {SmazKubikyVProbirkachVcetnePtObl, SmazKubikyVProbirkachMimoPtObl,
        SmazKubikyVProbirkachMimoZvlST7azaroven56, SmazKubikyVProbirkachNad40, SmazKubProbKdyzProcTO};
    // Each operation zeroes volumes in place, so the stands of the previous round are freed and
    // built anew; otherwise a later operation would find nothing left to clear. Taking element 0
    // until the set is empty avoids skipping elements as the indexes shift.
    for (int k = 0; k < 5; ++k) {
        while (o.DilecMN()->Count() > 0) o.DilecMN()->FreeElement(o.DilecMN()->At(0));
        std::vector<TDrevina*> species;
        int n = 0;
        for (const Case& c : cases) {
            TPorost* p = Stand("1", QByteArray::number(++n).constData());
            // An empty text creates no status record at all, and the same holds for categories in
            // the next line.
            if (*c.statuses) p->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(U8(c.statuses));
            if (*c.categories) p->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(U8(c.categories));
            TEtaz* e = Storey(Group(p, "1"), "1");
            e->m_c.FVEK = c.vek;
            // All storeys share these values, so the rows differ only in age, statuses and
            // categories.
            e->m_c.FOBMYTI = 100;
            e->m_c.FOBN_DOBA = 20;
            e->m_c.FTV_P = 1.0;
            TDrevina* d = Species(e, "SM", 100);
            d->m_c.FDR_TV2 = 50;
            d->m_c.FN_ProcentoTV = 10;
            d->m_c.FN_ObjemHaTV2 = 50;
            species.push_back(d);
        }
        ops[k](o);
        for (size_t i = 0; i < species.size(); ++i) {
            const Case& c = cases[i];
            const bool cleared = k == 0 ? c.vcetne
                : k == 1                ? c.mimoPt
                : k == 2                ? c.mimo7a56
                : k == 3                ? c.nad40
                                        : c.procTO;
            EXPECT_EQ(species[i]->m_c.FDR_TV2, cleared ? 0 : 50) << "operation " << k << " case " << i;
            EXPECT_EQ(species[i]->m_c.FN_ProcentoTV, cleared ? 0 : 10) << "operation " << k << " case " << i;
            // The storey's area stays.
            EXPECT_EQ(species[i]->OwnerEtaz()->m_c.FTV_P, 1.0);
        }
    }
}

// Ages 80 and 79 mark the lower limit, which is inclusive. An empty reason, "0", "5" and "6" let
// the felling go, while "4" protects it at the same age. Afforestation goes with the felling only
// if the felling area is large enough: 0.006 takes it along and 0.005 does not. NaN, which
// compares false with every number, still takes it along.
TEST_F(CancelOps, DeductiveFellingsOfOldStoreys)
{
    struct Case {
        int vek;
        const char* reason;
        double toP;
        bool fellingCancelled, afforestationCancelled;
    };
    const Case cases[] = {
        {80, "", 0.006, true, true},
        {90, "0", 0.005, true, false},
        {90, "5", std::numeric_limits<double>::quiet_NaN(), true, true},
        {90, "6", 0.3, true, true},
        {90, "4", 0.3, false, false},
        {79, "", 0.3, false, false},
    };
    TPorostniSkupina* g = Group(Stand("1", "1"), "1");
    std::vector<TEtaz*> storeys;
    int n = 0;
    for (const Case& c : cases) {
        TEtaz* e = Storey(g, QByteArray::number(++n).constData());
        e->m_c.FVEK = c.vek;
        e->m_c.FTO_P = c.toP;
        e->Texts().Set(TEtaz_FTO_DUVOD, U8(c.reason));
        Species(e, "SM", 100)->m_c.FDR_TO2 = 80;
        // Storey() returns a loaded storey, so a cancelled row has to turn up in its deletion set
        // and not merely vanish; the loop at the end checks both counts for that reason.
        Afforestation(e, "BK", 100, 0.3);
        storeys.push_back(e);
    }
    SmazTezbyDedukNad80(o);
    for (size_t i = 0; i < storeys.size(); ++i) {
        TEtaz* e = storeys[i];
        EXPECT_EQ(e->Drevina()->m_c.FDR_TO2, cases[i].fellingCancelled ? 0 : 80) << i;
        EXPECT_EQ(e->ZalesneniMN()->Count(), cases[i].afforestationCancelled ? 0 : 1) << i;
        EXPECT_EQ(e->SmazanyZalesneniMN()->Count(), cases[i].afforestationCancelled ? 1 : 0) << i;
    }
}

// Three operations run one after another on the same four storeys. For the first, urgency and
// reason of felling are leftovers only when there is neither area nor volume: 0.0009 still counts
// as no area, but a volume of 5 keeps the texts even with area 0. Thinning is judged by itself, so
// row two loses its felling texts and keeps thinning urgency "2".
TEST_F(CancelOps, LeftoverTextsCleared)
{
    struct Case {
        double toP, tvP;
        int dr_to, dr_tv;
        const char *toNal, *toDuv, *tvNal;
        int tvPoc;
        // after SmazTO_NALiTV_NALKdeNeniPlocha
        const char *toNalA, *toDuvA, *tvNalA;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "1", "4", "2", 1, "", "", ""}, {0.0009, 0.5, 0, 3, "1", "4", "2", 1, "", "", "2"},
        {0.2, 0, 5, 0, "1", "4", "2", 1, "1", "4", ""},
        {0, 0, 5, 0, "1", "4", "2", 1, "1", "4", ""},  // felling volume without area
    };
    TPorostniSkupina* g = Group(Stand("1", "1"), "1");
    std::vector<TEtaz*> storeys;
    int n = 0;
    for (const Case& c : cases) {
        TEtaz* e = Storey(g, QByteArray::number(++n).constData());
        e->m_c.FTO_P = c.toP;
        e->m_c.FTV_P = c.tvP;
        TDrevina* d = Species(e, "SM", 100);
        d->m_c.FDR_TO2 = c.dr_to;
        d->m_c.FDR_TV2 = c.dr_tv;
        e->Texts().Set(TEtaz_FTO_NAL, U8(c.toNal));
        e->Texts().Set(TEtaz_FTO_DUVOD, U8(c.toDuv));
        e->Texts().Set(TEtaz_FTV_NAL, U8(c.tvNal));
        storeys.push_back(e);
    }
    SmazTO_NALiTV_NALKdeNeniPlocha(o);
    for (size_t i = 0; i < storeys.size(); ++i) {
        EXPECT_EQ(storeys[i]->Texts().Get(TEtaz_FTO_NAL), U8(cases[i].toNalA)) << i;
        EXPECT_EQ(storeys[i]->Texts().Get(TEtaz_FTO_DUVOD), U8(cases[i].toDuvA)) << i;
        EXPECT_EQ(storeys[i]->Texts().Get(TEtaz_FTV_NAL), U8(cases[i].tvNalA)) << i;
    }

    // An empty thinning of urgency "1" once; twice is a real plan.
    TEtaz* once = storeys[0];
    // Storeys 0 and 3 have no thinning area or volume, so the first operation emptied this text in
    // both and it has to be set again. From here they differ in the number of thinnings, 1 against
    // 2.
    once->Texts().Set(TEtaz_FTV_NAL, U8("1"));
    once->m_c.FTV_POC = 1;
    TEtaz* twice = storeys[3];
    twice->Texts().Set(TEtaz_FTV_NAL, U8("1"));
    twice->m_c.FTV_POC = 2;
    // A zero with a blank around it still counts as zero, whereas "01" must survive; a test for a
    // text that merely contains or starts with 0 would fail here.
    once->Texts().Set(TEtaz_FTO_NAL, U8(" 0"));
    twice->Texts().Set(TEtaz_FTO_NAL, U8("01"));
    SmazPrazdneTV(o);
    Smaz0TO_NALi(o);
    EXPECT_EQ(once->Texts().Get(TEtaz_FTV_NAL), QString());
    EXPECT_EQ(once->m_c.FTV_POC, 0);
    EXPECT_EQ(twice->Texts().Get(TEtaz_FTV_NAL), U8("1"));
    EXPECT_EQ(twice->m_c.FTV_POC, 2);
    EXPECT_EQ(once->Texts().Get(TEtaz_FTO_NAL), QString());
    EXPECT_EQ(twice->Texts().Get(TEtaz_FTO_NAL), U8("01"));
}

TEST_F(CancelOps, IdentifiersMzdAndReportAreasCleared)
{
    TEtaz* young = SingleStorey();
    TPorostniSkupina* g = young->OwnerPorostniSkupina();
    young->m_c.FVEK = 20;
    SetMZDs(young, U8("25"));
    TEtaz* old = Storey(g, "2");
    old->m_c.FVEK = 120;
    SetMZDs(old, U8("30"));
    // The two asserts pin the condition on which SmazMZD is expected to differ: it empties the
    // text of the storey aged 20, which needs none, and leaves "30" on the one aged 120.
    ASSERT_FALSE(MusiBytMZD(young));
    ASSERT_TRUE(MusiBytMZD(old));
    TDrevina* d = Species(young, "SM", 100);
    d->m_c.FId_TV = 12;
    d->m_c.FId_TO = 13;
    g->m_c.FZPUSOB_P0135 = 3;
    g->m_c.FTO_P_P0135 = 1;
    g->m_c.FTV_P_P0135 = 2;
    g->m_c.FPRO_P_P0135 = 3;
    g->m_c.FTV_PRO_P_P0135 = 4;
    g->m_c.FPomRek_DomVyst_P0135 = 5;
    SmazMZD(o);
    SmazID_TOaID_TV(o);
    Nuluj_P0135(o);
    EXPECT_EQ(MZDs(young), QString());
    EXPECT_EQ(MZDs(old), U8("30"));
    EXPECT_EQ(d->m_c.FId_TV, 0);
    EXPECT_EQ(d->m_c.FId_TO, 0);
    for (double v : {g->m_c.FTO_P_P0135, g->m_c.FTV_P_P0135, g->m_c.FPRO_P_P0135, g->m_c.FTV_PRO_P_P0135,
             g->m_c.FPomRek_DomVyst_P0135})
        EXPECT_EQ(v, 0);
    // Only the five area fields go to zero; the method code beside them keeps its 3.
    EXPECT_EQ(g->m_c.FZPUSOB_P0135, 3);
}

// Cancelled statuses leave through the deletion set, so the next save
// deletes their rows; a status of a stand made since loading is freed.
TEST_F(CancelOps, CancelledStatusesGoThroughTheDeletionSet)
{
    TPorost* stored = Stand("1", "1");
    stored->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(U8("5/20/44/56/60/99"));
    // Statuses made by a set count as new until they are marked, and a new one would not be
    // expected in the deletion set. Each is therefore given a row identity here.
    for (int i = 0; i < stored->ZvlStMn()->Count(); ++i) Loaded(stored->ZvlStMn()->At(i));
    TPorost* fresh = Stand("1", "2");
    fresh->SetPuvodni_oznaceni(U8("+-=+-="));
    fresh->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(U8("13/14"));
    // Element 0 is status 13, the one to be cancelled. Its handle is taken now because the record
    // is freed during the operation.
    const quint32 freshCancelled = ElementHandle(fresh->ZvlStMn()->At(0));
    SmazZruseneStatutyOchPrir(o);
    EXPECT_EQ(stored->ZvlStMn()->ZvlStVcetnePrekryvu(), U8("20/60/99"));
    // The expected text lists 56, 44 and 5 in the reverse of their order in the stand, so a change
    // in the order of removal would show up here.
    EXPECT_EQ(stored->SmazanyZvlStMn()->ZvlStVcetnePrekryvu(), U8("56/44/5"));
    EXPECT_EQ(fresh->ZvlStMn()->ZvlStVcetnePrekryvu(), U8("14"));
    EXPECT_EQ(fresh->SmazanyZvlStMn()->Count(), 0);
    EXPECT_EQ(ElementFromHandle(freshCancelled), nullptr);
}

TEST_F(CancelOps, ProtectionCodesClearedOverEveryAreaRecord)
{
    TPorost* p = Stand("1", "1");
    TPorostniSkupina* g = Group(p, "1");
    // The helpers offer no method for non-forest land, so the record is created through the
    // stand's set directly.
    p->BezlesiMN()->SetNovyPrvek(U8("1"));
    TBezlesi* b = p->Bezlesi();
    // The casts give both records their common base type, without which the braced list would have
    // no single element type.
    for (TLesniPlosnyPrvek* r : {static_cast<TLesniPlosnyPrvek*>(g), static_cast<TLesniPlosnyPrvek*>(b)}) {
        r->m_cPlosny.FPP_KOD = 7;
        r->m_cPlosny.FCHKO_KOD = 3;
        r->SetPropertyStringByName(U8("EVL_KODLom"), U8("0/12"));
    }
    // Of "0/12" this drops only the zero, leaving one entry for each record; the operation after
    // it then empties the set together with the two numeric codes.
    SmazNulyVNasOchrPrir(o);
    EXPECT_EQ(g->EVL_KODmn()->Count(), 1);
    EXPECT_EQ(b->EVL_KODmn()->Count(), 1);
    VynulujOchrprir(o);
    for (TLesniPlosnyPrvek* r : {static_cast<TLesniPlosnyPrvek*>(g), static_cast<TLesniPlosnyPrvek*>(b)}) {
        EXPECT_EQ(r->m_cPlosny.FPP_KOD, 0);
        EXPECT_EQ(r->m_cPlosny.FCHKO_KOD, 0);
        EXPECT_EQ(r->EVL_KODmn()->Count(), 0);
    }
    EXPECT_EQ(Messages(), 0);
}

}  // namespace
