// The forest record tree: keys and names, child sets, deletion sets, edit
// flags, navigation, labels, stored columns, colour marks, copying and the
// set queries over records.
#include "forest/records/records.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "forest/codes/codenorm.h"
#include "forest/element/kindabilities_test.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Picks out plain messages only. Yes/no questions are recorded as another kind and are counted
// through interactions() where a test needs them.
QStringList Messages(const HeadlessUi& ui) { return ui.texts(Interaction::Kind::Message); }

// Every test gets its own unit and its own recording UI, so message counts start from zero.
// Members are destroyed in reverse order: lhc goes first, while the headless UI is still in scope,
// so keep the tree declared last.
class ForestRecords : public ::testing::Test {
protected:
    // The settings reset here are reached through free functions and not through the fixture, so a
    // value left by one test would otherwise carry over to the next. The lhc member is already
    // constructed when this runs.
    void SetUp() override
    {
        RegisterForestRecordClasses();
        SetStockUnderBark(false);
        SetCurrentForestUnit(nullptr);
    }
    // A stored compartment 12 with sub-compartment a, stand 1 and group 1.
    TPorost* StoredStand()
    {
        // SetNovyPrvek makes the new element the current one, and Oddeleni(), Dilec() and Porost()
        // return the current one. Each level must therefore be created before the getter below it
        // is called.
        lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("12"));
        TOddeleni* o = lhc->Oddeleni();
        o->SetPropertyLongIntByName(QStringLiteral("ODD"), 12);
        o->DilecMN()->SetNovyPrvek(QStringLiteral("a"));
        TDilec* d = o->Dilec();
        d->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("a"));
        d->PorostMN()->SetNovyPrvek(QStringLiteral("1"));
        TPorost* p = d->Porost();
        p->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("1"));
        // A non-empty original mark makes these two count as stored instead of newly made, and
        // deletion and the recursive walk over deletions depend on that. The compartment needs no
        // such mark, because a fresh one already answers false to BylNoveVytvoren().
        for (TObecnyLesniPrvek* r : std::initializer_list<TObecnyLesniPrvek*> {d, p})
            r->SetPuvodni_oznaceni("x");
        return p;
    }
    // The recorder must be declared before the scope that refers to it.
    HeadlessUi ui;
    ScopedUi scoped {ui};
    std::unique_ptr<TLHC> lhc = std::make_unique<TLHC>();
};

TEST_F(ForestRecords, AChildSetFreedOrTakenAwayElsewhereIsMadeAgain)
{
    TEtaz storey;
    TDrevinaMN* first = storey.DrevinaMN();
    EXPECT_EQ(storey.DrevinaMN(), first);
    // After this call the pointer in first is dead. The check below asks only for a non-null set,
    // since the new one may be given the same address.
    storey.FreeElement(first);  // freed by a script: the storey makes a new one
    TDrevinaMN* second = storey.DrevinaMN();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(storey.IndexOf(second), 0);
    EXPECT_EQ(storey.Count(), 1);
    // RemoveElement takes the set out without destroying it, so the test now owns second and
    // deletes it at the end. While second is alive its address cannot be reused, which makes
    // comparing third with it meaningful.
    storey.RemoveElement(second);  // taken away, alive: no longer the storey's
    TDrevinaMN* third = storey.DrevinaMN();
    EXPECT_NE(third, second);
    EXPECT_EQ(storey.Count(), 1);
    delete second;
    // Sets most records never have are made on first use and found again.
    TPorost stand;
    // The KdyzJe getter only looks and creates nothing. It has to be asked before Org_UrovenMn(),
    // which makes the set on first use.
    EXPECT_EQ(stand.Org_UrovenMnKdyzJe(), nullptr);
    TOrg_UrovenMN* levels = stand.Org_UrovenMn();
    EXPECT_EQ(stand.Org_UrovenMnKdyzJe(), levels);
    EXPECT_EQ(stand.Kategorie1Mn(), stand.Kategorie1Mn());
    // The live and the deleted category sets must be two separate objects. Both are cast to the
    // common base so that their addresses can be compared.
    EXPECT_NE(
        static_cast<TElement*>(stand.Kategorie1Mn()), static_cast<TElement*>(stand.SmazanyKategorie1Mn()));
}

TEST_F(ForestRecords, KeySettersRenameInsideASetAndFollowTheirOwnRules)
{
    TPorost* p = StoredStand();
    TOddeleni* o = lhc->Oddeleni();
    EXPECT_EQ(o->GetName(), QStringLiteral("ODD 12"));
    EXPECT_EQ(p->GetName(), QStringLiteral("POR 1"));
    // A blank stand mark changes nothing; TVL is the same column.
    p->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("   "));
    EXPECT_EQ(p->POR(), QStringLiteral("1"));
    // Writing through TVL runs the same key rule as POR: the column reads 2 and the element is
    // renamed from "POR 1" to "POR 2".
    p->SetPropertyStringByName(QStringLiteral("TVL"), QStringLiteral("2"));
    EXPECT_EQ(p->GetPropertyStringByName(QStringLiteral("POR")), QStringLiteral("2"));
    EXPECT_EQ(p->GetName(), QStringLiteral("POR 2"));
    // A compartment outside any set keeps its name.
    TOddeleni loose;
    loose.SetName(QStringLiteral("volny"));
    // The number setter renames only inside a set, unlike the sub-compartment setter below, which
    // names the record even when it stands alone.
    loose.SetPropertyLongIntByName(QStringLiteral("ODD"), 7);
    EXPECT_EQ(loose.GetName(), QStringLiteral("volny"));
    // A sub-compartment outside a set is named "DIL " and its mark.
    TDilec d;
    d.SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("b"));
    EXPECT_EQ(d.GetName(), QStringLiteral("DIL b"));
}

TEST_F(ForestRecords, AStandGroupMarkOfAnotherGroupIsRefused)
{
    TPorost* p = StoredStand();
    TPorostniSkupinaMN* gs = p->PorostniSkupinaMN();
    gs->SetNovyPrvek(QStringLiteral("1"));
    // SetNovyPrvek only gives the element its name from the key. The PSK column is written
    // separately, and this is the text that later marks are checked against.
    gs->Current()->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("1"));
    gs->SetNovyPrvek(QStringLiteral("2"));
    TPorostniSkupina* second = gs->Current();
    second->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("2"));
    // The name is remembered so that the refusal can be shown to leave both the name and the
    // column as they were.
    const QString before = second->GetName();
    ui.clear();
    second->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("1"));
    EXPECT_EQ(second->GetName(), before);
    // The setter stores marks in normalised form, so the expected value has to go through
    // NormalizePSKMark as well.
    EXPECT_EQ(second->PSK(), NormalizePSKMark(QStringLiteral("2")));
    ASSERT_EQ(Messages(ui).size(), 1);
    EXPECT_TRUE(
        Messages(ui).front().endsWith(QStringLiteral("už existuje. Stávající skupina nebude přejmenována.")));
    // Its own mark again: nothing said, nothing renamed.
    ui.clear();
    // The group must not be taken as its own duplicate: writing mark 2 to the group that already
    // has mark 2 passes without a message.
    second->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("2"));
    EXPECT_TRUE(Messages(ui).isEmpty());
    EXPECT_EQ(second->GetName(), before);
    // The hard writer stores the text as it is.
    second->SetPropertyStringByName(QStringLiteral("PSKnatvrdo"), QStringLiteral("1 a"));
    EXPECT_EQ(second->PSK(), QStringLiteral("1 a"));
}

TEST_F(ForestRecords, StoreyAndLevelSetsHandleKeysTheirOwnWay)
{
    TEtazMN storeys;
    storeys.SetNovyPrvek(QStringLiteral("1"));
    TEtaz* e = storeys.Current();
    ASSERT_NE(e, nullptr);
    QString norm = QStringLiteral("1");
    // Normalises the string in place. The storey set applies the same rule to its key, so the
    // element's name carries the normalised mark and not the raw "1".
    NormalizeEtazMark(norm);
    EXPECT_EQ(e->GetName(), QStringLiteral("ETAZ ") + norm);
    // With no current element left, the next call has to find the storey by its key, and it
    // normalises the plain "1" before looking.
    storeys.SetAktualniPrvek(nullptr);
    storeys.SetJmenoAktualnihoPrvku(QStringLiteral("1"));
    EXPECT_EQ(storeys.Current(), e);
    // Organisational levels: always a new one.
    TOrg_UrovenMN levels;
    // The same key twice gives two elements here. A species set behaves differently: there a
    // repeated key leaves no current element.
    levels.SetNovyPrvek(QStringLiteral("5"));
    levels.SetNovyPrvek(QStringLiteral("5"));
    EXPECT_EQ(levels.Count(), 2);
}

