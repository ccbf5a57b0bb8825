// The window as a holder of tab classes: the tabs it holds, what each sees
// (a narrow context, not the window), and records edited by code showing
// in the tabs' grids and fields through the records' change notices.
#include "app/mainwindow/mainwindow_fixture_test.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/tabcontext_stub_test.h"
#include "app/mainwindow/tabs.h"
#include "app/mainwindow/widgetbyname_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>

// The window holds one tab object per page, in page order, each over the
// window's context; the widgets the window's commands use are the tabs'
// own, and no two widgets share a name (they are found by it).
TEST_F(WindowTest, TheWindowHoldsItsTabs)
{
    const std::vector<TKarta*>& karty = m_window->Karty();
    ASSERT_EQ(int(karty.size()), m_window->PageControl1->count());
    ASSERT_EQ(karty.size(), PopisyKaret().size());
    for (int i = 0; i < int(karty.size()); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_window->PageControl1->widget(i), karty[size_t(i)]);
        EXPECT_EQ(m_window->PageControl1->tabText(i), QString::fromUtf8(PopisyKaret()[size_t(i)].titulek));
        EXPECT_EQ(&karty[size_t(i)]->Kontext(), static_cast<TKontextKarty*>(m_window.get()));
        EXPECT_EQ(m_window->Karta(karty[size_t(i)]->objectName()), karty[size_t(i)]);
    }
    EXPECT_EQ(m_window->Karta(QStringLiteral("TabShLHC")), m_window->TabShLHC);
    EXPECT_EQ(m_window->Karta(QStringLiteral("TabSNastav")), m_window->TabSNastav);
    EXPECT_EQ(m_window->Karta(QStringLiteral("nic")), nullptr);

    // Widgets are the tabs' own; the header's are the window's.
    struct Case {
        QWidget* widget;
        const char* tab;  // none: the record header
    };
    const Case cases[] = {{m_window->KartaSeznamu()->Tlacitko("ButPripLHC"), "TabShLHC"},
        {m_window->GroupPorost, "TabShOddDilPor"}, {m_window->stGrmDrevina, "TabSEtDrNavrh"},
        {m_window->stGrmtezVych, "TabSTezProrZal"},
        {m_window->FieldGrid(QStringLiteral("TV_P")), "TabSTezProrZal"},
        {m_window->FieldGrid(QStringLiteral("POR_TEXT")), "TabShOddDilPor"},
        {m_window->stGrmMajetky, "TabSMajit"}, {m_window->EdAdrSQL, "TabSNastav"},
        {m_window->StGrmDokumOst, "TabSDokumenty"}, {m_window->ButKonec, nullptr},
        {m_window->FieldGrid(QStringLiteral("ODD")), nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget ? c.widget->objectName().toStdString() : "none");
        ASSERT_NE(c.widget, nullptr);
        TKarta* karta = TKarta::KartaPrvku(c.widget);
        if (!c.tab) {
            EXPECT_EQ(karta, nullptr);
            continue;
        }
        ASSERT_NE(karta, nullptr);
        EXPECT_EQ(karta->objectName(), QLatin1String(c.tab));
    }
    EXPECT_EQ(m_window->Karta(QStringLiteral("TabSMajit"))->Prvek(QStringLiteral("ButTrid")),
        static_cast<QWidget*>(PrvekOkna<QPushButton>(*m_window, "ButTrid")));

    QSet<QString> names;
    QStringList repeated;
    for (QWidget* w : m_window->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Qt names its own parts (the tab bars' scroll buttons among them).
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))
            || name.startsWith(QLatin1String("Scroll")))
            continue;
        if (names.contains(name)) repeated << name;
        names.insert(name);
    }
    EXPECT_TRUE(repeated.isEmpty()) << repeated.join(QLatin1Char(' ')).toStdString();
}

