// Storey sums, subtree totals over the live records only, the writes that
// spread a storey stock over the species, the needle-leaved and broadleaved
// sums, the tree levels, and the totals kept with the change clock.
//
// Every expected number is worked by hand from the stored values set in the
// test (volumes over bark unless the switch is on; under bark a softwood is
// × 0.90909 and a broadleaf × 0.86956, rounded).
#include "forest/records/totals.h"

#include "forest/element/changeclock.h"
#include "forest/records/colourmarks.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::ScopedUi;

QString S(const char* t) { return QString::fromUtf8(t); }

// The stored values of one species.
struct TSpeciesValues {
    // The tests fill this by position, so moving a field silently shifts the values in the
    // initialisers. The last two are thinning and felling, tv before to.
    const char* code;
    int zast;
    int zasCel, zasHa, kmeny;
    double zakladna;
    int tvyb, tl8, tl16, tl24, tl36, tl52, tl72;
    int procSous, objemHaTV, tv, to;
};

// Adds a species with the given code and overwrites its stored columns. The volumes go in as
// stored, over bark, whatever the switch says.
TDrevina* AddSpecies(TEtaz* e, const TSpeciesValues& v)
{
    e->DrevinaMN()->SetNovyPrvek(S(v.code));
    // Relies on the storey answering the species that was just added.
    TDrevina* d = e->Drevina();
    // The code is written as a property as well, since it decides the bark factor and whether the
    // species counts as needle-leaved.
    d->SetPropertyStringByName(S("DR_ZKR"), S(v.code));
    TDrevinaCols& c = d->m_c;
    c.FZAST = v.zast;
    c.FDR_ZAS_CEL2 = v.zasCel;
    c.FDR_ZAS_HA2 = v.zasHa;
    c.FPOCET_KMENU = v.kmeny;
    c.FVYCETNI_ZAKLADNA = v.zakladna;
    c.FTVyb = v.tvyb;
    c.FTL8_16 = v.tl8;
    c.FTL16_24 = v.tl16;
    c.FTL24_36 = v.tl24;
    c.FTL36_52 = v.tl36;
    c.FTL52_72 = v.tl52;
    c.FTL72_plus = v.tl72;
    c.FPROC_SOUS = v.procSous;
    c.FN_ObjemHaTV2 = v.objemHaTV;
    c.FDR_TV2 = v.tv;
    c.FDR_TO2 = v.to;
    // The fields above were set directly, past the property writes that move the clock, so the
    // clock is moved by hand; without it a storey read earlier would keep answering its old sums.
    NoteForestChange();
    return d;
}

// Reads through the published column, so a test can compare it with the direct function call.
qint32 Int(TElement* e, const char* name) { return e->GetPropertyLongIntByName(S(name)); }

class Totals : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        // The switch is program-wide, so it is turned off before a test and again after it; one
        // left on would change the volumes expected by the next test.
        SetStockUnderBark(false);
    }
    void TearDown() override { SetStockUnderBark(false); }
    HeadlessUi ui;
    // Declared after ui, which it refers to, and therefore destroyed before it.
    ScopedUi scoped {ui};
};

// Spruce and beech of one storey.
const TSpeciesValues kSpruce {"SM", 60, 300, 150, 400, 12.25, 5, 10, 20, 30, 40, 50, 60, 10, 15, 30, 100};
// The shares 60 and 40 make a full storey, and the basal areas add up to exactly 20.5, a tie that
// shows the rounding to even.
const TSpeciesValues kBeech {"BK", 40, 201, 101, 250, 8.25, 7, 1, 2, 3, 4, 5, 6, 25, 9, 12, 50};

