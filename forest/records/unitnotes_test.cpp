// Notes of stands and stand groups from the unit's assignment tables, and
// the parts and the add-to-note property of a stand group's note.
#include "forest/records/unitnotes.h"

#include "forest/records/records.h"
#include "forest/records/unittablesfixture_test.h"

#include <gtest/gtest.h>

namespace {

using namespace unitfilltest;
using namespace dx::unitnotes;
using UnitNotes = UnitTables;

QString StandNote(TPorost* p) { return p->Texts().Get(TPorost_FPOR_TEXT); }
QString GroupNote(TPorostniSkupina* g) { return g->Texts().Get(TPorostniSkupina_FPSK_TEXT); }

TEST_F(UnitNotes, SingleRowTextsGoToTheStandOrTheGroupOnce)
{
    // Columns: ODDELENI, DILEC, POROST, PSKBzlJP, ID, PO_KOD, TEXT.
    WithGroup(TCodeList::TB_PorPO, "PorPO.DB", {Num("PO_KOD"), Txt("TEXT", 50)},
        {{"3", "a", "1", "", "1", "1", "Novo hradské hory"}, {"3", "a", "2", "1", "1", "2", "u skupiny"},
            {"3", "b", "1", "", "1", "3", "   "}});
    s31->Texts().Set(TPorost_FPOR_TEXT, S("viz Novohradské  hory"));
    DoplnPODlePorTEXT(g1);
    EXPECT_EQ(StandNote(s31), S("viz Novohradské  hory"));  // contained apart from blanks
    EXPECT_FALSE(s31->BylEditovan());

    DoplnPODlePorTEXT(h1);
    DoplnPODlePorTEXT(h1);
    EXPECT_EQ(GroupNote(h1), S("u skupiny "));
    EXPECT_EQ(StandNote(s32), QString());
    EXPECT_FALSE(h1->BylEditovan());

    DoplnPODlePorTEXT(k1);  // a text of blanks adds nothing
    EXPECT_EQ(StandNote(s41), QString());
    EXPECT_FALSE(s41->BylEditovan());
}

TEST_F(UnitNotes, ListTextsOfTheFoundPlaceOrOfEveryPlace)
{
    WithGroup(TCodeList::TB_PorEVL, "PorEVL.DB", {Num("EVL_KOD"), Txt("TEXT", 50)},
        {{"3", "", "", "", "1", "300", "oddíl"}, {"3", "a", "1", "", "1", "311", "porost A"},
            {"3", "a", "1", "", "2", "312", "porost B"}, {"3", "a", "1", "1", "1", "313", "skupina"}});
    // Found at the stand: marked edited even when every text is there.
    s31->Texts().Set(TPorost_FPOR_TEXT, S("porost A porost B"));
    DoplnEVLDlePorTEXT(g2, false);
    EXPECT_EQ(StandNote(s31), S("porost A porost B"));
    EXPECT_TRUE(s31->BylEditovan());
    // Found at the group.
    DoplnEVLDlePorTEXT(g1, false);
    EXPECT_EQ(GroupNote(g1), S("skupina "));
    EXPECT_TRUE(g1->BylEditovan());
    // Every place: the stand's note takes the stand's and the compartment's
    // texts, the group's note its own.
    s31->Texts().Set(TPorost_FPOR_TEXT, QString());
    g1->Texts().Set(TPorostniSkupina_FPSK_TEXT, QString());
    DoplnEVLDlePorTEXT(g1, true);
    EXPECT_EQ(StandNote(s31), S(" porost A porost B oddíl"));
    EXPECT_EQ(GroupNote(g1), S(" skupina"));
}

TEST_F(UnitNotes, CategoryAndStatusTextsOfAStand)
{
    ByStand(TCodeList::TB_PorKtg, "PorKtg.DB", {Txt("KTG", 4), Txt("TEXT", 50)},
        {{"3", "a", "1", "1", "32A", "lázně"}, {"3", "a", "", "1", "21C", "ochranné pásmo"}});
    ByStand(TCodeList::TB_PorZvl, "PorZvl.DB", {Num("ZVL_KOD"), Txt("TEXT", 50)},
        {{"3", "a", "1", "1", "5", "stav"}});
    holder->options.CelOddZahrn = false;
    holder->options.DoplnovatKtgZvlOchrZeSamostTabulek = true;
    // Then statuses, then categories; then the protection texts of every
    // areal record (none of those tables has a row).
    for (TCodeList l : {TCodeList::TB_PorPO, TCodeList::TB_PorPP, TCodeList::TB_PorPR, TCodeList::TB_PorSCHU,
             TCodeList::TB_PorNP, TCodeList::TB_PorCHKO, TCodeList::TB_PorEVL, TCodeList::TB_PorNPP,
             TCodeList::TB_PorNPR})
        WithGroup(l, (QString::number(int(l)) + QStringLiteral(".DB")).toLatin1().constData(),
            {Num("KOD"), Txt("TEXT", 50)}, {});
    DoplnPoznamkuDleKategPor(s31);
    EXPECT_EQ(StandNote(s31), S("stav lázně "));
    EXPECT_TRUE(s31->BylEditovan());
    holder->options.CelOddZahrn = true;
    DoplnKTGDlePorText(s31);
    EXPECT_EQ(StandNote(s31), S("stav lázně  ochranné pásmo"));
    EXPECT_TRUE(ui.interactions(Interaction::Kind::Message).empty());
}

TEST_F(UnitNotes, KategPorNotesOfGroupsLandPartsAndTheStand)
{
    // Columns: ODD, DIL, POR, ID, Kategorie, Poznamka, Org_Uroven2,
    // PskBzlJp, SpecOchr, ochrPrir, ZONA.
    KategPor({{"3", "a", "1", "1", "", "celý porost", "", "", "", "", ""},
        {"3", "a", "1", "2", "", "jen skupina 1", "", "1", "", "", ""},
        {"3", "a", "1", "3", "", "jen bezlesí", "", "9", "", "", ""},
        {"3", "a", "1", "4", "", "", "", "2", "", "", ""}});
    bzl->SetPropertyStringByName(S("BZL_DRUH"), S("7"));
    for (TLesniPlosnyPrvek* e : All()) DoplnPoznamkuDleKategPor1(e);
    EXPECT_EQ(GroupNote(g1), S("  jen skupina 1"));
    EXPECT_EQ(GroupNote(g2), QString());
    // Group 2 has no note of its own in the table: the stand's rows; the
    // land part's note goes to its stand, its kind stays.
    EXPECT_EQ(StandNote(s31), S("  celý porost  jen bezlesí"));
    EXPECT_EQ(bzl->GetPropertyStringByName(S("BZL_DRUH")), S("7"));
    EXPECT_TRUE(g2->BylEditovan());
    EXPECT_TRUE(bzl->BylEditovan());
    EXPECT_TRUE(s31->BylEditovan());
    // Run again: nothing is repeated.
    for (TLesniPlosnyPrvek* e : All()) DoplnPoznamkuDleKategPor1(e);
    EXPECT_EQ(GroupNote(g1), S("  jen skupina 1"));
    EXPECT_EQ(StandNote(s31), S("  celý porost  jen bezlesí"));
}

TEST_F(UnitNotes, KategPorNotesAddedAsItemsOnce)
{
    KategPor({{"3", "a", "1", "1", "", "a", ""}, {"3", "a", "1", "2", "", "b;", ""},
        {"3", "b", "1", "1", "", "c", ""}});
    EXPECT_EQ(s31->GetPropertyStringByName(S("Texty_Z_KategPor")), S("a;b;"));
    Texty_Z_KategPor_do_Poznamky(s31);
    EXPECT_EQ(StandNote(s31), S("a;b;"));
    Texty_Z_KategPor_do_Poznamky(s31);
    EXPECT_EQ(StandNote(s31), S("a;b;"));
    s41->Texts().Set(TPorost_FPOR_TEXT, S("stará"));
    Texty_Z_KategPor_do_Poznamky(s41);
    EXPECT_EQ(StandNote(s41), S("stará;c;"));
    EXPECT_FALSE(s41->BylEditovan());
}

TEST_F(UnitNotes, PartsOfAGroupNote)
{
    struct Case {
        const char* note;
        const char* plain;
        const char* nmd;
        const char* dto;
    };
    const Case cases[] = {
        {"jen text", "jen text", "", ""},
        {"text NMD:n1 DTO:d1", "text ", "n1 ", "d1"},
        {"text DTO:d1 NMD:n1", "text ", "n1", "d1 "},
        {"NMD:n1", "", "n1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        g1->Texts().Set(TPorostniSkupina_FPSK_TEXT, S(c.note));
        EXPECT_EQ(g1->GetPropertyStringByName(S("Poznamka_Text")), S(c.plain));
        EXPECT_EQ(g1->GetPropertyStringByName(S("NMD_Text")), S(c.nmd));
        EXPECT_EQ(g1->GetPropertyStringByName(S("DTO_Text")), S(c.dto));
    }
}

TEST_F(UnitNotes, AddingToAGroupNoteKeepsTheTailsLastAndTheLimit)
{
    g1->Texts().Set(TPorostniSkupina_FPSK_TEXT, S("pozn DTO:d1 NMD:n1"));
    g1->SetPropertyStringByName(S("PRIDPOZN"), S("nová"));
    EXPECT_EQ(GroupNote(g1), S("pozn  nová NMD:n1 DTO:d1 "));
    g1->SetPropertyStringByName(S("PRIDPOZN"), S("nová"));  // already there
    EXPECT_EQ(GroupNote(g1), S("pozn  nová NMD:n1 DTO:d1 "));

    const QString long1000(1000, QLatin1Char('x'));
    g2->Texts().Set(TPorostniSkupina_FPSK_TEXT, long1000);
    g2->SetPropertyStringByName(S("PRIDPOZN"), QString(30, QLatin1Char('y')));
    EXPECT_EQ(GroupNote(g2), long1000);
    const auto messages = ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(S("Do poznámky skupiny ")));
    EXPECT_TRUE(messages[0].text.endsWith(S(" nelze přidat.")));
}

}  // namespace