TEST_F(ForestRecords, OneCompartmentAtATimeInTheUnit)
{
    TPorost* p = StoredStand();
    // The handle is taken while the stand is alive. The pointer p dangles after the next step, so
    // only the handle can tell whether the stand still exists.
    const quint32 h = ElementHandle(p);
    // Creating compartment 13 does not add to compartment 12 but replaces it, and the whole
    // subtree of 12 is freed. Pointers into the old compartment must not be used afterwards.
    lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("13"));
    EXPECT_EQ(lhc->OddeleniMN()->Count(), 1);
    EXPECT_EQ(ElementFromHandle(h), nullptr);  // the stand went with its compartment
}

TEST_F(ForestRecords, DeletedRecordsMoveToTheDeletedSetOrAreFreedAtOnce)
{
    TPorost* p = StoredStand();
    TPorostniSkupinaMN* gs = p->PorostniSkupinaMN();
    gs->SetNovyPrvek(QStringLiteral("1"));
    TPorostniSkupina* g = gs->Current();
    // The stand is a stored one, so the group is handed over to the stand's deleted set and not
    // destroyed. That is why g can still be used below.
    p->PresunDoSmazPorostniSkupinu(g);
    EXPECT_EQ(gs->Count(), 0);
    EXPECT_EQ(p->SmazanyPorostniSkupinaMN()->Count(), 1);
    EXPECT_TRUE(p->MaSmazany());
    // The walk starts at the compartment and goes down through the sub-compartment to the stand.
    // It reaches the deletion only because StoredStand gave both of them an original mark.
    EXPECT_TRUE(lhc->Oddeleni()->MaSmazanyRekurz());
    // A new group's storey goes at once; the group has nothing deleted.
    g->EtazMN()->SetNovyPrvek(QStringLiteral("1"));
    const quint32 h = ElementHandle(g->Etaz());
    // This stand has no original mark and so counts as newly made. Its deleted group is freed at
    // once, nothing is kept in a deleted set, and fg dangles after the call.
    TPorost fresh;
    fresh.PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("9"));
    TPorostniSkupina* fg = fresh.PorostniSkupina();
    fresh.PresunDoSmazPorostniSkupinu(fg);
    EXPECT_FALSE(fresh.MaSmazany());
    EXPECT_EQ(fresh.PorostniSkupinaMN()->Count(), 0);
    EXPECT_NE(ElementFromHandle(h), nullptr);  // the moved group keeps its subtree
    // A newly created stand hides its deleted sets from the walk.
    EXPECT_FALSE(fresh.MaSmazanyRekurz());
}

TEST_F(ForestRecords, DeletingASpeciesMarksTheStoreyEditedAnAfforestationDoesNot)
{
    TEtaz e;
    // The original mark makes the storey count as stored, so the species deleted below is kept in
    // its deleted set and MaSmazany() answers true.
    e.SetPuvodni_oznaceni(QStringLiteral("stored"));
    e.DrevinaMN()->SetNovyPrvek(QStringLiteral("SM"));
    e.ZalesneniMN()->SetNovyPrvek(QStringLiteral("BK"));
    // The afforestation goes first on purpose. Once the species deletion has raised the edit flag,
    // it could no longer be seen that this step leaves the flag alone.
    e.PresunDoSmazZalesneni(e.Zalesneni());
    EXPECT_FALSE(e.BylEditovan());
    e.PresunDoSmazDrevina(e.Drevina());
    EXPECT_TRUE(e.BylEditovan());
    EXPECT_TRUE(e.MaSmazany());
}

TEST_F(ForestRecords, EditFlagCascadeAndRecursiveReading)
{
    TPorost* p = StoredStand();
    lhc->Oddeleni()->NastavNebylEditovanVytvorRekurz();
    TPorostniSkupinaMN* gs = p->PorostniSkupinaMN();
    gs->SetNovyPrvek(QStringLiteral("1"));
    TPorostniSkupina* g = gs->Current();
    g->EtazMN()->SetNovyPrvek(QStringLiteral("1"));
    g->Etaz()->DrevinaMN()->SetNovyPrvek(QStringLiteral("SM"));
    p->Kategorie1Mn()->SetNovyPrvek(QStringLiteral("10"));
    // One call on the stand passes the flag down through group and storey to the species. The
    // category set hangs on the same stand but is left out of the cascade, as the last check
    // shows.
    p->NastavBylEditovan();
    EXPECT_TRUE(g->Etaz()->Drevina()->BylEditovan());
    EXPECT_FALSE(p->Kategorie1Mn()->Current()->BylEditovan());
}

TEST_F(ForestRecords, NavigationCreatesPlaceholdersOnlyInTheVzdyFamily)
{
    // The KdyzJe lookup runs on an empty unit and must leave it empty; the count checked next
    // proves that asking created nothing. It has to come before PorostVzdy(), which fills the
    // tree.
    EXPECT_EQ(lhc->PorostkdyzJe(), nullptr);
    EXPECT_EQ(lhc->OddeleniMN()->Count(), 0);
    // With nothing in the unit, this call creates every missing level down to the stand, and the
    // new stand is named "Vzdy". The placeholders stay in the tree, so the KdyzJe lookup finds the
    // same stand afterwards.
    TPorost* p = lhc->PorostVzdy();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), QStringLiteral("POR Vzdy"));
    EXPECT_EQ(lhc->PorostkdyzJe(), p);
    // KdyzJe takes the last element when none is current.
    TDilecMN* dils = lhc->Oddeleni()->DilecMN();
    dils->SetNovyPrvek(QStringLiteral("b"));
    dils->SetNovyPrvek(QStringLiteral("c"));
    TDilec* last = dils->Current();
    // Creating b and c left c current. Clearing it forces the lookup to choose for itself, and it
    // chooses c, the last one.
    dils->SetAktualniPrvek(nullptr);
    EXPECT_EQ(lhc->DileckdyzJe(), last);
    // VzdyN takes the first species.
    TEtaz* e = lhc->EtazVzdy();
    e->DrevinaMN()->SetNovyPrvek(QStringLiteral("SM"));
    TDrevina* first = e->Drevina();
    e->DrevinaMN()->SetNovyPrvek(QStringLiteral("BK"));
    // BK was added after SM and would be the current species. With none current, DrevinaVzdyN
    // still answers SM, the first, where the KdyzJe lookups take the last.
    e->DrevinaMN()->SetAktualniPrvek(nullptr);
    EXPECT_EQ(lhc->DrevinaVzdyN(), first);
}

TEST_F(ForestRecords, LabelsAndShortLabels)
{
    TPorost* p = StoredStand();
    // The label joins the marks of the levels without separators: compartment 12, sub-compartment
    // a and stand 1 give "12a1". The long form puts the kind of record and "ODD" in front.
    EXPECT_EQ(p->CeleOznaceni(), QStringLiteral("Porost: ODD 12a1"));
    EXPECT_EQ(p->CeleOznaceniKratce(), QStringLiteral("12a1"));
    p->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("x"));
    TPorostniSkupina* g = p->PorostniSkupina();
    // The hard writer keeps the blank in "1 a". The short label drops it, so "12a1" followed by
    // "1a" gives "12a11a".
    g->SetPropertyStringByName(QStringLiteral("PSKnatvrdo"), QStringLiteral("1 a"));
    EXPECT_EQ(g->CeleOznaceniKratce(), QStringLiteral("12a11a"));
    TDrevina loose;
    loose.SetPropertyStringByName(QStringLiteral("DR_ZKR"), QStringLiteral("SM"));
    // A species with no owner has no levels above it to name, so the label is only its own part.
    // DR_ZKR() supplies the expected text because the abbreviation's key setter stores it padded.
    EXPECT_EQ(loose.CeleOznaceni(), QStringLiteral(" Drev: ") + loose.DR_ZKR());
}

