// Proposals of a storey: the built-in species and thinning tables behind the
// computed thinning percentage, the cleaning and thinning proposals, the
// cancelling and clearing operations with their marks and edited flags, the
// felling volumes from the felling areas, the carrier flags and the kind of
// measure. Expected values are worked by hand from the tables.
#include "forest/records/proposals.h"

#include "forest/element/changeclock.h"

#include "forest/records/colourmarks.h"
#include "forest/records/totals.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Decodes as UTF-8 because the expected messages contain Czech letters.
QString S(const char* t) { return QString::fromUtf8(t); }

// Only message interactions are returned, so comparing the whole list also proves that no further
// message was shown.
QStringList Messages(const HeadlessUi& ui) { return ui.texts(Interaction::Kind::Message); }

// Gives each test a fresh storey of 2.5 ha and a headless user interface that records messages
// instead of showing them. The interface is declared before the scope that refers to it, so it is
// also destroyed after it.
class Proposals : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        // The stock basis is set outside the fixture's own members, so it is put into a known
        // state before each test.
        SetStockUnderBark(false);
        storey.SetPropertyStringByName(S("ETAZ"), S("1"));
        storey.SetPuvodni_oznaceni(S("stored"));
        storey.m_c.FETAZ_PS = 2.5;
    }
    // Adds a species row and returns the storey's current species, relying on the new row having
    // become the current one. The row stays in the storey's list, so tests keep plain pointers to
    // it.
    TDrevina* Species(const char* code, int zasHa = 0, int to = 0)
    {
        storey.DrevinaMN()->SetNovyPrvek(S(code));
        TDrevina* d = storey.Drevina();
        d->SetPropertyStringByName(S("DR_ZKR"), S(code));
        d->m_c.FDR_ZAS_HA2 = zasHa;
        d->m_c.FDR_TO2 = to;
        // Comes last so that an edited flag seen later stems from the operation under test and not
        // from this preparation.
        d->SetBylEditovan(false);
        return d;
    }
    HeadlessUi ui;
    ScopedUi scoped {ui};
    TEtaz storey;
};

// Covers lower case, a code already padded, the first and last rows, and codes not in the table.
// "SMXX" shows that a longer code is not matched by its beginning.
TEST_F(Proposals, SpeciesTableLookups)
{
    const struct {
        const char* code;
        int index, type;
    } cases[] = {{"SM", 1, 0}, {"sm", 1, 0}, {"SM ", 1, 0}, {"JD", 8, 3}, {"DG", 14, 12}, {"BO", 15, 1},
        {"KOS", 22, 13}, {"DB", 29, 4}, {"BK", 37, 5}, {"HB", 38, 10}, {"JS", 44, 6}, {"AK", 50, 11},
        {"BR", 51, 7}, {"OL", 67, 8}, {"OS", 70, 9}, {"KR", 81, 13}, {"SOU", 82, 0}, {"XYZ", 83, 14},
        {"SMXX", 83, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FindDrevinaIndex(S(c.code)), c.index);
        EXPECT_EQ(FindDrevinaGrowthType(S(c.code)), c.type);
    }
    // Unknown codes of two or more characters are not reported; only the one-letter code below is.
    EXPECT_TRUE(Messages(ui).isEmpty());
    EXPECT_EQ(FindDrevinaIndex(S("S")), 83);
    // Exactly one message is expected because only the index is looked up for this code, and each
    // lookup reports once.
    EXPECT_EQ(Messages(ui), QStringList {S("Chybné zadání dřeviny")});
}