TEST_F(Totals, StoreySumsOfEverySpeciesValue)
{
    TEtaz e;
    AddSpecies(&e, kSpruce);
    AddSpecies(&e, kBeech);
    struct Case {
        const char* name;
        qint32 (*f)(TEtaz*);
        qint32 expected;
    };
    // OBJ_SOUS: 300 × 10 % = 30, 201 × 25 % = 50.25 → 50; basal areas
    // 12.25 + 8.25 = 20.5 → 20 (halves to even).
    const Case cases[] = {{"Etaz_ZAS_CELK", Etaz_ZAS_CELK, 501}, {"Etaz_ZAS_HA", Etaz_ZAS_HA, 251},
        {"Etaz_POCET_KMENU", Etaz_POCET_KMENU, 650}, {"Etaz_VYCETNI_ZAKLADNA", Etaz_VYCETNI_ZAKLADNA, 20},
        {"Etaz_TVyb", Etaz_TVyb, 12}, {"Etaz_TL8_16", Etaz_TL8_16, 11}, {"Etaz_TL16_24", Etaz_TL16_24, 22},
        {"Etaz_TL24_36", Etaz_TL24_36, 33}, {"Etaz_TL36_52", Etaz_TL36_52, 44},
        {"Etaz_TL52_72", Etaz_TL52_72, 55}, {"Etaz_TL72_plus", Etaz_TL72_plus, 66},
        {"Etaz_OBJ_SOUS", Etaz_OBJ_SOUS, 80}, {"EtazN_ObjemHaTV", EtazN_ObjemHaTV, 24},
        {"Etaz_TV", Etaz_TV, 42}, {"Etaz_TO", Etaz_TO, 150},
        // 100 × (0.60 × 0.10 + 0.40 × 0.25) = 16.
        {"ZAST_SOUSI_VETAZI", ZAST_SOUSI_VETAZI, 16}, {"Etaz_ZAS_CELKRozpocit", Etaz_ZAS_CELK, 501},
        {"Etaz_ZAS_HARozpocit", Etaz_ZAS_HA, 251}};
    // The two Rozpocit columns spread a value when written but answer the plain storey sum when
    // read, which is why they are paired with Etaz_ZAS_CELK and Etaz_ZAS_HA.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.f(&e), c.expected);
        EXPECT_EQ(Int(&e, c.name), c.expected);  // the published column
    }
    // Under bark: 300 → 272.73 → 273 (softwood), 201 → 174.78 → 175.
    SetStockUnderBark(true);
    // 273 + 175 = 448, where the species are rounded before they are added. The 501 kept a moment
    // ago belongs to the other variant and must not be answered.
    EXPECT_EQ(Etaz_ZAS_CELK(&e), 448);
    EXPECT_EQ(Int(&e, "Etaz_ZAS_CELK"), 448);
}

TEST_F(Totals, AStoreyWithoutSpeciesSumsToZeroAndIgnoresTheSpreadingWrites)
{
    TEtaz e;
    e.m_c.FETAZ_PS = 2;
    // The clock serves as a witness: creating a species set would move it, so an equal reading
    // afterwards shows that the sums only looked.
    const quint64 before = ForestChangeEpoch();
    EXPECT_EQ(Etaz_ZAS_CELK(&e), 0);
    EXPECT_EQ(Etaz_TO(&e), 0);
    EXPECT_EQ(ZAST_SOUSI_VETAZI(&e), 0);
    EXPECT_EQ(ForestChangeEpoch(), before);  // reading made no species set
    EXPECT_EQ(e.Count(), 0);
    Etaz_ZAS_CELKRozpocit(&e, 1000);
    // The same refusal by way of the column. Spread returns as soon as it finds no species set, so
    // none is created and the stock is not stored anywhere.
    e.SetPropertyLongIntByName(S("Etaz_ZAS_HARozpocit"), 300);
    EXPECT_EQ(e.Count(), 0);
    EXPECT_EQ(Etaz_ZAS_CELK(&e), 0);
}

TEST_F(Totals, DeletedSpeciesAreNotSummed)
{
    TEtaz e;
    // The storeys and other parents in these tests get this text before a child is moved to their
    // deleted set; the assertion below confirms that the beech really arrived there.
    e.SetPuvodni_oznaceni(S("stored"));
    AddSpecies(&e, kSpruce);
    TDrevina* beech = AddSpecies(&e, kBeech);
    e.PresunDoSmazDrevina(beech);
    ASSERT_EQ(e.SmazanyDrevinaMN()->Count(), 1);
    // Only the spruce is left: 300 of stock, 100 of felling and 30 of thinning. The beech still
    // exists with its values, but in a set the walk does not enter.
    EXPECT_EQ(Etaz_ZAS_CELK(&e), 300);
    EXPECT_EQ(Etaz_TO(&e), 100);
    EXPECT_EQ(TV_jehlicnata(e.DrevinaMN()) + TV_listnata(e.DrevinaMN()), 30);
}

