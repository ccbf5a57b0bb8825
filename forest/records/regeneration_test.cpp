// Clearings, the obligatory MZD by the unit's three modes and its stored
// forms, the regeneration-felling percentage, the DTO rules, the
// timber-removal code and the smaller storey and stand-group values.
//
// The regeneration-felling table rows used here (columns k = 1 ... 6):
//   row 1: 0 0 0 0 2 8;  row 4: 86 67 50 40 33 29;  row 5: 100 100 88 67 50 40;
//   row 7: 100 everywhere.
#include "forest/records/regeneration.h"

#include "core/model/properties.h"
#include "forest/codes/regenfelling.h"
#include "forest/element/storageoptions.h"
#include "platform/errors/exception.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::ScopedUi;

QString S(const char* t) { return QString::fromUtf8(t); }

// A unit whose storage options the test sets.
class TUnitWithOptions : public TLHC {
public:
    // OwnStorageOptions hands out the address of this member, so a flag changed in the middle of a
    // test counts from the next read on, with no reload.
    TNastaveniPHS m_options;
    const TNastaveniPHS* OwnStorageOptions() override { return &m_options; }
};

// Gives each test a full chain of owners: unit, Oddeleni "1", Dilec "a", Porost "1", stand group
// "1", storey "1". The rules under test look upwards from the storey for the unit's mode and
// options, the stand's HOS and the group's codes, so a lone TEtaz would get the defaults instead.
class Regeneration : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        // The chain has to be built from the top down: each accessor without a key, such as
        // Oddeleni(), is used to reach the record that SetNovyPrvek has just made.
        lhc->OddeleniMN()->SetNovyPrvek(S("1"));
        lhc->Oddeleni()->DilecMN()->SetNovyPrvek(S("a"));
        lhc->Oddeleni()->Dilec()->PorostMN()->SetNovyPrvek(S("1"));
        stand = lhc->Oddeleni()->Dilec()->Porost();
        stand->PorostniSkupinaMN()->SetNovyPrvek(S("1"));
        group = stand->PorostniSkupina();
        group->EtazMN()->SetNovyPrvek(S("1"));
        storey = group->Etaz();
        storey->SetPropertyStringByName(S("ETAZ"), S("1"));
        // Age 60 on an area of 1.0 is a neutral start: the storey is no clearing, and the age is
        // below the limit of 80 that several rules use.
        storey->m_c.FVEK = 60;
        storey->m_c.FETAZ_PS = 1.0;
    }
    // The storey as a clearing of the given area (age 0, no species, "-").
    void Clearing(double area)
    {
        // Species are not removed here. A test that has added one must empty the set first,
        // otherwise JeHolina stays false whatever the age and kind.
        storey->m_c.FVEK = 0;
        storey->m_c.FETAZ_PS = area;
        storey->Texts().Set(TEtaz_FZAL_DRUH, S("-"));
    }
    void AddSpecies() { storey->DrevinaMN()->SetNovyPrvek(S("SM")); }

    // Declared ahead of the unit and so destroyed after it: the records are taken down while the
    // headless interface is still installed.
    HeadlessUi ui;
    ScopedUi scoped {ui};
    std::unique_ptr<TUnitWithOptions> lhc = std::make_unique<TUnitWithOptions>();
    // These three point into the tree under lhc and own nothing; they are valid as long as lhc and
    // the records are.
    TPorost* stand = nullptr;
    TPorostniSkupina* group = nullptr;
    TEtaz* storey = nullptr;
};

TEST_F(Regeneration, ClearingIsAgeZeroWithoutSpeciesAndAnAfforestationKind)
{
    struct Case {
        qint32 age;
        bool species;
        const char* kind;
        bool expected;
    };
    // The first three rows are clearings. Each later row breaks one of the conditions: the kind,
    // the species or the age.
    const Case cases[] = {
        {0, false, "-", true},
        {0, false, "1", true},
        {0, false, "4", true},
        {0, false, "2", false},
        {0, false, " 1", false},  // compared as stored
        {0, false, "", false},
        {0, true, "-", false},
        {5, false, "-", false},
    };
    for (const Case& c : cases) {
        // A new storey without owners for each row: no species is carried over from the row
        // before, and the answer is shown to need the storey's own values alone.
        TEtaz e;
        e.m_c.FVEK = c.age;
        if (c.species) e.DrevinaMN()->SetNovyPrvek(S("SM"));
        e.Texts().Set(TEtaz_FZAL_DRUH, S(c.kind));
        EXPECT_EQ(JeHolina(&e), c.expected) << c.age << " '" << c.kind << "'";
        EXPECT_EQ(e.GetPropertyBooleanByName(S("JeHolina")), c.expected);
    }
}