TEST_F(ForestRecords, EmptyCompartmentGetsADashSubCompartmentAndStand)
{
    TOddeleni o;
    // On an empty compartment both missing levels are created, marked "-" and made current, so
    // Dilec() and Porost() can return them at once.
    o.NastavNeboVytvorPrvniPorost();
    ASSERT_EQ(o.DilecMN()->Count(), 1);
    EXPECT_EQ(o.Dilec()->DIL(), QStringLiteral("-"));
    ASSERT_EQ(o.Dilec()->PorostMN()->Count(), 1);
    EXPECT_EQ(o.Dilec()->Porost()->POR(), QStringLiteral("-"));
}

TEST_F(ForestRecords, StoredColumnsAliasesAndStartingValues)
{
    // Each row writes a value under one name and reads it back under another, to show that both
    // names reach the same column. The record pointer is borrowed from the locals below.
    struct Case {
        TLesniPrvek* rec;
        const char* write;
        const char* read;
        const char* value;
    };
    TLHC u;
    TPorost p;
    TOstatni o;
    TJinyPozemek j;
    TPorostniSkupina g;
    // Rows run in order and the last two share g. Writing R through MNG_REZIM is read back as
    // NPN_KOD_1 before the next row overwrites the column with S, so the order of these two
    // matters.
    const Case cases[] = {
        {&u, "LHP_OD", "LHO_OD", "2020"},
        {&u, "LHC_KOD_XML", "LHC_KOD", "614"},
        {&p, "ZONACE", "NP_ZONA_2020", "A"},
        {&o, "OST", "OP", "4"},
        {&j, "DRUH_POZ", "DRUH_POZ_JP", "x"},
        {&g, "MNG_REZIM", "NPN_KOD_1", "R"},
        {&g, "MNG_REZ", "MNG_REZIM", "S"},
    };
    for (const Case& c : cases) {
        c.rec->SetPropertyStringByName(QString::fromLatin1(c.write), QString::fromLatin1(c.value));
        EXPECT_EQ(c.rec->GetPropertyStringByName(QString::fromLatin1(c.read)), QString::fromLatin1(c.value))
            << c.write;
    }
    EXPECT_EQ(u.FZpusobVyplneniPovinnehoMZD, dleKobranky2011);
    EXPECT_EQ(u.GetPropertyStringByName(QStringLiteral("VerzeProPark")), QStringLiteral("False"));
    EXPECT_TRUE(p.m_cLesniPrvek.FJeNactenCely);
    // A fresh stand has the record number -1 and counts as newly made. Copies are expected to
    // start in the same state.
    EXPECT_EQ(p.RId(), -1);
    EXPECT_TRUE(p.BylNoveVytvoren());
    // The starting area differs by class: 1.0 for a stand group and for TOstatni, but 0.0 for
    // TJinyPozemek. Code that sums areas of fresh records must allow for this.
    EXPECT_DOUBLE_EQ(g.m_cPlosny.FPlocha, 1.0);
    EXPECT_DOUBLE_EQ(o.m_cPlosny.FPlocha, 1.0);
    EXPECT_DOUBLE_EQ(j.m_cPlosny.FPlocha, 0.0);
    TEtaz e;
    EXPECT_EQ(e.GetPropertyLongIntByName(QStringLiteral("PODIL_ET")), 100);
    EXPECT_EQ(e.m_c.FM_TEZ_PROC, -1);  // M_TEZ_PROC then reads PROC_HS (regeneration_test)
    EXPECT_EQ(e.GetPropertyStringByName(QStringLiteral("ZAL_DRUH")), QStringLiteral("-"));
    TOddeleni odd;
    // Unlike a stand, a compartment does not count as new when just constructed.
    EXPECT_FALSE(odd.BylNoveVytvoren());
    // Every published column of the species is reachable by name.
    EXPECT_GE(ColumnsOf(&TDrevina::StaticClass()).size(), 55u);
}

TEST_F(ForestRecords, PollutionZoneReadsAsTheCodeListKnowsIt)
{
    TDrevina d;
    // The text goes through two forms: "0 1" is stored without the blank as "01", and the reader
    // puts the slash in and returns "0/1". Comparing the stored text with the read one would
    // therefore fail.
    d.SetPropertyStringByName(QStringLiteral("IMISE"), QStringLiteral("0 1"));
    EXPECT_EQ(d.GetPropertyStringByName(QStringLiteral("IMISE")), QStringLiteral("0/1"));
    EXPECT_EQ(d.Texts().Get(TDrevina_FIMISE), QStringLiteral("01"));
    // An empty zone reads as "0" and not as an empty string.
    d.SetPropertyStringByName(QStringLiteral("IMISE"), QString());
    EXPECT_EQ(d.IMISE(), QStringLiteral("0"));
    d.SetPropertyStringByName(QStringLiteral("IMISE"), QStringLiteral("4b"));
    EXPECT_EQ(d.IMISE(), QStringLiteral("4b"));
    // Reading also depends on the data type of the plan. The record still holds what was written
    // as "4b", but under vyr99 the letter is dropped and it reads "4".
    d.SetTypDatLHP(vyr99);
    EXPECT_EQ(d.IMISE(), QStringLiteral("4"));
}

TEST_F(ForestRecords, EditedSettersMarkOnlyARealChange)
{
    TDrevina d;
    // The plain setter stores the value without raising the edit flag, so it can prepare a
    // starting value for the comparison below.
    d.SetPropertyLongIntByName(QStringLiteral("DR_ZAS_HA"), 200);
    // The setter with the "ed" ending compares first. Writing 200 over 200 leaves the flag down,
    // while 210 stores the new value and raises it.
    d.SetPropertyLongIntByName(QStringLiteral("DR_ZAS_HAed"), 200);
    EXPECT_FALSE(d.BylEditovan());
    d.SetPropertyLongIntByName(QStringLiteral("DR_ZAS_HAed"), 210);
    EXPECT_TRUE(d.BylEditovan());
    EXPECT_EQ(d.GetPropertyLongIntByName(QStringLiteral("DR_ZAS_HA")), 210);
    TDrevina t;
    // This name writes into POCET_KMENU itself but does not raise the edit flag.
    t.SetPropertyLongIntByName(QStringLiteral("POCET_KMENU_TAX"), 5);
    EXPECT_FALSE(t.BylEditovan());
    EXPECT_EQ(t.GetPropertyLongIntByName(QStringLiteral("POCET_KMENU")), 5);
}

TEST_F(ForestRecords, ColourMarksAndInputMethods)
{
    TDrevina d;
    // Without a set of marks there is no colour to find, and the lookup falls back to cl3DLight. A
    // name that has no mark in an existing set gives the same answer.
    EXPECT_EQ(GetBarva(&d, QStringLiteral("ZAST")), cl3DLight);
    EXPECT_EQ(d.ZpZadZasT(), dleZast);  // no marks: the stored code (none: 0)
    // From here on every marked property has its own colour, starting at clInfoBk. The lookup
    // ignores case, so "zast" finds the mark of ZAST.
    d.VlastnostiMNCreate();
    EXPECT_EQ(MarksOf(&d)->Count(), 24);
    EXPECT_EQ(GetBarva(&d, QStringLiteral("zast")), clInfoBk);
    // Once marks exist the input method is derived from their colours and no longer from the
    // stored code. With all of them at the starting colour the answer is dleNevim.
    EXPECT_EQ(d.ZpZadZasT(), dleNevim);
    SetBarva(&d, QStringLiteral("DR_ZAS_HA"), clAqua);
    SetBarva(&d, QStringLiteral("POCET_KMENU"), clFuchsia);
    EXPECT_EQ(d.ZpZadZasT(), DleKmenu);
    EXPECT_TRUE(d.MamodrouBarvuVZasobach());
    // Yellow is included to show how far the clearing goes: smazModrouBarvu returns this mark to
    // clInfoBk too, not only the aqua and fuchsia ones.
    SetBarva(&d, QStringLiteral("ZAST"), clYellow);
    smazModrouBarvu(&d);
    EXPECT_EQ(GetBarva(&d, QStringLiteral("ZAST")), clInfoBk);
    EXPECT_FALSE(MaModrouBarvu(&d));
    // Tending method: untrimmed text.
    for (const auto& [text, m] : std::initializer_list<std::pair<const char*, TZpZadTV>> {{"", TVDleProc},
             {"2", TVDleHA}, {"3", TVDleCEL}, {"7", TVDleProc}, {"x", TVDleProc}, {"2 ", TVDleProc}}) {
        // Only the exact texts "2" and "3" select another method. Anything else, including an
        // empty text, an unknown number and "2 " with a trailing blank, falls back to TVDleProc.
        d.SetPropertyStringByName(QStringLiteral("ZpZadTV"), QString::fromLatin1(text));
        EXPECT_EQ(d.ZpZadTVT(), m) << text;
    }
    // Codes of colours.
    EXPECT_EQ(ColorToBarvaCode(clFuchsia), 42);
    ui.clear();
    // A colour without a code gives 255 and one message. The record of messages is cleared just
    // before so that the count belongs to this call alone.
    EXPECT_EQ(ColorToBarvaCode(clRed), 255);
    EXPECT_EQ(Messages(ui).size(), 1);
    EXPECT_EQ(BarvaCodeToColor(3), clBlack);
    // A stand group gets its list and the protection codes.
    TPorostniSkupina g;
    g.VlastnostiMNCreate();
    // The group's class brings 28 marks and the protection codes 12 more, 40 in all. Adding a
    // marked property to either list changes this number.
    EXPECT_EQ(MarksOf(&g)->Count(), 28 + 12);
}