// A storey keeps its sums from one walk of its species until a record
// changes or the under-bark switch turns.
TEST_F(Totals, AStoreyKeepsItsSumsUntilSomethingChanges)
{
    TEtaz e;
    TDrevina* spruce = AddSpecies(&e, kSpruce);
    AddSpecies(&e, kBeech);
    EXPECT_EQ(Etaz_ZAS_CELK(&e), 501);
    // Variant 0 is the switch turned off. The pointer shows that one question about the stock left
    // the whole array behind for the next one.
    ASSERT_NE(e.KeptSums().Get(TSubtreeSums::kTotals, 0), nullptr);
    EXPECT_EQ(Etaz_TO(&e), 150);  // answered from what was kept
    // A write through the property moves the clock, so the next reading walks again: 310 + 201 =
    // 511.
    spruce->SetPropertyLongIntByName(S("DR_ZAS_CEL"), 310);
    EXPECT_EQ(Etaz_ZAS_CELK(&e), 511);
    spruce->SetPropertyLongIntByName(S("DR_TO"), 80);
    EXPECT_EQ(Etaz_TO(&e), 130);
    // The spruce pointer is dead from here on. The beech alone gives 201.
    e.DrevinaMN()->FreeElement(spruce);
    EXPECT_EQ(Etaz_ZAS_CELK(&e), 201);
    SetStockUnderBark(true);
    // 201 × 0.86956 (beech) = 174.8 → 175.
    EXPECT_EQ(Etaz_ZAS_CELK(&e), 175);
}

// Spreads v over species of the given shares on a storey of area ps.
struct SpreadCase {
    // The vectors run in parallel: entry i of shares, cel and ha belongs to the i-th species
    // added.
    const char* what;
    bool total;  // Etaz_ZAS_CELKRozpocit, else Etaz_ZAS_HARozpocit
    qint32 v;
    double ps;
    std::vector<int> shares;
    std::vector<int> cel, ha;
};

