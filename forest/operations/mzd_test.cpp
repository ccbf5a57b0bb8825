/*
 * Checks the MZD operations and decree functions on small compartments built in memory. The fill
 * tests give storeys a recognisable MZD such as 55 or 40, run one operation and see which values
 * were overwritten; the afforestation test also compares rows, area and the deleted-children set.
 * The collecting test looks at the order of the code list and at the count reported through the
 * operation table. The decree test compares basic and excess shares with figures worked out by
 * hand.
 */
#include "forest/operations/mzd.h"

#include "forest/operations/optable.h"
#include "forest/operations/smallcompartment_test.h"
#include "forest/records/regeneration.h"
#include "forest/records/storeyareas.h"
#include "forest/rules/parkrules.h"

#include <gtest/gtest.h>

namespace {

// A storey that must state an MZD (older than 80 years).
TEtaz* Obliged(TSmallCompartment& c, TPorostniSkupina* g, const char* etaz, const char* hs)
{
    TEtaz* e = TSmallCompartment::WithMarks(c.Storey(g, etaz));
    e->m_c.FVEK = 90;
    e->Texts().Set(TEtaz_FHS, S(hs));
    c.Species(e, "SM", 100);
    return e;
}

// Four storeys differ in one respect each: stated, unstated, blue and too young. The three fills
// run over the same storeys, so each run shows which of them the variant leaves alone.
TEST(MzdFillTest, VariantsRespectStatedValuesAndBlueMarks)
{
    TSmallCompartment c;
    TPorostniSkupina* g = c.Group("1");
    TEtaz* plain = Obliged(c, g, "1", "245");
    TEtaz* unstated = Obliged(c, g, "2", "245");
    TEtaz* blue = Obliged(c, g, "3", "245");
    TEtaz* young = Obliged(c, g, "4", "245");
    // Age 20 lifts the obligation, so no variant may touch this storey although its HS is the
    // same.
    young->m_c.FVEK = 20;
    ASSERT_FALSE(MusiBytMZD(young));
    ASSERT_TRUE(MusiBytMZD(plain));
    SetBarva(blue, S("MZDs"), clAqua);
    ASSERT_TRUE(IsBlueMark(blue, "MZDs"));
    const qint32 decree = MZDDleHS(plain);
    // With a decree value of 55 the cases could not tell a kept MZD from a filled one.
    ASSERT_NE(decree, 55);
    struct Case {
        void (*op)(TOddeleni&);
        qint32 plain, unstated, blue;
    };
    const Case cases[] = {
        {&DoplnMZDDleHS, decree, decree, decree},
        {&DoplnMZDKdeNeni, 55, decree, 55},
        {&DoplnMZDDleHSkde999aNeniModre, decree, decree, 55},
    };
    for (const Case& k : cases) {
        // The preceding case has overwritten the values, so they are set anew before each run.
        for (TEtaz* e : {plain, blue, young}) e->m_c.FMZD = 55;
        unstated->m_c.FMZD = -1;
        k.op(c.o);
        EXPECT_EQ(plain->m_c.FMZD, k.plain);
        EXPECT_EQ(unstated->m_c.FMZD, k.unstated);
        EXPECT_EQ(blue->m_c.FMZD, k.blue);
        EXPECT_EQ(young->m_c.FMZD, 55);
        EXPECT_FALSE(plain->BylEditovan());
    }
}

TEST(MzdFillTest, ProtectionForestTypes)
{
    struct Case {
        const char* lt;
        qint32 poKod;
        qint32 expected;
    };
    // Each case that stays at 40 fails one condition: 6Q and r are too short, 3B1 has the wrong
    // second character, and 3R1 has no protection code.
    const Case cases[] = {{"2R1", 1, 15}, {"6Q", 1, 40}, {"1GA", 2, 15}, {"3T4", 1, 15}, {"3B1", 1, 40},
        {"3R1", 0, 40}, {"r", 1, 40}};
    for (const Case& k : cases) {
        TSmallCompartment c;
        TPorostniSkupina* g = c.Group("1");
        g->Texts().Set(TLesniPlosnyPrvek_FLT, S(k.lt));
        g->m_cPlosny.FPO_KOD = k.poKod;
        TEtaz* e = Obliged(c, g, "1", "245");
        // Any value other than 15 would do; 40 shows that the storey was left alone.
        e->m_c.FMZD = 40;
        DoplnMZDvOchrAtypech(c.o);
        EXPECT_EQ(e->m_c.FMZD, k.expected) << k.lt;
    }
}

// The afforestation rows in set order as "species share", for instance "BO 90", so that a whole
// set compares as one list.
QStringList Rows(TEtaz* e)
{
    QStringList out;
    TZalesneniMN* zs = e->ZalesneniMN();
    for (int i = 0; i < zs->Count(); ++i) {
        TZalesneni* z = zs->At(i);
        out << z->GetPropertyStringByName(S("ZAL_DR")).trimmed() + S(" ") + QString::number(z->m_c.FZAL_DR_P);
    }
    return out;
}

TEST(MzdFillTest, SpecialTargetsReplaceAfforestationAboveTheLimit)
{
    struct Case {
        const char* hs;
        double rowA, rowB;  // areas of two rows BK 60 % and SM 40 %
        bool blue;
        qint32 mzd;
        QStringList rows;
    };
    const QStringList kept {S("BK 60"), S("SM 40")};
    // Each of the two limits is met once exactly and passed once: 0.05 + 0.045 = 0.095 ha stays,
    // 0.06 + 0.04 = 0.10 ha is replaced. Targets 40 and 41 change the MZD only, however large the
    // area, and target 45 changes nothing.
    const Case cases[] = {
        {"125", 0.10, 0.05, false, 10, kept},  // exactly 0.15 ha: kept
        {"135", 0.10, 0.06, false, 10, {S("BO 90"), S("DB 5"), S("BR 5")}},
        {"265", 0.05, 0.045, false, 20, kept},
        {"275", 0.06, 0.04, false, 20, {S("BO 80"), S("DB 10"), S("BR 10")}},
        {"405", 1.0, 1.0, false, 30, kept},
        {"415", 1.0, 1.0, false, 30, kept},
        {"135", 0.10, 0.06, true, 55, kept},
        {"455", 1.0, 1.0, false, 55, kept},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.hs) + (k.blue ? " blue" : ""));
        TSmallCompartment c;
        TEtaz* e = Obliged(c, c.Group("1"), "1", k.hs);
        e->SetPuvodni_oznaceni(S("1"));  // as read from storage
        e->m_c.FMZD = 55;
        // Another colour than in the variants test; this one has to protect the storey too.
        if (k.blue) SetBarva(e, S("MZDs"), clFuchsia);
        c.Afforestation(e, "BK", 60, k.rowA);
        c.Afforestation(e, "SM", 40, k.rowB);
        // Taken before the run, because the new rows must add up to the area of the old ones.
        const double area = PlochaZalesneni(e);
        DoplnMZDSpecialne(c.o);
        EXPECT_EQ(e->m_c.FMZD, k.mzd);
        EXPECT_EQ(Rows(e), k.rows);
        EXPECT_NEAR(PlochaZalesneni(e), area, 1e-9);
        // Replaced rows wait in the deleted-children set.
        EXPECT_EQ(e->SmazanyZalesneniMN()->Count(), k.rows == kept ? 0 : 2);
    }
}

