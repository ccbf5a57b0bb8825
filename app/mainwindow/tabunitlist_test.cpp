#include "app/mainwindow/mainwindow_logic_fixture_test.h"
#include "app/mainwindow/mainwindow_settings.h"
#include "app/mainwindow/tabcontext_stub_test.h"
#include "app/mainwindow/tabunitlist.h"
#include "forest/storage/sourcechooser.h"
#include "forest/unit/lesnicelek.h"

#include <QDir>

namespace {

class MainWindowList : public MainWindowTest {
protected:
    TKartaSeznamCelku& Tab() { return *m_w->KartaSeznamu(); }
    // Units registered in the writable root (the default auxiliary folder).
    void RegisterUnits(const QList<std::pair<qint32, QString>>& units)
    {
        TpolozkaSeznamuCelkuMN set;
        set.SetAdresarPomDatu(Root());
        for (const auto& [code, name] : units) Register(set, code, name);
    }
};

TEST_F(MainWindowList, SortingByNumberComparesIntegersAndByNameTexts)
{
    RegisterUnits(
        {{10, QStringLiteral("Bory")}, {9, QStringLiteral("Černá")}, {100, QStringLiteral("Alej")}});
    Show();
    const std::pair<const char*, QList<qint32>> cases[] = {
        {"dle čísla", {9, 10, 100}},
        {"dle názvu", {100, 10, 9}},
    };
    for (const auto& [order, codes] : cases) {
        Tab().CbTridLHC()->setCurrentText(QString::fromUtf8(order));
        Tab().CbTridLHCChange();
        EXPECT_EQ(Codes(), codes) << order;
        EXPECT_EQ(
            IniValue(QStringLiteral("DATABASE"), QStringLiteral("Tridit_LHC")), QString::fromUtf8(order));
    }
    // The list file keeps the order for the next start.
    TStavSouboruSeznamu stav;
    std::unique_ptr<TpolozkaSeznamuCelkuMN> back(NactiSouborSeznamuCelku(SouborSeznamuCelku(Root()), stav));
    ASSERT_EQ(stav, TStavSouboruSeznamu::Nacten);
    EXPECT_EQ(back->At(0)->LHC_KOD_Sc, 100);
}

TEST_F(MainWindowList, RemovedUnitLeavesAtPlainReloadAndComesBackWithRefresh)
{
    RegisterUnits({{2, QStringLiteral("Dva")}, {1, QStringLiteral("Jedna")}});
    Show();
    ASSERT_EQ(Codes().size(), 2);
    SelectItem(1);
    Tab().ButOdpLHCClick();
    EXPECT_EQ(Codes(), QList<qint32> {2});

    Tab().CbTridLHC()->setCurrentText(QStringLiteral("náhodně"));
    Tab().CbTridLHCChange();
    EXPECT_EQ(Codes(), QList<qint32> {2});

    Tab().ButObnovClick();
    EXPECT_EQ(Codes(), (QList<qint32> {1, 2}));
    // The refreshed list is the one written.
    TStavSouboruSeznamu stav;
    std::unique_ptr<TpolozkaSeznamuCelkuMN> back(NactiSouborSeznamuCelku(SouborSeznamuCelku(Root()), stav));
    ASSERT_EQ(stav, TStavSouboruSeznamu::Nacten);
    EXPECT_EQ(back->Polozky().size(), 2u);
}

TEST_F(MainWindowList, RemovingTheConnectedUnitDisconnectsItAndRefreshLeavesTheUnitItsItem)
{
    CopySampleUnit();
    const qint32 code = QStringLiteral(DX_SAMPLE_UNIT).toInt();
    TFVyrWie& w = Show();
    SelectItem(code);
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShOddDilPor));
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShLHC));
    Tab().ButOdpLHCClick();
    EXPECT_EQ(w.LesniCelek, nullptr);
    EXPECT_TRUE(Codes().isEmpty());

    Tab().ButObnovClick();
    ASSERT_EQ(Codes(), QList<qint32> {code});
    SelectItem(code);
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShOddDilPor));
    // The list is rebuilt while the unit is connected: the unit keeps its item.
    Tab().ButObnovClick();
    ASSERT_NE(w.LesniCelek, nullptr);
    ASSERT_NE(w.LesniCelek->PolozkaSeznamuCelkuOdkudPochazi(), nullptr);
    EXPECT_EQ(w.LesniCelek->PolozkaSeznamuCelkuOdkudPochazi()->LHC_KOD_Sc, code);
    EXPECT_EQ(Codes(), QList<qint32> {code});
}