TEST_F(Totals, SpreadingAStoreyStockOverTheSpecies)
{
    // In the first case 1000 × 55 / 100 = 550, and 550 / 2 ha = 275. The species start with a
    // stock of 300 and 150 per hectare, so the zeros expected in two of the cases can only come
    // from a write.
    const SpreadCase cases[] = {
        {"55/45 of 1000 m3 on 2 ha", true, 1000, 2, {55, 45}, {550, 450}, {275, 225}},
        {"thirds of 1000 m3", true, 1000, 2, {33, 33, 34}, {330, 330, 340}, {165, 165, 170}},
        // 330.33, 330.33, 340.34 → 1000; the 34 % species takes the 1 left:
        // 341 m³, 341 / 2 = 170.5 → 170 per hectare.
        {"thirds of 1001 m3", true, 1001, 2, {34, 33, 33}, {341, 330, 330}, {170, 165, 165}},
        // 50.5 → 50 twice; the first of the equal shares takes 1: 51, 25.5 → 26.
        {"halves of 101 m3", true, 101, 2, {50, 50}, {51, 50}, {26, 25}},
        {"no storey area: per hectare 0", true, 500, 0, {60, 40}, {300, 200}, {0, 0}},
        {"0 per hectare", false, 0, 2.5, {60, 40}, {0, 0}, {0, 0}},
        // 180 and 120 per hectare, × 2.5 ha.
        {"300 per hectare on 2.5 ha", false, 300, 2.5, {60, 40}, {450, 300}, {180, 120}},
        // 33.33 → 33, 33.33 → 33, 34.34 → 34 → 100; the 34 % species (the
        // third) takes the 1 left: 35; in total 33 × 1.5 = 49.5 → 50 and
        // 35 × 1.5 = 52.5 → 52.
        {"thirds of 101 per hectare on 1.5 ha", false, 101, 1.5, {33, 33, 34}, {50, 50, 52}, {33, 33, 35}},
    };
    for (const SpreadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new storey for each case, so neither species nor kept sums carry over from the one
        // before.
        TEtaz e;
        e.m_c.FETAZ_PS = c.ps;
        std::vector<TDrevina*> species;
        for (int share : c.shares) {
            TSpeciesValues v = kSpruce;
            v.zast = share;
            TDrevina* d = AddSpecies(&e, v);
            d->VlastnostiMNCreate();
            species.push_back(d);
        }
        // Written by column name, so the column routines are exercised together with the spreading
        // itself.
        if (c.total)
            e.SetPropertyLongIntByName(S("Etaz_ZAS_CELKRozpocit"), c.v);
        else
            e.SetPropertyLongIntByName(S("Etaz_ZAS_HARozpocit"), c.v);
        for (size_t i = 0; i < species.size(); ++i) {
            SCOPED_TRACE(i);
            // Compared with the stored fields; the switch is off, so stored and presented volumes
            // are the same.
            EXPECT_EQ(species[i]->m_c.FDR_ZAS_CEL2, c.cel[i]);
            EXPECT_EQ(species[i]->m_c.FDR_ZAS_HA2, c.ha[i]);
            // The colours tell the two fields apart: aqua marks the one that was spread, clInfoBk
            // the one that followed, and they change places with the direction of the spreading.
            EXPECT_EQ(GetBarva(species[i], S(c.total ? "DR_ZAS_CEL" : "DR_ZAS_HA")), clAqua);
            EXPECT_EQ(GetBarva(species[i], S(c.total ? "DR_ZAS_HA" : "DR_ZAS_CEL")), clInfoBk);
            // Spreading writes the fields without passing for an edit by the user.
            EXPECT_FALSE(species[i]->BylEditovan());
        }
    }
}

TEST_F(Totals, SpreadingUnderBarkStoresOverBark)
{
    TEtaz e;
    e.m_c.FETAZ_PS = 2;
    TSpeciesValues v = kBeech;
    // A single species with the full share takes the whole stock, which leaves only the conversion
    // for bark to look at.
    v.zast = 100;
    TDrevina* d = AddSpecies(&e, v);
    // Turned on before the write, so 870 is taken as a volume under bark.
    SetStockUnderBark(true);
    Etaz_ZAS_CELKRozpocit(&e, 870);
    // 870 under bark is stored as 870 / 0.86956 = 1000.5 → 1000 (or 1001),
    // and presented again as 870 (× 0.86956 = 869.56 or 870.43 → 870).
    EXPECT_EQ(d->GetPropertyLongIntByName(S("DR_ZAS_CEL")), 870);
    // A tolerance of 1 covers the rounding of the conversion in either direction.
    EXPECT_NEAR(d->m_c.FDR_ZAS_CEL2, 1000, 1);
    // 870 / 2 ha = 435: the stock per hectare follows from the presented volume, not from the
    // roughly 1000 that is stored.
    EXPECT_EQ(d->GetPropertyLongIntByName(S("DR_ZAS_HA")), 435);
}

TEST_F(Totals, NeedleLeavedAndBroadleavedFellings)
{
    TEtaz e;
    // Only the last two numbers matter here, thinning and felling. SM and BO count as
    // needle-leaved, giving 40 + 5 = 45 and 7 + 11 = 18; BK alone makes up the broadleaved 10 and
    // 3.
    AddSpecies(&e, {"SM", 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 7});
    AddSpecies(&e, {"BK", 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 3});
    AddSpecies(&e, {"BO", 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 11});
    TDrevinaMN* set = e.DrevinaMN();
    struct Case {
        const char* name;
        qint32 (*f)(TDrevinaMN*);
        qint32 expected;
    };
    const Case cases[] = {{"TV_jehlicnata", TV_jehlicnata, 45}, {"TV_listnata", TV_listnata, 10},
        {"TO_jehlicnata", TO_jehlicnata, 18}, {"TO_listnata", TO_listnata, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.f(set), c.expected);
        EXPECT_EQ(Int(set, c.name), c.expected);
    }
    // A storey that never had species has no set to pass, so null must give 0.
    EXPECT_EQ(TV_jehlicnata(nullptr), 0);
}