// A tab needs no window: over a context of its own it binds the grids and
// fields it holds to the context's records, and lets them go.
TEST_F(WindowTest, ATabWorksOverANarrowContext)
{
    ConnectBare();
    BuildTree();
    StubContext context;
    context.zaznamy = m_window->Zaznamy();
    ASSERT_NE(context.zaznamy.porost, nullptr);
    ASSERT_NE(context.zaznamy.etaz, nullptr);

    const TPopisKarty& popis = PopisyKaret()[2];  // the storey and its species
    std::unique_ptr<TKarta> karta(popis.vytvor(context, nullptr));
    EXPECT_EQ(karta->objectName(), QLatin1String(popis.jmeno));
    ASSERT_NE(karta->Prvek(QStringLiteral("GroupDreviny")), nullptr);
    auto* pole = new TStringGridMujJednoPole(karta->Prvek(QStringLiteral("PanelNadpEtaz")));
    pole->SetJmenoProperty(QStringLiteral("ETAZ"));
    karta->Vazby().PridejPole(pole, uEtaz);
    auto* grid = new TStringGridMuj(karta->Prvek(QStringLiteral("GroupDreviny")));
    TDrevinaMN prazdna;
    karta->Vazby().PridejGrid(grid, &prazdna,
        [](const TAktualniZaznamy& z) -> TLesniMnozina* { return z.etaz ? z.etaz->DrevinaMN() : nullptr; });

    karta->PrivazZaznamy(context.Zaznamy());
    EXPECT_EQ(pole->ObLesPrvek(), context.zaznamy.etaz);
    EXPECT_EQ(grid->ObLesMN(), context.zaznamy.etaz->DrevinaMN());
    // A level without a record: the field shows none, the grid its empty set.
    context.zaznamy.etaz = nullptr;
    karta->PrivazZaznamy(context.Zaznamy());
    EXPECT_EQ(pole->ObLesPrvek(), nullptr);
    EXPECT_EQ(grid->ObLesMN(), &prazdna);
    context.zaznamy = m_window->Zaznamy();
    karta->PrivazZaznamy(context.Zaznamy());
    karta->OdpojZaznamy();
    EXPECT_EQ(pole->ObLesPrvek(), nullptr);
    EXPECT_EQ(grid->ObLesMN(), &prazdna);
    karta.reset();  // the grids go with their tab
}

