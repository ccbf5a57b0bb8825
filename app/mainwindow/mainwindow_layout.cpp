// The main window's widgets: the record header above the page control and
// the tabs, each built from its layout table (tabs.cpp); the data controls
// (grids, field grids, selectors) are made afterwards by VytvorGridy
// (mainwindow_grids.cpp), the print and query commands by their parts.
//
// Placement is absolute in the design sizes of the window (client area
// 1341 x 643); only the page control and the containers that a grid fills
// follow the window's size.
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/mainwindow_print.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/recordnav.h"
#include "app/mainwindow/spinbutton.h"
#include "app/mainwindow/tabmap.h"
#include "app/mainwindow/tabowners.h"
#include "app/mainwindow/tabquery.h"
#include "app/mainwindow/tabs.h"
#include "app/mainwindow/tabsettings.h"
#include "app/mainwindow/tabunitlist.h"
#include "forest/flat/query.h"
#include "forest/flat/queryresult.h"
#include "forest/records/records.h"
#include "forest/stats/unitcatalogue.h"
#include "forest/unit/lesnicelek.h"
#include "gis/component/kavra01.h"
#include "platform/errors/exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kClientWidth = 1341;
constexpr int kClientHeight = 643;
constexpr int kHeaderHeight = 62;

}  // namespace

TFVyrWie::TFVyrWie(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Dendrix - prohlížečka LHP"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setMinimumSize(781, 530);
    resize(kClientWidth, kClientHeight);
    VytvorRozlozeni();
    FormCreate();
}

QWidget* TFVyrWie::Kontejner(const QString& name) const { return m_kontejnery.value(name); }

TKartaMajitele* TFVyrWie::KartaMajitelu() const
{
    return dynamic_cast<TKartaMajitele*>(Karta(QStringLiteral("TabSMajit")));
}
TKartaOLH* TFVyrWie::KartaOLH() const { return dynamic_cast<TKartaOLH*>(Karta(QStringLiteral("TabSOLH"))); }

TKarta* TFVyrWie::Karta(const QString& name) const
{
    for (TKarta* karta : m_karty)
        if (karta->objectName() == name) return karta;
    return nullptr;
}

// ---- the context the tabs see ----

TAktualniZaznamy TFVyrWie::Zaznamy() const
{
    TAktualniZaznamy z;
    if (!LesniCelek) return z;
    z.celek = LesniCelek;
    z.lhc = LesniCelek->LHC();
    z.oddeleni = z.lhc->OddeleniKdyzJe();
    z.dilec = z.lhc->DileckdyzJe();
    z.porost = z.lhc->PorostkdyzJe();
    z.skupina = z.lhc->PorostniSkupinakdyzJe();
    z.etaz = z.lhc->EtazkdyzJe();
    return z;
}

TUnitSource* TFVyrWie::Zdroj() const { return LesniCelek ? LesniCelek->Source() : nullptr; }

TpolozkaSeznamuCelkuMN* TFVyrWie::SeznamCelku() const { return PolozkaSeznamuCelkuMN; }

bool TFVyrWie::JenCteni() const { return PouzeCteniVyrWie; }

void TFVyrWie::UlozSeznam()
{
    if (!PolozkaSeznamuCelkuMN || m_souborSeznamuNecitelny) return;
    UlozSeznamCelku(*PolozkaSeznamuCelkuMN);
}

void TFVyrWie::NactiSeznamZnovu() { ReloadSeznamCelku(PolozkaSeznamuCelkuMN); }

// ---- building ----

namespace {

// The window's pointer to a widget the layout made, by its name.
template <class W> void Vaz(const QWidget* root, W*& member, const char* name)
{
    member = root->findChild<W*>(QLatin1String(name));
    if (!member) throw Exception(QStringLiteral("Okno nemá prvek ") + QLatin1String(name));
}

}  // namespace

