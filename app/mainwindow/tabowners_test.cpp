// The owners' tab and the forest managers' tab used as a person uses them:
// owners typed into the grid, the buttons clicked, the questions answered by
// the headless service; over small owner sets kept in the shared folder and
// over a copy of the sample unit.
#include "app/mainwindow/mainwindow_fixture_test.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/tabowners.h"

#include "forest/element/sidefiles.h"
#include "forest/flat/queryresult_test.h"
#include "forest/ownertables/ownertables.h"
#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"
#include "platform/ui_widgets/inputdialog.h"
#include "platform/ui_widgets/modal_test.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using dx::ui::Interaction;

class OwnersTabTest : public WindowTest {
protected:
    QString m_shared;

    void SetUp() override
    {
        WindowTest::SetUp();
        m_shared = Path(QStringLiteral("spolecne"));
        QDir().mkpath(m_shared);
        m_item->AdresarSpolecnychPomDat_SC = m_shared;
        m_item->Osnovy_SC = true;
    }
    TKartaMajitele& Tab() { return *m_window->KartaMajitelu(); }
    TmajetkyMN* Owners() { return m_window->LesniCelek->CiselKavra()->majetkyMN(); }
    QString OwnersFile() const { return QDir(m_shared).filePath(QStringLiteral("Majetky.KVR")); }
    // The messages shown (that the unit built in memory has no plan data
    // to read is left out).
    QStringList Messages() const
    {
        QStringList out;
        for (const QString& m : m_ui.texts(Interaction::Kind::Message))
            if (!m.startsWith(QStringLiteral("Jednotku v adresáři"))) out << m;
        return out;
    }

    // Keeps an owner set in the shared folder: each "kind-code-name".
    void StoreOwners(std::initializer_list<const char*> owners)
    {
        TmajetkyMN set;
        for (const char* o : owners) {
            const QStringList parts = QString::fromUtf8(o).split(QLatin1Char('-'));
            auto* m = new Tmajetky();
            m->SetName(parts[0] + QLatin1Char('-') + parts[1]);
            m->SetText(Tmajetky::kMAJ_DRUH_C, parts[0]);
            m->SetText(Tmajetky::kMAJ_KOD_C, parts[1]);
            m->SetText(Tmajetky::kMAJ_NAZ_C, parts[2]);
            set.AddElement(m);
        }
        set.TridenoPodle = QStringLiteral("MAJ_KOD");
        ASSERT_TRUE(SaveEntityFileWithBackups(&set, OwnersFile(), 0));
    }
    // The owners kept in the shared folder, read anew: "code name" each.
    QStringList StoredOwners()
    {
        std::unique_ptr<TLesniMnozina> set(LoadSharedMnozina(OwnersFile()));
        QStringList out;
        for (int i = 0; set && i < set->Count(); ++i)
            if (auto* m = dynamic_cast<Tmajetky*>(set->Get(i)))
                out << m->Text(Tmajetky::kMAJ_KOD_C) + QLatin1Char(' ') + m->Text(Tmajetky::kMAJ_NAZ_C);
        return out;
    }
    QStringList Codes()
    {
        QStringList out;
        for (int i = 0; i < Owners()->Count(); ++i)
            out << static_cast<Tmajetky*>(Owners()->Get(i))->Text(Tmajetky::kMAJ_KOD_C);
        return out;
    }
    // The window shown on the owners tab of a unit whose records the test
    // built, with owners editing allowed.
    void ShowOwnersTab()
    {
        ConnectBare();
        BuildTree();
        SelectConnectedItem();
        m_window->PageControl1->SetPageVisible(m_window->TabSMajit, true);
        m_window->PageControl1->SetActivePage(m_window->TabSMajit);
        // The window's handler of the page entered (the hidden window's page
        // control does not run it).
        m_window->PageControl1Change();
        Tab().NastavEditaci(true);
        Owners()->SetPouzeCteni(false);
        m_window->stGrmMajetky->SetPouzeCteni(false);
        m_window->stGrmMajetky->setEditTriggers(QAbstractItemView::AnyKeyPressed);
        QApplication::processEvents();
    }
    // The connected unit's item is the unit list's selected one, so that
    // leaving the list keeps the unit connected.
    void SelectConnectedItem()
    {
        m_list->SetAktualniPrvek(m_item);
        TStringGridMuj* g = m_window->stGrmpolozkaSeznamuCelku;
        g->SetObLesMN(m_list);
        g->MnozinuDoGridu();
        if (const int row = g->RowAktualnihoPrvku(); row > 0) g->SetLRow(row);
    }
    QPushButton* Button(const char* name) { return Tab().findChild<QPushButton*>(QLatin1String(name)); }
    // Types the text into the current cell of the owners grid and presses
    // Enter, which commits it and moves on to the next column.
    void Type(const QString& text, TStringGridMuj* g = nullptr)
    {
        if (!g) g = m_window->stGrmMajetky;
        // What the last edit changed is shown before the next is typed.
        g->FlushNotices();
        QApplication::processEvents();
        g->setFocus();
        g->edit(g->currentIndex());
        // The editor just opened (those closed before are hidden until
        // they go).
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (!e->isHidden()) editor = e;
        ASSERT_TRUE(editor);
        editor->selectAll();
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), {});
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    Tmajetky* Current() { return dynamic_cast<Tmajetky*>(Owners()->AktualniPrvek()); }
    void SetStandOwner(const QString& kod, const QString& nazev)
    {
        TPorost* porost = m_window->Zaznamy().porost;
        ASSERT_NE(porost, nullptr);
        porost->SetPropertyStringByName(QStringLiteral("MAJ_KOD"), kod);
        porost->SetPropertyStringByName(QStringLiteral("MAJ_NAZ"), nazev);
    }
};

