#include "forest/storage/lhp160/builder160.h"

#include "forest/storage/lhp160/lhp160fixture_test.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

class Builder160 : public ::testing::Test {
protected:
    Builder160() { RegisterForestRecordClasses(); }
    std::unique_ptr<TOddeleni> Read(const std::vector<std::string>& lines)
    {
        files.Write(S("601000.01V"), lines);
        cursor.Soubor_LHP = files.Path(S("601000.01V"));
        cursor.Open();
        cursor.First();
        return ReadOddeleniLHP160(cursor);
    }
    static QString P(TElement* e, const char* name) { return e->GetPropertyStringByName(S(name)); }

    TLhp160Files files;
    TUnivStareLHP cursor;
};

TEST_F(Builder160, OwnersFormStandsAndEarlierOwnersRejoin)
{
    auto c = Read({SpeciesLine("  1", "a", "215", " 1", "0100", " 30", "SM ", "100", {{31, "  3"}}),
        SpeciesLine("  1", "a", "216", " 2", "0100", " 30", "SM ", "100", {{31, "  3"}}),
        SpeciesLine("  1", "a", "215", " 3", "0100", " 30", "SM ", "100", {{31, "  3"}}),
        SpeciesLine("  2", "a", "215", " 1", "0100", " 30", "SM ", "100", {{31, "  3"}})});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ODD(), 1);
    TDilec* d = c->DilecMN()->At(0);
    ASSERT_EQ(d->PorostMN()->Count(), 2);
    TPorost* first = d->PorostMN()->At(0);
    TPorost* second = d->PorostMN()->At(1);
    EXPECT_EQ(first->POR(), S("a"));
    EXPECT_EQ(P(first, "MAJ_KOD"), S("15300"));
    EXPECT_EQ(P(first, "MAJ_DRUH"), S("2"));
    EXPECT_EQ(P(second, "MAJ_KOD"), S("16300"));
    EXPECT_EQ(first->PorostniSkupinaMN()->Count(), 2);  // groups 1 and 3
    EXPECT_EQ(second->PorostniSkupinaMN()->Count(), 1);
    // The land records carry their stand's owner.
    EXPECT_EQ(P(first->PorostniSkupinaMN()->At(1), "MAJ_KODtransf"), S("15300"));
    // The cursor stands on the next compartment.
    EXPECT_EQ(cursor.N(7), 2);
}

TEST_F(Builder160, AnotherOwnersLineNeverJoinsTheGroupBefore)
{
    // Two owners' groups with the same mark one after the other: two stands,
    // the second with its own area.
    auto c = Read({SpeciesLine("  1", "a", "305", " 10", "0050", " 30", "SM ", "100"),
        SpeciesLine("  1", "a", "201", " 10", "0322", " 30", "SM ", "900")});
    TDilec* d = c->DilecMN()->At(0);
    ASSERT_EQ(d->PorostMN()->Count(), 2);
    EXPECT_DOUBLE_EQ(
        d->PorostMN()->At(1)->PorostniSkupinaMN()->At(0)->GetPropertyFloatByName(S("PSK_P")), 3.22);
}

TEST_F(Builder160, SpeciesStoreyAndSums)
{
    auto c = Read({SpeciesLine("  1", "a", "201", " 5", "0200", " 45", "SM ", "  300",
                       {{24, " 70"}, {25, "0140"}, {26, "22"}, {27, "24"}, {28, "28"}, {30, " 350"},
                           {33, "12"}, {34, " 3"}, {35, "00"}, {36, " 5"}, {43, "10"}, {44, "  30"},
                           {46, "3"}, {47, "0045"}, {42, "0200"}, {20, "10010"}, {59, "2"}, {19, "5  "}}),
        SpeciesLine("  1", "a", "201", " 5", "0200", " 45", "BK ", "  100", {{46, "3"}, {47, "0030"}})});
    TPorostniSkupina* g = c->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0);
    TEtaz* e = g->EtazMN()->At(0);
    ASSERT_EQ(e->DrevinaMN()->Count(), 2);
    // In the plan's order of shares: BK (100 %) before SM (70 %).
    EXPECT_EQ(P(e->DrevinaMN()->At(0), "DR_ZKR").trimmed(), S("BK"));
    TDrevina* sm = e->DrevinaMN()->At(1);
    EXPECT_EQ(P(sm, "DR_ZKR").trimmed(), S("SM"));
    EXPECT_EQ(P(sm, "BON_A"), S("28"));
    EXPECT_EQ(P(sm, "GEN_KLAS"), QString());  // no genetic class in the record
    EXPECT_EQ(P(sm, "DR_ZAS_HA"), S("150"));
    EXPECT_EQ(P(sm, "N_ObjemHaTV"), S("15"));
    EXPECT_EQ(P(e, "OBMYTI"), S("100"));
    EXPECT_EQ(P(e, "OBN_DOBA"), S("10"));
    EXPECT_EQ(P(e, "HS"), S("25  "));
    // Cleaning 0.45 + 0.30 ha with urgency "3": one cleaning of urgency 1, twice.
    EXPECT_DOUBLE_EQ(e->GetPropertyFloatByName(S("PRO_P")), 0.75);
    EXPECT_EQ(P(e, "PRO_NAL"), S("1"));
    EXPECT_EQ(P(e, "PRO_POC"), S("2"));
    // Damage: slot 1 (kind 12, degree 3), slot 2 of kind 00 adds nothing.
    ASSERT_EQ(sm->PoskozeniMN()->Count(), 1);
    TPoskozeni* p = sm->PoskozeniMN()->At(0);
    EXPECT_EQ(P(p, "POSKOZ_D"), S("12"));
    EXPECT_EQ(P(p, "POSKOZ_ST"), S("3"));
    EXPECT_EQ(P(p, "POSKOZ_R"), S("30"));
}

