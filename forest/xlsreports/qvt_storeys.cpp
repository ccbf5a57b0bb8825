// The growing-stock tables of the report set: storeys by stock-determination
// method, storeys of the first age class (with their species), storeys of
// multi-storey stands by age class, species volumes per tree, increments by
// category, the age-height table with its site classes, areas and volumes
// by age class, and bark peeling by species and age class.
//
// The lists are written relative to the name "Zacatek" (column offset -1 is
// the column left of it); the age-class tables by absolute cells, with the
// template's model rows copied for each line.
#include "forest/xlsreports/fieldnames.h"
#include "forest/xlsreports/qvtlayouts.h"

#include "forest/mensuration/growthcurves.h"
#include "forest/records/records.h"
#include "forest/stats/ageclasses.h"
#include "forest/stats/damagestats.h"
#include "forest/stats/increments.h"
#include "forest/stats/selection.h"
#include "forest/stats/spruceheights.h"
#include "forest/stats/stocklists.h"
#include "forest/stats/storeylists.h"
#include "forest/unit/lesnicelek.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/reports.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cmath>
#include <vector>

namespace dx::xlsreports {

using namespace dx::workbook;

namespace {

const QString kZacatek = QStringLiteral("Zacatek");

QString PoleLHC(TLesniCelek& unit, const char* field)
{
    TLHC* lhc = unit.LHC();
    const QString name = QLatin1String(field);
    return lhc && lhc->HasPropertyByName(name) ? lhc->GetPropertyStringByName(name) : QString();
}

QString RadekLHC(TLesniCelek& unit)
{
    return PoleLHC(unit, "LHC_KOD") + QStringLiteral(" - ") + PoleLHC(unit, "LHC_NAZ");
}

void VyplnNazvyPoli(TLesniCelek& unit) { VyplnJmenaZPristupu(unit); }

// The items of the set that are of the class, in set order.
template <class T> std::vector<T*> Prvky(TStatistikaMN& set)
{
    std::vector<T*> out;
    out.reserve(size_t(set.Count()));
    for (int i = 0; i < set.Count(); ++i)
        if (auto* t = dynamic_cast<T*>(set.Get(i))) out.push_back(t);
    return out;
}

// Rounded to the nearest whole number, halves to the even neighbour.
qint64 Zaokrouhli(double v)
{
    if (!std::isfinite(v)) return 0;
    return qint64(std::nearbyint(v));
}

// A row of a list at "Zacatek": texts, whole numbers and numbers by column
// offset.
void Text(int r, int c, const QString& text) { ExcelWriteTextAtName(kZacatek, r, c, text); }
void Cislo(int r, int c, double value) { ExcelWriteNumberAtName(kZacatek, r, c, value); }

// The thick lines above and below a total row at offset r.
void CaryCelku(int r, int cells)
{
    ExcelBottomBorderAtName(kZacatek, r - 1, -1, 4, cells);
    ExcelBottomBorderAtName(kZacatek, r, -1, 4, cells);
}

// The designation of a storey from column offset 0: compartment,
// sub-compartment, stand, stand group, storey.
void Oznaceni(
    int r, qint32 odd, const QString& dil, const QString& por, const QString& psk, const QString& etaz)
{
    Cislo(r, 0, odd);
    Text(r, 1, dil);
    Text(r, 2, por);
    Text(r, 3, psk);
    Text(r, 4, etaz);
}

// ---- storeys by stock-determination method ----------------------------------------------

void ZpusobZjisteniZasoby(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    set.setridPodlePropertyString(QStringLiteral("M_Z_ZASOBYOddDilPorPSK"), true);
    const auto items = Prvky<TZpusobZjZasob>(set);
    int r = 0;
    double soucet = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const TZpusobZjZasob& z = *items[i];
        Cislo(r, 0, z.NM_Z_ZASOBY);
        Cislo(r, 1, z.NOdd);
        Text(r, 2, z.NDil);
        Text(r, 3, z.NPor);
        Text(r, 4, z.NPSK);
        Text(r, 5, z.NEtaz);
        Cislo(r, 6, z.NPSK_P);
        soucet += z.NPSK_P;
        ++r;
        const bool posledni = i + 1 == items.size();
        if (posledni || items[i + 1]->NM_Z_ZASOBY != z.NM_Z_ZASOBY) {
            CaryCelku(r, 14);
            Text(r, -1, QStringLiteral("Součet za způsob zj.zás. %1").arg(z.NM_Z_ZASOBY));
            Cislo(r, 6, soucet);
            soucet = 0;
            if (!posledni) r += 2;
        }
    }
    VyplnNazvyPoli(unit);
}

// ---- storeys of the first age class with their species --------------------------------------

void EtazeStupne1Dreviny(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    ExcelWriteCellText(3, 5, QStringLiteral("První věkový stupeň dle dřevin"));
    int r = 0;
    double a = 0, b = 0;
    const auto items = Prvky<TEtazStup1Drev>(set);
    for (size_t i = 0; i < items.size(); ++i) {
        const TEtazStup1Drev& d = *items[i];
        if (d.tisknoutVse) {
            if (i > 0) ExcelBottomBorderAtName(kZacatek, r - 1, 0, 1, 12);
            Oznaceni(r, d.NOdd, d.NDil, d.NPor, d.NPSK, d.NEtaz);
            Cislo(r, 5, d.NVek);
            Cislo(r, 6, d.StZakm);
            Cislo(r, 7, d.NPSK_P);
            Cislo(r, 8, d.NEtaz_PS1);
            a += d.NPSK_P;
            b += d.NEtaz_PS1;
        }
        Text(r, 9, d.StDrev);
        Cislo(r, 10, d.StZast);
        Cislo(r, 11, d.StVyska);
        ++r;
    }
    ExcelBottomBorderAtName(kZacatek, r - 1, -1, 4, 13);
    ExcelBottomBorderAtName(kZacatek, r, -1, 4, 13);
    Text(r, 0, QStringLiteral("Celkem : "));
    Cislo(r, 7, a);
    Cislo(r, 8, b);
    VyplnNazvyPoli(unit);

    // The species of the storeys with their areas and shares.
    auto* list = dynamic_cast<TEtazStup1DrevMN*>(&set);
    if (!list) return;
    r += 2;
    Text(r, 6, QStringLiteral("Celkem po dřevinách: "));
    Text(r, 9, QStringLiteral("Dřev: "));
    Text(r, 10, QStringLiteral("Plocha "));
    Text(r, 11, QStringLiteral("Zast. %"));
    for (const TDrevinaPlZast& z : ComputeDrevinaShares(*list)) {
        if (!(z.plocha > 0.0000001)) continue;
        ++r;
        Text(r, 9, z.dDR_ZKR);
        Cislo(r, 10, z.plocha);
        Cislo(r, 11, z.zastoup);
    }
}

// ---- storeys by age class -------------------------------------------------------------------

QString NadpisStupne(int cislo)
{
    switch (cislo) {
    case 25:
        return QStringLiteral("První věkový stupeň");
    case 26:
        return QStringLiteral("První věkový stupeň v etáži");
    case 27:
        return QStringLiteral("Druhý věkový stupeň v etáži");
    case 28:
        return QStringLiteral("Třetí věkový stupeň v etáži");
    case 29:
        return QStringLiteral("Čvrtý věkový stupeň v etáži");
    default:
        return QStringLiteral("Všechny věkové stupně v etáži");
    }
}

void EtazeStupne(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    // The list of the first age class shows the age, the lists of
    // multi-storey stands the stand group's old designation.
    const bool sVekem = vystup.cislo == 25;
    ExcelWriteCellText(3, 5, NadpisStupne(vystup.cislo));
    int r = 0;
    double a = 0, b = 0;
    for (const TViceEtazStup1* e : Prvky<TViceEtazStup1>(set)) {
        Oznaceni(r, e->NOdd, e->NDil, e->NPor, e->NPSK, e->NEtaz);
        if (sVekem)
            Cislo(r, 5, e->NVek);
        else
            Text(r, 5, e->NStareOzn);
        Cislo(r, 6, e->NPSK_P);
        Cislo(r, 7, e->NEtaz_PS1);
        a += e->NPSK_P;
        b += e->NEtaz_PS1;
        ++r;
    }
    CaryCelku(r, 14);
    Text(r, 0, QStringLiteral("Celkem : "));
    Cislo(r, 6, a);
    Cislo(r, 7, b);
    VyplnNazvyPoli(unit);
}

// ---- species volumes per tree ------------------------------------------------------------------

void HmotnatostiDrevin(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    int r = 0;
    for (const TSeznDrevinHmotn* d : Prvky<TSeznDrevinHmotn>(set)) {
        Oznaceni(r, d->NOdd, d->NDil, d->NPor, d->NPSK, d->NEtaz);
        Text(r, 5, d->NDR_ZKR);
        Cislo(r, 6, d->NZAST);
        Cislo(r, 7, d->NHmotnatost);
        ++r;
    }
    VyplnNazvyPoli(unit);
}

// ---- increments by category, special status and management set -----------------------------

void Prirusty(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    set.setridPodlePropertyString(QStringLiteral("KtgZvlStHs"), true);
    const auto items = Prvky<TPrirustyPoHS_ZvlSt_Ktg>(set);
    int r = 0;
    std::array<qint64, 3> skupina {}, celek {};
    for (size_t i = 0; i < items.size(); ++i) {
        const TPrirustyPoHS_ZvlSt_Ktg& p = *items[i];
        Text(r, 0, p.NKtg);
        Text(r, 1, p.NZvlSt);
        Text(r, 2, p.NHS);
        const std::array<qint64, 3> prirusty {Zaokrouhli(p.NCBP), Zaokrouhli(p.NPMP), Zaokrouhli(p.NCPP)};
        for (int k = 0; k < 3; ++k) {
            Cislo(r, 3 + k, double(prirusty[size_t(k)]));
            skupina[size_t(k)] += prirusty[size_t(k)];
            celek[size_t(k)] += prirusty[size_t(k)];
        }
        Cislo(r, 6, double(Zaokrouhli(p.NPrumVek())));
        ++r;
        if (i + 1 == items.size() || items[i + 1]->NKtg != p.NKtg || items[i + 1]->NZvlSt != p.NZvlSt) {
            CaryCelku(r, 14);
            Text(r, 0, QStringLiteral("celkem za kategorii: ") + p.NKtg);
            for (int k = 0; k < 3; ++k) Cislo(r, 3 + k, double(skupina[size_t(k)]));
            skupina = {};
            ++r;
        }
    }
    CaryCelku(r, 14);
    Text(r, 0, QStringLiteral("celkem za LHC: "));
    for (int k = 0; k < 3; ++k) Cislo(r, 3 + k, double(celek[size_t(k)]));
    VyplnNazvyPoli(unit);
}

// ---- spruce heights by age, with the site classes of the age classes ---------------------------

const QString kListBonit = QStringLiteral("Zast.bonit ve věk. stupních");

// Opens its own template into a workbook of its own, writes the site-class
// table there, saves the scratch copies and goes on in the copy, which it
// saves under its name itself.
void VekVyska(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    auto* vysky = dynamic_cast<TPlochyVEK_VyskaMN*>(&set);
    if (!vysky) throw EWorkbookError(QStringLiteral("Sada výšek smrku chybí."));
    vysky->doplnProcRedPlochy();

    const QString folder = unit.ZdrojNazev();
    const QString zzz = ExcelVypoctyPath(folder, QStringLiteral("zzz"));
    TExcelBook w;
    ExcelOpenTemplateWorkbookTo(
        ReportTemplatePath(SlozkaProgramuSestav(), QStringLiteral("VekVyska")), true, w);
    // A template that did not open has been told; nothing is written into
    // no workbook.
    if (!w.book) throw EWorkbookError(QStringLiteral("Šablona VekVyska se neotevřela."));
    QDir().mkpath(QFileInfo(zzz).path());
    ExcelSaveWorkbookReplacing(w, zzz);

    ExcelWriteTextToSheet(1, 1, w, kListBonit, QStringLiteral("Věk.stupeň"));
    for (int k = 1; k <= kSloupceBonit; ++k)
        ExcelWriteTextToSheet(1, k + 1, w, kListBonit, QStringLiteral("bon %1").arg(2 * k + 14));
    for (int a = 2; a <= kRadkyBonit; ++a) {
        ExcelWriteTextToSheet(a, 1, w, kListBonit, QStringLiteral("%1. st.").arg(a));
        for (int k = 1; k <= kSloupceBonit; ++k)
            ExcelWriteTextToSheet(
                a, k + 1, w, kListBonit, QString::number(vysky->zastoupBonit(a, k), 'f', 2));
    }
    ExcelSaveWorkbookReplacing(w, zzz);
    ExcelSaveWorkbookReplacing(w, ExcelVypoctyPath(folder, QStringLiteral("zzz1")));

    ExcelOpenTemplateWorkbook(zzz, true);
    ExcelSaveToVypocty(folder, QStringLiteral("zzz"));

    int r = 2;
    for (const TPlochyVEK_Vyska* v : Prvky<TPlochyVEK_Vyska>(set)) {
        ExcelWriteCellNumber(r, 1, false, v->nVEK);
        // The larger the item's share of the area, the further right.
        ExcelWriteCellNumber(r, 13 - v->StRedPlochy, false, v->nVyska);
        ++r;
    }
    for (int vek = 10; vek <= 140; ++vek) {
        ExcelWriteCellNumber(r, 1, false, vek);
        for (int k = 0; k < 6; ++k)
            if (const auto h = ComputeHeightKorf(vek, 16 + 4 * k)) ExcelWriteCellNumber(r, 13 + k, false, *h);
        if (vek >= 30) ExcelWriteCellNumber(r, 19, false, vysky->VyskaMedianu(vek));
        ++r;
    }
    ExcelSaveToVypocty(folder, QStringLiteral("VekVyska"));
}

// ---- areas by age class ------------------------------------------------------------------------

void PlochyVekovychStupnu(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    VyplnNazvyPoli(unit);
    int r = 7;
    for (const TPlochyVEK_ST* t : Prvky<TPlochyVEK_ST>(set)) {
        ExcelCopyRow40(6, r);
        ExcelWriteCellText(r, 1, QStringLiteral("%1.").arg(t->nVEK_ST));
        ExcelWriteCellNumber(r, 2, false, t->nPlocha1);
        ExcelWriteCellNumber(r, 3, false, t->NormalniPlocha);
        if (t->PodilKNormalite < 100)
            ExcelWriteCellNumber(r, 4, false, t->PodilKNormalite * 100);
        else
            ExcelWriteCellText(r, 4, QStringLiteral("--"));
        ++r;
    }
    ExcelDeleteRowsTracked(5, 6, r);
}

// ---- volumes by species and age class -----------------------------------------------------------

void HlavickaKubiku(TLesniCelek& unit)
{
    ExcelWriteCellText(2, 4, QStringLiteral("LHC:  ") + RadekLHC(unit));
    ExcelWriteCellText(2, 17,
        QStringLiteral("Platnost: ") + PoleLHC(unit, "LHP_OD") + QStringLiteral("-")
            + PoleLHC(unit, "LHP_DO"));
}

void KubikyVekDreviny(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    HlavickaKubiku(unit);
    int r = 7;
    for (const TKubikyVEK_STdrev* k : Prvky<TKubikyVEK_STdrev>(set)) {
        ExcelWriteCellText(r, 2, k->nDrev);
        for (int t = 1; t <= kPosledniTrida; ++t)
            ExcelWriteCellNumber(r, t + 2, false, k->nVEK_ST_kubiky[size_t(t)]);
        ExcelWriteCellNumber(r, 20, false, k->celkem());
        ++r;
    }
}

void KubikySouse(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    HlavickaKubiku(unit);
    int r = 7;
    std::array<qint64, kPosledniTrida + 1> sumy {};
    for (const TKubikySousi* k : Prvky<TKubikySousi>(set)) {
        ExcelCopyRow40(8, r);
        ExcelWriteCellText(r, 2, k->FdrevinaKub);
        for (int t = 1; t <= kPosledniTrida; ++t) {
            ExcelWriteCellNumber(r, t + 2, false, k->Kub[size_t(t)]);
            sumy[size_t(t)] += k->Kub[size_t(t)];
        }
        ExcelWriteCellNumber(r, 20, false, k->nCelkem());
        ++r;
    }
    ExcelCopyRow40(8, r);
    ExcelWriteCellText(r, 2, QStringLiteral("celkem"));
    qint64 vse = 0;
    for (int t = 1; t <= kPosledniTrida; ++t) {
        ExcelWriteCellNumber(r, t + 2, false, double(sumy[size_t(t)]));
        vse += sumy[size_t(t)];
    }
    ExcelWriteCellNumber(r, 20, false, double(vse));
}

// ---- bark peeling by species and age class --------------------------------------------------------

// Seven species side by side in blocks of 27 rows: the block head (template
// rows 4 to 6) with the species, then a row per age class (model row 8).
void Loupani(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    VyplnNazvyPoli(unit);
    constexpr int kDrevinVBloku = 7;
    constexpr int kRadkuBloku = 27;
    const auto items = Prvky<TPlochyDR_Loupani>(set);
    int base = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const int s = int(i % kDrevinVBloku);
        if (s == 0) {
            const int b = int(i / kDrevinVBloku);
            base = kRadkuBloku * b;
            ExcelCopyBlock(4, 1, 6, 40, base + 9, 1);
            for (int k = 1; k <= kTridyLoupani; ++k) {
                ExcelCopyRow40(8, base + 11 + k);
                ExcelWriteCellText(base + 11 + k, 1, QStringLiteral("%1.").arg(k));
            }
        }
        const TPlochyDR_Loupani& l = *items[i];
        ExcelWriteCellText(base + 10, 2 * s + 2, l.nDR_ZKR);
        for (int k = 1; k <= kTridyLoupani; ++k) {
            ExcelWriteCellNumber(base + 11 + k, 2 * s + 2, false, l.plocha[size_t(k)]);
            ExcelWriteCellNumber(base + 11 + k, 2 * s + 3, false, l.zasoba[size_t(k)]);
        }
    }
    int r = base + 11 + kTridyLoupani;
    ExcelDeleteRowsTracked(4, 8, r);
}

}  // namespace

void RegisterStoreyTableLayouts()
{
    RegistrujRozvrzeniQVT(23, ZpusobZjisteniZasoby);
    RegistrujRozvrzeniQVT(24, EtazeStupne1Dreviny);
    for (int cislo = 25; cislo <= 30; ++cislo) RegistrujRozvrzeniQVT(cislo, EtazeStupne);
    RegistrujRozvrzeniQVT(31, HmotnatostiDrevin);
    RegistrujRozvrzeniQVT(32, Prirusty);
    RegistrujRozvrzeniQVT(47, VekVyska);
    RegistrujRozvrzeniQVT(48, PlochyVekovychStupnu);
    RegistrujRozvrzeniQVT(49, KubikyVekDreviny);
    RegistrujRozvrzeniQVT(50, KubikySouse);
    RegistrujRozvrzeniQVT(62, Loupani);
}

}  // namespace dx::xlsreports
