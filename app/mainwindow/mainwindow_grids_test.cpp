// The main window's data controls: column tables, what the refresh binds
// each control to, the rules that show and lay out controls, the jump to a
// stored position, and unbinding before a unit is freed.
#include "app/mainwindow/mainwindow_fixture_test.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/spinbutton.h"
#include "app/mainwindow/widgetbyname_test.h"

#include "forest/flat/queryeval.h"
#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <set>

namespace {

// The shown columns in screen order: property names.
QStringList ShownColumns(TVlastnostiSloupcuMN* d)
{
    QStringList shown;
    if (!d) return shown;
    for (int i = 0; i < d->Count(); ++i)
        if (TVlastnostiSloupcu* c = d->At(i); c && c->FViditelny) shown << c->FNazevProperty;
    return shown;
}

TVlastnostiSloupcu* Column(TVlastnostiSloupcuMN* d, const QString& property)
{
    for (int i = 0; d && i < d->Count(); ++i)
        if (TVlastnostiSloupcu* c = d->At(i); c && c->FNazevProperty == property) return c;
    return nullptr;
}

const QStringList kOwnersShown {QStringLiteral("MAJ_KOD_C"), QStringLiteral("MAJ_NAZ_C"),
    QStringLiteral("MAJ_DRUH_C"), QStringLiteral("OLH_C"), QStringLiteral("CjOU_C"),
    QStringLiteral("NamePorostu")};

}  // namespace