TEST_F(Builder160, AgeZeroGroupTakesAfforestationAndCleaningOfEveryLine)
{
    auto c
        = Read({SpeciesLine("  1", "a", "201", " 1", "0200", "  0", "   ", "0",
                    {{48, " 1"}, {49, "2"}, {50, "0050"}, {51, " 7"}, {52, "2"}, {53, "0030"}, {47, "0100"}}),
            SpeciesLine(
                "  1", "a", "201", " 1", "0200", "  0", "   ", "0", {{48, "50"}, {49, "2"}, {50, "0020"}})});
    TEtaz* e = c->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0)->EtazMN()->At(0);
    EXPECT_EQ(e->DrevinaMN()->Count(), 0);
    ASSERT_EQ(e->ZalesneniMN()->Count(), 3);
    QStringList codes;
    for (int i = 0; i < 3; ++i) codes.append(P(e->ZalesneniMN()->At(i), "ZAL_DR").trimmed());
    codes.sort();
    // Number 7 is not in the list: a blank code.
    EXPECT_EQ(codes, (QStringList {QString(), S("BK"), S("SM")}));
    EXPECT_DOUBLE_EQ(e->GetPropertyFloatByName(S("PRO_P")), 1.0);
    EXPECT_TRUE(cursor.Eof1());
}

// The afforestation kind of a storey is its last afforestation slot's; a
// storey without afforestation keeps the kind a new storey has.
TEST_F(Builder160, AfforestationKindOfTheLastSlotOrTheStoreysOwn)
{
    auto c = Read({SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "SM ", "100"),
        SpeciesLine("  1", "a", "201", " 2", "0100", "  0", "   ", "0",
            {{48, " 1"}, {49, "2"}, {50, "0040"}, {51, "50"}, {52, "3"}, {53, "0020"}})});
    TPorost* stand = c->DilecMN()->At(0)->PorostMN()->At(0);
    ASSERT_EQ(stand->PorostniSkupinaMN()->Count(), 2);
    TEtaz fresh;
    EXPECT_EQ(P(stand->PorostniSkupinaMN()->At(0)->EtazMN()->At(0), "ZAL_DRUH"), P(&fresh, "ZAL_DRUH"));
    EXPECT_EQ(P(stand->PorostniSkupinaMN()->At(1)->EtazMN()->At(0), "ZAL_DRUH"), S("3"));
}

TEST_F(Builder160, ZeroAreaGivesNoPerHectareVolumes)
{
    auto c = Read({SpeciesLine("  1", "a", "201", " 1", "0000", " 50", "SM ", "  300", {{43, "20"}})});
    TDrevina* d = c->DilecMN()
                      ->At(0)
                      ->PorostMN()
                      ->At(0)
                      ->PorostniSkupinaMN()
                      ->At(0)
                      ->EtazMN()
                      ->At(0)
                      ->DrevinaMN()
                      ->At(0);
    EXPECT_EQ(P(d, "DR_ZAS_HA"), S("0"));
    EXPECT_EQ(P(d, "N_ObjemHaTV"), S("0"));
}