TEST(MzdCollectTest, PairsAreAddedOnceInSortedOrder)
{
    TSmallCompartment c;
    TMZDHospSoubMN* set = c.kavra->MZDHospSoubMN();
    // This pair also occurs in the compartment below; its MZD of 20 shows later whether the record
    // was kept or replaced.
    set->Pridej(S("45"), 20, S("3B1"), S("BK"));
    struct Pair {
        const char *psk, *lt, *hs;
    };
    // Of the five pairs 45/3B1 is already in the set and 61/1A1 comes twice, so three are added.
    // They arrive unsorted and reach the end, the front and the middle of the set in turn.
    for (const Pair& p : {Pair {"1", "1A1", "61"}, Pair {"2", "3B1", "45"}, Pair {"3", "1A1", "21"},
             Pair {"4", "2B1", "45"}, Pair {"5", "1A1", "61"}}) {
        TPorostniSkupina* g = c.Group(p.psk);
        g->Texts().Set(TLesniPlosnyPrvek_FLT, S(p.lt));
        c.Storey(g)->Texts().Set(TEtaz_FHS, S(p.hs));
    }
    VyberMzdHsLTADoplndoMZDHospSoubMN(c.o);
    QStringList keys;
    for (int i = 0; i < set->Count(); ++i) keys << dynamic_cast<TMZDHospSoub*>(set->Get(i))->CISLOHS_LTSLT();
    // Each key is the HS filled with zeros to eight characters and the type filled with blanks to
    // five.
    EXPECT_EQ(
        keys, QStringList({S("000000211A1  "), S("000000452B1  "), S("000000453B1  "), S("000000611A1  ")}));
    // The row that was there keeps its values.
    auto* old = dynamic_cast<TMZDHospSoub*>(set->Get(2));
    EXPECT_EQ(old->m_c.FMZD, 20);
    // Through the table: a counting run that reports the pairs it added.
    const TOperation* op = FindOperation(S("VyberMzdHsLTADoplndoMZDHospSoubMN"));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->kind, TOperationKind::Count);
    TOperationArgs args;
    // The only pair still absent, as the earlier groups are all in the set by now; hence a result
    // of 1 and a count of 4 + 1.
    c.Storey(c.Group("6"))->Texts().Set(TEtaz_FHS, S("11"));
    op->run(c.o, args);
    EXPECT_EQ(args.result, 1);
    EXPECT_EQ(set->Count(), 5);
    // Into an empty set the first pair goes as it is.
    TSmallCompartment d;
    // Covers the branch that adds without searching, since an empty set has no nearest record.
    d.Storey(d.Group("1"))->Texts().Set(TEtaz_FHS, S("21"));
    VyberMzdHsLTADoplndoMZDHospSoubMN(d.o);
    ASSERT_EQ(d.kavra->MZDHospSoubMN()->Count(), 1);
}