void TFVyrWie::VytvorRozlozeni()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    // ---- the record header ----
    PanelLHCOddDil = new QFrame(central);
    PanelLHCOddDil->setObjectName(QStringLiteral("PanelLHCOddDil"));
    PanelLHCOddDil->setFrameShape(QFrame::StyledPanel);
    PanelLHCOddDil->setFixedHeight(kHeaderHeight);
    m_kontejnery.insert(QStringLiteral("PanelLHCOddDil"), PanelLHCOddDil);
    column->addWidget(PanelLHCOddDil);
    TPostaveneRozlozeni hlavicka;
    PostavRozlozeni(PanelLHCOddDil, RozlozeniHlavicky(), hlavicka);

    // ---- the page control and its tabs, in their order ----
    PageControl1 = new TPageControl(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    column->addWidget(PageControl1, 1);
    for (const TPopisKarty& popis : PopisyKaret()) {
        TKarta* karta = popis.vytvor(*this, PageControl1);
        m_karty.push_back(karta);
        if (auto* seznam = dynamic_cast<TKartaSeznamCelku*>(karta)) m_kartaSeznamu = seznam;
        if (auto* dotaz = dynamic_cast<TKartaDotaz*>(karta)) m_kartaDotazu = dotaz;
        if (auto* vysledek = dynamic_cast<TKartaVysledekDotazu*>(karta)) m_kartaVysledku = vysledek;
        if (auto* mapa = dynamic_cast<TKartaMapa*>(karta)) m_kartaMapy = mapa;
        PageControl1->addTab(karta, QString::fromUtf8(popis.titulek));
        for (auto it = karta->Kontejnery().cbegin(); it != karta->Kontejnery().cend(); ++it)
            m_kontejnery.insert(it.key(), it.value());
    }

    // ---- the window's pointers to what the commands not yet of their tabs use ----
    QWidget* w = central;
    Vaz(w, TabShLHC, "TabShLHC");
    Vaz(w, TabShOddDilPor, "TabShOddDilPor");
    Vaz(w, TabSEtDrNavrh, "TabSEtDrNavrh");
    Vaz(w, TabSTezProrZal, "TabSTezProrZal");
    Vaz(w, TabSJpBzl, "TabSJpBzl");
    Vaz(w, TabSMajit, "TabSMajit");
    Vaz(w, TabSOLH, "TabSOLH");
    Vaz(w, TabGraph, "TabGraph");
    Vaz(w, TabSDotaz, "TabSDotaz");
    Vaz(w, TabSVyslDot, "TabSVyslDot");
    Vaz(w, TabSDokumenty, "TabSDokumenty");
    Vaz(w, TabSRozh, "TabSRozh");
    Vaz(w, TabSEvidence, "TabSEvidence");
    Vaz(w, TabSNastav, "TabSNastav");

    Vaz(w, LabelODD, "LabelODD");
    Vaz(w, LabelDIL, "LabelDIL");
    Vaz(w, LabelPor, "LabelPor");
    Vaz(w, LabelPSK, "LabelPSK");
    Vaz(w, LabelEtaz, "LabelEtaz");
    Vaz(w, LabRozhod, "LabRozhod");
    Vaz(w, SpinButOdd, "SpinButOdd");
    Vaz(w, SpinButDil, "SpinButDil");
    Vaz(w, SpinButPor, "SpinButPor");
    Vaz(w, SpinButPSK, "SpinButPSK");
    Vaz(w, SpinButEtaz, "SpinButEtaz");
    Vaz(w, ButZobr, "ButZobr");
    Vaz(w, ButTisk, "ButTisk");
    Vaz(w, ButTiskPor, "ButTiskPor");
    Vaz(w, ButHledDal, "ButHledDal");
    Vaz(w, ButHledMajDal, "ButHledMajDal");
    Vaz(w, ButHledMajPredch, "ButHledMajPredch");
    Vaz(w, ButKonec, "ButKonec");

    Vaz(w, EditKontrolni, "EditKontrolni");
    Vaz(w, EdAdrSQL, "EdAdrSQL");
    Vaz(w, EdFontTisku, "EdFontTisku");
    Vaz(w, EdMerZobrKnihyX, "EdMerZobrKnihyX");
    Vaz(w, EdMerZobrKnihyY, "EdMerZobrKnihyY");
    Vaz(w, ButZmenPalet, "ButZmenPalet");
    Vaz(w, ButRozhDokum, "ButRozhDokum");
    Vaz(w, CheckLHEvidence, "CheckLHEvidence");

    Vaz(w, GroupPorost, "GroupPorost");
    Vaz(w, GroupPorostSkup, "GroupPorostSkup");
    Vaz(w, LabelPozn, "LabelPozn");
    Vaz(w, LabelPSK_TEXT, "LabelPSK_TEXT");

    connect(ButKonec, &QPushButton::clicked, this, [this] { ButKonecClick(); });
    // Down moves to the next record of the level, up to the previous one.
    m_navigace = std::make_unique<TNavigaceZaznamu>(*this);
    using N = TNavigaceZaznamu;
    const std::pair<TSpinButton*, std::pair<void (N::*)(), void (N::*)()>> spiny[] = {
        {SpinButOdd, {&N::SpinButOddUpClick, &N::SpinButOddDownClick}},
        {SpinButDil, {&N::SpinButDilUpClick, &N::SpinButDilDownClick}},
        {SpinButPor, {&N::SpinButPorUpClick, &N::SpinButPorDownClick}},
        {SpinButPSK, {&N::SpinButPSKUpClick, &N::SpinButPSKDownClick}},
        {SpinButEtaz, {&N::SpinButEtazUpClick, &N::SpinButEtazDownClick}},
    };
    TNavigaceZaznamu* navigace = m_navigace.get();
    for (const auto& [spin, handlers] : spiny) {
        spin->OnUpClick = [navigace, up = handlers.first] { (navigace->*up)(); };
        spin->OnDownClick = [navigace, down = handlers.second] { (navigace->*down)(); };
    }
    VytvorOvladaniTisku();

    // The query tab's search runs from the header too, which shows it while
    // the query has rows; the run writes its marker on the result tab.
    m_kartaDotazu->SetVysledek(m_kartaVysledku);
    m_kartaVysledku->SetDotaz(m_kartaDotazu);
    m_kartaDotazu->PriRadcich = [this](bool radky) { ButHledDal->setVisible(radky); };
    connect(ButHledDal, &QPushButton::clicked, m_kartaDotazu, &TKartaDotaz::ButProvDotazClick);
    // The window starts with an empty query: nothing to search for.
    ButHledDal->hide();

    // The unit list's map buttons belong to the map tab.
    const std::pair<const char*, void (TKartaMapa::*)()> mapoveTlacitka[]
        = {{"ButZmenMapu", &TKartaMapa::ButZmenMapuClick}, {"ButZmenVrs", &TKartaMapa::ButZmenVrsClick}};
    for (const auto& [jmeno, obsluha] : mapoveTlacitka)
        if (auto* b = TabShLHC->findChild<QPushButton*>(QLatin1String(jmeno)))
            connect(
                b, &QPushButton::clicked, m_kartaMapy, [mapa = m_kartaMapy, obsluha] { (mapa->*obsluha)(); });
    if (auto* b = TabShLHC->findChild<QPushButton*>(QStringLiteral("b_RemoveGraphic")))
        connect(b, &QPushButton::clicked, m_kartaMapy, [mapa = m_kartaMapy] {
            mapa->Kavra01()->ExecuteScript(QStringLiteral("VIRERA\\LHC_Remove_Graphic.oil"));
        });

    // What the map tab asks of the window: the owners tab is shown for a
    // unit with several owners; the owners loaded and the current stand's
    // owner made current; the query result's table.
    m_kartaMapy->JeKartaMajiteluViditelna = [this] { return PageControl1->PageVisible(TabSMajit); };
    if (TKartaMajitele* majitele = KartaMajitelu()) {
        m_kartaMapy->NactiMajetkyPokudNeodpovidaji
            = [majitele] { majitele->NactiMajetkyPokudNeodpovidaji(); };
        m_kartaMapy->NajdiAktualniPrvekMajetkuPokudNeodpovida
            = [majitele] { majitele->NajdiAktualniPrvekMajetkuPokudNeodpovida(); };
        // The owners tab's search values live in dvx.ini with the window's
        // settings; the header's owner stepping runs on the owners tab.
        majitele->Hledani = [this] { return THledaniMajitele {hlStr1, hlProperta1, hlStr2, hlProperta2}; };
        majitele->UlozHledani = [this](const THledaniMajitele& h) {
            hlStr1 = h.hlStr1;
            hlProperta1 = h.hlProperta1;
            hlStr2 = h.hlStr2;
            hlProperta2 = h.hlProperta2;
        };
        majitele->MistoPlochyVymera = [this] { return mistoPlochyVymera; };
        connect(ButHledMajDal, &QPushButton::clicked, majitele, &TKartaMajitele::ButHledMajDalClick);
        connect(ButHledMajPredch, &QPushButton::clicked, majitele, &TKartaMajitele::ButHledMajPredchClick);
    }
    // The settings tab's owner lists are the owners tab's commands; its
    // palette is the window's.
    if (auto* nastaveni = dynamic_cast<TKartaNastaveni*>(Karta(QStringLiteral("TabSNastav")))) {
        if (TKartaMajitele* majitele = KartaMajitelu()) {
            nastaveni->TezbyDleMajetku = [majitele](QLineEdit* postup) { majitele->Button19Click(postup); };
            nastaveni->MajetkyNad3HaKuLV = [majitele](QLineEdit* postup) { majitele->Button20Click(postup); };
        }
        nastaveni->Paleta = [this] { return paleta; };
        nastaveni->NastavPaletu = [this](const QString& p) { paleta = p; };
    }
    m_kartaMapy->TabulkaVysledkuDotazu = [this]() -> QString {
        TKolonkaDotazuMN* dotaz = m_kartaDotazu->Dotaz();
        if (!LesniCelek || !dotaz) return QString();
        try {
            if (dotaz->Count() > 0) m_kartaDotazu->kdyzNeniTakAktualizujVysledekDotazu();
            const QString nazev = dotaz->Nazev().trimmed();
            return QDir(SlozkaVysledkuDotazu(*LesniCelek))
                .filePath((nazev.isEmpty() ? QStringLiteral("dotaz") : nazev) + QStringLiteral(".db"));
        } catch (const std::exception&) {
            // No result folder: no result table.
            return QString();
        }
    };
}