TEST_F(Builder160, RepeatedSubCompartmentAndGroupAreSkippedNeverLooped)
{
    auto c = Read({SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "SM ", "1"),
        SpeciesLine("  1", "b", "201", " 1", "0100", " 30", "SM ", "1"),
        SpeciesLine("  1", "a", "201", " 2", "0100", " 30", "SM ", "1"),
        SpeciesLine("  1", "a", "201", " 3", "0100", " 30", "SM ", "1"),
        SpeciesLine("  1", "b", "202", " 1", "0100", " 30", "SM ", "1"),
        SpeciesLine("  1", "b", "202", " 1", "0100", " 30", "BK ", "1")});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->DilecMN()->Count(), 2);
    // The two lines of the repeated "a" are skipped with one message, the
    // two of the repeated "b" with another.
    EXPECT_EQ(c->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->Count(), 1);
    EXPECT_EQ(c->DilecMN()->At(1)->PorostMN()->Count(), 1);
    int refused = 0;
    for (const QString& m : files.Messages()) refused += m.contains(S("nelze přidat stejný dílec")) ? 1 : 0;
    EXPECT_EQ(refused, 2);
    EXPECT_TRUE(cursor.Eof1());
}

// Repeated rows are decided as for every storage: a repeated stand group,
// species, damage kind or afforestation species is told, naming its line,
// and left out with what is below it; the lines after it are read.
TEST_F(Builder160, RepeatedRowsAreToldAndLeftOut)
{
    const std::map<int, std::string> twoDamages {{33, "12"}, {34, " 3"}, {35, "12"}, {36, " 5"}};
    auto c = Read({SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "SM ", "100", twoDamages),
        SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "SM ", "200"),
        SpeciesLine("  1", "a", "201", " 2", "0100", " 30", "BK ", "100"),
        SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "JD ", "100"),
        SpeciesLine("  1", "a", "201", " 3", "0100", "  0", "   ", "0",
            {{48, " 1"}, {49, "2"}, {50, "0040"}, {51, " 1"}, {52, "2"}, {53, "0070"}}),
        SpeciesLine("  2", "a", "201", " 1", "0100", " 30", "SM ", "100")});
    ASSERT_TRUE(c);
    TPorost* stand = c->DilecMN()->At(0)->PorostMN()->At(0);
    ASSERT_EQ(stand->PorostniSkupinaMN()->Count(), 3);
    TEtaz* first = stand->PorostniSkupinaMN()->At(0)->EtazMN()->At(0);
    ASSERT_EQ(first->DrevinaMN()->Count(), 1);
    TDrevina* sm = first->DrevinaMN()->At(0);
    EXPECT_EQ(P(sm, "DR_ZAS_CEL"), S("100"));
    ASSERT_EQ(sm->PoskozeniMN()->Count(), 1);
    EXPECT_EQ(P(sm->PoskozeniMN()->At(0), "POSKOZ_ST"), S("3"));
    TEtaz* clearing = stand->PorostniSkupinaMN()->At(2)->EtazMN()->At(0);
    ASSERT_EQ(clearing->ZalesneniMN()->Count(), 1);
    EXPECT_DOUBLE_EQ(clearing->ZalesneniMN()->At(0)->GetPropertyFloatByName(S("ZAL_P")), 0.4);

    const struct {
        const char* text;
        const char* line;
    } told[] = {{"duplicitní drevina.", "id=2"}, {"duplicitní označení poškození.", "vazba=1"},
        {"duplicitní označení porostní skupiny.", "id=4"}, {"duplicitní drevina k zalesnění.", "id=5"}};
    const QStringList messages = files.Messages();
    // Every column the format stores is in its rows.
    EXPECT_TRUE(messages.filter(S("chybí sloupec")).isEmpty()) << messages.join(S("\n")).toStdString();
    for (const auto& t : told) {
        const QStringList found = messages.filter(S(t.text));
        ASSERT_EQ(found.size(), 1) << t.text << "\n" << messages.join(S("\n")).toStdString();
        EXPECT_TRUE(found[0].contains(S(t.line))) << found[0].toStdString();
    }
    // The next compartment is where the cursor stands.
    EXPECT_EQ(cursor.N(7), 2);
}