TEST_F(Totals, TreeLevels)
{
    const struct {
        TUrovenPlneni level;
        const char* name;
    } names[]
        = {{poOddeleni, "Oddeleni"}, {poDilec, "Dilec"}, {poPorost, "Porost"}, {poSkupinu, "PorostniSkupina"},
            {PoEtaz, "Etaz"}, {PoNavrh, "Navrh"}, {PoDrevinu, "Drevina"}, {PoEvidenci, "Evidence"},
            {PoPoskoz, "Poskozeni"}, {PoZalesneni, "Zalesneni"}, {PoJine, "JinyPozemek"},
            {PoOstatni, "Ostatni"}, {PoBezlesi, "Bezlesi"}, {poKategorii1, "Kategorie"}, {PoNeplnit, "Neni"}};
    // The second argument is passed throughout to show that a level with a fixed name pays no
    // attention to it; only PoZvlSt returns it.
    for (const auto& n : names) EXPECT_EQ(NazevUrovne(n.level, S("ignored")), S(n.name));
    EXPECT_EQ(NazevUrovne(PoZvlSt, S("ZvlStatut")), S("ZvlStatut"));

    // Rows: the level; columns: the levels 0 to 15 it contains.
    const struct {
        TUrovenPlneni level;
        const char* contains;
    } rows[] = {
        {poOddeleni, "0111111111111111"},
        {poDilec, "0011111111111111"},
        {poPorost, "0001111111111111"},
        {poSkupinu, "0000111111000000"},
        {PoEtaz, "0000001111000000"},
        {PoNavrh, "0000001111000000"},
        {PoDrevinu, "0000000010000000"},
        {PoEvidenci, "0000000000000000"},
        {PoPoskoz, "0000000000000000"},
        {PoJine, "0000000000000000"},
        {PoZvlSt, "0000000000000000"},
        {PoNeplnit, "0000000000000000"},
    };
    // Character o of a row stands for level o. In the row of poSkupinu the ones stand at 4 to 9,
    // from PoEtaz to PoZalesneni.
    for (const auto& r : rows)
        for (int o = 0; o <= 15; ++o) {
            SCOPED_TRACE(std::to_string(r.level) + " contains " + std::to_string(o));
            const bool expected = r.contains[o] == '1';
            EXPECT_EQ(UrovenObsahuje(r.level, TUrovenPlneni(o)), expected);
            // Covering differs from containing only on the diagonal, where the level meets itself.
            EXPECT_EQ(UrovenPokryva(r.level, TUrovenPlneni(o)), expected || o == r.level);
        }
}

