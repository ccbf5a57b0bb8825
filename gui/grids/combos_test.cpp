#include "gui/grids/combos.h"

#include "forest/records/colourmarks.h"
#include "forest/unit/unitfixture_test.h"
#include "gui/grids/gridfixture_test.h"

#include <QWidget>

namespace {

TPorost* FirstStand(TOddeleni* c)
{
    for (int i = 0; i < c->DilecMN()->Count(); ++i)
        if (c->DilecMN()->At(i)->PorostMN()->Count() > 0) return c->DilecMN()->At(i)->PorostMN()->At(0);
    return nullptr;
}

const QString kNote = QStringLiteral("upraveno v seznamu");

std::vector<TDrevina*> AllSpecies(TOddeleni* c)
{
    std::vector<TDrevina*> out;
    for (int i = 0; i < c->DilecMN()->Count(); ++i) {
        TPorostMN* ps = c->DilecMN()->At(i)->PorostMN();
        for (int j = 0; j < ps->Count(); ++j) {
            TPorostniSkupinaMN* gs = ps->At(j)->PorostniSkupinaMN();
            for (int k = 0; k < gs->Count(); ++k) {
                TEtazMN* es = gs->At(k)->EtazMN();
                for (int l = 0; l < es->Count(); ++l)
                    for (int m = 0; m < es->At(l)->DrevinaMN()->Count(); ++m)
                        out.push_back(es->At(l)->DrevinaMN()->At(m));
            }
        }
    }
    return out;
}

}  // namespace

class CompartmentCombo : public SampleUnitTest {
protected:
    std::unique_ptr<TLesniCelek> unit;
    QWidget window;
    TComboBoxMujOdd* combo = nullptr;
    int refreshes = 0;

    void SetUp() override
    {
        SampleUnitTest::SetUp();
        unit = Open(LiteData());
        combo = new TComboBoxMujOdd(&window);
        combo->OnRefresh = [this] { ++refreshes; };
        combo->SetObLesniCelek(unit.get());
    }
    void TearDown() override
    {
        unit.reset();
        SampleUnitTest::TearDown();
    }
    TOddeleni* Held() { return unit->LHC()->OddeleniKdyzJe(); }
    // Marks the first stand of the held compartment edited.
    void Edit()
    {
        TPorost* stand = FirstStand(Held());
        ASSERT_TRUE(stand);
        stand->SetPropertyStringByName(QStringLiteral("POR_TEXT"), kNote);
        stand->SetBylEditovan(true);
    }
    // The note of the compartment's first stand as stored.
    QString StoredNote(int number)
    {
        auto again = Open(LiteData());
        std::unique_ptr<TOddeleni> c = again->OddeleniDleCislaBezTransformace(number);
        return c ? FirstStand(c.get())->GetPropertyStringByName(QStringLiteral("POR_TEXT"))
                 : QStringLiteral("?");
    }
    // Picks the item as the user does.
    void Pick(int index) { emit combo->activated(index); }
};

TEST_F(CompartmentCombo, ListsTheCompartmentsAndSwitches)
{
    const QStringList* list = unit->SeznamOddeleni();
    ASSERT_TRUE(list);
    ASSERT_GE(list->size(), 2);
    EXPECT_EQ(combo->count(), list->size());
    EXPECT_EQ(combo->currentIndex(), 0);
    const int first = Held()->ODD();
    const int second = list->at(1).trimmed().toInt();

    // Nothing edited: nothing saved, the picked compartment held alone.
    const QByteArray before = FileHash(LitePlan());
    Pick(1);
    EXPECT_EQ(Held()->ODD(), second);
    EXPECT_EQ(unit->LHC()->OddeleniMN()->Count(), 1);
    EXPECT_EQ(FileHash(LitePlan()), before);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(window.isEnabled());

    // An edited compartment is saved before it is left.
    Edit();
    Pick(0);
    EXPECT_EQ(Held()->ODD(), first);
    EXPECT_EQ(StoredNote(second), kNote);
    EXPECT_EQ(Messages(), 0);
}

// A refill shows the compartment held, whichever it is, and a failed pick
// leaves the one still held shown.
TEST_F(CompartmentCombo, ShowsTheHeldCompartment)
{
    const QStringList* list = unit->SeznamOddeleni();
    ASSERT_TRUE(list);
    ASSERT_GE(list->size(), 3);
    for (int index : {2, 1, 0}) {
        Pick(index);
        ASSERT_EQ(Held()->ODD(), list->at(index).trimmed().toInt());
        combo->SeznamOddeleniDoItems();
        EXPECT_EQ(combo->currentIndex(), index);
    }
    SwitchCompartmentFromCombo(&window, unit.get(), QStringLiteral("9999"), true);
    combo->SeznamOddeleniDoItems();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->currentText().trimmed().toInt(), Held()->ODD());
}

TEST_F(CompartmentCombo, WithoutSavingTheEditsAreDropped)
{
    combo->SetUkladatOddeleni(false);
    const int first = Held()->ODD();
    const QString stored = StoredNote(first);
    Edit();
    Pick(1);
    EXPECT_NE(Held()->ODD(), first);
    EXPECT_EQ(StoredNote(first), stored);
}

TEST_F(CompartmentCombo, UnknownNumberKeepsTheCompartment)
{
    TOddeleni* held = Held();
    SwitchCompartmentFromCombo(&window, unit.get(), QStringLiteral("9999"), true);
    EXPECT_EQ(Held(), held);
    EXPECT_EQ(m_ui.texts(dx::ui::Interaction::Kind::Message).value(0),
        QString::fromUtf8("Vybrané oddělení neexistuje."));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(unit->LHC()->OddeleniMN()->Count(), 1);
}

