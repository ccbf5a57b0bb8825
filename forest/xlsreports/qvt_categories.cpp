// The tables of stands and storeys by forest category, management set,
// district and administration, forest type and organisation unit: outputs
// porPoKtg, porPoKtgBzlJp, SoubPoKtg, EtKtgHS, SoubPoRevirech, HS_LT,
// CIL_HS_LT and OddOrgUr of the report set. Each fills the unit's field names
// after its rows.
#include "forest/xlsreports/qvtlayouts.h"

#include "forest/stats/categorylists.h"
#include "forest/stats/statistics.h"
#include "forest/xlsreports/qvt_listcells.h"
#include "platform/workbook/excel.h"

#include <array>
#include <cmath>

namespace dx::xlsreports {

using namespace dx::workbook;
using namespace dx::xlsreports::listcells;

namespace {

const QString kZacatek = QStringLiteral("Zacatek");
const QString kKonec = QStringLiteral("konec");

// The thick line under the group rows.
constexpr int kSilna = 4;

// ---- stands by category -----------------------------------------------------------------------

// One row per stand and category, each inserted at "konec" before it is
// written one row further below "Zacatek".
void PorostyPoKategoriich(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    for (int i = 0; i < set.Count(); ++i) {
        TElement* it = Polozka(set, i);
        ExcelInsertRowAtName(kKonec);
        ExcelWriteTextAtName(kZacatek, i + 1, 0, Text(it, "NKategorie"));
        ExcelWriteTextAtName(kZacatek, i + 1, 1, Cele(it, "NOdd"));
        ExcelWriteTextAtName(kZacatek, i + 1, 2, Text(it, "NDil"));
        ExcelWriteTextAtName(kZacatek, i + 1, 3, Text(it, "NPor"));
        ExcelWriteNumberAtName(kZacatek, i + 1, 4, Cislo(it, "NPlocha"));
        ExcelWriteNumberAtName(kZacatek, i + 1, 5, Cislo(it, "NPrekryv"));
    }
    VyplnPoleCelku(unit);
}

// The same split into stand land, non-forest land, other plots and the
// whole land, the areas left of the overlaps (column offset 8 stays as the
// template has it), below the name "kk".
void PorostyPoKategoriichBzlJp(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    const QString kk = QStringLiteral("kk");
    static const std::array<std::pair<int, const char*>, 8> plochy
        = {{{4, "NPlochaPorostni"}, {5, "NPlochaBZL"}, {6, "NPlochaJP"}, {7, "NPlochaPUPFL"},
            {9, "NPrekryvPorostni"}, {10, "NPrekryvBZL"}, {11, "NPrekryvJP"}, {12, "NPrekryvPUPFL"}}};
    for (int i = 0; i < set.Count(); ++i) {
        TElement* it = Polozka(set, i);
        ExcelInsertRowAtName(kKonec);
        ExcelWriteTextAtName(kk, i + 1, 0, Text(it, "NKategorie"));
        ExcelWriteTextAtName(kk, i + 1, 1, Cele(it, "NOdd"));
        ExcelWriteTextAtName(kk, i + 1, 2, Text(it, "NDil"));
        ExcelWriteTextAtName(kk, i + 1, 3, Text(it, "NPor"));
        for (const auto& [sloupec, vlastnost] : plochy)
            ExcelWriteNumberAtName(kk, i + 1, sloupec, Cislo(it, vlastnost));
    }
    VyplnPoleCelku(unit);
}

// ---- storeys by category and management set, district and administration ------------------------

// The summaries of storey areas: one row per run of storeys of the same
// group (the set sorted by key first), numbered from 0 but for the last,
// from row offset 7 below "Zacatek". `jinaSkupina` tells whether item i + 1
// starts another group; `skupina` writes the group's texts of item i.
template <class JinaSkupina, class Skupina>
void SouhrnSkupin(TStatistikaMN& set, const char* klic, JinaSkupina jinaSkupina, Skupina skupina)
{
    set.setridPodlePropertyString(QLatin1String(klic), true);
    int n = 0;
    double suma = 0;
    for (int i = 0; i < set.Count(); ++i) {
        TElement* it = Polozka(set, i);
        suma += Cislo(it, "NEtaz_PP1");
        const bool posledni = i == set.Count() - 1;
        if (!posledni && !jinaSkupina(it, Polozka(set, i + 1))) continue;
        ExcelInsertRowAtName(kKonec);
        if (!posledni) ExcelWriteTextAtName(kZacatek, n + 7, 0, QString::number(n));
        skupina(it, n + 7);
        ExcelWriteNumberAtName(kZacatek, n + 7, 6, suma);
        suma = 0;
        ++n;
    }
}

void SoubPoKtg(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    SouhrnSkupin(
        set, "NhsNktg",
        [](TElement* a, TElement* b) {
            return Text(a, "NKtg") != Text(b, "NKtg") || Text(a, "NHS") != Text(b, "NHS");
        },
        [](TElement* it, int r) {
            ExcelWriteTextAtName(kZacatek, r, 1, QStringLiteral("Za kategorii"));
            ExcelWriteTextAtName(kZacatek, r, 2, Text(it, "NKtg"));
            ExcelWriteTextAtName(kZacatek, r, 3, QStringLiteral("Hosp.soubor"));
            ExcelWriteTextAtName(kZacatek, r, 4, Text(it, "NHS"));
        });
    VyplnPoleCelku(unit);
}

void SoubPoRevirech(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    SouhrnSkupin(
        set, "NhsNRevir",
        [](TElement* a, TElement* b) {
            return Text(a, "NSprava") != Text(b, "NSprava") || Text(a, "NRevir") != Text(b, "NRevir")
                || Text(a, "NHS") != Text(b, "NHS");
        },
        [](TElement* it, int r) {
            ExcelWriteTextAtName(kZacatek, r, 1, QStringLiteral("Správa: ") + Text(it, "NSprava"));
            ExcelWriteTextAtName(kZacatek, r, 2, QStringLiteral("Revír: ") + Text(it, "NRevir"));
            ExcelWriteTextAtName(kZacatek, r, 3, QStringLiteral("Hosp.soubor"));
            ExcelWriteTextAtName(kZacatek, r, 4, Text(it, "NHS"));
        });
    VyplnPoleCelku(unit);
}

// The storeys themselves in the set's order (that of SoubPoKtg when it ran
// before), with a subtotal after each run of storeys of the same category
// and management set. An empty set has no group: no row is written.
void EtKtgHS(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    int r = 0;
    double suma = 0;
    QString kategorie, soubor;

    auto WriteKtgHsSubtotalRow = [&] {
        ExcelBottomBorderAtName(kZacatek, r, -1, kSilna, 14);
        ExcelInsertRowAtName(kKonec);
        ExcelWriteTextAtName(kZacatek, r + 1, 0, QStringLiteral("Za kategorii:"));
        ExcelWriteTextAtName(kZacatek, r + 1, 1, kategorie);
        ExcelWriteTextAtName(kZacatek, r + 1, 2, QStringLiteral("Hosp.soub.:"));
        ExcelWriteTextAtName(kZacatek, r + 1, 3, soubor);
        ExcelWriteNumberAtName(kZacatek, r + 1, 9, suma);
        suma = 0;
        ++r;
        ExcelBottomBorderAtName(kZacatek, r, -1, kSilna, 14);
    };

    if (set.Count() == 0) {
        VyplnPoleCelku(unit);
        return;
    }
    kategorie = Text(Polozka(set, 0), "NKtg");
    soubor = Text(Polozka(set, 0), "NHS");
    for (int k = 0; k < set.Count();) {
        ExcelInsertRowAtName(kKonec);
        TElement* it = Polozka(set, k);
        if (Text(it, "NHS") != soubor || Text(it, "NKtg") != kategorie) {
            WriteKtgHsSubtotalRow();
            soubor = Text(it, "NHS");
            kategorie = Text(it, "NKtg");
            continue;  // the same storey again, in the new group
        }
        ExcelWriteTextAtName(kZacatek, r + 1, 1, Text(it, "NKtg"));
        ExcelWriteTextAtName(kZacatek, r + 1, 3, Text(it, "NHS"));
        ExcelWriteTextAtName(kZacatek, r + 1, 4, Cele(it, "NOdd"));
        ExcelWriteTextAtName(kZacatek, r + 1, 5, Text(it, "NDil"));
        ExcelWriteTextAtName(kZacatek, r + 1, 6, Text(it, "NPor"));
        ExcelWriteTextAtName(kZacatek, r + 1, 7, Text(it, "NPSK"));
        ExcelWriteTextAtName(kZacatek, r + 1, 8, Text(it, "NEtaz"));
        ExcelWriteNumberAtName(kZacatek, r + 1, 9, Cislo(it, "NEtaz_PP1"));
        suma += Cislo(it, "NEtaz_PP1");
        ++k;
        ExcelInsertRowAtName(kKonec);
        ++r;
    }
    WriteKtgHsSubtotalRow();
    VyplnPoleCelku(unit);
}

// Output 5 reads the set under its summary switch, output 6 under its
// storey switch.
bool VyberSoubPoKtg(TLesniCelek&, TStatistikaMN& set, const TVystupQVT&)
{
    auto* s = dynamic_cast<TEtazeDleKtgHSMN*>(&set);
    return s ? s->ProvadetVypocetSum() : set.ProvadetVypocet;
}

bool VyberEtKtgHS(TLesniCelek&, TStatistikaMN& set, const TVystupQVT&)
{
    auto* s = dynamic_cast<TEtazeDleKtgHSMN*>(&set);
    return s ? s->ProvadetVypocetEt() : set.ProvadetVypocet;
}

// ---- areas by management set and forest type --------------------------------------------------------

// A share of the total in per cent; nothing when the total is zero (a
// share of nothing is no number).
void ZapisPodil(int row, int column, double value, double total)
{
    if (std::fabs(total) < 0.00001) return;
    ExcelWriteCellNumber(row, column, true, value / total * 100);
}

// Model rows 5 and 6, data from row 7; each row the forest type's area and
// share, and in the row of the last type of a series or management set
// that group's total and share to the right. Row 4 holds the total three
// times with 100 per cent.
void PlochyLesnichTypu(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    set.setridPodlePropertyString(QStringLiteral("CHS_LT"), true);
    const double t = set.Suma(QStringLiteral("nPlocha"));
    for (int c : {2, 5, 8}) {
        ExcelWriteCellNumber(4, c, true, t);
        ZapisPodil(4, c + 1, t, t);
    }
    double s = 0, h = 0;
    int r = 7;
    for (int i = 0; i < set.Count(); ++i) {
        TElement* it = Polozka(set, i);
        r = i + 7;
        ExcelCopyRow40(5, r);
        if (h < 0.0001) ExcelBottomBorderAt(r - 1, 1, 3, 9);
        const double plocha = Cislo(it, "nPlocha");
        ExcelWriteCellText(r, 1, Text(it, "nCHS") + QLatin1Char('-') + Text(it, "nLT"));
        ExcelWriteCellNumber(r, 2, true, plocha);
        ZapisPodil(r, 3, plocha, t);
        s += plocha;
        h += plocha;
        TElement* dalsi = i + 1 < set.Count() ? Polozka(set, i + 1) : nullptr;
        if (!dalsi || Text(dalsi, "nSLT") != Text(it, "nSLT")) {
            ExcelWriteCellText(r, 4, Text(it, "nCHS") + QLatin1Char('-') + Text(it, "nSLT"));
            ExcelWriteCellNumber(r, 5, true, s);
            ZapisPodil(r, 6, s, t);
            s = 0;
        }
        if (!dalsi || Text(dalsi, "nCHS") != Text(it, "nCHS")) {
            ExcelWriteCellText(r, 7, Text(it, "nCHS"));
            ExcelWriteCellNumber(r, 8, true, h);
            ZapisPodil(r, 9, h, t);
            h = 0;
        }
    }
    ExcelBottomBorderAt(set.Count() + 6, 1, 3, 9);
    ExcelDeleteRowsTracked(5, 6, r);
    ExcelBottomBorderAt(4, 1, 3, 9);
    VyplnPoleCelku(unit);
}

// ---- compartments by organisation unit ----------------------------------------------------------

constexpr std::array<const char*, 7> kPlochyOdd
    = {"NPorostniPuda", "NPlBezlesi", "NLesniPuda", "NPlJinePoz", "NPlPUPFL", "NPlOstatni", "NPlCelk"};
using TSumy = std::array<double, kPlochyOdd.size()>;

// The compartments sorted by administration, district and compartment, a
// total after each district and administration and one for the unit; every
// row grows at "konec" first. An empty set writes no row.
void OddeleniPoOrgUrovnich(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    set.setridPodlePropertyString(QStringLiteral("ORG1ORG2ODD"), true);
    if (set.Count() == 0) {
        VyplnPoleCelku(unit);
        return;
    }
    int r = 0;
    TSumy revir {}, sprava {}, lhc {};
    auto ZapisSumy = [&](TSumy& sumy) {
        for (size_t c = 0; c < sumy.size(); ++c) ExcelWriteNumberAtName(kZacatek, r, int(c) + 3, sumy[c]);
    };
    auto Celkem = [&](const QString& text, TSumy& sumy, const QString* a, const QString* d) {
        ExcelBottomBorderAtName(kZacatek, r, -1, kSilna, 11);
        ExcelInsertRowAtName(kKonec);
        ++r;
        ExcelWriteTextAtName(kZacatek, r, -1, text);
        if (a) ExcelWriteTextAtName(kZacatek, r, 0, *a);
        if (d) ExcelWriteTextAtName(kZacatek, r, 1, *d);
        ZapisSumy(sumy);
        sumy = {};
        ExcelBottomBorderAtName(kZacatek, r, -1, kSilna, 11);
    };

    QString a = Cele(Polozka(set, 0), "NORG_UROVEN1");
    QString d = Cele(Polozka(set, 0), "NORG_UROVEN2");
    for (int k = 0; k < set.Count();) {
        TElement* it = Polozka(set, k);
        const QString ia = Cele(it, "NORG_UROVEN1");
        const QString id = Cele(it, "NORG_UROVEN2");
        if (ia == a && id == d) {
            ExcelInsertRowAtName(kKonec);
            ++r;
            ExcelWriteTextAtName(kZacatek, r, 0, ia);
            ExcelWriteTextAtName(kZacatek, r, 1, id);
            ExcelWriteTextAtName(kZacatek, r, 2, Cele(it, "NOdd"));
            for (size_t c = 0; c < kPlochyOdd.size(); ++c) {
                const double v = Cislo(it, kPlochyOdd[c]);
                ExcelWriteNumberAtName(kZacatek, r, int(c) + 3, v);
                revir[c] += v;
                sprava[c] += v;
                lhc[c] += v;
            }
            ++k;
            continue;
        }
        Celkem(QStringLiteral("Za revír:"), revir, &a, &d);
        d = id;
        if (ia != a) {
            Celkem(QStringLiteral("Za správu:"), sprava, &a, nullptr);
            a = ia;
        }
    }
    Celkem(QStringLiteral("Za revír:"), revir, &a, &d);
    Celkem(QStringLiteral("Za správu:"), sprava, &a, nullptr);
    Celkem(QStringLiteral("Za LHC:"), lhc, nullptr, nullptr);
    VyplnPoleCelku(unit);
}

}  // namespace

void RegisterCategoryTableLayouts()
{
    RegistrujRozvrzeniQVT(1, PorostyPoKategoriich);
    RegistrujRozvrzeniQVT(2, PorostyPoKategoriichBzlJp);
    RegistrujRozvrzeniQVT(5, SoubPoKtg, VyberSoubPoKtg);
    RegistrujRozvrzeniQVT(6, EtKtgHS, VyberEtKtgHS);
    RegistrujRozvrzeniQVT(7, SoubPoRevirech);
    RegistrujRozvrzeniQVT(8, PlochyLesnichTypu);
    RegistrujRozvrzeniQVT(9, PlochyLesnichTypu);
    RegistrujRozvrzeniQVT(10, OddeleniPoOrgUrovnich);
}

}  // namespace dx::xlsreports