// Entering the tab loads the owners kept in the shared folder (not rebuilt
// from the forest data) and shows their count.
TEST_F(OwnersTabTest, EnteringTheTabLoadsTheOwnersKeptInTheSharedFolder)
{
    StoreOwners({"1-10-Adam", "1-20-Bára", "1-30-Cyril"});
    ShowOwnersTab();
    EXPECT_EQ(m_window->PageControl1->ActivePage(), m_window->TabSMajit);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
    EXPECT_EQ(Codes(), (QStringList {"10", "20", "30"}));
    EXPECT_EQ(Tab().TextPoctu(), QStringLiteral("3"));
    EXPECT_EQ(m_window->stGrmMajetky->ObLesMN(), Owners());
    EXPECT_EQ(m_window->stGrmMajetky->RowCount(), 4);
    EXPECT_EQ(Owners()->AdresaKavru(), OwnersFile());
}

// A unit of the QVT Oracle database shows no owners and reads no file.
TEST_F(OwnersTabTest, AUnitOfTheOracleDatabaseHasNoOwners)
{
    StoreOwners({"1-10-Adam", "1-20-Bára"});
    ConnectBare(OraQVT);
    BuildTree();
    m_window->PreZobraz();
    Tab().NactiMajetkyPokudNeodpovidaji();
    EXPECT_EQ(Owners()->Count(), 0);
    EXPECT_EQ(Tab().TextPoctu(), QStringLiteral("0"));
    // Nothing is written over the kept owners either.
    Tab().UlozMajetky();
    EXPECT_EQ(StoredOwners(), (QStringList {"10 Adam", "20 Bára"}));
}

// A stand whose owner is not among the owners selects none: neither the
// nearest owner nor the last one stands in for it. An owner found by the
// code, or the nearest one by the stand's owner name, is selected.
TEST_F(OwnersTabTest, AStandsMissingOwnerIsNeverReplacedByAnother)
{
    StoreOwners({"1-10-Adam", "1-20-Bára", "1-30-Cyril"});
    ShowOwnersTab();
    const struct {
        const char* kod;
        const char* nazev;
        const char* vybrany;  // none: no owner selected
    } cases[] = {
        {"25", "Nikdo", nullptr},                            // between two owners: not the nearest
        {"99", "Nikdo", nullptr},                            // after every owner: not the last
        {"5", "Nikdo", nullptr},                             // before every owner
        {"20", "Bára", "20"}, {" 3 0", "Jiné jméno", "30"},  // by the code without blanks
        {"21", nullptr, "20"},                               // the nearest owner has the stand's owner name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kod);
        Owners()->SetAktualniPrvek(Owners()->Get(2));
        SetStandOwner(QString::fromUtf8(c.kod), QString::fromUtf8(c.nazev ? c.nazev : "Bára"));
        // The stand's owner name as the stand gives it (its record may
        // take it from the code list) is the nearest owner's.
        if (!c.nazev)
            static_cast<Tmajetky*>(Owners()->Get(1))
                ->SetText(Tmajetky::kMAJ_NAZ_C,
                    m_window->Zaznamy().porost->GetPropertyStringByName(QStringLiteral("MAJ_NAZ")));
        Tab().NajdiAktualniPrvekMajetkuPokudNeodpovida();
        if (!c.vybrany) {
            EXPECT_EQ(Current(), nullptr);
        } else {
            ASSERT_NE(Current(), nullptr);
            EXPECT_EQ(Current()->Text(Tmajetky::kMAJ_KOD_C), QLatin1String(c.vybrany));
        }
    }
}

// A new owner's code typed into the grid: an existing code is refused and
// the typed owner stays (with its former code, the cell still on it); a
// code of letters is refused too; a new code places the owner among the
// others by its number.
TEST_F(OwnersTabTest, TypedOwnerCodeIsCheckedAndNeverLosesTheOwnerBeingTyped)
{
    StoreOwners({"1-10-Adam", "1-20-Bára", "1-30-Cyril"});
    ShowOwnersTab();
    TStringGridMuj* g = m_window->stGrmMajetky;
    Button("ButPridMaj")->click();
    ASSERT_EQ(Owners()->Count(), 4);
    Tmajetky* novy = Current();
    ASSERT_NE(novy, nullptr);
    EXPECT_EQ(novy->Text(Tmajetky::kMAJ_KOD_C), QStringLiteral("99999"));
    EXPECT_EQ(g->LCol(), g->ColDleProperty(QStringLiteral("MAJ_KOD_C")));

    Type(QStringLiteral("20"));
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Majitel s číslem 20 již existuje. ")});
    EXPECT_EQ(Owners()->Count(), 4);
    EXPECT_GE(Owners()->IndexOf(novy), 0);
    EXPECT_EQ(novy->Text(Tmajetky::kMAJ_KOD_C), QStringLiteral("99999"));
    EXPECT_EQ(Codes(), (QStringList {"10", "20", "30", "99999"}));
    EXPECT_EQ(g->RowElement(g->LRow()), novy);
    EXPECT_EQ(g->LCol(), g->ColDleProperty(QStringLiteral("MAJ_KOD_C")));

    m_ui.clear();
    Type(QStringLiteral("2x"));
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Číslo majetku \"2x\" se není složeno jen z číslic.")});
    EXPECT_EQ(novy->Text(Tmajetky::kMAJ_KOD_C), QStringLiteral("99999"));

    m_ui.clear();
    g->SetLCol(g->ColDleProperty(QStringLiteral("MAJ_KOD_C")));
    Type(QStringLiteral("25"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
    EXPECT_EQ(Codes(), (QStringList {"10", "20", "25", "30"}));
    EXPECT_EQ(Current(), novy);
    EXPECT_EQ(g->RowElement(g->LRow()), novy);
}

// An owner with stands keeps its code; the kind must be a number.
TEST_F(OwnersTabTest, OwnerWithStandsKeepsItsCodeAndTheKindMustBeANumber)
{
    StoreOwners({"1-10-Adam", "1-20-Bára"});
    ShowOwnersTab();
    auto* adam = static_cast<Tmajetky*>(Owners()->Get(0));
    auto* e = new TMajPoPorostech();
    e->Set(7, QStringLiteral("1"), QStringLiteral("a"));
    adam->MajPoPorostechMN()->AddElement(e);
    TStringGridMuj* g = m_window->stGrmMajetky;
    g->SetLRow(1);
    g->SetLCol(g->ColDleProperty(QStringLiteral("MAJ_KOD_C")));
    Type(QStringLiteral("15"));
    EXPECT_EQ(Messages(),
        QStringList {QStringLiteral("Číslo majetku lze měnit jen pokud neobsahuje žádné porosty. Přidejte "
                                    "nového majitele, a přepište do něj porosty. ")});
    EXPECT_EQ(adam->Text(Tmajetky::kMAJ_KOD_C), QStringLiteral("10"));

    m_ui.clear();
    g->SetLRow(2);
    g->SetLCol(g->ColDleProperty(QStringLiteral("MAJ_DRUH_C")));
    Type(QStringLiteral("x"));
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Druh majetku \"x\" není číslice.")});
    EXPECT_EQ(static_cast<Tmajetky*>(Owners()->Get(1))->Text(Tmajetky::kMAJ_DRUH_C), QStringLiteral("1"));
}