// Every column a table names exists in the grid's record class (a name the
// class does not publish would silently lose its column), and the shown
// ones are exactly those the table shows.
TEST(WindowColumnTables, ShowExactlyTheTablesColumns)
{
    RegisterForestUnitClasses();
    struct Case {
        const char* grid;
        QStringList shown;
    };
    const QStringList species {"DR_ZKR", "ZAST", "TLOUSTKA", "VYSKA", "BON_A", "DR_ZAS_HA", "DR_ZAS_CEL",
        "GEN_KLAS_nazev", "VYB_STR", "DR_PUVOD_nazev", "IMISE_nazev", "PROC_SOUS",
        "Poskozeni_Slovne_Prelamane"};
    const Case cases[] = {
        {"stGrmMajetky", kOwnersShown},
        {"StGrmDrevina", species},
        {"stGrmtezVych", {"DR_ZKR", "N_ProcentoTV", "N_ObjemHaTV", "DR_TV"}},
        {"stGrmtezObn", {"DR_ZKR", "DR_TO"}},
        {"StGrmZalesneni", {"ZAL_DR", "ZAL_DR_P", "ZAL_P_st"}},
        {"StGrmKategorie", {"KATEGORIE"}},
        {"StGrmBezlesi",
            {"BZL", "BZL_P_st", "BZL_V_st", "BZL_VYUZ", "BZL_DRUH_nazev", "KU_KOD_BZL", "KU_NAZ_BZL",
                "LES_URAD_BZL_nazev", "KVAL_P_BZL_nazev", "MAJ_KODtransf"}},
        {"StGrmJinyPozemek",
            {"JP", "JP_P_st", "JP_V_st", "JP_VYUZ", "JP_DRUH_nazev", "KU_KOD_JP", "KU_NAZ_JP",
                "LES_URAD_JP_nazev", "KVAL_P_JP_nazev", "DRUH_POZ_JP_nazev", "MAJ_KODtransf"}},
        {"stGrmOdbLH", {"KOD", "JMENO", "OKR_URAD", "CIS_LIC"}},
        {"StGrmKolonkaDotazu",
            {"Kolonka", "Objekt", "Podminka", "Exportovat", "TypeKind_nazev", "DelkaFtString"}},
        {"StGrmRadRozhod",
            {"ODD", "DIL", "POR", "PSK", "MAJ_KOD", "MAJ_DRUH", "CisJedn", "DruhRozh", "TypRozh_nazev",
                "Platnost_OD", "Platnost_DO", "Poznamka"}},
        {"stGrmpolozkaSeznamuCelku",
            {"LHC_KOD_Sc", "LHC_NAZ_Sc", "TypDatLHP_St_SC", "TypMapyLHP_St_SC", "LHP_OD_Sc", "LHP_DO_Sc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        std::unique_ptr<TVlastnostiSloupcuMN> d(TFVyrWie::SloupceGridu(QLatin1String(c.grid)));
        ASSERT_TRUE(d);
        const QStringList shown = ShownColumns(d.get());
        EXPECT_EQ(
            std::set<QString>(shown.begin(), shown.end()), std::set<QString>(c.shown.begin(), c.shown.end()));
        EXPECT_EQ(d->pocetViditelnychPolozek, c.shown.size());
    }
    EXPECT_FALSE(TFVyrWie::SloupceGridu(QStringLiteral("StGrmDokumVse")));  // its tab gives its columns
}

// The owners grid shows its columns in the record class's order whatever
// order the table lists them in; the hidden ones keep the headers and
// widths that the owners tab shows them with.
TEST(WindowColumnTables, OwnersInDeclarationOrderWithHiddenColumnsConfigured)
{
    RegisterForestUnitClasses();
    std::unique_ptr<TVlastnostiSloupcuMN> d(TFVyrWie::SloupceGridu(QStringLiteral("stGrmMajetky")));
    ASSERT_TRUE(d);
    EXPECT_EQ(ShownColumns(d.get()), kOwnersShown);
    for (int i = 0; i < kOwnersShown.size(); ++i)
        EXPECT_EQ(Column(d.get(), kOwnersShown[i])->FIndexVGridu, i);

    struct Hidden {
        const char* property;
        const char* header;
        int width;
    };
    const Hidden hidden[] = {
        {"KU_KOD_C", "Katastrání@$&území", 84},
        {"LV_C", "LV", 70},
        {"RodneCis_C", "Rodné@$&číslo", 70},
        {"AdrObec_C", "AdrObec_C", 70},
        {"POZN_C", "POZN", 280},
        {"DOHODA_C", "DOHODA_C", 280},
        {"NamePorostuOLH3", "NamePorostuOLH3", 280},
    };
    for (const Hidden& h : hidden) {
        SCOPED_TRACE(h.property);
        TVlastnostiSloupcu* c = Column(d.get(), QLatin1String(h.property));
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->FViditelny);
        EXPECT_EQ(c->FIndexVGridu, -1);
        EXPECT_EQ(c->FNadpis, QString::fromUtf8(h.header));
        EXPECT_EQ(c->FSirka, h.width);
        EXPECT_EQ(c->FPoziceTisku, uprostred);
    }
    TVlastnostiSloupcu* cj = Column(d.get(), QStringLiteral("CjOU_C"));
    EXPECT_EQ(cj->FNadpis, QStringLiteral("Čj.OÚ"));
    EXPECT_EQ(cj->FPoziceTisku, naLevo);
    EXPECT_EQ(Column(d.get(), QStringLiteral("MAJ_NAZ_C"))->FSirka, 315);
}

// The window's own grids carry the same tables (through the grid's
// descriptors, which the grid makes for its set's class).
TEST_F(WindowTest, GridsCarryTheirColumnTables)
{
    TStringGridMuj* owners = m_window->stGrmMajetky;
    EXPECT_EQ(ShownColumns(owners->VlastnostiSloupcuMN()), kOwnersShown);
    EXPECT_EQ(owners->ColCount(), kOwnersShown.size());
    EXPECT_EQ(owners->objectName(), QStringLiteral("stGrmMajetky"));
    TVlastnostiSloupcu* zkratka
        = Column(m_window->stGrmTezObn->VlastnostiSloupcuMN(), QStringLiteral("DR_ZKR"));
    ASSERT_TRUE(zkratka);
    EXPECT_EQ(zkratka->FSirka, 63);
    EXPECT_EQ(zkratka->FNadpis, QStringLiteral("Zkratka@$&dřeviny"));
}

TEST_F(WindowTest, WindowLooksAsDesigned)
{
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Dendrix - prohlížečka LHP"));
    EXPECT_EQ(m_window->size(), QSize(1341, 643));
    EXPECT_EQ(m_window->minimumSize(), QSize(781, 530));
    const QStringList captions {"LHC", "Porost,skupina", "Etáž,dřeviny", "Těžby, prořez.,zales.",
        "Bezlesí, jiné", "Majitelé", "OLH", "Mapa", "Dotaz", "Výsledek dotazu", "Dokumenty", "Rozhodnutí",
        "Les.hosp.evid.", "Nastavení"};
    ASSERT_EQ(m_window->PageControl1->count(), captions.size());
    for (int i = 0; i < captions.size(); ++i) EXPECT_EQ(m_window->PageControl1->tabText(i), captions[i]);
    EXPECT_EQ(m_window->PageControl1->widget(1), m_window->TabShOddDilPor);
    EXPECT_EQ(m_window->PageControl1->widget(13), m_window->TabSNastav);
    // The unit list's editing buttons start hidden, its two others shown.
    TKartaSeznamCelku* seznam = m_window->KartaSeznamu();
    ASSERT_TRUE(seznam);
    EXPECT_TRUE(seznam->Tlacitko("ButPripLHC")->isHidden());
    EXPECT_TRUE(seznam->Tlacitko("ButZobrAdr")->isHidden());
    EXPECT_FALSE(seznam->Tlacitko("ButUpravLHC")->isHidden());
    EXPECT_FALSE(seznam->Tlacitko("ButHorTel")->isHidden());
    EXPECT_EQ(seznam->CbTridLHC()->count(), 3);
    EXPECT_EQ(seznam->CbTridLHC()->itemText(2), QStringLiteral("dle čísla"));
    EXPECT_EQ(seznam->Grid(), m_window->stGrmpolozkaSeznamuCelku);
    for (const char* name : {"GroupSezLHC", "GroupButLHC", "ButPripLHC", "ButOdpLHC", "ButObnov",
             "ButZobrAdr", "ButHorTel", "ButUpravLHC", "ButZmenSpolPom", "ButOraQVT", "b_RemoveGraphic",
             "ButZmenMapu", "ButZmenVrs", "CbTridLHC", "Label15"})
        EXPECT_TRUE(seznam->Prvek(QLatin1String(name))) << name;
    TKartaDotaz* dotaz = m_window->KartaDotazu();
    ASSERT_TRUE(dotaz);
    EXPECT_TRUE(dotaz->CbDotaz());
    EXPECT_TRUE(dotaz->EditInfo());
    EXPECT_EQ(dotaz->Grid(), m_window->StGrmKolonkaDotazu);
    for (const char* name : {"ButVypOcen", "ButUlozDotaz", "ButNactiDotaz", "ButNovDotaz", "ButSmazRad",
             "ButProvDotaz", "ButSmazDot", "ButDoTab", "ButEdDotaz"})
        EXPECT_TRUE(dotaz->Tlacitko(name)) << name;
    ASSERT_TRUE(m_window->KartaVysledku());
    EXPECT_TRUE(m_window->KartaVysledku()->LabelUlVysl());
    EXPECT_EQ(m_window->ButKonec->text(), QStringLiteral("Konec"));
    // Field grids by name, sized and bordered by their table.
    TStringGridMujJednoPole* tvp = m_window->FieldGrid(QStringLiteral("TV_P"));
    ASSERT_TRUE(tvp);
    EXPECT_EQ(tvp->JmenoProperty(), QStringLiteral("TV_P"));
    EXPECT_EQ(tvp->DoubleWidth(), 6);
    EXPECT_EQ(tvp->DoublePrec(), 2);
    EXPECT_EQ(tvp->parentWidget(), m_window->Kontejner(QStringLiteral("GroupTV")));
    EXPECT_EQ(
        m_window->FieldGrid(QStringLiteral("MAJ_KOD"))->JmenoProperty(), QStringLiteral("MAJ_KODtransf"));
    EXPECT_TRUE(m_window->FieldGrid(QStringLiteral("KAT_SPEC"))->isHidden());
    EXPECT_EQ(m_window->FieldGrid(QStringLiteral("ODD"))->Mheight(), m_window->CobODD->height() - 2);
    EXPECT_FALSE(m_window->FieldGrid(QStringLiteral("nic")));

    // Every widget the window declares exists once it is created (the other
    // tabs' commands reach them without checking).
    TFVyrWie& w = *m_window;
    const QWidget* widgets[] = {w.PanelLHCOddDil, w.LabelODD, w.LabelDIL, w.LabelPor, w.LabelPSK, w.LabelEtaz,
        w.LabRozhod, w.SpinButOdd, w.SpinButDil, w.SpinButPor, w.SpinButPSK, w.SpinButEtaz, w.CobODD,
        w.CobMunDIL, w.CobMunPOR, w.CobMunPSK, w.CobMunETAZ, w.ButZobr, w.ButTisk, w.ButTiskPor, w.ButHledDal,
        w.ButHledMajDal, w.ButHledMajPredch, w.ButKonec, w.EditKontrolni, w.EdAdrSQL, w.EdFontTisku,
        w.EdMerZobrKnihyX, w.EdMerZobrKnihyY, w.ButZmenPalet, w.ButRozhDokum, w.CheckLHEvidence,
        w.GroupPorost, w.GroupPorostSkup, w.LabelPozn, w.LabelPSK_TEXT, w.stGrmpolozkaSeznamuCelku,
        w.stGrmKategorie, w.stGrmJinyPozemek, w.stGrmBezlesi, w.stGrmDrevina, w.stGrmZalesneni,
        w.stGrmtezVych, w.stGrmTezObn, w.stGrmMajetky, w.stGrmOdbLH, w.StGrmRadRozhod, w.StGrmKolonkaDotazu,
        w.StGrmDokumVse, w.StGrmDokumRozhod, w.StGrmDokumPovol, w.StGrmDokumOst, w.StGrmEvidVse,
        w.StGrmEvidTez, w.StGrmEvidZal, w.StGrmEvidPror, w.StGrmEvidOst};
    // Those the window keeps no pointer to are found by their names.
    for (const char* name : {"PanelMajit", "ButVseTlac", "ButHromTisk", "ButVyp", "ButDoDbf", "ButZeSoub",
             "ButDoXls", "ButZeXls", "ButUberMaj", "ButPridMaj", "ButZTbSepMaj", "ButDoSepMaj", "LabPovZak",
             "ButTrid", "EdPocetMajit", "PagConDokum", "TabSPuvRozh", "TabS2Rozhod", "TabS2Povol",
             "TabS2Ostat", "Label14", "EdVirtualScale", "EdLHC_KOD_P0110", "CheckVrstev", "CheckCeleLHC",
             "CheckNactiVrstev", "CheckOsnovy", "CbOdkor", "CbOdkorXML", "CbVychDo40", "CbRamcSmer",
             "CbTiskSep", "CbColor", "cbVyrez", "lVyrez"})
        EXPECT_TRUE(PrvekOkna(w, name)) << name;
    for (size_t i = 0; i < std::size(widgets); ++i) EXPECT_TRUE(widgets[i]) << "widget " << i;
}

// After the refresh each field grid and selector shows the current record
// of its level; the compartment selector saves the compartment it leaves.
TEST_F(WindowTest, RefreshBindsFieldGridsAndSelectorsToCurrentRecords)
{
    ConnectSample();
    TLHC* lhc = Lhc();
    TOddeleni* odd = lhc->OddeleniKdyzJe();
    TDilec* dil = lhc->DileckdyzJe();
    TPorost* por = lhc->PorostkdyzJe();
    TPorostniSkupina* psk = lhc->PorostniSkupinakdyzJe();
    TEtaz* etaz = lhc->EtazkdyzJe();
    ASSERT_TRUE(odd && dil && por && psk && etaz);

    struct Case {
        const char* field;
        TObecnyLesniPrvek* record;
    };
    const Case cases[] = {{"ODD", odd}, {"OwnerLHC_NAZ", odd}, {"DIL_V", dil}, {"POR_TEXT", por},
        {"MAJ_NAZ", por}, {"MAJ_KOD", psk}, {"PSK_TEXT", psk}, {"EVL", psk}, {"ETAZ", etaz}, {"TV_P", etaz},
        {"ZAL_P", etaz}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(m_window->FieldGrid(QLatin1String(c.field))->ObLesPrvek(), c.record);
    }
    EXPECT_EQ(m_window->CobODD->ObLesniCelek(), m_window->LesniCelek);
    EXPECT_TRUE(m_window->CobODD->UkladatOddeleni());
    EXPECT_EQ(m_window->CobMunDIL->ObLesMN(), odd->DilecMN());
    EXPECT_EQ(m_window->CobMunPOR->ObLesMN(), dil->PorostMN());
    EXPECT_EQ(m_window->CobMunPSK->ObLesMN(), por->PorostniSkupinaMN());
    EXPECT_EQ(m_window->CobMunETAZ->ObLesMN(), psk->EtazMN());
}

// Every field that is shown shows a property its record has ("*" marks one
// it lacks).
TEST_F(WindowTest, FieldGridsShowPropertiesTheirRecordsHave)
{
    ConnectSample();
    int bound = 0;
    for (const QString& name : m_window->FieldGridNames()) {
        SCOPED_TRACE(name.toStdString());
        TStringGridMujJednoPole* g = m_window->FieldGrid(name);
        ASSERT_NE(g, nullptr);
        if (!g->ObLesPrvek() || g->isHidden()) continue;
        ++bound;
        EXPECT_NE(g->StringProperty(), QStringLiteral("*")) << g->JmenoProperty().toStdString();
    }
    EXPECT_GT(bound, 40);
}

// The multi-column grids are bound to the current records' sets.
TEST_F(WindowTest, RefreshBindsGridsToCurrentSets)
{
    ConnectSample();
    TLHC* lhc = Lhc();
    TPorost* por = lhc->PorostkdyzJe();
    TEtaz* etaz = lhc->EtazkdyzJe();
    ASSERT_TRUE(por && etaz);
    EXPECT_EQ(m_window->stGrmDrevina->ObLesMN(), etaz->DrevinaMN());
    EXPECT_EQ(m_window->stGrmtezVych->ObLesMN(), etaz->DrevinaMN());
    EXPECT_EQ(m_window->stGrmTezObn->ObLesMN(), etaz->DrevinaMN());
    EXPECT_EQ(m_window->stGrmZalesneni->ObLesMN(), etaz->ZalesneniMN());
    EXPECT_EQ(m_window->stGrmKategorie->ObLesMN(), por->Kategorie1Mn());
    EXPECT_EQ(m_window->stGrmJinyPozemek->ObLesMN(), por->JinyPozemekMN());
    EXPECT_EQ(m_window->stGrmBezlesi->ObLesMN(), por->BezlesiMN());
    TCiselKavra* ciselnik = m_window->LesniCelek->CiselKavra();
    EXPECT_EQ(m_window->stGrmMajetky->ObLesMN(), ciselnik->majetkyMN());
    EXPECT_EQ(m_window->stGrmOdbLH->ObLesMN(), ciselnik->OLHMN());
    EXPECT_EQ(m_window->stGrmpolozkaSeznamuCelku->ObLesMN(), m_list);
}

// The sort button names the other order of the owners.
TEST_F(WindowTest, OwnersSortButtonOffersTheOtherOrder)
{
    ConnectSample();
    TmajetkyMN* majetky = m_window->LesniCelek->CiselKavra()->majetkyMN();
    majetky->TridenoPodle = QStringLiteral("MAJ_NAZ");
    m_window->PreZobraz();
    EXPECT_EQ(PrvekOkna<QPushButton>(*m_window, "ButTrid")->text(), QStringLiteral("Třídit dle čísla"));
    majetky->TridenoPodle = QStringLiteral("MAJ_KOD");
    m_window->PreZobraz();
    EXPECT_EQ(PrvekOkna<QPushButton>(*m_window, "ButTrid")->text(), QStringLiteral("Třídit dle jména"));
}

// Refreshing never makes records: a level without a record leaves its
// controls empty, and the unit's tree is as it was (nothing new would be
// saved with the user's data).
TEST_F(WindowTest, RefreshCreatesNoRecordsForMissingLevels)
{
    ConnectSample();
    TPorost* por = Lhc()->PorostkdyzJe();
    ASSERT_TRUE(por);
    // A stand whose stand groups are all gone.
    while (por->PorostniSkupinaMN()->Count() > 0)
        por->PresunDoSmazPorostniSkupinu(dynamic_cast<TPorostniSkupina*>(por->PorostniSkupinaMN()->Get(0)));
    const int before = RecordCount();

    m_window->PreZobraz();
    m_window->Navigace().SpinButEtazDownClick();
    m_window->Navigace().SpinButPSKUpClick();
    m_window->Repaint();

    QStringList placeholders;
    EXPECT_EQ(RecordCount(&placeholders), before);
    EXPECT_TRUE(placeholders.isEmpty()) << placeholders.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(por->PorostniSkupinaMN()->Count(), 0);
    EXPECT_EQ(m_window->FieldGrid(QStringLiteral("POR"))->ObLesPrvek(), por);
    EXPECT_FALSE(m_window->FieldGrid(QStringLiteral("PSK"))->ObLesPrvek());
    EXPECT_FALSE(m_window->FieldGrid(QStringLiteral("ETAZ"))->ObLesPrvek());
    EXPECT_FALSE(m_window->CobMunETAZ->ObLesMN());
    EXPECT_EQ(m_window->CobMunPSK->ObLesMN(), por->PorostniSkupinaMN());
}

// The same over a whole walk: every storey of the loaded compartment is
// shown once; the tree keeps its record count.
TEST_F(WindowTest, WalkingTheCompartmentKeepsTheRecordTree)
{
    ConnectSample();
    const int before = RecordCount();
    TOddeleni* odd = Lhc()->OddeleniKdyzJe();
    for (int d = 0; d < odd->DilecMN()->Count(); ++d) {
        m_window->Navigace().SpinButDilDownClick();
        for (int p = 0; p < 3; ++p) {
            m_window->Navigace().SpinButPorDownClick();
            m_window->Navigace().SpinButPSKDownClick();
            m_window->Navigace().SpinButEtazDownClick();
        }
    }
    QStringList placeholders;
    EXPECT_EQ(RecordCount(&placeholders), before);
    EXPECT_TRUE(placeholders.isEmpty());
}

// The list item's bark setting decides whether volumes are shown under
// bark; any setting but "ANO"/"NE" is stored back as "VYBRAT" and leaves
// the choice to the unit's source kind.
TEST_F(WindowTest, BarkSwitchFollowsTheItemAndTheSourceKind)
{
    struct Case {
        const char* setting;
        TTypDatLHP kind;
        bool before;
        bool under;
        const char* stored;
    };
    const Case cases[] = {
        {"ANO", LHP160, false, true, "ANO"},
        {"ne", vyr98, true, false, "ne"},
        {"Vybrat", vyr98, false, true, "VYBRAT"},
        {"", vyr99, false, true, "VYBRAT"},
        {"", LHP160, true, false, "VYBRAT"},
        {"cokoli", isKvo2000, true, false, "VYBRAT"},
        {"VYBRAT", DBlite, true, true, "VYBRAT"},  // left as it was
        {"VYBRAT", OraQVT, false, false, "VYBRAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + std::to_string(int(c.kind)));
        delete m_window->LesniCelek;
        m_window->LesniCelek = nullptr;
        ConnectBare(c.kind);
        m_item->Odkornene_SC1 = QLatin1String(c.setting);
        SetStockUnderBark(c.before);
        m_window->PreZobraz();
        EXPECT_EQ(StockUnderBark(), c.under);
        EXPECT_EQ(m_item->Odkornene_SC1, QLatin1String(c.stored));
    }
    SetStockUnderBark(false);
}

// The felling grids show only for a storey with such a felling: an area
// above 0.001 ha or a volume.
TEST_F(WindowTest, FellingGridsShowByAreaAboveThousandth)
{
    ConnectBare();
    BuildTree();
    TEtaz* etaz = Lhc()->EtazkdyzJe();
    ASSERT_TRUE(etaz);
    struct Case {
        const char* property;
        double area;
        bool shown;
    };
    const Case cases[] = {{"TV_P", 0.001, false}, {"TV_P", 0.0011, true}, {"TO_P", 0.001, false},
        {"TO_P", 0.0011, true}, {"TO_P", 0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.area));
        etaz->SetPropertyFloatByName(QStringLiteral("TV_P"), 0);
        etaz->SetPropertyFloatByName(QStringLiteral("TO_P"), 0);
        etaz->SetPropertyFloatByName(QLatin1String(c.property), c.area);
        m_window->PreZobraz();
        TStringGridMuj* grid = QLatin1String(c.property) == QLatin1String("TV_P") ? m_window->stGrmtezVych
                                                                                  : m_window->stGrmTezObn;
        EXPECT_EQ(!grid->isHidden(), c.shown);
    }
    etaz->SetPropertyStringByName(QStringLiteral("ZAL_DRUH"), QStringLiteral("-"));
    m_window->PreZobraz();
    EXPECT_TRUE(m_window->stGrmZalesneni->isHidden());
    etaz->SetPropertyStringByName(QStringLiteral("ZAL_DRUH"), QStringLiteral("1"));
    m_window->PreZobraz();
    EXPECT_FALSE(m_window->stGrmZalesneni->isHidden());
}

// A long stand note takes the room of an empty stand-group note.
TEST_F(WindowTest, LongStandNoteTakesTheGroupNotesRoom)
{
    ConnectBare();
    BuildTree();
    TPorost* por = Lhc()->PorostkdyzJe();
    TPorostniSkupina* psk = Lhc()->PorostniSkupinakdyzJe();
    ASSERT_TRUE(por && psk);
    struct Case {
        int length;
        const char* groupNote;
        bool large;
    };
    const Case cases[]
        = {{701, "", true}, {701, "   ", true}, {700, "", false}, {701, " x ", false}, {0, "", false}};
    TStringGridMujJednoPole* note = m_window->FieldGrid(QStringLiteral("POR_TEXT"));
    QLabel* label = m_window->LabelPozn;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " '" + c.groupNote + "'");
        por->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QString(c.length, QLatin1Char('x')));
        ASSERT_EQ(por->GetPropertyStringByName(QStringLiteral("POR_TEXT")).size(), c.length);
        psk->SetPropertyStringByName(QStringLiteral("PSK_TEXT"), QLatin1String(c.groupNote));
        m_window->PreZobraz();
        EXPECT_EQ(label->isHidden(), c.large);
        EXPECT_EQ(m_window->LabelPSK_TEXT->isHidden(), c.large);
        if (c.large) {
            EXPECT_EQ(m_window->GroupPorostSkup->geometry().top(), 279);
            EXPECT_EQ(m_window->GroupPorostSkup->height(), 100);
            EXPECT_EQ(m_window->GroupPorost->height(), 277);
            EXPECT_EQ(note->x(), label->x());
            EXPECT_EQ(note->Mheight(), 86);
            EXPECT_EQ(note->Mwidth(), label->width() + 673);
        } else {
            EXPECT_EQ(m_window->GroupPorostSkup->geometry().top(), 234);
            EXPECT_EQ(m_window->GroupPorostSkup->height(), 145);
            EXPECT_EQ(m_window->GroupPorost->height(), 232);
            EXPECT_EQ(note->x(), label->geometry().right() + 1 + 3);
            EXPECT_EQ(note->Mheight(), 41);
            EXPECT_EQ(note->Mwidth(), 670);
        }
    }
}