TEST_F(ForestRecords, ColumnDefinitionsFromAClass)
{
    // The set is built from the published properties of the class, and the caller owns it.
    std::unique_ptr<TVlastnostiSloupcuMN> cols(TVlastnostiSloupcuMN::CreatePodle(&TPoskozeni::StaticClass()));
    const int n = cols->Count();
    ASSERT_GE(n, 3);
    EXPECT_EQ(IndexVGridu(cols->At(n - 1)), n - 1);
    EXPECT_EQ(Sirka(cols->At(0)), 80);
    // Changing the flag does not renumber anything by itself; IndexujSe() has to follow. The
    // hidden column then gets index -1 and the later ones move up, so column 2 goes to position 1
    // and n - 1 columns remain visible.
    cols->At(1)->FViditelny = false;
    cols->IndexujSe();
    EXPECT_EQ(IndexVGridu(cols->At(1)), -1);
    EXPECT_EQ(IndexVGridu(cols->At(2)), 1);
    EXPECT_EQ(cols->pocetViditelnychPolozek, n - 1);
    // The heading function accepts a null column and answers with a fixed text.
    EXPECT_EQ(Nadpis(nullptr), QStringLiteral("neni"));
}

TEST_F(ForestRecords, CopiesAreNewAndTakeWhatTheyShould)
{
    TPorost* p = StoredStand();
    // The link number is given a value so that its reset to -1 in the copy can be seen.
    p->SetVazba(7);
    p->Kategorie1Mn()->SetNovyPrvek(QStringLiteral("10"));
    p->Org_UrovenMn()->SetNovyPrvek(QStringLiteral("3"));
    p->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));
    TPorostniSkupina* g = p->PorostniSkupina();
    g->EtazMN()->SetNovyPrvek(QStringLiteral("1"));
    TEtaz* e = g->Etaz();
    // Marks have to exist before a colour can be set, so this comes before SetBarva.
    e->VlastnostiMNCreate();
    SetBarva(e, QStringLiteral("VEK"), clAqua);
    e->SetPropertyLongIntByName(QStringLiteral("VEK"), 70);
    // The caller owns the copy. It goes down through groups and storeys with their values and
    // colours, but each copied record is new: its number is -1 and it has no link.
    std::unique_ptr<TPorost> copy(p->KopiePorostu());
    EXPECT_EQ(copy->RId(), -1);
    EXPECT_EQ(copy->Vazba(), -1);
    EXPECT_TRUE(copy->BylNoveVytvoren());
    EXPECT_EQ(copy->POR(), p->POR());
    EXPECT_EQ(copy->Kategorie1Mn()->Count(), 1);
    // Organisational levels are deliberately expected to stay behind, although the categories of
    // the same stand are copied.
    EXPECT_EQ(copy->Org_UrovenMn()->Count(), 0);
    TEtaz* ce = copy->PorostniSkupina()->Etaz();
    ASSERT_NE(ce, nullptr);
    EXPECT_EQ(ce->GetPropertyLongIntByName(QStringLiteral("VEK")), 70);
    EXPECT_EQ(GetBarva(ce, QStringLiteral("VEK")), clAqua);
    EXPECT_TRUE(ce->BylNoveVytvoren());
    // This variant leaves out the stand groups but still takes the categories.
    std::unique_ptr<TPorost> bare(p->KopiePorostuBezPskJpBzl());
    EXPECT_EQ(bare->PorostniSkupinaMN()->Count(), 0);
    EXPECT_EQ(bare->Kategorie1Mn()->Count(), 1);
    // A copied group added to its own set keeps the mark: two groups of one mark.
    p->PorostniSkupinaMN()->AddElement(g->KopiePorostniSkupiny());
    // AddElement does not check the key as the PSK setter does, so the set ends up with two
    // elements of one name. The set owns the added copy.
    EXPECT_EQ(p->PorostniSkupinaMN()->Count(), 2);
    EXPECT_EQ(p->PorostniSkupinaMN()->At(1)->GetName(), g->GetName());
}

// Published for scripts: the first free stand mark of a stand set, and the
// category set of other land under the name its exchange knows.
TEST_F(ForestRecords, FreeStandMarkAndCategoriesOfOtherLandArePublished)
{
    TPorostMN stands;
    EXPECT_EQ(stands.GetPropertyStringByName(QStringLiteral("PrvniVolneOznPorostu")), QStringLiteral("a"));
    for (const char* k : {"a", "b", "d"}) {
        // This way of adding always makes a new element, even though the key "x" repeats. The real
        // mark is written afterwards.
        stands.SetNovyPrvekVzdy(QStringLiteral("x"));
        stands.Current()->SetPropertyStringByName(QStringLiteral("POR"), QString::fromLatin1(k));
    }
    // With a, b and d taken, the answer is the gap at c and not the letter after the last mark.
    EXPECT_EQ(stands.GetPropertyStringByName(QStringLiteral("PrvniVolneOznPorostu")), QStringLiteral("c"));

    TJinyPozemek land;
    // The property returns the live set and not a snapshot, so the category added below is counted
    // through this same pointer. The land still owns it.
    TElement* categories = GetPublishedObjectProp(&land, QStringLiteral("KategorieMN"));
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories, land.Kategorie1Mn());
    land.Kategorie1Mn()->SetNovyPrvek(QStringLiteral("32a"));
    EXPECT_EQ(categories->GetPropertyLongIntByName(QStringLiteral("PocetPrvku")), 1);
    // Its status and organisational-level sets answer under the exchange's
    // spelling too.
    EXPECT_EQ(GetPublishedObjectProp(&land, QStringLiteral("ZvlStMN")), land.ZvlStMn());
    EXPECT_EQ(GetPublishedObjectProp(&land, QStringLiteral("Org_UrovenMN")), land.Org_UrovenMn());
}