TEST_F(Regeneration, PercentByAgeRotationAndRegenerationPeriod)
{
    struct Case {
        qint32 age, rotation, period, expected;
    };
    // Row = (age - rotation + 49) div 10, limited to 7, and a row below 1 gives 0. Column = period
    // / 10 rounded with halves to even, and a column outside 1 to 6 gives 0. For 105, 95, 30: 59
    // div 10 is row 5, column 3, hence 88.
    const Case cases[] = {
        {100, 100, 20, 67},                                    // row (0 + 49) div 10 = 4, column 2
        {100, 100, 30, 50}, {100, 100, 65, 29},                // Round(6.5) = 6: halves to even
        {100, 100, 15, 67},                                    // Round(1.5) = 2
        {100, 100, 25, 67},                                    // Round(2.5) = 2
        {100, 100, 75, 0},                                     // Round(7.5) = 8: outside 1 ... 6
        {100, 100, 0, 0}, {100, 100, 4, 0}, {30, 100, 20, 0},  // (30 - 100 + 49) div 10 = -2: row 0
        {200, 100, 20, 100},                                   // row 14 limited to 7
        {59, 100, 10, 0},                                      // 8 div 10 = 0
        {61, 100, 50, 2},                                      // row 1, column 5
        {105, 95, 30, 88},                                     // row 5, column 3
    };
    for (const Case& c : cases) {
        // The plain function is checked first, then the same numbers through the storey's columns,
        // so a failure shows whether the table or the reading of the fields is wrong.
        EXPECT_EQ(RegenerationFellingPercent(c.age, c.rotation, c.period), c.expected)
            << c.age << "/" << c.rotation << "/" << c.period;
        storey->m_c.FVEK = c.age;
        storey->m_c.FOBMYTI = c.rotation;
        storey->m_c.FOBN_DOBA = c.period;
        EXPECT_EQ(storey->GetPropertyLongIntByName(S("PROC_HS")), c.expected);
        EXPECT_EQ(storey->GetPropertyLongIntByName(S("ProcentoTODleObmObn")), c.expected);
        // Not entered: the percentage; entered: the stored value.
        storey->m_c.FM_TEZ_PROC = -1;
        EXPECT_EQ(storey->GetPropertyLongIntByName(S("M_TEZ_PROC")), c.expected);
        // 15 is not a value of the table rows used here, so it can only come from the stored
        // field. An entered value wins even where the table gives 0.
        storey->m_c.FM_TEZ_PROC = 15;
        EXPECT_EQ(storey->GetPropertyLongIntByName(S("M_TEZ_PROC")), 15);
    }
}

