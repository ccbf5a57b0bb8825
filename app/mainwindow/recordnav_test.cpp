// The record header's spin buttons: steps within a level, no wrapping, the
// levels below keeping their current records, and the compartment steps
// that save the compartment left.
#include "app/mainwindow/mainwindow_fixture_test.h"
#include "app/mainwindow/spinbutton.h"
#include "app/mainwindow/tabcontext_stub_test.h"
#include "forest/records/colourmarks.h"

#include <QToolButton>

#include <functional>

namespace {

QString Key(TLesniMnozina* set)
{
    return set && set->AktualniPrvek() ? set->KratkeJmeno(set->AktualniPrvek()) : QString();
}

}  // namespace

// Each level steps forward and back through its set and stops at either
// end; the spin buttons' arrows run the same handlers.
TEST_F(WindowTest, LevelsStepWithoutWrapping)
{
    ConnectBare();
    BuildTree();
    struct Case {
        const char* level;
        std::function<TLesniMnozina*()> set;
        TSpinButton* spin;
    };
    TLHC* lhc = Lhc();
    const Case cases[] = {
        {"DIL", [lhc] { return lhc->OddeleniKdyzJe()->DilecMN(); }, m_window->SpinButDil},
        {"POR", [lhc] { return lhc->DileckdyzJe()->PorostMN(); }, m_window->SpinButPor},
        {"PSK", [lhc] { return lhc->PorostkdyzJe()->PorostniSkupinaMN(); }, m_window->SpinButPSK},
        {"ETAZ", [lhc] { return lhc->PorostniSkupinakdyzJe()->EtazMN(); }, m_window->SpinButEtaz},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        TLesniMnozina* set = c.set();
        const QString first = set->KratkeJmeno(set->Get(0));
        const QString last = set->KratkeJmeno(set->Get(set->Count() - 1));
        c.spin->UpButton()->click();  // on the first: stays
        EXPECT_EQ(Key(set), first);
        c.spin->DownButton()->click();
        EXPECT_EQ(Key(set), last);
        c.spin->DownButton()->click();  // on the last: stays
        EXPECT_EQ(Key(set), last);
        c.spin->UpButton()->click();
        EXPECT_EQ(Key(set), first);
        // The field grid of the level shows the new current record.
        c.spin->DownButton()->click();
        EXPECT_EQ(m_window->FieldGrid(QLatin1String(c.level))->ObLesPrvek(), set->AktualniPrvek());
        c.spin->UpButton()->click();
    }
}

// Moving to another sub-compartment and back shows the stand, group and
// storey that were current there before.
TEST_F(WindowTest, LevelsBelowKeepTheirCurrentRecords)
{
    ConnectBare();
    BuildTree();
    m_window->Navigace().SpinButPorDownClick();   // stand "b" of sub-compartment "1"
    m_window->Navigace().SpinButEtazDownClick();  // its group "1", storey "2"
    TPorost* porA = Lhc()->PorostkdyzJe();
    TEtaz* etazA = Lhc()->EtazkdyzJe();
    m_window->Navigace().SpinButDilDownClick();
    EXPECT_EQ(Key(Lhc()->OddeleniKdyzJe()->DilecMN()), QStringLiteral("2"));
    EXPECT_NE(Lhc()->PorostkdyzJe(), porA);
    m_window->Navigace().SpinButDilUpClick();
    EXPECT_EQ(Lhc()->PorostkdyzJe(), porA);
    EXPECT_EQ(Lhc()->EtazkdyzJe(), etazA);
    EXPECT_EQ(m_window->FieldGrid(QStringLiteral("ETAZ"))->ObLesPrvek(), etazA);
}

// A stand group without storeys: both storey arrows do nothing and make
// nothing.
TEST_F(WindowTest, StoreyArrowsOnAGroupWithoutStoreys)
{
    ConnectBare();
    BuildTree();
    TPorostniSkupina* psk = Lhc()->PorostniSkupinakdyzJe();
    psk->EtazMN()->SmazVsechnyPrvkyVMnozine();
    const int before = RecordCount();
    m_window->Navigace().SpinButEtazDownClick();
    m_window->Navigace().SpinButEtazUpClick();
    EXPECT_EQ(psk->EtazMN()->Count(), 0);
    EXPECT_EQ(RecordCount(), before);
    EXPECT_FALSE(m_window->FieldGrid(QStringLiteral("ETAZ"))->ObLesPrvek());
}

// Without a unit the arrows do nothing.
TEST_F(WindowTest, ArrowsWithoutAUnit)
{
    for (TSpinButton* spin : {m_window->SpinButOdd, m_window->SpinButDil, m_window->SpinButPor,
             m_window->SpinButPSK, m_window->SpinButEtaz}) {
        spin->DownButton()->click();
        spin->UpButton()->click();
    }
    EXPECT_FALSE(m_window->LesniCelek);
    EXPECT_EQ(Messages(), 0);
}

// The arrows need no window: over a context of their own they move the
// context's unit and ask for a repaint; without a unit they ask nothing.
TEST_F(WindowTest, ArrowsWorkOverANarrowContext)
{
    ConnectBare();
    BuildTree();
    StubContext context;
    TNavigaceZaznamu navigace(context);
    navigace.SpinButDilDownClick();
    navigace.SpinButOddDownClick();
    EXPECT_TRUE(context.zadosti.isEmpty());

    context.zaznamy.celek = m_window->LesniCelek;
    TOddeleni* odd = Lhc()->OddeleniKdyzJe();
    navigace.SpinButDilDownClick();
    EXPECT_EQ(Key(odd->DilecMN()), QStringLiteral("2"));
    navigace.SpinButPorDownClick();
    EXPECT_EQ(Key(Lhc()->DileckdyzJe()->PorostMN()), QStringLiteral("b"));
    navigace.SpinButDilUpClick();
    EXPECT_EQ(Key(odd->DilecMN()), QStringLiteral("1"));
    EXPECT_EQ(context.zadosti, QStringList(3, QStringLiteral("Repaint")));
}

