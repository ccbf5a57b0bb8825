// Row, mark and navigation actions written by name on a small unit: rows
// are added once, marks normalised and duplicates renamed (the search for a
// free mark always ends), the current species moves and the grid switches
// read back.
#include "forest/flat/flatactions.h"
#include "forest/flat/flatacts_test.h"

#include "forest/records/shares.h"
#include "forest/records/storeyareas.h"

#include <gtest/gtest.h>

namespace {

using Kind = dx::ui::Interaction::Kind;

// Adds nothing to its base; it gives these tests a suite name of their own.
class FlatRowActions : public FlatActionTest { };

// Goes through three states in order: no storey, a storey without a blank row, and a storey whose
// blank row already exists.
TEST_F(FlatRowActions, AnEmptySpeciesRowIsAddedOnceAndNeedsAStorey)
{
    Act("PridejDrevinu");
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Napřed přidej etáž")});
    // Fails if the action looks the storey up with a getter that creates one.
    EXPECT_EQ(group->EtazMN()->Count(), 0) << "no storey may be made for it";

    TEtaz* e = AddStorey(QStringLiteral(" 1 "));
    AddSpecies(e, QStringLiteral("SM "), 60);
    AddSpecies(e, QStringLiteral("BK "), 30);
    // Drops the message of the first part, so that the check for no messages below speaks for the
    // second call alone.
    ui.clear();
    Act("PridejDrevinu");
    ASSERT_EQ(e->DrevinaMN()->Count(), 3);
    // The added row is expected to be the current one, with a blank species code and the storey's
    // id as its link.
    TDrevina* added = e->DrevinaMN()->Current();
    EXPECT_EQ(added->DR_ZKR(), QStringLiteral("   "));
    EXPECT_EQ(added->Vazba(), e->RId());
    EXPECT_TRUE(Messages().isEmpty());
    // The blank row from the previous call is still there, so the count stays at 3 and the user is
    // told.
    Act("PridejDrevinu");
    EXPECT_EQ(e->DrevinaMN()->Count(), 3);
    EXPECT_EQ(Messages(),
        QStringList {
            QStringLiteral("Prázdný dřevinný řádek existuje. Zobrazuji existujicí dřevinný řádek.")});
}

TEST_F(FlatRowActions, OfferingTheRemainingShareGivesItToTheNewSpecies)
{
    TEtaz* e = AddStorey(QStringLiteral(" 1 "));
    AddSpecies(e, QStringLiteral("SM "), 60);
    AddSpecies(e, QStringLiteral("BK "), 30);
    Act("NastavNabizetZast100");
    Act("PridejDrevinu");
    // The switch is set through a free function and not held in the accessor, so the test puts it
    // back itself, before the checks.
    SetNabizetZast100(false);
    TDrevina* added = e->DrevinaMN()->Current();
    // 100 - 60 - 30 leaves 10 for the new species, and the colour marks it as filled in.
    EXPECT_EQ(Int(added, "ZAST"), 10);
    EXPECT_EQ(Colour(added, "ZAST"), clAqua);
}

TEST_F(FlatRowActions, TheQuestionAddsASpeciesOnlyOnYes)
{
    TEtaz* e = AddStorey(QStringLiteral(" 1 "));
    // Each answer is queued before the action that asks for it: first no, which must leave the
    // storey empty, then yes.
    ui.queueYesNo(false);
    Act("ZeptejSeAPridejDrevinu");
    EXPECT_EQ(e->DrevinaMN()->Count(), 0);
    ui.queueYesNo(true);
    Act("ZeptejSeAPridejDrevinu");
    EXPECT_EQ(e->DrevinaMN()->Count(), 1);
    const auto asked = ui.interactions(Kind::AskTwoButton);
    // Both runs must have asked. The size is asserted because the next lines index into the list.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Dotaz"));
    // The two breaks at the end come from the two empty lines that FlatZeptejSe joins on.
    EXPECT_EQ(asked[0].text, QStringLiteral("Mám přidat další dřevinu ?\n\n"));
}

TEST_F(FlatRowActions, AfforestationRowsGetTheMissingShareOrArea)
{
    TEtaz* e = AddStorey(QStringLiteral(" 1 "));
    // One row with share 70 and area 0.7 out of 1.0 leaves 30 to be given out by share.
    e->SetPropertyFloatByName(QStringLiteral("ZAL_P_TAX"), 1.0);
    e->ZalesneniMN()->SetNovyPrvek(QStringLiteral("BK "));
    TZalesneni* first = e->ZalesneniMN()->Current();
    first->SetPropertyStringByName(QStringLiteral("ZAL_DR"), QStringLiteral("BK "));
    first->SetPropertyLongIntByName(QStringLiteral("ZAL_DR_P"), 70);
    first->SetPropertyFloatByName(QStringLiteral("ZAL_P"), 0.7);

    Act("PridejZalesneni");
    ASSERT_EQ(e->ZalesneniMN()->Count(), 2);
    TZalesneni* added = e->ZalesneniMN()->Current();
    EXPECT_EQ(Int(added, "ZAL_DR_P"), 30);
    EXPECT_EQ(Colour(added, "ZAL_DR_P"), clAqua);
    EXPECT_EQ(added->Vazba(), e->RId());
    // The blank row made by share also blocks the action by area: both use the same blank key, so
    // there is no third row, just the message.
    Act("PridejZalesneniPL");
    EXPECT_EQ(e->ZalesneniMN()->Count(), 2);
    EXPECT_EQ(Messages(),
        QStringList {QStringLiteral(
            "Prázdný řádek dřeviny zalesnění existuje. Zobrazuji existujicí dřevinný řádek.")});

    // By area: a second storey whose one row covers 0.25 of 1.0 ha.
    TEtaz* f = AddStorey(QStringLiteral(" 2 "));
    f->SetPropertyFloatByName(QStringLiteral("ZAL_P_TAX"), 1.0);
    f->ZalesneniMN()->SetNovyPrvek(QStringLiteral("DB "));
    f->ZalesneniMN()->Current()->SetPropertyFloatByName(QStringLiteral("ZAL_P"), 0.25);
    // The action works on the current storey, so this relies on the storey added last being
    // current. Expected is 1.0 - 0.25 = 0.75.
    Act("PridejZalesneniPL");
    ASSERT_EQ(f->ZalesneniMN()->Count(), 2);
    EXPECT_NEAR(Dbl(f->ZalesneniMN()->Current(), "ZAL_P"), 0.75, 1e-9);
    // The colour is looked up under ZAL_P_st, the name the action uses for the area, and not under
    // ZAL_P.
    EXPECT_EQ(Colour(f->ZalesneniMN()->Current(), "ZAL_P_st"), clAqua);
}

TEST_F(FlatRowActions, DamagesAreAddedToTheSpeciesAndCodeZeroRemoved)
{
    // Run before any storey or species exists, so it must end with the message.
    Act("PridejPoskozeni");
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Napřed přidej dřevinu")});

    TEtaz* e = AddStorey(QStringLiteral(" 1 "));
    TDrevina* d = AddSpecies(e, QStringLiteral("SM "), 100);
    Act("PridejPoskozeni");
    ASSERT_EQ(d->PoskozeniMN()->Count(), 1);
    EXPECT_EQ(d->PoskozeniMN()->At(0)->Vazba(), d->RId());
    // The blank damage row is found again: the count stays at 1 and no second row appears.
    Act("PridejPoskozeni");
    EXPECT_EQ(d->PoskozeniMN()->Count(), 1);

    // Together with the loop below this gives the codes 0, 26, 0, 17. The zero rows stand first
    // and between two others, so a removal that skips rows or changes their order would show.
    d->PoskozeniMN()->At(0)->SetPropertyLongIntByName(QStringLiteral("POSKOZ_D"), 0);
    for (const auto& [key, code] : {std::pair {"26", 26}, std::pair {"x0", 0}, std::pair {"17", 17}}) {
        d->PoskozeniMN()->SetNovyPrvek(QLatin1String(key));
        d->PoskozeniMN()->Current()->SetPropertyLongIntByName(QStringLiteral("POSKOZ_D"), code);
    }
    Act("SmazPoskozeni0");
    ASSERT_EQ(d->PoskozeniMN()->Count(), 2);
    // 26 before 17 proves that the remaining rows kept their order.
    EXPECT_EQ(Int(d->PoskozeniMN()->At(0), "POSKOZ_D"), 26);
    EXPECT_EQ(Int(d->PoskozeniMN()->At(1), "POSKOZ_D"), 17);
}

// Each case writes the text straight into the field, clears the edited flag and runs the action
// twice. The first run must set the flag exactly when the text changes, the second must not set it
// at all. The case of three blanks covers the rule that an empty value stays.
TEST_F(FlatRowActions, TypedMarksAreNormalisedAndOnlyChangesMarkEdited)
{
    TEtaz* e = AddStorey(QStringLiteral(" 1 "));
    TDrevina* d = AddSpecies(e, QStringLiteral("SM "), 100);
    // The text as the user typed it into the field (the grids store it as
    // typed; the action normalises it).
    struct Case {
        TLesniPrvek* record;
        quint16 field;
        const char* action;
        QString typed;
        QString stored;
    } cases[] = {
        {dilec, TDilec_FDIL, "UpravDIL", QStringLiteral("b 2"), QStringLiteral("B")},
        {stand, TPorost_FPOR, "UpravPOR", QStringLiteral(" C1"), QStringLiteral("c")},
        {group, TPorostniSkupina_FPSK, "UpravPSK", QStringLiteral("1a\\2"), QStringLiteral(" 1a/ 2 ")},
        {e, TEtaz_FETAZ, "UpravETAZ", QStringLiteral("2"), QStringLiteral(" 2 ")},
        {d, TDrevina_FDR_ZKR, "UpravDR_ZKR", QStringLiteral("b k"), QStringLiteral("BK ")},
        {d, TDrevina_FDR_ZKR, "UpravDR_ZKR", QStringLiteral("   "), QStringLiteral("   ")},
        {d, TDrevina_FGEN_KLAS, "UpravGEN_KLAS", QStringLiteral("b"), QStringLiteral("B")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        c.record->Texts().Set(c.field, c.typed);
        // Cleared after the text is stored, so that the flag seen below can come from the action
        // alone.
        c.record->SetBylEditovan(false);
        Act(c.action);
        EXPECT_EQ(c.record->Texts().Get(c.field), c.stored);
        EXPECT_EQ(c.record->BylEditovan(), c.typed != c.stored);
        c.record->SetBylEditovan(false);
        Act(c.action);
        EXPECT_FALSE(c.record->BylEditovan()) << "a normal mark is left alone";
    }
    // The actions use getters that may create records; the counts show that none was added along
    // the way.
    EXPECT_EQ(group->EtazMN()->Count(), 1);
    EXPECT_EQ(e->DrevinaMN()->Count(), 1);
}

TEST_F(FlatRowActions, StoreyMarksAndAreasAreCompletedFromTheStandGroup)
{
    // The storey starts with a mark and an area that differ from those of the stand group, so each
    // action has something to change.
    TEtaz* e = AddStorey(QStringLiteral(" 2 "));
    e->SetPropertyFloatByName(QStringLiteral("ETAZ_PS"), 1.0);
    Act("DoplnEtazZPSK");
    EXPECT_EQ(Text(e, "ETAZ"), QStringLiteral(" 1 "));
    Act("DoplnEtaz_PS");
    // 2.5 is the area of the stand group, which replaces the 1.0 set above.
    EXPECT_DOUBLE_EQ(Dbl(e, "ETAZ_PS"), 2.5);
    EXPECT_TRUE(e->BylEditovan());
    Act("NastavVedleDoEtaze");
    EXPECT_EQ(Text(e, "EtVedle"), QStringLiteral("A"));
    // A stand group whose mark is no single storey mark leaves the storey.
    group->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral(" 1a/ 2 "));
    Act("DoplnEtazZPSK");
    EXPECT_EQ(Text(e, "ETAZ"), QStringLiteral(" 1 "));
}

// Sub-compartments of the current compartment with the given marks; the
// first one made current.
void AddSubCompartments(TOddeleni* o, const QStringList& marks)
{
    // The record keys are numbered by the current count, so records with the same mark can stand
    // side by side. Each new record becomes the current one, which is why its mark is set through
    // Current(), and after the loop the record of the last mark is current.
    for (const QString& m : marks) {
        o->DilecMN()->SetNovyPrvek(QStringLiteral("n") + QString::number(o->DilecMN()->Count()));
        o->DilecMN()->Current()->SetPropertyStringByName(QStringLiteral("DIL"), m);
    }
}

TEST_F(FlatRowActions, DuplicateMarksTakeTheNextFreeLetter)
{
    // Stands a, a, b: the current a becomes c.
    stand->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("a"));
    // The "x" keeps the record keys apart from the marks. The last record added, the second "a",
    // is the one the action will rename.
    for (const char* m : {"b", "a"}) {
        dilec->PorostMN()->SetNovyPrvek(QLatin1String(m) + QStringLiteral("x"));
        dilec->PorostMN()->Current()->SetPropertyStringByName(QStringLiteral("POR"), QLatin1String(m));
    }
    TPorost* current = dilec->PorostMN()->Current();
    Act("DuplicitaPOR");
    EXPECT_EQ(Text(current, "POR"), QStringLiteral("c"));
    EXPECT_EQ(Messages(),
        QStringList {QStringLiteral("Porost \"a\" existuje. Přejmenuji stávající porost na \"c\"")});
    ui.clear();
    // After the rename "c" occurs once, so the second run finds one match, the record itself, and
    // says nothing.
    Act("DuplicitaPOR");
    EXPECT_TRUE(Messages().isEmpty()) << "no duplicate is left";

