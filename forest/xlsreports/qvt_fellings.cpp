// The plain lists of the report set: planned cleanings and thinnings (with
// their totals), large fellings, fellings by reason, mature storeys,
// clearings, felling volumes by species, afforestation tasks and the two
// stand selection lists; one or two rows per item.
#include "forest/xlsreports/qvtlayouts.h"

#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "forest/stats/statistics.h"
#include "forest/unit/lesnicelek.h"
#include "forest/xlsreports/qvt_listcells.h"
#include "platform/ui/userinteraction.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/reports.h"

#include <QFileInfo>

#include <array>
#include <span>

namespace dx::xlsreports {

using namespace dx::workbook;
using namespace dx::xlsreports::listcells;

namespace {

const QString kZacatek = QStringLiteral("Zacatek");
const QString kKonec = QStringLiteral("konec");

// The designation of a storey at "Zacatek" row offset r, column offsets 0
// to 4: compartment, sub-compartment, stand, stand group, storey.
void ZapisOznaceni(TElement* it, int r)
{
    ExcelWriteTextAtName(kZacatek, r, 0, Cele(it, "NOdd"));
    ExcelWriteTextAtName(kZacatek, r, 1, Text(it, "NDil"));
    ExcelWriteTextAtName(kZacatek, r, 2, Text(it, "NPor"));
    ExcelWriteTextAtName(kZacatek, r, 3, Text(it, "NPSK"));
    ExcelWriteTextAtName(kZacatek, r, 4, Text(it, "NEtaz"));
}

// ---- cleanings and thinnings -------------------------------------------------------------------

// One row per storey from the anchor row itself, each grown at "konec"
// first; an empty row with a thick line under it, then the total of the
// measure's and the stand groups' areas.
void Probirky(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    double p = 0, q = 0;
    for (int i = 0; i < set.Count(); ++i) {
        TElement* it = Polozka(set, i);
        ExcelInsertRowAtName(kKonec);
        ZapisOznaceni(it, i);
        const double prob = Cislo(it, "NPlochaProb");
        const double psk = Cislo(it, "NPSK_P");
        ExcelWriteNumberAtName(kZacatek, i, 5, prob);
        ExcelWriteNumberAtName(kZacatek, i, 6, psk);
        p += prob;
        q += psk;
    }
    const int n = set.Count();
    ExcelBottomBorderAtName(kZacatek, n, -1, 4, 14);
    ExcelInsertRowAtName(kKonec);
    ExcelWriteTextAtName(kZacatek, n + 1, -1, QStringLiteral("Celkem :"));
    ExcelWriteNumberAtName(kZacatek, n + 1, 5, p);
    ExcelWriteNumberAtName(kZacatek, n + 1, 6, q);
    VyplnPoleCelku(unit);
}

// ---- fellings ----------------------------------------------------------------------------------------

// The lists below write into the room the template leaves below "Zacatek";
// no row is inserted.
void VelkeTezby(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    for (int i = 0; i < set.Count(); ++i) {
        TElement* it = Polozka(set, i);
        ZapisOznaceni(it, i);
        ExcelWriteTextAtName(kZacatek, i, 5, Cele(it, "NVEK"));
        ExcelWriteTextAtName(kZacatek, i, 6, Cele(it, "NProcentoTezby"));
        ExcelWriteNumberAtName(kZacatek, i, 7, Cislo(it, "NPlochaDleProcenta"));
        ExcelWriteNumberAtName(kZacatek, i, 8, Cislo(it, "NPlochaTezby"));
        ExcelWriteTextAtName(kZacatek, i, 9, Cele(it, "NObjemTezby"));
    }
    VyplnPoleCelku(unit);
}

// Two rows per storey: its felling, and the reason's text below it. The
// name "neuvedene_HS" lists the management sets the code list keeps out of
// these reports.
void DuvodyTezby(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    for (int i = 0; i < set.Count(); ++i) {
        TElement* it = Polozka(set, i);
        const int r = 2 * i;
        ZapisOznaceni(it, r);
        ExcelWriteTextAtName(kZacatek, r, 5, Cele(it, "NVEK"));
        ExcelWriteTextAtName(kZacatek, r, 6, Text(it, "NHS"));
        ExcelWriteTextAtName(kZacatek, r, 7, Text(it, "NDUVOD"));
        ExcelWriteNumberAtName(kZacatek, r, 8, Cislo(it, "NPlochaTezby"));
        ExcelWriteTextAtName(kZacatek, r, 9, Cele(it, "NObjemTezby"));
        ExcelWriteTextAtName(kZacatek, r + 1, 1, QStringLiteral("Důvod:") + Text(it, "NDuvTxt"));
    }
    VyplnPoleCelku(unit);
    TCiselKavra* ciselniky = unit.CiselKavra();
    TCisHsMN* hs = ciselniky ? ciselniky->cisHsMN() : nullptr;
    ExcelWriteTextAtName(QStringLiteral("neuvedene_HS"), 0, 0,
        QStringLiteral("Neuvedené HS: ") + (hs ? hs->HScoNejdouDoSestavDTO() : QString()));
}

// The fellings by reason are written only where their template is.
bool MaSablonu(TLesniCelek&, TStatistikaMN&, const TVystupQVT& vystup)
{
    return QFileInfo::exists(ReportTemplatePath(ReportProgramFolder(), QLatin1String(vystup.sablona)));
}

// Mature storeys of stocking up to 6, by management set and designation.
void MytEtZakm6(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    set.setridPodlePropertyString(QStringLiteral("HSODDDILPOR"), true);
    for (int i = 0; i < set.Count(); ++i) {
        TElement* it = Polozka(set, i);
        ExcelWriteTextAtName(kZacatek, i, -1, Text(it, "NHS"));
        ZapisOznaceni(it, i);
        ExcelWriteTextAtName(kZacatek, i, 5, Cele(it, "NZAKM"));
        ExcelWriteNumberAtName(kZacatek, i, 6, Cislo(it, "NPSK_P"));
        ExcelWriteTextAtName(kZacatek, i, 7, Cele(it, "NZas_Celk"));
        ExcelWriteNumberAtName(kZacatek, i, 8, Cislo(it, "NPlochaTezby"));
        ExcelWriteTextAtName(kZacatek, i, 9, Cele(it, "NObjemTezby"));
    }
    VyplnPoleCelku(unit);
}

void Holiny(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    for (int i = 0; i < set.Count(); ++i) {
        TElement* it = Polozka(set, i);
        ZapisOznaceni(it, i);
        ExcelWriteNumberAtName(kZacatek, i, 5, Cislo(it, "NEtaz_PP1"));
    }
    VyplnPoleCelku(unit);
}

// Felling volumes by species and age class, the mean diameters rounded.
void KubikyTezbyDleDrevin(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    VyplnPoleCelku(unit);
    ExcelWriteCellFormula(3, 4, QStringLiteral("Těžby dle dřevin a věkových stupňů"));
    for (int i = 0; i < set.Count(); ++i) {
        TElement* it = Polozka(set, i);
        const int r = i + 1;
        ExcelWriteTextAtName(kZacatek, r, 0, Text(it, "Drev"));
        ExcelWriteTextAtName(kZacatek, r, 1, Cele(it, "Vek_st"));
        ExcelWriteTextAtName(kZacatek, r, 2, Cele(it, "Objem_TezSkut"));
        ExcelWriteTextAtName(kZacatek, r, 3, Zaokrouhlene(Cislo(it, "PrumTloustka")));
        ExcelWriteTextAtName(kZacatek, r, 4, Cele(it, "ObjemTezDleProc"));
        ExcelWriteTextAtName(kZacatek, r, 5, Zaokrouhlene(Cislo(it, "PrumTloustkaSpoc")));
    }
}

// ---- by absolute rows ----------------------------------------------------------------------------------

// A column of a list written by absolute row: the property and its form.
enum class TForma { Text, Cele, Cislo, CisloBezNuly };
struct TSloupec {
    int sloupec;
    const char* vlastnost;
    TForma forma;
};

void ZapisRadek(TElement* it, int r, std::span<const TSloupec> sloupce)
{
    for (const TSloupec& s : sloupce) {
        switch (s.forma) {
        case TForma::Text:
            ExcelWriteCellText(r, s.sloupec, Text(it, s.vlastnost));
            break;
        case TForma::Cele:
            ExcelWriteCellText(r, s.sloupec, Cele(it, s.vlastnost));
            break;
        case TForma::Cislo:
            ExcelWriteCellNumber(r, s.sloupec, false, Cislo(it, s.vlastnost));
            break;
        case TForma::CisloBezNuly:
            ExcelWriteCellNumber(r, s.sloupec, true, Cislo(it, s.vlastnost));
            break;
        }
    }
}

constexpr TSloupec kZalesneni[] = {{1, "NOrg_Ur1", TForma::Cele}, {2, "NOrg_Ur2", TForma::Cele},
    {3, "NOdd", TForma::Cele}, {4, "NDil", TForma::Text}, {5, "NPor", TForma::Text},
    {6, "NPSK", TForma::Text}, {7, "NEtaz", TForma::Text}, {8, "NPSK_P", TForma::Cislo},
    {9, "NStareOzn", TForma::Text}, {10, "NZAL_DRUH", TForma::Text}, {11, "NZAL_DR", TForma::Text},
    {12, "NZAL_DR_P", TForma::Cele}, {13, "NZAL_P", TForma::Cislo}, {14, "NHS", TForma::Text},
    {15, "NLES_OBL", TForma::Text}, {16, "NLES_PODOBL", TForma::Text}, {17, "NLT", TForma::Text},
    {18, "NCIL_HS", TForma::Text}, {19, "NLVS", TForma::Cele}, {20, "NMZD", TForma::Cele}};

// Afforestation tasks from row 2 under the template's head; the field
// names are not filled.
void UkolyZalesneni(TLesniCelek&, TStatistikaMN& set, const TVystupQVT&)
{
    for (int i = 0; i < set.Count(); ++i) ZapisRadek(Polozka(set, i), i + 2, kZalesneni);
}

constexpr TSloupec kVyberBolvek[]
    = {{1, "nOddeleni", TForma::Cele}, {2, "nDilec", TForma::Text}, {3, "nPorost", TForma::Text},
        {4, "nPsk", TForma::Text}, {5, "nPSK_P", TForma::Cislo}, {6, "nEtaz", TForma::Text},
        {7, "nEtaz_PP", TForma::Cislo}, {8, "nEtaz_PS", TForma::Cislo}, {9, "nKateg", TForma::Text},
        {10, "nZvl_St", TForma::Text}, {11, "nLT", TForma::Text}, {12, "nKU_KOD", TForma::Cele},
        {13, "nKU_NAZ", TForma::Text}, {14, "nHS", TForma::Text}, {15, "nVek", TForma::Cele},
        {16, "nZakm", TForma::Cele}, {17, "nZAS_HA", TForma::Cele}, {18, "nZAS_CEL", TForma::Cele},
        {19, "nTV_NAL", TForma::Text}, {20, "nTV_POC", TForma::Cele}, {21, "nTV_ZAS", TForma::Cele},
        {22, "nTV_P", TForma::Cislo}, {23, "nTEZ_PROC", TForma::Cele}, {24, "nOBMYTI", TForma::Cele},
        {25, "nOBN_DOBA", TForma::Cele}, {26, "nTO_P", TForma::CisloBezNuly}, {27, "nTO_ZAS", TForma::Cele},
        {28, "nPRO_NAL", TForma::Text}, {29, "nPRO_POC", TForma::Cele}, {30, "nPRO_P", TForma::CisloBezNuly},
        {31, "nZAL_DRUH", TForma::Text}, {32, "nZAL_P", TForma::CisloBezNuly}, {33, "nMZD", TForma::Text}};

constexpr TSloupec kVyberBolvekDreviny[] = {{34, "nDR_ZKR", TForma::Text}, {35, "nZAST", TForma::Cele},
    {36, "nTLOUSTKA", TForma::Cele}, {37, "nVYSKA", TForma::Cele}, {38, "nCIL_HS", TForma::Cele},
    {39, "nLES_OBL", TForma::Text}, {40, "nORG_UROVEN", TForma::Text}, {41, "nORP", TForma::Cele},
    {42, "nGen_KLAS", TForma::Text}, {43, "nBON_A", TForma::Cele}, {44, "nSkody", TForma::Cele}};

// The stand selection lists: model row 5 copied to each row from row 7,
// the model rows removed at the end so that the list starts at row 5.
void VyberPorostu(TStatistikaMN& set, bool dreviny)
{
    int r = 7;
    for (int i = 0; i < set.Count(); ++i, ++r) {
        TElement* it = Polozka(set, i);
        ExcelCopyRow40(5, r);
        ZapisRadek(it, r, kVyberBolvek);
        if (dreviny) ZapisRadek(it, r, kVyberBolvekDreviny);
    }
    ExcelDeleteRowsTracked(5, 6, r);
}

// The unit's code, name and period go into the named cells of the head,
// as in every other list of the set.
void VybLHPBolvek(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    VyplnPoleCelku(unit);
    VyberPorostu(set, false);
}

void VybLHPBolvekDreviny(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    ui::ui().message(QStringLiteral("VybLHPBolvekDrevinyMN.count=") + QString::number(set.Count()));
    VyplnPoleCelku(unit);
    VyberPorostu(set, true);
}

}  // namespace

void RegisterFellingListLayouts()
{
    for (int cislo = 11; cislo <= 16; ++cislo) RegistrujRozvrzeniQVT(cislo, Probirky);
    RegistrujRozvrzeniQVT(17, VelkeTezby);
    for (int cislo = 18; cislo <= 20; ++cislo) RegistrujRozvrzeniQVT(cislo, DuvodyTezby, MaSablonu);
    RegistrujRozvrzeniQVT(21, MytEtZakm6);
    RegistrujRozvrzeniQVT(22, Holiny);
    RegistrujRozvrzeniQVT(33, KubikyTezbyDleDrevin);
    RegistrujRozvrzeniQVT(40, UkolyZalesneni);
    RegistrujRozvrzeniQVT(63, VybLHPBolvek);
    RegistrujRozvrzeniQVT(64, VybLHPBolvekDreviny);
}

}  // namespace dx::xlsreports