// The deleted land sets, the current parcel part of land, a stand's note
// added to, and the afforestation totals of a storey are read by name.
TEST_F(ForestRecords, LandSetsNotesAndAfforestationTotalsArePublished)
{
    TPorost stand;
    EXPECT_EQ(GetPublishedObjectProp(&stand, QStringLiteral("SmazanyBezlesiMN")), stand.SmazanyBezlesiMN());
    EXPECT_EQ(
        GetPublishedObjectProp(&stand, QStringLiteral("SmazanyJinyPozemekMN")), stand.SmazanyJinyPozemekMN());
    EXPECT_EQ(GetPublishedObjectProp(&stand, QStringLiteral("SmazanyOstatniMN")), stand.SmazanyOstatniMN());
    stand.SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("kůrovec"));
    // The text is appended to the note with a blank between. The second, identical call adds
    // nothing because the note already holds it, so scripts may repeat the call.
    stand.SetPropertyStringByName(QStringLiteral("PRIDPOZN"), QStringLiteral("polom"));
    stand.SetPropertyStringByName(QStringLiteral("PRIDPOZN"), QStringLiteral("polom"));
    EXPECT_EQ(stand.GetPropertyStringByName(QStringLiteral("POR_TEXT")), QString::fromUtf8("kůrovec polom"));

    TBezlesi land;
    land.CastParcelyMN()->SetNovyPrvek(QStringLiteral("1"));
    // The published name gives the current parcel part, which here is the one just created.
    EXPECT_EQ(GetPublishedObjectProp(&land, QStringLiteral("CastParcely")), land.CastParcely());

    TEtaz storey;
    // The areas are exact in binary, so the sums are too: 0.5 + 0.25 + 0.125 = 0.875 in all. SM
    // and MD count as conifers with 0.625, BK as broadleaved with 0.25, and the shares 60 + 30 +
    // 10 make 100.
    for (auto [code, area, share] : {std::tuple {"SM", 0.5, 60}, {"BK", 0.25, 30}, {"MD", 0.125, 10}}) {
        storey.ZalesneniMN()->SetNovyPrvek(QLatin1String(code));
        storey.Zalesneni()->SetPropertyStringByName(QStringLiteral("ZAL_DR"), QLatin1String(code));
        storey.Zalesneni()->SetPropertyFloatByName(QStringLiteral("ZAL_P"), area);
        storey.Zalesneni()->SetPropertyLongIntByName(QStringLiteral("ZAL_DR_P"), share);
    }
    // Held as the plain base type so that every total is read through its published name, the way
    // a script would.
    TElement* set = storey.ZalesneniMN();
    EXPECT_DOUBLE_EQ(set->GetPropertyFloatByName(QStringLiteral("PlochaZalesneni")), 0.875);
    EXPECT_DOUBLE_EQ(set->GetPropertyFloatByName(QStringLiteral("Pl_Jehlicnata")), 0.625);
    EXPECT_DOUBLE_EQ(set->GetPropertyFloatByName(QStringLiteral("Pl_Listnata")), 0.25);
    EXPECT_EQ(set->GetPropertyLongIntByName(QStringLiteral("ProcentoZalesneni")), 100);
}

TEST_F(ForestRecords, SetQueriesOverRecords)
{
    TPorostMN stands;
    for (const char* k : {"a", "b", "a"}) {
        stands.SetNovyPrvekVzdy(QStringLiteral("x"));
        stands.Current()->SetPropertyStringByName(QStringLiteral("POR"), QString::fromLatin1(k));
    }
    stands.SetAktualniPrvek(nullptr);
    // The marks are a, b, a. The searched text is trimmed and compared without regard to case.
    // This search returns the match at index 2, and the OdZadu variant returns the one at index 0.
    EXPECT_EQ(stands.PrvekPodleHodnotyProperty(QStringLiteral("POR"), QStringLiteral(" A ")), stands.At(2));
    EXPECT_EQ(
        stands.PrvekPodleHodnotyPropertyOdZadu(QStringLiteral("POR"), QStringLiteral("a")), stands.At(0));
    EXPECT_EQ(stands.PocetPrvkuPodleHodnotyProperty(QStringLiteral("POR"), QStringLiteral("a")), 2);
    EXPECT_EQ(stands.PrvniVolneOznPorostu(), QStringLiteral("c"));
    // The search goes on after the given element. Index 2 is the last, so nothing is found;
    // neither that element itself nor the match at index 0 is returned.
    EXPECT_EQ(stands.NajdiSubstrVProperte(QStringLiteral("POR"), QStringLiteral("a"), stands.At(2)), nullptr);
    // Sorting keeps equal marks in set order; the last element is current.
    TPorost* firstA = stands.At(0);
    // Both pointers are taken before sorting, since afterwards only identity can tell the two
    // equal marks apart.
    TPorost* secondA = stands.At(2);
    stands.setridPodlePropertyString(QStringLiteral("POR"), true);
    EXPECT_EQ(stands.At(0), firstA);
    EXPECT_EQ(stands.At(1), secondA);
    EXPECT_EQ(stands.Current(), stands.At(2));
    ui.clear();
    // A property that the elements do not have produces one message for the whole call, not one
    // for each element.
    stands.setridPodlePropertyString(QStringLiteral("NEJSOU"), true);
    EXPECT_EQ(Messages(ui).size(), 1);
    // Ordered search on 1, 3, 5, 7 and runs of equal values.
    TDrevinaMN species;
    // The ordered searches below rely on the set already being sorted by ZAST. The values are 1,
    // 3, 3, 3, 8 at indexes 0 to 4.
    for (int v : {1, 3, 3, 3, 8}) {
        species.SetNovyPrvekVzdy(QStringLiteral("d"));
        species.Current()->SetPropertyLongIntByName(QStringLiteral("ZAST"), v);
    }
    int first = -1, count = -1;
    // The results come back in the two reference arguments: the run of 3s begins at index 1 and
    // has three members.
    species.PrvniIndexAPocetStejnychPrvkuPodleSetridenePropertyLongInt(
        QStringLiteral("ZAST"), 3, first, count);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(count, 3);
    // A missing value gives a count of 0, and the index tells where it would belong: 4 falls after
    // the 3s and before the 8, so at index 4. Callers must test the count before using the index.
    species.PrvniIndexAPocetStejnychPrvkuPodleSetridenePropertyLongInt(
        QStringLiteral("ZAST"), 4, first, count);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(species.GetIndexNejblizsihoPrvkuPodleSetridenePropertyLongInt(QStringLiteral("ZAST"), 0), 0);
    EXPECT_EQ(species.GetIndexNejblizsihoPrvkuPodleSetridenePropertyLongInt(QStringLiteral("ZAST"), 9), 4);
    // 5 is two away from 3 and three away from 8, so a 3 is the nearest, and of the three equal
    // ones the last, at index 3, is returned. Values outside the range give the first or the last
    // index.
    EXPECT_EQ(species.GetIndexNejblizsihoPrvkuPodleSetridenePropertyLongInt(QStringLiteral("ZAST"), 5), 3);
    EXPECT_EQ(species.MaxPrvek(QStringLiteral("ZAST")), species.At(4));
    EXPECT_DOUBLE_EQ(species.Suma(QStringLiteral("ZAST")), 18.0);
}

TEST_F(ForestRecords, LookupByNameThroughTheIndexFollowsRenamesAndDeletions)
{
    TDrevinaMN set;
    for (int i = 0; i < 100; ++i) set.SetNovyPrvek(QStringLiteral("k%1").arg(i));
    // The element is named "DREV k50", yet the key is given without the prefix and in another
    // case. The lookup adds the one and ignores the other.
    EXPECT_EQ(set.prvekDleJmena(QStringLiteral("K50")), set.At(50));
    // The rename goes through the element and not through the set, so the index has to learn of
    // it: the old key must stop working and the new one must be found.
    set.At(50)->SetName(QStringLiteral("DREV renamed"));
    EXPECT_EQ(set.prvekDleJmena(QStringLiteral("k50")), nullptr);
    EXPECT_EQ(set.prvekDleJmena(QStringLiteral("renamed")), set.At(50));
    set.FreeElement(set.At(10));
    EXPECT_EQ(set.prvekDleJmena(QStringLiteral("k10")), nullptr);
    // A duplicate inserted before the first of its name wins.
    auto* dup = new TDrevina();
    dup->SetName(QStringLiteral("DREV k70"));
    // Inserting at 0 shifts every position behind it, and the set becomes the owner of dup. An
    // index that kept its old entry for k70 would still return the later element.
    set.InsertElement(0, dup);
    EXPECT_EQ(set.prvekDleJmena(QStringLiteral("k70")), dup);
    set.SetNovyPrvek(QStringLiteral("k70"));
    EXPECT_EQ(set.AktualniPrvek(), nullptr);  // a duplicate key
}