// The list's choice shows the documents tab or the decisions tab.
TEST_F(WindowTest, DocumentsReplaceDecisionsByTheListsChoice)
{
    TPageControl* pc = m_window->PageControl1;
    m_list->MistoRozhodnutiDokumenty = true;
    m_window->PreZobraz();
    EXPECT_TRUE(pc->PageVisible(m_window->TabSDokumenty));
    EXPECT_FALSE(pc->PageVisible(m_window->TabSRozh));
    EXPECT_EQ(m_window->ButRozhDokum->text(), QStringLiteral("Místo dokumentů rozhodnutí"));

    m_list->MistoRozhodnutiDokumenty = false;
    m_window->PreZobraz();
    EXPECT_FALSE(pc->PageVisible(m_window->TabSDokumenty));
    EXPECT_TRUE(pc->PageVisible(m_window->TabSRozh));
    EXPECT_EQ(m_window->ButRozhDokum->text(), QStringLiteral("Místo rozhodnutí dokumenty"));
    EXPECT_EQ(m_window->LabRozhod->text(), QStringLiteral("Rozhodnutí :"));
}

// The read-only switch and the share check reach the shared grids' sets.
TEST_F(WindowTest, SharedGridsTakeShareCheckAndReadOnly)
{
    ConnectSample();
    TLesniMnozina* owners = m_window->stGrmMajetky->ObLesMN();
    ASSERT_TRUE(owners);
    m_window->upravSdileni(true);
    EXPECT_TRUE(owners->KontrolovatSdileni());
    m_window->upravSdileni(false);
    EXPECT_FALSE(owners->KontrolovatSdileni());
    m_window->nastavNaReadOnly();
    EXPECT_TRUE(m_window->stGrmMajetky->PouzeCteni());
    EXPECT_TRUE(m_window->stGrmOdbLH->PouzeCteni());
}