TEST_F(Regeneration, MzdObligatoryByTheGeneralRules)
{
    struct Case {
        TZpusobVyplneniPovinnehoMZD mode;
        qint32 age;
        double toP;
        qint32 regenerationStart;
        const char* hos;
        bool expected;
    };
    // The limits shown by the rows: age must be over 80, so 80 itself does not count; TO_P counts
    // from 0.005 but not at 0.004; the start of regeneration counts once the age equals it, and a
    // start of 0 means none. A HOS of blanks is the same as no HOS. In the last two rows PROC_HS
    // is row (70 - 60 + 49) div 10 = 5, column 2, which is 100.
    const Case cases[] = {
        {normalne, 81, 0, 0, "", true},
        {normalne, 80, 0.004, 0, "", false},
        {normalne, 80, 0.005, 0, "", true},
        {normalne, 50, 0, 50, "", true},
        {normalne, 49, 0, 50, "", false},
        {normalne, 0, 0, 0, "X", true},  // a stand with HOS, age 0
        {normalne, 0, 0, 0, " ", false},
        // Age 70, rotation 60, period 20: PROC_HS 100 only counts in "dleTorkvy".
        {normalne, 70, 0, 0, "", false},
        {dleTorkvy, 70, 0, 0, "", true},
    };
    // With a species present the storey cannot be a clearing, so in the two rows of age 0 the HOS
    // text alone decides.
    AddSpecies();
    for (const Case& c : cases) {
        // The storey, stand and unit are shared by all rows, so every input is written again each
        // time, the empty HOS included; a leftover "X" would make later rows true.
        lhc->FZpusobVyplneniPovinnehoMZD = c.mode;
        storey->m_c.FVEK = c.age;
        storey->m_c.FTO_P = c.toP;
        storey->m_c.FPOC_OBNOVY = c.regenerationStart;
        storey->m_c.FOBMYTI = 60;
        storey->m_c.FOBN_DOBA = 20;
        stand->Texts().Set(TPorost_FHOS, S(c.hos));
        EXPECT_EQ(MusiBytMZD(storey), c.expected) << int(c.mode) << " age " << c.age << " TO_P " << c.toP;
    }
    // A clearing always needs one in these modes.
    lhc->FZpusobVyplneniPovinnehoMZD = normalne;
    TEtaz& e = *storey;
    // The species must go before Clearing is called. The last row left HOS empty and TO_P and the
    // start of regeneration at 0, so being a clearing is the one reason left for a true answer.
    e.DrevinaMN()->SmazVsechnyPrvkyVMnozine();
    // An area as small as 0.01 is enough here; the 2011 mode also looks at the size of the
    // clearing.
    Clearing(0.01);
    EXPECT_TRUE(MusiBytMZD(&e));
}

TEST_F(Regeneration, MzdObligatoryByThe2011Rule)
{
    lhc->FZpusobVyplneniPovinnehoMZD = dleKobranky2011;
    struct Case {
        double area;
        qint32 mzd;
        double toP;
        bool expected;
    };
    // In this mode a clearing needs an MZD when its area is over 0.08 (0.08 itself is not enough)
    // or when a value is already entered. Entered means anything but -1, so 0 counts as well.
    const Case cases[] = {
        {0.08, -1, 0, false}, {0.081, -1, 0, true}, {0.05, 20, 0, true},
        {0.05, -1, 0.01, false},  // a small clearing without MZD: TO_P does not count
        {0.05, 0, 0, true},       // 0 is an entered value
    };
    for (const Case& c : cases) {
        Clearing(c.area);
        storey->m_c.FMZD = c.mzd;
        storey->m_c.FTO_P = c.toP;
        EXPECT_EQ(storey->GetPropertyBooleanByName(S("MusiBytMZD")), c.expected) << c.area << " " << c.mzd;
    }
    // A stand with species: age over 80, a felling area, or the start of
    // regeneration reached (the management set allows felling: no list).
    AddSpecies();
    storey->m_c.FMZD = -1;
    storey->m_c.FTO_P = 0;
    storey->m_c.FVEK = 81;
    EXPECT_TRUE(MusiBytMZD(storey));
    // Age 60 with nothing else set is the false baseline. Each reason below is added alone and
    // taken back before the next one, so that no answer can come from an earlier reason.
    storey->m_c.FVEK = 60;
    EXPECT_FALSE(MusiBytMZD(storey));
    storey->m_c.FPOC_OBNOVY = 60;
    EXPECT_TRUE(MusiBytMZD(storey));
    storey->m_c.FPOC_OBNOVY = 0;
    storey->m_c.FTO_P = 0.005;
    EXPECT_TRUE(MusiBytMZD(storey));
    // The HOS rule belongs to the general modes only.
    storey->m_c.FTO_P = 0;
    // Age 0 with HOS "X" is the combination that gives true in the mode normalne; with the species
    // present it is not a clearing either, so nothing is left to oblige it.
    storey->m_c.FVEK = 0;
    stand->Texts().Set(TPorost_FHOS, S("X"));
    EXPECT_FALSE(MusiBytMZD(storey));
}