TEST_F(ForestRecords, ScriptsReachColumnsAndModelFilesKeepThem)
{
    TDrevina d;
    d.SetPropertyStringByName(QStringLiteral("DR_ZKR"), QStringLiteral("SM"));
    d.SetPropertyStringByName(QStringLiteral("TLOUSTKA"), QStringLiteral("34"));
    d.SetPropertyStringByName(QStringLiteral("VYCETNI_ZAKLADNA"), QStringLiteral("12.5"));
    // The clone carries the stored columns over, and the caller owns it. The basal area was
    // written as text and is read back as a number.
    std::unique_ptr<TElement> clone(CloneElement(&d));
    EXPECT_EQ(clone->GetPropertyStringByName(QStringLiteral("TLOUSTKA")), QStringLiteral("34"));
    EXPECT_EQ(clone->GetPropertyFloatByName(QStringLiteral("VYCETNI_ZAKLADNA")), 12.5);
    // The abbreviation reads trimmed and is stored padded again by its key setter.
    EXPECT_EQ(clone->GetPropertyStringByName(QStringLiteral("DR_ZKR")), QStringLiteral("SM"));
    EXPECT_EQ(static_cast<TDrevina*>(clone.get())->DR_ZKR(), d.DR_ZKR());
    // Aliases are not stored twice.
    const TPropInfo* ed = d.ClassType().Prop(QStringLiteral("POCET_KMENUed"));
    ASSERT_NE(ed, nullptr);
    // The alias works on the same column as POCET_KMENU, so only the main name may be written to a
    // file.
    EXPECT_EQ(ed->stored, TStoredRule::Never);
}

// A stand of groups and storeys: {group mark, {storey marks}}.
void AddStoreys(TPorost* p, const std::vector<std::pair<QString, QStringList>>& groups)
{
    // Each group and storey is created by key and then reached as the current element, after which
    // its mark column is written too. The groups are appended, so the helper can be called again
    // on the same stand.
    for (const auto& [psk, storeys] : groups) {
        p->PorostniSkupinaMN()->SetNovyPrvek(psk);
        TPorostniSkupina* g = p->PorostniSkupina();
        g->SetPropertyStringByName(QStringLiteral("PSK"), psk);
        for (const QString& m : storeys) {
            g->EtazMN()->SetNovyPrvek(m);
            g->Etaz()->SetPropertyStringByName(QStringLiteral("ETAZ"), m);
        }
    }
}

TEST_F(ForestRecords, StoreyMarkChecksCountNumbersAndIndexLetters)
{
    TPorost* p = StoredStand();
    AddStoreys(p,
        {{QStringLiteral("1"), {QStringLiteral("1"), QStringLiteral("3")}},
            {QStringLiteral("2"), {QStringLiteral("3a"), QStringLiteral("3b")}}});
    // Stored marks are in normalised form, so a mark to be checked has to be brought to the same
    // form before it is passed in.
    auto mark = [](const char* m) {
        QString s = QString::fromLatin1(m);
        NormalizeEtazMark(s);
        return s;
    };
    // The number alone is compared here. Of the marks 1, 3, 3a and 3b one is a plain 3 and two are
    // 3 with a letter.
    EXPECT_EQ(p->PocetEtaziBezIndexu(mark("3")), 1);
    EXPECT_EQ(p->PocetEtaziSIndexem(mark("3")), 2);
    EXPECT_EQ(p->PocetEtaziStejnehoOzn(mark("3a")), 1);
    // The letter asked about need not exist: 3c is answered with true because other storeys of
    // number 3 carry a letter.
    EXPECT_TRUE(p->ObsahujeEtazSIndexem(mark("3c")));
    EXPECT_FALSE(p->ObsahujeEtazBezIndexu(mark("2")));
    EXPECT_FALSE(p->ObsahujeShodnouEtaz(mark("3a")));  // only the storey itself
    // One storey lower: 3 has 2? no; 2 has 1; 1 and numbers over 10 always.
    EXPECT_FALSE(p->ObsahujeOJednoMensiEtaz(mark("3")));
    EXPECT_TRUE(p->ObsahujeOJednoMensiEtaz(mark("2")));
    EXPECT_TRUE(p->ObsahujeOJednoMensiEtaz(mark("12")));
    EXPECT_TRUE(p->ObsahujeOJednoMensiEtaz(mark("1")));
    // A later index letter with a lower age conflicts.
    TEtaz* b = p->GetIPorostniSkupina(1)->GetIEtaz(1);
    // This is storey 3b, now aged 10. Against 3a aged 40 it is a later letter with a lower age,
    // which is a conflict; against an age of 5 it is not. A mark without a letter is never in
    // conflict here.
    b->SetPropertyLongIntByName(QStringLiteral("VEK"), 10);
    QString sporna;
    EXPECT_TRUE(p->ObsahujeMladsiEtazSVyssimIndexem(mark("3a"), 40, sporna));
    // On a conflict the last argument receives the full label of the offending storey.
    EXPECT_EQ(sporna, b->CeleOznaceni());
    EXPECT_FALSE(p->ObsahujeMladsiEtazSVyssimIndexem(mark("3a"), 5, sporna));
    EXPECT_FALSE(p->ObsahujeMladsiEtazSVyssimIndexem(mark("3"), 40, sporna));
    EXPECT_TRUE(Messages(ui).isEmpty());
    // A second storey of the same exact mark, and a mark no storey has.
    AddStoreys(p, {{QStringLiteral("3"), {QStringLiteral("3a")}}});
    // The check expects to count exactly one storey, the one being checked. Two of 3a mean a
    // duplicate. None of 4a also gives true, and that case reports a message.
    EXPECT_TRUE(p->ObsahujeShodnouEtaz(mark("3a")));
    EXPECT_TRUE(p->ObsahujeShodnouEtaz(mark("4a")));
    ASSERT_EQ(Messages(ui).size(), 1);
    EXPECT_TRUE(Messages(ui)[0].endsWith(QStringLiteral(" podivná chyba při kontrole jedinečnosti etáže.")));
    // A storey mark written without normalisation that is too short.
    p->GetIPorostniSkupina(0)->GetIEtaz(1)->SetPropertyStringByName(
        QStringLiteral("ETAZNatvrdo"), QStringLiteral("3"));
    // The raw "3" lacks the normalised form and is no longer recognised, so the count drops from 1
    // to 0 and a message names the short mark.
    EXPECT_EQ(p->PocetEtaziBezIndexu(mark("3")), 0);
    EXPECT_TRUE(Messages(ui).last().contains(QStringLiteral(" krátké označení etáže.*3*")));
}

TEST_F(ForestRecords, ModelGroupsListedAfterTake)
{
    TPorost* p = StoredStand();
    AddStoreys(p, {{QStringLiteral("1"), {}}, {QStringLiteral("2"), {}}, {QStringLiteral("3"), {}}});
    auto setText = [&](int i, const char* t) {
        p->GetIPorostniSkupina(i)->SetPropertyStringByName(QStringLiteral("PSK_TEXT"), QString::fromUtf8(t));
    };
    // The keyword is recognised in any case and with or without its accent. Blanks around the
    // numbers do not matter, and the text after the semicolon is not read.
    setText(0, "Také:: 2, 3 ; zbytek");
    setText(1, "bez seznamu");
    setText(2, "take::4;");
    TPorostMN* stands = p->OwnerDilec()->PorostMN();
    // Both flags are results of the call. They start with the values opposite to those expected,
    // so that the first call is seen to set them.
    bool one = false, chyba = true;
    EXPECT_EQ(stands->VzorovaPSK(QStringLiteral("2"), one, chyba), p->GetIPorostniSkupina(0));
    EXPECT_TRUE(one);
    EXPECT_FALSE(chyba);
    EXPECT_EQ(stands->VzorovaPSK(QStringLiteral("5"), one, chyba), nullptr);
    // A second model clears the flag.
    setText(2, "take::3;");
    // Groups 0 and 2 now both list 3. The later one is returned, and the first flag turns false to
    // say that the model is not the only one.
    EXPECT_EQ(stands->VzorovaPSK(QStringLiteral("3"), one, chyba), p->GetIPorostniSkupina(2));
    EXPECT_FALSE(one);
    EXPECT_TRUE(Messages(ui).isEmpty());
    // Blanks inside the keyword: a message, the list read all the same.
    setText(1, "tak é::7;");
    EXPECT_EQ(stands->VzorovaPSK(QStringLiteral("7"), one, chyba), p->GetIPorostniSkupina(1));
    // The error flag does not mean that nothing was found: the group is still returned. Callers
    // have to look at both.
    EXPECT_TRUE(chyba);
    EXPECT_TRUE(Messages(ui).last().contains(QStringLiteral(" ,nesmí být ve slově \"také::\" mezery.")));
    // Without the semicolon the group is no model.
    setText(1, "také::7");
    // The semicolon is required as the end of the list. Without it the same text gives no model at
    // all.
    EXPECT_EQ(stands->VzorovaPSK(QStringLiteral("7"), one, chyba), nullptr);
    EXPECT_TRUE(chyba);
    EXPECT_TRUE(Messages(ui).last().endsWith(QStringLiteral(" musí být ukončen středníkem.")));
}

