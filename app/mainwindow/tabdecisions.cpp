#include "app/mainwindow/tabdecisions.h"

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

}  // namespace

TKartaDokumenty::TKartaDokumenty(TKontextKarty& k, QWidget* parent)
    : TKarta(k, "TabSDokumenty", kDokumenty, parent)
{
}
TKartaRozhodnuti::TKartaRozhodnuti(TKontextKarty& k, QWidget* parent)
    : TKarta(k, "TabSRozh", kRozhodnuti, parent)
{
}

TStringGridMuj* TKartaDokumenty::PagConDokumActivePage() const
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

bool TKartaDokumenty::Opust()
{
    TStringGridMuj* grid = PagConDokumActivePage();
    if (!grid || !grid->VybiraloSe() || grid->LRow() < 1) return true;
    grid->DoExitPublic();
    // Moving to the decision row's stand group comes with the decisions
    // tab; the window is repainted.
    Kontext().Repaint();
    return true;
}

void TKartaDokumenty::Vstup()
{
    if (TStringGridMuj* grid = PagConDokumActivePage()) {
        grid->setFocus();
        grid->SetVybiraloSe(false);
    }
    // The unit's decision rows come with the decisions tab.
    if (auto* label = Najdi<QLabel>("Label14")) label->setText(QStringLiteral("nic"));
    Kontext().PreZobraz();
}

bool TKartaRozhodnuti::Opust()
{
    if (auto* grid = Najdi<TStringGridMuj>("StGrmRadRozhod"); grid && grid->LRow() > 0) {
        grid->DoExitPublic();
        Kontext().Repaint();
    }
    return true;
}

void TKartaRozhodnuti::Vstup()
{
    auto* grid = Najdi<TStringGridMuj>("StGrmRadRozhod");
    if (grid) grid->SetVybiraloSe(false);
    Kontext().PreZobraz();
    if (grid) grid->setFocus();
}
