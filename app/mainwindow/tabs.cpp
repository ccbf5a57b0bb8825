#include "app/mainwindow/tabs.h"

#include "app/mainwindow/tabmap.h"
#include "app/mainwindow/tabquery.h"
#include "app/mainwindow/tabunitlist.h"

#include "core/text/textutils.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/unit/lesnicelek.h"
#include "gui/grids/fieldgrid.h"
#include "gui/grids/recordgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// ---- the current records ---------------------------------------------------------------

TObecnyLesniPrvek* ZaznamUrovne(const TAktualniZaznamy& z, TUrovenZaznamu uroven)
{
    switch (uroven) {
    case uOddeleni:
        return z.oddeleni;
    case uDilec:
        return z.dilec;
    case uPorost:
        return z.porost;
    case uSkupina:
        return z.skupina;
    case uEtaz:
        return z.etaz;
    }
    return nullptr;
}

void TVazbyZaznamu::PridejGrid(TStringGridMuj* grid, TLesniMnozina* prazdna, TMnozinaZaznamu mnozina)
{
    m_gridy.push_back({grid, prazdna, mnozina});
}

void TVazbyZaznamu::PridejPole(TStringGridMujJednoPole* pole, TUrovenZaznamu uroven)
{
    m_pole.push_back({pole, uroven});
    m_polePoradi.push_back(pole);
}

void TVazbyZaznamu::Privaz(const TAktualniZaznamy& z)
{
    for (const TGrid& g : m_gridy) {
        TLesniMnozina* set = z.celek ? g.mnozina(z) : nullptr;
        g.grid->SetObLesMN(set ? set : g.prazdna);
        g.grid->MnozinuDoGridu();
    }
    for (const TPole& p : m_pole) {
        p.pole->SetObLesPrvek(ZaznamUrovne(z, p.uroven));
        p.pole->prekresli();
    }
}

void TVazbyZaznamu::Odpoj()
{
    for (const TGrid& g : m_gridy) {
        g.grid->SetObLesMN(g.prazdna);
        g.grid->MnozinuDoGridu();
    }
    for (const TPole& p : m_pole) p.pole->SetObLesPrvek(nullptr);
}

// ---- the tab ---------------------------------------------------------------------------------

TKarta::TKarta(
    TKontextKarty& kontext, const char* name, std::span<const TRadekRozlozeni> rozlozeni, QWidget* parent)
    : QWidget(parent), m_kontext(kontext)
{
    setObjectName(QLatin1String(name));
    PostavRozlozeni(this, rozlozeni, m_rozlozeni);
}

TKarta* TKarta::KartaPrvku(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* karta = dynamic_cast<TKarta*>(w)) return karta;
    return nullptr;
}

// ---- the layouts -------------------------------------------------------------------------------