// Records changed by code (an operation, a script) show in the grids and
// fields of the tabs once the events run, without a refresh of the window:
// a value, a record added to a shown set, a record freed from it.
TEST_F(WindowTest, RecordsChangedByCodeShowWithoutARefresh)
{
    ConnectSample();
    TEtaz* etaz = Lhc()->EtazkdyzJe();
    TPorost* por = Lhc()->PorostkdyzJe();
    ASSERT_TRUE(etaz && por);
    TStringGridMuj* dreviny = m_window->stGrmDrevina;
    ASSERT_EQ(dreviny->ObLesMN(), etaz->DrevinaMN());
    const int rows = dreviny->RowCount();
    ASSERT_GT(rows, 1);
    m_window->masPrezobrazovat = false;

    QSignalSpy inserted(dreviny->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(dreviny->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(dreviny->model(), &QAbstractItemModel::dataChanged);

    etaz->DrevinaMN()->SetNovyPrvekVzdy(QStringLiteral("novy"));
    auto* nova = dynamic_cast<TDrevina*>(etaz->DrevinaMN()->AktualniPrvek());
    ASSERT_NE(nova, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(dreviny->RowCount(), rows + 1);
    EXPECT_EQ(dreviny->RowElement(rows), nova);

    const int col = dreviny->ColDleProperty(QStringLiteral("DR_ZKR"));
    ASSERT_GE(col, 0);
    changed.clear();
    nova->SetDR_ZKR(QStringLiteral("MD"));
    QApplication::processEvents();
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last()[0].value<QModelIndex>().row(), rows - 1);
    EXPECT_EQ(dreviny->model()->data(dreviny->model()->index(rows - 1, col)), QStringLiteral("MD"));

    etaz->DrevinaMN()->FreeElement(nova);
    QApplication::processEvents();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(dreviny->RowCount(), rows);

    // A field of the stand: its cell takes the new note.
    TStringGridMujJednoPole* poznamka = m_window->FieldGrid(QStringLiteral("POR_TEXT"));
    ASSERT_EQ(poznamka->ObLesPrvek(), por);
    por->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("Nová poznámka"));
    QApplication::processEvents();
    EXPECT_EQ(poznamka->CellText(), QStringLiteral("Nová poznámka"));
}

// The unit's settings live in the tabs that show them: the settings tab
// shows its list item's options and keeps them back, the map tab keeps
// whether contours are shown; the other tabs hold none.
TEST_F(WindowTest, TabsKeepTheUnitSettingsTheyShow)
{
    TpolozkaSeznamuCelku item;
    item.VirtualScale_SC = 25000;
    item.LHEvidence_SC = true;
    item.Odkornene_SC1 = QStringLiteral("NE");
    item.SetColorStr_SC(QStringLiteral("zelená"));
    TKarta* nastaveni = m_window->Karta(QStringLiteral("TabSNastav"));
    ASSERT_NE(nastaveni, nullptr);
    nastaveni->ZobrazNastaveni(item);
    EXPECT_EQ(PrvekOkna<QLineEdit>(*m_window, "EdVirtualScale")->text(), QStringLiteral("25000"));
    EXPECT_TRUE(m_window->CheckLHEvidence->isChecked());
    EXPECT_EQ(PrvekOkna<QComboBox>(*m_window, "CbOdkor")->currentText(), QStringLiteral("NE"));
    EXPECT_EQ(PrvekOkna<QComboBox>(*m_window, "CbColor")->currentText(), QStringLiteral("zelená"));

    PrvekOkna<QLineEdit>(*m_window, "EdVirtualScale")->setText(QStringLiteral("1: 5 000"));
    m_window->CheckLHEvidence->setChecked(false);
    PrvekOkna<QComboBox>(*m_window, "CbOdkor")->setCurrentText(QStringLiteral("ANO"));
    PrvekOkna<QComboBox>(*m_window, "CbRamcSmer")->setCurrentText(QStringLiteral("Netisknout"));
    PrvekOkna<QCheckBox>(*m_window, "CheckVrstev")->setChecked(true);
    TpolozkaSeznamuCelku kept;
    nastaveni->UlozNastaveni(kept);
    EXPECT_EQ(kept.VirtualScale_SC, 15000);
    EXPECT_FALSE(kept.LHEvidence_SC);
    EXPECT_EQ(kept.Odkornene_SC1, QStringLiteral("ANO"));
    EXPECT_EQ(kept.RamcSmern_SC, Ne);
    EXPECT_EQ(kept.ColorStr_SC(), QStringLiteral("zelená"));
    EXPECT_FALSE(kept.ZobrazovatVrstevnice_SC);  // not the settings tab's
    m_window->Karta(QStringLiteral("TabGraph"))->UlozNastaveni(kept);
    EXPECT_TRUE(kept.ZobrazovatVrstevnice_SC);

    // The other tabs hold no setting of the unit.
    TpolozkaSeznamuCelku untouched;
    untouched.VirtualScale_SC = 25000;
    untouched.LHEvidence_SC = true;
    for (TKarta* karta : m_window->Karty()) {
        if (karta == nastaveni || karta->objectName() == QLatin1String("TabGraph")) continue;
        karta->UlozNastaveni(untouched);
    }
    EXPECT_EQ(untouched.VirtualScale_SC, 25000);
    EXPECT_TRUE(untouched.LHEvidence_SC);
    EXPECT_FALSE(untouched.ZobrazovatVrstevnice_SC);
}