    // Sub-compartment Z twice, A free: the current Z becomes A.
    dilec->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("Y"));
    AddSubCompartments(compartment, {QStringLiteral("Z"), QStringLiteral("Z")});
    TDilec* z = compartment->DilecMN()->Current();
    Act("DuplicitaDIL");
    EXPECT_EQ(Text(z, "DIL"), QStringLiteral("A"));
}

TEST_F(FlatRowActions, TheSearchForAFreeMarkEndsWhenEveryLetterIsTaken)
{
    // Every letter taken: the current one of two marks "@" (just below A)
    // would cycle through the letters for ever; it gets "-".
    QStringList marks;
    // B to Z, together with the A set below, take all 26 letters.
    for (char c = 'B'; c <= 'Z'; ++c) marks << QString(QLatin1Char(c));
    dilec->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("A"));
    AddSubCompartments(compartment, marks << QStringLiteral("@") << QStringLiteral("@"));
    TDilec* current = compartment->DilecMN()->Current();
    // The search runs from "@" through A to Z and meets A again, which ends it with no free
    // letter.
    Act("DuplicitaDIL");
    EXPECT_EQ(Text(current, "DIL"), QStringLiteral("-"));
    EXPECT_EQ(Messages(),
        QStringList {
            QStringLiteral("Oddělení už obsahuje celou abecedu dílců. Přejmenovávám dílec na \"-\".")});
    // A letter mark in a full alphabet: the same.
    ui.clear();
    // Index 0 is the sub-compartment that was there before, now marked A, so the first one added,
    // B, has index 1.
    TDilec* twin = compartment->DilecMN()->At(1);  // B
    current->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("B"));
    // This time the search ends in the other way: B leads through C to Z and A back to B, the
    // starting mark.
    Act("DuplicitaDIL");
    EXPECT_EQ(Text(current, "DIL"), QStringLiteral("-"));
    // Only the current record is renamed; the other one keeps its letter.
    EXPECT_EQ(Text(twin, "DIL"), QStringLiteral("B"));
}

