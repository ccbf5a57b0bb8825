#include "app/mainwindow/tabowners.h"

#include "forest/records/owners.h"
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

namespace {

using enum TDruhPrvku;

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

// ---- the forest managers ----------------------------------------------------------------------

TKartaOLH::TKartaOLH(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSOLH", kOLH, parent) { }