// "Uber majitele": an owner with stands is refused, a "no" keeps the owner,
// a "yes" removes it and saves; the last owner is never removed.
TEST_F(OwnersTabTest, RemovingAnOwnerAsksAndSaves)
{
    StoreOwners({"1-10-Adam", "1-20-Bára", "1-30-Cyril"});
    ShowOwnersTab();
    TStringGridMuj* g = m_window->stGrmMajetky;
    auto* adam = static_cast<Tmajetky*>(Owners()->Get(0));
    auto* e = new TMajPoPorostech();
    e->Set(7, QStringLiteral("1"), QStringLiteral("a"));
    adam->MajPoPorostechMN()->AddElement(e);
    g->SetLRow(1);
    Button("ButUberMaj")->click();
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(
        Messages()[0].startsWith(QStringLiteral("Majitele lze smazat jen když neobsahuje žádné porosty.")));
    EXPECT_EQ(Owners()->Count(), 3);

    g->SetLRow(2);
    m_ui.queueYesNo(false);
    Button("ButUberMaj")->click();
    EXPECT_EQ(Owners()->Count(), 3);
    const auto otazky = m_ui.interactions(Interaction::Kind::AskTwoButton);
    ASSERT_EQ(otazky.size(), 1u);
    EXPECT_EQ(otazky[0].text, QStringLiteral("Mám opravdu smazat řádek majitele číslo: 20  1"));
    EXPECT_EQ(otazky[0].caption, QStringLiteral("Dotaz:"));

    m_ui.queueYesNo(true);
    Button("ButUberMaj")->click();
    EXPECT_EQ(Codes(), (QStringList {"10", "30"}));
    EXPECT_EQ(Current(), adam);  // the owner of the row above
    EXPECT_EQ(StoredOwners(), (QStringList {"10 Adam", "30 Cyril"}));
    EXPECT_EQ(Tab().TextPoctu(), QStringLiteral("2"));
}

// The order toggles between name and code; the detail button shows and
// hides the detail columns.
TEST_F(OwnersTabTest, OrderAndDetailButtons)
{
    StoreOwners({"1-10-Zdeněk", "1-20-Adam", "1-30-Marie"});
    ShowOwnersTab();
    Button("ButTrid")->click();
    EXPECT_EQ(Codes(), (QStringList {"20", "30", "10"}));
    EXPECT_EQ(Button("ButTrid")->text(), QStringLiteral("Třídit dle čísla"));
    Button("ButTrid")->click();
    EXPECT_EQ(Codes(), (QStringList {"10", "20", "30"}));
    EXPECT_EQ(Button("ButTrid")->text(), QStringLiteral("Třídit dle jména"));

    TStringGridMuj* g = m_window->stGrmMajetky;
    const int kratce = g->ColCount();
    EXPECT_EQ(g->ColDleProperty(QStringLiteral("ICO_C")), -1);
    Button("ButMajPodr")->click();
    EXPECT_EQ(Button("ButMajPodr")->text(), QStringLiteral("Jen jméno,číslo"));
    EXPECT_GT(g->ColCount(), kratce);
    EXPECT_GE(g->ColDleProperty(QStringLiteral("ICO_C")), 0);
    Button("ButMajPodr")->click();
    EXPECT_EQ(Button("ButMajPodr")->text(), QStringLiteral("Podrobně"));
    EXPECT_EQ(g->ColCount(), kratce);
}