TEST_F(Regeneration, MzdStoredFormsAndExchangeForm)
{
    AddSpecies();
    // Written as text, stored as a number. All the MZD columns read the one field FMZD and differ
    // in how they show -1: MZD gives -1, MZDi gives 0, MZDs gives an empty text.
    storey->SetPropertyStringByName(S("MZDs"), S("25"));
    EXPECT_EQ(storey->m_c.FMZD, 25);
    EXPECT_EQ(storey->GetPropertyLongIntByName(S("MZD")), 25);
    EXPECT_EQ(storey->GetPropertyLongIntByName(S("MZDi")), 25);
    storey->SetPropertyStringByName(S("MZDs"), S("  "));
    EXPECT_EQ(storey->m_c.FMZD, -1);
    EXPECT_EQ(storey->GetPropertyLongIntByName(S("MZD")), -1);
    EXPECT_EQ(storey->GetPropertyLongIntByName(S("MZDi")), 0);
    EXPECT_EQ(storey->GetPropertyStringByName(S("MZDs")), QString());
    // MZDi still takes a value (model files written while it was the
    // stored name hold it).
    storey->SetPropertyLongIntByName(S("MZDi"), 40);
    EXPECT_EQ(storey->GetPropertyLongIntByName(S("MZD")), 40);
    // Not a number: the conversion error, nothing stored.
    storey->m_c.FMZD = 30;
    EXPECT_THROW(SetMZDs(storey, S("3x")), Exception);
    EXPECT_EQ(storey->m_c.FMZD, 30);

    // The exchange form: only when an MZD is obligatory ("0" when not entered).
    lhc->FZpusobVyplneniPovinnehoMZD = normalne;
    // Age 90 makes the MZD obligatory by the rule of over 80 years, and age 40 below takes that
    // away; the stored value itself has no part in this decision.
    storey->m_c.FVEK = 90;
    EXPECT_EQ(storey->GetPropertyStringByName(S("MZD_xml")), S("30"));
    storey->m_c.FMZD = -1;
    EXPECT_EQ(MZD_xml(storey), S("0"));
    storey->m_c.FVEK = 40;
    // An entered 30 is still left out of the exchange form, because at this age no MZD is
    // obligatory.
    storey->m_c.FMZD = 30;
    EXPECT_EQ(MZD_xml(storey), QString());
    // With the option, an obligatory MZD not entered is exported empty.
    storey->m_c.FVEK = 90;
    storey->m_c.FMZD = -1;
    lhc->m_options.VMzdNeexportovatMezeruJakoNuluAniKdyzMZDMusiByt = true;
    EXPECT_EQ(MZD_xml(storey), QString());
    // The option concerns a value not entered. A stored 0 is an entered value and is still
    // exported as "0".
    storey->m_c.FMZD = 0;
    EXPECT_EQ(MZD_xml(storey), S("0"));
    // Writing is not subject to the condition that reading has: the text goes straight to FMZD,
    // obligatory or not.
    storey->SetPropertyStringByName(S("MZD_xml"), S("12"));
    EXPECT_EQ(storey->m_c.FMZD, 12);
    EXPECT_EQ(storey->GetPropertyStringByName(S("VsechnyMZDr1")), QString());
}

TEST_F(Regeneration, MzdShareWithoutSpeciesAfforestationOrManagementSet)
{
    // No species, no afforestation, HS empty or "0": nothing is asked of the decree.
    for (const char* hs : {"", "0", " 0 "}) {
        storey->Texts().Set(TEtaz_FHS, S(hs));
        EXPECT_EQ(storey->GetPropertyLongIntByName(S("MZDDleHS")), 0) << hs;
    }
    // Without afforestation rows the afforestation share is full.
    EXPECT_EQ(MZDzeZales(storey), 100);
}