// A unit with compartment 12, sub-compartment a, stands 1 and 2; stand 1 has
// groups 1 (storeys 1 and 2) and 2 (storey 1), stand 2 group 1 (storey 1).
class SubtreeTotals : public Totals {
protected:
    void SetUp() override
    {
        // Goes first, so that the record classes are registered and the switch is off before the
        // tree is filled.
        Totals::SetUp();
        lhc->OddeleniMN()->SetNovyPrvek(S("12"));
        odd = lhc->Oddeleni();
        odd->DilecMN()->SetNovyPrvek(S("a"));
        dil = odd->Dilec();
        for (const char* p : {"1", "2"}) {
            dil->PorostMN()->SetNovyPrvek(S(p));
            dil->Porost()->SetPuvodni_oznaceni(S("stored"));
        }
        // Taken by position, in the order in which the loop added the stands.
        stand1 = dil->PorostMN()->At(0);
        stand2 = dil->PorostMN()->At(1);
        g11 = Group(stand1, "1");
        g12 = Group(stand1, "2");
        g21 = Group(stand2, "1");
        // The three numbers are stock, thinning and felling; the expected totals below are sums of
        // these.
        s111 = Storey(g11, "1", 100, 10, 5);
        s112 = Storey(g11, "2", 20, 3, 0);
        s121 = Storey(g12, "1", 7, 0, 2);
        s211 = Storey(g21, "1", 1000, 50, 40);
    }
    static TPorostniSkupina* Group(TPorost* p, const char* mark)
    {
        p->PorostniSkupinaMN()->SetNovyPrvek(S(mark));
        TPorostniSkupina* g = p->PorostniSkupina();
        g->SetPuvodni_oznaceni(S("stored"));
        return g;
    }
    // A storey with one spruce of the given stock, thinning and felling
    // volumes (per hectare the stock / 2, stems the stock × 2).
    static TEtaz* Storey(TPorostniSkupina* g, const char* mark, int stock, int tv, int to)
    {
        g->EtazMN()->SetNovyPrvek(S(mark));
        TEtaz* e = g->Etaz();
        e->SetPuvodni_oznaceni(S("stored"));
        // The full share makes the spruce the whole storey. The stock per hectare is an integer
        // division, so 7 gives 3, and the stock also goes in as the percentage of dead trees,
        // which makes the dead volume stock × stock / 100.
        AddSpecies(e, {"SM", 100, stock, stock / 2, stock * 2, 1.5, 0, 0, 0, 0, 0, 0, 0, stock, 0, tv, to});
        return e;
    }
    // Holds the root of the tree; the plain pointers below lead into it and are not to be deleted.
    // A test that frees a record must not use its pointer again.
    std::unique_ptr<TLHC> lhc = std::make_unique<TLHC>();
    TOddeleni* odd = nullptr;
    TDilec* dil = nullptr;
    TPorost *stand1 = nullptr, *stand2 = nullptr;
    TPorostniSkupina *g11 = nullptr, *g12 = nullptr, *g21 = nullptr;
    TEtaz *s111 = nullptr, *s112 = nullptr, *s121 = nullptr, *s211 = nullptr;
};

TEST_F(SubtreeTotals, EveryLevelSumsItsLiveStoreys)
{
    struct Case {
        const char* what;
        TLesniPrvek* r;
        qint32 zasoba, ha, kmeny, tezby, vychovne;
    };
    // Stocks 100, 20, 7, 1000; per hectare 50, 10, 3, 500; stems × 2;
    // thinning 10, 3, 0, 50; felling 5, 0, 2, 40.
    const Case cases[] = {
        {"unit", lhc.get(), 1127, 563, 2254, 110, 63},
        {"compartment", odd, 1127, 563, 2254, 110, 63},
        {"stand 1", stand1, 127, 63, 254, 20, 13},
        {"stand 2", stand2, 1000, 500, 2000, 90, 50},
        {"group 1 of stand 1", g11, 120, 60, 240, 18, 13},
        {"storey", s121, 7, 3, 14, 2, 0},
    };
    // The storey is among the cases because a total asked of a storey is simply its own sum.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZasobaCelkem(c.r), c.zasoba);
        EXPECT_EQ(Int(c.r, "ZasobaCelkem"), c.zasoba);
        EXPECT_EQ(Int(c.r, "HektarovaZasobaCelkem"), c.ha);
        EXPECT_EQ(Int(c.r, "POCET_KMENUCelkem"), c.kmeny);
        EXPECT_EQ(Int(c.r, "TezbyCelkem"), c.tezby);
        EXPECT_EQ(Int(c.r, "TezbyVychovne"), c.vychovne);
    }
    // Dead stock (PROC_SOUS = the stock, capped nowhere): stock × stock / 100:
    // 100, 4, 0.49 → 0, 10000.
    EXPECT_EQ(SouseCelkem(lhc.get()), 10104);
    // Basal areas 1.5 each round to 2 per storey (halves to even).
    EXPECT_EQ(VYCETNI_ZAKLADNACelkem(lhc.get()), 8);
}