TEST_F(ForestRecords, DashStandInsertedBeforeAStandShiftsTheLetters)
{
    struct Case {
        QStringList marks;
        int before;
        std::optional<bool> skip;  // the answer to the question, when asked
        QStringList expected;
    };
    // Inserting before b turns a, b, c into a, b, c, d. The other two rows are asked a question
    // first: for g, h the answer yes leaves out i and gives j, and for j, k the answer no gives
    // plain l.
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, 1, std::nullopt, {"a", "b", "c", "d"}},
        {{"g", "h"}, 0, true, {"g", "h", "j"}},
        {{"j", "k"}, 1, false, {"j", "k", "l"}},
    };
    for (const Case& c : cases) {
        // Each case has its own recorder, so questions and queued answers cannot spill over into
        // the next one.
        HeadlessUi local;
        ScopedUi scope(local);
        // The answer must be waiting before the insertion runs, as the question is asked in the
        // middle of it.
        if (c.skip) local.queueYesNo(*c.skip);
        TDilec d;
        TPorostMN* set = d.PorostMN();
        for (const QString& m : c.marks) {
            set->SetNovyPrvek(m);
            set->Current()->SetPropertyStringByName(QStringLiteral("POR"), m);
        }
        // Taken before the dash stand is added at the end of the set, and passed on as a pointer,
        // so it still names the right stand.
        TPorost* before = set->At(c.before);
        set->SetNovyPrvek(QStringLiteral("-"));
        TPorost* dash = set->Current();
        dash->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("-"));
        // Flags raised while the set was built are lowered here; otherwise the check at the end
        // could not tell which stands the insertion touched.
        for (int i = 0; i < set->Count(); ++i) set->At(i)->SetBylEditovan(false);
        set->VsunPorMinusZaPorostPosunOznaceni(before);
        QStringList got;
        for (int i = 0; i < set->Count(); ++i) got << set->At(i)->POR();
        EXPECT_EQ(got, c.expected) << c.marks.join(',').toStdString();
        EXPECT_EQ(set->IndexOf(dash), c.before);
        EXPECT_EQ(set->Current(), dash);
        EXPECT_EQ(dash->GetName(), QStringLiteral("POR ") + c.expected[c.before]);
        // The letters have shifted, so finding the last stand by its new letter shows that the
        // name lookup followed the renames.
        EXPECT_EQ(set->prvekDleJmena(c.expected.last()), set->At(set->Count() - 1));
        // The inserted stand and all behind it are marked edited, while those in front of it keep
        // their flag down.
        for (int i = 0; i < set->Count(); ++i) EXPECT_EQ(set->At(i)->BylEditovan(), i >= c.before);
        EXPECT_EQ(local.interactions(dx::ui::Interaction::Kind::AskYesNo).size(), c.skip ? 1 : 0);
        EXPECT_EQ(local.pendingAnswers(), 0);
    }
}

TEST_F(ForestRecords, MultiValuedCodesAndOwnerNumbers)
{
    TPorostniSkupina g;
    TNasobny_LongIntMN* evl = g.EVL_KODmn();
    EXPECT_EQ(g.EVL_KODmn(), evl);  // made once, a child of the record
    EXPECT_EQ(evl->GetName(), QStringLiteral("TNasobny_LongIntMN"));
    // Numbers are separated by "$" and blanks around them are ignored, so this gives two rows.
    evl->SetCISLO_LongIntVcetnePrekryvu(QStringLiteral("1234$ 5678"));
    ASSERT_EQ(evl->Count(), 2);
    EXPECT_EQ(evl->At(1)->GetName(), QStringLiteral("NasLongInt 5678"));
    TElement* first = evl->At(0);
    evl->SetCISLO_LongIntVcetnePrekryvu(QStringLiteral("1234$5678"));
    EXPECT_EQ(evl->At(0), first);  // unchanged text: the rows stay
    EXPECT_EQ(evl->CISLO_LongIntVcetnePrekryvuLom(), QStringLiteral("1234/5678"));
    EXPECT_TRUE(evl->jeVSeznamu(QStringLiteral(" 5678 ")));
    // A number already in the list is not added again. From "x9y1" only the digits are kept, which
    // adds 91.
    evl->SetPridejCislo_LongInt(QStringLiteral("5678"));
    evl->SetPridejCislo_LongInt(QStringLiteral("x9y1"));
    EXPECT_EQ(evl->CISLO_LongIntVcetnePrekryvu(), QStringLiteral("1234$5678$91"));
    // Unreadable pieces become 0 and can be cleared away; a trailing
    // separator adds no row.
    g.NPP_KODmn()->SetCISLO_LongIntVcetnePrekryvuLom(QStringLiteral("12/x/13/"));
    // The four pieces of "12/x/13/" are 12, x, 13 and an empty end. The x becomes 0 and the empty
    // end is skipped, leaving three rows.
    EXPECT_EQ(g.NPP_KODmn()->CISLO_LongIntVcetnePrekryvu(), QStringLiteral("12$0$13"));
    g.SmazNulyVNasOchrPrirVPrvku();
    EXPECT_EQ(g.NPP_KODmn()->CISLO_LongIntVcetnePrekryvu(), QStringLiteral("12$13"));
    // This word is a command and not a number: it empties the whole list.
    evl->SetPridejCislo_LongInt(QStringLiteral("VymazVse"));
    EXPECT_EQ(evl->Count(), 0);
    // Owner numbers: always rebuilt; a blank addition does nothing.
    TNasobny_VlastnikMN* own = g.Nasobny_VlastnikMN();
    own->SetCISLO_TELVcetnePrekryvuLom(QStringLiteral("7/8"));
    // Compared by reference number: the new row may take the freed one's
    // address, never its number.
    const quint32 seven = ElementHandle(own->At(0));
    // The same text is set again, but here the rows are replaced, unlike in the number list above.
    // Pointers to owner rows must not be kept across this call.
    own->SetCISLO_TELVcetnePrekryvuLom(QStringLiteral("7/8"));
    EXPECT_EQ(ElementFromHandle(seven), nullptr);
    EXPECT_NE(ElementHandle(own->At(0)), seven);
    own->SetPridejCislo_TEL(QStringLiteral("  "));
    // 8 is already in the list, so the text stays "7$8".
    own->SetPridejCislo_TEL(QStringLiteral("8"));
    EXPECT_EQ(own->CISLO_TELVcetnePrekryvu(), QStringLiteral("7$8"));
    // Scripts reach the sets through the record.
    EXPECT_TRUE(g.HasPropertyByName(QStringLiteral("Nasobny_VlastnikMN")));
}

TEST_F(ForestRecords, DescriptionTextHeadingGivesCompartmentAndLetter)
{
    TOwPopisText t;
    const QByteArray heading = "Oddeleni 12b popis";
    // The text is kept with its length in element 0 and the characters from element 1 on. The
    // length has to be written as well, or the reader would not know where the heading ends.
    t.SPopis[0] = char(heading.size());
    for (int i = 0; i < heading.size(); ++i) t.SPopis[1 + i] = heading[i];
    EXPECT_EQ(t.ODD(), 12);
    EXPECT_EQ(t.PORDIL(), QStringLiteral("b"));
    // An empty text has no heading, and the number is then 0.
    EXPECT_EQ(TOwPopisText().ODD(), 0);
    TOwPopisTextMN set;
    EXPECT_EQ(set.PredponaName(), QStringLiteral("PopTx"));
}