// The text search runs through the dialog from the owner after the
// selected one, without wrapping, in one or two properties.
TEST_F(OwnersTabTest, TextSearchFindsTheNextOwnerOnly)
{
    StoreOwners({"1-10-Adam Novák", "1-20-Bára Nováková", "1-30-Cyril Dvořák"});
    ShowOwnersTab();
    Owners()->SetAktualniPrvek(Owners()->Get(0));
    dx::ui::test::onModal([](QWidget* d) {
        auto* dialog = static_cast<dx::ui::TFdotazZad*>(d);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Vyhledání řetězce"));
        dialog->Edit1()->setText(QStringLiteral(" novák "));
        dialog->ComboBox1->setEditText(QStringLiteral("MAJ_NAZ_C"));
        dialog->OKBtn()->click();
    });
    Button("ButVyhlRetez")->click();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->Text(Tmajetky::kMAJ_KOD_C), QStringLiteral("20"));
    EXPECT_EQ(m_window->hlStr1, QStringLiteral("novák"));

    // Nothing after the last match: told, the owner stays.
    Tab().ZadejHledani = [](THledaniMajitele&) { return true; };
    Button("ButVyhlRetez")->click();
    EXPECT_EQ(
        Messages(), QStringList {QStringLiteral("Řetězec \"novák\" v kolonce\"MAJ_NAZ_C\" není nalezen.")})
        << Messages().join(u'|').toStdString();
    EXPECT_EQ(Current()->Text(Tmajetky::kMAJ_KOD_C), QStringLiteral("20"));

    // Two conditions.
    m_ui.clear();
    Owners()->SetAktualniPrvek(nullptr);
    Tab().ZadejHledani = [](THledaniMajitele& h) {
        h = {QStringLiteral("ák"), QStringLiteral("MAJ_NAZ_C"), QStringLiteral("3"),
            QStringLiteral("MAJ_KOD_C")};
        return true;
    };
    Button("ButVyhlRetez")->click();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->Text(Tmajetky::kMAJ_KOD_C), QStringLiteral("30"));
    // A cancelled dialog changes nothing.
    Tab().ZadejHledani = [](THledaniMajitele&) { return false; };
    Button("ButVyhlRetez")->click();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(m_window->hlProperta2, QStringLiteral("MAJ_KOD_C"));
}

// A stand typed at the end of an owner's stand list moves to that owner,
// with the owner's other entries of it, and is kept with the owners and
// the transformation rows once the grid is left; a stand nobody holds is
// refused with a message and the list shows as it was.
TEST_F(OwnersTabTest, StandTypedIntoAnOwnersListMovesToItAndIsKept)
{
    StoreOwners({"1-10-Adam", "2-20-Bára"});
    ShowOwnersTab();
    auto* adam = static_cast<Tmajetky*>(Owners()->Get(0));
    auto* bara = static_cast<Tmajetky*>(Owners()->Get(1));
    for (const char* por : {"a", "b"}) {
        auto* e = new TMajPoPorostech();
        e->Set(12, QStringLiteral("A"), QString::fromLatin1(por));
        e->m_texts.Set(TMajPoPorostech::kMAJ_KOD, QStringLiteral("10"));
        e->m_c.FMAJ_DRUH = 1;
        adam->MajPoPorostechMN()->AddElement(e);
    }
    TStringGridMuj* g = m_window->stGrmMajetky;
    const int col = g->ColDleProperty(QStringLiteral("NamePorostu"));
    ASSERT_GE(col, 0);
    g->SetLRow(2);
    g->SetLCol(col);
    Type(bara->NamePorostu() + QStringLiteral("12ab"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
    EXPECT_EQ(adam->NamePorostu(), QStringLiteral(" 12Aa"));
    EXPECT_EQ(bara->NamePorostu(), QStringLiteral(" 12Ab"));
    EXPECT_EQ(g->CellText(col, 2), QStringLiteral(" 12Ab"));
    EXPECT_TRUE(g->BylMenen);
    auto* memo = Tab().findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("našel jsem to")));

    // Leaving the grid keeps the owners and the move.
    g->DoExitPublic();
    EXPECT_FALSE(g->BylMenen);
    std::unique_ptr<TLesniMnozina> stored(LoadSharedMnozina(OwnersFile()));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Count(), 2);
    EXPECT_EQ(static_cast<Tmajetky*>(stored->Get(1))->NamePorostu(), QStringLiteral(" 12Ab"));
    EXPECT_EQ(static_cast<Tmajetky*>(stored->Get(0))->NamePorostu(), QStringLiteral(" 12Aa"));
    m_window->LesniCelek->NactiTransforDleMajitele();
    TTransforDleMajiteleMN* rows = m_window->LesniCelek->TransforDleMajiteleMN();
    ASSERT_EQ(rows->Count(), 1);
    EXPECT_EQ(static_cast<TTransforDleMajitele*>(rows->Get(0))->celeOzn(),
        QStringLiteral("M_DR:2M_KD:20 por:\"12Ab\" Zm:bylNoveZaveden"));

    m_ui.clear();
    g->SetLRow(1);
    g->SetLCol(col);
    Type(adam->NamePorostu() + QStringLiteral(" 99Zz"));
    EXPECT_EQ(Messages(),
        QStringList {QStringLiteral("Nenasel jsem porost99Zz. Vracím původní seznam porostů u majitele.")});
    EXPECT_EQ(adam->NamePorostu(), QStringLiteral(" 12Aa"));
    EXPECT_EQ(g->CellText(col, 1), QStringLiteral(" 12Aa"));
}