TEST(MzdDecreeTest, BasicShareAndCountedShareAboveIt)
{
    struct Sp {
        const char* code;
        int zast;
    };
    struct Case {
        const char* hs;
        std::vector<Sp> species;
        qint32 basic, above;
    };
    // Target 29 has base 70. DB 80 and JV 10 give 90 - 70 = 20; DB 85 is capped at 80 and gives
    // the same 20. In the third case SM has the largest share but does not count, so 15 - 70 =
    // -55. For target 13, 20 + 20 - 15 = 25.
    const Case cases[] = {
        {"295", {{"DB", 80}, {"JV", 10}, {"SM", 10}}, 70, 20},
        {"295", {{"DB", 85}, {"JV", 10}, {"SM", 5}}, 70, 20},
        {"295", {{"SM", 85}, {"DB", 15}}, 70, -55},
        // target 2 is even and counts as 3: basic 0, fir JR counted
        {"025", {{" jr ", 30}, {"SM", 70}}, 0, 30},
        {"135", {{"BK", 20}, {"DB", 20}, {"SM", 60}}, 15, 25},
        // a target the decree does not list
        {"995", {{"BK", 100}}, 0, 0},
    };
    for (const Case& k : cases) {
        TSmallCompartment c;
        TEtaz* e = c.Storey(c.Group("1"));
        e->Texts().Set(TEtaz_FHS, S(k.hs));
        for (const Sp& s : k.species) c.Species(e, s.code, s.zast);
        EXPECT_EQ(ZakladniMZDDleCilHS(*e), k.basic) << k.hs;
        EXPECT_EQ(procentoMZDProVladNariz(*e), k.above) << k.hs;
    }
    // Target 1: the storey's own decree MZD is the basic share.
    TSmallCompartment c;
    TEtaz* e = c.Storey(c.Group("1"));
    // HS 15 is target 1, whose row holds -1 instead of a share. The expected value is therefore
    // computed, not written down.
    e->Texts().Set(TEtaz_FHS, S("15"));
    c.Species(e, "BK", 100);
    EXPECT_EQ(ZakladniMZDDleCilHS(*e), MZDDleHS(e));
}

TEST(MzdFillTest, TheOperationsAreInTheTable)
{
    // Operations are looked up by these exact names, so renaming one in the table breaks its
    // callers.
    for (const char* n : {"DoplnMZDDleHS", "DoplnMZDKdeNeni", "DoplnMZDDleHSkde999aNeniModre",
             "DoplnMZDvOchrAtypech", "DoplnMZDSpecialne", "VyberMzdHsLTADoplndoMZDHospSoubMN"})
        EXPECT_TRUE(FindOperation(S(n))) << n;
}

}  // namespace