// ---- the book's commands: the print menu and the buttons routed to them ----

void TFVyrWie::VytvorOvladaniTisku()
{
    m_tisk = std::make_unique<TTiskKnihy>(*this, this);
    TTiskKnihy* tisk = m_tisk.get();
    // The drop-down of the map's print button.
    PopupPrint = new QMenu(this);
    PopupPrint->setObjectName(QStringLiteral("PopupPrint"));
    iskmapypodleablony1 = PopupPrint->addAction(QStringLiteral("Tisk mapy podle šablony"));
    iskmapypodleablony1->setObjectName(QStringLiteral("iskmapypodleablony1"));
    Rychltiskbezrozvren1 = PopupPrint->addAction(QStringLiteral("Rychlý tisk bez rozvržení"));
    Rychltiskbezrozvren1->setObjectName(QStringLiteral("Rychltiskbezrozvren1"));
    iskKnihyaMapy1 = PopupPrint->addAction(QStringLiteral("Tisk Knihy a Mapy"));
    iskKnihyaMapy1->setObjectName(QStringLiteral("iskKnihyaMapy1"));
    if (auto* tiskMapy
        = Karta(QStringLiteral("TabGraph"))->findChild<QToolButton*>(QStringLiteral("ToolButton20")))
        tiskMapy->setMenu(PopupPrint);
    connect(iskKnihyaMapy1, &QAction::triggered, this, [tisk] { tisk->iskKnihyaMapy1Click(); });
    connect(iskmapypodleablony1, &QAction::triggered, this, [this] {
        if (TKartaMapa* mapa = KartaMapy()) mapa->BtTiskMapRamClick();
    });
    connect(Rychltiskbezrozvren1, &QAction::triggered, this, [this] {
        if (TKartaMapa* mapa = KartaMapy()) mapa->btTiskClick();
    });
    // The book's map sheet after each stand's pages is the map tab's.
    tisk->TiskniMapovyList = [this] {
        if (TKartaMapa* mapa = KartaMapy()) mapa->TiskMapaARamecekBezOdstr();
    };

    const std::pair<QPushButton*, void (TTiskKnihy::*)()> tlacitka[] = {
        {ButZobr, &TTiskKnihy::ButZobrClick},
        {ButTisk, &TTiskKnihy::ButTiskClick},
        {ButTiskPor, &TTiskKnihy::ButTiskPorClick},
    };
    for (const auto& [tlacitko, obsluha] : tlacitka)
        connect(tlacitko, &QPushButton::clicked, this, [tisk, obsluha] { (tisk->*obsluha)(); });
    // The bulk print and its progress are the settings tab's.
    TKarta* nastaveni = Karta(QStringLiteral("TabSNastav"));
    auto* prubeh = qobject_cast<QLineEdit*>(nastaveni->Prvek(QStringLiteral("EdHromTisk")));
    if (auto* hromadny = qobject_cast<QPushButton*>(nastaveni->Prvek(QStringLiteral("ButHromTiskPSK"))))
        connect(hromadny, &QPushButton::clicked, this, [tisk, prubeh] { tisk->ButHromTiskPSKClick(prubeh); });
}

TNastaveniTisku TFVyrWie::NastaveniTisku() const
{
    TNastaveniTisku n;
    for (const TKarta* karta : m_karty) karta->NastaveniTisku(n);
    return n;
}