TEST_F(MainWindowList, EditingButtonsAndDirectoryColumnsToggleBackAndForth)
{
    Show();
    const QString caption = Tab().Tlacitko("ButZobrAdr")->text();
    Tab().ButUpravLHCClick();
    EXPECT_TRUE(Shown(Tab().Tlacitko("ButPripLHC")));
    EXPECT_TRUE(Shown(Tab().Tlacitko("ButOraQVT")));
    EXPECT_EQ(Tab().Tlacitko("ButUpravLHC")->text(), QStringLiteral("Neumožnit úpravy"));
    Tab().ButZobrAdrClick();
    EXPECT_EQ(Tab().Tlacitko("ButZobrAdr")->text(), QStringLiteral("Nezobrazuj adresáře"));
    Tab().ButZobrAdrClick();
    EXPECT_EQ(Tab().Tlacitko("ButZobrAdr")->text(), caption);
    Tab().ButUpravLHCClick();
    EXPECT_FALSE(Shown(Tab().Tlacitko("ButPripLHC")));
    EXPECT_EQ(Tab().Tlacitko("ButUpravLHC")->text(), QStringLiteral("Možnost úprav"));
}

TEST_F(MainWindowList, AddingAUnitFromDiskTwiceListsItOnceAndCancelChangesNothing)
{
    CopySampleUnit();
    QDir(Path("root/" DX_SAMPLE_UNIT "_1.pom")).removeRecursively();
    TFVyrWie& w = Show();
    ASSERT_TRUE(Codes().isEmpty());

    m_ui.queueInput(std::nullopt);  // the folder choice left
    Tab().ButPripLHCClick();
    EXPECT_TRUE(Codes().isEmpty());
    EXPECT_EQ(w.LesniCelek, nullptr);

    const QString folder = Path("data/LHC/" DX_SAMPLE_UNIT "/data");
    m_ui.queueInput(folder);
    m_ui.queueInput(std::nullopt);  // no shared auxiliary folder
    Tab().ButPripLHCClick();
    ASSERT_EQ(Codes(), QList<qint32> {QStringLiteral(DX_SAMPLE_UNIT).toInt()});
    ASSERT_NE(w.LesniCelek, nullptr);
    TpolozkaSeznamuCelku* item = w.PolozkaSeznamuCelkuMN->At(0);
    EXPECT_EQ(w.LesniCelek->PolozkaSeznamuCelkuOdkudPochazi(), item);
    EXPECT_EQ(item->Odkornene_SC1, QStringLiteral("VYBRAT"));
    EXPECT_TRUE(QFileInfo::exists(item->AdresarPomDat_SC + QStringLiteral("/identifi.ini")));

    m_ui.queueInput(folder);
    Tab().ButPripLHCClick();
    EXPECT_EQ(Codes().size(), 1);
    EXPECT_EQ(m_ui.pendingAnswers(), 0);
    EXPECT_EQ(m_ui.interactions(Interaction::Kind::ChooseFolder).size(), 4u);

    // The unit's folder above its data: refused with what it holds.
    m_ui.queueInput(Path("data/LHC/" DX_SAMPLE_UNIT));
    Tab().ButPripLHCClick();
    EXPECT_EQ(Messages().last(),
        QStringLiteral("Vybraný objekt neobsahuje data LHP\n")
            + ObsahAdresareBezDatLHP(Path("data/LHC/" DX_SAMPLE_UNIT)));
    EXPECT_TRUE(
        Messages().last().contains(QStringLiteral("nejsou žádné soubory, jen podadresáře: data, PHS.")))
        << qPrintable(Messages().last());
    EXPECT_EQ(w.LesniCelek, nullptr);
    EXPECT_EQ(Codes().size(), 1);
}