// A value that is not what its field holds is told as damaged, naming the
// file and the line. A species keeps what was read and the lines after it
// are read; a storey cannot be given, so its compartment is refused and the
// cursor is left on the compartment's first line, for the caller to pass
// over it.
TEST_F(Builder160, DamagedValuesAreToldWithTheirLine)
{
    auto c = Read({SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "SM ", "100"),
        SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "BK ", "100", {{24, "7x "}}),
        SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "JD ", "100"),
        SpeciesLine("  2", "a", "201", " 1", "0100", "3x ", "SM ", "100"),
        SpeciesLine("  2", "b", "201", " 1", "0100", " 30", "SM ", "100"),
        SpeciesLine("  3", "a", "201", " 1", "0100", " 30", "SM ", "100"),
        SpeciesLine("4x4", "a", "201", " 1", "0100", " 30", "SM ", "100")});
    ASSERT_TRUE(c);
    TEtaz* e = c->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0)->EtazMN()->At(0);
    EXPECT_EQ(e->DrevinaMN()->Count(), 3);
    const QStringList damaged = files.Messages().filter(S("Poškozená hodnota"));
    ASSERT_EQ(damaged.size(), 1) << files.Messages().join(S("\n")).toStdString();
    for (const char* part : {"601000.01V", "řádek 2", "ZAST", "7x"})
        EXPECT_TRUE(damaged[0].contains(S(part))) << part << ": " << damaged[0].toStdString();

    ASSERT_EQ(cursor.LineNumber(), 4);
    try {
        ReadOddeleniLHP160(cursor);
        ADD_FAILURE() << "a compartment with a damaged age was read";
    } catch (const Exception& x) {
        for (const char* part : {"601000.01V", "řádek 4", "VEK", "3x"})
            EXPECT_TRUE(x.Message().contains(S(part))) << part << ": " << x.Message().toStdString();
    }
    EXPECT_EQ(cursor.LineNumber(), 4);
    while (!cursor.Eof1() && cursor.N(7) == 2) cursor.Next();
    auto next = ReadOddeleniLHP160(cursor);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->ODD(), 3);
    // A damaged compartment number.
    try {
        ReadOddeleniLHP160(cursor);
        ADD_FAILURE() << "a compartment with a damaged number was read";
    } catch (const Exception& x) {
        for (const char* part : {"řádek 7", "ODD", "4x4"})
            EXPECT_TRUE(x.Message().contains(S(part))) << part << ": " << x.Message().toStdString();
    }
    EXPECT_EQ(cursor.LineNumber(), 7);
}

// A refused compartment leaves the cursor where the compartment begins
// without reading the files again: what their opening told is not told
// again, and the lines after it are read.
TEST_F(Builder160, RefusedCompartmentIsNotReadAgain)
{
    // A description file of no whole record: told once, when it is opened.
    files.WriteRaw(S("60100001.tlh"), std::string(100, ' '));
    files.Write(S("601000.01V"),
        {SpeciesLine("  1", "a", "201", " 1", "0100", "3x ", "SM ", "100"),
            SpeciesLine("  2", "a", "201", " 1", "0100", " 30", "SM ", "100")});
    cursor.Soubor_LHP = files.Path(S("601000.01V"));
    cursor.Open();
    auto told = [&] { return files.Messages().filter(S("60100001.tlh")).size(); };
    ASSERT_EQ(told(), 1) << files.Messages().join(S("\n")).toStdString();
    EXPECT_THROW(ReadOddeleniLHP160(cursor), Exception);
    EXPECT_EQ(told(), 1) << files.Messages().join(S("\n")).toStdString();
    EXPECT_EQ(cursor.LineNumber(), 1);
    cursor.Next();
    auto c = ReadOddeleniLHP160(cursor);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ODD(), 2);
    EXPECT_TRUE(cursor.Eof1());
}

TEST(SpeciesNumbers160, CodesOfNumbers)
{
    EXPECT_EQ(SpeciesCodeFromLHP160Number(1), S("SM "));
    EXPECT_EQ(SpeciesCodeFromLHP160Number(99), S("SOU"));
    EXPECT_EQ(SpeciesCodeFromLHP160Number(0), S("   "));
    EXPECT_EQ(SpeciesCodeFromLHP160Number(7), S("   "));
    EXPECT_EQ(LHP160NumberFromSpeciesCode(S("bk")), 50);
    EXPECT_EQ(LHP160NumberFromSpeciesCode(S("XX")), 0);
}

TEST(Header160, FromTheLineAndTheUnitCodeList)
{
    TLhp160Files files;
    RegisterForestRecordClasses();
    files.Write(S("601000.01V"), {SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "SM ", "1")});
    TUnivStareLHP c;
    c.Soubor_LHP = files.Path(S("601000.01V"));
    c.Open();
    TLHC unit;
    // No code list: the values of the line, told once.
    ReadLHCHeaderLHP160(unit, c, files.Path(S("CISELNIK")));
    EXPECT_EQ(unit.GetPropertyStringByName(S("LHC_KOD")), S("601000"));
    EXPECT_EQ(unit.GetPropertyStringByName(S("LHC_NAZ")), S("Ze staré věty :601000  VZOR "));
    EXPECT_EQ(unit.GetPropertyStringByName(S("PUVOD_DAT")), S("LHP 160"));
    EXPECT_EQ(unit.GetPropertyStringByName(S("LHP_DO")), QString());
    EXPECT_EQ(files.Messages().size(), 1);
}

}  // namespace