TEST_F(ForestRecords, AreaTableRowIsPublishedOnTheStand)
{
    TPorost p;
    p.SetPropertyLongIntByName(QStringLiteral("PoradiAktualnihoKatastruZeSkupin"), 7);
    // The published name is longer than the field it writes to; the value goes straight into
    // FAktualniVPoli.
    EXPECT_EQ(p.FAktualniVPoli, 7);
}

}  // namespace

// Mark sets are filled for every record read with colours, in one go; the
// result must be what one SetNovyPrvek per key gives, and their name index
// must follow what happens to the marks afterwards.
TEST_F(ForestRecords, ColourMarkSetsFilledInOneGoMatchOneByOneAndTheirIndexFollowsTheMarks)
{
    QStringList many;
    // Twenty keys, P0 to P19, enough to contrast with the small sets in the cases below.
    for (int i = 0; i < 20; ++i) many << QStringLiteral("P%1").arg(i);
    // The cases cover a key repeated at the end, repeats within a small set, a repeat of a key
    // already present and a set that gains nothing. In the fourth, 17 marks plus X and Y make 19,
    // as p16 is already there in another case.
    const std::vector<std::pair<QStringList, QStringList>> cases = {
        // {keys already in the set, keys added}
        {{}, many},
        {{}, many + QStringList {QStringLiteral("p3")}},  // ends on a key it has
        {{},
            QStringList {
                QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("B")}},  // small set, scanned
        {many.mid(0, 17), QStringList {QStringLiteral("X"), QStringLiteral("p16"), QStringLiteral("Y")}},
        {QStringList {QStringLiteral("X")}, QStringList {QStringLiteral("x")}},
    };
    for (const auto& [before, keys] : cases) {
        TVlastnostiMN one, bulk;
        for (const QString& k : before) {
            one.SetNovyPrvek(k);
            bulk.SetNovyPrvek(k);
        }
        for (const QString& k : keys) one.SetNovyPrvek(k);
        // The names are prepared with the set's prefix beforehand, and the set takes them in one
        // call.
        bulk.SetNovePrvky(TLesniMnozina::PripravJmena(bulk.PredponaName(), keys));
        ASSERT_EQ(bulk.Count(), one.Count()) << keys.join(' ').toStdString();
        for (int i = 0; i < one.Count(); ++i) EXPECT_EQ(bulk.Get(i)->GetName(), one.Get(i)->GetName());
        EXPECT_EQ(bulk.JmenoAktualnihoPrvku(), one.JmenoAktualnihoPrvku());
        // A repeated key at the end leaves no current element, so being null is compared as well
        // as the name. The two sets hold different objects, and their pointers could never be
        // equal.
        EXPECT_EQ(bulk.AktualniPrvek() == nullptr, one.AktualniPrvek() == nullptr);
        EXPECT_EQ(bulk.JmenoStarehoPrvku(), one.JmenoStarehoPrvku());
        for (const QString& k : before + keys) EXPECT_EQ(bulk.Mark(k) != nullptr, one.Mark(k) != nullptr);
    }

    TVlastnostiMN set;
    set.SetNovePrvky(TLesniMnozina::PripravJmena(set.PredponaName(), many));
    TVlastnosti* p5 = set.Mark(QStringLiteral("p5"));
    ASSERT_NE(p5, nullptr);
    EXPECT_EQ(p5, set.Get(5));
    EXPECT_EQ(set.Mark(QStringLiteral("P19")), set.Get(19));
    EXPECT_EQ(set.Mark(QStringLiteral("P20")), nullptr);
    // Put in another order: each name still finds its own mark.
    std::vector<TElement*> reversed;
    for (int i = set.Count() - 1; i >= 0; --i) reversed.push_back(set.Get(i));
    // The same elements are given in a new order, none added or left out. Positions change, so p5
    // must be found by name and not at its old index.
    set.PreradPrvky(reversed);
    EXPECT_EQ(set.Mark(QStringLiteral("p5")), p5);
    // The original order is restored because the checks below address marks by position.
    std::reverse(reversed.begin(), reversed.end());
    set.PreradPrvky(reversed);
    // Renamed: found by the new name only; renamed onto an earlier mark's
    // name, the earlier mark stays the one found.
    p5->SetName(QStringLiteral("VLAS Q"));
    EXPECT_EQ(set.Mark(QStringLiteral("P5")), nullptr);
    EXPECT_EQ(set.Mark(QStringLiteral("q")), p5);
    // Mark 9 now has the name of mark 2. The one with the lower position wins, and P9 is gone as a
    // name.
    set.Get(9)->SetName(QStringLiteral("VLAS p2"));
    EXPECT_EQ(set.Mark(QStringLiteral("P2")), set.Get(2));
    EXPECT_EQ(set.Mark(QStringLiteral("P9")), nullptr);
    // The earlier one gone, the later of that name is found.
    set.FreeElement(set.Get(2));
    // With mark 2 freed, everything behind it moves down by one, so the renamed mark is now at
    // index 8 instead of 9.
    EXPECT_EQ(set.Mark(QStringLiteral("P2")), set.Get(8));
    // Freed elsewhere, taken out, added anew.
    delete set.Mark(QStringLiteral("P12"));
    // The mark was destroyed with a plain delete and not through the set. The set and its index
    // must both have dropped it.
    EXPECT_EQ(set.Mark(QStringLiteral("p12")), nullptr);
    // The pointer takes ownership while the mark is still in the set, so the mark has to be
    // removed from the set by the next step.
    std::unique_ptr<TVlastnosti> out(set.Mark(QStringLiteral("P13")));
    set.RemoveElement(out.get());
    EXPECT_EQ(set.Mark(QStringLiteral("P13")), nullptr);
    set.AddElement(out.get());
    EXPECT_EQ(set.Mark(QStringLiteral("p13")), out.get());
    // Taken out again so that the unique_ptr is the only owner when the test ends.
    set.RemoveElement(out.get());
    auto* fresh = new TVlastnosti();
    fresh->SetName(QStringLiteral("VLAS Nový"));
    set.AddElement(fresh);
    // Ignoring case has to work for accented letters too: "NOVÝ" finds "Nový".
    EXPECT_EQ(set.Mark(QString::fromUtf8("NOVÝ")), fresh);
    // Of the 20 marks P2, P12 and P13 are gone and one new mark was added, which leaves 18.
    EXPECT_EQ(set.Count(), 18);
}

// An areal record's marks: its class's and then the protection marks, in
// that order, with the last made remembered, as when added in two steps.
TEST_F(ForestRecords, ArealRecordMarksAreTheClassMarksThenTheProtectionMarks)
{
    TPorostniSkupina group;
    group.VlastnostiMNCreate();
    TVlastnostiMN* marks = MarksOf(&group);
    ASSERT_NE(marks, nullptr);
    // The reference set is built one key at a time, first the class's marks and then the
    // protection marks. Order matters, since the names are compared position by position.
    TVlastnostiMN expected;
    for (const QString& k : group.MarkedProperties()) expected.SetNovyPrvek(k);
    for (const QString& k : TLesniPlosnyPrvek::ProtectionMarks()) expected.SetNovyPrvek(k);
    ASSERT_EQ(marks->Count(), expected.Count());
    for (int i = 0; i < marks->Count(); ++i) EXPECT_EQ(marks->Get(i)->GetName(), expected.Get(i)->GetName());
    // The remembered names are compared too, as they show which mark was made last and must come
    // from the protection list.
    EXPECT_EQ(marks->JmenoStarehoPrvku(), expected.JmenoStarehoPrvku());
    EXPECT_EQ(marks->JmenoAktualnihoPrvku(), expected.JmenoAktualnihoPrvku());
    SetBarva(&group, QStringLiteral("psk"), clAqua);
    EXPECT_EQ(GetBarva(&group, QStringLiteral("PSK")), clAqua);
    // A protection mark that was never coloured has the starting colour, while a name without any
    // mark gives cl3DLight. The two answers tell an untouched mark from a missing one.
    EXPECT_EQ(GetBarva(&group, QStringLiteral("NPR_KOD")), clInfoBk);
    EXPECT_EQ(GetBarva(&group, QStringLiteral("nothing")), cl3DLight);
}