// The rows pair a group with each switch on and off. 45 / 2 = 22 and 10 / 3 = 3 show that the
// division drops the remainder, and 60 × 2 = 120 shows the limit of 100. VR with the dividing
// switch off is still doubled, so the two switches act independently.
TEST_F(Proposals, ValuableAdmixtures)
{
    const struct {
        const char* code;
        int percent;
        bool thirdAndHalf, doubled;
        int expected;
    } cases[] = {
        {"SM", 45, true, true, 15},
        {"SM", 45, false, true, 45},
        {"DB", 45, true, true, 22},
        {"BR", 45, true, true, 90},
        {"BR", 60, true, true, 100},
        {"BR", 60, true, false, 60},
        {"OR", 10, true, true, 3},
        {"TP", 9, true, true, 4},
        {"VR", 30, false, true, 60},
        {"KOS", 45, true, true, 45},
        {"XYZ", 45, true, true, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(UpravaHodnotnePrimesi(S(c.code), c.percent, c.thirdAndHalf, c.doubled), c.expected);
    }
}

// Each row aims at one branch: the table group, the stocking limits, the blending of two decades,
// the age limits or the admixture adjustment. Stocking 6 gives 0 and not 99, since the species has
// a group but no row for so low a stocking. The last row sits on the boundary: at exactly 25 % the
// value stays 17, while at 20 % with the setting it is 17 / 3 = 5.
TEST_F(Proposals, ComputedThinningPercentage)
{
    const struct {
        const char* what;
        const char* code;
        int zakm, vek;
        bool zasetrovat;
        char lt;
        int bonA, zast, expected;
    } cases[] = {
        // Group 3, decades 1 and 2 at stocking 9: (14 × 5 + 7 × 5) / 10 = 10.5 → 10.
        {"pine at 25", "BO", 9, 25, false, ' ', 0, 60, 10},
        {"pine at stocking 6", "BO", 6, 25, false, ' ', 0, 60, 0},
        {"pine at stocking 12 reads 10", "BO", 12, 20, false, ' ', 0, 60, 19},
        {"dwarf pine", "KOS", 9, 25, false, ' ', 0, 60, 99},
        {"unknown code", "XYZ", 9, 25, false, ' ', 0, 60, 99},
        // Spruce by site index: 24 and over group 2, else 1; decade 3 exactly.
        {"spruce site index 24", "SM", 10, 40, false, ' ', 24, 60, 17},
        {"spruce site index 22", "SM", 10, 40, false, ' ', 22, 60, 12},
        // Without site index by the forest type letter: B gives group 2 (4
        // and 4), C group 1: (2 × 7 + 3 × 3) / 10 = 2.3 → 2.
        {"spruce on B", "SM", 8, 33, false, 'B', 0, 60, 4},
        {"spruce on lower-case b", "SM", 8, 33, false, 'b', 0, 60, 4},
        {"spruce on C", "SM", 8, 33, false, 'C', 0, 60, 2},
        {"spruce on a blank", "SM", 8, 33, false, ' ', 0, 60, 2},
        // Beech (group 4) at 100: decade 9, r 0 → 9; at 150 decade 9 and r 10 → 9.
        {"beech at 100", "BK", 10, 100, false, ' ', 0, 60, 9},
        {"beech at 150", "BK", 10, 150, false, ' ', 0, 60, 9},
        // Young: decade below 1 reads decade 1 with r 0.
        {"oak at 5", "DB", 10, 5, false, ' ', 0, 60, 0},
        {"larch at 5", "MD", 10, 5, false, ' ', 0, 60, 19},
        // Group 5 (oak) at 47, stocking 8: (3 × 3 + 4 × 7) / 10 = 3.7 → 4.
        {"oak at 47", "DB", 8, 47, false, ' ', 0, 60, 4},
        // Admixtures under 25 %: the doubling group always, the others only with the setting.
        {"birch admixture", "BR", 10, 30, false, ' ', 0, 20, 42},
        {"spruce admixture without the setting", "SM", 10, 40, false, ' ', 24, 20, 17},
        {"spruce admixture with the setting", "SM", 10, 40, true, ' ', 24, 20, 5},
        {"oak admixture with the setting", "DB", 10, 30, true, ' ', 0, 20, 13},  // 26 / 2
        {"spruce of 25 %", "SM", 10, 40, true, ' ', 24, 25, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ComputeThinningPercent(S(c.code), c.zakm, c.vek, c.zasetrovat, QChar(c.lt), c.bonA, c.zast),
            c.expected);
    }
}

TEST_F(Proposals, CleaningAndThinningProposals)
{
    // The cleaning proposal must ignore this felling area and take the full 2.5, whereas the
    // thinning proposal subtracts it: 2.5 - 1.0 = 1.5.
    storey.m_c.FTO_P = 1.0;
    navrhniProrezavku1(&storey);
    EXPECT_DOUBLE_EQ(storey.m_c.FPRO_P, 2.5);
    EXPECT_EQ(storey.GetPropertyStringByName(S("PRO_NAL")), S("1"));
    EXPECT_EQ(storey.m_c.FPRO_POC, 1);
    navrhniProbirku1(&storey);
    EXPECT_DOUBLE_EQ(storey.m_c.FTV_P, 1.5);
    EXPECT_EQ(storey.GetPropertyStringByName(S("TV_NAL")), S("1"));
    EXPECT_EQ(storey.m_c.FTV_POC, 1);
    // Both proposals have run by now, and neither may mark the storey as edited.
    EXPECT_FALSE(storey.BylEditovan());
    // A felling area larger than the storey leaves no thinning area, never a
    // negative one; nor does an area that is no number.
    storey.m_c.FTO_P = 3.0;
    navrhniProbirku1(&storey);
    EXPECT_DOUBLE_EQ(storey.m_c.FTV_P, 0.0);
    // The subtraction passes NaN on, so this reaches the finite test and not the sign test.
    storey.m_c.FTO_P = std::nan("");
    navrhniProbirku1(&storey);
    EXPECT_DOUBLE_EQ(storey.m_c.FTV_P, 0.0);
}

// Runs the five operations one after another on the same records. What one leaves behind is the
// start of the next, so the resets between the blocks are part of the test.
TEST_F(Proposals, CancellingAndClearing)
{
    // Marks are kept only on a record with a mark list; without this the colour checks below would
    // have nothing to read.
    storey.VlastnostiMNCreate();
    // Restores the storey before each operation but leaves the species alone, which is why they
    // are reset by hand between the blocks.
    const auto fill = [&] {
        storey.m_c.FPRO_P = 1;
        storey.m_c.FPRO_POC = 2;
        storey.m_c.FTV_P = 1;
        storey.m_c.FTV_POC = 2;
        storey.m_c.FTO_P = 1;
        for (const char* n : {"PRO_NAL", "TV_NAL", "TO_NAL", "TO_DUVOD", "TO_ZPUSOB"})
            storey.SetPropertyStringByName(S(n), S("2"));
        // Any colour other than clInfoBk would do here; it makes a reset mark distinguishable from
        // one that was left alone.
        for (const char* n : {"PRO_P", "PRO_POC", "PRO_NAL", "TV_P_TAX", "TV_POC", "TV_NAL", "TO_P_TAX",
                 "TO_NAL", "TO_ZPUSOB"})
            SetBarva(&storey, S(n), clAqua);
        // Must follow the property writes, so that a flag found later was set by the operation.
        storey.SetBylEditovan(false);
    };
    // One species has a felling volume and the other none, which the check of the edited flags
    // after ZrusTezbu depends on.
    TDrevina* a = Species("SM", 300, 40);
    TDrevina* b = Species("BK", 100, 0);
    for (TDrevina* d : {a, b}) {
        d->VlastnostiMNCreate();
        d->m_c.FDR_TV2 = 5;
        d->m_c.FN_ProcentoTV = 6;
        d->m_c.FN_ObjemHaTV2 = 7;
        for (const char* n : {"DR_TV", "N_ProcentoTV", "N_ObjemHaTV", "DR_TO"}) SetBarva(d, S(n), clFuchsia);
    }

    fill();
    ZrusProrezavku(&storey);
    EXPECT_DOUBLE_EQ(storey.m_c.FPRO_P, 0);
    EXPECT_EQ(storey.m_c.FPRO_POC, 0);
    EXPECT_EQ(storey.GetPropertyStringByName(S("PRO_NAL")), QString());
    for (const char* n : {"PRO_P", "PRO_POC", "PRO_NAL"}) EXPECT_EQ(GetBarva(&storey, S(n)), clInfoBk) << n;
    // A thinning mark must survive the cancelling of the cleaning.
    EXPECT_EQ(GetBarva(&storey, S("TV_P_TAX")), clAqua);
    EXPECT_TRUE(storey.BylEditovan());
    EXPECT_EQ(a->m_c.FDR_TV2, 5);  // the species are not touched
    EXPECT_FALSE(a->BylEditovan());

    fill();
    SmazKubikyVProbirce(&storey);
    EXPECT_DOUBLE_EQ(storey.m_c.FTV_P, 1);  // the area stays
    EXPECT_TRUE(storey.BylEditovan());
    for (TDrevina* d : {a, b}) {
        EXPECT_EQ(d->m_c.FDR_TV2, 0);
        EXPECT_EQ(d->m_c.FN_ProcentoTV, 0);
        EXPECT_EQ(d->m_c.FN_ObjemHaTV2, 0);
        EXPECT_EQ(GetBarva(d, S("N_ObjemHaTV")), clInfoBk);
        EXPECT_TRUE(d->BylEditovan());
        // Sets the species back to unedited with a thinning value, so that ZrusProbirku below has
        // something to clear and to flag.
        d->SetBylEditovan(false);
        d->m_c.FDR_TV2 = 5;
    }

    fill();
    ZrusProbirku(&storey);
    EXPECT_DOUBLE_EQ(storey.m_c.FTV_P, 0);
    EXPECT_EQ(storey.m_c.FTV_POC, 0);
    EXPECT_EQ(storey.GetPropertyStringByName(S("TV_NAL")), QString());
    for (const char* n : {"TV_P_TAX", "TV_POC", "TV_NAL"}) EXPECT_EQ(GetBarva(&storey, S(n)), clInfoBk) << n;
    EXPECT_EQ(a->m_c.FDR_TV2, 0);
    EXPECT_TRUE(a->BylEditovan());
    // ZrusProbirku marked both species edited; without this reset the next block could not tell
    // which one ZrusTezbu marks.
    a->SetBylEditovan(false);
    b->SetBylEditovan(false);

    fill();
    // The first species still holds its felling volume of 40, because the thinning operations did
    // not touch it.
    ZrusTezbu(&storey);
    EXPECT_DOUBLE_EQ(storey.m_c.FTO_P, 0);
    for (const char* n : {"TO_NAL", "TO_DUVOD", "TO_ZPUSOB"})
        EXPECT_EQ(storey.GetPropertyStringByName(S(n)), QString()) << n;
    for (const char* n : {"TO_P_TAX", "TO_NAL", "TO_ZPUSOB"})
        EXPECT_EQ(GetBarva(&storey, S(n)), clInfoBk) << n;
    EXPECT_TRUE(storey.BylEditovan());
    EXPECT_EQ(a->m_c.FDR_TO2, 0);
    EXPECT_TRUE(a->BylEditovan());   // had 40
    EXPECT_FALSE(b->BylEditovan());  // had 0
    // The mark is reset even though the volume was already 0 and the species stays unedited.
    EXPECT_EQ(GetBarva(b, S("DR_TO")), clInfoBk);

    fill();
    // ZrusTezbu has zeroed the volume, so a new one is needed to see it cleared.
    a->m_c.FDR_TO2 = 9;
    a->SetBylEditovan(false);
    SmazKubikyVTezbe(&storey);
    EXPECT_EQ(a->m_c.FDR_TO2, 0);
    EXPECT_TRUE(a->BylEditovan());
    // Unlike ZrusTezbu, this operation marks a species edited even when its volume was already 0.
    EXPECT_TRUE(b->BylEditovan());
    EXPECT_TRUE(storey.BylEditovan());
}

TEST_F(Proposals, CancellingTheAfforestationMovesTheRowsToTheDeletedSet)
{
    storey.VlastnostiMNCreate();
    for (const char* code : {"BK", "DB", "JD"}) storey.ZalesneniMN()->SetNovyPrvek(S(code));
    storey.m_c.FZAL_P_TAX = 0.8;
    storey.SetPropertyStringByName(S("ZAL_DRUH"), S("3"));
    SetBarva(&storey, S("ZAL_P_TAX"), clAqua);
    ZrusZalesneni(&storey);
    EXPECT_EQ(storey.ZalesneniMN()->Count(), 0);
    // Stops the test here when the count is wrong, since the next check dereferences the first
    // row.
    ASSERT_EQ(storey.SmazanyZalesneniMN()->Count(), 3);
    // Last first: the deleted set holds them in reverse.
    EXPECT_TRUE(storey.SmazanyZalesneniMN()->At(0)->GetName().endsWith(S("JD")));
    EXPECT_DOUBLE_EQ(storey.m_c.FZAL_P_TAX, 0);
    EXPECT_EQ(storey.GetPropertyStringByName(S("ZAL_DRUH")), S("-"));
    EXPECT_EQ(GetBarva(&storey, S("ZAL_P_TAX")), clInfoBk);
    EXPECT_TRUE(storey.BylEditovan());
}

// The colours cover each outcome: three that are recomputed, two that keep the volume, a species
// without marks and one unexpected colour. All start at a volume of 9, so a kept value cannot be
// mistaken for the computed 180.
TEST_F(Proposals, FellingVolumesFromTheFellingAreas)
{
    storey.m_c.FTO_P = 0.5;
    storey.m_c.FTBH_P = 0.2;
    storey.m_c.FProcentoTBH = 50;
    struct Row {
        const char* code;
        TColor colour;  // 0: no marks
        int expected;   // 300 per ha: 300 × 0.5 + 300 × 0.2 × 50 % = 180
    };
    const Row rows[] = {{"SM", clInfoBk, 180}, {"JD", clWhite, 180}, {"BO", clYellow, 180}, {"BK", clAqua, 9},
        {"DB", clFuchsia, 9}, {"MD", 0, 9}, {"HB", clRed, 9}};
    std::vector<TDrevina*> species;
    for (const Row& r : rows) {
        TDrevina* d = Species(r.code, 300, 9);
        // The species without a colour gets no mark list at all, so it tests the missing list and
        // not a mark of colour 0.
        if (r.colour) {
            d->VlastnostiMNCreate();
            SetBarva(d, S("DR_TO"), r.colour);
        }
        species.push_back(d);
    }
    DoplnDR_TOPoTBH(&storey);
    for (size_t i = 0; i < species.size(); ++i) {
        SCOPED_TRACE(rows[i].code);
        EXPECT_EQ(species[i]->m_c.FDR_TO2, rows[i].expected);
        // Holds for the species whose volume was kept as well.
        EXPECT_TRUE(species[i]->BylEditovan());
    }
    // A single message means that only the red mark was unexpected; the missing mark list is
    // accepted silently.
    EXPECT_EQ(Messages(ui), QStringList {S("To je ale divná barva políčka.")});
    // A negative felling area gives no negative volume.
    storey.m_c.FTO_P = -4;
    storey.m_c.FTBH_P = 0;
    DoplnDR_TOPoTBH(&storey);
    EXPECT_EQ(species[0]->m_c.FDR_TO2, 0);
}

TEST_F(Proposals, CarrierFlags)
{
    TDrevina* a = Species("SM");
    TDrevina* b = Species("BK");
    TDrevina* c = Species("DB");
    EXPECT_FALSE(ExistujeJedinaProTO_P(&storey));
    b->m_c.FJedinaProTO_P = true;
    // Read by property name, so this also covers the path from the property to the function.
    EXPECT_TRUE(storey.GetPropertyBooleanByName(S("ExistujeJedinaProTO_P")));
    EXPECT_TRUE(Messages(ui).isEmpty());
    c->m_c.FJedinaProTO_P = true;
    EXPECT_TRUE(ExistujeJedinaProTO_P(&storey));
    EXPECT_EQ(Messages(ui),
        QStringList {S("Pozor v etáži \"") + storey.CeleOznaceni() + S("\" je TO_P zapsána u dvou dřevin")});
    ui.clear();
    for (TDrevina* d : {a, b, c}) d->m_c.FJedinaProTV_P = true;
    EXPECT_TRUE(ExistujeJedinaProTV_P(&storey));
    // The second and the third flagged species are each reported, the first is not.
    EXPECT_EQ(Messages(ui).size(), 2);
    EXPECT_TRUE(Messages(ui).front().endsWith(S(" je TV_P zapsána u dvou dřevin")));
    // Called with all three flags set, so the result shows which one survives.
    SmazVicenezJednuJedinouProTV_P(&storey);
    EXPECT_TRUE(a->m_c.FJedinaProTV_P);
    EXPECT_FALSE(b->m_c.FJedinaProTV_P);
    EXPECT_FALSE(c->m_c.FJedinaProTV_P);
}

TEST_F(Proposals, KindOfMeasure)
{
    // With a single species in the storey, its two volumes alone decide how the storey's thinning
    // and felling compare.
    TDrevina* d = Species("SM");
    const struct {
        int tv, to;
        double tvP, proP;
        int expected;
    } cases[] = {
        {5, 10, 2, 0, 10},  // less thinning than felling
        {10, 10, 2, 0, 11},
        {0, 0, 0.004, 0.004, 0},
        {0, 0, 0.004, 0.006, 12},
        {0, 0, 1.0, 0.5, 11},
        {0, 0, 1.0, 0.996, 12},
        {0, 0, 0, 0, 0},
    };
    // The rows follow the order of the decision. Equal volumes of 10 and 10 do not give 10,
    // because the comparison is strict. With TV_P 0.004 and PRO_P 0.006 the difference is
    // negative, but 0.006 exceeds 0.005 and gives 12.
    for (const auto& c : cases) {
        d->m_c.FDR_TV2 = c.tv;
        d->m_c.FDR_TO2 = c.to;
        storey.m_c.FTV_P = c.tvP;
        storey.m_c.FPRO_P = c.proP;
        NoteForestChange();  // the fields were written directly
        // Evaluated through the property name, as a caller using the column would do it.
        EXPECT_EQ(storey.GetPropertyLongIntByName(S("DruhVykonu")), c.expected)
            << c.tv << " " << c.to << " " << c.tvP << " " << c.proP;
    }
}

}  // namespace
