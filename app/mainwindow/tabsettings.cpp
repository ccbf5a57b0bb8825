#include "app/mainwindow/tabsettings.h"

#include "core/text/textutils.h"
#include "forest/catalogue/catalogueitem.h"

#include "gui/grids/fieldgrid.h"
#include "gui/grids/recordgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

using enum TDruhPrvku;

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

}  // namespace

TKartaNastaveni::TKartaNastaveni(TKontextKarty& k, QWidget* parent)
    : TKarta(k, "TabSNastav", kNastaveni, parent)
{
}

bool TKartaNastaveni::Opust()
{
    Kontext().UlozNastaveniCelku();
    return true;
}

void TKartaNastaveni::Vstup() { Kontext().ZobrazNastaveniCelku(); }

void TKartaNastaveni::NastaveniTisku(TNastaveniTisku& n) const
{
    if (auto* e = Najdi<QLineEdit>("EdFontTisku")) n.font = e->text();
    if (auto* e = Najdi<QLineEdit>("EdMerZobrKnihyX")) n.meritkoX = e->text();
    if (auto* e = Najdi<QLineEdit>("EdMerZobrKnihyY")) n.meritkoY = e->text();
}

void TKartaNastaveni::ZobrazNastaveni(const TpolozkaSeznamuCelku& item)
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

void TKartaNastaveni::UlozNastaveni(TpolozkaSeznamuCelku& item) const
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