// A save that fails keeps the edited compartment with its edits: the user
// is told, and the picked compartment is not loaded in its place; the walk
// of the unit goes on from the one kept, not from the one picked.
TEST_F(CompartmentCombo, FailedSaveKeepsTheEditedCompartment)
{
    Sqlite3(LitePlan(),
        QStringLiteral(
            "create trigger refuse before update on porost begin select raise(abort, 'zamitnuto'); end;"));
    unit = Open(LiteData());
    combo->SetObLesniCelek(unit.get());
    TOddeleni* held = Held();
    const int first = held->ODD();
    Edit();
    const quint32 stand = ElementHandle(FirstStand(held));
    Pick(1);
    EXPECT_EQ(Held(), held);
    EXPECT_EQ(Held()->ODD(), first);
    ASSERT_NE(ElementFromHandle(stand), nullptr);
    EXPECT_EQ(FirstStand(Held())->GetPropertyStringByName(QStringLiteral("POR_TEXT")), kNote);
    EXPECT_TRUE(m_ui.texts(dx::ui::Interaction::Kind::Message)
                    .contains(QString::fromUtf8("Nepodařilo se uložit stávající oddělení.")));
    EXPECT_EQ(unit->LHC()->OddeleniMN()->Count(), 1);
    EXPECT_TRUE(window.isEnabled());

    const QStringList* list = unit->SeznamOddeleni();
    ASSERT_TRUE(list && list->size() >= 3 && list->at(0).trimmed().toInt() == first);
    unit->nactiOddeleni();
    EXPECT_EQ(Held()->ODD(), list->at(1).trimmed().toInt());
}

// A compartment read with its colour marks shows the stored entry modes as
// aqua marks without counting as edited; a mark the user turns blue reaches
// the stored code when the compartment is left.
TEST_F(CompartmentCombo, EntryModesBecomeMarksAndMarksBecomeCodes)
{
    const QStringList* list = unit->SeznamOddeleni();
    ASSERT_TRUE(list);
    const int second = list->at(1).trimmed().toInt();
    Sqlite3(LitePlan(),
        QStringLiteral("update drevina set ZPZADZAS='2', ZAST_br=0, DR_ZAS_HA_br=0, DR_ZAS_CELK_br=0, "
                       "POCET_KMENU_br=0, VYCETNI_ZAKLADNA_br=0 where ODD=%1")
            .arg(second));
    unit->VcetneBarev = VcetneBarvy1;
    const QByteArray before = FileHash(LitePlan());
    Pick(1);
    ASSERT_EQ(Held()->ODD(), second);
    const std::vector<TDrevina*> species = AllSpecies(Held());
    ASSERT_FALSE(species.empty());
    for (TDrevina* s : species) {
        EXPECT_EQ(GetBarva(s, QStringLiteral("DR_ZAS_CEL")), clAqua);
        EXPECT_FALSE(IsBlueMark(s, "ZAST"));
    }
    EXPECT_FALSE(Held()->BylEditovanNeboNoveVytvorenRekurz());
    // Only looked at: nothing is written back.
    Pick(0);
    EXPECT_EQ(FileHash(LitePlan()), before);

    Pick(1);
    ASSERT_FALSE(AllSpecies(Held()).empty());
    TDrevina* first = AllSpecies(Held()).front();
    const qint32 id = first->RId();
    SetBarva(first, QStringLiteral("ZAST"), clAqua);
    SetBarva(first, QStringLiteral("DR_ZAS_CEL"), clInfoBk);
    first->SetBylEditovan(true);
    Pick(0);
    EXPECT_EQ(Sqlite3(LitePlan(), QStringLiteral("select ZPZADZAS from drevina where ID=%1").arg(id)),
        QStringList {QStringLiteral("0")});
    // Marks read as "no mark" are no odd colour worth a message.
    EXPECT_EQ(Messages(), 0);
}

class NameCombo : public GridWorld { };

TEST_F(NameCombo, KeysWithoutPrefixAndPicking)
{
    TDrevinaMN prefixed;
    prefixed.SetPredponaName(QStringLiteral("DR"));
    for (const char* key : {"SM", "BK", "JD"}) prefixed.SetNovyPrvekVzdy(QString::fromLatin1(key));
    prefixed.SetJmenoAktualnihoPrvku(QStringLiteral("BK"));
    ASSERT_EQ(prefixed.Get(1)->Name(), QStringLiteral("DR BK"));

    TComboBoxMujName combo(form.get());
    int refreshes = 0;
    combo.OnRefresh = [&] { ++refreshes; };
    combo.SetObLesMN(&prefixed);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("SM"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("BK"));

    emit combo.activated(2);
    EXPECT_EQ(prefixed.AktualniPrvek(), prefixed.Get(2));
    EXPECT_EQ(refreshes, 1);
    // The current key again: nothing changes but the window is refreshed.
    emit combo.activated(2);
    EXPECT_EQ(prefixed.AktualniPrvek(), prefixed.Get(2));
    EXPECT_EQ(refreshes, 2);

    // The list is read again when it drops down.
    prefixed.SetNovyPrvekVzdy(QStringLiteral("KL"));
    static_cast<QComboBox&>(combo).showPopup();
    EXPECT_EQ(combo.count(), 4);
    combo.hidePopup();

    TDrevinaMN empty;
    combo.SetObLesMN(&empty);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentText(), QString());
}