// A stored position opens the tab that shows its level, with the focus in
// the grid of its records where the level has one.
TEST_F(WindowTest, JumpToStoredPositionOpensTheLevelsTab)
{
    ConnectSample();
    TOddeleni* odd = Lhc()->OddeleniKdyzJe();
    const TNastaveniODD deepest = CaptureDeepest(odd);
    struct Case {
        TUrovenPlneni level;
        QWidget* page;
        QWidget* focus;
    };
    const Case cases[] = {
        {poPorost, m_window->TabShOddDilPor, nullptr},
        {poSkupinu, m_window->TabShOddDilPor, nullptr},
        {PoEtaz, m_window->TabSEtDrNavrh, nullptr},
        {PoDrevinu, m_window->TabSEtDrNavrh, m_window->stGrmDrevina},
        {PoNavrh, m_window->TabSTezProrZal, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.level));
        m_window->PageControl1->SetActivePage(m_window->TabSNastav);
        m_window->setFocus();
        TNastaveniODD position = deepest;
        position.UrovenNastaveni = c.level;
        m_window->NastavAZobrazDleNastaveni(position);
        EXPECT_EQ(m_window->PageControl1->ActivePage(), c.page);
        if (c.focus) {
            EXPECT_EQ(m_window->focusWidget(), c.focus);
        }
    }
    EXPECT_EQ(Messages(), 0);

    // A level not in the compartment: told, the page left as it was.
    m_window->PageControl1->SetActivePage(m_window->TabSNastav);
    TNastaveniODD missing = deepest;
    missing.POR = QStringLiteral("zz");
    missing.UrovenNastaveni = poPorost;
    m_window->NastavAZobrazDleNastaveni(missing);
    EXPECT_EQ(m_window->PageControl1->ActivePage(), m_window->TabSNastav);
    ASSERT_EQ(Messages(), 1);
    EXPECT_EQ(m_ui.interactions(dx::ui::Interaction::Kind::Message).back().text,
        QStringLiteral("Chybně nastavování."));
}

// Unbinding leaves nothing that points into the unit: the unit can be
// freed and the window repainted and drawn (ASan watches the reads).
TEST_F(WindowTest, UnbindingLetsTheUnitBeFreed)
{
    ConnectSample();
    m_window->OdpojZobrazeniCelku();
    for (const char* name : {"ODD", "DIL", "POR", "PSK", "ETAZ", "POR_TEXT", "TV_P"})
        EXPECT_FALSE(m_window->FieldGrid(QLatin1String(name))->ObLesPrvek()) << name;
    EXPECT_FALSE(m_window->CobODD->ObLesniCelek());
    EXPECT_FALSE(m_window->CobMunETAZ->ObLesMN());
    delete m_window->LesniCelek;
    m_window->LesniCelek = nullptr;
    m_window->Repaint();
    for (QWidget* tab : {m_window->TabShOddDilPor, m_window->TabSEtDrNavrh, m_window->TabSMajit}) {
        m_window->PageControl1->SetActivePage(tab);
        EXPECT_FALSE(m_window->grab().isNull());
    }
}