// The compartment arrows load the next and the previous compartment of the
// unit's list; "Up" on the first one is silent.
TEST_F(WindowTest, CompartmentArrowsWalkTheUnitsList)
{
    TLesniCelek* unit = ConnectSample();
    const QStringList* list = unit->SeznamOddeleni();
    ASSERT_TRUE(list);
    ASSERT_GE(list->size(), 2);
    auto current = [this] { return Lhc()->OddeleniKdyzJe()->ODD(); };
    const int first = list->at(0).trimmed().toInt();
    const int second = list->at(1).trimmed().toInt();
    ASSERT_EQ(current(), first);

    m_window->Navigace().SpinButOddUpClick();
    EXPECT_EQ(current(), first);
    EXPECT_EQ(Messages(), 0);

    // The compartment selector beside the arrows shows the compartment loaded.
    auto selected = [this] { return m_window->CobODD->currentText().trimmed().toInt(); };
    m_window->SpinButOdd->DownButton()->click();
    EXPECT_EQ(current(), second);
    EXPECT_EQ(m_window->FieldGrid(QStringLiteral("ODD"))->ObLesPrvek(), Lhc()->OddeleniKdyzJe());
    EXPECT_EQ(selected(), second);
    m_window->SpinButOdd->UpButton()->click();
    EXPECT_EQ(current(), first);
    EXPECT_EQ(selected(), first);
    EXPECT_EQ(Messages(), 0);
}

// An edited compartment is saved before the arrows load another one.
TEST_F(WindowTest, CompartmentArrowSavesTheEditedCompartment)
{
    ConnectSample();
    TPorost* stand = Lhc()->PorostkdyzJe();
    ASSERT_TRUE(stand);
    stand->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("ulozeno"));
    stand->SetBylEditovan(true);
    m_window->Navigace().SpinButOddDownClick();
    EXPECT_NE(Lhc()->PorostkdyzJe(), stand);  // the next compartment is shown

    std::unique_ptr<TLesniCelek> again = Open(LiteData());
    TPorost* stored = again->LHC()->PorostkdyzJe();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetPropertyStringByName(QStringLiteral("POR_TEXT")), QStringLiteral("ulozeno"));
}

// When that save fails the user is told and the window stays on the edited
// compartment, which keeps its edits; neither arrow loads another one.
TEST_F(WindowTest, FailedSaveKeepsTheEditedCompartment)
{
    // Any change of a stand row is refused by the database.
    Sqlite3(LitePlan(),
        QStringLiteral("create trigger refuse before update on porost begin "
                       "select raise(abort, 'zamitnuto'); end;"));
    ConnectSample();
    TOddeleni* odd = Lhc()->OddeleniKdyzJe();
    TPorost* stand = Lhc()->PorostkdyzJe();
    ASSERT_TRUE(odd && stand);
    stand->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("neulozeno"));
    stand->SetBylEditovan(true);

    m_window->Navigace().SpinButOddDownClick();
    EXPECT_GE(Messages(), 1);
    m_window->Navigace().SpinButOddUpClick();
    ASSERT_EQ(Lhc()->OddeleniKdyzJe(), odd);
    ASSERT_EQ(Lhc()->PorostkdyzJe(), stand);
    EXPECT_EQ(stand->GetPropertyStringByName(QStringLiteral("POR_TEXT")), QStringLiteral("neulozeno"));
    EXPECT_EQ(m_window->FieldGrid(QStringLiteral("POR"))->ObLesPrvek(), stand);
}

// A compartment the arrows load shows its stored entry modes as aqua marks
// (read with colours) and is not taken for edited: moving on saves nothing.
TEST_F(WindowTest, CompartmentArrowsShowTheEntryModesAsMarks)
{
    TLesniCelek* unit = ConnectSample();
    const QStringList* list = unit->SeznamOddeleni();
    ASSERT_TRUE(list && list->size() >= 3);
    const int second = list->at(1).trimmed().toInt();
    Sqlite3(LitePlan(),
        QStringLiteral("update drevina set ZPZADZAS='1', ZAST_br=0, DR_ZAS_HA_br=0, DR_ZAS_CELK_br=0, "
                       "POCET_KMENU_br=0, VYCETNI_ZAKLADNA_br=0 where ODD=%1")
            .arg(second));
    unit->VcetneBarev = VcetneBarvy1;
    const QByteArray before = FileHash(LitePlan());
    m_window->Navigace().SpinButOddDownClick();
    ASSERT_EQ(Lhc()->OddeleniKdyzJe()->ODD(), second);
    TEtaz* storey = Lhc()->EtazkdyzJe();
    ASSERT_TRUE(storey && storey->DrevinaMN()->Count() > 0);
    EXPECT_EQ(GetBarva(storey->DrevinaMN()->At(0), QStringLiteral("DR_ZAS_HA")), clAqua);
    EXPECT_FALSE(Lhc()->OddeleniKdyzJe()->BylEditovanNeboNoveVytvorenRekurz());
    m_window->Navigace().SpinButOddDownClick();
    EXPECT_EQ(FileHash(LitePlan()), before);
    EXPECT_EQ(Messages(), 0);
}