// The editing switch: with editing off the owners are read-only and the
// commands that change them hidden; switching on reads the owners anew
// from their file (another computer saved one more) at the same row;
// switching off saves them.
TEST_F(OwnersTabTest, EditingSwitchReloadsWhenOnAndSavesWhenOff)
{
    StoreOwners({"1-10-Adam", "1-20-Bára", "1-30-Cyril"});
    ShowOwnersTab();
    TStringGridMuj* g = m_window->stGrmMajetky;
    Tab().NastavEditaci(false);
    EXPECT_TRUE(Owners()->PouzeCteni());
    EXPECT_TRUE(g->PouzeCteni());
    EXPECT_EQ(Button("ButVseTlac")->text(), QStringLiteral("Editaci povolit"));
    EXPECT_TRUE(Button("ButPridMaj")->isHidden());
    StoreOwners({"1-10-Adam", "1-20-Bára", "1-30-Cyril", "1-40-Dana"});
    // The row clicked is another owner than the current stand's: the row
    // stays the one the commands below the grid work on.
    Owners()->SetAktualniPrvek(Owners()->Get(1));
    QApplication::processEvents();
    g->SetLRow(3);
    Button("ButVseTlac")->click();
    QApplication::processEvents();
    EXPECT_EQ(g->LRow(), 3);
    EXPECT_EQ(Tab().MajitelRadku(), Owners()->Get(2));
    EXPECT_FALSE(g->PouzeCteni());
    EXPECT_FALSE(Owners()->PouzeCteni());
    EXPECT_EQ(Codes(), (QStringList {"10", "20", "30", "40"}));
    EXPECT_EQ(g->ObLesMN(), Owners());
    EXPECT_EQ(Current(), Owners()->Get(1));
    EXPECT_EQ(Button("ButVseTlac")->text(), QStringLiteral("Editaci zakázat"));
    EXPECT_FALSE(Button("ButPridMaj")->isHidden());
    EXPECT_FALSE(Button("ButVseTlac")->isHidden());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();

    static_cast<Tmajetky*>(Owners()->Get(3))->SetText(Tmajetky::kMAJ_NAZ_C, QStringLiteral("Dana Nová"));
    Button("ButVseTlac")->click();
    EXPECT_TRUE(g->PouzeCteni());
    EXPECT_EQ(Button("ButVseTlac")->text(), QStringLiteral("Editaci povolit"));
    EXPECT_TRUE(Button("ButVyp")->isHidden());
    EXPECT_EQ(StoredOwners(), (QStringList {"10 Adam", "20 Bára", "30 Cyril", "40 Dana Nová"}));
}

// The 3 ha lists from the tab: written into the shared folder, with
// progress, the owner count shown at the end.
TEST_F(OwnersTabTest, ThreeHectareListsGoToTheSharedFolder)
{
    StoreOwners({"1-10-Adam", "1-20-Bára"});
    ShowOwnersTab();
    static_cast<Tmajetky*>(Owners()->Get(0))->m_c.FLesniPoz_C = 2.999;
    static_cast<Tmajetky*>(Owners()->Get(1))->m_c.FLesniPoz_C = 5;
    Button("ButVl3Ha")->click();
    Button("Button17")->click();
    QStringList soubory = QDir(m_shared).entryList({QStringLiteral("*.dbf"), QStringLiteral("*.DBF")});
    for (QString& s : soubory) s = s.toUpper();
    soubory.sort();
    EXPECT_EQ(soubory, (QStringList {"VLDO3HA.DBF", "VLNAD3HA.DBF"}));
    EXPECT_EQ(m_ui.interactions(Interaction::Kind::ProgressStart).size(), 2u);
    EXPECT_FALSE(m_ui.progressActive());
    EXPECT_EQ(Tab().TextPoctu(), QStringLiteral("2"));
    EXPECT_TRUE(Button("ButVl3Ha")->isHidden() == false);
}

// "Do Xls" writes every owner into the shared folder's workbook; "Ze Xls"
// reads a workbook edited elsewhere back into the owners and keeps them;
// leaving the file choice or choosing a damaged file changes nothing. Each
// button is back when its command ends.
TEST_F(OwnersTabTest, OwnersWorkbookOutAndBackByTheButtons)
{
    StoreOwners({"1-10-Adam", "1-20-Bára", "1-30-Cyril"});
    ShowOwnersTab();
    Tab().SlozkaProgramu = [] { return QStringLiteral(DX_REPORT_PROGRAM_FOLDER); };
    Button("ButDoXls")->click();
    EXPECT_FALSE(Button("ButDoXls")->isHidden());
    const QString written = QDir(m_shared).filePath(QStringLiteral("Majitele.xlsx"));
    // The user is told where the workbook is.
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Výsledky jsou uloženy v ") + written});
    ASSERT_TRUE(QFileInfo::exists(written));

    // Read and edited by openpyxl: the second owner's name changes, and the
    // first row's title is typed in lower case.
    const QString edited = QDir(m_shared).filePath(QStringLiteral("upraveno.xlsx"));
    QProcess py;
    py.start(QStringLiteral(DX_PYTHON3),
        {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['List1']
print('|'.join(str(ws.cell(row=r, column=2).value) + ' ' + str(ws.cell(row=r, column=4).value) for r in range(1, ws.max_row + 1) if ws.cell(row=r, column=2).value))
ws['B1'] = 'maj_kod'
ws['D3'] = 'Barbora Nová'
wb.save(sys.argv[2])
)"),
            written, edited});
    ASSERT_TRUE(py.waitForFinished(120000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
        QStringLiteral("MAJ_KOD MAJ_NAZ|10 Adam|20 Bára|30 Cyril"));

    // No choice, then a damaged file: nothing changes.
    const QByteArray kept = [&] {
        QFile f(OwnersFile());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    const QString damaged = QDir(m_shared).filePath(QStringLiteral("poskozeny.xlsx"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 nothing more");
    }
    m_ui.clear();
    m_ui.queueInput(std::nullopt);
    Button("ButZeXls")->click();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
    m_ui.queueInput(damaged);
    Button("ButZeXls")->click();
    EXPECT_EQ(Messages(), QStringList {QStringLiteral(" Nepodařilo se otevřít soubor ") + damaged});
    EXPECT_FALSE(Button("ButZeXls")->isHidden());
    EXPECT_EQ(StoredOwners(), (QStringList {"10 Adam", "20 Bára", "30 Cyril"}));
    {
        QFile f(OwnersFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), kept);
    }

    m_ui.clear();
    m_ui.queueInput(edited);
    Button("ButZeXls")->click();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
    const std::vector<Interaction> asked = m_ui.interactions(Interaction::Kind::ChooseFile);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Vyber tabulku excelu"));
    EXPECT_FALSE(Button("ButZeXls")->isHidden());
    EXPECT_EQ(
        static_cast<Tmajetky*>(Owners()->Get(1))->Text(Tmajetky::kMAJ_NAZ_C), QStringLiteral("Barbora Nová"));
    EXPECT_EQ(StoredOwners(), (QStringList {"10 Adam", "20 Barbora Nová", "30 Cyril"}));
    // The grid shows the new name.
    bool shown = false;
    TStringGridMuj* g = m_window->stGrmMajetky;
    for (int c = 0; c < g->ColCount(); ++c)
        shown = shown || g->CellText(c, 2) == QStringLiteral("Barbora Nová");
    EXPECT_TRUE(shown);
}

// ---- over the sample unit -----------------------------------------------------------------

class OwnersSampleTest : public OwnersTabTest {
protected:
    void ShowSample()
    {
        ConnectSample();
        SelectConnectedItem();
        m_window->PageControl1->SetPageVisible(m_window->TabSMajit, true);
        m_window->PageControl1->SetActivePage(m_window->TabSMajit);
        // The window's handler of the page entered (the hidden window's page
        // control does not run it).
        m_window->PageControl1Change();
        Tab().NastavEditaci(true);
        Owners()->SetPouzeCteni(false);
        QApplication::processEvents();
    }
};

// Without a kept file the owners are built from the forest data and kept
// in the shared folder; the next unit-list item's owners come from its own
// file.
TEST_F(OwnersSampleTest, OwnersAreBuiltFromTheForestDataOnceAndKept)
{
    ASSERT_FALSE(QFileInfo::exists(OwnersFile()));
    ShowSample();
    ASSERT_GT(Owners()->Count(), 1);
    EXPECT_TRUE(QFileInfo::exists(OwnersFile()));
    EXPECT_EQ(StoredOwners().size(), Owners()->Count());
    EXPECT_EQ(Tab().TextPoctu(), QString::number(Owners()->Count()));
    // The current stand's owner is the selected one.
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->Text(Tmajetky::kMAJ_KOD_C),
        m_window->Zaznamy().porost->GetPropertyStringByName(QStringLiteral("MAJ_KOD")));
}