TEST_F(SubtreeTotals, DeletedStoreysGroupsAndSpeciesAreNeverCounted)
{
    g11->PresunDoSmazEtaz(s112);                 // −20 m³, −3 thinning
    stand2->PresunDoSmazPorostniSkupinu(g21);    // −1000 m³
    s121->PresunDoSmazDrevina(s121->Drevina());  // −7 m³, −2 felling
    ASSERT_EQ(g11->SmazanyEtazMN()->Count(), 1);
    ASSERT_EQ(stand2->SmazanyPorostniSkupinaMN()->Count(), 1);
    // Of the four storeys only s111 still counts, with a stock of 100 and fellings of 10 + 5 = 15.
    EXPECT_EQ(ZasobaCelkem(lhc.get()), 100);
    EXPECT_EQ(TezbyCelkem(lhc.get()), 15);
    EXPECT_EQ(TezbyVychovne(lhc.get()), 10);
    // Its only group lies in the deleted set, so the stand has no live storey and gives 0.
    EXPECT_EQ(ZasobaCelkem(stand2), 0);
    EXPECT_EQ(Int(g11, "ZasobaCelkem"), 100);
    // A deleted sub-compartment too.
    odd->SetPuvodni_oznaceni(S("stored"));
    // The stands and storeys below it are not deleted themselves; they drop out because the walk
    // never enters the set that now holds their sub-compartment.
    odd->PresunDoSmazDilec(dil);
    EXPECT_EQ(ZasobaCelkem(lhc.get()), 0);
}