TEST_F(Regeneration, RegenerationFellingForTheDtoReports)
{
    struct Case {
        qint32 age;
        double toP;
        const char* reason;
        bool expected;
    };
    // The fixture's storey has an area of 1.0. At age 120 a TO_P equal to it is not enough, while
    // 1.002 is, and so is reason "3" or "6", blanks ignored. At age 50 the small area 0.002 is
    // enough and 0.001 is not. At age 80 even 0.5 is not enough.
    const Case cases[] = {
        {120, 1.0, "", false},
        {120, 1.002, "", true},
        {120, 1.0, "3", true},
        {120, 1.0, " 6", true},
        {120, 1.0, "7", false},
        {120, 0.0, "x", false},
        {50, 0.002, "", true},
        {50, 0.001, "", false},
        {80, 0.5, "", false},
    };
    for (const Case& c : cases) {
        storey->m_c.FVEK = c.age;
        storey->m_c.FTO_P = c.toP;
        storey->Texts().Set(TEtaz_FTO_DUVOD, S(c.reason));
        EXPECT_EQ(storey->GetPropertyBooleanByName(S("MusiBytDTO")), c.expected) << c.age << " " << c.toP;
    }
    // Without a management-set list and code lists every set takes part.
    storey->Texts().Set(TEtaz_FHS, S("21"));
    EXPECT_TRUE(HS_JdeDoSestavDTO(storey));
    EXPECT_TRUE(PovolenaTezbaDleObmytiHS(storey));
}

TEST_F(Regeneration, TimberRemovalCodeFromCategoriesStatusesAndProtection)
{
    EXPECT_EQ(storey->GetPropertyStringByName(S("ODVOZ_TEZ")), S("D"));
    // With the option the management set decides: no list, the default "D".
    lhc->m_options.ODVOZ_TEZzHS = true;
    EXPECT_EQ(ODVOZ_TEZ(storey), S("D"));
    // The option must be off again: with it the code comes from the management set, and the
    // categories, statuses and codes below would not be tested.
    lhc->m_options.ODVOZ_TEZzHS = false;
    // A protection code text without a digit 1 to 9 changes nothing.
    group->SetPropertyStringByName(S("NPP_KOD"), S("0"));
    EXPECT_EQ(ODVOZ_TEZ(storey), S("D"));

    stand->Kategorie1Mn()->SetNovyPrvek(S("10"));
    stand->Kategorie1Mn()->Current()->SetPropertyStringByName(S("KATEGORIE"), S("10"));
    EXPECT_EQ(ODVOZ_TEZ(storey), S("D"));
    // Category "10" stays in the set beside "21a", so a single category asking for "I" is enough.
    stand->Kategorie1Mn()->SetNovyPrvek(S("21a"));
    stand->Kategorie1Mn()->Current()->SetPropertyStringByName(S("KATEGORIE"), S("21a"));
    EXPECT_EQ(ODVOZ_TEZ(storey), S("I"));
    // Emptied so that the statuses below start from "D" and cannot get their "I" from a category.
    stand->Kategorie1Mn()->SmazVsechnyPrvkyVMnozine();

    struct Status {
        const char* code;
        bool ardvel;
        const char* expected;
    };
    // Status "2" is the one row pair where the unit's flag FVerzeProArdvel changes the answer,
    // from "I" to "D".
    const Status statuses[] = {
        {"6", false, "I"},
        {"10", false, "I"},
        {"11", false, "I"},
        {"2", false, "I"},
        {"2", true, "D"},
        {"3", false, "D"},
        {"12", false, "D"},
    };
    for (const Status& s : statuses) {
        lhc->m_c.FVerzeProArdvel = s.ardvel;
        // The set is emptied in each turn, so exactly one status is present when the code is read.
        stand->ZvlStMn()->SmazVsechnyPrvkyVMnozine();
        stand->ZvlStMn()->SetNovyPrvek(S(s.code));
        stand->ZvlStMn()->Current()->Texts().Set(TZvlSt_FZVL_STATUT, S(s.code));
        EXPECT_EQ(ODVOZ_TEZ(storey), S(s.expected)) << s.code << " " << s.ardvel;
    }
    stand->ZvlStMn()->SmazVsechnyPrvkyVMnozine();

    struct Field {
        void (*set)(TPorostniSkupina*);
    };
    // Lambdas without captures, as the field is a plain function pointer. Each sets one protection
    // code. NPP_KOD is a text: "105" counts because it holds a digit from 1 to 9, "0" does not.
    const Field fields[] = {
        {[](TPorostniSkupina* g) { g->m_cPlosny.FPP_KOD = 3; }},
        {[](TPorostniSkupina* g) { g->m_cPlosny.FPR_KOD = 1; }},
        {[](TPorostniSkupina* g) { g->m_cPlosny.FCHKO_Z_KOD = 1; }},
        {[](TPorostniSkupina* g) { g->m_cPlosny.FNP_Z_KOD1 = 1; }},
        {[](TPorostniSkupina* g) { g->SetPropertyStringByName(S("NPP_KOD"), S("105")); }},
    };
    for (const Field& f : fields) {
        // All five codes are cleared and "D" is asserted before the row sets its own, so an "I"
        // afterwards is due to that code alone. ASSERT stops the test here, since the rest would
        // prove nothing from a wrong start.
        group->m_cPlosny.FPP_KOD = group->m_cPlosny.FPR_KOD = 0;
        group->m_cPlosny.FCHKO_Z_KOD = group->m_cPlosny.FNP_Z_KOD1 = 0;
        group->SetPropertyStringByName(S("NPP_KOD"), S("0"));
        ASSERT_EQ(ODVOZ_TEZ(storey), S("D"));
        f.set(group);
        EXPECT_EQ(ODVOZ_TEZ(storey), S("I"));
    }
}