// Stepping through the selected owner's stands moves the window to each;
// stepping past either end is told and stays.
TEST_F(OwnersSampleTest, SteppingThroughAnOwnersStands)
{
    ShowSample();
    Tmajetky* majitel = nullptr;
    for (int i = 0; i < Owners()->Count() && !majitel; ++i)
        if (auto* m = static_cast<Tmajetky*>(Owners()->Get(i)); m->MajPoPorostechMN()->Count() > 1)
            majitel = m;
    ASSERT_NE(majitel, nullptr);
    Owners()->SetAktualniPrvek(majitel);
    TMajPoPorostechMN* porosty = majitel->MajPoPorostechMN();
    auto stojiNa = [&](int k) {
        auto* e = static_cast<TMajPoPorostech*>(porosty->Get(k));
        const TAktualniZaznamy z = m_window->Zaznamy();
        return z.oddeleni && z.dilec && z.porost && z.oddeleni->ODD() == e->m_c.FODD
            && z.dilec->DIL() == e->DIL() && z.porost->POR() == e->POR();
    };
    Tab().HledejMajitele(hledPrvni);
    EXPECT_TRUE(stojiNa(0));
    m_window->ButHledMajPredch->click();
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Toto je první porost majitele")});
    EXPECT_TRUE(stojiNa(0));
    m_ui.clear();
    m_window->ButHledMajDal->click();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
    EXPECT_TRUE(stojiNa(1));
    for (int k = 2; k < porosty->Count(); ++k) m_window->ButHledMajDal->click();
    m_ui.clear();
    m_window->ButHledMajDal->click();
    const auto* posledni = static_cast<TMajPoPorostech*>(porosty->Get(porosty->Count() - 1));
    EXPECT_EQ(Messages(),
        QStringList {QStringLiteral("count=%1  \"%2\" Toto je poslední porostní skup. majitele.")
                         .arg(porosty->Count())
                         .arg(posledni->ODD_DIL_POR())});
    EXPECT_TRUE(stojiNa(porosty->Count() - 1));
}

// "Doplň OLH" gives each owner its stands' forest manager (or "Chyba" when
// they differ), shows its progress and can be stopped between owners.
TEST_F(OwnersSampleTest, FillingForestManagersFromTheStands)
{
    ShowSample();
    m_ui.clear();
    m_ui.setCancelAfterPositions(1);
    Button("ButDopOLH")->click();
    const auto starty = m_ui.interactions(Interaction::Kind::ProgressStart);
    ASSERT_EQ(starty.size(), 1u);
    EXPECT_EQ(starty[0].second, Owners()->Count());
    EXPECT_EQ(m_ui.interactions(Interaction::Kind::ProgressPosition).size(), 1u);
    EXPECT_FALSE(m_ui.progressActive());

    m_ui.clear();
    m_ui.setCancelAfterPositions(-1);
    Button("ButDopOLH")->click();
    EXPECT_EQ(int(m_ui.interactions(Interaction::Kind::ProgressPosition).size()), Owners()->Count());
    int vyplneno = 0;
    for (int i = 0; i < Owners()->Count(); ++i) {
        auto* m = static_cast<Tmajetky*>(Owners()->Get(i));
        if (m->MajPoPorostechMN()->Count() == 0) continue;
        // The forest managers of the owner's stands, by an independent walk.
        QSet<QString> olh;
        for (int k = 0; k < m->MajPoPorostechMN()->Count(); ++k) {
            auto* e = static_cast<TMajPoPorostech*>(m->MajPoPorostechMN()->Get(k));
            std::unique_ptr<TOddeleni> odd
                = m_window->LesniCelek->OddeleniDleCislaBezTransformace(e->m_c.FODD);
            ASSERT_TRUE(odd);
            auto* dil = dynamic_cast<TDilec*>(odd->DilecMN()->prvekDleJmena(e->DIL()));
            ASSERT_TRUE(dil);
            auto* por = dynamic_cast<TPorost*>(dil->PorostMN()->prvekDleJmena(e->POR()));
            ASSERT_TRUE(por);
            olh.insert(por->GetPropertyStringByName(QStringLiteral("OLH_XML")));
        }
        const QString ocekavany = olh.size() == 1 ? *olh.begin() : QStringLiteral("Chyba");
        EXPECT_EQ(m->GetPropertyStringByName(QStringLiteral("OLH_C")), ocekavany) << i;
        ++vyplneno;
    }
    EXPECT_GT(vyplneno, 1);
    EXPECT_TRUE(QFileInfo::exists(OwnersFile()));
}