TEST_F(SubtreeTotals, AKeptTotalIsAnsweredUntilARecordChanges)
{
    EXPECT_EQ(ZasobaCelkem(lhc.get()), 1127);
    // Reading moves nothing, so the totals stay kept.
    const quint64 read = ForestChangeEpoch();
    EXPECT_EQ(ZasobaCelkem(lhc.get()), 1127);
    EXPECT_EQ(HektarovaZasobaCelkem(stand1), 63);
    EXPECT_EQ(ForestChangeEpoch(), read);
    ASSERT_NE(lhc->SubtreeSums().Get(TSubtreeSums::kTotals, 0), nullptr);
    // Stand 2 was not asked itself: the walk for the unit kept its totals in passing.
    ASSERT_NE(stand2->SubtreeSums().Get(TSubtreeSums::kTotals, 0), nullptr);

    // The kept sums are what is answered: a planted value shows through.
    std::vector<double> planted = *stand2->SubtreeSums().Get(TSubtreeSums::kTotals, 0);
    // Index 0 is the first of the totals, the stock. The false value cannot come from the species,
    // so meeting it below proves that no walk took place.
    planted[0] = 4242;
    stand2->SubtreeSums().Keep(TSubtreeSums::kTotals, 0, planted);
    EXPECT_EQ(ZasobaCelkem(stand2), 4242);
    // Drops the planted value without moving the clock; the next question has to walk and finds
    // 1000 again.
    stand2->SubtreeSums().Forget();
    EXPECT_EQ(ZasobaCelkem(stand2), 1000);

    // Each kind of change is seen at once.
    TDrevina* sm = s211->Drevina();
    // 1127 - 100 = 1027. The write is made on a species, yet the unit far above it notices,
    // because all of them compare with the same clock.
    sm->SetPropertyLongIntByName(S("DR_ZAS_CEL"), 900);  // a column write
    EXPECT_EQ(ZasobaCelkem(lhc.get()), 1027);
    AddSpecies(s111, {"BK", 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // a new species
    EXPECT_EQ(ZasobaCelkem(lhc.get()), 1030);
    // Storey s111 leaves with its spruce and the new beech, 100 + 3, so 1030 falls to 927.
    g11->PresunDoSmazEtaz(s111);  // a storey deleted
    EXPECT_EQ(ZasobaCelkem(lhc.get()), 927);
    // Removes the storey of 7, leaving 920 = 900 + 20. Its pointer must not be used after this.
    g12->EtazMN()->FreeElement(s121);  // a storey freed
    EXPECT_EQ(ZasobaCelkem(lhc.get()), 920);
    sm->SetPropertyStringByName(S("DR_ZKR"), S("BK"));  // the code decides the bark factor
    SetStockUnderBark(true);                            // the switch is part of what is kept
    // 900 × 0.86956 = 782.6 → 783 (beech), 20 × 0.90909 = 18.2 → 18.
    EXPECT_EQ(ZasobaCelkem(lhc.get()), 801);
    SetStockUnderBark(false);
    EXPECT_EQ(ZasobaCelkem(lhc.get()), 920);
}

TEST(ChangeClock, KeptSumsLiveUntilTheClockMoves)
{
    TSubtreeSums sums;
    EXPECT_EQ(sums.Get(TSubtreeSums::kTotals), nullptr);
    // Variant 0, the one Get asks for when no variant is named, as the readings below do.
    sums.Keep(TSubtreeSums::kTotals, 0, {1, 2});
    sums.Keep(TSubtreeSums::kAreas, 3, {7});
    ASSERT_NE(sums.Get(TSubtreeSums::kTotals), nullptr);
    EXPECT_EQ(sums.Get(TSubtreeSums::kTotals)->at(1), 2);
    // Nothing is answered for a variant that was not kept, even though the same kind is there
    // under variant 3.
    EXPECT_EQ(sums.Get(TSubtreeSums::kAreas, 1), nullptr);  // another variant
    EXPECT_EQ(sums.Get(TSubtreeSums::kAreas, 3)->at(0), 7);
    TSubtreeSums copy(sums);
    EXPECT_EQ(copy.Get(TSubtreeSums::kTotals), nullptr);  // a copy keeps nothing
    NoteForestChange();
    // One step of the clock ends both kinds at once, whatever their variant.
    EXPECT_EQ(sums.Get(TSubtreeSums::kTotals), nullptr);
    EXPECT_EQ(sums.Get(TSubtreeSums::kAreas, 3), nullptr);
}

TEST(ChangeClock, EveryKindOfChangeMovesIt)
{
    // Called here because this test does not use the fixture that otherwise registers the classes.
    RegisterForestRecordClasses();
    TEtaz e;
    // Runs one change and demands a later clock reading than before it. Kept sums rely on this: a
    // change that left the clock still would let old totals be answered.
    const auto moves = [](const char* what, auto&& change) {
        SCOPED_TRACE(what);
        const quint64 before = ForestChangeEpoch();
        change();
        EXPECT_GT(ForestChangeEpoch(), before);
    };
    // The first request for the set creates it, which already counts as a change; the next step
    // finds it there and adds to it.
    moves("a set made and joined", [&] { e.DrevinaMN(); });
    moves("a species added", [&] { e.DrevinaMN()->SetNovyPrvek(S("SM")); });
    TDrevina* d = e.Drevina();
    moves("a number column", [&] { d->SetPropertyLongIntByName(S("ZAST"), 40); });
    moves("a volume column", [&] { d->SetPropertyLongIntByName(S("DR_TO"), 4); });
    moves("a text column", [&] { d->SetPropertyStringByName(S("ZpZadTO"), S("2")); });
    // Goes to the column directly instead of by property name, and writes 41 where 40 stood, so
    // the value really changes.
    moves("a column written by the builders' path",
        [&] { WriteColumnValue(d, FindColumn(&TDrevina::StaticClass(), "ZAST"), TPropValue(qint64(41))); });
    moves("the edited flag", [&] { d->SetBylEditovan(true); });
    moves("renamed", [&] { d->SetName(S("DREV BK")); });
    moves("a deleted species", [&] {
        e.SetPuvodni_oznaceni(S("stored"));
        e.PresunDoSmazDrevina(d);
    });
    // This may end the species d points to, so d is not used in the steps that follow.
    moves("the deleted set emptied", [&] { e.SmazanyDrevinaMN()->FreeAll(); });
    moves("an afforestation row removed", [&] {
        e.ZalesneniMN()->SetNovyPrvek(S("BK"));
        e.ZalesneniMN()->RemoveElement(e.Zalesneni());
    });
}

}  // namespace
