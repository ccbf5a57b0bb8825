// The main window's widgets: the record header above the page control, the
// fourteen tabs with their group boxes, and the plain controls of the tabs
// whose commands come with those tabs. The data controls (grids, field grids,
// selectors) are made afterwards by VytvorGridy (mainwindow_grids.cpp).
//
// Placement is absolute in the design sizes of the window (client area
// 1341 x 643); only the page control and the containers that a grid fills
// follow the window's size.
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/spinbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kClientWidth = 1341;
constexpr int kClientHeight = 643;
constexpr int kHeaderHeight = 62;

QLabel* NovyPopis(QWidget* parent, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->adjustSize();
    label->move(x, y);
    return label;
}

// Names and places a new control; a label, when given, stands above it.
template <class W>
W* Umisti(W* w, const QString& name, const QRect& geometry, const QString& label = QString())
{
    if (!label.isEmpty()) NovyPopis(w->parentWidget(), label, geometry.x(), geometry.y() - 16);
    w->setObjectName(name);
    w->setGeometry(geometry);
    return w;
}

QPushButton* NoveTlacitko(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    return Umisti(new QPushButton(text, parent), name, geometry);
}

QLineEdit* NovaEditace(QWidget* parent, const QString& name, const QString& label, const QRect& geometry)
{
    return Umisti(new QLineEdit(parent), name, geometry, label);
}

QComboBox* NovyVyber(QWidget* parent, const QString& name, const QString& label, const QStringList& items,
    const QString& initial, const QRect& geometry)
{
    auto* box = Umisti(new QComboBox(parent), name, geometry, label);
    box->addItems(items);
    if (!initial.isEmpty()) {
        // A start text that is not an item is kept as the box's text.
        if (box->findText(initial) < 0) {
            box->setEditable(true);
            box->setEditText(initial);
        } else {
            box->setCurrentText(initial);
        }
    }
    return box;
}

QCheckBox* NoveZaskrtnuti(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    return Umisti(new QCheckBox(text, parent), name, geometry);
}

// A container that its grid fills: a layout keeps the grid at the
// container's size.
void VyplnujeSe(QWidget* container)
{
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(4, 16, 4, 4);
}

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

QGroupBox* TFVyrWie::NovaSkupina(
    QWidget* parent, const QString& name, const QString& title, const QRect& geometry)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    group->setGeometry(geometry);
    m_kontejnery.insert(name, group);
    return group;
}