TEST_F(Regeneration, NeighbourFlagIndexLettersAndDtoNotes)
{
    struct Case {
        const char* before;
        const char* written;
        const char* stored;
    };
    // "a" with or without blanks is stored as "A", and blanks alone clear the flag. Any other text
    // is ignored: "X" does not clear a stored "A", and "N" is not stored.
    const Case cases[] = {
        {"", "a", "A"},
        {"", " A ", "A"},
        {"A", "", ""},
        {"A", "   ", ""},
        {"A", "X", "A"},
        {"", "N", ""},
    };
    for (const Case& c : cases) {
        // The starting value goes straight into the text store, past the column's writing rule
        // that the next line tests.
        storey->Texts().Set(TEtaz_FEtVedle, S(c.before));
        storey->SetPropertyStringByName(S("EtVedle"), S(c.written));
        EXPECT_EQ(storey->Texts().Get(TEtaz_FEtVedle), S(c.stored)) << c.before << "<-" << c.written;
    }

    struct Mark {
        const char* mark;
        bool expected;
    };
    // The letter is looked for inside the mark, so "1v" counts, while another letter or a bare
    // number does not.
    for (const Mark& m : {Mark {"1v", true}, Mark {"2z", true}, Mark {"1a", false}, Mark {"3", false}}) {
        storey->SetPropertyStringByName(S("ETAZ"), S(m.mark));
        EXPECT_EQ(storey->GetPropertyBooleanByName(S("JeIndex_vxyz")), m.expected) << m.mark;
    }

    struct Note {
        const char* text;
        bool present;
        const char* dto;
    };
    // Blanks inside the cut are kept. In the last note the text after the first "DTO:" is " x DTO:
    // y NMD: z", and cutting before "NMD:" leaves " x DTO: y "; the second "DTO:" stays as plain
    // text. A note with "NMD:" alone is present but has no DTO text.
    const Note notes[] = {
        {"slova DTO: jen tady NMD: dalsi", true, " jen tady "},
        {"DTO:do konce", true, "do konce"},
        {"NMD: jen NMD", true, ""},
        {"nic", false, ""},
        {"a DTO: x DTO: y NMD: z", true, " x DTO: y "},
    };
    for (const Note& n : notes) {
        group->Texts().Set(TPorostniSkupina_FPSK_TEXT, S(n.text));
        EXPECT_EQ(group->GetPropertyBooleanByName(S("JePritomenNMD_DTO")), n.present) << n.text;
        EXPECT_EQ(group->GetPropertyStringByName(S("DTO_Text")), S(n.dto)) << n.text;
    }
}

}  // namespace