// The refusal of a folder without plan data says which data are expected
// and what the folder holds instead.
TEST_F(MainWindowList, RefusalOfAFolderWithoutPlanSaysWhatItExpectsAndFound)
{
    const QString dir = Path("data/prazdny");
    QDir().mkpath(dir);
    const QString expected = QStringLiteral(
        "Očekávají se data lesního celku: databáze SQLite (soubor *.s3db), tabulky Paradox (LHC.DB, "
        "OST_POZ.DB a další), výměnné soubory (PP.FST a další) nebo soubory LHP 160 (celek.obvodV, "
        "např. 601000.01V).\n");
    auto files = [&dir](const QStringList& names) {
        for (const QString& name : names) {
            QFile f(dir + QLatin1Char('/') + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    };
    EXPECT_EQ(ObsahAdresareBezDatLHP(dir), expected + QStringLiteral("Adresář %1 je prázdný.").arg(dir));
    QDir().mkpath(dir + QStringLiteral("/mapy"));
    QDir().mkpath(dir + QStringLiteral("/data"));
    EXPECT_EQ(ObsahAdresareBezDatLHP(dir + QStringLiteral(" ")),
        expected
            + QStringLiteral("V adresáři %1 nejsou žádné soubory, jen podadresáře: data, mapy.").arg(dir));
    files({QStringLiteral("popis.txt")});
    EXPECT_EQ(ObsahAdresareBezDatLHP(dir),
        expected + QStringLiteral("V adresáři %1 je 1 soubor: popis.txt; podadresáře: data, mapy.").arg(dir));
    files({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    EXPECT_EQ(ObsahAdresareBezDatLHP(dir),
        expected
            + QStringLiteral(
                "V adresáři %1 jsou 3 soubory: a.pdf, b.pdf, popis.txt; podadresáře: data, mapy.")
                  .arg(dir));
    QStringList many;
    for (int i = 0; i < 12; ++i) many << QStringLiteral("s%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    files(many);
    EXPECT_EQ(ObsahAdresareBezDatLHP(dir),
        expected
            + QStringLiteral(
                "V adresáři %1 je 15 souborů: a.pdf, b.pdf, popis.txt, s00.jpg, s01.jpg, s02.jpg, "
                "s03.jpg, s04.jpg, s05.jpg, s06.jpg a 5 dalších; podadresáře: data, mapy.")
                  .arg(dir));
    EXPECT_EQ(ObsahAdresareBezDatLHP(dir + QStringLiteral("/nic")),
        expected + QStringLiteral("Adresář %1/nic neexistuje.").arg(dir));
    EXPECT_EQ(ObsahAdresareBezDatLHP(dir + QStringLiteral("/popis.txt")),
        expected + QStringLiteral("%1/popis.txt je soubor, ne adresář.").arg(dir));
    EXPECT_EQ(ObsahAdresareBezDatLHP(QString()), expected + QStringLiteral("Nebyl zadán žádný adresář."));
}

// The unit's folder is asked in the data-source chooser with its ALIAS
// button; ALIAS is the server plan database, here one that cannot be
// reached, so the unit is not connected and the user learns why.
TEST_F(MainWindowList, UnitFolderIsAskedWithAliasWhichIsTheServerPlanDatabase)
{
    Ini(QStringLiteral("DATABASE"), QStringLiteral("LHP_HOST"), Path("no-server"));
    TFVyrWie& w = Show();
    std::vector<dx::sources::TChooserRequest> asked;
    dx::sources::SetChooserHook([&](const dx::sources::TChooserRequest& r) {
        asked.push_back(r);
        return QStringLiteral("ALIAS");
    });
    Tab().ButPripLHCClick();
    dx::sources::SetChooserHook({});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, dx::sources::TChooserKind::DirectoryOrAlias);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Vyber adresář s daty LHC"));
    EXPECT_TRUE(asked[0].aliasShown);
    EXPECT_EQ(asked[0].listVisibility, 0);
    EXPECT_EQ(w.LesniCelek, nullptr);
    EXPECT_TRUE(Codes().isEmpty());
    ASSERT_FALSE(Messages().isEmpty());
    for (const QString& m : Messages())
        EXPECT_FALSE(m.startsWith(QStringLiteral("Vybraný objekt neobsahuje data LHP"))) << qPrintable(m);
}

TEST_F(MainWindowList, OracleRefreshTellsThatTheDatabaseIsNotReachable)
{
    Ini(QStringLiteral("DATABASE"), QStringLiteral("QVT_HOST"), Path("no-server"));
    TFVyrWie& w = Show();
    m_ui.clear();
    Tab().ButOraQVTClick();
    // The server's refusal, the offer to try again (the login, answered
    // "Storno" here) and that nothing is opened.
    ASSERT_FALSE(Messages().isEmpty());
    EXPECT_EQ(Messages().last(), QStringLiteral("V datbázi QVT nebudou tabulky otevřeny."));
    EXPECT_TRUE(Messages().contains(QStringLiteral("Databázi nelze připojit. Zkuste to znovu.")));
    EXPECT_EQ(w.LesniCelek, nullptr);
}

// The enterprise database's units join the list once each (a second run
// adds nothing, also for units with a plan period), and such a unit opens
// from its item, read from the server.
TEST_F(MainWindowList, OracleRefreshListsTheEnterpriseUnitsOnceAndTheyOpen)
{
    Ini(QStringLiteral("DATABASE"), QStringLiteral("QVT_HOST"),
        QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath());
    Ini(QStringLiteral("DATABASE"), QStringLiteral("QVT_DATABASE"), QStringLiteral("enterprise"));
    Ini(QStringLiteral("DATABASE"), QStringLiteral("QVT_USER"), QStringLiteral("dx"));
    TFVyrWie& w = Show();
    const int before = int(Codes().size());
    m_ui.clear();
    Tab().ButOraQVTClick();
    EXPECT_EQ(Messages(), QStringList());
    QStringList folders;
    for (TpolozkaSeznamuCelku* i : w.PolozkaSeznamuCelkuMN->Polozky())
        if (i->TypDatLHP_St_SC == QLatin1String("Q-ORA")) folders << i->adresarObecnychDat_Sc;
    EXPECT_EQ(folders, (QStringList {QStringLiteral("1 QVT-Oracle"), QStringLiteral("2 QVT-Oracle")}));
    ASSERT_EQ(int(Codes().size()), before + 2);
    Tab().ButOraQVTClick();
    EXPECT_EQ(int(Codes().size()), before + 2);

    SelectItem(601001);
    w.PripojLesniCelek();
    ASSERT_NE(w.LesniCelek, nullptr) << qPrintable(Messages().join(QLatin1Char('\n')));
    EXPECT_EQ(w.LesniCelek->TypDatLHP(), OraQVT);
    EXPECT_EQ(w.LesniCelek->LHC()->m_c.FLHC_KOD, 601001);
}

// The tab's commands need no window: removing the unit that is connected
// asks the window to give the unit up, and only once that is allowed is
// the unit freed (while its item is still listed) and the item removed;
// a unit not connected goes without asking.
TEST_F(MainWindowList, RemovingAUnitOverAContextAsksToGiveUpTheConnectedOneFirst)
{
    TpolozkaSeznamuCelkuMN list;
    list.SetAdresarPomDatu(Root());
    Register(list, 1, QStringLiteral("Jedna"));
    TpolozkaSeznamuCelku* connected = Register(list, 2, QStringLiteral("Dva"));
    ASSERT_EQ(list.Count(), 2);
    TLesniCelek unit;
    unit.SetPolozkaSeznamuCelkuOdkudPochazi(connected);

    StubContext context;
    context.seznam = &list;
    context.zaznamy.celek = &unit;
    int listedWhenFreed = -1;
    context.PriUvolneni = [&] {
        listedWhenFreed = list.IndexOf(connected);
        unit.SetPolozkaSeznamuCelkuOdkudPochazi(nullptr);
    };
    TKartaSeznamCelku tab(context, nullptr);

    // Refused: the unit stays connected and listed, nothing is written.
    context.muzesOpustit = false;
    list.SetAktualniPrvek(connected);
    tab.ButOdpLHCClick();
    EXPECT_EQ(context.zadosti, QStringList {QStringLiteral("MuzesOpustitCelek")});
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(context.zaznamy.celek, &unit);

    context.zadosti.clear();
    context.muzesOpustit = true;
    tab.ButOdpLHCClick();
    EXPECT_EQ(context.zadosti,
        (QStringList {QStringLiteral("MuzesOpustitCelek"), QStringLiteral("UvolniCelek"),
            QStringLiteral("UlozSeznam")}));
    EXPECT_EQ(listedWhenFreed, 1);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->LHC_KOD_Sc, 1);
    EXPECT_EQ(list.AktualniPrvek(), list.At(0));

    // No unit connected: removed without asking.
    context.zadosti.clear();
    tab.ButOdpLHCClick();
    EXPECT_EQ(context.zadosti, QStringList {QStringLiteral("UlozSeznam")});
    EXPECT_EQ(list.Count(), 0);
}

// Leaving the tab over a context of its own: an empty list keeps the user
// here with the editing commands shown; otherwise the window is asked to
// connect the selected unit, and the tab is left only when that unit is
// the one connected (a unit that stays connected stays selected).
TEST_F(MainWindowList, LeavingTheTabOverAContextConnectsTheSelectedUnit)
{
    TpolozkaSeznamuCelkuMN list;
    list.SetAdresarPomDatu(Root());
    StubContext context;
    context.seznam = &list;
    TKartaSeznamCelku tab(context, nullptr);

    EXPECT_FALSE(tab.Opust());
    EXPECT_EQ(context.zadosti, QStringList {QStringLiteral("FSpPracujUkonci")});
    EXPECT_TRUE(Shown(tab.Tlacitko("ButPripLHC")));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("Nejsou-li připojeny žádné LHC")));

    TpolozkaSeznamuCelku* staying = Register(list, 1, QStringLiteral("Jedna"));
    TpolozkaSeznamuCelku* chosen = Register(list, 2, QStringLiteral("Dva"));
    chosen->AdresarSpolecnychPomDat_SC = Path("spolecne");
    TLesniCelek held, other;
    held.SetPolozkaSeznamuCelkuOdkudPochazi(staying);
    other.SetPolozkaSeznamuCelkuOdkudPochazi(chosen);
    other.SetTypDatLHP(DBlite);

    // The connected unit could not be given up: it stays, and so does its item.
    context.zaznamy.celek = &held;
    list.SetAktualniPrvek(chosen);
    context.zadosti.clear();
    EXPECT_FALSE(tab.Opust());
    EXPECT_EQ(context.zadosti, QStringList {QStringLiteral("PripojLesniCelek")});
    EXPECT_EQ(list.AktualniPrvek(), staying);

    list.SetAktualniPrvek(chosen);
    context.PriPripojeni = [&] { context.zaznamy.celek = &other; };
    context.zadosti.clear();
    EXPECT_TRUE(tab.Opust());
    EXPECT_EQ(context.zadosti,
        (QStringList {QStringLiteral("PripojLesniCelek"), QStringLiteral("UkazHlavickuCelku")}));
    QFile adrPomu(dx::paths::besideProgram(QStringLiteral("adrPomu.txt")));
    ASSERT_TRUE(adrPomu.open(QIODevice::ReadOnly));
    EXPECT_EQ(adrPomu.readAll(), (Path("spolecne") + QStringLiteral("\r\n")).toUtf8());

    // Entering it again selects the connected unit's item.
    list.SetAktualniPrvek(staying);
    tab.Vstup();
    EXPECT_EQ(list.AktualniPrvek(), chosen);
    held.SetPolozkaSeznamuCelkuOdkudPochazi(nullptr);
    other.SetPolozkaSeznamuCelkuOdkudPochazi(nullptr);
}

}  // namespace