// "Výpočet" recomputes every owner with the raises typed (a decimal one
// read as such) and keeps the owners.
TEST_F(OwnersSampleTest, RecomputingFellingsReadsDecimalPercentages)
{
    ShowSample();
    Tab().ZadejNavyseni = [](TNavyseniTezby& n) {
        n.mytni = CtiCislo(QStringLiteral("12.5"));
        return true;
    };
    Button("ButVyp")->click();
    int porovnano = 0;
    for (int i = 0; i < Owners()->Count(); ++i) {
        auto* m = static_cast<Tmajetky*>(Owners()->Get(i));
        if (m->MajPoPorostechMN()->Count() == 0) continue;
        EXPECT_EQ(m->m_c.FTEZB_MAX_C,
            MaxTezba(m->m_c.FTEZB_VYP_C, m->m_c.FTEZB_VYCH_C, m->m_c.FZAS_CEL_C, {0, 12.5, 0}))
            << i;
        EXPECT_TRUE(m->Text(Tmajetky::kPOZN_C).startsWith(QStringLiteral("TV="))) << i;
        ++porovnano;
    }
    EXPECT_GT(porovnano, 1);
    EXPECT_FALSE(m_ui.progressActive());
    // Left without "Provést": nothing recomputed.
    auto* m = static_cast<Tmajetky*>(Owners()->Get(0));
    m->m_c.FTEZB_MAX_C = -5;
    Tab().ZadejNavyseni = [](TNavyseniTezby&) { return false; };
    Button("ButVyp")->click();
    EXPECT_EQ(m->m_c.FTEZB_MAX_C, -5);
}

// ---- the forest managers -------------------------------------------------------------------

// Editing on reloads the stored list; a row added and typed is kept when
// editing is switched off; the removal asks; the add and remove buttons
// show only while editing.
TEST_F(OwnersTabTest, ForestManagersAreEditedAndKept)
{
    ConnectBare();
    BuildTree();
    m_window->PreZobraz();
    SelectConnectedItem();
    m_window->PageControl1->SetPageVisible(m_window->TabSOLH, true);
    m_window->PageControl1->SetActivePage(m_window->TabSOLH);
    m_window->PageControl1Change();
    QApplication::processEvents();
    TKartaOLH& olh = *m_window->KartaOLH();
    TStringGridMuj* g = olh.Grid();
    auto button = [&](const char* name) { return olh.findChild<QPushButton*>(QLatin1String(name)); };
    g->SetPouzeCteni(true);
    olh.stGrmOdbLHPrezobraz();
    EXPECT_FALSE(button("ButPridOLH")->isHidden() == false);
    EXPECT_EQ(button("ButEdOlh")->text(), QStringLiteral("Editaci povolit"));

    button("ButEdOlh")->click();
    EXPECT_FALSE(g->PouzeCteni());
    EXPECT_TRUE(button("ButPridOLH")->isHidden() == false);
    EXPECT_EQ(button("ButEdOlh")->text(), QStringLiteral("Editaci zakázat"));
    button("ButUberOLH")->click();  // an empty list: nothing asked
    EXPECT_TRUE(m_ui.interactions(Interaction::Kind::AskTwoButton).empty());
    button("ButPridOLH")->click();
    ASSERT_EQ(g->ObLesMN()->Count(), 1);
    auto* radek = static_cast<TOLH*>(g->ObLesMN()->Get(0));
    EXPECT_EQ(g->LCol(), g->ColDleProperty(QStringLiteral("KOD")));
    Type(QStringLiteral("77"), g);
    g->SetLCol(g->ColDleProperty(QStringLiteral("JMENO")));
    Type(QStringLiteral("Lesník"), g);
    EXPECT_EQ(radek->m_texts.Get(TOLH::kKOD), QStringLiteral("77"));
    button("ButEdOlh")->click();  // off: saved
    const QString soubor = QDir(m_shared).filePath(QStringLiteral("OLH.KVR"));
    ASSERT_TRUE(QFileInfo::exists(soubor));

    button("ButEdOlh")->click();  // on again: reloaded from the file
    ASSERT_EQ(g->ObLesMN()->Count(), 1);
    EXPECT_NE(g->ObLesMN()->Get(0), radek);
    EXPECT_EQ(static_cast<TOLH*>(g->ObLesMN()->Get(0))->m_texts.Get(TOLH::kKOD), QStringLiteral("77"));
    g->SetLRow(1);
    m_ui.queueYesNo(true);
    button("ButUberOLH")->click();
    const auto otazky = m_ui.interactions(Interaction::Kind::AskTwoButton);
    ASSERT_EQ(otazky.size(), 1u);
    EXPECT_EQ(otazky[0].text, QStringLiteral("Mám opravdu smazat řádek OLH :\n77  Lesník"))
        << otazky[0].text.toStdString();
    EXPECT_EQ(g->ObLesMN()->Count(), 0);
    // Leaving the tab (the window's handler of the page left) keeps the
    // removal.
    bool smi = true;
    m_window->PageControl1Changing(smi);
    EXPECT_TRUE(smi);
    std::unique_ptr<TLesniMnozina> ulozeny(LoadSharedMnozina(soubor));
    ASSERT_TRUE(ulozeny);
    EXPECT_EQ(ulozeny->Count(), 0);
}

}  // namespace