namespace {

using enum TDruhPrvku;

const TRadekRozlozeni kHlavicka[] = {
    {Popis, "LabelODD", "", "Oddělení:", {6, 10, 0, 0}},
    {Spin, "SpinButOdd", "", "", {60, 5, 16, 25}},
    {Popis, "LabelDIL", "", "Dílec:", {186, 10, 0, 0}},
    {Spin, "SpinButDil", "", "", {222, 5, 16, 25}},
    {Popis, "LabRozhod", "", "Rozhodnutí :", {960, 40, 0, 0}, kCerveny | kSkryty},
    {Tlacitko, "ButZobr", "", "Zobraz HK", {560, 4, 90, 25}},
    {Tlacitko, "ButTisk", "", "Tisk hosp. knihy", {655, 4, 110, 25}},
    {Tlacitko, "ButTiskPor", "", "Tisk por.skup.", {770, 4, 100, 25}},
    {Tlacitko, "ButHledDal", "", "Hledej Další", {875, 4, 90, 25}},
    {Tlacitko, "ButHledMajDal", "", "Další porost majitele", {560, 32, 170, 25}},
    {Tlacitko, "ButHledMajPredch", "", "Předcházející porost majitele", {735, 32, 200, 25}},
    {Tlacitko, "ButKonec", "", "Konec", {1255, 4, 75, 25}},
};

// "Porost,skupina": the stand and the stand group with their code groups.
// The selectors, spin buttons and labels of the two levels are placed
// beside each other once the selectors are made.
const TRadekRozlozeni kPorost[] = {
    {Panel, "PanelPlocha", "", "", {845, 0, 485, 50}},
    {Skupina, "GroupPorost", "", "Porost", {0, 0, 840, 232}},
    {Skupina, "GroupPorostSkup", "", "Porostní skupina", {0, 234, 840, 145}},
    {Skupina, "GroupPrekryv", "GroupPorost", "Kategorie", {700, 10, 132, 120}},
    {Spin, "SpinButPor", "GroupPorost", "", {}},
    {Popis, "LabelPor", "GroupPorost", "Porost:", {0, 0, 0, 0}},
    {Spin, "SpinButPSK", "GroupPorostSkup", "", {}},
    {Popis, "LabelPSK", "GroupPorostSkup", "Skupina:", {0, 0, 0, 0}},
    {Popis, "LabelPozn", "GroupPorost", "Poznámka:", {8, 150, 0, 0}},
    {Popis, "LabelPSK_TEXT", "GroupPorostSkup", "Poznámka:", {8, 96, 0, 0}},
    {Skupina, "GroupPlocha", "", "Plocha", {845, 52, 485, 54}},
    {Skupina, "GroupMaj", "", "Kód majetku", {845, 108, 485, 62}},
    {Skupina, "GroupZvlSt", "", "Zvláštní statut", {845, 172, 485, 74}},
    {Skupina, "GroupLSLZ", "", "LS (LZ)", {845, 248, 240, 54}},
    {Skupina, "GroupRevir", "", "Revír", {1090, 248, 240, 54}},
    {Skupina, "GroupLesObl", "", "Lesní oblast", {845, 304, 240, 54}},
    {Skupina, "GroupDrPoz", "", "Druh pozemku", {1090, 304, 240, 54}},
    {Skupina, "GroupOLH", "", "Odborný lesní hospodář", {845, 360, 485, 62}},
    {Skupina, "GroupLes_Urad", "", "Lesní úřad", {0, 382, 280, 54}},
    {Skupina, "GroupKU", "", "KÚ", {285, 382, 555, 54}},
    {Skupina, "GroupOchrPrir", "", "Ochrana přírody", {0, 438, 1330, 112}},
};

// "Etáž,dřeviny".
const TRadekRozlozeni kEtaz[] = {
    {Panel, "PanelNadpEtaz", "", "", {0, 0, 1330, 112}},
    {Spin, "SpinButEtaz", "PanelNadpEtaz", "", {}},
    {Popis, "LabelEtaz", "PanelNadpEtaz", "Etáž:", {0, 0, 0, 0}},
    {Panel, "PanelEtazDrev", "", "", {0, 114, 1330, 440}, kBezOkraje},
    {Skupina, "GroupDreviny", "PanelEtazDrev", "Dřeviny", {0, 0, 1330, 438}, kVyplnuje},
};

// "Těžby, prořez.,zales.".
const TRadekRozlozeni kTezby[] = {
    {Skupina, "GroupPror", "", "Prořezávky", {0, 0, 330, 110}},
    {Skupina, "GroupTV", "", "Těžba výchovná", {335, 0, 330, 440}},
    {Skupina, "GroupTO", "", "Těžba obnovní", {670, 0, 330, 440}},
    {Skupina, "GroupZal", "", "Zalesnění", {1005, 0, 325, 440}},
};

// "Bezlesí, jiné".
const TRadekRozlozeni kBezlesi[] = {
    {Skupina, "GroupJP", "", "Jiné pozemky", {0, 0, 1330, 272}, kVyplnuje},
    {Skupina, "GroupBZL", "", "Bezlesí", {0, 276, 1330, 272}, kVyplnuje},
};

// "Majitelé": the grid and the commands of the owners, one under the other.
const TRadekRozlozeni kMajitele[] = {
    {Skupina, "GroupMAJIT", "", "Majitelé", {0, 0, 1080, 550}, kVyplnuje},
    {Panel, "PanelMajit", "", "", {1085, 0, 245, 550}},
    {Popis, "", "PanelMajit", "Editace", {8, 8, 0, 0}},
    {Popis, "LabPovZak", "PanelMajit", "zakázána", {70, 8, 0, 0}},
    {Tlacitko, "ButVseTlac", "PanelMajit", "Editaci povolit", {8, 30, 228, 27}},
    {Tlacitko, "ButTrid", "PanelMajit", "Třídit dle jména", {8, 61, 228, 27}},
    {Tlacitko, "ButHromTisk", "PanelMajit", "Hromadný tisk", {8, 92, 228, 27}},
    {Tlacitko, "ButVyp", "PanelMajit", "Výpočet", {8, 123, 228, 27}},
    {Tlacitko, "ButDoDbf", "PanelMajit", "Do DBF ", {8, 154, 228, 27}},
    {Tlacitko, "ButZeSoub", "PanelMajit", "Ze souboru", {8, 185, 228, 27}},
    {Tlacitko, "ButDoXls", "PanelMajit", "Do Xls", {8, 216, 228, 27}},
    {Tlacitko, "ButZeXls", "PanelMajit", "Ze Xls", {8, 247, 228, 27}},
    {Tlacitko, "ButUberMaj", "PanelMajit", "Uber majitele", {8, 278, 228, 27}},
    {Tlacitko, "ButPridMaj", "PanelMajit", "Přidej majitele", {8, 309, 228, 27}},
    {Tlacitko, "ButZTbSepMaj", "PanelMajit", "Z TbSepMaj", {8, 340, 228, 27}, 0, nullptr, nullptr, nullptr,
        "Import z tabulky TbSepMaj.DB"},
    {Tlacitko, "ButDoSepMaj", "PanelMajit", "Do TbSepMaj", {8, 371, 228, 27}, 0, nullptr, nullptr, nullptr,
        "Export do tabulek TbSepMaj.DB a TbMajPor.db"},
    {Editace, "EdPocetMajit", "PanelMajit", "", {8, 422, 228, 22}, kJenCteni, "Počet majitelů"},
};

// "OLH".
const TRadekRozlozeni kOLH[] = {
    {Skupina, "GroupOdbLH", "", "Odborní lesní hospodáři", {0, 0, 1080, 550}, kVyplnuje},
};

// "Dokumenty": one page per kind of document.
const TRadekRozlozeni kDokumenty[] = {
    {Stranky, "PagConDokum", "", "", {0, 24, 1330, 528}},
    {Popis, "Label14", "", "nic", {8, 4, 0, 0}},
    {Stranka, "TabSPuvRozh", "PagConDokum", "Vše", {}},
    {Skupina, "GroupDokumVse", "TabSPuvRozh", "Rozhodnutí,povolení,ostatní - dohromady", {},
        kVRozvrhu | kVyplnuje},
    {Stranka, "TabS2Rozhod", "PagConDokum", "Rozhodnutí", {}},
    {Skupina, "GroupDokumRozhod", "TabS2Rozhod", "Rozhodnutí", {}, kVRozvrhu | kVyplnuje},
    {Stranka, "TabS2Povol", "PagConDokum", "Povolení", {}},
    {Skupina, "GroupDokumPovol", "TabS2Povol", "Povolení", {}, kVRozvrhu | kVyplnuje},
    {Stranka, "TabS2Ostat", "PagConDokum", "Ostatní", {}},
    {Skupina, "GroupDokumOst", "TabS2Ostat", "Ostatní", {}, kVRozvrhu | kVyplnuje},
};

// "Rozhodnutí".
const TRadekRozlozeni kRozhodnuti[] = {
    {Skupina, "GroupRozhod", "", "Rozhodnutí", {0, 0, 1330, 550}, kVyplnuje},
};

// "Les.hosp.evid.": one page per kind of record.
const TRadekRozlozeni kEvidence[] = {
    {Stranky, "PagConLHEvid", "", "", {0, 0, 1330, 552}},
    {Stranka, "TabSEvidVse", "PagConLHEvid", "Vše", {}},
    {Skupina, "GroupEvidVse", "TabSEvidVse", "Vše", {}, kVRozvrhu | kVyplnuje},
    {Stranka, "TabSEvidTez", "PagConLHEvid", "Těžba", {}},
    {Skupina, "GroupEvidTez", "TabSEvidTez", "Těžba", {}, kVRozvrhu | kVyplnuje},
    {Stranka, "TabSEvidZal", "PagConLHEvid", "Zalesnění", {}},
    {Skupina, "GroupEvidZal", "TabSEvidZal", "Zalesnění", {}, kVRozvrhu | kVyplnuje},
    {Stranka, "TabSEvidPror", "PagConLHEvid", "Prořezávky", {}},
    {Skupina, "GroupEvidPror", "TabSEvidPror", "Prořezávky", {}, kVRozvrhu | kVyplnuje},
    {Stranka, "TabSEvidOst", "PagConLHEvid", "Ostatní", {}},
    {Skupina, "GroupEvidOst", "TabSEvidOst", "Ostatní", {}, kVRozvrhu | kVyplnuje},
};

// "Nastavení": the unit's and the program's settings.
const char kTiskNetisk[] = "Tisknout|Netisknout";
const TRadekRozlozeni kNastaveni[] = {
    {Editace, "EdVirtualScale", "", "", {8, 24, 120, 22}, 0, "Měřítko pro značky a popisy mapy", nullptr,
        "5000"},
    {Vyber, "CbTiskSep", "", "", {8, 70, 160, 22}, 0,
        "Tisknout v protokolu o předání tabulku  PSČ, obec, Č.Domu", "podle dat|tisknout|netisknout",
        "Podle dat"},
    {Vyber, "CbRamcSmer", "", "", {8, 116, 160, 22}, 0,
        "Tisknout v protokolu předání rámcových směrnic hospodaření", kTiskNetisk},
    {Vyber, "CbVychDo40", "", "", {8, 162, 160, 22}, 0,
        "Tisknout v protokolu o předání závaznou výchovu do 40 let", kTiskNetisk},
    {Vyber, "CbColor", "", "", {8, 208, 160, 22}, 0,
        "Barva v tisku protokulu o předání plochové tabulce a hosp. knize", "žlutá|zelená|bílá|šedá", "bílá"},
    {Zaskrtnuti, "CheckOsnovy", "", "Pracovat s více majiteli - obvykle osnovy", {8, 240, 400, 20}},
    {Zaskrtnuti, "CheckLHEvidence", "", "Vést lesní hospodářskou evidenci", {8, 264, 400, 20}},
    {Editace, "EdLHC_KOD_P0110", "", "", {8, 306, 120, 22}, 0, "LHC_KOD v P0110"},
    {Vyber, "CbOdkor", "", "", {8, 352, 120, 22}, 0, "Odkorňovat před zobrazením", "VYBRAT|ANO|NE|",
        "Vybrat"},
    {Vyber, "CbOdkorXML", "", "", {8, 398, 120, 22}, 0, "Považovat data v XML za okorněná:", "ANO|NE|",
        "ANO"},
    {Zaskrtnuti, "CheckCeleLHC", "", "Načítat celé LHC naráz", {8, 430, 300, 20}, kNeaktivni | kSkryty},
    {Zaskrtnuti, "CheckNactiVrstev", "", "Načti vrstevnice", {8, 454, 300, 20}, kNeaktivni | kSkryty},
    {Editace, "EdFontTisku", "", "", {500, 24, 160, 22}, 0, "Jméno fontu"},
    {Popis, "", "", "Měřítka pro zobrazení knihy:  ", {500, 54, 0, 0}},
    {Editace, "EdMerZobrKnihyX", "", "", {500, 88, 60, 22}, 0, "Šířka X:  "},
    {Editace, "EdMerZobrKnihyY", "", "", {580, 88, 60, 22}, 0, "Výška Y:  "},
    {Tlacitko, "ButZmenPalet", "", "Změň paletu", {500, 120, 160, 27}},
    {Editace, "EditKontrolni", "", "", {500, 156, 160, 22}, 0, nullptr, nullptr, "EditKontrolni"},
    {Tlacitko, "ButRozhDokum", "", "Místo rozhodnutí dokumenty", {500, 190, 220, 27}},
    {Editace, "EdAdrSQL", "", "", {500, 246, 500, 22}, 0, "Adresa souboru SQL pro mojí mapu"},
    // The bulk print, its progress beside it.
    {Tlacitko, "ButHromTiskPSK", "", "Hromadný tisk porostních skupin do PDF", {500, 290, 280, 27}},
    {Editace, "EdHromTisk", "", "", {790, 292, 160, 22}, kJenCteni},
};

double Cislo(TEtaz* etaz, const char* property)
{
    return etaz ? etaz->GetPropertyFloatByName(QLatin1String(property)) : 0.0;
}

// ---- the tabs ---------------------------------------------------------------------------------------

// The stand's note gets the room of the stand group's note when that one is
// empty and the stand's note is long.
class TKartaPorost : public TKarta {
public:
    TKartaPorost(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabShOddDilPor", kPorost, parent) { }
    void PrivazZaznamy(const TAktualniZaznamy& z) override
    {
        RozvrhniPoznamku(z);
        TKarta::PrivazZaznamy(z);
    }

private:
    void RozvrhniPoznamku(const TAktualniZaznamy& z)
    {
        auto* poznamka = Najdi<TStringGridMujJednoPole>("stGrm1POR_TEXT");
        auto* labelPozn = Najdi<QLabel>("LabelPozn");
        auto* labelPsk = Najdi<QLabel>("LabelPSK_TEXT");
        auto* groupPorost = Najdi<QGroupBox>("GroupPorost");
        auto* groupSkup = Najdi<QGroupBox>("GroupPorostSkup");
        if (!poznamka || !labelPozn || !labelPsk || !groupPorost || !groupSkup) return;
        const QString porText
            = z.porost ? z.porost->GetPropertyStringByName(QStringLiteral("POR_TEXT")) : QString();
        const QString pskText
            = z.skupina ? z.skupina->GetPropertyStringByName(QStringLiteral("PSK_TEXT")) : QString();
        const bool velka = porText.size() > 700 && pskText.trimmed().isEmpty();
        labelPozn->setVisible(!velka);
        labelPsk->setVisible(!velka);
        QRect porost = groupPorost->geometry();
        QRect skupina = groupSkup->geometry();
        if (velka) {
            skupina.setTop(279);
            skupina.setHeight(100);
            porost.setHeight(277);
            poznamka->move(labelPozn->x(), labelPozn->y());
            poznamka->SetMheight(86);
            poznamka->SetMwidth(labelPozn->width() + 673);
        } else {
            skupina.setTop(234);
            skupina.setHeight(145);
            porost.setHeight(232);
            poznamka->move(labelPozn->geometry().right() + 1 + 3, labelPozn->y());
            poznamka->SetMheight(41);
            poznamka->SetMwidth(670);
        }
        groupPorost->setGeometry(porost);
        groupSkup->setGeometry(skupina);
    }
};

class TKartaEtaz : public TKarta {
public:
    TKartaEtaz(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSEtDrNavrh", kEtaz, parent) { }
};

// The felling grids show only when the storey has such a felling, the
// afforestation grid when it has an afforestation.
class TKartaTezby : public TKarta {
public:
    TKartaTezby(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSTezProrZal", kTezby, parent) { }
    void PrivazZaznamy(const TAktualniZaznamy& z) override
    {
        TEtaz* etaz = z.etaz;
        if (auto* g = Najdi<TStringGridMuj>("stGrmtezVych"))
            g->setVisible(Cislo(etaz, "TV_P") > 0.001 || Cislo(etaz, "EtazN_ObjemHaTV") > 0
                || Cislo(etaz, "Etaz_TV") > 0);
        if (auto* g = Najdi<TStringGridMuj>("stGrmtezObn"))
            g->setVisible(Cislo(etaz, "TO_P") > 0.001 || Cislo(etaz, "Etaz_TO") > 0);
        TKarta::PrivazZaznamy(z);
        if (auto* g = Najdi<TStringGridMuj>("StGrmZalesneni"))
            g->setVisible(
                etaz && etaz->GetPropertyStringByName(QStringLiteral("ZAL_DRUH")) != QLatin1String("-"));
    }
};

class TKartaBezlesi : public TKarta {
public:
    TKartaBezlesi(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSJpBzl", kBezlesi, parent) { }
};

class TKartaOLH : public TKarta {
public:
    TKartaOLH(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSOLH", kOLH, parent) { }
};

class TKartaDokumenty : public TKarta {
public:
    TKartaDokumenty(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSDokumenty", kDokumenty, parent) { }
    // The grid of the documents' page shown; none.
    TStringGridMuj* PagConDokumActivePage() const
    {
        auto* pages = Najdi<QTabWidget>("PagConDokum");
        QWidget* page = pages ? pages->currentWidget() : nullptr;
        if (!page) return nullptr;
        const std::pair<const char*, const char*> grids[]
            = {{"TabSPuvRozh", "StGrmDokumVse"}, {"TabS2Rozhod", "StGrmDokumRozhod"},
                {"TabS2Povol", "StGrmDokumPovol"}, {"TabS2Ostat", "StGrmDokumOst"}};
        for (const auto& [pageName, gridName] : grids)
            if (page->objectName() == QLatin1String(pageName)) return Najdi<TStringGridMuj>(gridName);
        return nullptr;
    }
    bool Opust() override
    {
        TStringGridMuj* grid = PagConDokumActivePage();
        if (!grid || !grid->VybiraloSe() || grid->LRow() < 1) return true;
        grid->DoExitPublic();
        // Moving to the decision row's stand group comes with the decisions
        // tab; the window is repainted.
        Kontext().Repaint();
        return true;
    }
    void Vstup() override
    {
        if (TStringGridMuj* grid = PagConDokumActivePage()) {
            grid->setFocus();
            grid->SetVybiraloSe(false);
        }
        // The unit's decision rows come with the decisions tab.
        if (auto* label = Najdi<QLabel>("Label14")) label->setText(QStringLiteral("nic"));
        Kontext().PreZobraz();
    }
};

class TKartaRozhodnuti : public TKarta {
public:
    TKartaRozhodnuti(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSRozh", kRozhodnuti, parent) { }
    bool Opust() override
    {
        if (auto* grid = Najdi<TStringGridMuj>("StGrmRadRozhod"); grid && grid->LRow() > 0) {
            grid->DoExitPublic();
            Kontext().Repaint();
        }
        return true;
    }
    void Vstup() override
    {
        auto* grid = Najdi<TStringGridMuj>("StGrmRadRozhod");
        if (grid) grid->SetVybiraloSe(false);
        Kontext().PreZobraz();
        if (grid) grid->setFocus();
    }
};

class TKartaEvidence : public TKarta {
public:
    TKartaEvidence(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSEvidence", kEvidence, parent) { }
    void Vstup() override { Kontext().PreZobraz(); }
};

// The unit's settings: its list item's print options, bark, scale and
// switches.
class TKartaNastaveni : public TKarta {
public:
    TKartaNastaveni(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSNastav", kNastaveni, parent) { }
    // The unit's settings, held by several tabs, are shown on entering the
    // tab and kept when it is left.
    bool Opust() override
    {
        Kontext().UlozNastaveniCelku();
        return true;
    }
    void Vstup() override { Kontext().ZobrazNastaveniCelku(); }
    void NastaveniTisku(TNastaveniTisku& n) const override
    {
        if (auto* e = Najdi<QLineEdit>("EdFontTisku")) n.font = e->text();
        if (auto* e = Najdi<QLineEdit>("EdMerZobrKnihyX")) n.meritkoX = e->text();
        if (auto* e = Najdi<QLineEdit>("EdMerZobrKnihyY")) n.meritkoY = e->text();
    }
    void ZobrazNastaveni(const TpolozkaSeznamuCelku& item) override
    {
        auto text = [this](const char* box, const QString& value) {
            if (auto* b = Najdi<QComboBox>(box)) b->setCurrentText(value);
        };
        text("CbVychDo40", PrintOptionText(item.VychDo40_SC));
        text("CbRamcSmer", PrintOptionText(item.RamcSmern_SC));
        text("CbTiskSep", PrintOptionText(item.AdresaNeniSoucastiJmena_SC));
        text("CbColor", item.ColorStr_SC());
        text("CbOdkor", item.Odkornene_SC1);
        auto check = [this](const char* box, bool value) {
            if (auto* b = Najdi<QCheckBox>(box)) b->setChecked(value);
        };
        check("CheckCeleLHC", item.NacitatMapuCelLHC_SC);
        check("CheckNactiVrstev", item.NacitatVrstevnice_SC);
        check("CheckOsnovy", item.Osnovy_SC);
        check("CheckLHEvidence", item.LHEvidence_SC);
        if (auto* e = Najdi<QLineEdit>("EdVirtualScale")) e->setText(QString::number(item.VirtualScale_SC));
        if (auto* e = Najdi<QLineEdit>("EdLHC_KOD_P0110")) e->setText(QString::number(item.LHC_KOD_P0110_SC));
    }
    void UlozNastaveni(TpolozkaSeznamuCelku& item) const override
    {
        auto check = [this](const char* box, bool& value) {
            if (auto* b = Najdi<QCheckBox>(box)) value = b->isChecked();
        };
        check("CheckCeleLHC", item.NacitatMapuCelLHC_SC);
        check("CheckNactiVrstev", item.NacitatVrstevnice_SC);
        check("CheckOsnovy", item.Osnovy_SC);
        check("CheckLHEvidence", item.LHEvidence_SC);
        if (auto* e = Najdi<QLineEdit>("EdVirtualScale")) item.VirtualScale_SC = DigitsToIntSafe(e->text());
        if (auto* e = Najdi<QLineEdit>("EdLHC_KOD_P0110")) item.LHC_KOD_P0110_SC = DigitsToIntSafe(e->text());
        if (auto* b = Najdi<QComboBox>("CbOdkor")) item.Odkornene_SC1 = b->currentText();
        // The print options as the boxes show them (a box without a choice
        // leaves its option alone).
        auto volba = [this](const char* box, TAnoNeRozhodniSeSam& option) {
            auto* b = Najdi<QComboBox>(box);
            if (b && !b->currentText().isEmpty()) option = PrintOptionFromText(b->currentText());
        };
        volba("CbVychDo40", item.VychDo40_SC);
        volba("CbRamcSmer", item.RamcSmern_SC);
        volba("CbTiskSep", item.AdresaNeniSoucastiJmena_SC);
        auto* barva = Najdi<QComboBox>("CbColor");
        if (barva && !barva->currentText().isEmpty()) item.SetColorStr_SC(barva->currentText());
    }
};

template <class K> TKarta* Vytvor(TKontextKarty& k, QWidget* parent) { return new K(k, parent); }

constexpr TZobrazeniHlavicky H = skryto, S = zobrazeno, O = dleMajitelu;
//                                levels: odd dil por psk etaz; book, owner
constexpr THlavickaKarty kBezHlavicky {true, H, H, H, H, H, H, H};
const TPopisKarty kKarty[] = {
    {"TabShLHC", "LHC", Vytvor<TKartaSeznamCelku>, kBezHlavicky},
    {"TabShOddDilPor", "Porost,skupina", Vytvor<TKartaPorost>, {true, S, S, S, S, H, S, O}},
    {"TabSEtDrNavrh", "Etáž,dřeviny", Vytvor<TKartaEtaz>, {true, S, S, S, S, S, S, O}},
    {"TabSTezProrZal", "Těžby, prořez.,zales.", Vytvor<TKartaTezby>, {true, S, S, S, S, S, S, O}},
    {"TabSJpBzl", "Bezlesí, jiné", Vytvor<TKartaBezlesi>, {true, S, S, S, H, H, S, O}},
    {"TabSMajit", "Majitelé", Vytvor<TKartaMajitele>, kBezHlavicky},
    {"TabSOLH", "OLH", Vytvor<TKartaOLH>, {}},
    {"TabGraph", "Mapa", Vytvor<TKartaMapa>, {true, S, S, S, S, H, S, O}},
    {"TabSDotaz", "Dotaz", Vytvor<TKartaDotaz>, {true, S, S, S, S, S, S, O}},
    {"TabSVyslDot", "Výsledek dotazu", Vytvor<TKartaVysledekDotazu>, {}},
    {"TabSDokumenty", "Dokumenty", Vytvor<TKartaDokumenty>, {true, S, S, S, S, H, H, H}},
    {"TabSRozh", "Rozhodnutí", Vytvor<TKartaRozhodnuti>, {true, S, S, S, S, H, H, H}},
    {"TabSEvidence", "Les.hosp.evid.", Vytvor<TKartaEvidence>, {true, S, S, S, S, S, H, H}},
    {"TabSNastav", "Nastavení", Vytvor<TKartaNastaveni>, kBezHlavicky},
};

}  // namespace

// ---- the owners ------------------------------------------------------------------------------

TKartaMajitele::TKartaMajitele(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSMajit", kMajitele, parent)
{
}

// The sort button says the other order than the owners' present one.
void TKartaMajitele::PrivazZaznamy(const TAktualniZaznamy& z)
{
    TKarta::PrivazZaznamy(z);
    TmajetkyMN* majetky = z.celek ? z.celek->CiselKavra()->majetkyMN() : nullptr;
    if (auto* trid = Najdi<QPushButton>("ButTrid"))
        trid->setText(majetky && majetky->TridenoPodle == QLatin1String("MAJ_NAZ")
                ? QStringLiteral("Třídit dle čísla")
                : QStringLiteral("Třídit dle jména"));
}

bool TKartaMajitele::Opust()
{
    if (auto* grid = Najdi<TStringGridMuj>("stGrmMajetky")) grid->DoExitPublic();
    Kontext().PreZobraz();
    Kontext().UkazHlavickuCelku();
    return true;
}

void TKartaMajitele::PoZmeneKarty()
{
    if (auto* panel = Najdi<QWidget>("PanelMajit")) panel->hide();
}

void TKartaMajitele::Vstup()
{
    if (auto* panel = Najdi<QWidget>("PanelMajit")) panel->show();
    Kontext().PreZobraz();
    if (auto* grid = Najdi<TStringGridMuj>("stGrmMajetky")) grid->setFocus();
}

void TKartaMajitele::NastavEditaci(bool editace)
{
    if (auto* vse = Najdi<QPushButton>("ButVseTlac")) {
        vse->setText(editace ? QStringLiteral("Editaci zakázat") : QStringLiteral("Editaci povolit"));
        vse->setToolTip(editace
                ? QStringLiteral("Pokud zakážete editaci, nebudou se majetky ukládat při opuštění karty "
                                 "Majitelé. Zmizí prodleva.")
                : QStringLiteral("Pokud povolíte editaci, budou se majetky ukládat při opuštění karty "
                                 "majitelé, vznikne tam prodleva."));
    }
    for (const char* name : {"ButHromTisk", "ButVyp", "ButDoDbf", "ButZeSoub", "ButDoXls", "ButZeXls",
             "ButUberMaj", "ButPridMaj"})
        if (auto* b = Najdi<QPushButton>(name)) b->setVisible(editace);
    if (!editace)
        for (const char* name : {"ButZTbSepMaj", "ButDoSepMaj"})
            if (auto* b = Najdi<QPushButton>(name)) b->hide();
    if (auto* label = Najdi<QLabel>("LabPovZak"))
        label->setText(editace ? QStringLiteral("povolena") : QStringLiteral("zakázána"));
    if (auto* grid = Najdi<TStringGridMuj>("stGrmMajetky"); grid && !editace)
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

std::span<const TPopisKarty> PopisyKaret() { return kKarty; }

const TPopisKarty* PopisKarty(const QString& name)
{
    for (const TPopisKarty& popis : kKarty)
        if (QLatin1String(popis.jmeno) == name) return &popis;
    return nullptr;
}
std::span<const TRadekRozlozeni> RozlozeniHlavicky() { return kHlavicka; }
