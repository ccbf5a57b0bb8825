/*
 * Runs the bulk note operations on one small compartment and compares the resulting note texts and
 * messages exactly. Each test gets its own fixture, so a second call inside a test works on the
 * notes the first one left, which is how repeat runs are checked. Messages pile up over a test as
 * well, so the expected counts are running totals, not the yield of the last call.
 */
#include "forest/operations/notes.h"

#include "forest/codes/codelistfixtures_test.h"
#include "forest/operations/stockfixture_test.h"

#include <gtest/gtest.h>

namespace {

class NoteOpsTest : public ::testing::Test {
protected:
    QString StandNote() { return c.stand->Texts().Get(TPorost_FPOR_TEXT); }
    QString GroupNote(TPorostniSkupina* g = nullptr)
    {
        return (g ? g : c.group)->Texts().Get(TPorostniSkupina_FPSK_TEXT);
    }
    void SetGroupNote(const QString& v) { c.group->Texts().Set(TPorostniSkupina_FPSK_TEXT, v); }

    TStockCompartment c;
};

TEST_F(NoteOpsTest, ReplacingTextInStandAndGroupNotes)
{
    c.stand->Texts().Set(TPorost_FPOR_TEXT, QStringLiteral("stary stary les"));
    SetGroupNote(QStringLiteral("stary"));
    NahrazeniTextu(*c.o, QStringLiteral("stary"), QStringLiteral("novy"));
    EXPECT_EQ(StandNote(), QStringLiteral("novy novy les"));
    EXPECT_EQ(GroupNote(), QStringLiteral("novy"));
    // An empty search text matches at every position in QString::replace, so this call pins that
    // such a request leaves the notes alone instead of spreading "x" through them.
    NahrazeniTextu(*c.o, QString(), QStringLiteral("x"));
    EXPECT_EQ(GroupNote(), QStringLiteral("novy"));
}

TEST_F(NoteOpsTest, FormerDesignationEntryIsKeptOnce)
{
    c.group->Texts().Set(TPorostniSkupina_FStareOzn, QStringLiteral("12a"));
    SetGroupNote(QStringLiteral("smrk "));
    DoplnStareOznDoPSK_text(*c.o);
    // The second run cuts the entry written by the first, trims "smrk " to "smrk" and appends the
    // same entry again, so the text does not grow.
    DoplnStareOznDoPSK_text(*c.o);
    EXPECT_EQ(GroupNote(), Utf("smrk Pův.ozn:12a;"));
    // A blank former designation only cuts the entry out.
    c.group->Texts().Set(TPorostniSkupina_FStareOzn, QStringLiteral("  "));
    // The blank before the entry survives, because the note is trimmed only when a new entry is
    // appended.
    DoplnStareOznDoPSK_text(*c.o);
    EXPECT_EQ(GroupNote(), QStringLiteral("smrk "));
}

TEST_F(NoteOpsTest, OwnerEntryReplacedWhereItStood)
{
    c.stand->Texts().Set(TPorost_FPOR_TEXT, QStringLiteral(" a Majitel:Stary; b "));
    // Cutting the entry leaves " a  b "; trimming removes the outer blanks but keeps the two inner
    // ones, and the new entry goes to the end, not to the old place.
    DoplnJmenoMajiteleDoPOR_text(*c.o);
    // No owner reachable: the name is empty, the entry is written all the same.
    EXPECT_EQ(StandNote(), QStringLiteral("a  b Majitel:;"));
    // An entry without its ";" runs to the end.
    c.stand->Texts().Set(TPorost_FPOR_TEXT, QStringLiteral("x Majitel:bez konce"));
    DoplnJmenoMajiteleDoPOR_text(*c.o);
    EXPECT_EQ(StandNote(), QStringLiteral("x Majitel:;"));
}

TEST_F(NoteOpsTest, CodesAppendedOnEveryRun)
{
    c.group->Texts().Set(TLesniPlosnyPrvek_FMNG_REZIM, QStringLiteral("B"));
    c.group->Texts().Set(TPorostniSkupina_FKodLokDruh, QStringLiteral("L1"));
    SetGroupNote(QStringLiteral("t"));
    // The codes are joined without a separator, hence "tmng.r."; STR_VRS is not set here and adds
    // nothing.
    DoplnSTR_VRSaMNG_REZIMaKODLOKDRUH(*c.o);
    EXPECT_EQ(GroupNote(), QStringLiteral("tmng.r. B, Lokalita L1,"));
    DoplnSTR_VRSaMNG_REZIMaKODLOKDRUH(*c.o);
    EXPECT_EQ(GroupNote(), QStringLiteral("tmng.r. B, Lokalita L1,mng.r. B, Lokalita L1,"));
    // One message per run, since the group has a locality code both times.
    EXPECT_EQ(c.Messages().size(), 2);
}

TEST_F(NoteOpsTest, NotesFromSideTablesMatchTheSubCompartmentExactly)
{
    TestCodeLists lists;
    dx::tables::TTable* groups = lists.List(TCodeList(-1), "PSKTXT.db",
        {TestCodeLists::Text("ODD", 4), TestCodeLists::Text("DIL", 2), TestCodeLists::Text("POR", 4),
            TestCodeLists::Text("PSK", 4), TestCodeLists::Text("PSK_TEXT", 40)},
        {{"7", "A", "1", "1", "text skupiny"}}, "ODD;DIL;POR;PSK");
    dx::tables::TTable* stands = lists.List(TCodeList(-1), "PORTXT.db",
        {TestCodeLists::Text("ODD", 4), TestCodeLists::Text("DIL", 2), TestCodeLists::Text("POR", 4),
            TestCodeLists::Text("POR_TEXT_string", 40)},
        {{"7", "A", "1", "text porostu"}, {"7", "a", "2", "malé a"}}, "ODD;DIL;POR");
    // Group "2" has no row in the table, so its note must survive and one message must name it.
    TPorostniSkupina* second = c.AddGroup(c.stand, "2", 1.0);
    second->Texts().Set(TPorostniSkupina_FPSK_TEXT, QStringLiteral("zustane"));
    TDilec* lower = c.AddDilec("B");
    TPorost* other = c.AddStand(lower, "2");

    DoplnTextyPORiPSK(*c.o, groups);
    EXPECT_EQ(GroupNote(), QStringLiteral("text skupiny"));
    EXPECT_EQ(GroupNote(second), QStringLiteral("zustane"));
    QStringList m = c.Messages();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith(Utf("nenašel jsem skupinu ")));

    DoplnTextyPOR(*c.o, stands);
    EXPECT_EQ(StandNote(), QStringLiteral("text porostu"));
    EXPECT_TRUE(other->Texts().Get(TPorost_FPOR_TEXT).isEmpty());
    m = c.Messages();
    // One message is left from the group run; the stand "2" under "B" adds the second.
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[1].startsWith(Utf("nenašel jsem skupinu ")));

    // The row's DIL "a" differs from the stand's "A" in case only: not found.
    lower->SetDIL(QStringLiteral("A"));
    lower->PorostMN()->At(0)->SetPOR(QStringLiteral("2"));
    // Stand "1" is found again and stays silent, so only the stand "2" adds a message.
    DoplnTextyPOR(*c.o, stands);
    EXPECT_TRUE(other->Texts().Get(TPorost_FPOR_TEXT).isEmpty());
    EXPECT_EQ(c.Messages().size(), 3);
}

}  // namespace