// The extract commands sit on the tab's buttons: with a single owner each
// of them only says that extracts need two, and prints nothing.
TEST_F(OwnersTabTest, ExtractButtonsNeedTwoOwners)
{
    StoreOwners({"1-10-Adam"});
    ShowOwnersTab();
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
    for (const char* name : {"ButSep", "ButHromTisk", "ButZeSoub"}) {
        SCOPED_TRACE(name);
        QPushButton* b = Button(name);
        ASSERT_NE(b, nullptr);
        const qsizetype before = Messages().size();
        b->click();
        QApplication::processEvents();
        ASSERT_EQ(Messages().size(), before + 1);
        EXPECT_EQ(
            Messages().last(), QStringLiteral("Se separáty nelze pracovat pokud je v LHC jediný vlastník."));
    }
    EXPECT_EQ(Button("ButSep")->text(), QStringLiteral("Separát"));
}

// Every control of the owners' command panel can be seen and clicked: no
// caption of a field lies over a button (the caption of the owner count once
// hid the lower half of "Separát").
TEST_F(OwnersTabTest, NoControlOfTheCommandPanelCoversAnother)
{
    StoreOwners({"1-10-Adam", "2-20-Bedřich"});
    ShowOwnersTab();
    QWidget* panel = Button("ButSep")->parentWidget();
    ASSERT_NE(panel, nullptr);
    std::vector<QWidget*> shown;
    for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && !w->geometry().isEmpty()) shown.push_back(w);
    ASSERT_GT(shown.size(), 20u);
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " covers " << shown[j]->objectName().toStdString();
}

// The settings tab's two owner lists over the sample unit's owners, read by
// GDAL: every owner with its fellings; the owners over 3 ha with the name
// of their cadastral area from the unit's code list. The progress box ends
// with the count and "Hotovo", and the user is told where the table is.
TEST_F(OwnersSampleTest, SettingsTabListsEveryOwnersFellingsAndTheOwnersOverThreeHectares)
{
    ShowSample();
    const int pocet = Owners()->Count();
    ASSERT_GT(pocet, 1);
    auto* velky = static_cast<Tmajetky*>(Owners()->Get(0));
    velky->m_c.FLesniPoz_C = 12.5;
    velky->m_c.FTEZB_VYP_C = 300;
    velky->m_c.FTEZB_VYCH_C = 100;
    velky->SetText(Tmajetky::kLV_C, QStringLiteral("77"));
    velky->SetText(Tmajetky::kKU_KOD_C, QStringLiteral("KÚ 600016"));
    for (int i = 0; i < pocet; ++i) static_cast<Tmajetky*>(Owners()->Get(i))->m_c.FJinePoz_C = 0;
    for (int i = 1; i < pocet; ++i) static_cast<Tmajetky*>(Owners()->Get(i))->m_c.FLesniPoz_C = 1;
    TKarta* nastaveni = m_window->Karta(QStringLiteral("TabSNastav"));
    ASSERT_NE(nastaveni, nullptr);
    auto* postup = nastaveni->findChild<QLineEdit*>(QStringLiteral("EdTezbMaj"));
    ASSERT_NE(postup, nullptr);
    m_ui.clear();

    nastaveni->findChild<QPushButton*>(QStringLiteral("Button19"))->click();
    EXPECT_EQ(postup->text(), QString::number(pocet) + QStringLiteral("Hotovo"));
    // The table as it was named in the folder, whatever the case.
    auto soubor = [this](const QString& name) {
        for (const QString& f : QDir(m_shared).entryList(QDir::Files))
            if (f.compare(name, Qt::CaseInsensitive) == 0) return QDir(m_shared).filePath(f);
        return QString();
    };
    const QString tezby = soubor(QStringLiteral("MajitTezb.DBF"));
    ASSERT_FALSE(tezby.isEmpty());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(
        Messages()[0].toStdString(), (QStringLiteral("Výsledky jsou uloženy v ") + tezby).toStdString());
    const OgrTable t = ReadOgr(tezby);
    ASSERT_TRUE(t.ok) << t.error.toStdString() << " " << tezby.toStdString();
    ASSERT_EQ(int(t.values.size()), pocet);
    EXPECT_EQ(t.values[0].value(QStringLiteral("MAJ_KOD")), velky->Text(Tmajetky::kMAJ_KOD_C));
    EXPECT_EQ(t.values[0].value(QStringLiteral("Mytni")), QStringLiteral("200"));
    EXPECT_EQ(t.values[0].value(QStringLiteral("PUPFL")), QStringLiteral("12.50"));
    EXPECT_FALSE(m_ui.progressActive());

    m_ui.clear();
    nastaveni->findChild<QPushButton*>(QStringLiteral("Button20"))->click();
    const QString nad3 = soubor(QStringLiteral("Nad3HaKuLV.DBF"));
    ASSERT_FALSE(nad3.isEmpty());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages()[0].toStdString(), (QStringLiteral("Výsledky jsou uloženy v ") + nad3).toStdString());
    const OgrTable n = ReadOgr(nad3);
    ASSERT_TRUE(n.ok) << n.error.toStdString();
    ASSERT_EQ(n.values.size(), 1u);
    EXPECT_EQ(n.values[0].value(QStringLiteral("LV")), QStringLiteral("77"));
    // The code's digits, named from the sample's code list of cadastral areas.
    EXPECT_EQ(n.values[0].value(QStringLiteral("KU_KOD")), QStringLiteral("600016"));
    EXPECT_EQ(n.values[0].value(QStringLiteral("KU_NAZ")), QStringLiteral("Adamov u Českých Budějovic"));
    EXPECT_FALSE(nastaveni->findChild<QPushButton*>(QStringLiteral("Button20"))->isHidden());
}