QWidget* TFVyrWie::Kontejner(const QString& name) const { return m_kontejnery.value(name); }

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

    LabelODD = NovyPopis(PanelLHCOddDil, QStringLiteral("Oddělení:"), 6, 10);
    SpinButOdd = new TSpinButton(PanelLHCOddDil);
    SpinButOdd->setGeometry(60, 5, 16, 25);
    LabelDIL = NovyPopis(PanelLHCOddDil, QStringLiteral("Dílec:"), 186, 10);
    SpinButDil = new TSpinButton(PanelLHCOddDil);
    SpinButDil->setGeometry(222, 5, 16, 25);
    LabRozhod = NovyPopis(PanelLHCOddDil, QStringLiteral("Rozhodnutí :"), 960, 40);
    LabRozhod->setStyleSheet(QStringLiteral("color: red"));
    LabRozhod->hide();

    ButZobr = NoveTlacitko(
        PanelLHCOddDil, QStringLiteral("ButZobr"), QStringLiteral("Zobraz HK"), {560, 4, 90, 25});
    ButTisk = NoveTlacitko(
        PanelLHCOddDil, QStringLiteral("ButTisk"), QStringLiteral("Tisk hosp. knihy"), {655, 4, 110, 25});
    ButTiskPor = NoveTlacitko(
        PanelLHCOddDil, QStringLiteral("ButTiskPor"), QStringLiteral("Tisk por.skup."), {770, 4, 100, 25});
    ButHledDal = NoveTlacitko(
        PanelLHCOddDil, QStringLiteral("ButHledDal"), QStringLiteral("Hledej Další"), {875, 4, 90, 25});
    ButHledMajDal = NoveTlacitko(PanelLHCOddDil, QStringLiteral("ButHledMajDal"),
        QStringLiteral("Další porost majitele"), {560, 32, 170, 25});
    ButHledMajPredch = NoveTlacitko(PanelLHCOddDil, QStringLiteral("ButHledMajPredch"),
        QStringLiteral("Předcházející porost majitele"), {735, 32, 200, 25});
    ButKonec = NoveTlacitko(
        PanelLHCOddDil, QStringLiteral("ButKonec"), QStringLiteral("Konec"), {1255, 4, 75, 25});
    connect(ButKonec, &QPushButton::clicked, this, [this] { ButKonecClick(); });

    // ---- the page control and its tabs, in their order ----
    PageControl1 = new TPageControl(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    column->addWidget(PageControl1, 1);
    auto tab = [this](QWidget*& page, const char* name, const QString& caption) {
        page = new QWidget();
        page->setObjectName(QLatin1String(name));
        PageControl1->addTab(page, caption);
    };
    tab(TabShLHC, "TabShLHC", QStringLiteral("LHC"));
    tab(TabShOddDilPor, "TabShOddDilPor", QStringLiteral("Porost,skupina"));
    tab(TabSEtDrNavrh, "TabSEtDrNavrh", QStringLiteral("Etáž,dřeviny"));
    tab(TabSTezProrZal, "TabSTezProrZal", QStringLiteral("Těžby, prořez.,zales."));
    tab(TabSJpBzl, "TabSJpBzl", QStringLiteral("Bezlesí, jiné"));
    tab(TabSMajit, "TabSMajit", QStringLiteral("Majitelé"));
    tab(TabSOLH, "TabSOLH", QStringLiteral("OLH"));
    tab(TabGraph, "TabGraph", QStringLiteral("Mapa"));
    tab(TabSDotaz, "TabSDotaz", QStringLiteral("Dotaz"));
    tab(TabSVyslDot, "TabSVyslDot", QStringLiteral("Výsledek dotazu"));
    tab(TabSDokumenty, "TabSDokumenty", QStringLiteral("Dokumenty"));
    tab(TabSRozh, "TabSRozh", QStringLiteral("Rozhodnutí"));
    tab(TabSEvidence, "TabSEvidence", QStringLiteral("Les.hosp.evid."));
    tab(TabSNastav, "TabSNastav", QStringLiteral("Nastavení"));

    // ---- "LHC": the unit list and its commands ----
    GroupSezLHC = NovaSkupina(TabShLHC, QStringLiteral("GroupSezLHC"), QString(), {0, 0, 1100, 550});
    VyplnujeSe(GroupSezLHC);
    GroupButLHC = NovaSkupina(TabShLHC, QStringLiteral("GroupButLHC"), QString(), {1105, 0, 228, 550});
    struct TTlacitkoSeznamu {
        QPushButton*& button;
        const char* name;
        QString caption;
        bool visible;
    };
    const TTlacitkoSeznamu tlacitka[] = {
        {ButUpravLHC, "ButUpravLHC", QStringLiteral("Možnost úprav"), true},
        {ButHorTel, "ButHorTel", QStringLiteral("Horká linka"), true},
        {ButPripLHC, "ButPripLHC", QStringLiteral("Přidej LHC"), false},
        {ButOdpLHC, "ButOdpLHC", QStringLiteral("Odpoj LHC"), false},
        {ButObnov, "ButObnov", QStringLiteral("Obnov seznam LHC"), false},
        {ButZobrAdr, "ButZobrAdr", QStringLiteral("Zobraz adresáře"), false},
        {ButZmenSpolPom, "ButZmenSpolPom", QStringLiteral("Změň společné pomy"), false},
        {ButOraQVT, "ButOraQVT", QStringLiteral("Obnov Oracle QVT"), false},
        {ButZmenMapu, "ButZmenMapu", QStringLiteral("Připoj či změň mapu"), false},
        {ButZmenVrs, "ButZmenVrs", QStringLiteral("Připoj,změň vrstevnice"), false},
        {b_RemoveGraphic, "b_RemoveGraphic", QStringLiteral("Odpoj grafiku LHC"), false},
    };
    int y = 16;
    for (const TTlacitkoSeznamu& t : tlacitka) {
        t.button = NoveTlacitko(GroupButLHC, QLatin1String(t.name), t.caption, {8, y, 210, 27});
        t.button->setVisible(t.visible);
        y += 31;
    }
    Label15 = NovyPopis(GroupButLHC, QStringLiteral("LHC seřazeno dle"), 8, y + 4);
    CbTridLHC = new QComboBox(GroupButLHC);
    CbTridLHC->setObjectName(QStringLiteral("CbTridLHC"));
    CbTridLHC->addItems(
        {QStringLiteral("náhodně"), QStringLiteral("dle názvu"), QStringLiteral("dle čísla")});
    CbTridLHC->setGeometry(8, y + 22, 210, 22);

    // ---- "Porost,skupina" ----
    {
        QWidget* p = TabShOddDilPor;
        auto* plocha = new QFrame(p);
        plocha->setObjectName(QStringLiteral("PanelPlocha"));
        plocha->setFrameShape(QFrame::StyledPanel);
        plocha->setGeometry(845, 0, 485, 50);
        m_kontejnery.insert(QStringLiteral("PanelPlocha"), plocha);
        GroupPorost
            = NovaSkupina(p, QStringLiteral("GroupPorost"), QStringLiteral("Porost"), {0, 0, 840, 232});
        GroupPorostSkup = NovaSkupina(
            p, QStringLiteral("GroupPorostSkup"), QStringLiteral("Porostní skupina"), {0, 234, 840, 145});
        NovaSkupina(
            GroupPorost, QStringLiteral("GroupPrekryv"), QStringLiteral("Kategorie"), {700, 10, 132, 120});
        // The selectors of the stand and the stand group are made with the
        // grids; their spin buttons and labels stand beside them.
        SpinButPor = new TSpinButton(GroupPorost);
        LabelPor = NovyPopis(GroupPorost, QStringLiteral("Porost:"), 0, 0);
        SpinButPSK = new TSpinButton(GroupPorostSkup);
        LabelPSK = NovyPopis(GroupPorostSkup, QStringLiteral("Skupina:"), 0, 0);
        LabelPozn = NovyPopis(GroupPorost, QStringLiteral("Poznámka:"), 8, 150);
        LabelPozn->setObjectName(QStringLiteral("LabelPozn"));
        LabelPSK_TEXT = NovyPopis(GroupPorostSkup, QStringLiteral("Poznámka:"), 8, 96);
        LabelPSK_TEXT->setObjectName(QStringLiteral("LabelPSK_TEXT"));
        NovaSkupina(p, QStringLiteral("GroupPlocha"), QStringLiteral("Plocha"), {845, 52, 485, 54});
        NovaSkupina(p, QStringLiteral("GroupMaj"), QStringLiteral("Kód majetku"), {845, 108, 485, 62});
        NovaSkupina(p, QStringLiteral("GroupZvlSt"), QStringLiteral("Zvláštní statut"), {845, 172, 485, 74});
        NovaSkupina(p, QStringLiteral("GroupLSLZ"), QStringLiteral("LS (LZ)"), {845, 248, 240, 54});
        NovaSkupina(p, QStringLiteral("GroupRevir"), QStringLiteral("Revír"), {1090, 248, 240, 54});
        NovaSkupina(p, QStringLiteral("GroupLesObl"), QStringLiteral("Lesní oblast"), {845, 304, 240, 54});
        NovaSkupina(p, QStringLiteral("GroupDrPoz"), QStringLiteral("Druh pozemku"), {1090, 304, 240, 54});
        NovaSkupina(
            p, QStringLiteral("GroupOLH"), QStringLiteral("Odborný lesní hospodář"), {845, 360, 485, 62});
        NovaSkupina(p, QStringLiteral("GroupLes_Urad"), QStringLiteral("Lesní úřad"), {0, 382, 280, 54});
        NovaSkupina(p, QStringLiteral("GroupKU"), QStringLiteral("KÚ"), {285, 382, 555, 54});
        NovaSkupina(
            p, QStringLiteral("GroupOchrPrir"), QStringLiteral("Ochrana přírody"), {0, 438, 1330, 112});
    }

    // ---- "Etáž,dřeviny" ----
    {
        auto* nadpis = new QFrame(TabSEtDrNavrh);
        nadpis->setObjectName(QStringLiteral("PanelNadpEtaz"));
        nadpis->setFrameShape(QFrame::StyledPanel);
        nadpis->setGeometry(0, 0, 1330, 112);
        m_kontejnery.insert(QStringLiteral("PanelNadpEtaz"), nadpis);
        SpinButEtaz = new TSpinButton(nadpis);
        LabelEtaz = NovyPopis(nadpis, QStringLiteral("Etáž:"), 0, 0);
        auto* drev = new QFrame(TabSEtDrNavrh);
        drev->setObjectName(QStringLiteral("PanelEtazDrev"));
        drev->setGeometry(0, 114, 1330, 440);
        m_kontejnery.insert(QStringLiteral("PanelEtazDrev"), drev);
        QGroupBox* dreviny
            = NovaSkupina(drev, QStringLiteral("GroupDreviny"), QStringLiteral("Dřeviny"), {0, 0, 1330, 438});
        VyplnujeSe(dreviny);
    }

    // ---- "Těžby, prořez.,zales." ----
    NovaSkupina(TabSTezProrZal, QStringLiteral("GroupPror"), QStringLiteral("Prořezávky"), {0, 0, 330, 110});
    NovaSkupina(
        TabSTezProrZal, QStringLiteral("GroupTV"), QStringLiteral("Těžba výchovná"), {335, 0, 330, 440});
    NovaSkupina(
        TabSTezProrZal, QStringLiteral("GroupTO"), QStringLiteral("Těžba obnovní"), {670, 0, 330, 440});
    NovaSkupina(TabSTezProrZal, QStringLiteral("GroupZal"), QStringLiteral("Zalesnění"), {1005, 0, 325, 440});

    // ---- "Bezlesí, jiné" ----
    VyplnujeSe(
        NovaSkupina(TabSJpBzl, QStringLiteral("GroupJP"), QStringLiteral("Jiné pozemky"), {0, 0, 1330, 272}));
    VyplnujeSe(
        NovaSkupina(TabSJpBzl, QStringLiteral("GroupBZL"), QStringLiteral("Bezlesí"), {0, 276, 1330, 272}));

    // ---- "Majitelé" ----
    VyplnujeSe(
        NovaSkupina(TabSMajit, QStringLiteral("GroupMAJIT"), QStringLiteral("Majitelé"), {0, 0, 1080, 550}));
    PanelMajit = new QFrame(TabSMajit);
    PanelMajit->setObjectName(QStringLiteral("PanelMajit"));
    PanelMajit->setFrameShape(QFrame::StyledPanel);
    PanelMajit->setGeometry(1085, 0, 245, 550);
    {
        NovyPopis(PanelMajit, QStringLiteral("Editace"), 8, 8);
        LabPovZak = NovyPopis(PanelMajit, QStringLiteral("zakázána"), 70, 8);
        LabPovZak->setObjectName(QStringLiteral("LabPovZak"));
        struct TTlacitkoMajitelu {
            QPushButton*& button;
            const char* name;
            QString caption;
            QString hint;
        };
        const TTlacitkoMajitelu tlacitka[] = {
            {ButVseTlac, "ButVseTlac", QStringLiteral("Editaci povolit"), QString()},
            {ButTrid, "ButTrid", QStringLiteral("Třídit dle jména"), QString()},
            {ButHromTisk, "ButHromTisk", QStringLiteral("Hromadný tisk"), QString()},
            {ButVyp, "ButVyp", QStringLiteral("Výpočet"), QString()},
            {ButDoDbf, "ButDoDbf", QStringLiteral("Do DBF "), QString()},
            {ButZeSoub, "ButZeSoub", QStringLiteral("Ze souboru"), QString()},
            {ButDoXls, "ButDoXls", QStringLiteral("Do Xls"), QString()},
            {ButZeXls, "ButZeXls", QStringLiteral("Ze Xls"), QString()},
            {ButUberMaj, "ButUberMaj", QStringLiteral("Uber majitele"), QString()},
            {ButPridMaj, "ButPridMaj", QStringLiteral("Přidej majitele"), QString()},
            {ButZTbSepMaj, "ButZTbSepMaj", QStringLiteral("Z TbSepMaj"),
                QStringLiteral("Import z tabulky TbSepMaj.DB")},
            {ButDoSepMaj, "ButDoSepMaj", QStringLiteral("Do TbSepMaj"),
                QStringLiteral("Export do tabulek TbSepMaj.DB a TbMajPor.db")},
        };
        int yb = 30;
        for (const TTlacitkoMajitelu& t : tlacitka) {
            t.button = NoveTlacitko(PanelMajit, QLatin1String(t.name), t.caption, {8, yb, 228, 27});
            t.button->setToolTip(t.hint);
            yb += 31;
        }
        EdPocetMajit = NovaEditace(PanelMajit, QStringLiteral("EdPocetMajit"),
            QStringLiteral("Počet majitelů"), {8, yb + 20, 228, 22});
        EdPocetMajit->setReadOnly(true);
    }

    // ---- "OLH" ----
    VyplnujeSe(NovaSkupina(
        TabSOLH, QStringLiteral("GroupOdbLH"), QStringLiteral("Odborní lesní hospodáři"), {0, 0, 1080, 550}));

    // ---- "Mapa": the map component comes with the map tab; its check box
    // and the extent choice are kept here for the unit's settings.
    CheckVrstev = NoveZaskrtnuti(
        TabGraph, QStringLiteral("CheckVrstev"), QStringLiteral("Vrstevnice"), {8, 8, 120, 20});
    lVyrez = NovyPopis(TabGraph, QStringLiteral("Výřez dle :"), 140, 10);
    lVyrez->setObjectName(QStringLiteral("lVyrez"));
    cbVyrez = NovyVyber(TabGraph, QStringLiteral("cbVyrez"), QString(), {}, QString(), {210, 6, 150, 22});

    // ---- "Dotaz" and "Výsledek dotazu" ----
    VyplnujeSe(NovaSkupina(
        TabSDotaz, QStringLiteral("GroupDotaz"), QStringLiteral("Položky dotazu"), {0, 40, 1330, 510}));
    ButVypOcen = NoveTlacitko(
        TabSDotaz, QStringLiteral("ButVypOcen"), QStringLiteral("Vypočítej ocenění"), {1160, 8, 160, 27});

    // ---- "Dokumenty": one page per kind of document ----
    PagConDokum = new QTabWidget(TabSDokumenty);
    PagConDokum->setObjectName(QStringLiteral("PagConDokum"));
    PagConDokum->setGeometry(0, 24, 1330, 528);
    Label14 = NovyPopis(TabSDokumenty, QStringLiteral("nic"), 8, 4);
    Label14->setObjectName(QStringLiteral("Label14"));
    auto dokument = [this](QWidget*& page, const char* name, const QString& caption, const char* group,
                        const QString& title) {
        page = new QWidget();
        page->setObjectName(QLatin1String(name));
        PagConDokum->addTab(page, caption);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        QGroupBox* box = NovaSkupina(page, QLatin1String(group), title, {});
        layout->addWidget(box);
        VyplnujeSe(box);
    };
    dokument(TabSPuvRozh, "TabSPuvRozh", QStringLiteral("Vše"), "GroupDokumVse",
        QStringLiteral("Rozhodnutí,povolení,ostatní - dohromady"));
    dokument(TabS2Rozhod, "TabS2Rozhod", QStringLiteral("Rozhodnutí"), "GroupDokumRozhod",
        QStringLiteral("Rozhodnutí"));
    dokument(
        TabS2Povol, "TabS2Povol", QStringLiteral("Povolení"), "GroupDokumPovol", QStringLiteral("Povolení"));
    dokument(TabS2Ostat, "TabS2Ostat", QStringLiteral("Ostatní"), "GroupDokumOst", QStringLiteral("Ostatní"));

    // ---- "Rozhodnutí" ----
    VyplnujeSe(NovaSkupina(
        TabSRozh, QStringLiteral("GroupRozhod"), QStringLiteral("Rozhodnutí"), {0, 0, 1330, 550}));

    // ---- "Les.hosp.evid.": one page per kind of record ----
    {
        auto* evid = new QTabWidget(TabSEvidence);
        evid->setObjectName(QStringLiteral("PagConLHEvid"));
        evid->setGeometry(0, 0, 1330, 552);
        const std::pair<const char*, QString> stranky[] = {
            {"GroupEvidVse", QStringLiteral("Vše")},
            {"GroupEvidTez", QStringLiteral("Těžba")},
            {"GroupEvidZal", QStringLiteral("Zalesnění")},
            {"GroupEvidPror", QStringLiteral("Prořezávky")},
            {"GroupEvidOst", QStringLiteral("Ostatní")},
        };
        for (const auto& [group, caption] : stranky) {
            auto* page = new QWidget();
            evid->addTab(page, caption);
            auto* layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
            QGroupBox* box = NovaSkupina(page, QLatin1String(group), caption, {});
            layout->addWidget(box);
            VyplnujeSe(box);
        }
    }

    // ---- "Nastavení": the unit's and the program's settings ----
    {
        QWidget* p = TabSNastav;
        const QStringList tiskNetisk {QStringLiteral("Tisknout"), QStringLiteral("Netisknout")};
        EdVirtualScale = NovaEditace(p, QStringLiteral("EdVirtualScale"),
            QStringLiteral("Měřítko pro značky a popisy mapy"), {8, 24, 120, 22});
        EdVirtualScale->setText(QStringLiteral("5000"));
        CbTiskSep = NovyVyber(p, QStringLiteral("CbTiskSep"),
            QStringLiteral("Tisknout v protokolu o předání tabulku  PSČ, obec, Č.Domu"),
            {QStringLiteral("podle dat"), QStringLiteral("tisknout"), QStringLiteral("netisknout")},
            QStringLiteral("Podle dat"), {8, 70, 160, 22});
        CbRamcSmer = NovyVyber(p, QStringLiteral("CbRamcSmer"),
            QStringLiteral("Tisknout v protokolu předání rámcových směrnic hospodaření"), tiskNetisk,
            QString(), {8, 116, 160, 22});
        CbVychDo40 = NovyVyber(p, QStringLiteral("CbVychDo40"),
            QStringLiteral("Tisknout v protokolu o předání závaznou výchovu do 40 let"), tiskNetisk,
            QString(), {8, 162, 160, 22});
        CbColor = NovyVyber(p, QStringLiteral("CbColor"),
            QStringLiteral("Barva v tisku protokulu o předání plochové tabulce a hosp. knize"),
            {QStringLiteral("žlutá"), QStringLiteral("zelená"), QStringLiteral("bílá"),
                QStringLiteral("šedá")},
            QStringLiteral("bílá"), {8, 208, 160, 22});
        CheckOsnovy = NoveZaskrtnuti(p, QStringLiteral("CheckOsnovy"),
            QStringLiteral("Pracovat s více majiteli - obvykle osnovy"), {8, 240, 400, 20});
        CheckLHEvidence = NoveZaskrtnuti(p, QStringLiteral("CheckLHEvidence"),
            QStringLiteral("Vést lesní hospodářskou evidenci"), {8, 264, 400, 20});
        EdLHC_KOD_P0110 = NovaEditace(
            p, QStringLiteral("EdLHC_KOD_P0110"), QStringLiteral("LHC_KOD v P0110"), {8, 306, 120, 22});
        CbOdkor = NovyVyber(p, QStringLiteral("CbOdkor"), QStringLiteral("Odkorňovat před zobrazením"),
            {QStringLiteral("VYBRAT"), QStringLiteral("ANO"), QStringLiteral("NE"), QString()},
            QStringLiteral("Vybrat"), {8, 352, 120, 22});
        CbOdkorXML
            = NovyVyber(p, QStringLiteral("CbOdkorXML"), QStringLiteral("Považovat data v XML za okorněná:"),
                {QStringLiteral("ANO"), QStringLiteral("NE"), QString()}, QStringLiteral("ANO"),
                {8, 398, 120, 22});
        CheckCeleLHC = NoveZaskrtnuti(
            p, QStringLiteral("CheckCeleLHC"), QStringLiteral("Načítat celé LHC naráz"), {8, 430, 300, 20});
        CheckCeleLHC->setEnabled(false);
        CheckCeleLHC->hide();
        CheckNactiVrstev = NoveZaskrtnuti(
            p, QStringLiteral("CheckNactiVrstev"), QStringLiteral("Načti vrstevnice"), {8, 454, 300, 20});
        CheckNactiVrstev->setEnabled(false);
        CheckNactiVrstev->hide();

        EdFontTisku = NovaEditace(
            p, QStringLiteral("EdFontTisku"), QStringLiteral("Jméno fontu"), {500, 24, 160, 22});
        NovyPopis(p, QStringLiteral("Měřítka pro zobrazení knihy:  "), 500, 54);
        EdMerZobrKnihyX = NovaEditace(
            p, QStringLiteral("EdMerZobrKnihyX"), QStringLiteral("Šířka X:  "), {500, 88, 60, 22});
        EdMerZobrKnihyY = NovaEditace(
            p, QStringLiteral("EdMerZobrKnihyY"), QStringLiteral("Výška Y:  "), {580, 88, 60, 22});
        ButZmenPalet = NoveTlacitko(
            p, QStringLiteral("ButZmenPalet"), QStringLiteral("Změň paletu"), {500, 120, 160, 27});
        EditKontrolni = NovaEditace(p, QStringLiteral("EditKontrolni"), QString(), {500, 156, 160, 22});
        EditKontrolni->setText(QStringLiteral("EditKontrolni"));
        ButRozhDokum = NoveTlacitko(p, QStringLiteral("ButRozhDokum"),
            QStringLiteral("Místo rozhodnutí dokumenty"), {500, 190, 220, 27});
        EdAdrSQL = NovaEditace(p, QStringLiteral("EdAdrSQL"),
            QStringLiteral("Adresa souboru SQL pro mojí mapu"), {500, 246, 500, 22});
    }
    // Down moves to the next record of the level, up to the previous one.
    const std::pair<TSpinButton*, std::pair<void (TFVyrWie::*)(), void (TFVyrWie::*)()>> spiny[] = {
        {SpinButOdd, {&TFVyrWie::SpinButOddUpClick, &TFVyrWie::SpinButOddDownClick}},
        {SpinButDil, {&TFVyrWie::SpinButDilUpClick, &TFVyrWie::SpinButDilDownClick}},
        {SpinButPor, {&TFVyrWie::SpinButPorUpClick, &TFVyrWie::SpinButPorDownClick}},
        {SpinButPSK, {&TFVyrWie::SpinButPSKUpClick, &TFVyrWie::SpinButPSKDownClick}},
        {SpinButEtaz, {&TFVyrWie::SpinButEtazUpClick, &TFVyrWie::SpinButEtazDownClick}},
    };
    for (const auto& [spin, handlers] : spiny) {
        spin->OnUpClick = [this, up = handlers.first] { (this->*up)(); };
        spin->OnDownClick = [this, down = handlers.second] { (this->*down)(); };
    }
    VytvorOvladaniTisku();
    VytvorOvladaniDotazu();
}
