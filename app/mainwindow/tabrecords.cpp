#include "app/mainwindow/tabrecords.h"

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

}  // namespace

TKartaEvidence::TKartaEvidence(TKontextKarty& k, QWidget* parent)
    : TKarta(k, "TabSEvidence", kEvidence, parent)
{
}

void TKartaEvidence::Vstup() { Kontext().PreZobraz(); }