TEST_F(FlatRowActions, TheCurrentSpeciesMovesAndTheLastIsKnown)
{
    // With no storey yet the value must read 0.
    EXPECT_EQ(Int(acc.get(), "PosledniDrevina"), 0);
    TEtaz* e = AddStorey(QStringLiteral(" 1 "));
    TDrevina* first = AddSpecies(e, QStringLiteral("SM "), 50);
    TDrevina* second = AddSpecies(e, QStringLiteral("BK "), 50);
    Act("NastavNaPrvniDrevinu");
    EXPECT_EQ(e->DrevinaMN()->Current(), first);
    EXPECT_EQ(Int(acc.get(), "PosledniDrevina"), 0);
    Act("NastavNaDalsiDrevinu");
    EXPECT_EQ(e->DrevinaMN()->Current(), second);
    // Already on the last species, so a further step must leave it there and not wrap to the
    // first.
    Act("NastavNaDalsiDrevinu");
    EXPECT_EQ(e->DrevinaMN()->Current(), second);
    EXPECT_EQ(Int(acc.get(), "PosledniDrevina"), 1);
}

TEST_F(FlatRowActions, GridSwitchesReadBackWhatWasSet)
{
    // Checks the starting values, on for the first switch and off for the second. Both live for
    // the whole process, so an earlier test that left them changed would show here.
    EXPECT_EQ(Int(acc.get(), "ProvadetDrevinaExit"), 1);
    EXPECT_EQ(Int(acc.get(), "ZobrazovatPoskozeni"), 0);
    Act("NastavNeProvadetExitDreviny");
    Act("NastavZobrazovatPoskozeni");
    EXPECT_EQ(Int(acc.get(), "ProvadetDrevinaExit"), 0);
    EXPECT_EQ(Int(acc.get(), "ZobrazovatPoskozeni"), 1);
    // Besides testing the opposite actions, this brings both switches back to their starting
    // values for the tests that follow.
    Act("NastavProvadetExitDreviny");
    Act("NastavNeZobrazovatPoskozeni");
    EXPECT_EQ(Int(acc.get(), "ProvadetDrevinaExit"), 1);
    EXPECT_EQ(Int(acc.get(), "ZobrazovatPoskozeni"), 0);
}

}  // namespace
